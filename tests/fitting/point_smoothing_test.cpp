// Smoothing of point sequences: collinear data stay on their line, held
// ends stay put, noise shrinks, sizes and modes are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

// Points on the line A + t V at uneven t, as the data of the table cases.
std::vector<Point> on_line(long r) {
    std::vector<Point> Q;
    for (long i = 0; i <= r; ++i) {
        // Between neighbours the sine term changes by at most 0.6 sin(0.65), about 0.36, so t
        // grows by at least 0.63 per step: the spacing is uneven, but points neither coincide nor
        // change order.
        const double t = static_cast<double>(i) + 0.3 * std::sin(1.3 * static_cast<double>(i));
        // The base point and direction are repeated as A and V in off_line, so the two functions
        // must change together.
        Q.push_back(Point{1.0 + 2.0 * t, -0.5 + t, 0.25 * t});
    }
    return Q;
}

double off_line(const Point &P) {
    // Distance from the line through (1, -0.5, 0) with direction (2, 1, 0.25).
    const Point A{1.0, -0.5, 0.0};
    const Point V{2.0, 1.0, 0.25};
    const Point d = kwtest::sub(P, A);
    // The length of the cross product over that of V is the perpendicular distance, so V need not
    // be a unit vector. The point A + (0, 0, 1) gives sqrt(5) / 2.25, about 0.99.
    return kwtest::norm3(kwtest::cross3(d, V)) / kwtest::norm3(V);
}

class PointSmoothing : public kwtest::StackTest {};

