// Intersections of straight objects: two lines in space (closest
// approach), two segments in the xy plane, a segment and a closed xy
// polyline, and two planes. Results are written only when an intersection
// is found; a parallel or missed case is found = 0 with status 0.

#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::cross;
using knotwork::detail::dot;
using knotwork::detail::fail;
using knotwork::detail::guarded_divide;

// A parameter outside [0, 1] on a line that is a segment (flag exactly 1).
bool off_segment(short bounded, double t) { return bounded == 1 && (t < 0.0 || t > 1.0); }

}  // namespace

extern "C" {

short G_intlnl(Line L1, Line L2, Point *out, double *t1, double *t2, short *found) {
    Point b1, b2, r1, r2;
    short f1, f2;
    G_linbre(&L1, &b1, &r1, &f1);
    G_linbre(&L2, &b2, &r2, &f2);
    Point d1, d2;
    double len1, len2;
    if (G_vecnor(r1, &d1, &len1) != 0) return 1;
    if (G_vecnor(r2, &d2, &len2) != 0) return 1;
    const knotwork::detail::LineApproach q = knotwork::detail::line_approach(b1, d1, b2, d2);
    if (std::fabs(q.det) < LTOL) {
        *found = 0;  // parallel or coincident
        return 0;
    }
    double s, t, s1, s2;
    if (!guarded_divide(q.s_numerator(), q.det, s, "G_INTLNL")) return 1;
    if (!guarded_divide(q.t_numerator(), q.det, t, "G_INTLNL")) return 1;
    if (!guarded_divide(s, len1, s1, "G_INTLNL")) return 1;
    if (!guarded_divide(t, len2, s2, "G_INTLNL")) return 1;
    if (off_segment(f1, s1) || off_segment(f2, s2)) {
        *found = 0;
        return 0;
    }
    Point P1, P2;
    G_vecpfv(b1, s, d1, &P1);
    G_vecpfv(b2, t, d2, &P2);
    *out = knotwork::detail::combine(0.5, P1, 0.5, P2);
    *t1 = s1;
    *t2 = s2;
    *found = 1;
    return 0;
}

short G_intlsg(Point A, Point B, Point C, Point D, Point *out, short *found) {
    *found = 1;
    // Sides of C and D relative to AB, and of A and B relative to CD.
    const double r = (C.x - A.x) * (B.y - A.y) - (C.y - A.y) * (B.x - A.x);
    const double t = (D.x - A.x) * (B.y - A.y) - (D.y - A.y) * (B.x - A.x);
    const double l = (A.x - C.x) * (D.y - C.y) - (A.y - C.y) * (D.x - C.x);
    const double g = (B.x - C.x) * (D.y - C.y) - (B.y - C.y) * (D.x - C.x);
    if (r * t > 0.0 || l * g > 0.0 || std::fabs(r - t) < LTOL) {
        *found = 0;
        return 0;
    }
    double sigma, tau;  // parameters on AB and on CD
    if (!guarded_divide(-l, r - t, sigma, "G_INTLSG")) return 1;
    if (!guarded_divide(r, r - t, tau, "G_INTLSG")) return 1;
    const Point onAB = knotwork::detail::combine(1.0 - sigma, A, sigma, B);
    const Point onCD = knotwork::detail::combine(1.0 - tau, C, tau, D);
    *out = knotwork::detail::combine(0.5, onAB, 0.5, onCD);
    return 0;
}

short G_intcpl(PointPolyline *polyline, Point A, Point B, long k, Point *out, long *leg,
               short *found) {
    if (polyline == nullptr || polyline->pts == nullptr) return fail(KW_ERR_ARGUMENT, "G_INTCPL");
    const long N = polyline->n;
    if (k < 0 || k > N) return fail(KW_ERR_ARGUMENT, "G_INTCPL");
    // With fewer than three points the neighbours of the start leg would
    // name a leg past the last point.
    if (N < 2) return fail(KW_ERR_ARGUMENT, "G_INTCPL");
    *found = 0;
    const Point *P = polyline->pts;
    // Try the start leg and its two neighbours first, then every leg.
    const long f1 = (k == N) ? 0 : k;
    const long f2 = (k == N - 1) ? 0 : f1 + 1;
    const long f3 = (k == 0) ? N - 1 : k - 1;
    const long first[3] = {f1, f2, f3};
    for (long pass = 0; pass < 3 + N; ++pass) {
        const long i = pass < 3 ? first[pass] : pass - 3;
        Point X;
        short hit = 0;
        if (G_intlsg(P[i], P[i + 1], A, B, &X, &hit) != 0) return 1;
        if (hit) {
            *leg = i;
            *out = X;
            *found = 1;
            return 0;
        }
    }
    return 0;
}

long G_dolsin(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
              double y4, double tol) {
    // Boxes apart by more than the tolerance on both sides.
    if (std::fmax(x3, x4) + tol < std::fmin(x1, x2) - tol) return 0;
    if (std::fmax(x1, x2) + tol < std::fmin(x3, x4) - tol) return 0;
    if (std::fmax(y3, y4) + tol < std::fmin(y1, y2) - tol) return 0;
    if (std::fmax(y1, y2) + tol < std::fmin(y3, y4) - tol) return 0;
    const double D = (y2 - y1) * (x3 - x4) - (x2 - x1) * (y3 - y4);
    if (std::fabs(D) < LTOL) return 0;
    // nb / D and na / D are the parameters on the first and second segment;
    // the tolerance applies to the numerators.
    const double nb = (y3 - y4) * (x1 - x3) - (x3 - x4) * (y1 - y3);
    const double na = (x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3);
    if (D > 0.0) return (-tol <= nb && nb <= D + tol && -tol <= na && na <= D + tol) ? 1 : 0;
    return (D - tol <= nb && nb <= tol && D - tol <= na && na <= tol) ? 1 : 0;
}

short G_intplp(Plane P1, Plane P2, Point *point, Point *direction, short *found) {
    double a1, b1, c1, d1, a2, b2, c2, d2;
    if (G_plnimp(P1, &a1, &b1, &c1, &d1) != 0) return 1;
    if (G_plnimp(P2, &a2, &b2, &c2, &d2) != 0) return 1;
    const Point L = cross(Point{a1, b1, c1}, Point{a2, b2, c2});
    const double L2 = dot(L, L);
    if (L2 < LTOL) {
        *found = 0;
        return 0;
    }
    // The point of the intersection line nearest to the origin.
    const double q = 1.0 / L2;
    const double u = d1 * c2 - c1 * d2;
    const double v = d1 * b2 - b1 * d2;
    const double w = a1 * d2 - a2 * d1;
    *point = Point{q * (L.y * u - L.z * v), -q * (L.x * u + L.z * w), q * (L.x * v + L.y * w)};
    *direction = L;
    *found = 1;
    return 0;
}

}  // extern "C"
