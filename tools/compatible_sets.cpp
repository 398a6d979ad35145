// Compatible sets: curves, a curve and one direction of a surface, and
// surfaces brought into one representation without a change of shape (one
// rational kind, common parameter ranges, one degree and one knot vector
// per direction), so that their control points can be combined index by
// index. Everything works in place on the caller's records; the one stack
// given owns all their arrays. A failing step returns 1 at once and the
// records already treated keep their changes.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "basis/knot_lists_internal.h"
#include "tools/degree_support.h"

namespace {

using namespace knotwork::detail;

// Ends closer than this count as equal in the exact curve merge.
constexpr double kRangeTolerance = 1e-12;
// The knot tolerance of N_toocco and the limit between the exact and the
// averaging merge.
constexpr double kMergeTolerance = 1e-8;
// Sets of up to this many records list their knot vectors in a local array
// instead of a heap block (the merge reads the list only while it runs),
// and get the merge's lists in the frame.
constexpr long kFewVectors = kFrameMergeVectors;

short check_curves(Curve **curves, long n, const char *name) {
    if (n < 0) return fail(KW_ERR_ARGUMENT, name);
    for (long k = 0; k <= n; ++k)
        if (check_curve_shape(curves[k], name)) return 1;
    return 0;
}

void unit_ranges(Curve **curves, long n) {
    for (long k = 0; k <= n; ++k) U_curkts(curves[k], UNITSPAN);
}

// Raises every curve to the largest degree of the set.
short common_degree(Curve **curves, long n, AllocationStack *stack) {
    short P = 0;
    for (long k = 0; k <= n; ++k) P = std::max(P, curves[k]->p);
    for (long k = 0; k <= n; ++k) {
        Curve *c = curves[k];
        if (c->p < P && N_toocde(c, P - c->p, c, stack, stack)) return 1;
    }
    return 0;
}

// Merges the knot vectors of the set (exactly, or by averaging within tol
// when `averaging`) and refines every curve with the knots it lacks.
short merge_and_refine(Curve **curves, long n, bool averaging, double tol,
                       AllocationStack *stack) {
    LocalStack local;
    KnotVector *few[kFewVectors];
    KnotVector **vectors = n < kFewVectors ? few : S_getkpa(n, local);
    if (!vectors) return 1;
    for (long k = 0; k <= n; ++k) U_curknp(curves[k], &vectors[k]);
    KnotVector **lists = nullptr;
    FrameMergeLists frame;
    const short merged = averaging ? N_kntmrt(vectors, n, tol, &lists, local)
                                   : merge_knots_listed(vectors, n, frame, &lists, local);
    if (merged) return 1;
    for (long k = 0; k <= n; ++k) {
        Curve *c = curves[k];
        if (lists[k]->m >= 0 && N_toocrf(c, lists[k], c, stack, stack)) return 1;
    }
    return 0;
}

// The lists of knots each surface lacks in one direction for the exact
// merge of that direction's knot vectors (values within 1e-8 are snapped in
// the surfaces' own vectors), in frame (a small set) and on the given stack.
KnotVector **merged_lists(Surface **surfaces, long n, short dir, FrameMergeLists &frame,
                          AllocationStack *local) {
    KnotVector *few[kFewVectors];
    KnotVector **vectors = n < kFewVectors ? few : S_getkpa(n, local);
    if (!vectors) return nullptr;
    for (long k = 0; k <= n; ++k) vectors[k] = along(surfaces[k], dir).knots;
    KnotVector **lists = nullptr;
    if (merge_knots_listed(vectors, n, frame, &lists, local)) return nullptr;
    return lists;
}

}  // namespace

