// The non-zero basis functions of a span and their derivatives, at one
// parameter and along lists; rational basis derivatives; Greville
// abscissae and knot halving.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/eval_tables.h"
#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

using Table = kwtest::Table2<double>;

// Ten knots, so m is 9. At degree 3 the non-empty spans start at indices 3, 4 and 5, and there are
// six functions. The span numbers expected below follow from this list.
const std::vector<double> kCubic = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
// Uneven knots with a double and a triple interior knot.
const std::vector<double> kUneven = {0, 0, 0, 0, 0.35, 1, 1, 1.6, 2.5, 2.5, 2.5, 3.1, 4, 4, 4, 4};

// At the ends of the domain there is no span on the outer side, so both sides must give the same
// span, with one function equal to 1. At the inner knot 1 the side decides: side 1 takes span 4,
// which starts there, and side 2 takes span 3, which ends there.
TEST(BasisRow, DomainEndsAndTheSideAtAKnot) {
    kwtest::TestKnots a(kCubic);
    double N[4];
    long span = -1;
    for (short side = 1; side <= 2; ++side) {
        ASSERT_EQ(N_kntalb(a.get(), 3, 0.0, side, N, &span), 0);
        EXPECT_EQ(span, 3);
        EXPECT_EQ(N[0], 1.0);
        EXPECT_EQ(N[1] + N[2] + N[3], 0.0);
        ASSERT_EQ(N_kntalb(a.get(), 3, 3.0, side, N, &span), 0);
        // The last non-empty span is m - p - 1 = 9 - 3 - 1 = 5, although u = 3 is its right end
        // and also the value of the knots after it.
        EXPECT_EQ(span, 5);
        EXPECT_EQ(N[3], 1.0);
        EXPECT_EQ(N[0] + N[1] + N[2], 0.0);
    }
    double R[4], L[4];
    long sr = -1, sl = -1;
    ASSERT_EQ(N_kntalb(a.get(), 3, 1.0, 1, R, &sr), 0);
    ASSERT_EQ(N_kntalb(a.get(), 3, 1.0, 2, L, &sl), 0);
    EXPECT_EQ(sr, 4);
    EXPECT_EQ(sl, 3);
    // The same functions, one position apart.
    EXPECT_NEAR(L[0], 0.0, 1e-16);
    // Entry j belongs to function span - 3 + j. With span 4, R holds functions 1 to 4; with span
    // 3, L holds 0 to 3, so L[j + 1] and R[j] are the same function. Function 0 ends at knot 1 and
    // function 4 begins there, which is why the two unpaired entries vanish.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(L[j + 1], R[j], 1e-15);
    EXPECT_NEAR(R[3], 0.0, 1e-16);
}

