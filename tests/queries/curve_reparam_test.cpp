// Reparametrisation of curves: the composition C(f(t)) checked against
// evaluating f and then C, inverses of functions with closed-form
// inverses, knot exchange lists against those inverses, and linear
// fractional maps that keep every point (on circles: every point stays on
// the circle, and a circular arc in standard form has middle weight
// w cos(angle / 2)).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class CurveReparam : public GeometryTest {};

double fvalue(CurveFunction *f, double t) {
    double v = 0.0;
    EXPECT_EQ(N_cfnevn(f, t, 1, &v), 0);
    return v;
}

// Knots with the given values repeated: {{value, multiplicity}, ...}.
std::vector<double> runs(std::initializer_list<std::pair<double, int>> list) {
    std::vector<double> U;
    for (const auto &r : list)
        for (int i = 0; i < r.second; ++i) U.push_back(r.first);
    return U;
}

// A 3-D cubic on the given knots (at most 13), with as many of a fixed
// row of control points as the knots ask for.
TestCurve cubic_on(std::vector<double> knots) {
    static const Point points[] = {{0, 0, 0}, {1, 2, 0.5}, {2.5, 2, -1}, {3, 0, 1}, {4.5, 1, 0},
                                   {5, 3, 2}, {6, 1, 1},   {7, -1, 0},   {8, 0, 2}};
    const long count = static_cast<long>(knots.size()) - 4;
    return plain_curve_knots(std::vector<Point>(points, points + count), 3, std::move(knots));
}

// Checks that `composed` is C(f(t)) on f's domain [t0, t1].
void expect_composition(Curve *composed, Curve *C, CurveFunction *f, double t0, double t1,
                        double tol) {
    EXPECT_EQ(composed->knt->U[0], t0);
    EXPECT_EQ(composed->knt->U[composed->knt->m], t1);
    EXPECT_EQ(composed->pol->n + composed->p + 1, composed->knt->m);
    for (int k = 0; k <= 200; ++k) {
        const double t = t0 + (t1 - t0) * k / 200.0;
        expect_point_near(at(composed, t), at(C, fvalue(f, t)), tol);
    }
}

// ---- N_gprcfi --------------------------------------------------------------

TEST_F(CurveReparam, InverseOfAPiecewiseLinearFunctionIsExact) {
    // f = 3t on [0, 1], 3 + (t - 1) on [1, 2].
    TestFunction f({0, 3, 4}, 1, {0, 0, 1, 2, 2});
    struct Case {
        double v, t;
    } cases[] = {{1.5, 0.5}, {3.0, 1.0}, {3.5, 1.5}, {0.0, 0.0}, {4.0, 2.0}, {0.3, 0.1}};
    for (const Case &c : cases) {
        double t = -1.0;
        ASSERT_EQ(N_gprcfi(f.get(), c.v, 1.7, 1e-12, 10, &t), 0);
        EXPECT_NEAR(t, c.t, 1e-15) << "v = " << c.v;
    }
}

TEST_F(CurveReparam, NewtonInvertsASmoothIncreasingFunction) {
    // f(t) = t + t^2 on [0, 1] (Bernstein coefficients 0, 1/2, 2): the
    // inverse is (sqrt(1 + 4v) - 1) / 2.
    TestFunction f({0, 0.5, 2}, 2, {0, 0, 0, 1, 1, 1});
    for (double v : {0.1, 0.5, 1.0, 1.7, 1.999}) {
        double t = -1.0;
        ASSERT_EQ(N_gprcfi(f.get(), v, 0.5, 1e-13, 20, &t), 0);
        EXPECT_NEAR(t, (std::sqrt(1.0 + 4.0 * v) - 1.0) / 2.0, 1e-12);
    }
    // A cubic with interior knots and increasing coefficients.
    TestFunction g({0, 0.1, 0.5, 0.6, 1.4, 2.0}, 3, clamped_uniform_knots(5, 3, 1.0, 4.0));
    for (double v : {0.05, 0.3, 0.77, 1.2, 1.95}) {
        double t = -1.0;
        ASSERT_EQ(N_gprcfi(g.get(), v, 2.5, 1e-12, 30, &t), 0);
        EXPECT_NEAR(fvalue(g.get(), t), v, 1e-12);
    }
}

