// Crossings of closed trim polylines with box sides: touches, runs along
// the side, vertex 0, ends on the domain boundary, order along the side, and
// the segment intersection and array growth underneath.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/trim_loops.h"

namespace {

using kwtest::LoopSet;
using kwtest::UV;

// The sides of the box [0, 1]^2, directed counter-clockwise, by code.
struct SideDef {
    double ua, va, ub, vb;
};
SideDef unit_side(short code) {
    switch (code) {
        case 1: return {0, 1, 0, 0};
        case 3: return {0, 0, 1, 0};
        case 2: return {1, 0, 1, 1};
        default: return {1, 1, 0, 1};
    }
}

struct Result {
    short status = -1;
    long last = -7;
    std::vector<UV> at;
    std::vector<long> seg;
    std::vector<short> code;
};

Result crossings(const std::vector<UV> &loop, short side, double tol, AllocationStack *stack,
                 SideDef d) {
    LoopSet set;
    set.add(0, loop);
    set.build();
    double *u = nullptr, *v = nullptr;
    long *seg = nullptr;
    short *code = nullptr;
    Result r;
    r.status = N_teslpi(d.ua, d.va, d.ub, d.vb, side, set.u(0, 0), set.v(0, 0), set.last(0, 0),
                        set.box(0)[0][0], set.box(1)[0][0], set.box(2)[0][0], set.box(3)[0][0],
                        tol, &u, &v, &seg, &code, &r.last, stack);
    for (long i = 0; r.status == 0 && i <= r.last; ++i) {
        r.at.push_back({u[i], v[i]});
        r.seg.push_back(seg[i]);
        r.code.push_back(code[i]);
    }
    return r;
}

class SideCrossings : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&stack);
        TES_UMIN = -10;
        TES_UMAX = 10;
        TES_VMIN = -10;
        TES_VMAX = 10;
    }
    void TearDown() override {
        N_enurbs(&stack);
        TES_UMIN = 0;
        TES_UMAX = 1;
        TES_VMIN = 0;
        TES_VMAX = 1;
    }
    Result bottom(const std::vector<UV> &loop) {
        return crossings(loop, 3, 1e-6, &stack, unit_side(3));
    }
    AllocationStack stack;
};

// Loops against the bottom side (0, 0) -> (1, 0); expected crossings in
// order along it: u and code.
TEST_F(SideCrossings, TableOfLoopsAgainstTheBottomSide) {
    struct Case {
        const char *what;
        std::vector<UV> loop;
        std::vector<std::pair<double, short>> expected;
    };
    const std::vector<Case> cases = {
        {"pass-through, once each way", kwtest::rectangle(0.3, 0.6, -0.5, 0.5),
         {{0.3, -1}, {0.6, 1}}},
        {"far away", kwtest::rectangle(0.3, 0.6, 0.5, 0.9), {}},
        {"vertex on the side, neighbours inside", {{0.3, 0.5}, {0.5, 0}, {0.7, 0.5}, {0.5, 0.9}},
         {{0.5, 4}}},
        {"vertex on the side, neighbours outside",
         {{0.3, -0.5}, {0.5, -0.9}, {0.7, -0.5}, {0.5, 0}}, {{0.5, 5}}},
        {"run along the side entered and left from inside",
         {{0.5, 0.5}, {0.2, 0}, {0.5, 0}, {0.8, 0}}, {{0.2, -1}, {0.5, 5}, {0.8, 1}}},
        {"vertex 0 on the side is reported once", {{0.5, 0}, {0.7, 0.5}, {0.3, 0.5}},
         {{0.5, 4}}},
        // The middle vertex of a run reaches the vertex test; the closing
        // segment crosses the side elsewhere and is listed too.
        {"run, closing segment crossing elsewhere",
         {{0.9, -0.3}, {1.0, 0.6}, {0.3, 0.5}, {0.2, 0}, {0.4, 0}, {0.6, 0}, {0.7, 0.3},
          {0.75, 0.2}},
         {{0.2, -1}, {0.4, 5}, {0.6, 1}, {0.81, -1}, {0.9 + 0.1 / 3, 1}}},
    };
    for (const Case &c : cases) {
        const Result r = bottom(c.loop);
        ASSERT_EQ(r.status, 0) << c.what;
        ASSERT_EQ(r.last + 1, static_cast<long>(c.expected.size())) << c.what;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_NEAR(r.at[k][0], c.expected[k].first, 1e-12) << c.what << " #" << k;
            EXPECT_EQ(r.at[k][1], 0.0) << c.what;
            EXPECT_EQ(r.code[k], c.expected[k].second) << c.what << " #" << k;
        }
    }
}

