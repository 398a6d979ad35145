// Surface reparametrisation and parameter queries: linear fractional maps
// keep every point, prescribed end weights keep the curve, control
// polyline lengths, and the parameter direction of a space vector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "queries/curve_records.h"
#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Runs the routines that change or query parametrisations and compares geometry before and after.
// Most tests keep an untouched twin or a snapshot of the raw numbers: a successful map is judged
// by evaluating old and new at matching parameters, a refused one by comparing the snapshot bit
// for bit. The same surface can be passed as input and output to work in place; otherwise an
// output is first initialised with U_inisur and used only until N_enurbs closes its
// AllocationStack. The arc length tests measure iso-curves by dense polylines and expect those
// lengths as the new knots.
Point curve_point(Curve *c, double t) {
    Point P;
    EXPECT_EQ(N_curevn(c, t, 1, &P), 0);
    return P;
}

// The bits of a surface's control points and knots, to show that a
// refused call changed nothing.
std::vector<double> surface_bits(Surface *s) {
    // The layout is relied on by the tests: four numbers per control point with the weight last,
    // row by row, then the u knots, then the v knots. The bounds n and m are highest indices,
    // hence the inclusive loops.
    std::vector<double> bits;
    for (long i = 0; i <= s->net->n; ++i)
        for (long j = 0; j <= s->net->m; ++j) {
            const ControlPoint &P = s->net->Pw[i][j];
            bits.insert(bits.end(), {P.wx, P.wy, P.wz, P.w});
        }
    for (long k = 0; k <= s->uknt->m; ++k) bits.push_back(s->uknt->U[k]);
    for (long k = 0; k <= s->vknt->m; ++k) bits.push_back(s->vknt->U[k]);
    return bits;
}

// The map t -> (a t + b) / (c t + d). It increases where a d - b c > 0, and its pole at t = -d / c
// has to stay outside the knot range.
double mobius(double a, double b, double c, double d, double t) { return (a * t + b) / (c * t + d); }

TEST(SurfaceReparam, IdentityAndScalingMaps) {
    TestSurface patch = bicubic_patch(4, 5);
    Surface *s = patch.get();
    const std::vector<double> before = surface_bits(s);
    // The identity map, with the surface as its own output and no allocation stack.
    ASSERT_EQ(N_gprsrr(s, 1, 0, 0, 1, 1, s, nullptr), 0);
    ASSERT_TRUE(U_issurr(s));
    const std::vector<double> after = surface_bits(s);
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); ++k) {
        // The net has 5 by 6 points, so the first 120 entries are coordinates and each fourth one
        // is a weight. The entries from 120 on are knots and must come back exactly.
        if (k % 4 == 3 && k < 4 * 5 * 6)
            EXPECT_EQ(after[k], 1.0);  // the weight marker became 1
        else
            EXPECT_EQ(after[k], before[k]);
    }
    // t -> 2t in u doubles every u knot and multiplies every weight by 2^p.
    TestSurface ball = sphere(1.0);
    Surface *b = ball.get();
    const std::vector<double> old = surface_bits(b);
    ASSERT_EQ(N_gprsrr(b, 2, 0, 0, 1, 1, b, nullptr), 0);
    // The sphere's net is 9 by 5, so its u knots start at entry 4 * 9 * 5 = 180. Doubling is exact
    // in binary arithmetic, which allows a comparison without tolerance.
    for (long k = 0; k <= b->uknt->m; ++k) EXPECT_EQ(b->uknt->U[k], 2.0 * old[4 * 9 * 5 + k]);
    for (long i = 0; i <= 8; ++i)
        for (long j = 0; j <= 4; ++j)
            EXPECT_NEAR(b->net->Pw[i][j].w, 4.0 * old[4 * (5 * i + j) + 3], 1e-15);
}

