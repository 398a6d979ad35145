// Symmetric eigen decomposition: A V = V diag(values) with orthonormal V,
// known spectra, the order the QL iteration leaves, the lower triangle as
// the only input, the errors; and the overflow-free hypotenuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "numerics/dense_helpers.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

using kwtest::Dense;
using kwtest::Rows;

class EigenTest : public kwtest::StackTest {
protected:
    // Decomposes A; values and vectors (columns of V) on success.
    short decompose(const Rows &A) {
        Dense copy(A);
        RealMatrix record = copy.record();
        M_inirma(&V);
        values.assign(A.size(), -12345.0);
        const short status = M_rmaevv(&record, values.data(), &V, &stack);
        for (size_t i = 0; i < A.size(); ++i)
            EXPECT_EQ(0, std::memcmp(copy.data[i].data(), A[i].data(), A[i].size() * sizeof(double)))
                << "the input was changed";
        if (status == 0) vectors = kwtest::read(V.rows, V.n, V.m);
        return status;
    }

    // A V = V diag(values), V^T V = I.
    void expect_eigenpairs(const Rows &A, double tol, const char *what) {
        Rows VL = vectors;
        for (auto &row : VL)
            for (size_t j = 0; j < row.size(); ++j) row[j] *= values[j];
        kwtest::expect_near(kwtest::multiply(A, vectors), VL, tol, what);
        kwtest::expect_orthonormal_columns(vectors, 1e-13, what);
    }

    RealMatrix V;
    std::vector<double> values;
    Rows vectors;
};

Rows symmetric_sample(size_t n, unsigned seed) {
    Rows A = kwtest::sample_matrix(n, n, seed);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j) A[j][i] = A[i][j];
    return A;
}

TEST_F(EigenTest, EigenpairsOfSymmetricMatrices) {
    struct Case {
        const char *what;
        Rows A;
    } cases[] = {
        {"random 3 x 3", symmetric_sample(3, 4)},
        {"random 5 x 5", symmetric_sample(5, 17)},
        {"random 8 x 8", symmetric_sample(8, 29)},
        {"repeated eigenvalue", {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}},
        {"already tridiagonal", {{4, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 1}}},
        {"zero matrix", Rows(3, std::vector<double>(3, 0.0))},
        {"indefinite", {{0, 3, 0}, {3, 0, 4}, {0, 4, 0}}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(decompose(c.A), 0) << c.what;
        expect_eigenpairs(c.A, 1e-13, c.what);
        // The trace is the sum of the eigenvalues.
        double trace = 0.0, sum = 0.0;
        for (size_t i = 0; i < c.A.size(); ++i) trace += c.A[i][i], sum += values[i];
        EXPECT_NEAR(sum, trace, 1e-13) << c.what;
    }
}

TEST_F(EigenTest, KnownSpectra) {
    // The second-difference matrix of order 3: 2 - sqrt 2, 2, 2 + sqrt 2.
    ASSERT_EQ(decompose({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}), 0);
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 2 - std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(sorted[1], 2.0, 1e-14);
    EXPECT_NEAR(sorted[2], 2 + std::sqrt(2.0), 1e-14);

    // All-ones 4 x 4: 4 once and 0 three times.
    ASSERT_EQ(decompose(Rows(4, std::vector<double>(4, 1.0))), 0);
    sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sorted[k], 0.0, 1e-14);
    EXPECT_NEAR(sorted[3], 4.0, 1e-14);
}

TEST_F(EigenTest, OrderAndVectorsAsTheIterationLeavesThem) {
    ASSERT_EQ(decompose({{2, 0, 0}, {0, 1, 0}, {0, 0, 3}}), 0);
    EXPECT_EQ(values, (std::vector<double>{2, 1, 3}));
    kwtest::expect_near(vectors, kwtest::identity(3), 0.0, "diagonal");

    ASSERT_EQ(decompose({{1, 2}, {2, 1}}), 0);
    EXPECT_NEAR(values[0], -1.0, 1e-15);
    EXPECT_NEAR(values[1], 3.0, 1e-15);
    const double h = 1.0 / std::sqrt(2.0);
    kwtest::expect_near(vectors, {{h, h}, {-h, h}}, 1e-15, "[[1, 2], [2, 1]]");

    ASSERT_EQ(decompose({{-4.5}}), 0);
    EXPECT_EQ(values[0], -4.5);
    EXPECT_EQ(vectors[0][0], 1.0);
}

TEST_F(EigenTest, OnlyTheLowerTriangleIsRead) {
    const Rows S = symmetric_sample(4, 8);
    ASSERT_EQ(decompose(S), 0);
    const std::vector<double> v1 = values;
    const Rows e1 = vectors;
    Rows garbled = S;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) garbled[i][j] = 100.0 + i - 7.0 * j;
    ASSERT_EQ(decompose(garbled), 0);
    EXPECT_EQ(values, v1);
    EXPECT_EQ(vectors, e1);
}

