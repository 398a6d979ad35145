// Arc length between parameters and the point at a fraction of the length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class ArcLength : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

double length_of(Curve *c, double a, double b, double tol, short mode) {
    double L = -1.0;
    EXPECT_EQ(N_gprcle(c, a, b, tol, mode, &L), 0) << NERR.code << " " << NERR.name;
    return L;
}

TEST_F(ArcLength, CircularArcsAreExactAtEveryTolerance) {
    TestCurve quarter = circle_arc(1, 1.0);
    TestCurve quarter2 = circle_arc(1, 2.0, Point{3, -1, 2});
    TestCurve full = full_circle(1.5);
    for (double tol : {1e-1, 1e-4, 1e-8, 1e-12}) {
        for (short mode : {1, 2}) {
            EXPECT_NEAR(length_of(quarter.get(), 0, 1, tol, mode), kPi / 2, 1e-13) << tol;
            EXPECT_NEAR(length_of(quarter2.get(), 0, 1, tol, mode), kPi, 1e-13) << tol;
            EXPECT_NEAR(length_of(full.get(), 0, 1, tol, mode), 3 * kPi, 1e-12) << tol;
            // One quarter of the full circle, and an arbitrary piece whose
            // angle comes from its end points.
            EXPECT_NEAR(length_of(full.get(), 0.25, 0.5, tol, mode), 0.75 * kPi, 1e-12);
            const Point A = at(full.get(), 0.1), B = at(full.get(), 0.4);
            const double angle = std::atan2(B.y, B.x) - std::atan2(A.y, A.x);
            EXPECT_NEAR(length_of(full.get(), 0.1, 0.4, tol, mode), 1.5 * angle, 1e-10);
        }
    }
}

TEST_F(ArcLength, StraightCurvesMeasureTheirChord) {
    // Unevenly spaced collinear control points of degree 3.
    TestCurve line = plain_curve({{0, 0, 0}, {0.5, 1, 2}, {2, 4, 8}, {2.5, 5, 10}, {3, 6, 12}}, 3);
    for (double tol : {1e-1, 1e-9}) {
        EXPECT_NEAR(length_of(line.get(), 0, 1, tol, 1), std::sqrt(9.0 + 36 + 144), 1e-12);
        const double l = length_of(line.get(), 0.2, 0.7, tol, 2);
        EXPECT_NEAR(l, dist3(at(line.get(), 0.2), at(line.get(), 0.7)), 1e-12);
    }
}

// Collinear control points that run back along their line: the curve
// covers part of the segment twice, so its length exceeds the chord.
TEST_F(ArcLength, StraightCurveThatRunsBackIsNotItsChord) {
    TestCurve back = plain_curve(
        {{0.01145107565171366, 0.72311608720715337, 0.90951444187704777},
         {0.27213198421424456, 0.075771560995664955, 0.84617313228778213},
         {0.23290999679732513, 0.17317086423381589, 0.85570345064281972},
         {0.052359511137417734, 0.62152885577706951, 0.89957434349699739},
         {0.38346477279894792, -0.20069928481957688, 0.81912103757142363}},
        4);
    // The total variation of the position along the line, from its turning
    // points (the speed has kinks there, which quadrature resolves badly).
    EXPECT_NEAR(length_of(back.get(), 0, 1, 1e-9, 1), 1.0219745271436738, 1e-9);
    // The same points in order along the line: the chord, exactly.
    TestCurve ahead = plain_curve(
        {{0.01145107565171366, 0.72311608720715337, 0.90951444187704777},
         {0.052359511137417734, 0.62152885577706951, 0.89957434349699739},
         {0.23290999679732513, 0.17317086423381589, 0.85570345064281972},
         {0.27213198421424456, 0.075771560995664955, 0.84617313228778213},
         {0.38346477279894792, -0.20069928481957688, 0.81912103757142363}},
        4);
    const Point chord = sub(at(ahead.get(), 1.0), at(ahead.get(), 0.0));
    EXPECT_DOUBLE_EQ(length_of(ahead.get(), 0, 1, 1e-1, 1), norm3(chord));
}

