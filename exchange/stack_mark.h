// A mark on an allocation stack: the head of every list when the mark was
// set. release() gives back every block recorded after it, so that a reader
// that refuses its input leaves the caller's stack as it found it.
#ifndef KNOTWORK_EXCHANGE_STACK_MARK_H
#define KNOTWORK_EXCHANGE_STACK_MARK_H

#include "core/stack_lists.h"

namespace knotwork::detail {

class StackMark {
public:
    explicit StackMark(AllocationStack *stack) : stack_(stack) {
        for (int list = 0; list < KW_STACK_LISTS; ++list) saved_[list] = stack->head[list];
    }

    // Releases the blocks pushed in front of the saved heads. A list whose
    // saved head is no longer on it (a block of the caller's was released
    // meanwhile) is left alone.
    void release() {
        for (int list = 0; list < KW_STACK_LISTS; ++list) {
            const AllocationNode *node = stack_->head[list];
            while (node && node != saved_[list]) node = node->next;
            if (node != saved_[list]) continue;
            while (stack_->head[list] != saved_[list])
                release_block(stack_, list, stack_->head[list]->block);
        }
    }

private:
    AllocationStack *stack_;
    const AllocationNode *saved_[KW_STACK_LISTS];
};

}  // namespace knotwork::detail

#endif
