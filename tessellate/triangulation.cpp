// Advancing-front triangulation of the clip polygons of every box of the
// subdivision grid: per polygon a front of edges, each closed by the vertex
// that sees it under the largest angle without cutting a polygon edge; the
// triangles go into per-point fans, chained at the end into one
// counter-clockwise neighbour list per point.
#include "tessellate/triangulation.h"

#include <algorithm>
#include <cfloat>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::FanTable;
using knotwork::detail::kFanSentinel;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_TESDEL";

// A repeated vertex of the outer polygon: its point, its slot when found,
// and the position of its first occurrence.
struct Repeat {
    long point, slot, first;
};

// Makes room for one more entry in fan (s, p); K is its new highest index.
short grow_fan(FanTable &F, int s, long p, long &K) {
    K = ++F.fanLast[s][p];
    long *&fan = F.fan[s][p];
    if (fan[K] == kFanSentinel) {
        if (U_rali1d(&fan, K, K + 5, F.stack)) return 1;
        L_initdl(fan, K, K + 5, 0);
        fan[K + 5] = kFanSentinel;
    }
    return 0;
}

// Inserts x next to y in fan (s, p): after y, or before it.
short insert(FanTable &F, int s, long p, long x, long y, bool after) {
    long K = 0;
    if (grow_fan(F, s, p, K)) return 1;
    long *fan = F.fan[s][p];
    long pos = -1;
    for (long k = 0; k < K && pos < 0; ++k)
        if (fan[k] == y) pos = k;
    if (pos < 0) return fail(KW_ERR_ZERO_VECTOR, kName);
    const long at = after ? pos + 1 : pos;
    for (long k = K; k > at; --k) fan[k] = fan[k - 1];
    fan[at] = x;
    return 0;
}

short push_edge(FanTable &F, long a, long b, long grow_by) {
    if (F.top + 1 > F.cap) {
        const long c = F.cap + std::max(grow_by, F.top + 1 - F.cap);
        if (U_rali1d(&F.front_start, F.cap, c, F.stack) || U_rali1d(&F.front_end, F.cap, c, F.stack))
            return 1;
        F.cap = c;
    }
    ++F.top;
    F.front_start[F.top] = a;
    F.front_end[F.top] = b;
    return 0;
}

// The fan of point p for the polygon vertex with neighbours next and prev.
short new_fan(FanTable &F, long p, long next, long prev, long n) {
    if (p < 0 || p > n || next < 0 || next > n || prev < 0 || prev > n)
        return fail(KW_ERR_ZERO_VECTOR, kName);
    F.touched[p] = 0;
    int s = 0;
    while (s < 4 && F.fan[s][p] != nullptr) ++s;
    if (s == 4) return fail(KW_ERR_MEMORY, kName);
    long *fan = S_geti1d(10, F.stack);
    if (!fan) return 1;
    L_initdl(fan, 0, 10, 0);
    fan[10] = kFanSentinel;
    fan[0] = next;
    fan[1] = prev;
    F.fan[s][p] = fan;
    F.fanLast[s][p] = 1;
    F.slot[p] = s;
    return 0;
}

short polygon_fans(FanTable &F, const long *P, long h, long n) {
    for (long k = 0; k <= h; ++k)
        if (new_fan(F, P[k], P[(k == h) ? 0 : k + 1], P[(k == 0) ? h : k - 1], n)) return 1;
    return 0;
}

}  // namespace

