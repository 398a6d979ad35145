// Moving a curve end point (the end lands on the new point, the curve is
// unchanged beyond the limit and smooth at it) and aligning a curve with a
// frame (the Frenet frame lands on the axes, distances are kept).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <iterator>
#include <limits>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;

// The z of 0.3 takes the moved end out of the z = 0 plane, so a curve stored without z has to gain
// one.
const Point kNewPoint{-0.5, 0.7, 0.3};
// Fills the point argument of N_curmep in modes 1 to 3; the mode 0 call passes a real target
// instead.
const Point kNoPoint{0, 0, 0};

// The knots of out that the input lacks (one copy each).
std::vector<double> new_knots(const Curve *in, const Curve *out) {
    // Both knot lists are sorted, as set_difference requires, and repeated values count by copies:
    // two copies in out against none in the input give two entries. Values are compared exactly,
    // so an old knot that came back changed by rounding would also show up as new.
    std::vector<double> extra, a = kwtools::knots_of(in), b = kwtools::knots_of(out);
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(extra));
    return extra;
}

struct MoveCase {
    // 1 moves the start of the curve, 2 its end.
    short end;
    double ul;  // mode 3 limit
    short option;
    // The degree that the option is expected to give on a cubic: option 1 gives 2, options 0 and 5
    // give 3.
    int q;  // displacement degree
};

class EndMove : public ::testing::TestWithParam<MoveCase> {};

// Runs N_curmep in mode 3, where the limit is given directly as a parameter. The last argument of
// reference_point and derivative picks the side: 1 takes the span to the right, 2 the span to the
// left, so the start is read with 1 and the end with 2.
TEST_P(EndMove, EndLandsAndTheRestStays) {
    const MoveCase k = GetParam();
    const bool start = k.end == 1;
    TestCurve in = planar_cubic();
    Curve *c = in.get();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curmep(c, k.end, kNewPoint, k.ul, 3, kNoPoint, k.option, &out, e, f), 0);
    kwtest::expect_point_near(reference_point(&out, start ? 0.0 : 1.0, start ? 1 : 2), kNewPoint,
                              1e-12);
    // Unchanged beyond the limit.
    const double lo = start ? k.ul : 0.0, hi = start ? 1.0 : k.ul;
    EXPECT_LT(kwtools::curve_deviation(&out, c, lo, hi), 1e-12);
    // C^(q-1) at the limit, which is no knot: derivatives from both sides.
    for (int order = 1; order < k.q; ++order)
        kwtest::expect_point_near(derivative(&out, k.ul, 1, order), derivative(&out, k.ul, 2, order),
                                  1e-8);
    // The order q jumps (the change is really confined).
    EXPECT_GT(dist3(derivative(&out, k.ul, 1, k.q), derivative(&out, k.ul, 2, k.q)), 1e-6);
    // A displacement of degree q inside a cubic needs the limit as a knot of multiplicity 3 - q +
    // 1. For q = 3 that is one new knot, for q = 2 it is two.
    EXPECT_EQ(new_knots(c, &out).size(), static_cast<size_t>(3 - k.q + 1));
}

// The limits stay off the existing knots, because a limit on a knot would need fewer insertions
// and the count in the test would no longer hold.
INSTANTIATE_TEST_SUITE_P(Cases, EndMove,
                         ::testing::Values(MoveCase{1, 0.5, 0, 3}, MoveCase{2, 0.45, 0, 3},
                                           MoveCase{1, 0.7, 1, 2}, MoveCase{2, 0.2, 5, 3}));

// The limit parameter is not returned, so it is recovered from the result: with option 0 on a
// cubic the limit is inserted once, and that single new knot is ul.
TEST(EndMoveLimits, ByLengthFractionAndNearestPoint) {
    TestCurve in = planar_cubic();
    Curve *c = in.get();
    const double L = polyline_length(c, 0, 1);
    struct Case {
        short end, mode;
        double value;
        // Measured from whichever end moves: for end 2 with fraction 0.4 it is the arc from ul to
        // 1, not from 0 to ul.
        double length;  // expected arc length from the moved end to ul
    } cases[] = {{1, 1, 0.3 * L, 0.3 * L}, {2, 2, 0.4, 0.4 * L}};
    for (const Case &k : cases) {
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curmep(c, k.end, kNewPoint, k.value, k.mode, kNoPoint, 0, &out, e, f), 0);
        const std::vector<double> extra = new_knots(c, &out);
        ASSERT_EQ(extra.size(), 1u);
        const double ul = extra[0];
        const double got = k.end == 1 ? polyline_length(c, 0, ul) : polyline_length(c, ul, 1);
        EXPECT_NEAR(got, k.length, 0.05 * k.length) << k.mode;
    }
    // Mode 0: the limit at the curve point nearest to a point on the curve.
    Stack e, f;
    Curve out;
    U_inicur(&out);
    const Point target = reference_point(c, 0.52);
    // The value 0.0 is accepted here, although modes 1 and 2 refuse it.
    ASSERT_EQ(N_curmep(c, 1, kNewPoint, 0.0, 0, target, 0, &out, e, f), 0);
    const std::vector<double> extra = new_knots(c, &out);
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_NEAR(extra[0], 0.52, 1e-6);
}

