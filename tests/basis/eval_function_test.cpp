// Scalar spline functions of one and two parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

using kwtest::central_difference;
using kwtest::TestFunction;
using kwtest::TestSurfaceFunction;

// Greville abscissae: with them as coefficients a spline of any degree is
// the identity function u.
std::vector<double> greville(const std::vector<double> &U, int p) {
    // A spline with coefficients 0..n has n + p + 2 knots; the 12 of kKnots with p = 3 give n = 7,
    // eight coefficients.
    const long n = static_cast<long>(U.size()) - p - 2;
    std::vector<double> g(n + 1);
    for (long i = 0; i <= n; ++i) {
        double sum = 0;
        // Coefficient i is the mean of the p knots after U[i]. For kKnots and i = 3 that is (0.3 +
        // 0.5 + 0.5) / 3 = 0.4333. p must be at least 1, as the sum is divided by it.
        for (int j = 1; j <= p; ++j) sum += U[i + j];
        g[i] = sum / p;
    }
    return g;
}

// Knots of a cubic on [0, 2] with uneven spans and a double knot at 0.5, where the second
// derivative may jump. The tests below write out eight coefficients for it, so adding or removing
// a knot means changing those lists too.
const std::vector<double> kKnots = {0, 0, 0, 0, 0.3, 0.5, 0.5, 1.2, 2, 2, 2, 2};

