// Bernstein values and the point evaluators of Bezier pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/bezier_reference.h"
#include "support/alloc_failure.h"

using namespace bzref;

namespace {

// Degree 0 is the smallest case, with a single value. For p = 2 and t = 0.1 the reference gives
// 0.81, 0.18 and 0.01, which add up to 1.
TEST(BezierBernstein, ValuesSumToOneAndMatchTheBinomialFormula) {
    for (short p : {0, 1, 2, 3, 7, 15}) {
        for (double t : {0.0, 0.1, 0.5, 0.73, 0.999, 1.0}) {
            // The fill of -7.0 is no possible Bernstein value on [0, 1], so an entry that B_allber
            // left unwritten would fail the comparison below.
            std::vector<double> N(p + 1, -7.0);
            ASSERT_EQ(B_allber(p, t, N.data()), 0);
            double sum = 0.0;
            for (int i = 0; i <= p; ++i) {
                EXPECT_NEAR(N[i], bernstein(p, i, t), 1e-13) << "p=" << p << " i=" << i;
                sum += N[i];
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
}

// The comparisons carry no tolerance. At t = 0 and t = 1 one value is 1 and the others are 0, and
// at t = 0.5 the quadratic values (1-t)^2, 2t(1-t) and t^2 are 0.25, 0.5 and 0.25, which binary
// doubles hold exactly.
TEST(BezierBernstein, EndsAreExactUnitVectorsAndTheMiddleOfAQuadratic) {
    double N[4];
    ASSERT_EQ(B_allber(3, 0.0, N), 0);
    EXPECT_EQ(N[0], 1.0);
    EXPECT_EQ(N[1], 0.0);
    EXPECT_EQ(N[3], 0.0);
    ASSERT_EQ(B_allber(3, 1.0, N), 0);
    EXPECT_EQ(N[0], 0.0);
    EXPECT_EQ(N[2], 0.0);
    EXPECT_EQ(N[3], 1.0);
    ASSERT_EQ(B_allber(2, 0.5, N), 0);
    EXPECT_EQ(N[0], 0.25);
    EXPECT_EQ(N[1], 0.5);
    EXPECT_EQ(N[2], 0.25);
    // Degree 0 has the constant 1 as its one value, whatever t is.
    ASSERT_EQ(B_allber(0, 0.3, N), 0);
    EXPECT_EQ(N[0], 1.0);
}

TEST(BezierBernstein, AParameterOutsideTheUnitIntervalIsRefused) {
    // -1e-300 shows that the lower limit has no tolerance. NaN compares false with everything, so
    // a test written as "t < 0 or t > 1" would let it through; it must be refused like the others.
    for (double t : {-1e-300, 1.0000001, 2.0, std::nan("")}) {
        double N[3] = {9, 9, 9};
        E_clrerr();
        EXPECT_EQ(B_allber(2, t, N), 1);
        EXPECT_ERROR(6, "B_ALLBER");
        // A refused call must leave the caller's array as it was, so the first and last entries
        // still hold the 9 put there.
        EXPECT_EQ(N[0], 9.0);
        EXPECT_EQ(N[2], 9.0);
    }
}

TEST(BezierBernstein, SingleValueAgreesWithAllValues) {
    for (short p : {1, 4, 9}) {
        for (double t : {0.0, 0.2, 0.61, 1.0}) {
            std::vector<double> N(p + 1);
            ASSERT_EQ(B_allber(p, t, N.data()), 0);
            for (long i = 0; i <= p; ++i) {
                // -1.0 lies outside the range of the values, so a call that returned 0 without
                // writing b would be noticed.
                double b = -1.0;
                ASSERT_EQ(B_bernst(p, i, t, &b), 0);
                EXPECT_NEAR(b, N[i], 1e-14);
            }
        }
    }
}

TEST(BezierBernstein, SingleValueTestsTheIndexBeforeTheParameter) {
    double b = 5.0;
    // Both arguments are wrong here: index 4 exceeds degree 3 and 2.0 exceeds 1. Getting code 7
    // and not 6 is what fixes the order of the two tests.
    EXPECT_EQ(B_bernst(3, 4, 2.0, &b), 1);
    EXPECT_ERROR(7, "B_BERNST");
    EXPECT_EQ(B_bernst(3, -1, 0.5, &b), 1);
    EXPECT_ERROR(7, "B_BERNST");
    EXPECT_EQ(B_bernst(3, 2, 1.5, &b), 1);
    EXPECT_ERROR(6, "B_BERNST");
    // None of the three refused calls may write the result.
    EXPECT_EQ(b, 5.0);
}

TEST(BezierBernstein, SingleValueAtTheEndsTakesNoScratch) {
    double b = -1.0;
    // With a heap failure armed, a call that asked for scratch would return nonzero. The checks
    // below are EXPECT and not ASSERT because an ASSERT would leave the test before the setting is
    // put back.
    knotwork::detail::set_heap_failure(1);
    EXPECT_EQ(B_bernst(4, 0, 0.0, &b), 0);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(B_bernst(4, 4, 1.0, &b), 0);
    EXPECT_EQ(b, 1.0);
    // At t = 1 only the value with i = p is 1, so index 2 of degree 4 gives exactly 0.
    EXPECT_EQ(B_bernst(4, 2, 1.0, &b), 0);
    EXPECT_EQ(b, 0.0);
    knotwork::detail::set_heap_failure(0);
}

TEST(BezierBernstein, SingleValueReportsAFailedScratchArray) {
    // The first callable tells the helper whether the call failed. An interior parameter is used
    // because the ends are answered without scratch.
    kwtest::for_each_heap_failure(
        [](AllocationStack *) {
            double b = 3.0;
            const bool failed = B_bernst(5, 2, 0.4, &b) != 0;
            if (failed) {
                // A failed allocation must not leave a partial result in b.
                EXPECT_EQ(b, 3.0);
            }
            return failed;
        },
        [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); });
}

TEST(BezierEvaluation, CurvePointsAreTheBernsteinCombination) {
    for (bool rational : {false, true}) {
        const auto P = sample_curve(5, rational);
        for (double t : {0.0, 0.25, 0.6, 1.0}) {
            Point X;
            // P is const and B_curevn takes a non-const pointer. The cast is valid only as long as
            // the evaluator just reads the control points.
            ASSERT_EQ(B_curevn(const_cast<ControlPoint *>(P.data()), 5, t, &X), 0);
            EXPECT_POINT_NEAR(X, curve(P.data(), 5, t), 1e-12);
        }
    }
}

TEST(BezierEvaluation, RationalQuarterCircleHasRadiusOne) {
    auto P = quarter_circle();
    for (int k = 0; k <= 20; ++k) {
        Point X;
        ASSERT_EQ(B_curevn(P.data(), 2, k / 20.0, &X), 0);
        // A polynomial curve cannot trace a circle, so the radius comes out as 1 only if the point
        // is divided by its weight. The tolerance of 1e-15 is a few units in the last place of
        // 1.0.
        EXPECT_NEAR(std::hypot(X.x, X.y), 1.0, 1e-15);
        EXPECT_EQ(X.z, 0.0);
    }
}

TEST(BezierEvaluation, PlanarCurveGivesZeroZ) {
    ControlPoint P[3] = {cp2(0, 0), cp2(1, 2), cp2(2, 0)};
    Point X;
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so x = 0.5 * 1 + 0.25 * 2 = 1 and y = 0.5 * 2
    // = 1.
    ASSERT_EQ(B_curevn(P, 2, 0.5, &X), 0);
    EXPECT_DOUBLE_EQ(X.x, 1.0);
    EXPECT_DOUBLE_EQ(X.y, 1.0);
    EXPECT_EQ(X.z, 0.0);
}

TEST(BezierEvaluation, FunctionsReproducePolynomials) {
    // Coefficients i/p give t, i(i-1)/(p(p-1)) give t^2 (Bernstein identities).
    const short p = 6;
    double lin[7];
    double sq[7];
    for (int i = 0; i <= p; ++i) {
        lin[i] = static_cast<double>(i) / p;
        // The product i * (i - 1) is an int and must be cast before the division. With p = 6 the
        // divisor is 30, and i = 3 gives 6 / 30 = 0.2, where integer division would give 0.
        sq[i] = static_cast<double>(i * (i - 1)) / (p * (p - 1));
    }
    for (double t : {0.0, 0.3, 0.77, 1.0}) {
        double f = -1.0;
        ASSERT_EQ(B_cfnevn(lin, p, t, &f), 0);
        EXPECT_NEAR(f, t, 1e-15);
        ASSERT_EQ(B_cfnevn(sq, p, t, &f), 0);
        EXPECT_NEAR(f, t * t, 1e-15);
    }
}

TEST(BezierEvaluation, PatchReproducesABilinearSurfaceAndItsCorners) {
    const short p = 3;
    const short q = 2;
    Grid<ControlPoint> P(p, q);
    Grid<double> f(p, q);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            const double u = static_cast<double>(i) / p;
            const double v = static_cast<double>(j) / q;
            // Points placed at i/p and j/q reproduce u and v, and their products reproduce u * v.
            // For example i = 1, j = 1 gives (1/3, 1/2, 1/6).
            P[i][j] = cp(u, v, u * v);
            f[i][j] = u * v;
        }
    }
    for (double u : {0.0, 0.4, 1.0}) {
        for (double v : {0.0, 0.35, 1.0}) {
            Point X;
            ASSERT_EQ(B_surevn(P.ptr(), p, q, u, v, &X), 0);
            // The parentheses around Point keep the commas inside its braces from being read as
            // separators of macro arguments.
            EXPECT_POINT_NEAR(X, (Point{u, v, u * v}), 1e-15);
            double value = -1.0;
            ASSERT_EQ(B_sfnevn(f.ptr(), p, q, u, v, &value), 0);
            EXPECT_NEAR(value, u * v, 1e-15);
        }
    }
}

TEST(BezierEvaluation, RationalPatchMatchesHomogeneousReference) {
    // A quarter cylinder of radius 1: the circle in u, a line in v.
    const auto C = quarter_circle();
    Grid<ControlPoint> P(2, 1);
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 1; ++j) {
            P[i][j] = C[i];
            // Coordinates are stored multiplied by the weight. Height 2 * j therefore needs the
            // factor w; without it z would change along u once the point is divided by its weight.
            P[i][j].wz = 2.0 * j * C[i].w;
        }
    }
    for (double u : {0.1, 0.5, 0.9}) {
        Point X;
        ASSERT_EQ(B_surevn(P.ptr(), 2, 1, u, 0.25, &X), 0);
        EXPECT_NEAR(std::hypot(X.x, X.y), 1.0, 1e-15);
        // The height runs from 0 to 2 in v, so v = 0.25 gives 0.5 for every u.
        EXPECT_NEAR(X.z, 0.5, 1e-15);
        EXPECT_POINT_NEAR(X, patch(P.ptr(), 2, 1, u, 0.25), 1e-14);
    }
    Point corner;
    ASSERT_EQ(B_surevn(P.ptr(), 2, 1, 1.0, 1.0, &corner), 0);
    // A corner of the patch is a control point, so no rounding is allowed for.
    EXPECT_POINT_NEAR(corner, (Point{0, 1, 2}), 0.0);
}

