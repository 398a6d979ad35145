// Point sets: k nearest neighbours agree with a brute-force search, the
// ordering along the fitted line merges close runs as told, and the
// minimum-area enclosing rectangle of a rectangle's corners is that
// rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;
using kwtest::expect_point_near;

class PointSets : public kwtest::GeometryTest {};

long highest(const std::vector<Point> &P) { return static_cast<long>(P.size()) - 1; }

// ---- G_poicln ---------------------------------------------------------------

// Squared xy distances from point p to every other point, ascending.
std::vector<std::pair<double, long>> brute_force(const std::vector<Point> &P, long p) {
    std::vector<std::pair<double, long>> d;
    for (long i = 0; i <= highest(P); ++i) {
        if (i == p) continue;
        const double dx = P[i].x - P[p].x, dy = P[i].y - P[p].y;
        d.push_back({dx * dx + dy * dy, i});
    }
    std::stable_sort(d.begin(), d.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return d;
}

// Checks a neighbour table row against the brute-force answer: the same
// distances, and the same points wherever the distance is not tied.
void expect_neighbours(const std::vector<Point> &P, long p, long k, const long *index,
                       const double *dist) {
    const auto want = brute_force(P, p);
    for (long e = 0; e < k; ++e) {
        EXPECT_NEAR(dist[e], std::sqrt(want[e].first), 1e-12) << "query " << p << " entry " << e;
        const bool tied = (e > 0 && want[e - 1].first == want[e].first) ||
                          (e + 1 < static_cast<long>(want.size()) && want[e + 1].first == want[e].first);
        if (!tied) {
            EXPECT_EQ(index[e], want[e].second) << "query " << p << " entry " << e;
        }
        const double dx = P[index[e]].x - P[p].x, dy = P[index[e]].y - P[p].y;
        EXPECT_NEAR(dist[e], std::sqrt(dx * dx + dy * dy), 1e-12);  // the index matches its distance
    }
}

std::vector<Point> scattered(unsigned seed, long count) {
    kwtest::Random r(seed);
    std::vector<Point> P;
    for (long i = 0; i < count; ++i) {
        // Dense clusters and sparse points mixed, so that rings of very
        // different sizes are searched.
        Point q = r.point(-10.0, 10.0);
        if (i % 3 == 0) q = Point{3.0 + 0.01 * q.x, -2.0 + 0.02 * q.y, q.z};
        P.push_back(q);
    }
    return P;
}

TEST_F(PointSets, NearestNeighboursAgreeWithBruteForce) {
    const std::vector<Point> P = scattered(11, 150);
    std::vector<long> queries;
    for (long i = 0; i <= highest(P); ++i) queries.push_back(i);
    for (double factor : {0.3, 1.0, 4.0}) {
        for (long k : {1L, 4L, 12L}) {
            long **index = nullptr;
            double **dist = nullptr;
            ASSERT_EQ(G_poicln(const_cast<Point *>(P.data()), highest(P), queries.data(),
                               highest(P), k, 1e-9, factor, &index, &dist, &stack),
                      0);
            for (long q = 0; q <= highest(P); ++q) expect_neighbours(P, q, k, index[q], dist[q]);
        }
    }
}

TEST_F(PointSets, NeighbourBoundCoversTheNextRing) {
    // The query sits near the lower border of its cell; a point just across
    // that border is far nearer than the other point of its own cell.
    std::vector<Point> P = {{0.0, 0.0, 0}, {3.0, 3.0, 0}, {1.5, 1.1, 0}, {1.9, 1.9, 0},
                            {1.5, 0.95, 0}, {0.2, 2.8, 0}, {2.8, 0.3, 0}, {0.4, 0.5, 0},
                            {2.5, 2.2, 0}};
    // With factor 1 the cells are (nearly) unit squares over [0, 3]^2:
    // query 2 lies 0.1 above the border to point 4's cell, point 3 shares
    // its cell at distance sqrt(0.8).
    long queries[] = {2, 4, 3};
    for (double factor : {0.5, 1.0, 1.3})
        for (long k : {1L, 2L}) {
            long **index;
            double **dist;
            ASSERT_EQ(G_poicln(P.data(), highest(P), queries, 2, k, 1e-6, factor, &index, &dist,
                               &stack),
                      0);
            for (long q = 0; q < 3; ++q) expect_neighbours(P, queries[q], k, index[q], dist[q]);
        }
}

TEST_F(PointSets, KEqualToNGivesEveryOtherPoint) {
    const std::vector<Point> P = scattered(5, 9);
    std::vector<long> queries = {0, 8, 3};
    long **index;
    double **dist;
    ASSERT_EQ(G_poicln(const_cast<Point *>(P.data()), 8, queries.data(), 2, 8, 1e-9, 1.0, &index,
                       &dist, &stack),
              0);
    for (long q = 0; q < 3; ++q) {
        expect_neighbours(P, queries[q], 8, index[q], dist[q]);
        std::vector<long> seen(index[q], index[q] + 8);
        std::sort(seen.begin(), seen.end());
        std::vector<long> others;
        for (long i = 0; i <= 8; ++i)
            if (i != queries[q]) others.push_back(i);
        EXPECT_EQ(seen, others);
    }
}

TEST_F(PointSets, NearDuplicatesAreNotStoredButCanBeQueried) {
    // Point 1 lies within the margin of point 0 in the same cell.
    std::vector<Point> P = {{0.0, 0.0, 0}, {0.001, 0.0, 0}, {1.0, 0.0, 0}, {0.0, 2.0, 0}};
    long queries[] = {1, 2};
    long **index;
    double **dist;
    ASSERT_EQ(G_poicln(P.data(), 3, queries, 1, 2, 0.01, 1.0, &index, &dist, &stack), 0);
    EXPECT_EQ(index[0][0], 0);
    EXPECT_NEAR(dist[0][0], 0.001, 1e-15);
    EXPECT_EQ(index[0][1], 2);
    EXPECT_NEAR(dist[0][1], 0.999, 1e-15);
    EXPECT_EQ(index[1][0], 0);  // point 1 is never a neighbour
    EXPECT_EQ(index[1][1], 3);
}

TEST_F(PointSets, FewerStoredPointsThanKEndTheSearch) {
    // Three of the four points collapse onto the first: only one other
    // point is stored for each query, so the remaining entries stay unset.
    std::vector<Point> P = {{0.0, 0.0, 0}, {1e-4, 0.0, 0}, {0.0, 1e-4, 0}, {5.0, 5.0, 0}};
    long queries[] = {0, 3};
    long **index;
    double **dist;
    ASSERT_EQ(G_poicln(P.data(), 3, queries, 1, 3, 0.01, 1.0, &index, &dist, &stack), 0);
    EXPECT_EQ(index[0][0], 3);
    EXPECT_NEAR(dist[0][0], std::sqrt(50.0), 1e-14);
    EXPECT_EQ(index[1][0], 0);
    for (long q = 0; q < 2; ++q)
        for (long e = 1; e < 3; ++e) {
            EXPECT_EQ(index[q][e], -1);
            EXPECT_EQ(dist[q][e], std::sqrt(DBL_MAX));
        }
}

TEST_F(PointSets, NeighbourArgumentErrors) {
    std::vector<Point> P = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const double nan = std::nan("");
    struct Case {
        const char *what;
        long k;
        long query;
        long m;
        double margin, factor;
    } cases[] = {
        {"k above n", 4, 0, 0, 0.1, 1.0},        {"k zero", 0, 0, 0, 0.1, 1.0},
        {"query below 0", 1, -1, 0, 0.1, 1.0},    {"query above n", 1, 4, 0, 0.1, 1.0},
        {"no query", 1, 0, -1, 0.1, 1.0},        {"zero margin", 1, 0, 0, 0.0, 1.0},
        {"negative factor", 1, 0, 0, 0.1, -1.0}, {"margin not a number", 1, 0, 0, nan, 1.0},
        {"zero factor", 1, 0, 0, 0.1, 0.0},      {"grid too large", 1, 0, 0, 0.1, 1e-9},
    };
    for (const Case &c : cases) {
        E_clrerr();
        long query = c.query;
        long **index = nullptr;
        double **dist = nullptr;
        EXPECT_EQ(G_poicln(P.data(), 3, &query, c.m, c.k, c.margin, c.factor, &index, &dist,
                           &stack),
                  1)
            << c.what;
        expect_error(14, "G_POICLN");
        EXPECT_EQ(index, nullptr) << c.what;
        EXPECT_EQ(dist, nullptr) << c.what;
    }
}

TEST_F(PointSets, NeighbourAllocationFailureIsReported) {
    const std::vector<Point> P = scattered(3, 30);
    long queries[] = {0, 7, 29};
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        long **index = nullptr;
        double **dist = nullptr;
        const short status = G_poicln(const_cast<Point *>(P.data()), 29, queries, 2, 3, 1e-9, 1.0,
                                      &index, &dist, stack);
        if (status == 1) {
            EXPECT_EQ(index, nullptr);
            EXPECT_EQ(dist, nullptr);
        }
        return status == 1;
    }, [](long) { EXPECT_EQ(std::strncmp(NERR.name, "S_GET", 5), 0); });
    EXPECT_GE(points, 7);
}

