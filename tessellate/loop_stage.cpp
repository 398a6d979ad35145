// Trim loops to closed polylines: boundary-piece test, detours around
// pieces on the domain boundary, snapping onto the boundary, and the
// rescaling into the tessellation's domain with the loop boxes.
#include "tessellate/loop_stage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::euclid;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_TESSUR";

// Corner codes: 1 (umin, vmin), 2 (umax, vmin), 3 (umin, vmax), 4 (umax, vmax).
// The corners at which a counter-clockwise piece on side 1..4 starts and ends.
constexpr short kStartCorner[5] = {0, 3, 2, 1, 4};
constexpr short kEndCorner[5] = {0, 1, 4, 2, 3};

struct Offset {
    double du, dv;
};

// Diagonal offset of a corner, outward by m in both coordinates.
Offset corner_offset(short corner, double m) {
    switch (corner) {
        case 1: return {-m, -m};
        case 2: return {m, -m};
        case 3: return {-m, m};
        default: return {m, m};
    }
}

// Outward offset of a side.
Offset side_offset(short side, double m) {
    switch (side) {
        case 1: return {-m, 0.0};
        case 2: return {m, 0.0};
        case 3: return {0.0, -m};
        default: return {0.0, m};
    }
}

// One loop's point arrays with their counted capacity; the arrays always
// hold one entry more (the closing point of an outer loop).
struct LoopBuilder {
    double *u = nullptr, *v = nullptr;
    long cap = 20;
    long k = 0;
    AllocationStack *stack = nullptr;

    short start(double u0, double v0, AllocationStack *s) {
        stack = s;
        u = S_getr1d(cap + 1, s);
        v = u ? S_getr1d(cap + 1, s) : nullptr;
        if (!v) return 1;
        u[0] = u0;
        v[0] = v0;
        return 0;
    }
    // Room for `count` more points; the capacity grows by count times the
    // number of pieces still to come.
    short reserve(long count, long to_come) {
        if (cap >= k + count) return 0;
        long grown = cap + count * to_come;
        if (grown < k + count) grown = k + count;
        if (U_ralr1d(&u, cap + 1, grown + 1, stack) || U_ralr1d(&v, cap + 1, grown + 1, stack))
            return 1;
        cap = grown;
        return 0;
    }
    void push(double pu, double pv) {
        ++k;
        u[k] = pu;
        v[k] = pv;
    }
};

// A piece converted by the trim-curve polyline, its points 1..np appended.
// Returns 0, 1 (callee error) or fails with 17.
short append_converted(Surface *surface, Curve *piece, bool last_of_curve, long to_come,
                       double chordTol, LoopBuilder &L) {
    double *pu = nullptr, *pv = nullptr;
    long np = -1;
    if (N_tesptc(surface, piece, chordTol, &pu, &pv, &np, L.stack)) return 1;
    if (np < 0) return fail(KW_ERR_ZERO_VECTOR, kName);
    if (np == 0) {
        U_kilr1d(pu, L.stack);
        U_kilr1d(pv, L.stack);
        if (!last_of_curve) return 0;
        if (L.k < 3) return fail(KW_ERR_ZERO_VECTOR, kName);
        // The curve's end point takes the place of the last stored point.
        double a, b;
        U_curpar(piece, &a, &b);
        Point E;
        if (N_curevn(piece, b, 1, &E)) return 1;
        --L.k;
        if (L.reserve(1, to_come)) return 1;
        L.push(E.x, E.y);
        return 0;
    }
    if (L.reserve(np, to_come)) return 1;
    for (long i = 1; i <= np; ++i) L.push(pu[i], pv[i]);
    U_kilr1d(pu, L.stack);
    U_kilr1d(pv, L.stack);
    return 0;
}

// The entry domain and the detour distances.
struct Domain {
    double umin, umax, vmin, vmax, t, m;
};

