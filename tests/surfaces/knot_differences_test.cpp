// Knot differences of two knot vectors: a table of vector pairs with the
// knots each one lacks, and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestKnots;

// Runs N_asckim on pairs of knot vectors and compares the knots it reports missing from each one.
// The first table pairs vectors over a common range with the two expected lists; the second holds
// pairs that must be refused with the outputs untouched.
struct Case {
    const char *label;
    std::vector<double> A, B;
    short p;
    // listA is what A lacks, so its entries come from B, and listB the reverse. Multiplicity
    // counts: 0.5 twice in B against once in A puts one 0.5 in listA.
    std::vector<double> listA, listB;
};

TEST(KnotDifferencesTest, ListsTheKnotsEachVectorLacks) {
    const Case cases[] = {
        {"identical", {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, 2, {}, {}},
        {"one knot more in B", {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, 2, {0.5}, {}},
        {"a double knot against a single one", {0, 0, 0, 0.5, 1, 1, 1},
         {0, 0, 0, 0.5, 0.5, 1, 1, 1}, 2, {0.5}, {}},
        {"different knots", {0, 0, 0.3, 0.3, 1, 1}, {0, 0, 0.6, 1, 1}, 1, {0.6}, {0.3, 0.3}},
        {"within the tolerance", {0, 0, 0.5, 1, 1}, {0, 0, 0.5 + 1e-13, 1, 1}, 1, {}, {}},
        {"interleaved on [2, 4]", {2, 2, 2, 2.5, 3, 3, 3.5, 4, 4, 4},
         {2, 2, 2, 3, 3.2, 3.5, 3.5, 4, 4, 4}, 2, {3.2, 3.5}, {2.5, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestKnots A(c.A), B(c.B);
        // A can lack no more knots than B has, so B's size bounds listA and A's size bounds listB.
        std::vector<double> listA(c.B.size(), -9.0), listB(c.A.size(), -9.0);
        long lastA = 99, lastB = 99;
        ASSERT_EQ(N_asckim(A.get(), B.get(), c.p, listA.data(), &lastA, listB.data(), &lastB), 0);
        // lastA is an index, not a count: -1 yields an empty list here, 1 yields two knots.
        EXPECT_EQ(std::vector<double>(listA.begin(), listA.begin() + lastA + 1), c.listA);
        EXPECT_EQ(std::vector<double>(listB.begin(), listB.begin() + lastB + 1), c.listB);
    }
}

TEST(KnotDifferencesTest, RefusesOtherRangesAndAZeroRange) {
    struct Refusal {
        const char *label;
        std::vector<double> A, B;
    } cases[] = {
        {"B starts later", {0, 0, 0.5, 1, 1}, {1e-11, 1e-11, 0.5, 1, 1}},
        {"B ends earlier", {0, 0, 0.5, 1, 1}, {0, 0, 0.5, 0.9, 0.9}},
        {"A has no range", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.label);
        TestKnots A(c.A), B(c.B);
        double listA[8] = {7}, listB[8] = {7};
        long lastA = 5, lastB = 5;
        // Clears the error left by the previous row, which could otherwise satisfy the check
        // below.
        E_clrerr();
        EXPECT_EQ(N_asckim(A.get(), B.get(), 1, listA, &lastA, listB, &lastB), 1);
        kwtools::expect_error(14, "N_ASCKIM");
        EXPECT_EQ(lastA, 5);
        EXPECT_EQ(lastB, 5);
        EXPECT_EQ(listA[0], 7);
    }
}

}  // namespace
