// Removal of degenerate curve segments and surface strips: collapsed spans
// become one joint or are cut at an end, the shape and the range stay, and
// a failure in place gives the input back.
#include "tools/tool_fixtures.h"

#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using DegenerateTest = ToolTest;

// A cubic on the given knots whose control points first..first+3 are one
// point (span first+3 collapses).
TestCurve collapsed_cubic(std::vector<double> U, long first) {
    const long n = static_cast<long>(U.size()) - 5;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const long k = (i >= first && i <= first + 3) ? first : i;
        P.push_back(kwtest::plain_point(k, std::sin(1.3 * k), 0.2 * k * k));
    }
    return TestCurve(std::move(P), 3, std::move(U));
}

// The distance from P to the curve c, by dense samples refined with a
// golden-section search between the neighbours of the nearest one.
double distance_to(const Curve *c, const Point &P) {
    const int N = 2000;
    const double lo = c->knt->U[0], hi = c->knt->U[c->knt->m];
    const auto at = [&](double u) { return gap(reference_point(c, u, u == hi ? 2 : 1), P); };
    int best = 0;
    double best_d = 1e300;
    for (int i = 0; i <= N; ++i) {
        const double d = at(lo + (hi - lo) * i / N);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    double a = lo + (hi - lo) * std::max(0, best - 1) / N;
    double b = lo + (hi - lo) * std::min(N, best + 1) / N;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int k = 0; k < 80; ++k) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (at(x1) < at(x2))
            b = x2;
        else
            a = x1;
    }
    return std::min(best_d, at(0.5 * (a + b)));
}

// The largest distance of samples of a from b and of b from a.
double shape_gap(const Curve *a, const Curve *b) {
    double worst = 0.0;
    for (const auto &pair : {std::make_pair(a, b), std::make_pair(b, a)}) {
        const Curve *x = pair.first;
        const double lo = x->knt->U[0], hi = x->knt->U[x->knt->m];
        for (int i = 0; i <= 200; ++i) {
            const double u = lo + (hi - lo) * i / 200;
            worst = std::max(worst, distance_to(pair.second, reference_point(x, u, i == 200 ? 2 : 1)));
        }
    }
    return worst;
}

