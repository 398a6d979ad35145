// Offsets of planar curves: every point moves by d along the in-plane
// normal N x B'(t) / |N x B'(t)|. A line or a circular arc gets its exact
// offset; any other curve is approximated within the tolerances by
// adaptive samples of the offset and the error-bounded fit.
#include <cmath>

#include "construct/conic_support.h"
#include "construct/span_sampled_fit.h"
#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::check_driver_arguments;
using knotwork::detail::combine;
using knotwork::detail::cross;

// The base curve, plane normal and distance of the latest N_appoca call,
// read by fun_appoca.
Curve *gloC = nullptr;
Point gloN{0.0, 0.0, 1.0};
double glod = 0.0;

}  // namespace

extern "C" {

short fun_appoca(double t, Point *out) {
    Point D[2];
    if (N_curder(gloC, t, KW_SIDE_RIGHT, 1, D)) return 1;
    Point w = cross(gloN, D[1]);
    if (G_vecnip(&w)) return 1;
    *out = combine(1.0, D[0], glod, w);
    return 0;
}

short N_appoca(Curve *curve, double d, short p, short endTangents, short mode,
               FittingParameterFunction parameterFunction, double tolDistance,
               double tolParameter, double eps, Curve *out, Point normal,
               AllocationStack *stack) {
    if (check_driver_arguments(p, out, "N_APPOCA")) return 1;
    gloC = curve;
    gloN = normal;
    glod = d;
    return knotwork::detail::fit_span_samples(curve, fun_appoca, p, endTangents, mode,
                                              parameterFunction, 0.9 * tolDistance, tolDistance,
                                              tolParameter, eps, out, stack);
}

short N_appocp(Curve *curve, double d, short p, short endTangents, short mode,
               FittingParameterFunction parameterFunction, double tolDistance,
               double tolParameter, double eps, Curve *out, Point normal,
               AllocationStack *stack) {
    // The classification runs with eps: one that is not a number would pass
    // every shape test.
    if (std::isnan(eps)) return knotwork::detail::fail(KW_ERR_ARGUMENT, "N_APPOCP");
    Point P1, P2, P3, P4;
    double r = 0.0, sweep = 0.0;
    short type = KW_SHAPE_NONE;
    if (N_curtyp(curve, eps, &P1, &P2, &P3, &P4, &r, &sweep, &type)) return 1;
    if (type == KW_SHAPE_LINE) {
        Point w = cross(normal, P2);
        if (G_vecnip(&w)) return 1;
        return N_curlin(combine(1.0, P1, d, w), P2, out, stack);
    }
    if (type == KW_SHAPE_CIRCLE) {
        // The exact arc on the side of normal x B', where the sampled
        // offset of the same arc lies.
        Point X = P3, Y = P4;
        double radius = 0.0;
        bool exact = false;
        if (knotwork::detail::arc_offset_frame(normal, P3, P4, r, d, &radius, &X, &Y, &exact))
            return 1;
        const short kind = curve->p == 4   ? KW_CIRCLE_QUARTIC
                           : curve->p == 5 ? KW_CIRCLE_QUINTIC
                                           : KW_CIRCLE_QUADRATIC;
        if (exact) return N_concir(radius, 0.0, sweep, kind, out, stack, P1, X, Y);
    }
    return N_appoca(curve, d, p, endTangents, mode, parameterFunction, tolDistance, tolParameter,
                    eps, out, normal, stack);
}

}  // extern "C"
