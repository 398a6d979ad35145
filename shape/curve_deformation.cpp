// Deformations of a curve towards and through points, on the constraint
// solver: each pass projects the points onto a polyline of the curve,
// solves for the control-point change that moves the projected curve
// points onto the data, and refines the knots where the errors remain.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "basis/knot_lists_internal.h"
#include "shape/deformation_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::first_longest_gap;
using knotwork::detail::LocalStack;

constexpr double kProjectionFactor = 0.001;  // polyline tolerance / control box diagonal
constexpr double kWindowFactor = 0.05;       // smoothing window / number of points
constexpr double kLeastChange = 0.01;        // smallest relative change that goes on
constexpr double kClusterTolerance = 0.01;   // parameter clustering, in parameter units

// The point constraints and the parameter of each point.
struct PointConstraints : knotwork::detail::PositionConstraints {
    double *t = nullptr;
    short allocate(long n, AllocationStack *local) {
        t = S_getr1d(n, local);
        return !t || PositionConstraints::allocate(n, local) ? 1 : 0;
    }
};

// A polyline of the curve within ptol, with a parameter per vertex.
struct Polyline {
    Point *V = nullptr;
    double *par = nullptr;
    long last = -1;
    short build(Curve *c, double ptol, AllocationStack *local) {
        return N_gprcla(c, ptol, KW_TOL_ABSOLUTE, 3, &V, &par, &last, local);
    }
    short project(Point Q, double *t, double *d) const {
        Point foot;
        return G_polppr(V, par, last, Q, &foot, t, d);
    }
};

// Free flags for the current curve: control points 0..k0 and N-k1..N fixed.
void set_free(long *free, long N, long k0, long k1) {
    for (long j = 0; j <= N; ++j) free[j] = (j <= k0 || j >= N - k1) ? 0 : 1;
}

// Per-control-point work arrays that grow with the curve (doubling).
struct ControlArrays {
    long cap;
    long *free;
    long *perm;
    double *g;
    double *score;

    short allocate(long n, AllocationStack *local) {
        free = S_geti1d(n, local);
        perm = S_geti1d(n, local);
        g = S_getr1d(n, local);
        score = S_getr1d(n, local);
        cap = n;
        return free && perm && g && score ? 0 : 1;
    }
    short fit(long N, AllocationStack *local) {
        if (N <= cap) return 0;
        const long grown = std::max(N, 2 * cap + 1);
        if (U_rali1d(&free, cap, grown, local) || U_rali1d(&perm, cap, grown, local) ||
            U_ralr1d(&g, cap, grown, local) || U_ralr1d(&score, cap, grown, local))
            return 1;
        cap = grown;
        return 0;
    }
};

// Projects Q[0..n] onto the polyline of c: parameters into t (and t2),
// distances into d, and, when shift is given, the displacements Q - C(t).
short project_points(Curve *c, Point *Q, long n, double ptol, PointConstraints &pc, double *t2,
                     bool displacements, AllocationStack *local) {
    Polyline line;
    if (line.build(c, ptol, local)) return 1;
    for (long i = 0; i <= n; ++i) {
        double t;
        if (line.project(Q[i], &t, &pc.d[i])) return 1;
        if (!displacements) continue;
        pc.t[i] = t;
        if (t2) t2[i] = t;
        Point X;
        if (N_curevn(c, t, KW_SIDE_RIGHT, &X)) return 1;
        G_vecdif(Q[i], X, &pc.shift[i]);
    }
    return 0;
}

