// Clamped knot vectors for interpolation (parameter averaging, with room
// for end derivatives) and for least squares (averages of grouped
// parameter means).
#include <algorithm>

#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::grouped_parameter_means;
using knotwork::detail::LocalStack;
using knotwork::detail::window_mean;

// p+1 copies of the first and of the last value at both ends of the knots
// of highest control index N.
void clamp_ends(double first, double last, long N, short p, KnotVector *knots) {
    double *U = knots->U;
    for (long i = 0; i <= p; ++i) {
        U[i] = first;
        U[N + 1 + i] = last;
    }
}

// Inner knots U[p+1..] = mean of values[a..b], a = max(0, j),
// b = min(hi, j + p - 1), for j = from..to in order.
void clipped_means(const double *values, long hi, short p, long from, long to, double *U) {
    long next = p + 1;
    for (long j = from; j <= to; ++j)
        U[next++] = window_mean(values, std::max(0L, j), std::min(hi, j + p - 1));
}

// The averaging rule with end derivatives: ks extra windows at the start,
// ke at the end (clipped to u_0..u_n), N = n + ks + ke.
void averaged_knots(const double *u, long n, short p, long ks, long ke, KnotVector *knots) {
    const long N = n + ks + ke;
    clamp_ends(u[0], u[n], N, p, knots);
    clipped_means(u, n, p, 1 - ks, n + ke - p, knots->U);
    U_defknt(knots, N + p + 1);
}

}  // namespace

void N_fitkni(double *u, long n, short p, KnotVector *knots) {
    averaged_knots(u, n, p, 0, 0, knots);
}

short N_fitknt(double *u, long n, short p, short end, KnotVector *knots) {
    static const char *const name = "N_FITKNT";
    if (p > n + 1 || (end != KW_END_START && end != KW_END_END)) return fail(KW_ERR_ARGUMENT, name);
    if (p == 1 && n < 1) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    const long N = n + 1;
    clamp_ends(u[0], u[n], N, p, knots);
    double *U = knots->U;
    if (p == 1) {
        if (n == 1) {
            U[2] = 0.5 * (u[0] + u[1]);
        } else if (end == KW_END_START) {
            U[2] = 0.5 * (u[0] + u[1]);
            for (long i = 1; i <= n - 1; ++i) U[i + 2] = u[i];
        } else {
            for (long i = 1; i <= n - 1; ++i) U[i + 1] = u[i];
            U[n + 1] = 0.5 * (u[n] + u[n - 1]);
        }
    } else if (n >= p) {
        // The plain averages plus the mean of the first (or last) p
        // parameters.
        const long from = (end == KW_END_START) ? 0 : 1;
        for (long j = from; j <= n - p + from; ++j)
            U[p + 1 + j - from] = window_mean(u, j, j + p - 1);
    }
    U_defknt(knots, N + p + 1);
    return 0;
}

void N_fitknd(double *u, long n, short p, KnotVector *knots) {
    if (p > 1) {
        averaged_knots(u, n, p, 1, 1, knots);
        return;
    }
    const long N = n + 2;
    clamp_ends(u[0], u[n], N, p, knots);
    double *U = knots->U;
    if (n == 0) {
        U[2] = u[0];
    } else if (n == 1) {
        U[2] = 0.75 * u[0] + 0.25 * u[1];
        U[3] = 0.25 * u[0] + 0.75 * u[1];
    } else {
        U[2] = 0.5 * (u[0] + u[1]);
        for (long i = 1; i <= n - 1; ++i) U[i + 2] = u[i];
        U[n + 2] = 0.5 * (u[n] + u[n - 1]);
    }
    U_defknt(knots, N + p + 1);
}

void N_fitknh(double *u, long n, short p, long ks, long ke, KnotVector *knots) {
    averaged_knots(u, n, p, ks, ke, knots);
}

namespace {

// The least-squares rule for both routines: one mean per free control point
// (e + 1 = n + 1 - ks - ke groups), windows of p means clipped at the ends.
short grouped_knots(double *u, long r, long n, short p, long ks, long ke, KnotVector *knots) {
    clamp_ends(u[0], u[r], n, p, knots);
    const long e = n - ks - ke;
    LocalStack stack;
    double *G = S_getr1d(e, stack);
    if (!G) return 1;
    grouped_parameter_means(u, r, e, G);
    clipped_means(G, e, p, 1 - ks, n - ks - p, knots->U);
    U_defknt(knots, n + p + 1);
    return 0;
}

}  // namespace

short N_fitkna(double *u, long r, long n, short p, KnotVector *knots) {
    static const char *const name = "N_FITKNA";
    if (r < n) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    return grouped_knots(u, r, n, p, 0, 0, knots);
}

short N_fitkah(double *u, long r, long n, short p, long ks, long ke, KnotVector *knots) {
    static const char *const name = "N_FITKAH";
    if (n > r) return fail(KW_ERR_ARGUMENT, name);
    if (n <= ks + ke) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    return grouped_knots(u, r, n, p, ks, ke, knots);
}
