// Shape factor, kind, geometry and implicit equation of conic segments.
#include <gtest/gtest.h>

#include <cmath>

#include "construct/construct_checks.h"

namespace {

using namespace kwtest;

// A conic segment of three control points, degree 2.
struct Segment {
    // Single Bezier segment: three poles of degree 2 on the clamped knots 0,0,0,1,1,1, with no
    // interior knot.
    TestCurve c;
    Segment(const Point P[3], double w0, double w1, double w2, bool rational = true)
        : c(make(P, w0, w1, w2, rational), 2, {0, 0, 0, 1, 1, 1}) {}
    // Takes Euclidean points. With rational false the three weights are dropped altogether and
    // plain points are built, so such a segment can only be a parabola or a line.
    static std::vector<ControlPoint> make(const Point P[3], double w0, double w1, double w2,
                                          bool rational) {
        if (!rational)
            return {plain_point(P[0].x, P[0].y, P[0].z), plain_point(P[1].x, P[1].y, P[1].z),
                    plain_point(P[2].x, P[2].y, P[2].z)};
        return {weighted_point(P[0].x, P[0].y, P[0].z, w0),
                weighted_point(P[1].x, P[1].y, P[1].z, w1),
                weighted_point(P[2].x, P[2].y, P[2].z, w2)};
    }
};

// The arc of the conic centre + A f(t) U + B g(t) V between t0 and t1,
// f = cos, g = sin (ellipse) or cosh, sinh (hyperbola), as one segment.
struct ConicArc {
    // Euclidean control points, not yet multiplied by a weight. They go with end weights of 1 and
    // the middle weight w, which is how the tests pass them on to Segment.
    Point P[3];
    double w;
    ConicArc(bool hyperbola, double A, double B, double rot, Point centre, double t0,
             double t1) {
        // Half the parameter span and its middle; the middle control point and the weight both
        // come from these two.
        const double h = 0.5 * (t1 - t0), m = 0.5 * (t0 + t1);
        const auto f = [&](double t) { return hyperbola ? std::cosh(t) : std::cos(t); };
        const auto g = [&](double t) { return hyperbola ? std::sinh(t) : std::sin(t); };
        const double fh = f(h);
        // The middle pole is where the end tangents meet: the curve point at the middle parameter
        // divided by f(h). For a unit circle from 0 to 90 degrees, cos 45 / cos 45 = 1 in both
        // coordinates, giving (1, 1). An ellipse arc must stay below 180 degrees, since cos(h)
        // reaches 0 there.
        const double xy[3][2] = {{A * f(t0), B * g(t0)}, {A * f(m) / fh, B * g(m) / fh},
                                 {A * f(t1), B * g(t1)}};
        for (int i = 0; i < 3; ++i)
            P[i] = Point{centre.x + std::cos(rot) * xy[i][0] - std::sin(rot) * xy[i][1],
                         centre.y + std::sin(rot) * xy[i][0] + std::cos(rot) * xy[i][1], 0};
        // Below 1 for an ellipse and above 1 for a hyperbola, because cos(h) < 1 < cosh(h) for a
        // nonzero h.
        w = fh;
    }
};

class ConicAnalysis : public ConstructTest {};

// The expected factor is w0 w2 / w1^2. With end weights of 1, a middle weight of sqrt(0.5) gives 2
// and a weight of 2 gives 0.25. The kind follows from it: above 1 is type 1 (ellipse), below 1 is
// type 2 (hyperbola), exactly 1 is type 3 (parabola).
TEST_F(ConicAnalysis, ShapeFactorAndKind) {
    const Point P[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const struct {
        double w1;
        bool rational;
        double k;
        short type;
    } cases[] = {{1, false, 1, 3}, {std::sqrt(0.5), true, 2, 1}, {2, true, 0.25, 2}};
    for (const auto &k : cases) {
        Segment s(P, 1, k.w1, 1, k.rational);
        double got;
        short type;
        ASSERT_EQ(N_consha(s.c.get(), &got), 0);
        EXPECT_NEAR(got, k.k, 1e-15);
        ASSERT_EQ(N_contyp(s.c.get(), &type), 0);
        EXPECT_EQ(type, k.type);
    }
    // A line of degree 1 is no conic. N_contyp reports the refusal under the name N_CONSHA, so
    // callers must not expect its own name in the error record.
    TestCurve two({weighted_point(0, 0, 0, 1), weighted_point(1, 0, 0, 1)}, 1, {0, 0, 1, 1});
    double k;
    short type;
    EXPECT_EQ(N_consha(two.get(), &k), 1);
    expect_error(14, "N_CONSHA");
    E_clrerr();
    EXPECT_EQ(N_contyp(two.get(), &type), 1);
    expect_error(14, "N_CONSHA");
    // A middle weight of 1e-6 would make the factor 1e12; the call must fail with code 5 instead
    // of returning it.
    Segment light(P, 1, 1e-6, 1);
    E_clrerr();
    EXPECT_EQ(N_contyp(light.c.get(), &type), 1);
    expect_error(5, "N_CONSHA");
}

TEST_F(ConicAnalysis, GeometryOfEllipseAndHyperbolaArcs) {
    const struct {
        bool hyperbola;
        double A, B, rot;
    } conics[] = {{false, 3, 1.5, 0.3}, {false, 1.5, 3, 1.0}, {false, 0.02, 0.01, -0.7},
                  {true, 3, 1.5, 0.3},  {true, 1.5, 3, 1.0},  {true, 50, 10, 2.5}};
    const Point centre{1, 2, 0};
    for (const auto &k : conics)
        for (double span : {20.0, 90.0, 170.0}) {
            SCOPED_TRACE(testing::Message() << k.hyperbola << " " << k.A << " " << span);
            // Hyperbola arcs over a parameter span of the same number of
            // hundredths (0.2 .. 1.7).
            const double t0 = k.hyperbola ? -0.3 : rad(35), t1 = t0 + (k.hyperbola ? span / 100 : rad(span));
            ConicArc arc(k.hyperbola, k.A, k.B, k.rot, centre, t0, t1);
            Segment s(arc.P, 1, arc.w, 1);
            Point C, a1, a2;
            double p, q;
            ASSERT_EQ(N_congeo(s.c.get(), &C, &a1, &a2, &p, &q), 0);
            // Tolerances scale with the larger axis, so the ellipse of size 0.02 is held to 2e-12
            // and the hyperbola of size 50 to 5e-9.
            const double size = std::fmax(k.A, k.B), tol = 1e-10 * size;
            expect_point_near(C, centre, tol);
            // p lies along axis1: the major axis of an ellipse, the
            // transverse axis (along U) of a hyperbola.
            const bool along_u = k.hyperbola || k.A > k.B;
            // When the major axis lies along V, axis1 is a quarter turn further on. For A = 1.5, B
            // = 3 the test therefore expects p = 3, q = 1.5 and a direction of 1.0 + pi/2.
            const double rot = along_u ? k.rot : k.rot + 0.5 * kPi;
            EXPECT_NEAR(p, along_u ? k.A : k.B, tol);
            EXPECT_NEAR(q, along_u ? k.B : k.A, tol);
            // An axis may come back pointing either way, so only the size of the cosine is
            // compared.
            EXPECT_NEAR(std::fabs(a1.x * std::cos(rot) + a1.y * std::sin(rot)), 1.0, 1e-10);
            EXPECT_NEAR(dot3(a1, a2), 0.0, 1e-10);
            EXPECT_NEAR(norm3(a2), 1.0, 1e-14);
        }
}

TEST_F(ConicAnalysis, CircleParabolaAndCollinearPolygon) {
    const Point Pc[3] = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    Segment circle(Pc, 1, std::sqrt(0.5), 1);
    Point C, a1, a2;
    double p, q;
    ASSERT_EQ(N_congeo(circle.c.get(), &C, &a1, &a2, &p, &q), 0);
    expect_point_near(C, ZERO, 1e-14);
    EXPECT_NEAR(p, 2, 1e-14);
    EXPECT_NEAR(q, 2, 1e-14);
    // Both radii of a circle are equal, so no direction is preferred; the result must be exactly
    // the x and y axes.
    expect_point_eq(a1, UNITX);
    expect_point_eq(a2, UNITY);
    const Point Pe[3] = {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    Segment quarter(Pe, 1, std::sqrt(0.5), 1);
    ASSERT_EQ(N_congeo(quarter.c.get(), &C, &a1, &a2, &p, &q), 0);
    expect_point_near(C, ZERO, 1e-14);
    EXPECT_NEAR(p, 2, 1e-14);
    EXPECT_NEAR(q, 1, 1e-14);
    EXPECT_NEAR(std::fabs(a1.x), 1, 1e-14);
    // These poles trace y = x^2. For a parabola the outputs change meaning: C is the vertex, a1
    // the axis direction and a2 the focus, here at (0, 0.25).
    const Point Pp[3] = {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}};
    Segment parabola(Pp, 1, 1, 1, false);
    // Sentinels: the checks below show that p and q are left untouched for a parabola.
    p = q = -5;
    ASSERT_EQ(N_congeo(parabola.c.get(), &C, &a1, &a2, &p, &q), 0);
    expect_point_near(C, ZERO, 1e-15);
    expect_point_near(a1, UNITY, 1e-15);
    expect_point_near(a2, Point{0, 0.25, 0}, 1e-15);
    EXPECT_EQ(p, -5);
    EXPECT_EQ(q, -5);
    const Point Pl[3] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}};
    Segment line(Pl, 1, 0.5, 1);
    E_clrerr();
    EXPECT_EQ(N_congeo(line.c.get(), &C, &a1, &a2, &p, &q), 1);
    expect_error(11, "N_CONGEO");
}

