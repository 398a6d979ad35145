// Converged inversions end in success: a Newton run that lands a few ulps
// farther than the iterate before it stops at the foot instead of spinning
// to ITLIM. Random curves and surfaces of degrees 2 to 5, 2-D and 3-D,
// rational and not, with points moved off along the normal of a known foot.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "queries/curve_query_fixtures.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using namespace kwtest;

constexpr double kTight = 1e-10;

struct IterationLimit {
    long saved = ITLIM;
    IterationLimit() { ITLIM = 50; }
    ~IterationLimit() { ITLIM = saved; }
};

// A control point at (x, y, z) with weight w (w <= 0: non-rational), 2-D
// when flat.
ControlPoint control(double x, double y, double z, double w, bool flat) {
    const double s = w > 0.0 ? w : 1.0;
    return ControlPoint{s * x, s * y, flat ? KW_ABSENT_Z : s * z, w > 0.0 ? w : KW_ABSENT_W};
}

TEST(InversionConvergence, CubicCaseStopsAtTheFoot) {
    IterationLimit limit;
    TestCurve c({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(1, 1, 0),
                 plain_point(0, 1, 0)},
                3, {0, 0, 0, 0, 1, 1, 1, 1});
    double u = -1.0;
    Point Q{0, 0, 0};
    E_clrerr();
    ASSERT_EQ(N_gprpin(c.get(), 0.5, kTight, kTight, &u, &Q, Point{1, 0.23, 0}), 0);
    EXPECT_NEAR(u, 0.39819988570849868, 1e-12);
}

// Unit normal of a curve at u from its first two derivatives (any
// direction normal to the tangent for a straight point).
Point curve_normal(const Point *D) {
    const Point T = scale(1.0 / norm3(D[1]), D[1]);
    Point N = sub(D[2], scale(dot3(D[2], T), T));
    if (norm3(N) < 1e-12) N = cross3(T, Point{0.3, 0.5, 0.8});
    return scale(1.0 / norm3(N), N);
}

TEST(InversionConvergence, RandomCurvesFromNearbyStarts) {
    IterationLimit limit;
    std::mt19937 rng(1919);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::uniform_real_distribution<double> place(0.1, 0.9);
    int runs = 0;
    for (short p = 2; p <= 5; ++p) {
        for (int kind = 0; kind < 4; ++kind) {
            const bool flat = (kind & 1) != 0;
            const bool rational = (kind & 2) != 0;
            for (int trial = 0; trial < 12; ++trial) {
                const long n = p + 4;
                std::vector<ControlPoint> P;
                for (long i = 0; i <= n; ++i)
                    P.push_back(control(static_cast<double>(i) + 0.6 * coord(rng), coord(rng),
                                        coord(rng), rational ? weight(rng) : 0.0, flat));
                TestCurve c(P, p, clamped_uniform_knots(n, p));
                const double ustar = place(rng);
                Point D[3];
                ASSERT_EQ(N_curder(c.get(), ustar, 1, 2, D), 0);
                const double speed = norm3(D[1]);
                const double kappa = norm3(cross3(D[1], D[2])) / (speed * speed * speed);
                // Well inside the radius of curvature: the foot stays the
                // nearest point near the start.
                const double h = 1e-3 / std::max(1.0, kappa);
                const Point Pt = add(D[0], scale(h, curve_normal(D)));
                const double u0 = ustar + 0.01 * (trial % 2 == 0 ? 1.0 : -1.0);
                double u = -1.0;
                Point Q{0, 0, 0};
                E_clrerr();
                ASSERT_EQ(N_gprpin(c.get(), u0, kTight, kTight, &u, &Q, Pt), 0)
                    << "p " << p << " kind " << kind << " trial " << trial;
                EXPECT_LT(std::fabs(u - ustar) * speed, 1e-9) << p << " " << kind << " " << trial;
                // The angle test at the result: within eps2, or within what a
                // last step of at most eps1 leaves at the distance d.
                Point E[2];
                ASSERT_EQ(N_curder(c.get(), u, 1, 1, E), 0);
                const Point r = sub(E[0], Pt);
                const double d = norm3(r);
                EXPECT_LE(std::fabs(dot3(E[1], r)) / (norm3(E[1]) * d), kTight + 2.0 * kTight / d);
                ++runs;
            }
        }
    }
    EXPECT_EQ(runs, 4 * 4 * 12);
}

