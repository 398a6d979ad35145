// Degree reduction within a tolerance: raise then reduce returns the
// original, an accepted reduction deviates by no more than the tolerance
// and the reported bound, a refused one leaves the input bit for bit and a
// separate result as it was passed; the drivers, the surface twin with its
// per-line bounds, the errors and the allocation failures.
#include <optional>

#include "tools/degree_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;
using namespace kwdeg;

using DegreeReduceTest = ToolTest;

double largest_point_gap(const Curve *a, const Curve *b) {
    double worst = 0.0;
    for (long i = 0; i <= a->pol->n; ++i) {
        ControlPoint d;
        A_difcpt(a->pol->Pw[i], b->pol->Pw[i], &d);
        worst = std::max({worst, std::fabs(d.wx), std::fabs(d.wy),
                          d.wz == KW_ABSENT_Z ? 0.0 : std::fabs(d.wz),
                          d.w == KW_ABSENT_W ? 0.0 : std::fabs(d.w)});
    }
    return worst;
}

// A wavy curve of degree p that is not of lower degree anywhere.
TestCurve wavy_curve(short p, const std::vector<std::pair<double, int>> &inner) {
    const std::vector<double> U = knots_with(p, inner);
    const long n = static_cast<long>(U.size()) - p - 2;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i)
        P.push_back(kwtest::plain_point(0.4 * i, 0.3 * std::sin(2.1 * i), 0.2 * std::cos(1.3 * i)));
    return TestCurve(std::move(P), p, U);
}

TEST_F(DegreeReduceTest, RaiseThenReduceReturnsTheOriginal) {
    for (const CurveKind &kind : kDegreeCurveKinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        Stack stack;
        Curve up;
        U_inicur(&up);
        ASSERT_EQ(N_toocde(c.get(), 1, &up, stack, stack), 0);
        for (bool in_place : {false, true}) {
            SCOPED_TRACE(in_place);
            Curve work = copy_on(&up, stack);
            Curve sep;
            U_inicur(&sep);
            Curve *out = in_place ? &work : &sep;
            short reduced = -1;
            double err = -1.0;
            ASSERT_EQ(N_toocdr(&work, 1e-9, &reduced, out, &err, stack, stack), 0);
            ASSERT_EQ(reduced, 1);
            EXPECT_LT(err, 1e-10);
            EXPECT_EQ(out->p, c.get()->p);
            ASSERT_EQ(out->pol->n, c.get()->pol->n);
            EXPECT_EQ(knots_of(out), c.knot_values());
            EXPECT_LT(largest_point_gap(out, c.get()), 1e-10);
        }
    }
}

TEST_F(DegreeReduceTest, AcceptedReductionsStayWithinTheToleranceAndTheBound) {
    struct Case {
        short p;
        std::vector<std::pair<double, int>> inner;
    };
    const Case cases[] = {{3, {{0.3, 1}, {0.6, 1}}},           {4, {{0.25, 2}, {0.5, 2}, {0.75, 2}}},
                          {5, {{0.2, 1}, {0.45, 3}, {0.7, 2}}}, {3, {{0.4, 3}, {0.7, 1}}},
                          {6, {{0.5, 1}}},                      {2, {{0.2, 1}, {0.4, 1}, {0.8, 1}}},
                          // A short first span and double knots: the layouts where a
                          // factor read from an empty span of the local knots would
                          // under-state the deviation several times over.
                          {3, {{0.1, 1}}}, {5, {{0.1, 1}}}, {6, {{0.1, 2}}},
                          {4, {{0.3, 2}, {0.6, 2}}}};
    int accepted = 0;
    for (const Case &cs : cases) {
        TestCurve c = wavy_curve(cs.p, cs.inner);
        for (double tol : {0.05, 0.3, 2.0, 50.0}) {
            SCOPED_TRACE(cs.p * 1000 + tol);
            Stack stack;
            Curve out;
            U_inicur(&out);
            short reduced = -1;
            double err = -1.0;
            ASSERT_EQ(N_toocdr(c.get(), tol, &reduced, &out, &err, stack, stack), 0);
            EXPECT_GE(err, 0.0);
            if (reduced != 1) {
                EXPECT_GT(err, tol);  // the pass stopped at a bound above tol
                continue;
            }
            ++accepted;
            EXPECT_LE(err, tol);
            EXPECT_EQ(out.p, cs.p - 1);
            const double deviation = sampled_gap(c.get(), &out, 2000);
            EXPECT_LE(deviation, tol);
            EXPECT_LE(deviation, err * (1 + 1e-12) + 1e-15);
        }
    }
    EXPECT_GT(accepted, 8);
}

