// The steps of the greedy knot removal shared by the curve, curve-set and
// surface engines: the removal bound of one knot copy (with a scratch chain
// of the caller), the window of spans a removal changes with its error
// factors, the trial and commit of the accumulated span errors, the chain of
// new control points with its weight test and blend, and the shift of the
// removal table when a knot leaves.
//
// A knot is addressed by the index r of the last copy of its run of equal
// knots and the run's multiplicity s; span x is [U[x], U[x+1]].
#ifndef KNOTWORK_TOOLS_REMOVAL_STEPS_H
#define KNOTWORK_TOOLS_REMOVAL_STEPS_H

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "basis/basis_single.h"
#include "tools/tool_support.h"

namespace knotwork::detail {

// The mark of a knot found not removable; final for the call.
constexpr double kNotRemovable = 1e25;
// The bound of an index that ends no run, or of a bound not yet computed.
constexpr double kNoBound = DBL_MAX;

inline double point_gap(const ControlPoint &P, const ControlPoint &Q) {
    double d = 0.0;
    G_discpo(P, Q, &d);
    return d;
}

// The work arrays of one removal step over the lines of a net: the ratios
// of the recurrences and their complements, and the chain, 2g + 1 entries
// each (g the larger degree).
struct StepWork {
    double *L = nullptr, *Lc = nullptr, *R = nullptr, *Rc = nullptr;
    ControlPoint *T = nullptr;
};

// The work arrays on a stack; false after a refused block (error 15
// recorded by the allocator).
inline bool allocate_step_work(long g, AllocationStack *stack, StepWork *w) {
    w->L = S_getr1d(2 * g, stack);
    w->Lc = w->L ? S_getr1d(2 * g, stack) : nullptr;
    w->R = w->Lc ? S_getr1d(2 * g, stack) : nullptr;
    w->Rc = w->R ? S_getr1d(2 * g, stack) : nullptr;
    w->T = w->Rc ? S_getc1d(2 * g, stack) : nullptr;
    return w->T != nullptr;
}

// The ratios of one removal pass, computed from the current knots.
struct RemovalRatios {
    const double *U;
    double u;
    long p;
    long t;
    double operator()(int which, long index) const {
        return which == 0 ? removal_left(U, u, p, index) : removal_right(U, u, p, index, t);
    }
};

// The ratios of one pass computed once for all lines of a net: L by
// i - first and R by j - first.
struct RatioTable {
    const double *L;
    const double *R;
    long first;
    double operator()(int which, long index) const {
        return which == 0 ? L[index - first] : R[index - first];
    }
};

// Fills the ratio table of one copy of the knot (r, s), degree p, knots U
// (the complements too when Lc and Rc are given); returns the met-case
// blend coefficient a = (u - U[i]) / (U[i+p+1] - U[i]) at the index i where
// the steps stop.
inline double fill_ratio_table(const double *U, long p, long r, long s, double *L, double *Lc,
                               double *R, double *Rc) {
    const double u = U[r];
    const long first = r - p;
    long i = first;
    for (long j = r - s; j - i > 0; ++i, --j) {
        L[i - first] = removal_left(U, u, p, i);
        R[j - first] = removal_right(U, u, p, j, 0);
        if (Lc) Lc[i - first] = 1.0 - L[i - first];
        if (Rc) Rc[j - first] = 1.0 - R[j - first];
    }
    return (u - U[i]) / (U[i + p + 1] - U[i]);
}

// The blend of the two chains that the met case compares with P[i]; its
// coefficient goes to *alpha when asked for.
inline ControlPoint met_blend(const RemovalPass &rp, const double *U, double u, long p,
                              const ControlPoint *chain, double *alpha = nullptr) {
    const double a = (u - U[rp.i]) / (U[rp.i + p + 1] - U[rp.i]);
    if (alpha) *alpha = a;
    return mix(a, chain[rp.jj + 1], 1.0 - a, chain[rp.ii - 1]);
}

// The chains of new control points for one copy of the knot (r, s) of the
// line P, in chain[0..p-s+2] (2p + 1 entries are always enough).
template <class Line, class Ratio>
RemovalPass removal_chain(const Line &P, long p, long r, long s, ControlPoint *chain,
                          const Ratio &ratio) {
    RemovalPass rp = removal_indices(r, s, p, 0);
    removal_recurrences(rp, P, 0, chain, ratio);
    return rp;
}
template <class Line>
RemovalPass removal_chain(const double *U, const Line &P, long p, long r, long s,
                          ControlPoint *chain) {
    return removal_chain(P, p, r, s, chain, RemovalRatios{U, U[r], p, 0});
}

// The distance a finished chain measures: of its two values of the new
// point when crossed, else of P[i] from a blend of its neighbours' values
// with coefficient a.
template <class Line>
double chain_distance(const RemovalPass &rp, const Line &P, const ControlPoint *chain, double a) {
    if (rp.crossed(0)) return point_gap(chain[rp.ii - 1], chain[rp.jj + 1]);
    return point_gap(P[rp.i], mix(a, chain[rp.jj + 1], 1.0 - a, chain[rp.ii - 1]));
}

// The removal bound of one copy of the knot (r, s): the distance of the two
// values of the new point where the chains cross (p + s odd), or of the old
// point where they meet from the blend of its neighbours (p + s even).
template <class Line>
double removal_bound(const double *U, const Line &P, long p, long r, long s,
                     ControlPoint *chain) {
    const RemovalPass rp = removal_chain(U, P, p, r, s, chain);
    const double a = (U[r] - U[rp.i]) / (U[rp.i + p + 1] - U[rp.i]);
    return chain_distance(rp, P, chain, a);
}

// The weight test of a rational chain of pass t: the points its write-back
// will store keep their weights inside [WMIN, WMAX].
inline bool chain_weights_allowed(const RemovalPass &rp, const ControlPoint *chain, long t = 0) {
    double smallest = DBL_MAX;
    double largest = 2.2250738585072014e-308;
    for (long i = rp.first, j = rp.last; j - i > t; ++i, --j) {
        for (const ControlPoint *X : {&chain[i - rp.off], &chain[j - rp.off]}) {
            smallest = std::min(smallest, X->w);
            largest = std::max(largest, X->w);
        }
    }
    return !(smallest < WMIN) && !(largest > WMAX);
}

// Stores the chain into the line: the two values of a crossed chain blended
// first (a times the right value plus 1 - a times the left one).
template <class Line>
void removal_store(const RemovalPass &rp, const Line &P, double a, ControlPoint *chain) {
    if (rp.crossed(0)) chain[rp.jj + 1] = mix(a, chain[rp.jj + 1], 1.0 - a, chain[rp.ii - 1]);
    removal_write_back(rp, P, 0, chain);
}

// The spans f..f+width that one removal of (r, s) changes, and for p + s
// odd the coefficients of the blend: a = alpha1 / (alpha1 + alpha2).
struct RemovalWindow {
    long f = 0;
    long width = 0;
    bool odd = false;
    double alpha1 = 0.0, alpha2 = 0.0, a = 0.0;
};

inline RemovalWindow removal_window(const double *U, long p, long r, long s) {
    RemovalWindow w;
    w.odd = (p + s) % 2 == 1;
    if (w.odd) {
        w.f = r - (p + s + 1) / 2;
        w.width = p + 1;
        const long f = w.f;
        w.alpha1 = (U[r] - U[f]) / (U[f + p + 1] - U[f]);
        w.alpha2 = (U[r] - U[f + 1]) / (U[f + p + 2] - U[f + 1]);
        w.a = w.alpha1 / (w.alpha1 + w.alpha2);
    } else {
        w.f = r - (p + s) / 2;
        w.width = p;
    }
    return w;
}

// Scratch of the refined factors: the smallest and largest value of two
// basis functions on each of their p + 1 spans.
struct FactorScratch {
    double *min1, *max1, *min2, *max2;
};

// The smallest and largest values of N_i,p span by span; a failed search
// gives the neutral values 0 and 1 and leaves the error state as it was,
// since the removal goes on with those values.
inline void basis_extremes(KnotVector *knots, long i, long p, double ptol, double *mins,
                           double *maxs) {
    double peak = 0.0;
    const ErrorState before = NERR;
    if (basis_extremes_in_frame(knots, i, static_cast<short>(p), ptol, mins, maxs, &peak) != 0) {
        NERR = before;
        for (long j = 0; j <= p; ++j) {
            mins[j] = 0.0;
            maxs[j] = 1.0;
        }
    }
}

// The scratch of the refined factors and F (p + 2 entries) on a stack;
// false after a refused block (error 15 recorded by the allocator).
inline bool allocate_factors(long p, AllocationStack *stack, FactorScratch *sc, double **F) {
    sc->min1 = S_getr1d(p, stack);
    sc->max1 = sc->min1 ? S_getr1d(p, stack) : nullptr;
    sc->min2 = sc->max1 ? S_getr1d(p, stack) : nullptr;
    sc->max2 = sc->min2 ? S_getr1d(p, stack) : nullptr;
    *F = sc->max2 ? S_getr1d(p + 1, stack) : nullptr;
    return *F != nullptr;
}

// The model-space tolerance of a rational record turned into one for its
// homogeneous points: tol wmin / (1 + dmax), wmin the smallest weight and
// dmax the largest distance of a control point from the origin.
inline double homogeneous_tolerance(Curve *c, double tol) {
    double wmin = 0.0, wmax = 0.0, dmin = 0.0, dmax = 0.0;
    N_curmwp(c, &wmin, &wmax, &dmin, &dmax);
    return tol * wmin / (1.0 + dmax);
}
inline double homogeneous_tolerance(Surface *s, double tol) {
    double wmin = 0.0, wmax = 0.0, dmin = 0.0, dmax = 0.0;
    N_surmwp(s, &wmin, &wmax, &dmin, &dmax);
    return tol * wmin / (1.0 + dmax);
}

// F[0..width]: the bound, span by span of the window, of the function by
// which one removal changes the curve per unit of removal bound.
inline void removal_factors(KnotVector *knots, long p, const RemovalWindow &w, double ptol,
                            const FactorScratch &sc, double *F) {
    basis_extremes(knots, w.f, p, ptol, sc.min1, sc.max1);
    if (!w.odd) {
        for (long j = 0; j <= p; ++j) F[j] = sc.max1[j];
        return;
    }
    basis_extremes(knots, w.f + 1, p, ptol, sc.min2, sc.max2);
    const double c1 = w.a * w.alpha1;
    const double c2 = (1.0 - w.a) * (1.0 - w.alpha2);
    F[0] = c1 * sc.max1[0];
    for (long j = 1; j <= p; ++j)
        F[j] = std::max(std::fabs(c1 * sc.max1[j] - c2 * sc.min2[j - 1]),
                        std::fabs(c2 * sc.max2[j - 1] - c1 * sc.min1[j]));
    F[p + 1] = c2 * sc.max2[p];
}

// The trial of one removal with bound B on the accumulated errors err:
// trial[x] = err[x] + F[x - f] B (F null: the simple bound, factor 1) for
// every non-empty span of the window. False at the first span that is not
// within tol (so a NaN tolerance passes nothing).
inline bool spans_within(const double *U, const double *err, double *trial,
                         const RemovalWindow &w, const double *F, double B, double tol) {
    for (long x = w.f; x <= w.f + w.width; ++x) {
        if (!(U[x] < U[x + 1])) continue;
        trial[x] = err[x] + (F ? F[x - w.f] : 1.0) * B;
        if (!(trial[x] <= tol)) return false;
    }
    return true;
}

inline void commit_spans(const double *U, double *err, const double *trial,
                         const RemovalWindow &w) {
    for (long x = w.f; x <= w.f + w.width; ++x)
        if (U[x] < U[x + 1]) err[x] = trial[x];
}

// The per-index bookkeeping of a remove-all routine, m + 1 entries each.
struct RemovalTable {
    double *bound;  // at a run's last index; kNoBound elsewhere
    long *mult;     // the run's multiplicity at its last index, 0 elsewhere
    double *err;    // accumulated deviation bound of each span
    double *trial;  // its candidate value while a knot is tried
};

// Table update for the removal of one copy of (r, s) from knots 0..m: the
// spans r - 1 and r join (larger error), a run keeps s - 1 copies ending at
// r - 1, and the entries r + 1..m move down one index. err may be a
// different array from t.err (one per curve of a set); it follows the same
// shift.
inline void shift_errors(double *err, long r, long m) {
    err[r - 1] = std::max(err[r - 1], err[r]);
    for (long x = r + 1; x <= m; ++x) err[x - 1] = err[x];
}

inline void shift_marks(const RemovalTable &t, long r, long s, long m) {
    if (s > 1) t.mult[r - 1] = s - 1;
    for (long x = r + 1; x <= m; ++x) {
        t.bound[x - 1] = t.bound[x];
        t.mult[x - 1] = t.mult[x];
    }
}

// The first runs: multiplicity at each run's last index, every other entry
// cleared. Calls bound_of(r, s) for each interior run.
template <class BoundOf>
void first_runs(const RemovalTable &t, const double *U, long n, long p, long m,
                const BoundOf &bound_of) {
    for (long x = 0; x <= m; ++x) {
        t.bound[x] = kNoBound;
        t.mult[x] = 0;
    }
    for (long i = p + 1; i <= n;) {
        long r = i;
        while (r < n && U[r] == U[r + 1]) ++r;
        t.mult[r] = r - i + 1;
        t.bound[r] = bound_of(r, r - i + 1);
        i = r + 1;
    }
}

// The smallest bound over p + 1..n (strict: the lowest index wins a tie);
// -1 when it is kNoBound or kNotRemovable (nothing left to try).
inline long select_knot(const RemovalTable &t, long p, long n) {
    double best = kNoBound;
    long r = -1;
    for (long x = p + 1; x <= n; ++x)
        if (t.bound[x] < best) {
            best = t.bound[x];
            r = x;
        }
    if (r < 0 || best == kNotRemovable) return -1;
    return r;
}

// The indices whose bounds a removal of (r, s) makes stale, in the new
// knots: those ending a run, not marked, in max(p+1, r-p)..min(n, r+p-s).
template <class BoundOf>
void refresh_window(const RemovalTable &t, const double *U, long p, long n, long r, long s,
                    const BoundOf &bound_of) {
    const long lo = std::max(p + 1, r - p);
    const long hi = std::min(n, r + p - s);
    for (long x = lo; x <= hi; ++x) {
        if (!(U[x] != U[x + 1]) || t.bound[x] == kNotRemovable || t.mult[x] < 1) continue;
        t.bound[x] = bound_of(x, t.mult[x]);
    }
}

// The end zones of a protected removal: `type` 1 or 3 protects indices
// r <= p + count, 2 or 3 indices r >= n - count + 1 (written without
// overflow for any count).
inline bool end_protected(short type, long count, long p, long n, long r) {
    if ((type == 1 || type == 3) && r - p <= count) return true;
    if ((type == 2 || type == 3) && n + 1 - r <= count) return true;
    return false;
}

}  // namespace knotwork::detail

#endif
