// Compatible sets of curves, of a curve and a surface direction, and of
// surfaces: after the call the members share one kind, degree and knot
// vector bit for bit, and each keeps its shape (re-ranged members compared
// at the mapped parameters). Then the coincidence tests built on them.
#include "tools/degree_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;
using namespace kwdeg;

using CompatibleSetsTest = ToolTest;

// The largest distance between `before` on [a, b] and `after` on [c, d] at
// corresponding parameters.
double mapped_gap(Curve *before, Curve *after, int samples = 200) {
    // Each curve is sampled over its own range, so a member whose knots were mapped is still
    // compared at corresponding points: u = 0.5 on [0, 2] meets v = 0.25 on [0, 1].
    const double a = before->knt->U[0], b = before->knt->U[before->knt->m];
    const double c = after->knt->U[0], d = after->knt->U[after->knt->m];
    double worst = 0.0;
    for_each_sample(0.0, 1.0, samples, [&](double t, short side) {
        // At t = 1 the stored end knot is taken directly, because a + (b - a) can round to a value
        // beside b, possibly outside the range.
        const double u = t == 1.0 ? b : a + t * (b - a);
        const double v = t == 1.0 ? d : c + t * (d - c);
        worst = std::max(worst, gap(eval(before, u, side), eval(after, v, side)));
    });
    return worst;
}

// The surface form maps each direction by itself and evaluates both surfaces on the same grid of
// fractions, again taking the end knots exactly.
double mapped_gap(Surface *before, Surface *after, int samples = 16) {
    const double a = before->uknt->U[0], b = before->uknt->U[before->uknt->m];
    const double c = before->vknt->U[0], d = before->vknt->U[before->vknt->m];
    const double e = after->uknt->U[0], f = after->uknt->U[after->uknt->m];
    const double g = after->vknt->U[0], h = after->vknt->U[after->vknt->m];
    double worst = 0.0;
    for_each_sample(0.0, 1.0, samples, [&](double s, short su) {
        for_each_sample(0.0, 1.0, samples, [&](double t, short sv) {
            // Both points start at zero so that a failed evaluation, which EXPECT reports without
            // stopping, does not leave the gap to be computed from unset values.
            Point P{0, 0, 0}, Q{0, 0, 0};
            EXPECT_EQ(N_surevn(before, s == 1.0 ? b : a + s * (b - a),
                               t == 1.0 ? d : c + t * (d - c), su, sv, &P),
                      0);
            EXPECT_EQ(N_surevn(after, s == 1.0 ? f : e + s * (f - e),
                               t == 1.0 ? h : g + t * (h - g), su, sv, &Q),
                      0);
            worst = std::max(worst, gap(P, Q));
        });
    });
    return worst;
}

// Builds a test curve of any kind: a weight above 0 makes it rational, flat leaves out z, and z0
// lifts a space curve. The knot vector fixes the number of points.
TestCurve curve_on(short p, std::vector<double> U, double z0, bool flat, double weight) {
    // The knot count is n + p + 2. Eleven knots with degree 3 give n = 6, that is seven points.
    const long n = static_cast<long>(U.size()) - p - 2;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        // The weights vary by up to 0.3 around the given value, so a rational curve needs weight
        // above 0.3 to keep them positive; 1.0 and 1.5 are used here.
        const double w = weight > 0 ? weight + 0.3 * std::sin(1.0 * i) : KW_ABSENT_W;
        ControlPoint c{static_cast<double>(i), std::cos(1.3 * i), flat ? KW_ABSENT_Z : z0 + i * 0.2,
                       KW_ABSENT_W};
        // A flat curve goes through the weighting with height 0, since the absent marker is no
        // coordinate to multiply. The next line puts the marker back.
        if (w != KW_ABSENT_W) c = kwtest::weighted_point(c.wx, c.wy, flat ? 0.0 : c.wz, w);
        if (flat && w != KW_ABSENT_W) c.wz = KW_ABSENT_Z;
        P.push_back(c);
    }
    return TestCurve(std::move(P), p, std::move(U));
}

