// Implicit forms of 2-D lines and planes: hand-worked cases, the point
// produced satisfies the equation, round trips between the forms, and the
// zero-vector and refused-division failures.
#include <gtest/gtest.h>

#include <cmath>

#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;

class ImplicitForms : public kwtest::GeometryTest {};

TEST_F(ImplicitForms, LineFromCoefficients) {
    Point P, D;
    // The direction is (b, -a) normalised, here (1, 0).
    ASSERT_EQ(G_impln2(0, 1, -2, &P, &D), 0);  // y = 2
    expect_point_eq(P, Point{0, 2, 0});
    expect_point_eq(D, Point{1, 0, 0});
    // |a| = |b| takes the branch that keeps x at a.
    ASSERT_EQ(G_impln2(1, 1, 0, &P, &D), 0);
    // With x = a = 1 the equation gives y = -(a^2 + c) / b = -1.
    expect_point_eq(P, Point{1, -1, 0});
    expect_point_near(D, Point{1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0}, 1e-16);
}

TEST_F(ImplicitForms, PlaneFromCoefficients) {
    Point P, N;
    // The plane x + y = 2, which (1, 1, 0) satisfies. The second plane, 2z = 4, has a normal of
    // length 2 and so shows that N is scaled to length 1.
    ASSERT_EQ(G_imppln(1, 1, 0, -2, &P, &N), 0);
    expect_point_eq(P, Point{1, 1, 0});
    expect_point_near(N, Point{1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0}, 1e-16);
    ASSERT_EQ(G_imppln(0, 0, 2, -4, &P, &N), 0);
    expect_point_eq(P, Point{0, 0, 2});
    expect_point_eq(N, Point{0, 0, 1});
}

TEST_F(ImplicitForms, ProducedPointsSatisfyTheirEquations) {
    kwtest::Random rnd(21);
    for (int trial = 0; trial < 50; ++trial) {
        const double a = rnd.uniform(-3, 3), b = rnd.uniform(-3, 3), c = rnd.uniform(-3, 3),
                     d = rnd.uniform(-3, 3);
        Point P, D;
        ASSERT_EQ(G_impln2(a, b, c, &P, &D), 0);
        EXPECT_NEAR(a * P.x + b * P.y + c, 0, 1e-12);
        // (a, b) is normal to the line, so a direction along the line has a zero product with it.
        EXPECT_NEAR(a * D.x + b * D.y, 0, 1e-15);  // along the line
        EXPECT_NEAR(kwtest::norm3(D), 1, 1e-15);
        Point Q, N;
        ASSERT_EQ(G_imppln(a, b, c, d, &Q, &N), 0);
        EXPECT_NEAR(a * Q.x + b * Q.y + c * Q.z + d, 0, 1e-12);
        EXPECT_NEAR(kwtest::norm3(kwtest::cross3(N, Point{a, b, c})), 0, 1e-14);  // along (a, b, c)
        EXPECT_NEAR(kwtest::norm3(N), 1, 1e-15);
    }
}

TEST_F(ImplicitForms, LineToImplicitAndBack) {
    double a, b, c;
    ASSERT_EQ(G_ln2imp(Point{0, 1, 5}, Point{1, 0, 7}, &a, &b, &c), 0);  // z ignored
    // Direction (1, 0) turned a quarter left gives the normal (0, 1), and c = -(0 * 0 + 1 * 1) =
    // -1 puts (0, 1) on the line.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, -1);

    kwtest::Random rnd(22);
    for (int trial = 0; trial < 30; ++trial) {
        const Point P = rnd.point(-4, 4), D = rnd.point(-2, 2);
        ASSERT_EQ(G_ln2imp(P, D, &a, &b, &c), 0);
        EXPECT_NEAR(a * a + b * b, 1, 1e-15);
        EXPECT_NEAR(a * P.x + b * P.y + c, 0, 1e-14);
        // Back to a point and a direction: the unit direction of the input.
        Point P2, D2;
        ASSERT_EQ(G_impln2(a, b, c, &P2, &D2), 0);
        const double len = std::hypot(D.x, D.y);
        // The sense of D survives the round trip as well as its axis, so the components are
        // compared directly. The point need not come back as P, and is only checked to lie on the
        // line.
        expect_point_near(D2, Point{D.x / len, D.y / len, 0}, 1e-15);
        EXPECT_NEAR(a * P2.x + b * P2.y + c, 0, 1e-12);
    }
}

