// Least-squares fit of a grid whose four boundaries are given as curves:
// the knot vectors are snapped to the boundary curves' knots, the grid is
// fitted by least squares, surface and boundary curves are refined to
// common knots, and the net's border becomes the curves' control points.
#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

const char *const kName = "N_FITSAB";

// The two curves of a pair read as one: same count, degree and ends, and
// interior knots within PTOL.
bool pair_differs(const Curve *a, const Curve *b) {
    if (a->pol->n != b->pol->n || a->p != b->p) return true;
    const KnotVector *A = a->knt, *B = b->knt;
    if (A->m != B->m || A->U[0] != B->U[0] || A->U[A->m] != B->U[B->m]) return true;
    for (long k = 1; k < A->m; ++k)
        if (std::fabs(A->U[k] - B->U[k]) > PTOL) return true;
    return false;
}

// The parameters of one direction by inverting the border data on the
// pair's curves: point(c, i) is the datum of index i on curve c's border.
template <class Border>
short invert_border(Curve *const *curves, long last, Border point, double *t) {
    const double a = curves[1]->knt->U[0];
    const double b = curves[1]->knt->U[curves[1]->knt->m];
    const double e1 = 10.0 * MTOL;
    const double e2 = 1e-5;
    const double factors[3] = {1.0, 0.67, 1.33};
    t[0] = a;
    t[last] = b;
    for (long i = 1; i < last; ++i) {
        const double h = (b - t[i - 1]) / static_cast<double>(last - i + 1);
        double sum = 0.0;
        int count = 0;
        for (int c = 0; c < 2; ++c)
            for (double f : factors) {
                double x = 0.0;
                Point foot;
                if (N_gprpin(curves[c], t[i - 1] + f * h, e1, e2, &x, &foot, point(c, i)) == 0) {
                    sum += x;
                    ++count;
                    break;
                }
            }
        if (count == 0) return fail(KW_ERR_NUMERIC, kName);
        t[i] = sum / count;
    }
    return 0;
}

// Knots of one direction snapped to the boundary knots B (interior indices
// p+1..nb): K gets the ends of t and, per interior index, the boundary
// knot nearest to the degree-p least-squares knot inside its window; a
// window without one keeps that knot (mode 1) or lowers the count and
// starts again. Kp, Kq are scratch vectors.
short snap_knots(double *t, long R, long &N, short p, const KnotVector *B, long nb, long mode,
                 KnotVector *K, KnotVector *Kp, KnotVector *Kq) {
    const double a = t[0], b = t[R];
    for (;;) {
        K->m = N + p + 1;
        for (long k = 0; k <= p; ++k) {
            K->U[k] = a;
            K->U[N + 1 + k] = b;
        }
        if (N == p) return 0;
        if (N_fitkna(t, R, N, p, Kp) || N_fitkna(t, R, N, static_cast<short>(p - 1), Kq)) return 1;
        long cursor = p + 1;
        bool restart = false;
        for (long i = p + 1; i <= N && !restart; ++i) {
            const double target = Kp->U[i];
            const double lo = 0.2 * target + 0.8 * Kq->U[i - 1];
            const double hi = 0.2 * target + 0.8 * Kq->U[i];
            while (cursor <= nb && B->U[cursor] <= lo) ++cursor;
            long best = -1;
            double best_d = 0.0;
            for (long k = cursor; k <= nb && B->U[k] < hi; ++k) {
                const double d = std::fabs(B->U[k] - target);
                if (d < hi - lo && (best < 0 || d < best_d)) {
                    best = k;
                    best_d = d;
                }
            }
            if (best >= 0)
                K->U[i] = B->U[best];
            else if (mode == 1)
                K->U[i] = target;
            else
                restart = true;
        }
        if (!restart) return 0;
        --N;
    }
}

