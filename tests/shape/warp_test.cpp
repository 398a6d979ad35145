// Warp profiles and curve warping: the profiles' coefficients, knots and
// values against the B-spline definition; warped control points that move
// by the profile's amount (computed here from the recursive basis) and
// points outside the range that stay where they were.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestCurve;
using kwtools::CurveSnapshot;
using kwtools::Stack;

class WarpTest : public ::testing::Test {
protected:
    // Error state outlives a call, so it is cleared before each test; otherwise a code left by an
    // earlier refusal could be read as this test's own.
    void SetUp() override { E_clrerr(); }
};

// Here m is the highest knot index, not the count, so the range ends at U + m + 1. The result is a
// copy and stays valid if the profile is changed later.
std::vector<double> knots_of(const CurveFunction *f) {
    return std::vector<double>(f->knt->U, f->knt->U + f->knt->m + 1);
}

// The middle basis function of a degree-p profile at t (recursive
// definition on the profile's knots).
double middle_basis(short p, double t) {
    // Builds 3p + 2 knots, which carry 2p + 1 basis functions, so index p is the middle one. For p
    // = 3 the knots are 0 four times, 0.25, 0.5, 0.75 and 1 four times. Function 3 then spans all
    // of [0, 1] and peaks at 2/3 for t = 0.5.
    std::vector<double> U;
    for (int i = 0; i <= p; ++i) U.push_back(0.0);
    for (int i = 1; i <= p; ++i) U.push_back(static_cast<double>(i) / (p + 1));
    for (int i = 0; i <= p; ++i) U.push_back(1.0);
    return kwref::basis(U, p, p, t, kwref::effective_side(U, p, t, 1));
}

// The profile's value and its middle rational basis function at t: the
// other coefficients are 1 and the basis sums to 1.
double profile_value(double value, short p, double t) {
    return 1.0 + (value - 1.0) * middle_basis(p, t);
}
double middle_rational(double value, short p, double t) {
    const double N = middle_basis(p, t);
    // The denominator is the profile's value, because the other coefficients are all 1. For value
    // 2 and degree 3 at t = 0.5, N is 2/3 and the result is (4/3) / (5/3) = 0.8.
    return value * N / (1.0 + (value - 1.0) * N);
}

TEST_F(WarpTest, CurveProfiles) {
    Stack stack;
    CurveFunction f1;
    U_inicfn(&f1);
    // Mode 1 builds the profile in an initialised record. Degree p gives 2p + 1 coefficients, all
    // 1 except the one at index p.
    ASSERT_EQ(N_shacrb(2.5, 1, &f1, 1, stack), 0);
    EXPECT_EQ(std::vector<double>(f1.cvl->f, f1.cvl->f + f1.cvl->n + 1),
              (std::vector<double>{1, 2.5, 1}));
    EXPECT_EQ(knots_of(&f1), (std::vector<double>{0, 0, 0.5, 1, 1}));

    CurveFunction f3;
    U_inicfn(&f3);
    ASSERT_EQ(N_shacrb(4.0, 3, &f3, 1, stack), 0);
    EXPECT_EQ(std::vector<double>(f3.cvl->f, f3.cvl->f + f3.cvl->n + 1),
              (std::vector<double>{1, 1, 1, 4, 1, 1, 1}));
    EXPECT_EQ(knots_of(&f3), (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}));
    double v = 0.0;
    ASSERT_EQ(N_cfnevn(&f3, 0.5, 1, &v), 0);
    // The middle basis function is 2/3 at 0.5, so a coefficient of 4 gives the value 3 there, not
    // 4.
    EXPECT_NEAR(v, 1.0 + 3.0 * 2.0 / 3.0, 1e-14);

    // Mode 2 sets the middle coefficient only; twice is once.
    ASSERT_EQ(N_shacrb(0.25, 3, &f3, 2, stack), 0);
    const std::vector<double> once(f3.cvl->f, f3.cvl->f + 7);
    ASSERT_EQ(N_shacrb(0.25, 3, &f3, 2, stack), 0);
    EXPECT_EQ(std::vector<double>(f3.cvl->f, f3.cvl->f + 7), once);
    EXPECT_EQ(once, (std::vector<double>{1, 1, 1, 0.25, 1, 1, 1}));

    // A degree that is not the profile's, and an unknown mode.
    EXPECT_EQ(N_shacrb(9.0, 5, &f3, 2, stack), 1);
    kwtools::expect_error(14, "N_SHACRB");
    // The refused call must leave the coefficients as they were, so 9.0 may not appear in the
    // middle.
    EXPECT_EQ(std::vector<double>(f3.cvl->f, f3.cvl->f + 7), once);
    EXPECT_EQ(N_shacrb(1.0, 3, &f3, 3, stack), 1);
    kwtools::expect_error(13, "N_SHACRB");
}

