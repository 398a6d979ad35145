// Knot removal with boundary limits: a trial removal that undoes a knot
// insertion gives back the surface before it where the boundary test reads
// it, the flags choose the boundaries tested, the limited removal keeps the
// surface, its boundary curves and the selected cross-boundary derivatives
// within their limits (sampled with the reference evaluator), and the
// arc-length drivers reduce records whose knots then measure length.
#include "tools/tool_fixtures.h"

#include <cmath>
#include <functional>
#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using BoundaryRemovalTest = ToolTest;

// A knot record stores its highest index m, not a count, so the end pointer is U + m + 1. Braces
// around two pointers pick the iterator constructor of the vector, since pointers do not convert
// to double.
std::vector<double> uknots(const Surface *s) { return {s->uknt->U, s->uknt->U + s->uknt->m + 1}; }
std::vector<double> vknots(const Surface *s) { return {s->vknt->U, s->vknt->U + s->vknt->m + 1}; }

// Inserts u once into a copy of s, with the copy as both input and output, so s itself stays as
// the reference. It checks with EXPECT because the ASSERT macros need a function returning void.
Surface with_knot(Surface *s, double u, short dir, AllocationStack *stack) {
    Surface out = copy_on(s, stack);
    EXPECT_EQ(N_tooski(&out, u, 1, dir, &out, stack, stack), 0);
    return out;
}

// Holds the eight outputs of one trial removal. Index 0 is the u-start side, 1 the u-end, 2 the
// v-start and 3 the v-end, the same order the expected flags below use.
struct Results {
    // Starting at -1 separates a value the routine left alone from the exact 0.0 that is expected
    // for an untested side.
    double dev[4] = {-1, -1, -1, -1};
    double low[4] = {-1, -1, -1, -1};
    short run(Surface *in, Surface *trial, long r, long s, short dir, short uf, short vf,
              short minima) {
        return N_tooste(in, trial, r, s, dir, uf, vf, &dev[0], &dev[1], &dev[2], &dev[3], minima,
                        &low[0], &low[1], &low[2], &low[3]);
    }
};

// Measures the gap over the four stored coordinates, not the projected points, so a difference in
// weight alone counts as well.
double point_gap(const ControlPoint &a, const ControlPoint &b) {
    return std::sqrt((a.wx - b.wx) * (a.wx - b.wx) + (a.wy - b.wy) * (a.wy - b.wy) +
                     (a.wz - b.wz) * (a.wz - b.wz) + (a.w - b.w) * (a.w - b.w));
}

