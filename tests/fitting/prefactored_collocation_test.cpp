// Collocation matrices factored once and the solves that use them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::chord_parameters;
using kwfit::empty_curve;
using kwtest::expect_error;

// n is the last index, so n + 1 points are compared. Coordinates come from two separate solves and
// get a tolerance; the weight is not solved for in non-rational data but is a marker such as
// KW_ABSENT_W, so it must match exactly.
void expect_same_points(const ControlPoint *a, const ControlPoint *b, long n) {
    for (long i = 0; i <= n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a[i].wx, b[i].wx, 1e-12);
        EXPECT_NEAR(a[i].wy, b[i].wy, 1e-12);
        EXPECT_NEAR(a[i].wz, b[i].wz, 1e-12);
        EXPECT_EQ(a[i].w, b[i].w);
    }
}

class Prefactored : public kwtest::StackTest {
protected:
    // Nine points, indices 0 to 8. Members are initialised in order of declaration and u is
    // computed from Q, so Q has to stay first.
    std::vector<Point> Q = kwfit::wavy_points(8);
    std::vector<double> u = chord_parameters(Q);
};

// Each block follows the same order: knots from the parameters, the matrix factored from those
// knots, the solve, then the one-shot routine on the same knots. Each end derivative adds one
// unknown, so there are 9, 10 and 11 control points, and for p = 3 the knot arrays hold 13, 14 and
// 15 values.
TEST_F(Prefactored, SolvesEqualTheOneShotInterpolators) {
    const Point D0{1, 2, 0}, Dn{0, -1, 1};
    for (short p = 2; p <= 4; ++p) {
        SCOPED_TRACE(p);
        // No derivatives.
        std::vector<double> U(8 + p + 2);
        // k only points into U, which must outlive it; m starts at -1 and is set to the last knot
        // index by the knot routine.
        KnotVector k{-1, U.data()};
        N_fitkni(u.data(), 8, p, &k);
        RealMatrix A;
        M_inirma(&A);
        ASSERT_EQ(N_fitrma(&k, p, u.data(), 8, KW_END_NONE, &A, &stack), 0);
        std::vector<ControlPoint> P(9);
        ASSERT_EQ(N_fitcim(Q.data(), 8, KW_DATA_POINTS, 0, &A, P.data()), 0);
        Curve C = empty_curve();
        ASSERT_EQ(N_fitciu(Q.data(), 8, KW_DATA_POINTS, u.data(), &k, p, &C, &stack), 0);
        expect_same_points(P.data(), C.pol->Pw, 8);
        // Agreement of the two solvers would not reveal an error they share, so the curve is also
        // checked against the data.
        kwfit::expect_passes_through(&C, Q, u);
        // One end.
        for (short end : {KW_END_START, KW_END_END}) {
            // One derivative row means one more control point and so one more knot than in the
            // block above.
            std::vector<double> V(8 + p + 3);
            KnotVector kt{-1, V.data()};
            ASSERT_EQ(N_fitknt(u.data(), 8, p, end, &kt), 0);
            RealMatrix B;
            M_inirma(&B);
            ASSERT_EQ(N_fitrma(&kt, p, u.data(), 8, end, &B, &stack), 0);
            std::vector<ControlPoint> R(10);
            // D0 is const and the routines take a plain pointer, hence the copy. The same vector
            // serves at either end, as only the agreement of the two solvers is tested here.
            Point D = D0;
            ASSERT_EQ(N_fitctm(Q.data(), 8, KW_DATA_POINTS, p, &kt, &D, end, &B, R.data()), 0);
            Curve T = empty_curve();
            ASSERT_EQ(N_fitctu(Q.data(), 8, KW_DATA_POINTS, u.data(), &kt, p, &D, end, &T, &stack),
                      0);
            expect_same_points(R.data(), T.pol->Pw, 9);
        }
        // Both ends.
        std::vector<double> W(8 + p + 4);
        KnotVector kd{-1, W.data()};
        N_fitknd(u.data(), 8, p, &kd);
        RealMatrix E;
        M_inirma(&E);
        ASSERT_EQ(N_fitrma(&kd, p, u.data(), 8, KW_END_BOTH, &E, &stack), 0);
        std::vector<ControlPoint> S(11);
        // The start derivative goes first and the end derivative second, in both calls below.
        Point a = D0, b = Dn;
        ASSERT_EQ(N_fitcdm(Q.data(), 8, KW_DATA_POINTS, p, &kd, &a, &b, &E, S.data()), 0);
        Curve G = empty_curve();
        ASSERT_EQ(N_fitcdu(Q.data(), 8, KW_DATA_POINTS, u.data(), &kd, p, &a, &b, &G, &stack), 0);
        expect_same_points(S.data(), G.pol->Pw, 10);
    }
}

