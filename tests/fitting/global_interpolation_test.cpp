// Global interpolation of points, control points and scalar values.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::chord_parameters;
using kwfit::empty_curve;
using kwfit::empty_function;
using kwfit::expect_passes_through;
using kwtest::expect_error;
using kwtest::expect_point_near;

// Checks global interpolation of points, homogeneous control points and scalar values, with
// parameters and knots either chosen by the library or supplied by the caller. Fitted curves and
// functions are evaluated by reference sums of basis functions at the data parameters and compared
// with the data, and a few small cases are compared with control points known in closed form. The
// remaining tests expect a given error code and routine name for bad input, and a reported failure
// when heap requests are refused.
class GlobalInterpolation : public kwtest::StackTest {};

TEST_F(GlobalInterpolation, PassesThroughItsDataAtEveryDegree) {
    const std::vector<Point> Q = kwfit::wavy_points(9);
    for (short p = 1; p <= 6; ++p) {
        for (short method : {KW_PARAM_CHORD, KW_PARAM_CENTRIPETAL}) {
            SCOPED_TRACE(testing::Message() << "p=" << p << " method=" << method);
            Curve C = empty_curve();
            std::vector<Point> data = Q;
            ASSERT_EQ(N_fitgci(data.data(), 9, p, method, &C, &stack), 0);
            EXPECT_EQ(C.pol->n, 9);
            // Interpolation without derivatives has as many control points as data, so the last
            // knot index is n + p + 1, for example 13 for p = 3.
            EXPECT_EQ(C.knt->m, 9 + p + 1);
            expect_passes_through(&C, Q, chord_parameters(Q, method == KW_PARAM_CENTRIPETAL));
            // At degree 1 a single basis function is nonzero at a data parameter, so the control
            // points are the data themselves. They are compared exactly, and the weight must still
            // be the marker for a non-rational curve.
            if (p == 1)
                for (int i = 0; i <= 9; ++i) {
                    EXPECT_EQ(C.pol->Pw[i].wx, Q[i].x);
                    EXPECT_EQ(C.pol->Pw[i].w, KW_ABSENT_W);
                }
        }
    }
}

TEST_F(GlobalInterpolation, ThreeUniformPointsQuadratic) {
    // Knots 0,0,0,1,1,1 and the middle row (1/4, 1/2, 1/4).
    Point Q[3] = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}};
    Curve C = empty_curve();
    ASSERT_EQ(N_fitgci(Q, 2, 2, KW_PARAM_UNIFORM, &C, &stack), 0);
    // At u = 1/2 the curve is Q0/4 + P1/2 + Q2/4 and has to equal Q1, so P1 = 2 Q1 - (Q0 + Q2)/2 =
    // (2,4,0) - (1.5,0.5,0.5) = (0.5, 3.5, -0.5).
    const Point P1 =
        kwtest::sub(kwtest::scale(2, Q[1]), kwtest::scale(0.5, kwtest::add(Q[0], Q[2])));
    expect_point_near(knotwork::detail::euclid(C.pol->Pw[1]), P1, 1e-14);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(C.knt->U[i], i < 3 ? 0.0 : 1.0);
}

TEST_F(GlobalInterpolation, GivenKnotsWithRationalAndFlatData) {
    // Rational data on clamped uniform knots: the homogeneous curve meets
    // every datum in all four components, the weights too. n = 5 and n = 6
    // with p = 3 take the two band widths.
    for (long n : {5L, 6L}) {
        SCOPED_TRACE(n);
        std::vector<ControlPoint> Q;
        std::vector<double> u;
        for (long i = 0; i <= n; ++i) {
            // Weights cycle through 1, 1.25 and 1.5, so an error in the weight component cannot
            // hide behind a constant weight.
            const double w = 1.0 + 0.25 * (i % 3);
            Q.push_back(kwtest::weighted_point(i, (i * i) % 5, 0.5 * i, w));
            u.push_back(static_cast<double>(i) / n);
        }
        kwtest::TestKnots knots(kwtest::clamped_uniform_knots(n, 3));
        Curve C = empty_curve();
        ASSERT_EQ(
            N_fitciu(Q.data(), n, KW_DATA_CONTROL_POINTS, u.data(), knots.get(), 3, &C, &stack), 0);
        for (long k = 0; k <= n; ++k) {
            // The comparison is made before division by the weight; a projected point would not
            // reveal a common factor in all four components.
            const ControlPoint H = kwfit::ref_homogeneous(&C, u[k]);
            EXPECT_NEAR(H.wx, Q[k].wx, 1e-12);
            EXPECT_NEAR(H.wy, Q[k].wy, 1e-12);
            EXPECT_NEAR(H.wz, Q[k].wz, 1e-12);
            EXPECT_NEAR(H.w, Q[k].w, 1e-12);
        }
    }
    // Degree 1 returns rational data unchanged.
    ControlPoint R[3] = {{1, 2, 3, 2}, {0, 1, 0, 0.5}, {4, 4, 4, 4}};
    double u[3] = {0, 0.5, 1};
    // The inner knot equals the inner parameter 0.5, which is what lets the data serve directly as
    // control points at degree 1.
    kwtest::TestKnots linear({0, 0, 0.5, 1, 1});
    Curve L = empty_curve();
    ASSERT_EQ(N_fitciu(R, 2, KW_DATA_CONTROL_POINTS, u, linear.get(), 1, &L, &stack), 0);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(L.pol->Pw[i].w, R[i].w);
    // 2-D points give a 2-D curve through them.
    Point F[4] = {
        {0, 0, KW_ABSENT_Z}, {1, 2, KW_ABSENT_Z}, {3, 1, KW_ABSENT_Z}, {4, 4, KW_ABSENT_Z}};
    double uf[4] = {0, 0.3, 0.7, 1};
    kwtest::TestKnots quad({0, 0, 0, 0.5, 1, 1, 1});
    Curve G = empty_curve();
    ASSERT_EQ(N_fitciu(F, 3, KW_DATA_POINTS, uf, quad.get(), 2, &G, &stack), 0);
    // The marker for a missing z has to come through exactly. A linear combination of marker
    // values would no longer be recognised as an absent coordinate.
    EXPECT_EQ(G.pol->Pw[1].wz, KW_ABSENT_Z);
    for (int k = 0; k <= 3; ++k) {
        const Point P = kwfit::ref_point(&G, uf[k]);
        // Only x and y are compared, since the z of these data is a marker and not a coordinate.
        EXPECT_NEAR(P.x, F[k].x, 1e-12);
        EXPECT_NEAR(P.y, F[k].y, 1e-12);
    }
}

