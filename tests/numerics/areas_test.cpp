// Areas on the unit sphere (checked against the hemisphere, octants and an
// independent triangle formula) and signed planar polygon areas (checked
// against the shoelace formula and orientation).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;

const double kPi = std::acos(-1.0);

class Areas : public kwtest::GeometryTest {};

// Unit vector of polar angle theta and longitude lambda (degrees).
Point on_sphere(double theta, double lambda) {
    const double t = theta * kPi / 180.0, l = lambda * kPi / 180.0;
    return Point{std::sin(t) * std::cos(l), std::sin(t) * std::sin(l), std::cos(t)};
}

// Area of the spherical triangle abc in steradians (Van Oosterom and
// Strackee: tan(E/2) = |a . (b x c)| / (1 + a.b + b.c + c.a)).
double triangle_area(const Point &a, const Point &b, const Point &c) {
    using kwtest::cross3;
    using kwtest::dot3;
    const double num = std::fabs(dot3(a, cross3(b, c)));
    const double den = 1.0 + dot3(a, b) + dot3(b, c) + dot3(c, a);
    return 2.0 * std::atan2(num, den);
}

TEST_F(Areas, HaversineValues) {
    EXPECT_EQ(L_havers(0.0), 0.0);
    EXPECT_NEAR(L_havers(kPi / 2), 0.5, 1e-16);
    EXPECT_EQ(L_havers(kPi), 1.0);
    EXPECT_NEAR(L_havers(-kPi / 3), 0.25, 1e-16);
}

TEST_F(Areas, HemispheresMeasure360) {
    double area = 0;
    ASSERT_EQ(G_araspt(0.0, 90.0, 0.0, 360.0, &area), 0);
    EXPECT_NEAR(area, 360.0, 1e-9);
    // Any longitude offset: only the span counts.
    ASSERT_EQ(G_araspt(0.0, 90.0, -200.0, 160.0, &area), 0);
    EXPECT_NEAR(area, 360.0, 1e-9);
    // The southern hemisphere and the whole sphere, whose patches reach
    // the opposite pole.
    ASSERT_EQ(G_araspt(90.0, 180.0, 0.0, 360.0, &area), 0);
    EXPECT_NEAR(area, 360.0, 1e-9);
    ASSERT_EQ(G_araspt(0.0, 180.0, 0.0, 360.0, &area), 0);
    EXPECT_NEAR(area, 720.0, 1e-9);
}

TEST_F(Areas, PoleRectanglesAreProportionalToTheirSpan) {
    // Polar 0..90 by a longitude span s is a pole triangle of area s degrees.
    for (double span : {10.0, 45.0, 90.0, 135.0, 300.0}) {
        double area;
        ASSERT_EQ(G_araspt(0.0, 90.0, 5.0, 5.0 + span, &area), 0);
        EXPECT_NEAR(area, span, 1e-9) << span;
    }
}

TEST_F(Areas, RectangleMatchesItsGreatCircleQuadrilaterals) {
    // A patch has great-circle edges, so polar 20..70 by longitude 0..80 is
    // the quadrilateral (20,0), (70,0), (70,80), (20,80): two triangles.
    double area;
    ASSERT_EQ(G_araspt(20.0, 70.0, 10.0, 90.0, &area), 0);
    const Point A = on_sphere(20, 0), B = on_sphere(70, 0), C = on_sphere(70, 80),
                D = on_sphere(20, 80);
    const double want = (triangle_area(A, B, C) + triangle_area(A, C, D)) * DEG;
    EXPECT_NEAR(area, want, 1e-9);
}

TEST_F(Areas, SphericalPolygonsAgreeWithTriangleFormula) {
    kwtest::Random r(9);
    for (int trial = 0; trial < 20; ++trial) {
        double theta[3], lambda[3];
        for (int i = 0; i < 3; ++i) {
            theta[i] = r.uniform(5.0, 175.0);
            lambda[i] = r.uniform(-60.0, 60.0);  // no edge wraps round the pole
        }
        double area;
        ASSERT_EQ(G_araspl(theta, lambda, 2, &area), 0);
        const double want = triangle_area(on_sphere(theta[0], lambda[0]),
                                          on_sphere(theta[1], lambda[1]),
                                          on_sphere(theta[2], lambda[2])) *
                            DEG;
        EXPECT_NEAR(area, want, 1e-8) << trial;
        // The other orientation measures the same.
        double t2[3] = {theta[2], theta[1], theta[0]}, l2[3] = {lambda[2], lambda[1], lambda[0]};
        double back;
        ASSERT_EQ(G_araspl(t2, l2, 2, &back), 0);
        EXPECT_NEAR(back, area, 1e-10);
    }
}

