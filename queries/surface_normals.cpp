// Unit normals of surfaces: at one parameter pair with the unit tangents,
// the same with a fallback for boundaries collapsed to a point, on a whole
// grid of parameters, and the first and second partial derivatives of the
// unit normal.
#include <cmath>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"
#include "queries/surface_support.h"

namespace {

using namespace knotwork::detail;

// A first partial derivative counts as vanished at or below this length.
double collapse_threshold() { return 0.001 * MTOL; }

Point zero_point() { return Point{0.0, 0.0, 0.0}; }

Point negated(const Point &v) { return Point{-v.x, -v.y, -v.z}; }

Point scaled(const Point &v, double s) { return Point{s * v.x, s * v.y, s * v.z}; }

Point sum(const Point &a, const Point &b) { return Point{a.x + b.x, a.y + b.y, a.z + b.z}; }

double length(const Point &v) { return std::sqrt(dot(v, v)); }

// The tangent written to *out is the unit form of D, or the zero vector
// when D has vanished; returns true when it vanished.
bool unit_or_zero(const Point &D, Point *out) {
    *out = D;
    if (length(D) <= collapse_threshold() || G_vecnip(out)) {
        *out = zero_point();
        return true;
    }
    return false;
}

// The checked parameters and the derivative table of the normal routines:
// u and v inside the knot ranges (error 6 under name), then N_surder with
// orders 1, 1 in the given shape; null after a failure.
Point **first_derivatives(Surface *surface, double u, double v, short sideU, short sideV,
                          short shape, const char *name, AllocationStack *stack) {
    if (E_parval(surface->uknt, u, name) || E_parval(surface->vknt, v, name)) return nullptr;
    return surface_derivatives(surface, u, v, sideU, sideV, shape, 1, stack);
}

}  // namespace

