// Inline forms of the hot point and control-point arithmetic. The exported
// A_ routines are thin wrappers over these, so an evaluator that calls them
// directly gets the same bits without a call per control point.
//
// Markers: z == KW_ABSENT_Z marks a 2-D point, w == KW_ABSENT_W a
// non-rational control point. Tests are exact comparisons.
#ifndef KNOTWORK_CORE_ARITH_INLINE_H
#define KNOTWORK_CORE_ARITH_INLINE_H

#include "core/internal.h"

namespace knotwork::detail {

inline bool is_2d(const ControlPoint &P) { return is_absent_z(P.wz); }
inline bool is_rational(const ControlPoint &P) { return !is_absent_w(P.w); }

// z of a two-term combination a Pz + b Qz. A missing z is absent, not 0:
// with one 3-D operand the result is that operand's own term, and it is
// 2-D only when both operands are.
inline double pair_z(double a, double Pz, double b, double Qz) {
    const bool p2 = is_absent_z(Pz);
    const bool q2 = is_absent_z(Qz);
    if (!p2 && !q2) return a * Pz + b * Qz;
    if (!p2) return a * Pz;
    if (!q2) return b * Qz;
    return KW_ABSENT_Z;
}

// a P + b Q. The weight is combined alike unless either operand is
// non-rational, which makes the result non-rational. Sums and differences
// are this with a, b = +-1 (exact: 1 * x == x and x + (-y) == x - y).
inline ControlPoint combine(double a, const ControlPoint &P, double b, const ControlPoint &Q) {
    ControlPoint r;
    r.wx = a * P.wx + b * Q.wx;
    r.wy = a * P.wy + b * Q.wy;
    r.wz = pair_z(a, P.wz, b, Q.wz);
    r.w = (is_rational(P) && is_rational(Q)) ? a * P.w + b * Q.w : KW_ABSENT_W;
    return r;
}

// P += s Q. The term Q alone decides both markers of the sum; the
// accumulator's own markers are not consulted. Started from CZERO, a sum of
// 2-D or non-rational terms therefore ends 2-D or non-rational.
inline void update(double s, const ControlPoint &Q, ControlPoint &P) {
    P.wx += s * Q.wx;
    P.wy += s * Q.wy;
    P.wz = is_absent_z(Q.wz) ? KW_ABSENT_Z : P.wz + s * Q.wz;
    P.w = is_absent_w(Q.w) ? KW_ABSENT_W : P.w + s * Q.w;
}

// The Euclidean point of P: divided by the weight when rational, a z marker
// read as 0.
inline Point euclid(const ControlPoint &P) {
    Point r;
    const bool flat = is_2d(P);
    if (is_rational(P)) {
        r.x = P.wx / P.w;
        r.y = P.wy / P.w;
        r.z = flat ? 0.0 : P.wz / P.w;
    } else {
        r.x = P.wx;
        r.y = P.wy;
        r.z = flat ? 0.0 : P.wz;
    }
    return r;
}

// (w Px, w Py, w Pz, w); with the weight marker the point is copied and
// marked non-rational. Pz is multiplied without a marker test.
inline ControlPoint weight(double w, const Point &P) {
    if (is_absent_w(w)) return ControlPoint{P.x, P.y, P.z, KW_ABSENT_W};
    return ControlPoint{w * P.x, w * P.y, w * P.z, w};
}

// Points carry no markers.
inline Point combine(double a, const Point &P, double b, const Point &Q) {
    return Point{a * P.x + b * Q.x, a * P.y + b * Q.y, a * P.z + b * Q.z};
}

inline void update(double s, const Point &Q, Point &P) {
    P.x += s * Q.x;
    P.y += s * Q.y;
    P.z += s * Q.z;
}

inline double dot(const Point &u, const Point &v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

inline Point cross(const Point &u, const Point &v) {
    return Point{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

}  // namespace knotwork::detail

#endif
