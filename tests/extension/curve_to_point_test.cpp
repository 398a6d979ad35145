// Curve extension to a point: the curve ends at the target, keeps its old
// range, and joins smoothly (first derivative for the tangent arc,
// derivatives 1..p-1 for the continued polynomial).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;

// A zigzag with y alternating between 0 and 0.3, so neighbouring points are all the same distance
// apart, about 1.044. With evenly spaced interior knots this gives the uniform case below.
std::vector<ControlPoint> line_points(int count) {
    std::vector<ControlPoint> P;
    for (int i = 0; i < count; ++i) P.push_back(kwtest::plain_point(i, 0.3 * (i % 2), 0));
    return P;
}

// Each case appends one segment at the end of a degree 1 curve and checks the end knot it gets. In
// the first case the target is about 6.17 from (3, 0.3), nearly six segment lengths, yet the knot
// moves only from 3 to 4. In the single-segment case distance 1 against length 2 gives 1 + 1/2 =
// 1.5.
TEST(CurveToPoint, DegreeOneKnotSteps) {
    struct Case {
        std::vector<ControlPoint> P;
        std::vector<double> U;
        Point target;
        double last;  // the new end knot
    } cases[] = {
        // Uniform knots: the spacing wins, also for a target on the end point.
        {line_points(4), {0, 0, 1, 2, 3, 3}, Point{7, 5, 0}, 4.0},
        {line_points(4), {0, 0, 1, 2, 3, 3}, Point{3, 0.3, 0}, 4.0},
        // A single segment of length 2, target at distance 1: half the span.
        {{kwtest::plain_point(0, 0, 0), kwtest::plain_point(2, 0, 0)}, {0, 0, 1, 1}, Point{3, 0, 0}, 1.5},
        // The target on the end point: the knot step floor.
        {{kwtest::plain_point(0, 0, 0), kwtest::plain_point(2, 0, 0)}, {0, 0, 1, 1}, Point{2, 0, 0},
         1.0 + 1e-6},
    };
    for (Case &k : cases) {
        TestCurve in(k.P, 1, k.U);
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcp(in.get(), k.target, 2, 7, &out, e, f), 0);
        EXPECT_EQ(out.pol->n, in.get()->pol->n + 1);
        EXPECT_NEAR(last_knot(&out), k.last, 1e-15);
        // The knot vector must still pass the degree 1 check when the step is only 1e-6, the
        // smallest in the table.
        EXPECT_EQ(E_kntdef(out.knt, 1, "TEST"), 0);
        kwtest::expect_point_near(reference_point(&out, last_knot(&out), 2), k.target, 1e-12);
        // Only the old knot range is compared, since the added segment has no counterpart in the
        // input.
        EXPECT_LT(kwtools::curve_deviation(&out, in.get(), 0, last_knot(in.get())), 1e-15);
    }
}

// A cubic with a simple knot next to each end.
TestCurve open_cubic() { return planar_cubic(); }

// Runs the same check at both ends of the cubic, with a target out of the curve's plane and one in
// it. End 1 extends before the first knot, end 2 after the last.
TEST(CurveToPoint, TangentArcEndsOnTheTargetWithTheEndSpeed) {
    const Point targets[] = {Point{6, 1, 0.5}, Point{5.5, -1, 0}};
    for (short end : {1, 2})
        for (const Point &T0 : targets) {
            TestCurve in = open_cubic();
            Curve *c = in.get();
            // The targets are written for the end at x = 5. For the start, x becomes 5 - x, so 6
            // turns into -1 and 5.5 into -0.5, which lies beyond the start at x = 0.
            const Point T = end == 1 ? Point{-T0.x + 5, T0.y, T0.z} : T0;
            Stack e, f;
            Curve out;
            U_inicur(&out);
            ASSERT_EQ(N_curxcp(c, T, end, 2, &out, e, f), 0);
            const double joint = end == 1 ? 0.0 : 1.0;
            const double tip = end == 1 ? first_knot(&out) : last_knot(&out);
            // At the new tip the curve exists on one side only, so the first knot is evaluated
            // from the right (1) and the last from the left (2).
            kwtest::expect_point_near(reference_point(&out, tip, end == 1 ? 1 : 2), T, 1e-12);
            // Whole derivative vectors are compared, so the speed must match across the joint as
            // well as the direction.
            kwtest::expect_point_near(derivative(&out, joint, 1), derivative(&out, joint, 2), 1e-8);
            const std::vector<double> U = kwtools::knots_of(&out);
            // A knot of multiplicity 3 in a cubic guarantees only that the position is continuous.
            // The equal derivatives checked above therefore depend on where the new control points
            // lie, not on the knots.
            EXPECT_EQ(std::count(U.begin(), U.end(), joint), 3);
            EXPECT_LT(kwtools::curve_deviation(&out, c, 0, 1), 1e-12);
        }
}

