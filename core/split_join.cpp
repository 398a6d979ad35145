// Conversions between a curve or surface and records holding parts of it:
// numerator and weight function, one function per homogeneous coordinate,
// and blocks of Euclidean control points.
#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::rec;

template <class R> using Fn = typename FunctionOf<R>::type;

// The numerator keeps the stored (weighted) coordinates and drops the
// weight; the denominator, written only for a rational record, holds the
// weights (a rational record without a denominator record is refused).
// Each control point is read before anything is written, so the numerator
// may be the record itself.
template <class R>
short split_fraction(R *r, R *num, Fn<R> *den, const char *name, AllocationStack *stack) {
    const auto d = dims_of(r);
    const bool with_weights = rational(r);
    if (with_weights && !den) return fail(KW_ERR_ARGUMENT, name);
    if (prepare(num, d, name, stack)) return 1;
    if (with_weights && prepare(den, d, name, stack)) return 1;
    for_each_index(d, [&](long i, long j) {
        const ControlPoint P = at(r, i, j);
        at(num, i, j) = ControlPoint{P.wx, P.wy, P.wz, KW_ABSENT_W};
        if (with_weights) at(den, i, j) = P.w;
    });
    copy_knots(r, num);
    if (with_weights) copy_knots(r, den);
    return 0;
}

// The stored coordinates of the numerator with the weights of den (none:
// non-rational); den must have the numerator's sizes and degrees.
template <class R>
short join_fraction(R *num, Fn<R> *den, R *res, const char *name, AllocationStack *stack) {
    const auto d = dims_of(num);
    if (den && dims_of(den) != d) return fail(KW_ERR_ARGUMENT, name);
    if (prepare(res, d, name, stack)) return 1;
    for_each_index(d, [&](long i, long j) {
        const ControlPoint P = at(num, i, j);
        at(res, i, j) = ControlPoint{P.wx, P.wy, P.wz, den ? at(den, i, j) : KW_ABSENT_W};
    });
    copy_knots(num, res);
    return 0;
}

// The stored weights as a scalar function (all the weight marker for a
// non-rational record).
template <class R> short weights_of(R *r, Fn<R> *f, const char *name, AllocationStack *stack) {
    const auto d = dims_of(r);
    if (prepare(f, d, name, stack)) return 1;
    for_each_index(d, [&](long i, long j) { at(f, i, j) = at(r, i, j).w; });
    copy_knots(r, f);
    return 0;
}

// One function per stored component x, y, z, w; z only when with_z, w only
// when the record is rational. A needed output that is null is refused
// before anything is prepared.
template <class R>
short split_coordinates(R *r, Fn<R> *const (&out)[4], bool with_z, const char *name,
                        AllocationStack *stack) {
    const auto d = dims_of(r);
    const bool needed[4] = {true, true, with_z, rational(r)};
    for (int c = 0; c < 4; ++c)
        if (needed[c] && !out[c]) return fail(KW_ERR_ARGUMENT, name);
    for (int c = 0; c < 4; ++c)
        if (needed[c] && prepare(out[c], d, name, stack)) return 1;
    for_each_index(d, [&](long i, long j) {
        const ControlPoint P = at(r, i, j);
        const double component[4] = {P.wx, P.wy, P.wz, P.w};
        for (int c = 0; c < 4; ++c)
            if (needed[c]) at(out[c], i, j) = component[c];
    });
    for (int c = 0; c < 4; ++c)
        if (needed[c]) copy_knots(r, out[c]);
    return 0;
}

// Control points from coordinate functions taken as stored homogeneous
// components; a null z or w gives the z or weight marker. Every function
// given must have x's sizes and degrees.
template <class R>
short join_coordinates(Fn<R> *const (&in)[4], R *res, const char *name,
                       AllocationStack *stack) {
    const auto d = dims_of(in[0]);
    for (int c = 1; c < 4; ++c)
        if (in[c] && dims_of(in[c]) != d) return fail(KW_ERR_ARGUMENT, name);
    if (prepare(res, d, name, stack)) return 1;
    for_each_index(d, [&](long i, long j) {
        at(res, i, j) = ControlPoint{at(in[0], i, j), at(in[1], i, j),
                                     in[2] ? at(in[2], i, j) : KW_ABSENT_Z,
                                     in[3] ? at(in[3], i, j) : KW_ABSENT_W};
    });
    copy_knots(in[0], res);
    return 0;
}

}  // namespace

