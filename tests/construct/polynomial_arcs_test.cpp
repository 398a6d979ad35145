// Polynomial arcs and circles: the size table, the arc builder with held
// end points and tangents, and the circle entry point joining the two.
#include <gtest/gtest.h>

#include <cmath>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class PolynomialArcs : public ConstructTest {
protected:
    Frame f;

    // The derivative of the arc point r (cos t X + sin t Y), t = a + u (b - a)
    // in radians, with respect to u at angle `at` (degrees).
    Point arc_derivative(double r, double a, double b, double at) const {
        const double s = rad(b - a), t = rad(at);
        return scale(r * s, add(scale(-std::sin(t), f.X), scale(std::cos(t), f.Y)));
    }
};

// End derivatives of a clamped curve from its control points and knots.
Point start_derivative(const Curve &c) {
    const double *U = c.knt->U;
    const Point P0 = point_of(c.pol->Pw[0]), P1 = point_of(c.pol->Pw[1]);
    return scale(c.p / (U[c.p + 1] - U[0]), sub(P1, P0));
}

Point end_derivative(const Curve &c) {
    const double *U = c.knt->U;
    const long n = c.pol->n, m = c.knt->m;
    const Point Pn = point_of(c.pol->Pw[n]), Pm = point_of(c.pol->Pw[n - 1]);
    return scale(c.p / (U[m] - U[m - c.p - 1]), sub(Pn, Pm));
}

// Whether v points along w: parallel within tol (relative) and the same way.
void expect_along(const Point &v, const Point &w, double tol) {
    EXPECT_LT(norm3(cross3(v, w)), tol * norm3(v) * norm3(w));
    EXPECT_GT(dot3(v, w), 0.0);
}

struct TableCase {
    short p;
    double angle, tol;
    long n;
};

// Grid values, a value inside a cell rounded up, and the clamped tolerances.
const TableCase kTable[] = {
    {2, 360, 1, 15},     {3, 45, 0.01, 4},   {4, 360, 0.5, 9},  {3, 67.5, 1e-3, 7},
    {2, 360, 1e-7, 211}, {3, 360, 1e-7, 140}, {3, 360, 5, 7},    {2, 45, 1e-5, 30},
    {4, 90, 1e-6, 12},   {2, 22.5, 1, 3},     {3, 360, 1, 7},    {4, 0.001, 1, 4},
};

TEST_F(PolynomialArcs, TableCounts) {
    for (const TableCase &c : kTable) {
        SCOPED_TRACE(testing::Message() << c.p << " " << c.angle << " " << c.tol);
        SurfaceFunction table;
        U_inisfn(&table);
        long n = -1;
        ASSERT_EQ(N_appcu1(c.tol, c.angle, c.p, 0, &n, &table, &stack), 0);
        EXPECT_EQ(n, c.n);
        EXPECT_TRUE(U_issfnn(&table));  // built for the call alone
    }
}

TEST_F(PolynomialArcs, KeptTableIsReadWhateverTheDegree) {
    SurfaceFunction table;
    U_inisfn(&table);
    long n = -1;
    ASSERT_EQ(N_appcu1(0.5, 360, 4, 1, &n, &table, &stack), 0);
    EXPECT_EQ(n, 9);
    ASSERT_FALSE(U_issfnn(&table));
    ASSERT_EQ(N_appcu1(1.0, 360, 4, 1, &n, &table, &stack), 0);
    EXPECT_EQ(n, 7);
    // The degree-4 table read with p = 2: the degree-4 count (degree 2 has 15).
    ASSERT_EQ(N_appcu1(1.0, 360, 2, 0, &n, &table, &stack), 0);
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(U_issfnn(&table));
    // Only the clamping follows p: 1e-6 becomes 1e-5 (degree-4 value 26).
    ASSERT_EQ(N_appcu1(1e-6, 360, 2, 0, &n, &table, &stack), 0);
    EXPECT_EQ(n, 26);
}

TEST_F(PolynomialArcs, TableRefusesBadAngleAndDegree) {
    const struct {
        double angle;
        short p;
    } bad[] = {{0, 3}, {360.0001, 3}, {-10, 2}, {NAN, 2}, {90, 5}, {90, 1}};
    for (const auto &b : bad) {
        SurfaceFunction table;
        U_inisfn(&table);
        long n = -7;
        E_clrerr();
        EXPECT_EQ(N_appcu1(0.1, b.angle, b.p, 0, &n, &table, &stack), 1);
        expect_error(14, "N_APPCU1");
        EXPECT_EQ(n, -7);
    }
}

