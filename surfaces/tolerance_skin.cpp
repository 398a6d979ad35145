// The measuring step of the skin within a tolerance: for one inner
// section, its parameter across the skin is re-estimated by projecting the
// section's points at its Greville abscissae onto the skin's iso-curves
// across, and a bound of its deviation from the skin's iso-curve at that
// parameter (the spline of the control-point distances) is written into
// the error grid at the section's data parameters.
#include <algorithm>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

}  // namespace

extern "C" {

short N_ascici(Surface *S, Curve *R, short sectionDirection, double t0, double eps1, double eps2,
               double *vl, long mSec, double **E, long i, double *tOut, double *errOut) {
    static const char *const name = "N_ASCICI";
    LocalStack own;
    long n = 0, m = 0, mu = 0, mv = 0;
    U_surind(S, &n, &m, &mu, &mv);
    long nc = 0, mc = 0;
    short pc = 0;
    ControlPoint *Pw = nullptr;
    double *U = nullptr;
    U_curbre(R, &nc, &Pw, &pc, &mc, &U);
    if (sectionDirection != 1 && sectionDirection != 2) return fail(KW_ERR_OPTION, name);
    const bool along_v = sectionDirection == 2;
    if ((along_v && (nc != m || mc != mv)) || (!along_v && (nc != n || mc != mu)))
        return fail(KW_ERR_ARGUMENT, name);
    // The data points are the section's control points; E is written at
    // row (or column) i only.
    if (mSec != nc || i < 0) return fail(KW_ERR_ARGUMENT, name);

    double *g = S_getr1d(nc, own);
    double *d = g ? S_getr1d(nc, own) : nullptr;
    if (!d) return 1;
    g[0] = U[0];
    g[nc] = U[mc];
    for (long k = 1; k < nc; ++k) {
        double s = 0.0;
        for (long l = k + 1; l <= k + pc; ++l) s += U[l];
        g[k] = s / pc;
    }
    Curve work;
    U_inicur(&work);
    if (U_getcur(&work, std::max(n, m), std::max(S->p, S->q), std::max(mu, mv), own)) return 1;
    // The iso-curves across the skin run along u for sections along v.
    const short across = along_v ? 1 : 2;
    const short along = along_v ? 2 : 1;
    double sum = 0.0;
    for (long k = 0; k <= nc; ++k) {
        if (N_tooscx(S, g[k], across, &work, own)) return 1;
        Point P{0, 0, 0};
        if (N_curevn(R, g[k], 1, &P)) return 1;
        double u = 0.0;
        Point near{0, 0, 0};
        if (N_gprpin(&work, t0, eps1, eps2, &u, &near, P)) return 1;
        sum += u;
    }
    const double t = sum / (nc + 1);
    *tOut = t;
    U_defcur(&work, nc, pc, mc);
    if (N_tooscx(S, t, along, &work, own)) return 1;
    for (long k = 0; k <= nc; ++k) G_discpo(Pw[k], work.pol->Pw[k], &d[k]);
    CurveFunction f;
    U_inicfn(&f);
    if (U_makcf2(&f, d, nc, pc, work.knt->U, mc, own)) return 1;
    *errOut = -1.0;
    for (long j = 0; j <= mSec; ++j) {
        double e = 0.0;
        if (N_cfnevn(&f, vl[j], 1, &e)) return 1;
        (along_v ? E[i][j] : E[j][i]) = e;
        *errOut = std::max(*errOut, e);
    }
    return 0;
}

}  // extern "C"
