// The shapes of the knot-removal, offset, skin and Coons benchmarks, shared
// with the programs that compare their outputs: a spiral cubic, a wavy
// planar cubic, a family of compatible cubic sections and four Coons
// boundaries between common corners.
#ifndef KNOTWORK_BENCH_SPEED_SHAPES_H
#define KNOTWORK_BENCH_SPEED_SHAPES_H

#include <cmath>
#include <vector>

#include "tests/support/curves.h"

namespace kwbench {

// A cubic through n + 1 control points at the spiral
// (r cos 6 pi t, r sin 6 pi t, 2 t + 0.1 sin 10 pi t), r = 1 + 0.5 t,
// t = k / n, on clamped uniform knots.
inline kwtest::TestCurve spiral_cubic(long n) {
    const double pi = std::acos(-1.0);
    std::vector<ControlPoint> P;
    for (long k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n);
        const double r = 1.0 + 0.5 * t;
        P.push_back(kwtest::plain_point(r * std::cos(6 * pi * t), r * std::sin(6 * pi * t),
                                        2 * t + 0.1 * std::sin(10 * pi * t)));
    }
    return kwtest::TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(n, 3));
}

// The planar cubic in z = 0 through 40 control points
// (3 cos a, 2 sin a + 0.1 sin 5a, 0), a = 1.5 pi i / 39, clamped uniform knots.
inline kwtest::TestCurve wavy_planar_cubic() {
    const double pi = std::acos(-1.0);
    std::vector<ControlPoint> P;
    for (long i = 0; i < 40; ++i) {
        const double a = 1.5 * pi * static_cast<double>(i) / 39.0;
        P.push_back(kwtest::plain_point(3 * std::cos(a), 2 * std::sin(a) + 0.1 * std::sin(5 * a),
                                        0.0));
    }
    return kwtest::TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(39, 3));
}

// The same planar shape on K uniform cubic spans (K + 3 control points at
// a = 1.5 pi i / (K + 2)): inputs of more spans of one shape.
inline kwtest::TestCurve wavy_planar_cubic_spans(long K) {
    const double pi = std::acos(-1.0);
    const long n = K + 2;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double a = 1.5 * pi * static_cast<double>(i) / static_cast<double>(n);
        P.push_back(kwtest::plain_point(3 * std::cos(a), 2 * std::sin(a) + 0.1 * std::sin(5 * a),
                                        0.0));
    }
    return kwtest::TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(n, 3));
}

// Section k = 0..9: 15 control points on clamped uniform cubic knots in the
// plane y = 2 (k/9)^1.3, point i at (x, y_k + 0.05 sin(3x + k),
// 0.2 sin(2 pi x + 0.5 k)(1 + 0.1 k)), x = i / 14.
inline std::vector<ControlPoint> skin_section_points(int k) {
    const double pi = std::acos(-1.0);
    const double y = 2.0 * std::pow(k / 9.0, 1.3);
    std::vector<ControlPoint> P;
    for (int i = 0; i < 15; ++i) {
        const double x = i / 14.0;
        P.push_back(kwtest::plain_point(x, y + 0.05 * std::sin(3 * x + k),
                                        0.2 * std::sin(2 * pi * x + 0.5 * k) * (1 + 0.1 * k)));
    }
    return P;
}

// A cubic boundary of count control points from A to B on clamped uniform
// knots: the chord, lifted by a sine bump of height h across it.
inline kwtest::TestCurve coons_boundary(long count, const Point &A, const Point &B, double h) {
    const double pi = std::acos(-1.0);
    std::vector<ControlPoint> P;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        const double bump = h * std::sin(pi * t);
        P.push_back(kwtest::plain_point(A.x + (B.x - A.x) * t, A.y + (B.y - A.y) * t + 0.3 * bump,
                                        A.z + (B.z - A.z) * t + bump));
    }
    return kwtest::TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(count - 1, 3));
}

// The four boundaries of 12, 8, 9 and 6 control points between the corners
// (0,0,0), (1,0,0.1), (0,1,-0.05), (1,1,0.2): u at v = 0, u at v = 1, v at
// u = 0, v at u = 1.
struct CoonsBoundaries {
    kwtest::TestCurve u0 = coons_boundary(12, {0, 0, 0}, {1, 0, 0.1}, 0.15);
    kwtest::TestCurve u1 = coons_boundary(8, {0, 1, -0.05}, {1, 1, 0.2}, -0.1);
    kwtest::TestCurve v0 = coons_boundary(9, {0, 0, 0}, {0, 1, -0.05}, 0.08);
    kwtest::TestCurve v1 = coons_boundary(6, {1, 0, 0.1}, {1, 1, 0.2}, 0.12);
};

}  // namespace kwbench

#endif
