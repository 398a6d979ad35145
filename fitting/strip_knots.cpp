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
// Callers pass a row index plus one as the rule number, so these values must stay consecutive from
// 1 and in the same order as the candidate rows.
constexpr long kQuantiles = 1;
constexpr long kGroupMeans = 2;
constexpr long kBinMeans = 3;
constexpr long kGapWeighted = 4;

long clamp_index(long i, long lo, long hi) { return std::min(std::max(i, lo), hi); }

// Split position c of g groups of the np values from a[i1]: the lower
// neighbour index J (relative to i1) and the fraction f.
struct Split {
    // May be -1: with np = 1, g = 4, c = 2 the position is 0.5, its floor is 0, and the upper-half
    // shift takes J to -1. Users of J must clamp it or test for it.
    long J;
    double f;
};

// The position is t = c * np / g. In the upper half the index is one lower, which mirrors the
// lower half. With np = 10 and g = 4, c = 1 gives t = 2.5 and interpolates between values 2 and 3,
// while c = 3 gives t = 7.5 and interpolates between values 6 and 7.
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

// Both bounds are inclusive and to must be at least from, otherwise the divisor is zero or
// negative. Callers test for an empty range first.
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
        // The lower clamp is i1 - 1 rather than i1, so a first group without values shows up as
        // end < start. The last group runs to i2 whatever the rounding of the split positions.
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
    // Windows of d bins overlap, each starting one bin after the one before, so k of them need d +
    // k - 1 bins. With d = 3 and k = 2 there are four bins, and the knots use bins 0..2 and 1..3.
    const long nb = d + k - 1;
    const double w = (x2 - x1) / static_cast<double>(nb);
    // The last bin ends at x2 itself, so rounding in the multiplication cannot drop values lying
    // on the upper bound.
    auto bin_end = [&](long b) { return b == nb - 1 ? x2 : x1 + static_cast<double>(b + 1) * w; };
    for (long b = 0; b < k; ++b) {
        // values > end of bin b-1 and <= end of bin b+d-1
        const long from = b == 0 ? i1 : L_binars(const_cast<double *>(a), i1, i2, bin_end(b - 1), 2) + 1;
        const long to = std::min(L_binars(const_cast<double *>(a), i1, i2, bin_end(b + d - 1), 2), i2);
        // A window without values has no mean, so its knot falls through to the centre of the
        // window.
        if (to >= from) {
            knots[b] = mean_of(a, from, to);
            continue;
        }
        auto mid = [&](long c) { return bin_end(c) - 0.5 * w; };
        // An odd d has a middle bin whose midpoint is the centre; an even d averages the midpoints
        // of the two middle bins. For x1 = 0, x2 = 8, d = 3, k = 2 the bin width is 2, and an
        // empty first window gives bin 1's midpoint, 3.
        knots[b] = d % 2 == 1 ? mid(b + d / 2) : 0.5 * (mid(b + (d - 1) / 2) + mid(b + d / 2));
    }
}