TEST_F(Areas, MeridianPolygonHasNoArea) {
    double theta[4] = {10, 50, 80, 120}, lambda[4] = {33, 33, 33, 33};
    double area = -1;
    ASSERT_EQ(G_araspl(theta, lambda, 3, &area), 0);
    EXPECT_EQ(area, 0.0);
}

TEST_F(Areas, RectangleRangeErrors) {
    const double nan = std::nan("");
    const double cases[][4] = {{100, 90, 0, 10}, {10, 10, 0, 10},  {-1, 90, 0, 10},
                               {0, 181, 0, 10},  {0, 90, 0, 361},  {0, 90, 20, 20},
                               {0, 90, 30, 10},  {nan, 90, 0, 10}, {0, 90, 0, nan}};
    for (const auto &c : cases) {
        E_clrerr();
        double area = -5;
        EXPECT_EQ(G_araspt(c[0], c[1], c[2], c[3], &area), 1) << c[0] << " " << c[1];
        expect_error(14, "G_ARASPT");
        EXPECT_EQ(area, -5.0);
    }
}

TEST_F(Areas, SphericalAllocationFailureIsReported) {
    double theta[3] = {10, 40, 60}, lambda[3] = {0, 20, 5};
    long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
        double area;
        return G_araspl(theta, lambda, 2, &area) == 1;
    }, [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); });
    EXPECT_GE(points, 2);
    points = kwtest::for_each_heap_failure([](AllocationStack *) {
        double area;
        return G_araspt(0.0, 120.0, 0.0, 100.0, &area) == 1;  // four patches
    });
    EXPECT_GE(points, 8);  // two arrays per patch
}

// ---- G_pyarea -----------------------------------------------------------------

double shoelace(const std::vector<Point> &P) {
    double s = 0.0;
    for (size_t i = 0; i < P.size(); ++i) {
        const Point &a = P[i], &b = P[(i + 1) % P.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return 0.5 * s;
}

double pyarea(std::vector<Point> P) {
    PointPolyline polygon{static_cast<long>(P.size()) - 1, P.data()};
    return G_pyarea(&polygon);
}

TEST_F(Areas, UnitSquareSignFollowsOrientation) {
    const std::vector<Point> ccw = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<Point> cw = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    EXPECT_EQ(pyarea(ccw), 1.0);
    EXPECT_EQ(pyarea(cw), -1.0);
    std::vector<Point> ccw_closed = ccw, cw_closed = cw;
    ccw_closed.push_back(ccw[0]);
    cw_closed.push_back(cw[0]);
    EXPECT_EQ(pyarea(ccw_closed), 1.0);
    EXPECT_EQ(pyarea(cw_closed), -1.0);
}

TEST_F(Areas, PlanarPolygonsMatchTheShoelaceFormula) {
    kwtest::Random r(17);
    for (int trial = 0; trial < 10; ++trial) {
        // A star-shaped polygon about a random centre, z ignored.
        std::vector<Point> P;
        const Point C = r.point(-5, 5);
        const int count = 3 + trial;
        for (int i = 0; i < count; ++i) {
            const double a = 2 * kPi * (i + r.uniform(0.0, 0.8)) / count;
            const double rad = r.uniform(0.5, 3.0);
            P.push_back(Point{C.x + rad * std::cos(a), C.y + rad * std::sin(a), r.uniform(-9, 9)});
        }
        const double want = shoelace(P);
        EXPECT_GT(want, 0.0);
        EXPECT_NEAR(pyarea(P), want, 1e-12 * std::fabs(want) + 1e-12) << trial;
        std::vector<Point> reversed(P.rbegin(), P.rend());
        EXPECT_NEAR(pyarea(reversed), -want, 1e-12 * std::fabs(want) + 1e-12) << trial;
    }
}

TEST_F(Areas, DegeneratePolygonsHaveNoArea) {
    EXPECT_EQ(pyarea({{1, 2, 0}}), 0.0);
    EXPECT_EQ(pyarea({{0, 0, 0}, {3, 4, 0}}), 0.0);
    EXPECT_EQ(G_pyarea(nullptr), 0.0);
}

}  // namespace
