// Degree elevation of curves, surfaces and scalar functions: every point
// kept (the degree-12 layout with multiplicities 1 and 4 included), every
// multiplicity raised by t, the sizes, the kinds of control point, the
// two-stack ownership and the failure paths.
#include "tools/degree_fixtures.h"

#include <optional>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;
using namespace kwdeg;

using DegreeElevateTest = ToolTest;

// N_kntnsp returns the number of spans through its third argument. The callers multiply it by t to
// get the size of the raised arrays.
long spans_of(KnotVector *k, short p) {
    long s = 0;
    N_kntnsp(k, p, &s);
    return s;
}

// Every distinct knot of `after` is one of `before`, t more times.
void expect_multiplicities_raised(const KnotVector *before, const KnotVector *after, long t) {
    // The runs are looked up by knot value, so a raised knot must be the very same double as the
    // original. A knot moved by one rounding error would count as missing.
    const auto old_runs = multiplicities(before);
    const auto new_runs = multiplicities(after);
    // Equal counts, together with every old knot being found below, mean that no knot value was
    // added. A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_EQ(old_runs.size(), new_runs.size());
    for (const auto &run : old_runs) {
        ASSERT_EQ(new_runs.count(run.first), 1u) << run.first;
        EXPECT_EQ(new_runs.at(run.first), run.second + t) << run.first;
    }
}

// With s spans there are s + 1 distinct knots and each gains t copies, so m grows by t(s + 1) and
// n by t * s. This keeps m = n + p + 1: a single cubic segment with n = 3, m = 7 and t = 2 becomes
// n = 5, m = 11.
TEST_F(DegreeElevateTest, CurvesKeepEveryPointAndGainTInEveryMultiplicity) {
    for (const CurveKind &kind : kDegreeCurveKinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        Curve *in = c.get();
        const long s = spans_of(in->knt, in->p);
        for (long t : {1L, 2L, 3L}) {
            SCOPED_TRACE(t);
            // N_toocde refuses a raised degree above DMAX with error 3, so those combinations are
            // left out here and tested in CurveErrorsInTheirOrder.
            if (in->p + t > DMAX) continue;
            Stack stack;
            Curve out;
            // An initialised curve holds no arrays, so N_toocde obtains them from the stack
            // itself. A curve that already has arrays must be large enough for the result, or
            // error 9 follows.
            U_inicur(&out);
            ASSERT_EQ(N_toocde(in, t, &out, stack, stack), 0);
            EXPECT_EQ(out.p, in->p + t);
            EXPECT_EQ(out.pol->n, in->pol->n + t * s);
            EXPECT_EQ(out.knt->m, in->knt->m + t * (s + 1));
            expect_multiplicities_raised(in->knt, out.knt, t);
            expect_markers_kept(in, &out);
            EXPECT_LT(sampled_gap(in, &out), 1e-11);
        }
    }
}

// 3-D curves of one rational kind are raised without the per-point marker
// tests; one point beyond the size those sums admit sends the whole curve
// down the marked arithmetic. The raised points whose basis functions
// vanish on the last span (where the large point acts) must be the same
// bits either way.
TEST_F(DegreeElevateTest, PlainAndMarkedArithmeticGiveTheSameBits) {
    // The entries are function pointers, not curves, because every round needs two independent
    // instances of the same curve, one of which is altered.
    const std::pair<const char *, TestCurve (*)()> kinds[] = {
        {"3-D cubic", [] { return kwtest::clamped_cubic(30); }},
        {"3-D cubic with a double knot", kwtools::cubic_with_double_knot},
        {"rational cubic", kwtools::rational_cubic},
        {"degree 12, multiplicities 1 and 4", degree12_curve},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.first);
        TestCurve plain = kind.second();
        TestCurve marked = kind.second();
        const long n = marked.get()->pol->n;
        // The last control point acts only from U[n] onwards, so changing it leaves the curve
        // before that knot as it was. That gives a stretch where both results can be compared.
        marked.points()[n].wx = 1e301;
        // The end run has p + 1 equal knots, U[n+1] to U[m], so U[n] is the knot where the last
        // span starts.
        const double last_span = plain.get()->knt->U[n];
        for (long t : {1L, 2L, 3L}) {
            SCOPED_TRACE(t);
            Stack stack;
            Curve a, b;
            U_inicur(&a);
            U_inicur(&b);
            ASSERT_EQ(N_toocde(plain.get(), t, &a, stack, stack), 0);
            ASSERT_EQ(N_toocde(marked.get(), t, &b, stack, stack), 0);
            ASSERT_EQ(a.pol->n, b.pol->n);
            // The supports below are those of the raised curve, so they need its degree and its
            // knots, not the input's.
            const long ph = a.p;
            long compared = 0;
            for (long i = 0; i <= a.pol->n; ++i) {
                // Raised point i acts on the interval from U[i] to U[i+ph+1]. The knots ascend, so
                // once one support reaches past the start of the last span, all later ones do too
                // and the loop can stop.
                if (a.knt->U[i + ph + 1] > last_span) break;
                EXPECT_TRUE(same_bits(a.pol->Pw[i], b.pol->Pw[i])) << i;
                ++compared;
            }
            // Without a minimum count the loop could break at once and the test would pass without
            // comparing anything.
            EXPECT_GE(compared, 4);
            // The knots don't depend on the control points, so they must agree over the whole
            // range, the last span included.
            EXPECT_EQ(knots_of(&a), knots_of(&b));
        }
    }
}