// A curve built from the table's size stays within the tolerance at the
// coarse columns; the finer ones are measured in a separate report.
TEST_F(PolynomialArcs, TableSizesMeetTheirTolerance) {
    const double r = 3.0;
    const double tols[] = {1e-3, 0.01, 0.1, 1.0};
    for (short p = 2; p <= 4; ++p)
        for (int row = 1; row <= 8; ++row)
            for (double tol : tols) {
                SCOPED_TRACE(testing::Message() << p << " " << 45 * row << " " << tol);
                Curve c = fresh();
                ASSERT_EQ(N_appcir(r, 10, 10 + 45 * row, nullptr, nullptr, p, tol, 2, &c, &stack,
                                   f.Q, f.X, f.Y),
                          0);
                EXPECT_LE(radial_deviation(&c, f.Q, r, 4000), 0.01 * tol * r);
            }
}

// Every degree, sweep and tolerance, the finest columns and beyond the
// table included: the largest radial deviation by dense sampling stays
// within the tolerance.
TEST_F(PolynomialArcs, CirclesMeetTheirToleranceAtEveryColumn) {
    const double r = 1.0;
    const double tols[] = {1.0, 0.1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
    for (short p = 2; p <= 4; ++p)
        for (double sweep : {360.0, 90.0, 30.0})
            for (double tol : tols) {
                SCOPED_TRACE(testing::Message() << "p " << p << " sweep " << sweep << " tol "
                                                << tol);
                Curve c = fresh();
                ASSERT_EQ(N_appcir(r, 0, sweep, nullptr, nullptr, p, tol, 2, &c, &stack, f.Q, f.X,
                                   f.Y),
                          0);
                const long spans = c.pol->n - p + 1;
                EXPECT_LE(radial_deviation(&c, f.Q, r, 40 * spans), 0.01 * tol * r);
            }
}

TEST_F(PolynomialArcs, ArcKeepsEndPointsAndTangents) {
    const double r = 2.0, a = 20, b = 150;
    const Point S = f.at(r, a), E = f.at(r, b);
    const Point T0 = arc_derivative(r, a, b, a), T1 = arc_derivative(r, a, b, b);
    const struct {
        short p;
        long n;
    } cases[] = {{2, 2}, {2, 3}, {2, 9}, {3, 3}, {3, 4}, {3, 10}, {4, 4}, {4, 5}, {4, 8}};
    short last_p = 0;
    double last_dev = 0.0;
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.p << " " << k.n);
        Curve c = fresh();
        ASSERT_EQ(N_appcu2(r, a, b, k.p, k.n, &c, &stack, f.Q, f.X, f.Y, S, E), 0);
        EXPECT_EQ(c.p, k.p);
        EXPECT_EQ(c.pol->n, k.n);
        EXPECT_EQ(c.knt->U[0], 0.0);
        EXPECT_EQ(c.knt->U[c.knt->m], 1.0);
        expect_point_eq(point_of(c.pol->Pw[0]), S);
        expect_point_eq(point_of(c.pol->Pw[k.n]), E);
        expect_along(start_derivative(c), T0, 1e-12);
        expect_along(end_derivative(c), T1, 1e-12);
        if (k.p > 2) {
            expect_point_near(start_derivative(c), T0, 1e-10);
            expect_point_near(end_derivative(c), T1, 1e-10);
        }
        // Within one degree, more control points keep closer to the circle.
        const double dev = radial_deviation(&c, f.Q, r, 2000);
        if (k.p == last_p) {
            EXPECT_LT(dev, 0.2 * last_dev);
        }
        last_p = k.p;
        last_dev = dev;
        EXPECT_NEAR(angle_gap(f.angle(curve_at(&c, 0.5)), 0.5 * (a + b)), 0.0, 2.0);
    }
}

