// Variants of the bicubically blended Coons surface: a given correction
// surface in place of the corner patch, given corner twists with Hermite
// derivative curves made from them, and the twists that make that surface
// pass through four points.

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

// Kind (C3, C4, C1, C2) and exact ranges of the two boundary pairs.
short check_pairs(OppositeCurvePair uPair, OppositeCurvePair vPair, const char *name) {
    Curve *order[4] = {uPair[0], uPair[1], vPair[0], vPair[1]};
    for (Curve *c : order)
        if (coons::is_rational_curve(c)) return fail(KW_ERR_ARGUMENT, name);
    // A single interval per direction is later read from one curve of each pair, so both curves
    // must share it exactly, with no tolerance.
    if (!coons::same_range(uPair[1], uPair[0]) || !coons::same_range(vPair[1], vPair[0]))
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// N_curder fills D with the position and then the first derivative; only the derivative is passed
// on. An `end` of 0 means the first knot, anything else the last.
short end_tangent(Curve *C, int end, Point *T) {
    Point D[2];
    if (N_curder(C, end == 0 ? coons::first_knot(C) : coons::last_knot(C), 1, 1, D) != 0)
        return 1;
    *T = coons::solid(D[1]);
    return 0;
}

// The cubic Hermite derivative curve over [lo, hi] from the tangents of the
// boundary pair (X at the start, Y at the end of the cross range) at their
// end `end`, and the twists K0, K1 there; on curveStack.
short hermite_derivative(Curve *X, Curve *Y, int end, Point K0, Point K1, double lo, double hi,
                         AllocationStack *curveStack, Curve **out) {
    Point TX, TY;
    if (end_tangent(X, end, &TX) != 0 || end_tangent(Y, end, &TY) != 0) return 1;
    Curve *D = S_getcus(curveStack);
    if (!D) return 1;
    U_inicur(D);
    // The arguments are highest indices, so this holds four control points and eight knots: one
    // cubic Bezier segment.
    if (U_getcur(D, 3, 3, 7, curveStack) != 0) return 1;
    const double h = (hi - lo) * 0.3333333333333333;
    K0 = coons::solid(K0);
    K1 = coons::solid(K1);
    // A cubic Bezier starts with derivative 3(P1 - P0)/(hi - lo), so a step of h times the twist
    // reproduces K0, and likewise K1 at the far end. On [0, 6], h = 2; TX = (1, 0, 0) and K0 = (0,
    // 3, 0) give P1 = (1, 6, 0), whose end derivative is 3(0, 6, 0)/6 = K0.
    const Point P[4] = {TX, Point{TX.x + h * K0.x, TX.y + h * K0.y, TX.z + h * K0.z},
                        Point{TY.x - h * K1.x, TY.y - h * K1.y, TY.z - h * K1.z}, TY};
    for (int k = 0; k < 4; ++k) A_poicpt(P[k], &D->pol->Pw[k]);
    coons::bezier_knots(D->knt->U, lo, hi);
    *out = D;
    return 0;
}

// The Hermite polynomials on [0, 1].
double H0(double s) { return 1 - 3 * s * s + 2 * s * s * s; }
double H1(double s) { return 3 * s * s - 2 * s * s * s; }
// G0 and G1 vanish at both ends and carry unit slope at s = 0 and s = 1 respectively. G1 is
// negative in between: at 0.5 they are 0.125 and -0.125.
double G0(double s) { return s - 2 * s * s + s * s * s; }
double G1(double s) { return s * s * s - s * s; }

}  // namespace