TEST_F(CompatibleSetsTest, CurvesShareOneRepresentationAndKeepTheirShapes) {
    // The three members differ in everything that has to be unified: degrees 3, 2 and 1, ranges
    // [0, 1], [0, 2] and [-1, 3], and c1 is rational while c2 has no z.
    TestCurve c0 = curve_on(3, {0, 0, 0, 0, 0.3, 0.5, 0.5, 1, 1, 1, 1}, 0.0, false, 0.0);
    TestCurve c1 = curve_on(2, {0, 0, 0, 0.8, 1.2, 2, 2, 2}, 1.0, false, 1.0);
    TestCurve c2 = curve_on(1, {-1, -1, 0, 0.5, 3, 3}, 0.0, true, 0.0);
    Stack stack;
    Curve work[3] = {copy_on(c0.get(), stack), copy_on(c1.get(), stack), copy_on(c2.get(), stack)};
    Curve *set[3] = {&work[0], &work[1], &work[2]};
    // The second argument is the highest index in the set, not the number of curves, so three
    // curves are passed with 2.
    ASSERT_EQ(N_toocco(set, 2, stack), 0);
    const std::vector<double> common = knots_of(set[0]);
    EXPECT_EQ(common.front(), 0.0);
    EXPECT_EQ(common.back(), 1.0);
    TestCurve *originals[3] = {&c0, &c1, &c2};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The common degree is the highest in the set, so c0 keeps its degree and the other two
        // are raised.
        EXPECT_EQ(set[k]->p, 3);
        EXPECT_EQ(knots_of(set[k]), common);
        // One rational member makes them all rational, and one space curve gives them all a z.
        EXPECT_EQ(U_iscurr(set[k]), 1);
        for (long i = 0; i <= set[k]->pol->n; ++i) EXPECT_NE(set[k]->pol->Pw[i].wz, KW_ABSENT_Z);
        EXPECT_LT(mapped_gap(originals[k]->get(), set[k]), 1e-12);
    }
    // Every distinct knot of every member is in the common vector.
    const auto runs = multiplicities(set[0]->knt);
    // The values are the interior knots after mapping to [0, 1]. From c1 come 0.8 / 2 = 0.4 and
    // 1.2 / 2 = 0.6, from c2 (0 + 1) / 4 = 0.25 and (0.5 + 1) / 4 = 0.375.
    for (double u : {0.3, 0.5, 0.4, 0.6, 0.25, 0.375}) EXPECT_EQ(runs.count(u), 1u) << u;
}

TEST_F(CompatibleSetsTest, RangesAreMappedOnlyWhenTheyDifferByMoreThan1e12) {
    const std::vector<double> K = {0, 0, 0, 0.5, 1, 1, 1};
    TestCurve a = curve_on(2, K, 0.0, false, 0.0);
    // The end lies 1e-13 from that of the first curve, below the threshold, so no mapping takes
    // place; the two vectors must still come out identical.
    TestCurve near = curve_on(2, {0, 0, 0, 0.5, 1 + 1e-13, 1 + 1e-13, 1 + 1e-13}, 0.0, false, 0.0);
    // The end 2 differs clearly, so this curve is mapped to [0, 1] and its knot 0.7 goes to 0.35.
    TestCurve far = curve_on(2, {0, 0, 0, 0.7, 2, 2, 2}, 0.0, false, 0.0);
    Stack stack;
    Curve x = copy_on(a.get(), stack), y = copy_on(near.get(), stack);
    Curve *pair[2] = {&x, &y};
    ASSERT_EQ(N_toocco(pair, 1, stack), 0);
    EXPECT_EQ(x.knt->U[0], 0.0);
    EXPECT_EQ(x.knt->U[x.knt->m], 1.0);  // not rescaled
    EXPECT_EQ(knots_of(&x), knots_of(&y));
    Curve u = copy_on(a.get(), stack), v = copy_on(far.get(), stack);
    Curve *other[2] = {&u, &v};
    ASSERT_EQ(N_toocco(other, 1, stack), 0);
    EXPECT_EQ(v.knt->U[0], 0.0);
    EXPECT_EQ(v.knt->U[v.knt->m], 1.0);
    EXPECT_EQ(knots_of(&u), knots_of(&v));
    EXPECT_LT(mapped_gap(far.get(), &v), 1e-12);
    // One curve: nothing changes.
    Curve one = copy_on(far.get(), stack);
    // The curve keeps its range [0, 2]: with a single member there is nothing to agree with, so
    // not even the mapping to [0, 1] happens.
    CurveSnapshot before(&one);
    Curve *single[1] = {&one};
    ASSERT_EQ(N_toocco(single, 0, stack), 0);
    EXPECT_TRUE(before.unchanged(&one));
}

