// Small helpers of the tests of the elementary curve and surface tools:
// empty result records, point evaluation that fails the test on a bad
// status, a rational curve and a rational surface on uneven knots, and
// plain geometry to check maps with.
#ifndef KNOTWORK_TESTS_BASIS_ELEMENTARY_FIXTURES_H
#define KNOTWORK_TESTS_BASIS_ELEMENTARY_FIXTURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace kwelem {

// An allocation stack released at scope exit.
using Stack = knotwork::detail::LocalStack;

inline Curve empty_curve() {
    Curve c;
    U_inicur(&c);
    return c;
}

inline Surface empty_surface() {
    Surface s;
    U_inisur(&s);
    return s;
}

inline Point point_at(Curve *c, double u, short side = 1) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, u, side, &P), 0) << "u = " << u;
    return P;
}

inline Point point_at(Surface *s, double u, double v) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_surevn(s, u, v, 1, 1, &P), 0) << "(u, v) = " << u << ", " << v;
    return P;
}

// A rational cubic on uneven knots over [1, 4], 3-D, weights away from 1.
inline kwtest::TestCurve rational_cubic() {
    using kwtest::weighted_point;
    return kwtest::TestCurve({weighted_point(0, 0, 0, 1.0), weighted_point(1, 2, -1, 0.5),
                              weighted_point(3, 1, 2, 2.0), weighted_point(4, -1, 0.5, 0.8),
                              weighted_point(6, 0, 1, 1.5), weighted_point(7, 2, 3, 1.0)},
                             3, {1, 1, 1, 1, 1.7, 2.9, 4, 4, 4, 4});
}

// The knots of rational_surface: degree 2 over [0, 2] and degree 3 over
// [-1, 1], single interior knots.
inline std::vector<double> surface_u_knots() { return {0, 0, 0, 0.4, 1.5, 2, 2, 2}; }
inline std::vector<double> surface_v_knots() { return {-1, -1, -1, -1, 0.3, 1, 1, 1, 1}; }

// A 5 x 5 net, 3-D, with weights between 0.5 and 1.5 (rational) or none.
inline std::vector<std::vector<ControlPoint>> surface_net(bool rational) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 4; ++j) {
            const double w = rational ? 1.0 + 0.5 * std::sin(1.3 * i + 0.7 * j) : 1.0;
            ControlPoint P = kwtest::weighted_point(i + 0.2 * j, j - 0.1 * i * i,
                                                    std::cos(0.8 * i) * std::sin(0.5 * j + 0.3), w);
            if (!rational) P.w = KW_ABSENT_W;
            row.push_back(P);
        }
        rows.push_back(row);
    }
    return rows;
}

inline kwtest::TestSurface rational_surface() {
    return kwtest::TestSurface(surface_net(true), 2, 3, surface_u_knots(), surface_v_knots());
}

// The rotation of P by angle (radians) about the axis through Q along the
// unit vector k (Rodrigues' formula).
inline Point rotate(const Point &P, const Point &Q, const Point &k, double angle) {
    using namespace kwtest;
    const Point v = sub(P, Q);
    const Point r = add(add(scale(std::cos(angle), v), scale(std::sin(angle), cross3(k, v))),
                        scale(dot3(k, v) * (1 - std::cos(angle)), k));
    return add(Q, r);
}

// The signed distance of P from the plane through Q with normal N.
inline double off_plane(const Point &P, const Point &Q, const Point &N) {
    return kwtest::dot3(kwtest::sub(P, Q), N) / kwtest::norm3(N);
}

}  // namespace kwelem

#endif
