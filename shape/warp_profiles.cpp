// The bump profiles of the warps: a scalar B-spline of degree p on [0, 1]
// (or of degrees p, q on the unit square) with 2p + 1 coefficients, all 1
// but the middle one, on clamped knots with p + 1 equal spans. Mode 1 builds
// a profile, mode 2 sets the middle coefficient of an existing one.
#include "core/internal.h"

namespace {

using namespace knotwork::detail;

// The clamped knots of degree p with p + 1 equal spans on [0, 1], in
// U[0..3p+1].
void profile_knots(short p, double *U) {
    for (long i = 0; i <= p; ++i) {
        U[i] = 0.0;
        U[2 * p + 1 + i] = 1.0;
    }
    for (long i = 1; i <= p; ++i) U[p + i] = static_cast<double>(i) / (p + 1);
}

}  // namespace

extern "C" {

short N_shacrb(double value, short p, CurveFunction *profile, short mode, AllocationStack *stack) {
    static const char *const name = "N_SHACRB";
    if (mode == 2) {
        // Only a profile of this degree and layout has its middle at c[p].
        if (profile->cvl == nullptr || profile->p != p || p < 0 || profile->cvl->n != 2L * p)
            return fail(KW_ERR_ARGUMENT, name);
        profile->cvl->f[p] = value;
        return 0;
    }
    if (mode != 1) return fail(KW_ERR_OPTION, name);
    double *c = S_getr1d(2L * p, stack);
    double *U = c ? S_getr1d(3L * p + 1, stack) : nullptr;
    if (!U) return 1;
    for (long i = 0; i <= 2L * p; ++i) c[i] = 1.0;
    c[p] = value;
    profile_knots(p, U);
    return U_makcf2(profile, c, 2L * p, p, U, 3L * p + 1, stack);
}

short N_shasrb(double value, short p, short q, SurfaceFunction *profile, short mode,
               AllocationStack *stack) {
    static const char *const name = "N_SHASRB";
    if (mode == 2) {
        if (profile->svl == nullptr || profile->p != p || profile->q != q || p < 0 || q < 0 ||
            profile->svl->n != 2L * p || profile->svl->m != 2L * q)
            return fail(KW_ERR_ARGUMENT, name);
        profile->svl->f[p][q] = value;
        return 0;
    }
    if (mode != 1) return fail(KW_ERR_OPTION, name);
    double **c = S_getr2d(2L * p, 2L * q, stack);
    double *U = c ? S_getr1d(3L * p + 1, stack) : nullptr;
    double *V = U ? S_getr1d(3L * q + 1, stack) : nullptr;
    if (!V) return 1;
    for (long i = 0; i <= 2L * p; ++i)
        for (long j = 0; j <= 2L * q; ++j) c[i][j] = 1.0;
    c[p][q] = value;
    profile_knots(p, U);
    profile_knots(q, V);
    return U_maksf2(profile, c, 2L * p, 2L * q, p, q, U, V, 3L * p + 1, 3L * q + 1, stack);
}

}  // extern "C"
