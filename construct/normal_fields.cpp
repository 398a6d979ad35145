// Approximation of the unit normal field of a surface (N_appsun): a
// non-rational surface whose values are, within the tolerance, the unit
// normals of the input, sampled by bounds on the normal's second
// derivatives, interpolated and thinned by knot removal.
//
// Where the input is only C1 (or C0) across a knot line, its unit normal
// has a kink there that the bounds inside the patches cannot see: those
// lines are knots of multiplicity p (q) of the fit, with a sample on them.
// The finished field is measured against the unit normal at the samples and
// between them; a miss is sampled twice as densely and removed with half
// the tolerance, a few times, before the call gives up.

#include <algorithm>
#include <cmath>

#include "construct/derivative_bound_sampling.h"
#include "construct/kink_grid_fit.h"
#include "construct/sample_fits.h"
#include "core/internal.h"

namespace {

// Rounds of the field: each doubles the samples and halves the removal
// tolerance of the one before.
constexpr int kFieldRounds = 4;
// The largest grid a round may sample.
constexpr double kFieldGridLimit = 1e6;

}  // namespace

extern "C" {

short N_appsun(Surface *surface, double tol, short p, short q, short method, Surface *out,
               AllocationStack *stack) {
    using namespace knotwork::detail;
    static const char *const name = "N_APPSUN";
    LocalStack local;
    const double e = (p == 1 || q == 1) ? kLinearExponent : kCurveExponent;
    double F = 0.0;
    if (sample_factor(tol, e, name, &F) || check_result_degrees(p, q, name)) return 1;
    const double floor = 2.0 * std::max(p, q);
    Surface ***patches = nullptr;
    long lastU = -1, lastV = -1;
    if (N_toosdc(surface, &patches, &lastU, &lastV, local)) return 1;
    auto count = [&](long i, long j, double *c) {
        Surface *patch = patches[i][j];
        U_surkts(patch, KW_DIR_UV, UNITSQUARE);
        double Muu = 0.0, Muv = 0.0, Mvv = 0.0;
        if (N_surbnd(patch, &Muu, &Muv, &Mvv)) return short(1);
        *c = sample_count(F, floor, patch_bound_term(Muu, Muv, Mvv));
        return short(0);
    };
    long *cu = nullptr, *cv = nullptr;
    long Nu = 0, Nv = 0;
    if (span_counts(lastU, lastV, count, name, local, &cu, &cv, &Nu, &Nv)) return 1;
    const KnotVector *U = surface->uknt;
    const KnotVector *V = surface->vknt;
    const ParameterRectangle R{U->U[0], U->U[U->m], V->U[0], V->U[V->m]};
    // The result must give the normal at (u, v) itself, so every method
    // fits at the sample parameters: parameters taken from the chords
    // between the normals would shift each normal to another point.
    if (!(method >= 1 && method <= 4)) {
        double *us = nullptr, *vs = nullptr;
        if (grid_parameters(surface, cu, lastU, Nu, cv, lastV, Nv, name, local, &us, &vs))
            return 1;
        Point **normals = S_getp2d(Nu, Nv, local);
        return normals ? fit_surface_grid(normals, us, vs, Nu, Nv, p, q, method, tol, R, out,
                                          stack, local)
                       : 1;
    }
    // C1 lines are joints; doubled samples each round, measured at the
    // midpoints.
    const KinkFitPlan plan{p,     q,     1, 1, tol, tol, tol, 0, kFieldRounds, false,
                           floor, 1, kFieldGridLimit, name};
    return kink_grid_fit(surface, NormalValues{false, 0.0}, cu, lastU, cv, lastV, plan, out,
                         stack);
}

}  // extern "C"
