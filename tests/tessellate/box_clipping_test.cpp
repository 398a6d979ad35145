// Clipping of boxes against trim loops: areas against an independent
// polygon clipping, orientation and parents, the boundary walk, shared side
// points, the no-entry case, split regions, failures; and the helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/internal.h"
#include "knotwork.h"
#include "support/trim_loops.h"

namespace {

using kwtest::LoopSet;
using kwtest::UV;

// Sutherland-Hodgman clipping of a polygon against an axis-parallel box.
std::vector<UV> clip_to_box(std::vector<UV> P, double u0, double u1, double v0, double v1) {
    auto clip = [&](int axis, double bound, bool keep_above) {
        std::vector<UV> out;
        for (size_t i = 0; i < P.size(); ++i) {
            const UV a = P[i], b = P[(i + 1) % P.size()];
            const bool ia = keep_above ? a[axis] >= bound : a[axis] <= bound;
            const bool ib = keep_above ? b[axis] >= bound : b[axis] <= bound;
            if (ia) out.push_back(a);
            if (ia != ib) {
                const double s = (bound - a[axis]) / (b[axis] - a[axis]);
                out.push_back({a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1])});
            }
        }
        P = out;
    };
    clip(0, u0, true);
    if (!P.empty()) clip(0, u1, false);
    if (!P.empty()) clip(1, v0, true);
    if (!P.empty()) clip(1, v1, false);
    return P;
}

// A uniform grid of (n + 1) x (n + 1) mesh points over [0, 1]^2 with its
// point arrays on the point stack, and the side-point buffer.
struct Mesh {
    long n;
    double *U = nullptr, *V = nullptr;
    long last = -1;
    std::vector<std::vector<long>> G;
    std::vector<long *> rows;
    long *buffer = nullptr;
    long bufferLast = -1, bufferCap = 75;

    Mesh(long cells, AllocationStack *points, AllocationStack *scratch) : n(cells) {
        U = S_getr1d((n + 1) * (n + 1) - 1, points);
        V = S_getr1d((n + 1) * (n + 1) - 1, points);
        G.assign(n + 1, std::vector<long>(n + 1, -1));
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= n; ++j) {
                ++last;
                U[last] = static_cast<double>(i) / n;
                V[last] = static_cast<double>(j) / n;
                G[i][j] = last;
            }
        for (auto &r : G) rows.push_back(r.data());
        buffer = S_geti1d(bufferCap, scratch);
    }
};

struct Clip {
    short status = -1;
    long **lists = nullptr;
    long *lasts = nullptr;
    long *parents = nullptr;
    long count = -7;

    std::vector<UV> polygon(const Mesh &m, long k) const {
        std::vector<UV> P;
        for (long i = 0; i <= lasts[k]; ++i) P.push_back({m.U[lists[k][i]], m.V[lists[k][i]]});
        return P;
    }
    double area(const Mesh &m) const {
        double a = 0.0;
        for (long k = 0; k <= count; ++k) a += kwtest::shoelace(polygon(m, k));
        return a;
    }
};

Clip clip_box(Mesh &m, LoopSet &loops, long region, long i0, long j0, long i1, long j1,
              short code, double tol, AllocationStack *poly, AllocationStack *points,
              long iMax = -1, long jMax = -1) {
    Clip c;
    if (iMax < 0) iMax = jMax = m.n;
    c.status = N_tespol(&m.U, &m.V, &m.last, m.rows.data(), iMax, jMax, i0, j0, i1, j1, code,
                        loops.U()[region], loops.V()[region], loops.pointLast()[region],
                        loops.loopLast()[region], loops.box(0)[region], loops.box(1)[region],
                        loops.box(2)[region], loops.box(3)[region], tol, &m.buffer, &m.bufferLast,
                        &m.bufferCap, 30, &c.lists, &c.lasts, &c.parents, &c.count, poly, points);
    return c;
}

std::vector<UV> ngon(double cu, double cv, double r, int k, bool ccw, double phase = 0.1) {
    std::vector<UV> P;
    for (int i = 0; i < k; ++i) {
        const double a = (ccw ? 1 : -1) * (2 * M_PI * i / k + phase);
        P.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
    }
    return P;
}

