// Evaluation beyond the domain: inside on the object itself, periodic on a
// closed copy, and on an extended copy that keeps the curve's old points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;

TEST(EvaluationBeyondTheDomain, InsideUsesTheCurveItself) {
    TestCurve in = planar_cubic();
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 77;
    Point P, D[3];
    ASSERT_EQ(N_cureve(in.get(), 0.4, 0, 2, &copy, &flag, &P, stack), 0);
    kwtest::expect_point_near(P, reference_point(in.get(), 0.4), 1e-14);
    ASSERT_EQ(N_cureve(in.get(), 0.4, 2, 2, &copy, &flag, D, stack), 0);
    kwtest::expect_point_near(D[2], derivative(in.get(), 0.4, 1, 2), 1e-12);
    EXPECT_TRUE(U_iscurn(&copy));
    EXPECT_EQ(flag, 77);
}

TEST(EvaluationBeyondTheDomain, ClosedCurveWraps) {
    TestCurve in = kwtest::unit_circle();
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    ASSERT_EQ(N_cureve(in.get(), 1.25, 0, 2, &copy, &flag, &P, stack), 0);
    EXPECT_EQ(flag, 1);
    kwtest::expect_point_near(P, reference_point(in.get(), 0.25), 1e-14);
    EXPECT_EQ(copy.knt->U[0], 0.0);
    EXPECT_EQ(copy.knt->U[copy.knt->m], 1.0);
    ASSERT_EQ(N_cureve(in.get(), 1e300, 0, 2, &copy, &flag, &P, stack), 0);
    EXPECT_NEAR(std::hypot(P.x, P.y), 1.0, 1e-12);
}

TEST(EvaluationBeyondTheDomain, OpenCurveExtendsInSteps) {
    TestCurve in = planar_cubic();
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 5;
    Point P;
    ASSERT_EQ(N_cureve(in.get(), -2.0, 0, 2, &copy, &flag, &P, stack), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(copy.knt->U[0], -2.0);
    const std::vector<double> U = kwtools::knots_of(&copy);
    EXPECT_EQ(std::count(U.begin(), U.end(), -0.9), 3);  // the joint of the first step
    kwtest::expect_point_near(P, reference_point(&copy, -2.0), 1e-14);
    EXPECT_LT(kwtools::curve_deviation(&copy, in.get(), 0, 1), 1e-12);
    // A second call inside the new range leaves the copy as it was.
    const long m = copy.knt->m;
    ASSERT_EQ(N_cureve(in.get(), -1.5, 0, 2, &copy, &flag, &P, stack), 0);
    EXPECT_EQ(copy.knt->m, m);
}

TEST(EvaluationBeyondTheDomain, RefusalsAndAFailedClosureTest) {
    TestCurve in = planar_cubic();
    Stack stack;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double u : {nan, HUGE_VAL, -HUGE_VAL}) {
        Curve copy;
        U_inicur(&copy);
        short flag = 0;
        Point P;
        EXPECT_EQ(N_cureve(in.get(), u, 0, 2, &copy, &flag, &P, stack), 1);
        kwtools::expect_error(6, "N_CUREVE");
        EXPECT_TRUE(U_iscurn(&copy));
    }
    // A closed cubic whose first derivative vanishes at the seam.
    TestCurve seam({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0, 0, 0),
                    kwtest::plain_point(1, 1, 0), kwtest::plain_point(2, 0, 0),
                    kwtest::plain_point(0, 0, 0)},
                   3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    EXPECT_EQ(N_cureve(seam.get(), 1.5, 0, 2, &copy, &flag, &P, stack), 1);
    EXPECT_TRUE(U_iscurn(&copy));
    // Surfaces: a coordinate that is not finite.
    TestSurface patch = kwtools::uneven_bicubic();
    Surface scopy;
    U_inisur(&scopy);
    EXPECT_EQ(N_sureve(patch.get(), 0.5, nan, 0, 2, &scopy, &flag, &P, nullptr, stack), 1);
    kwtools::expect_error(6, "N_SUREVE");
}

TEST(EvaluationBeyondTheDomain, SurfaceClosedInVOnly) {
    // A cylinder: the full rational circle in v, a straight line in u.
    TestCurve circle = kwtest::unit_circle();
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 1; ++i) {
        std::vector<ControlPoint> row;
        for (const ControlPoint &C : circle.points())
            row.push_back(ControlPoint{C.wx, C.wy, C.w * 2.0 * i, C.w});
        rows.push_back(row);
    }
    TestSurface in(rows, 1, 2, {0, 0, 1, 1}, circle.knot_values());
    Stack stack;
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    Point P;
    // Inside first: the surface itself, the copy empty.
    ASSERT_EQ(N_sureve(in.get(), 0.5, 0.3, 0, 6, &copy, &flag, &P, nullptr, stack), 0);
    EXPECT_TRUE(U_issurn(&copy));
    ASSERT_EQ(N_sureve(in.get(), 1.5, 1.25, 0, 6, &copy, &flag, &P, nullptr, stack), 0);
    EXPECT_EQ(flag, 2);
    // u reached by a straight extension (z = 2 u), v wrapped onto 0.25.
    kwtest::expect_point_near(P, Point{0, 1, 3}, 1e-12);
    EXPECT_EQ(copy.uknt->U[copy.uknt->m], 1.5);
    Point D[2][2];
    Point *rowsD[2] = {D[0], D[1]};
    ASSERT_EQ(N_sureve(in.get(), 0.3, 0.2, 1, 6, &copy, &flag, nullptr, rowsD, stack), 0);
    EXPECT_NEAR(D[1][0].z, 2.0, 1e-12);
}

}  // namespace
