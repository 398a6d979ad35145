// Operations on unordered point sets: k nearest neighbours in the xy plane
// through a uniform cell grid, ordering along the fitted line with close
// runs merged, and the minimum-area enclosing rectangle in the xy plane.

#include <cfloat>
#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// ---- k nearest neighbours -----------------------------------------------

// Largest number of grid cells: 2^26 cells (about 1.2 GB of cell tables),
// or 8 per point for larger point sets. A margin or factor so small that
// the grid would exceed it is refused rather than allocated.
double max_cells(long n) { return std::fmax(67108864.0, 8.0 * (static_cast<double>(n) + 1.0)); }

double squared_xy(const Point &a, const Point &b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The uniform cell grid over the widened bounding box. Cell (i, j) has id
// i (ny + 1) + j; its stored points are members[start[c] .. start[c] +
// kept[c] - 1], in index order.
struct CellGrid {
    double xmin = 0.0, ymin = 0.0, h = 0.0;
    long nx = 0, ny = 0;
    long *cell_of = nullptr;  // cell of every point, stored or not
    long *start = nullptr;
    long *kept = nullptr;
    long *members = nullptr;
    short *visited = nullptr;

    long index_along(double offset, long top) const {
        double c = std::trunc(offset / h);
        if (!(c > 0.0)) c = 0.0;  // rounding below the box edge
        if (c > static_cast<double>(top)) c = static_cast<double>(top);
        return static_cast<long>(c);
    }
    long row_of(const Point &P) const { return index_along(P.x - xmin, nx); }
    long column_of(const Point &P) const { return index_along(P.y - ymin, ny); }
    long id(long i, long j) const { return i * (ny + 1) + j; }
};

// Sizes the grid (error 14 when it cannot be formed), sorts the points into
// their cells and drops every point that lies closer than the margin to a
// point stored before it in the same cell.
short build_grid(Point *points, long n, double margin, double factor, CellGrid &g,
                 AllocationStack *stack, const char *name) {
    double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (long i = 1; i <= n; ++i) {
        xmin = std::fmin(xmin, points[i].x);
        xmax = std::fmax(xmax, points[i].x);
        ymin = std::fmin(ymin, points[i].y);
        ymax = std::fmax(ymax, points[i].y);
    }
    g.xmin = xmin - margin;
    g.ymin = ymin - margin;
    const double W = (xmax + margin) - g.xmin;
    const double H = (ymax + margin) - g.ymin;
    g.h = factor * std::sqrt(W) * std::sqrt(H / (static_cast<double>(n) + 1.0));
    if (!std::isfinite(W) || !std::isfinite(H) || !(g.h > 0.0) || !std::isfinite(g.h))
        return fail(KW_ERR_ARGUMENT, name);
    const double cx = std::trunc(W / g.h);
    const double cy = std::trunc(H / g.h);
    if (!((cx + 1.0) * (cy + 1.0) <= max_cells(n))) return fail(KW_ERR_ARGUMENT, name);
    g.nx = static_cast<long>(cx);
    g.ny = static_cast<long>(cy);
    const long cells = (g.nx + 1) * (g.ny + 1);

    if ((g.cell_of = S_geti1d(n, stack)) == nullptr) return 1;
    if ((g.members = S_geti1d(n, stack)) == nullptr) return 1;
    if ((g.start = S_geti1d(cells, stack)) == nullptr) return 1;
    if ((g.kept = S_geti1d(cells - 1, stack)) == nullptr) return 1;
    if ((g.visited = S_getf1d(cells - 1, stack)) == nullptr) return 1;

    // Counting sort by cell keeps the index order inside every cell.
    for (long c = 0; c <= cells; ++c) g.start[c] = 0;
    for (long i = 0; i <= n; ++i) {
        g.cell_of[i] = g.id(g.row_of(points[i]), g.column_of(points[i]));
        ++g.start[g.cell_of[i] + 1];
    }
    for (long c = 0; c < cells; ++c) {
        g.start[c + 1] += g.start[c];
        g.kept[c] = 0;
        g.visited[c] = 0;
    }
    for (long i = 0; i <= n; ++i) {
        const long c = g.cell_of[i];
        g.members[g.start[c] + g.kept[c]++] = i;
    }
    // Drop near duplicates, compacting each cell's list in place.
    const double margin2 = margin * margin;
    for (long c = 0; c < cells; ++c) {
        const long total = g.kept[c];
        long *list = g.members + g.start[c];
        long stored = 0;
        for (long a = 0; a < total; ++a) {
            const Point &P = points[list[a]];
            bool near = false;
            for (long b = 0; b < stored && !near; ++b) near = squared_xy(P, points[list[b]]) < margin2;
            if (!near) list[stored++] = list[a];
        }
        g.kept[c] = stored;
    }
    return 0;
}

// The k nearest stored points of point p, as squared distances and indices
// sorted ascending (a new entry goes before equal ones).
class NeighbourSearch {
public:
    NeighbourSearch(const Point *points, CellGrid &g, long k) : points_(points), g_(g), k_(k) {}

    void run(long p, long *index, double *dist2) {
        p_ = p;
        index_ = index;
        dist2_ = dist2;
        for (long e = 0; e < k_; ++e) {
            dist2_[e] = DBL_MAX;
            index_[e] = -1;
        }
        const Point &P = points_[p];
        const long K = g_.cell_of[p] / (g_.ny + 1);
        const long M = g_.cell_of[p] % (g_.ny + 1);
        const double x0 = g_.xmin + static_cast<double>(K) * g_.h;
        const double y0 = g_.ymin + static_cast<double>(M) * g_.h;
        double r = std::fmin(std::fmin(P.x - x0, x0 + g_.h - P.x),
                             std::fmin(P.y - y0, y0 + g_.h - P.y));
        if (!(r > 0.0)) r = 0.0;
        // After ring `ring` every point not yet seen lies at least r + ring h
        // away, and (r + ring h)^2 >= r^2 + ring h^2: the search may stop
        // once the k-th distance is within that bound, or when the window
        // has covered the whole grid.
        double bound = r * r;
        for (long ring = 0;; ++ring) {
            i0_ = K - ring < 0 ? 0 : K - ring;
            i1_ = K + ring > g_.nx ? g_.nx : K + ring;
            j0_ = M - ring < 0 ? 0 : M - ring;
            j1_ = M + ring > g_.ny ? g_.ny : M + ring;
            for (long i = i0_; i <= i1_; ++i) {
                if (i == i0_ || i == i1_) {
                    for (long j = j0_; j <= j1_; ++j) visit(i, j);
                } else {
                    visit(i, j0_);
                    visit(i, j1_);  // skipped as visited when j1 = j0
                }
            }
            if (dist2_[k_ - 1] <= bound) break;
            if (i0_ == 0 && j0_ == 0 && i1_ == g_.nx && j1_ == g_.ny) break;
            bound += g_.h * g_.h;
        }
    }

    // Clears the visited flags of the last window searched.
    void clear_window() {
        for (long i = i0_; i <= i1_; ++i)
            for (long j = j0_; j <= j1_; ++j) g_.visited[g_.id(i, j)] = 0;
    }

private:
    void visit(long i, long j) {
        const long c = g_.id(i, j);
        if (g_.visited[c]) return;
        g_.visited[c] = 1;
        const long *list = g_.members + g_.start[c];
        for (long a = 0; a < g_.kept[c]; ++a) {
            const long s = list[a];
            if (s == p_) continue;
            const double d = squared_xy(points_[p_], points_[s]);
            if (!(d < dist2_[k_ - 1])) continue;
            long e = k_ - 1;
            for (; e > 0 && dist2_[e - 1] >= d; --e) {
                dist2_[e] = dist2_[e - 1];
                index_[e] = index_[e - 1];
            }
            dist2_[e] = d;
            index_[e] = s;
        }
    }

    const Point *points_;
    CellGrid &g_;
    long k_;
    long p_ = 0;
    long *index_ = nullptr;
    double *dist2_ = nullptr;
    long i0_ = 0, i1_ = -1, j0_ = 0, j1_ = -1;  // no window yet
};

// ---- minimum-area rectangle ---------------------------------------------

// The points of the running G_poirct, read by L_mmxaps (the function the
// minimiser varies): coordinates on G_poirct's local stack and their
// highest index. Null outside a call; G_poirct is not re-entrant.
double *xp = nullptr;
double *yp = nullptr;
long gn = -1;

constexpr double kRadiansPerDegree = 0.0174532925199433;

// The extents of the points rotated by t radians (u = x c - y s,
// v = x s + y c) as umin, umax, vmin, vmax.
void rotated_box(double t, double box[4]) {
    const double c = std::cos(t);
    const double s = std::sin(t);
    for (long i = 0; i <= gn; ++i) {
        const double u = xp[i] * c - yp[i] * s;
        const double v = xp[i] * s + yp[i] * c;
        if (i == 0) {
            box[0] = box[1] = u;
            box[2] = box[3] = v;
            continue;
        }
        box[0] = std::fmin(box[0], u);
        box[1] = std::fmax(box[1], u);
        box[2] = std::fmin(box[2], v);
        box[3] = std::fmax(box[3], v);
    }
}

// Clears the module variables when G_poirct's stack goes away.
struct RectanglePoints {
    ~RectanglePoints() {
        xp = nullptr;
        yp = nullptr;
    }
};

}  // namespace

