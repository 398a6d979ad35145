// Helpers shared by the curve fits: the degree gate, window means of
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
inline bool degree_unusable(long p) { return p < 1 || p > std::min<long>(DMAX, kMaxDegree); }

// Parameters u[0..n] mapped in place onto [a, b] when their ends differ
// from it: inner ones by the affine map, the ends set exactly. The caller
// makes sure u[n] differs from u[0].
inline void map_onto(double *u, long n, double a, double b) {
    if (u[0] == a && u[n] == b) return;
    const double u0 = u[0];
    const double f = (b - a) / (u[n] - u0);
    for (long i = 1; i < n; ++i) u[i] = a + f * (u[i] - u0);
    u[0] = a;
    u[n] = b;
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

// For each basis function i = 0..N of degree d on the knots U, the first
// and last index of the inner data t[1..n-1] inside its support
// (U[i], U[i+d+1]); last < first for none. The data must increase.
inline void support_data_ranges(const double *U, long N, long d, const double *t, long n,
                                long *first, long *last) {
    long b = 1;
    for (long i = 0; i <= N; ++i) {
        first[i] = b;
        while (b < n && U[i] < t[b] && t[b] <= U[i + 1]) ++b;
        long e = b;
        while (e < n && t[e] < U[i + d + 1]) ++e;
        last[i] = e - 1;
    }
}

// The non-zero basis values (right-hand limit) at the parameters of a fit,
// taken in order. The first parameter is evaluated by N_kntalb (which
// checks the knots); each later one strictly inside the domain and not
// below the span of the previous one moves that span forward instead of
// searching it anew, and gets the same basis row. Any other parameter goes
// to N_kntalb again.
class BasisWalker {
public:
    BasisWalker(KnotVector *knots, short p) : knots_(knots), p_(p) {}

    // N[0..p] and *span at u; 1 with the evaluator's error.
    short row(double u, double *N, long *span) {
        const double *U = knots_->U;
        const long last = knots_->m - p_ - 1;
        if (span_ >= p_ && u > U[p_] && u < U[last + 1] && u >= U[span_]) {
            span_ = advance_span(U, last, span_, u, KW_SIDE_RIGHT);
            double left[kMaxDegree + 1];
            double right[kMaxDegree + 1];
            basis_row(U, span_, p_, u, N, left, right);
        } else if (N_kntalb(knots_, p_, u, KW_SIDE_RIGHT, N, &span_)) {
            return 1;
        }
        *span = span_;
        return 0;
    }

private:
    KnotVector *knots_;
    short p_;
    long span_ = -1;
};

// The banded square collocation matrix of a fit: rows 0..n of bw entries
// (bw odd, half width h = bw / 2), entry (row, column) at offset
// h + column - row, and a scratch row of basis values in the frame. open()
// allocates the matrix on the stack and clears every entry; the row setters
// place a block of values and report false when it does not fit the band.
class CollocationBand {
public:
    // 0, or 1 with the allocator's error 15. The matrix goes into target
    // (the band's own record when null) on matrix_stack. The degree p is at
    // most kMaxDegree (degree_unusable).
    short open(long n, long bw, short p, AllocationStack *matrix_stack,
               RealMatrix *target = nullptr) {
        p_ = p;
        if (target) A_ = target;
        if (M_getrma(A_, n, n, KW_MATRIX_BANDED, bw, matrix_stack)) return 1;
        for (long i = 0; i <= n; ++i) std::fill(A_->rows[i], A_->rows[i] + bw, 0.0);
        return 0;
    }

    RealMatrix *matrix() { return A_; }
    long half() const { return A_->bw / 2; }

    // values[0..count-1] into row `row` at columns first..first+count-1.
    bool put(long row, long first, const double *values, long count) {
        const long t = half() + first - row;
        if (t < 0 || t + count > A_->bw) return false;
        double *r = A_->rows[row] + t;
        for (long i = 0; i < count; ++i) r[i] = values[i];
        return true;
    }

    // The end-interpolation row P_row = Q.
    void unit(long row) { A_->rows[row][half()] = 1.0; }

    // The first-derivative row P_{first+1} - P_first = scaled D.
    bool difference(long row, long first) {
        const double d[2] = {-1.0, 1.0};
        return put(row, first, d, 2);
    }

    // Collocation rows first_row.. at u[first_u..last_u] in order: the p+1
    // non-zero basis values (right-hand limit) at the columns of their
    // functions; 1 with the evaluator's error, or with error `code` (14 in
    // the interpolators) under name for a row that misses the band.
    short collocate_all(long first_row, KnotVector *knots, const double *u, long first_u,
                        long last_u, const char *name, long code = KW_ERR_ARGUMENT) {
        BasisWalker walk(knots, p_);
        for (long k = first_u; k <= last_u; ++k) {
            long span = 0;
            if (walk.row(u[k], basis_, &span)) return 1;
            if (!put(first_row + (k - first_u), span - p_, basis_, p_ + 1)) return fail(code, name);
        }
        return 0;
    }

private:
    RealMatrix own_{};
    RealMatrix *A_ = &own_;
    double basis_[kMaxDegree + 1];
    short p_ = 0;
};

// Builds and factors the collocation matrix of degree p >= 2 on the knots
// for u[0..n] with band width bw: unit rows 0 and n, collocation rows
// 1..n-1 (a row that misses the band: error 14 under name).
inline short factor_collocation(CollocationBand &band, KnotVector *knots, const double *u,
                                long n, short p, long bw, const char *name,
                                AllocationStack *stack) {
    if (band.open(n, bw, p, stack)) return 1;
    band.unit(0);
    band.unit(n);
    if (band.collocate_all(1, knots, u, 1, n - 1, name)) return 1;
    return M_ludcmp(band.matrix());
}

// Band width of a system of highest index n and degree p: 2p - 1, or
// 2p + 1 when the system is wide enough (n >= 2p) and wide bands are asked.
inline long collocation_band_width(long n, short p, bool widen) {
    return (widen && n >= 2 * p) ? 2 * p + 1 : 2 * p - 1;
}

// A curve record a fit can read: its parts present and its sizes
// consistent with its degree (at least 1).
inline bool readable_curve(const Curve *C) {
    return C && C->pol && C->knt && C->pol->Pw && C->knt->U && C->p >= 1 && C->pol->n >= C->p &&
           C->knt->m == C->pol->n + C->p + 1;
}

// Copies the caller's knots into the result's knot vector (same highest
// index).
inline void copy_knots(const KnotVector *from, KnotVector *to) {
    std::copy(from->U, from->U + from->m + 1, to->U);
}

// a D for a Point, and for a ControlPoint in all four components with its
// markers kept.
inline Point scaled(double a, const Point &D) { return Point{a * D.x, a * D.y, a * D.z}; }
inline ControlPoint scaled(double a, const ControlPoint &D) {
    ControlPoint r;
    A_scacpt(a, D, &r);
    return r;
}

// Scratch arrays of n+1 items on the stack, by item type.
inline Point *get_items(long n, AllocationStack *stack, const Point *) {
    return S_getp1d(n, stack);
}
inline ControlPoint *get_items(long n, AllocationStack *stack, const ControlPoint *) {
    return S_getc1d(n, stack);
}

// The right-hand side of the systems with first-derivative rows:
// R[0] = Q[0], a D0 in row 1 (when D0 is given), the inner data, b Dn in
// row N-1 (when Dn is given), R[N] = Q[n]. Null after error 15.
template <class T>
T *difference_rhs(const void *data, long n, const void *D0, double a, const void *Dn, double b,
                  long N, AllocationStack *own) {
    const T *Q = static_cast<const T *>(data);
    T *R = get_items(N, own, Q);
    if (!R) return nullptr;
    long k = 0;
    R[k++] = Q[0];
    if (D0) R[k++] = scaled(a, *static_cast<const T *>(D0));
    for (long j = 1; j <= n - 1; ++j) R[k++] = Q[j];
    if (Dn) R[k++] = scaled(b, *static_cast<const T *>(Dn));
    R[k] = Q[n];
    return R;
}

// The scales of the first-derivative rows: the first and last non-empty
// spans of knots for N+1 control points of degree p, divided by p.
inline double start_scale(const KnotVector *knots, short p) {
    return (knots->U[p + 1] - knots->U[1]) / p;
}
inline double end_scale(const KnotVector *knots, long N, short p) {
    return (knots->U[N + p] - knots->U[N]) / p;
}

// The difference-row system's right-hand side for data of the given kind
// (the derivatives scaled by the end spans of the knots), solved with the
// factored matrix into out. 13 under name for a kind other than 1 or 2.
inline short solve_difference_rhs(RealMatrix *A, const void *Q, long n, short type, const void *D0,
                                  const void *Dn, short p, long N, const KnotVector *knots,
                                  ControlPoint *out, const char *name, AllocationStack *own) {
    const double a = start_scale(knots, p);
    const double b = end_scale(knots, N, p);
    void *R = nullptr;
    if (type == KW_DATA_POINTS)
        R = difference_rhs<Point>(Q, n, D0, a, Dn, b, N, own);
    else if (type == KW_DATA_CONTROL_POINTS)
        R = difference_rhs<ControlPoint>(Q, n, D0, a, Dn, b, N, own);
    else
        return fail(KW_ERR_OPTION, name);
    if (!R) return 1;
    return M_forbac(A, R, type, out, own);
}

// The start of the fits of points that compute their own parameters: the
// result (N, p, N+p+1) prepared on the caller's stack, then the
// parameters of the points by the method on the routine's own stack. The
// parameters, or null after a failure (recorded).
inline double *prepare_point_fit(Point *Q, long n, short p, long N, short method, Curve *C,
                                 const char *name, AllocationStack *stack, AllocationStack *own) {
    if (U_curchk(C, N, p, N + p + 1, name, stack)) return nullptr;
    double *u = S_getr1d(n, own);
    if (!u || N_fitcpa(Q, n, KW_DATA_POINTS, method, u)) return nullptr;
    return u;
}

}  // namespace knotwork::detail

#endif
