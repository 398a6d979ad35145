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


// The points of one loop without the closing repeat: n distinct slots,
// slot n standing for slot 0 when the loop's last point repeats its first.
struct LoopRing {
    double *u, *v;
    long n;         // points 0..n-1
    bool repeated;  // point n equals point 0
};

LoopRing ring_of(double *u, double *v, long last) {
    const bool rep = last > 0 && u[last] == u[0] && v[last] == v[0];
    return {u, v, rep ? last : last + 1, rep};
}

// The winding number of the ring about (x, y) (0 outside).
long winding(const LoopRing &R, double x, double y) {
    long w = 0;
    for (long i = 0; i < R.n; ++i) {
        const long j = (i + 1) % R.n;
        const double ay = R.v[i], by = R.v[j];
        if (ay <= y) {
            if (by > y && orient(R.u[i], ay, R.u[j], by, x, y) > 0.0) ++w;
        } else if (by <= y && orient(R.u[i], ay, R.u[j], by, x, y) < 0.0) {
            --w;
        }
    }
    return w;
}

// The unit normal to the left of the direction (dx, dy); false when it has
// no length.
inline bool left_normal(double dx, double dy, double &nx, double &ny) {
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0)) return false;
    nx = -dy / len;
    ny = dx / len;
    return true;
}

