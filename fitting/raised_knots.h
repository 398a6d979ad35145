// The knot vectors of a degree raised by one, written in place over the
// knots of the lower degree (the array must have room for the longer
// vector). Used by the fits that refit at the next degree on the knots a
// removal left.
#ifndef KNOTWORK_FITTING_RAISED_KNOTS_H
#define KNOTWORK_FITTING_RAISED_KNOTS_H

#include "knotwork.h"

namespace knotwork::detail {

// The clamped knots of degree k (highest control index n = m - k - 1)
// become k + 2 copies of the first knot, the interior knots U[k+1..n]
// unchanged and k + 2 copies of the last: one control point more, highest
// index m + 2.
inline void raise_keeping_interior(KnotVector *K, long k) {
    double *U = K->U;
    const long m = K->m;
    const long n = m - k - 1;
    const double first = U[0];
    const double last = U[m];
    for (long x = n; x >= k + 1; --x) U[x + 1] = U[x];
    for (long x = 0; x <= k + 1; ++x) U[x] = first;
    for (long x = n + 2; x <= m + 2; ++x) U[x] = last;
    K->m = m + 2;
}

// Every distinct knot value of the clamped knots, end knots included, gets
// one copy more: the knots of the exact degree elevation. spans is the
// number of non-empty spans (distinct values less one); the highest index
// becomes m + spans + 1. Written from the end, so each knot is read before
// its place can be overwritten.
inline void raise_adding_copies(KnotVector *K, long spans) {
    double *U = K->U;
    const long m = K->m;
    long w = m + spans + 1;
    for (long x = m; x >= 0; --x) {
        const double value = U[x];
        if (x == m || value != U[w + 1]) U[w--] = value;
        U[w--] = value;
    }
    K->m = m + spans + 1;
}

}  // namespace knotwork::detail

#endif