TEST_F(DegreeReduceTest, EveryMultiplicityDropsByOne) {
    // A corner (multiplicity p) needs no extraction and keeps p - 1 copies;
    // a simple knot disappears.
    TestCurve line_like = wavy_curve(3, {{0.3, 3}, {0.6, 1}, {0.8, 2}});
    Stack stack;
    Curve out;
    U_inicur(&out);
    short reduced = -1;
    double err = -1.0;
    ASSERT_EQ(N_toocdr(line_like.get(), 1e3, &reduced, &out, &err, stack, stack), 0);
    ASSERT_EQ(reduced, 1);
    const auto runs = multiplicities(out.knt);
    EXPECT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs.at(0.0), 3);
    EXPECT_EQ(runs.at(0.3), 2);
    EXPECT_EQ(runs.count(0.6), 0u);
    EXPECT_EQ(runs.at(0.8), 1);
    EXPECT_EQ(runs.at(1.0), 3);
    EXPECT_EQ(out.pol->n, line_like.get()->pol->n - 4);
}

TEST_F(DegreeReduceTest, RefusedReductionInPlaceLeavesTheInputBitForBit) {
    for (double tol : {0.0, 1e-6, 0.01}) {
        TestCurve c = wavy_curve(4, {{0.3, 1}, {0.5, 2}, {0.8, 1}});
        Stack stack;
        Curve in = copy_on(c.get(), stack);
        CurveSnapshot before(&in);
        short reduced = -1;
        double err = -1.0;
        ASSERT_EQ(N_toocdr(&in, tol, &reduced, &in, &err, stack, stack), 0);
        EXPECT_EQ(reduced, 0);
        EXPECT_GT(err, tol);
        EXPECT_TRUE(before.unchanged(&in));
        // Only the input's own blocks are left on the stack.
        EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, in.pol->Pw));
        EXPECT_TRUE(on_stack(stack, KW_LIST_R1D, in.knt->U));
    }
}

TEST_F(DegreeReduceTest, RefusedReductionLeavesASeparateResultAsItWasPassed) {
    TestCurve c = wavy_curve(3, {{0.5, 1}});
    Stack stack;
    // A pre-allocated result keeps its sizes, contents and blocks.
    Curve pre;
    U_inicur(&pre);
    ASSERT_EQ(U_getcur(&pre, 12, 5, 18, stack), 0);
    for (long i = 0; i <= 12; ++i) pre.pol->Pw[i] = kwtest::plain_point(i, -i, 2.0 * i);
    for (long i = 0; i <= 18; ++i) pre.knt->U[i] = 0.5 * i;
    CurveSnapshot before(&pre);
    short reduced = -1;
    double err = -1.0;
    ASSERT_EQ(N_toocdr(c.get(), 1e-8, &reduced, &pre, &err, stack, stack), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_TRUE(before.unchanged(&pre));
    EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, pre.pol->Pw));
    // An empty result stays empty (what was prepared for it is released).
    Curve empty;
    U_inicur(&empty);
    ASSERT_EQ(N_toocdr(c.get(), 1e-8, &reduced, &empty, &err, stack, stack), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_EQ(U_iscurn(&empty), 1);
    // A pre-allocated result too small is refused before the pass.
    Curve small;
    U_inicur(&small);
    ASSERT_EQ(U_getcur(&small, 1, 2, 4, stack), 0);
    EXPECT_EQ(N_toocdr(c.get(), 10.0, &reduced, &small, &err, stack, stack), 1);
    expect_error(9, "N_TOOCDR");
}

TEST_F(DegreeReduceTest, DegreeOneOrLessIsNotReducedAndWritesNoError) {
    std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0),
                                   kwtest::plain_point(3, 1, 1)};
    TestCurve line(P, 1, {0, 0, 0.5, 1, 1});
    Stack stack;
    Curve out;
    U_inicur(&out);
    short reduced = -1;
    double err = -7.0;
    EXPECT_EQ(N_toocdr(line.get(), 1e9, &reduced, &out, &err, stack, stack), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_EQ(err, -7.0);
    EXPECT_EQ(U_iscurn(&out), 1);
    // The driver reads no unwritten error: the curve stays as it is.
    Curve in = copy_on(line.get(), stack);
    CurveSnapshot before(&in);
    EXPECT_EQ(N_toocda(&in, 1.0, &in, stack, stack), 0);
    EXPECT_TRUE(before.unchanged(&in));
}