TEST_F(ArcLength, FreeFormLengthWithinTolerance) {
    TestCurve cubic = clamped_cubic();
    const double exact = quadrature_length(cubic.get(), 0, 1);
    // A dense polyline agrees (it is shorter by far less than 1e-6 here).
    const double poly = polyline_length(cubic.get(), 0, 1, 20000);
    EXPECT_NEAR(poly, exact, 1e-6);
    for (double tol : {1e-2, 1e-5, 1e-8}) {
        EXPECT_NEAR(length_of(cubic.get(), 0, 1, tol, 1), exact, tol);
        EXPECT_NEAR(length_of(cubic.get(), 0.13, 0.71, tol, 1),
                    quadrature_length(cubic.get(), 0.13, 0.71), tol);
    }
    double size = 0.0;
    ASSERT_EQ(N_curext(cubic.get(), &size), 0);
    EXPECT_NEAR(length_of(cubic.get(), 0, 1, 1e-7, 2), exact, 1e-7 * size);

    // A rational free-form curve.
    TestCurve bent = full_circle(1.0);
    bent.points()[3] = weighted_point(-0.2, 1.9, 0.5, 0.3);
    EXPECT_NEAR(length_of(bent.get(), 0, 1, 1e-7, 1), quadrature_length(bent.get(), 0, 1, 800),
                1e-7);
}

TEST_F(ArcLength, Errors) {
    TestCurve cubic = clamped_cubic();
    double L = -1.0;
    ASSERT_EQ(N_gprcle(cubic.get(), 0.3, 0.3 + 1e-13, 1e-6, 3, &L), 0);
    EXPECT_EQ(L, 0.0);
    EXPECT_EQ(N_gprcle(cubic.get(), 0.1, 0.5, 1e-6, 3, &L), 1);
    expect_error(13, "N_GPRCLE");
    // The mode is not read for a line or an arc.
    TestCurve quarter = circle_arc(1, 1.0);
    EXPECT_NEAR(length_of(quarter.get(), 0, 1, 1e-6, 3), kPi / 2, 1e-13);
    E_clrerr();
    EXPECT_EQ(N_gprcle(cubic.get(), 0.5, 0.1, 1e-6, 1, &L), 1);
    expect_error(14, "N_TOOCSG");
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_gprcle(cubic.get(), 0.1, 0.9, 1e-6, 1, &L) == 1; });
}

