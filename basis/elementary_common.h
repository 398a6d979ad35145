// Pieces shared by the elementary curve and surface tools: reversal of a
// knot vector, projection of a control polygon or net onto a plane, and
// the extreme weights and distances of the control points. They are
// written once over the record shape (see core/record_traits.h).
#ifndef KNOTWORK_BASIS_ELEMENTARY_COMMON_H
#define KNOTWORK_BASIS_ELEMENTARY_COMMON_H

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"
#include "core/record_traits.h"

namespace knotwork::detail {

// The knots of the reversed parametrisation u -> U[0] + U[m] - u, written
// into out: the first and the last p+1 knots are kept as they are and the
// interior knots are reflected in reverse order. out may be U itself; then
// the interior knots are exchanged in pairs (a middle knot is reflected
// onto itself) and the end knots are not touched.
inline void reverse_knots(const double *U, double *out, long m, int p) {
    const double s = U[0] + U[m];
    if (out == U) {
        double *K = out;
        for (long i = 1; i <= m / 2 - p; ++i) {
            const double low = K[p + i];
            const double high = K[m - p - i];
            K[p + i] = s - high;
            K[m - p - i] = s - low;
        }
        return;
    }
    for (long i = 0; i <= p && i <= m; ++i) out[i] = U[i];
    for (long i = m - p; i <= m; ++i)
        if (i >= 0) out[i] = U[i];
    for (long i = 1; i <= m - 2 * p - 1; ++i) out[m - p - i] = s - U[p + i];
}

// Projects every control point of `in` onto the plane of `proj`, into
// `out` (prepared on the stack with in's sizes when it is another record,
// then given in's knots) or into in's own arrays. Mode 1 moves each
// Euclidean point along the direction; the weights stay. Mode 2 takes the
// intersection of the plane with the line from the eye through the point:
// with a = N.(E - Q) and b = N.(E - P) the point becomes (a/b) P + (1 -
// a/b) E and its weight w b (rational input) or b / a (non-rational input,
// which needs the weights to stay exact under the perspective map). A point
// on or behind the eye (a b <= 0) or a quotient the overflow guard refuses
// is error 11 before anything is written. Errors: 9 and 15 of the output
// preparation, 13 for another mode, 17 from G_VECNOR, 14 for a direction
// parallel to the plane, 11 (all under name unless noted).
template <class R>
short project_onto_plane(R *in, R *out, const PlaneProjection &proj, short mode,
                         const char *name, AllocationStack *stack) {
    const auto dims = rec::dims_of(in);
    if (out != in && rec::prepare(out, dims, name, stack)) return 1;
    if (mode != KW_PROJECT_PARALLEL && mode != KW_PROJECT_CENTRAL)
        return fail(KW_ERR_OPTION, name);
    const bool rational = rec::rational(in);
    const Point Q = proj.point;
    const Point N = proj.normal;
    const Point V = proj.dir_or_eye;
    if (mode == KW_PROJECT_PARALLEL) {
        Point unit_normal;
        Point unit_direction;
        double length;
        if (G_vecnor(N, &unit_normal, &length)) return 1;
        if (G_vecnor(V, &unit_direction, &length)) return 1;
        if (std::fabs(dot(unit_normal, unit_direction)) < LTOL)
            return fail(KW_ERR_ARGUMENT, name);
        const double d = dot(N, V);
        rec::for_each_index(dims, [&](long i, long j) {
            const ControlPoint P = rec::at(in, i, j);
            const Point E = euclid(P);
            const Point toPlane{Q.x - E.x, Q.y - E.y, Q.z - E.z};
            const double t = dot(N, toPlane) / d;
            const Point image{E.x + t * V.x, E.y + t * V.y, E.z + t * V.z};
            rec::at(out, i, j) = weight(rational ? P.w : KW_ABSENT_W, image);
        });
    } else {
        const Point eye = V;
        const double a = dot(N, Point{eye.x - Q.x, eye.y - Q.y, eye.z - Q.z});
        auto eye_offset = [&](const ControlPoint &P) {
            const Point E = euclid(P);
            return dot(N, Point{eye.x - E.x, eye.y - E.y, eye.z - E.z});
        };
        // Every weight is checked before the first point is written, so
        // that a refusal leaves an in-place record as it was.
        bool refused = false;
        rec::for_each_index(dims, [&](long i, long j) {
            const double b = eye_offset(rec::at(in, i, j));
            if (refused) return;
            if (!(a * b > 0.0) || division_unsafe(a, b)) refused = true;
        });
        if (refused) return fail(KW_ERR_NUMERIC, name);
        rec::for_each_index(dims, [&](long i, long j) {
            const ControlPoint P = rec::at(in, i, j);
            const Point E = euclid(P);
            const double b = eye_offset(P);
            const double t = a / b;
            const Point image{t * E.x + (1.0 - t) * eye.x, t * E.y + (1.0 - t) * eye.y,
                              t * E.z + (1.0 - t) * eye.z};
            const double w = rational ? P.w * b : b / a;
            rec::at(out, i, j) = weight(w, image);
        });
    }
    if (out != in) rec::copy_knots(in, out);
    return 0;
}

// Rotates every control point by the angle (degrees) about the axis
// through axisPoint along axisDirection; 0, or 1 when the rotation matrix
// cannot be built (error 17 for a zero direction, or its allocation).
template <class R>
short rotate_points(R *r, double angle, Point axisPoint, Point axisDirection) {
    LocalStack stack;
    RealMatrix T;
    M_inirma(&T);
    if (G_tragnr(axisPoint, axisDirection, angle, &T, stack)) return 1;
    rec::for_each_point(r, [&T](ControlPoint &P) { A_tracpt(&T, P, &P); });
    return 0;
}

// The smallest and largest weight (both the weight marker for a
// non-rational record) and the smallest and largest distance of the
// Euclidean control points from the origin; each extreme starts at the
// first control point and changes only on a strictly smaller or larger
// value. The weights are written before the distances.
template <class R>
void weight_distance_extremes(R *r, double *wmin, double *wmax, double *dmin, double *dmax) {
    const bool rational = rec::rational(r);
    bool first = true;
    double w_low = KW_ABSENT_W, w_high = KW_ABSENT_W, d_low = 0.0, d_high = 0.0;
    rec::for_each_point(r, [&](const ControlPoint &P) {
        const Point E = euclid(P);
        const double d = std::sqrt(dot(E, E));
        if (first) {
            if (rational) w_low = w_high = P.w;
            d_low = d_high = d;
            first = false;
            return;
        }
        if (rational) {
            if (P.w < w_low) w_low = P.w;
            if (P.w > w_high) w_high = P.w;
        }
        if (d < d_low) d_low = d;
        if (d > d_high) d_high = d;
    });
    *wmin = w_low;
    *wmax = w_high;
    *dmin = d_low;
    *dmax = d_high;
}

}  // namespace knotwork::detail

#endif
