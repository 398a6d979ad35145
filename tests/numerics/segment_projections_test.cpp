// Projections onto segments, parametrised polylines and the legs of
// polylines and nets: feet are perpendicular and on their leg, the nearest
// foot agrees with brute force and dense sampling, and the snapping and tie
// rules hold.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "support/geometry_checks.h"

namespace {

using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;
using kwtest::lerp;
using kwtest::sub;

class SegmentProjections : public kwtest::GeometryTest {};

TEST_F(SegmentProjections, FootOnTheLineThroughTwoPoints) {
    const Point A{0, 0, 0}, B{2, 0, 0};
    Point F;
    double t;
    ASSERT_EQ(G_prjpab(Point{3, 1, 0}, A, B, &F, &t), 0);  // the line is unbounded
    EXPECT_EQ(t, 1.5);
    expect_point_eq(F, Point{3, 0, 0});
    // Within MTOL of an end along the line: snapped to it.
    ASSERT_EQ(G_prjpab(Point{1e-8, 5, 0}, A, B, &F, &t), 0);
    EXPECT_EQ(t, 0);
    expect_point_eq(F, A);
    ASSERT_EQ(G_prjpab(Point{2 - 5e-8, -3, 1}, A, B, &F, &t), 0);
    EXPECT_EQ(t, 1);
    expect_point_eq(F, B);
    // A and B closer than MTOL: their midpoint, whatever P is.
    ASSERT_EQ(G_prjpab(Point{7, 7, 7}, Point{1, 1, 1}, Point{1, 1, 1 + 6e-8}, &F, &t), 0);
    EXPECT_EQ(t, 0);
    expect_point_eq(F, Point{1, 1, 1 + 3e-8});

    kwtest::Random rnd(51);
    for (int trial = 0; trial < 30; ++trial) {
        const Point P = rnd.point(-3, 3), C = rnd.point(-2, 2), D = rnd.point(-2, 2);
        ASSERT_EQ(G_prjpab(P, C, D, &F, &t), 0);
        expect_point_near(F, lerp(C, D, t), 1e-12);
        EXPECT_NEAR(dot3(sub(P, F), sub(D, C)), 0, 1e-12);
    }
}

// Distance from P to the nearest of dense samples of the polyline V.
double sampled_nearest(const std::vector<Point> &V, const Point &P) {
    double best = DBL_MAX;
    const int samples = 2000;
    for (size_t k = 1; k < V.size(); ++k) {
        for (int s = 0; s <= samples; ++s) {
            const double f = double(s) / samples;
            best = std::fmin(best, dist3(P, lerp(V[k - 1], V[k], f)));
        }
    }
    return best;
}

TEST_F(SegmentProjections, PolylineFootAgreesWithDenseSampling) {
    kwtest::Random rnd(52);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<Point> V(6);
        std::vector<double> par(6);
        double u0 = 0;
        for (size_t k = 0; k < V.size(); ++k) {
            V[k] = rnd.point(-2, 2);
            par[k] = u0;
            u0 += rnd.uniform(0.5, 2);
        }
        const Point P = rnd.point(-3, 3);
        Point F;
        double u, d;
        ASSERT_EQ(G_polppr(V.data(), par.data(), 5, P, &F, &u, &d), 0);
        const double best = sampled_nearest(V, P);
        EXPECT_LE(d, best + 1e-12);
        EXPECT_GE(d, best - 2e-3);
        EXPECT_NEAR(dist3(P, F), d, 1e-12);
        // u is the parameter of the foot: the point of the polyline at u.
        size_t k = 1;
        while (k + 1 < V.size() && u > par[k]) ++k;
        const double f = (u - par[k - 1]) / (par[k] - par[k - 1]);
        expect_point_near(F, lerp(V[k - 1], V[k], f), 1e-9);
    }
}