TEST_F(EigenTest, ExtremeScalesNeitherOverflowNorUnderflow) {
    // The eigenvalues of s A are s times those of A.
    const Rows A = symmetric_sample(4, 13);
    ASSERT_EQ(decompose(A), 0);
    std::vector<double> base = values;
    std::sort(base.begin(), base.end());
    for (double s : {1e-300, 1e-160, 1e160, 1e300}) {
        Rows B = A;
        for (auto &row : B)
            for (double &v : row) v *= s;
        ASSERT_EQ(decompose(B), 0) << "scale " << s;
        std::vector<double> scaled = values;
        std::sort(scaled.begin(), scaled.end());
        for (size_t k = 0; k < scaled.size(); ++k)
            EXPECT_NEAR(scaled[k] / s, base[k], 1e-12) << "scale " << s;
        kwtest::expect_orthonormal_columns(vectors, 1e-12, "scaled");
    }
}

TEST_F(EigenTest, WidelySpreadEntries) {
    // Couplings far below the diagonal's scale, and a tiny diagonal next to
    // a large one: the rotations meet vanishing quotients.
    const Rows cases[] = {
        {{1, 1e-160, 0}, {1e-160, 1, 1e-170}, {0, 1e-170, 2}},
        {{1e-200, 1e-250, 0}, {1e-250, 1, 1e-200}, {0, 1e-200, 1e-300}},
        {{1, 1e-300, 1e-300}, {1e-300, 1, 1e-300}, {1e-300, 1e-300, 1}},
    };
    for (const auto &A : cases) {
        ASSERT_EQ(decompose(A), 0);
        expect_eigenpairs(A, 1e-15, "spread entries");
    }
}

TEST_F(EigenTest, RotationWithAVanishingSine) {
    // A huge entry coupled to a tiny block: in the QL sweep the coupling of
    // the tiny block divided by the rotation's length falls below the
    // normal range. That sine is no failure and no vanishing rotation; kept
    // at its underflowed value (not flushed to 0) it lets the sweep go on.
    const Rows A = {{1e300, 1e299, 0}, {1e299, 1e-10, 1e-10}, {0, 1e-10, 2e-10}};
    ASSERT_EQ(decompose(A), 0);
    kwtest::expect_orthonormal_columns(vectors, 1e-14, "vanishing sine");
    for (size_t j = 0; j < 3; ++j) {
        // |A v - lambda v| relative to the size of A.
        for (size_t i = 0; i < 3; ++i) {
            double r = -values[j] * vectors[i][j];
            for (size_t k = 0; k < 3; ++k) r += A[i][k] * vectors[k][j];
            EXPECT_LE(std::fabs(r), 1e-15 * 1e300) << "eigenpair " << j;
        }
    }
    double sum = values[0] + values[1] + values[2];
    EXPECT_NEAR(sum / 1e300, 1.0, 1e-15);
}

TEST_F(EigenTest, Errors) {
    Dense wide({{1, 2, 3}, {4, 5, 6}});
    RealMatrix A = wide.record();
    double v[3];
    M_inirma(&V);
    EXPECT_EQ(M_rmaevv(&A, v, &V, &stack), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_RMAEVV");

    // A band holds too few entries per row to be read as full storage.
    Dense band({{0, 2, 1}, {1, 2, 1}, {1, 2, 0}});
    RealMatrix B;
    M_makrma(&B, 2, 2, band.rows(), KW_MATRIX_BANDED, 3);
    E_clrerr();
    EXPECT_EQ(M_rmaevv(&B, v, &V, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_RMAEVV");

    // A result holding fewer rows than needed.
    Dense small(2, 2);
    RealMatrix R = small.record();
    Dense square({{1, 2, 0}, {2, 1, 0}, {0, 0, 1}});
    RealMatrix S = square.record();
    E_clrerr();
    EXPECT_EQ(M_rmaevv(&S, v, &R, &stack), 1);
    EXPECT_EQ(NERR.code, 9);
    EXPECT_STREQ(NERR.name, "M_RMAEVV");
}

TEST_F(EigenTest, NotANumberEndsInNonConvergence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(decompose({{1, nan, 0}, {nan, 2, 1}, {0, 1, 3}}), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_STREQ(NERR.name, "M_RMAEVV");
}

TEST(EigenHeap, ExhaustedHeapIsReported) {
    const Rows A = symmetric_sample(3, 5);
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Dense copy(A);
        RealMatrix record = copy.record(), V;
        M_inirma(&V);
        double values[3];
        return M_rmaevv(&record, values, &V, stack) == 1;
    });
    EXPECT_GE(points, 4);  // the result's rows, then d, e and the working copy
}

TEST(Pythag, HypotenuseWithoutOverflowOrUnderflow) {
    struct Case {
        double a, b, expected;
    } cases[] = {
        {3, 4, 5},
        {0, 0, 0},
        {0, -2, 2},
        {-5, 12, 13},
        {1, 1e-310, 1},  // a vanishing leg leaves the other, not 0
        {1e-310, 0, 1e-310},
        {3e300, 4e300, 5e300},
        {3e-300, -4e-300, 5e-300},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(L_pythag(c.a, c.b), c.expected, 1e-15 * c.expected)
            << "L_pythag(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(L_pythag(c.a, c.b), L_pythag(c.b, c.a));
    }
    EXPECT_GT(L_pythag(1e-320, 1e-320), 0.0);
    EXPECT_EQ(L_pythag(INFINITY, 1), INFINITY);
}

}  // namespace