extern "C" {

short N_toocco1(Curve **curves, long n, double tol, AllocationStack *stack) {
    if (check_curves(curves, n, "N_TOOCCO1")) return 1;
    U_makcco(curves, n);
    double a0 = 0.0, b0 = 0.0;
    U_curpar(curves[0], &a0, &b0);
    for (long k = 1; k <= n; ++k) {
        double a = 0.0, b = 0.0;
        U_curpar(curves[k], &a, &b);
        if (std::fabs(a - a0) > kRangeTolerance || std::fabs(b - b0) > kRangeTolerance) {
            unit_ranges(curves, n);
            break;
        }
    }
    if (common_degree(curves, n, stack)) return 1;
    return merge_and_refine(curves, n, tol > kMergeTolerance, tol, stack);
}

short N_toocco(Curve **curves, long n, AllocationStack *stack) {
    return N_toocco1(curves, n, kMergeTolerance, stack);
}

short N_toocct(Curve **curves, long n, double tol, AllocationStack *stack) {
    static const char *const name = "N_TOOCCT";
    if (check_curves(curves, n, name)) return 1;
    U_makcco(curves, n);
    double a0 = 0.0, b0 = 0.0;
    U_curpar(curves[0], &a0, &b0);
    double bmin = b0;
    for (long k = 1; k <= n; ++k) {
        double a = 0.0, b = 0.0;
        U_curpar(curves[k], &a, &b);
        if (std::fabs(a - a0) > tol || std::fabs(b - b0) > tol) {
            unit_ranges(curves, n);
            bmin = 1.0;
            break;
        }
        bmin = std::min(bmin, b);
    }
    if (common_degree(curves, n, stack)) return 1;
    // A last interior knot within tol of the common end would be merged into
    // the end run: it goes first, whatever the change of shape.
    for (long k = 0; k <= n; ++k) {
        Curve *c = curves[k];
        const short p = c->p;
        const long m = c->knt->m;
        const double e = c->knt->U[m - p - 1];
        if (bmin - e > tol) continue;
        if (m == 2 * p + 1) return fail(KW_ERR_ARGUMENT, name);
        long removed = 0;
        if (N_toocrm(c, e, p, DBL_MAX, &removed, c, stack)) return 1;
    }
    return merge_and_refine(curves, n, true, tol, stack);
}

short N_toocsc(Curve *curve, Surface *surface, short direction, double a, double b,
               AllocationStack *stack) {
    static const char *const name = "N_TOOCSC";
    if (check_curve_shape(curve, name) || check_surface_shape(surface, name)) return 1;
    const short dir = direction == KW_DIR_U ? KW_DIR_U : KW_DIR_V;
    const bool curve_rational = U_iscurr(curve) != 0;
    const bool surface_rational = U_issurr(surface) != 0;
    if (curve_rational && !surface_rational) U_surnrr(surface);
    if (surface_rational && !curve_rational) U_curnrr(curve);
    Interval range;
    G_makitv(&range, a, b);
    KnotVector *ck = curve->knt;
    if (ck->U[0] != a || ck->U[ck->m] != b) N_kntsca(ck, curve->p, range);
    const Along A = along(surface, dir);
    if (A.knots->U[0] != a || A.knots->U[A.knots->m] != b) N_kntsca(A.knots, A.d, range);
    if (curve->p < A.d && N_toocde(curve, A.d - curve->p, curve, stack, stack)) return 1;
    if (A.d < curve->p && N_toosde(surface, curve->p - A.d, dir, surface, stack, stack)) return 1;
    LocalStack local;
    KnotVector *vectors[2] = {curve->knt, along(surface, dir).knots};
    KnotVector **lists = nullptr;
    FrameMergeLists frame;
    if (merge_knots_listed(vectors, 1, frame, &lists, local)) return 1;
    if (lists[0]->m >= 0 && N_toocrf(curve, lists[0], curve, stack, stack)) return 1;
    if (lists[1]->m >= 0 && N_toosrf(surface, lists[1], dir, surface, stack, stack)) return 1;
    return 0;
}

short N_toosco(Surface **surfaces, long n, AllocationStack *stack) {
    static const char *const name = "N_TOOSCO";
    if (n < 0) return fail(KW_ERR_ARGUMENT, name);
    for (long k = 0; k <= n; ++k)
        if (check_surface_shape(surfaces[k], name)) return 1;
    U_maksco(surfaces, n);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    U_surpar(surfaces[0], &u0, &u1, &v0, &v1);
    bool du = false, dv = false;
    for (long k = 1; k <= n; ++k) {
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        U_surpar(surfaces[k], &a, &b, &c, &d);
        du = du || a != u0 || b != u1;
        dv = dv || c != v0 || d != v1;
    }
    for (long k = 0; k <= n; ++k) {
        Surface *s = surfaces[k];
        if (du && dv)
            U_surkts(s, KW_DIR_UV, UNITSQUARE);
        else if (du)
            N_surkts(s, 0.0, 1.0, v0, v1);
        else if (dv)
            N_surkts(s, u0, u1, 0.0, 1.0);
    }
    short P = 0, Q = 0;
    for (long k = 0; k <= n; ++k) {
        P = std::max(P, surfaces[k]->p);
        Q = std::max(Q, surfaces[k]->q);
    }
    for (long k = 0; k <= n; ++k) {
        Surface *s = surfaces[k];
        if (s->p < P && N_toosde(s, P - s->p, KW_DIR_U, s, stack, stack)) return 1;
        if (s->q < Q && N_toosde(s, Q - s->q, KW_DIR_V, s, stack, stack)) return 1;
    }
    LocalStack local;
    FrameMergeLists uframe, vframe;
    KnotVector **ulists = merged_lists(surfaces, n, KW_DIR_U, uframe, local);
    KnotVector **vlists = ulists ? merged_lists(surfaces, n, KW_DIR_V, vframe, local) : nullptr;
    if (!vlists) return 1;
    for (long k = 0; k <= n; ++k) {
        Surface *s = surfaces[k];
        if (ulists[k]->m >= 0 && N_toosrf(s, ulists[k], KW_DIR_U, s, stack, stack)) return 1;
        if (vlists[k]->m >= 0 && N_toosrf(s, vlists[k], KW_DIR_V, s, stack, stack)) return 1;
    }
    return 0;
}

}  // extern "C"
