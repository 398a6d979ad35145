// Pieces shared by the curve fits: the degree gate, window means of
// parameters, the grouped means of the least-squares knot rules, and the
// banded collocation matrix every interpolator and fit builds its system in.
#ifndef KNOTWORK_FITTING_FIT_SUPPORT_H
#define KNOTWORK_FITTING_FIT_SUPPORT_H

#include <algorithm>

#include "basis/basis_inline.h"
#include "core/internal.h"
#include "numerics/matrix_views.h"

namespace knotwork::detail {

// A degree the basis evaluation and the local arrays cannot serve: below 1
// or above DMAX (never above the load value of DMAX, the size of the local
// arrays).
inline bool degree_unusable(long p) {
    return p < 1 || p > std::min<long>(DMAX, kMaxDegree);
}

// The mean of u[a..b] (a <= b), summed in increasing index order and
// divided by the count.
inline double window_mean(const double *u, long a, long b) {
    double sum = 0.0;
    for (long i = a; i <= b; ++i) sum += u[i];
    return sum / static_cast<double>(b - a + 1);
}

// The least-squares knot rules condense u[0..r] into c+1 group means
// G[0..c] (c <= r): the step h = (r+1)/(c+1) is accumulated into g from -1,
// group j ends at the integer part of g + 0.5 and starts after the end of
// group j-1. The last group is held at r against rounding of the sum.
inline void grouped_parameter_means(const double *u, long r, long c, double *G) {
    const double h = static_cast<double>(r + 1) / static_cast<double>(c + 1);
    double g = -1.0;
    long start = 0;
    for (long j = 0; j <= c; ++j) {
        g += h;
        long end = static_cast<long>(g + 0.5);
        if (j == c || end > r) end = r;
        if (end < start) end = start;
        G[j] = window_mean(u, start, end);
        start = end + 1;
    }
}

// The banded square collocation matrix of a fit: rows 0..n of bw entries
// (bw odd, half width h = bw / 2), entry (row, column) at offset
// h + column - row, and a scratch row of basis values. open() allocates
// both on the stack and clears every entry; the row setters place a block
// of values and report false when it does not fit the band.
class CollocationBand {
public:
    // 0, or 1 with the allocator's error 15.
    short open(long n, long bw, short p, AllocationStack *stack) {
        p_ = p;
        basis_ = S_getr1d(p, stack);
        if (!basis_) return 1;
        if (M_getrma(&A_, n, n, KW_MATRIX_BANDED, bw, stack)) return 1;
        for (long i = 0; i <= n; ++i) std::fill(A_.rows[i], A_.rows[i] + bw, 0.0);
        return 0;
    }

    RealMatrix *matrix() { return &A_; }
    long half() const { return A_.bw / 2; }

    // values[0..count-1] into row `row` at columns first..first+count-1.
    bool put(long row, long first, const double *values, long count) {
        const long t = half() + first - row;
        if (t < 0 || t + count > A_.bw) return false;
        double *r = A_.rows[row] + t;
        for (long i = 0; i < count; ++i) r[i] = values[i];
        return true;
    }

    // The end-interpolation row P_row = Q.
    void unit(long row) { A_.rows[row][half()] = 1.0; }

    // The first-derivative row P_{first+1} - P_first = scaled D.
    bool difference(long row, long first) {
        const double d[2] = {-1.0, 1.0};
        return put(row, first, d, 2);
    }

    // The collocation row at u on the knots: the p+1 non-zero basis values
    // (right-hand limit) at the columns of their functions. 1 with the
    // evaluator's error, or error 14 under name when they miss the band.
    short collocate(long row, KnotVector *knots, double u, const char *name) {
        long span = 0;
        if (N_kntalb(knots, p_, u, KW_SIDE_RIGHT, basis_, &span)) return 1;
        if (!put(row, span - p_, basis_, p_ + 1)) return fail(KW_ERR_ARGUMENT, name);
        return 0;
    }

    // Collocation rows first_row.. at u[first_u..last_u] in order. The
    // first row is evaluated by N_kntalb (which checks the knots); each
    // later parameter strictly inside the domain and not below the span of
    // the previous one moves that span forward instead of searching it
    // anew, and takes the same basis row. Any other parameter goes to
    // N_kntalb again.
    short collocate_all(long first_row, KnotVector *knots, const double *u, long first_u,
                        long last_u, const char *name) {
        const double *U = knots->U;
        const long last = knots->m - p_ - 1;
        long span = -1;
        for (long k = first_u; k <= last_u; ++k) {
            const long row = first_row + (k - first_u);
            const double v = u[k];
            if (span >= p_ && v > U[p_] && v < U[last + 1] && v >= U[span]) {
                span = advance_span(U, last, span, v, KW_SIDE_RIGHT);
                double left[kMaxDegree + 1];
                double right[kMaxDegree + 1];
                basis_row(U, span, p_, v, basis_, left, right);
            } else if (N_kntalb(knots, p_, v, KW_SIDE_RIGHT, basis_, &span)) {
                return 1;
            }
            if (!put(row, span - p_, basis_, p_ + 1)) return fail(KW_ERR_ARGUMENT, name);
        }
        return 0;
    }

private:
    RealMatrix A_{};
    double *basis_ = nullptr;
    short p_ = 0;
};

// Band width of a system of highest index n and degree p: 2p - 1, or
// 2p + 1 when the system is wide enough (n >= 2p) and wide bands are asked.
inline long collocation_band_width(long n, short p, bool widen) {
    return (widen && n >= 2 * p) ? 2 * p + 1 : 2 * p - 1;
}

// Copies the caller's knots into the result's knot vector (same highest
// index).
inline void copy_knots(const KnotVector *from, KnotVector *to) {
    std::copy(from->U, from->U + from->m + 1, to->U);
}

// The start of the fits of points that compute their own parameters: the
// result (N, p, N+p+1) prepared on the caller's stack, then the
// parameters of the points by the method on the routine's own stack. The
// parameters, or null after a failure (recorded).
inline double *prepare_point_fit(Point *Q, long n, short p, long N, short method, Curve *C,
                                 const char *name, AllocationStack *stack,
                                 AllocationStack *own) {
    if (U_curchk(C, N, p, N + p + 1, name, stack)) return nullptr;
    double *u = S_getr1d(n, own);
    if (!u || N_fitcpa(Q, n, KW_DATA_POINTS, method, u)) return nullptr;
    return u;
}

}  // namespace knotwork::detail

#endif