TEST(BasisRow, PartitionOfUnityAndTheRecursion) {
    kwtest::TestKnots a(kUneven);
    const int p = 3;
    std::vector<double> params;
    // The grid steps by 0.01 over the domain 0 to 4. Adding the knots from the list itself keeps
    // the places where the side matters covered even if the step is changed.
    for (int t = 0; t <= 400; ++t) params.push_back(4.0 * t / 400.0);
    for (double knot : kUneven) params.push_back(knot);  // every knot, repeated ones too
    for (double u : params) {
        for (short side = 1; side <= 2; ++side) {
            double N[4];
            long span = -1;
            ASSERT_EQ(N_kntalb(a.get(), p, u, side, N, &span), 0);
            // These bounds are asserted first because the reference is indexed with span - p + j.
            // Here m is 15, so a valid span lies between 3 and 11 and the function indices stay
            // between 0 and 11.
            ASSERT_GE(span, p);
            ASSERT_LE(span, a.get()->m - p - 1);
            double sum = 0.0;
            // The reference gets the side as converted by effective_side, while N_kntalb gets the
            // requested one and has to settle the domain ends by itself.
            const short s = kwref::effective_side(kUneven, p, u, side);
            for (int j = 0; j <= p; ++j) {
                EXPECT_GE(N[j], 0.0);
                sum += N[j];
                EXPECT_NEAR(N[j], kwref::basis(kUneven, span - p + j, p, u, s), 1e-14)
                    << "u=" << u << " side=" << side << " j=" << j;
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
}

TEST(BasisRow, HighDegreesUpToTheLimit) {
    for (int p : {1, 2, 4, 7, 12, 28}) {
        // The knots are built anew for each degree, because a vector made for one degree does not
        // have the end multiplicity another one needs.
        std::vector<double> U = kwtest::clamped_uniform_knots(p + 5, static_cast<short>(p));
        kwtest::TestKnots a(U);
        for (int t = 0; t <= 20; ++t) {
            const double u = t / 20.0;
            std::vector<double> N(p + 1);
            long span = -1;
            ASSERT_EQ(N_kntalb(a.get(), static_cast<short>(p), u, 1, N.data(), &span), 0);
            double sum = 0;
            for (int j = 0; j <= p; ++j) {
                sum += N[j];
                // Degree 28 is judged by its sum alone; up to 12 the values are also compared one
                // by one with the recursion. 28 is the highest degree used here, and the error
                // test below expects 29 to be refused.
                if (p <= 12) {
                    EXPECT_NEAR(
                        N[j],
                        kwref::basis(U, span - p + j, p, u, kwref::effective_side(U, p, u, 1)),
                        1e-13);
                }
            }
            EXPECT_NEAR(sum, 1.0, 1e-13) << "p=" << p;
        }
    }
}

TEST(BasisRow, ErrorsAndNoAllocation) {
    kwtest::TestKnots a(kCubic);
    // The marker values -3 and -9 cannot come from a successful call, since basis values are not
    // negative and spans start at 3. They show whether a failing call has written to its outputs.
    double N[4] = {-3, -3, -3, -3};
    long span = -9;
    E_clrerr();
    EXPECT_EQ(N_kntalb(a.get(), 3, -0.1, 1, N, &span), 1);
    kwtest::expect_error(6, "N_KNTALB");
    E_clrerr();
    EXPECT_EQ(N_kntalb(a.get(), 3, 0.5, 0, N, &span), 1);
    // A bad side is reported under the name N_KNTFSP, unlike the parameter error above, which
    // carries N_KNTALB. Callers that look at the routine name in the error depend on this
    // difference.
    kwtest::expect_error(13, "N_KNTFSP");
    EXPECT_EQ(N[0], -3);
    EXPECT_EQ(span, -9);
    // A bad side passes at the domain ends.
    EXPECT_EQ(N_kntalb(a.get(), 3, 0.0, 0, N, &span), 0);
    EXPECT_EQ(N_kntalb(a.get(), 3, 3.0, 7, N, &span), 0);
    E_clrerr();
    EXPECT_EQ(N_kntalb(a.get(), 29, 1.0, 1, N, &span), 1);
    kwtest::expect_error(3, "N_KNTALB");
    E_clrerr();
    // With m = 9 the last span would be 9 - 5 - 1 = 3, which is below the first span 5, so there
    // is no domain to evaluate on.
    EXPECT_EQ(N_kntalb(a.get(), 5, 1.0, 1, N, &span), 1);  // 10 knots cannot carry degree 5
    kwtest::expect_error(4, "N_KNTALB");
    knotwork::detail::set_heap_failure(0);
    // The thirty parameters run from 0.0 to 2.9 and so pass through the end rule as well as
    // through each of the three spans.
    for (int t = 0; t < 30; ++t) N_kntalb(a.get(), 3, 0.1 * t, 1, N, &span);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
}

TEST(BasisRows, ListsMatchSingleEvaluations) {
    kwtest::TestKnots a(kUneven);
    const int p = 3;
    for (short side = 1; side <= 2; ++side) {
        std::vector<double> u = {0, 0.2, 0.35, 0.9, 1, 1, 1.3, 2.5, 2.6, 3.9, 4};
        // The list routines take the highest index, not the count: eleven parameters give n = 10.
        // Passing the size would make them read one parameter too many.
        const long n = static_cast<long>(u.size()) - 1;
        Table N(n, p, -7.0);
        std::vector<long> spans(n + 1, -1);
        // The list holds a repeated parameter, single, double and triple knots and both domain
        // ends, so moving from one parameter to the next has to stay put, step on and skip empty
        // spans.
        ASSERT_EQ(N_kntabu(a.get(), p, u.data(), n, side, N.get(), spans.data()), 0);
        for (long i = 0; i <= n; ++i) {
            double row[4];
            long span = -1;
            ASSERT_EQ(N_kntalb(a.get(), p, u[i], side, row, &span), 0);
            EXPECT_EQ(spans[i], span) << "i=" << i << " side=" << side;
            for (int j = 0; j <= p; ++j) EXPECT_NEAR(N.get()[i][j], row[j], 1e-15);
        }
    }
}

TEST(BasisRows, SpanNeverRunsPastTheLastSpan) {
    kwtest::TestKnots a(kCubic);
    // Side 1 with an interior parameter equal to U[m-p], and an unsorted
    // list: the spans stay inside 3..5.
    std::vector<double> u = {0.5, 3.0, 3.0, 2.0, 3.0};
    Table N(4, 3, -7.0);
    std::vector<long> spans(5, -1);
    // 3.0 equals the last four knots, so a search for a span starting at or after it would leave
    // the valid range. The later 2.0 is smaller than its predecessor, so a search that can just
    // move forward from the previous span would not do either.
    ASSERT_EQ(N_kntabu(a.get(), 3, u.data(), 4, 1, N.get(), spans.data()), 0);
    for (long s : spans) {
        EXPECT_GE(s, 3);
        EXPECT_LE(s, 5);
    }
}

TEST(BasisRows, Errors) {
    kwtest::TestKnots a(kCubic);
    std::vector<double> u = {-0.5, 1, 2};
    Table N(2, 3, -7.0);
    std::vector<long> spans(3);
    E_clrerr();
    // The list still contains -0.5 here, yet the expected code is the one for n, so a negative n
    // has to be noticed before the parameters are judged.
    EXPECT_EQ(N_kntabu(a.get(), 3, u.data(), -1, 1, N.get(), spans.data()), 1);
    kwtest::expect_error(7, "N_KNTABU");
    E_clrerr();
    EXPECT_EQ(N_kntabu(a.get(), 3, u.data(), 2, 1, N.get(), spans.data()), 1);
    kwtest::expect_error(14, "N_KNTABU");
    // The first parameter is repaired so that the bad side is the one remaining error in the next
    // call, and so that the allocation check at the end starts from valid arguments.
    u[0] = 0.5;
    E_clrerr();
    EXPECT_EQ(N_kntabu(a.get(), 3, u.data(), 2, 9, N.get(), spans.data()), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    // Only end parameters: the side is never looked at.
    std::vector<double> ends = {0, 3};
    EXPECT_EQ(N_kntabu(a.get(), 3, ends.data(), 1, 9, N.get(), spans.data()), 0);
    EXPECT_EQ(spans[0], 3);
    EXPECT_EQ(spans[1], 5);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_kntabu(a.get(), 3, u.data(), 2, 1, N.get(), spans.data()) == 1;
    });
}

TEST(BasisDerivatives, AgreeWithTheRecursionAndRowZeroIsTheBasis) {
    kwtest::TestKnots a(kUneven);
    const int p = 3;
    // The order goes beyond degree 3 on purpose: rows 4 and 5 of the table must be filled with
    // zeros, not left as they were.
    const long k = 5;
    for (int t = 0; t <= 160; ++t) {
        // The offset keeps the samples off the knots, which are multiples of 0.05 while the grid
        // steps by 0.025. Both sides therefore see the same polynomial piece. The last sample,
        // 4.0007, falls outside the domain and is skipped.
        const double u = 4.0 * t / 160.0 + 0.0007;
        if (u > 4.0) continue;
        for (short side = 1; side <= 2; ++side) {
            Table D(k, p, -7.0);
            long span = -1;
            ASSERT_EQ(N_kntadb(a.get(), p, u, side, k, D.get(), &span), 0);
            double N[4];
            long s2 = -1;
            ASSERT_EQ(N_kntalb(a.get(), p, u, side, N, &s2), 0);
            EXPECT_EQ(span, s2);
            for (int j = 0; j <= p; ++j) {
                EXPECT_DOUBLE_EQ(D.get()[0][j], N[j]);
                for (int q = 1; q <= p; ++q) {
                    const double ref =
                        kwref::basis_derivative(kUneven, span - p + j, p, u, q, side);
                    // The tolerance grows with the size of the derivative, since higher orders
                    // become large on short spans: for a reference of 50 it is 1e-9 * 51.
                    EXPECT_NEAR(D.get()[q][j], ref, 1e-9 * (1 + std::fabs(ref)))
                        << "u=" << u << " q=" << q << " j=" << j;
                }
                EXPECT_EQ(D.get()[4][j], 0.0);
                EXPECT_EQ(D.get()[5][j], 0.0);
            }
        }
    }
}

TEST(BasisDerivatives, LinearSlopesAndErrors) {
    kwtest::TestKnots a({0, 0, 1, 3, 4, 4});
    Table D(3, 1, -7.0);
    long span = -1;
    // u = 2 lies in span 2, from knot 1 to knot 3. Over that width of 2 function 1 falls from 1 to
    // 0 and function 2 rises from 0 to 1, hence the slopes -0.5 and 0.5.
    ASSERT_EQ(N_kntadb(a.get(), 1, 2.0, 1, 3, D.get(), &span), 0);
    EXPECT_EQ(span, 2);
    EXPECT_DOUBLE_EQ(D.get()[1][0], -0.5);
    EXPECT_DOUBLE_EQ(D.get()[1][1], 0.5);
    EXPECT_EQ(D.get()[2][0], 0.0);
    EXPECT_EQ(D.get()[3][1], 0.0);
    E_clrerr();
    EXPECT_EQ(N_kntadb(a.get(), 1, -0.1, 1, 3, D.get(), &span), 1);
    kwtest::expect_error(6, "N_KNTFSP");
    E_clrerr();
    EXPECT_EQ(N_kntadb(a.get(), 1, 0.0, 0, 3, D.get(), &span), 1);  // side tested at the ends too
    kwtest::expect_error(13, "N_KNTFSP");
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntadb(a.get(), 1, 2.0, 1, 3, D.get(), &span) == 1; });
}

