// Two small steps of the skin with tangent conditions: turning an adjacent
// surface so that its junction with the skin lies on a chosen side (by a
// copy, an exchange of u and v, and the Bezier continuation across the
// junction), and the weight and cut ratio that make a boundary curve's end
// tangent continue into an adjacent surface in homogeneous space.
#include <algorithm>
#include <cmath>

#include "core/internal.h"
#include "numerics/line_meet.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

bool valid_side(short s) { return s >= 1 && s <= 4; }
bool u_side(short s) { return s == 1 || s == 2; }
bool start_side(short s) { return s == 1 || s == 3; }

// The meeting point of two lines; parallel lines give 17 under "N_ASCGWS".
short meet(Point A, Point U, Point B, Point W, Point *X) {
    return knotwork::detail::meet_lines(A, U, B, W, X, "N_ASCGWS");
}

}  // namespace

extern "C" {

short N_ascadf(Surface *S, short d, short c, short w, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_ASCADF";
    if (!valid_side(c) || !valid_side(w)) return fail(KW_ERR_ARGUMENT, name);
    if (d != 1 && d != 2) return fail(KW_ERR_OPTION, name);
    LocalStack own;
    short p = 0, q = 0;
    U_surdeg(S, &p, &q);
    const short f = d == 1 ? 2 : 1;
    const bool separate = out != S;
    if (separate) U_inisur(out);
    const long order = std::max(p, q);
    long **T = S_geti2d(order, order, own);
    if (!T) return 1;
    M_pastri(T, order);
    const short side = start_side(c) ? 1 : 2;
    if (c == w) return separate ? U_surcop(S, out, stack) : 0;
    if (u_side(c) == u_side(w)) return B_sextsd(S, d, side, 0, T, out, stack);
    // The junction moves to the other direction: exchange u and v, and
    // continue across it when the sense (start or end) changes too.
    if (separate && U_surcop(S, out, stack)) return 1;
    if (U_swapuv(out, stack)) return 1;
    if (start_side(c) == start_side(w)) return 0;
    return B_sextsd(out, f, side, 0, T, out, stack);
}

short N_ascgws(double *weight, double *ratio, ControlPoint P0, ControlPoint P1, ControlPoint P2) {
    static const char *const name = "N_ASCGWS";
    Point E0, E1;
    double w0 = 0, w1 = 0;
    A_mapcpt(P0, &E0, &w0);
    A_mapcpt(P1, &E1, &w1);
    Point Q0, Q1, Q2;
    A_cptpoi(P0, &Q0);
    A_cptpoi(P1, &Q1);
    A_cptpoi(P2, &Q2);
    // X: the weighted coordinates of the homogeneous continuation of P0 P1
    // beyond P1, with weight w.
    Point X;
    double w = 0;
    if (std::fabs(w0 - w1) < WTOL) {
        A_compoi(2.0, Q1, -1.0, Q0, &X);
        w = 0.5 * (w0 + w1);
    } else {
        w = w1 * w1 / w0;
        Point base, along, chord;
        A_scapoi(w, E1, &base);
        G_vecdif(E1, E0, &along);
        G_vecdif(Q1, Q0, &chord);
        if (meet(base, along, Q0, chord, &X)) return 1;
    }
    *weight = w;
    // Y: the point of the line Q1 Q2 on the ray from the origin through X.
    Point towards, ray, Y;
    G_vecdif(Q2, Q1, &towards);
    G_vecdif(X, ZERO, &ray);
    if (meet(Q1, towards, ZERO, ray, &Y)) return 1;
    double d1 = 0, d2 = 0;
    G_dispop(Q1, Y, &d1);
    G_dispop(Q1, Q2, &d2);
    if (M_chkfop(d1, d2, 4) != 0) return fail(KW_ERR_ZERO_VECTOR, name);
    *ratio = d1 / d2;
    return 0;
}

}  // extern "C"
