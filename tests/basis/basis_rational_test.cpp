// Single rational basis functions and the dispatching basis routines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/eval_tables.h"
#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;
using kwtest::weighted_point;

// Ten knots at degree 2 carry 10 - 2 - 1 = 7 functions, and the literal 7s and the last index 6
// below depend on that. At the double knot 0.5 the functions are continuous but their slopes can
// jump, so the derivative tests stay away from it.
const std::vector<double> kKnots = {0, 0, 0, 0.3, 0.5, 0.5, 1.2, 2, 2, 2};

// A rational quadratic with uneven weights on kKnots.
TestCurve weighted_curve() {
    // The basis functions depend on these weights and the knots, not on the point positions. The
    // weights are positive, so the denominator of the quotient cannot reach zero inside the
    // domain.
    const double w[] = {1, 0.5, 2, 1.3, 0.8, 1.7, 1};
    std::vector<ControlPoint> P;
    for (int i = 0; i < 7; ++i) P.push_back(weighted_point(i, i * i * 0.1, 1 - i, w[i]));
    return TestCurve(P, 2, kKnots);
}

// R_i(u) from the recursion: w_i N_i / sum w_k N_k.
double reference_rational(TestCurve &c, long i, double u, short side) {
    const std::vector<double> &U = c.knot_values();
    const short s = kwref::effective_side(U, 2, u, side);
    double W = 0;
    // The sum may run over all seven functions because those whose support does not contain u add
    // nothing.
    for (long k = 0; k < 7; ++k) W += c.points()[k].w * kwref::basis(U, k, 2, u, s);
    return c.points()[i].w * kwref::basis(U, i, 2, u, s) / W;
}

using Grid2 = kwtest::Table2<double>;

