// Error-bounded fit of dense samples: every sample within the distance
// tolerance of the result (by an independent inversion) and within the
// parameter tolerance of the point at its fitting parameter; straight
// samples, parameter ranges by mode, end tangents, a corner, the iteration
// limit restored, refused arguments and exhausted heaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curve_deviation.h"
#include "support/curves.h"
#include "support/geometry_checks.h"
#include "support/stack_test.h"

namespace {

using kwtest::dist3;
using kwtest::distance_to_curve;
using kwtest::reference_point;

short arc(double t, Point *P) {  // unit circle, counter-clockwise
    *P = Point{std::cos(t), std::sin(t), 0.0};
    return 0;
}
short line(double t, Point *P) {
    *P = Point{1.0 + 2.0 * t, -1.0 + t, 0.5 * t};
    return 0;
}
// Two straight legs meeting at a right angle at t = 1.
short corner(double t, Point *P) {
    *P = t < 1.0 ? Point{t, 0.0, 0.0} : Point{1.0, t - 1.0, 0.0};
    return 0;
}
// A wavy space curve.
short wave(double t, Point *P) {
    *P = Point{t, 0.3 * std::sin(3.0 * t), 0.2 * std::cos(2.0 * t)};
    return 0;
}
// A half circle of radius 1 from (1, 0) to (-1, 0), then the segment to
// (0, -1): a 45 degree corner at t = 0.5.
short half_circle_and_leg(double t, Point *P) {
    const double pi = 3.141592653589793;
    *P = t <= 0.5 ? Point{std::cos(2.0 * pi * t), std::sin(2.0 * pi * t), 0.0}
                  : Point{-1.0 + 2.0 * (t - 0.5), -2.0 * (t - 0.5), 0.0};
    return 0;
}
// Exact distance of a planar point from that shape.
double off_half_circle_and_leg(const Point &X) {
    const double arc = X.y >= 0.0 ? std::fabs(std::hypot(X.x, X.y) - 1.0)
                                  : std::min(std::hypot(X.x - 1.0, X.y), std::hypot(X.x + 1.0, X.y));
    // the segment from (-1, 0) along (1, -1)
    const double s = std::min(1.0, std::max(0.0, ((X.x + 1.0) - X.y) / 2.0));
    const double leg = std::hypot(X.x - (-1.0 + s), X.y + s);
    return std::min(arc, leg) + std::fabs(X.z);
}
// A V with its tip at t = 0.3141, between the samples.
constexpr double kTip = 0.3141;
short vee(double t, Point *P) {
    *P = Point{t, 0.8 * std::fabs(t - kTip), 0.0};
    return 0;
}
short failing(double, Point *) {
    E_seterr(6, "EVALUATOR");
    return 1;
}
short cube_root(double t, double *s) {  // increasing on [0, 1]
    *s = std::cbrt(t);
    return 0;
}
short decreasing(double t, double *s) {
    *s = -t;
    return 0;
}

struct Samples {
    Point *Q = nullptr;
    long n = -1;
    double *T = nullptr;
    double *F = nullptr;
};

class ErrorBoundedFit : public kwtest::StackTest {
protected:
    Samples sample(CurveEvaluator f, double a, double b, short mode, double tol) {
        Samples s;
        EXPECT_EQ(N_apppcp(f, a, b, 3, mode, tol, 1e-9, &s.Q, &s.n, &s.T, &s.F, &stack), 0);
        return s;
    }
    // The fitting parameter of sample i by the mode.
    static double fitting_of(const Samples &s, short mode, long i) {
        if (mode == 2 || mode == 3) return s.F[i];
        if (mode == 5) return std::cbrt(s.T[i]);
        return s.T[i];
    }
    // Both tolerances at every sample, checked independently of the fit.
    static void expect_within(const Curve *C, const Samples &s, short mode, double tolD,
                              double tolP) {
        for (long i = 0; i <= s.n; ++i) {
            EXPECT_LE(distance_to_curve(C, s.Q[i]), tolD * (1 + 1e-9)) << "sample " << i;
            EXPECT_LE(dist3(reference_point(C, fitting_of(s, mode, i)), s.Q[i]),
                      tolP * (1 + 1e-9))
                << "sample " << i;
        }
    }
};

// Corners are rounded: at every interior knot the one-sided difference
// quotients of the reference evaluation point the same way.
void expect_tangent_continuous(const Curve *C) {
    const double *U = C->knt->U;
    const double h = 1e-7 * (U[C->knt->m] - U[0]);
    for (long e = C->p + 1; e < C->knt->m - C->p; ++e) {
        const Point x = reference_point(C, U[e]);
        const Point left = kwtest::sub(x, reference_point(C, U[e] - h));
        const Point right = kwtest::sub(reference_point(C, U[e] + h), x);
        EXPECT_GT(kwtest::cosine(left, right), 1.0 - 1e-5) << "knot " << U[e];
    }
}

TEST_F(ErrorBoundedFit, SamplesStayWithinBothTolerances) {
    struct Case {
        CurveEvaluator f;
        double a, b;
        short mode, p;
        double tolD, tolP;
    };
    const Case cases[] = {
        {arc, 0.0, 1.5, 2, 3, 1e-3, 1e-2},  {arc, 0.0, 3.0, 3, 2, 1e-3, 1e-3},
        {arc, 0.0, 3.0, 4, 4, 1e-4, 1e-2},  {wave, 0.0, 1.0, 5, 3, 1e-3, 1e-1},
        {wave, 0.0, 4.0, 4, 5, 1e-3, 1e-3}, {corner, 0.0, 2.0, 4, 3, 1e-3, 1e-2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " p " << k.p);
        const Samples s = sample(k.f, k.a, k.b, k.mode, k.tolD);
        Curve C;
        U_inicur(&C);
        ASSERT_EQ(N_apppcf(s.Q, s.n, k.f, nullptr, nullptr, s.T, k.mode, s.F, cube_root, k.p,
                           k.tolD, k.tolP, 1e-9, &C, &stack),
                  0);
        EXPECT_EQ(C.p, k.p);
        EXPECT_EQ(C.pol->Pw[0].w, KW_ABSENT_W);
        expect_within(&C, s, k.mode, k.tolD, k.tolP);
        expect_tangent_continuous(&C);
        // The ranges: the curve's own in mode 4, [0, 1] in modes 2 and 3.
        const double lo = C.knt->U[0], hi = C.knt->U[C.knt->m];
        if (k.mode == 4) {
            EXPECT_EQ(lo, k.a);
            EXPECT_EQ(hi, k.b);
        } else if (k.mode != 5) {
            EXPECT_EQ(lo, 0.0);
            EXPECT_EQ(hi, 1.0);
        }
    }
}

TEST_F(ErrorBoundedFit, CornersStayWithinTheTolerance) {
    // A corner at a sample (the half circle and its leg) and one between the
    // samples (the V), every mode: the smoothing of a corner moves the curve
    // beside it too, so the fit measures again before it spends the rest of
    // the tolerance. (At 1e-6 the V's tip stays out of reach between the
    // samples and the fit ends with error 12.)
    struct Case {
        CurveEvaluator f;
        double tol;
    };
    for (const Case &k : {Case{half_circle_and_leg, 1e-4}, Case{half_circle_and_leg, 1e-6},
                          Case{vee, 1e-4}}) {
        for (short mode = 2; mode <= 5; ++mode) {
            SCOPED_TRACE(testing::Message() << "tol " << k.tol << " mode " << mode);
            const Samples s = sample(k.f, 0.0, 1.0, mode, k.tol);
            Curve C;
            U_inicur(&C);
            ASSERT_EQ(N_apppcf(s.Q, s.n, k.f, nullptr, nullptr, s.T, mode, s.F, cube_root, 3,
                               k.tol, k.tol, 1e-9, &C, &stack),
                      0);
            // Every sample near the corner, every 50th one elsewhere.
            const double at = k.f == vee ? kTip : 0.5;
            for (long i = 0; i <= s.n; ++i) {
                if (i % 50 != 0 && !(std::fabs(s.T[i] - at) < 0.006)) continue;
                EXPECT_LE(distance_to_curve(&C, s.Q[i], 200), 2.0 * k.tol) << "sample " << i;
            }
            if (k.f == vee) {
                // the rounded tip: the curve between the samples is watched at
                // their midpoints, so a tip between those may be cut by a little
                // more than the tolerance
                EXPECT_LE(distance_to_curve(&C, Point{kTip, 0.0, 0.0}, 200), 3.0 * k.tol);
            } else {
                EXPECT_LE(distance_to_curve(&C, Point{-1.0, 0.0, 0.0}, 200), k.tol);
                EXPECT_LE(kwtest::curve_deviation(&C, off_half_circle_and_leg, 300), 2.0 * k.tol);
            }
        }
    }
}

TEST_F(ErrorBoundedFit, TripleKnotCornerOfANurbsCurveStaysWithinTheTolerance) {
    kwtest::TestCurve cubic({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0.7, 1, 0),
                             kwtest::plain_point(1.4, 0.8, 0), kwtest::plain_point(2, 0, 0),
                             kwtest::plain_point(2.6, 0.8, 0), kwtest::plain_point(3.3, 1, 0),
                             kwtest::plain_point(4, 0, 0)},
                            3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    const double tol = 1e-6;
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_appnca(cubic.get(), 3, 0, 4, nullptr, tol, tol, 1e-9, &C, &stack), 0);
    // the corner (2, 0) and the curve on both sides of it
    EXPECT_LE(distance_to_curve(&C, Point{2, 0, 0}), tol);
    EXPECT_LE(kwtest::shape_deviation(
                  &C, [&](double u) { return reference_point(cubic.get(), u); }, 0.4, 0.6, 200),
              2.0 * tol);
}

