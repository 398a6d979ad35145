// Circles and spheres: least-squares fits (algebraic start refined by
// Gauss-Newton on the geometric distances), the exact circle through three
// points and sphere through four, the proper-triangle test, and points and
// derivatives of a circle given by its frame.
#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Gauss-Newton steps of a fit run with the counter 0..kFitSteps inclusive.
constexpr long kFitSteps = 30;

constexpr double kPi = 3.141592653589793;

inline double coordinate(const Point &P, int k) { return k == 0 ? P.x : (k == 1 ? P.y : P.z); }

// Distance of the first D coordinates of P from the centre c[0..D-1].
template <int D>
double distance_to(const Point &P, const double *c) {
    double s = 0.0;
    for (int k = 0; k < D; ++k) {
        const double t = coordinate(P, k) - c[k];
        s += t * t;
    }
    return std::sqrt(s);
}

// A circle (D = 2, in the xy plane) or a sphere (D = 3): centre and radius,
// with the mean and the largest distance of the points from it.
template <int D>
struct Round {
    double centre[D];
    double radius;
    double mean;
    double largest;
};

// Measures the points' deviations |R - |P_i - centre||; false when the
// guard refuses the mean (sum / N).
template <int D>
bool measure(Point *points, long n, Round<D> &s) {
    double sum = 0.0, top = -1.0;
    for (long i = 0; i <= n; ++i) {
        const double e = std::fabs(s.radius - distance_to<D>(points[i], s.centre));
        sum += e;
        if (e > top) top = e;
    }
    const double N = static_cast<double>(n) + 1.0;
    if (M_chkfop(sum, N, 4)) return false;
    s.mean = sum / N;
    s.largest = top;
    return true;
}

// The algebraic fit: the normal equations of |x|^2 = 2 a.x + c, solved by
// pivoted LU, give the centre a and the radius sqrt(|a|^2 + c).
template <int D>
short algebraic_start(Point *points, long n, Round<D> &s, AllocationStack *stack) {
    RealMatrix S;
    M_inirma(&S);
    if (M_getrma(&S, D, D, KW_MATRIX_FULL, D, stack)) return 1;
    double rhs[D + 1];
    for (int i = 0; i <= D; ++i) {
        rhs[i] = 0.0;
        for (int j = 0; j <= D; ++j) S.rows[i][j] = 0.0;
    }
    for (long p = 0; p <= n; ++p) {
        double x[D + 1];
        double r2 = 0.0;
        for (int k = 0; k < D; ++k) {
            x[k] = coordinate(points[p], k);
            r2 += x[k] * x[k];
        }
        x[D] = 1.0;
        // Row k < D: 2 S(x_k x_j), S(x_k) = S(x_k r^2); row D: 2 S(x_j), N = S(r^2).
        for (int k = 0; k <= D; ++k) {
            for (int j = 0; j < D; ++j) S.rows[k][j] += 2.0 * x[k] * x[j];
            S.rows[k][D] += x[k];
            rhs[k] += x[k] * r2;
        }
    }
    long perm[D + 1];
    if (M_ludpiv(&S, perm)) return 1;
    if (M_rafbpv(&S, perm, rhs)) return 1;
    double r2 = rhs[D];
    for (int k = 0; k < D; ++k) {
        s.centre[k] = rhs[k];
        r2 += rhs[k] * rhs[k];
    }
    // |a|^2 + c is the mean squared distance from the centre, negative only
    // by rounding.
    s.radius = std::sqrt(std::max(r2, 0.0));
    return 0;
}

