// Tangent-continuous chains of circular arcs in the xy plane: the biarc
// between two points with tangent directions (with its straight, U-turn,
// double-turn and split configurations), the three weighted control points
// of one arc from its isosceles control triangle, and the local arc-chain
// interpolation of a point sequence.
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kBiarcName = "N_FITBIA";
// A planar chain nests at most two splits and ends at index 12.
constexpr int kMaxSplits = 2;

inline double cross_z(const Point &a, const Point &b) { return a.x * b.y - a.y * b.x; }

void arc(ControlPoint *out, long at, const Point &A, const Point &B, const Point &E) {
    L_circpt(out + at, A, B, E);
}

// The chain from P0 along T0 to P1 along T1 into out[0..*last]; base is
// out's index in the whole chain (its room ends at 12), splits the number
// of splits around this call.
short biarc(ControlPoint *out, long *last, long base, int splits, Point P0, Point T0, Point P1,
            Point T1) {
    using namespace knotwork::detail;
    Point d;
    double L;
    if (G_vecnor(difference(P1, P0), &d, &L)) return 1;
    const Point M = combine(0.5, P0, 0.5, P1);
    if (G_vecnip(&T0) || G_vecnip(&T1)) return 1;
    auto room = [&](long top) { return base + top <= 12; };
    auto split = [&](const Point &X, const Point &N) -> short {
        if (splits >= kMaxSplits) return fail(KW_ERR_ARGUMENT, kBiarcName);
        long k1 = 0, k2 = 0;
        if (biarc(out, &k1, base, splits + 1, P0, T0, X, N)) return 1;
        if (biarc(out + k1, &k2, base + k1, splits + 1, X, N, P1, T1)) return 1;
        *last = k1 + k2;
        return 0;
    };
    auto straight = [&]() -> short {
        if (!room(2)) return fail(KW_ERR_ARGUMENT, kBiarcName);
        out[0] = weight(1.0, P0);
        out[1] = weight(1.0, M);
        out[2] = weight(1.0, P1);
        *last = 2;
        return 0;
    };
    if (std::fabs(cross_z(T0, T1)) < LTOL) {
        if (std::fabs(cross_z(T0, d)) < LTOL) {
            const Point Q0 = combine(1.0, P0, 0.5 * L, T0);
            const Point Q1 = combine(1.0, P1, -0.5 * L, T1);
            if (distance(Q0, Q1) < MTOL) return straight();
            Point N{-d.y, d.x, 0.0};
            if (dot(d, T0) < 0.0 && dot(d, T1) > 0.0) N = Point{d.y, -d.x, 0.0};
            const Point X = combine(1.0, M, 0.5 * L, Point{-d.y, d.x, 0.0});
            return split(X, N);
        }
        if (dot(T0, T1) < 0.0) {
            if (!room(4)) return fail(KW_ERR_ARGUMENT, kBiarcName);
            const Point R = combine(1.0, M, 0.5 * L, T0);
            arc(out, 0, P0, combine(1.0, P0, 0.5 * L, T0), R);
            arc(out, 2, R, combine(1.0, P1, -0.5 * L, T1), P1);
            *last = 4;
            return 0;
        }
        if (!room(8)) return fail(KW_ERR_ARGUMENT, kBiarcName);
        const double q = 0.25 * L;
        const Point R1 = combine(1.0, midpoint(P0, M), q, T0);
        const Point R2 = combine(1.0, midpoint(M, P1), -q, T1);
        arc(out, 0, P0, combine(1.0, P0, q, T0), R1);
        arc(out, 2, R1, combine(1.0, M, q, T0), M);
        arc(out, 4, M, combine(1.0, M, -q, T1), R2);
        arc(out, 6, R2, combine(1.0, P1, -q, T1), P1);
        *last = 8;
        return 0;
    }
    const Point S = combine(1.0, T0, 1.0, T1);
    if (std::fabs(dot(S, d)) < LTOL) return split(M, Point{-S.x, -S.y, -S.z});
    const Point v = difference(P0, P1);
    const double a = 2.0 * (dot(T0, T1) - 1.0);
    const double b = 2.0 * (dot(v, T0) + dot(v, T1));
    const double c = dot(v, v);
    // The positive root (-b - sqrt(b^2 - 4ac)) / 2a, written as 2c / (-b + sqrt(...)):
    // the same value without the cancellation of a near 0 (tangents close to
    // parallel), where the first form gives 0 / 0.
    const double alpha = 2.0 * c / (-b + std::sqrt(b * b - 4.0 * a * c));
    const Point Q0 = combine(1.0, P0, alpha, T0);
    const Point Q1 = combine(1.0, P1, -alpha, T1);
    const Point J = midpoint(Q0, Q1);
    double e0, e1, e2;
    if (G_dispab(Q0, P0, P1, &e0) || G_dispab(Q1, P0, P1, &e1) || G_dispab(J, P0, P1, &e2))
        return 1;
    if (e0 < MTOL && e1 < MTOL && e2 < MTOL) return straight();
    if (!room(4)) return fail(KW_ERR_ARGUMENT, kBiarcName);
    arc(out, 0, P0, Q0, J);
    arc(out, 2, J, Q1, P1);
    *last = 4;
    return 0;
}

}  // namespace

