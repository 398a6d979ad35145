// Curve knot insertion and refinement: shape kept for every kind of curve,
// knot bookkeeping, the two-stack ownership and the failure paths.
#include "tools/tool_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using CurveInsertTest = ToolTest;

// The three kinds of curve every insertion is checked on, and the unit
// circle whose radius is an independent fact.
const CurveKind kKinds[] = {
    {"3-D cubic", [] { return kwtest::clamped_cubic(9); }},
    {"3-D cubic with a double knot", cubic_with_double_knot},
    {"2-D quartic", planar_quartic},
    {"rational cubic", rational_cubic},
    {"rational circle", kwtest::unit_circle},
};

// The knot vector's m is its highest index, not a count, so U[m] is the last of m + 1 knots.
// Reading both ends from the curve lets at() turn a fraction into a parameter on whatever range
// the curve has: on a range of length 2, f = 0.25 lands 0.5 past the start.
double lo(const Curve *c) { return c->knt->U[0]; }
double hi(const Curve *c) { return c->knt->U[c->knt->m]; }
double at(const Curve *c, double f) { return lo(c) + f * (hi(c) - lo(c)); }

// Each fraction is inserted once and twice into a fresh output, so no case builds on the result of
// another. With r up to 2, a fraction added here must not hit a knot whose multiplicity plus r
// would exceed the degree, or the call is refused.
TEST_F(CurveInsertTest, SingleInsertionKeepsEveryPoint) {
    for (const CurveKind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        for (double f : {0.13, 0.52, 0.8}) {
            for (long r = 1; r <= 2; ++r) {
                Stack stack;
                Curve out;
                // The record must be initialised before the call: an empty one makes the routine
                // obtain arrays from the stack, while a filled one is taken as preallocated room
                // and checked for size.
                U_inicur(&out);
                ASSERT_EQ(N_toocki(c.get(), at(c.get(), f), r, &out, stack, stack), 0);
                // n and m are highest indices and both grow by r while p stays, which keeps m = n
                // + p + 1 true.
                EXPECT_EQ(out.pol->n, c.get()->pol->n + r);
                EXPECT_EQ(out.knt->m, c.get()->knt->m + r);
                EXPECT_EQ(out.p, c.get()->p);
                EXPECT_LT(curve_deviation(c.get(), &out, lo(c.get()), hi(c.get())), 1e-12);
                expect_markers_kept(c.get(), &out);
            }
        }
    }
}

TEST_F(CurveInsertTest, InsertedCircleKeepsItsRadius) {
    TestCurve circle = kwtest::unit_circle();
    Stack stack;
    // The input of an in-place call has to live on the stack passed with it, because its old
    // arrays are released from there. Hence the copy instead of the fixture's own curve.
    Curve out = copy_on(circle.get(), stack);
    // Every step works on the result of the one before, so rounding errors add up over five
    // insertions. The repeated 0.3 raises an existing knot to a higher multiplicity.
    for (double u : {0.1, 0.3, 0.3, 0.62, 0.9})
        ASSERT_EQ(N_toocki(&out, u, 1, &out, stack, stack), 0);
    // The circle starts with n = 8, and five insertions of one knot each give 13.
    EXPECT_EQ(out.pol->n, 13);
    EXPECT_LT(radius_error(&out), 1e-14);
}

TEST_F(CurveInsertTest, InsertingRTimesEqualsRSingleInsertions) {
    for (const CurveKind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        const double u = at(c.get(), 0.37);
        // p - 1 copies still leave the multiplicity below p at a parameter that is not yet a knot:
        // a cubic gets 2, a quartic 3.
        const long r = c.get()->p - 1;
        Stack stack;
        Curve once;
        U_inicur(&once);
        ASSERT_EQ(N_toocki(c.get(), u, r, &once, stack, stack), 0);
        Curve steps = copy_on(c.get(), stack);
        // The first step adds a new knot, and the later ones must find u already present and count
        // its multiplicity correctly to reach the same points as the single call.
        for (long k = 0; k < r; ++k) ASSERT_EQ(N_toocki(&steps, u, 1, &steps, stack, stack), 0);
        ASSERT_EQ(steps.pol->n, once.pol->n);
        for (long i = 0; i <= once.pol->n; ++i) {
            EXPECT_NEAR(steps.pol->Pw[i].wx, once.pol->Pw[i].wx, 1e-12);
            EXPECT_NEAR(steps.pol->Pw[i].wy, once.pol->Pw[i].wy, 1e-12);
            EXPECT_NEAR(steps.pol->Pw[i].w, once.pol->Pw[i].w, 1e-12);
        }
        // Knots are compared without a tolerance, since an inserted value is stored as given and
        // not computed.
        EXPECT_EQ(knots_of(&steps), knots_of(&once));
    }
}