TEST_F(ErrorBoundedFit, CurveOnABumpySurfaceStaysWithinTheToleranceInEveryMode) {
    // The composed curve S(D(t)) of a bicubic patch and a cubic domain curve:
    // a refit on recomputed centripetal parameters once left it 2.2e-5 away at
    // a tolerance of 1e-5.
    kwtest::TestSurface S = kwtest::bicubic_patch(5, 5);
    kwtest::TestCurve D({kwtest::plain_point(0.1, 0.1, 0), kwtest::plain_point(0.3, 0.7, 0),
                         kwtest::plain_point(0.7, 0.3, 0), kwtest::plain_point(0.9, 0.9, 0)},
                        3, {0, 0, 0, 0, 1, 1, 1, 1});
    auto on_surface = [&](double t) {
        const Point d = reference_point(D.get(), t);
        Point X{0, 0, 0};
        EXPECT_EQ(N_surevn(S.get(), d.x, d.y, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &X), 0);
        return X;
    };
    // Distance of a point from the composed curve: dense samples, then a
    // ternary search between the neighbours of the nearest.
    auto off_composed = [&](const Point &X) {
        const int N = 400;
        int best = 0;
        double d = 1e300;
        for (int i = 0; i <= N; ++i) {
            const double e = dist3(on_surface(static_cast<double>(i) / N), X);
            if (e < d) {
                d = e;
                best = i;
            }
        }
        double at = 0.0;
        const double e = kwtest::deviation_detail::ternary_minimum(
            [&](double t) { return dist3(on_surface(t), X); },
            std::max(0, best - 1) / static_cast<double>(N),
            std::min(N, best + 1) / static_cast<double>(N), &at);
        return std::min(d, e);
    };
    const double tol = 1e-5;
    for (short mode = 2; mode <= 4; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Curve C;
        U_inicur(&C);
        ASSERT_EQ(N_appcos(D.get(), S.get(), 3, 0, mode, nullptr, tol, tol, &C, &stack), 0);
        EXPECT_LE(kwtest::curve_deviation(&C, off_composed, 300), tol);
    }
}

