// Internal helpers shared by every source file of the library. Nothing here
// is exported.
#ifndef KNOTWORK_CORE_INTERNAL_H
#define KNOTWORK_CORE_INTERNAL_H

#include <cstddef>

#include "knotwork.h"

namespace knotwork::detail {

// Every heap block of the library is taken and given back here, so that an
// exhausted heap can be simulated (see set_heap_failure).
void *heap_alloc(std::size_t bytes);
void heap_free(void *block);

// Test hook: make the k-th heap request from now on fail (k >= 1); 0 turns
// the failure off. heap_requests() counts the requests since the last call.
void set_heap_failure(long k);
long heap_requests();
// Test hook: refuse every single heap request above `bytes` (0: no cap).
void set_heap_size_cap(std::size_t bytes);

// Records an error under the reporting name and gives the failure status.
inline short fail(long code, const char *name) {
    E_seterr(code, name);
    return 1;
}

// The routine's own allocation stack: cleared on entry and released on
// every exit, so that an early return cannot leak.
class LocalStack {
public:
    LocalStack() { N_inurbs(&stack_); }
    ~LocalStack() { N_enurbs(&stack_); }
    LocalStack(const LocalStack &) = delete;
    LocalStack &operator=(const LocalStack &) = delete;
    AllocationStack *get() { return &stack_; }
    operator AllocationStack *() { return &stack_; }

private:
    AllocationStack stack_;
};

// Degree limit of the local arrays sized by the highest degree: the load
// value of DMAX, fixed at build time whatever the host sets.
constexpr short kMaxDegree = 28;

// The smaller (larger) of x and y with an operand that is not a number
// passed over, as std::fmin (std::fmax) for every comparison made with the
// result, but without the library call.
inline double lesser(double x, double y) { return (x < y || y != y) ? x : y; }
inline double greater(double x, double y) { return (x > y || y != y) ? x : y; }

inline bool is_absent_z(double z) { return z == KW_ABSENT_Z; }
inline bool is_absent_w(double w) { return w == KW_ABSENT_W; }

}  // namespace knotwork::detail

#endif