TEST_F(CurveInsertTest, RefinementKeepsEveryPointAndMergesTheKnots) {
    for (const CurveKind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        // The list must ascend. It holds one value twice and one close to the end of the range, so
        // that both a repeated knot and the last span are covered.
        std::vector<double> X = {at(c.get(), 0.05), at(c.get(), 0.3), at(c.get(), 0.3),
                                 at(c.get(), 0.55), at(c.get(), 0.77), at(c.get(), 0.99)};
        // The first field is the highest index, so six values are passed as 5.
        KnotVector list{static_cast<long>(X.size()) - 1, X.data()};
        Stack stack;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_toocrf(c.get(), &list, &out, stack, stack), 0);
        EXPECT_EQ(out.pol->n, c.get()->pol->n + 6);
        // The expected knots are the sorted union with duplicates kept: a value listed twice must
        // appear twice more than before.
        std::vector<double> merged = knots_of(c.get());
        merged.insert(merged.end(), X.begin(), X.end());
        std::sort(merged.begin(), merged.end());
        EXPECT_EQ(knots_of(&out), merged);
        EXPECT_LT(curve_deviation(c.get(), &out, lo(c.get()), hi(c.get())), 1e-12);
        expect_markers_kept(c.get(), &out);
    }
}

// Three copies of 0.6 bring the knot to full multiplicity in a cubic, the largest r that N_toocki
// accepts there, so both routines are compared at that limit.
TEST_F(CurveInsertTest, RefinementByRepeatedValueEqualsRepeatedInsertion) {
    TestCurve c = rational_cubic();
    std::vector<double> X(3, 0.6);
    KnotVector list{2, X.data()};
    Stack stack;
    Curve refined, inserted;
    U_inicur(&refined);
    U_inicur(&inserted);
    ASSERT_EQ(N_toocrf(c.get(), &list, &refined, stack, stack), 0);
    ASSERT_EQ(N_toocki(c.get(), 0.6, 3, &inserted, stack, stack), 0);
    ASSERT_EQ(refined.pol->n, inserted.pol->n);
    for (long i = 0; i <= refined.pol->n; ++i) {
        EXPECT_NEAR(refined.pol->Pw[i].wx, inserted.pol->Pw[i].wx, 1e-12);
        EXPECT_NEAR(refined.pol->Pw[i].wy, inserted.pol->Pw[i].wy, 1e-12);
        EXPECT_NEAR(refined.pol->Pw[i].wz, inserted.pol->Pw[i].wz, 1e-12);
        EXPECT_NEAR(refined.pol->Pw[i].w, inserted.pol->Pw[i].w, 1e-12);
    }
    EXPECT_EQ(knots_of(&refined), knots_of(&inserted));
}

TEST_F(CurveInsertTest, RefinementIntoABareArrayGivesTheSamePoints) {
    TestCurve c = planar_quartic();
    std::vector<double> X = {1.2, 2.0, 2.25, 2.9};
    KnotVector list{3, X.data()};
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocrf(c.get(), &list, &out, stack, stack), 0);
    // Room for the n + 1 old points and one more for each of the four new knots, n + 5 in all.
    // N_toocrp gets no size for Q, so the caller has to get this right.
    std::vector<ControlPoint> Q(static_cast<size_t>(c.get()->pol->n + 5));
    ASSERT_EQ(N_toocrp(c.get(), X.data(), 3, Q.data()), 0);
    // Identical bits, not just close values, are required: both routines have to do the same
    // arithmetic in the same order.
    for (long i = 0; i <= out.pol->n; ++i) EXPECT_TRUE(same_bits(Q[i], out.pol->Pw[i])) << i;
}

