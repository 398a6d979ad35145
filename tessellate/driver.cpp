// The driver of the trimmed-surface tessellation: the size estimate, the
// loop stage, the subdivision into flat boxes, the seam points of closed
// surfaces, the triangulation and the final check of a single region.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/arith_inline.h"
#include "tessellate/loop_stage.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_TESSUR";

// Adds the missing twin of every seam node of a surface closed in u or v:
// a point at u = 0 without one at u = LENU (same v), and so on. u and v grow
// on the mesh stack, the corner flags on the work stack.
short add_seam_twins(Surface *surface, double **u, double **v, long *N, short **fu, short **fv,
                     long **G, short **K, long nu, long nv, AllocationStack *work,
                     AllocationStack *mesh) {
    const bool closedU = U_issurc(surface, 1) != 0;
    const bool closedV = U_issurc(surface, 2) != 0;
    if (!closedU && !closedV) return 0;
    long count = 0;
    if (closedU)
        for (long j = 0; j <= nv; ++j) count += (G[0][j] >= 0) != (G[nu][j] >= 0);
    if (closedV)
        for (long i = 0; i <= nu; ++i) count += (G[i][0] >= 0) != (G[i][nv] >= 0);
    if (count == 0) return 0;
    const long grown = *N + count;
    if (U_ralr1d(u, *N, grown, mesh) || U_ralr1d(v, *N, grown, mesh) ||
        U_ralf1d(fu, *N, grown, work) || U_ralf1d(fv, *N, grown, work))
        return 1;
    auto add = [&](long &node, short &klass, double pu, double pv) {
        const long k = ++*N;
        (*u)[k] = pu;
        (*v)[k] = pv;
        (*fu)[k] = 0;
        (*fv)[k] = 0;
        node = k;
        klass = -2;
    };
    if (closedU)
        for (long j = 0; j <= nv; ++j) {
            if (G[0][j] < 0 && G[nu][j] >= 0) add(G[0][j], K[0][j], 0.0, (*v)[G[nu][j]]);
            else if (G[nu][j] < 0 && G[0][j] >= 0) add(G[nu][j], K[nu][j], TES_LENU, (*v)[G[0][j]]);
        }
    if (closedV)
        for (long i = 0; i <= nu; ++i) {
            if (G[i][0] < 0 && G[i][nv] >= 0) add(G[i][0], K[i][0], (*u)[G[i][nv]], 0.0);
            else if (G[i][nv] < 0 && G[i][0] >= 0) add(G[i][nv], K[i][nv], (*u)[G[i][0]], TES_LENV);
        }
    return 0;
}