TEST(SurfaceReparam, FractionalMapKeepsEveryPoint) {
    struct Case {
        double a, b, c, d;
        short direction;
    } cases[] = {{1, 0.5, 0.5, 1, 1}, {2, -1, 0.3, 1.5, 2}, {1, 0, 1, 1, 1}};
    for (const Case &c : cases) {
        for (int which = 0; which < 2; ++which) {
            TestSurface original = which == 0 ? bicubic_patch(5, 4) : sphere(1.5);
            // A second copy, because the map overwrites its surface in place and the points have
            // to be compared with the old shape.
            TestSurface mapped = which == 0 ? bicubic_patch(5, 4) : sphere(1.5);
            Surface *s = mapped.get();
            ASSERT_EQ(N_gprsrr(s, c.a, c.b, c.c, c.d, c.direction, s, nullptr), 0);
            for (double u : {0.0, 0.15, 0.5, 0.77, 1.0}) {
                for (double v : {0.0, 0.4, 0.93, 1.0}) {
                    const double nu = c.direction == 1 ? mobius(c.a, c.b, c.c, c.d, u) : u;
                    const double nv = c.direction == 2 ? mobius(c.a, c.b, c.c, c.d, v) : v;
                    const Point expected = surface_point(original.get(), u, v);
                    Point got;
                    // The mapped end parameter may round to just above the last knot, which the
                    // evaluator would refuse as out of range, so it is held to that knot.
                    ASSERT_EQ(N_surevn(s, std::min(nu, s->uknt->U[s->uknt->m]),
                                       std::min(nv, s->vknt->U[s->vknt->m]), 1, 1, &got),
                              0);
                    EXPECT_NEAR(dist(got, expected), 0.0, 1e-12) << u << " " << v;
                }
            }
        }
    }
}

TEST(SurfaceReparam, SeparateOutputLeavesTheInputsShape) {
    TestSurface patch = bicubic_patch(4, 4);
    Surface *s = patch.get();
    AllocationStack stack;
    N_inurbs(&stack);
    Surface out;
    U_inisur(&out);
    // The map t / (t + 2) in v takes [0, 1] to [0, 1/3]. The input's last v knot must still be 1
    // afterwards, and the u knots must pass to the output unchanged.
    ASSERT_EQ(N_gprsrr(s, 1, 0, 1, 2, 2, &out, &stack), 0);
    // The input is made rational but keeps its knots and points.
    EXPECT_TRUE(U_issurr(s));
    EXPECT_EQ(s->vknt->U[s->vknt->m], 1.0);
    for (double u : {0.1, 0.6})
        for (double v : {0.2, 0.9}) {
            const Point P = surface_point(s, u, v);
            const Point Q = surface_point(&out, u, mobius(1, 0, 1, 2, v));
            EXPECT_NEAR(dist(P, Q), 0.0, 1e-12);
        }
    for (long k = 0; k <= s->uknt->m; ++k) EXPECT_EQ(out.uknt->U[k], s->uknt->U[k]);
    // Comes last: out was built with this stack and is not to be read once the stack is closed.
    N_enurbs(&stack);
}

TEST(SurfaceReparam, RefusedMapsLeaveTheInputUnchanged) {
    struct Case {
        double a, b, c, d;
        short direction;
        long code;
    } cases[] = {
        {1, 0, 0, 0, 1, 14},   // determinant 0
        {-1, 0, 0, 1, 1, 14},  // reverses the direction
        {1, 0, 0, 1, 3, 13},   // no such direction
        {1, 0, -2, 1, 1, 14},  // pole at t = 0.5 inside the domain
        {1, -1, 1, 0, 2, 14},  // the knot 0 maps to a division by zero
    };
    // The last two valid directions have determinant 1, so the sign test alone would let them
    // pass; only the check of the denominator over the knots can refuse them.
    for (const Case &c : cases) {
        TestSurface patch = bicubic_patch(4, 4);
        Surface *s = patch.get();
        const std::vector<double> before = surface_bits(s);
        E_clrerr();
        EXPECT_EQ(N_gprsrr(s, c.a, c.b, c.c, c.d, c.direction, s, nullptr), 1);
        EXPECT_EQ(NERR.code, c.code);
        EXPECT_STREQ(NERR.name, "N_GPRSRR");
        // A bitwise comparison, stricter than equality of values: even a zero that changed its
        // sign would show.
        EXPECT_EQ(std::memcmp(before.data(), surface_bits(s).data(), before.size() * sizeof(double)),
                  0);
        // The input must not be made rational before the map has been accepted.
        EXPECT_FALSE(U_issurr(s));
    }
    // A pre-allocated output that is too small.
    TestSurface patch = bicubic_patch(4, 4);
    // A 2 by 2 net of degree 1 cannot hold the 5 by 5 result.
    TestSurface small = saddle();
    E_clrerr();
    EXPECT_EQ(N_gprsrr(patch.get(), 1, 0, 0, 1, 1, small.get(), nullptr), 1);
    EXPECT_EQ(NERR.code, 9);
    EXPECT_FALSE(U_issurr(patch.get()));
}

