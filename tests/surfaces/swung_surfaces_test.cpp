// Swung and translational surfaces: a profile swung along the unit circle
// keeps every point at distance |x| from the z axis at the profile's
// height; a translational surface is B(u) + A(v); the weight rule; heap
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::weighted_point;
using kwtools::reference_point;
using kwtools::Stack;

// A profile cubic in the x-z plane (y nonzero and ignored).
TestCurve profile(double weight = 0.0) {
    const double xs[] = {1.0, 2.0, 1.5, 0.5, 2.5};
    const double zs[] = {0.0, 0.5, 1.5, 2.0, 3.0};
    std::vector<ControlPoint> P;
    // A positive weight makes the whole profile rational: the middle point gets that weight and
    // the other four get 1. With weight 0 the points are plain and carry no weight. The constant y
    // of 7 would show up in the results if the sweep used it.
    for (int i = 0; i < 5; ++i)
        P.push_back(weight > 0.0 && i == 2 ? weighted_point(xs[i], 7.0, zs[i], weight)
                    : weight > 0.0         ? weighted_point(xs[i], 7.0, zs[i], 1.0)
                                           : plain_point(xs[i], 7.0, zs[i]));
    // Five points of degree 3 need 5 + 3 + 1 = 9 knots, so there is one interior knot, at 0.5.
    return TestCurve(P, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

TEST(SwungSurfaceTest, AboutTheUnitCircleEveryPointKeepsItsProfileRadiusAndHeight) {
    // Weight 0 runs the polynomial profile and 2 the rational one; the circle is the same in both
    // passes.
    for (double weight : {0.0, 2.0}) {
        SCOPED_TRACE(weight);
        TestCurve P = profile(weight);
        TestCurve T = kwtest::unit_circle();
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascswu(P.get(), T.get(), 1.0, &out, stack), 0);
        // The profile runs along u and gives degree 3; the circle runs along v and gives degree 2.
        EXPECT_EQ(out.p, 3);
        EXPECT_EQ(out.q, 2);
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 16; ++j) {
                const double u = i / 10.0, v = j / 16.0;
                const Point S = reference_point(&out, u, v);
                const Point C = reference_point(P.get(), u);
                // The distance from the axis cannot be negative, hence the absolute value of the
                // profile's x.
                EXPECT_NEAR(std::hypot(S.x, S.y), std::fabs(C.x), 1e-12) << u << " " << v;
                EXPECT_NEAR(S.z, C.z, 1e-12) << u << " " << v;
            }
    }
}

TEST(SwungSurfaceTest, ScalesTheTrajectoryByTheProfileX) {
    TestCurve P({plain_point(1, 5, 3), plain_point(2, 0, 4)}, 1, {0, 0, 1, 1});
    TestCurve T({plain_point(1, 0, 9), plain_point(0.5, 2, 9), plain_point(-1, 1, 9)}, 2,
                {0, 0, 0, 1, 1, 1});
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascswu(P.get(), T.get(), 2.0, &out, stack), 0);
    // Row 0 comes from the profile point (1, 5, 3), so the trajectory's x and y are multiplied by
    // 2.0 * 1. For j = 1, (0.5, 2, 9) becomes (1, 4, 3): z is the profile's, while the
    // trajectory's 9 and the profile's y of 5 leave no trace.
    for (long j = 0; j <= 2; ++j) {
        const ControlPoint &Q = out.net->Pw[0][j];
        const ControlPoint &Tj = T.get()->pol->Pw[j];
        EXPECT_DOUBLE_EQ(Q.wx, 2 * Tj.wx);
        EXPECT_DOUBLE_EQ(Q.wy, 2 * Tj.wy);
        EXPECT_DOUBLE_EQ(Q.wz, 3.0);
        // Neither curve has weights, so the net must stay non-rational.
        EXPECT_EQ(Q.w, KW_ABSENT_W);
    }
}

TEST(SwungSurfaceTest, ARationalProfileWeightsItsRows) {
    TestCurve P = profile(3.0);
    TestCurve T({plain_point(1, 0, 0), plain_point(1, 1, 0), plain_point(0, 1, 0)}, 2,
                {0, 0, 0, 1, 1, 1});
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascswu(P.get(), T.get(), 1.0, &out, stack), 0);
    // The trajectory has no weights, so each row carries the weight of its profile point, and only
    // row 2 has 3.
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 2; ++j) EXPECT_EQ(out.net->Pw[i][j].w, i == 2 ? 3.0 : 1.0);
}

TEST(TranslationalSurfaceTest, IsTheSumOfTheTwoCurves) {
    TestCurve A = kwtest::clamped_cubic(6);
    TestCurve B = profile();
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_asctsw(A.get(), B.get(), &out, stack), 0);
    // The second curve, B, runs along u with highest index 4; the first, A, runs along v with 6.
    EXPECT_EQ(out.net->n, 4);
    EXPECT_EQ(out.net->m, 6);
    EXPECT_EQ(out.net->Pw[0][0].w, KW_ABSENT_W);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double u = i / 10.0, v = j / 10.0;
            const Point S = reference_point(&out, u, v);
            const Point b = reference_point(B.get(), u);
            const Point a = reference_point(A.get(), v);
            EXPECT_NEAR(S.x, a.x + b.x, 1e-12);
            EXPECT_NEAR(S.y, a.y + b.y, 1e-12);
            EXPECT_NEAR(S.z, a.z + b.z, 1e-12);
        }
}

TEST(TwoCurveSurfaceTest, TooSmallResultsAndHeapFailures) {
    TestCurve P = profile(2.0);
    TestCurve T = kwtest::unit_circle();
    Stack stack;
    Surface small;
    U_inisur(&small);
    // Room for only 2 by 2 points and 4 knots each way. The profile alone needs 5 rows, so both
    // routines must refuse this surface with code 9 instead of enlarging it.
    ASSERT_EQ(U_getsur(&small, 1, 1, 1, 1, 3, 3, stack), 0);
    E_clrerr();
    EXPECT_EQ(N_ascswu(P.get(), T.get(), 1.0, &small, stack), 1);
    kwtools::expect_error(9, "N_ASCSWU");
    EXPECT_EQ(N_asctsw(T.get(), P.get(), &small, stack), 1);
    kwtools::expect_error(9, "N_ASCTSW");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        // Each attempt starts from a newly initialised surface, so nothing left by an earlier
        // failure can affect it.
        Surface out;
        U_inisur(&out);
        return N_ascswu(P.get(), T.get(), 1.0, &out, s) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Surface out;
        U_inisur(&out);
        return N_asctsw(T.get(), P.get(), &out, s) == 1;
    });
}

}  // namespace