// On a surface closed in u (or v), every boundary point of the mesh on one
// side of the seam needs a point at the same place on the other side: a
// loop point on the seam (where a loop crosses or runs along it) has none
// there, and the other side's boundary edge across it would leave a
// T-junction in space. Such an edge a -> b (its triangle a, b, c) is split
// at the twin point p into the triangles a, p, c and p, b, c. The lists,
// u and v grow on the mesh stack.
short split_seam_edges(Surface *surface, double **u, double **v, long *N, long ***lists,
                       long **listLast, AllocationStack *mesh) {
    for (int dir = 0; dir < 2; ++dir) {
        if (U_issurc(surface, static_cast<short>(dir + 1)) == 0) continue;
        // x across the seam, y along it.
        auto X = [&](long k) { return dir == 0 ? (*u)[k] : (*v)[k]; };
        auto Y = [&](long k) { return dir == 0 ? (*v)[k] : (*u)[k]; };
        const double len = dir == 0 ? TES_LENU : TES_LENV;
        const double near = 1e-12 * len;
        auto side_of = [&](long k) {
            const double x = X(k);
            return std::fabs(x) <= near ? 0 : (std::fabs(x - len) <= near ? 1 : -1);
        };
        auto live = [&](long k) { return (*lists)[k][0] != -1; };
        // The live points on the two sides, with room for the new ones.
        long count = 0;
        for (long k = 0; k <= *N; ++k) count += live(k) && side_of(k) >= 0;
        if (count == 0) continue;
        knotwork::detail::LocalStack local;
        long *on = S_geti1d(2 * count + 1, local);
        if (!on) return 1;
        long on_last = -1;
        for (long k = 0; k <= *N; ++k)
            if (live(k) && side_of(k) >= 0) on[++on_last] = k;
        const long seam_points = on_last;
        // The boundary edges k -> b of point k: the first entry of every
        // open run of its list (third point: the entry after it).
        auto find_edge = [&](int side, double y, long *a, long *b, long *c, long *at) {
            for (long i = 0; i <= on_last; ++i) {
                const long k = on[i];
                if (side_of(k) != side) continue;
                const long *L = (*lists)[k];
                const long h = (*listLast)[k];
                for (long s0 = 0; s0 <= h;) {
                    long e = s0;
                    while (e < h && L[e + 1] != -1) ++e;
                    const long first = L[s0];
                    if (e > s0 && first != L[e] && side_of(first) == side &&
                        std::min(Y(k), Y(first)) < y && y < std::max(Y(k), Y(first))) {
                        *a = k, *b = first, *c = L[s0 + 1], *at = s0;
                        return true;
                    }
                    s0 = e + 2;
                }
            }
            return false;
        };
        for (long i = 0; i <= seam_points; ++i) {
            const long q = on[i];
            const int side = side_of(q);
            const double y = Y(q);
            long a = -1, b = -1, c = -1, at = -1;
            if (!find_edge(1 - side, y, &a, &b, &c, &at)) continue;
            // The new point p on a -> b.
            const long p = *N + 1;
            if (U_ralr1d(u, *N, p, mesh) || U_ralr1d(v, *N, p, mesh) ||
                U_rali1p(lists, *N, p, mesh) || U_rali1d(listLast, *N, p, mesh))
                return 1;
            (*u)[p] = dir == 0 ? (side == 0 ? len : 0.0) : (*u)[q];
            (*v)[p] = dir == 0 ? (*v)[q] : (side == 0 ? len : 0.0);
            long *P = S_geti1d(2, mesh);
            if (!P) return 1;
            P[0] = b, P[1] = c, P[2] = a;
            (*lists)[p] = P;
            (*listLast)[p] = 2;
            *N = p;
            on[++on_last] = p;
            (*lists)[a][at] = p;
            // b's run ends with a (the triangle b, c, a).
            long *Lb = (*lists)[b];
            for (long k = 1; k <= (*listLast)[b]; ++k)
                if (Lb[k] == a && Lb[k - 1] == c) Lb[k] = p;
            // c's list holds a, b (the triangle c, a, b): p goes between.
            long hc = (*listLast)[c];
            if (U_rali1d(&(*lists)[c], hc, hc + 1, mesh)) return 1;
            long *Lc = (*lists)[c];
            for (long k = 0; k < hc; ++k)
                if (Lc[k] == a && Lc[k + 1] == b) {
                    for (long m = hc + 1; m > k + 1; --m) Lc[m] = Lc[m - 1];
                    Lc[k + 1] = p;
                    break;
                }
            (*listLast)[c] = hc + 1;
        }
    }
    return 0;
}

// Twice the signed area (counter-clockwise positive) enclosed by the loop of
// curves c[0..last] in the parameter plane, from samples of every knot span,
// with the squared size of the samples' box; false when a curve cannot be
// evaluated (the loop stage reports it).
bool loop_area(Curve **c, long last, double *twice_area, double *size2, double box[4]) {
    double sum = 0.0, u0 = 0.0, v0 = 0.0, pu = 0.0, pv = 0.0;
    double lo_u = DBL_MAX, hi_u = -DBL_MAX, lo_v = DBL_MAX, hi_v = -DBL_MAX;
    bool first = true;
    for (long k = 0; k <= last; ++k) {
        const Curve *curve = c[k];
        if (!curve || !curve->knt || !curve->pol) return false;
        const double *U = curve->knt->U;
        const long m = curve->knt->m;
        const short p = curve->p;
        if (p < 1 || m < 2 * p + 1) return false;
        for (long i = p; i < m - p; ++i) {
            if (!(U[i + 1] > U[i])) continue;
            constexpr int kSamples = 8;
            for (int q = 0; q < kSamples; ++q) {
                Point E;
                const double t = U[i] + (U[i + 1] - U[i]) * q / kSamples;
                if (N_curevn(const_cast<Curve *>(curve), t, 1, &E)) return false;
                if (first) {
                    u0 = E.x, v0 = E.y;
                    first = false;
                } else {
                    sum += pu * E.y - E.x * pv;
                }
                pu = E.x, pv = E.y;
                lo_u = std::min(lo_u, E.x), hi_u = std::max(hi_u, E.x);
                lo_v = std::min(lo_v, E.y), hi_v = std::max(hi_v, E.y);
            }
        }
    }
    if (first) return false;
    sum += pu * v0 - u0 * pv;
    *twice_area = sum;
    *size2 = (hi_u - lo_u) * (hi_u - lo_u) + (hi_v - lo_v) * (hi_v - lo_v);
    box[0] = lo_u, box[1] = hi_u, box[2] = lo_v, box[3] = hi_v;
    return true;
}

