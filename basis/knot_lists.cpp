// Knot lists for a later insertion: extra copies of every interior knot, a
// knot vector merged with new knots, knots that confine a change to an
// interval, midpoints of the longest spans, knots whose averages separate
// given parameter values; and the affine re-ranging of a knot vector.
#include <cmath>
#include <limits>

#include "basis/knot_lists_internal.h"

namespace {

using namespace knotwork::detail;

// Relative tolerance of the value separation: e = ktl (U[m] - U[0]).
constexpr double ktl = 1e-12;

// Inserts v at position pos of a[0..*last], moving a[pos..*last] up by one.
void insert_at(double *a, long *last, long pos, double v) {
    for (long e = *last; e >= pos; --e) a[e + 1] = a[e];
    a[pos] = v;
    ++*last;
}

// Sorts a[0..last] ascending when it holds two or more values.
void sort_values(double *a, long last) {
    if (last >= 1) M_rshell(a, last);
}

// A growing array of doubles on one stack: its room is its highest index
// `cap`; an append or insertion that would pass it doubles the room
// first (U_ralr1d on the stack that holds the array).
struct Growing {
    double *a = nullptr;
    long last = -1;
    long cap = -1;
    AllocationStack *stack = nullptr;

    short make(long room, AllocationStack *s) {
        stack = s;
        cap = room;
        a = S_getr1d(room, s);
        return a ? 0 : 1;
    }
    short reserve(long highest) {
        if (highest <= cap) return 0;
        long next = cap > 0 ? 2 * cap : 1;
        while (next < highest) next *= 2;
        if (U_ralr1d(&a, cap, next, stack)) return 1;
        cap = next;
        return 0;
    }
};

// The working state of the value separation: the knots T, the averages
// G[1..n] of p-1 consecutive knots (n = highest control-point index of T)
// and the knots chosen so far.
class Separation {
public:
    explicit Separation(short p) : p_(p), inv_(1.0 / (p - 1)) {}

    Growing T;
    Growing G;
    Growing out;

    long n() const { return T.last - p_ - 1; }