TEST(SurfaceReparam, AllocationFailureLeavesTheInputUnchanged) {
    TestSurface patch = bicubic_patch(4, 4);
    Surface *s = patch.get();
    const std::vector<double> before = surface_bits(s);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *stack) {
            // A fresh output for each attempt, so that nothing left by a failed one is taken for
            // storage already allocated.
            Surface out;
            U_inisur(&out);
            return N_gprsrr(s, 1, 0.5, 0.5, 1, 1, &out, stack) != 0;
        },
        [&](long) { EXPECT_EQ(std::memcmp(before.data(), surface_bits(s).data(), before.size() * 8), 0); });
}

// The curve map of the end-weight routine on knots normalised to [0, 1].
double end_weight_map(double r0, double rn, double t) { return rn * t / ((rn - r0) * t + r0); }

TEST(SurfaceReparam, EndWeightsKeepTheCurve) {
    TestCurve circle = unit_circle();
    Curve *c = circle.get();
    ASSERT_EQ(N_gprsew(c, 0.5, 2.0), 0);
    EXPECT_EQ(c->pol->Pw[0].w, 0.5);
    EXPECT_EQ(c->pol->Pw[8].w, 2.0);
    EXPECT_EQ(c->knt->U[0], 0.0);
    EXPECT_EQ(c->knt->U[11], 1.0);
    // The parameter speed changes but the shape does not, so being at distance 1 from the origin
    // is enough. The step 1/16 is exact in binary and the loop therefore reaches t = 1 itself.
    for (double t = 0.0; t <= 1.0; t += 0.0625) EXPECT_NEAR(norm(curve_point(c, t)), 1.0, 1e-14);

    // A non-rational cubic on [1, 3]: C_new(map(t)) = C_old(t).
    TestCurve original = clamped_cubic(6);
    TestCurve work = clamped_cubic(6);
    Curve *w = work.get();
    // Knots on [1, 3] instead of [0, 1] show that the routine allows for the start and the length
    // of the range.
    U_curkts(original.get(), Interval{1.0, 3.0});
    U_curkts(w, Interval{1.0, 3.0});
    ASSERT_EQ(N_gprsew(w, 3.0, 0.25), 0);
    EXPECT_EQ(w->pol->Pw[0].w, 3.0);
    EXPECT_EQ(w->pol->Pw[6].w, 0.25);
    // The cube roots of old weight over new weight, since the degree is 3 and the old weights are
    // 1: r0 is about 0.693 and rn about 1.587. The middle t = 2 then gives 0.794 / 1.140 = 0.696
    // on [0, 1], that is s = 2.392. The ends stay fixed.
    const double r0 = std::pow(1.0 / 3.0, 1.0 / 3.0);
    const double rn = std::pow(1.0 / 0.25, 1.0 / 3.0);
    for (double t = 1.0; t <= 3.0; t += 0.125) {
        const double s = 1.0 + 2.0 * end_weight_map(r0, rn, (t - 1.0) / 2.0);
        EXPECT_NEAR(dist(curve_point(w, s), curve_point(original.get(), t)), 0.0, 1e-12) << t;
    }
}

