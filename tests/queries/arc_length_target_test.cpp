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