TEST(RationalCurveBasis, ValuesAgreeWithTheDefinition) {
    TestCurve simple(
        {weighted_point(0, 0, 0, 1), weighted_point(1, 1, 0, 2), weighted_point(2, 0, 0, 1)}, 2,
        {0, 0, 0, 1, 1, 1});
    double r = 0;
    // At 0.5 the plain functions are 0.25, 0.5 and 0.25. With weights 1, 2, 1 the middle one
    // becomes 2 * 0.5 / (0.25 + 1 + 0.25) = 2/3.
    ASSERT_EQ(N_kntrcb(simple.get(), 1, 0.5, 1, &r), 0);
    EXPECT_DOUBLE_EQ(r, 2.0 / 3.0);
    // N_kntcbf picks the rational or the plain formula from the curve, so on a weighted curve it
    // has to give the value of N_kntrcb.
    ASSERT_EQ(N_kntcbf(simple.get(), 1, 0.5, 2, &r), 0);
    EXPECT_DOUBLE_EQ(r, 2.0 / 3.0);
    auto c = weighted_curve();
    // The list includes both domain ends, the single knot 0.3 and the double knot 0.5, where a
    // wrong side would pick another span.
    for (double u : {0.0, 0.1, 0.3, 0.5, 0.77, 1.9, 2.0}) {
        for (short side = 1; side <= 2; ++side) {
            double sum = 0;
            for (long i = 0; i < 7; ++i) {
                ASSERT_EQ(N_kntrcb(c.get(), i, u, side, &r), 0);
                EXPECT_NEAR(r, reference_rational(c, i, u, side), 1e-15) << i << " " << u;
                sum += r;
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
    // The domain ends answer before any weight or side is looked at.
    ASSERT_EQ(N_kntrcb(c.get(), 0, 0.0, 9, &r), 0);
    EXPECT_EQ(r, 1.0);
    ASSERT_EQ(N_kntrcb(c.get(), 6, 2.0, 9, &r), 0);
    EXPECT_EQ(r, 1.0);
}

TEST(RationalCurveBasis, DerivativesAgainstCentralDifferences) {
    auto c = weighted_curve();
    // The parameters avoid the knots 0.3, 0.5 and 1.2, so both samples of a central difference
    // fall on the same polynomial piece.
    for (double u : {0.13, 0.41, 0.9, 1.6}) {
        double sums[5] = {};
        for (long i = 0; i < 7; ++i) {
            double d[5];
            ASSERT_EQ(N_kntrcd(c.get(), i, u, 1, 4, d), 0);
            EXPECT_NEAR(d[0], reference_rational(c, i, u, 1), 1e-15);
            // Order 0 is anchored to the reference, then orders 1 to 3 are each checked against a
            // difference of the order below. An error in a low order would therefore show up first
            // in its own comparison.
            for (int r = 0; r < 3; ++r) {
                auto lower = [&](double x) {
                    double e[5];
                    N_kntrcd(c.get(), i, x, 1, 4, e);
                    return e[r];
                };
                EXPECT_NEAR(d[r + 1], kwtest::central_difference(lower, u, 1e-6),
                            1e-5 * (1 + std::fabs(d[r + 1])))
                    << "i=" << i << " r=" << r;
            }
            for (int r = 0; r <= 4; ++r) sums[r] += d[r];
        }
        EXPECT_NEAR(sums[0], 1.0, 1e-14);
        // The seven functions add up to 1 everywhere, so each order of derivative must cancel.
        // This is also what checks order 4, which the loop above does not reach. The bound is
        // wider than for the values because the terms that cancel are much larger.
        for (int r = 1; r <= 4; ++r) EXPECT_NEAR(sums[r], 0.0, 1e-8);
    }
    // Orders above the degree are not zero for a rational basis.
    double d[4];
    // Differentiating a quotient of two quadratics does not end at order 2, so a routine that
    // filled higher orders with zeros, as is right for the plain basis, would fail here.
    ASSERT_EQ(N_kntrcd(c.get(), 2, 0.4, 1, 3, d), 0);
    EXPECT_GT(std::fabs(d[3]), 1e-3);
    // The table of all non-zero functions agrees with the single ones.
    double rows[5][3];
    // The routine takes an array of row pointers: one row per order from 0 to 4, one column for
    // each of the three functions of the span.
    double *ders[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    long span = -1;
    ASSERT_EQ(N_kntcad(c.get(), 0.41, 1, 4, ders, &span), 0);
    for (int j = 0; j <= 2; ++j) {
        double e[5];
        // 0.41 lies between the knots 0.3 and 0.5, that is in span 3, so columns 0 to 2 stand for
        // functions 1 to 3.
        ASSERT_EQ(N_kntrcd(c.get(), span - 2 + j, 0.41, 1, 4, e), 0);
        for (int r = 0; r <= 4; ++r) EXPECT_NEAR(ders[r][j], e[r], 1e-9 * (1 + std::fabs(e[r])));
    }
}

TEST(RationalCurveBasis, NonRationalCurvesGiveThePlainBasis) {
    std::vector<ControlPoint> P;
    for (int i = 0; i < 7; ++i) P.push_back(plain_point(i, 1, 0));
    TestCurve c(P, 2, kKnots);
    for (double u : {0.0, 0.2, 0.5, 1.0, 2.0}) {
        for (long i = 0; i < 7; ++i) {
            // The two results start with different values, so the exact comparison cannot pass if
            // neither call writes its output. s1 and s2 below are set up the same way.
            double r = -1, b = -2;
            ASSERT_EQ(N_kntrcb(c.get(), i, u, 2, &r), 0);
            ASSERT_EQ(N_kntbas(c.knots(), i, 2, u, 2, &b), 0);
            EXPECT_EQ(r, b);
            ASSERT_EQ(N_kntcbf(c.get(), i, u, 2, &r), 0);
            EXPECT_EQ(r, b);
            double d[4], e[4];
            ASSERT_EQ(N_kntrcd(c.get(), i, u, 2, 3, d), 0);
            ASSERT_EQ(N_kntbad(c.knots(), i, 2, u, 2, 3, e), 0);
            // Order 3 is above the degree, so this also covers the zeros a plain curve must give
            // there, in contrast to the weighted curve.
            for (int k = 0; k <= 3; ++k) EXPECT_EQ(d[k], e[k]);
        }
    }
    double rows[3][3];
    double *ders[3] = {rows[0], rows[1], rows[2]};
    double plain_rows[3][3];
    double *plain[3] = {plain_rows[0], plain_rows[1], plain_rows[2]};
    long s1 = -1, s2 = -2;
    ASSERT_EQ(N_kntcad(c.get(), 0.7, 1, 2, ders, &s1), 0);
    ASSERT_EQ(N_kntadb(c.knots(), 2, 0.7, 1, 2, plain, &s2), 0);
    EXPECT_EQ(s1, s2);
    for (int r = 0; r <= 2; ++r)
        for (int j = 0; j <= 2; ++j) EXPECT_EQ(ders[r][j], plain[r][j]);
}

TEST(RationalCurveBasis, Errors) {
    auto c = weighted_curve();
    // Neither marker can be mistaken for a result of these calls, because the checks at the end
    // expect both to have survived the failures.
    double r = -3, d[3] = {-3, -3, -3};
    struct Case {
        long i;
        double u;
        short side;
        long code;
    } cases[] = {{0, 2.5, 1, 6}, {7, 0.4, 1, 7}, {-1, 0.4, 1, 7}, {2, 0.4, 0, 13}};
    for (const Case &t : cases) {
        E_clrerr();
        EXPECT_EQ(N_kntrcb(c.get(), t.i, t.u, t.side, &r), 1);
        kwtest::expect_error(t.code, "N_KNTRCB");
    }
    E_clrerr();
    EXPECT_EQ(N_kntrcd(c.get(), 0, -0.5, 1, 2, d), 1);
    kwtest::expect_error(6, "N_KNTRCD");
    E_clrerr();
    EXPECT_EQ(N_kntrcd(c.get(), 7, 0.5, 1, 2, d), 1);
    kwtest::expect_error(7, "N_KNTRCD");
    E_clrerr();
    EXPECT_EQ(N_kntrcd(c.get(), 2, 0.4, 0, 2, d), 1);
    // The derivative routine passes a bad side on to the plain one, so the error carries the name
    // N_KNTBAD, while N_kntrcb reports it under its own name.
    kwtest::expect_error(13, "N_KNTBAD");
    EXPECT_EQ(r, -3);
    EXPECT_EQ(d[0], -3);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntrcb(c.get(), 2, 0.4, 1, &r) == 1; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntrcd(c.get(), 2, 0.4, 1, 2, d) == 1; });
}

// A rational biquadratic-by-linear patch with uneven weights.
TestSurface weighted_patch() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 3; ++j)
            row.push_back(weighted_point(i, j, 0.3 * i * j, 0.6 + 0.25 * i + 0.4 * ((i + j) % 2)));
        // Four rows of three points match the knot counts: 4 + 2 + 1 = 7 in u and 3 + 1 + 1 = 5 in
        // v. The parity term keeps the weights from being a product of a u part and a v part, so a
        // product of two curve functions would not pass as the surface function.
        rows.push_back(row);
    }
    return TestSurface(rows, 2, 1, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 0.5, 1, 1});
}

