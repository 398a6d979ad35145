// Single basis functions: values, derivatives, maxima and per-span extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

// Eight knots at degree 2 carry five functions, 0 to 4. On the middle span each piece is short
// enough to work out by hand, which is where the expected values in this file come from.
const std::vector<double> kQuadratic = {0, 0, 0, 1, 2, 3, 3, 3};

TEST(SingleBasis, KnownValuesAndEndRules) {
    kwtest::TestKnots a(kQuadratic);
    struct Case {
        long i;
        // On the first span function 1 is 2u - 1.5u^2, which gives 1 - 0.375 = 0.625 at 0.5. At
        // the domain ends one function is 1 and the others 0. The value at the single knot 1 is
        // the same from both sides, so one expected number serves both.
        double u, value;
    } cases[] = {{2, 1.5, 0.75}, {1, 0.5, 0.625}, {2, 1.0, 0.5}, {0, 0, 1}, {1, 0, 0},
                 {4, 0, 0},      {4, 3, 1},       {3, 3, 0},     {0, 3, 0}};
    for (const Case &c : cases) {
        for (short side = 1; side <= 2; ++side) {
            double value = -1;
            ASSERT_EQ(N_kntbas(a.get(), c.i, 2, c.u, side, &value), 0);
            EXPECT_DOUBLE_EQ(value, c.value) << "i=" << c.i << " u=" << c.u;
        }
    }
}

TEST(SingleBasis, AgreesWithTheRecursionOnEveryFunction) {
    const std::vector<double> U = {0, 0, 0, 0, 0.4, 1, 1, 1.7, 2, 2, 2, 2};
    kwtest::TestKnots a(U);
    const int p = 3;
    // With twelve knots m is 11, so the last function is 11 - 3 - 1 = 7.
    const long n = a.get()->m - p - 1;
    for (int t = 0; t <= 200; ++t) {
        const double u = 2.0 * t / 200.0;
        for (short side = 1; side <= 2; ++side) {
            double sum = 0.0;
            for (long i = 0; i <= n; ++i) {
                double value = -1;
                ASSERT_EQ(N_kntbas(a.get(), i, p, u, side, &value), 0);
                // The double knot at 1 and the domain ends lie on this grid, so the reference must
                // use the side that applies there.
                const double ref = kwref::basis(U, i, p, u, kwref::effective_side(U, p, u, side));
                EXPECT_NEAR(value, ref, 1e-14) << "i=" << i << " u=" << u << " side=" << side;
                EXPECT_GE(value, 0.0);
                sum += value;
            }
            // The sum runs over the whole basis, so functions whose support does not contain u
            // must come back as exactly or nearly 0, with success and not an error.
            EXPECT_NEAR(sum, 1.0, 1e-14) << u;
        }
    }
}

TEST(SingleBasis, Errors) {
    kwtest::TestKnots a(kQuadratic);
    double value = -5;
    struct Case {
        long i;
        short p;
        double u;
        short side;
        long code;
    } cases[] = {{0, 2, -0.5, 1, 6},
                 {5, 2, 1.0, 1, 7},
                 {-1, 2, 1.0, 1, 7},
                 {1, 2, 0.5, 5, 13},
                 {0, 29, 1.0, 1, 3}};
    for (const Case &c : cases) {
        E_clrerr();
        EXPECT_EQ(N_kntbas(a.get(), c.i, c.p, c.u, c.side, &value), 1);
        kwtest::expect_error(c.code, "N_KNTBAS");
        // The output must keep its marker after each failure, so a caller may rely on the old
        // value when the return code is 1.
        EXPECT_EQ(value, -5);
    }
    // At the domain ends the end rule answers before the side is looked at.
    EXPECT_EQ(N_kntbas(a.get(), 0, 2, 0.0, 5, &value), 0);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(N_kntbas(a.get(), 4, 2, 3.0, 0, &value), 0);
    EXPECT_EQ(value, 1.0);
}