TEST_F(Prefactored, RowsAndColumnsOfAGrid) {
    // A 3 x 5 grid: rows of 5 items on a quadratic over 5 parameters,
    // columns of 3 items on a quadratic over 3.
    std::vector<std::vector<Point>> rows(3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) rows[i].push_back(Point{1.0 * j, 1.0 * i, 0.1 * i * j * j});
    Point *grid[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    double v[5] = {0, 0.2, 0.5, 0.7, 1};
    double w[3] = {0, 0.4, 1};
    struct Case {
        short dir;
        long index;
        long last;
        double *u;
    };
    // Direction V with index 1 takes row 1, the five points (j, 1, 0.1 j^2); direction U with
    // index 3 takes column 3, the three points (3, i, 0.9 i). The parameters must belong to the
    // direction that is run along: v for rows, w for columns.
    for (const Case &c : {Case{KW_DIR_V, 1, 4, v}, Case{KW_DIR_U, 3, 2, w}}) {
        SCOPED_TRACE(c.dir);
        // A quadratic through last + 1 points needs last + 4 knots: 8 for the row and 6 for the
        // column.
        std::vector<double> U(c.last + 4);
        KnotVector k{-1, U.data()};
        N_fitkni(c.u, c.last, 2, &k);
        RealMatrix A;
        M_inirma(&A);
        ASSERT_EQ(N_fitrma(&k, 2, c.u, c.last, KW_END_NONE, &A, &stack), 0);
        std::vector<ControlPoint> P(c.last + 1);
        ASSERT_EQ(N_fitcfs(grid, 2, 4, KW_DATA_POINTS, c.index, c.dir, &A, P.data()), 0);
        // The solved points and their knots are evaluated by the reference routine, so this check
        // does not lean on the one-shot interpolators.
        kwtest::TestCurve curve(P, 2, std::vector<double>(U.begin(), U.begin() + k.m + 1));
        for (long i = 0; i <= c.last; ++i) {
            const Point want = c.dir == KW_DIR_V ? grid[c.index][i] : grid[i][c.index];
            kwtest::expect_point_near(kwfit::ref_point(curve.get(), c.u[i]), want, 1e-12);
        }
    }
    // Degree 1: the points come back as non-rational control points and
    // the matrix is not read.
    std::vector<ControlPoint> P(5);
    // Row 2 has z = 0.2 j^2, so a lost z would show; in row 0 every z is zero.
    ASSERT_EQ(N_fitcim(rows[2].data(), 4, KW_DATA_POINTS, 1, nullptr, P.data()), 0);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(P[j].wz, rows[2][j].z);
        EXPECT_EQ(P[j].w, KW_ABSENT_W);
    }
}

