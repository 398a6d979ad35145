// Reparametrisation of curves without change of shape: composition with a
// parameter function C(f(t)), the knot exchange that lets the breakpoints
// of the two factors correspond, the inverse of a parameter function,
// linear fractional maps of the parameter, and end weights set by such a
// map.
//
// Every routine that works in place checks and computes everything before
// it changes the caller's record, so a failure leaves the record as it was.
#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"
#include "queries/curve_support.h"
#include "queries/fractional_map.h"
#include "tools/knot_kernels.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kCrp = "N_GPRCRP";
constexpr const char *kKvm = "N_GPRKVM";
constexpr const char *kCfi = "N_GPRCFI";
constexpr const char *kCrr = "N_GPRCRR";
constexpr const char *kCew = "N_GPRCEW";

// Knot exchange: march steps per shortest curve span, Newton attempts (and
// bracket subdivisions) per breakpoint, Newton steps per attempt.
constexpr double kStepsPerSpan = 10.0;
constexpr int kAttempts = 10;
constexpr int kSubdivisions = 10;
constexpr long kNewtonSteps = 10;
// The march never takes more steps than this, however short the shortest
// span is: the bracket only seeds the Newton iteration, which has its own
// retries.
constexpr double kMaxMarchSteps = 100000.0;

// ---- clamped knot vectors ------------------------------------------------

// True when U[0..m] starts and ends with exactly d+1 equal knots.
bool clamped(const double *U, long m, short d) {
    for (long i = 1; i <= d; ++i)
        if (U[i] != U[0] || U[m - i] != U[m]) return false;
    return U[d + 1] != U[0] && U[m - d - 1] != U[m];
}

// ---- knot lists with a capacity --------------------------------------------

// A list of knots written into a caller's KnotVector whose incoming highest
// index is its capacity.
struct KnotList {
    KnotVector *knots;
    long capacity;
    long count = 0;

    explicit KnotList(KnotVector *k) : knots(k), capacity(k->m) {}
    short push(double u) {
        if (count > capacity) return fail(KW_ERR_STORAGE, kKvm);
        knots->U[count++] = u;
        return 0;
    }
    void close() { knots->m = count - 1; }
};

// True when u lies more than PTOL from both ends of its span of the knot
// vector of degree d (side 1); -1 after a failing span search.
int away_from_knots(KnotVector *knots, short d, double u) {
    long span = 0;
    if (N_kntfsp(knots, d, u, KW_SIDE_RIGHT, &span)) return -1;
    const double *U = knots->U;
    return std::fabs(u - U[span]) > PTOL && std::fabs(u - U[span + 1]) > PTOL ? 1 : 0;
}

// Calls visit(k) with the last index k of every run of equal knots of U
// strictly inside the domain [U[d], U[m-d]], in order; a non-zero return
// of visit ends the walk and is handed back.
template <class Visit>
short for_each_interior_run(const double *U, long m, short d, Visit &&visit) {
    for (long k = d + 1; k < m - d; ++k) {
        if (U[k + 1] == U[k]) continue;
        if (!(U[k] > U[d] && U[k] < U[m - d])) continue;
        const short status = visit(k);
        if (status) return status;
    }
    return 0;
}

// The parameter t* with f(t*) = u for a breakpoint u of the curve, from the
// bracket [lo, hi] at whose end f exceeds u: Newton from the bracket's
// middle, and after a failure to converge Newton again from a tenth of
// the bracket where f first exceeds u. Error 12 when every attempt fails;
// any other failure (an evaluation, the heap) ends the search at once.
short pull_back(CurveFunction *f, double u, double lo, double hi, double *t) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (N_gprcfi(f, u, 0.5 * (lo + hi), PTOL, kNewtonSteps, t) == 0) return 0;
        if (NERR.code != KW_ERR_ITERATION) return 1;
        const double h = (hi - lo) / kSubdivisions;
        double start = lo;
        for (int s = 1; s <= kSubdivisions; ++s) {
            const double end = s == kSubdivisions ? hi : lo + s * h;
            double value = 0.0;
            if (N_cfnevn(f, end, KW_SIDE_RIGHT, &value)) return 1;
            if (value > u) {
                lo = start;
                hi = end;
                break;
            }
            start = end;
        }
    }
    return fail(KW_ERR_ITERATION, kKvm);
}

