// The surface constraint solver: moves free control points of a surface so
// that its points and mixed partial derivatives at given parameter pairs
// change by given vectors. A control point is free when its row and its
// column are; free points become matrix columns in the order they are first
// met. N_shasca inverts through singular values (a usable pseudo-inverse
// of a singular system), N_shascd by pivoted LU and refuses more rows than
// free control points.
#include <algorithm>

#include "shape/constraint_solve.h"

namespace {

using namespace knotwork::detail;

// Every count here is a highest index, so n = 0 means one constraint. Constraint k sits at
// (u[iu[k]], v[iv[k]]) and asks for last[k] + 1 changes: delta[k][l] is wanted in the derivative
// of order orderU[k][l] in u and orderV[k][l] in v. Several constraints may share one parameter.
// The struct only borrows the caller's arrays.
struct SurfaceConstraints {
    double *u, *v;
    long nu, nv;
    long *iu, *iv;
    long n;
    Point **delta;
    long **orderU, **orderV;
    long *last;
};

// Allowing nothing but 0 and 1 lets later code multiply flags as a logical "and" and add them up
// as a count.
bool flags_valid(const long *flags, long count) {
    for (long i = 0; i <= count; ++i)
        if (flags[i] != 0 && flags[i] != 1) return false;
    return true;
}

// The argument tests that keep every later read and write inside its
// array. *rows = the number of scalar rows.
short check_lists(const SurfaceConstraints &cs, const long *rowFree, const long *colFree,
                  long N, long M, short mode, long *rows, const char *name) {
    if (!flags_valid(rowFree, N) || !flags_valid(colFree, M)) return fail(KW_ERR_ARGUMENT, name);
    *rows = 0;
    // Each derivative of a constraint gives one scalar row, so last = {0, 2} gives 1 + 3 = 4 rows.
    for (long k = 0; k <= cs.n; ++k) {
        if (cs.iu[k] < 0 || cs.iu[k] > cs.nu || cs.iv[k] < 0 || cs.iv[k] > cs.nv ||
            cs.last[k] < 0)
            return fail(KW_ERR_ARGUMENT, name);
        *rows += cs.last[k] + 1;
        // The derivative orders are read only while the matrix is built, so mode 2 skips their
        // test; last is still tested because the row count depends on it.
        if (mode != 1) continue;
        for (long l = 0; l <= cs.last[k]; ++l)
            if (cs.orderU[k][l] < 0 || cs.orderV[k][l] < 0) return fail(KW_ERR_ARGUMENT, name);
    }
    return 0;
}

// Clears the flags of rows (or columns) that no span of the parameters
// reaches; spans receives each parameter's span. Returns the flags left set
// through *count.
short clear_uninfluenced(KnotVector *knots, short p, const double *t, long nt, long *flags,
                         long last_index, long *spans, long *influence, long *count) {
    // The caller passes the same influence array for rows and then columns, so marks from the
    // first call must be wiped.
    std::fill(influence, influence + last_index + 1, 0L);
    for (long a = 0; a <= nt; ++a) {
        if (N_kntfsp(knots, p, t[a], KW_SIDE_RIGHT, &spans[a])) return 1;
        // In span s of degree p only the functions s - p to s are nonzero: degree 3 and span 5
        // mark indices 2 to 5.
        for (long i = spans[a] - p; i <= spans[a]; ++i) influence[i] = 1;
    }
    *count = 0;
    for (long i = 0; i <= last_index; ++i) {
        // This writes to the caller's own flags, so an index outside every span stays fixed after
        // the solver returns, even when the system is then refused.
        flags[i] *= influence[i];
        *count += flags[i];
    }
    return 0;
}

// Builds the system in two passes: the first numbers the free control points and finds the highest
// derivative orders, the second fills one row per requested change. A refusal is not an error: it
// returns 0 with *refused set, before the matrix exists. The column list goes on stack rather than
// local because mode 2 may need it in a later call.
short build_solution(Surface *s, const SurfaceConstraints &cs, long *rowFree, long *colFree,
                     long rows, MatrixInverter invert, bool refuse_excess, bool *refused,
                     RealMatrix *S, long **columns, AllocationStack *stack,
                     AllocationStack *local, const char *name) {
    const long N = s->net->n, M = s->net->m;
    const short p = s->p, q = s->q;
    long *influence = S_geti1d(std::max(N, M), local);
    long *su = S_geti1d(cs.nu, local);
    long *sv = S_geti1d(cs.nv, local);
    long **map = S_geti2d(N, M, local);
    if (!influence || !su || !sv || !map) return 1;
    long free_rows = 0, free_cols = 0;
    if (clear_uninfluenced(s->uknt, p, cs.u, cs.nu, rowFree, N, su, influence, &free_rows) ||
        clear_uninfluenced(s->vknt, q, cs.v, cs.nv, colFree, M, sv, influence, &free_cols))
        return 1;
    // The size is a highest index, so the list has room for every free row and column pair, and
    // one entry even when nothing is free.
    long *list = S_geti1d(free_rows * free_cols, stack);
    if (!list) return 1;
    // An entry of -1 means the control point has no matrix column, being fixed or out of reach of
    // the constraints.
    for (long i = 0; i <= N; ++i) std::fill(map[i], map[i] + M + 1, -1L);
    long c = -1;
    long kU = 0, kV = 0;
    for (long k = 0; k <= cs.n; ++k) {
        for (long i = 0; i <= p; ++i) {
            const long a = su[cs.iu[k]] - p + i;
            for (long j = 0; j <= q; ++j) {
                const long b = sv[cs.iv[k]] - q + j;
                // Windows of neighbouring constraints overlap, so the map test keeps a control
                // point from receiving a second column.
                if (rowFree[a] * colFree[b] > 0 && map[a][b] < 0) {
                    map[a][b] = ++c;
                    // Row and column are packed into one number: with M = 4, row 2 and column 3
                    // give 2 * 5 + 3 = 13, which solve() unpacks as 13 / 5 = 2 and 13 % 5 = 3.
                    list[c] = a * (M + 1) + b;
                }
            }
        }
        for (long l = 0; l <= cs.last[k]; ++l) {
            kU = std::max(kU, cs.orderU[k][l]);
            kV = std::max(kV, cs.orderV[k][l]);
        }
    }
    // Both r and c are highest indices: 5 rows against 4 free points compare as 4 > 3 and are
    // refused. With no free point c is -1, which counts as a refusal when refusing is allowed and
    // as an argument error otherwise.
    const long r = rows - 1;
    *refused = refuse_excess && r > c;
    if (*refused) return 0;
    if (c < 0) return fail(KW_ERR_ARGUMENT, name);
    // Sized for the highest orders of all constraints, so one table serves each of them in turn.
    double ****table = S_getr4d(kU, kV, p, q, local);
    if (!table) return 1;
    RealMatrix A;
    M_inirma(&A);
    if (M_getrma(&A, r, c, KW_MATRIX_FULL, r, local)) return 1;
    // Each row receives values only for the control points in its own window; the other columns
    // must already be zero.
    for (long row = 0; row <= r; ++row) std::fill(A.rows[row], A.rows[row] + c + 1, 0.0);
    long row = -1;
    for (long k = 0; k <= cs.n; ++k) {
        long maxU = 0, maxV = 0;
        for (long l = 0; l <= cs.last[k]; ++l) {
            maxU = std::max(maxU, cs.orderU[k][l]);
            maxV = std::max(maxV, cs.orderV[k][l]);
        }
        long spanU = 0, spanV = 0;
        // The right-hand side matches the span search in clear_uninfluenced, so the window read
        // here is the one that was numbered above.
        if (N_kntsad(s, cs.u[cs.iu[k]], cs.v[cs.iv[k]], KW_SIDE_RIGHT, KW_SIDE_RIGHT,
                     KW_TABLE_RECTANGLE, maxU, maxV, table, &spanU, &spanV))
            return 1;
        for (long l = 0; l <= cs.last[k]; ++l) {
            ++row;
            double **entry = table[cs.orderU[k][l]][cs.orderV[k][l]];
            for (long i = 0; i <= p; ++i)
                for (long j = 0; j <= q; ++j) {
                    const long col = map[spanU - p + i][spanV - q + j];
                    // A control point without a column does not move, so its basis value adds
                    // nothing to the change and is left out.
                    if (col >= 0) A.rows[row][col] = entry[i][j];
                }
        }
    }
    if (solution_matrix(&A, r, c, invert, S, stack, local)) return 1;
    *columns = list;
    return 0;
}

// Mode 2: the kept solution and column list fit the constraints and name
// free control points of the net.
bool kept_solution_fits(const RealMatrix *S, const long *list, long rows, const long *rowFree,
                        const long *colFree, long N, long M) {
    // In the kept matrix m runs over the constraint rows and n over the moved control points,
    // which is why n bounds the walk through list.
    if (!list || !S || S->kind != KW_MATRIX_FULL || !S->rows || S->m != rows - 1 || S->n < 0)
        return false;
    for (long a = 0; a <= S->n; ++a) {
        // The range test has to come first, as the next line uses the quotient and remainder as
        // indices into the flags.
        if (list[a] < 0 || list[a] > (N + 1) * (M + 1) - 1) return false;
        if (rowFree[list[a] / (M + 1)] != 1 || colFree[list[a] % (M + 1)] != 1) return false;
    }
    return true;
}

// Mode 1 builds the solution and leaves it in S and *columns; mode 2 applies that pair to new
// delta vectors without another inversion. Both modes then move the control points through the
// same final step.
short solve(Surface *s, const SurfaceConstraints &cs, long *rowFree, long *colFree, short mode,
            RealMatrix *S, long **columns, MatrixInverter invert, bool refuse_excess,
            short *solved, AllocationStack *stack, const char *name) {
    if (cs.nu < 0 || cs.nv < 0 || cs.n < 0 || !columns) return fail(KW_ERR_ARGUMENT, name);
    const KnotVector *U = s->uknt, *V = s->vknt;
    if (cs.u[0] < U->U[0] || cs.u[cs.nu] > U->U[U->m] || cs.v[0] < V->U[0] ||
        cs.v[cs.nv] > V->U[V->m])
        return fail(KW_ERR_PARAMETER, name);
    if (mode != 1 && mode != 2) return fail(KW_ERR_OPTION, name);
    const long N = s->net->n, M = s->net->m;
    long rows = 0;
    if (check_lists(cs, rowFree, colFree, N, M, mode, &rows, name)) return 1;
    LocalStack local;
    if (mode == 1) {
        bool refused = false;
        if (build_solution(s, cs, rowFree, colFree, rows, invert, refuse_excess, &refused, S,
                           columns, stack, local, name))
            return 1;
        // Only a caller that allows refusal gets here, and it supplies a non-null solved. No
        // control point has been moved yet, so the caller can insert knots and try again.
        if (refused) {
            *solved = 0;
            return 0;
        }
    } else if (!kept_solution_fits(S, *columns, rows, rowFree, colFree, N, M)) {
        return fail(KW_ERR_ARGUMENT, name);
    }
    // A 2-D surface stays 2-D.
    const bool flat = is_absent_z(s->net->Pw[0][0].wz);
    // Read only now, because in mode 1 build_solution has just replaced *columns.
    const long *list = *columns;
    return apply_solution(S, cs.delta, cs.last, cs.n, local, [&](long a, const Point &d) {
        if (solved) *solved = 1;
        shift_control_point(s->net->Pw[list[a] / (M + 1)][list[a] % (M + 1)], d, flat);
    });
}

}  // namespace

