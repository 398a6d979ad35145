// Smooth cubic interpolation by deformation: a start curve that keeps the
// end points and end tangents (a Hermite segment with fitted tangent
// lengths and inserted knots, or a least-squares cubic through a polyline
// of the local cubic interpolant) is deformed until it passes through the
// inner points, its first two and last two control points held.
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"
#include "knotwork/fitting.h"
#include "knotwork/numerics.h"
#include "knotwork/queries.h"
#include "knotwork/shape.h"
#include "knotwork/tools.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_FITCIS";
constexpr double kThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;
// Relative tolerance of the polyline of the local interpolant (times its length).
constexpr double kPolylineTol = 0.0001;

Point scale(double a, const Point &P) { return Point{a * P.x, a * P.y, a * P.z}; }

// Scales tA and tB to the lengths that suit a Hermite segment over the
// chord c (length L): alpha0 = (L/4) / (2/3 c1 + 1/3 c0), alpha1 likewise
// with c0 and c1 swapped, c0 and c1 the cosines of the tangents with c.
short end_tangent_lengths(const Point &c, double L, Point &tA, Point &tB) {
    double c0 = 0.0, c1 = 0.0, a0 = 0.0, a1 = 0.0;
    if (G_veccos(c, tA, &c0) || G_veccos(c, tB, &c1)) return 1;
    const double d0 = kTwoThirds * c1 + kThird * c0, d1 = kTwoThirds * c0 + kThird * c1;
    // Tangents perpendicular to the chord up to rounding (a cosine sum within LTOL of 0) leave
    // no length to take: refused like a division by zero.
    if (std::fabs(d0) <= LTOL || std::fabs(d1) <= LTOL) return fail(KW_ERR_NUMERIC, kName);
    if (!guarded_divide(0.25 * L, d0, a0, kName) || !guarded_divide(0.25 * L, d1, a1, kName))
        return 1;
    if (G_vecnip(&tA) || G_vecnip(&tB)) return 1;
    tA = scale(a0, tA);
    tB = scale(a1, tB);
    return 0;
}

// The circle tangent at A of the circle through A, B, C (G_circer order),
// turned by the travel sense of the three points in data order S0, S1, S2;
// when no circle exists, the fallback vector.
short circle_tangent(const Point &A, const Point &B, const Point &C, const Point &S0,
                     const Point &S1, const Point &S2, const Point &fallback, Point &t) {
    Point centre{0.0, 0.0, 0.0};
    double radius = 0.0;
    short found = 0;
    if (G_circer(A, B, C, &centre, &radius, &found)) return 1;
    if (!found) {
        t = fallback;
        return 0;
    }
    const Point turn = cross(difference(S1, S0), difference(S2, S1));
    t = cross(turn, difference(A, centre));
    return 0;
}

// The tangent by rule 1 or 2 at point `at` (0 or 2) of three points P.
short rule_tangent(const Point *P, short rule, long at, Point &t) {
    Point D[6];
    Point T[3];
    double v[3];
    chord_vectors(P, 2, false, D);
    if (rule == 2) {
        five_point_tangents(D, 2, 0.5, false, T);
    } else if (three_point_tangents(P, 2, KW_PARAM_CHORD, false, D, v, T, kName)) {
        return 1;
    }
    t = T[at];
    return 0;
}

// The missing end tangents of Q[0..n] (n >= 2) by the rule.
short estimate_tangents(const Point *Q, long n, short rule, bool start, Point &t) {
    if (start) {
        if (rule != 3) return rule_tangent(Q, rule, 0, t);
        const Point fb = combine(0.5, difference(Q[2], Q[0]), 0.5, difference(Q[1], Q[0]));
        return circle_tangent(Q[0], Q[1], Q[2], Q[0], Q[1], Q[2], fb, t);
    }
    if (rule != 3) return rule_tangent(Q + n - 2, rule, 2, t);
    const Point fb =
        combine(0.5, difference(Q[n], Q[n - 2]), 0.5, difference(Q[n], Q[n - 1]));
    return circle_tangent(Q[n], Q[n - 1], Q[n - 2], Q[n - 2], Q[n - 1], Q[n], fb, t);
}

// n = 1: the segment Q[0]Q[1], or with both tangents the cubic Bezier
// segment with fitted tangent lengths.
short two_points(const Point *Q, const Point *Ts, const Point *Te, Curve *out,
                 AllocationStack *stack) {
    const bool cubic = Ts && Te;
    Point tA{0.0, 0.0, 0.0}, tB{0.0, 0.0, 0.0};
    if (cubic) {
        tA = *Ts;
        tB = *Te;
        const Point c = difference(Q[1], Q[0]);
        if (end_tangent_lengths(c, length(c), tA, tB)) return 1;
    }
    const short p = cubic ? 3 : 1;
    if (U_curchk(out, p, p, 2 * p + 1, kName, stack)) return 1;
    ControlPoint *C = out->pol->Pw;
    double *U = out->knt->U;
    C[0] = weight(KW_ABSENT_W, Q[0]);
    C[p] = weight(KW_ABSENT_W, Q[1]);
    if (cubic) {
        C[1] = weight(KW_ABSENT_W, combine(1.0, Q[0], kThird, tA));
        C[2] = weight(KW_ABSENT_W, combine(1.0, Q[1], -kThird, tB));
    }
    for (short r = 0; r <= p; ++r) {
        U[r] = 0.0;
        U[p + 1 + r] = 1.0;
    }
    return 0;
}

