// Approximation of displaced curves K + f D and surfaces S + f D by
// derivative bounds (N_appfoc, N_appfos): the three inputs are made
// knot-compatible on copies, every Bezier piece is sampled for the second
// derivatives of the combined object, and the samples are interpolated and
// thinned by knot removal.

#include <algorithm>
#include <cmath>

#include "construct/derivative_bound_sampling.h"
#include "construct/sample_fits.h"
#include "core/arith_inline.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;

inline double range_of(const KnotVector *K) { return std::fabs(K->U[K->m] - K->U[0]); }

inline double length(const Point &P) { return std::sqrt(dot(P, P)); }

// The knot lists each of three vectors lacks, matched within PTOL times the
// shortest of their ranges; a vector off the common range is re-ranged in
// place.
short missing_knots(KnotVector *a, KnotVector *b, KnotVector *c, AllocationStack *local,
                    KnotVector ***lists) {
    // The shortest range sets the tolerance, so knots that are distinct on the shortest vector are
    // not merged by a tolerance scaled to a longer one: ranges 1, 10 and 100 give 1 x PTOL.
    const double tk = std::min({range_of(a), range_of(b), range_of(c)}) * PTOL;
    KnotVector *vectors[3] = {a, b, c};
    return N_kntmik(vectors, 2, tk, lists, local);
}

// Local copies of records (empty targets on the local stack).
short copy_into(Curve *in, Curve *c, AllocationStack *local) {
    U_inicur(c);
    return U_curcop(in, c, local);
}
short copy_into(CurveFunction *in, CurveFunction *c, AllocationStack *local) {
    U_inicfn(c);
    return U_cfncop(in, c, local);
}
short copy_into(Surface *in, Surface *c, AllocationStack *local) {
    U_inisur(c);
    return U_surcop(in, c, local);
}
short copy_into(SurfaceFunction *in, SurfaceFunction *c, AllocationStack *local) {
    U_inisfn(c);
    return U_sfncop(in, c, local);
}

// Refines in place in direction dir unless the list is empty.
short refine(Curve *c, KnotVector *X, short, AllocationStack *local) {
    // A list with m = -1 holds no knots. The curve overloads take a direction and ignore it, so
    // that local_copies can make the same call for curves and surfaces.
    return X->m < 0 ? 0 : N_toocrf(c, X, c, local, local);
}
short refine(CurveFunction *f, KnotVector *X, short, AllocationStack *local) {
    return X->m < 0 ? 0 : N_toocfr(f, X, f, local, local);
}
short refine(Surface *s, KnotVector *X, short dir, AllocationStack *local) {
    return X->m < 0 ? 0 : N_toosrf(s, X, dir, s, local, local);
}
short refine(SurfaceFunction *f, KnotVector *X, short dir, AllocationStack *local) {
    return X->m < 0 ? 0 : N_toosfr(f, X, dir, f, local, local);
}

// Local copies of the base K (or S), the function f and the field D, refined
// to common knots in every direction.
template <class Shape, class Function>
struct Triple {
    // The storage behind the three copies comes from the local stack given to local_copies, so a
    // Triple must not be used after that stack is released.
    Shape K;
    Function f;
    Shape D;
};

// Works for curves and surfaces alike through the overloads of copy_into and refine. After success
// the copies share their knots in each direction, which lets the callers pair their Bezier pieces
// by index.
template <class Shape, class Function>
short local_copies(Shape *K, Function *f, Shape *D, AllocationStack *local,
                   Triple<Shape, Function> &c) {
    // These point into the caller's records, not into copies. The lists must be found before
    // copying, since a vector re-ranged by missing_knots passes its new range on to the copy only
    // that way.
    KnotVector *kK[2], *kf[2], *kD[2];
    const int directions = rec::knot_vectors(K, kK);
    rec::knot_vectors(f, kf);
    rec::knot_vectors(D, kD);
    KnotVector **lists[2] = {nullptr, nullptr};
    for (int k = 0; k < directions; ++k)
        if (missing_knots(kK[k], kf[k], kD[k], local, &lists[k])) return 1;
    if (copy_into(K, &c.K, local) || copy_into(f, &c.f, local) || copy_into(D, &c.D, local))
        return 1;
    for (int k = 0; k < directions; ++k) {
        const short dir = static_cast<short>(k + 1);
        // The order 0, 1, 2 follows the argument order of missing_knots: base, function, field.
        // Direction numbers start at 1, one above the loop index.
        if (refine(&c.K, lists[k][0], dir, local) || refine(&c.f, lists[k][1], dir, local) ||
            refine(&c.D, lists[k][2], dir, local))
            return 1;
    }
    return 0;
}

