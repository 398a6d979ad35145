// Polynomial derivatives and Newton roots, quadratic roots with their zero
// thresholds, binomial rows and triangles, and power-form points.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/internal.h"

namespace {

// ---- derivatives ----------------------------------------------------------

TEST(PolyDerivatives, TaylorValuesOfKnownPolynomials) {
    double a[] = {1.0, 2.0, 3.0};  // 1 + 2x + 3x^2
    double d[3];
    M_polder(a, 2, 2.0, 2, d);
    EXPECT_DOUBLE_EQ(d[0], 17.0);
    EXPECT_DOUBLE_EQ(d[1], 14.0);
    EXPECT_DOUBLE_EQ(d[2], 6.0);

    // (x - 1)^4 at x = 3: 2^4, 4 2^3, 12 2^2, 24 2, 24, and zeros above the
    // degree.
    double b[] = {1.0, -4.0, 6.0, -4.0, 1.0};
    double e[7];
    for (double &v : e) v = 99.0;
    M_polder(b, 4, 3.0, 6, e);
    const double expected[] = {16.0, 32.0, 48.0, 48.0, 24.0, 0.0, 0.0};
    for (int j = 0; j < 7; ++j) EXPECT_DOUBLE_EQ(e[j], expected[j]) << "order " << j;
}

TEST(PolyDerivatives, AgreeWithCentralDifferences) {
    double a[] = {0.5, -1.0, 0.25, 2.0, -0.75};
    const double x = 0.7;
    const double h = 1e-5;
    double d[2], dp[2], dm[2];
    M_polder(a, 4, x, 1, d);
    M_polder(a, 4, x + h, 0, dp);
    M_polder(a, 4, x - h, 0, dm);
    EXPECT_NEAR(d[1], (dp[0] - dm[0]) / (2 * h), 1e-8);
}

// ---- Newton root ------------------------------------------------------------

TEST(PolyNewton, ConvergesToTheSquareRootOfTwo) {
    double a[] = {-2.0, 0.0, 1.0};
    double root = 0.0;
    ASSERT_EQ(M_polnew(a, 2, 1.0, 0.0, 2.0, 1e-12, &root), 0);
    EXPECT_NEAR(root, std::sqrt(2.0), 1e-9);
}

TEST(PolyNewton, StepsAreClampedToTheBounds) {
    // The root sqrt(2) lies above hi: every step is cut back to hi, which
    // then counts as converged (the step no longer moves).
    double a[] = {-2.0, 0.0, 1.0};
    double root = 0.0;
    ASSERT_EQ(M_polnew(a, 2, 1.0, 0.0, 1.2, 1e-12, &root), 0);
    EXPECT_DOUBLE_EQ(root, 1.2);

    // A start outside the bounds whose value is already below tol is kept.
    double b[] = {-4.0, 0.0, 1.0};
    ASSERT_EQ(M_polnew(b, 2, 2.0, 3.0, 5.0, 1e-12, &root), 0);
    EXPECT_DOUBLE_EQ(root, 2.0);
}

TEST(PolyNewton, FailuresLeaveTheRootUnwritten) {
    double a[] = {1.0, 0.0, 1.0};  // x^2 + 1: no real root
    double root = 42.0;

    E_clrerr();
    EXPECT_EQ(M_polnew(a, 2, 0.0, -10.0, 10.0, 1e-12, &root), 1);  // p'(0) = 0
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_POLNEW");
    EXPECT_EQ(root, 42.0);

    E_clrerr();
    EXPECT_EQ(M_polnew(a, 2, 0.5, -10.0, 10.0, 1e-12, &root), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_STREQ(NERR.name, "M_POLNEW");
    EXPECT_EQ(root, 42.0);
}

// ---- quadratic roots ----------------------------------------------------------

class QuadraticRoots : public ::testing::Test {
protected:
    void SetUp() override {
        saved_zdtl_ = ZDTL;
        saved_zctl_ = ZCTL;
    }
    void TearDown() override {
        ZDTL = saved_zdtl_;
        ZCTL = saved_zctl_;
        M_NoErrChk(0);
    }

private:
    double saved_zdtl_ = 0.0;
    double saved_zctl_ = 0.0;
};

struct QuadCase {
    double a, b, c;
    long count;
    double x1, x2;
};

TEST_F(QuadraticRoots, CasesInTheirOrder) {
    const QuadCase cases[] = {
        {1, -3, 2, 2, 1, 2},       // two roots, ascending
        {1, 2, 1, 1, -1, -1},      // double root
        {1, 0, 1, 0, 0, 0},        // b small, no real root
        {0, 0, 5, 0, 0, 0},        // a and b small
        {0, 2, 0, 1, 0, 0},        // a and c small: root 0
        {2, 0, -8, 2, -2, 2},      // b small, +-sqrt
        {1, -5, 0, 2, 0, 5},       // c small: 0 and -b/a
        {0, 4, -2, 1, 0.5, 0.5},   // linear
        {1, 0, -1e-13, 1, 0, 0},   // b and c small: root 0
        {-1, 1, 6, 2, -2, 3},      // a < 0
        {3, 1, -1e-3, 2, 0, 0},    // two roots, checked by substitution below
    };
    for (const QuadCase &q : cases) {
        double x1 = 77.0, x2 = 77.0;
        long count = -5;
        ASSERT_EQ(M_quades(q.a, q.b, q.c, &x1, &x2, &count), 0) << q.a << " " << q.b << " " << q.c;
        ASSERT_EQ(count, q.count) << q.a << " " << q.b << " " << q.c;
        if (count == 0) continue;
        EXPECT_LE(x1, x2);
        for (double x : {x1, x2})
            EXPECT_NEAR(q.a * x * x + q.b * x + q.c, 0.0, 1e-12) << q.a << " " << q.b << " " << q.c;
        if (q.x1 != 0.0 || q.x2 != 0.0) {
            EXPECT_NEAR(x1, q.x1, 1e-12);
            EXPECT_NEAR(x2, q.x2, 1e-12);
        }
    }
}

TEST_F(QuadraticRoots, DiscriminantAtTheNegativeThresholdIsADoubleRoot) {
    // With ZDTL = 1/4, x^2 + x + c has D = 1 - 4c exactly.
    ZDTL = 0.25;
    double x1 = 0, x2 = 0;
    long count = -1;

    ASSERT_EQ(M_quades(1.0, 1.0, 0.3125, &x1, &x2, &count), 0);  // D = -ZDTL
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x1, -0.5);
    EXPECT_EQ(x2, -0.5);
    EXPECT_FALSE(std::isnan(x1));

    ASSERT_EQ(M_quades(1.0, 1.0, 0.3125 + 1e-9, &x1, &x2, &count), 0);  // D < -ZDTL
    EXPECT_EQ(count, 0);

    ASSERT_EQ(M_quades(1.0, 1.0, 0.1875, &x1, &x2, &count), 0);  // D = +ZDTL: two roots
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(x1, -0.75);
    EXPECT_DOUBLE_EQ(x2, -0.25);
}

TEST_F(QuadraticRoots, RefusedDivisionIsError11WithCountZero) {
    double x1 = 0, x2 = 0;
    long count = 9;
    E_clrerr();
    // a small: the linear root -c / b = -1e311 is out of range.
    EXPECT_EQ(M_quades(0.0, 1e-11, 1e300, &x1, &x2, &count), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_QUADES");
    EXPECT_EQ(count, 0);
}

// ---- binomials ----------------------------------------------------------------

// C(n, k) by the multiplicative formula, exact while the partial products fit.
long binomial(long n, long k) {
    if (k > n - k) k = n - k;
    unsigned __int128 r = 1;
    for (long i = 1; i <= k; ++i) r = r * static_cast<unsigned>(n - k + i) / static_cast<unsigned>(i);
    return static_cast<long>(r);
}

TEST(Binomials, TriangleHoldsTheCoefficientsUpToRow66) {
    const long n = 66;
    long storage[67][67];
    long *T[67];
    for (long i = 0; i <= n; ++i) T[i] = storage[i];
    M_pastri(T, 4);
    const long small[5][5] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= i; ++j) EXPECT_EQ(T[i][j], small[i][j]);

    M_pastri(T, n);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= i; ++j) ASSERT_EQ(T[i][j], binomial(i, j)) << i << " " << j;
    EXPECT_EQ(T[66][33], 7219428434016265740L);
}

