// The new boundary strip of the surface extensions by a distance and to a
// parameter value, built on the control net for a given reflection
// parameter.
#ifndef KNOTWORK_EXTENSION_SURFACE_STRIP_H
#define KNOTWORK_EXTENSION_SURFACE_STRIP_H

#include "extension/curve_pieces.h"

namespace knotwork::detail::ext {

// The frame of the surface extensions: a copy of in turned to its u frame
// (direction v swapped), build(S, R, local) forms the result R from it, R
// is turned back and installed into out by the two-stack frame, then
// after(out, owner) finishes it in place with the stack that owns out. In
// place, a failure leaves the input as it was.
template <class Build, class After>
short extend_in_u_frame(Surface *in, bool along_u, Surface *out, AllocationStack *e,
                        AllocationStack *f, const char *name, const Build &build,
                        const After &after) {
    LocalStack local;
    Surface S, R;
    U_inisur(&S);
    U_inisur(&R);
    if (U_surcop(in, &S, local)) return 1;
    if (!along_u && U_swapuv(&S, local)) return 1;
    if (build(&S, &R, static_cast<AllocationStack *>(local))) return 1;
    if (!along_u && U_swapuv(&R, local)) return 1;
    const rec::Dims2 sizes = rec::dims_of(&R);
    SurfaceTarget result;
    if (result.prepare(in, out, sizes, name, e, f)) return 1;
    rec::for_each_index(sizes, [&](long i, long j) { out->net->Pw[i][j] = R.net->Pw[i][j]; });
    rec::copy_knots(&R, out);
    if (after(out, out == in ? e : f)) {
        result.undo();
        return 1;
    }
    result.commit();
    return 0;
}

// The removals that finish a strip: the construction knot x `inserted`
// times (within 100 MTOL), then the joint knot `joint` times (within MTOL).
struct StripRemovals {
    long inserted = 0;
    double x = 0.0;
    long joint = 0;
};

// Builds into R (on local) the surface S (in the u frame, changed: the
// construction knot is inserted into it) extended across its start
// (start) or end boundary in u. kind: 6 tangent strip with new end knot a6;
// 4 continued boundary polynomial; 3 mirrored with the second-derivative
// adjustment; any other value mirrored. ur is the reflection parameter (the
// new end knot's mirror image about the boundary).
short build_strip(Surface *S, bool start, short kind, double ur, double a6, Surface *R,
                  StripRemovals *plan, const char *name, AllocationStack *local);

// The whole extension of a surface in direction u (along_u) or v: the strip
// built on a working copy, installed into out by the two-stack frame, then
// the removals in place with the stack that owns out. In place, a failure
// leaves the input as it was.
enum class Removals {
    All,        // the inserted knots within 100 MTOL, the joint within MTOL
    KeepJoint,  // the inserted knots only: a mirror image of the piece follows
    None        // none: the strip is only evaluated
};
short extend_surface_strip(Surface *in, bool along_u, bool start, short kind, double ur,
                           double a6, Surface *out, AllocationStack *e, AllocationStack *f,
                           const char *name, Removals removals = Removals::All);

// Adds `times` pieces beyond the chosen end of in (direction u when
// along_u, else v), each column's (row's) piece the mirror image of the
// piece before it, the first the end piece of in from the knot `joint`
// (multiplicity p); the last end knots become `outer` (when it is a
// number). Linear in `times`,
// with no knot removals; in place, a failure leaves the input as it was.
short extend_surface_repeats(Surface *in, bool along_u, bool start, long times, double joint,
                             double outer, Surface *out, AllocationStack *e, AllocationStack *f,
                             const char *name);

// The mirrored extension of a surface in steps: to `first`, on to `second`,
// then `repeats` mirror images of the whole piece before (the last end
// knots `outer` when it is a number); joint receives the end knot of the
// first step.
short surface_mirror_chain(Surface *in, bool along_u, bool start, short kind, double first,
                           double second, long repeats, double outer, Surface *out,
                           AllocationStack *e, AllocationStack *f, const char *name,
                           double *joint);

// The steps the extension to u splits its reach into, capped at 3, and the
// leftover reach of the first step (0 when not split).
short surface_split_steps(const Surface *in, double u, bool along_u, short side, short kind,
                          double *left);

// The surface extension to the parameter u (along u when along_u, else
// v) with the mirrored reaches split into steps, errors under name; an
// unsplit strip skips its knot removals unless tidy (for an evaluation).
short surface_to_parameter(Surface *in, double u, bool along_u, short side, short kind,
                           Surface *out, AllocationStack *e, AllocationStack *f,
                           const char *name, bool tidy = true);

}  // namespace knotwork::detail::ext

#endif