TEST(SurfaceReparam, EndWeightsEqualToTheCurrentOnesChangeNothing) {
    TestCurve cubic = clamped_cubic(5);
    Curve *c = cubic.get();
    const std::vector<double> before = curve_bits(c);
    // The weights asked for equal the present ones, so both roots are 1 and the map reduces to t.
    ASSERT_EQ(N_gprsew(c, 1.0, 1.0), 0);
    const std::vector<double> after = curve_bits(c);
    for (size_t k = 0; k < before.size(); ++k) {
        // Six control points of four numbers fill the first 24 entries. Their weight markers
        // become 1, as for a surface made rational.
        if (k < 24 && k % 4 == 3)
            EXPECT_EQ(after[k], 1.0);
        else
            EXPECT_EQ(after[k], before[k]);
    }
}

TEST(SurfaceReparam, EndWeightsOutsideTheLimitsAreRefused) {
    // Zero, negative, too large, and not a number. The last compares false with everything, so a
    // test of the form w < limit would not catch it.
    for (const auto &w : {std::pair<double, double>{0.0, 1.0}, {1.0, -2.0}, {1.0, 1e6},
                          {std::nan(""), 1.0}}) {
        TestCurve cubic = clamped_cubic(5);
        Curve *c = cubic.get();
        const std::vector<double> before = curve_bits(c);
        E_clrerr();
        EXPECT_EQ(N_gprsew(c, w.first, w.second), 1);
        EXPECT_EQ(NERR.code, 5);
        EXPECT_STREQ(NERR.name, "N_GPRSEW");
        EXPECT_EQ(std::memcmp(before.data(), curve_bits(c).data(), before.size() * 8), 0);
    }
    // A zero weight inside the curve is refused with the curve unchanged.
    TestCurve circle = unit_circle();
    Curve *c = circle.get();
    // The end weights asked for are acceptable, so only this inner zero can cause the refusal.
    c->pol->Pw[3] = ControlPoint{0, 0, 0, 0};
    // Taken after the zero weight is set, because the curve has to match its state at the moment
    // of the call.
    const std::vector<double> before = curve_bits(c);
    E_clrerr();
    EXPECT_EQ(N_gprsew(c, 1.0, 1.0), 1);
    EXPECT_EQ(NERR.code, 5);
    EXPECT_EQ(std::memcmp(before.data(), curve_bits(c).data(), before.size() * 8), 0);
}

TEST(SurfaceReparam, EndWeightsAllocationFailure) {
    TestCurve cubic = clamped_cubic(5);
    Curve *c = cubic.get();
    const std::vector<double> before = curve_bits(c);
    // The routine works in place with no separate output, so an allocation failing halfway could
    // leave new weights with old knots. The comparison rules that out.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_gprsew(c, 2.0, 0.5) != 0; },
        [&](long) { EXPECT_EQ(std::memcmp(before.data(), curve_bits(c).data(), before.size() * 8), 0); });
}