// A circle is a rational curve, so the radius holds only if the weights are raised together with
// the weighted coordinates. An error in either shows up as a wrong radius between the knots.
TEST_F(DegreeElevateTest, RaisedCircleKeepsItsRadius) {
    TestCurve circle = kwtest::unit_circle();
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocde(circle.get(), 2, &out, stack, stack), 0);
    EXPECT_LT(radius_error(&out), 1e-13);
}

TEST_F(DegreeElevateTest, BezierCurveGetsTheElevationFormula) {
    // One segment: Q[i] = sum C(p,j) C(t,i-j) / C(p+t,i) P[j].
    const std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 3, 0),
                                         kwtest::plain_point(4, -1, 2),
                                         kwtest::plain_point(6, 2, 1)};
    // The range is [0, 2] rather than [0, 1]. The elevation formula doesn't contain the range, so
    // the raised points must come out the same, with only the end knots showing the 2.
    TestCurve c(P, 3, {0, 0, 0, 0, 2, 2, 2, 2});
    const long t = 2;
    // Rows 0 to 5 of Pascal's triangle, indexed C[n][k]. Only the rows p = 3, t = 2 and p + t = 5
    // are read.
    const double C[6][6] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1},
                            {1, 5, 10, 10, 5, 1}};
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocde(c.get(), t, &out, stack, stack), 0);
    // One span gives n = 3 + 2 * 1 = 5 and m = 7 + 2 * 2 = 11. These are ASSERTs because the loops
    // below index the arrays up to those sizes.
    ASSERT_EQ(out.pol->n, 5);
    ASSERT_EQ(out.knt->m, 11);
    for (long i = 0; i <= 5; ++i) {
        double x = 0, y = 0, z = 0;
        // The limits keep both binomials in range: j from 0 to 3 and i - j from 0 to 2. For i = 1,
        // j runs over 0 and 1 with the factors 2/5 and 3/5, so Q[1] = 0.4 P[0] + 0.6 P[1] = (0.6,
        // 1.8, 0).
        for (long j = std::max(0L, i - t); j <= std::min(3L, i); ++j) {
            const double f = C[3][j] * C[t][i - j] / C[5][i];
            x += f * P[j].wx;
            y += f * P[j].wy;
            z += f * P[j].wz;
        }
        EXPECT_NEAR(out.pol->Pw[i].wx, x, 1e-14) << i;
        EXPECT_NEAR(out.pol->Pw[i].wy, y, 1e-14) << i;
        EXPECT_NEAR(out.pol->Pw[i].wz, z, 1e-14) << i;
    }
    // The end multiplicity rises from 4 to 6, so the first six knots are 0 and the other six are
    // 2.
    for (long i = 0; i <= 11; ++i) EXPECT_EQ(out.knt->U[i], i < 6 ? 0.0 : 2.0);
}