// The limit lies 4e-7 past the double knot, closer than the 1e-6 spacing kept on a unit range, so
// it moves onto 0.45. A quadratic displacement needs 3 - 2 + 1 = 2 copies there, which the knot
// already has, so the knot vector must come back identical. Without the snap, new knots would
// appear beside 0.45.
TEST(EndMoveLimits, SnapOntoADoubleKnotWithAQuadraticDisplacement) {
    TestCurve in = kwtools::cubic_with_double_knot();  // double knot 0.45
    Curve *c = in.get();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curmep(c, 2, kNewPoint, 0.45 + 4e-7, 3, kNoPoint, 1, &out, e, f), 0);
    EXPECT_EQ(kwtools::knots_of(&out), kwtools::knots_of(c));
    EXPECT_LT(kwtools::curve_deviation(&out, c, 0.0, 0.45), 1e-12);
    kwtest::expect_point_near(reference_point(&out, 1.0, 2), kNewPoint, 1e-12);
}

// A limit equal to the moved end would leave no interval to deform. It is pushed inside by 1e-6 of
// the unit range, so the curve changes only on [0, 1e-6].
TEST(EndMoveLimits, LimitAtTheMovedEndKnotIsKeptInside) {
    TestCurve in = planar_cubic();
    Curve *c = in.get();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curmep(c, 1, kNewPoint, 0.0, 3, kNoPoint, 0, &out, e, f), 0);
    const std::vector<double> extra = new_knots(c, &out);
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_DOUBLE_EQ(extra[0], 1e-6);
    EXPECT_LT(kwtools::curve_deviation(&out, c, 1e-6, 1.0), 1e-12);
}

// Option 5 gives a cubic displacement on a cubic, but here q stays at the curve's degree 2, so 2 -
// 2 + 1 = 1 knot is added and n grows by one.
TEST(EndMoveLimits, QuadraticKeepsItsDegreeAndFlatCurveRisesOnlyWhereMoved) {
    TestCurve in({ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, ControlPoint{1, 1, KW_ABSENT_Z, KW_ABSENT_W},
                  ControlPoint{2, 0.5, KW_ABSENT_Z, KW_ABSENT_W}, ControlPoint{3, 1, KW_ABSENT_Z, KW_ABSENT_W}},
                 2, {0, 0, 0, 0.5, 1, 1, 1});
    Curve *c = in.get();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curmep(c, 1, kNewPoint, 0.3, 3, kNoPoint, 5, &out, e, f), 0);
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.pol->n, c->pol->n + 1);  // 0.3 inserted once: q = 2
    // A stored z is all or nothing: once one control point leaves the plane, the others must hold
    // an explicit z too.
    for (long i = 0; i <= out.pol->n; ++i) EXPECT_NE(out.pol->Pw[i].wz, KW_ABSENT_Z) << i;
    kwtest::expect_point_near(reference_point(&out, 0.0), kNewPoint, 1e-12);
    for (int i = 0; i <= 10; ++i) {
        const double u = 0.3 + 0.7 * i / 10.0;
        // Exact zero is expected, since the points governing [0.3, 1] receive no displacement at
        // all. The last sample is u = 1, which has to be read from the left.
        EXPECT_EQ(reference_point(&out, u, i == 10 ? 2 : 1).z, 0.0) << u;
    }
    EXPECT_LT(kwtools::curve_deviation(&out, c, 0.3, 1.0), 1e-12);
}

TEST(EndMoveLimits, RefusedArguments) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        short mode;
        double value;
        // 14 marks an unknown mode or an unusable length or fraction, where a fraction must lie
        // strictly between 0 and 1. 6 marks a mode 3 parameter outside [0, 1], NaN and infinity
        // included.
        long code;
    } cases[] = {{4, 0.5, 14},  {-1, 0.5, 14}, {2, 1.0, 14},  {2, 0.0, 14}, {2, -0.2, 14},
                 {1, 0.0, 14},  {1, inf, 14},  {1, nan, 14},  {2, nan, 14}, {3, nan, 6},
                 {3, -0.1, 6},  {3, 1.5, 6},   {3, inf, 6}};
    for (const Case &k : cases) {
        TestCurve in = planar_cubic();
        Stack e, f;
        Curve out;
        U_inicur(&out);
        E_clrerr();
        EXPECT_EQ(N_curmep(in.get(), 1, kNewPoint, k.value, k.mode, kNoPoint, 0, &out, e, f), 1)
            << k.mode << " " << k.value;
        expect_error(k.code, "N_CURMEP");
    }
    TestCurve bad = planar_cubic();
    // Breaks the relation m = n + p + 1 between knots, points and degree.
    bad.get()->knt->m = 7;
    Stack e, f;
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_curmep(bad.get(), 1, kNewPoint, 0.5, 3, kNoPoint, 0, &out, e, f), 1);
    expect_error(1, "N_CURMEP");
}

