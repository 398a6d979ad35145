// Global interpolation of a rectangular grid of points, control points or
// scalar values by a tensor-product spline: every grid column is
// interpolated along u, then every row of the intermediate net along v.
// Each direction's banded collocation matrix is built and factored once
// and reused for all its lines.
#include <algorithm>

#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::copy_knots;
using knotwork::detail::CollocationBand;
using knotwork::detail::degree_unusable;
using knotwork::detail::factor_collocation;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// One direction of the tensor-product system: its parameters, knots,
// highest line index and degree.
struct GridDirection {
    KnotVector *knots;
    const double *params;
    long last;
    short degree;
};

// The two passes over a grid. The lines solver supplies copy_u() (the
// degree-1 u pass), column(A, j) (solve grid column j into the net) and
// row(A, i) (solve row i of the net in place).
template <class Lines>
short interpolate_grid(const GridDirection &u, const GridDirection &v, Lines &lines,
                       const char *name, AllocationStack *own) {
    if (u.degree == 1) {
        if (lines.copy_u()) return 1;
    } else {
        CollocationBand band;
        if (factor_collocation(band, u.knots, u.params, u.last, u.degree, 2 * u.degree - 1, name,
                               own))
            return 1;
        for (long j = 0; j <= v.last; ++j)
            if (lines.column(band.matrix(), j)) return 1;
    }
    if (v.degree == 1) return 0;
    CollocationBand band;
    if (factor_collocation(band, v.knots, v.params, v.last, v.degree, 2 * v.degree - 1, name, own))
        return 1;
    for (long i = 0; i <= u.last; ++i)
        if (lines.row(band.matrix(), i)) return 1;
    return 0;
}

// Point (kind 1) or ControlPoint (kind 2) grids into a control net, by
// the pre-factored line solve.
struct PointLines {
    void *grid;
    long n, m;
    short kind;
    ControlPoint **P;
    ControlPoint *line;
    const char *name;

    short copy_u() {
        if (kind == KW_DATA_CONTROL_POINTS) {
            ControlPoint **Q = static_cast<ControlPoint **>(grid);
            for (long i = 0; i <= n; ++i)
                for (long j = 0; j <= m; ++j) A_initcp(Q[i][j], &P[i][j]);
            return 0;
        }
        if (kind == KW_DATA_POINTS) {
            Point **Q = static_cast<Point **>(grid);
            for (long i = 0; i <= n; ++i)
                for (long j = 0; j <= m; ++j) A_poicpt(Q[i][j], &P[i][j]);
            return 0;
        }
        return fail(KW_ERR_OPTION, name);
    }
    short column(RealMatrix *A, long j) {
        if (N_fitcfs(grid, n, m, kind, j, KW_DIR_U, A, line)) return 1;
        for (long i = 0; i <= n; ++i) P[i][j] = line[i];
        return 0;
    }
    short row(RealMatrix *A, long i) {
        if (N_fitcfs(P, n, m, KW_DATA_CONTROL_POINTS, i, KW_DIR_V, A, line)) return 1;
        std::copy(line, line + m + 1, P[i]);
        return 0;
    }
};

// Scalar grids into a coefficient net, by M_rafoba.
struct ValueLines {
    double **values;
    long n, m;
    double **f;
    double *rhs;
    double *x;

    short copy_u() {
        for (long i = 0; i <= n; ++i) std::copy(values[i], values[i] + m + 1, f[i]);
        return 0;
    }
    short column(RealMatrix *A, long j) {
        for (long i = 0; i <= n; ++i) rhs[i] = values[i][j];
        if (M_rafoba(A, rhs, x)) return 1;
        for (long i = 0; i <= n; ++i) f[i][j] = x[i];
        return 0;
    }
    short row(RealMatrix *A, long i) {
        std::copy(f[i], f[i] + m + 1, rhs);
        if (M_rafoba(A, rhs, x)) return 1;
        std::copy(x, x + m + 1, f[i]);
        return 0;
    }
};

// The degree gate and the size test shared by the three routines.
short refuse_sizes(long n, long m, short p, short q, const char *name) {
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, name);
    if (n < p || m < q) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// Points or control points at the parameters, on the knots of the
// prepared surface.
short interpolate_points(void *grid, long n, long m, short kind, const double *uk,
                         const double *vl, Surface *out, const char *name, AllocationStack *own) {
    ControlPoint *line = S_getc1d(std::max(n, m), own);
    if (!line) return 1;
    PointLines lines{grid, n, m, kind, out->net->Pw, line, name};
    const short p = out->p;
    const short q = out->q;
    return interpolate_grid(GridDirection{out->uknt, uk, n, p}, GridDirection{out->vknt, vl, m, q},
                            lines, name, own);
}

}  // namespace

short N_fitgsi(Point **grid, long n, long m, short p, short q, short method, Surface *out,
               AllocationStack *stack) {
    static const char *const name = "N_FITGSI";
    if (refuse_sizes(n, m, p, q, name)) return 1;
    LocalStack own;
    if (U_surchk(out, n, m, p, q, n + p + 1, m + q + 1, name, stack)) return 1;
    double *uk = S_getr1d(n, own);
    double *vl = uk ? S_getr1d(m, own) : nullptr;
    if (!vl) return 1;
    if (N_fitspa(grid, n, m, KW_DATA_POINTS, method, uk, vl)) return 1;
    N_fitkni(uk, n, p, out->uknt);
    N_fitkni(vl, m, q, out->vknt);
    return interpolate_points(grid, n, m, KW_DATA_POINTS, uk, vl, out, name, own);
}

short N_fitsiu(void *grid, long n, long m, short kind, double *uk, double *vl, KnotVector *U,
               KnotVector *V, short p, short q, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_FITSIU";
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, name);
    const long mu = U->m;
    const long mv = V->m;
    if (mu != n + p + 1 || mv != m + q + 1 || n < p || m < q) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    if (U_surchk(out, n, m, p, q, mu, mv, name, stack)) return 1;
    // U and V may be the output's own knot vectors.
    if (U->U != out->uknt->U) copy_knots(U, out->uknt);
    if (V->U != out->vknt->U) copy_knots(V, out->vknt);
    return interpolate_points(grid, n, m, kind, uk, vl, out, name, own);
}

short N_fitsfi(double **values, long n, long m, short p, short q, double *uk, double *vl,
               SurfaceFunction *out, AllocationStack *stack) {
    static const char *const name = "N_FITSFI";
    if (refuse_sizes(n, m, p, q, name)) return 1;
    LocalStack own;
    if (U_sfnchk(out, n, m, p, q, n + p + 1, m + q + 1, name, stack)) return 1;
    N_fitkni(uk, n, p, out->uknt);
    N_fitkni(vl, m, q, out->vknt);
    double *rhs = S_getr1d(std::max(n, m), own);
    double *x = rhs ? S_getr1d(std::max(n, m), own) : nullptr;
    if (!x) return 1;
    ValueLines lines{values, n, m, out->svl->f, rhs, x};
    return interpolate_grid(GridDirection{out->uknt, uk, n, p}, GridDirection{out->vknt, vl, m, q},
                            lines, name, own);
}
