// Derivatives of non-rational splines by differencing the control points
// (coefficients) in place: order i along a direction of degree p replaces
// element j by f (P[j+1] - P[j]), f = (p - i + 1) / (U[j+p+1] - U[j+i]),
// for j ascending, so that P[j+1] still holds the previous order. Nets
// take u steps and v steps in passes (u first), each reading what the last
// step wrote. The derivative's knots are the input's interior knots with
// p - k + 1 copies of each end value.
#ifndef KNOTWORK_SYMBOLIC_DIFFERENCING_H
#define KNOTWORK_SYMBOLIC_DIFFERENCING_H

#include <algorithm>
#include <type_traits>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"
#include "core/record_traits.h"
#include "tools/degree_support.h"

namespace knotwork::detail {

inline ControlPoint difference(double f, const ControlPoint &next, const ControlPoint &cur) {
    ControlPoint out;
    A_comcpt(f, next, -f, cur, &out);
    return out;
}
inline double difference(double f, double next, double cur) { return f * (next - cur); }

// One differencing order i on lines 0..last_line of `lines` (elements
// 0..N along each), knots U of degree p. Errors under name: 8 for a zero
// span, 11 for a quotient (p - i + 1) / span out of range.
template <class Lines>
short difference_order(const Lines &lines, long last_line, const double *U, long p, long i, long N,
                       const char *name) {
    for (long j = 0; j <= N - i; ++j) {
        const double span = U[j + p + 1] - U[j + i];
        if (span == 0.0) return fail(KW_ERR_DIVISOR, name);
        const double a = static_cast<double>(p - i + 1);
        if (division_unsafe(a, span)) return fail(KW_ERR_NUMERIC, name);
        const double f = a / span;
        for (long l = 0; l <= last_line; ++l) {
            auto line = lines(l);
            line[j] = difference(f, line[j + 1], line[j]);
        }
    }
    return 0;
}

// The knots of an order-k derivative: p - k + 1 copies of U[0], U[p+1..n],
// p - k + 1 copies of U[m].
inline void derivative_knots(const KnotVector *in, long p, long k, KnotVector *out) {
    const double *U = in->U;
    const long m = in->m;
    long h = 0;
    for (long c = 0; c <= p - k; ++c) out->U[h++] = U[0];
    for (long e = p + 1; e <= m - p - 1; ++e) out->U[h++] = U[e];
    for (long c = 0; c <= p - k; ++c) out->U[h++] = U[m];
}

// Scratch copies of a record's elements on a stack.
inline ControlPoint *scratch_of(const Curve *r, AllocationStack *s) {
    ControlPoint *Q = S_getc1d(r->pol->n, s);
    if (Q) std::copy(r->pol->Pw, r->pol->Pw + r->pol->n + 1, Q);
    return Q;
}
inline double *scratch_of(const CurveFunction *r, AllocationStack *s) {
    double *Q = S_getr1d(r->cvl->n, s);
    if (Q) std::copy(r->cvl->f, r->cvl->f + r->cvl->n + 1, Q);
    return Q;
}
inline ControlPoint **scratch_of(const Surface *r, AllocationStack *s) {
    ControlPoint **Q = S_getc2d(r->net->n, r->net->m, s);
    if (Q)
        for (long i = 0; i <= r->net->n; ++i)
            std::copy(r->net->Pw[i], r->net->Pw[i] + r->net->m + 1, Q[i]);
    return Q;
}
inline double **scratch_of(const SurfaceFunction *r, AllocationStack *s) {
    double **Q = S_getr2d(r->svl->n, r->svl->m, s);
    if (Q)
        for (long i = 0; i <= r->svl->n; ++i)
            std::copy(r->svl->f[i], r->svl->f[i] + r->svl->m + 1, Q[i]);
    return Q;
}

// The derivative of orders (k, l) (l = 0 for one-parameter records) of a
// non-rational record, prepared into D on `stack` under name; the orders
// are checked by the caller.
template <class R>
short differenced(R *X, long k, long l, R *D, const char *name, AllocationStack *stack) {
    auto dims = rec::dims_of(X);
    const Along u = along(X, KW_DIR_U);
    auto out = resized(dims, KW_DIR_U, -k, -k, -2 * k);
    constexpr bool two = std::is_same_v<decltype(dims), rec::Dims2>;
    Along v{nullptr, 0, 0, 0};
    if constexpr (two) {
        v = along(X, KW_DIR_V);
        out = resized(out, KW_DIR_V, -l, -l, -2 * l);
    }
    if (rec::prepare(D, out, name, stack)) return 1;
    LocalStack local;
    auto *Q = scratch_of(X, local);
    if (!Q) return 1;
    const long passes = std::max(k, l);
    long done_u = 0;
    long done_v = 0;
    for (long t = 1; t <= passes; ++t) {
        if (t <= k) {
            const short s = with_lines(Q, Q, KW_DIR_U, [&](const auto &lines, const auto &) {
                return difference_order(lines, u.lines - done_v, u.knots->U, u.d, t, u.N, name);
            });
            if (s) return 1;
            ++done_u;
        }
        if (two && t <= l) {  // l is 0 for one-parameter records
            const short s = with_lines(Q, Q, KW_DIR_V, [&](const auto &lines, const auto &) {
                return difference_order(lines, v.lines - done_u, v.knots->U, v.d, t, v.N, name);
            });
            if (s) return 1;
            ++done_v;
        }
    }
    rec::for_each_index(rec::dims_of(D),
                        [&](long i, long j) { rec::at(D, i, j) = rec::cell(Q, i, j); });
    KnotVector *kin[2];
    KnotVector *kout[2];
    rec::knot_vectors(X, kin);
    rec::knot_vectors(D, kout);
    derivative_knots(kin[0], u.d, k, kout[0]);
    if (two) derivative_knots(kin[1], v.d, l, kout[1]);
    return 0;
}

}  // namespace knotwork::detail

#endif
