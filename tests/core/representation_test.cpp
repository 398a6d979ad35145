// In-place representation changes: marker switches, normalisation of equal
// weights and planar curves, knot mapping, the u/v exchange and making a
// family of curves or surfaces uniform.
#include "record_samples.h"

namespace {

using kwtest::kNoW;
using kwtest::kNoZ;
using kwtest::same_bits;
using kwtest::StackTest;

// Gives the location of a point independent of how its weight is stored, so positions can be
// compared before and after a weight is removed.
Point euclid(const ControlPoint &P) {
    Point e;
    A_euclid(P, &e);
    return e;
}

class RepresentationTest : public StackTest {};

// Covers the weight step on three curves: exactly equal weights, weights equal within the
// tolerance, and weights too far apart. A surface with equal weights follows.
TEST_F(RepresentationTest, EqualWeightsAreDroppedAndThePointsKept) {
    // Euclidean points (1, 2, 3), (4, 5, 6), (7, 8, 9) under weight 2.
    Curve c = kwtest::make_curve(&stack, {{2, 4, 6, 2}, {8, 10, 12, 2}, {14, 16, 18, 2}}, 2);
    // Flag 0 still drops equal weights; it only leaves out the change to 2D.
    U_currpr(&c, 0);
    EXPECT_EQ(U_iscurr(&c), 0);
    const double expected[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.pol->Pw[i].wx, expected[i][0]);
        EXPECT_EQ(c.pol->Pw[i].wy, expected[i][1]);
        EXPECT_EQ(c.pol->Pw[i].wz, expected[i][2]);
        EXPECT_EQ(c.pol->Pw[i].w, kNoW);
    }

    // Weights equal within WTOL but not exactly: every point is divided by
    // its own weight, so the Euclidean points stay where they were.
    Curve near =
        kwtest::make_curve(&stack, {{1, 1, 1, 1}, {2.001, 0, 1.0005, 1.0005}, {3, 3, 3, 1}}, 2);
    // The curve is changed in place, so its Euclidean points have to be saved first. The middle
    // one is 2.001 / 1.0005 = 2, whereas division by a common weight of 1 would leave 2.001.
    Point before[3];
    for (int i = 0; i < 3; ++i) before[i] = euclid(near.pol->Pw[i]);
    U_currpr(&near, 1);
    EXPECT_EQ(U_iscurr(&near), 0);
    for (int i = 0; i < 3; ++i) {
        // The expected values come from a division, so a few units of rounding in the last place
        // are accepted.
        EXPECT_DOUBLE_EQ(near.pol->Pw[i].wx, before[i].x);
        EXPECT_DOUBLE_EQ(near.pol->Pw[i].wy, before[i].y);
        EXPECT_DOUBLE_EQ(near.pol->Pw[i].wz, before[i].z);
    }

    // A weight of 1.01 beside 1 is outside the tolerance that accepted 1.0005 above, so the curve
    // must stay rational with its coordinates as stored.
    Curve spread =
        kwtest::make_curve(&stack, {{1, 1, 1, 1}, {1.01, 1.01, 1.01, 1.01}, {1, 0, 0, 1}}, 2);
    U_currpr(&spread, 1);
    EXPECT_EQ(U_iscurr(&spread), 1);
    EXPECT_EQ(spread.pol->Pw[1].wx, 1.01);  // untouched

    // A surface with all weights 4 is stored non-rational at the same points.
    Surface s = kwtest::make_surface(&stack, 1, 2, 1, 1, [](long i, long j) {
        // Dividing by 4 turns entry (i, j) into the point (i, j), so Pw[1][2] becomes (1, 2). The
        // absent z is a marker and must come through undivided.
        return ControlPoint{4.0 * i, 4.0 * j, kNoZ, 4};
    });
    U_surrpr(&s);
    EXPECT_EQ(U_issurr(&s), 0);
    EXPECT_EQ(s.net->Pw[1][2].wx, 1);
    EXPECT_EQ(s.net->Pw[1][2].wy, 2);
    EXPECT_EQ(s.net->Pw[1][2].wz, kNoZ);
}

