// Parameters of data sequences and the local tangent estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwtest::expect_error;
using kwtest::expect_point_near;

class Parametrisation : public kwtest::StackTest {};

TEST_F(Parametrisation, ChordAndCentripetalFollowTheDistances) {
    // Distances 1 and 4: chord 0, 1/5, 1; centripetal increments 1 and 2.
    std::vector<Point> Q = {{0, 0, 0}, {1, 0, 0}, {1, 4, 0}};
    double u[3];
    ASSERT_EQ(N_fitcpa(Q.data(), 2, KW_DATA_POINTS, KW_PARAM_CHORD, u), 0);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_DOUBLE_EQ(u[1], 0.2);
    EXPECT_EQ(u[2], 1.0);
    ASSERT_EQ(N_fitcpa(Q.data(), 2, KW_DATA_POINTS, KW_PARAM_CENTRIPETAL, u), 0);
    EXPECT_DOUBLE_EQ(u[1], 1.0 / 3.0);
    EXPECT_EQ(u[2], 1.0);

    double v[3] = {2, 3, 7};
    ASSERT_EQ(N_fitfpa(v, 2, KW_PARAM_CHORD, u), 0);
    EXPECT_DOUBLE_EQ(u[1], 0.2);
    ASSERT_EQ(N_fitfpa(v, 2, KW_PARAM_CENTRIPETAL, u), 0);
    EXPECT_DOUBLE_EQ(u[1], 1.0 / 3.0);
    EXPECT_EQ(u[2], 1.0);
}

TEST_F(Parametrisation, UniformSingleAndRepeatedData) {
    double u[5];
    // Uniform reads neither the data nor their kind.
    ASSERT_EQ(N_fitcpa(nullptr, 4, 7, KW_PARAM_UNIFORM, u), 0);
    for (int i = 0; i <= 4; ++i) EXPECT_DOUBLE_EQ(u[i], i / 4.0);
    // One datum: the single parameter is 1.
    Point one{1, 2, 3};
    ASSERT_EQ(N_fitcpa(&one, 0, KW_DATA_POINTS, KW_PARAM_CHORD, u), 0);
    EXPECT_EQ(u[0], 1.0);
    // Two equal consecutive points share a parameter; the end stays 1.
    std::vector<Point> Q = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    ASSERT_EQ(N_fitcpa(Q.data(), 3, KW_DATA_POINTS, KW_PARAM_CHORD, u), 0);
    EXPECT_DOUBLE_EQ(u[1], 0.5);
    EXPECT_EQ(u[2], u[1]);
    EXPECT_EQ(u[3], 1.0);
    // Coincident data (total not above PTOL) get the uniform parameters.
    std::vector<Point> same(5, Point{1, 1, 1});
    ASSERT_EQ(N_fitcpa(same.data(), 4, KW_DATA_POINTS, KW_PARAM_CENTRIPETAL, u), 0);
    for (int i = 0; i <= 4; ++i) EXPECT_DOUBLE_EQ(u[i], i / 4.0);
    double flat[5] = {3, 3, 3, 3, 3};
    ASSERT_EQ(N_fitfpa(flat, 4, KW_PARAM_CHORD, u), 0);
    for (int i = 0; i <= 4; ++i) EXPECT_DOUBLE_EQ(u[i], i / 4.0);
}

TEST_F(Parametrisation, ControlPointsAreMeasuredInFourSpace) {
    // Q0 and Q1 lie at the same Euclidean place with different weights:
    // the homogeneous distance is sqrt(1 + 1); Q1 to Q2 differ by 3 in wx.
    std::vector<ControlPoint> Q = {{1, 0, 0, 1}, {2, 0, 0, 2}, {5, 0, 0, 2}};
    double u[3];
    ASSERT_EQ(N_fitcpa(Q.data(), 2, KW_DATA_CONTROL_POINTS, KW_PARAM_CHORD, u), 0);
    EXPECT_DOUBLE_EQ(u[1], std::sqrt(2.0) / (std::sqrt(2.0) + 3.0));
    // 2-D non-rational control points: the markers leave z and w out.
    std::vector<ControlPoint> F = {{0, 0, KW_ABSENT_Z, KW_ABSENT_W},
                                   {3, 4, KW_ABSENT_Z, KW_ABSENT_W},
                                   {3, 9, KW_ABSENT_Z, KW_ABSENT_W}};
    ASSERT_EQ(N_fitcpa(F.data(), 2, KW_DATA_CONTROL_POINTS, KW_PARAM_CHORD, u), 0);
    EXPECT_DOUBLE_EQ(u[1], 0.5);
}

