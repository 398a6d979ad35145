// A heap-failure sweep for routines whose knot removal tolerates a refused
// scratch block: the basis-maximum search of the removal bound falls back to
// a neutral value and carries on, so the call may still succeed with the
// allocator's error 15 left in NERR. Every failing call must give 15.
#ifndef KNOTWORK_TESTS_TOLERATED_HEAP_H
#define KNOTWORK_TESTS_TOLERATED_HEAP_H

#include <gtest/gtest.h>

#include <functional>

#include "core/internal.h"

namespace kwtest {

// As for_each_heap_failure, but a call that succeeds although its k-th heap
// request failed is accepted when NERR holds 15. Returns the number of
// failure points that made the call fail.
inline long for_each_heap_failure_tolerated(
    const std::function<bool(AllocationStack *)> &attempt) {
    long failures = 0;
    for (long k = 1;; ++k) {
        AllocationStack stack;
        N_inurbs(&stack);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const bool failed = attempt(&stack);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        N_enurbs(&stack);
        if (used < k) {
            EXPECT_FALSE(failed) << "call failed without a heap failure at k=" << k;
            break;
        }
        EXPECT_EQ(NERR.code, 15) << "at k=" << k;
        if (failed) ++failures;
    }
    return failures;
}

}  // namespace kwtest

#endif
