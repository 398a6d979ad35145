// The curve constraint solver and the point deformations built on it:
// moved points and derivatives checked with an independent evaluator and
// central differences, the minimum-norm shares, refusals that leave the
// curve as it was, and refused allocations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestCurve;
using kwtools::reference_point;
using kwtools::Stack;

// Tests the constraint solver N_shacca, its variant N_shaccb, and the deformations N_shacab,
// N_shacap and N_shacin. Constraints are gathered in Lists, which solve turns into the pointer
// arrays the solver takes; the solver changes the curve in place, so tests copy control points or
// evaluate the curve beforehand. The deformations write a separate curve, leaving the source as
// the reference. Results are judged by reference_point, central differences and a distance search
// instead of the routines under test. Refused calls must leave the control points bitwise equal,
// which is why they are compared as raw memory.
bool same_bits(const std::vector<ControlPoint> &a, const ControlPoint *b) {
    return std::memcmp(a.data(), b, a.size() * sizeof(ControlPoint)) == 0;
}

// Uses a step of 1e-5 to both sides, so u must lie at least that far inside the parameter range.
// The result carries a difference error, which is why derivative checks use looser tolerances than
// point checks.
Point derivative(Curve *c, double u) {
    return kwtest::central_difference([&](double t) { return reference_point(c, t); }, u, 1e-5);
}

// Constraint lists owned by the test: one entry list per parameter.
struct Lists {
    // u, delta, order and last run in parallel: entry i holds one parameter, the shifts wanted
    // there, the derivative order of each shift, and the highest index into those two lists.
    std::vector<double> u;
    std::vector<std::vector<Point>> delta;
    std::vector<std::vector<long>> order;
    std::vector<long> last;
    // dp and op only point into delta and order. They are rebuilt by n(), which has to run again
    // after add() before either table is passed on.
    std::vector<Point *> dp;
    std::vector<long *> op;

    // orders and shifts must have equal length, since last is taken from orders alone. Orders {0,
    // 1} store last = 1, an index and not a count.
    void add(double t, std::vector<long> orders, std::vector<Point> shifts) {
        u.push_back(t);
        last.push_back(static_cast<long>(orders.size()) - 1);
        order.push_back(std::move(orders));
        delta.push_back(std::move(shifts));
    }
    long n() {
        dp.clear();
        op.clear();
        for (size_t i = 0; i < u.size(); ++i) {
            dp.push_back(delta[i].data());
            op.push_back(order[i].data());
        }
        // The solver takes the highest index, so two parameters give 1.
        return static_cast<long>(u.size()) - 1;
    }
};

short solve(Curve *c, Lists &L, std::vector<long> &free, short mode, RealMatrix *S,
            AllocationStack *stack) {
    // Evaluated in its own statement because the order of argument evaluation is unspecified:
    // inside the call, dp.data() could be read before n() had filled the tables.
    const long n = L.n();
    return N_shacca(c, L.u.data(), n, free.data(), L.dp.data(), L.op.data(), L.last.data(), mode,
                    S, stack);
}

class CurveConstraintTest : public ::testing::Test {
protected:
    // Clears the recorded error so that a code left by an earlier test cannot satisfy expect_error
    // here.
    void SetUp() override { E_clrerr(); }
};

