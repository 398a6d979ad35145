// A hash table of reals over a known range: it collects the distinct values
// of a stream (closer than PTOL counts as equal within a bucket) and lists
// them in ascending order.
#include <cfloat>
#include <cmath>

#include "core/internal.h"

namespace {

constexpr double kTerminator = DBL_MAX;

// Bucket of x in a table of n+1 buckets over [lo, hi] (lo <= x <= hi, lo <
// hi): trunc((x - lo) / (hi - lo) n), hi falling into bucket n.
long bucket_of(long n, double lo, double x, double hi) {
    const double t = (x - lo) / (hi - lo) * static_cast<double>(n);
    if (!(t > 0.0)) return 0;
    if (t >= static_cast<double>(n)) return n;
    return static_cast<long>(t);
}

}  // namespace

extern "C" {

short M_inrhas(RealBucketTable *table, long n, AllocationStack *stack) {
    if (n < 0) return knotwork::detail::fail(14, "M_INRHAS");
    double **buckets = S_getr1p(n, stack);
    if (!buckets) return 1;
    for (long b = 0; b <= n; ++b) buckets[b] = nullptr;
    *table = buckets;
    return 0;
}

short M_uprhas(RealBucketTable table, long n, double lo, double x, double hi, long *counter,
               AllocationStack *stack) {
    // Besides x outside [lo, hi], an empty range, a negative bucket count,
    // values that are not finite numbers and the terminator itself have no
    // place in a bucket.
    if (n < 0 || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(x) || !(lo < hi) ||
        lo > x || x > hi || x == kTerminator)
        return knotwork::detail::fail(14, "M_UPRHAS");
    const long b = bucket_of(n, lo, x, hi);
    double *bucket = table[b];
    if (!bucket) {
        bucket = S_getr1d(1, stack);
        if (!bucket) return 1;
        bucket[0] = x;
        bucket[1] = kTerminator;
        table[b] = bucket;
        ++*counter;
        return 0;
    }
    long e = 0;
    for (; bucket[e] != kTerminator; ++e)
        if (std::fabs(bucket[e] - x) < PTOL) return 0;
    if (U_ralr1d(&table[b], e, e + 1, stack)) return 1;
    bucket = table[b];
    long j = 0;
    while (j < e && !(bucket[j] > x)) ++j;
    for (long k = e; k > j; --k) bucket[k] = bucket[k - 1];
    bucket[j] = x;
    bucket[e + 1] = kTerminator;
    ++*counter;
    return 0;
}

void M_rerhas(RealBucketTable table, long n, double *out) {
    long next = 0;
    for (long b = 0; b <= n; ++b) {
        const double *bucket = table[b];
        if (!bucket) continue;
        for (long k = 0; bucket[k] != kTerminator; ++k) out[next++] = bucket[k];
    }
}

}  // extern "C"
