// Knot placement inside strips of sorted parameters: binary-search counts
// of values in an interval or of points in a box, four rules that place k
// knots in one strip (interpolated quantiles, midpoints of group means,
// windowed means of equal-width bins, gap-weighted windowed means of
// groups), and the choice among the rules by the counts of the sub-strips
// they create (largest smallest count first).
#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace {

// Rule numbers of the strip placement.
constexpr long kEmptyStrip = -1;
constexpr long kQuantiles = 1;
constexpr long kGroupMeans = 2;
constexpr long kBinMeans = 3;
constexpr long kGapWeighted = 4;

long clamp_index(long i, long lo, long hi) { return std::min(std::max(i, lo), hi); }

// Split position c of g groups of the np values from a[i1]: the lower
// neighbour index J (relative to i1) and the fraction f.
struct Split {
    long J;
    double f;
};

Split split_position(long c, long g, long np) {
    const double h = static_cast<double>(np) / static_cast<double>(g);
    const double t = static_cast<double>(c) * h;
    const long j = static_cast<long>(std::floor(t));
    const double f = t - static_cast<double>(j);
    return Split{c <= (g - 1) / 2 ? j : j - 1, f};
}

// The split value of position c; every index read is clamped to the strip.
double split_value(const double *a, long i1, long i2, long c, long g, long np) {
    const Split s = split_position(c, g, np);
    const long lo = clamp_index(i1 + s.J, i1, i2), hi = clamp_index(i1 + s.J + 1, i1, i2);
    return (1.0 - s.f) * a[lo] + s.f * a[hi];
}

double mean_of(const double *a, long from, long to) {
    double sum = 0.0;
    for (long i = from; i <= to; ++i) sum += a[i];
    return sum / static_cast<double>(to - from + 1);
}

// Rule 2: false when a group would be empty.
bool group_means(const double *a, long i1, long i2, long k, long np, double *knots) {
    const long g = k + 1;
    long start = i1;
    double previous = 0.0;
    for (long c = 1; c <= g; ++c) {
        const long end = c < g ? clamp_index(i1 + split_position(c, g, np).J, i1 - 1, i2) : i2;
        if (end < start) return false;
        const double m = mean_of(a, start, end);
        if (c > 1) knots[c - 2] = 0.5 * (previous + m);
        previous = m;
        start = end + 1;
    }
    return true;
}

// Rule 3: knot b is the mean of the values in bins b..b+d-1 of nb bins.
void bin_means(const double *a, long i1, long i2, double x1, double x2, long k, long d,
               double *knots) {
    const long nb = d + k - 1;
    const double w = (x2 - x1) / static_cast<double>(nb);
    auto bin_end = [&](long b) { return b == nb - 1 ? x2 : x1 + static_cast<double>(b + 1) * w; };
    for (long b = 0; b < k; ++b) {
        // values > end of bin b-1 and <= end of bin b+d-1
        const long from = b == 0 ? i1 : L_binars(const_cast<double *>(a), i1, i2, bin_end(b - 1), 2) + 1;
        const long to = std::min(L_binars(const_cast<double *>(a), i1, i2, bin_end(b + d - 1), 2), i2);
        if (to >= from) {
            knots[b] = mean_of(a, from, to);
            continue;
        }
        auto mid = [&](long c) { return bin_end(c) - 0.5 * w; };
        knots[b] = d % 2 == 1 ? mid(b + d / 2) : 0.5 * (mid(b + (d - 1) / 2) + mid(b + d / 2));
    }
}

// Rule 4: false when a group has a divisor below 2.
bool gap_weighted(const double *a, long i1, long i2, double x1, double x2, long k, long d,
                  long np, double *knots, double *r) {
    const long ng = k + d - 2;
    const double eps = ng > 0 ? 0.001 * (x2 - x1) / static_cast<double>(ng) : 0.001 * (x2 - x1);
    auto s = [&](long c) {
        if (c == 0) return x1;
        if (c == ng + 1) return x2;
        return split_value(a, i1, i2, c, ng + 1, np);
    };
    auto width = [&](long c) { return std::max(s(c) - s(c - 1), eps); };
    long start = i1 + 1;
    double G = 0.0;
    for (long c = 1; c <= ng + 1; ++c) {
        const long J = c <= ng ? i1 + split_position(c, ng + 1, np).J : i2;
        if (J - start + 2 < 2) return false;
        double sum = s(c - 1) + s(c);
        for (long i = start; i <= J - 1; ++i) sum += a[clamp_index(i, i1, i2)];
        r[c - 1] = sum / static_cast<double>(J - start + 2);
        G = std::max(G, width(c));
        start = J + 2;
    }
    for (long b = 0; b < k; ++b) {
        double num = 0.0, den = 0.0;
        for (long c = b + 1; c <= b + d; ++c) {
            const double wt = G / width(c);
            num += wt * r[c - 1];
            den += wt;
        }
        knots[b] = num / den;
    }
    return true;
}

}  // namespace

