// Curve bending towards a straight bend curve y = 2 seen from the origin:
// with L = 1 a region control point lands where its ray meets y = 2 (x / y
// kept), a point on the bend curve stays, and the parts outside the region
// move rigidly (their mutual distances kept).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestCurve;
using kwtools::Stack;

class BendTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

ControlPoint flat_point(double x, double y) { return ControlPoint{x, y, KW_ABSENT_Z, KW_ABSENT_W}; }

// The bend curve: the segment y = 2 from x = -20 to 20 (2-D, degree 1).
TestCurve bend_line(double x0 = -20, double x1 = 20) {
    return TestCurve({flat_point(x0, 2), flat_point(x1, 2)}, 1, {0, 0, 1, 1});
}

// A 2-D cubic above the origin, between y = 0.8 and 1.4.
TestCurve arch(short p = 3) {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= 8; ++i)
        P.push_back(flat_point(-3.0 + 0.75 * i, 0.8 + 0.3 * std::sin(0.7 * i) + 0.05 * i));
    return TestCurve(std::move(P), p, kwtest::clamped_uniform_knots(8, p));
}

struct Bend {
    double u1 = 0, u2 = 1;
    long nk = 0;
    Point O{0, 0, 0};
    double L = 1.0, tol = 1e-6;
    short mode = 1, refine = 1;
    long k1 = -1, k2 = -1;
    short run(Curve *in, Curve *bend, Curve *out, AllocationStack *sin, AllocationStack *sout) {
        return N_shacbe(in, u1, u2, nk, bend, O, L, tol, mode, refine, &k1, &k2, out, sin, sout);
    }
};

double gap2(const ControlPoint &a, const ControlPoint &b) {
    return std::hypot(a.wx - b.wx, a.wy - b.wy);
}

// The control points 0..before-1 and after..n keep their mutual distances.
void expect_rigid_parts(const Curve &in, const Curve &out, long before, long after) {
    const long n = in.pol->n;
    for (auto range : {std::pair<long, long>{0, before - 1}, std::pair<long, long>{after, n}})
        for (long i = range.first; i <= range.second; ++i)
            for (long j = i + 1; j <= range.second; ++j)
                EXPECT_NEAR(gap2(out.pol->Pw[i], out.pol->Pw[j]),
                            gap2(in.pol->Pw[i], in.pol->Pw[j]), 1e-9)
                    << i << "," << j;
}

TEST_F(BendTest, WholeCurveLandsOnTheBendCurve) {
    TestCurve base = arch();
    TestCurve line = bend_line();
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    Curve out;
    U_inicur(&out);
    Bend b;
    b.refine = 0;
    ASSERT_EQ(b.run(&in, line.get(), &out, stack, stack), 0);
    EXPECT_EQ(b.k1, 0);
    EXPECT_EQ(b.k2, in.pol->n + in.p + 1);
    for (long i = 0; i <= out.pol->n; ++i) {
        const ControlPoint &P = in.pol->Pw[i];
        const ControlPoint &Q = out.pol->Pw[i];
        EXPECT_NEAR(Q.wy, 2.0, 1e-9) << i;
        EXPECT_NEAR(Q.wx / Q.wy, P.wx / P.wy, 1e-9) << i;
        EXPECT_EQ(Q.wz, KW_ABSENT_Z);
    }
}

TEST_F(BendTest, PointOnTheBendCurveStays) {
    TestCurve base = arch();
    base.points()[4] = flat_point(0.3, 2.0);
    TestCurve line = bend_line();
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    Bend b;
    b.refine = 0;
    b.L = 2.5;
    ASSERT_EQ(b.run(&in, line.get(), &in, stack, stack), 0);
    EXPECT_NEAR(in.pol->Pw[4].wx, 0.3, 1e-9);
    EXPECT_NEAR(in.pol->Pw[4].wy, 2.0, 1e-9);
}

