// Knot span search and the knot-vector queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "basis/basis_inline.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

// The span by a linear scan of the definition: side 1 the s with U[s] <= u
// < U[s+1], side 2 the s with U[s] < u <= U[s+1], s in p..m-p-1, and the
// end rules.
long scanned_span(const std::vector<double> &U, long p, double u, short side) {
    const long m = static_cast<long>(U.size()) - 1;
    if (side == 1 && u == U[m - p]) return m - p - 1;
    if (side == 2 && u == U[p]) return p;
    for (long s = p; s <= m - p - 1; ++s) {
        if (side == 1 && U[s] <= u && u < U[s + 1]) return s;
        if (side == 2 && U[s] < u && u <= U[s + 1]) return s;
    }
    return -1;
}

TEST(KnotSpan, TableOfSpansBothSides) {
    kwtest::TestKnots a({0, 0, 0, 1, 2, 3, 3, 3});
    struct Case {
        double u;
        short side;
        long span;
    } cases[] = {{1, 1, 3}, {1, 2, 2},   {0, 1, 2},   {0, 2, 2}, {3, 1, 4},
                 {3, 2, 4}, {1.5, 1, 3}, {1.5, 2, 3}, {2, 1, 4}, {2, 2, 3}};
    for (const Case &c : cases) {
        long span = -1;
        ASSERT_EQ(N_kntfsp(a.get(), 2, c.u, c.side, &span), 0) << c.u;
        EXPECT_EQ(span, c.span) << "u=" << c.u << " side=" << c.side;
    }
}

TEST(KnotSpan, BisectionAgreesWithScanOnRepeatedKnots) {
    // Interior knots of multiplicity 1, 2 and 3 on a degree-3 vector.
    std::vector<double> U = {0, 0, 0, 0, 0.5, 1, 1, 2, 2, 2, 2.5, 3, 3.5, 4, 4, 4, 4};
    kwtest::TestKnots a(U);
    for (int i = 0; i <= 400; ++i) {
        const double u = 4.0 * i / 400.0;
        for (short side = 1; side <= 2; ++side) {
            long span = -1;
            ASSERT_EQ(N_kntfsp(a.get(), 3, u, side, &span), 0);
            EXPECT_EQ(span, scanned_span(U, 3, u, side)) << "u=" << u << " side=" << side;
        }
    }
}

TEST(KnotSpan, GuessesThatMissAgreeWithScanNearEitherEnd) {
    // Spans that grow (or shrink) geometrically put the uniform guess many
    // spans from the answer, and onto the last span or the one before it
    // near the domain end; repeated knots leave empty spans beside it.
    std::vector<std::vector<double>> interiors;
    for (double ratio : {1.6, 1.0 / 1.6}) {
        std::vector<double> inner;
        double h = 1.0, x = 0.0;
        for (int i = 0; i < 14; ++i) inner.push_back(x += (h *= ratio));
        inner.push_back(x + h * ratio);  // the domain end
        interiors.push_back(inner);
    }
    interiors.push_back({1, 2, 3, 3, 3, 3.5, 4});
    for (const std::vector<double> &inner : interiors) {
        for (long p = 1; p <= 3; ++p) {
            // p + 1 knots at either end of [0, inner.back()].
            std::vector<double> U(static_cast<size_t>(p + 1), 0.0);
            U.insert(U.end(), inner.begin(), inner.end() - 1);
            U.insert(U.end(), static_cast<size_t>(p + 1), inner.back());
            kwtest::TestKnots a(U);
            const long m = static_cast<long>(U.size()) - 1;
            std::vector<double> params;
            for (long e = p; e <= m - p; ++e) {
                params.push_back(U[e]);
                params.push_back(std::nextafter(U[e], -HUGE_VAL));
                params.push_back(std::nextafter(U[e], HUGE_VAL));
                if (e < m - p) params.push_back(0.5 * (U[e] + U[e + 1]));
            }
            for (double u : params) {
                if (u < U[p] || u > U[m - p]) continue;
                for (short side = 1; side <= 2; ++side) {
                    long span = -1;
                    ASSERT_EQ(N_kntfsp(a.get(), p, u, side, &span), 0);
                    EXPECT_EQ(span, scanned_span(U, p, u, side))
                        << "p=" << p << " u=" << u << " side=" << side;
                }
            }
        }
    }
}

