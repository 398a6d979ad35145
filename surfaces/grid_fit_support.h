// Pieces shared by the surfaces fitted in two passes, rows first and then
// the columns of the row curves' control points: the family of row or
// column curves whose end members are copies of given boundaries, the
// columns of a family's control points as Euclidean points, and given
// parameters mapped onto a boundary's knot range.
#ifndef KNOTWORK_SURFACES_GRID_FIT_SUPPORT_H
#define KNOTWORK_SURFACES_GRID_FIT_SUPPORT_H

#include "core/internal.h"
#include "fitting/fit_support.h"

namespace knotwork::detail::gridfit {

// n + 1 empty curve records on the stack; member 0 a copy of first and
// member n a copy of last, each when given.
inline Curve **family_with_ends(long n, Curve *first, Curve *last, AllocationStack *own) {
    Curve **C = S_getcu1(n, 1, own);
    if (!C) return nullptr;
    if (first && U_curcop(first, C[0], own)) return nullptr;
    if (last && U_curcop(last, C[n], own)) return nullptr;
    return C;
}

// The a-th control point of curves[0..n], as Euclidean points.
inline void gather_column(Curve **curves, long n, long a, Point *out) {
    for (long i = 0; i <= n; ++i) A_euclid(curves[i]->pol->Pw[a], &out[i]);
}

// Parameters u[0..n] mapped in place onto [a, b] when their ends differ
// from it; equal ends cannot be mapped (error 14 under name).
inline short map_parameters(double *u, long n, double a, double b, const char *name) {
    if (u[0] == a && u[n] == b) return 0;
    if (!(u[n] != u[0])) return fail(KW_ERR_ARGUMENT, name);
    map_onto(u, n, a, b);
    return 0;
}

}  // namespace knotwork::detail::gridfit

#endif
