// Conical spirals and spiral sweeps: interpolated spiral points, radial
// errors measured independently at the span middles, the span counts of
// the automatic choice and of the doubling, and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/deviation_check.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtools::reference_point;
using kwtools::Stack;

const double kPi = std::acos(-1.0);

struct Spiral {
    double h, r0, r1, turns;
    // A sign of -1 mirrors the spiral in y, so it turns the other way while it still climbs by h.
    double sign = 1;
    // Radius and height both change linearly with the angle. For h = 2, radii 1 to 0.5 and 1.5
    // turns, the middle angle 1.5 pi gives radius 0.75 and the point (0, -0.75, 1).
    Point at(double theta) const {
        const double T = 2 * kPi * turns;
        const double R = (r0 * (T - theta) + r1 * theta) / T;
        return Point{R * std::cos(theta), sign * R * std::sin(theta), h * theta / T};
    }
    // Because radius and height are both linear in the angle, the height alone fixes the radius.
    // This needs a nonzero h.
    double radius_at_height(double z) const {
        const double t = z / h;
        return r0 + (r1 - r0) * t;
    }
};

// The largest radial error at the span middles, with the angle recovered
// from the height.
double radial_error(Curve *c, const Spiral &s, long spans) {
    // Assumes equal spans over the parameter range 0 to 1, so span i has its middle at (i + 0.5) /
    // spans.
    double worst = 0;
    for (long i = 0; i < spans; ++i) {
        const Point P = reference_point(c, (i + 0.5) / spans);
        worst = std::max(worst, std::fabs(std::hypot(P.x, P.y) - s.radius_at_height(P.z)));
    }
    return worst;
}

class SpiralTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

TEST_F(SpiralTest, TheCurveInterpolatesTheSpiralAtEqualAngles) {
    for (long sense : {1L, 2L}) {
        // Sense 1 turns counterclockwise seen from +z, sense 2 clockwise; the reference spiral
        // takes the matching sign.
        const Spiral s{2.0, 1.0, 0.5, 1.5, sense == 1 ? 1.0 : -1.0};
        Stack stack;
        Curve out;
        U_inicur(&out);
        // Both values go in and come out: 0 points asks for the automatic count and returns the
        // count used, while the tolerance is replaced by the error reached.
        long points = 0;
        double tol = 1e-3;
        ASSERT_EQ(N_appcSpiral(s.h, s.r0, s.r1, s.turns, sense, &points, &tol, &out, stack), 0);
        const long spans = points - 1;
        // A cubic with simple interior knots has three more poles than spans, so the highest index
        // is spans + 2.
        EXPECT_EQ(out.pol->n, spans + 2);
        EXPECT_EQ(out.p, 3);
        kwtest::expect_point_near(reference_point(&out, 0.0), Point{1.0, 0, 0}, 1e-15);
        // Data points lie at equal parameters as well as equal angles. The last one is evaluated
        // from the left (side 2), since no span follows it.
        for (long i = 0; i <= spans; ++i)
            kwtest::expect_point_near(reference_point(&out, double(i) / spans, i == spans ? 2 : 1),
                                      s.at(2 * kPi * s.turns * i / spans), 1e-12);
        // The reported error bounds the radial error at the span middles.
        EXPECT_GE(tol, radial_error(&out, s, spans) - 1e-14);
        EXPECT_LT(tol, 1e-3);
    }
}

// The distance of P from the spiral: the angle recovered from the height,
// then a ternary search on the angles within a tenth of a turn of it.
double distance_to_spiral(const Spiral &s, const Point &P) {
    const double T = 2 * kPi * s.turns;
    // Height over the full climb gives the share of the total angle. The search window of 0.6
    // either way is clipped to the spiral's own range and kept narrow because a ternary search
    // needs a single minimum.
    const double c = P.z / s.h * T;
    double at = 0.0;
    return kwtest::deviation_detail::ternary_minimum(
        [&](double t) { return kwtest::dist3(s.at(t), P); }, std::max(0.0, c - 0.6),
        std::min(T, c + 0.6), &at);
}

