// Analysis of a conic held as one rational quadratic segment (the first
// three control points of a curve): shape factor, kind, geometry and the
// implicit equation in the xy plane.

#include <cmath>
#include <utility>

#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::dot;
using knotwork::detail::fail;
using knotwork::detail::guarded_divide;

// The Euclidean points of the first three control points.
void segment_points(const Curve *c, Point E[3]) {
    for (int i = 0; i < 3; ++i) E[i] = knotwork::detail::euclid(c->pol->Pw[i]);
}

// sqrt(num / den) when the quotient can be formed and is not negative;
// false after error 11 "N_CONGEO" otherwise.
bool root_of_quotient(double num, double den, double &out) {
    static const char *const name = "N_CONGEO";
    double r;
    if (!guarded_divide(num, den, r, name)) return false;
    // Written as a negated test so that a NaN quotient is refused along with a negative one.
    if (!(r >= 0.0)) {
        fail(KW_ERR_NUMERIC, name);
        return false;
    }
    out = std::sqrt(r);
    return true;
}

}  // namespace

extern "C" {

// The shape factor k = w0 w2 / w1^2 does not change when the segment is reparametrised, so it can
// classify the conic without normalised end weights. A quarter circle with weights 1, sqrt(1/2), 1
// gives k = 2.
short N_consha(Curve *c, double *k) {
    static const char *const name = "N_CONSHA";
    if (c->pol->n < 2) return fail(KW_ERR_ARGUMENT, name);
    if (E_curwei(c, name) != 0) return 1;
    const ControlPoint *Pw = c->pol->Pw;
    *k = 1.0;
    if (U_iscurr(c)) *k = Pw[0].w * Pw[2].w / (Pw[1].w * Pw[1].w);
    return 0;
}

short N_contyp(Curve *c, short *type) {
    double k;
    if (N_consha(c, &k) != 0) return 1;
    // Type 1 is an ellipse, 3 a parabola, 2 a hyperbola. The band of PTOL around 1 also keeps
    // N_congeo from dividing by a vanishing k - 1.
    if (k > 1.0 + PTOL)
        *type = 1;
    else if (k >= 1.0 - PTOL)
        *type = 3;
    else
        *type = 2;
    return 0;
}

// For a parabola the outputs change meaning: centre receives the vertex, axis1 the unit direction
// of opening, axis2 the focus (a point, not a direction), and p and q are left unwritten.
short N_congeo(Curve *c, Point *centre, Point *axis1, Point *axis2, double *p, double *q) {
    static const char *const name = "N_CONGEO";
    double k;
    short type;
    // N_consha must succeed before segment_points, which reads three control points unchecked.
    if (N_consha(c, &k) != 0 || N_contyp(c, &type) != 0) return 1;
    Point E[3];
    segment_points(c, E);
    const Point S = knotwork::detail::difference(E[0], E[1]);
    const Point T = knotwork::detail::difference(E[2], E[1]);
    const double s11 = dot(S, S), s12 = dot(S, T), s22 = dot(T, T);
    double len;
    if (type == 3) {
        // For y = x^2 with control points (-1,1), (0,-1), (1,1), d = 16; the vertex comes out as
        // (0,0) and the focus as (0,0.25).
        const double d = s11 + s22 + 2.0 * s12;
        if (G_vecnor(combine(1.0, S, 1.0, T), axis1, &len) != 0) return 1;
        const double c1 = (s22 + s12) / d, c2 = (s11 + s12) / d;
        *centre = combine(1.0, E[1], 1.0, combine(c1 * c1, S, c2 * c2, T));
        *axis2 = combine(1.0, E[1], 1.0, combine(s22 / d, S, s11 / d, T));
        return 0;
    }
    double h;
    if (!guarded_divide(0.5 * k, k - 1.0, h, name)) return 1;
    *centre = combine(1.0, E[1], h, combine(1.0, S, 1.0, T));
    const double e = s11 + s22 - 2.0 * s12;
    const double g = s11 * s22 - s12 * s12;
    const double qa = 2.0 * g, qb = -(k * e + 4.0 * s12), qc = 2.0 * (k - 1.0);
    // Rounding can push the discriminant slightly below zero when the roots nearly coincide, as
    // for a circle; fabs keeps the root real.
    const double D = std::sqrt(std::fabs(qb * qb - 4.0 * qa * qc));
    double l1, l2;
    if (!guarded_divide(-qb + D, 2.0 * qa, l1, name)) return 1;
    if (!guarded_divide(-qb - D, 2.0 * qa, l2, name)) return 1;
    // For an ellipse the smaller root gives the larger semi-axis p; for a hyperbola l1 is negative
    // like h, so h / l1 is positive.
    if (l1 > l2) std::swap(l1, l2);
    if (!root_of_quotient(h, l1, *p)) return 1;
    if (type == 1) {
        if (!root_of_quotient(h, l2, *q)) return 1;
        if (std::fabs(*p - *q) < MTOL) {
            *axis1 = UNITX;
            *axis2 = UNITY;
            return 0;
        }
    } else {
        if (!root_of_quotient(-h, l2, *q)) return 1;
    }
    const double m = 0.5 * k;
    double mu, nu;
    // Either branch solves for the same axis direction mu S + nu T, but one can degenerate to
    // zero. With control points (2,0), (2,1), (0,1) and k = 2, l1 = 0.25: the first would give
    // (0,0), the second gives (0,0.75), along x.
    if (m - s22 * l1 > m - s11 * l1) {
        mu = m - s22 * l1;
        nu = s12 * l1 - m + 1.0;
    } else {
        mu = s12 * l1 - m + 1.0;
        nu = m - s11 * l1;
    }
    const double N = s11 * mu * mu + 2.0 * s12 * mu * nu + s22 * nu * nu;
    double fm, fn;
    if (!guarded_divide(mu, N, fm, name) || !guarded_divide(nu, N, fn, name)) return 1;
    // Only the direction from V to the centre is used, since a1 is normalised below.
    const Point V = combine(1.0, *centre, *p, combine(fm, S, fn, T));
    const Point a1 = knotwork::detail::difference(*centre, V);
    const Point a2 = knotwork::detail::cross(a1, knotwork::detail::cross(T, S));
    if (G_vecnor(a1, axis1, &len) != 0) return 1;
    return G_vecnor(a2, axis2, &len);
}

short N_conimp(Curve *c, double coefficients[6]) {
    double k;
    if (N_consha(c, &k) != 0) return 1;
    const double t = 1.0 / k;
    for (int i = 0; i < 3; ++i) {
        const double wz = c->pol->Pw[i].wz;
        if (!knotwork::detail::is_absent_z(wz) && wz != 0.0)
            return fail(KW_ERR_ARGUMENT, "N_CONIMP");
    }
    Point E[3];
    segment_points(c, E);
    const double x1 = E[1].x, y1 = E[1].y;
    const double dx0 = E[0].x - x1, dx2 = E[2].x - x1;
    const double dy0 = E[0].y - y1, dy2 = E[2].y - y1;
    // D is zero when the three points are collinear.
    const double D = dy0 * dx2 - dx0 * dy2;
    const double a = dx0 - dx2, b = dy2 - dy0;
    // The local form in u = x - x1, v = y - y1:
    // Cuu u^2 + Cvv v^2 + Cuv u v + 2 D b u + 2 D a v + D^2 = 0.
    const double Cuu = b * b + 4.0 * t * dy0 * dy2;
    const double Cvv = a * a + 4.0 * t * dx0 * dx2;
    const double Cuv = 2.0 * (a * b - 2.0 * t * (dx0 * dy2 + dx2 * dy0));
    const double Cu = 2.0 * D * b, Cv = 2.0 * D * a;
    // Order: x^2, y^2, xy, x, y, constant, with no scaling applied. The last three undo the shift
    // to E[1]. The unit quarter circle from (1,0) to (0,1) gives 1, 1, 0, 0, 0, -1.
    coefficients[0] = Cuu;
    coefficients[1] = Cvv;
    coefficients[2] = Cuv;
    coefficients[3] = Cu - 2.0 * Cuu * x1 - Cuv * y1;
    coefficients[4] = Cv - 2.0 * Cvv * y1 - Cuv * x1;
    coefficients[5] = Cuu * x1 * x1 + Cvv * y1 * y1 + Cuv * x1 * y1 - Cu * x1 - Cv * y1 + D * D;
    return 0;
}

}  // extern "C"