TEST_F(CurveReparam, InverseFailures) {
    TestFunction f({0, 0.5, 2}, 2, {0, 0, 0, 1, 1, 1});
    double t = -1.0;
    EXPECT_EQ(N_gprcfi(f.get(), 2.5, 0.5, 1e-12, 20, &t), 1);
    expect_error(KW_ERR_ARGUMENT, "N_GPRCFI");
    EXPECT_EQ(N_gprcfi(f.get(), -0.1, 0.5, 1e-12, 20, &t), 1);
    expect_error(KW_ERR_ARGUMENT, "N_GPRCFI");
    // Too few steps.
    EXPECT_EQ(N_gprcfi(f.get(), 1.9, 0.0, 1e-14, 0, &t), 1);
    expect_error(KW_ERR_ITERATION, "N_GPRCFI");
    // f = t^2 has no slope at 0, where Newton starts.
    TestFunction sq({0, 0, 1}, 2, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(N_gprcfi(sq.get(), 0.25, 0.0, 1e-12, 20, &t), 1);
    expect_error(KW_ERR_ITERATION, "N_GPRCFI");
    EXPECT_EQ(t, -1.0);
}

// ---- N_gprkvm --------------------------------------------------------------

// f(t) = (t + t^2 / 2) / 4 on [0, 2] with a knot at 1 (its B-spline
// coefficients are blossom values): f(1) = 3/8 and f^-1(u) = sqrt(1 + 8u) - 1.
TestFunction quarter_function() { return TestFunction({0, 0.125, 0.625, 1}, 2, {0, 0, 0, 1, 2, 2, 2}); }
double quarter_inverse(double u) { return std::sqrt(1.0 + 8.0 * u) - 1.0; }

TEST_F(CurveReparam, KnotExchangeListsTheUnmatchedBreakpoints) {
    TestFunction f = quarter_function();
    TestKnots curve(runs({{0, 4}, {0.3, 1}, {0.6, 1}, {1, 4}}));
    std::vector<double> a(5), b(5);
    KnotVector toCurve{4, a.data()}, toFunction{4, b.data()};
    ASSERT_EQ(N_gprkvm(f.get(), curve.get(), 3, &toCurve, &toFunction), 0);
    ASSERT_EQ(toCurve.m, 0);
    EXPECT_NEAR(a[0], 0.375, 1e-15);
    ASSERT_EQ(toFunction.m, 1);
    EXPECT_NEAR(b[0], quarter_inverse(0.3), 1e-11);
    EXPECT_NEAR(b[1], quarter_inverse(0.6), 1e-11);

    // Breakpoints that already match are not listed.
    TestKnots matched(runs({{0, 4}, {0.375, 1}, {1, 4}}));
    toCurve.m = toFunction.m = 4;
    ASSERT_EQ(N_gprkvm(f.get(), matched.get(), 3, &toCurve, &toFunction), 0);
    EXPECT_EQ(toCurve.m, -1);
    EXPECT_EQ(toFunction.m, -1);
}

TEST_F(CurveReparam, KnotExchangeFailures) {
    TestFunction f = quarter_function();
    TestKnots curve(runs({{0, 4}, {0.3, 1}, {0.6, 1}, {1, 4}}));
    std::vector<double> a(5), b(5);
    // The incoming highest index is the capacity.
    KnotVector none{-1, a.data()}, one{0, b.data()}, room{4, b.data()};
    EXPECT_EQ(N_gprkvm(f.get(), curve.get(), 3, &none, &room), 1);
    expect_error(KW_ERR_STORAGE, "N_GPRKVM");
    EXPECT_EQ(none.m, -1);
    KnotVector roomy{4, a.data()};
    EXPECT_EQ(N_gprkvm(f.get(), curve.get(), 3, &roomy, &one), 1);
    expect_error(KW_ERR_STORAGE, "N_GPRKVM");
    EXPECT_EQ(one.m, 0);

    // End values that miss the curve's end knots.
    TestKnots longer(runs({{0, 4}, {0.5, 1}, {1.5, 4}}));
    roomy.m = room.m = 4;
    EXPECT_EQ(N_gprkvm(f.get(), longer.get(), 3, &roomy, &room), 1);
    expect_error(KW_ERR_ARGUMENT, "N_GPRKVM");

    // f ends 0.9e-12 below 1, within PTOL, but an interior knot of the
    // curve lies above its end value: the march must stop.
    TestFunction shy({0, 1 - 0.9e-12}, 1, {0, 0, 1, 1});
    TestKnots edge(runs({{0, 2}, {1 - 0.5e-12, 1}, {1, 2}}));
    roomy.m = room.m = 4;
    EXPECT_EQ(N_gprkvm(shy.get(), edge.get(), 1, &roomy, &room), 1);
    expect_error(KW_ERR_ITERATION, "N_GPRKVM");
}

// ---- N_gprcrp --------------------------------------------------------------

// f of degree 2 on [0, 1] with a knot at 1/2 and f(1/2) = (0.1 + 0.4) / 2.
TestFunction bent_function() { return TestFunction({0, 0.1, 0.4, 1}, 2, {0, 0, 0, 0.5, 1, 1, 1}); }

TEST_F(CurveReparam, CompositionAtMatchingKnots) {
    TestFunction f = bent_function();
    TestCurve C = cubic_on(runs({{0, 4}, {0.25, 1}, {1, 4}}));
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(C.get(), f.get(), &out, &stack, &stack), 0);
    EXPECT_EQ(out.p, 6);
    // Both factors have a simple knot at the joint: continuity
    // min(2 - 1, 3 - 1) = 1, so the joint keeps 6 - 1 = 5 copies.
    EXPECT_EQ(knots_of(&out), runs({{0, 7}, {0.5, 5}, {1, 7}}));
    expect_composition(&out, C.get(), f.get(), 0, 1, 1e-12);
}

