// Local approximation of point sequences within a distance tolerance by
// chains of conic segments and of cubic Bezier pieces. One walk serves
// both: from the first point, each piece is made as long as allowed, its
// end found by bisection between a trial that fits and one that does not;
// the piece routines build and test one trial and answer with a count of
// control points written (0: no fit).
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "core/overflow_guard.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Relative distance and cosine tolerances of the point inversions of the pieces.
constexpr double kTop = 1e-4;
constexpr double kToc = 1e-6;
// Newton tolerance of the inverse blend of the twisted cubic pieces.
constexpr double kNewtonTol = 1e-5;

// The blend 1 - 3t^2 + 2t^3, lowest power first; its first entry is set to
// 1 - J at every inverse solve and keeps the last value.
double blend_coefficients[4] = {1.0, 0.0, -3.0, 2.0};

// G[i] = the t in [0, 1] with 1 - 3t^2 + 2t^3 = i / 100, the start values of
// the inverse blend, computed once by bisection.
const double *inverse_blend_table() {
    static double G[101];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i <= 100; ++i) {
            const double y = i / 100.0;
            double lo = 0.0, hi = 1.0;  // the blend decreases from 1 to 0 on [0, 1]
            for (int it = 0; it < 60; ++it) {
                const double t = 0.5 * (lo + hi);
                (1.0 - 3.0 * t * t + 2.0 * t * t * t > y ? lo : hi) = t;
            }
            G[i] = 0.5 * (lo + hi);
        }
        G[0] = 1.0;
        G[100] = 0.0;
        ready = true;
    }
    return G;
}

// The diagonal of the bounding box of Q[s..e].
double extent(const Point *Q, long s, long e) {
    Point lo = Q[s], hi = Q[s];
    for (long i = s + 1; i <= e; ++i) {
        lo = Point{std::fmin(lo.x, Q[i].x), std::fmin(lo.y, Q[i].y), std::fmin(lo.z, Q[i].z)};
        hi = Point{std::fmax(hi.x, Q[i].x), std::fmax(hi.y, Q[i].y), std::fmax(hi.z, Q[i].z)};
    }
    return knotwork::detail::distance(lo, hi);
}

// a / b into out when the guard allows it; no error is recorded (a refused
// division means the trial does not fit).
bool try_divide(double a, double b, double &out) {
    if (M_chkfop(a, b, 4) != 0) return false;
    out = a / b;
    return true;
}

// Every inner point Q[s+1..e-1] projects onto the segment Q[s]Q[e] within
// tol. Status 1 only on an error of the projection.
short on_chord(const Point *Q, long s, long e, double tol, bool &ok) {
    Line L;
    G_makln1(&L, Q[s], Q[e], 1);
    ok = true;
    for (long p = s + 1; p < e; ++p) {
        Point foot;
        double t;
        short found = 0;
        if (G_prjpln(L, Q[p], &foot, &t, &found)) return 1;
        if (!found || knotwork::detail::distance(foot, Q[p]) > tol) {
            ok = false;
            return 0;
        }
    }
    return 0;
}

// Every inner point lies within tol of its nearest point on the trial
// curve, found by inversion from u[p - s - 1]. A failed inversion is no fit
// (its error stays recorded).
bool inner_points_fit(Curve *trial, const Point *Q, long s, long e, const double *u, double eps1,
                      double toc, double tol) {
    for (long p = s + 1; p < e; ++p) {
        double uf;
        Point foot;
        if (N_gprpin(trial, u[p - s - 1], eps1, toc, &uf, &foot, Q[p])) return false;
        if (knotwork::detail::distance(foot, Q[p]) > tol) return false;
    }
    return true;
}

// The shared walk: pieces from s = 0 onwards, the end of each found by the
// lo/hi/bad bisection from the first candidate. piece(s, e, count) tries
// one piece; done(s, e, count) takes the accepted one. A start from which no
// trial fits gives error 14 under name.
template <class Piece, class Done>
short walk(long n, long maxstep, bool closed, const char *name, Piece &&piece, Done &&done) {
    long s = 0;
    bool first = closed;
    while (s < n) {
        long e = s + maxstep < n ? s + maxstep : n;
        if (maxstep >= n && first) e = n / 2;
        long lo = s, hi = e, bad = e, kept = 0;
        while (lo != hi) {
            long count = 0;
            if (piece(s, hi, count)) return 1;
            if (count > 0) {
                lo = hi;
                kept = count;
            } else {
                bad = hi;
            }
            hi = (lo + bad) / 2;
        }
        if (lo == s) return fail(KW_ERR_ARGUMENT, name);
        done(s, hi, kept);
        s = hi;
        first = false;
    }
    return 0;
}

