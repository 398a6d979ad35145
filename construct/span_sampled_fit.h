// The common work of the approximations of curves derived from a B-spline
// (the B-spline itself, its planar offset): samples span by span of the
// base curve, optional end tangents from the base curve's first
// derivatives at the first and last sample, then the error-bounded fit.
#ifndef KNOTWORK_CONSTRUCT_SPAN_SAMPLED_FIT_H
#define KNOTWORK_CONSTRUCT_SPAN_SAMPLED_FIT_H

#include "core/internal.h"

namespace knotwork::detail {

// Checks shared by the evaluator-driven drivers: a degree of at least 2 and
// an empty result record (error 14 under the driver's name).
inline short check_driver_arguments(short p, Curve *out, const char *name) {
    if (p < 2) return fail(KW_ERR_ARGUMENT, name);
    if (!U_iscurn(out)) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// Samples `evaluator` over the spans of `base` within tolSample and fits the
// samples within tolDistance and tolParameter; with endTangents the base
// curve's end derivatives (right-hand at the start, left-hand at the end)
// give the end directions.
inline short fit_span_samples(Curve *base, CurveEvaluator evaluator, short p, short endTangents,
                              short mode, FittingParameterFunction parameterFunction,
                              double tolSample, double tolDistance, double tolParameter,
                              double eps, Curve *out, AllocationStack *stack) {
    LocalStack own;
    Point *Q = nullptr;
    long n = 0;
    double *T = nullptr;
    double *F = nullptr;
    if (N_appncp(base, evaluator, p, mode, tolSample, eps, &Q, &n, &T, &F, own)) return 1;
    Point D0[2], Dn[2];
    if (endTangents) {
        if (N_curder(base, T[0], KW_SIDE_RIGHT, 1, D0) ||
            N_curder(base, T[n], KW_SIDE_LEFT, 1, Dn))
            return 1;
    }
    return N_apppcf(Q, n, evaluator, endTangents ? &D0[1] : nullptr,
                    endTangents ? &Dn[1] : nullptr, T, mode, F, parameterFunction, p, tolDistance,
                    tolParameter, eps, out, stack);
}

}  // namespace knotwork::detail

#endif
