// Knot removal after an arc-length reparametrisation: the knots are first
// moved so that they measure approximate length (the control points and so
// the shape stay), then every removable knot of the result is removed in
// place within the tolerance.
#include "core/internal.h"

namespace {

using namespace knotwork::detail;

// Relative accuracy of the arc lengths.
constexpr double eps = 1e-3;
// One protected knot index at each selected end.
constexpr long kProtected = 1;

}  // namespace

extern "C" {

short N_tooccl(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    if (N_gprcap(in, eps, out, stack)) return 1;
    return N_toocra(out, tol, out, stack);
}

short N_tooclt(Curve *in, double tol, short type, Curve *out, AllocationStack *stack) {
    if (N_gprcap(in, eps, out, stack)) return 1;
    return N_toocrd(out, tol, type, kProtected, out, stack);
}

short N_tooscl(Surface *in, double tol, short direction, Surface *out, AllocationStack *stack) {
    if (direction < 1 || direction > 3) return fail(KW_ERR_OPTION, "N_TOOSCL");
    if (N_gprsap(in, eps, out, stack)) return 1;
    return N_toosra(out, tol, direction, out, stack);
}

short N_toosct(Surface *in, short uEnds, short vEnds, double tol, double tolU, double tolV,
               double limitU, double limitV, short direction, Surface *out,
               AllocationStack *stack) {
    if (N_gprsap(in, eps, out, stack)) return 1;
    return N_toosrt(out, uEnds, vEnds, 1, tol, tolU, tolV, limitU, limitV, direction, out, stack);
}

}  // extern "C"
