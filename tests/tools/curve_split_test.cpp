// Curve splitting, segments, Bezier decomposition and the cut at
// position-only knots: every piece evaluates like the curve on its range.
#include "tools/tool_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using CurveSplitTest = ToolTest;

// A piece keeps the parameters of the curve it was cut from, so its first and last knots give its
// range on that curve.
double lo(const Curve *c) { return c->knt->U[0]; }
double hi(const Curve *c) { return c->knt->U[c->knt->m]; }

// The largest distance between a piece and the curve over the piece's range.
double piece_deviation(const Curve *curve, const Curve *piece, int samples = 100) {
    // No parameter mapping is needed, because piece and curve are compared at equal parameter
    // values.
    return curve_deviation(curve, piece, lo(piece), hi(piece), samples);
}

// p+1 equal knots at both ends of a piece.
void expect_clamped(const Curve *c) {
    // The comparison is exact on purpose: end knots that differ only by rounding would no longer
    // form one knot of multiplicity p + 1.
    const double *U = c->knt->U;
    const long m = c->knt->m;
    for (long i = 1; i <= c->p; ++i) {
        EXPECT_EQ(U[i], U[0]);
        EXPECT_EQ(U[m - i], U[m]);
    }
}

// A curve whose knot 0.5 has multiplicity p + 1 inside: not a valid curve.
TestCurve overfull_knot_cubic() {
    // Eight points and twelve knots satisfy m = n + p + 1 (11 = 7 + 3 + 1), so the multiplicity of
    // 0.5 is the only defect and the error code can be tied to it.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 7; ++i) P.push_back(kwtest::plain_point(i, i % 3, 0));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1});
}

TEST_F(CurveSplitTest, SplitPiecesMeetAtTheCurvePointAndFollowTheCurve) {
    struct Kind {
        const char *label;
        TestCurve (*make)();
        double u;
    };
    // The parameters cover a cut that needs all its knots inserted, cuts at knots that are already
    // present once or twice, and both weighted and planar points.
    const Kind kinds[] = {
        {"3-D cubic", [] { return kwtest::clamped_cubic(9); }, 0.37},
        {"cubic at a double knot", cubic_with_double_knot, 0.45},
        {"cubic at a simple knot", cubic_with_double_knot, 0.2},
        {"2-D quartic", planar_quartic, 2.6},
        {"rational cubic", rational_cubic, 0.55},
        {"circle", kwtest::unit_circle, 0.6},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        Stack stack;
        Curve left, right;
        U_inicur(&left);
        U_inicur(&right);
        ASSERT_EQ(N_toocsp(c.get(), kind.u, &left, &right, stack), 0);
        // The expected point comes from the uncut curve, so both pieces are held to the same
        // independent value and cannot agree on a wrong one.
        const Point at_u = reference_point(c.get(), kind.u);
        EXPECT_LT(gap(reference_point(&left, kind.u, 2), at_u), 1e-12);
        EXPECT_LT(gap(reference_point(&right, kind.u), at_u), 1e-12);
        EXPECT_EQ(lo(&left), lo(c.get()));
        // Exact equality: the cut parameter itself must become the end knot of one piece and the
        // start knot of the other, with no gap between the ranges.
        EXPECT_EQ(hi(&left), kind.u);
        EXPECT_EQ(lo(&right), kind.u);
        EXPECT_EQ(hi(&right), hi(c.get()));
        EXPECT_LT(piece_deviation(c.get(), &left), 1e-12);
        EXPECT_LT(piece_deviation(c.get(), &right), 1e-12);
        expect_clamped(&left);
        expect_clamped(&right);
        // A planar curve marks its missing z with KW_ABSENT_Z. The computed points must carry the
        // mark on, or the piece would turn into a 3-D curve.
        EXPECT_EQ(left.pol->Pw[left.pol->n].wz == KW_ABSENT_Z,
                  c.get()->pol->Pw[0].wz == KW_ABSENT_Z);
    }
}