// The largest |(K + f D)''| at 10 P + 1 parameters of [0, 1] on the pieces
// mapped onto the unit span.
short piece_bound(Curve *K, CurveFunction *f, Curve *D, long P, double *M) {
    // On the unit span the second derivative is measured per piece, so the count made from it does
    // not depend on how long the piece's knot span was. A straight chord across such a piece is
    // off by at most M/8.
    U_curkts(K, UNITSPAN);
    U_cfnkts(f, UNITSPAN);
    U_curkts(D, UNITSPAN);
    // The density follows the highest input degree: P = 3 gives 30 steps and 31 evaluations per
    // piece.
    const long steps = 10 * P;
    double worst = 0.0;
    for (long k = 0; k <= steps; ++k) {
        const double t = k == steps ? 1.0 : static_cast<double>(k) / static_cast<double>(steps);
        Point T[3];
        // The second derivative of f D mixes f, D and their derivatives by the product rule, so
        // the combined object is evaluated rather than each input bounded separately. Only T[2] is
        // used.
        if (N_curfod(K, t, f, D, KW_SIDE_RIGHT, T)) return 1;
        worst = std::max(worst, length(T[2]));
    }
    *M = worst;
    return 0;
}

// The largest |T_uu|, |T_uv|, |T_vv| of T = S + f D on a (2 Pu + 1) x
// (2 Pv + 1) grid of the patches mapped onto the unit square.
short patch_bounds(Surface *S, SurfaceFunction *f, Surface *D, long Pu, long Pv, Point **table,
                   double *Muu, double *Muv, double *Mvv) {
    // All three patches must be mapped alike, because they are evaluated together at the same (s,
    // t).
    U_surkts(S, KW_DIR_UV, UNITSQUARE);
    U_sfnkts(f, KW_DIR_UV, UNITSQUARE);
    U_surkts(D, KW_DIR_UV, UNITSQUARE);
    *Muu = *Muv = *Mvv = 0.0;
    const long su = 2 * Pu;
    const long sv = 2 * Pv;
    for (long l = 0; l <= su; ++l) {
        const double s = l == su ? 1.0 : static_cast<double>(l) / static_cast<double>(su);
        for (long k = 0; k <= sv; ++k) {
            const double t = k == sv ? 1.0 : static_cast<double>(k) / static_cast<double>(sv);
            // The first index of table is the order in u, the second the order in v, so [2][0],
            // [1][1] and [0][2] are the three second derivatives. The caller supplies the table
            // once and each evaluation overwrites it.
            if (N_surfod(S, s, t, f, D, KW_SIDE_RIGHT, KW_SIDE_RIGHT, table)) return 1;
            *Muu = std::max(*Muu, length(table[2][0]));
            *Muv = std::max(*Muv, length(table[1][1]));
            *Mvv = std::max(*Mvv, length(table[0][2]));
        }
    }
    return 0;
}

}  // namespace