TEST(KnotSpan, QuotientByTheDomainLengthIsTheQuotientBitForBit) {
    // The span guess divides by the domain length; powers of two take the
    // product by the reciprocal instead. Every length and dividend here
    // must give the bits of the division itself: powers of two over the
    // whole exponent range (the ends included, where the reciprocal would
    // not be normal), their neighbours, subnormal, zero, negative, infinite
    // and NaN lengths, and dividends whose quotient is subnormal, zero or
    // infinite.
    std::vector<double> lengths = {0.0, -0.0, -1.0, -0.5, HUGE_VAL, -HUGE_VAL, std::nan(""),
                                   DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
                                   3.0, 0.75, 1e-300, 1e300};
    for (int e = -1074; e <= 1023; ++e) {
        const double len = std::ldexp(1.0, e);
        lengths.push_back(len);
        lengths.push_back(std::nextafter(len, 0.0));
        lengths.push_back(std::nextafter(len, HUGE_VAL));
    }
    const double dividends[] = {0.0, -0.0, 1.0, -3.0, 0.3, 97.5, 1e-310, -4e-320, 1e308,
                                DBL_MAX, HUGE_VAL, -HUGE_VAL, std::nan("")};
    long compared = 0;
    for (double len : lengths) {
        for (double x : dividends) {
            const double want = x / len;
            const double got = knotwork::detail::quotient_by_length(x, len);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << x << " / " << len;
            } else {
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << x << " / " << len;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 2098L * 3 * 13);
}

TEST(KnotSpan, ParametersOutsideTheDomainOfUnclampedKnotsGetTheEndSpans) {
    // Uniform unclamped knots: the domain of degree 2 is [2, 5].
    kwtest::TestKnots a({0, 1, 2, 3, 4, 5, 6, 7});
    const double below[] = {0.0, 1.0, 1.999};
    const double above[] = {5.001, 6.5, 7.0};
    for (short side = 1; side <= 2; ++side) {
        for (double u : below) {
            long span = -1;
            ASSERT_EQ(N_kntfsp(a.get(), 2, u, side, &span), 0);
            EXPECT_EQ(span, 2);
        }
        for (double u : above) {
            long span = -1;
            ASSERT_EQ(N_kntfsp(a.get(), 2, u, side, &span), 0);
            EXPECT_EQ(span, 4);
        }
    }
}

TEST(KnotSpan, EndsOnKnotsThatDecrease) {
    // Nobody validated these knots; the search must still end with a span
    // inside p..m-p-1.
    kwtest::TestKnots a({3, 3, 3, 2, 1, 2.5, 0.5, 0, 0, 0});
    for (int i = 0; i <= 30; ++i) {
        for (short side = 1; side <= 2; ++side) {
            long span = -1;
            const short status = N_kntfsp(a.get(), 2, 3.0 * i / 30.0, side, &span);
            if (status == 0) {
                EXPECT_GE(span, 2);
                EXPECT_LE(span, 6);
            }
        }
    }
}

TEST(KnotSpan, FailuresLeaveTheSpanUnwritten) {
    kwtest::TestKnots a({0, 0, 0, 1, 2, 3, 3, 3});
    struct Case {
        double u;
        short side;
        long code;
    } cases[] = {{3 + 1e-9, 1, 6}, {-1e-9, 2, 6}, {std::numeric_limits<double>::quiet_NaN(), 1, 6},
                 {0.5, 3, 13},     {0.0, 0, 13},  // the side is tested at the domain ends too
                 {5.0, 3, 6}};                    // the range is tested before the side
    for (const Case &c : cases) {
        long span = -77;
        E_clrerr();
        EXPECT_EQ(N_kntfsp(a.get(), 2, c.u, c.side, &span), 1);
        kwtest::expect_error(c.code, "N_KNTFSP");
        EXPECT_EQ(span, -77);
    }
}

TEST(KnotSpan, DegreeAboveTheBuildLimitIsRefused) {
    std::vector<double> U(62, 0.0);
    for (size_t i = 31; i < U.size(); ++i) U[i] = 1.0;
    kwtest::TestKnots a(U);
    const short saved = DMAX;
    DMAX = 40;  // the host's setting does not widen the fixed arrays
    long span = -1;
    E_clrerr();
    EXPECT_EQ(N_kntfsp(a.get(), 30, 0.5, 1, &span), 1);
    kwtest::expect_error(3, "N_KNTFSP");
    DMAX = saved;
    EXPECT_EQ(N_kntfsp(a.get(), 28, 0.5, 1, &span), 0);
    EXPECT_EQ(span, 30);
}

TEST(KnotSpan, AllocatesNothing) {
    kwtest::TestKnots a({0, 0, 0, 1, 2, 3, 3, 3});
    knotwork::detail::set_heap_failure(0);
    long span = 0;
    for (int i = 0; i < 10; ++i) N_kntfsp(a.get(), 2, 0.3 * i, 1, &span);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
}

TEST(KnotMultiplicity, CountsFromTheSpanFound) {
    kwtest::TestKnots a({0, 0, 0, 1, 1, 2, 2, 2});
    struct Case {
        double u;
        short side;
        long span, mult;
    } cases[] = {{1, 1, 4, 2}, {1, 2, 2, 2}, {0.5, 1, 2, 0}, {0.5, 2, 2, 0},
                 {0, 1, 2, 3}, {0, 2, 2, 3}, {2, 1, 4, 3},   {2, 2, 4, 3}};
    for (const Case &c : cases) {
        long span = -1, mult = -1;
        ASSERT_EQ(N_kntfsm(a.get(), 2, c.u, c.side, &span, &mult), 0);
        EXPECT_EQ(span, c.span) << c.u << " side " << c.side;
        EXPECT_EQ(mult, c.mult) << c.u << " side " << c.side;
    }
    long span = -1, mult = -1;
    EXPECT_EQ(N_kntfsm(a.get(), 2, 1.0, 3, &span, &mult), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    EXPECT_EQ(mult, -1);
}

TEST(KnotQueries, SpanCountAndLengths) {
    kwtest::TestKnots a({0, 0, 0, 1, 1, 2, 2, 2});
    long count = -1;
    N_kntnsp(a.get(), 2, &count);
    EXPECT_EQ(count, 2);
    double lo = 0, hi = 0;
    N_kntsls(a.get(), 2, &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 1.0);
    kwtest::TestKnots b({0, 0, 0, 0.5, 2, 2.25, 4, 4, 4});
    N_kntnsp(b.get(), 2, &count);
    EXPECT_EQ(count, 4);
    N_kntsls(b.get(), 2, &lo, &hi);
    EXPECT_EQ(lo, 0.25);
    EXPECT_EQ(hi, 1.75);
}

TEST(KnotQueries, DistinctKnotsAndMultiplicities) {
    kwtest::TestKnots a({0, 0, 0, 1, 1, 2, 2, 2});
    AllocationStack stack;
    N_inurbs(&stack);
    double *values = nullptr;
    long *mult = nullptr;
    long last = -1;
    ASSERT_EQ(N_kntdkm(a.get(), &values, &mult, &last, &stack), 0);
    ASSERT_EQ(last, 2);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], 2.0);
    EXPECT_EQ(mult[0], 3);
    EXPECT_EQ(mult[1], 2);
    EXPECT_EQ(mult[2], 3);
    N_enurbs(&stack);

    kwtest::for_each_heap_failure(
        [&](AllocationStack *s) { return N_kntdkm(a.get(), &values, &mult, &last, s) == 1; });
}

