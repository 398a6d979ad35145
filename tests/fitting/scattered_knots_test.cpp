// Knot placement for scattered data: the counting searches on tables with
// runs of equal values, the strip rules on a strip whose quantiles and
// means are known by hand, strips too small for their groups, and knot
// vectors from jittered grouping that are clamped, increasing and inside
// the range (the random draws make only properties checkable).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;

TEST(StripCounting, SearchesFindTheEndsOfRunsOfEqualValues) {
    std::vector<double> a = {0.0, 0.2, 0.2, 0.2, 0.5, 0.7, 0.7, 1.0};
    double *d = a.data();
    struct Case {
        double x;
        short kind;
        long want;
    } cases[] = {{0.2, 1, 1}, {0.2, 2, 3}, {0.7, 1, 5}, {0.7, 2, 6}, {-1, 1, 0}, {-1, 2, -1},
                 {2, 1, 8},   {2, 2, 7},   {0.3, 1, 4}, {0.3, 2, 3}, {0.0, 2, 0}, {1.0, 1, 7},
                 {0.5, 7, 3}};
    // Kind 7 is neither search. For 0.5, stored at index 4, its row expects 3, so the table also
    // pins what an unlisted kind returns.
    for (const Case &c : cases) EXPECT_EQ(L_binars(d, 0, 7, c.x, c.kind), c.want) << c.x << " " << c.kind;
    long first = -9, last = -9;
    // The interval is closed: three values 0.2 and one 0.5 make 4, and first and last come back as
    // the indices of the two ends. In the split at 0.2 further down, 4 + 7 = 11 is the 8 values
    // plus the three that are counted twice.
    EXPECT_EQ(L_numstp(d, 0, 7, 0.2, 0.5, &first, &last), 4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    // a boundary value counts on both sides
    EXPECT_EQ(L_numstp(d, 0, 7, 0.0, 0.2, &first, &last) + L_numstp(d, 0, 7, 0.2, 1.0, &first, &last),
              static_cast<long>(a.size()) + 3);
    EXPECT_EQ(L_numstp(d, 0, 7, 0.3, 0.4, &first, &last), 0);
    // The count can be confined to part of the table. Indices 2 to 5 hold 0.2, 0.2, 0.5 and 0.7,
    // so the answer is 4 although all eight values lie in [0, 1].
    EXPECT_EQ(L_numstp(d, 2, 5, 0.0, 1.0, &first, &last), 4);
    // boxes: u sorted with its permutation, v by data index
    std::vector<double> u = {0.5, 0.2, 0.9, 0.2, 0.1};
    std::vector<double> v = {0.5, 0.8, 0.1, 0.2, 0.9};
    std::vector<long> perm(5);
    std::vector<double> su = u;
    // Sorting reorders su and records in perm where each value came from. v stays in data order,
    // so the box count has to go through perm to find the v that belongs to a sorted u.
    M_rshel2(su.data(), 4, perm.data());
    // Points 0 (0.5, 0.5), 1 (0.2, 0.8) and 3 (0.2, 0.2) are inside. The last two are corners of
    // the box, so its edges count in both directions.
    EXPECT_EQ(L_numbox(su.data(), perm.data(), 0, 4, v.data(), 0.2, 0.5, 0.2, 0.8), 3);
    EXPECT_EQ(L_numbox(su.data(), perm.data(), 0, 4, v.data(), 0.0, 1.0, 0.0, 1.0), 5);
    // Two ways to be empty: here no u falls into the interval, in the next check every u is
    // accepted but no v does.
    EXPECT_EQ(L_numbox(su.data(), perm.data(), 0, 4, v.data(), 0.3, 0.4, 0.0, 1.0), 0);
    EXPECT_EQ(L_numbox(su.data(), perm.data(), 0, 4, v.data(), 0.0, 1.0, 0.3, 0.4), 0);
}

// Runs L_dstrip once and owns its output arrays. k is the number of knots wanted inside the strip;
// knots and counts have k + 1 entries because the last knot is the strip's end and k knots make k
// + 1 groups. Sizes are held at 1 or more, so a call with k = -1 still passes usable pointers. The
// four results start at -5, which no test expects, so one left unwritten shows up.
struct RuleRun {
    std::vector<double> knots, scratch;
    std::vector<long> counts;
    long smallest = -5, largest = -5, first = -5, last = -5;
    RuleRun(std::vector<double> &a, long lo, long hi, double x1, double x2, long k, long rule,
            short d)
        : knots(k + 1 > 0 ? k + 1 : 1), scratch(k + d > 1 ? k + d : 1), counts(k + 1 > 0 ? k + 1 : 1) {
        L_dstrip(a.data(), lo, hi, x1, x2, k, rule, d, knots.data(), counts.data(), &smallest,
                 &largest, &first, &last, scratch.data());
    }
};

// The values are 0.05, 0.15 and so on up to 0.95. Rule 1 puts its knot on the data value 0.45,
// which belongs to both closed groups: 5 values up to it and 6 from it on. Rules 2 and 3 put the
// knot at 0.5, between two values, so nothing is counted twice.
TEST(StripRules, TenValuesInTheUnitStrip) {
    std::vector<double> a;
    for (int i = 0; i < 10; ++i) a.push_back(0.05 + 0.1 * i);
    const struct {
        long rule;
        double knot;
        long c0, c1;
    } cases[] = {{1, 0.45, 5, 6}, {2, 0.5, 5, 5}, {3, 0.5, 5, 5}};
    std::vector<std::vector<long>> rows;
    std::vector<long> smallest, largest;
    for (const auto &c : cases) {
        RuleRun r(a, 0, 9, 0.0, 1.0, 1, c.rule, 3);
        EXPECT_NEAR(r.knots[0], c.knot, 1e-15) << c.rule;
        EXPECT_EQ(r.knots[1], 1.0);
        EXPECT_EQ(r.counts[0], c.c0);
        EXPECT_EQ(r.counts[1], c.c1);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.last, 9);
        rows.push_back(r.counts);
        smallest.push_back(r.smallest);
        largest.push_back(r.largest);
    }
    // L_bestsp takes one row of counts per rule and answers with a row index, not a rule number: 0
    // stands for rule 1. Its first argument is the highest row, hence 2 for three rows.
    std::vector<long *> ptr = {rows[0].data(), rows[1].data(), rows[2].data()};
    EXPECT_EQ(L_bestsp(2, ptr.data(), 1, smallest.data(), largest.data()), 0);
    // with rule 1 left out, the first of the equal rules is kept
    smallest[0] = -1;
    // A negative smallest count marks a row as unusable. Rows 1 and 2 then tie with 5 and 5, and
    // the lower index is returned.
    EXPECT_EQ(L_bestsp(2, ptr.data(), 1, smallest.data(), largest.data()), 1);
    // rule 4 places a knot inside the strip too
    RuleRun r4(a, 0, 9, 0.0, 1.0, 1, 4, 3);
    EXPECT_GT(r4.knots[0], 0.0);
    EXPECT_LT(r4.knots[0], 1.0);
    // The knot of rule 4 is not compared with a number, so the total is checked instead: 10 if it
    // falls between values, 11 if it equals one, which is then counted in both groups.
    EXPECT_EQ(r4.counts[0] + r4.counts[1], 10 + (std::count(a.begin(), a.end(), r4.knots[0])));
}

