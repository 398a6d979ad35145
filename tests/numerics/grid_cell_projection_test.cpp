// Projection onto a four-sided grid cell. Flat cells whose bilinear map
// has straight iso-lines (squares, parallelograms, trapezoids, triangles
// with one collapsed edge) must give back the bilinear parameters of the
// point; collapsed cells fall back to a point or a segment; the failures
// keep their codes and still write the distance.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "support/geometry_checks.h"

namespace {

using kwtest::add;
using kwtest::dist3;
using kwtest::expect_error;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;
using kwtest::lerp;
using kwtest::scale;

class GridCell : public kwtest::GeometryTest {};

struct Corners {
    Point Q00, Q10, Q01, Q11;
};

// The bilinear point at (s, r) in [0, 1]^2 of the cell.
Point bilinear(const Corners &c, double s, double r) {
    return lerp(lerp(c.Q00, c.Q10, s), lerp(c.Q01, c.Q11, s), r);
}

struct Result {
    short status, found;
    Point foot;
    double u, v, distance;
};

Result project(const Corners &c, const Point &P, double umin = 0, double umax = 1, double vmin = 0,
               double vmax = 1, double tol = 1e-7) {
    Result r{9, 9, kwtest::sentinel_point(), -7, -7, -7};
    r.status = G_prjphp(tol, umin, umax, vmin, vmax, c.Q00, c.Q10, c.Q01, c.Q11, P, &r.foot, &r.u,
                        &r.v, &r.distance, &r.found);
    return r;
}

const Corners kUnit{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

TEST_F(GridCell, UnitCellGivesTheCoordinates) {
    Result r = project(kUnit, Point{0.25, 0.75, 2});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.found, 1);
    expect_point_near(r.foot, Point{0.25, 0.75, 0}, 1e-15);
    EXPECT_NEAR(r.u, 0.25, 1e-15);
    EXPECT_NEAR(r.v, 0.75, 1e-15);
    EXPECT_NEAR(r.distance, 2, 1e-15);
    // No clamping outside the cell.
    r = project(kUnit, Point{1.5, 0.5, 0});
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.u, 1.5, 1e-15);
    EXPECT_NEAR(r.v, 0.5, 1e-15);
    r = project(kUnit, Point{-0.5, -0.25, -1});
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.u, -0.5, 1e-15);
    EXPECT_NEAR(r.v, -0.25, 1e-15);

    kwtest::Random rnd(61);
    for (int trial = 0; trial < 40; ++trial) {
        const Point P = rnd.point(-0.5, 1.5);
        r = project(kUnit, P, 2, 4, -1, 0);  // u = 2 + 2x, v = -1 + y
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(r.u, 2 + 2 * P.x, 1e-13);
        EXPECT_NEAR(r.v, -1 + P.y, 1e-13);
        EXPECT_NEAR(r.distance, std::fabs(P.z), 1e-13);
    }
}

// Points of the cell lifted off it along n give back their parameters.
void expect_bilinear_recovered(const Corners &c, const Point &n, unsigned seed) {
    kwtest::Random rnd(seed);
    for (int trial = 0; trial < 30; ++trial) {
        const double s = rnd.uniform(0.02, 0.98), r = rnd.uniform(0.02, 0.98);
        const double h = rnd.uniform(-1, 1);
        const Point X = bilinear(c, s, r);
        const Result res = project(c, add(X, scale(h, n)), 1, 3, 10, 11);
        ASSERT_EQ(res.status, 0);
        EXPECT_EQ(res.found, 1);
        expect_point_near(res.foot, X, 1e-12);
        EXPECT_NEAR(res.u, 1 + 2 * s, 1e-11);
        EXPECT_NEAR(res.v, 10 + r, 1e-11);
        EXPECT_NEAR(res.distance, std::fabs(h) * kwtest::norm3(n), 1e-12);
    }
}

TEST_F(GridCell, FlatCellsWithStraightIsoLinesGiveTheBilinearParameters) {
    // A parallelogram tilted in space (both pairs of edges parallel).
    const Point a{2, 0.5, 1}, b{0.5, 1.5, -0.5}, o{1, -1, 2};
    const Corners para{o, add(o, a), add(o, b), add(add(o, a), b)};
    expect_bilinear_recovered(para, kwtest::cross3(a, b), 62);
    // A trapezoid: the v-low and v-high edges parallel, the others meeting.
    const Corners trap{{0, 0, 0}, {4, 0, 0}, {1, 2, 0}, {2.5, 2, 0}};
    expect_bilinear_recovered(trap, Point{0, 0, 1}, 63);
    // The other way round: the u-low and u-high edges parallel.
    const Corners trap2{{0, 0, 0}, {2, 1, 0}, {0, 3, 0}, {2, 2, 0}};
    expect_bilinear_recovered(trap2, Point{0, 0, 1}, 64);
}

TEST_F(GridCell, TrianglesWithOneCollapsedEdgeGiveTheBilinearParameters) {
    const Point A{0, 0, 0}, B{3, 0.5, 0}, C{1, 2.5, 0};
    const Point up{0, 0, 1};
    // Each edge in turn collapsed onto an apex.
    expect_bilinear_recovered(Corners{A, A, B, C}, up, 65);  // v-low: Q00 = Q10
    expect_bilinear_recovered(Corners{A, B, C, B}, up, 66);  // u-high: Q10 = Q11
    expect_bilinear_recovered(Corners{A, B, C, C}, up, 67);  // v-high: Q01 = Q11
    expect_bilinear_recovered(Corners{A, B, A, C}, up, 68);  // u-low: Q00 = Q01
}

