// Point inversion on surfaces: points moved off along the normal come back
// to their parameters (inside, near clamped edges, across the seam of a
// closed direction), clamping at open edges, and the failure rules.
#include <gtest/gtest.h>

#include <cmath>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Restores ITLIM whatever a test sets.
struct IterationLimit {
    long saved = ITLIM;
    ~IterationLimit() { ITLIM = saved; }
};

TEST(SurfaceInversion, OffsetAlongTheNormalInvertsToItsParameters) {
    TestSurface patch = bicubic_patch(7, 6);
    TestSurface ball = sphere(2.0);
    struct Case {
        Surface *s;
        double u, v, offset, us, vs;
    } cases[] = {
        {patch.get(), 0.43, 0.61, 0.05, 0.5, 0.5},
        {patch.get(), 0.2, 0.8, -0.03, 0.3, 0.7},
        {patch.get(), 0.002, 0.5, 0.02, 0.1, 0.45},    // near the u = 0 edge
        {patch.get(), 0.997, 0.003, 0.02, 0.9, 0.1},   // near a corner
        {patch.get(), 0.0, 0.3, 0.04, 0.05, 0.35},     // on the edge itself
        {ball.get(), 0.3, 0.4, 0.2, 0.35, 0.45},
        {ball.get(), 0.6, 0.7, -0.3, 0.55, 0.66},
    };
    for (const Case &c : cases) {
        const Point P = add(surface_point(c.s, c.u, c.v), mul(unit_normal(c.s, c.u, c.v), c.offset));
        double u = -1, v = -1;
        Point F;
        ASSERT_EQ(N_gprsin(c.s, c.us, c.vs, 1e-7, 1e-9, &u, &v, &F, P), 0) << c.u << " " << c.v;
        EXPECT_NEAR(u, c.u, 1e-8) << c.u << " " << c.v;
        EXPECT_NEAR(v, c.v, 1e-8) << c.u << " " << c.v;
        EXPECT_NEAR(dist(F, P), std::fabs(c.offset), 1e-10);
        const Point S = surface_point(c.s, u, v);
        EXPECT_NEAR(dist(S, F), 0.0, 1e-14);
    }
}

TEST(SurfaceInversion, PointOnTheSurfaceAtTheStart) {
    TestSurface patch = bicubic_patch(5, 5);
    const Point P = surface_point(patch.get(), 0.3, 0.7);
    double u = -1, v = -1;
    Point F;
    ASSERT_EQ(N_gprsin(patch.get(), 0.3, 0.7, 1e-9, 1e-9, &u, &v, &F, P), 0);
    EXPECT_EQ(u, 0.3);
    EXPECT_EQ(v, 0.7);
    EXPECT_NEAR(dist(F, P), 0.0, 1e-15);
}

TEST(SurfaceInversion, OpenEdgesClampAndCorrectTheOtherParameter) {
    // On a plane the nearest point of a point beyond an edge is its foot
    // on that edge, and beyond a corner the corner. The tilted plane's
    // partials are not orthogonal: the point is moved away from the edge
    // at right angles to it.
    TestSurface flat = tilted_plane();
    Surface *s = flat.get();
    Point P, tu, tv, n;
    ASSERT_EQ(N_surnor(s, 0.0, 0.4, 1, 1, &P, &tu, &tv, &n), 0);
    Point away = crossp(tv, n);
    if (dotp(away, tu) > 0) away = mul(away, -1.0);
    const Point beyondEdge = add(add(P, mul(away, 0.8)), mul(n, 0.3));
    double u = -1, v = -1;
    Point F;
    ASSERT_EQ(N_gprsin(s, 0.2, 0.5, 1e-7, 1e-9, &u, &v, &F, beyondEdge), 0);
    EXPECT_EQ(u, 0.0);
    EXPECT_NEAR(v, 0.4, 1e-9);
    ASSERT_EQ(N_surnor(s, 1.0, 1.0, 1, 1, &P, &tu, &tv, &n), 0);
    const Point beyondCorner = add(add(P, mul(tu, 0.5)), mul(tv, 0.7));
    ASSERT_EQ(N_gprsin(s, 0.6, 0.6, 1e-7, 1e-9, &u, &v, &F, beyondCorner), 0);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
    EXPECT_NEAR(dist(F, P), 0.0, 1e-14);
}

