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
// ... until a call makes fewer than k requests. Each failing call must
// return status 1 (or null, as `failed` reports), with error 15 recorded;
// `check` may inspect NERR further. The stack is released after every
// call, so the sanitizer build reports any block that leaked.
// Returns the number of failure points exercised.
inline long for_each_heap_failure(const std::function<bool(AllocationStack *)> &attempt,
                                  const std::function<void(long k)> &check = nullptr) {
    long k = 1;
    for (;; ++k) {
        AllocationStack stack;
        N_inurbs(&stack);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        bool failed = attempt(&stack);
        long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        N_enurbs(&stack);
        if (used < k) {
            EXPECT_FALSE(failed) << "call failed without a heap failure at k=" << k;
            break;
        }
        EXPECT_TRUE(failed) << "heap request " << k << " failed but the call succeeded";
        EXPECT_EQ(NERR.code, 15) << "at k=" << k;
        if (check) check(k);
    }
    return k - 1;
}

}  // namespace kwtest

#endif
