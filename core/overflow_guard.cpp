// The floating-point overflow guard and its switch.
#include "core/overflow_guard.h"

#include "core/internal.h"

namespace knotwork::detail {

long VELQCHKBYPASS = 0;

}  // namespace knotwork::detail

extern "C" {

long M_chkfop(double a, double b, short operation) {
    return knotwork::detail::check_operation(a, b, operation);
}

void M_NoErrChk(long value) { knotwork::detail::VELQCHKBYPASS = value; }

}  // extern "C"