TEST_F(CompatibleSetsTest, FlatPlainCurveMeetsARationalSpaceCurve) {
    TestCurve flat = curve_on(2, {0, 0, 0, 0.5, 1, 1, 1}, 0.0, true, 0.0);
    TestCurve space = curve_on(2, {0, 0, 0, 0.5, 1, 1, 1}, 2.0, false, 1.5);
    Stack stack;
    Curve x = copy_on(flat.get(), stack), y = copy_on(space.get(), stack);
    Curve *pair[2] = {&x, &y};
    ASSERT_EQ(N_toocco(pair, 1, stack), 0);
    for (long i = 0; i <= x.pol->n; ++i) {
        // The plain curve gains weight 1 and height 0. With weight 1 the weighted x equals the
        // plain x, and degree and knots already agree, so the x values can be compared exactly.
        EXPECT_EQ(x.pol->Pw[i].w, 1.0);
        EXPECT_EQ(x.pol->Pw[i].wz, 0.0);
        EXPECT_EQ(x.pol->Pw[i].wx, flat.points()[i].wx);
    }
    EXPECT_EQ(U_iscurr(&y), 1);
}

TEST_F(CompatibleSetsTest, NearlyEqualKnotsAreSnappedOrAveraged) {
    // The knot 0.5 meets one 1e-9 away, which N_toocco joins by itself, and one 4e-4 away, which
    // needs the explicit tolerance of N_toocco1.
    TestCurve a = curve_on(2, {0, 0, 0, 0.5, 1, 1, 1}, 0.0, false, 0.0);
    TestCurve b = curve_on(2, {0, 0, 0, 0.5 + 1e-9, 1, 1, 1}, 0.0, false, 0.0);
    TestCurve c = curve_on(2, {0, 0, 0, 0.5004, 1, 1, 1}, 0.0, false, 0.0);
    Stack stack;
    Curve x = copy_on(a.get(), stack), y = copy_on(b.get(), stack);
    Curve *pair[2] = {&x, &y};
    ASSERT_EQ(N_toocco(pair, 1, stack), 0);
    EXPECT_EQ(knots_of(&x), knots_of(&y));
    // Seven knots mean a single interior one. Had the pair been kept apart, each curve would have
    // eight and m would be 7.
    EXPECT_EQ(x.knt->m, 6);  // one common interior knot
    Curve u = copy_on(a.get(), stack), v = copy_on(c.get(), stack);
    Curve *other[2] = {&u, &v};
    ASSERT_EQ(N_toocco1(other, 1, 1e-3, stack), 0);
    EXPECT_EQ(knots_of(&u), knots_of(&v));
    ASSERT_EQ(u.knt->m, 6);
    // Within the tolerance the common knot is the mean of the two: (0.5 + 0.5004) / 2 = 0.5002.
    EXPECT_NEAR(u.knt->U[3], 0.5002, 1e-15);
}

TEST_F(CompatibleSetsTest, KnotTolerantSetsDropALastKnotNearTheEnd) {
    const double tol = 1e-3;
    // The knot 0.9995 is 5e-4 from the end, inside the tolerance 1e-3, so it has to disappear
    // instead of forming a tiny last span.
    TestCurve a = curve_on(2, {0, 0, 0, 0.4, 0.9995, 1, 1, 1}, 0.0, false, 0.0);
    // This curve ends at 1.0004 instead of 1, and its interior knot is 5e-5 from the 0.4 of the
    // other; both gaps are within the tolerance.
    TestCurve b = curve_on(3, {0, 0, 0, 0, 0.40005, 1.0004, 1.0004, 1.0004, 1.0004}, 0.0, false, 0.0);
    Stack stack;
    Curve x = copy_on(a.get(), stack), y = copy_on(b.get(), stack);
    Curve *pair[2] = {&x, &y};
    ASSERT_EQ(N_toocct(pair, 1, tol, stack), 0);
    EXPECT_EQ(x.p, 3);
    EXPECT_EQ(knots_of(&x), knots_of(&y));
    const auto runs = multiplicities(x.knt);
    for (const auto &run : runs) {
        EXPECT_FALSE(std::fabs(run.first - 0.9995) < 1e-12);
        if (std::fabs(run.first - 0.4) < tol) {
            // The mean of 0.4 and 0.40005 is 0.400025. Scaling the second curve to [0, 1] first
            // would give about 0.39989 and a mean near 0.39994, which this check would reject.
            EXPECT_NEAR(run.first, 0.400025, 1e-12);
        }
    }
    // Curves shorter than tol: the start knot would have to go.
    TestCurve s1 = curve_on(2, {0, 0, 0, 5e-4, 5e-4, 5e-4}, 0.0, false, 0.0);
    TestCurve s2 = curve_on(2, {0, 0, 0, 6e-4, 6e-4, 6e-4}, 0.0, false, 0.0);
    Curve p = copy_on(s1.get(), stack), q = copy_on(s2.get(), stack);
    Curve *tiny[2] = {&p, &q};
    EXPECT_EQ(N_toocct(tiny, 1, tol, stack), 1);
    expect_error(14, "N_TOOCCT");
}