class Clipping : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&poly);
        N_inurbs(&points);
        TES_UMIN = 0;
        TES_UMAX = 1;
        TES_VMIN = 0;
        TES_VMAX = 1;
    }
    void TearDown() override {
        N_enurbs(&poly);
        N_enurbs(&points);
    }
    AllocationStack poly, points;
};

// Every box of a grid clipped against a region: per box the signed areas of
// the polygons sum to the area of box and region found independently;
// outer polygons run counter-clockwise, holes clockwise, and a hole's
// parent contains it.
TEST_F(Clipping, AreasAgreeWithIndependentClipping) {
    struct Case {
        const char *what;
        std::vector<std::vector<UV>> loops;
    };
    const std::vector<Case> cases = {
        {"disc", {ngon(0.5, 0.5, 0.37, 40, true)}},
        {"disc with a hole", {ngon(0.5, 0.5, 0.41, 36, true), ngon(0.47, 0.52, 0.13, 18, false)}},
        {"loop through box corners", {{{0.5, 0.25}, {0.75, 0.5}, {0.5, 0.75}, {0.25, 0.5}}}},
        {"loop along a side", {kwtest::rectangle(0.3, 0.7, 0.25, 0.8)}},
        {"small hole inside one box",
         {kwtest::rectangle(0.1, 0.9, 0.1, 0.9), kwtest::rectangle_cw(0.53, 0.59, 0.53, 0.59)}},
        {"hole inside a crossed box",
         {kwtest::rectangle(0.15, 0.9, 0.15, 0.9), kwtest::rectangle_cw(0.18, 0.22, 0.18, 0.22)}},
    };
    const long cells = 8;
    const double tol = 1e-7;
    for (const Case &c : cases) {
        LoopSet loops;
        for (const auto &l : c.loops) loops.add(0, l);
        loops.build();
        Mesh m(cells, &points, &poly);
        double total = 0.0;
        for (long i = 0; i < cells; ++i)
            for (long j = 0; j < cells; ++j) {
                const double u0 = static_cast<double>(i) / cells, u1 = static_cast<double>(i + 1) / cells;
                const double v0 = static_cast<double>(j) / cells, v1 = static_cast<double>(j + 1) / cells;
                const short code = N_tesbil(loops.U()[0], loops.V()[0], loops.pointLast()[0],
                                            loops.loopLast()[0], loops.box(0)[0], loops.box(1)[0],
                                            loops.box(2)[0], loops.box(3)[0], u0, u1, v0, v1, tol);
                double expected = 0.0;
                for (size_t l = 0; l < c.loops.size(); ++l)
                    expected += kwtest::shoelace(clip_to_box(c.loops[l], u0, u1, v0, v1));
                if (code == -1) {
                    EXPECT_NEAR(expected, 0.0, 1e-12) << c.what;
                    continue;
                }
                const Clip r = clip_box(m, loops, 0, i, j, i + 1, j + 1, code, tol, &poly, &points);
                ASSERT_EQ(r.status, 0) << c.what << " box " << i << "," << j << " code " << code;
                const double got = r.count >= 0 ? r.area(m) : 0.0;
                EXPECT_NEAR(got, expected, 20 * tol) << c.what << " box " << i << "," << j;
                total += got;
                for (long k = 0; k <= r.count; ++k) {
                    const double a = kwtest::shoelace(r.polygon(m, k));
                    if (r.parents[k] < 0) {
                        EXPECT_GT(a, 0.0) << c.what;
                    } else {
                        EXPECT_LT(a, 0.0) << c.what;
                        ASSERT_LE(r.parents[k], r.count);
                        EXPECT_EQ(r.parents[r.parents[k]], -1);
                        const UV p = r.polygon(m, k)[0];
                        EXPECT_NE(kwtest::winding_number(r.polygon(m, r.parents[k]), p[0], p[1]), 0)
                            << c.what;
                    }
                }
            }
        double region = 0.0;
        for (const auto &l : c.loops) region += kwtest::shoelace(l);
        EXPECT_NEAR(total, region, 1e-6) << c.what;
        EXPECT_EQ(m.bufferLast, -1) << c.what << ": every shared side point picked up";
    }
}

