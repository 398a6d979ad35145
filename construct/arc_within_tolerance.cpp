// A circle or circular arc as a non-rational B-spline within a distance
// tolerance: the arc is cut into 1, 2, 3, ... equal pieces until every
// piece, interpolating points of the circle with the exact arc's end
// derivatives, stays within 0.9 of the tolerance; the pieces are joined
// with their derivatives matched and the joined curve loses every knot it
// can within the last tenth of the tolerance. The error of a piece is its
// largest radial deviation, sampled and then refined by Newton steps.

#include <algorithm>
#include <cmath>

#include "construct/conic_support.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::difference;
using knotwork::detail::dot;
using knotwork::detail::fail;
using knotwork::detail::guarded_divide;
using knotwork::detail::length;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_APPCRA";
constexpr double kPi = 3.14159265358979323846;

// The piece search gives up after this many pieces (error 12): the pieces
// are then a few thousandths of a degree, far below any reachable
// tolerance of the fits.
constexpr long kMaxPieces = 10000;

// Newton steps of the error refinement. The refinement starts at the
// largest of many samples, so it converges in a few steps or not at all.
constexpr long kNewtonSteps = 50;

// Largest number of sample intervals of the error measure, and the largest
// sample index of a piece.
constexpr double kMaxSampleIntervals = 2e9;
constexpr long kMaxPieceSamples = 1L << 40;

// The work of one attempt with a given piece count: the circle, the fit
// settings and the records reused by every piece.
struct PieceFit {
    double r = 0.0;
    Point centre{0.0, 0.0, 0.0}, X{0.0, 0.0, 0.0}, Y{0.0, 0.0, 0.0};
    short p = 0;
    long k = 0, ns = 0;
    double cmax = 0.0, threshold = 0.0;
    Point *Q = nullptr, *D0 = nullptr, *D1 = nullptr, *Df = nullptr;
    Curve *arc = nullptr, *fit = nullptr;
    AllocationStack *local = nullptr;
    Point start{0.0, 0.0, 0.0};  // the first piece's start point

    // The exact arc from s to e and its derivatives of orders 0..k at one end.
    short exact_arc(double s, double e) {
        U_defcur(arc, 12, 4, 17);
        return N_conci4(r, s, e, arc, local, centre, X, Y);
    }
    short arc_end(bool last_knot, Point *D) {
        const double u = arc->knt->U[last_knot ? arc->knt->m : 0];
        return N_curder(arc, u, KW_SIDE_RIGHT, k, D);
    }

    // Fits the piece from s to e (degrees) and measures it. first: the
    // start derivatives come from the exact arc (and, with keep_start,
    // are kept for the closing piece), else from the previous piece's end.
    // closing: the end point and derivatives are the first piece's start.
    // within: whether the piece's error is within the fit threshold.
    short piece(double s, double e, bool first, bool keep_start, bool closing, bool &within) {
        within = false;
        if (first || !closing) {
            if (exact_arc(s, e) != 0) return 1;
        }
        if (first) {
            if (arc_end(false, D0) != 0) return 1;
            if (keep_start) std::copy(D0, D0 + k + 1, Df);
        } else {
            std::copy(D1, D1 + k + 1, D0);
        }
        if (closing) {
            std::copy(Df, Df + k + 1, D1);
        } else if (arc_end(true, D1) != 0) {
            return 1;
        }
        const double step = (e - s) / static_cast<double>(ns);
        for (long j = 0; j < ns; ++j)
            G_cirder(r, s + static_cast<double>(j) * step, 0, centre, X, Y, &Q[j]);
        if (first) start = Q[0];
        // The closing piece ends exactly where the first one started.
        if (closing) {
            Q[ns] = start;
        } else {
            G_cirder(r, e, 0, centre, X, Y, &Q[ns]);
        }
        if (N_fitgch(Q, ns, p, D0, k, D1, k, KW_PARAM_CHORD, fit, local) != 0) return 1;
        double err = 0.0;
        if (L_chkerr(fit, r, s, e, cmax, &err, centre) != 0) return 1;
        within = err <= threshold;
        return 0;
    }
};

// The joined curve of one attempt: control points and knots of the pieces
// appended one after the other, each piece taking one unit of the knots.
struct Join {
    ControlPoint *Pw = nullptr;
    double *U = nullptr;
    long np = -1;  // highest control-point index written
    long nu = -1;  // highest knot index written
    double base = 0.0;

    short allocate(long pieces, long n, short p, AllocationStack *local) {
        Pw = S_getc1d(pieces * n, local);
        U = Pw ? S_getr1d(pieces * (n + p + 1), local) : nullptr;
        return U ? 0 : 1;
    }
    void release(AllocationStack *local) {
        U_kilc1d(Pw, local);
        U_kilr1d(U, local);
        Pw = nullptr;
        U = nullptr;
    }
    // Appends the fit: all of its control points for the first piece, else
    // all but the first (the previous piece's last); its interior knots and
    // p copies of its last knot, shifted to follow the previous piece.
    void append(const Curve *fit) {
        const long n = fit->pol->n, m = fit->knt->m;
        const short p = fit->p;
        const double *V = fit->knt->U;
        const bool first = np < 0;
        for (long j = first ? 0 : 1; j <= n; ++j) Pw[++np] = fit->pol->Pw[j];
        if (first) {
            base = V[0];
            for (short j = 0; j <= p; ++j) U[++nu] = V[0];
        }
        for (long j = p + 1; j <= n; ++j) U[++nu] = base + (V[j] - V[0]);
        const double end = base + (V[m] - V[0]);
        for (short j = 0; j < p; ++j) U[++nu] = end;
        base = end;
    }
    void close() { U[++nu] = base; }
};

}  // namespace