// Gauss-Newton refinement of the start s on the geometric distances; the
// best iterate (smallest mean deviation relative to the radius) goes to
// best. Returns 1 after a refused division (error 11 under name).
template <int D>
short refine(Point *points, long n, double tol, const Round<D> &start, double rel,
             const char *name, Round<D> &best, AllocationStack *stack) {
    RealMatrix J;
    M_inirma(&J);
    if (M_getrma(&J, n, D, KW_MATRIX_FULL, D, stack)) return 1;
    double *rhs = S_getr1d(n, stack);
    if (!rhs) return 1;
    Round<D> s = start;
    best = start;
    double best_rel = rel;
    for (long iteration = 0; iteration <= kFitSteps; ++iteration) {
        for (long i = 0; i <= n; ++i) {
            const double d = distance_to<D>(points[i], s.centre);
            if (M_chkfop(1.0, d, 4)) return fail(11, name);
            const double inv = 1.0 / d;
            for (int k = 0; k < D; ++k) J.rows[i][k] = (s.centre[k] - coordinate(points[i], k)) * inv;
            J.rows[i][D] = -1.0;
            rhs[i] = s.radius - d;
        }
        double delta[D + 1];
        if (M_lsslsy(&J, rhs, delta)) {
            // A step that cannot be solved ends the iteration with the best
            // iterate so far; an exhausted heap is a failure of the fit.
            if (NERR.code == 15) return 1;
            E_clrerr();
            break;
        }
        double step2 = 0.0;
        for (int k = 0; k < D; ++k) s.centre[k] += delta[k];
        s.radius += delta[D];
        for (int k = 0; k <= D; ++k) step2 += delta[k] * delta[k];
        if (!measure<D>(points, n, s)) return fail(11, name);
        if (M_chkfop(s.mean, s.radius, 4)) return fail(11, name);
        const double rel_new = s.mean / s.radius;
        const double length = std::sqrt(step2);
        if (M_chkfop(length, s.radius, 4)) return fail(11, name);
        const double step = length / s.radius;
        if (rel_new < best_rel) {
            best = s;
            best_rel = rel_new;
        }
        if (tol > std::fabs(rel - rel_new) || tol > step) break;
        rel = rel_new;
    }
    return 0;
}

// The shared design of the circle and sphere fits after the preliminary
// line or plane fit and the exact construction have passed: the algebraic
// start, and the Gauss-Newton refinement unless the start already fits.
template <int D>
short fit_round(Point *points, long n, double tol, const char *name, Round<D> &out) {
    LocalStack stack;
    Round<D> s;
    if (algebraic_start<D>(points, n, s, stack)) return 1;
    if (!measure<D>(points, n, s)) return fail(11, name);
    if (s.mean < MTOL) {
        out = s;
        return 0;
    }
    if (M_chkfop(s.mean, s.radius, 4)) return fail(11, name);
    return refine<D>(points, n, tol, s, s.mean / s.radius, name, out, stack);
}

// The deviation the selector names (3 mean, 2 largest); false for another.
inline bool selected(short selector, double mean, double largest, double *value) {
    if (selector == 3)
        *value = mean;
    else if (selector == 2)
        *value = largest;
    else
        return false;
    return true;
}

// The shared frame of the circle (D = 2) and sphere (D = 3) fits. The
// preliminary line or plane fit writes its deviations into mean and
// largest; within tol of it there is no circle or sphere. The smallest set
// (D + 1 points) takes the exact construction, which writes radius and
// found itself; larger sets are fitted.
template <int D, class Preliminary, class Exact>
short fit_driver(Point *points, long n, double tol, short selector, const char *name,
                 double *const (&centre)[D], double *radius, double *mean, double *largest,
                 short *found, Preliminary preliminary, Exact exact) {
    *found = 0;
    if (preliminary()) return 1;
    double deviation;
    if (!selected(selector, *mean, *largest, &deviation)) return fail(13, name);
    if (deviation < tol) return 0;
    if (n == D) {
        Point C;
        if (exact(&C)) return 1;
        if (*found) {
            for (int k = 0; k < D; ++k) *centre[k] = coordinate(C, k);
            *mean = 0.0;
            *largest = 0.0;
        }
        return 0;
    }
    Round<D> best;
    if (fit_round<D>(points, n, tol, name, best)) return 1;
    for (int k = 0; k < D; ++k) *centre[k] = best.centre[k];
    *radius = best.radius;
    *mean = best.mean;
    *largest = best.largest;
    *found = 1;
    return 0;
}

