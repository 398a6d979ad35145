// Global interpolation of points, control points and scalar values by
// solving the banded collocation system: the end rows are unit rows, the
// inner rows the basis values at the data parameters.
#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::collocation_band_width;
using knotwork::detail::CollocationBand;
using knotwork::detail::copy_knots;
using knotwork::detail::degree_unusable;
using knotwork::detail::factor_collocation;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::prepare_point_fit;

// The shared road of the curve interpolators once the result holds its
// knots: p = 1 copies the data, otherwise the system is solved.
short interpolate_curve(void *Q, long n, short type, const double *u, short p, long bw, Curve *C,
                        const char *name, AllocationStack *own) {
    ControlPoint *P = C->pol->Pw;
    if (p == 1) {
        if (type == KW_DATA_CONTROL_POINTS) {
            const ControlPoint *R = static_cast<const ControlPoint *>(Q);
            for (long i = 0; i <= n; ++i) A_initcp(R[i], &P[i]);
        } else if (type == KW_DATA_POINTS) {
            const Point *R = static_cast<const Point *>(Q);
            for (long i = 0; i <= n; ++i) A_poicpt(R[i], &P[i]);
        } else {
            return fail(KW_ERR_OPTION, name);
        }
        return 0;
    }
    CollocationBand band;
    if (factor_collocation(band, C->knt, u, n, p, bw, name, own)) return 1;
    return M_forbac(band.matrix(), Q, type, P, own);
}

// The same for scalar values into a function's coefficients.
short interpolate_function(double *v, long n, const double *u, short p, CurveFunction *f,
                           const char *name, AllocationStack *own) {
    double *c = f->cvl->f;
    if (p == 1) {
        for (long i = 0; i <= n; ++i) c[i] = v[i];
        return 0;
    }
    CollocationBand band;
    if (factor_collocation(band, f->knt, u, n, p, 2 * p - 1, name, own)) return 1;
    return M_rafoba(band.matrix(), v, c);
}

// The scalar interpolators: parameters from the caller (u) or by the
// method, knots by averaging.
short fit_function(double *v, long n, short p, short method, double *given, CurveFunction *f,
                   const char *name, AllocationStack *stack) {
    if (n < p) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    if (U_cfnchk(f, n, p, n + p + 1, name, stack)) return 1;
    double *u = given;
    if (!u) {
        u = S_getr1d(n, own);
        if (!u) return 1;
        if (N_fitfpa(v, n, method, u)) return 1;
    }
    N_fitkni(u, n, p, f->knt);
    return interpolate_function(v, n, u, p, f, name, own);
}

}  // namespace

short N_fitgci(Point *Q, long n, short p, short method, Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITGCI";
    if (n < p) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    double *u = prepare_point_fit(Q, n, p, n, method, C, name, stack, own);
    if (!u) return 1;
    N_fitkni(u, n, p, C->knt);
    return interpolate_curve(Q, n, KW_DATA_POINTS, u, p, collocation_band_width(n, p, false), C,
                             name, own);
}

short N_fitciu(void *Q, long n, short type, double *u, KnotVector *knots, short p, Curve *C,
               AllocationStack *stack) {
    static const char *const name = "N_FITCIU";
    if (knots->m != n + p + 1) return fail(KW_ERR_ARGUMENT, name);
    if (n < p) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    if (U_curchk(C, n, p, n + p + 1, name, stack)) return 1;
    copy_knots(knots, C->knt);
    return interpolate_curve(Q, n, type, u, p, collocation_band_width(n, p, true), C, name, own);
}

short N_fitgfi(double *v, long n, short p, short method, CurveFunction *f, AllocationStack *stack) {
    return fit_function(v, n, p, method, nullptr, f, "N_FITGFI", stack);
}

short N_fitgfu(double *v, long n, short p, double *u, CurveFunction *f, AllocationStack *stack) {
    return fit_function(v, n, p, 0, u, f, "N_FITGFU", stack);
}