TEST_F(DegreeElevateTest, CornersNeedNoInsertionAndTinyGapsAreSeparateSpans) {
    // A cubic with a knot of multiplicity 3 (a corner) and two knots `gap`
    // apart, which are distinct spans however close they are. Joining a
    // segment of width gap divides by gap, so the points are compared
    // within a bound that grows as the gap shrinks.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 8; ++i)
        P.push_back(kwtest::plain_point(i, (i % 3) * 0.7 - 0.2 * i, std::sin(i)));
    const double u = 0.6;
    // Inside this loop the name hides the point-distance helper gap(), so the shapes are compared
    // through sampled_gap.
    for (double gap : {1e-3, 1e-7, 1e-12}) {
        SCOPED_TRACE(gap);
        TestCurve c(P, 3, {0, 0, 0, 0, 0.3, 0.3, 0.3, u, u + gap, 1, 1, 1, 1});
        Stack stack;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_toocde(c.get(), 2, &out, stack, stack), 0);
        const auto runs = multiplicities(out.knt);
        // The lookups use the same expressions as the knot list above, so they hit exactly. A
        // missing knot makes at() throw, which fails the test. The corner goes from 3 to 5 and
        // each single knot from 1 to 3.
        EXPECT_EQ(runs.at(0.3), 5);
        EXPECT_EQ(runs.at(u), 3);
        EXPECT_EQ(runs.at(u + gap), 3);
        // The four spans are 0 to 0.3, 0.3 to 0.6, the tiny one, and the rest up to 1, hence 8 + 2
        // * 4 = 16. Treating the two close knots as one would leave three spans and give 14.
        EXPECT_EQ(out.pol->n, 8 + 2 * 4);
        // The bound is about 2e-12 for the gap 1e-3, 1e-8 for 1e-7 and 1e-3 for 1e-12.
        EXPECT_LT(sampled_gap(c.get(), &out), 1e-12 + 1e-15 / gap);
    }
}

// For curves t = 0 is a plain copy, so the points must match bit for bit. Scalar functions differ:
// see ZeroDegreesRunsThePassForFunctions.
TEST_F(DegreeElevateTest, ZeroDegreesCopiesTheCurve) {
    TestCurve c = cubic_with_double_knot();
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocde(c.get(), 0, &out, stack, stack), 0);
    ASSERT_EQ(out.pol->n, c.get()->pol->n);
    for (long i = 0; i <= out.pol->n; ++i) EXPECT_TRUE(same_bits(out.pol->Pw[i], c.points()[i]));
    EXPECT_EQ(knots_of(&out), c.knot_values());

    // In place: new arrays with the same contents, the old ones released.
    Curve in = copy_on(c.get(), stack);
    // The old addresses are kept only to be compared and looked up on the stack. The arrays are
    // released by the call and must not be read through these pointers afterwards.
    ControlPoint *oldP = in.pol->Pw;
    double *oldU = in.knt->U;
    ASSERT_EQ(N_toocde(&in, 0, &in, stack, stack), 0);
    // The addresses are certain to differ only when the new array is obtained before the old one
    // is released, which is also the order that lets a failed call keep its input.
    EXPECT_NE(in.pol->Pw, oldP);
    EXPECT_FALSE(on_stack(stack, KW_LIST_C1D, oldP));
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, oldU));
    EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, in.pol->Pw));
    for (long i = 0; i <= in.pol->n; ++i) EXPECT_TRUE(same_bits(in.pol->Pw[i], c.points()[i]));
    EXPECT_EQ(knots_of(&in), c.knot_values());
}

TEST_F(DegreeElevateTest, InPlaceEqualsSeparateAndReleasesTheOldArrays) {
    TestCurve c = rational_cubic();
    Stack stack;
    Curve out;
    U_inicur(&out);
    // The separate result serves as the reference for the in-place one, so both calls must use the
    // same input and the same t.
    ASSERT_EQ(N_toocde(c.get(), 2, &out, stack, stack), 0);
    Curve in = copy_on(c.get(), stack);
    ControlPoint *oldP = in.pol->Pw;
    double *oldU = in.knt->U;
    ControlPolygon *oldPolygon = in.pol;
    KnotVector *oldKnots = in.knt;
    ASSERT_EQ(N_toocde(&in, 2, &in, stack, stack), 0);
    EXPECT_FALSE(on_stack(stack, KW_LIST_C1D, oldP));
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, oldU));
    // Only the arrays are new: the polygon and knot-vector records stay.
    EXPECT_EQ(in.pol, oldPolygon);
    // Code that holds a pointer to the knot or polygon record can keep it across an in-place call,
    // but a saved pointer to the points or knot values is stale.
    EXPECT_EQ(in.knt, oldKnots);
    EXPECT_EQ(in.p, 5);
    ASSERT_EQ(in.pol->n, out.pol->n);
    // Equal bits, not just close values, are required: working in place may change where the
    // result is stored but not the arithmetic.
    for (long i = 0; i <= in.pol->n; ++i) EXPECT_TRUE(same_bits(in.pol->Pw[i], out.pol->Pw[i]));
    EXPECT_EQ(knots_of(&in), knots_of(&out));
}

