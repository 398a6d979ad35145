// Knot span search and the small questions asked of a knot vector: the
// multiplicity of a parameter, the count and lengths of non-empty spans,
// the distinct knots, and the Greville nodes that bracket a parameter.
#include <algorithm>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// Greville node i of a knot vector: the end knots at both ends, else the
// mean of U[i+1..i+p]. i must lie in 0..m-p-1 and p be at least 1.
double node_of(const KnotVector *knots, short p, long i) {
    const double *U = knots->U;
    const long m = knots->m;
    if (i == 0) return U[0];
    // With knots 0,0,0,1,2,2,2 and p = 2, m is 6 and the last node index is 3. Node 1 is (0 + 1) /
    // 2 = 0.5, node 2 is 1.5 and node 3 is U[6] = 2.
    if (i == m - p - 1) return U[m];
    double sum = 0.0;
    for (long j = i + 1; j <= i + p; ++j) sum += U[j];
    return sum / p;
}

}  // namespace

extern "C" {

// The first check that fails decides the error code, and *span is written only once all four have
// passed.
short N_kntfsp(KnotVector *knots, short p, double u, short side, long *span) {
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, "N_KNTFSP");
    if (!side_valid(side)) return fail(KW_ERR_OPTION, "N_KNTFSP");
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTFSP");
    if (!knots_fit_degree(knots, p)) return fail(KW_ERR_KNOTS, "N_KNTFSP");
    *span = find_span(knots->U, knots->m, p, u, side);
    return 0;
}

short N_kntfsm(KnotVector *knots, short p, double u, short side, long *span,
               long *multiplicity) {
    long k = 0;
    if (N_kntfsp(knots, p, u, side, &k)) return 1;
    const double *U = knots->U;
    const long m = knots->m;
    long count = 0;
    if (side == KW_SIDE_RIGHT) {
        // The end of the domain is reported as p + 1 without counting, which presumes a clamped
        // end. Elsewhere the equal knots are counted downwards from the span's left knot; the left
        // side mirrors this from k + 1 upwards.
        if (u == U[m - p]) {
            count = p + 1;
        } else {
            for (long j = k; j >= 0 && U[j] == u; --j) ++count;
        }
    } else {
        if (u == U[p]) {
            count = p + 1;
        } else {
            for (long j = k + 1; j <= m && U[j] == u; ++j) ++count;
        }
    }
    *span = k;
    *multiplicity = count;
    return 0;
}

void N_kntnsp(KnotVector *knots, short p, long *count) {
    const double *U = knots->U;
    const long first = p > 0 ? p : 0;
    // For a negative p, m - p - 1 would reach m or more and U[k + 1] would run past the last knot,
    // hence the second bound.
    const long last = std::min(knots->m - p - 1, knots->m - 1);
    long c = 0;
    for (long k = first; k <= last; ++k)
        if (U[k] != U[k + 1]) ++c;
    *count = c;
}

void N_kntsls(KnotVector *knots, short p, double *shortest, double *longest) {
    const double *U = knots->U;
    const long m = knots->m;
    // Without this test U[p] or U[p + 1] below could lie outside the vector.
    if (p < 0 || p + 1 > m) {
        *shortest = 0.0;
        *longest = 0.0;
        return;
    }
    double lo = U[p + 1] - U[p];
    double hi = lo;
    for (long k = p + 1; k <= m - p - 1; ++k) {
        if (U[k + 1] == U[k]) continue;
        const double len = U[k + 1] - U[k];
        if (len < lo) lo = len;
        if (len > hi) hi = len;
    }
    *shortest = lo;
    *longest = hi;
}

