// Shared pieces of the symbolic-algebra tests: factors of every kind
// (functions, 3-D, 2-D and rational curves), the values of a result at many
// parameters through the library's evaluators, and knot multiplicities.
#ifndef KNOTWORK_TESTS_SYMBOLIC_FIXTURES_H
#define KNOTWORK_TESTS_SYMBOLIC_FIXTURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/spline_reference.h"
#include "core/internal.h"
#include "support/curves.h"
#include "support/stack_test.h"

namespace kwsym {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestFunction;
using kwtest::TestKnots;
using kwtest::weighted_point;

inline void expect_error(long code, const char *name) {
    EXPECT_EQ(NERR.code, code);
    ASSERT_NE(NERR.name, nullptr);
    EXPECT_STREQ(NERR.name, name);
}

// count + 1 parameters evenly over [a, b], the ends included.
inline std::vector<double> params(double a = 0.0, double b = 1.0, int count = 40) {
    std::vector<double> u;
    for (int i = 0; i <= count; ++i) u.push_back(a + (b - a) * i / count);
    return u;
}

inline Point point_at(Curve *c, double u) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, u, 1, &P), 0);
    return P;
}
inline double value_at(CurveFunction *f, double u) {
    double v = 0.0;
    EXPECT_EQ(N_cfnevn(f, u, 1, &v), 0);
    return v;
}
// The weight function of a curve at u (1 for a non-rational curve).
inline double weight_at(Curve *c, double u) {
    ControlPoint P{0, 0, 0, 0};
    EXPECT_EQ(N_curevr(c, u, 1, &P), 0);
    return P.w == KW_ABSENT_W ? 1.0 : P.w;
}

inline double gap(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Number of knots exactly equal to v.
inline long multiplicity(const KnotVector *K, double v) {
    long count = 0;
    for (long e = 0; e <= K->m; ++e)
        if (K->U[e] == v) ++count;
    return count;
}

// A cubic function on [0, 1] with interior knots 0.3 and 0.6.
inline TestFunction cubic_function() {
    return TestFunction({0.5, 1.5, -0.5, 2.0, 1.0, 0.25}, 3, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
}
// A quadratic function with interior knot 0.45 (none in common with the
// cubic curves below).
inline TestFunction quadratic_function() {
    return TestFunction({1.0, -1.0, 2.0, 0.5}, 2, {0, 0, 0, 0.45, 1, 1, 1});
}
// A non-rational 3-D cubic on [0, 1] with interior knots 0.25, 0.5, 0.75.
inline TestCurve space_cubic() { return kwtest::clamped_cubic(6); }
// A rational 3-D quadratic with a double interior knot and unequal weights.
inline TestCurve rational_quadratic() {
    return TestCurve({weighted_point(1, 0, 0.5, 1.0), weighted_point(1, 1, -0.5, 0.7),
                      weighted_point(0, 2, 1.0, 1.3), weighted_point(-1, 1, 0.0, 0.8),
                      weighted_point(-2, 0, 0.2, 1.1)},
                     2, {0, 0, 0, 0.4, 0.4, 1, 1, 1});
}
// A non-rational 2-D quadratic (z is the marker) with interior knot 0.6.
inline TestCurve planar_quadratic() {
    return TestCurve({ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W},
                      ControlPoint{1, 2, KW_ABSENT_Z, KW_ABSENT_W},
                      ControlPoint{3, -1, KW_ABSENT_Z, KW_ABSENT_W},
                      ControlPoint{4, 1, KW_ABSENT_Z, KW_ABSENT_W}},
                     2, {0, 0, 0, 0.6, 1, 1, 1});
}
// A rational 2-D cubic with interior knot 0.5.
inline TestCurve planar_rational_cubic() {
    return TestCurve(
        {ControlPoint{0, 0, KW_ABSENT_Z, 1.0}, ControlPoint{1.2, 2.4, KW_ABSENT_Z, 1.2},
         ControlPoint{2.4, 0.8, KW_ABSENT_Z, 0.8}, ControlPoint{4.5, 1.5, KW_ABSENT_Z, 1.5},
         ControlPoint{5, 0, KW_ABSENT_Z, 1.0}},
        3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

// A copy of a curve's control points, to compare after a call.
inline std::vector<ControlPoint> points_of(Curve *c) {
    return std::vector<ControlPoint>(c->pol->Pw, c->pol->Pw + c->pol->n + 1);
}
inline void expect_same_points(Curve *c, const std::vector<ControlPoint> &P) {
    ASSERT_EQ(c->pol->n + 1, static_cast<long>(P.size()));
    for (long i = 0; i <= c->pol->n; ++i) {
        EXPECT_EQ(c->pol->Pw[i].wx, P[i].wx);
        EXPECT_EQ(c->pol->Pw[i].wy, P[i].wy);
        EXPECT_EQ(c->pol->Pw[i].wz, P[i].wz);
        EXPECT_EQ(c->pol->Pw[i].w, P[i].w);
    }
}

inline Point surface_point(Surface *S, double u, double v) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_surevn(S, u, v, 1, 1, &P), 0);
    return P;
}
inline double surface_value(SurfaceFunction *f, double u, double v) {
    double x = 0;
    EXPECT_EQ(N_sfnevn(f, u, v, 1, 1, &x), 0);
    return x;
}
// Gives every control point (i, j) the weight 1 + 0.25 ((i + 2j) mod 3),
// keeping its Euclidean position.
inline void make_rational(kwtest::TestSurface &S) {
    long i = 0;
    for (auto &row : S.rows()) {
        long j = 0;
        for (auto &P : row) {
            P = weighted_point(P.wx, P.wy, P.wz, 1.0 + 0.25 * ((i + 2 * j) % 3));
            ++j;
        }
        ++i;
    }
}
// Makes every control point 2-D.
inline void make_planar(kwtest::TestSurface &S) {
    for (auto &row : S.rows())
        for (auto &P : row) P.wz = KW_ABSENT_Z;
}

}  // namespace kwsym

#endif
