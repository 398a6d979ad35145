// Least-squares solutions by the normal equations and matrix inverses by
// unpivoted LU, pivoted LU and the singular value decomposition.
#include "core/internal.h"
#include "numerics/normal_matrix.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Builds an inverse column by column: for each i, e becomes the i-th unit
// vector, solve(i) solves for it into x (which may be e itself), and x is
// copied into column i of result. The first failing solve stops the
// construction; the columns before it stay written.
template <class Solve>
short invert_by_columns(long n, double *e, const double *x, double **result, Solve solve) {
    for (long i = 0; i <= n; ++i) {
        for (long k = 0; k <= n; ++k) e[k] = 0.0;
        e[i] = 1.0;
        if (solve(i)) return 1;
        for (long k = 0; k <= n; ++k) result[k][i] = x[k];
    }
    return 0;
}

// The checks every inverse makes before computing: square (7), a storage
// kind it reads (14), the full (n+1) x (n+1) result prepared on the stack.
short prepare_inverse(RealMatrix *A, bool banded_allowed, RealMatrix *result, const char *name,
                      AllocationStack *stack) {
    if (A->n != A->m) return fail(7, name);
    const bool kind_ok =
        A->kind == KW_MATRIX_FULL || (banded_allowed && A->kind == KW_MATRIX_BANDED);
    if (!kind_ok || A->n < 0 || !A->rows) return fail(14, name);
    return M_rmachk(result, A->n, A->n, KW_MATRIX_FULL, A->n, name, stack);
}

}  // namespace

namespace knotwork::detail {

short normal_matrix(RealMatrix *A, RealMatrix *At, RealMatrix *AtA, AllocationStack *stack) {
    M_inirma(At);
    if (M_rmatrp(A, At, stack, stack)) return 1;
    M_inirma(AtA);
    return M_rmamul(At, A, AtA, stack);
}

}  // namespace knotwork::detail

extern "C" {

short M_lsslsy(RealMatrix *A, double *b, double *x) {
    const long n = A->n;
    const long m = A->m;
    if (n <= m || m < 0 || !A->rows) return fail(7, "M_LSSLSY");
    // The matrix is read as full storage: a band (which describes square
    // matrices only) holds too few entries per row for that.
    if (A->kind == KW_MATRIX_BANDED) return fail(14, "M_LSSLSY");
    LocalStack stack;
    RealMatrix full = *A;
    full.kind = KW_MATRIX_FULL;
    RealMatrix At, AtA;
    if (knotwork::detail::normal_matrix(&full, &At, &AtA, stack)) return 1;
    for (long i = 0; i <= m; ++i) {
        double s = 0.0;
        for (long k = 0; k <= n; ++k) s += A->rows[k][i] * b[k];
        x[i] = s;
    }
    long *perm = S_geti1d(m, stack);
    if (!perm) return 1;
    if (M_ludpiv(&AtA, perm)) return 1;
    return M_rafbpv(&AtA, perm, x);
}

short M_rmainv(RealMatrix *A, short factored, RealMatrix *result, AllocationStack *stack) {
    if (prepare_inverse(A, true, result, "M_RMAINV", stack)) return 1;
    const long n = A->n;
    if (factored == 0 && M_ludcmp(A)) return 1;
    // The two vectors stay on the caller's stack until the caller frees it.
    double *e = S_getr1d(n, stack);
    if (!e) return 1;
    double *y = S_getr1d(n, stack);
    if (!y) return 1;
    return invert_by_columns(n, e, y, result->rows, [&](long) { return M_rafoba(A, e, y); });
}

short M_rmaivp(RealMatrix *A, RealMatrix *result, AllocationStack *stack) {
    if (prepare_inverse(A, false, result, "M_RMAIVP", stack)) return 1;
    const long n = A->n;
    LocalStack local;
    long *perm = S_geti1d(n, local);
    if (!perm) return 1;
    double *column = S_getr1d(n, local);
    if (!column) return 1;
    if (M_ludpiv(A, perm)) return 1;
    return invert_by_columns(n, column, column, result->rows,
                             [&](long) { return M_rafbpv(A, perm, column); });
}

short M_rmaivs(RealMatrix *A, RealMatrix *result, AllocationStack *stack) {
    if (prepare_inverse(A, false, result, "M_RMAIVS", stack)) return 1;
    return M_svdinv(A->rows, A->n, result->rows);
}

short M_svdinv(double **A, long n, double **result) {
    // The decomposition refuses a matrix without columns; say so before any
    // storage is sized from n.
    if (n < 0) return fail(14, "M_SVDCPF");
    LocalStack stack;
    double *W = S_getr1d(n, stack);
    if (!W) return 1;
    double **V = S_getr2d(n, n, stack);
    if (!V) return 1;
    double **U = S_getr2d(n, n, stack);
    if (!U) return 1;
    double *block = S_getr1d(2 * n + 2, stack);
    if (!block) return 1;
    double *x = block;
    double *e = block + n + 1;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= n; ++j) U[i][j] = A[i][j];
    if (M_svdcpf(U, W, V, n, n)) return 1;
    // The first solve edits the singular values; the others reuse them.
    return invert_by_columns(n, e, x, result, [&](long i) {
        return M_svdsbf(U, W, V, n, n, e, 3, i == 0 ? 1 : 0, x);
    });
}

}  // extern "C"
