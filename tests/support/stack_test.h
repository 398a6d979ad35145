// A fixture with its own allocation stack: every test starts with an empty
// stack and no error recorded, and the stack is released after the test,
// so the sanitizer build reports any block a routine left behind.
#ifndef KNOTWORK_TESTS_STACK_TEST_H
#define KNOTWORK_TESTS_STACK_TEST_H

#include <gtest/gtest.h>

#include "core/internal.h"

namespace kwtest {

// Number of blocks recorded on one list of a stack.
inline long list_length(const AllocationStack &stack, int list) {
    long count = 0;
    for (const AllocationNode *node = stack.head[list]; node; node = node->next) ++count;
    return count;
}

class StackTest : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&stack);
        E_clrerr();
    }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
};

}  // namespace kwtest

#endif