TEST_F(GridCell, TriangleApexWithinToleranceTakesItsParameters) {
    const Corners tri{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}};  // v-low collapsed
    const Result r = project(tri, Point{1e-3, 1e-3, 5}, 0, 1, 0, 1, 1e-2);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.u, 0);
    EXPECT_EQ(r.v, 0);
    expect_point_near(r.foot, Point{1e-3, 1e-3, 0}, 1e-15);
    // The u-high apex is (umax, vmin).
    const Corners tri2{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    const Result r2 = project(tri2, Point{1, 1e-4, 1}, 2, 5, 7, 8, 1e-3);
    ASSERT_EQ(r2.status, 0);
    EXPECT_EQ(r2.u, 5);
    EXPECT_EQ(r2.v, 7);
}

TEST_F(GridCell, CollapsedCellsArePointsOrSegments) {
    // Every edge below tol: the cell is its first corner.
    const Corners dot{{1, 1, 1}, {1, 1, 1 + 1e-9}, {1, 1 + 1e-9, 1}, {1, 1, 1}};
    Result r = project(dot, Point{4, 5, 1}, 0, 2, 4, 8);
    ASSERT_EQ(r.status, 0);
    expect_point_eq(r.foot, dot.Q00);
    EXPECT_EQ(r.u, 1);
    EXPECT_EQ(r.v, 6);
    EXPECT_EQ(r.distance, 5);
    // The v-low and v-high edges collapsed: the segment Q00-Q01 along v.
    const Corners along_v{{0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0}};
    r = project(along_v, Point{3, 0.5, 4}, 0, 1, 0, 4);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.found, 1);
    expect_point_near(r.foot, Point{0, 0.5, 0}, 1e-15);
    EXPECT_EQ(r.u, 0);
    EXPECT_NEAR(r.v, 1, 1e-15);
    EXPECT_NEAR(r.distance, 5, 1e-15);
    r = project(along_v, Point{0, -1, 0}, 0, 1, 0, 4);  // before Q00: negative fraction
    EXPECT_NEAR(r.v, -2, 1e-15);
    // The u-low and u-high edges collapsed: the segment Q00-Q10 along u.
    const Corners along_u{{1, 0, 0}, {3, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    r = project(along_u, Point{2.5, 1, 0}, 10, 20, 0, 1);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.u, 17.5, 1e-14);
    EXPECT_EQ(r.v, 0);
}

TEST_F(GridCell, NonPlanarCellsAreFlattenedOntoTheirMeanPlane) {
    const Corners twisted{{0, 0, 0}, {1, 0, 0.2}, {0, 1, -0.1}, {1, 1, 0.4}};
    // The mean plane: through the centre, spanned by the directions to the
    // midpoints of the v-low and u-high edges.
    const Point M = scale(0.25, add(add(twisted.Q00, twisted.Q10), add(twisted.Q01, twisted.Q11)));
    const Point A = lerp(twisted.Q00, twisted.Q10, 0.5), B = lerp(twisted.Q10, twisted.Q11, 0.5);
    const Point n = kwtest::cross3(kwtest::sub(A, M), kwtest::sub(B, M));
    kwtest::Random rnd(69);
    for (int trial = 0; trial < 20; ++trial) {
        const Point P = rnd.point(-0.2, 1.2);
        const Result r = project(twisted, P);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.found, 1);
        EXPECT_NEAR(kwtest::dot3(kwtest::sub(r.foot, M), n), 0, 1e-14);
        EXPECT_NEAR(kwtest::norm3(kwtest::cross3(kwtest::sub(P, r.foot), n)), 0, 1e-14);
        EXPECT_NEAR(r.distance, dist3(P, r.foot), 1e-15);
        EXPECT_GT(r.u, -1);
        EXPECT_LT(r.u, 2);
    }
}

TEST_F(GridCell, FailuresKeepTheirCodesAndWriteTheDistance) {
    Result r = project(kUnit, Point{0, 0, 3}, 0, 1e-13, 0, 1);  // du below PTOL
    EXPECT_EQ(r.status, 1);
    expect_error(14, "G_PRJPHP");
    // The distance measures to whatever the foot output held.
    EXPECT_DOUBLE_EQ(r.distance, dist3(Point{0, 0, 3}, kwtest::sentinel_point()));
    EXPECT_EQ(r.u, -7);

    E_clrerr();
    r = project(kUnit, Point{0, 0, 3}, 0, 1, 5, 5);
    EXPECT_EQ(r.status, 1);
    expect_error(14, "G_PRJPHP");

    // Q00, Q10 and Q11 coincide: two adjacent edges collapsed, the
    // triangle has no normal.
    E_clrerr();
    const Corners bad{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    r = project(bad, Point{0.5, 0.5, 1});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_DOUBLE_EQ(r.distance, dist3(Point{0.5, 0.5, 1}, kwtest::sentinel_point()));
}

}  // namespace