TEST_F(ErrorBoundedFit, StraightSamplesGiveOneSpan) {
    for (short mode : {2, 3, 4}) {
        for (short p : {2, 3}) {
            const Samples s = sample(line, 0.0, 1.0, mode, 1e-3);
            Curve C;
            U_inicur(&C);
            ASSERT_EQ(N_apppcf(s.Q, s.n, line, nullptr, nullptr, s.T, mode, s.F, nullptr, p, 1e-3,
                               1e-3, 1e-9, &C, &stack),
                      0);
            EXPECT_EQ(C.knt->m, 2 * p + 1) << "mode " << mode << " p " << p;
            expect_within(&C, s, mode, 1e-3, 1e-3);
        }
    }
}

TEST_F(ErrorBoundedFit, GivenTangentsAndSmoothClosureHoldTheEndDirections) {
    // Given tangents: the end control legs point along them.
    const Samples s = sample(arc, 0.0, 2.0, 4, 1e-3);
    Point t0{0.0, 1.0, 0.0}, t1{-std::sin(2.0), std::cos(2.0), 0.0};
    for (short p : {2, 3}) {
        Curve C;
        U_inicur(&C);
        ASSERT_EQ(N_apppcf(s.Q, s.n, arc, &t0, &t1, s.T, 4, nullptr, nullptr, p, 1e-3, 1e-3, 1e-9,
                           &C, &stack),
                  0);
        EXPECT_NEAR(kwtest::cosine(kwtest::end_leg(&C, false), t0), 1.0, 1e-9) << p;
        EXPECT_NEAR(kwtest::cosine(kwtest::end_leg(&C, true), t1), 1.0, 1e-9) << p;
        expect_within(&C, s, 4, 1e-3, 1e-3);
    }
    // A full circle closes smoothly: both end legs share one direction.
    const Samples c = sample(arc, 0.0, 2.0 * M_PI, 4, 1e-3);
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_apppcf(c.Q, c.n, arc, nullptr, nullptr, c.T, 4, nullptr, nullptr, 3, 1e-3, 1e-3,
                       1e-9, &C, &stack),
              0);
    EXPECT_NEAR(kwtest::cosine(kwtest::end_leg(&C, false), kwtest::end_leg(&C, true)), 1.0, 1e-9);
    expect_within(&C, c, 4, 1e-3, 1e-3);
}