TEST_F(Parametrisation, Codes) {
    Point Q[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    double u[3] = {-5, -5, -5};
    auto check = [](short status, long code, const char *name) {
        EXPECT_EQ(status, 1);
        expect_error(code, name);
    };
    check(N_fitcpa(Q, 2, KW_DATA_POINTS, 4, u), 13, "N_FITCPA");
    EXPECT_EQ(u[1], -5.0);  // only the ends are written
    EXPECT_EQ(u[2], 1.0);
    check(N_fitcpa(Q, 2, 3, KW_PARAM_CHORD, u), 13, "N_FITCPA");
    double w[1] = {-5};
    check(N_fitcpa(Q, -1, KW_DATA_POINTS, KW_PARAM_CHORD, w), 14, "N_FITCPA");
    check(N_fitfpa(u, -1, KW_PARAM_CHORD, w), 14, "N_FITFPA");
    EXPECT_EQ(w[0], -5.0);
    double v[3] = {0, 1, 2};
    check(N_fitfpa(v, 2, 0, u), 13, "N_FITFPA");
}

TEST_F(Parametrisation, HeapFailures) {
    Point Q[3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    double v[3] = {0, 1, 3};
    double u[3];
    kwfit::expect_heap_failures(
        [&](AllocationStack *) { return N_fitcpa(Q, 2, KW_DATA_POINTS, KW_PARAM_CHORD, u); });
    kwfit::expect_heap_failures([&](AllocationStack *) { return N_fitfpa(v, 2, 3, u); });
    Point T;
    kwfit::expect_heap_failures([&](AllocationStack *) { return M_tanbes(Q, 1, nullptr, 0, &T); });
}

// ---- tangent estimates ---------------------------------------------------

class Tangents : public kwtest::StackTest {};

TEST_F(Tangents, ParabolaRuleIsExactOnParabolas) {
    // P(t) = (1 + 2t + 3t^2, t^2, -t) at t = 0, 0.3, 1: the parabola rule
    // gives its derivative (2 + 6t, 2t, -1) at each point.
    auto P = [](double t) { return Point{1 + 2 * t + 3 * t * t, t * t, -t}; };
    auto dP = [](double t) { return Point{2 + 6 * t, 2 * t, -1}; };
    double t[3] = {0, 0.3, 1};
    Point pts[3] = {P(t[0]), P(t[1]), P(t[2])};
    for (long k = 0; k <= 2; ++k) {
        Point T;
        ASSERT_EQ(M_tanbes(pts, k, t, 0, &T), 0);
        expect_point_near(T, dP(t[k]), 1e-12);
    }
    // Without parameters on equal spacing: T1 = P2 - P0, first 4 c0 - T1.
    Point even[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    Point T;
    ASSERT_EQ(M_tanbes(even, 1, nullptr, 0, &T), 0);
    expect_point_near(T, Point{2, 0, 0}, 1e-14);
    ASSERT_EQ(M_tanbes(even, 0, nullptr, 0, &T), 0);
    expect_point_near(T, Point{2, 4, 0}, 1e-14);
    ASSERT_EQ(M_tanbes(even, 2, nullptr, 1, &T), 0);
    expect_point_near(T, Point{std::sqrt(0.2), -2 * std::sqrt(0.2), 0}, 1e-14);
}

TEST_F(Tangents, AkimaRule) {
    // Collinear points: the mean of the two chords at P_k, extended chords
    // at the ends (chords 1, 2, 3, 4 along x).
    Point line[5] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}, {10, 0, 0}};
    const double want[5] = {0.5, 1.5, 2.5, 3.5, 4.5};
    for (long k = 0; k <= 4; ++k) {
        Point T;
        ASSERT_EQ(M_tanaki(line, k, 0, &T), 0);
        expect_point_near(T, Point{want[k], 0, 0}, 1e-14);
    }
    // Two parallel chords before P_2 and a bend after: the tangent follows
    // the straight part.
    Point bend[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {3, 2, 0}};
    Point T;
    ASSERT_EQ(M_tanaki(bend, 2, 1, &T), 0);
    expect_point_near(T, Point{1, 0, 0}, 1e-14);
}

TEST_F(Tangents, Codes) {
    Point same[5] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const Point mark = kwtest::sentinel_point();
    Point T = mark;
    EXPECT_EQ(M_tanaki(same, 5, 0, &T), 1);
    expect_error(7, "M_TANAKI");
    EXPECT_EQ(M_tanaki(same, -1, 0, &T), 1);
    expect_error(7, "M_TANAKI");
    EXPECT_EQ(M_tanbes(same, 3, nullptr, 0, &T), 1);
    expect_error(7, "M_TANBES");
    kwtest::expect_point_eq(T, mark);
    EXPECT_EQ(M_tanaki(same, 2, 1, &T), 1);
    expect_error(17, "G_VECNIP");
    double t[3] = {0, 0, 1};
    T = mark;
    EXPECT_EQ(M_tanbes(same, 1, t, 0, &T), 1);
    expect_error(11, "M_TANBES");
    kwtest::expect_point_eq(T, mark);
}

}  // namespace
