// Offset of a surface at a signed distance along its unit normal
// (N_apposs): planes exactly as a bilinear patch, surfaces of revolution by
// revolving the offset of their generatrix, any other surface sampled by the
// offset's derivative bounds, interpolated and thinned by knot removal.
//
// Fitted at the sample parameters, the offset is also measured: it starts
// from far fewer samples than the bounds ask for, keeps the input's knot
// lines of low continuity as joints, and grows the samples until the fit is
// within the tolerance of S + d N between them (see kink_grid_fit.h).

#include <algorithm>
#include <cmath>

#include "construct/derivative_bound_sampling.h"
#include "construct/kink_grid_fit.h"
#include "construct/offset_surface_counts.h"
#include "construct/sample_fits.h"

namespace knotwork::detail {

short offset_patch_count(Surface *patch, double widthU, double widthV, double d, double F,
                         double floor, double tol, double *count) {
    const KnotVector *U = patch->uknt;
    const KnotVector *V = patch->vknt;
    if (U->U[U->m] - U->U[0] <= kNarrowPatchFraction * widthU ||
        V->U[V->m] - V->U[0] <= kNarrowPatchFraction * widthV) {
        *count = 1.0;
        return 0;
    }
    U_surkts(patch, KW_DIR_UV, UNITSQUARE);
    double Muu = 0.0, Muv = 0.0, Mvv = 0.0;
    if (N_surbod(patch, d, &Muu, &Muv, &Mvv)) return 1;
    const double c = sample_count(F, floor, patch_bound_term(Muu, Muv, Mvv));
    if (c < kPatchCountCap) {
        *count = c;
        return 0;
    }
    // The net moved by d along the normals at the Greville-like positions
    // (k / ps, l / qs), each control point keeping its weight. All normals
    // are taken before any control point moves, so that each is a normal
    // of the patch itself.
    const short ps = patch->p;
    const short qs = patch->q;
    // N_toosdc gives patches of degrees 1..28 only.
    if (ps < 1 || qs < 1 || ps > kMaxDegree || qs > kMaxDegree)
        return fail(KW_ERR_DEGREE, "N_APPOSS");
    Point normals[kMaxDegree + 1][kMaxDegree + 1];
    for (short k = 0; k <= ps; ++k)
        for (short l = 0; l <= qs; ++l) {
            const double u = std::min(static_cast<double>(k) / ps, 1.0);
            const double v = std::min(static_cast<double>(l) / qs, 1.0);
            Point P, Tu, Tv;
            Point &n = normals[k][l];
            if (N_surnor(patch, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P, &Tu, &Tv, &n) &&
                N_surnrp(patch, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P, &Tu, &Tv, &n))
                return 1;
        }
    for (short k = 0; k <= ps; ++k)
        for (short l = 0; l <= qs; ++l) {
            const Point &n = normals[k][l];
            ControlPoint &Q = patch->net->Pw[k][l];
            Point E;
            double w = 0.0;
            A_mapcpt(Q, &E, &w);
            G_vecpfv(E, d, n, &E);
            A_weight(w, E, &Q);
        }
    double A = 0.0, meanU = 0.0, meanV = 0.0;
    N_gprsme(patch, &A, &meanU, &meanV);
    *count = area_capped_count(kPatchCountCap, A, tol);
    return 0;
}

}  // namespace knotwork::detail

