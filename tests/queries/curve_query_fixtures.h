// Curves with known geometry for the curve-query tests: exact rational
// circles and arcs of any radius and centre, straight and polygonal
// curves, and independent measures (lengths by Gauss quadrature of the
// speed, curvature by finite differences of points).
#ifndef KNOTWORK_TESTS_QUERIES_CURVE_QUERY_FIXTURES_H
#define KNOTWORK_TESTS_QUERIES_CURVE_QUERY_FIXTURES_H

#include <cmath>
#include <vector>

#include "queries/curve_records.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace kwtest {

constexpr double kPi = 3.14159265358979323846;

// A rational quadratic arc of `quarters` quarter circles (1 to 4) of the
// given radius about centre in the xy plane, counter-clockwise about +z
// from centre + (radius, 0, 0); each quarter is one span.
inline TestCurve circle_arc(int quarters, double radius, Point centre = Point{0, 0, 0}) {
    const double c = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 2 * quarters; ++i) {
        const double w = (i % 2 == 1) ? c : 1.0;
        P.push_back(weighted_point(centre.x + radius * xy[i][0], centre.y + radius * xy[i][1],
                                   centre.z, w));
    }
    std::vector<double> U = {0, 0, 0};
    for (int q = 1; q < quarters; ++q) {
        const double k = static_cast<double>(q) / quarters;
        U.push_back(k);
        U.push_back(k);
    }
    U.insert(U.end(), {1, 1, 1});
    return TestCurve(std::move(P), 2, std::move(U));
}

// A full circle (closed, four spans).
inline TestCurve full_circle(double radius, Point centre = Point{0, 0, 0}) {
    return circle_arc(4, radius, centre);
}

// A non-rational curve of degree p through the given Euclidean control
// points on clamped uniform knots over [a, b].
inline TestCurve plain_curve(const std::vector<Point> &points, short p, double a = 0.0,
                             double b = 1.0) {
    std::vector<ControlPoint> P;
    for (const Point &q : points) P.push_back(plain_point(q.x, q.y, q.z));
    const long n = static_cast<long>(points.size()) - 1;
    return TestCurve(std::move(P), p, clamped_uniform_knots(n, p, a, b));
}

// A non-rational curve with explicit knots.
inline TestCurve plain_curve_knots(const std::vector<Point> &points, short p,
                                   std::vector<double> knots) {
    std::vector<ControlPoint> P;
    for (const Point &q : points) P.push_back(plain_point(q.x, q.y, q.z));
    return TestCurve(std::move(P), p, std::move(knots));
}

// The Euclidean point of a control point, written out apart from the
// library: divided by the weight when rational, z = 0 when 2-D.
inline Point euclid_point(const ControlPoint &P) {
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    const double z = P.wz == KW_ABSENT_Z ? 0.0 : P.wz / w;
    return Point{P.wx / w, P.wy / w, z};
}

inline Point at(Curve *c, double u, short side = 1) {
    Point Q{0, 0, 0};
    EXPECT_EQ(N_curevn(c, u, side, &Q), 0);
    return Q;
}

// The length of the curve between a and b by 16-point Gauss-Legendre
// quadrature of the speed |C'|, each knot span between a and b cut into
// parts of at most (b - a) / pieces: a measure that does not go through the
// arc-length routines.
inline double quadrature_length(Curve *c, double a, double b, int pieces = 400) {
    static const double x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                0.9445750230732326, 0.9894009349916499};
    static const double w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                0.0622535239386479, 0.0271524594117541};
    std::vector<double> cuts = {a};
    for (long k = 0; k <= c->knt->m; ++k) {
        const double t = c->knt->U[k];
        if (t > cuts.back() && t < b) cuts.push_back(t);
    }
    cuts.push_back(b);
    double total = 0.0;
    for (size_t s = 0; s + 1 < cuts.size(); ++s) {
        const double lo = cuts[s], hi = cuts[s + 1];
        const int parts = 1 + static_cast<int>(pieces * (hi - lo) / (b - a));
        const double h = (hi - lo) / parts;
        for (int k = 0; k < parts; ++k) {
            const double mid = lo + (k + 0.5) * h;
            for (int i = 0; i < 8; ++i) {
                for (int sgn = -1; sgn <= 1; sgn += 2) {
                    Point D[2];
                    EXPECT_EQ(N_curder(c, mid + sgn * x[i] * 0.5 * h, 1, 1, D), 0);
                    total += w[i] * 0.5 * h * norm3(D[1]);
                }
            }
        }
    }
    return total;
}

// The length of the polyline through `samples` + 1 equally spaced curve
// points between a and b.
inline double polyline_length(Curve *c, double a, double b, int samples) {
    double total = 0.0;
    Point prev = at(c, a);
    for (int i = 1; i <= samples; ++i) {
        const Point q = at(c, a + (b - a) * i / samples);
        total += dist3(prev, q);
        prev = q;
    }
    return total;
}

// The curvature at u from points alone: central differences of the first
// and second order, then |C' x C''| / |C'|^3.
inline double difference_curvature(Curve *c, double u, double h) {
    const Point m = at(c, u - h), z = at(c, u), p = at(c, u + h);
    const Point d1 = scale(1.0 / (2.0 * h), sub(p, m));
    const Point d2 = scale(1.0 / (h * h), add(sub(p, z), sub(m, z)));
    const double s = norm3(d1);
    return norm3(cross3(d1, d2)) / (s * s * s);
}

}  // namespace kwtest

#endif
