// The free-column numbering and the solution matrix of the constraint solvers.
#include "shape/constraint_solve.h"

#include "numerics/normal_matrix.h"

namespace knotwork::detail {

long number_free_columns(long *free, long *influenced, long N) {
    long column = 0;
    for (long j = 0; j <= N; ++j) {
        // The product must come before the next line overwrites the influence flag with a column
        // number.
        free[j] *= influenced[j];
        // Fixed points get a number too, so free[j] must be tested first: free 1,0,1 with all
        // influenced gives 0,1,1 and returns 1.
        influenced[j] = column;
        if (free[j] == 1) ++column;
    }
    return column - 1;
}

short solution_matrix(RealMatrix *A, long r, long c, MatrixInverter invert, RealMatrix *S,
                      AllocationStack *stack, AllocationStack *local) {
    if (r == c) return invert(A, S, stack);
    RealMatrix At, G, Gi;
    M_inirma(&At);
    M_inirma(&G);
    M_inirma(&Gi);
    if (r < c) {
        if (M_rmatrp(A, &At, local, local)) return 1;
        // G is square with r + 1 rows, the smaller of A's two sizes.
        if (M_rmamtm(A, &G, local)) return 1;
        if (invert(&G, &Gi, local)) return 1;
        return M_rmamul(&At, &Gi, S, stack);
    }
    // Here G has c + 1 rows, and At becomes the right factor of the product.
    if (normal_matrix(A, &At, &G, local)) return 1;
    if (invert(&G, &Gi, local)) return 1;
    return M_rmamul(&Gi, &At, S, stack);
}

}  // namespace knotwork::detail