TEST(RationalSurfaceBasis, SingleFunctionsMatchTheTable) {
    auto s = weighted_patch();
    const long ku = 2, kv = 1;
    // The table is indexed by u order, v order, u function and v function, with sizes given as
    // highest indices. The two function indices count from the start of the spans, so (i, j) means
    // function su - 2 + i, sv - 1 + j.
    kwtest::Table4 table(ku, kv, 2, 1, -1.0);
    double ****top = table.get();
    for (double u : {0.2, 0.7}) {
        for (double v : {0.1, 0.66}) {
            long su = -1, sv = -1;
            ASSERT_EQ(N_kntsad(s.get(), u, v, 1, 1, 0, ku, kv, top, &su, &sv), 0);
            double sum = 0;
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; j <= 1; ++j) {
                    double r = 0;
                    ASSERT_EQ(N_kntrsb(s.get(), su - 2 + i, sv - 1 + j, u, v, 1, 1, &r), 0);
                    EXPECT_NEAR(r, top[0][0][i][j], 1e-15);
                    ASSERT_EQ(N_kntsbf(s.get(), su - 2 + i, sv - 1 + j, u, v, 1, 1, &r), 0);
                    EXPECT_NEAR(r, top[0][0][i][j], 1e-15);
                    sum += r;
                    Grid2 d(ku, kv, -1.0);
                    ASSERT_EQ(
                        N_kntrsd(s.get(), su - 2 + i, sv - 1 + j, u, v, 1, 1, ku, kv, d.get()), 0);
                    for (int k = 0; k <= ku; ++k)
                        for (int l = 0; l <= kv; ++l)
                            EXPECT_NEAR(d.get()[k][l], top[k][l][i][j],
                                        1e-11 * (1 + std::fabs(d.get()[k][l])))
                                << k << l;
                }
            // At degrees 2 and 1 the six functions visited are the ones that can be non-zero at
            // (u, v), so their sum must be 1.
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
    // The mixed derivative against a central difference of the u derivative.
    auto du = [&](double y) {
        // Function (2, 1) and u = 0.55 are held fixed while v varies. Differencing the first u
        // derivative in v gives entry [1][1], tying the mixed derivative to one computed without
        // mixing.
        Grid2 d(ku, kv, -1.0);
        N_kntrsd(s.get(), 2, 1, 0.55, y, 1, 1, ku, kv, d.get());
        return d.get()[1][0];
    };
    Grid2 d(ku, kv, -1.0);
    ASSERT_EQ(N_kntrsd(s.get(), 2, 1, 0.55, 0.3, 1, 1, ku, kv, d.get()), 0);
    EXPECT_NEAR(d.get()[1][1], kwtest::central_difference(du, 0.3, 1e-6), 1e-6);
}

TEST(RationalSurfaceBasis, PlainSurfacesAndErrors) {
    auto plain = kwtest::bicubic_patch(5, 4);
    double r = -1, a = 0, b = 0;
    ASSERT_EQ(N_kntrsb(plain.get(), 2, 3, 0.4, 0.55, 1, 2, &r), 0);
    ASSERT_EQ(N_kntbas(plain.get()->uknt, 2, 3, 0.4, 1, &a), 0);
    ASSERT_EQ(N_kntbas(plain.get()->vknt, 3, 3, 0.55, 2, &b), 0);
    // Without weights the surface function is the product of the two plain ones. Side 1 applies to
    // u and side 2 to v, so swapped sides or directions would be tested against the wrong factors.
    EXPECT_EQ(r, a * b);
    ASSERT_EQ(N_kntsbf(plain.get(), 2, 3, 0.4, 0.55, 1, 2, &r), 0);
    EXPECT_EQ(r, a * b);
    Grid2 d(2, 2, -1.0);
    ASSERT_EQ(N_kntrsd(plain.get(), 2, 3, 0.4, 0.55, 1, 2, 2, 2, d.get()), 0);
    EXPECT_EQ(d.get()[0][0], a * b);
    // Orders up to 2 in both directions fill nine entries; the loop looks at the whole grid, not
    // just at the value entry.
    for (double v : d.values) EXPECT_FALSE(std::isnan(v));

    auto s = weighted_patch();
    E_clrerr();
    // The patch has functions 0 to 3 in u and 0 to 2 in v. Index 4 here and index 3 in the
    // N_kntrsd call below are each one past the end, so both directions are covered.
    EXPECT_EQ(N_kntrsb(s.get(), 4, 0, 0.5, 0.5, 1, 1, &r), 1);
    kwtest::expect_error(7, "N_KNTRSB");
    E_clrerr();
    EXPECT_EQ(N_kntrsb(s.get(), 1, 0, 0.5, 1.5, 1, 1, &r), 1);
    kwtest::expect_error(6, "N_KNTRSB");
    E_clrerr();
    EXPECT_EQ(N_kntrsd(s.get(), 1, 3, 0.5, 0.5, 1, 1, 1, 1, d.get()), 1);
    kwtest::expect_error(7, "N_KNTRSD");
    E_clrerr();
    EXPECT_EQ(N_kntrsd(s.get(), 1, 1, -0.5, 0.5, 1, 1, 1, 1, d.get()), 1);
    kwtest::expect_error(6, "N_KNTRSD");
    double ****none = nullptr;
    long su, sv;
    E_clrerr();
    // The table pointer is null, so the order has to be refused before anything is written through
    // it.
    EXPECT_EQ(N_kntsad(plain.get(), 0.5, 0.5, 1, 1, 0, 6, 1, none, &su, &sv), 1);
    kwtest::expect_error(20, "N_KNTABD");
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntrsb(s.get(), 1, 1, 0.5, 0.5, 1, 1, &r) == 1; });
    // The orders go up to 2 in u and 1 in v, so the allocations needed for derivatives are
    // exercised as well as those for the value.
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_kntrsd(s.get(), 1, 1, 0.5, 0.5, 1, 1, 2, 1, d.get()) == 1;
    });
}

}  // namespace
