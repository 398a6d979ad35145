// Knot removal over index ranges: the result stays within the tolerance of
// the input (checked with the independent evaluator), knots outside the
// range keep their values and multiplicities, inserted knots come out again
// exactly, and refused ranges leave the record as it was.

#include <gtest/gtest.h>

#include <vector>

#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestCurve;
using kwtest::TestSurface;
using kwtools::CurveSnapshot;
using kwtools::Stack;

// Clears the library's error state before each test, so that an error code read later comes from
// the calls of that test.
class RangeRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// Copies the curve onto the stack and inserts the knots X into the copy, which serves as both
// input and output of N_toocrf. Insertion keeps the shape, so callers can measure the result
// against the unrefined curve. The returned record points at memory from the stack, so it must not
// be used after that stack is gone. The check is EXPECT because ASSERT cannot be used in a
// function that returns a value.
Curve refined(Curve *c, std::vector<double> X, AllocationStack *stack) {
    Curve out = kwtools::copy_on(c, stack);
    kwtest::TestKnots knots(std::move(X));
    EXPECT_EQ(N_toocrf(&out, knots.get(), &out, stack, stack), 0);
    return out;
}

// The surface counterpart: dir picks the one parameter direction that X refines, so refining both
// takes two calls, the second on the result of the first.
Surface refined(Surface *s, std::vector<double> X, short dir, AllocationStack *stack) {
    Surface out = kwtools::copy_on(s, stack);
    kwtest::TestKnots knots(std::move(X));
    EXPECT_EQ(N_toosrf(&out, knots.get(), dir, &out, stack, stack), 0);
    return out;
}

// A 3-D cubic with many interior knots, some of which a coarse tolerance
// lets go with a real deviation.
TestCurve wavy_cubic() {
    // Highest index 16 and degree 3 give 14 uniform spans, hence 13 interior knots at multiples of
    // 1/14.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 16; ++i)
        P.push_back(kwtest::plain_point(i, 0.3 * std::sin(0.4 * i), 0.1 * std::cos(0.3 * i)));
    return TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(16, 3));
}

TEST_F(RangeRemovalTest, CurveStaysWithinTheTolerance) {
    TestCurve wavy = wavy_cubic();
    TestCurve rational = kwtools::rational_cubic();
    TestCurve planar = kwtools::planar_quartic();
    struct Case {
        const char *label;
        Curve *curve;
        std::vector<double> X;
        double tol;
    } cases[] = {
        {"plain", wavy.get(), {0.21, 0.33, 0.5, 0.52, 0.77}, 0.02},
        {"rational", rational.get(), {0.1, 0.3, 0.55, 0.6, 0.9}, 0.05},
        {"planar", planar.get(), {1.2, 1.7, 2.0, 2.6}, 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        Curve r = refined(c.curve, c.X, stack);
        // Removal works in place, so the old index has to be saved first.
        const long n_before = r.pol->n;
        // For a clamped knot vector, p + 1 to n covers exactly the interior knots. The wavy cubic
        // has n = 16 + 5 = 21 after insertion, so the range is 4 to 21: 18 knots, the 13 original
        // and the 5 inserted.
        ASSERT_EQ(N_shacra(&r, c.tol, r.p + 1, r.pol->n, stack), 0);
        // Without this check, a call that removed nothing would pass the tolerance test below.
        EXPECT_LT(r.pol->n, n_before);
        const double lo = r.knt->U[0], hi = r.knt->U[r.knt->m];
        // The deviation is taken from the curve before insertion. The factor leaves room for
        // rounding when the deviation comes out right at the tolerance.
        EXPECT_LE(kwtools::curve_deviation(c.curve, &r, lo, hi, 400), c.tol * (1 + 1e-9));
        kwtools::expect_markers_kept(c.curve, &r);
    }
}

TEST_F(RangeRemovalTest, InsertedKnotsComeOutAgain) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    // 0.37 goes in twice, so a repeated knot has to come out completely as well.
    Curve r = refined(base.get(), {0.37, 0.37, 0.62, 0.8}, stack);
    ASSERT_EQ(N_shacra(&r, 1e-12, r.p + 1, r.pol->n, stack), 0);
    // Knot values are compared exactly, since removal drops entries without recomputing the
    // others. This must be an ASSERT: equal knot vectors give equal control point counts, which
    // keeps the indexing of base.points() below in bounds.
    ASSERT_EQ(kwtools::knots_of(&r), base.knot_values());
    for (long i = 0; i <= r.pol->n; ++i) {
        EXPECT_NEAR(r.pol->Pw[i].wx, base.points()[i].wx, 1e-9) << i;
        EXPECT_NEAR(r.pol->Pw[i].wy, base.points()[i].wy, 1e-9) << i;
        EXPECT_NEAR(r.pol->Pw[i].wz, base.points()[i].wz, 1e-9) << i;
    }
}