// Checks and tangents shared by both drivers: the working copy P of Q (a
// z marker read as 0), the closed test, and T (the caller's, or estimated
// into Tw by the five-point rule with the plain fallback, normalised).
struct WalkData {
    Point *P = nullptr;
    const Point *T = nullptr;
    bool closed = false, flat = false;
};

short prepare_walk(Point *Q, long n, Point *T, short tangents, long maxstep, const char *name,
                   AllocationStack *local, WalkData &w) {
    using namespace knotwork::detail;
    const bool estimate = tangents == 1;
    if (n < 1 || maxstep < 1 || (!estimate && !T)) return fail(KW_ERR_ARGUMENT, name);
    w.P = S_getp1d(n, local);
    if (!w.P) return 1;
    w.flat = flat_copy(Q, n, w.P);
    w.closed = closed_points(w.P, n);
    if (n < 2 && (estimate || w.closed)) return fail(KW_ERR_ARGUMENT, name);
    if (!estimate) {
        w.T = T;
        return 0;
    }
    Point *D = S_getp1d(n + 3, local);
    Point *Tw = D ? S_getp1d(n, local) : nullptr;
    if (!Tw) return 1;
    chord_vectors(w.P, n, w.closed, D);
    five_point_tangents(D, n, 0.5, false, Tw);
    if (normalise_tangents(Tw, n)) return 1;
    w.T = Tw;
    return 0;
}

}  // namespace

