// Second-order surface queries: curvatures at a point, sampled bounds of
// the second partial derivatives of a surface, of its unit normal and of
// an offset, and the derivatives of a surface of the form S + f D.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/arith_inline.h"
#include "core/overflow_guard.h"
#include "queries/surface_support.h"

namespace {

using namespace knotwork::detail;

// The principal directions of curvature k: (du, dv) in the parameter plane
// and du S_u + dv S_v in space, both not yet normalised.
void principal_direction(double k, double E, double F, double G, double L, double M, double N,
                         const Point &Su, const Point &Sv, Point *param, Point *space) {
    const double a = L - k * E;
    const double b = M - k * F;
    const double c = N - k * G;
    // Of the two candidate solutions (-b, a) and (-c, b) the first is turned
    // to agree with the second before they are averaged.
    const double s = (b * (a + c) < 0.0) ? -1.0 : 1.0;
    const double du = -0.5 * (s * b + c);
    const double dv = 0.5 * (s * a + b);
    *param = Point{du, dv, 0.0};
    *space = combine(du, Su, dv, Sv);
}

// The principal curvatures k1 <= k2 at a point with first fundamental form
// E, F, G (given as E, F and det = E G - F^2) and second fundamental form L, M, N, and
// whether they form one double root (*count 1) or two (*count 2). The
// shape operator is written in an orthonormal frame of the tangent plane
// (u tangent first), where it is the symmetric matrix [w11 w12; w12 w22]:
// its eigenvalues are H -+ r with r = hypot((w11 - w22) / 2, w12), a
// distance that carries no cancellation, so that the split of the two
// curvatures is measured relative to their own size and not to a model
// length. The point is an umbilic when 4 r^2 <= ZDTL H^2 (the quadratic in
// k / H has a discriminant within ZDTL of zero) or when r is below the
// rounding level of the curvature, `noise`. The root of the smaller size
// is K / (the other root) with K = (L N - M^2) / det, so that kind 3 forms
// the Gaussian curvature kind 0 gives. Error 11 "N_SURCRV" for a quotient
// the overflow guard refuses.
short principal_curvatures(double E, double F, double det, double L, double M, double N,
                           double noise, double *k1, double *k2, long *count) {
    if (!(det > 0.0) || !(E > 0.0)) return fail(KW_ERR_NUMERIC, "N_SURCRV");
    const double root = std::sqrt(det);
    const double n12 = M * E - L * F;
    const double n22 = L * F * F - 2.0 * M * F * E + N * E * E;
    const double kn = L * N - M * M;
    if (division_unsafe(L, E) || division_unsafe(n12, E * root) ||
        division_unsafe(n22, E * det) || division_unsafe(kn, det))
        return fail(KW_ERR_NUMERIC, "N_SURCRV");
    const double w11 = L / E;
    const double w12 = n12 / (E * root);
    const double w22 = n22 / (E * det);
    const double H = 0.5 * (w11 + w22);
    const double r = std::hypot(0.5 * (w11 - w22), w12);
    if (!std::isfinite(H) || !std::isfinite(r)) return fail(KW_ERR_NUMERIC, "N_SURCRV");
    if (4.0 * r * r <= ZDTL * H * H || r <= noise) {
        *k1 = *k2 = H;
        *count = 1;
        return 0;
    }
    const double big = H + std::copysign(r, H);
    const double small = kn / det / big;
    *k1 = std::fmin(big, small);
    *k2 = std::fmax(big, small);
    *count = 2;
    return 0;
}

// Sampled upper estimates over the Bezier patches of a surface: cu x cv =
// (factor p) x (factor q) sample intervals per patch of degrees (p, q);
// `quantities(patch, s, t, values)` writes three quantities at
// (s, t) and returns 0, 1 for a failure that ends the call, or 2 for a
// sample to skip. Samples on a boundary shared with the previous patch are
// taken once. Returns the status; the bounds are written on success.
template <class Quantities>
short sampled_bounds(Surface *surface, long factor, Quantities quantities, double *b0,
                     double *b1, double *b2) {
    LocalStack own;
    Surface ***patches = nullptr;
    long lastU = -1;
    long lastV = -1;
    if (N_toosdc(surface, &patches, &lastU, &lastV, own)) return 1;
    const long cu = factor * std::max<long>(surface->p, 1);
    const long cv = factor * std::max<long>(surface->q, 1);
    double *s = S_getr1d(cu, own);
    if (!s) return 1;
    double *t = S_getr1d(cv, own);
    if (!t) return 1;
    double bound[3] = {0.0, 0.0, 0.0};
    for (long a = 0; a <= lastU; ++a) {
        for (long b = 0; b <= lastV; ++b) {
            Surface *patch = patches[a][b];
            const double ua = patch->uknt->U[0], ub = patch->uknt->U[patch->uknt->m];
            const double va = patch->vknt->U[0], vb = patch->vknt->U[patch->vknt->m];
            for (long j = 0; j <= cu; ++j)
                s[j] = j == cu ? ub : ua + static_cast<double>(j) * (ub - ua) / cu;
            for (long k = 0; k <= cv; ++k)
                t[k] = k == cv ? vb : va + static_cast<double>(k) * (vb - va) / cv;
            for (long j = (a > 0 ? 1 : 0); j <= cu; ++j) {
                for (long k = (b > 0 ? 1 : 0); k <= cv; ++k) {
                    double values[3];
                    const short status = quantities(patch, s[j], t[k], values);
                    if (status == 1) return 1;
                    if (status == 2) continue;
                    for (int e = 0; e < 3; ++e) bound[e] = std::fmax(bound[e], values[e]);
                }
            }
        }
    }
    *b0 = bound[0];
    *b1 = bound[1];
    *b2 = bound[2];
    return 0;
}

double length(const Point &v) { return std::sqrt(dot(v, v)); }

// The lengths of the second derivatives [2][0], [1][1], [0][2] of a table.
void second_order_lengths(Point **D, double *out) {
    out[0] = length(D[2][0]);
    out[1] = length(D[1][1]);
    out[2] = length(D[0][2]);
}

// The bounds of the lengths of the second derivatives [2][0], [1][1],
// [0][2] that `eval(patch, s, t, table)` writes into a 3 x 3 table; a failing
// evaluation ends the call.
template <class Eval>
short second_order_bounds(Surface *surface, long factor, Eval eval, double *b0, double *b1,
                          double *b2) {
    LocalStack own;
    Point **D = S_getp2d(2, 2, own);
    if (!D) return 1;
    return sampled_bounds(
        surface, factor,
        [D, eval](Surface *patch, double s, double t, double *values) -> short {
            if (eval(patch, s, t, D)) return 1;
            second_order_lengths(D, values);
            return 0;
        },
        b0, b1, b2);
}

}  // namespace