TEST_F(CurveInsertTest, InsertionAtExistingKnotsAndMultiplicityLimits) {
    TestCurve c = cubic_with_double_knot();  // 0.45 has multiplicity 2
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocki(c.get(), 0.45, 1, &out, stack, stack), 0);  // s + r = p
    EXPECT_EQ(std::count(out.knt->U, out.knt->U + out.knt->m + 1, 0.45), 3);
    EXPECT_LT(curve_deviation(c.get(), &out, 0, 1), 1e-12);
    // At multiplicity p the curve point at the knot is a control point.
    const Point at_knot = reference_point(c.get(), 0.45);
    bool found = false;
    // The stored coordinates are compared undivided, which suits this curve without weights. A
    // rational curve would need euclid() first.
    for (long i = 0; i <= out.pol->n; ++i)
        found = found || gap(Point{out.pol->Pw[i].wx, out.pol->Pw[i].wy, out.pol->Pw[i].wz},
                             at_knot) < 1e-12;
    EXPECT_TRUE(found);

    Curve again;
    U_inicur(&again);
    // Here s + r = 2 + 2 = 4 exceeds the degree 3, one more than the insertion accepted above.
    EXPECT_EQ(N_toocki(c.get(), 0.45, 2, &again, stack, stack), 1);
    expect_error(6, "N_TOOCKI");
    EXPECT_EQ(N_toocki(c.get(), 0.5, -1, &again, stack, stack), 1);
    expect_error(6, "N_TOOCKI");
    // Both end knots are refused as well as a value outside the range: only parameters strictly
    // inside can be inserted.
    for (double u : {0.0, 1.0, 1.5}) {
        // Clearing first makes sure that the error checked below comes from this pass and not from
        // the one before.
        E_clrerr();
        EXPECT_EQ(N_toocki(c.get(), u, 1, &again, stack, stack), 1);
        expect_error(6, "N_TOOCKI");
    }
}

TEST_F(CurveInsertTest, RefinementArgumentErrorsLeaveTheCurveUnchanged) {
    TestCurve c = kwtest::clamped_cubic(6);
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    const CurveSnapshot before(&in);
    double x[] = {0.5, 0.7};
    // A highest index of -1 stands for a list without values.
    KnotVector empty{-1, x};
    EXPECT_EQ(N_toocrf(&in, &empty, &in, stack, stack), 1);
    expect_error(14, "N_TOOCRF");
    // Each list has one valid value and one on an end of the range, the first in one list and the
    // last in the other, so a check of only one end of the list would show up.
    double bad_first[] = {0.0, 0.5};
    double bad_last[] = {0.5, 1.0};
    for (double *X : {bad_first, bad_last}) {
        KnotVector list{1, X};
        E_clrerr();
        EXPECT_EQ(N_toocrf(&in, &list, &in, stack, stack), 1);
        expect_error(6, "N_TOOCRF");
    }
    EXPECT_TRUE(before.unchanged(&in));

    ControlPoint Q[12];
    // The fill value reveals any write made before a refusal. Twelve entries are more than the 7 +
    // 2 = 9 points that a successful call would give.
    for (ControlPoint &q : Q) q = ControlPoint{-9, -9, -9, -9};
    EXPECT_EQ(N_toocrp(&in, x, -1, Q), 1);
    expect_error(14, "N_TOOCRP");
    EXPECT_EQ(N_toocrp(&in, bad_first, 1, Q), 1);
    expect_error(14, "N_TOOCRP");
    EXPECT_EQ(N_toocrp(&in, bad_last, 1, Q), 1);
    expect_error(14, "N_TOOCRP");
    for (const ControlPoint &q : Q) EXPECT_EQ(q.wx, -9);
}

TEST_F(CurveInsertTest, InPlaceReplacesTheArraysOnTheInputStack) {
    TestCurve c = kwtest::clamped_cubic(7);
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    // The old addresses are saved because the call overwrites the record. Afterwards they are only
    // looked up on the stack and never dereferenced, since their blocks are gone.
    ControlPolygon *old_pol = in.pol;
    ControlPoint *old_Pw = in.pol->Pw;
    KnotVector *old_knt = in.knt;
    double *old_U = in.knt->U;
    ASSERT_EQ(N_toocki(&in, 0.33, 1, &in, stack, stack), 0);
    EXPECT_EQ(in.pol->n, 8);
    EXPECT_FALSE(on_stack(stack, KW_LIST_POL, old_pol));
    EXPECT_FALSE(on_stack(stack, KW_LIST_C1D, old_Pw));
    EXPECT_FALSE(on_stack(stack, KW_LIST_KNT, old_knt));
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, old_U));
    EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, in.pol->Pw));
    EXPECT_LT(curve_deviation(c.get(), &in, 0, 1), 1e-12);

    // r = 0 gives a copy on new arrays.
    const CurveSnapshot before(&in);
    ASSERT_EQ(N_toocki(&in, 0.5, 0, &in, stack, stack), 0);
    // A different address is certain only if the new array is obtained while the old one is still
    // held; releasing first could hand the same block back.
    EXPECT_NE(in.pol->Pw, before.Pw);
    ASSERT_EQ(in.pol->n, 8);
    for (long i = 0; i <= 8; ++i) EXPECT_TRUE(same_bits(in.pol->Pw[i], before.points[i]));
    EXPECT_EQ(knots_of(&in), before.knots);
}