TEST_F(ConicAnalysis, ImplicitEquation) {
    const Point Pe[3] = {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    Segment quarter(Pe, 1, std::sqrt(0.5), 1);
    double C[6];
    ASSERT_EQ(N_conimp(quarter.c.get(), C), 0);
    // Coefficients are ordered x^2, y^2, xy, x, y, constant, so this is x^2 + 4y^2 - 4 = 0.
    const double want[6] = {1, 4, 0, 0, 0, -4};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(C[i], want[i], 1e-14) << i;
    Random rng(42);
    for (int trial = 0; trial < 20; ++trial) {
        const Point P[3] = {rng.point_xy(-5, 5), rng.point_xy(-5, 5), rng.point_xy(-5, 5)};
        const double w0 = rng.uniform(0.5, 2), w1 = rng.uniform(0.1, 3), w2 = rng.uniform(0.5, 2);
        Segment s(P, w0, w1, w2);
        ASSERT_EQ(N_conimp(s.c.get(), C), 0);
        double size = 0;
        for (double c : C) size = std::fmax(size, std::fabs(c));
        ControlPoint H[3];
        for (int i = 0; i < 3; ++i) H[i] = s.c.points()[i];
        for (double u : dense(0, 1, 16)) {
            const Point X = bezier_at(H, 2, u);
            const double e = C[0] * X.x * X.x + C[1] * X.y * X.y + C[2] * X.x * X.y +
                             C[3] * X.x + C[4] * X.y + C[5];
            // Dividing by the largest coefficient and by the squared size of the point makes the
            // residual relative, so one bound serves all random conics.
            const double scale = size * (1 + X.x * X.x + X.y * X.y);
            EXPECT_NEAR(e / scale, 0.0, 1e-13) << trial << " " << u;
        }
    }
    // The middle point has z = 1, which takes the segment out of the xy plane, where this equation
    // has no meaning.
    const Point Pz[3] = {{2, 0, 0}, {2, 1, 1}, {0, 1, 0}};
    Segment off(Pz, 1, 0.7, 1);
    E_clrerr();
    EXPECT_EQ(N_conimp(off.c.get(), C), 1);
    expect_error(14, "N_CONIMP");
}

}  // namespace