TEST(CurveFunction, LinearAndConstantFunctions) {
    TestFunction line({0, 1}, 1, {0, 0, 1, 1});
    double d[3];
    ASSERT_EQ(N_cfnder(line.get(), 0.25, 1, 2, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 0.25);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    EXPECT_EQ(d[2], 0.0);
    // Equal coefficients give that constant, as the basis sums to 1. The derivatives reach zero by
    // cancellation, so their tolerance grows with the order. The list of u holds both ends, where
    // either side has to be accepted.
    TestFunction three(std::vector<double>(8, 3.0), 3, kKnots);
    for (double u : {0.0, 0.3, 0.5, 0.7, 2.0}) {
        for (short side = 1; side <= 2; ++side) {
            double v = 0;
            ASSERT_EQ(N_cfnevn(three.get(), u, side, &v), 0);
            EXPECT_NEAR(v, 3.0, 1e-14);
            double e[4];
            ASSERT_EQ(N_cfnder(three.get(), u, side, 3, e), 0);
            EXPECT_NEAR(e[1], 0.0, 1e-12);
            EXPECT_NEAR(e[2], 0.0, 1e-10);
        }
    }
}

TEST(CurveFunction, GrevilleCoefficientsReproduceTheParameter) {
    TestFunction identity(greville(kKnots, 3), 3, kKnots);
    for (int t = 0; t <= 200; ++t) {
        // t = 50 gives u = 0.5 exactly, so the double knot is among the samples. The value is
        // taken from side 1 there and the derivatives from side 2, and the identity must show no
        // jump between them.
        const double u = 2.0 * t / 200.0;
        double v = -1;
        ASSERT_EQ(N_cfnevn(identity.get(), u, 1, &v), 0);
        EXPECT_NEAR(v, u, 1e-14);
        double d[5];
        ASSERT_EQ(N_cfnder(identity.get(), u, 2, 4, d), 0);
        EXPECT_NEAR(d[0], u, 1e-14);
        EXPECT_NEAR(d[1], 1.0, 1e-12);
        EXPECT_NEAR(d[2], 0.0, 1e-10);
        EXPECT_EQ(d[4], 0.0);
    }
}

TEST(CurveFunction, DerivativesAgainstCentralDifferences) {
    TestFunction f({0.3, -1, 2, 0.5, 4, -2, 1, 0.7}, 3, kKnots);
    for (int t = 1; t < 50; ++t) {
        // The offset keeps a step of 1e-6 from reaching across a knot: t = 30 gives 1.2017 and not
        // the knot 1.2. A difference across it would mix two polynomial pieces.
        const double u = 2.0 * t / 50.0 + 0.0017;
        double d[4];
        ASSERT_EQ(N_cfnder(f.get(), u, 1, 3, d), 0);
        auto value = [&](double x) {
            double v = 0;
            N_cfnevn(f.get(), x, 1, &v);
            return v;
        };
        EXPECT_NEAR(d[0], value(u), 1e-14);
        EXPECT_NEAR(d[1], central_difference(value, u, 1e-6), 1e-6 * (1 + std::fabs(d[1])));
        // slope returns e[2], the second derivative, so its difference stands against d[3].
        auto slope = [&](double x) {
            double e[4];
            N_cfnder(f.get(), x, 1, 3, e);
            return e[2];
        };
        EXPECT_NEAR(d[3], central_difference(slope, u, 1e-6), 1e-5 * (1 + std::fabs(d[3])));
    }
}

TEST(CurveFunction, RationalBasisOfAWeightFunction) {
    // At 0.5 the basis is 1/4, 1/2, 1/4. The weighted sum is 1/4 + 2 * 1/2 + 1/4 = 3/2, and the
    // share of index 1 is 1 / (3/2) = 2/3.
    TestFunction weights({1, 2, 1}, 2, {0, 0, 0, 1, 1, 1});
    double r = 0;
    ASSERT_EQ(N_cfnrbf(weights.get(), 1, 0.5, 1, &r), 0);
    EXPECT_DOUBLE_EQ(r, 2.0 / 3.0);
    // Equal nonzero weights cancel from the quotient, so the rational basis must fall back to the
    // plain one.
    TestFunction even(std::vector<double>(8, 0.7), 3, kKnots);
    for (double u : {0.0, 0.1, 0.5, 0.9, 1.2, 2.0}) {
        for (short side = 1; side <= 2; ++side) {
            double sum = 0;
            for (long i = 0; i <= 7; ++i) {
                ASSERT_EQ(N_cfnrbf(even.get(), i, u, side, &r), 0);
                double N = 0;
                ASSERT_EQ(N_kntbas(even.get()->knt, i, 3, u, side, &N), 0);
                EXPECT_NEAR(r, N, 1e-15);
                sum += r;
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
    ASSERT_EQ(N_cfnrbf(even.get(), 0, 0.0, 2, &r), 0);
    EXPECT_EQ(r, 1.0);
}

TEST(CurveFunction, Errors) {
    TestFunction f({0.3, -1, 2, 0.5, 4, -2, 1, 0.7}, 3, kKnots);
    double v = -4, d[3] = {-4, -4, -4};
    E_clrerr();
    EXPECT_EQ(N_cfnevn(f.get(), 2.5, 1, &v), 1);
    kwtest::expect_error(6, "N_CFNEVN");
    E_clrerr();
    EXPECT_EQ(N_cfnder(f.get(), -0.5, 1, 2, d), 1);
    kwtest::expect_error(6, "N_CFNDER");
    E_clrerr();
    EXPECT_EQ(N_cfnevn(f.get(), 0.4, 3, &v), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    E_clrerr();
    // Index 8 is one past the last coefficient. Errors of index, domain and side in N_cfnrbf carry
    // the name of N_kntbas, whereas N_cfnevn reports the domain itself and the side through the
    // span search.
    EXPECT_EQ(N_cfnrbf(f.get(), 8, 0.4, 1, &v), 1);
    kwtest::expect_error(7, "N_KNTBAS");
    E_clrerr();
    EXPECT_EQ(N_cfnrbf(f.get(), 2, 2.4, 1, &v), 1);
    kwtest::expect_error(6, "N_KNTBAS");
    E_clrerr();
    EXPECT_EQ(N_cfnrbf(f.get(), 2, 0.4, 0, &v), 1);
    kwtest::expect_error(13, "N_KNTBAS");
    EXPECT_EQ(v, -4);
    EXPECT_EQ(d[0], -4);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_cfnevn(f.get(), 0.4, 1, &v) == 1; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_cfnder(f.get(), 0.4, 1, 2, d) == 1; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_cfnrbf(f.get(), 3, 0.4, 1, &v) == 1; });
}

TEST(SurfaceFunction, BilinearValuesAndDerivatives) {
    // The rows of coefficients run along u, so the surface is f = 2u + v: 0 and 1 at the corners
    // with u = 0, 2 and 3 at those with u = 1.
    TestSurfaceFunction f({{0, 1}, {2, 3}}, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    double v = 0;
    ASSERT_EQ(N_sfnevn(f.get(), 0.5, 0.5, 1, 1, &v), 0);
    EXPECT_DOUBLE_EQ(v, 1.5);
    for (short side = 1; side <= 2; ++side) {
        ASSERT_EQ(N_sfnevn(f.get(), 1, 1, side, side, &v), 0);
        EXPECT_DOUBLE_EQ(v, 3.0);
    }
    double rows[3][3];
    // The evaluator takes a list of row pointers: ders[k][l] is the derivative of order k in u and
    // l in v. Hence 2 in ders[1][0] and 1 in ders[0][1]; swapped orders would show.
    double *ders[3] = {rows[0], rows[1], rows[2]};
    ASSERT_EQ(N_sfnder(f.get(), 0.3, 0.6, 1, 1, 2, 2, ders), 0);
    EXPECT_DOUBLE_EQ(ders[0][0], 2 * 0.3 + 0.6);
    EXPECT_DOUBLE_EQ(ders[1][0], 2.0);
    EXPECT_DOUBLE_EQ(ders[0][1], 1.0);
    EXPECT_EQ(ders[1][1], 0.0);
    EXPECT_EQ(ders[2][0], 0.0);
    EXPECT_EQ(ders[0][2], 0.0);
    EXPECT_EQ(ders[2][2], 0.0);
}

TEST(SurfaceFunction, ProductOfGrevilleCoefficientsIsUV) {
    const std::vector<double> V = kwtest::clamped_uniform_knots(5, 2, -1, 1);
    const std::vector<double> gu = greville(kKnots, 3);
    const std::vector<double> gv = greville(V, 2);
    std::vector<std::vector<double>> c;
    for (double a : gu) {
        std::vector<double> row;
        // Coefficients of the form a * b split the surface into a product of two curve functions.
        // Each of them is the identity by the choice of greville, so the surface is u * v.
        for (double b : gv) row.push_back(a * b);
        c.push_back(row);
    }
    TestSurfaceFunction f(c, 3, 2, kKnots, V);
    double rows[3][4];
    double *ders[3] = {rows[0], rows[1], rows[2]};
    for (double u : {0.0, 0.3, 0.41, 1.7, 2.0}) {
        for (double v : {-1.0, -0.2, 0.33, 1.0}) {
            double value = 0;
            ASSERT_EQ(N_sfnevn(f.get(), u, v, 1, 2, &value), 0);
            EXPECT_NEAR(value, u * v, 1e-14);
            // Orders up to 2 in u and 3 in v need three rows of four. Order 3 in v exceeds the
            // degree 2, hence the exact zero at ders[0][3]. The sides are swapped against the call
            // above.
            ASSERT_EQ(N_sfnder(f.get(), u, v, 2, 1, 2, 3, ders), 0);
            EXPECT_NEAR(ders[0][0], u * v, 1e-14);
            EXPECT_NEAR(ders[1][0], v, 1e-12);
            EXPECT_NEAR(ders[0][1], u, 1e-12);
            EXPECT_NEAR(ders[1][1], 1.0, 1e-11);
            EXPECT_NEAR(ders[2][1], 0.0, 1e-9);
            EXPECT_EQ(ders[0][3], 0.0);
        }
    }
}

TEST(SurfaceFunction, GridMatchesPointValues) {
    std::vector<std::vector<double>> c;
    for (int i = 0; i < 8; ++i) {
        std::vector<double> row;
        for (int j = 0; j < 5; ++j) row.push_back(std::sin(1.3 * i + 0.7 * j) + 0.1 * i * j);
        c.push_back(row);
    }
    const std::vector<double> V = kwtest::clamped_uniform_knots(4, 2);
    TestSurfaceFunction f(c, 3, 2, kKnots, V);
    std::vector<double> us = {0, 0.2, 0.5, 0.5, 1.1, 2};
    std::vector<double> vs = {0, 0.4, 0.5, 0.99, 1};
    std::vector<double> store(us.size() * vs.size());
    std::vector<double *> values;
    // The rows are pointers into one block, a * 5 doubles from its start, so store must not be
    // resized while values is in use.
    for (size_t a = 0; a < us.size(); ++a) values.push_back(store.data() + a * vs.size());
    for (short side = 1; side <= 2; ++side) {
        // The grid sizes are passed as highest indices: 5 and 4 for six values of u and five of v.
        // The repeated 0.5 in us is the double knot, and each copy must fill a row of its own.
        ASSERT_EQ(N_sfnevg(f.get(), us.data(), vs.data(), 5, 4, side, side, values.data()), 0);
        for (size_t a = 0; a < us.size(); ++a)
            for (size_t b = 0; b < vs.size(); ++b) {
                double v = 0;
                ASSERT_EQ(N_sfnevn(f.get(), us[a], vs[b], side, side, &v), 0);
                EXPECT_NEAR(values[a][b], v, 1e-14);
            }
    }
    // A single row.
    ASSERT_EQ(N_sfnevg(f.get(), us.data() + 2, vs.data(), 0, 4, 1, 1, values.data()), 0);
    double v = 0;
    ASSERT_EQ(N_sfnevn(f.get(), 0.5, 0.99, 1, 1, &v), 0);
    EXPECT_NEAR(values[0][3], v, 1e-14);

    E_clrerr();
    EXPECT_EQ(N_sfnevg(f.get(), us.data(), vs.data(), -1, 4, 1, 1, values.data()), 1);
    kwtest::expect_error(7, "N_SFNEVG");
    std::vector<double> bad = {-0.1, 0.5};
    E_clrerr();
    EXPECT_EQ(N_sfnevg(f.get(), bad.data(), vs.data(), 1, 4, 1, 1, values.data()), 1);
    kwtest::expect_error(6, "N_SFNEVG");
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_sfnevg(f.get(), us.data(), vs.data(), 5, 4, 1, 1, values.data()) == 1;
    });
}

TEST(SurfaceFunction, ErrorsAndWeightBasis) {
    // With unit weights the divisor is 1, so each rational basis function is the plain product
    // N_i(u) * N_j(v).
    TestSurfaceFunction f({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2, 2, {0, 0, 0, 1, 1, 1},
                          {0, 0, 0, 1, 1, 1});
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6}) {
            double sum = 0;
            for (long i = 0; i <= 2; ++i)
                for (long j = 0; j <= 2; ++j) {
                    double r = 0, a = 0, b = 0;
                    ASSERT_EQ(N_sfnrbf(f.get(), i, j, u, v, 1, 1, &r), 0);
                    ASSERT_EQ(N_kntbas(f.get()->uknt, i, 2, u, 1, &a), 0);
                    ASSERT_EQ(N_kntbas(f.get()->vknt, j, 2, v, 1, &b), 0);
                    EXPECT_NEAR(r, a * b, 1e-15);
                    sum += r;
                }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    double v = -2;
    E_clrerr();
    EXPECT_EQ(N_sfnrbf(f.get(), 0, 3, 0.5, 0.5, 1, 1, &v), 1);
    kwtest::expect_error(7, "N_KNTBAS");
    E_clrerr();
    EXPECT_EQ(N_sfnevn(f.get(), 0.5, 1.5, 1, 1, &v), 1);
    kwtest::expect_error(6, "N_SFNEVN");
    double rows[2][2];
    double *ders[2] = {rows[0], rows[1]};
    E_clrerr();
    EXPECT_EQ(N_sfnder(f.get(), -1, 0.5, 1, 1, 1, 1, ders), 1);
    kwtest::expect_error(6, "N_SFNDER");
    E_clrerr();
    EXPECT_EQ(N_sfnevn(f.get(), 0.5, 0.5, 1, 8, &v), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    EXPECT_EQ(v, -2);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_sfnevn(f.get(), 0.5, 0.5, 1, 1, &v) == 1; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_sfnder(f.get(), 0.5, 0.5, 1, 1, 1, 1, ders) == 1; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_sfnrbf(f.get(), 1, 1, 0.5, 0.5, 1, 1, &v) == 1; });
}

}  // namespace