extern "C" {

short N_surcrv(Surface *surface, double u, double v, short sideU, short sideV, short kind,
               double *K, double *H, Point *point, Point *normal, Point *tangentU,
               Point *tangentV, double *k1, double *k2, Point *paramDir1, Point *paramDir2,
               Point *dir1, Point *dir2, short *umbilic) {
    *umbilic = 1;
    const short p = surface->p;
    const short q = surface->q;
    LocalStack stack;
    Point **D = surface_derivatives(surface, u, v, sideU, sideV, 1, 2, stack);
    if (!D) return 1;
    const Point &Su = D[1][0];
    const Point &Sv = D[0][1];
    const double E = dot(Su, Su);
    const double F = dot(Su, Sv);
    const double G = dot(Sv, Sv);
    if (N_surnor(surface, u, v, sideU, sideV, point, tangentU, tangentV, normal)) return 1;
    const double L = dot(*normal, D[2][0]);
    const double M = dot(*normal, D[1][1]);
    const double N = dot(*normal, D[0][2]);
    const double det = E * G - F * F;
    if (kind == 0) {
        const double kn = L * N - M * M;
        const double hn = 0.5 * (E * N - 2.0 * F * M + G * L);
        if (division_unsafe(kn, det) || division_unsafe(hn, det))
            return fail(KW_ERR_NUMERIC, "N_SURCRV");
        *K = kn / det;
        *H = hn / det;
        return 0;
    }
    if (kind != 1 && kind != 3) return 0;
    long count = 0;
    // The rounding level of a curvature here: the normal's rounding times
    // the second derivatives, over the squared speed.
    const double noise = 16.0 * DBL_EPSILON *
                         (length(D[2][0]) + 2.0 * length(D[1][1]) + length(D[0][2])) /
                         std::fmin(E, G);
    if (principal_curvatures(E, F, det, L, M, N, noise, k1, k2, &count)) return 1;
    if (kind == 3) {
        *K = *k1 * *k2;
        *H = 0.5 * (*k1 + *k2);
    }
    if (count == 1) {
        // Every direction is principal at an umbilic point: the frame is
        // built on a tangent of the surface, the v tangent when only v is
        // straight.
        *dir1 = (p != 1 && q == 1) ? *tangentV : *tangentU;
        *dir2 = cross(*normal, *dir1);
        *umbilic = 0;
        return 0;
    }
    principal_direction(*k1, E, F, G, L, M, N, Su, Sv, paramDir1, dir1);
    principal_direction(*k2, E, F, G, L, M, N, Su, Sv, paramDir2, dir2);
    if (G_vecnip(paramDir1) || G_vecnip(paramDir2) || G_vecnip(dir1) || G_vecnip(dir2)) return 1;
    return 0;
}

short N_surbsd(Surface *surface, double *boundUU, double *boundUV, double *boundVV) {
    return second_order_bounds(
        surface, 1,
        [](Surface *patch, double s, double t, Point **D) {
            return N_surder(patch, s, t, 1, 1, 1, 2, 2, D);
        },
        boundUU, boundUV, boundVV);
}

short N_surbnd(Surface *surface, double *boundUU, double *boundUV, double *boundVV) {
    return second_order_bounds(
        surface, 2,
        [](Surface *patch, double s, double t, Point **D) { return N_surndr(patch, s, t, 1, 1, D); },
        boundUU, boundUV, boundVV);
}

short N_surbod(Surface *surface, double d, double *boundUU, double *boundUV, double *boundVV) {
    LocalStack own;
    Point **D = S_getp2d(2, 2, own);
    if (!D) return 1;
    Point **Nd = S_getp2d(2, 2, own);
    if (!Nd) return 1;
    return sampled_bounds(
        surface,
        1,
        [D, Nd, d](Surface *patch, double s, double t, double *values) -> short {
            if (N_surder(patch, s, t, 1, 1, 1, 2, 2, D)) return 1;
            // Where the normal degenerates the sample is passed over; any
            // other failure (storage) ends the call.
            if (N_surndr(patch, s, t, 1, 1, Nd)) {
                if (NERR.code != KW_ERR_NUMERIC) return 1;
                E_clrerr();
                return 2;
            }
            double normal[3];
            second_order_lengths(D, values);
            second_order_lengths(Nd, normal);
            for (int e = 0; e < 3; ++e) values[e] += d * normal[e];
            return 0;
        },
        boundUU, boundUV, boundVV);
}

short N_surfod(Surface *S, double u, double v, SurfaceFunction *f, Surface *D, short sideU,
               short sideV, Point **table) {
    const double *SU = S->uknt->U;
    const double *SV = S->vknt->U;
    const double *fU = f->uknt->U;
    const double *fV = f->vknt->U;
    const double *DU = D->uknt->U;
    const double *DV = D->vknt->U;
    const long smu = S->uknt->m, smv = S->vknt->m;
    const long fmu = f->uknt->m, fmv = f->vknt->m;
    const long dmu = D->uknt->m, dmv = D->vknt->m;
    if (SU[0] != fU[0] || SU[0] != DU[0] || SU[smu] != fU[fmu] || SU[smu] != DU[dmu] ||
        SV[0] != fV[0] || SV[0] != DV[0] || SV[smv] != fV[fmv] || SV[smv] != DV[dmv])
        return fail(KW_ERR_ARGUMENT, "N_SURFOD");
    LocalStack stack;
    Point **A = surface_derivatives(S, u, v, sideU, sideV, 1, 2, stack);
    if (!A) return 1;
    Point **B = surface_derivatives(D, u, v, sideU, sideV, 1, 2, stack);
    if (!B) return 1;
    double **g = S_getr2d(2, 2, stack);
    if (!g) return 1;
    if (N_sfnder(f, u, v, sideU, sideV, 2, 2, g)) return 1;
    // T = S + f D by the product rule, term by term.
    auto term = [](Point acc, double s, const Point &X) {
        update(s, X, acc);
        return acc;
    };
    table[0][0] = term(A[0][0], g[0][0], B[0][0]);
    table[1][0] = term(term(A[1][0], g[1][0], B[0][0]), g[0][0], B[1][0]);
    table[0][1] = term(term(A[0][1], g[0][1], B[0][0]), g[0][0], B[0][1]);
    table[2][0] =
        term(term(term(A[2][0], g[2][0], B[0][0]), 2.0 * g[1][0], B[1][0]), g[0][0], B[2][0]);
    table[1][1] = term(
        term(term(term(A[1][1], g[1][1], B[0][0]), g[1][0], B[0][1]), g[0][1], B[1][0]), g[0][0],
        B[1][1]);
    table[0][2] =
        term(term(term(A[0][2], g[0][2], B[0][0]), 2.0 * g[0][1], B[0][1]), g[0][0], B[0][2]);
    return 0;
}

}  // extern "C"