TEST_F(DegreeElevateTest, CurveErrorsInTheirOrder) {
    TestCurve c = kwtest::clamped_cubic(6);
    Stack stack;
    Curve out;
    U_inicur(&out);
    CurveSnapshot before(c.get());
    EXPECT_EQ(N_toocde(c.get(), -1, &out, stack, stack), 1);
    expect_error(3, "N_TOOCDE");
    // The cubic is raised to DMAX + 1 here, the first degree past the limit.
    EXPECT_EQ(N_toocde(c.get(), DMAX - 3 + 1, &out, stack, stack), 1);
    expect_error(3, "N_TOOCDE");
    EXPECT_TRUE(before.unchanged(c.get()));
    // p + t = DMAX is accepted.
    EXPECT_EQ(N_toocde(c.get(), DMAX - 3, &out, stack, stack), 0);
    EXPECT_EQ(out.p, DMAX);

    // An interior run longer than p, and end runs of the wrong length.
    std::vector<ControlPoint> P(8, kwtest::plain_point(1, 2, 3));
    // There are eight points and twelve knots, so the sizes fit a cubic in both curves and only
    // the runs are wrong: 0.5 occurs four times where p = 3 is the most allowed, and the second
    // curve starts with three zeros instead of four.
    TestCurve overfull(P, 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    TestCurve short_end(P, 3, {0, 0, 0, 0.2, 0.4, 0.5, 0.6, 0.8, 1, 1, 1, 1});
    for (Curve *bad : {overfull.get(), short_end.get()}) {
        // Both curves give the same code, so the error state is cleared to make sure the second
        // check sees the second call's error.
        E_clrerr();
        Curve o;
        U_inicur(&o);
        EXPECT_EQ(N_toocde(bad, 1, &o, stack, stack), 1);
        expect_error(4, "N_TOOCDE");
    }

    // A pre-allocated result too small for the raised curve.
    Curve small;
    U_inicur(&small);
    // The arrays are sized for n = 5 and m = 9, a valid cubic layout. N_toocde doesn't enlarge
    // arrays it is given but reports error 9.
    ASSERT_EQ(U_getcur(&small, 5, 3, 9, stack), 0);
    EXPECT_EQ(N_toocde(c.get(), 1, &small, stack, stack), 1);
    expect_error(9, "N_TOOCDE");
}

TEST_F(DegreeElevateTest, DegreesAboveTheBuildLimitAreRefusedWhateverDmaxHolds) {
    TestCurve c = kwtest::clamped_cubic(6);
    Stack stack;
    Curve out;
    U_inicur(&out);
    CurveSnapshot before(c.get());
    // DMAX is a global that the other tests read too, so its value has to be put back after the
    // calls.
    const short saved = DMAX;
    DMAX = 40;  // the host's setting does not widen the fixed arrays
    E_clrerr();
    // 3 + 26 = 29 lies below the DMAX of 40 set here, so only the fixed limit of 28 can refuse it.
    EXPECT_EQ(N_toocde(c.get(), 26, &out, stack, stack), 1);
    expect_error(3, "N_TOOCDE");
    EXPECT_TRUE(before.unchanged(c.get()));
    // p + t = 28 is still accepted: the raised cubic is the cubic.
    E_clrerr();
    ASSERT_EQ(N_toocde(c.get(), 25, &out, stack, stack), 0);
    DMAX = saved;
    EXPECT_EQ(out.p, 28);
    // The bound is looser than the 1e-11 used for small t, as raising by 25 degrees leaves more
    // room for rounding.
    EXPECT_LT(sampled_gap(c.get(), &out), 1e-9);
}

TEST_F(DegreeElevateTest, InPlaceFailureLeavesTheCurveAsItWas) {
    TestCurve c = degree12_curve();
    Curve in;
    std::optional<CurveSnapshot> snap;
    // The first function prepares a fresh input for each round, the second makes the call that is
    // to fail, and the third checks the input after a failure.
    for_each_in_place_failure(
        [&](AllocationStack *stack) {
            in = copy_on(c.get(), stack);
            // The snapshot is taken anew each round because it must describe the copy just made.
            // CurveSnapshot is built from a curve, so the optional delays it until there is one.
            snap.emplace(&in);
        },
        [&](AllocationStack *stack) { return N_toocde(&in, 2, &in, stack, stack); },
        [&] { EXPECT_TRUE(snap->unchanged(&in)); });
}

TEST_F(DegreeElevateTest, SeparateOutputAllocationFailures) {
    TestCurve c = rational_cubic();
    // The function returns true when the call reported the failure. The output is declared inside
    // it, so each round starts with an empty curve.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Curve out;
        U_inicur(&out);
        return N_toocde(c.get(), 1, &out, stack, stack) == 1;
    });
}

