// Curve points and derivatives, Euclidean and homogeneous.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

using kwtest::central_difference;

// A parameter list that holds every knot and points between them.
std::vector<double> samples_with_knots(const std::vector<double> &U, int count) {
    // The knots go in with their repeats, so a double knot is visited twice. (b - a) * t is formed
    // before the division, so on [0, 1] the last sample is count / count = 1 exactly and cannot
    // pass the end, beyond which the evaluators answer error 6.
    std::vector<double> u(U.begin(), U.end());
    const double a = U.front(), b = U.back();
    for (int t = 0; t <= count; ++t) u.push_back(a + (b - a) * t / count);
    return u;
}

TEST(CurvePoint, UnitCircleHasRadiusOneAndPerpendicularTangents) {
    auto circle = kwtest::unit_circle();
    Curve *c = circle.get();
    for (double u : samples_with_knots(circle.knot_values(), 997)) {
        for (short side = 1; side <= 2; ++side) {
            Point P;
            ASSERT_EQ(N_curevn(c, u, side, &P), 0);
            EXPECT_NEAR(kwtest::norm3(P), 1.0, 1e-15) << u;
            EXPECT_EQ(P.z, 0.0);
            Point D[3];
            ASSERT_EQ(N_curder(c, u, side, 2, D), 0);
            kwtest::expect_point_near(D[0], P, 1e-15);
            EXPECT_GT(kwtest::norm3(D[1]), 1.0);
            // Dividing by the length of D[1] ties the tolerance to the direction of the tangent
            // and not to its speed, which the check above expects to exceed 1.
            EXPECT_NEAR(kwtest::dot3(D[0], D[1]) / kwtest::norm3(D[1]), 0.0, 1e-14) << u;
            // Counter-clockwise: the tangent turns the radius by +90 degrees.
            EXPECT_GT(D[0].x * D[1].y - D[0].y * D[1].x, 0.0);
        }
    }
    Point P;
    ASSERT_EQ(N_curevn(c, 0.0, 1, &P), 0);
    kwtest::expect_point_near(P, Point{1, 0, 0}, 1e-16);
    ASSERT_EQ(N_curevn(c, 0.25, 1, &P), 0);
    kwtest::expect_point_near(P, Point{0, 1, 0}, 1e-15);
    ASSERT_EQ(N_curevn(c, 0.5, 2, &P), 0);
    kwtest::expect_point_near(P, Point{-1, 0, 0}, 1e-15);
}

TEST(CurvePoint, AgreesWithTheFullBasisSum) {
    auto cubic = kwtest::clamped_cubic(9);
    auto circle = kwtest::unit_circle();
    for (kwtest::TestCurve *t : {&cubic, &circle}) {
        for (double u : samples_with_knots(t->knot_values(), 301)) {
            for (short side = 1; side <= 2; ++side) {
                Point P;
                ASSERT_EQ(N_curevn(t->get(), u, side, &P), 0);
                kwtest::expect_point_near(
                    P, kwref::curve_point(t->points(), t->get()->p, t->knot_values(), u, side),
                    1e-13);
            }
        }
    }
}

