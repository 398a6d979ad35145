// Coons surfaces of four boundary curves: the bilinearly blended surface
// (two ruled surfaces less the bilinear corner patch) and the bicubically
// blended surface (two cubic Hermite lofts less the bicubic corner patch).

#include <cmath>

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

// The average of the two curve points that meet at a corner.
short corner(Curve *A, double ua, Curve *B, double ub, Point *out) {
    Point P, Q;
    if (N_curevn(A, ua, 1, &P) != 0 || N_curevn(B, ub, 1, &Q) != 0) return 1;
    A_compoi(0.5, coons::solid(P), 0.5, coons::solid(Q), out);
    return 0;
}

double distance(Point A, Point B) {
    A = coons::solid(A);
    B = coons::solid(B);
    return std::sqrt((A.x - B.x) * (A.x - B.x) + (A.y - B.y) * (A.y - B.y) +
                     (A.z - B.z) * (A.z - B.z));
}

// The first derivative of a curve at its first (end 0) or last (end 1) knot.
short end_tangent(Curve *C, int end, Point *out) {
    Point D[2];
    if (N_curder(C, end == 0 ? coons::first_knot(C) : coons::last_knot(C), 1, 1, D) != 0)
        return 1;
    *out = D[1];
    return 0;
}

// The corner test: derivative curve D at its end `dend` against the
// tangent of the boundary C at its end `cend`.
short corner_test(Curve *D, int dend, Curve *C, int cend, double tol, bool *ok) {
    Point V, T;
    if (N_curevn(D, dend == 0 ? coons::first_knot(D) : coons::last_knot(D), 1, &V) != 0)
        return 1;
    if (end_tangent(C, cend, &T) != 0) return 1;
    *ok = distance(V, T) <= tol;
    return 0;
}

}  // namespace

extern "C" {

short N_ascblc(OppositeCurvePair uPair, OppositeCurvePair vPair, Surface *out,
               AllocationStack *curveStack, AllocationStack *outStack) {
    LocalStack own;
    Curve *u0 = uPair[0], *u1 = uPair[1], *v0 = vPair[0], *v1 = vPair[1];
    Point P00, P10, P01, P11;
    if (corner(u0, coons::first_knot(u0), v0, coons::first_knot(v0), &P00) != 0 ||
        corner(u0, coons::last_knot(u0), v1, coons::first_knot(v1), &P10) != 0 ||
        corner(u1, coons::first_knot(u1), v0, coons::last_knot(v0), &P01) != 0 ||
        corner(u1, coons::last_knot(u1), v1, coons::last_knot(v1), &P11) != 0)
        return 1;

    Curve *order[4] = {u0, v0, u1, v1};
    bool rational = false;
    for (Curve *c : order) rational = rational || U_iscurr(c) == 1;
    double w = 1.0;
    if (rational) {
        double sum = 0.0;
        for (Curve *c : order) {
            if (U_iscurr(c) != 1) U_curnrr(c);
            sum += c->pol->Pw[0].w + c->pol->Pw[c->pol->n].w;
        }
        w = sum / 8.0;
        for (Curve *c : order)
            if (N_gprcew(c, w, coons::first_knot(c), coons::last_knot(c)) != 0) return 1;
    }

    Surface Ru, Rv, T;
    U_inisur(&Ru);
    U_inisur(&Rv);
    U_inisur(&T);
    if (N_cmsrls(v0, v1, 1, &Ru, curveStack, own) != 0) return 1;
    if (N_cmsrls(u0, u1, 2, &Rv, curveStack, own) != 0) return 1;
    if (N_cmsbil(&T, own, P00, P10, P01, P11) != 0) return 1;

    const double a = coons::first_knot(u0), b = coons::last_knot(u0);
    const double c = coons::first_knot(v0), d = coons::last_knot(v0);
    N_surkts(&Ru, a, b, c, d);
    N_surkts(&Rv, a, b, c, d);
    N_surkts(&T, a, b, c, d);
    if (rational) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                ControlPoint &P = T.net->Pw[i][j];
                P = ControlPoint{w * P.wx, w * P.wy, w * P.wz, w};
            }
    }
    return coons::boolean_sum(&Ru, &Rv, &T, out, "N_ASCBLC", own, outStack);
}

short N_ascbbc(Curve *C1, Curve *D1, Curve *C2, Curve *D2, Curve *C3, Curve *D3, Curve *C4,
               Curve *D4, short check, Surface *out, AllocationStack *curveStack,
               AllocationStack *outStack) {
    const char *name = "N_ASCBBC";
    const double tol = 10000.0 * MTOL;
    Curve *const eight[8] = {C1, D1, C2, D2, C3, D3, C4, D4};
    if (coons::check_eight(eight, name) != 0) return 1;
    const double a = coons::first_knot(C3), b = coons::last_knot(C3);
    const double c = coons::first_knot(C1), d = coons::last_knot(C1);

    if (coons::make_family(C1, C2, D1, D2, curveStack) != 0) return 1;
    if (coons::make_family(C3, C4, D3, D4, curveStack) != 0) return 1;

    if (check == 1) {
        // Derivative curve end, boundary, boundary end: D1(c) ~ C3'(a), ...
        const struct {
            Curve *D;
            int dend;
            Curve *C;
            int cend;
        } tests[8] = {{D1, 0, C3, 0}, {D1, 1, C4, 0}, {D2, 0, C3, 1}, {D2, 1, C4, 1},
                      {D3, 0, C1, 0}, {D3, 1, C2, 0}, {D4, 0, C1, 1}, {D4, 1, C2, 1}};
        for (const auto &t : tests) {
            bool ok = false;
            if (corner_test(t.D, t.dend, t.C, t.cend, tol, &ok) != 0) return 1;
            if (!ok) return fail(KW_ERR_ARGUMENT, name);
        }
    }

    // Twists K00, K10, K11, K01 from the v family (D1, D2) and the u family
    // (D3, D4); stored as K00, K10, K01, K11.
    const struct {
        Curve *V;
        int vend;
        Curve *U;
        int uend;
        int slot;
    } twists[4] = {{D1, 0, D3, 0, 0}, {D2, 0, D3, 1, 1}, {D2, 1, D4, 1, 3}, {D1, 1, D4, 0, 2}};
    Point K[4];
    for (const auto &t : twists) {
        Point X, Y;
        if (end_tangent(t.V, t.vend, &X) != 0 || end_tangent(t.U, t.uend, &Y) != 0) return 1;
        if (check == 1 && distance(X, Y) > tol) return fail(KW_ERR_ARGUMENT, name);
        A_compoi(0.5, coons::solid(X), 0.5, coons::solid(Y), &K[t.slot]);
    }

    LocalStack own;
    Surface Lu, Lv, T;
    if (coons::hermite_loft(1, C1, D1, C2, D2, a, b, &Lu, own) != 0) return 1;
    if (coons::hermite_loft(2, C3, D3, C4, D4, c, d, &Lv, own) != 0) return 1;
    if (coons::corner_patch(&Lu, &Lv, K, a, b, c, d, &T, own) != 0) return 1;
    return coons::boolean_sum(&Lu, &Lv, &T, out, name, own, outStack);
}

}  // extern "C"