TEST_F(SegmentProjections, PolylineFootCases) {
    std::vector<Point> bend = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<double> par = {0, 1, 2};
    Point F;
    double u, d;
    // The first leg's foot (2, 0, 0) lies outside it, the second's inside.
    ASSERT_EQ(G_polppr(bend.data(), par.data(), 2, Point{2, 0.5, 0}, &F, &u, &d), 0);
    expect_point_eq(F, Point{1, 0.5, 0});
    EXPECT_EQ(u, 1.5);
    EXPECT_EQ(d, 1);
    // No foot strictly inside a leg: the nearest vertex.
    std::vector<Point> straight = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    ASSERT_EQ(G_polppr(straight.data(), par.data(), 2, Point{3, 1, 0}, &F, &u, &d), 0);
    expect_point_eq(F, Point{2, 0, 0});
    EXPECT_EQ(u, 2);
    EXPECT_DOUBLE_EQ(d, std::sqrt(2.0));
    // A point at a vertex takes that vertex's parameter.
    ASSERT_EQ(G_polppr(bend.data(), par.data(), 2, Point{1, 1, 0}, &F, &u, &d), 0);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(d, 0);
    // One vertex only.
    ASSERT_EQ(G_polppr(bend.data(), par.data(), 0, Point{0, 3, 4}, &F, &u, &d), 0);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(G_polppr(nullptr, par.data(), 2, Point{0, 0, 0}, &F, &u, &d), 1);
    expect_error(14, "G_POLPPR");
}

TEST_F(SegmentProjections, PolylineFootAtAVertexDoesNotHideANearerLeg) {
    // The first leg's carrier has its foot at the vertex (1, 0, 0), 3 away;
    // the vertex (1, 1, 0) of the next leg is 2 away and is the answer, with
    // the distance measured from P.
    std::vector<Point> bend = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<double> par = {0, 1, 2};
    Point F;
    double u, d;
    ASSERT_EQ(G_polppr(bend.data(), par.data(), 2, Point{1, 3, 0}, &F, &u, &d), 0);
    expect_point_eq(F, Point{1, 1, 0});
    EXPECT_EQ(u, 2);
    EXPECT_EQ(d, 2);
    // A later leg strictly nearer than a vertex foot on an earlier leg.
    std::vector<Point> zig = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}};
    std::vector<double> zpar = {0, 10, 20, 30};
    ASSERT_EQ(G_polppr(zig.data(), zpar.data(), 3, Point{2, 2.5, 0}, &F, &u, &d), 0);
    expect_point_eq(F, Point{2, 2, 0});
    EXPECT_EQ(u, 20);
    EXPECT_EQ(d, 0.5);
    ASSERT_EQ(G_polppr(zig.data(), zpar.data(), 3, Point{3, 2.25, 0}, &F, &u, &d), 0);
    expect_point_eq(F, Point{3, 2, 0});
    EXPECT_EQ(u, 25);
    EXPECT_EQ(d, 0.25);
}

// The nearest perpendicular foot over legs A[k] -> B[k], independently.
struct Nearest {
    bool found = false;
    double d = DBL_MAX, t = 0;
    size_t leg = 0;
};
Nearest nearest_leg(const std::vector<std::pair<Point, Point>> &legs, const Point &P) {
    Nearest best;
    for (size_t k = 0; k < legs.size(); ++k) {
        const Point u = sub(legs[k].second, legs[k].first);
        const double t = dot3(sub(P, legs[k].first), u) / dot3(u, u);
        if (t < 0 || t > 1) continue;
        const double d = dist3(P, lerp(legs[k].first, legs[k].second, t));
        if (d < best.d) best = Nearest{true, d, t, k};
    }
    return best;
}

TEST_F(SegmentProjections, PolylineLegsAgreeWithBruteForce) {
    kwtest::Random rnd(53);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<Point> Q(5);
        for (auto &q : Q) q = rnd.point(-2, 2);
        PointPolyline pl;
        G_makppl(&pl, 4, Q.data());
        std::vector<std::pair<Point, Point>> legs;
        for (size_t k = 1; k < Q.size(); ++k) legs.push_back({Q[k - 1], Q[k]});
        const Point P = rnd.point(-3, 3);
        const Nearest want = nearest_leg(legs, P);
        Point F = kwtest::sentinel_point();
        long leg = -1;
        double t = -1;
        short found = 9;
        ASSERT_EQ(G_polleg(&pl, P, &F, &leg, &t, &found), 0);
        ASSERT_EQ(found, want.found ? 1 : 0);
        if (!want.found) {
            expect_point_eq(F, kwtest::sentinel_point());
            continue;
        }
        EXPECT_EQ(leg, long(want.leg));
        EXPECT_NEAR(t, want.t, 1e-12);
        expect_point_near(F, lerp(Q[leg], Q[leg + 1], want.t), 1e-12);
    }
}

