// Products of RealMatrix records (A B, A B^T, A A^T), the transpose, the
// products with vectors of Points and ControlPoints, the two-sided product
// with a grid of ControlPoints, and the print of a matrix.
#include <algorithm>
#include <cstdio>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/number_text.h"
#include "numerics/matrix_views.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::stored_columns;
using knotwork::detail::update;

constexpr MatrixStorageKind kFull = KW_MATRIX_FULL;
constexpr MatrixStorageKind kLower = KW_MATRIX_LOWER;
constexpr MatrixStorageKind kUpper = KW_MATRIX_UPPER;
constexpr MatrixStorageKind kBanded = KW_MATRIX_BANDED;

// Lower-left and upper-right exchange under transposition.
MatrixStorageKind mirror(MatrixStorageKind kind) {
    if (kind == kLower) return kUpper;
    if (kind == kUpper) return kLower;
    return kind;
}

bool usable(const RealMatrix *A) {
    return A && A->n >= 0 && A->m >= 0 && A->rows &&
           (A->kind != kBanded || knotwork::detail::band_width_usable(A->bw));
}

// R = A X, with X(k, j) read through x and laid out as a matrix of kind
// xkind with highest column index xcols. Each entry sums over the k at
// which neither factor's kind forces a zero; a product of two lower-left
// (upper-right) factors is lower-left (upper-right) and only its triangle
// is written. The result is prepared on the stack under name.
template <class X>
short multiply(const RealMatrix *A, X x, MatrixStorageKind xkind, long xcols, RealMatrix *R,
               const char *name, AllocationStack *stack) {
    MatrixStorageKind kind = kFull;
    if (A->kind == kLower && xkind == kLower) kind = kLower;
    if (A->kind == kUpper && xkind == kUpper) kind = kUpper;
    if (M_rmachk(R, A->n, xcols, kind, A->n, name, stack)) return 1;
    for (long i = 0; i <= A->n; ++i) {
        const double *a = A->rows[i];
        double *r = R->rows[i];
        const long j0 = kind == kUpper ? i : 0;
        const long j1 = kind == kLower ? std::min(i, xcols) : xcols;
        for (long j = j0; j <= j1; ++j) {
            long k0 = 0;
            long k1 = A->m;
            if (A->kind == kUpper) k0 = std::max(k0, i);
            if (A->kind == kLower) k1 = std::min(k1, i);
            if (xkind == kLower) k0 = std::max(k0, j);
            if (xkind == kUpper) k1 = std::min(k1, j);
            double sum = 0.0;
            for (long k = k0; k <= k1; ++k) sum += a[k] * x(k, j);
            r[j] = sum;
        }
    }
    return 0;
}

// Copies A^T into the rows t of a matrix of A->m + 1 rows, by A's kind.
void transpose_into(const RealMatrix *A, double **t) {
    double **a = A->rows;
    const long n = A->n;
    const long m = A->m;
    if (A->kind == kLower) {
        for (long i = 0; i <= m; ++i)
            for (long j = i; j <= n; ++j) t[i][j] = a[j][i];
    } else if (A->kind == kUpper) {
        for (long i = 0; i <= m; ++i)
            for (long j = 0; j <= std::min(i, n); ++j) t[i][j] = a[j][i];
    } else if (A->kind == kBanded) {
        const long h = A->bw / 2;
        for (long i = 0; i <= n; ++i)
            for (long j = std::max(0L, i - h); j <= std::min(m, i + h); ++j)
                t[j][h + i - j] = a[i][h + j - i];
    } else {
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j) t[j][i] = a[i][j];
    }
}

// out[i] = sum over the stored columns j of row i of A[i][j] in[j],
// accumulated from the zero value with the in-place update.
template <class V>
void matrix_vector(const RealMatrix *A, const V *in, V *out, const V &start) {
    if (!usable(A)) return;
    long first = 0;
    long last = 0;
    if (!stored_columns(A->kind, 0, A->m, A->bw, &first, &last)) return;
    const long h = A->kind == kBanded ? A->bw / 2 : 0;
    for (long i = 0; i <= A->n; ++i) {
        stored_columns(A->kind, i, A->m, A->bw, &first, &last);
        const double *row = A->rows[i];
        // Banded rows keep column j at offset h + j - i.
        const long offset = A->kind == kBanded ? h - i : 0;
        V acc = start;
        for (long j = first; j <= last; ++j) update(row[offset + j], in[j], acc);
        out[i] = acc;
    }
}

// Stored columns of row i of a square, non-banded matrix of highest index
// p; kinds other than the triangles are read as full.
void row_columns(const RealMatrix *A, long i, long *first, long *last) {
    if (!stored_columns(A->kind, i, A->n, A->bw, first, last)) {
        *first = 0;
        *last = A->n;
    }
}

}  // namespace