TEST_F(DegenerateTest, CollapsedSpansBecomeJointsOrAreCut) {
    const double d = 0.3 + 1e-6;
    struct Case {
        const char *label;
        std::vector<double> U;
        long first;
        long n_after;
    };
    const Case cases[] = {
        {"short interior span", {0, 0, 0, 0, 0.3, d, 0.6, 1, 1, 1, 1}, 1, 7},
        {"long interior span", {0, 0, 0, 0, 0.2, 0.5, 0.8, 1, 1, 1, 1}, 1, 7},
        {"first span", {0, 0, 0, 0, 0.1, 0.5, 1, 1, 1, 1}, 0, 4},
        {"last span", {0, 0, 0, 0, 0.5, 0.9, 1, 1, 1, 1}, 2, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestCurve in = collapsed_cubic(c.U, c.first);
        Stack stack;
        Curve out;
        U_inicur(&out);
        long count = -1;
        E_seterr(99, "PRESET");  // a success leaves the error state as it was
        ASSERT_EQ(N_toords(in.get(), 1e-6, &count, &out, stack, stack), 0);
        EXPECT_EQ(NERR.code, 99);
        EXPECT_STREQ(NERR.name, "PRESET");
        EXPECT_EQ(count, 1);
        EXPECT_EQ(out.pol->n, c.n_after);
        EXPECT_EQ(out.knt->U[0], 0.0);
        EXPECT_EQ(out.knt->U[out.knt->m], 1.0);
        EXPECT_LT(gap(reference_point(&out, 0.0), reference_point(in.get(), 0.0)), 1e-15);
        EXPECT_LT(gap(reference_point(&out, 1.0, 2), reference_point(in.get(), 1.0, 2)), 1e-15);
        EXPECT_LT(shape_gap(&out, in.get()), 1e-4);
    }
    // The short span: a joint of multiplicity 3 at its midpoint.
    TestCurve in = collapsed_cubic(cases[0].U, 1);
    Stack stack;
    Curve out;
    U_inicur(&out);
    long count = 0;
    ASSERT_EQ(N_toords(in.get(), 1e-6, &count, &out, stack, stack), 0);
    const double mid = 0.5 * (0.3 + d);
    EXPECT_EQ(knots_of(&out), (std::vector<double>{0, 0, 0, 0, mid, mid, mid, 0.6, 1, 1, 1, 1}));
    // The long span: a joint of multiplicity 3 at 0.35.
    TestCurve long_span = collapsed_cubic(cases[1].U, 1);
    Curve joined;
    U_inicur(&joined);
    ASSERT_EQ(N_toords(long_span.get(), 1e-6, &count, &joined, stack, stack), 0);
    const std::vector<double> K = knots_of(&joined);
    ASSERT_EQ(K.size(), 12u);
    EXPECT_NEAR(K[4], 0.35, 1e-12);
    EXPECT_EQ(K[5], K[4]);
    EXPECT_EQ(K[6], K[4]);
}

TEST_F(DegenerateTest, NothingDegenerateLeavesOutUnwritten) {
    TestCurve plain = kwtest::clamped_cubic(7);
    std::vector<ControlPoint> P(4, kwtest::plain_point(1, 2, 3));
    TestCurve point(std::move(P), 3, {0, 0, 0, 0, 1, 1, 1, 1});  // n = p
    for (Curve *c : {plain.get(), point.get()}) {
        Stack stack;
        Curve out;
        U_inicur(&out);
        long count = -1;
        ASSERT_EQ(N_toords(c, 1e-6, &count, &out, stack, stack), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(out.pol, nullptr);
    }
}

// A straight polyline of tiny equal steps: touching degenerate intervals
// cover the whole range and the knot removal takes over.
TEST_F(DegenerateTest, WholeRangeOfTouchingIntervalsGoesToTheKnotRemoval) {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 5; ++i) P.push_back(kwtest::plain_point(4e-4 * i, 0, 0));
    TestCurve line(std::move(P), 1, {0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1});
    Stack stack;
    double **iv = nullptr;
    long last = -1;
    ASSERT_EQ(N_curgds(line.get(), 1e-3, &iv, &last, stack), 0);
    ASSERT_GE(last, 1);
    Curve out;
    U_inicur(&out);
    long count = 0;
    ASSERT_EQ(N_toords(line.get(), 1e-3, &count, &out, stack, stack), 0);
    EXPECT_EQ(count, last + 1);
    EXPECT_EQ(out.pol->n, 1);
}

TEST_F(DegenerateTest, InPlaceFailureGivesTheInputBack) {
    TestCurve base = collapsed_cubic({0, 0, 0, 0, 0.2, 0.5, 0.8, 1, 1, 1, 1}, 2);
    Curve in;
    std::optional<CurveSnapshot> before;
    long failures = 0;
    for_each_prepared_failure(
        [&](AllocationStack *stack) {
            in = copy_on(base.get(), stack);
            before.emplace(&in);
        },
        [&](AllocationStack *stack) {
            long count = -1;
            const short status = N_toords(&in, 1e-6, &count, &in, stack, stack);
            if (status) {
                EXPECT_EQ(count, 0);
            }
            return status;
        },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << k;
            ++failures;
            EXPECT_EQ(NERR.code, 15) << k;
            EXPECT_TRUE(before->unchanged(&in)) << k;
        });
    EXPECT_GE(failures, 4);
}

// ---- surfaces ------------------------------------------------------------

// A bicubic on clamped uniform knots (n = 8: spans of 1/6 in u) whose rows
// first..first+3 are one row: the u span first+3 collapses.
// With first_v >= 0 the columns first_v..first_v+3 are one column as well.
TestSurface collapsed_patch(long first, long first_v = -1) {
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= 8; ++i) {
        const long k = (i >= first && i <= first + 3) ? first : i;
        std::vector<ControlPoint> row;
        for (long j = 0; j <= 5; ++j) {
            const long l = (first_v >= 0 && j >= first_v && j <= first_v + 3) ? first_v : j;
            row.push_back(kwtest::plain_point(k + 0.1 * l, l, std::sin(0.5 * k) * std::cos(0.4 * l)));
        }
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 3, kwtest::clamped_uniform_knots(8, 3),
                       kwtest::clamped_uniform_knots(5, 3));
}