extern "C" {

short U_curnad(Curve *curve, Curve *numerator, CurveFunction *denominator,
               AllocationStack *stack) {
    return split_fraction(curve, numerator, denominator, "U_CURNAD", stack);
}

short U_surnad(Surface *surface, Surface *numerator, SurfaceFunction *denominator,
               AllocationStack *stack) {
    return split_fraction(surface, numerator, denominator, "U_SURNAD", stack);
}

short U_nadcur(Curve *numerator, CurveFunction *denominator, Curve *result,
               AllocationStack *stack) {
    return join_fraction(numerator, denominator, result, "U_NADCUR", stack);
}

short U_nadsur(Surface *numerator, SurfaceFunction *denominator, Surface *result,
               AllocationStack *stack) {
    return join_fraction(numerator, denominator, result, "U_NADSUR", stack);
}

short U_excden(Curve *curve, CurveFunction *result, AllocationStack *stack) {
    return weights_of(curve, result, "U_EXCDEN", stack);
}

short U_exsden(Surface *surface, SurfaceFunction *result, AllocationStack *stack) {
    return weights_of(surface, result, "U_EXSDEN", stack);
}

short U_curcor(Curve *curve, CurveFunction *x, CurveFunction *y, CurveFunction *z,
               CurveFunction *w, AllocationStack *stack) {
    CurveFunction *const out[4] = {x, y, z, w};
    return split_coordinates(curve, out, three_d(curve), "U_CURCOR", stack);
}

short U_surcor(Surface *surface, SurfaceFunction *x, SurfaceFunction *y, SurfaceFunction *z,
               SurfaceFunction *w, AllocationStack *stack) {
    SurfaceFunction *const out[4] = {x, y, z, w};
    return split_coordinates(surface, out, true, "U_SURCOR", stack);
}

short U_corcur(CurveFunction *x, CurveFunction *y, CurveFunction *z, CurveFunction *w,
               Curve *result, AllocationStack *stack) {
    CurveFunction *const in[4] = {x, y, z, w};
    return join_coordinates(in, result, "U_CORCUR", stack);
}

short U_corsur(SurfaceFunction *x, SurfaceFunction *y, SurfaceFunction *z, SurfaceFunction *w,
               Surface *result, AllocationStack *stack) {
    if (!z) return fail(KW_ERR_ARGUMENT, "U_CORSUR");
    SurfaceFunction *const in[4] = {x, y, z, w};
    return join_coordinates(in, result, "U_CORSUR", stack);
}

short U_mapcpl(Curve *curve, long i0, long i1, PointPolyline *result, AllocationStack *stack) {
    const ControlPolygon *pol = curve->pol;
    if (i1 < i0 || i0 < 0 || i1 > pol->n) return fail(KW_ERR_INDEX, "U_MAPCPL");
    Point *points = S_getp1d(i1 - i0, stack);
    if (!points) return 1;
    for (long i = i0; i <= i1; ++i) A_euclid(pol->Pw[i], &points[i - i0]);
    G_makppl(result, i1 - i0, points);
    return 0;
}

short U_mapcnt(Surface *surface, long i0, long i1, long j0, long j1, PointNet *result,
               AllocationStack *stack) {
    const ControlNet *net = surface->net;
    if (i1 < i0 || i0 < 0 || i1 > net->n || j1 < j0 || j0 < 0 || j1 > net->m)
        return fail(KW_ERR_INDEX, "U_MAPCNT");
    Point **rows = S_getp2d(i1 - i0, j1 - j0, stack);
    if (!rows) return 1;
    for (long i = i0; i <= i1; ++i)
        for (long j = j0; j <= j1; ++j) A_euclid(net->Pw[i][j], &rows[i - i0][j - j0]);
    G_makntl(result, i1 - i0, j1 - j0, rows);
    return 0;
}

}  // extern "C"
