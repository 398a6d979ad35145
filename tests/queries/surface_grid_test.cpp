// Grid approximation of surfaces and the projection of many points onto
// it: flat patches need no split, curved ones get sorted tensor grids of
// surface points, and sampled surface points get their parameters back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

struct Grid {
    short status = -1;
    Point **points = nullptr;
    double *u = nullptr;
    double *v = nullptr;
    long nu = -5, nv = -5;
};

Grid grid(Surface *s, double tol, short mode, short output, AllocationStack *stack) {
    Grid g;
    g.status = N_gprsla(s, tol, mode, output, &g.points, &g.u, &g.v, &g.nu, &g.nv, stack);
    return g;
}

class SurfaceGrid : public ::testing::Test {
protected:
    void SetUp() override { N_inurbs(&stack); }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
};

TEST_F(SurfaceGrid, FlatPatchIsItsCorners) {
    TestSurface flat = tilted_plane();
    Grid g = grid(flat.get(), 1e-6, 1, 3, &stack);
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.nu, 1);
    EXPECT_EQ(g.nv, 1);
    EXPECT_EQ(g.u[0], 0.0);
    EXPECT_EQ(g.u[1], 1.0);
    EXPECT_EQ(g.v[1], 1.0);
    EXPECT_NEAR(dist(g.points[0][0], pt(0, 0, 0)), 0.0, 1e-15);
    EXPECT_NEAR(dist(g.points[1][1], pt(3, 3, 0.9)), 0.0, 1e-15);
    EXPECT_NEAR(dist(g.points[1][0], pt(3, 0, 0.3)), 0.0, 1e-15);
    // Output 0 writes only the sizes.
    Grid h = grid(flat.get(), 1e-6, 1, 0, &stack);
    ASSERT_EQ(h.status, 0);
    EXPECT_EQ(h.nu, 1);
    EXPECT_EQ(h.points, nullptr);
    EXPECT_EQ(h.u, nullptr);
}

TEST_F(SurfaceGrid, CurvedSurfaceGetsASortedTensorGrid) {
    TestSurface ball = sphere(1.0);
    Grid g = grid(ball.get(), 1e-2, 1, 3, &stack);
    ASSERT_EQ(g.status, 0);
    EXPECT_GT(g.nu, 4);
    EXPECT_GT(g.nv, 2);
    EXPECT_EQ(g.u[0], 0.0);
    EXPECT_EQ(g.u[g.nu], 1.0);
    EXPECT_EQ(g.v[g.nv], 1.0);
    for (long a = 1; a <= g.nu; ++a) EXPECT_LT(g.u[a - 1], g.u[a]);
    for (long b = 1; b <= g.nv; ++b) EXPECT_LT(g.v[b - 1], g.v[b]);
    for (long a = 0; a <= g.nu; ++a)
        for (long b = 0; b <= g.nv; ++b) {
            EXPECT_NEAR(norm(g.points[a][b]), 1.0, 1e-14);
            EXPECT_EQ(dist(g.points[a][b], surface_point(ball.get(), g.u[a], g.v[b])), 0.0);
        }
    // Every cell is flat: the surface at a cell's centre lies near the
    // mean plane of the cell's corners.
    for (long a = 0; a < g.nu; ++a)
        for (long b = 0; b < g.nv; ++b) {
            const Point S = surface_point(ball.get(), 0.5 * (g.u[a] + g.u[a + 1]),
                                          0.5 * (g.v[b] + g.v[b + 1]));
            const Point M = mul(add(add(g.points[a][b], g.points[a + 1][b]),
                                    add(g.points[a][b + 1], g.points[a + 1][b + 1])),
                                0.25);
            Point n = crossp(sub(g.points[a + 1][b + 1], g.points[a][b]),
                             sub(g.points[a][b + 1], g.points[a + 1][b]));
            if (norm(n) == 0.0) continue;  // a cell at a pole
            n = mul(n, 1.0 / norm(n));
            EXPECT_LT(std::fabs(dotp(sub(S, M), n)), 2e-2);
        }
    // A relative tolerance is the absolute one times the size of the net's
    // box (the diagonal of the cube of side 2).
    Grid r = grid(ball.get(), 1e-2 / std::sqrt(12.0), 2, 0, &stack);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.nu, g.nu);
    EXPECT_EQ(r.nv, g.nv);
}

TEST_F(SurfaceGrid, LongListsGrowAndLaterCallsAgree) {
    // A long wavy ribbon: cubic along u, straight across in v.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({plain_point(i, 3 * std::sin(1.3 * i), 0), plain_point(i, 3 * std::sin(1.3 * i), 1)});
    TestSurface patch(std::move(rows), 3, 1, clamped_uniform_knots(39, 3), {0, 0, 1, 1});
    Grid first = grid(patch.get(), 1e-2, 1, 2, &stack);
    ASSERT_EQ(first.status, 0);
    EXPECT_GT(first.nu, 101);
    Grid second = grid(patch.get(), 1e-2, 1, 2, &stack);
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(second.nu, first.nu);
    ASSERT_EQ(second.nv, first.nv);
    for (long a = 0; a <= first.nu; ++a) EXPECT_EQ(second.u[a], first.u[a]);
    for (long b = 0; b <= first.nv; ++b) EXPECT_EQ(second.v[b], first.v[b]);
}

