// The shared chord, tangent and span rules of the local curve fits.
#include "construct/local_rules.h"

#include <cmath>

#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "core/overflow_guard.h"

namespace knotwork::detail {

// One point without the marker is enough to make the result 3-D; the marked points then take part
// with z = 0.
bool flat_copy(const Point *Q, long n, Point *P) {
    bool flat = true;
    for (long i = 0; i <= n; ++i) {
        P[i] = Q[i];
        if (is_absent_z(Q[i].z))
            P[i].z = 0.0;
        else
            flat = false;
    }
    return flat;
}

bool closed_points(const Point *P, long n) { return distance(P[0], P[n]) < MTOL; }

// Needs n >= 2, since both branches read D[3]. The outer chords build on the inner ones, so D[1]
// must be set before D[0] and D[n + 2] before D[n + 3]. Open chords (1,0), (1,1) extend backwards
// to (1,-1) and then (1,-2).
void chord_vectors(const Point *P, long n, bool closed, Point *D) {
    for (long i = 1; i <= n; ++i) D[i + 1] = difference(P[i], P[i - 1]);
    if (closed) {
        D[1] = D[n + 1];
        D[0] = D[n];
        D[n + 2] = D[2];
        D[n + 3] = D[3];
    } else {
        D[1] = combine(2.0, D[2], -1.0, D[3]);
        D[0] = combine(2.0, D[1], -1.0, D[2]);
        D[n + 2] = combine(2.0, D[n + 1], -1.0, D[n]);
        D[n + 3] = combine(2.0, D[n + 2], -1.0, D[n + 1]);
    }
}

// The extended chords are left out, so U[0], U[1], U[n + 2] and U[n + 3] stay unset and must not
// be read.
short unit_chords(const Point *D, long n, Point *U) {
    for (long i = 2; i <= n + 1; ++i) {
        double m;
        if (G_vecnor(D[i], &U[i], &m)) return 1;
    }
    return 0;
}

// T[i] blends the chord into P[i] with the chord out of it. The cross products measure the turn
// before and after the point: if the two chords before it are collinear, a1 = 0 and the tangent
// keeps the incoming direction. With a1 = 1 and a2 = 3, alpha is 0.25. The results are not unit
// vectors.
void five_point_tangents(const Point *D, long n, double flat_alpha, bool ratio_at_ltol,
                         Point *T) {
    for (long i = 0; i <= n; ++i) {
        const double a1 = length(cross(D[i], D[i + 1]));
        const double a2 = length(cross(D[i + 2], D[i + 3]));
        const double s = a1 + a2;
        const bool flat = s < LTOL || (!ratio_at_ltol && s == LTOL);
        const double alpha = flat ? flat_alpha : a1 / s;
        T[i] = combine(1.0 - alpha, D[i + 1], alpha, D[i + 2]);
    }
}

namespace {

// a / b after the overflow guard; error 11 under name when refused.
bool checked(double a, double b, double &out, const char *name) {
    if (M_chkfop(a, b, 4) != 0) {
        fail(KW_ERR_NUMERIC, name);
        return false;
    }
    out = a / b;
    return true;
}

}  // namespace

// Each interior tangent is the derivative at P[i] of the parabola through its two neighbours and
// itself. With da = 1 and db = 3, alpha = 0.25, so the chords get factors 0.75 and 0.25 / 3. The
// parameters stay in v afterwards.
short three_point_tangents(const Point *P, long n, short method, bool closed, const Point *D,
                           double *v, Point *T, const char *name) {
    if (N_fitcpa(const_cast<Point *>(P), n, KW_DATA_POINTS, method, v)) return 1;
    for (long i = 1; i < n; ++i) {
        const double da = v[i] - v[i - 1], db = v[i + 1] - v[i];
        double alpha, fa, fb;
        if (!checked(da, da + db, alpha, name) || !checked(1.0 - alpha, da, fa, name) ||
            !checked(alpha, db, fb, name))
            return 1;
        T[i] = combine(fa, D[i + 1], fb, D[i + 2]);
    }
    const double d1 = v[1] - v[0], dn = v[n] - v[n - 1];
    double f1, fn;
    if (closed) {
        if (!checked(1.0, 2.0 * d1, f1, name) || !checked(1.0, 2.0 * dn, fn, name)) return 1;
        T[0] = combine(f1, D[2], fn, D[n + 1]);
        T[n] = T[0];
    } else {
        // The end tangents continue the neighbouring parabola and use T[1] and T[n - 1], so the
        // interior loop must run first.
        if (!checked(2.0, d1, f1, name) || !checked(2.0, dn, fn, name)) return 1;
        T[0] = combine(f1, D[2], -1.0, T[1]);
        T[n] = combine(fn, D[n + 1], -1.0, T[n - 1]);
    }
    return 0;
}

// Later steps measure lengths along these tangents (split legs, half-circle radius, cubic inner
// points), so they rely on unit length.
short normalise_tangents(Point *T, long n) {
    for (long i = 0; i <= n; ++i)
        if (G_vecnip(&T[i])) return 1;
    return 0;
}

double conic_weight(const Point &P0, const Point &P1, const Point &P2) {
    const double h = 0.5 * distance(P0, P2);
    const double d1 = distance(P0, P1), d2 = distance(P2, P1);
    if (d1 == 0.0 && d2 == 0.0) return 1.0;  // all three coincide
    // s reaches 1 only if both legs are zero, which has already returned. With equal legs d the
    // weight is h / d, the circular arc value: ends (1,0), (0,1) and apex (1,1) give h = 0.7071, d
    // = 1 and weight 0.7071.
    const double s = 0.5 * (h / (h + d1) + h / (h + d2));
    return s / (1.0 - s);
}

short span_case(const Point *P, const Point *T, const Point *U, long i, long n, short corner,
                Point &X, SpanCase &kind) {
    Line L0, L1;
    G_makln2(&L0, P[i - 1], T[i - 1], 0);
    G_makln2(&L1, P[i], T[i], 0);
    double t1 = 0.0, t2 = 0.0;
    short found = 0;
    if (G_intlnl(L0, L1, &X, &t1, &t2, &found)) return 1;
    if (found) {
        // One conic fits only if the apex lies ahead of the start and behind the end along the
        // tangents. This test comes first, so a tiny t1 or t2 of the right sign still gives a
        // conic.
        if (t1 > 0.0 && t2 < 0.0)
            kind = SpanCase::Conic;
        else if ((std::fabs(t1) < LTOL || std::fabs(t2) < LTOL) && corner == 1)
            kind = SpanCase::Straight;
        else
            kind = SpanCase::Split;
        return 0;
    }
    // Without an intersection, a chord that leaves the tangent direction means an S shape if the
    // tangents agree in sense, or a half turn if they oppose.
    const double c = length(cross(T[i - 1], U[i + 1]));
    if (c > LTOL) {
        // The test i == n must stay first, because T[n + 1] and U[n + 2] hold no values. P[i] is
        // dropped only if the next tangent and the next chord also keep the direction.
        kind = dot(T[i - 1], T[i]) > 0.0 ? SpanCase::Split : SpanCase::HalfCircle;
    } else if (i == n || length(cross(T[i], T[i + 1])) > LTOL) {
        kind = SpanCase::Run;
    } else {
        kind = length(cross(U[i + 1], U[i + 2])) < LTOL ? SpanCase::Removed : SpanCase::Run;
    }
    return 0;
}

// Dropping U[i + 1] leaves the following chord's direction for the merged span, which span_case
// found parallel within LTOL. D is not shifted, so the tangents must be complete before this.
void remove_point(Point *P, Point *T, Point *U, long i, long &n) {
    for (long m = i; m < n; ++m) {
        P[m] = P[m + 1];
        T[m] = T[m + 1];
        U[m + 1] = U[m + 2];
    }
    --n;
}

void append_span(SpanCase kind, const Point &A0, const Point &A1, const Point &T0,
                 const Point &T1, const Point &U, const Point &X, bool rational, ControlPoint *C,
                 long &k, Point *E, long &j) {
    // k is the highest index in use, and the span's start point is already there from the previous
    // span. Parabolic chains drop the weight passed in.
    auto put = [&](const Point &Y, double w) { C[++k] = weight(rational ? w : KW_ABSENT_W, Y); };
    auto end = [&](const Point &Y) {
        if (E) E[++j] = Y;
    };
    switch (kind) {
    case SpanCase::Conic:
        put(X, conic_weight(A0, X, A1));
        put(A1, 1.0);
        end(A1);
        return;
    case SpanCase::Straight:
    case SpanCase::Run:
        put(midpoint(A0, A1), 1.0);
        put(A1, 1.0);
        end(A1);
        return;
    case SpanCase::Split: {
        // e1, e2 were checked by split_legs; here they are formed again.
        double e1 = 0.0, e2 = 0.0;
        split_legs(A0, A1, T0, T1, U, rational, nullptr, e1, e2);
        // M divides A..B in the ratio e1 : e2, so both pieces share the tangent line A-B at M.
        // With e1 = 1 and e2 = 3, M = 0.75 A + 0.25 B.
        const double a = e1 / (e1 + e2);
        const Point A = combine(1.0, A0, e1, T0);
        const Point B = combine(1.0, A1, -e2, T1);
        const Point M = combine(1.0 - a, A, a, B);
        put(A, conic_weight(A0, A, M));
        put(M, 1.0);
        put(B, conic_weight(M, B, A1));
        put(A1, 1.0);
        end(M);
        end(A1);
        return;
    }
    // Two quarter arcs, each with middle weight cos 45 degrees. From (0,0) to (2,0) with T0 =
    // (0,1), r = 1 and the points added are (0,1), (1,1), (2,1), (2,0).
    case SpanCase::HalfCircle: {
        const Point M = midpoint(A0, A1);
        const double r = distance(A0, M);
        const double w = 0.5 * std::sqrt(2.0);
        const Point Mp = combine(1.0, M, r, T0);
        put(combine(1.0, A0, r, T0), w);
        put(Mp, 1.0);
        put(combine(1.0, A1, r, T0), w);
        put(A1, 1.0);
        end(Mp);
        end(A1);
        return;
    }
    case SpanCase::Removed:
        return;
    }
}

// The conic denominators are at least 1 and need no guard. The parabolic ones vanish when both
// tangents are perpendicular to the chord; e1 and e2 are then left unset.
bool split_legs(const Point &A0, const Point &A1, const Point &T0, const Point &T1,
                const Point &U, bool rational, const char *name, double &e1, double &e2) {
    const double d = distance(A0, A1);
    const double c1 = std::fabs(dot(T0, U));
    const double c2 = std::fabs(dot(T1, U));
    if (rational) {
        e1 = 0.25 * d / (1.0 + kSplitAlfa * c2 + (1.0 - kSplitAlfa) * c1);
        e2 = 0.25 * d / (1.0 + kSplitAlfa * c1 + (1.0 - kSplitAlfa) * c2);
        return true;
    }
    const double den1 = kSplitAlfa * c2 + (1.0 - kSplitAlfa) * c1;
    const double den2 = kSplitAlfa * c1 + (1.0 - kSplitAlfa) * c2;
    if (division_unsafe(0.125 * d, den1) || division_unsafe(0.125 * d, den2)) {
        if (name) fail(KW_ERR_NUMERIC, name);
        return false;
    }
    e1 = 0.125 * d / den1;
    e2 = 0.125 * d / den2;
    return true;
}

short span_chain(Point *P, Point *T, Point *U, long &n, short corner, bool rational,
                 const char *name, ControlPoint *C, long &k, Point *E, long &j) {
    k = 0;
    j = 0;
    C[0] = weight(rational ? 1.0 : KW_ABSENT_W, P[0]);
    E[0] = P[0];
    long i = 1;
    while (i <= n) {
        Point X{0.0, 0.0, 0.0};
        SpanCase kind;
        if (span_case(P, T, U, i, n, corner, X, kind)) return 1;
        // i does not advance, so the same start point is classified again with the next point as
        // its end.
        if (kind == SpanCase::Removed) {
            remove_point(P, T, U, i, n);
            continue;
        }
        double e1, e2;
        if (kind == SpanCase::Split &&
            !split_legs(P[i - 1], P[i], T[i - 1], T[i], U[i + 1], rational, name, e1, e2))
            return 1;
        append_span(kind, P[i - 1], P[i], T[i - 1], T[i], U[i + 1], X, rational, C, k, E, j);
        ++i;
    }
    return 0;
}

// Expects v scaled to 0..1, as v[0] and v[j] are not read. For j = 2 and v[1] = 0.4 the knots are
// 0,0,0,0.4,0.4,1,1,1, top index 2j + 3.
void double_knots(const double *v, long j, double *U) {
    long m = 0;
    for (int r = 0; r < 3; ++r) U[m++] = 0.0;
    for (long r = 1; r < j; ++r) {
        U[m++] = v[r];
        U[m++] = v[r];
    }
    for (int r = 0; r < 3; ++r) U[m++] = 1.0;
}

// N must be even, two control points per arc. The parameters come from the arc ends with their
// weights divided out.
short arc_end_knots(Curve *out, long N, short method, AllocationStack *local) {
    const long A = N / 2;
    Point *ends = S_getp1d(A, local);
    double *t = ends ? S_getr1d(A, local) : nullptr;
    if (!t) return 1;
    for (long j = 0; j <= A; ++j) ends[j] = euclid(out->pol->Pw[2 * j]);
    if (N_fitcpa(ends, A, KW_DATA_POINTS, method, t)) return 1;
    double_knots(t, A, out->knt->U);
    U_defcur(out, N, 2, N + 3);
    return 0;
}

}  // namespace knotwork::detail