// The derivative of the spiral with respect to the curve parameter
// u = theta / (2 pi turns), from its defining formula.
Point spiral_derivative(const Spiral &s, double u) {
    // The angle is u T, so the chain rule puts a factor T on the turning terms, while the radius
    // contributes dR along the current direction and the height a constant h.
    const double T = 2 * kPi * s.turns;
    const double th = u * T;
    const double R = s.r0 + (s.r1 - s.r0) * u;
    const double dR = s.r1 - s.r0;  // dR/du
    return Point{dR * std::cos(th) - R * T * std::sin(th),
                 s.sign * (dR * std::sin(th) + R * T * std::cos(th)), s.h};
}

TEST_F(SpiralTest, HelicesAndConesStayWithinTheReportedError) {
    const Spiral spirals[] = {{1, 1, 1, 1}, {2, 1, 3, 2.5}, {0.5, 2, 0.5, 3.2, -1}};
    for (const Spiral &s : spirals)
        for (double asked : {1e-4, 1e-6, 1e-8}) {
            SCOPED_TRACE(testing::Message() << "h " << s.h << " r0 " << s.r0 << " r1 " << s.r1
                                            << " tol " << asked);
            Stack stack;
            Curve out;
            U_inicur(&out);
            long points = 0;
            double tol = asked;
            ASSERT_EQ(N_appcSpiral(s.h, s.r0, s.r1, s.turns, s.sign > 0 ? 1 : 2, &points, &tol,
                                   &out, stack),
                      0);
            EXPECT_LT(points, CCPLIM - 6 + 1);  // the doubling stopped before its limit
            // A request of 1e-8 is raised to 1e-6 inside the routine, so that is the strongest
            // promise that can be checked.
            const double promised = std::max(asked, 1e-6);
            EXPECT_LT(tol, promised);
            double worst = 0.0;
            // Ten samples per span also reach points away from the span middles, where the
            // routine's own error is compared in the other tests.
            const long steps = 10 * (points - 1);
            for (long i = 0; i <= steps; ++i)
                worst = std::max(worst,
                                 distance_to_spiral(s, reference_point(&out, double(i) / steps)));
            EXPECT_LT(worst, promised);
            // The reported error must bound the true distance as well as the radial error; the
            // small slack absorbs rounding and the search.
            EXPECT_LE(worst, tol * (1 + 1e-6) + 1e-12);
            // The end derivatives are the spiral's.
            for (double u : {0.0, 1.0}) {
                Point D[2];
                ASSERT_EQ(N_curder(&out, u, u == 0.0 ? 1 : 2, 1, D), 0);
                const Point want = spiral_derivative(s, u);
                // The derivative grows with radius and turns, so the tolerance is relative to its
                // length.
                kwtest::expect_point_near(D[1], want, 1e-9 * kwtest::norm3(want));
            }
        }
}

