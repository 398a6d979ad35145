// Surfaces inside four boundary curves that approximate or interpolate
// scattered points: a Coons start surface (bilinear, or bicubic with given
// and made cross-boundary derivative curves) deformed towards the points
// with the boundary rows held. One body serves both fits; they differ in
// the deformation and in the knot insertion of a single-segment start.

#include <initializer_list>

#include "queries/surface_support.h"
#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

// What differs between the approximating and the interpolating fit.
struct FitKind {
    const char *name;
    bool approximate;  // N_shasap with tol and done, else N_shasin with refine
    double tol;
    short *done;
    short refine;

    short deform(Surface *S, Point *points, long n, const long k[4], Surface *out,
                 AllocationStack *stack) const {
        if (approximate)
            return N_shasap(S, points, n, k[0], k[1], k[2], k[3], tol, out, done, stack);
        return N_shasin(S, points, n, k[0], k[1], k[2], k[3], refine, out, stack);
    }
};

short end_tangent(Curve *C, int end, Point *T) {
    Point D[2];
    if (N_curder(C, end == 0 ? coons::first_knot(C) : coons::last_knot(C), 1, 1, D) != 0)
        return 1;
    *T = coons::solid(D[1]);
    return 0;
}

// Inserts the mid-range knot once in direction dir when S is one Bezier
// segment that way.
short split_single_segment(Surface *S, short dir, AllocationStack *stack) {
    const bool single = dir == 1 ? S->net->n == S->p : S->net->m == S->q;
    if (!single) return 0;
    const KnotVector *K = dir == 1 ? S->uknt : S->vknt;
    const double mid = 0.5 * (K->U[0] + K->U[K->m]);
    return N_tooski(S, mid, 1, dir, S, stack, stack);
}