// A straight boundary piece replaced by a detour outside the domain.
short append_detour(Curve *piece, short side, short cs, short ce, long to_come, const Domain &D,
                    LoopBuilder &L) {
    long n = 0;
    ControlPoint *Pw = nullptr;
    U_curpol(piece, &n, &Pw);
    const Point S = euclid(Pw[0]), E = euclid(Pw[n]);
    const Offset o = side_offset(side, D.m), dE = corner_offset(ce, D.m);
    const bool start_ok = (cs == kStartCorner[side]), end_ok = (ce == kEndCorner[side]);
    if (L.reserve(3, to_come)) return 1;
    const double su = S.x + o.du, sv = S.y + o.dv;
    if (start_ok) {
        bool outside = false;
        switch (side) {
            case 1: outside = L.u[L.k] < D.umin - D.t; break;
            case 2: outside = L.u[L.k] > D.umax + D.t; break;
            case 3: outside = L.v[L.k] < D.vmin - D.t; break;
            default: outside = L.v[L.k] > D.vmax + D.t; break;
        }
        if (!outside) L.push(su, sv);
    } else {
        // Two detours on one side in a row: drop the step back in and out.
        if (L.k > 0 && L.u[L.k - 1] == su && L.v[L.k - 1] == sv) L.k -= 2;
        L.push(su, sv);
    }
    if (end_ok) {
        L.push(E.x + dE.du, E.y + dE.dv);
    } else {
        L.push(E.x + o.du, E.y + o.dv);
        L.push(E.x, E.y);
    }
    return 0;
}

short build_outer(Surface *surface, Curve **curves, long last_curve, double chordTol,
                  const Domain &D, LoopBuilder &L, AllocationStack *stack) {
    LocalStack local;
    const Point first = euclid(curves[0]->pol->Pw[0]);
    if (L.start(first.x, first.y, stack)) return 1;
    for (long c = 0; c <= last_curve; ++c) {
        Curve **pieces = nullptr;
        long last_piece = -1;
        if (N_tooccp(curves[c], &pieces, &last_piece, local)) return 1;
        long p0 = 0;
        if (c == 0) {
            if (last_piece > 0) {
                double len = 0.0;
                G_discpl(pieces[0]->pol->Pw, pieces[0]->pol->n, &len);
                if (len <= 0.1 * D.t) p0 = 1;
            }
            short side = 0, cs = 0, ce = 0;
            if (L_parbnd(pieces[p0], D.t, D.umin, D.umax, D.vmin, D.vmax, &side, &cs, &ce) &&
                cs == kStartCorner[side]) {
                const Offset d = corner_offset(cs, D.m);
                L.u[0] += d.du;
                L.v[0] += d.dv;
            }
        }
        for (long p = p0; p <= last_piece; ++p) {
            short side = 0, cs = 0, ce = 0;
            const long to_come = last_piece - p + 1;
            const short st =
                L_parbnd(pieces[p], D.t, D.umin, D.umax, D.vmin, D.vmax, &side, &cs, &ce)
                    ? append_detour(pieces[p], side, cs, ce, to_come, D, L)
                    : append_converted(surface, pieces[p], p == last_piece, to_come, chordTol,
                                       L);
            if (st) return 1;
        }
    }
    if (L.k < 3) return fail(KW_ERR_TESSELLATION, kName);
    if (std::hypot(L.u[0] - L.u[L.k], L.v[0] - L.v[L.k]) > D.t) L.push(L.u[0], L.v[0]);
    return 0;
}

short build_hole(Surface *surface, Curve **curves, long last_curve, double chordTol, double t,
                 LoopBuilder &L, AllocationStack *stack) {
    const Point first = euclid(curves[0]->pol->Pw[0]);
    if (L.start(first.x, first.y, stack)) return 1;
    for (long c = 0; c <= last_curve; ++c) {
        double *pu = nullptr, *pv = nullptr;
        long np = -1;
        if (N_tesptc(surface, curves[c], chordTol, &pu, &pv, &np, stack)) return 1;
        if (np < 1) return fail(KW_ERR_ZERO_VECTOR, kName);
        if (L.reserve(np, last_curve - c + 1)) return 1;
        for (long i = 1; i <= np; ++i) L.push(pu[i], pv[i]);
        U_kilr1d(pu, stack);
        U_kilr1d(pv, stack);
    }
    if (L.k < 3) return fail(KW_ERR_TESSELLATION, kName);
    // A hole that does not close runs straight back to its start.
    if (std::hypot(L.u[0] - L.u[L.k], L.v[0] - L.v[L.k]) > t) {
        if (L.reserve(1, 1)) return 1;
        L.push(L.u[0], L.v[0]);
    }
    return 0;
}