TEST_F(RangeRemovalTest, KnotsOutsideTheRangeStay) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    // Inserted pairs before, inside and after the range.
    Curve r = refined(base.get(), {0.05, 0.07, 0.45, 0.47, 0.93, 0.95}, stack);
    const std::vector<double> before = kwtools::knots_of(&r);
    const long m = r.knt->m;
    // The range holds the knots 0.45 and 0.47 and the original knots near them.
    long first = 0, last = 0;
    // The knots ascend, so first ends at the first knot not below 0.3 and last at the last knot
    // below 0.6.
    for (long i = 0; i <= m; ++i) {
        if (before[i] < 0.3) first = i + 1;
        if (before[i] < 0.6) last = i;
    }
    ASSERT_EQ(N_shacra(&r, 1e-9, first, last, stack), 0);
    const std::vector<double> after = kwtools::knots_of(&r);
    const long removed = m - r.knt->m;
    EXPECT_GE(removed, 2);
    // The inserted 0.05 and 0.07 could come out exactly too, so their survival shows that the
    // range held them, not the tolerance.
    for (long i = 0; i < first; ++i) EXPECT_EQ(after[i], before[i]) << i;
    // Knots behind the range move down by the number removed: with two gone, before[last + 1] is
    // found at after[last - 1].
    for (long i = last + 1; i <= m; ++i) EXPECT_EQ(after[i - removed], before[i]) << i;
}

TEST_F(RangeRemovalTest, EmptyOrRefusedRangesChangeNothing) {
    TestCurve base = kwtest::clamped_cubic(9);
    Stack stack;
    Curve r = refined(base.get(), {0.37, 0.62}, stack);
    const CurveSnapshot snap(&r);
    const long n = r.pol->n;
    // A first index above the last is an empty range, which counts as success, not as an error.
    // The coarse tolerance of 1.0 makes it the range that prevents removal.
    EXPECT_EQ(N_shacra(&r, 1.0, 6, 5, stack), 0);
    EXPECT_TRUE(snap.unchanged(&r));
    struct Case {
        // Each case oversteps by one: index p is the last knot of the start clamp, n + 1 the first
        // of the end clamp.
        long first, last;
    } refused[] = {{r.p, n}, {r.p + 1, n + 1}};
    for (const Case &c : refused) {
        // Cleared per case, so the second check cannot be met by the error left from the first.
        E_clrerr();
        EXPECT_EQ(N_shacra(&r, 1.0, c.first, c.last, stack), 1);
        kwtools::expect_error(7, "N_SHACRA");
        EXPECT_TRUE(snap.unchanged(&r));
    }
}

TEST_F(RangeRemovalTest, SurfaceStaysWithinTheTolerance) {
    TestSurface plain = kwtools::uneven_bicubic();
    TestSurface rational = kwtools::rational_bicubic();
    struct Case {
        const char *label;
        Surface *surface;
        double tol;
    } cases[] = {{"plain", plain.get(), 0.02}, {"rational", rational.get(), 0.05}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        Surface u = refined(c.surface, {0.15, 0.5, 0.8}, KW_DIR_U, stack);
        Surface r = refined(&u, {0.1, 0.35, 0.9}, KW_DIR_V, stack);
        const long n0 = r.net->n, m0 = r.net->m;
        ASSERT_EQ(N_shasra(&r, c.tol, r.p + 1, r.net->n, r.q + 1, r.net->m, stack), 0);
        // The sum is compared, so removal in either direction is enough.
        EXPECT_LT(r.net->n + r.net->m, n0 + m0);
        EXPECT_LE(kwtools::surface_deviation(c.surface, &r, 0, 1, 0, 1, 40), c.tol * (1 + 1e-9));
    }
}

