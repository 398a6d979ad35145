// Shell sorts of long and double keys (plain, with a companion array or with
// a permutation) and interpolation searches in ascending arrays.
#include <cmath>
#include <cstdint>

#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

// Placeholder companion of the plain sorts.
struct NoCompanion {};

template <typename C>
inline void move_companion(C *c, long to, long from) {
    c[to] = c[from];
}
inline void move_companion(NoCompanion *, long, long) {}

template <typename C>
inline C hold_companion(C *c, long i) {
    return c[i];
}
inline NoCompanion hold_companion(NoCompanion *, long) { return {}; }

template <typename C>
inline void store_companion(C *c, long i, const C &v) {
    c[i] = v;
}
inline void store_companion(NoCompanion *, long, const NoCompanion &) {}

// Shell sort into ascending order with the gap sequence h = (5h - 1) / 11
// (1 once h < 5). Each pass inserts a[i], i = n-h down to 0, into the chain
// a[i+h], a[i+2h], ... behind it, moving only past strictly smaller keys.
// Every move of a key moves the companion entry of the same index with it.
template <typename K, typename C>
void shell_sort(K *a, C *c, long n) {
    long h = n + 1;
    while (h > 1) {
        h = h < 5 ? 1 : (5 * h - 1) / 11;
        for (long i = n - h; i >= 0; --i) {
            const K v = a[i];
            const auto cv = hold_companion(c, i);
            long j = i + h;
            while (j <= n && a[j] < v) {
                a[j - h] = a[j];
                move_companion(c, j - h, j);
                j += h;
            }
            a[j - h] = v;
            store_companion(c, j - h, cv);
        }
    }
}

template <typename K>
void shell_sort_with_permutation(K *a, long n, long *perm) {
    for (long i = 0; i <= n; ++i) perm[i] = i;
    shell_sort(a, perm, n);
}

// x - y as a double, exact in its inputs for longs (no signed overflow).
inline double difference(double x, double y) { return x - y; }
inline double difference(long x, long y) {
    const auto ux = static_cast<std::uint64_t>(x);
    const auto uy = static_cast<std::uint64_t>(y);
    return x >= y ? static_cast<double>(ux - uy) : -static_cast<double>(uy - ux);
}

// trunc(num / den * span) limited to [0, limit]; 0 when the quotient is not
// a finite number.
inline long interpolated_step(double num, double den, long span, long limit) {
    const double t = num / den * static_cast<double>(span);
    if (!(t >= 0.0)) return 0;
    if (t >= static_cast<double>(limit)) return limit;
    return static_cast<long>(t);
}

// Interval search on ascending a[0..n] with a[0] <= x <= a[n] and n >= 2,
// for the half-open intervals [a_i, a_i+1) (closed_left) or (a_i, a_i+1];
// the caller has already excluded the first and the last interval. The
// bracket keeps a[lo] <= x < a[hi] (or a[lo] < x <= a[hi]) and the interval
// next to the end that last moved (lo, or hi - 1 when closed on the right)
// is known not to hold x, so an interpolated probe that would land on it is
// moved one place on. The pass count is bounded so that even an array that
// is not ascending ends. With open set, a probe whose interval has x at
// either end answers -1.
template <typename T>
long bracket_search(const T *a, long n, T x, bool closed_left, bool open) {
    long lo = 0;
    long hi = n;
    auto inside = [&](long p) {
        return closed_left ? (a[p] <= x && x < a[p + 1]) : (a[p] < x && x <= a[p + 1]);
    };
    // The probe p is the left index of the interval examined, lo <= p < hi.
    auto probe = [&]() {
        const long span = hi - lo;
        long step;
        if (closed_left) {
            step = interpolated_step(difference(x, a[lo]), difference(a[hi], a[lo]), span, span - 1);
            if (step == 0 && span > 1) step = 1;
            return lo + step;
        }
        // Mirror image: step back from hi, so that x = a[hi] still moves.
        step = interpolated_step(difference(a[hi], x), difference(a[hi], a[lo]), span, span - 1);
        if (step == 0 && span > 1) step = 1;
        return hi - 1 - step;
    };
    // The first and last intervals are already excluded by the caller, so
    // the first probe may skip them like every later one.
    long p = probe();
    for (long pass = 0; pass <= n + 1; ++pass) {
        if (open && (x == a[p] || x == a[p + 1])) return -1;
        if (inside(p)) return p;
        if (closed_left) {
            if (a[p] > x)
                hi = p;
            else
                lo = p;
        } else {
            if (a[p + 1] >= x)
                hi = p + 1;
            else
                lo = p + 1;
        }
        if (hi <= lo) return -1;
        p = probe();
    }
    return -1;
}

