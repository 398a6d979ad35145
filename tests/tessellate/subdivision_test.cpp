// Subdivision of the rescaled domain into flat classified boxes: sizes,
// grids, tiling, split-line moves and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal.h"
#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/trim_loops.h"

namespace {

using kwtest::LoopSet;
using kwtest::plain_point;
using kwtest::rectangle;
using kwtest::TestSurface;
using Net = std::vector<std::vector<ControlPoint>>;

// The outputs of one subdivision.
struct Grid {
    short status = -1;
    double *u = nullptr, *v = nullptr;
    short *fu = nullptr, *fv = nullptr;
    long N = -7, nu = -7, nv = -7;
    long **G = nullptr;
    short **K = nullptr;

    double col_u(long i) const {
        for (long j = 0; j <= nv; ++j)
            if (G[i][j] >= 0) return u[G[i][j]];
        return NAN;
    }
    double row_v(long j) const {
        for (long i = 0; i <= nu; ++i)
            if (G[i][j] >= 0) return v[G[i][j]];
        return NAN;
    }
};

Grid subdivide(Surface *s, LoopSet &loops, double tol, double t, AllocationStack *work,
               AllocationStack *mesh) {
    Grid g;
    g.status = N_tessub(s, tol, loops.U(), loops.V(), loops.loopLast(), loops.pointLast(),
                        loops.R(), loops.box(0), loops.box(1), loops.box(2), loops.box(3), t,
                        &g.u, &g.v, &g.fu, &g.fv, &g.N, &g.G, &g.K, &g.nu, &g.nv, work, mesh);
    return g;
}

void set_sizes(double area, double lu, double lv) {
    TES_AREA = area;
    TES_LENU = lu;
    TES_LENV = lv;
}

// A bilinear plane patch over [2, 5] x [1, 3].
TestSurface plane_patch() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1.5, 0.3)},
                        {plain_point(2, 0, 0.1), plain_point(2, 1.5, 0.4)}},
                       1, 1, {2, 2, 5, 5}, {1, 1, 3, 3});
}

// A parabolic cylinder z = y^2 over y in [0, 1]: bent in v only.
TestSurface parabolic_cylinder() {
    Net net;
    for (int i = 0; i < 2; ++i)
        net.push_back({plain_point(i, 0, 0), plain_point(i, 0.5, 0), plain_point(i, 1, 1)});
    return TestSurface(net, 1, 2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1});
}

// A doubly curved Bezier patch that needs several splits at tol 0.02.
TestSurface dome() {
    Net net;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 4; ++j)
            row.push_back(plain_point(i / 3.0, j / 3.0, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)));
        net.push_back(row);
    }
    return TestSurface(net, 3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
}

class Subdivision : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&work);
        N_inurbs(&mesh);
    }
    void TearDown() override {
        N_enurbs(&work);
        N_enurbs(&mesh);
    }
    AllocationStack work, mesh;
};

TEST_F(Subdivision, ToleranceBelowMtolAllocatesNothing) {
    TestSurface s = plane_patch();
    LoopSet loops;
    loops.add(0, rectangle(0, 2, 0, 1.5));
    loops.build();
    set_sizes(3, 2, 1.5);
    knotwork::detail::set_heap_failure(0);
    const Grid g = subdivide(s.get(), loops, MTOL / 2, 1e-4, &work, &mesh);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    EXPECT_EQ(g.status, 1);
    EXPECT_EQ(NERR.code, 19);
    EXPECT_STREQ(NERR.name, "N_TESSUB");
    EXPECT_EQ(g.N, -7);  // outputs untouched
}