TEST_F(ErrorBoundedFit, IterationLimitComesBackOnEveryExit) {
    ITLIM = 37;
    const Samples s = sample(arc, 0.0, 1.0, 4, 1e-3);
    Curve C;
    U_inicur(&C);
    EXPECT_EQ(N_apppcf(s.Q, s.n, arc, nullptr, nullptr, s.T, 4, nullptr, nullptr, 3, 1e-3, 1e-3,
                       1e-9, &C, &stack),
              0);
    EXPECT_EQ(ITLIM, 37);
    // Three straight samples: the one stretch gets new samples, which fail.
    Point Q[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    double T[3] = {0.0, 0.5, 1.0};
    Curve D;
    U_inicur(&D);
    EXPECT_EQ(N_apppcf(Q, 2, failing, nullptr, nullptr, T, 4, nullptr, nullptr, 3, 1e-3, 1e-3, 1e-9,
                       &D, &stack),
              1);
    EXPECT_EQ(NERR.code, 6);
    EXPECT_STREQ(NERR.name, "EVALUATOR");
    EXPECT_EQ(ITLIM, 37);
    ITLIM = 50;
}

TEST_F(ErrorBoundedFit, RefusedArguments) {
    const Samples s = sample(arc, 0.0, 1.0, 4, 1e-3);
    struct Case {
        long n;
        short mode, p;
        FittingParameterFunction g;
    };
    const Case cases[] = {
        {s.n, 4, 1, nullptr}, {1, 4, 3, nullptr},       {s.n, 6, 3, nullptr},
        {s.n, 1, 3, nullptr}, {s.n, 5, 3, decreasing}, {s.n, 5, 3, nullptr},
        {s.n, 2, 3, nullptr},  // chord length without fitting parameters
    };
    for (const Case &k : cases) {
        Curve C;
        U_inicur(&C);
        E_clrerr();
        ITLIM = 21;
        EXPECT_EQ(N_apppcf(s.Q, k.n, arc, nullptr, nullptr, s.T, k.mode, nullptr, k.g, k.p, 1e-3,
                           1e-3, 1e-9, &C, &stack),
                  1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "N_APPPCF");
        EXPECT_EQ(ITLIM, 21);
        EXPECT_EQ(C.p, -1);
    }
    // Tolerances below 0 or not numbers: a NaN bound would let every
    // removal pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tols[][3] = {{nan, 1e-3, 1e-9}, {1e-3, nan, 1e-9}, {1e-3, 1e-3, nan},
                              {-1e-3, 1e-3, 1e-9}, {1e-3, -1e-3, 1e-9}, {1e-3, 1e-3, -1e-9}};
    for (const auto &t : tols) {
        Curve C;
        U_inicur(&C);
        E_clrerr();
        ITLIM = 21;
        EXPECT_EQ(N_apppcf(s.Q, s.n, arc, nullptr, nullptr, s.T, 4, nullptr, nullptr, 3, t[0],
                           t[1], t[2], &C, &stack),
                  1)
            << t[0] << " " << t[1] << " " << t[2];
        kwtest::expect_error(14, "N_APPPCF");
        EXPECT_EQ(ITLIM, 21);
        EXPECT_EQ(C.p, -1);
    }
    ITLIM = 50;
}