TEST(SurfaceReparam, ControlPolylineLengths) {
    TestSurface square({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    double area = 0, mu = 0, mv = 0;
    // The results are the longest u length times the longest v length, then the mean length along
    // u, then the mean along v.
    ASSERT_EQ(N_gprsme(square.get(), &area, &mu, &mv), 0);
    EXPECT_EQ(area, 1.0);
    EXPECT_EQ(mu, 1.0);
    EXPECT_EQ(mv, 1.0);
    // Rows of three points 1 apart along v; columns of two points whose u
    // legs are 2, 3 and 4 long (a rational point counts by its Euclidean
    // position).
    TestSurface net({{plain_point(0, 0, 0), plain_point(0, 1, 0), plain_point(0, 2, 0)},
                     {plain_point(2, 0, 0), weighted_point(3, 1, 0, 0.5), plain_point(4, 2, 0)}},
                    1, 1, {0, 0, 1, 1}, {0, 0, 0.5, 1, 1});
    ASSERT_EQ(N_gprsme(net.get(), &area, &mu, &mv), 0);
    // The second row runs (2, 0), (3, 1), (4, 2), two legs of sqrt(2), while the first row is 2
    // long. The product of the longest lengths is 4 * 2.828 = 11.31, the mean along u is (2 + 3 +
    // 4) / 3 = 3 and along v (2 + 2.828) / 2 = 2.414.
    const double row1 = 2.0 * std::sqrt(2.0);
    EXPECT_NEAR(area, 4.0 * row1, 1e-15);
    EXPECT_NEAR(mu, 3.0, 1e-15);
    EXPECT_NEAR(mv, 0.5 * (2.0 + row1), 1e-15);
}

TEST(SurfaceReparam, ParameterDirectionOfASpaceVector) {
    TestSurface patch = bicubic_patch(5, 5);
    Surface *s = patch.get();
    Point buf[2][2];
    Point *rows[2] = {buf[0], buf[1]};
    ASSERT_EQ(N_surder(s, 0.3, 0.6, 1, 1, 1, 1, 1, rows), 0);
    // The partials serve as test vectors: S_u itself must come back as the direction (1, 0).
    const Point Su = buf[1][0], Sv = buf[0][1];
    Point d;
    ASSERT_EQ(N_gprsti(s, 0.3, 0.6, &d, Su), 0);
    EXPECT_NEAR(d.x, 1.0, 1e-13);
    EXPECT_NEAR(d.y, 0.0, 1e-13);
    // The result lives in the parameter plane, so its third coordinate is exactly zero.
    EXPECT_EQ(d.z, 0.0);
    // A combination of both partials returns its own coefficients even though S_u and S_v need not
    // be orthogonal; plain projections onto each of them would mix the two.
    ASSERT_EQ(N_gprsti(s, 0.3, 0.6, &d, add(mul(Su, 2.0), mul(Sv, -3.0))), 0);
    EXPECT_NEAR(d.x, 2.0, 1e-12);
    EXPECT_NEAR(d.y, -3.0, 1e-12);
    // A normal vector has no tangent part.
    ASSERT_EQ(N_gprsti(s, 0.3, 0.6, &d, mul(crossp(Su, Sv), 5.0)), 0);
    EXPECT_NEAR(d.x, 0.0, 1e-12);
    EXPECT_NEAR(d.y, 0.0, 1e-12);
    // Where the edge u = 0 collapses to a point S_v vanishes and the normal
    // equations are singular.
    TestSurface triangle = collapsed_triangle();
    E_clrerr();
    EXPECT_EQ(N_gprsti(triangle.get(), 0.0, 0.5, &d, pt(1, 0, 0)), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "N_GPRSTI");
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_gprsti(s, 0.3, 0.6, &d, Su) != 0; });
}

}  // namespace