TEST_F(BoundaryRemovalTest, TrialOfAnInsertedKnotGivesBackTheSurface) {
    // The u values put the new knot between others, before all others or after all others in the
    // interior, because the u sides are tested only in the last two situations.
    struct Case {
        const char *label;
        TestSurface (*make)();
        double u;
        bool first, last;
    };
    const Case cases[] = {
        {"inner", [] { return kwtest::bicubic_patch(6, 5); }, 0.4, false, false},
        {"first", [] { return kwtest::bicubic_patch(6, 5); }, 0.1, true, false},
        {"last", [] { return kwtest::bicubic_patch(6, 5); }, 0.9, false, true},
        {"rational inner", rational_bicubic, 0.5, false, false},
        {"rational first", rational_bicubic, 0.1, true, false},
        {"rational last", rational_bicubic, 0.85, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestSurface base = c.make();
        Stack stack;
        // Direction 1 means u. The inserted knot makes in one row larger than base, and the trial
        // has to take that row out again.
        Surface in = with_knot(base.get(), c.u, 1, stack);
        // In a clamped vector the first interior knot sits at index p + 1. The exact comparison
        // finds the new knot because the inserted value is c.u itself; the search has no other
        // stop, so the knot must be there.
        long r = in.p + 1;
        while (in.uknt->U[r] != c.u) ++r;
        Surface trial = copy_on(&in, stack);
        Results res;
        // Removes the knot at r once in u, with both ends selected in both directions and the
        // minima asked for.
        ASSERT_EQ(res.run(&in, &trial, r, 1, 1, 3, 3, 1), 0);
        // The interior knots occupy indices p + 1 to n, so these two checks confirm that the
        // chosen u really lands at the place the case claims before the results are judged by it.
        EXPECT_EQ(r == in.p + 1, c.first);
        EXPECT_EQ(r == in.net->n, c.last);
        EXPECT_EQ(uknots(&trial), uknots(base.get()));
        EXPECT_EQ(trial.net->n, base.get()->net->n);
        const Surface *b = base.get();
        // A u removal changes every v side along its whole length, and the test there reads the
        // two outermost columns at each end. Only those columns are compared; the inner part of
        // the trial net is not promised.
        const long n = b->net->n, m = b->net->m;
        for (long i = 0; i <= n; ++i)
            for (long j : {0L, 1L, m - 1, m}) EXPECT_LT(point_gap(trial.net->Pw[i][j], b->net->Pw[i][j]), 1e-12);
        // The two outermost rows at a u end matter only if the knot next to that end was removed.
        // For an inner knot the list stays empty and no full row is compared.
        std::vector<long> rows;
        if (c.first) rows = {0, 1};
        if (c.last) rows = {n - 1, n};
        for (long i : rows)
            for (long j = 0; j <= m; ++j) EXPECT_LT(point_gap(trial.net->Pw[i][j], b->net->Pw[i][j]), 1e-12);
        // Undoing an insertion changes nothing but rounding, so the deviations must vanish on
        // tested sides, and untested ones must not report anything large either.
        for (int k = 0; k < 4; ++k) EXPECT_LE(res.dev[k], 1e-10) << k;
        // Both v sides are tested in each case, so their minima must be positive. The u minima are
        // positive just at the end whose neighbouring knot is removed.
        EXPECT_GT(res.low[2], 0.0);
        EXPECT_GT(res.low[3], 0.0);
        EXPECT_EQ(res.low[0] > 0.0, c.first);
        EXPECT_EQ(res.low[1] > 0.0, c.last);
    }
}

TEST_F(BoundaryRemovalTest, FlagsChooseTheBoundariesTested) {
    // u knots 0 x4, 0.3 0.3, 0.6, 1 x4 (p 3, n 6); v knots 0 x3, 0.25,
    // 0.5, 0.75, 1 x3 (q 2, m 5): real removals, so a tested boundary moves.
    struct Case {
        // r is the index of the last copy of the knot and s its multiplicity. The value 0.3 sits
        // at indices 4 and 5, so it is given as r = 5, s = 2; 0.6 sits at index 6 = n and is the
        // last interior knot.
        long r, s;
        // In uf and vf, 0 selects no end, 1 the start, 2 the end and 3 both.
        short dir, uf, vf, minima;
        // Expected outcome per side, in the order of the Results arrays. A selected side may still
        // be false here: it also depends on the direction, position and multiplicity of the knot.
        bool tested[4];
    };
    const Case cases[] = {
        {5, 2, 1, 3, 0, 1, {false, false, false, false}},  // double first knot: no u-start
        {6, 1, 1, 2, 0, 1, {false, true, false, false}},   // last u knot, u-end
        {6, 1, 1, 3, 3, 0, {false, true, true, true}},     // minima not asked for
        {3, 1, 2, 0, 1, 1, {false, false, true, false}},   // first v knot, v-start
        {4, 1, 2, 3, 3, 1, {true, true, false, false}},    // inner v knot, u sides only
        {4, 1, 2, 0, 0, 1, {false, false, false, false}},
        {4, 1, 0, 3, 3, 1, {false, false, false, false}},  // no direction
        {4, 1, 4, 3, 3, 1, {false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " dir " + std::to_string(c.dir));
        TestSurface base = uneven_bicubic();
        Stack stack;
        Surface in = copy_on(base.get(), stack);
        Surface trial = copy_on(&in, stack);
        Results res;
        ASSERT_EQ(res.run(&in, &trial, c.r, c.s, c.dir, c.uf, c.vf, c.minima), 0);
        // Removals keep the end derivatives along their own direction
        // (each end row comes from one recurrence); across it they move.
        const int across = c.dir == 1 ? 2 : 0;
        // For dir 1 the sides across are 2 and 3, for dir 2 they are 0 and 1. Only there is a
        // lower bound on the deviation asserted; a tested side along the removal, such as dev[1]
        // in the third case, gets none.
        for (int k = 0; k < 4; ++k) {
            if (!c.tested[k]) {
                // Exact zero also proves that the output was written, since it started at -1.
                EXPECT_EQ(res.dev[k], 0.0) << k;
            } else if (k == across || k == across + 1) {
                EXPECT_GT(res.dev[k], 1e-6) << k;
            }
            // A minimum needs both a tested side and the minima flag. The third case tests three
            // sides with the flag at 0 and must report no positive minimum.
            EXPECT_EQ(res.low[k] > 0.0, c.tested[k] && c.minima == 1) << k;
        }
        // the trial loses the knot whatever is tested
        const bool removes = c.dir == 1 || c.dir == 2;
        // Directions 0 and 4 still return status 0 but leave the trial at full size, so each count
        // falls by one just for its own direction.
        EXPECT_EQ(trial.net->n, in.net->n - (c.dir == 1 ? 1 : 0));
        EXPECT_EQ(trial.net->m, in.net->m - (c.dir == 2 ? 1 : 0));
        EXPECT_EQ(trial.uknt->m + trial.vknt->m, in.uknt->m + in.vknt->m - (removes ? 1 : 0));
    }
}

TEST_F(BoundaryRemovalTest, TrialRefusesKnotsOutOfRange) {
    // In u the interior indices are 4 to 6, so r = 3 and r = 7 give code 7; in v they are 3 to 5,
    // so 2 and 6 do. A multiplicity of 0 or above the degree (4 for p = 3, 3 for q = 2) gives code
    // 14.
    struct Case {
        long r, s;
        short dir;
        long code;
    } cases[] = {{3, 1, 1, 7}, {7, 1, 1, 7}, {6, 0, 1, 14}, {6, 4, 1, 14},
                 {2, 1, 2, 7}, {6, 1, 2, 7}, {3, 3, 2, 14}};
    TestSurface base = uneven_bicubic();
    Stack stack;
    Surface in = copy_on(base.get(), stack);
    for (const auto &c : cases) {
        Surface trial = copy_on(&in, stack);
        // The value -7 cannot come from the input knots, which start at 0. If it survives the
        // call, the refusal came before these entries of the trial were overwritten.
        trial.uknt->U[0] = trial.vknt->U[0] = -7.0;
        // Clears the error left by the previous case, so that the code checked next belongs to
        // this call.
        E_clrerr();
        EXPECT_EQ(N_toosrd(&in, c.r, c.s, c.dir, 3, 3, &trial), 1);
        expect_error(c.code, "N_TOOSRD");
        EXPECT_EQ(trial.uknt->U[0], -7.0);
        EXPECT_EQ(trial.vknt->U[0], -7.0);
        EXPECT_EQ(trial.net->n, in.net->n);
    }
}

// ---- the limited removal ----------------------------------------------------

// A wavy non-rational bicubic with many knots to remove.
TestSurface wavy() {
    // Ten rows of nine points give n = 9 and m = 8. With degree 3 both ways that leaves 6 interior
    // knots in u and 5 in v.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 9; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 8; ++j)
            row.push_back(kwtest::plain_point(i, j, 0.4 * std::sin(0.7 * i + 0.3 * j) + 0.02 * i * j));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 3, kwtest::clamped_uniform_knots(9, 3),
                       kwtest::clamped_uniform_knots(8, 3));
}

// Largest sampled distance of the iso-curves at the ends of one direction.
double boundary_curve_change(const Surface *a, const Surface *b, short along) {
    // For along = 1 the curves run in u at v = 0 and v = 1; otherwise they run in v at u = 0 and u
    // = 1. Both surfaces must have the range [0, 1].
    double worst = 0.0;
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k <= 60; ++k) {
            const double t = k / 60.0;
            const double fixed = e;
            const double u = along == 1 ? t : fixed, v = along == 1 ? fixed : t;
            // At the end parameter no span lies to the right, so the evaluation side switches from
            // 1 to 2 there. The exact test works because 60 / 60.0 is exactly 1.
            const short su = u == 1.0 ? 2 : 1, sv = v == 1.0 ? 2 : 1;
            worst = std::max(worst, gap(reference_point(a, u, v, su, sv), reference_point(b, u, v, su, sv)));
        }
    return worst;
}

