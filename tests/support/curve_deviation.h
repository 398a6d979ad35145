// Deviation checks of an approximating curve: the curve is evaluated by the
// reference basis (the recursive definition, independent of the library's
// evaluators), a point's distance to it is found by dense sampling refined by
// a ternary search (an inversion of its own), and the largest deviation of
// a densely sampled shape from the curve follows from those distances.
#ifndef KNOTWORK_TESTS_SUPPORT_CURVE_DEVIATION_H
#define KNOTWORK_TESTS_SUPPORT_CURVE_DEVIATION_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "basis/spline_reference.h"
#include "knotwork.h"
#include "support/deviation_check.h"
#include "support/geometry_checks.h"

namespace kwtest {

// The Euclidean point of a curve at u by the reference basis (the domain
// end taken from the left).
inline Point reference_point(const Curve *C, double u) {
    const std::vector<double> U(C->knt->U, C->knt->U + C->knt->m + 1);
    const std::vector<ControlPoint> P(C->pol->Pw, C->pol->Pw + C->pol->n + 1);
    const short side = u >= U[U.size() - 1 - static_cast<size_t>(C->p)] ? 2 : 1;
    return kwref::curve_point(P, C->p, U, u, side);
}

// Distance from P to the curve: the nearest of `samples` + 1 reference
// points evenly in parameter, refined by ternary search between its
// neighbours.
inline double distance_to_curve(const Curve *C, const Point &P, int samples = 2000) {
    const double a = C->knt->U[0];
    const double b = C->knt->U[C->knt->m];
    int best = 0;
    double dbest = 1e300;
    for (int i = 0; i <= samples; ++i) {
        const double d = dist3(reference_point(C, a + (b - a) * i / samples), P);
        if (d < dbest) {
            dbest = d;
            best = i;
        }
    }
    const double lo = a + (b - a) * std::max(0, best - 1) / samples;
    const double hi = a + (b - a) * std::min(samples, best + 1) / samples;
    double u = 0.0;
    const double d = deviation_detail::ternary_minimum(
        [&](double s) { return dist3(reference_point(C, s), P); }, lo, hi, &u);
    return std::min(dbest, d);
}

// The largest distance to the curve C of count + 1 points shape(t), t even
// in [a, b]: how far the shape strays from its approximation.
inline double shape_deviation(const Curve *C, const std::function<Point(double)> &shape, double a,
                              double b, int count) {
    double worst = 0.0;
    for (int i = 0; i <= count; ++i)
        worst = std::max(worst, distance_to_curve(C, shape(a + (b - a) * i / count)));
    return worst;
}

// The largest of dist(C(u), shape) over count + 1 parameters u even in
// C's range, where dist is the caller's exact distance to the shape (for a
// circle, | |X - centre| - r |): how far the approximation strays from the
// shape, between its samples too.
inline double curve_deviation(const Curve *C, const std::function<double(const Point &)> &dist,
                              int count) {
    const double a = C->knt->U[0];
    const double b = C->knt->U[C->knt->m];
    double worst = 0.0;
    for (int i = 0; i <= count; ++i)
        worst = std::max(worst, dist(reference_point(C, a + (b - a) * i / count)));
    return worst;
}

// The cosine of the angle between two non-zero vectors.
inline double cosine(const Point &a, const Point &b) { return dot3(a, b) / (norm3(a) * norm3(b)); }

// The first control leg P[1] - P[0] of a non-rational curve, or with
// at_end the last P[n] - P[n-1]: on clamped knots they point along the end
// tangents.
inline Point end_leg(const Curve *C, bool at_end) {
    const long n = C->pol->n;
    const ControlPoint &a = C->pol->Pw[at_end ? n - 1 : 0];
    const ControlPoint &b = C->pol->Pw[at_end ? n : 1];
    return Point{b.wx - a.wx, b.wy - a.wy, b.wz - a.wz};
}

}  // namespace kwtest

#endif
