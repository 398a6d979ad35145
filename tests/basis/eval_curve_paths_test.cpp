// The two builds of the curve point and derivative kernels (the baseline
// and, where the processor has it, the AVX2 build) give the same bits on
// random curves of every kind and degrees 1 to 7, at random parameters, at
// knots and at the ends, from both sides; and both agree with the defining
// recursion of the basis functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "basis/basis_inline.h"
#include "basis/spline_reference.h"
#include "support/curves.h"

namespace {

using kwtest::clamped_uniform_knots;
using kwtest::TestCurve;

// Restores the path chosen at load.
struct PathGuard {
    bool was = knotwork::detail::use_curve_vector_path(true);
    ~PathGuard() { knotwork::detail::use_curve_vector_path(was); }
};

TEST(CurvePaths, VectorAndBaselineBuildsGiveTheSameBits) {
    if (!knotwork::detail::surface_vector_path_available())
        GTEST_SKIP() << "no AVX2 on this processor";
    PathGuard guard;
    // The switch takes effect and reports the path it leaves.
    EXPECT_TRUE(knotwork::detail::use_curve_vector_path(false));
    EXPECT_FALSE(knotwork::detail::use_curve_vector_path(true));
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    std::uniform_real_distribution<double> weight(0.3, 3.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long compared = 0;
    for (short p = 1; p <= 7; ++p) {
        for (int kind = 0; kind < 4; ++kind) {
            const bool flat = (kind & 1) != 0;
            const bool rational = (kind & 2) != 0;
            const long n = p + 6;
            std::vector<ControlPoint> P;
            for (long i = 0; i <= n; ++i) {
                const double w = rational ? weight(rng) : 1.0;
                P.push_back(ControlPoint{w * coord(rng), w * coord(rng),
                                         flat ? KW_ABSENT_Z : w * coord(rng),
                                         rational ? w : KW_ABSENT_W});
            }
            // Uneven knots, one interior knot doubled.
            std::vector<double> U = clamped_uniform_knots(n, p);
            for (long e = p + 1; e < n + 1; ++e) U[e] += 0.3 * (unit(rng) - 0.5) / (n - p + 1);
            U[p + 3] = U[p + 2];
            TestCurve c(std::move(P), p, U);
            for (int k = 0; k < 80; ++k) {
                // Every fourth parameter on a knot, two at the ends.
                double u = unit(rng);
                if (k % 4 == 0) u = U[p + (k / 4) % (n - p + 2)];
                if (k == 1) u = 0.0;
                if (k == 2) u = 1.0;
                const short side = static_cast<short>(1 + k % 2);
                Point a{0, 0, 0}, b{0, 0, 0};
                knotwork::detail::use_curve_vector_path(true);
                const short sa = N_curevn(c.get(), u, side, &a);
                knotwork::detail::use_curve_vector_path(false);
                const short sb = N_curevn(c.get(), u, side, &b);
                ASSERT_EQ(sa, 0);
                ASSERT_EQ(sb, 0);
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                    << "point p " << p << " kind " << kind << " at " << u;
                Point da[6] = {}, db[6] = {};
                knotwork::detail::use_curve_vector_path(true);
                ASSERT_EQ(N_curder(c.get(), u, side, 5, da), 0);
                knotwork::detail::use_curve_vector_path(false);
                ASSERT_EQ(N_curder(c.get(), u, side, 5, db), 0);
                EXPECT_EQ(std::memcmp(da, db, sizeof da), 0)
                    << "derivatives p " << p << " kind " << kind << " at " << u;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 7 * 4 * 80);
}

// Both builds against the defining recursion of the basis functions, and
// with the same errors for a parameter outside the range.
TEST(CurvePaths, BothBuildsMatchTheRecursionAndRefuseTheSame) {
    PathGuard guard;
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 9; ++i)
        P.push_back(kwtest::plain_point(i, std::sin(0.7 * i), 0.1 * i * i));
    TestCurve c(P, 3, clamped_uniform_knots(9, 3));
    for (bool vector : {true, false}) {
        knotwork::detail::use_curve_vector_path(vector);
        for (int k = 0; k <= 20; ++k) {
            const double u = k / 20.0;
            Point got{0, 0, 0};
            ASSERT_EQ(N_curevn(c.get(), u, 1, &got), 0);
            const Point want = kwref::curve_point(P, 3, c.knot_values(), u, k == 20 ? 2 : 1);
            EXPECT_NEAR(got.x, want.x, 1e-12) << u;
            EXPECT_NEAR(got.y, want.y, 1e-12) << u;
            EXPECT_NEAR(got.z, want.z, 1e-12) << u;
        }
        E_clrerr();
        Point out{0, 0, 0};
        EXPECT_EQ(N_curevn(c.get(), 1.5, 1, &out), 1);
        EXPECT_EQ(NERR.code, 6);
        EXPECT_STREQ(NERR.name, "N_CUREVN");
        Point D[3];
        EXPECT_EQ(N_curder(c.get(), -0.5, 1, 2, D), 1);
        EXPECT_EQ(NERR.code, 6);
        EXPECT_STREQ(NERR.name, "N_CURDER");
    }
}

}  // namespace
