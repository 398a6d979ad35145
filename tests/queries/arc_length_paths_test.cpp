// The two builds of the arc-length halving (the baseline and, where the
// processor has it, the AVX2 build) give the same bits: on random Bezier
// pieces of every kind and degrees 1 to 5, for every way a halving can end,
// and through N_gprcle and N_gprpal on random curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "basis/bezier_halving.h"
#include "support/curves.h"

namespace {

using kwtest::TestCurve;

// Restores the path chosen at load.
struct PathGuard {
    bool was = knotwork::detail::use_halving_vector_path(true);
    ~PathGuard() { knotwork::detail::use_halving_vector_path(was); }
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Random control points: plain or rational, 2-D or 3-D; mixed puts one
// point of the other dimension and, from degree 2 on, one of the other
// rationality among them.
std::vector<ControlPoint> random_points(std::mt19937 &rng, long count, bool rational, bool flat,
                                        bool mixed) {
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> weight(0.3, 3.0);
    std::vector<ControlPoint> P;
    for (long i = 0; i < count; ++i) {
        const bool two = mixed && i == 1 ? !flat : flat;
        const bool weighted = mixed && i == 2 ? !rational : rational;
        const double w = weighted ? weight(rng) : 1.0;
        P.push_back(ControlPoint{w * coord(rng), w * coord(rng), two ? KW_ABSENT_Z : w * coord(rng),
                                 weighted ? w : KW_ABSENT_W});
    }
    return P;
}

// Runs f on each build and compares the doubles it writes, byte for byte.
template <class F>
void expect_same_on_both_builds(F &&f, const char *what, int k) {
    double a[6] = {}, b[6] = {};
    knotwork::detail::use_halving_vector_path(true);
    const short sa = f(a);
    knotwork::detail::use_halving_vector_path(false);
    const short sb = f(b);
    EXPECT_EQ(sa, sb) << what << " case " << k;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(same_bits(a[i], b[i])) << what << " case " << k << " value " << i << ": "
                                           << a[i] << " and " << b[i];
}

TEST(ArcLengthPaths, VectorAndBaselineHalvingsGiveTheSameBitsOnPieces) {
    if (!knotwork::detail::halving_vector_path_available())
        GTEST_SKIP() << "no AVX2 on this processor";
    PathGuard guard;
    // The switch takes effect and reports the path it leaves.
    EXPECT_TRUE(knotwork::detail::use_halving_vector_path(false));
    EXPECT_FALSE(knotwork::detail::use_halving_vector_path(true));
    std::mt19937 rng(2102);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int ends[3] = {0, 0, 0};  // finished, stopped at a target, depth bound
    for (int k = 0; k < 1000; ++k) {
        const short p = static_cast<short>(1 + k % 5);
        const bool rational = (k / 5) % 2 != 0;
        const bool flat = (k / 10) % 2 != 0;
        const bool mixed = k % 23 == 0;
        std::vector<ControlPoint> P = random_points(rng, p + 1, rational, flat, mixed);
        const double tol = k % 3 == 0 ? 1e-3 : k % 3 == 1 ? 1e-5 : 1e-7;
        expect_same_on_both_builds(
            [&](double *out) { return B_arclen(P.data(), p, tol, &out[0]); }, "B_arclen", k);
        const double target = 40.0 * unit(rng);
        expect_same_on_both_builds(
            [&](double *out) {
                out[0] = 1e-7;
                short found = 0;
                const short s = L_bezlen(P.data(), p, target, &out[0], &out[1], 0.0, 1.0, &out[2],
                                         &out[3], &found);
                out[4] = found;
                return s;
            },
            "L_bezlen", k);
        // A shallow bound: pieces that are not flat after three halvings
        // end there, with the allowance used so far.
        std::vector<ControlPoint> work(knotwork::detail::halving_scratch(p, 3));
        auto count = [](const knotwork::detail::PieceLengths &, double used, double *allowance,
                        double, double) {
            *allowance = used;
            return false;
        };
        const auto len = knotwork::detail::piece_lengths(P.data(), p);
        knotwork::detail::HalvingEnd end[2];
        expect_same_on_both_builds(
            [&](double *out) {
                const bool vector = knotwork::detail::halving_vector_path_in_use();
                out[0] = tol;
                end[vector ? 0 : 1] = knotwork::detail::halve_piece(P.data(), p, len, &out[0], 3,
                                                                    work.data(), 0.0, 1.0, count);
                return static_cast<short>(end[vector ? 0 : 1]);
            },
            "shallow halving", k);
        ++ends[static_cast<int>(end[1])];
        double length = 0.0, sum = 0.0, ta = 0.0, tb = 0.0, allowance = 1e-7;
        short found = 0;
        if (B_arclen(P.data(), p, tol, &length) == 0 &&
            L_bezlen(P.data(), p, target, &allowance, &sum, 0.0, 1.0, &ta, &tb, &found) == 0)
            ++ends[found ? 1 : 0];
    }
    // Every way a halving ends was compared.
    EXPECT_GT(ends[0], 100);
    EXPECT_GT(ends[1], 100);
    EXPECT_GT(ends[2], 100);
}

TEST(ArcLengthPaths, VectorAndBaselineHalvingsGiveTheSameCurveLengthsAndPoints) {
    if (!knotwork::detail::halving_vector_path_available())
        GTEST_SKIP() << "no AVX2 on this processor";
    PathGuard guard;
    std::mt19937 rng(2103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 120; ++k) {
        const short p = static_cast<short>(1 + k % 5);
        const bool rational = (k / 5) % 2 != 0;
        const bool flat = (k / 10) % 2 != 0;
        const long n = p + static_cast<long>(unit(rng) * 10.0);
        std::vector<double> inner;
        for (long i = p + 1; i <= n; ++i) inner.push_back(unit(rng));
        std::sort(inner.begin(), inner.end());
        std::vector<double> U(p + 1, 0.0);
        U.insert(U.end(), inner.begin(), inner.end());
        U.insert(U.end(), p + 1, 1.0);
        TestCurve curve(random_points(rng, n + 1, rational, flat, false), p, U);
        const double a = 0.3 * unit(rng), b = 1.0 - 0.3 * unit(rng);
        for (short mode = 1; mode <= 2; ++mode) {
            const double tol = mode == 1 ? 1e-6 : 1e-8;
            expect_same_on_both_builds(
                [&](double *out) { return N_gprcle(curve.get(), a, b, tol, mode, &out[0]); },
                "N_gprcle", k);
            const double t = unit(rng);
            expect_same_on_both_builds(
                [&](double *out) {
                    out[0] = -1.0;
                    Point Q{0.0, 0.0, 0.0};
                    const short s =
                        N_gprpal(curve.get(), t, tol, 1e-9, mode, &out[0], &out[1], &Q);
                    out[2] = Q.x;
                    out[3] = Q.y;
                    out[4] = Q.z;
                    return s;
                },
                "N_gprpal", k);
        }
    }
}

}  // namespace