TEST_F(RangeRemovalTest, SurfaceRangesAndExactRemoval) {
    TestSurface base = kwtools::uneven_bicubic();
    Stack stack;
    Surface u = refined(base.get(), {0.45, 0.45, 0.8}, KW_DIR_U, stack);
    Surface r = refined(&u, {0.6, 0.9}, KW_DIR_V, stack);
    const long n = r.net->n, m = r.net->m;
    E_clrerr();
    struct Case {
        // Each case breaks one of the four bounds and keeps the other three valid, so each bound
        // is tested by itself.
        long uf, ul, vf, vl;
    } refused[] = {{r.p, n, r.q + 1, m}, {r.p + 1, n + 1, r.q + 1, m},
                   {r.p + 1, n, r.q, m}, {r.p + 1, n, r.q + 1, m + 1}};
    const auto net = kwtools::net_of(&r);
    for (const Case &c : refused) {
        EXPECT_EQ(N_shasra(&r, 1.0, c.uf, c.ul, c.vf, c.vl, stack), 1);
        kwtools::expect_error(7, "N_SHASRA");
        EXPECT_TRUE(kwtools::same_net(&r, net));
    }
    // Empty ranges in both directions: untouched.
    ControlPoint **rows = r.net->Pw;
    EXPECT_EQ(N_shasra(&r, 1.0, n, n - 1, m, m - 1, stack), 0);
    // The row array itself must be the same one, which rules out a rebuilt net with equal values.
    EXPECT_EQ(r.net->Pw, rows);
    EXPECT_TRUE(kwtools::same_net(&r, net));
    // The inserted knots come out again, the original ones stay.
    ASSERT_EQ(N_shasra(&r, 1e-12, r.p + 1, n, r.q + 1, m, stack), 0);
    EXPECT_EQ(std::vector<double>(r.uknt->U, r.uknt->U + r.uknt->m + 1),
              std::vector<double>(base.get()->uknt->U,
                                  base.get()->uknt->U + base.get()->uknt->m + 1));
    EXPECT_EQ(std::vector<double>(r.vknt->U, r.vknt->U + r.vknt->m + 1),
              std::vector<double>(base.get()->vknt->U,
                                  base.get()->vknt->U + base.get()->vknt->m + 1));
    EXPECT_LE(kwtools::surface_deviation(base.get(), &r, 0, 1, 0, 1), 1e-9);
}

// Each heap request failing in turn: 1 with error 15, or (for a scratch
// block of a basis-maximum search, which falls back to neutral values) a
// success within the tolerance.
TEST_F(RangeRemovalTest, HeapFailure) {
    TestCurve base = kwtools::rational_cubic();
    Curve c;
    // The first callback builds a fresh refined curve in c, the second runs the removal on it, and
    // the third judges the outcome. c is declared outside because the three share it.
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *stack) { c = refined(base.get(), {0.3, 0.6}, stack); },
        [&](AllocationStack *stack) { return N_shacra(&c, 1e-6, c.p + 1, c.pol->n, stack); },
        [&](long k, short status) {
            if (status == 0) {
                // A success despite the failed request still has to meet the tolerance, measured
                // from the unrefined curve.
                EXPECT_LE(kwtools::curve_deviation(base.get(), &c, 0, 1), 1e-6) << k;
                return;
            }
            EXPECT_EQ(NERR.code, 15) << k;
        });
    TestSurface sbase = kwtools::rational_bicubic();
    Surface s;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *stack) { s = refined(sbase.get(), {0.5}, KW_DIR_V, stack); },
        [&](AllocationStack *stack) {
            // The ranges are read from s at call time, after the preparing callback has refined
            // it. They span the interior knots in both directions, although the inserted 0.5 lies
            // in v.
            return N_shasra(&s, 1e-6, s.p + 1, s.net->n, s.q + 1, s.net->m, stack);
        },
        [&](long k, short status) {
            if (status == 0) {
                EXPECT_LE(kwtools::surface_deviation(sbase.get(), &s, 0, 1, 0, 1), 1e-6) << k;
                return;
            }
            EXPECT_EQ(NERR.code, 15) << k;
        });
}

}  // namespace
