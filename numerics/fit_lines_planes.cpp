// Lines and planes fitted to point sets: centroid fits with their point
// deviations, coordinate regressions in implicit form, and the dominant
// normal of a point grid by power iteration.
#include <cfloat>
#include <cmath>

#include "core/internal.h"
#include "numerics/normal_matrix.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Highest number of power-iteration steps of the grid normal.
constexpr int kPowerSteps = 20;

inline double coordinate(const Point &P, int k) { return k == 0 ? P.x : (k == 1 ? P.y : P.z); }

inline void set_coordinate(Point &P, int k, double v) {
    if (k == 0)
        P.x = v;
    else if (k == 1)
        P.y = v;
    else
        P.z = v;
}

// The extents |max - min| of the coordinates of points[0..n].
Point extents(Point *points, long n) {
    Box box;
    G_po1box(points, n, &box);
    Point e;
    G_boxdim(&box, &e.x, &e.y, &e.z);
    return e;
}

// f = 1 / (n + 1) through the guard (error 11 under name) and the centroid
// of points[0..n]; a negative count is refused with error 14.
short centroid(Point *points, long n, const char *name, double *f, Point *c) {
    if (M_chkfop(1.0, static_cast<double>(n) + 1.0, 4)) return fail(11, name);
    if (n < 0) return fail(14, name);
    *f = 1.0 / (static_cast<double>(n) + 1.0);
    Point sum = ZERO;
    for (long i = 0; i <= n; ++i) A_sumpoi(sum, points[i], &sum);
    A_scapoi(*f, sum, c);
    return 0;
}

// Mean (sum times f) and largest distance of points[0..n] from a line or
// plane, measured by distance(shape, P, &d).
template <typename Shape>
short deviations(short (*distance)(Shape, Point, double *), Shape shape, Point *points, long n,
                 double f, double *mean, double *largest) {
    double sum = 0.0, top = -1.0;
    for (long i = 0; i <= n; ++i) {
        double d;
        if (distance(shape, points[i], &d)) return 1;
        sum += d;
        if (d > top) top = d;
    }
    *mean = sum * f;
    *largest = top;
    return 0;
}

// Least-squares coefficients (c0, c1) of s = c0 + c1 t over the points,
// t and s the coordinates of index it and is, by the explicit normal
// equations (A^T A)^-1 A^T s with rows (1, t_i).
short regress(Point *points, long n, int it, int is, double *c0, double *c1) {
    LocalStack stack;
    RealMatrix A, At, AtA, inverse, solver;
    M_inirma(&A);
    if (M_getrma(&A, n, 1, KW_MATRIX_FULL, 1, stack)) return 1;
    for (long i = 0; i <= n; ++i) {
        A.rows[i][0] = 1.0;
        A.rows[i][1] = coordinate(points[i], it);
    }
    if (knotwork::detail::normal_matrix(&A, &At, &AtA, stack)) return 1;
    M_inirma(&inverse);
    if (M_rmainv(&AtA, 0, &inverse, stack)) return 1;
    M_inirma(&solver);
    if (M_rmamul(&inverse, &At, &solver, stack)) return 1;
    double s0 = 0.0, s1 = 0.0;
    for (long i = 0; i <= n; ++i) {
        const double s = coordinate(points[i], is);
        s0 += solver.rows[0][i] * s;
        s1 += solver.rows[1][i] * s;
    }
    *c0 = s0;
    *c1 = s1;
    return 0;
}

// The plane that holds the fitted 2-D line (point p, unit direction d of
// the coordinates a, b) and stands perpendicular to their coordinate plane.
Plane line_plane(const Point &p, const Point &d, int a, int b) {
    Point point = ZERO, normal = ZERO;
    set_coordinate(point, a, p.x);
    set_coordinate(point, b, p.y);
    set_coordinate(normal, a, -d.y);
    set_coordinate(normal, b, d.x);
    Plane plane;
    G_makpln(&plane, point, normal);
    return plane;
}

}  // namespace

