// The step codes of the region edits (bends, warps): 1 prepares and edits,
// 2 edits again into a separate result from what step 1 handed back, 3
// removes the knots the edit no longer needs. The checks that every edit
// makes of its step code and of the result a step 2 writes into live here.
#ifndef KNOTWORK_SHAPE_EDIT_MODE_H
#define KNOTWORK_SHAPE_EDIT_MODE_H

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/internal.h"

namespace knotwork::detail {

constexpr short kEditPrepare = 1;
constexpr short kEditRepeat = 2;
constexpr short kEditClean = 3;

// Error 13 for a step code other than 1, 2, 3.
inline short check_edit_mode(short mode, const char *name) {
    if (mode < kEditPrepare || mode > kEditClean) return fail(KW_ERR_OPTION, name);
    return 0;
}

// A step 2 writes into a separate result that holds the prepared input's
// layout (the step 1 result or a copy of the prepared input); anything else
// would let the kept indices write past its arrays. Error 14.
inline short check_repeat_target(const Curve *in, const Curve *out, const char *name) {
    if (out == in || out->pol == nullptr || out->knt == nullptr || out->p != in->p ||
        out->pol->n != in->pol->n || out->knt->m != in->knt->m)
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}
inline short check_repeat_target(const Surface *in, const Surface *out, const char *name) {
    if (out == in || out->net == nullptr || out->uknt == nullptr || out->vknt == nullptr ||
        out->p != in->p || out->q != in->q || out->net->n != in->net->n ||
        out->net->m != in->net->m || out->uknt->m != in->uknt->m ||
        out->vknt->m != in->vknt->m)
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// A count of knots to insert that no list could hold: a caller's least
// count above it is held here, so the sizes formed from it stay within a
// long and the list's allocation is refused (error 15).
constexpr long kKnotCountCap = LONG_MAX / 4;

// trunc(share x least) + 1 halvings (share in [0, 1], the part of a range
// inside the knot range), held at kKnotCountCap.
inline long share_of_count(double share, long least) {
    const double k = std::trunc(share * static_cast<double>(least)) + 1.0;
    return k < static_cast<double>(kKnotCountCap) ? static_cast<long>(k) : kKnotCountCap;
}

// The knots to insert so that [a, b] becomes a region of a knot vector of
// degree p: a and b raised to multiplicities ra and rb and `count` halvings
// of the largest intervals between (N_kntrki), listed into X on the stack.
inline short region_knots(KnotVector *knots, short p, double a, double b, long count, long ra,
                          long rb, AllocationStack *stack, KnotVector *X) {
    X->m = std::min(count, kKnotCountCap) + 2L * p + 1;
    X->U = S_getr1d(X->m, stack);
    if (!X->U) return 1;
    return N_kntrki(knots, p, a, b, count, ra, rb, X);
}

// The knot index range a step 3 cleans after an edit of the region whose
// span indices are k1, k2 (degree p, highest control index n): from p + 1
// (k1 < p) or k1 + (p + 1) / 2, to n (k2 > n) or k2 - (p + 2) / 2.
inline long clean_first(long k1, short p) { return k1 < p ? p + 1 : k1 + (p + 1) / 2; }
inline long clean_last(long k2, short p, long n) { return k2 > n ? n : k2 - (p + 2) / 2; }

// True when the curve's control points carry the 2-D marker.
inline bool is_planar_record(const Curve *c) {
    return c->pol->n >= 0 && is_absent_z(c->pol->Pw[0].wz);
}

}  // namespace knotwork::detail

#endif
