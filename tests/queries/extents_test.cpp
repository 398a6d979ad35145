// Boxes, sizes, extreme control points and the mean distance from the
// origin of curves and surfaces.
#include <gtest/gtest.h>

#include <cstring>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Checks the box, size, extreme-point and mean-distance queries on curves and surfaces small
// enough to work out by hand, or by brute force over the control net. Each test builds its shape,
// passes a local result to the query and compares what comes back. SetUp clears the global error
// record, so no test starts with an error left by an earlier one.
class Extents : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// Bounds come in min, max pairs per axis. EXPECT rather than ASSERT lets one run report each wrong
// side.
void expect_box(const Box &b, double x0, double x1, double y0, double y1, double z0, double z1) {
    EXPECT_DOUBLE_EQ(b.xmin, x0);
    EXPECT_DOUBLE_EQ(b.xmax, x1);
    EXPECT_DOUBLE_EQ(b.ymin, y0);
    EXPECT_DOUBLE_EQ(b.ymax, y1);
    EXPECT_DOUBLE_EQ(b.zmin, z0);
    EXPECT_DOUBLE_EQ(b.zmax, z1);
}

TEST_F(Extents, RationalCurveIsMeasuredByEuclideanPoints) {
    // Weighted coordinates reach 8, the Euclidean points only 2.
    TestCurve c({weighted_point(-1, 0, 0.5, 1.0), weighted_point(2, 1, -1, 4.0),
                 weighted_point(0, -3, 0, 0.5)},
                2, {0, 0, 0, 1, 1, 1});
    Box box;
    ASSERT_EQ(N_curbox(c.get(), &box), 0);
    expect_box(box, -1, 2, -3, 1, -1, 0.5);
    double size = 0.0;
    ASSERT_EQ(N_curext(c.get(), &size), 0);
    // The size is the box diagonal: the sides are 2 - (-1) = 3, 1 - (-3) = 4 and 0.5 - (-1) = 1.5.
    EXPECT_DOUBLE_EQ(size, std::sqrt(9.0 + 16.0 + 2.25));
}

TEST_F(Extents, DegenerateAndPlanarCurves) {
    TestCurve point = plain_curve({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 2);
    double size = -1.0;
    ASSERT_EQ(N_curext(point.get(), &size), 0);
    EXPECT_EQ(size, 0.0);

    // An absent z counts as 0, so the box is flat in z and its diagonal is that of a 3 by 4
    // rectangle, 5.
    TestCurve flat({ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W},
                    ControlPoint{3, 4, KW_ABSENT_Z, KW_ABSENT_W}},
                   1, {0, 0, 1, 1});
    Box box;
    ASSERT_EQ(N_curbox(flat.get(), &box), 0);
    expect_box(box, 0, 3, 0, 4, 0, 0);
    ASSERT_EQ(N_curext(flat.get(), &size), 0);
    EXPECT_DOUBLE_EQ(size, 5.0);
}

TEST_F(Extents, SurfaceBoxAndSize) {
    TestSurface s = bicubic_patch(4, 5);
    Box box;
    ASSERT_EQ(N_surbox(s.get(), &box), 0);
    // Brute force over the net.
    double zlo = 1e300, zhi = -1e300;
    // Reads wz without dividing by a weight, which gives the true height only while the patch is
    // non-rational or has unit weights.
    for (auto &row : s.rows())
        for (auto &P : row) {
            zlo = std::min(zlo, P.wz);
            zhi = std::max(zhi, P.wz);
        }
    expect_box(box, 0, 4 + 0.1 * 5, 0, 5, zlo, zhi);
    double size = 0.0;
    ASSERT_EQ(N_surext(s.get(), &size), 0);
    EXPECT_DOUBLE_EQ(size, std::sqrt(4.5 * 4.5 + 25 + (zhi - zlo) * (zhi - zlo)));
}

TEST_F(Extents, ExtremeControlPoints) {
    // Points 1 and 3 share the largest distance 5, points 0 and 4 the
    // smallest 1: the lower index wins each time.
    TestCurve c = plain_curve({{1, 0, 0}, {3, 4, 0}, {0, 2, 0}, {0, 0, 5}, {0, -1, 0}}, 2);
    Point P;
    double d = 0.0;
    N_curmpv(c.get(), &P, &d);
    EXPECT_EQ(d, 5.0);
    expect_point_eq(P, Point{3, 4, 0});
    N_curipv(c.get(), &P, &d);
    EXPECT_EQ(d, 1.0);
    expect_point_eq(P, Point{1, 0, 0});

    // The distances are 1, 3 in the first row and 3, 2 in the second. The tie at 3 goes to row 0,
    // column 1, which pins the search to row by row order.
    TestSurface s({{plain_point(1, 0, 0), plain_point(0, 3, 0)},
                   {plain_point(0, 0, -3), plain_point(2, 0, 0)}},
                  1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    N_surmpv(s.get(), &P, &d);
    EXPECT_EQ(d, 3.0);
    expect_point_eq(P, Point{0, 3, 0});

    // The Euclidean distances are 1 and 2. Without the division by the weight they would be 4 and
    // 1, and the wrong point would win.
    TestCurve rational({weighted_point(0, 0, 1, 4.0), weighted_point(0, 2, 0, 0.5)}, 1,
                       {0, 0, 1, 1});
    N_curmpv(rational.get(), &P, &d);
    EXPECT_DOUBLE_EQ(d, 2.0);
}

TEST_F(Extents, MeanDistanceFromTheOrigin) {
    TestCurve circle = full_circle(2.0);
    double mean = 0.0;
    ASSERT_EQ(N_curadm(circle.get(), &mean), 0);
    EXPECT_NEAR(mean, 2.0, 1e-14);
    // Degree 1: the Greville abscissae are the control points' parameters.
    TestCurve line = plain_curve({{1, 0, 0}, {3, 0, 0}, {6, 0, 0}}, 1);
    ASSERT_EQ(N_curadm(line.get(), &mean), 0);
    // The distances at the three parameters are 1, 3 and 6, so the mean is 10 / 3.
    EXPECT_DOUBLE_EQ(mean, 10.0 / 3.0);
}

TEST_F(Extents, AllocationFailures) {
    TestCurve c = clamped_cubic();
    TestSurface s = bicubic_patch(3, 3);
    // Each failing call leaves its result as it was.
    auto attempt = [](auto f, auto *object, auto unset) {
        // Captures by value because the returned lambda outlives attempt's parameters.
        return [f, object, unset](AllocationStack *) {
            auto result = unset;
            const bool failed = f(object, &result) == 1;
            if (failed) {
                // Comparing bytes also catches a Box that was only partly written before the
                // failure.
                EXPECT_EQ(std::memcmp(&result, &unset, sizeof result), 0);
            }
            return failed;
        };
    };
    const Box box = {9, 9, 9, 9, 9, 9};
    kwtest::for_each_heap_failure(attempt(N_curbox, c.get(), box));
    kwtest::for_each_heap_failure(attempt(N_surbox, s.get(), box));
    kwtest::for_each_heap_failure(attempt(N_curext, c.get(), 9.0));
    kwtest::for_each_heap_failure(attempt(N_surext, s.get(), 9.0));
    // The extra callback expects the error record to name S_GETR1D, not the query that was called.
    kwtest::for_each_heap_failure(attempt(N_curadm, c.get(), 9.0),
                                  [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); });
}

}  // namespace