// No value lies in [0.3, 0.7], so with k = 3 the strip is cut into four equal parts of 0.4 / 4 =
// 0.1, under each rule alike. Counts of 0 are a valid result, unlike the mark -1; the four rows
// tie and L_bestsp returns the first.
TEST(StripRules, EmptyStripGetsUniformKnots) {
    std::vector<double> a = {0.1, 0.2, 0.8, 0.9};
    std::vector<std::vector<long>> rows;
    std::vector<long> smallest, largest;
    for (long rule = 1; rule <= 4; ++rule) {
        RuleRun r(a, 0, 3, 0.3, 0.7, 3, rule, 3);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r.knots[c], 0.3 + 0.1 * (c + 1), 1e-15);
        for (long n : r.counts) EXPECT_EQ(n, 0);
        EXPECT_EQ(r.smallest, 0);
        EXPECT_EQ(r.largest, 0);
        rows.push_back(r.counts);
        smallest.push_back(r.smallest);
        largest.push_back(r.largest);
    }
    std::vector<long *> ptr = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
    EXPECT_EQ(L_bestsp(3, ptr.data(), 3, smallest.data(), largest.data()), 0);
    // With k = -1 there is not even one group. Both extreme counts come back as -1, which tells
    // this case from an empty strip with its zeros.
    RuleRun none(a, 0, 3, 0.3, 0.7, -1, 1, 3);
    EXPECT_EQ(none.smallest, -1);
    EXPECT_EQ(none.largest, -1);
}

