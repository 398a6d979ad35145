// Reparametrisation of surfaces without change of shape and parameter
// queries: approximate arc-length knots of a surface, linear fractional
// maps of one direction of a surface, end
// weights of a curve prescribed by such a map, the lengths of the control
// polylines and the parameter direction of a space vector.
//
// The two maps check every argument, weight and knot before they change
// anything, so a failure leaves the input as it was.
#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"
#include "queries/fractional_map.h"
#include "queries/surface_support.h"

namespace {

using namespace knotwork::detail;

// Length of the Euclidean polyline through the control points at(0..count).
template <class At>
double polyline_length(long count, At at) {
    double sum = 0.0;
    Point prev = euclid(at(0));
    for (long k = 1; k <= count; ++k) {
        const Point next = euclid(at(k));
        double d = 0.0;
        G_dispop(prev, next, &d);
        sum += d;
        prev = next;
    }
    return sum;
}

// The parts of a surface, and whether the result goes to another record.
struct Parts {
    long n, m, mu, mv;
    ControlPoint **P;
    short p, q;
    double *U, *V;
    bool separate;
};

// Reads the parts of surface and prepares a separate result out with the
// same sizes on stack; 0, or 1 (error 9 under name, or 15).
short read_and_prepare(Surface *surface, Surface *out, const char *name, AllocationStack *stack,
                       Parts *s) {
    U_surbre(surface, &s->n, &s->m, &s->P, &s->p, &s->q, &s->mu, &s->mv, &s->U, &s->V);
    s->separate = out != surface;
    if (s->separate && U_surchk(out, s->n, s->m, s->p, s->q, s->mu, s->mv, name, stack)) return 1;
    return 0;
}

// The breakpoint runs of a knot vector: walking T[d+1..mt], each run of
// equal knots is one breakpoint; last[k] is the index of its last knot and
// mult[k] its length. Returns the number of runs.
long breakpoint_runs(const double *T, long mt, short d, long *last, long *mult) {
    long count = 0;
    for (long i = d + 1; i <= mt; ++i) {
        const long first = i;
        while (i < mt && T[i + 1] == T[i]) ++i;
        last[count] = i;
        mult[count] = i - first + 1;
        ++count;
    }
    return count;
}

// Adds to sums[k] the knot that arc-length parametrisation gives the last
// knot of run k, on each iso-curve of the surface in direction `along` at
// the Greville abscissae of the other direction's knots.
short sum_arc_lengths(Surface *surface, short along, const double *nodes, long last,
                      const long *runEnd, long runs, double eps, Curve *work, long cn, short cp,
                      long cm, double *sums, AllocationStack *own) {
    for (long k = 0; k < runs; ++k) sums[k] = 0.0;
    for (long j = 0; j <= last; ++j) {
        U_defcur(work, cn, cp, cm);
        if (N_tooscx(surface, nodes[j], along, work, own)) return 1;
        if (N_gprcap(work, eps, work, own)) return 1;
        for (long k = 0; k < runs; ++k) sums[k] += work->knt->U[runEnd[k]];
    }
    return 0;
}

// New knots: d + 1 zeros, then the mean sums[k] / count of each run,
// repeated as often as the run is long.
void mean_knots(double *T, short d, const long *mult, long runs, const double *sums, long count) {
    long e = 0;
    for (; e <= d; ++e) T[e] = 0.0;
    for (long k = 0; k < runs; ++k) {
        const double value = sums[k] / static_cast<double>(count);
        for (long r = 0; r < mult[k]; ++r) T[e++] = value;
    }
}

}  // namespace