TEST_F(DegenerateTest, CollapsedStripsBecomeOneRowOrAreCut) {
    for (long first : {3L, 5L}) {  // span [1/2, 2/3] inside, [5/6, 1] at the end
        SCOPED_TRACE("first row " + std::to_string(first));
        TestSurface in = collapsed_patch(first);
        Stack stack;
        Surface out;
        U_inisur(&out);
        long cu = -1, cv = -1;
        ASSERT_EQ(N_toordp(in.get(), 1e-6, 1, &cu, &cv, &out, stack, stack), 0);
        EXPECT_EQ(cu, 1);
        EXPECT_EQ(cv, 0);
        EXPECT_EQ(std::vector<double>(out.vknt->U, out.vknt->U + out.vknt->m + 1),
                  std::vector<double>(in.get()->vknt->U, in.get()->vknt->U + in.get()->vknt->m + 1));
        EXPECT_EQ(out.net->n, first == 3 ? 9 : 7);
        EXPECT_EQ(out.uknt->U[out.uknt->m], 1.0);
        // The collapsed row is the iso-curve of the strip; the last row stays.
        const double u_strip = first == 3 ? 7.0 / 12.0 : 1.0;
        const double u_out = first == 3 ? out.uknt->U[out.p + 1 + (out.uknt->m - 2 * out.p - 2) / 2]
                                        : 1.0;
        for (int j = 0; j <= 10; ++j) {
            const double v = j / 10.0;
            const short side = j == 10 ? 2 : 1;
            EXPECT_LT(gap(reference_point(&out, u_out, v, 1, side),
                          reference_point(in.get(), u_strip, v, 1, side)), 1e-12)
                << v;
        }
        for (long j = 0; j <= out.net->m; ++j)
            EXPECT_TRUE(same_bits(out.net->Pw[out.net->n][j], in.get()->net->Pw[8][j]));
    }
}

TEST_F(DegenerateTest, SurfaceCasesThatDoNothing) {
    TestSurface boundary = kwtest::bicubic_patch(8, 5);
    for (auto &P : boundary.rows()[0]) P = boundary.rows()[0][0];  // one collapsed boundary row
    TestSurface strip = collapsed_patch(3);
    struct Case {
        const char *label;
        Surface *s;
        short dir;
    };
    const Case cases[] = {{"collapsed boundary row", boundary.get(), 3},
                          {"direction 0", strip.get(), 0},
                          {"direction 4", strip.get(), 4},
                          {"v only, strip in u", strip.get(), 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        Surface out;
        U_inisur(&out);
        long cu = -1, cv = -1;
        ASSERT_EQ(N_toordp(c.s, 1e-6, c.dir, &cu, &cv, &out, stack, stack), 0);
        EXPECT_EQ(cu, 0);
        EXPECT_EQ(cv, 0);
        EXPECT_EQ(out.net, nullptr);
    }
    // Direction 3 finds the u strip, and with a v strip too does both.
    Stack stack;
    Surface out;
    U_inisur(&out);
    long cu = -1, cv = -1;
    ASSERT_EQ(N_toordp(strip.get(), 1e-6, 3, &cu, &cv, &out, stack, stack), 0);
    EXPECT_EQ(cu, 1);
    EXPECT_EQ(cv, 0);
    TestSurface both = collapsed_patch(3, 1);
    Surface reduced;
    U_inisur(&reduced);
    ASSERT_EQ(N_toordp(both.get(), 1e-6, 3, &cu, &cv, &reduced, stack, stack), 0);
    EXPECT_EQ(cu, 1);
    EXPECT_EQ(cv, 1);
    for (double u : {0.0, 1.0})
        for (double v : {0.0, 1.0})
            EXPECT_LT(gap(reference_point(&reduced, u, v, 2, 2), reference_point(both.get(), u, v, 2, 2)),
                      1e-14);
    EXPECT_EQ(reduced.uknt->U[reduced.uknt->m], 1.0);
    EXPECT_EQ(reduced.vknt->U[reduced.vknt->m], 1.0);
}

TEST_F(DegenerateTest, SurfaceInPlaceFailureGivesTheInputBack) {
    TestSurface base = collapsed_patch(3);
    Surface in;
    std::vector<std::vector<ControlPoint>> before;
    ControlPoint **rows = nullptr;
    for_each_prepared_failure(
        [&](AllocationStack *stack) {
            in = copy_on(base.get(), stack);
            before = net_of(&in);
            rows = in.net->Pw;
        },
        [&](AllocationStack *stack) {
            long cu = 0, cv = 0;
            return N_toordp(&in, 1e-6, 1, &cu, &cv, &in, stack, stack);
        },
        [&](long k, short status) {
            if (status == 0) return;  // the final compaction is not reported
            EXPECT_EQ(NERR.code, 15) << k;
            EXPECT_EQ(in.net->Pw, rows) << k;
            EXPECT_TRUE(same_net(&in, before)) << k;
        });
}

}  // namespace
