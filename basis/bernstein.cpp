// Bernstein polynomials and the point evaluators of Bezier curves,
// functions, patches and surface functions on [0, 1].
#include "basis/bezier_internal.h"
#include "core/arith_inline.h"

namespace {

using knotwork::detail::LocalStack;
using knotwork::detail::fail;

// A parameter of a Bezier piece: inside [0, 1] (a NaN is refused too).
inline bool in_unit_interval(double t) { return t >= 0.0 && t <= 1.0; }

// The Bernstein sums of a patch or surface function: N at u and M at v on
// the routine's own stack, then body(N, M).
template <class Body>
short with_patch_bases(short p, short q, double u, double v, Body body) {
    LocalStack stack;
    double *N = S_getr1d(p, stack);
    if (N == nullptr) return 1;
    double *M = S_getr1d(q, stack);
    if (M == nullptr) return 1;
    if (B_allber(p, u, N) != 0 || B_allber(q, v, M) != 0) return 1;
    body(N, M);
    return 0;
}

// The same for one direction: N at t, then body(N).
template <class Body>
short with_curve_basis(short p, double t, Body body) {
    LocalStack stack;
    double *N = S_getr1d(p, stack);
    if (N == nullptr) return 1;
    if (B_allber(p, t, N) != 0) return 1;
    body(N);
    return 0;
}

}  // namespace

extern "C" {

short B_allber(short p, double t, double *N) {
    if (!in_unit_interval(t)) return fail(6, "B_ALLBER");
    if (p < 0) return 0;  // no values to write
    if (t == 0.0 || t == 1.0) {
        for (short i = 0; i <= p; ++i) N[i] = 0.0;
        N[t == 0.0 ? 0 : p] = 1.0;
        return 0;
    }
    // Raise the degree one step at a time: after step i, N[0..i] holds the
    // Bernstein values of degree i.
    const double s = 1.0 - t;
    N[0] = 1.0;
    for (short i = 1; i <= p; ++i) {
        double saved = 0.0;
        for (short j = 0; j < i; ++j) {
            const double temp = N[j];
            N[j] = saved + s * temp;
            saved = t * temp;
        }
        N[i] = saved;
    }
    return 0;
}

short B_bernst(short p, long i, double t, double *value) {
    if (i < 0 || i > p) return fail(7, "B_BERNST");
    if (!in_unit_interval(t)) return fail(6, "B_BERNST");
    if (t == 0.0) {
        *value = (i == 0) ? 1.0 : 0.0;
        return 0;
    }
    if (t == 1.0) {
        *value = (i == p) ? 1.0 : 0.0;
        return 0;
    }
    LocalStack stack;
    double *w = S_getr1d(p, stack);
    if (w == nullptr) return 1;
    for (short j = 0; j <= p; ++j) w[j] = 0.0;
    w[p - i] = 1.0;
    const double s = 1.0 - t;
    for (short k = 1; k <= p; ++k) {
        for (short j = p; j >= k; --j) w[j] = s * w[j] + t * w[j - 1];
    }
    *value = w[p];
    return 0;
}

short B_curevn(ControlPoint *P, short p, double t, Point *out) {
    return with_curve_basis(p, t, [&](const double *N) {
        ControlPoint sum = CZERO;
        for (short i = 0; i <= p; ++i) knotwork::detail::update(N[i], P[i], sum);
        *out = knotwork::detail::euclid(sum);
    });
}

short B_cfnevn(double *c, short p, double t, double *out) {
    return with_curve_basis(p, t, [&](const double *N) {
        double sum = 0.0;
        for (short i = 0; i <= p; ++i) sum += N[i] * c[i];
        *out = sum;
    });
}

short B_surevn(ControlPoint **P, short p, short q, double u, double v, Point *out) {
    return with_patch_bases(p, q, u, v, [&](const double *N, const double *M) {
        ControlPoint sum = CZERO;
        for (short i = 0; i <= p; ++i) {
            for (short j = 0; j <= q; ++j) knotwork::detail::update(N[i] * M[j], P[i][j], sum);
        }
        *out = knotwork::detail::euclid(sum);
    });
}

short B_sfnevn(double **c, short p, short q, double u, double v, double *out) {
    return with_patch_bases(p, q, u, v, [&](const double *N, const double *M) {
        double sum = 0.0;
        for (short i = 0; i <= p; ++i) {
            for (short j = 0; j <= q; ++j) sum += N[i] * M[j] * c[i][j];
        }
        *out = sum;
    });
}

}  // extern "C"
