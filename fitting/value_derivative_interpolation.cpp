// Interpolation of points together with a first derivative at every point
// by a quadratic or cubic with two control points per datum: the knots,
// and the banded system of value and derivative rows.
#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::CollocationBand;
using knotwork::detail::copy_knots;
using knotwork::detail::end_scale;
using knotwork::detail::fail;
using knotwork::detail::get_items;
using knotwork::detail::LocalStack;
using knotwork::detail::scaled;
using knotwork::detail::start_scale;

// The factors of the cubic rule, the doubles nearest 2/3 and 1/3.
constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kOneThird = 0.3333333333333333;

// Rows of the system for u[0..r] on knots for N = 2r + 1 (band 2p - 1):
// unit rows 0 and N, difference rows 1 and N-1, and for each inner u[k]
// the value row 2k and the derivative row 2k+1 of the functions of its
// span, which must be 2k + 2 (error 14 under name). The system is factored.
short factor_value_derivative_system(CollocationBand &band, KnotVector *knots, const double *u,
                                     long r, short p, const char *name, AllocationStack *own) {
    const long N = 2 * r + 1;
    double **T = S_getr2d(1, p, own);
    if (!T) return 1;
    if (band.open(N, 2 * p - 1, p, own)) return 1;
    band.unit(0);
    band.unit(N);
    band.difference(1, 0);
    band.difference(N - 1, N - 1);
    // Degree 2: the third function and its derivative vanish at the knot
    // u[k] itself, so only two entries are set.
    const long count = p == 3 ? 4 : 2;
    for (long k = 1; k <= r - 1; ++k) {
        long span = 0;
        if (N_kntadb(knots, p, u[k], KW_SIDE_RIGHT, 1, T, &span)) return 1;
        if (span != 2 * k + 2) return fail(KW_ERR_ARGUMENT, name);
        band.put(2 * k, span - p, T[0], count);
        band.put(2 * k + 1, span - p, T[1], count);
    }
    return M_ludcmp(band.matrix());
}

// R[0] = Q[0], R[1] = a D[0], R[2k] = Q[k] and R[2k+1] = D[k] for the
// inner data, R[N-1] = b D[r], R[N] = Q[r]; solved into the curve.
template <class T>
short solve_value_derivative(CollocationBand &band, const void *data, const void *derivatives,
                             long r, short type, Curve *C, AllocationStack *own) {
    const T *Q = static_cast<const T *>(data);
    const T *D = static_cast<const T *>(derivatives);
    const long N = 2 * r + 1;
    T *R = get_items(N, own, Q);
    if (!R) return 1;
    R[0] = Q[0];
    R[1] = scaled(start_scale(C->knt, C->p), D[0]);
    for (long k = 1; k <= r - 1; ++k) {
        R[2 * k] = Q[k];
        R[2 * k + 1] = D[k];
    }
    R[N - 1] = scaled(end_scale(C->knt, N, C->p), D[r]);
    R[N] = Q[r];
    return M_forbac(band.matrix(), R, type, C->pol->Pw, own);
}

}  // namespace

void N_fitkad(double *u, long r, short p, KnotVector *knots) {
    if (r < 0) return;
    const long N = 2 * r + 1;
    double *U = knots->U;
    for (long i = 0; i <= p; ++i) {
        U[i] = u[0];
        U[N + 1 + i] = u[r];
    }
    if (p == 2 && r >= 1) {
        U[3] = (u[0] + u[1]) / 2;
        for (long k = 1; k <= r - 1; ++k) {
            U[2 * k + 2] = u[k];
            U[2 * k + 3] = (u[k] + u[k + 1]) / 2;
        }
    } else if (p == 3 && r > 1) {
        U[4] = (u[0] + u[1]) / 2;
        U[N] = (u[r - 1] + u[r]) / 2;
        for (long k = 1; k <= r - 2; ++k) {
            U[2 * k + 3] = kTwoThirds * u[k] + kOneThird * u[k + 1];
            U[2 * k + 4] = kOneThird * u[k] + kTwoThirds * u[k + 1];
        }
    }
    U_defknt(knots, N + p + 1);
}

short N_fitcfd(Point *Q, Point *D, long r, short p, short scale, short method, Curve *C,
               AllocationStack *stack) {
    static const char *const name = "N_FITCFD";
    if (p != 2 && p != 3) return fail(KW_ERR_DEGREE, name);
    if (r < 1) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    const long N = 2 * r + 1;
    if (U_curchk(C, N, p, N + p + 1, name, stack)) return 1;
    double *u = S_getr1d(r, own);
    if (!u) return 1;
    if (N_fitcpa(Q, r, KW_DATA_POINTS, method, u)) return 1;
    N_fitkad(u, r, p, C->knt);
    CollocationBand band;
    if (factor_value_derivative_system(band, C->knt, u, r, p, name, own)) return 1;
    if (scale == 1) {
        // Each derivative keeps its direction and gets the polyline's
        // length (the parameters span [0, 1]).
        double L = 0.0;
        G_dispol(Q, r, &L);
        for (long k = 0; k <= r; ++k) {
            if (G_vecnip(&D[k])) return 1;
            G_vecsca(D[k], L, &D[k]);
        }
    }
    return solve_value_derivative<Point>(band, Q, D, r, KW_DATA_POINTS, C, own);
}

short N_fitcfu(void *Q, void *D, long r, short type, double *u, KnotVector *knots, short p,
               Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITCFU";
    if (p != 2 && p != 3) return fail(KW_ERR_DEGREE, name);
    if (knots->m != 2 * r + p + 2) return fail(KW_ERR_ARGUMENT, name);
    if (r < 1) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    const long N = 2 * r + 1;
    if (U_curchk(C, N, p, N + p + 1, name, stack)) return 1;
    copy_knots(knots, C->knt);
    CollocationBand band;
    if (factor_value_derivative_system(band, C->knt, u, r, p, name, own)) return 1;
    if (type == KW_DATA_POINTS) return solve_value_derivative<Point>(band, Q, D, r, type, C, own);
    if (type == KW_DATA_CONTROL_POINTS)
        return solve_value_derivative<ControlPoint>(band, Q, D, r, type, C, own);
    return fail(KW_ERR_OPTION, name);
}