TEST_F(BendTest, RegionBendsAndEndsMoveRigidly) {
    TestCurve base = arch();
    TestCurve line = bend_line();
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    Curve out;
    U_inicur(&out);
    Bend b;
    b.u1 = 0.35;
    b.u2 = 0.65;
    ASSERT_EQ(b.run(&in, line.get(), &out, stack, stack), 0);
    const long n = in.pol->n, p = in.p;
    ASSERT_GT(b.k1, 1);
    ASSERT_LT(b.k2 - p, n);
    for (long i = b.k1; i < b.k2 - p; ++i) EXPECT_NEAR(out.pol->Pw[i].wy, 2.0, 1e-9) << i;
    expect_rigid_parts(in, out, b.k1, b.k2 - p);
    // Mode 2 twice gives the mode-1 result again.
    const std::vector<ControlPoint> first = kwtools::points_of(&out);
    b.mode = 2;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(b.run(&in, line.get(), &out, stack, stack), 0);
        for (long i = 0; i <= n; ++i) EXPECT_TRUE(kwtools::same_bits(out.pol->Pw[i], first[i]));
    }
    // Mode 3 keeps the knots at u1 and u2 and those outside the region.
    const std::vector<double> before = kwtools::knots_of(&out);
    const long m = out.knt->m;
    b.mode = 3;
    b.tol = 1e-2;
    ASSERT_EQ(b.run(&in, line.get(), &out, stack, stack), 0);
    const std::vector<double> after = kwtools::knots_of(&out);
    EXPECT_LT(out.knt->m, m);
    const long removed = m - out.knt->m;
    for (long i = 0; i <= b.k1; ++i) EXPECT_EQ(after[i], before[i]) << i;
    for (long i = b.k2 - 1; i <= m; ++i) EXPECT_EQ(after[i - removed], before[i]) << i;
    EXPECT_NE(std::find(after.begin(), after.end(), 0.35), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), 0.65), after.end());
}

TEST_F(BendTest, InPlaceEqualsSeparate) {
    TestCurve base = arch();
    TestCurve line = bend_line();
    Stack stack;
    Curve a = kwtools::copy_on(base.get(), stack);
    Curve c = kwtools::copy_on(base.get(), stack);
    Curve out;
    U_inicur(&out);
    Bend b1, b2;
    b1.u1 = b2.u1 = 0.22;
    b1.u2 = b2.u2 = 0.81;
    b1.L = b2.L = 0.6;
    ASSERT_EQ(b1.run(&a, line.get(), &out, stack, stack), 0);
    ASSERT_EQ(b2.run(&c, line.get(), &c, stack, stack), 0);
    for (long i = 0; i <= c.pol->n; ++i) {
        EXPECT_NEAR(c.pol->Pw[i].wx, out.pol->Pw[i].wx, 1e-12) << i;
        EXPECT_NEAR(c.pol->Pw[i].wy, out.pol->Pw[i].wy, 1e-12) << i;
    }
}

TEST_F(BendTest, DegreeOneComesBackQuadratic) {
    TestCurve base = arch(1);
    TestCurve line = bend_line();
    for (short refine : {0, 1}) {
        Stack stack;
        Curve in = kwtools::copy_on(base.get(), stack);
        Bend b;
        b.refine = refine;
        b.u1 = 0.3;
        b.u2 = 0.7;
        ASSERT_EQ(b.run(&in, line.get(), &in, stack, stack), 0);
        EXPECT_EQ(in.p, 2);
    }
}

