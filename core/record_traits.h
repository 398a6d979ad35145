// Uniform access to the four spline records, so that routines which differ
// only by record shape (a curve or a surface, control points or scalar
// coefficients) are written once as templates.
//
// Dims1 holds the sizes of a one-parameter record (Curve, CurveFunction),
// Dims2 those of a two-parameter record (Surface, SurfaceFunction). at(r, i, j)
// is the element [i] (j ignored) or [i][j]; for_each_index visits the indices
// of a shape in storage order (rows outer, columns inner).
#ifndef KNOTWORK_CORE_RECORD_TRAITS_H
#define KNOTWORK_CORE_RECORD_TRAITS_H

#include "core/internal.h"

namespace knotwork::detail::rec {

struct Dims1 {
    long n;
    short p;
    long m;
};

struct Dims2 {
    long n, m;
    short p, q;
    long mu, mv;
};

inline bool operator==(const Dims1 &a, const Dims1 &b) {
    return a.n == b.n && a.p == b.p && a.m == b.m;
}
inline bool operator==(const Dims2 &a, const Dims2 &b) {
    return a.n == b.n && a.m == b.m && a.p == b.p && a.q == b.q && a.mu == b.mu &&
           a.mv == b.mv;
}
inline bool operator!=(const Dims1 &a, const Dims1 &b) { return !(a == b); }
inline bool operator!=(const Dims2 &a, const Dims2 &b) { return !(a == b); }

// The control or coefficient record of a spline record.
inline ControlPolygon *part(const Curve *r) { return r->pol; }
inline CoefficientVector *part(const CurveFunction *r) { return r->cvl; }
inline ControlNet *part(const Surface *r) { return r->net; }
inline CoefficientNet *part(const SurfaceFunction *r) { return r->svl; }

// The array field of a control or coefficient record.
inline ControlPoint *&elements(ControlPolygon *r) { return r->Pw; }
inline double *&elements(CoefficientVector *r) { return r->f; }
inline ControlPoint **&elements(ControlNet *r) { return r->Pw; }
inline double **&elements(CoefficientNet *r) { return r->f; }

// One element of a bare 1-D or 2-D array.
template <class E> E &cell(E *a, long i, long) { return a[i]; }
template <class E> E &cell(E **a, long i, long j) { return a[i][j]; }

template <class R> auto &at(R *r, long i, long j) { return cell(elements(part(r)), i, j); }

inline Dims1 dims_of(const Curve *r) { return {r->pol->n, r->p, r->knt->m}; }
inline Dims1 dims_of(const CurveFunction *r) { return {r->cvl->n, r->p, r->knt->m}; }
inline Dims2 dims_of(const Surface *r) {
    return {r->net->n, r->net->m, r->p, r->q, r->uknt->m, r->vknt->m};
}
inline Dims2 dims_of(const SurfaceFunction *r) {
    return {r->svl->n, r->svl->m, r->p, r->q, r->uknt->m, r->vknt->m};
}

template <class F> void for_each_index(const Dims1 &d, F f) {
    for (long i = 0; i <= d.n; ++i) f(i, 0L);
}
template <class F> void for_each_index(const Dims2 &d, F f) {
    for (long i = 0; i <= d.n; ++i)
        for (long j = 0; j <= d.m; ++j) f(i, j);
}

// The knot vectors of a record, u first; returns their number.
inline int knot_vectors(const Curve *r, KnotVector **k) {
    k[0] = r->knt;
    return 1;
}
inline int knot_vectors(const CurveFunction *r, KnotVector **k) {
    k[0] = r->knt;
    return 1;
}
inline int knot_vectors(const Surface *r, KnotVector **k) {
    k[0] = r->uknt;
    k[1] = r->vknt;
    return 2;
}
inline int knot_vectors(const SurfaceFunction *r, KnotVector **k) {
    k[0] = r->uknt;
    k[1] = r->vknt;
    return 2;
}

// Copies knots 0..m of every knot vector of `from` into the knot vector of
// the same direction of `to` (whose sizes are already set).
template <class A, class B> void copy_knots(const A *from, const B *to) {
    KnotVector *src[2];
    KnotVector *dst[2];
    const int count = knot_vectors(from, src);
    knot_vectors(to, dst);
    for (int t = 0; t < count; ++t)
        for (long e = 0; e <= src[t]->m; ++e) dst[t]->U[e] = src[t]->U[e];
}

// Prepares a result record with the given sizes (allocation when empty,
// capacity test and resize otherwise), reporting under `name`.
inline short prepare(Curve *r, const Dims1 &d, const char *name, AllocationStack *stack) {
    return U_curchk(r, d.n, d.p, d.m, name, stack);
}
inline short prepare(CurveFunction *r, const Dims1 &d, const char *name,
                     AllocationStack *stack) {
    return U_cfnchk(r, d.n, d.p, d.m, name, stack);
}
inline short prepare(Surface *r, const Dims2 &d, const char *name, AllocationStack *stack) {
    return U_surchk(r, d.n, d.m, d.p, d.q, d.mu, d.mv, name, stack);
}
inline short prepare(SurfaceFunction *r, const Dims2 &d, const char *name,
                     AllocationStack *stack) {
    return U_sfnchk(r, d.n, d.m, d.p, d.q, d.mu, d.mv, name, stack);
}

// The scalar function record that goes with a curve or a surface.
template <class R> struct FunctionOf;
template <> struct FunctionOf<Curve> { using type = CurveFunction; };
template <> struct FunctionOf<Surface> { using type = SurfaceFunction; };

// Rationality and dimension, read from the first control point.
inline bool rational(const Curve *r) { return !is_absent_w(r->pol->Pw[0].w); }
inline bool rational(const Surface *r) { return !is_absent_w(r->net->Pw[0][0].w); }
inline bool three_d(const Curve *r) { return !is_absent_z(r->pol->Pw[0].wz); }

// The four-dimensional distance of two control points: the magnitude of
// their difference under the marker rules of the control-point arithmetic.
inline double homogeneous_gap(ControlPoint P, ControlPoint Q) {
    ControlPoint d;
    A_difcpt(P, Q, &d);
    double g;
    A_magcpt(d, &g);
    return g;
}

// Applies f to every control point of a curve or surface, in storage order.
template <class R, class F> void for_each_point(R *r, F f) {
    for_each_index(dims_of(r), [&](long i, long j) { f(at(r, i, j)); });
}

}  // namespace knotwork::detail::rec

#endif