// Largest sampled change of the derivative curve across one side.
double derivative_change(Surface *a, Surface *b, short side, AllocationStack *stack) {
    // Each surface yields its own derivative curve, and the two are compared at equal parameters
    // on [0, 1]. Both curves start empty because N_symcbr fills them.
    Curve da, db;
    U_inicur(&da);
    U_inicur(&db);
    EXPECT_EQ(N_symcbr(a, side, &da, stack), 0);
    EXPECT_EQ(N_symcbr(b, side, &db, stack), 0);
    double worst = 0.0;
    for (int k = 0; k <= 80; ++k) {
        const double t = k / 80.0;
        worst = std::max(worst, gap(reference_point(&da, t, t == 1.0 ? 2 : 1),
                                    reference_point(&db, t, t == 1.0 ? 2 : 1)));
    }
    return worst;
}

// A clamped vector with highest index m has m - 2p - 1 interior knots, counted with multiplicity.
// For the wavy surface this is 13 - 7 = 6 in u plus 12 - 7 = 5 in v, together 11.
long interior_knots(const Surface *s) { return (s->uknt->m - 2 * s->p - 1) + (s->vknt->m - 2 * s->q - 1); }

TEST_F(BoundaryRemovalTest, LimitedRemovalStaysWithinEveryLimit) {
    // tol bounds the whole surface, tolU the boundary curves running in u, tolV those running in
    // v, and limit the change of the derivatives across the selected sides.
    const double tol = 0.05, tolU = 0.01, tolV = 0.02, limit = 0.05;
    for (short ends : {0, 1, 3}) {
        SCOPED_TRACE(ends);
        TestSurface base = wavy();
        Stack stack;
        Surface in = copy_on(base.get(), stack);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_toosrt(&in, ends, ends, 2, tol, tolU, tolV, limit, limit, 3, &out, stack), 0);
        // Without at least one removal the limits below would hold trivially.
        EXPECT_LT(interior_knots(&out), interior_knots(&in));
        EXPECT_LE(surface_deviation(&in, &out, 0, 1, 0, 1, 30), tol);
        EXPECT_LE(boundary_curve_change(&in, &out, 1), tolU);
        EXPECT_LE(boundary_curve_change(&in, &out, 2), tolV);
        // Odd sides are starts and even sides ends. Both directions get the same flag, so the
        // direction of a side does not matter: ends = 1 checks sides 1 and 3, ends = 3 checks all
        // four, ends = 0 none.
        for (short side = 1; side <= 4; ++side) {
            const short sel = ends;
            const bool start = side % 2 == 1;
            if (!((start && (sel == 1 || sel == 3)) || (!start && (sel == 2 || sel == 3)))) continue;
            EXPECT_LE(derivative_change(&in, &out, side, stack), limit + 1e-12) << side;
        }
    }
}

