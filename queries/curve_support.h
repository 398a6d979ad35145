// Small helpers shared by the curve queries: vector arithmetic on Points,
// the walk of a curve's non-empty knot spans, and a guard that restores an
// exported setting when a routine leaves.
#ifndef KNOTWORK_QUERIES_CURVE_SUPPORT_H
#define KNOTWORK_QUERIES_CURVE_SUPPORT_H

#include <algorithm>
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

// Corner knots of the point inversions. A knot of multiplicity at least p
// strictly inside the knot range (every interior knot when p = 1) is where a
// curve may turn a corner (a surface a crease): its one-sided derivatives
// differ, and the nearest point can be such a knot without being a foot. The
// interior knots are U[p+1 .. m-p-1].

// t is a knot of multiplicity at least p inside the range.
inline bool corner_knot_at(const double *U, long m, short p, double t) {
    const double *first = U + p + 1;
    const double *last = U + m - p;
    if (first >= last || !(t > U[0] && t < U[m])) return false;
    const auto run = std::equal_range(first, last, t);
    return run.second - run.first >= p;
}

// The first knot of multiplicity at least p met when going from a to b,
// strictly between them; false when there is none.
inline bool corner_knot_between(const double *U, long m, short p, double a, double b,
                                double *knot) {
    const double *first = U + p + 1;
    const double *last = U + m - p;
    if (first >= last) return false;
    if (a < b) {
        const double *k = std::upper_bound(first, last, a);
        while (k < last && *k < b) {
            const double *e = std::upper_bound(k, last, *k);
            if (e - k >= p) {
                *knot = *k;
                return true;
            }
            k = e;
        }
    } else if (b < a) {
        const double *k = std::lower_bound(first, last, a);
        while (k > first && *(k - 1) > b) {
            const double v = *(k - 1);
            const double *s = std::lower_bound(first, k, v);
            if (k - s >= p) {
                *knot = v;
                return true;
            }
            k = s;
        }
    }
    return false;
}

// t brought back into [lo, hi] by whole ranges (a closed curve); rounding
// of the last shift does not leave the domain.
inline double wrap_into(double t, double lo, double hi, double range) {
    while (t < lo) t += range;
    while (t > hi) t -= range;
    return std::min(std::max(t, lo), hi);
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

// The equal-chord parameters of N_curesp; with `strict`, reaching ITLIM
// passes with a chord off the mean by more than tol is error 12 (the
// public routine), otherwise the last pass is returned with status 0 (the
// callers that take the spacing as a start).
short equal_chords(Curve *C, double a, double b, long count, double tol, Point *points,
                   double *params, bool strict);

}  // namespace knotwork::detail

#endif
