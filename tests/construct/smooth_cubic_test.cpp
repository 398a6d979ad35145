// Smooth cubic interpolation by deformation: the result passes through the
// points, keeps the end points and end tangents; the two-point cases, the
// refinement knots of the Hermite start, the circle tangents of rule 3 for
// arcs up to and beyond half a turn, argument errors and heap failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "construct/construct_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::ConstructTest;
using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::for_each_heap_failure;
using kwtest::kPi;
using kwtest::norm3;
using kwtest::scale;
using kwtest::sub;
using kwtools::reference_point;

// Runs N_fitcis on small point sets and measures the resulting curve with a separate evaluator,
// reference_point. The parameter at which the curve meets a given point is not known beforehand,
// so interior points are judged by their shortest distance to the curve, and end tangents by
// difference quotients compared in direction only. The helpers take their parameter range from the
// first and last knots through lo and hi. A fit returns 0 on success, or 1 with the code and
// routine name in NERR.
double lo(const Curve *c) { return c->knt->U[0]; }
double hi(const Curve *c) { return c->knt->U[c->knt->m]; }

// The distance of P from the curve: a dense sampling, then a golden-section
// search around the nearest sample (independent evaluator).
double distance_to(const Curve *c, const Point &P) {
    const int N = 600;
    const double a = lo(c), b = hi(c);
    int best = 0;
    double bestd = 1e300;
    for (int i = 0; i <= N; ++i) {
        // Evaluation at the right end of the domain passes 2 as the last argument, here and in the
        // other helpers.
        const double d = dist3(reference_point(c, a + (b - a) * i / N, i == N ? 2 : 1), P);
        if (d < bestd) bestd = d, best = i;
    }
    // The bracket spans the neighbours of the best sample and is clamped, so that a nearest point
    // at either end does not push the search outside the domain.
    double x0 = a + (b - a) * std::max(best - 1, 0) / N;
    double x1 = a + (b - a) * std::min(best + 1, N) / N;
    // The golden ratio factor, about 0.618, is the part of the bracket kept at each step. After
    // 200 steps the width is limited by rounding alone.
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 200; ++it) {
        const double m1 = x1 - g * (x1 - x0), m2 = x0 + g * (x1 - x0);
        if (dist3(reference_point(c, m1), P) < dist3(reference_point(c, m2), P))
            x1 = m2;
        else
            x0 = m1;
    }
    // Taking the smaller value means that the refinement can never return a result worse than the
    // best sample.
    return std::min(bestd, dist3(reference_point(c, 0.5 * (x0 + x1), x1 >= b ? 2 : 1), P));
}

// The end tangents by central differences about a point a step inside.
Point start_direction(const Curve *c) {
    // The step scales with the domain. The two points lie 2h apart, hence the factor 0.5 / h.
    const double h = 1e-6 * (hi(c) - lo(c));
    return scale(0.5 / h, sub(reference_point(c, lo(c) + 2 * h), reference_point(c, lo(c))));
}
Point end_direction(const Curve *c) {
    const double h = 1e-6 * (hi(c) - lo(c));
    return scale(0.5 / h,
                 sub(reference_point(c, hi(c), 2), reference_point(c, hi(c) - 2 * h, 2)));
}

// a and b point the same way (unit cross product small, positive dot).
void expect_same_direction(const Point &a, const Point &b) {
    const double na = norm3(a), nb = norm3(b);
    // Zero vectors have no direction and would make the division below meaningless, so the helper
    // stops here.
    ASSERT_GT(na, 0.0);
    ASSERT_GT(nb, 0.0);
    // This quotient is the sine of the angle between the vectors. It is also small for opposite
    // directions, which the sign of the dot product rules out.
    EXPECT_LT(norm3(cross3(a, b)) / (na * nb), 1e-4);
    EXPECT_GT(dot3(a, b), 0.0);
}

// Reads the stored coordinates without dividing by a weight, which is right only for non-rational
// curves.
Point cp(const Curve *c, long i) {
    const ControlPoint &P = c->pol->Pw[i];
    return Point{P.wx, P.wy, P.wz};
}

class SmoothCubicTest : public ConstructTest {};