// Mode 2: passes over the spans of K that insert a boundary knot near the
// median of the parameters of a span holding many of them.
void refine_dense_spans(const double *t, long R, long &N, short p, const KnotVector *B, long nb,
                        KnotVector *K, long capacity) {
    const long need = 2 * (p + 1);
    for (bool inserted = true; inserted;) {
        inserted = false;
        long j = p;
        const double b = K->U[K->m];
        while (K->U[j] < b) {
            long j2 = j + 1;
            while (K->U[j2] <= K->U[j]) ++j2;
            const double left = K->U[j], right = K->U[j2];
            long first = 0;
            while (first <= R && !(t[first] > left)) ++first;
            long last = first - 1;
            while (last + 1 <= R && t[last + 1] < right) ++last;
            bool take = false;
            double x = 0.0;
            if (last - first > 4 * (p + 1)) {
                const long count = last - first + 1;
                const double median = count % 2 ? t[first + count / 2]
                                                 : 0.5 * (t[first + count / 2 - 1] + t[first + count / 2]);
                long best = -1;
                for (long k = p + 1; k <= nb; ++k) {
                    if (!(B->U[k] > left && B->U[k] < right)) continue;
                    if (best < 0 || std::fabs(B->U[k] - median) < std::fabs(B->U[best] - median))
                        best = k;
                }
                if (best >= 0) {
                    x = B->U[best];
                    long below = 0;
                    for (long k = first; k <= last; ++k)
                        if (t[k] < x) ++below;
                    take = below >= need && count - below >= need;
                }
            }
            if (take && K->m + 1 <= capacity) {
                std::copy_backward(K->U + j + 1, K->U + K->m + 1, K->U + K->m + 2);
                K->U[j + 1] = x;
                ++K->m;
                ++N;
                ++j2;
                inserted = true;
            }
            j = j2;
            while (j + 1 <= K->m && K->U[j + 1] == K->U[j]) ++j;
        }
    }
}

// The interior knots of A with the copies by which their multiplicity in
// A exceeds that in B (both of degree p), ascending, into X (room for A's
// interior knots).
void missing_knots(const KnotVector *A, const KnotVector *B, short p, KnotVector *X) {
    X->m = -1;
    auto count = [p](const KnotVector *K, double x) {
        long c = 0;
        for (long k = p + 1; k <= K->m - p - 1; ++k)
            if (K->U[k] == x) ++c;
        return c;
    };
    for (long k = p + 1; k <= A->m - p - 1;) {
        const double x = A->U[k];
        const long in_a = count(A, x);
        const long lack = in_a - count(B, x);
        for (long c = 0; c < lack; ++c) X->U[++X->m] = x;
        k += std::max(1L, in_a);
    }
}

// Control point i of a curve, Euclidean and non-rational.
ControlPoint border_point(const Curve *C, long i) {
    Point P;
    A_euclid(C->pol->Pw[i], &P);
    ControlPoint Q;
    A_poicpt(P, &Q);
    return Q;
}

// The boundary curves of one direction at the surface knots K: refined
// copies when the curves lack some of K's knots, else the curves.
short boundary_at(Curve *const *curves, const KnotVector *K, short p, Curve *copies,
                  const Curve **use, AllocationStack *own) {
    KnotVector X{-1, S_getr1d(K->m, own)};
    if (!X.U) return 1;
    missing_knots(K, curves[1]->knt, p, &X);
    for (int c = 0; c < 2; ++c) {
        if (X.m < 0) {
            use[c] = curves[c];
            continue;
        }
        U_inicur(&copies[c]);
        if (N_toocrf(curves[c], &X, &copies[c], own, own)) return 1;
        use[c] = &copies[c];
    }
    return 0;
}

}  // namespace