TEST(BasisDerivatives, ListsMatchSingleEvaluations) {
    kwtest::TestKnots a(kUneven);
    const int p = 3;
    const long k = 4;
    std::vector<double> u = {0, 0.1, 0.35, 0.8, 1.0, 1.9, 2.5, 3.5, 4};
    const long n = static_cast<long>(u.size()) - 1;
    // The index order is derivative, function, parameter, so the parameter runs fastest. This
    // differs from the single table D, which has no parameter index, and the comparison below
    // depends on it.
    kwtest::Table3 table(k, p, n, -7.0);
    double ***top = table.get();
    for (short side = 1; side <= 2; ++side) {
        std::vector<long> spans(n + 1, -1);
        ASSERT_EQ(N_kntadu(a.get(), p, u.data(), n, side, k, top, spans.data()), 0);
        for (long i = 0; i <= n; ++i) {
            Table D(k, p, -7.0);
            long span = -1;
            ASSERT_EQ(N_kntadb(a.get(), p, u[i], side, k, D.get(), &span), 0);
            EXPECT_EQ(spans[i], span) << i;
            for (long q = 0; q <= k; ++q)
                for (int j = 0; j <= p; ++j) EXPECT_EQ(top[q][j][i], D.get()[q][j]);
        }
        // This runs after the comparisons because it uses top and spans as outputs again. Their
        // contents are not read afterwards.
        kwtest::for_each_heap_failure([&](AllocationStack *) {
            return N_kntadu(a.get(), p, u.data(), n, side, k, top, spans.data()) == 1;
        });
    }
    E_clrerr();
    std::vector<long> spans(n + 1);
    EXPECT_EQ(N_kntadu(a.get(), p, u.data(), -1, 1, k, top, spans.data()), 1);
    kwtest::expect_error(7, "N_KNTADU");
}