extern "C" {

// Refined copies are cut into pieces only to find the sample counts; the samples themselves come
// from the whole copies and go to fit_curve_samples. Working data stays on the local stack, while
// the result is built on the caller's.
short N_appfoc(Curve *curve, CurveFunction *f, Curve *direction, short p, short method,
               double tol, Curve *out, AllocationStack *stack) {
    static const char *const name = "N_APPFOC";
    LocalStack local;
    // The base curve alone decides this; the direction field is not consulted.
    const bool two_d = !U_iscur3(curve);
    Triple<Curve, CurveFunction> c;
    if (local_copies(curve, f, direction, local, c)) return 1;
    const long P = std::max({c.K.p, c.f.p, c.D.p});
    double F = 0.0;
    // The tolerance is checked before the degree, so when both are bad the tolerance error is the
    // one reported.
    if (sample_factor(tol, sample_exponent(p), name, &F) || check_result_degrees(p, p, name))
        return 1;
    Curve **Kp = nullptr, **Dp = nullptr;
    CurveFunction **fp = nullptr;
    long lastK = -1, lastf = -1, lastD = -1;
    if (N_toocdc(&c.K, &Kp, &lastK, local) || N_toocfd(&c.f, &fp, &lastf, local) ||
        N_toocdc(&c.D, &Dp, &lastD, local))
        return 1;
    // The three decompositions are walked with one index below, so they must have the same number
    // of pieces.
    if (lastK != lastf || lastK != lastD) return fail(KW_ERR_KNOTS, name);
    long *counts = S_geti1d(lastK, local);
    if (!counts) return 1;
    for (long i = 0; i <= lastK; ++i) {
        double M = 0.0;
        if (piece_bound(Kp[i], fp[i], Dp[i], P, &M)) return 1;
        // Example: p = 3 and tol = 0.001 give F of about 10.47 and a floor of 6. M = 80 has
        // sqrt(80/8) = 3.16, below the floor, so the count is ceil(62.8) = 63; M = 800 has
        // sqrt(100) = 10 and gives 105.
        if (count_as_long(sample_count(F, 2.0 * p, curve_bound_term(M)), name, &counts[i]))
            return 1;
    }
    long N = 0;
    // Both checks come before the parameter and point arrays are allocated, so an excessive
    // request ends here and not in a huge allocation.
    if (total_count(counts, lastK, name, &N) || check_segment_cap(counts, lastK, name)) return 1;
    double *t = nullptr;
    // The knots of K serve for f and D as well, since all three were refined to common knots.
    if (curve_parameters(&c.K, counts, lastK, N, name, local, &t)) return 1;
    Point *points = S_getp1d(N, local);
    if (!points) return 1;
    // The whole copies are evaluated here, because piece_bound has mapped the pieces onto [0, 1]
    // and they no longer match the parameters in t.
    for (long k = 0; k <= N; ++k) {
        Point Kt, Dt;
        double ft = 0.0;
        if (N_curevn(&c.K, t[k], KW_SIDE_RIGHT, &Kt) || N_cfnevn(&c.f, t[k], KW_SIDE_RIGHT, &ft) ||
            N_curevn(&c.D, t[k], KW_SIDE_RIGHT, &Dt))
            return 1;
        G_vecpfv(Kt, ft, Dt, &points[k]);
    }
    CurveFitPlan plan{p, method, false, two_d, tol, true, knot_range(&c.K)};
    return fit_curve_samples(points, t, N, plan, nullptr, nullptr, out, stack, local);
}

// Follows the same path as N_appfoc in two directions, with one count per patch that span_counts
// reduces to one per u span and one per v span, so that the samples form a full grid.
short N_appfos(Surface *surface, SurfaceFunction *f, Surface *direction, short p, short q,
               short method, double tol, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_APPFOS";
    LocalStack local;
    Triple<Surface, SurfaceFunction> c;
    if (local_copies(surface, f, direction, local, c)) return 1;
    const long Pu = std::max({c.K.p, c.f.p, c.D.p});
    const long Pv = std::max({c.K.q, c.f.q, c.D.q});
    // A single linear direction is enough to select the larger exponent for the whole grid. For
    // tol = 0.0001 that means F = 100 instead of about 15.8.
    const double e = (p == 1 || q == 1) ? kLinearExponent : kDisplacedSurfaceExponent;
    double F = 0.0;
    if (sample_factor(tol, e, name, &F) || check_result_degrees(p, q, name)) return 1;
    // A patch has one count for both directions, so the larger degree sets the floor: p = 3 and q
    // = 2 give 6.
    const double floor = 2.0 * std::max(p, q);
    Surface ***Sp = nullptr, ***Dp = nullptr;
    SurfaceFunction ***fp = nullptr;
    long su = -1, sv = -1, fu = -1, fv = -1, du = -1, dv = -1;
    if (N_toosdc(&c.K, &Sp, &su, &sv, local) || N_toosfd(&c.f, &fp, &fu, &fv, local) ||
        N_toosdc(&c.D, &Dp, &du, &dv, local))
        return 1;
    // The lambda below indexes all three patch arrays with the same (i, j), so their extents must
    // agree.
    if (su != fu || su != du || sv != fv || sv != dv) return fail(KW_ERR_KNOTS, name);
    Point **table = S_getp2d(2, 2, local);
    if (!table) return 1;
    // The returns are cast to short because a lambda without a declared return type needs the same
    // type in each return.
    auto count = [&](long i, long j, double *cnt) {
        double Muu = 0.0, Muv = 0.0, Mvv = 0.0;
        if (patch_bounds(Sp[i][j], fp[i][j], Dp[i][j], Pu, Pv, table, &Muu, &Muv, &Mvv))
            return short(1);
        *cnt = sample_count(F, floor, patch_bound_term(Muu, Muv, Mvv));
        return short(0);
    };
    long *cu = nullptr, *cv = nullptr;
    long Nu = 0, Nv = 0;
    // Example: patch counts {5, 9} in the first u span and {7, 6} in the second give cu = {9, 7}
    // and cv = {7, 9}, so Nu = Nv = 16.
    if (span_counts(su, sv, count, name, local, &cu, &cv, &Nu, &Nv)) return 1;
    double *us = nullptr, *vs = nullptr;
    if (grid_parameters(&c.K, cu, su, Nu, cv, sv, Nv, name, local, &us, &vs)) return 1;
    Point **gridS = S_getp2d(Nu, Nv, local);
    if (!gridS) return 1;
    Point **gridD = S_getp2d(Nu, Nv, local);
    if (!gridD) return 1;
    double **values = S_getr2d(Nu, Nv, local);
    if (!values) return 1;
    if (N_surevg(&c.K, us, vs, Nu, Nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, gridS) ||
        N_sfnevg(&c.f, us, vs, Nu, Nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, values) ||
        N_surevg(&c.D, us, vs, Nu, Nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, gridD))
        return 1;
    // The sums overwrite gridS, which from here on holds the displaced points and no longer the
    // base surface.
    for (long a = 0; a <= Nu; ++a)
        for (long b = 0; b <= Nv; ++b)
            G_vecpfv(gridS[a][b], values[a][b], gridD[a][b], &gridS[a][b]);
    const KnotVector *U = c.K.uknt;
    const KnotVector *V = c.K.vknt;
    // The rectangle is read from the refined base copy, whose knots also gave us and vs, so the
    // grid and the range passed to the fit agree.
    const ParameterRectangle R{U->U[0], U->U[U->m], V->U[0], V->U[V->m]};
    return fit_surface_grid(gridS, us, vs, Nu, Nv, p, q, method, tol, R, out, stack, local);
}

}  // extern "C"