TEST_F(PolynomialArcs, HermiteAndCornerArcs) {
    const double r = 1.5;
    // Degree 3, n = 3: inner points start + T0/3 and end - T1/3.
    Curve c = fresh();
    const Point S = f.at(r, 30), E = f.at(r, 100);
    ASSERT_EQ(N_appcu2(r, 30, 100, 3, 3, &c, &stack, f.Q, f.X, f.Y, S, E), 0);
    expect_point_near(point_of(c.pol->Pw[1]), add(S, scale(1.0 / 3, arc_derivative(r, 30, 100, 30))),
                      1e-13);
    expect_point_near(point_of(c.pol->Pw[2]),
                      sub(E, scale(1.0 / 3, arc_derivative(r, 30, 100, 100))), 1e-13);
    // Degree 2, n = 2 over 90 degrees: the tangent corner.
    Curve q = fresh();
    ASSERT_EQ(N_appcu2(r, 0, 90, 2, 2, &q, &stack, f.Q, f.X, f.Y, f.at(r, 0), f.at(r, 90)), 0);
    expect_point_near(point_of(q.pol->Pw[1]), add(f.Q, scale(r, add(f.X, f.Y))), 1e-13);
    EXPECT_EQ(knots_of(&q), (std::vector<double>{0, 0, 0, 1, 1, 1}));
}

TEST_F(PolynomialArcs, ArcAnglesAndFullCircles) {
    const double r = 1.0;
    // a > b: the 90-degree arc from 300 to 390.
    Curve c = fresh();
    ASSERT_EQ(N_appcu2(r, 300, 30, 3, 6, &c, &stack, f.Q, f.X, f.Y, f.at(r, 300), f.at(r, 30)), 0);
    for (double u : dense(0.0, 1.0, 40)) {
        const double g = angle_gap(f.angle(curve_at(&c, u)), 300 + 90 * u);
        EXPECT_NEAR(g, 0.0, 0.5) << u;
    }
    expect_along(start_derivative(c), arc_derivative(r, 300, 390, 300), 1e-12);
    // a = b and a sweep of 359.99995 both close: end tangent = start tangent.
    for (double b : {45.0, 45.0 + 359.99995}) {
        Curve full = fresh();
        const Point S = f.at(r, 45);
        ASSERT_EQ(N_appcu2(r, 45, b, 4, 14, &full, &stack, f.Q, f.X, f.Y, S, S), 0);
        expect_point_eq(point_of(full.pol->Pw[14]), S);
        expect_point_near(end_derivative(full), start_derivative(full), 1e-10);
        expect_point_near(start_derivative(full), arc_derivative(r, 45, 405, 45), 1e-10);
        EXPECT_NEAR(angle_gap(f.angle(curve_at(&full, 0.5)), 225), 0.0, 0.1);
        EXPECT_LT(radial_deviation(&full, f.Q, r, 4000), 1e-5);
    }
}

TEST_F(PolynomialArcs, ArcErrors) {
    const Point S = f.at(1, 0), E = f.at(1, 90), zero{0, 0, 0};
    const struct {
        double r, a, b;
        short p;
        long n;
        Point X;
    } bad[] = {
        {1, 0, 90, 1, 4, f.X},  {1, 0, 90, 5, 6, f.X},   {1, 0, 90, 3, 2, f.X},
        {0, 0, 90, 3, 4, f.X},  {-1, 0, 90, 3, 4, f.X},  {1, 0, 90, 3, 4, zero},
        {1, 0, 180, 2, 2, f.X}, {1, 0, 0, 2, 2, f.X},    {1, NAN, 90, 3, 4, f.X},
        {1, 0, 90, 3, 1L << 41, f.X}, {INFINITY, 0, 90, 3, 4, f.X},
    };
    for (const auto &k : bad) {
        SCOPED_TRACE(testing::Message() << k.r << " " << k.b << " " << k.p << " " << k.n);
        Curve c = fresh();
        E_clrerr();
        EXPECT_EQ(N_appcu2(k.r, k.a, k.b, k.p, k.n, &c, &stack, f.Q, k.X, f.Y, S, E), 1);
        expect_error(14, "N_APPCU2");
    }
    Curve c = fresh();
    EXPECT_EQ(N_appcu2(1, 0, 90, 3, 4, &c, &stack, f.Q, f.X, zero, S, E), 1);
    expect_error(14, "N_APPCU2");
}

