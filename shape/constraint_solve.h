// The linear core shared by the curve and surface constraint solvers: the
// numbering of free control points as matrix columns and the solution
// matrix of a constraint matrix in its three shapes.
#ifndef KNOTWORK_SHAPE_CONSTRAINT_SOLVE_H
#define KNOTWORK_SHAPE_CONSTRAINT_SOLVE_H

#include "core/arith_inline.h"

namespace knotwork::detail {

// Inverts a square full matrix (overwriting it) into result on stack.
using MatrixInverter = short (*)(RealMatrix *A, RealMatrix *result, AllocationStack *stack);

// Clears free[j] where influenced[j] is 0 and writes into influenced[j]
// the column of every control point j that stays free (the number of free
// control points before it). Returns the highest column index c (-1 when
// none stays free).
long number_free_columns(long *free, long *influenced, long N);

// S from the constraint matrix A (rows 0..r, columns 0..c, full): A^-1 when
// r = c, the minimum-norm A^T (A A^T)^-1 when r < c, the least-squares
// (A^T A)^-1 A^T when r > c. S follows the result rules of the matrix
// routines on stack; the intermediate matrices live on local. A may be
// overwritten.
short solution_matrix(RealMatrix *A, long r, long c, MatrixInverter invert, RealMatrix *S,
                      AllocationStack *stack, AllocationStack *local);

// A solution matrix kept from an earlier call fits r + 1 displacements and
// c + 1 free control points: full storage and exactly those sizes.
inline bool solution_fits(const RealMatrix *S, long r, long c) {
    return S && S->kind == KW_MATRIX_FULL && S->rows && S->n == c && S->m == r;
}

// dP = S D, D the displacements delta[k][0..last[k]] (k = 0..n) in row
// order; then move(a, dP[a]) for every row a of S. Systems of up to 64 rows
// and columns (a host's drag loop in mode 2) keep their vectors in the
// frame; larger ones take them from local.
template <class Move>
short apply_solution(RealMatrix *S, Point **delta, const long *last, long n,
                     AllocationStack *local, Move move) {
    constexpr long kSmall = 64;
    long c, r;
    M_rmaind(S, &c, &r);
    Point small_D[kSmall], small_dP[kSmall];
    Point *D = r < kSmall ? small_D : S_getp1d(r, local);
    Point *dP = !D ? nullptr : c < kSmall ? small_dP : S_getp1d(c, local);
    if (!dP) return 1;
    long row = 0;
    for (long k = 0; k <= n; ++k)
        for (long l = 0; l <= last[k]; ++l) D[row++] = delta[k][l];
    M_rmapoi(S, D, dP);
    for (long a = 0; a <= c; ++a) move(a, dP[a]);
    return 0;
}

// The Euclidean point of P moved by d, with P's weight kept; a 2-D point
// keeps its z marker when flat.
inline void shift_control_point(ControlPoint &P, const Point &d, bool flat) {
    Point X = euclid(P);
    X.x += d.x;
    X.y += d.y;
    X.z += d.z;
    P = weight(P.w, X);
    if (flat) P.wz = KW_ABSENT_Z;
}

}  // namespace knotwork::detail

#endif
