// The two builds of the curve point and derivative kernels (the baseline
// and, where the processor has it, the AVX2 build) give the same bits on
// random curves of every kind and degrees 1 to 7, at random parameters, at
// knots and at the ends, from both sides; and both agree with the defining
// recursion of the basis functions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "basis/basis_inline.h"
#include "basis/spline_reference.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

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

// Knot layouts for cubics: the uniform guess of the span is exact, misses
// by many spans either way, lands beside empty spans, rounds on knots far
// from zero, or works on unclamped knots.
struct CubicLayout {
    const char *name;
    std::vector<double> U;
};

std::vector<CubicLayout> cubic_layouts() {
    std::vector<CubicLayout> out;
    out.push_back({"uniform", clamped_uniform_knots(40, 3)});
    std::vector<double> start(4, 0.0), end(4, 0.0);
    for (int i = 1; i < 30; ++i) {
        start.push_back(std::pow(i / 30.0, 3));
        end.push_back(1.0 - std::pow(1.0 - i / 30.0, 3));
    }
    start.insert(start.end(), 4, 1.0);
    end.insert(end.end(), 4, 1.0);
    out.push_back({"graded toward the start", start});
    out.push_back({"graded toward the end", end});
    out.push_back({"double and triple knots",
                   {0, 0, 0, 0, 0.1, 0.2, 0.2, 0.3, 0.5, 0.5, 0.5, 0.6, 0.9, 0.9, 1, 1, 1, 1}});
    out.push_back({"far from zero", clamped_uniform_knots(25, 3, 1e8, 1e8 + 0.025)});
    std::vector<double> unclamped;
    for (int i = 0; i <= 20; ++i) unclamped.push_back(0.5 * i);
    out.push_back({"unclamped", unclamped});
    std::vector<double> cluster(4, 0.0);
    for (int i = 1; i <= 10; ++i) cluster.push_back(0.05 * i);
    for (int i = 1; i <= 5; ++i) cluster.push_back(0.5 + i * 1e-9);
    for (int i = 1; i < 10; ++i) cluster.push_back(0.5 + 5e-9 + 0.05 * i);
    cluster.insert(cluster.end(), 4, 1.0);
    out.push_back({"cluster of tiny spans", cluster});
    return out;
}

// Parameters of the domain [U[3], U[m-3]]: random ones, every knot in it
// and its neighbours on either side, and the ends with their neighbours.
std::vector<double> cubic_parameters(const std::vector<double> &U, std::mt19937 &rng) {
    const double a = U[3];
    const double b = U[U.size() - 4];
    std::uniform_real_distribution<double> inside(a, b);
    std::vector<double> u;
    for (int k = 0; k < 150; ++k) u.push_back(inside(rng));
    for (double knot : U) {
        if (knot < a || knot > b) continue;
        u.push_back(knot);
        u.push_back(std::nextafter(knot, -HUGE_VAL));
        u.push_back(std::nextafter(knot, HUGE_VAL));
    }
    std::vector<double> kept;
    for (double t : u)
        if (t >= a && t <= b) kept.push_back(t);
    return kept;
}

// Cubics of every kind on every layout, at parameters inside the domain,
// on knots and at the ends, from both sides: the AVX2 build (whose cubic
// kernel forms the basis values of a degree side by side) gives the bits
// of the baseline build, both agree with the recursion of the basis
// functions, and a success leaves NERR as it was.
TEST(CurvePaths, CubicsOnEveryKnotLayoutAgreeWithTheBaselineAndTheRecursion) {
    if (!knotwork::detail::surface_vector_path_available())
        GTEST_SKIP() << "no AVX2 on this processor";
    PathGuard guard;
    std::mt19937 rng(105);
    std::uniform_real_distribution<double> coord(-4.0, 4.0);
    std::uniform_real_distribution<double> weight(0.2, 5.0);
    long compared = 0;
    for (const CubicLayout &layout : cubic_layouts()) {
        const long n = static_cast<long>(layout.U.size()) - 5;
        for (int kind = 0; kind < 5; ++kind) {
            const bool flat = kind == 1 || kind == 3;
            const bool rational = kind == 2 || kind == 3;
            std::vector<ControlPoint> P;
            for (long i = 0; i <= n; ++i) {
                const double w = rational ? weight(rng) : 1.0;
                // Kind 4: x of -0 everywhere, y of +0.
                const double x = kind == 4 ? -0.0 : coord(rng);
                const double y = kind == 4 ? 0.0 : coord(rng);
                P.push_back(ControlPoint{w * x, w * y, flat ? KW_ABSENT_Z : w * coord(rng),
                                         rational ? w : KW_ABSENT_W});
            }
            TestCurve c(P, 3, layout.U);
            for (double u : cubic_parameters(layout.U, rng)) {
                for (short side = 1; side <= 2; ++side) {
                    Point a = kwtest::sentinel_point(), b = kwtest::sentinel_point();
                    E_seterr(99, "BEFORE");
                    knotwork::detail::use_curve_vector_path(true);
                    ASSERT_EQ(N_curevn(c.get(), u, side, &a), 0) << layout.name << " " << u;
                    kwtest::expect_error(99, "BEFORE");
                    knotwork::detail::use_curve_vector_path(false);
                    ASSERT_EQ(N_curevn(c.get(), u, side, &b), 0) << layout.name << " " << u;
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                        << layout.name << " kind " << kind << " side " << side << " at " << u;
                    const Point want = kwref::curve_point(P, 3, layout.U, u, side);
                    kwtest::expect_point_near(a, want, 1e-12);
                    if (kind == 4) {
                        // A sum from +0 of terms of zero is +0.
                        EXPECT_EQ(a.x, 0.0);
                        EXPECT_FALSE(std::signbit(a.x)) << layout.name << " at " << u;
                        EXPECT_FALSE(std::signbit(a.y)) << layout.name << " at " << u;
                    }
                    ++compared;
                }
            }
        }
    }
    E_clrerr();
    EXPECT_GT(compared, 7 * 5 * 2 * 150);
}

