// Reference B-spline values written straight from the recursive definition
// (Cox-de Boor), independent of the library's triangular recurrences.
#ifndef KNOTWORK_TESTS_BASIS_SPLINE_REFERENCE_H
#define KNOTWORK_TESTS_BASIS_SPLINE_REFERENCE_H

#include <vector>

#include "knotwork.h"

namespace kwref {

// The side the library applies at u: the domain start is taken from the
// right and the domain end from the left, whatever side is asked for.
inline short effective_side(const std::vector<double> &U, int p, double u, short side) {
    const long m = static_cast<long>(U.size()) - 1;
    if (u == U[m - p]) return 2;
    if (u == U[p]) return 1;
    return side;
}

// N_i,p(u) by the recursion, 0/0 read as 0; side 1 takes the degree-0
// functions as right-continuous, side 2 as left-continuous.
inline double basis(const std::vector<double> &U, long i, int p, double u, short side) {
    if (p == 0) {
        if (side == 1) return (U[i] <= u && u < U[i + 1]) ? 1.0 : 0.0;
        return (U[i] < u && u <= U[i + 1]) ? 1.0 : 0.0;
    }
    double value = 0.0;
    const double d1 = U[i + p] - U[i];
    const double d2 = U[i + p + 1] - U[i + 1];
    if (d1 > 0) value += (u - U[i]) / d1 * basis(U, i, p - 1, u, side);
    if (d2 > 0) value += (U[i + p + 1] - u) / d2 * basis(U, i + 1, p - 1, u, side);
    return value;
}

// The k-th derivative of N_i,p at u by the derivative recursion
// N' = p/(U[i+p]-U[i]) N_i,p-1 - p/(U[i+p+1]-U[i+1]) N_i+1,p-1.
inline double basis_derivative(const std::vector<double> &U, long i, int p, double u, int k,
                               short side) {
    if (k == 0) return basis(U, i, p, u, side);
    if (p == 0) return 0.0;
    double value = 0.0;
    const double d1 = U[i + p] - U[i];
    const double d2 = U[i + p + 1] - U[i + 1];
    if (d1 > 0) value += p / d1 * basis_derivative(U, i, p - 1, u, k - 1, side);
    if (d2 > 0) value -= p / d2 * basis_derivative(U, i + 1, p - 1, u, k - 1, side);
    return value;
}

// The point of a curve as the full sum over all basis functions, each from
// the recursion (homogeneous, then divided by the weight when rational).
inline Point curve_point(const std::vector<ControlPoint> &P, int p, const std::vector<double> &U,
                         double u, short side) {
    const short s = effective_side(U, p, u, side);
    double x = 0, y = 0, z = 0, w = 0;
    const bool rational = P[0].w != KW_ABSENT_W;
    for (long i = 0; i < static_cast<long>(P.size()); ++i) {
        const double N = basis(U, i, p, u, s);
        x += N * P[i].wx;
        y += N * P[i].wy;
        z += N * (P[i].wz == KW_ABSENT_Z ? 0.0 : P[i].wz);
        w += N * (rational ? P[i].w : 1.0);
    }
    return Point{x / w, y / w, z / w};
}

}  // namespace kwref

#endif