// k = 3 asks for four groups while the strips hold 0.1; 0.1 and 0.15; 0.9; 0.85 and 0.9; 0.5. At
// both ends of the table there is no further value on one side, so the knots are checked to be
// finite and within the closed strip instead of against fixed numbers.
TEST(StripRules, StripsWithFewerValuesThanGroupsStayInside) {
    // one or two values at the start and at the end of the data, k = 3
    std::vector<double> a = {0.1, 0.15, 0.4, 0.5, 0.6, 0.85, 0.9};
    const struct {
        double x1, x2;
    } strips[] = {{0.0, 0.12}, {0.0, 0.2}, {0.88, 1.0}, {0.8, 1.0}, {0.45, 0.55}};
    for (const auto &s : strips)
        for (long rule = 1; rule <= 4; ++rule) {
            RuleRun r(a, 0, 6, s.x1, s.x2, 3, rule, 3);
            if (r.smallest < 0) continue;  // a rule with an empty group is not used
            for (int c = 0; c < 3; ++c) {
                EXPECT_TRUE(std::isfinite(r.knots[c]));
                EXPECT_GE(r.knots[c], s.x1) << rule;
                EXPECT_LE(r.knots[c], s.x2) << rule;
            }
        }
}

// ---- jittered grouping ------------------------------------------------------

struct Grid {
    // Points of a square grid with u running fastest. Dividing by side - 1 makes the outer
    // coordinates exactly 0 and 1, so the clamped ends can be compared without a tolerance. n() is
    // the highest index, as the routines take it: side 20 gives 400 points and n() = 399.
    std::vector<double> u, v;
    explicit Grid(int side) {
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                u.push_back(i / (side - 1.0));
                v.push_back(j / (side - 1.0));
            }
    }
    long n() const { return static_cast<long>(u.size()) - 1; }
};

// Output record with its own storage. Entries and m start at -1, so a routine that wrote nothing
// can be detected. k.U points into values; a copy of the object would still refer to the buffer of
// the original.
struct Knots {
    std::vector<double> values;
    KnotVector k;
    explicit Knots(long size) : values(size, -1.0) {
        k.m = -1;
        k.U = values.data();
    }
};

// Checks p + 1 equal knots at each end, then the interior from p + 1 to m - p - 1, which must stay
// strictly inside the range but may repeat. For p = 3 and m = 9 the interior is indices 4 and 5.
void expect_clamped(const KnotVector &k, short p, double lo, double hi) {
    for (long i = 0; i <= p; ++i) {
        EXPECT_EQ(k.U[i], lo);
        EXPECT_EQ(k.U[k.m - i], hi);
    }
    for (long i = p + 1; i < k.m - p; ++i) {
        EXPECT_GT(k.U[i], lo);
        EXPECT_LT(k.U[i], hi);
        EXPECT_LE(k.U[i - 1], k.U[i]);
    }
}

