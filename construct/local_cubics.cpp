// Local C1 cubic interpolation of a point sequence: one cubic Bezier
// segment per interval, its inner control points on the end tangents at the
// distance that makes the parametric speed equal at its start, middle and
// end; the segments joined at double knots spaced by that speed.
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

short local_cubic(const Point *Q, long n, const Point *Ts, const Point *Te, short option,
                  Curve *out, AllocationStack *stack, const char *name) {
    using namespace knotwork::detail;
    // At least two chords are needed: the open-end extension of the chords reads D[3], which is
    // only filled from n = 2 on.
    if (n < 2) return fail(KW_ERR_ARGUMENT, name);
    if (U_curchk(out, 2 * n + 1, 3, 2 * n + 5, name, stack)) return 1;
    LocalStack local;
    Point *P = S_getp1d(n, local);
    Point *D = P ? S_getp1d(n + 3, local) : nullptr;
    Point *T = D ? S_getp1d(n, local) : nullptr;
    double *u = T ? S_getr1d(n, local) : nullptr;
    if (!u) return 1;
    const bool flat = flat_copy(Q, n, P);
    const bool closed = closed_points(P, n);
    chord_vectors(P, n, closed, D);
    if (option == 2) {
        five_point_tangents(D, n, 0.5, false, T);
    } else if (option == 1) {
        if (three_point_tangents(P, n, KW_PARAM_CHORD, closed, D, u, T, name)) return 1;
    } else {
        return fail(KW_ERR_OPTION, name);
    }
    // Given end tangents replace those of the rule before normalising, so their direction counts
    // but not their length.
    if (Ts) T[0] = *Ts;
    if (Te) T[n] = *Te;
    if (normalise_tangents(T, n)) return 1;
    ControlPoint *C = out->pol->Pw;
    C[0] = weight(KW_ABSENT_W, P[0]);
    u[0] = 0.0;
    for (long k = 1; k <= n; ++k) {
        const Point &A = P[k - 1], &E = P[k];
        const Point d = difference(E, A);
        const Point s = combine(1.0, T[k - 1], 1.0, T[k]);
        // With unit tangents the speed at both ends is L and the middle velocity is 1.5 d - (L/4)
        // s. Setting its length to L gives (16 - s.s) L^2 + 12 (d.s) L - 36 d.d = 0. For a
        // straight span of length 1, s.s = 4 and d.s = 2, so a = 12, b = 24, c = -36, root = 48
        // and L = 1.
        const double a = 16.0 - dot(s, s), b = 12.0 * dot(d, s), c = -36.0 * dot(d, d);
        const double disc = b * b - 4.0 * a * c;
        if (disc < 0.0) return fail(KW_ERR_NUMERIC, name);
        const double root = std::sqrt(disc);
        double L;
        if (!guarded_divide(-b + root, 2.0 * a, L, name)) return 1;
        if (L < 0.0 && !guarded_divide(-b - root, 2.0 * a, L, name)) return 1;
        // An interior P[k] is not stored as a control point; it lies on the leg from C[2k] to C[2k
        // + 1], which the double knot makes the curve meet there.
        C[2 * k - 1] = weight(KW_ABSENT_W, combine(1.0, A, L / 3.0, T[k - 1]));
        C[2 * k] = weight(KW_ABSENT_W, combine(1.0, E, -L / 3.0, T[k]));
        u[k] = u[k - 1] + L;
    }
    C[2 * n + 1] = weight(KW_ABSENT_W, P[n]);
    double *U = out->knt->U;
    long m = 0;
    for (int r = 0; r < 4; ++r) U[m++] = 0.0;
    // Knot intervals proportional to L give equal speed on both sides of a join. For n = 2 this
    // makes 4 + 2 + 4 = 10 knots, top index 2n + 5 = 9.
    for (long k = 1; k < n; ++k) U[m] = U[m + 1] = u[k] / u[n], m += 2;
    for (int r = 0; r < 4; ++r) U[m++] = 1.0;
    if (flat) U_cur3t2(out);
    return 0;
}

}  // namespace

extern "C" {

short N_fitclc(Point *Q, long n, short option, Curve *out, AllocationStack *stack) {
    return local_cubic(Q, n, nullptr, nullptr, option, out, stack, "N_FITCLC");
}

short N_fitclt(Point *Q, long n, Point *Ts, Point *Te, short option, Curve *out,
               AllocationStack *stack) {
    return local_cubic(Q, n, Ts, Te, option, out, stack, "N_FITCLT");
}

}  // extern "C"