TEST_F(DegreeReduceTest, RationalReductionNeedingATinyWeightIsRefused) {
    // A rational cubic raised to a quartic: reducing it again would give
    // back weights below WMIN (the join recomputes them), so it is refused
    // whatever the tolerance; with ordinary weights it is accepted.
    for (double w : {2e-4, 0.5}) {
        SCOPED_TRACE(w);
        std::vector<ControlPoint> P;
        const double weights[] = {1.0, w, w, w, 1.0};
        for (int i = 0; i <= 4; ++i)
            P.push_back(kwtest::weighted_point(i, std::sin(1.0 * i), 0.3 * i, weights[i]));
        TestCurve c(P, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
        Stack stack;
        Curve up;
        U_inicur(&up);
        ASSERT_EQ(N_toocde(c.get(), 1, &up, stack, stack), 0);
        CurveSnapshot before(&up);
        short reduced = -1;
        double err = -1.0;
        ASSERT_EQ(N_toocdr(&up, 1e6, &reduced, &up, &err, stack, stack), 0);
        if (w < WMIN) {
            EXPECT_EQ(reduced, 0);
            EXPECT_TRUE(before.unchanged(&up));
        } else {
            EXPECT_EQ(reduced, 1);
            EXPECT_LT(sampled_gap(c.get(), &up), 1e-10);
        }
    }
}

TEST_F(DegreeReduceTest, DriverReducesARaisedLineToDegreeOne) {
    std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0.5),
                                   kwtest::plain_point(3, 1, 1), kwtest::plain_point(4, 4, -1)};
    TestCurve line(P, 1, {0, 0, 0.3, 0.7, 1, 1});
    Stack stack;
    Curve cubic;
    U_inicur(&cubic);
    ASSERT_EQ(N_toocde(line.get(), 2, &cubic, stack, stack), 0);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocda(&cubic, 1e-9, &out, stack, stack), 0);
    EXPECT_EQ(out.p, 1);
    EXPECT_EQ(knots_of(&out), line.knot_values());
    ASSERT_EQ(out.pol->n, 3);
    EXPECT_LT(largest_point_gap(&out, line.get()), 1e-12);
    EXPECT_EQ(cubic.p, 3);  // the separate input is untouched

    // tol = 0 does nothing but the copy.
    Curve same;
    U_inicur(&same);
    ASSERT_EQ(N_toocda(&cubic, 0.0, &same, stack, stack), 0);
    EXPECT_EQ(same.p, 3);
    EXPECT_EQ(knots_of(&same), knots_of(&cubic));
}

TEST_F(DegreeReduceTest, DriverStopsWhereTheAccumulatedDeviationWouldPassTheTolerance) {
    TestCurve c = wavy_curve(5, {{0.3, 2}, {0.6, 1}});
    Stack stack;
    Curve in = copy_on(c.get(), stack);
    const double tol = 6.0;
    ASSERT_EQ(N_toocda(&in, tol, &in, stack, stack), 0);
    EXPECT_LT(in.p, 4);
    EXPECT_LE(sampled_gap(c.get(), &in, 2000), tol);
}

// The search for the extremes of basis functions allocates; when it fails
// the bound falls back to extremes 0 and 1 and the pass goes on, so such a
// failure may end in a reduction. Every other failure returns 1 with the
// input as it was.
TEST_F(DegreeReduceTest, CurveInPlaceFailureLeavesTheInputAsItWas) {
    TestCurve c = kwtest::clamped_cubic(8);
    Curve up;
    std::optional<CurveSnapshot> snap;
    const long failed = for_each_heap_failure_with_fallbacks(
        [&](AllocationStack *stack) {
            U_inicur(&up);
            EXPECT_EQ(N_toocde(c.get(), 1, &up, stack, stack), 0);
            snap.emplace(&up);
        },
        [&](AllocationStack *stack) {
            short reduced = -1;
            double err = 0.0;
            return N_toocdr(&up, 1e-9, &reduced, &up, &err, stack, stack);
        },
        [&] { EXPECT_TRUE(snap->unchanged(&up)); });
    EXPECT_GT(failed, 10);
}