// Removing z needs both flag 1 and a z of exactly zero in the points: the last case shows that
// even 1e-15 keeps the curve in 3D.
TEST_F(RepresentationTest, PlanarCurvesBecome2DOnlyWithFlag1) {
    struct Case {
        short flag;
        double z1;
        bool becomes_2d;
    } cases[] = {{1, 0.0, true}, {0, 0.0, false}, {2, 0.0, false}, {1, 1e-15, false}};
    for (const Case &k : cases) {
        Curve c =
            kwtest::make_curve(&stack, {{0, 0, 0, kNoW}, {1, 1, k.z1, kNoW}, {2, 0, 0, kNoW}}, 2);
        U_currpr(&c, k.flag);
        EXPECT_EQ(U_iscur3(&c), k.becomes_2d ? 0 : 1) << "flag " << k.flag << " z " << k.z1;
        EXPECT_EQ(c.pol->Pw[1].wy, 1);
    }
    // Weights 2 and z 0: both steps apply.
    Curve r = kwtest::make_curve(&stack, {{2, 0, 0, 2}, {4, 2, 0, 2}}, 1);
    // The second point (4, 2, 0) under weight 2 ends as (2, 1), with neither a weight nor a z
    // left.
    U_currpr(&r, 1);
    EXPECT_EQ(U_iscurr(&r), 0);
    EXPECT_EQ(U_iscur3(&r), 0);
    EXPECT_EQ(r.pol->Pw[1].wx, 2);
    EXPECT_EQ(r.pol->Pw[1].wy, 1);
}

// The marker switches overwrite one field per point and leave the other coordinates alone, unlike
// U_cureuc and U_sureuc, which divide by the weight.
TEST_F(RepresentationTest, MarkerSwitchesStoreValuesOnly) {
    Curve c = kwtest::make_curve(&stack, {{2, 4, kNoZ, 2}, {3, 1, kNoZ, 0.5}}, 1);
    U_cur2t3(&c);
    EXPECT_EQ(c.pol->Pw[1].wz, 0);
    EXPECT_EQ(c.pol->Pw[1].wx, 3);
    EXPECT_EQ(c.pol->Pw[1].w, 0.5);
    U_cur3t2(&c);
    EXPECT_EQ(c.pol->Pw[0].wz, kNoZ);
    // Since nothing is divided, the first point, which stood for x = 2 / 2 = 1, now stands for x =
    // 2. Callers that need the shape kept must use the Euclidean form.
    U_currnr(&c);
    EXPECT_EQ(c.pol->Pw[0].w, kNoW);
    EXPECT_EQ(c.pol->Pw[0].wx, 2);  // no division
    U_curnrr(&c);
    EXPECT_EQ(c.pol->Pw[1].w, 1);
    EXPECT_EQ(c.pol->Pw[1].wy, 1);

    // The Euclidean form: rational points divided (z marker kept), a
    // non-rational point left as it is.
    Curve e = kwtest::make_curve(&stack, {{2, 4, kNoZ, 2}, {6, 3, kNoZ, 3}}, 1);
    // The points become (1, 2) and (2, 1), each divided by its own weight of 2 or 3.
    U_cureuc(&e);
    EXPECT_EQ(e.pol->Pw[0].wx, 1);
    EXPECT_EQ(e.pol->Pw[0].wy, 2);
    EXPECT_EQ(e.pol->Pw[0].wz, kNoZ);
    EXPECT_EQ(e.pol->Pw[1].w, kNoW);
    // Kept for a bitwise comparison: a second conversion must find no weight and change nothing,
    // so the call can be repeated.
    const ControlPoint kept = e.pol->Pw[1];
    U_cureuc(&e);
    EXPECT_TRUE(same_bits(e.pol->Pw[1], kept));

    Surface s = kwtest::make_surface(&stack, 1, 1, 1, 1, [](long i, long j) {
        return ControlPoint{3.0 * i, 3.0 * j, 3, 3};
    });
    U_sureuc(&s);
    EXPECT_EQ(s.net->Pw[1][1].wx, 1);
    EXPECT_EQ(s.net->Pw[1][1].wz, 1);
    EXPECT_EQ(s.net->Pw[1][1].w, kNoW);
    // Weight 1 leaves the coordinates valid as they are: Pw[0][1] was (0, 3) under weight 3 and
    // keeps y = 1.
    U_surnrr(&s);
    EXPECT_EQ(s.net->Pw[0][1].w, 1);
    EXPECT_EQ(s.net->Pw[0][1].wy, 1);
    U_surrnr(&s);
    EXPECT_EQ(s.net->Pw[1][0].w, kNoW);
}