// True when every curve of the loop has finite control points, weights and
// knots (a loop with a missing curve is left to the loop stage).
bool finite_loop(Curve **c, long last) {
    for (long k = 0; k <= last; ++k) {
        const Curve *curve = c[k];
        if (!curve || !curve->knt || !curve->pol || !curve->pol->Pw || !curve->knt->U) continue;
        for (long i = 0; i <= curve->pol->n; ++i) {
            const ControlPoint &P = curve->pol->Pw[i];
            if (!std::isfinite(P.wx) || !std::isfinite(P.wy) || !std::isfinite(P.w)) return false;
        }
        for (long i = 0; i <= curve->knt->m; ++i)
            if (!std::isfinite(curve->knt->U[i])) return false;
    }
    return true;
}

// The counts and ranges of the arguments, before anything else: R >= 0, a
// curve index >= 0 per loop, holeLast >= -1; t finite, positive and at most
// 1e-3 of the shorter side of the domain; loops of finite curves whose
// samples stay within t of the domain. Allocates nothing.
short check_arguments(Surface *surface, Curve ***outer, Curve ****holes, long R,
                      long *outerLast, long *holeLast, long **holeCurveLast, double t) {
    if (R < 0 || !outer || !outerLast || !holeLast) return fail(KW_ERR_ARGUMENT, kName);
    for (long r = 0; r <= R; ++r) {
        if (outerLast[r] < 0 || !outer[r]) return fail(KW_ERR_ARGUMENT, kName);
        if (holeLast[r] < -1) return fail(KW_ERR_ARGUMENT, kName);
        if (holeLast[r] >= 0 && (!holes || !holes[r] || !holeCurveLast || !holeCurveLast[r]))
            return fail(KW_ERR_ARGUMENT, kName);
        for (long h = 0; h <= holeLast[r]; ++h)
            if (holeCurveLast[r][h] < 0 || !holes[r][h]) return fail(KW_ERR_ARGUMENT, kName);
    }
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    U_surpar(surface, &umin, &umax, &vmin, &vmax);
    // (An empty or not-a-number knot range is refused later with its own
    // error.)
    const double shorter = std::min(umax - umin, vmax - vmin);
    if (!std::isfinite(t) || !(t > 0.0) || (shorter > 0.0 && !(t <= 1e-3 * shorter)))
        return fail(KW_ERR_TESSELLATION, kName);
    const ErrorState saved = NERR;
    auto fits = [&](Curve **c, long last) {
        if (!finite_loop(c, last)) return false;
        double a = 0.0, s2 = 0.0, box[4];
        if (!(shorter > 0.0) || !loop_area(c, last, &a, &s2, box)) return true;
        return box[0] >= umin - t && box[1] <= umax + t && box[2] >= vmin - t &&
               box[3] <= vmax + t;
    };
    for (long r = 0; r <= R; ++r) {
        if (!fits(outer[r], outerLast[r])) return fail(KW_ERR_ARGUMENT, kName);
        for (long h = 0; h <= holeLast[r]; ++h)
            if (!fits(holes[r][h], holeCurveLast[r][h])) return fail(KW_ERR_ARGUMENT, kName);
    }
    NERR = saved;
    return 0;
}

// Outer loops must run counter-clockwise and holes clockwise in the
// parameter plane; a loop of no area is left to the loop stage. Allocates
// nothing; a loop whose curves cannot be evaluated is left to the loop stage
// too, with NERR as it was.
short check_orientation(Curve ***outer, Curve ****holes, long R, long *outerLast,
                        long *holeLast, long **holeCurveLast) {
    if (!outer || !outerLast || R < 0) return 0;
    const ErrorState saved = NERR;
    short status = 0;
    for (long r = 0; r <= R && status == 0; ++r) {
        double a = 0.0, s2 = 0.0, box[4];
        if (outer[r] && loop_area(outer[r], outerLast[r], &a, &s2, box) && a < -1e-12 * s2)
            status = fail(KW_ERR_ARGUMENT, kName);
        if (status != 0 || !holes || !holeLast || !holes[r] || !holeCurveLast) continue;
        for (long h = 0; h <= holeLast[r] && status == 0; ++h)
            if (holes[r][h] && holeCurveLast[r] &&
                loop_area(holes[r][h], holeCurveLast[r][h], &a, &s2, box) && a > 1e-12 * s2)
                status = fail(KW_ERR_ARGUMENT, kName);
    }
    if (status == 0) NERR = saved;
    return status;
}

}  // namespace

