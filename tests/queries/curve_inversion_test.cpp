// Point inversion on curves: Newton from a start (N_gprpin) and the global
// nearest-point search with and without a cache (N_gprgcp).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Tolerances as hosts pass them: the model-space tolerance MTOL and a
// small cosine. A step of at most kEps1 ends the iteration, so parameters
// are exact to about kEps1 / |C'| and distances to second order.
constexpr double kEps1 = 1e-7;
constexpr double kEps2 = 1e-9;

// Keeps ITLIM at its load value around every test.
class CurveInversion : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ITLIM;
        ITLIM = 50;
        E_clrerr();
    }
    void TearDown() override { ITLIM = saved_; }
    long saved_ = 50;
};

// A point at distance h from C(u*) along the outward principal normal
// (away from the centre of curvature), where C(u*) stays the nearest point.
Point off_curve(Curve *c, double ustar, double h) {
    Point D[3];
    EXPECT_EQ(N_curder(c, ustar, 1, 2, D), 0);
    const Point T = scale(1.0 / norm3(D[1]), D[1]);
    Point N = sub(D[2], scale(dot3(D[2], T), T));
    N = scale(1.0 / norm3(N), N);
    return sub(D[0], scale(h, N));
}

// The smallest distance from P to 20001 equally spaced curve points.
double brute_force_distance(Curve *c, const Point &P) {
    double best = DBL_MAX;
    for (int i = 0; i <= 20000; ++i) best = std::min(best, dist3(at(c, i / 20000.0), P));
    return best;
}

TEST_F(CurveInversion, NormalOffsetInvertsToItsFoot) {
    TestCurve cubic = clamped_cubic();
    for (double ustar : {0.07, 0.31, 0.5, 0.77, 0.93}) {
        const Point P = off_curve(cubic.get(), ustar, 0.05);
        double u = -1.0;
        Point Q = sentinel_point();
        ASSERT_EQ(N_gprpin(cubic.get(), ustar + 0.03, kEps1, kEps2, &u, &Q, P), 0) << ustar;
        EXPECT_NEAR(u, ustar, 2e-8);
        expect_point_near(Q, at(cubic.get(), u), 1e-13);
        EXPECT_NEAR(dist3(Q, P), 0.05, 1e-12);

        // The global search finds the same foot without a start.
        short found = 0;
        AllocationStack stack;
        N_inurbs(&stack);
        ASSERT_EQ(N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, nullptr, &u, &Q, &found, &stack, P), 0);
        EXPECT_EQ(found, 1);
        EXPECT_NEAR(u, ustar, 2e-8);
        N_enurbs(&stack);
    }
}

TEST_F(CurveInversion, PointOnCurveReturnsTheStartAtOnce) {
    TestCurve cubic = clamped_cubic();
    const Point P = at(cubic.get(), 0.4);
    double u = -1.0;
    Point Q = sentinel_point();
    ASSERT_EQ(N_gprpin(cubic.get(), 0.4, 1e-7, 1e-9, &u, &Q, P), 0);
    EXPECT_EQ(u, 0.4);
    expect_point_eq(Q, P);
}

TEST_F(CurveInversion, StepPastTheEndOfAnOpenCurveIsClamped) {
    TestCurve cubic = clamped_cubic();
    Point D[2];
    ASSERT_EQ(N_curder(cubic.get(), 1.0, 2, 1, D), 0);
    // Beyond the end along the end tangent: the nearest point is the end.
    const Point P = add(D[0], scale(0.5 / norm3(D[1]), D[1]));
    for (double u0 : {1.0, 0.9}) {
        double u = -1.0;
        Point Q = sentinel_point();
        ASSERT_EQ(N_gprpin(cubic.get(), u0, 1e-9, 1e-12, &u, &Q, P), 0);
        EXPECT_EQ(u, 1.0);
        expect_point_near(Q, D[0], 1e-14);
    }
}

TEST_F(CurveInversion, NewtonStepPastTheSeamOfAClosedCurveWraps) {
    // From u0 = 0.97 on the unit circle towards a point just past the seam:
    // the step leaves [0, 1] and must come back near 0, not stop at 1.
    TestCurve circle = full_circle(1.0);
    const double angle = 0.25;  // radians past the seam
    const Point P{1.5 * std::cos(angle), 1.5 * std::sin(angle), 0.0};
    double u = -1.0;
    Point Q = sentinel_point();
    ASSERT_EQ(N_gprpin(circle.get(), 0.97, kEps1, kEps2, &u, &Q, P), 0);
    EXPECT_LT(u, 0.25);
    expect_point_near(Q, Point{std::cos(angle), std::sin(angle), 0.0}, 1e-9);

    // The same arc as an open curve (three quarters) clamps at its end.
    TestCurve open = circle_arc(3, 1.0);
    const Point R{1.5 * std::cos(-angle), 1.5 * std::sin(-angle), 0.0};
    ASSERT_EQ(N_gprpin(open.get(), 0.97, kEps1, kEps2, &u, &Q, R), 0);
    EXPECT_EQ(u, 1.0);
}