TEST_F(PolynomialArcs, CircleEntryPoint) {
    // a > b: the 20-degree arc through angle 0.
    Curve c = fresh();
    ASSERT_EQ(N_appcir(2.0, 350, 10, nullptr, nullptr, 3, 1e-3, 2, &c, &stack, f.Q, f.X, f.Y), 0);
    expect_point_near(point_of(c.pol->Pw[0]), f.at(2.0, 350), 1e-14);
    expect_point_near(point_of(c.pol->Pw[c.pol->n]), f.at(2.0, 10), 1e-14);
    EXPECT_NEAR(angle_gap(f.angle(curve_at(&c, 0.5)), 0.0), 0.0, 1e-3);
    // Distance tolerance 0.01 at r = 10 is 0.1 percent: n = 10 for a cubic circle.
    Curve full = fresh();
    ASSERT_EQ(N_appcir(10, 0, 360, nullptr, nullptr, 3, 0.01, 1, &full, &stack, f.Q, f.X, f.Y), 0);
    EXPECT_EQ(full.pol->n, 10);
    expect_point_eq(point_of(full.pol->Pw[10]), point_of(full.pol->Pw[0]));
    expect_point_near(end_derivative(full), start_derivative(full), 1e-9);
    EXPECT_LE(radial_deviation(&full, f.Q, 10, 20000), 0.01);
    // Degree 3 over 45 degrees at 1 percent: one Hermite segment.
    Curve one = fresh();
    ASSERT_EQ(N_appcir(1, 0, 45, nullptr, nullptr, 3, 1, 2, &one, &stack, f.Q, f.X, f.Y), 0);
    EXPECT_EQ(one.pol->n, 3);
    // Given end points off the circle are the exact ends.
    Point S{5, 5, 5}, E{-1, 2, 3};
    Curve given = fresh();
    ASSERT_EQ(N_appcir(1, 0, 90, &S, &E, 4, 0.1, 2, &given, &stack, f.Q, f.X, f.Y), 0);
    expect_point_eq(point_of(given.pol->Pw[0]), S);
    expect_point_eq(point_of(given.pol->Pw[given.pol->n]), E);
}

TEST_F(PolynomialArcs, CircleErrors) {
    const Point zero{0, 0, 0};
    const struct {
        double r, a, b;
        short p;
        Point Y;
        const char *name;
    } bad[] = {
        {1, 0, 400, 3, f.Y, "N_APPCU1"}, {1, 30, 30, 3, f.Y, "N_APPCIR"},
        {0, 0, 90, 3, f.Y, "N_APPCIR"},  {1, 0, 90, 1, f.Y, "N_APPCIR"},
        {1, 0, 90, 5, f.Y, "N_APPCIR"},  {1, 0, 90, 3, zero, "N_APPCIR"},
        {INFINITY, 0, 90, 3, f.Y, "N_APPCIR"},
    };
    for (const auto &k : bad) {
        SCOPED_TRACE(testing::Message() << k.r << " " << k.b << " " << k.p);
        Curve c = fresh();
        E_clrerr();
        EXPECT_EQ(N_appcir(k.r, k.a, k.b, nullptr, nullptr, k.p, 1, 2, &c, &stack, f.Q, f.X, k.Y),
                  1);
        expect_error(14, k.name);
    }
}

TEST_F(PolynomialArcs, HeapFailures) {
    Frame g;
    for (short keep : {short(0), short(1)}) {
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      SurfaceFunction table;
                      U_inisfn(&table);
                      long n = 0;
                      const bool failed = N_appcu1(0.3, 200, 3, keep, &n, &table, st) == 1;
                      if (keep != 1) {
                          EXPECT_TRUE(U_issfnn(&table));
                      }
                      return failed;
                  }),
                  0);
    }
    const struct {
        short p;
        long n;
    } arcs[] = {{2, 2}, {2, 5}, {3, 3}, {3, 7}, {4, 4}, {4, 7}};
    for (const auto &k : arcs) {
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      Curve c;
                      U_inicur(&c);
                      return N_appcu2(1, 0, 90, k.p, k.n, &c, st, g.Q, g.X, g.Y, g.at(1, 0),
                                      g.at(1, 90)) == 1;
                  }),
                  0);
    }
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  Curve c;
                  U_inicur(&c);
                  return N_appcir(1, 0, 300, nullptr, nullptr, 4, 1e-3, 2, &c, st, g.Q, g.X,
                                  g.Y) == 1;
              }),
              0);
}

}  // namespace
