// Finite-value tests of the records the file readers and writers handle.
#ifndef KNOTWORK_EXCHANGE_FINITE_VALUES_H
#define KNOTWORK_EXCHANGE_FINITE_VALUES_H

#include <cmath>

#include "core/internal.h"

namespace knotwork::detail {

// Every knot 0..m is a finite number.
inline bool finite_knots(const KnotVector *k) {
    for (long i = 0; i <= k->m; ++i)
        if (!std::isfinite(k->U[i])) return false;
    return true;
}

}  // namespace knotwork::detail

#endif