// A box of code 1 is its boundary walk, including the grid point of a finer
// neighbour on its bottom side.
TEST_F(Clipping, InsideBoxIsItsBoundaryWalk) {
    Mesh m(2, &points, &poly);
    // Only the corners of the box (0, 0)-(2, 2) and the point (0.5, 0).
    for (long i = 0; i <= 2; ++i)
        for (long j = 0; j <= 2; ++j)
            if ((i == 1 && j != 0) || (j == 1)) m.G[i][j] = -1;
    LoopSet loops;
    loops.add(0, kwtest::rectangle(-1, 2, -1, 2));
    loops.build();
    const Clip r = clip_box(m, loops, 0, 0, 0, 2, 2, 1, 1e-7, &poly, &points);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.count, 0);
    EXPECT_EQ(r.parents[0], -1);
    const std::vector<long> expected = {m.G[0][2], m.G[0][0], m.G[1][0], m.G[2][0], m.G[2][2]};
    ASSERT_EQ(r.lasts[0] + 1, static_cast<long>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(r.lists[0][k], expected[k]);
}

// A loop crossing the side shared by two boxes creates one point there:
// the second box takes it from the buffer, which is then empty again. A
// crossing within tol of a grid point uses the grid point.
TEST_F(Clipping, SharedSidePointsAndGridPoints) {
    Mesh m(2, &points, &poly);
    LoopSet loops;
    loops.add(0, kwtest::rectangle(0.2, 0.8, 0.1, 0.3));  // crosses u = 0.5 twice
    loops.build();
    const long before = m.last;
    const Clip a = clip_box(m, loops, 0, 0, 0, 1, 1, 0, 1e-7, &poly, &points);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(m.last, before + 4);  // two on u = 0.5, two loop corners
    EXPECT_EQ(m.bufferLast, 1);
    const Clip b = clip_box(m, loops, 0, 1, 0, 2, 1, 0, 1e-7, &poly, &points);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(m.last, before + 6);  // only the loop corners of the right box
    EXPECT_EQ(m.bufferLast, -1);
    // The shared points appear in both boxes' polygons.
    long shared = 0;
    for (long i = 0; i <= a.lasts[0]; ++i)
        for (long k = 0; k <= b.lasts[0]; ++k) shared += (a.lists[0][i] == b.lists[0][k]) ? 1 : 0;
    EXPECT_EQ(shared, 2);
    // A crossing within tol of the grid point (0.5, 0.25) on the right side
    // of the box [0, 0.5]^2 (all grid points of a 4 x 4 grid present) takes
    // that grid point: one new point on the side, two loop corners.
    LoopSet near;
    near.add(0, kwtest::rectangle(0.2, 0.8, 0.25 + 1e-8, 0.4));
    near.build();
    Mesh m2(4, &points, &poly);
    const long b2 = m2.last;
    const Clip c = clip_box(m2, near, 0, 0, 0, 2, 2, 0, 1e-7, &poly, &points);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(m2.last, b2 + 3);
    ASSERT_EQ(c.count, 0);
    bool grid_point_used = false;
    for (long i = 0; i <= c.lasts[0]; ++i) grid_point_used = grid_point_used || c.lists[0][i] == m2.G[2][1];
    EXPECT_TRUE(grid_point_used);
    EXPECT_NEAR(c.area(m2), 0.3 * 0.15, 1e-7);
}