// Start method 1: the Hermite segment with tangent lengths fitted to the
// inner points, refined at the averaged parameters (and their midpoints).
short hermite_start(const Point *Q, long n, Point tA, Point tB, short knots, double *u, double *v,
                    double *w, Curve *start, AllocationStack *local) {
    const Point c = difference(Q[n], Q[0]);
    if (end_tangent_lengths(c, length(c), tA, tB)) return 1;
    if (N_fitcpa(const_cast<Point *>(Q), n, KW_DATA_POINTS, KW_PARAM_CHORD, u)) return 1;
    double sum = 0.0;
    for (long i = 1; i < n; ++i) {
        const double s = u[i], h = s * s * (3.0 - 2.0 * s);
        const Point B = combine(1.0 - h, Q[0], h, Q[n]);
        const double R = distance(Q[i], B);
        const double H = length(scale(s * (1.0 - s), combine(1.0 - s, tA, -s, tB)));
        double ratio = 1.0;
        if (std::fabs(R - H) >= MTOL && !guarded_divide(R, H, ratio, kName)) return 1;
        sum += ratio;
    }
    const double f = sum / static_cast<double>(n - 1);
    tA = scale(f, tA);
    tB = scale(f, tB);
    if (U_getcur(start, 3, 3, 7, local)) return 1;
    ControlPoint *C = start->pol->Pw;
    C[0] = weight(KW_ABSENT_W, Q[0]);
    C[1] = weight(KW_ABSENT_W, combine(1.0, Q[0], kThird, tA));
    C[2] = weight(KW_ABSENT_W, combine(1.0, Q[n], -kThird, tB));
    C[3] = weight(KW_ABSENT_W, Q[n]);
    for (int r = 0; r < 4; ++r) {
        start->knt->U[r] = 0.0;
        start->knt->U[4 + r] = 1.0;
    }
    v[0] = u[0];
    v[n] = u[n];
    for (long i = 1; i < n; ++i) v[i] = (u[i - 1] + u[i] + u[i + 1]) * kThird;
    KnotVector X{0, nullptr};
    if (knots == 1) {
        // w[2n] would be the end knot v[n]: it is not a new knot, so it is not formed.
        w[0] = v[0];
        for (long i = 1; i <= n; ++i) {
            w[2 * i - 1] = 0.5 * (v[i - 1] + v[i]);
            if (i < n) w[2 * i] = v[i];
        }
        X.m = 2 * n - 2;
        X.U = w + 1;
    } else {
        X.m = n - 2;
        X.U = v + 1;
    }
    return N_toocrf(start, &X, start, local, local);
}

// Start method 2: the least-squares cubic with 2n + 1 control points
// through a polyline of the local cubic interpolant, holding the end
// tangents.
short polyline_start(Point *Q, long n, Point tA, Point tB, Curve *start, AllocationStack *local) {
    Curve D;
    U_inicur(&D);
    if (N_fitclt(Q, n, &tA, &tB, 1, &D, local)) return 1;
    Point *P = nullptr;
    double *t = nullptr;
    long k = 0;
    if (N_gprcla(&D, kPolylineTol, KW_TOL_RELATIVE, 3, &P, &t, &k, local)) return 1;
    KnotVector *shared = nullptr;
    return N_fitcak(P, k, t, &tA, &tB, 1, &shared, 1.0, 2 * n, 3, start, local, local);
}

}  // namespace

extern "C" {

short N_fitcis(Point *Q, long n, Point *Ts, Point *Te, long steps, short knots, short rule,
               short method, Curve *out, AllocationStack *stack) {
    if (n < 1) return fail(KW_ERR_ARGUMENT, kName);
    if (n == 1) return two_points(Q, Ts, Te, out, stack);
    if ((!Ts || !Te) && (rule < 1 || rule > 3)) return fail(KW_ERR_OPTION, kName);
    if (method < 1 || method > 2) return fail(KW_ERR_OPTION, kName);
    if (method == 1 && (knots < 0 || knots > 1)) return fail(KW_ERR_OPTION, kName);
    LocalStack local;
    double *u = S_getr1d(n, local);
    double *v = u ? S_getr1d(n, local) : nullptr;
    double *w = v ? S_getr1d(2 * n - 1, local) : nullptr;
    Point *inner = w ? S_getp1d(n - 2, local) : nullptr;
    if (!inner) return 1;
    for (long i = 1; i < n; ++i) inner[i - 1] = Q[i];
    Point tA{0.0, 0.0, 0.0}, tB{0.0, 0.0, 0.0};
    if (Ts)
        tA = *Ts;
    else if (estimate_tangents(Q, n, rule, true, tA))
        return 1;
    if (Te)
        tB = *Te;
    else if (estimate_tangents(Q, n, rule, false, tB))
        return 1;
    Curve start;
    U_inicur(&start);
    const short bad = method == 1 ? hermite_start(Q, n, tA, tB, knots, u, v, w, &start, local)
                                  : polyline_start(Q, n, tA, tB, &start, local);
    if (bad) return 1;
    return N_shacin(&start, inner, n - 2, 1, 1, steps, out, stack);
}

}  // extern "C"
