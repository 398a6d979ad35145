// The linear core shared by the curve and surface constraint solvers: the
// numbering of free control points as matrix columns and the solution
// matrix of a constraint matrix in its three shapes.
#ifndef KNOTWORK_SHAPE_CONSTRAINT_SOLVE_H
#define KNOTWORK_SHAPE_CONSTRAINT_SOLVE_H

#include "core/internal.h"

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

}  // namespace knotwork::detail

#endif
