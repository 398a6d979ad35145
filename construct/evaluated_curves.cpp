// Approximation of a curve known through an evaluator over an interval, and
// of a NURBS curve of any kind, by a non-rational B-spline within a
// distance and a parameter tolerance: adaptive samples, then the
// error-bounded fit.
#include "construct/span_sampled_fit.h"
#include "core/internal.h"

namespace {

using knotwork::detail::check_driver_arguments;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// The curve of the latest N_appnca call, read by fun_appnca.
Curve *gloC = nullptr;

}  // namespace

extern "C" {

short N_apppca(CurveEvaluator evaluator, double a, double b, Point *startTangent,
               Point *endTangent, short p, short mode, FittingParameterFunction parameterFunction,
               double tolDistance, double tolParameter, double eps, Curve *out,
               AllocationStack *stack) {
    static const char *const name = "N_APPPCA";
    LocalStack own;
    if (check_driver_arguments(p, out, name)) return 1;
    if (!(a < b)) return fail(KW_ERR_ARGUMENT, name);
    Point *Q = nullptr;
    long n = 0;
    double *T = nullptr;
    double *F = nullptr;
    if (N_apppcp(evaluator, a, b, p, mode, tolDistance, eps, &Q, &n, &T, &F, own)) return 1;
    return N_apppcf(Q, n, evaluator, startTangent, endTangent, T, mode, F, parameterFunction, p,
                    tolDistance, tolParameter, eps, out, stack);
}

short fun_appnca(double t, Point *out) { return N_curevn(gloC, t, KW_SIDE_RIGHT, out); }

short N_appnca(Curve *curve, short p, short endTangents, short mode,
               FittingParameterFunction parameterFunction, double tolDistance,
               double tolParameter, double eps, Curve *out, AllocationStack *stack) {
    if (check_driver_arguments(p, out, "N_APPNCA")) return 1;
    gloC = curve;
    return knotwork::detail::fit_span_samples(curve, fun_appnca, p, endTangents, mode,
                                              parameterFunction, tolDistance, tolDistance,
                                              tolParameter, eps, out, stack);
}

}  // extern "C"