TEST_F(CurveInsertTest, RefinementInPlaceKeepsTheRecordsAndReplacesTheArrays) {
    TestCurve c = kwtest::clamped_cubic(7);
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    ControlPolygon *pol = in.pol;
    KnotVector *knt = in.knt;
    ControlPoint *old_Pw = in.pol->Pw;
    double *old_U = in.knt->U;
    std::vector<double> X = {0.1, 0.45, 0.45, 0.8};
    KnotVector list{3, X.data()};
    ASSERT_EQ(N_toocrf(&in, &list, &in, stack, stack), 0);
    // Unlike N_toocki in place, refinement keeps the polygon and knot records, so pointers to them
    // stay valid while pointers to their arrays do not.
    EXPECT_EQ(in.pol, pol);
    EXPECT_EQ(in.knt, knt);
    EXPECT_EQ(in.pol->n, 11);
    // The cubic starts with m = 7 + 3 + 1 = 11, and four new knots make 15.
    EXPECT_EQ(in.knt->m, 15);
    EXPECT_FALSE(on_stack(stack, KW_LIST_C1D, old_Pw));
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, old_U));
    EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, in.pol->Pw));
    EXPECT_TRUE(on_stack(stack, KW_LIST_R1D, in.knt->U));
    EXPECT_EQ(std::count(in.knt->U, in.knt->U + in.knt->m + 1, 0.45), 2);
    EXPECT_LT(curve_deviation(c.get(), &in, 0, 1), 1e-12);
}

TEST_F(CurveInsertTest, SeparateOutputLeavesTheInputAndChecksCapacity) {
    TestCurve c = kwtest::clamped_cubic(7);
    const CurveSnapshot before(c.get());
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocki(c.get(), 0.5, 2, &out, stack, stack), 0);
    EXPECT_TRUE(before.unchanged(c.get()));
    EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, out.pol->Pw));

    // A pre-allocated result with too little room.
    Curve small;
    // The result needs n = 9 and m = 13, so this record is one short in both. The two-knot
    // refinement below needs the same sizes.
    ASSERT_EQ(U_getcur(&small, 8, 3, 12, stack), 0);
    EXPECT_EQ(N_toocki(c.get(), 0.5, 2, &small, stack, stack), 1);
    expect_error(9, "N_TOOCKI");
    std::vector<double> X = {0.2, 0.4};
    KnotVector list{1, X.data()};
    EXPECT_EQ(N_toocrf(c.get(), &list, &small, stack, stack), 1);
    expect_error(9, "N_TOOCRF");
    // Enough room: the record takes the result sizes.
    Curve roomy;
    ASSERT_EQ(U_getcur(&roomy, 20, 3, 30, stack), 0);
    ASSERT_EQ(N_toocrf(c.get(), &list, &roomy, stack, stack), 0);
    // The sizes 20 and 30 were capacities on entry; on return n and m describe the curve.
    EXPECT_EQ(roomy.pol->n, 9);
    EXPECT_EQ(roomy.knt->m, 13);
    EXPECT_LT(curve_deviation(c.get(), &roomy, 0, 1), 1e-12);
}

// Every heap request of an in-place insertion failing in turn: status 1,
// error 15, and the input exactly as it was (record, arrays and values).
TEST_F(CurveInsertTest, InPlaceFailureLeavesTheInputAsItWas) {
    TestCurve c = rational_cubic();
    std::vector<double> X = {0.3, 0.5};
    KnotVector list{1, X.data()};
    for (int routine = 0; routine < 2; ++routine) {
        // The curve and its snapshot are declared outside the callbacks because preparation, call
        // and check all share them.
        Curve in;
        std::optional<CurveSnapshot> before;
        for_each_in_place_failure(
            [&](AllocationStack *stack) {
                in = copy_on(c.get(), stack);
                // The snapshot is taken right after the copy, so the addresses it compares belong
                // to the very curve that the call receives.
                before.emplace(&in);
            },
            [&](AllocationStack *stack) {
                return routine == 0 ? N_toocki(&in, 0.3, 2, &in, stack, stack)
                                    : N_toocrf(&in, &list, &in, stack, stack);
            },
            [&] { EXPECT_TRUE(before->unchanged(&in)); });
    }
}

