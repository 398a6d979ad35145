// Parameters for an unordered point cloud from a plane: the points are
// projected onto a given plane, or onto their least-squares plane in the
// orientation of the smallest enclosing rectangle, and their (possibly
// oblique) frame coordinates are mapped onto a parameter rectangle.
#include <cmath>

#include "core/internal.h"
#include "fitting/turn_search.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_FITRP1";
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kBig = 1.7976931348623156e305;
// The largest angle between the normal and xaxis x yaxis accepted, degrees.
constexpr double kNormalSlack = 0.5;

// The state of the orientation search, read by L_frp1_1 while N_fitrp1
// runs; cleared on every exit so that a later call reads nothing stale.
double **pts2 = nullptr;
double **p2 = nullptr;
long glo_np = -1;

struct SearchState {
    ~SearchState() {
        pts2 = nullptr;
        p2 = nullptr;
        glo_np = -1;
    }
};

Point cross(Point a, Point b) {
    Point c{};
    G_veccro(a, b, &c);
    return c;
}
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Point a) { return std::sqrt(dot(a, a)); }
Point combine(double a, Point P, double b, Point Q) {
    return Point{a * P.x + b * Q.x, a * P.y + b * Q.y, a * P.z + b * Q.z};
}

// The angle of the smallest enclosing rectangle of the frame coordinates,
// searched from six samples in [0, 98] degrees. The area repeats every 90
// degrees, so a side without a larger sample is walked outward in steps of
// 10 degrees for at most a quarter turn before the minimiser refines.
double best_angle() {
    static const double samples[6] = {0, 15, 35, 53, 75, 98};
    double f[6];
    for (int i = 0; i < 6; ++i) f[i] = L_frp1_1(samples[i]);
    TurnBracket b;
    bool found = false;
    bracket_turn(L_frp1_1, samples, f, 6, 10.0, 90.0, &b, &found);
    if (!found) return b.middle;
    double x = b.middle, fx = b.value;
    M_minfun(b.left, b.middle, b.right, b.value, L_frp1_1, 1e-5, 0.0, &x, &fx);
    return x;
}

}  // namespace

extern "C" {

double L_frp1_1(double angle) {
    if (!pts2 || !p2 || glo_np < 0) return -1.0;
    double xmin = kBig, xmax = -kBig, ymin = kBig, ymax = -kBig;
    const bool turn = angle != 0.0;
    const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    for (long i = 0; i <= glo_np; ++i) {
        double x = pts2[i][0], y = pts2[i][1];
        if (turn) {
            const double xr = c * x + s * y, yr = c * y - s * x;
            p2[i][0] = x = xr;
            p2[i][1] = y = yr;
        }
        if (x < xmin) xmin = x;
        if (x > xmax) xmax = x;
        if (y < ymin) ymin = y;
        if (y > ymax) ymax = y;
    }
    return (xmax - xmin) * (ymax - ymin);
}

short N_fitrp1(Point *points, long n, short mode, double umin, double umax, double vmin,
               double vmax, double *u, double *v, Point origin, Point xaxis, Point yaxis,
               Point normal) {
    if (n < 0) return fail(KW_ERR_ARGUMENT, kName);
    SearchState clear_on_exit;
    LocalStack local;
    Point O{}, X{}, Y{}, N{};
    Point *feet = nullptr;
    double len = 0.0;
    if (mode == 1) {
        double angle = 0.0;
        if (G_vecang(normal, cross(xaxis, yaxis), &angle) || !(angle <= kNormalSlack))
            return fail(KW_ERR_ARGUMENT, kName);
        if (G_vecnor(xaxis, &X, &len) || G_vecnor(yaxis, &Y, &len)) return 1;
        O = origin;
        N = normal;
    } else {
        // The plane of least orthogonal distances through the centroid: a
        // regression of one coordinate on the other two cannot serve planes
        // that contain that coordinate's direction.
        if (n < 2) return fail(KW_ERR_ARGUMENT, kName);
        double mean = 0.0, largest = 0.0;
        if (G_lsqdpl(points, n, &O, &N, &mean, &largest)) return 1;
        feet = S_getp1d(n, local);
        if (!feet) return 1;
        for (long i = 0; i <= n; ++i)
            if (G_prjppl(Plane{O, N}, points[i], &feet[i])) return 1;
        X = cross(N, UNITX);
        const Point Xy = cross(N, UNITY), Xz = cross(N, UNITZ);
        if (norm(Xy) > norm(X)) X = Xy;
        if (norm(Xz) > norm(X)) X = Xz;
        if (G_vecnor(X, &X, &len) || G_vecnor(cross(N, X), &Y, &len)) return 1;
        RealMatrix T;
        M_inirma(&T);
        if (G_traort(O, X, Y, N, ZERO, UNITX, UNITY, UNITZ, &T, local)) return 1;
        double **a2 = S_getr2d(n, 1, local);
        double **b2 = a2 ? S_getr2d(n, 1, local) : nullptr;
        if (!b2) return 1;
        for (long i = 0; i <= n; ++i) {
            Point F{};
            A_trapoi(&T, points[i], &F);
            a2[i][0] = F.x;
            a2[i][1] = F.y;
        }
        pts2 = a2;
        p2 = b2;
        glo_np = n;
        const double t = best_angle();
        if (t != 0.0) {
            const double c = std::cos(t * kDegToRad), s = std::sin(t * kDegToRad);
            const Point Xr = combine(c, X, s, Y), Yr = combine(c, Y, -s, X);
            if (G_vecnor(Xr, &X, &len) || G_vecnor(Yr, &Y, &len)) return 1;
        }
    }
    RealMatrix Gm;
    M_inirma(&Gm);
    if (M_getrma(&Gm, 1, 1, KW_MATRIX_FULL, 1, local)) return 1;
    const double g = dot(X, Y);
    Gm.rows[0][0] = Gm.rows[1][1] = 1.0;
    Gm.rows[0][1] = Gm.rows[1][0] = g;
    if (M_ludcmp(&Gm)) return 1;
    const double U00 = Gm.rows[0][0], U11 = Gm.rows[1][1], l = Gm.rows[1][0];
    double us = kBig, ul = -kBig, vs = kBig, vl = -kBig;
    for (long i = 0; i <= n; ++i) {
        Point foot{};
        if (feet) {
            foot = feet[i];
        } else if (G_prjppl(Plane{origin, normal}, points[i], &foot)) {
            return 1;
        }
        const Point d = combine(1.0, foot, -1.0, O);
        const double a = dot(d, X), b = dot(d, Y);
        v[i] = (b - l * a) / U11;
        u[i] = (a - g * v[i]) / U00;
        if (u[i] < us) us = u[i];
        if (u[i] > ul) ul = u[i];
        if (v[i] < vs) vs = v[i];
        if (v[i] > vl) vl = v[i];
    }
    if (!(ul > us) || !(vl > vs)) return fail(KW_ERR_ARGUMENT, kName);
    const double su = (umax - umin) / (ul - us), sv = (vmax - vmin) / (vl - vs);
    for (long i = 0; i <= n; ++i) {
        u[i] = umin + su * (u[i] - us);
        if (u[i] > umax) u[i] = umax;
        v[i] = vmin + sv * (v[i] - vs);
        if (v[i] > vmax) v[i] = vmax;
    }
    return 0;
}

}  // extern "C"
