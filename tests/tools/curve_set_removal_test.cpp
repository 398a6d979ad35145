// Knot removal from sets of compatible curves: the curves come back sharing
// one knot vector, each within the tolerance of its input; a knot leaves
// every curve or none; the sum of bounds orders the trials; end zones are
// protected; bad arguments are refused before the curves are touched.
#include "tools/tool_fixtures.h"

#include <array>
#include <limits>
#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using CurveSetRemovalTest = ToolTest;

using SetRemover = short (*)(Curve **, long, double, AllocationStack *);
// Fits N_tooatc to the SetRemover signature. End type 0 selects neither end, so the mode 2 and
// count 4 after it protect no knot, and the result can be held to the same checks as the routines
// without end zones.
short atc_none(Curve **c, long n, double tol, AllocationStack *s) {
    return N_tooatc(c, n, tol, 0, 2, 4, s);
}
// The same adapter for N_tooatr, but with mode 1, so that both mode codes are run under end type
// 0.
short atr_none(Curve **c, long n, double tol, AllocationStack *s) {
    return N_tooatr(c, n, tol, 0, 1, 4, s);
}
// One removal routine with the name it reports in errors. The loops use the name both as trace
// text and as the routine that expect_error looks for.
struct SetCase {
    const char *name;
    SetRemover remove;
    bool simple;
};
const SetCase kSets[] = {{"N_TOOACC", N_tooacc, false},
                         {"N_TOOACR", N_tooacr, true},
                         {"N_TOOATC", atc_none, false},
                         {"N_TOOATR", atr_none, true}};

// A non-rational 3-D cubic on [0, 1] with the given interior knots and
// smooth control points (shifted per curve by `phase`).
TestCurve cubic_on(std::vector<double> inner, double phase) {
    // Four equal knots at each end clamp the cubic. The counts must keep m = n + p + 1: seven
    // interior knots give 15 knots (m = 14) and n = 10, so eleven control points.
    std::vector<double> U(4, 0.0);
    U.insert(U.end(), inner.begin(), inner.end());
    for (int i = 0; i < 4; ++i) U.push_back(1.0);
    const long n = static_cast<long>(inner.size()) + 3;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        // t runs evenly from 0 to 1 inclusive. Only y and z depend on the phase, so two curves
        // with equally many knots share their x values and differ in shape alone.
        const double t = static_cast<double>(i) / n;
        P.push_back(kwtest::plain_point(t, std::sin(3 * t + phase), 0.3 * std::cos(5 * t - phase)));
    }
    return TestCurve(std::move(P), 3, std::move(U));
}

// Copies of the holders on the stack and the array of their pointers.
struct CurveSet {
    std::vector<Curve> curves;
    // These point at the elements of `curves`, so that vector must not be reallocated after
    // construction, and a copied CurveSet would still point into the set it was copied from.
    std::vector<Curve *> pointers;
    CurveSet(std::vector<Curve *> inputs, AllocationStack *stack) {
        curves.reserve(inputs.size());
        for (Curve *c : inputs) curves.push_back(copy_on(c, stack));
        // Addresses are taken only after the last push_back, when the elements have reached their
        // final places.
        for (Curve &c : curves) pointers.push_back(&c);
    }
    Curve **get() { return pointers.data(); }
    // The highest index, which is what the removal routines take instead of a number of curves:
    // three curves give 2, a single curve gives 0.
    long last() const { return static_cast<long>(pointers.size()) - 1; }
};

TEST_F(CurveSetRemovalTest, CurvesShareOneKnotVectorAndStayWithinTol) {
    TestCurve a = cubic_on({0.1, 0.2, 0.3, 0.45, 0.6, 0.7, 0.9}, 0.0);
    TestCurve b = cubic_on({0.15, 0.25, 0.5, 0.65, 0.8}, 0.7);
    TestCurve c = cubic_on({0.05, 0.35, 0.55, 0.75, 0.85, 0.95}, 1.9);
    const double tol = 1e-3;
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        Stack stack;
        CurveSet set({a.get(), b.get(), c.get()}, stack);
        ASSERT_EQ(k.remove(set.get(), 2, tol, stack), 0);
        const std::vector<double> U = knots_of(set.get()[0]);
        // The inputs have no interior knot in common, so merging alone gives 7 + 5 + 6 = 18
        // interior knots and 8 end knots, 26 in all. A smaller size proves that something was
        // removed after the merge.
        EXPECT_LT(static_cast<long>(U.size()), 8 + 18);
        for (long i = 0; i <= 2; ++i) {
            EXPECT_EQ(knots_of(set.get()[i]), U);
            // For a cubic, m + 1 = n + 5. This ties the number of control points of each curve to
            // the shared knot vector.
            EXPECT_EQ(set.get()[i]->pol->n + 5, static_cast<long>(U.size()));
        }
        // The deviation is measured from the original inputs, not from the merged curves, so
        // whatever error the whole call adds counts against tol.
        EXPECT_LE(curve_deviation(set.get()[0], a.get(), 0, 1, 2000), tol);
        EXPECT_LE(curve_deviation(set.get()[1], b.get(), 0, 1, 2000), tol);
        EXPECT_LE(curve_deviation(set.get()[2], c.get(), 0, 1, 2000), tol);
    }
}

