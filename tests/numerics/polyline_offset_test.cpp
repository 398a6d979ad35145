// Polyline offset (every offset leg runs parallel to its leg at the offset
// distance, corners where the offset legs meet) and the mean point and
// turning normal of a polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;
using kwtest::expect_point_near;

class PolylineOffset : public kwtest::GeometryTest {};

struct Offset {
    short status;
    std::vector<Point> points;
    long n;
};

Offset offset(std::vector<Point> in, double d, long capacity = -1) {
    PointPolyline P{static_cast<long>(in.size()) - 1, in.data()};
    std::vector<Point> storage(capacity < 0 ? in.size() : static_cast<size_t>(capacity + 1),
                               kwtest::sentinel_point());
    PointPolyline Q{static_cast<long>(storage.size()) - 1, storage.data()};
    const short status = G_poloff(&P, d, &Q);
    return Offset{status, storage, Q.n};
}

void expect_points(const std::vector<Point> &got, const std::vector<Point> &want, double tol) {
    ASSERT_GE(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        expect_point_near(got[i], want[i], tol);
    }
}

// Signed xy distance of P from the line through A and B (positive left).
double left_distance(const Point &P, const Point &A, const Point &B) {
    const double dx = B.x - A.x, dy = B.y - A.y;
    return (dx * (P.y - A.y) - dy * (P.x - A.x)) / std::hypot(dx, dy);
}

TEST_F(PolylineOffset, OpenPolylineMovesLeft) {
    const Offset r = offset({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.1);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.n, 2);
    expect_points(r.points, {{0, 0.1, 0}, {0.9, 0.1, 0}, {0.9, 1, 0}}, 1e-15);
}

TEST_F(PolylineOffset, NegativeDistanceMovesRight) {
    const Offset r = offset({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, -0.1);
    ASSERT_EQ(r.status, 0);
    expect_points(r.points, {{0, -0.1, 0}, {1.1, -0.1, 0}, {1.1, 1, 0}}, 1e-15);
}

TEST_F(PolylineOffset, ClosedSquareShrinksAndStaysClosed) {
    const Offset r = offset({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}, {0, 0, 2}}, 0.1);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.n, 4);
    expect_points(r.points, {{0.1, 0.1, 2}, {0.9, 0.1, 2}, {0.9, 0.9, 2}, {0.1, 0.9, 2}}, 1e-15);
    kwtest::expect_point_eq(r.points[4], r.points[0]);
}

TEST_F(PolylineOffset, OffsetLegsRunParallelAtTheDistance) {
    // A closed convex polygon, counter-clockwise, at a constant height.
    const double pi = std::acos(-1.0);
    std::vector<Point> P;
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * pi * (i + 0.3 * std::sin(i)) / 7;
        P.push_back(Point{3 + 2 * std::cos(a), -1 + 1.5 * std::sin(a), 0.5});
    }
    P.push_back(P[0]);
    for (double d : {0.2, -0.3}) {
        const Offset r = offset(P, d);
        ASSERT_EQ(r.status, 0);
        for (size_t i = 0; i + 1 < P.size(); ++i) {
            // Both ends of offset leg i lie at distance d from leg i.
            EXPECT_NEAR(left_distance(r.points[i], P[i], P[i + 1]), d, 1e-12) << i;
            EXPECT_NEAR(left_distance(r.points[i + 1], P[i], P[i + 1]), d, 1e-12) << i;
            EXPECT_NEAR(r.points[i].z, 0.5, 1e-15);
        }
    }
}

TEST_F(PolylineOffset, InPlaceOffsetGivesTheSameResult) {
    std::vector<Point> P = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {3, 3, 0}, {1, 4, 0}};
    const Offset apart = offset(P, 0.25);
    ASSERT_EQ(apart.status, 0);
    PointPolyline Q{4, P.data()};
    ASSERT_EQ(G_poloff(&Q, 0.25, &Q), 0);
    for (int i = 0; i < 5; ++i) kwtest::expect_point_eq(P[i], apart.points[i]);
}

