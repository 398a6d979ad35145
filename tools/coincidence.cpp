// Coincidence of two curves or two surfaces within a distance: the pair is
// made compatible in place (one kind, range, degree and knot vector) and
// the control points are compared index by index. This is a test on the
// representation: a reversed or otherwise reparametrised copy does not
// coincide.
#include <algorithm>
#include <cmath>

#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;

Curve **pair_array(Curve *, AllocationStack *stack) { return S_getcua(1, stack); }
Surface **pair_array(Surface *, AllocationStack *stack) { return S_getsua(1, stack); }
short make_compatible(Curve **pair, AllocationStack *stack) { return N_toocco(pair, 1, stack); }
short make_compatible(Surface **pair, AllocationStack *stack) { return N_toosco(pair, 1, stack); }

// The homogeneous distance of two curve points: z when both are 3-D, the
// weight when both are rational (the compatible pair shares both kinds).
double point_gap(const Curve *, const ControlPoint &P, const ControlPoint &Q) {
    double d = 0.0;
    G_discpo(P, Q, &d);
    return d;
}

// The same for net points with a missing z read as 0: a surface pair
// shares only its rational kind, and a 3-D surface must not coincide with
// a flat one of the same x and y.
double point_gap(const Surface *, const ControlPoint &P, const ControlPoint &Q) {
    const double dx = P.wx - Q.wx;
    const double dy = P.wy - Q.wy;
    const double dz = (is_absent_z(P.wz) ? 0.0 : P.wz) - (is_absent_z(Q.wz) ? 0.0 : Q.wz);
    const double dw = (is_absent_w(P.w) || is_absent_w(Q.w)) ? 0.0 : P.w - Q.w;
    return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

// 1 when every pair of corresponding control points of the compatible pair
// lies closer than tol; 0 otherwise, and when a step fails (NERR set by it).
template <class R>
long coincide(R *a, R *b, double tol, AllocationStack *stack) {
    R **pair = pair_array(a, stack);
    if (!pair) return 0;
    pair[0] = a;
    pair[1] = b;
    if (make_compatible(pair, stack)) return 0;
    double largest = -1.0;
    rec::for_each_index(rec::dims_of(a), [&](long i, long j) {
        largest = std::max(largest, point_gap(a, rec::at(a, i, j), rec::at(b, i, j)));
    });
    return tol > largest ? 1 : 0;
}

}  // namespace

extern "C" {

long U_arecuc(Curve *a, Curve *b, double tol, AllocationStack *stack) {
    return coincide(a, b, tol, stack);
}

long U_aresuc(Surface *a, Surface *b, double tol, AllocationStack *stack) {
    return coincide(a, b, tol, stack);
}

}  // extern "C"