TEST_F(SpiralTest, SpanCounts) {
    struct Case {
        double turns;
        long given;  // nPoints in
        long spans;
    };
    // The automatic count starts at eight spans per turn, rounded up: 1.01 turns give 8.08 and so
    // 9 spans, 0.1 turns give 1. Five given points mean four spans, whereas a count of 1 is too
    // small to use and falls back to the automatic 24 for three turns.
    const Case cases[] = {{1.0, 0, 8}, {1.01, 0, 9}, {0.1, 0, 1}, {1.0, 5, 4}, {3.0, 1, 24}};
    for (const Case &k : cases) {
        Stack stack;
        Curve out;
        U_inicur(&out);
        long points = k.given;
        // Loose enough to be met at the first attempt, so the counts seen are the starting ones,
        // before any doubling.
        double tol = 0.05;
        ASSERT_EQ(N_appcSpiral(1, 1, 1, k.turns, 1, &points, &tol, &out, stack), 0) << k.turns;
        EXPECT_EQ(points, k.spans + 1) << k.turns;
        EXPECT_GE(tol, radial_error(&out, Spiral{1, 1, 1, k.turns}, k.spans) - 1e-14);
    }
    // A wide cone of twenty turns whose radial error stays above 1e-6: 160,
    // 320, 640, then the span limit, accepted with its error.
    Stack stack;
    Curve out;
    U_inicur(&out);
    long points = 0;
    double tol = 1e-6;
    // Running into the limit is not a failure: the call returns 0, and only the returned tolerance
    // above 1e-6 tells the caller that the request was missed.
    ASSERT_EQ(N_appcSpiral(1, 50, 100, 20, 1, &points, &tol, &out, stack), 0);
    EXPECT_EQ(points, CCPLIM - 6 + 1);
    EXPECT_GT(tol, 1e-6);
    // A tolerance of 0 is raised to 10 MTOL: the same count as 1e-6.
    long counts[2];
    for (int k = 0; k < 2; ++k) {
        U_inicur(&out);
        counts[k] = 0;
        tol = k == 0 ? 0.0 : 10 * MTOL;
        ASSERT_EQ(N_appcSpiral(1, 1, 1, 1, 1, &counts[k], &tol, &out, stack), 0);
        EXPECT_LT(tol, 10 * MTOL);
    }
    EXPECT_EQ(counts[0], counts[1]);
    // More than the nine points of the first attempt, so the equal counts come from refinement and
    // not just from the same start.
    EXPECT_GT(counts[0], 9);
}

TEST_F(SpiralTest, Refusals) {
    struct Case {
        double h, r0, r1, turns;
    };
    // In turn: a height too close to 0, both radii 0, a clearly negative start radius, and no
    // turns.
    const Case cases[] = {{0.5 * 1e-7, 1, 1, 1}, {1, 0, 0, 1}, {1, -1e-3, 1, 1}, {1, 1, 1, 0}};
    for (const Case &k : cases) {
        Stack stack;
        Curve out;
        U_inicur(&out);
        long points = 0;
        double tol = 0.01;
        EXPECT_EQ(N_appcSpiral(k.h, k.r0, k.r1, k.turns, 1, &points, &tol, &out, stack), 1);
        kwtools::expect_error(14, "N_appcSpiral");
    }
    // A start radius just below 0 is the axis.
    Stack stack;
    Curve out;
    U_inicur(&out);
    long points = 0;
    double tol = 0.01;
    // Unlike the refused -1e-3, a radius of -1e-8 counts as 0, so the curve starts exactly on the
    // axis.
    ASSERT_EQ(N_appcSpiral(1, -1e-8, 1, 1, 1, &points, &tol, &out, stack), 0);
    kwtest::expect_point_near(reference_point(&out, 0.0), Point{0, 0, 0}, 1e-15);
}

