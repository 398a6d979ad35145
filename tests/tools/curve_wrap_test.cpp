// The wrap-around piece of a closed curve: it starts at the point at a,
// passes the curve's start and end point at the seam and ends at the point
// at b, staying on the curve throughout.
#include "tools/tool_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using CurveWrapTest = ToolTest;

double distance(const Point &a, const Point &b) { return gap(a, b); }

struct WrapCase {
    double a, b;
    double seam;                 // expected seam parameter
    double (*original)(double);  // the curve parameter of the piece's parameter s
};

TEST_F(CurveWrapTest, PieceRunsThroughTheSeamAndStaysOnTheCircle) {
    const WrapCase cases[] = {
        // a < b: backwards from a through the start, then from the end down to b.
        {0.3, 0.7, 0.5, [](double s) { return s <= 0.5 ? 0.3 - 0.6 * s : 1.0 - 0.6 * (s - 0.5); }},
        {0.1, 0.6, 0.2, [](double s) { return s <= 0.2 ? 0.1 - 0.5 * s : 1.0 - 0.5 * (s - 0.2); }},
        // a > b: forwards from a through the end, then from the start up to b.
        {0.8, 0.2, 0.5, [](double s) { return s <= 0.5 ? 0.8 + 0.4 * s : 0.4 * (s - 0.5); }},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.a);
        TestCurve circle = kwtest::unit_circle();
        Stack stack;
        Curve out;
        U_inicur(&out);
        double seam = -1;
        ASSERT_EQ(N_tooccc(circle.get(), c.a, c.b, MTOL, &out, &seam, stack, stack), 0);
        EXPECT_NEAR(seam, c.seam, 1e-14);
        EXPECT_EQ(out.knt->U[0], 0.0);
        EXPECT_EQ(out.knt->U[out.knt->m], 1.0);
        EXPECT_LT(radius_error(&out), 1e-12);
        for (int i = 0; i <= 40; ++i) {
            const double s = i / 40.0;
            const Point expected = reference_point(circle.get(), c.original(s));
            EXPECT_LT(distance(eval(&out, s, i == 40 ? 2 : 1), expected), 1e-9) << "s = " << s;
        }
        EXPECT_LT(distance(eval(&out, seam), Point{1, 0, 0}), 1e-12);
    }
}

TEST_F(CurveWrapTest, InPlaceReplacesTheInputAndReleasesItsOldParts) {
    TestCurve circle = kwtest::unit_circle();
    Stack in_stack, out_stack;
    Curve c = copy_on(circle.get(), in_stack);
    const ControlPoint *old_points = c.pol->Pw;
    const double *old_knots = c.knt->U;
    double seam = 0;
    ASSERT_EQ(N_tooccc(&c, 0.3, 0.7, MTOL, &c, &seam, in_stack, out_stack), 0);
    EXPECT_FALSE(on_stack(in_stack, KW_LIST_C1D, old_points));
    EXPECT_FALSE(on_stack(in_stack, KW_LIST_R1D, old_knots));
    EXPECT_TRUE(on_stack(out_stack, KW_LIST_C1D, c.pol->Pw));
    EXPECT_LT(distance(eval(&c, 0.0), reference_point(circle.get(), 0.3)), 1e-12);
    EXPECT_LT(distance(eval(&c, 1.0, 2), reference_point(circle.get(), 0.7)), 1e-12);
}

TEST_F(CurveWrapTest, RefusesCloseOrEndParameters) {
    TestCurve circle = kwtest::unit_circle();
    Stack stack;
    Curve out;
    U_inicur(&out);
    double seam = -1;
    const double bad[][2] = {{0.4, 0.4 + 0.5e-12}, {0.0, 0.5}, {0.5, 1.0}, {1.0, 0.2}, {0.3, 0.0}};
    for (const auto &ab : bad) {
        E_clrerr();
        EXPECT_EQ(N_tooccc(circle.get(), ab[0], ab[1], MTOL, &out, &seam, stack, stack), 1);
        expect_error(14, "N_TOOCCC");
    }
    EXPECT_EQ(seam, -1);
    EXPECT_EQ(U_iscurn(&out), 1);
}

TEST(CurveWrapFailure, InPlaceFailureLeavesTheInputAsItWas) {
    TestCurve circle = kwtest::unit_circle();
    for (long k = 1;; ++k) {
        Stack in_stack, out_stack;
        Curve c = copy_on(circle.get(), in_stack);
        const CurveSnapshot before(&c);
        double seam = 0;
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = N_tooccc(&c, 0.3, 0.7, MTOL, &c, &seam, in_stack, out_stack);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (used < k) {
            EXPECT_EQ(status, 0);
            break;
        }
        // The seam removal tolerates a failed search for the basis maximum
        // (it then bounds the basis by 1), so a few failures still succeed.
        if (status == 0) {
            EXPECT_LT(radius_error(&c), 1e-12) << "k = " << k;
            continue;
        }
        EXPECT_EQ(NERR.code, 15) << "k = " << k;
        EXPECT_TRUE(before.unchanged(&c)) << "k = " << k;
    }
}

}  // namespace