TEST_F(SurfaceGrid, ZeroToleranceNeverFlattensAndFails) {
    TestSurface ball = sphere(1.0);
    E_clrerr();
    Grid g = grid(ball.get(), 0.0, 1, 3, &stack);
    EXPECT_EQ(g.status, 1);
    EXPECT_EQ(NERR.code, 14);
}

TEST_F(SurfaceGrid, ProjectedPointsGetTheirParametersBack) {
    TestSurface patch = bicubic_patch(9, 9);
    Surface *s = patch.get();
    std::vector<Point> P;
    std::vector<std::pair<double, double>> uv;
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b) {
            const double u = 0.04 + 0.92 * a / 11.0 + 0.003 * std::sin(1.7 * b);
            const double v = 0.04 + 0.92 * b / 11.0 + 0.003 * std::cos(2.3 * a);
            uv.push_back({u, v});
            P.push_back(surface_point(s, u, v));
        }
    Point *points = nullptr;
    double *u = nullptr, *v = nullptr;
    long count = -5;
    ASSERT_EQ(N_gprpsp(s, P.data(), static_cast<long>(P.size()) - 1, 0, 0, 1e-4, &points, &u, &v,
                       &count, &stack),
              0);
    ASSERT_EQ(count, static_cast<long>(P.size()) - 1);
    for (long i = 0; i <= count; ++i) {
        // The points come back themselves, in input order.
        EXPECT_EQ(dist(points[i], P[i]), 0.0);
        EXPECT_NEAR(u[i], uv[i].first, 5e-3) << i;
        EXPECT_NEAR(v[i], uv[i].second, 5e-3) << i;
        EXPECT_LT(dist(surface_point(s, u[i], v[i]), P[i]), 2e-2) << i;
    }
}

TEST_F(SurfaceGrid, PointsOutsideNearTheEdgeOrCrowded) {
    TestSurface flat = tilted_plane();
    Surface *s = flat.get();
    Point *points = nullptr;
    double *u = nullptr, *v = nullptr;
    long count = -5;
    // Far outside the surface's shadow: nothing is accepted.
    std::vector<Point> far = {pt(50, 50, 0), pt(-40, 7, 3), pt(60, -30, 1)};
    ASSERT_EQ(N_gprpsp(s, far.data(), 2, 0, 0, 1e-3, &points, &u, &v, &count, &stack), 0);
    EXPECT_EQ(count, -1);
    // No points at all returns at once.
    count = -5;
    ASSERT_EQ(N_gprpsp(s, far.data(), -1, 1, 0, 1e-3, &points, &u, &v, &count, &stack), 0);
    EXPECT_EQ(count, -1);
    // The edge band is 0.005 model units wide: the u legs of the net are
    // about 3 long, so u = 0.001 lies in it and u = 0.01 does not.
    std::vector<Point> edge = {surface_point(s, 0.001, 0.5), surface_point(s, 0.01, 0.5),
                               surface_point(s, 0.5, 0.999)};
    ASSERT_EQ(N_gprpsp(s, edge.data(), 2, 0, 1, 1e-3, &points, &u, &v, &count, &stack), 0);
    ASSERT_EQ(count, 0);
    EXPECT_EQ(dist(points[0], edge[1]), 0.0);
    EXPECT_NEAR(u[0], 0.01, 1e-9);
    EXPECT_NEAR(v[0], 0.5, 1e-9);
    ASSERT_EQ(N_gprpsp(s, edge.data(), 2, 0, 0, 1e-3, &points, &u, &v, &count, &stack), 0);
    EXPECT_EQ(count, 2);
    // A dense cloud over a flat patch (one cell): only the points nearest
    // to the four grid points are projected.
    std::vector<Point> cloud;
    for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) cloud.push_back(surface_point(s, a / 20.0, b / 20.0));
    ASSERT_EQ(N_gprpsp(s, cloud.data(), static_cast<long>(cloud.size()) - 1, 1, 0, 1e-3, &points,
                       &u, &v, &count, &stack),
              0);
    EXPECT_EQ(count, 3);
    for (long i = 0; i <= count; ++i) {
        EXPECT_LT(std::fmin(std::fabs(u[i]), std::fabs(u[i] - 1.0)), 1e-9);
        EXPECT_LT(std::fmin(std::fabs(v[i]), std::fabs(v[i] - 1.0)), 1e-9);
    }
}

TEST(SurfaceGridAllocation, Failures) {
    TestSurface twisted = saddle();
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Grid g = grid(twisted.get(), 5e-2, 1, 3, stack);
        return g.status != 0;
    });
    TestSurface flat = tilted_plane();
    std::vector<Point> P = {surface_point(flat.get(), 0.3, 0.4), surface_point(flat.get(), 0.6, 0.2)};
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Point *points;
        double *u, *v;
        long count;
        return N_gprpsp(flat.get(), P.data(), 1, 0, 0, 1e-3, &points, &u, &v, &count, stack) != 0;
    });
}

}  // namespace