namespace knotwork::detail {

short FanTable::init(long points, AllocationStack *s) {
    stack = s;
    P = points;
    fan = S_geti2p(3, P, s);
    fanLast = fan ? S_geti2d(3, P, s) : nullptr;
    slot = fanLast ? S_geti1d(P, s) : nullptr;
    touched = slot ? S_getf1d(P, s) : nullptr;
    front_start = touched ? S_geti1d(30, s) : nullptr;
    front_end = front_start ? S_geti1d(30, s) : nullptr;
    if (!front_end) return 1;
    cap = 30;
    top = -1;
    for (long p = 0; p <= P; ++p) {
        slot[p] = -1;
        touched[p] = 0;
        for (int k = 0; k < 4; ++k) {
            fan[k][p] = nullptr;
            fanLast[k][p] = -1;
        }
    }
    return 0;
}

short FanTable::reserve(long n) {
    if (n <= P) return 0;
    const long g = std::max(2 * (n - P), P / 2);
    const long Q = P + g;
    if (U_rali2p(&fan, 3, P, 3, Q, stack) || U_rali2d(&fanLast, 3, P, 3, Q, stack) ||
        U_rali1d(&slot, P, Q, stack) || U_ralf1d(&touched, P, Q, stack))
        return 1;
    for (long p = P + 1; p <= Q; ++p) {
        slot[p] = -1;
        touched[p] = 0;
        for (int k = 0; k < 4; ++k) {
            fan[k][p] = nullptr;
            fanLast[k][p] = -1;
        }
    }
    P = Q;
    return 0;
}

short triangulate_box(FanTable &F, double *u, double *v, long n, long **polygons,
                      long *polygonLast, long *parents, long count, double tol) {
    if (F.reserve(n)) return 1;
    // Clean-up: no closing repeat, no index following itself.
    for (long q = 0; q <= count; ++q) {
        long *P = polygons[q];
        long &h = polygonLast[q];
        if (h >= 1 && P[h] == P[0]) --h;
        long w = 0;
        for (long k = 1; k <= h; ++k)
            if (P[k] != P[w]) P[++w] = P[k];
        if (h >= 0) h = w;
    }
    LocalStack local;
    for (long q = 0; q <= count; ++q) {
        if (parents[q] != -1) continue;
        const long *P = polygons[q];
        const long h = polygonLast[q];
        if (h <= 1) return fail(KW_ERR_ZERO_VECTOR, kName);
        if (polygon_fans(F, P, h, n)) return 1;
        for (long hq = 0; hq <= count; ++hq)
            if (parents[hq] == q && polygon_fans(F, polygons[hq], polygonLast[hq], n)) return 1;
        // Repeated vertices of the outer polygon, counted first so that the
        // list holds one entry per pair.
        long pairs = 0;
        for (long k = 0; k <= h; ++k)
            for (long l = k + 1; l <= h; ++l) pairs += (P[k] == P[l]) ? 1 : 0;
        Repeat *rep = nullptr;
        long rep_last = -1;
        struct FreeRepeats {
            Repeat *&r;
            ~FreeRepeats() { knotwork::detail::heap_free(r); }
        } free_repeats{rep};
        if (pairs > 0) {
            rep = static_cast<Repeat *>(
                knotwork::detail::heap_alloc(sizeof(Repeat) * static_cast<size_t>(pairs)));
            if (!rep) return fail(KW_ERR_MEMORY, kName);
            for (long k = 0; k <= h; ++k)
                for (long l = k + 1; l <= h; ++l)
                    if (P[k] == P[l]) rep[++rep_last] = Repeat{P[k], F.slot[P[k]], k};
        }
        // The front: the outer polygon's edges with (p0, p1) on top, then
        // the holes' edges.
        for (long k = h; k >= 0; --k)
            if (push_edge(F, P[k], P[(k == h) ? 0 : k + 1], h + 2)) return 1;
        for (long hq = 0; hq <= count; ++hq) {
            if (parents[hq] != q) continue;
            const long *H = polygons[hq];
            const long hh = polygonLast[hq];
            for (long k = 0; k <= hh; ++k)
                if (push_edge(F, H[k], H[(k == hh) ? 0 : k + 1], hh + 2)) return 1;
        }
        F.touched[F.front_start[F.top]] = 1;
        F.touched[F.front_end[F.top]] = 1;
        long requeue = -1;

        while (F.top >= 0) {
            const long a = F.front_start[F.top], b = F.front_end[F.top];
            long best = -1;
            double measure = DBL_MAX;
            for (long pq = 0; pq <= count; ++pq)
                for (long k = 0; k <= polygonLast[pq]; ++k) {
                    const long c = polygons[pq][k];
                    if (c == a || c == b) continue;
                    if (L_sidets(u[a] - u[c], v[a] - v[c], u[b] - u[a], v[b] - v[a]) != 1) continue;
                    double m = 0.0;
                    if (L_cosine(u[a] - u[c], v[a] - v[c], u[b] - u[c], v[b] - v[c], &m)) return 1;
                    if (!(m < measure)) continue;
                    if (L_linpol(u[a], v[a], u[c], v[c], u[c] - u[a], v[c] - v[a], u, v, polygons,
                                 polygonLast, count, tol) ||
                        L_linpol(u[c], v[c], u[b], v[b], u[b] - u[c], v[b] - v[c], u, v, polygons,
                                 polygonLast, count, tol))
                        continue;
                    best = c;
                    measure = m;
                }
            if (best < 0 || best > n) return fail(KW_ERR_ZERO_VECTOR, kName);
            const long c = best;
            const short code = L_edgtch(a, b, c, F.front_start, F.front_end, &F.top, F.touched);
            long sa = F.slot[a], sb = F.slot[b], sc = F.slot[c];
            if (sa < 0 || sa > 3 || sb < 0 || sb > 3 || sc < 0 || sc > 3)
                return fail(KW_ERR_MEMORY, kName);
            for (long e = 0; e <= rep_last; ++e) {
                const long pt = rep[e].point;
                if (pt != a && pt != b && pt != c) continue;
                const long prev = P[(rep[e].first == 0) ? h : rep[e].first - 1];
                const long next = P[(rep[e].first == h) ? 0 : rep[e].first + 1];
                const long X = (pt == a) ? b : a, Y = (pt == c) ? b : c;
                long s = rep[e].slot;
                if (L_poispn(u, v, prev, pt, next, X, tol) && L_poispn(u, v, prev, pt, next, Y, tol))
                    s = rep[e].slot - 1;
                if (s < 0 || s > 3) return fail(KW_ERR_MEMORY, kName);
                if (pt == a) sa = s;
                if (pt == b) sb = s;
                if (pt == c) sc = s;
                break;
            }
            F.touched[c] = 1;
            const int ia = static_cast<int>(sa), ib = static_cast<int>(sb), ic = static_cast<int>(sc);
            switch (code) {
                case 0: {
                    if (++requeue > F.top + 3) return fail(KW_ERR_ZERO_VECTOR, kName);
                    const long ts = F.front_start[F.top], te = F.front_end[F.top];
                    for (long k = F.top; k > 0; --k) {
                        F.front_start[k] = F.front_start[k - 1];
                        F.front_end[k] = F.front_end[k - 1];
                    }
                    F.front_start[0] = ts;
                    F.front_end[0] = te;
                    continue;
                }
                case 1:
                    if (insert(F, ia, a, c, b, true) || insert(F, ic, c, a, b, false)) return 1;
                    break;
                case 2:
                    if (insert(F, ib, b, c, a, false) || insert(F, ic, c, b, a, true)) return 1;
                    break;
                case 3:
                    requeue = -1;
                    --F.top;
                    continue;
                default: {
                    if (insert(F, ia, a, c, b, true) || insert(F, ib, b, c, a, false)) return 1;
                    long K = 0;
                    if (grow_fan(F, ic, c, K) || grow_fan(F, ic, c, K)) return 1;
                    long *fan = F.fan[ic][c];
                    const long prev = fan[1];
                    fan[1] = a;
                    fan[2] = b;
                    fan[3] = prev;
                    break;
                }
            }
            requeue = -1;
            --F.top;
            if (code != 2 && !L_bndedg(a, c, polygons, polygonLast, count) &&
                push_edge(F, a, c, 20))
                return 1;
            if (code != 1 && !L_bndedg(c, b, polygons, polygonLast, count) &&
                push_edge(F, c, b, 20))
                return 1;
        }
    }
    return 0;
}

short chain_fans(const FanTable &F, long n, long ***lists, long **listLast,
                 AllocationStack *stack) {
    long **L = S_geti1p(n, stack);
    long *H = L ? S_geti1d(n, stack) : nullptr;
    if (!H) return 1;
    for (long k = 0; k <= n; ++k) {
        int count = 0;
        long total = 0;
        for (int s = 0; s < 4; ++s)
            if (k <= F.P && F.fanLast[s][k] >= 0) {
                ++count;
                total += F.fanLast[s][k];
            }
        long *list = S_geti1d(total, stack);
        if (!list) return 1;
        L[k] = list;
        H[k] = total;
        if (count == 0) {
            list[0] = -1;
            continue;
        }
        if (count == 1) {
            std::copy(F.fan[0][k], F.fan[0][k] + F.fanLast[0][k] + 1, list);
            continue;
        }
        // The chain start: the first slot from which count - 1 steps go on,
        // a step leading to the first other fan that begins where the
        // current one ends.
        int order[4] = {-1, -1, -1, -1};
        bool chained = false;
        for (int s = 0; s < 4 && !chained; ++s) {
            if (F.fanLast[s][k] < 0) continue;
            order[0] = s;
            int cur = s, steps = 0;
            while (steps < count - 1) {
                const long end = F.fan[cur][k][F.fanLast[cur][k]];
                int nxt = -1;
                for (int t = 0; t < 4 && nxt < 0; ++t)
                    if (t != s && F.fanLast[t][k] >= 0 && F.fan[t][k][0] == end) nxt = t;
                if (nxt < 0) break;
                order[++steps] = nxt;
                cur = nxt;
            }
            chained = (steps == count - 1);
        }
        if (!chained) return fail(KW_ERR_ZERO_VECTOR, kName);
        long w = 0;
        for (int q = 0; q < count; ++q) {
            const long *fan = F.fan[order[q]][k];
            for (long e = (q == 0) ? 0 : 1; e <= F.fanLast[order[q]][k]; ++e) list[w++] = fan[e];
        }
    }
    *lists = L;
    *listLast = H;
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

short N_tesdel(double **u, double **v, long *n, short *fu, short *fv, long **grid, short **K,
               long nu, long nv, double ***loopU, double ***loopV, long *loopLast,
               long **loopPointLast, long regionLast, double **lumin, double **lumax,
               double **lvmin, double **lvmax, double tol, long ***lists, long **listLast,
               AllocationStack *stack) {
    LocalStack local;
    long loop_points = 0;
    for (long r = 0; r <= regionLast; ++r)
        for (long l = 0; l <= loopLast[r]; ++l) loop_points += loopPointLast[r][l];
    const long P = *n + (std::max(nu, nv) / 2 + 1) * loop_points;
    FanTable F;
    long *buffer = S_geti1d(75, local);
    if (!buffer || F.init(P, local)) return 1;
    long buffer_last = -1, buffer_cap = 75;
    for (long r = 0; r <= regionLast; ++r)
        for (long i = 0; i < nu; ++i)
            for (long j = 0; j < nv; ++j) {
                long i2 = -1, j2 = -1;
                N_tesbox(grid, fu, fv, i, j, &i2, &j2);
                if (i2 < 0 || j2 < 0) continue;
                if (K[i][j] == -1) continue;
                if (regionLast > 0 &&
                    N_tesbil(loopU[r], loopV[r], loopPointLast[r], loopLast[r], lumin[r],
                             lumax[r], lvmin[r], lvmax[r], (*u)[grid[i][j]], (*u)[grid[i2][j2]],
                             (*v)[grid[i][j]], (*v)[grid[i2][j2]], tol) == -1)
                    continue;
                long **polygons = nullptr, *polygonLast = nullptr, *parents = nullptr;
                long count = -1;
                if (N_tespol(u, v, n, grid, nu, nv, i, j, i2, j2, K[i][j], loopU[r], loopV[r],
                             loopPointLast[r], loopLast[r], lumin[r], lumax[r], lvmin[r],
                             lvmax[r], tol, &buffer, &buffer_last, &buffer_cap, 30, &polygons,
                             &polygonLast, &parents, &count, local, stack))
                    return 1;
                if (count < 0) continue;
                if (knotwork::detail::triangulate_box(F, *u, *v, *n, polygons, polygonLast,
                                                      parents, count, tol))
                    return 1;
                for (long q = 0; q <= count; ++q) U_kili1d(polygons[q], local);
                U_kili1p(polygons, local);
                U_kili1d(polygonLast, local);
                U_kili1d(parents, local);
            }
    return knotwork::detail::chain_fans(F, *n, lists, listLast, stack);
}

}  // extern "C"
