// The loop stage of the trimmed-surface tessellation: trim loops to closed
// polylines in the rescaled parameter domain with their bounding boxes.
#ifndef KNOTWORK_TESSELLATE_LOOP_STAGE_H
#define KNOTWORK_TESSELLATE_LOOP_STAGE_H

#include "knotwork.h"

namespace knotwork::detail {

// The loop polylines of all regions, indexed [r][l]: loop 0 of a region is
// its outer loop, loop l >= 1 its hole l - 1. Every array lives on the
// stack given to build_loop_polylines.
struct LoopPolylines {
    double ***U = nullptr;     // u arrays, point last repeating point 0 (outer loops)
    double ***V = nullptr;     // v arrays
    long **last = nullptr;     // highest point index per loop
    long *loopLast = nullptr;  // highest loop index per region
    double **umin = nullptr, **umax = nullptr, **vmin = nullptr, **vmax = nullptr;
};

// Builds the loops of the regions 0..R: every trim curve (pieces of outer
// loops split at their corner knots) through N_tesptc with the chord
// tolerance, straight pieces on the domain boundary replaced by detours
// 30 t outside it, outer-loop points within 7 t of the boundary snapped onto
// it, then everything mapped from the surface's knot ranges onto
// [0, TES_LENU] x [0, TES_LENV] with outside points placed 3.1 t' outside
// (t' = t max(TES_LENU, TES_LENV)). Where chords of two loops of a region
// cross, the loop of the longer chord is made again with a quarter of its
// chord tolerance (up to six times, not below MTOL, until it gains no
// points) before the snapping. After the rescaling, where loops of a region
// still cross or come within 5 t' of one another (other than at a shared
// point), the points on the wrong side of another loop or that close to it
// are moved 10 t' onto the region's side. The caller has checked that the
// knot ranges can be divided by. Errors under "N_TESSUR": 17 an unusable
// piece polyline or loops whose chords still cross, 19 a loop of fewer than
// four points; callee errors pass up.
short build_loop_polylines(Surface *surface, Curve ***outer, Curve ****holes, long R,
                           const long *outerLast, const long *holeLast,
                           long *const *holeCurveLast, double chordTol, double t,
                           LoopPolylines *out, AllocationStack *stack);

}  // namespace knotwork::detail

#endif
