// Fits of sampled points and grids for the derivative-bound approximations
// (see sample_fits.h).

#include "construct/sample_fits.h"

#include <initializer_list>

namespace knotwork::detail {

namespace {
// Relative tolerance of the curve length the end derivatives are scaled to.
constexpr double kLengthTolerance = 0.01;
}  // namespace

// Reads both end derivatives in the curve's own parametrisation. Except for kRaw, only their
// directions are kept and both get the same length L.
short curve_end_derivatives(void *context, Point *D0, Point *D1) {
    const CurveEnds &c = *static_cast<CurveEnds *>(context);
    const Interval I = knot_range(c.curve);
    Point D[2];
    if (N_curder(c.curve, I.low, KW_SIDE_RIGHT, 1, D)) return 1;
    *D0 = D[1];
    if (N_curder(c.curve, I.high, KW_SIDE_RIGHT, 1, D)) return 1;
    *D1 = D[1];
    if (c.scale == CurveEnds::kRaw) return 0;
    double L = c.length;
    if (c.scale == CurveEnds::kCurveLength &&
        N_gprcle(c.curve, I.low, I.high, kLengthTolerance, KW_TOL_RELATIVE, &L))
        return 1;
    if (G_vecnip(D0) || G_vecnip(D1)) return 1;
    // A curve run through at even speed over a unit parameter interval has derivatives as long as
    // its arc length, which is why L is a curve length.
    for (Point *D : {D0, D1}) {
        D->x *= L;
        D->y *= L;
        D->z *= L;
    }
    return 0;
}

// The steps depend on each other: parameters first, then knots averaged from them, interpolation,
// knot removal and finally the mapping to the input range. ends and context are used only when
// plan.end_derivatives is set.
short fit_curve_samples(Point *points, double *t, long N, const CurveFitPlan &plan,
                        EndDerivatives ends, void *context, Curve *out, AllocationStack *stack,
                        AllocationStack *local) {
    const short p = plan.p;
    const bool with_ends = plan.end_derivatives;
    // Two end derivatives add two control points and so two knots. For N = 10 and p = 3 the
    // highest knot index is 14 without them and 16 with them.
    KnotVector *knots = S_getknt(N + p + (with_ends ? 3 : 1), local);
    if (!knots) return 1;
    if (plan.method != kOwnParameters &&
        N_fitcpa(points, N, KW_DATA_POINTS, plan.method, t))
        return 1;
    if (with_ends)
        N_fitknd(t, N, p, knots);
    else
        N_fitkni(t, N, p, knots);
    U_inicur(out);
    if (with_ends) {
        Point D0{0, 0, 0};
        Point D1{0, 0, 0};
        if (ends(context, &D0, &D1)) return 1;
        if (N_fitcdu(points, N, KW_DATA_POINTS, t, knots, p, &D0, &D1, out, stack)) return 1;
    } else if (N_fitciu(points, N, KW_DATA_POINTS, t, knots, p, out, stack)) {
        return 1;
    }
    // Done ahead of knot removal, so the removal already works on the 2-D curve.
    if (plan.two_d) U_cur3t2(out);
    if (plan.plain_removal) {
        if (N_toocra(out, plan.tol, out, stack)) return 1;
    } else {
        // With end derivatives a quadratic keeps the first interior knot at
        // each end, which carries the end tangent.
        const long keep = (with_ends && p == 2) ? 1 : 0;
        if (N_toocrd(out, plan.tol, 3, keep, out, stack)) return 1;
    }
    if (out->pol->n < N && U_curcmp(out, stack)) return 1;
    if (plan.method != kOwnParameters) {
        // Fetched only now, because removal and compaction may have changed the knot vector.
        const double *U = out->knt->U;
        if (U[0] != plan.range.low || U[out->knt->m] != plan.range.high)
            U_curkts(out, plan.range);
    }
    return 0;
}

// One parameter list per direction serves the whole grid, so us and vs must be final before the
// knots are derived. No end derivatives enter, hence the highest knot indices Nu + p + 1 and Nv +
// q + 1.
short fit_surface_grid(Point **grid, double *us, double *vs, long Nu, long Nv, short p, short q,
                       short method, double tol, ParameterRectangle range, Surface *out,
                       AllocationStack *stack, AllocationStack *local) {
    if (method != kOwnParameters && N_fitspa(grid, Nu, Nv, KW_DATA_POINTS, method, us, vs))
        return 1;
    KnotVector *U = S_getknt(Nu + p + 1, local);
    if (!U) return 1;
    KnotVector *V = S_getknt(Nv + q + 1, local);
    if (!V) return 1;
    N_fitkni(us, Nu, p, U);
    N_fitkni(vs, Nv, q, V);
    U_inisur(out);
    if (N_fitsiu(grid, Nu, Nv, KW_DATA_POINTS, us, vs, U, V, p, q, out, stack)) return 1;
    // Nu and Nv are passed as the sizes before removal, against which lost rows and columns are
    // detected.
    return finish_surface(out, tol, Nu, Nv, method, range, stack);
}

short finish_surface(Surface *out, double tol, long n, long m, short method,
                     ParameterRectangle range, AllocationStack *stack) {
    if (N_toosra(out, tol, KW_DIR_UV, out, stack)) return 1;
    if ((out->net->n < n || out->net->m < m) && U_surcmp(out, stack)) return 1;
    // Parameters kept from the input already lie in its range, so no mapping is needed.
    if (method == kOwnParameters) return 0;
    const double *U = out->uknt->U;
    const double *V = out->vknt->U;
    // The ends are compared exactly and per direction. With knots on [0, 1] in both and a range of
    // [0, 2] by [0, 1], only u is mapped and the v knots stay untouched.
    const bool u_differs = U[0] != range.umin || U[out->uknt->m] != range.umax;
    const bool v_differs = V[0] != range.vmin || V[out->vknt->m] != range.vmax;
    if (u_differs && v_differs)
        U_surkts(out, KW_DIR_UV, range);
    else if (u_differs)
        U_surkts(out, KW_DIR_U, range);
    else if (v_differs)
        U_surkts(out, KW_DIR_V, range);
    return 0;
}

}  // namespace knotwork::detail
