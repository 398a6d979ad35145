// The bucket table of reals: distinct values within PTOL, ascending listing,
// argument errors and allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

// Exercises a table that spreads reals over n+1 buckets and stores values that lie very close
// together only once. The fixture's collect runs the normal cycle: M_inrhas creates the table,
// M_uprhas inserts one value at a time and advances a counter, and M_rerhas writes the stored
// values in ascending order. The counter is the last index of that listing, not its length, and
// all insertions into one table share the same n, lo and hi. Other tests look at the buckets
// directly, or check that refused and failed calls leave table and counter as they were.
class BucketTable : public kwtest::StackTest {
protected:
    // Inserts every value into a table of n+1 buckets over [lo, hi] and
    // returns the listing; *counter starts at -1.
    std::vector<double> collect(long n, double lo, double hi, const std::vector<double> &values,
                                long *counter) {
        RealBucketTable table = nullptr;
        EXPECT_EQ(M_inrhas(&table, n, &stack), 0);
        *counter = -1;
        for (double x : values) EXPECT_EQ(M_uprhas(table, n, lo, x, hi, counter, &stack), 0) << x;
        std::vector<double> out(values.size() + 1, -1.0);
        M_rerhas(table, n, out.data());
        // The counter is a last index, so 1 keeps two entries and -1 gives an empty vector.
        out.resize(static_cast<size_t>(*counter + 1));
        return out;
    }
};

TEST_F(BucketTable, DuplicatesWithinPtolAreStoredAndCountedOnce) {
    long counter = 0;
    auto out = collect(4, 0.0, 1.0, {0.5, 0.5, 0.3, 0.3 + 1e-13, 0.3 - 1e-13}, &counter);
    EXPECT_EQ(counter, 1);
    ASSERT_EQ(out.size(), 2u);
    // The exact comparison shows that the first value stored stays: 0.3 + 1e-13 and 0.3 - 1e-13
    // neither replace it nor shift it.
    EXPECT_EQ(out[0], 0.3);
    EXPECT_EQ(out[1], 0.5);
}

TEST_F(BucketTable, OneBucketKeepsItsValuesAscending) {
    long counter = 0;
    auto out = collect(0, 0.0, 1.0, {0.7, 0.2, 0.4}, &counter);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(out, (std::vector<double>{0.2, 0.4, 0.7}));
}

TEST_F(BucketTable, RangeEndsGoToTheEndBuckets) {
    RealBucketTable table = nullptr;
    ASSERT_EQ(M_inrhas(&table, 3, &stack), 0);
    long counter = -1;
    ASSERT_EQ(M_uprhas(table, 3, -2.0, 6.0, 6.0, &counter, &stack), 0);
    ASSERT_EQ(M_uprhas(table, 3, -2.0, -2.0, 6.0, &counter, &stack), 0);
    ASSERT_NE(table[3], nullptr);
    EXPECT_EQ(table[3][0], 6.0);
    // The slot after a bucket's last value holds DBL_MAX.
    EXPECT_EQ(table[3][1], DBL_MAX);
    ASSERT_NE(table[0], nullptr);
    EXPECT_EQ(table[0][0], -2.0);
    // A bucket stays null until a value falls into it, so code that reads table[b][0] must test
    // the pointer first.
    EXPECT_EQ(table[1], nullptr);
    EXPECT_EQ(table[2], nullptr);
    EXPECT_EQ(counter, 1);
}

TEST_F(BucketTable, EmptyTableListsNothing) {
    RealBucketTable table = nullptr;
    ASSERT_EQ(M_inrhas(&table, 5, &stack), 0);
    double out[2] = {-7.0, -7.0};
    M_rerhas(table, 5, out);
    EXPECT_EQ(out[0], -7.0);
}

TEST_F(BucketTable, StreamListsItsDistinctValuesInOrder) {
    // Values on a grid of 1e-3 (far apart against PTOL), many repeated, so
    // the distinct values are known exactly.
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> pick(0, 400);
    std::vector<double> values;
    for (int k = 0; k < 2000; ++k) values.push_back(-0.2 + pick(rng) * 1e-3);
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end());
    // Removing exact repeats is enough here, because equal picks compute the same double and
    // different picks lie 1e-3 apart.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    long counter = 0;
    auto out = collect(37, -0.2, 0.2, values, &counter);
    EXPECT_EQ(counter + 1, static_cast<long>(expected.size()));
    EXPECT_EQ(out, expected);
}

TEST_F(BucketTable, NeighboursAcrossABucketBoundaryAreBothKept) {
    // Bucket 1 of two over [0, 2] starts at 1.
    long counter = 0;
    // A gap of 1e-13 counts as a duplicate within one bucket, yet here both values stay (last
    // index 1), since they fall on either side of the boundary.
    auto out = collect(2, 0.0, 2.0, {1.0 - 1e-13, 1.0}, &counter);
    EXPECT_EQ(counter, 1);
}

TEST_F(BucketTable, BadArgumentsAreError14AndChangeNothing) {
    RealBucketTable table = nullptr;
    ASSERT_EQ(M_inrhas(&table, 2, &stack), 0);
    struct Case {
        long n;
        double lo, x, hi;
    } cases[] = {
        {2, 0.0, 1.0 + 1e-9, 1.0},       // above hi
        {2, 0.0, -1e-9, 1.0},            // below lo
        {2, 1.0, 1.0, 1.0},              // empty range
        {2, 1.0, 0.5, 0.0},              // reversed range
        {-1, 0.0, 0.5, 1.0},             // negative count
        {2, 0.0, std::nan(""), 1.0},     // x not a number
        {2, std::nan(""), 0.5, 1.0},     // lo not a number
        {2, -INFINITY, 0.5, INFINITY},   // infinite range
    };
    for (const Case &c : cases) {
        long counter = 4;
        // The error record is cleared for each case, so the code and name checked below come from
        // this call and not from the one before.
        E_clrerr();
        EXPECT_EQ(M_uprhas(table, c.n, c.lo, c.x, c.hi, &counter, &stack), 1) << c.x;
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "M_UPRHAS");
        EXPECT_EQ(counter, 4);
    }
    // Buckets that are still null show that no refused call stored a value.
    for (long b = 0; b <= 2; ++b) EXPECT_EQ(table[b], nullptr);

    RealBucketTable other = nullptr;
    E_clrerr();
    EXPECT_EQ(M_inrhas(&other, -1, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_INRHAS");
    EXPECT_EQ(other, nullptr);
}

TEST_F(BucketTable, AllocationFailuresKeepTheBucketAndLeakNothing) {
    // The callback returns true once a call has reported the failure, and false when the whole
    // sequence ran through.
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        RealBucketTable table = nullptr;
        if (M_inrhas(&table, 1, stack)) return true;
        long counter = -1;
        // The third insertion grows bucket 0.
        for (double x : {0.1, 0.3, 0.2, 0.05}) {
            const long before = counter;
            if (M_uprhas(table, 1, 0.0, x, 1.0, &counter, stack)) {
                EXPECT_EQ(counter, before);
                // What was stored stays listed.
                std::vector<double> out(8, -1.0);
                M_rerhas(table, 1, out.data());
                // The buffer was filled with -1 and the inserted values are positive, so a
                // negative entry would mean that a counted value was lost.
                for (long k = 0; k <= counter; ++k) EXPECT_GE(out[k], 0.0);
                return true;
            }
        }
        std::vector<double> out(4);
        M_rerhas(table, 1, out.data());
        EXPECT_EQ(out, (std::vector<double>{0.05, 0.1, 0.2, 0.3}));
        return false;
    });
}

}  // namespace
