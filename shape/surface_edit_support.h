// Steps shared by the region edits of surfaces (band and region bends,
// warps along a polyline and inside a polygon): refinement of one direction
// in place, the separate result, the spans of a region and the Euclidean
// points of a net.
#ifndef KNOTWORK_SHAPE_SURFACE_EDIT_SUPPORT_H
#define KNOTWORK_SHAPE_SURFACE_EDIT_SUPPORT_H

#include "core/geom_inline.h"
#include "shape/edit_mode.h"

namespace knotwork::detail {

// Inserts into the surface, in place on stackIn, the knots that make [a, b]
// a region of direction dir (1 u, 2 v): a and b raised to ra and rb, and
// `count` halvings of the largest intervals.
inline short refine_surface_region(Surface *in, short dir, double a, double b, long count,
                                   long ra, long rb, AllocationStack *stackIn) {
    LocalStack local;
    KnotVector X;
    KnotVector *knots = dir == KW_DIR_U ? in->uknt : in->vknt;
    const short p = dir == KW_DIR_U ? in->p : in->q;
    if (region_knots(knots, p, a, b, count, ra, rb, local, &X)) return 1;
    if (X.m >= 0 && N_toosrf(in, &X, dir, in, stackIn, stackIn)) return 1;
    return 0;
}

// A rectangle [a, b] x [c, d] of the parameter plane.
struct ParamRect {
    double a, b, c, d;
};

// The surface's whole parameter rectangle.
inline ParamRect domain_of(const Surface *s) {
    return ParamRect{s->uknt->U[0], s->uknt->U[s->uknt->m], s->vknt->U[0],
                     s->vknt->U[s->vknt->m]};
}

// Refines the rectangle r in place, u first: ku halvings over [a, b] with a,
// b raised to mult[0], mult[1], then kv over [c, d] with mult[2], mult[3].
// The rectangle is held by value, so the u refinement replacing the knot
// arrays cannot change the v range read after it.
inline short refine_rectangle(Surface *in, const ParamRect &r, long ku, long kv,
                              const long (&mult)[4], AllocationStack *stackIn) {
    if (refine_surface_region(in, KW_DIR_U, r.a, r.b, ku, mult[0], mult[1], stackIn)) return 1;
    return refine_surface_region(in, KW_DIR_V, r.c, r.d, kv, mult[2], mult[3], stackIn);
}

// A separate result: emptied and filled with a copy of the prepared input.
inline short copy_into_result(Surface *in, Surface *out, AllocationStack *stackOut) {
    if (out == in) return 0;
    U_inisur(out);
    return U_surcop(in, out, stackOut);
}

// The knot spans of a and b (right-hand side).
inline short region_spans(KnotVector *knots, short p, double a, double b, long *k1, long *k2) {
    if (N_kntfsp(knots, p, a, KW_SIDE_RIGHT, k1)) return 1;
    return N_kntfsp(knots, p, b, KW_SIDE_RIGHT, k2);
}

// The result (a copy when separate) and the knot spans k[0..3] of a, b, c, d
// in the prepared input.
inline short result_and_spans(Surface *in, Surface *out, const ParamRect &r, long (&k)[4],
                              AllocationStack *stackOut) {
    if (copy_into_result(in, out, stackOut)) return 1;
    if (region_spans(in->uknt, in->p, r.a, r.b, &k[0], &k[1])) return 1;
    return region_spans(in->vknt, in->q, r.c, r.d, &k[2], &k[3]);
}

// The Euclidean point of a control point, and its weight.
inline Point euclidean(const ControlPoint &P, double *w) {
    Point X{0, 0, 0};
    A_mapcpt(P, &X, w);
    return X;
}

// Copies the control points rows r0..r1, columns c0..c1 of the input into
// a separate result (a repeat starts again from the prepared input).
inline void copy_net_block(const Surface *in, Surface *out, long r0, long r1, long c0, long c1) {
    if (out == in) return;
    for (long i = r0; i <= r1; ++i)
        for (long j = c0; j <= c1; ++j) out->net->Pw[i][j] = in->net->Pw[i][j];
}

}  // namespace knotwork::detail

#endif
