// Bit-for-bit comparisons of records read back from files with the
// records written, and a test that an allocation stack holds nothing.
#ifndef KNOTWORK_TESTS_SUPPORT_SAME_RECORDS_H
#define KNOTWORK_TESTS_SUPPORT_SAME_RECORDS_H

#include <gtest/gtest.h>

#include <cstring>

#include "knotwork.h"
#include "support/stack_test.h"

namespace kwtest {

// Compares records by the bytes of their doubles: points, knot vectors, curves and surfaces all
// come down to this memcmp, and sizes are checked before the arrays are indexed. Unlike ==, it
// tells 0.0 from -0.0 and accepts two NaNs with equal bits. The stack check stands apart and looks
// only at list lengths.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool same_point(const ControlPoint &a, const ControlPoint &b) {
    return same_bits(a.wx, b.wx) && same_bits(a.wy, b.wy) && same_bits(a.wz, b.wz) &&
           same_bits(a.w, b.w);
}

inline bool same_knots(const KnotVector *a, const KnotVector *b) {
    if (a->m != b->m) return false;
    // m is the highest index, so m = 7 compares eight knots, U[0] to U[7].
    for (long i = 0; i <= a->m; ++i)
        if (!same_bits(a->U[i], b->U[i])) return false;
    return true;
}

inline ::testing::AssertionResult same_curve(Curve *a, Curve *b) {
    // Equal n must be settled before the loop, which takes its bound from a and indexes b with it.
    if (a->p != b->p || a->pol->n != b->pol->n)
        return ::testing::AssertionFailure() << "sizes differ";
    for (long i = 0; i <= a->pol->n; ++i)
        if (!same_point(a->pol->Pw[i], b->pol->Pw[i]))
            return ::testing::AssertionFailure() << "control point " << i << " differs";
    if (!same_knots(a->knt, b->knt)) return ::testing::AssertionFailure() << "knots differ";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult same_surface(Surface *a, Surface *b) {
    if (a->p != b->p || a->q != b->q || a->net->n != b->net->n || a->net->m != b->net->m)
        return ::testing::AssertionFailure() << "sizes differ";
    for (long i = 0; i <= a->net->n; ++i)
        for (long j = 0; j <= a->net->m; ++j)
            if (!same_point(a->net->Pw[i][j], b->net->Pw[i][j]))
                return ::testing::AssertionFailure() << "point " << i << "," << j;
    if (!same_knots(a->uknt, b->uknt) || !same_knots(a->vknt, b->vknt))
        return ::testing::AssertionFailure() << "knots differ";
    return ::testing::AssertionSuccess();
}

// Counts the blocks of lists 0 to KW_STACK_LISTS - 1 and stops at the first list that holds one.
inline bool stack_empty(const AllocationStack &s) {
    for (int list = 0; list < KW_STACK_LISTS; ++list)
        if (list_length(s, list) != 0) return false;
    return true;
}

}  // namespace kwtest

#endif