// A crossing 0.5 tol beyond the side's start stays when that end is inside
// the domain and is dropped when it lies on the domain boundary.
TEST_F(SideCrossings, CrossingBeyondASideEnd) {
    const double tol = 1e-6, e = 0.5 * tol;
    const std::vector<UV> loop = {{-0.2 - e, -0.2}, {0.2 - e, 0.2}, {-0.6, 0.2}};
    Result r = bottom(loop);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.last, 0);
    EXPECT_EQ(r.code[0], 1);
    EXPECT_EQ(r.seg[0], 0);
    TES_UMIN = 0.0;
    r = bottom(loop);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.last, -1);
}

double signed_area(const std::vector<UV> &P) { return kwtest::shoelace(P); }

// A star crossing every side: on each side the crossings are ordered along
// its direction of travel, lie on its line, alternate enter / leave and are
// as many as the star's edges that cross the side.
TEST_F(SideCrossings, StarAgainstEverySideInOrder) {
    std::vector<UV> star;
    for (int k = 0; k < 14; ++k) {
        const double a = 2 * M_PI * k / 14 + 0.1, r = (k % 2) ? 0.3 : 0.85;
        star.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    ASSERT_GT(signed_area(star), 0.0);
    for (short side : {1, 3, 2, 4}) {
        const SideDef d = unit_side(side);
        const Result r = crossings(star, side, 1e-9, &stack, d);
        ASSERT_EQ(r.status, 0);
        long expected = 0;
        for (size_t i = 0; i < star.size(); ++i) {
            const UV &a = star[i], &b = star[(i + 1) % star.size()];
            const bool u_side = (side == 1 || side == 2);
            const double line = u_side ? d.ua : d.va;
            const double fa = u_side ? a[0] : a[1], fb = u_side ? b[0] : b[1];
            if ((fa - line) * (fb - line) < 0) {
                const double s = (line - fa) / (fb - fa);
                const double along = u_side ? a[1] + s * (b[1] - a[1]) : a[0] + s * (b[0] - a[0]);
                if (along > 0 && along < 1) ++expected;
            }
        }
        ASSERT_EQ(r.last + 1, expected) << "side " << side;
        ASSERT_GT(expected, 1);
        for (long k = 0; k <= r.last; ++k) {
            if (side == 1 || side == 2)
                EXPECT_EQ(r.at[k][0], d.ua);
            else
                EXPECT_EQ(r.at[k][1], d.va);
            const double dir_u = d.ub - d.ua, dir_v = d.vb - d.va;
            if (k > 0) {
                const double step = (r.at[k][0] - r.at[k - 1][0]) * dir_u +
                                    (r.at[k][1] - r.at[k - 1][1]) * dir_v;
                EXPECT_GT(step, 0.0) << "side " << side;
                EXPECT_EQ(r.code[k], -r.code[k - 1]);
            }
            EXPECT_TRUE(r.code[k] == 1 || r.code[k] == -1);
        }
    }
}

TEST_F(SideCrossings, BadSideCodeAndHeapFailures) {
    const Result r = crossings(kwtest::rectangle(0.3, 0.6, -0.5, 0.5), 7, 1e-6, &stack,
                               unit_side(3));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.last, -7);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "N_TESLPI");
    // A loop with many crossings, so that the work arrays grow.
    std::vector<UV> comb;
    for (int k = 0; k < 40; ++k) {
        comb.push_back({0.02 + 0.024 * k, -0.5});
        comb.push_back({0.02 + 0.024 * k + 0.012, 0.5});
    }
    comb.push_back({0.99, 0.9});
    comb.push_back({0.01, 0.9});
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        return crossings(comb, 3, 1e-6, s, unit_side(3)).status == 1;
    });
}