TEST_F(BoundaryRemovalTest, LimitsThatNeverBindGiveThePlainRemoval) {
    TestSurface base = wavy();
    Stack stack;
    Surface in = copy_on(base.get(), stack);
    Surface limited, plain;
    U_inisur(&limited);
    U_inisur(&plain);
    // With no ends selected the two derivative limits of 0 apply to no side, and 1e30 frees the
    // boundary curves, which leaves the surface tolerance 0.02 as the one active bound.
    ASSERT_EQ(N_toosrt(&in, 0, 0, 0, 0.02, 1e30, 1e30, 0, 0, 3, &limited, stack), 0);
    ASSERT_EQ(N_toosra(&in, 0.02, 3, &plain, stack), 0);
    // Equal knots and an equal net mean that both routines took out the same knots, not merely the
    // same number.
    EXPECT_EQ(uknots(&limited), uknots(&plain));
    EXPECT_EQ(vknots(&limited), vknots(&plain));
    EXPECT_TRUE(same_net(&limited, net_of(&plain)));
    // a boundary-curve tolerance of 0 keeps every u knot that N_toosra removes
    Surface strict;
    U_inisur(&strict);
    // Removing a u knot would move the boundary curves that run in u, which tolU = 0 forbids. The
    // tolerance for curves in v stays open and direction 1 leaves v alone.
    ASSERT_EQ(N_toosrt(&in, 0, 0, 0, 0.02, 0.0, 1e30, 0, 0, 1, &strict, stack), 0);
    EXPECT_EQ(uknots(&strict), uknots(&in));
    Surface plain_u;
    U_inisur(&plain_u);
    // The plain routine with the same surface tolerance does remove u knots, so the result above
    // is due to the boundary limit and not to the surface tolerance.
    ASSERT_EQ(N_toosra(&in, 0.02, 1, &plain_u, stack), 0);
    EXPECT_LT(plain_u.uknt->m, in.uknt->m);
}