TEST(CurveToPoint, TangentArcSpecialTargets) {
    TestCurve in = open_cubic();
    Curve *c = in.get();
    // Evaluated from the left at the end knot: D[0] is the end point and D[1] the first derivative
    // there, from which the targets below are built.
    Point D[2];
    ASSERT_EQ(N_curder(c, 1.0, 2, 1, D), 0);
    const Point E = D[0], t = unit(D[1]);
    Stack e, f;
    {  // straight ahead: a straight piece
        Curve out;
        U_inicur(&out);
        const Point T = kwtest::add(E, scale(2.0, t));
        ASSERT_EQ(N_curxcp(c, T, 2, 2, &out, e, f), 0);
        // Starts at the old last control point, which stays on the curve as the joint. As t has
        // unit length, the norm of the cross product is the distance of each point from the end
        // tangent line.
        for (long i = c->pol->n; i <= out.pol->n; ++i)
            EXPECT_LT(norm3(cross3(sub(euclid_of(&out, i), E), t)), 1e-12) << i;
    }
    // Targets that allow no arc: one straight behind the end, and the end point itself, whose
    // offset from the end has zero length and so no direction. Each must give status 1 with its
    // own code and routine name.
    struct Bad {
        Point T;
        long code;
        const char *name;
    } bad[] = {{kwtest::add(E, scale(-1.0, t)), 14, "N_CURXCP"}, {E, 17, "G_VECNOR"}};
    for (const Bad &k : bad) {
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_curxcp(c, k.T, 2, 2, &out, e, f), 1);
        expect_error(k.code, k.name);
    }
    {  // neither the foot nor the bisector point ahead: 0.2 |T - E| ahead
        TestCurve quad({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 1, 0),
                        kwtest::plain_point(2, 1, 0)},
                       2, {0, 0, 0, 1, 1, 1});
        // Both the foot of T on the tangent line and the point of that line equidistant from T and
        // the end are (1, 1), one unit behind the end.
        const Point T{1, 2, 0};  // behind and to the side of the end (2, 1) heading +x
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcp(quad.get(), T, 2, 2, &out, e, f), 0);
        const double d = dist3(T, Point{2, 1, 0});
        // Control point 3 is the first one after the joint. Here d is the square root of 2, so it
        // is expected at x = 2 + 0.283, on the tangent line.
        kwtest::expect_point_near(euclid_of(&out, 3), Point{2 + 0.2 * d, 1, 0}, 1e-12);
    }
}

// Kind 4 adds one control point and one knot. The end knot 1 drops from multiplicity 4 to 1, and
// the new end knot takes over the clamping.
TEST(CurveToPoint, ContinuedPolynomialWithASimpleJoint) {
    TestCurve in = open_cubic();
    Curve *c = in.get();
    const Point T{6.5, -0.5, 0};
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curxcp(c, T, 2, 4, &out, e, f), 0);
    EXPECT_EQ(out.pol->n, c->pol->n + 1);
    EXPECT_EQ(out.knt->m, c->knt->m + 1);
    const std::vector<double> U = kwtools::knots_of(&out);
    EXPECT_EQ(std::count(U.begin(), U.end(), 1.0), 1);
    kwtest::expect_point_near(reference_point(&out, last_knot(&out), 2), T, 1e-12);
    // A simple knot in a cubic keeps derivatives 1 and 2 continuous but lets the third jump, so
    // the loop stops at 2.
    for (int order = 1; order <= 2; ++order)
        kwtest::expect_point_near(derivative(&out, 1.0, 1, order), derivative(&out, 1.0, 2, order),
                                  1e-7);
    EXPECT_LT(kwtools::curve_deviation(&out, c, 0, 1), 1e-9);
}

