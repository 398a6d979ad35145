// Small dense-matrix helpers for the decomposition and fit tests: matrices
// built from rows, naive products, and the checks every decomposition test
// repeats (orthonormal columns, reconstruction).
#ifndef KNOTWORK_TESTS_NUMERICS_DENSE_HELPERS_H
#define KNOTWORK_TESTS_NUMERICS_DENSE_HELPERS_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal.h"

namespace kwtest {

using Rows = std::vector<std::vector<double>>;

// Row storage owned by the test, with the row-pointer array the library
// routines take.
struct Dense {
    explicit Dense(const Rows &r) : data(r) {
        for (auto &row : data) ptrs.push_back(row.data());
    }
    Dense(long rows, long cols) : Dense(Rows(rows, std::vector<double>(cols, 0.0))) {}
    double **rows() { return ptrs.data(); }
    long n() const { return static_cast<long>(data.size()) - 1; }
    long m() const { return static_cast<long>(data[0].size()) - 1; }
    double &operator()(long i, long j) { return data[i][j]; }
    // A full RealMatrix record over this storage (band width m).
    RealMatrix record() {
        RealMatrix A;
        M_makrma(&A, n(), m(), rows(), KW_MATRIX_FULL, m());
        return A;
    }
    Rows data;
    std::vector<double *> ptrs;
};

// Reads an (n+1) x (m+1) block of a row array.
inline Rows read(double **rows, long n, long m) {
    Rows out(n + 1, std::vector<double>(m + 1));
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) out[i][j] = rows[i][j];
    return out;
}

inline Rows multiply(const Rows &A, const Rows &B) {
    Rows C(A.size(), std::vector<double>(B[0].size(), 0.0));
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < B[0].size(); ++j)
            for (size_t k = 0; k < B.size(); ++k) C[i][j] += A[i][k] * B[k][j];
    return C;
}

inline Rows transpose(const Rows &A) {
    Rows T(A[0].size(), std::vector<double>(A.size()));
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < A[0].size(); ++j) T[j][i] = A[i][j];
    return T;
}

inline Rows identity(size_t n) {
    Rows I(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i) I[i][i] = 1.0;
    return I;
}

inline double max_abs(const Rows &A) {
    double m = 0.0;
    for (const auto &row : A)
        for (double v : row) m = std::fmax(m, std::fabs(v));
    return m;
}

inline void expect_near(const Rows &A, const Rows &B, double tol, const char *what) {
    ASSERT_EQ(A.size(), B.size()) << what;
    for (size_t i = 0; i < A.size(); ++i) {
        ASSERT_EQ(A[i].size(), B[i].size()) << what;
        for (size_t j = 0; j < A[i].size(); ++j)
            EXPECT_NEAR(A[i][j], B[i][j], tol) << what << " at (" << i << ", " << j << ")";
    }
}

// The columns of Q are orthonormal: Q^T Q = I.
inline void expect_orthonormal_columns(const Rows &Q, double tol, const char *what) {
    expect_near(multiply(transpose(Q), Q), identity(Q[0].size()), tol, what);
}

// X solving the square system A X = B (B with any number of columns) by
// Gaussian elimination with partial pivoting.
inline Rows solve(Rows A, Rows B) {
    const size_t n = A.size();
    for (size_t c = 0; c < n; ++c) {
        size_t best = c;
        for (size_t i = c + 1; i < n; ++i)
            if (std::fabs(A[i][c]) > std::fabs(A[best][c])) best = i;
        std::swap(A[c], A[best]);
        std::swap(B[c], B[best]);
        for (size_t i = c + 1; i < n; ++i) {
            const double f = A[i][c] / A[c][c];
            for (size_t j = c; j < n; ++j) A[i][j] -= f * A[c][j];
            for (size_t j = 0; j < B[i].size(); ++j) B[i][j] -= f * B[c][j];
        }
    }
    Rows X = B;
    for (size_t i = n; i-- > 0;)
        for (size_t j = 0; j < X[i].size(); ++j) {
            double v = B[i][j];
            for (size_t k = i + 1; k < n; ++k) v -= A[i][k] * X[k][j];
            X[i][j] = v / A[i][i];
        }
    return X;
}

// A deterministic pseudo-random matrix with entries in [-1, 1].
inline Rows sample_matrix(size_t rows, size_t cols, unsigned seed) {
    Rows A(rows, std::vector<double>(cols));
    unsigned s = seed;
    for (auto &row : A)
        for (double &v : row) {
            s = s * 1103515245u + 12345u;
            v = static_cast<double>((s >> 8) % 20001u) / 10000.0 - 1.0;
        }
    return A;
}

}  // namespace kwtest

#endif
