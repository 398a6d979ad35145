// Internal operations on the lists of an AllocationStack, shared by the
// allocators, the single-block releases and the re-allocations.
#ifndef KNOTWORK_CORE_STACK_LISTS_H
#define KNOTWORK_CORE_STACK_LISTS_H

#include <cstddef>

#include "core/internal.h"

namespace knotwork::detail {

// Pushes a node already allocated for `block` on the head of a list.
inline void push_node(AllocationStack *stack, int list, AllocationNode *node, void *block) {
    node->block = block;
    node->next = stack->head[list];
    stack->head[list] = node;
}

inline AllocationNode *new_node() {
    return static_cast<AllocationNode *>(heap_alloc(sizeof(AllocationNode)));
}

// Unlinks the node recording `block` from a list and frees the block and
// its node. Returns false (and frees nothing) when the block is not there.
bool release_block(AllocationStack *stack, int list, const void *block);

// Byte size of the n+1 elements of a highest index n; false when n is below
// -1 or the size overflows.
bool block_bytes(long n, std::size_t element, std::size_t *bytes);
// Byte size of (n+1)(m+1) elements, with the same refusals.
bool block_bytes(long n, long m, std::size_t element, std::size_t *bytes);

}  // namespace knotwork::detail

#endif
