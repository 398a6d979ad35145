// Sampled bounds of the second derivatives of curves and planar offsets.
#include <gtest/gtest.h>

#include <algorithm>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class DerivativeBounds : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

TEST_F(DerivativeBounds, KnownSecondDerivatives) {
    double bound = -1.0;
    TestCurve line = plain_curve({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, 3);
    ASSERT_EQ(N_curbsd(line.get(), &bound), 0);
    EXPECT_NEAR(bound, 0.0, 1e-12);
    TestCurve poly = plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1);
    ASSERT_EQ(N_curbsd(poly.get(), &bound), 0);
    EXPECT_EQ(bound, 0.0);
    ASSERT_EQ(N_curbod(poly.get(), 0.5, &bound, Point{0, 0, 1}), 0);
    EXPECT_EQ(bound, 0.0);
    // C(u) = (u, u^2, 0) as a quadratic Bezier curve: C'' = (0, 2, 0).
    TestCurve parabola = plain_curve({{0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}, 2);
    ASSERT_EQ(N_curbsd(parabola.get(), &bound), 0);
    EXPECT_NEAR(bound, 2.0, 1e-12);
}

TEST_F(DerivativeBounds, SampledMaximaAgreeWithDifferences) {
    // The bound is the largest |C''| at p+1 samples per segment: the same
    // maximum from second differences of points at those samples.
    TestCurve cubic = clamped_cubic();
    double bound = 0.0;
    ASSERT_EQ(N_curbsd(cubic.get(), &bound), 0);
    double best = 0.0;
    const double h = 1e-4;
    for (int s = 0; s < 7; ++s) {
        for (int i = 0; i <= 3; ++i) {
            const double t = (s + i / 3.0) / 7.0;
            // One-sided inside the segment at its ends.
            const double c =
                std::min(std::max(t, (s + 0.0) / 7.0 + 2 * h), (s + 1.0) / 7.0 - 2 * h);
            const Point d2 =
                scale(1.0 / (h * h), add(sub(at(cubic.get(), c + h), at(cubic.get(), c)),
                                         sub(at(cubic.get(), c - h), at(cubic.get(), c))));
            // The second derivative is linear on a cubic span: move back.
            Point D[4];
            ASSERT_EQ(N_curder(cubic.get(), c, 1, 3, D), 0);
            best = std::max(best, norm3(add(d2, scale(t - c, D[3]))));
        }
    }
    EXPECT_NEAR(bound, best, 1e-3 * best);

    // Offset of a circle of radius 2 with d = 0 is the circle itself.
    TestCurve circle = full_circle(2.0);
    ASSERT_EQ(N_curbod(circle.get(), 0.0, &bound, Point{0, 0, 1}), 0);
    double most = 0.0;
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i <= 20; ++i) {
            Point D[3];
            ASSERT_EQ(N_curder(circle.get(), (s + i / 20.0) / 4.0, 1, 2, D), 0);
            most = std::max(most, norm3(D[2]));
        }
    EXPECT_NEAR(bound, most, 1e-9 * most);
}

TEST_F(DerivativeBounds, Failures) {
    TestCurve cusp = plain_curve({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 2);
    double bound = -5.0;
    EXPECT_EQ(N_curbod(cusp.get(), 0.1, &bound, Point{0, 0, 1}), 1);
    expect_error(11, "N_CURODR");
    EXPECT_EQ(bound, -5.0);
    TestCurve cubic = clamped_cubic();
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_curbsd(cubic.get(), &bound) == 1; });
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_curbod(cubic.get(), 0.2, &bound, Point{0, 0, 1}) == 1;
    });
}

}  // namespace