TEST_F(CurveSetRemovalTest, InsertedKnotsLeaveEveryCurve) {
    TestCurve a = cubic_on({0.2, 0.5, 0.8}, 0.0);
    TestCurve b = cubic_on({0.2, 0.5, 0.8}, 1.1);
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        Stack stack;
        CurveSet set({a.get(), b.get()}, stack);
        for (Curve *c : set.pointers) {
            kwtest::TestKnots X({0.1, 0.35, 0.35, 0.6});
            // Refines each curve in place. 0.35 goes in twice, so the removal has to take out a
            // double knot completely. Insertion does not change the shape, which is why these
            // knots can leave again at a tolerance of 1e-9.
            ASSERT_EQ(N_toocrf(c, X.get(), c, stack, stack), 0);
        }
        ASSERT_EQ(k.remove(set.get(), 1, 1e-9, stack), 0);
        // Equality works in both directions: a leftover inserted knot would fail it, and so would
        // the loss of one of the original knots 0.2, 0.5 and 0.8.
        EXPECT_EQ(knots_of(set.get()[0]), knots_of(a.get()));
        EXPECT_LT(curve_deviation(set.get()[0], a.get(), 0, 1), 1e-12);
        EXPECT_LT(curve_deviation(set.get()[1], b.get(), 0, 1), 1e-12);
    }
}

// A knot that the first curve could lose (it was inserted there) but the
// second cannot stays in both.
TEST_F(CurveSetRemovalTest, KnotStaysWhenOneCurveCannotLoseIt) {
    TestCurve base = cubic_on({0.25, 0.5, 0.75}, 0.0);
    TestCurve other = cubic_on({0.25, 0.4, 0.5, 0.75}, 2.0);  // 0.4 is real here
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        Stack stack;
        CurveSet set({base.get(), other.get()}, stack);
        ASSERT_EQ(k.remove(set.get(), 1, 1e-9, stack), 0);
        const std::vector<double> U = knots_of(set.get()[0]);
        EXPECT_NE(std::find(U.begin(), U.end(), 0.4), U.end());
        // The second curve already holds the union of both knot sets, so the common vector must be
        // exactly its own. The first curve gains 0.4 and keeps its shape.
        EXPECT_EQ(knots_of(set.get()[1]), knots_of(other.get()));
        EXPECT_LT(curve_deviation(set.get()[0], base.get(), 0, 1), 1e-12);
        EXPECT_LT(curve_deviation(set.get()[1], other.get(), 0, 1), 1e-12);
    }
}

TEST_F(CurveSetRemovalTest, OneCurveGivesTheSingleCurveResult) {
    TestCurve a = cubic_on({0.1, 0.22, 0.3, 0.5, 0.61, 0.7, 0.9}, 0.4);
    const struct {
        SetRemover set;
        short (*single)(Curve *, double, Curve *, AllocationStack *);
    } pairs[] = {{N_tooacc, N_toocra}, {N_tooacr, N_toocrr}};
    for (const auto &k : pairs) {
        for (double tol : {1e-4, 1e-3, 1e-2}) {
            Stack stack;
            CurveSet set({a.get()}, stack);
            Curve single = copy_on(a.get(), stack);
            // Index 0 means a set of one curve. Both calls start from their own copy of the same
            // input and reduce it in place, so the comparison sees only what the two routines did.
            ASSERT_EQ(k.set(set.get(), 0, tol, stack), 0);
            ASSERT_EQ(k.single(&single, tol, &single, stack), 0);
            EXPECT_EQ(knots_of(set.get()[0]), knots_of(&single)) << tol;
            ASSERT_EQ(set.get()[0]->pol->n, single.pol->n);
            // Bitwise equality is stricter than a tolerance: the set routine must end on the same
            // rounding as the single-curve routine, not merely on a nearby curve.
            for (long i = 0; i <= single.pol->n; ++i)
                EXPECT_TRUE(same_bits(set.get()[0]->pol->Pw[i], single.pol->Pw[i]));
        }
    }
}

