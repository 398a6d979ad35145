// Weighted least squares with held points and derivatives, and the closed
// weighted fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/fit_fixtures.h"
#include "numerics/dense_helpers.h"

namespace {

using kwfit::chord_parameters;
using kwfit::empty_curve;
using kwfit::ref_derivative;
using kwfit::ref_point;
using kwtest::expect_point_near;

// Checks weighted least squares curve fits in which single points or derivatives can be held
// exactly. A positive weight lets a row take part in the fit, while a zero or negative weight
// turns it into a constraint. N_fitcwu works on supplied parameters and knots, N_fitcwl chooses
// them, N_fitpte adds end tangents, and N_fitcwp makes the curve close on itself. Derivative
// arrays are passed with their highest index, so -1 means there are none.
Point at(const Curve *C, long i) { return knotwork::detail::euclid(C->pol->Pw[i]); }

// Shared data: 21 points with chord parameters, and cubic knots for n = 8, so m is 8 + 3 + 1 = 12.
// Members are initialised in the order written, so u has to follow Q, and knots has to follow U,
// whose storage it points into.
class WeightedFits : public kwtest::StackTest {
protected:
    std::vector<Point> Q = kwfit::wavy_points(20);
    std::vector<double> u = chord_parameters(Q);
    std::vector<double> U = kwtest::clamped_uniform_knots(8, 3);
    KnotVector knots{static_cast<long>(U.size()) - 1, U.data()};
    std::vector<double> ones = std::vector<double>(21, 1.0);
};

TEST_F(WeightedFits, UnitWeightsSolveTheNormalEquations) {
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcwu(Q.data(), ones.data(), 20, nullptr, nullptr, nullptr, -1, KW_DATA_POINTS,
                       u.data(), &knots, 8, 3, &C, &stack),
              0);
    // N^T N P = N^T Q with the collocation matrix N from the reference basis.
    kwtest::Rows N(Q.size(), std::vector<double>(9)), B;
    for (size_t k = 0; k < Q.size(); ++k) {
        for (long i = 0; i <= 8; ++i)
            N[k][i] = kwref::basis(U, i, 3, u[k], kwfit::side_at(U, 3, u[k]));
        B.push_back({Q[k].x, Q[k].y, Q[k].z});
    }
    const kwtest::Rows Nt = kwtest::transpose(N);
    const kwtest::Rows P = kwtest::solve(kwtest::multiply(Nt, N), kwtest::multiply(Nt, B));
    for (long i = 0; i <= 8; ++i)
        expect_point_near(at(&C, i), Point{P[i][0], P[i][1], P[i][2]}, 1e-10);
    // The same fit with every weight seven times larger.
    std::vector<double> seven(21, 7.0);
    // A common factor in the weights multiplies both sides of the normal equations and cancels, so
    // the control points may differ only by rounding.
    Curve S = empty_curve();
    ASSERT_EQ(N_fitcwu(Q.data(), seven.data(), 20, nullptr, nullptr, nullptr, -1, KW_DATA_POINTS,
                       u.data(), &knots, 8, 3, &S, &stack),
              0);
    for (long i = 0; i <= 8; ++i) expect_point_near(at(&S, i), at(&C, i), 1e-11);
}

TEST_F(WeightedFits, HeldRowsAreMet) {
    // Both ends, one inner point and the start derivative held; the other
    // weights uneven.
    std::vector<double> w(21);
    for (int i = 0; i <= 20; ++i) w[i] = 0.5 + (i % 4);
    // Held rows are marked both by a negative weight, at the ends, and by zero, at point 9, so
    // either form must give a constraint.
    w[0] = w[20] = -1;
    w[9] = 0;
    Point D[2] = {{20, 5, -1}, {3, 3, 3}};
    // The first derivative is held at point 0. The second enters the fit at point 14 with weight
    // 2, so the curve need not meet it and it is not compared below.
    double wd[2] = {-1, 2};
    long I[2] = {0, 14};
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside);
        // inside: the data parameters run over [0.1, 0.9] of the knots [0, 1].
        std::vector<double> v = u;
        // The ends move to 0.1 and 0.9, strictly inside the knot range, where the curve no longer
        // depends on the first or last control point alone. Holding them then involves several
        // control points.
        if (inside)
            for (double &t : v) t = 0.1 + 0.8 * t;
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcwu(Q.data(), w.data(), 20, D, wd, I, 1, KW_DATA_POINTS, v.data(), &knots, 8,
                           3, &C, &stack),
                  0);
        // To the rounding of the explicit inverses (data of size 20).
        expect_point_near(ref_point(&C, v[0]), Q[0], 1e-8);
        expect_point_near(ref_point(&C, v[20]), Q[20], 1e-8);
        expect_point_near(ref_point(&C, v[9]), Q[9], 1e-8);
        expect_point_near(ref_derivative(&C, v[0], 1), D[0], 1e-6);
    }
}