TEST_F(BoundaryRemovalTest, ZeroAngleKeepsTheEndKnotsOfLimitedBoundaries) {
    TestSurface base = wavy();
    Stack stack;
    Surface in = copy_on(base.get(), stack);
    // All distances are free and the limits across both u ends are 0. Removing the first or last
    // interior u knot would turn the derivative at its end, while the knots between do not touch
    // it. Input and output are the same surface here.
    ASSERT_EQ(N_toosrt(&in, 3, 0, 1, 1e30, 1e30, 1e30, 0, 0, 1, &in, stack), 0);
    const std::vector<double> U = uknots(&in);
    const std::vector<double> B = uknots(base.get());
    ASSERT_EQ(U.size(), 10u);  // 0 x4, first and last interior, 1 x4
    EXPECT_EQ(U[4], B[4]);
    // The original vector has 14 values, so its size minus 5 is index 9, the last interior knot.
    // The size check above makes indices 4 and 5 of the result the only interior ones.
    EXPECT_EQ(U[5], B[B.size() - 5]);
    EXPECT_EQ(vknots(&in), vknots(base.get()));
}

TEST_F(BoundaryRemovalTest, LimitedRemovalRefusesBadInput) {
    TestSurface base = wavy();
    Stack stack;
    Surface in = copy_on(base.get(), stack);
    const auto before = net_of(&in);
    // Directions 1, 2 and 3 are the valid choices, so 0 and 4 test both neighbours of the range.
    for (short bad : {0, 4}) {
        E_clrerr();
        EXPECT_EQ(N_toosrt(&in, 3, 3, 1, 1, 1, 1, 1, 1, bad, &in, stack), 1);
        expect_error(13, "N_TOOSRT");
    }
    // The u knots need m = n + p + 1. With n lowered to 8 that sum is 12 while m is still 13. The
    // count is put back before the net is compared with its earlier state.
    in.net->n -= 1;  // net and knots disagree
    E_clrerr();
    EXPECT_EQ(N_toosrt(&in, 3, 3, 1, 1, 1, 1, 1, 1, 3, &in, stack), 1);
    expect_error(2, "N_TOOSRT");
    in.net->n += 1;
    EXPECT_TRUE(same_net(&in, before));
    EXPECT_EQ(uknots(&in), uknots(base.get()));
}

// ---- after arc-length reparametrisation ------------------------------------