TEST_F(BendTest, Refusals) {
    TestCurve base = arch();
    TestCurve line = bend_line();
    TestCurve short_line = bend_line(-0.5, 0.5);
    Stack stack;
    // A ray that misses the bend curve: 14, out keeps the prepared copy.
    {
        Curve in = kwtools::copy_on(base.get(), stack);
        Curve out;
        U_inicur(&out);
        Bend b;
        EXPECT_EQ(b.run(&in, short_line.get(), &out, stack, stack), 1);
        kwtools::expect_error(14, "N_SHACBE");
        ASSERT_EQ(out.pol->n, in.pol->n);
        for (long i = 0; i <= in.pol->n; ++i)
            EXPECT_TRUE(kwtools::same_bits(out.pol->Pw[i], in.pol->Pw[i]));
    }
    // Stale indices in mode 2, and a centre on a control point.
    Curve in = kwtools::copy_on(base.get(), stack);
    Curve out;
    U_inicur(&out);
    Bend b;
    b.u1 = 0.3;
    b.u2 = 0.7;
    ASSERT_EQ(b.run(&in, line.get(), &out, stack, stack), 0);
    const long n = in.pol->n, p = in.p;
    b.mode = 2;
    struct Case {
        long k1, k2;
    } stale[] = {{b.k1, n + p + 2}, {n + 2, n + p + 1}, {-1, b.k2}, {b.k1, b.k1 + p - 1}};
    for (const Case &c : stale) {
        Bend s = b;
        s.k1 = c.k1;
        s.k2 = c.k2;
        E_clrerr();
        EXPECT_EQ(s.run(&in, line.get(), &out, stack, stack), 1);
        kwtools::expect_error(14, "N_SHACBE");
    }
    EXPECT_EQ(b.run(&in, line.get(), &in, stack, stack), 1);
    kwtools::expect_error(14, "N_SHACBE");
    Bend centre = b;
    const ControlPoint &X = in.pol->Pw[b.k1 + 1];
    centre.O = Point{X.wx, X.wy, 0};
    EXPECT_EQ(centre.run(&in, line.get(), &out, stack, stack), 1);
    kwtools::expect_error(14, "N_SHACBE");
    Bend mode = b;
    mode.mode = 0;
    EXPECT_EQ(mode.run(&in, line.get(), &out, stack, stack), 1);
    kwtools::expect_error(13, "N_SHACBE");
    // A least knot count no list can hold: refused by its allocation,
    // before the curve is refined again.
    Bend huge = b;
    huge.mode = 1;
    huge.nk = LONG_MAX;
    const long m = in.knt->m;
    EXPECT_EQ(huge.run(&in, line.get(), &out, stack, stack), 1);
    kwtools::expect_error(15, "S_GETR1D");
    EXPECT_EQ(in.knt->m, m);
}

// Without refinement the region [u1, u2] must hold p + 1 control points:
// fewer are refused with 14 (the rigid parts would overlap); otherwise the
// parts before u1 and after u2 keep their mutual distances.
TEST_F(BendTest, UnrefinedRegionsHoldEnoughPointsOrAreRefused) {
    TestCurve line = bend_line();
    const struct {
        short p;
        double u1, u2;
    } cases[] = {{3, 0.45, 0.55}, {3, 0.22, 0.81}, {3, 0.05, 0.95}, {3, 0.0, 0.81},
                 {3, 0.2, 1.0},   {2, 0.3, 0.5},   {2, 0.1, 0.9},   {2, 0.15, 0.7},
                 {4, 0.0, 0.5},   {4, 0.3, 0.6}};
    int refused = 0, bent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << ": " << c.u1 << ".." << c.u2);
        TestCurve base = arch(c.p);
        Stack stack;
        Curve in = kwtools::copy_on(base.get(), stack);
        Curve out;
        U_inicur(&out);
        Bend b;
        b.refine = 0;
        b.u1 = c.u1;
        b.u2 = c.u2;
        const long n = in.pol->n, m = in.knt->m;
        const double *U = in.knt->U;
        // The spans of u1 and u2 read off the knots: the last index with
        // U[s] <= u below the end, 0 and n + p + 1 at the ends.
        auto span = [&](double u) {
            long s = c.p;
            while (s + 1 <= n && U[s + 1] <= u) ++s;
            return s;
        };
        const long k1 = c.u1 == U[0] ? 0 : span(c.u1);
        const long k2 = c.u2 == U[m] ? n + c.p + 1 : span(c.u2);
        E_clrerr();
        const short status = b.run(&in, line.get(), &out, stack, stack);
        if (k2 - c.p - k1 < c.p + 1) {
            EXPECT_EQ(status, 1);
            kwtools::expect_error(14, "N_SHACBE");
            ++refused;
            continue;
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(b.k1, k1);
        EXPECT_EQ(b.k2, k2);
        expect_rigid_parts(in, out, k1, k2 - c.p);
        ++bent;
    }
    EXPECT_GT(refused, 3);
    EXPECT_GT(bent, 2);
}

TEST_F(BendTest, HeapFailure) {
    TestCurve base = arch();
    TestCurve line = bend_line();
    Curve in, out;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *stack) {
            in = kwtools::copy_on(base.get(), stack);
            U_inicur(&out);
        },
        [&](AllocationStack *stack) {
            Bend b;
            b.u1 = 0.3;
            b.u2 = 0.7;
            return b.run(&in, line.get(), &out, stack, stack);
        },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << k;
            EXPECT_EQ(NERR.code, 15) << k << NERR.name;
        });
}

}  // namespace
