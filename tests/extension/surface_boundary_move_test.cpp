// Moving a surface boundary: the boundary becomes the target curve, the
// surface is unchanged beyond the limit and smooth across it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;
using kwtools::surface_deviation;

// A cubic target along v on [a, b] near row 0 of the uneven bicubic.
TestCurve target_curve(double a = 0.0, double b = 1.0) {
    std::vector<ControlPoint> P;
    for (int j = 0; j <= 4; ++j)
        P.push_back(kwtest::plain_point(-0.3 + 0.05 * j, 1.2 * j, 0.4 + 0.1 * j * j));
    // Four-fold end knots clamp the cubic, and the single middle knot brings the count to the 5 +
    // 3 + 1 = 9 that five control points need. With the defaults the middle knot is 0.5.
    return TestCurve(P, 3, {a, a, a, a, a + 0.5 * (b - a), b, b, b, b});
}

// The derivative of order k along u at (t, v) from both sides, on the
// isocurve along u.
void expect_smooth_across(Surface *s, double t, double v, int k, bool smooth) {
    Stack stack;
    Curve iso;
    U_inicur(&iso);
    ASSERT_EQ(N_tooscx(s, v, 1, &iso, stack), 0);
    // Sides 1 and 2 take the derivative from the span that begins at t and the span that ends
    // there, so the distance is the jump across t. It shows a break only if t lies strictly inside
    // the curve's range.
    const double jump = dist3(derivative(&iso, t, 1, k), derivative(&iso, t, 2, k));
    if (smooth)
        EXPECT_LT(jump, 1e-7) << "order " << k;
    else
        EXPECT_GT(jump, 1e-6) << "order " << k;
}

TEST(SurfaceBoundaryMove, BoundaryBecomesTheTargetAndTheRestStays) {
    struct Case {
        short option;
        // Lowest derivative order that must jump at the limit; the orders below it must agree. For
        // option 1, r = 2: the first derivative is continuous and the second breaks.
        int r;
    } cases[] = {{1, 2}, {5, 3}, {0, 3}};
    for (const Case &k : cases) {
        TestSurface in = kwtools::uneven_bicubic();
        TestCurve c = target_curve();
        Stack e, f;
        Surface out;
        U_inisur(&out);
        const double t = 0.45;
        ASSERT_EQ(N_surmbc(in.get(), c.get(), 1, 1, t, k.option, &out, e, f), 0) << k.option;
        for (int i = 0; i <= 20; ++i) {
            const double v = i / 20.0;
            // At v = 1 no span begins, so the last sample is taken from side 2.
            kwtest::expect_point_near(kwtools::reference_point(&out, 0.0, v, 1, i == 20 ? 2 : 1),
                                      reference_point(c.get(), v, i == 20 ? 2 : 1), 1e-12);
        }
        EXPECT_LT(surface_deviation(&out, in.get(), t, 1, 0, 1), 1e-12);
        for (int order = 1; order < k.r; ++order) expect_smooth_across(&out, t, 0.4, order, true);
        // The break has to be present as well: without this check, a result smoother than the
        // option asks for would pass unnoticed.
        expect_smooth_across(&out, t, 0.4, k.r, false);
    }
}

TEST(SurfaceBoundaryMove, OtherDirectionEndAndTargetRange) {
    TestSurface in = kwtools::uneven_bicubic();
    // A target along u on [2, 5], near the last column.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 5; ++i) P.push_back(kwtest::plain_point(i + 1.2, 5.3 - 0.1 * i, 0.2 * i));
    TestCurve c(P, 2, {2, 2, 2, 3, 3.5, 4, 5, 5, 5});
    Stack e, f;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_surmbc(in.get(), c.get(), 2, 2, 0.6, 0, &out, e, f), 0);
    for (int i = 0; i <= 20; ++i) {
        const double u = i / 20.0;
        const short side = i == 20 ? 2 : 1;
        // The target keeps its own range [2, 5], so boundary parameter u matches 2 + 3u on it: u =
        // 0.5 is compared with the target at 3.5.
        kwtest::expect_point_near(kwtools::reference_point(&out, u, 1.0, side, 2),
                                  reference_point(c.get(), 2.0 + 3.0 * u, side), 1e-12);
    }
    EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 0.6), 1e-12);
    // The surface must keep its range [0, 1] along u and not take over the target's [2, 5].
    EXPECT_EQ(out.uknt->U[0], 0.0);
    EXPECT_EQ(out.uknt->U[out.uknt->m], 1.0);
}

TEST(SurfaceBoundaryMove, SameBoundarySnapsAndRefusals) {
    TestSurface in = kwtools::uneven_bicubic();
    Surface *s = in.get();
    Stack e, f;
    {  // the boundary itself as target: the same surface
        Curve boundary;
        U_inicur(&boundary);
        ASSERT_EQ(N_tooscx(s, 0.0, 2, &boundary, e), 0);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surmbc(s, &boundary, 1, 1, 0.5, 1, &out, e, f), 0);
        EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-12);
    }
    {  // a limit next to the knot 0.6 snaps onto it: no tiny span
        TestCurve c = target_curve();
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surmbc(s, c.get(), 1, 1, 0.6 - 4e-7, 1, &out, e, f), 0);
        for (long i = 0; i <= out.uknt->m; ++i) {
            // A limit inserted as given would leave a knot 4e-7 from 0.6, which is neither 0 nor
            // above 1e-6 and so fails here.
            const double g = std::fabs(out.uknt->U[i] - 0.6);
            EXPECT_TRUE(g == 0.0 || g > 1e-6) << out.uknt->U[i];
        }
        EXPECT_LT(surface_deviation(&out, s, 0.6, 1, 0, 1), 1e-12);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN needs its own case because every ordered comparison with it is false, so a test for t <
    // 0 or t > 1 alone would let it through.
    for (double t : {-0.1, 1.1, nan, HUGE_VAL, -HUGE_VAL}) {
        TestCurve c = target_curve();
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_surmbc(s, c.get(), 1, 2, t, 1, &out, e, f), 1) << t;
        kwtools::expect_error(6, "N_SURMBC");
    }
}

TEST(SurfaceBoundaryMove, InPlaceAndHeapFailures) {
    TestSurface in = kwtools::uneven_bicubic();
    TestCurve c = target_curve();
    {
        Stack e;
        Surface s = kwtools::copy_on(in.get(), e);
        {
            // The scratch stack ends before the surface is compared, so a result still pointing
            // into f would be caught using released memory. The surface itself lives on e, which
            // outlasts the comparison.
            Stack f;
            ASSERT_EQ(N_surmbc(&s, c.get(), 1, 2, 0.5, 5, &s, e, f), 0);
        }
        EXPECT_LT(surface_deviation(&s, in.get(), 0, 0.5, 0, 1), 1e-12);
    }
    expect_heap_failures([&](AllocationStack *f) {
        Surface out;
        U_inisur(&out);
        // Result and scratch share the one stack handed in, so both kinds of request are drawn
        // from it.
        return N_surmbc(in.get(), c.get(), 1, 1, 0.45, 1, &out, f, f);
    });
}

}  // namespace