// ---- composition -------------------------------------------------------------

// Bezier pieces of a line of degree d written one after another into a
// flat array (piece s at out[s (d+1) .. s (d+1) + d]), for the
// decomposition kernel.
template <class E>
struct FlatPieces {
    const E *P;
    long d;
    E *out;
    long seg = 0;

    E *cur() const { return out + seg * (d + 1); }
    E *next() const { return out + (seg + 1) * (d + 1); }
    void start() {
        for (long i = 0; i <= d; ++i) cur()[i] = P[i];
    }
    void combine(long k, double a) { cur()[k] = mix(a, cur()[k], 1.0 - a, cur()[k - 1]); }
    void hand(long dst, long src) { next()[dst] = cur()[src]; }
    void load(long dst, long src) { next()[dst] = P[src]; }
    void emit(long, long) {}
    void advance() { ++seg; }
};

// The multiplicities of the runs of U[0..m] (degree d) that end the
// non-empty spans, one per span in order, and their values: the joints of
// the Bezier pieces (the last entry is the end run). At most `room` runs
// are written; returns the number of runs.
long span_end_runs(const double *U, long m, short d, long room, long *mult, double *value) {
    long count = 0;
    for (long b = d + 1; b <= m; ++b) {
        if (count == room) return room + 1;
        const long first = b;
        while (b < m && U[b] == U[b + 1]) ++b;
        mult[count] = b - first + 1;
        value[count] = U[b];
        ++count;
    }
    return count;
}

// A joint multiplicity of one factor that counts as 0 when the factor's
// knot there was only inserted by the knot exchange: a simple knot whose
// value is the next entry of the exchange list (which then advances).
long effective_multiplicity(long mult, double value, const KnotVector *list, long *next) {
    if (mult == 1 && *next <= list->m && std::fabs(value - list->U[*next]) <= PTOL) {
        ++*next;
        return 0;
    }
    return mult;
}

// The number of knot copies that can be removed exactly at a joint of the
// composition of degree N: N - l, with l the joint multiplicity made of
// the effective multiplicities mc (curve, degree p) and mf (function,
// degree q).
long removal_count(long mc, long mf, long N, short p, short q) {
    long l = N;
    if (mc > 0 && mf > 0)
        l = std::max(mf + N - q, mc + N - p);
    else if (mf > 0)
        l = mf + N - q;
    else if (mc > 0)
        l = mc + N - p;
    return N - l;
}

// The composed curve while it is assembled: control points Q[0..count-1]
// and knots V[0..kind-1].
struct Assembly {
    ControlPoint *Q;
    double *V;
    long count;
    long kind;
};

// Removes kprev copies of the joint knot ua, at which the pieces ending at
// Q[count-1] and starting with R meet, exactly: the written points next to
// the joint move by the knots to their left, the first points of R by
// those of the current piece [ua, ub].
void remove_joint_knots(Assembly &A, ControlPoint *R, long kprev, double ua, double ub) {
    const double den = ub - ua;
    long first = A.kind - 2;
    long last = A.kind;
    for (long tr = 1; tr < kprev; ++tr) {
        long i = first;
        long j = last;
        long kj = j - A.kind + 1;
        while (j - i > tr) {
            if (i < A.count) {
                const double alpha = (ub - A.V[i]) / (ua - A.V[i]);
                A.Q[i] = mix(alpha, A.Q[i], 1.0 - alpha, A.Q[i - 1]);
            }
            const double beta = (ub - A.V[j - tr]) / den;
            R[kj] = mix(beta, R[kj], 1.0 - beta, R[kj + 1]);
            ++i;
            --j;
            --kj;
        }
        --first;
        ++last;
    }
}