TEST_F(CurveInversion, FailuresKeepTheNearestPointMet) {
    TestCurve cubic = clamped_cubic();
    const Point P = off_curve(cubic.get(), 0.5, 0.2);

    // ITLIM = 1: one evaluation at u0, no convergence.
    ITLIM = 1;
    double u = -1.0;
    Point Q = sentinel_point();
    EXPECT_EQ(N_gprpin(cubic.get(), 0.2, kEps1, kEps2, &u, &Q, P), 1);
    expect_error(12, "N_GPRPIN");
    EXPECT_EQ(u, 0.2);
    expect_point_eq(Q, at(cubic.get(), 0.2));

    // ITLIM = 0: nothing evaluated, outputs untouched.
    ITLIM = 0;
    u = -1.0;
    Q = sentinel_point();
    E_clrerr();
    EXPECT_EQ(N_gprpin(cubic.get(), 0.2, kEps1, kEps2, &u, &Q, P), 1);
    expect_error(12, "N_GPRPIN");
    EXPECT_EQ(u, -1.0);
    expect_point_eq(Q, sentinel_point());
    ITLIM = 50;

    // A start outside the domain fails in the evaluator.
    E_clrerr();
    EXPECT_EQ(N_gprpin(cubic.get(), 1.5, kEps1, kEps2, &u, &Q, P), 1);
    expect_error(6, "N_CURDER");
    EXPECT_EQ(u, -1.0);

    // A vanishing first derivative at the start: error 12 at the start.
    TestCurve cusp = plain_curve({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, 2);
    E_clrerr();
    EXPECT_EQ(N_gprpin(cusp.get(), 0.0, kEps1, kEps2, &u, &Q, Point{5, -3, 0}), 1);
    expect_error(12, "N_GPRPIN");
    EXPECT_EQ(u, 0.0);
    expect_point_eq(Q, Point{0, 0, 0});
}

TEST_F(CurveInversion, GlobalSearchAgreesWithBruteForce) {
    TestCurve cubic = clamped_cubic();
    Random rnd(11);
    AllocationStack stack;
    N_inurbs(&stack);
    ClosestPointCache cache;
    U_inigcp(&cache);
    for (int i = 0; i < 12; ++i) {
        const Point P = add(at(cubic.get(), rnd.uniform(0, 1)), rnd.point(-1.5, 1.5));
        double u = -1.0;
        Point Q;
        short found = 0;
        ASSERT_EQ(N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, &cache, &u, &Q, &found, &stack, P), 0);
        EXPECT_EQ(found, 1);
        expect_point_near(Q, at(cubic.get(), u), 1e-13);
        // Never farther than the best of dense samples.
        EXPECT_LE(dist3(Q, P), brute_force_distance(cubic.get(), P) + 1e-9) << i;
    }
    N_enurbs(&stack);
}

TEST_F(CurveInversion, CacheIsBuiltOnceAndSampledLazily) {
    TestCurve cubic = clamped_cubic();  // 7 spans of width 1/7
    AllocationStack stack;
    N_inurbs(&stack);
    ClosestPointCache cache;
    U_inigcp(&cache);
    const Point P = off_curve(cubic.get(), 0.05, 0.01);
    double u = -1.0;
    Point Q;
    short found = 0;
    ASSERT_EQ(N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, &cache, &u, &Q, &found, &stack, P), 0);
    EXPECT_EQ(cache.spans, 7);
    EXPECT_EQ(cache.samples, 9);  // 5 to 10 spans, degree 3, non-rational
    EXPECT_EQ(cache.filled[0], 1);
    EXPECT_EQ(cache.filled[6], 0);  // far away: pruned by its box
    EXPECT_DOUBLE_EQ(cache.starts[3], 3.0 / 7.0);
    // Sample j of span i lies at a_i + j (b_i - a_i) / (k + 1).
    for (long j = 0; j <= 10; ++j)
        expect_point_near(cache.points[j], at(cubic.get(), j / 70.0), 1e-14);
    // Span box and centroid from the control points 0..3.
    EXPECT_EQ(cache.boxes[0][0][0], 0.0);
    EXPECT_EQ(cache.boxes[0][1][0], 3.0);
    EXPECT_DOUBLE_EQ(cache.centres[0].x, 1.5);

    // A second query reads the kept samples: a sample altered behind the
    // routine's back stays altered, so nothing was evaluated again.
    const Point kept = cache.points[5];
    cache.points[5] = Point{1e3, 1e3, 1e3};
    ASSERT_EQ(N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, &cache, &u, &Q, &found, &stack, P), 0);
    EXPECT_EQ(cache.points[5].x, 1e3);
    cache.points[5] = kept;
    N_enurbs(&stack);
}

