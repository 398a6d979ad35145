// Singular value decomposition and the solve from it: reconstruction with
// orthonormal factors, known singular values, the unsorted order, the edit
// of negligible values, the three kinds of right-hand side and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "numerics/dense_helpers.h"
#include "support/alloc_failure.h"

namespace {

using kwtest::Dense;
using kwtest::Rows;

// Holds A = U diag(W) V^T. For A with m + 1 rows and n + 1 columns, U has the shape of A, V is
// square of order n + 1, and W[j] belongs to column j of both.
struct Decomposition {
    Rows U, V;
    std::vector<double> W;
};

// Decomposes a copy of A; the status is checked by the caller.
short decompose(const Rows &A, Decomposition *out) {
    // M_svdcpf overwrites its input matrix with U, hence the copy.
    Dense U(A);
    // The names cross over here: Dense's n() gives the last row index and its m() the last column
    // index, while M_svdcpf takes the rows first.
    const long m = U.n(), n = U.m();
    Dense V(n + 1, n + 1);
    // Singular values are not negative, so an entry still holding -1 fails the sign check in the
    // reconstruction test.
    out->W.assign(n + 1, -1.0);
    const short status = M_svdcpf(U.rows(), out->W.data(), V.rows(), m, n);
    // The factors are copied whatever the status is, so after a failure they hold no usable
    // decomposition.
    out->U = U.data;
    out->V = V.data;
    return status;
}

// Scales column j of a copy of U by W[j] instead of building a diagonal matrix, then multiplies by
// the transpose of V.
Rows reconstruct(const Decomposition &d) {
    Rows UW = d.U;
    for (auto &row : UW)
        for (size_t j = 0; j < row.size(); ++j) row[j] *= d.W[j];
    return kwtest::multiply(UW, kwtest::transpose(d.V));
}

struct ReconstructCase {
    const char *what;
    Rows A;
};

TEST(SvdDecomposition, ReproducesTheMatrixWithOrthonormalFactors) {
    // In the rank 2 matrix the third column is the sum of the first two. The extreme scales are
    // chosen so that the squares summed below stay representable: 1e150 squared is 1e300, under
    // the largest double of about 1.8e308.
    const ReconstructCase cases[] = {
        {"general 3 x 3", {{2, -1, 0.5}, {1, 3, -2}, {0.25, 4, 1}}},
        {"tall 6 x 3", kwtest::sample_matrix(6, 3, 11)},
        {"tall 7 x 2", kwtest::sample_matrix(7, 2, 5)},
        {"square 5 x 5", kwtest::sample_matrix(5, 5, 3)},
        {"rank 2, 4 x 3", {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}, {3, 4, 7}}},
        {"a single column", {{3}, {4}}},
        {"1 x 1 negative", {{-7}}},
        {"wide range of scales", {{1e150, 1}, {1, 1e-150}, {2, 3}}},
    };
    for (const auto &c : cases) {
        Decomposition d;
        ASSERT_EQ(decompose(c.A, &d), 0) << c.what;
        // The tolerance follows the largest entry, since rounding errors grow with it. For 1e150 a
        // deviation of 1e137 is accepted.
        const double scale = kwtest::max_abs(c.A);
        kwtest::expect_near(reconstruct(d), c.A, 1e-13 * scale, c.what);
        for (double w : d.W) EXPECT_GE(w, 0.0) << c.what;
        kwtest::expect_orthonormal_columns(d.V, 1e-13, c.what);
        // A zero singular value leaves its column of U zero; the others are
        // orthonormal.
        bool full_rank = true;
        // Rounding can leave a tiny value where the exact one is zero, so rank is judged against
        // the scale. The wide-range matrix also counts as deficient: its second singular value is
        // about 3, far below 1e138, and the check of U is skipped.
        for (double w : d.W) full_rank = full_rank && w > 1e-12 * scale;
        if (full_rank) kwtest::expect_orthonormal_columns(d.U, 1e-13, c.what);
        // The sum of the squared singular values is the squared Frobenius norm.
        double frobenius = 0.0, sum = 0.0;
        for (const auto &row : c.A)
            for (double v : row) frobenius += v * v;
        for (double w : d.W) sum += w * w;
        // Orthonormal factors do not change the Frobenius norm, so this tests W without using U or
        // V. For the column (3, 4) both sums are 25.
        EXPECT_NEAR(sum, frobenius, 1e-13 * frobenius) << c.what;
    }
}