// tol 0, negative, below PTOL or not a number: compatible, nothing
// removed, no compaction; a mixed set comes back rational.
TEST_F(CurveSetRemovalTest, TinyToleranceOnlyMakesTheCurvesCompatible) {
    TestCurve plain = cubic_on({0.3, 0.6}, 0.0);
    TestCurve weighted = rational_cubic();  // knots 0.25, 0.4, 0.8
    // NaN compares false with every number, so it can take a different path through a tolerance
    // test than the small and negative values do.
    for (double tol : {0.0, -1.0, 1e-13, std::numeric_limits<double>::quiet_NaN()}) {
        for (const SetCase &k : kSets) {
            SCOPED_TRACE(k.name);
            Stack stack;
            CurveSet set({plain.get(), weighted.get()}, stack);
            ASSERT_EQ(k.remove(set.get(), 1, tol, stack), 0);
            // The sorted union of {0.3, 0.6} and {0.25, 0.4, 0.8} between the clamped ends. With
            // 13 knots, both cubics have n = 8.
            const std::vector<double> expected = {0, 0, 0, 0, 0.25, 0.3, 0.4, 0.6, 0.8, 1, 1, 1, 1};
            for (Curve *c : set.pointers) {
                EXPECT_EQ(knots_of(c), expected);
                EXPECT_EQ(U_iscurr(c), 1);
            }
            EXPECT_LT(curve_deviation(set.get()[0], plain.get(), 0, 1), 1e-12);
            EXPECT_LT(curve_deviation(set.get()[1], weighted.get(), 0, 1), 1e-12);
        }
    }
}

TEST_F(CurveSetRemovalTest, WeightOfOneCurveKeepsTheKnotInAll) {
    // Both quadratics have the knot 0.5 inserted exactly; removing it gives
    // the first curve back its weight 5, above a lowered WMAX.
    std::vector<ControlPoint> P = {kwtest::weighted_point(0, 0, 0, 1),
                                   kwtest::weighted_point(1, 2, 0, 5),
                                   kwtest::weighted_point(2, 0, 0, 1)};
    // The middle weight 1.5 stays below the lowered limit with or without the knot, so this curve
    // never objects and only the first one can block the removal.
    std::vector<ControlPoint> Q = {kwtest::weighted_point(0, 1, 0, 1),
                                   kwtest::weighted_point(1, 1, 1, 1.5),
                                   kwtest::weighted_point(2, 1, 0, 1)};
    TestCurve a(std::move(P), 2, {0, 0, 0, 1, 1, 1});
    TestCurve b(std::move(Q), 2, {0, 0, 0, 1, 1, 1});
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        Stack stack;
        CurveSet set({a.get(), b.get()}, stack);
        // Inserting 0.5 halves the control polygon legs: the weights 1, 5, 1 become 1, 3, 3, 1.
        // The refined curve is therefore within a limit of 4, while the curve after removal is
        // not.
        for (Curve *c : set.pointers) ASSERT_EQ(N_toocki(c, 0.5, 1, c, stack, stack), 0);
        const std::vector<ControlPoint> before0 = points_of(set.get()[0]);
        const std::vector<ControlPoint> before1 = points_of(set.get()[1]);
        const double saved = WMAX;
        WMAX = 4.0;
        const short status = k.remove(set.get(), 1, 1e-6, stack);
        // WMAX is global. It is restored before the assertion because a failed ASSERT leaves the
        // test at once and would pass the lowered limit on to later tests.
        WMAX = saved;
        ASSERT_EQ(status, 0);
        for (Curve *c : set.pointers) EXPECT_EQ(c->pol->n, 3);
        for (size_t i = 0; i < before0.size(); ++i) {
            EXPECT_TRUE(same_bits(before0[i], set.get()[0]->pol->Pw[i]));
            EXPECT_TRUE(same_bits(before1[i], set.get()[1]->pol->Pw[i]));
        }
        // The same call now succeeds with the usual limit, which shows that the weight, and not
        // the tolerance, kept the knot before.
        ASSERT_EQ(k.remove(set.get(), 1, 1e-6, stack), 0);
        for (Curve *c : set.pointers) EXPECT_EQ(c->pol->n, 2);
    }
}

