// The output of the biarc approximation of a curve: a rational quadratic
// whose control points are written chain by chain, grown on the caller's
// stack when it was empty on entry, and the split of one polyline span by
// parameter until the biarcs of its pieces pass their test.
#ifndef KNOTWORK_CONSTRUCT_BIARC_OUTPUT_H
#define KNOTWORK_CONSTRUCT_BIARC_OUTPUT_H

#include "core/internal.h"

namespace knotwork::detail {

// The test of an arc chain against points (the signature of N_appbpe).
using ArcChainTest = short (*)(ControlPoint *arcs, long nb, Point *Q, long k, double tol,
                               short *pass);

struct ArcOutput {
    Curve *out = nullptr;
    AllocationStack *stack = nullptr;  // the caller's stack (growth of an empty output)
    bool grow = false;                 // out was empty on entry
    long room = 0;                     // highest control-point index out can hold
    long written = 0;                  // highest index written so far

    // Copies B[0..nb] to written..written + nb (written itself is not
    // advanced). Past the room an empty output is re-allocated larger; a
    // pre-allocated one gives error 9 under name with nothing written.
    short put(const ControlPoint *B, long nb, const char *name);
};

// The span of `in` from t0 to t1 as biarcs between the curve's points and
// first derivatives at interval ends, halving intervals (left to right)
// until each biarc passes `test` against its two end points within tol;
// passed biarcs are appended to out (written grows). An interval whose
// midpoint rounds onto one of its ends gives error 12 under name. The
// split-stack arrays live on local; their size starts at, and updates,
// *room (it only grows).
short split_span(Curve *in, double t0, double t1, double tol, ArcChainTest test, ArcOutput &out,
                 long *room, AllocationStack *local, const char *name);

}  // namespace knotwork::detail

#endif