namespace {

using namespace knotwork::detail;

short offset_plane(const Point &P00, const Point &Pn0, const Point &Pnm, const Point &P0m,
                   double d, Surface *out, AllocationStack *stack) {
    Point E1, E2, n;
    G_vecdif(Pn0, P00, &E1);
    G_vecdif(P0m, P00, &E2);
    G_veccro(E1, E2, &n);
    if (G_vecnip(&n)) return 1;
    Point Q[4] = {P00, Pn0, P0m, Pnm};
    for (Point &P : Q) G_vecpfv(P, d, n, &P);
    U_inisur(out);
    return N_cmsbil(out, stack, Q[0], Q[1], Q[2], Q[3]);
}

// The generatrix plane normal f turned so that f x C' points along
// S_u x S_v, C' the derivative along the generatrix: the generatrix offset
// by d along f x C' then lies at S + d N. The generatrix is the iso-curve
// at the start of the circles; the surface is read at a few points along
// it and the one where the two directions are the most decisive settles
// the sign (points where the normal is not defined, such as an apex on
// the axis, are skipped, and their reports are not kept; an exhausted heap
// is passed on).
short orient_generatrix_normal(Surface *surface, bool along_u, Point *f) {
    const KnotVector *U = surface->uknt;
    const KnotVector *V = surface->vknt;
    const ErrorState saved = NERR;
    double best = 0.0;
    for (int k = 1; k < 8; ++k) {
        const double s = k / 8.0;
        const double u = along_u ? U->U[0] + s * (U->U[U->m] - U->U[0]) : U->U[0];
        const double v = along_u ? V->U[0] : V->U[0] + s * (V->U[V->m] - V->U[0]);
        Point P, Tu, Tv, n;
        if (N_surnor(surface, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P, &Tu, &Tv, &n)) {
            if (NERR.code == KW_ERR_MEMORY) return 1;
            continue;
        }
        const Point &g = along_u ? Tu : Tv;
        const Point w{f->y * g.z - f->z * g.y, f->z * g.x - f->x * g.z, f->x * g.y - f->y * g.x};
        const double size = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        if (!(size > 0.0)) continue;
        const double c = (w.x * n.x + w.y * n.y + w.z * n.z) / size;
        if (std::fabs(c) > std::fabs(best)) best = c;
    }
    NERR = saved;
    if (best < 0.0) *f = Point{-f->x, -f->y, -f->z};
    return 0;
}

// A surface of revolution: the generatrix offset in its plane, revolved.
short offset_revolution(Surface *surface, Curve *generatrix, short kind, short direction, Point f,
                        const Point &axisPoint, const Point &axis, double sweep, double d, short p,
                        short q, short method, double tol, Surface *out, AllocationStack *stack,
                        AllocationStack *local) {
    const bool line = kind == 6 || kind == 7;
    const bool along_u = line ? direction == KW_SHAPE_DIR_U : direction == KW_SHAPE_DIR_V;
    const short degree = line ? 1 : (along_u ? p : q);
    if (orient_generatrix_normal(surface, along_u, &f)) return 1;
    Curve offset;
    U_inicur(&offset);
    if (N_appocs(generatrix, d, degree, 0, method, tol, &offset, f, local)) return 1;
    U_inisur(out);
    if (N_cmsrev(&offset, sweep, KW_CIRCLE_QUADRATIC, out, stack, axisPoint, axis)) return 1;
    if (along_u && U_swapuv(out, stack)) return 1;
    return 0;
}

// The offset of a surface that is C^k across a knot line is C^(k - 1)
// there; a fit of degree p is C^(p - 1) across its simple knots, and an
// interpolant of it converges slowly where the offset is less smooth than
// that, so such lines are joints of the fit (C1 lines at least).
short offset_joint_continuity(short p) { return static_cast<short>(std::max(1, p - 1)); }

short offset_sampled(Surface *surface, double d, short p, short q, short method, double tol,
                     Surface *out, AllocationStack *stack, AllocationStack *local,
                     const char *name) {
    const double e = (p == 1 || q == 1) ? kLinearExponent : kCurveExponent;
    double F = 0.0;
    if (sample_factor(tol, e, name, &F) || check_result_degrees(p, q, name)) return 1;
    const double floor = 2.0 * std::max(p, q);
    const KnotVector *U = surface->uknt;
    const KnotVector *V = surface->vknt;
    const double widthU = U->U[U->m] - U->U[0];
    const double widthV = V->U[V->m] - V->U[0];
    Surface ***patches = nullptr;
    long lastU = -1, lastV = -1;
    if (N_toosdc(surface, &patches, &lastU, &lastV, local)) return 1;
    auto count = [&](long i, long j, double *c) {
        return offset_patch_count(patches[i][j], widthU, widthV, d, F, floor, tol, c);
    };
    long *cu = nullptr, *cv = nullptr;
    long Nu = 0, Nv = 0;
    if (span_counts(lastU, lastV, count, name, local, &cu, &cv, &Nu, &Nv)) return 1;
    limit_grid(cu, lastU, cv, lastV, surface->p, surface->q, kOffsetGridLimit, &Nu, &Nv);
    const ParameterRectangle R{U->U[0], U->U[U->m], V->U[0], V->U[V->m]};
    const KinkFitPlan plan{p,
                           q,
                           offset_joint_continuity(p),
                           offset_joint_continuity(q),
                           tol,
                           kOffsetRemovalShare * tol,
                           kOffsetAcceptShare * tol,
                           kOffsetCoarseRounds,
                           kOffsetFinerRounds,
                           true,
                           floor,
                           kOffsetInnerChecks,
                           kOffsetGridLimit,
                           name,
                           method,
                           R};
    if (method == kOwnParameters)
        return kink_grid_fit(surface, NormalValues{true, d}, cu, lastU, cv, lastV, plan, out,
                             stack);
    // The method's fit of the full grid first; it stands when it keeps tol
    // between the samples too, else the measured rounds with the input's
    // joints take over.
    double *us = nullptr, *vs = nullptr;
    if (grid_parameters(surface, cu, lastU, Nu, cv, lastV, Nv, name, local, &us, &vs)) return 1;
    double *su = S_getr1d(Nu, local);
    double *sv = su ? S_getr1d(Nv, local) : nullptr;
    Point **grid = sv ? S_getp2d(Nu, Nv, local) : nullptr;
    if (!grid || normal_values(surface, NormalValues{true, d}, us, Nu, vs, Nv, grid, local))
        return 1;
    std::copy(us, us + Nu + 1, su);
    std::copy(vs, vs + Nv + 1, sv);
    const ErrorState entry = NERR;
    Surface fit;
    if (fit_surface_grid(grid, us, vs, Nu, Nv, p, q, method, tol, R, &fit, local, local)) return 1;
    // us, vs now hold the method's parameters, 0 to 1; the fit's knots run
    // over R.
    const double *FU = fit.uknt->U, *FV = fit.vknt->U;
    const double au = FU[0], bu = FU[fit.uknt->m] - FU[0];
    const double av = FV[0], bv = FV[fit.vknt->m] - FV[0];
    for (long i = 0; i <= Nu; ++i) us[i] = au + bu * us[i];
    for (long j = 0; j <= Nv; ++j) vs[j] = av + bv * vs[j];
    double worst = 0.0;
    if (fit_deviation(surface, NormalValues{true, d}, &fit, su, us, Nu, sv, vs, Nv,
                      kOffsetInnerChecks, plan.accept, local, &worst))
        return 1;
    if (worst <= plan.accept) {
        U_inisur(out);
        if (U_surcop(&fit, out, stack)) return 1;
        NERR = entry;
        return 0;
    }
    return kink_grid_fit(surface, NormalValues{true, d}, cu, lastU, cv, lastV, plan, out, stack);
}

}  // namespace

