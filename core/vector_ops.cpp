// 3-D vector primitives on Points. Unlike the A_ routines these know
// nothing of the markers: every coordinate is used as the number it holds.
// Only the normalisation and angle routines can fail (a zero-length vector,
// error 17); they ask the overflow guard about their one division (its
// inline form, the same answer as M_chkfop(a, b, 4)).

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

using knotwork::detail::cross;
using knotwork::detail::division_unsafe;
using knotwork::detail::dot;

constexpr double kPi = 3.141592653589793;

Point scaled(const Point &v, double s) { return Point{s * v.x, s * v.y, s * v.z}; }

Point negated(const Point &v) { return Point{-v.x, -v.y, -v.z}; }

// v / |v| by one reciprocal; refuses (error 17 under name) when the guard
// refuses 1 / |v|, writing nothing.
short normalise(const Point &v, Point *out, double *length, const char *name) {
    const double m = std::sqrt(dot(v, v));
    if (division_unsafe(1.0, m)) return knotwork::detail::fail(KW_ERR_ZERO_VECTOR, name);
    *out = scaled(v, 1.0 / m);
    if (length != nullptr) *length = m;
    return 0;
}

double clamp_cosine(double c) {
    if (c > 1.0) return 1.0;
    if (c < -1.0) return -1.0;
    return c;
}

// Unsigned angle between u and v in degrees, from the two lengths.
short unsigned_angle(const Point &u, const Point &v, double *angle, const char *name) {
    const double d = dot(u, v);
    double mu;
    double mv;
    G_vecmag(u, &mu);
    G_vecmag(v, &mv);
    const double n = mu * mv;
    if (division_unsafe(d, n)) return knotwork::detail::fail(KW_ERR_ZERO_VECTOR, name);
    *angle = std::acos(clamp_cosine(d / n)) / kPi * 180.0;
    return 0;
}

}  // namespace

extern "C" {

void G_vecmak(double x, double y, double z, Point *out) { *out = Point{x, y, z}; }

void G_veccop(Point v, Point *out) { *out = v; }

void G_vecsum(Point u, Point v, Point *out) { *out = Point{u.x + v.x, u.y + v.y, u.z + v.z}; }

void G_vecdif(Point u, Point v, Point *out) { *out = Point{u.x - v.x, u.y - v.y, u.z - v.z}; }

void G_vecdir(Point u, Point v, Point *out) { G_vecdif(v, u, out); }

void G_vecdcp(ControlPoint P, ControlPoint Q, Point *out) {
    G_vecdif(knotwork::detail::euclid(P), knotwork::detail::euclid(Q), out);
}

void G_veccmb(double a, Point u, double b, Point v, Point *out) {
    *out = knotwork::detail::combine(a, u, b, v);
}

void G_vecpfv(Point P, double s, Point V, Point *out) {
    *out = Point{P.x + s * V.x, P.y + s * V.y, P.z + s * V.z};
}

void G_vecsca(Point v, double s, Point *out) { *out = scaled(v, s); }

void G_vecscp(Point *v, double s, Point *out) { *out = scaled(*v, s); }

void G_vecrev(Point v, Point *out) { *out = negated(v); }

void G_vecrvp(Point *v) { *v = negated(*v); }

void G_vecper(Point v, Point *out) { *out = Point{-v.y, v.x, 0.0}; }

void G_vecdot(Point u, Point v, double *d) { *d = dot(u, v); }

void G_vecdop(Point *u, Point *v, double *d) { *d = dot(*u, *v); }

void G_veccro(Point u, Point v, Point *out) { *out = cross(u, v); }

void G_veccrp(Point *u, Point *v, Point *out) { *out = cross(*u, *v); }

void G_vecmix(Point u, Point v, Point w, double *d) { *d = dot(cross(u, v), w); }

void G_vecmag(Point v, double *m) { *m = std::sqrt(dot(v, v)); }

void G_vecmap(Point *v, double *m) { *m = std::sqrt(dot(*v, *v)); }

short G_vecnor(Point v, Point *out, double *m) { return normalise(v, out, m, "G_VECNOR"); }

short G_vecnip(Point *v) { return normalise(*v, v, nullptr, "G_VECNIP"); }

short G_veccos(Point u, Point v, double *c) {
    const double d = dot(u, v);
    const double n = std::sqrt(dot(u, u) * dot(v, v));
    if (division_unsafe(d, n)) return knotwork::detail::fail(KW_ERR_ZERO_VECTOR, "G_VECCOS");
    *c = clamp_cosine(d / n);
    return 0;
}

short G_vecang(Point u, Point v, double *a) { return unsigned_angle(u, v, a, "G_VECANG"); }

short G_vecdan(Point u, Point v, double *a) {
    double angle;
    if (unsigned_angle(u, v, &angle, "G_VECDAN") != 0) return 1;
    Point p;
    G_vecper(u, &p);
    // v . p is the z component of u x v: negative when v lies clockwise of u.
    *a = (dot(v, p) < 0.0) ? 360.0 - angle : angle;
    return 0;
}

void G_vecrwv(Point r, Point v, Point *out) { *out = (dot(r, v) >= 0.0) ? v : negated(v); }

void G_vecrwp(Point r, Point *v) {
    if (dot(r, *v) < 0.0) *v = negated(*v);
}

long G_arepos(Point P, Point Q) { return (P.x == Q.x && P.y == Q.y && P.z == Q.z) ? 1 : 0; }

long G_arevps(Point u, Point v) { return (dot(u, v) >= 0.0) ? 1 : 0; }

}  // extern "C"
