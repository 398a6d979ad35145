// Approximation of evaluated and NURBS curves: a rational arc becomes a
// non-rational curve within the distance tolerance of the circle, with its
// end directions on request; an evaluated helix keeps its range in mode 4;
// 2-D input comes out flat; refused arguments and exhausted heaps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/alloc_failure.h"
#include "support/curve_deviation.h"
#include "support/curves.h"
#include "support/geometry_checks.h"
#include "support/stack_test.h"

namespace {

using kwtest::cosine;
using kwtest::dist3;
using kwtest::end_leg;

// Three quarters of the unit circle in the xy plane, rational quadratic,
// from (1, 0) counter-clockwise to (0, -1).
kwtest::TestCurve three_quarter_arc() {
    std::vector<ControlPoint> P = kwtest::planar_circle_points(0.0, 0.0, 1.0);
    // Seven control points form three quadratic quarter arcs, neighbours sharing an end point.
    // With degree 2 they need 7 + 2 + 1 = 10 knots, the number listed below, and each double knot
    // marks a joint.
    P.resize(7);
    // wz is the weighted z, so 0 means z = 0 whatever the weight of the point.
    for (ControlPoint &q : P) q.wz = 0.0;
    return kwtest::TestCurve(std::move(P), 2, {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1});
}

// The sum of the radial and the vertical error is at least the true distance, so a bound on it
// also bounds the distance: (1.001, 0, 0.001) gives 0.002, while the true distance is about
// 0.0014.
double off_unit_circle(const Point &X) {
    return std::fabs(std::hypot(X.x, X.y) - 1.0) + std::fabs(X.z);
}

// The derivative is (-sin t, cos t, 0.2), which supplies the end tangents given to the second
// helix fit.
short helix(double t, Point *P) {
    *P = Point{std::cos(t), std::sin(t), 0.2 * t};
    return 0;
}

class EvaluatedCurves : public kwtest::StackTest {};

TEST_F(EvaluatedCurves, RationalArcBecomesNonRationalWithinTolerance) {
    kwtest::TestCurve arc = three_quarter_arc();
    const double tol = 1e-3;
    for (short endTangents : {0, 1}) {
        for (short mode : {2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " ends " << endTangents);
            Curve C;
            U_inicur(&C);
            ASSERT_EQ(N_appnca(arc.get(), 3, endTangents, mode, nullptr, tol, tol, 1e-9, &C, &stack),
                      0);
            EXPECT_EQ(C.p, 3);
            // One control point with a real weight would make the curve rational, so each of them
            // must carry the marker.
            for (long i = 0; i <= C.pol->n; ++i) EXPECT_EQ(C.pol->Pw[i].w, KW_ABSENT_W);
            // Dense points of the result near the circle (10 % more between samples), and
            // dense points of the arc near the result.
            EXPECT_LE(kwtest::curve_deviation(&C, off_unit_circle, 2000), 1.1 * tol);
            // The check above would accept a curve covering just a piece of the circle. This one
            // walks the arc itself, from angle 0 to 270 degrees at (0, -1), and so finds a missing
            // part.
            EXPECT_LE(kwtest::shape_deviation(
                          &C, [](double a) { return Point{std::cos(a), std::sin(a), 0.0}; }, 0.0,
                          1.5 * M_PI, 300),
                      1.1 * tol);
            // A result running backwards would start at (0, -1), about 1.41 away, and fail here.
            kwtest::expect_point_near(kwtest::reference_point(&C, C.knt->U[0]), Point{1, 0, 0},
                                      tol);
            // Mode 4 keeps the parameters of the input, whose knots run from 0 to 1, so the ends
            // are compared exactly.
            if (mode == 4) {
                EXPECT_EQ(C.knt->U[0], 0.0);
                EXPECT_EQ(C.knt->U[C.knt->m], 1.0);
            }
            if (endTangents) {
                // Counter-clockwise travel heads along +y at (1, 0) and along +x at (0, -1). The
                // cosine ignores the length of the leg, and 1e-9 below 1 allows an angle of about
                // 4.5e-5 radians.
                EXPECT_NEAR(cosine(end_leg(&C, false), Point{0, 1, 0}), 1.0, 1e-9);
                EXPECT_NEAR(cosine(end_leg(&C, true), Point{1, 0, 0}), 1.0, 1e-9);
            }
        }
    }
}

TEST_F(EvaluatedCurves, PlanarInputComesOutFlat) {
    kwtest::TestCurve circle = kwtest::planar_circle(2.0, -1.0, 0.5);
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_appnca(circle.get(), 2, 0, 2, nullptr, 1e-3, 1e-3, 1e-9, &C, &stack), 0);
    for (long i = 0; i <= C.pol->n; ++i) EXPECT_EQ(C.pol->Pw[i].wz, 0.0) << i;
    // The distance is measured in the xy plane alone, because z has its own exact check in the
    // loop above.
    const double r = kwtest::curve_deviation(
        &C, [](const Point &X) { return std::fabs(std::hypot(X.x - 2.0, X.y + 1.0) - 0.5); }, 1000);
    EXPECT_LE(r, 1.1e-3);
}