extern "C" {

short G_poicln(Point *points, long n, long *queries, long m, long k, double margin,
               double factor, long ***indices, double ***distances, AllocationStack *stack) {
    static const char *const kName = "G_POICLN";
    if (points == nullptr || queries == nullptr || indices == nullptr || distances == nullptr)
        return fail(KW_ERR_ARGUMENT, kName);
    if (k < 1 || k > n || m < 0) return fail(KW_ERR_ARGUMENT, kName);
    if (!(margin > 0.0) || !(factor > 0.0)) return fail(KW_ERR_ARGUMENT, kName);
    for (long q = 0; q <= m; ++q)
        if (queries[q] < 0 || queries[q] > n) return fail(KW_ERR_ARGUMENT, kName);

    LocalStack local;
    CellGrid grid;
    if (build_grid(points, n, margin, factor, grid, local, kName) != 0) return 1;
    long **index_table = S_geti2d(m, k - 1, stack);
    if (index_table == nullptr) return 1;
    double **distance_table = S_getr2d(m, k - 1, stack);
    if (distance_table == nullptr) {
        U_kili2d(index_table, stack);
        return 1;
    }
    NeighbourSearch search(points, grid, k);
    for (long q = 0; q <= m; ++q) {
        search.clear_window();
        search.run(queries[q], index_table[q], distance_table[q]);
        for (long e = 0; e < k; ++e) distance_table[q][e] = std::sqrt(distance_table[q][e]);
    }
    *indices = index_table;
    *distances = distance_table;
    return 0;
}

short G_poiord(Point *points, long n, double tol, Point **ordered, long *last,
               AllocationStack *stack) {
    Point base, dir;
    if (G_lsqln3(points, n, &base, &dir) != 0) return 1;
    if (G_vecnip(&dir) != 0) return 1;
    Line line;
    G_makln2(&line, base, dir, 0);

    LocalStack local;
    double *t = S_getr1d(n, local);
    if (t == nullptr) return 1;
    long *order = S_geti1d(n, local);
    if (order == nullptr) return 1;
    for (long i = 0; i <= n; ++i) {
        Point foot;
        short found = 0;
        if (G_prjpln(line, points[i], &foot, &t[i], &found) != 0) return 1;
        order[i] = i;
    }
    M_rishel(t, order, n);

    Point *out = S_getp1d(n, stack);
    if (out == nullptr) return 1;
    long count = 0;
    for (long s = 0; s <= n;) {
        long e = s;
        while (e < n && std::fabs(t[e + 1] - t[e]) < tol) ++e;
        long chosen = s;
        // A longer run is represented by its member nearest to the
        // neighbouring run: the point after it for the first run, the last
        // point before it for every later one. A run of every point has no
        // neighbour and keeps its first member.
        if (e > s && (s > 0 || e < n)) {
            const Point &ref = points[order[s > 0 ? s - 1 : e + 1]];
            double best = DBL_MAX;
            for (long r = s; r <= e; ++r) {
                double d;
                G_dispop(points[order[r]], ref, &d);
                if (d < best) {
                    best = d;
                    chosen = r;
                }
            }
        }
        out[count++] = points[order[chosen]];
        s = e + 1;
    }
    *ordered = out;
    *last = count - 1;
    return 0;
}

double L_mmxaps(double angle) {
    if (xp == nullptr || yp == nullptr || gn < 0) return -1.0;  // no points to measure
    // At 0 and 90 degrees the area is that of the plain xy box.
    double box[4];
    rotated_box(angle == 0.0 || angle == 90.0 ? 0.0 : angle * kRadiansPerDegree, box);
    return (box[1] - box[0]) * (box[3] - box[2]);
}

short G_poirct(Point *points, long n, short raw, double accuracy, Point *c1, Point *c2,
               Point *c3, Point *c4, double *angle) {
    static const char *const kName = "G_POIRCT";
    if (M_chkfop(1.0, static_cast<double>(n) + 1.0, 4) != 0) return fail(KW_ERR_NUMERIC, kName);
    if (n < 0) return fail(KW_ERR_ARGUMENT, kName);
    const double f = 1.0 / (static_cast<double>(n) + 1.0);

    LocalStack local;
    RectanglePoints guard;
    double *x = S_getr1d(n, local);
    if (x == nullptr) return 1;
    double *y = S_getr1d(n, local);
    if (y == nullptr) return 1;
    double mx = 0.0, my = 0.0;
    if (raw == 0) {
        for (long i = 0; i <= n; ++i) {
            mx += points[i].x;
            my += points[i].y;
        }
        mx *= f;
        my *= f;
    }
    for (long i = 0; i <= n; ++i) {
        x[i] = points[i].x - mx;
        y[i] = points[i].y - my;
    }
    xp = x;
    yp = y;
    gn = n;

    // Samples at 0, 10, ..., 90 degrees; the first of equal minima wins.
    double area[11];
    long best = 1;
    for (long s = 1; s <= 10; ++s) {
        area[s] = L_mmxaps(10.0 * static_cast<double>(s - 1));
        if (area[s] < area[best]) best = s;
    }
    const double best_area = area[best];
    const double best_angle = 10.0 * static_cast<double>(best - 1);
    bool bracketed = false;
    double left = 0.0, right = 0.0;
    for (long s = best - 1; s >= 1 && !bracketed; --s)
        if (area[s] > best_area) left = 10.0 * static_cast<double>(s - 1), bracketed = true;
    if (!bracketed && L_mmxaps(-10.0) > best_area) left = -10.0, bracketed = true;
    if (bracketed) {
        bracketed = false;
        for (long s = best + 1; s <= 10 && !bracketed; ++s)
            if (area[s] > best_area) right = 10.0 * static_cast<double>(s - 1), bracketed = true;
        if (!bracketed && L_mmxaps(100.0) > best_area) right = 100.0, bracketed = true;
    }
    double found = best_angle;
    if (bracketed) {
        double value;
        M_minfun(left, best_angle, right, best_area, L_mmxaps, accuracy * best_area, 0.0, &found,
                 &value);
    }

    double box[4];
    const double t = found * kRadiansPerDegree;
    rotated_box(t, box);
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double corner_u[4] = {box[0], box[1], box[1], box[0]};
    const double corner_v[4] = {box[2], box[2], box[3], box[3]};
    Point *corners[4] = {c1, c2, c3, c4};
    for (int q = 0; q < 4; ++q) {
        const double u = corner_u[q];
        const double v = corner_v[q];
        *corners[q] = Point{u * c + v * s + mx, -u * s + v * c + my, 0.0};
    }
    *angle = found;
    return 0;
}

}  // extern "C"
