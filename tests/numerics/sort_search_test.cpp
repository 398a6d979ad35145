// Shell sorts (order and permutation, not stability) and the element and
// interval searches on knot-like data with repeated values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/internal.h"

namespace {

// Keys with many repeats, for sizes around the gap changes (5, 11, 45 ...).
std::vector<double> random_keys(std::mt19937 &rng, long count) {
    // The draw includes both ends, so halving gives 13 distinct keys from -3 to 3 in steps of 0.5.
    // Any array longer than 13 must therefore repeat keys. These values are exact in binary, which
    // lets the tests compare keys with == and scale them to integers without rounding.
    std::uniform_int_distribution<int> pick(-6, 6);
    std::vector<double> v(count);
    for (double &x : v) x = 0.5 * pick(rng);
    return v;
}

const long kSizes[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 45, 100, 257};

TEST(ShellSort, PlainSortsGiveAnAscendingPermutation) {
    std::mt19937 rng(11);
    for (long count : kSizes) {
        const std::vector<double> original = random_keys(rng, count);
        std::vector<double> r = original;
        // The sorts take the highest index, not the number of elements, so count 0 is passed as
        // -1.
        M_rshell(r.data(), count - 1);
        EXPECT_TRUE(std::is_sorted(r.begin(), r.end())) << count;
        // Order alone would also hold if the sort overwrote keys with copies of others. Comparing
        // with the untouched original catches lost and duplicated keys.
        EXPECT_TRUE(std::is_permutation(r.begin(), r.end(), original.begin())) << count;

        std::vector<long> i(count);
        // Doubling makes the key a whole number before the cast, so nothing is truncated: -1.5
        // becomes -3 and then -3000009. Equal keys stay equal and the order is kept.
        for (long k = 0; k < count; ++k) i[k] = static_cast<long>(original[k] * 2) * 1000003L;
        const std::vector<long> iorig = i;
        M_ishell(i.data(), count - 1);
        EXPECT_TRUE(std::is_sorted(i.begin(), i.end())) << count;
        EXPECT_TRUE(std::is_permutation(i.begin(), i.end(), iorig.begin())) << count;
    }
}

// perm (or a companion holding the original positions) must be a
// permutation with sorted[k] == original[perm[k]].
template <class K, class P>
void expect_tracked(const std::vector<K> &original, const std::vector<K> &sorted,
                    const std::vector<P> &perm) {
    const long count = static_cast<long>(original.size());
    // A fatal assertion in this helper returns from the helper alone; the calling test goes on
    // with its next sort.
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // Matching keys are not enough when values repeat: for keys {1, 1} the positions {0, 0} would
    // pass. With count entries, each in range and none seen twice, every position is used exactly
    // once.
    std::vector<bool> seen(count, false);
    for (long k = 0; k < count; ++k) {
        const long p = static_cast<long>(perm[k]);
        // The range checks are fatal because p indexes seen and original just below.
        ASSERT_GE(p, 0);
        ASSERT_LT(p, count);
        EXPECT_FALSE(seen[p]);
        seen[p] = true;
        EXPECT_EQ(sorted[k], original[p]);
    }
}

TEST(ShellSort, PermutationAndCompanionsFollowTheKeys) {
    std::mt19937 rng(5);
    for (long count : kSizes) {
        const std::vector<double> original = random_keys(rng, count);
        std::vector<long> ioriginal(count);
        // The keys are multiples of 0.5, so four times a key is an even integer from -12 to 12 and
        // the cast is exact.
        for (long k = 0; k < count; ++k) ioriginal[k] = static_cast<long>(original[k] * 4);

        std::vector<double> r = original;
        // -7 is no valid position, so an entry the sort leaves unwritten fails the range check in
        // expect_tracked.
        std::vector<long> perm(count, -7);
        M_rshel2(r.data(), count - 1, perm.data());
        expect_tracked(original, r, perm);

        std::vector<long> i = ioriginal;
        // perm still holds the result of the previous sort. It is output only, so the old contents
        // must not influence the new permutation.
        M_ishel2(i.data(), count - 1, perm.data());
        expect_tracked(ioriginal, i, perm);

        std::vector<long> lc(count);
        std::vector<double> dc(count);
        // Unlike perm, these companions are input that the sort rearranges along with the keys.
        // Starting them as 0, 1, 2 ... makes them read as a permutation afterwards.
        for (long k = 0; k < count; ++k) lc[k] = k, dc[k] = static_cast<double>(k);
        r = original;
        M_rishel(r.data(), lc.data(), count - 1);
        expect_tracked(original, r, lc);
        r = original;
        M_rrshel(r.data(), dc.data(), count - 1);
        expect_tracked(original, r, dc);
    }
}

TEST(ShellSort, SmallCases) {
    double k[] = {3, 1, 2};
    long perm[3];
    M_rshel2(k, 2, perm);
    EXPECT_EQ(k[0], 1);
    EXPECT_EQ(k[1], 2);
    EXPECT_EQ(k[2], 3);
    // perm[k] tells where the k-th smallest key came from: 1 stood at position 1, 2 at position 2
    // and 3 at position 0.
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 2);
    EXPECT_EQ(perm[2], 0);

