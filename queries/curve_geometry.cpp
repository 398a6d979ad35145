// Local differential geometry of curves from their derivatives: unit
// tangent, Frenet frame, curvature and centre of curvature, the derivative
// of the curvature, the derivatives of a planar offset, and those of the
// curve Q + f E built from a curve, a scalar function and a direction curve.
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

// The derivative of the curvature from D[0..3].
short curvature_rate_of(const Point *D, double *dkappa) {
    const Point B = cross(D[1], D[2]);
    const double bl = norm(B);
    // Near zero the cross product has no usable direction b, so the rate is reported as 0 with
    // success instead of dividing by bl.
    if (bl < MTOL) {
        *dkappa = 0.0;
        return 0;
    }
    const Point b = times(1.0 / bl, B);
    const double s = norm(D[1]);
    // Quotient rule on |C' x C''| / |C'|^3, with both terms brought over the common denominator
    // s^5. The rate is per unit of the parameter u, not of arc length.
    const double numerator = s * s * dot(b, cross(D[1], D[3])) - 3.0 * dot(D[1], D[2]) * bl;
    const double s5 = s * s * s * s * s;
    if (division_unsafe(numerator, s5)) return fail(KW_ERR_NUMERIC, "N_CURCDR");
    *dkappa = numerator / s5;
    return 0;
}

}  // namespace

extern "C" {

short N_curtan(Curve *curve, double u, short side, Point *point, Point *tangent) {
    Point D[2];
    if (N_curder(curve, u, side, 1, D)) return 1;
    *point = D[0];
    double length = 0.0;
    return G_vecnor(D[1], tangent, &length);
}

short N_curfre(Curve *curve, double u, short side, Point *point, Point *tangent, Point *normal,
               Point *binormal) {
    // Below degree 2 the curve is straight, so C' x C'' gives no binormal.
    if (curve->p < 2) return fail(KW_ERR_DEGREE, "N_CURFRE");
    Point D[3];
    if (N_curder(curve, u, side, 2, D)) return 1;
    *point = D[0];
    Point T;
    double length = 0.0;
    if (G_vecnor(D[1], &T, &length)) return 1;
    *tangent = T;
    Point B = cross(D[1], D[2]);
    if (G_vecnip(&B)) return 1;
    *binormal = B;
    // B and T are perpendicular unit vectors, so their cross product needs no normalising.
    G_veccrp(&B, &T, normal);
    return 0;
}

short N_curcrv(Curve *curve, double u, short side, double *kappa, Point *point, Point *tangent,
               short mode, Point *centre, Point *binormal) {
    Point D[3];
    if (N_curder(curve, u, side, 2, D)) return 1;
    double k = 0.0;
    if (curvature_from(D, &k, "N_CURCRV")) return 1;
    *kappa = k;
    if (mode == 1) {
        // The centre lies 1/k along the normal, so a vanishing curvature fails here, after kappa
        // has been written.
        if (division_unsafe(1.0, k)) return fail(KW_ERR_NUMERIC, "N_CURCRV");
        const double R = 1.0 / k;
        Point N;
        if (N_curfre(curve, u, side, point, tangent, &N, binormal)) return 1;
        G_vecpfv(*point, R, N, centre);
        return 0;
    }
    *point = D[0];
    double length = 0.0;
    return G_vecnor(D[1], tangent, &length);
}

short N_curcdr(Curve *curve, double u, short side, double *dkappa) {
    Point D[4];
    if (N_curder(curve, u, side, 3, D)) return 1;
    return curvature_rate_of(D, dkappa);
}

// Fills out[1] and out[2] only; out[0] is left as the caller had it.
short N_curodr(Curve *curve, double u, double d, short side, Point *out, Point normal) {
    Point D[4];
    if (N_curder(curve, u, side, 3, D)) return 1;
    double kappa = 0.0;
    if (curvature_from(D, &kappa, "N_CURODR")) return 1;
    // The sign follows the turning sense about normal. A counterclockwise circle of radius 2 gives
    // sigma = -1 and kappa = 0.5, so d = 1 yields J = 0.5: the offset is the circle of radius 1
    // inside it.
    const double sigma = dot(cross(D[1], D[2]), normal) > 0.0 ? -1.0 : 1.0;
    double dkappa = 0.0;
    if (curvature_rate_of(D, &dkappa)) return 1;
    const double J = 1.0 + sigma * kappa * d;
    G_vecsca(D[1], J, &out[1]);
    // Product rule on J C', where J' = sigma * dkappa * d.
    G_veccmb(J, D[2], sigma * dkappa * d, D[1], &out[2]);
    return 0;
}

short N_curfod(Curve *Q, double u, CurveFunction *f, Curve *E, short side, Point *out) {
    const KnotVector *kq = Q->knt;
    const KnotVector *kf = f->knt;
    const KnotVector *ke = E->knt;
    // The end knots must match exactly, since one u is used in all three; interior knots may
    // differ.
    if (kq->U[0] != kf->U[0] || kq->U[0] != ke->U[0] || kq->U[kq->m] != kf->U[kf->m] ||
        kq->U[kq->m] != ke->U[ke->m])
        return fail(KW_ERR_ARGUMENT, "N_CURFOD");
    Point DQ[3];
    Point DE[3];
    double df[3];
    if (N_curder(Q, u, side, 2, DQ)) return 1;
    if (N_curder(E, u, side, 2, DE)) return 1;
    if (N_cfnder(f, u, side, 2, df)) return 1;
    out[0] = plus(DQ[0], times(df[0], DE[0]));
    out[1] = plus(DQ[1], plus(times(df[1], DE[0]), times(df[0], DE[1])));
    // Second derivative of the product f E. With f = E = u^2 at u = 1 the terms are 2 + 8 + 2 =
    // 12, the second derivative of u^4.
    out[2] = plus(DQ[2],
                  plus(times(df[2], DE[0]), plus(times(2.0 * df[1], DE[1]), times(df[0], DE[2]))));
    return 0;
}

}  // extern "C"