// nu and nv are highest control point indices, so m = nu + p + 1 = 5 + 3 + 1 = 9. N_fitknf sets m
// itself, whereas callers of N_fitknr fill it in beforehand. The second call gives 9 + 3 + 1 = 13
// and 4 + 2 + 1 = 7.
TEST(JitteredKnots, GridParametersGiveClampedKnotVectors) {
    Grid g(20);
    Knots ku(10), kv(10);
    ASSERT_EQ(N_fitknf(g.u.data(), g.v.data(), g.n(), 3, 3, 5, 5, 0, 0, 0, 0, 0, nullptr, nullptr, 0,
                       0, 0.5, &ku.k, &kv.k),
              0);
    EXPECT_EQ(ku.k.m, 9);
    EXPECT_EQ(kv.k.m, 9);
    expect_clamped(ku.k, 3, 0.0, 1.0);
    expect_clamped(kv.k, 3, 0.0, 1.0);
    // nu = 2 nv: twice the knots in u, still clamped
    Knots wu(14), wv(8);
    ASSERT_EQ(N_fitknf(g.u.data(), g.v.data(), g.n(), 3, 2, 9, 4, 0, 1, 0, 1, 1, nullptr, nullptr, 0,
                       0, 0.5, &wu.k, &wv.k),
              0);
    EXPECT_EQ(wu.k.m, 13);
    EXPECT_EQ(wv.k.m, 7);
    expect_clamped(wu.k, 3, 0.0, 1.0);
    expect_clamped(wv.k, 2, 0.0, 1.0);
}

TEST(JitteredKnots, SnappedKnotsAreSnapKnots) {
    Grid g(20);
    std::vector<double> snap;
    for (int i = 0; i <= 100; ++i) snap.push_back(i / 100.0);
    Knots ku(10), kv(10);
    ASSERT_EQ(N_fitknf(g.u.data(), g.v.data(), g.n(), 3, 3, 5, 5, 0, 0, 0, 0, 0, snap.data(),
                       snap.data(), 100, 100, 1.0, &ku.k, &kv.k),
              0);
    expect_clamped(ku.k, 3, 0.0, 1.0);
    for (const Knots *k : {&ku, &kv})
        for (long i = 4; i <= 5; ++i) {
            bool found = false;
            // The comparison is exact: a snapped knot has to be a table entry itself, not a number
            // close to one.
            for (double s : snap) found = found || s == k->k.U[i];
            EXPECT_TRUE(found) << k->k.U[i];
        }
}

TEST(JitteredKnots, BadInputIsRefusedBeforeAnyDraw) {
    Grid g(6);
    std::vector<double> same(36, 0.5);
    double snap[3] = {0, 0.5, 1};
    struct Case {
        const double *v;
        long n, nu, nv;
        short p, q;
        const double *snap;
        long code;
    } cases[] = {
        {g.v.data(), 35, 6, 5, 3, 3, nullptr, 14},  // 42 control points > 36 points
        {g.v.data(), 35, 2, 2, 3, 3, nullptr, 14},  // nu < p
        {same.data(), 35, 3, 3, 3, 3, nullptr, 14}, // all v equal: empty range
        {g.v.data(), 35, 3, 3, 1, 3, snap, 3},      // snapping at degree 1
        {g.v.data(), 35, 3, 3, 0, 3, nullptr, 3},
    };
    for (const Case &c : cases) {
        Knots ku(20), kv(20);
        // Cleared before each call, so that an error left by the previous row cannot pass for the
        // one expected here.
        E_clrerr();
        EXPECT_EQ(N_fitknf(g.u.data(), const_cast<double *>(c.v), c.n, c.p, c.q, c.nu, c.nv, 0, 0, 0,
                           0, 0, const_cast<double *>(c.snap), nullptr, 2, 0, 0.5, &ku.k, &kv.k),
                  1);
        expect_error(c.code, "N_FITKNF");
        // The starting mark is still in the first u knot, so the refusal came before that entry
        // was written.
        EXPECT_EQ(ku.values[0], -1.0);
    }
}

TEST(JitteredKnots, HeapFailure) {
    Grid g(12);
    double snap[5] = {0, 0.25, 0.5, 0.75, 1};
    // The callback ignores its allocation stack because N_fitknf takes none, and it builds its
    // outputs inside so that each run starts from fresh ones. The result must be above 0;
    // otherwise no failure was met and the test would show nothing.
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *) {
                  Knots ku(10), kv(10);
                  return N_fitknf(g.u.data(), g.v.data(), g.n(), 3, 3, 5, 5, 0, 0, 0, 0, 0, snap,
                                  nullptr, 4, 0, 0.5, &ku.k, &kv.k) == 1;
              }),
              0);
}

