// LU factorisations and solves: residuals of full, banded and pivoted
// systems, banded against full on the same matrix, the pivot tests, the
// marker handling of the point solves, errors and allocation failures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

// A dense square matrix that can be loaded into full or banded records.
struct Dense {
    long n;  // highest index
    std::vector<double> a;
    // The order is n_ + 1, so Dense(0) is a 1 x 1 matrix. Entries start at zero, and the tests set
    // just the nonzero ones.
    explicit Dense(long n_) : n(n_), a((n_ + 1) * (n_ + 1), 0.0) {}
    // Entries lie row by row: with n = 2, entry (1, 2) is a[1 * 3 + 2] = a[5]. Indices are not
    // checked.
    double &operator()(long i, long j) { return a[i * (n + 1) + j]; }
    double operator()(long i, long j) const { return a[i * (n + 1) + j]; }
    // The plain product visits zeros too and knows nothing of bands or factors, so it serves as an
    // independent reference for right-hand sides and residuals. x must hold n + 1 entries.
    std::vector<double> times(const std::vector<double> &x) const {
        std::vector<double> b(n + 1, 0.0);
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= n; ++j) b[i] += (*this)(i, j) * x[j];
        return b;
    }
};

// Builds records from a Dense by copying, so the Dense stays the unfactored original while the
// solver works on the record. LUDT is shared by all tests, hence it is saved before each one and
// put back afterwards.
class LuFixture : public kwtest::StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        saved_ludt_ = LUDT;
    }
    void TearDown() override {
        StackTest::TearDown();
        // One pivoted test raises LUDT to 0.25; without this line the tests after it would judge
        // pivots by that value.
        LUDT = saved_ludt_;
        M_NoErrChk(0);
    }

    // Loads all (n + 1) x (n + 1) entries into a full record. The checks here are EXPECT because a
    // gtest ASSERT cannot be used in a function that returns a value.
    RealMatrix full(const Dense &d) {
        RealMatrix A;
        M_inirma(&A);
        EXPECT_EQ(M_getrma(&A, d.n, d.n, KW_MATRIX_FULL, d.n + 1, &stack), 0);
        for (long i = 0; i <= d.n; ++i)
            for (long j = 0; j <= d.n; ++j) A.rows[i][j] = d(i, j);
        return A;
    }

    // Banded record of band width 2h+1; positions outside the matrix hold
    // NaN so that reading them shows.
    RealMatrix banded(const Dense &d, long h) {
        // Entries of d farther than h from the diagonal are dropped silently, so d must be zero
        // there if the record is to stand for the same matrix.
        RealMatrix A;
        M_inirma(&A);
        EXPECT_EQ(M_getrma(&A, d.n, d.n, KW_MATRIX_BANDED, 2 * h + 1, &stack), 0);
        for (long i = 0; i <= d.n; ++i)
            for (long k = 0; k <= 2 * h; ++k) {
                // Column h of the record is the diagonal. With n = 3 and h = 1, row 0 holds NaN,
                // d(0,0), d(0,1) and row 3 holds d(3,2), d(3,3), NaN.
                const long j = i - h + k;
                A.rows[i][k] = (j < 0 || j > d.n) ? std::nan("") : d(i, j);
            }
        return A;
    }

    double saved_ludt_ = 0.0;
};

// A diagonally dominant matrix with entries only within h of the diagonal.
Dense banded_dense(long n, long h, unsigned seed) {
    // A fixed seed repeats the same matrix on each run, so a failure can be reproduced.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Dense d(n);
    // The column range is cut at the matrix edges. Diagonal entries lie between 3 and 5, the
    // others between -1 and 1; with h = 1 the two neighbours add up to at most 2 in size, less
    // than the smallest diagonal.
    for (long i = 0; i <= n; ++i)
        for (long j = std::max(0L, i - h); j <= std::min(n, i + h); ++j)
            d(i, j) = (i == j) ? 4.0 + u(rng) : u(rng);
    return d;
}

// n is the highest index here as well, so the vector has n + 1 entries, each between -3 and 3.
std::vector<double> random_vector(long n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    std::vector<double> x(n + 1);
    for (double &v : x) v = u(rng);
    return x;
}