// ---- surfaces --------------------------------------------------------------

TEST_F(DegreeElevateTest, SurfacesKeepEveryPointInEitherDirection) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        Surface *in = s.get();
        for (short dir : {short{1}, short{2}}) {
            SCOPED_TRACE(dir);
            // The two directions use different amounts, so a mix-up of direction or degree shows
            // in the sizes as well as in the shape.
            const long t = dir == 1 ? 2 : 1;
            KnotVector *raised = dir == 1 ? in->uknt : in->vknt;
            const short d = dir == 1 ? in->p : in->q;
            const long spans = spans_of(raised, d);
            Stack stack;
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_toosde(in, t, dir, &out, stack, stack), 0);
            KnotVector *got = dir == 1 ? out.uknt : out.vknt;
            KnotVector *kept = dir == 1 ? out.vknt : out.uknt;
            KnotVector *orig_kept = dir == 1 ? in->vknt : in->uknt;
            EXPECT_EQ(dir == 1 ? out.p : out.q, d + t);
            EXPECT_EQ(dir == 1 ? out.q : out.p, dir == 1 ? in->q : in->p);
            // Only the raised direction grows, by t for each of its spans. The count across must
            // stay the same.
            EXPECT_EQ(dir == 1 ? out.net->n : out.net->m,
                      (dir == 1 ? in->net->n : in->net->m) + t * spans);
            EXPECT_EQ(dir == 1 ? out.net->m : out.net->n, dir == 1 ? in->net->m : in->net->n);
            expect_multiplicities_raised(raised, got, t);
            EXPECT_EQ(values_of(kept), values_of(orig_kept));
            EXPECT_LT(sampled_gap(in, &out), 1e-11);
        }
    }
}

// Raising in u treats each column of the net as a curve in u with the surface's u knots. The test
// raises every column on its own and expects the same bits, so surface and curve code must keep
// the same order of arithmetic.
TEST_F(DegreeElevateTest, EveryColumnOfARaisedSurfaceIsTheRaisedColumnCurve) {
    TestSurface s = rational_bicubic();
    Surface *in = s.get();
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_toosde(in, 2, 1, &out, stack, stack), 0);
    for (long c = 0; c <= in->net->m; ++c) {
        std::vector<ControlPoint> column;
        for (long i = 0; i <= in->net->n; ++i) column.push_back(in->net->Pw[i][c]);
        TestCurve curve(column, in->p, values_of(in->uknt));
        Curve raised;
        U_inicur(&raised);
        ASSERT_EQ(N_toocde(curve.get(), 2, &raised, stack, stack), 0);
        // The sizes must agree before the loop indexes both results with the same i.
        ASSERT_EQ(raised.pol->n, out.net->n);
        for (long i = 0; i <= raised.pol->n; ++i)
            EXPECT_TRUE(same_bits(raised.pol->Pw[i], out.net->Pw[i][c])) << i << " " << c;
        EXPECT_EQ(knots_of(&raised), values_of(out.uknt));
    }
}

