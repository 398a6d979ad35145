// Arc-length parametrisation by breakpoint lengths.
#include <gtest/gtest.h>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Fixture for the reparametrisation tests: it clears an error left by an earlier test and opens
// the allocation stack that the curves are built on. TearDown closes the stack even when a fatal
// assertion ends a test early, so the tests need not free their output curves.
class ArcLengthParam : public ::testing::Test {
protected:
    void SetUp() override {
        E_clrerr();
        N_inurbs(&stack);
    }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
};

TEST_F(ArcLengthParam, NoBreakpointsScalesTheKnots) {
    TestCurve cubic = clamped_cubic();
    const std::vector<double> old = knots_of(cubic.get());
    // The reference length comes from numerical quadrature, separate from the routine under test.
    const double L = quadrature_length(cubic.get(), 0, 1);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_gprcap(cubic.get(), 1e-10, &out, &stack), 0);
    // One factor L applies to all knots, interior ones included, so the range 0 to 1 becomes 0 to
    // L. The change is linear, which is why the point at end * t below must equal the old point at
    // t.
    for (size_t k = 0; k < old.size(); ++k) EXPECT_NEAR(out.knt->U[k], L * old[k], 1e-8) << k;
    EXPECT_EQ(knots_of(cubic.get()), old);  // the input is unchanged
    const double end = out.knt->U[out.knt->m];
    for (double t : {0.0, 0.2, 0.55, 1.0})
        expect_point_near(at(&out, end * t), at(cubic.get(), t), 1e-13);
}

TEST_F(ArcLengthParam, TolerancesBelowTheRoundingWorkAsItsFloor) {
    // 0 and 1e-300 measure as the rounding floor of the length (2^-40 of the
    // size) and end at once.
    TestCurve cubic = clamped_cubic();
    const double L = quadrature_length(cubic.get(), 0, 1);
    for (double eps : {0.0, 1e-300}) {
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_gprcap(cubic.get(), eps, &out, &stack), 0) << eps;
        EXPECT_NEAR(out.knt->U[out.knt->m], L, 1e-8) << eps;
    }
}

TEST_F(ArcLengthParam, PolylineKnotsAreChordLengths) {
    TestCurve poly = plain_curve_knots({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}, {0, 0, 12}}, 1,
                                       {0, 0, 0.1, 0.2, 1, 1});
    // Input and output are the same curve here, so the new knots replace the old ones.
    ASSERT_EQ(N_gprcap(poly.get(), 1e-9, poly.get(), &stack), 0);
    // The legs are 5, 12 and 5 long, which adds up to 5, 17 and 22. The old interior knots 0.1 and
    // 0.2 leave no trace in the result.
    const std::vector<double> want = {0, 0, 5, 17, 22, 22};
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(poly.knot_values()[k], want[k], 1e-12);
}

TEST_F(ArcLengthParam, BezierChainAndCorners) {
    // A cubic of three Bezier segments (interior knots of multiplicity 3)
    // and a quadratic with a C0 corner (multiplicity 2 = p).
    TestCurve chain = plain_curve_knots({{0, 0, 0},
                                         {1, 2, 0},
                                         {2, 2, 1},
                                         {3, 0, 0},
                                         {4, -1, 0},
                                         {5, 1, 2},
                                         {6, 0, 0},
                                         {7, 1, 1},
                                         {8, 3, 0},
                                         {9, 0, 0}},
                                        3, {0, 0, 0, 0, 0.3, 0.3, 0.3, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    TestCurve corner = plain_curve_knots({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 3, 1}}, 2,
                                         {0, 0, 0, 0.25, 0.25, 1, 1, 1});
    for (Curve *c : {chain.get(), corner.get()}) {
        // The in-place call overwrites its curve, so it works on a copy and c stays available as
        // the reference. The index n is the highest one, hence n + 1 points.
        TestCurve copy(std::vector<ControlPoint>(c->pol->Pw, c->pol->Pw + c->pol->n + 1), c->p,
                       knots_of(c));
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_gprcap(c, 1e-9, &out, &stack), 0);
        // In place gives the same knots.
        ASSERT_EQ(N_gprcap(copy.get(), 1e-9, copy.get(), &stack), 0);
        // The start value -1 lies below every knot, so the first knot is measured too. Repeated
        // knots reuse the length already found.
        double u_prev = -1.0, length = 0.0;
        for (long k = 0; k <= c->knt->m; ++k) {
            EXPECT_EQ(out.knt->U[k], copy.knot_values()[k]);
            const double u = c->knt->U[k];
            // Every knot here is a breakpoint: the length up to it.
            if (u != u_prev) length = quadrature_length(c, 0, u, 40);
            u_prev = u;
            EXPECT_NEAR(out.knt->U[k], length, 2e-8) << k;
        }
        // Every distinct knot here is a breakpoint, so each span is mapped
        // affinely: points at corresponding parameters coincide.
        for (double t : {0.1, 0.4, 0.8}) {
            // Finds the span holding t. Repeated knots at or below t are passed over, so b > a and
            // the division below is sound. In the chain, t = 0.4 gives a = 0.3 and b = 0.5, the
            // middle of the span.
            long lo = 0;
            while (c->knt->U[lo + 1] <= t) ++lo;
            const double a = c->knt->U[lo], b = c->knt->U[lo + 1];
            const double A = out.knt->U[lo], B = out.knt->U[lo + 1];
            expect_point_near(at(&out, A + (t - a) / (b - a) * (B - A)), at(c, t), 1e-12);
        }
    }
}

TEST_F(ArcLengthParam, Errors) {
    TestCurve cubic = clamped_cubic();
    Curve small;
    U_inicur(&small);
    // Storage prepared with highest point index 5, degree 3 and highest knot index 9 (5 + 3 + 1)
    // is consistent in itself but does not fit the cubic, so the call refuses it.
    ASSERT_EQ(U_getcur(&small, 5, 3, 9, &stack), 0);
    EXPECT_EQ(N_gprcap(cubic.get(), 1e-8, &small, &stack), 1);
    expect_error(9, "N_GPRCAP");
    TestCurve few = clamped_cubic(4);
    const std::vector<double> old = knots_of(few.get());
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        // The curve is its own output, so a failed call must leave its knots as they were. They
        // are compared just after a failure, since a call that succeeds rewrites them.
        const bool failed = N_gprcap(few.get(), 1e-6, few.get(), s) == 1;
        if (failed) {
            EXPECT_EQ(knots_of(few.get()), old);
        }
        return failed;
    });
}

}  // namespace