TEST_F(CurveSplitTest, SplitAtAKnotOfMultiplicityPCopiesTheTwoHalves) {
    // The circle's knot 0.5 has multiplicity 2 = p.
    TestCurve c = kwtest::unit_circle();
    Stack stack;
    Curve left, right;
    U_inicur(&left);
    U_inicur(&right);
    ASSERT_EQ(N_toocsp(c.get(), 0.5, &left, &right, stack), 0);
    ASSERT_EQ(left.pol->n, 4);
    ASSERT_EQ(right.pol->n, 4);
    // No new point has to be computed at such a knot, so the copies are bitwise. Left takes points
    // 0 to 4 and right takes 4 to 8, with point 4 in both.
    for (long i = 0; i <= 4; ++i) {
        EXPECT_TRUE(same_bits(left.pol->Pw[i], c.get()->pol->Pw[i]));
        EXPECT_TRUE(same_bits(right.pol->Pw[i], c.get()->pol->Pw[i + 4]));
    }
    // Each piece gets one more 0.5 than the two that the circle has, which makes the p + 1 = 3
    // equal knots of a clamped end.
    EXPECT_EQ(knots_of(&left), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.5}));
    EXPECT_EQ(knots_of(&right), (std::vector<double>{0.5, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
}

TEST_F(CurveSplitTest, SplitErrors) {
    TestCurve c = kwtest::clamped_cubic(5);
    Stack stack;
    Curve left, right;
    U_inicur(&left);
    U_inicur(&right);
    // The cut must lie strictly inside the range. At 0 or 1 one of the pieces would have no
    // length.
    for (double u : {0.0, 1.0, -0.5}) {
        E_clrerr();
        EXPECT_EQ(N_toocsp(c.get(), u, &left, &right, stack), 1);
        expect_error(6, "N_TOOCSP");
    }
    // The input may not double as an output here, unlike in N_toocsg, which works in place.
    EXPECT_EQ(N_toocsp(c.get(), 0.5, c.get(), &right, stack), 1);
    expect_error(14, "N_TOOCSP");
    Curve small;
    // Room for only three control points (n = 2), while any cubic piece needs at least four. An
    // output that already has storage is refused when it is too small.
    ASSERT_EQ(U_getcur(&small, 2, 3, 6, stack), 0);
    EXPECT_EQ(N_toocsp(c.get(), 0.7, &small, &right, stack), 1);
    expect_error(9, "N_TOOCSP");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve l, r;
        U_inicur(&l);
        U_inicur(&r);
        return N_toocsp(c.get(), 0.4, &l, &r, s) == 1;
    });
}

// An interior knot above multiplicity p would index the pieces below zero:
// the cutting tools refuse the knot vector first.
TEST_F(CurveSplitTest, OverfullInteriorKnotIsRefusedByEveryCuttingTool) {
    TestCurve c = overfull_knot_cubic();
    Stack stack;
    Curve a, b;
    U_inicur(&a);
    U_inicur(&b);
    EXPECT_EQ(N_toocsp(c.get(), 0.5, &a, &b, stack), 1);
    expect_error(4, "N_TOOCSP");
    EXPECT_EQ(N_toocsg(c.get(), 0.25, 0.5, &a, stack, stack), 1);
    expect_error(4, "N_TOOCSG");
    Curve **pieces = nullptr;
    // A value that no successful call would return, so the check at the end can tell whether a
    // refused call wrote to its output.
    long last = -5;
    EXPECT_EQ(N_toocdc(c.get(), &pieces, &last, stack), 1);
    expect_error(4, "N_TOOCDC");
    EXPECT_EQ(N_tooccp(c.get(), &pieces, &last, stack), 1);
    expect_error(4, "N_TOOCCP");
    EXPECT_EQ(last, -5);
}

TEST_F(CurveSplitTest, SegmentsFollowTheCurveAndEndAtItsPoints) {
    struct Case {
        const char *label;
        TestCurve (*make)();
        double a, b;
        long points;  // -1: not checked
    };
    // The first segment contains no knot, so it must be a single cubic span with p + 1 = 4 control
    // points. The others cross knots or begin or end on them.
    const Case cases[] = {
        {"inside one span", [] { return kwtest::clamped_cubic(9); }, 0.31, 0.39, 4},
        {"across spans", [] { return kwtest::clamped_cubic(9); }, 0.05, 0.83, -1},
        {"from the start", cubic_with_double_knot, 0.0, 0.6, -1},
        {"to the end", cubic_with_double_knot, 0.45, 1.0, -1},
        {"knot to knot", cubic_with_double_knot, 0.2, 0.45, -1},
        {"2-D", planar_quartic, 1.1, 2.9, -1},
        {"rational", rational_cubic, 0.1, 0.9, -1},
        {"circle arc", kwtest::unit_circle, 0.1, 0.7, -1},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.label);
        TestCurve c = cs.make();
        Stack stack;
        Curve seg;
        U_inicur(&seg);
        ASSERT_EQ(N_toocsg(c.get(), cs.a, cs.b, &seg, stack, stack), 0);
        if (cs.points >= 0) {
            EXPECT_EQ(seg.pol->n + 1, cs.points);
        }
        EXPECT_EQ(lo(&seg), cs.a);
        EXPECT_EQ(hi(&seg), cs.b);
        expect_clamped(&seg);
        EXPECT_LT(piece_deviation(c.get(), &seg), 1e-12);
        // The end control points are the curve points at a and b.
        Point first, last;
        // A clamped curve passes through its end control points. They are stored with weights, so
        // A_euclid converts them before they are compared with points of the curve.
        A_euclid(seg.pol->Pw[0], &first);
        A_euclid(seg.pol->Pw[seg.pol->n], &last);
        EXPECT_LT(gap(first, reference_point(c.get(), cs.a)), 1e-12);
        EXPECT_LT(gap(last, reference_point(c.get(), cs.b, 2)), 1e-12);
    }
}