TEST(SingleBasisDerivatives, KnownValuesAtAKnotFromBothSides) {
    kwtest::TestKnots a(kQuadratic);
    double d[4];
    ASSERT_EQ(N_kntbad(a.get(), 2, 2, 1.5, 1, 2, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 0.75);
    EXPECT_NEAR(d[1], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(d[2], -2.0);
    // Left of knot 1 function 2 is u^2 / 2, right of it -u^2 + 3u - 1.5. Value 0.5 and slope 1
    // agree at the knot, but the second derivative is 1 on the left and -2 on the right, so side 2
    // and side 1 differ in order 2 alone.
    ASSERT_EQ(N_kntbad(a.get(), 2, 2, 1.0, 1, 3, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 0.5);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    EXPECT_DOUBLE_EQ(d[2], -2.0);
    // Order 3 is above the degree, so the entry must be written as 0.
    EXPECT_EQ(d[3], 0.0);
    ASSERT_EQ(N_kntbad(a.get(), 2, 2, 1.0, 2, 2, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 0.5);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    EXPECT_DOUBLE_EQ(d[2], 1.0);
    // Outside the support everything is 0, with success.
    d[0] = d[1] = d[2] = 9;
    // Function 0 ends at knot 1, so 2.5 is outside its support. The entries were set to 9 just
    // before, which shows that the zeros are really written.
    ASSERT_EQ(N_kntbad(a.get(), 0, 2, 2.5, 1, 2, d), 0);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[2], 0.0);
}

// At a domain end one side has no span. The routine must then use the span inside the domain;
// taking the side literally would give zero derivatives for a function that is 1 there.
TEST(SingleBasisDerivatives, EndFunctionsAreDifferentiatedFromInside) {
    kwtest::TestKnots a(kQuadratic);
    double d[3];
    // N_4,2 = (u-2)^2 on [2, 3]: at u = 3 side 1 still sees the last span.
    ASSERT_EQ(N_kntbad(a.get(), 4, 2, 3.0, 1, 2, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(d[1], 2.0);
    EXPECT_DOUBLE_EQ(d[2], 2.0);
    // N_0,2 = (1-u)^2 on [0, 1]: at u = 0 side 2 still sees the first span.
    ASSERT_EQ(N_kntbad(a.get(), 0, 2, 0.0, 2, 2, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(d[1], -2.0);
    EXPECT_DOUBLE_EQ(d[2], 2.0);
}

TEST(SingleBasisDerivatives, AgreeWithTheRecursionAndCentralDifferences) {
    const std::vector<double> U = {0, 0, 0, 0, 0.4, 1, 1, 1.7, 2, 2, 2, 2};
    kwtest::TestKnots a(U);
    const int p = 3;
    const long n = a.get()->m - p - 1;
    for (int t = 1; t < 100; ++t) {
        // The offset keeps the samples at least 0.003 away from the knots, far more than the
        // difference step 1e-6, so both samples use the same polynomial piece.
        const double u = 2.0 * t / 100.0 + 0.003;
        for (long i = 0; i <= n; ++i) {
            double d[5];
            ASSERT_EQ(N_kntbad(a.get(), i, p, u, 1, 4, d), 0);
            for (int k = 0; k <= 3; ++k)
                EXPECT_NEAR(d[k], kwref::basis_derivative(U, i, p, u, k, 1), 1e-10)
                    << "i=" << i << " k=" << k << " u=" << u;
            // Order 4 of a cubic vanishes, and the array has five entries to hold it.
            EXPECT_EQ(d[4], 0.0);
            // The differences are taken from N_kntbas, so this checks that the value routine and
            // the derivative routine describe the same function.
            auto value = [&](double x) {
                double v = 0;
                N_kntbas(a.get(), i, p, x, 1, &v);
                return v;
            };
            EXPECT_NEAR(d[1], kwtest::central_difference(value, u, 1e-6), 1e-6);
        }
    }
}

TEST(SingleBasisDerivatives, ErrorsAndScratch) {
    kwtest::TestKnots a(kQuadratic);
    double d[3] = {-5, -5, -5};
    struct Case {
        long i;
        double u;
        short side;
        long n_d;
        long code;
    } cases[] = {{0, 3.5, 1, 2, 6}, {5, 1.0, 1, 2, 7}, {1, 0.0, 5, 2, 13}, {1, 1.0, 1, -1, 14}};
    for (const Case &c : cases) {
        E_clrerr();
        EXPECT_EQ(N_kntbad(a.get(), c.i, 2, c.u, c.side, c.n_d, d), 1);
        kwtest::expect_error(c.code, "N_KNTBAD");
        // The error is cleared between the two variants. Both report under the name N_KNTBAD, so a
        // leftover from the first call would otherwise hide a missing report from the second.
        E_clrerr();
        // At degree 2 the scratch handed over is a table of p + 1 rows and columns and a row of p
        // + 1 values. A higher degree needs correspondingly larger buffers from the caller.
        double table_rows[3][3];
        double *table[3] = {table_rows[0], table_rows[1], table_rows[2]};
        double work[3];
        EXPECT_EQ(N_kntbad_fast(a.get(), c.i, 2, c.u, c.side, c.n_d, d, table, work), 1);
        kwtest::expect_error(c.code, "N_KNTBAD");
        EXPECT_EQ(d[0], -5);
    }
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntbad(a.get(), 2, 2, 1.5, 1, 2, d) == 1; });
    // The fast variant works in the caller's scratch and allocates nothing.
    double table_rows[3][3];
    double *table[3] = {table_rows[0], table_rows[1], table_rows[2]};
    double work[3];
    knotwork::detail::set_heap_failure(0);
    ASSERT_EQ(N_kntbad_fast(a.get(), 2, 2, 1.5, 1, 2, d, table, work), 0);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    EXPECT_DOUBLE_EQ(d[2], -2.0);
}

TEST(SingleBasisMaximum, PeaksOfKnownFunctions) {
    kwtest::TestKnots a(kQuadratic);
    double peak = 0, at = 0;
    ASSERT_EQ(N_kntmax(a.get(), 1, 2, 1e-10, &peak, &at), 0);
    // On the first span the function is 2u - 1.5u^2. Its slope 2 - 3u is zero at 2/3, where the
    // value is 4/3 - 2/3 = 2/3.
    EXPECT_NEAR(peak, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(at, 2.0 / 3.0, 1e-9);
    ASSERT_EQ(N_kntmax(a.get(), 2, 2, 1e-10, &peak, &at), 0);
    EXPECT_NEAR(peak, 0.75, 1e-12);
    EXPECT_NEAR(at, 1.5, 1e-9);
    kwtest::TestKnots linear({0, 0, 1, 3, 4, 4});
    // The hat function peaks in a corner at knot 1, where no derivative becomes zero, so a search
    // for a root of the slope alone would miss it. The double knot below makes the same kind of
    // corner at degree 2.
    ASSERT_EQ(N_kntmax(linear.get(), 1, 1, 1e-10, &peak, &at), 0);
    EXPECT_EQ(peak, 1.0);
    EXPECT_EQ(at, 1.0);
    kwtest::TestKnots doubled({0, 0, 0, 1, 1, 2, 2, 2});
    ASSERT_EQ(N_kntmax(doubled.get(), 2, 2, 1e-10, &peak, &at), 0);
    EXPECT_EQ(peak, 1.0);
    EXPECT_EQ(at, 1.0);
    // A cubic on uneven knots: the peak is no lower than any sample.
    const std::vector<double> U = {0, 0, 0, 0, 0.3, 1.4, 2, 2, 2, 2};
    kwtest::TestKnots c(U);
    ASSERT_EQ(N_kntmax(c.get(), 2, 3, 1e-12, &peak, &at), 0);
    for (int t = 0; t <= 1000; ++t) {
        const double u = 2.0 * t / 1000.0;
        EXPECT_LE(kwref::basis(U, 2, 3, u, kwref::effective_side(U, 3, u, 1)), peak + 1e-12);
    }
    // The returned location and height must belong together: evaluating the function at one has to
    // give the other.
    EXPECT_NEAR(kwref::basis(U, 2, 3, at, 1), peak, 1e-14);

    E_clrerr();
    EXPECT_EQ(N_kntmax(a.get(), 5, 2, 1e-10, &peak, &at), 1);
    kwtest::expect_error(7, "N_KNTMAX");
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntmax(a.get(), 1, 2, 1e-10, &peak, &at) == 1; });
}

// The peak of one basis function does not depend on where the knots sit or
// on their scale: knot vectors shifted and scaled give the same maximum, at
// the mapped location inside the support, for a tight parameter tolerance
// and for one given relative to a long knot range.
TEST(SingleBasisMaximum, SameAtAnyShiftAndScale) {
    struct Shape {
        std::vector<double> U;
        long i;
        int p;
    };
    const std::vector<Shape> shapes = {
        {{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, 1, 3},
        {{0, 0, 0, 0, 0.3, 1.4, 2, 2, 2, 2}, 2, 3},
        {{0, 0, 0, 0, 0, 0.25, 0.5, 1.75, 3, 3, 3, 3, 3}, 3, 4},
        {{0, 0, 0, 1, 2.5, 3, 3, 3}, 2, 2},
    };
    for (const Shape &sh : shapes) {
        // The reference peak at shift 0, scale 1: the largest of dense
        // samples of the recurrence, refined by a ternary search (the
        // function rises to its peak and falls after it).
        double a = sh.U[sh.i];
        double b = sh.U[sh.i + sh.p + 1];
        // Each pass keeps two thirds of the interval, so 200 passes shrink it to the limit of
        // double precision. Near the peak the function is flat, so the location found is less
        // exact than the height, and the checks below allow for that.
        for (int k = 0; k < 200; ++k) {
            const double x1 = a + (b - a) / 3.0;
            const double x2 = b - (b - a) / 3.0;
            if (kwref::basis(sh.U, sh.i, sh.p, x1, 1) < kwref::basis(sh.U, sh.i, sh.p, x2, 1))
                a = x1;
            else
                b = x2;
        }
        const double at0 = 0.5 * (a + b);
        const double peak0 = kwref::basis(sh.U, sh.i, sh.p, at0, 1);
        for (int t = 0; t <= 2000; ++t) {
            const double u = sh.U.front() + (sh.U.back() - sh.U.front()) * t / 2000.0;
            // The search relies on a single rise and fall, so its result is checked against 2001
            // samples before it is used as the reference.
            ASSERT_LE(kwref::basis(sh.U, sh.i, sh.p, u, kwref::effective_side(sh.U, sh.p, u, 1)),
                      peak0 + 1e-15);
        }
        for (double shift : {0.0, 1.0, -3.0, 1e4, 1e8}) {
            for (double scale : {1e-6, 1e-3, 1.0, 1e3, 1e6}) {
                // Knots that rounding at the shift moves by more than 1e-7
                // of their spacing describe another function: skipped.
                const double rounding = 2.2e-16 * std::fabs(shift) / scale;
                if (rounding > 1e-7) continue;
                std::vector<double> V(sh.U.size());
                for (size_t k = 0; k < V.size(); ++k) V[k] = shift + scale * sh.U[k];
                kwtest::TestKnots K(V);
                const double range = V.back() - V.front();
                // At shift 1e8 neighbouring doubles are about 1.5e-8 apart, so the tolerance 1e-12
                // cannot be met by narrowing an interval, and the search still has to end with
                // success.
                for (double tol : {1e-12, 1e-5 * range}) {
                    SCOPED_TRACE(testing::Message() << "p " << sh.p << " shift " << shift
                                                    << " scale " << scale << " tol " << tol);
                    // An error is planted before the call, and the code must still be 5
                    // afterwards: a successful search may not overwrite or clear an error recorded
                    // earlier, not even through its inner steps.
                    E_seterr(5, "BEFORE");
                    double peak = 0, at = 0;
                    ASSERT_EQ(N_kntmax(K.get(), sh.i, static_cast<short>(sh.p), tol, &peak, &at),
                              0);
                    EXPECT_EQ(NERR.code, 5);
                    EXPECT_NEAR(peak, peak0, 1e-10 + 100.0 * rounding);
                    EXPECT_GT(at, V[sh.i]);
                    EXPECT_LT(at, V[sh.i + sh.p + 1]);
                    // The location is mapped back to the unshifted knots, so one reference serves
                    // each shift and scale.
                    EXPECT_NEAR((at - shift) / scale, at0, 1e-5);
                    double mins[6], maxs[6], where = 0;
                    ASSERT_EQ(N_kntmma(K.get(), sh.i, static_cast<short>(sh.p), tol, mins, maxs,
                                       &where),
                              0);
                    double top = 0;
                    // The largest of the p + 1 per-span maxima must be the overall peak, which
                    // ties N_kntmma to the reference N_kntmax was checked against.
                    for (int j = 0; j <= sh.p; ++j) top = std::max(top, maxs[j]);
                    EXPECT_NEAR(top, peak0, 1e-10 + 100.0 * rounding);
                }
            }
        }
    }
    // Clears the planted error so that it does not remain set after the test.
    E_clrerr();
}

TEST(SingleBasisExtremes, PerSpanMinimaAndMaxima) {
    kwtest::TestKnots a(kQuadratic);
    double mins[3], maxs[3], at = 0;
    // Function 1 covers three spans: the empty one at 0, then 0 to 1, then 1 to 2. The empty span
    // gives 0 for both extremes, the peak 2/3 lies in the second, and in the third the function
    // falls from 0.5 to 0.
    ASSERT_EQ(N_kntmma(a.get(), 1, 2, 1e-10, mins, maxs, &at), 0);
    EXPECT_EQ(mins[0], 0.0);
    EXPECT_EQ(mins[1], 0.0);
    EXPECT_EQ(mins[2], 0.0);
    EXPECT_EQ(maxs[0], 0.0);
    EXPECT_NEAR(maxs[1], 2.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(maxs[2], 0.5);
    EXPECT_NEAR(at, 2.0 / 3.0, 1e-9);
    // Equal inner knots: the function is 1 at the double knot.
    kwtest::TestKnots doubled({0, 0, 0, 1, 1, 2, 2, 2});
    ASSERT_EQ(N_kntmma(doubled.get(), 2, 2, 1e-10, mins, maxs, &at), 0);
    EXPECT_EQ(maxs[0], 1.0);
    EXPECT_EQ(mins[0], 0.0);
    // The middle span is empty here, from 1 to 1, so its minimum and maximum are both the value at
    // that knot, which is 1.
    EXPECT_EQ(mins[1], 1.0);
    EXPECT_EQ(mins[2], 0.0);
    EXPECT_EQ(at, 1.0);
    kwtest::TestKnots linear({0, 0, 1, 3, 4, 4});
    double m2[2], x2[2];
    ASSERT_EQ(N_kntmma(linear.get(), 1, 1, 1e-10, m2, x2, &at), 0);
    EXPECT_EQ(m2[0], 0.0);
    EXPECT_EQ(x2[1], 1.0);
    EXPECT_EQ(at, 1.0);
    E_clrerr();
    EXPECT_EQ(N_kntmma(a.get(), 5, 2, 1e-10, mins, maxs, &at), 1);
    kwtest::expect_error(7, "N_KNTMMA");
    // Index 1 is valid again here, so a return of 1 cannot stem from the index error tested just
    // before.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntmma(a.get(), 1, 2, 1e-10, mins, maxs, &at) == 1; });
}

}  // namespace