TEST_F(DegreeReduceTest, CurveAllocationFailures) {
    TestCurve c = rational_cubic();
    for (int routine = 0; routine < 2; ++routine) {
        Curve out;
        const long failed = for_each_heap_failure_with_fallbacks(
            [&](AllocationStack *) { U_inicur(&out); },
            [&](AllocationStack *stack) {
                short reduced = -1;
                double err = 0.0;
                return routine == 0 ? N_toocdr(c.get(), 1e3, &reduced, &out, &err, stack, stack)
                                    : N_toocda(c.get(), 1e3, &out, stack, stack);
            },
            [] {});
        EXPECT_GT(failed, 10);
    }
}

// ---- surfaces --------------------------------------------------------------

// A surface of degrees (p, q) whose columns (lines along u) are the given
// curves of one knot vector, side by side in v.
TestSurface surface_of_columns(const std::vector<std::vector<ControlPoint>> &columns, short p,
                               const std::vector<double> &U, short q) {
    const long m = static_cast<long>(columns.size()) - 1;
    const long n = static_cast<long>(columns[0].size()) - 1;
    std::vector<std::vector<ControlPoint>> rows(static_cast<size_t>(n + 1));
    for (long i = 0; i <= n; ++i)
        for (long c = 0; c <= m; ++c) rows[i].push_back(columns[c][i]);
    return TestSurface(std::move(rows), p, q, U, kwtest::clamped_uniform_knots(m, q));
}

TEST_F(DegreeReduceTest, RaisedSurfaceReducesBackInEitherDirection) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        for (short dir : {short{1}, short{2}}) {
            SCOPED_TRACE(dir);
            Stack stack;
            Surface up;
            U_inisur(&up);
            ASSERT_EQ(N_toosde(s.get(), 1, dir, &up, stack, stack), 0);
            short reduced = -1;
            double err = -1.0;
            ASSERT_EQ(N_toosdr(&up, 1e-9, dir, &reduced, &up, &err, stack, stack), 0);
            ASSERT_EQ(reduced, 1);
            EXPECT_LT(err, 1e-10);
            EXPECT_EQ(up.p, s.get()->p);
            EXPECT_EQ(up.q, s.get()->q);
            EXPECT_EQ(values_of(up.uknt), values_of(s.get()->uknt));
            EXPECT_EQ(values_of(up.vknt), values_of(s.get()->vknt));
            ASSERT_EQ(up.net->n, s.get()->net->n);
            ASSERT_EQ(up.net->m, s.get()->net->m);
            double worst = 0.0;
            for (long i = 0; i <= up.net->n; ++i)
                for (long j = 0; j <= up.net->m; ++j) {
                    ControlPoint d;
                    A_difcpt(up.net->Pw[i][j], s.get()->net->Pw[i][j], &d);
                    worst = std::max({worst, std::fabs(d.wx), std::fabs(d.wy),
                                      d.wz == KW_ABSENT_Z ? 0.0 : std::fabs(d.wz)});
                }
            EXPECT_LT(worst, 1e-10);
        }
    }
}

TEST_F(DegreeReduceTest, SurfaceBoundsAreHeldPerLine) {
    // All columns but one are raised quadratics; the last is a genuine
    // cubic. The surface is reducible in u only when that column is.
    const std::vector<double> U = knots_with(3, {{0.4, 2}, {0.7, 2}});
    const long n = static_cast<long>(U.size()) - 3 - 2;
    std::vector<std::vector<ControlPoint>> columns;
    const std::vector<double> Uq = knots_with(2, {{0.4, 1}, {0.7, 1}});
    for (int c = 0; c < 4; ++c) {
        std::vector<ControlPoint> quad;
        for (long i = 0; i <= static_cast<long>(Uq.size()) - 4; ++i)
            quad.push_back(kwtest::plain_point(i, c, std::sin(i + c)));
        TestCurve qc(quad, 2, Uq);
        Stack stack;
        Curve raised;
        U_inicur(&raised);
        ASSERT_EQ(N_toocde(qc.get(), 1, &raised, stack, stack), 0);
        ASSERT_EQ(raised.pol->n, n);
        columns.push_back(points_of(&raised));
    }
    std::vector<ControlPoint> odd;
    for (long i = 0; i <= n; ++i) odd.push_back(kwtest::plain_point(i, 4, 0.5 * std::cos(2.3 * i)));
    columns.push_back(odd);
    TestSurface s = surface_of_columns(columns, 3, U, 2);
    Stack stack;
    Surface in = copy_on(s.get(), stack);
    const auto rows = net_of(&in);
    short reduced = -1;
    double err = -1.0;
    ASSERT_EQ(N_toosdr(&in, 1e-6, 1, &reduced, &in, &err, stack, stack), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_GT(err, 1e-6);
    EXPECT_TRUE(same_net(&in, rows));
    EXPECT_EQ(in.p, 3);
    // Without the odd column it is reduced.
    columns.pop_back();
    TestSurface even = surface_of_columns(columns, 3, U, 2);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_toosdr(even.get(), 1e-6, 1, &reduced, &out, &err, stack, stack), 0);
    EXPECT_EQ(reduced, 1);
    EXPECT_LT(sampled_gap(even.get(), &out), 1e-10);
}