// A sum can form a marker value itself: z sums near DBL_MAX (which read as
// 2-D once they round to it) and weight sums near -DBL_MAX. Both builds
// read such sums by the same rule, whatever the kernel.
TEST(CurvePaths, CubicSumsThatReachTheMarkersReadAlikeOnBothBuilds) {
    if (!knotwork::detail::surface_vector_path_available())
        GTEST_SKIP() << "no AVX2 on this processor";
    PathGuard guard;
    const double near_z = std::nextafter(DBL_MAX, 0.0);
    const double near_w = std::nextafter(-DBL_MAX, 0.0);
    const std::vector<double> U = clamped_uniform_knots(9, 3);
    const ControlPoint tall{1.0, 2.0, near_z, KW_ABSENT_W};
    const ControlPoint heavy{1.0, 2.0, 3.0, near_w};
    int marked_z = 0;
    for (int which = 0; which < 2; ++which) {
        TestCurve c(std::vector<ControlPoint>(10, which == 0 ? tall : heavy), 3, U);
        for (int k = 1; k < 400; ++k) {
            const double u = k / 400.0;
            Point a = kwtest::sentinel_point(), b = kwtest::sentinel_point();
            knotwork::detail::use_curve_vector_path(true);
            ASSERT_EQ(N_curevn(c.get(), u, 1, &a), 0);
            knotwork::detail::use_curve_vector_path(false);
            ASSERT_EQ(N_curevn(c.get(), u, 1, &b), 0);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << u;
            if (which == 0 && a.z == 0.0) ++marked_z;
        }
    }
    // The basis values of a row sum to 1 within rounding, so some of the z
    // sums round to DBL_MAX: the case is reached.
    EXPECT_GT(marked_z, 0);
}

// The cubic entry refuses as every entry does, in the same order, and
// writes nothing then.
TEST(CurvePaths, CubicRefusalsAreTheSameOnBothBuilds) {
    PathGuard guard;
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 9; ++i) P.push_back(kwtest::plain_point(i, 0.5 * i, -i));
    TestCurve good(P, 3, clamped_uniform_knots(9, 3));
    TestCurve short_knots(std::vector<ControlPoint>(P.begin(), P.begin() + 3), 3,
                          std::vector<double>{0, 0, 0, 0.5, 1, 1, 1});
    TestCurve wrong_count(P, 3, clamped_uniform_knots(10, 3));
    struct Case {
        Curve *curve;
        double u;
        short side;
        long code;
        const char *name;
    } cases[] = {
        {good.get(), 0.5, 0, KW_ERR_OPTION, "N_KNTFSP"},
        {good.get(), 0.5, 3, KW_ERR_OPTION, "N_KNTFSP"},
        {good.get(), 0.25, -1, KW_ERR_OPTION, "N_KNTFSP"},
        {good.get(), std::nan(""), 1, KW_ERR_PARAMETER, "N_CUREVN"},
        {good.get(), 1.0000001, 1, KW_ERR_PARAMETER, "N_CUREVN"},
        {good.get(), -1e-300, 2, KW_ERR_PARAMETER, "N_CUREVN"},
        {wrong_count.get(), 0.5, 1, KW_ERR_CURVE_DEF, "N_CUREVN"},
        {short_knots.get(), 0.5, 1, KW_ERR_KNOTS, "N_CUREVN"},
        // The parameter range is tested before the shape.
        {wrong_count.get(), 2.0, 1, KW_ERR_PARAMETER, "N_CUREVN"},
    };
    for (bool vector : {true, false}) {
        knotwork::detail::use_curve_vector_path(vector);
        for (const Case &c : cases) {
            E_clrerr();
            Point out = kwtest::sentinel_point();
            EXPECT_EQ(N_curevn(c.curve, c.u, c.side, &out), 1) << c.u << " side " << c.side;
            kwtest::expect_error(c.code, c.name);
            const Point untouched = kwtest::sentinel_point();
            EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
        }
    }
    E_clrerr();
}

}  // namespace