TEST(CurvePoint, PlanarQuadraticFromItsDefinition) {
    const double m = KW_ABSENT_Z;
    kwtest::TestCurve arc({{0, 0, m, KW_ABSENT_W}, {1, 1, m, KW_ABSENT_W}, {2, 0, m, KW_ABSENT_W}},
                          2, {0, 0, 0, 1, 1, 1});
    // At u = 0.5 the basis is 1/4, 1/2, 1/4, so x = 1/2 + 2/4 = 1 and y = 1/2. The first
    // derivative is 2 * (1/2 * (1, 1) + 1/2 * (1, -1)) = (2, 0) and the second is 2 * (P2 - 2 P1 +
    // P0) = (0, -4). The absent z has to come out as 0 in a Point.
    Point P;
    ASSERT_EQ(N_curevn(arc.get(), 0.5, 1, &P), 0);
    kwtest::expect_point_near(P, Point{1, 0.5, 0}, 1e-15);
    Point D[4];
    ASSERT_EQ(N_curder(arc.get(), 0.5, 1, 3, D), 0);
    kwtest::expect_point_near(D[0], Point{1, 0.5, 0}, 1e-15);
    kwtest::expect_point_near(D[1], Point{2, 0, 0}, 1e-14);
    kwtest::expect_point_near(D[2], Point{0, -4, 0}, 1e-14);
    kwtest::expect_point_near(D[3], Point{0, 0, 0}, 0.0);
    // The homogeneous forms keep both markers of a 2-D non-rational curve.
    ControlPoint H;
    ASSERT_EQ(N_curevr(arc.get(), 0.5, 1, &H), 0);
    EXPECT_DOUBLE_EQ(H.wx, 1.0);
    EXPECT_DOUBLE_EQ(H.wy, 0.5);
    EXPECT_EQ(H.wz, KW_ABSENT_Z);
    EXPECT_EQ(H.w, KW_ABSENT_W);
}

// Each derivative D[r+1] of orders 1..top against a central difference of
// D[r], at u.
void expect_derivatives_match_differences(Curve *c, double u, int top, double tol) {
    Point D[6];
    ASSERT_EQ(N_curder(c, u, 1, 5, D), 0);
    for (int r = 0; r < top; ++r) {
        // lower yields order r at a shifted parameter, so each derivative is judged by the one
        // below it. The caller keeps u more than 1e-6 from the ends, since the difference steps to
        // both sides.
        auto lower = [&](double x) {
            Point E[6];
            N_curder(c, x, 1, 5, E);
            return E[r];
        };
        // The bound is absolute for small derivatives and relative for large ones: with tol = 2e-4
        // a derivative of length 99 may be off by 2e-4 * 100 = 0.02.
        kwtest::expect_point_near(D[r + 1], central_difference(lower, u, 1e-6),
                                  tol * (1 + kwtest::norm3(D[r + 1])));
    }
}

TEST(CurveDerivatives, NonRationalCubicAgainstCentralDifferences) {
    auto cubic = kwtest::clamped_cubic(9);
    Curve *c = cubic.get();
    for (int t = 1; t < 60; ++t) {
        // The offset takes u off the multiples of 1/60, where a difference could straddle a knot
        // and mix two polynomial pieces. The samples run from about 0.018 to 0.985, clear of both
        // ends.
        const double u = t / 60.0 + 0.0013;
        expect_derivatives_match_differences(c, u, 3, 2e-4);
        Point D[6];
        ASSERT_EQ(N_curder(c, u, 1, 5, D), 0);
        kwtest::expect_point_near(D[4], Point{0, 0, 0}, 0.0);
        kwtest::expect_point_near(D[5], Point{0, 0, 0}, 0.0);
        Point P;
        ASSERT_EQ(N_curevn(c, u, 1, &P), 0);
        kwtest::expect_point_near(D[0], P, 1e-13);
    }
}

TEST(CurveDerivatives, RationalCircleAgainstCentralDifferences) {
    auto circle = kwtest::unit_circle();
    Curve *c = circle.get();
    for (int t = 1; t < 40; ++t) {
        const double u = t / 40.0 + 0.0031;
        // Order 4 is checked although the degree is 2, because a quotient of two quadratics does
        // not run out of derivatives.
        expect_derivatives_match_differences(c, u, 4, 1e-4);
        Point D[6];
        ASSERT_EQ(N_curder(c, u, 1, 5, D), 0);
        // The speed of a rational quadratic circle is not constant, but its
        // curvature is 1: |C' x C''| / |C'|^3.
        const double cross = D[1].x * D[2].y - D[1].y * D[2].x;
        EXPECT_NEAR(cross / std::pow(kwtest::norm3(D[1]), 3), 1.0, 1e-12);
    }
}

