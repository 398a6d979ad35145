// Knot vectors for a least-squares surface fit to scattered points, one
// direction at a time: the parameters are shaken by a small random amount
// (so that repeated values separate), sorted, condensed into representative
// values by splitting the fullest group at its mean, and averaged into a
// knot vector; optionally every interior knot moves onto the nearest given
// knot inside a window around it.
#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_FITKNF";
// Largest jitter, relative to the group width.
constexpr double rf = 0.01;
// 1 / (2^31 - 1): the random numbers scaled into [0, 1).
constexpr double kUnit = 4.656612875245797e-10;

// The gu + 1 representative values of the sorted parameters U[0..n] in
// [lo, hi] into rep; sv (g + 1 doubles) and pos (g + 1 longs) are scratch.
short representatives(const double *U, long n, long g, double lo, double hi, double *rep,
                      double *sv, long *pos) {
    long start = 0, end = n;
    if (U[0] == lo)
        while (start <= n && U[start] == U[0]) ++start;
    if (U[n] == hi)
        while (end >= 0 && U[end] == U[n]) --end;
    long count = 2;
    sv[0] = lo;
    sv[1] = hi;
    pos[0] = start - 1;
    pos[1] = end;
    long group = 0;  // the group between entries group and group + 1
    for (long k = 2; k <= g - 1; ++k) {
        const long from = pos[group] + 1, to = pos[group + 1];
        if (to < from) return fail(KW_ERR_ARGUMENT, kName);
        double mean = 0.0;
        for (long i = from; i <= to; ++i) mean += U[i];
        mean /= static_cast<double>(to - from + 1);
        long j = -1;
        if (M_reafsp(const_cast<double *>(U) + from, to - from, mean, 1, &j)) return 1;
        if (j < 0) {
            // The mean equals the group's last value only when all its values are equal.
            if (mean == U[to]) j = to - from;
            else return fail(KW_ERR_ARGUMENT, kName);
        }
        long at = 0;
        while (at < count && !(sv[at] > mean)) ++at;
        for (long e = count; e > at; --e) {
            sv[e] = sv[e - 1];
            pos[e] = pos[e - 1];
        }
        sv[at] = mean;
        pos[at] = from + j;
        ++count;
        if (k == g - 1) break;
        long widest = 0;
        group = -1;
        for (long e = 0; e + 1 < count; ++e)
            if (pos[e + 1] - pos[e] > widest) {
                widest = pos[e + 1] - pos[e];
                group = e;
            }
        if (group < 0) return fail(KW_ERR_ARGUMENT, kName);
    }
    rep[0] = lo;
    rep[g] = hi;
    for (long k = 1; k <= g - 1; ++k) {
        const long from = pos[k - 1] + 1, to = pos[k];
        if (to < from) return fail(KW_ERR_ARGUMENT, kName);
        double mean = 0.0;
        for (long i = from; i <= to; ++i) mean += U[i];
        rep[k] = mean / static_cast<double>(to - from + 1);
    }
    return 0;
}

// The knot vector of one direction from its representatives.
short direction_knots(const double *rep, long g, long nc, short p, const double *snap, long ms,
                      double blend, KnotVector *out, AllocationStack *local) {
    if (!snap) return N_fitkna(const_cast<double *>(rep), g, nc, p, out);
    KnotVector *Kp = S_getknt(nc + p + 1, local);
    KnotVector *Kq = Kp ? S_getknt(nc + p, local) : nullptr;
    if (!Kq) return 1;
    if (N_fitkna(const_cast<double *>(rep), g, nc, p, Kp) ||
        N_fitkna(const_cast<double *>(rep), g, nc, static_cast<short>(p - 1), Kq))
        return 1;
    double *U = out->U;
    const long m = nc + p + 1;
    for (long i = 0; i <= p; ++i) {
        U[i] = rep[0];
        U[m - i] = rep[g];
    }
    long j = 0;
    for (long i = p + 1; i <= nc; ++i) {
        const double lo = (1.0 - blend) * Kp->U[i] + blend * Kq->U[i - 1];
        const double hi = (1.0 - blend) * Kp->U[i] + blend * Kq->U[i];
        while (j <= ms && snap[j] <= lo) ++j;
        double best = hi - lo, chosen = Kp->U[i];
        while (j <= ms && lo < snap[j] && snap[j] < hi) {
            const double dist = std::fabs(snap[j] - Kp->U[i]);
            if (dist < best) {
                best = dist;
                chosen = snap[j];
            }
            ++j;
        }
        U[i] = chosen;
    }
    out->m = m;
    return 0;
}

}  // namespace