TEST_F(BoundaryRemovalTest, CurveDriversWorkOnArcLengthKnots) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    double length = 0.0;
    ASSERT_EQ(N_gprcle(base.get(), 0.0, 1.0, 1e-8, 1, &length), 0);
    Curve kept;
    U_inicur(&kept);
    // At tolerance 0 no knot is removed, so kept is the curve on its arc-length knots alone and
    // serves as reference for the rest of the test.
    ASSERT_EQ(N_tooccl(base.get(), 0.0, &kept, stack), 0);
    EXPECT_EQ(kept.knt->U[0], 0.0);
    EXPECT_NEAR(kept.knt->U[kept.knt->m], length, 1e-3 * length);
    ASSERT_EQ(kept.pol->n, base.get()->pol->n);
    // Only the knots are rescaled to length; the control points must come through bit for bit.
    for (long i = 0; i <= kept.pol->n; ++i) EXPECT_TRUE(same_bits(kept.pol->Pw[i], base.points()[i]));
    // as many knots go as from the input itself
    for (double tol : {0.05, 0.3}) {
        Curve a, b;
        U_inicur(&a);
        U_inicur(&b);
        ASSERT_EQ(N_tooccl(base.get(), tol, &a, stack), 0);
        ASSERT_EQ(N_toocra(base.get(), tol, &b, stack), 0);
        EXPECT_EQ(a.knt->m, b.knt->m) << tol;
        // The comparison is with kept, not base, since equal parameters mean corresponding points
        // only when both curves carry the arc-length knots.
        EXPECT_LE(curve_deviation(&a, &kept, 0.0, a.knt->U[a.knt->m]), tol);
    }
    // protected ends keep the first and last interior knot values
    Curve ends;
    U_inicur(&ends);
    ASSERT_EQ(N_tooclt(base.get(), 1e30, 3, &ends, stack), 0);
    // Two protected knots between four end knots on each side make 10 values, so m is at least 9.
    // This also keeps the two index reads below on interior knots.
    ASSERT_GE(ends.knt->m, 9);
    EXPECT_EQ(ends.knt->U[4], kept.knt->U[4]);
    EXPECT_EQ(ends.knt->U[ends.knt->m - 4], kept.knt->U[kept.knt->m - 4]);
    Curve all;
    U_inicur(&all);
    ASSERT_EQ(N_tooccl(base.get(), 1e30, &all, stack), 0);
    // With nothing protected a huge tolerance leaves eight knots, four at each end: a single cubic
    // segment.
    EXPECT_EQ(all.knt->m, 7);
}

TEST_F(BoundaryRemovalTest, SurfaceDriversWorkOnArcLengthKnots) {
    TestSurface base = wavy();
    Stack stack;
    Surface in = copy_on(base.get(), stack);
    const auto before = net_of(&in);
    for (short bad : {0, 4}) {
        E_clrerr();
        EXPECT_EQ(N_tooscl(&in, 0.01, bad, &in, stack), 1);
        expect_error(13, "N_TOOSCL");
        EXPECT_TRUE(same_net(&in, before));
        EXPECT_EQ(uknots(&in), uknots(base.get()));
    }
    Surface arc, reduced, limited;
    U_inisur(&arc);
    U_inisur(&reduced);
    U_inisur(&limited);
    // This surface has the arc-length knots and no removals. The reduced surfaces are measured
    // against it because the original has other parameters.
    ASSERT_EQ(N_gprsap(&in, 1e-3, &arc, stack), 0);
    ASSERT_EQ(N_tooscl(&in, 0.02, 3, &reduced, stack), 0);
    EXPECT_EQ(reduced.uknt->U[0], 0.0);
    EXPECT_EQ(reduced.vknt->U[0], 0.0);
    EXPECT_LT(interior_knots(&reduced), interior_knots(&in));
    // The ranges now end at measured lengths instead of 1, so the samples below are scaled by ua
    // and va.
    const double ua = arc.uknt->U[arc.uknt->m], va = arc.vknt->U[arc.vknt->m];
    EXPECT_LE(surface_deviation(&arc, &reduced, 0, ua, 0, va, 30), 0.02);
    const double tolU = 0.005, tolV = 0.01;
    ASSERT_EQ(N_toosct(&in, 3, 3, 0.05, tolU, tolV, 10, 10, 3, &limited, stack), 0);
    EXPECT_EQ(limited.uknt->U[0], 0.0);
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k <= 60; ++k) {
            const double t = k / 60.0;
            const double u = t * ua, v = e * va;
            // The side along the moving parameter is chosen by k, since u ends at ua and not at 1.
            // It is used again for v2 in the second comparison, where v is the moving parameter.
            const short su = k == 60 ? 2 : 1, sv = e == 1 ? 2 : 1;
            EXPECT_LE(gap(reference_point(&arc, u, v, su, sv), reference_point(&limited, u, v, su, sv)), tolU);
            // The same sample with the roles exchanged: the curve in v at a fixed u end, held to
            // tolV.
            const double u2 = e * ua, v2 = t * va;
            EXPECT_LE(gap(reference_point(&arc, u2, v2, e == 1 ? 2 : 1, su), reference_point(&limited, u2, v2, e == 1 ? 2 : 1, su)), tolV);
        }
}