TEST_F(RepresentationTest, KnotsMappedOntoAnInterval) {
    // Six points of degree 3 need m = 5 + 3 + 1 = 9, so ten knots, with each end value repeated
    // four times.
    const std::vector<double> K = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    std::vector<ControlPoint> P(6, ControlPoint{0, 0, 0, kNoW});
    Curve c = kwtest::make_curve(&stack, P, 3, K);
    // Bits are compared, since a round trip through the scaling formula could disturb the last
    // digits even when the interval is the same.
    U_curkts(&c, Interval{0, 3});  // its own range: nothing changes
    for (int e = 0; e <= 9; ++e) EXPECT_TRUE(same_bits(c.knt->U[e], K[e]));
    U_curkts(&c, Interval{0, 1});
    const double expected[10] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    for (int e = 0; e <= 9; ++e) EXPECT_DOUBLE_EQ(c.knt->U[e], expected[e]) << e;

    // Onto [-2, 6]: end runs exact, interior spacing kept.
    U_curkts(&c, Interval{-2, 6});
    // The repeated end knots are compared exactly: a run that differed by rounding would no longer
    // be one knot of full multiplicity, nor sit on the interval end.
    for (int e = 0; e <= 3; ++e) EXPECT_EQ(c.knt->U[e], -2);
    for (int e = 6; e <= 9; ++e) EXPECT_EQ(c.knt->U[e], 6);
    // The knots are 1/3 and 2/3 after the previous mapping, and the new interval is 8 long, so
    // they land at -2 + 8/3 and -2 + 16/3.
    EXPECT_DOUBLE_EQ(c.knt->U[4], -2 + 8.0 / 3);
    EXPECT_DOUBLE_EQ(c.knt->U[5], -2 + 16.0 / 3);

    CurveFunction f = kwtest::make_function(&stack, {1, 2, 3, 4}, 1);  // knots 0 0 1/3 2/3 1 1
    // The interval has length 3, so the knot 1/3 goes to 10 + 3 * 1/3 = 11.
    U_cfnkts(&f, Interval{10, 13});
    const double fk[6] = {10, 10, 11, 12, 13, 13};
    for (int e = 0; e <= 5; ++e) EXPECT_DOUBLE_EQ(f.knt->U[e], fk[e]) << e;
}