TEST(BezierEvaluation, EveryEvaluatorRefusesAParameterPastOne) {
    ControlPoint P[2] = {cp(0, 0, 0), cp(1, 1, 1)};
    double c[2] = {1, 2};
    Grid<ControlPoint> S(1, 1, cp(1, 2, 3));
    Grid<double> g(1, 1, 4.0);
    const double bad = 1.0000001;
    Point X{7, 7, 7};
    double v = 7.0;
    // The record is cleared before each call because all four expect the same code and name; a
    // record left by the previous call would otherwise pass for the new one.
    E_clrerr();
    EXPECT_EQ(B_curevn(P, 1, bad, &X), 1);
    EXPECT_ERROR(6, "B_ALLBER");
    E_clrerr();
    EXPECT_EQ(B_cfnevn(c, 1, bad, &v), 1);
    EXPECT_ERROR(6, "B_ALLBER");
    E_clrerr();
    // The bad value is passed as v here and as u in the B_sfnevn call below, so each direction is
    // refused once. The error carries the name of B_ALLBER, not that of the evaluator called.
    EXPECT_EQ(B_surevn(S.ptr(), 1, 1, 0.5, bad, &X), 1);
    EXPECT_ERROR(6, "B_ALLBER");
    E_clrerr();
    EXPECT_EQ(B_sfnevn(g.ptr(), 1, 1, bad, 0.5, &v), 1);
    EXPECT_ERROR(6, "B_ALLBER");
    EXPECT_EQ(X.x, 7.0);
    EXPECT_EQ(v, 7.0);
}

TEST(BezierEvaluation, EvaluatorsReportFailedScratch) {
    auto P = sample_curve(3, true);
    Grid<ControlPoint> S(2, 3, cp(1, 2, 3));
    Grid<double> g(2, 3, 1.0);
    double c[4] = {1, 2, 3, 4};
    // The same check serves all four evaluators: whichever of them fails, the recorded name is
    // that of the scratch allocation.
    const auto name_is_r1d = [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); };
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            Point X;
            return B_curevn(P.data(), 3, 0.3, &X) != 0;
        },
        name_is_r1d);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            double v;
            return B_cfnevn(c, 3, 0.3, &v) != 0;
        },
        name_is_r1d);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            Point X;
            return B_surevn(S.ptr(), 2, 3, 0.3, 0.6, &X) != 0;
        },
        name_is_r1d);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            double v;
            return B_sfnevn(g.ptr(), 2, 3, 0.3, 0.6, &v) != 0;
        },
        name_is_r1d);
}

}  // namespace
