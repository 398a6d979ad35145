// Points and derivatives of curves, Euclidean and homogeneous. N_curevn
// and N_curder sit in every host's inner loop: they allocate nothing and
// keep all their work in fixed arrays in the frame.
#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

const ControlPoint kZeroSum = {0.0, 0.0, 0.0, 0.0};

// The point at u of a curve whose parameter, shape and degree are checked.
template <int P>
KW_HOT short curve_point(const Curve *curve, int p_runtime, double u, short side, Point *out) {
    const int p = degree_of<P>(p_runtime);
    double N[kBasisSlots];
    long s = 0;
    if (basis_at_t<P>(curve->knt, p, u, side, N, &s)) return 1;
    *out = euclid(weighted_sum_t<P < 0 ? -1 : P + 1>(curve->pol->Pw + (s - p), 1, N, p + 1));
    return 0;
}

// D[0..k] at u of a curve whose parameter, order, shape, degree and side
// are checked.
template <int P>
KW_KERNEL void curve_derivatives(const Curve *curve, int p_runtime, double u, short side, int k,
                                 Point *D) {
    const int p = degree_of<P>(p_runtime);
    const KnotVector *knots = curve->knt;
    const long s = find_span(knots->U, knots->m, p, u, side);
    DerivativeRows Nd;
    derivative_rows_t<P>(knots->U, s, p, u, k, Nd);
    const ControlPoint *Pw = curve->pol->Pw + (s - p);
    if (!is_absent_w(curve->pol->Pw[0].w)) {
        // Derivatives of the rational basis R_j = w_j N_j / W by the
        // quotient rule, from the derivatives W[r] of the weight function.
        double w[kBasisSlots];
        double W[kMaxOrder + 1] = {};
        KW_UNROLL
        for (int j = 0; j <= p; ++j) w[j] = weight_of(Pw[j]);
        for (int r = 0; r <= k; ++r) {
            double sum = 0.0;
            KW_UNROLL
            for (int j = 0; j <= p; ++j) sum += w[j] * Nd[r][j];
            W[r] = sum;
        }
        rational_quotient<P>(Nd, Nd, w, W, kBinomials.c, k, p);
    }
    PointPack E[P >= 0 ? P + 1 : kBasisSlots];
    KW_UNROLL
    for (int j = 0; j <= p; ++j) E[j] = pack_euclid(Pw[j]);
    KW_UNROLL
    for (int r = 0; r <= kMaxOrder; ++r) {
        if (r > k) break;
        PointPack sum = pack_zero();
        KW_UNROLL
        for (int j = 0; j <= p; ++j) sum = pack_add(sum, Nd[r][j], E[j]);
        D[r] = pack_point(sum);
    }
}

}  // namespace

extern "C" {

short N_curevn(Curve *curve, double u, short side, Point *out) {
    if (!param_in_range(curve->knt, u)) return fail(KW_ERR_PARAMETER, "N_CUREVN");
    if (check_curve_shape(curve, "N_CUREVN")) return 1;
    const int p = curve->p;
    return by_degree(p, [&](auto tag) {
        return curve_point<decltype(tag)::value>(curve, p, u, side, out);
    });
}

short N_curder(Curve *curve, double u, short side, long k, Point *D) {
    if (!param_in_range(curve->knt, u)) return fail(KW_ERR_PARAMETER, "N_CURDER");
    if (k > kMaxOrder) return fail(KW_ERR_ORDER, "N_CURDER");
    if (k < 0) return fail(KW_ERR_ARGUMENT, "N_CURDER");
    if (check_curve_shape(curve, "N_CURDER")) return 1;
    if (!side_valid(side)) return fail(KW_ERR_OPTION, "N_KNTFSP");
    const int p = curve->p;
    by_degree(p, [&](auto tag) {
        curve_derivatives<decltype(tag)::value>(curve, p, u, side, static_cast<int>(k), D);
    });
    return 0;
}

short N_curevr(Curve *curve, double u, short side, ControlPoint *out) {
    return with_basis_row(curve, u, side, "N_CUREVR", [&](const double *N, long s) {
        const ControlPoint *P = curve->pol->Pw + (s - curve->p);
        ControlPoint sum = kZeroSum;
        for (int i = 0; i <= curve->p; ++i) update(N[i], P[i], sum);
        *out = sum;
    });
}

short N_currdr(Curve *curve, double u, short side, long k, ControlPoint *D) {
    return with_basis_derivatives(curve, u, side, k, "N_CURRDR", [&](double **Nd, long s) {
        const ControlPoint *P = curve->pol->Pw + (s - curve->p);
        for (long r = 0; r <= k; ++r) {
            ControlPoint sum = kZeroSum;
            for (int i = 0; i <= curve->p; ++i) update(Nd[r][i], P[i], sum);
            D[r] = sum;
        }
    });
}

}  // extern "C"