short N_fitsab(Point **grid, long r, long s, double *uk, double *vl, Curve **uCurves,
               Curve **vCurves, long mode, long n, long m, Surface *out, AllocationStack *stack) {
    if ((uk == nullptr) != (vl == nullptr)) return fail(KW_ERR_ARGUMENT, kName);
    if (mode == 1 && (n >= r || m >= s)) return fail(KW_ERR_ARGUMENT, kName);
    const short p = uCurves[1]->p;
    const short q = vCurves[1]->p;
    if (pair_differs(uCurves[0], uCurves[1]) || p >= r || p == 1) return fail(KW_ERR_ARGUMENT, kName);
    if (pair_differs(vCurves[0], vCurves[1]) || q >= s || q == 1) return fail(KW_ERR_ARGUMENT, kName);
    if (mode == 1 && (n < p || m < q)) return fail(KW_ERR_ARGUMENT, kName);
    LocalStack own;
    const KnotVector *Bu = uCurves[1]->knt;
    const KnotVector *Bv = vCurves[1]->knt;
    const long ncu = uCurves[1]->pol->n;
    const long ncv = vCurves[1]->pol->n;
    if (!uk) {
        double *t = S_getr1d(r + s + 2, own);
        if (!t) return 1;
        uk = t;
        vl = t + r + 1;
        if (invert_border(uCurves, r, [grid, s](int c, long i) { return grid[i][c == 0 ? 0 : s]; }, uk))
            return 1;
        if (invert_border(vCurves, s, [grid, r](int c, long j) { return grid[c == 0 ? 0 : r][j]; }, vl))
            return 1;
    }
    long nU = mode == 1 ? n : std::min(ncu, r - 1);
    long nV = mode == 1 ? m : std::min(ncv, s - 1);
    const long room = std::max(std::max(nU, ncu) + p + 1, std::max(nV, ncv) + q + 1);
    KnotVector KU{-1, S_getr1d(room, own)}, KV{-1, S_getr1d(room, own)};
    KnotVector Kp{-1, S_getr1d(room, own)}, Kq{-1, S_getr1d(room, own)};
    if (!KU.U || !KV.U || !Kp.U || !Kq.U) return 1;
    if (snap_knots(uk, r, nU, p, Bu, ncu, mode, &KU, &Kp, &Kq)) return 1;
    if (snap_knots(vl, s, nV, q, Bv, ncv, mode, &KV, &Kp, &Kq)) return 1;
    if (mode == 2) {
        if (nU < ncu && ncu < r) refine_dense_spans(uk, r, nU, p, Bu, ncu, &KU, room);
        if (nV < ncv && ncv < s) refine_dense_spans(vl, s, nV, q, Bv, ncv, &KV, room);
    }
    if (N_fitsau(grid, r, s, KW_DATA_POINTS, uk, vl, &KU, &KV, nU, nV, p, q, out, stack)) return 1;

    // The surface gets every boundary knot, then the curves every surface knot.
    const KnotVector *B[2] = {Bu, Bv};
    for (short dir = KW_DIR_U; dir <= KW_DIR_V; ++dir) {
        const KnotVector *K = dir == KW_DIR_U ? out->uknt : out->vknt;
        KnotVector X{-1, S_getr1d(B[dir - 1]->m, own)};
        if (!X.U) return 1;
        missing_knots(B[dir - 1], K, dir == KW_DIR_U ? p : q, &X);
        if (X.m >= 0 && N_toosrf(out, &X, dir, out, stack, stack)) return 1;
    }
    Curve copies[4];
    const Curve *cu[2], *cv[2];
    if (boundary_at(uCurves, out->uknt, p, copies, cu, own)) return 1;
    if (boundary_at(vCurves, out->vknt, q, copies + 2, cv, own)) return 1;
    ControlPoint **P = out->net->Pw;
    const long N = out->net->n, M = out->net->m;
    for (long i = 0; i <= N; ++i) {
        P[i][0] = border_point(cu[0], i);
        P[i][M] = border_point(cu[1], i);
    }
    for (long j = 0; j <= M; ++j) {
        P[0][j] = border_point(cv[0], j);
        P[N][j] = border_point(cv[1], j);
    }
    return 0;
}