// The composition of the refined curve C and function g, whose non-empty
// spans correspond one to one (S of them), into the assembly A (room for
// S N + 1 points and S N + N + 2 knots). toCurve and toFunction tell which
// joints the exchange made. Error 4 for an over-multiple interior knot.
short compose(Curve *C, CurveFunction *g, long S, const KnotVector *toCurve,
              const KnotVector *toFunction, Assembly &A, AllocationStack *own) {
    const short p = C->p;
    const short q = g->p;
    const long N = static_cast<long>(p) * q;
    const double *T = g->knt->U;
    const long mf = g->knt->m;
    long *multC = S_geti1d(S, own);
    long *multF = multC ? S_geti1d(S, own) : nullptr;
    long *removal = multF ? S_geti1d(S, own) : nullptr;
    double *valueC = removal ? S_getr1d(S, own) : nullptr;
    double *valueF = valueC ? S_getr1d(S, own) : nullptr;
    ControlPoint *pieces = valueF ? S_getc1d(S * (p + 1) - 1, own) : nullptr;
    double *coefficients = pieces ? S_getr1d(S * (q + 1) - 1, own) : nullptr;
    double *alpha = coefficients ? S_getr1d(std::max(p, q), own) : nullptr;
    double *unit = alpha ? S_getr1d(q, own) : nullptr;
    ControlPoint *R = unit ? S_getc1d(N, own) : nullptr;
    long **binomial = R ? S_geti2d(N, N, own) : nullptr;
    if (!binomial) return 1;
    M_pastri(binomial, N);

    // The joints first: every interior multiplicity is tested before any
    // piece is formed.
    if (span_end_runs(C->knt->U, C->knt->m, p, S, multC, valueC) != S ||
        span_end_runs(T, mf, q, S, multF, valueF) != S)
        return fail(KW_ERR_KNOTS, kCrp);
    long nextC = 0;
    long nextF = 0;
    for (long s = 0; s + 1 < S; ++s) {
        if (multC[s] > p || multF[s] > q) return fail(KW_ERR_KNOTS, kCrp);
        const long mc = effective_multiplicity(multC[s], valueC[s], toCurve, &nextC);
        const long mfe = effective_multiplicity(multF[s], valueF[s], toFunction, &nextF);
        removal[s] = removal_count(mc, mfe, N, p, q);
    }
    removal[S - 1] = 0;

    FlatPieces<ControlPoint> curvePieces{C->pol->Pw, p, pieces};
    decompose(C->knt->U, C->knt->m, p, alpha, curvePieces);
    FlatPieces<double> functionPieces{g->cvl->f, q, coefficients};
    decompose(T, mf, q, alpha, functionPieces);

    for (long i = 0; i <= N; ++i) A.V[i] = T[0];
    A.kind = N + 1;
    A.Q[0] = C->pol->Pw[0];
    A.count = 1;
    long kprev = -1;
    double ua = T[0];
    for (long s = 0; s < S; ++s) {
        const double ub = valueF[s];
        // The function piece mapped onto [0, 1], the curve piece's range.
        const double *G = coefficients + s * (q + 1);
        const double range = G[q] - G[0];
        if (!(range > 0.0) || division_unsafe(1.0, range)) return fail(KW_ERR_NUMERIC, kCrp);
        for (long i = 1; i < q; ++i) unit[i] = (G[i] - G[0]) / range;
        unit[0] = 0.0;
        unit[q] = 1.0;
        if (B_crepar(pieces + s * (p + 1), p, unit, q, binomial, R)) return 1;
        const long k = removal[s];
        if (kprev > 1) remove_joint_knots(A, R, kprev, ua, ub);
        if (s > 0)
            for (long i = 0; i < N - kprev; ++i) A.V[A.kind++] = ua;
        const long first = kprev < 1 ? 1 : (kprev + 2) / 2;
        const long last = k < 1 ? N : N - (k + 1) / 2;
        for (long j = first; j <= last; ++j) A.Q[A.count++] = R[j];
        kprev = k;
        ua = ub;
    }
    for (long i = 0; i <= N; ++i) A.V[A.kind + i] = T[mf];
    return 0;
}

}  // namespace

