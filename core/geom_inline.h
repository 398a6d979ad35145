// Small inline helpers of the geometric primitives: point differences,
// lengths and midpoints, and a division offered to the overflow guard
// first. Points carry no markers here: every coordinate is a number.
#ifndef KNOTWORK_CORE_GEOM_INLINE_H
#define KNOTWORK_CORE_GEOM_INLINE_H

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"

namespace knotwork::detail {

// a - b.
inline Point difference(const Point &a, const Point &b) {
    return Point{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline double length(const Point &v) { return std::sqrt(dot(v, v)); }

inline double distance(const Point &a, const Point &b) { return length(difference(a, b)); }

inline Point midpoint(const Point &a, const Point &b) { return combine(0.5, a, 0.5, b); }

// The normal equations of the closest approach of the lines b1 + s d1 and
// b2 + t d2. With w = b2 - b1: a = d1.d1, b = d1.d2, c = d2.d2, d = d1.w,
// e = d2.w; the closest points have s = (d c - e b) / det and
// t = (d b - e a) / det, det = a c - b^2 (near 0 for parallel lines).
struct LineApproach {
    double a, b, c, d, e, det;
    double s_numerator() const { return d * c - e * b; }
    double t_numerator() const { return d * b - e * a; }
};

inline LineApproach line_approach(const Point &b1, const Point &d1, const Point &b2,
                                  const Point &d2) {
    const Point w = difference(b2, b1);
    LineApproach q;
    q.a = dot(d1, d1);
    q.b = dot(d1, d2);
    q.c = dot(d2, d2);
    q.d = dot(d1, w);
    q.e = dot(d2, w);
    q.det = q.a * q.c - q.b * q.b;
    return q;
}

// out = num / den unless the overflow guard refuses the division (the
// same answer as M_chkfop(num, den, 4)); a refusal records error 11 under
// name and gives false, leaving out as it was.
inline bool guarded_divide(double num, double den, double &out, const char *name) {
    if (division_unsafe(num, den)) {
        fail(KW_ERR_NUMERIC, name);
        return false;
    }
    out = num / den;
    return true;
}

}  // namespace knotwork::detail

#endif
