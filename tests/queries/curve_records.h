// The arrays of a curve record as plain values, for the curve and surface
// query tests that check a refused call left a curve as it was.
#ifndef KNOTWORK_TESTS_QUERIES_CURVE_RECORDS_H
#define KNOTWORK_TESTS_QUERIES_CURVE_RECORDS_H

#include <vector>

#include "knotwork.h"

namespace kwtest {

// The knots of a curve.
inline std::vector<double> knots_of(Curve *c) {
    return std::vector<double>(c->knt->U, c->knt->U + c->knt->m + 1);
}

// The bits of a curve's control points, knots and degree, to show that a
// refused call changed nothing.
inline std::vector<double> curve_bits(Curve *c) {
    std::vector<double> bits;
    for (long i = 0; i <= c->pol->n; ++i) {
        const ControlPoint &P = c->pol->Pw[i];
        bits.insert(bits.end(), {P.wx, P.wy, P.wz, P.w});
    }
    for (long k = 0; k <= c->knt->m; ++k) bits.push_back(c->knt->U[k]);
    bits.push_back(c->p);
    return bits;
}

}  // namespace kwtest

#endif
