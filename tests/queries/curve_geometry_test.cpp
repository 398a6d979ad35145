// Differential geometry of curves: tangents, Frenet frames, curvature and
// its derivative, planar offset derivatives and the derivatives of Q + f E.
#include <gtest/gtest.h>

#include "queries/curve_query_fixtures.h"

namespace {

using namespace kwtest;

// Checks tangents, Frenet frames, curvature with its derivative, and planar offset and Q + f E
// derivatives against independent answers. Circles, lines and corners have closed-form values;
// free-form curves are compared with finite differences built from plain point or first-derivative
// evaluations, so an error in the higher-derivative formulas cannot hide in both sides. Failing
// calls are checked for the error code and for the name of the routine that raised it, which is
// often a lower-level one than the routine called. The error record is cleared before each test
// and again before most later failure checks.
class CurveGeometry : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// Off the origin in all three coordinates, so a centre or normal computed relative to the origin
// cannot pass by accident.
const Point kCentre{1.0, -2.0, 0.5};

TEST_F(CurveGeometry, CircleOfRadiusTwo) {
    TestCurve circle = full_circle(2.0, kCentre);
    for (double u : {0.0, 0.1, 0.3, 0.5, 0.61, 0.9}) {
        double kappa = 0.0;
        Point point, tangent, centre, binormal;
        // The 1 after the tangent requests the centre and binormal; other calls pass 0 there and
        // may then give null for both.
        ASSERT_EQ(N_curcrv(circle.get(), u, 1, &kappa, &point, &tangent, 1, &centre, &binormal), 0);
        EXPECT_NEAR(kappa, 0.5, 1e-12) << u;
        expect_point_near(centre, kCentre, 1e-12);
        expect_point_near(binormal, Point{0, 0, 1}, 1e-12);  // counter-clockwise about +z
        EXPECT_NEAR(dist3(point, kCentre), 2.0, 1e-12);
        EXPECT_NEAR(dot3(tangent, sub(point, kCentre)), 0.0, 1e-12);
        EXPECT_NEAR(norm3(tangent), 1.0, 1e-14);

        double dkappa = 1.0;
        // Starting dkappa at 1.0 makes the expected zero prove that the routine wrote it.
        ASSERT_EQ(N_curcdr(circle.get(), u, 1, &dkappa), 0);
        EXPECT_NEAR(dkappa, 0.0, 1e-10) << u;

        // The Frenet frame: orthonormal, the normal towards the centre.
        Point T, N, B;
        ASSERT_EQ(N_curfre(circle.get(), u, 1, &point, &T, &N, &B), 0);
        // The vector from point to centre has length 2, the radius, so the factor 0.5 makes it the
        // unit normal.
        expect_point_near(N, scale(0.5, sub(kCentre, point)), 1e-12);
        EXPECT_NEAR(dot3(T, N), 0.0, 1e-14);
        expect_point_near(cross3(T, N), B, 1e-14);
    }
}

TEST_F(CurveGeometry, CurvatureAgreesWithDifferencesOfPoints) {
    TestCurve cubic = clamped_cubic();
    TestCurve rational = full_circle(1.0);
    // Make the circle an ellipse-like rational curve: move one control
    // point, keep the weights.
    rational.points()[2] = weighted_point(0.3, 1.7, 0.4, 1.0);
    for (Curve *c : {cubic.get(), rational.get()}) {
        for (double u : {0.11, 0.37, 0.52, 0.83}) {
            double kappa = 0.0, dkappa = 0.0;
            Point point, tangent;
            ASSERT_EQ(N_curcrv(c, u, 1, &kappa, &point, &tangent, 0, nullptr, nullptr), 0);
            // The factor 1 + kappa makes the bound absolute for small curvatures and relative for
            // large ones.
            EXPECT_NEAR(kappa, difference_curvature(c, u, 1e-4), 1e-6 * (1 + kappa)) << u;
            ASSERT_EQ(N_curcdr(c, u, 1, &dkappa), 0);
            // The derivative of curvature depends on the third derivative, which in a cubic can
            // jump at a knot, so u - h and u + h must stay in the span of u. For example, 0.37
            // lies well between the knots 2/7 and 3/7.
            const double h = 1e-5;
            double kp = 0.0, km = 0.0;
            ASSERT_EQ(N_curcrv(c, u + h, 1, &kp, &point, &tangent, 0, nullptr, nullptr), 0);
            ASSERT_EQ(N_curcrv(c, u - h, 1, &km, &point, &tangent, 0, nullptr, nullptr), 0);
            EXPECT_NEAR(dkappa, (kp - km) / (2 * h), 1e-5 * (1 + std::fabs(dkappa))) << u;
        }
    }
}

TEST_F(CurveGeometry, StraightCurves) {
    // Even spacing gives C(u) = (3u, 3u, 0), hence 1.2 at u = 0.4. The second derivative is zero,
    // so no principal normal exists.
    TestCurve line = plain_curve({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, 3);
    Point point = sentinel_point(), T, N, B;
    EXPECT_EQ(N_curfre(line.get(), 0.4, 1, &point, &T, &N, &B), 1);
    expect_error(17, "G_VECNIP");
    expect_point_near(point, Point{1.2, 1.2, 0}, 1e-14);  // written before the failure

    double kappa = -1.0;
    Point centre, binormal;
    // Without the centre request a straight curve is valid input with curvature exactly 0; the
    // same call with the request fails below, since a line has no finite centre.
    ASSERT_EQ(N_curcrv(line.get(), 0.4, 1, &kappa, &point, &T, 0, &centre, &binormal), 0);
    EXPECT_EQ(kappa, 0.0);
    expect_point_near(T, Point{std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15);
    E_clrerr();
    EXPECT_EQ(N_curcrv(line.get(), 0.4, 1, &kappa, &point, &T, 1, &centre, &binormal), 1);
    expect_error(11, "N_CURCRV");
    double dkappa = 1.0;
    ASSERT_EQ(N_curcdr(line.get(), 0.4, 1, &dkappa), 0);
    EXPECT_EQ(dkappa, 0.0);

    // Degree 1 is refused by N_curfre itself with code 3, whereas the straight cubic above gets as
    // far as normalizing a zero vector.
    TestCurve polyline = plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1);
    E_clrerr();
    EXPECT_EQ(N_curfre(polyline.get(), 0.2, 1, &point, &T, &N, &B), 1);
    expect_error(3, "N_CURFRE");
}

TEST_F(CurveGeometry, TangentsAtACornerAndErrors) {
    // A quadratic with a double interior knot: a corner at (2, 0, 0).
    TestCurve corner = plain_curve_knots({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, 2,
                                         {0, 0, 0, 0.5, 0.5, 1, 1, 1});
    Point point, tangent;
    // Side 2 takes the span that ends at 0.5, whose last leg runs along +x; side 1 takes the span
    // that starts there, whose first leg runs along +y.
    ASSERT_EQ(N_curtan(corner.get(), 0.5, 2, &point, &tangent), 0);
    expect_point_near(point, Point{2, 0, 0}, 1e-15);
    expect_point_near(tangent, Point{1, 0, 0}, 1e-15);
    ASSERT_EQ(N_curtan(corner.get(), 0.5, 1, &point, &tangent), 0);
    expect_point_near(tangent, Point{0, 1, 0}, 1e-15);

    EXPECT_EQ(N_curtan(corner.get(), 1.5, 1, &point, &tangent), 1);
    expect_error(6, "N_CURDER");

    // The first two control points coincide, so the derivative at 0 vanishes and cannot be
    // normalized.
    TestCurve cusp = plain_curve({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, 2);
    E_clrerr();
    EXPECT_EQ(N_curtan(cusp.get(), 0.0, 1, &point, &tangent), 1);
    expect_error(17, "G_VECNOR");
}

TEST_F(CurveGeometry, OffsetDerivatives) {
    // Counter-clockwise circle of radius 2 about +z, offset 1 towards the
    // centre: the offset runs at half the speed.
    TestCurve circle = full_circle(2.0, kCentre);
    for (double u : {0.05, 0.4, 0.77}) {
        Point out[3];
        // N_curodr fills only out[1] and out[2]; the sentinel shows that slot 0 is left alone.
        out[0] = sentinel_point();
        ASSERT_EQ(N_curodr(circle.get(), u, 1.0, 1, out, Point{0, 0, 1}), 0);
        Point D[3];
        ASSERT_EQ(N_curder(circle.get(), u, 1, 2, D), 0);
        expect_point_near(out[1], scale(0.5, D[1]), 1e-10);
        // The offset circle is the original scaled by (2 - 1) / 2 about its centre, so the second
        // derivative halves too.
        expect_point_near(out[2], scale(0.5, D[2]), 1e-9);
        expect_point_eq(out[0], sentinel_point());
    }

    // A planar free-form curve: compare with differences of the offset
    // points O = C + d n, n the unit normal left of the tangent.
    TestCurve wave = plain_curve({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1.5, 0}, {4, 0, 0}}, 3);
    const Point up{0, 0, 1};
    const double d = 0.3;
    // Crossing up with the unit tangent turns it 90 degrees to the left, which matches the circle
    // above, where a positive distance moves towards the centre.
    auto offset = [&](double t) {
        Point D[2];
        EXPECT_EQ(N_curder(wave.get(), t, 1, 1, D), 0);
        const Point n = cross3(up, scale(1.0 / norm3(D[1]), D[1]));
        return add(D[0], scale(d, n));
    };
    for (double u : {0.2, 0.45, 0.7}) {
        Point out[3];
        ASSERT_EQ(N_curodr(wave.get(), u, d, 1, out, up), 0);
        // The second difference divides rounding error by h squared, so it needs a larger step
        // than the 1e-6 used for the first derivative: 1e-16 / 1e-8 is harmless, while 1e-16 /
        // 1e-12 would already reach 1e-4.
        const double h = 1e-4;
        const Point first = central_difference(offset, u, 1e-6);
        const Point second =
            scale(1.0 / (h * h), add(sub(offset(u + h), offset(u)), sub(offset(u - h), offset(u))));
        expect_point_near(out[1], first, 1e-6);
        expect_point_near(out[2], second, 1e-3);
    }
}

TEST_F(CurveGeometry, DerivativesOfCurvePlusFunctionTimesDirection) {
    TestCurve Q = clamped_cubic(6);
    TestCurve E = plain_curve({{0, 0, 1}, {1, 0, 1}, {0, 1, 2}}, 2);
    // With f zero, the terms in E and its derivatives must all drop out, leaving the derivatives
    // of Q.
    TestFunction zero({0, 0, 0}, 2, {0, 0, 0, 1, 1, 1});
    TestFunction f({1.0, -2.0, 0.5, 3.0}, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    const double u = 0.37;
    Point out[3];
    ASSERT_EQ(N_curfod(Q.get(), u, zero.get(), E.get(), 1, out), 0);
    Point D[3];
    ASSERT_EQ(N_curder(Q.get(), u, 1, 2, D), 0);
    for (int r = 0; r < 3; ++r) expect_point_near(out[r], D[r], 1e-14);

    // Multiplies values only, so differencing it tests the product rule in N_curfod, including the
    // cross term 2 f' E' of the second derivative.
    auto combined = [&](double t) {
        double v = 0.0;
        EXPECT_EQ(N_cfnevn(f.get(), t, 1, &v), 0);
        return add(at(Q.get(), t), scale(v, at(E.get(), t)));
    };
    ASSERT_EQ(N_curfod(Q.get(), u, f.get(), E.get(), 1, out), 0);
    const double h = 1e-4;
    expect_point_near(out[0], combined(u), 1e-13);
    expect_point_near(out[1], central_difference(combined, u, h), 1e-6);
    const Point second = scale(
        1.0 / (h * h), add(sub(combined(u + h), combined(u)), sub(combined(u - h), combined(u))));
    expect_point_near(out[2], second, 1e-3);

    // Same control points as E but over the range 0 to 2; u = 0.37 lies inside both ranges, so the
    // mismatch of the ranges is what gets refused.
    TestCurve shifted = plain_curve({{0, 0, 1}, {1, 0, 1}, {0, 1, 2}}, 2, 0.0, 2.0);
    EXPECT_EQ(N_curfod(Q.get(), u, f.get(), shifted.get(), 1, out), 1);
    expect_error(14, "N_CURFOD");
}

}  // namespace
