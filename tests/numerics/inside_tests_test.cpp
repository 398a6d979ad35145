// Inside tests against a winding number computed from summed angles, the
// boundary conventions (left edge inside, bottom and right edges outside,
// vertices that only touch the ray), the grid classifications against brute
// force, and the side and closure tests.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;

class InsideTests : public kwtest::GeometryTest {};

constexpr double kPi = 3.141592653589793;

// A closed polygon owned by the test.
struct Polygon {
    std::vector<Point> pts;
    PointPolyline pl;
    explicit Polygon(std::vector<Point> p) : pts(std::move(p)) {
        if (!(pts.front().x == pts.back().x && pts.front().y == pts.back().y))
            pts.push_back(pts.front());
        G_makppl(&pl, static_cast<long>(pts.size()) - 1, pts.data());
    }
    PointPolyline *get() { return &pl; }
};

// Winding number of the closed polygon about P from the summed turning
// angles of the rays to its vertices.
long winding(const std::vector<Point> &pts, const Point &P) {
    double sum = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double a0 = std::atan2(pts[i - 1].y - P.y, pts[i - 1].x - P.x);
        const double a1 = std::atan2(pts[i].y - P.y, pts[i].x - P.x);
        double d = a1 - a0;
        while (d > kPi) d -= 2 * kPi;
        while (d < -kPi) d += 2 * kPi;
        sum += d;
    }
    return std::lround(sum / (2 * kPi));
}

// xy distance of P from the outline.
double boundary_distance(const std::vector<Point> &pts, const Point &P) {
    double best = DBL_MAX;
    for (size_t i = 1; i < pts.size(); ++i) {
        const Point A{pts[i - 1].x, pts[i - 1].y, 0}, B{pts[i].x, pts[i].y, 0};
        const Point u = kwtest::sub(B, A);
        double t = kwtest::dot3(kwtest::sub(Point{P.x, P.y, 0}, A), u) / kwtest::dot3(u, u);
        t = std::fmin(1, std::fmax(0, t));
        best = std::fmin(best, kwtest::dist3(Point{P.x, P.y, 0}, kwtest::lerp(A, B, t)));
    }
    return best;
}

// A star-shaped polygon about the origin with k vertices at random radii.
std::vector<Point> star(kwtest::Random &rnd, int k) {
    std::vector<Point> pts;
    for (int i = 0; i < k; ++i) {
        const double a = 2 * kPi * (i + rnd.uniform(-0.3, 0.3)) / k;
        const double r = rnd.uniform(0.3, 1.0);
        pts.push_back(Point{r * std::cos(a), r * std::sin(a), 0});
    }
    pts.push_back(pts.front());
    return pts;
}

