// Curves on surfaces: a domain curve D whose x and y are the surface's
// parameters (u, v) gives the model-space curve S(D_x(t), D_y(t)), which is
// approximated through the evaluated-curve approximation, optionally with
// the exact end tangents u' S_u + v' S_v.
#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_APPCOS";

// The domain curve and surface of the latest N_appcos call, read by
// fun_appcos.
Curve *gloC = nullptr;
Surface *gloS = nullptr;

// A parameter outside [lo, hi] by at most PTOL is set to that end; farther
// out is error 6.
bool clamp_low(double &x, double lo) {
    if (x < lo) {
        if (lo - x > PTOL) return false;
        x = lo;
    }
    return true;
}
bool clamp_high(double &x, double hi) {
    if (x > hi) {
        if (x - hi > PTOL) return false;
        x = hi;
    }
    return true;
}

// Clamps (u, v) into the surface's rectangle: u low, v low, u high, v high.
short clamp_to_surface(const Surface *S, double &u, double &v) {
    const KnotVector *ku = S->uknt, *kv = S->vknt;
    if (!clamp_low(u, ku->U[0]) || !clamp_low(v, kv->U[0]) || !clamp_high(u, ku->U[ku->m]) ||
        !clamp_high(v, kv->U[kv->m]))
        return fail(KW_ERR_PARAMETER, kName);
    return 0;
}

// The tangent of the composed curve at parameter t of the domain curve,
// its derivative taken from the given side; Dt is a 2 x 2 table.
short composed_tangent(Curve *D, Surface *S, double t, short side, Point **Dt, Point *T) {
    Point d[2];
    if (N_curder(D, t, side, 1, d)) return 1;
    double u = d[0].x, v = d[0].y;
    if (clamp_to_surface(S, u, v)) return 1;
    if (N_surder(S, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, 0, 1, 1, Dt)) return 1;
    *T = knotwork::detail::combine(d[1].x, Dt[1][0], d[1].y, Dt[0][1]);
    return 0;
}

}  // namespace

extern "C" {

short fun_appcos(double t, Point *out) {
    Point D;
    if (N_curevn(gloC, t, KW_SIDE_RIGHT, &D)) return 1;
    double u = D.x, v = D.y;
    if (clamp_to_surface(gloS, u, v)) return 1;
    return N_surevn(gloS, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, out);
}

short N_appcos(Curve *curve, Surface *surface, short p, short endTangents, short mode,
               FittingParameterFunction parameterFunction, double tolDistance,
               double tolParameter, Curve *out, AllocationStack *stack) {
    LocalStack own;
    if (p < 2) return fail(KW_ERR_ARGUMENT, kName);
    if (!U_iscurn(out)) return fail(KW_ERR_ARGUMENT, kName);
    gloC = curve;
    gloS = surface;
    const double a = curve->knt->U[0];
    const double b = curve->knt->U[curve->knt->m];
    Point T0, Tn;
    if (endTangents) {
        Point **Dt = S_getp2d(1, 1, own);
        if (!Dt) return 1;
        if (composed_tangent(curve, surface, a, KW_SIDE_RIGHT, Dt, &T0) ||
            composed_tangent(curve, surface, b, KW_SIDE_LEFT, Dt, &Tn))
            return 1;
    }
    return N_apppca(fun_appcos, a, b, endTangents ? &T0 : nullptr, endTangents ? &Tn : nullptr, p,
                    mode, parameterFunction, tolDistance, tolParameter, MTOL, out, stack);
}

}  // extern "C"
