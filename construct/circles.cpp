// Rational circles and circular arcs: piecewise quadratic (one to four
// segments), piecewise quartic with a near-angular parametrisation (one to
// three segments), and one quintic segment with positive weights; the
// weights of a unit arc alone.

#include <cmath>

#include "construct/conic_support.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace knotwork::detail {

double normalised_sweep(double a, double b) {
    double D = b - a;
    if (D <= 0.0) {
        D = std::fmod(D, 360.0) + 360.0;  // fmod lies in (-360, 0]
    } else if (D >= 360.1) {
        D = std::fmod(D, 360.0);  // whole turns off; the loop would stop in [0.1, 360.1)
        if (D < 0.1) D += 360.0;
    }
    if (D > 360.0) D = 360.0;
    return D;
}

namespace {

// The unit axes of a circle frame (error 17 for a zero axis).
bool unit_axes(Point &X, Point &Y) {
    double len;
    if (G_vecnor(X, &X, &len) != 0) return false;
    return G_vecnor(Y, &Y, &len) == 0;
}

// The meeting point of the tangent lines (P0, T0) and (P2, T2). Status 1
// when the intersection fails; parallel lines give error 14 under name.
short tangent_meet(const Point &P0, const Point &T0, const Point &P2, const Point &T2,
                   const char *name, Point &M) {
    Line L0, L2;
    G_makln2(&L0, P0, T0, 0);
    G_makln2(&L2, P2, T2, 0);
    double t0, t2;
    short found = 0;
    if (G_intlnl(L0, L2, &M, &t0, &t2, &found) != 0) return 1;
    if (!found) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// Knots of k segments of degree p: p+1 zeros, each i/k (i = 1..k-1) p times,
// p+1 ones.
void segment_knots(double *U, long k, short p) {
    long e = 0;
    for (short j = 0; j <= p; ++j) U[e++] = 0.0;
    for (long i = 1; i < k; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(k);
        for (short j = 0; j < p; ++j) U[e++] = u;
    }
    for (short j = 0; j <= p; ++j) U[e++] = 1.0;
}

// Segments of at most `piece` degrees each, at most maxk of them; a sweep
// on a bound takes the lower count.
long segment_count(double D, double piece, long maxk) {
    long k = 1;
    while (k < maxk && D > piece * static_cast<double>(k)) ++k;
    return k;
}

// The common walk of the piecewise builders: prepares the result (k
// segments of degree p) under name, normalises the axes, calls setup(phi)
// with the segment angle in radians (false: its error stands), writes
// control point 0 at the start angle, and for each segment i = 1..k calls
// emit(i, M, P2) with the meeting point of the end tangents and the end
// point. A full circle then ends on a copy of control point 0; the knots
// follow.
template <class Setup, class Emit>
short walk_arc(double r, double a, double D, long k, short p, Curve *out, AllocationStack *stack,
               Point Q, Point X, Point Y, const char *name, Setup setup, Emit emit) {
    if (U_curchk(out, p * k, p, p * k + p + 1, name, stack) != 0) return 1;
    if (!unit_axes(X, Y)) return 1;
    const double phi = D / static_cast<double>(k) * kRadPerDeg;
    if (!setup(phi)) return 1;
    ControlPoint *Pw = out->pol->Pw;
    double t = a * kRadPerDeg;
    Point P0 = frame_point(Q, r, X, Y, t), T0 = frame_tangent(X, Y, t);
    Pw[0] = weight(1.0, P0);
    for (long i = 1; i <= k; ++i) {
        t += phi;  // accumulated, as the segments are laid one after another
        const Point P2 = frame_point(Q, r, X, Y, t), T2 = frame_tangent(X, Y, t);
        Point M;
        if (tangent_meet(P0, T0, P2, T2, name, M) != 0) return 1;
        emit(i, M, P2);
        P0 = P2;
        T0 = T2;
    }
    if (D >= 360.0) Pw[p * k] = Pw[0];
    segment_knots(out->knt->U, k, p);
    return 0;
}

}  // namespace

bool quartic_reparam(double phi, const char *name, QuarticReparam &q) {
    const double cf = std::cos(phi), ch = std::cos(0.5 * phi);
    double roots[2];
    for (int j = 0; j < 2; ++j) {
        const double c = std::cos((j == 0 ? 0.25 : 0.75) * phi);
        const double A = 1.0 - 2.0 * ch + cf - 2.0 * c * (1.0 - ch);
        const double B = 2.0 * (ch - 1.0) + 2.0 * c * (1.0 - ch);
        const double K = 1.0 - c;
        const double disc = B * B - 4.0 * A * K;
        if (!(disc >= 0.0)) {
            fail(KW_ERR_NUMERIC, name);
            return false;
        }
        const double sq = std::sqrt(disc);
        double t1, t2;
        if (!guarded_divide(-B + sq, 2.0 * A, t1, name)) return false;
        if (!guarded_divide(-B - sq, 2.0 * A, t2, name)) return false;
        if (t1 >= 0.0 && t1 <= 1.0)
            roots[j] = t1;
        else if (t2 >= 0.0 && t2 <= 1.0)
            roots[j] = t2;
        else {
            fail(KW_ERR_NUMERIC, name);
            return false;
        }
    }
    q.tq = roots[0];
    q.t3 = roots[1];
    const double d = q.tq - q.t3;
    if (!guarded_divide(-(8.0 + 10.0 * d), 6.0 * d, q.alpha, name)) return false;
    const double al = q.alpha;
    const double be = (q.tq * (10.0 + 6.0 * al) - 1.0) / 6.0;
    q.beta = be;
    q.e = 2.0 * be * be / 3.0;
    q.f = (1.0 - 6.0 * be + 4.0 * al * be - 4.0 * be * be) / 3.0;
    q.g = (-6.0 * al + 2.0 * al * al - 4.0 * al * be + 6.0 * be + 2.0 * be * be) / 3.0;
    q.h = al - be;
    return true;
}

short circle_quadratic(double r, double a, double D, Curve *out, AllocationStack *stack, Point Q,
                       Point X, Point Y) {
    const long k = segment_count(D, 90.0, 4);
    double w = 0.0;
    ControlPoint *Pw = nullptr;
    return walk_arc(
        r, a, D, k, 2, out, stack, Q, X, Y, "N_CONCI2",
        [&](double phi) {
            w = std::cos(0.5 * phi);
            Pw = out->pol->Pw;
            return true;
        },
        [&](long i, const Point &M, const Point &P2) {
            Pw[2 * i - 1] = weight(w, M);
            Pw[2 * i] = weight(1.0, P2);
        });
}

short circle_quartic(double r, double a, double D, Curve *out, AllocationStack *stack, Point Q,
                     Point X, Point Y) {
    static const char *const name = "N_CONCI4";
    const long k = segment_count(D, 120.0, 3);
    double ch = 0.0;
    QuarticReparam q{};
    ControlPoint *Pw = nullptr;
    return walk_arc(
        r, a, D, k, 4, out, stack, Q, X, Y, name,
        [&](double phi) {
            ch = std::cos(0.5 * phi);
            Pw = out->pol->Pw;
            return quartic_reparam(phi, name, q);
        },
        [&](long i, const Point &M, const Point &P2) {
            const long j = 4 * (i - 1);
            const ControlPoint A1 = weight(ch, M), A2 = weight(1.0, P2);
            quartic_inner_points(q, Pw[j], A1, A2, Pw + j + 1);
            Pw[j + 4] = A2;
        });
}

short circle_quintic(double r, double a, double D, Curve *out, AllocationStack *stack, Point Q,
                     Point X, Point Y) {
    static const char *const name = "N_CONCI5";
    if (U_curchk(out, 5, 5, 11, name, stack) != 0) return 1;
    if (!unit_axes(X, Y)) return 1;
    // The seam lies opposite the middle of the arc.
    const double s = (a + 0.5 * D + 180.0) * kRadPerDeg;
    const Point Ps = frame_point(Q, r, X, Y, a * kRadPerDeg);
    const Point Pe = frame_point(Q, r, X, Y, (a + D) * kRadPerDeg);
    const Point S = frame_point(Q, r, X, Y, s);
    Point T = frame_tangent(X, Y, s);
    Point N{-(std::cos(s) * X.x + std::sin(s) * Y.x), -(std::cos(s) * X.y + std::sin(s) * Y.y),
            -(std::cos(s) * X.z + std::sin(s) * Y.z)};
    double len;
    if (G_vecnor(T, &T, &len) != 0 || G_vecnor(N, &N, &len) != 0) return 1;
    ControlPoint *Pw = out->pol->Pw;
    Pw[0] = weight(5.0, S);
    Pw[1] = weight(1.0, combine(1.0, S, 4.0 * r, T));
    const Point C = combine(1.0, Q, 3.0 * r, N);
    Pw[2] = weight(1.0, combine(1.0, C, 2.0 * r, T));
    Pw[3] = weight(1.0, combine(1.0, C, -2.0 * r, T));
    Pw[4] = weight(1.0, combine(1.0, S, -4.0 * r, T));
    Pw[5] = Pw[0];
    segment_knots(out->knt->U, 1, 5);
    if (D >= 360.0) return 0;
    // Cut the arc out of the full quintic: its ends by inversion, then the
    // segment between them, mapped onto the unit span.
    double u0, u1;
    Point foot;
    if (N_gprpin(out, (180.0 - 0.5 * D) / 360.0, MTOL, MTOL, &u0, &foot, Ps) != 0) return 1;
    if (N_gprpin(out, (180.0 + 0.5 * D) / 360.0, MTOL, MTOL, &u1, &foot, Pe) != 0) return 1;
    if (N_toocsg(out, u0, u1, out, stack, stack) != 0) return 1;
    U_curkts(out, UNITSPAN);
    return 0;
}

short circle_of_type(short type, double r, double a, double D, Curve *out,
                     AllocationStack *stack, Point Q, Point X, Point Y) {
    switch (type) {
        case 2: return circle_quadratic(r, a, D, out, stack, Q, X, Y);
        case 4: return circle_quartic(r, a, D, out, stack, Q, X, Y);
        case 5: return circle_quintic(r, a, D, out, stack, Q, X, Y);
        default: return fail(KW_ERR_OPTION, "N_CONCIR");
    }
}

}  // namespace knotwork::detail

