// Collinearity of three control points, as Euclidean points (kind 3) or as
// weighted homogeneous coordinates (kind 4), and the weight that makes the
// weighted points of Euclidean-collinear control points collinear too.

#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::difference;
using knotwork::detail::dot;
using knotwork::detail::fail;
using knotwork::detail::guarded_divide;

// The weighted point (wx, wy, wz) of a control point, a z marker read as 0.
Point weighted(const ControlPoint &P) {
    Point H;
    A_cptpoi(P, &H);
    return H;
}

// The middle point lies within 2 MTOL of the segment between the others.
long euclidean_collinear(const ControlPoint &P0, const ControlPoint &P1, const ControlPoint &P2) {
    using knotwork::detail::euclid;
    double d;
    if (G_dispab(euclid(P1), euclid(P0), euclid(P2), &d) != 0) return 0;
    return d <= 2.0 * MTOL ? 1 : 0;
}

// The two steps between the weighted points agree in direction (either
// sense) up to an angle of about 1e-6 radian. A zero step answers 0 and
// leaves error 17 in the error state.
long weighted_collinear(const ControlPoint &P0, const ControlPoint &P1, const ControlPoint &P2) {
    const Point H0 = weighted(P0), H1 = weighted(P1), H2 = weighted(P2);
    Point e1 = difference(H1, H0);
    Point e2 = difference(H2, H1);
    if (G_vecnip(&e1) != 0 || G_vecnip(&e2) != 0) return 0;
    const double a = dot(e1, e1), b = dot(e1, e2), c = dot(e2, e2);
    return std::fabs(a * c - b * b) < LTOL ? 1 : 0;
}

}  // namespace

extern "C" {

long G_arecpl(ControlPoint P0, ControlPoint P1, ControlPoint P2, short kind) {
    if (kind == 3) return euclidean_collinear(P0, P1, P2);
    if (kind == 4) return weighted_collinear(P0, P1, P2);
    return 0;
}

short G_gweabc(ControlPoint P0, ControlPoint P1, ControlPoint P2, double *weight) {
    if (G_arecpl(P0, P1, P2, 3) == 0) return fail(KW_ERR_ARGUMENT, "G_GWEABC");
    if (G_arecpl(P0, P1, P2, 4) == 1) {
        *weight = P0.w;  // already collinear: the weight as stored
        return 0;
    }
    // The line through the origin along the Euclidean P0 and the line
    // through the weighted P1 and P2, at their closest approach.
    Point u, v;
    double lenE0, lenV;
    if (G_vecnor(knotwork::detail::euclid(P0), &u, &lenE0) != 0) return 1;
    const Point H1 = weighted(P1), H2 = weighted(P2);
    if (G_vecnor(difference(H1, H2), &v, &lenV) != 0) return 1;
    const knotwork::detail::LineApproach q =
        knotwork::detail::line_approach(Point{0.0, 0.0, 0.0}, u, H2, v);
    if (std::fabs(q.det) < LTOL) return fail(KW_ERR_ARGUMENT, "G_GWEABC");
    double s, w;  // s: the position along u of the closest point
    if (!guarded_divide(q.s_numerator(), q.det, s, "G_GWEABC")) return 1;
    if (!guarded_divide(s, lenE0, w, "G_GWEABC")) return 1;
    if (w < WMIN) return fail(KW_ERR_WEIGHT, "G_GWEABC");
    *weight = w;
    return 0;
}

}  // extern "C"
