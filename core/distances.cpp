// Distances between points and control points, polygon lengths, distances
// to segments, lines and planes, the intersection of a line with a plane
// and the two orthogonal projections built on it.
//
// MTOL decides when a segment is a point, LTOL when a line is parallel to a
// plane. Divisions by computed lengths are offered to the overflow guard
// first (its inline form, the same answer as M_chkfop(a, b, 4)); a refusal
// is error 11 under the routine's name.

#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::cross;
using knotwork::detail::difference;
using knotwork::detail::dot;
using knotwork::detail::guarded_divide;
using knotwork::detail::length;

double squared_xy(const Point &P, const Point &Q) {
    const double dx = P.x - Q.x;
    const double dy = P.y - Q.y;
    return dx * dx + dy * dy;
}

double control_point_distance(const ControlPoint &P, const ControlPoint &Q) {
    return length(difference(knotwork::detail::euclid(P), knotwork::detail::euclid(Q)));
}

// Homogeneous distance: z only when both are 3-D, the weight only when both
// are rational.
double homogeneous_distance(const ControlPoint &P, const ControlPoint &Q) {
    using knotwork::detail::is_2d;
    using knotwork::detail::is_rational;
    const double dx = P.wx - Q.wx;
    const double dy = P.wy - Q.wy;
    double s = dx * dx + dy * dy;
    if (!is_2d(P) && !is_2d(Q)) {
        const double dz = P.wz - Q.wz;
        s += dz * dz;
    }
    if (is_rational(P) && is_rational(Q)) {
        const double dw = P.w - Q.w;
        s += dw * dw;
    }
    return std::sqrt(s);
}

// Sum of the distances of consecutive points 0..n; 0 for n < 1.
template <typename T, typename Distance>
double polygon_length(const T *points, long n, Distance distance) {
    double sum = 0.0;
    if (points == nullptr) return sum;
    for (long i = 1; i <= n; ++i) sum += distance(points[i - 1], points[i]);
    return sum;
}

// What the two segment distances share about P and the segment AB.
struct SegmentParts {
    double L;       // |B - A|
    Point u, v;     // B - A, P - A
    double d1, d2;  // (P - A) . u and (B - P) . u: the foot is past A, B when < 0
};

// Returns true when the segment AB is shorter than MTOL; *d is then the
// distance to its midpoint. Otherwise fills the parts.

bool segment_parts(const Point &P, const Point &A, const Point &B, SegmentParts &s, double *d) {
    s.u = difference(B, A);
    s.L = length(s.u);
    if (s.L < MTOL) {
        *d = knotwork::detail::distance(P, knotwork::detail::midpoint(A, B));
        return true;
    }
    s.v = difference(P, A);
    s.d1 = dot(s.v, s.u);
    s.d2 = dot(difference(B, P), s.u);
    return false;
}

// Distance of P from the carrier of AB, |v x u| / L, with the guarded
// division.
short carrier_distance(const SegmentParts &s, double *d, const char *name) {
    return guarded_divide(length(cross(s.v, s.u)), s.L, *d, name) ? 0 : 1;
}

}  // namespace

extern "C" {

void G_dispop(Point P, Point Q, double *d) { *d = length(difference(P, Q)); }

void G_disqpp(Point P, Point Q, double *d) {
    const Point v = difference(P, Q);
    *d = dot(v, v);
}

void G_dispp2(Point P, Point Q, double *d) { *d = std::sqrt(squared_xy(P, Q)); }

void G_disqp2(Point P, Point Q, double *d) { *d = squared_xy(P, Q); }

void G_discpp(ControlPoint P, ControlPoint Q, double *d) { *d = control_point_distance(P, Q); }

void G_discpo(ControlPoint P, ControlPoint Q, double *d) { *d = homogeneous_distance(P, Q); }

void G_dispol(Point *points, long n, double *d) {
    *d = polygon_length(points, n, knotwork::detail::distance);
}

void G_discpl(ControlPoint *points, long n, double *d) {
    *d = polygon_length(points, n, control_point_distance);
}

void G_discpw(ControlPoint *points, long n, double *d) {
    *d = polygon_length(points, n, homogeneous_distance);
}

void G_dispnl(double a, double b, double c, Point P, double *v) { *v = a * P.x + b * P.y + c; }

void G_dispnp(double a, double b, double c, double d, Point P, double *v) {
    *v = a * P.x + b * P.y + c * P.z + d;
}

short G_dispab(Point P, Point A, Point B, double *d) {
    SegmentParts s;
    if (segment_parts(P, A, B, s, d)) return 0;
    if (s.d1 >= 0.0 && s.d2 >= 0.0) return carrier_distance(s, d, "G_DISPAB");
    *d = knotwork::detail::distance(P, s.d1 < 0.0 ? A : B);
    return 0;
}

short G_disqab(Point P, Point A, Point B, double *d) {
    SegmentParts s;
    if (segment_parts(P, A, B, s, d)) return 0;
    if (s.d1 < 0.0 || s.d2 < 0.0) {
        *d = -1.0;
        return 0;
    }
    return carrier_distance(s, d, "G_DISQAB");
}

short G_displn(Line L, Point P, double *d) {
    G_linsfl(&L, 0);
    Point X;
    double t;
    short found = 0;
    if (G_prjpln(L, P, &X, &t, &found) != 0) return 1;
    if (found) G_dispop(P, X, d);
    return 0;
}

short G_disppl(Plane S, Point P, double *d) {
    Point X;
    if (G_prjppl(S, P, &X) != 0) return 1;
    G_dispop(P, X, d);
    return 0;
}

short G_intlnp(Line L, Plane S, Point *X, double *t, short *found) {
    Point B, D, Q, N;
    short flag;
    G_linbre(&L, &B, &D, &flag);
    G_plnbre(&S, &Q, &N);
    Point Du, Nu;
    double lenD, lenN;
    if (G_vecnor(D, &Du, &lenD) != 0) return 1;
    if (G_vecnor(N, &Nu, &lenN) != 0) return 1;
    const double den = dot(Du, Nu);
    if (std::fabs(den) < LTOL) {
        *found = 0;
        return 0;
    }
    double s;  // signed distance from B along Du
    if (!guarded_divide(dot(difference(Q, B), Nu), den, s, "G_INTLNP")) return 1;
    if (!guarded_divide(s, lenD, *t, "G_INTLNP")) return 1;
    if (flag == 1 && (*t < 0.0 || *t > 1.0)) {
        *found = 0;
        return 0;
    }
    G_vecpfv(B, s, Du, X);
    *found = 1;
    return 0;
}

short G_prjpln(Line L, Point P, Point *X, double *t, short *found) {
    Point D;
    G_lindir(&L, &D);
    Plane S;
    G_makpln(&S, P, D);
    return G_intlnp(L, S, X, t, found);
}

short G_prjppl(Plane S, Point P, Point *X) {
    Point N;
    G_plnnor(&S, &N);
    Line L;
    G_makln2(&L, P, N, 0);
    double t;
    short found = 0;
    return G_intlnp(L, S, X, &t, &found);
}

}  // extern "C"
