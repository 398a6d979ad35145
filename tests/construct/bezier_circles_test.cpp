// Single Bezier pieces of circular arcs and cubics.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "construct/construct_checks.h"

namespace {

using namespace kwtest;

class BezierCircles : public ConstructTest {};

// The middle weight of an exact quadratic arc is the cosine of half its sweep: the three points
// span 90 degrees, so cos 45 = sqrt(0.5), with both end weights 1.
TEST_F(BezierCircles, QuadraticOnThreePoints) {
    ControlPoint out[3];
    B_circpt(out, Point{1, 0, 0}, Point{1, 1, 0}, Point{0, 1, 0});
    EXPECT_NEAR(out[1].w, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(out[0].w, 1.0);
    EXPECT_EQ(out[2].w, 1.0);
    for (double u : dense(0, 1, 20)) EXPECT_NEAR(norm3(bezier_at(out, 2, u)), 1.0, 1e-15);
    const Point P{2, 3, 4};
    // Three equal points have no sweep to take a cosine of; the weight must then be 1, which keeps
    // the piece a constant point.
    B_circpt(out, P, P, P);
    EXPECT_EQ(out[1].w, 1.0);
    expect_point_near(bezier_at(out, 2, 0.3), P, 1e-15);
}

TEST_F(BezierCircles, CircleOfAQuadraticArc) {
    const struct {
        Point c;
        double r, a0, a2;
    } arcs[] = {{{0, 0, 0}, 1, 0, 90}, {{1, 2, 0}, 3, 200, 310}, {{-4, 1, 0}, 0.5, 350, 20}};
    for (const auto &k : arcs) {
        SCOPED_TRACE(k.a0);
        // Half the sweep, in radians. Adding 360 before the fmod handles an arc that crosses angle
        // 0: from 350 to 20 gives 30, so h is 15 degrees.
        const double h = 0.5 * rad(std::fmod(k.a2 - k.a0 + 360, 360));
        const auto on = [&](double t) {
            return Point{k.c.x + k.r * std::cos(rad(t)), k.c.y + k.r * std::sin(rad(t)), 0};
        };
        const Point mid = on(k.a0 + h * 180 / kPi);
        // The end tangents meet on the ray through the arc's middle, at distance r / cos h from
        // the centre. For the unit arc from 0 to 90 that moves (0.707, 0.707) out to (1, 1).
        const Point apex = add(k.c, scale(1 / std::cos(h), sub(mid, k.c)));
        ControlPoint C[3];
        quadratic_segment(on(k.a0), apex, std::cos(h), on(k.a2), C);
        Point centre, E0, E2;
        double r, a0, a2;
        ASSERT_EQ(B_circra(&centre, &r, &a0, &a2, &E0, &E2, C[0], C[1], C[2]), 0);
        expect_point_near(centre, k.c, 1e-12);
        EXPECT_NEAR(r, k.r, 1e-12);
        EXPECT_NEAR(a0, k.a0, 1e-10);
        // Angles come back in degrees, each reduced to one turn, so the third arc must report 350
        // and 20 rather than 350 and 380.
        EXPECT_NEAR(a2, k.a2, 1e-10);
        expect_point_near(E0, on(k.a0), 1e-15);
        expect_point_near(E2, on(k.a2), 1e-15);
    }
    // Collinear control points describe a straight segment. The call still returns 0 and marks the
    // missing circle with DBL_MAX in centre and radius and -DBL_MAX in both angles, compared
    // exactly.
    ControlPoint L[3];
    quadratic_segment(Point{0, 0, 0}, Point{1, 1, 0}, 0.5, Point{2, 2, 0}, L);
    Point centre, E0, E2;
    double r, a0, a2;
    ASSERT_EQ(B_circra(&centre, &r, &a0, &a2, &E0, &E2, L[0], L[1], L[2]), 0);
    expect_point_eq(centre, Point{DBL_MAX, DBL_MAX, DBL_MAX});
    EXPECT_EQ(r, DBL_MAX);
    EXPECT_EQ(a0, -DBL_MAX);
    EXPECT_EQ(a2, -DBL_MAX);
}

TEST_F(BezierCircles, CubicThroughAMiddlePoint) {
    const double s = std::sqrt(0.5);
    Point P1, P2;
    ASSERT_EQ(B_cubapt(&P1, &P2, Point{1, 0, 0}, Point{0, 1, 0}, Point{s, s, 0}, Point{-s, s, 0},
                       Point{0, 1, 0}, Point{-1, 0, 0}),
              0);
    // Distance of the inner control points from their ends for a unit quarter circle, about
    // 0.5523. The cubic's middle is then (4 + 3a) / 8 = 0.7071 in x and y, the middle point passed
    // in.
    const double a = 4 * (std::sqrt(2.0) - 1) / 3;
    expect_point_near(P1, Point{1, a, 0}, 1e-14);
    expect_point_near(P2, Point{a, 1, 0}, 1e-14);
    // Points and tangents all lie on the x axis, so they cannot fix the two inner distances.
    EXPECT_EQ(B_cubapt(&P1, &P2, Point{0, 0, 0}, Point{1, 0, 0}, Point{1, 0, 0}, Point{1, 0, 0},
                       Point{2, 0, 0}, Point{1, 0, 0}),
              1);
    expect_error(11, "B_CUBAPT");
    // Tangents that put the inner points behind their ends.
    E_clrerr();
    EXPECT_EQ(B_cubapt(&P1, &P2, Point{1, 0, 0}, Point{0, -1, 0}, Point{s, s, 0}, Point{-s, s, 0},
                       Point{0, 1, 0}, Point{1, 0, 0}),
              1);
    expect_error(14, "B_CUBAPT");
}

// Here n is the last index written, not a count. Neighbouring quadratics share an end point, so n
// = 2 is one piece and n = 8 is four.
TEST_F(BezierCircles, ArcsBetweenTwoPoints) {
    const struct {
        const char *what;
        Point P0, T0, P2, T2;
        long n;
        Point centre[2];
        double r;
    } cases[] = {
        {"quarter", {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, 2, {{0, 0, 0}, {0, 0, 0}}, 1},
        {"three quarters", {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, 4,
         {{0, 0, 0}, {0, 0, 0}}, 1},
        {"semicircle", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, 4, {{0, 0, 0}, {0, 0, 0}},
         1},
        {"S", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}, 8, {{0.5, 0, 0}, {-0.5, 0, 0}}, 0.5},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ControlPoint out[KW_MAKCIR_MAX_POINTS];
        long n = -1;
        ASSERT_EQ(B_makcir(out, &n, k.P0, k.T0, k.P2, k.T2), 0);
        ASSERT_EQ(n, k.n);
        for (long j = 0; j + 2 <= n; j += 2) {
            // Only the S has two centres: its pieces at j = 0 and 2 turn about (0.5, 0), those at
            // 4 and 6 about (-0.5, 0), meeting at the origin.
            const Point c = k.centre[j < 4 ? 0 : 1];
            for (double u : dense(0, 1, 16))
                EXPECT_NEAR(dist3(bezier_at(out + j, 2, u), c), k.r, 1e-14) << j << " " << u;
        }
        expect_point_near(bezier_at(out, 2, 0), k.P0, 1e-15);
        expect_point_near(bezier_at(out + n - 2, 2, 1), k.P2, 1e-15);
    }
    ControlPoint out[KW_MAKCIR_MAX_POINTS];
    long n = -1;
    ASSERT_EQ(B_makcir(out, &n, Point{1, 0, 0}, Point{0, 1, 0}, Point{0, 1, 0}, Point{-1, 0, 0}), 0);
    EXPECT_NEAR(out[1].w, std::sqrt(0.5), 1e-15);
    // Control points hold weighted coordinates, so divide by w to get the tangents' meeting point.
    expect_point_near(Point{out[1].wx / out[1].w, out[1].wy / out[1].w, 0}, Point{1, 1, 0}, 1e-15);
    // Tangents along the chord give a straight piece with its middle control point halfway, at (2,
    // 0, 0).
    ASSERT_EQ(B_makcir(out, &n, Point{0, 0, 0}, Point{1, 0, 0}, Point{4, 0, 0}, Point{1, 0, 0}), 0);
    EXPECT_EQ(n, 2);
    expect_point_eq(Point{out[1].wx, out[1].wy, out[1].wz}, Point{2, 0, 0});
}

TEST_F(BezierCircles, ArcErrors) {
    ControlPoint out[KW_MAKCIR_MAX_POINTS];
    long n = -1;
    const Point P{1, 2, 3};
    // Coincident ends fail, and n must change from -1 to 0, so a caller sees no pieces.
    EXPECT_EQ(B_makcir(out, &n, P, Point{1, 0, 0}, P, Point{0, 1, 0}), 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_EQ(n, 0);
    // Tangent lines meeting ahead of both ends.
    E_clrerr();
    // The lines meet at (2, 0), 2 ahead of either end. In the quarter case above, (1, 1) is ahead
    // of the start but behind the end.
    EXPECT_EQ(B_makcir(out, &n, Point{0, 0, 0}, Point{1, 0, 0}, Point{2, 2, 0}, Point{0, -1, 0}),
              1);
    expect_error(14, "B_MAKCIR");
    // Parallel tangents neither along nor across the chord.
    E_clrerr();
    const double s = std::sqrt(0.5);
    // Both tangents stand at 45 degrees to the chord. Parallel tangents succeed above only along
    // it (the line) or square to it (semicircle and S).
    EXPECT_EQ(B_makcir(out, &n, Point{0, 0, 0}, Point{s, s, 0}, Point{1, 0, 0}, Point{s, s, 0}), 1);
    expect_error(13, "B_MAKCIR");
}

}  // namespace