TEST_F(WeightedFits, OwnParametersAndKnotsAgreeWithTheSolver) {
    std::vector<double> w = ones;
    w[0] = w[20] = -1;
    Curve L = empty_curve();
    ASSERT_EQ(N_fitcwl(Q.data(), w.data(), 20, nullptr, nullptr, nullptr, -1, 8, 3, KW_PARAM_CHORD,
                       &L, &stack),
              0);
    // Feeding the knots chosen by N_fitcwl back to N_fitcwu with the same chord parameters and
    // weights must reproduce its control points.
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcwu(Q.data(), w.data(), 20, nullptr, nullptr, nullptr, -1, KW_DATA_POINTS,
                       u.data(), L.knt, 8, 3, &C, &stack),
              0);
    for (long i = 0; i <= 8; ++i) expect_point_near(at(&L, i), at(&C, i), 1e-11);
    // With the ends held, the outer control points must be the data points themselves, so these
    // comparisons take no tolerance.
    kwtest::expect_point_eq(at(&L, 0), Q[0]);
    kwtest::expect_point_eq(at(&L, 8), Q[20]);
}

TEST_F(WeightedFits, EndTangentsOnAnyKnotRange) {
    // Knots on [2, 5]: tangents of 3 times the polygon's length, held.
    std::vector<double> V = kwtest::clamped_uniform_knots(8, 3, 2.0, 5.0);
    KnotVector k{static_cast<long>(V.size()) - 1, V.data()};
    double L = 0;
    for (int i = 1; i <= 20; ++i) L += kwtest::dist3(Q[i - 1], Q[i]);
    Point T0{1, 1, 0}, T1{0, -2, 0};
    Curve C = empty_curve();
    // No n is passed: it follows from the knots as m - p - 1 = 12 - 3 - 1 = 8. The set flag makes
    // the call rescale T0 and T1 in place, which is why they are read again afterwards.
    ASSERT_EQ(N_fitpte(Q.data(), 20, &T0, &T1, 1, &k, 3, &C, &stack), 0);
    EXPECT_NEAR(kwtest::norm3(T0), 3 * L, 1e-10);
    EXPECT_NEAR(T0.x, T0.y, 1e-12);
    EXPECT_NEAR(kwtest::norm3(T1), 3 * L, 1e-10);
    expect_point_near(ref_point(&C, 2.0), Q[0], 1e-12);
    expect_point_near(ref_point(&C, 5.0), Q[20], 1e-12);
    expect_point_near(ref_derivative(&C, 2.0, 1), T0, 1e-7);
    expect_point_near(ref_derivative(&C, 5.0, 1), T1, 1e-7);
    // Only the end tangent.
    Point E{0, 5, 0};
    Curve G = empty_curve();
    // With the flag at 0 the tangent is used at its given length, so the derivative at 5 has to be
    // (0, 5, 0) itself. The null start tangent leaves that end without one.
    ASSERT_EQ(N_fitpte(Q.data(), 20, nullptr, &E, 0, &k, 3, &G, &stack), 0);
    expect_point_near(ref_derivative(&G, 5.0, 1), E, 1e-8);
}