TEST_F(ErrorBoundedFit, EveryHeapFailureIsReported) {
    const Samples s = sample(arc, 0.0, 2.0, 4, 1e-2);
    const Samples c = sample(corner, 0.0, 2.0, 4, 1e-2);
    Point t0{0.0, 1.0, 0.0}, t1{-std::sin(2.0), std::cos(2.0), 0.0};
    struct Case {
        const Samples *s;
        CurveEvaluator f;
        bool tangents;
        short p;
    };
    const Case cases[] = {{&s, arc, true, 2}, {&s, arc, false, 4}};
    for (const Case &k : cases) {
        kwtest::for_each_heap_failure([&](AllocationStack *st) {
            Curve C;
            U_inicur(&C);
            return N_apppcf(k.s->Q, k.s->n, k.f, k.tangents ? &t0 : nullptr,
                            k.tangents ? &t1 : nullptr, k.s->T, 4, nullptr, nullptr, k.p, 1e-2,
                            1e-2, 1e-9, &C, st) == 1;
        });
    }
    // At a corner the single-knot removal searches basis maxima on the heap
    // and, when that search finds no memory, goes on with the bound 1; with
    // the unlimited tolerance used here the result is the same. So each
    // failing request ends the call with 15 or leaves the result unchanged.
    Curve ref;
    U_inicur(&ref);
    ASSERT_EQ(N_apppcf(c.Q, c.n, corner, nullptr, nullptr, c.T, 4, nullptr, nullptr, 3, 1e-2, 1e-2,
                       1e-9, &ref, &stack),
              0);
    long failed = 0;
    for (long k = 1;; ++k) {
        AllocationStack st;
        N_inurbs(&st);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        Curve C;
        U_inicur(&C);
        const short status = N_apppcf(c.Q, c.n, corner, nullptr, nullptr, c.T, 4, nullptr,
                                      nullptr, 3, 1e-2, 1e-2, 1e-9, &C, &st);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (status) {
            ++failed;
            EXPECT_EQ(NERR.code, 15) << k;
        } else {
            ASSERT_EQ(C.pol->n, ref.pol->n) << k;
            for (long i = 0; i <= C.pol->n; ++i) EXPECT_EQ(C.pol->Pw[i].wx, ref.pol->Pw[i].wx) << k;
        }
        N_enurbs(&st);
        if (used < k) break;
    }
    EXPECT_GT(failed, 100);
}

// ---- the table of curves, modes, tolerances and degrees ----------------

// The shape of the table's current row, read by the evaluator below.
struct TableShape {
    int kind = 0;        // 0 Lissajous, 1 helix, 2 corner, 3 speed jump, 4 wiggles
    double turn = 0.0;   // the corner's turning angle (radians)
    double wiggle = 0.01;  // the amplitude of the wiggles
};
TableShape table_shape;

Point table_point(double t) {
    const double pi = 3.141592653589793;
    switch (table_shape.kind) {
    case 0:
        return Point{std::cos(6 * pi * t), std::sin(4 * pi * t), 0.0};
    case 1:
        return Point{std::cos(6 * pi * t), std::sin(6 * pi * t), 0.5 * t};
    case 2: {
        if (t <= 0.5) return Point{t, 0.1 * std::sin(pi * t), 0.0};
        const double s = t - 0.5, a = table_shape.turn;
        return Point{0.5 + s * std::cos(a), 0.1 + s * std::sin(a), 0.0};
    }
    case 3: {
        const double x = t <= 0.5 ? t : 0.5 + 4.0 * (t - 0.5);
        return Point{x, 0.3 * std::sin(2.0 * x), 0.1 * x * x};
    }
    default:
        return Point{t, table_shape.wiggle * std::sin(40 * pi * t), 0.3 * t * t};
    }
}
short table_curve(double t, Point *P) {
    *P = table_point(t);
    return 0;
}

// Distance of X from the point function F over [a, b]: N + 1 even samples,
// refined by a ternary search between the neighbours of every sample that
// is nearer than both of its neighbours. Refining only the nearest sample
// misreads a point on one leg of a crossing whose nearest sample lies on
// the other leg.
double nearest_distance(const std::function<Point(double)> &F, double a, double b,
                        const Point &X, int N) {
    std::vector<double> d(static_cast<size_t>(N) + 1);
    for (int i = 0; i <= N; ++i) d[i] = dist3(F(a + (b - a) * i / N), X);
    double best = *std::min_element(d.begin(), d.end());
    for (int i = 0; i <= N; ++i) {
        if ((i > 0 && d[i] > d[i - 1]) || (i < N && d[i] > d[i + 1])) continue;
        double u = 0.0;
        best = std::min(best, kwtest::deviation_detail::ternary_minimum(
                                  [&](double t) { return dist3(F(t), X); },
                                  a + (b - a) * std::max(0, i - 1) / N,
                                  a + (b - a) * std::min(N, i + 1) / N, &u));
    }
    return best;
}