TEST_F(Clipping, NoEntryBoxes) {
    const double tol = 1e-7;
    struct Case {
        const char *what;
        std::vector<std::vector<UV>> loops;
        long count;
    };
    // The box [0, 0.5]^2 of a 2 x 2 grid; a vertex touches its bottom side
    // from outside.
    const std::vector<UV> touching_hole = {{0.25, 0.0}, {0.1, -0.2}, {0.4, -0.2}};
    const std::vector<Case> cases = {
        {"centre inside the region", {kwtest::rectangle(-1, 2, -1, 2), touching_hole}, 0},
        {"centre outside the outer loop", {{{0.25, 0.0}, {0.4, -0.2}, {0.1, -0.2}}}, -1},
        {"centre inside a hole",
         {kwtest::rectangle(-1, 2, -1, 2),
          {{-0.5, -0.5}, {-0.5, 1.5}, {1.5, 1.5}, {1.5, -0.5}, {0.3, -0.5}, {0.25, 0.0}, {0.2, -0.5}}},
         -1},
    };
    for (const Case &c : cases) {
        LoopSet loops;
        for (const auto &l : c.loops) loops.add(0, l);
        loops.build();
        Mesh m(2, &points, &poly);
        const Clip r = clip_box(m, loops, 0, 0, 0, 1, 1, 0, tol, &poly, &points);
        ASSERT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.count, c.count) << c.what;
        if (r.count == 0) {
            EXPECT_NEAR(r.area(m), 0.25, 1e-15) << c.what;
            EXPECT_EQ(r.lasts[0], 4) << c.what;  // corners and the touching point
        }
    }
}

TEST_F(Clipping, TwoArcsGiveOneOrTwoPolygons) {
    struct Case {
        std::vector<UV> loop;
        long count;
        double area;
    };
    const std::vector<Case> cases = {
        {{{-1, -1}, {0.3, -1}, {0.3, 2}, {0.7, 2}, {0.7, -1}, {2, -1}, {2, 3}, {-1, 3}}, 1, 0.6},
        {{{-1, -1}, {0.3, -1}, {0.3, 0.5}, {0.7, 0.5}, {0.7, -1}, {2, -1}, {2, 2}, {-1, 2}}, 0, 0.8},
    };
    for (const Case &c : cases) {
        LoopSet loops;
        loops.add(0, c.loop);
        loops.build();
        Mesh m(1, &points, &poly);
        const Clip r = clip_box(m, loops, 0, 0, 0, 1, 1, 0, 1e-7, &poly, &points);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.count, c.count);
        EXPECT_NEAR(r.area(m), c.area, 1e-12);
    }
}

TEST_F(Clipping, SingleBoxGridMakesEveryLoopAPolygon) {
    LoopSet loops;
    loops.add(0, kwtest::rectangle(-0.01, 1.01, -0.01, 1.01));
    loops.add(0, kwtest::rectangle_cw(0.4, 0.6, 0.4, 0.6));
    loops.build();
    Mesh m(1, &points, &poly);
    const Clip r = clip_box(m, loops, 0, 0, 0, 1, 1, 2, 1e-7, &poly, &points, 1, 1);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.parents[0], -1);
    EXPECT_EQ(r.parents[1], 0);
    EXPECT_NEAR(r.area(m), 1.02 * 1.02 - 0.04, 1e-12);
}

TEST_F(Clipping, BadBoxCode) {
    LoopSet loops;
    loops.add(0, kwtest::rectangle(0.2, 0.8, 0.2, 0.8));
    loops.build();
    Mesh m(1, &points, &poly);
    knotwork::detail::set_heap_failure(0);
    const Clip r = clip_box(m, loops, 0, 0, 0, 1, 1, 4, 1e-7, &poly, &points);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "N_TESPOL");
}

// Every heap request of a clipping that grows the point arrays fails in
// turn: status 1, error 15, and the caller's arrays stay readable.
TEST(ClippingFailure, HeapFailuresLeaveLiveArrays) {
    TES_UMIN = 0;
    TES_UMAX = 1;
    TES_VMIN = 0;
    TES_VMAX = 1;
    LoopSet loops;
    loops.add(0, ngon(0.5, 0.5, 0.6, 24, true));
    loops.add(0, ngon(0.6, 0.45, 0.1, 12, false));
    loops.build();
    for (long k = 1;; ++k) {
        AllocationStack poly, points;
        N_inurbs(&poly);
        N_inurbs(&points);
        Mesh m(1, &points, &poly);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const Clip r = clip_box(m, loops, 0, 0, 0, 1, 1, 3, 1e-7, &poly, &points);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        double sum = 0.0;
        for (long i = 0; i <= m.last; ++i) sum += m.U[i] + m.V[i];
        EXPECT_TRUE(std::isfinite(sum));
        N_enurbs(&poly);
        N_enurbs(&points);
        if (used < k) {
            EXPECT_EQ(r.status, 0);
            EXPECT_GT(m.last, 3 + 12);
            break;
        }
        EXPECT_EQ(r.status, 1) << k;
        EXPECT_EQ(NERR.code, 15) << k;
    }
}

