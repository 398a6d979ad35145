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

// Every control point passes `test` and every knot is finite.
template <class Test>
bool curve_finite(Curve *c, Test test) {
    for (long i = 0; i <= c->pol->n; ++i)
        if (!test(c->pol->Pw[i])) return false;
    return finite_knots(c->knt);
}

template <class Test>
bool surface_finite(Surface *s, Test test) {
    for (long i = 0; i <= s->net->n; ++i)
        for (long j = 0; j <= s->net->m; ++j)
            if (!test(s->net->Pw[i][j])) return false;
    return finite_knots(s->uknt) && finite_knots(s->vknt);
}

}  // namespace knotwork::detail

#endif
