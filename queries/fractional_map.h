// The linear fractional map t = (a u + b) / (c u + d) of a parameter, as
// the reparametrisations of curves and surfaces apply it to a knot vector
// and to the weights of the control points.
#ifndef KNOTWORK_QUERIES_FRACTIONAL_MAP_H
#define KNOTWORK_QUERIES_FRACTIONAL_MAP_H

#include <cmath>

#include "core/overflow_guard.h"

namespace knotwork::detail {

// t[k] = the image of U[k], k = 0..m. False when the overflow guard refuses
// a division or when the map has its pole between U[0] and U[m] (which
// would reverse a part of the knots); t may then be partly written.
inline bool map_knots(const double *U, long m, double a, double b, double c, double d,
                      double *t) {
    for (long k = 0; k <= m; ++k) {
        const double num = a * U[k] + b;
        const double den = c * U[k] + d;
        if (division_unsafe(num, den)) return false;
        t[k] = num / den;
    }
    return (c * U[0] + d) * (c * U[m] + d) > 0.0;
}

// |product over l = 1..p of (c t[i+l] - a)|, with t the mapped knots: the
// factor by which the map scales the weight of control point i so that
// every point of the curve stays where it was.
inline double fractional_weight_factor(const double *t, long i, short p, double a, double c) {
    double f = 1.0;
    for (long l = 1; l <= p; ++l) f *= c * t[i + l] - a;
    return std::fabs(f);
}

}  // namespace knotwork::detail

#endif
