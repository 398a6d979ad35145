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

// Twice the signed area (counter-clockwise positive) enclosed by the loop of
// curves c[0..last] in the parameter plane, from samples of every knot span,
// with the squared size of the samples' box; false when a curve cannot be
// evaluated (the loop stage reports it).
bool loop_area(Curve **c, long last, double *twice_area, double *size2) {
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
    return true;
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
        double a = 0.0, s2 = 0.0;
        if (outer[r] && loop_area(outer[r], outerLast[r], &a, &s2) && a < -1e-12 * s2)
            status = fail(KW_ERR_ARGUMENT, kName);
        if (status != 0 || !holes || !holeLast || !holes[r] || !holeCurveLast) continue;
        for (long h = 0; h <= holeLast[r] && status == 0; ++h)
            if (holes[r][h] && holeCurveLast[r] &&
                loop_area(holes[r][h], holeCurveLast[r][h], &a, &s2) && a > 1e-12 * s2)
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
    if (check_orientation(outer, holes, R, outerLast, holeLast, holeCurveLast)) return 1;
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
