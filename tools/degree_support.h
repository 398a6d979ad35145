// The frame shared by the degree tools and the scalar-function tools: the
// two-stack result of tool_support.h extended to the scalar function
// records, the lines of any of the four spline records along one direction,
// the sizes of a result that changes in one direction, and scratch blocks
// of control points or coefficients.
//
// The function-record overloads below must be seen before the ResultTarget
// template of tool_support.h, so this header includes it itself; a source
// file that includes tool_support.h first gets a compile error when it
// instantiates a function target, never a silent mismatch.
#ifndef KNOTWORK_TOOLS_DEGREE_SUPPORT_H
#define KNOTWORK_TOOLS_DEGREE_SUPPORT_H

#include <type_traits>

#include "core/record_traits.h"

namespace knotwork::detail {

// New coefficient and knot parts attached to a scalar function record only
// when all exist; on a failure the parts taken are released again.
inline short attach_new_parts(CurveFunction *f, const rec::Dims1 &d, AllocationStack *stack) {
    CoefficientVector *cvl = S_getcvs(d.n, stack);
    if (!cvl) return 1;
    KnotVector *knt = S_getknt(d.m, stack);
    if (!knt) {
        U_kilr1d(cvl->f, stack);
        U_kilcvl(cvl, stack);
        return 1;
    }
    U_makcf1(f, cvl, d.p, knt);
    return 0;
}

inline short attach_new_parts(SurfaceFunction *f, const rec::Dims2 &d, AllocationStack *stack) {
    CoefficientNet *svl = S_getsvs(d.n, d.m, stack);
    if (!svl) return 1;
    KnotVector *uk = S_getknt(d.mu, stack);
    KnotVector *vk = uk ? S_getknt(d.mv, stack) : nullptr;
    if (!vk) {
        if (uk) {
            U_kilr1d(uk->U, stack);
            U_kilknt(uk, stack);
        }
        U_kilr2d(svl->f, stack);
        U_kilsvl(svl, stack);
        return 1;
    }
    U_maksf1(f, svl, d.p, d.q, uk, vk);
    return 0;
}

inline void release_parts(CurveFunction *f, AllocationStack *stack) { U_kilcfn(f, stack); }
inline void release_parts(SurfaceFunction *f, AllocationStack *stack) { U_kilsfn(f, stack); }

}  // namespace knotwork::detail

#include "tools/tool_support.h"

