// Advancing-front triangulation of the clip polygons of every box of the
// subdivision grid: per outer polygon and its holes a front of edges, each
// closed by the vertex that sees it under the largest angle without cutting
// a polygon edge. The triangles of a polygon are checked to cover it exactly
// once; a front that cannot advance, or triangles that do not cover the
// polygon, give way to ear clipping of the polygon (holes bridged to the
// outer boundary). The triangles go into one fan per polygon corner, and the
// fans of each point are chained at the end into its counter-clockwise
// neighbour list.
#include "tessellate/triangulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "core/internal.h"
#include "tessellate/clip_internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::FanTable;
using knotwork::detail::kFanSentinel;
using knotwork::detail::LocalStack;
using knotwork::detail::touch_code;

constexpr const char *kName = "N_TESDEL";

// A growing scratch array on the library heap, released on every exit.
template <class T>
struct Scratch {
    T *p = nullptr;
    long cap = 0;
    Scratch() = default;
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch() {
        if (p) knotwork::detail::heap_free(p);
    }
    // Room for m entries, the contents kept; grows by doubling.
    bool reserve(long m) {
        if (m <= cap) return true;
        const long c = std::max(m, 2 * cap);
        T *q = static_cast<T *>(knotwork::detail::heap_alloc(sizeof(T) * static_cast<size_t>(c)));
        if (!q) return false;
        if (p) {
            std::memcpy(q, p, sizeof(T) * static_cast<size_t>(cap));
            knotwork::detail::heap_free(p);
        }
        p = q;
        cap = c;
        return true;
    }
    T &operator[](long k) { return p[k]; }
    const T &operator[](long k) const { return p[k]; }
};

// One outer polygon and its holes, as index lists over the mesh points.
struct Group {
    long **poly = nullptr;
    long *last = nullptr;
    long count = -1;      // highest polygon index
    long corners = 0;     // number of polygon corners (vertex occurrences)
};

// A triangle (a, b, c), counter-clockwise.
struct Tri {
    long a, b, c;
};

// A directed edge of a triangle with the triangle's third point.
struct Edge {
    long from, to, third;
    bool operator<(const Edge &o) const { return from != o.from ? from < o.from : to < o.to; }
};

inline long next_of(long k, long h) { return (k == h) ? 0 : k + 1; }
inline long prev_of(long k, long h) { return (k == 0) ? h : k - 1; }

inline double orient(const double *u, const double *v, long a, long b, long c) {
    return (u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a]);
}

inline bool same_place(const double *u, const double *v, long a, long b) {
    return u[a] == u[b] && v[a] == v[b];
}