extern "C" {

short G_lsqdln(Point *points, long n, Point *base, Point *direction, double *mean,
               double *largest) {
    double f;
    Point c;
    if (centroid(points, n, "G_LSQDLN", &f, &c)) return 1;

    // The reference is the point farthest from the centroid in the xy plane.
    double best = -1.0;
    long ref = 0;
    for (long i = 0; i <= n; ++i) {
        double d;
        G_disqp2(points[i], c, &d);
        if (d > best) {
            best = d;
            ref = i;
        }
    }
    Point r;
    G_vecdif(points[ref], c, &r);

    // The centroid differences, each turned to the side of the reference.
    Point sum = ZERO;
    for (long i = 0; i <= n; ++i) {
        Point d;
        G_vecdif(points[i], c, &d);
        G_vecrwv(r, d, &d);
        G_vecsum(sum, d, &sum);
    }
    Point dir;
    G_vecsca(sum, f, &dir);
    if (G_vecnip(&dir)) return 1;

    Line line;
    G_makln2(&line, c, dir, 0);
    double m, top;
    if (deviations(G_displn, line, points, n, f, &m, &top)) return 1;
    *base = c;
    *direction = dir;
    *mean = m;
    *largest = top;
    return 0;
}

short G_lsqdpl(Point *points, long n, Point *centroid_out, Point *normal, double *mean,
               double *largest) {
    double f;
    Point c;
    if (centroid(points, n, "G_LSQDPL", &f, &c)) return 1;

    LocalStack stack;
    RealMatrix D, Dt, S, E;
    M_inirma(&D);
    if (M_getrma(&D, n, 2, KW_MATRIX_FULL, 2, stack)) return 1;
    for (long i = 0; i <= n; ++i) {
        D.rows[i][0] = points[i].x - c.x;
        D.rows[i][1] = points[i].y - c.y;
        D.rows[i][2] = points[i].z - c.z;
    }
    if (knotwork::detail::normal_matrix(&D, &Dt, &S, stack)) return 1;
    double values[3];
    M_inirma(&E);
    if (M_rmaevv(&S, values, &E, stack)) return 1;

    // The eigenvector of the smallest eigenvalue; the lowest index wins ties.
    double smallest = DBL_MAX;
    int j = 0;
    for (int k = 0; k < 3; ++k) {
        if (values[k] < smallest) {
            smallest = values[k];
            j = k;
        }
    }
    const Point N = {E.rows[0][j], E.rows[1][j], E.rows[2][j]};

    Plane plane;
    G_makpln(&plane, c, N);
    double m, top;
    if (deviations(G_disppl, plane, points, n, f, &m, &top)) return 1;
    *centroid_out = c;
    *normal = N;
    *mean = m;
    *largest = top;
    return 0;
}

short G_lsqln2(Point *points, long n, double *a, double *b, double *c) {
    if (n < 0) return fail(14, "G_LSQLN2");
    const Point e = extents(points, n);
    // The coordinate of the larger extent is the independent one; on equal
    // extents x is regressed on y.
    const bool x_on_y = e.x <= e.y;
    double c0, c1;
    if (regress(points, n, x_on_y ? 1 : 0, x_on_y ? 0 : 1, &c0, &c1)) return 1;
    const double q = std::sqrt(c1 * c1 + 1.0);
    if (M_chkfop(1.0, q, 4)) return fail(11, "G_LSQLN2");
    const double r = 1.0 / q;
    *a = x_on_y ? -r : c1 * r;
    *b = x_on_y ? c1 * r : -r;
    *c = c0 * r;
    return 0;
}

short G_lsqln3(Point *points, long n, Point *base, Point *direction) {
    if (n < 0) return fail(14, "G_LSQLN3");
    const Point e = extents(points, n);
    // The two coordinate planes that hold the dominant coordinate, in the
    // order in which their planes are intersected.
    int planes[2][2];
    if (e.x >= e.y && e.x >= e.z) {
        planes[0][0] = 0, planes[0][1] = 1, planes[1][0] = 0, planes[1][1] = 2;
    } else if (e.y >= e.x && e.y >= e.z) {
        planes[0][0] = 0, planes[0][1] = 1, planes[1][0] = 1, planes[1][1] = 2;
    } else {
        planes[0][0] = 1, planes[0][1] = 2, planes[1][0] = 0, planes[1][1] = 2;
    }

    LocalStack stack;
    Plane fitted[2];
    for (int k = 0; k < 2; ++k) {
        const int u = planes[k][0];
        const int v = planes[k][1];
        Point *copy = S_getp1d(n, stack);
        if (!copy) return 1;
        for (long i = 0; i <= n; ++i)
            copy[i] = Point{coordinate(points[i], u), coordinate(points[i], v), 0.0};
        double la, lb, lc;
        if (G_lsqln2(copy, n, &la, &lb, &lc)) return 1;
        Point p, d;
        if (G_impln2(la, lb, lc, &p, &d)) return 1;
        fitted[k] = line_plane(p, d, u, v);
    }
    Point point, dir;
    short found;
    if (G_intplp(fitted[0], fitted[1], &point, &dir, &found)) return 1;
    if (!found) return fail(11, "G_LSQLN3");
    *base = point;
    *direction = dir;
    return 0;
}

short G_lsqpln(Point *points, long n, double *a, double *b, double *c, double *d) {
    if (n < 0) return fail(14, "G_LSQPLN");
    const Point e = extents(points, n);
    // The coordinate of the smallest extent depends on the other two.
    int k = 2;
    if (e.x <= e.y && e.x <= e.z)
        k = 0;
    else if (e.y <= e.x && e.y <= e.z)
        k = 1;
    const int u = k == 0 ? 1 : 0;
    const int v = k == 2 ? 1 : 2;

    LocalStack stack;
    double **A = S_getr2d(n, 2, stack);
    if (!A) return 1;
    double *rhs = S_getr1d(n, stack);
    if (!rhs) return 1;
    double *W = S_getr1d(2, stack);
    if (!W) return 1;
    double **V = S_getr2d(2, 2, stack);
    if (!V) return 1;
    for (long i = 0; i <= n; ++i) {
        A[i][0] = 1.0;
        A[i][1] = coordinate(points[i], u);
        A[i][2] = coordinate(points[i], v);
        rhs[i] = coordinate(points[i], k);
    }
    double coef[3];
    if (M_svdcpf(A, W, V, n, 2)) return 1;
    if (M_svdsbf(A, W, V, n, 2, rhs, 3, 1, coef)) return 1;

    const double q = std::sqrt(coef[1] * coef[1] + coef[2] * coef[2] + 1.0);
    if (M_chkfop(1.0, q, 4)) return fail(11, "G_LSQPLN");
    const double r = 1.0 / q;
    Point normal = ZERO;
    set_coordinate(normal, k, -r);
    set_coordinate(normal, u, coef[1] * r);
    set_coordinate(normal, v, coef[2] * r);
    *a = normal.x;
    *b = normal.y;
    *c = normal.z;
    *d = coef[0] * r;
    return 0;
}

short G_mxapln(Point **grid, long n, long m, double tol, Point *normal) {
    if (n < 1 || m < 1) return fail(14, "G_MXAPLN");
    LocalStack stack;
    RealMatrix A, At, M;
    M_inirma(&A);
    if (M_getrma(&A, 2 * n * m - 1, 2, KW_MATRIX_FULL, 2, stack)) return 1;
    long row = 0;
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < m; ++j) {
            const Point P00 = grid[i][j], P10 = grid[i + 1][j];
            const Point P11 = grid[i + 1][j + 1], P01 = grid[i][j + 1];
            Point d10, d11, d01, a1, a2;
            G_vecdif(P10, P00, &d10);
            G_vecdif(P11, P00, &d11);
            G_vecdif(P01, P00, &d01);
            G_veccro(d10, d11, &a1);
            G_veccro(d11, d01, &a2);
            const Point areas[2] = {a1, a2};
            for (const Point &area : areas) {
                A.rows[row][0] = 0.5 * area.x;
                A.rows[row][1] = 0.5 * area.y;
                A.rows[row][2] = 0.5 * area.z;
                ++row;
            }
        }
    }
    if (knotwork::detail::normal_matrix(&A, &At, &M, stack)) return 1;

    Point v = {1.0, 1.0, 1.0};
    bool converged = false;
    for (int step = 0; step < kPowerSteps && !converged; ++step) {
        if (G_vecnip(&v)) return 1;
        Point w;
        w.x = M.rows[0][0] * v.x + M.rows[0][1] * v.y + M.rows[0][2] * v.z;
        w.y = M.rows[1][0] * v.x + M.rows[1][1] * v.y + M.rows[1][2] * v.z;
        w.z = M.rows[2][0] * v.x + M.rows[2][1] * v.y + M.rows[2][2] * v.z;
        *normal = w;
        double angle;
        if (G_vecang(v, w, &angle)) return 1;
        if (angle < tol)
            converged = true;
        else
            v = w;
    }
    if (G_vecnip(normal)) return 1;
    if (!converged) return fail(12, "G_MXAPLN");
    return 0;
}

}  // extern "C"
