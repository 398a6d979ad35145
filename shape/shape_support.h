// Helpers shared by the shape-modification routines.
#ifndef KNOTWORK_SHAPE_SHAPE_SUPPORT_H
#define KNOTWORK_SHAPE_SHAPE_SUPPORT_H

#include "basis/basis_inline.h"

namespace knotwork::detail {

// f(u) of a scalar curve function with the basis row in a local array: the
// value, the checks and the reporting name of N_cfnevn ("N_CFNEVN": 6 for u
// outside the knot range, 1/3/4 for a malformed record), but it never
// allocates, so a pass over many control points cannot fail half-way for
// lack of memory.
inline short function_value(CurveFunction *f, double u, short side, double *value) {
    static const char *const name = "N_CFNEVN";
    if (!param_in_range(f->knt, u)) return fail(KW_ERR_PARAMETER, name);
    if (check_curve_shape(f, name)) return 1;
    double N[kMaxDegree + 1];
    long s = 0;
    if (N_kntalb(f->knt, f->p, u, side, N, &s)) return 1;
    const double *c = f->cvl->f + (s - f->p);
    double sum = 0.0;
    for (int j = 0; j <= f->p; ++j) sum += c[j] * N[j];
    *value = sum;
    return 0;
}

}  // namespace knotwork::detail

#endif
