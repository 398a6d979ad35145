// Two direct cubic constructions: the cubic spline whose inner knots are
// the data parameters, with given end derivatives (a tridiagonal system
// eliminated without pivoting), and the cubic Bezier segment of Hermite
// data.
#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::times;

// The double nearest 1/3, as the segment's inner points are formed with it.
constexpr double kThird = 0.3333333333333333;

}  // namespace

short N_fitcsp(Point *Q, long n, Point D0, Point Dn, short method, Curve *C,
               AllocationStack *stack) {
    static const char *const name = "N_FITCSP";
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    const long N = n + 2;
    if (U_curchk(C, N, 3, n + 6, name, stack)) return 1;
    double *u = S_getr1d(n, own);
    Point *P = u ? S_getp1d(N, own) : nullptr;
    double *g = P ? S_getr1d(n, own) : nullptr;
    if (!g) return 1;
    if (N_fitcpa(Q, n, KW_DATA_POINTS, method, u)) return 1;
    // Repeated parameters would repeat knots and shift the spans below.
    for (long k = 1; k <= n; ++k)
        if (!(u[k] > u[k - 1])) return fail(KW_ERR_NUMERIC, name);
    double *U = C->knt->U;
    for (int i = 0; i <= 3; ++i) {
        U[i] = 0.0;
        U[N + 1 + i] = 1.0;
    }
    for (long k = 1; k <= n - 1; ++k) U[k + 3] = u[k];
    P[0] = Q[0];
    P[1] = combine(1.0, Q[0], U[4] / 3.0, D0);
    P[N] = Q[n];
    P[N - 1] = combine(1.0, Q[n], (U[N] - 1.0) / 3.0, Dn);
    if (n >= 2) {
        // b[0..2] at the knot u_k: the coefficients of P_k, P_k+1, P_k+2 in
        // the equation of Q_k (the fourth value vanishes there).
        double b[4];
        long span = 0;
        auto at = [&](long k) { return N_kntalb(C->knt, 3, u[k], KW_SIDE_RIGHT, b, &span); };
        auto reciprocal = [&](double d, double &r) {
            if (division_unsafe(1.0, d)) return false;
            r = 1.0 / d;
            return true;
        };
        double r = 0.0;
        if (at(1)) return 1;
        if (n == 2) {
            if (!reciprocal(b[1], r)) return fail(KW_ERR_NUMERIC, name);
            Point s = combine(1.0, Q[1], -b[0], P[1]);
            P[2] = times(r, combine(1.0, s, -b[2], P[3]));
        } else {
            double d = b[1];
            if (!reciprocal(d, r)) return fail(KW_ERR_NUMERIC, name);
            P[2] = times(r, combine(1.0, Q[1], -b[0], P[1]));
            for (long i = 3; i <= n; ++i) {
                g[i] = b[2] * r;
                if (at(i - 1)) return 1;
                d = b[1] - b[0] * g[i];
                if (!reciprocal(d, r)) return fail(KW_ERR_NUMERIC, name);
                Point s = combine(1.0, Q[i - 1], -b[0], P[i - 1]);
                if (i == n) s = combine(1.0, s, -b[2], P[n + 1]);
                P[i] = times(r, s);
            }
            for (long i = n - 1; i >= 2; --i) P[i] = combine(1.0, P[i], -g[i + 1], P[i + 1]);
        }
    }
    for (long i = 0; i <= N; ++i) A_poicpt(P[i], &C->pol->Pw[i]);
    return 0;
}

short N_fither(Point A, Point B, Point TA, Point TB, Curve *C, AllocationStack *stack) {
    if (U_curchk(C, 3, 3, 7, "N_FITHER", stack)) return 1;
    for (int i = 0; i <= 7; ++i) C->knt->U[i] = i < 4 ? 0.0 : 1.0;
    A_poicpt(A, &C->pol->Pw[0]);
    A_poicpt(combine(1.0, A, kThird, TA), &C->pol->Pw[1]);
    A_poicpt(combine(1.0, B, -kThird, TB), &C->pol->Pw[2]);
    A_poicpt(B, &C->pol->Pw[3]);
    return 0;
}