TEST_F(CurveReparam, CompositionWhereOnlyTheFunctionHasAKnot) {
    TestFunction f = bent_function();
    TestCurve C = plain_curve({{0, 0, 0}, {1, 2, 0.5}, {2.5, 2, -1}, {3, 0, 1}}, 3);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(C.get(), f.get(), &out, &stack, &stack), 0);
    EXPECT_EQ(knots_of(&out), runs({{0, 7}, {0.5, 5}, {1, 7}}));
    expect_composition(&out, C.get(), f.get(), 0, 1, 1e-12);
    // A C^0 function keeps the full joint.
    TestFunction kink({0, 0.1, 0.25, 0.6, 1}, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
    Curve out2;
    U_inicur(&out2);
    ASSERT_EQ(N_gprcrp(C.get(), kink.get(), &out2, &stack, &stack), 0);
    EXPECT_EQ(knots_of(&out2), runs({{0, 7}, {0.5, 6}, {1, 7}}));
    expect_composition(&out2, C.get(), kink.get(), 0, 1, 1e-12);
}

TEST_F(CurveReparam, CompositionRemovesSeveralKnotCopies) {
    // Degrees 4 and 4 with matching simple knots: degree 16, continuity 3
    // at the joint, so 16 - 3 = 13 copies stay and three are removed.
    TestFunction f({0, 0.1, 0.2, 0.45, 0.7, 1}, 4, {0, 0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1});
    const double u = fvalue(f.get(), 0.5);
    TestCurve C = plain_curve_knots(
        {{0, 0, 0}, {1, 2, 0.5}, {2.5, 2, -1}, {3, 0, 1}, {4.5, 1, 0}, {5, 3, 2}}, 4,
        runs({{0, 5}, {u, 1}, {1, 5}}));
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(C.get(), f.get(), &out, &stack, &stack), 0);
    EXPECT_EQ(knots_of(&out), runs({{0, 17}, {0.5, 13}, {1, 17}}));
    expect_composition(&out, C.get(), f.get(), 0, 1, 1e-10);
}

TEST_F(CurveReparam, CompositionOfARationalArcStaysOnTheCircle) {
    TestCurve arc = circle_arc(1, 2.0);
    TestFunction f = bent_function();
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(arc.get(), f.get(), &out, &stack, &stack), 0);
    EXPECT_EQ(out.p, 4);
    expect_composition(&out, arc.get(), f.get(), 0, 1, 1e-12);
    for (int k = 0; k <= 50; ++k) EXPECT_NEAR(norm3(at(&out, k / 50.0)), 2.0, 1e-12);
}

TEST_F(CurveReparam, CompositionWithTheIdentityGivesTheCurveBack) {
    TestCurve C = clamped_cubic(8);
    TestFunction identity({0, 1}, 1, {0, 0, 1, 1});
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(C.get(), identity.get(), &out, &stack, &stack), 0);
    ASSERT_EQ(out.p, 3);
    ASSERT_EQ(out.pol->n, C.get()->pol->n);
    EXPECT_EQ(knots_of(&out), knots_of(C.get()));
    for (long i = 0; i <= out.pol->n; ++i)
        expect_point_near(euclid_point(out.pol->Pw[i]), euclid_point(C.get()->pol->Pw[i]),
                          1e-12);
}

