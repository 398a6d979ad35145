// The displacement of a warped control point: a scale from the warp
// profile and a direction, either fixed or read from a direction curve or
// surface at the profile parameter. With a scale factor (height) >= 0 the
// scale is factor R(t) / R(mid), R the profile's middle rational basis
// function (its coefficients as weights), so the factor is the full
// displacement at the middle; with a negative factor it is the profile's
// own value. Nothing is written until a scale and direction are found and
// checked, so a warp can find every displacement before moving a point.
#ifndef KNOTWORK_SHAPE_WARP_DISPLACEMENT_H
#define KNOTWORK_SHAPE_WARP_DISPLACEMENT_H

#include <cmath>

#include "core/geom_inline.h"

namespace knotwork::detail {

// A rational basis value refused by the division guard (a vanishing weight
// sum) is a profile the warp cannot use: error 14 under the warp's name.
// Other failures keep their report.
inline short refused_profile_division(const char *name) {
    if (NERR.code == KW_ERR_NUMERIC) return fail(KW_ERR_ARGUMENT, name);
    return 1;
}

// The profile, its middle rational basis function and the direction source
// of one parameter (a curve warp, or the warp along a polyline).
struct CurveProfileTerms {
    CurveFunction *profile;
    Curve *direction_curve;
    short g = 0;

    short middle_basis(double t, double *value, const char *name) {
        U_cfndeg(profile, &g);
        return basis(t, value, name);
    }
    short basis(double t, double *value, const char *name) const {
        if (N_cfnrbf(profile, g, t, KW_SIDE_RIGHT, value)) return refused_profile_division(name);
        return 0;
    }
    short value(double t, double *v) const { return N_cfnevn(profile, t, KW_SIDE_RIGHT, v); }
    short direction(double t, Point *dir) const {
        return direction_curve ? N_curevn(direction_curve, t, KW_SIDE_RIGHT, dir) : 0;
    }
};

// The same over the unit square (the warp inside a polygon): parameters
// (s, t) packed in a Point's x and y.
struct SurfaceProfileTerms {
    SurfaceFunction *profile;
    Surface *direction_surface;
    short p = 0, q = 0;

    short middle_basis(const Point &st, double *value, const char *name) {
        U_sfndeg(profile, &p, &q);
        return basis(st, value, name);
    }
    short basis(const Point &st, double *value, const char *name) const {
        if (N_sfnrbf(profile, p, q, st.x, st.y, KW_SIDE_RIGHT, KW_SIDE_RIGHT, value))
            return refused_profile_division(name);
        return 0;
    }
    short value(const Point &st, double *v) const {
        return N_sfnevn(profile, st.x, st.y, KW_SIDE_RIGHT, KW_SIDE_RIGHT, v);
    }
    short direction(const Point &st, Point *dir) const {
        return direction_surface ? N_surevn(direction_surface, st.x, st.y, KW_SIDE_RIGHT,
                                            KW_SIDE_RIGHT, dir)
                                 : 0;
    }
};

// Terms is CurveProfileTerms (parameter double) or SurfaceProfileTerms
// (parameter Point).
template <class Terms, class Param> struct WarpDisplacement {
    Terms terms;
    double factor;
    Point fixed;
    const char *name;
    double mid_value = 1.0;

    // R at the middle of the profile, needed for factor >= 0. A value the
    // division guard refuses, or one that is not finite, is error 14.
    short setup(const Param &middle) {
        if (factor < 0.0) return 0;
        if (terms.middle_basis(middle, &mid_value, name)) return 1;
        double probe = 0.0;
        if (!std::isfinite(mid_value) || !guarded_divide(factor, mid_value, probe, name))
            return fail(KW_ERR_ARGUMENT, name);
        return 0;
    }
    // The scale and direction at parameter t; a scale that is not a finite
    // number is error 14.
    short at(const Param &t, double *s, Point *dir) const {
        double v = 0.0;
        if (factor >= 0.0) {
            if (terms.basis(t, &v, name)) return 1;
            if (!guarded_divide(factor * v, mid_value, *s, name))
                return fail(KW_ERR_ARGUMENT, name);
        } else {
            if (terms.value(t, &v)) return 1;
            *s = v;
        }
        if (!std::isfinite(*s)) return fail(KW_ERR_ARGUMENT, name);
        *dir = fixed;
        return terms.direction(t, dir);
    }
};

}  // namespace knotwork::detail

#endif