// The surface profile follows the curve rule in each direction: degrees 2 and 1 give 5 by 3
// coefficients, with the raised one at [2][1].
TEST_F(WarpTest, SurfaceProfiles) {
    Stack stack;
    SurfaceFunction f;
    U_inisfn(&f);
    ASSERT_EQ(N_shasrb(3.0, 2, 1, &f, 1, stack), 0);
    ASSERT_EQ(f.svl->n, 4);
    ASSERT_EQ(f.svl->m, 2);
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 2; ++j)
            EXPECT_EQ(f.svl->f[i][j], (i == 2 && j == 1) ? 3.0 : 1.0) << i << "," << j;
    EXPECT_EQ(std::vector<double>(f.uknt->U, f.uknt->U + f.uknt->m + 1),
              (std::vector<double>{0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1}));
    EXPECT_EQ(std::vector<double>(f.vknt->U, f.vknt->U + f.vknt->m + 1),
              (std::vector<double>{0, 0, 0.5, 1, 1}));
    ASSERT_EQ(N_shasrb(-1.0, 2, 1, &f, 2, stack), 0);
    // The repeated call shows that the value is assigned, not added to or multiplied into the
    // coefficient; either of those would not leave -1.
    ASSERT_EQ(N_shasrb(-1.0, 2, 1, &f, 2, stack), 0);
    EXPECT_EQ(f.svl->f[2][1], -1.0);
    EXPECT_EQ(f.svl->f[2][0], 1.0);
    EXPECT_EQ(N_shasrb(0.0, 2, 3, &f, 2, stack), 1);
    kwtools::expect_error(14, "N_SHASRB");
    EXPECT_EQ(f.svl->f[2][1], -1.0);
    EXPECT_EQ(N_shasrb(0.0, 2, 1, &f, 0, stack), 1);
    kwtools::expect_error(13, "N_SHASRB");
}

// The record is initialised again in every attempt because the stack that owned its arrays is
// released after the previous one. The lambda returns true only for status 1, and the loop ends
// with a call that meets no refusal and must succeed.
TEST_F(WarpTest, ProfileHeapFailure) {
    CurveFunction f;
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        U_inicfn(&f);
        return N_shacrb(2.0, 3, &f, 1, stack) == 1;
    });
    SurfaceFunction g;
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        U_inisfn(&g);
        return N_shasrb(2.0, 3, 2, &g, 1, stack) == 1;
    });
}

// A straight cubic along x with equally spaced control points: with the
// range equal to the knot range the chord-length place of control point i
// is i / N, so control point N / 2 sits at profile parameter 0.5.
TestCurve straight_cubic(long n = 8) {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) P.push_back(kwtest::plain_point(i, 0, 0));
    return TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(n, 3));
}

// The arguments of one warp call that the tests vary.
struct Warp {
    double a = 0.0, b = 1.0;
    long nk = 0, ma = 3, mb = 3;
    Curve *dircurve = nullptr;
    double factor = 1.0, tol = 1e-6;
    Point direction{0, 0, 2};
    short mode = 1, refine = 2;
    double *t = nullptr;
    long first = 0, last = 0;

    short run(Curve *in, CurveFunction *profile, Curve *out, AllocationStack *sin,
              AllocationStack *sout) {
        return N_shacwa(in, a, b, nk, ma, mb, dircurve, profile, factor, tol, direction, mode,
                        refine, &t, &first, &last, out, sin, sout);
    }
};

// The returned record still points to arrays owned by the stack, so the stack must outlive it.
// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns one.
CurveFunction make_profile(double value, short p, AllocationStack *stack) {
    CurveFunction f;
    U_inicfn(&f);
    EXPECT_EQ(N_shacrb(value, p, &f, 1, stack), 0);
    return f;
}