TEST_F(CompatibleSetsTest, CurveMeetsEitherDirectionOfASurface) {
    // Only 1 selects u. The values 0 and 7 behave like 2 and select v.
    for (short direction : {short{2}, short{0}, short{7}, short{1}}) {
        SCOPED_TRACE(direction);
        TestSurface s = uneven_bicubic();  // u: degree 3, v: degree 2, both on [0, 1]
        // Degree 1 is below both surface degrees, so the curve has to be raised in either
        // direction, and its weights force the surface to become rational too.
        TestCurve c = curve_on(1, {0, 0, 0.2, 0.6, 1, 1}, 0.0, false, 1.0);  // rational
        Stack stack;
        Curve curve = copy_on(c.get(), stack);
        Surface surface = copy_on(s.get(), stack);
        ASSERT_EQ(N_toocsc(&curve, &surface, direction, 0.0, 1.0, stack), 0);
        // The surface knots are read after the call, because the curve's knots 0.2 and 0.6 are
        // merged into the chosen direction.
        const KnotVector *along_dir = direction == 1 ? surface.uknt : surface.vknt;
        EXPECT_EQ(knots_of(&curve), values_of(along_dir));
        // The curve takes the surface's degree, 3 along u and 2 along v.
        EXPECT_EQ(curve.p, direction == 1 ? 3 : 2);
        EXPECT_EQ(U_issurr(&surface), 1);
        EXPECT_LT(mapped_gap(c.get(), &curve), 1e-12);
        // The surface gains knots and weights but must keep its shape.
        EXPECT_LT(mapped_gap(s.get(), &surface), 1e-12);
    }
    // A curve already on [a, b] keeps its knot values bit for bit; one on
    // another range is mapped onto it.
    TestSurface s = uneven_bicubic();
    // Degree and knots equal those of the surface in v, so there is nothing to raise or insert and
    // the values can be compared exactly.
    TestCurve c = curve_on(2, {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1}, 0.0, false, 0.0);
    // The range [2, 4] is mapped onto [0, 1], which carries the knot 3 to 0.5.
    TestCurve off = curve_on(2, {2, 2, 2, 3, 4, 4, 4}, 0.0, false, 0.0);
    Stack stack;
    Curve curve = copy_on(c.get(), stack);
    Surface surface = copy_on(s.get(), stack);
    ASSERT_EQ(N_toocsc(&curve, &surface, 2, 0.0, 1.0, stack), 0);
    EXPECT_EQ(knots_of(&curve), c.knot_values());
    Curve moved = copy_on(off.get(), stack);
    Surface again = copy_on(s.get(), stack);
    ASSERT_EQ(N_toocsc(&moved, &again, 1, 0.0, 1.0, stack), 0);
    EXPECT_EQ(moved.knt->U[0], 0.0);
    EXPECT_EQ(moved.knt->U[moved.knt->m], 1.0);
    EXPECT_EQ(knots_of(&moved), values_of(again.uknt));
    EXPECT_LT(mapped_gap(off.get(), &moved), 1e-12);
}