TEST_F(GlobalInterpolation, ScalarValues) {
    double v[7] = {0, 1, 4, 2, 2.5, -1, 0};
    for (short p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        CurveFunction f = empty_function();
        ASSERT_EQ(N_fitgfi(v, 6, p, KW_PARAM_CHORD, &f, &stack), 0);
        // Chord parameters of the values: increments |v_i - v_{i-1}|.
        double S = 0;
        // The increments are 1, 3, 2, 0.5, 3.5 and 1, so S = 11 and the parameters are 0, 1/11,
        // 4/11, 6/11, 6.5/11, 10/11 and 1.
        for (int i = 1; i <= 6; ++i) S += std::fabs(v[i] - v[i - 1]);
        double t = 0;
        for (int i = 0; i <= 6; ++i) {
            if (i > 0) t += std::fabs(v[i] - v[i - 1]) / S;
            // The last parameter is set to exactly 1.0, because the rounded sum in t could land
            // just outside the domain.
            EXPECT_NEAR(kwfit::ref_value(&f, i == 6 ? 1.0 : t), v[i], 1e-11) << i;
        }
        double u[7] = {0, 0.1, 0.2, 0.45, 0.6, 0.8, 1};
        CurveFunction g = empty_function();
        // This variant takes its parameters from the caller, so the values are looked up at u[i]
        // and not at the chord parameters above.
        ASSERT_EQ(N_fitgfu(v, 6, p, u, &g, &stack), 0);
        for (int i = 0; i <= 6; ++i) EXPECT_NEAR(kwfit::ref_value(&g, u[i]), v[i], 1e-11) << i;
    }
}

