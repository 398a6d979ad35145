// The two builds of the surface point and derivative kernels (the baseline
// and, where the processor has it, the AVX2 build) give the same bits on
// random surfaces of every kind and degrees 1 to 5, at random parameters
// and at knots.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "basis/basis_inline.h"
#include "support/curves.h"

namespace {

using kwtest::clamped_uniform_knots;
using kwtest::TestSurface;

// Restores the path chosen at load.
struct PathGuard {
    // The switch returns the path it replaces, so was holds the one in use before the guard. The
    // destructor puts it back on any return from the test, including the one a failing ASSERT_EQ
    // makes.
    bool was = knotwork::detail::use_surface_vector_path(true);
    ~PathGuard() { knotwork::detail::use_surface_vector_path(was); }
};

TEST(SurfacePaths, VectorAndBaselineBuildsGiveTheSameBits) {
    if (!knotwork::detail::surface_vector_path_available())
        GTEST_SKIP() << "no AVX2 on this processor";
    // The guard turns the vector path on, so switching it off next must return true, and switching
    // it on again must return false.
    PathGuard guard;
    // The switch takes effect and reports the path it leaves.
    EXPECT_TRUE(knotwork::detail::use_surface_vector_path(false));
    EXPECT_FALSE(knotwork::detail::use_surface_vector_path(true));
    std::mt19937 rng(2121);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    std::uniform_real_distribution<double> weight(0.3, 3.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long compared = 0;
    for (short p = 1; p <= 5; ++p) {
        for (short q = 1; q <= 5; ++q) {
            for (int kind = 0; kind < 4; ++kind) {
                // kind counts through two bits: 0 is a plain 3-D surface, 1 a flat one, 2 a
                // rational one, 3 both flat and rational.
                const bool flat = (kind & 1) != 0;
                const bool rational = (kind & 2) != 0;
                // These give n - p + 1 = 4 spans in u and m - q + 1 = 3 in v, whatever the
                // degrees.
                const long n = p + 3, m = q + 2;
                std::vector<std::vector<ControlPoint>> rows;
                for (long i = 0; i <= n; ++i) {
                    std::vector<ControlPoint> row;
                    for (long j = 0; j <= m; ++j) {
                        const double w = rational ? weight(rng) : 1.0;
                        // Coordinates are stored multiplied by the weight. The entries of a braced
                        // list are evaluated left to right, so the draws from rng come in a fixed
                        // order.
                        row.push_back(ControlPoint{w * coord(rng), w * coord(rng),
                                                   flat ? KW_ABSENT_Z : w * coord(rng),
                                                   rational ? w : KW_ABSENT_W});
                    }
                    rows.push_back(std::move(row));
                }
                TestSurface s(std::move(rows), p, q, clamped_uniform_knots(n, p),
                              clamped_uniform_knots(m, q));
                for (int k = 0; k < 60; ++k) {
                    // Every fifth parameter pair on a knot or an end.
                    double u = unit(rng), v = unit(rng);
                    if (k % 5 == 0) {
                        // Rounding down to the start of a span puts u on a knot: 0.6 gives
                        // floor(2.4) / 4 = 0.5. v is set to 1.0 when k is a multiple of 10, which
                        // covers the far end.
                        u = std::floor(u * (n - p + 1)) / (n - p + 1);
                        v = k % 10 == 0 ? 1.0 : std::floor(v * (m - q + 1)) / (m - q + 1);
                    }
                    const short side = static_cast<short>(1 + k % 2);
                    Point a{0, 0, 0}, b{0, 0, 0};
                    knotwork::detail::use_surface_vector_path(true);
                    const short sa = N_surevn(s.get(), u, v, side, side, &a);
                    knotwork::detail::use_surface_vector_path(false);
                    const short sb = N_surevn(s.get(), u, v, side, side, &b);
                    ASSERT_EQ(sa, sb);
                    // The bytes are compared, so 0.0 and -0.0 count as different, which == would
                    // not see.
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                        << "p " << p << " q " << q << " kind " << kind << " at " << u << ", " << v;
                    // The derivatives: the triangle of order 1 and the
                    // rectangle of orders (2, 1).
                    for (int shape = 0; shape < 2; ++shape) {
                        const long du = shape == 1 ? 1 : 2;
                        // Both blocks start as zeros because the comparison runs over all nine
                        // points, including those outside the orders asked for.
                        Point ra[3][3] = {}, rb[3][3] = {};
                        Point *Da[3] = {ra[0], ra[1], ra[2]};
                        Point *Db[3] = {rb[0], rb[1], rb[2]};
                        knotwork::detail::use_surface_vector_path(true);
                        const short ta = N_surder(s.get(), u, v, side, side, static_cast<short>(shape),
                                                  du, 1, Da);
                        knotwork::detail::use_surface_vector_path(false);
                        const short tb = N_surder(s.get(), u, v, side, side, static_cast<short>(shape),
                                                  du, 1, Db);
                        ASSERT_EQ(ta, tb);
                        EXPECT_EQ(std::memcmp(ra, rb, sizeof ra), 0)
                            << "derivatives p " << p << " q " << q << " kind " << kind << " shape "
                            << shape;
                    }
                    ++compared;
                }
            }
        }
    }
    // 25 degree pairs, 4 kinds and 60 parameter pairs make 6000. The check fails if a loop is cut
    // short.
    EXPECT_EQ(compared, 25 * 4 * 60);
}

}  // namespace
