// Closure test of surfaces: cylinders and tori close smoothly, a square
// tube closes with a crease, MTOL survives order 0, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// A tube of degree 2 along u (a parabola-like profile) whose cross
// section along v is the closed square polygon of degree 1: the seam v =
// 0 / v = 1 meets at a corner of 90 degrees.
TestSurface square_tube() {
    const double sq[5][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        const double s = 1.0 + 0.3 * (i == 1);
        for (int j = 0; j < 5; ++j) row.push_back(plain_point(s * sq[j][0], s * sq[j][1], i));
        rows.push_back(row);
    }
    return TestSurface(std::move(rows), 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 0.25, 0.5, 0.75, 1, 1});
}

short closure(Surface *s, long order, double dist, double angle, short direction, short *result) {
    ClosureTolerances tol{{dist, angle, 0.0}};
    return N_surcgc(s, order, &tol, direction, result);
}

TEST(SurfaceClosure, RevolutionsCloseSmoothly) {
    TestSurface cyl = cylinder(1.0, 2.0);
    TestSurface ring = torus(3.0, 1.0);
    struct Case {
        Surface *s;
        short direction;
        short expected;
    } cases[] = {
        {cyl.get(), 1, 1}, {cyl.get(), 2, 0}, {cyl.get(), 3, 1},
        {ring.get(), 1, 1}, {ring.get(), 2, 2}, {ring.get(), 3, 3},
    };
    for (const Case &c : cases) {
        for (long order : {0L, 1L}) {
            short result = -1;
            ASSERT_EQ(closure(c.s, order, 1e-7, 1.0, c.direction, &result), 0);
            EXPECT_EQ(result, c.expected) << "order " << order << " direction " << c.direction;
        }
    }
}

TEST(SurfaceClosure, CreaseAtTheSeam) {
    TestSurface tube = square_tube();
    short result = -1;
    ASSERT_EQ(closure(tube.get(), 0, 1e-7, 1.0, 3, &result), 0);
    EXPECT_EQ(result, 2);
    ASSERT_EQ(closure(tube.get(), 1, 1e-7, 1.0, 3, &result), 0);
    EXPECT_EQ(result, 0);
    // The corner is 90 degrees: an angle tolerance above it accepts it.
    ASSERT_EQ(closure(tube.get(), 1, 1e-7, 90.5, 2, &result), 0);
    EXPECT_EQ(result, 2);
}

TEST(SurfaceClosure, DistanceToleranceAndMtolRestored) {
    TestSurface tube = square_tube();
    // Open the seam by 1e-4.
    for (auto &row : tube.rows()) row.back().wx += 1e-4;
    const double saved = MTOL;
    short result = -1;
    ASSERT_EQ(closure(tube.get(), 0, 1e-3, 1.0, 2, &result), 0);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(MTOL, saved);
    ASSERT_EQ(closure(tube.get(), 0, 1e-5, 1.0, 2, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(MTOL, saved);
    ASSERT_EQ(closure(tube.get(), 1, 1e-5, 100.0, 2, &result), 0);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(closure(tube.get(), 1, 1e-3, 100.0, 2, &result), 0);
    EXPECT_EQ(result, 2);
}

TEST(SurfaceClosure, OrdersDirectionsAndKnots) {
    TestSurface cyl = cylinder(1.0, 2.0);
    for (long order : {-1L, 2L}) {
        short result = 42;
        E_clrerr();
        EXPECT_EQ(closure(cyl.get(), order, 1e-7, 1.0, 1, &result), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "N_SURCGC");
        EXPECT_EQ(result, 42);
    }
    short result = 42;
    ASSERT_EQ(closure(cyl.get(), 1, 1e-7, 1.0, 5, &result), 0);
    EXPECT_EQ(result, 0);
    // The v knots end in a run one longer than the degree allows: after the
    // first span only zero-length spans remain.
    Profile g{{1, 1, 1}, {0, 1, 2}, {1, 1, 1}, 1, {0, 0, 1, 1, 1}};
    TestSurface bad = revolve_about_z(g);
    E_clrerr();
    EXPECT_EQ(closure(bad.get(), 1, 1e-7, 1.0, 1, &result), 1);
    EXPECT_EQ(NERR.code, 4);
    EXPECT_STREQ(NERR.name, "N_SURCGC");
}

TEST(SurfaceClosure, AllocationFailure) {
    TestSurface ring = torus(3.0, 1.0);
    short result = -1;
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return closure(ring.get(), 1, 1e-7, 1.0, 3, &result) != 0; });
}

}  // namespace