    long one[] = {5};
    long p1[] = {9};
    // Highest index 0 means one element. There is nothing to move, yet the permutation must still
    // be written, replacing the 9 by 0.
    M_ishel2(one, 0, p1);
    EXPECT_EQ(one[0], 5);
    EXPECT_EQ(p1[0], 0);

    // The two keys are in descending order, so a sort that touched them would put 1 first.
    double untouched[] = {2, 1};
    M_rshell(untouched, -1);  // empty array
    EXPECT_EQ(untouched[0], 2);
}

// ---- interval searches ----------------------------------------------------

// The interval of x by brute force: the i with a[i] <= x < a[i+1] (rule 1),
// a[i] < x <= a[i+1] (rule 2), a[i] < x < a[i+1] (rule 12), or -1.
template <class T>
long brute_interval(const std::vector<T> &a, T x, short rule) {
    // Writing i + 1 < size avoids the unsigned wrap of size - 1 on an empty vector. In ascending
    // data a span between equal knots satisfies none of the rules, so at most one i can match and
    // returning the first is enough.
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const bool in = rule == 1    ? (a[i] <= x && x < a[i + 1])
                        : rule == 2 ? (a[i] < x && x <= a[i + 1])
                                    : (a[i] < x && x < a[i + 1]);
        if (in) return static_cast<long>(i);
    }
    return -1;
}

TEST(IntervalSearch, ClampedKnotVectorCases) {
    // With indices 0 to 7, x = 0 under rule 1 gives 2, the last of the repeated zeros, because
    // a[2] <= 0 < a[3]. Under rule 2, x = 3 gives 4, because a[4] = 2 < 3 <= a[5].
    double a[] = {0, 0, 0, 1, 2, 3, 3, 3};
    struct Case {
        short rule;
        double x;
        long expected;
    } cases[] = {
        {1, 0, 2},  {1, 2.5, 4},  {1, 3, -1}, {1, -1, -1}, {1, 1, 3},  {1, 0.5, 2},
        {2, 0, -1}, {2, 1, 2},    {2, 3, 4},  {2, 0.5, 2}, {2, 2, 3},  {2, 3.5, -1},
        {12, 0, -1}, {12, 1, -1}, {12, 3, -1}, {12, 2.5, 4}, {12, 0.1, 2},
    };
    for (const Case &c : cases) {
        // -99 is neither an index nor the -1 of a miss, so a call that writes nothing is noticed.
        // A miss still returns status 0.
        long out = -99;
        ASSERT_EQ(M_reafsp(a, 7, c.x, c.rule, &out), 0);
        EXPECT_EQ(out, c.expected) << "rule " << c.rule << " x " << c.x;
    }
    double b[] = {0, 1, 2, 3};
    long out = -99;
    M_reafsp(b, 3, 1.0, 12, &out);
    EXPECT_EQ(out, -1);
    M_reafsp(b, 3, 1.5, 12, &out);
    EXPECT_EQ(out, 1);
}