// Largest absolute entry of d x - b. It needs the original matrix, not the factored record, and is
// an absolute measure, so callers choose the bound to suit the size of their data.
double max_residual(const Dense &d, const std::vector<double> &x, const std::vector<double> &b) {
    const std::vector<double> Ax = d.times(x);
    double r = 0;
    for (size_t i = 0; i < b.size(); ++i) r = std::max(r, std::fabs(Ax[i] - b[i]));
    return r;
}

// ---- unpivoted ---------------------------------------------------------------

using LuUnpivoted = LuFixture;

TEST_F(LuUnpivoted, FullAndBandedSolvesHaveSmallResidualsAndAgree) {
    // Half widths 0, 1, 2 and 4 give band widths 1, 3, 5 and 9, from a pure diagonal to a wide
    // band.
    for (long h : {0L, 1L, 2L, 4L}) {
        const long n = 24;
        const Dense d = banded_dense(n, h, 17 + static_cast<unsigned>(h));
        const std::vector<double> b = random_vector(n, 3);

        RealMatrix F = full(d);
        RealMatrix B = banded(d, h);
        ASSERT_EQ(M_ludcmp(&F), 0);
        ASSERT_EQ(M_ludcmp(&B), 0);
        // xf is a separate result array while xb starts as a copy of b and is overwritten, so both
        // ways of passing the arrays are covered.
        std::vector<double> xf(n + 1), xb = b;
        // The cast is needed because the solver takes a plain pointer. b is read again for the
        // residuals below, so the solve must leave it unchanged.
        ASSERT_EQ(M_rafoba(&F, const_cast<double *>(b.data()), xf.data()), 0);
        ASSERT_EQ(M_rafoba(&B, xb.data(), xb.data()), 0);  // b and x the same array
        EXPECT_LT(max_residual(d, xf, b), 1e-12) << "h " << h;
        EXPECT_LT(max_residual(d, xb, b), 1e-12) << "h " << h;
        // Small residuals alone would allow the two storage forms to differ by more; comparing
        // entry by entry holds them to a tighter bound.
        for (long i = 0; i <= n; ++i) EXPECT_NEAR(xf[i], xb[i], 1e-13) << "h " << h;
    }
}

TEST_F(LuUnpivoted, PointAndControlPointSolves) {
    const long n = 9;
    const Dense d = banded_dense(n, 2, 5);
    RealMatrix B = banded(d, 2);
    // The matrix is factored once and serves three solves below, so a solve must not alter the
    // factors.
    ASSERT_EQ(M_ludcmp(&B), 0);
    // The solutions are chosen first and the right-hand sides computed from them, so results can
    // be compared with known values instead of through a residual.
    const std::vector<double> X = random_vector(n, 1), Y = random_vector(n, 2),
                              Z = random_vector(n, 3), W = random_vector(n, 4);
    const std::vector<double> bx = d.times(X), by = d.times(Y), bz = d.times(Z), bw = d.times(W);

    std::vector<Point> P(n + 1);
    std::vector<ControlPoint> C(n + 1), out(n + 1);
    for (long i = 0; i <= n; ++i) {
        // Each coordinate is its own system with the same matrix: bx belongs to X, by to Y, and so
        // on.
        P[i] = Point{bx[i], by[i], bz[i]};
        C[i] = ControlPoint{bx[i], by[i], bz[i], bw[i]};
    }
    ASSERT_EQ(M_forbac(&B, P.data(), KW_DATA_POINTS, out.data(), &stack), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wx, X[i], 1e-12);
        EXPECT_NEAR(out[i].wy, Y[i], 1e-12);
        EXPECT_NEAR(out[i].wz, Z[i], 1e-12);
        // Points carry no weight, so the result must hold the marker itself; it is compared
        // exactly because it is a flag, not a computed number.
        EXPECT_EQ(out[i].w, KW_ABSENT_W);
    }
    // The scratch went back to the caller's stack.
    EXPECT_EQ(stack.head[KW_LIST_P1D], nullptr);

    // Rational control points: the weights are solved too.
    ASSERT_EQ(M_forbac(&B, C.data(), KW_DATA_CONTROL_POINTS, out.data(), &stack), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wx, X[i], 1e-12);
        EXPECT_NEAR(out[i].wz, Z[i], 1e-12);
        EXPECT_NEAR(out[i].w, W[i], 1e-12);
    }
    EXPECT_EQ(stack.head[KW_LIST_C1D], nullptr);

    // Non-rational control points give non-rational solutions.
    for (ControlPoint &c : C) c.w = KW_ABSENT_W;
    // Just the weights in C were replaced; the coordinates are the earlier right-hand sides, so
    // the same X, Y and Z are the solution.
    ASSERT_EQ(M_forbac(&B, C.data(), KW_DATA_CONTROL_POINTS, out.data(), &stack), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wy, Y[i], 1e-12);
        EXPECT_EQ(out[i].w, KW_ABSENT_W);
    }
}

