// Elementary curve transformations: maps of the control points (matrix,
// translation, rotation, scaling, homogeneous scaling), a translated copy,
// reversal, projection onto a plane and re-ranging of the knots. Every map
// works on the homogeneous control points, so the weights and with them
// the parametrisation stay as they were.
#include <algorithm>

#include "basis/elementary_common.h"

namespace {

using namespace knotwork::detail;

// The affine and projective maps need a z to act on: a 2-D curve becomes
// 3-D in the plane z = 0 first.
void make_3d(Curve *curve) {
    if (!U_iscur3(curve)) U_cur2t3(curve);
}

}  // namespace

extern "C" {

void N_curtra(Curve *curve, RealMatrix *T) {
    make_3d(curve);
    rec::for_each_point(curve, [T](ControlPoint &P) { A_tracpt(T, P, &P); });
}

void N_curtrl(Curve *curve, Point v) {
    make_3d(curve);
    rec::for_each_point(curve, [v](ControlPoint &P) { A_trlcpt(P, v, &P); });
}

short N_currot(Curve *curve, double angle, Point axisPoint, Point axisDirection) {
    make_3d(curve);
    return rotate_points(curve, angle, axisPoint, axisDirection);
}

void N_cursca(Curve *curve, Point centre, Point factors) {
    make_3d(curve);
    rec::for_each_point(curve, [&](ControlPoint &P) { A_sclcpt(P, centre, factors, &P); });
}

void N_curswe(Curve *curve, double s) {
    rec::for_each_point(curve, [s](ControlPoint &P) { A_scacpt(s, P, &P); });
}

short N_curtrn(Curve *curve, Point v, Curve *out, AllocationStack *stack) {
    make_3d(curve);
    const auto dims = rec::dims_of(curve);
    if (out != curve && U_curchk(out, dims.n, dims.p, dims.m, "N_CURTRN", stack)) return 1;
    const ControlPoint *P = curve->pol->Pw;
    ControlPoint *Q = out->pol->Pw;
    for (long i = 0; i <= dims.n; ++i) A_trlcpt(P[i], v, &Q[i]);
    if (out != curve) rec::copy_knots(curve, out);
    return 0;
}

short N_currev(Curve *curve, Curve *out, AllocationStack *stack) {
    const auto dims = rec::dims_of(curve);
    ControlPoint *P = curve->pol->Pw;
    double *U = curve->knt->U;
    if (out == curve) {
        std::reverse(P, P + dims.n + 1);
        reverse_knots(U, U, dims.m, dims.p);
        return 0;
    }
    if (U_curchk(out, dims.n, dims.p, dims.m, "N_CURREV", stack)) return 1;
    ControlPoint *Q = out->pol->Pw;
    for (long i = 0; i <= dims.n; ++i) Q[i] = P[dims.n - i];
    reverse_knots(U, out->knt->U, dims.m, dims.p);
    return 0;
}

short N_curprj(Curve *curve, PlaneProjection proj, short mode, Curve *out,
               AllocationStack *stack) {
    return project_onto_plane(curve, out, proj, mode, "N_CURPRJ", stack);
}

void N_curkts(Curve *curve, double a, double b) {
    const KnotVector *knots = curve->knt;
    if (knots->U[0] == a && knots->U[knots->m] == b) return;
    U_curkts(curve, Interval{a, b});
}

}  // extern "C"