TEST_F(ImplicitForms, PlaneToImplicit) {
    Plane S;
    // The normal has length 2, but the form is scaled to a unit normal: c = 1 and d = -(1 * 3) =
    // -3.
    G_makpln(&S, Point{0, 0, 3}, Point{0, 0, 2});
    double a, b, c, d;
    ASSERT_EQ(G_plnimp(S, &a, &b, &c, &d), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, -3);
    // Every point of the plane satisfies the form.
    G_makpln(&S, Point{1, -2, 0.5}, Point{3, 1, -2});
    ASSERT_EQ(G_plnimp(S, &a, &b, &c, &d), 0);
    EXPECT_NEAR(a * a + b * b + c * c, 1, 1e-15);
    // A cross product with the normal is perpendicular to it, so adding one to the plane's point
    // gives another point of the plane.
    const Point on =
        kwtest::add(Point{1, -2, 0.5}, kwtest::cross3(Point{3, 1, -2}, Point{0.3, 4, 1}));
    EXPECT_NEAR(a * on.x + b * on.y + c * on.z + d, 0, 1e-13);
}

TEST_F(ImplicitForms, ZeroVectorsFail) {
    Point P = kwtest::sentinel_point(), D;
    // With a = b = 0 there is no direction to normalise. P keeps its sentinel, while D has already
    // received the zero components.
    EXPECT_EQ(G_impln2(0, 0, 1, &P, &D), 1);
    expect_error(17, "G_VECNIP");
    expect_point_eq(P, kwtest::sentinel_point());
    EXPECT_EQ(D.x, 0);  // the unnormalised direction stays
    EXPECT_EQ(D.y, 0);

    E_clrerr();
    Point N;
    EXPECT_EQ(G_imppln(0, 0, 0, 1, &P, &N), 1);
    expect_error(17, "G_VECNIP");
    expect_point_eq(P, kwtest::sentinel_point());

    E_clrerr();
    // The 5s show whether a failed call wrote to its outputs.
    double a = 5, b = 5, c = 5;
    EXPECT_EQ(G_ln2imp(Point{1, 1, 0}, Point{0, 0, 3}, &a, &b, &c), 1);  // no x, y parts
    expect_error(17, "G_VECNIP");
    EXPECT_EQ(a, 5);

    E_clrerr();
    Plane S;
    // A zero normal cannot be scaled to length 1, so the conversion fails and d keeps its 5.
    G_makpln(&S, Point{1, 1, 1}, Point{0, 0, 0});
    double d = 5;
    EXPECT_EQ(G_plnimp(S, &a, &b, &c, &d), 1);
    expect_error(17, "G_VECNIP");
    EXPECT_EQ(d, 5);
}

TEST_F(ImplicitForms, RefusedDivisionsAreReported) {
    // -(b^2 + c) / a = -1e200 / 1e-150 overflows.
    Point P, D;
    // The quotient would be 1e350, beyond the double range of about 1.8e308. The vector (1e-150,
    // 0) is not zero, so the error names the function itself instead of G_VECNIP.
    EXPECT_EQ(G_impln2(1e-150, 0, 1e200, &P, &D), 1);
    expect_error(11, "G_IMPLN2");
    E_clrerr();
    // The same quotient with d in the place of c; D receives the normal here.
    EXPECT_EQ(G_imppln(1e-150, 0, 0, 1e200, &P, &D), 1);
    expect_error(11, "G_IMPPLN");
}

}  // namespace
