// Interpolation with prescribed end derivatives: each derivative adds one
// control point and one row to the banded collocation system (a difference
// row for a first derivative, a row of basis derivatives for higher
// orders), and the interpolation of closed sequences whose derivatives
// agree at the seam.
#include <algorithm>

#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::collocation_band_width;
using knotwork::detail::CollocationBand;
using knotwork::detail::copy_knots;
using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::prepare_point_fit;
using knotwork::detail::solve_difference_rhs;

// Rows of a system with a first derivative at the start (D0) and/or the
// end (Dn): unit rows 0 and N, difference rows 1 and N-1, collocation rows
// at u[1..n-1] between them. The system is factored.
short factor_difference_system(CollocationBand &band, KnotVector *knots, const double *u, long n,
                               short p, long N, long bw, bool start, bool end, const char *name,
                               AllocationStack *own) {
    // Rows may go in in any order, but the factorization comes last because it works on the
    // finished matrix. With a derivative at both ends and n = 4, N is 6: unit rows 0 and 6,
    // difference rows 1 and 5, and u[1..3] in rows 2 to 4.
    if (band.open(N, bw, p, own)) return 1;
    band.unit(0);
    band.unit(N);
    if (start) band.difference(1, 0);
    if (end) band.difference(N - 1, N - 1);
    // The first collocation row moves down by one when a start difference occupies row 1. With an
    // end derivative alone it stays at 1, and row N - 1 is left for the end difference.
    if (band.collocate_all(start ? 2 : 1, knots, u, 1, n - 1, name)) return 1;
    return M_ludcmp(band.matrix());
}

}  // namespace

// Interpolates n + 1 data with a first derivative at both ends over the caller's parameters and
// knots. The knots are copied into the curve first, and the system is then built from that copy.
// The knot vector must have highest index N + p + 1 with N = n + 2, since the two derivatives add
// two control points.
short N_fitcdu(void *Q, long n, short type, double *u, KnotVector *knots, short p, void *D0,
               void *Dn, Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITCDU";
    const long N = n + 2;
    if (p < 2 || N < p || knots->m != N + p + 1) return fail(KW_ERR_ARGUMENT, name);
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    if (U_curchk(C, N, p, N + p + 1, name, stack)) return 1;
    copy_knots(knots, C->knt);
    CollocationBand band;
    if (factor_difference_system(band, C->knt, u, n, p, N, collocation_band_width(N, p, true), true,
                                 true, name, own))
        return 1;
    return solve_difference_rhs(band.matrix(), Q, n, type, D0, Dn, p, N, C->knt, C->pol->Pw, name,
                                own);
}

// Point version with both end derivatives that computes its own parameters and knots. The
// parameters live in the local stack, so they are gone on return, while the knots are written
// straight into the curve and must be there before the band is filled.
short N_fitgcd(Point *Q, long n, Point D0, Point Dn, short p, short method, Curve *C,
               AllocationStack *stack) {
    static const char *const name = "N_FITGCD";
    const long N = n + 2;
    if (p < 2 || N < p) return fail(KW_ERR_ARGUMENT, name);
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    double *u = prepare_point_fit(Q, n, p, N, method, C, name, stack, own);
    if (!u) return 1;
    N_fitknd(u, n, p, C->knt);
    CollocationBand band;
    if (factor_difference_system(band, C->knt, u, n, p, N, 2 * p - 1, true, true, name, own))
        return 1;
    return solve_difference_rhs(band.matrix(), Q, n, KW_DATA_POINTS, &D0, &Dn, p, N, C->knt,
                                C->pol->Pw, name, own);
}

// One first derivative, at the end chosen by the selector, so there is one extra control point and
// N = n + 1. The caller's knots must fit that size.
short N_fitctu(void *Q, long n, short type, double *u, KnotVector *knots, short p, void *D,
               short end, Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITCTU";
    const long N = n + 1;
    if (p < 2 || N < p) return fail(KW_ERR_ARGUMENT, name);
    if (knots->m != n + p + 2) return fail(KW_ERR_ARGUMENT, name);
    if (type != KW_DATA_POINTS && type != KW_DATA_CONTROL_POINTS)
        return fail(KW_ERR_ARGUMENT, name);
    // With other selectors refused here, a selector that is not the start can be taken as the end
    // below.
    if (end != KW_END_START && end != KW_END_END) return fail(KW_ERR_ARGUMENT, name);
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    if (U_curchk(C, N, p, N + p + 1, name, stack)) return 1;
    copy_knots(knots, C->knt);
    const bool start = end == KW_END_START;
    CollocationBand band;
    if (factor_difference_system(band, C->knt, u, n, p, N, 2 * p - 1, start, !start, name, own))
        return 1;
    // The derivative goes into the slot of its own end and the other slot is null, matching the
    // single difference row in the matrix.
    return solve_difference_rhs(band.matrix(), Q, n, type, start ? D : nullptr, start ? nullptr : D,
                                p, N, C->knt, C->pol->Pw, name, own);
}