TEST_F(EvaluatedCurves, EvaluatedHelixKeepsItsRange) {
    const double a = 0.5, b = 4.0, tol = 1e-3;
    Curve C;
    U_inicur(&C);
    // The two 4s are the degree and then the mode; the null pointers before them leave both end
    // tangents open.
    ASSERT_EQ(N_apppca(helix, a, b, nullptr, nullptr, 4, 4, nullptr, tol, tol, 1e-9, &C, &stack), 0);
    EXPECT_EQ(C.p, 4);
    EXPECT_EQ(C.knt->U[0], a);
    EXPECT_EQ(C.knt->U[C.knt->m], b);
    const double dev = kwtest::curve_deviation(
        &C,
        [](const Point &X) {
            // distance to the helix through the nearest point found by a fine search
            double best = 1e300;
            // The grid covers 0.4 to 4.1, which is 0.1 beyond each end of the range, in steps of
            // 0.000925. A point of the result near either end therefore has grid points on both
            // sides of it.
            for (int i = 0; i <= 4000; ++i) {
                Point H;
                helix(0.4 + 3.7 * i / 4000.0, &H);
                best = std::min(best, dist3(H, X));
            }
            return best;
        },
        200);
    EXPECT_LE(dev, 1.1 * tol + 1e-3);  // the search grid itself is ~1e-3 coarse
    // The helix is evaluated directly in this direction, so the bound needs no allowance for a
    // search grid.
    EXPECT_LE(kwtest::shape_deviation(
                  &C,
                  [](double t) {
                      Point H;
                      helix(t, &H);
                      return H;
                  },
                  a, b, 200),
              1.1 * tol);
    // Given end tangents: the end legs point along them.
    Point t0{-std::sin(a), std::cos(a), 0.2}, t1{-std::sin(b), std::cos(b), 0.2};
    Curve D;
    U_inicur(&D);
    ASSERT_EQ(N_apppca(helix, a, b, &t0, &t1, 3, 3, nullptr, tol, tol, 1e-9, &D, &stack), 0);
    EXPECT_NEAR(cosine(end_leg(&D, false), t0), 1.0, 1e-9);
    EXPECT_NEAR(cosine(end_leg(&D, true), t1), 1.0, 1e-9);
}

TEST_F(EvaluatedCurves, RefusedArguments) {
    kwtest::TestCurve arc = three_quarter_arc();
    kwtest::TestCurve filled = kwtest::clamped_cubic();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        short p;
        bool filled_out;
        double a, b, tol;
        // The name expected in NERR: a bad degree, output or range is refused under the name of
        // the called routine, a bad tolerance under N_APPPCP or N_APPNCP.
        const char *pca_name;
        // Null skips the second call, since N_appnca takes no range and the rows with a bad a and
        // b do not apply to it.
        const char *nca_name;
    };
    const Case cases[] = {
        {"degree 1", 1, false, 0, 1, 1e-3, "N_APPPCA", "N_APPNCA"},
        {"filled out", 3, true, 0, 1, 1e-3, "N_APPPCA", "N_APPNCA"},
        {"a = b", 3, false, 1, 1, 1e-3, "N_APPPCA", nullptr},
        {"a > b", 3, false, 2, 1, 1e-3, "N_APPPCA", nullptr},
        {"tol -1", 3, false, 0, 1, -1.0, "N_APPPCP", "N_APPNCP"},
        {"tol NaN", 3, false, 0, 1, nan, "N_APPPCP", "N_APPNCP"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Curve empty;
        U_inicur(&empty);
        // Both calls of a row share this output, so the first refusal must leave an empty curve
        // empty; otherwise the second call could be refused for a filled output instead of the
        // row's own reason.
        Curve *out = k.filled_out ? filled.get() : &empty;
        E_clrerr();
        EXPECT_EQ(N_apppca(helix, k.a, k.b, nullptr, nullptr, k.p, 4, nullptr, k.tol, 1e-3, 1e-9,
                           out, &stack),
                  1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, k.pca_name);
        if (!k.nca_name) continue;
        E_clrerr();
        EXPECT_EQ(N_appnca(arc.get(), k.p, 0, 4, nullptr, k.tol, 1e-3, 1e-9, out, &stack), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, k.nca_name);
    }
}

TEST_F(EvaluatedCurves, EvaluatorReportsOutsideTheRange) {
    kwtest::TestCurve arc = three_quarter_arc();
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_appnca(arc.get(), 2, 0, 4, nullptr, 1e-2, 1e-2, 1e-9, &C, &stack), 0);
    Point P;
    // The evaluator receives only a parameter, so the fit above has to run first and the arc has
    // to stay alive. The value 0.25 lies in the first knot span, 0 to 1/3, hence in the quarter
    // where x and y are positive.
    EXPECT_EQ(fun_appnca(0.25, &P), 0);
    // A bound of 1e-12 against a fit tolerance of 1e-2 shows that the exact arc is evaluated, not
    // its approximation.
    EXPECT_LT(off_unit_circle(P), 1e-12);
    EXPECT_GT(P.x, 0.0);
    EXPECT_GT(P.y, 0.0);
    EXPECT_EQ(fun_appnca(1.5, &P), 1);
    EXPECT_EQ(NERR.code, 6);
}

TEST_F(EvaluatedCurves, EveryHeapFailureIsReported) {
    kwtest::TestCurve arc = three_quarter_arc();
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        // The output is made anew in each run: a filled curve would be refused with status 1 as
        // well and would hide a heap failure that went unreported.
        Curve C;
        U_inicur(&C);
        return N_appnca(arc.get(), 3, 1, 2, nullptr, 1e-2, 1e-2, 1e-9, &C, st) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        Curve C;
        U_inicur(&C);
        return N_apppca(helix, 0.0, 2.0, nullptr, nullptr, 2, 4, nullptr, 1e-2, 1e-2, 1e-9, &C,
                        st) == 1;
    });
}

}  // namespace
