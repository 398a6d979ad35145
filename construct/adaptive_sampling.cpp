// Adaptive sampling of a curve known through an evaluator: a coarse pass
// (uniform in parameter, or span by span of a reference B-spline) measures
// length, bending and speed jumps; they set how many fine samples each
// coarse interval gets. Near-coincident fine samples are dropped, and on
// request chord-length or centripetal fitting parameters are made.
#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr double kTwoPi = 6.283185307179586;

double gap(const Point &a, const Point &b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    const double dz = (knotwork::detail::is_absent_z(a.z) || knotwork::detail::is_absent_z(b.z))
                          ? 0.0
                          : a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The coarse samples: points P[0..N] at parameters t[0..N]; step[i] is the
// parameter step of the span holding chord i (the speed test of the span
// walk).
struct Coarse {
    Point *P;
    double *t;
    double *step;
    long N;
};

// Statistics of the coarse polygon.
struct Stats {
    double L = 0.0;
    double cmin = 1.0;
    long r = 0;
    bool S = false;
};

Stats measure(const Coarse &c, double eps, bool by_speed) {
    Stats st;
    bool w = false;
    double lprev = 0.0;
    Point cprev{0, 0, 0};
    for (long i = 1; i <= c.N; ++i) {
        const Point ch{c.P[i].x - c.P[i - 1].x, c.P[i].y - c.P[i - 1].y,
                       (knotwork::detail::is_absent_z(c.P[i].z) ? 0.0 : c.P[i].z - c.P[i - 1].z)};
        const double l = std::sqrt(ch.x * ch.x + ch.y * ch.y + ch.z * ch.z);
        st.L += l;
        if (i >= 2 && lprev * l > eps) {
            if (by_speed) {
                const double v = l / c.step[i], vp = lprev / c.step[i - 1];
                if (v > 7.5 * vp || vp > 7.5 * v) ++st.r;
            } else if (l > 8.0 * lprev || lprev > 8.0 * l) {
                ++st.r;
            }
            const double cs = (cprev.x * ch.x + cprev.y * ch.y + cprev.z * ch.z) / (lprev * l);
            st.cmin = std::min(st.cmin, cs);
            if (!st.S && cs > 0.9999) {
                if (!w)
                    w = true;
                else
                    st.S = true;
            } else {
                w = false;
            }
        } else {
            w = false;
        }
        lprev = l;
        cprev = ch;
    }
    return st;
}

// Fine subdivisions per coarse interval.
long subdivisions(const Stats &st, long N, double tol, bool span_walk) {
    if (st.L < 10.0 * tol) return 0;
    if (st.L < 100.0 * tol) {
        const bool raise = st.cmin < 0.9975 && (st.S || st.r > 0) && (!span_walk || N < 50);
        return raise ? 2 : 1;
    }
    double c = 1.0 - kTwoPi * (4.0 * tol) / st.L;
    if (c < -1.0) c = -1.0;
    const double alpha = std::acos(c);
    const long M = 1400.0 * alpha < kTwoPi ? 1400 : static_cast<long>(kTwoPi / alpha) + 2;
    long k = std::max<long>(2, (M - N) / N + 1);
    long e = st.r;
    if (st.cmin <= 0.9999 && st.S) e += 3;
    if (st.cmin < (span_walk ? 0.55 : 0.5))
        e += 3;
    else if (st.cmin < (span_walk ? 0.75 : 0.7))
        e += 1;
    if (e > 0) {
        if (e % 2) ++e;
        e = std::min<long>(e, 10);
        if (k < 10)
            k += e;
        else
            k += static_cast<long>(3.0 * e / 2.0);
        if (span_walk) k = static_cast<long>(k * (50.0 / static_cast<double>(N)));
    }
    return k;
}

// Both samplers after their coarse pass.
short sample(CurveEvaluator f, const Coarse &c, bool span_walk, short mode, double tol,
             double eps, Point **points, long *n, double **parameters, double **fitting,
             AllocationStack *stack, const char *name) {
    const Stats st = measure(c, eps, span_walk);
    // Points that are not numbers (or infinitely far) give no sample count.
    if (!std::isfinite(st.L)) return fail(KW_ERR_ARGUMENT, name);
    const bool want_s = mode == 2 || mode == 3;
    const long N = c.N;
    if (st.L <= eps) {
        Point *Q = S_getp1d(2, stack);
        double *t = Q ? S_getr1d(2, stack) : nullptr;
        double *s = t && want_s ? S_getr1d(2, stack) : nullptr;
        if (!t || (want_s && !s)) return 1;
        Q[0] = c.P[0];
        Q[1] = c.P[N / 2];
        Q[2] = c.P[N];
        t[0] = c.t[0];
        t[1] = c.t[N / 2];
        t[2] = c.t[N];
        if (want_s) {
            s[0] = 0.0;
            s[1] = 0.5;
            s[2] = 1.0;
            *fitting = s;
        }
        *points = Q;
        *n = 2;
        *parameters = t;
        return 0;
    }
    const long k = subdivisions(st, N, tol, span_walk);
    const long cap = N * (k + 1) + 1;
    Point *Q = S_getp1d(cap, stack);
    double *t = Q ? S_getr1d(cap, stack) : nullptr;
    double *s = t && want_s ? S_getr1d(cap, stack) : nullptr;
    if (!t || (want_s && !s)) return 1;
    Q[0] = c.P[0];
    t[0] = c.t[0];
    if (want_s) s[0] = 0.0;
    long m = 0;
    double len = 0.0;
    for (long i = 1; i <= N; ++i) {
        const double d = (c.t[i] - c.t[i - 1]) / static_cast<double>(k + 1);
        long dropped = 0;
        for (long j = 1; j <= k; ++j) {
            ++m;
            t[m] = c.t[i - 1] + static_cast<double>(j) * d;
            if (f(t[m], &Q[m])) return 1;
            const double dist = gap(Q[m], Q[m - 1]);
            if (dist <= eps) {
                --m;
                ++dropped;
            } else {
                len += dist;
                if (want_s) s[m] = len;
            }
        }
        ++m;
        t[m] = c.t[i];
        if (f(t[m], &Q[m])) return 1;
        double dist = gap(Q[m], Q[m - 1]);
        if (dist <= eps && k - dropped > 0) {
            Q[m - 1] = Q[m];
            t[m - 1] = t[m];
            --m;
            dist = gap(Q[m], Q[m - 1]);
            // The chord length runs over the kept polygon.
            if (want_s) len = s[m - 1];
        }
        len += dist;
        if (want_s) s[m] = len;
    }
    if (mode == 3) {
        if (N_fitcpa(Q, m, 1, 3, s)) return 1;
    } else if (mode == 2) {
        for (long i = 1; i < m; ++i) s[i] /= len;
        s[m] = 1.0;
    }
    if (want_s) *fitting = s;
    *points = Q;
    *n = m;
    *parameters = t;
    return 0;
}

// A tolerance or coincidence distance below 0 or not a number: the fine
// count would come from a NaN angle (tol 0 with a polygon of length 0 not
// taken as degenerate).
bool bad_tolerance(double tol) { return !(tol >= 0.0); }

}  // namespace

