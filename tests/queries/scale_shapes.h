// Shapes of the growth tests and benchmarks of the joins, arc-length knots
// and removals: a cubic of K uniform spans and a bicubic of k x k uniform
// spans over [0, 1], with control points of a smooth curve or surface plus
// a small fixed pseudo-random disturbance, so that no knot is removable
// exactly.
#ifndef KNOTWORK_TESTS_QUERIES_SCALE_SHAPES_H
#define KNOTWORK_TESTS_QUERIES_SCALE_SHAPES_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "tests/support/curves.h"

namespace kwscale {

// P_i = (3t, sin 6t + 0.3 (r_i - 1/2), cos 4t + 0.3 (s_i - 1/2)), t = i / n,
// on K uniform cubic spans over [a, b].
inline kwtest::TestCurve many_span_cubic(long K, double a = 0.0, double b = 1.0) {
    unsigned long long seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    const long n = K + 2;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double r = next(), s = next();
        P.push_back(kwtest::plain_point(3 * t, std::sin(6 * t) + 0.3 * (r - 0.5),
                                        std::cos(4 * t) + 0.3 * (s - 0.5)));
    }
    return kwtest::TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(n, 3, a, b));
}

// The net (3i/n, 2j/n, 0.4 sin(3i/n) cos(2j/n) + 1e-3 ((7i + 13j) mod 11) / 11)
// on k x k uniform bicubic spans over [0, 1]^2.
inline kwtest::TestSurface many_patch_bicubic(long k) {
    const long n = k + 2;
    std::vector<std::vector<ControlPoint>> rows(n + 1);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= n; ++j) {
            const double x = static_cast<double>(i) / n, y = static_cast<double>(j) / n;
            rows[i].push_back(kwtest::plain_point(
                3 * x, 2 * y,
                0.4 * std::sin(3 * x) * std::cos(2 * y) +
                    1e-3 * static_cast<double>((i * 7 + j * 13) % 11) / 11.0));
        }
    const std::vector<double> U = kwtest::clamped_uniform_knots(n, 3);
    return kwtest::TestSurface(std::move(rows), 3, 3, U, U);
}

// The shortest of `runs` timings of f() in seconds.
template <class F>
double shortest_time(int runs, const F &f) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

}  // namespace kwscale

#endif