extern "C" {

short N_gprcfi(CurveFunction *f, double v, double t0, double eps, long itmax, double *t) {
    if (check_curve_shape(f, kCfi)) return 1;
    const short q = f->p;
    const long mf = f->knt->m;
    const double *T = f->knt->U;
    double f0 = 0.0, f1 = 0.0;
    if (N_cfnevn(f, T[0], KW_SIDE_RIGHT, &f0) || N_cfnevn(f, T[mf], KW_SIDE_RIGHT, &f1))
        return 1;
    if (std::fabs(v - f0) < eps) {
        *t = T[0];
        return 0;
    }
    if (std::fabs(f1 - v) < eps) {
        *t = T[mf];
        return 0;
    }
    if (!(v >= f0 && v <= f1)) return fail(KW_ERR_ARGUMENT, kCfi);
    if (q == 1) {
        // Piecewise linear: the first span whose values rise over v, where
        // the inverse is linear.
        const double *c = f->cvl->f;
        const long nf = f->cvl->n;
        for (long i = 1; i <= nf; ++i) {
            const double g0 = c[i - 1];
            const double g1 = c[i];
            if (!(g0 <= v && (v < g1 || (i == nf && v <= g1)))) continue;
            const double s = g1 > g0 ? (v - g0) / (g1 - g0) : 1.0;
            *t = (1.0 - s) * T[i] + s * T[i + 1];
            return 0;
        }
        return fail(KW_ERR_ARGUMENT, kCfi);
    }
    double x = std::clamp(t0, T[0], T[mf]);
    for (long i = 0; i <= itmax; ++i) {
        double d[2];
        if (N_cfnder(f, x, KW_SIDE_RIGHT, 1, d)) return 1;
        const double r = d[0] - v;
        if (std::fabs(r) <= eps) {
            *t = x;
            return 0;
        }
        if (division_unsafe(r, d[1])) return fail(KW_ERR_ITERATION, kCfi);
        const double old = x;
        x = std::clamp(x - r / d[1], T[0], T[mf]);
        if (std::fabs(x - old) * std::fabs(d[1]) <= eps) {
            *t = x;
            return 0;
        }
    }
    return fail(KW_ERR_ITERATION, kCfi);
}

short N_gprkvm(CurveFunction *f, KnotVector *curveKnots, short p, KnotVector *toCurve,
               KnotVector *toFunction) {
    if (check_curve_shape(f, kKvm)) return 1;
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, kKvm);
    if (!knots_fit_degree(curveKnots, p)) return fail(KW_ERR_KNOTS, kKvm);
    const short q = f->p;
    const long mf = f->knt->m;
    const double *T = f->knt->U;
    const long mc = curveKnots->m;
    const double *U = curveKnots->U;
    double fa = 0.0, fb = 0.0;
    if (N_cfnevn(f, T[0], KW_SIDE_RIGHT, &fa) || N_cfnevn(f, T[mf], KW_SIDE_RIGHT, &fb))
        return 1;
    if (!(std::fabs(U[0] - fa) <= PTOL && std::fabs(U[mc] - fb) <= PTOL))
        return fail(KW_ERR_ARGUMENT, kKvm);
    KnotList forCurve(toCurve);
    KnotList forFunction(toFunction);

    // The images of f's breakpoints that are no knots of the curve.
    short status = for_each_interior_run(T, mf, q, [&](long k) -> short {
        double v = 0.0;
        if (N_cfnevn(f, T[k], KW_SIDE_RIGHT, &v)) return 1;
        const int away = away_from_knots(curveKnots, p, v);
        if (away < 0) return 1;
        return away ? forCurve.push(v) : 0;
    });
    if (status) return 1;

    // The curve's breakpoints pulled back into f's domain, found in order by
    // a march over f's domain that brackets each one.
    if (mc - p - 1 > p) {
        double shortest = 0.0, longest = 0.0;
        N_kntsls(curveKnots, p, &shortest, &longest);
        double steps = kMaxMarchSteps;
        if (shortest > 0.0) steps = std::floor(kStepsPerSpan * (U[mc] - U[0]) / shortest);
        steps = std::clamp(steps, 1.0, kMaxMarchSteps);
        const double dt = (T[mf] - T[0]) / steps;
        double t = T[0];
        status = for_each_interior_run(U, mc, p, [&](long k) -> short {
            const double u = U[k];
            for (;;) {
                const double next = std::min(t + dt, T[mf]);
                double value = 0.0;
                if (N_cfnevn(f, next, KW_SIDE_RIGHT, &value)) return 1;
                t = next;
                if (value > u) break;
                // f does not rise above u before the end of its domain.
                if (!(t < T[mf])) return fail(KW_ERR_ITERATION, kKvm);
            }
            double found = 0.0;
            if (pull_back(f, u, t - dt, t, &found)) return 1;
            const int away = away_from_knots(f->knt, q, found);
            if (away < 0) return 1;
            if (away && forFunction.push(found)) return 1;
            t = found;
            return 0;
        });
        if (status) return 1;
    }
    forCurve.close();
    forFunction.close();
    return 0;
}