// Inserts knots into the intervals between Greville abscissae where the
// largest smoothed errors lie, in place on stack; add new control points
// at most.
short refine_where_worst(Curve *c, double *e, double *t2, long n, long add, ControlArrays &w,
                         double *knots, AllocationStack *stack, AllocationStack *local) {
    const long N = c->pol->n;
    const short p = c->p;
    const double *U = c->knt->U;
    for (long j = 0; j <= N; ++j) {
        double s = 0.0;
        for (long l = j + 1; l <= j + p; ++l) s += U[l];
        w.g[j] = s / p;
        w.score[j] = 0.0;
        w.perm[j] = j;
    }
    M_rrshel(e, t2, n);
    for (long i = 0; i <= n; ++i) {
        long j = -1;
        if (M_reafsp(w.g, N, t2[i], 1, &j)) return 1;
        // A parameter on the last abscissa (the curve end) scores for the
        // last interval.
        if (j < 0 && t2[i] >= w.g[N]) j = N - 1;
        if (j < 0 || j > N - 1) continue;
        w.score[j] += n > 0 ? static_cast<double>(n - i) / static_cast<double>(n) : 1.0;
    }
    M_rishel(w.score, w.perm, N - 1);
    const long lim = std::min(add - 1, N - 1);
    for (long q = 0; q <= lim; ++q) {
        const long j = w.perm[N - 1 - q];
        knots[q] = 0.5 * (U[j + 1] + U[j + p + 1]);
    }
    if (lim >= 0) M_rshell(knots, lim);
    KnotVector X{std::max(lim, -1L), knots};
    if (N_toocrf(c, &X, c, stack, stack)) return 1;
    return w.fit(c->pol->n, local);
}

// The two approximations: reproject = false keeps the projection onto the
// start curve and deforms a fresh copy each pass (N_shacab); true
// re-projects onto the result and deforms it cumulatively (N_shacap).
short approximate(Curve *curve, Point *Q, long n, long k0, long k1, double tol, Curve *out,
                  short *done, AllocationStack *stack, bool reproject) {
    LocalStack local;
    double ext;
    if (N_curext(curve, &ext)) return 1;
    const double ptol = kProjectionFactor * ext;
    const long N0 = curve->pol->n;
    const long half = std::max(N0 / 2, 1L);
    const long win = std::max(static_cast<long>(kWindowFactor * static_cast<double>(n)), 1L);
    *done = 0;
    double Eprev = DBL_MAX;

    PointConstraints pc;
    ControlArrays w;
    double *t2 = S_getr1d(n, local);
    double *e = S_getr1d(n, local);
    double *knots = S_getr1d(n, local);
    if (pc.allocate(n, local) || w.allocate(N0 + n, local) || !t2 || !e || !knots) return 1;

    // The curve whose knots grow: a local working copy, or out itself.
    Curve working;
    U_inicur(&working);
    Curve *refined = reproject ? out : &working;
    AllocationStack *owner = reproject ? stack : local.get();
    if (U_curcop(curve, refined, owner)) return 1;
    if (!reproject && project_points(refined, Q, n, ptol, pc, t2, true, local)) return 1;

    Curve trial;
    for (;;) {
        Curve *deformed = refined;
        if (reproject) {
            if (project_points(out, Q, n, ptol, pc, t2, true, local)) return 1;
        } else {
            U_inicur(&trial);
            if (U_curcop(refined, &trial, local)) return 1;
            deformed = &trial;
            // The stored parameters belong to the start curve's projection;
            // the refinement below ranks them again.
            for (long i = 0; i <= n; ++i) t2[i] = pc.t[i];
        }
        const long N = deformed->pol->n;
        set_free(w.free, N, k0, k1);
        RealMatrix S;
        M_inirma(&S);
        if (N_shacca(deformed, pc.t, n, w.free, pc.delta, pc.order, pc.last, 1, &S, local))
            return 1;
        if (!reproject && project_points(deformed, Q, n, ptol, pc, nullptr, false, local))
            return 1;
        double E, mean;
        knotwork::detail::smoothed_distances(pc.d, n, win, e, &E, &mean);
        bool stop = false;
        if (E < tol) {
            *done = 1;
            stop = true;
        } else if (Eprev != DBL_MAX) {
            stop = std::fabs(E - Eprev) / mean < kLeastChange || E > Eprev;
        }
        if (stop) {
            if (reproject) return 0;
            U_inicur(out);
            return U_curcop(deformed, out, stack);
        }
        const long Nr = refined->pol->n;
        const long add = std::min(Nr + half, (Nr + n) / 2) - Nr;
        if (refine_where_worst(refined, e, t2, n, add, w, knots, owner, local)) return 1;
        Eprev = E;
    }
}

}  // namespace

