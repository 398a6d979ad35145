// Approximation of curves and surfaces by derivative bounds: the input is
// sampled as densely as the second derivatives of its Bezier segments or
// patches ask for the tolerance, and the samples are interpolated and thinned
// by knot removal (N_appgca, N_appgsa), or handed to the tolerance fit on a
// shared knot vector (N_appgck).

#include <algorithm>

#include "construct/derivative_bound_sampling.h"
#include "construct/sample_fits.h"

namespace {

using namespace knotwork::detail;

short curve_bound(Curve *segment, double *M) { return N_curbsd(segment, M); }

// Parameters t[0..N] and points of a curve sampled by its derivative bounds
// with the floor p; 2-D points get z = 0.
struct CurveSamples {
    double *t = nullptr;
    Point *points = nullptr;
    long N = 0;
};

short evaluate_samples(Curve *curve, CurveSamples &s, AllocationStack *local) {
    s.points = S_getp1d(s.N, local);
    if (!s.points) return 1;
    const bool two_d = !U_iscur3(curve);
    for (long k = 0; k <= s.N; ++k) {
        if (N_curevn(curve, s.t[k], KW_SIDE_RIGHT, &s.points[k])) return 1;
        if (two_d) s.points[k].z = 0.0;
    }
    return 0;
}

// check_degree: refuse a degree outside 1..DMAX here (N_appgck leaves that
// to its fit).
short sample_curve(Curve *curve, double tol, short p, bool check_degree, const char *name,
                   AllocationStack *local, CurveSamples &s) {
    double F = 0.0;
    if (sample_factor(tol, sample_exponent(p), name, &F)) return 1;
    if (check_degree && check_result_degrees(p, p, name)) return 1;
    long *counts = nullptr;
    long last = -1;
    if (segment_counts(curve, F, p, curve_bound, name, local, &counts, &last, &s.N) ||
        check_segment_cap(counts, last, name))
        return 1;
    if (curve_parameters(curve, counts, last, s.N, name, local, &s.t)) return 1;
    return evaluate_samples(curve, s, local);
}

// The bound of one Bezier patch (re-ranged onto the unit square), capped by
// the area of its net once the count reaches the cap.
short patch_count(Surface *patch, double F, double floor, double tol, double *count) {
    U_surkts(patch, KW_DIR_UV, UNITSQUARE);
    double Muu = 0.0, Muv = 0.0, Mvv = 0.0;
    if (N_surbsd(patch, &Muu, &Muv, &Mvv)) return 1;
    double c = sample_count(F, floor, patch_bound_term(Muu, Muv, Mvv));
    if (c >= kPatchCountCap) {
        double A = 0.0, meanU = 0.0, meanV = 0.0;
        N_gprsme(patch, &A, &meanU, &meanV);
        c = area_capped_count(c, A, tol);
    }
    *count = c;
    return 0;
}

// The grid path: counts per patch, span counts, the grid, the fit.
short grid_approximation(Surface *surface, double F, double floor, double tol, short p,
                         short q, short method, ParameterRectangle R, Surface *out,
                         AllocationStack *stack, AllocationStack *local, const char *name) {
    Surface ***patches = nullptr;
    long lastU = -1, lastV = -1;
    if (N_toosdc(surface, &patches, &lastU, &lastV, local)) return 1;
    long *cu = nullptr, *cv = nullptr;
    long Nu = 0, Nv = 0;
    auto count = [&](long i, long j, double *c) {
        return patch_count(patches[i][j], F, floor, tol, c);
    };
    if (span_counts(lastU, lastV, count, name, local, &cu, &cv, &Nu, &Nv)) return 1;
    double *us = nullptr, *vs = nullptr;
    if (grid_parameters(surface, cu, lastU, Nu, cv, lastV, Nv, name, local, &us, &vs)) return 1;
    Point **grid = S_getp2d(Nu, Nv, local);
    if (!grid) return 1;
    if (N_surevg(surface, us, vs, Nu, Nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, grid)) return 1;
    return fit_surface_grid(grid, us, vs, Nu, Nv, p, q, method, tol, R, out, stack, local);
}

// The ruled path of a surface linear in one direction: the two boundary
// curves across the linear direction are sampled on shared parameters,
// fitted with degree `deg`, joined by a ruled surface, and the linear
// direction is raised to degree `raise_to`. across is the direction of the
// boundary curves (1 along u, 2 along v).
short ruled_approximation(Surface *surface, double F, double floor, short across, short deg,
                          short raise_to, ParameterRectangle R, Surface *out,
                          AllocationStack *stack, AllocationStack *local, const char *name) {
    const bool along_v = across == KW_DIR_V;
    KnotVector *linear = along_v ? surface->uknt : surface->vknt;
    KnotVector *spans = along_v ? surface->vknt : surface->uknt;
    const short span_degree = along_v ? surface->q : surface->p;
    Curve *bounds[2];
    long *counts[2] = {nullptr, nullptr};
    long last[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        bounds[k] = S_getcus(local);
        if (!bounds[k]) return 1;
        U_inicur(bounds[k]);
        const double at = k == 0 ? linear->U[0] : linear->U[linear->m];
        if (N_tooscx(surface, at, across, bounds[k], local)) return 1;
        long N = 0;
        if (segment_counts(bounds[k], F, floor, curve_bound, name, local, &counts[k], &last[k],
                           &N))
            return 1;
    }
    if (last[0] != last[1]) return fail(KW_ERR_KNOTS, name);
    for (long j = 0; j <= last[0]; ++j) counts[0][j] = std::max(counts[0][j], counts[1][j]);
    long N = 0;
    if (total_count(counts[0], last[0], name, &N)) return 1;
    double *t = S_getr1d(N, local);
    if (!t) return 1;
    if (place_parameters(spans, span_degree, counts[0], last[0], name, t)) return 1;
    KnotVector *knots = S_getknt(N + deg + 1, local);
    if (!knots) return 1;
    N_fitkni(t, N, deg, knots);
    Point *points = S_getp1d(N, local);
    if (!points) return 1;
    Curve *fits[2];
    for (int k = 0; k < 2; ++k) {
        for (long i = 0; i <= N; ++i)
            if (N_curevn(bounds[k], t[i], KW_SIDE_RIGHT, &points[i])) return 1;
        fits[k] = S_getcus(local);
        if (!fits[k]) return 1;
        U_inicur(fits[k]);
        if (N_fitciu(points, N, KW_DATA_POINTS, t, knots, deg, fits[k], local)) return 1;
    }
    // The linear direction is the one the boundary curves do not run along.
    const short linear_dir = along_v ? KW_DIR_U : KW_DIR_V;
    U_inisur(out);
    if (N_cmsrls(fits[0], fits[1], linear_dir, out, local, stack)) return 1;
    U_surkts(out, linear_dir, R);
    if (raise_to > 1 && N_toosde(out, raise_to - 1, linear_dir, out, stack, stack)) return 1;
    return 0;
}

}  // namespace