extern "C" {

void L_circpt(ControlPoint out[3], Point A, Point B, Point E) {
    using knotwork::detail::distance;
    const double w = (0.5 * distance(A, E)) / (0.5 * (distance(A, B) + distance(B, E)));
    A_weight(1.0, A, &out[0]);
    A_weight(w, B, &out[1]);
    A_weight(1.0, E, &out[2]);
}

short N_fitbia(ControlPoint *out, long *last, Point P0, Point T0, Point P1, Point T1) {
    LocalStack local;  // the frame of a call; nothing is allocated on it
    long k = 0;
    if (biarc(out, &k, 0, 0, P0, T0, P1, T1)) return 1;
    *last = k;
    return 0;
}

short N_fitcir(Point *Q, long n, short method, short option, Curve *out,
               AllocationStack *stack) {
    using namespace knotwork::detail;
    static const char *const name = "N_FITCIR";
    if (n < 2) return fail(KW_ERR_ARGUMENT, name);
    const bool empty = U_iscurn(out) != 0;
    LocalStack local;
    Point *W = S_getp1d(n, local);
    Point *D = W ? S_getp1d(n + 3, local) : nullptr;
    Point *U = D ? S_getp1d(n + 3, local) : nullptr;
    Point *T = U ? S_getp1d(n, local) : nullptr;
    double *v = T ? S_getr1d(n, local) : nullptr;
    if (!v) return 1;
    if (U_curchk(out, 16 * n, 2, 16 * n + 3, name, stack)) return 1;
    const bool flat = flat_copy(Q, n, W);
    const bool closed = closed_points(W, n);
    chord_vectors(W, n, closed, D);
    if (unit_chords(D, n, U)) return 1;
    if (option == 2) {
        five_point_tangents(D, n, 0.5, true, T);
    } else if (option == 1) {
        if (three_point_tangents(W, n, method, closed, D, v, T, name)) return 1;
    } else {
        return fail(KW_ERR_OPTION, name);
    }
    if (normalise_tangents(T, n)) return 1;
    ControlPoint *C = out->pol->Pw;
    long N = 0;
    for (long i = 1; i <= n;) {
        if (i < n && std::fabs(cross_z(U[i + 1], T[i - 1])) < LTOL &&
            std::fabs(cross_z(U[i + 1], T[i])) < LTOL &&
            std::fabs(cross_z(U[i + 2], T[i])) < LTOL &&
            std::fabs(cross_z(U[i + 2], T[i + 1])) < LTOL) {
            remove_point(W, T, U, i, n);
            continue;
        }
        long k = 0;
        if (N_fitbia(C + N, &k, W[i - 1], T[i - 1], W[i], T[i])) return 1;
        N += k;
        ++i;
    }
    // Arc-end points and their parameters, sized by the chain built.
    if (arc_end_knots(out, N, method, local)) return 1;
    if (flat) U_cur3t2(out);
    return empty ? U_curcmp(out, stack) : 0;
}

}  // extern "C"