TEST_F(CompatibleSetsTest, SurfacesShareDegreesAndKnotVectors) {
    // Degrees (1, 3) and (2, 2).
    std::vector<std::vector<ControlPoint>> r1, r2;
    for (int i = 0; i <= 2; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 4; ++j) row.push_back(kwtest::plain_point(i, j, std::sin(i + 0.5 * j)));
        r1.push_back(row);
    }
    for (int i = 0; i <= 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 3; ++j)
            row.push_back(kwtest::weighted_point(i, j, std::cos(i - j), 1.0 + 0.1 * ((i + j) % 3)));
        r2.push_back(row);
    }
    // The first surface has the higher degree in v and the second in u. The common pair (2, 3)
    // belongs to neither, so both have to be raised in one direction.
    TestSurface a(r1, 1, 3, {0, 0, 0.5, 1, 1}, {0, 0, 0, 0, 0.3, 1, 1, 1, 1});
    TestSurface b(r2, 2, 2, {0, 0, 0, 0.6, 1, 1, 1}, {0, 0, 0, 0.3, 1, 1, 1});
    Stack stack;
    Surface x = copy_on(a.get(), stack), y = copy_on(b.get(), stack);
    Surface *pair[2] = {&x, &y};
    ASSERT_EQ(N_toosco(pair, 1, stack), 0);
    EXPECT_EQ(x.p, 2);
    EXPECT_EQ(x.q, 3);
    EXPECT_EQ(y.p, 2);
    EXPECT_EQ(y.q, 3);
    // The interior u knots 0.5 and 0.6 come from different surfaces, while 0.3 in v is in both.
    EXPECT_EQ(values_of(x.uknt), values_of(y.uknt));
    EXPECT_EQ(values_of(x.vknt), values_of(y.vknt));
    // The first surface starts without weights and becomes rational because the second one is.
    EXPECT_EQ(U_issurr(&x), 1);
    EXPECT_LT(mapped_gap(a.get(), &x), 1e-12);
    EXPECT_LT(mapped_gap(b.get(), &y), 1e-12);
}

TEST_F(CompatibleSetsTest, SurfaceRangesAreComparedExactly) {
    TestSurface s = uneven_bicubic();
    Stack stack;
    // v ranges [0, 1] and [0, 2]: only v is rescaled, the u knots keep
    // their values.
    Surface x = copy_on(s.get(), stack), y = copy_on(s.get(), stack);
    // Stretches only the v range of the second surface; the net and the u knots stay as they are.
    N_surkts(&y, 0.0, 1.0, 0.0, 2.0);
    Surface *pair[2] = {&x, &y};
    ASSERT_EQ(N_toosco(pair, 1, stack), 0);
    // The u ranges agree, so a mismatch in v must not cause any change to the u values, not even
    // by rounding.
    EXPECT_EQ(values_of(x.uknt), values_of(s.get()->uknt));
    EXPECT_EQ(values_of(y.uknt), values_of(s.get()->uknt));
    EXPECT_EQ(y.vknt->U[y.vknt->m], 1.0);
    EXPECT_EQ(values_of(x.vknt), values_of(y.vknt));
    // A u range 1e-13 off counts as different: both u ranges become [0, 1].
    Surface u = copy_on(s.get(), stack), v = copy_on(s.get(), stack);
    // For curves a difference of 1e-13 is ignored; for surfaces it is enough to rescale the
    // direction, which brings the end back to exactly 1.0.
    N_surkts(&u, 0.0, 1.0 + 1e-13, 0.0, 1.0);
    Surface *other[2] = {&u, &v};
    ASSERT_EQ(N_toosco(other, 1, stack), 0);
    EXPECT_EQ(u.uknt->U[u.uknt->m], 1.0);
    EXPECT_EQ(values_of(u.uknt), values_of(v.uknt));
    // The v ranges were equal, so the v knots are untouched although u was rescaled.
    EXPECT_EQ(values_of(u.vknt), values_of(s.get()->vknt));
    // One surface: nothing changes.
    Surface one = copy_on(s.get(), stack);
    const auto rows = net_of(&one);
    Surface *single[1] = {&one};
    ASSERT_EQ(N_toosco(single, 0, stack), 0);
    EXPECT_TRUE(same_net(&one, rows));
}