// ---- strip splitting -----------------------------------------------------------

struct Cloud {
    std::vector<double> u, v;
    // u lies in [0.1, 0.9] and v between 0.2 * 0.5 = 0.1 and 0.7 * 1.0 = 0.7. Tests with a range
    // or a given vector on [0, 1] rely on the points being inside it, and BadInput relies on none
    // reaching 0.95.
    Cloud(int count, unsigned seed) {
        kwtest::Random r(seed);
        for (int i = 0; i < count; ++i) {
            u.push_back(r.uniform(0.1, 0.9));
            v.push_back(r.uniform(0.2, 0.7) * r.uniform(0.5, 1.0));
        }
    }
    long N() const { return static_cast<long>(u.size()) - 1; }
};

// Clamped on [lo, hi], non-decreasing, interior multiplicity at most d.
void expect_valid(const KnotVector &k, short d, double lo, double hi) {
    for (long i = 0; i <= d; ++i) {
        EXPECT_EQ(k.U[i], lo);
        EXPECT_EQ(k.U[k.m - i], hi);
    }
    // run restarts at 1 with each new value, so interior knots 0.3, 0.3, 0.6 give 1, 2, 1.
    // Starting from 0 keeps the clamped end out of the count. Unlike expect_clamped, this check
    // lets an interior knot equal lo or hi.
    long run = 0;
    for (long i = d + 1; i < k.m - d; ++i) {
        EXPECT_GE(k.U[i], k.U[i - 1]);
        EXPECT_GE(k.U[i], lo);
        EXPECT_LE(k.U[i], hi);
        run = k.U[i] == k.U[i - 1] ? run + 1 : 1;
        EXPECT_LE(run, d);
    }
}

// Every knot of g appears in k at least as often.
void expect_keeps(const KnotVector &k, const std::vector<double> &g) {
    // Comparing counts instead of mere presence catches a lost copy: a double 0.3 in g needs at
    // least two in k.
    for (double x : g)
        EXPECT_GE(std::count(k.U, k.U + k.m + 1, x), std::count(g.begin(), g.end(), x)) << x;
}

struct Given {
    std::vector<double> values;
    KnotVector k;
    explicit Given(std::vector<double> v) : values(std::move(v)) {
        k.m = static_cast<long>(values.size()) - 1;
        k.U = values.data();
    }
};

double lowest(const std::vector<double> &a) { return *std::min_element(a.begin(), a.end()); }
double highest(const std::vector<double> &a) { return *std::max_element(a.begin(), a.end()); }

TEST(StripKnots, BothDirectionsFromTheData) {
    Cloud c(500, 3);
    // m is input here. A clamped cubic vector without interior knots has 8 entries, m = 7, and
    // each interior knot adds one. With the range flag at 0 the ends come from the smallest and
    // largest data parameters, not from the four zeros after it.
    for (long interior : {1L, 4L}) {
        Knots ku(8 + interior), kv(8 + interior);
        ku.k.m = kv.k.m = 7 + interior;
        ASSERT_EQ(N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, 0, 0, 0, 0, 0, nullptr, nullptr, &ku.k,
                           &kv.k),
                  0);
        expect_valid(ku.k, 3, lowest(c.u), highest(c.u));
        expect_valid(kv.k, 3, lowest(c.v), highest(c.v));
        EXPECT_GT(ku.k.U[4], lowest(c.u));
    }
    // one direction only, the other from the caller's range
    Knots ku(8), kv(11);
    ku.k.m = 7;
    kv.k.m = 10;
    ASSERT_EQ(N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, 1, 0, 1, 0, 1, nullptr, nullptr, &ku.k, &kv.k), 0);
    expect_valid(ku.k, 3, 0.0, 1.0);
    expect_valid(kv.k, 3, 0.0, 1.0);
}