extern "C" {

short N_gprsap(Surface *surface, double eps, Surface *out, AllocationStack *stack) {
    const char *name = "N_GPRSAP";
    Parts parts;
    if (check_surface_shape(surface, name) || read_and_prepare(surface, out, name, stack, &parts))
        return 1;
    const auto [n, m, mu, mv, P, p, q, U, V, separate] = parts;
    LocalStack own;
    const long cn = std::max(n, m);
    const short cp = std::max(p, q);
    const long cm = std::max(mu, mv);
    Curve *work = S_getcur(cn, cp, cm, own);
    if (!work) return 1;
    long *uEnd = S_geti1d(mu, own);
    long *uMult = uEnd ? S_geti1d(mu, own) : nullptr;
    long *vEnd = uMult ? S_geti1d(mv, own) : nullptr;
    long *vMult = vEnd ? S_geti1d(mv, own) : nullptr;
    double *L = vMult ? S_getr1d(mu, own) : nullptr;
    double *M = L ? S_getr1d(mv, own) : nullptr;
    double *uNodes = M ? S_getr1d(n, own) : nullptr;
    double *vNodes = uNodes ? S_getr1d(m, own) : nullptr;
    if (!vNodes) return 1;
    const long uRuns = breakpoint_runs(U, mu, p, uEnd, uMult);
    const long vRuns = breakpoint_runs(V, mv, q, vEnd, vMult);
    N_kntand(surface->uknt, p, uNodes);
    N_kntand(surface->vknt, q, vNodes);
    // Iso-curves along u at the v nodes give the u breakpoints, those along
    // v at the u nodes the v breakpoints; all are taken from the surface
    // before any knot changes.
    if (sum_arc_lengths(surface, KW_DIR_U, vNodes, m, uEnd, uRuns, eps, work, cn, cp, cm, L, own))
        return 1;
    if (sum_arc_lengths(surface, KW_DIR_V, uNodes, n, vEnd, vRuns, eps, work, cn, cp, cm, M, own))
        return 1;
    Surface *target = separate ? out : surface;
    if (separate) {
        ControlPoint **Q = target->net->Pw;
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j) Q[i][j] = P[i][j];
    }
    mean_knots(target->uknt->U, p, uMult, uRuns, L, m + 1);
    mean_knots(target->vknt->U, q, vMult, vRuns, M, n + 1);
    return 0;
}

short N_gprsrr(Surface *surface, double a, double b, double c, double d, short direction,
               Surface *out, AllocationStack *stack) {
    const char *name = "N_GPRSRR";
    if (!(a * d - b * c >= PTOL)) return fail(KW_ERR_ARGUMENT, name);
    if (check_surface_shape(surface, name)) return 1;
    if (direction != KW_DIR_U && direction != KW_DIR_V) return fail(KW_ERR_OPTION, name);
    Parts parts;
    if (read_and_prepare(surface, out, name, stack, &parts)) return 1;
    const auto [n, m, mu, mv, P, p, q, U, V, separate] = parts;
    LocalStack own;
    // The mapped knots first: a knot the map cannot take, or a pole of the
    // map inside the domain, refuses the call before anything changes.
    const double *T = direction == KW_DIR_U ? U : V;
    const long mt = direction == KW_DIR_U ? mu : mv;
    double *t = S_getr1d(mt, own);
    if (!t) return 1;
    if (!map_knots(T, mt, a, b, c, d, t)) return fail(KW_ERR_ARGUMENT, name);
    const bool rational = U_issurr(surface) != 0;
    if (rational) {
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j)
                if (division_unsafe(1.0, P[i][j].w)) return fail(KW_ERR_WEIGHT, name);
    }
    // Every check passed: the input is made rational (also when the result
    // goes elsewhere), the destination receives the points, the new knots
    // and its weights scaled by the map's factors (the Euclidean points stay).
    if (!rational) U_surnrr(surface);
    ControlPoint **Q = P;
    double *UQ = U;
    double *VQ = V;
    if (separate) {
        U_surpwu(out, &Q, &UQ, &VQ);
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j) Q[i][j] = P[i][j];
        double *other = direction == KW_DIR_U ? VQ : UQ;
        const double *source = direction == KW_DIR_U ? V : U;
        const long mo = direction == KW_DIR_U ? mv : mu;
        for (long k = 0; k <= mo; ++k) other[k] = source[k];
    }
    double *target = direction == KW_DIR_U ? UQ : VQ;
    for (long k = 0; k <= mt; ++k) target[k] = t[k];
    for (long i = 0; i <= n; ++i) {
        for (long j = 0; j <= m; ++j) {
            const double f = direction == KW_DIR_U ? fractional_weight_factor(t, i, p, a, c)
                                                   : fractional_weight_factor(t, j, q, a, c);
            A_scacpt(f, Q[i][j], &Q[i][j]);
        }
    }
    return 0;
}

