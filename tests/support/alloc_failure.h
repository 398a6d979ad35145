// Runs a call once for every heap request it makes, with that request
// failing, so that each failure path of an allocating routine is taken.
#ifndef KNOTWORK_TESTS_ALLOC_FAILURE_H
#define KNOTWORK_TESTS_ALLOC_FAILURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/internal.h"

namespace kwtest {

// Calls `attempt(stack)` with the k-th heap request failing, for k = 1, 2,
// ... until a call makes fewer than k requests, and hands each result to
// `judge(k, result, injected)` (injected: the k-th request was made and
// refused). The stack is released after every call, so the sanitizer build
// reports any block that leaked. Returns the number of failure points
// exercised.
template <class Result, class Judge>
long heap_failure_loop(const std::function<Result(AllocationStack *)> &attempt, const Judge &judge) {
    long k = 1;
    for (;; ++k) {
        AllocationStack stack;
        N_inurbs(&stack);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const Result result = attempt(&stack);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        N_enurbs(&stack);
        judge(k, result, used >= k);
        if (used < k) break;
    }
    return k - 1;
}

// Each failing call must return status 1 (or null, as `failed` reports),
// with error 15 recorded; `check` may inspect NERR further.
inline long for_each_heap_failure(const std::function<bool(AllocationStack *)> &attempt,
                                  const std::function<void(long k)> &check = nullptr) {
    return heap_failure_loop<bool>(attempt, [&](long k, bool failed, bool injected) {
        if (!injected) {
            EXPECT_FALSE(failed) << "call failed without a heap failure at k=" << k;
            return;
        }
        EXPECT_TRUE(failed) << "heap request " << k << " failed but the call succeeded";
        EXPECT_EQ(NERR.code, 15) << "at k=" << k;
        if (check) check(k);
    });
}

// For routines that answer some refused scratch blocks with a fallback and
// succeed (the knot removal's basis-maximum search): a call with a refused
// request must leave error 15 in NERR whatever its status, and a call that
// succeeds so is counted in *tolerated.
inline long for_each_heap_failure_or_tolerated(const std::function<short(AllocationStack *)> &call,
                                               long *tolerated) {
    *tolerated = 0;
    return heap_failure_loop<short>(call, [&](long k, short status, bool injected) {
        if (!injected) {
            EXPECT_EQ(status, 0) << "call failed without a heap failure at k=" << k;
            return;
        }
        EXPECT_EQ(NERR.code, 15) << "at k=" << k << ", status " << status;
        if (status == 0) ++*tolerated;
    });
}

// As for_each_heap_failure_or_tolerated, for attempts that report their
// failure as a bool. Returns the number of failure points that made the
// call fail.
inline long for_each_heap_failure_tolerated(const std::function<bool(AllocationStack *)> &attempt) {
    long failures = 0;
    heap_failure_loop<bool>(attempt, [&](long k, bool failed, bool injected) {
        if (!injected) {
            EXPECT_FALSE(failed) << "call failed without a heap failure at k=" << k;
            return;
        }
        EXPECT_EQ(NERR.code, 15) << "at k=" << k;
        if (failed) ++failures;
    });
    return failures;
}

}  // namespace kwtest

#endif