TEST(IntervalSearch, AgreesWithBruteForceOnKnotLikeData) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        // Clamped ends of multiplicity 1..4 around interior knots that repeat.
        std::uniform_int_distribution<int> mult(1, 4), step(0, 3), len(1, 30);
        std::vector<long> ia;
        long value = -5;
        for (int k = mult(rng); k > 0; --k) ia.push_back(value);
        for (int k = len(rng); k > 0; --k) {
            // The first draw repeats the knot one time in four; otherwise a second draw adds 2, 4,
            // 6 or 8. Starting from -5, the knots stay odd, so even x lie strictly between knots
            // or outside them, and odd x can hit one.
            value += step(rng) == 0 ? 0 : step(rng) * 2 + 2;
            ia.push_back(value);
        }
        // The step of 4 puts the closing knots strictly above the interior ones, so at least one
        // interval has positive length.
        value += 4;
        for (int k = mult(rng); k > 0; --k) ia.push_back(value);
        std::vector<double> da(ia.begin(), ia.end());
        // Multiplying by a power of two is exact here, so the real knots and x compare just as the
        // integers do.
        for (double &x : da) x *= 0.125;
        const long n = static_cast<long>(ia.size()) - 1;

        for (long x = ia.front() - 2; x <= ia.back() + 2; ++x)
            for (short rule : {1, 2, 12}) {
                long out = -99;
                ASSERT_EQ(M_intfsp(ia.data(), n, x, rule, &out), 0);
                EXPECT_EQ(out, brute_interval(ia, x, rule)) << "rule " << rule << " x " << x;
                const double dx = 0.125 * static_cast<double>(x);
                ASSERT_EQ(M_reafsp(da.data(), n, dx, rule, &out), 0);
                EXPECT_EQ(out, brute_interval(da, dx, rule)) << "rule " << rule << " x " << dx;
            }
    }
}

TEST(IntervalSearch, UnknownRuleFailsOnlyInsideTheRange) {
    double a[] = {0, 1, 2};
    long la[] = {0, 1, 2};
    long out = -99;
    E_clrerr();
    EXPECT_EQ(M_reafsp(a, 2, 0.5, 7, &out), 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "M_REAFSP");
    // A failed search leaves the caller's result as it was.
    EXPECT_EQ(out, -99);
    E_clrerr();
    EXPECT_EQ(M_intfsp(la, 2, 1, 0, &out), 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "M_INTFSP");

    // 5.0 lies above the last knot, and that is settled before the rule is looked at: unknown rule
    // 7 gives an ordinary miss with status 0.
    EXPECT_EQ(M_reafsp(a, 2, 5.0, 7, &out), 0);
    EXPECT_EQ(out, -1);
    out = -99;
    // A NaN is reported as a miss, not as an error. out was reset first because it already held
    // -1.
    EXPECT_EQ(M_reafsp(a, 2, std::nan(""), 1, &out), 0);
    EXPECT_EQ(out, -1);
}

TEST(IntervalSearch, EndsOnArraysThatAreNotAscending) {
    // Outside the contract no answer is promised, but the search must end.
    double a[] = {0, 5, 1, 4, 2, 3, 9};
    long out = -99;
    for (double x = 0.0; x <= 9.0; x += 0.5)
        for (short rule : {1, 2, 12}) EXPECT_EQ(M_reafsp(a, 6, x, rule, &out), 0);
    // The end values 0 and 9 are ordinary numbers that enclose 4.0, so the search has to deal with
    // the NaNs between them.
    double withnan[] = {0, std::nan(""), std::nan(""), std::nan(""), 9};
    for (short rule : {1, 2, 12}) EXPECT_EQ(M_reafsp(withnan, 4, 4.0, rule, &out), 0);
}

// ---- element searches -------------------------------------------------------