// True when the segments p-q and r-s cross at a point interior to both.
bool proper_cross(const double *u, const double *v, long p, long q, long r, long s) {
    const double d1 = orient(u, v, r, s, p), d2 = orient(u, v, r, s, q);
    const double d3 = orient(u, v, p, q, r), d4 = orient(u, v, p, q, s);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// True when x lies on the open segment p-q.
bool on_open_segment(const double *u, const double *v, long p, long q, long x) {
    if (orient(u, v, p, q, x) != 0.0) return false;
    const double t = (u[x] - u[p]) * (u[q] - u[p]) + (v[x] - v[p]) * (v[q] - v[p]);
    const double l = (u[q] - u[p]) * (u[q] - u[p]) + (v[q] - v[p]) * (v[q] - v[p]);
    return t > 0.0 && t < l;
}

// True when the direction from q to x lies strictly inside the corner at q
// that runs counter-clockwise from the direction of next to that of prev
// (the region side of a corner whose region lies left of its edges).
bool in_corner(const double *u, const double *v, long prev, long q, long next, long x) {
    const double ax = u[next] - u[q], ay = v[next] - v[q];
    const double bx = u[prev] - u[q], by = v[prev] - v[q];
    const double xx = u[x] - u[q], xy = v[x] - v[q];
    const double ab = ax * by - ay * bx;
    const double ax_ = ax * xy - ay * xx;  // cross(A, X)
    const double xb = xx * by - xy * bx;   // cross(X, B)
    if (ab > 0.0) return ax_ > 0.0 && xb > 0.0;
    // Reflex or straight corner: inside unless in the closed outer wedge
    // running counter-clockwise from B to A.
    const double bx_ = bx * xy - by * xx;  // cross(B, X)
    const double xa = xx * ay - xy * ax;   // cross(X, A)
    return !(bx_ >= 0.0 && xa >= 0.0);
}

double group_area(const double *u, const double *v, const Group &G) {
    double s = 0.0;
    for (long q = 0; q <= G.count; ++q) {
        const long *P = G.poly[q];
        const long h = G.last[q];
        for (long k = 0; k <= h; ++k) {
            const long a = P[k], b = P[next_of(k, h)];
            s += u[a] * v[b] - u[b] * v[a];
        }
    }
    return 0.5 * s;
}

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

// The fan [next, prev] of point p for one polygon corner, in the first free
// slot; that slot is returned through s.
short new_fan(FanTable &F, long p, long next, long prev, long n, int &s) {
    if (p < 0 || p > n || next < 0 || next > n || prev < 0 || prev > n)
        return fail(KW_ERR_ZERO_VECTOR, kName);
    F.touched[p] = 0;
    s = 0;
    while (s < F.S && F.fan[s][p] != nullptr) ++s;
    if (s == F.S && F.widen()) return 1;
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

short add_triangle(Scratch<Tri> &T, long &last, long a, long b, long c) {
    if (!T.reserve(last + 2)) return fail(KW_ERR_MEMORY, kName);
    T[++last] = Tri{a, b, c};
    return 0;
}

// A bucket grid over a group: every polygon corner in the cell of its point,
// every polygon edge in each cell its box meets. Corners and edges are
// numbered in the order of the polygons (corner k of polygon q is number
// start[q] + k, and so is the edge from it to the next corner).
// Groups of at most this many corners are searched in one cell.
constexpr long kOneCell = 12;

struct GroupGrid {
    double u0 = 0, v0 = 0, cw = 1, ch = 1;
    long nx = 1, ny = 1;
    Scratch<long> start, pt, to;            // per polygon; per corner: point, next point
    Scratch<long> cfirst, citem;            // corners per cell (cell c: citem[cfirst[c]..])
    Scratch<long> efirst, eitem;            // edges per cell
    Scratch<long> stamp;                    // per edge, the query that saw it last
    Scratch<Tri> sides;                     // the polygon edges as (low, high, 0), sorted
    Scratch<long> fill;                     // the next free entry per cell while building
    long epoch = 0;

    // True when p and q are the ends of a polygon edge (L_bndedg).
    bool polygon_edge(long p, long q) const {
        const Tri key{std::min(p, q), std::max(p, q), 0};
        const long C = start[count_ + 1];
        const Tri *e = std::lower_bound(sides.p, sides.p + C, key, [](const Tri &x, const Tri &y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        });
        return e != sides.p + C && e->a == key.a && e->b == key.b;
    }
    long count_ = -1;

    long cell_u(double x) const {
        const double c = std::floor((x - u0) / cw);
        return c < 0 ? 0 : (c >= nx ? nx - 1 : static_cast<long>(c));
    }
    long cell_v(double y) const {
        const double c = std::floor((y - v0) / ch);
        return c < 0 ? 0 : (c >= ny ? ny - 1 : static_cast<long>(c));
    }

    short build(const double *u, const double *v, const Group &G) {
        const long C = G.corners;
        if (!start.reserve(G.count + 2) || !pt.reserve(C) || !to.reserve(C) || !stamp.reserve(C))
            return fail(KW_ERR_MEMORY, kName);
        double lo_u = DBL_MAX, hi_u = -DBL_MAX, lo_v = DBL_MAX, hi_v = -DBL_MAX;
        long c = 0;
        for (long q = 0; q <= G.count; ++q) {
            start[q] = c;
            const long h = G.last[q];
            for (long k = 0; k <= h; ++k, ++c) {
                const long p = G.poly[q][k];
                pt[c] = p;
                to[c] = G.poly[q][next_of(k, h)];
                stamp[c] = 0;
                lo_u = std::min(lo_u, u[p]), hi_u = std::max(hi_u, u[p]);
                lo_v = std::min(lo_v, v[p]), hi_v = std::max(hi_v, v[p]);
            }
        }
        start[G.count + 1] = c;
        count_ = G.count;
        epoch = 0;
        if (!sides.reserve(C)) return fail(KW_ERR_MEMORY, kName);
        for (long k = 0; k < C; ++k) sides[k] = Tri{std::min(pt[k], to[k]), std::max(pt[k], to[k]), 0};
        std::sort(sides.p, sides.p + C, [](const Tri &x, const Tri &y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        });
        // About one corner per cell, the cells as square as the box allows.
        const double W = std::max(hi_u - lo_u, 1e-300), H = std::max(hi_v - lo_v, 1e-300);
        const double side = std::sqrt(W * H / static_cast<double>(std::max(C, 1L)));
        nx = std::clamp(static_cast<long>(W / std::max(side, W / 4096.0)), 1L, 4096L);
        ny = std::clamp(static_cast<long>(H / std::max(side, H / 4096.0)), 1L, 4096L);
        if (nx * ny > 4 * C + 16) nx = ny = std::max(1L, static_cast<long>(std::sqrt(C)));
        // A few corners (most boxes): one cell, every corner and edge seen
        // by every query, which costs less than sorting them into cells.
        if (C <= kOneCell) nx = ny = 1;
        u0 = lo_u, v0 = lo_v;
        cw = W / static_cast<double>(nx), ch = H / static_cast<double>(ny);
        const long cells = nx * ny;
        if (!cfirst.reserve(cells + 1) || !efirst.reserve(cells + 1) || !citem.reserve(C))
            return fail(KW_ERR_MEMORY, kName);
        // Corners: counted per cell, then placed.
        std::fill(cfirst.p, cfirst.p + cells + 1, 0L);
        for (long k = 0; k < C; ++k) ++cfirst[cell_v(v[pt[k]]) * nx + cell_u(u[pt[k]]) + 1];
        for (long k = 0; k < cells; ++k) cfirst[k + 1] += cfirst[k];
        if (!fill.reserve(cells)) return fail(KW_ERR_MEMORY, kName);
        std::copy(cfirst.p, cfirst.p + cells, fill.p);
        for (long k = 0; k < C; ++k)
            citem[fill[cell_v(v[pt[k]]) * nx + cell_u(u[pt[k]])]++] = k;
        // Edges: every cell of the edge's box.
        std::fill(efirst.p, efirst.p + cells + 1, 0L);
        auto each_cell = [&](long k, auto &&f) {
            const long a = pt[k], b = to[k];
            const long i0 = cell_u(std::min(u[a], u[b])), i1 = cell_u(std::max(u[a], u[b]));
            const long j0 = cell_v(std::min(v[a], v[b])), j1 = cell_v(std::max(v[a], v[b]));
            for (long j = j0; j <= j1; ++j)
                for (long i = i0; i <= i1; ++i) f(j * nx + i);
        };
        long total = 0;
        for (long k = 0; k < C; ++k)
            each_cell(k, [&](long cell) {
                ++efirst[cell + 1];
                ++total;
            });
        if (!eitem.reserve(total)) return fail(KW_ERR_MEMORY, kName);
        for (long k = 0; k < cells; ++k) efirst[k + 1] += efirst[k];
        std::copy(efirst.p, efirst.p + cells, fill.p);
        for (long k = 0; k < C; ++k) each_cell(k, [&](long cell) { eitem[fill[cell]++] = k; });
        return 0;
    }

    // True when f(corner) holds for a corner in a cell that the box
    // [lo_u, hi_u] x [lo_v, hi_v] meets (f may see corners outside it).
    template <class F>
    bool any_corner(double lo_u, double hi_u, double lo_v, double hi_v, F &&f) const {
        const long i0 = cell_u(lo_u), i1 = cell_u(hi_u), j0 = cell_v(lo_v), j1 = cell_v(hi_v);
        for (long j = j0; j <= j1; ++j)
            for (long i = i0; i <= i1; ++i) {
                const long cell = j * nx + i;
                for (long e = cfirst[cell]; e < cfirst[cell + 1]; ++e)
                    if (f(citem[e])) return true;
            }
        return false;
    }

    // L_linpol over the group's edges, only those in the cells that the
    // segment's box meets.
    bool blocked(const double *u, const double *v, double x0, double y0, double x1, double y1,
                 double m) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (0.01 * m >= len) return false;
        ++epoch;
        const long i0 = cell_u(std::min(x0, x1)), i1 = cell_u(std::max(x0, x1));
        const long j0 = cell_v(std::min(y0, y1)), j1 = cell_v(std::max(y0, y1));
        for (long j = j0; j <= j1; ++j)
            for (long i = i0; i <= i1; ++i) {
                const long cell = j * nx + i;
                for (long e = efirst[cell]; e < efirst[cell + 1]; ++e) {
                    const long k = eitem[e];
                    if (stamp[k] == epoch) continue;
                    stamp[k] = epoch;
                    const long A = pt[k], B = to[k];
                    if (knotwork::detail::segment_cuts_edge(x0, y0, x1, y1, dx, dy, len, u[A],
                                                            v[A], u[B], v[B], m, LTOL))
                        return true;
                }
            }
        return false;
    }
};

// The advancing front over the corners of the group. Each front edge takes
// the corner left of it that sees it under the largest angle (the first in
// polygon order among equals) with both new sides clear of the polygon
// edges; the corners are visited cell ring by cell ring outward from the
// edge, and the search stops once the rings lie beyond the lens of points
// that see the edge under the best angle so far. Status 0 with the
// triangles in T, 1 on an error (NERR set), 2 when the front cannot advance.
short march(FanTable &F, const double *u, const double *v, long n, const Group &G, double tol,
            GroupGrid &grid, Scratch<Tri> &T, long &tlast) {
    if (grid.build(u, v, G)) return 1;
    tlast = -1;
    F.clear_front();
    const long *P = G.poly[0];
    const long h = G.last[0];
    for (long q = 0; q <= G.count; ++q)
        for (long k = 0; k <= G.last[q]; ++k) {
            F.touched[G.poly[q][k]] = 0;
            F.clear_point(G.poly[q][k]);
        }
    for (long k = h; k >= 0; --k)
        if (F.push(P[k], P[next_of(k, h)])) return 1;
    for (long q = 1; q <= G.count; ++q) {
        const long *H = G.poly[q];
        const long hh = G.last[q];
        for (long k = 0; k <= hh; ++k)
            if (F.push(H[k], H[next_of(k, hh)])) return 1;
    }
    F.touched[F.top_start()] = 1;
    F.touched[F.top_end()] = 1;
    long requeue = -1;
    // A triangulation of the group has corners + 2 (holes) - 2 triangles; a
    // front that makes more has gone wrong.
    const long most = G.corners + 2 * G.count + 4;
    const double cell = std::min(grid.cw, grid.ch);
    while (F.live > 0) {
        const long a = F.top_start(), b = F.top_end();
        long best = -1, best_order = -1;
        double measure = DBL_MAX;
        auto consider = [&](long k) -> short {
            const long c = grid.pt[k];
            if (c == a || c == b) return 0;
            if (L_sidets(u[a] - u[c], v[a] - v[c], u[b] - u[a], v[b] - v[a]) != 1) return 0;
            double m = 0.0;
            if (L_cosine(u[a] - u[c], v[a] - v[c], u[b] - u[c], v[b] - v[c], &m)) return 1;
            if (!(m < measure || (m == measure && k < best_order))) return 0;
            if (grid.blocked(u, v, u[a], v[a], u[c], v[c], tol) ||
                grid.blocked(u, v, u[c], v[c], u[b], v[b], tol))
                return 0;
            best = c;
            best_order = k;
            measure = m;
            return 0;
        };
        const long i0 = grid.cell_u(std::min(u[a], u[b])), i1 = grid.cell_u(std::max(u[a], u[b]));
        const long j0 = grid.cell_v(std::min(v[a], v[b])), j1 = grid.cell_v(std::max(v[a], v[b]));
        const double L = std::hypot(u[b] - u[a], v[b] - v[a]);
        for (long r = 0;; ++r) {
            const long a0 = i0 - r, a1 = i1 + r, b0 = j0 - r, b1 = j1 + r;
            if (a0 < 0 && b0 < 0 && a1 >= grid.nx && b1 >= grid.ny) break;
            auto visit = [&](long i, long j) -> short {
                const long c = j * grid.nx + i;
                for (long e = grid.cfirst[c]; e < grid.cfirst[c + 1]; ++e)
                    if (consider(grid.citem[e])) return 1;
                return 0;
            };
            for (long j = std::max(b0, 0L); j <= std::min(b1, grid.ny - 1); ++j) {
                if (r == 0 || j == b0 || j == b1) {
                    for (long i = std::max(a0, 0L); i <= std::min(a1, grid.nx - 1); ++i)
                        if (visit(i, j)) return 1;
                    continue;
                }
                if (a0 >= 0 && visit(a0, j)) return 1;
                if (a1 < grid.nx && visit(a1, j)) return 1;
            }
            if (best < 0) continue;
            // The corners of the later rings lie farther than r cells from
            // the edge's box; a point that sees the edge under the angle
            // theta lies within (L / 2) cot(theta / 2) of its midpoint.
            const double cosine = std::copysign(std::sqrt(std::fabs(measure)), measure);
            const double theta = std::acos(std::clamp(cosine, -1.0, 1.0));
            const double reach = (theta > 1e-12) ? 0.5 * L / std::tan(0.5 * theta) : DBL_MAX;
            if (static_cast<double>(r) * cell > 1.001 * reach + 1e-300) break;
        }
        if (best < 0) return 2;
        if (best > n) return fail(KW_ERR_ZERO_VECTOR, kName);
        const long c = best;
        const bool ac = F.remove(a, c);
        const bool cb = F.remove(c, b);
        const short code = touch_code(ac, cb, F.touched[c] != 0);
        F.touched[c] = 1;
        if (code == 0) {
            // The edge waits at the bottom; a front that only turns round
            // has gone wrong.
            if (++requeue > F.live + 2) return 2;
            if (F.requeue_top()) return 1;
            continue;
        }
        if (add_triangle(T, tlast, a, b, c)) return 1;
        if (tlast > most) return 2;
        requeue = -1;
        F.pop();
        if (code == 3) continue;
        if (code != 2 && !grid.polygon_edge(a, c) && F.push(a, c)) return 1;
        if (code != 1 && !grid.polygon_edge(c, b) && F.push(c, b)) return 1;
    }
    return 0;
}

// Ear clipping of the group: the holes are joined to the outer boundary by
// bridges to the nearest visible vertex, then convex corners whose triangle
// holds no other vertex and whose closing diagonal cuts no edge are cut off
// one by one. Status 0 with the triangles appended to T, 1 on an error, 2
// when the polygon does not allow it (no bridge or no ear).
short ear_clip(const double *u, const double *v, const Group &G, Scratch<Tri> &T, long &tlast) {
    const long total = G.corners + 2 * G.count;
    Scratch<long> pt, nx, pv;
    Scratch<char> merged;
    if (!pt.reserve(total) || !nx.reserve(total) || !pv.reserve(total) || !merged.reserve(total))
        return fail(KW_ERR_MEMORY, kName);
    long used = 0;
    Scratch<long> starts;
    if (!starts.reserve(G.count + 1)) return fail(KW_ERR_MEMORY, kName);
    for (long q = 0; q <= G.count; ++q) {
        const long h = G.last[q];
        starts[q] = used;
        for (long k = 0; k <= h; ++k) {
            pt[used + k] = G.poly[q][k];
            nx[used + k] = used + next_of(k, h);
            pv[used + k] = used + prev_of(k, h);
            merged[used + k] = (q == 0) ? 1 : 0;
        }
        used += h + 1;
    }
    // Every edge of the node rings (the merged chain and the holes still
    // apart): a segment from node i to node j is clear when it crosses none
    // and passes through no vertex.
    auto clear = [&](long i, long j) {
        const long A = pt[i], B = pt[j];
        for (long e = 0; e < used; ++e) {
            const long X = pt[e], Y = pt[nx[e]];
            if (proper_cross(u, v, A, B, X, Y)) return false;
            if (!same_place(u, v, X, A) && !same_place(u, v, X, B) && on_open_segment(u, v, A, B, X))
                return false;
        }
        return true;
    };
    // Holes, each bridged from its lowest-u vertex.
    for (long q = 1; q <= G.count; ++q) {
        long m = starts[q];
        for (long k = starts[q]; k <= starts[q] + G.last[q]; ++k)
            if (u[pt[k]] < u[pt[m]] || (u[pt[k]] == u[pt[m]] && v[pt[k]] < v[pt[m]])) m = k;
        long bridge = -1;
        double best = DBL_MAX;
        for (long k = 0; k < used; ++k) {
            if (!merged[k] || same_place(u, v, pt[k], pt[m])) continue;
            const double du = u[pt[k]] - u[pt[m]], dv = v[pt[k]] - v[pt[m]];
            const double d = du * du + dv * dv;
            if (!(d < best)) continue;
            if (!in_corner(u, v, pt[pv[k]], pt[k], pt[nx[k]], pt[m])) continue;
            if (!in_corner(u, v, pt[pv[m]], pt[m], pt[nx[m]], pt[k])) continue;
            if (!clear(k, m)) continue;
            best = d;
            bridge = k;
        }
        if (bridge < 0) return 2;
        const long b2 = used++, m2 = used++;
        pt[b2] = pt[bridge];
        pt[m2] = pt[m];
        const long bn = nx[bridge], mp = pv[m];
        nx[bridge] = m;
        pv[m] = bridge;
        nx[mp] = m2;
        pv[m2] = mp;
        nx[m2] = b2;
        pv[b2] = m2;
        nx[b2] = bn;
        pv[bn] = b2;
        for (long k = starts[q]; k <= starts[q] + G.last[q]; ++k) merged[k] = 1;
        merged[b2] = merged[m2] = 1;
    }
    // Ears.
    long count = 0, cur = 0;
    for (long k = 0; k < used; ++k) count += merged[k];
    auto is_ear = [&](long b) {
        const long a = pv[b], c = nx[b];
        const long A = pt[a], B = pt[b], C = pt[c];
        if (!(orient(u, v, A, B, C) > 0.0)) return false;
        // A corner whose other neighbour is the same point as the ear's far
        // end closes a lobe at a touching point: no corner test there.
        if (pt[pv[a]] != C && !in_corner(u, v, pt[pv[a]], A, B, C)) return false;
        if (pt[nx[c]] != A && !in_corner(u, v, B, C, pt[nx[c]], A)) return false;
        for (long x = nx[c]; x != a; x = nx[x]) {
            const long X = pt[x];
            if (same_place(u, v, X, A) || same_place(u, v, X, B) || same_place(u, v, X, C))
                continue;
            if (orient(u, v, A, B, X) >= 0.0 && orient(u, v, B, C, X) >= 0.0 &&
                orient(u, v, C, A, X) >= 0.0)
                return false;
        }
        for (long x = nx[c]; x != a; x = nx[x]) {
            const long y = nx[x];
            if (proper_cross(u, v, A, C, pt[x], pt[y])) return false;
        }
        return true;
    };
    auto unlink = [&](long x) {
        nx[pv[x]] = nx[x];
        pv[nx[x]] = pv[x];
        --count;
    };
    // After an ear the ring may run out and back along one edge (a lobe
    // closed at a touching point) or repeat a point: both are dropped.
    auto tidy = [&](long x) {
        for (long guard = 0; guard < used && count > 3; ++guard) {
            if (pt[nx[x]] == pt[x]) {
                unlink(nx[x]);
                continue;
            }
            if (pt[pv[x]] == pt[nx[x]]) {
                const long y = nx[x], p = pv[x];
                unlink(x);
                unlink(y);
                x = p;
                continue;
            }
            const long p = pv[x];
            if (pt[pv[p]] == pt[x]) {
                const long pp = pv[p];
                unlink(p);
                unlink(x);
                x = pp;
                continue;
            }
            break;
        }
        return x;
    };
    long stall = 0;
    while (count > 3) {
        if (is_ear(cur)) {
            if (add_triangle(T, tlast, pt[pv[cur]], pt[cur], pt[nx[cur]])) return 1;
            const long a = pv[cur];
            unlink(cur);
            cur = tidy(a);
            cur = tidy(nx[cur]);
            stall = 0;
        } else {
            cur = nx[cur];
            if (++stall > count) return 2;
        }
    }
    if (!(orient(u, v, pt[pv[cur]], pt[cur], pt[nx[cur]]) > 0.0)) return 2;
    return add_triangle(T, tlast, pt[pv[cur]], pt[cur], pt[nx[cur]]);
}

// Ear clipping of a group whose polygons may form several pieces (polygons
// running counter-clockwise) touching at points: each piece with the holes
// (clockwise polygons) inside it. The triangles replace those in T.
short clip_ears_by_piece(const double *u, const double *v, const Group &G, Scratch<Tri> &T,
                         long &tlast) {
    tlast = -1;
    Scratch<long *> poly;
    Scratch<long> last;
    Scratch<double> area;
    if (!poly.reserve(G.count + 1) || !last.reserve(G.count + 1) || !area.reserve(G.count + 1))
        return fail(KW_ERR_MEMORY, kName);
    long pieces = 0;
    for (long g = 0; g <= G.count; ++g) {
        Group one;
        one.poly = G.poly + g;
        one.last = G.last + g;
        one.count = 0;
        area[g] = group_area(u, v, one);
        pieces += area[g] > 0.0;
    }
    // Inside piece g: a vertex of hole h that is no vertex of g, by the
    // crossing count.
    auto holds = [&](long g, long h) {
        if (pieces == 1) return true;
        const long *P = G.poly[g];
        const long n = G.last[g];
        for (long k = 0; k <= G.last[h]; ++k) {
            const long x = G.poly[h][k];
            bool shared = false;
            for (long i = 0; i <= n && !shared; ++i) shared = same_place(u, v, P[i], x);
            if (shared) continue;
            bool in = false;
            for (long i = 0, j = n; i <= n; j = i++) {
                const long a = P[i], b = P[j];
                if ((v[a] > v[x]) != (v[b] > v[x]) &&
                    u[x] < (u[b] - u[a]) * (v[x] - v[a]) / (v[b] - v[a]) + u[a])
                    in = !in;
            }
            return in;
        }
        return false;
    };
    for (long g = 0; g <= G.count; ++g) {
        if (!(area[g] > 0.0)) continue;
        Group piece;
        piece.poly = poly.p;
        piece.last = last.p;
        piece.count = 0;
        poly[0] = G.poly[g];
        last[0] = G.last[g];
        piece.corners = G.last[g] + 1;
        for (long h = 0; h <= G.count; ++h)
            if (area[h] < 0.0 && holds(g, h)) {
                ++piece.count;
                poly[piece.count] = G.poly[h];
                last[piece.count] = G.last[h];
                piece.corners += G.last[h] + 1;
            }
        const short st = ear_clip(u, v, piece, T, tlast);
        if (st != 0) return st;
    }
    return 0;
}

// The triangles' directed edges, sorted, for the checks and the fan walks.
short edge_table(const Scratch<Tri> &T, long tlast, Scratch<Edge> &E) {
    if (!E.reserve(3 * (tlast + 1) + 1)) return fail(KW_ERR_MEMORY, kName);
    for (long k = 0; k <= tlast; ++k) {
        const Tri &t = T[k];
        E[3 * k] = Edge{t.a, t.b, t.c};
        E[3 * k + 1] = Edge{t.b, t.c, t.a};
        E[3 * k + 2] = Edge{t.c, t.a, t.b};
    }
    std::sort(E.p, E.p + 3 * (tlast + 1));
    return 0;
}

const Edge *find_edge(const Scratch<Edge> &E, long count, long from, long to) {
    const Edge key{from, to, 0};
    const Edge *e = std::lower_bound(E.p, E.p + count, key);
    return (e != E.p + count && e->from == from && e->to == to) ? e : nullptr;
}

// True when the triangles cover the group exactly once: every triangle
// counter-clockwise, every directed edge used once, an edge without its
// reverse only on the polygon boundary, every boundary edge used, and the
// areas summing to the group's area.
bool covers(const double *u, const double *v, const Group &G, const Scratch<Tri> &T, long tlast,
            const Scratch<Edge> &E) {
    if (tlast < 0) return false;
    const long ne = 3 * (tlast + 1);
    double sum = 0.0, scale = 0.0;
    for (long k = 0; k <= tlast; ++k) {
        const double a = orient(u, v, T[k].a, T[k].b, T[k].c);
        if (!(a > 0.0)) return false;
        sum += 0.5 * a;
    }
    for (long k = 1; k < ne; ++k)
        if (E[k].from == E[k - 1].from && E[k].to == E[k - 1].to) return false;
    long boundary = 0;
    for (long q = 0; q <= G.count; ++q) {
        const long h = G.last[q];
        for (long k = 0; k <= h; ++k) {
            const long a = G.poly[q][k], b = G.poly[q][next_of(k, h)];
            if (!find_edge(E, ne, a, b)) return false;
            ++boundary;
            scale = std::max(scale, std::fabs(u[a]) + std::fabs(v[a]));
        }
    }
    long open = 0;
    for (long k = 0; k < ne; ++k)
        if (!find_edge(E, ne, E[k].to, E[k].from)) ++open;
    if (open != boundary) return false;
    const double area = group_area(u, v, G);
    return std::fabs(sum - area) <= 1e-9 * std::max(area, scale * scale * 1e-6);
}

// Fills the fan of every corner of the group from the triangles: from the
// corner's next point counter-clockwise round to its previous point.
short fill_fans(FanTable &F, const Group &G, const Scratch<Edge> &E, long ne, const int *slots) {
    long c = 0;
    for (long q = 0; q <= G.count; ++q) {
        const long h = G.last[q];
        for (long k = 0; k <= h; ++k, ++c) {
            const long p = G.poly[q][k];
            const long next = G.poly[q][next_of(k, h)], prev = G.poly[q][prev_of(k, h)];
            const int s = slots[c];
            long cur = next;
            for (long steps = 0; cur != prev; ++steps) {
                const Edge *e = find_edge(E, ne, p, cur);
                if (!e || steps > ne) return fail(KW_ERR_ZERO_VECTOR, kName);
                cur = e->third;
                if (cur == prev) break;
                long K = 0;
                if (grow_fan(F, s, p, K)) return 1;
                F.fan[s][p][K] = prev;
                F.fan[s][p][K - 1] = cur;
            }
        }
    }
    return 0;
}

// At a point that the group's polygons pass more than once (where loops
// touch), each way out of the point must be followed by the way in that
// comes next counter-clockwise, so that every polygon corner there bounds
// its own wedge of the region. The corners are re-paired so, and the
// polygons rebuilt as the cycles that result (a polygon may split in two,
// two may join). G.poly then points to arrays on the stack; the outer
// polygon's cycles keep the lead.
short pair_at_pinches(const double *u, const double *v, Group &G, AllocationStack *stack) {
    const long C = G.corners;
    Scratch<long> pt, succ, pred, order, fresh;
    Scratch<char> seen;
    if (!pt.reserve(C) || !succ.reserve(C) || !pred.reserve(C) || !order.reserve(C) ||
        !fresh.reserve(C) || !seen.reserve(C))
        return fail(KW_ERR_MEMORY, kName);
    long c = 0;
    for (long g = 0; g <= G.count; ++g) {
        const long h = G.last[g];
        for (long k = 0; k <= h; ++k) {
            pt[c + k] = G.poly[g][k];
            succ[c + k] = c + next_of(k, h);
            pred[c + k] = c + prev_of(k, h);
        }
        c += h + 1;
    }
    for (long k = 0; k < C; ++k) order[k] = k, fresh[k] = succ[k];
    std::sort(order.p, order.p + C, [&](long a, long b) { return pt[a] < pt[b]; });
    bool changed = false;
    const double two_pi = 2.0 * std::acos(-1.0);
    for (long a = 0; a < C;) {
        long b = a + 1;
        while (b < C && pt[order[b]] == pt[order[a]]) ++b;
        const long m = b - a;
        if (m >= 2 && m <= 8) {
            const long X = pt[order[a]];
            long pick[8];
            bool used[8] = {};
            bool ok = true;
            for (long i = 0; i < m && ok; ++i) {
                const long ci = order[a + i], out = pt[succ[ci]];
                const double ao = std::atan2(v[out] - v[X], u[out] - u[X]);
                long best = -1;
                double gap = DBL_MAX;
                for (long j = 0; j < m; ++j) {
                    const long in = pt[pred[order[a + j]]];
                    double d = std::atan2(v[in] - v[X], u[in] - u[X]) - ao;
                    while (d <= 0.0) d += two_pi;
                    while (d > two_pi) d -= two_pi;
                    if (d < gap) {
                        gap = d;
                        best = j;
                    }
                }
                if (best < 0 || used[best]) ok = false;
                else {
                    used[best] = true;
                    pick[i] = best;
                }
            }
            if (ok)
                for (long i = 0; i < m; ++i) {
                    const long from = order[a + pick[i]], to = succ[order[a + i]];
                    if (fresh[from] != to) changed = true;
                    fresh[from] = to;
                }
        }
        a = b;
    }
    if (!changed) return 0;
    // The cycles of the new pairing, the one through the outer polygon's
    // first corner first.
    for (long k = 0; k < C; ++k) seen[k] = 0;
    long cycles = -1;
    for (long start = 0; start < C; ++start) {
        if (seen[start]) continue;
        long len = 0;
        for (long k = start; !seen[k] && len <= C; k = fresh[k]) {
            seen[k] = 1;
            order[len++] = pt[k];
        }
        if (len < 3) continue;  // out and back along one edge: no area
        long *P = S_geti1d(len - 1, stack);
        if (!P) return 1;
        std::copy(order.p, order.p + len, P);
        ++cycles;
        G.poly[cycles] = P;
        G.last[cycles] = len - 1;
    }
    G.count = cycles;
    return 0;
}

// Drops from the cyclic index list P[0..h] every repeat of an index next to
// itself and every spike x, y, x (two points joined into one make a notch
// narrower than the tolerance an edge there and back, enclosing nothing),
// until none is left; returns the new highest index.
long fold_spikes(long *P, long h) {
    long w = -1;
    for (long k = 0; k <= h; ++k) {
        const long x = P[k];
        if (w >= 0 && P[w] == x) continue;
        if (w >= 1 && P[w - 1] == x) {
            --w;
            continue;
        }
        P[++w] = x;
    }
    // Across the closing edge, with s the first index kept.
    long s = 0;
    for (bool changed = true; changed && w - s >= 1;) {
        changed = true;
        if (P[w] == P[s])
            --w;
        else if (w - s >= 2 && P[w - 1] == P[s])
            w -= 2;
        else if (w - s >= 2 && P[w] == P[s + 1])
            s += 2;
        else
            changed = false;
    }
    if (s > 0) std::copy(P + s, P + w + 1, P);
    return w - s;
}

// Where loops touch, the group's polygons meet at one place under two point
// indices, or a vertex of one lies on an edge of another. Both become one
// shared vertex: copies of the polygons are made on the stack, an index
// within tol (in u and in v) of a lower index is replaced by it, repeated
// consecutive indices are dropped, and an edge with a vertex of the group
// within tol of its interior is split there. A hole left with fewer than
// three corners is dropped; the outer polygon is kept as it comes out.
short join_touching(const double *u, const double *v, Group &G, double tol, const double *box,
                    AllocationStack *stack, long *cap, short *mark) {
    // Points on the box sides are shared with the neighbouring boxes under
    // the same indices; two of them are never joined (the neighbour would
    // keep both), and one joined with an inner point stays.
    auto on_side = [&](long p) {
        return box && (u[p] == box[0] || u[p] == box[1] || v[p] == box[2] || v[p] == box[3]);
    };
    auto close = [&](long a, long b) {
        return std::fabs(u[a] - u[b]) <= tol && std::fabs(v[a] - v[b]) <= tol &&
               !(on_side(a) && on_side(b));
    };
    // Most groups have nothing to join: two distinct points in one place,
    // a vertex on an edge, or a point passed twice (marked on the way).
    auto on_edge = [&](long a, long b, long x) {
        const double dx = u[b] - u[a], dy = v[b] - v[a];
        const double len2 = dx * dx + dy * dy;
        if (!(len2 > 0.0) || x == a || x == b || close(x, a) || close(x, b)) return false;
        const double t = ((u[x] - u[a]) * dx + (v[x] - v[a]) * dy) / len2;
        if (!(t > 0.0 && t < 1.0)) return false;
        const double ex = u[a] + t * dx - u[x], ey = v[a] + t * dy - v[x];
        return ex * ex + ey * ey <= tol * tol;
    };
    // The corners next to an edge's ends lie near the edge where the
    // polygon is a thin spike or a tiny triangle cut off a box corner;
    // splitting the edge there would fold the neighbouring edge onto it.
    auto neighbour = [&](long g, long k, long x) {
        const long h = G.last[g];
        return x == G.poly[g][prev_of(k, h)] || x == G.poly[g][next_of(next_of(k, h), h)];
    };
    bool work = false;
    G.corners = 0;
    for (long g = 0; g <= G.count; ++g) G.corners += G.last[g] + 1;
    for (long g = 0; g <= G.count; ++g)
        for (long k = 0; k <= G.last[g]; ++k) mark[G.poly[g][k]] = 0;
    for (long g = 0; g <= G.count && !work; ++g)
        for (long k = 0; k <= G.last[g] && !work; ++k) {
            work = mark[G.poly[g][k]] != 0;
            mark[G.poly[g][k]] = 1;
        }
    if (!work) {
        // Only the corners in the cells near an edge can lie on it or
        // near its start.
        GroupGrid grid;
        if (grid.build(u, v, G)) return 1;
        for (long g = 0; g <= G.count && !work; ++g)
            for (long k = 0; k <= G.last[g] && !work; ++k) {
                const long a = G.poly[g][k], b = G.poly[g][next_of(k, G.last[g])];
                work = grid.any_corner(
                    std::min(u[a], u[b]) - tol, std::max(u[a], u[b]) + tol,
                    std::min(v[a], v[b]) - tol, std::max(v[a], v[b]) + tol, [&](long c) {
                        const long x = grid.pt[c];
                        return (x != a && close(x, a)) || (on_edge(a, b, x) && !neighbour(g, k, x));
                    });
            }
    }
    if (!work) return 0;
    for (long g = 0; g <= G.count; ++g) {
        cap[g] = 2 * (G.last[g] + 1) + 8;
        long *copy = S_geti1d(cap[g], stack);
        if (!copy) return 1;
        std::copy(G.poly[g], G.poly[g] + G.last[g] + 1, copy);
        G.poly[g] = copy;
    }
    for (long g = 0; g <= G.count; ++g)
        for (long k = 0; k <= G.last[g]; ++k) {
            const long a = G.poly[g][k];
            for (long g2 = 0; g2 <= G.count; ++g2)
                for (long k2 = 0; k2 <= G.last[g2]; ++k2) {
                    const long b = G.poly[g2][k2];
                    if (!(b > a && close(a, b))) continue;
                    const long keep = on_side(b) ? b : a, drop = (keep == a) ? b : a;
                    for (long g3 = 0; g3 <= G.count; ++g3)
                        for (long k3 = 0; k3 <= G.last[g3]; ++k3)
                            if (G.poly[g3][k3] == drop) G.poly[g3][k3] = keep;
                }
        }
    long kept = 0;
    for (long g = 0; g <= G.count; ++g) {
        long *P = G.poly[g];
        const long w = fold_spikes(P, G.last[g]);
        if (g > 0 && w <= 1) continue;
        G.poly[kept] = P;
        G.last[kept] = w;
        cap[kept] = cap[g];
        ++kept;
    }
    G.count = kept - 1;
    for (long g = 0; g <= G.count; ++g)
        for (long k = 0; k <= G.last[g]; ++k) {
            const long a = G.poly[g][k], b = G.poly[g][next_of(k, G.last[g])];
            const double dx = u[b] - u[a], dy = v[b] - v[a];
            const double len2 = dx * dx + dy * dy;
            if (!(len2 > 0.0)) continue;
            long split = -1;
            double at = 2.0;
            for (long g2 = 0; g2 <= G.count; ++g2)
                for (long k2 = 0; k2 <= G.last[g2]; ++k2) {
                    const long x = G.poly[g2][k2];
                    if (x == a || x == b || close(x, a) || close(x, b) || neighbour(g, k, x))
                        continue;
                    const double t = ((u[x] - u[a]) * dx + (v[x] - v[a]) * dy) / len2;
                    if (!(t > 0.0 && t < 1.0) || !(t < at)) continue;
                    const double ex = u[a] + t * dx - u[x], ey = v[a] + t * dy - v[x];
                    if (ex * ex + ey * ey > tol * tol) continue;
                    split = x;
                    at = t;
                }
            if (split < 0) continue;
            // The nearest such vertex goes in; the edge from it is looked
            // at next.
            if (G.last[g] + 1 >= cap[g]) {
                if (U_rali1d(&G.poly[g], cap[g], 2 * cap[g], stack)) return 1;
                cap[g] *= 2;
            }
            long *P = G.poly[g];
            for (long m = G.last[g] + 1; m > k + 1; --m) P[m] = P[m - 1];
            P[k + 1] = split;
            ++G.last[g];
        }
    G.corners = 0;
    for (long g = 0; g <= G.count; ++g) G.corners += G.last[g] + 1;
    return pair_at_pinches(u, v, G, stack);
}

}  // namespace