extern "C" {

long L_binars(double *a, long lo, long hi, double x, short kind) {
    if (kind == 1) {
        if (a[lo] >= x) return lo;
        if (x > a[hi]) return hi + 1;
        long l = lo, h = hi;  // a[l] < x <= a[h]
        while (h - l > 1) {
            const long mid = l + (h - l) / 2;
            if (a[mid] < x)
                l = mid;
            else
                h = mid;
        }
        return h;
    }
    if (kind == 2) {
        if (x >= a[hi]) return hi;
        if (a[lo] > x) return lo - 1;
        long l = lo, h = hi;  // a[l] <= x < a[h]
        while (h - l > 1) {
            const long mid = l + (h - l) / 2;
            if (a[mid] <= x)
                l = mid;
            else
                h = mid;
        }
        return l;
    }
    return (lo + hi) / 2;
}

long L_numstp(double *a, long lo, long hi, double x1, double x2, long *first, long *last) {
    const long i1 = L_binars(a, lo, hi, x1, 1), i2 = L_binars(a, lo, hi, x2, 2);
    *first = std::min(i1, hi);
    *last = std::max(i2, lo);
    return std::max(0L, i2 - i1 + 1);
}

long L_numbox(double *su, long *perm, long lo, long hi, double *v, double x1, double x2,
              double y1, double y2) {
    long i1 = L_binars(su, lo, hi, x1, 1), i2 = L_binars(su, lo, hi, x2, 2);
    if (i2 < i1) return 0;
    i1 = std::min(i1, hi);
    i2 = std::max(i2, lo);
    long count = 0;
    for (long k = i1; k <= i2; ++k) {
        const double y = v[perm[k]];
        if (y1 <= y && y <= y2) ++count;
    }
    return count;
}

void L_dstrip(double *a, long lo, long hi, double x1, double x2, long k, long rule, short d,
              double *knots, long *counts, long *smallest, long *largest, long *first, long *last,
              double *scratch) {
    long i1 = L_binars(a, lo, hi, x1, 1), i2 = L_binars(a, lo, hi, x2, 2);
    if (i2 < i1) rule = kEmptyStrip;
    i1 = std::min(i1, hi);
    i2 = std::max(i2, lo);
    *first = i1;
    *last = i2;
    if (k < 0) {
        *smallest = *largest = -1;
        return;
    }
    const long np = i2 - i1 + 1;
    if (rule == kEmptyStrip) {
        for (long c = 0; c < k; ++c)
            knots[c] = x1 + static_cast<double>(c + 1) * (x2 - x1) / static_cast<double>(k + 1);
        for (long c = 0; c <= k; ++c) counts[c] = 0;
        *smallest = *largest = 0;
        return;
    }
    bool usable = true;
    if (rule == kQuantiles) {
        for (long c = 1; c <= k; ++c) knots[c - 1] = split_value(a, i1, i2, c, k + 1, np);
    } else if (rule == kGroupMeans) {
        usable = group_means(a, i1, i2, k, np, knots);
    } else if (rule == kBinMeans) {
        bin_means(a, i1, i2, x1, x2, k, d, knots);
    } else if (rule == kGapWeighted) {
        usable = gap_weighted(a, i1, i2, x1, x2, k, d, np, knots, scratch);
    }
    if (!usable) {
        *smallest = *largest = -1;
        return;
    }
    knots[k] = x2;
    long from = i1;
    double previous = x1;
    *smallest = np + 1;
    *largest = 0;
    for (long c = 0; c <= k; ++c) {
        long f = 0, l = 0;
        counts[c] = L_numstp(a, from, i2, previous, knots[c], &f, &l);
        from = f;
        previous = knots[c];
        *smallest = std::min(*smallest, counts[c]);
        *largest = std::max(*largest, counts[c]);
    }
}

long L_bestsp(long lastRule, long **counts, long lastCount, long *smallest, long *largest) {
    long best = -1;
    auto holding = [&](long r, long value) {
        long h = 0;
        for (long c = 0; c <= lastCount; ++c)
            if (counts[r][c] == value) ++h;
        return h;
    };
    for (long r = 0; r <= lastRule; ++r) {
        if (smallest[r] < 0) continue;
        if (best < 0 || smallest[r] > smallest[best]) {
            best = r;
            continue;
        }
        if (smallest[r] < smallest[best]) continue;
        const long hr = holding(r, smallest[r]), hb = holding(best, smallest[best]);
        if (hb < hr || (hb == hr && largest[r] >= largest[best])) continue;
        best = r;
    }
    return best < 0 ? 0 : best;
}

}  // extern "C"