TEST_F(Subdivision, PlanarPatchIsOneBoxWithCleanedLoops) {
    TestSurface s = plane_patch();
    LoopSet loops;
    // Slightly outside the domain, with a point within t of its predecessor.
    loops.add(0, {{-0.001, -0.001}, {1.0, -0.001}, {1.0 + 5e-5, -0.001}, {2.001, 0.2},
                  {2.001, 1.501}, {0.3, 1.2}});
    loops.build();
    set_sizes(3, 2, 1.5);
    const Grid g = subdivide(s.get(), loops, 1e-3, 1e-4, &work, &mesh);
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.N, 3);
    EXPECT_EQ(g.nu, 1);
    EXPECT_EQ(g.nv, 1);
    EXPECT_EQ(g.K[0][0], 2);
    // The knots now run over [0, LU] x [0, LV].
    const KnotVector *ku = s.get()->uknt, *kv = s.get()->vknt;
    EXPECT_DOUBLE_EQ(ku->U[0], 0.0);
    EXPECT_DOUBLE_EQ(ku->U[ku->m], 2.0);
    EXPECT_DOUBLE_EQ(kv->U[0], 0.0);
    EXPECT_DOUBLE_EQ(kv->U[kv->m], 1.5);
    // Clamped into the domain; the close point is gone.
    EXPECT_EQ(loops.last(0, 0), 5);
    for (long i = 0; i <= loops.last(0, 0); ++i) {
        EXPECT_GE(loops.u(0, 0)[i], 0.0);
        EXPECT_LE(loops.u(0, 0)[i], 2.0);
        EXPECT_GE(loops.v(0, 0)[i], 0.0);
        EXPECT_LE(loops.v(0, 0)[i], 1.5);
    }
    EXPECT_DOUBLE_EQ(loops.u(0, 0)[2], 2.0);
    // The corners with their flags.
    const double cu[4] = {0, 2, 0, 2}, cv[4] = {0, 0, 1.5, 1.5};
    const short fu[4] = {1, 0, 1, 0}, fv[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const long p = g.G[k % 2][k / 2];
        ASSERT_GE(p, 0);
        EXPECT_DOUBLE_EQ(g.u[p], cu[k]);
        EXPECT_DOUBLE_EQ(g.v[p], cv[k]);
        EXPECT_EQ(g.fu[p], fu[k]);
        EXPECT_EQ(g.fv[p], fv[k]);
    }
}

// The final boxes found from the nodes with both flags tile the domain,
// and every box's sub-patch passes the flatness test.
TEST_F(Subdivision, BoxesTileTheDomainAndAreFlat) {
    TestSurface s = dome();
    LoopSet loops;
    loops.add(0, rectangle(-1, 3, -1, 3));
    loops.build();
    const double LU = 1.0, LV = 1.0, tol = 0.02;
    set_sizes(1, LU, LV);
    const Grid g = subdivide(s.get(), loops, tol, 1e-4, &work, &mesh);
    ASSERT_EQ(g.status, 0);
    ASSERT_GT(g.N, 8);
    struct Rect {
        double u0, u1, v0, v1;
    };
    std::vector<Rect> boxes;
    for (long i = 0; i <= g.nu; ++i)
        for (long j = 0; j <= g.nv; ++j) {
            long iu = -1, iv = -1;
            N_tesbox(g.G, g.fu, g.fv, i, j, &iu, &iv);
            if (iu < 0) continue;
            boxes.push_back({g.col_u(i), g.col_u(iu), g.row_v(j), g.row_v(iv)});
            EXPECT_EQ(g.K[i][j], 1);
        }
    double area = 0.0;
    for (size_t a = 0; a < boxes.size(); ++a) {
        const Rect &A = boxes[a];
        area += (A.u1 - A.u0) * (A.v1 - A.v0);
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const Rect &B = boxes[b];
            const double ou = std::fmin(A.u1, B.u1) - std::fmax(A.u0, B.u0);
            const double ov = std::fmin(A.v1, B.v1) - std::fmax(A.v0, B.v0);
            EXPECT_FALSE(ou > 1e-12 && ov > 1e-12) << "boxes " << a << " and " << b << " overlap";
        }
        Surface piece;
        U_inisur(&piece);
        ASSERT_EQ(N_toossg(s.get(), A.u0, A.u1, A.v0, A.v1, &piece, &work, &work), 0);
        short flat = -1, d = -1;
        U_issurf(&piece, tol, &flat, &d);
        EXPECT_EQ(flat, 1);
    }
    EXPECT_NEAR(area, LU * LV, 1e-12);
}

// A loop box stated far to the right (inconsistent with its points) would
// make a left child outside if it were classified again: the children of an
// inside box inherit its class instead.
TEST_F(Subdivision, InsideBoxChildrenAreNotClassifiedAgain) {
    TestSurface s = dome();
    LoopSet loops;
    loops.add(0, rectangle(-1, 2, -1, 2));
    loops.build();
    loops.set_box(0, 0, 0, 0.95);  // stated umin
    set_sizes(1, 1, 1);
    const Grid g = subdivide(s.get(), loops, 0.02, 1e-4, &work, &mesh);
    ASSERT_EQ(g.status, 0);
    ASSERT_GT(g.N, 8);
    for (long i = 0; i <= g.nu; ++i)
        for (long j = 0; j <= g.nv; ++j) EXPECT_TRUE(g.K[i][j] == 1 || g.K[i][j] == -2);
}

