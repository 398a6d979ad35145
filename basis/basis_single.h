// Internal entry points of the single basis-function routines for hosts
// that call them in a loop.
#ifndef KNOTWORK_BASIS_BASIS_SINGLE_H
#define KNOTWORK_BASIS_BASIS_SINGLE_H

#include "knotwork.h"

namespace knotwork::detail {

// N_kntmma with its search scratch in the frame: the same tests, errors and
// bits, and no heap request.
short basis_extremes_in_frame(KnotVector *knots, long i, short p, double tol, double *mins,
                              double *maxs, double *at);

}  // namespace knotwork::detail

#endif