TEST(SegmentIntersection, MeetsParallelAndOvershoot) {
    double x = 0, y = 0, t = 0, s = 0;
    // (0,0)-(2,2) with (0,2)-(2,0): at (1, 1), t = s = 1/2.
    ASSERT_EQ(N_teslsi(0, 0, 2, 2, 0, 2, 2, 0, 1e-9, &x, &y, &t, &s), 1);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_EQ(N_teslsi(0, 0, 1, 0, 0, 0.5, 1, 0.5, 1e-9, &x, &y, &t, &s), 0);
    // A stops 0.5 tol short of B: accepted; 2 tol short: not.
    const double tol = 1e-6;
    EXPECT_EQ(N_teslsi(0, -1, 0, -0.5 * tol, -1, 0, 1, 0, tol, &x, &y, &t, &s), 1);
    EXPECT_NEAR(y, 0.0, 1e-15);  // both closest points lie on the carriers' crossing
    EXPECT_EQ(N_teslsi(0, -1, 0, -2 * tol, -1, 0, 1, 0, tol, &x, &y, &t, &s), 0);
    EXPECT_GT(t, 1.0);  // stored before the rejection
    E_clrerr();
    EXPECT_EQ(N_teslsi(0, 0, 1, 1, 1, 0, 0, 1, tol, &x, &y, &t, &s), 1);
    EXPECT_EQ(NERR.code, 0);
}

TEST(SideHelpers, SideTestCornerFilterAndGrowth) {
    EXPECT_EQ(L_sitest(0, 0, 1, 0, 0.5, 0.1), 1);
    EXPECT_EQ(L_sitest(0, 0, 1, 0, 0.5, 0.0), 1);
    EXPECT_EQ(L_sitest(0, 0, 1, 0, 0.5, -0.1), 2);
    struct Case {
        double px, py;
        short side, which, accept;
    };
    // Side 3 from (0, 0) to (1, 0); side 2 from (1, 0) to (1, 1).
    const Case cases[] = {{1e-7, 0.5, 3, 1, 0}, {0.1, 0.5, 3, 1, 1}, {0.5, 1e-7, 2, 1, 0}, {0.5, 0.3, 2, 1, 1},
                          {1.5, 1 - 1e-7, 2, 2, 0}, {1e-7, 0.5, 3, 3, 1}};
    for (const Case &c : cases) {
        short accept = 1;
        const bool u_side = (c.side == 1 || c.side == 2);
        L_overlp(c.px, c.py, u_side ? 1 : 0, 0, 1, u_side ? 1 : 0, 1e-6, c.side, c.which, &accept);
        EXPECT_EQ(accept, c.accept);
    }
    AllocationStack stack;
    N_inurbs(&stack);
    long cap = 0;
    double *u = S_getr1d(0, &stack), *v = S_getr1d(0, &stack);
    long *seg = S_geti1d(0, &stack);
    short *code = S_getf1d(0, &stack);
    u[0] = 7.0;
    ASSERT_EQ(L_ralarr(&u, &v, &seg, &code, &cap, 1, &stack), 0);
    EXPECT_GE(cap, 1);
    u[1] = v[1] = 1.0;
    seg[1] = 1;
    code[1] = 1;
    cap = 3;
    ASSERT_EQ(U_ralr1d(&u, 1, 3, &stack) + U_ralr1d(&v, 1, 3, &stack) +
                  U_rali1d(&seg, 1, 3, &stack) + U_ralf1d(&code, 1, 3, &stack),
              0);
    ASSERT_EQ(L_ralarr(&u, &v, &seg, &code, &cap, 10, &stack), 0);
    EXPECT_GE(cap, 10);
    u[10] = v[10] = 2.0;
    seg[10] = 10;
    code[10] = -1;
    EXPECT_EQ(u[0], 7.0);
    EXPECT_EQ(u[1], 1.0);
    N_enurbs(&stack);
}

}  // namespace
