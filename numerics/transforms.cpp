// 4x4 homogeneous transformation matrices (translation, rotation about an
// axis, rotation onto a coordinate axis, frame to frame, the affine map of
// four point pairs, a planar motion), planar transforms of point arrays and
// the mirror image of a control point in a plane.
//
// Every builder prepares its result as a full 4x4 matrix on the caller's
// stack under its own name and writes row 3 as (0, 0, 0, 1). Builders that
// compose factor matrices keep them on a stack of their own, released on
// every exit. Angles are in degrees.

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::LocalStack;

constexpr double kPi = 3.141592653589793;
// Radians per degree as G_traxyz takes it: one unit in the last place above
// the double nearest to pi / 180.
constexpr double kRadiansPerDegree = 0.0174532925199433;
// Largest z of the unit mirror normal that keeps a planar point planar.
constexpr double NOZ_TOL = 1e-6;

using Matrix4 = double[4][4];

double coordinate(const Point &P, int i) { return i == 0 ? P.x : (i == 1 ? P.y : P.z); }

void write(RealMatrix &T, const Matrix4 &v) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) T.rows[i][j] = v[i][j];
}

short prepare(RealMatrix *T, const char *name, AllocationStack *stack) {
    return M_rmachk(T, 3, 3, KW_MATRIX_FULL, 3, name, stack);
}

// A 4x4 full factor matrix on the routine's own stack, filled with v.
short factor(RealMatrix &M, const Matrix4 &v, AllocationStack *own) {
    M_inirma(&M);
    if (M_getrma(&M, 3, 3, KW_MATRIX_FULL, 3, own) != 0) return 1;
    write(M, v);
    return 0;
}

void translation(Matrix4 &v, double dx, double dy, double dz) {
    const Matrix4 t = {{1, 0, 0, dx}, {0, 1, 0, dy}, {0, 0, 1, dz}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) v[i][j] = t[i][j];
}

// Applies f(x, y) -> (x', y') to the points 0..n, z set to 0. Each point is
// read before its image is stored, so out may be the input array.
template <typename Map>
void map_points(const Point *points, long n, Point *out, Map f) {
    if (points == nullptr || out == nullptr) return;
    for (long i = 0; i <= n; ++i) {
        double x, y;
        f(points[i].x, points[i].y, x, y);
        out[i] = Point{x, y, 0.0};
    }
}

}  // namespace