TEST(StripKnots, GivenVectorsAreKept) {
    Cloud c(300, 5);
    const std::vector<double> G = {0, 0, 0, 0, 0.3, 0.3, 0.6, 1, 1, 1, 1};
    struct Case {
        long mu;   // output highest index in u
        long mv;   // in v (no given vector)
    } cases[] = {{10, 7}, {10, 10}, {13, 7}, {13, 11}};
    // G has m = 10 with 0.3, 0.3 and 0.6 inside. At mu = 10 there is no room for new knots and the
    // output must equal G; at 13 three are added. The range in u comes from G, while v, without a
    // given vector, is clamped at its data extremes.
    for (const Case &cs : cases) {
        Given g(G);
        Knots ku(cs.mu + 1), kv(cs.mv + 1);
        ku.k.m = cs.mu;
        kv.k.m = cs.mv;
        ASSERT_EQ(N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, 0, 0, 0, 0, 0, &g.k, nullptr, &ku.k, &kv.k), 0)
            << cs.mu << " " << cs.mv;
        expect_valid(ku.k, 3, 0.0, 1.0);
        expect_keeps(ku.k, G);
        expect_valid(kv.k, 3, lowest(c.v), highest(c.v));
        if (cs.mu == 10) {
            EXPECT_EQ(std::vector<double>(ku.k.U, ku.k.U + 11), G);
        }
    }
    // the output itself as the given vector: left as it is
    for (long mu : {7L, 10L}) {
        Given fixed(mu == 7 ? std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1} : G);
        Knots kv(12);
        kv.k.m = 11;
        ASSERT_EQ(N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, 0, 0, 0, 0, 0, &fixed.k, nullptr, &fixed.k, &kv.k), 0);
        EXPECT_EQ(fixed.values.size(), static_cast<std::size_t>(mu + 1));
        expect_valid(kv.k, 3, lowest(c.v), highest(c.v));
    }
}

TEST(StripKnots, FullestStripsGetTheirKnotsFirst) {
    // strips [0, 0.5], [0.5, 0.75], [0.75, 1] holding 10, 4 and 2 values
    std::vector<double> v;
    for (int i = 0; i < 10; ++i) v.push_back(0.02 + 0.045 * i);
    for (int i = 0; i < 4; ++i) v.push_back(0.52 + 0.05 * i);
    for (int i = 0; i < 2; ++i) v.push_back(0.8 + 0.1 * i);
    // With m = 7 u gets no interior knot, so it needs just a range: one 0 and one 1 give [0, 1].
    std::vector<double> u(v.size(), 0.5);
    u[0] = 0.0;
    u[1] = 1.0;
    Given g({0, 0, 0, 0, 0.5, 0.75, 1, 1, 1, 1});
    Knots ku(8), kv(13);
    ku.k.m = 7;
    // m = 12 means 5 interior knots, two of them given, so three are new. The expected 2, 1, 0
    // fits handing each to the strip with most values per group: 10 first, then 10 / 2 = 5 against
    // 4, then 10 / 3 against 4.
    kv.k.m = 12;
    ASSERT_EQ(N_fitknr(u.data(), v.data(), static_cast<long>(v.size()) - 1, 3, 3, 0, 0, 0, 0, 0, nullptr,
                       &g.k, &ku.k, &kv.k),
              0);
    expect_valid(kv.k, 3, 0.0, 1.0);
    expect_keeps(kv.k, g.values);
    // Looks at the five interior entries, 4 to 8, with open bounds, so the given 0.5 and 0.75 are
    // not counted as new knots.
    auto inside = [&](double a, double b) {
        return std::count_if(kv.k.U + 4, kv.k.U + 9, [&](double x) { return x > a && x < b; });
    };
    EXPECT_EQ(inside(0.0, 0.5), 2);
    EXPECT_EQ(inside(0.5, 0.75), 1);
    EXPECT_EQ(inside(0.75, 1.0), 0);
}