// Equal knots must be adjacent. One pass finds the highest index d, the next fills both arrays, so
// 0,0,0,1,2,2,2 gives values 0,1,2, multiplicities 3,1,3 and *last = 2. The outputs are set only
// after both allocations succeed, and the arrays belong to the caller's stack.
short N_kntdkm(KnotVector *knots, double **values, long **multiplicities, long *last,
               AllocationStack *stack) {
    const double *U = knots->U;
    const long m = knots->m;
    long d = 0;
    for (long j = 1; j <= m; ++j)
        if (U[j] != U[j - 1]) ++d;
    double *vals = S_getr1d(d, stack);
    if (!vals) return 1;
    long *mult = S_geti1d(d, stack);
    if (!mult) return 1;
    long e = 0;
    vals[0] = U[0];
    mult[0] = 1;
    for (long j = 1; j <= m; ++j) {
        if (U[j] != U[j - 1]) {
            ++e;
            vals[e] = U[j];
            mult[e] = 1;
        } else {
            ++mult[e];
        }
    }
    *last = d;
    *values = vals;
    *multiplicities = mult;
    return 0;
}

short N_kntcnd(KnotVector *knots, short p, long i, double *node) {
    if (i < 0 || i > knots->m - p - 1) return fail(KW_ERR_INDEX, "N_KNTCND");
    if (p < 1) return fail(KW_ERR_DEGREE, "N_KNTCND");
    *node = node_of(knots, p, i);
    return 0;
}

short N_kntnds(KnotVector *knots, short p, double u, double *low, double *high, long *i) {
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, "N_KNTNDS");
    if (p < 1) return fail(KW_ERR_DEGREE, "N_KNTNDS");
    const double *U = knots->U;
    const long m = knots->m;
    const long n = m - p - 1;
    double a = 0.0;
    double b = 0.0;
    // Both ends take their bracket straight from the first or last pair of nodes, so the scan
    // below sees only interior parameters.
    if (u == U[0] || u == U[m]) {
        const long first = (u == U[0]) ? 0 : n - 1;
        if (N_kntcnd(knots, p, first, &a) || N_kntcnd(knots, p, first + 1, &b)) return 1;
        *low = a;
        *high = b;
        *i = first;
        return 0;
    }
    long k = 0;
    if (N_kntfsp(knots, p, u, KW_SIDE_RIGHT, &k)) return 1;
    if (N_kntcnd(knots, p, k - p, &a)) return 1;
    // Scan the nodes of the span's p+1 control points; the node of k-p is
    // at most U[k] and that of k at least U[k+1], so the scan stops.
    const double inv = 1.0 / p;
    long j = k - p + 1;
    double t = a;
    for (; j <= k; ++j) {
        double sum = 0.0;
        for (long r = j + 1; r <= j + p; ++r) sum += U[r];
        t = inv * sum;
        // Here a is node j-1 and t node j. For u = 1.2 on 0,0,0,1,2,2,2 with p = 2, k is 3, a
        // starts at 0.5 and t is 1.5, so the scan stops at once with *i = 1.
        if (u >= a && t >= u) break;
        a = t;
    }
    if (j > k) j = k;
    *low = a;
    *high = t;
    *i = j - 1;
    return 0;
}

// Finds the knot whose insertion makes u a Greville node: the new node averages t with the p - 1
// knots U[i+2..i+p], and setting that mean to u gives t.
short N_kntikn(KnotVector *knots, short p, double u, double *t) {
    const double *U = knots->U;
    // The negated form also rejects a NaN u, which a plain out-of-range test would let through.
    if (!(u > U[0] && u < U[knots->m])) return fail(KW_ERR_PARAMETER, "N_KNTIKN");
    double low = 0.0;
    double high = 0.0;
    long i = 0;
    if (N_kntnds(knots, p, u, &low, &high, &i)) return 1;
    double sum = 0.0;
    // For the same knots and u = 1.2, i is 1, the sum is U[3] = 1 and t = 2.4 - 1 = 1.4; indeed (1
    // + 1.4) / 2 = 1.2. With p = 1 the loop is empty and t is u itself.
    for (long r = i + 2; r <= i + p; ++r) sum += U[r];
    *t = p * u - sum;
    return 0;
}

}  // extern "C"
