// Elementary surface transformations and control-net queries: reversal of
// one parameter direction, rotation, scaling, homogeneous scaling, a
// homogeneous transform, translation, re-ranging of the knots, projection
// onto a plane, and the extreme weights and distances of the control
// points. Sizes and degrees never change; a 2-D net stays 2-D under the
// maps of the control points.
#include <algorithm>

#include "basis/elementary_common.h"

namespace {
using namespace knotwork::detail;
}  // namespace

extern "C" {

// Reverses either in place (out the same record as in) or into out, which is prepared with the
// input's dimensions first. That preparation comes before the direction check, so a bad direction
// fails with out already prepared, while an in-place call fails with the surface unchanged.
short N_surrev(Surface *in, short direction, Surface *out, AllocationStack *stack) {
    const auto dims = rec::dims_of(in);
    if (out != in && rec::prepare(out, dims, "N_SURREV", stack)) return 1;
    if (direction != KW_DIR_U && direction != KW_DIR_V) return fail(KW_ERR_OPTION, "N_SURREV");
    const bool along_u = direction == KW_DIR_U;
    const long n = dims.n;
    const long m = dims.m;
    ControlPoint **P = in->net->Pw;
    KnotVector *knots = along_u ? in->uknt : in->vknt;
    const int degree = along_u ? dims.p : dims.q;
    if (out == in) {
        if (along_u) {
            // Row contents are exchanged, not the row pointers in Pw. The loop stops at the
            // middle: with n = 4 it swaps rows 0 and 4, then 1 and 3, and leaves row 2.
            for (long i = 0; i < n - i; ++i) std::swap_ranges(P[i], P[i] + m + 1, P[n - i]);
        } else {
            for (long i = 0; i <= n; ++i) std::reverse(P[i], P[i] + m + 1);
        }
        reverse_knots(knots->U, knots->U, knots->m, degree);
        return 0;
    }
    ControlPoint **Q = out->net->Pw;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) Q[i][j] = along_u ? P[n - i][j] : P[i][m - j];
    // Both knot vectors are copied first, then the reversed direction is overwritten from the
    // input's knots; in the other order the copy would undo the reversal.
    rec::copy_knots(in, out);
    KnotVector *reversed = along_u ? out->uknt : out->vknt;
    reverse_knots(knots->U, reversed->U, knots->m, degree);
    return 0;
}

short N_surrot(Surface *surface, double angle, Point axisPoint, Point axisDirection) {
    return rotate_points(surface, angle, axisPoint, axisDirection);
}

// Each control point is both source and destination, so the surface is overwritten.
void N_sursca(Surface *surface, Point centre, Point factors) {
    rec::for_each_point(surface, [&](ControlPoint &P) { A_sclcpt(P, centre, factors, &P); });
}

void N_surswe(Surface *surface, double s) {
    rec::for_each_point(surface, [s](ControlPoint &P) { A_scacpt(s, P, &P); });
}

void N_surtra(Surface *surface, RealMatrix *T) {
    rec::for_each_point(surface, [T](ControlPoint &P) { A_tracpt(T, P, &P); });
}

void N_surtrl(Surface *surface, Point v) {
    rec::for_each_point(surface, [v](ControlPoint &P) { A_trlcpt(P, v, &P); });
}

// The bounds are compared exactly, so a difference of one rounding step counts as a change; when
// all four match, the knots are not touched.
void N_surkts(Surface *surface, double umin, double umax, double vmin, double vmax) {
    double u0, u1, v0, v1;
    U_surpar(surface, &u0, &u1, &v0, &v1);
    const bool u_differs = !(u0 == umin && u1 == umax);
    const bool v_differs = !(v0 == vmin && v1 == vmax);
    if (!u_differs && !v_differs) return;
    // With a domain of [0,1] by [0,2] and a request for [0,1] by [0,1], only v differs, so
    // KW_DIR_V is passed.
    const short direction = u_differs && v_differs ? KW_DIR_UV : (u_differs ? KW_DIR_U : KW_DIR_V);
    U_surkts(surface, direction, ParameterRectangle{umin, umax, vmin, vmax});
}

short N_surprj(Surface *in, short mode, PlaneProjection proj, Surface *out,
               AllocationStack *stack) {
    return project_onto_plane(in, out, proj, mode, "N_SURPRJ", stack);
}

void N_surmwp(Surface *surface, double *wmin, double *wmax, double *dmin, double *dmax) {
    weight_distance_extremes(surface, wmin, wmax, dmin, dmax);
}

}  // extern "C"