TEST(InversionConvergence, RandomSurfacesFromNearbyStarts) {
    IterationLimit limit;
    std::mt19937 rng(2121);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::uniform_real_distribution<double> place(0.15, 0.85);
    for (short p = 2; p <= 5; ++p) {
        for (int kind = 0; kind < 4; ++kind) {
            const bool flat = (kind & 1) != 0;  // a 2-D net: the plane itself
            const bool rational = (kind & 2) != 0;
            for (int trial = 0; trial < 6; ++trial) {
                const short q = static_cast<short>(2 + (p + trial) % 4);
                const long n = p + 3;
                const long m = q + 3;
                std::vector<std::vector<ControlPoint>> rows;
                for (long i = 0; i <= n; ++i) {
                    std::vector<ControlPoint> row;
                    for (long j = 0; j <= m; ++j)
                        row.push_back(control(i + jitter(rng), j + jitter(rng), jitter(rng),
                                              rational ? weight(rng) : 0.0, flat));
                    rows.push_back(std::move(row));
                }
                TestSurface s(std::move(rows), p, q, clamped_uniform_knots(n, p),
                              clamped_uniform_knots(m, q));
                const double us = place(rng), vs = place(rng);
                Point **T = nullptr;
                AllocationStack stack;
                N_inurbs(&stack);
                T = S_getp2d(1, 1, &stack);
                ASSERT_NE(T, nullptr);
                ASSERT_EQ(N_surder(s.get(), us, vs, 1, 1, 0, 1, 1, T), 0);
                const Point S = T[0][0], Su = T[1][0], Sv = T[0][1];
                N_enurbs(&stack);
                // A 2-D net lies in z = 0: a point on it inverts to itself.
                const Point Nrm = scale(1.0 / norm3(cross3(Su, Sv)), cross3(Su, Sv));
                const Point Pt = flat ? S : add(S, scale(1e-3, Nrm));
                double u = -1, v = -1;
                Point F{0, 0, 0};
                E_clrerr();
                ASSERT_EQ(N_gprsin(s.get(), us + 0.01, vs - 0.01, kTight, kTight, &u, &v, &F, Pt),
                          0)
                    << "p " << p << " q " << q << " kind " << kind << " trial " << trial;
                EXPECT_NEAR(u, us, 1e-8);
                EXPECT_NEAR(v, vs, 1e-8);
            }
        }
    }
}

}  // namespace

namespace {

// The nearest point of N_gprgcp against a dense sampling refined by Newton,
// on wiggly random curves where feet lie between the samples of a span or
// in spans whose centroid is not among the two nearest.
TEST(InversionConvergence, GlobalSearchFindsFeetBetweenSamples) {
    IterationLimit limit;
    std::mt19937 rng(3030);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    int queries = 0;
    for (int curveIndex = 0; curveIndex < 8; ++curveIndex) {
        const short p = static_cast<short>(2 + curveIndex % 3);
        const bool rational = curveIndex % 2 == 1;
        const long n = 29;
        std::vector<ControlPoint> P;
        for (long i = 0; i <= n; ++i)
            P.push_back(control(0.3 * i + coord(rng), coord(rng), 0.3 * coord(rng),
                                rational ? weight(rng) : 0.0, false));
        TestCurve c(P, p, clamped_uniform_knots(n, p));
        constexpr int kDense = 20000;
        std::vector<Point> dense(kDense + 1);
        for (int i = 0; i <= kDense; ++i) dense[i] = at(c.get(), static_cast<double>(i) / kDense);
        AllocationStack stack;
        N_inurbs(&stack);
        ClosestPointCache cache;
        U_inigcp(&cache);
        for (int q = 0; q < 100; ++q) {
            const Point C = dense[static_cast<int>(kDense * (0.5 + 0.5 * coord(rng)))];
            const Point X{C.x + 0.4 * coord(rng), C.y + 0.4 * coord(rng), C.z + 0.4 * coord(rng)};
            int best = 0;
            for (int i = 1; i <= kDense; ++i)
                if (dist3(dense[i], X) < dist3(dense[best], X)) best = i;
            double ur = 0.0;
            Point Qr{0, 0, 0};
            N_gprpin(c.get(), static_cast<double>(best) / kDense, 1e-12, 1e-12, &ur, &Qr, X);
            const double reference = std::min(dist3(Qr, X), dist3(dense[best], X));
            double u = -1.0;
            Point Q{0, 0, 0};
            short found = 0;
            E_clrerr();
            const short status =
                N_gprgcp(c.get(), -1.0, 1e-10, 1e-10, &cache, &u, &Q, &found, &stack, X);
            // Where the nearest point is an end of the curve and no foot,
            // Newton may step inward and back without converging: error 12
            // with the end point as the result.
            if (status != 0) {
                EXPECT_EQ(NERR.code, 12);
                EXPECT_TRUE(u == 0.0 || u == 1.0) << u;
            }
            EXPECT_EQ(found, 1);
            EXPECT_LE(dist3(Q, X), reference + 1e-9)
                << "curve " << curveIndex << " query " << q << " u " << u << " reference "
                << static_cast<double>(best) / kDense;
            ++queries;
        }
        N_enurbs(&stack);
    }
    EXPECT_EQ(queries, 800);
}

}  // namespace
