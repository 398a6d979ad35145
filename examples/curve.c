/*
 * A curve from control points: a full circle of radius 2 about the origin
 * as a rational quadratic curve (nine control points, four quarter arcs).
 * Every answer is checked against what a circle must give: each point at
 * distance 2 from the centre, tangents at right angles to the radius, the
 * same points after a knot insertion, a degree elevation and a split, the
 * length 4 pi, the curvature 1/2 and the nearest point on the ray towards
 * the query point.
 */
#include <math.h>
#include <stdio.h>

#include "example_support.h"

static const double kRadius = 2.0;
static const double kPi = 3.14159265358979323846;
static double radius_at(Curve *c, double u) {
    Point P;
    if (N_curevn(c, u, KW_SIDE_RIGHT, &P)) return -1.0;
    return sqrt(P.x * P.x + P.y * P.y + P.z * P.z);
}

/* Largest deviation from the radius over 101 parameters in [a, b]. */
static double radius_error(Curve *c, double a, double b) {
    double worst = 0.0;
    int i;
    for (i = 0; i <= 100; ++i) {
        double e = fabs(radius_at(c, a + (b - a) * i / 100.0) - kRadius);
        if (e > worst) worst = e;
    }
    return worst;
}

int main(void) {
    /* Corner control points of a circle carry the weight sqrt(2)/2 and are
     * stored multiplied by it (homogeneous coordinates). */
    double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    ControlPoint Pw[9];
    AllocationStack stack;
    Curve circle, refined, raised, left, right;
    Point P, T, Q;
    double u, length, kappa;
    short found;
    int i;

    for (i = 0; i < 9; ++i) {
        double w = (i % 2) ? sqrt(0.5) : 1.0;
        Pw[i].wx = kRadius * kCircleXY[i][0] * w;
        Pw[i].wy = kRadius * kCircleXY[i][1] * w;
        Pw[i].wz = 0.0;
        Pw[i].w = w;
    }

    N_inurbs(&stack);
    U_inicur(&circle);
    U_inicur(&refined);
    U_inicur(&raised);
    U_inicur(&left);
    U_inicur(&right);

    /* Build: a curve record over our arrays (only the two part records
     * are made on the stack). */
    if (U_makcu2(&circle, Pw, 8, 2, knots, 11, &stack)) {
        report_error("U_makcu2");
        return finish(&stack, "curve");
    }
    if (E_curinp(&circle, "CURVE")) report_error("E_curinp");

    /* Points and tangents. */
    check(radius_error(&circle, 0.0, 1.0) < 1e-12, "distance of points from the centre",
          kRadius + radius_error(&circle, 0.0, 1.0), kRadius);
    if (N_curtan(&circle, 0.3, KW_SIDE_RIGHT, &P, &T) == 0) {
        double dot = P.x * T.x + P.y * T.y + P.z * T.z;
        check(fabs(dot) < 1e-12, "tangent . radius at u = 0.3", dot, 0.0);
        check(fabs(sqrt(T.x * T.x + T.y * T.y + T.z * T.z) - 1.0) < 1e-12, "length of the tangent",
              sqrt(T.x * T.x + T.y * T.y + T.z * T.z), 1.0);
    } else {
        report_error("N_curtan");
    }

    /* Insert the knot 0.3 once: the shape stays, one control point more. */
    if (N_toocki(&circle, 0.3, 1, &refined, &stack, &stack) == 0) {
        check(refined.pol->n == 9, "control points after one knot insertion",
              (double)(refined.pol->n + 1), 10.0);
        check(radius_error(&refined, 0.0, 1.0) < 1e-12, "distance after knot insertion",
              kRadius + radius_error(&refined, 0.0, 1.0), kRadius);
    } else {
        report_error("N_toocki");
    }

    /* Raise the degree from 2 to 3: the shape stays. */
    if (N_toocde(&circle, 1, &raised, &stack, &stack) == 0) {
        check(raised.p == 3, "degree after elevation", (double)raised.p, 3.0);
        check(radius_error(&raised, 0.0, 1.0) < 1e-12, "distance after degree elevation",
              kRadius + radius_error(&raised, 0.0, 1.0), kRadius);
    } else {
        report_error("N_toocde");
    }

    /* Split at 0.4: the left half ends where the right half starts, at
     * the circle point C(0.4). */
    if (N_toocsp(&circle, 0.4, &left, &right, &stack) == 0) {
        Point C, L, R;
        double gap;
        N_curevn(&circle, 0.4, KW_SIDE_RIGHT, &C);
        N_curevn(&left, 0.4, KW_SIDE_LEFT, &L);
        N_curevn(&right, 0.4, KW_SIDE_RIGHT, &R);
        gap = fabs(L.x - C.x) + fabs(L.y - C.y) + fabs(R.x - C.x) + fabs(R.y - C.y);
        check(gap < 1e-12, "split halves meet at C(0.4)", gap, 0.0);
        check(radius_error(&left, 0.0, 0.4) < 1e-12 && radius_error(&right, 0.4, 1.0) < 1e-12,
              "distance on both halves", kRadius + radius_error(&left, 0.0, 0.4), kRadius);
    } else {
        report_error("N_toocsp");
    }

    /* Length: 2 pi r, within a relative tolerance of 1e-9. */
    if (N_gprcle(&circle, 0.0, 1.0, 1e-9, KW_TOL_RELATIVE, &length) == 0)
        check(fabs(length - 2.0 * kPi * kRadius) < 1e-6, "length of the circle", length,
              2.0 * kPi * kRadius);
    else
        report_error("N_gprcle");

    /* Curvature: 1/r everywhere. */
    if (N_curcrv(&circle, 0.6, KW_SIDE_RIGHT, &kappa, &P, &T, 0, NULL, NULL) == 0)
        check(fabs(kappa - 1.0 / kRadius) < 1e-10, "curvature at u = 0.6", kappa, 1.0 / kRadius);
    else
        report_error("N_curcrv");

    /* Nearest point to (3, 4, 0): on the ray from the centre, at r (3, 4)/5. */
    Q.x = 3.0;
    Q.y = 4.0;
    Q.z = 0.0;
    if (N_gprgcp(&circle, -1.0, 1e-10, 1e-10, NULL, &u, &P, &found, &stack, Q) == 0) {
        double miss = fabs(P.x - kRadius * 0.6) + fabs(P.y - kRadius * 0.8);
        check(miss < 1e-8, "nearest point to (3, 4, 0), error", miss, 0.0);
    } else {
        report_error("N_gprgcp");
    }

    /* Release everything the curves used (the arrays above are ours). */
    return finish(&stack, "curve");
}