// The perpendicular bisector of P and Q (midpoint M, difference D = Q - P)
// in the xy plane.
Line planar_bisector(const Point &M, const Point &D) {
    Line L;
    G_makln2(&L, M, Point{-D.y, D.x, 0.0}, 0);
    return L;
}

// Unit normal of the face (a, b, c): the mean of the three normalised
// cross products of consecutive edges.
short face_normal(const Point &a, const Point &b, const Point &c, Point *normal) {
    Point e[3], sum = ZERO;
    G_vecdif(b, a, &e[0]);
    G_vecdif(c, b, &e[1]);
    G_vecdif(a, c, &e[2]);
    for (int k = 0; k < 3; ++k) {
        Point x;
        G_veccro(e[k], e[(k + 1) % 3], &x);
        if (G_vecnip(&x)) return 1;
        G_vecsum(sum, x, &sum);
    }
    G_vecsca(sum, 1.0 / 3.0, normal);
    return 0;
}

// The centre of a circle or sphere as the mean of the closest approaches
// of the listed pairs of lines (bisectors or axes), its radius the mean
// distance to the points P; written with found = 1. Returns 1 after a
// failing intersection; found stays 0 when a pair is parallel.
template <int K, int N>
short centre_of_meets(const Line *lines, const int (&pairs)[K][2], const Point (&P)[N],
                      Point *centre, double *radius, short *found) {
    Point sum = ZERO;
    for (int k = 0; k < K; ++k) {
        Point X;
        double t1, t2;
        short meets;
        if (G_intlnl(lines[pairs[k][0]], lines[pairs[k][1]], &X, &t1, &t2, &meets)) return 1;
        if (!meets) return 0;
        G_vecsum(sum, X, &sum);
    }
    Point C;
    G_vecsca(sum, 1.0 / K, &C);
    double r = 0.0;
    for (const Point &Q : P) {
        double d;
        G_dispop(C, Q, &d);
        r += d;
    }
    *centre = C;
    *radius = r / N;
    *found = 1;
    return 0;
}

}  // namespace