TEST_F(DegreeElevateTest, SurfaceErrorsAndZeroDegrees) {
    TestSurface s = uneven_bicubic();
    Stack stack;
    Surface out;
    U_inisur(&out);
    // The degree -1 is wrong as well, yet error 13 is expected: the direction is checked before
    // the number of degrees.
    for (short dir : {short{0}, short{3}}) {
        E_clrerr();
        EXPECT_EQ(N_toosde(s.get(), -1, dir, &out, stack, stack), 1);
        expect_error(13, "N_TOOSDE");
    }
    // This surface has p = 3 and q = 2. Raising v by DMAX - 1 gives DMAX + 1 and is refused, while
    // raising u by DMAX - 3 gives exactly DMAX and passes, so the limit applies to the degree of
    // the chosen direction.
    EXPECT_EQ(N_toosde(s.get(), DMAX - 2 + 1, 2, &out, stack, stack), 1);
    expect_error(3, "N_TOOSDE");
    EXPECT_EQ(N_toosde(s.get(), DMAX - 3, 1, &out, stack, stack), 0);

    // t = 0 copies; in place it gets new arrays.
    Surface in = copy_on(s.get(), stack);
    ControlPoint **oldNet = in.net->Pw;
    ASSERT_EQ(N_toosde(&in, 0, 2, &in, stack, stack), 0);
    EXPECT_NE(in.net->Pw, oldNet);
    EXPECT_TRUE(same_net(&in, net_of(s.get())));

    Surface small;
    U_inisur(&small);
    // The given sizes fit degrees 3 and 2, as 6 + 3 + 1 = 10 and 5 + 2 + 1 = 8, but offer no room
    // for the raised net.
    ASSERT_EQ(U_getsur(&small, 6, 5, 3, 2, 10, 8, stack), 0);
    EXPECT_EQ(N_toosde(s.get(), 1, 1, &small, stack, stack), 1);
    expect_error(9, "N_TOOSDE");
}

// In place a surface gets new point and raised-direction knot arrays; the
// records and the other direction's knots stay, and the result has the
// bits of a separate one.
TEST_F(DegreeElevateTest, SurfaceInPlaceKeepsItsRecordsAndTheKnotsAcross) {
    for (short dir : {short{1}, short{2}}) {
        SCOPED_TRACE(dir);
        TestSurface s = rational_bicubic();
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_toosde(s.get(), 2, dir, &out, stack, stack), 0);
        Surface in = copy_on(s.get(), stack);
        // Copying the struct copies the pointers only, so it remembers which records the surface
        // had before the call changes its fields.
        const Surface fields = in;
        ControlPoint **oldRows = in.net->Pw;
        KnotVector *raised = dir == 1 ? in.uknt : in.vknt;
        KnotVector *across = dir == 1 ? in.vknt : in.uknt;
        double *oldRaised = raised->U;
        double *oldAcross = across->U;
        ASSERT_EQ(N_toosde(&in, 2, dir, &in, stack, stack), 0);
        EXPECT_EQ(in.net, fields.net);
        EXPECT_EQ(in.uknt, fields.uknt);
        EXPECT_EQ(in.vknt, fields.vknt);
        // The knots across are not part of the elevation, so even their array must stay in place,
        // unlike the points and the raised knots.
        EXPECT_EQ(across->U, oldAcross);
        EXPECT_FALSE(on_stack(stack, KW_LIST_C2D, oldRows));
        EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, oldRaised));
        EXPECT_EQ(in.p, out.p);
        EXPECT_EQ(in.q, out.q);
        ASSERT_EQ(in.net->n, out.net->n);
        ASSERT_EQ(in.net->m, out.net->m);
        for (long i = 0; i <= in.net->n; ++i)
            for (long j = 0; j <= in.net->m; ++j)
                EXPECT_TRUE(same_bits(in.net->Pw[i][j], out.net->Pw[i][j])) << i << " " << j;
        EXPECT_EQ(values_of(in.uknt), values_of(out.uknt));
        EXPECT_EQ(values_of(in.vknt), values_of(out.vknt));
    }
}