extern "C" {

short N_appgca(Curve *curve, double tol, short p, short method, short endDerivatives, Curve *out,
               AllocationStack *stack) {
    static const char *const name = "N_APPGCA";
    LocalStack local;
    CurveSamples s;
    if (sample_curve(curve, tol, p, true, name, local, s)) return 1;
    const bool ends = endDerivatives == 1;
    CurveFitPlan plan{p, method, ends, !U_iscur3(curve), tol, false, knot_range(curve)};
    CurveEnds context{curve, method != kOwnParameters ? CurveEnds::kCurveLength : CurveEnds::kRaw,
                      0.0};
    return fit_curve_samples(s.points, s.t, s.N, plan, curve_end_derivatives, &context, out,
                             stack, local);
}

short N_appgck(Curve *curve, double tol, short p, short endTangents, short unitTangents,
               short refine, KnotVector **shared, Curve *out, AllocationStack *curveStack,
               AllocationStack *knotStack) {
    static const char *const name = "N_APPGCK";
    LocalStack local;
    CurveSamples s;
    if (sample_curve(curve, tol, p, false, name, local, s)) return 1;
    const bool two_d = !U_iscur3(curve);
    Point D0{0, 0, 0};
    Point D1{0, 0, 0};
    const bool ends = endTangents == 1;
    if (ends) {
        CurveEnds context{curve, unitTangents == 1 ? CurveEnds::kCurveLength : CurveEnds::kRaw,
                          0.0};
        if (curve_end_derivatives(&context, &D0, &D1)) return 1;
    }
    U_inicur(out);
    // Tangent mode 2: the tangents are used exactly as passed.
    if (N_fitcek(s.points, s.N, p, ends ? &D0 : nullptr, ends ? &D1 : nullptr, 2, tol, shared,
                 refine, out, curveStack, knotStack))
        return 1;
    if (two_d) U_cur3t2(out);
    if (out->pol->n < s.N && U_curcmp(out, curveStack)) return 1;
    return 0;
}

short N_appgsa(Surface *surface, double tol, short p, short q, short method, Surface *out,
               AllocationStack *stack) {
    static const char *const name = "N_APPGSA";
    LocalStack local;
    const KnotVector *U = surface->uknt;
    const KnotVector *V = surface->vknt;
    const bool linear_u = surface->net->n == 1 && surface->p == 1;
    const bool linear_v = surface->net->m == 1 && surface->q == 1;
    double e = kCurveExponent;
    if (linear_u)
        e = sample_exponent(q);
    else if (linear_v)
        e = sample_exponent(p);
    else if (p == 1 || q == 1)
        e = kLinearExponent;
    double F = 0.0;
    if (sample_factor(tol, e, name, &F) || check_result_degrees(p, q, name)) return 1;
    const double floor = std::max(p, q);
    const ParameterRectangle R{U->U[0], U->U[U->m], V->U[0], V->U[V->m]};
    if (method == kOwnParameters && (linear_u || linear_v)) {
        // Linear in v (also when linear in both): boundary curves along u.
        if (linear_v) {
            if (ruled_approximation(surface, F, floor, KW_DIR_U, p, q, R, out, stack, local,
                                    name))
                return 1;
        } else if (ruled_approximation(surface, F, floor, KW_DIR_V, q, p, R, out, stack, local,
                                       name)) {
            return 1;
        }
        return finish_surface(out, tol, out->net->n, out->net->m, method, R, stack);
    }
    return grid_approximation(surface, F, floor, tol, p, q, method, R, out, stack, local, name);
}

}  // extern "C"
