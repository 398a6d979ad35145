// Least-squares solutions and the three inverses: the normal equations,
// A A^-1 = I for full and banded matrices, the Penrose conditions of the
// pseudo-inverse, the argument checks and the failing solves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "numerics/dense_helpers.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

using kwtest::Dense;
using kwtest::Rows;

// The least-squares solver and the three inversion routines are judged by multiplying their
// results back, mostly with plain loops or helpers on nested vectors. Each input is kept as a Rows
// value or literal and wrapped in a Dense, whose record() or rows() hands the storage to the
// library. The inverse tests mostly loop over a table of routines sharing one signature, so a
// routine added there must accept the same matrices and leave its result in R. Where a test
// provokes several errors, E_clrerr comes before the later calls, so that NERR describes the call
// just made. The heap tests use no fixture and take their AllocationStack from the failure helper.
class LeastSquaresTest : public kwtest::StackTest {};

// ---- M_lsslsy ------------------------------------------------------------

TEST_F(LeastSquaresTest, SolutionSatisfiesTheNormalEquations) {
    const Rows A0 = kwtest::sample_matrix(6, 3, 42);
    Dense A(A0);
    RealMatrix record = A.record();
    double b[6] = {1, -1, 2, 0.5, 3, -2};
    double b0[6];
    // The copy lets the memcmp below show that the solver leaves the right-hand side bit for bit
    // as it was.
    std::memcpy(b0, b, sizeof b);
    double x[3];
    ASSERT_EQ(M_lsslsy(&record, b, x), 0);
    EXPECT_EQ(A.data, A0);
    EXPECT_EQ(0, std::memcmp(b, b0, sizeof b));
    // A^T (A x - b) = 0.
    for (int j = 0; j < 3; ++j) {
        // g is the dot product of column j with the residual A x - b. At the least-squares minimum
        // it vanishes for each column, although the residual itself need not.
        double g = 0.0;
        for (int i = 0; i < 6; ++i) {
            double r = -b[i];
            for (int k = 0; k < 3; ++k) r += A0[i][k] * x[k];
            g += A0[i][j] * r;
        }
        EXPECT_NEAR(g, 0.0, 1e-13);
    }
}

TEST_F(LeastSquaresTest, ConsistentSystemGivesItsExactSolution) {
    // Samples of 2 - 3 t + 0.5 t^2 at t = 0..3: one row more than columns.
    Dense A({{1, 0, 0}, {1, 1, 1}, {1, 2, 4}, {1, 3, 9}});
    RealMatrix record = A.record();
    double b[4], x[3];
    // The values are 2, -0.5, -2 and -2.5. They lie exactly on the parabola, so the minimum
    // residual is zero and x must return its coefficients.
    for (int t = 0; t < 4; ++t) b[t] = 2 - 3.0 * t + 0.5 * t * t;
    ASSERT_EQ(M_lsslsy(&record, b, x), 0);
    EXPECT_NEAR(x[0], 2.0, 1e-13);
    EXPECT_NEAR(x[1], -3.0, 1e-13);
    EXPECT_NEAR(x[2], 0.5, 1e-13);
}

