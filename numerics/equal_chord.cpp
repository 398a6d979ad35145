// Parameters whose points are equally spaced by chord length, for a curve
// or a surface known only through an evaluator. The curve search starts
// from uniform parameters and re-places them by interpolating the
// parameter against the cumulative chord length until the chords agree;
// the surface search runs it along iso-parameter lines and averages.

#include <climits>
#include <cmath>

#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// The iso-parameter line that EvalIso presents to the curve search: the
// caller's surface, which parameter is held fixed (1: v fixed, the line
// runs along u; 2: u fixed, it runs along v) and the fixed value. Written
// by M_espsur before each line search, so M_espsur is not re-entrant.
SurfaceEvaluator glo_S = nullptr;
short uv_switch = 1;
double glo_uv = 0.0;

// Largest highest index whose scratch sizes below stay representable.
constexpr long kMaxIndex = LONG_MAX / 8;

// Parameter i of n even steps from lo to hi, hi itself at i = n.
double uniform_parameter(double lo, double hi, long n, long i) {
    return i == n ? hi : lo + ((hi - lo) / static_cast<double>(n)) * static_cast<double>(i);
}

// Copies the n+1 parameters and points to the outputs that are given.
void write_outputs(const double *t, const Point *P, long n, double *params, Point *points) {
    for (long i = 0; i <= n; ++i) {
        if (params != nullptr) params[i] = t[i];
        if (points != nullptr) points[i] = P[i];
    }
}

}  // namespace

extern "C" {

short M_espcur(CurveEvaluator f, double t0, double t1, long n, double tol, Point *points,
               double *params) {
    static const char *const kName = "M_ESPCUR";
    if (n < 2) return fail(KW_ERR_ARGUMENT, kName);
    if (n > kMaxIndex) return fail(KW_ERR_MEMORY, kName);
    const double eps = MTOL < PTOL ? MTOL : PTOL;
    LocalStack stack;
    Point *P = S_getp1d(n, stack);
    if (P == nullptr) return 1;
    // One block: current parameters, new parameters, cumulative chords.
    double *block = S_getr1d(3 * (n + 1), stack);
    if (block == nullptr) return 1;
    double *t = block;
    double *t_new = block + (n + 1);
    double *L = block + 2 * (n + 1);
    for (long i = 0; i <= n; ++i) t[i] = uniform_parameter(t0, t1, n, i);
    t_new[0] = t0;
    t_new[n] = t1;
    if (f(t0, &P[0]) != 0) return 1;
    const long rounds = ITLIM < 1 ? 1 : ITLIM;
    for (long round = 1;; ++round) {
        L[0] = 0.0;
        for (long j = 1; j <= n; ++j) {
            if (f(t[j], &P[j]) != 0) return 1;
            double chord;
            G_dispop(P[j], P[j - 1], &chord);
            L[j] = L[j - 1] + chord;
        }
        const double mean = L[n] / static_cast<double>(n);
        bool equal = true;
        if (L[n] > eps) {
            for (long j = 1; j <= n; ++j) {
                const double dev = std::fabs(L[j] - L[j - 1] - mean);
                if (division_unsafe(dev, mean)) return fail(KW_ERR_NUMERIC, kName);
                if (dev / mean > tol) {
                    equal = false;
                    break;
                }
            }
        }
        if (equal || round >= rounds) {
            write_outputs(t, P, n, params, points);
            if (!equal) return fail(KW_ERR_ITERATION, kName);
            return 0;
        }
        // Re-place the inner parameters at the arc positions l * mean.
        long k = 1;
        for (long l = 1; l < n; ++l) {
            const double s = static_cast<double>(l) * mean;
            while (k < n && s > L[k]) ++k;
            const double dt = t[k] - t[k - 1];
            const double dL = L[k] - L[k - 1];
            if (division_unsafe(dt, dL)) return fail(KW_ERR_NUMERIC, kName);
            t_new[l] = t[k - 1] + dt / dL * (s - L[k - 1]);
        }
        for (long l = 1; l < n; ++l) t[l] = t_new[l];
    }
}

short EvalIso(double t, Point *out) {
    // Outside a surface search there is no line to evaluate.
    if (glo_S == nullptr) return fail(KW_ERR_ARGUMENT, "EVALISO");
    return uv_switch == 1 ? glo_S(t, glo_uv, out) : glo_S(glo_uv, t, out);
}

}  // extern "C"

