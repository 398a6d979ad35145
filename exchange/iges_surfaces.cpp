// Surface entities built by the standard-surface constructions: a square
// patch of an unbounded plane covering a box (108), ruled surfaces (118),
// surfaces of revolution between two angles (120) and tabulated cylinders
// (122); and the 4 x 4 matrix of a transformation matrix entity (124).
#include <cmath>
#include <initializer_list>

#include "core/internal.h"

namespace {

using namespace knotwork::detail;

constexpr const char *k108 = "N_IGS108";
constexpr const char *k120 = "N_IGS120";
constexpr const char *k124 = "N_IGS124";

// The square is enlarged by this factor so that it covers every corner.
constexpr double kCover = 1.02;
constexpr short kQuadraticCircles = 2;
constexpr short kAlongCurve = 2;
constexpr short kFromStart = 1;

Point difference(Point a, Point b) { return Point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Point v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

extern "C" {

short N_igs108(double A, double B, double C, double D, Box box, Surface *out,
               AllocationStack *stack) {
    const double g = A * A + B * B + C * C;
    const double xs[2] = {box.xmin, box.xmax}, ys[2] = {box.ymin, box.ymax},
                 zs[2] = {box.zmin, box.zmax};
    Point corner[8];
    Point c{0.0, 0.0, 0.0};
    int k = 0;
    for (double x : xs)
        for (double y : ys)
            for (double z : zs) {
                // The corner is moved along the normal onto the plane A x + B y + C z = D. For the
                // plane 2z = 4 and z = 5, num = -6, g = 4 and t = -1.5, giving z = 5 - 3 = 2.
                const double num = D - (A * x + B * y + C * z);
                // The check comes before the division because g is zero when A, B and C all are.
                if (M_chkfop(num, g, 4)) return fail(KW_ERR_NUMERIC, k108);
                const double t = num / g;
                corner[k] = Point{x + t * A, y + t * B, z + t * C};
                c.x += corner[k].x;
                c.y += corner[k].y;
                c.z += corner[k].z;
                ++k;
            }
    c = Point{0.125 * c.x, 0.125 * c.y, 0.125 * c.z};
    Point f = c;
    double far = 0.0;
    for (const Point &P : corner) {
        const double d = length(difference(P, c));
        // The strict comparison keeps the first of several equally distant corners.
        if (d > far) {
            far = d;
            f = P;
        }
    }
    if (U_surchk(out, 1, 1, 1, 1, 3, 3, k108, stack)) return 1;
    for (KnotVector *kv : {out->uknt, out->vknt}) {
        kv->U[0] = kv->U[1] = 0.0;
        kv->U[2] = kv->U[3] = 1.0;
    }
    const double s = 1.0 / std::sqrt(g);
    const Point Nrm{A * s, B * s, C * s};
    // U lies in the plane and Nrm is a unit normal, so V is perpendicular to U and equally long.
    // As half sides they give a square around a circle through the farthest corner, so every
    // projected corner falls inside whatever the direction of U.
    Point U = difference(f, c), V{};
    G_veccro(Nrm, U, &V);
    U = Point{kCover * U.x, kCover * U.y, kCover * U.z};
    V = Point{kCover * V.x, kCover * V.y, kCover * V.z};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // i picks the sign of U and j that of V, so the first net index runs along U.
            Point P{};
            A_cirpoi(c, i ? 1.0 : -1.0, U, j ? 1.0 : -1.0, V, &P);
            A_poicpt(P, &out->net->Pw[i][j]);
        }
    return 0;
}

short N_igs118(Curve *a, Curve *b, Surface *out, AllocationStack *curveStack,
               AllocationStack *outStack) {
    return N_cmsrls(a, b, kAlongCurve, out, curveStack, outStack);
}

short N_igs120(Curve *generatrix, double SA, double TA, Surface *out, AllocationStack *stack,
               Point axisStart, Point axisEnd) {
    double d = TA - SA;
    // Written as a negation so that a NaN angle is refused as well.
    if (!(d > 0.0)) return fail(KW_ERR_ARGUMENT, k120);
    if (d > 360.0) d = 360.0;
    const Point axis = difference(axisEnd, axisStart);
    LocalStack local;
    Curve turned;
    U_inicur(&turned);
    Curve *c = generatrix;
    // The sweep starts at the generatrix, so a non-zero SA first turns a local copy to the start
    // angle, leaving the caller's curve as it was. For SA = 30, TA = 120 the copy is turned by 30
    // and swept through 90.
    if (SA != 0.0) {
        RealMatrix T;
        M_inirma(&T);
        if (U_curcop(generatrix, &turned, local) || G_tragnr(axisStart, axis, SA, &T, local))
            return 1;
        N_curtra(&turned, &T);
        c = &turned;
    }
    if (N_cmsrev(c, d, kQuadraticCircles, out, stack, axisStart, axis)) return 1;
    // The swap makes the angle the v direction, so it must come before the scaling of the v knots
    // to [SA, TA].
    if (U_swapuv(out, stack)) return 1;
    N_kntsca(out->vknt, out->q, Interval{SA, TA});
    return 0;
}

short N_igs122(Curve *directrix, Surface *out, AllocationStack *stack, Point L) {
    Point S{};
    // L is the end point of the ruling through the directrix's start, so that start point is
    // needed to get the direction and length.
    if (N_curevn(directrix, directrix->knt->U[0], kFromStart, &S)) return 1;
    const Point dir = difference(L, S);
    return N_cmsgcl(directrix, length(dir), kAlongCurve, out, stack, dir);
}

short N_igs124(double *R, RealMatrix *out, AllocationStack *stack, Point T) {
    // The sizes are last indices, so 3 and 3 give a 4 x 4 matrix.
    if (M_rmachk(out, 3, 3, KW_MATRIX_FULL, 4, k124, stack)) return 1;
    const double t[3] = {T.x, T.y, T.z};
    for (int i = 0; i < 3; ++i) {
        // R is stored row by row: R[5] goes to row 1, column 2. The translation fills the last
        // column, so the matrix acts on column vectors.
        for (int j = 0; j < 3; ++j) out->rows[i][j] = R[3 * i + j];
        out->rows[i][3] = t[i];
    }
    for (int j = 0; j < 3; ++j) out->rows[3][j] = 0.0;
    out->rows[3][3] = 1.0;
    return 0;
}

}  // extern "C"