TEST_F(LuUnpivoted, PlanarDataKeepTheirMarker) {
    const long n = 6;
    const Dense d = banded_dense(n, 1, 9);
    RealMatrix B = banded(d, 1);
    ASSERT_EQ(M_ludcmp(&B), 0);
    const std::vector<double> X = random_vector(n, 7), Y = random_vector(n, 8);
    const std::vector<double> bx = d.times(X), by = d.times(Y);

    std::vector<Point> P(n + 1);
    std::vector<ControlPoint> out(n + 1);
    // The marker stands in the z of each right-hand side. Eliminating on it as if it were a
    // coordinate would not in general give the marker back, so the solve has to treat it apart.
    for (long i = 0; i <= n; ++i) P[i] = Point{bx[i], by[i], KW_ABSENT_Z};
    ASSERT_EQ(M_forbac(&B, P.data(), KW_DATA_POINTS, out.data(), &stack), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wx, X[i], 1e-12);
        EXPECT_NEAR(out[i].wy, Y[i], 1e-12);
        EXPECT_EQ(out[i].wz, KW_ABSENT_Z);
        EXPECT_EQ(out[i].w, KW_ABSENT_W);
    }

    // Planar control points: the arithmetic's marker rules give a 3-D
    // solution with z = 0.
    std::vector<ControlPoint> C(n + 1);
    // The same planar data in the other type, with both markers set. Comparing the checks below
    // with those above shows that the data kind decides what becomes of an absent z.
    for (long i = 0; i <= n; ++i) C[i] = ControlPoint{bx[i], by[i], KW_ABSENT_Z, KW_ABSENT_W};
    ASSERT_EQ(M_forbac(&B, C.data(), KW_DATA_CONTROL_POINTS, out.data(), &stack), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wx, X[i], 1e-12);
        EXPECT_NEAR(out[i].wy, Y[i], 1e-12);
        EXPECT_EQ(out[i].wz, 0.0);
        EXPECT_EQ(out[i].w, KW_ABSENT_W);
    }
}