TEST_F(CurveReparam, CompositionWithKnotsOnBothSides) {
    // The curve's knots 0.3 and 0.6 are pulled back into f, f's knot 1 is
    // pushed into the curve: four joints of different kinds.
    TestFunction f = quarter_function();
    TestCurve C = cubic_on(runs({{0, 4}, {0.3, 1}, {0.6, 2}, {1, 4}}));
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(C.get(), f.get(), &out, &stack, &stack), 0);
    EXPECT_EQ(out.p, 6);
    expect_composition(&out, C.get(), f.get(), 0, 2, 1e-11);
    // Joints: 0.3 (curve only, simple): 1 + 3 = 4 copies; f's knot at 1
    // (function only): 1 + 4 = 5; 0.6 (curve only, double): 2 + 3 = 5.
    std::vector<double> interior;
    for (long k = 7; k < out.knt->m - 6; ++k) interior.push_back(out.knt->U[k]);
    ASSERT_EQ(interior.size(), 14u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(interior[i], quarter_inverse(0.3), 1e-11);
    for (int i = 4; i < 9; ++i) EXPECT_EQ(interior[i], 1.0);
    for (int i = 9; i < 14; ++i) EXPECT_NEAR(interior[i], quarter_inverse(0.6), 1e-11);
}

TEST_F(CurveReparam, CompositionOfDegreeTwelve) {
    // A quartic f: removal counts 2 (curve-only simple joints), 3 (the
    // function's joint) and 1 (the curve's double knot).
    TestFunction f({0, 0.05, 0.2, 0.4, 0.7, 1}, 4, runs({{0, 5}, {1, 1}, {2, 5}}));
    TestCurve C = cubic_on(runs({{0, 4}, {0.3, 1}, {0.6, 2}, {0.8, 1}, {1, 4}}));
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrp(C.get(), f.get(), &out, &stack, &stack), 0);
    EXPECT_EQ(out.p, 12);
    // 13 copies at each end, 10 + 10 + 11 + 9 in between.
    EXPECT_EQ(out.knt->m, 26 + 40 - 1);
    expect_composition(&out, C.get(), f.get(), 0, 2, 1e-10);
}

TEST_F(CurveReparam, CompositionInPlace) {
    TestFunction f = bent_function();
    TestCurve C = cubic_on(runs({{0, 4}, {0.25, 1}, {1, 4}}));
    TestCurve reference = cubic_on(runs({{0, 4}, {0.25, 1}, {1, 4}}));
    ASSERT_EQ(N_gprcrp(C.get(), f.get(), C.get(), &stack, &stack), 0);
    EXPECT_EQ(C.get()->p, 6);
    expect_composition(C.get(), reference.get(), f.get(), 0, 1, 1e-12);
}

TEST_F(CurveReparam, CompositionFailuresLeaveTheCurveAlone) {
    // Degree product 30 is above DMAX.
    TestCurve sextic = plain_curve({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0},
                                    {5, 1, 0}, {6, 0, 0}},
                                   6);
    TestFunction quintic({0, 0.2, 0.4, 0.6, 0.8, 1}, 5, runs({{0, 6}, {1, 6}}));
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_gprcrp(sextic.get(), quintic.get(), &out, &stack, &stack), 1);
    expect_error(KW_ERR_DEGREE, "N_GPRCRP");

    // End values that miss the curve's range fail in the knot exchange.
    TestFunction wide({0, 0.5, 2}, 2, {0, 0, 0, 1, 1, 1});
    TestCurve C = cubic_on(runs({{0, 4}, {0.25, 1}, {1, 4}}));
    const std::vector<double> before = curve_bits(C.get());
    EXPECT_EQ(N_gprcrp(C.get(), wide.get(), C.get(), &stack, &stack), 1);
    expect_error(KW_ERR_ARGUMENT, "N_GPRKVM");
    EXPECT_EQ(curve_bits(C.get()), before);

    // An interior knot of multiplicity p + 1 is refused at its joint; the
    // curve, worked on in place, stays as it was.
    TestFunction identity({0, 0.25, 0.75, 1}, 2, {0, 0, 0, 0.5, 1, 1, 1});
    TestCurve broken = cubic_on(runs({{0, 4}, {0.5, 4}, {1, 4}}));
    const std::vector<double> kept = curve_bits(broken.get());
    EXPECT_EQ(N_gprcrp(broken.get(), identity.get(), broken.get(), &stack, &stack), 1);
    expect_error(KW_ERR_KNOTS, "N_GPRCRP");
    EXPECT_EQ(curve_bits(broken.get()), kept);

    // Every heap request failing in turn, with both factors refined: in
    // place, nothing changes.
    TestFunction g = quarter_function();
    TestCurve D = cubic_on(runs({{0, 4}, {0.3, 1}, {0.6, 2}, {1, 4}}));
    const std::vector<double> original = curve_bits(D.get());
    const long points = for_each_heap_failure([&](AllocationStack *s) {
        const bool failed = N_gprcrp(D.get(), g.get(), D.get(), s, s) == 1;
        if (failed) {
            EXPECT_EQ(curve_bits(D.get()), original);
        }
        return failed;
    });
    EXPECT_GT(points, 10);
}