TEST(SvdDecomposition, FindsTheSingularValuesOfAKnownProduct) {
    // A = Q1 diag(5, 2, 0.5) Q2^T with two rotations: the singular values
    // are 5, 2 and 0.5, in whatever order.
    const double c = std::cos(0.7), s = std::sin(0.7), c2 = std::cos(-1.1), s2 = std::sin(-1.1);
    // Q1 turns the first two axes and Q2 the last two, so their product with D is not diagonal and
    // the values cannot be read off A.
    const Rows Q1 = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    const Rows Q2 = {{1, 0, 0}, {0, c2, -s2}, {0, s2, c2}};
    const Rows D = {{5, 0, 0}, {0, 2, 0}, {0, 0, 0.5}};
    const Rows A = kwtest::multiply(kwtest::multiply(Q1, D), kwtest::transpose(Q2));
    Decomposition d;
    ASSERT_EQ(decompose(A, &d), 0);
    // The decomposition promises no order, so a copy is sorted ascending before the comparison
    // with 0.5, 2 and 5.
    std::vector<double> W = d.W;
    std::sort(W.begin(), W.end());
    EXPECT_NEAR(W[0], 0.5, 1e-14);
    EXPECT_NEAR(W[1], 2.0, 1e-14);
    EXPECT_NEAR(W[2], 5.0, 1e-14);
}

TEST(SvdDecomposition, DiagonalMatricesKeepTheirOrderAndSigns) {
    // diag(3, -2): W = (3, 2); the sign goes into V's second column.
    Decomposition d;
    ASSERT_EQ(decompose({{3, 0}, {0, -2}}, &d), 0);
    EXPECT_EQ(d.W, (std::vector<double>{3, 2}));
    // Tolerance 0.0 demands exact factors. Multiplied out, the diagonal is (-1)(3)(-1) = 3 and
    // (-1)(2)(1) = -2.
    kwtest::expect_near(d.U, {{-1, 0}, {0, -1}}, 0.0, "U of diag(3, -2)");
    kwtest::expect_near(d.V, {{-1, 0}, {0, 1}}, 0.0, "V of diag(3, -2)");

    // diag(1, 5): the values are not sorted.
    ASSERT_EQ(decompose({{1, 0}, {0, 5}}, &d), 0);
    EXPECT_EQ(d.W, (std::vector<double>{1, 5}));
    kwtest::expect_near(d.U, {{-1, 0}, {0, -1}}, 0.0, "U of diag(1, 5)");
    // The minus signs of U and V cancel: (-1)(5)(-1) = 5.
    kwtest::expect_near(d.V, {{-1, 0}, {0, -1}}, 0.0, "V of diag(1, 5)");
}

TEST(SvdDecomposition, ZeroMatrixHasZeroSingularValues) {
    Decomposition d;
    // A matrix of rank zero is decomposed without an error; only the solve with the edit refuses
    // it, as a later test shows.
    ASSERT_EQ(decompose(Rows(4, std::vector<double>(3, 0.0)), &d), 0);
    for (double w : d.W) EXPECT_EQ(w, 0.0);
}

TEST(SvdDecomposition, RefusesMoreColumnsThanRows) {
    Dense A({{1, 2, 3}, {4, 5, 6}});
    Dense V(3, 3);
    double W[3];
    E_clrerr();
    // The arguments 1 and 2 are last indices, so they describe 2 rows and 3 columns.
    EXPECT_EQ(M_svdcpf(A.rows(), W, V.rows(), 1, 2), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_SVDCPF");
}

TEST(SvdDecomposition, NotANumberEndsInNonConvergence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Decomposition d;
    E_clrerr();
    // Comparisons with a NaN are false, so a convergence test may never be met. The call has to
    // end by itself with status 1 and code 12.
    EXPECT_EQ(decompose({{nan, 1}, {2, 3}, {4, 5}}, &d), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_STREQ(NERR.name, "M_SVDCPF");
}

TEST(SvdDecomposition, ExhaustedHeapIsReported) {
    const Rows A = kwtest::sample_matrix(4, 3, 9);
    // The callback starts from a fresh Decomposition and tells whether the failure came back as
    // status 1.
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
        Decomposition d;
        return decompose(A, &d) == 1;
    });
    // At least one failure point is required, so the test cannot pass without having tried any.
    EXPECT_GE(points, 1);
}

// ---- the solve -----------------------------------------------------------

