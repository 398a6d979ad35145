// Grid fits of values taken along a surface's unit normal (the normal field
// itself, or the offset S + d N), measured after the fit.
//
// Where the input is only C1 (or C0) across a knot line, its unit normal
// has a kink there that bounds inside the patches cannot see; where it is
// C2 the offset is only C1. Knot lines of the input at or below a chosen
// continuity are joints of the fit: knots of multiplicity p (q) with a
// sample on them, the blocks between them interpolated on their own. The
// finished fit is measured against the values at the samples and between
// them; a miss is sampled more densely, a bounded number of times, before
// the call gives up with error 12.
#ifndef KNOTWORK_CONSTRUCT_KINK_GRID_FIT_H
#define KNOTWORK_CONSTRUCT_KINK_GRID_FIT_H

#include "construct/sample_fits.h"
#include "core/internal.h"

namespace knotwork::detail {

// What is fitted at (u, v): the unit normal N of the surface, or the
// offset point S + d N.
struct NormalValues {
    bool offset;  // S + d N instead of N
    double d;     // the offset distance, read when offset is set
};

// How the sampling grows and when a round is taken.
struct KinkFitPlan {
    short p, q;         // degrees of the result
    short break_u;      // u knot lines where the input is at most C^break_u are joints
    short break_v;      // the same for v
    double tol;         // the distance the result keeps from the values
    double removal;     // the knot removal tolerance up to the given counts
    double accept;      // a round is taken when its measure is at most accept (<= tol)
    int coarse_rounds;  // the first round samples the given counts halved this often
    int finer_rounds;   // rounds after those
    bool predict;       // grow the counts by the rate the measures show, not by doubling
    double floor;       // a count below the given one is not taken below min(count, floor)
    int between;        // points measured inside each interval between two samples
    double grid_limit;  // the largest grid of a round; it is measured on a grid at most
                        // (between + 1)^2 times this
    const char *name;   // reporting name
    short method = kOwnParameters;  // ParameterMethod 1..3 of the fit, or kOwnParameters
    ParameterRectangle range{};     // the result's parameter range with a method 1..3
};

// The largest distance between the fit and the values over the samples
// us[0..Nu] x vs[0..Nv] and `between` points evenly inside each interval
// between them, fs[0..Nu] x ft[0..Nv] being the fit's parameters of the
// samples (us, vs themselves when the fit keeps the sample parameters).
// Between samples the fit's parameters are taken linear in the samples';
// where the pair misses `accept`, the value is projected onto the fit and
// the fit's point onto the values by a few Gauss-Newton steps from there,
// and the larger of the two distances counts: both belong to actual points
// of the two surfaces, so the measure bounds the distance both ways at the
// check points. 0, or 1 with NERR set.
short fit_deviation(Surface *surface, const NormalValues &what, Surface *fit, const double *us,
                    const double *fs, long Nu, const double *vs, const double *ft, long Nv,
                    int between, double accept, AllocationStack *local, double *worst);

// The values at us[0..Nu] x vs[0..Nv] into values (Nu + 1 rows of Nv + 1);
// scratch on local. 0, or 1 with the error of N_surngp.
short normal_values(Surface *surface, const NormalValues &what, const double *us, long Nu,
                    const double *vs, long Nv, Point **values, AllocationStack *local);

// Fits the values of surface on the grid given by its span counts
// countU[0..lastU], countV[0..lastV] times a scale: 2^-coarse_rounds in the
// first round (counts rounded up, at least min(count, floor)), then twice
// the scale of the round before, or with plan.predict the growth the last
// two measures ask for (1.25 to 4 times); a scale held at the floor is not
// fitted again. Each round with a scale above 1 halves the knot removal
// tolerance. Every round keeps the joints, removes knots and measures the
// result at the samples and at plan.between points evenly inside each
// interval between them; the first within plan.accept is copied into out
// (set empty, on stack) with NERR as it was found. No round within, or a
// round that would pass the grid limit: 12 under plan.name. The result
// keeps the sample parameters, or with a plan.method of 1..3 is fitted at
// that method's grid parameters (N_fitspa over the round's values), its
// joints at the parameters of the joint samples, measured by
// fit_deviation and finally mapped onto plan.range.
short kink_grid_fit(Surface *surface, const NormalValues &what, const long *countU,
                    long lastU, const long *countV, long lastV, const KinkFitPlan &plan,
                    Surface *out, AllocationStack *stack);

}  // namespace knotwork::detail

#endif