TEST_F(Prefactored, Codes) {
    std::vector<double> U(20);
    KnotVector k{-1, U.data()};
    N_fitkni(u.data(), 8, 3, &k);
    RealMatrix A;
    M_inirma(&A);
    ASSERT_EQ(N_fitrma(&k, 3, u.data(), 8, KW_END_NONE, &A, &stack), 0);
    Point *grid[9];
    // All nine rows share the storage of Q, which is enough for a 9 x 9 grid whose calls are meant
    // to be refused.
    for (int i = 0; i <= 8; ++i) grid[i] = Q.data();
    // The value -7 marks entries nobody wrote; the last loop of the test relies on it after all
    // the refused calls.
    std::vector<ControlPoint> out(12, ControlPoint{-7, -7, -7, -7});
    Point D{1, 0, 0};
    // p = 3 equal inner parameters put a row outside the band (narrow
    // band: n < 2p).
    double inner[6] = {0, 0.25, 0.5, 0.5, 0.5, 1};
    std::vector<double> V(20);
    KnotVector kb{-1, V.data()};
    N_fitkni(inner, 5, 3, &kb);
    struct Case {
        const char *what;
        std::function<short(RealMatrix *)> call;
        long code;
        const char *name;
        bool allocates_nothing;
    };
    // The solves get A, factored for 9 unknowns, and most size rows miss that count. In "ctm
    // knots" 8 points and one derivative do make 9, so only the knots kb, built for 6 points, are
    // wrong. "cim linear kind" also passes a count that does not fit A, yet expects 13, as degree
    // 1 ignores the matrix. The lambdas capture by reference and run in the loop below, so their
    // operands must live until then.
    const std::vector<Case> cases = {
        {"selector 4", [&](RealMatrix *M) { return N_fitrma(&k, 3, u.data(), 8, 4, M, &stack); },
         14, "N_FITRMA", true},
        {"selector -1", [&](RealMatrix *M) { return N_fitrma(&k, 3, u.data(), 8, -1, M, &stack); },
         14, "N_FITRMA", true},
        {"degree 0", [&](RealMatrix *M) { return N_fitrma(&k, 0, u.data(), 8, 0, M, &stack); }, 3,
         "N_FITRMA", true},
        {"linear single point",
         [&](RealMatrix *M) {
             // Last index 3 is the right knot count for degree 1 with two control points, one from
             // the datum and one from the derivative, so the refusal comes from the single point
             // and not from the knots.
             KnotVector one{3, U.data()};
             return N_fitrma(&one, 1, u.data(), 0, KW_END_START, M, &stack);
         },
         14, "N_FITRMA", true},
        {"band", [&](RealMatrix *M) { return N_fitrma(&kb, 3, inner, 5, 0, M, &stack); }, 16,
         "N_FITRMA", false},
        {"cim size", [&](RealMatrix *) { return N_fitcim(Q.data(), 7, 1, 0, &A, out.data()); }, 14,
         "N_FITCIM", true},
        {"cim linear kind",
         [&](RealMatrix *) { return N_fitcim(Q.data(), 7, 3, 1, &A, out.data()); }, 13, "N_FITCIM",
         true},
        {"cim kind", [&](RealMatrix *) { return N_fitcim(Q.data(), 8, 3, 0, &A, out.data()); }, 13,
         "M_FORBAC", true},
        {"ctm size",
         [&](RealMatrix *) { return N_fitctm(Q.data(), 8, 1, 3, &k, &D, 1, &A, out.data()); }, 14,
         "N_FITCTM", true},
        {"ctm knots",
         [&](RealMatrix *) { return N_fitctm(Q.data(), 7, 1, 2, &kb, &D, 1, &A, out.data()); }, 14,
         "N_FITCTM", true},
        {"cdm size",
         [&](RealMatrix *) { return N_fitcdm(Q.data(), 5, 1, 3, &k, &D, &D, &A, out.data()); }, 14,
         "N_FITCDM", true},
        {"cfs index",
         [&](RealMatrix *) { return N_fitcfs(grid, 8, 8, 1, 9, KW_DIR_U, &A, out.data()); }, 7,
         "N_FITCFS", true},
        {"cfs direction",
         [&](RealMatrix *) { return N_fitcfs(grid, 8, 8, 1, 0, 3, &A, out.data()); }, 13,
         "N_FITCFS", true},
        {"cfs kind", [&](RealMatrix *) { return N_fitcfs(grid, 8, 8, 0, 0, 1, &A, out.data()); },
         13, "N_FITCFS", true},
        {"cfs size",
         [&](RealMatrix *) { return N_fitcfs(grid, 8, 7, 1, 0, KW_DIR_V, &A, out.data()); }, 14,
         "N_FITCFS", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        RealMatrix M;
        M_inirma(&M);
        // Restarts the request count with no refusal armed, so that the count read below excludes
        // the setup and earlier rows.
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(c.call(&M), 1);
        expect_error(c.code, c.name);
        if (c.allocates_nothing) {
            // Arguments have to be judged before any workspace is requested. The "band" row is
            // exempt from this check.
            EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        }
    }
    // A ctm end code other than 1 or 2 on a matching matrix.
    RealMatrix B;
    M_inirma(&B);
    std::vector<double> W(20);
    KnotVector kt{-1, W.data()};
    ASSERT_EQ(N_fitknt(u.data(), 8, 3, 1, &kt), 0);
    // B has the 10 rows that 9 points and one derivative need, so the size test passes and the end
    // code 0 is what gets refused.
    ASSERT_EQ(N_fitrma(&kt, 3, u.data(), 8, KW_END_START, &B, &stack), 0);
    EXPECT_EQ(N_fitctm(Q.data(), 8, 1, 3, &kt, &D, 0, &B, out.data()), 1);
    expect_error(13, "N_FITCTM");
    for (const ControlPoint &P : out) EXPECT_EQ(P.wx, -7.0);
}

TEST_F(Prefactored, HeapFailures) {
    // The longest of the three, for both end derivatives at degree 3, needs 15 knots, so 20 is
    // ample.
    std::vector<double> U(20), V(20), W(20);
    KnotVector k{-1, U.data()}, kt{-1, V.data()}, kd{-1, W.data()};
    N_fitkni(u.data(), 8, 3, &k);
    N_fitknt(u.data(), 8, 3, 2, &kt);
    N_fitknd(u.data(), 8, 3, &kd);
    RealMatrix A, B, C;
    M_inirma(&A);
    M_inirma(&B);
    M_inirma(&C);
    // The matrices are factored before any refusal is armed, so the solves further down fail only
    // in their own requests. Selectors 0, 2 and 3 must go with k, kt and kd, whose knot counts
    // they fit.
    ASSERT_EQ(N_fitrma(&k, 3, u.data(), 8, 0, &A, &stack), 0);
    ASSERT_EQ(N_fitrma(&kt, 3, u.data(), 8, 2, &B, &stack), 0);
    ASSERT_EQ(N_fitrma(&kd, 3, u.data(), 8, 3, &C, &stack), 0);
    std::vector<ControlPoint> out(11);
    Point D{1, 0, 0};
    Point *grid[9];
    for (int i = 0; i <= 8; ++i) grid[i] = Q.data();
    // Each attempt starts from an empty matrix and allocates on the stack the helper passes in, so
    // a failed factoring leaves nothing behind for the next one.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        RealMatrix M;
        M_inirma(&M);
        return N_fitrma(&kd, 3, u.data(), 8, 3, &M, s);
    });
    // The solve without derivative rows runs in the output array itself.
    knotwork::detail::set_heap_failure(0);
    EXPECT_EQ(N_fitcim(Q.data(), 8, 1, 0, &A, out.data()), 0);
    // Adding a workspace to N_fitcim would break this count, whereas the solves below are expected
    // to request memory and to report its refusal.
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    kwfit::expect_heap_failures(
        [&](AllocationStack *) { return N_fitctm(Q.data(), 8, 1, 3, &kt, &D, 2, &B, out.data()); });
    kwfit::expect_heap_failures([&](AllocationStack *) {
        return N_fitcdm(Q.data(), 8, 1, 3, &kd, &D, &D, &C, out.data());
    });
    kwfit::expect_heap_failures(
        [&](AllocationStack *) { return N_fitcfs(grid, 8, 8, 1, 2, 2, &A, out.data()); });
}

}  // namespace