TEST_F(InsideTests, PointInPolygonAgreesWithTheWindingNumber) {
    kwtest::Random rnd(41);
    int inside = 0, checked = 0;
    for (int shape = 0; shape < 20; ++shape) {
        Polygon poly(star(rnd, 5 + shape % 9));
        for (int trial = 0; trial < 60; ++trial) {
            const Point P = rnd.point_xy(-1.1, 1.1);
            if (boundary_distance(poly.pts, P) < 1e-6) continue;
            const long want = winding(poly.pts, P) != 0 ? 1 : 0;
            EXPECT_EQ(G_ispppl(poly.get(), P), want) << P.x << " " << P.y;
            inside += want;
            ++checked;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(checked - inside, 100);
}

TEST_F(InsideTests, BoundaryConventionsOfTheUnitSquare) {
    Polygon sq({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const struct {
        Point P;
        long want;
    } cases[] = {
        {{0.5, 0.5, 0}, 1},   // inside
        {{1.5, 0.5, 0}, 0},   // right of it
        {{0, 0.5, 0}, 1},     // on the left edge: inside
        {{1, 0.5, 0}, 0},     // on the right edge: outside
        {{0.5, 0, 0}, 0},     // on the bottom edge: outside
        {{0.5, 1, 0}, 0},     // on the top edge: outside
        {{-0.5, 0.5, 0}, 0},  // left of it
    };
    for (const auto &c : cases) EXPECT_EQ(G_ispppl(sq.get(), c.P), c.want) << c.P.x << " " << c.P.y;
}

TEST_F(InsideTests, RaysThroughVertices) {
    // The ray from (0.5, 1) touches the notch vertex (2, 1), whose
    // neighbours lie above it: the parity does not change.
    Polygon notch({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {3, 2, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    EXPECT_EQ(G_ispppl(notch.get(), Point{0.5, 1, 0}), 1);
    EXPECT_EQ(G_ispppl(notch.get(), Point{2.5, 1, 0}), 1);
    // Through the diamond's vertex (2, 1), whose neighbours lie on opposite
    // sides: counted once.
    Polygon diamond({{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    EXPECT_EQ(G_ispppl(diamond.get(), Point{0.5, 1, 0}), 1);
    EXPECT_EQ(G_ispppl(diamond.get(), Point{1.5, 1, 0}), 1);
    EXPECT_EQ(G_ispppl(diamond.get(), Point{2.5, 1, 0}), 0);
    // A horizontal leg on the ray, with the outline going on upwards.
    Polygon step({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {0, 2, 0}});
    EXPECT_EQ(G_ispppl(step.get(), Point{1, 1, 0}), 1);
    EXPECT_EQ(G_ispppl(step.get(), Point{1, 1.5, 0}), 1);
}

TEST_F(InsideTests, PolygonsOfFewerThanThreePointsContainNothing) {
    Point pts[2] = {{0, 0, 0}, {1, 1, 0}};
    PointPolyline pl;
    G_makppl(&pl, 1, pts);
    EXPECT_EQ(G_ispppl(&pl, Point{0.5, 0.4, 0}), 0);
    G_makppl(&pl, 0, pts);
    EXPECT_EQ(G_ispppl(&pl, Point{0, 0, 0}), 0);
    EXPECT_EQ(G_ispppl(nullptr, Point{0, 0, 0}), 0);
}

// A regular grid with rows along x and columns along y.
struct Grid {
    long n, m;
    std::vector<std::vector<Point>> pts;
    std::vector<Point *> rows;
    std::vector<std::vector<long>> flags;
    std::vector<long *> flag_rows;
    std::vector<std::vector<double>> dist;
    std::vector<double *> dist_rows;
    Grid(long n_, long m_, double x0, double x1, double y0, double y1) : n(n_), m(m_) {
        pts.assign(n + 1, std::vector<Point>(m + 1));
        flags.assign(n + 1, std::vector<long>(m + 1, -7));
        dist.assign(n + 1, std::vector<double>(m + 1, -7));
        for (long i = 0; i <= n; ++i) {
            for (long j = 0; j <= m; ++j)
                pts[i][j] = Point{n > 0 ? x0 + (x1 - x0) * i / n : x0,
                                  m > 0 ? y0 + (y1 - y0) * j / m : y0, 0};
            rows.push_back(pts[i].data());
            flag_rows.push_back(flags[i].data());
            dist_rows.push_back(dist[i].data());
        }
    }
};

TEST_F(InsideTests, GridFlagsAgreeWithTheWindingNumber) {
    kwtest::Random rnd(42);
    for (int shape = 0; shape < 6; ++shape) {
        Polygon poly(star(rnd, 7 + shape));
        Grid g(40, 30, -1.05, 1.05, -1.1, 1.1);
        ASSERT_EQ(G_ispgpl(poly.get(), g.rows.data(), g.n, g.m, g.flag_rows.data()), 0);
        for (long i = 0; i <= g.n; ++i) {
            for (long j = 0; j <= g.m; ++j) {
                const Point &P = g.pts[i][j];
                if (boundary_distance(poly.pts, P) < 1e-6) continue;
                EXPECT_EQ(g.flags[i][j], winding(poly.pts, P) != 0 ? 1 : 0) << P.x << " " << P.y;
            }
        }
    }
}

TEST_F(InsideTests, GridScanLinesTreatVerticesJustAboveAsBelow) {
    // A step at height 1 + 5e-8, within MTOL above the scan line y = 1: its
    // vertices count as below the line, and its horizontal leg neither
    // divides by zero nor counts as a crossing.
    Polygon poly({{0, 0, 0}, {2, 0, 0}, {2, 1 + 5e-8, 0}, {3, 1 + 5e-8, 0}, {3, 2, 0}, {0, 2, 0}});
    Grid g(2, 2, 0.5, 1.0, 0.5, 1.5);  // x 0.5, 0.75, 1; y 0.5, 1, 1.5
    ASSERT_EQ(G_ispgpl(poly.get(), g.rows.data(), g.n, g.m, g.flag_rows.data()), 0);
    EXPECT_EQ(g.pts[2][1].x, 1.0);
    EXPECT_EQ(g.pts[2][1].y, 1.0);
    EXPECT_EQ(g.flags[2][1], 1);  // (1, 1)
    for (long i = 0; i <= 2; ++i)
        for (long j = 0; j <= 2; ++j) EXPECT_EQ(g.flags[i][j], 1) << i << " " << j;
}

TEST_F(InsideTests, GridRowsOnHorizontalEdges) {
    // A vertex at the height of the scan line counts as below it: the
    // bottom edge belongs to the inside, the top edge to the outside.
    Polygon rect({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    Grid g(4, 2, -0.5, 2.5, 0.0, 1.0);  // x -0.5, 0.25, 1, 1.75, 2.5; y 0, 0.5, 1
    ASSERT_EQ(G_ispgpl(rect.get(), g.rows.data(), g.n, g.m, g.flag_rows.data()), 0);
    const long want[5][3] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}};
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 2; ++j) EXPECT_EQ(g.flags[i][j], want[i][j]) << i << " " << j;
}

TEST_F(InsideTests, GridApartFromThePolygonIsAllOutsideWithoutAllocating) {
    Polygon sq({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Grid g(3, 3, 5, 6, 0, 1);
    knotwork::detail::set_heap_failure(0);
    ASSERT_EQ(G_ispgpl(sq.get(), g.rows.data(), g.n, g.m, g.flag_rows.data()), 0);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    for (const auto &row : g.flags)
        for (long f : row) EXPECT_EQ(f, 0);
}

TEST_F(InsideTests, GridFlagsReportAnAllocationFailure) {
    Polygon sq({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Grid g(3, 3, 0, 1, 0, 1);
    const long points = kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            return G_ispgpl(sq.get(), g.rows.data(), g.n, g.m, g.flag_rows.data()) == 1;
        },
        [](long) { expect_error(15, "S_GETR1D"); });
    EXPECT_GE(points, 1);
    EXPECT_EQ(G_ispgpl(nullptr, g.rows.data(), g.n, g.m, g.flag_rows.data()), 1);
    expect_error(14, "G_ISPGPL");
}

// Distance of P from segment AB, written independently.
double segment_distance(const Point &P, const Point &A, const Point &B) {
    const Point u = kwtest::sub(B, A);
    double t = kwtest::dot3(kwtest::sub(P, A), u) / kwtest::dot3(u, u);
    t = std::fmin(1, std::fmax(0, t));
    return kwtest::dist3(P, kwtest::lerp(A, B, t));
}

TEST_F(InsideTests, GridDistancesMatchBruteForce) {
    // The polyline leaves the grid far to both sides, so the first index
    // guesses of those legs lie far outside 0..n before they are limited.
    Polygon poly({{0.1, 0.2, 0}, {50, 0.45, 0}, {0.8, 0.9, 0}, {-40, 0.6, 0}, {0.3, 0.5, 0}});
    Grid g(20, 16, 0, 1, 0, 1);
    const double tol = 0.08;
    ASSERT_EQ(G_ispgpg(poly.get(), g.rows.data(), g.n, g.m, tol, g.dist_rows.data()), 0);
    int near = 0;
    for (long i = 0; i <= g.n; ++i) {
        for (long j = 0; j <= g.m; ++j) {
            double best = DBL_MAX;
            for (size_t k = 1; k < poly.pts.size(); ++k)
                best = std::fmin(best, segment_distance(g.pts[i][j], poly.pts[k - 1], poly.pts[k]));
            if (best <= tol - 1e-12) {
                EXPECT_NEAR(g.dist[i][j], best, 1e-12) << i << " " << j;
                ++near;
            } else if (best > tol + 1e-12) {
                EXPECT_EQ(g.dist[i][j], -1) << i << " " << j;
            }
        }
    }
    EXPECT_GT(near, 20);
}

TEST_F(InsideTests, GridDistanceExactlyAtTheTolerance) {
    Polygon seg({{0, 0.25, 0}, {1, 0.25, 0}});
    Grid g(2, 2, 0, 1, 0, 1);  // (0.5, 0.5) lies 0.25 from the leg
    ASSERT_EQ(G_ispgpg(seg.get(), g.rows.data(), g.n, g.m, 0.25, g.dist_rows.data()), 0);
    EXPECT_EQ(g.dist[1][1], 0.25);
    EXPECT_EQ(g.dist[1][0], 0.25);
    EXPECT_EQ(g.dist[1][2], -1);  // (0.5, 1) lies 0.75 away
}

TEST_F(InsideTests, GridWithoutExtentIsAnError) {
    Polygon seg({{0, 0.25, 0}, {1, 0.25, 0}});
    Grid g(0, 2, 0.5, 0.5, 0, 1);  // a single row: no spacing in x
    EXPECT_EQ(G_ispgpg(seg.get(), g.rows.data(), g.n, g.m, 0.1, g.dist_rows.data()), 1);
    expect_error(14, "G_ISPGPG");
}

TEST_F(InsideTests, ClosureOfPolylinesAndNets) {
    Point pts[3] = {{0, 0, 0}, {1, 0, 0}, {1e-7, 0, 0}};  // last exactly MTOL from first
    PointPolyline pl;
    G_makppl(&pl, 2, pts);
    EXPECT_EQ(G_ispplc(&pl), 0);
    pts[2].x = 0.9e-7;
    EXPECT_EQ(G_ispplc(&pl), 1);

    // Rows 0 and 2 agree: closed in direction 1; columns 0 and 1 differ.
    Point r0[2] = {{0, 0, 0}, {0, 1, 0}}, r1[2] = {{1, 0, 0}, {1, 1, 0}},
          r2[2] = {{0, 0, 0}, {0, 1, 5e-8}};
    Point *rows[3] = {r0, r1, r2};
    PointNet net;
    G_makntl(&net, 2, 1, rows);
    EXPECT_EQ(G_isntlc(&net, 1), 1);
    EXPECT_EQ(G_isntlc(&net, 2), 0);
    EXPECT_EQ(G_isntlc(&net, 3), 0);
    r2[1].z = 2e-7;
    EXPECT_EQ(G_isntlc(&net, 1), 0);
    // Columns 0 and 1 agree in every row: closed in direction 2.
    Point c0[2] = {{0, 0, 0}, {0, 0, 0}}, c1[2] = {{1, 2, 3}, {1, 2, 3}};
    Point *crow[2] = {c0, c1};
    G_makntl(&net, 1, 1, crow);
    EXPECT_EQ(G_isntlc(&net, 2), 1);
    EXPECT_EQ(G_isntlc(&net, 1), 0);
}

TEST_F(InsideTests, SidesOfLinesAndPlanes) {
    Line L;
    G_makln2(&L, Point{1, 1, 5}, Point{2, 0, 0}, 0);  // along +x through y = 1
    EXPECT_EQ(G_lipost(&L, Point{7, 3, -9}), 1);      // left
    EXPECT_EQ(G_lipost(&L, Point{-4, 1, 2}), 1);      // on the line
    EXPECT_EQ(G_lipost(&L, Point{0, 0.5, 5}), 2);     // right
    EXPECT_EQ(G_lipost(&L, Point{0, std::nan(""), 0}), 2);

    Plane S;
    G_makpln(&S, Point{0, 0, 1}, Point{0, 0, 3});
    EXPECT_EQ(G_plpost(&S, Point{5, 5, 2}), 2);  // on the normal's side
    EXPECT_EQ(G_plpost(&S, Point{5, 5, 1}), 2);  // on the plane
    EXPECT_EQ(G_plpost(&S, Point{5, 5, 0}), 1);  // behind
}

}  // namespace