extern "C" {

short G_tratrl(Point A, Point B, RealMatrix *T, AllocationStack *stack) {
    if (prepare(T, "G_TRATRL", stack) != 0) return 1;
    Matrix4 v;
    translation(v, B.x - A.x, B.y - A.y, B.z - A.z);
    write(*T, v);
    return 0;
}

short G_tragnr(Point Q, Point D, double angle, RealMatrix *T, AllocationStack *stack) {
    if (prepare(T, "G_TRAGNR", stack) != 0) return 1;
    if (G_vecnip(&D) != 0) return 1;
    const double theta = angle / 180.0 * kPi;
    const double c = std::cos(theta), s = std::sin(theta), t = 1.0 - c;
    const double ax = D.x, ay = D.y, az = D.z;
    Matrix4 v = {{ax * ax + c * (1.0 - ax * ax), ax * ay * t - az * s, az * ax * t + ay * s, 0},
                 {ax * ay * t + az * s, ay * ay + c * (1.0 - ay * ay), ay * az * t - ax * s, 0},
                 {az * ax * t - ay * s, ay * az * t + ax * s, az * az + c * (1.0 - az * az), 0},
                 {0, 0, 0, 1}};
    // The translation keeps the point Q of the axis fixed.
    for (int i = 0; i < 3; ++i)
        v[i][3] = coordinate(Q, i) - (v[i][0] * Q.x + v[i][1] * Q.y + v[i][2] * Q.z);
    write(*T, v);
    return 0;
}

short G_traxyz(Point V, short axis, RealMatrix *T, AllocationStack *stack) {
    if (prepare(T, "G_TRAXYZ", stack) != 0) return 1;
    // theta: the angle from +z; phi: the azimuth in [0, 360), 0 along z.
    double theta;
    if (G_vecang(UNITZ, V, &theta) != 0) return 1;
    const Point flat{V.x, V.y, 0.0};
    double flat_length, phi = 0.0;
    G_vecmag(flat, &flat_length);
    if (flat_length > MTOL) {
        if (G_vecang(UNITX, flat, &phi) != 0) return 1;
        if (knotwork::detail::dot(flat, UNITY) < 0.0) phi = 360.0 - phi;
    }
    theta *= kRadiansPerDegree;
    phi *= kRadiansPerDegree;
    const double c1 = std::cos(theta), s1 = std::sin(theta);
    const double c2 = std::cos(phi), s2 = std::sin(phi);
    // R1 turns V about z into the xz plane (axes 3, 1) or onto the yz
    // half-plane of positive y (axis 2); R2 turns it onto the axis.
    const Matrix4 about_z = {{c2, s2, 0, 0}, {-s2, c2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const Matrix4 about_z_to_y = {{s2, -c2, 0, 0}, {c2, s2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const Matrix4 onto_z = {{c1, 0, -s1, 0}, {0, 1, 0, 0}, {s1, 0, c1, 0}, {0, 0, 0, 1}};
    const Matrix4 onto_y = {{1, 0, 0, 0}, {0, s1, c1, 0}, {0, -c1, s1, 0}, {0, 0, 0, 1}};
    const Matrix4 onto_x = {{s1, 0, c1, 0}, {0, 1, 0, 0}, {-c1, 0, s1, 0}, {0, 0, 0, 1}};
    const Matrix4 *first, *second;
    switch (axis) {
        case 1:
            first = &about_z;
            second = &onto_x;
            break;
        case 2:
            first = &about_z_to_y;
            second = &onto_y;
            break;
        case 3:
            first = &about_z;
            second = &onto_z;
            break;
        default:
            return knotwork::detail::fail(KW_ERR_OPTION, "G_TRAXYZ");
    }
    LocalStack own;
    RealMatrix R1, R2;
    if (factor(R1, *first, own) != 0 || factor(R2, *second, own) != 0) return 1;
    return M_rmamul(&R2, &R1, T, stack);
}

short G_traort(Point O1, Point X1, Point Y1, Point Z1, Point O2, Point X2, Point Y2, Point Z2,
               RealMatrix *T, AllocationStack *stack) {
    if (prepare(T, "G_TRAORT", stack) != 0) return 1;
    // M1 takes frame 1 coordinates (rows X1, Y1, Z1), M2 puts them along
    // frame 2 (columns X2, Y2, Z2); M3 and M4 move -O1 and +O2.
    const Matrix4 m1 = {
        {X1.x, X1.y, X1.z, 0}, {Y1.x, Y1.y, Y1.z, 0}, {Z1.x, Z1.y, Z1.z, 0}, {0, 0, 0, 1}};
    const Matrix4 m2 = {
        {X2.x, Y2.x, Z2.x, 0}, {X2.y, Y2.y, Z2.y, 0}, {X2.z, Y2.z, Z2.z, 0}, {0, 0, 0, 1}};
    Matrix4 m3, m4;
    translation(m3, -O1.x, -O1.y, -O1.z);
    translation(m4, O2.x, O2.y, O2.z);
    LocalStack own;
    RealMatrix M1, M2, M3, M4, M5;
    if (factor(M1, m1, own) != 0 || factor(M2, m2, own) != 0 || factor(M3, m3, own) != 0 ||
        factor(M4, m4, own) != 0)
        return 1;
    // T = M4 M2 M1 M3.
    M_inirma(&M5);
    if (M_rmamul(&M4, &M2, &M5, own) != 0) return 1;
    if (M_rmamul(&M5, &M1, &M4, own) != 0) return 1;
    return M_rmamul(&M4, &M3, T, stack);
}

short G_tra3da(Point P0, Point P1, Point P2, Point P3, Point Q0, Point Q1, Point Q2, Point Q3,
               RealMatrix *T, AllocationStack *stack) {
    if (prepare(T, "G_TRA3DA", stack) != 0) return 1;
    const Point P[4] = {P0, P1, P2, P3};
    const Point Q[4] = {Q0, Q1, Q2, Q3};
    // Twelve unknowns, the first three rows of T: row r of T appears in
    // the equations 4r + k, k = 0..3, as (Pk, 1) . row = Qk's r-th
    // coordinate.
    LocalStack own;
    RealMatrix M;
    M_inirma(&M);
    if (M_getrma(&M, 11, 11, KW_MATRIX_FULL, 11, own) != 0) return 1;
    double *q = S_getr1d(11, own);
    if (q == nullptr) return 1;
    long *exchanges = S_geti1d(11, own);
    if (exchanges == nullptr) return 1;
    for (long i = 0; i <= 11; ++i)
        for (long j = 0; j <= 11; ++j) M.rows[i][j] = 0.0;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 4; ++k) {
            double *row = M.rows[4 * r + k] + 4 * r;
            row[0] = P[k].x;
            row[1] = P[k].y;
            row[2] = P[k].z;
            row[3] = 1.0;
            q[4 * r + k] = coordinate(Q[k], r);
        }
    }
    if (M_ludpiv(&M, exchanges) != 0) return 1;
    if (M_rafbpv(&M, exchanges, q) != 0) return 1;
    const Matrix4 v = {{q[0], q[1], q[2], q[3]},
                       {q[4], q[5], q[6], q[7]},
                       {q[8], q[9], q[10], q[11]},
                       {0, 0, 0, 1}};
    write(*T, v);
    return 0;
}

short G_travec(Point A, Point U, Point B, Point V, RealMatrix *T, AllocationStack *stack) {
    if (prepare(T, "G_TRAVEC", stack) != 0) return 1;
    // Cosine and sine of the angle from U to V (times |U| |V|), in xy.
    const double c = U.x * V.x + U.y * V.y;
    const double s = U.y * V.x - U.x * V.y;
    const Matrix4 v = {{c, s, 0, B.x - c * A.x - s * A.y},
                       {-s, c, 0, B.y + s * A.x - c * A.y},
                       {0, 0, 0, 0},
                       {0, 0, 0, 1}};
    write(*T, v);
    return 0;
}

void G_traro2(Point *points, long n, double angle, Point O, Point *out) {
    const double theta = angle * kPi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    map_points(points, n, out, [&](double x, double y, double &xr, double &yr) {
        xr = x * c - y * s + O.x * (1.0 - c) + O.y * s;
        yr = x * s + y * c + O.y * (1.0 - c) - O.x * s;
    });
}

void G_trasc2(Point *points, long n, Point O, Point S, Point *out) {
    map_points(points, n, out, [&](double x, double y, double &xr, double &yr) {
        xr = x * S.x + O.x * (1.0 - S.x);
        yr = y * S.y + O.y * (1.0 - S.y);
    });
}

void G_trash2(Point *points, long n, Point S, Point *out) {
    map_points(points, n, out, [&](double x, double y, double &xr, double &yr) {
        xr = x + S.x * y;
        yr = S.y * x + y;
    });
}

void G_tratr2(Point *points, long n, Point D, Point *out) {
    map_points(points, n, out, [&](double x, double y, double &xr, double &yr) {
        xr = x + D.x;
        yr = y + D.y;
    });
}

short G_reflcp(ControlPoint P, Plane S, ControlPoint *out) {
    const Point E = knotwork::detail::euclid(P);
    Point F;
    if (G_prjppl(S, E, &F) != 0) return 1;
    Point R = Point{F.x + (F.x - E.x), F.y + (F.y - E.y), F.z + (F.z - E.z)};
    const bool rational = !knotwork::detail::is_absent_w(P.w);
    if (rational) R = Point{R.x * P.w, R.y * P.w, R.z * P.w};
    Point N;
    double length;
    if (G_vecnor(S.normal, &N, &length) != 0) return 1;
    // A mirror perpendicular to the xy plane keeps a planar point planar.
    const bool planar = knotwork::detail::is_absent_z(P.wz) && std::fabs(N.z) <= NOZ_TOL;
    *out = ControlPoint{R.x, R.y, planar ? KW_ABSENT_Z : R.z, P.w};
    return 0;
}

}  // extern "C"
