// Single Bezier pieces of circular arcs and cubics: the rational quadratic
// on three points, the circle of a rational quadratic in the xy plane, the
// inner points of a cubic through a middle point with a given tangent, and
// the arc, straight piece, semicircle or S between two points with given
// unit tangents.

#include <cfloat>
#include <cmath>

#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::cross;
using knotwork::detail::difference;
using knotwork::detail::distance;
using knotwork::detail::dot;
using knotwork::detail::fail;
using knotwork::detail::weight;

// Six-component columns of the cubic conditions: three from the position,
// three from the tangent.
struct Column6 {
    double v[6];
};

// Puts a position condition and a tangent condition, three components each, into one column so
// that both are solved together.
inline Column6 stack_columns(const Point &a, const Point &b) {
    return Column6{{a.x, a.y, a.z, b.x, b.y, b.z}};
}

inline double dot6(const Column6 &a, const Column6 &b) {
    double s = 0.0;
    for (int i = 0; i < 6; ++i) s += a.v[i] * b.v[i];
    return s;
}

inline Point scaled(double s, const Point &P) { return Point{s * P.x, s * P.y, s * P.z}; }

}  // namespace

extern "C" {

// The middle weight is the chord over the sum of the two legs. With equal legs that is the cosine
// of half the arc's sweep, so the curve is circular: for (1,0), (1,1), (0,1) it is 1.4142 / 2 =
// 0.7071, a quarter circle. Unequal legs still give a conic, but not a circle.
void B_circpt(ControlPoint out[3], Point P0, Point P1, Point P2) {
    const double den = distance(P0, P1) + distance(P1, P2);
    // Three coincident points: a zero chord over zero legs is taken as 1.
    const double w = den > 0.0 ? distance(P0, P2) / den : 1.0;
    out[0] = weight(1.0, P0);
    out[1] = weight(w, P1);
    out[2] = weight(1.0, P2);
}

// Uses only the projected control points. The weights play no part, so the result describes the
// curve only if the legs are equal and the middle weight fits a circle.
short B_circra(Point *centre, double *radius, double *angle0, double *angle2, Point *E0,
               Point *E2, ControlPoint C0, ControlPoint C1, ControlPoint C2) {
    static const char *const name = "B_CIRCRA";
    const Point A = knotwork::detail::euclid(C0);
    const Point M1 = knotwork::detail::euclid(C1);
    const Point B = knotwork::detail::euclid(C2);
    *E0 = A;
    *E2 = B;
    double d;
    if (G_dispab(M1, A, B, &d) != 0) return 1;
    if (d < MTOL) {
        // A flat triangle has no finite circle. It is reported as success with DBL_MAX in the
        // centre and radius and -DBL_MAX in both angles, so callers must test for these values.
        const double G = DBL_MAX;
        *centre = Point{G, G, G};
        *radius = G;
        *angle0 = -G;
        *angle2 = -G;
        return 0;
    }
    const Point M = knotwork::detail::midpoint(A, B);
    const double a = distance(A, M), b = distance(M, M1), c = distance(M1, A);
    if (M_chkfop(a * c, b, 4) != 0) return fail(KW_ERR_ARGUMENT, name);
    *radius = a * c / b;
    const Point t = difference(A, M1);
    Point N{-t.y, t.x, 0.0};
    // The normal to the leg at A must point to the chord's side, where the centre lies; otherwise
    // the centre would be mirrored across the tangent.
    if (dot(N, difference(B, A)) < 0.0) N = scaled(-1.0, N);
    double len;
    if (G_vecnor(N, &N, &len) != 0) return 1;
    *centre = combine(1.0, A, *radius, N);
    const Point X{1.0, 0.0, 0.0};
    if (G_vecdan(X, difference(A, *centre), angle0) != 0) return 1;
    return G_vecdan(X, difference(B, *centre), angle2);
}

// Sets P1 = P0 + a T0 and P2 = P3 + b T3 and finds a and b from six equations: the cubic is at Pm
// at parameter t, and its derivative there has no cross product with Tm. They are solved by least
// squares, so Pm and Tm are met exactly only if the equations agree.
short B_cubapt(Point *P1, Point *P2, Point P0, Point T0, Point Pm, Point Tm, Point P3, Point T3) {
    static const char *const name = "B_CUBAPT";
    const double l0 = distance(P0, Pm), l1 = distance(Pm, P3);
    double t;
    if (!knotwork::detail::guarded_divide(l0, l0 + l1, t, name)) return 1;
    const double s = 1.0 - t;
    const Column6 c1 = stack_columns(scaled(3.0 * s * s * t, T0),
                                     scaled(s * s - 2.0 * s * t, cross(Tm, T0)));
    const Column6 c2 = stack_columns(scaled(3.0 * s * t * t, T3),
                                     scaled(2.0 * s * t - t * t, cross(Tm, T3)));
    const Point rp = combine(1.0, Pm, -1.0,
                             combine(s * s * s + 3.0 * s * s * t, P0, t * t * t + 3.0 * s * t * t,
                                     P3));
    const Column6 r = stack_columns(rp, scaled(2.0 * s * t, cross(Tm, difference(P0, P3))));
    const double M11 = dot6(c1, c1), M12 = dot6(c1, c2), M22 = dot6(c2, c2);
    const double g1 = dot6(c1, r), g2 = dot6(c2, r);
    // The test below is relative to M11 * M22, so it does not depend on the size of the data.
    const double D = M11 * M22 - M12 * M12;
    // Parallel columns leave a determinant of rounding size only.
    if (std::fabs(D) <= LTOL * M11 * M22) return fail(KW_ERR_NUMERIC, name);
    double a, b;
    if (!knotwork::detail::guarded_divide(g1 * M22 - g2 * M12, D, a, name)) return 1;
    if (!knotwork::detail::guarded_divide(g2 * M11 - g1 * M12, D, b, name)) return 1;
    // P1 may not lie behind P0 along T0, nor P2 beyond P3 along T3, so T3 has to point in the
    // direction of travel.
    if (a < 0.0 || b > 0.0) return fail(KW_ERR_ARGUMENT, name);
    *P1 = combine(1.0, P0, a, T0);
    *P2 = combine(1.0, P3, b, T3);
    return 0;
}

// On success n is the highest index written: 2, 4 or 8 for one, two or four quadratic pieces
// sharing their end points. The caller's array therefore needs room for nine points.
short B_makcir(ControlPoint *out, long *n, Point P0, Point T0, Point P2, Point T2) {
    static const char *const name = "B_MAKCIR";
    out[0] = weight(1.0, P0);
    *n = 0;
    Point u;
    double L;
    if (G_vecnor(difference(P2, P0), &u, &L) != 0) return 1;
    const double w45 = 0.5 * std::sqrt(2.0);
    Line L0, L2;
    G_makln2(&L0, P0, T0, 0);
    G_makln2(&L2, P2, T2, 0);
    Point M;
    double s, t;
    short found = 0;
    if (G_intlnl(L0, L2, &M, &s, &t, &found) != 0) return 1;
    if (found) {
        // The tangent lines must meet ahead of one end and behind the other. Tiny distances are
        // refused because both are divisors below.
        if (s * t > 0.0 || std::fabs(s) < PTOL || std::fabs(t) < PTOL)
            return fail(KW_ERR_ARGUMENT, name);
        // Mean of the half chord over each tangent length; for a quarter circle of radius 1 it is
        // 0.25 * 1.4142 * 2 = 0.7071.
        const double k = 0.25 * L * (1.0 / std::fabs(s) + 1.0 / std::fabs(t));
        if (s > 0.0) {
            out[1] = weight(k, M);
            out[2] = weight(1.0, P2);
            *n = 2;
            return 0;
        }
        // More than half a turn: the segment with the negative middle weight
        // -k, split at its middle into two with positive weights.
        const double w = -k, tau = w / (w + 1.0);
        const Point A = combine(1.0 - tau, P0, tau, M);
        const Point B = combine(tau, M, 1.0 - tau, P2);
        const Point H = knotwork::detail::midpoint(A, B);
        if (0.5 * (w + 1.0) < 0.0) return fail(KW_ERR_ARGUMENT, name);
        const double wp = std::sqrt(0.5 * (w + 1.0));
        out[1] = weight(wp, A);
        out[2] = weight(1.0, H);
        out[3] = weight(wp, B);
        out[4] = weight(1.0, P2);
        *n = 4;
        return 0;
    }
    // Without an intersection only tangents both along the chord or both square to it are handled.
    const double c0 = dot(T0, u), c2 = dot(T2, u);
    if (std::fabs(c0 - 1.0) < PTOL && std::fabs(c2 - 1.0) < PTOL) {
        out[1] = weight(1.0, knotwork::detail::midpoint(P0, P2));
        out[2] = weight(1.0, P2);
        *n = 2;
        return 0;
    }
    if (std::fabs(c0) < PTOL && std::fabs(c2) < PTOL) {
        const Point Q = knotwork::detail::midpoint(P0, P2);
        // Opposed tangents give a semicircle on the chord as two quarter arcs, with radius L / 2.
        if (dot(T0, T2) < 0.0) {
            const double h = 0.5 * L;
            out[1] = weight(w45, combine(1.0, P0, h, T0));
            out[2] = weight(1.0, combine(1.0, Q, h, T0));
            out[3] = weight(w45, combine(1.0, P2, h, T0));
            out[4] = weight(1.0, P2);
            *n = 4;
            return 0;
        }
        // Equal tangents give an S of two semicircles of radius L / 4 that meet at the chord's
        // middle Q. The second bulges to the other side, hence -h, so the direction is continuous
        // at Q and the curve arrives along T2.
        const double h = 0.25 * L;
        const Point Q1 = knotwork::detail::midpoint(P0, Q);
        const Point Q3 = knotwork::detail::midpoint(Q, P2);
        out[1] = weight(w45, combine(1.0, P0, h, T0));
        out[2] = weight(1.0, combine(1.0, Q1, h, T0));
        out[3] = weight(w45, combine(1.0, Q, h, T0));
        out[4] = weight(1.0, Q);
        out[5] = weight(w45, combine(1.0, Q, -h, T2));
        out[6] = weight(1.0, combine(1.0, Q3, -h, T2));
        out[7] = weight(w45, combine(1.0, P2, -h, T2));
        out[8] = weight(1.0, P2);
        *n = 8;
        return 0;
    }
    return fail(KW_ERR_OPTION, name);
}

}  // extern "C"