TEST_F(LeastSquaresTest, LeastSquaresErrors) {
    double b[3] = {1, 2, 3}, x[3];
    // The identity is perfectly solvable, so code 7 comes from the shape alone: the solver wants
    // more rows than columns.
    Dense square({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    RealMatrix S = square.record();
    EXPECT_EQ(M_lsslsy(&S, b, x), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_LSSLSY");

    // Dependent columns: the pivoted factorisation refuses the product.
    Dense dependent({{1, 2}, {2, 4}, {3, 6}});
    // Column 2 is twice column 1, so A^T A = {{14, 28}, {28, 56}} with determinant 784 - 784 = 0.
    RealMatrix D = dependent.record();
    E_clrerr();
    EXPECT_EQ(M_lsslsy(&D, b, x), 1);
    EXPECT_EQ(NERR.code, 11);

    // A band cannot be read as full storage.
    Dense band({{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 0}});
    RealMatrix B;
    // The sizes are highest indices, so this describes 4 rows and 2 columns. That shape would pass
    // the row and column check, which leaves the storage kind as the reason for code 14.
    M_makrma(&B, 3, 1, band.rows(), KW_MATRIX_BANDED, 3);
    double b4[4] = {1, 2, 3, 4};
    E_clrerr();
    EXPECT_EQ(M_lsslsy(&B, b4, x), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_LSSLSY");
}

TEST(LeastSquaresHeap, ExhaustedHeapIsReported) {
    const Rows A0 = kwtest::sample_matrix(5, 2, 7);
    // The matrix and right-hand side are rebuilt in every run, so a run cut short cannot affect
    // the next. Returning true means the failure was reported through the status.
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
        Dense A(A0);
        RealMatrix record = A.record();
        double b[5] = {1, 2, 3, 4, 5}, x[2];
        return M_lsslsy(&record, b, x) == 1;
    });
    // The lower bound keeps the test from passing without having made any allocation fail.
    EXPECT_GE(points, 3);
}

// ---- the inverses --------------------------------------------------------

using Inverter = short (*)(RealMatrix *, RealMatrix *, AllocationStack *);

// Fixes the second argument at 0, which makes M_rmainv factor the matrix itself; 1 declares that
// the matrix already holds its factors.
short unpivoted(RealMatrix *A, RealMatrix *R, AllocationStack *s) { return M_rmainv(A, 0, R, s); }

struct InverseCase {
    const char *what;
    Inverter invert;
};

const InverseCase kInverses[] = {
    {"M_rmainv", unpivoted},
    {"M_rmaivp", M_rmaivp},
    {"M_rmaivs", M_rmaivs},
};

TEST_F(LeastSquaresTest, InversesOfAFullMatrix) {
    // Each diagonal entry exceeds the sum of the other magnitudes in its row, for example 6 > 2 +
    // 2. Elimination without pivoting therefore meets no zero pivot, and all three routines can
    // share this matrix.
    const Rows A0 = {{4, 1, -2, 0}, {1, 5, 0, 1}, {-2, 0, 6, 2}, {0, 1, 2, 7}};
    for (const auto &c : kInverses) {
        Dense A(A0);
        RealMatrix record = A.record(), R;
        // R is merely initialised; its kind, size and rows are filled in by the inverter.
        M_inirma(&R);
        ASSERT_EQ(c.invert(&record, &R, &stack), 0) << c.what;
        EXPECT_EQ(R.kind, KW_MATRIX_FULL) << c.what;
        EXPECT_EQ(R.n, 3) << c.what;
        EXPECT_EQ(R.m, 3) << c.what;
        const Rows X = kwtest::read(R.rows, 3, 3);
        kwtest::expect_near(kwtest::multiply(A0, X), kwtest::identity(4), 1e-14, c.what);
        kwtest::expect_near(kwtest::multiply(X, A0), kwtest::identity(4), 1e-14, c.what);
    }
}

TEST_F(LeastSquaresTest, OneByOneInverses) {
    for (const auto &c : kInverses) {
        Dense A(Rows{{-8}});
        RealMatrix record = A.record(), R;
        M_inirma(&R);
        ASSERT_EQ(c.invert(&record, &R, &stack), 0) << c.what;
        // -1/8 is exactly representable in binary, so no absolute tolerance is needed.
        EXPECT_DOUBLE_EQ(R.rows[0][0], -0.125) << c.what;
    }
}

TEST_F(LeastSquaresTest, UnpivotedInverseOfABandedMatrixIsFull) {
    // Tridiagonal 4 x 4 in banded storage (band width 3).
    const Rows full = {{4, 1, 0, 0}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0, 0, 1, 4}};
    // Entry k of row i holds full[i][i + k - 1], so the diagonal is the middle column. The first
    // entry of row 0 and the last of row 3 fall outside the matrix and are padding.
    Dense band({{0, 4, 1}, {1, 4, 1}, {1, 4, 1}, {1, 4, 0}});
    RealMatrix B, R;
    // The sizes are those of the full 4 x 4 matrix, not of the three stored columns.
    M_makrma(&B, 3, 3, band.rows(), KW_MATRIX_BANDED, 3);
    M_inirma(&R);
    ASSERT_EQ(M_rmainv(&B, 0, &R, &stack), 0);
    EXPECT_EQ(R.kind, KW_MATRIX_FULL);
    kwtest::expect_near(kwtest::multiply(full, kwtest::read(R.rows, 3, 3)), kwtest::identity(4),
                        1e-15, "banded");
}

TEST_F(LeastSquaresTest, UnpivotedInverseReusesFactorsAlreadyComputed) {
    const Rows A0 = {{3, 1, 0}, {1, 4, 2}, {0, 2, 5}};
    Dense A(A0);
    RealMatrix record = A.record(), R;
    // The factors replace the contents of A.data, so the product below has to be checked against
    // A0.
    ASSERT_EQ(M_ludcmp(&record), 0);
    const Rows factors = A.data;
    M_inirma(&R);
    ASSERT_EQ(M_rmainv(&record, 1, &R, &stack), 0);
    EXPECT_EQ(A.data, factors);  // not factored again
    kwtest::expect_near(kwtest::multiply(A0, kwtest::read(R.rows, 2, 2)), kwtest::identity(3),
                        1e-15, "pre-factored");
}

TEST_F(LeastSquaresTest, FailingSolveWritesNoColumn) {
    // "Factors" whose last pivot is zero: the first solve is refused.
    Dense F({{2, 1}, {0.5, 0}});
    RealMatrix record = F.record();
    // R wraps storage filled with 7 by the test, so a column written before the refusal would
    // show.
    Dense out({{7, 7}, {7, 7}});
    RealMatrix R = out.record();
    EXPECT_EQ(M_rmainv(&record, 1, &R, &stack), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "M_RAFOBA");
    EXPECT_EQ(out.data, (Rows{{7, 7}, {7, 7}}));

    // Factored here, the zero pivot is found by the factorisation.
    Dense S({{1, 2}, {2, 4}});
    // Subtracting twice row 0 from row 1 leaves the pivot 4 - 2 * 2 = 0.
    RealMatrix singular = S.record();
    E_clrerr();
    EXPECT_EQ(M_rmainv(&singular, 0, &R, &stack), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_EQ(out.data, (Rows{{7, 7}, {7, 7}}));
}

TEST_F(LeastSquaresTest, InversesThatCannotBeFormed) {
    // Being singular is enough to stop M_rmaivp, but M_rmaivs inverts matrices of deficient rank,
    // so its failing case has to be the zero matrix.
    const struct {
        Inverter invert;
        Rows A;
        const char *name;  // where the failure is found
    } cases[] = {
        {M_rmaivp, {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}, "M_LUDPIV"},  // a zero row
        {M_rmaivs, Rows(3, std::vector<double>(3, 0.0)), "M_SVDSBF"},  // nothing to invert
    };
    for (const auto &c : cases) {
        Dense A(c.A);
        RealMatrix record = A.record(), R;
        M_inirma(&R);
        E_clrerr();
        EXPECT_EQ(c.invert(&record, &R, &stack), 1);
        EXPECT_EQ(NERR.code, 11);
        EXPECT_STREQ(NERR.name, c.name);
    }
}

TEST_F(LeastSquaresTest, InverseArgumentChecks) {
    struct Case {
        const char *name;
        Inverter invert;
        // Tells whether banded storage is accepted; the banded check below branches on it.
        bool banded_allowed;
    } cases[] = {{"M_RMAINV", unpivoted, true},
                 {"M_RMAIVP", M_rmaivp, false},
                 {"M_RMAIVS", M_rmaivs, false}};
    for (const auto &c : cases) {
        Dense wide({{1, 2, 3}, {4, 5, 6}});
        RealMatrix W = wide.record(), R;
        M_inirma(&R);
        E_clrerr();
        EXPECT_EQ(c.invert(&W, &R, &stack), 1);
        EXPECT_EQ(NERR.code, 7) << c.name;
        EXPECT_STREQ(NERR.name, c.name);

        Dense sq({{2, 0}, {0, 2}});
        RealMatrix L;
        M_makrma(&L, 1, 1, sq.rows(), KW_MATRIX_LOWER, 1);
        E_clrerr();
        EXPECT_EQ(c.invert(&L, &R, &stack), 1);
        EXPECT_EQ(NERR.code, 14) << c.name;
        EXPECT_STREQ(NERR.name, c.name);

        // This is twice the identity in banded form, so a refusal can only concern the storage
        // kind.
        Dense band({{0, 2, 0}, {0, 2, 0}});
        RealMatrix B;
        M_makrma(&B, 1, 1, band.rows(), KW_MATRIX_BANDED, 3);
        E_clrerr();
        const short status = c.invert(&B, &R, &stack);
        if (c.banded_allowed) {
            EXPECT_EQ(status, 0) << c.name;
        } else {
            EXPECT_EQ(status, 1) << c.name;
            EXPECT_EQ(NERR.code, 14) << c.name;
        }

        // The identity is invertible, so code 9 must come from the 2 x 2 result being too small
        // for a 3 x 3 inverse.
        Dense three({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        RealMatrix T = three.record();
        Dense two(2, 2);
        RealMatrix small = two.record();
        E_clrerr();
        EXPECT_EQ(c.invert(&T, &small, &stack), 1);
        EXPECT_EQ(NERR.code, 9) << c.name;
        EXPECT_STREQ(NERR.name, c.name);
    }
}

// The four Penrose conditions: A X A = A, X A X = X, A X and X A symmetric.
void expect_penrose(const Rows &A, const Rows &X, double tol) {
    // The four conditions together determine X uniquely, so no reference inverse is needed. For a
    // regular matrix they give the ordinary inverse.
    const Rows AX = kwtest::multiply(A, X), XA = kwtest::multiply(X, A);
    kwtest::expect_near(kwtest::multiply(AX, A), A, tol, "A X A = A");
    kwtest::expect_near(kwtest::multiply(XA, X), X, tol, "X A X = X");
    kwtest::expect_near(AX, kwtest::transpose(AX), tol, "A X symmetric");
    kwtest::expect_near(XA, kwtest::transpose(XA), tol, "X A symmetric");
}

TEST_F(LeastSquaresTest, SingularValueInverseIsThePseudoInverse) {
    // In the rank 2 case rounding can leave a tiny singular value instead of zero. It has to be
    // treated as zero, because its reciprocal would swamp the result.
    const Rows cases[] = {
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},          // rank 2
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}},          // rank 1
        {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},      // regular
        {{0, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, -2}},
    };
    for (const auto &A0 : cases) {
        Dense A(A0);
        RealMatrix record = A.record(), R;
        M_inirma(&R);
        ASSERT_EQ(M_rmaivs(&record, &R, &stack), 0);
        EXPECT_EQ(A.data, A0);  // unchanged
        expect_penrose(A0, kwtest::read(R.rows, R.n, R.m), 1e-12);
    }

    // The pseudo-inverse of a rank-1 matrix u v^T is v u^T / (|u|^2 |v|^2).
    Dense A({{1, 1, 0}, {1, 1, 0}, {0, 0, 0}});
    RealMatrix record = A.record(), R;
    M_inirma(&R);
    ASSERT_EQ(M_rmaivs(&record, &R, &stack), 0);
    // Here u = v = (1, 1, 0) with squared length 2, so each nonzero entry becomes 1 / (2 * 2) =
    // 0.25.
    kwtest::expect_near(kwtest::read(R.rows, 2, 2),
                        {{0.25, 0.25, 0}, {0.25, 0.25, 0}, {0, 0, 0}}, 1e-15, "rank 1");
}

TEST(InverseHeap, ExhaustedHeapIsReported) {
    const Rows A0 = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
    for (const auto &c : kInverses) {
        const long points = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            Dense A(A0);
            RealMatrix record = A.record(), R;
            M_inirma(&R);
            return c.invert(&record, &R, stack) == 1;
        });
        EXPECT_GE(points, 2) << c.what;
    }
    // M_svdinv on caller-allocated row arrays.
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
        Dense A(A0), R(3, 3);
        // The 2 is the highest index of the 3 x 3 arrays. The result rows belong to the test, so
        // the failures counted here do not include allocating a result matrix.
        return M_svdinv(A.rows(), 2, R.rows()) == 1;
    });
    EXPECT_GE(points, 4);
}

}  // namespace
