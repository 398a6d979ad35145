// Conversions between the parametric and the implicit forms of a 2-D line
// (a x + b y + c = 0) and of a plane (a x + b y + c z + d = 0). The forms
// produced here have unit normals.

#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::guarded_divide;

}  // namespace

extern "C" {

short G_impln2(double a, double b, double c, Point *point, Point *direction) {
    *direction = Point{b, -a, 0.0};
    if (G_vecnip(direction) != 0) return 1;
    double q;
    // One coordinate equals its own coefficient; the equation is solved for
    // the other, whose coefficient is the larger in magnitude.
    if (std::fabs(a) > std::fabs(b)) {
        if (!guarded_divide(-(b * b + c), a, q, "G_IMPLN2")) return 1;
        *point = Point{q, b, 0.0};
    } else {
        if (!guarded_divide(-(a * a + c), b, q, "G_IMPLN2")) return 1;
        *point = Point{a, q, 0.0};
    }
    return 0;
}

short G_imppln(double a, double b, double c, double d, Point *point, Point *normal) {
    *normal = Point{a, b, c};
    if (G_vecnip(normal) != 0) return 1;
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    const double fc = std::fabs(c);
    double q;
    // Solve for the coordinate whose coefficient is largest in magnitude;
    // the other two equal their coefficients.
    if (fa > fb && fa > fc) {
        if (!guarded_divide(-(b * b + c * c + d), a, q, "G_IMPPLN")) return 1;
        *point = Point{q, b, c};
    } else if (fb >= fa && fb > fc) {
        if (!guarded_divide(-(a * a + c * c + d), b, q, "G_IMPPLN")) return 1;
        *point = Point{a, q, c};
    } else {
        if (!guarded_divide(-(a * a + b * b + d), c, q, "G_IMPPLN")) return 1;
        *point = Point{a, b, q};
    }
    return 0;
}

short G_ln2imp(Point point, Point direction, double *a, double *b, double *c) {
    Point normal{-direction.y, direction.x, 0.0};  // direction turned by +90 degrees
    if (G_vecnip(&normal) != 0) return 1;
    *a = normal.x;
    *b = normal.y;
    *c = -(normal.x * point.x + normal.y * point.y);
    return 0;
}

short G_plnimp(Plane plane, double *a, double *b, double *c, double *d) {
    Point P, N;
    G_plnbre(&plane, &P, &N);
    if (G_vecnip(&N) != 0) return 1;
    *a = N.x;
    *b = N.y;
    *c = N.z;
    *d = -knotwork::detail::dot(P, N);
    return 0;
}

}  // extern "C"
