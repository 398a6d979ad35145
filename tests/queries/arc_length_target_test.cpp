// The target search of the point-at-length routine on a piece the
// flatness rule cannot settle.
#include <gtest/gtest.h>

#include <cmath>

#include "queries/curve_query_fixtures.h"

namespace {

using namespace kwtest;

TEST(ArcLengthTarget, PieceThatIsNotANumberEndsAtOnce) {
    // Its deviation is not a number and cannot shrink by halving: the piece
    // is taken as it is (a recursion to the depth limit would not end in
    // practice), and the target is not found in it.
    std::vector<ControlPoint> B = {plain_point(0, 0, 0), plain_point(1, std::nan(""), 0),
                                   plain_point(3, 2, 1), plain_point(4, 0, 0)};
    double allowance = 1e-9, sum = 0.0, ta = 1.0, tb = 1.0;
    short found = 0;
    ASSERT_EQ(L_bezlen(B.data(), 3, 2.0, &allowance, &sum, 0.0, 1.0, &ta, &tb, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(std::isnan(sum));
    EXPECT_EQ(ta, 1.0);
}

}  // namespace

namespace {

TEST(ArcLengthTarget, AllowanceZeroEndsAndBadAllowancesAreRefused) {
    std::vector<ControlPoint> B = {plain_point(0, 0, 0), plain_point(1, 2, 0),
                                   plain_point(3, 2, 1), plain_point(4, 0, 0)};
    // The whole length, then the piece holding its middle at allowance 0.
    double length = 0.0;
    ASSERT_EQ(B_arclen(B.data(), 3, 1e-13, &length), 0);
    double allowance = 0.0, sum = 0.0, ta = 1.0, tb = 1.0;
    short found = 0;
    ASSERT_EQ(L_bezlen(B.data(), 3, length, &allowance, &sum, 0.0, 1.0, &ta, &tb, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_LT(tb - ta, 1e-5);
    // The pieces before the one found add up to at most the target, and
    // the piece found (speed at most 3 times the longest leg, sqrt 6)
    // reaches past it.
    EXPECT_LE(sum, length);
    EXPECT_LE(length - sum, 2.0 * 3.0 * std::sqrt(6.0) * (tb - ta));
    for (double bad : {-1e-9, std::nan("")}) {
        allowance = bad;
        sum = 0.0;
        found = 0;
        E_clrerr();
        EXPECT_EQ(L_bezlen(B.data(), 3, length, &allowance, &sum, 0.0, 1.0, &ta, &tb, &found), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "L_BEZLEN");
        EXPECT_EQ(sum, 0.0);
        EXPECT_EQ(found, 0);
    }
}

// The point at 30% of the length at tolerances no double can meet: the
// search returns, and the lengths before and after the point, measured
// apart, are in the ratio 3 : 7.
TEST(ArcLengthTarget, PointAtAFractionWithToleranceBelowRounding) {
    TestCurve c = plain_curve_knots({{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 2, 0.5}, {4, 0, 0},
                                     {5, 1, -1}, {6, 0, 0}},
                                    3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
    double total = 0.0;
    ASSERT_EQ(N_gprcle(c.get(), 0.0, 1.0, 1e-12, 1, &total), 0);
    for (double tol : {0.0, 1e-300}) {
        double length = total;
        double u = -1.0;
        Point Q;
        ASSERT_EQ(N_gprpal(c.get(), 0.3, tol, 1e-9, 1, &length, &u, &Q), 0) << tol;
        double before = 0.0, after = 0.0;
        ASSERT_EQ(N_gprcle(c.get(), 0.0, u, 1e-12, 1, &before), 0);
        ASSERT_EQ(N_gprcle(c.get(), u, 1.0, 1e-12, 1, &after), 0);
        EXPECT_NEAR(before / (before + after), 0.3, 1e-11) << tol;
        expect_point_near(Q, at(c.get(), u), 1e-15);
    }
}

}  // namespace
