// Mixed partial derivatives of the (p+1) x (q+1) basis functions of a
// surface that do not vanish at (u, v): tensor products of the two
// univariate bases, or the rational basis of a weighted net. Everything is
// kept in fixed tables in the frame, which is why orders stop at 5.
#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// The tensor-product table of a checked surface; P and Q fix the degrees
// at compile time (or -1).
template <int P, int Q>
KW_KERNEL short tensor_table(const Surface *surface, double u, double v, short sideU,
                             short sideV, short shape, long du, long dv, double ****out, long *su,
                             long *sv) {
    const int p = degree_of<P>(surface->p);
    const int q = degree_of<Q>(surface->q);
    DerivativeRows Nu;
    DerivativeRows Nv;
    if (surface_rows<P, Q>(surface, u, v, sideU, sideV, du, dv, Nu, Nv, su, sv)) return 1;
    for_each_order(shape, du, dv, [&](int k, int l) {
        double **block = out[k][l];
        KW_UNROLL
        for (int i = 0; i <= p; ++i) {
            const double a = Nu[k][i];
            double *row = block[i];
            KW_UNROLL
            for (int j = 0; j <= q; ++j) row[j] = a * Nv[l][j];
        }
    });
    return 0;
}

}  // namespace

extern "C" {

short N_kntabd(Surface *surface, double u, double v, short sideU, short sideV, short shape,
               long du, long dv, double ****out, long *su, long *sv) {
    if (check_surface_table(surface, u, v, du, dv, "N_KNTABD")) return 1;
    return by_degrees(surface->p, surface->q, [&](auto P, auto Q) {
        return tensor_table<decltype(P)::value, decltype(Q)::value>(surface, u, v, sideU, sideV,
                                                                    shape, du, dv, out, su, sv);
    });
}

short N_kntasd(Surface *surface, double u, double v, short sideU, short sideV, short shape,
               long du, long dv, double ****out, long *su, long *sv) {
    if (check_surface_table(surface, u, v, du, dv, "N_KNTASD")) return 1;
    const int p = surface->p;
    const int q = surface->q;
    DerivativeRows Nu;
    DerivativeRows Nv;
    long spanU = 0;
    long spanV = 0;
    if (surface_rows<-1, -1>(surface, u, v, sideU, sideV, du, dv, Nu, Nv, &spanU, &spanV))
        return 1;
    ControlPoint **net = surface->net->Pw;
    auto weight = [&](int i, int j) { return weight_of(net[spanU - p + i][spanV - q + j]); };
    // Mixed derivatives Aw[k][l] of the weight function at (u, v).
    double Aw[kMaxOrder + 1][kMaxOrder + 1];
    for (long l = 0; l <= dv; ++l) {
        double t[kBasisSlots];
        for (int i = 0; i <= p; ++i) {
            double sum = 0.0;
            for (int j = 0; j <= q; ++j) sum += weight(i, j) * Nv[l][j];
            t[i] = sum;
        }
        for (long k = 0; k <= du; ++k) {
            double sum = 0.0;
            for (int i = 0; i <= p; ++i) sum += t[i] * Nu[k][i];
            Aw[k][l] = sum;
        }
    }
    // Quotient rule for R_ij = w_ij N_i N_j / W, order by order: every term
    // read is of lower order and already written for this (i, j).
    const auto &B = kBinomials.c;
    const double inverse = 1.0 / Aw[0][0];
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            const double w = weight(i, j);
            for_each_order(shape, du, dv, [&](int k, int l) {
                double value = w * Nu[k][i] * Nv[l][j];
                for (int jj = 1; jj <= l; ++jj)
                    value -= B[l][jj] * Aw[0][jj] * out[k][l - jj][i][j];
                for (int ii = 1; ii <= k; ++ii) {
                    value -= B[k][ii] * Aw[ii][0] * out[k - ii][l][i][j];
                    double cross = 0.0;
                    for (int jj = 1; jj <= l; ++jj)
                        cross += B[l][jj] * Aw[ii][jj] * out[k - ii][l - jj][i][j];
                    value -= B[k][ii] * cross;
                }
                out[k][l][i][j] = value * inverse;
            });
        }
    }
    *su = spanU;
    *sv = spanV;
    return 0;
}

}  // extern "C"
