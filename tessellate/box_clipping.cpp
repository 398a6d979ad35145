// Clipping of one subdivision box against the trim loops of a region: the
// box's side nodes (grid points and loop crossings, shared with the
// neighbouring boxes through the side-point buffer), the cases by box
// class, and the hand-over of the clip polygons; with the growing point and
// index lists and the point-in-polygon counts used on the way.
#include <algorithm>
#include <cmath>

#include "core/internal.h"
#include "tessellate/clip_internal.h"

namespace {

using knotwork::detail::ClipBox;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::MeshPoints;
using knotwork::detail::PolygonSet;
using knotwork::detail::SideNodes;

constexpr const char *kName = "N_TESPOL";

// The count of both point-in-polygon tests: a segment counts when one end
// has v above pv and the other not, and its point at height pv lies right of
// pu. A horizontal segment has no such point. The rule is half-open, so a
// vertex just above pv is counted once for its two segments; a band of
// width tol there would count it twice.
inline bool counts(double u0, double v0, double u1, double v1, double pu, double pv) {
    if ((v0 > pv) == (v1 > pv)) return false;
    const double u = u1 + (pv - v1) * (u1 - u0) / (v1 - v0);
    return u > pu;
}

// The side-point buffer entry nearest (pu, pv) among list[0..*searched],
// closer than radius: taken out of the list (entries after it move down,
// *searched and *last drop by one) and returned; -1 when there is none.
// The nearest, not the first: two crossings closer than the radius keep
// their own points.
long take_nearest(const double *U, const double *V, long *list, long *last, long *searched,
                  double pu, double pv, double radius) {
    long best = -1;
    double best_d = radius * radius;
    for (long i = 0; i <= *searched; ++i) {
        const long p = list[i];
        const double du = pu - U[p], dv = pv - V[p];
        const double d = du * du + dv * dv;
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    if (best < 0) return -1;
    const long p = list[best];
    std::copy(list + best + 1, list + *last + 1, list + best);
    --*last;
    --*searched;
    return p;
}

// Writes the point arrays back to the caller on every exit: they may have
// moved on the point stack.
struct WriteBack {
    MeshPoints &pts;
    double **U, **V;
    long *last;
    long *capacity;
    ~WriteBack() {
        *U = pts.U;
        *V = pts.V;
        *last = pts.last;
        *capacity = pts.cap;
    }
};

// The crossings of one loop with one side, and the cursor into them.
struct SideCrossings {
    double *u = nullptr, *v = nullptr;
    long *seg = nullptr;
    short *code = nullptr;
    long last = -1;
    long next = 0;
};

// The grid points of a side in its direction of travel (order index o of
// the sides 1, 3, 2, 4), -1 entries skipped; returns the highest index.
long side_grid(long **grid, long i0, long j0, long i1, long j1, int o, long *out) {
    long k = -1;
    auto take = [&](long p) {
        if (p >= 0) out[++k] = p;
    };
    switch (o) {
        case 0: for (long j = j1; j >= j0; --j) take(grid[i0][j]); break;
        case 1: for (long i = i0; i <= i1; ++i) take(grid[i][j0]); break;
        case 2: for (long j = j0; j <= j1; ++j) take(grid[i1][j]); break;
        default: for (long i = i1; i >= i0; --i) take(grid[i][j1]); break;
    }
    return k;
}

// The box boundary walk as one polygon.
short add_boundary_walk(long **grid, long i0, long j0, long i1, long j1, PolygonSet &P) {
    if (P.open(-1)) return 1;
    auto take = [&](long p) -> short { return (p >= 0) ? P.add(p) : 0; };
    for (long j = j1; j >= j0 + 1; --j)
        if (take(grid[i0][j])) return 1;
    for (long i = i0; i <= i1 - 1; ++i)
        if (take(grid[i][j0])) return 1;
    for (long j = j0; j <= j1 - 1; ++j)
        if (take(grid[i1][j])) return 1;
    for (long i = i1; i >= i0 + 1; --i)
        if (take(grid[i][j1])) return 1;
    return 0;
}

// A whole loop as a polygon of new mesh points 0..n_k - 1.
short add_loop(double *lu, double *lv, long n, long parent, MeshPoints &pts, PolygonSet &P) {
    if (P.open(parent)) return 1;
    for (long i = 0; i < n; ++i)
        if (pts.append(lu[i], lv[i]) || P.add(pts.last)) return 1;
    return 0;
}

// Whether a traced polygon has no width: twice its area at most a hundredth
// of tol times its perimeter (all its points on one line, as a loop running
// within tol along a box side into a corner). Nothing to mesh there.
bool flat_polygon(const long *list, long last, const MeshPoints &pts, double tol) {
    double area2 = 0.0, perimeter = 0.0;
    for (long k = 0; k <= last; ++k) {
        const long a = list[k], b = list[k < last ? k + 1 : 0];
        area2 += pts.U[a] * pts.V[b] - pts.U[b] * pts.V[a];
        perimeter += std::hypot(pts.U[b] - pts.U[a], pts.V[b] - pts.V[a]);
    }
    return std::fabs(area2) <= 0.01 * tol * perimeter;
}

// Copies the polygons onto the caller's stack; with `filter` only those of
// three points or more that have width or hold another polygon, parents
// renumbered. No polygon: count -1, nothing allocated.
short hand_over(const PolygonSet &P, bool filter, const MeshPoints &pts, double tol,
                long ***polygons, long **polygonLast, long **parents, long *polygonCount,
                AllocationStack *stack) {
    LocalStack local;
    long *position = S_geti1d(std::max(P.count, 0L), local);
    if (!position) return 1;
    long kept = -1;
    for (long k = 0; k <= P.count; ++k) {
        bool keep = !filter || P.last[k] > 1;
        if (keep && filter && flat_polygon(P.list[k], P.last[k], pts, tol)) {
            keep = false;
            for (long q = 0; q <= P.count && !keep; ++q) keep = P.parent[q] == k;
        }
        position[k] = keep ? ++kept : -1;
    }
    if (kept < 0) {
        *polygonCount = -1;
        return 0;
    }
    long **lists = S_geti1p(kept, stack);
    long *lasts = lists ? S_geti1d(kept, stack) : nullptr;
    long *par = lasts ? S_geti1d(kept, stack) : nullptr;
    if (!par) return 1;
    for (long k = 0; k <= P.count; ++k) {
        const long q = position[k];
        if (q < 0) continue;
        if (!(lists[q] = S_geti1d(std::max(P.last[k], 0L), stack))) return 1;
        std::copy(P.list[k], P.list[k] + P.last[k] + 1, lists[q]);
        lasts[q] = P.last[k];
        par[q] = (P.parent[k] >= 0) ? position[P.parent[k]] : -1;
    }
    *polygons = lists;
    *polygonLast = lasts;
    *parents = par;
    *polygonCount = kept;
    return 0;
}

}  // namespace

namespace knotwork::detail {

short PolygonSet::open(long parent_index) {
    if (count >= max) return fail(KW_ERR_ZERO_VECTOR, kName);
    ++count;
    list[count] = S_geti1d(step - 1, stack);
    if (!list[count]) return 1;
    cap[count] = step - 1;
    last[count] = -1;
    parent[count] = parent_index;
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

short L_apppoi(double **U, double **V, long *capacity, long step, double pu, double pv,
               long *last, AllocationStack *stack) {
    const long k = *last + 1;
    if (k > *capacity) {
        const long grown = std::max(*capacity + step, k);
        if (U_ralr1d(U, *capacity, grown, stack) || U_ralr1d(V, *capacity, grown, stack)) return 1;
        *capacity = grown;
    }
    (*U)[k] = pu;
    (*V)[k] = pv;
    *last = k;
    return 0;
}

short L_apppov(long **list, long *capacity, long step, long value, long *last,
               AllocationStack *stack) {
    const long k = *last + 1;
    if (k > *capacity) {
        const long grown = std::max(*capacity + step, k);
        if (U_rali1d(list, *capacity, grown, stack)) return 1;
        *capacity = grown;
    }
    (*list)[k] = value;
    *last = k;
    return 0;
}

short L_buffer(double *U, double *V, long lastPoint, double pu, double pv, double radius,
               long **list, long *listLast, long *listCapacity, long step, short *found,
               long *foundIndex, AllocationStack *stack) {
    long searched = *listLast;
    *foundIndex = take_nearest(U, V, *list, listLast, &searched, pu, pv, radius);
    if (*foundIndex >= 0) {
        *found = 1;
        return 0;
    }
    if (L_apppov(list, listCapacity, step, lastPoint + 1, listLast, stack)) return 1;
    *found = 0;
    *foundIndex = lastPoint + 1;
    return 0;
}

short L_poipol(double pu, double pv, double *U, double *V, long n, double umin, double umax,
               double vmin, double vmax, double tol) {
    if (pu < umin - tol || pu > umax + tol || pv < vmin - tol || pv > vmax + tol) return -1;
    long c = 0;
    for (long i = 1; i <= n; ++i)
        if (counts(U[i - 1], V[i - 1], U[i], V[i], pu, pv)) ++c;
    return (c % 2 == 1) ? 1 : -1;
}

long L_pinplt(double *U, double *V, long *idx, long n, double pu, double pv, double tol) {
    static_cast<void>(tol);
    long c = 0;
    for (long i = 1; i <= n + 1; ++i) {
        const long a = idx[i - 1], b = idx[i % (n + 1)];
        if (counts(U[a], V[a], U[b], V[b], pu, pv)) ++c;
    }
    return (c % 2 == 1) ? 1 : 0;
}

}  // extern "C"

namespace knotwork::detail {

short clip_box_polygons(double **U, double **V, long *last, long *pointCapacity, long **grid,
                        long iMax, long jMax, long i0, long j0, long i1, long j1, short boxCode,
                        double **loopU, double **loopV, long *loopLast, long nl,
                        double *loopUmin, double *loopUmax, double *loopVmin, double *loopVmax,
                        double tol, long **bufferList, long *bufferLast, long *bufferCapacity,
                        long bufferStep, long ***polygons, long **polygonLast, long **parents,
                        long *polygonCount, AllocationStack *polygonStack,
                        AllocationStack *pointStack) {
    if (boxCode < 0 || boxCode > 3) return fail(KW_ERR_OPTION, kName);
    long total = 0;
    for (long k = 0; k <= nl; ++k) total += loopLast[k] + 1;
    MeshPoints pts;
    pts.U = *U;
    pts.V = *V;
    pts.last = *last;
    pts.cap = std::max(*pointCapacity, *last);
    // Growth by at least half the held points keeps the copying linear in
    // the number of points over all the boxes of a mesh.
    pts.step = std::max(std::max(2 * (total - 1), 1L), pts.cap / 2);
    pts.stack = pointStack;
    WriteBack write_back{pts, U, V, last, pointCapacity};

    const double umin = pts.U[grid[i0][j0]], vmin = pts.V[grid[i0][j0]];
    const double umax = pts.U[grid[i1][j1]], vmax = pts.V[grid[i1][j1]];
    auto inside_shrunk = [&](long k) {
        return !(loopUmin[k] < umin + tol || loopUmax[k] > umax - tol ||
                 loopVmin[k] < vmin + tol || loopVmax[k] > vmax - tol);
    };
    LocalStack local;
    PolygonSet P;
    P.stack = local;
    auto prepare_polygons = [&](long max, long step) -> short {
        P.max = max;
        P.step = std::max(step, 1L);
        P.list = S_geti1p(max, local);
        P.last = P.list ? S_geti1d(max, local) : nullptr;
        P.cap = P.last ? S_geti1d(max, local) : nullptr;
        P.parent = P.cap ? S_geti1d(max, local) : nullptr;
        return P.parent ? 0 : 1;
    };
    const long walk = 2 * (i1 - i0) + 2 * (j1 - j0) + 1;

    if (boxCode == 1) {
        if (prepare_polygons(0, walk) || add_boundary_walk(grid, i0, j0, i1, j1, P)) return 1;
        return hand_over(P, false, pts, tol, polygons, polygonLast, parents, polygonCount,
                         polygonStack);
    }
    // Box code 2, and the no-entry case with its marked loops: the boundary
    // walk unless loop 0 is a polygon, then every chosen loop.
    short *chosen = S_getf1d(nl, local);
    if (!chosen) return 1;
    auto whole_loops = [&]() -> short {
        if (prepare_polygons(nl + 1, std::max(walk, total))) return 1;
        if (!chosen[0] && add_boundary_walk(grid, i0, j0, i1, j1, P)) return 1;
        for (long k = 0; k <= nl; ++k)
            if (chosen[k] &&
                add_loop(loopU[k], loopV[k], loopLast[k], k == 0 ? -1 : 0, pts, P))
                return 1;
        return hand_over(P, false, pts, tol, polygons, polygonLast, parents, polygonCount,
                         polygonStack);
    };
    if (boxCode == 2) {
        for (long k = 0; k <= nl; ++k) chosen[k] = (iMax == 1 && jMax == 1) || inside_shrunk(k);
        return whole_loops();
    }

    // Box codes 0 and 3: the crossings of every loop near the box.
    const double A = (umax - umin) * (vmax - vmin);
    // X[o][k]: the crossings of loop k with the side of order index o.
    struct CrossingTable {
        SideCrossings *block = nullptr;
        ~CrossingTable() { knotwork::detail::heap_free(block); }
    } table;
    table.block = static_cast<SideCrossings *>(
        knotwork::detail::heap_alloc(sizeof(SideCrossings) * 4 * static_cast<size_t>(nl + 1)));
    if (!table.block) return fail(KW_ERR_MEMORY, kName);
    SideCrossings *X[4];
    for (int o = 0; o < 4; ++o) {
        X[o] = table.block + o * (nl + 1);
        for (long k = 0; k <= nl; ++k) X[o][k] = SideCrossings{};
    }
    const double ends[4][4] = {{umin, vmax, umin, vmin},
                               {umin, vmin, umax, vmin},
                               {umax, vmin, umax, vmax},
                               {umax, vmax, umin, vmax}};
    const short codes[4] = {1, 3, 2, 4};
    long c = 0;
    for (long k = 0; k <= nl; ++k) {
        double o = 0.0;
        G_bx2ovl(loopUmin[k], loopUmax[k], loopVmin[k], loopVmax[k], umin, umax, vmin, vmax, tol,
                 &o);
        if (o >= 0.0) {
            const double ak = (loopUmax[k] - loopUmin[k]) * (loopVmax[k] - loopVmin[k]);
            const double first = (A > 0.0) ? (A - o) / A * walk + 1 : walk + 1.0;
            const double second = (ak > 0.0) ? o / ak * loopLast[k] + 1 : loopLast[k] + 1.0;
            const double ck = std::max(std::trunc(first), std::trunc(second));
            if (ck > c) c = static_cast<long>(std::min(ck, 1e9));
        }
        if (!(o > -tol)) continue;
        for (int s = 0; s < 4; ++s) {
            SideCrossings &Y = X[s][k];
            if (N_teslpi(ends[s][0], ends[s][1], ends[s][2], ends[s][3], codes[s], loopU[k],
                         loopV[k], loopLast[k], loopUmin[k], loopUmax[k], loopVmin[k],
                         loopVmax[k], tol, &Y.u, &Y.v, &Y.seg, &Y.code, &Y.last, local))
                return 1;
        }
    }

    // The four side node lists, in the order 1, 3, 2, 4.
    long earlier = *bufferLast;
    ClipBox box;
    const bool neighbour[4] = {i0 != 0, j0 != 0, i1 != iMax, j1 != jMax};
    const double sign[4] = {-1.0, 1.0, 1.0, -1.0};
    const double far_end[4] = {vmin, umax, vmax, umin};
    for (int o = 0; o < 4; ++o) {
        const long span = (o % 2 == 0) ? j1 - j0 : i1 - i0;
        long crossings = 0;
        for (long k = 0; k <= nl; ++k) crossings += X[o][k].last + 1;
        const long cap = span + crossings + 1;
        SideNodes &S = box.sides[o];
        long *gp = S_geti1d(span, local);
        S.point = gp ? S_geti1d(cap, local) : nullptr;
        S.loop = S.point ? S_geti1d(cap, local) : nullptr;
        S.seg = S.loop ? S_geti1d(cap, local) : nullptr;
        S.code = S.seg ? S_getf1d(cap, local) : nullptr;
        S.visited = S.code ? S_getf1d(cap, local) : nullptr;
        if (!S.visited) return 1;
        std::fill(S.visited, S.visited + cap + 1, static_cast<short>(0));
        const long ng = side_grid(grid, i0, j0, i1, j1, o, gp);
        auto key = [&](double u, double v) { return sign[o] * ((o % 2 == 0) ? v : u); };
        const double far_key = sign[o] * far_end[o];
        auto pending = [&]() {
            for (long k = 0; k <= nl; ++k)
                if (X[o][k].next <= X[o][k].last) return true;
            return false;
        };
        auto candidate = [&]() -> long {
            long best = -1;
            double best_key = 0.0;
            for (long k = 0; k <= nl; ++k) {
                const SideCrossings &Y = X[o][k];
                if (Y.next > Y.last) continue;
                const double q = key(Y.u[Y.next], Y.v[Y.next]);
                if (!(q < far_key + tol)) continue;
                if (best < 0 || q < best_key) {
                    best = k;
                    best_key = q;
                }
            }
            return best;
        };
        auto push = [&](long point, long loop, long seg, short code) {
            ++S.last;
            S.point[S.last] = point;
            S.loop[S.last] = loop;
            S.seg[S.last] = seg;
            S.code[S.last] = code;
        };
        long cand = candidate();
        if (cand < 0) {
            for (long g = 0; g <= ng; ++g) push(gp[g], -1, -1, -2);
            continue;
        }
        long g = 0;
        while (g <= ng) {
            const bool more = pending();
            const double gk = key(pts.U[gp[g]], pts.V[gp[g]]);
            if (more && cand < 0) return fail(KW_ERR_ZERO_VECTOR, kName);
            const double ck =
                more ? key(X[o][cand].u[X[o][cand].next], X[o][cand].v[X[o][cand].next]) : 0.0;
            if (!more || (std::fabs(gk - ck) >= tol && ck > gk)) {
                push(gp[g], -1, -1, -2);
                ++g;
                continue;
            }
            SideCrossings &Y = X[o][cand];
            const long y = Y.next;
            if (std::fabs(gk - ck) < tol) {
                push(gp[g], cand, Y.seg[y], Y.code[y]);
                ++g;
            } else {
                // A shared side's crossing is looked for among the points
                // that earlier boxes left in the buffer only: a crossing of
                // this box never stands for another one of its own.
                long index = -1;
                if (neighbour[o])
                    index = take_nearest(pts.U, pts.V, *bufferList, bufferLast, &earlier,
                                         Y.u[y], Y.v[y], tol);
                if (index < 0) {
                    if (pts.append(Y.u[y], Y.v[y])) return 1;
                    index = pts.last;
                    if (neighbour[o] && L_apppov(bufferList, bufferCapacity, bufferStep, index,
                                                 bufferLast, polygonStack))
                        return 1;
                }
                push(index, cand, Y.seg[y], Y.code[y]);
            }
            ++Y.next;
            cand = candidate();
        }
    }

    // Entries, with corners shared by two sides counted once.
    auto entry_code = [](short k) { return k == 1 || k == 4; };
    long E = 0;
    for (const SideNodes &S : box.sides)
        for (long j = 0; j <= S.last; ++j)
            if (entry_code(S.code[j])) ++E;
    long R = E;
    for (int o = 0; o < 4; ++o) {
        const SideNodes &a = box.sides[(o + 3) % 4], &b = box.sides[o];
        if (a.last >= 0 && b.last >= 0 && entry_code(a.code[a.last]) && entry_code(b.code[0]))
            --R;
    }

    if (E == 0) {
        for (long k = 0; k <= nl; ++k) chosen[k] = inside_shrunk(k);
        bool any = false;
        for (long k = 0; k <= nl; ++k) any = any || chosen[k];
        if (any) return whole_loops();
        const double cu = 0.5 * (umin + umax), cv = 0.5 * (vmin + vmax);
        for (long k = 0; k <= nl; ++k) {
            const short r = L_poipol(cu, cv, loopU[k], loopV[k], loopLast[k], loopUmin[k],
                                     loopUmax[k], loopVmin[k], loopVmax[k], tol);
            if ((k == 0 && r == -1) || (k > 0 && r == 1)) {
                *polygonCount = -1;
                return 0;
            }
        }
        if (prepare_polygons(0, walk) || P.open(-1)) return 1;
        for (const SideNodes &S : box.sides)
            for (long j = 0; j < S.last; ++j)
                if (P.add(S.point[j])) return 1;
        return hand_over(P, false, pts, tol, polygons, polygonLast, parents, polygonCount,
                         polygonStack);
    }

    for (long k = 0; k <= nl; ++k) chosen[k] = (boxCode == 3) && inside_shrunk(k);
    if (prepare_polygons(R + nl + 1, c + 2)) return 1;
    box.loopU = loopU;
    box.loopV = loopV;
    box.loopLast = loopLast;
    box.loopPoints = total;
    box.umin = umin;
    box.umax = umax;
    box.vmin = vmin;
    box.vmax = vmax;
    box.tol = tol;
    box.points = &pts;
    box.polygons = &P;
    if (knotwork::detail::trace_clip_polygons(box, R)) return 1;
    const long traced = P.count;
    for (long k = 0; k <= nl; ++k) {
        if (!chosen[k]) continue;
        long parent = -1;
        for (long q = traced; q >= 0 && parent < 0; --q)
            if (L_pinplt(pts.U, pts.V, P.list[q], P.last[q], loopU[k][0], loopV[k][0], tol) == 1)
                parent = q;
        if (add_loop(loopU[k], loopV[k], loopLast[k], parent, pts, P)) return 1;
    }
    return hand_over(P, true, pts, tol, polygons, polygonLast, parents, polygonCount,
                     polygonStack);
}

}  // namespace knotwork::detail

extern "C" {

short N_tespol(double **U, double **V, long *last, long **grid, long iMax, long jMax, long i0,
               long j0, long i1, long j1, short boxCode, double **loopU, double **loopV,
               long *loopLast, long nl, double *loopUmin, double *loopUmax, double *loopVmin,
               double *loopVmax, double tol, long **bufferList, long *bufferLast,
               long *bufferCapacity, long bufferStep, long ***polygons, long **polygonLast,
               long **parents, long *polygonCount, AllocationStack *polygonStack,
               AllocationStack *pointStack) {
    long capacity = *last;
    return knotwork::detail::clip_box_polygons(
        U, V, last, &capacity, grid, iMax, jMax, i0, j0, i1, j1, boxCode, loopU, loopV,
        loopLast, nl, loopUmin, loopUmax, loopVmin, loopVmax, tol, bufferList, bufferLast,
        bufferCapacity, bufferStep, polygons, polygonLast, parents, polygonCount, polygonStack,
        pointStack);
}

}  // extern "C"