short N_gprsew(Curve *curve, double w0, double wn) {
    const char *name = "N_GPRSEW";
    if (!(w0 >= WMIN && w0 <= WMAX) || !(wn >= WMIN && wn <= WMAX))
        return fail(KW_ERR_WEIGHT, name);
    if (check_curve_shape(curve, name)) return 1;
    const short p = curve->p;
    if (p < 1) return fail(KW_ERR_DEGREE, name);
    // The work is done on a copy, which replaces the input's points and
    // knots only when every step has succeeded.
    LocalStack own;
    Curve work;
    U_inicur(&work);
    if (U_curcop(curve, &work, own)) return 1;
    if (!U_iscurr(&work)) U_curnrr(&work);
    long n, m;
    ControlPoint *P;
    short pw;
    double *U;
    U_curbre(&work, &n, &P, &pw, &m, &U);
    Interval range;
    G_makitv(&range, U[0], U[m]);
    U_curkts(&work, UNITSPAN);
    double *W = S_getr1d(n, own);
    if (!W) return 1;
    const double r0 = std::pow(P[0].w / w0, 1.0 / p);
    const double rn = std::pow(P[n].w / wn, 1.0 / p);
    // t -> rn t / ((rn - r0) t + r0) fixes 0 and 1.
    if (!(rn * r0 >= PTOL)) return fail(KW_ERR_ARGUMENT, name);
    for (long i = 0; i <= n; ++i) {
        W[i] = P[i].w;
        if (division_unsafe(1.0, W[i])) return fail(KW_ERR_WEIGHT, name);
        A_scacpt(1.0 / W[i], P[i], &P[i]);
    }
    A_scacpt(w0, P[0], &P[0]);
    for (long i = 1; i < n; ++i) {
        double f = 1.0;
        for (long j = 1; j <= p; ++j) f *= (rn - r0) * U[i + j] + r0;
        f = std::fabs(f);
        if (division_unsafe(W[i], f)) return fail(KW_ERR_NUMERIC, name);
        W[i] /= f;
        A_scacpt(W[i], P[i], &P[i]);
    }
    A_scacpt(wn, P[n], &P[n]);
    P[0].w = w0;
    P[n].w = wn;
    for (long k = 0; k <= m; ++k) {
        const double num = rn * U[k];
        const double den = (rn - r0) * U[k] + r0;
        if (division_unsafe(num, den)) return fail(KW_ERR_ARGUMENT, name);
        U[k] = num / den;
    }
    U_curkts(&work, range);
    ControlPoint *target = curve->pol->Pw;
    double *knots = curve->knt->U;
    for (long i = 0; i <= n; ++i) target[i] = P[i];
    for (long k = 0; k <= m; ++k) knots[k] = U[k];
    return 0;
}

short N_gprsme(Surface *surface, double *area, double *meanU, double *meanV) {
    long n, m;
    ControlPoint **P;
    U_surnet(surface, &n, &m, &P);
    double sumU = 0.0, maxU = 0.0;
    for (long j = 0; j <= m; ++j) {
        const double len = polyline_length(n, [P, j](long k) { return P[k][j]; });
        sumU += len;
        if (len > maxU) maxU = len;
    }
    double sumV = 0.0, maxV = 0.0;
    for (long i = 0; i <= n; ++i) {
        const double len = polyline_length(m, [P, i](long k) { return P[i][k]; });
        sumV += len;
        if (len > maxV) maxV = len;
    }
    *area = maxU * maxV;
    *meanU = sumU / static_cast<double>(m + 1);
    *meanV = sumV / static_cast<double>(n + 1);
    return 0;
}

short N_gprsti(Surface *surface, double u, double v, Point *direction, Point T) {
    const char *name = "N_GPRSTI";
    LocalStack own;
    Point **D = surface_derivatives(surface, u, v, 1, 1, 1, 1, own);
    if (!D) return 1;
    const Point &Su = D[1][0];
    const Point &Sv = D[0][1];
    // Normal equations of du S_u + dv S_v ~ T.
    const double a11 = dot(Su, Su);
    const double a12 = dot(Su, Sv);
    const double a22 = dot(Sv, Sv);
    const double b1 = dot(T, Su);
    const double b2 = dot(T, Sv);
    const double det = a11 * a22 - a12 * a12;
    const double nu = b1 * a22 - b2 * a12;
    const double nv = a11 * b2 - a12 * b1;
    if (division_unsafe(nu, det) || division_unsafe(nv, det)) return fail(KW_ERR_NUMERIC, name);
    *direction = Point{nu / det, nv / det, 0.0};
    return 0;
}

}  // extern "C"