TEST(CurveToPoint, ContinuedPolynomialParameterLengthByDegree) {
    // The factor f shrinks as the degree p grows. Each curve is a single polynomial segment on the
    // knots 0 to 2.
    struct Case {
        short p;
        double f;
    } cases[] = {{2, 0.9}, {3, 0.6}, {7, 0.3}};
    for (const Case &k : cases) {
        std::vector<ControlPoint> P;
        for (int i = 0; i <= k.p; ++i) P.push_back(kwtest::plain_point(i, std::sin(0.7 * i), 0));
        std::vector<double> U(k.p + 1, 0.0);
        U.insert(U.end(), k.p + 1, 2.0);
        TestCurve in(P, k.p, U);
        const Point T{k.p + 2.0, 0.5, 0};
        const Point E = euclid_of(in.get(), k.p), Q = euclid_of(in.get(), 0);
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcp(in.get(), T, 2, 4, &out, e, f), 0) << k.p;
        // The added parameter length is f times the distance to the target, scaled by knot span
        // over chord. For degree 2 the distance is about 2.058 and the chord about 2.230, so the
        // end knot moves by 0.9 * 2.058 * 2 / 2.230, about 1.66.
        EXPECT_NEAR(last_knot(&out) - 2.0, k.f * dist3(T, E) * 2.0 / dist3(E, Q), 1e-12) << k.p;
        kwtest::expect_point_near(reference_point(&out, last_knot(&out), 2), T, 1e-10);
    }
    // The step floor: a target next to the end point.
    TestCurve in = open_cubic();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    // The target is the start point itself, so a length proportional to distance would be zero and
    // the new knot would coincide with the old one. The floor puts it at -1e-6 instead.
    ASSERT_EQ(N_curxcp(in.get(), reference_point(in.get(), 0.0), 1, 4, &out, e, f), 0);
    EXPECT_NEAR(first_knot(&out), -1e-6, 1e-18);
}

TEST(CurveToPoint, FlatCurvesStayFlatOrRise) {
    TestCurve in({ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, ControlPoint{1, 1, KW_ABSENT_Z, KW_ABSENT_W},
                  ControlPoint{2, 0.5, KW_ABSENT_Z, KW_ABSENT_W}, ControlPoint{3, 1, KW_ABSENT_Z, KW_ABSENT_W}},
                 3, {0, 0, 0, 0, 1, 1, 1, 1});
    // A target with z = 0 must leave the points 2-D. With z = 1 every control point has to carry a
    // z, and the old ones checked here get exactly 0.0.
    for (short kind : {2, 4}) {
        Stack e, f;
        Curve flat, risen;
        U_inicur(&flat);
        U_inicur(&risen);
        ASSERT_EQ(N_curxcp(in.get(), Point{4, 2, 0}, 2, kind, &flat, e, f), 0);
        for (long i = 0; i <= flat.pol->n; ++i) EXPECT_EQ(flat.pol->Pw[i].wz, KW_ABSENT_Z) << i;
        ASSERT_EQ(N_curxcp(in.get(), Point{4, 2, 1}, 2, kind, &risen, e, f), 0);
        for (long i = 0; i <= risen.pol->n; ++i) EXPECT_NE(risen.pol->Pw[i].wz, KW_ABSENT_Z) << i;
        for (long i = 0; i <= 2; ++i) EXPECT_EQ(risen.pol->Pw[i].wz, 0.0) << i;
        kwtest::expect_point_near(reference_point(&risen, last_knot(&risen), 2), Point{4, 2, 1}, 1e-12);
    }
}

TEST(CurveToPoint, RefusedInputsAndInPlaceFailures) {
    TestCurve in = open_cubic();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    // Kind 5 is refused with code 13, although the curve and target are usable.
    EXPECT_EQ(N_curxcp(in.get(), Point{6, 0, 0}, 2, 5, &out, e, f), 1);
    expect_error(13, "N_CURXCP");
    TestCurve bad = open_cubic();
    // The cubic has 6 control points and 10 knots, so m should be 5 + 3 + 1 = 9. A value of 10
    // breaks that relation and must be refused before the result is touched.
    bad.get()->knt->m = 10;
    EXPECT_EQ(N_curxcp(bad.get(), Point{6, 0, 0}, 2, 2, &out, e, f), 1);
    expect_error(1, "N_CURXCP");
    EXPECT_TRUE(U_iscurn(&out));
    // The curve is both input and result, so a failed heap request at any step must leave it
    // bit-identical. es is the stack the curve was copied on, while fs is separate.
    for (short kind : {2, 4})
        expect_in_place_heap_failures(in.get(), [&](Curve *c, AllocationStack *es) {
            Stack fs;
            return N_curxcp(c, Point{6, 1, 0}, 1, kind, c, es, fs);
        });
    // Weights beyond a lowered WMAX: error 5, the input as it was.
    TestCurve rational = rational_segment(2.0);
    Stack es;
    Curve c = copy_on(rational.get(), es);
    // Taken before the call, because c is overwritten in place if the call succeeds.
    const CurveSnapshot before(&c);
    const double saved = WMAX;
    // WMAX is global. The weights of 2 exceed 1.5, and the saved value is put back right after the
    // call so that later tests see the usual limit.
    WMAX = 1.5;
    EXPECT_EQ(N_curxcp(&c, Point{4, -1, 1}, 2, 4, &c, es, es), 1);
    WMAX = saved;
    expect_error(5, "N_CURXCP");
    EXPECT_TRUE(before.unchanged(&c));
}

}  // namespace