TEST_F(SmoothCubicTest, TwoPointsGiveTheSegmentOrTheKnownBezier) {
    // The count passed is the highest index, so two points mean n = 1. With one tangent missing
    // the result is the straight segment of degree 1; with both given it is a single cubic Bezier.
    Point Q[2] = {{0, 0, 0}, {3, 0, 0}};
    Point T{1, 0, 0};
    Curve seg = fresh();
    ASSERT_EQ(N_fitcis(Q, 1, &T, nullptr, 5, 0, 1, 1, &seg, &stack), 0);
    ASSERT_EQ(seg.p, 1);
    ASSERT_EQ(seg.pol->n, 1);
    EXPECT_EQ(std::vector<double>(seg.knt->U, seg.knt->U + 4), (std::vector<double>{0, 0, 1, 1}));
    kwtest::expect_point_eq(cp(&seg, 0), Q[0]);
    kwtest::expect_point_eq(cp(&seg, 1), Q[1]);
    EXPECT_EQ(seg.pol->Pw[0].w, KW_ABSENT_W);

    Curve bez = fresh();
    ASSERT_EQ(N_fitcis(Q, 1, &T, &T, 5, 0, 1, 1, &bez, &stack), 0);
    ASSERT_EQ(bez.p, 3);
    ASSERT_EQ(bez.pol->n, 3);
    EXPECT_EQ(std::vector<double>(bez.knt->U, bez.knt->U + 8),
              (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    const Point want[4] = {{0, 0, 0}, {0.25, 0, 0}, {2.75, 0, 0}, {3, 0, 0}};
    for (long i = 0; i < 4; ++i) kwtest::expect_point_near(cp(&bez, i), want[i], 1e-14);

    Curve small = fresh();
    // This curve already has storage, sized for two control points and four knots. The cubic needs
    // four and eight, so the call must fail with code 9 rather than write past the end.
    ASSERT_EQ(U_getcur(&small, 1, 1, 3, &stack), 0);
    EXPECT_EQ(N_fitcis(Q, 1, &T, &T, 5, 0, 1, 1, &small, &stack), 1);
    expect_error(9, "N_FITCIS");
}

TEST_F(SmoothCubicTest, HermiteStartIsRefinedAtTheAveragedParameter) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}};
    Point Ts{1, 1, 0}, Te{1, -1, 0};
    Curve out = fresh();
    ASSERT_EQ(N_fitcis(Q, 2, &Ts, &Te, 5, 0, 1, 1, &out, &stack), 0);
    const double d1 = std::sqrt(2.0), d2 = std::sqrt(5.0);
    // The chord lengths sqrt(2) and sqrt(5) put the middle point at 1.4142 / 3.6503 = 0.3874. The
    // mean of the three parameters 0, 0.3874 and 1 is 0.4625, and a knot must exist there.
    const double v1 = (0.0 + d1 / (d1 + d2) + 1.0) / 3.0;
    bool found = false;
    for (long i = 0; i <= out.knt->m; ++i) found = found || std::fabs(out.knt->U[i] - v1) < 1e-12;
    EXPECT_TRUE(found) << "v1 = " << v1;
    EXPECT_LT(distance_to(&out, Q[1]), MTOL);
}

struct GivenCase {
    short method;
    short knots;
    long steps;
};

TEST_F(SmoothCubicTest, BothStartsPassThroughThePointsAndKeepTheEnds) {
    Point Q[6] = {{0, 0, 0}, {1, 1, 0}, {2, 0.5, 0.3}, {3, 1.2, 0}, {4, 0.2, 0.2}, {5, 0, 0}};
    Point Ts{1, 1.5, 0}, Te{1, -0.5, -0.2};
    // The columns are start method, knot option and number of deformation steps; both methods run
    // with both knot options.
    const GivenCase cases[] = {{1, 0, 5}, {1, 1, 3}, {2, 0, 5}, {2, 1, 1}};
    for (const GivenCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "method " << k.method << " knots " << k.knots);
        // The tangents are passed through non-const pointers, so each case gets copies and the
        // later checks use the original directions.
        Point a = Ts, b = Te;
        Curve out = fresh();
        ASSERT_EQ(N_fitcis(Q, 5, &a, &b, k.steps, k.knots, 1, k.method, &out, &stack), 0)
            << NERR.code << " " << (NERR.name ? NERR.name : "");
        EXPECT_EQ(out.p, 3);
        EXPECT_LT(dist3(reference_point(&out, lo(&out)), Q[0]), MTOL);
        EXPECT_LT(dist3(reference_point(&out, hi(&out), 2), Q[5]), MTOL);
        for (int i = 1; i < 5; ++i) EXPECT_LT(distance_to(&out, Q[i]), MTOL) << "point " << i;
        expect_same_direction(start_direction(&out), Ts);
        expect_same_direction(end_direction(&out), Te);
    }
}

// Rule 3 finds no circle and takes the mean of the chords; every rule gives
// the line's direction for collinear points.
TEST_F(SmoothCubicTest, CollinearStartFollowsTheChords) {
    // Only the first three points lie on one line, so only the start tangent meets the case
    // without a circle.
    Point Q[5] = {{0, 0, 0}, {1, 0.5, 0}, {2, 1, 0}, {3, 2, 0}, {4, 2, 1}};
    Point Te{1, 0, 0};
    const short combos[][2] = {{3, 1}, {3, 2}, {1, 1}, {2, 2}};
    for (const auto &rm : combos) {
        SCOPED_TRACE(testing::Message() << "rule " << rm[0] << " method " << rm[1]);
        Curve out = fresh();
        ASSERT_EQ(N_fitcis(Q, 4, nullptr, &Te, 5, 0, rm[0], rm[1], &out, &stack), 0);
        // The mean of the chords (2, 1, 0) and (1, 0.5, 0) is (1.5, 0.75, 0), parallel to the
        // line. One expected direction therefore serves all the rules.
        const Point mean = scale(0.5, kwtest::add(sub(Q[2], Q[0]), sub(Q[1], Q[0])));
        expect_same_direction(start_direction(&out), mean);
        for (int i = 1; i < 4; ++i) EXPECT_LT(distance_to(&out, Q[i]), MTOL);
    }
}