TEST(RationalBasisDerivatives, CircleBasisMatchesCentralDifferences) {
    auto circle = kwtest::unit_circle();
    Curve *c = circle.get();
    const long k = 3;
    for (double u : {0.05, 0.2, 0.3, 0.61, 0.9}) {
        Table R(k, 2, -7.0);
        long span = -1;
        ASSERT_EQ(N_kntacd(c, u, 1, k, R.get(), &span), 0);
        double sum0 = 0, sum1 = 0;
        for (int j = 0; j <= 2; ++j) {
            const long i = span - 2 + j;
            // This is the defining quotient w_i N_i / sum of w_e N_e over the nine control points,
            // built from the recursion alone and thus independent of the routine under test.
            auto rational = [&](double x) {
                const std::vector<double> &U = circle.knot_values();
                double W = 0;
                for (long e = 0; e <= 8; ++e)
                    W += circle.points()[e].w * kwref::basis(U, e, 2, x, 1);
                return circle.points()[i].w * kwref::basis(U, i, 2, x, 1) / W;
            };
            EXPECT_NEAR(R.get()[0][j], rational(u), 1e-14);
            EXPECT_NEAR(R.get()[1][j], kwtest::central_difference(rational, u, 1e-6), 1e-6);
            // Row 2 is checked by differencing the routine's own row 1, which was compared with
            // the reference just before. Column j means the same function at both sample points
            // just as long as they share a span, so the parameters must not sit within 1e-6 of a
            // knot.
            auto first = [&](double x) {
                Table T(k, 2, -7.0);
                long s = 0;
                N_kntacd(c, x, 1, k, T.get(), &s);
                return T.get()[1][j];
            };
            EXPECT_NEAR(R.get()[2][j], kwtest::central_difference(first, u, 1e-6), 1e-5);
            sum0 += R.get()[0][j];
            sum1 += R.get()[1][j];
        }
        EXPECT_NEAR(sum0, 1.0, 1e-14);
        // The functions add up to the constant 1, so their first derivatives must cancel.
        EXPECT_NEAR(sum1, 0.0, 1e-13);
    }
    Table R(k, 2, -7.0);
    long span = -1;
    E_clrerr();
    EXPECT_EQ(N_kntacd(c, 1.5, 1, k, R.get(), &span), 1);
    kwtest::expect_error(6, "N_KNTACD");
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_kntacd(c, 0.3, 1, k, R.get(), &span) == 1; });
}

TEST(KnotTools, GrevilleAbscissae) {
    kwtest::TestKnots a({0, 0, 0, 1, 2, 3, 3, 3});
    double g[5];
    N_kntand(a.get(), 2, g);
    // Each value is the mean of the two knots after index i, for example (0 + 1) / 2 = 0.5 for i =
    // 1 and (2 + 3) / 2 = 2.5 for i = 3.
    const double expected[] = {0, 0.5, 1.5, 2.5, 3};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(g[i], expected[i]);
}

TEST(KnotTools, HalvingTheLongestSpans) {
    std::vector<double> U = {0, 0, 0, 1, 3, 3, 3, -1, -1};  // room for two more
    // m is the highest valid index, 6, while the array holds nine values. The knots are inserted
    // in place, so the caller has to provide the room.
    KnotVector k{6, U.data()};
    // The span from 1 to 3 is the longest and is split at 2. That leaves three spans of length 1,
    // and the first of them is split at 0.5.
    N_kntadd(&k, 2, 2);
    ASSERT_EQ(k.m, 8);
    const double expected[] = {0, 0, 0, 0.5, 1, 2, 3, 3, 3};
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(U[i], expected[i]) << i;
}

}  // namespace