short N_gprcrp(Curve *curve, CurveFunction *f, Curve *result, AllocationStack *inStack,
               AllocationStack *outStack) {
    const short p = curve->p;
    const short q = f->p;
    const long N = static_cast<long>(p) * q;
    if (N > DMAX || N > kMaxDegree || p < 1 || q < 1) return fail(KW_ERR_DEGREE, kCrp);
    if (check_curve_shape(curve, kCrp) || check_curve_shape(f, kCrp)) return 1;
    if (!clamped(curve->knt->U, curve->knt->m, p) || !clamped(f->knt->U, f->knt->m, q))
        return fail(KW_ERR_KNOTS, kCrp);
    LocalStack own;
    long sc = 0, sf = 0;
    N_kntnsp(curve->knt, p, &sc);
    N_kntnsp(f->knt, q, &sf);
    KnotVector *toCurve = S_getknt(sf, own);
    KnotVector *toFunction = toCurve ? S_getknt(sc, own) : nullptr;
    if (!toFunction) return 1;
    if (N_gprkvm(f, curve->knt, p, toCurve, toFunction)) return 1;

    // Both factors refined so that their breakpoints correspond.
    Curve refinedCurve;
    U_inicur(&refinedCurve);
    Curve *C = curve;
    if (toCurve->m >= 0) {
        if (N_toocrf(curve, toCurve, &refinedCurve, own, own)) return 1;
        C = &refinedCurve;
    }
    CurveFunction refinedFunction;
    U_inicfn(&refinedFunction);
    CurveFunction *g = f;
    if (toFunction->m >= 0) {
        if (N_toocfr(f, toFunction, &refinedFunction, own, own)) return 1;
        g = &refinedFunction;
    }
    N_kntnsp(C->knt, p, &sc);
    N_kntnsp(g->knt, q, &sf);
    if (sc != sf) return fail(KW_ERR_NUMERIC, kCrp);

    // The composition is assembled on the own stack and handed over only
    // when it is complete.
    Assembly A{S_getc1d(sc * N, own), nullptr, 0, 0};
    if (A.Q) A.V = S_getr1d(sc * N + N + 1, own);
    if (!A.V) return 1;
    if (compose(C, g, sc, toCurve, toFunction, A, own)) return 1;
    const long n = A.count - 1;
    const long m = A.kind + N;

    Curve fresh;
    U_inicur(&fresh);
    Curve *target = result;
    if (result == curve) {
        if (U_getcur(&fresh, n, static_cast<short>(N), m, inStack)) return 1;
        target = &fresh;
    } else if (U_curchk(result, n, static_cast<short>(N), m, kCrp, outStack)) {
        return 1;
    }
    std::copy(A.Q, A.Q + n + 1, target->pol->Pw);
    std::copy(A.V, A.V + m + 1, target->knt->U);
    if (result == curve) {
        Curve old = *curve;
        *curve = fresh;
        U_kilcur(&old, inStack);
    }
    return 0;
}