// Checks both meanings of the factor. From zero up, a control point moves by factor * R(t) /
// R(0.5), where R is the middle rational basis function, so the peak displacement equals the
// factor. Below zero, the profile's value is the displacement itself: value 3 at t = 0.5 gives 1 +
// 2 * 2/3 = 7/3.
TEST_F(WarpTest, WholeRangeMovesByTheProfile) {
    struct Case {
        const char *label;
        double value, factor;
    } cases[] = {{"rational bump", 2.0, 1.5}, {"sharp bump", 0.5, 0.75}, {"values", 3.0, -1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestCurve base = straight_cubic();
        Stack stack;
        Curve in = kwtools::copy_on(base.get(), stack);
        CurveFunction profile = make_profile(c.value, 3, stack);
        Warp w;
        w.factor = c.factor;
        ASSERT_EQ(w.run(&in, &profile, &in, stack, stack), 0);
        const long N = in.pol->n;
        EXPECT_EQ(w.first, 1);
        // Control point i of a cubic affects the curve from knot i to knot i + 4. Points 1 to N -
        // 1 move, so the affected knots run from 1 to N + 3, which is 11 for N = 8.
        EXPECT_EQ(w.last, N + 3);
        for (long i = 0; i <= N; ++i) {
            const ControlPoint &Q = in.pol->Pw[i];
            // The direction has no x part, so x must still equal the index. This also shows that
            // no refinement has respaced the control points.
            EXPECT_DOUBLE_EQ(Q.wx, static_cast<double>(i));
            EXPECT_EQ(Q.wy, 0.0);
            const double t = static_cast<double>(i) / N;
            double expected = 0.0;
            // The end points are left out explicitly, because the profile's value is 1 at t = 0
            // and t = 1 and would otherwise predict a move there for a negative factor.
            if (i > 0 && i < N)
                expected = c.factor >= 0 ? c.factor * middle_rational(c.value, 3, t) /
                                               middle_rational(c.value, 3, 0.5)
                                         : profile_value(c.value, 3, t);
            EXPECT_NEAR(Q.wz, 2.0 * expected, 1e-12) << i;
            if (i > 0 && i < N) {
                EXPECT_NEAR(w.t[i], t, 1e-14);
            }
        }
        if (c.factor >= 0) {
            // At the middle point the ratio R(t) / R(0.5) is 1, so the height is direction length
            // times factor, 2 * 1.5 = 3 in the first case, whatever the profile's coefficient.
            EXPECT_NEAR(in.pol->Pw[N / 2].wz, 2.0 * c.factor, 1e-14);
        }
    }
}

TEST_F(WarpTest, FactorZeroRefinesAndMovesNothing) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    CurveFunction profile = make_profile(2.0, 3, stack);
    Curve out;
    U_inicur(&out);
    Warp w;
    w.a = 0.3;
    w.b = 0.7;
    w.factor = 0.0;
    w.refine = 1;
    ASSERT_EQ(w.run(&in, &profile, &out, stack, stack), 0);
    // The refinement is written into the input curve as well as the output, so callers must expect
    // the input to gain control points even when nothing moves.
    EXPECT_GT(in.pol->n, base.get()->pol->n);
    EXPECT_LE(kwtools::curve_deviation(base.get(), &out, 0, 1), 1e-12);
    // The tolerance is zero here because a zero displacement must leave the output equal to the
    // refined input. The check against the unrefined base allows for rounding in the knot
    // insertion.
    EXPECT_LE(kwtools::curve_deviation(&in, &out, 0, 1), 0.0);
}

TEST_F(WarpTest, RangeBeforeTheCurveMovesItsStart) {
    TestCurve base = straight_cubic();
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    CurveFunction profile = make_profile(1.0, 3, stack);
    Warp w;
    w.a = -0.5;
    w.b = 0.5;
    w.refine = 1;
    ASSERT_EQ(w.run(&in, &profile, &in, stack, stack), 0);
    EXPECT_EQ(w.first, 0);
    // The curve starts at 0, which lies (0 - a) / (b - a) = 0.5 of the way through the range
    // [-0.5, 0.5].
    const double s0 = 0.5 / 1.0;
    EXPECT_DOUBLE_EQ(w.t[0], s0);
    // Control point 0 moved by the profile at its parameter, which lies in
    // [s0, 1]; the reflected start 2 P[0] - P[1] opens the polygon.
    const double t1 = w.t[1];
    EXPECT_GT(t1, s0);
    EXPECT_LT(t1, 1.0);
    EXPECT_NEAR(in.pol->Pw[0].wz,
                2.0 * middle_rational(1.0, 3, t1) / middle_rational(1.0, 3, 0.5), 1e-12);
    // The range ends at 0.5, well before the curve does, so the last control point stays at height
    // 0.
    EXPECT_EQ(in.pol->Pw[in.pol->n].wz, 0.0);
}