TEST_F(LuUnpivoted, EveryPivotIsTested) {
    // Singular, with the only zero pivot the last one.
    Dense s(1);
    // The second row is twice the first, so elimination leaves 4 - 2 * 2 = 0 as the last pivot. A
    // test that stopped before the last row would miss it.
    s(0, 0) = 1, s(0, 1) = 2, s(1, 0) = 2, s(1, 1) = 4;
    RealMatrix A = full(s);
    EXPECT_EQ(M_ludcmp(&A), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_LUDCMP");

    // A small last pivot that used to pass and give a huge solution.
    Dense t(2);
    t(0, 0) = 1, t(1, 1) = 1, t(2, 2) = 1e-12;
    // Code 11 is expected again, so the earlier error is cleared first; otherwise the check could
    // pass on the old one.
    E_clrerr();
    A = full(t);
    EXPECT_EQ(M_ludcmp(&A), 1);
    EXPECT_EQ(NERR.code, 11);

    // Band width 1 and a 1 x 1 matrix: a zero diagonal is found too.
    Dense diag(3);
    // The zero stands at index 2, neither first nor last, and with band width 1 there is nothing
    // to eliminate, so the pivot test must run even when no elimination step does.
    diag(0, 0) = 2, diag(1, 1) = 3, diag(2, 2) = 0, diag(3, 3) = 5;
    E_clrerr();
    A = banded(diag, 0);
    EXPECT_EQ(M_ludcmp(&A), 1);
    EXPECT_EQ(NERR.code, 11);
    // A new Dense is all zeros, so this is the 1 x 1 matrix 0, whose single pivot is both the
    // first and the last.
    Dense zero(0);
    E_clrerr();
    A = full(zero);
    EXPECT_EQ(M_ludcmp(&A), 1);
    EXPECT_EQ(NERR.code, 11);
    A = banded(zero, 0);
    EXPECT_EQ(M_ludcmp(&A), 1);

    // A pivot of exactly LUDT is accepted.
    Dense tiny(0);
    // Pins the comparison: a pivot is refused when below LUDT, not when equal to it. The solve
    // then gives 2 * LUDT / LUDT = 2.
    tiny(0, 0) = LUDT;
    A = full(tiny);
    EXPECT_EQ(M_ludcmp(&A), 0);
    double b = 2 * LUDT, x = 0;
    EXPECT_EQ(M_rafoba(&A, &b, &x), 0);
    EXPECT_DOUBLE_EQ(x, 2.0);
}

TEST_F(LuUnpivoted, BandWidthOneDividesByTheDiagonal) {
    Dense diag(3);
    // Each value is a power of two in size, so the quotients below are exact and can be compared
    // with EXPECT_EQ. The -4 shows that pivots are judged by magnitude, not by sign.
    diag(0, 0) = 2, diag(1, 1) = -4, diag(2, 2) = 0.5, diag(3, 3) = 8;
    RealMatrix A = banded(diag, 0);
    ASSERT_EQ(M_ludcmp(&A), 0);
    // With one entry per row the diagonal sits in column 0, and factoring has nothing to change in
    // it.
    for (long i = 0; i <= 3; ++i) EXPECT_EQ(A.rows[i][0], diag(i, i));
    double b[] = {1, 1, 1, 1}, x[4];
    ASSERT_EQ(M_rafoba(&A, b, x), 0);
    EXPECT_EQ(x[0], 0.5);
    EXPECT_EQ(x[1], -0.25);
    EXPECT_EQ(x[2], 2.0);
    EXPECT_EQ(x[3], 0.125);
}

TEST_F(LuUnpivoted, GuardRefusalIsError11) {
    // Factors written by hand with a zero pivot (no factorisation accepts it).
    Dense f(1);
    f(0, 0) = 0, f(0, 1) = 1, f(1, 1) = 2;
    RealMatrix A = full(f);
    // The lower entry of f is zero, so forward substitution leaves {1, 4}. Back substitution
    // starts at the last row with 4 / 2 = 2, then meets the zero pivot in row 0.
    double b[] = {1, 4}, x[] = {-1, -1};
    EXPECT_EQ(M_rafoba(&A, b, x), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_RAFOBA");
    EXPECT_EQ(x[1], 2.0);  // written before the refusal

    // The same system once per coordinate. Here the error must carry the name of the point solver,
    // although the cause is the same zero pivot.
    Point P[] = {{1, 1, 1}, {4, 4, 4}};
    ControlPoint out[2];
    E_clrerr();
    EXPECT_EQ(M_forbac(&A, P, KW_DATA_POINTS, out, &stack), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_FORBAC");
    // The solve runs in out itself: it takes no scratch from the stack.
    EXPECT_EQ(stack.head[KW_LIST_P1D], nullptr);
    EXPECT_EQ(stack.head[KW_LIST_C1D], nullptr);
}

TEST_F(LuUnpivoted, ArgumentErrorsInTheirOrder) {
    RealMatrix R;
    M_inirma(&R);
    // Highest indices 2 and 3 make a 3 x 4 matrix, which has no LU solve here.
    ASSERT_EQ(M_getrma(&R, 2, 3, KW_MATRIX_FULL, 4, &stack), 0);
    double b[4] = {0}, x[4];
    Point P[4] = {};
    ControlPoint out[4];
    EXPECT_EQ(M_ludcmp(&R), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_LUDCMP");
    EXPECT_EQ(M_rafoba(&R, b, x), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_RAFOBA");
    // Two arguments are wrong at once, the shape and data kind 3; code 7 rather than 13 shows
    // which check runs first.
    EXPECT_EQ(M_forbac(&R, P, 3, out, &stack), 1);  // not square before the kind
    EXPECT_EQ(NERR.code, 7);

    RealMatrix L;
    M_inirma(&L);
    ASSERT_EQ(M_getrma(&L, 3, 3, KW_MATRIX_LOWER, 4, &stack), 0);
    EXPECT_EQ(M_ludcmp(&L), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_EQ(M_forbac(&L, P, 3, out, &stack), 1);  // storage kind before DataKind
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_FORBAC");

    // An even band width: rows of bw entries cannot hold the band.
    RealMatrix E;
    M_inirma(&E);
    // A band with h entries on each side of the diagonal has 2h + 1 columns, an odd number.
    // Creating the record with width 4 succeeds, so the refusal has to come from the
    // factorisation.
    ASSERT_EQ(M_getrma(&E, 3, 3, KW_MATRIX_BANDED, 4, &stack), 0);
    E_clrerr();
    EXPECT_EQ(M_ludcmp(&E), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_LUDCMP");

    // With a square, factored matrix the data kind is the one wrong argument left, so code 13 can
    // show at last.
    Dense d = banded_dense(3, 1, 1);
    RealMatrix A = full(d);
    ASSERT_EQ(M_ludcmp(&A), 0);
    EXPECT_EQ(M_forbac(&A, P, 3, out, &stack), 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "M_FORBAC");
    EXPECT_EQ(M_forbac(&A, P, 0, out, &stack), 1);
    EXPECT_EQ(NERR.code, 13);
}

// The right-hand ControlPoints may be the solution array itself: the
// result has the bits of a solve into a separate array, and L U x = b holds.
TEST_F(LuUnpivoted, ControlPointSolveInItsOwnData) {
    const Dense d = banded_dense(7, 2, 11);
    RealMatrix A = banded(d, 2);
    ASSERT_EQ(M_ludcmp(&A), 0);
    std::vector<ControlPoint> C;
    // The weights run from 1.0 to 1.7 and the coordinates differ, so an entry overwritten too
    // early in the shared array would change the result.
    for (int i = 0; i <= 7; ++i) C.push_back(ControlPoint{std::sin(i), 0.5 * i, std::cos(i), 1.0 + 0.1 * i});
    std::vector<ControlPoint> separate(8), same = C;
    // No stack is passed in either call; the solve must manage without one.
    ASSERT_EQ(M_forbac(&A, C.data(), KW_DATA_CONTROL_POINTS, separate.data(), nullptr), 0);
    ASSERT_EQ(M_forbac(&A, same.data(), KW_DATA_CONTROL_POINTS, same.data(), nullptr), 0);
    for (int i = 0; i <= 7; ++i) {
        // The byte comparison is stricter than ==: it would tell 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(&separate[i], &same[i], sizeof(ControlPoint)), 0) << i;
        double row = 0.0;
        // Checks the weights against the original matrix, since two solves that agree could both
        // be wrong.
        for (int j = 0; j <= 7; ++j) row += d(i, j) * separate[j].w;
        EXPECT_NEAR(row, C[i].w, 1e-12) << i;
    }
}

TEST_F(LuUnpivoted, AllocationFailuresLeaveTheSolutionAndLeakNothing) {
    const Dense d = banded_dense(5, 1, 4);
    RealMatrix A = banded(d, 1);
    ASSERT_EQ(M_ludcmp(&A), 0);
    const std::vector<double> b = random_vector(5, 6);
    // The callback returns true when the call failed and false when it went through.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            // Back substitution writes the last entry first, so x[5] still being 99 shows that the
            // failure came before anything was written.
            std::vector<double> x(6, 99.0);
            std::vector<double> bb = b;
            if (M_rafoba(&A, bb.data(), x.data())) {
                EXPECT_EQ(x[5], 99.0);
                // The recorded name is that of the allocating routine, not of the solver that
                // called it.
                EXPECT_STREQ(NERR.name, "S_GETR1D");
                return true;
            }
            return false;
        });
    std::vector<Point> P(6, Point{1, 2, 3});
    std::vector<ControlPoint> C(6, ControlPoint{1, 2, 3, 1});
    // The solves for points run in the output itself: no heap request, so
    // no heap failure can reach them.
    for (short kind : {KW_DATA_POINTS, KW_DATA_CONTROL_POINTS}) {
        std::vector<ControlPoint> out(6, ControlPoint{7, 7, 7, 7});
        void *data = kind == KW_DATA_POINTS ? static_cast<void *>(P.data()) : C.data();
        // The failure is armed before the solve, so a heap request made by it would fail. A count
        // of zero requests proves the stronger point that none was made.
        knotwork::detail::set_heap_failure(1);
        EXPECT_EQ(M_forbac(&A, data, kind, out.data(), nullptr), 0);
        EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        knotwork::detail::set_heap_failure(0);
        // The fill value must be gone; a solver that returned 0 without doing its work would pass
        // the checks above.
        EXPECT_NE(out[5].wx, 7.0);
    }
}

// ---- pivoted ------------------------------------------------------------------

using LuPivoted = LuFixture;

Dense random_dense(long n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Dense d(n);
    // Entries between -1 and 1 with no favoured diagonal, so row exchanges are to be expected,
    // unlike with banded_dense.
    for (double &v : d.a) v = u(rng);
    return d;
}

TEST_F(LuPivoted, SolvesSystemsThatNeedExchanges) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const long n = 7;
        Dense d = random_dense(n, seed);
        d(0, 0) = 0.0;  // the first pivot must come from another row
        RealMatrix A = full(d);
        // Filled with -1 so that an entry the factorisation forgot to set fails the perm[j] >= j
        // check.
        std::vector<long> perm(n + 1, -1);
        ASSERT_EQ(M_ludpiv(&A, perm.data()), 0);
        // perm[j] is the row exchanged with row j at step j. Rows above j are already finished, so
        // it can never be less than j.
        for (long j = 0; j <= n; ++j) EXPECT_GE(perm[j], j);
        EXPECT_NE(perm[0], 0);

        const std::vector<double> b = random_vector(n, seed + 10);
        // This solver takes one array and overwrites it, so b is copied and kept for the residual.
        std::vector<double> x = b;
        ASSERT_EQ(M_rafbpv(&A, perm.data(), x.data()), 0);
        EXPECT_LT(max_residual(d, x, b), 1e-11) << seed;

        std::vector<Point> P(n + 1);
        const std::vector<double> c = random_vector(n, seed + 20);
        // z is the negative of x on the right-hand side, so by linearity the solutions must also
        // be negatives of each other, which is checked below without a further residual.
        for (long i = 0; i <= n; ++i) P[i] = Point{b[i], c[i], -b[i]};
        std::vector<ControlPoint> out(n + 1);
        ASSERT_EQ(M_pofbpv(&A, perm.data(), P.data(), out.data()), 0);
        std::vector<double> ox(n + 1), oy(n + 1), oz(n + 1);
        for (long i = 0; i <= n; ++i) {
            ox[i] = out[i].wx, oy[i] = out[i].wy, oz[i] = out[i].wz;
            EXPECT_EQ(out[i].w, KW_ABSENT_W);
        }
        EXPECT_LT(max_residual(d, ox, b), 1e-11);
        EXPECT_LT(max_residual(d, oy, c), 1e-11);
        for (long i = 0; i <= n; ++i) EXPECT_NEAR(oz[i], -ox[i], 1e-12);
    }
}

TEST_F(LuPivoted, SmallRightHandSidesAreSolvedCorrectly) {
    // A Newton step near convergence: every entry of b is below LUDT.
    const long n = 5;
    const Dense d = random_dense(n, 42);
    std::vector<double> xs = random_vector(n, 43);
    // Entries of xs are now at most 3e-12 in size and those of d at most 1, so each of the
    // six-term sums in b is at most 1.8e-11.
    for (double &v : xs) v *= 1e-12;
    const std::vector<double> b = d.times(xs);
    // The test means something just as long as this holds; if LUDT were made smaller, it would
    // stop here.
    for (double v : b) ASSERT_LT(std::fabs(v), LUDT);

    RealMatrix A = full(d);
    std::vector<long> perm(n + 1);
    ASSERT_EQ(M_ludpiv(&A, perm.data()), 0);
    std::vector<double> x = b;
    ASSERT_EQ(M_rafbpv(&A, perm.data(), x.data()), 0);
    // The bound lies far below the solution itself. A solver that took right-hand entries under
    // LUDT for zero would return zeros and miss by up to 3e-12.
    for (long i = 0; i <= n; ++i) EXPECT_NEAR(x[i], xs[i], 1e-22);

    std::vector<Point> P(n + 1);
    // y is a thousand times x, so its bound below is a thousand times larger as well.
    for (long i = 0; i <= n; ++i) P[i] = Point{b[i], 1e3 * b[i], 0.0};
    std::vector<ControlPoint> out(n + 1);
    ASSERT_EQ(M_pofbpv(&A, perm.data(), P.data(), out.data()), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wx, xs[i], 1e-22);
        EXPECT_NEAR(out[i].wy, 1e3 * xs[i], 1e-19);
    }

    // A small leading entry among large ones takes part as well.
    Dense e(2);
    e(0, 0) = 1, e(1, 0) = 0.5, e(1, 1) = 1, e(2, 2) = 1, e(2, 0) = 0.25;
    RealMatrix B = full(e);
    ASSERT_EQ(M_ludpiv(&B, perm.data()), 0);
    // Forward substitution gives x0 = 1e-10, x1 = 1 - 5e-11 and x2 = -2.5e-11. Skipping the small
    // first entry would leave errors far above 1e-15.
    std::vector<double> rhs = {1e-10, 1, 0}, sol = rhs;
    ASSERT_EQ(M_rafbpv(&B, perm.data(), sol.data()), 0);
    EXPECT_LT(max_residual(e, sol, rhs), 1e-15);
}

TEST_F(LuPivoted, TiesGoToTheLaterRowAndZeroRowsFailAtOnce) {
    Dense d(1);
    // The largest entry of each row is 1, so both scaled candidates in column 0 are 1 / 1. The
    // later row wins, which makes perm[0] = 1.
    d(0, 0) = 1, d(0, 1) = 0, d(1, 0) = 1, d(1, 1) = 1;  // equal scaled candidates
    RealMatrix A = full(d);
    long perm[2];
    ASSERT_EQ(M_ludpiv(&A, perm), 0);
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 1);

    Dense z(2);
    // A row of zeros has no largest entry to scale by, so it must be found before elimination
    // starts. The untouched 3 and the -1 in p3 confirm that.
    z(0, 0) = 3, z(0, 1) = 1, z(2, 2) = 1;  // row 1 is zero
    RealMatrix Z = full(z);
    long p3[3] = {-1, -1, -1};
    EXPECT_EQ(M_ludpiv(&Z, p3), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_LUDPIV");
    EXPECT_EQ(Z.rows[0][0], 3.0);  // nothing eliminated
    EXPECT_EQ(p3[0], -1);

    // Singular with a zero last pivot.
    Dense s(1);
    // The scaled candidates 1/2 and 2/4 tie, so row 1 comes first; eliminating with 0.5 leaves 2 -
    // 0.5 * 4 = 0.
    s(0, 0) = 1, s(0, 1) = 2, s(1, 0) = 2, s(1, 1) = 4;
    RealMatrix S = full(s);
    E_clrerr();
    EXPECT_EQ(M_ludpiv(&S, perm), 1);
    EXPECT_EQ(NERR.code, 11);

    // A pivot of exactly LUDT is accepted.
    LUDT = 0.25;
    // 0.25 is exact in binary, so pivot and limit are equal to the last bit.
    Dense t(0);
    t(0, 0) = 0.25;
    RealMatrix T = full(t);
    EXPECT_EQ(M_ludpiv(&T, perm), 0);
}

TEST_F(LuPivoted, PlanarPointsKeepTheirMarker) {
    const long n = 4;
    const Dense d = random_dense(n, 8);
    RealMatrix A = full(d);
    std::vector<long> perm(n + 1);
    ASSERT_EQ(M_ludpiv(&A, perm.data()), 0);
    const std::vector<double> X = random_vector(n, 1), Y = random_vector(n, 2);
    const std::vector<double> bx = d.times(X), by = d.times(Y);
    std::vector<Point> P(n + 1);
    // Same marker rule as for the unpivoted point solve, but here the right-hand rows are also
    // exchanged.
    for (long i = 0; i <= n; ++i) P[i] = Point{bx[i], by[i], KW_ABSENT_Z};
    std::vector<ControlPoint> out(n + 1);
    ASSERT_EQ(M_pofbpv(&A, perm.data(), P.data(), out.data()), 0);
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(out[i].wx, X[i], 1e-11);
        EXPECT_NEAR(out[i].wy, Y[i], 1e-11);
        EXPECT_EQ(out[i].wz, KW_ABSENT_Z);
        EXPECT_EQ(out[i].w, KW_ABSENT_W);
    }
}

TEST_F(LuPivoted, ErrorsAndUntouchedOutput) {
    RealMatrix B;
    M_inirma(&B);
    ASSERT_EQ(M_getrma(&B, 3, 3, KW_MATRIX_BANDED, 3, &stack), 0);
    long perm[4] = {0, 1, 2, 3};
    double b[4] = {1, 1, 1, 1};
    // The exchanges are valid and the matrix is square, so the banded storage is the one reason
    // for refusal.
    EXPECT_EQ(M_ludpiv(&B, perm), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_LUDPIV");
    EXPECT_EQ(M_rafbpv(&B, perm, b), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_RAFBPV");

    RealMatrix R;
    M_inirma(&R);
    ASSERT_EQ(M_getrma(&R, 1, 2, KW_MATRIX_FULL, 3, &stack), 0);
    EXPECT_EQ(M_ludpiv(&R, perm), 1);
    EXPECT_EQ(NERR.code, 7);

    // Factors by hand with a zero last pivot: the guard refuses.
    Dense f(1);
    f(0, 0) = 1;
    RealMatrix F = full(f);
    // Each row is exchanged with itself, so the right-hand side keeps its order and the zero pivot
    // is what stops the solve.
    long ident[2] = {0, 1};
    double rb[2] = {1, 1};
    E_clrerr();
    EXPECT_EQ(M_rafbpv(&F, ident, rb), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_RAFBPV");
    Point P[2] = {{1, 1, 1}, {1, 1, 1}};
    // The zero pivot is met at the first step of back substitution. Both entries keep their 5s, so
    // not even the forward pass may be done in out, unlike in M_forbac.
    ControlPoint out[2] = {{5, 5, 5, 5}, {5, 5, 5, 5}};
    E_clrerr();
    EXPECT_EQ(M_pofbpv(&F, ident, P, out), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_POFBPV");
    EXPECT_EQ(out[0].wx, 5.0);
    EXPECT_EQ(out[1].w, 5.0);

    // An exchange that names no row of the matrix.
    long bad[2] = {0, 2};
    E_clrerr();
    // The matrix has rows 0 and 1, so row 2 would lie outside it. F also has a zero pivot; code 7
    // instead of 11 shows that the exchanges are checked first.
    EXPECT_EQ(M_rafbpv(&F, bad, rb), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_EQ(M_pofbpv(&F, bad, P, out), 1);
    EXPECT_EQ(NERR.code, 7);
}

TEST_F(LuPivoted, AllocationFailuresLeakNothing) {
    const Dense d = random_dense(4, 3);
    RealMatrix M = full(d);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        // The matrix is loaded anew on each run because a factorisation overwrites it.
        for (long i = 0; i <= 4; ++i)
            for (long j = 0; j <= 4; ++j) M.rows[i][j] = d(i, j);
        long perm[5];
        if (M_ludpiv(&M, perm)) {
            EXPECT_STREQ(NERR.name, "S_GETR1D");
            return true;
        }
        return false;
    });
    RealMatrix A = full(d);
    long perm[5];
    ASSERT_EQ(M_ludpiv(&A, perm), 0);
    Point P[5] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        ControlPoint out[5] = {};
        // A marked entry: after a failed allocation it must still be 8, so the output is not
        // written before the scratch has been obtained.
        out[0].wx = 8;
        if (M_pofbpv(&A, perm, P, out)) {
            EXPECT_EQ(out[0].wx, 8.0);
            EXPECT_STREQ(NERR.name, "S_GETR1D");
            return true;
        }
        return false;
    });
}

}  // namespace
