// Adaptive sampling of evaluated curves: sample counts from the length,
// bending and speed of the coarse polygon, degenerate and short curves, the
// span walk's coarse counts, fitting parameters and refused tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"
#include "support/stack_test.h"

namespace {

// The evaluated curves of the cases (plain functions: evaluators take no
// context).
short straight(double t, Point *P) {
    *P = Point{t, 2.0 * t, 0.0};
    return 0;
}
short tiny(double t, Point *P) {
    *P = Point{1.0 + 1e-3 * t, 0.0, 0.0};
    return 0;
}
short constant(double, Point *P) {
    *P = Point{1.0, 2.0, 3.0};
    return 0;
}
// Out along an arc of the unit circle and back again, with equal speed.
short arc_and_back(double t, Point *P) {
    const double a = M_PI * (1.0 - std::fabs(2.0 * t - 1.0));
    *P = Point{std::cos(a), std::sin(a), 0.0};
    return 0;
}
// A straight line whose speed grows tenfold at t = 1/2.
short speed_jump(double t, Point *P) {
    *P = Point{t < 0.5 ? t : 0.5 + 10.0 * (t - 0.5), 0.0, 0.0};
    return 0;
}
// A curve with a point that is not a number at its middle.
short hole(double t, Point *P) {
    *P = Point{t, t > 0.45 && t < 0.55 ? std::numeric_limits<double>::quiet_NaN() : 0.0, 0.0};
    return 0;
}
short failing(double, Point *) {
    E_seterr(6, "EVALUATOR");
    return 1;
}

// The fine count per coarse interval from the length alone (no extra):
// at most 1400 samples per full turn of the tolerance's angle.
long base_k(double L, double tol, long N) {
    double c = 1.0 - 2.0 * M_PI * 4.0 * tol / L;
    if (c < -1.0) c = -1.0;
    const double a = std::acos(c);
    const long M = 1400.0 * a < 2.0 * M_PI ? 1400 : static_cast<long>(2.0 * M_PI / a) + 2;
    return std::max<long>(2, (M - N) / N + 1);
}

struct Result {
    Point *Q = nullptr;
    long n = -1;
    double *t = nullptr;
    double *s = nullptr;
};

class AdaptiveSampling : public kwtest::StackTest {
protected:
    Result sample(CurveEvaluator f, short mode, double tol, double eps) {
        Result r;
        EXPECT_EQ(N_apppcp(f, 0.0, 1.0, 3, mode, tol, eps, &r.Q, &r.n, &r.t, &r.s, &stack), 0);
        return r;
    }
};

TEST_F(AdaptiveSampling, CountsFollowLengthBendingAndSpeed) {
    const double tol = 1e-3;
    const double L_arc = 40 * 2.0 * std::sin(M_PI / 40);  // 40 chords of pi/20
    struct Case {
        const char *what;
        CurveEvaluator f;
        double L;  // coarse polygon length
        long extra;
    };
    const std::vector<Case> cases = {
        {"straight segment: the length alone", straight, std::sqrt(5.0), 0},
        {"doubling back alone: extra 4", arc_and_back, L_arc, 4},
        {"one speed jump on a straight polygon: extra 2", speed_jump, 0.5 + 5.0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = sample(c.f, 1, tol, 1e-12);
        const long k = base_k(c.L, tol, 40) + c.extra;
        EXPECT_EQ(r.n, 40 * (k + 1));
        EXPECT_EQ(r.t[0], 0.0);
        EXPECT_EQ(r.t[r.n], 1.0);
        for (long i = 1; i <= r.n; ++i) EXPECT_GT(r.t[i], r.t[i - 1]);
        for (long i = 0; i <= r.n; ++i) {
            Point P;
            c.f(r.t[i], &P);
            kwtest::expect_point_eq(r.Q[i], P);
        }
    }
}

TEST_F(AdaptiveSampling, DegenerateAndShortCurves) {
    for (const short mode : {2, 3}) {
        SCOPED_TRACE(mode);
        const Result r = sample(constant, mode, 1e-3, 1e-9);
        ASSERT_EQ(r.n, 2);
        EXPECT_EQ(r.t[0], 0.0);
        EXPECT_EQ(r.t[1], 0.5);
        EXPECT_EQ(r.t[2], 1.0);
        EXPECT_EQ(r.s[0], 0.0);
        EXPECT_EQ(r.s[1], 0.5);
        EXPECT_EQ(r.s[2], 1.0);
    }
    // Shorter than 10 tol: every coarse sample, evaluated again.
    const Result r = sample(tiny, 2, 1e-3, 1e-9);
    ASSERT_EQ(r.n, 40);
    for (long i = 0; i <= 40; ++i) EXPECT_NEAR(r.s[i], i / 40.0, 1e-12);
    // Modes 1 and 4 leave the fitting output alone.
    for (const short mode : {1, 4}) {
        double sentinel = 0.0;
        double *s = &sentinel;
        Result q;
        ASSERT_EQ(N_apppcp(straight, 0.0, 1.0, 3, mode, 1e-3, 1e-12, &q.Q, &q.n, &q.t, &s, &stack),
                  0);
        EXPECT_EQ(s, &sentinel);
    }
}

TEST_F(AdaptiveSampling, ChordAndCentripetalParameters) {
    const Result c = sample(arc_and_back, 2, 1e-3, 1e-12);
    const Result q = sample(arc_and_back, 3, 1e-3, 1e-12);
    ASSERT_EQ(c.n, q.n);
    double L = 0.0, Lq = 0.0;
    for (long i = 1; i <= c.n; ++i) {
        L += kwtest::dist3(c.Q[i], c.Q[i - 1]);
        Lq += std::sqrt(kwtest::dist3(c.Q[i], c.Q[i - 1]));
    }
    double a = 0.0, b = 0.0;
    for (long i = 1; i <= c.n; ++i) {
        a += kwtest::dist3(c.Q[i], c.Q[i - 1]);
        b += std::sqrt(kwtest::dist3(c.Q[i], c.Q[i - 1]));
        EXPECT_NEAR(c.s[i], a / L, 1e-12);
        EXPECT_NEAR(q.s[i], b / Lq, 1e-12);
    }
}

TEST_F(AdaptiveSampling, SpanWalkCoarseCounts) {
    // A line shorter than 10 tol keeps the coarse samples only, so the
    // count tells the interior samples per span.
    const std::vector<std::pair<long, long>> table = {
        {1, 59}, {2, 29}, {3, 19}, {4, 15}, {5, 11}, {6, 9}, {7, 7}, {8, 7}, {9, 5},
        {10, 3}, {24, 3}, {25, 1}, {30, 1}};
    for (const auto &[ns, interior] : table) {
        SCOPED_TRACE(ns);
        kwtest::TestCurve ref = kwtest::clamped_cubic(ns + 2);
        Result r;
        ASSERT_EQ(N_appncp(ref.get(), tiny, 3, 1, 1.0, 1e-12, &r.Q, &r.n, &r.t, &r.s, &stack), 0);
        EXPECT_EQ(r.n, ns * (interior + 1));
        EXPECT_EQ(r.t[0], 0.0);
        EXPECT_EQ(r.t[r.n], 1.0);
    }
}

TEST_F(AdaptiveSampling, RefusedTolerancesAndFailures) {
    kwtest::TestCurve ref = kwtest::clamped_cubic(5);
    std::vector<double> flat = {0, 0, 0, 0, 0, 0, 0, 0};
    kwtest::TestCurve empty(ref.points(), 3, flat);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double tol : {-1.0, nan}) {
        Result r;
        E_clrerr();
        EXPECT_EQ(N_apppcp(straight, 0.0, 1.0, 3, 2, tol, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
        kwtest::expect_error(14, "N_APPPCP");
        EXPECT_EQ(r.n, -1);
        E_clrerr();
        EXPECT_EQ(N_appncp(ref.get(), straight, 3, 2, tol, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
        kwtest::expect_error(14, "N_APPNCP");
        // The same value as coincidence distance, on a curve of length 0 at
        // tol 0.
        E_clrerr();
        EXPECT_EQ(N_apppcp(constant, 0.0, 1.0, 3, 2, 0.0, tol, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
        kwtest::expect_error(14, "N_APPPCP");
        E_clrerr();
        EXPECT_EQ(N_appncp(ref.get(), constant, 3, 2, 0.0, tol, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
        kwtest::expect_error(14, "N_APPNCP");
        EXPECT_EQ(r.n, -1);
    }
    Result r;
    EXPECT_EQ(N_appncp(empty.get(), straight, 3, 2, 1e-3, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
    kwtest::expect_error(14, "N_APPNCP");
    // A coarse polygon whose length is not a number.
    E_clrerr();
    EXPECT_EQ(N_apppcp(hole, 0.0, 1.0, 3, 2, 1e-3, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
    kwtest::expect_error(14, "N_APPPCP");
    E_clrerr();
    EXPECT_EQ(N_appncp(ref.get(), hole, 3, 2, 1e-3, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
    kwtest::expect_error(14, "N_APPNCP");
    EXPECT_EQ(r.n, -1);
    // A reference record of negative degree (consistent sizes otherwise).
    kwtest::TestCurve negative({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0, 0),
                                kwtest::plain_point(2, 0, 0)},
                               -1, {0.0, 0.5, 1.0});
    EXPECT_EQ(N_appncp(negative.get(), straight, 3, 2, 1e-3, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
    kwtest::expect_error(3, "N_APPNCP");
    EXPECT_EQ(r.n, -1);
    EXPECT_EQ(N_apppcp(failing, 0.0, 1.0, 3, 2, 1e-3, 1e-9, &r.Q, &r.n, &r.t, &r.s, &stack), 1);
    kwtest::expect_error(6, "EVALUATOR");
    EXPECT_EQ(r.n, -1);
}

TEST_F(AdaptiveSampling, HeapFailure) {
    kwtest::TestCurve ref = kwtest::clamped_cubic(8);
    for (const short mode : {2, 3}) {
        kwtest::for_each_heap_failure([&](AllocationStack *s) {
            Result r;
            return N_apppcp(arc_and_back, 0.0, 1.0, 3, mode, 1e-3, 1e-12, &r.Q, &r.n, &r.t, &r.s,
                            s) == 1;
        });
        kwtest::for_each_heap_failure([&](AllocationStack *s) {
            Result r;
            return N_appncp(ref.get(), arc_and_back, 3, mode, 1e-3, 1e-12, &r.Q, &r.n, &r.t, &r.s,
                            s) == 1;
        });
    }
}

}  // namespace