// Distance of X from the table's curve over [0, 1].
double off_table_curve(const Point &X) { return nearest_distance(table_point, 0.0, 1.0, X, 2000); }

struct TableRow {
    const char *what;
    int kind;
    double turn_degrees;
};
const TableRow kTableRows[] = {
    {"smooth closed Lissajous", 0, 0},
    {"helix", 1, 0},
    {"corner of 90 degrees", 2, 90},
    {"corner of 30 degrees", 2, 30},
    {"corner of 5 degrees", 2, 5},
    {"corner of 0.5 degrees", 2, 0.5},
    {"near reversal", 2, 178},
    {"speed jump", 3, 0},
    {"small wiggles", 4, 0},
};

class ErrorBoundedTable : public ErrorBoundedFit {
protected:
    // One call: status 0 with every sample within tolDistance, every
    // sample's point at its fitting parameter within tolParameter, and the
    // two-sided dense distance within tolDistance; or 12 below the floor.
    void check(const TableRow &row, short mode, double tol, short p, int dense) {
        SCOPED_TRACE(testing::Message() << row.what << " mode " << mode << " tol " << tol << " p "
                                        << p);
        table_shape.kind = row.kind;
        table_shape.turn = row.turn_degrees * 3.141592653589793 / 180.0;
        const Samples s = sample(table_curve, 0.0, 1.0, mode == 3 ? 3 : 2, tol);
        ASSERT_GE(s.n, 2);
        Curve C;
        U_inicur(&C);
        const short st = N_apppcf(s.Q, s.n, table_curve, nullptr, nullptr, s.T, mode, s.F,
                                  cube_root, p, tol, tol, 1e-12, &C, &stack);
        ASSERT_EQ(st, 0) << NERR.code << " " << (NERR.name ? NERR.name : "");
        // Every sample at its fitting parameter; the distance of every
        // stride-th sample (all of them in the long run), which is at most
        // the distance to the point at its fitting parameter (the sampled
        // search alone can settle on the wrong leg of a near reversal).
        const long stride = dense >= 400 ? 1 : std::max(1L, s.n / 25);
        for (long i = 0; i <= s.n; ++i) {
            const double at = dist3(reference_point(&C, fitting_of(s, mode, i)), s.Q[i]);
            EXPECT_LE(at, tol * (1 + 1e-6)) << "sample " << i;
            if (i % stride == 0 || i == s.n) {
                EXPECT_LE(std::min(at, distance_to_curve(&C, s.Q[i], 400)), tol * (1 + 1e-6))
                    << "sample " << i;
            }
        }
        // The evaluated curve from the result and the result from the curve.
        double there = 0.0, back = 0.0;
        const double a = C.knt->U[0], b = C.knt->U[C.knt->m];
        for (int k = 0; k <= dense; ++k) {
            const double f = (k + 0.5) / (dense + 1);
            there = std::max(there, nearest_distance([&](double u) { return reference_point(&C, u); },
                                                     a, b, table_point(f), 2000));
            back = std::max(back, off_table_curve(reference_point(&C, a + (b - a) * f)));
        }
        EXPECT_LE(there, tol * 1.01);
        EXPECT_LE(back, tol * 1.01);
    }
};

// Every row, modes 2 to 5 at degree 3 and the chord mode at degree 5, at
// 1e-3 (the long run below takes every combination).
TEST_F(ErrorBoundedTable, EveryShapeKeepsBothTolerancesAndTheParameters) {
    table_shape.wiggle = 0.01;
    for (const TableRow &row : kTableRows) {
        for (short mode = 2; mode <= 5; ++mode) check(row, mode, 1e-3, 3, 16);
        check(row, 2, 1e-3, 5, 16);
    }
}

// The same rows down to 1e-10 with denser checks; a long run:
// --gtest_also_run_disabled_tests, KW_SEED=s picks the wiggle amplitude.
TEST_F(ErrorBoundedTable, DISABLED_EveryShapeDownToTightTolerances) {
    const char *seed = std::getenv("KW_SEED");
    const unsigned value = seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1u;
    table_shape.wiggle = 0.002 * (1 + value % 10);
    for (const TableRow &row : kTableRows)
        for (short mode = 2; mode <= 5; ++mode)
            for (double tol : {1e-3, 1e-6, 1e-8, 1e-10})
                for (short p : {3, 5}) check(row, mode, tol, p, 400);
}

}  // namespace