extern "C" {

short N_fitlqa(Point *Q, long s, long e, double tol, double top, double toc, ControlPoint *out,
               long *count, Point Ts, Point Te) {
    using namespace knotwork::detail;
    if (s >= e) return fail(KW_ERR_ARGUMENT, "N_FITLQA");
    *count = 0;
    Point U;
    double L;
    if (G_vecnor(difference(Q[e], Q[s]), &U, &L)) return 1;
    const double eps1 = top * extent(Q, s, e);
    Line Ls, Le;
    G_makln2(&Ls, Q[s], Ts, 0);
    G_makln2(&Le, Q[e], Te, 0);
    Point X{0.0, 0.0, 0.0};
    double t1 = 0.0, t2 = 0.0;
    short found = 0;
    if (G_intlnl(Ls, Le, &X, &t1, &t2, &found)) return 1;
    const double cross_s = length(cross(Ts, U));
    if (e - s == 1) {
        SpanCase kind;
        if (found)
            kind = t1 > 0.0 && t2 < 0.0 ? SpanCase::Conic : SpanCase::Split;
        else if (cross_s > LTOL)
            kind = dot(Ts, Te) > 0.0 ? SpanCase::Split : SpanCase::HalfCircle;
        else
            kind = SpanCase::Straight;
        double e1, e2;
        if (kind == SpanCase::Split) split_legs(Q[s], Q[e], Ts, Te, U, true, nullptr, e1, e2);
        ControlPoint C[5];
        C[0] = weight(1.0, Q[s]);
        long k = 0, j = 0;
        append_span(kind, Q[s], Q[e], Ts, Te, U, X, true, C, k, nullptr, j);
        for (long i = 0; i <= k; ++i) out[i] = C[i];
        *count = k;
        return 0;
    }
    out[0] = weight(1.0, Q[s]);
    if (!found) {
        if (cross_s > LTOL) return 0;
        bool ok = false;
        if (on_chord(Q, s, e, tol, ok)) return 1;
        if (!ok) return 0;
        out[1] = weight(1.0, midpoint(Q[s], Q[e]));
        out[2] = weight(1.0, Q[e]);
        *count = 2;
        return 0;
    }
    LocalStack local;
    double *u = S_getr1d(e - s, local);
    if (!u) return 1;
    Line chord;
    G_makln1(&chord, Q[s], Q[e], 1);
    double S = 0.0;
    for (long p = s + 1; p < e; ++p) {
        Line ray;
        G_makln1(&ray, X, Q[p], 0);
        Point Y;
        double a, b;
        short met = 0;
        if (G_intlnl(chord, ray, &Y, &a, &b, &met)) return 1;
        if (!met) return 0;
        double q, num_over_den;
        if (!try_divide(a, 1.0 - a, q) || q < 0.0) return 0;
        const double g = std::sqrt(q);
        const double up = g / (1.0 + g);
        u[p - s - 1] = up;
        const Point V1 = difference(Q[p], Q[s]), V2 = difference(Q[p], Q[e]),
                    V3 = difference(X, Q[p]);
        const double num = (1.0 - up) * (1.0 - up) * dot(V1, V3) + up * up * dot(V2, V3);
        const double den = 2.0 * up * (1.0 - up) * dot(V3, V3);
        if (!try_divide(num, den, num_over_den) || num_over_den < 0.0) return 0;
        S += num_over_den / (1.0 + num_over_den);
    }
    const double m = S / static_cast<double>(e - s - 1);
    double w;
    if (!try_divide(m, 1.0 - m, w) || w < WMIN || w > WMAX) return 0;
    ControlPoint C[3] = {weight(1.0, Q[s]), weight(w, X), weight(1.0, Q[e])};
    double K[6] = {0, 0, 0, 1, 1, 1};
    Curve trial;
    U_inicur(&trial);
    if (U_makcu2(&trial, C, 2, 2, K, 5, local)) return 1;
    if (!inner_points_fit(&trial, Q, s, e, u, eps1, toc, tol)) return 0;
    for (int i = 0; i < 3; ++i) out[i] = C[i];
    *count = 2;
    return 0;
}

short N_fitcqa(Point *Q, long n, Point *T, short tangents, long maxstep, double tol, Curve *out,
               AllocationStack *stack) {
    static const char *const name = "N_FITCQA";
    LocalStack local;
    WalkData w;
    if (prepare_walk(Q, n, T, tangents, maxstep, name, local, w)) return 1;
    const bool empty = U_iscurn(out) != 0;
    if (U_curchk(out, 4 * n, 2, 4 * n + 3, name, stack)) return 1;
    ControlPoint *C = out->pol->Pw;
    long k = 0;
    auto piece = [&](long s, long e, long &count) {
        return N_fitlqa(w.P, s, e, tol, kTop, kToc, C + k, &count, w.T[s], w.T[e]);
    };
    auto done = [&](long, long, long count) { k += count; };
    if (walk(n, maxstep, w.closed, name, piece, done)) return 1;
    if (knotwork::detail::arc_end_knots(out, k, KW_PARAM_CHORD, local)) return 1;
    if (w.flat) U_cur3t2(out);
    return empty ? U_curcmp(out, stack) : 0;
}

short N_fitlca(Point *Q, long n, Point *T, long s, long e, double *v, double tol, double top,
               double toc, ControlPoint *out, long *count) {
    using namespace knotwork::detail;
    if (s >= e) return fail(KW_ERR_ARGUMENT, "N_FITLCA");
    *count = 0;
    const Point H = difference(Q[s], Q[e]);
    Point U;
    double L;
    if (G_vecnor(H, &U, &L)) return 1;
    if (L < MTOL) return 0;
    const double eps1 = top * extent(Q, s, e);
    const Point &Ts = T[s], &Te = T[e];
    auto accept = [&](const Point &P1, const Point &P2) {
        out[0] = weight(KW_ABSENT_W, Q[s]);
        out[1] = weight(KW_ABSENT_W, P1);
        out[2] = weight(KW_ABSENT_W, P2);
        out[3] = weight(KW_ABSENT_W, Q[e]);
        *count = 3;
        return short(0);
    };
    if (e - s == 1) {
        double lambda = 0.0;
        for (long i = 1; i <= n; ++i) lambda += distance(Q[i], Q[i - 1]);
        const double l = lambda * (v[e] - v[s]);
        return accept(combine(1.0, Q[s], l / 3.0, Ts), combine(1.0, Q[e], -l / 3.0, Te));
    }
    Line Ls, Le;
    G_makln2(&Ls, Q[s], Ts, 0);
    G_makln2(&Le, Q[e], Te, 0);
    Point X;
    double t1 = 0.0, t2 = 0.0;
    short found = 0;
    if (G_intlnl(Ls, Le, &X, &t1, &t2, &found)) return 1;
    const double a1 = length(cross(Ts, U)), a2 = length(cross(Te, U));
    Point N = cross(Ts, U);
    if (a1 < LTOL || a2 < LTOL) {
        bool straight = false;
        if (on_chord(Q, s, e, tol, straight)) return 1;
        if (straight)
            return accept(combine(2.0 / 3.0, Q[s], 1.0 / 3.0, Q[e]),
                          combine(1.0 / 3.0, Q[s], 2.0 / 3.0, Q[e]));
        if (a1 <= LTOL) {
            if (a2 <= LTOL) return 0;
            N = cross(Te, U);
        }
    }
    const bool twisted =
        found && distance(combine(1.0, Q[s], t1, Ts), combine(1.0, Q[e], t2, Te)) >= MTOL;
    LocalStack local;
    const long inner = e - s - 1;
    double *u = S_getr1d(inner, local);
    double *al = u ? S_getr1d(inner, local) : nullptr;
    double *ga = al ? S_getr1d(inner, local) : nullptr;
    if (!ga) return 1;
    Plane plane;
    G_makpln(&plane, Q[s], N);
    double alpha = 0.0, gamma = 0.0, up = 0.0;
    for (long p = s + 1; p < e; ++p) {
        const long r = p - s - 1;
        double ap = 0.0, gp = 0.0;
        if (!twisted) {
            Point foot;
            if (G_prjppl(plane, Q[p], &foot)) return 1;
            if (distance(foot, Q[p]) > tol) return 0;
            up += (v[p] - v[p - 1]) / (v[e] - v[s]);
            const double a = 1.0 - up, b = up;
            const Point &Tp = T[p];
            // Position rows and tangent rows of the two unknown legs.
            const Point Ap = combine(3.0 * a * a * b, Ts, 0.0, Ts);
            const Point Bp = combine(3.0 * a * b * b, Te, 0.0, Te);
            const Point Rp = combine(1.0, Q[p], -(a * a * a + 3.0 * a * a * b), Q[s]);
            const Point Rq = combine(1.0, Rp, -(b * b * b + 3.0 * a * b * b), Q[e]);
            const Point At = combine(a * a - 2.0 * a * b, cross(Tp, Ts), 0.0, Ts);
            const Point Bt = combine(2.0 * a * b - b * b, cross(Tp, Te), 0.0, Te);
            const Point Rt = combine(2.0 * a * b, cross(Tp, H), 0.0, H);
            const double a11 = dot(Ap, Ap) + dot(At, At), a12 = dot(Ap, Bp) + dot(At, Bt),
                         a22 = dot(Bp, Bp) + dot(Bt, Bt), r1 = dot(Ap, Rq) + dot(At, Rt),
                         r2 = dot(Bp, Rq) + dot(Bt, Rt);
            const double det = a11 * a22 - a12 * a12;
            if (!try_divide(r1 * a22 - r2 * a12, det, ap) ||
                !try_divide(r2 * a11 - r1 * a12, det, gp))
                return 0;
            u[r] = up;
        } else {
            Line along;
            G_makln2(&along, Q[p], Te, 0);
            Point Y, Z;
            double t, tz, ty;
            short met = 0;
            if (G_intlnp(along, plane, &Y, &t, &met)) return 1;
            if (!met) return 0;
            Line chord, back;
            G_makln1(&chord, Q[s], Q[e], 1);
            G_makln2(&back, Y, Ts, 0);
            if (G_intlnl(chord, back, &Z, &tz, &ty, &met)) return 1;
            if (!met) return 0;
            const double J = distance(Z, Q[e]) / L;
            if (J < 0.0 || J > 1.0) return 0;
            blend_coefficients[0] = 1.0 - J;
            const double *G = inverse_blend_table();
            const long i = static_cast<long>(100.0 * J);
            const double f = 100.0 * J - static_cast<double>(i);
            const double t0 = i >= 100 ? G[100] : (1.0 - f) * G[i] + f * G[i + 1];
            double tt;
            if (M_polnew(blend_coefficients, 3, t0, 0.0, 1.0, kNewtonTol, &tt)) return 0;
            const double c1 = 3.0 * tt * (1.0 - tt) * (1.0 - tt), c2 = 3.0 * tt * tt * (1.0 - tt);
            // Signed legs: a leg pointing backwards is refused below.
            if (!try_divide(dot(difference(Y, Z), Ts), c1, ap) ||
                !try_divide(dot(difference(Q[p], Y), Te), c2, gp))
                return 0;
            u[r] = tt;
        }
        if (ap < MTOL || gp > -MTOL) return 0;
        al[r] = ap;
        ga[r] = gp;
        alpha += ap;
        gamma += gp;
    }
    alpha /= static_cast<double>(inner);
    gamma /= static_cast<double>(inner);
    const Point P1 = combine(1.0, Q[s], alpha, Ts), P2 = combine(1.0, Q[e], gamma, Te);
    if (e - s > 2) {
        bool quick = true;
        for (long r = 0; r < inner && quick; ++r) {
            const double t = u[r];
            const double c1 = 3.0 * t * (1.0 - t) * (1.0 - t), c2 = 3.0 * t * t * (1.0 - t);
            const Point dev = combine(c1 * (al[r] - alpha), Ts, c2 * (ga[r] - gamma), Te);
            quick = length(dev) <= tol;
        }
        if (quick) return accept(P1, P2);
    }
    ControlPoint C[4] = {weight(KW_ABSENT_W, Q[s]), weight(KW_ABSENT_W, P1),
                         weight(KW_ABSENT_W, P2), weight(KW_ABSENT_W, Q[e])};
    double K[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    Curve trial;
    U_inicur(&trial);
    if (U_makcu2(&trial, C, 3, 3, K, 7, local)) return 1;
    if (!inner_points_fit(&trial, Q, s, e, u, eps1, toc, tol)) return 0;
    return accept(P1, P2);
}

short N_fitcca(Point *Q, long n, Point *T, short tangents, short smooth, long maxstep, double tol,
               Curve *out, AllocationStack *stack) {
    using namespace knotwork::detail;
    static const char *const name = "N_FITCCA";
    LocalStack local;
    WalkData w;
    if (prepare_walk(Q, n, T, tangents, maxstep, name, local, w)) return 1;
    const bool empty = U_iscurn(out) != 0;
    if (U_curchk(out, 3 * n, 3, 3 * n + 4, name, stack)) return 1;
    double *v = S_getr1d(n, local);
    if (!v) return 1;
    if (N_fitcpa(w.P, n, KW_DATA_POINTS, KW_PARAM_CHORD, v)) return 1;
    ControlPoint *C = out->pol->Pw;
    double *K = out->knt->U;
    long k = 0, mk = 0;
    for (int r = 0; r < 4; ++r) K[mk++] = 0.0;
    Point *Tw = const_cast<Point *>(w.T);
    auto piece = [&](long s, long e, long &count) {
        return N_fitlca(w.P, n, Tw, s, e, v, tol, kTop, kToc, C + k, &count);
    };
    auto done = [&](long, long e, long) {
        if (e < n)
            for (int r = 0; r < 3; ++r) K[mk++] = v[e];
        k += 3;
    };
    if (walk(n, maxstep, w.closed, name, piece, done)) return 1;
    for (int r = 0; r < 4; ++r) K[mk++] = 1.0;
    U_defcur(out, k, 3, k + 4);
    if (smooth == 1 && k > 3) {
        // Double knots spaced so that the derivative is continuous at each
        // join: the next piece's parameter length in the ratio of the legs.
        K[4] = K[5] = 1.0;
        mk = 5;
        long wi = 2;
        for (long r = 3; r <= k - 3; r += 3) {
            const Point A = euclid(C[r - 1]), Jn = euclid(C[r]), B = euclid(C[r + 1]);
            const double d1 = distance(A, Jn), d2 = distance(Jn, B);
            double ratio;
            if (!guarded_divide(d2, d1, ratio, name)) return 1;
            const double t = K[mk] + (K[mk] - K[mk - 2]) * ratio;
            C[wi + 1] = C[r + 1];
            C[wi + 2] = C[r + 2];
            wi += 2;
            K[mk + 1] = K[mk + 2] = t;
            mk += 2;
        }
        C[wi + 1] = C[k];
        const long kk = wi + 1;
        K[mk + 1] = K[mk + 2] = K[mk];
        U_defcur(out, kk, 3, kk + 4);
        N_curkts(out, 0.0, 1.0);
    }
    if (w.flat) U_cur3t2(out);
    return empty ? U_curcmp(out, stack) : 0;
}

}  // extern "C"