TEST_F(RepresentationTest, SurfaceKnotsMappedPerDirection) {
    auto point = [](long i, long j) { return ControlPoint{1.0 * i, 1.0 * j, 0, kNoW}; };
    // u knots 0 0 0.5 1 1 (p 1, n 2), v knots 0 0 0 1 1 1 (q 2, m 2).
    struct Case {
        // Direction 1 maps u, 2 maps v and 3 maps both. The values 0 and 4 lie just outside that
        // range and must leave both knot vectors alone.
        short direction;
        bool u_moves, v_moves;
    } cases[] = {
        {1, true, false}, {2, false, true}, {3, true, true}, {0, false, false}, {4, false, false}};
    // The u interval comes first, 2 to 4, then v, -1 to 1. The middle u knot 0.5 therefore moves
    // to 2 + 0.5 * 2 = 3.
    const ParameterRectangle R{2, 4, -1, 1};
    for (const Case &k : cases) {
        // Built again for every case, because the mapping works in place and would carry over to
        // the next direction.
        Surface s = kwtest::make_surface(&stack, 2, 2, 1, 2, point);
        U_surkts(&s, k.direction, R);
        EXPECT_EQ(s.uknt->U[2], k.u_moves ? 3.0 : 0.5) << k.direction;
        EXPECT_EQ(s.uknt->U[4], k.u_moves ? 4.0 : 1.0) << k.direction;
        EXPECT_EQ(s.vknt->U[0], k.v_moves ? -1.0 : 0.0) << k.direction;
        // The upper v limit is 1 both before and after the mapping, so this holds for every
        // direction; the start knot is what shows whether v moved.
        EXPECT_EQ(s.vknt->U[5], 1.0);

        SurfaceFunction g = kwtest::make_surface_function(
            &stack, 2, 2, 1, 2, [](long i, long j) { return 1.0 * i * j; });
        U_sfnkts(&g, k.direction, R);
        EXPECT_EQ(g.uknt->U[2], k.u_moves ? 3.0 : 0.5) << k.direction;
        EXPECT_EQ(g.vknt->U[2], k.v_moves ? -1.0 : 0.0) << k.direction;
    }
}

TEST_F(RepresentationTest, SwapTwiceIsTheIdentity) {
    Surface s = kwtest::make_surface(&stack, 2, 3, 1, 2, [](long i, long j) {
        // The z value 100 * i + j is different for every (i, j) in this net, so a point stored at
        // the wrong place cannot pass for the right one.
        return ControlPoint{1.0 * i, 10.0 * j, 100.0 * i + j, 1.0 + 0.5 * j};
    });
    // The swap rewrites s in place, so a separate copy is needed to compare the points with.
    Surface original;
    U_inisur(&original);
    ASSERT_EQ(U_surcop(&s, &original, &stack), 0);
    KnotVector *uk = s.uknt;
    KnotVector *vk = s.vknt;
    ControlNet *net = s.net;
    // Taken after the copy, so the blocks of `original` belong to the baseline and only the swap
    // can change the sum.
    const long blocks =
        kwtest::list_length(stack, KW_LIST_C2D) + kwtest::list_length(stack, KW_LIST_C1D);

    ASSERT_EQ(U_swapuv(&s, &stack), 0);
    EXPECT_EQ(s.net, net);  // the same net record, refilled
    EXPECT_EQ(s.net->n, 3);
    EXPECT_EQ(s.net->m, 2);
    EXPECT_EQ(s.p, 2);
    EXPECT_EQ(s.q, 1);
    EXPECT_EQ(s.uknt, vk);  // knot records exchanged, not copied
    EXPECT_EQ(s.vknt, uk);
    // The loops run over the old index ranges; old entry (i, j) must now be found at (j, i).
    for (long i = 0; i <= 2; ++i)
        for (long j = 0; j <= 3; ++j)
            EXPECT_TRUE(same_bits(s.net->Pw[j][i], original.net->Pw[i][j]));
    // The old net left the stack: the block count is unchanged.
    EXPECT_EQ(kwtest::list_length(stack, KW_LIST_C2D) + kwtest::list_length(stack, KW_LIST_C1D),
              blocks);

    ASSERT_EQ(U_swapuv(&s, &stack), 0);
    EXPECT_EQ(s.uknt, uk);
    EXPECT_EQ(s.vknt, vk);
    EXPECT_EQ(s.p, 1);
    EXPECT_EQ(s.q, 2);
    // These stop the test on a mismatch, because the loops below index the net by these sizes.
    ASSERT_EQ(s.net->n, 2);
    ASSERT_EQ(s.net->m, 3);
    for (long i = 0; i <= 2; ++i)
        for (long j = 0; j <= 3; ++j)
            EXPECT_TRUE(same_bits(s.net->Pw[i][j], original.net->Pw[i][j]));
}