// Snap onto the domain boundary, then move stretches of snapped points
// between two outside points outside too.
void snap_outer(double *u, double *v, long k, const Domain &D) {
    const double s = 7.0 * D.t;
    for (long i = 0; i <= k; ++i) {
        if (std::fabs(u[i] - D.umin) <= s) u[i] = D.umin;
        if (std::fabs(u[i] - D.umax) <= s) u[i] = D.umax;
        if (std::fabs(v[i] - D.vmin) <= s) v[i] = D.vmin;
        if (std::fabs(v[i] - D.vmax) <= s) v[i] = D.vmax;
    }
    struct Pass {
        double *x;
        double bound;
        bool below;
    };
    const Pass passes[4] = {{u, D.umin, true}, {u, D.umax, false}, {v, D.vmin, true},
                            {v, D.vmax, false}};
    for (const Pass &P : passes) {
        auto out = [&](double x) { return P.below ? x < P.bound : x > P.bound; };
        long i = 1;
        while (i <= k - 1) {
            if (P.x[i] == P.bound && out(P.x[i - 1])) {
                long j = i + 1;
                while (j < k && P.x[j] == P.bound) ++j;
                if (out(P.x[j])) {
                    const double mid = 0.5 * (P.x[i - 1] + P.x[j]);
                    for (long q = i; q < j; ++q) P.x[q] = mid;
                    i = j + 1;
                    continue;
                }
            }
            ++i;
        }
    }
}


// Twice the signed area of (a, b, c).
inline double orient(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The chords of one region's loops (chord i of loop l runs from point i to
// point i + 1, the last one back to point 0 when the loop's ends differ).
// Where a chord of one loop properly crosses a chord of another (two loops
// closer than their chord sagittas, as by a tangent hole), the loop of the
// longer chord is flagged in refine[]. Returns the number of crossings found,
// or -1 when the scratch could not be had.
long flag_crossing_loops(double *const *U, double *const *V, const long *last, long L,
                         long *refine) {
    long n = 0;
    for (long l = 0; l <= L; ++l) n += last[l] + 1;
    LocalStack local;
    long *seg_l = S_geti1d(n, local), *seg_i = seg_l ? S_geti1d(n, local) : nullptr;
    long *order = seg_i ? S_geti1d(n, local) : nullptr;
    double *lo = order ? S_getr1d(n, local) : nullptr;
    if (!lo) return -1;
    long m = 0;
    for (long l = 0; l <= L; ++l)
        for (long i = 0; i <= last[l]; ++i) {
            const long j = i < last[l] ? i + 1 : 0;
            if (U[l][i] == U[l][j] && V[l][i] == V[l][j]) continue;
            seg_l[m] = l;
            seg_i[m] = i;
            lo[m] = std::fmin(U[l][i], U[l][j]);
            order[m] = m;
            ++m;
        }
    std::sort(order, order + m, [lo](long a, long b) { return lo[a] < lo[b]; });
    long found = 0;
    for (long k = 0; k < m; ++k) {
        const long a = order[k], la = seg_l[a], ia = seg_i[a], ja = ia < last[la] ? ia + 1 : 0;
        const double ax = U[la][ia], ay = V[la][ia], bx = U[la][ja], by = V[la][ja];
        const double hi = std::fmax(ax, bx);
        const double ylo = std::fmin(ay, by), yhi = std::fmax(ay, by);
        for (long q = k + 1; q < m && lo[order[q]] <= hi; ++q) {
            const long b = order[q], lb = seg_l[b];
            if (lb == la) continue;
            const long ib = seg_i[b], jb = ib < last[lb] ? ib + 1 : 0;
            const double cx = U[lb][ib], cy = V[lb][ib], dx = U[lb][jb], dy = V[lb][jb];
            if (std::fmax(cy, dy) < ylo || std::fmin(cy, dy) > yhi) continue;
            const double d1 = orient(ax, ay, bx, by, cx, cy), d2 = orient(ax, ay, bx, by, dx, dy);
            if (!((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0))) continue;
            const double d3 = orient(cx, cy, dx, dy, ax, ay), d4 = orient(cx, cy, dx, dy, bx, by);
            if (!((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0))) continue;
            ++found;
            const bool a_longer =
                std::hypot(bx - ax, by - ay) >= std::hypot(dx - cx, dy - cy);
            refine[a_longer ? la : lb] = 1;
        }
    }
    return found;
}

}  // namespace

