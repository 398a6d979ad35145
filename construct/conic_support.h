// Shared pieces of the circle and conic builders: the sweep normalisation,
// points and tangents of a circle frame, the circle builder cores that take
// a start angle and an already normalised sweep, and the rational quartic
// reparametrisation of a quadratic circular arc.
#ifndef KNOTWORK_CONSTRUCT_CONIC_SUPPORT_H
#define KNOTWORK_CONSTRUCT_CONIC_SUPPORT_H

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace knotwork::detail {

// Radians per degree, and half of it.
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kHalfRadPerDeg = 0.008726646259971648;

// The sweep D = b - a of an arc from a to b in degrees, normalised: raised
// by whole turns into (0, 360] when not positive, lowered by whole turns
// while it is at least 360.1, and a sweep still above 360 clamped to 360.
// Equal angles give exactly 360. The whole turns are removed at once, so a
// huge difference costs no time. The angles must be finite.
double normalised_sweep(double a, double b);

// Q + r cos t X + r sin t Y and the tangent -sin t X + cos t Y, t in radians.
inline Point frame_point(const Point &Q, double r, const Point &X, const Point &Y, double t) {
    const double c = std::cos(t), s = std::sin(t);
    return Point{Q.x + r * (c * X.x + s * Y.x), Q.y + r * (c * X.y + s * Y.y),
                 Q.z + r * (c * X.z + s * Y.z)};
}

inline Point frame_tangent(const Point &X, const Point &Y, double t) {
    const double c = std::cos(t), s = std::sin(t);
    return Point{-s * X.x + c * Y.x, -s * X.y + c * Y.y, -s * X.z + c * Y.z};
}

// Circle builder cores: the arc of radius r from the start angle a over the
// normalised sweep D (degrees), about Q with axes X and Y (normalised here,
// error 17), prepared on the caller's stack under the builder's name.
short circle_quadratic(double r, double a, double D, Curve *out, AllocationStack *stack, Point Q,
                       Point X, Point Y);
short circle_quartic(double r, double a, double D, Curve *out, AllocationStack *stack, Point Q,
                     Point X, Point Y);
short circle_quintic(double r, double a, double D, Curve *out, AllocationStack *stack, Point Q,
                     Point X, Point Y);
// Dispatch on the CircleType (2, 4, 5; any other value error 13 "N_CONCIR").
short circle_of_type(short type, double r, double a, double D, Curve *out, AllocationStack *stack,
                     Point Q, Point X, Point Y);

// The rational reparametrisation that turns a rational quadratic circular
// arc of angle phi (radians) into a rational quartic passing the points at
// a quarter, half and three quarters of the angle at the parameters 1/4,
// 1/2 and 3/4. tq and t3 are the quadratic's parameters of the points at a
// quarter and three quarters of the angle.
struct QuarticReparam {
    double tq, t3;
    double alpha, beta, e, f, g, h;
};

// Fills q for the segment angle phi; false after error 11 under name when a
// root quadratic has no real root in [0, 1] or a division is refused.
bool quartic_reparam(double phi, const char *name, QuarticReparam &q);

// The inner control points out[0..2] (the quartic's control points 1..3) of
// the segment whose homogeneous quadratic control points are A0, A1, A2.
inline void quartic_inner_points(const QuarticReparam &q, const ControlPoint &A0,
                                 const ControlPoint &A1, const ControlPoint &A2,
                                 ControlPoint out[3]) {
    out[0] = combine(q.h, A0, q.beta, A1);
    out[2] = combine(q.h, A1, q.beta, A2);
    ControlPoint c = combine(q.g, A0, q.f, A1);
    update(q.e, A2, c);
    update(2.0, out[0], c);
    out[1] = c;
}

// The exact planar offset of a circular arc by d along N x B' / |N x B'|,
// B the arc running from its axis X towards its axis Y (the frame N_curtyp
// gives) and N the plane normal: the side is that of the sampled offsets,
// so a counter-clockwise arc seen from the tip of N moves inwards for a
// positive d. *radius and *X2, *Y2 are the radius and the axes of the
// offset arc, from angle 0 over the base arc's sweep; a radius r -/+ d below
// zero puts the arc on the far side of the centre, so the axes are turned
// round. *exact is false, with nothing else written, when N lies in the
// arc's plane (the offset then leaves the plane, which only the sampled
// path follows). Returns 1 with error 17 from G_vecnip when N is zero.
inline short arc_offset_frame(Point normal, const Point &X, const Point &Y, double r, double d,
                              double *radius, Point *X2, Point *Y2, bool *exact) {
    *exact = false;
    if (G_vecnip(&normal)) return 1;
    Point A{X.y * Y.z - X.z * Y.y, X.z * Y.x - X.x * Y.z, X.x * Y.y - X.y * Y.x};
    const double a = std::sqrt(A.x * A.x + A.y * A.y + A.z * A.z);
    const double c = normal.x * A.x + normal.y * A.y + normal.z * A.z;
    if (!(std::fabs(c) > 1e-9 * a)) return 0;
    const double s = r - (c > 0.0 ? d : -d);
    const double flip = s < 0.0 ? -1.0 : 1.0;
    *radius = std::fabs(s);
    *X2 = Point{flip * X.x, flip * X.y, flip * X.z};
    *Y2 = Point{flip * Y.x, flip * Y.y, flip * Y.z};
    *exact = true;
    return 0;
}

}  // namespace knotwork::detail

#endif