TEST_F(CurveReparam, CompositionIntoASmallRecord) {
    TestFunction f = bent_function();
    TestCurve C = cubic_on(runs({{0, 4}, {0.25, 1}, {1, 4}}));
    Curve *small = S_getcur(5, 6, 12, &stack);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(N_gprcrp(C.get(), f.get(), small, &stack, &stack), 1);
    expect_error(KW_ERR_STORAGE, "N_GPRCRP");
}

// ---- N_gprcrr --------------------------------------------------------------

double mobius(double a, double b, double c, double d, double u) { return (a * u + b) / (c * u + d); }

TEST_F(CurveReparam, FractionalMapKeepsEveryPoint) {
    TestCurve circle = unit_circle();
    Curve out;
    U_inicur(&out);
    const double a = 2, b = 1, c = 1, d = 3;
    ASSERT_EQ(N_gprcrr(circle.get(), a, b, c, d, &out, &stack), 0);
    EXPECT_DOUBLE_EQ(out.knt->U[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(out.knt->U[out.knt->m], 0.75);
    for (int k = 0; k <= 100; ++k) {
        const double u = k / 100.0;
        const Point P = at(&out, mobius(a, b, c, d, u));
        expect_point_near(P, at(circle.get(), u), 1e-12);
        EXPECT_NEAR(norm3(P), 1.0, 1e-12);
    }
}

TEST_F(CurveReparam, IdentityMapMakesACurveRational) {
    TestCurve C = clamped_cubic(6);
    TestCurve reference = clamped_cubic(6);
    ASSERT_EQ(N_gprcrr(C.get(), 1, 0, 0, 1, C.get(), &stack), 0);
    EXPECT_EQ(U_iscurr(C.get()), 1);
    EXPECT_EQ(knots_of(C.get()), knots_of(reference.get()));
    for (long i = 0; i <= C.get()->pol->n; ++i) {
        EXPECT_EQ(C.get()->pol->Pw[i].w, 1.0);
        expect_point_near(euclid_point(C.get()->pol->Pw[i]),
                          euclid_point(reference.get()->pol->Pw[i]), 0.0);
    }
    // A separate result also makes the input rational.
    TestCurve D = clamped_cubic(6);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcrr(D.get(), 3, 1, 0, 2, &out, &stack), 0);
    EXPECT_EQ(U_iscurr(D.get()), 1);
    for (int k = 0; k <= 20; ++k)
        expect_point_near(at(&out, (3 * k / 20.0 + 1) / 2), at(reference.get(), k / 20.0),
                          1e-12);
}

TEST_F(CurveReparam, FractionalMapRefusals) {
    TestCurve C = clamped_cubic(6);
    const std::vector<double> before = curve_bits(C.get());
    struct Case {
        double a, b, c, d;
    } cases[] = {
        {-1, 0, 0, 1},     // reversal
        {1, 0, 0, 0},      // determinant 0
        {1, -1, 1, -0.5},  // a pole at u = 1/2
        {1, 0, 1, -1},     // a pole at the end knot
    };
    for (const Case &k : cases) {
        EXPECT_EQ(N_gprcrr(C.get(), k.a, k.b, k.c, k.d, C.get(), &stack), 1);
        expect_error(KW_ERR_ARGUMENT, "N_GPRCRR");
        EXPECT_EQ(curve_bits(C.get()), before);
        EXPECT_EQ(U_iscurr(C.get()), 0);
    }
    const long points = for_each_heap_failure([&](AllocationStack *s) {
        Curve out;
        U_inicur(&out);
        const bool failed = N_gprcrr(C.get(), 2, 1, 1, 3, &out, s) == 1;
        if (failed) {
            EXPECT_EQ(curve_bits(C.get()), before);
        }
        return failed;
    });
    EXPECT_GT(points, 2);
}

// ---- N_gprcew --------------------------------------------------------------

TEST_F(CurveReparam, EndWeightsOfAQuarterArc) {
    // The quarter arc with its weights multiplied by 1, 2, 4 (the same
    // arc): after the call both end weights are w, so the middle weight is
    // w cos(45 degrees); the range is [0, 2] and the control points stay.
    const double c = std::sqrt(0.5);
    TestCurve arc({weighted_point(1, 0, 0, 1), weighted_point(1, 1, 0, 2 * c),
                   weighted_point(0, 1, 0, 4)},
                  2, {0, 0, 0, 1, 1, 1});
    ASSERT_EQ(N_gprcew(arc.get(), 1.5, 0.0, 2.0), 0);
    const ControlPoint *P = arc.get()->pol->Pw;
    EXPECT_NEAR(P[0].w, 1.5, 1e-14);
    EXPECT_NEAR(P[2].w, 1.5, 1e-14);
    EXPECT_NEAR(P[1].w, 1.5 * c, 1e-14);
    expect_point_near(euclid_point(P[0]), Point{1, 0, 0}, 1e-15);
    expect_point_near(euclid_point(P[1]), Point{1, 1, 0}, 1e-15);
    expect_point_near(euclid_point(P[2]), Point{0, 1, 0}, 1e-15);
    EXPECT_EQ(knots_of(arc.get()), (std::vector<double>{0, 0, 0, 2, 2, 2}));
    for (int k = 0; k <= 40; ++k) EXPECT_NEAR(norm3(at(arc.get(), k / 20.0)), 1.0, 1e-14);
}

TEST_F(CurveReparam, EndWeightsOfAFullCircle) {
    TestCurve circle = unit_circle();
    ASSERT_EQ(N_gprcew(circle.get(), 0.5, -1.0, 3.0), 0);
    const ControlPoint *P = circle.get()->pol->Pw;
    EXPECT_NEAR(P[0].w, 0.5, 1e-14);
    EXPECT_NEAR(P[8].w, 0.5, 1e-14);
    EXPECT_EQ(circle.get()->knt->U[0], -1.0);
    EXPECT_EQ(circle.get()->knt->U[11], 3.0);
    for (int k = 0; k <= 80; ++k) EXPECT_NEAR(norm3(at(circle.get(), -1.0 + k / 20.0)), 1.0, 1e-14);
    expect_point_near(at(circle.get(), 3.0), Point{1, 0, 0}, 1e-15);
}

TEST_F(CurveReparam, EndWeightRefusals) {
    TestCurve circle = unit_circle();
    const std::vector<double> before = curve_bits(circle.get());
    for (double w : {0.0, -1.0, WMIN / 2, WMAX * 2, std::nan("")}) {
        EXPECT_EQ(N_gprcew(circle.get(), w, 0.0, 1.0), 1);
        expect_error(KW_ERR_WEIGHT, "N_GPRCEW");
    }
    EXPECT_EQ(N_gprcew(circle.get(), 1.0, 1.0, 1.0), 1);
    expect_error(KW_ERR_ARGUMENT, "N_GPRCRR");
    EXPECT_EQ(N_gprcew(circle.get(), 1.0, 2.0, 1.0), 1);
    expect_error(KW_ERR_ARGUMENT, "N_GPRCRR");
    EXPECT_EQ(curve_bits(circle.get()), before);
    // A non-rational curve is left alone.
    TestCurve C = clamped_cubic(5);
    const std::vector<double> plain = curve_bits(C.get());
    EXPECT_EQ(N_gprcew(C.get(), 2.0, 0.0, 5.0), 0);
    EXPECT_EQ(curve_bits(C.get()), plain);

    const long points = for_each_heap_failure([&](AllocationStack *) {
        const bool failed = N_gprcew(circle.get(), 2.0, 0.0, 2.0) == 1;
        if (failed) {
            EXPECT_EQ(curve_bits(circle.get()), before);
        }
        return failed;
    });
    EXPECT_GT(points, 2);
}

}  // namespace