TEST_F(WarpTest, PlanarCurveAndDirectionCurve) {
    TestCurve base = kwtools::planar_quartic();
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    CurveFunction profile = make_profile(1.0, 2, stack);
    // Direction curve: the constant (0, 1, 0) on [0, 1].
    TestCurve dir({kwtest::plain_point(0, 1, 0), kwtest::plain_point(0, 1, 0)}, 1,
                  {0, 0, 1, 1});
    Warp w;
    w.a = 1.5;
    w.b = 2.5;
    w.ma = w.mb = 4;
    w.refine = 1;
    w.dircurve = dir.get();
    // A direction that would shift x is passed on purpose. The direction curve takes precedence,
    // which the unchanged x at parameter 2.0 confirms.
    w.direction = Point{5, 5, 5};
    ASSERT_EQ(w.run(&in, &profile, &in, stack, stack), 0);
    kwtools::expect_markers_kept(base.get(), &in);
    // Outside the range the curve is where it was; inside it moved along y.
    EXPECT_LE(kwtools::curve_deviation(base.get(), &in, 1.0, 1.5), 1e-12);
    EXPECT_LE(kwtools::curve_deviation(base.get(), &in, 2.5, 3.0), 1e-12);
    const Point P = kwtools::reference_point(&in, 2.0);
    const Point Q = kwtools::reference_point(base.get(), 2.0);
    EXPECT_NEAR(P.x, Q.x, 1e-12);
    // The curve's shift is an average of control point shifts, which are at most 1 here and fall
    // off towards the range's ends. Only a loose lower bound is therefore checked.
    EXPECT_GT(P.y - Q.y, 0.1);
}

TEST_F(WarpTest, EditingSequence) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    CurveFunction profile = make_profile(2.0, 3, stack);
    Curve out;
    U_inicur(&out);
    Warp w;
    w.a = 0.25;
    w.b = 0.75;
    w.refine = 1;
    w.nk = 12;
    ASSERT_EQ(w.run(&in, &profile, &out, stack, stack), 0);
    const std::vector<ControlPoint> first_result = kwtools::points_of(&out);
    // Mode 2 with the same arguments gives the same control points; with
    // out = in it is refused.
    w.mode = 2;
    ASSERT_EQ(w.run(&in, &profile, &out, stack, stack), 0);
    const std::vector<ControlPoint> again = kwtools::points_of(&out);
    ASSERT_EQ(again.size(), first_result.size());
    // Mode 2 starts again from the unmoved input and does not add to the output. Otherwise the
    // second call would double the displacement instead of matching bit for bit.
    for (size_t i = 0; i < again.size(); ++i) EXPECT_TRUE(kwtools::same_bits(again[i], first_result[i]));
    EXPECT_EQ(w.run(&in, &profile, &in, stack, stack), 1);
    kwtools::expect_error(14, "N_SHACWA");
    // Mode 3: within tol of the warped curve, knots outside i1..i2 kept.
    Curve warped = kwtools::copy_on(&out, stack);
    const std::vector<double> before = kwtools::knots_of(&out);
    const long m = out.knt->m;
    const long i1 = w.first + 2, i2 = w.last - 2;
    w.mode = 3;
    w.tol = 1e-3;
    ASSERT_EQ(w.run(&in, &profile, &out, stack, stack), 0);
    // At least one knot must go, or the tolerance and knot checks below would pass without any
    // removal.
    EXPECT_LT(out.knt->m, m);
    EXPECT_LE(kwtools::curve_deviation(&warped, &out, 0, 1, 400), 1e-3 * (1 + 1e-9));
    const std::vector<double> after = kwtools::knots_of(&out);
    const long removed = m - out.knt->m;
    for (long i = 0; i < i1; ++i) EXPECT_EQ(after[i], before[i]) << i;
    // Knots after the removed ones move down by the number removed. If m drops from 20 to 17, the
    // knot that was at index 15 is now at 12.
    for (long i = i2 + 1; i <= m; ++i) EXPECT_EQ(after[i - removed], before[i]) << i;
}

