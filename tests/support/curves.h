// Spline records that own their arrays, for tests that evaluate them: knot
// vectors, a clamped cubic, the rational quadratic unit circle, a bicubic
// patch, scalar functions, and central differences to check derivatives
// against.
// The records point into the holder's own vectors, so a holder is neither
// copied nor moved (return it by value: C++17 builds it in place).
#ifndef KNOTWORK_TESTS_SUPPORT_CURVES_H
#define KNOTWORK_TESTS_SUPPORT_CURVES_H

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "knotwork.h"

namespace kwtest {

// Knots for n+1 control points of degree p: p+1 copies of a and of b and
// n-p interior knots spaced evenly.
inline std::vector<double> clamped_uniform_knots(long n, short p, double a = 0.0,
                                                 double b = 1.0) {
    const long m = n + p + 1;
    const long spans = n - p + 1;
    std::vector<double> U(static_cast<size_t>(m + 1));
    for (long e = 0; e <= m; ++e) {
        if (e <= p)
            U[e] = a;
        else if (e >= m - p)
            U[e] = b;
        else
            U[e] = a + (b - a) * static_cast<double>(e - p) / static_cast<double>(spans);
    }
    return U;
}

// A non-rational 3-D control point.
inline ControlPoint plain_point(double x, double y, double z) {
    return ControlPoint{x, y, z, KW_ABSENT_W};
}

// A rational control point of Euclidean position (x, y, z) and weight w.
inline ControlPoint weighted_point(double x, double y, double z, double w) {
    return ControlPoint{w * x, w * y, w * z, w};
}

// A knot vector over its own values.
class TestKnots {
public:
    explicit TestKnots(std::vector<double> values) : values_(std::move(values)) {
        vector_.m = static_cast<long>(values_.size()) - 1;
        vector_.U = values_.data();
    }
    TestKnots(const TestKnots &) = delete;
    TestKnots &operator=(const TestKnots &) = delete;

    KnotVector *get() { return &vector_; }
    const std::vector<double> &values() const { return values_; }

private:
    std::vector<double> values_;
    KnotVector vector_;
};

class TestCurve {
public:
    TestCurve(std::vector<ControlPoint> points, short p, std::vector<double> knots)
        : points_(std::move(points)), knots_(std::move(knots)) {
        polygon_.n = static_cast<long>(points_.size()) - 1;
        polygon_.Pw = points_.data();
        vector_.m = static_cast<long>(knots_.size()) - 1;
        vector_.U = knots_.data();
        curve_.pol = &polygon_;
        curve_.p = p;
        curve_.knt = &vector_;
    }
    TestCurve(const TestCurve &) = delete;
    TestCurve &operator=(const TestCurve &) = delete;

    Curve *get() { return &curve_; }
    KnotVector *knots() { return &vector_; }
    std::vector<ControlPoint> &points() { return points_; }
    std::vector<double> &knot_values() { return knots_; }

private:
    std::vector<ControlPoint> points_;
    std::vector<double> knots_;
    ControlPolygon polygon_;
    KnotVector vector_;
    Curve curve_;
};

class TestSurface {
public:
    // rows[i][j] is control point (i, j): i along u, j along v.
    TestSurface(std::vector<std::vector<ControlPoint>> rows, short p, short q,
                std::vector<double> uknots, std::vector<double> vknots)
        : rows_(std::move(rows)), uknots_(std::move(uknots)), vknots_(std::move(vknots)) {
        for (auto &row : rows_) pointers_.push_back(row.data());
        net_.n = static_cast<long>(rows_.size()) - 1;
        net_.m = static_cast<long>(rows_[0].size()) - 1;
        net_.Pw = pointers_.data();
        u_.m = static_cast<long>(uknots_.size()) - 1;
        u_.U = uknots_.data();
        v_.m = static_cast<long>(vknots_.size()) - 1;
        v_.U = vknots_.data();
        surface_.net = &net_;
        surface_.p = p;
        surface_.q = q;
        surface_.uknt = &u_;
        surface_.vknt = &v_;
    }
    TestSurface(const TestSurface &) = delete;
    TestSurface &operator=(const TestSurface &) = delete;

    Surface *get() { return &surface_; }
    std::vector<std::vector<ControlPoint>> &rows() { return rows_; }

private:
    std::vector<std::vector<ControlPoint>> rows_;
    std::vector<ControlPoint *> pointers_;
    std::vector<double> uknots_;
    std::vector<double> vknots_;
    ControlNet net_;
    KnotVector u_;
    KnotVector v_;
    Surface surface_;
};

class TestFunction {
public:
    TestFunction(std::vector<double> coefficients, short p, std::vector<double> knots)
        : coefficients_(std::move(coefficients)), knots_(std::move(knots)) {
        vector_.n = static_cast<long>(coefficients_.size()) - 1;
        vector_.f = coefficients_.data();
        knot_vector_.m = static_cast<long>(knots_.size()) - 1;
        knot_vector_.U = knots_.data();
        function_.cvl = &vector_;
        function_.p = p;
        function_.knt = &knot_vector_;
    }
    TestFunction(const TestFunction &) = delete;
    TestFunction &operator=(const TestFunction &) = delete;