// ---- heap failures -------------------------------------------------------------

TEST(BoundaryRemovalHeap, EveryAllocatingRoutineFailsCleanly) {
    // A refused basis-maximum search is no failure of the removal: those
    // calls succeed; every failing call reports 15.
    const std::vector<std::function<bool(AllocationStack *)>> calls = {
        [](AllocationStack *s) {
            // Each call builds its own input, because it is run again for each failure point, and
            // returns true if a routine reported failure.
            TestSurface base = uneven_bicubic();
            Surface in, trial;
            U_inisur(&in);
            U_inisur(&trial);
            // The copies draw on the same stack, so a refused copy also counts as a failing call
            // and has to leave code 15.
            if (U_surcop(base.get(), &in, s) || U_surcop(base.get(), &trial, s)) return true;
            Results r;
            return r.run(&in, &trial, 6, 1, 1, 3, 3, 1) == 1;
        },
        [](AllocationStack *s) {
            TestSurface base = rational_bicubic();
            Surface in;
            U_inisur(&in);
            if (U_surcop(base.get(), &in, s)) return true;
            const short status = N_toosrt(&in, 3, 3, 1, 0.05, 0.01, 0.01, 20, 20, 3, &in, s);
            // The surface is reduced in place. Whether the call succeeded or stopped midway, what
            // it leaves must still be a well-formed surface.
            EXPECT_EQ(E_surdef(&in, "TEST"), 0);
            return status == 1;
        },
        [](AllocationStack *s) {
            TestSurface base = wavy();
            Surface out;
            U_inisur(&out);
            return N_toosrt(base.get(), 3, 3, 0, 0.05, 0.01, 0.01, 0.05, 0.05, 3, &out, s) == 1;
        },
        [](AllocationStack *s) {
            TestCurve base = kwtest::clamped_cubic(9);
            Curve a, b;
            U_inicur(&a);
            U_inicur(&b);
            // The second routine runs just when the first succeeds, so the later failure points
            // reach into it.
            return N_tooccl(base.get(), 0.05, &a, s) == 1 || N_tooclt(base.get(), 0.05, 3, &b, s) == 1;
        },
        [](AllocationStack *s) {
            TestSurface base = wavy();
            Surface a, b;
            U_inisur(&a);
            U_inisur(&b);
            return N_tooscl(base.get(), 0.02, 3, &a, s) == 1 ||
                   N_toosct(base.get(), 3, 3, 0.05, 0.01, 0.01, 10, 10, 3, &b, s) == 1;
        },
    };
    for (const auto &call : calls) {
        long failures = 0;
        for_each_prepared_failure([](AllocationStack *) {},
                                  [&](AllocationStack *s) -> short { return call(s) ? 1 : 0; },
                                  [&](long k, short status) {
                                      if (status == 0) return;
                                      ++failures;
                                      EXPECT_EQ(NERR.code, 15) << k;
                                  });
        // Guards against a loop that passes because hardly any allocation was refused.
        EXPECT_GT(failures, 3);
    }
}

}  // namespace
