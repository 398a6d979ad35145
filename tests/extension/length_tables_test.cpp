// Mirrored extensions by a length on random tables (degrees 2-7, rational
// and not, 2-D and 3-D, short and long): the added piece, measured as a
// dense polyline, is within 5 % of the length asked for; far targets of the
// continued end polynomial keep the old curve; every mirrored surface kind
// reaches past the range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;
using kwtools::surface_deviation;

// The seed of the long runs: KW_SEED, else the given one.
unsigned seed_or(unsigned fallback) {
    const char *s = std::getenv("KW_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : fallback;
}

void curve_table(unsigned seed, int trials) {
    std::mt19937 rng(seed);
    for (int trial = 0; trial < trials; ++trial) {
        const short p = static_cast<short>(2 + trial % 6);
        auto tc = random_curve(rng, p, (trial / 6) % 2 == 1, (trial / 12) % 2 == 1);
        Curve *c = tc->get();
        const double L = polyline_length(c, 0.0, 1.0, 20000);
        for (double share : {0.05, 0.3, 0.9, 1.7, 3.2})
            for (short end : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " trial " << trial << " p " << p
                                                << " share " << share << " end " << end);
                Stack s;
                Curve out;
                U_inicur(&out);
                const double D = share * L;
                ASSERT_EQ(N_curxcd(c, D, 1, end, 3, &out, s, s), 0) << NERR.code;
                const double a = first_knot(&out), b = last_knot(&out);
                const int samples = static_cast<int>(4000 * std::max(1.0, share));
                const double added = end == 1 ? polyline_length(&out, a, 0.0, samples)
                                              : polyline_length(&out, 1.0, b, samples);
                EXPECT_NEAR(added, D, 0.05 * D);
            }
    }
}

TEST(MirroredLengthTables, CurvePiecesHaveTheAskedLength) { curve_table(102003, 24); }
TEST(MirroredLengthTables, DISABLED_CurvePiecesOnALongTable) { curve_table(seed_or(102103), 1000); }

// The mean length of the new strip of out along the five measuring
// isocurves: polylines from the old boundary to the new one with `per`
// chords in every knot span (a rational strip may run at very uneven
// speed).
double strip_mean(Surface *out, bool along_u, bool start, int per) {
    const KnotVector *K = along_u ? out->uknt : out->vknt;
    const double end = start ? K->U[0] : K->U[K->m];
    const double joint = start ? 0.0 : 1.0;
    std::vector<double> cuts{std::min(joint, end)};
    const double last = std::max(joint, end);
    for (long j = 0; j <= K->m; ++j)
        if (K->U[j] > cuts.back() && K->U[j] < last) cuts.push_back(K->U[j]);
    cuts.push_back(last);  // the joint may have been removed
    double mean = 0.0;
    for (double t : {0.07, 0.19, 0.45, 0.73, 0.92}) {
        double L = 0.0;
        auto at = [&](double x) {
            return along_u ? surface_point_fast(out, x, t) : surface_point_fast(out, t, x);
        };
        for (size_t k = 1; k < cuts.size(); ++k) {
            Point prev = at(cuts[k - 1]);
            for (int i = 1; i <= per; ++i) {
                const Point P = at(i == per ? cuts[k] : cuts[k - 1] + (cuts[k] - cuts[k - 1]) * i / per);
                L += dist3(prev, P);
                prev = P;
            }
        }
        mean += 0.2 * L;
    }
    return mean;
}

void strip_table(unsigned seed, int trials) {
    std::mt19937 rng(seed);
    for (int trial = 0; trial < trials; ++trial) {
        const short p = static_cast<short>(1 + trial % 4), q = static_cast<short>(2 + (trial / 4) % 2);
        const bool rational = trial % 3 == 1;
        auto ts = random_surface(rng, p, q, rational);
        Surface *s = ts->get();
        for (double d : {0.4, 2.5, 9.0})
            for (short dir : {1, 2})
                for (short side : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " trial " << trial << " d " << d << " dir "
                                                    << dir << " side " << side);
                    Stack e, f;
                    Surface out;
                    U_inisur(&out);
                    const short st = N_surxsd(s, d, dir, side, 3, &out, e, f);
                    EXPECT_EQ(st, 0) << NERR.code << " " << NERR.name;
                    if (st) continue;
                    const double mean = strip_mean(&out, dir == 1, side == 1, 200);
                    EXPECT_NEAR(mean, d, 0.05 * d);
                    EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-6);
                }
    }
}

