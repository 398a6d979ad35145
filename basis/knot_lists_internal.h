// Pieces shared by the knot-list and knot-merge routines: the affine
// re-ranging of a single knot, the argument tests of a degree and a knot
// vector, and the capacity test of a caller's output knot vector.
#ifndef KNOTWORK_BASIS_KNOT_LISTS_INTERNAL_H
#define KNOTWORK_BASIS_KNOT_LISTS_INTERNAL_H

#include "core/internal.h"

namespace knotwork::detail {

// The affine map of a knot vector onto [low, high]: the first p+1 knots
// become low, the last p+1 high, and interior knot k goes to
// low + scale (U[k] - U[0]), with scale = (high - low) / (U[m] - U[0]).
// Knot k of the mapped vector, read without writing it.
struct Rerange {
    double low;
    double high;
    double scale;
    double first; // U[0] before the map
    long p;
    long m;

    Rerange(const double *U, long m_, long p_, double low_, double high_)
        : low(low_), high(high_), scale((high_ - low_) / (U[m_] - U[0])), first(U[0]), p(p_),
          m(m_) {}

    double operator()(const double *U, long k) const {
        if (k <= p) return low;
        if (k >= m - p) return high;
        return low + scale * (U[k] - first);
    }
};

// Degree 1..28 (error 3) and a knot vector with at least one span between
// U[p] and U[m-p] (error 4), reported under name.
inline short check_degree_and_knots(const KnotVector *knots, long p, const char *name) {
    if (p < 1 || p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
    if (knots->m < 2 * p + 1) return fail(KW_ERR_KNOTS, name);
    return 0;
}

// A caller's output knot vector holds knots 0..out->m: its incoming highest
// index is its capacity. count knots need count - 1 <= out->m (error 9).
inline short check_room(const KnotVector *out, long count, const char *name) {
    return (count - 1 > out->m) ? fail(KW_ERR_STORAGE, name) : 0;
}

// Index c in [lo, hi) of the first strictly longest gap a[c+1] - a[c] that is
// longer than floor, or -1 when none is. With a knot vector, lo = p, hi =
// m - p and floor 0 it is the first longest non-empty span of the domain.
inline long first_longest_gap(const double *a, long lo, long hi, double floor) {
    long best = -1;
    double longest = floor;
    for (long c = lo; c < hi; ++c) {
        const double gap = a[c + 1] - a[c];
        if (gap > longest) {
            longest = gap;
            best = c;
        }
    }
    return best;
}

}  // namespace knotwork::detail

#endif