// Interpolates points with derivatives of orders 1..ks at the start and 1..ke at the end. Ds and
// De are indexed by order, so their element 0 is not read. Orders must stay below p, and a count
// of zero leaves that end with its point alone.
short N_fitgch(Point *Q, long n, short p, Point *Ds, long ks, Point *De, long ke, short method,
               Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITGCH";
    const long N = n + ks + ke;
    if (p < 2 || N < p) return fail(KW_ERR_ARGUMENT, name);
    if (ks >= p || ke >= p) return fail(KW_ERR_ARGUMENT, name);
    if (ks < 0 || ke < 0) return fail(KW_ERR_ARGUMENT, name);
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    double *u = prepare_point_fit(Q, n, p, N, method, C, name, stack, own);
    if (!u) return 1;
    N_fitknh(u, n, p, ks, ke, C->knt);
    // One table serves both ends, sized for the larger order. The start rows must therefore be put
    // into the band before the second derivative call overwrites it.
    const long kmax = std::max(ks, ke);
    double **D = S_getr2d(kmax, p, own);
    if (!D) return 1;
    CollocationBand band;
    if (band.open(N, 2 * p - 1, p, own)) return 1;
    band.unit(0);
    band.unit(N);
    long span = 0;
    // Start rows: order k holds the k-th derivatives of functions 0..k.
    if (N_kntadb(C->knt, p, u[0], KW_SIDE_RIGHT, ks, D, &span)) return 1;
    for (long k = 1; k <= ks; ++k)
        if (!band.put(k, span - p, D[k], k + 1)) return fail(KW_ERR_ARGUMENT, name);
    if (band.collocate_all(ks + 1, C->knt, u, 1, n - 1, name)) return 1;
    // End rows, orders ke down to 1: functions N-k..N.
    if (N_kntadb(C->knt, p, u[n], KW_SIDE_RIGHT, ke, D, &span)) return 1;
    // The end orders run downwards so that the highest lies furthest from the last row. For n = 5,
    // ks = 2, ke = 1, N is 8: start derivatives in rows 1 and 2, points 1 to 4 in rows 3 to 6, the
    // end derivative in row 7.
    long row = N - ke;
    for (long k = ke; k >= 1; --k, ++row)
        if (!band.put(row, span - k, D[k] + (p - k), k + 1)) return fail(KW_ERR_ARGUMENT, name);
    if (M_ludcmp(band.matrix())) return 1;
    Point *R = S_getp1d(N, own);
    if (!R) return 1;
    // The right-hand side must follow the row order of the matrix exactly, including the
    // descending orders at the end.
    long i = 0;
    R[i++] = Q[0];
    for (long k = 1; k <= ks; ++k) R[i++] = Ds[k];
    for (long j = 1; j <= n - 1; ++j) R[i++] = Q[j];
    for (long k = ke; k >= 1; --k) R[i++] = De[k];
    R[i] = Q[n];
    return M_forbac(band.matrix(), R, KW_DATA_POINTS, C->pol->Pw, own);
}

// Closed interpolation: the same k derivatives are imposed at both ends, either the caller's
// D[1..k] or, when D is null, estimates taken at the seam of a local curve. The final fit is left
// to N_fitgch, which also checks the arguments.
short N_fitgcc(Point *Q, long n, short p, Point *D, long k, short method, Curve *C,
               AllocationStack *stack) {
    LocalStack own;
    // A negative count allocates nothing and is refused by N_fitgch.
    const long count = std::max(k, 0L);
    Point *start = S_getp1d(count, own);
    Point *end = start ? S_getp1d(count, own) : nullptr;
    if (!end) return 1;
    if (D) {
        for (long i = 1; i <= k; ++i) start[i] = end[i] = D[i];
    } else if (k >= 1) {
        // The seam derivatives of a local interpolant through the points
        // around the seam: Q_o..Q_n, then Q_1..Q_l, with the parameter
        // steps of the whole sequence.
        const long h2 = n / 2;
        // Both sides are capped at half the sequence, so they share at most the point Q[n / 2].
        // For n = 10 and p = 3, o is 6, l is 4 and c is 8: Q[6..10] followed by Q[1..4], with the
        // seam at local index 4.
        const long o = std::max(n - p - 1, h2);
        const long l = std::min(h2, static_cast<long>(p) + 1);
        const long c = n + l - o;
        Point *W = S_getp1d(c, own);
        double *w = W ? S_getr1d(c, own) : nullptr;
        double *uq = w ? S_getr1d(n, own) : nullptr;
        KnotVector *knots = uq ? S_getknt(c + p + 1, own) : nullptr;
        Point *T = knots ? S_getp1d(k, own) : nullptr;
        if (!T) return 1;
        if (N_fitcpa(Q, n, KW_DATA_POINTS, method, uq)) return 1;
        W[0] = Q[o];
        w[0] = 0.0;
        long seam = 0;
        long j = o + 1;
        for (long i = 1; i <= c; ++i) {
            W[i] = Q[j];
            w[i] = w[i - 1] + (uq[j] - uq[j - 1]);
            // After Q[n] the walk continues at Q[1], skipping Q[0] because it stands for the same
            // seam point; a repeat would give a zero parameter step. The next step is then uq[1] -
            // uq[0].
            if (j == n) {
                seam = i;
                j = 1;
            } else {
                ++j;
            }
        }
        N_fitkni(w, c, p, knots);
        Curve local;
        U_inicur(&local);
        if (N_fitciu(W, c, KW_DATA_POINTS, w, knots, p, &local, own)) return 1;
        if (N_curder(&local, w[seam], KW_SIDE_RIGHT, k, T)) return 1;
        for (long i = 1; i <= k; ++i) start[i] = end[i] = T[i];
    }
    return N_fitgch(Q, n, p, start, k, end, k, method, C, stack);
}