TEST_F(CurveSplitTest, SegmentOfTheWholeRangeIsACopy) {
    TestCurve c = cubic_with_double_knot();
    Stack stack;
    Curve seg;
    U_inicur(&seg);
    // Both ends already have full multiplicity, so there is nothing to insert, and the points must
    // come back bit for bit.
    ASSERT_EQ(N_toocsg(c.get(), 0.0, 1.0, &seg, stack, stack), 0);
    ASSERT_EQ(seg.pol->n, c.get()->pol->n);
    for (long i = 0; i <= seg.pol->n; ++i)
        EXPECT_TRUE(same_bits(seg.pol->Pw[i], c.get()->pol->Pw[i]));
    EXPECT_EQ(knots_of(&seg), knots_of(c.get()));
}

TEST_F(CurveSplitTest, SegmentInPlaceAndErrors) {
    TestCurve c = rational_cubic();
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    ControlPoint *old = in.pol->Pw;
    ASSERT_EQ(N_toocsg(&in, 0.2, 0.7, &in, stack, stack), 0);
    // After the in-place cut the old control point array must be gone from the stack's list, or
    // each such call would hold on to memory until the stack is released.
    EXPECT_FALSE(on_stack(stack, KW_LIST_C1D, old));
    EXPECT_LT(piece_deviation(c.get(), &in), 1e-12);

    const CurveSnapshot before(&in);
    // The range is now [0.2, 0.7]. An empty segment is refused by N_toocsg itself, while 0.1 lies
    // before the new start and is reported under the name of the span search.
    EXPECT_EQ(N_toocsg(&in, 0.5, 0.5, &in, stack, stack), 1);
    expect_error(14, "N_TOOCSG");
    EXPECT_EQ(N_toocsg(&in, 0.1, 0.5, &in, stack, stack), 1);
    expect_error(6, "N_KNTFSP");
    // One snapshot covers both refused calls, so neither may have altered the curve it was to
    // replace.
    EXPECT_TRUE(before.unchanged(&in));

    Curve copy;
    std::optional<CurveSnapshot> snap;
    // Every step needs a fresh copy and a new snapshot on its own stack. Input and output are the
    // same curve, so a failure halfway must not leave it partly replaced.
    for_each_in_place_failure(
        [&](AllocationStack *s) {
            copy = copy_on(c.get(), s);
            snap.emplace(&copy);
        },
        [&](AllocationStack *s) { return N_toocsg(&copy, 0.3, 0.6, &copy, s, s); },
        [&] { EXPECT_TRUE(snap->unchanged(&copy)); });
}

TEST_F(CurveSplitTest, BezierPiecesFollowTheCurveSpanBySpan) {
    // The unary plus turns the lambda into a plain function pointer, so that all the list entries
    // have one type.
    for (TestCurve (*make)() : {+[] { return kwtest::clamped_cubic(9); }, cubic_with_double_knot,
                                planar_quartic, rational_cubic, kwtest::unit_circle}) {
        TestCurve c = make();
        Stack stack;
        Curve **pieces = nullptr;
        long last = -1;
        ASSERT_EQ(N_toocdc(c.get(), &pieces, &last, stack), 0);
        // One piece per non-empty span, in order, covering the range.
        std::vector<double> breaks = knots_of(c.get());
        // Repeated knots collapse to one break each. The circle has the breaks 0, 0.25, 0.5, 0.75
        // and 1, so four pieces and a last index of 3, which is the number of breaks less 2.
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        ASSERT_EQ(last + 2, static_cast<long>(breaks.size()));
        for (long i = 0; i <= last; ++i) {
            const Curve *piece = pieces[i];
            EXPECT_EQ(piece->pol->n, c.get()->p);
            EXPECT_EQ(lo(piece), breaks[i]);
            EXPECT_EQ(hi(piece), breaks[i + 1]);
            expect_clamped(piece);
            EXPECT_LT(piece_deviation(c.get(), piece), 1e-12);
        }
    }
}