TEST(EndMoveInPlace, ResultOwnedByTheInputStackAndHeapFailures) {
    TestCurve in = planar_cubic();
    {
        Stack e;
        Curve c = copy_on(in.get(), e);
        {
            // The work stack ends with this block, before the result is read, so anything in c
            // still placed on f would be lost by the checks below.
            Stack f;
            ASSERT_EQ(N_curmep(&c, 2, kNewPoint, 0.5, 3, kNoPoint, 1, &c, e, f), 0);
        }
        kwtest::expect_point_near(reference_point(&c, 1.0, 2), kNewPoint, 1e-12);
        EXPECT_LT(kwtools::curve_deviation(&c, in.get(), 0.0, 0.5), 1e-12);
    }
    expect_in_place_heap_failures(in.get(), [](Curve *c, AllocationStack *e) {
        Stack f;
        return N_curmep(c, 1, kNewPoint, 0.4, 2, kNoPoint, 1, c, e, f);
    });
    expect_heap_failures([&](AllocationStack *f) {
        Curve out;
        U_inicur(&out);
        return N_curmep(in.get(), 2, kNewPoint, 1.5, 1, kNoPoint, 1, &out, f, f);
    });
}

// ---- alignment -------------------------------------------------------------

TEST(CurveAlignment, FrenetFrameLandsOnTheAxesAndDistancesStay) {
    TestCurve in({ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, ControlPoint{1, 2, KW_ABSENT_Z, KW_ABSENT_W},
                  ControlPoint{3, 2.5, KW_ABSENT_Z, KW_ABSENT_W}, ControlPoint{4, 0.5, KW_ABSENT_Z, KW_ABSENT_W},
                  ControlPoint{5, 1, KW_ABSENT_Z, KW_ABSENT_W}},
                 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    Curve *c = in.get();
    // N_curali moves the curve in place, so the original points must be saved for the distance
    // comparison.
    std::vector<Point> before;
    for (long i = 0; i <= c->pol->n; ++i) before.push_back(euclid_of(c, i));
    const double u = 0.4;
    ASSERT_EQ(N_curali(c, u, Point{0, 0, 0}, UNITX, UNITY, UNITZ), 0);
    EXPECT_NE(c->pol->Pw[0].wz, KW_ABSENT_Z);
    kwtest::expect_point_near(reference_point(c, u), Point{0, 0, 0}, 1e-12);
    // Tangent along +x, bending towards +y, in the xy plane.
    const Point d1 = derivative(c, u, 1, 1), d2 = derivative(c, u, 1, 2);
    EXPECT_NEAR(d1.y, 0.0, 1e-12 * norm3(d1));
    EXPECT_GT(d1.x, 0.0);
    // The second derivative is a part along the tangent plus a part along the normal. With the
    // tangent on x, the sign of its y alone shows which way the curve bends.
    EXPECT_GT(d2.y, 0.0);
    for (long i = 0; i <= c->pol->n; ++i) EXPECT_NEAR(euclid_of(c, i).z, 0.0, 1e-12);
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t j = i + 1; j < before.size(); ++j)
            EXPECT_NEAR(dist3(euclid_of(c, i), euclid_of(c, j)), dist3(before[i], before[j]), 1e-12);
}

TEST(CurveAlignment, RefusedCurvesStayWhereTheyWere) {
    TestCurve line({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 1, 0)}, 1, {0, 0, 1, 1});
    // At u = 0.1 only the first four control points count, and they lie on the x axis. The first
    // two derivatives are then parallel and define no normal, although the fifth point bends the
    // curve after 0.5.
    TestCurve straight({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0, 0),
                        kwtest::plain_point(2, 0, 0), kwtest::plain_point(3, 0, 0),
                        kwtest::plain_point(3, 1, 0)},
                       3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    struct Case {
        TestCurve *curve;
        double u;
        long code;
        // The routine that raises the error, which is one working beneath N_curali rather than
        // N_curali itself.
        const char *name;
    } cases[] = {{&line, 0.5, 3, "N_CURFRE"}, {&straight, 0.1, 17, "G_VECNIP"}};
    for (const Case &k : cases) {
        const CurveSnapshot before(k.curve->get());
        E_clrerr();
        EXPECT_EQ(N_curali(k.curve->get(), k.u, Point{0, 0, 0}, UNITX, UNITY, UNITZ), 1);
        expect_error(k.code, k.name);
        EXPECT_TRUE(before.unchanged(k.curve->get()));
    }
}

TEST(CurveAlignment, HeapFailureLeavesThePoints) {
    TestCurve in = planar_cubic();
    const CurveSnapshot before(in.get());
    // The stack parameter is unnamed because N_curali takes none.
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        const short status = N_curali(in.get(), 0.3, Point{1, 2, 3}, UNITX, UNITY, UNITZ);
        // Only a failed run must leave the points alone; a successful one moves them.
        if (status) {
            EXPECT_TRUE(before.unchanged(in.get()));
        }
        return status == 1;
    });
}

}  // namespace