// Degree-1 curves on the knots 0, 0, 1, 2, 3, 3. Knot A (1) has bounds 1
// and 3, knot B (2) bounds 3 and 0: B (sum 3) is tried before A (sum 4),
// goes, and leaves A unable to go within 3.2.
TEST_F(CurveSetRemovalTest, SmallestSumOfBoundsIsTriedFirst) {
    TestCurve a({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 1, 0),
                 kwtest::plain_point(2, 0, 0), kwtest::plain_point(3, 5, 0)},
                1, {0, 0, 1, 2, 3, 3});
    TestCurve b({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 3, 0),
                 kwtest::plain_point(2, 0, 0), kwtest::plain_point(3, -3, 0)},
                1, {0, 0, 1, 2, 3, 3});
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        Stack stack;
        CurveSet set({a.get(), b.get()}, stack);
        // After B has gone, the second curve runs from (1, 3) to (3, -3), and the chord that would
        // replace A passes x = 1 at y = -1. That is 4 away from the point, above 3.2. Judged by
        // the first curve alone, A (1) would have gone before B (3), leaving knot 2 instead.
        ASSERT_EQ(k.remove(set.get(), 1, 3.2, stack), 0);
        for (Curve *c : set.pointers) EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 1, 3, 3}));
    }
}

// One degree-2 curve on 0, 0, 0, 1, 2, 2, 3, 4, 4, 4 with a tolerance that
// lets every knot go.
TestCurve protected_quadratic() {
    std::vector<ControlPoint> P;
    // The remainder makes y zigzag through -2, 0, 2, -1, 1, -2, 0, so the knots carry real shape
    // and leave only because the tolerance is huge.
    for (int i = 0; i <= 6; ++i) P.push_back(kwtest::plain_point(i, (i * 37 % 5) - 2.0, 0.5 * i));
    return TestCurve(std::move(P), 2, {0, 0, 0, 1, 2, 2, 3, 4, 4, 4});
}

TEST_F(CurveSetRemovalTest, EndZonesKeepTheirKnots) {
    using Protected = short (*)(Curve **, long, double, short, short, long, AllocationStack *);
    const Protected routines[] = {N_tooatc, N_tooatr};
    struct Case {
        short type, mode;
        long count;
        std::vector<double> inner;
    };
    // Type 1 guards the start, 2 the end, 3 both and 0 neither. In mode 2 the count is in knots
    // with repeats: two from the start keep 1 and one 2, while two from the end reach the double
    // knot and keep both copies. A count of zero or less guards nothing, and 7 guards all four.
    // Mode 1 ignores the count and keeps one knot per guarded end at degree 2.
    const Case cases[] = {
        {1, 2, 2, {1, 2}},  {2, 2, 2, {2, 2, 3}}, {0, 2, 2, {}},   {3, 2, 0, {}},
        {3, 2, -4, {}},     {1, 1, 0, {1}},       {2, 1, 9, {3}},  {3, 1, 0, {1, 3}},
        {1, 2, 7, {1, 2, 2, 3}},
    };
    for (Protected remove : routines) {
        for (const Case &c : cases) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " mode " + std::to_string(c.mode) +
                         " count " + std::to_string(c.count));
            TestCurve q = protected_quadratic();
            Stack stack;
            CurveSet set({q.get()}, stack);
            ASSERT_EQ(remove(set.get(), 0, 1e6, c.type, c.mode, c.count, stack), 0);
            const std::vector<double> K = knots_of(set.get()[0]);
            // Drops the p + 1 = 3 clamped knots at each end. When no interior knot is left, six
            // knots remain and the range is empty.
            EXPECT_EQ(std::vector<double>(K.begin() + 3, K.end() - 3), c.inner);
        }
    }
    // Mode 1 with degree 3 protects nothing.
    TestCurve cubic = cubic_on({0.2, 0.4, 0.6}, 0.0);
    Stack stack;
    CurveSet set({cubic.get()}, stack);
    ASSERT_EQ(N_tooatc(set.get(), 0, 1e6, 3, 1, 5, stack), 0);
    // n = p means a single span: all three interior knots went although both ends were named.
    EXPECT_EQ(set.get()[0]->pol->n, 3);
}

