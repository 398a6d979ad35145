// Ellipses and elliptic arcs as circles of the major semi-axis pressed onto
// the major axis, and the half circle as one rational cubic.

#include <cmath>

#include "construct/conic_support.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::fail;

// The foot of E on the unbounded line L and its parameter; status 1 when
// the projection fails, error 14 "N_CONELL" when it finds no foot.
short foot_on_axis(const Line &L, const Point &E, Point &F, double &s) {
    short found = 0;
    if (G_prjpln(L, E, &F, &s, &found) != 0) return 1;
    if (!found) return fail(KW_ERR_ARGUMENT, "N_CONELL");
    return 0;
}

}  // namespace

extern "C" {

short N_conell(double A, double B, double a, double b, short type, Curve *out,
               AllocationStack *stack, Point Q, Point X, Point Y) {
    static const char *const name = "N_CONELL";
    if (!std::isfinite(a) || !std::isfinite(b)) return fail(KW_ERR_ARGUMENT, name);
    if (A == 0.0 || M_chkfop(B, A, 4) != 0) return fail(KW_ERR_ARGUMENT, name);
    double len;
    if (G_vecnor(X, &X, &len) != 0 || G_vecnor(Y, &Y, &len) != 0) return 1;
    Line L;
    G_makln2(&L, Q, X, 0);
    // The sweep of the given angles, kept as it is; only the start angle is
    // reduced to the circle's angle, so that both ends cannot round apart.
    const double D = knotwork::detail::normalised_sweep(a, b);
    // The start angle reduced into [0, 360): the circle of radius A from
    // there, pressed by B/A (which carries the signs of both semi-axes),
    // runs through Q + A cos t X + B sin t Y.
    double a1 = std::fmod(a, 360.0);
    if (a1 < 0.0) a1 += 360.0;
    if (a1 >= 360.0) a1 = 0.0;
    if (knotwork::detail::circle_of_type(type, A, a1, D, out, stack, Q, X, Y) != 0) return 1;
    const double ratio = B / A;
    ControlPoint *Pw = out->pol->Pw;
    for (long i = 0; i <= out->pol->n; ++i) {
        const double w = Pw[i].w;
        const Point P = knotwork::detail::euclid(Pw[i]);
        Point F;
        double s;
        if (foot_on_axis(L, P, F, s) != 0) return 1;
        Pw[i] = knotwork::detail::weight(w, combine(ratio, P, 1.0 - ratio, F));
    }
    return 0;
}

short N_concsc(double r, double a, Curve *out, AllocationStack *stack, Point Q, Point X, Point Y) {
    static const char *const name = "N_CONCSC";
    if (U_curchk(out, 3, 3, 7, name, stack) != 0) return 1;
    double len;
    if (G_vecnor(X, &X, &len) != 0 || G_vecnor(Y, &Y, &len) != 0) return 1;
    const double t = a * knotwork::detail::kRadPerDeg;
    const Point P0 = knotwork::detail::frame_point(Q, r, X, Y, t);
    const Point P3 = combine(2.0, Q, -1.0, P0);
    Point T = knotwork::detail::frame_tangent(X, Y, t);
    if (G_vecnor(T, &T, &len) != 0) return 1;
    const double third = 0.3333333333333333;
    ControlPoint *Pw = out->pol->Pw;
    Pw[0] = knotwork::detail::weight(1.0, P0);
    Pw[1] = knotwork::detail::weight(third, combine(1.0, P0, 2.0 * r, T));
    Pw[2] = knotwork::detail::weight(third, combine(1.0, P3, 2.0 * r, T));
    Pw[3] = knotwork::detail::weight(1.0, P3);
    double *U = out->knt->U;
    for (int e = 0; e < 4; ++e) {
        U[e] = 0.0;
        U[4 + e] = 1.0;
    }
    return 0;
}

}  // extern "C"