extern "C" {

short N_ascbc3(OppositeCurvePair uPair, OppositeCurvePair uDerivativePair,
               OppositeCurvePair vPair, OppositeCurvePair vDerivativePair, Surface *correction,
               Surface *out, AllocationStack *curveStack, AllocationStack *outStack) {
    const char *name = "N_ASCBC3";
    Curve *C1 = vPair[0], *C2 = vPair[1], *D1 = vDerivativePair[0], *D2 = vDerivativePair[1];
    Curve *C3 = uPair[0], *C4 = uPair[1], *D3 = uDerivativePair[0], *D4 = uDerivativePair[1];
    Curve *const eight[8] = {C1, D1, C2, D2, C3, D3, C4, D4};
    if (coons::check_eight(eight, name) != 0) return 1;
    const double a = coons::first_knot(C3), b = coons::last_knot(C3);
    const double c = coons::first_knot(C1), d = coons::last_knot(C1);
    if (coons::make_family(C1, C2, D1, D2, curveStack) != 0) return 1;
    if (coons::make_family(C3, C4, D3, D4, curveStack) != 0) return 1;
    LocalStack own;
    Surface Lu, Lv, T;
    // C1 and C2 are the edges at u = a and u = b, so this loft blends across [a, b], while the
    // next one blends C3 and C4 across [c, d].
    if (coons::hermite_loft(1, C1, D1, C2, D2, a, b, &Lu, own) != 0) return 1;
    if (coons::hermite_loft(2, C3, D3, C4, D4, c, d, &Lv, own) != 0) return 1;
    U_inisur(&T);
    // The sum works on a copy held by the local stack, so the caller's correction surface is not
    // handed to it.
    if (U_surcop(correction, &T, own) != 0) return 1;
    return coons::boolean_sum(&Lu, &Lv, &T, out, name, own, outStack);
}

short N_ascbcc(OppositeCurvePair uPair, OppositeCurvePair vPair, CornerTwists twists,
               Surface *out, AllocationStack *curveStack, AllocationStack *outStack) {
    const char *name = "N_ASCBCC";
    if (check_pairs(uPair, vPair, name) != 0) return 1;
    Curve *C1 = vPair[0], *C2 = vPair[1], *C3 = uPair[0], *C4 = uPair[1];
    const double a = coons::first_knot(C3), b = coons::last_knot(C3);
    const double c = coons::first_knot(C1), d = coons::last_knot(C1);
    // twists is indexed [u end][v end], but K runs with u fastest: (a,c), (b,c), (a,d), (b,d).
    const Point K[4] = {twists[0][0], twists[1][0], twists[0][1], twists[1][1]};
    Curve *D1 = nullptr, *D2 = nullptr, *D3 = nullptr, *D4 = nullptr;
    // The u-derivative along the edge u = a starts as the tangent of C3 and ends as that of C4,
    // hence the twists at (a,c) and (a,d), K[0] and K[2].
    if (hermite_derivative(C3, C4, 0, K[0], K[2], c, d, curveStack, &D1) != 0) return 1;
    if (hermite_derivative(C3, C4, 1, K[1], K[3], c, d, curveStack, &D2) != 0) return 1;
    if (coons::make_family(C1, C2, D1, D2, curveStack, true) != 0) return 1;
    if (hermite_derivative(C1, C2, 0, K[0], K[1], a, b, curveStack, &D3) != 0) return 1;
    if (hermite_derivative(C1, C2, 1, K[2], K[3], a, b, curveStack, &D4) != 0) return 1;
    if (coons::make_family(C3, C4, D3, D4, curveStack, true) != 0) return 1;
    LocalStack own;
    Surface Lu, Lv, T;
    if (coons::hermite_loft(1, C1, D1, C2, D2, a, b, &Lu, own) != 0) return 1;
    if (coons::hermite_loft(2, C3, D3, C4, D4, c, d, &Lv, own) != 0) return 1;
    if (coons::corner_patch(&Lu, &Lv, K, a, b, c, d, &T, own) != 0) return 1;
    return coons::boolean_sum(&Lu, &Lv, &T, out, name, own, outStack);
}

// Finds the twists with which N_ascbcc, given the same pairs, passes through points[k] at (u[k],
// v[k]) for four k. The surface is linear in the twists, so one 4 by 4 system with three
// right-hand sides is enough. twists is written only after the solve succeeds.
short N_ascgt1(OppositeCurvePair uPair, OppositeCurvePair vPair, Point *points, double *u,
               double *v, CornerTwists twists) {
    const char *name = "N_ASCGT1";
    if (check_pairs(uPair, vPair, name) != 0) return 1;
    Curve *C1 = vPair[0], *C2 = vPair[1], *C3 = uPair[0], *C4 = uPair[1];
    const double a = coons::first_knot(C3), b = coons::last_knot(C3);
    const double c = coons::first_knot(C1), d = coons::last_knot(C1);
    const double du = b - a, dv = d - c;
    // Corners (a,c), (b,c), (a,d), (b,d), each the mean of two curve ends.
    const struct {
        Curve *X;
        double x;
        Curve *Y;
        double y;
    } ends[4] = {{C3, a, C1, c}, {C3, b, C2, c}, {C4, a, C1, d}, {C4, b, C2, d}};
    Point P[4];
    for (int k = 0; k < 4; ++k) {
        Point X, Y;
        if (N_curevn(ends[k].X, ends[k].x, 1, &X) != 0 ||
            N_curevn(ends[k].Y, ends[k].y, 1, &Y) != 0)
            return 1;
        A_compoi(0.5, coons::solid(X), 0.5, coons::solid(Y), &P[k]);
    }
    LocalStack own;
    RealMatrix M;
    M_inirma(&M);
    if (M_getrma(&M, 3, 3, KW_MATRIX_FULL, 0, own) != 0) return 1;
    Point rhs[4];
    for (int k = 0; k < 4; ++k) {
        Point E3, E4, E1, E2;
        if (N_curevn(C3, u[k], 1, &E3) != 0 || N_curevn(C4, u[k], 1, &E4) != 0 ||
            N_curevn(C1, v[k], 1, &E1) != 0 || N_curevn(C2, v[k], 1, &E2) != 0)
            return 1;
        const double s = (u[k] - a) / du, t = (v[k] - c) / dv;
        double *row = M.rows[k];
        // Each unknown is a twist times du * dv. A point on an edge makes its whole row zero, and
        // a repeated parameter pair makes two rows equal; either leaves the system singular. At s
        // = t = 0.5 the row is 1/64, -1/64, -1/64, 1/64.
        row[0] = G0(s) * G0(t);
        row[1] = G0(s) * G1(t);
        row[2] = G1(s) * G0(t);
        row[3] = G1(s) * G1(t);
        const Point Q = coons::solid(points[k]);
        const Point C[4] = {coons::solid(E3), coons::solid(E4), coons::solid(E1), coons::solid(E2)};
        const double f[4] = {H0(t), H1(t), H0(s), H1(s)};
        const double g[4] = {H0(s) * H0(t), H1(s) * H0(t), H0(s) * H1(t), H1(s) * H1(t)};
        Point R = Q;
        for (int e = 0; e < 4; ++e) {
            // The right-hand side is the point minus the twist-free surface, which is the blended
            // edges less the blended corners. End tangents are absent because their terms in the
            // lofts cancel against the corner patch.
            R.x += g[e] * P[e].x - f[e] * C[e].x;
            R.y += g[e] * P[e].y - f[e] * C[e].y;
            R.z += g[e] * P[e].z - f[e] * C[e].z;
        }
        rhs[k] = R;
    }
    long perm[4];
    // The factors replace M, and the solve needs both them and the row exchanges in perm.
    if (M_ludpiv(&M, perm) != 0) return 1;
    ControlPoint x[4];
    if (M_pofbpv(&M, perm, rhs, x) != 0) return 1;
    const double area = du * dv;
    // Slots follow the column order of the matrix, with the v end fastest, unlike the corner order
    // of P.
    Point *slot[4] = {&twists[0][0], &twists[0][1], &twists[1][0], &twists[1][1]};
    // Dividing by the area turns the unknowns into twists in the real parameters: with du = 2 and
    // dv = 3, a solution of 12 becomes 2.
    for (int k = 0; k < 4; ++k) *slot[k] = Point{x[k].wx / area, x[k].wy / area, x[k].wz / area};
    return 0;
}

}  // extern "C"
