// Intersections: crossing lines meet in a point on both, skew lines give
// the midpoint of their common perpendicular, parallel lines leave every
// output untouched; xy segment crossings against an independent parametric
// solve; the leg order of the polyline crossing; plane-plane lines.
#include <gtest/gtest.h>

#include <cmath>

#include "support/geometry_checks.h"

namespace {

using kwtest::add;
using kwtest::cross3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;
using kwtest::lerp;
using kwtest::norm3;
using kwtest::scale;
using kwtest::sub;

class Intersections : public kwtest::GeometryTest {};

Line line(Point base, Point dir, short bounded = 0) {
    Line L;
    G_makln2(&L, base, dir, bounded);
    return L;
}

// Distance of X from the unbounded line through b along r.
double off_line(const Point &X, const Point &b, const Point &r) {
    return norm3(cross3(sub(X, b), r)) / norm3(r);
}

TEST_F(Intersections, CrossingLinesMeetAtAPointOnBoth) {
    kwtest::Random rnd(31);
    for (int trial = 0; trial < 40; ++trial) {
        const Point X0 = rnd.point(-3, 3), r1 = rnd.point(-2, 2), r2 = rnd.point(-2, 2);
        const double s0 = rnd.uniform(-2, 2), t0 = rnd.uniform(-2, 2);
        const Point b1 = sub(X0, scale(s0, r1)), b2 = sub(X0, scale(t0, r2));
        Point out;
        double t1, t2;
        short found = 0;
        ASSERT_EQ(G_intlnl(line(b1, r1), line(b2, r2), &out, &t1, &t2, &found), 0);
        ASSERT_EQ(found, 1);
        expect_point_near(out, X0, 1e-10);
        EXPECT_NEAR(t1, s0, 1e-10);  // in units of the given directions
        EXPECT_NEAR(t2, t0, 1e-10);
        EXPECT_LT(off_line(out, b1, r1), 1e-10);
        EXPECT_LT(off_line(out, b2, r2), 1e-10);
    }
}

TEST_F(Intersections, SkewLinesGiveTheMidpointOfTheCommonPerpendicular) {
    Point out;
    double t1 = 9, t2 = 9;
    short found = 0;
    ASSERT_EQ(
        G_intlnl(line({0, 0, 0}, {1, 0, 0}), line({0, 0, 1}, {0, 1, 0}), &out, &t1, &t2, &found),
        0);
    EXPECT_EQ(found, 1);
    expect_point_eq(out, Point{0, 0, 0.5});
    EXPECT_EQ(t1, 0);
    EXPECT_EQ(t2, 0);

    kwtest::Random rnd(32);
    for (int trial = 0; trial < 40; ++trial) {
        const Point b1 = rnd.point(-3, 3), b2 = rnd.point(-3, 3);
        const Point r1 = rnd.point(-2, 2), r2 = rnd.point(-2, 2);
        ASSERT_EQ(G_intlnl(line(b1, r1), line(b2, r2), &out, &t1, &t2, &found), 0);
        ASSERT_EQ(found, 1);
        const Point P1 = add(b1, scale(t1, r1)), P2 = add(b2, scale(t2, r2));
        // P1 - P2 is perpendicular to both lines, out is its midpoint.
        EXPECT_NEAR(dot3(sub(P1, P2), r1), 0, 1e-10);
        EXPECT_NEAR(dot3(sub(P1, P2), r2), 0, 1e-10);
        expect_point_near(out, lerp(P1, P2, 0.5), 1e-10);
    }
}

TEST_F(Intersections, ParallelLinesLeaveTheOutputsUntouched) {
    const Line cases[][2] = {
        {line({0, 0, 0}, {1, 2, 3}), line({5, 0, 1}, {2, 4, 6})},     // same direction
        {line({0, 0, 0}, {1, 2, 3}), line({5, 0, 1}, {-1, -2, -3})},  // opposite
        {line({0, 0, 0}, {1, 2, 3}), line({2, 4, 6}, {3, 6, 9})},     // coincident
    };
    for (const auto &c : cases) {
        Point out = kwtest::sentinel_point();
        double t1 = 42, t2 = 43;
        short found = 9;
        ASSERT_EQ(G_intlnl(c[0], c[1], &out, &t1, &t2, &found), 0);
        EXPECT_EQ(found, 0);
        expect_point_eq(out, kwtest::sentinel_point());
        EXPECT_EQ(t1, 42);
        EXPECT_EQ(t2, 43);
    }
}

TEST_F(Intersections, BoundedLinesUseExactParameterBounds) {
    // The segment (0,0,0)-(2,0,0) has parameter 0.5 at x = 1.
    Point out;
    double t1, t2;
    short found = 0;
    ASSERT_EQ(G_intlnl(line({0, 0, 0}, {2, 0, 0}, 1), line({1, -1, 0}, {0, 1, 0}), &out, &t1, &t2,
                       &found),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(t1, 0.5);
    EXPECT_EQ(t2, 1);
    // Parameters exactly 0 and 1 are on the segment; just beyond is not.
    const struct {
        double x;
        short want;
    } cases[] = {{0.0, 1}, {1.0, 1}, {1.0 + 1e-9, 0}, {-1e-9, 0}};
    for (const auto &c : cases) {
        Point o = kwtest::sentinel_point();
        found = 9;
        ASSERT_EQ(G_intlnl(line({0, 0, 0}, {1, 0, 0}, 1), line({c.x, -1, 0}, {0, 1, 0}), &o, &t1,
                           &t2, &found),
                  0);
        EXPECT_EQ(found, c.want) << c.x;
        if (!c.want) expect_point_eq(o, kwtest::sentinel_point());
    }
    // Only flag 1 bounds a line.
    ASSERT_EQ(G_intlnl(line({0, 0, 0}, {1, 0, 0}, 2), line({3, -1, 0}, {0, 1, 0}), &out, &t1, &t2,
                       &found),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(t1, 3);
}

TEST_F(Intersections, ZeroDirectionFails) {
    Point out;
    double t1, t2;
    short found;
    EXPECT_EQ(
        G_intlnl(line({0, 0, 0}, {0, 0, 0}), line({1, 0, 0}, {0, 1, 0}), &out, &t1, &t2, &found),
        1);
    expect_error(17, "G_VECNOR");
}

// Crossing of two xy segments by a 2x2 solve, written independently.
bool crossing(const Point &A, const Point &B, const Point &C, const Point &D, double &s,
              double &t) {
    const double a11 = B.x - A.x, a12 = -(D.x - C.x), a21 = B.y - A.y, a22 = -(D.y - C.y);
    const double det = a11 * a22 - a12 * a21;
    const double r1 = C.x - A.x, r2 = C.y - A.y;
    s = (r1 * a22 - a12 * r2) / det;
    t = (a11 * r2 - r1 * a21) / det;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

TEST_F(Intersections, SegmentCrossingsAgreeWithAParametricSolve) {
    kwtest::Random rnd(33);
    int crossed = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const Point A = rnd.point(-1, 1), B = rnd.point(-1, 1), C = rnd.point(-1, 1),
                    D = rnd.point(-1, 1);
        double s, t;
        const bool want = crossing(A, B, C, D, s, t);
        Point out = kwtest::sentinel_point();
        short found = 9;
        ASSERT_EQ(G_intlsg(A, B, C, D, &out, &found), 0);
        ASSERT_EQ(found, want ? 1 : 0);
        const long yes = G_dolsin(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y, 0.0);
        EXPECT_EQ(yes, want ? 1 : 0);
        if (!want) continue;
        ++crossed;
        const Point onAB = lerp(A, B, s), onCD = lerp(C, D, t);
        EXPECT_NEAR(out.x, onAB.x, 1e-12);
        EXPECT_NEAR(out.y, onAB.y, 1e-12);
        EXPECT_NEAR(out.z, 0.5 * (onAB.z + onCD.z), 1e-12);  // the mean of the two heights
    }
    EXPECT_GT(crossed, 20);
}

TEST_F(Intersections, SegmentsTouchingOrOverlapping) {
    Point out;
    short found = 0;
    // Touching at an end point counts as a crossing.
    ASSERT_EQ(G_intlsg({0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, &out, &found), 0);
    EXPECT_EQ(found, 1);
    expect_point_eq(out, Point{1, 1, 0});
    EXPECT_EQ(G_dolsin(0, 0, 1, 1, 1, 1, 2, 0, 0), 1);
    // An end on the other segment's interior.
    ASSERT_EQ(G_intlsg({0, 0, 0}, {2, 0, 0}, {1, 0, 4}, {1, 3, 4}, &out, &found), 0);
    EXPECT_EQ(found, 1);
    expect_point_eq(out, Point{1, 0, 2});
    // Collinear overlapping segments never meet.
    ASSERT_EQ(G_intlsg({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, &out, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(G_dolsin(0, 0, 2, 0, 1, 0, 3, 0, 0.1), 0);
}

TEST_F(Intersections, SegmentTestWithTolerance) {
    // The second segment stands at x = 1.1, 0.1 beyond the end of the
    // first: parameter 1.1 on the first, numerator 2.2 for D = 2. A slack
    // of 0.25 on the numerators reaches it, 0.15 does not.
    EXPECT_EQ(G_dolsin(0, 0, 1, 0, 1.1, -1, 1.1, 1, 0.25), 1);
    EXPECT_EQ(G_dolsin(0, 0, 1, 0, 1.1, -1, 1.1, 1, 0.15), 0);
    EXPECT_EQ(G_dolsin(0, 0, 1, 0, 1.1, -1, 1.1, 1, 0.0), 0);
    // The first segment reversed: D = -2, the parameter -0.1.
    EXPECT_EQ(G_dolsin(1, 0, 0, 0, 1.1, -1, 1.1, 1, 0.25), 1);
    EXPECT_EQ(G_dolsin(1, 0, 0, 0, 1.1, -1, 1.1, 1, 0.15), 0);
    // Boxes apart by more than twice the tolerance are rejected at once.
    EXPECT_EQ(G_dolsin(0, 0, 1, 0, 5, -1, 5, 1, 1.0), 0);
    EXPECT_EQ(G_dolsin(0, 0, 1, 0, 0.5, 3, 0.5, 4, 1.0), 0);
}

// The unit square as a closed polyline: legs 0 bottom, 1 right, 2 top,
// 3 left.
struct Square {
    Point pts[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    PointPolyline pl;
    Square() { G_makppl(&pl, 4, pts); }
};

TEST_F(Intersections, PolylineCrossingTriesTheStartLegAndItsNeighboursFirst) {
    Square sq;
    // A vertical segment through the bottom and the top legs.
    const Point A{0.5, -1, 0}, B{0.5, 2, 0};
    const struct {
        long k, leg;
    } cases[] = {
        {0, 0},  // the start leg itself
        {1, 2},  // right misses, its successor (top) is next
        {2, 2},  // the top
        {3, 0},  // left misses; its successor wraps to 0
        {4, 0},  // k = N starts at leg 0
    };
    for (const auto &c : cases) {
        Point out;
        long leg = -1;
        short found = 0;
        ASSERT_EQ(G_intcpl(&sq.pl, A, B, c.k, &out, &leg, &found), 0);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(leg, c.leg) << "k = " << c.k;
        expect_point_near(out, Point{0.5, c.leg == 0 ? 0.0 : 1.0, 0}, 1e-15);
    }
    // A segment crossing only the left leg is found from any start.
    Point out;
    long leg = -1;
    short found = 0;
    ASSERT_EQ(G_intcpl(&sq.pl, Point{-1, 0.25, 0}, Point{0.5, 0.25, 0}, 1, &out, &leg, &found), 0);
    EXPECT_EQ(leg, 3);
    // A segment inside the square crosses nothing.
    Point keep = kwtest::sentinel_point();
    leg = -7;
    ASSERT_EQ(G_intcpl(&sq.pl, Point{0.2, 0.2, 0}, Point{0.8, 0.7, 0}, 2, &keep, &leg, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(leg, -7);
    expect_point_eq(keep, kwtest::sentinel_point());
}

TEST_F(Intersections, PolylineCrossingRejectsBadStartsAndShortPolylines) {
    Square sq;
    Point out;
    long leg;
    short found;
    for (long k : {-1L, 5L}) {
        E_clrerr();
        EXPECT_EQ(G_intcpl(&sq.pl, {0.5, -1, 0}, {0.5, 2, 0}, k, &out, &leg, &found), 1);
        expect_error(14, "G_INTCPL");
    }
    // Two points: the start leg's neighbour would lie past the last point.
    PointPolyline two;
    G_makppl(&two, 1, sq.pts);
    E_clrerr();
    EXPECT_EQ(G_intcpl(&two, {0.5, -1, 0}, {0.5, 2, 0}, 1, &out, &leg, &found), 1);
    expect_error(14, "G_INTCPL");
    E_clrerr();
    EXPECT_EQ(G_intcpl(nullptr, {0.5, -1, 0}, {0.5, 2, 0}, 0, &out, &leg, &found), 1);
    expect_error(14, "G_INTCPL");
}

TEST_F(Intersections, PlanesMeetInTheirLineNearestTheOrigin) {
    Plane z0, x1;
    G_makpln(&z0, Point{3, 4, 0}, Point{0, 0, 5});
    G_makpln(&x1, Point{1, 7, -2}, Point{2, 0, 0});
    Point P, D;
    short found = 0;
    ASSERT_EQ(G_intplp(z0, x1, &P, &D, &found), 0);
    EXPECT_EQ(found, 1);
    expect_point_near(P, Point{1, 0, 0}, 1e-15);
    expect_point_near(D, Point{0, 1, 0}, 1e-15);

    kwtest::Random rnd(34);
    for (int trial = 0; trial < 30; ++trial) {
        Plane S1, S2;
        const Point Q1 = rnd.point(-3, 3), N1 = rnd.direction(), Q2 = rnd.point(-3, 3),
                    N2 = rnd.direction();
        G_makpln(&S1, Q1, N1);
        G_makpln(&S2, Q2, N2);
        ASSERT_EQ(G_intplp(S1, S2, &P, &D, &found), 0);
        ASSERT_EQ(found, 1);
        EXPECT_NEAR(dot3(sub(P, Q1), N1), 0, 1e-10);  // on both planes
        EXPECT_NEAR(dot3(sub(P, Q2), N2), 0, 1e-10);
        EXPECT_NEAR(dot3(P, D), 0, 1e-10);  // nearest the origin: P is perpendicular to the line
        EXPECT_NEAR(dot3(D, N1), 0, 1e-14);
        EXPECT_NEAR(dot3(D, N2), 0, 1e-14);
        // |D| is the sine of the angle between the normals.
        EXPECT_NEAR(norm3(D), std::sqrt(1 - dot3(N1, N2) * dot3(N1, N2)), 1e-12);
    }
}

TEST_F(Intersections, NearlyParallelPlanesAreNotIntersected) {
    const struct {
        double angle;
        short want;
    } cases[] = {{0.0, 0}, {5e-7, 0}, {2e-6, 1}, {3.141592653589793, 0}};
    for (const auto &c : cases) {
        Plane S1, S2;
        G_makpln(&S1, Point{0, 0, 0}, Point{0, 0, 1});
        G_makpln(&S2, Point{0, 0, 1}, Point{std::sin(c.angle), 0, std::cos(c.angle)});
        Point P = kwtest::sentinel_point(), D = kwtest::sentinel_point();
        short found = 9;
        ASSERT_EQ(G_intplp(S1, S2, &P, &D, &found), 0);
        EXPECT_EQ(found, c.want) << c.angle;
        if (!c.want) expect_point_eq(P, kwtest::sentinel_point());
    }
    Plane S1, S2;
    G_makpln(&S1, Point{0, 0, 0}, Point{0, 0, 1});
    G_makpln(&S2, Point{0, 0, 0}, Point{0, 0, 0});
    Point P, D;
    short found;
    EXPECT_EQ(G_intplp(S1, S2, &P, &D, &found), 1);
    expect_error(17, "G_VECNIP");
}

}  // namespace
