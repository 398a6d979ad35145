// Collinearity of control points as Euclidean and as weighted points, and
// the weight that makes the weighted points collinear: its point lies on
// the line through the other two weighted points.
#include <gtest/gtest.h>

#include <cmath>

#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;

constexpr double MW = KW_ABSENT_W;
constexpr double MZ = KW_ABSENT_Z;

class Collinearity : public kwtest::GeometryTest {};

TEST_F(Collinearity, EuclideanAndWeightedKinds) {
    const ControlPoint a{0, 0, 0, MW}, b{1, 0, 0, MW}, c{2, 0, 0, MW}, beyond{3, 0, 0, MW};
    EXPECT_EQ(G_arecpl(a, b, c, 3), 1);
    EXPECT_EQ(G_arecpl(a, b, c, 4), 1);
    // The middle point beyond the third: not between them, but on the line.
    EXPECT_EQ(G_arecpl(a, beyond, c, 3), 0);
    EXPECT_EQ(G_arecpl(a, beyond, c, 4), 1);
    // Within 2 MTOL of the segment counts, beyond does not.
    EXPECT_EQ(G_arecpl(a, ControlPoint{1, 1.9e-7, 0, MW}, c, 3), 1);
    EXPECT_EQ(G_arecpl(a, ControlPoint{1, 2.1e-7, 0, MW}, c, 3), 0);
    // Euclidean points of rational control points; 2-D points read z as 0.
    EXPECT_EQ(
        G_arecpl(ControlPoint{0, 0, MZ, 2}, ControlPoint{3, 3, MZ, 3}, ControlPoint{4, 4, 0, 2}, 3),
        1);
    // Bent.
    EXPECT_EQ(G_arecpl(a, ControlPoint{1, 0.5, 0, MW}, c, 3), 0);
    EXPECT_EQ(G_arecpl(a, ControlPoint{1, 0.5, 0, MW}, c, 4), 0);
    // Weighted points off a line although the Euclidean points are on one.
    EXPECT_EQ(
        G_arecpl(ControlPoint{1, 1, 0, 1}, ControlPoint{2, 1, 0, 1}, ControlPoint{6, 2, 0, 2}, 4),
        0);
    // Unknown kinds.
    EXPECT_EQ(G_arecpl(a, b, c, 2), 0);
    EXPECT_EQ(G_arecpl(a, b, c, 5), 0);
}

TEST_F(Collinearity, RepeatedWeightedPointsAreNotCollinear) {
    const ControlPoint a{0, 0, 0, MW}, c{2, 0, 0, MW};
    EXPECT_EQ(G_arecpl(a, a, c, 4), 0);
    expect_error(17, "G_VECNIP");
}

TEST_F(Collinearity, WeightPutsTheWeightedPointOnTheLine) {
    const ControlPoint P0{1, 1, 0, 1}, P1{2, 1, 0, 1}, P2{6, 2, 0, 2};
    double w = 0;
    ASSERT_EQ(G_gweabc(P0, P1, P2, &w), 0);
    EXPECT_NEAR(w, 2.0 / 3.0, 1e-15);

    // Random lines: the Euclidean points E0, E1, E2 on one line, P1 and P2
    // weighted at random; w E0 must lie on the line through w1 E1, w2 E2.
    kwtest::Random rnd(81);
    int checked = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const Point base = rnd.point(-3, 3), dir = rnd.point(-1, 1);
        const Point E0 = base;
        const Point E1 = kwtest::add(base, kwtest::scale(1.0, dir));
        const Point E2 = kwtest::add(base, kwtest::scale(2.5, dir));
        const double w1 = rnd.uniform(0.5, 2), w2 = rnd.uniform(0.5, 2);
        const ControlPoint Q0{E0.x, E0.y, E0.z, MW};
        const ControlPoint Q1{w1 * E1.x, w1 * E1.y, w1 * E1.z, w1};
        const ControlPoint Q2{w2 * E2.x, w2 * E2.y, w2 * E2.z, w2};
        if (G_gweabc(Q0, Q1, Q2, &w) != 0) {
            E_clrerr();  // weights below WMIN are legitimate refusals
            continue;
        }
        const Point H0 = kwtest::scale(w, E0), H1 = kwtest::scale(w1, E1),
                    H2 = kwtest::scale(w2, E2);
        const Point u = kwtest::sub(H1, H2);
        const double off = kwtest::norm3(kwtest::cross3(kwtest::sub(H0, H2), u)) / kwtest::norm3(u);
        EXPECT_LT(off, 1e-9 * (1 + kwtest::norm3(H0)));
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(Collinearity, AlreadyCollinearKeepsTheStoredWeight) {
    double w = 0;
    ASSERT_EQ(G_gweabc(ControlPoint{1, 0, 0, MW}, ControlPoint{2, 0, 0, MW},
                       ControlPoint{3, 0, 0, MW}, &w),
              0);
    EXPECT_EQ(w, MW);
    // Points of a line through the origin stay on it whatever their weights.
    ASSERT_EQ(G_gweabc(ControlPoint{2, 0, 0, 2}, ControlPoint{3, 0, 0, 1.5},
                       ControlPoint{6, 0, 0, 2}, &w),
              0);
    EXPECT_EQ(w, 2);
}

TEST_F(Collinearity, WeightFailures) {
    double w = 77;
    // Euclidean points that bend.
    EXPECT_EQ(G_gweabc(ControlPoint{0, 0, 0, MW}, ControlPoint{1, 1, 0, MW},
                       ControlPoint{2, 0, 0, MW}, &w),
              1);
    expect_error(14, "G_GWEABC");
    // The line through the weighted P1, P2 is parallel to the origin line
    // along E0 = (1, 0, 0).
    E_clrerr();
    EXPECT_EQ(
        G_gweabc(ControlPoint{1, 0, 0, 1}, ControlPoint{2, 2, 0, 2}, ControlPoint{1, 2, 0, 1}, &w),
        1);
    expect_error(14, "G_GWEABC");
    // The weight that would do is negative: below WMIN.
    E_clrerr();
    EXPECT_EQ(G_gweabc(ControlPoint{1, 1, 0, 1}, ControlPoint{2, 1, 0, 1},
                       ControlPoint{1.2, 0.4, 0, 0.4}, &w),
              1);
    expect_error(5, "G_GWEABC");
    EXPECT_EQ(w, 77);
}

}  // namespace
