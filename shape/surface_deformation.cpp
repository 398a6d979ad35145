// Deformations of a surface towards and through scattered points, on the
// surface constraint solver. The points are projected once; the
// approximation deforms fresh copies of an increasingly refined start
// surface by the same displacements, the interpolation moves the free
// control points by the full displacements, adding knots while the points
// outnumber them.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "basis/knot_lists_internal.h"
#include "shape/deformation_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::first_longest_gap;
using knotwork::detail::LocalStack;

constexpr double kProjectionFactor = 0.001;  // relative projection tolerance
constexpr double kWindowFactor = 0.05;       // smoothing window / number of points
constexpr double kLeastChange = 0.01;        // smallest relative change that goes on
constexpr double kClusterFraction = 0.05;    // clustering tolerance / knot range
constexpr double kEdgeFraction = 0.05;       // left-out edge band / knot range

// The point constraints with identity index lists (point k at (u[k], v[k])).
struct PointConstraints : knotwork::detail::PositionConstraints {
    long *index = nullptr;
    short allocate(long K, AllocationStack *local) {
        index = S_geti1d(K, local);
        if (!index || PositionConstraints::allocate(K, local)) return 1;
        for (long k = 0; k <= K; ++k) index[k] = k;
        return 0;
    }
};

// Row and column flags, growing (doubling) with the net.
struct NetFlags {
    long *rows = nullptr, *cols = nullptr;
    long row_cap = -1, col_cap = -1;

    short allocate(long nr, long nc, AllocationStack *local) {
        rows = S_geti1d(nr, local);
        cols = S_geti1d(nc, local);
        row_cap = nr;
        col_cap = nc;
        return rows && cols ? 0 : 1;
    }
    short fit(const Surface *s, AllocationStack *local) {
        return grow(&rows, &row_cap, s->net->n, local) || grow(&cols, &col_cap, s->net->m, local);
    }
    // Rows 0..k0 and N-k1..N (columns alike) fixed, the rest free.
    void set(const Surface *s, long k0u, long k1u, long k0v, long k1v) {
        const long N = s->net->n, M = s->net->m;
        for (long i = 0; i <= N; ++i) rows[i] = (i <= k0u || i >= N - k1u) ? 0 : 1;
        for (long j = 0; j <= M; ++j) cols[j] = (j <= k0v || j >= M - k1v) ? 0 : 1;
    }

private:
    static short grow(long **a, long *cap, long need, AllocationStack *local) {
        if (need <= *cap) return 0;
        const long grown = std::max(need, 2 * *cap + 1);
        if (U_rali1d(a, *cap, grown, local)) return 1;
        *cap = grown;
        return 0;
    }
};

// d[k] = |Q[k] - S(u[k], v[k])|, and with shifts the vectors themselves.
short distances(Surface *s, const Point *Q, const double *u, const double *v, long K,
                PointConstraints &pc, bool shifts) {
    for (long k = 0; k <= K; ++k) {
        Point X, r;
        if (N_surevn(s, u[k], v[k], KW_SIDE_RIGHT, KW_SIDE_RIGHT, &X)) return 1;
        G_vecdif(Q[k], X, &r);
        if (shifts) pc.shift[k] = r;
        G_vecmag(r, &pc.d[k]);
    }
    return 0;
}

// Inserts count new knots in direction dir, each halving the then longest span.
short halve_longest(Surface *s, short dir, long count, AllocationStack *local) {
    KnotVector *knots = dir == 1 ? s->uknt : s->vknt;
    double *X = nullptr;
    if (U_kntadd(knots->U, knots->m, dir == 1 ? s->p : s->q, count, &X, local)) return 1;
    KnotVector list{count - 1, X};
    return N_toosrf(s, &list, dir, s, local, local);
}

// Inserts the knots that make the knot averages separate the cluster means.
short separate_means(Surface *s, short dir, double *means, long r, long k0, long k1,
                     AllocationStack *stack, AllocationStack *local) {
    KnotVector *knots = dir == 1 ? s->uknt : s->vknt;
    double *X = nullptr;
    long last = -1;
    if (U_kntref(knots->U, knots->m, dir == 1 ? s->p : s->q, means, r, k0, k1, &X, &last, local))
        return 1;
    if (last < 0) return 0;
    KnotVector list{last, X};
    return N_toosrf(s, &list, dir, s, stack, stack);
}

}  // namespace

