// The allocation stack: clearing, whole release, single-block release and
// the dump on standard output.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "core/stack_lists.h"

namespace knotwork::detail {

// Only the given list is searched, and block must be the exact pointer that was recorded. A miss
// returns false and frees nothing.
bool release_block(AllocationStack *stack, int list, const void *block) {
    AllocationNode *prev = nullptr;
    for (AllocationNode *node = stack->head[list]; node; prev = node, node = node->next) {
        if (node->block != block) continue;
        if (prev)
            prev->next = node->next;
        else
            stack->head[list] = node->next;
        // The node is already unlinked, so block and node can go in either order as long as the
        // node is read first.
        heap_free(node->block);
        heap_free(node);
        return true;
    }
    return false;
}

// n is the highest index, so n = 9 with 8-byte elements gives 80 bytes and n = -1 gives 0. On
// false, *bytes is left untouched.
bool block_bytes(long n, std::size_t element, std::size_t *bytes) {
    if (n < -1) return false;
    const auto count = static_cast<std::uint64_t>(n) + 1u;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    // Dividing the limit instead of multiplying the count keeps the test itself from overflowing.
    if (count > limit / element) return false;
    *bytes = static_cast<std::size_t>(count * element);
    return true;
}

// For n = 2, m = 3 and 8-byte elements, a row is 32 bytes and the total 96.
bool block_bytes(long n, long m, std::size_t element, std::size_t *bytes) {
    std::size_t row = 0;
    if (n < -1 || !block_bytes(m, element, &row)) return false;
    const auto rows = static_cast<std::uint64_t>(n) + 1u;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    // n = -1 gives zero rows, which must not reach the division.
    if (rows != 0 && row > limit / rows) return false;
    *bytes = static_cast<std::size_t>(rows * row);
    return true;
}

}  // namespace knotwork::detail

namespace {
// The position is the list number, because U_shwstk uses one index for both the tag and the list
// head. Entries 28 to 32 are null and are skipped there.
const char *const kListTags[KW_STACK_LISTS] = {
    "f1d", "f2d", "i1d", "i2d", "i3d", "r1d", "r2d", "r3d", "r4d", "p1d", "p2d", "p3d", "c1d",
    "c2d", "c3d", "cur", "cu2", "cu3", "cu4", "sur", "su2", "su3", "pol", "net", "knt", "kn2",
    "cvl", "svl", nullptr, nullptr, nullptr, nullptr, nullptr, "ima", "rma", "pma", "cma"};
}  // namespace

extern "C" {

// Sets the heads without reading or freeing anything, so it belongs before the first allocation;
// blocks still recorded would be lost.
void N_inurbs(AllocationStack *stack) {
    for (auto &head : stack->head) head = nullptr;
}

// Each level of a multi-level array has its own node, so no block has to be followed into another.
// The heads end up null and the stack can be used again.
void N_enurbs(AllocationStack *stack) {
    for (auto &head : stack->head) {
        while (head) {
            AllocationNode *node = head;
            // head is a reference into the stack; it must move on before the node holding next is
            // freed.
            head = node->next;
            knotwork::detail::heap_free(node->block);
            knotwork::detail::heap_free(node);
        }
    }
}

// Prints one star per recorded block: three blocks on the first list give "f1d: ***|", an empty
// list "f1d: |".
void U_shwstk(AllocationStack *stack) {
    for (int list = 0; list < KW_STACK_LISTS; ++list) {
        if (!kListTags[list]) continue;  // the function lists are not shown
        std::fputs(kListTags[list], stdout);
        std::fputs(": ", stdout);
        for (const AllocationNode *node = stack->head[list]; node; node = node->next)
            std::fputc('*', stdout);
        std::fputs("|\n", stdout);
    }
}

}  // extern "C"