TEST(SurfaceInversion, ClosedDirectionWrapsAcrossTheSeam) {
    // The cylinder closes in u (rows 0 and 8 coincide): a start just before
    // the seam reaches a point just after it by wrapping.
    TestSurface cyl = cylinder(1.0, 2.0);
    Surface *s = cyl.get();
    const Point P = add(surface_point(s, 0.02, 0.5), mul(unit_normal(s, 0.02, 0.5), 0.1));
    double u = -1, v = -1;
    Point F;
    ASSERT_EQ(N_gprsin(s, 0.985, 0.45, 1e-7, 1e-9, &u, &v, &F, P), 0);
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 1.0);
    EXPECT_NEAR(u, 0.02, 1e-8);
    EXPECT_NEAR(v, 0.5, 1e-8);
}

TEST(SurfaceInversion, NoConvergenceKeepsTheNearestPointMet) {
    IterationLimit guard;
    TestSurface patch = bicubic_patch(7, 7);
    Surface *s = patch.get();
    const Point P = add(surface_point(s, 0.8, 0.2), mul(unit_normal(s, 0.8, 0.2), 0.1));
    ITLIM = 2;
    double u = -1, v = -1;
    Point F;
    E_clrerr();
    EXPECT_EQ(N_gprsin(s, 0.2, 0.8, 1e-14, 1e-14, &u, &v, &F, P), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_STREQ(NERR.name, "N_GPRSIN");
    // The outputs are a consistent surface point, no farther than the start.
    EXPECT_NEAR(dist(surface_point(s, u, v), F), 0.0, 1e-14);
    EXPECT_LE(dist(F, P), dist(surface_point(s, 0.2, 0.8), P));
    // With no iteration allowed nothing is written.
    ITLIM = 0;
    u = v = -7;
    E_clrerr();
    EXPECT_EQ(N_gprsin(s, 0.2, 0.8, 1e-9, 1e-9, &u, &v, &F, P), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_EQ(u, -7);
    EXPECT_EQ(v, -7);
}

TEST(SurfaceInversion, DegenerateStartAndBadStart) {
    // On the collapsed edge S_v vanishes: the cosine cannot be formed.
    TestSurface triangle = collapsed_triangle();
    double u = -1, v = -1;
    Point F;
    E_clrerr();
    EXPECT_EQ(N_gprsin(triangle.get(), 0.0, 0.3, 1e-9, 1e-9, &u, &v, &F, pt(3, 0, 0)), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(v, 0.3);
    EXPECT_EQ(norm(F), 0.0);
    TestSurface ball = sphere(1.0);
    // A start outside the parameter rectangle fails in the evaluator.
    E_clrerr();
    u = v = -7;
    EXPECT_EQ(N_gprsin(ball.get(), 1.5, 0.5, 1e-9, 1e-9, &u, &v, &F, pt(3, 0, 0)), 1);
    EXPECT_EQ(NERR.code, 6);
    EXPECT_EQ(u, -7);
}

TEST(SurfaceInversion, ManyPointsFromNearbyStarts) {
    TestSurface patch = bicubic_patch(19, 19);
    Surface *s = patch.get();
    int k = 0;
    for (double u0 = 0.05; u0 < 1.0; u0 += 0.1) {
        for (double v0 = 0.03; v0 < 1.0; v0 += 0.13) {
            const double offset = 0.1 * std::sin(7.0 * (++k));
            const Point P = add(surface_point(s, u0, v0), mul(unit_normal(s, u0, v0), offset));
            double u = -1, v = -1;
            Point F;
            ASSERT_EQ(N_gprsin(s, u0 + 0.02, v0 - 0.02, 1e-7, 1e-9, &u, &v, &F, P), 0);
            EXPECT_NEAR(u, u0, 1e-8);
            EXPECT_NEAR(v, v0, 1e-8);
        }
    }
}

TEST(SurfaceInversion, AllocationFailure) {
    TestSurface patch = bicubic_patch(5, 5);
    const Point P = add(surface_point(patch.get(), 0.4, 0.6), pt(0, 0, 0.05));
    double u, v;
    Point F;
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_gprsin(patch.get(), 0.5, 0.5, 1e-7, 1e-9, &u, &v, &F, P) != 0;
    });
}

}  // namespace