extern "C" {

short N_shacab(Curve *curve, Point *points, long n, long k0, long k1, double tol, Curve *out,
               short *done, AllocationStack *stack) {
    return approximate(curve, points, n, k0, k1, tol, out, done, stack, false);
}

short N_shacap(Curve *curve, Point *points, long n, long k0, long k1, double tol, Curve *out,
               short *done, AllocationStack *stack) {
    return approximate(curve, points, n, k0, k1, tol, out, done, stack, true);
}

short N_shacin(Curve *curve, Point *points, long n, long k0, long k1, long steps, Curve *out,
               AllocationStack *stack) {
    static const char *const name = "N_SHACIN";
    if (steps < 1) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    double ext;
    if (N_curext(curve, &ext)) return 1;
    const double ptol = kProjectionFactor * ext;
    if (U_curcop(curve, out, stack)) return 1;

    PointConstraints pc;
    ControlArrays w;
    short *reached = S_getf1d(n, local);
    if (pc.allocate(n, local) || w.allocate(out->pol->n + n + 2, local) || !reached) return 1;

    Polyline line;
    if (line.build(out, ptol, local)) return 1;
    double dmax = 0.0;
    for (long i = 0; i <= n; ++i) {
        double d;
        if (line.project(points[i], &pc.t[i], &d)) return 1;
        if (!(pc.t[i] > line.par[0] && pc.t[i] < line.par[line.last])) return fail(11, name);
        dmax = std::max(dmax, d);
        reached[i] = 0;
    }
    // The least step is MTOL, so that every point is reached in a bounded
    // number of passes.
    const double step = std::max(dmax / static_cast<double>(steps), MTOL);

    const long passes = 2 * (steps + n + std::max(k0, 0L) + std::max(k1, 0L)) + 10;
    for (long pass = 0;; ++pass) {
        if (pass >= passes) return fail(KW_ERR_ITERATION, name);
        if (line.build(out, ptol, local)) return 1;
        bool all = true;
        for (long i = 0; i <= n; ++i) {
            if (reached[i]) continue;
            all = false;
            double d;
            if (line.project(points[i], &pc.t[i], &d)) return 1;
        }
        if (all) return 0;

        double *means = nullptr;
        long r = -1;
        if (M_reaclu(pc.t, n, kClusterTolerance, 2, &means, &r, nullptr, nullptr, local)) return 1;
        double *extra = nullptr;
        long count = -1;
        if (U_kntref(out->knt->U, out->knt->m, out->p, means, r, k0, k1, &extra, &count, local))
            return 1;
        if (count >= 0) {
            KnotVector X{count, extra};
            if (N_toocrf(out, &X, out, stack, stack)) return 1;
        }
        if (w.fit(out->pol->n, local)) return 1;

        for (long i = 0; i <= n; ++i) {
            if (reached[i]) {
                pc.shift[i] = Point{0, 0, 0};
                pc.d[i] = 0.0;
                continue;
            }
            Point X, v;
            if (N_curevn(out, pc.t[i], KW_SIDE_RIGHT, &X)) return 1;
            G_vecdif(points[i], X, &v);
            double d;
            G_vecmag(v, &d);
            if (d < MTOL) d = 0.0;
            pc.d[i] = d;
            const double s = d <= step ? 1.0 : step / d;
            pc.shift[i] = Point{v.x * s, v.y * s, v.z * s};
        }
        set_free(w.free, out->pol->n, k0, k1);
        RealMatrix S;
        M_inirma(&S);
        short solved = 0;
        if (N_shaccb(out, pc.t, n, w.free, pc.delta, pc.order, pc.last, 1, &S, &solved, local))
            return 1;
        if (solved) {
            for (long i = 0; i <= n; ++i)
                if (pc.d[i] <= step) reached[i] = 1;
            continue;
        }
        // Too many points for the free control points: split the longest span.
        const double *U = out->knt->U;
        const long m = out->knt->m;
        const long best = first_longest_gap(U, out->p, m - out->p, 0.0);
        if (best < 0) return fail(KW_ERR_KNOTS, name);
        if (N_toocki(out, 0.5 * (U[best] + U[best + 1]), 1, out, stack, stack)) return 1;
        if (w.fit(out->pol->n, local)) return 1;
    }
}

}  // extern "C"