// Where loops of one region cross or come closer than `clear`, points move
// to the region's side. Every loop has the region on its left (outer loops
// run counter-clockwise, holes clockwise), so a point of one loop that lies
// to the right of another loop, or within `clear` of it, is put `clear` to
// the left of that loop's nearest point: along the nearest chord's normal,
// or along the bisector of the two normals at a nearest vertex. The true
// loops do not cross, so such points lie within a chord sagitta of the
// other loop's polyline: only points within `clear` and the estimated
// sagitta of a chord of the other loop are looked at (a bucket grid of the
// chords' widened boxes), their side found by the winding number. With
// `move` false nothing moves and the points that would move, other than
// points on the other loop, are counted. Returns the number of points
// moved (or counted), or -1 when the scratch could not be had.
long separate_loops(double *const *U, double *const *V, const long *last, long L, double clear,
                    double LU, double LV, bool move) {
    LocalStack local;
    long segs = 0;
    for (long l = 0; l <= L; ++l) segs += ring_of(U[l], V[l], last[l]).n;
    long *seg_l = S_geti1d(segs, local), *seg_i = seg_l ? S_geti1d(segs, local) : nullptr;
    double *grow = seg_i ? S_getr1d(segs, local) : nullptr;
    double *best_d = grow ? S_getr1d(L, local) : nullptr;
    long *best_s = best_d ? S_geti1d(L, local) : nullptr;
    long *touched = best_s ? S_geti1d(L, local) : nullptr;
    if (!touched) return -1;
    double lo_u = DBL_MAX, hi_u = -DBL_MAX, lo_v = DBL_MAX, hi_v = -DBL_MAX, total = 0.0;
    long m = 0;
    for (long l = 0; l <= L; ++l) {
        const LoopRing R = ring_of(U[l], V[l], last[l]);
        for (long i = 0; i < R.n; ++i) {
            const long j = (i + 1) % R.n, h = (i + R.n - 1) % R.n, k = (j + 1) % R.n;
            const double dx = R.u[j] - R.u[i], dy = R.v[j] - R.v[i];
            const double len = std::hypot(dx, dy);
            // The turn at both ends bounds the arc's bulge off the chord:
            // about len (|a_i| + |a_j|) / 8 on a smooth curve; four times
            // that, at most half the chord.
            auto turn = [&](long a, long b, long c) {
                const double ax = R.u[b] - R.u[a], ay = R.v[b] - R.v[a];
                const double bx = R.u[c] - R.u[b], by = R.v[c] - R.v[b];
                return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
            };
            const double bulge = std::fmin(0.5, 0.5 * (turn(h, i, j) + turn(i, j, k))) * len;
            seg_l[m] = l;
            seg_i[m] = i;
            grow[m] = clear + bulge;
            total += len;
            ++m;
            lo_u = std::fmin(lo_u, R.u[i] - grow[m - 1]);
            hi_u = std::fmax(hi_u, R.u[i] + grow[m - 1]);
            lo_v = std::fmin(lo_v, R.v[i] - grow[m - 1]);
            hi_v = std::fmax(hi_v, R.v[i] + grow[m - 1]);
        }
    }
    if (m == 0) return 0;
    // Cells of about twice the mean chord, at most about 4 m of them.
    double cell = 2.0 * total / static_cast<double>(m);
    const double wu = hi_u - lo_u, wv = hi_v - lo_v;
    if (!(cell > 0.0)) cell = std::fmax(wu, wv);
    while ((wu / cell + 1.0) * (wv / cell + 1.0) > 4.0 * static_cast<double>(m) + 16.0) cell *= 2.0;
    const long nu = static_cast<long>(wu / cell) + 1, nv = static_cast<long>(wv / cell) + 1;
    auto cell_u = [&](double x) {
        return std::clamp(static_cast<long>((x - lo_u) / cell), 0L, nu - 1);
    };
    auto cell_v = [&](double y) {
        return std::clamp(static_cast<long>((y - lo_v) / cell), 0L, nv - 1);
    };
    long *start = S_geti1d(nu * nv, local);
    if (!start) return -1;
    for (long c = 0; c <= nu * nv; ++c) start[c] = 0;
    // Two passes over the chords' widened boxes: the counts, then the entries.
    long *entry = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        for (long s = 0; s < m; ++s) {
            const LoopRing R = ring_of(U[seg_l[s]], V[seg_l[s]], last[seg_l[s]]);
            const long i = seg_i[s], j = (i + 1) % R.n;
            const double g = grow[s];
            const long u0 = cell_u(std::fmin(R.u[i], R.u[j]) - g);
            const long u1 = cell_u(std::fmax(R.u[i], R.u[j]) + g);
            const long v0 = cell_v(std::fmin(R.v[i], R.v[j]) - g);
            const long v1 = cell_v(std::fmax(R.v[i], R.v[j]) + g);
            for (long a = u0; a <= u1; ++a)
                for (long b = v0; b <= v1; ++b) {
                    const long c = a * nv + b;
                    if (pass == 0)
                        ++start[c + 1];
                    else
                        entry[start[c]++] = s;
                }
        }
        if (pass == 0) {
            for (long c = 0; c < nu * nv; ++c) start[c + 1] += start[c];
            entry = S_geti1d(start[nu * nv], local);
            if (!entry) return -1;
        } else {
            for (long c = nu * nv; c > 0; --c) start[c] = start[c - 1];
            start[0] = 0;
        }
    }
    auto outside = [LU, LV](double x, double y) { return x < 0.0 || x > LU || y < 0.0 || y > LV; };
    for (long l = 0; l <= L; ++l) best_s[l] = -1;
    long moved = 0;
    for (long a = 0; a <= L; ++a) {
        const LoopRing A = ring_of(U[a], V[a], last[a]);
        for (long p = 0; p < A.n; ++p) {
            const double x = A.u[p], y = A.v[p];
            const long c = cell_u(x) * nv + cell_v(y);
            long nt = 0;
            for (long e = start[c]; e < start[c + 1]; ++e) {
                const long s = entry[e], b = seg_l[s];
                if (b == a) continue;
                const LoopRing B = ring_of(U[b], V[b], last[b]);
                const long i = seg_i[s], j = (i + 1) % B.n;
                // Chords outside the domain (detours of outer loops along
                // its border) bound nothing that the mesh holds.
                if (outside(B.u[i], B.v[i]) || outside(B.u[j], B.v[j])) continue;
                const double dx = B.u[j] - B.u[i], dy = B.v[j] - B.v[i];
                if (std::fmax(std::fabs(x - 0.5 * (B.u[i] + B.u[j])) - 0.5 * std::fabs(dx),
                              std::fabs(y - 0.5 * (B.v[i] + B.v[j])) - 0.5 * std::fabs(dy)) >
                    grow[s])
                    continue;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0.0 ? ((x - B.u[i]) * dx + (y - B.v[i]) * dy) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double d = std::hypot(x - B.u[i] - t * dx, y - B.v[i] - t * dy);
                if (d > grow[s]) continue;
                if (best_s[b] < 0) {
                    touched[nt++] = b;
                    best_d[b] = DBL_MAX;
                }
                if (d < best_d[b]) {
                    best_d[b] = d;
                    best_s[b] = s;
                }
            }
            for (long q = 0; q < nt; ++q) {
                const long b = touched[q], s = best_s[b];
                best_s[b] = -1;
                const LoopRing B = ring_of(U[b], V[b], last[b]);
                const long i = seg_i[s], j = (i + 1) % B.n;
                const double px = A.u[p], py = A.v[p];
                const double dx = B.u[j] - B.u[i], dy = B.v[j] - B.v[i];
                const double len2 = dx * dx + dy * dy;
                const double t =
                    len2 > 0.0 ? ((px - B.u[i]) * dx + (py - B.v[i]) * dy) / len2 : 0.0;
                double nx = 0.0, ny = 0.0, fx, fy, reach = clear;
                // The region's side: inside the outer loop (loop 0), outside
                // a hole.
                const bool allowed = (winding(B, px, py) != 0) == (b == 0);
                if (t > 0.0 && t < 1.0) {
                    fx = B.u[i] + t * dx;
                    fy = B.v[i] + t * dy;
                    if (!left_normal(dx, dy, nx, ny)) continue;
                } else {
                    // The nearest point is a vertex w: the region lies left
                    // of both chords at a left turn, of either at a right turn.
                    const long w = t <= 0.0 ? i : j;
                    const long h = (w + B.n - 1) % B.n, k = (w + 1) % B.n;
                    fx = B.u[w];
                    fy = B.v[w];
                    double ax, ay, bx, by;
                    if (!left_normal(B.u[w] - B.u[h], B.v[w] - B.v[h], ax, ay) ||
                        !left_normal(B.u[k] - B.u[w], B.v[k] - B.v[w], bx, by))
                        continue;
                    const double sx = ax + bx, sy = ay + by, sl = std::hypot(sx, sy);
                    nx = sl > 1e-12 ? sx / sl : ax;
                    ny = sl > 1e-12 ? sy / sl : ay;
                    reach = clear / std::fmax(nx * ax + ny * ay, 0.5);
                }
                const double d = std::hypot(px - fx, py - fy);
                if (allowed && d >= 0.5 * clear) continue;
                if (!move) {
                    // Counting only: a point on the other loop is a point
                    // where the two touch, which the mesh shares.
                    moved += d > 0.0;
                    continue;
                }
                // A point of the domain stays in it (the border is handled
                // by the clipping).
                const bool in = !outside(px, py);
                A.u[p] = in ? std::clamp(fx + reach * nx, 0.0, LU) : fx + reach * nx;
                A.v[p] = in ? std::clamp(fy + reach * ny, 0.0, LV) : fy + reach * ny;
                if (p == 0 && A.repeated) {
                    A.u[A.n] = A.u[0];
                    A.v[A.n] = A.v[0];
                }
                ++moved;
            }
        }
    }
    return moved;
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
    // Regions whose loops still cross after the refinement.
    LocalStack own;
    long *crossing = S_geti1d(R, own);
    if (!crossing) return 1;
    for (long r = 0; r <= R; ++r) {
        crossing[r] = 0;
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
        for (long l = 0; l <= Lr; ++l) refine[l] = 0;
        crossing[r] = flag_crossing_loops(P.U[r], P.V[r], P.last[r], Lr, refine);
        if (crossing[r] < 0) return 1;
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
            for (long i = 0; i <= P.last[r][l]; ++i) {
                double x = su * (u[i] - D.umin), y = sv * (v[i] - D.vmin);
                if (x < 0.0) x = -3.1 * tp;
                if (x > LU + 0.001 * tp) x = LU + 3.1 * tp;
                if (y < 0.0) y = -3.1 * tp;
                if (y > LV + 0.001 * tp) y = LV + 3.1 * tp;
                u[i] = x;
                v[i] = y;
            }
        }
    // Loops that still cross, or come within 5 t' of one another without
    // sharing a point, touch within their chord sagittas there: the points on
    // the wrong side of another loop, or within 5 t' of it, are moved 10 t'
    // onto the region's side, up to eight rounds until none moves. Chords
    // that still cross cannot be meshed: 17.
    for (long r = 0; r <= R; ++r) {
        const long Lr = P.loopLast[r];
        if (Lr < 1) continue;
        if (crossing[r] == 0) {
            crossing[r] = separate_loops(P.U[r], P.V[r], P.last[r], Lr, 10.0 * tp, LU, LV, false);
            if (crossing[r] < 0) return 1;
            if (crossing[r] == 0) continue;
        }
        long moved = 1;
        for (int round = 0; round < 8 && moved > 0; ++round) {
            moved = separate_loops(P.U[r], P.V[r], P.last[r], Lr, 10.0 * tp, LU, LV, true);
            if (moved < 0) return 1;
        }
        LocalStack local;
        long *refine = S_geti1d(Lr, local);
        if (!refine) return 1;
        const long found = flag_crossing_loops(P.U[r], P.V[r], P.last[r], Lr, refine);
        if (found < 0) return 1;
        if (found > 0) return fail(KW_ERR_ZERO_VECTOR, kName);
    }
    for (long r = 0; r <= R; ++r)
        for (long l = 0; l <= P.loopLast[r]; ++l) {
            const double *u = P.U[r][l], *v = P.V[r][l];
            double lo_u = DBL_MAX, hi_u = -DBL_MAX, lo_v = DBL_MAX, hi_v = -DBL_MAX;
            for (long i = 0; i <= P.last[r][l]; ++i) {
                const double x = u[i], y = v[i];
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