namespace {

// A weight function that vanishes at its middle knot: the rational basis
// there is 0/0, refused with error 11 and nothing written; elsewhere it is
// w_i N_i / W.
TEST(WeightBasis, VanishingWeightSumIsRefused) {
    // At 0.5 the middle basis function is 1 and the other two are 0, so W = 1 * 0 = 0. All three
    // indices are refused, also the outer two, whose weights are not zero.
    TestFunction w({1, 0, 1}, 1, {0, 0, 0.5, 1, 1});
    for (long i = 0; i <= 2; ++i) {
        double r = -7;
        E_clrerr();
        EXPECT_EQ(N_cfnrbf(w.get(), i, 0.5, 1, &r), 1);
        kwtest::expect_error(11, "N_CFNRBF");
        EXPECT_EQ(r, -7);
    }
    // At u = 0.25: N_0 = N_1 = 0.5, W = 0.5.
    const double expected[3] = {1.0, 0.0, 0.0};
    // Index 0 gives 1 * 0.5 / 0.5 = 1, index 1 loses its share through its weight of 0, and the
    // basis function of index 2 is zero at 0.25.
    for (long i = 0; i <= 2; ++i) {
        double r = -7;
        ASSERT_EQ(N_cfnrbf(w.get(), i, 0.25, 1, &r), 0);
        EXPECT_DOUBLE_EQ(r, expected[i]);
    }

    // The zero row is the middle one in u, so at u = 0.5 the weight sum vanishes whatever v is.
    TestSurfaceFunction s({{1, 1}, {0, 0}, {1, 1}}, 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1});
    double r = -7;
    E_clrerr();
    EXPECT_EQ(N_sfnrbf(s.get(), 1, 0, 0.5, 0.3, 1, 1, &r), 1);
    kwtest::expect_error(11, "N_SFNRBF");
    EXPECT_EQ(r, -7);
    // At (0.75, 0.3): N_1(u) = N_2(u) = 0.5, W = 0.5, N_0(v) = 0.7.
    ASSERT_EQ(N_sfnrbf(s.get(), 2, 0, 0.75, 0.3, 1, 1, &r), 0);
    // The quotient is 0.5 * 0.7 / 0.5 = 0.7.
    EXPECT_DOUBLE_EQ(r, 0.7);
}

}  // namespace
