// Classification of points against closed xy outlines (one point, or every
// point of a regular grid at once), the side of a line or plane a point lies
// on, and closure tests of polylines and nets.
//
// A closed polygon is a PointPolyline whose last point repeats the first;
// only x and y are read. Grids hold n+1 rows of m+1 points with x growing
// with the row index and y with the column index.

#include <cmath>

#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

using knotwork::detail::division_unsafe;
using knotwork::detail::fail;

bool valid_polyline(const PointPolyline *polyline) {
    return polyline != nullptr && polyline->pts != nullptr && polyline->n >= 0;
}

// The grid and the result rows must be present for a non-empty grid.
template <typename T>
bool valid_grid(Point **grid, long n, long m, T **result) {
    if (n < 0 || m < 0) return true;  // nothing to classify
    if (grid == nullptr || result == nullptr) return false;
    for (long i = 0; i <= n; ++i)
        if (grid[i] == nullptr || result[i] == nullptr) return false;
    return true;
}

template <typename T>
void fill_grid(T **result, long n, long m, T value) {
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) result[i][j] = value;
}

// trunc(value) limited to 0..top; a value that is not a number gives 0.
long index_in_range(double value, long top) {
    if (!(value > 0.0)) return 0;
    if (value >= static_cast<double>(top)) return top;
    return static_cast<long>(value);
}

// The first and last index of the points of a sorted row or column of the
// grid with coordinate in [low, high], from first guesses [i0, i1] within
// 0..top. coord(i) is the coordinate of the i-th point.
template <typename Coord>
void index_range(long top, double low, double high, Coord coord, long &i0, long &i1) {
    while (i0 < top && coord(i0) < low) ++i0;
    while (i0 > 0 && coord(i0 - 1) >= low) --i0;
    while (i1 > 0 && coord(i1) > high) --i1;
    while (i1 < top && coord(i1 + 1) <= high) ++i1;
}

}  // namespace