TEST(StripKnots, BadInput) {
    Cloud c(50, 7);
    // longer has m = 11 and cannot fit into an output of m = 8. loose has the right length but
    // three zeros at the start, where degree 3 needs four. shortk, with m = 4, is below the 8
    // entries that a clamped cubic vector takes.
    Given longer({0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1});
    Given loose({0, 0, 0, 0.1, 0.5, 1, 1, 1, 1});
    Knots ku(9), kv(9), shortk(5);
    ku.k.m = kv.k.m = 8;
    shortk.k.m = 4;
    struct Case {
        KnotVector *Ug, *Vg, *Uo, *Vo;
        short flag;
        double lo, hi;
    } cases[] = {
        {&longer.k, nullptr, &ku.k, &kv.k, 0, 0, 0},
        {&loose.k, nullptr, &ku.k, &kv.k, 0, 0, 0},
        {nullptr, nullptr, &shortk.k, &kv.k, 0, 0, 0},
        {nullptr, nullptr, nullptr, &kv.k, 0, 0, 0},
        {&ku.k, &kv.k, &ku.k, &kv.k, 0, 0, 0},
        {nullptr, nullptr, &ku.k, &kv.k, 1, 0.95, 1.0},  // no parameter in the range
    };
    for (const Case &cs : cases) {
        E_clrerr();
        EXPECT_EQ(N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, cs.flag, cs.lo, cs.hi, cs.lo, cs.hi, cs.Ug,
                           cs.Vg, cs.Uo, cs.Vo),
                  1);
        expect_error(14, "N_FITKNR");
    }
}

TEST(StripKnots, NoMoreKnotsThanTheDistinctParametersCanHold) {
    // u on D distinct values (each many times), v spread: a degree-3 knot
    // vector can hold at most 3 interior knots at each of the D-2 inner
    // values, so more than 3 (D-2) + 4 control points are refused; below
    // that a result is either a valid clamped vector with every interior
    // knot strictly inside the range or a refusal, and up to one interior
    // knot per inner value always succeeds.
    for (int D : {3, 5, 8})
        for (long mv : {7L, 9L})
            for (long ncp = 4; ncp <= 25; ++ncp) {
                SCOPED_TRACE(testing::Message() << "D " << D << " mv " << mv << " ncp " << ncp);
                std::vector<double> u, v;
                for (int i = 0; i < 120; ++i) {
                    u.push_back(static_cast<double>(i % D) / (D - 1));
                    v.push_back(std::fmod(i * 0.6180339887, 1.0));
                }
                // ncp control points need ncp + 4 knots, ncp - 4 of them interior. For D = 5
                // success is required up to ncp = 7, refusal from 14 on, since 3 * 3 + 4 = 13, and
                // either outcome is accepted in between.
                Knots ku(ncp + 4), kv(mv + 1);
                ku.k.m = ncp + 3;
                kv.k.m = mv;
                E_clrerr();
                const short st = N_fitknr(u.data(), v.data(), 119, 3, 3, 0, 0, 0, 0, 0, nullptr, nullptr,
                                          &ku.k, &kv.k);
                if (ncp > 3 * (D - 2) + 4) {
                    EXPECT_EQ(st, 1);
                }
                if (ncp <= D + 2) {
                    EXPECT_EQ(st, 0);
                }
                if (st == 0) {
                    expect_valid(ku.k, 3, 0.0, 1.0);
                    for (long i = 4; i < ku.k.m - 3; ++i) {
                        EXPECT_GT(ku.k.U[i], 0.0) << i;
                        EXPECT_LT(ku.k.U[i], 1.0) << i;
                    }
                } else {
                    expect_error(14, "N_FITKNR");
                }
            }
}

TEST(StripKnots, HeapFailure) {
    Cloud c(120, 9);
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *) {
                  Given g({0, 0, 0, 0, 0.5, 1, 1, 1, 1});
                  Knots ku(11), kv(10), ka(8), kb(11);
                  ku.k.m = 10;
                  kv.k.m = 9;
                  ka.k.m = 7;
                  kb.k.m = 10;
                  // The second call runs only if the first succeeded, so a failure in either makes
                  // the callback true. One call has the given vector in u, the other in v, and
                  // both ask for two knots more than g has.
                  return N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, 0, 0, 0, 0, 0, &g.k, nullptr,
                                  &ku.k, &kv.k) == 1 ||
                         N_fitknr(c.u.data(), c.v.data(), c.N(), 3, 3, 0, 0, 0, 0, 0, nullptr, &g.k,
                                  &ka.k, &kb.k) == 1;
              }),
              0);
}

}  // namespace