namespace knotwork::detail {

short build_loop_polylines(Surface *surface, Curve ***outer, Curve ****holes, long R,
                           const long *outerLast, const long *holeLast,
                           long *const *holeCurveLast, double chordTol, double t,
                           LoopPolylines *out, AllocationStack *stack) {
    Domain D{};
    U_surpar(surface, &D.umin, &D.umax, &D.vmin, &D.vmax);
    D.t = t;
    D.m = 30.0 * t;
    LoopPolylines P;
    P.U = S_getr12(R, stack);
    P.V = P.U ? S_getr12(R, stack) : nullptr;
    P.last = P.V ? S_geti1p(R, stack) : nullptr;
    P.loopLast = P.last ? S_geti1d(R, stack) : nullptr;
    if (!P.loopLast) return 1;
    for (long r = 0; r <= R; ++r) {
        const long L = holeLast[r] + 1;
        P.loopLast[r] = L;
        P.U[r] = S_getr1p(L, stack);
        P.V[r] = P.U[r] ? S_getr1p(L, stack) : nullptr;
        P.last[r] = P.V[r] ? S_geti1d(L, stack) : nullptr;
        if (!P.last[r]) return 1;
    }
    for (long r = 0; r <= R; ++r) {
        LoopBuilder B;
        if (build_outer(surface, outer[r], outerLast[r], chordTol, D, B, stack)) return 1;
        P.U[r][0] = B.u;
        P.V[r][0] = B.v;
        P.last[r][0] = B.k;
        for (long h = 0; h <= holeLast[r]; ++h) {
            LoopBuilder H;
            if (build_hole(surface, holes[r][h], holeCurveLast[r][h], chordTol, t, H, stack))
                return 1;
            P.U[r][h + 1] = H.u;
            P.V[r][h + 1] = H.v;
            P.last[r][h + 1] = H.k;
        }
        // Loops that come closer than their chord sagittas may have crossing
        // chords; the loop of the longer chord is rebuilt with a quarter of
        // its chord tolerance (half its chord length) until the chords no
        // longer cross, the rebuilt loop gains no points or the tolerance
        // would fall below MTOL.
        const long Lr = P.loopLast[r];
        if (Lr < 1) continue;
        LocalStack local;
        long *refine = S_geti1d(Lr, local), *done = refine ? S_geti1d(Lr, local) : nullptr;
        double *tol = done ? S_getr1d(Lr, local) : nullptr;
        if (!tol) return 1;
        for (long l = 0; l <= Lr; ++l) {
            done[l] = 0;
            tol[l] = chordTol;
        }
        for (int round = 0; round < 6; ++round) {
            for (long l = 0; l <= Lr; ++l) refine[l] = 0;
            const long found = flag_crossing_loops(P.U[r], P.V[r], P.last[r], Lr, refine);
            if (found < 0) return 1;
            bool rebuilt = false;
            for (long l = 0; l <= Lr; ++l) {
                if (!refine[l] || done[l]) continue;
                if (0.25 * tol[l] < MTOL) {
                    done[l] = 1;
                    continue;
                }
                tol[l] *= 0.25;
                LoopBuilder B;
                if (l == 0 ? build_outer(surface, outer[r], outerLast[r], tol[l], D, B, stack)
                           : build_hole(surface, holes[r][l - 1], holeCurveLast[r][l - 1],
                                        tol[l], t, B, stack))
                    return 1;
                if (B.k == P.last[r][l]) done[l] = 1;
                P.U[r][l] = B.u;
                P.V[r][l] = B.v;
                P.last[r][l] = B.k;
                rebuilt = true;
            }
            if (!rebuilt) break;
        }
    }
    for (long r = 0; r <= R; ++r) snap_outer(P.U[r][0], P.V[r][0], P.last[r][0], D);

    // Rescale; the boxes of the final points.
    double **boxes[4];
    for (auto &b : boxes)
        if (!(b = S_getr1p(R, stack))) return 1;
    for (long r = 0; r <= R; ++r)
        for (auto &b : boxes)
            if (!(b[r] = S_getr1d(P.loopLast[r], stack))) return 1;
    const double LU = TES_LENU, LV = TES_LENV;
    const double su = LU / (D.umax - D.umin), sv = LV / (D.vmax - D.vmin);
    const double tp = t * std::fmax(LU, LV);
    for (long r = 0; r <= R; ++r)
        for (long l = 0; l <= P.loopLast[r]; ++l) {
            double *u = P.U[r][l], *v = P.V[r][l];
            double lo_u = DBL_MAX, hi_u = -DBL_MAX, lo_v = DBL_MAX, hi_v = -DBL_MAX;
            for (long i = 0; i <= P.last[r][l]; ++i) {
                double x = su * (u[i] - D.umin), y = sv * (v[i] - D.vmin);
                if (x < 0.0) x = -3.1 * tp;
                if (x > LU + 0.001 * tp) x = LU + 3.1 * tp;
                if (y < 0.0) y = -3.1 * tp;
                if (y > LV + 0.001 * tp) y = LV + 3.1 * tp;
                u[i] = x;
                v[i] = y;
                if (x < lo_u) lo_u = x;
                if (x > hi_u) hi_u = x;
                if (y < lo_v) lo_v = y;
                if (y > hi_v) hi_v = y;
            }
            boxes[0][r][l] = lo_u;
            boxes[1][r][l] = hi_u;
            boxes[2][r][l] = lo_v;
            boxes[3][r][l] = hi_v;
        }
    P.umin = boxes[0];
    P.umax = boxes[1];
    P.vmin = boxes[2];
    P.vmax = boxes[3];
    *out = P;
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

short L_parbnd(Curve *curve, double t, double umin, double umax, double vmin, double vmax,
               short *side, short *startCorner, short *endCorner) {
    if (U_iscurl(curve, t) == 0) return 0;
    *startCorner = 0;
    *endCorner = 0;
    long n = 0;
    ControlPoint *Pw = nullptr;
    U_curpol(curve, &n, &Pw);
    const Point S = euclid(Pw[0]), E = euclid(Pw[n]);
    const double us = S.x, vs = S.y, ue = E.x, ve = E.y;
    auto near = [t](double a, double b) { return std::fabs(a - b) < t; };
    short found = 0;
    auto take = [&](short s, bool start, short sc, bool end, short ec) {
        found = 1;
        *side = s;
        *startCorner = start ? sc : 0;
        *endCorner = end ? ec : 0;
    };
    if (near(us, umin) && near(ue, umin)) take(1, near(vs, vmax), 3, near(ve, vmin), 1);
    if (near(us, umax) && near(ue, umax)) take(2, near(vs, vmin), 2, near(ve, vmax), 4);
    if (near(vs, vmin) && near(ve, vmin)) take(3, near(us, umin), 1, near(ue, umax), 2);
    if (near(vs, vmax) && near(ve, vmax)) take(4, near(us, umax), 4, near(ue, umin), 3);
    return found;
}

}  // extern "C"