extern "C" {

long G_ispppl(PointPolyline *polygon, Point P) {
    // The vertex after a leg is read, so the polygon needs three points.
    if (!valid_polyline(polygon) || polygon->n < 2) return 0;
    const long N = polygon->n;
    const Point *V = polygon->pts;
    long c = 0;
    for (long i = 1; i <= N; ++i) {
        const Point &A = V[i - 1];
        const Point &B = V[i];
        if (B.y > P.y && A.y > P.y) continue;  // both above
        if (P.y > B.y && P.y > A.y) continue;  // both below
        if (P.x > B.x && P.x > A.x) continue;  // both left
        const double num = (P.y - B.y) * (B.x - A.x);
        const double den = B.y - A.y;
        const Point &before = (i == 1) ? V[N - 1] : V[i - 2];
        if (!division_unsafe(num, den)) {
            const double xc = B.x + num / den;
            if (xc > P.x && B.y != P.y) {
                // A vertex on the ray is counted with the leg that starts
                // there; it counts twice (no change of parity) when the
                // outline only touches the ray.
                ++c;
                if (A.y == P.y && (P.y - before.y) * (P.y - B.y) > 0.0) ++c;
            }
        } else {
            // A horizontal leg on the ray: count it, and once more when the
            // outline comes back to the same side; the next leg is skipped.
            const Point &after = (i == N) ? V[1] : V[i + 1];
            ++c;
            if ((P.y - before.y) * (P.y - after.y) > 0.0 && i < N) ++c;
            ++i;
        }
    }
    return (c % 2 == 1) ? 1 : 0;
}

short G_ispgpl(PointPolyline *polygon, Point **grid, long n, long m, long **flags) {
    if (!valid_polyline(polygon) || !valid_grid(grid, n, m, flags))
        return fail(KW_ERR_ARGUMENT, "G_ISPGPL");
    if (n < 0 || m < 0) return 0;
    const long N = polygon->n;
    const Point *V = polygon->pts;
    Box box;
    G_polbox(polygon, &box);
    if (grid[0][0].y > box.ymax || grid[n][m].y < box.ymin || grid[0][0].x > box.xmax ||
        grid[n][m].x < box.xmin) {
        fill_grid(flags, n, m, 0L);
        return 0;
    }
    knotwork::detail::LocalStack stack;
    double *crossings = S_getr1d(N, stack);
    if (crossings == nullptr) return 1;
    for (long j = 0; j <= m; ++j) {
        const double y = grid[0][j].y;
        if (y < box.ymin || y > box.ymax) {
            for (long i = 0; i <= n; ++i) flags[i][j] = 0;
            continue;
        }
        // A vertex lies above the scan line when y_v >= y + MTOL, else
        // below; a leg crosses when its ends lie on different sides. Both
        // ends of a horizontal leg lie on one side, so it never divides.
        const double level = y + MTOL;
        long count = 0;
        for (long k = 1; k <= N; ++k) {
            const Point &A = V[k - 1];
            const Point &B = V[k];
            if ((A.y >= level) == (B.y >= level)) continue;
            double x = B.x + (y - B.y) * (B.x - A.x) / (B.y - A.y);
            // An end within MTOL above the line stands for a point on it:
            // keep the crossing on the leg instead of extrapolating.
            x = std::fmin(std::fmax(x, std::fmin(A.x, B.x)), std::fmax(A.x, B.x));
            crossings[count++] = x;
        }
        for (long i = 0; i <= n; ++i) {
            const double x = grid[i][j].x;
            long right = 0;
            for (long k = 0; k < count; ++k)
                if (crossings[k] > x) ++right;
            flags[i][j] = right % 2;
        }
    }
    return 0;
}

short G_ispgpg(PointPolyline *polyline, Point **grid, long n, long m, double tol,
               double **distances) {
    if (!valid_polyline(polyline) || !valid_grid(grid, n, m, distances))
        return fail(KW_ERR_ARGUMENT, "G_ISPGPG");
    if (n < 0 || m < 0) return 0;
    fill_grid(distances, n, m, -1.0);
    const double hx = std::fabs(grid[n][0].x - grid[0][0].x);
    const double hy = std::fabs(grid[0][m].y - grid[0][0].y);
    // A grid without extent in x or y cannot be indexed by coordinate.
    if (division_unsafe(1.0, hx) || division_unsafe(1.0, hy))
        return fail(KW_ERR_ARGUMENT, "G_ISPGPG");
    const double rx = 1.0 / hx;
    const double ry = 1.0 / hy;
    const double x0 = grid[0][0].x;
    const double y0 = grid[0][0].y;
    const Point *V = polyline->pts;
    auto column_x = [grid](long i) { return grid[i][0].x; };
    auto row_y = [grid](long j) { return grid[0][j].y; };
    for (long k = 1; k <= polyline->n; ++k) {
        const Point &A = V[k - 1];
        const Point &B = V[k];
        Box box;
        G_linbox(A, B, tol, &box);
        // First guesses from the spacing, limited to the grid, then
        // corrected to the points inside the box.
        long i0 = index_in_range(n * std::fabs(box.xmin - x0) * rx, n);
        long i1 = index_in_range(n * std::fabs(box.xmax - x0) * rx + 1.0, n);
        long j0 = index_in_range(m * std::fabs(box.ymin - y0) * ry, m);
        long j1 = index_in_range(m * std::fabs(box.ymax - y0) * ry + 1.0, m);
        index_range(n, box.xmin, box.xmax, column_x, i0, i1);
        index_range(m, box.ymin, box.ymax, row_y, j0, j1);
        for (long i = i0; i <= i1; ++i) {
            for (long j = j0; j <= j1; ++j) {
                double d;
                if (G_dispab(grid[i][j], A, B, &d) != 0) return 1;
                if (d <= tol) {
                    double &entry = distances[i][j];
                    entry = (entry == -1.0) ? d : std::fmin(d, entry);
                }
            }
        }
    }
    return 0;
}

long G_ispplc(PointPolyline *polyline) {
    if (!valid_polyline(polyline)) return 0;
    double d;
    G_dispop(polyline->pts[0], polyline->pts[polyline->n], &d);
    return d < MTOL ? 1 : 0;
}

long G_isntlc(PointNet *net, short direction) {
    if (net == nullptr || net->pts == nullptr || net->n < 0 || net->m < 0) return 0;
    if (direction != 1 && direction != 2) return 0;
    Point **P = net->pts;
    for (long i = 0; i <= net->n; ++i)
        if (P[i] == nullptr) return 0;
    const long count = (direction == 1) ? net->m : net->n;
    for (long k = 0; k <= count; ++k) {
        double d;
        if (direction == 1)
            G_dispop(P[0][k], P[net->n][k], &d);
        else
            G_dispop(P[k][0], P[k][net->m], &d);
        if (d > MTOL) return 0;
    }
    return 1;
}

short G_lipost(Line *line, Point P) {
    if (line == nullptr) return 2;
    const Point &b = line->base;
    const Point &r = line->dir;
    const double vx = P.x - b.x;
    const double vy = P.y - b.y;
    const double z = r.x * vy - r.y * vx;  // z of r x (P - b)
    return z >= 0.0 ? 1 : 2;
}

short G_plpost(Plane *plane, Point P) {
    if (plane == nullptr) return 1;
    const Point &Q = plane->point;
    const Point &N = plane->normal;
    const double s = N.x * (P.x - Q.x) + N.y * (P.y - Q.y) + N.z * (P.z - Q.z);
    return s >= 0.0 ? 2 : 1;
}

}  // extern "C"
