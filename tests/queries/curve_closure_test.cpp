// Closure of curves at orders 0, 1 and 2.
#include <gtest/gtest.h>

#include "queries/curve_query_fixtures.h"

namespace {

using namespace kwtest;

class CurveClosure : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
    ClosureTolerances tol{{1e-7, 1.0, 1e-6}};
};

short closed_at(Curve *c, long order, ClosureTolerances *tol) {
    short closed = -1;
    EXPECT_EQ(N_curcgc(c, order, tol, &closed), 0) << order;
    return closed;
}

TEST_F(CurveClosure, FullCircleClosesAtEveryOrder) {
    TestCurve circle = full_circle(2.0, Point{1, 1, 1});
    for (long order = 0; order <= 2; ++order) EXPECT_EQ(closed_at(circle.get(), order, &tol), 1);
}

TEST_F(CurveClosure, OpenArcIsNotClosed) {
    TestCurve arc = circle_arc(3, 1.0);
    for (long order = 0; order <= 2; ++order) EXPECT_EQ(closed_at(arc.get(), order, &tol), 0);
}

TEST_F(CurveClosure, CreaseAtTheSeam) {
    // Starts along +x and ends along -y into the start point: 90 degrees.
    TestCurve crease = plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 2);
    EXPECT_EQ(closed_at(crease.get(), 0, &tol), 1);
    EXPECT_EQ(closed_at(crease.get(), 1, &tol), 0);
    ClosureTolerances wide{{1e-7, 90.5, 1e-6}};
    EXPECT_EQ(closed_at(crease.get(), 1, &wide), 1);
}

TEST_F(CurveClosure, SpeedChangeAtTheSeamPassesOrderOne) {
    // Both seam derivatives point along +x, the end one twice as long.
    TestCurve c =
        plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-2, 0, 0}, {0, 0, 0}}, 2);
    Point S[2], E[2];
    ASSERT_EQ(N_curder(c.get(), 0.0, 1, 1, S), 0);
    ASSERT_EQ(N_curder(c.get(), 1.0, 2, 1, E), 0);
    EXPECT_NEAR(norm3(E[1]), 2 * norm3(S[1]), 1e-12);
    EXPECT_EQ(closed_at(c.get(), 1, &tol), 1);
}

TEST_F(CurveClosure, CurvatureMismatchFailsOrderTwo) {
    // A closed quadratic: the seam tangents agree (both along +x) but the
    // curvatures of the two end spans differ.
    TestCurve c = plain_curve(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 2, 0}, {-3, 0, 0}, {-1, 0, 0}, {0, 0, 0}}, 2);
    EXPECT_EQ(closed_at(c.get(), 1, &tol), 1);
    EXPECT_EQ(closed_at(c.get(), 2, &tol), 0);
}

TEST_F(CurveClosure, Errors) {
    TestCurve circle = full_circle(1.0);
    short closed = 7;
    EXPECT_EQ(N_curcgc(circle.get(), 3, &tol, &closed), 1);
    expect_error(14, "N_CURCGC");
    EXPECT_EQ(closed, 7);
    EXPECT_EQ(N_curcgc(circle.get(), -1, &tol, &closed), 1);
    EXPECT_EQ(closed, 7);

    // A vanishing seam derivative: the angle cannot be formed.
    TestCurve cusp = plain_curve({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 2);
    E_clrerr();
    EXPECT_EQ(N_curcgc(cusp.get(), 1, &tol, &closed), 1);
    expect_error(17, "G_VECANG");
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(closed_at(cusp.get(), 0, &tol), 1);
}

}  // namespace
