// Sample counts and sample parameters of the derivative-bound
// approximations (see derivative_bound_sampling.h).

#include "construct/derivative_bound_sampling.h"

#include <cmath>

#include "core/overflow_guard.h"
#include "fitting/fit_support.h"

namespace knotwork::detail {

short sample_factor(double tol, double exponent, const char *name, double *F) {
    if (std::isnan(tol) || tol < 0.0) return fail(KW_ERR_ARGUMENT, name);
    // With exponent 0.5 and tol 0.0001 the factor becomes sqrt(10000) = 100. NaN has been turned
    // away above, so the comparisons here meet a real number.
    if (tol == 0.0 || std::isinf(tol) || division_unsafe(1.0, tol))
        return fail(KW_ERR_NUMERIC, name);
    *F = std::pow(1.0 / tol, exponent);
    return 0;
}

short check_result_degrees(long p, long q, const char *name) {
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, name);
    return 0;
}

short check_segment_cap(const long *counts, long last, const char *name) {
    for (long i = 0; i <= last; ++i)
        if (counts[i] > kSegmentSampleCap) return fail(KW_ERR_ITERATION, name);
    return 0;
}

short count_as_long(double c, const char *name, long *out) {
    // The range test is written as a negated conjunction so that a NaN, which fails both
    // comparisons, ends in the error too. The cast below is reached only with a value a long can
    // hold.
    if (!(c >= 1.0 && c <= kCountLimit)) return fail(KW_ERR_ARGUMENT, name);
    *out = static_cast<long>(c);
    return 0;
}

short total_count(const long *counts, long last, const char *name, long *N) {
    // Two counts of 2^62 already add up to 2^63, one past the largest 64-bit long, so the sum is
    // range-checked while still a double. An empty list (last = -1) sums to 0 and is refused as
    // below 1.
    double sum = 0.0;
    for (long i = 0; i <= last; ++i) sum += static_cast<double>(counts[i]);
    return count_as_long(sum, name, N);
}

short place_parameters(const KnotVector *U, short degree, const long *counts, long last,
                       const char *name, double *t) {
    const double *K = U->U;
    const long hi = U->m - degree;
    // The non-empty spans are counted before the first write, because the loop below takes one
    // entry of counts for each of them and would otherwise read past counts[last].
    long spans = 0;
    for (long k = degree; k < hi; ++k)
        if (K[k + 1] > K[k]) ++spans;
    if (spans != last + 1) return fail(KW_ERR_KNOTS, name);
    // Example: degree 2, knots 0 0 0 0.5 1 1 1 and counts {2, 1} give hi = 4 and t = 0, 0.25, 0.5,
    // 1.
    long at = 0;
    t[at] = K[degree];
    long i = 0;
    for (long k = degree; k < hi; ++k) {
        const double a = K[k];
        const double b = K[k + 1];
        // Repeated knots form an empty span, which must not use up a count, so i advances only
        // past this test.
        if (!(b > a)) continue;
        const long n = counts[i++];
        const double step = (b - a) / static_cast<double>(n);
        for (long j = 1; j < n; ++j) t[++at] = a + static_cast<double>(j) * step;
        // The knot itself is stored rather than a + n * step, so rounding cannot move the sample
        // off the span's end.
        t[++at] = b;
    }
    return 0;
}

void limit_grid(long *countU, long lastU, long *countV, long lastV, long minU, long minV,
                double limit, long *Nu, long *Nv) {
    const double points = (static_cast<double>(*Nu) + 1.0) * (static_cast<double>(*Nv) + 1.0);
    if (!(points > limit)) return;
    // Both directions shrink by s, so the product falls by about s squared: Nu = Nv = 99 gives
    // 10000 points, and a limit of 2500 gives s = 0.5. A count of 7 then becomes 3, or stays at
    // least at 4 when that is the minimum.
    const double s = std::sqrt(limit / points);
    auto shrink = [s](long *c, long last, long least) {
        long sum = 0;
        for (long i = 0; i <= last; ++i) {
            c[i] = std::max(static_cast<long>(static_cast<double>(c[i]) * s), least);
            sum += c[i];
        }
        return sum;
    };
    *Nu = shrink(countU, lastU, minU);
    *Nv = shrink(countV, lastV, minV);
}

short curve_parameters(Curve *curve, const long *counts, long last, long N, const char *name,
                       AllocationStack *stack, double **t) {
    // N is the highest index, not the length, and must be the sum of counts, since
    // place_parameters fills t[0..N].
    double *u = S_getr1d(N, stack);
    if (!u) return 1;
    if (place_parameters(curve->knt, curve->p, counts, last, name, u)) return 1;
    *t = u;
    return 0;
}

short grid_parameters(Surface *surface, const long *countU, long lastU, long Nu,
                      const long *countV, long lastV, long Nv, const char *name,
                      AllocationStack *stack, double **us, double **vs) {
    double *u = S_getr1d(Nu, stack);
    if (!u) return 1;
    double *v = S_getr1d(Nv, stack);
    if (!v) return 1;
    if (place_parameters(surface->uknt, surface->p, countU, lastU, name, u)) return 1;
    if (place_parameters(surface->vknt, surface->q, countV, lastV, name, v)) return 1;
    *us = u;
    *vs = v;
    return 0;
}

}  // namespace knotwork::detail