extern "C" {

long G_aretrl(double tol, Point P0, Point P1, Point P2) {
    double d01, d12, d20;
    G_disqpp(P0, P1, &d01);
    G_disqpp(P1, P2, &d12);
    G_disqpp(P2, P0, &d20);
    const double t2 = tol * tol;
    if (d01 < t2 || d12 < t2 || d20 < t2) return 1;
    double h;
    short status;
    if (d01 > d12 && d01 > d20)
        status = G_disqab(P2, P0, P1, &h);
    else if (d12 > d01 && d12 > d20)
        status = G_disqab(P0, P1, P2, &h);
    else if (d20 > d01 && d20 > d12)
        status = G_disqab(P1, P2, P0, &h);
    else
        return 0;  // two longest sides of equal length
    if (status) return 0;
    return h < tol ? 1 : 0;
}

short G_circer(Point P0, Point P1, Point P2, Point *centre, double *radius, short *found) {
    *found = 0;
    if (G_aretrl(MTOL, P0, P1, P2) == 1) return 0;
    const Point P[3] = {P0, P1, P2};
    Point M[3], D[3];
    for (int k = 0; k < 3; ++k) {
        const Point &a = P[k];
        const Point &b = P[(k + 1) % 3];
        double len;
        G_dispop(a, b, &len);
        if (len < MTOL) return 0;
        A_compoi(0.5, a, 0.5, b, &M[k]);
        G_vecdif(b, a, &D[k]);
    }

    Line bisector[3];
    const bool planar = std::fabs(P0.z) < MTOL && std::fabs(P1.z) < MTOL && std::fabs(P2.z) < MTOL;
    if (planar) {
        for (int k = 0; k < 3; ++k) bisector[k] = planar_bisector(M[k], D[k]);
    } else {
        // The plane of the triangle, and each bisector as its meet with the
        // plane through a midpoint normal to that side.
        Point c, normal = ZERO;
        A_bilpoi(1.0 / 3.0, P0, 1.0 / 3.0, P1, 1.0 / 3.0, P2, 0.0, ZERO, &c);
        for (int k = 0; k < 3; ++k) {
            Point x;
            G_veccro(D[k], D[(k + 1) % 3], &x);
            G_vecsum(normal, x, &normal);
        }
        G_vecsca(normal, 1.0 / 3.0, &normal);
        Plane triangle;
        G_makpln(&triangle, c, normal);
        for (int k = 0; k < 3; ++k) {
            Plane side;
            G_makpln(&side, M[k], D[k]);
            Point point, dir;
            short meets;
            if (G_intplp(triangle, side, &point, &dir, &meets)) return 1;
            if (!meets) return 0;
            G_makln2(&bisector[k], point, dir, 0);
        }
    }

    const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    return centre_of_meets(bisector, pairs, P, centre, radius, found);
}

short G_sphcer(Point P0, Point P1, Point P2, Point P3, Point *centre, double *radius,
               short *found) {
    *found = 0;
    const Point P[4] = {P0, P1, P2, P3};
    // The faces and, for each, the point opposite to it.
    const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
    const int opposite[4] = {3, 2, 0, 1};
    Point C[4];
    for (int f = 0; f < 4; ++f) {
        double r;
        if (G_circer(P[faces[f][0]], P[faces[f][1]], P[faces[f][2]], &C[f], &r, found)) return 1;
        if (!*found) return 0;
    }
    *found = 0;
    Line axis[4];
    for (int f = 0; f < 4; ++f) {
        Point N;
        if (face_normal(P[faces[f][0]], P[faces[f][1]], P[faces[f][2]], &N)) return 1;
        Plane plane;
        G_makpln(&plane, C[f], N);
        double h;
        if (G_disppl(plane, P[opposite[f]], &h)) return 1;
        if (h < MTOL) return 0;  // a flat tetrahedron
        G_makln2(&axis[f], C[f], N, 0);
    }

    const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    return centre_of_meets(axis, pairs, P, centre, radius, found);
}

short G_lsqcir(Point *points, long n, double tol, short selector, double *cx, double *cy,
               double *radius, double *mean, double *largest, short *found) {
    double *const centre[2] = {cx, cy};
    return fit_driver<2>(
        points, n, tol, selector, "G_LSQCIR", centre, radius, mean, largest, found,
        [&] {
            Point base, dir;
            return G_lsqdln(points, n, &base, &dir, mean, largest);
        },
        [&](Point *C) {
            // Only x and y enter the circle.
            Point Q[3];
            for (int k = 0; k < 3; ++k) Q[k] = Point{points[k].x, points[k].y, 0.0};
            return G_circer(Q[0], Q[1], Q[2], C, radius, found);
        });
}

short G_lsqsph(Point *points, long n, double tol, short selector, double *cx, double *cy,
               double *cz, double *radius, double *mean, double *largest, short *found) {
    double *const centre[3] = {cx, cy, cz};
    return fit_driver<3>(
        points, n, tol, selector, "G_LSQSPH", centre, radius, mean, largest, found,
        [&] {
            Point c, normal;
            return G_lsqdpl(points, n, &c, &normal, mean, largest);
        },
        [&](Point *C) { return G_sphcer(points[0], points[1], points[2], points[3], C, radius, found); });
}

void G_cirder(double r, double t, long k, Point centre, Point X, Point Y, Point *out) {
    const double angle = kPi * t / 180.0;
    const double c = r * std::cos(angle);
    const double s = r * std::sin(angle);
    A_cirpoi(centre, c, X, s, Y, &out[0]);
    for (long i = 1; i <= k; ++i) {
        switch (i % 4) {
            case 1: A_compoi(-s, X, c, Y, &out[i]); break;
            case 2: A_compoi(-c, X, -s, Y, &out[i]); break;
            case 3: A_compoi(s, X, -c, Y, &out[i]); break;
            default: A_compoi(c, X, s, Y, &out[i]); break;
        }
    }
}

}  // extern "C"
