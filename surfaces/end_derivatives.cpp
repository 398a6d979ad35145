// Prescribed end derivatives of a curve by moving its second and its
// second-to-last control point, with a knot inserted near an end first
// when the move would turn that control point by more than a limit angle.

#include <cmath>

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::is_absent_z;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

const char *const kName = "N_ASCACB";

// A non-rational control point taken as a vector (z = 0 when 2-D).
Point vector_of(const ControlPoint &P) {
    return Point{P.wx, P.wy, is_absent_z(P.wz) ? 0.0 : P.wz};
}

double norm(Point P) { return std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z); }

Point add(Point A, double s, Point B) { return Point{A.x + s * B.x, A.y + s * B.y, A.z + s * B.z}; }

// The non-rational control point at P, 2-D when `like` is.
ControlPoint as_control(Point P, const ControlPoint &like) {
    return ControlPoint{P.x, P.y, is_absent_z(like.wz) ? KW_ABSENT_Z : P.z, KW_ABSENT_W};
}

// Control points 1 and n - 1 of C set so that the end derivatives are T0
// and T1, from C's own end spans.
void set_inner_points(Curve *C, Point T0, Point T1) {
    const long n = C->pol->n;
    const short p = C->p;
    const double *U = C->knt->U;
    ControlPoint *P = C->pol->Pw;
    const double h0 = U[p + 1] - U[p], h1 = U[n + 1] - U[n];
    const Point Q1 = add(vector_of(P[0]), h0 / p, T0);
    const Point Qn1 = add(vector_of(P[n]), -h1 / p, T1);
    P[1] = as_control(Q1, P[1]);
    P[n - 1] = as_control(Qn1, P[n - 1]);
}

// out = a copy of the sizes, control points and knots of C.
short copy_into(Curve *C, Curve *out, AllocationStack *stack) {
    if (U_curchk(out, C->pol->n, C->p, C->knt->m, kName, stack) != 0) return 1;
    for (long i = 0; i <= C->pol->n; ++i) out->pol->Pw[i] = C->pol->Pw[i];
    for (long k = 0; k <= C->knt->m; ++k) out->knt->U[k] = C->knt->U[k];
    return 0;
}

// The distance of the insertion knot from its end: s p |P| / (|T - K'| + s |K'|).
double insertion_distance(double s, short p, Point P, Point T, Point dK) {
    return s * p * norm(P) / (norm(add(T, -1.0, dK)) + s * norm(dK));
}

}  // namespace

extern "C" {

short N_ascacb(Curve *K, double limit, Curve *out, AllocationStack *stack, Point T0, Point T1) {
    if (coons::is_rational_curve(K)) return fail(KW_ERR_ARGUMENT, kName);
    // Control points 1 and n - 1 must be inner points.
    if (K->pol->n < 2) return fail(KW_ERR_ARGUMENT, kName);
    T0 = coons::solid(T0);
    T1 = coons::solid(T1);
    LocalStack own;
    bool split = false;
    for (;;) {
        const long n = K->pol->n, m = K->knt->m;
        const short p = K->p;
        const double *U = K->knt->U;
        const ControlPoint *P = K->pol->Pw;
        const double h0 = U[p + 1] - U[p], h1 = U[n + 1] - U[n];
        const Point P0 = vector_of(P[0]), Pn = vector_of(P[n]);
        const Point Q1 = add(P0, h0 / p, T0), Qn1 = add(Pn, -h1 / p, T1);
        double turn0 = 0, turn1 = 0;
        if (G_vecang(vector_of(P[1]), Q1, &turn0) != 0) return 1;
        if (G_vecang(vector_of(P[n - 1]), Qn1, &turn1) != 0) return 1;
        const bool at_start = turn0 > limit, at_end = turn1 > limit;
        if (!at_start && !at_end) {
            if (out != K && copy_into(K, out, stack) != 0) return 1;
            set_inner_points(out, T0, T1);
            return 0;
        }
        const double s = std::sin(limit * 3.14159265358979323846 / 180.0);
        double k0 = 0, k1 = 0;
        if (at_start) {
            Point D[2];
            if (N_curder(K, U[0], 1, 1, D) != 0) return 1;
            k0 = U[p] + insertion_distance(s, p, P0, T0, coons::solid(D[1]));
            if (k0 > U[p + 1]) return fail(KW_ERR_KNOTS, kName);
        }
        if (at_end) {
            Point D[2];
            if (N_curder(K, U[m], 1, 1, D) != 0) return 1;
            k1 = U[n + 1] - insertion_distance(s, p, Pn, T1, coons::solid(D[1]));
            if (k1 < U[n]) return fail(KW_ERR_KNOTS, kName);
        }
        if (!split && n == p && at_start && at_end && k1 - k0 < 0.25 * (U[p + 1] - U[p])) {
            // One short segment: split it first so that each end knot has
            // a span of its own.
            if (N_toocki(K, U[p] + 0.5 * (U[p + 1] - U[p]), 1, K, stack, stack) != 0) return 1;
            split = true;
            continue;
        }
        split = false;
        double knots[2];
        KnotVector X{-1, knots};
        if (at_start) knots[++X.m] = k0;
        if (at_end) knots[++X.m] = k1;
        if (out == K) {
            if (N_toocrf(K, &X, K, stack, stack) != 0) return 1;
        } else {
            Curve R;
            U_inicur(&R);
            if (N_toocrf(K, &X, &R, stack, own) != 0) return 1;
            if (copy_into(&R, out, stack) != 0) return 1;
        }
        set_inner_points(out, T0, T1);
        return 0;
    }
}

}  // extern "C"
