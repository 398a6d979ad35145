// Curve entities with an exact closed form: circular arcs (100), conic arcs
// in standard position (104), copious data taken as a polyline (106) and
// lines (110). The arcs come from the circle, ellipse and conic builders;
// this file supplies the entity geometry (centre, angles, tangents, middle
// point) and the exact end points.
#include <cmath>

#include "core/internal.h"

namespace {

using namespace knotwork::detail;

constexpr const char *k100 = "N_IGS100";
constexpr const char *k104 = "N_IGS104";
constexpr const char *k106 = "N_IGS106";

// Relative tolerance of the conic classification: a coefficient is
// negligible when its magnitude over the largest one is below it.
constexpr double kNrtol = 1e-7;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 57.29577951308232;
// Copious data parametrised by the point index.
constexpr short kIndexMode = 6;

Point point(double x, double y, double z) { return Point{x, y, z}; }

// The polar angle of v in [0, 2 pi), from the cosine against the x axis.
short polar_angle(Point v, double *angle) {
    double c = 0.0;
    if (G_veccos(v, point(1.0, 0.0, 0.0), &c)) return 1;
    *angle = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
    if (v.y < 0.0) *angle = 2.0 * kPi - *angle;
    return 0;
}

// Replaces a control point by P with the weight the control point has.
void set_weighted(ControlPoint *Q, Point P) {
    const double w = is_absent_w(Q->w) ? 1.0 : Q->w;
    Q->wx = P.x * w;
    Q->wy = P.y * w;
    Q->wz = P.z * w;
}

bool same_point(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The tangent pair of a branch of a hyperbola: (1, s_i) with
// s_i = -(a X_i) / (c Y_i) for the y-over-x branch, or the swapped pair for
// the x-over-y branch; both reversed when the arc runs backwards.
short hyperbola_tangent(double a, double c, double x, double y, bool y_over_x, bool backwards,
                        Point *T) {
    const double num = -(a * x), den = c * y;
    if (M_chkfop(num, den, 4)) return fail(KW_ERR_NUMERIC, k104);
    const double s = num / den, sign = backwards ? -1.0 : 1.0;
    *T = y_over_x ? point(sign, sign * s, 0.0) : point(sign * s, sign, 0.0);
    return 0;
}

}  // namespace

extern "C" {

short N_igs100(double ZT, double X1, double Y1, double X2, double Y2, double X3, double Y3,
               short type, double tol, Curve *out, AllocationStack *stack) {
    const Point C = point(X1, Y1, ZT), X = point(1.0, 0.0, 0.0), Y = point(0.0, 1.0, 0.0);
    const Point vs = point(X2 - X1, Y2 - Y1, 0.0), ve = point(X3 - X1, Y3 - Y1, 0.0);
    const double r = 0.5 * (std::hypot(vs.x, vs.y) + std::hypot(ve.x, ve.y));
    if (!(r >= tol)) return fail(KW_ERR_ARGUMENT, k100);
    double as = 0.0, ae = 0.0;
    if (polar_angle(vs, &as)) return 1;
    if (std::hypot(X3 - X2, Y3 - Y2) < tol) {
        ae = as + 2.0 * kPi;
    } else {
        if (polar_angle(ve, &ae)) return 1;
        // An end in the start's direction but off its point closes the turn.
        if (ae <= as) ae += 2.0 * kPi;
    }
    if (N_concir(r, as * kDegPerRad, ae * kDegPerRad, type, out, stack, C, X, Y)) return 1;
    set_weighted(&out->pol->Pw[0], point(X2, Y2, ZT));
    set_weighted(&out->pol->Pw[out->pol->n], point(X3, Y3, ZT));
    N_kntsca(out->knt, out->p, Interval{as, ae});
    return 0;
}

short N_igs104(double A, double B, double C, double D, double E, double F, double ZT, double X1,
               double Y1, double X2, double Y2, short type, Curve *out, AllocationStack *stack) {
    const double G = std::fmax(std::fmax(std::fmax(std::fabs(A), std::fabs(B)),
                                         std::fmax(std::fabs(C), std::fabs(D))),
                               std::fmax(std::fabs(E), std::fabs(F)));
    if (!(G >= ZCTL) || !std::isfinite(G)) return fail(KW_ERR_ARGUMENT, k104);
    auto negligible = [G](double v) { return std::fabs(v) / G < kNrtol; };
    if (negligible(A) && negligible(C)) return fail(KW_ERR_ARGUMENT, k104);
    if (std::fabs(B) / G > kNrtol) return fail(KW_ERR_ARGUMENT, k104);
    const double big = std::fmax(std::fabs(A), std::fabs(C));
    const double rho = std::fmin(std::fabs(A), std::fabs(C)) / big;
    const Point P0 = point(X1, Y1, ZT), P2 = point(X2, Y2, ZT);
    Point T0{}, T2{}, Pm{};
    if ((negligible(A) || negligible(C)) && rho < kNrtol) {
        if (!negligible(F)) return fail(KW_ERR_ARGUMENT, k104);
        if (!negligible(A)) {
            if (negligible(E) || !negligible(D)) return fail(KW_ERR_ARGUMENT, k104);
            const double k = -A / E, xm = 0.5 * (X1 + X2), s = X2 > X1 ? 1.0 : -1.0;
            Pm = point(xm, k * xm * xm, ZT);
            T0 = point(s, s * 2.0 * k * X1, 0.0);
            T2 = point(s, s * 2.0 * k * X2, 0.0);
        } else {
            if (negligible(D) || !negligible(E)) return fail(KW_ERR_ARGUMENT, k104);
            const double k = -C / D, ym = 0.5 * (Y1 + Y2), s = Y2 > Y1 ? 1.0 : -1.0;
            Pm = point(k * ym * ym, ym, ZT);
            T0 = point(s * 2.0 * k * Y1, s, 0.0);
            T2 = point(s * 2.0 * k * Y2, s, 0.0);
        }
        return N_conarc(out, stack, P0, T0, P2, T2, Pm);
    }
    if (M_chkfop(F, A, 4) || M_chkfop(F, C, 4)) return fail(KW_ERR_NUMERIC, k104);
    if (!negligible(D) || !negligible(E) || negligible(F)) return fail(KW_ERR_ARGUMENT, k104);
    const double FA = F / A, FC = F / C;
    if (A * C > 0.0) {
        const double a2 = -FA, b2 = -FC;
        if (a2 < 0.0 || b2 < 0.0) return fail(KW_ERR_ARGUMENT, k104);
        const double a = std::sqrt(a2), b = std::sqrt(b2);
        double ts = std::atan2(Y1 / b, X1 / a) * kDegPerRad;
        double te = std::atan2(Y2 / b, X2 / a) * kDegPerRad;
        if (ts <= 0.0) ts += 360.0;
        while (te <= ts) te += 360.0;  // at most three turns: both lie in (-180, 360]
        return N_conell(a, b, ts, te, type, out, stack, point(0.0, 0.0, ZT),
                        point(1.0, 0.0, 0.0), point(0.0, 1.0, 0.0));
    }
    if (FA >= 0.0) {
        const double xm = 0.5 * (X1 + X2);
        const double ym = std::copysign(std::sqrt(std::fmax(0.0, -(F + A * xm * xm) / C)), Y1);
        Pm = point(xm, ym, ZT);
        const bool back = X2 < X1;
        if (hyperbola_tangent(A, C, X1, Y1, true, back, &T0) ||
            hyperbola_tangent(A, C, X2, Y2, true, back, &T2))
            return 1;
    } else {
        const double ym = 0.5 * (Y1 + Y2);
        const double xm = std::copysign(std::sqrt(std::fmax(0.0, -(F + C * ym * ym) / A)), X1);
        Pm = point(xm, ym, ZT);
        const bool back = Y2 < Y1;
        if (hyperbola_tangent(C, A, Y1, X1, false, back, &T0) ||
            hyperbola_tangent(C, A, Y2, X2, false, back, &T2))
            return 1;
    }
    return N_conarc(out, stack, P0, T0, P2, T2, Pm);
}

short N_igs106(long n, Point *P, short mode, Curve *out, AllocationStack *stack) {
    if (n < 1) return fail(KW_ERR_ARGUMENT, k106);
    // Exact repeats of the previous point are dropped when two distinct
    // points remain (an interior double knot of a polyline is invalid).
    long distinct = 0;
    for (long i = 1; i <= n; ++i)
        if (!same_point(P[i], P[i - 1])) ++distinct;
    const bool drop = mode != kIndexMode && distinct >= 1;
    const long nn = drop ? distinct : n;
    if (U_curchk(out, nn, 1, nn + 2, k106, stack)) return 1;
    bool planar = true;
    for (long i = 0; i <= n; ++i)
        if (P[i].z != 0.0) planar = false;
    ControlPoint *Q = out->pol->Pw;
    for (long i = 0, k = 0; i <= n; ++i) {
        if (drop && i > 0 && same_point(P[i], P[i - 1])) continue;
        A_poicpt(P[i], &Q[k]);
        if (planar) Q[k].wz = KW_ABSENT_Z;
        ++k;
    }
    double *U = out->knt->U;
    if (mode == kIndexMode) {
        for (long i = 0; i <= nn; ++i) U[i + 1] = static_cast<double>(i);
    } else if (N_fitcpa(Q, nn, 2, 2, U + 1)) {
        return 1;
    }
    U[0] = U[1];
    U[nn + 2] = U[nn + 1];
    return 0;
}

short N_igs110(double X1, double Y1, double Z1, double X2, double Y2, double Z2, Curve *out,
               AllocationStack *stack) {
    return N_curlin(point(X1, Y1, Z1), point(X2 - X1, Y2 - Y1, Z2 - Z1), out, stack);
}

}  // extern "C"