extern "C" {

short N_apppcp(CurveEvaluator evaluator, double a, double b, short p, short mode, double tol,
               double eps, Point **points, long *n, double **parameters, double **fitting,
               AllocationStack *stack) {
    if (bad_tolerance(tol) || bad_tolerance(eps)) return fail(KW_ERR_ARGUMENT, "N_APPPCP");
    LocalStack own;
    const long N0 = std::max<long>(40, 2 * (p + 1));
    Point *P = S_getp1d(N0, own);
    double *t = P ? S_getr1d(N0, own) : nullptr;
    if (!t) return 1;
    const double h = (b - a) / static_cast<double>(N0);
    for (long i = 0; i <= N0; ++i) {
        t[i] = i < N0 ? a + static_cast<double>(i) * h : b;
        if (evaluator(t[i], &P[i])) return 1;
    }
    return sample(evaluator, Coarse{P, t, nullptr, N0}, false, mode, tol, eps, points, n,
                  parameters, fitting, stack, "N_APPPCP");
}

short N_appncp(Curve *curve, CurveEvaluator evaluator, short degree, short mode, double tol,
               double eps, Point **points, long *n, double **parameters, double **fitting,
               AllocationStack *stack) {
    static const char *const name = "N_APPNCP";
    (void)degree;
    if (bad_tolerance(tol) || bad_tolerance(eps)) return fail(KW_ERR_ARGUMENT, name);
    const short p = curve->p;
    // The walk starts at U[p]: a negative degree would read before the knots
    // and walk more spans than it counts.
    if (p < 0) return fail(KW_ERR_DEGREE, name);
    const long m = curve->knt->m;
    const double *U = curve->knt->U;
    long ns = 0;
    N_kntnsp(curve->knt, p, &ns);
    if (ns < 1) return fail(KW_ERR_ARGUMENT, name);
    long k = 1;
    if (ns <= 9) {
        k = 60 / ns;
        if (k % 2 == 0) --k;
    } else if (ns <= 24) {
        k = 3;
    }
    const long N = ns * (k + 1);
    LocalStack own;
    Point *P = S_getp1d(N, own);
    double *t = P ? S_getr1d(N, own) : nullptr;
    double *step = t ? S_getr1d(N, own) : nullptr;
    if (!step) return 1;
    long i = 0;
    t[0] = U[p];
    if (evaluator(t[0], &P[0])) return 1;
    step[0] = 1.0;
    // Exactly the non-empty spans between U[p] and U[m-p].
    for (long j = p; j <= m - p - 1; ++j) {
        if (!(U[j] != U[j + 1])) continue;
        const double h = (U[j + 1] - U[j]) / static_cast<double>(k + 1);
        for (long q = 1; q <= k + 1; ++q) {
            ++i;
            t[i] = q <= k ? U[j] + static_cast<double>(q) * h : U[j + 1];
            step[i] = h;
            if (evaluator(t[i], &P[i])) return 1;
        }
    }
    return sample(evaluator, Coarse{P, t, step, N}, true, mode, tol, eps, points, n, parameters,
                  fitting, stack, name);
}

}  // extern "C"