TEST_F(PointSmoothing, CollinearStaysOnTheLineAndHeldEndsStay) {
    struct Case {
        const char *what;
        long r;
        short p;
        long n, d;
        short mode;
    };
    // With d = 6, mode 1 is run from r = d + 2 = 8, since the Errors test expects r = 7 to be
    // refused; mode 0 already works at r = d.
    const std::vector<Case> cases = {
        {"mode 1 single window", 8, 2, 3, 6, 1},
        {"mode 0 single window", 6, 2, 3, 6, 0},
        {"mode 1 sliding", 20, 2, 3, 6, 1},
        {"mode 0 sliding, r = d + 1", 7, 2, 3, 6, 0},
        {"mode 0 sliding", 20, 3, 4, 8, 0},
        {"mode 1 sliding, cubic", 25, 3, 4, 8, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Point> Q = on_line(c.r);
        std::vector<Point> out(c.r + 1, kwtest::sentinel_point());
        // The second call below overwrites data, so Q stays apart as the reference for the held
        // ends.
        std::vector<Point> data = Q;
        ASSERT_EQ(N_fitscp(data.data(), c.r, c.p, c.n, c.d, c.mode, out.data()), 0);
        for (long j = 0; j <= c.r; ++j) EXPECT_LE(off_line(out[j]), 1e-9) << j;
        // Mode 0 may move the end points along the line, so for it only the distance check above
        // applies.
        if (c.mode == 1) {
            kwtest::expect_point_eq(out[0], Q[0]);
            kwtest::expect_point_eq(out[c.r], Q[c.r]);
        }
        // In place gives the same points.
        ASSERT_EQ(N_fitscp(data.data(), c.r, c.p, c.n, c.d, c.mode, data.data()), 0);
        // Compared without a tolerance: a sliding window that read back points it had already
        // replaced would drift from the separate output.
        for (long j = 0; j <= c.r; ++j) kwtest::expect_point_eq(data[j], out[j]);
    }
}

TEST_F(PointSmoothing, NoiseOnACircleShrinks) {
    const long r = 60;
    std::vector<Point> Q;
    for (long i = 0; i <= r; ++i) {
        const double a = 2.0 * static_cast<double>(i) / static_cast<double>(r);
        const double e = i % 2 ? 0.01 : -0.01;  // noise of the highest frequency
        Q.push_back(Point{(1 + e) * std::cos(a), (1 + e) * std::sin(a), 0.0});
    }
    auto spread = [](const std::vector<Point> &P) {
        double s = 0.0;
        // Three points at each end are left out, where fewer neighbours can average the noise. For
        // r = 60 this sums i = 3 to 57, so the raw data give 55 * 0.01 = 0.55 and the smoothed
        // points must stay below 0.165.
        for (size_t i = 3; i + 3 < P.size(); ++i) s += std::fabs(std::hypot(P[i].x, P[i].y) - 1.0);
        return s;
    };
    std::vector<Point> out(r + 1);
    ASSERT_EQ(N_fitscp(Q.data(), r, 3, 4, 10, 1, out.data()), 0);
    EXPECT_LT(spread(out), 0.3 * spread(Q));
}

TEST_F(PointSmoothing, PointsNoProjectionReachedKeepTheirValue) {
    // With the iteration limit at 0 no projection converges: the points of
    // the sliding pass keep their data values.
    const long r = 30;
    std::vector<Point> Q;
    for (long i = 0; i <= r; ++i) {
        const double a = 2.0 * static_cast<double>(i) / static_cast<double>(r);
        const double e = i % 2 ? 0.01 : -0.01;
        Q.push_back(Point{(1 + e) * std::cos(a), (1 + e) * std::sin(a), 0.0});
    }
    std::vector<Point> out(r + 1);
    const long saved = ITLIM;
    ITLIM = 0;
    // The status is kept and checked only after ITLIM is restored: ASSERT_EQ leaves the test on
    // failure, and the global limit of 0 would then spoil later tests.
    const short st = N_fitscp(Q.data(), r, 3, 4, 10, 1, out.data());
    ITLIM = saved;
    ASSERT_EQ(st, 0);
    for (long j = 3; j <= r - 3; ++j) kwtest::expect_point_eq(out[j], Q[j]);
    kwtest::expect_point_eq(out[0], Q[0]);
    kwtest::expect_point_eq(out[r], Q[r]);
}

TEST_F(PointSmoothing, Errors) {
    std::vector<Point> Q = on_line(20);
    struct Case {
        const char *what;
        long r;
        short p;
        long n, d;
        short mode;
        long code;
    };
    // The second row breaks both the mode and the size rule and expects 13, so the mode has to be
    // judged before r.
    const std::vector<Case> cases = {
        {"mode 2", 20, 2, 3, 6, 2, 13},
        {"mode 2, small r", 2, 2, 3, 6, 2, 13},
        {"p < 2", 20, 1, 3, 6, 1, 14},
        {"n < p", 20, 3, 2, 6, 1, 14},
        {"d <= n", 20, 2, 3, 3, 1, 14},
        {"mode 1, r = d + 1", 7, 2, 3, 6, 1, 14},
        {"mode 0, r < d", 5, 2, 3, 6, 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, an error left by the previous row could satisfy the check when the call
        // records none.
        E_clrerr();
        std::vector<Point> out(21, kwtest::sentinel_point());
        EXPECT_EQ(N_fitscp(Q.data(), c.r, c.p, c.n, c.d, c.mode, out.data()), 1);
        kwtest::expect_error(c.code, "N_FITSCP");
        kwtest::expect_point_eq(out[0], kwtest::sentinel_point());
    }
}

TEST_F(PointSmoothing, HeapFailureLeavesOut) {
    std::vector<Point> Q = on_line(20);
    for (const short mode : {0, 1}) {
        SCOPED_TRACE(mode);
        std::vector<Point> out(21, kwtest::sentinel_point());
        kwtest::for_each_heap_failure(
            [&](AllocationStack *) { return N_fitscp(Q.data(), 20, 2, 3, 6, mode, out.data()) == 1; },
            [&](long) {
                EXPECT_TRUE(kwfit::allocator_name(NERR.name));
                // An interior point still at the sentinel shows that results reach out only once
                // the allocations have succeeded.
                kwtest::expect_point_eq(out[5], kwtest::sentinel_point());
            });
    }
}

}  // namespace