TEST_F(RepresentationTest, SwapAllocationFailureLeavesTheSurface) {
    Surface s = kwtest::make_surface(&stack, 1, 2, 1, 1, [](long i, long j) {
        return ControlPoint{1.0 * i, 1.0 * j, 0, kNoW};
    });
    // The row table is remembered so that a failed swap can be shown to have left the points in
    // their old storage.
    ControlPoint **rows = s.net->Pw;
    const long points = kwtest::for_each_heap_failure(
        [&](AllocationStack *other) {
            // The surface lives on the fixture's stack, while the new net is requested from the
            // helper's stack, so the failing requests concern the swap only.
            const bool failed = U_swapuv(&s, other) == 1;
            if (failed) {
                EXPECT_EQ(s.net->Pw, rows);
                EXPECT_EQ(s.net->n, 1);
                EXPECT_EQ(s.p, 1);
                EXPECT_EQ(s.net->Pw[1][2].wy, 2);
            }
            // The last round succeeds with the new net on a stack that is
            // released after it: the surface is not read again.
            return failed;
        },
        [](long) { EXPECT_TRUE(kwtest::reported(15, "S_GETC2D")) << NERR.name; });
    // Without at least one failing round, the checks above would never have run.
    EXPECT_GT(points, 0);
}

TEST_F(RepresentationTest, FamiliesMadeUniform) {
    // Each curve has what the other lacks: this one has weights but no z, the next has z but no
    // weights.
    Curve flat_rational = kwtest::make_curve(&stack, {{0, 0, kNoZ, 2}, {2, 2, kNoZ, 1}}, 1);
    Curve solid_plain = kwtest::make_curve(&stack, {{0, 0, 5, kNoW}, {1, 1, 6, kNoW}}, 1);
    Curve *pair[2] = {&flat_rational, &solid_plain};
    // The second argument is the highest index of the pointer array, so 1 means two curves.
    U_makcco(pair, 1);
    EXPECT_EQ(flat_rational.pol->Pw[1].wz, 0);  // gains z = 0
    EXPECT_EQ(flat_rational.pol->Pw[0].w, 2);
    EXPECT_EQ(solid_plain.pol->Pw[1].w, 1);  // gains weight 1
    EXPECT_EQ(solid_plain.pol->Pw[1].wz, 6);

    Curve a = kwtest::make_curve(&stack, {{0, 0, kNoZ, kNoW}, {1, 0, kNoZ, kNoW}}, 1);
    Curve b = kwtest::make_curve(&stack, {{0, 1, kNoZ, kNoW}, {1, 1, kNoZ, kNoW}}, 1);
    Curve *plain[2] = {&a, &b};
    // Neither curve has a z or a weight, so there is nothing to even out and both keep their
    // markers.
    U_makcco(plain, 1);
    EXPECT_EQ(a.pol->Pw[1].wz, kNoZ);
    EXPECT_EQ(b.pol->Pw[0].w, kNoW);

    auto plain_point = [](long i, long j) { return ControlPoint{1.0 * i, 1.0 * j, 0, kNoW}; };
    Surface s1 = kwtest::make_surface(&stack, 1, 1, 1, 1, plain_point);
    Surface s2 = kwtest::make_surface(&stack, 1, 1, 1, 1, plain_point);
    Surface *surfaces[2] = {&s1, &s2};
    U_maksco(surfaces, 1);
    EXPECT_EQ(s1.net->Pw[1][1].w, kNoW);
    // This single weight is enough to turn s2 rational, although its other points carry the
    // marker. The second call must then give s1 weights of 1 without replacing the 3.
    s2.net->Pw[0][0].w = 3;  // s2 counts as rational now
    U_maksco(surfaces, 1);
    EXPECT_EQ(s1.net->Pw[1][1].w, 1);
    EXPECT_EQ(s2.net->Pw[0][0].w, 3);
}

}  // namespace