TEST_F(DegreeElevateTest, SurfaceInPlaceFailureLeavesTheInputAsItWas) {
    TestSurface s = cylinder_patch();
    Surface in, fields;
    std::vector<std::vector<ControlPoint>> rows;
    for_each_in_place_failure(
        [&](AllocationStack *stack) {
            in = copy_on(s.get(), stack);
            fields = in;
            // The struct copy shares its net with the input and would follow any change to the
            // points. The values therefore need a deep copy of their own.
            rows = net_of(&in);
        },
        [&](AllocationStack *stack) { return N_toosde(&in, 1, 2, &in, stack, stack); },
        [&] {
            EXPECT_EQ(in.net, fields.net);
            EXPECT_EQ(in.vknt, fields.vknt);
            // Direction 2 raises q, so a call that failed after updating the degree would be
            // noticed here.
            EXPECT_EQ(in.q, fields.q);
            EXPECT_TRUE(same_net(&in, rows));
        });
}

// ---- scalar functions --------------------------------------------------------

TEST_F(DegreeElevateTest, FunctionsKeepTheirValuesAtDegree12WithMultiplicities1And4) {
    for (short p : {short{4}, short{12}, short{13}}) {
        SCOPED_TRACE(p);
        // For p = 4 the run of four at 0.55 already equals the degree and separates the segments
        // there. For 12 and 13 the same run is far below the degree, so many more knots are
        // missing for a full split.
        TestFunction f = function_on(p, knots_with(p, {{0.3, 1}, {0.55, 4}, {0.8, 2}}));
        for (long t : {0L, 1L, 2L}) {
            Stack stack;
            CurveFunction out;
            U_inicfn(&out);
            ASSERT_EQ(N_toocfe(f.get(), t, &out, stack, stack), 0);
            EXPECT_EQ(out.p, p + t);
            expect_multiplicities_raised(f.get()->knt, out.knt, t);
            EXPECT_LT(sampled_gap(f.get(), &out), 1e-10) << "t = " << t;
        }
    }
}

TEST_F(DegreeElevateTest, ZeroDegreesRunsThePassForFunctions) {
    TestFunction f = function_on(4, knots_with(4, {{0.25, 2}, {0.5, 1}, {0.75, 3}}));
    Stack stack;
    CurveFunction in = copy_on(f.get(), stack);
    double *oldC = in.cvl->f;
    ASSERT_EQ(N_toocfe(&in, 0, &in, stack, stack), 0);
    EXPECT_NE(in.cvl->f, oldC);
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, oldC));
    ASSERT_EQ(in.cvl->n, f.get()->cvl->n);
    // The coefficients are computed again even for t = 0, so they agree only to rounding, whereas
    // the knots must still be equal exactly.
    for (long i = 0; i <= in.cvl->n; ++i) EXPECT_NEAR(in.cvl->f[i], f.get()->cvl->f[i], 1e-13);
    EXPECT_EQ(values_of(in.knt), values_of(f.get()->knt));
}

TEST_F(DegreeElevateTest, FunctionErrors) {
    TestFunction f = function_on(3, knots_with(3, {{0.5, 1}}));
    Stack stack;
    CurveFunction out;
    U_inicfn(&out);
    EXPECT_EQ(N_toocfe(f.get(), -2, &out, stack, stack), 1);
    expect_error(3, "N_TOOCFE");
    // With p = 3 this asks for DMAX + 1. The call with DMAX - 3 below reaches DMAX exactly and is
    // accepted.
    EXPECT_EQ(N_toocfe(f.get(), DMAX - 2, &out, stack, stack), 1);
    expect_error(3, "N_TOOCFE");
    EXPECT_EQ(N_toocfe(f.get(), DMAX - 3, &out, stack, stack), 0);
    // A knot of multiplicity 3 exceeds the degree 2, which is refused as for curves.
    TestFunction overfull = function_on(2, knots_with(2, {{0.5, 3}}));
    CurveFunction o;
    U_inicfn(&o);
    EXPECT_EQ(N_toocfe(overfull.get(), 1, &o, stack, stack), 1);
    expect_error(4, "N_TOOCFE");
    CurveFunction small;
    U_inicfn(&small);
    // These sizes are those of f itself, n = 4 and m = 8. With two spans, raising by 1 needs n = 4
    // + 2 = 6 and m = 8 + 3 = 11, so an output as large as the input is too small.
    ASSERT_EQ(U_getcfn(&small, 4, 3, 8, stack), 0);
    EXPECT_EQ(N_toocfe(f.get(), 1, &small, stack, stack), 1);
    expect_error(9, "N_TOOCFE");
}