TEST_F(CurveInsertTest, SeparateOutputAllocationFailures) {
    TestCurve c = planar_quartic();
    std::vector<double> X = {1.5, 2.5};
    KnotVector list{1, X.data()};
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Curve out;
        U_inicur(&out);
        return N_toocki(c.get(), 2.0, 2, &out, stack, stack) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Curve out;
        U_inicur(&out);
        return N_toocrf(c.get(), &list, &out, stack, stack) == 1;
    });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            // Q must hold n + 3 points, the old n + 1 and two new ones, so a planar_quartic with n
            // above 7 would need a larger array here.
            std::vector<ControlPoint> Q(10);
            return N_toocrp(c.get(), X.data(), 1, Q.data()) == 1;
        },
        [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); });
}

// ---- insertion at a point of the control polygon ----------------------------

Point euclid(const ControlPoint &P) {
    Point out;
    A_euclid(P, &out);
    return out;
}

// Points are compared after euclid(), so a weighted control point matches a plain position. Its
// index is left open because the caller does not know where the new point lands.
bool has_control_point(const Curve *c, const Point &P, double tol) {
    for (long i = 0; i <= c->pol->n; ++i)
        if (gap(euclid(c->pol->Pw[i]), P) < tol) return true;
    return false;
}

TEST_F(CurveInsertTest, PointOnALegBecomesAControlPoint) {
    // The unary plus turns the lambda into a function pointer, giving both entries of the braced
    // list the same type.
    for (TestCurve (*make)() : {+[] { return kwtest::clamped_cubic(6); }, rational_cubic}) {
        TestCurve c = make();
        const Point A = euclid(c.get()->pol->Pw[2]);
        const Point B = euclid(c.get()->pol->Pw[3]);
        // The point divides the leg 30 to 70 in plain space. On the rational curve the weights of
        // A and B shift that ratio, so the routine has to allow for them when it finds the knot.
        const Point on_leg{A.x + 0.3 * (B.x - A.x), A.y + 0.3 * (B.y - A.y), A.z + 0.3 * (B.z - A.z)};
        Stack stack;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_toocik(c.get(), &out, stack, stack, on_leg), 0);
        EXPECT_EQ(out.pol->n, c.get()->pol->n + 1);
        EXPECT_TRUE(has_control_point(&out, on_leg, 1e-12));
        EXPECT_LT(curve_deviation(c.get(), &out, 0, 1), 1e-12);
    }
}

TEST_F(CurveInsertTest, PointOffThePolygonGivesItsFootOnTheNearestLeg) {
    // A planar polygon along x with bumps: the nearest leg of (2.5, 0.3, 0)
    // runs from (2, 0) to (3, 0), with the foot (2.5, 0).
    std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0),
                                   kwtest::plain_point(2, 0, 0), kwtest::plain_point(3, 0, 0),
                                   kwtest::plain_point(4, 3, 0)};
    TestCurve c(std::move(P), 2, {0, 0, 0, 0.3, 0.6, 1, 1, 1});
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    // With the foot halfway along the leg, the knot follows from (u - 0.3) / (1 - 0.3) = 0.5, so u
    // = 0.65, which lies in the last span and moves the new point to (2.5, 0).
    ASSERT_EQ(N_toocik(&in, &in, stack, stack, Point{2.5, 0.3, 0}), 0);
    EXPECT_TRUE(has_control_point(&in, Point{2.5, 0, 0}, 1e-12));
    EXPECT_LT(curve_deviation(c.get(), &in, 0, 1), 1e-12);

    // Beyond the ends of every leg.
    EXPECT_EQ(N_toocik(&in, &in, stack, stack, Point{-5, -5, 0}), 1);
    // The polygon searched already contains the point inserted above. The foot on the leg from (1,
    // 2) to (2, 0) falls 1.6 leg lengths along, and on the other legs it falls before the start,
    // so no leg qualifies.
    expect_error(14, "N_TOOCIK");
}

}  // namespace