TEST_F(SpiralTest, SweepMakesOneSpiralPerProfilePoint) {
    for (bool rational : {false, true}) {
        std::vector<ControlPoint> P;
        const double x[] = {0.0, 0.3, -0.2, 0.5};
        for (int i = 0; i < 4; ++i) {
            // Weights 0.5, 0.75, 1 and 1.25 differ from row to row, so a weight applied to the
            // wrong row would show.
            const double w = rational ? 0.5 + 0.25 * i : 1.0;
            P.push_back(rational ? kwtest::weighted_point(x[i], 0.1 * i, -0.2 * i, w)
                                 : kwtest::plain_point(x[i], 0.1 * i, -0.2 * i));
        }
        kwtest::TestCurve profile(P, 2, {0, 0, 0, 0.5, 1, 1, 1});
        Stack stack;
        Surface out;
        U_inisur(&out);
        long points = 0;
        double tol = 1e-3;
        ASSERT_EQ(N_appsSpiral(profile.get(), 1.5, 1.0, 0.8, 1.0, 1, &points, &tol, &out, stack), 0);
        // The first direction keeps the degree of the profile; the second is the cubic along the
        // spiral.
        EXPECT_EQ(out.p, 2);
        EXPECT_EQ(out.q, 3);
        for (int i = 0; i < 4; ++i) {
            // Row i is the spiral of radii 1 + x_i and 0.8 + x_i shifted by (0, y_i, z_i).
            Stack s2;
            Curve alone;
            U_inicur(&alone);
            // Handing over the sweep's final count makes the single spiral use the same spans, so
            // its poles can be compared one by one with the row.
            long pts = points;
            double t2 = 1e-3;
            ASSERT_EQ(N_appcSpiral(1.5, 1.0 + x[i], 0.8 + x[i], 1.0, 1, &pts, &t2, &alone, s2), 0);
            ASSERT_EQ(out.net->m, alone.pol->n);
            const double w = rational ? 0.5 + 0.25 * i : 1.0;
            for (long j = 0; j <= alone.pol->n; ++j) {
                const ControlPoint &S = alone.pol->Pw[j];
                const ControlPoint &N = out.net->Pw[i][j];
                EXPECT_NEAR(N.wx, w * S.wx, 1e-13);
                // The shift must be added before the weight is applied, as the net holds
                // homogeneous coordinates. In the rational case row 1 has weight 0.75 and y shift
                // 0.1, so its entry is 0.75 (S.wy + 0.1).
                EXPECT_NEAR(N.wy, w * (S.wy + 0.1 * i), 1e-13);
                EXPECT_NEAR(N.wz, w * (S.wz - 0.2 * i), 1e-13);
                if (rational) {
                    EXPECT_EQ(N.w, w);
                } else {
                    EXPECT_EQ(N.w, KW_ABSENT_W);
                }
            }
            if (i == 3) {
                EXPECT_NEAR(tol, t2, 1e-15);  // the error of the last spiral
            }
        }
    }
}

TEST_F(SpiralTest, SweepRefusals) {
    // The second profile point at x = -1.5 turns the radius 1 into -0.5. The refusal comes under
    // the name of the sweep, not of the single spiral.
    kwtest::TestCurve profile({kwtest::plain_point(0, 0, 0), kwtest::plain_point(-1.5, 0, 0)}, 1,
                              {0, 0, 1, 1});
    Stack stack;
    Surface out;
    U_inisur(&out);
    long points = 0;
    double tol = 1e-3;
    EXPECT_EQ(N_appsSpiral(profile.get(), 1, 1, 1, 1, 1, &points, &tol, &out, stack), 1);
    kwtools::expect_error(14, "N_appsSpiral");

    // A pre-allocated surface too small.
    kwtest::TestCurve ok({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0.1, 0, 0)}, 1,
                         {0, 0, 1, 1});
    // The output surface already owns storage, and it must be refused with code 9 when its size
    // cannot hold the result.
    kwtest::TestSurface small = kwtest::bicubic_patch(3, 3);
    points = 0;
    EXPECT_EQ(N_appsSpiral(ok.get(), 1, 1, 1, 1, 1, &points, &tol, small.get(), stack), 1);
    kwtools::expect_error(9, "N_appsSpiral");
}

TEST_F(SpiralTest, EveryRefusedAllocationFailsCleanly) {
    kwtest::TestCurve profile({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0.2, 0, 0.1)}, 1,
                              {0, 0, 1, 1});
    // Count, tolerance and output are set afresh inside the lambda, because it runs once per
    // refused request and the call overwrites them.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Curve out;
        U_inicur(&out);
        long points = 0;
        double tol = 1e-4;
        return N_appcSpiral(1, 1, 1.2, 1, 1, &points, &tol, &out, stack) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Surface out;
        U_inisur(&out);
        long points = 0;
        double tol = 1e-3;
        return N_appsSpiral(profile.get(), 1, 1, 1.2, 1, 1, &points, &tol, &out, stack) == 1;
    });
}

}  // namespace