TEST_F(CurveSplitTest, BezierDecompositionSpecialCases) {
    // A Bezier curve gives one piece equal to itself.
    std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 1), kwtest::plain_point(1, 2, 0),
                                   kwtest::plain_point(3, 1, 0), kwtest::plain_point(4, 0, 2)};
    TestCurve bezier(P, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    Stack stack;
    Curve **pieces = nullptr;
    long last = -1;
    ASSERT_EQ(N_toocdc(bezier.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 0);
    // P was passed by copy above, so it still holds the original points for this comparison.
    for (long i = 0; i <= 3; ++i) EXPECT_TRUE(same_bits(pieces[0]->pol->Pw[i], P[i]));

    // A knot of multiplicity p: the pieces share its control point as is.
    TestCurve circle = kwtest::unit_circle();
    ASSERT_EQ(N_toocdc(circle.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 3);
    // Piece i takes the circle's points 2i to 2i + 2. Piece 1 has points 2, 3 and 4, and its first
    // point is also the last one of piece 0.
    for (long i = 0; i <= 3; ++i)
        for (long j = 0; j <= 2; ++j)
            EXPECT_TRUE(same_bits(pieces[i]->pol->Pw[j], circle.get()->pol->Pw[2 * i + j]));

    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve **out = nullptr;
        long n = 0;
        return N_toocdc(circle.get(), &out, &n, s) == 1;
    });
}

TEST_F(CurveSplitTest, CutAtPositionOnlyKnots) {
    // Cubic with knots of multiplicity 3 (cut), 2 (no cut) and 3 (cut).
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 12; ++i) P.push_back(kwtest::plain_point(i, (i * 7) % 5, i % 2));
    TestCurve c(P, 3, {0, 0, 0, 0, 0.2, 0.2, 0.2, 0.4, 0.5, 0.5, 0.7, 0.7, 0.7, 1, 1, 1, 1});
    Stack stack;
    Curve **pieces = nullptr;
    long last = -1;
    ASSERT_EQ(N_tooccp(c.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 2);
    // Only 0.2 and 0.7 reach multiplicity p = 3. The simple knot 0.4 and the double knot 0.5 stay
    // inside the middle piece.
    const double ends[] = {0, 0.2, 0.7, 1};
    for (long i = 0; i <= last; ++i) {
        EXPECT_EQ(lo(pieces[i]), ends[i]);
        EXPECT_EQ(hi(pieces[i]), ends[i + 1]);
        expect_clamped(pieces[i]);
        EXPECT_LT(piece_deviation(c.get(), pieces[i]), 1e-12);
    }
    // The pieces share the control point at the cut.
    EXPECT_TRUE(same_bits(pieces[0]->pol->Pw[pieces[0]->pol->n], pieces[1]->pol->Pw[0]));

    // No such knot: one piece, a copy; degree 1: one piece per span.
    TestCurve smooth = kwtest::clamped_cubic(7);
    ASSERT_EQ(N_tooccp(smooth.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 0);
    EXPECT_EQ(knots_of(pieces[0]), knots_of(smooth.get()));
    std::vector<ControlPoint> L = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 1, 0),
                                   kwtest::plain_point(2, 0, 0), kwtest::plain_point(3, 2, 0)};
    // At degree 1 a simple knot already has multiplicity p, so 0.3 and 0.5 both cut, and each
    // piece is a line with two control points.
    TestCurve polyline(L, 1, {0, 0, 0.3, 0.5, 1, 1});
    ASSERT_EQ(N_tooccp(polyline.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 2);
    for (long i = 0; i <= 2; ++i) {
        EXPECT_EQ(pieces[i]->pol->n, 1);
        EXPECT_LT(piece_deviation(polyline.get(), pieces[i]), 1e-15);
    }

    // A refused request at any step must surface as status 1, including those made after some
    // pieces have been built.
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve **out = nullptr;
        long n = 0;
        return N_tooccp(c.get(), &out, &n, s) == 1;
    });
}

}  // namespace
