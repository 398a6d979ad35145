// The cubic spline on the data parameters and the Hermite segment.
#include <gtest/gtest.h>

#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::empty_curve;
using kwfit::ref_derivative;
using kwtest::add;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::scale;
using kwtest::sub;

// Control point i as a plain point, without its weight.
Point at(const Curve *C, long i) { return knotwork::detail::euclid(C->pol->Pw[i]); }

class CubicConstructions : public kwtest::StackTest {};

TEST_F(CubicConstructions, SplineOnTheDataParameters) {
    const Point D0{2, 1, 0}, Dn{-1, 3, 0.5};
    // Starts at 2 because n = 1 has no interior data point and is covered by the Hermite test
    // below.
    for (long n = 2; n <= 7; ++n) {
        for (short method : {KW_PARAM_UNIFORM, KW_PARAM_CHORD}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " method=" << method);
            const std::vector<Point> Q = kwfit::wavy_points(n);
            std::vector<double> u = kwfit::chord_parameters(Q);
            // Replaces the chord parameters by i / n; the ends 0 and 1 are the same in both
            // methods.
            if (method == KW_PARAM_UNIFORM)
                for (long i = 0; i <= n; ++i) u[i] = static_cast<double>(i) / n;
            // The routine gets a copy, so Q stays the reference for the check that the curve
            // passes through the points.
            std::vector<Point> data = Q;
            Curve C = empty_curve();
            ASSERT_EQ(N_fitcsp(data.data(), n, D0, Dn, method, &C, &stack), 0);
            EXPECT_EQ(C.p, 3);
            // n + 1 points and two end derivatives are n + 3 conditions, hence n + 3 control
            // points with highest index n + 2.
            EXPECT_EQ(C.pol->n, n + 2);
            // After four zeros the interior knots are the interior parameters themselves: for n =
            // 4, U[4] to U[6] are u[1] to u[3].
            for (long k = 1; k <= n - 1; ++k) EXPECT_NEAR(C.knt->U[k + 3], u[k], 1e-15);
            kwfit::expect_passes_through(&C, Q, u, 1e-10);
            expect_point_near(ref_derivative(&C, 0.0, 1), D0, 1e-9);
            expect_point_near(ref_derivative(&C, 1.0, 1), Dn, 1e-9);
        }
    }
}

TEST_F(CubicConstructions, TwoPointsGiveTheHermiteSegment) {
    Point Q[2] = {{0, 0, 0}, {4, 1, -1}};
    const Point D0{3, 0, 0}, D1{0, 3, 3};
    Curve S = empty_curve();
    // With n = 1 the spline must have the same control points as N_fither.
    ASSERT_EQ(N_fitcsp(Q, 1, D0, D1, KW_PARAM_CHORD, &S, &stack), 0);
    Curve H = empty_curve();
    ASSERT_EQ(N_fither(Q[0], Q[1], D0, D1, &H, &stack), 0);
    // A cubic Bezier segment on [0, 1] starts with derivative 3 (P1 - P0), hence the thirds. Here
    // the inner points are (1, 0, 0) and (4, 1, -1) - (0, 1, 1) = (4, 0, -2).
    const Point want[4] = {Q[0], add(Q[0], scale(1.0 / 3, D0)), sub(Q[1], scale(1.0 / 3, D1)),
                           Q[1]};
    for (int i = 0; i < 4; ++i) {
        expect_point_near(at(&S, i), want[i], 1e-15);
        expect_point_near(at(&H, i), want[i], 1e-15);
        EXPECT_EQ(H.pol->Pw[i].w, KW_ABSENT_W);
    }
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(H.knt->U[i], i < 4 ? 0.0 : 1.0);
    expect_point_near(ref_derivative(&H, 0.0, 1), D0, 1e-14);
    expect_point_near(ref_derivative(&H, 1.0, 1), D1, 1e-14);
    // Zero tangents: the inner points lie on the ends.
    Curve Z = empty_curve();
    ASSERT_EQ(N_fither(Q[0], Q[1], Point{0, 0, 0}, Point{0, 0, 0}, &Z, &stack), 0);
    kwtest::expect_point_eq(at(&Z, 1), Q[0]);
    kwtest::expect_point_eq(at(&Z, 2), Q[1]);
}

TEST_F(CubicConstructions, Codes) {
    // Points 1 and 2 coincide, which gives a chord of length zero.
    Point Q[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    Point D{1, 0, 0};
    Curve C = empty_curve();
    EXPECT_EQ(N_fitcsp(Q, 0, D, D, KW_PARAM_CHORD, &C, &stack), 1);
    expect_error(14, "N_FITCSP");
    C = empty_curve();
    EXPECT_EQ(N_fitcsp(Q, 3, D, D, KW_PARAM_CHORD, &C, &stack), 1);
    expect_error(11, "N_FITCSP");
    C = empty_curve();
    // The repeated point is still in the data, yet the unknown method is what gets reported, under
    // the name of the parameter routine N_FITCPA.
    EXPECT_EQ(N_fitcsp(Q, 3, D, D, 9, &C, &stack), 1);
    expect_error(13, "N_FITCPA");
    // A pre-allocated segment too small for the cubic.
    Curve *small = S_getcur(2, 2, 5, &stack);
    // The segment has highest control point index 2, degree 2 and highest knot index 5; a cubic
    // needs 3, 3 and 7.
    EXPECT_EQ(N_fither(Q[0], Q[3], D, D, small, &stack), 1);
    expect_error(9, "N_FITHER");
}

TEST_F(CubicConstructions, HeapFailures) {
    const std::vector<Point> Q = kwfit::wavy_points(5);
    Point D{1, 0, 0};
    // Curve and data are rebuilt inside the lambda, so each run starts from the same state, and
    // the allocations go to the stack handed in.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        std::vector<Point> data = Q;
        return N_fitcsp(data.data(), 5, D, D, KW_PARAM_CHORD, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fither(Q[0], Q[1], D, D, &C, s);
    });
}

}  // namespace