TEST_F(ArcLength, ShapeToleranceThatIsNotANumberIsRefused) {
    TestCurve cubic = clamped_cubic();
    double length = -1.0, u = -1.0;
    Point Q = sentinel_point();
    EXPECT_EQ(N_gprpal(cubic.get(), 0.5, 1e-8, std::numeric_limits<double>::quiet_NaN(), 1,
                       &length, &u, &Q),
              1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_GPRPAL");
}

TEST_F(ArcLength, PointAtAFractionOfTheLength) {
    TestCurve cubic = clamped_cubic();
    const double total = quadrature_length(cubic.get(), 0, 1, 100);
    double length = -1.0;
    for (double t : {0.0, 0.1, 0.3, 0.5, 0.6, 0.9, 1.0}) {
        for (short mode : {1, 2}) {
            double u = -1.0;
            Point Q = sentinel_point();
            const double tol = mode == 1 ? 1e-8 : 1e-9;
            ASSERT_EQ(N_gprpal(cubic.get(), t, tol, 1e-7, mode, &length, &u, &Q), 0) << t;
            expect_point_near(Q, at(cubic.get(), u), 1e-14);
            EXPECT_NEAR(quadrature_length(cubic.get(), 0, u, 100), t * total, 5e-8) << t;
        }
    }
    EXPECT_NEAR(length, total, 1e-8);
    double u = -1.0;
    Point Q;
    ASSERT_EQ(N_gprpal(cubic.get(), 0.0, 1e-8, 1e-7, 1, &length, &u, &Q), 0);
    EXPECT_EQ(u, 0.0);
    expect_point_eq(Q, at(cubic.get(), 0.0));
    ASSERT_EQ(N_gprpal(cubic.get(), 1.0, 1e-8, 1e-7, 1, &length, &u, &Q), 0);
    EXPECT_EQ(u, 1.0);
    expect_point_near(Q, at(cubic.get(), 1.0), 1e-14);
}

TEST_F(ArcLength, PolylineLegsNeedNotFollowTheSpans) {
    // Legs of 0.1 and 0.9 on spans of 0.5 each: half the length lies at
    // (0.5, 0, 0), in the second span.
    TestCurve line = plain_curve_knots({{0, 0, 0}, {0.1, 0, 0}, {1, 0, 0}}, 1, {0, 0, 0.5, 1, 1});
    double length = -1.0, u = -1.0;
    Point Q;
    ASSERT_EQ(N_gprpal(line.get(), 0.5, 1e-9, 1e-7, 1, &length, &u, &Q), 0);
    EXPECT_NEAR(length, 1.0, 1e-15);
    expect_point_near(Q, Point{0.5, 0, 0}, 1e-14);
    EXPECT_NEAR(u, 0.5 + 0.5 * (0.4 / 0.9), 1e-14);
    for (double t : {0.05, 0.25, 0.8}) {
        ASSERT_EQ(N_gprpal(line.get(), t, 1e-9, 1e-7, 1, &length, &u, &Q), 0);
        expect_point_near(Q, Point{t, 0, 0}, 1e-14);
    }
    // A rational line runs non-uniformly along its leg; the point is still
    // at the fraction of the length.
    TestCurve rational({weighted_point(0, 0, 0, 1.0), weighted_point(2, 2, 0, 3.0)}, 1,
                       {0, 0, 1, 1});
    length = -1.0;
    ASSERT_EQ(N_gprpal(rational.get(), 0.25, 1e-9, 1e-7, 1, &length, &u, &Q), 0);
    expect_point_near(Q, Point{0.5, 0.5, 0}, 1e-14);
}

TEST_F(ArcLength, PointOnAnArcIsTheExactCirclePoint) {
    const Point c{3, -1, 2};
    TestCurve arc = circle_arc(3, 2.0, c);
    double length = -1.0;
    for (double t : {0.0, 0.2, 0.5, 0.75, 1.0}) {
        double u = -1.0;
        Point Q;
        ASSERT_EQ(N_gprpal(arc.get(), t, 1e-9, 1e-7, 1, &length, &u, &Q), 0);
        const double angle = t * 1.5 * kPi;
        expect_point_near(Q, add(c, Point{2 * std::cos(angle), 2 * std::sin(angle), 0}), 1e-12);
        expect_point_near(at(arc.get(), u), Q, 1e-7);
    }
    EXPECT_NEAR(length, 3 * kPi, 1e-12);
}

TEST_F(ArcLength, FractionErrors) {
    TestCurve cubic = clamped_cubic();
    double length = -1.0, u = -7.0;
    Point Q = sentinel_point();
    EXPECT_EQ(N_gprpal(cubic.get(), 1.5, 1e-6, 1e-7, 1, &length, &u, &Q), 1);
    expect_error(14, "N_GPRPAL");
    EXPECT_EQ(N_gprpal(cubic.get(), -0.1, 1e-6, 1e-7, 1, &length, &u, &Q), 1);
    EXPECT_EQ(N_gprpal(cubic.get(), 0.5, 1e-6, 1e-7, 3, &length, &u, &Q), 1);
    expect_error(13, "N_GPRPAL");
    EXPECT_EQ(length, -1.0);
    EXPECT_EQ(u, -7.0);
    expect_point_eq(Q, sentinel_point());
    TestCurve small = clamped_cubic(4);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        length = -1.0;
        return N_gprpal(small.get(), 0.7, 1e-6, 1e-7, 2, &length, &u, &Q) == 1;
    });
}

TEST_F(ArcLength, TargetSearchInOneSegment) {
    // A cubic Bezier segment: the target lies in the piece [ta, tb], and
    // the accumulated doubled length is that of [0, ta].
    std::vector<ControlPoint> B = {plain_point(0, 0, 0), plain_point(1, 2, 0), plain_point(3, 2, 1),
                                   plain_point(4, 0, 0)};
    TestCurve bez(B, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    const double total = quadrature_length(bez.get(), 0, 1);
    const double target = 0.37 * total;
    double allowance = 2e-9, sum = 0.0, ta = 1.0, tb = 1.0;
    short found = 0;
    ASSERT_EQ(L_bezlen(B.data(), 3, 2 * target, &allowance, &sum, 0.0, 1.0, &ta, &tb, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_LT(ta, tb);
    EXPECT_NEAR(0.5 * sum, quadrature_length(bez.get(), 0, ta), 1e-9);
    EXPECT_LE(quadrature_length(bez.get(), 0, ta), target + 1e-9);
    EXPECT_GE(quadrature_length(bez.get(), 0, tb), target - 1e-9);

    // Already found: nothing happens.
    sum = 5.0;
    ASSERT_EQ(L_bezlen(B.data(), 3, 2 * target, &allowance, &sum, 0.0, 1.0, &ta, &tb, &found), 0);
    EXPECT_EQ(sum, 5.0);
}

}  // namespace
