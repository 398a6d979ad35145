// The product A^T A of the least-squares fits, shared by the normal
// equations and the scatter and moment matrices of the line, plane and
// grid fits.
#ifndef KNOTWORK_NUMERICS_NORMAL_MATRIX_H
#define KNOTWORK_NUMERICS_NORMAL_MATRIX_H

#include "core/internal.h"

namespace knotwork::detail {

// At = A^T and AtA = A^T A, both prepared from empty on the stack; 0, or
// 1 with the error of the transpose or the product.
short normal_matrix(RealMatrix *A, RealMatrix *At, RealMatrix *AtA, AllocationStack *stack);

}  // namespace knotwork::detail

#endif