struct Solver {
    // Members are initialised in the order of their declaration, so U must stay ahead of V and W,
    // whose sizes come from it. The constructor uses EXPECT because a fatal assertion needs a
    // function returning void.
    explicit Solver(const Rows &A) : A(A), U(A), V(U.m() + 1, U.m() + 1), W(U.m() + 1) {
        EXPECT_EQ(M_svdcpf(U.rows(), W.data(), V.rows(), m(), n()), 0);
    }
    long m() const { return U.n(); }
    long n() const { return U.m(); }
    // kind fixes the types behind the two pointers: 1 reads Point and writes ControlPoint, 2 uses
    // ControlPoint for both, 3 uses double for both. With edit 1 negligible entries of W are set
    // to zero for good, so later solves on the same Solver see them too.
    short solve(void *b, short kind, short edit, void *x) {
        return M_svdsbf(U.rows(), W.data(), V.rows(), m(), n(), b, kind, edit, x);
    }
    // Keeps the matrix as given, for residuals; U starts as a copy and is overwritten by the
    // decomposition.
    Rows A;
    Dense U, V;
    std::vector<double> W;
};

std::vector<double> times(const Rows &A, const std::vector<double> &x) {
    std::vector<double> y(A.size(), 0.0);
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < x.size(); ++j) y[i] += A[i][j] * x[j];
    return y;
}

// A^T (A x - b): zero for a least-squares solution.
std::vector<double> normal_residual(const Rows &A, const std::vector<double> &x,
                                    const std::vector<double> &b) {
    std::vector<double> r = times(A, x);
    for (size_t i = 0; i < r.size(); ++i) r[i] -= b[i];
    return times(kwtest::transpose(A), r);
}

TEST(SvdSolve, SquareSystemIsSolvedExactly) {
    Solver s({{4, -2, 1}, {3, 6, -4}, {2, 1, 8}});
    const std::vector<double> truth = {1.5, -2, 0.25};
    // The right-hand side is computed from a chosen solution, so the expected x is known without
    // another solver.
    std::vector<double> b = times(s.A, truth), x(3);
    ASSERT_EQ(s.solve(b.data(), 3, 1, x.data()), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], truth[j], 1e-14);
}

TEST(SvdSolve, OverdeterminedSystemSatisfiesTheNormalEquations) {
    Solver s(kwtest::sample_matrix(7, 3, 21));
    std::vector<double> b = {1, -2, 0.5, 3, 0, -1, 2}, x(3);
    ASSERT_EQ(s.solve(b.data(), 3, 1, x.data()), 0);
    // With seven equations for three unknowns, A x - b need not vanish; at the minimum it is
    // orthogonal to the columns of A, which is what is tested.
    for (double r : normal_residual(s.A, x, b)) EXPECT_NEAR(r, 0.0, 1e-13);
}

TEST(SvdSolve, RankDeficientSystemGivesTheMinimumNormSolution) {
    // Column 2 = column 0 + column 1: the null space is (1, 1, -1).
    Solver s({{1, 2, 3}, {0, 1, 1}, {2, -1, 1}, {1, 1, 2}});
    // Any multiple of (1, 1, -1) can be added to a solution without changing A x, so the normal
    // equations alone do not fix x.
    std::vector<double> b = {1, 2, 3, 4}, x(3);
    ASSERT_EQ(s.solve(b.data(), 3, 1, x.data()), 0);
    // Comparing with exactly 0.0 works because the edit stores a true zero where rounding may have
    // left a tiny value.
    const long zeros = std::count(s.W.begin(), s.W.end(), 0.0);
    EXPECT_EQ(zeros, 1);  // the edit wrote the zero into the caller's array
    for (double r : normal_residual(s.A, x, b)) EXPECT_NEAR(r, 0.0, 1e-12);
    EXPECT_NEAR(x[0] + x[1] - x[2], 0.0, 1e-12);  // no component along the null space
}