// Three points on the unit circle over the sweep, travelled anticlockwise:
// the circle rule gives the travel direction at both ends, also beyond half
// a turn.
TEST_F(SmoothCubicTest, CircleRuleTangentsFollowTheTravelSense) {
    struct Arc {
        double sweep;
        short method;
    };
    const Arc arcs[] = {{120, 2}, {180, 2}, {300, 2}, {120, 1}};
    for (const Arc &arc : arcs) {
        SCOPED_TRACE(testing::Message() << arc.sweep << " method " << arc.method);
        const double t = arc.sweep * kPi / 180.0;
        // The points sit at angles 0, t/2 and t. For 300 degrees the end is (0.5, -0.866), and
        // travelling on anticlockwise gives the tangent (0.866, 0.5); a rule that followed the
        // shorter way round would reverse it.
        Point Q[3] = {{1, 0, 0}, {std::cos(t / 2), std::sin(t / 2), 0}, {std::cos(t), std::sin(t), 0}};
        Curve out = fresh();
        ASSERT_EQ(N_fitcis(Q, 2, nullptr, nullptr, 5, 0, 3, arc.method, &out, &stack), 0)
            << NERR.code << " " << (NERR.name ? NERR.name : "");
        expect_same_direction(start_direction(&out), Point{0, 1, 0});
        expect_same_direction(end_direction(&out), Point{-std::sin(t), std::cos(t), 0});
        EXPECT_LT(distance_to(&out, Q[1]), MTOL);
    }
    // At exactly half a turn the end tangents (0, 1, 0) and (0, -1, 0) are antiparallel. Method 1
    // refuses this with code 11, while method 2 handles the same sweep in the table above.
    Point half[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    Curve out = fresh();
    EXPECT_EQ(N_fitcis(half, 2, nullptr, nullptr, 5, 0, 3, 1, &out, &stack), 1);
    expect_error(11, "N_FITCIS");
}

TEST_F(SmoothCubicTest, BadArgumentsAreRefused) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}};
    Point T{1, 0, 0};
    // Only the start tangent varies, and null means that it is missing; the loop supplies the end
    // tangent in every case.
    struct Bad {
        long n;
        Point *Ts;
        long steps;
        short knots, rule, method;
        long code;
        const char *name;
    };
    // Each row spoils one thing. The rule is looked at when a tangent is missing, so the row with
    // rule 4 passes null. A step count of 0 is reported by N_SHACIN, not under the name of the
    // routine called.
    const Bad cases[] = {
        {2, &T, 5, 0, 1, 3, 13, "N_FITCIS"},        // start method 3
        {2, nullptr, 5, 0, 4, 1, 13, "N_FITCIS"},   // rule 4, start tangent missing
        {2, &T, 5, 2, 1, 1, 13, "N_FITCIS"},        // knot option 2, method 1
        {0, &T, 5, 0, 1, 1, 14, "N_FITCIS"},        // n = 0
        {2, &T, 0, 0, 1, 1, 14, "N_SHACIN"},        // no deformation steps
    };
    for (const Bad &b : cases) {
        SCOPED_TRACE(testing::Message() << "code " << b.code << " rule " << b.rule);
        E_clrerr();
        Curve out = fresh();
        EXPECT_EQ(N_fitcis(Q, b.n, b.Ts, &T, b.steps, b.knots, b.rule, b.method, &out, &stack), 1);
        expect_error(b.code, b.name);
    }
}

TEST_F(SmoothCubicTest, HeapFailuresAreReported) {
    Point Q[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0.5, 0.3}, {3, 1.2, 0}, {4, 0, 0}};
    Point T{1, 0, 0};
    struct Call {
        long n;
        Point *Ts, *Te;
        short knots, rule, method;
    };
    // The calls cover the two-point case and fits with both, the start or the end tangent missing,
    // so that the tangent rules run under failing allocations too.
    const Call calls[] = {{1, &T, &T, 0, 1, 1},
                          {4, nullptr, nullptr, 1, 3, 1},
                          {4, nullptr, &T, 0, 1, 2},
                          {4, &T, nullptr, 0, 2, 2}};
    for (const Call &c : calls) {
        // The count must be positive: if no allocation had been made to fail, the test would
        // otherwise pass without having checked anything.
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      Curve out;
                      // The curve is initialised anew on each run, so nothing left by a failed
                      // attempt is carried into the next.
                      U_inicur(&out);
                      return N_fitcis(Q, c.n, c.Ts, c.Te, 4, c.knots, c.rule, c.method, &out,
                                      st) == 1;
                  }),
                  0);
    }
}

}  // namespace
