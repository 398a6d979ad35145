// Collocation matrices built and factored once, and the cheap solves of
// one data sequence (or one row or column of a grid) with them.
#include <algorithm>

#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::collocation_band_width;
using knotwork::detail::CollocationBand;
using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::solve_difference_rhs;

// The degree-1 solve: ControlPoints copied, Points made non-rational.
short copy_data(const void *Q, long n, short type, ControlPoint *out, const char *name) {
    // Only two data kinds are accepted; any other value of type falls through to the option error
    // and leaves out untouched.
    if (type == KW_DATA_CONTROL_POINTS) {
        const ControlPoint *R = static_cast<const ControlPoint *>(Q);
        for (long i = 0; i <= n; ++i) A_initcp(R[i], &out[i]);
        return 0;
    }
    if (type == KW_DATA_POINTS) {
        const Point *R = static_cast<const Point *>(Q);
        for (long i = 0; i <= n; ++i) A_poicpt(R[i], &out[i]);
        return 0;
    }
    return fail(KW_ERR_OPTION, name);
}

// A factored matrix must have as many equations as the right-hand side:
// M_forbac takes its size from the matrix.
bool size_mismatch(const RealMatrix *A, long N) { return A->n != N || A->m != N; }

// The solves with end derivatives compare the sizes first (matrix N,
// knots N + p + 1: error 14), then the data kind (13).
short refuse_derivative_solve(const RealMatrix *A, long N, const KnotVector *knots, short p,
                              short type, const char *name) {
    // Knot count and matrix size are tied together: with N = 7 and p = 3 the highest knot index
    // must be 11.
    if (size_mismatch(A, N) || knots->m != N + p + 1) return fail(KW_ERR_ARGUMENT, name);
    if (type != KW_DATA_POINTS && type != KW_DATA_CONTROL_POINTS) return fail(KW_ERR_OPTION, name);
    return 0;
}

}  // namespace

// Sets up one equation per control point, rows 0 to N, then factors the matrix so that later
// solves need only the right-hand side. The first and last rows are unit rows, which make the end
// control points equal the end data points; the rows between come from the interior parameters and
// any end derivatives.
short N_fitrma(KnotVector *knots, short p, double *u, long n, short ends, RealMatrix *A,
               AllocationStack *stack) {
    static const char *const name = "N_FITRMA";
    // The cast turns a negative value into a large one (-1 becomes 65535), so a single comparison
    // rejects both sides of the range.
    if (static_cast<unsigned short>(ends) > KW_END_BOTH) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    const bool start = ends == KW_END_START || ends == KW_END_BOTH;
    const bool end = ends == KW_END_END || ends == KW_END_BOTH;
    // Each end derivative adds one equation and one control point: n = 5 with both ends gives N =
    // 7, so rows 0 to 7.
    const long N = n + (start ? 1 : 0) + (end ? 1 : 0);
    const long bw = collocation_band_width(N, p, true);
    // A derivative row needs two entries; a band of width 1 has one.
    if ((start || end) && bw < 3) return fail(KW_ERR_ARGUMENT, name);
    CollocationBand band;
    if (band.open(N, bw, p, stack, A)) return 1;
    band.unit(0);
    band.unit(N);
    if (start) band.difference(1, 0);
    if (end) band.difference(N - 1, N - 1);
    // Only u[1] to u[n-1] are collocated, since the unit rows cover the end points. With n = 5 and
    // both derivatives, rows 1 and 6 hold the derivatives and u[1] to u[4] fill rows 2 to 5.
    if (band.collocate_all(start ? 2 : 1, knots, u, 1, n - 1, name, KW_ERR_BAND)) return 1;
    return M_ludcmp(A);
}

// With linear equal to 1 the data are the control points themselves, so A is never read and may be
// left unbuilt.
short N_fitcim(void *Q, long n, short type, short linear, RealMatrix *A, ControlPoint *out) {
    static const char *const name = "N_FITCIM";
    if (linear == 1) return copy_data(Q, n, type, out, name);
    if (size_mismatch(A, n)) return fail(KW_ERR_ARGUMENT, name);
    return M_forbac(A, Q, type, out, nullptr);
}

short N_fitctm(void *Q, long n, short type, short p, KnotVector *knots, void *D, short end,
               RealMatrix *A, ControlPoint *out) {
    static const char *const name = "N_FITCTM";
    const long N = n + 1;
    if (refuse_derivative_solve(A, N, knots, p, type, name)) return 1;
    if (end != KW_END_START && end != KW_END_END) return fail(KW_ERR_OPTION, name);
    const bool start = end == KW_END_START;
    LocalStack own;
    // One derivative pointer is always null, which tells the shared solver which end has no
    // derivative row. The choice must match the end the matrix was built for, because the size
    // check cannot tell the two apart.
    return solve_difference_rhs(A, Q, n, type, start ? D : nullptr, start ? nullptr : D, p, N,
                                knots, out, name, own);
}

short N_fitcdm(void *Q, long n, short type, short p, KnotVector *knots, void *D0, void *Dn,
               RealMatrix *A, ControlPoint *out) {
    static const char *const name = "N_FITCDM";
    const long N = n + 2;
    if (refuse_derivative_solve(A, N, knots, p, type, name)) return 1;
    LocalStack own;
    return solve_difference_rhs(A, Q, n, type, D0, Dn, p, N, knots, out, name, own);
}

short N_fitcfs(void *grid, long n, long m, short type, long index, short dir, RealMatrix *A,
               ControlPoint *out) {
    static const char *const name = "N_FITCFS";
    if (type != KW_DATA_POINTS && type != KW_DATA_CONTROL_POINTS) return fail(KW_ERR_OPTION, name);
    if (dir != KW_DIR_U && dir != KW_DIR_V) return fail(KW_ERR_OPTION, name);
    // Direction 1 takes column `index` (n+1 items), direction 2 row `index`
    // (m+1 items).
    const long count = dir == KW_DIR_U ? n : m;
    // The index runs across the other direction: for n = 4 and m = 6, KW_DIR_U allows columns 0 to
    // 6 of five items each.
    const long limit = dir == KW_DIR_U ? m : n;
    if (index < 0 || index > limit) return fail(KW_ERR_INDEX, name);
    // The matrix belongs to one direction, so a grid with n different from m needs a separate one
    // for rows and for columns.
    if (size_mismatch(A, count)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    void *R = nullptr;
    // Generic over the item type, so points and control points share one loop; a column is not
    // contiguous in the row-pointer grid and has to be copied out before the solve.
    auto gather = [&](auto **rows, auto *items) {
        for (long i = 0; i <= count; ++i)
            items[i] = dir == KW_DIR_U ? rows[i][index] : rows[index][i];
        R = items;
    };
    if (type == KW_DATA_POINTS) {
        // Sized for the longer direction, so the same request fits a row or a column.
        Point *items = S_getp1d(std::max(n, m), own);
        if (!items) return 1;
        gather(static_cast<Point **>(grid), items);
    } else {
        ControlPoint *items = S_getc1d(std::max(n, m), own);
        if (!items) return 1;
        gather(static_cast<ControlPoint **>(grid), items);
    }
    return M_forbac(A, R, type, out, own);
}