TEST_F(CurveConstraintTest, OnePointConstraintMovesTheSpanByMinimumNormShares) {
    for (bool rational : {false, true}) {
        TestCurve c = rational ? kwtest::unit_circle() : kwtest::clamped_cubic(7);
        const std::vector<ControlPoint> before = c.points();
        const std::vector<double> U = c.knot_values();
        const short p = c.get()->p;
        const double u = 0.37;
        const Point delta{0.1, -0.2, 0.05};
        const Point C0 = reference_point(c.get(), u);
        Lists L;
        L.add(u, {0}, {delta});
        // One flag per control point, 1 meaning it may move. The solver also writes this list:
        // flags of points that no constraint reaches come back as 0.
        std::vector<long> free(before.size(), 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        ASSERT_EQ(solve(c.get(), L, free, 1, &S, stack), 0);
        const Point C1 = reference_point(c.get(), u);
        kwtest::expect_point_near(kwtest::sub(C1, C0), delta, 1e-13);
        // Basis values (rational for the circle) by the recursion.
        std::vector<double> R(before.size());
        double W = 0, sum2 = 0;
        for (size_t j = 0; j < before.size(); ++j) {
            const double w = rational ? before[j].w : 1.0;
            // Weighted basis values divided by their sum W give the rational basis; with weight 1
            // for the cubic this reduces to the plain basis.
            R[j] = w * kwref::basis(U, static_cast<long>(j), p, u, 1);
            W += R[j];
        }
        for (double &r : R) r /= W, sum2 += r * r;
        for (size_t j = 0; j < before.size(); ++j) {
            Point E0, E1;
            double w0, w1;
            // Splits weighted control points into position and weight, because the share formula
            // below holds for positions, not for weighted coordinates.
            A_mapcpt(before[j], &E0, &w0);
            A_mapcpt(c.points()[j], &E1, &w1);
            EXPECT_EQ(std::memcmp(&w0, &w1, sizeof w0), 0);  // weights bit for bit
            // Of all shifts d[j] with sum R[j] d[j] = delta, the smallest in the square sum is
            // R[j] / sum2 times delta. For R = (0.5, 0.5), sum2 is 0.5 and both points move by the
            // whole delta, which again averages to delta.
            kwtest::expect_point_near(kwtest::sub(E1, E0), kwtest::scale(R[j] / sum2, delta),
                                      1e-13);
            EXPECT_EQ(free[j], R[j] > 0 ? 1 : 0) << j;  // uninfluenced flags cleared
        }
    }
}

TEST_F(CurveConstraintTest, DerivativeAndEndConstraints) {
    TestCurve c = kwtest::clamped_cubic(6);
    const Point D0 = derivative(c.get(), 0.5);
    const Point end0 = reference_point(c.get(), 1.0, 2);
    Lists L;
    // The zero shift of order 0 pins the point at 0.5 while order 1 changes the derivative there.
    // Without the first entry the point could drift as the derivative is adjusted.
    L.add(0.5, {0, 1}, {{0, 0, 0}, {1, 0.5, 0}});
    L.add(1.0, {0}, {{0, 0, 0.3}});
    std::vector<long> free(7, 1);
    Stack stack;
    RealMatrix S;
    M_inirma(&S);
    const Point P05 = reference_point(c.get(), 0.5);
    ASSERT_EQ(solve(c.get(), L, free, 1, &S, stack), 0);
    kwtest::expect_point_near(reference_point(c.get(), 0.5), P05, 1e-12);
    kwtest::expect_point_near(kwtest::sub(derivative(c.get(), 0.5), D0), Point{1, 0.5, 0}, 1e-6);
    kwtest::expect_point_near(kwtest::sub(reference_point(c.get(), 1.0, 2), end0),
                              Point{0, 0, 0.3}, 1e-12);
}

TEST_F(CurveConstraintTest, MoreRowsThanFreePointsGiveTheLeastSquaresTranslation) {
    const Point delta{0.2, 0.1, -0.3};
    Lists L;
    // Thirteen conditions face six control points. Since the basis functions sum to 1, moving
    // every control point by delta meets all thirteen exactly, so the least-squares answer is
    // known in advance.
    for (int i = 0; i <= 12; ++i) L.add(i / 12.0, {0}, {delta});
    {
        TestCurve c = kwtest::clamped_cubic(5);
        const std::vector<ControlPoint> before = c.points();
        std::vector<long> free(6, 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        ASSERT_EQ(solve(c.get(), L, free, 1, &S, stack), 0);
        for (size_t j = 0; j < before.size(); ++j) {
            const Point moved{c.points()[j].wx - before[j].wx, c.points()[j].wy - before[j].wy,
                              c.points()[j].wz - before[j].wz};
            kwtest::expect_point_near(moved, delta, 1e-12);
        }
    }
    {
        TestCurve c = kwtest::clamped_cubic(5);
        const std::vector<ControlPoint> before = c.points();
        std::vector<long> free(6, 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        // Preset to a value that is neither 0 nor 1, so the check below proves the routine wrote
        // it. N_shaccb returns status 0 for the same overdetermined system but reports it unsolved
        // and leaves the curve alone, where N_shacca applied least squares.
        short solved = 7;
        const long n = L.n();
        ASSERT_EQ(N_shaccb(c.get(), L.u.data(), n, free.data(), L.dp.data(), L.op.data(),
                           L.last.data(), 1, &S, &solved, stack),
                  0);
        EXPECT_EQ(solved, 0);
        EXPECT_TRUE(same_bits(before, c.points().data()));
    }
}

TEST_F(CurveConstraintTest, ModeTwoAppliesTheKeptSolution) {
    // A 2-D curve: it stays 2-D.
    std::vector<ControlPoint> P;
    for (int i = 0; i < 8; ++i) P.push_back(ControlPoint{1.0 * i, std::sin(i), KW_ABSENT_Z, KW_ABSENT_W});
    TestCurve c(P, 3, kwtest::clamped_uniform_knots(7, 3));
    Lists L;
    // The z shift of 0.7 has no coordinate to act on in a 2-D curve; the absent-z marker must
    // survive both solves.
    L.add(0.3, {0}, {{0.1, 0.2, 0.7}});
    L.add(0.6, {0, 1}, {{-0.1, 0.05, 0}, {0.3, 0, 0}});
    std::vector<long> free(8, 1);
    Stack stack;
    RealMatrix S;
    M_inirma(&S);
    ASSERT_EQ(solve(c.get(), L, free, 1, &S, stack), 0);
    const std::vector<ControlPoint> once = c.points();
    for (auto &row : L.delta)
        for (Point &d : row) d = kwtest::scale(2, d);
    // Mode 2 applies the matrix kept in S to new shifts, so parameters, orders and flags must be
    // those of the mode 1 call. The solution is linear in the shifts: a point first moved by 0.1
    // now moves by a further 0.2, measured from its position after the first solve.
    ASSERT_EQ(solve(c.get(), L, free, 2, &S, stack), 0);
    for (size_t j = 0; j < P.size(); ++j) {
        EXPECT_NEAR(c.points()[j].wx - once[j].wx, 2 * (once[j].wx - P[j].wx), 1e-12);
        EXPECT_NEAR(c.points()[j].wy - once[j].wy, 2 * (once[j].wy - P[j].wy), 1e-12);
        EXPECT_EQ(c.points()[j].wz, KW_ABSENT_Z);
    }
    // Eight cubic control points leave four inner knots, evenly spaced at 0.2 to 0.8. The last
    // basis function starts at 0.8, past both constraint parameters.
    EXPECT_EQ(free[7], 0);  // beyond every constraint span
}

TEST_F(CurveConstraintTest, RefusalsLeaveTheCurveAsItWas) {
    struct Case {
        const char *label;
        short mode;
        long code;
        // Damages exactly one input just before the call; the lambdas capture nothing, so they
        // convert to this plain function pointer.
        void (*spoil)(Lists &, std::vector<long> &, RealMatrix &);
    };
    const Case cases[] = {
        {"flag of 2", 1, 14, [](Lists &, std::vector<long> &f, RealMatrix &) { f[3] = 2; }},
        {"last of -2", 1, 14, [](Lists &L, std::vector<long> &, RealMatrix &) { L.last[0] = -2; }},
        {"order of -1", 1, 14,
         [](Lists &L, std::vector<long> &, RealMatrix &) { L.order[1][0] = -1; }},
        {"mode 3", 3, 13, [](Lists &, std::vector<long> &, RealMatrix &) {}},
        {"first parameter outside", 1, 6,
         [](Lists &L, std::vector<long> &, RealMatrix &) { L.u[0] = -0.1; }},
        {"nothing free", 1, 14,
         [](Lists &, std::vector<long> &f, RealMatrix &) { std::fill(f.begin(), f.end(), 0); }},
        {"kept solution one column short", 2, 14,
         [](Lists &, std::vector<long> &, RealMatrix &S) { --S.m; }},
    };
    for (const Case &k : cases) {
        TestCurve c = kwtest::clamped_cubic(6);
        Lists L;
        L.add(0.2, {0}, {{0, 0, 1}});
        L.add(0.7, {0, 1}, {{0, 1, 0}, {1, 0, 0}});
        std::vector<long> free(7, 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        // Mode 2 needs a valid kept solution before it can be spoiled. That solve moves the curve,
        // so the reference copy is taken after it and not before.
        if (k.mode == 2) {
            ASSERT_EQ(solve(c.get(), L, free, 1, &S, stack), 0);
        }
        const std::vector<ControlPoint> before = c.points();
        k.spoil(L, free, S);
        EXPECT_EQ(solve(c.get(), L, free, k.mode, &S, stack), 1) << k.label;
        kwtools::expect_error(k.code, "N_SHACCA");
        EXPECT_TRUE(same_bits(before, c.points().data())) << k.label;
    }
}

TEST_F(CurveConstraintTest, SolverFailsCleanlyOnEveryRefusedAllocation) {
    for (int shape = 0; shape < 3; ++shape) {  // r < c, r = c, r > c
        Lists L;
        // Two, six and nine conditions against six free points reach the underdetermined, square
        // and overdetermined cases, so refused allocations are tried in each of them.
        const int count = shape == 0 ? 2 : shape == 1 ? 6 : 9;
        for (int i = 0; i < count; ++i) L.add((i + 0.5) / count, {0}, {{0, 0, 0.1}});
        kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            // Curve, flags and matrix are rebuilt for each attempt, because a solve that gets
            // through moves the points and clears flags.
            TestCurve c = kwtest::clamped_cubic(5);
            std::vector<long> free(6, 1);
            RealMatrix S;
            M_inirma(&S);
            return solve(c.get(), L, free, 1, &S, stack) == 1;
        });
    }
}

// ---- deformations -----------------------------------------------------------

// The distance of Q from the curve: dense samples refined by a ternary search.
double distance_to(Curve *c, const Point &Q) {
    const int samples = 2000;
    int best = 0;
    double bd = 1e300;
    for (int i = 0; i <= samples; ++i) {
        // The sample at the end parameter 1.0 passes 2 as the third argument, as the other
        // evaluations aimed at the curve end do.
        const double d = kwtest::dist3(reference_point(c, i / double(samples), i == samples ? 2 : 1), Q);
        if (d < bd) bd = d, best = i;
    }
    // Brackets the best sample by its two neighbours, clamped to the range at the ends. The
    // bracket is at most 0.001 wide, and each of the 100 rounds below keeps two thirds of it.
    double a = std::max(0, best - 1) / double(samples), b = std::min(samples, best + 1) / double(samples);
    for (int it = 0; it < 100; ++it) {
        const double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
        if (kwtest::dist3(reference_point(c, m1), Q) < kwtest::dist3(reference_point(c, m2), Q))
            b = m2;
        else
            a = m1;
    }
    // Keeping the best sample guards against a bracket where the distance has more than one dip
    // and the search settles in the wrong one.
    return std::min(bd, kwtest::dist3(reference_point(c, 0.5 * (a + b)), Q));
}

// Points above a planar cubic, pushed off it by a bump.
std::vector<Point> bumped_points(Curve *c, int count, double height) {
    std::vector<Point> Q;
    for (int i = 0; i < count; ++i) {
        // Runs from 0.05 to 0.95, so the points stay away from the curve ends. count must be at
        // least 2, or the division is by zero.
        const double t = 0.05 + 0.9 * i / (count - 1);
        Point P = reference_point(c, t);
        P.z += height * std::sin(3.14159 * t);
        Q.push_back(P);
    }
    return Q;
}

TEST_F(CurveConstraintTest, ApproximationOfPointsOnTheCurveEndsInOnePass) {
    for (bool reproject : {false, true}) {
        TestCurve c = kwtest::clamped_cubic(9);
        // Height 0 puts the points on the curve itself, so the first pass already meets the
        // tolerance and no control points need to be added.
        std::vector<Point> Q = bumped_points(c.get(), 15, 0.0);
        double ext;
        N_curext(c.get(), &ext);
        Stack stack;
        Curve out;
        U_inicur(&out);
        short done = 7;
        const auto routine = reproject ? N_shacap : N_shacab;
        // Takes 14 as the highest index of the 15 points.
        ASSERT_EQ(routine(c.get(), Q.data(), 14, 0, 0, 0.01 * ext, &out, &done, stack), 0);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(out.pol->n, 9);  // no refinement
    }
}

TEST_F(CurveConstraintTest, ApproximationPullsTheCurveTowardsThePoints) {
    for (bool reproject : {false, true}) {
        TestCurve c = kwtest::clamped_cubic(9);
        std::vector<Point> Q = bumped_points(c.get(), 40, 0.5);
        Stack stack;
        Curve out;
        U_inicur(&out);
        short done = 7;
        const auto routine = reproject ? N_shacap : N_shacab;
        // A tolerance that cannot be met is not an error: the status stays 0 and only done tells
        // the caller that the goal was missed.
        ASSERT_EQ(routine(c.get(), Q.data(), 39, 0, 0, 1e-9, &out, &done, stack), 0);
        EXPECT_EQ(done, 0);  // not reachable: the loop stops when it no longer improves
        double worst_before = 0, worst_after = 0;
        for (const Point &P : Q) {
            // Takes the worst point, not the average, so one point left behind is enough to fail
            // the factor of ten required below.
            worst_before = std::max(worst_before, distance_to(c.get(), P));
            worst_after = std::max(worst_after, distance_to(&out, P));
        }
        EXPECT_LT(worst_after, 0.1 * worst_before);
        // k0 = k1 = 0: the end control points (the curve ends) stay.
        kwtest::expect_point_near(reference_point(&out, 0.0), reference_point(c.get(), 0.0), 0);
        kwtest::expect_point_near(reference_point(&out, 1.0, 2), reference_point(c.get(), 1.0, 2),
                                  1e-15);
    }
}

TEST_F(CurveConstraintTest, InterpolationPassesThroughEveryPoint) {
    struct Case {
        int count;
        long steps;
    };
    for (const Case k : {Case{6, 1}, Case{6, 3}, Case{30, 2}}) {  // 30 points: more than free
        TestCurve c = kwtest::clamped_cubic(9);
        // Thirty points set more conditions than the ten control points of the starting curve have
        // positions to give, yet each point must still be met to 1e-9.
        std::vector<Point> Q = bumped_points(c.get(), k.count, 0.4);
        Stack stack;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_shacin(c.get(), Q.data(), k.count - 1, 1, 1, k.steps, &out, stack), 0)
            << k.count << " " << k.steps;
        for (const Point &P : Q) EXPECT_LT(distance_to(&out, P), 1e-9);
        // k0 = k1 = 1: end points and end tangent directions kept.
        kwtest::expect_point_near(reference_point(&out, 0.0), reference_point(c.get(), 0.0), 1e-15);
        kwtest::expect_point_near(reference_point(&out, 1.0, 2), reference_point(c.get(), 1.0, 2),
                                  1e-15);
        // Taken at 1e-4 because the central difference would step outside the range at 0. The
        // ratio below is the sine of the angle between the tangents, so a change of length does
        // not count; the small offset from the end is why it need not vanish.
        const Point t0 = derivative(c.get(), 1e-4), t1 = derivative(&out, 1e-4);
        EXPECT_LT(kwtest::norm3(kwtest::cross3(t0, t1)) / (kwtest::norm3(t0) * kwtest::norm3(t1)),
                  1e-3);
    }
}

TEST_F(CurveConstraintTest, InterpolationRefusals) {
    TestCurve c = kwtest::clamped_cubic(9);
    Stack stack;
    Curve out;
    U_inicur(&out);
    std::vector<Point> Q = bumped_points(c.get(), 5, 0.2);
    // Zero steps is refused as an argument error, before the geometry matters; the same points
    // with a positive step count are a valid request.
    EXPECT_EQ(N_shacin(c.get(), Q.data(), 4, 1, 1, 0, &out, stack), 1);
    kwtools::expect_error(14, "N_SHACIN");
    Q.back() = reference_point(c.get(), 1.0, 2);
    Q.back().x += 1.0;  // beyond the end: projects onto it
    U_inicur(&out);
    // At the clamped end only the last control point has influence, and k1 = 1 holds it. The
    // constraint at that parameter therefore has nothing to move, and the call must fail with 11.
    EXPECT_EQ(N_shacin(c.get(), Q.data(), 4, 1, 1, 2, &out, stack), 1);
    kwtools::expect_error(11, "N_SHACIN");
}

TEST_F(CurveConstraintTest, DeformationsFailCleanlyOnEveryRefusedAllocation) {
    // Shared by all attempts, unlike in the solver test, because these routines write to out and
    // leave the source curve unchanged. out is set up anew each time so that a half-built result
    // is not carried into the next attempt.
    TestCurve c = kwtest::clamped_cubic(9);
    std::vector<Point> Q = bumped_points(c.get(), 12, 0.3);
    for (int which = 0; which < 3; ++which) {
        kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            Curve out;
            U_inicur(&out);
            short done;
            if (which == 0) return N_shacab(c.get(), Q.data(), 11, 0, 0, 0.05, &out, &done, stack) == 1;
            if (which == 1) return N_shacap(c.get(), Q.data(), 11, 0, 0, 0.05, &out, &done, stack) == 1;
            return N_shacin(c.get(), Q.data(), 11, 1, 1, 2, &out, stack) == 1;
        });
    }
}

}  // namespace