TEST(CurveDerivatives, QuarterCircleEndTangentAndHighOrders) {
    const double c = std::sqrt(0.5);
    // Points are stored with the weight multiplied in: (c, c, 0, c) is the corner (1, 1) with
    // weight c. The start tangent is degree * w1 / w0 * (P1 - P0) = 2c * (0, 1), about (0, 1.414).
    kwtest::TestCurve arc({{1, 0, 0, 1}, {c, c, 0, c}, {0, 1, 0, 1}}, 2, {0, 0, 0, 1, 1, 1});
    Point D[4];
    ASSERT_EQ(N_curder(arc.get(), 0.0, 1, 1, D), 0);
    kwtest::expect_point_near(D[1], Point{0, 2 * c, 0}, 1e-15);
    ASSERT_EQ(N_curder(arc.get(), 0.5, 1, 3, D), 0);
    EXPECT_GT(kwtest::norm3(D[3]), 1e-3);  // the third derivative of a rational quadratic
}

TEST(CurveDerivatives, TwoSidesGiveTheOneSidedTangentsAtAFoldedKnot) {
    // A cubic with a triple interior knot at 0.5: C0 there.
    std::vector<double> U = {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 0.75, 1, 1, 1, 1};
    std::vector<ControlPoint> P;
    // 13 knots minus degree 3 minus 1 leaves nine control points. The triple knot makes P[4] the
    // one point with a nonzero basis function at 0.5, so the spans on both sides meet in it.
    for (int i = 0; i <= 8; ++i)
        P.push_back(kwtest::plain_point(i, (i % 3) * 1.5 - 0.2 * i * i, 0.3 * i));
    kwtest::TestCurve curve(P, 3, U);
    Curve *c = curve.get();
    Point right[2], left[2];
    ASSERT_EQ(N_curder(c, 0.5, 1, 1, right), 0);
    ASSERT_EQ(N_curder(c, 0.5, 2, 1, left), 0);
    kwtest::expect_point_near(right[0], left[0], 1e-14);  // the point is shared
    kwtest::expect_point_near(right[0], Point{P[4].wx, P[4].wy, P[4].wz}, 1e-14);  // interpolated
    // P[3], P[4] and P[5] are (3, -1.8, 0.9), (4, -1.7, 1.2) and (5, -2, 1.5), so the tangents are
    // (12, -3.6, 3.6) on the right and (12, 1.2, 3.6) on the left. They differ by 4.8, all of it
    // in y.
    EXPECT_GT(kwtest::norm3(
                  Point{right[1].x - left[1].x, right[1].y - left[1].y, right[1].z - left[1].z}),
              1.0);
    // One-sided differences: the right tangent from points above the
    // knot, the left from points below.
    const double h = 1e-7;
    Point a, b;
    ASSERT_EQ(N_curevn(c, 0.5 + h, 1, &a), 0);
    kwtest::expect_point_near(
        right[1], Point{(a.x - right[0].x) / h, (a.y - right[0].y) / h, (a.z - right[0].z) / h},
        1e-4);
    // Side 1 serves here too: 0.5 - h is not a knot, so it lies in one span whichever side is
    // asked for.
    ASSERT_EQ(N_curevn(c, 0.5 - h, 1, &b), 0);
    kwtest::expect_point_near(
        left[1], Point{(left[0].x - b.x) / h, (left[0].y - b.y) / h, (left[0].z - b.z) / h}, 1e-4);
    // The tangent of the span on each side: 3 (P5 - P4) / 0.25 and 3 (P4 - P3) / 0.25.
    kwtest::expect_point_near(
        right[1],
        Point{12 * (P[5].wx - P[4].wx), 12 * (P[5].wy - P[4].wy), 12 * (P[5].wz - P[4].wz)}, 1e-12);
    kwtest::expect_point_near(
        left[1],
        Point{12 * (P[4].wx - P[3].wx), 12 * (P[4].wy - P[3].wy), 12 * (P[4].wz - P[3].wz)}, 1e-12);
}

