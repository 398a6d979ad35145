// Pieces shared by the knot-list and knot-merge routines: the affine
// re-ranging of a single knot, the argument tests of a degree and a knot
// vector, and the capacity test of a caller's output knot vector.
#ifndef KNOTWORK_BASIS_KNOT_LISTS_INTERNAL_H
#define KNOTWORK_BASIS_KNOT_LISTS_INTERNAL_H

#include <cmath>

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

// Room in the caller's frame for the lists of a merge of at most
// kFrameMergeVectors knot vectors: the list records and the array of
// pointers to them (the knots themselves share one block on a stack).
constexpr long kFrameMergeVectors = 8;
struct FrameMergeLists {
    KnotVector records[kFrameMergeVectors];
    KnotVector *lists[kFrameMergeVectors];
};

// N_kntmer with the lists of a set of at most kFrameMergeVectors vectors
// (n < kFrameMergeVectors) in `frame` and all their knots in one block on
// stack; a larger set gets its lists as N_kntmer gives them. *out is valid
// while frame and the block live.
short merge_knots_listed(KnotVector **vectors, long n, FrameMergeLists &frame, KnotVector ***out,
                         AllocationStack *stack);

// The vector the range matching of two knot vectors moves: 0 when both
// ends agree within PTOL, otherwise 1 (the first) or 2 (the second), the
// one with the shorter range, the first on equal lengths; -1 when that
// vector's range is empty (or not a number), so that it cannot be mapped.
inline int vector_to_move(const KnotVector *K1, const KnotVector *K2) {
    const double *U1 = K1->U;
    const double *U2 = K2->U;
    const long m1 = K1->m;
    const long m2 = K2->m;
    if (std::fabs(U1[0] - U2[0]) <= PTOL && std::fabs(U1[m1] - U2[m2]) <= PTOL) return 0;
    const int moved = (U1[m1] - U1[0] <= U2[m2] - U2[0]) ? 1 : 2;
    const KnotVector *mv = moved == 1 ? K1 : K2;
    return (mv->U[mv->m] != mv->U[0]) ? moved : -1;
}

// walk(read1, read2) over the knots of K1 and K2 as the range matching
// that moves vector `moved` (0, 1 or 2; degrees p1, p2) will leave them,
// without writing any: read(k) gives knot k.
template <class Walk>
void walk_as_matched(const KnotVector *K1, long p1, const KnotVector *K2, long p2, int moved,
                     Walk &&walk) {
    const double *U1 = K1->U;
    const double *U2 = K2->U;
    auto plain1 = [U1](long k) { return U1[k]; };
    auto plain2 = [U2](long k) { return U2[k]; };
    if (moved == 1) {
        const Rerange map(U1, K1->m, p1, U2[0], U2[K2->m]);
        walk([&](long k) { return map(U1, k); }, plain2);
    } else if (moved == 2) {
        const Rerange map(U2, K2->m, p2, U1[0], U1[K1->m]);
        walk(plain1, [&](long k) { return map(U2, k); });
    } else {
        walk(plain1, plain2);
    }
}

// Degree 1..28 (error 3) and a knot vector with at least one span between
// U[p] and U[m-p] (error 4), reported under name.
inline short check_degree_and_knots(const KnotVector *knots, long p, const char *name) {
    if (p < 1 || p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
    if (knots->m < 2 * p + 1) return fail(KW_ERR_KNOTS, name);
    return 0;
}

// The knots each of two vectors (degree p, 0..28) lacks for a common
// vector, with the missing copies of shared values: the walk of N_kntkvm
// with a status. Errors under name: 3 for the degree, 4 for a vector
// without a span or an empty range to map, 9 for a list that would pass
// its capacity; nothing is written or re-ranged then.
short merge_missing_knots(KnotVector *K1, KnotVector *K2, short p, KnotVector *add1,
                          KnotVector *add2, const char *name);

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