extern "C" {

short N_apposs(Surface *surface, double d, short p, short q, short method, double shapeTol,
               double tol, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_APPOSS";
    if (!std::isfinite(d)) return fail(KW_ERR_ARGUMENT, name);
    // A shape tolerance that is not a number would pass every shape test.
    if (std::isnan(shapeTol)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    Curve *A = nullptr, *B = nullptr;
    Point P1, P2, P3, P4, P5, P6;
    double D1 = 0.0, D2 = 0.0, D3 = 0.0, D4 = 0.0, D5 = 0.0;
    short kind = KW_SHAPE_NONE, direction = KW_SHAPE_DIR_NONE;
    if (N_surtyp(surface, shapeTol, &A, &B, &P1, &P2, &P3, &P4, &P5, &P6, &D1, &D2, &D3, &D4,
                 &D5, &kind, &direction, local))
        return 1;
    if (kind == KW_SHAPE_PLANE) return offset_plane(P1, P2, P3, P4, d, out, stack);
    if (kind >= KW_SHAPE_REVOLUTION_FIRST && kind <= KW_SHAPE_REVOLUTION_LAST &&
        !G_arepos(P3, ZERO))
        return offset_revolution(surface, A, kind, direction, P3, P1, P2, D4, d, p, q, method, tol,
                                 out, stack, local);
    return offset_sampled(surface, d, p, q, method, tol, out, stack, local, name);
}

}  // extern "C"