TEST(CurveEvaluation, Errors) {
    auto circle = kwtest::unit_circle();
    Curve *c = circle.get();
    Point P{-9, -9, -9};
    Point D[7];
    D[0] = P;
    // In the second row both u and the order are bad, and the domain error wins. NaN has to be
    // refused as outside the domain, though it compares neither below nor above it, so a test for
    // u < a or u > b alone would let it through. A bad side is reported under the name of the span
    // search.
    struct Case {
        double u;
        short side;
        long k;
        long code;
        const char *name;
    } derivative_cases[] = {{0.5, 1, 6, 20, "N_CURDER"},  {1.5, 1, 6, 6, "N_CURDER"},
                            {0.3, 1, -1, 14, "N_CURDER"}, {0.3, 0, 1, 13, "N_KNTFSP"},
                            {0.0, 3, 1, 13, "N_KNTFSP"},  {std::nan(""), 1, 1, 6, "N_CURDER"}};
    for (const Case &t : derivative_cases) {
        E_clrerr();
        EXPECT_EQ(N_curder(c, t.u, t.side, t.k, D), 1);
        kwtest::expect_error(t.code, t.name);
        EXPECT_EQ(D[0].x, -9);
    }
    E_clrerr();
    EXPECT_EQ(N_curevn(c, 1.5, 1, &P), 1);
    kwtest::expect_error(6, "N_CUREVN");
    E_clrerr();
    EXPECT_EQ(N_curevn(c, 0.3, 0, &P), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    // This has to stay ahead of the calls below, which succeed and overwrite P.
    EXPECT_EQ(P.x, -9);
    // The point evaluator reaches the span search only inside the domain.
    EXPECT_EQ(N_curevn(c, 0.0, 0, &P), 0);
    // N_curder differs: above, it refused side 3 at u = 0.0. Giving it the same early exit at the
    // ends would break that row.
    EXPECT_EQ(N_curevn(c, 1.0, 5, &P), 0);
    ControlPoint H[3];
    E_clrerr();
    EXPECT_EQ(N_curevr(c, -1, 1, H), 1);
    kwtest::expect_error(6, "N_CUREVR");
    E_clrerr();
    EXPECT_EQ(N_currdr(c, 2, 1, 2, H), 1);
    kwtest::expect_error(6, "N_CURRDR");
    E_clrerr();
    EXPECT_EQ(N_currdr(c, 0.0, 4, 2, H), 1);
    kwtest::expect_error(13, "N_KNTFSP");
}

TEST(CurveEvaluation, RecordsTheFixedArraysCannotServe) {
    // Degree 29 with 30 control points: beyond the build limit whatever
    // DMAX says.
    std::vector<ControlPoint> P(30, kwtest::plain_point(1, 2, 3));
    kwtest::TestCurve high(P, 29, kwtest::clamped_uniform_knots(29, 29));
    // DMAX is shared by the whole process. The checks until it is put back are EXPECT, which go on
    // after a failure, so a failed check does not skip the restore.
    const short saved = DMAX;
    DMAX = 60;
    Point out, D[2];
    E_clrerr();
    EXPECT_EQ(N_curevn(high.get(), 0.5, 1, &out), 1);
    kwtest::expect_error(3, "N_CUREVN");
    E_clrerr();
    EXPECT_EQ(N_curder(high.get(), 0.5, 1, 1, D), 1);
    kwtest::expect_error(3, "N_CURDER");
    DMAX = saved;
    // Fewer control points than the knots promise.
    auto cubic = kwtest::clamped_cubic(9);
    // n is the highest index, so this hides the last control point while the knots still call for
    // it. u = 0.99 lies near the end, where that point takes part in the sum.
    cubic.get()->pol->n = 8;
    E_clrerr();
    EXPECT_EQ(N_curevn(cubic.get(), 0.99, 1, &out), 1);
    kwtest::expect_error(1, "N_CUREVN");
    // Degree 28 is still served.
    std::vector<ControlPoint> Q(29, kwtest::plain_point(1, 2, 3));
    kwtest::TestCurve top(Q, 28, kwtest::clamped_uniform_knots(28, 28));
    // With equal control points the result is that point for any u in the domain, as the basis
    // sums to 1; only the rounding of the sum is left.
    ASSERT_EQ(N_curevn(top.get(), 0.37, 1, &out), 0);
    kwtest::expect_point_near(out, Point{1, 2, 3}, 1e-12);
}

TEST(CurveEvaluation, PointAndDerivativesAllocateNothing) {
    auto cubic = kwtest::clamped_cubic(9);
    auto circle = kwtest::unit_circle();
    Point P, D[6];
    // The curves are built first so that their own allocations stay out of the count.
    knotwork::detail::set_heap_failure(0);
    for (int t = 0; t <= 20; ++t) {
        N_curevn(cubic.get(), t / 20.0, 1, &P);
        N_curder(cubic.get(), t / 20.0, 2, 5, D);
        N_curevn(circle.get(), t / 20.0, 2, &P);
        N_curder(circle.get(), t / 20.0, 1, 5, D);
    }
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
}

TEST(HomogeneousCurve, PointAndDerivativesGiveTheQuotientRule) {
    auto circle = kwtest::unit_circle();
    Curve *c = circle.get();
    for (double u : {0.0, 0.1, 0.25, 0.4, 0.77, 1.0}) {
        ControlPoint H;
        ASSERT_EQ(N_curevr(c, u, 1, &H), 0);
        Point P;
        ASSERT_EQ(N_curevn(c, u, 1, &P), 0);
        kwtest::expect_point_near(Point{H.wx / H.w, H.wy / H.w, H.wz / H.w}, P, 1e-15);
        ControlPoint A[4];
        ASSERT_EQ(N_currdr(c, u, 1, 3, A), 0);
        EXPECT_DOUBLE_EQ(A[0].w, H.w);
        Point D[2];
        ASSERT_EQ(N_curder(c, u, 1, 1, D), 0);
        // C' = (A' - w' C) / w
        const Point quotient{(A[1].wx - A[1].w * P.x) / A[0].w, (A[1].wy - A[1].w * P.y) / A[0].w,
                             (A[1].wz - A[1].w * P.z) / A[0].w};
        kwtest::expect_point_near(D[1], quotient, 1e-13);
        // Above the degree the homogeneous derivatives vanish.
        EXPECT_EQ(A[3].wx, 0.0);
        EXPECT_EQ(A[3].w, 0.0);
    }
    auto cubic = kwtest::clamped_cubic(9);
    ControlPoint A[5];
    ASSERT_EQ(N_currdr(cubic.get(), 0.42, 1, 4, A), 0);
    EXPECT_EQ(A[4].wx, 0.0);
    EXPECT_EQ(A[4].wy, 0.0);
    EXPECT_EQ(A[4].wz, 0.0);
    // Only the coordinates become zero above the degree. Here w is still the marker and not a
    // derivative of a weight, so a caller must test for it before dividing.
    EXPECT_EQ(A[4].w, KW_ABSENT_W);
    ControlPoint H;
    ASSERT_EQ(N_curevr(cubic.get(), 0.42, 1, &H), 0);
    EXPECT_EQ(H.w, KW_ABSENT_W);
    Point P;
    ASSERT_EQ(N_curevn(cubic.get(), 0.42, 1, &P), 0);
    kwtest::expect_point_near(Point{H.wx, H.wy, H.wz}, P, 1e-14);

    kwtest::for_each_heap_failure([&](AllocationStack *) { return N_curevr(c, 0.3, 1, &H) == 1; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_currdr(c, 0.3, 1, 3, A) == 1; });
}

}  // namespace