namespace knotwork::detail {

short FanTable::init(long points, AllocationStack *s) {
    stack = s;
    P = points;
    S = kFanSlots;
    fan = S_geti2p(S - 1, P, s);
    fanLast = fan ? S_geti2d(S - 1, P, s) : nullptr;
    slot = fanLast ? S_geti1d(P, s) : nullptr;
    touched = slot ? S_getf1d(P, s) : nullptr;
    head = touched ? S_geti1d(P, s) : nullptr;
    if (!head) return 1;
    long **ring[6] = {&fs, &fe, &s_next, &s_prev, &e_next, &e_prev};
    for (long **r : ring)
        if (!(*r = S_geti1d(31, s))) return 1;
    mask = 31;
    clear_front();
    for (long p = 0; p <= P; ++p) {
        slot[p] = -1;
        touched[p] = 0;
        head[p] = kNoEdge;
        for (int k = 0; k < S; ++k) {
            fan[k][p] = nullptr;
            fanLast[k][p] = -1;
        }
    }
    return 0;
}

short FanTable::widen() {
    const int W = 2 * S;
    if (U_rali2p(&fan, S - 1, P, W - 1, P, stack) ||
        U_rali2d(&fanLast, S - 1, P, W - 1, P, stack))
        return 1;
    for (int k = S; k < W; ++k)
        for (long p = 0; p <= P; ++p) {
            fan[k][p] = nullptr;
            fanLast[k][p] = -1;
        }
    S = W;
    return 0;
}

short FanTable::reserve(long n) {
    if (n <= P) return 0;
    const long g = std::max(2 * (n - P), P / 2);
    const long Q = P + g;
    if (U_rali2p(&fan, S - 1, P, S - 1, Q, stack) ||
        U_rali2d(&fanLast, S - 1, P, S - 1, Q, stack) ||
        U_rali1d(&slot, P, Q, stack) || U_ralf1d(&touched, P, Q, stack) ||
        U_rali1d(&head, P, Q, stack))
        return 1;
    for (long p = P + 1; p <= Q; ++p) {
        slot[p] = -1;
        touched[p] = 0;
        head[p] = kNoEdge;
        for (int k = 0; k < S; ++k) {
            fan[k][p] = nullptr;
            fanLast[k][p] = -1;
        }
    }
    P = Q;
    return 0;
}

// The list links of an edge at ring slot k for its end point p: the start
// links when p is its start, else the end links.
namespace {
inline long &next_at(FanTable &F, long k, long p) { return F.fs[k] == p ? F.s_next[k] : F.e_next[k]; }
inline long &prev_at(FanTable &F, long k, long p) { return F.fs[k] == p ? F.s_prev[k] : F.e_prev[k]; }

void link(FanTable &F, long pos, long p) {
    const long k = F.at(pos), old = F.head[p];
    next_at(F, k, p) = old;
    prev_at(F, k, p) = FanTable::kNoEdge;
    if (old != FanTable::kNoEdge) prev_at(F, F.at(old), p) = pos;
    F.head[p] = pos;
}

void unlink(FanTable &F, long pos, long p) {
    const long k = F.at(pos);
    const long next = next_at(F, k, p), prev = prev_at(F, k, p);
    if (prev == FanTable::kNoEdge)
        F.head[p] = next;
    else
        next_at(F, F.at(prev), p) = next;
    if (next != FanTable::kNoEdge) prev_at(F, F.at(next), p) = prev;
}
}  // namespace

short FanTable::grow() {
    const long size = 2 * (mask + 1), m = size - 1;
    long **ring[6] = {&fs, &fe, &s_next, &s_prev, &e_next, &e_prev};
    for (long **r : ring) {
        long *fresh = S_geti1d(m, stack);
        if (!fresh) return 1;
        for (long pos = lo; pos <= hi; ++pos)
            fresh[static_cast<unsigned long>(pos) & static_cast<unsigned long>(m)] = (*r)[at(pos)];
        U_kili1d(*r, stack);
        *r = fresh;
    }
    mask = m;
    return 0;
}

short FanTable::place(long pos, long a, long b) {
    const long k = at(pos);
    fs[k] = a;
    fe[k] = b;
    link(*this, pos, a);
    if (b != a) link(*this, pos, b);
    ++live;
    return 0;
}

void FanTable::drop(long pos) {
    const long k = at(pos);
    const long a = fs[k], b = fe[k];
    unlink(*this, pos, a);
    if (b != a) unlink(*this, pos, b);
    fs[k] = -1;
    --live;
    if (live == 0) {
        clear_front();
        return;
    }
    while (fs[at(hi)] == -1) --hi;
    while (fs[at(lo)] == -1) ++lo;
}

short FanTable::push(long a, long b) {
    if (hi - lo + 1 > mask && grow()) return 1;
    return place(++hi, a, b);
}

short FanTable::requeue_top() {
    const long a = top_start(), b = top_end();
    drop(hi);
    if (live == 0) {
        lo = hi = 0;
        return place(0, a, b);
    }
    if (hi - lo + 1 > mask && grow()) return 1;
    return place(--lo, a, b);
}

bool FanTable::remove(long p, long q) {
    long first = kNoEdge;
    for (long pos = head[p]; pos != kNoEdge;) {
        const long k = at(pos);
        const long other = fs[k] == p ? fe[k] : fs[k];
        if (other == q && (first == kNoEdge || pos < first)) first = pos;
        pos = next_at(*this, k, p);
    }
    if (first == kNoEdge) return false;
    drop(first);
    return true;
}

// The working arrays of triangulate_box.
struct BoxScratch {
    GroupGrid grid;
    Scratch<long *> gpoly;
    Scratch<long> glast, caps;
    Scratch<int> slots;
    Scratch<Tri> T;
    Scratch<Edge> E;
};

FanTable::~FanTable() {
    if (!scratch) return;
    scratch->~BoxScratch();
    heap_free(scratch);
}

short triangulate_box(FanTable &F, double *u, double *v, long n, long **polygons,
                      long *polygonLast, long *parents, long count, double tol,
                      const double *box) {
    if (F.reserve(n)) return 1;
    if (!F.scratch) {
        void *block = heap_alloc(sizeof(BoxScratch));
        if (!block) return fail(KW_ERR_MEMORY, kName);
        F.scratch = ::new (block) BoxScratch();
    }
    BoxScratch &W = *F.scratch;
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
    Scratch<long *> &gpoly = W.gpoly;
    Scratch<long> &glast = W.glast, &caps = W.caps;
    Scratch<int> &slots = W.slots;
    Scratch<Tri> &T = W.T;
    Scratch<Edge> &E = W.E;
    long all_corners = 0;
    for (long q = 0; q <= count; ++q) all_corners += polygonLast[q] + 1;
    if (!gpoly.reserve(all_corners + count + 2) || !glast.reserve(all_corners + count + 2))
        return fail(KW_ERR_MEMORY, kName);
    for (long q = 0; q <= count; ++q) {
        if (parents[q] != -1) continue;
        if (polygonLast[q] <= 1) return fail(KW_ERR_ZERO_VECTOR, kName);
        // The group: this outer polygon first, then its holes.
        Group G;
        G.poly = gpoly.p;
        G.last = glast.p;
        G.count = 0;
        gpoly[0] = polygons[q];
        glast[0] = polygonLast[q];
        for (long g = 0; g <= count; ++g)
            if (parents[g] == q) {
                ++G.count;
                gpoly[G.count] = polygons[g];
                glast[G.count] = polygonLast[g];
            }
        LocalStack joined;
        if (!caps.reserve(G.count + 1)) return fail(KW_ERR_MEMORY, kName);
        if (join_touching(u, v, G, tol, box, joined, caps.p, F.touched)) return 1;
        // An outer polygon folded away to an edge or a point (a piece of the
        // region narrower than the tolerance) has nothing to mesh.
        if (G.last[0] <= 1) continue;
        // One fan per corner, [next, previous] to begin with.
        if (!slots.reserve(G.corners)) return fail(KW_ERR_MEMORY, kName);
        long c = 0;
        for (long g = 0; g <= G.count; ++g) {
            const long *P = G.poly[g];
            const long h = G.last[g];
            for (long k = 0; k <= h; ++k, ++c)
                if (new_fan(F, P[k], P[next_of(k, h)], P[prev_of(k, h)], n, slots[c])) return 1;
        }
        long tlast = -1;
        short st = march(F, u, v, n, G, tol, W.grid, T, tlast);
        if (st == 1) return 1;
        if (st == 0) {
            if (edge_table(T, tlast, E)) return 1;
            if (!covers(u, v, G, T, tlast, E)) st = 2;
        }
        if (st == 2) {
            st = clip_ears_by_piece(u, v, G, T, tlast);
            if (st == 1) return 1;
            if (st == 0) {
                if (edge_table(T, tlast, E)) return 1;
                if (!covers(u, v, G, T, tlast, E)) st = 2;
            }
            if (st == 2) return fail(KW_ERR_ZERO_VECTOR, kName);
        }
        if (fill_fans(F, G, E, 3 * (tlast + 1), slots.p)) return 1;
    }
    return 0;
}

short chain_fans(const FanTable &F, long n, long ***lists, long **listLast,
                 AllocationStack *stack) {
    long **L = S_geti1p(n, stack);
    long *H = L ? S_geti1d(n, stack) : nullptr;
    if (!H) return 1;
    const int S = F.S;
    Scratch<int> order_s;
    Scratch<char> used_s;
    if (!order_s.reserve(2 * S) || !used_s.reserve(S)) return fail(KW_ERR_MEMORY, kName);
    for (long k = 0; k <= n; ++k) {
        int count = 0;
        long total = 0;
        for (int s = 0; s < S; ++s)
            if (k <= F.P && F.fanLast[s][k] >= 0) {
                ++count;
                total += F.fanLast[s][k];
            }
        if (count <= 1) {
            long *list = S_geti1d(total, stack);
            if (!list) return 1;
            L[k] = list;
            H[k] = total;
            if (count == 0) {
                list[0] = -1;
            } else {
                int s = 0;
                while (F.fanLast[s][k] < 0) ++s;
                std::copy(F.fan[s][k], F.fan[s][k] + F.fanLast[s][k] + 1, list);
            }
            continue;
        }
        // Chains of fans, each fan leading to the first unused one that
        // begins where it ends. A chain starts at the first unused fan that
        // no other unused fan leads to, or, when all remaining fans close a
        // ring, at the first unused one. Several chains (a point where two
        // boundaries touch) are written one after the other, -1 between.
        int *order = order_s.p;
        int olast = -1, chains = 0;
        char *used = used_s.p;
        std::fill(used, used + S, 0);
        for (int done = 0; done < count;) {
            int start = -1;
            for (int s = 0; s < S && start < 0; ++s) {
                if (used[s] || F.fanLast[s][k] < 0) continue;
                bool led = false;
                for (int t = 0; t < S && !led; ++t)
                    led = t != s && !used[t] && F.fanLast[t][k] >= 0 &&
                          F.fan[t][k][F.fanLast[t][k]] == F.fan[s][k][0];
                if (!led) start = s;
            }
            for (int s = 0; s < S && start < 0; ++s)
                if (!used[s] && F.fanLast[s][k] >= 0) start = s;
            if (chains > 0) order[++olast] = -1;
            ++chains;
            for (int cur = start; cur >= 0;) {
                used[cur] = 1;
                order[++olast] = cur;
                ++done;
                const long end = F.fan[cur][k][F.fanLast[cur][k]];
                int nxt = -1;
                for (int t = 0; t < S && nxt < 0; ++t)
                    if (!used[t] && F.fanLast[t][k] >= 0 && F.fan[t][k][0] == end) nxt = t;
                cur = nxt;
            }
        }
        total += 2 * (chains - 1);
        long *list = S_geti1d(total, stack);
        if (!list) return 1;
        L[k] = list;
        H[k] = total;
        long w = 0;
        bool head = true;
        for (int q = 0; q <= olast; ++q) {
            if (order[q] < 0) {
                list[w++] = -1;
                head = true;
                continue;
            }
            const long *fan = F.fan[order[q]][k];
            for (long e = head ? 0 : 1; e <= F.fanLast[order[q]][k]; ++e) list[w++] = fan[e];
            head = false;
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
    const long grid_points = *n;
    long loop_points = 0;
    for (long r = 0; r <= regionLast; ++r)
        for (long l = 0; l <= loopLast[r]; ++l) loop_points += loopPointLast[r][l];
    const long P = *n + (std::max(nu, nv) / 2 + 1) * loop_points;
    FanTable F;
    long *buffer = S_geti1d(75, local);
    if (!buffer || F.init(P, local)) return 1;
    long buffer_last = -1, buffer_cap = 75;
    // The mesh point arrays hold at least *n + 1 entries on entry; the
    // boxes share the room each growth leaves.
    long point_cap = *n;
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
                if (knotwork::detail::clip_box_polygons(
                        u, v, n, &point_cap, grid, nu, nv, i, j, i2, j2, K[i][j], loopU[r],
                        loopV[r], loopPointLast[r], loopLast[r], lumin[r], lumax[r], lvmin[r],
                        lvmax[r], tol, &buffer, &buffer_last, &buffer_cap, 30, &polygons,
                        &polygonLast, &parents, &count, local, stack))
                    return 1;
                if (count < 0) continue;
                const double box[4] = {(*u)[grid[i][j]], (*u)[grid[i2][j2]], (*v)[grid[i][j]],
                                       (*v)[grid[i2][j2]]};
                if (knotwork::detail::triangulate_box(F, *u, *v, *n, polygons, polygonLast,
                                                      parents, count, tol, box))
                    return 1;
                for (long q = 0; q <= count; ++q) U_kili1d(polygons[q], local);
                U_kili1p(polygons, local);
                U_kili1d(polygonLast, local);
                U_kili1d(parents, local);
            }
    long **L = nullptr, *H = nullptr;
    if (knotwork::detail::chain_fans(F, *n, &L, &H, stack)) return 1;
    // The mesh boundary runs along the loops (and the domain border). An
    // edge of the boundary between two subdivision grid points off the
    // border means a box that the clipping left out: a mesh with a gap.
    const double u0 = (*u)[grid[0][0]], v0 = (*v)[grid[0][0]];
    const double u1 = (*u)[grid[nu][nv]], v1 = (*v)[grid[nu][nv]];
    auto on_border = [&](long a, long b) {
        const double *U = *u, *V = *v;
        return (std::fabs(U[a] - u0) <= tol && std::fabs(U[b] - u0) <= tol) ||
               (std::fabs(U[a] - u1) <= tol && std::fabs(U[b] - u1) <= tol) ||
               (std::fabs(V[a] - v0) <= tol && std::fabs(V[b] - v0) <= tol) ||
               (std::fabs(V[a] - v1) <= tol && std::fabs(V[b] - v1) <= tol);
    };
    // Such an edge is also boundary where a loop runs along it within tol
    // (into a box corner, leaving the box beside it nothing of width).
    auto along_loop = [&](long a, long b) {
        const double *U = *u, *V = *v;
        auto near = [&](double x, double y) {
            for (long r = 0; r <= regionLast; ++r)
                for (long l = 0; l <= loopLast[r]; ++l) {
                    const double *lu = loopU[r][l], *lv = loopV[r][l];
                    const long m = loopPointLast[r][l];
                    if (x < lumin[r][l] - tol || x > lumax[r][l] + tol || y < lvmin[r][l] - tol ||
                        y > lvmax[r][l] + tol)
                        continue;
                    for (long i = 0; i <= m; ++i) {
                        const long j = i < m ? i + 1 : 0;
                        const double dx = lu[j] - lu[i], dy = lv[j] - lv[i];
                        const double len2 = dx * dx + dy * dy;
                        double t = len2 > 0.0 ? ((x - lu[i]) * dx + (y - lv[i]) * dy) / len2 : 0.0;
                        t = std::clamp(t, 0.0, 1.0);
                        if (std::hypot(x - lu[i] - t * dx, y - lv[i] - t * dy) <= tol) return true;
                    }
                }
            return false;
        };
        return near(U[a], V[a]) && near(U[b], V[b]) &&
               near(0.5 * (U[a] + U[b]), 0.5 * (V[a] + V[b]));
    };
    for (long p = 0; p <= grid_points; ++p) {
        const long *list = L[p];
        const long h = H[p];
        if (list[0] == -1 || (list[0] == list[h] && h > 0)) continue;
        for (long k = 0; k <= h; ++k) {
            const bool end = (k == 0 || list[k - 1] == -1 || k == h || list[k + 1] == -1);
            const long e = list[k];
            if (e < 0 || !end || e > grid_points) continue;
            if (!on_border(p, e) && !along_loop(p, e)) return fail(KW_ERR_ZERO_VECTOR, kName);
        }
    }
    *lists = L;
    *listLast = H;
    return 0;
}

}  // extern "C"