namespace {

using knotwork::detail::normalised_sweep;

bool finite_angles(double a, double b, const char *name) {
    if (std::isfinite(a) && std::isfinite(b)) return true;
    knotwork::detail::fail(KW_ERR_ARGUMENT, name);
    return false;
}

}  // namespace

extern "C" {

short N_conci2(double r, double a, double b, Curve *out, AllocationStack *stack, Point Q, Point X,
               Point Y) {
    if (!finite_angles(a, b, "N_CONCI2")) return 1;
    return knotwork::detail::circle_quadratic(r, a, normalised_sweep(a, b), out, stack, Q, X, Y);
}

short N_conci4(double r, double a, double b, Curve *out, AllocationStack *stack, Point Q, Point X,
               Point Y) {
    if (!finite_angles(a, b, "N_CONCI4")) return 1;
    return knotwork::detail::circle_quartic(r, a, normalised_sweep(a, b), out, stack, Q, X, Y);
}

short N_conci5(double r, double a, double b, Curve *out, AllocationStack *stack, Point Q, Point X,
               Point Y) {
    if (!finite_angles(a, b, "N_CONCI5")) return 1;
    return knotwork::detail::circle_quintic(r, a, normalised_sweep(a, b), out, stack, Q, X, Y);
}

short N_concir(double r, double a, double b, short type, Curve *out, AllocationStack *stack,
               Point Q, Point X, Point Y) {
    switch (type) {
        case 2: return N_conci2(r, a, b, out, stack, Q, X, Y);
        case 4: return N_conci4(r, a, b, out, stack, Q, X, Y);
        case 5: return N_conci5(r, a, b, out, stack, Q, X, Y);
        default: return knotwork::detail::fail(KW_ERR_OPTION, "N_CONCIR");
    }
}

short N_conciw(double a, double b, short type, double *weights, long *n) {
    knotwork::detail::LocalStack local;
    Curve arc;
    U_inicur(&arc);
    if (N_concir(1.0, a, b, type, &arc, local, ZERO, UNITX, UNITY) != 0) return 1;
    const long last = arc.pol->n;
    for (long i = 0; i <= last; ++i) weights[i] = arc.pol->Pw[i].w;
    *n = last;
    return 0;
}

}  // extern "C"