    double average(long k) const {
        double sum = 0.0;
        for (long j = k + 1; j <= k + p_ - 1; ++j) sum += T.a[j];
        return inv_ * sum;
    }
    void recompute(long from, long to) {
        if (from < 1) from = 1;
        if (to > n()) to = n();
        for (long k = from; k <= to; ++k) G.a[k] = average(k);
    }
    // Inserts value at position pos of T and appends it to the list; the
    // averages from index shift on move up by one (the caller recomputes
    // the ones that contain the new knot).
    short insert(long pos, double value, long shift) {
        if (T.reserve(T.last + 1) || G.reserve(n() + 1) || out.reserve(out.last + 1)) return 1;
        insert_at(T.a, &T.last, pos, value);
        for (long k = n() - 1; k >= shift; --k) G.a[k + 1] = G.a[k];
        out.a[++out.last] = value;
        return 0;
    }
    // The span j of K in T between p and m-p (K at or beyond T[m-p] gives
    // n, K below T[p] gives p), by bisection.
    long span_of(double K) const {
        long lo = p_;
        long hi = T.last - p_;
        if (!(K < T.a[hi])) return hi - 1;
        while (hi - lo > 1) {
            const long mid = lo + (hi - lo) / 2;
            if (K < T.a[mid])
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }

private:
    short p_;
    double inv_;
};

bool kept(double x, double lo, double hi) { return x > lo && x < hi; }

}  // namespace

extern "C" {

short N_kntiml(KnotVector *knots, short p, long r, KnotVector *out) {
    static const char *const name = "N_KNTIML";
    if (check_degree_and_knots(knots, p, name)) return 1;
    if (r < 0) return fail(KW_ERR_ARGUMENT, name);
    const double *U = knots->U;
    const long last_interior = knots->m - p - 1;
    // First the runs and their multiplicities, so that a refusal publishes
    // nothing and the room is known before anything is written.
    long runs = 0;
    for (long k = p + 1; k <= last_interior; ++k) {
        const long start = k;
        while (k < last_interior && U[k] == U[k + 1]) ++k;
        if (k - start + 1 + r > p) return fail(KW_ERR_KNOTS, name);
        ++runs;
    }
    if (check_room(out, runs * r, name)) return 1;
    long w = 0;
    for (long k = p + 1; k <= last_interior; ++k) {
        while (k < last_interior && U[k] == U[k + 1]) ++k;
        for (long c = 0; c < r; ++c) out->U[w++] = U[k];
    }
    U_defknt(out, w - 1);
    return 0;
}

short N_kntref(KnotVector *knots, short p, KnotVector *X, KnotVector *out) {
    static const char *const name = "N_KNTREF";
    if (check_degree_and_knots(knots, p, name)) return 1;
    const double *U = knots->U;
    const long m = knots->m;
    const long r = X->m;
    const double *x = X->U;
    if (r >= 0 && (!(x[0] > U[p]) || !(x[r] < U[m - p]))) return fail(KW_ERR_KNOTS, name);
    const long total = m + (r >= 0 ? r : -1) + 1;
    if (check_room(out, total + 1, name)) return 1;
    // Merged from the top down, so that out may be the input vector itself:
    // every write lands at or above the knot read last. On equal values the
    // old knot is placed first from the top, so the new one ends up before it.
    double *o = out->U;
    long w = total;
    for (long k = m; k >= m - p; --k) o[w--] = U[k];
    long i = m - p - 1;
    long j = r;
    while (j >= 0 || i > p) {
        if (j >= 0 && (i <= p || x[j] > U[i]))
            o[w--] = x[j--];
        else
            o[w--] = U[i--];
    }
    for (long k = p; k >= 0; --k) o[k] = U[k];
    U_defknt(out, total);
    return 0;
}

short N_kntrki(KnotVector *knots, short p, double a, double b, long k, long ra, long rb,
               KnotVector *out) {
    static const char *const name = "N_KNTRKI";
    const double *U = knots->U;
    const long m = knots->m;
    if (!(a >= U[0] && a <= U[m]) || !(b >= U[0] && b <= U[m]))
        return fail(KW_ERR_PARAMETER, name);
    if (ra < 1 || ra > p || rb < 1 || rb > p) return fail(KW_ERR_ARGUMENT, name);
    long sa = 0, ma = 0, sb = 0, mb = 0;
    if (N_kntfsm(knots, p, a, KW_SIDE_RIGHT, &sa, &ma) ||
        N_kntfsm(knots, p, b, KW_SIDE_RIGHT, &sb, &mb))
        return 1;
    // Midpoints need an interval to halve.
    if (k < 0 || (k > 0 && !(a < b))) return fail(KW_ERR_ARGUMENT, name);
    const long copies_a = ra > ma ? ra - ma : 0;
    const long copies_b = rb > mb ? rb - mb : 0;
    const long count = copies_a + copies_b + k;
    if (check_room(out, count, name)) return 1;

    // Breakpoints: a, the knots strictly between a and b, then b. At the
    // end of the domain the knots below U[m-p] are the ones between.
    const long hi = (b == U[m - p]) ? m - p - 1 : sb - mb;
    const long inner = hi > sa ? hi - sa : 0;
    LocalStack local;
    double *B = S_getr1d(inner + 1 + k, local);
    if (!B) return 1;
    long last = 0;
    B[0] = a;
    for (long e = sa + 1; e <= sa + inner; ++e) B[++last] = U[e];
    B[++last] = b;

    double *o = out->U;
    long w = 0;
    for (long c = 0; c < copies_a; ++c) o[w++] = a;
    for (long c = 0; c < copies_b; ++c) o[w++] = b;
    for (long t = 0; t < k; ++t) {
        const long c = first_longest_gap(B, 0, last, -std::numeric_limits<double>::infinity());
        const double mid = 0.5 * (B[c] + B[c + 1]);
        o[w++] = mid;
        insert_at(B, &last, c + 1, mid);
    }
    sort_values(o, w - 1);
    U_defknt(out, w - 1);
    return 0;
}

short U_kntadd(double *U, long m, short p, long k, double **out, AllocationStack *stack) {
    static const char *const name = "U_KNTADD";
    if (p < 1 || p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
    if (m < 2 * p + 1 || !(U[p] < U[m - p])) return fail(KW_ERR_KNOTS, name);
    if (k < 0) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    double *T = S_getr1d(m + k, local);
    if (!T) return 1;
    double *values = S_getr1d(k - 1, stack);
    if (!values) return 1;
    for (long e = 0; e <= m; ++e) T[e] = U[e];
    long last = m;
    for (long t = 0; t < k; ++t) {
        // The domain is not empty, so a non-empty span exists unless the
        // knots are not numbers.
        const long c = first_longest_gap(T, p, last - p, 0.0);
        if (c < 0) return fail(KW_ERR_KNOTS, name);
        const double mid = 0.5 * (T[c] + T[c + 1]);
        insert_at(T, &last, c + 1, mid);
        values[k - 1 - t] = mid;
    }
    sort_values(values, k - 1);
    *out = values;
    return 0;
}

short U_kntref(double *U, long m, short p, double *X, long nx, long a, long b, double **out,
               long *last, AllocationStack *stack) {
    static const char *const name = "U_KNTREF";
    // The averages are of p-1 knots: degree 2 at least.
    if (p < 2 || p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
    if (m < 2 * p + 1) return fail(KW_ERR_KNOTS, name);
    const long nv = nx >= 0 ? nx : -1;
    const long ea = a > 0 ? a : 0;
    const long eb = b > 0 ? b : 0;
    const double e = ktl * (U[m] - U[0]);
    const double lo = U[0] + e;
    const double hi = U[m] - e;

    Separation sep(p);
    LocalStack local;
    const long extra = 2 * (nv + 1) + ea + eb + 3;
    if (sep.T.make(m + extra, local) || sep.G.make(m - p + extra, local)) return 1;
    double *subset = S_getr1d(nv, local);
    if (!subset) return 1;
    if (sep.out.make(ea + eb + extra, stack)) return 1;

    for (long k = 0; k <= m; ++k) sep.T.a[k] = U[k];
    sep.T.last = m;
    sep.recompute(1, sep.n());

    long count = 0;
    double vmin = 0.0, vmax = 0.0;
    for (long k = 0; k <= nv; ++k) {
        if (!kept(X[k], lo, hi)) continue;
        if (count == 0 || X[k] < vmin) vmin = X[k];
        if (count == 0 || X[k] > vmax) vmax = X[k];
        ++count;
    }
    // Every rule below runs only while some value lies inside; each
    // insertion is bounded by a generous cap so that no input can loop.
    const long cap = 64 * (ea + eb + 2 * (nv + 1) + 2);
    long inserted = 0;
    auto capped = [&] { return ++inserted > cap ? fail(KW_ERR_ITERATION, name) : 0; };

    if (count > 0 && ea > 0) {
        // Start rule: room for a averages before the first value.
        while (ea + 1 > sep.n() || vmin <= sep.G.a[ea + 1]) {
            if (capped()) return 1;
            const double mid = 0.5 * (sep.T.a[p] + sep.T.a[p + 1]);
            if (sep.insert(p + 1, mid, p)) return 1;
            sep.recompute(2, p);
        }
    }
    if (count > 0 && eb > 0) {
        // End rule: room for b averages after the last value.
        while (sep.n() - eb < 1 || vmax >= sep.G.a[sep.n() - eb]) {
            if (capped()) return 1;
            const long n = sep.n();
            const double mid = 0.5 * (sep.T.a[n] + sep.T.a[n + 1]);
            if (sep.insert(n + 1, mid, n)) return 1;
            sep.recompute(n - p + 2, n);
        }
    }
    // Separation: an interval between consecutive averages that holds two
    // or more values gets a knot that puts a new average at their mean.
    for (long i = 1; count >= 2 && i <= sep.n() - 1;) {
        const double g0 = sep.G.a[i];
        const double g1 = sep.G.a[i + 1];
        long c = 0;
        if (std::fabs(g1 - g0) > e) {
            for (long k = 0; k <= nv; ++k)
                if (kept(X[k], lo, hi) && X[k] > g0 + e && X[k] < g1 - e) subset[c++] = X[k];
        }
        if (c < 2) {
            ++i;
            continue;
        }
        if (capped()) return 1;
        sort_values(subset, c - 1);
        double sum = 0.0;
        for (long k = 0; k < c; ++k) sum += subset[k];
        const double mean = sum / c;
        double S = 0.0;
        for (long k = i + 2; k <= i + p - 1; ++k) S += sep.T.a[k];
        double K = (p - 1) * mean - S;
        if (std::fabs(K - mean) < e) K = mean;
        long j = sep.span_of(K);
        if (std::fabs(K - sep.T.a[j + 1]) < e) ++j;
        if (std::fabs(K - sep.T.a[j]) < e) {
            // K would repeat a knot: use the mean of the values above the
            // smallest.
            const double others = (sum - subset[0]) / (c - 1);
            K = (p - 1) * others - S;
        }
        if (sep.insert(j + 1, K, j)) return 1;
        sep.recompute(j - p + 2, j);
    }
    sort_values(sep.out.a, sep.out.last);
    *out = sep.out.a;
    *last = sep.out.last;
    return 0;
}

void N_kntsca(KnotVector *knots, short p, Interval range) {
    double *U = knots->U;
    const long m = knots->m;
    if (p < 0 || m < 2 * p + 1) {
        E_seterr(KW_ERR_KNOTS, "N_KNTSCA");
        return;
    }
    if (U[0] == range.low && U[m] == range.high) return;
    if (!(U[m] != U[0])) {
        E_seterr(KW_ERR_KNOTS, "N_KNTSCA");
        return;
    }
    const Rerange map(U, m, p, range.low, range.high);
    for (long k = p + 1; k <= m - p - 1; ++k) U[k] = map(U, k);
    for (long k = 0; k <= p; ++k) U[k] = range.low;
    for (long k = m - p; k <= m; ++k) U[k] = range.high;
}

}  // extern "C"
