// Deviation of points and segments from circular arcs: radial deviations
// by hand, the angular range rule with and without wrapping through 0, the
// straight piece, and segment deviations against dense sampling of the
// part of the segment inside the arc's sector.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "support/geometry_checks.h"

namespace {

using kwtest::dist3;
using kwtest::lerp;

class ArcDeviation : public kwtest::GeometryTest {};

constexpr double kPi = 3.141592653589793;

Point polar(double r, double degrees) {
    return Point{r * std::cos(degrees * kPi / 180), r * std::sin(degrees * kPi / 180), 0};
}

// The quarter arc of the unit circle from 0 to 90 degrees.
const Point C0{0, 0, 0}, S0{1, 0, 0}, E0{0, 1, 0};

double point_deviation(double r, double a0, double a1, Point P, Point C, Point S, Point E) {
    double out = 12345;
    EXPECT_EQ(G_dispca(r, a0, a1, P, C, S, E, &out), 0);
    return out;
}

TEST_F(ArcDeviation, PointsInsideAndOutsideTheRange) {
    EXPECT_DOUBLE_EQ(point_deviation(1, 0, 90, Point{2, 2, 0}, C0, S0, E0), 2 * std::sqrt(2.0) - 1);
    EXPECT_EQ(point_deviation(1, 0, 90, Point{-1, -1, 0}, C0, S0, E0), -DBL_MAX);
    // Inside the circle counts the same way.
    EXPECT_DOUBLE_EQ(point_deviation(1, 90, 0, polar(0.25, 30), C0, S0, E0), 0.75);
    // Around another centre and radius.
    const Point C{5, -2, 0};
    EXPECT_NEAR(point_deviation(3, 100, 170, kwtest::add(C, polar(4, 135)), C, {}, {}), 1, 1e-14);
    EXPECT_EQ(point_deviation(3, 100, 170, kwtest::add(C, polar(4, 95)), C, {}, {}), -DBL_MAX);
}

TEST_F(ArcDeviation, RangesWrappingThroughZero) {
    const struct {
        double a0, a1, angle;
        bool in;
    } cases[] = {
        {300, 30, 10, true}, {300, 30, 100, false}, {300, 30, 330, true},
        {30, 300, 10, true}, {30, 300, 100, false}, {30, 300, 310, true},
        {10, 80, 45, true},  {80, 10, 90, false},   {45, 45, 45, false},  // a0 = a1: empty
        {0, 181, 90, false}, {0, 181, 270, true},  // the shorter side, through 0
    };
    for (const auto &c : cases) {
        const double d =
            point_deviation(1, c.a0, c.a1, polar(2, c.angle), C0, {9, 9, 0}, {9, 9, 0});
        if (c.in)
            EXPECT_NEAR(d, 1, 1e-14) << c.a0 << " " << c.a1 << " " << c.angle;
        else
            EXPECT_EQ(d, -DBL_MAX) << c.a0 << " " << c.a1 << " " << c.angle;
    }
}

TEST_F(ArcDeviation, PointsAtTheArcEndsOrTheCentre) {
    // Within MTOL of S, though at an angle just below 0 (outside 0..90).
    const Point nearS{1 + 3e-8, -5e-8, 0};
    EXPECT_NEAR(point_deviation(1, 0, 90, nearS, C0, S0, E0), 3e-8, 1e-14);
    // The centre has no angle; it is r away from the whole arc.
    EXPECT_EQ(point_deviation(2, 0, 90, C0, C0, polar(2, 0), polar(2, 90)), 2);
    EXPECT_EQ(NERR.code, 0);
}

TEST_F(ArcDeviation, StraightPieces) {
    const Point S{0, 0, 0}, E{4, 0, 0};
    EXPECT_EQ(point_deviation(DBL_MAX, 0, 0, Point{1, 3, 0}, {}, S, E), 3);
    EXPECT_EQ(point_deviation(DBL_MAX, 0, 0, Point{5, 3, 0}, {}, S, E), -DBL_MAX);
    double out = 0;
    ASSERT_EQ(G_dislci(DBL_MAX, 0, 0, {}, S, E, Point{1, 1, 0}, Point{3, -2, 0}, &out), 0);
    EXPECT_EQ(out, 2);
    ASSERT_EQ(G_dislci(DBL_MAX, 0, 0, {}, S, E, Point{1, 1, 0}, Point{5, -2, 0}, &out), 0);
    EXPECT_EQ(out, -DBL_MAX);
}

double segment_deviation(double r, double a0, double a1, Point C, Point S, Point E, Point A,
                         Point B) {
    double out = 12345;
    EXPECT_EQ(G_dislci(r, a0, a1, C, S, E, A, B, &out), 0);
    return out;
}

TEST_F(ArcDeviation, SegmentCases) {
    // The chord of the quarter arc: its midpoint is nearest to the centre.
    EXPECT_NEAR(segment_deviation(1, 0, 90, C0, S0, E0, S0, E0), 1 - std::sqrt(0.5), 1e-15);
    // Both ends outside the range, even when the segment crosses the sector.
    EXPECT_EQ(segment_deviation(1, 0, 90, C0, S0, E0, Point{2, -1, 0}, Point{-1, 2, 0}), -DBL_MAX);
    EXPECT_EQ(segment_deviation(1, 0, 90, C0, S0, E0, Point{-1, -1, 0}, Point{-2, 0.5, 0}),
              -DBL_MAX);
    // One end outside: clipped at the x axis, (1, 1) -> (1, 0).
    EXPECT_NEAR(segment_deviation(1, 0, 90, C0, S0, E0, Point{1, 1, 0}, Point{1, -1, 0}),
                std::sqrt(2.0) - 1, 1e-15);
    EXPECT_NEAR(segment_deviation(1, 0, 90, C0, S0, E0, Point{1, -1, 0}, Point{1, 1, 0}),
                std::sqrt(2.0) - 1, 1e-15);
    // Clipped at the y axis: (0.5, 0.5) -> (0, 0.5); the clipped end is 0.5
    // inside the circle.
    EXPECT_NEAR(segment_deviation(1, 0, 90, C0, S0, E0, Point{0.5, 0.5, 0}, Point{-0.5, 0.5, 0}),
                0.5, 1e-15);
}

// The largest radial deviation of the samples of AB that lie in the arc's
// sector (a range below 180 degrees not wrapping through 0).
double sampled_segment_deviation(double r, double a0, double a1, Point A, Point B) {
    double worst = -DBL_MAX;
    const int samples = 4000;
    for (int k = 0; k <= samples; ++k) {
        const Point X = lerp(A, B, double(k) / samples);
        double g = std::atan2(X.y, X.x) * 180 / kPi;
        if (g < 0) g += 360;
        if (g < a0 || g > a1) continue;
        worst = std::fmax(worst, std::fabs(kwtest::norm3(X) - r));
    }
    return worst;
}

TEST_F(ArcDeviation, SegmentDeviationAgreesWithDenseSampling) {
    kwtest::Random rnd(71);
    const double r = 1.5, a0 = 20, a1 = 160;
    const Point S = polar(r, a0), E = polar(r, a1);
    int checked = 0;
    for (int trial = 0; trial < 60; ++trial) {
        // Both ends in the sector (the sector is convex, so the whole
        // segment is), or one end in and the other across the ray to S.
        const Point A = polar(rnd.uniform(0.5, 3), rnd.uniform(a0 + 1, a1 - 1));
        const Point B = trial % 2 == 0 ? polar(rnd.uniform(0.5, 3), rnd.uniform(a0 + 1, a1 - 1))
                                       : polar(rnd.uniform(0.5, 3), rnd.uniform(-40, a0 - 1));
        if (trial % 2 == 1) {
            // Keep only segments that leave the sector through the ray to S.
            const Point u = kwtest::sub(B, A);
            const double t = (A.x * S.y - A.y * S.x) / (u.y * S.x - u.x * S.y);
            const Point X = lerp(A, B, t);
            if (!(t > 0 && t < 1 && kwtest::dot3(X, S) > 0)) continue;
        }
        const double got = segment_deviation(r, a0, a1, Point{0, 0, 0}, S, E, A, B);
        EXPECT_NEAR(got, sampled_segment_deviation(r, a0, a1, A, B), 2e-3);
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

}  // namespace
