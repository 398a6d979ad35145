// The sample count of one Bezier patch of an offset surface: one interval
// for a patch narrower than a fraction of the surface's range, else the
// derivative-bound count of the offset, cut to the patch cap and then to
// the area count of the patch's net moved along its normals.
#ifndef KNOTWORK_CONSTRUCT_OFFSET_SURFACE_COUNTS_H
#define KNOTWORK_CONSTRUCT_OFFSET_SURFACE_COUNTS_H

#include "core/internal.h"

namespace knotwork::detail {

// Patches at most this fraction of the surface's range wide get one interval.
constexpr double kNarrowPatchFraction = 5e-5;

// Largest number of grid points of a sampled offset surface.
constexpr double kOffsetGridLimit = 1000000.0;

// The offset fitted at the sample parameters is measured after the fit:
// its first round samples the patch counts halved this often (they ask
// for far more samples than a smooth offset needs), and each further
// round grows them by the rate the measures show ...
constexpr int kOffsetCoarseRounds = 3;
// ... for at most this many rounds more; each round past the patch
// counts halves the knot removal tolerance.
constexpr int kOffsetFinerRounds = 6;
// The share of the tolerance the knot removal of those rounds may take:
// the rest is left to the fit between the samples.
constexpr double kOffsetRemovalShare = 0.5;
// Points measured inside each interval between two samples: the error of
// an interpolant on a coarse grid peaks off the midpoints.
constexpr int kOffsetInnerChecks = 1;
// A round is taken when it is within this share of the tolerance at the
// points measured, leaving the rest for the points between them.
constexpr double kOffsetAcceptShare = 0.8;

// The count of patch (its own knots, not yet re-ranged) of a surface whose
// parameter widths are widthU and widthV, at offset distance d, with
// F = (1/tol)^e and the given floor. The patch is re-ranged onto the unit
// square and, on the area path, its net is moved. 0, or 1 with the error
// of the bound or of both normal evaluations.
short offset_patch_count(Surface *patch, double widthU, double widthV, double d, double F,
                         double floor, double tol, double *count);

}  // namespace knotwork::detail

#endif