extern "C" {

short L_chkerr(Curve *c, double r, double a, double b, double cmax, double *err, Point centre) {
    const double *U = c->knt->U;
    const double U0 = U[0], Um = U[c->knt->m];
    // 100 sample intervals per unit of arc length, at least 100.
    double count = std::trunc(100.0 * (b - a) / 180.0 * kPi * r);
    if (!(count >= 100.0)) count = 100.0;
    if (count > kMaxSampleIntervals) count = kMaxSampleIntervals;
    const long N = static_cast<long>(count);
    const double du = (Um - U0) / static_cast<double>(N);
    double worst = 0.0, u = U0;
    for (long j = 1; j < N; ++j) {
        const double t = U0 + static_cast<double>(j) * du;
        Point P;
        if (N_curevn(c, t, KW_SIDE_RIGHT, &P) != 0) return 1;
        const double d = std::fabs(r - knotwork::detail::distance(P, centre));
        if (std::isnan(d)) return fail(KW_ERR_NUMERIC, kName);
        if (d > worst) {
            worst = d;
            u = t;
        }
    }
    // Newton steps towards a stationary point of |C(u) - centre|^2 near the
    // largest sample, until C'(u) is nearly perpendicular to C(u) - centre.
    Point D[3];
    for (long step = 0;; ++step) {
        if (N_curder(c, u, KW_SIDE_RIGHT, 2, D) != 0) return 1;
        const Point V = difference(D[0], centre);
        const double lv = length(V), l1 = length(D[1]);
        const double deviation = std::fabs(lv - r);
        if (std::isnan(deviation)) return fail(KW_ERR_NUMERIC, kName);
        // At the centre itself the curve is as far from the circle as r.
        if (lv == 0.0 && l1 > 0.0) {
            *err = deviation;
            return 0;
        }
        const double f = dot(D[1], V);
        double cosine = 0.0;
        if (!guarded_divide(std::fabs(f), l1 * lv, cosine, kName)) return 1;
        if (cosine <= cmax) {
            *err = deviation;
            return 0;
        }
        if (step == kNewtonSteps) {
            *err = std::max(worst, deviation);
            return 0;
        }
        double delta = 0.0;
        if (!guarded_divide(f, dot(D[2], V) + l1 * l1, delta, kName)) return 1;
        u = std::min(Um, std::max(U0, u - delta));
    }
}

short N_appcra(double r, double a, double b, short p, long k, long ns, double tol, short tolKind,
               Curve *out, AllocationStack *stack, Point centre, Point X, Point Y) {
    LocalStack local;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(r))
        return fail(KW_ERR_ARGUMENT, kName);
    const double w = knotwork::detail::normalised_sweep(a, b);
    if (w != b - a) b = a + w;
    const bool full = w == 360.0;
    if (p < 2 || k < 0 || k >= p || ns < 1 || ns > kMaxPieceSamples)
        return fail(KW_ERR_ARGUMENT, kName);
    const long n = ns + 2 * k;
    const long m = n + p + 1;
    if (p > n) return fail(KW_ERR_ARGUMENT, kName);
    const double t = tolKind == 2 ? 0.01 * r * tol : tol;
    if (!(t > 0.0)) return fail(KW_ERR_ARGUMENT, kName);
    if (G_vecnip(&X) != 0 || G_vecnip(&Y) != 0) return 1;

    PieceFit fit;
    fit.r = r;
    fit.centre = centre;
    fit.X = X;
    fit.Y = Y;
    fit.p = p;
    fit.k = k;
    fit.ns = ns;
    fit.cmax = std::min(0.09 * t, 1e-6);
    fit.threshold = 0.9 * t;
    fit.local = local;
    fit.Q = S_getp1d(ns, local);
    fit.D0 = fit.Q ? S_getp1d(k, local) : nullptr;
    fit.D1 = fit.D0 ? S_getp1d(k, local) : nullptr;
    if (fit.D1 && full) fit.Df = S_getp1d(k, local);
    if (!fit.D1 || (full && !fit.Df)) return 1;
    Curve arc, piece;
    U_inicur(&arc);
    U_inicur(&piece);
    if (U_getcur(&arc, 12, 4, 17, local) != 0 || U_getcur(&piece, n, p, m, local) != 0) return 1;
    fit.arc = &arc;
    fit.fit = &piece;

    for (long i = 1;; ++i) {
        if (i > kMaxPieces) return fail(KW_ERR_ITERATION, kName);
        const double step = w / static_cast<double>(i);
        double e = i == 1 ? b : a + step;
        bool within = false;
        if (fit.piece(a, e, true, full, full && i == 1, within) != 0) return 1;
        if (!within) continue;
        Join join;
        if (join.allocate(i, n, p, local) != 0) return 1;
        join.append(&piece);
        for (long j = 2; j <= i && within; ++j) {
            const double s = e;
            e = j == i ? b : a + static_cast<double>(j) * step;
            if (fit.piece(s, e, false, false, full && j == i, within) != 0) return 1;
            if (within) join.append(&piece);
        }
        if (!within) {
            join.release(local);
            continue;
        }
        join.close();
        Curve joined;
        U_inicur(&joined);
        if (U_makcu2(&joined, join.Pw, join.np, p, join.U, join.nu, local) != 0) return 1;
        U_curkts(&joined, UNITSPAN);
        U_inicur(out);
        return N_toocra(&joined, 0.1 * t, out, stack);
    }
}

}  // extern "C"