TEST(Binomials, RowUpdatedInPlaceMatchesTheTriangle) {
    long row[67];
    for (long n = 0; n <= 66; ++n) {
        M_pascal(row, n);
        for (long k = 0; k <= n; ++k) ASSERT_EQ(row[k], binomial(n, k)) << n << " " << k;
    }
}

// ---- power-form points ------------------------------------------------------------

TEST(PowerForm, RationalQuadraticCircleHasRadiusOne) {
    // x = (1 - t^2) / (1 + t^2), y = 2t / (1 + t^2): homogeneous coefficients.
    ControlPoint c[] = {{1, 0, 0, 1}, {0, 2, 0, 0}, {-1, 0, 0, 1}};
    for (double t = -2.0; t <= 2.0; t += 0.25) {
        Point P;
        M_cplevn(c, 2, t, &P);
        const double theta = 2.0 * std::atan(t);
        EXPECT_NEAR(P.x, std::cos(theta), 1e-14);
        EXPECT_NEAR(P.y, std::sin(theta), 1e-14);
        EXPECT_NEAR(std::hypot(P.x, P.y), 1.0, 1e-14);
        EXPECT_EQ(P.z, 0.0);
    }
}

TEST(PowerForm, NonRationalAndPlanarCurves) {
    // (1 + 2u + 3u^2, u^3, 2-D) non-rational.
    ControlPoint c[] = {{1, 0, KW_ABSENT_Z, KW_ABSENT_W},
                        {2, 0, KW_ABSENT_Z, KW_ABSENT_W},
                        {3, 0, KW_ABSENT_Z, KW_ABSENT_W},
                        {0, 1, KW_ABSENT_Z, KW_ABSENT_W}};
    Point P;
    M_cplevn(c, 3, 0.5, &P);
    EXPECT_DOUBLE_EQ(P.x, 1 + 1 + 0.75);
    EXPECT_DOUBLE_EQ(P.y, 0.125);
    EXPECT_EQ(P.z, 0.0);  // the 2-D marker becomes 0
}

