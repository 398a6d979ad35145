/*
 * A surface: a cylinder of radius 2 about the z axis, height 3, built as a
 * rational quadratic circle in u swept linearly in v. Every answer is
 * checked against what a cylinder must give: points at distance 2 from the
 * axis, the normal along the radius, Gaussian curvature 0 and mean
 * curvature of size 1/(2 r), principal curvatures 0 and 1/r in size, and
 * the nearest point to a point off the surface on the ray from the axis.
 */
#include <math.h>
#include <stdio.h>

#include "example_support.h"

static const double kRadius = 2.0;
static const double kHeight = 3.0;
int main(void) {
    double U[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    double V[4] = {0, 0, 1, 1};
    ControlPoint rows[9][2];
    ControlPoint *net[9];
    AllocationStack stack;
    Surface cylinder;
    Point P, N, Tu, Tv, Q, dir1, dir2, pdir1, pdir2;
    double K, H, k1, k2, u, v, worst = 0.0;
    short umbilic;
    int i, j;

    /* Row i is the i-th control point of the circle, at z = 0 and z = h;
     * corner points carry the weight sqrt(2)/2, stored multiplied in. */
    for (i = 0; i < 9; ++i) {
        double w = (i % 2) ? sqrt(0.5) : 1.0;
        for (j = 0; j < 2; ++j) {
            rows[i][j].wx = kRadius * kCircleXY[i][0] * w;
            rows[i][j].wy = kRadius * kCircleXY[i][1] * w;
            rows[i][j].wz = kHeight * j * w;
            rows[i][j].w = w;
        }
        net[i] = rows[i];
    }

    N_inurbs(&stack);
    U_inisur(&cylinder);
    if (U_maksu2(&cylinder, net, 8, 1, 2, 1, U, V, 11, 3, &stack)) {
        report_error("U_maksu2");
        return finish(&stack, "surface");
    }
    if (E_surinp(&cylinder, "SURFACE")) report_error("E_surinp");

    /* Points: at distance r from the axis and at height v h. */
    for (i = 0; i <= 20; ++i) {
        for (j = 0; j <= 4; ++j) {
            double e;
            if (N_surevn(&cylinder, i / 20.0, j / 4.0, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P)) {
                report_error("N_surevn");
                break;
            }
            e = fabs(sqrt(P.x * P.x + P.y * P.y) - kRadius) + fabs(P.z - kHeight * j / 4.0);
            if (e > worst) worst = e;
        }
    }
    check(worst < 1e-12, "distance from the axis and height, error", worst, 0.0);

    /* Normal at (0.3, 0.5): a unit vector along +-(x, y, 0)/r. */
    if (N_surnor(&cylinder, 0.3, 0.5, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P, &Tu, &Tv, &N) == 0) {
        double along = (N.x * P.x + N.y * P.y) / kRadius;
        check(fabs(fabs(along) - 1.0) < 1e-12 && fabs(N.z) < 1e-12, "normal . radial direction",
              fabs(along), 1.0);
    } else {
        report_error("N_surnor");
    }

    /* Curvatures (kind 3: Gaussian and mean, and the principal ones). */
    if (N_surcrv(&cylinder, 0.6, 0.25, KW_SIDE_RIGHT, KW_SIDE_RIGHT, 3, &K, &H, &P, &N, &Tu, &Tv,
                 &k1, &k2, &pdir1, &pdir2, &dir1, &dir2, &umbilic) == 0) {
        double big = fabs(k1) > fabs(k2) ? fabs(k1) : fabs(k2);
        double small = fabs(k1) > fabs(k2) ? fabs(k2) : fabs(k1);
        check(fabs(K) < 1e-10, "Gaussian curvature", K, 0.0);
        check(fabs(fabs(H) - 0.5 / kRadius) < 1e-10, "mean curvature (size)", fabs(H),
              0.5 / kRadius);
        check(fabs(big - 1.0 / kRadius) < 1e-10 && small < 1e-10,
              "larger principal curvature (size)", big, 1.0 / kRadius);
    } else {
        report_error("N_surcrv");
    }

    /* Point inversion of (3, 4, 1) from a start nearby, stopping when the
     * cosine between the tangents and P - S(u, v) is at most 1e-8 (about
     * 1e-8 in the foot). The foot lies on the ray from the axis,
     * r (3, 4)/5 at height 1. */
    Q.x = 3.0;
    Q.y = 4.0;
    Q.z = 1.0;
    if (N_gprsin(&cylinder, 0.2, 0.5, 1e-10, 1e-8, &u, &v, &P, Q) == 0) {
        double miss = fabs(P.x - 0.6 * kRadius) + fabs(P.y - 0.8 * kRadius) + fabs(P.z - 1.0);
        check(miss < 1e-7, "foot of (3, 4, 1), error", miss, 0.0);
        check(fabs(v - 1.0 / kHeight) < 1e-7, "v of the foot", v, 1.0 / kHeight);
    } else {
        report_error("N_gprsin");
    }

    /* Release everything the surface used (the arrays above are ours). */
    return finish(&stack, "surface");
}