extern "C" {

short N_tesesa(Surface *surface, double *area, double *lenU, double *lenV) {
    const long n = surface->net->n, m = surface->net->m;
    LocalStack local;
    Point *E = S_getp1d((n + 1) * (m + 1) - 1, local);
    if (!E) return 1;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) E[i * (m + 1) + j] = euclid(surface->net->Pw[i][j]);
    auto gap = [](const Point &a, const Point &b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                         (a.z - b.z) * (a.z - b.z));
    };
    double sumU = 0.0, maxU = 0.0, sumV = 0.0, maxV = 0.0;
    for (long j = 0; j <= m; ++j) {
        double length = 0.0;
        for (long i = 1; i <= n; ++i) length += gap(E[(i - 1) * (m + 1) + j], E[i * (m + 1) + j]);
        sumU += length;
        maxU = std::max(maxU, length);
    }
    for (long i = 0; i <= n; ++i) {
        double length = 0.0;
        for (long j = 1; j <= m; ++j) length += gap(E[i * (m + 1) + j - 1], E[i * (m + 1) + j]);
        sumV += length;
        maxV = std::max(maxV, length);
    }
    *area = maxU * maxV;
    *lenU = sumU / static_cast<double>(m + 1);
    *lenV = sumV / static_cast<double>(n + 1);
    return 0;
}

short N_tessur(Surface *surface, Curve ***outer, Curve ****holes, long R, long *outerLast,
               long *holeLast, long **holeCurveLast, double chordTol, double flatTol, double t,
               double **outU, double **outV, long *outN, long ***outLists, long **outListLast,
               AllocationStack *stack) {
    if (check_arguments(surface, outer, holes, R, outerLast, holeLast, holeCurveLast, t) ||
        check_orientation(outer, holes, R, outerLast, holeLast, holeCurveLast))
        return 1;
    LocalStack own;
    double umin, umax, vmin, vmax;
    U_surpar(surface, &umin, &umax, &vmin, &vmax);
    double area = 0.0, lenU = 0.0, lenV = 0.0;
    if (N_tesesa(surface, &area, &lenU, &lenV)) return 1;
    TES_AREA = area;
    TES_LENU = lenU;
    TES_LENV = lenV;
    if (area <= MTOL * MTOL) return fail(KW_ERR_ARGUMENT, kName);
    // An empty (or not a number) knot range is refused whatever the state
    // of the overflow guard: the scale factors would be infinite.
    if (!(umax - umin > 0.0) || !(vmax - vmin > 0.0)) return fail(KW_ERR_NUMERIC, kName);
    if (M_chkfop(lenU, umax - umin, 4) || M_chkfop(lenV, vmax - vmin, 4))
        return fail(KW_ERR_NUMERIC, kName);

    LoopPolylines loops;
    if (build_loop_polylines(surface, outer, holes, R, outerLast, holeLast, holeCurveLast,
                             chordTol, t, &loops, own))
        return 1;
    const double tp = t * std::max(lenU, lenV);

    double *u = nullptr, *v = nullptr;
    short *fu = nullptr, *fv = nullptr;
    long N = -1, nu = 0, nv = 0;
    long **G = nullptr;
    short **K = nullptr;
    if (N_tessub(surface, flatTol, loops.U, loops.V, loops.loopLast, loops.last, R, loops.umin,
                 loops.umax, loops.vmin, loops.vmax, tp, &u, &v, &fu, &fv, &N, &G, &K, &nu, &nv,
                 own, stack))
        return 1;
    if (add_seam_twins(surface, &u, &v, &N, &fu, &fv, G, K, nu, nv, own, stack)) return 1;
    *outU = u;
    *outV = v;
    *outN = N;

    U_surpar(surface, &TES_UMIN, &TES_UMAX, &TES_VMIN, &TES_VMAX);
    if (N_tesdel(&u, &v, &N, fu, fv, G, K, nu, nv, loops.U, loops.V, loops.loopLast, loops.last,
                 R, loops.umin, loops.umax, loops.vmin, loops.vmax, tp, outLists, outListLast,
                 stack))
        return 1;
    if (split_seam_edges(surface, &u, &v, &N, outLists, outListLast, stack)) return 1;
    *outU = u;
    *outV = v;
    *outN = N;
    if (R == 0) {
        // Every live point lies within 1.2 t' of the outer loop's box.
        const double g = 1.2 * tp;
        const double bu0 = loops.umin[0][0] - g, bu1 = loops.umax[0][0] + g;
        const double bv0 = loops.vmin[0][0] - g, bv1 = loops.vmax[0][0] + g;
        for (long k = 0; k <= N; ++k) {
            if ((*outLists)[k][0] == -1) continue;
            if (u[k] < bu0 || u[k] > bu1 || v[k] < bv0 || v[k] > bv1)
                return fail(KW_ERR_ZERO_VECTOR, kName);
        }
    }
    return 0;
}

}  // extern "C"