// The interval index of x in ascending a[0..n] under an interval rule.
template <typename T>
short interval_search(const T *a, long n, T x, short rule, long *out, const char *name) {
    if (n < 0) {
        *out = -1;
        return 0;
    }
    if (!(x >= a[0] && x <= a[n])) {
        *out = -1;
        return 0;
    }
    if (rule != 1 && rule != 2 && rule != 12) return knotwork::detail::fail(13, name);
    long r = -1;
    if (n == 0) {
        r = -1;
    } else if (rule == 1) {
        if (x == a[n])
            r = -1;
        else if (a[0] <= x && x < a[1])
            r = 0;
        else if (a[n - 1] <= x && x < a[n])
            r = n - 1;
        else
            r = bracket_search(a, n, x, true, false);
    } else if (rule == 2) {
        if (x == a[0])
            r = -1;
        else if (a[0] < x && x <= a[1])
            r = 0;
        else if (a[n - 1] < x && x <= a[n])
            r = n - 1;
        else
            r = bracket_search(a, n, x, false, false);
    } else {
        if (x == a[0] || x == a[n])
            r = -1;
        else if (a[0] < x && x < a[1])
            r = 0;
        else if (a[n - 1] < x && x < a[n])
            r = n - 1;
        else
            r = bracket_search(a, n, x, true, true);
    }
    *out = r;
    return 0;
}

}  // namespace

extern "C" {

void M_ishell(long *a, long n) { shell_sort(a, static_cast<NoCompanion *>(nullptr), n); }
void M_rshell(double *a, long n) { shell_sort(a, static_cast<NoCompanion *>(nullptr), n); }
void M_ishel2(long *a, long n, long *perm) { shell_sort_with_permutation(a, n, perm); }
void M_rshel2(double *a, long n, long *perm) { shell_sort_with_permutation(a, n, perm); }
void M_rishel(double *a, long *companion, long n) { shell_sort(a, companion, n); }
void M_rrshel(double *a, double *companion, long n) { shell_sort(a, companion, n); }

void M_intfel(long *a, long n, long x, long *out) {
    *out = -1;
    long lo = 0;
    long hi = n;
    while (hi >= lo) {
        if (x < a[lo] || x > a[hi]) return;
        const double num = difference(x, a[lo]);
        const double den = difference(a[hi], a[lo]);
        // Equal end values (den = 0) are refused by the guard and probe lo,
        // also while the guard is switched off.
        long step = 0;
        if (den != 0.0 && !knotwork::detail::division_unsafe(num, den))
            step = interpolated_step(num, den, hi - lo, hi - lo);
        const long p = lo + step;
        if (a[p] == x) {
            *out = p;
            return;
        }
        if (x < a[p])
            hi = p - 1;
        else
            lo = p + 1;
    }
}

void M_rinsch(double *a, long n, double x, long *out) {
    *out = -1;
    long lo = 0;
    long hi = n;
    while (hi >= lo) {
        // Outside the remaining range (or x not a number): no entry can match.
        if (!(x >= a[lo] - PTOL && x <= a[hi] + PTOL)) return;
        const double den = a[hi] - a[lo];
        long p = lo;
        if (den > 0.0) p = lo + interpolated_step(x - a[lo], den, hi - lo, hi - lo);
        if (std::fabs(a[p] - x) < PTOL) {
            *out = p;
            return;
        }
        // Equal end values with no hit: the range holds no match.
        if (!(den > 0.0)) return;
        if (a[p] > x)
            hi = p - 1;
        else
            lo = p + 1;
    }
}

short M_intfsp(long *a, long n, long x, short rule, long *out) {
    return interval_search(a, n, x, rule, out, "M_INTFSP");
}

short M_reafsp(double *a, long n, double x, short rule, long *out) {
    return interval_search(a, n, x, rule, out, "M_REAFSP");
}

}  // extern "C"