TEST(KnotQueries, NodesAndTheirBrackets) {
    kwtest::TestKnots a({0, 0, 0, 1, 2, 3, 3, 3});
    const double nodes[] = {0, 0.5, 1.5, 2.5, 3};
    for (long i = 0; i <= 4; ++i) {
        double node = -1;
        ASSERT_EQ(N_kntcnd(a.get(), 2, i, &node), 0);
        EXPECT_DOUBLE_EQ(node, nodes[i]);
    }
    double node = -1;
    E_clrerr();
    EXPECT_EQ(N_kntcnd(a.get(), 2, 5, &node), 1);
    kwtest::expect_error(7, "N_KNTCND");

    struct Case {
        double u, low, high;
        long i;
    } cases[] = {{1, 0.5, 1.5, 1}, {0, 0, 0.5, 0},   {3, 2.5, 3, 3},
                 {0.2, 0, 0.5, 0}, {2.7, 2.5, 3, 3}, {1.5, 0.5, 1.5, 1}};
    for (const Case &c : cases) {
        double low = -1, high = -1;
        long i = -1;
        ASSERT_EQ(N_kntnds(a.get(), 2, c.u, &low, &high, &i), 0) << c.u;
        EXPECT_DOUBLE_EQ(low, c.low) << c.u;
        EXPECT_DOUBLE_EQ(high, c.high) << c.u;
        EXPECT_EQ(i, c.i) << c.u;
        EXPECT_LE(low, c.u);
        EXPECT_GE(high, c.u);
    }
    double low, high;
    long i;
    E_clrerr();
    EXPECT_EQ(N_kntnds(a.get(), 2, 3.5, &low, &high, &i), 1);
    kwtest::expect_error(6, "N_KNTNDS");
}

TEST(KnotQueries, InsertedKnotCreatesTheNode) {
    kwtest::TestKnots a({0, 0, 0, 1, 2, 3, 3, 3});
    double t = -1;
    ASSERT_EQ(N_kntikn(a.get(), 2, 1.0, &t), 0);
    EXPECT_DOUBLE_EQ(t, 1.0);
    // Inserting t at u = 2.2 makes u a node of the refined vector.
    ASSERT_EQ(N_kntikn(a.get(), 2, 2.2, &t), 0);
    std::vector<double> refined = a.values();
    refined.insert(std::upper_bound(refined.begin(), refined.end(), t), t);
    kwtest::TestKnots b(refined);
    bool found = false;
    for (long i = 0; i <= b.get()->m - 3; ++i) {
        double node = 0;
        ASSERT_EQ(N_kntcnd(b.get(), 2, i, &node), 0);
        found = found || std::fabs(node - 2.2) < 1e-14;
    }
    EXPECT_TRUE(found);
    E_clrerr();
    EXPECT_EQ(N_kntikn(a.get(), 2, 0.0, &t), 1);
    kwtest::expect_error(6, "N_KNTIKN");
}

}  // namespace