// Rule 4: false when a group has a divisor below 2.
bool gap_weighted(const double *a, long i1, long i2, double x1, double x2, long k, long d,
                  long np, double *knots, double *r) {
    const long ng = k + d - 2;
    // Lower bound for a group width, so that repeated data values, which make two split values
    // coincide, do not cause a division by zero in the weights. The case ng = 0 (k = 1, d = 1) has
    // to avoid dividing by ng.
    const double eps = ng > 0 ? 0.001 * (x2 - x1) / static_cast<double>(ng) : 0.001 * (x2 - x1);
    auto s = [&](long c) {
        if (c == 0) return x1;
        if (c == ng + 1) return x2;
        return split_value(a, i1, i2, c, ng + 1, np);
    };
    auto width = [&](long c) { return std::max(s(c) - s(c - 1), eps); };
    // The first value is left out because x1 stands in for it in the sum; likewise the last group
    // stops before i2, where x2 stands in.
    long start = i1 + 1;
    double G = 0.0;
    for (long c = 1; c <= ng + 1; ++c) {
        const long J = c <= ng ? i1 + split_position(c, ng + 1, np).J : i2;
        // The divisor counts the J - start data values plus the two bounding split values, so
        // below 2 means the group's index range has run backwards.
        if (J - start + 2 < 2) return false;
        double sum = s(c - 1) + s(c);
        for (long i = start; i <= J - 1; ++i) sum += a[clamp_index(i, i1, i2)];
        r[c - 1] = sum / static_cast<double>(J - start + 2);
        G = std::max(G, width(c));
        // Skips values J and J + 1, the pair the split value was interpolated from, since that
        // split value already enters the sums of both adjacent groups.
        start = J + 2;
    }
    for (long b = 0; b < k; ++b) {
        double num = 0.0, den = 0.0;
        for (long c = b + 1; c <= b + d; ++c) {
            // Narrow groups, where the data is dense, weigh more. G is the largest width, so every
            // weight is at least 1; as a common factor it cancels in num / den.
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

// In a sorted a[lo..hi], kind 1 finds the first index with a value >= x, or hi + 1 if there is
// none, and kind 2 the last index with a value <= x, or lo - 1 if there is none. For the values 1,
// 2, 2, 5 and x = 2 they return 1 and 2, so their difference plus one counts the matches. Other
// kinds return the middle index.
long L_binars(double *a, long lo, long hi, double x, short kind) {
    if (kind == 1) {
        if (a[lo] >= x) return lo;
        if (x > a[hi]) return hi + 1;
        long l = lo, h = hi;  // a[l] < x <= a[h]
        // The two tests above establish the bracket, and each step keeps it while shrinking it, so
        // the loop ends with l and h adjacent and h as the answer.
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

// Counts the values in the closed interval [x1, x2], so a value on a bound shared by two intervals
// is counted in both. The returned indices are clamped to lo..hi and stay readable even when the
// count is 0; the count itself uses the unclamped results.
long L_numstp(double *a, long lo, long hi, double x1, double x2, long *first, long *last) {
    const long i1 = L_binars(a, lo, hi, x1, 1), i2 = L_binars(a, lo, hi, x2, 2);
    *first = std::min(i1, hi);
    *last = std::max(i2, lo);
    return std::max(0L, i2 - i1 + 1);
}

// Binary search narrows the first coordinate, then a linear scan tests the second. Only su is
// sorted; perm maps a sorted position back to the point's index in the unsorted v. All four box
// sides are inclusive.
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

// Places k knots and then counts the data in the k + 1 sub-strips they form. A smallest count of
// -1 marks the result as unusable, which L_bestsp and the candidate flags rely on. The array knots
// needs k + 1 entries, because x2 is stored behind the last knot.
void L_dstrip(double *a, long lo, long hi, double x1, double x2, long k, long rule, short d,
              double *knots, long *counts, long *smallest, long *largest, long *first, long *last,
              double *scratch) {
    long i1 = L_binars(a, lo, hi, x1, 1), i2 = L_binars(a, lo, hi, x2, 2);
    // Must be tested before the clamping below, which can turn an empty result such as i1 = hi +
    // 1, i2 = hi into a range of one value.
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
    // Without data the knots are spaced evenly, for example 1, 2, 3 for k = 3 on [0, 4]. The
    // smallest count is 0 and not -1, so the result remains usable.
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
    // With x2 as a closing entry the loop below can treat the last sub-strip like the others.
    knots[k] = x2;
    long from = i1;
    double previous = x1;
    *smallest = np + 1;
    *largest = 0;
    for (long c = 0; c <= k; ++c) {
        long f = 0, l = 0;
        counts[c] = L_numstp(a, from, i2, previous, knots[c], &f, &l);
        // The next sub-strip starts at or after this one, so the search can begin here. This
        // relies on the knots being in non-decreasing order.
        from = f;
        previous = knots[c];
        *smallest = std::min(*smallest, counts[c]);
        *largest = std::max(*largest, counts[c]);
    }
}

// Rules with a negative smallest count are passed over. Ties go to the rule with fewer sub-strips
// at that smallest count, then to the one with the lower largest count, then to the earlier rule.
// Counts 2, 4, 3 beat 2, 5, 2, because 2 occurs once instead of twice. Returns 0 if no rule is
// usable.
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

// ---- knot vectors of both directions ------------------------------------

namespace {

using namespace knotwork::detail;

constexpr const char *kKnr = "N_FITKNR";
constexpr int kRules = 4;

// One direction of the placement.
struct Side {
    double *par;       // the data parameters
    short d;           // degree
    KnotVector *G;     // given vector or null
    KnotVector *O;     // output
    long mo;           // output highest index
    double lo, hi;     // range
    double *sorted;    // sorted copy (interior case)
    long *perm;        // its permutation
    long wlo, whi;     // window of sorted indices in the range
    // The two ends take d + 1 knots each and fill indices 0..2d+1, so only a higher last index
    // leaves room for interior knots. The fields sorted, perm, wlo and whi are filled only in that
    // case.
    bool interior() const { return mo > 2 * d + 1; }
};

// The four rule results of one strip, with the rule chosen.
struct RuleRows {
    double *knots[kRules];
    long *counts[kRules];
    long smallest[kRules], largest[kRules];
    double *scratch;
};

bool allocate_rows(long size, long d, AllocationStack *local, RuleRows *r) {
    for (int k = 0; k < kRules; ++k) {
        r->knots[k] = S_getr1d(size, local);
        r->counts[k] = r->knots[k] ? S_geti1d(size, local) : nullptr;
        if (!r->counts[k]) return false;
    }
    r->scratch = S_getr1d(size + d, local);
    return r->scratch != nullptr;
}

// Rule 1 on the whole window, rules 2..4 on the strip's own indices.
long run_rules(const Side &s, double x1, double x2, long t, RuleRows &r) {
    long first = 0, last = 0;
    L_dstrip(s.sorted, s.wlo, s.whi, x1, x2, t, 1, s.d, r.knots[0], r.counts[0], &r.smallest[0],
             &r.largest[0], &first, &last, r.scratch);
    for (int k = 1; k < kRules; ++k) {
        long f = 0, l = 0;
        L_dstrip(s.sorted, first, last, x1, x2, t, k + 1, s.d, r.knots[k], r.counts[k],
                 &r.smallest[k], &r.largest[k], &f, &l, r.scratch);
    }
    return L_bestsp(kRules - 1, r.counts, t, r.smallest, r.largest);
}

// The distinct values of G from index d to mg - d (first of each run).
long breakpoints(const KnotVector *G, short d, double *bp) {
    long nb = 0;
    for (long i = d; i <= G->m - d; ++i)
        if (nb == 0 || G->U[i] != bp[nb - 1]) bp[nb++] = G->U[i];
    return nb - 1;  // highest index
}

// Allots e knots to the K strips of breakpoints bp[0..K]: alloc[i] for the
// strip perm[i] in the order of increasing data count (cnt sorted).
void allot(const Side &s, const double *bp, long K, long e, long *cnt, long *perm, long *alloc) {
    long from = s.wlo;
    for (long i = 0; i < K; ++i) {
        long f = 0, l = 0;
        cnt[i] = L_numstp(s.sorted, from, s.whi, bp[i], bp[i + 1], &f, &l);
        from = f;
        alloc[i] = 0;
    }
    M_ishel2(cnt, K - 1, perm);
    const long M = cnt[K - 1];
    long T = M;
    for (long i = K - 1; i >= 0 && e > 0; --i) {
        while (cnt[i] < T && e > 0) {
            for (long j = K - 1; j > i && e > 0; --j, --e) ++alloc[j];
            T = M / (alloc[K - 1] + 1);
        }
        if (e == 0) break;
        alloc[i] = 1;
        --e;
        if (i == K - 1) T /= 2;
    }
    // Knots left over after each strip has had its turn are dealt out one at a time, starting
    // again from the fullest strip.
    while (e > 0)
        for (long j = K - 1; j >= 0 && e > 0; --j, --e) ++alloc[j];
}

// Inserts t knots after the last entry <= x1 of row[0..*last].
void insert_after(double *row, long *last, double x1, const double *knots, long t) {
    long at = *last;
    while (at >= 0 && row[at] > x1) --at;
    // Moves the tail from its end downwards, so no entry is overwritten before it has been moved.
    for (long i = *last; i > at; --i) row[i + t] = row[i];
    for (long i = 0; i < t; ++i) row[at + 1 + i] = knots[i];
    *last += t;
}

void write_ends(const Side &s) {
    for (long i = 0; i <= s.d; ++i) {
        s.O->U[i] = s.lo;
        s.O->U[s.mo - i] = s.hi;
    }
}

// Interior knots non-decreasing, strictly inside the range (a knot at an
// end would raise its multiplicity above d+1) and with multiplicities at
// most the degree.
bool interior_valid(const Side &s) {
    long run = 0;
    for (long i = s.d + 1; i <= s.mo - s.d - 1; ++i) {
        const double x = s.O->U[i];
        // The negated comparisons also reject a NaN, for which every comparison is false.
        if (!(x >= s.O->U[i - 1]) || !(x > s.lo) || !(x < s.hi)) return false;
        run = x == s.O->U[i - 1] ? run + 1 : 1;
        if (run > s.d) return false;
    }
    return true;
}

// The interior knots the strip rules are asked to place in a direction fit
// at the distinct data values strictly inside its range, at most d at
// each; more cannot be placed without raising a multiplicity above the
// degree (or an end's above d+1).
bool placeable(const Side &s) {
    if (!s.interior() || s.G == s.O) return true;
    // Counts only the knots to be added. With d = 3, a last index of 20 and no given vector, 20 -
    // 7 = 13 knots are wanted, so five distinct interior values are needed, as four allow only 12.
    const long wanted = s.mo - (s.G ? s.G->m : 2 * s.d + 1);
    long distinct = 0;
    for (long i = s.wlo; i <= s.whi; ++i)
        if (s.sorted[i] > s.lo && s.sorted[i] < s.hi && (i == s.wlo || s.sorted[i] != s.sorted[i - 1]))
            ++distinct;
    return wanted <= static_cast<long>(s.d) * distinct;
}

// Merges the chosen candidate's breakpoints with the given knots into the
// interior of the output; a shortfall is filled with copies of the value
// written last while its multiplicity allows.
short merge_given(const Side &s, const double *bp, long nb) {
    const KnotVector *G = s.G;
    const long top = s.mo - s.d - 1, gtop = G->m - s.d - 1;
    long w = s.d + 1, g = s.d + 1;
    for (long b = 1; b < nb; ++b) {
        // Exact equality works because the breakpoints were copied unchanged from G. The inner
        // loop copies the whole run, which restores the multiplicity that the breakpoint row lost.
        if (g <= gtop && G->U[g] == bp[b]) {
            const double x = G->U[g];
            while (g <= gtop && G->U[g] == x) {
                if (w > top) return fail(KW_ERR_ARGUMENT, kKnr);
                s.O->U[w++] = G->U[g++];
            }
        } else {
            if (w > top) return fail(KW_ERR_ARGUMENT, kKnr);
            s.O->U[w++] = bp[b];
        }
    }
    while (w <= top) {
        // With no interior knot written yet, the entry before w is the lower end, which must not
        // be repeated.
        if (w == s.d + 1) return fail(KW_ERR_ARGUMENT, kKnr);
        s.O->U[w] = s.O->U[w - 1];
        ++w;
    }
    return interior_valid(s) ? 0 : fail(KW_ERR_ARGUMENT, kKnr);
}

// One direction alone: place, copy or complete its interior knots.
short place_alone(Side &s, AllocationStack *local) {
    if (s.G == s.O) return 0;
    const long k = s.mo - 2 * s.d - 1;
    if (s.G && s.G->m == s.mo) {
        std::copy(s.G->U, s.G->U + s.mo + 1, s.O->U);
        return 0;
    }
    RuleRows rows{};
    if (!allocate_rows(s.mo, s.d, local, &rows)) return 1;
    write_ends(s);
    if (!s.G) {
        const long best = run_rules(s, s.lo, s.hi, k, rows);
        for (long i = 1; i <= k; ++i) s.O->U[s.d + i] = rows.knots[best][i - 1];
        return interior_valid(s) ? 0 : fail(KW_ERR_ARGUMENT, kKnr);
    }
    double *bp = S_getr1d(s.G->m, local);
    long *cnt = bp ? S_geti1d(s.G->m, local) : nullptr;
    long *perm = cnt ? S_geti1d(s.G->m, local) : nullptr;
    long *alloc = perm ? S_geti1d(s.G->m, local) : nullptr;
    if (!alloc) return 1;
    const long K = breakpoints(s.G, s.d, bp);
    allot(s, bp, K, s.mo - s.G->m, cnt, perm, alloc);
    // The copy includes the upper end knots; each insertion shifts them along, and they reach the
    // end of the output once cur equals mo.
    std::copy(s.G->U, s.G->U + s.G->m + 1, s.O->U);
    long cur = s.G->m;
    for (long i = K - 1; i >= 0 && cur < s.mo; --i) {
        const long t = std::min(alloc[i], s.mo - cur);
        if (t <= 0) continue;
        const long best = run_rules(s, bp[perm[i]], bp[perm[i] + 1], t, rows);
        insert_after(s.O->U, &cur, bp[perm[i]], rows.knots[best], t);
    }
    return interior_valid(s) ? 0 : fail(KW_ERR_ARGUMENT, kKnr);
}

// The candidate rows of breakpoints of one direction (two-direction case).
struct Candidates {
    double *row[kRules];
    long last[kRules];
    long flag[kRules];
};

short make_candidates(Side &s, AllocationStack *local, Candidates *c) {
    for (int r = 0; r < kRules; ++r) {
        c->row[r] = S_getr1d(s.mo, local);
        if (!c->row[r]) return 1;
        c->flag[r] = -1;
        c->last[r] = -1;
    }
    RuleRows rows{};
    if (!allocate_rows(s.mo, s.d, local, &rows)) return 1;
    const long k = s.mo - 2 * s.d - 1;
    if (!s.G) {
        for (int r = 0; r < kRules; ++r) {
            long f = 0, l = 0;
            L_dstrip(s.sorted, s.wlo, s.whi, s.lo, s.hi, k, r + 1, s.d, rows.knots[r],
                     rows.counts[r], &rows.smallest[r], &rows.largest[r], &f, &l, rows.scratch);
            c->flag[r] = rows.smallest[r];
            c->row[r][0] = s.lo;
            for (long i = 0; i < k; ++i) c->row[r][i + 1] = rows.knots[r][i];
            c->row[r][k + 1] = s.hi;
            c->last[r] = k + 1;
        }
        return 0;
    }
    const long K = breakpoints(s.G, s.d, c->row[0]);
    c->last[0] = K;
    c->flag[0] = 1;
    // Nothing is to be added here, so row 0 with the given breakpoints remains the only candidate;
    // the other flags stay at -1.
    if (s.G == s.O || s.G->m == s.mo) return 0;
    long *cnt = S_geti1d(s.G->m, local);
    long *perm = cnt ? S_geti1d(s.G->m, local) : nullptr;
    long *alloc = perm ? S_geti1d(s.G->m, local) : nullptr;
    double *bp = alloc ? S_getr1d(s.G->m, local) : nullptr;
    if (!bp) return 1;
    // The strip bounds need their own copy, because row 0 grows during the insertions while bp
    // must keep its indexing.
    std::copy(c->row[0], c->row[0] + K + 1, bp);
    for (int r = 1; r < kRules; ++r) {
        std::copy(bp, bp + K + 1, c->row[r]);
        c->last[r] = K;
        c->flag[r] = 1;
    }
    long e = s.mo - s.G->m;
    allot(s, bp, K, e, cnt, perm, alloc);
    for (long i = K - 1; i >= 0 && e > 0; --i) {
        const long t = std::min(alloc[i], e);
        if (t <= 0) continue;
        const double x1 = bp[perm[i]];
        run_rules(s, x1, bp[perm[i] + 1], t, rows);
        for (int r = 0; r < kRules; ++r) {
            // One strip where a rule fails rules out that rule's row for the whole direction.
            if (rows.smallest[r] < 0) c->flag[r] = -1;
            // every row holds the same entries up to x1
            insert_after(c->row[r], &c->last[r], x1, rows.knots[r], t);
        }
        e -= t;
    }
    return 0;
}

// The figures for comparing two grids: the lowest number of points in a box, how many boxes hold
// that number, and the highest number in a box.
struct Score {
    long smallest, cells, largest;
};

// Counts the points in each of the lu * lv boxes. The index range in u is found once per column of
// boxes, and a column without data scores 0 in all its boxes without calling L_numbox.
Score score_pair(const Side &u, const Side &v, const double *cu, long lu, const double *cv,
                 long lv, long N) {
    Score s{N, 0, -1};
    long from = u.wlo;
    for (long a = 0; a < lu; ++a) {
        const long i1 = L_binars(u.sorted, from, u.whi, cu[a], 1);
        const long i2 = L_binars(u.sorted, from, u.whi, cu[a + 1], 2);
        for (long b = 0; b < lv; ++b) {
            const long n = i2 < i1 ? 0
                                   : L_numbox(u.sorted, u.perm, std::min(i1, u.whi), std::max(i2, u.wlo),
                                              v.par, cu[a], cu[a + 1], cv[b], cv[b + 1]);
            if (n < s.smallest) {
                s.smallest = n;
                s.cells = 1;
            } else if (n == s.smallest) {
                ++s.cells;
            }
            s.largest = std::max(s.largest, n);
        }
        // Bounds in cu do not decrease, so no value before i1 can belong to a later column.
        from = std::min(i1, u.whi);
    }
    return s;
}

short write_candidate(const Side &s, const double *bp, long last) {
    if (s.G == s.O) return 0;
    write_ends(s);
    if (!s.G) {
        for (long j = 1; j < last; ++j) s.O->U[s.d + j] = bp[j];
        return interior_valid(s) ? 0 : fail(KW_ERR_ARGUMENT, kKnr);
    }
    return merge_given(s, bp, last);
}

// Fixes the range, in order of preference from the given vector's ends, the caller's range or the
// data. With interior knots to place it also sorts a copy of the parameters and trims the window
// to the range; without them it writes just the end knots.
short prepare_side(Side &s, long N, short rangeFlag, double lo, double hi, AllocationStack *local) {
    if (s.G) {
        s.lo = s.G->U[0];
        s.hi = s.G->U[s.G->m];
    } else if (rangeFlag == 1) {
        s.lo = lo;
        s.hi = hi;
    }
    if (!s.interior()) {
        if (s.G == s.O) return 0;
        if (!s.G && rangeFlag != 1) {
            s.lo = s.hi = s.par[0];
            for (long i = 1; i <= N; ++i) {
                s.lo = std::min(s.lo, s.par[i]);
                s.hi = std::max(s.hi, s.par[i]);
            }
        }
        write_ends(s);
        return 0;
    }
    s.sorted = S_getr1d(N, local);
    s.perm = s.sorted ? S_geti1d(N, local) : nullptr;
    if (!s.perm) return 1;
    std::copy(s.par, s.par + N + 1, s.sorted);
    M_rshel2(s.sorted, N, s.perm);
    s.wlo = 0;
    s.whi = N;
    if (!s.G && rangeFlag != 1) {
        s.lo = s.sorted[0];
        s.hi = s.sorted[N];
    } else {
        while (s.wlo < N && s.sorted[s.wlo] < s.lo) ++s.wlo;
        while (s.whi > 0 && s.sorted[s.whi] > s.hi) --s.whi;
    }
    // At least two parameters have to lie in the range, otherwise there is no strip to divide.
    if (s.whi <= s.wlo) return fail(KW_ERR_ARGUMENT, kKnr);
    return 0;
}

// A missing vector is acceptable. A given one may not be longer than the output and must repeat
// its first and last value d + 1 times each, which breakpoints relies on when it starts at index
// d.
bool given_valid(const KnotVector *G, short d, long mo) {
    if (!G) return true;
    if (!G->U || G->m > mo || G->m < 2 * d + 1) return false;
    for (long i = 1; i <= d; ++i)
        if (G->U[i] != G->U[0] || G->U[G->m - i] != G->U[G->m]) return false;
    return true;
}

}  // namespace

extern "C" {

// N is the highest point index, and the m fields of Uo and Vo are inputs that set how many knots
// to produce: p = 3 with m = 9 means two interior knots. One output may be its own given vector,
// which keeps that direction fixed, but not both.
short N_fitknr(double *u, double *v, long N, short p, short q, short rangeFlag, double umin,
               double umax, double vmin, double vmax, KnotVector *Ug, KnotVector *Vg,
               KnotVector *Uo, KnotVector *Vo) {
    if (!Uo || !Vo || (Uo == Ug && Vo == Vg) || N < 0 || p < 1 || q < 1)
        return fail(KW_ERR_ARGUMENT, kKnr);
    if (Uo->m < 2 * p + 1 || !Uo->U || Vo->m < 2 * q + 1 || !Vo->U) return fail(KW_ERR_ARGUMENT, kKnr);
    if (!given_valid(Ug, p, Uo->m) || !given_valid(Vg, q, Vo->m)) return fail(KW_ERR_ARGUMENT, kKnr);
    LocalStack local;
    Side su{u, p, Ug, Uo, Uo->m, 0, 0, nullptr, nullptr, 0, 0};
    Side sv{v, q, Vg, Vo, Vo->m, 0, 0, nullptr, nullptr, 0, 0};
    if (prepare_side(su, N, rangeFlag, umin, umax, local) ||
        prepare_side(sv, N, rangeFlag, vmin, vmax, local))
        return 1;
    if (!placeable(su) || !placeable(sv)) return fail(KW_ERR_ARGUMENT, kKnr);
    // The end knots were already written by prepare_side, so with no interior in either direction
    // the work is done. With one, the choice depends on that direction's counts alone.
    if (!su.interior() && !sv.interior()) return 0;
    if (!su.interior()) return place_alone(sv, local);
    if (!sv.interior()) return place_alone(su, local);
    Candidates cu{}, cv{};
    if (make_candidates(su, local, &cu) || make_candidates(sv, local, &cv)) return 1;
    Score best{-1, -1, N};
    int bi = -1, bj = -1;
    for (int i = 0; i < kRules; ++i) {
        if (cu.flag[i] < 0) continue;
        for (int j = 0; j < kRules; ++j) {
            if (cv.flag[j] < 0) continue;
            const Score s = score_pair(su, sv, cu.row[i], cu.last[i], cv.row[j], cv.last[j], N);
            // Every usable row in u is paired with every usable row in v, because a good choice in
            // each direction alone need not fill the boxes well. Full ties keep the earlier pair.
            const bool better = bi < 0 || s.smallest > best.smallest ||
                                (s.smallest == best.smallest &&
                                 (s.cells < best.cells ||
                                  (s.cells == best.cells && s.largest < best.largest)));
            if (better) {
                best = s;
                bi = i;
                bj = j;
            }
        }
    }
    if (bi < 0 || bj < 0) return fail(KW_ERR_ARGUMENT, kKnr);
    if (write_candidate(su, cu.row[bi], cu.last[bi])) return 1;
    return write_candidate(sv, cv.row[bj], cv.last[bj]);
}

}  // extern "C"