namespace {

using namespace kwtest;

// Length of the iso-curve along u at v (dir 1) or along v at u (dir 2) by a
// dense polyline.
double iso_length(Surface *s, short dir, double t, double lo, double hi) {
    // The chord sum approaches the length with an error that shrinks as 1 / steps^2, here 4e-8
    // times a factor set by the curvature. The tightest comparison made with it allows 1e-7 of the
    // length.
    const int steps = 5000;
    double sum = 0.0;
    Point prev = dir == 1 ? surface_point(s, lo, t) : surface_point(s, t, lo);
    for (int k = 1; k <= steps; ++k) {
        // Multiplying by k before dividing makes the last x exactly hi on [0, 1], so the evaluator
        // is not asked for a parameter beyond the edge.
        const double x = lo + (hi - lo) * k / steps;
        const Point next = dir == 1 ? surface_point(s, x, t) : surface_point(s, t, x);
        sum += dist(prev, next);
        prev = next;
    }
    return sum;
}

TEST(SurfaceArcLength, StraightNetGetsItsLengths) {
    TestSurface square({{plain_point(0, 0, 0), plain_point(0, 2, 0)},
                        {plain_point(2, 0, 0), plain_point(2, 2, 0)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    Surface *s = square.get();
    ASSERT_EQ(N_gprsap(s, 1e-9, s, nullptr), 0);
    // Iso-curves of the square are straight and 2 long in both directions, so the clamped knots 0,
    // 0, 1, 1 become 0, 0, 2, 2.
    const double expected[4] = {0, 0, 2, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(s->uknt->U[k], expected[k], 1e-12);
        EXPECT_NEAR(s->vknt->U[k], expected[k], 1e-12);
    }
}

TEST(SurfaceArcLength, TolerancesBelowTheRoundingWorkAsItsFloor) {
    TestSurface original = bicubic_patch(3, 3);
    double Lu = 0.0;
    for (int j = 0; j <= 3; ++j) Lu += iso_length(original.get(), 1, j / 3.0, 0.0, 1.0) / 4.0;
    // No computed length can be as accurate as these tolerances ask. The routine must still finish
    // and return a length good to 1e-6.
    for (double eps : {0.0, 1e-300}) {
        TestSurface work = bicubic_patch(3, 3);
        ASSERT_EQ(N_gprsap(work.get(), eps, work.get(), nullptr), 0) << eps;
        EXPECT_NEAR(work.get()->uknt->U[work.get()->uknt->m], Lu, 1e-6) << eps;
    }
}

TEST(SurfaceArcLength, BezierPatchKnotsAreMeanIsoCurveLengths) {
    // A single bicubic patch: its knots become 0 and the mean length of the
    // iso-curves at the other direction's Greville abscissae 0, 1/3, 2/3, 1;
    // the map is affine, so every point stays.
    TestSurface original = bicubic_patch(3, 3);
    TestSurface work = bicubic_patch(3, 3);
    Surface *s = work.get();
    AllocationStack stack;
    N_inurbs(&stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_gprsap(s, 1e-10, &out, &stack), 0);
    double Lu = 0.0, Lv = 0.0;
    for (int j = 0; j <= 3; ++j) {
        // Four iso-curves with equal weight 1/4, at the fixed parameters 0, 1/3, 2/3 and 1.
        Lu += iso_length(original.get(), 1, j / 3.0, 0.0, 1.0) / 4.0;
        Lv += iso_length(original.get(), 2, j / 3.0, 0.0, 1.0) / 4.0;
    }
    // A single cubic piece has eight knots, four at each end, so k and k + 4 cover them all.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out.uknt->U[k], 0.0);
        EXPECT_EQ(out.vknt->U[k], 0.0);
        EXPECT_NEAR(out.uknt->U[k + 4], Lu, 1e-7 * Lu);
        EXPECT_NEAR(out.vknt->U[k + 4], Lv, 1e-7 * Lv);
    }
    // The input is untouched; the output keeps every point.
    EXPECT_EQ(s->uknt->U[7], 1.0);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.2, 0.8}) {
            // The new range is [0, Lu], so u = 0.3 on the input corresponds to 0.3 * Lu on the
            // output.
            const double a = std::min(u * out.uknt->U[7], out.uknt->U[7]);
            const double b = std::min(v * out.vknt->U[7], out.vknt->U[7]);
            EXPECT_NEAR(dist(surface_point(&out, a, b), surface_point(s, u, v)), 0.0, 1e-12);
        }
    N_enurbs(&stack);
}

TEST(SurfaceArcLength, FailuresLeaveTheInput) {
    TestSurface patch = bicubic_patch(4, 3);
    Surface *s = patch.get();
    TestSurface small = saddle();
    E_clrerr();
    // The 2 by 2 net of the saddle has no room for the 5 by 4 net of the patch, hence code 9.
    EXPECT_EQ(N_gprsap(s, 1e-8, small.get(), nullptr), 1);
    EXPECT_EQ(NERR.code, 9);
    EXPECT_STREQ(NERR.name, "N_GPRSAP");
    const std::vector<double> before = surface_bits(s);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *stack) { return N_gprsap(s, 1e-2, s, stack) != 0; },
        [&](long) { EXPECT_EQ(std::memcmp(before.data(), surface_bits(s).data(), before.size() * 8), 0); });
}

}  // namespace