TEST(ElementSearch, IntegerSearchOnRepeatedValues) {
    long a[] = {5, 5, 5};
    long out = -99;
    M_intfel(a, 2, 5, &out);
    EXPECT_EQ(out, 0);
    M_intfel(a, 2, 6, &out);
    EXPECT_EQ(out, -1);

    // Equal end values probe lo whether or not the guard is switched on.
    M_NoErrChk(1);
    M_intfel(a, 2, 5, &out);
    // The switch goes back to 0 at once, so the searches below run with that setting.
    M_NoErrChk(0);
    EXPECT_EQ(out, 0);

    std::mt19937 rng(8);
    for (int trial = 0; trial < 50; ++trial) {
        std::uniform_int_distribution<int> step(0, 3), len(1, 25);
        std::vector<long> v;
        long value = -10;
        // Each element is the running sum of steps 0 to 3: a step of 0 repeats a value, and steps
        // of 2 or 3 leave gaps that supply absent x.
        for (int k = len(rng); k > 0; --k) v.push_back(value += step(rng));
        const long n = static_cast<long>(v.size()) - 1;
        for (long x = v.front() - 1; x <= v.back() + 1; ++x) {
            M_intfel(v.data(), n, x, &out);
            const bool present = std::binary_search(v.begin(), v.end(), x);
            if (present) {
                ASSERT_GE(out, 0);
                // Repeated values allow several right answers, so the test checks the element
                // found and not its index.
                EXPECT_EQ(v[out], x);
            } else {
                EXPECT_EQ(out, -1);
            }
        }
    }
    // Extreme values: the differences must not overflow.
    long wide[] = {std::numeric_limits<long>::min(), 0, std::numeric_limits<long>::max()};
    M_intfel(wide, 2, 0, &out);
    EXPECT_EQ(out, 1);
    M_intfel(wide, 2, std::numeric_limits<long>::max(), &out);
    EXPECT_EQ(out, 2);
}

TEST(ElementSearch, RealSearchWithinPtol) {
    std::vector<double> a;
    // The gaps grow from 0.11 at the start to 0.89 at the end, so an index cannot be derived from
    // equal spacing.
    for (int k = 0; k <= 40; ++k) a.push_back(k * k * 0.01 + k * 0.1);  // increasing, uneven
    const long n = static_cast<long>(a.size()) - 1;
    long out = -99;
    for (long k = 0; k <= n; ++k) {
        // At k = 0 and k = n the offsets put x slightly outside the array's range, and the end
        // element must still be found.
        for (double d : {0.0, 0.4 * PTOL, -0.4 * PTOL}) {
            M_rinsch(a.data(), n, a[k] + d, &out);
            EXPECT_EQ(out, k) << k << " " << d;
        }
    }
}

TEST(ElementSearch, RealSearchOutsideItsContractAnswersMinusOne) {
    double a[] = {0.0, 0.25, 0.5, 2.0};
    long out = 5;
    // The misses lie below the range, above it, inside two different gaps and just beyond the
    // tolerance around 0.25; the last one is a NaN.
    const double misses[] = {-1.0, 3.0, 0.3, 1.0, 0.25 + 1e-6, std::nan("")};
    for (double x : misses) {
        // 5 is neither an index of this four-element array nor -1, so every pass shows that the
        // result was written.
        out = 5;
        M_rinsch(a, 3, x, &out);
        EXPECT_EQ(out, -1) << x;
    }
    // First and last value are equal, so the range of values has zero width. Which of the equal
    // elements is reported is left open, but values above and below must miss.
    double flat[] = {1.0, 1.0, 1.0};
    M_rinsch(flat, 2, 1.0, &out);
    EXPECT_GE(out, 0);
    M_rinsch(flat, 2, 2.0, &out);
    EXPECT_EQ(out, -1);
    M_rinsch(flat, 2, 0.5, &out);
    EXPECT_EQ(out, -1);
    double single[] = {4.0};
    M_rinsch(single, 0, 4.0, &out);
    EXPECT_EQ(out, 0);
    M_rinsch(single, 0, 4.5, &out);
    EXPECT_EQ(out, -1);
}

}  // namespace
