// Removal of copies of one knot from curves and surfaces: inserted copies
// come out again exactly, the error test refuses what would move the curve
// more than the tolerance, and bad arguments are refused before any write.
#include "tools/tool_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using KnotRemovalTest = ToolTest;

TestCurve degree_one(double middle_y) {
    std::vector<ControlPoint> P = {ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W},
                                   ControlPoint{1, middle_y, KW_ABSENT_Z, KW_ABSENT_W},
                                   ControlPoint{2, 0, KW_ABSENT_Z, KW_ABSENT_W}};
    return TestCurve(std::move(P), 1, {0, 0, 1, 2, 2});
}

TEST_F(KnotRemovalTest, DegreeOneKnotOnAStraightLineGoesWithBoundZero) {
    TestCurve c = degree_one(0.0);
    double bound = -1.0;
    ASSERT_EQ(N_toocrb(c.get(), 2, 1, &bound), 0);
    EXPECT_EQ(bound, 0.0);
    Stack stack;
    Curve out;
    U_inicur(&out);
    long removed = -1;
    ASSERT_EQ(N_toocrm(c.get(), 1.0, 1, 0.0, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(out.pol->n, 1);
    EXPECT_EQ(out.pol->Pw[0].wx, 0.0);
    EXPECT_EQ(out.pol->Pw[1].wx, 2.0);
    EXPECT_EQ(out.pol->Pw[1].wy, 0.0);
    EXPECT_EQ(out.pol->Pw[1].wz, KW_ABSENT_Z);
    EXPECT_EQ(knots_of(&out), (std::vector<double>{0, 0, 2, 2}));
}

TEST_F(KnotRemovalTest, DegreeOneCornerNeedsItsHeightAsTolerance) {
    TestCurve c = degree_one(0.5);
    double bound = -1.0;
    ASSERT_EQ(N_toocrb(c.get(), 2, 1, &bound), 0);
    EXPECT_DOUBLE_EQ(bound, 0.5);
    Stack stack;
    long removed = -1;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocrm(c.get(), 1.0, 1, 0.49, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(out.pol->n, 2);
    ASSERT_EQ(N_toocrm(c.get(), 1.0, 1, 0.5, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 1);
}

// Inserting a knot k times and removing it k times gives back the control
// points, each copy with a removal bound of 0.
// A cubic on unclamped uniform knots 0, 1, ..., 11.
TestCurve unclamped_cubic() {
    std::vector<ControlPoint> P;
    for (int i = 0; i < 8; ++i)
        P.push_back(kwtest::plain_point(i, std::sin(0.8 * i), 0.2 * i * i - i));
    return TestCurve(std::move(P), 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

TEST_F(KnotRemovalTest, InsertedCopiesComeOutAgain) {
    struct Kind {
        const char *label;
        TestCurve (*make)();
        double u;
    };
    const Kind kinds[] = {
        {"3-D cubic", [] { return kwtest::clamped_cubic(8); }, 0.41},
        {"3-D cubic at a knot", [] { return kwtest::clamped_cubic(8); }, 1.0 / 3.0},
        {"2-D quartic", planar_quartic, 1.8},
        {"rational cubic", rational_cubic, 0.6},
        {"circle", kwtest::unit_circle, 0.4},
        {"unclamped cubic", unclamped_cubic, 5.5},
    };
    for (const Kind &kind : kinds) {
        TestCurve c = kind.make();
        long s0 = 0, span = 0;
        ASSERT_EQ(N_kntfsm(c.get()->knt, c.get()->p, kind.u, 1, &span, &s0), 0);
        for (long k = 1; k + s0 <= c.get()->p; ++k) {
            SCOPED_TRACE(std::string(kind.label) + ", k = " + std::to_string(k));
            Stack stack;
            Curve in = copy_on(c.get(), stack);
            ASSERT_EQ(N_toocki(&in, kind.u, k, &in, stack, stack), 0);
            long r = 0, s = 0;
            ASSERT_EQ(N_kntfsm(in.knt, in.p, kind.u, 1, &r, &s), 0);
            double bound = -1.0;
            ASSERT_EQ(N_toocrb(&in, r, s, &bound), 0);
            EXPECT_LT(bound, 1e-12);
            long removed = -1;
            ASSERT_EQ(N_toocrm(&in, kind.u, k, 1e-9, &removed, &in, stack), 0);
            EXPECT_EQ(removed, k);
            ASSERT_EQ(in.pol->n, c.get()->pol->n);
            EXPECT_EQ(knots_of(&in), knots_of(c.get()));
            for (long i = 0; i <= in.pol->n; ++i) {
                const ControlPoint &a = in.pol->Pw[i];
                const ControlPoint &b = c.get()->pol->Pw[i];
                EXPECT_NEAR(a.wx, b.wx, 1e-12);
                EXPECT_NEAR(a.wy, b.wy, 1e-12);
                EXPECT_NEAR(a.wz == KW_ABSENT_Z ? 0 : a.wz, b.wz == KW_ABSENT_Z ? 0 : b.wz, 1e-12);
                EXPECT_NEAR(a.w, b.w, 1e-12);
                EXPECT_EQ(a.wz == KW_ABSENT_Z, b.wz == KW_ABSENT_Z);
            }
        }
    }
}

TEST_F(KnotRemovalTest, RemovalStopsAtTheFirstPassThatFails) {
    // U[4] = 1/3 is a genuine knot of the cubic; two more copies go in.
    TestCurve c = kwtest::clamped_cubic(5);  // knots 0, 1/3, 2/3, 1
    const double u = c.get()->knt->U[4];
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    ASSERT_EQ(N_toocki(&in, u, 2, &in, stack, stack), 0);
    long removed = -1;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocrm(&in, u, 5, 1e-10, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 2);  // the genuine copy stays
    EXPECT_EQ(knots_of(&out), knots_of(c.get()));
    EXPECT_LT(curve_deviation(&out, c.get(), 0, 1), 1e-12);
}

// In the met case the curve moves by exactly the bound times the largest
// value of the basis function: a tolerance just below the measured motion
// is refused, one just above accepted.
TEST_F(KnotRemovalTest, ErrorTestMatchesTheMeasuredMotion) {
    TestCurve c = kwtest::clamped_cubic(7);  // simple knots: p - s = 2, met
    const double u = c.get()->knt->U[6];
    Stack stack;
    Curve any;
    U_inicur(&any);
    long removed = -1;
    ASSERT_EQ(N_toocrm(c.get(), u, 1, 1e300, &removed, &any, stack), 0);
    ASSERT_EQ(removed, 1);
    const double motion = curve_deviation(c.get(), &any, 0, 1, 4000);
    ASSERT_GT(motion, 1e-3);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocrm(c.get(), u, 1, 0.99 * motion, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 0);
    ASSERT_EQ(N_toocrm(c.get(), u, 1, 1.01 * motion, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 1);
}

TEST_F(KnotRemovalTest, WeightsOutsideTheAllowedRangeKeepTheKnot) {
    // A rational quadratic with middle weight 5, refined at 0.5: removing
    // the knot again needs the weight 5 back.
    std::vector<ControlPoint> P = {kwtest::weighted_point(0, 0, 0, 1),
                                   kwtest::weighted_point(1, 2, 0, 5),
                                   kwtest::weighted_point(2, 0, 0, 1)};
    TestCurve c(std::move(P), 2, {0, 0, 0, 1, 1, 1});
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    ASSERT_EQ(N_toocki(&in, 0.5, 1, &in, stack, stack), 0);
    const double saved = WMAX;
    WMAX = 4.0;
    long removed = -1;
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_toocrm(&in, 0.5, 1, 1e300, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 0);
    WMAX = saved;
    ASSERT_EQ(N_toocrm(&in, 0.5, 1, 1e-6, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_NEAR(out.pol->Pw[1].w, 5.0, 1e-12);
}

TEST_F(KnotRemovalTest, RemovalArgumentsAndOutputs) {
    TestCurve c = cubic_with_double_knot();
    const CurveSnapshot before(c.get());
    Stack stack;
    Curve out;
    U_inicur(&out);
    long removed = -1;
    EXPECT_EQ(N_toocrm(c.get(), 0.0, 1, 1.0, &removed, &out, stack), 1);
    expect_error(6, "N_TOOCRM");
    EXPECT_EQ(removed, -1);
    // A value that is no knot removes nothing; the output is a copy.
    ASSERT_EQ(N_toocrm(c.get(), 0.3, 2, 1.0, &removed, &out, stack), 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(knots_of(&out), knots_of(c.get()));
    for (long i = 0; i <= out.pol->n; ++i) EXPECT_TRUE(same_bits(out.pol->Pw[i], c.get()->pol->Pw[i]));
    // num above the multiplicity is clipped to it.
    Curve all;
    U_inicur(&all);
    ASSERT_EQ(N_toocrm(c.get(), 0.45, 9, 1e300, &removed, &all, stack), 0);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(all.knt->m, c.get()->knt->m - 2);
    EXPECT_TRUE(before.unchanged(c.get()));

    // In place and into a separate output give the same result.
    Curve in = copy_on(c.get(), stack);
    ASSERT_EQ(N_toocrm(&in, 0.45, 9, 1e300, &removed, &in, stack), 0);
    ASSERT_EQ(in.pol->n, all.pol->n);
    for (long i = 0; i <= in.pol->n; ++i) EXPECT_TRUE(same_bits(in.pol->Pw[i], all.pol->Pw[i]));

    Curve small;
    ASSERT_EQ(U_getcur(&small, 3, 3, 7, stack), 0);
    EXPECT_EQ(N_toocrm(c.get(), 0.45, 1, 1.0, &removed, &small, stack), 1);
    expect_error(9, "N_TOOCRM");
    // Every heap request failing in turn. The search for the basis maxima
    // may fail without failing the removal (its maximum counts as 1): then
    // the removal still succeeds.
    for (long k = 1;; ++k) {
        Stack s;
        Curve x;
        U_inicur(&x);
        long count = -1;
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = N_toocrm(c.get(), 0.45, 1, 1.0, &count, &x, s);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (status == 1) {
            EXPECT_EQ(NERR.code, 15);
        } else {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(x.pol->n, c.get()->pol->n - 1);
        }
        if (used < k) {
            EXPECT_EQ(status, 0);
            break;
        }
    }
}

// A knot run longer than the degree leaves the removal no room in the
// chain: error 4 before anything is written (a degree-0 curve's interior
// knots are such runs).
TEST_F(KnotRemovalTest, RunLongerThanTheDegreeIsRefused) {
    std::vector<ControlPoint> P;
    for (int i = 0; i < 9; ++i) P.push_back(kwtest::plain_point(i, 0.5 * i * i, 1.0 - i));
    TestCurve five(P, 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    TestCurve step({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 3)}, 0, {0, 0.5, 1});
    for (TestCurve *c : {&five, &step}) {
        const CurveSnapshot before(c->get());
        Stack stack;
        Curve out;
        ASSERT_EQ(U_getcur(&out, c->get()->pol->n, c->get()->p, c->get()->knt->m, stack), 0);
        for (long i = 0; i <= out.pol->n; ++i) out.pol->Pw[i] = ControlPoint{-9, -9, -9, -9};
        for (long i = 0; i <= out.knt->m; ++i) out.knt->U[i] = -9;
        long removed = -1;
        E_clrerr();
        EXPECT_EQ(N_toocrm(c->get(), 0.5, 1, 1e300, &removed, &out, stack), 1);
        expect_error(4, "N_TOOCRM");
        EXPECT_EQ(removed, -1);
        for (long i = 0; i <= out.pol->n; ++i) EXPECT_EQ(out.pol->Pw[i].wx, -9);
        for (long i = 0; i <= out.knt->m; ++i) EXPECT_EQ(out.knt->U[i], -9);
        E_clrerr();
        EXPECT_EQ(N_toocrm(c->get(), 0.5, 1, 1e300, &removed, c->get(), stack), 1);
        expect_error(4, "N_TOOCRM");
        EXPECT_TRUE(before.unchanged(c->get()));
    }
}

// The bound routine refuses a multiplicity outside 1..p and an index that
// is not the last copy of an interior knot, before any write.
TEST_F(KnotRemovalTest, BoundRefusesBadMultiplicitiesAndIndices) {
    TestCurve c = cubic_with_double_knot();  // U[6] = 0.45 is the last copy
    double bound = -1.0;
    ASSERT_EQ(N_toocrb(c.get(), 6, 2, &bound), 0);
    EXPECT_GT(bound, 0.0);
    struct Case {
        long r, s;
        long code;
    };
    const Case cases[] = {{6, 0, 14}, {6, 4, 14}, {6, -3, 14}, {3, 1, 7},
                          {5, 1, 7},  {8, 1, 7},  {9, 1, 7},   {-20, 1, 7}};
    for (const Case &cs : cases) {
        E_clrerr();
        bound = -1.0;
        EXPECT_EQ(N_toocrb(c.get(), cs.r, cs.s, &bound), 1) << cs.r << " " << cs.s;
        expect_error(cs.code, "N_TOOCRB");
        EXPECT_EQ(bound, -1.0);
    }
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_toocrb(c.get(), 6, 2, &bound) == 1; },
        [](long) { EXPECT_STREQ(NERR.name, "S_GETC1D"); });
}

// ---- surfaces ----------------------------------------------------------------

TEST_F(KnotRemovalTest, SurfaceRemovalUndoesInsertionInEitherDirection) {
    for (TestSurface (*make)() : {uneven_bicubic, rational_bicubic, cylinder_patch}) {
        TestSurface s = make();
        for (short dir : {short(1), short(2)}) {
            const long d = dir == 1 ? s.get()->p : s.get()->q;
            for (long k = 1; k <= d; ++k) {
                Stack stack;
                Surface in = copy_on(s.get(), stack);
                ASSERT_EQ(N_tooski(&in, 0.55, k, dir, &in, stack, stack), 0);
                Surface out;
                U_inisur(&out);
                ASSERT_EQ(N_toosrp(&in, 0.55, k, dir, &out, stack), 0);
                ASSERT_EQ(out.net->n, s.get()->net->n);
                ASSERT_EQ(out.net->m, s.get()->net->m);
                for (long i = 0; i <= out.net->n; ++i)
                    for (long j = 0; j <= out.net->m; ++j) {
                        EXPECT_NEAR(out.net->Pw[i][j].wx, s.get()->net->Pw[i][j].wx, 1e-12);
                        EXPECT_NEAR(out.net->Pw[i][j].wy, s.get()->net->Pw[i][j].wy, 1e-12);
                        EXPECT_NEAR(out.net->Pw[i][j].wz, s.get()->net->Pw[i][j].wz, 1e-12);
                        EXPECT_NEAR(out.net->Pw[i][j].w, s.get()->net->Pw[i][j].w, 1e-12);
                    }
                // In place gives the same net.
                ASSERT_EQ(N_toosrp(&in, 0.55, k, dir, &in, stack), 0);
                EXPECT_TRUE(same_net(&in, net_of(&out)));
            }
        }
    }
}

TEST_F(KnotRemovalTest, SurfaceRemovalErrors) {
    TestSurface s = uneven_bicubic();  // u knot 0.3 has multiplicity 2
    const auto rows = net_of(s.get());
    Stack stack;
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_toosrp(s.get(), 0.3, 1, 3, &out, stack), 1);
    expect_error(13, "N_TOOSRP");
    EXPECT_EQ(N_toosrp(s.get(), 1.0, 1, 1, &out, stack), 1);
    expect_error(6, "N_TOOSRP");
    EXPECT_EQ(N_toosrp(s.get(), 0.3, 3, 1, s.get(), stack), 1);
    expect_error(4, "N_TOOSRP");
    EXPECT_TRUE(same_net(s.get(), rows));
    // num = 0 leaves the surface: a copy into a separate output.
    ASSERT_EQ(N_toosrp(s.get(), 0.3, 0, 1, &out, stack), 0);
    EXPECT_TRUE(same_net(&out, rows));
    Surface small;
    ASSERT_EQ(U_getsur(&small, 3, 5, 3, 2, 7, 8, stack), 0);
    EXPECT_EQ(N_toosrp(s.get(), 0.3, 1, 1, &small, stack), 1);
    expect_error(9, "N_TOOSRP");
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        Surface x;
        U_inisur(&x);
        return N_toosrp(s.get(), 0.3, 1, 1, &x, st) == 1;
    });
}

}  // namespace
