// Conic arcs from end points, end tangents and one more point, as rational
// quadratics of one, two or four segments with positive weights; the split
// of a rational quadratic segment at its middle; and one circular arc of up
// to half a turn as a single cubic or quartic rational segment.

#include <cmath>

#include "construct/conic_support.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::fail;
using knotwork::detail::guarded_divide;
using knotwork::detail::weight;

// q = sqrt(r / (1 - r)) and the curve parameter u = q / (1 + q) at which a
// rational quadratic passes the point whose chord crossing is at r; false
// (error 13 under "B_MAKCON") when the ratio cannot be formed.
bool chord_parameter(double r, double &u) {
    if (M_chkfop(r, 1.0 - r, 4) != 0) {
        fail(KW_ERR_OPTION, "B_MAKCON");
        return false;
    }
    const double q = std::sqrt(r / (1.0 - r));
    u = q / (1.0 + q);
    return true;
}

}  // namespace

extern "C" {

short B_makcon(Point *P1, double *w, Point P0, Point T0, Point P2, Point T2, Point P) {
    static const char *const name = "B_MAKCON";
    Line L0, L2;
    G_makln2(&L0, P0, T0, 0);
    G_makln2(&L2, P2, T2, 0);
    double s, t;
    short found = 0;
    if (G_intlnl(L0, L2, P1, &s, &t, &found) != 0) return 1;
    Line chord;
    G_makln1(&chord, P0, P2, 1);
    if (found) {
        // The line from the apex through P crosses the chord at s.
        Line apex;
        G_makln1(&apex, *P1, P, 0);
        Point X;
        double sa;
        short met = 0;
        if (G_intlnl(chord, apex, &X, &s, &sa, &met) != 0) return 1;
        if (!met) return fail(KW_ERR_OPTION, name);
        double u;
        if (!chord_parameter(s, u)) return 1;
        const Point d1 = knotwork::detail::difference(P, P0);
        const Point d2 = knotwork::detail::difference(*P1, P);
        const Point d3 = knotwork::detail::difference(P, P2);
        const double num = (1.0 - u) * (1.0 - u) * knotwork::detail::dot(d1, d2) +
                           u * u * knotwork::detail::dot(d2, d3);
        const double den = 2.0 * u * (1.0 - u) * knotwork::detail::dot(d2, d2);
        return guarded_divide(num, den, *w, name) ? 0 : 1;
    }
    // Parallel tangents: the middle control point lies at infinity.
    Line through;
    G_makln2(&through, P, T0, 0);
    Point X;
    short met = 0;
    if (G_intlnl(through, chord, &X, &s, &t, &met) != 0) return 1;
    if (!met) return fail(KW_ERR_OPTION, name);
    double u;
    if (!chord_parameter(t, u)) return 1;
    const double k = 2.0 * u * (1.0 - u);
    const double v = -s * (1.0 - k);
    double f;
    if (!guarded_divide(v, k, f, name)) return 1;
    *w = 0.0;
    *P1 = Point{f * T0.x, f * T0.y, f * T0.z};
    return 0;
}

void B_splcon(Point S[3], double w, Point L[3], double *wl, Point R[3], double *wr) {
    L[0] = S[0];
    R[2] = S[2];
    if (w != 0.0) {
        const double a = 1.0 / (1.0 + w), b = 1.0 - a;
        L[1] = combine(a, S[0], b, S[1]);
        R[1] = combine(a, S[2], b, S[1]);
        *wl = *wr = std::sqrt(0.5 * (1.0 + w));
    } else {
        L[1] = combine(1.0, S[0], 1.0, S[1]);
        R[1] = combine(1.0, S[2], 1.0, S[1]);
        *wl = *wr = 0.5 * std::sqrt(2.0);
    }
    const Point mid = knotwork::detail::midpoint(L[1], R[1]);
    L[2] = mid;
    R[0] = mid;
}

short N_conarc(Curve *out, AllocationStack *stack, Point P0, Point T0, Point P2, Point T2,
               Point P) {
    static const char *const name = "N_CONARC";
    Point S[3];
    double w;
    if (B_makcon(&S[1], &w, P0, T0, P2, T2, P) != 0) return 1;
    if (w <= -1.0) return fail(KW_ERR_WEIGHT, name);
    long segments = 1;
    if (w < 1.0) {
        const double c = -knotwork::detail::dot(T0, T2) /
                         (knotwork::detail::length(T0) * knotwork::detail::length(T2));
        if (w >= 0.0) {
            // Parallel tangents pointing the same way admit no arc through P.
            if (w == 0.0 && c <= 0.5) return fail(KW_ERR_ARGUMENT, name);
            segments = c <= 0.5 ? 1 : 2;
        } else {
            segments = c >= 0.0 ? 2 : 4;
        }
    }
    const long n = 2 * segments;
    if (U_curchk(out, n, 2, n + 3, name, stack) != 0) return 1;
    ControlPoint *Pw = out->pol->Pw;
    double *U = out->knt->U;
    Pw[0] = weight(1.0, P0);
    Pw[n] = weight(1.0, P2);
    for (int e = 0; e < 3; ++e) {
        U[e] = 0.0;
        U[n + 1 + e] = 1.0;
    }
    S[0] = P0;
    S[2] = P2;
    if (segments == 1) {
        // w = 0 here only for opposite parallel tangents, which take two
        // segments, so the middle point is a real point.
        Pw[1] = weight(w, S[1]);
        return 0;
    }
    Point L[3], R[3];
    double wl, wr;
    B_splcon(S, w, L, &wl, R, &wr);
    if (segments == 2) {
        Pw[1] = weight(wl, L[1]);
        Pw[2] = weight(1.0, L[2]);
        Pw[3] = weight(wr, R[1]);
        U[3] = U[4] = 0.5;
        return 0;
    }
    Point LL[3], LR[3], RL[3], RR[3];
    double wll, wlr, wrl, wrr;
    B_splcon(L, wl, LL, &wll, LR, &wlr);
    B_splcon(R, wr, RL, &wrl, RR, &wrr);
    Pw[1] = weight(wll, LL[1]);
    Pw[2] = weight(1.0, LL[2]);
    Pw[3] = weight(wlr, LR[1]);
    Pw[4] = weight(1.0, LR[2]);
    Pw[5] = weight(wrl, RL[1]);
    Pw[6] = weight(1.0, RL[2]);
    Pw[7] = weight(wrr, RR[1]);
    U[3] = U[4] = 0.25;
    U[5] = U[6] = 0.5;
    U[7] = U[8] = 0.75;
    return 0;
}

short N_conbca(double r, double a, double b, short type, Curve *out, AllocationStack *stack,
               Point Q, Point X, Point Y) {
    static const char *const name = "N_CONBCA";
    using knotwork::detail::frame_point;
    using knotwork::detail::frame_tangent;
    if (!std::isfinite(a) || !std::isfinite(b)) return fail(KW_ERR_ARGUMENT, name);
    if (b <= a) b += 360.0;
    const double D = b - a;
    if (D > 180.0) return fail(KW_ERR_ARGUMENT, name);
    double len;
    if (G_vecnor(X, &X, &len) != 0 || G_vecnor(Y, &Y, &len) != 0) return 1;
    const short n = type == 3 ? 3 : 4;
    if (U_curchk(out, n, n, 2 * n + 1, name, stack) != 0) return 1;
    const double ta = a * knotwork::detail::kRadPerDeg, tb = b * knotwork::detail::kRadPerDeg;
    const Point P0 = frame_point(Q, r, X, Y, ta), T0 = frame_tangent(X, Y, ta);
    const Point P2 = frame_point(Q, r, X, Y, tb), T2 = frame_tangent(X, Y, tb);
    ControlPoint *Pw = out->pol->Pw;
    double *U = out->knt->U;
    Pw[0] = weight(1.0, P0);
    Pw[n] = weight(1.0, P2);
    for (short e = 0; e <= n; ++e) {
        U[e] = 0.0;
        U[n + 1 + e] = 1.0;
    }
    if (n == 3) {
        // The quadratic arc raised to degree three.
        const double h = D * knotwork::detail::kHalfRadPerDeg;
        const double L = 2.0 * r * std::sin(h) / (2.0 * std::cos(h) + 1.0);
        const double wc = (2.0 * std::cos(h) + 1.0) / 3.0;
        Pw[1] = weight(wc, combine(1.0, P0, L, T0));
        Pw[2] = weight(wc, combine(1.0, P2, -L, T2));
        return 0;
    }
    const double phi = D * knotwork::detail::kRadPerDeg;
    const double ch = std::cos(0.5 * phi);
    const Point A1p = combine(ch, P0, r * std::sin(0.5 * phi), T0);
    const ControlPoint A1{A1p.x, A1p.y, A1p.z, ch};
    knotwork::detail::QuarticReparam q;
    if (!knotwork::detail::quartic_reparam(phi, name, q)) return 1;
    knotwork::detail::quartic_inner_points(q, Pw[0], A1, Pw[4], Pw + 1);
    return 0;
}

}  // extern "C"
