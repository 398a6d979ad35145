// Helpers shared by the Bezier (B_) routines: the coefficient matrix that
// is either the caller's or built for one call, the triangle of binomial
// coefficients, and the band of a product or elevation matrix.
#ifndef KNOTWORK_BASIS_BEZIER_INTERNAL_H
#define KNOTWORK_BASIS_BEZIER_INTERNAL_H

#include <algorithm>
#include <type_traits>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace knotwork::detail {

// Binomial coefficients are exact in 64 bits up to this row; the builders
// refuse larger degrees rather than overflow.
constexpr long kBinomialRowLimit = 66;

// The matrix a routine applies. A caller's record that holds a built
// matrix is used as it is. A missing or empty record makes
// `build(record, stack)` fill `local` (emptied first) on `stack`, the
// routine's own: the caller's record is left as it came, so it never holds
// rows of a stack that has been released. Null when the build fails (NERR
// set by the builder).
template <class Build>
RealMatrix *given_or_built(RealMatrix *given, RealMatrix &local, AllocationStack *stack,
                           Build build) {
    if (given != nullptr && M_isrman(given) == 0) return given;
    M_inirma(&local);
    if (build(&local, stack) != 0) return nullptr;
    return &local;
}

// body(matrix) with the matrix of given_or_built; a scratch stack is set up
// only when the matrix has to be built.
template <class Build, class Body>
short with_matrix(RealMatrix *given, Build build, Body body) {
    if (given != nullptr && M_isrman(given) == 0) return body(given);
    LocalStack stack;
    RealMatrix local;
    RealMatrix *M = given_or_built(nullptr, local, stack.get(), build);
    if (M == nullptr) return 1;
    return body(M);
}

// Rows 0..n of the binomial triangle: the caller's when given, else one
// filled on `stack`. Null after an allocation failure (error 15 recorded)
// or, for a triangle beyond the exact 64-bit rows, after error 3 under
// `name`.
inline long **triangle_or_built(long **given, long n, AllocationStack *stack, const char *name) {
    if (given != nullptr) return given;
    if (n > kBinomialRowLimit) {
        fail(3, name);
        return nullptr;
    }
    long **T = S_geti2d(n, n, stack);
    if (T == nullptr) return nullptr;
    M_pastri(T, n);
    return T;
}

// The frame of the matrix builders: prepares M (n, m, kind, band width bw)
// on the caller's stack under `name`, takes binomial rows 0..order from a
// scratch stack and calls fill(rows, C). Orders beyond the exact 64-bit
// binomials are refused with error 3.
template <class Fill>
short build_with_binomials(RealMatrix *M, long n, long m, MatrixStorageKind kind, long bw,
                           long order, const char *name, AllocationStack *stack, Fill fill) {
    if (order > kBinomialRowLimit) return fail(3, name);
    if (M_rmachk(M, n, m, kind, bw, name, stack) != 0) return 1;
    LocalStack scratch;
    long **C = triangle_or_built(nullptr, order, scratch, name);
    if (C == nullptr) return 1;
    fill(M->rows, C);
    return 0;
}

// Sums of coefficients, for control points and doubles alike: a sum starts
// at zero (CZERO, whose markers the terms replace) and gains s times a term.
inline void clear(ControlPoint &P) { P = CZERO; }
inline void clear(double &x) { x = 0.0; }
inline void accumulate(double s, const ControlPoint &Q, ControlPoint &P) { update(s, Q, P); }
inline void accumulate(double s, double q, double &x) { x += s * q; }

// One line of coefficients seen as an array: a plain array (a curve or a
// row of a patch) or a column of a patch.
template <class T>
struct ArrayLine {
    T *row;
    T &operator()(long i) const { return row[i]; }
};
template <class T>
struct ColumnLine {
    T **rows;
    long index;
    T &operator()(long i) const { return rows[i][index]; }
};

// body(in, out) on the line of a patch that a direction selects: direction
// 1 the column `index` (along the rows), direction 2 the row `index`.
// Returns 1 with error 13 under `name` for another direction.
template <class T, class U, class Body>
short with_patch_line(T **in, U **out, short direction, long index, const char *name,
                      Body body) {
    if (direction == 1) return body(ColumnLine<T>{in, index}, ColumnLine<U>{out, index});
    if (direction == 2) return body(ArrayLine<T>{in[index]}, ArrayLine<U>{out[index]});
    return fail(13, name);
}

// The columns j of row i of an elevation or product matrix of degrees p
// and t (max(0, i-t) .. min(p, i)).
inline long band_first(long i, long t) { return std::max(0L, i - t); }
inline long band_last(long i, long p) { return std::min(static_cast<long>(p), i); }

// out(i) = sum over the band of M[i][j] in(j), for i = lo..hi, with M an
// elevation or product matrix of degrees p and t.
template <class In, class Out>
void elevate_line(const RealMatrix *M, short p, long t, long lo, long hi, In in, Out out) {
    using Element = std::remove_reference_t<decltype(out(lo))>;
    for (long i = lo; i <= hi; ++i) {
        const double *row = M->rows[i];
        Element sum;
        clear(sum);
        for (long j = band_first(i, t); j <= band_last(i, p); ++j) accumulate(row[j], in(j), sum);
        out(i) = sum;
    }
}

// de Casteljau subdivision of P (degree p) at t in (0, 1) into L on [0, t]
// and R on [t, 1], with W (p+1 control points) as scratch.
void split_bezier(const ControlPoint *P, short p, double t, ControlPoint *L, ControlPoint *R,
                  ControlPoint *W);

// The product and elevation matrices share one layout: rows 0..p+t,
// columns 0..p, entry [i][j] = C(p,j) C(t,i-j) / C(p+t,i) within the band,
// prepared on `stack` under `name` with band width p. The upper half is
// computed, the lower half mirrored.
short build_product_matrix(short p, long t, RealMatrix *M, const char *name,
                           AllocationStack *stack);

// Rows 0..p+t of that layout from the binomial rows C[0..p+t].
void fill_product_rows(short p, long t, double **rows, long **C);

// The elevation matrix of degree p by t (p, t >= 0, p + t <= kMaxDegree)
// in arrays of the caller's frame, binomials included: no heap block. M is
// a built record that the elevation routines use as it is.
struct FrameElevationMatrix {
    double cells[kMaxDegree + 1][kMaxDegree + 1];
    double *rows[kMaxDegree + 1];
    RealMatrix M;
    void build(short p, long t);
};

}  // namespace knotwork::detail

#endif