TEST_F(DegreeReduceTest, AcceptedSurfaceReductionStaysWithinTheBound) {
    TestSurface s = uneven_bicubic();
    for (short dir : {short{1}, short{2}}) {
        Stack stack;
        Surface out;
        U_inisur(&out);
        short reduced = -1;
        double err = -1.0;
        ASSERT_EQ(N_toosdr(s.get(), 100.0, dir, &reduced, &out, &err, stack, stack), 0);
        ASSERT_EQ(reduced, 1);
        const double deviation = sampled_gap(s.get(), &out, 40);
        EXPECT_LE(deviation, err * (1 + 1e-12) + 1e-15);
        EXPECT_GT(deviation, 0.0);
    }
}

TEST_F(DegreeReduceTest, SurfaceDriverReducesAnExactlyBilinearSurface) {
    // The bilinear surface (u, v, u v) raised to degrees (3, 2).
    std::vector<std::vector<ControlPoint>> rows = {
        {kwtest::plain_point(0, 0, 0), kwtest::plain_point(0, 1, 0)},
        {kwtest::plain_point(1, 0, 0), kwtest::plain_point(1, 1, 1)}};
    TestSurface bilinear(rows, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    Stack stack;
    Surface up;
    U_inisur(&up);
    ASSERT_EQ(N_toosde(bilinear.get(), 2, 1, &up, stack, stack), 0);
    ASSERT_EQ(N_toosde(&up, 1, 2, &up, stack, stack), 0);
    ASSERT_EQ(up.p, 3);
    ASSERT_EQ(up.q, 2);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_toosda(&up, 1e-9, &out, stack, stack), 0);
    EXPECT_EQ(out.p, 1);
    EXPECT_EQ(out.q, 1);
    EXPECT_LT(sampled_gap(bilinear.get(), &out), 1e-12);
    // Bilinear: not reducible, no error written.
    short reduced = -1;
    double err = -3.0;
    ASSERT_EQ(N_toosdr(bilinear.get(), 1.0, 1, &reduced, &out, &err, stack, stack), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_EQ(err, -3.0);
}

TEST_F(DegreeReduceTest, SurfaceErrorsAndFailures) {
    TestSurface s = rational_bicubic();
    Stack stack;
    Surface out;
    U_inisur(&out);
    short reduced = -1;
    double err = 0.0;
    for (short dir : {short{0}, short{3}}) {
        E_clrerr();
        EXPECT_EQ(N_toosdr(s.get(), 1.0, dir, &reduced, &out, &err, stack, stack), 1);
        expect_error(13, "N_TOOSDR");
    }
    Surface up;
    std::vector<std::vector<ControlPoint>> rows;
    Surface fields;
    for_each_heap_failure_with_fallbacks(
        [&](AllocationStack *st) {
            U_inisur(&up);
            EXPECT_EQ(N_toosde(s.get(), 1, 2, &up, st, st), 0);
            rows = net_of(&up);
            fields = up;
        },
        [&](AllocationStack *st) {
            return N_toosdr(&up, 1e-9, 2, &reduced, &up, &err, st, st);
        },
        [&] {
            EXPECT_EQ(up.net, fields.net);
            EXPECT_EQ(up.vknt, fields.vknt);
            EXPECT_EQ(up.q, fields.q);
            EXPECT_TRUE(same_net(&up, rows));
        });
    Surface o;
    EXPECT_GT(for_each_heap_failure_with_fallbacks(
                  [&](AllocationStack *) { U_inisur(&o); },
                  [&](AllocationStack *st) { return N_toosda(s.get(), 10.0, &o, st, st); }, [] {}),
              10);
}

}  // namespace