extern "C" {

short N_surnor(Surface *surface, double u, double v, short sideU, short sideV, Point *point,
               Point *tangentU, Point *tangentV, Point *normal) {
    LocalStack stack;
    Point **D = first_derivatives(surface, u, v, sideU, sideV, 1, "N_SURNOR", stack);
    if (!D) return 1;
    *point = D[0][0];
    *tangentU = D[1][0];
    *tangentV = D[0][1];
    const double threshold = collapse_threshold();
    if (length(D[1][0]) <= threshold) return fail(KW_ERR_ZERO_VECTOR, "N_SURNOR");
    if (G_vecnip(tangentU)) return 1;
    if (length(D[0][1]) <= threshold) return fail(KW_ERR_ZERO_VECTOR, "N_SURNOR");
    if (G_vecnip(tangentV)) return 1;
    const Point n = cross(*tangentU, *tangentV);
    if (length(n) <= LTOL) return fail(KW_ERR_ZERO_VECTOR, "N_SURNOR");
    *normal = n;
    return G_vecnip(normal);
}

short N_surnrp(Surface *surface, double u, double v, short sideU, short sideV, Point *point,
               Point *tangentU, Point *tangentV, Point *normal) {
    LocalStack stack;
    // The full 2 x 2 rectangle: the mixed derivative feeds the fallback.
    Point **D = first_derivatives(surface, u, v, sideU, sideV, 0, "N_SURNRP", stack);
    if (!D) return 1;
    *point = D[0][0];
    const bool uGone = unit_or_zero(D[1][0], tangentU);
    const bool vGone = unit_or_zero(D[0][1], tangentV);
    if (uGone && vGone) return fail(KW_ERR_ZERO_VECTOR, "N_SURNRP");
    Point n;
    if (!uGone && !vGone) {
        n = cross(*tangentU, *tangentV);
    } else if (uGone) {
        // Along a boundary v = const collapsed to a point the mixed
        // derivative takes the place of S_u; past the last v knot the
        // surface leaves the boundary the other way.
        const Point Sv = (v == surface->vknt->U[surface->vknt->m]) ? negated(D[0][1]) : D[0][1];
        n = cross(D[1][1], Sv);
    } else {
        const Point Su = (u == surface->uknt->U[surface->uknt->m]) ? negated(D[1][0]) : D[1][0];
        n = cross(Su, D[1][1]);
    }
    if (length(n) < collapse_threshold()) return fail(KW_ERR_ZERO_VECTOR, "N_SURNRP");
    *normal = n;
    return G_vecnip(normal);
}

short N_surngp(Surface *surface, double *us, double *vs, long nu, long nv, short sideU,
               short sideV, Point **points, Point **normals) {
    if (nu < 0 || nv < 0) return fail(KW_ERR_INDEX, "N_SURNGP");
    KnotVector *uk = surface->uknt;
    KnotVector *vk = surface->vknt;
    if (!param_in_range(uk, us[0]) || !param_in_range(uk, us[nu]) ||
        !param_in_range(vk, vs[0]) || !param_in_range(vk, vs[nv]))
        return fail(KW_ERR_PARAMETER, "N_SURNGP");
    if (check_surface_shape(surface, "N_SURNGP")) return 1;
    const double threshold = collapse_threshold();
    const short p = surface->p;
    const short q = surface->q;
    const long n = surface->net->n;
    const long m = surface->net->m;
    LocalStack stack;
    double ***Bu = S_getr3d(1, p, nu, stack);
    if (!Bu) return 1;
    double ***Bv = S_getr3d(1, q, nv, stack);
    if (!Bv) return 1;
    long *su = S_geti1d(nu, stack);
    if (!su) return 1;
    long *sv = S_geti1d(nv, stack);
    if (!sv) return 1;
    if (N_kntadu(uk, p, us, nu, sideU, 1, Bu, su)) return 1;
    if (N_kntadu(vk, q, vs, nv, sideV, 1, Bv, sv)) return 1;
    // The control points' first three coordinates, not divided by the
    // weight (a 2-D z becomes 0), and for a rational surface the weights.
    Point **E = S_getp2d(n, m, stack);
    if (!E) return 1;
    ControlPoint **P = surface->net->Pw;
    const bool rational = !is_absent_w(P[0][0].w);
    double **W = nullptr;
    if (rational) {
        W = S_getr2d(n, m, stack);
        if (!W) return 1;
    }
    for (long i = 0; i <= n; ++i) {
        for (long j = 0; j <= m; ++j) {
            A_cptpoi(P[i][j], &E[i][j]);
            if (rational) W[i][j] = P[i][j].w;
        }
    }
    Point **scratch = S_getp2d(0, 1, stack);
    if (!scratch) return 1;
    for (long a = 0; a <= nu; ++a) {
        const long i0 = su[a] - p;
        for (long b = 0; b <= nv; ++b) {
            const long j0 = sv[b] - q;
            // D00, D10, D01 and the weight sums w, w_u, w_v: each row of the
            // span summed with the v basis and its derivative first.
            Point D00 = zero_point();
            Point D10 = zero_point();
            Point D01 = zero_point();
            double w = 0.0;
            double wu = 0.0;
            double wv = 0.0;
            for (int i = 0; i <= p; ++i) {
                const Point *row = E[i0 + i] + j0;
                Point R0 = zero_point();
                Point R1 = zero_point();
                double r0 = 0.0;
                double r1 = 0.0;
                for (int j = 0; j <= q; ++j) {
                    const double b0 = Bv[0][j][b];
                    const double b1 = Bv[1][j][b];
                    update(b0, row[j], R0);
                    update(b1, row[j], R1);
                    if (rational) {
                        r0 += b0 * W[i0 + i][j0 + j];
                        r1 += b1 * W[i0 + i][j0 + j];
                    }
                }
                const double a0 = Bu[0][i][a];
                const double a1 = Bu[1][i][a];
                update(a0, R0, D00);
                update(a1, R0, D10);
                update(a0, R1, D01);
                if (rational) {
                    w += a0 * r0;
                    wu += a1 * r0;
                    wv += a0 * r1;
                }
            }
            Point S = D00;
            Point Su = D10;
            Point Sv = D01;
            if (rational) {
                const double inv = 1.0 / w;
                S = scaled(D00, inv);
                Su = scaled(sum(D10, scaled(S, -wu)), inv);
                Sv = scaled(sum(D01, scaled(S, -wv)), inv);
            }
            points[a][b] = S;
            double len = 0.0;
            if (G_vecnor(cross(Su, Sv), &normals[a][b], &len) || len <= threshold) {
                if (N_surnrp(surface, us[a], vs[b], sideU, sideV, &points[a][b], &scratch[0][0],
                             &scratch[0][1], &normals[a][b]))
                    return 1;
            }
        }
    }
    return 0;
}

short N_surndr(Surface *surface, double u, double v, short sideU, short sideV, Point **table) {
    LocalStack stack;
    Point **D = surface_derivatives(surface, u, v, sideU, sideV, 1, 3, stack);
    if (!D) return 1;
    const Point &Su = D[1][0];
    const Point &Sv = D[0][1];
    const Point &Suu = D[2][0];
    const Point &Suv = D[1][1];
    const Point &Svv = D[0][2];
    const Point &Suuu = D[3][0];
    const Point &Suuv = D[2][1];
    const Point &Suvv = D[1][2];
    const Point &Svvv = D[0][3];
    // N = S_u x S_v and its derivatives by the product rule.
    const Point N = cross(Su, Sv);
    const Point Nu = sum(cross(Suu, Sv), cross(Su, Suv));
    const Point Nv = sum(cross(Suv, Sv), cross(Su, Svv));
    const Point Nuu = sum(sum(cross(Suuu, Sv), scaled(cross(Suu, Suv), 2.0)), cross(Su, Suuv));
    const Point Nuv = sum(sum(cross(Suuv, Sv), cross(Suu, Svv)), cross(Su, Suvv));
    const Point Nvv = sum(sum(cross(Suvv, Sv), scaled(cross(Suv, Svv), 2.0)), cross(Su, Svvv));
    const double L = length(N);
    if (division_unsafe(1.0, L)) return fail(KW_ERR_NUMERIC, "N_SURNDR");
    const double iL = 1.0 / L;
    // The derivatives of L = |N|.
    const double Lu = dot(N, Nu) * iL;
    const double Lv = dot(N, Nv) * iL;
    const double Luu = (dot(N, Nuu) + dot(Nu, Nu) - Lu * Lu) * iL;
    const double Luv = (dot(N, Nuv) + dot(Nu, Nv) - Lu * Lv) * iL;
    const double Lvv = (dot(N, Nvv) + dot(Nv, Nv) - Lv * Lv) * iL;
    const double iL2 = iL * iL;
    const double iL3 = iL2 * iL;
    table[1][0] = scaled(sum(scaled(Nu, L), scaled(N, -Lu)), iL2);
    table[0][1] = scaled(sum(scaled(Nv, L), scaled(N, -Lv)), iL2);
    table[2][0] = scaled(sum(sum(scaled(Nuu, L * L), scaled(Nu, -2.0 * L * Lu)),
                             scaled(N, 2.0 * Lu * Lu - L * Luu)),
                         iL3);
    table[1][1] = scaled(sum(sum(scaled(Nuv, L * L), scaled(Nu, -L * Lv)),
                             sum(scaled(Nv, -L * Lu), scaled(N, 2.0 * Lu * Lv - L * Luv))),
                         iL3);
    table[0][2] = scaled(sum(sum(scaled(Nvv, L * L), scaled(Nv, -2.0 * L * Lv)),
                             scaled(N, 2.0 * Lv * Lv - L * Lvv)),
                         iL3);
    return 0;
}

}  // extern "C"