TEST_F(CurveSetRemovalTest, BadArgumentsAreRefusedBeforeAnyChange) {
    TestCurve a = cubic_on({0.3}, 0.0);
    TestCurve b = cubic_on({0.6}, 1.0);  // not yet compatible with a
    using Protected = short (*)(Curve **, long, double, short, short, long, AllocationStack *);
    const struct {
        Protected remove;
        const char *name;
    } routines[] = {{N_tooatc, "N_TOOATC"}, {N_tooatr, "N_TOOATR"}};
    // Each pair has one code out of range: end types run from 0 to 3 and modes from 1 to 2.
    const short codes[][2] = {{4, 2}, {-1, 1}, {1, 0}, {0, 3}};
    for (const auto &r : routines) {
        for (const auto &code : codes) {
            Stack stack;
            CurveSet set({a.get(), b.get()}, stack);
            E_clrerr();
            EXPECT_EQ(r.remove(set.get(), 1, 1.0, code[0], code[1], 1, stack), 1);
            expect_error(14, r.name);
            // The inputs have different interior knots, so a merge done before the argument check
            // would show up here.
            EXPECT_EQ(knots_of(set.get()[0]), knots_of(a.get()));
            EXPECT_EQ(knots_of(set.get()[1]), knots_of(b.get()));
        }
    }
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        Stack stack;
        CurveSet set({a.get(), b.get()}, stack);
        E_clrerr();
        EXPECT_EQ(k.remove(set.get(), -1, 1.0, stack), 1);
        expect_error(14, k.name);
        // The null stands in the second place, so the routine must look at the whole array before
        // it works on the first curve.
        Curve *with_null[2] = {set.get()[0], nullptr};
        E_clrerr();
        EXPECT_EQ(k.remove(with_null, 1, 1.0, stack), 1);
        expect_error(14, k.name);
        // A malformed second curve: the first is not made compatible.
        const struct {
            long code;
            void (*spoil)(Curve *);
        } spoils[] = {{1, [](Curve *c) { c->knt->m += 1; }},
                      {4, [](Curve *c) { c->knt->U[4] = 2.0; }}};
        for (const auto &s : spoils) {
            CurveSet bad({a.get(), b.get()}, stack);
            s.spoil(bad.get()[1]);
            const CurveSnapshot first(bad.get()[0]);
            E_clrerr();
            EXPECT_EQ(k.remove(bad.get(), 1, 1.0, stack), 1);
            expect_error(s.code, k.name);
            EXPECT_TRUE(first.unchanged(bad.get()[0]));
        }
    }
}

// A refused scratch block: status 1, error 15, the curves compatible and
// unreduced (or, when the compaction is refused, reduced and valid).
TEST_F(CurveSetRemovalTest, HeapFailureLeavesTheCurvesCompatible) {
    TestCurve a = cubic_on({0.2, 0.5, 0.8}, 0.0);
    TestCurve b = cubic_on({0.2, 0.5, 0.8}, 1.3);
    for (const SetCase &k : kSets) {
        SCOPED_TRACE(k.name);
        // Held outside the callbacks because prepare, run and check all use it. Each step replaces
        // the set with fresh copies on that step's stack.
        std::optional<CurveSet> set;
        long failures = 0;
        for_each_prepared_failure(
            [&](AllocationStack *stack) {
                set.emplace(std::vector<Curve *>{a.get(), b.get()}, stack);
                for (Curve *c : set->pointers) {
                    // The extra knots give the removal real work, so that failures can also strike
                    // after the curves have been made compatible.
                    kwtest::TestKnots X({0.35, 0.6});
                    EXPECT_EQ(N_toocrf(c, X.get(), c, stack, stack), 0);
                }
            },
            [&](AllocationStack *stack) { return k.remove(set->get(), 1, 1e-9, stack); },
            [&](long step, short status) {
                if (status == 0) return;  // a refused basis-maximum search
                ++failures;
                EXPECT_EQ(NERR.code, 15) << step;
                EXPECT_EQ(knots_of(set->get()[0]), knots_of(set->get()[1]));
                // The bound is tight in both permitted outcomes, since merging and removing
                // inserted knots each leave the shape as it was.
                EXPECT_LT(curve_deviation(set->get()[0], a.get(), 0, 1), 1e-12);
                EXPECT_LT(curve_deviation(set->get()[1], b.get(), 0, 1), 1e-12);
            });
        // Guards against an empty pass: if few requests were refused, the checks above would
        // hardly have run.
        EXPECT_GE(failures, 8);
    }
}

}  // namespace