extern "C" {

short M_rmamul(RealMatrix *A, RealMatrix *B, RealMatrix *R, AllocationStack *stack) {
    if (!usable(A) || !usable(B)) return fail(14, "M_RMAMUL");
    if (A->m != B->n) return fail(7, "M_RMAMUL");
    if (A->kind == kBanded || B->kind == kBanded || R == A || R == B) return fail(14, "M_RMAMUL");
    double **b = B->rows;
    return multiply(
        A, [b](long k, long j) { return b[k][j]; }, B->kind, B->m, R, "M_RMAMUL", stack);
}

short M_rmamtr(RealMatrix *A, RealMatrix *B, RealMatrix *R, AllocationStack *stack) {
    if (!usable(A) || !usable(B)) return fail(14, "M_RMAMTR");
    if (A->m != B->m) return fail(7, "M_RMAMTR");
    if (A->kind == kBanded || B->kind == kBanded || R == A || R == B) return fail(14, "M_RMAMTR");
    double **b = B->rows;
    return multiply(
        A, [b](long k, long j) { return b[j][k]; }, mirror(B->kind), B->n, R, "M_RMAMTR", stack);
}

short M_rmamtm(RealMatrix *A, RealMatrix *R, AllocationStack *stack) {
    if (!usable(A) || A->kind == kBanded || R == A) return fail(14, "M_RMAMTM");
    double **a = A->rows;
    return multiply(
        A, [a](long k, long j) { return a[j][k]; }, mirror(A->kind), A->n, R, "M_RMAMTM", stack);
}

short M_rmatrp(RealMatrix *A, RealMatrix *T, AllocationStack *stack_a,
               AllocationStack *stack_t) {
    if (!usable(A) || !T) return fail(14, "M_RMATRP");
    const MatrixStorageKind kind = mirror(A->kind);
    if (T != A) {
        if (M_rmachk(T, A->m, A->n, kind, A->bw, "M_RMATRP", stack_t)) return 1;
        transpose_into(A, T->rows);
        return 0;
    }
    const bool triangle = A->kind == kLower || A->kind == kUpper;
    if (triangle && A->n == A->m) {
        // The stored triangle is mirrored into the other one of the same rows.
        double **a = A->rows;
        A->kind = kind;
        for (long i = 0; i <= A->n; ++i)
            for (long j = i + 1; j <= A->n; ++j) {
                if (kind == kUpper)
                    a[i][j] = a[j][i];
                else
                    a[j][i] = a[i][j];
            }
        return 0;
    }
    // New rows for the transposed layout; A stays as it is when they cannot
    // be had. Banded rows keep room for the whole band.
    const long columns = A->kind == kBanded ? std::max(A->n, A->bw - 1) : A->n;
    double **rows = S_getr2d(A->m, columns, stack_t);
    if (!rows) return 1;
    transpose_into(A, rows);
    double **old = A->rows;
    const bool full = A->kind != kBanded;
    M_makrma(A, A->m, A->n, rows, kind, A->bw);
    if (full) U_kilr2d(old, stack_a);
    return 0;
}

short M_rmapoi(RealMatrix *A, Point *in, Point *out) {
    matrix_vector(A, in, out, ZERO);
    return 0;
}

short M_rmacpt(RealMatrix *A, ControlPoint *in, ControlPoint *out) {
    matrix_vector(A, in, out, CZERO);
    return 0;
}

short M_rmcprm(RealMatrix *A, ControlPoint **P, RealMatrix *B, ControlPoint **Q) {
    if (!usable(A) || !usable(B) || !P || !Q) return fail(14, "M_RMCPRM");
    if (A->n != A->m || B->n != B->m) return fail(7, "M_RMCPRM");
    if (A->kind == kBanded || B->kind == kBanded || P == Q) return fail(14, "M_RMCPRM");
    const long p = A->n;
    const long q = B->n;
    for (long i = 0; i <= p; ++i) {
        long l0, l1;
        row_columns(A, i, &l0, &l1);
        const double *a = A->rows[i];
        for (long j = 0; j <= q; ++j) {
            long c0, c1;
            row_columns(B, j, &c0, &c1);
            const double *b = B->rows[j];
            ControlPoint sum = CZERO;
            for (long c = c0; c <= c1; ++c) {
                ControlPoint inner = CZERO;
                for (long l = l0; l <= l1; ++l) update(a[l], P[l][c], inner);
                update(b[c], inner, sum);
            }
            Q[i][j] = sum;
        }
    }
    return 0;
}

void M_prtrma(RealMatrix *A) {
    if (!A) return;
    std::printf("%ld %ld\n", A->n, A->m);
    static const char *const kNames[] = {"full      ", "lowerleft ", "upperright", "banded    "};
    const bool known = A->kind >= kFull && A->kind <= kBanded;
    if (known) std::printf("%s\n", kNames[A->kind]);
    std::printf("%ld\n", A->bw);
    if (!known || !A->rows) return;
    for (long i = 0; i <= A->n; ++i) {
        long first = 0;
        long last = A->m;
        if (A->kind == kBanded) {
            // Every stored position of the row, inside the matrix or not.
            first = 0;
            last = A->bw - 1;
        } else {
            stored_columns(A->kind, i, A->m, A->bw, &first, &last);
        }
        // "%f" in the C locale's form, whatever the host's locale.
        for (long j = first; j <= last; ++j) {
            char text[knotwork::detail::kFixedReal];
            knotwork::detail::fixed_real(A->rows[i][j], 0, 6, text);
            std::printf("%s ", text);
        }
        std::printf("\n");
    }
}

}  // extern "C"
