// Planar offset of a curve at a signed distance: exact for straight lines
// and circular arcs, otherwise sampled by a bound on the offset's second
// derivative, interpolated and thinned by knot removal (N_appocs).

#include <cmath>

#include "construct/conic_support.h"
#include "construct/derivative_bound_sampling.h"
#include "construct/sample_fits.h"

namespace {

using namespace knotwork::detail;

inline bool finite(const Point &P) {
    return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

inline Point along(const Point &P, double s, const Point &V) {
    return Point{P.x + s * V.x, P.y + s * V.y, P.z + s * V.z};
}

short offset_line(const Point &P0, const Point &V, double d, const Point &normal, Curve *out,
                  AllocationStack *stack) {
    Point W;
    G_veccro(normal, V, &W);
    if (G_vecnip(&W)) return 1;
    U_inicur(out);
    return N_curlin(along(P0, d, W), V, out, stack);
}

// The arc of the offset radius on the side of normal x B', as the sampled
// path puts it (see arc_offset_frame).
short offset_arc(const Point &centre, const Point &X, const Point &Y, double radius, double sweep,
                 short p, Curve *out, AllocationStack *stack) {
    short type = KW_CIRCLE_QUADRATIC;
    if (p == 4) type = KW_CIRCLE_QUARTIC;
    if (p == 5) type = KW_CIRCLE_QUINTIC;
    U_inicur(out);
    return N_concir(radius, 0.0, sweep, type, out, stack, centre, X, Y);
}

// The sampled path: counts from the offset's derivative bound with the
// floor 2p, samples P + d (n x T), the fit.
short offset_sampled(Curve *curve, double d, short p, short endDerivatives, short method,
                     double tol, Point normal, bool two_d, Curve *out, AllocationStack *stack,
                     AllocationStack *local, const char *name) {
    double F = 0.0;
    if (sample_factor(tol, sample_exponent(p), name, &F) || check_result_degrees(p, p, name))
        return 1;
    if (G_vecnip(&normal)) return 1;
    auto bound = [&](Curve *segment, double *M) { return N_curbod(segment, d, M, normal); };
    long *counts = nullptr;
    long last = -1;
    long N = 0;
    if (segment_counts(curve, F, 2.0 * p, bound, name, local, &counts, &last, &N) ||
        check_segment_cap(counts, last, name))
        return 1;
    double *t = nullptr;
    if (curve_parameters(curve, counts, last, N, name, local, &t)) return 1;
    Point *points = S_getp1d(N, local);
    if (!points) return 1;
    for (long k = 0; k <= N; ++k) {
        Point P, T, W;
        if (N_curtan(curve, t[k], KW_SIDE_RIGHT, &P, &T)) return 1;
        G_veccro(normal, T, &W);
        points[k] = along(P, d, W);
        if (two_d) points[k].z = 0.0;
    }
    const bool ends = endDerivatives == 1;
    CurveEnds context{curve, CurveEnds::kRaw, 0.0};
    if (ends && method != kOwnParameters) {
        context.scale = CurveEnds::kGivenLength;
        G_dispol(points, N, &context.length);
    }
    CurveFitPlan plan{p, method, ends, two_d, tol, false, knot_range(curve)};
    return fit_curve_samples(points, t, N, plan, curve_end_derivatives, &context, out, stack,
                             local);
}

}  // namespace

extern "C" {

short N_appocs(Curve *curve, double d, short p, short endDerivatives, short method, double tol,
               Curve *out, Point normal, AllocationStack *stack) {
    static const char *const name = "N_APPOCS";
    // A distance or a normal that is not a finite number would make every
    // path's result NaN.
    if (!std::isfinite(d)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    Point P1, P2, P3, P4;
    double r = 0.0;
    double sweep = 0.0;
    short type = KW_SHAPE_NONE;
    if (N_curtyp(curve, MTOL, &P1, &P2, &P3, &P4, &r, &sweep, &type)) return 1;
    const bool two_d = !U_iscur3(curve);
    if (!finite(normal)) return fail(KW_ERR_ARGUMENT, name);
    Point X = P3, Y = P4;
    double radius = 0.0;
    bool exact = false;
    if (type == KW_SHAPE_CIRCLE &&
        knotwork::detail::arc_offset_frame(normal, P3, P4, r, d, &radius, &X, &Y, &exact))
        return 1;
    short status = 0;
    if (type == KW_SHAPE_LINE)
        status = offset_line(P1, P2, d, normal, out, stack);
    else if (exact)
        status = offset_arc(P1, X, Y, radius, sweep, p, out, stack);
    else
        return offset_sampled(curve, d, p, endDerivatives, method, tol, normal, two_d, out,
                              stack, local, name);
    if (status) return 1;
    if (two_d) U_cur3t2(out);
    return 0;
}

}  // extern "C"