namespace knotwork::detail {

// The two-stack result of any of the four records.
template <class R>
using TargetOf = ResultTarget<R, decltype(rec::dims_of(static_cast<const R *>(nullptr)))>;

// The element of a record: a homogeneous control point or a coefficient.
template <class R>
using ElementOf = std::remove_reference_t<decltype(rec::at(static_cast<R *>(nullptr), 0, 0))>;

inline bool direction_valid(short dir) { return dir == KW_DIR_U || dir == KW_DIR_V; }

// ---- lines of a record along a direction ---------------------------------

// The lines of a one-parameter record: its one array.
template <class E>
struct ArrayLines {
    E *a;
    Row<E> operator()(long) const { return Row<E>{a}; }
};

// The lines of a net along u: its columns.
template <class E>
struct ColumnLines {
    E **rows;
    Column<E> operator()(long c) const { return Column<E>{rows, c}; }
};

// The lines of a net along v: its rows.
template <class E>
struct RowLines {
    E **rows;
    Row<E> operator()(long r) const { return Row<E>{rows[r]}; }
};

// A record seen along one direction: the knots and degree of the
// direction, the highest index along a line and the highest line index.
struct Along {
    KnotVector *knots;
    short d;
    long N;
    long lines;
};

inline Along along(Curve *c, short) { return {c->knt, c->p, c->pol->n, 0}; }
inline Along along(CurveFunction *f, short) { return {f->knt, f->p, f->cvl->n, 0}; }
inline Along along(Surface *s, short dir) {
    if (dir == KW_DIR_U) return {s->uknt, s->p, s->net->n, s->net->m};
    return {s->vknt, s->q, s->net->m, s->net->n};
}
inline Along along(SurfaceFunction *f, short dir) {
    if (dir == KW_DIR_U) return {f->uknt, f->p, f->svl->n, f->svl->m};
    return {f->vknt, f->q, f->svl->m, f->svl->n};
}

// body(src, dst) with the line views of two records of one shape along the
// direction: src(l) and dst(l) are line l of a and of b.
template <class E, class Body>
decltype(auto) with_lines(E *a, E *b, short, Body &&body) {
    return body(ArrayLines<E>{a}, ArrayLines<E>{b});
}
template <class E, class Body>
decltype(auto) with_lines(E **a, E **b, short dir, Body &&body) {
    if (dir == KW_DIR_U) return body(ColumnLines<E>{a}, ColumnLines<E>{b});
    return body(RowLines<E>{a}, RowLines<E>{b});
}
template <class R, class Body>
decltype(auto) with_record_lines(R *a, R *b, short dir, Body &&body) {
    return with_lines(rec::elements(rec::part(a)), rec::elements(rec::part(b)), dir, body);
}

// ---- sizes and knots of a result that changes in one direction -----------

// The sizes with dn more lines along, dp more degree and dm more knots in
// the direction.
inline rec::Dims1 resized(rec::Dims1 d, short, long dn, long dp, long dm) {
    d.n += dn;
    d.p = static_cast<short>(d.p + dp);
    d.m += dm;
    return d;
}
inline rec::Dims2 resized(rec::Dims2 d, short dir, long dn, long dp, long dm) {
    if (dir == KW_DIR_U) {
        d.n += dn;
        d.p = static_cast<short>(d.p + dp);
        d.mu += dm;
    } else {
        d.m += dn;
        d.q = static_cast<short>(d.q + dp);
        d.mv += dm;
    }
    return d;
}

// The knot array of the direction.
inline double *knots_along(Curve *c, short) { return c->knt->U; }
inline double *knots_along(CurveFunction *f, short) { return f->knt->U; }
inline double *knots_along(Surface *s, short dir) {
    return dir == KW_DIR_U ? s->uknt->U : s->vknt->U;
}
inline double *knots_along(SurfaceFunction *f, short dir) {
    return dir == KW_DIR_U ? f->uknt->U : f->vknt->U;
}

// The knots of the other direction, copied whole (nothing for a
// one-parameter record).
inline void copy_knots_across(const Curve *, Curve *, short) {}
inline void copy_knots_across(const CurveFunction *, CurveFunction *, short) {}
template <class R>
void copy_knots_across(const R *from, R *to, short dir) {
    const KnotVector *src = dir == KW_DIR_U ? from->vknt : from->uknt;
    KnotVector *dst = dir == KW_DIR_U ? to->vknt : to->uknt;
    copy_knots(src->U, 0, src->m, dst->U, 0);
}

// Every element and knot of `from` into `to` of the same sizes.
template <class R>
void copy_record(R *from, R *to) {
    rec::for_each_index(rec::dims_of(from),
                        [&](long i, long j) { rec::at(to, i, j) = rec::at(from, i, j); });
    rec::copy_knots(from, to);
}

// The record tests of the evaluators: consistent sizes (error 1 or 2), a
// degree the library serves (3) and at least one span (4).
inline short check_shape(const Curve *c, const char *name) { return check_curve_shape(c, name); }
inline short check_shape(const CurveFunction *f, const char *name) {
    return check_curve_shape(f, name);
}
inline short check_shape(const Surface *s, const char *name) { return check_surface_shape(s, name); }
inline short check_shape(const SurfaceFunction *f, const char *name) {
    return check_surface_shape(f, name);
}

// ---- the segment walk of the degree passes ---------------------------------

// Advances b over the run of knots equal to U[b] (exact comparison, never
// past m); returns the run's length.
inline long knot_run(const double *U, long m, long &b) {
    const long first = b;
    while (b < m && U[b] == U[b + 1]) ++b;
    return b - first + 1;
}

// The coefficients alpha[k - mul - 1], k = p..mul+1, that insert ub
// (multiplicity mul) into the Bezier segment [U[a], ub] of degree p.
inline void extraction_alphas(const double *U, long a, long p, long mul, double ub,
                              double *alpha) {
    const double ua = U[a];
    for (long k = p; k > mul; --k) alpha[k - mul - 1] = (ub - ua) / (U[a + k] - ua);
}

// Two elements combined by mix, with its marker rules for control points.
struct MixOps {
    template <class E>
    static E blend(double a, const E &X, double b, const E &Y) {
        return mix(a, X, b, Y);
    }
};

// Inserts ub r times into the segment B[0..p], so that B becomes the Bezier
// segment; the leading points of the next segment go to N[0..r-1]. Ops
// combines two elements: Ops::blend(a, X, b, Y) = a X + b Y.
template <class Ops = MixOps, class E>
void extract_segment(E *B, E *N, long p, long mul, long r, const double *alpha) {
    for (long j = 1; j <= r; ++j) {
        const long s = mul + j;
        for (long k = p; k >= s; --k) {
            const double al = alpha[k - s];
            B[k] = Ops::blend(al, B[k], 1.0 - al, B[k - 1]);
        }
        N[r - j] = B[p];
    }
}

// The next segment, ending at the run that ends at b: N[0..r-1] and then
// the points P[b-p+r..b] of the line.
template <class E, class Line>
void next_segment(E *B, const E *N, const Line &P, long p, long r, long b) {
    for (long j = 0; j < r; ++j) B[j] = N[j];
    for (long j = r < 0 ? 0 : r; j <= p; ++j) B[j] = P[b - p + j];
}

// The knots of a finished segment [ua, ub] of a pass to degree ph: ua
// ph - oldr times unless it is the start knot (U[p], at a = p), and after
// the last segment ub ph + 1 times. Then the walk moves on to the next
// segment; false when it has ended.
inline bool close_segment(double *V, long &kind, long &a, long &b, long m, long p, long ph,
                          long oldr, double ua, double ub) {
    if (a != p) kind = repeat_knot(ua, ph - oldr, V, kind);
    if (b >= m) {
        repeat_knot(ub, ph + 1, V, kind);
        return false;
    }
    a = b;
    ++b;
    return true;
}

// ---- scratch -----------------------------------------------------------------

// count elements on the stack (null after error 15).
inline ControlPoint *element_block(ControlPoint *, long count, AllocationStack *stack) {
    return S_getc1d(count - 1, stack);
}
inline double *element_block(double *, long count, AllocationStack *stack) {
    return S_getr1d(count - 1, stack);
}
template <class E>
E *element_block(long count, AllocationStack *stack) {
    return element_block(static_cast<E *>(nullptr), count, stack);
}

}  // namespace knotwork::detail

#endif
