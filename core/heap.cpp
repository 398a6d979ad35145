// The one gate to the heap: every block and node of the library passes here.
#include <cstdlib>

#include "core/internal.h"

namespace knotwork::detail {
namespace {
// Request number that is to fail (0: none) and requests counted since the
// last set_heap_failure; used only by the tests.
long fail_at = 0;
long requests = 0;
// Largest single request granted (0: no cap); used only by the tests and
// the fuzz harness, so that a file claiming gigabytes ends as error 15.
std::size_t size_cap = 0;
}  // namespace

void *heap_alloc(std::size_t bytes) {
    ++requests;
    if (fail_at > 0 && requests == fail_at) return nullptr;
    if (size_cap > 0 && bytes > size_cap) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void heap_free(void *block) { std::free(block); }

void set_heap_failure(long k) {
    fail_at = k > 0 ? k : 0;
    requests = 0;
}

long heap_requests() { return requests; }

void set_heap_size_cap(std::size_t bytes) { size_cap = bytes; }

}  // namespace knotwork::detail