    CurveFunction *get() { return &function_; }

private:
    std::vector<double> coefficients_;
    std::vector<double> knots_;
    CoefficientVector vector_;
    KnotVector knot_vector_;
    CurveFunction function_;
};

class TestSurfaceFunction {
public:
    TestSurfaceFunction(std::vector<std::vector<double>> rows, short p, short q,
                        std::vector<double> uknots, std::vector<double> vknots)
        : rows_(std::move(rows)), uknots_(std::move(uknots)), vknots_(std::move(vknots)) {
        for (auto &row : rows_) pointers_.push_back(row.data());
        net_.n = static_cast<long>(rows_.size()) - 1;
        net_.m = static_cast<long>(rows_[0].size()) - 1;
        net_.f = pointers_.data();
        u_.m = static_cast<long>(uknots_.size()) - 1;
        u_.U = uknots_.data();
        v_.m = static_cast<long>(vknots_.size()) - 1;
        v_.U = vknots_.data();
        function_.svl = &net_;
        function_.p = p;
        function_.q = q;
        function_.uknt = &u_;
        function_.vknt = &v_;
    }
    TestSurfaceFunction(const TestSurfaceFunction &) = delete;
    TestSurfaceFunction &operator=(const TestSurfaceFunction &) = delete;

    SurfaceFunction *get() { return &function_; }

private:
    std::vector<std::vector<double>> rows_;
    std::vector<double *> pointers_;
    std::vector<double> uknots_;
    std::vector<double> vknots_;
    CoefficientNet net_;
    KnotVector u_;
    KnotVector v_;
    SurfaceFunction function_;
};

// A non-rational 3-D cubic with n+1 control points (n >= 3) on clamped
// uniform knots over [0, 1], winding through space so that no derivative
// vanishes identically.
inline TestCurve clamped_cubic(long n = 9) {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(plain_point(t, std::sin(0.9 * t) + 0.1 * t * t, std::cos(0.6 * t) - 0.3 * t));
    }
    return TestCurve(std::move(P), 3, clamped_uniform_knots(n, 3));
}

// The knots of a rational quadratic full circle in four quarters.
inline std::vector<double> quarter_circle_knots() {
    return {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
}

// The 9 control points of a 2-D rational quadratic full circle of centre
// (cx, cy) and radius r, counter-clockwise (clockwise when asked), on
// quarter_circle_knots(). Used as a trim loop, x is u and y is v.
inline std::vector<ControlPoint> planar_circle_points(double cx, double cy, double r,
                                                      bool clockwise = false) {
    const double c = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<ControlPoint> P;
    for (int i = 0; i < 9; ++i) {
        const double w = (i % 2 == 1) ? c : 1.0;
        const double y = clockwise ? -xy[i][1] : xy[i][1];
        P.push_back(ControlPoint{w * (cx + r * xy[i][0]), w * (cy + r * y), KW_ABSENT_Z, w});
    }
    return P;
}

inline TestCurve planar_circle(double cx, double cy, double r, bool clockwise = false) {
    return TestCurve(planar_circle_points(cx, cy, r, clockwise), 2, quarter_circle_knots());
}

// A closed 2-D polygon (vertices x[i], y[i], no closing repeat) as one
// degree-1 curve: its points (the first repeated at the end) and its
// uniform knots on [0, 1]; as a trim loop, x is u.
inline std::vector<ControlPoint> closed_polygon_points(const std::vector<double> &x,
                                                       const std::vector<double> &y) {
    std::vector<ControlPoint> P;
    const size_t n = x.size();
    for (size_t i = 0; i <= n; ++i) P.push_back({x[i % n], y[i % n], KW_ABSENT_Z, KW_ABSENT_W});
    return P;
}

inline std::vector<double> closed_polygon_knots(size_t n) {
    std::vector<double> U{0};
    for (size_t i = 0; i <= n; ++i) U.push_back(static_cast<double>(i) / static_cast<double>(n));
    U.push_back(1);
    return U;
}

inline TestCurve closed_polygon(const std::vector<double> &x, const std::vector<double> &y) {
    return TestCurve(closed_polygon_points(x, y), 1, closed_polygon_knots(x.size()));
}

// The full unit circle in the xy plane about the origin as a rational
// quadratic: 9 control points on the square of side 2, weights 1 at the
// axis points and sqrt(2)/2 at the corners, knots 0,0,0,1/4,1/4,1/2,1/2,
// 3/4,3/4,1,1,1. The point at 0 (and 1) is (1, 0, 0).
inline TestCurve unit_circle() {
    std::vector<ControlPoint> P = planar_circle_points(0.0, 0.0, 1.0);
    for (ControlPoint &q : P) q.wz = 0.0;
    return TestCurve(std::move(P), 2, quarter_circle_knots());
}

// A non-rational 3-D bicubic patch with (n+1) x (m+1) control points on
// clamped uniform knots over [0, 1] in both directions: a height field
// over the grid (i, j) with a wavy height.
inline TestSurface bicubic_patch(long n = 19, long m = 19) {
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= n; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= m; ++j) {
            const double x = static_cast<double>(i);
            const double y = static_cast<double>(j);
            const double z = std::sin(0.5 * x) * std::cos(0.4 * y) + 0.05 * x * y;
            row.push_back(plain_point(x + 0.1 * y, y, z));
        }
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 3, clamped_uniform_knots(n, 3),
                       clamped_uniform_knots(m, 3));
}

// (f(u + h) - f(u - h)) / (2h): agrees with f'(u) to O(h^2).
inline double central_difference(const std::function<double(double)> &f, double u, double h) {
    return (f(u + h) - f(u - h)) / (2.0 * h);
}

// The same for a point-valued function, coordinate by coordinate.
inline Point central_difference(const std::function<Point(double)> &f, double u, double h) {
    const Point a = f(u + h);
    const Point b = f(u - h);
    return Point{(a.x - b.x) / (2.0 * h), (a.y - b.y) / (2.0 * h), (a.z - b.z) / (2.0 * h)};
}

}  // namespace kwtest

#endif