extern "C" {

// Has no solved flag, since an excess of rows is never refused here. To reuse a result, pass the
// same solution and columns back with mode 2.
short N_shasca(Surface *surface, double *u, double *v, long nu, long nv, long *iu, long *iv,
               long n, long *rowFree, long *colFree, Point **delta, long **orderU, long **orderV,
               long *last, short mode, RealMatrix *solution, long **columns,
               AllocationStack *stack) {
    const SurfaceConstraints cs{u, v, nu, nv, iu, iv, n, delta, orderU, orderV, last};
    return solve(surface, cs, rowFree, colFree, mode, solution, columns, M_rmaivs, false,
                 nullptr, stack, "N_SHASCA");
}

short N_shascd(Surface *surface, double *u, double *v, long nu, long nv, long *iu, long *iv,
               long n, long *rowFree, long *colFree, Point **delta, long **orderU, long **orderV,
               long *last, short mode, RealMatrix *solution, long **columns, short *solved,
               AllocationStack *stack) {
    // A return of 0 does not prove that the surface moved, so the caller must also look at
    // *solved, and the pointer is therefore mandatory.
    if (!solved) return fail(KW_ERR_ARGUMENT, "N_SHASCD");
    const SurfaceConstraints cs{u, v, nu, nv, iu, iv, n, delta, orderU, orderV, last};
    return solve(surface, cs, rowFree, colFree, mode, solution, columns, M_rmaivp, true, solved,
                 stack, "N_SHASCD");
}

}  // extern "C"