TEST_F(WeightedFits, ClosedFits) {
    // A closed loop, nothing held: value and derivatives 1..p-1 agree.
    std::vector<Point> loop;
    for (int i = 0; i <= 24; ++i) {
        const double t = 2 * M_PI * i / 24;
        loop.push_back(
            Point{2 * std::cos(t) + 0.1 * std::sin(3 * t), std::sin(t), 0.2 * std::cos(t)});
    }
    const std::vector<double> v = chord_parameters(loop);
    std::vector<double> w(25, 1.0);
    // n = 2p: the start and end columns of the closure rows overlap.
    for (short p : {2, 3}) {
        for (long n : {2L * p, 2L * p + 4}) {
            SCOPED_TRACE(testing::Message() << "p=" << p << " n=" << n);
            std::vector<double> K = kwtest::clamped_uniform_knots(n, p);
            KnotVector k{static_cast<long>(K.size()) - 1, K.data()};
            Curve C = empty_curve();
            ASSERT_EQ(
                N_fitcwp(loop.data(), w.data(), 24, nullptr, nullptr, nullptr, -1, KW_DATA_POINTS,
                         const_cast<double *>(v.data()), &k, n, p, 1, &C, &stack),
                0);
            expect_point_near(ref_point(&C, 0.0), ref_point(&C, 1.0), 1e-11);
            // Degree 2 checks the first derivative only, degree 3 the first and second, which is
            // the smoothness a curve of that degree has at a simple knot.
            for (int q = 1; q < p; ++q)
                expect_point_near(ref_derivative(&C, 0.0, q), ref_derivative(&C, 1.0, q), 1e-8);
            // Unclamped on request: the same curve on the domain.
            Curve D = empty_curve();
            ASSERT_EQ(
                N_fitcwp(loop.data(), w.data(), 24, nullptr, nullptr, nullptr, -1, KW_DATA_POINTS,
                         const_cast<double *>(v.data()), &k, n, p, 0, &D, &stack),
                0);
            // A clamped table repeats its first value p + 1 times, so U[0] and U[p] differ only
            // after unclamping. Control points change with the knots, which is why the curves are
            // compared by evaluated points.
            EXPECT_NE(D.knt->U[0], D.knt->U[p]);
            for (double t : {0.0, 0.13, 0.5, 0.77, 1.0})
                expect_point_near(ref_point(&D, t), ref_point(&C, t), 1e-10);
        }
    }
    // ControlPoint data with unequal end weights: the weight closes too.
    std::vector<ControlPoint> H;
    // The weights run from 1 to 1 + 0.02*24 = 1.48, so the first and last data agree in position
    // but not in homogeneous coordinates.
    for (int i = 0; i <= 24; ++i)
        H.push_back(kwtest::weighted_point(loop[i].x, loop[i].y, loop[i].z, 1 + 0.02 * i));
    std::vector<double> K = kwtest::clamped_uniform_knots(9, 3);
    KnotVector k{static_cast<long>(K.size()) - 1, K.data()};
    Curve R = empty_curve();
    ASSERT_EQ(
        N_fitcwp(H.data(), w.data(), 24, nullptr, nullptr, nullptr, -1, KW_DATA_CONTROL_POINTS,
                 const_cast<double *>(v.data()), &k, 9, 3, 1, &R, &stack),
        0);
    // Compared before division by w, since a projected point would not show whether the weights
    // agree.
    const ControlPoint a = kwfit::ref_homogeneous(&R, 0.0), b = kwfit::ref_homogeneous(&R, 1.0);
    EXPECT_NEAR(a.w, b.w, 1e-11);
    EXPECT_NEAR(a.wx, b.wx, 1e-11);
}