extern "C" {

short N_fitknf(double *u, double *v, long n, short p, short q, long nu, long nv, double umin,
               double umax, double vmin, double vmax, short rangeGiven, double *uSnap,
               double *vSnap, long mu, long mv, double blend, KnotVector *uKnots,
               KnotVector *vKnots) {
    const short dmax = std::min<short>(DMAX, kMaxDegree);
    if (p < 1 || q < 1 || p > dmax || q > dmax) return fail(KW_ERR_DEGREE, kName);
    if (nu < p || nv < q || n < 0) return fail(KW_ERR_ARGUMENT, kName);
    if ((nu + 1) > (n + 1) / (nv + 1)) return fail(KW_ERR_ARGUMENT, kName);  // (nu+1)(nv+1) > n+1
    if ((uSnap && p == 1) || (vSnap && q == 1)) return fail(KW_ERR_DEGREE, kName);
    LocalStack local;
    double *U = S_getr1d(n, local);
    double *V = U ? S_getr1d(n, local) : nullptr;
    if (!V) return 1;
    std::copy(u, u + n + 1, U);
    std::copy(v, v + n + 1, V);
    if (rangeGiven == 0) {
        umin = umax = U[0];
        vmin = vmax = V[0];
        for (long i = 1; i <= n; ++i) {
            if (U[i] < umin) umin = U[i];
            if (U[i] > umax) umax = U[i];
            if (V[i] < vmin) vmin = V[i];
            if (V[i] > vmax) vmax = V[i];
        }
    }
    const double ratio = static_cast<double>(nu) / static_cast<double>(nv);
    const long gv = static_cast<long>(std::sqrt(static_cast<double>(n) / ratio));
    const long gu = static_cast<long>(ratio * static_cast<double>(gv));
    if (gu < 1 || gv < 1 || !(umax > umin) || !(vmax > vmin)) return fail(KW_ERR_ARGUMENT, kName);
    const double du = (umax - umin) / static_cast<double>(gu);
    const double dv = (vmax - vmin) / static_cast<double>(gv);
    const long g = std::max(gu, gv);
    double *rep = S_getr1d(g, local);
    double *sv = rep ? S_getr1d(g, local) : nullptr;
    long *pos = sv ? S_geti1d(g, local) : nullptr;
    if (!pos) return 1;
    for (long i = 0; i <= n; ++i) {
        double a = rf * static_cast<double>(M_inrand()) * kUnit;
        U[i] = std::min(umax, std::max(umin, U[i] + (M_fliflo() == 1 ? a : -a) * du));
        a = rf * static_cast<double>(M_inrand()) * kUnit;
        V[i] = std::min(vmax, std::max(vmin, V[i] + (M_fliflo() == 1 ? a : -a) * dv));
    }
    M_rshell(U, n);
    M_rshell(V, n);
    if (representatives(U, n, gu, umin, umax, rep, sv, pos) ||
        direction_knots(rep, gu, nu, p, uSnap, mu, blend, uKnots, local))
        return 1;
    if (representatives(V, n, gv, vmin, vmax, rep, sv, pos) ||
        direction_knots(rep, gv, nv, q, vSnap, mv, blend, vKnots, local))
        return 1;
    uKnots->m = nu + p + 1;
    vKnots->m = nv + q + 1;
    return 0;
}

}  // extern "C"