TEST(PowerForm, SurfaceNestsTheRowsInU) {
    // x = u, y = v, z = u v + 2 u^2 v - 1, non-rational: c[i][j] holds the
    // coefficient of u^i v^j.
    ControlPoint grid[3][2];
    for (auto &row : grid)
        for (ControlPoint &C : row) C = ControlPoint{0, 0, 0, KW_ABSENT_W};
    grid[1][0].wx = 1;
    grid[0][1].wy = 1;
    grid[0][0].wz = -1;
    grid[1][1].wz = 1;
    grid[2][1].wz = 2;
    ControlPoint *c[] = {grid[0], grid[1], grid[2]};
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {-0.5, 0.25, 2.0}) {
            Point S;
            M_splevn(c, 2, 1, u, v, &S);
            EXPECT_NEAR(S.x, u, 1e-15);
            EXPECT_NEAR(S.y, v, 1e-15);
            EXPECT_NEAR(S.z, u * v + 2 * u * u * v - 1, 1e-14);
        }

    // Rational: every coefficient weighted by w = 1 + u gives the same point.
    ControlPoint rgrid[3][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            // (1 + u) * sum c_ij u^i v^j: the u^i coefficient gains c_(i-1)j.
            ControlPoint r{0, 0, 0, 0};
            for (int s = 0; s <= 1 && s <= i; ++s) {
                if (i - s > 2) continue;
                const ControlPoint &C = grid[i - s][j];
                r.wx += C.wx;
                r.wy += C.wy;
                r.wz += C.wz;
            }
            rgrid[i][j] = r;
        }
    // The weight function 1 + u lives in column 0 (v^0) of rows 0 and 1.
    rgrid[0][0].w = 1;
    rgrid[1][0].w = 1;
    // The cubic term u^3 of (1 + u)(2 u^2 v) needs a fourth row.
    ControlPoint extra[2] = {{0, 0, 0, 0}, {0, 0, 2, 0}};
    ControlPoint *rc[] = {rgrid[0], rgrid[1], rgrid[2], extra};
    Point S;
    M_splevn(rc, 3, 1, 0.3, 0.25, &S);
    EXPECT_NEAR(S.x, 0.3, 1e-14);
    EXPECT_NEAR(S.y, 0.25, 1e-14);
    EXPECT_NEAR(S.z, 0.3 * 0.25 + 2 * 0.09 * 0.25 - 1, 1e-14);
}

}  // namespace
