// Parametric spline entities (112, 114): one power-form polynomial per
// segment or patch in the local parameter, converted exactly to Bezier form
// (the power-to-Bezier matrix) and laid side by side with C0 knots, in the
// lowest degree (at most 3) that carries every non-zero coefficient.
#include <climits>

#include "core/internal.h"

namespace {

using namespace knotwork::detail;

constexpr const char *k112 = "N_IGS112";
constexpr const char *k114 = "N_IGS114";
constexpr long kTerms = 4;  // powers 0..3 of each coordinate

// The highest power (3 or 2) with a non-zero coefficient for which
// `nonzero(k)` answers true, else 1.
template <class NonZero>
short lowest_degree(NonZero nonzero) {
    for (short k = 3; k >= 2; --k)
        if (nonzero(k)) return k;
    return 1;
}

// count * p + extra fits a long (count >= 1, p <= 3).
bool fits(long count, long p, long extra) { return count <= (LONG_MAX - extra) / p; }

// The p+1 knots of a break point after the first: p copies, written at U[at..].
void repeat(double *U, long at, long copies, double t) {
    for (long r = 0; r < copies; ++r) U[at + r] = t;
}

}  // namespace

extern "C" {

short N_igs112(long N, double *T, double (*coef)[3][4], Curve *out, AllocationStack *stack) {
    // Sizes for the highest degree: (N + 1) 3 + 2 knots.
    if (N < 1 || !fits(N + 1, 3, 2)) return fail(KW_ERR_ARGUMENT, k112);
    for (long s = 0; s < N; ++s)
        if (!(T[s] < T[s + 1])) return fail(KW_ERR_CURVE_DEF, k112);
    const short p = lowest_degree([&](short k) {
        for (long s = 0; s < N; ++s)
            for (int c = 0; c < 3; ++c)
                if (coef[s][c][k] != 0.0) return true;
        return false;
    });
    bool planar = true;
    for (long s = 0; s < N; ++s)
        for (long k = 0; k < kTerms; ++k)
            if (coef[s][2][k] != 0.0) planar = false;
    if (U_curchk(out, N * p, p, (N + 1) * p + 1, k112, stack)) return 1;
    LocalStack local;
    RealMatrix Mx;
    M_inirma(&Mx);
    if (B_ipomat(p, &Mx, local)) return 1;
    ControlPoint *line = S_getc1d(p, local);
    if (!line) return 1;
    double *U = out->knt->U;
    repeat(U, 0, p + 1, T[0]);
    ControlPoint *P = out->pol->Pw;
    for (long s = 0; s < N; ++s) {
        const double h = T[s + 1] - T[s];
        double hk = 1.0;
        for (short k = 0; k <= p; ++k, hk *= h)
            line[k] = ControlPoint{hk * coef[s][0][k], hk * coef[s][1][k], hk * coef[s][2][k],
                                   KW_ABSENT_W};
        if (M_rmacpt(&Mx, line, P + s * p)) return 1;
        repeat(U, (s + 1) * p + 1, p, T[s + 1]);
    }
    U[(N + 1) * p + 1] = T[N];
    if (planar)
        for (long i = 0; i <= N * p; ++i) P[i].wz = KW_ABSENT_Z;
    return 0;
}

short N_igs114(long M, long N, double *TU, double *TV, double (**coef)[48], Surface *out,
               AllocationStack *stack) {
    // Sizes for the highest degrees: (3M + 1)(3N + 1) net points.
    if (M < 1 || N < 1 || !fits(M, 3, 4) || !fits(N, 3, 4) ||
        3 * M + 1 > LONG_MAX / (3 * N + 1))
        return fail(KW_ERR_ARGUMENT, k114);
    auto any = [&](auto term) {
        for (long i = 0; i < M; ++i)
            for (long j = 0; j < N; ++j)
                for (int c = 0; c < 3; ++c)
                    for (long a = 0; a < kTerms; ++a)
                        if (term(coef[i][j], c, a)) return true;
        return false;
    };
    const short p = lowest_degree([&](short k) {
        return any([k](const double *f, int c, long l) { return f[16 * c + 4 * l + k] != 0.0; });
    });
    const short q = lowest_degree([&](short l) {
        return any([l](const double *f, int c, long k) { return f[16 * c + 4 * l + k] != 0.0; });
    });
    if (U_surchk(out, M * p, N * q, p, q, M * p + p + 1, N * q + q + 1, k114, stack)) return 1;
    LocalStack local;
    RealMatrix Mu, Mv;
    M_inirma(&Mu);
    M_inirma(&Mv);
    if (B_ipomat(p, &Mu, local) || B_ipomat(q, &Mv, local)) return 1;
    ControlPoint **A = S_getc2d(p, q, local);
    if (!A) return 1;
    ControlPoint **Bz = S_getc2d(p, q, local);
    if (!Bz) return 1;
    double *U = out->uknt->U, *V = out->vknt->U;
    ControlPoint **P = out->net->Pw;
    repeat(U, 0, p + 1, TU[0]);
    repeat(V, 0, q + 1, TV[0]);
    for (long i = 0; i < M; ++i) {
        const double hu = TU[i + 1] - TU[i];
        repeat(U, (i + 1) * p + 1, p, TU[i + 1]);
        for (long j = 0; j < N; ++j) {
            if (i == 0) repeat(V, (j + 1) * q + 1, q, TV[j + 1]);
            const double hv = TV[j + 1] - TV[j];
            const double *f = coef[i][j];
            double hk = 1.0;
            for (short k = 0; k <= p; ++k, hk *= hu) {
                double hl = 1.0;
                for (short l = 0; l <= q; ++l, hl *= hv) {
                    const double s = hk * hl;
                    A[k][l] = ControlPoint{s * f[4 * l + k], s * f[16 + 4 * l + k],
                                           s * f[32 + 4 * l + k], KW_ABSENT_W};
                }
            }
            if (M_rmcprm(&Mu, A, &Mv, Bz)) return 1;
            for (short k = 0; k <= p; ++k)
                for (short l = 0; l <= q; ++l) P[i * p + k][j * q + l] = Bz[k][l];
        }
    }
    U[M * p + p + 1] = TU[M];
    V[N * q + q + 1] = TV[N];
    return 0;
}

}  // extern "C"