namespace {

// One pass of line searches: for each of the lines 0..lines (the fixed
// parameter given by fixed(i)) the equal-chord parameters over [lo, hi]
// with `chords` chords are found along the line, and the inner parameters
// are averaged over all lines into out[0..chords].
template <typename Fixed>
short average_pass(short which, long lines, Fixed fixed, double lo, double hi, long chords,
                   double tol, double *line_params, double *out) {
    for (long j = 1; j < chords; ++j) out[j] = 0.0;
    uv_switch = which;
    for (long i = 0; i <= lines; ++i) {
        glo_uv = fixed(i);
        if (M_espcur(EvalIso, lo, hi, chords, tol, nullptr, line_params) != 0) return 1;
        for (long j = 1; j < chords; ++j) out[j] += line_params[j];
    }
    const double count = static_cast<double>(lines) + 1.0;
    for (long j = 1; j < chords; ++j) out[j] /= count;
    out[0] = lo;
    out[chords] = hi;
    return 0;
}

}  // namespace

extern "C" {

short M_espsur(SurfaceEvaluator f, double u_lo, double u_hi, double v_lo, double v_hi, long nu,
               long nv, double tol, Point **grid, double *u_params, double *v_params) {
    static const char *const kName = "M_ESPSUR";
    if (nu < 2 || nv < 2 || ((u_params == nullptr) != (v_params == nullptr)))
        return fail(KW_ERR_ARGUMENT, kName);
    if (nu > kMaxIndex || nv > kMaxIndex) return fail(KW_ERR_MEMORY, kName);
    glo_S = f;
    LocalStack stack;
    double *line_params = S_getr1d(nu > nv ? nu : nv, stack);
    if (line_params == nullptr) return 1;
    // One block for the averaged parameters U1, V1, U2 and V2.
    double *block = S_getr1d(2 * (nu + nv + 2), stack);
    if (block == nullptr) return 1;
    double *U1 = block;
    double *V1 = U1 + (nu + 1);
    double *U2 = V1 + (nv + 1);
    double *V2 = U2 + (nu + 1);
    auto even_u = [&](long i) { return uniform_parameter(u_lo, u_hi, nu, i); };
    auto even_v = [&](long j) { return uniform_parameter(v_lo, v_hi, nv, j); };
    auto at_U1 = [&](long i) { return U1[i]; };
    auto at_V1 = [&](long j) { return V1[j]; };
    if (average_pass(2, nu, even_u, v_lo, v_hi, nv, tol, line_params, V1) != 0) return 1;
    if (average_pass(1, nv, even_v, u_lo, u_hi, nu, tol, line_params, U1) != 0) return 1;
    if (average_pass(2, nu, at_U1, v_lo, v_hi, nv, tol, line_params, V2) != 0) return 1;
    if (average_pass(1, nv, at_V1, u_lo, u_hi, nu, tol, line_params, U2) != 0) return 1;
    if (u_params != nullptr) {
        for (long i = 0; i <= nu; ++i) u_params[i] = U2[i];
        for (long j = 0; j <= nv; ++j) v_params[j] = V2[j];
    }
    if (grid != nullptr)
        for (long i = 0; i <= nu; ++i)
            for (long j = 0; j <= nv; ++j)
                if (f(U2[i], V2[j], &grid[i][j]) != 0) return 1;
    return 0;
}

}  // extern "C"
