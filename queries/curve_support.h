// Small helpers shared by the curve queries: vector arithmetic on Points,
// the walk of a curve's non-empty knot spans, and a guard that restores an
// exported setting when a routine leaves.
#ifndef KNOTWORK_QUERIES_CURVE_SUPPORT_H
#define KNOTWORK_QUERIES_CURVE_SUPPORT_H

#include <cfloat>
#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"

namespace knotwork::detail {

inline Point minus(const Point &a, const Point &b) {
    return Point{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point plus(const Point &a, const Point &b) {
    return Point{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Point times(double s, const Point &v) {
    return Point{s * v.x, s * v.y, s * v.z};
}
inline double norm(const Point &v) {
    return std::sqrt(dot(v, v));
}
inline double squared_distance(const Point &a, const Point &b) {
    const Point d = minus(a, b);
    return dot(d, d);
}

// U_iscurc inline: the first and last Euclidean control points lie closer
// than MTOL.
inline bool curve_closed(const Curve *curve) {
    const ControlPolygon *pol = curve->pol;
    return norm(minus(euclid(pol->Pw[0]), euclid(pol->Pw[pol->n]))) < MTOL;
}

// division_unsafe(a, b) with a quick answer for the common case: when |a|
// and |b| both lie in [2^-500, 2^500] they are normal numbers whose binary
// exponents differ by at most 1000, which the guard always accepts; other
// operands take the full test.
inline bool quotient_unsafe(double a, double b) {
    constexpr double kLow = 0x1p-500;
    constexpr double kHigh = 0x1p+500;
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    if (fa >= kLow && fa <= kHigh && fb >= kLow && fb <= kHigh) return false;
    return division_unsafe(a, b);
}

// kappa = |D[1] x D[2]| / |D[1]|^3 from a curve's first two derivatives;
// a division the overflow guard refuses gives error 11 under name.
inline short curvature_from(const Point *D, double *kappa, const char *name) {
    const double b = norm(cross(D[1], D[2]));
    const double s = norm(D[1]);
    const double s3 = s * s * s;
    if (division_unsafe(b, s3)) return fail(KW_ERR_NUMERIC, name);
    *kappa = b / s3;
    return 0;
}

// Rounding margin of a distance |Q - P| between points of sizes |Q| and
// |P|: the coordinates of Q - P are rounded to within an ulp of the larger
// size, so two such distances closer than a few of those ulps are equal as
// far as the computation can tell. The point inversions stop on "as near as
// the nearest point met" within this margin, never on exact equality.
constexpr double kInversionUlps = 4.0;
inline double distance_margin(double sizeQ, double sizeP) {
    return kInversionUlps * DBL_EPSILON * (sizeQ > sizeP ? sizeQ : sizeP);
}

// Restores a setting to the value it held when the guard was made.
template <class T>
class SettingGuard {
public:
    explicit SettingGuard(T &setting) : setting_(setting), saved_(setting) {}
    ~SettingGuard() { setting_ = saved_; }
    SettingGuard(const SettingGuard &) = delete;
    SettingGuard &operator=(const SettingGuard &) = delete;
    void restore() { setting_ = saved_; }

private:
    T &setting_;
    T saved_;
};

// Calls visit(a, b, last) for every non-empty knot span [a, b] of a curve
// of degree p, in order: the walk starts at a = U[p] and merges each run of
// equal knots, so that b = U[i] is the last knot of its run; last is true
// for the span that ends at U[m]. Stops early when visit returns false.
template <class Visit>
inline void for_each_span(const double *U, long m, long p, Visit &&visit) {
    double a = U[p];
    for (long i = p + 1; i <= m; ++i) {
        while (i < m && U[i] == U[i + 1]) ++i;
        const double b = U[i];
        if (!visit(a, b, i >= m)) return;
        a = b;
        if (i >= m) return;
    }
}

}  // namespace knotwork::detail

#endif
