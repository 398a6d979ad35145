// The sampling rule of the derivative-bound approximations: tolerance
// checks, counts per segment and patch, the area cap, the placement of the
// parameters on the knot spans.

#include <cmath>
#include <limits>
#include <vector>

#include "construct/construct_checks.h"
#include "construct/derivative_bound_sampling.h"

namespace {

using namespace kwtest;
namespace kd = knotwork::detail;

class SamplingRule : public ConstructTest {};

// A degree-q Bezier segment of a straight line on [0, 1].
TestCurve straight(short q) {
    std::vector<ControlPoint> P;
    // The control points are equally spaced multiples of (2, 1, -0.5), so their second differences
    // vanish. With no curvature the sampling count rests on the degree floor alone.
    for (short i = 0; i <= q; ++i) P.push_back(plain_point(2.0 * i, 1.0 * i, -0.5 * i));
    return TestCurve(std::move(P), q, clamped_uniform_knots(q, q));
}

// A parabola with |C''| = 800 everywhere: P0 - 2 P1 + P2 = (0, -400, 0).
TestCurve parabola() {
    // For a quadratic Bezier C'' = 2 (P0 - 2 P1 + P2), which turns the -400 into a length of 800
    // at every parameter. A single segment with a constant second derivative lets the expected
    // counts be worked out by hand.
    return TestCurve({plain_point(0, 0, 0), plain_point(1, 200, 0), plain_point(2, 0, 0)}, 2,
                     clamped_uniform_knots(2, 2));
}

// segment_counts takes its bound routine as an argument and calls it through this signature, with
// the bound M handed back through the pointer.
short curbsd(Curve *c, double *M) { return N_curbsd(c, M); }

// The expected values follow ceil(F x max(p, sqrt(M / 8))), where F is tol to the power of minus
// the exponent. With M = 800 the root is 10, so p = 3 gives 104.7 and then 105. For p = 12 the
// floor exceeds 10, and 12 x 4.786 = 57.4 gives 58.
TEST_F(SamplingRule, SegmentCountsFollowTheBoundAndTheFloor) {
    struct Case {
        const char *what;
        bool straight_line;
        short p;
        double tol;
        long expected;
    } cases[] = {
        {"straight, p = 3, tol 0.001: ceil(3 x 10.4713)", true, 3, 0.001, 32},
        {"straight, p = 1, tol 0.01: ceil(1 x 10)", true, 1, 0.01, 10},
        {"M = 800, p = 1, tol 0.01: ceil(10 x 10)", false, 1, 0.01, 100},
        {"M = 800, p = 3, tol 0.001: ceil(10.4713 x 10)", false, 3, 0.001, 105},
        {"M = 800, p = 12, tol 0.01: floor wins, ceil(12 x 10^0.68)", false, 12, 0.01,
         static_cast<long>(std::ceil(12.0 * std::pow(100.0, 0.34)))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestCurve line = straight(3);
        TestCurve arc = parabola();
        Curve *curve = c.straight_line ? line.get() : arc.get();
        double F = 0.0;
        ASSERT_EQ(kd::sample_factor(c.tol, kd::sample_exponent(c.p), "N_TEST", &F), 0);
        long *counts = nullptr;
        long last = -1;
        long N = 0;
        ASSERT_EQ(kd::segment_counts(curve, F, c.p, curbsd, "N_TEST", &stack, &counts, &last, &N),
                  0);
        // last is the index of the final segment, not the number of segments. One Bezier segment
        // gives 0, which is why counts[0] and the total N must agree below.
        ASSERT_EQ(last, 0);
        EXPECT_EQ(counts[0], c.expected);
        EXPECT_EQ(N, c.expected);
    }
}

TEST_F(SamplingRule, FactorAndExponents) {
    double F = 0.0;
    ASSERT_EQ(kd::sample_factor(0.001, kd::sample_exponent(3), "N_TEST", &F), 0);
    EXPECT_NEAR(F, 10.4713, 5e-5);
    // The second argument replaces the default exponent for degrees above 1: 7.9433 is 0.001^-0.3,
    // against 0.001^-0.34 = 10.4713 above. Degree 1 keeps 0.5 whichever exponent is passed.
    ASSERT_EQ(kd::sample_factor(0.001, kd::sample_exponent(3, kd::kDisplacedSurfaceExponent),
                                "N_TEST", &F),
              0);
    EXPECT_NEAR(F, 7.9433, 5e-5);
    EXPECT_EQ(kd::sample_exponent(1), 0.5);
    EXPECT_EQ(kd::sample_exponent(1, kd::kDisplacedSurfaceExponent), 0.5);
    EXPECT_EQ(kd::sample_exponent(2), 0.34);
}

// Zero and infinity give code 11, negative values and NaN code 14, and switching the guard off
// changes neither result. The tiny 1e-310 is tried with the guard on.
TEST_F(SamplingRule, ToleranceErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double tol;
        long guard_off;
        long code;
    } cases[] = {
        {0.0, 0, 11}, {0.0, 1, 11}, {inf, 0, 11}, {inf, 1, 11}, {1e-310, 0, 11},
        {-1.0, 0, 14}, {-1.0, 1, 14}, {nan, 0, 14}, {nan, 1, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tol " << c.tol << " guard off " << c.guard_off);
        E_clrerr();
        M_NoErrChk(c.guard_off);
        // A value the routine would not produce, so the last check of the loop can tell that a
        // refused tolerance leaves the output untouched.
        double F = -7.0;
        EXPECT_EQ(kd::sample_factor(c.tol, 0.34, "N_TEST", &F), 1);
        // The guard setting outlives the call, so it is restored before the next case runs.
        M_NoErrChk(0);
        expect_error(c.code, "N_TEST");
        EXPECT_EQ(F, -7.0);
    }
}

TEST_F(SamplingRule, CountsThatDoNotFitALongAreRefused) {
    // tol = 1e-300 passes the guard, but the count of a cubic is ~1e102.
    TestCurve cubic = clamped_cubic();
    // F is about 1e102 here, still an ordinary double, so the factor succeeds and the refusal has
    // to come from turning the count into a long.
    double F = 0.0;
    ASSERT_EQ(kd::sample_factor(1e-300, 0.34, "N_TEST", &F), 0);
    long *counts = nullptr;
    long last = -1;
    long N = 0;
    EXPECT_EQ(kd::segment_counts(cubic.get(), F, 3.0, curbsd, "N_TEST", &stack, &counts, &last,
                                 &N),
              1);
    expect_error(14, "N_TEST");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values below 1, one beyond a 64-bit long (about 9.22e18) and the non-finite ones. NaN needs
    // its own case because it compares false with both ends of a range.
    for (double c : {0.0, 0.5, -3.0, 1e19, nan, std::numeric_limits<double>::infinity()}) {
        E_clrerr();
        long k = -5;
        EXPECT_EQ(kd::count_as_long(c, "N_TEST", &k), 1) << c;
        expect_error(14, "N_TEST");
        EXPECT_EQ(k, -5);
    }
    long k = 0;
    EXPECT_EQ(kd::count_as_long(1e18, "N_TEST", &k), 0);
    EXPECT_EQ(k, 1000000000000000000L);
    // Two counts that fit, whose sum does not.
    const long big[2] = {4000000000000000000L, 4000000000000000000L};
    E_clrerr();
    // The second argument is the last index, so 1 covers both entries.
    EXPECT_EQ(kd::total_count(big, 1, "N_TEST", &k), 1);
    expect_error(14, "N_TEST");
}

// From c = 1000 on the result is the smaller of c and ceil(sqrt(A / tol)). With A = 1e4 the root
// is 10000, so 5000 stays. The 0 of a collapsed net is a value that count_as_long refuses.
TEST_F(SamplingRule, AreaCap) {
    struct Case {
        double c, A, tol, expected;
    } cases[] = {
        {5000.0, 1.0, 1e-4, 100.0},   // ceil(sqrt(1 / 1e-4)) = 100
        {1000.0, 1.0, 1e-4, 100.0},   // the cap applies from 1000 on
        {999.0, 1.0, 1e-4, 999.0},    // below the cap: unchanged
        {5000.0, 1e4, 1e-4, 5000.0},  // area count 10000 is larger
        {1000.0, 0.0, 1e-4, 0.0},     // a collapsed net gives 0 (refused later)
    };
    for (const Case &c : cases)
        EXPECT_EQ(kd::area_capped_count(c.c, c.A, c.tol), c.expected) << c.c << " " << c.A;
}

TEST_F(SamplingRule, ParametersLieOnTheNonEmptySpans) {
    // Cubic knots with a double knot at 1 and an empty span inside.
    TestKnots U({0, 0, 0, 0, 1, 1, 2, 2, 2, 2});
    const long counts[2] = {2, 4};
    // The counts are intervals per non-empty span, so the output needs their sum plus one entries:
    // 2 + 4 + 1 = 7. The caller provides that room.
    double t[7];
    ASSERT_EQ(kd::place_parameters(U.get(), 3, counts, 1, "N_TEST", t), 0);
    const double want[7] = {0.0, 0.5, 1.0, 1.25, 1.5, 1.75, 2.0};
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(t[i], want[i]) << i;

    // An unclamped vector: only the spans of [U[q], U[m-q]] are sampled.
    TestKnots W({-2, -1, 0, 1, 3, 4, 5});
    // With q = 2 and m = 6 the range is [W[2], W[4]] = [0, 3], with spans [0, 1] and [1, 3]. One
    // and two intervals give 0, 1, 2, 3.
    const long one[2] = {1, 2};
    double s[4];
    ASSERT_EQ(kd::place_parameters(W.get(), 2, one, 1, "N_TEST", s), 0);
    EXPECT_EQ(s[0], 0.0);
    EXPECT_EQ(s[1], 1.0);
    EXPECT_EQ(s[2], 2.0);
    EXPECT_EQ(s[3], 3.0);

    // A count list that does not match the spans: 4, nothing written.
    double u[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // A last index of 0 announces one count, while U has two non-empty spans.
    EXPECT_EQ(kd::place_parameters(U.get(), 3, counts, 0, "N_TEST", u), 1);
    expect_error(4, "N_TEST");
    EXPECT_EQ(u[0], 9.0);
}

// Each u span takes the maximum of its table row and each v span that of its column, so no patch
// is sampled more coarsely than it asked for. The totals are 7 + 5 = 12 and 5 + 7 + 4 = 16.
TEST_F(SamplingRule, SpanCountsTakeTheLargestPatchCount) {
    const double table[2][3] = {{3, 7, 2}, {5, 1, 4}};
    long *cu = nullptr;
    long *cv = nullptr;
    long Nu = 0;
    long Nv = 0;
    auto patch = [&](long i, long j, double *c) {
        *c = table[i][j];
        return short(0);
    };
    ASSERT_EQ(kd::span_counts(1, 2, patch, "N_TEST", &stack, &cu, &cv, &Nu, &Nv), 0);
    EXPECT_EQ(cu[0], 7);
    EXPECT_EQ(cu[1], 5);
    EXPECT_EQ(cv[0], 5);
    EXPECT_EQ(cv[1], 7);
    EXPECT_EQ(cv[2], 4);
    EXPECT_EQ(Nu, 12);
    EXPECT_EQ(Nv, 16);

    // A patch count of 0 leaves a span without intervals, and it is reported as an error rather
    // than raised to 1.
    auto zero = [&](long, long, double *c) {
        *c = 0.0;
        return short(0);
    };
    EXPECT_EQ(kd::span_counts(1, 2, zero, "N_TEST", &stack, &cu, &cv, &Nu, &Nv), 1);
    expect_error(14, "N_TEST");
}

TEST_F(SamplingRule, HeapFailures) {
    TestCurve cubic = clamped_cubic();
    // The result must exceed 0, so the test cannot pass without a failed allocation having been
    // tried.
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  long *counts = nullptr;
                  long last = -1;
                  long N = 0;
                  double *t = nullptr;
                  // Either routine may meet the failed request. If segment_counts reports it,
                  // counts is not usable and the case ends there; otherwise curve_parameters has
                  // to return 1.
                  if (kd::segment_counts(cubic.get(), 5.0, 3.0, curbsd, "N_TEST", st, &counts,
                                         &last, &N))
                      return true;
                  return kd::curve_parameters(cubic.get(), counts, last, N, "N_TEST", st, &t) ==
                         1;
              }),
              0);
}

}  // namespace
