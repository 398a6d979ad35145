// Small geometric records: builders and break routines round-trip their
// fields, boxes of point sets agree with a brute-force minimum and maximum,
// and the rectangle overlap follows its tolerance table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/geometry_checks.h"

namespace {

using kwtest::expect_point_eq;

// G_makln1 takes two points and stores their difference as the direction: Q - P = (4 - 1, 0 - 2,
// -1 - 3) = (3, -2, -4). The values are small integers, so exact comparison holds.
TEST(GeomRecords, LinesRoundTripAndSegmentEndsAtQ) {
    const Point P{1, 2, 3}, Q{4, 0, -1};
    Line L;
    G_makln1(&L, P, Q, 1);
    Point base, dir;
    // Starts at a value that is neither 0 nor 1, so the 1 checked below must have come from
    // G_linbre.
    short flag = 7;
    G_linbre(&L, &base, &dir, &flag);
    expect_point_eq(base, P);
    expect_point_eq(dir, Point{3, -2, -4});
    EXPECT_EQ(flag, 1);
    // Parameter 1 of the segment is Q.
    expect_point_eq(kwtest::add(base, dir), Q);

    G_linsfl(&L, 0);
    EXPECT_EQ(L.bounded, 0);
    // The third argument here is the direction itself, not a second point, so P comes back
    // unchanged rather than as P - Q.
    G_makln2(&L, Q, P, 0);
    Point d2;
    G_lindir(&L, &d2);
    expect_point_eq(d2, P);
    expect_point_eq(L.base, Q);
}

TEST(GeomRecords, PlanesRoundTrip) {
    Plane S;
    // The normal has length 2 on purpose: both readers must give it back as passed, without
    // scaling it to unit length.
    G_makpln(&S, Point{1, 1, 1}, Point{0, 0, 2});
    Point P, N, N2;
    G_plnbre(&S, &P, &N);
    expect_point_eq(P, Point{1, 1, 1});
    expect_point_eq(N, Point{0, 0, 2});
    G_plnnor(&S, &N2);
    expect_point_eq(N2, Point{0, 0, 2});
}

TEST(GeomRecords, BoxFieldsCentreDiagonalAndDimensions) {
    Box box;
    G_boxdef(&box, 1, 3, -2, 4, 0, 2);
    double v[6];
    G_boxbre(&box, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    const double want[6] = {1, 3, -2, 4, 0, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], want[i]);
    Point c;
    G_boxcen(&box, &c);
    // Midpoint of each pair of limits: (1 + 3) / 2 = 2, (-2 + 4) / 2 = 1, (0 + 2) / 2 = 1.
    expect_point_eq(c, Point{2, 1, 1});
    double d;
    G_boxdia(&box, &d);  // sqrt(2^2 + 6^2 + 2^2)
    EXPECT_DOUBLE_EQ(d, std::sqrt(44.0));
    // Limits given the wrong way round still give non-negative extents.
    G_boxdef(&box, 5, 2, 1, 1, -1, -4);
    double dx, dy, dz;
    // Expected extents are |2 - 5| = 3, |1 - 1| = 0 and |-4 - (-1)| = 3.
    G_boxdim(&box, &dx, &dy, &dz);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(dz, 3);
}

TEST(GeomRecords, IntervalsAndRectangles) {
    Interval I;
    G_makitv(&I, -1, 2);
    double lo, hi;
    G_itvbre(&I, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 2);

    ParameterRectangle R;
    // Limits go in as low and high of the first parameter, then low and high of the second;
    // G_rctitv below splits them in that same order.
    G_makrct(&R, 0, 1, 2, 3);
    double r[4];
    G_rctbre(&R, &r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 2);
    EXPECT_EQ(r[3], 3);
    Interval u, v;
    G_rctitv(&R, &u, &v);
    EXPECT_EQ(u.low, 0);
    EXPECT_EQ(u.high, 1);
    EXPECT_EQ(v.low, 2);
    EXPECT_EQ(v.high, 3);
}

TEST(GeomRecords, PolylinesAndNetsShareTheCallersPoints) {
    Point pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    PointPolyline pl;
    // The size argument is the highest index, so 2 describes all three points.
    G_makppl(&pl, 2, pts);
    long n = -5;
    Point *got = nullptr;
    G_pplbre(&pl, &n, &got);
    EXPECT_EQ(n, 2);
    // Comparing addresses, not coordinates, shows that the record points at the caller's array,
    // which must therefore outlive it.
    EXPECT_EQ(got, pts);
    // Lowers the highest index to 1, leaving two points in use; the array pointer stays as it was.
    G_defppl(&pl, 1);
    EXPECT_EQ(pl.n, 1);
    EXPECT_EQ(pl.pts, pts);

    Point row0[2] = {{0, 0, 0}, {0, 1, 0}}, row1[2] = {{1, 0, 0}, {1, 1, 0}};
    Point *rows[2] = {row0, row1};
    PointNet net;
    // Highest indices again: 1 and 1 describe a 2 x 2 net, reached through the caller's table of
    // row pointers.
    G_makntl(&net, 1, 1, rows);
    long nn, mm;
    Point **r = nullptr;
    G_ntlbre(&net, &nn, &mm, &r);
    EXPECT_EQ(nn, 1);
    EXPECT_EQ(mm, 1);
    EXPECT_EQ(r, rows);
}

// The box of a point set against std::min/std::max per coordinate.
void expect_box_of(const Box &box, const std::vector<Point> &pts) {
    // Seeded from the first point, so the set must not be empty. The fields run xmin, xmax, ymin,
    // ymax, zmin, zmax.
    Box want{pts[0].x, pts[0].x, pts[0].y, pts[0].y, pts[0].z, pts[0].z};
    for (const Point &p : pts) {
        want.xmin = std::min(want.xmin, p.x);
        want.xmax = std::max(want.xmax, p.x);
        want.ymin = std::min(want.ymin, p.y);
        want.ymax = std::max(want.ymax, p.y);
        want.zmin = std::min(want.zmin, p.z);
        want.zmax = std::max(want.zmax, p.z);
    }
    // Exact equality is right here because a minimum or maximum is one of the input coordinates,
    // with no rounding.
    EXPECT_EQ(box.xmin, want.xmin);
    EXPECT_EQ(box.xmax, want.xmax);
    EXPECT_EQ(box.ymin, want.ymin);
    EXPECT_EQ(box.ymax, want.ymax);
    EXPECT_EQ(box.zmin, want.zmin);
    EXPECT_EQ(box.zmax, want.zmax);
}

TEST(GeomRecords, BoxesOfPolylinesAndArraysMatchBruteForce) {
    kwtest::Random rnd(11);
    std::vector<Point> pts(37);
    for (auto &p : pts) p = rnd.point(-5, 5);
    PointPolyline pl;
    // 37 points have highest index 36.
    G_makppl(&pl, 36, pts.data());
    Box a, b;
    G_polbox(&pl, &a);
    expect_box_of(a, pts);
    G_po1box(pts.data(), 36, &b);
    expect_box_of(b, pts);
    double ext;
    G_po1ext(pts.data(), 36, &ext);
    // The extent is the length of the box diagonal. It involves a square root, hence the
    // comparison within a few units in the last place.
    EXPECT_DOUBLE_EQ(ext,
                     kwtest::dist3(Point{a.xmin, a.ymin, a.zmin}, Point{a.xmax, a.ymax, a.zmax}));

    // One point: a box of zero size at that point.
    G_po1box(pts.data(), 0, &b);
    expect_box_of(b, {pts[0]});
    G_po1ext(pts.data(), 0, &ext);
    EXPECT_EQ(ext, 0);
}

TEST(GeomRecords, BoxesOfNetsAndGridsMatchBruteForce) {
    kwtest::Random rnd(12);
    const long n = 4, m = 6;
    // Highest indices 4 and 6 give 5 rows of 7 points, 35 in all.
    std::vector<std::vector<Point>> grid(n + 1, std::vector<Point>(m + 1));
    std::vector<Point *> rows;
    std::vector<Point> all;
    for (auto &row : grid) {
        for (auto &p : row) {
            p = rnd.point(-3, 8);
            all.push_back(p);
        }
        // The row pointer stays valid because neither the grid nor its rows are resized after
        // this.
        rows.push_back(row.data());
    }
    PointNet net;
    G_makntl(&net, n, m, rows.data());
    Box a, b;
    G_netbox(&net, &a);
    expect_box_of(a, all);
    G_po2box(rows.data(), n, m, &b);
    expect_box_of(b, all);
    double ext;
    G_po2ext(rows.data(), n, m, &ext);
    EXPECT_DOUBLE_EQ(ext,
                     kwtest::dist3(Point{a.xmin, a.ymin, a.zmin}, Point{a.xmax, a.ymax, a.zmax}));
}

TEST(GeomRecords, BoxesOfEmptySetsAreNotWritten) {
    // Six different values, so that a write to a checked field shows up.
    Box box{1, 2, 3, 4, 5, 6};
    Point p{0, 0, 0};
    // A highest index of -1 means no points. The next two calls pass a null array with indices
    // that would otherwise describe a non-empty set.
    G_po1box(&p, -1, &box);
    G_po1box(nullptr, 3, &box);
    G_po2box(nullptr, 0, 0, &box);
    double d = 42;
    G_po1ext(&p, -1, &d);
    EXPECT_EQ(box.xmin, 1);
    EXPECT_EQ(box.zmax, 6);
    EXPECT_EQ(d, 42);
}

TEST(GeomRecords, LineBoxIsEnlargedByTolerance) {
    Box box;
    // The ends are not sorted by coordinate: x runs from 1 - 0.5 to 3 + 0.5, y from -1 - 0.5 to 4
    // + 0.5. In z both ends are 2, so the tolerance alone gives the box its thickness, 1.5 to 2.5.
    G_linbox(Point{3, -1, 2}, Point{1, 4, 2}, 0.5, &box);
    EXPECT_EQ(box.xmin, 0.5);
    EXPECT_EQ(box.xmax, 3.5);
    EXPECT_EQ(box.ymin, -1.5);
    EXPECT_EQ(box.ymax, 4.5);
    EXPECT_EQ(box.zmin, 1.5);
    EXPECT_EQ(box.zmax, 2.5);
    // Two equal points with no tolerance: a degenerate box at the point.
    G_linbox(Point{1, 2, 3}, Point{1, 2, 3}, 0, &box);
    EXPECT_EQ(box.xmin, 1);
    EXPECT_EQ(box.xmax, 1);
    EXPECT_EQ(box.ymin, 2);
    EXPECT_EQ(box.ymax, 2);
    EXPECT_EQ(box.zmin, 3);
    EXPECT_EQ(box.zmax, 3);
}

TEST(GeomRecords, RectangleOverlapFollowsItsTolerances) {
    struct Case {
        double x2min, x2max, y2min, y2max;
        // Expected result: -1 when the rectangles are apart, 0 when they only touch within the
        // tolerance, otherwise the overlap area. With dx = min(xmax) - max(xmin), the fourth case
        // has dx = 1 - 0.5 = 0.5 and dy = 1 - 0 = 1, so the area is 0.5.
        double want;
    };
    // Against the unit square with tol 0.5 (all numbers exact in binary).
    const Case cases[] = {
        {2.0, 3.0, 0.0, 1.0, -1.0},    // dx = -1 < -tol: apart
        {1.5, 2.0, 0.0, 1.0, 0.0},     // dx = -tol exactly: touching, not apart
        {0.75, 2.0, 0.0, 1.0, 0.0},    // 0 < dx = 0.25 < tol: touching
        {0.5, 2.0, -1.0, 2.0, 0.5},    // dx = tol exactly, dy = 1: the area
        {-1.0, 0.25, 0.0, 0.25, 0.0},  // dy = 0.25 < tol
        {-2.0, 2.0, -2.0, 2.0, 1.0},   // containing: the whole square
        {0.0, 1.0, -3.0, -1.0, -1.0},  // apart in y
    };
    for (const Case &c : cases) {
        // 99 is not an expected result in the table, so a call that stores nothing fails the
        // check.
        double r = 99;
        // Each rectangle is passed as both x limits, then both y limits; the unit square comes
        // first and the tolerance follows the second rectangle.
        G_bx2ovl(0, 1, 0, 1, c.x2min, c.x2max, c.y2min, c.y2max, 0.5, &r);
        EXPECT_EQ(r, c.want) << c.x2min << " " << c.x2max << " " << c.y2min << " " << c.y2max;
    }
}

}  // namespace