// ---- G_poiord ---------------------------------------------------------------

std::vector<double> xs(const Point *P, long last) {
    std::vector<double> x;
    for (long i = 0; i <= last; ++i) x.push_back(P[i].x);
    return x;
}

// Along the fitted line the order may run either way.
std::vector<double> ascending(std::vector<double> x) {
    if (x.size() > 1 && x.front() > x.back()) std::reverse(x.begin(), x.end());
    return x;
}

TEST_F(PointSets, CloseRunKeepsTheMemberNearestThePreviousRun) {
    std::vector<Point> P = {{2, 0, 0}, {1.001, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    Point *out = nullptr;
    long last = -1;
    ASSERT_EQ(G_poiord(P.data(), 3, 0.01, &out, &last, &stack), 0);
    ASSERT_EQ(last, 2);
    const std::vector<double> got = xs(out, last);
    // Whichever way the line runs, the run (1, 1.001) is measured against
    // the point before it: 0 when ascending (keeps 1), 2 when descending
    // (keeps 1.001).
    if (got.front() < got.back())
        EXPECT_EQ(got, (std::vector<double>{0, 1, 2}));
    else
        EXPECT_EQ(got, (std::vector<double>{2, 1.001, 0}));
}

TEST_F(PointSets, FirstRunIsMeasuredAgainstThePointAfterIt) {
    // A first run of two points takes the member nearer to the next point.
    std::vector<Point> P = {{0, 0, 0}, {0.001, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    Point base, dir;
    ASSERT_EQ(G_lsqln3(P.data(), 3, &base, &dir), 0);
    Point *out;
    long last;
    ASSERT_EQ(G_poiord(P.data(), 3, 0.01, &out, &last, &stack), 0);
    ASSERT_EQ(last, 2);
    if (dir.x > 0)
        EXPECT_EQ(xs(out, last), (std::vector<double>{0.001, 1, 2}));
    else  // the run (0, 0.001) comes last and is measured against 1
        EXPECT_EQ(xs(out, last), (std::vector<double>{2, 1, 0.001}));
}

TEST_F(PointSets, OneRunOfEveryPointKeepsItsFirstMember) {
    std::vector<Point> P = {{0.002, 0, 0}, {0, 0, 0}, {0.001, 0, 0}};
    Point base, dir;
    ASSERT_EQ(G_lsqln3(P.data(), 2, &base, &dir), 0);
    Point *out;
    long last;
    ASSERT_EQ(G_poiord(P.data(), 2, 0.01, &out, &last, &stack), 0);
    ASSERT_EQ(last, 0);
    // The first member is the point with the lowest parameter along the line.
    EXPECT_EQ(out[0].x, dir.x > 0 ? 0.0 : 0.002);
}

TEST_F(PointSets, PointsInSpaceComeOutInLineOrder) {
    kwtest::Random r(21);
    const Point B{1, 2, 3}, D{0.3, -0.5, 0.8};
    std::vector<double> t;
    for (int i = 0; i < 25; ++i) t.push_back(r.uniform(-5.0, 5.0));
    std::vector<Point> P;
    for (double s : t) P.push_back(Point{B.x + s * D.x, B.y + s * D.y, B.z + s * D.z});
    Point *out;
    long last;
    ASSERT_EQ(G_poiord(P.data(), highest(P), 1e-12, &out, &last, &stack), 0);
    ASSERT_EQ(last, highest(P));
    std::sort(t.begin(), t.end());
    std::vector<double> got;
    for (long i = 0; i <= last; ++i) got.push_back((out[i].z - B.z) / D.z);
    got = ascending(got);
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(got[i], t[i], 1e-12) << i;
}

TEST_F(PointSets, OrderingFailuresWriteNothing) {
    Point P[1] = {{1, 2, 3}};
    Point *out = nullptr;
    long last = -7;
    EXPECT_EQ(G_poiord(P, 0, 0.1, &out, &last, &stack), 1);  // one point has no line
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(last, -7);
    const std::vector<Point> Q = scattered(8, 12);
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Point *o = nullptr;
        long l = -7;
        const short status = G_poiord(const_cast<Point *>(Q.data()), 11, 0.5, &o, &l, stack);
        if (status == 1) {
            EXPECT_EQ(o, nullptr);
        }
        return status == 1;
    });
    EXPECT_GE(points, 3);
}

// ---- G_poirct ---------------------------------------------------------------

// Corners of the rectangle centred at C with half sides a (along the
// direction at angle deg) and b, counter-clockwise.
std::vector<Point> rectangle(Point C, double a, double b, double deg) {
    const double t = deg * std::acos(-1.0) / 180.0;
    const Point U{std::cos(t), std::sin(t), 0}, V{-std::sin(t), std::cos(t), 0};
    std::vector<Point> P;
    for (auto s : {std::pair<double, double>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        P.push_back(Point{C.x + s.first * a * U.x + s.second * b * V.x,
                          C.y + s.first * a * U.y + s.second * b * V.y, 0.0});
    return P;
}

// Every corner of `got` is one of `want`, and they go round in order.
void expect_same_rectangle(const Point (&got)[4], const std::vector<Point> &want, double tol) {
    long start = -1;
    for (long i = 0; i < 4; ++i)
        if (kwtest::dist3(got[0], want[i]) < tol) start = i;
    ASSERT_GE(start, 0) << "first corner (" << got[0].x << ", " << got[0].y << ") is no corner";
    // Counter-clockwise like the input, starting from any corner.
    for (long q = 0; q < 4; ++q) expect_point_near(got[q], want[(start + q) % 4], tol);
}

TEST_F(PointSets, AxisParallelRectangleIsItsOwnEnclosure) {
    std::vector<Point> P = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    Point c[4];
    double angle = -1;
    ASSERT_EQ(G_poirct(P.data(), 3, 0, 1e-8, &c[0], &c[1], &c[2], &c[3], &angle), 0);
    EXPECT_NEAR(angle, 0.0, 1e-6);
    for (int q = 0; q < 4; ++q) expect_point_near(c[q], P[q], 1e-7);
}

TEST_F(PointSets, RotatedRectangleIsFound) {
    kwtest::Random r(4);
    for (double deg : {17.0, 30.0, 63.0}) {
        std::vector<Point> P = rectangle(Point{5, -3, 0}, 1.5, 0.5, deg);
        const std::vector<Point> corners = P;
        // Points inside do not change the enclosure.
        for (int i = 0; i < 20; ++i) {
            const double s = r.uniform(-0.9, 0.9), u = r.uniform(-0.9, 0.9);
            const double t = deg * std::acos(-1.0) / 180.0;
            P.push_back(Point{5 + 1.5 * s * std::cos(t) - 0.5 * u * std::sin(t),
                              -3 + 1.5 * s * std::sin(t) + 0.5 * u * std::cos(t), 7.0});
        }
        for (short raw : {0, 1}) {
            Point c[4];
            double angle;
            ASSERT_EQ(G_poirct(P.data(), highest(P), raw, 1e-10, &c[0], &c[1], &c[2], &c[3], &angle),
                      0);
            expect_same_rectangle(c, corners, 1e-6);
            // Turning by the angle aligns the sides with the axes.
            const double r = std::fmod(angle + deg + 720.0, 90.0);
            EXPECT_NEAR(std::fmin(r, 90.0 - r), 0.0, 1e-5) << deg;
            EXPECT_EQ(c[0].z, 0.0);
        }
    }
}

TEST_F(PointSets, SquareAt45DegreesIsRefinedBetweenSamples) {
    std::vector<Point> P = rectangle(Point{0, 0, 0}, 1.0, 1.0, 45.0);
    Point c[4];
    double angle;
    ASSERT_EQ(G_poirct(P.data(), 3, 0, 1e-10, &c[0], &c[1], &c[2], &c[3], &angle), 0);
    EXPECT_NEAR(angle, 45.0, 1e-5);
    expect_same_rectangle(c, P, 1e-6);
    EXPECT_EQ(L_mmxaps(0.0), -1.0);  // no points outside a call
}

TEST_F(PointSets, RectangleErrors) {
    Point P[1] = {{0, 0, 0}};
    Point c[4];
    double angle;
    EXPECT_EQ(G_poirct(P, -1, 0, 1e-6, &c[0], &c[1], &c[2], &c[3], &angle), 1);
    expect_error(11, "G_POIRCT");
    std::vector<Point> Q = rectangle(Point{1, 1, 0}, 2.0, 1.0, 20.0);
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
        return G_poirct(Q.data(), 3, 0, 1e-6, &c[0], &c[1], &c[2], &c[3], &angle) == 1;
    });
    EXPECT_GE(points, 2);
}

}  // namespace