short N_gprcrr(Curve *curve, double a, double b, double c, double d, Curve *result,
               AllocationStack *stack) {
    if (!(a * d - b * c >= PTOL)) return fail(KW_ERR_ARGUMENT, kCrr);
    if (check_curve_shape(curve, kCrr)) return 1;
    const long n = curve->pol->n;
    const short p = curve->p;
    const long m = curve->knt->m;
    const double *U = curve->knt->U;
    ControlPoint *P = curve->pol->Pw;
    LocalStack own;
    double *t = S_getr1d(m, own);
    double *factor = t ? S_getr1d(n, own) : nullptr;
    if (!factor) return 1;
    // The new knots, and a pole of the map between the end knots, refuse
    // the call before anything changes.
    if (!map_knots(U, m, a, b, c, d, t)) return fail(KW_ERR_ARGUMENT, kCrr);
    const bool rational = U_iscurr(curve) != 0;
    for (long i = 0; i <= n; ++i) {
        const double w = rational ? P[i].w : 1.0;
        if (rational && division_unsafe(1.0, w)) return fail(KW_ERR_WEIGHT, kCrr);
        factor[i] = fractional_weight_factor(t, i, p, a, c);
        if (multiplication_unsafe(w, factor[i]) || division_unsafe(1.0, w * factor[i]))
            return fail(KW_ERR_ARGUMENT, kCrr);
    }
    if (result != curve && U_curchk(result, n, p, m, kCrr, stack)) return 1;
    // Every check passed: the input becomes rational (also when the result
    // goes elsewhere), and the result gets the new knots and every weight
    // scaled by its factor, which keeps the Euclidean points.
    if (!rational) U_curnrr(curve);
    ControlPoint *Q = result->pol->Pw;
    for (long i = 0; i <= n; ++i) A_scacpt(factor[i], P[i], &Q[i]);
    std::copy(t, t + m + 1, result->knt->U);
    return 0;
}

short N_gprcew(Curve *curve, double w, double a, double b) {
    if (!(w >= WMIN && w <= WMAX)) return fail(KW_ERR_WEIGHT, kCew);
    if (check_curve_shape(curve, kCew)) return 1;
    if (!U_iscurr(curve)) return 0;
    const short p = curve->p;
    if (p < 1) return fail(KW_ERR_DEGREE, kCew);
    const long n = curve->pol->n;
    const long m = curve->knt->m;
    const double *U = curve->knt->U;
    const double r0 = std::pow(curve->pol->Pw[0].w, 1.0 / p);
    const double rn = std::pow(curve->pol->Pw[n].w, 1.0 / p);
    // The map takes U[0] to a and U[m] to b and makes both end weights
    // w0 wn (b - a)^p. It runs on a copy, so that the curve changes only
    // when every step has succeeded.
    LocalStack own;
    Curve work;
    U_inicur(&work);
    if (U_curcop(curve, &work, own)) return 1;
    if (N_gprcrr(&work, rn * b - r0 * a, r0 * a * U[m] - rn * b * U[0], rn - r0,
                 r0 * U[m] - rn * U[0], &work, own))
        return 1;
    const double ends = work.pol->Pw[0].w + work.pol->Pw[n].w;
    if (division_unsafe(2.0 * w, ends)) return fail(KW_ERR_NUMERIC, kCew);
    N_curswe(&work, 2.0 * w / ends);
    std::copy(work.pol->Pw, work.pol->Pw + n + 1, curve->pol->Pw);
    std::copy(work.knt->U, work.knt->U + m + 1, curve->knt->U);
    return 0;
}

}  // extern "C"