short fit_inside(Point *points, long n, OppositeCurvePair uPair, OppositeCurvePair vPair,
                 Curve **vDerivs, Curve **uDerivs, const FitKind &kind, Surface *out,
                 AllocationStack *curveStack, AllocationStack *outStack) {
    Curve *C1 = vPair[0], *C2 = vPair[1], *C3 = uPair[0], *C4 = uPair[1];
    for (Curve *c : {C3, C4, C1, C2})
        if (coons::is_rational_curve(c)) return fail(KW_ERR_ARGUMENT, kind.name);
    for (Curve **pair : {vDerivs, uDerivs})
        if (pair)
            for (int e = 0; e < 2; ++e)
                if (pair[e] && coons::is_rational_curve(pair[e]))
                    return fail(KW_ERR_ARGUMENT, kind.name);

    // D[s - 1] is the derivative curve of BoundarySide s.
    Curve *D[4] = {vDerivs ? vDerivs[0] : nullptr, vDerivs ? vDerivs[1] : nullptr,
                   uDerivs ? uDerivs[0] : nullptr, uDerivs ? uDerivs[1] : nullptr};
    const int mask = (D[0] ? 8 : 0) | (D[1] ? 4 : 0) | (D[2] ? 2 : 0) | (D[3] ? 1 : 0);
    long hold[4];
    for (int s = 0; s < 4; ++s) hold[s] = D[s] ? 1 : 0;

    LocalStack own;
    Surface S0;
    U_inisur(&S0);
    if (N_ascblc(uPair, vPair, &S0, curveStack, own) != 0) return 1;
    if (mask == 0) return kind.deform(&S0, points, n, hold, out, outStack);

    if (mask != 15) {
        // Records for the missing curves: in the caller's array where there
        // is one, else in a new array on curveStack.
        Curve **pairs[2] = {vDerivs, uDerivs};
        for (int p = 0; p < 2; ++p) {
            if (!pairs[p]) {
                pairs[p] = S_getcua(1, curveStack);
                if (!pairs[p]) return 1;
                pairs[p][0] = pairs[p][1] = nullptr;
            }
            for (int e = 0; e < 2; ++e)
                if (!pairs[p][e]) {
                    pairs[p][e] = S_getcus(curveStack);
                    if (!pairs[p][e]) return 1;
                }
        }
        // Boundary tangents: C3 at start and end, C4, C1, C2.
        Point t3[2], t4[2], t1[2], t2[2];
        Point *tangents[4] = {t3, t4, t1, t2};
        Curve *bounds[4] = {C3, C4, C1, C2};
        for (int k = 0; k < 4; ++k)
            for (int e = 0; e < 2; ++e)
                if (end_tangent(bounds[k], e, &tangents[k][e]) != 0) return 1;

        Surface *Sa = S_getsus(outStack);
        if (!Sa) return 1;
        U_inisur(Sa);
        const long none[4] = {0, 0, 0, 0};
        if (kind.deform(&S0, points, n, none, Sa, outStack) != 0) return 1;
        const double a = Sa->uknt->U[0], b = Sa->uknt->U[Sa->uknt->m];
        const double c = Sa->vknt->U[0], d = Sa->vknt->U[Sa->vknt->m];

        // Twists of the first fit at the corners (u end, v end), 0 = start.
        Point K[2][2];
        bool have[2][2] = {{false, false}, {false, false}};
        const auto twist = [&](int iu, int iv, Point *out_twist) -> short {
            if (!have[iu][iv]) {
                Point **T = knotwork::detail::surface_derivatives(
                    Sa, iu ? b : a, iv ? d : c, 1, 1, KW_TABLE_RECTANGLE, 1, own);
                if (!T) return 1;
                K[iu][iv] = T[1][1];
                have[iu][iv] = true;
            }
            *out_twist = K[iu][iv];
            return 0;
        };
        // Per side: the crossing boundaries' tangents, the neighbouring
        // sides at its start and end, and the corners there.
        struct SideRule {
            Point V0, V1;
            int n0, n1;      // neighbouring sides (0-based) at start and end
            int e0, e1;      // which end of the neighbour meets this side
            int u0, v0, u1, v1;  // corners of the fallback twists
        };
        const SideRule rules[4] = {
            {t3[0], t4[0], 2, 3, 0, 0, 0, 0, 0, 1},
            {t3[1], t4[1], 2, 3, 1, 1, 1, 0, 1, 1},
            {t1[0], t2[0], 0, 1, 0, 0, 0, 0, 1, 0},
            {t1[1], t2[1], 0, 1, 1, 1, 0, 1, 1, 1},
        };
        // The order in which the missing curves are made, per mask.
        static const int order[16][3] = {
            {-1, -1, -1}, {0, 2, 1},    {0, 1, 3},    {0, 1, -1},   {2, 0, 3},    {2, 0, -1},
            {0, 3, -1},   {0, -1, -1},  {2, 1, 3},    {2, 1, -1},   {3, 1, -1},   {1, -1, -1},
            {2, 3, -1},   {2, -1, -1},  {3, -1, -1},  {-1, -1, -1}};
        Curve *made[4] = {D[0] ? nullptr : pairs[0][0], D[1] ? nullptr : pairs[0][1],
                          D[2] ? nullptr : pairs[1][0], D[3] ? nullptr : pairs[1][1]};
        for (int k = 0; k < 3; ++k) {
            const int s = order[mask][k];
            if (s < 0) break;
            const SideRule &r = rules[s];
            Curve *target = made[s];
            U_inicur(target);
            Curve *g0 = D[r.n0], *g1 = D[r.n1];
            if (!g0 && !g1) {
                if (N_symcbn(Sa, static_cast<short>(s + 1), target, curveStack) != 0) return 1;
                continue;
            }
            Point T0, T1;
            if (g0 ? end_tangent(g0, r.e0, &T0) : twist(r.u0, r.v0, &T0)) return 1;
            if (g1 ? end_tangent(g1, r.e1, &T1) : twist(r.u1, r.v1, &T1)) return 1;
            Point V0 = r.V0, V1 = r.V1;
            if (N_ascdfb(Sa, static_cast<short>(s + 1), &V0, &V1, &T0, &T1, target,
                         curveStack) != 0)
                return 1;
        }
        for (int s = 0; s < 4; ++s)
            if (!D[s]) D[s] = made[s];
    }

    Surface S1;
    U_inisur(&S1);
    if (N_ascbbc(C1, D[0], C2, D[1], C3, D[2], C4, D[3], 1, &S1, curveStack, own) != 0)
        return 1;
    if (kind.approximate) {
        if (split_single_segment(&S1, 1, own) != 0) return 1;
        if (split_single_segment(&S1, 2, own) != 0) return 1;
    }
    return kind.deform(&S1, points, n, hold, out, outStack);
}

}  // namespace

extern "C" {

short N_fitsas(Point *points, long n, OppositeCurvePair uPair, OppositeCurvePair vPair,
               Curve **vDerivs, Curve **uDerivs, double tol, Surface *out, short *done,
               AllocationStack *curveStack, AllocationStack *outStack) {
    const FitKind kind{"N_FITSAS", true, tol, done, 0};
    return fit_inside(points, n, uPair, vPair, vDerivs, uDerivs, kind, out, curveStack,
                      outStack);
}

short N_fitsis(Point *points, long n, OppositeCurvePair uPair, OppositeCurvePair vPair,
               Curve **vDerivs, Curve **uDerivs, short refine, Surface *out,
               AllocationStack *curveStack, AllocationStack *outStack) {
    const FitKind kind{"N_FITSIS", false, 0.0, nullptr, refine};
    return fit_inside(points, n, uPair, vPair, vDerivs, uDerivs, kind, out, curveStack,
                      outStack);
}

}  // extern "C"
