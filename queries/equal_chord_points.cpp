// Points equally spaced by chord length: on a curve by re-placing the
// parameters along the cumulative chord until every chord agrees with the
// mean chord, and on a surface by averaging such parameters over families
// of iso-curves.
#include <algorithm>
#include <cmath>
#include <utility>

#include "basis/basis_inline.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kCesp = "N_CURESP";
constexpr const char *kSesp = "N_SURESP";

// The work curve of N_suresp and its capacity, given back before each
// extraction of an iso-curve.
struct WorkCurve {
    Curve *curve;
    long n;
    short p;
    long m;
};

// Adds the interior equal-chord parameters between lo and hi (count
// intervals) of the iso-curves in direction `along` at the parameters
// at(i), i = 0..last, into sum[1..count-1]; then sets the ends of sum to
// lo and hi and divides the interior by the number of curves.
template <class At>
short average_family(Surface *S, short along, long last, At at, double lo, double hi,
                     long count, double tol, WorkCurve work, double *scratch, double *sum,
                     AllocationStack *own) {
    for (long k = 1; k < count; ++k) sum[k] = 0.0;
    for (long i = 0; i <= last; ++i) {
        U_defcur(work.curve, work.n, work.p, work.m);
        if (N_tooscx(S, at(i), along, work.curve, own)) return 1;
        if (equal_chords(work.curve, lo, hi, count, tol, nullptr, scratch, false)) return 1;
        for (long k = 1; k < count; ++k) sum[k] += scratch[k];
    }
    const double curves = static_cast<double>(last + 1);
    for (long k = 1; k < count; ++k) sum[k] /= curves;
    sum[0] = lo;
    sum[count] = hi;
    return 0;
}

// Start + i (end - start) / count, kept inside the range.
double uniform_in(double start, double end, long i, long count) {
    const double t = start + static_cast<double>(i) * (end - start) / static_cast<double>(count);
    return std::clamp(t, std::min(start, end), std::max(start, end));
}

}  // namespace

namespace knotwork::detail {

short equal_chords(Curve *C, double a, double b, long count, double tol, Point *points,
                   double *params, bool strict) {
    if (E_parval(C->knt, a, kCesp) || E_parval(C->knt, b, kCesp)) return 1;
    if (!(count > 1)) return fail(KW_ERR_ARGUMENT, kCesp);
    LocalStack own;
    Point *P = S_getp1d(count, own);
    double *q = P ? S_getr1d(count, own) : nullptr;
    double *r = q ? S_getr1d(count, own) : nullptr;
    double *s = r ? S_getr1d(count, own) : nullptr;
    if (!s) return 1;
    const double n = static_cast<double>(count);
    for (long i = 1; i < count; ++i) q[i] = a + static_cast<double>(i) * (b - a) / n;
    q[0] = r[0] = a;
    q[count] = r[count] = b;
    if (N_curevn(C, a, KW_SIDE_RIGHT, &P[0])) return 1;
    s[0] = 0.0;
    for (long pass = 1;; ++pass) {
        for (long j = 1; j <= count; ++j) {
            if (N_curevn(C, q[j], KW_SIDE_RIGHT, &P[j])) return 1;
            s[j] = s[j - 1] + std::sqrt(squared_distance(P[j - 1], P[j]));
        }
        const double f = s[count] / n;
        bool done = f <= MTOL;
        if (!done) {
            done = true;
            for (long j = 1; j <= count && done; ++j) {
                const double deviation = std::fabs(s[j] - s[j - 1] - f);
                if (M_chkfop(deviation, f, 4)) return fail(KW_ERR_NUMERIC, kCesp);
                done = deviation / f <= tol;
            }
        }
        if (!done && pass >= ITLIM && strict) return fail(KW_ERR_ITERATION, kCesp);
        if (done || pass >= ITLIM) {
            if (params) std::copy(q, q + count + 1, params);
            if (points) std::copy(P, P + count + 1, points);
            return 0;
        }
        // New interior parameters: linear interpolation of the parameters
        // along the cumulative chord at multiples of the mean chord.
        long k = 1;
        for (long l = 1; l < count; ++l) {
            const double target = static_cast<double>(l) * f;
            while (k < count && target > s[k]) ++k;
            const double dq = q[k] - q[k - 1];
            const double ds = s[k] - s[k - 1];
            if (M_chkfop(dq, ds, 4)) return fail(KW_ERR_NUMERIC, kCesp);
            r[l] = q[k - 1] + dq / ds * (target - s[k - 1]);
        }
        std::swap(q, r);
    }
}

}  // namespace knotwork::detail

extern "C" {

short N_curesp(Curve *C, double a, double b, long count, double tol, Point *points,
               double *params) {
    return equal_chords(C, a, b, count, tol, points, params, true);
}

short N_suresp(Surface *S, double uStart, double uEnd, double vStart, double vEnd, long nu,
               long nv, double tol, Point **grid, double *uParams, double *vParams) {
    if (E_parval(S->uknt, uStart, kSesp) || E_parval(S->uknt, uEnd, kSesp) ||
        E_parval(S->vknt, vStart, kSesp) || E_parval(S->vknt, vEnd, kSesp))
        return 1;
    if (!(nu > 1 && nv > 1)) return fail(KW_ERR_ARGUMENT, kSesp);
    if ((uParams == nullptr) != (vParams == nullptr)) return fail(KW_ERR_ARGUMENT, kSesp);
    if (check_surface_shape(S, kSesp)) return 1;
    LocalStack own;
    double *scratch = S_getr1d(std::max(nu, nv), own);
    double *u1 = scratch ? S_getr1d(nu, own) : nullptr;
    double *u2 = u1 ? S_getr1d(nu, own) : nullptr;
    double *v1 = u2 ? S_getr1d(nv, own) : nullptr;
    double *v2 = v1 ? S_getr1d(nv, own) : nullptr;
    if (!v2) return 1;
    WorkCurve w{nullptr, std::max(S->net->n, S->net->m), std::max(S->p, S->q),
                std::max(S->uknt->m, S->vknt->m)};
    w.curve = S_getcur(w.n, w.p, w.m, own);
    if (!w.curve) return 1;
    // Curves along v at a uniform u grid, along u at a uniform v grid, then
    // the same at the averaged parameters just found.
    if (average_family(
            S, KW_DIR_V, nu, [&](long j) { return uniform_in(uStart, uEnd, j, nu); }, vStart,
            vEnd, nv, tol, w, scratch, v1, own) ||
        average_family(
            S, KW_DIR_U, nv, [&](long i) { return uniform_in(vStart, vEnd, i, nv); }, uStart,
            uEnd, nu, tol, w, scratch, u1, own) ||
        average_family(
            S, KW_DIR_V, nu, [&](long j) { return u1[j]; }, vStart, vEnd, nv, tol, w, scratch,
            v2, own) ||
        average_family(
            S, KW_DIR_U, nv, [&](long i) { return v1[i]; }, uStart, uEnd, nu, tol, w, scratch,
            u2, own))
        return 1;
    if (uParams) {
        std::copy(u2, u2 + nu + 1, uParams);
        std::copy(v2, v2 + nv + 1, vParams);
    }
    if (grid && N_surevg(S, u2, v2, nu, nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, grid)) return 1;
    return 0;
}

}  // extern "C"