TEST(PointInLoop, CountingRule) {
    // A vertex on u = 1 just above the ray (within tol): its two segments
    // count once, and the centre of the square is inside.
    LoopSet loops;
    loops.add(0, {{-1, -1}, {1, -1}, {1, 1e-9}, {1, 1}, {-1, 1}});
    loops.build();
    const double tol = 1e-6;
    EXPECT_EQ(L_poipol(0, 0, loops.u(0, 0), loops.v(0, 0), loops.last(0, 0), -1, 1, -1, 1, tol), 1);
    double U[5] = {-1, 1, 1, 1, -1}, V[5] = {-1, -1, 1e-9, 1, 1};
    long idx[5] = {0, 1, 2, 3, 4};
    EXPECT_EQ(L_pinplt(U, V, idx, 4, 0, 0, tol), 1);
    // The same just below the ray, and the centre of a hexagon whose vertex
    // lies within tol above the ray on the far side.
    double Vb[5] = {-1, -1, -1e-9, 1, 1};
    EXPECT_EQ(L_pinplt(U, Vb, idx, 4, 0, 0, tol), 1);
    double U3[6] = {-1, 0, 1, 2, 1, 0}, V3[6] = {0, -1, -1, 5e-7, 1, 1};
    long idx3[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(L_pinplt(U3, V3, idx3, 5, 0.5, 0, tol), 1);
    // A vertex exactly at pv with one neighbour above and one below.
    double U2[4] = {1, 2, 1, -1}, V2[4] = {-1, 0, 1, 0};
    long idx2[4] = {0, 1, 2, 3};
    EXPECT_EQ(L_pinplt(U2, V2, idx2, 3, 0, 0, tol), 1);
    EXPECT_EQ(L_pinplt(U2, V2, idx2, 3, -2, 0, tol), 0);
    // Outside the box by more than tol: -1 without a count.
    EXPECT_EQ(L_poipol(1.5, 0, loops.u(0, 0), loops.v(0, 0), loops.last(0, 0), -1, 1, -1, 1, tol), -1);
    // Random star-shaped polygons, points away from every vertex height.
    std::mt19937 rng(75);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 500; ++trial) {
        const std::vector<UV> P = [&] {
            std::vector<UV> q;
            const int k = 3 + static_cast<int>(unit(rng) * 10);
            for (int i = 0; i < k; ++i) {
                const double a = 2 * M_PI * (i + 0.7 * unit(rng)) / k, r = 0.2 + unit(rng);
                q.push_back({r * std::cos(a), r * std::sin(a)});
            }
            return q;
        }();
        LoopSet one;
        one.add(0, P);
        one.build();
        std::vector<long> ids(P.size());
        std::vector<double> pu, pv;
        for (size_t i = 0; i < P.size(); ++i) {
            ids[i] = static_cast<long>(i);
            pu.push_back(P[i][0]);
            pv.push_back(P[i][1]);
        }
        for (int s = 0; s < 10; ++s) {
            const double x = unit(rng) * 3 - 1.5, y = unit(rng) * 3 - 1.5;
            bool clear = true;
            for (const UV &p : P) clear = clear && std::fabs(p[1] - y) > 10 * tol;
            if (!clear) continue;
            const bool inside = kwtest::winding_number(P, x, y) != 0;
            EXPECT_EQ(L_poipol(x, y, one.u(0, 0), one.v(0, 0), one.last(0, 0), one.box(0)[0][0],
                               one.box(1)[0][0], one.box(2)[0][0], one.box(3)[0][0], tol),
                      inside ? 1 : -1);
            EXPECT_EQ(L_pinplt(pu.data(), pv.data(), ids.data(), static_cast<long>(P.size()) - 1, x,
                               y, tol),
                      inside ? 1 : 0);
        }
    }
}