TEST_F(CompatibleSetsTest, AllocationFailuresStopWithStatusOne) {
    // The curves differ in degree, range and weights, and so do the routines' steps for them:
    // raising, mapping and merging all get a chance to meet a refused allocation.
    TestCurve a = curve_on(3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, 0.0, false, 0.0);
    TestCurve b = curve_on(2, {0, 0, 0, 0.6, 2, 2, 2}, 0.0, false, 1.0);
    TestSurface s = uneven_bicubic();
    TestSurface t = cylinder_patch();
    for (int routine = 0; routine < 4; ++routine) {
        SCOPED_TRACE(routine);
        // Declared outside the two callbacks because the first fills these records and the second
        // passes them to the routine.
        Curve x, y;
        Surface u, v;
        for_each_in_place_failure(
            [&](AllocationStack *stack) {
                // The routines change their arguments in place, so fresh copies are made for each
                // attempt; otherwise a later attempt would start from members that are already
                // partly compatible.
                x = copy_on(a.get(), stack);
                y = copy_on(b.get(), stack);
                u = copy_on(s.get(), stack);
                v = copy_on(t.get(), stack);
            },
            [&](AllocationStack *stack) {
                Curve *pair[2] = {&x, &y};
                Surface *spair[2] = {&u, &v};
                // The routine number of the outer loop picks the call. Each has the same status
                // convention, so one driver serves all four.
                switch (routine) {
                case 0: return N_toocco(pair, 1, stack);
                case 1: return N_toocct(pair, 1, 1e-3, stack);
                case 2: return N_toocsc(&x, &u, 1, 0.0, 1.0, stack);
                default: return N_toosco(spair, 1, stack);
                }
            },
            [] {});
    }
}

// ---- coincidence -------------------------------------------------------------

// A cubic whose control polygon is not symmetric.
TestCurve asymmetric_cubic() {
    // Neither the points nor the interior knots 0.2, 0.5, 0.6 are symmetric; mirrored, the knots
    // would be 0.4, 0.5, 0.8. The reversed curve therefore differs from it at equal parameters.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 6; ++i)
        P.push_back(kwtest::plain_point(i, 0.5 * i * i - std::sin(i), 0.1 * i));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.2, 0.5, 0.6, 1, 1, 1, 1});
}

TEST_F(CompatibleSetsTest, CurveCoincidesWithItsCopiesAndNotWithItsReversal) {
    TestCurve c = asymmetric_cubic();
    Stack stack;
    // The coincidence test first makes its two arguments compatible in place, so copies are passed
    // and the original remains usable for the next comparison.
    Curve x = copy_on(c.get(), stack), y = copy_on(c.get(), stack);
    EXPECT_EQ(U_arecuc(&x, &y, 1e-12, stack), 1);
    // Identical curves have distance 0, which is not less than a tolerance of 0.
    EXPECT_EQ(U_arecuc(&x, &y, 0.0, stack), 0);  // the test is strict

    // A refined copy coincides; both end with the merged knots.
    Curve refined;
    U_inicur(&refined);
    std::vector<double> X = {0.1, 0.35, 0.8};
    // The list holds three values, and its first member is the highest index, 2.
    KnotVector list{2, X.data()};
    ASSERT_EQ(N_toocrf(c.get(), &list, &refined, stack, stack), 0);
    Curve z = copy_on(c.get(), stack);
    EXPECT_EQ(U_arecuc(&z, &refined, 1e-12, stack), 1);
    EXPECT_EQ(knots_of(&z), knots_of(&refined));
    // The unrefined copy has received the three knots 0.1, 0.35 and 0.8, which shows that the test
    // changes its arguments.
    EXPECT_EQ(z.knt->m, c.get()->knt->m + 3);

    // An affinely re-ranged copy coincides; both end on [0, 1].
    Curve ranged = copy_on(c.get(), stack), w = copy_on(c.get(), stack);
    // Moves the range to [3, 7] without changing the points. Since the ranges then differ, both
    // curves are mapped to [0, 1] before they are compared.
    Interval range{3.0, 7.0};
    U_curkts(&ranged, range);
    EXPECT_EQ(U_arecuc(&w, &ranged, 1e-12, stack), 1);
    EXPECT_EQ(ranged.knt->U[ranged.knt->m], 1.0);

    // The reversal traces the same points but does not coincide.
    Curve reversed;
    U_inicur(&reversed);
    ASSERT_EQ(N_currev(c.get(), &reversed, stack), 0);
    Curve q = copy_on(c.get(), stack);
    // Points are compared at equal parameters, so running through the same points in the opposite
    // direction is not enough, even with a looser tolerance.
    EXPECT_EQ(U_arecuc(&q, &reversed, 1e-6, stack), 0);
    // A symmetric polygon on symmetric knots is its own reversal.
    std::vector<ControlPoint> S = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0),
                                   kwtest::plain_point(2, 0, 1), kwtest::plain_point(1, 2, 0),
                                   kwtest::plain_point(0, 0, 0)};
    // Read backwards the five points are the same, and the knots 0.4 and 0.6 change places under t
    // to 1 - t, so the reversal gives back the same curve.
    TestCurve sym(S, 2, {0, 0, 0, 0.4, 0.6, 1, 1, 1});
    Curve sr;
    U_inicur(&sr);
    ASSERT_EQ(N_currev(sym.get(), &sr, stack), 0);
    Curve sc = copy_on(sym.get(), stack);
    EXPECT_EQ(U_arecuc(&sc, &sr, 1e-12, stack), 1);
}

