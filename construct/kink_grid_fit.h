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
};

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
// keeps the sample parameters.
short kink_grid_fit(Surface *surface, const NormalValues &what, const long *countU,
                    long lastU, const long *countV, long lastV, const KinkFitPlan &plan,
                    Surface *out, AllocationStack *stack);

}  // namespace knotwork::detail

#endif