TEST(SvdSolve, EditZeroesValuesUpToTheRelativeThreshold) {
    // With U and V the identity the solution shows which values survived:
    // the threshold is max W times m times 6e-8 = 1.8e-7 for m = 3.
    Dense U({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
    Dense V({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    double W[3] = {1.0, 1.9e-7, 1.7e-7};
    // With b all ones, x[j] is 1 / W[j] for a value that is kept and 0 for one that was zeroed.
    double b[4] = {1, 1, 1, 1}, x[3];
    ASSERT_EQ(M_svdsbf(U.rows(), W, V.rows(), 3, 2, b, 3, 1, x), 0);
    EXPECT_EQ(W[1], 1.9e-7);
    EXPECT_EQ(W[2], 0.0);
    EXPECT_EQ(x[0], 1.0);
    // The expected value is about 5.26e6, so 1e-3 is a relative tolerance of roughly 2e-10.
    EXPECT_NEAR(x[1], 1.0 / 1.9e-7, 1e-3);
    // A zeroed singular value contributes nothing to the solution; it is not divided by.
    EXPECT_EQ(x[2], 0.0);

    // Without the edit the values stand as given.
    double W2[3] = {1.0, 1.9e-7, 1.7e-7};
    ASSERT_EQ(M_svdsbf(U.rows(), W2, V.rows(), 3, 2, b, 3, 0, x), 0);
    EXPECT_EQ(W2[2], 1.7e-7);
    EXPECT_NEAR(x[2], 1.0 / 1.7e-7, 1e-3);
}

TEST(SvdSolve, FailuresAndTheOrderOfTheChecks) {
    Dense U({{1, 0}, {0, 1}});
    Dense V({{1, 0}, {0, 1}});
    double b[2] = {1, 1}, x[2];

    // Largest value at or below 6e-8: nothing to solve.
    double tiny[2] = {6e-8, 0};
    E_clrerr();
    EXPECT_EQ(M_svdsbf(U.rows(), tiny, V.rows(), 1, 1, b, 3, 1, x), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_SVDSBF");

    // Kind 4 with the edit: W is edited first, then the kind is refused.
    double W[2] = {1.0, 1e-9};
    E_clrerr();
    EXPECT_EQ(M_svdsbf(U.rows(), W, V.rows(), 1, 1, b, 4, 1, x), 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "M_SVDSBF");
    EXPECT_EQ(W[1], 0.0);

    // More columns than rows.
    E_clrerr();
    EXPECT_EQ(M_svdsbf(U.rows(), W, V.rows(), 0, 1, b, 3, 0, x), 1);
    EXPECT_EQ(NERR.code, 14);

    // A quotient beyond the largest double is refused by the guard.
    double huge_b[2] = {1e10, 1};
    // 1e10 / 1e-300 would be 1e310, above the largest double. The edit has to be off: with a
    // largest value of 1 it would zero 1e-300 and no such quotient would arise.
    double small[2] = {1e-300, 1};
    E_clrerr();
    EXPECT_EQ(M_svdsbf(U.rows(), small, V.rows(), 1, 1, huge_b, 3, 0, x), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_SVDSBF");
}

TEST(SvdSolve, AllZeroMatrixFailsTheEditedSolve) {
    // The decomposition itself succeeds, which the constructor checks. The solve then fails
    // because the largest singular value, 0, does not exceed 6e-8.
    Solver s(Rows(3, std::vector<double>(2, 0.0)));
    double b[3] = {1, 2, 3}, x[2];
    E_clrerr();
    EXPECT_EQ(s.solve(b, 3, 1, x), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_SVDSBF");
}

// The Point and ControlPoint solves give, coordinate by coordinate, the
// solution of the real solve.
TEST(SvdSolve, PointRightHandSidesSolveEachCoordinate) {
    Solver s(kwtest::sample_matrix(5, 3, 8));
    Point b[5];
    std::vector<double> bx(5), by(5), bz(5);
    for (int i = 0; i < 5; ++i) {
        b[i] = Point{1.0 + i, 2.0 * i - 3.0, 0.5 * i * i};
        bx[i] = b[i].x, by[i] = b[i].y, bz[i] = b[i].z;
    }
    ControlPoint x[3];
    // The edit happens in this first solve. The real solves below pass edit 0 but share the edited
    // W, so both sides use the same singular values.
    ASSERT_EQ(s.solve(b, 1, 1, x), 0);
    std::vector<double> xx(3), xy(3), xz(3);
    ASSERT_EQ(s.solve(bx.data(), 3, 0, xx.data()), 0);
    ASSERT_EQ(s.solve(by.data(), 3, 0, xy.data()), 0);
    ASSERT_EQ(s.solve(bz.data(), 3, 0, xz.data()), 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(x[j].wx, xx[j], 1e-13);
        EXPECT_NEAR(x[j].wy, xy[j], 1e-13);
        EXPECT_NEAR(x[j].wz, xz[j], 1e-13);
        // A Point has no weight, so the solution carries the marker for an absent one.
        EXPECT_EQ(x[j].w, KW_ABSENT_W);
    }
}

TEST(SvdSolve, TwoDimensionalPointsKeepTheirZMarker) {
    // 2-D data solve x and y only; the marker is not taken for a coordinate.
    Solver s({{2, 1}, {1, 3}, {0, 1}});
    // The three points share the z marker. Solving for it like a number would mix the marker
    // values by the matrix and the result would no longer compare equal to KW_ABSENT_Z.
    Point b[3] = {{1, 2, KW_ABSENT_Z}, {3, -1, KW_ABSENT_Z}, {0.5, 4, KW_ABSENT_Z}};
    std::vector<double> bx = {1, 3, 0.5}, by = {2, -1, 4}, xx(2), xy(2);
    ControlPoint x[2];
    ASSERT_EQ(s.solve(b, 1, 1, x), 0);
    ASSERT_EQ(s.solve(bx.data(), 3, 0, xx.data()), 0);
    ASSERT_EQ(s.solve(by.data(), 3, 0, xy.data()), 0);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(x[j].wx, xx[j], 1e-14);
        EXPECT_NEAR(x[j].wy, xy[j], 1e-14);
        EXPECT_EQ(x[j].wz, KW_ABSENT_Z);
        EXPECT_EQ(x[j].w, KW_ABSENT_W);
    }
}

TEST(SvdSolve, ControlPointRightHandSidesCarryTheirMarkers) {
    Solver s({{1, 2}, {3, 1}, {-1, 1}});
    struct Case {
        const char *what;
        // flat means that z holds the absent marker, rational that w holds a real weight.
        bool flat, rational;
    } cases[] = {{"3-D rational", false, true},
                 {"2-D non-rational", true, false},
                 {"2-D rational", true, true}};
    for (const auto &c : cases) {
        ControlPoint b[3];
        std::vector<double> comp[4];
        for (int i = 0; i < 3; ++i) {
            // For i = 2 the 3-D rational case gives (3, 0, 1, 1.5).
            b[i] = ControlPoint{1.0 + i, 2.0 - i, c.flat ? KW_ABSENT_Z : 0.5 * i,
                                c.rational ? 1.0 + 0.25 * i : KW_ABSENT_W};
            comp[0].push_back(b[i].wx);
            comp[1].push_back(b[i].wy);
            // The z and w columns are collected in each case, but they are solved below only where
            // they hold numbers and not markers.
            comp[2].push_back(b[i].wz);
            comp[3].push_back(b[i].w);
        }
        ControlPoint x[2];
        ASSERT_EQ(s.solve(b, 2, 1, x), 0) << c.what;
        std::vector<double> sol(2);
        ASSERT_EQ(s.solve(comp[0].data(), 3, 0, sol.data()), 0);
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(x[j].wx, sol[j], 1e-14) << c.what;
        if (c.flat) {
            // Markers are compared exactly, whereas solved coordinates get a tolerance.
            for (int j = 0; j < 2; ++j) EXPECT_EQ(x[j].wz, KW_ABSENT_Z) << c.what;
        } else {
            ASSERT_EQ(s.solve(comp[2].data(), 3, 0, sol.data()), 0);
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(x[j].wz, sol[j], 1e-14) << c.what;
        }
        if (c.rational) {
            ASSERT_EQ(s.solve(comp[3].data(), 3, 0, sol.data()), 0);
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(x[j].w, sol[j], 1e-14) << c.what;
        } else {
            for (int j = 0; j < 2; ++j) EXPECT_EQ(x[j].w, KW_ABSENT_W) << c.what;
        }
    }
}

TEST(SvdSolve, ExhaustedHeapIsReportedForEveryKind) {
    // The decomposition is done once, outside the callback, so the failures strike the solve
    // alone.
    Solver s(kwtest::sample_matrix(4, 2, 2));
    Point pb[4] = {{1, 2, 3}, {0, 1, 0}, {2, 2, 2}, {1, 0, 1}};
    ControlPoint cb[4] = {{1, 2, 3, 1}, {0, 1, 0, 2}, {2, 2, 2, 1}, {1, 0, 1, 1}};
    double rb[4] = {1, 2, 3, 4};
    // Ordered by kind, so that rhs[kind - 1] has the type which that kind expects.
    void *rhs[3] = {pb, cb, rb};
    for (short kind = 1; kind <= 3; ++kind) {
        const long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
            ControlPoint xc[3];
            double xr[3];
            void *x = kind == 3 ? static_cast<void *>(xr) : static_cast<void *>(xc);
            // Edit 0 leaves W alone, so each repetition starts from the same decomposition.
            return s.solve(rhs[kind - 1], kind, 0, x) == 1;
        });
        EXPECT_GE(points, 1) << "kind " << kind;
    }
}

}  // namespace