TEST_F(SegmentProjections, PolylineLegCases) {
    Point Q[3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    PointPolyline pl;
    G_makppl(&pl, 1, Q);
    Point F = kwtest::sentinel_point();
    long leg = -1;
    double t = -1;
    short found = 9;
    ASSERT_EQ(G_polleg(&pl, Point{2, 1, 0}, &F, &leg, &t, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(leg, -1);
    EXPECT_EQ(t, -1);
    expect_point_eq(F, kwtest::sentinel_point());
    ASSERT_EQ(G_polleg(&pl, Point{1, 1, 0}, &F, &leg, &t, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(leg, 0);
    EXPECT_EQ(t, 1);
    expect_point_eq(F, Point{1, 0, 0});
    // A repeated point makes a leg without direction; it is passed over.
    G_makppl(&pl, 2, Q);
    ASSERT_EQ(G_polleg(&pl, Point{0.25, 1, 0}, &F, &leg, &t, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(leg, 0);
    EXPECT_EQ(t, 0.25);
    EXPECT_EQ(G_polleg(nullptr, Point{0, 0, 0}, &F, &leg, &t, &found), 1);
    expect_error(14, "G_POLLEG");
}

TEST_F(SegmentProjections, NetLegsAgreeWithBruteForce) {
    kwtest::Random rnd(54);
    const long n = 3, m = 4;
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<std::vector<Point>> grid(n + 1, std::vector<Point>(m + 1));
        std::vector<Point *> rows;
        for (auto &row : grid) {
            for (auto &p : row) p = rnd.point(-2, 2);
            rows.push_back(row.data());
        }
        PointNet net;
        G_makntl(&net, n, m, rows.data());
        // Legs in visiting order: kind 1 by columns, then kind 2 by rows.
        std::vector<std::pair<Point, Point>> across, along;
        for (long j = 0; j <= m; ++j)
            for (long i = 0; i < n; ++i) across.push_back({grid[i][j], grid[i + 1][j]});
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j < m; ++j) along.push_back({grid[i][j], grid[i][j + 1]});
        const Point P = rnd.point(-3, 3);
        const Nearest a = nearest_leg(across, P), b = nearest_leg(along, P);
        Point F;
        long i = -1, j = -1;
        short kind = 0, found = 9;
        double t;
        ASSERT_EQ(G_netleg(&net, P, &F, &i, &j, &kind, &t, &found), 0);
        ASSERT_EQ(found, (a.found || b.found) ? 1 : 0);
        if (!found) continue;
        const bool first = a.found && (!b.found || a.d < b.d);
        EXPECT_EQ(kind, first ? 1 : 2);
        const Nearest &w = first ? a : b;
        const long wi = first ? long(w.leg) % n : long(w.leg) / m;
        const long wj = first ? long(w.leg) / n : long(w.leg) % m;
        EXPECT_EQ(i, wi);
        EXPECT_EQ(j, wj);
        EXPECT_NEAR(t, w.t, 1e-12);
        const Point &E = first ? grid[i + 1][j] : grid[i][j + 1];
        expect_point_near(F, lerp(grid[i][j], E, t), 1e-12);
        EXPECT_NEAR(dist3(P, F), w.d, 1e-12);
    }
}

TEST_F(SegmentProjections, NetLegTiesGoToTheSecondKind) {
    // net[i][j] = (i, j, 0): P at the centre is 0.5 from all four legs.
    Point r0[2] = {{0, 0, 0}, {0, 1, 0}}, r1[2] = {{1, 0, 0}, {1, 1, 0}};
    Point *rows[2] = {r0, r1};
    PointNet net;
    G_makntl(&net, 1, 1, rows);
    Point F;
    long i = -1, j = -1;
    short kind = 0, found = 0;
    double t;
    ASSERT_EQ(G_netleg(&net, Point{0.5, 0.5, 0}, &F, &i, &j, &kind, &t, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(t, 0.5);
    expect_point_eq(F, Point{0, 0.5, 0});
    // Strictly nearer a kind 1 leg (from [0][0] to [1][0]).
    ASSERT_EQ(G_netleg(&net, Point{0.5, 0.25, 0}, &F, &i, &j, &kind, &t, &found), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    expect_point_eq(F, Point{0.5, 0, 0});
    // Outside every leg's span: nothing found.
    Point keep = kwtest::sentinel_point();
    ASSERT_EQ(G_netleg(&net, Point{3, 3, 0}, &keep, &i, &j, &kind, &t, &found), 0);
    EXPECT_EQ(found, 0);
    expect_point_eq(keep, kwtest::sentinel_point());
}

}  // namespace
