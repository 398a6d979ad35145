// Axial deformation: every point moves as a function of its coordinate
// along an axis, through a scalar profile (scale one coordinate, scale the
// two across the axis, twist about the axis, or shift one coordinate).
#include <cmath>

#include "core/arith_inline.h"
#include "core/record_traits.h"
#include "shape/shape_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "G_TRAAXL";
constexpr double kPi = 3.141592653589793;

double &coordinate(Point &P, short axis) { return axis == 1 ? P.x : axis == 2 ? P.y : P.z; }

// The checks and the profile value of one point, in the order of the
// deformation itself: the axis, the profile at the point's coordinate, the
// second axis, the kind. Writes nothing but *v.
short profile_at(const Point &P, CurveFunction *f, short kind, short axis, short axis2,
                 double *v) {
    if (axis < 1 || axis > 3) return fail(KW_ERR_OPTION, kName);
    Point Q = P;
    if (function_value(f, coordinate(Q, axis), KW_SIDE_RIGHT, v)) return 1;
    if (axis2 < 1 || axis2 > 3 || kind < 1 || kind > 4) return fail(KW_ERR_OPTION, kName);
    return 0;
}

// The deformed point for a profile value v (arguments already checked).
Point deform(Point P, double v, double a, short kind, short axis, short axis2) {
    const double s = a * v;
    switch (kind) {
    case 1:
        if (axis2 != axis) coordinate(P, axis2) *= s;
        break;
    case 2:
        for (short c = 1; c <= 3; ++c)
            if (c != axis) coordinate(P, c) *= s;
        break;
    case 3: {
        // Right-handed rotation by a pi v about the axis: (first, second)
        // are the other two coordinates in cyclic order after the axis.
        const double theta = a * kPi * v;
        const double ct = std::cos(theta), st = std::sin(theta);
        const short first = axis % 3 + 1, second = first % 3 + 1;
        const double x1 = coordinate(P, first), x2 = coordinate(P, second);
        coordinate(P, first) = x1 * ct - x2 * st;
        coordinate(P, second) = x1 * st + x2 * ct;
        break;
    }
    default:
        if (axis2 != axis) coordinate(P, axis2) += s;
        break;
    }
    return P;
}

// Deforms every control point of a curve or surface in place, weights kept.
// All points are checked and their profile values found first, so that a
// failure leaves the record as it was; nothing is allocated.
template <class R>
short deform_record(R *r, CurveFunction *f, double a, short kind, short axis, short axis2) {
    short status = 0;
    double v = 0.0;
    rec::for_each_point(r, [&](ControlPoint &P) {
        if (status == 0) status = profile_at(euclid(P), f, kind, axis, axis2, &v);
    });
    if (status) return 1;
    rec::for_each_point(r, [&](ControlPoint &P) {
        const Point Q = euclid(P);
        profile_at(Q, f, kind, axis, axis2, &v);
        P = weight(P.w, deform(Q, v, a, kind, axis, axis2));
    });
    return 0;
}

}  // namespace

extern "C" {

short G_traaxl(Point *P, CurveFunction *f, double a, short kind, short axis, short axis2) {
    double v = 0.0;
    if (profile_at(*P, f, kind, axis, axis2, &v)) return 1;
    *P = deform(*P, v, a, kind, axis, axis2);
    return 0;
}

short N_shacax(Curve *curve, CurveFunction *f, double a, short kind, short axis, short axis2) {
    return deform_record(curve, f, a, kind, axis, axis2);
}

short N_shasax(Surface *surface, CurveFunction *f, double a, short kind, short axis,
               short axis2) {
    return deform_record(surface, f, a, kind, axis, axis2);
}

}  // extern "C"