TEST_F(CurveInversion, SearchRadius) {
    TestCurve cubic = clamped_cubic();
    AllocationStack stack;
    N_inurbs(&stack);
    double u = -7.0;
    Point Q = sentinel_point();
    short found = 1;
    // Far from every span box: nothing searched, outputs untouched.
    ASSERT_EQ(N_gprgcp(cubic.get(), 0.5, kEps1, kEps2, nullptr, &u, &Q, &found, &stack,
                       Point{100, 100, 100}),
              0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(u, -7.0);
    expect_point_eq(Q, sentinel_point());

    // Inside a grown box but farther than dmax from the curve: not found.
    const Point P = off_curve(cubic.get(), 0.5, 0.3);
    ASSERT_EQ(N_gprgcp(cubic.get(), 0.25, kEps1, kEps2, nullptr, &u, &Q, &found, &stack, P), 0);
    EXPECT_EQ(found, 0);
    // Within dmax: found, the foot at 0.5.
    ASSERT_EQ(N_gprgcp(cubic.get(), 0.35, kEps1, kEps2, nullptr, &u, &Q, &found, &stack, P), 0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(u, 0.5, 2e-8);
    N_enurbs(&stack);
}

TEST_F(CurveInversion, PolylineUsesSpanMidpoints) {
    // Degree 1: one interior sample per span; the nearest point of the
    // polyline (0,0)-(2,0)-(2,2) to (1.2, 0.5) is (1.2, 0) on the first leg.
    TestCurve poly = plain_curve_knots({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1, {0, 0, 0.5, 1, 1});
    AllocationStack stack;
    N_inurbs(&stack);
    ClosestPointCache cache;
    U_inigcp(&cache);
    double u = -1.0;
    Point Q;
    short found = 0;
    ASSERT_EQ(N_gprgcp(poly.get(), -1.0, kEps1, kEps2, &cache, &u, &Q, &found, &stack,
                       Point{1.2, 0.5, 0}),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(cache.samples, 1);
    EXPECT_EQ(cache.spans, 2);
    expect_point_near(cache.points[1], Point{1, 0, 0}, 1e-15);
    EXPECT_NEAR(u, 0.3, 1e-12);
    expect_point_near(Q, Point{1.2, 0, 0}, 1e-12);
    N_enurbs(&stack);
}

TEST_F(CurveInversion, IterationLimitIsRestored) {
    TestCurve cubic = clamped_cubic();
    AllocationStack stack;
    N_inurbs(&stack);
    double u;
    Point Q;
    short found;
    const Point P = off_curve(cubic.get(), 0.6, 0.1);
    ITLIM = 7;
    ASSERT_EQ(N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, nullptr, &u, &Q, &found, &stack, P), 0);
    EXPECT_EQ(ITLIM, 7);
    // Negative tolerances: neither the short runs nor the full one can
    // converge.
    ITLIM = 2;
    EXPECT_EQ(N_gprgcp(cubic.get(), -1.0, -1.0, -1.0, nullptr, &u, &Q, &found, &stack, P), 1);
    expect_error(12, "N_GPRPIN");
    EXPECT_EQ(ITLIM, 2);
    EXPECT_EQ(found, 1);
    // A failed cache build returns before the limit is touched, and keeps
    // nothing half-built.
    ITLIM = 9;
    ClosestPointCache cache;
    U_inigcp(&cache);
    for_each_heap_failure(
        [&](AllocationStack *s) {
            U_inigcp(&cache);
            const short st =
                N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, &cache, &u, &Q, &found, s, P);
            EXPECT_EQ(ITLIM, 9);
            return st == 1;
        },
        [&](long) {
            // Either complete (only the search's own flags failed) or
            // empty, never in between.
            const bool built = cache.spans >= 0;
            EXPECT_EQ(cache.samples >= 0, built);
            EXPECT_EQ(cache.boxes != nullptr, built);
            EXPECT_EQ(cache.starts != nullptr, built);
            EXPECT_EQ(cache.centres != nullptr, built);
            EXPECT_EQ(cache.points != nullptr, built);
            EXPECT_EQ(cache.filled != nullptr, built);
            EXPECT_EQ(std::strncmp(NERR.name, "S_GET", 5), 0) << NERR.name;
        });
    N_enurbs(&stack);
}

TEST_F(CurveInversion, InvalidCurveIsRejected) {
    TestCurve cubic = clamped_cubic();
    cubic.get()->pol->n = 4;  // sizes no longer agree with the knots
    AllocationStack stack;
    N_inurbs(&stack);
    double u;
    Point Q;
    short found = 1;
    EXPECT_EQ(
        N_gprgcp(cubic.get(), -1.0, kEps1, kEps2, nullptr, &u, &Q, &found, &stack, Point{0, 0, 0}),
        1);
    expect_error(1, "N_GPRGCP");
    EXPECT_EQ(found, 0);
    N_enurbs(&stack);
}

}  // namespace