TEST(MirroredLengthTables, KindThreeStripsHaveTheAskedLength) { strip_table(102004, 6); }
TEST(MirroredLengthTables, DISABLED_KindThreeStripsOnALongTable) { strip_table(seed_or(102104), 300); }

// The bicubic x quadratic net of the issue, extended far by kind 3: the
// strip has the length and control points of the size of the extension.
TEST(MirroredLengthTables, FarKindThreeStripsStayBoundedAndLong) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 5; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j)
            row.push_back(kwtest::plain_point(i, j, 0.2 * std::sin(1.3 * i + 0.7 * j)));
        rows.push_back(row);
    }
    TestSurface in(rows, 3, 2, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    for (double d : {60.0, 150.0}) {
        SCOPED_TRACE(testing::Message() << "d " << d);
        Stack e, f;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surxsd(in.get(), d, 1, 2, 3, &out, e, f), 0);
        double largest = 0.0;
        for (long i = 0; i <= out.net->n; ++i)
            for (long j = 0; j <= out.net->m; ++j) {
                const ControlPoint &P = out.net->Pw[i][j];
                largest = std::max(largest, std::fabs(P.wx) + std::fabs(P.wy) + std::fabs(P.wz));
            }
        EXPECT_LT(largest, 10.0 * (d + 7.2));
        EXPECT_NEAR(strip_mean(&out, true, false, 60), d, 0.05 * d);
    }
}

// Far targets: the joint of the continued end polynomial stays where its
// removal would move the old curve beyond rounding.
TEST(MirroredLengthTables, FarPointTargetsKeepTheOldCurve) {
    for (short p : {2, 3, 5, 7}) {
        std::vector<ControlPoint> P;
        for (int i = 0; i < p + 4; ++i)
            P.push_back(kwtest::plain_point(i, 0.3 * std::sin(1.3 * i), 0.1 * i * i));
        std::vector<double> U(p + 1, 0.0);
        for (int i = 1; i <= 3; ++i) U.push_back(i / 4.0);
        for (int i = 0; i <= p; ++i) U.push_back(1.0);
        TestCurve in(P, p, U);
        for (double D : {1.0, 1e3, 1e6, 1e9, 1e12}) {
            SCOPED_TRACE(testing::Message() << "p " << p << " D " << D);
            const Point E = euclid_of(in.get(), in.get()->pol->n);
            const Point T = kwtest::add(E, scale(D, Point{0.8, 0.5, 0.33}));
            Stack s;
            Curve out;
            U_inicur(&out);
            ASSERT_EQ(N_curxcp(in.get(), T, 2, 4, &out, s, s), 0);
            EXPECT_LT(dist3(euclid_of(&out, out.pol->n), T), 1e-12 * D);
            EXPECT_LT(kwtools::curve_deviation(&out, in.get(), 0, 1), 1e-7);
        }
    }
}

// Every mirrored kind reaches beyond one range of its direction: the other
// kinds than 2 and 3 are split there too.
TEST(MirroredLengthTables, EveryMirroredKindReachesPastTheRange) {
    std::mt19937 rng(102005);
    auto ts = random_surface(rng, 3, 2, false);
    Surface *s = ts->get();
    for (short kind : {0, 1, 5, 7})
        for (short side : {1, 2})
            for (double reach : {1.01, 2.0, 5.3}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " side " << side << " reach " << reach);
                Stack e, f;
                Surface out;
                U_inisur(&out);
                const double u = side == 1 ? -reach : 1.0 + reach;
                ASSERT_EQ(N_surxsr(s, u, 1, side, kind, &out, e, f), 0);
                const double end = side == 1 ? out.uknt->U[0] : out.uknt->U[out.uknt->m];
                EXPECT_NEAR(end, u, 1e-6 * (1.0 + reach));
                EXPECT_EQ(E_kntdef(out.uknt, out.p, "TEST"), 0);
                EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-7);
                Surface by;
                U_inisur(&by);
                EXPECT_EQ(N_surxsd(s, 4.0 * reach, 1, side, kind, &by, e, f), 0) << NERR.code;
            }
}

}  // namespace