TEST(ClipLists, GrowthFindsAndSmallTables) {
    AllocationStack s;
    N_inurbs(&s);
    double *U = S_getr1d(1, &s), *V = S_getr1d(1, &s);
    long cap = 1, last = -1;
    for (int k = 0; k < 7; ++k) ASSERT_EQ(L_apppoi(&U, &V, &cap, 3, k, -k, &last, &s), 0);
    EXPECT_EQ(last, 6);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(U[k], k);
        EXPECT_EQ(V[k], -k);
    }
    // Step 0 on a full array still writes in bounds.
    cap = last;
    ASSERT_EQ(L_apppoi(&U, &V, &cap, 0, 9, 9, &last, &s), 0);
    EXPECT_EQ(U[7], 9);
    long *list = S_geti1d(0, &s);
    long lcap = 0, llast = -1;
    ASSERT_EQ(L_apppov(&list, &lcap, 0, 5, &llast, &s), 0);
    ASSERT_EQ(L_apppov(&list, &lcap, 0, 6, &llast, &s), 0);
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list[1], 6);
    // The buffer: a find removes its entry; no find appends lastPoint + 1.
    long *buf = S_geti1d(1, &s);
    long blast = -1, bcap = 1, idx = -1;
    short found = -1;
    ASSERT_EQ(L_buffer(U, V, last, 3, -3, 1e-9, &buf, &blast, &bcap, 2, &found, &idx, &s), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(buf[0], last + 1);
    buf[0] = 3;  // as if that point had been appended at (3, -3)
    ASSERT_EQ(L_apppov(&buf, &bcap, 2, 5, &blast, &s), 0);
    ASSERT_EQ(L_buffer(U, V, last, 3, -3, 1e-9, &buf, &blast, &bcap, 2, &found, &idx, &s), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(idx, 3);
    EXPECT_EQ(blast, 0);
    EXPECT_EQ(buf[0], 5);
    // Two points within the radius: the nearest is found, not the first.
    buf[0] = 2;  // (2, -2), 1.27 from (2.9, -2.9)
    ASSERT_EQ(L_apppov(&buf, &bcap, 2, 3, &blast, &s), 0);  // (3, -3), 0.14 from it
    ASSERT_EQ(L_buffer(U, V, last, 2.9, -2.9, 2.0, &buf, &blast, &bcap, 2, &found, &idx, &s), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(idx, 3);
    EXPECT_EQ(blast, 0);
    EXPECT_EQ(buf[0], 2);
    N_enurbs(&s);

    EXPECT_EQ(L_corner(1, 0, 3, 4, 5, 6), 1);
    EXPECT_EQ(L_corner(3, 4, 3, 4, 5, 6), 1);
    EXPECT_EQ(L_corner(2, 4, 3, 4, 5, 6), 0);
    EXPECT_EQ(L_corner(4, 6, 3, 4, 5, 6), 1);
    EXPECT_EQ(L_corner(7, 0, 3, 4, 5, 6), 0);
    EXPECT_EQ(L_poibox(0.5, 0.5, 0, 1, 0, 1, 0.1), 1);
    EXPECT_EQ(L_poibox(0.1, 0.5, 0, 1, 0, 1, 0.1), 1);
    EXPECT_EQ(L_poibox(0.05, 0.5, 0, 1, 0, 1, 0.1), 0);
    EXPECT_EQ(L_poibox(0.5, 0.95, 0, 1, 0, 1, 0.1), 0);
}

}  // namespace

namespace {

// Side node lists by hand (sides 1, 3, 2, 4): start and exit nodes.
TEST(ClipTracing, StartAndExitNodes) {
    // Side 1: nodes 0..1; side 3: 0..2; side 2: 0..1; side 4: 0..1.
    long p1[2] = {10, 11}, p3[3] = {11, 20, 12}, p2[2] = {12, 13}, p4[2] = {13, 10};
    long l1[2] = {-1, -1}, l3[3] = {-1, 0, -1}, l2[2] = {-1, -1}, l4[2] = {-1, -1};
    long s1[2] = {-1, -1}, s3[3] = {-1, 4, -1}, s2[2] = {-1, -1}, s4[2] = {-1, -1};
    short c1[2] = {-2, -2}, c3[3] = {-2, 4, -2}, c2[2] = {-2, -2}, c4[2] = {-2, -2};
    short v1[2] = {0, 0}, v3[3] = {0, 0, 0}, v2[2] = {0, 0}, v4[2] = {0, 0};
    long loop = -1, seg = -1, pos = -1, point = -1;
    short side = -1;
    // Only a code-4 node: it is the start.
    ASSERT_EQ(L_findip(p1, c1, v1, l1, s1, 1, p3, c3, v3, l3, s3, 2, p2, c2, v2, l2, s2, 1, p4, c4,
                       v4, l4, s4, 1, &loop, &seg, &side, &pos, &point),
              0);
    EXPECT_EQ(side, 3);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(point, 20);
    // A code-1 node comes first even later in the scan.
    c4[1] = 1;
    l4[1] = 0;
    s4[1] = 7;
    ASSERT_EQ(L_findip(p1, c1, v1, l1, s1, 1, p3, c3, v3, l3, s3, 2, p2, c2, v2, l2, s2, 1, p4, c4,
                       v4, l4, s4, 1, &loop, &seg, &side, &pos, &point),
              0);
    EXPECT_EQ(side, 4);
    EXPECT_EQ(seg, 7);
    v4[1] = 1;
    v3[1] = 1;
    EXPECT_EQ(L_findip(p1, c1, v1, l1, s1, 1, p3, c3, v3, l3, s3, 2, p2, c2, v2, l2, s2, 1, p4, c4,
                       v4, l4, s4, 1, &loop, &seg, &side, &pos, &point),
              1);
    // Exit: segment 4 of loop 0 is on side 3, unless that is the current point.
    long loopLast[1] = {9};
    ASSERT_EQ(L_findcp(p1, l1, s1, c1, 1, p3, l3, s3, c3, 2, p2, l2, s2, c2, 1, p4, l4, s4, c4, 1, 0,
                       loopLast, 4, 5, &side, &pos, &point),
              0);
    EXPECT_EQ(point, 20);
    // Segment 6 has no node; the following segment 7 has one (on side 4).
    ASSERT_EQ(L_findcp(p1, l1, s1, c1, 1, p3, l3, s3, c3, 2, p2, l2, s2, c2, 1, p4, l4, s4, c4, 1, 0,
                       loopLast, 6, 5, &side, &pos, &point),
              0);
    EXPECT_EQ(side, 4);
    EXPECT_EQ(point, 10);
    // Two candidates of segment 7 at different points, neither of code 4: none.
    l1[1] = 0;
    s1[1] = 7;
    c1[1] = -1;
    c4[1] = 1;
    EXPECT_EQ(L_findcp(p1, l1, s1, c1, 1, p3, l3, s3, c3, 2, p2, l2, s2, c2, 1, p4, l4, s4, c4, 1, 0,
                       loopLast, 6, 5, &side, &pos, &point),
              1);
    // One of them of code 4: that one.
    c1[1] = 4;
    ASSERT_EQ(L_findcp(p1, l1, s1, c1, 1, p3, l3, s3, c3, 2, p2, l2, s2, c2, 1, p4, l4, s4, c4, 1, 0,
                       loopLast, 6, 5, &side, &pos, &point),
              0);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(point, 11);
    // Five candidates: a failure.
    l3[0] = l3[2] = l2[0] = 0;
    s3[0] = s3[2] = s2[0] = 7;
    EXPECT_EQ(L_findcp(p1, l1, s1, c1, 1, p3, l3, s3, c3, 2, p2, l2, s2, c2, 1, p4, l4, s4, c4, 1, 0,
                       loopLast, 6, 5, &side, &pos, &point),
              1);
}

}  // namespace