TEST_F(GlobalInterpolation, Codes) {
    // p = 3 equal inner chord parameters (u_2 = u_3 = u_4) put a row outside
    // the band; repeated end parameters make the matrix singular.
    Point inner[7] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    // The chord lengths 0, 1, 1 give the parameters 0, 0, 0.5, 1, so the first two rows are equal.
    // For the points above, the lengths 1, 1, 0, 0, 1, 1 give 0, 0.25, 0.5, 0.5, 0.5, 0.75, 1.
    Point ends[4] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    std::vector<Point> many = kwfit::wavy_points(30);
    double v[31] = {0};
    double u[31];
    for (int i = 0; i <= 30; ++i) u[i] = i / 30.0;
    double u6[7] = {0, 0.1, 0.3, 0.5, 0.7, 0.9, 1};
    kwtest::TestKnots cubic(kwtest::clamped_uniform_knots(6, 3));
    // A record with its own storage for two control points and four knots. The "too small" case
    // fits n = 3 with p = 2 into it, which needs four control points and seven knots, and expects
    // code 9.
    Curve small;
    ControlPolygon pol{1, nullptr};
    ControlPoint two[2];
    pol.Pw = two;
    double Usmall[4];
    KnotVector ks{3, Usmall};
    small.pol = &pol;
    small.p = 1;
    small.knt = &ks;
    // The call receives both a curve and a function record, so routines of either kind fit in one
    // table; a case leaves the record it does not need unnamed.
    struct Case {
        const char *what;
        std::function<short(Curve *, CurveFunction *)> call;
        long code;
        const char *name;
    };
    const std::vector<Case> cases = {
        {"band", [&](Curve *C, CurveFunction *) { return N_fitgci(inner, 6, 3, 2, C, &stack); }, 14,
         "N_FITGCI"},
        {"repeated end",
         [&](Curve *C, CurveFunction *) { return N_fitgci(ends, 3, 2, 2, C, &stack); }, 11,
         "M_LUDCMP"},
        {"n < p", [&](Curve *C, CurveFunction *) { return N_fitgci(ends, 2, 3, 2, C, &stack); }, 14,
         "N_FITGCI"},
        {"degree 0", [&](Curve *C, CurveFunction *) { return N_fitgci(ends, 3, 0, 2, C, &stack); },
         3, "N_FITGCI"},
        {"degree 29",
         [&](Curve *C, CurveFunction *) { return N_fitgci(many.data(), 30, 29, 2, C, &stack); }, 3,
         "N_FITGCI"},
        {"method", [&](Curve *C, CurveFunction *) { return N_fitgci(ends, 3, 2, 5, C, &stack); },
         13, "N_FITCPA"},
        {"too small",
         [&](Curve *, CurveFunction *) { return N_fitgci(ends, 3, 2, 2, &small, &stack); }, 9,
         "N_FITGCI"},
        {"ciu knot count",
         [&](Curve *C, CurveFunction *) {
             // These knots were made for n = 6, where the last index is 10; n = 5 with p = 3 needs
             // 9.
             return N_fitciu(inner, 5, 1, u, cubic.get(), 3, C, &stack);
         },
         14, "N_FITCIU"},
        {"ciu degree 0",
         [&](Curve *C, CurveFunction *) {
             // Five knots are the right count for n = 3 and p = 0, which leaves the degree as the
             // thing to refuse.
             kwtest::TestKnots k({0, 0, 1, 1, 1});
             return N_fitciu(inner, 3, 1, u, k.get(), 0, C, &stack);
         },
         3, "N_FITCIU"},
        {"ciu kind, linear",
         [&](Curve *C, CurveFunction *) {
             // The knot count is right here too. At degree 1 the bad kind is expected under
             // N_FITCIU, while the cubic case below expects it under M_FORBAC, so the two degrees
             // reject it at different places.
             kwtest::TestKnots k({0, 0, 0.5, 1, 1});
             return N_fitciu(inner, 2, 3, u, k.get(), 1, C, &stack);
         },
         13, "N_FITCIU"},
        {"ciu kind, cubic",
         [&](Curve *C, CurveFunction *) {
             return N_fitciu(inner, 6, 3, u6, cubic.get(), 3, C, &stack);
         },
         13, "M_FORBAC"},
        {"ciu parameter",
         [&](Curve *C, CurveFunction *) {
             // The third parameter, 1.5, exceeds the final one, 1. Count, degree and kind are
             // valid, so the error comes from locating that parameter in the knots.
             double w[7] = {0, 0.2, 1.5, 0.6, 0.8, 0.9, 1};
             return N_fitciu(inner, 6, 1, w, cubic.get(), 3, C, &stack);
         },
         6, "N_KNTALB"},
        {"gfi degree 0", [&](Curve *, CurveFunction *f) { return N_fitgfi(v, 3, 0, 2, f, &stack); },
         3, "N_FITGFI"},
        {"gfi n < p", [&](Curve *, CurveFunction *f) { return N_fitgfi(v, 2, 3, 1, f, &stack); },
         14, "N_FITGFI"},
        {"gfu degree 29",
         [&](Curve *, CurveFunction *f) { return N_fitgfu(v, 30, 29, u, f, &stack); }, 3,
         "N_FITGFU"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the error first ensures that a code left by the previous case cannot satisfy
        // the check for this one.
        E_clrerr();
        Curve C = empty_curve();
        CurveFunction f = empty_function();
        EXPECT_EQ(c.call(&C, &f), 1);
        expect_error(c.code, c.name);
    }
}

TEST_F(GlobalInterpolation, HeapFailures) {
    std::vector<Point> Q = kwfit::wavy_points(6);
    double v[7] = {0, 1, 4, 2, 2.5, -1, 0};
    double u[7] = {0, 0.1, 0.2, 0.45, 0.6, 0.8, 1};
    // Built outside the lambdas so that making the knots is not among the heap requests that are
    // made to fail.
    kwtest::TestKnots knots(kwtest::clamped_uniform_knots(6, 3));
    // The record is created inside the lambda, so a repeated call starts empty and not with the
    // remains of a failed one.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgci(Q.data(), 6, 3, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitciu(Q.data(), 6, 1, u, knots.get(), 3, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        CurveFunction f = empty_function();
        return N_fitgfi(v, 6, 3, 2, &f, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        CurveFunction f = empty_function();
        return N_fitgfu(v, 6, 2, u, &f, s);
    });
}

}  // namespace
