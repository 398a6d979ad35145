// Point inversions that end at the nearest point also where it is no foot:
// the end of an arch seen from beyond its centre of curvature, the corner
// of a polyline, an edge and a crease of a surface, and random tables of
// curves and surfaces whose nearest points come from dense sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "queries/inversion_table.h"

namespace {

using namespace kwtest;

struct IterationLimit {
    long saved = ITLIM;
    IterationLimit() { ITLIM = 50; }
    ~IterationLimit() { ITLIM = saved; }
};

ControlPoint flat_point(double x, double y) { return ControlPoint{x, y, KW_ABSENT_Z, KW_ABSENT_W}; }

// The arch (0,0) (1,1) (2,0): C(u) = (2u, 2u(1-u)). From P = (-1, -10) the
// squared distance grows from u = 0 on (its derivative there is 2 C'(0) .
// (C(0) - P) = 2 (2, 2) . (1, 10) > 0), so the nearest point is the end
// C(0) = (0, 0), where P lies beyond the centre of curvature.
TEST(InversionAnswers, ArchEndBeyondTheCentreOfCurvature) {
    IterationLimit limit;
    TestCurve c({flat_point(0, 0), flat_point(1, 1), flat_point(2, 0)}, 2, {0, 0, 0, 1, 1, 1});
    double u = -1.0;
    Point Q = sentinel_point();
    E_clrerr();
    ASSERT_EQ(N_gprpin(c.get(), 0.001, 1e-10, 1e-10, &u, &Q, Point{-1, -10, 0}), 0);
    EXPECT_EQ(u, 0.0);
    EXPECT_NEAR(Q.x, 0.0, 1e-15);
    EXPECT_NEAR(Q.y, 0.0, 1e-15);
    EXPECT_EQ(NERR.code, 0);
}

// The polyline (0,0) (1,1) (2,0) on knots 0,0,.5,1,1 and P = (1, 2): the
// distance falls along both legs towards the corner (1, 1) at u = 0.5.
TEST(InversionAnswers, PolylineCornerFromEitherSide) {
    IterationLimit limit;
    TestCurve c({flat_point(0, 0), flat_point(1, 1), flat_point(2, 0)}, 1, {0, 0, 0.5, 1, 1});
    for (double u0 : {0.4, 0.6, 0.05, 0.95, 0.5}) {
        double u = -1.0;
        Point Q = sentinel_point();
        E_clrerr();
        ASSERT_EQ(N_gprpin(c.get(), u0, 1e-10, 1e-10, &u, &Q, Point{1, 2, 0}), 0) << u0;
        EXPECT_EQ(u, 0.5) << u0;
        EXPECT_NEAR(Q.x, 1.0, 1e-15);
        EXPECT_NEAR(Q.y, 1.0, 1e-15);
    }
}

// A cubic with a C0 knot of multiplicity 3 at 0.5 that turns a corner at
// (1, 1): the corner is nearest to P = (1, 3), and a start on either piece
// ends there.
TEST(InversionAnswers, CubicCornerKnot) {
    IterationLimit limit;
    TestCurve c({flat_point(0, 0), flat_point(0.2, 0.5), flat_point(0.6, 0.9), flat_point(1, 1),
                 flat_point(1.4, 0.9), flat_point(1.8, 0.5), flat_point(2, 0)},
                3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    for (double u0 : {0.45, 0.55, 0.3}) {
        double u = -1.0;
        Point Q = sentinel_point();
        ASSERT_EQ(N_gprpin(c.get(), u0, 1e-10, 1e-10, &u, &Q, Point{1, 3, 0}), 0) << u0;
        EXPECT_EQ(u, 0.5) << u0;
        EXPECT_NEAR(dist3(Q, Point{1, 1, 0}), 0.0, 1e-15);
    }
}

TEST(InversionAnswers, RandomCurvesEndsCornersAndFeet) {
    IterationLimit limit;
    const std::vector<TableCurve> table = curve_table(108, 3, 4096, 2000);
    int checked = 0, ends = 0, corners = 0;
    for (size_t ci = 0; ci < table.size(); ++ci) {
        const TableCurve &t = table[ci];
        Curve *c = t.curve->get();
        const double eps1 = 1e-10 * t.size;
        for (const InversionQuery &q : t.queries) {
            double u = -1.0;
            Point Q{0, 0, 0};
            E_clrerr();
            const short status = N_gprpin(c, q.u0, eps1, 1e-10, &u, &Q, q.P);
            if (q.basin) {
                EXPECT_EQ(status, 0) << "curve " << ci << " class " << q.cls << " kind " << q.kind;
                EXPECT_LE(dist3(Q, q.P), q.dRef + 1e-9 * t.size)
                    << "curve " << ci << " class " << q.cls << " kind " << q.kind;
                ++checked;
                ends += q.kind == kEnd;
                corners += q.kind == kCorner;
            }
            // The global search on the same point: always the nearest.
            double ug = -1.0;
            Point Qg{0, 0, 0};
            short found = 0;
            AllocationStack stack;
            N_inurbs(&stack);
            EXPECT_EQ(N_gprgcp(c, -1.0, eps1, 1e-10, nullptr, &ug, &Qg, &found, &stack, q.P), 0)
                << "curve " << ci;
            N_enurbs(&stack);
            EXPECT_EQ(found, 1);
            EXPECT_LE(dist3(Qg, q.P), q.dRef + 1e-9 * t.size) << "curve " << ci;
        }
    }
    // The table holds ends and corners among its nearest points.
    EXPECT_GT(checked, 300);
    EXPECT_GT(ends, 20);
    EXPECT_GT(corners, 2);
}

// S(u, v) = (2u, v, 2u(1-u)): the arch swept along y. From P = (-1, 0.5,
// -10) the nearest point is on the edge u = 0, at v = 0.5.
TEST(InversionAnswers, SurfaceEdgeBeyondTheCentreOfCurvature) {
    IterationLimit limit;
    std::vector<std::vector<ControlPoint>> rows;
    const double x[3] = {0, 1, 2}, z[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i)
        rows.push_back({plain_point(x[i], 0, z[i]), plain_point(x[i], 1, z[i])});
    TestSurface s(std::move(rows), 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
    double u = -1, v = -1;
    Point F = sentinel_point();
    E_clrerr();
    ASSERT_EQ(N_gprsin(s.get(), 0.001, 0.3, 1e-10, 1e-10, &u, &v, &F, Point{-1, 0.5, -10}), 0);
    EXPECT_EQ(u, 0.0);
    EXPECT_NEAR(v, 0.5, 1e-10);
    EXPECT_NEAR(dist3(F, Point{0, 0.5, 0}), 0.0, 1e-10);
}

// A roof: degree 1 across the ridge x = 1 (knots 0,0,.5,1,1), z = 1 - |x -
// 1|. P above the ridge: the nearest point is on the crease u = 0.5.
TEST(InversionAnswers, SurfaceCrease) {
    IterationLimit limit;
    std::vector<std::vector<ControlPoint>> rows;
    const double x[3] = {0, 1, 2}, z[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i)
        rows.push_back({plain_point(x[i], 0, z[i]), plain_point(x[i], 1, z[i])});
    TestSurface s(std::move(rows), 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1});
    for (double us : {0.4, 0.6, 0.1}) {
        double u = -1, v = -1;
        Point F = sentinel_point();
        ASSERT_EQ(N_gprsin(s.get(), us, 0.2, 1e-10, 1e-10, &u, &v, &F, Point{1, 0.7, 3}), 0)
            << us;
        EXPECT_EQ(u, 0.5) << us;
        EXPECT_NEAR(v, 0.7, 1e-10);
        EXPECT_NEAR(dist3(F, Point{1, 0.7, 1}), 0.0, 1e-10);
    }
}

TEST(InversionAnswers, RandomSurfacesEdgesCreasesAndFeet) {
    IterationLimit limit;
    const std::vector<TableSurface> table = surface_table(60, 2, 8192, 40);
    int checked = 0, edges = 0;
    for (size_t si = 0; si < table.size(); ++si) {
        const TableSurface &t = table[si];
        Surface *s = t.surface->get();
        for (const InversionQuery &q : t.queries) {
            if (!q.basin) continue;
            double u = -1, v = -1;
            Point F{0, 0, 0};
            E_clrerr();
            EXPECT_EQ(N_gprsin(s, q.u0, q.v0, 1e-10 * t.size, 1e-10, &u, &v, &F, q.P), 0)
                << "surface " << si << " class " << q.cls << " kind " << q.kind;
            EXPECT_LE(dist3(F, q.P), q.dRef + 1e-9 * t.size) << "surface " << si;
            ++checked;
            edges += q.kind == kEnd;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(edges, 10);
}

}  // namespace

namespace {

using namespace kwtest;

// A cubic of 300 spans along a helix: the global search on a curve with
// many spans agrees with dense sampling refined by ternary search.
TEST(InversionAnswers, GlobalSearchOnManySpans) {
    IterationLimit limit;
    std::vector<ControlPoint> Pw;
    for (int i = 0; i < 303; ++i)
        Pw.push_back(plain_point(std::cos(0.3 * i), std::sin(0.3 * i), 0.02 * i));
    TestCurve c(Pw, 3, clamped_uniform_knots(302, 3));
    constexpr int kDense = 30000;
    std::vector<Point> dense(kDense + 1);
    for (int i = 0; i <= kDense; ++i) dense[i] = at(c.get(), static_cast<double>(i) / kDense);
    AllocationStack stack;
    N_inurbs(&stack);
    ClosestPointCache cache;
    U_inigcp(&cache);
    for (const Point &X : {Point{0.2, -0.1, 3.0}, Point{1.5, 0.4, 5.5}, Point{-0.3, 0.9, -0.4}}) {
        int best = 0;
        for (int i = 1; i <= kDense; ++i)
            if (dist3(dense[i], X) < dist3(dense[best], X)) best = i;
        const double t = ternary(c.get(), X, std::max(best - 1, 0) / double(kDense),
                                 std::min(best + 1, kDense) / double(kDense));
        const double reference = std::min(curve_distance(c.get(), t, X), dist3(dense[best], X));
        double u = -1.0;
        Point Q{0, 0, 0};
        short found = 0;
        ASSERT_EQ(N_gprgcp(c.get(), -1.0, 1e-10, 1e-10, &cache, &u, &Q, &found, &stack, X), 0);
        EXPECT_EQ(found, 1);
        EXPECT_LE(dist3(Q, X), reference + 1e-9);
        EXPECT_EQ(cache.spans, 300);
    }
    N_enurbs(&stack);
}

}  // namespace