TEST_F(PolylineOffset, StraightThroughVertexMovesAlongItsNormal) {
    // The legs at vertex 1 are parallel: their offset lines never meet.
    const Offset r = offset({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 0.1);
    ASSERT_EQ(r.status, 0);
    expect_points(r.points, {{0, 0.1, 0}, {1, 0.1, 0}, {1.9, 0.1, 0}, {1.9, 1, 0}}, 1e-15);
    // The same at the closing vertex of a closed polyline.
    const Offset c = offset({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 0.1);
    ASSERT_EQ(c.status, 0);
    expect_point_near(c.points[0], Point{1, 0.1, 0}, 1e-15);
    expect_point_near(c.points[5], Point{1, 0.1, 0}, 1e-15);
}

TEST_F(PolylineOffset, ReversingLegIsRefused) {
    const Offset r = offset({{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}}, 0.1, 4);
    EXPECT_EQ(r.status, 1);
    expect_error(14, "G_POLOFF");
    EXPECT_EQ(r.n, 4);  // the highest index is unchanged
    expect_point_near(r.points[0], Point{0, 0.1, 0}, 1e-15);  // written before the failure
}

TEST_F(PolylineOffset, ArgumentErrors) {
    Offset r = offset({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.1, 1);
    EXPECT_EQ(r.status, 1);
    expect_error(14, "G_POLOFF");
    E_clrerr();
    r = offset({{0, 0, 0}}, 0.1);
    EXPECT_EQ(r.status, 1);
    expect_error(14, "G_POLOFF");
    E_clrerr();
    // A vertical leg has no xy direction to offset along.
    r = offset({{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {2, 0, 3}}, 0.1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(NERR.code, 17);
}

// ---- G_polpln -------------------------------------------------------------------

TEST_F(PolylineOffset, SquareHasUpwardNormalAndCentre) {
    Point P[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Point mean, normal;
    ASSERT_EQ(G_polpln(P, 3, &mean, &normal), 0);
    expect_point_near(mean, Point{0.5, 0.5, 0}, 1e-15);
    expect_point_near(normal, Point{0, 0, 1}, 1e-15);
}

TEST_F(PolylineOffset, ZigZagNormalsAreTurnedToOneSide) {
    // The turns alternate left and right: unturned, the normals would cancel.
    Point P[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    Point mean, normal;
    ASSERT_EQ(G_polpln(P, 4, &mean, &normal), 0);
    expect_point_near(mean, Point{2, 0.4, 0}, 1e-15);
    EXPECT_NEAR(std::fabs(normal.z), 1.0, 1e-15);
    EXPECT_EQ(normal.x, 0.0);
    EXPECT_EQ(normal.y, 0.0);
}

TEST_F(PolylineOffset, TiltedPlanarPolylineGivesItsPlaneNormal) {
    const Point U = {1, 0, 1}, V = {0, 1, -0.5};
    const Point N = kwtest::cross3(U, V);
    const double len = kwtest::norm3(N);
    const double uv[6][2] = {{0, 0}, {1, 0.2}, {1.5, 1}, {0.5, 2}, {-0.5, 1.5}, {0.2, 0.4}};
    Point P[6];
    for (int i = 0; i < 6; ++i)
        P[i] = Point{uv[i][0] * U.x + uv[i][1] * V.x, uv[i][0] * U.y + uv[i][1] * V.y,
                     uv[i][0] * U.z + uv[i][1] * V.z};
    Point mean, normal;
    ASSERT_EQ(G_polpln(P, 5, &mean, &normal), 0);
    const double s = kwtest::dot3(normal, N) > 0 ? 1.0 : -1.0;
    expect_point_near(normal, kwtest::scale(s / len, N), 1e-14);
}

TEST_F(PolylineOffset, SharpTurnsOutweighWeakOnes) {
    // One right-angle turn about +z and one turn of a twentieth of a degree
    // whose normal is +x: only the sharp one counts.
    Point P[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0.001}};
    Point mean, normal;
    ASSERT_EQ(G_polpln(P, 3, &mean, &normal), 0);
    expect_point_near(normal, Point{0, 0, 1}, 1e-15);
    // Only weak turns: their mean.
    Point Q[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0.001, 0}, {3, 0.001, 0}};
    ASSERT_EQ(G_polpln(Q, 3, &mean, &normal), 0);
    expect_point_near(normal, Point{0, 0, 1}, 1e-12);
}

TEST_F(PolylineOffset, PlaneErrors) {
    Point line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    Point mean = kwtest::sentinel_point(), normal = kwtest::sentinel_point();
    EXPECT_EQ(G_polpln(line, 2, &mean, &normal), 1);
    expect_error(14, "G_POLPLN");
    kwtest::expect_point_eq(mean, kwtest::sentinel_point());
    kwtest::expect_point_eq(normal, kwtest::sentinel_point());
    E_clrerr();
    EXPECT_EQ(G_polpln(line, 1, &mean, &normal), 1);
    expect_error(14, "G_POLPLN");
}

}  // namespace
