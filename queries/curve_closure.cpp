// Whether a curve closes on itself: its end meets its start (order 0), the
// seam derivatives agree in direction (order 1), and the seam curvatures
// agree (order 2).
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_CURCGC";

}  // namespace

extern "C" {

short N_curcgc(Curve *curve, long order, ClosureTolerances *tol, short *closed) {
    if (order < 0 || order > 2) return fail(KW_ERR_ARGUMENT, kName);
    *closed = 0;
    double a = 0.0, b = 0.0;
    U_curpar(curve, &a, &b);
    Point S[3];
    Point E[3];
    if (N_curder(curve, a, KW_SIDE_RIGHT, order, S)) return 1;
    if (N_curder(curve, b, KW_SIDE_LEFT, order, E)) return 1;
    double gap = 0.0;
    G_dispop(S[0], E[0], &gap);
    if (gap > tol->tol[0]) return 0;
    if (order >= 1) {
        double angle = 0.0;
        if (G_vecang(S[1], E[1], &angle)) return 1;
        if (angle > tol->tol[1]) return 0;
    }
    if (order < 2) {
        *closed = 1;
        return 0;
    }
    double ks = 0.0, ke = 0.0;
    if (curvature_from(S, &ks, kName) || curvature_from(E, &ke, kName)) return 1;
    if (std::fabs(ks - ke) <= tol->tol[2]) *closed = 1;
    return 0;
}

}  // extern "C"
