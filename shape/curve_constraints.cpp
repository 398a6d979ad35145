// The curve constraint solver: moves the free control points of a curve so
// that its points and derivatives at given parameters change by given
// vectors, by the exact, minimum-norm or least-squares solution of the
// constraint matrix. Mode 1 builds and keeps the solution matrix; mode 2
// applies a kept one to new displacements.
#include <algorithm>

#include "core/arith_inline.h"
#include "shape/constraint_solve.h"

namespace {

using namespace knotwork::detail;

// The constraints of one call.
struct Constraints {
    double *u;
    long n;
    Point **delta;
    long **order;
    long *last;
};

// Checks what mode 2 would otherwise read unchecked: flags 0 or 1 only,
// non-negative constraint counts, and (mode 1) orders within 0 up to the
// highest order listed at their parameter. *rows = the number of rows.
short check_lists(const Constraints &cs, const long *free, long N, short mode, long *rows,
                  const char *name) {
    for (long j = 0; j <= N; ++j)
        if (free[j] != 0 && free[j] != 1) return fail(KW_ERR_ARGUMENT, name);
    *rows = 0;
    for (long i = 0; i <= cs.n; ++i) {
        const long last = cs.last[i];
        if (last < 0) return fail(KW_ERR_ARGUMENT, name);
        *rows += last + 1;
        if (mode != 1) continue;
        const long top = cs.order[i][last];
        for (long k = 0; k <= last; ++k)
            if (cs.order[i][k] < 0 || cs.order[i][k] > top) return fail(KW_ERR_ARGUMENT, name);
    }
    return 0;
}

// Mode 1: clears the uninfluenced flags, builds the constraint matrix and
// its solution matrix S. *refused = true (nothing built) when refuse_excess
// and the rows outnumber the free control points.
short build_solution(Curve *curve, const Constraints &cs, long *free, long rows,
                     bool refuse_excess, bool *refused, RealMatrix *S, AllocationStack *stack,
                     AllocationStack *local, const char *name) {
    const long N = curve->pol->n;
    const short p = curve->p;
    long *column = S_geti1d(N, local);
    if (!column) return 1;
    for (long j = 0; j <= N; ++j) column[j] = 0;
    for (long i = 0; i <= cs.n; ++i) {
        long s = 0;
        if (N_kntfsp(curve->knt, p, cs.u[i], KW_SIDE_RIGHT, &s)) return 1;
        for (long j = s - p; j <= s; ++j) column[j] = 1;
    }
    const long c = number_free_columns(free, column, N);
    const long r = rows - 1;
    *refused = refuse_excess && r > c;
    if (*refused) return 0;
    if (c < 0) return fail(KW_ERR_ARGUMENT, name);
    long kmax = 0;
    for (long i = 0; i <= cs.n; ++i) kmax = std::max(kmax, cs.order[i][cs.last[i]]);
    double **table = S_getr2d(kmax, p, local);
    if (!table) return 1;
    RealMatrix A;
    M_inirma(&A);
    if (M_getrma(&A, r, c, KW_MATRIX_FULL, r, local)) return 1;
    for (long row = 0; row <= r; ++row)
        for (long col = 0; col <= c; ++col) A.rows[row][col] = 0.0;
    long row = -1;
    for (long i = 0; i <= cs.n; ++i) {
        long s = 0;
        if (N_kntcad(curve, cs.u[i], KW_SIDE_RIGHT, cs.order[i][cs.last[i]], table, &s)) return 1;
        for (long k = 0; k <= cs.last[i]; ++k) {
            ++row;
            for (long l = 0; l <= p; ++l) {
                const long j = s - p + l;
                if (free[j] == 1) A.rows[row][column[j]] = table[cs.order[i][k]][l];
            }
        }
    }
    return solution_matrix(&A, r, c, M_rmaivp, S, stack, local);
}

// The solver of both routines; refuse_excess: report through *solved
// instead of solving by least squares when the rows outnumber the free
// control points.
short solve(Curve *curve, const Constraints &cs, long *free, short mode, RealMatrix *S,
            bool refuse_excess, short *solved, AllocationStack *stack, const char *name) {
    if (cs.n < 0) return fail(KW_ERR_ARGUMENT, name);
    long N, m;
    ControlPoint *P;
    short p;
    double *U;
    U_curbre(curve, &N, &P, &p, &m, &U);
    if (cs.u[0] < U[0] || cs.u[cs.n] > U[m]) return fail(KW_ERR_PARAMETER, name);
    const bool flat = U_iscur3(curve) == 0;
    if (mode != 1 && mode != 2) return fail(KW_ERR_OPTION, name);
    long rows = 0;
    if (check_lists(cs, free, N, mode, &rows, name)) return 1;
    LocalStack local;
    if (mode == 1) {
        bool refused = false;
        if (build_solution(curve, cs, free, rows, refuse_excess, &refused, S, stack, local,
                           name))
            return 1;
        if (refused) {
            *solved = 0;
            return 0;
        }
    } else {
        long count = 0;
        for (long j = 0; j <= N; ++j) count += free[j];
        if (!solution_fits(S, rows - 1, count - 1)) return fail(KW_ERR_ARGUMENT, name);
    }
    // The free control points in increasing index order are the rows of S.
    long j = 0;
    return apply_solution(S, cs.delta, cs.last, cs.n, local, [&](long, const Point &d) {
        while (free[j] != 1) ++j;
        shift_control_point(P[j++], d, flat);
        if (solved) *solved = 1;
    });
}

}  // namespace

extern "C" {

short N_shacca(Curve *curve, double *u, long n, long *free, Point **delta, long **order,
               long *last, short mode, RealMatrix *solution, AllocationStack *stack) {
    return solve(curve, Constraints{u, n, delta, order, last}, free, mode, solution, false,
                 nullptr, stack, "N_SHACCA");
}

short N_shaccb(Curve *curve, double *u, long n, long *free, Point **delta, long **order,
               long *last, short mode, RealMatrix *solution, short *solved,
               AllocationStack *stack) {
    if (!solved) return fail(KW_ERR_ARGUMENT, "N_SHACCB");
    return solve(curve, Constraints{u, n, delta, order, last}, free, mode, solution, true, solved,
                 stack, "N_SHACCB");
}

}  // extern "C"