extern "C" {

short N_shasap(Surface *surface, Point *points, long n, long k0u, long k1u, long k0v, long k1v,
               double tol, Surface *out, short *done, AllocationStack *stack) {
    LocalStack local;
    Surface W;
    U_inisur(&W);
    if (U_surcop(surface, &W, local)) return 1;
    const long halfU = std::max(W.net->n / 2, 1L), halfV = std::max(W.net->m / 2, 1L);
    const long win = std::max(static_cast<long>(kWindowFactor * static_cast<double>(n)), 1L);
    *done = 0;
    double Eprev = DBL_MAX;

    Point *Q = nullptr;
    double *u = nullptr, *v = nullptr;
    long K = -1;
    if (N_gprpsp(surface, points, n, 0, 1, kProjectionFactor, &Q, &u, &v, &K, local)) return 1;
    // No point projected inside: the start surface itself, nothing approximated.
    if (K < 0) return U_surcop(surface, out, stack);
    PointConstraints pc;
    NetFlags flags;
    if (pc.allocate(K, local) || flags.allocate(W.net->n + n, W.net->m + n, local)) return 1;
    if (distances(surface, Q, u, v, K, pc, true)) return 1;
    double E, mean;
    knotwork::detail::smoothed_distances(pc.d, K, win, nullptr, &E, &mean);
    if (E < tol) {
        *done = 1;
        return U_surcop(&W, out, stack);
    }
    for (;;) {
        flags.set(&W, k0u, k1u, k0v, k1v);
        Surface T;
        U_inisur(&T);
        if (U_surcop(&W, &T, local)) return 1;
        RealMatrix S;
        M_inirma(&S);
        long *columns = nullptr;
        if (N_shasca(&T, u, v, K, K, pc.index, pc.index, K, flags.rows, flags.cols, pc.delta,
                     pc.order, pc.order, pc.last, 1, &S, &columns, local))
            return 1;
        if (distances(&T, Q, u, v, K, pc, false)) return 1;
        knotwork::detail::smoothed_distances(pc.d, K, win, nullptr, &E, &mean);
        bool stop = false;
        if (E < tol) {
            *done = 1;
            stop = true;
        } else if (Eprev != DBL_MAX) {
            stop = std::fabs(E - Eprev) / mean < kLeastChange || E > Eprev;
        }
        if (stop) {
            U_inisur(out);
            return U_surcop(&T, out, stack);
        }
        const long N = W.net->n, M = W.net->m;
        const long ku = std::min(N + halfU, (N + K) / 2) - N + 1;
        const long kv = std::min(M + halfV, (M + K) / 2) - M + 1;
        if (halve_longest(&W, 1, ku, local) || halve_longest(&W, 2, kv, local)) return 1;
        if (flags.fit(&W, local)) return 1;
        Eprev = E;
    }
}

short N_shasin(Surface *surface, Point *points, long n, long k0u, long k1u, long k0v, long k1v,
               short refine, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_SHASIN";
    LocalStack local;
    U_inisur(out);
    if (U_surcop(surface, out, stack)) return 1;
    if (n < 0) return 0;
    const KnotVector *U0 = out->uknt, *V0 = out->vknt;
    const double ru = U0->U[U0->m] - U0->U[0], rv = V0->U[V0->m] - V0->U[0];
    const double bu = kEdgeFraction * ru, bv = kEdgeFraction * rv;

    Point *P = nullptr;
    double *pu = nullptr, *pv = nullptr;
    long count = -1;
    if (N_gprpsp(out, points, n, 0, 0, kProjectionFactor, &P, &pu, &pv, &count, local)) return 1;
    // Keep the points clear of the edge band, in their order.
    long I = -1;
    for (long k = 0; k <= count; ++k) {
        if (pu[k] > U0->U[0] + bu && pu[k] < U0->U[U0->m] - bu && pv[k] > V0->U[0] + bv &&
            pv[k] < V0->U[V0->m] - bv) {
            ++I;
            P[I] = P[k];
            pu[I] = pu[k];
            pv[I] = pv[k];
        }
    }
    if (I < 0) return 0;
    double *umeans = nullptr, *vmeans = nullptr;
    long ur = -1, vr = -1;
    if (M_reaclu(pu, I, kClusterFraction * ru, 2, &umeans, &ur, nullptr, nullptr, local) ||
        M_reaclu(pv, I, kClusterFraction * rv, 2, &vmeans, &vr, nullptr, nullptr, local))
        return 1;
    PointConstraints pc;
    NetFlags flags;
    if (pc.allocate(I, local) || flags.allocate(out->net->n + n + 2, out->net->m + n + 2, local))
        return 1;
    // Each refusal adds a row and a column; the passes are bounded all the same.
    const long passes = 4 * (I + 1) + 2 * (out->net->n + out->net->m) + 20;
    for (long pass = 0;; ++pass) {
        if (pass >= passes) return fail(KW_ERR_ITERATION, name);
        if (refine == 1 && (separate_means(out, 1, umeans, ur, k0u, k1u, stack, local) ||
                            separate_means(out, 2, vmeans, vr, k0v, k1v, stack, local)))
            return 1;
        if (flags.fit(out, local)) return 1;
        if (distances(out, P, pu, pv, I, pc, true)) return 1;
        flags.set(out, k0u, k1u, k0v, k1v);
        RealMatrix S;
        M_inirma(&S);
        long *columns = nullptr;
        short solved = 0;
        if (N_shascd(out, pu, pv, I, I, pc.index, pc.index, I, flags.rows, flags.cols, pc.delta,
                     pc.order, pc.order, pc.last, 1, &S, &columns, &solved, local))
            return 1;
        if (solved) return 0;
        // Refused: halve the longest u span and the longest v span, both
        // taken from the knots before either insertion.
        const long ju = first_longest_gap(out->uknt->U, out->p, out->uknt->m - out->p, 0.0);
        const long jv = first_longest_gap(out->vknt->U, out->q, out->vknt->m - out->q, 0.0);
        if (ju < 0 || jv < 0) return fail(KW_ERR_KNOTS, name);
        const double mu = 0.5 * (out->uknt->U[ju] + out->uknt->U[ju + 1]);
        const double mv = 0.5 * (out->vknt->U[jv] + out->vknt->U[jv + 1]);
        if (N_tooski(out, mu, 1, 1, out, stack, stack) || N_tooski(out, mv, 1, 2, out, stack, stack))
            return 1;
    }
}

}  // extern "C"