TEST_F(Subdivision, SplitLineMovesAwayFromLoopBottom) {
    TestSurface s = parabolic_cylinder();
    const double t = 1e-3;
    LoopSet loops;
    // The loop's lowest point lies 5 t above the halfway line v = 0.5.
    loops.add(0, rectangle(0.2, 0.8, 0.5 + 5 * t, 0.9));
    loops.build();
    set_sizes(1, 1, 1);
    const Grid g = subdivide(s.get(), loops, 0.2, t, &work, &mesh);
    ASSERT_EQ(g.status, 0);
    ASSERT_EQ(g.nv, 2);
    EXPECT_EQ(g.nu, 1);
    EXPECT_NEAR(g.row_v(1), 0.5 - 15 * t, 1e-15);
    EXPECT_EQ(g.K[0][0], -1);  // the lower box misses the loop
    EXPECT_EQ(g.K[0][1], 2);
}

// Sizes from TES_AREA: an area of 0 or not a number sizes like a ratio
// of 1 (the same heap requests), and the grid is the same.
TEST_F(Subdivision, AreaOutsideTheRatioRangeSizesLikeRatioOne) {
    const double tol = 0.02;
    long requests[3] = {0, 0, 0};
    long points[3] = {0, 0, 0};
    const double areas[3] = {tol, 0.0, NAN};
    for (int k = 0; k < 3; ++k) {
        TestSurface s = dome();
        LoopSet loops;
        loops.add(0, rectangle(-1, 3, -1, 3));
        loops.build();
        set_sizes(areas[k], 1, 1);
        AllocationStack w, m;
        N_inurbs(&w);
        N_inurbs(&m);
        knotwork::detail::set_heap_failure(0);
        const Grid g = subdivide(s.get(), loops, tol, 1e-4, &w, &m);
        requests[k] = knotwork::detail::heap_requests();
        points[k] = g.N;
        EXPECT_EQ(g.status, 0);
        N_enurbs(&w);
        N_enurbs(&m);
    }
    EXPECT_GT(points[0], 8);
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(requests[k], requests[0]);
        EXPECT_EQ(points[k], points[0]);
    }
}

TEST_F(Subdivision, EveryHeapFailureIsReported) {
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        TestSurface s = dome();
        LoopSet loops;
        loops.add(0, rectangle(-1, 3, -1, 3));
        loops.build();
        set_sizes(1, 1, 1);
        return subdivide(s.get(), loops, 0.05, 1e-4, stack, stack).status == 1;
    });
}

}  // namespace

namespace {

// A surface with a gap along u = 1/3 (a knot of multiplicity p + 1 between
// unequal rows) is never flat across it: halving towards the gap ends in a
// failure (the sub-patch cut next to the knot is refused before the box is
// narrower than PTOL), never in an endless halving or a success.
TEST(SubdivisionLimits, NeverFlatAcrossAGap) {
    const double third = 1.0 / 3.0;
    TestSurface gap({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                     {plain_point(third, 0, 0), plain_point(third, 1, 0)},
                     {plain_point(third, 0, 0.5), plain_point(third, 1, 0.5)},
                     {plain_point(1, 0, 0.5), plain_point(1, 1, 0.5)}},
                    1, 1, {0, 0, third, third, 1, 1}, {0, 0, 1, 1});
    LoopSet loops;
    loops.add(0, rectangle(-1, 2, -1, 2));
    loops.build();
    set_sizes(1, 1, 1);
    AllocationStack work, mesh;
    N_inurbs(&work);
    N_inurbs(&mesh);
    const Grid g = subdivide(gap.get(), loops, 0.01, 1e-4, &work, &mesh);
    EXPECT_EQ(g.status, 1);
    EXPECT_TRUE(NERR.code == 6 || NERR.code == 4) << NERR.code;
    EXPECT_EQ(g.N, -7);
    N_enurbs(&work);
    N_enurbs(&mesh);
}

}  // namespace