TEST_F(WeightedFits, Codes) {
    // r = 9 data.
    std::vector<Point> q = kwfit::wavy_points(9);
    std::vector<double> v = chord_parameters(q);
    std::vector<double> held(10, 1.0);
    held[0] = held[9] = -1;
    std::vector<double> six(10, 1.0);
    for (int i = 0; i < 6; ++i) six[i] = -1;
    std::vector<double> K5 = kwtest::clamped_uniform_knots(5, 3),
                        K7 = kwtest::clamped_uniform_knots(7, 3);
    KnotVector k5{static_cast<long>(K5.size()) - 1, K5.data()};
    KnotVector k7{static_cast<long>(K7.size()) - 1, K7.data()};
    std::vector<double> down = v;
    std::swap(down[3], down[4]);
    std::vector<double> low = v;
    // The knots for n = 5 have inner values 1/3 and 2/3. Moving parameters 1 to 8 down to
    // 0.01..0.08 crowds them into the first span and leaves the middle one without data, although
    // the order is still valid.
    for (int i = 1; i <= 8; ++i) low[i] = 0.01 * i;
    Point D[2] = {{1, 0, 0}, {0, 1, 0}};
    double wd[2] = {1, 1};
    long backwards[2] = {5, 3};
    long beyond[1] = {10};
    Point *Q9 = q.data();
    // Accepted: both ends held, n = 5 (F = 8 >= n + H = 7).
    Curve ok = empty_curve();
    EXPECT_EQ(N_fitcwu(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 1, v.data(), &k5, 5, 3,
                       &ok, &stack),
              0);
    const std::vector<kwfit::CodeCase<Curve>> cases = {
        {"n = 7",
         [&](Curve *C) {
             // Two held points leave F = 8 free rows, but n + H = 7 + 2 = 9, so the count that
             // passed with n = 5 now fails.
             return N_fitcwu(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 1, v.data(), &k7, 7,
                             3, C, &stack);
         },
         14, "N_FITCWU"},
        {"six held",
         [&](Curve *C) {
             return N_fitcwu(Q9, six.data(), 9, nullptr, nullptr, nullptr, -1, 1, v.data(), &k5, 5,
                             3, C, &stack);
         },
         14, "N_FITCWU"},
        {"knots",
         [&](Curve *C) {
             // The table is valid for n = 7 but has 12 knots, where n = 5 and p = 3 need 10.
             return N_fitcwu(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 1, v.data(), &k7, 5,
                             3, C, &stack);
         },
         14, "N_FITCWU"},
        {"decreasing",
         [&](Curve *C) {
             return N_fitcwu(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 1, down.data(), &k5,
                             5, 3, C, &stack);
         },
         14, "N_FITCWU"},
        {"index order",
         [&](Curve *C) {
             return N_fitcwu(Q9, held.data(), 9, D, wd, backwards, 1, 1, v.data(), &k5, 5, 3, C,
                             &stack);
         },
         14, "N_FITCWU"},
        {"index range",
         [&](Curve *C) {
             return N_fitcwu(Q9, held.data(), 9, D, wd, beyond, 0, 1, v.data(), &k5, 5, 3, C,
                             &stack);
         },
         14, "N_FITCWU"},
        {"last span",
         [&](Curve *C) {
             return N_fitcwu(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 1, low.data(), &k5,
                             5, 3, C, &stack);
         },
         14, "N_FITCWU"},
        {"kind",
         [&](Curve *C) {
             return N_fitcwu(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 3, v.data(), &k5, 5,
                             3, C, &stack);
         },
         13, "N_FITCWU"},
        {"cwl r < n",
         [&](Curve *C) {
             return N_fitcwl(Q9, ones.data(), 9, nullptr, nullptr, nullptr, -1, 10, 3, 2, C,
                             &stack);
         },
         14, "N_FITKNA"},
        {"cwl method",
         [&](Curve *C) {
             return N_fitcwl(Q9, ones.data(), 9, nullptr, nullptr, nullptr, -1, 5, 3, 7, C, &stack);
         },
         13, "N_FITCPA"},
        {"cwp linear",
         [&](Curve *C) {
             std::vector<double> K1 = kwtest::clamped_uniform_knots(5, 1);
             KnotVector k1{static_cast<long>(K1.size()) - 1, K1.data()};
             // The knots match n = 5 and p = 1, so it is the degree that has to be refused.
             return N_fitcwp(Q9, ones.data(), 9, nullptr, nullptr, nullptr, -1, 1, v.data(), &k1, 5,
                             1, 1, C, &stack);
         },
         14, "N_FITCWP"},
        {"cwp too many constraints",
         [&](Curve *C) {
             // Closing a cubic adds three constraints, for value, first and second derivative, to
             // the two held points. N_fitcwu accepts the same held data with n = 5, so it is
             // closure that makes the count too large.
             return N_fitcwp(Q9, held.data(), 9, nullptr, nullptr, nullptr, -1, 1, v.data(), &k5, 5,
                             3, 1, C, &stack);
         },
         14, "N_FITCWP"},
        {"cwp kind",
         [&](Curve *C) {
             return N_fitcwp(Q9, ones.data(), 9, nullptr, nullptr, nullptr, -1, 0, v.data(), &k7, 7,
                             3, 1, C, &stack);
         },
         13, "N_FITCWP"},
        {"pte zero tangent",
         [&](Curve *C) {
             Point z{0, 0, 0};
             // The set flag asks for a scaled tangent, and a zero vector has no direction to
             // scale.
             return N_fitpte(Q9, 9, &z, nullptr, 1, &k5, 3, C, &stack);
         },
         17, "G_VECNIP"},
    };
    kwfit::expect_codes(cases, empty_curve);
}

TEST_F(WeightedFits, HeapFailures) {
    std::vector<double> w = ones;
    w[0] = w[20] = -1;
    Point D[1] = {{1, 0, 0}};
    double wd[1] = {-1};
    long I[1] = {0};
    std::vector<double> K = kwtest::clamped_uniform_knots(9, 3);
    KnotVector k{static_cast<long>(K.size()) - 1, K.data()};
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcwu(Q.data(), w.data(), 20, D, wd, I, 0, 1, u.data(), &knots, 8, 3, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcwu(Q.data(), ones.data(), 20, nullptr, nullptr, nullptr, -1, 1, u.data(),
                        &knots, 8, 3, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        // Rescaled in place by the call, so it has to start afresh in each run.
        Point T0{1, 0, 0};
        return N_fitpte(Q.data(), 20, &T0, nullptr, 1, &knots, 3, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcwl(Q.data(), w.data(), 20, D, wd, I, 0, 8, 3, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        // The flag 0 asks for unclamped knots, so a failure during that extra step is covered too.
        Curve C = empty_curve();
        return N_fitcwp(Q.data(), ones.data(), 20, nullptr, nullptr, nullptr, -1, 1, u.data(), &k,
                        9, 3, 0, &C, s);
    });
}

}  // namespace