TEST_F(WarpTest, RefusedCalls) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    Curve in = kwtools::copy_on(base.get(), stack);
    CurveFunction profile = make_profile(2.0, 3, stack);
    // One snapshot serves all cases. Input and output are the same curve here, so a refused call
    // must neither refine nor move it, and each case starts from the same state.
    const CurveSnapshot snap(&in);
    struct Case {
        const char *label;
        double a, b;
        short mode, refine;
        long code;
        long nk = 0;
        const char *name = "N_SHACWA";
    } cases[] = {
        {"a = b", 0.4, 0.4, 1, 1, 14},          {"past the end", 1.0, 1.5, 1, 1, 14},
        {"before the start", -1.0, 0.0, 1, 1, 14}, {"unknown mode", 0.2, 0.4, 4, 1, 13},
        {"too few unrefined", 0.3, 0.45, 1, 0, 14},
        // A least knot count no list can hold: refused by its allocation.
        {"unlistable count", 0.2, 0.6, 1, 1, 15, LONG_MAX, "S_GETR1D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case so that the code checked below comes from this call and not from
        // the previous row.
        E_clrerr();
        Warp w;
        w.a = c.a;
        w.b = c.b;
        w.mode = c.mode;
        w.refine = c.refine;
        w.nk = c.nk;
        EXPECT_EQ(w.run(&in, &profile, &in, stack, stack), 1);
        kwtools::expect_error(c.code, c.name);
        EXPECT_TRUE(snap.unchanged(&in));
    }
}

// Mode 2 trusts nothing it could write out of bounds with, and refuses a
// profile whose middle coefficient makes R(0.5) vanish (a 0/0 for degree
// 1) before writing anything.
TEST_F(WarpTest, RepeatRefusesStaleIndicesAndVanishingProfiles) {
    TestCurve base = kwtest::clamped_cubic(9);
    TestCurve other = kwtest::clamped_cubic(7);
    for (short p : {1, 3}) {
        SCOPED_TRACE(p);
        Stack stack;
        Curve in = kwtools::copy_on(base.get(), stack);
        CurveFunction profile = make_profile(2.0, p, stack);
        Curve out;
        U_inicur(&out);
        Warp w;
        w.a = 0.2;
        w.b = 1.5;
        w.refine = 1;
        ASSERT_EQ(w.run(&in, &profile, &out, stack, stack), 0);
        // The range runs past the curve's end, so the last control point moves too and the last
        // index is already the highest knot index. One more, as tried below, points outside the
        // knot vector.
        EXPECT_EQ(w.last, in.pol->n + in.p + 1);
        const CurveSnapshot snap(&out);
        w.mode = 2;
        ++w.last;
        EXPECT_EQ(w.run(&in, &profile, &out, stack, stack), 1);
        kwtools::expect_error(14, "N_SHACWA");
        --w.last;
        // This curve has fewer control points than the refined input, so the saved indices do not
        // fit it as an output.
        Curve stranger = kwtools::copy_on(other.get(), stack);
        EXPECT_EQ(w.run(&in, &profile, &stranger, stack, stack), 1);
        kwtools::expect_error(14, "N_SHACWA");
        // With coefficient 0, R(0.5) has numerator 0. For degree 3 its denominator is 1 - 2/3 =
        // 1/3 and the result is 0, which the displacement would be divided by. For degree 1 the
        // denominator is 1 - 1 = 0 as well.
        ASSERT_EQ(N_shacrb(0.0, p, &profile, 2, stack), 0);
        EXPECT_EQ(w.run(&in, &profile, &out, stack, stack), 1);
        kwtools::expect_error(14, "N_SHACWA");
        EXPECT_TRUE(snap.unchanged(&out));
    }
}

TEST_F(WarpTest, WarpHeapFailure) {
    TestCurve base = kwtest::clamped_cubic(9);
    // These records are shared by the lambdas below: the first fills them from the current
    // attempt's stack and the second warps them, so they must be rebuilt for each attempt.
    Curve in, out;
    CurveFunction profile;
    for (short mode : {1, 3}) {
        SCOPED_TRACE(mode);
        Warp w;
        w.a = 0.25;
        w.b = 0.75;
        w.refine = 1;
        kwtools::for_each_prepared_failure(
            [&](AllocationStack *stack) {
                in = kwtools::copy_on(base.get(), stack);
                profile = make_profile(2.0, 3, stack);
                U_inicur(&out);
                if (mode == 3) {
                    // Mode 3 needs a warped output with matching t, first and last, so a mode 1
                    // call prepares them and must succeed. The mode is then set back for the call
                    // under test.
                    w.mode = 1;
                    EXPECT_EQ(w.run(&in, &profile, &out, stack, stack), 0);
                    w.mode = 3;
                }
            },
            [&](AllocationStack *stack) { return w.run(&in, &profile, &out, stack, stack); },
            [&](long k, short status) {
                // A refused scratch block of a basis-maximum search falls
                // back to neutral values and is no failure.
                if (status == 0 && mode == 3) return;
                // A mode 1 call has no fallback, so every refused request must give status 1. In
                // mode 3 a failing status must still come with the allocation error.
                EXPECT_EQ(status, 1) << k;
                EXPECT_EQ(NERR.code, 15) << k;
            });
    }
}

}  // namespace