TEST_F(CompatibleSetsTest, CurveCoincidenceAcrossKinds) {
    TestCurve c = asymmetric_cubic();
    Stack stack;
    Curve plain = copy_on(c.get(), stack), weighted = copy_on(c.get(), stack);
    // Gives one copy weights while its shape stays, so the comparison must bring the plain copy to
    // the same kind first.
    U_curnrr(&weighted);
    EXPECT_EQ(U_arecuc(&plain, &weighted, 1e-12, stack), 1);
    TestCurve flat = curve_on(2, {0, 0, 0, 0.5, 1, 1, 1}, 0.0, true, 0.0);
    Curve f = copy_on(flat.get(), stack), g = copy_on(flat.get(), stack);
    // Gives the copy a z coordinate; the flat one must then count as lying at height 0.
    U_cur2t3(&g);
    EXPECT_EQ(U_arecuc(&f, &g, 1e-12, stack), 1);
    // A storage failure gives 0 with error 15.
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        // Both records describe the same curve and the tolerance is 1.0, so a result of 0 here can
        // come only from the refused allocation.
        Curve x = *c.get(), y = *c.get();
        return U_arecuc(&x, &y, 1.0, s) == 0;
    });
}

TEST_F(CompatibleSetsTest, SurfaceCoincidenceComparesEveryNetPoint) {
    TestSurface s = uneven_bicubic();
    Stack stack;
    for (double shift : {1e-3, 1e-7}) {
        Surface x = copy_on(s.get(), stack), y = copy_on(s.get(), stack);
        // One interior net point of y is moved. A shift of 1e-3 exceeds the tolerance 1e-5 and
        // must be noticed although all other points agree; 1e-7 stays below it.
        y.net->Pw[3][2].wy += shift;
        EXPECT_EQ(U_aresuc(&x, &y, 1e-5, stack), shift < 1e-5 ? 1 : 0) << shift;
    }
    // A refined copy in v coincides.
    Surface refined;
    U_inisur(&refined);
    std::vector<double> X = {0.1, 0.6};
    // Two values, so the highest index is 1. Neither 0.1 nor 0.6 is a v knot of the surface, so
    // both add a column that z must gain during the comparison.
    KnotVector list{1, X.data()};
    ASSERT_EQ(N_toosrf(s.get(), &list, 2, &refined, stack, stack), 0);
    Surface z = copy_on(s.get(), stack);
    EXPECT_EQ(U_aresuc(&z, &refined, 1e-12, stack), 1);
}

TEST_F(CompatibleSetsTest, SpaceSurfaceDoesNotCoincideWithItsFlatShadow) {
    TestSurface s = uneven_bicubic();  // 3-D, z not all 0
    Stack stack;
    Surface space = copy_on(s.get(), stack), flat = copy_on(s.get(), stack);
    // Marks z as absent at each point while x and y stay, which leaves the projection of the
    // surface onto the plane.
    for (long i = 0; i <= flat.net->n; ++i)
        for (long j = 0; j <= flat.net->m; ++j) flat.net->Pw[i][j].wz = KW_ABSENT_Z;
    // The missing heights count as 0, so the true heights of the space surface show up as
    // distances far above 1e-6.
    EXPECT_EQ(U_aresuc(&space, &flat, 1e-6, stack), 0);
    // With z = 0 the space surface does coincide with its flat twin.
    Surface level = copy_on(s.get(), stack), flat2 = copy_on(&flat, stack);
    // Height 0 is stored here as a real coordinate, in contrast to the absent marker of the flat
    // twin, so the two surfaces differ in kind but not in shape.
    for (long i = 0; i <= level.net->n; ++i)
        for (long j = 0; j <= level.net->m; ++j) level.net->Pw[i][j].wz = 0.0;
    EXPECT_EQ(U_aresuc(&level, &flat2, 1e-12, stack), 1);
}

}  // namespace