TEST_F(DegreeElevateTest, FunctionInPlaceFailureLeavesTheInputAsItWas) {
    TestFunction f = function_on(5, knots_with(5, {{0.4, 2}, {0.7, 1}}));
    CurveFunction in, fields;
    std::vector<double> c, U;
    for_each_in_place_failure(
        [&](AllocationStack *stack) {
            in = copy_on(f.get(), stack);
            fields = in;
            // Values are copied out, as the struct copy above only shares the arrays and could not
            // reveal a change in them.
            c.assign(in.cvl->f, in.cvl->f + in.cvl->n + 1);
            U = values_of(in.knt);
        },
        [&](AllocationStack *stack) { return N_toocfe(&in, 2, &in, stack, stack); },
        [&] {
            EXPECT_EQ(in.cvl, fields.cvl);
            EXPECT_EQ(in.knt, fields.knt);
            EXPECT_EQ(in.p, fields.p);
            EXPECT_EQ(std::vector<double>(in.cvl->f, in.cvl->f + in.cvl->n + 1), c);
            EXPECT_EQ(values_of(in.knt), U);
        });
}

TEST_F(DegreeElevateTest, SurfaceFunctionsKeepTheirValuesInEitherDirection) {
    // The u direction has degree 12 with runs well below it; in v the run of three at 0.5 equals
    // the degree 3. Raising each direction in turn covers both situations.
    TestSurfaceFunction f = surface_function_on(12, 3, knots_with(12, {{0.3, 1}, {0.55, 4}}),
                                                knots_with(3, {{0.2, 1}, {0.5, 3}, {0.7, 2}}));
    for (short dir : {short{1}, short{2}}) {
        for (long t : {0L, 1L, 3L}) {
            // The trace number joins both loop values: 23 means direction 2 raised by 3.
            SCOPED_TRACE(dir * 10 + t);
            Stack stack;
            SurfaceFunction out;
            U_inisfn(&out);
            ASSERT_EQ(N_toosfe(f.get(), t, dir, &out, stack, stack), 0);
            const SurfaceFunction *in = f.get();
            EXPECT_EQ(out.p, in->p + (dir == 1 ? t : 0));
            EXPECT_EQ(out.q, in->q + (dir == 2 ? t : 0));
            expect_multiplicities_raised(dir == 1 ? in->uknt : in->vknt,
                                         dir == 1 ? out.uknt : out.vknt, t);
            EXPECT_EQ(values_of(dir == 1 ? out.vknt : out.uknt),
                      values_of(dir == 1 ? in->vknt : in->uknt));
            EXPECT_LT(sampled_gap(f.get(), &out, 16), 1e-10);
        }
    }
}

TEST_F(DegreeElevateTest, SurfaceFunctionErrorsAndFailures) {
    TestSurfaceFunction f = surface_function_on(2, 3, knots_with(2, {{0.5, 1}}),
                                                knots_with(3, {{0.4, 2}}));
    Stack stack;
    SurfaceFunction out;
    U_inisfn(&out);
    EXPECT_EQ(N_toosfe(f.get(), 1, 3, &out, stack, stack), 1);
    expect_error(13, "N_TOOSFE");
    // Here q = 3 would become DMAX + 1. The other degree, p = 2, would only reach DMAX, so the
    // refusal shows that the check uses the degree of the raised direction.
    EXPECT_EQ(N_toosfe(f.get(), DMAX - 3 + 1, 2, &out, stack, stack), 1);
    expect_error(3, "N_TOOSFE");
    SurfaceFunction in, fields;
    std::vector<std::vector<double>> rows;
    for_each_in_place_failure(
        [&](AllocationStack *s) {
            in = copy_on(f.get(), s);
            fields = in;
            rows = net_of(&in);
        },
        [&](AllocationStack *s) { return N_toosfe(&in, 2, 1, &in, s, s); },
        [&] {
            // After a failure the records must be the same ones and the values unchanged, since
            // the caller still owns the input and may go on using it.
            EXPECT_EQ(in.svl, fields.svl);
            EXPECT_EQ(in.uknt, fields.uknt);
            EXPECT_EQ(net_of(&in), rows);
        });
    // The same failures are run with a separate output in the other direction, where each one must
    // be reported with status 1.
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        SurfaceFunction o;
        U_inisfn(&o);
        return N_toosfe(f.get(), 1, 2, &o, s, s) == 1;
    });
}

}  // namespace
