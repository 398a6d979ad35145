// Knot lists for insertion, knot rescaling and the merging of knot vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/alloc_failure.h"

namespace {

using Knots = std::vector<double>;

// A knot vector over its own storage; `room` extra slots beyond the knots
// let a test hand it out as an output list with a given capacity.
class Vec {
public:
    // The base pointer and highest index in rec_ are taken in the body, after data_ has reached
    // its final storage. Six knots give m = 5. Because rec_.U points into data_, data_ must not be
    // resized afterwards.
    explicit Vec(Knots values) : data_(std::move(values)) { rec_ = KnotVector{last(), data_.data()}; }
    // An output list able to hold `capacity` knots (highest index capacity-1),
    // its slots preset with a sentinel.
    static Vec room(long capacity) {
        // At least one slot is allocated even for capacity 0, so data() has an element behind it
        // while m = -1 marks the list as empty. For capacity 4 the record starts with m = 3, the
        // highest index a callee may fill.
        return Vec(Knots(static_cast<size_t>(capacity > 0 ? capacity : 1), -777.0), capacity - 1);
    }
    KnotVector *get() { return &rec_; }
    // Reads through the record rather than data_, so it shows the m and U that the called routine
    // left behind. With m = -1 the range is empty and the result is an empty list.
    Knots values() const { return Knots(rec_.U, rec_.U + rec_.m + 1); }
    // Gives the raw slots regardless of m, which lets a test see whether the sentinel survived a
    // refused call.
    const Knots &storage() const { return data_; }

private:
    Vec(Knots values, long m) : data_(std::move(values)) { rec_ = KnotVector{m, data_.data()}; }
    long last() const { return static_cast<long>(data_.size()) - 1; }
    Knots data_;
    KnotVector rec_;
};

// The fatal assertion on the name leaves this helper before EXPECT_STREQ could be handed a null
// pointer. It does not stop the calling test, which goes on after the helper returns.
void expect_error(long code, const char *name) {
    EXPECT_EQ(NERR.code, code);
    ASSERT_NE(NERR.name, nullptr);
    EXPECT_STREQ(NERR.name, name);
}

class KnotListTest : public ::testing::Test {
protected:
    // NERR is shared by the whole program, so a code left by an earlier test has to be cleared
    // before the next one inspects it.
    void SetUp() override { E_clrerr(); }
};

// ---- raised multiplicities -------------------------------------------------

TEST_F(KnotListTest, RaisedMultiplicitiesListEveryDistinctInteriorKnot) {
    // r is the number of copies to add per distinct interior knot, not the multiplicity to reach.
    struct Case {
        Knots U;
        short p;
        long r;
        Knots want;
    };
    // In the second case 0.5 is already double, yet with r = 1 it is listed once, since it is one
    // distinct value; its multiplicity becomes 3 = p, which is still allowed. With r = 2 the third
    // case lists both of its knots twice. No interior knots, or r = 0, gives an empty list and
    // still succeeds.
    const Case cases[] = {
        {{0, 0, 0, 1, 2, 3, 3, 3}, 2, 1, {1, 2}},
        {{0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}, 3, 1, {0.5}},
        {{0, 0, 0, 0, 0.25, 0.5, 1, 1, 1, 1}, 3, 2, {0.25, 0.25, 0.5, 0.5}},
        {{0, 0, 0, 1, 1, 1}, 2, 1, {}},
        {{0, 0, 0, 1, 2, 3, 3, 3}, 2, 0, {}},
    };
    for (const Case &c : cases) {
        Vec U(c.U);
        // Room for eight exceeds what the cases need, so comparing values() also checks that m was
        // lowered to the index of the last knot written.
        Vec out = Vec::room(8);
        ASSERT_EQ(N_kntiml(U.get(), c.p, c.r, out.get()), 0);
        EXPECT_EQ(out.values(), c.want);
    }
}

TEST_F(KnotListTest, RaisedMultiplicityAbovePIsRefusedAndNothingIsPublished) {
    // Knot 2 already has multiplicity 2 = p, so one more copy would make 3. Knot 1 could take its
    // copy, but a single knot over the limit refuses the whole request.
    Vec U({0, 0, 0, 1, 2, 2, 3, 3, 3});
    Vec out = Vec::room(4);
    EXPECT_EQ(N_kntiml(U.get(), 2, 1, out.get()), 1);
    expect_error(4, "N_KNTIML");
    // m is still the capacity index of room(4), so the caller can reuse the list after a refusal.
    EXPECT_EQ(out.get()->m, 3);
    EXPECT_EQ(out.storage()[0], -777.0);
}

TEST_F(KnotListTest, RaisedMultiplicitiesNeedRoomInTheCallersList) {
    Vec U({0, 0, 0, 0, 0.25, 0.5, 1, 1, 1, 1});
    Vec out = Vec::room(3);  // four knots are needed
    EXPECT_EQ(N_kntiml(U.get(), 3, 2, out.get()), 1);
    expect_error(9, "N_KNTIML");
    EXPECT_EQ(out.get()->m, 2);
    // Even the three knots that would have fitted are not written: the space check has to come
    // before the first store.
    for (double v : out.storage()) EXPECT_EQ(v, -777.0);
}

// ---- refinement merge ------------------------------------------------------

TEST_F(KnotListTest, RefinementMergesNewKnotsIntoTheInterior) {
    struct Case {
        Knots U;
        short p;
        Knots X;
        Knots want;
    };
    // New knots may repeat among themselves, as 0.5 does in the first case, or coincide with an
    // existing knot, as 0.3 does in the second. Both times the copies are kept, so the result has
    // size(U) + size(X) knots.
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1}, 2, {0.25, 0.5, 0.5}, {0, 0, 0, 0.25, 0.5, 0.5, 1, 1, 1}},
        {{0, 0, 0, 0.3, 0.6, 1, 1, 1}, 2, {0.1, 0.3, 0.9}, {0, 0, 0, 0.1, 0.3, 0.3, 0.6, 0.9, 1, 1, 1}},
        {{0, 0, 0.5, 1, 1}, 1, {0.75}, {0, 0, 0.5, 0.75, 1, 1}},
    };
    for (const Case &c : cases) {
        Vec U(c.U), X(c.X);
        // The capacity is exactly the number of merged knots, which pins down that an exact fit is
        // accepted.
        Vec out = Vec::room(static_cast<long>(c.want.size()));
        ASSERT_EQ(N_kntref(U.get(), c.p, X.get(), out.get()), 0);
        EXPECT_EQ(out.values(), c.want);
    }
}

TEST_F(KnotListTest, RefinementRefusesKnotsOutsideTheDomainAndShortLists) {
    Vec U({0, 0, 0, 1, 1, 1});
    // The three lists touch the start of the domain, touch its end and lie below it. The end
    // values themselves are refused too, so new knots must lie strictly between 0 and 1.
    for (const Knots &x : {Knots{0, 0.5}, Knots{0.5, 1}, Knots{-1}}) {
        Vec X(x);
        Vec out = Vec::room(10);
        // Cleared on each pass, otherwise the error of the previous list could satisfy the check
        // for this one.
        E_clrerr();
        EXPECT_EQ(N_kntref(U.get(), 2, X.get(), out.get()), 1);
        expect_error(4, "N_KNTREF");
    }
    Vec X({0.5, 0.6});
    Vec out = Vec::room(7);  // eight are needed
    EXPECT_EQ(N_kntref(U.get(), 2, X.get(), out.get()), 1);
    expect_error(9, "N_KNTREF");
}

// ---- knots for a confined change --------------------------------------------

TEST_F(KnotListTest, ConfinedChangeListsEndCopiesAndMidpoints) {
    // k counts the midpoints to insert between a and b; ra and rb are the multiplicities wanted at
    // a and b, with knots already present counted in.
    struct Case {
        Knots U;
        double a, b;
        long k, ra, rb;
        Knots want;
    };
    const Knots U = {0, 0, 0, 0.5, 1, 1, 1};
    // In the last case the breakpoints are 0.25, 0.5 and 1. The span from 0.5 to 1 is longest and
    // gives 0.75; now three spans of 0.25 remain, and the first one gives 0.375. The two copies of
    // a come in front, and nothing is added at b.
    const Case cases[] = {
        // Two equal longest intervals: the first one is halved.
        {U, 0.25, 0.75, 1, 2, 2, {0.25, 0.25, 0.375, 0.75, 0.75}},
        // 0.8 - 0.5 is longer than 0.5 - 0.2 in floating point.
        {U, 0.2, 0.8, 1, 2, 2, {0.2, 0.2, 0.65, 0.8, 0.8}},
        // A knot already there counts towards the multiplicity.
        {U, 0.5, 0.75, 0, 2, 1, {0.5, 0.75}},
        // b at the end of the domain: its multiplicity is already p + 1.
        {U, 0.25, 1.0, 2, 2, 2, {0.25, 0.25, 0.375, 0.75}},
    };
    for (const Case &c : cases) {
        Vec knots(c.U);
        Vec out = Vec::room(8);
        ASSERT_EQ(N_kntrki(knots.get(), 2, c.a, c.b, c.k, c.ra, c.rb, out.get()), 0);
        const Knots got = out.values();
        ASSERT_EQ(got.size(), c.want.size());
        // Midpoints are computed, for example (0.5 + 0.8) / 2 = 0.65, so they are compared within
        // a few units of rounding instead of exactly.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.want[i]);
    }
}

// With b at the end of the domain the breakpoints are still the knots
// strictly between a and b: no midpoint may land on an existing knot and
// push it past multiplicity p.
TEST_F(KnotListTest, ConfinedChangeUpToTheDomainEndKeepsInteriorBreakpoints) {
    // Both ends already have multiplicity 3, so no end copies are listed. The double knot 0.5
    // splits the range into two equal spans, and the first gives 0.25. Were 0.5 ignored, the
    // midpoint of 0 and 1 would be 0.5 itself, a third copy with p = 2.
    Vec U({0, 0, 0, 0.5, 0.5, 1, 1, 1});
    Vec out = Vec::room(4);
    ASSERT_EQ(N_kntrki(U.get(), 2, 0.0, 1.0, 1, 1, 1, out.get()), 0);
    ASSERT_EQ(out.values(), (Knots{0.25}));
    Vec more = Vec::room(4);
    // After 0.25 the longest span is 0.5 to 1, which gives 0.75. Four spans of 0.25 are then left
    // and the first yields 0.125. The list comes back sorted, not in order of insertion.
    ASSERT_EQ(N_kntrki(U.get(), 2, 0.0, 1.0, 3, 1, 1, more.get()), 0);
    for (double v : more.values()) EXPECT_NE(v, 0.5);
    EXPECT_EQ(more.values(), (Knots{0.125, 0.25, 0.75}));
}

TEST_F(KnotListTest, ConfinedChangeArgumentErrors) {
    // An a or b outside the domain gives code 6. Code 14 answers a multiplicity out of range, here
    // 0 at a and 3 = p + 1 at b.
    Vec U({0, 0, 0, 0.5, 1, 1, 1});
    Vec out = Vec::room(8);
    EXPECT_EQ(N_kntrki(U.get(), 2, -0.1, 0.5, 1, 1, 1, out.get()), 1);
    expect_error(6, "N_KNTRKI");
    EXPECT_EQ(N_kntrki(U.get(), 2, 0.2, 1.5, 1, 1, 1, out.get()), 1);
    expect_error(6, "N_KNTRKI");
    EXPECT_EQ(N_kntrki(U.get(), 2, 0.2, 0.8, 1, 0, 1, out.get()), 1);
    expect_error(14, "N_KNTRKI");
    EXPECT_EQ(N_kntrki(U.get(), 2, 0.2, 0.8, 1, 1, 3, out.get()), 1);
    expect_error(14, "N_KNTRKI");
    // Two copies of 0.2, two of 0.8 and one midpoint make five.
    Vec small = Vec::room(4);  // five are needed
    EXPECT_EQ(N_kntrki(U.get(), 2, 0.2, 0.8, 1, 2, 2, small.get()), 1);
    expect_error(9, "N_KNTRKI");
    EXPECT_EQ(small.storage()[0], -777.0);
}

TEST_F(KnotListTest, ConfinedChangeAllocationFailure) {
    Vec U({0, 0, 0, 0.5, 1, 1, 1});
    Vec out = Vec::room(8);
    // N_kntrki takes no stack, so the one offered here stays unused. The first callable tells the
    // harness whether the run failed; the second checks that the error names the allocation
    // routine and not N_kntrki.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            return N_kntrki(U.get(), 2, 0.25, 0.75, 2, 2, 2, out.get()) == 1;
        },
        [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); });
}

// ---- midpoints of the longest spans -----------------------------------------

TEST_F(KnotListTest, MidpointsHalveTheLongestSpanEachTime) {
    struct Case {
        Knots U;
        short p;
        long k;
        Knots want;
    };
    // In the first case the spans are 1 and 2 long, so 2 is inserted first; three spans of length
    // 1 follow and the first gives 0.5. In the second case the insertions are 0.5, 1.5 and 0.25 in
    // that order, and the result is sorted.
    const Case cases[] = {
        {{0, 0, 0, 1, 3, 3, 3}, 2, 2, {0.5, 2}},
        // Equal spans: the first one is halved first.
        {{0, 0, 1, 2, 2}, 1, 3, {0.25, 0.5, 1.5}},
        {{0, 0, 0, 0, 4, 4, 4, 4}, 3, 3, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        // The cases are const while the routine is given a writable pointer, so it works on a
        // copy.
        Knots U = c.U;
        kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            double *out = nullptr;
            const short status = U_kntadd(U.data(), static_cast<long>(U.size()) - 1, c.p, c.k,
                                          &out, stack);
            // The list is compared inside the callable, while the stack handed to U_kntadd still
            // exists, and not read after a failed run.
            if (status == 0) {
                EXPECT_EQ(Knots(out, out + c.k), c.want);
            }
            return status == 1;
        });
    }
}

// ---- knots that separate values ---------------------------------------------

// The averages of p-1 consecutive knots of the vector U merged with K.
Knots averages(Knots U, const double *K, long last, int p) {
    // A last of -1 stands for an empty K and adds nothing.
    for (long i = 0; i <= last; ++i) U.push_back(K[i]);
    std::sort(U.begin(), U.end());
    // For nine knots and p = 3 this gives n = 4. With U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1} and empty
    // K the averages are 0, 0.25, 0.75 and 1, so the list starts and ends on the domain ends. p
    // must be at least 2, because the sum is divided by p - 1.
    const long n = static_cast<long>(U.size()) - p - 2;
    Knots G;
    for (long k = 1; k <= n; ++k) {
        double s = 0;
        for (long j = k + 1; j <= k + p - 1; ++j) s += U[j];
        G.push_back(s / (p - 1));
    }
    return G;
}

TEST_F(KnotListTest, SeparationOfTwoValuesInOneInterval) {
    // With p = 2 an average covers p - 1 = 1 knot, so the averages are the knots themselves, and
    // one new knot at 0.5 parts 0.4 from 0.6.
    Knots U = {0, 0, 0, 1, 1, 1};
    Knots X = {0.4, 0.6};
    AllocationStack stack;
    N_inurbs(&stack);
    double *out = nullptr;
    // Preset to a value that is neither a valid index nor the -1 of an empty list, so a result
    // that was not stored would show.
    long last = -2;
    ASSERT_EQ(U_kntref(U.data(), 5, 2, X.data(), 1, 0, 0, &out, &last, &stack), 0);
    ASSERT_EQ(last, 0);
    EXPECT_EQ(out[0], 0.5);
    N_enurbs(&stack);
}

TEST_F(KnotListTest, SeparationLeavesAtMostOneValueBetweenAverages) {
    const Knots U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // Close groups such as 0.3, 0.31, 0.33 lie within one knot interval, so several knots are
    // needed to part them.
    Knots X = {0.05, 0.1, 0.12, 0.3, 0.31, 0.33, 0.6, 0.62, 0.9, 0.95, 1.0};
    const int p = 3;
    for (long a = 0; a <= 2; ++a) {
        // Each pass opens its own stack and closes it after the last read of out, so no list is
        // carried into the next pass.
        AllocationStack stack;
        N_inurbs(&stack);
        double *out = nullptr;
        long last = -2;
        ASSERT_EQ(U_kntref(const_cast<double *>(U.data()), 8, p, X.data(),
                           static_cast<long>(X.size()) - 1, a, a, &out, &last, &stack),
                  0);
        ASSERT_GE(last, 0);
        for (long i = 1; i <= last; ++i) EXPECT_LE(out[i - 1], out[i]);
        const Knots G = averages(U, out, last, p);
        // The value 1.0 is the end of the range and is ignored.
        for (size_t i = 0; i + 1 < G.size(); ++i) {
            // The margin of 1e-12 leaves out values that sit on an average, since rounding could
            // put them on either side.
            int inside = 0;
            for (double x : X)
                if (x < 1.0 && x > G[i] + 1e-12 && x < G[i + 1] - 1e-12) ++inside;
            EXPECT_LE(inside, 1) << "between averages " << G[i] << " and " << G[i + 1];
        }
        // a (and b) averages lie beyond the smallest (largest) value.
        long below = 0, above = 0;
        for (double g : G) {
            if (g < 0.05) ++below;
            if (g > 0.95) ++above;
        }
        // One average always falls on each domain end, 0 and 1, so the a extra ones come on top of
        // it: a = 2 needs at least three averages below 0.05. The upper limit is 0.95 because 1.0
        // is ignored.
        EXPECT_GE(below, a + 1);
        EXPECT_GE(above, a + 1);
        N_enurbs(&stack);
    }
}

TEST_F(KnotListTest, SeparationWithNothingToSeparate) {
    Knots U = {0, 0, 0, 0.5, 1, 1, 1};
    Knots X = {0.0, 0.25, 1.0};  // the ends are ignored, one value remains
    AllocationStack stack;
    N_inurbs(&stack);
    double *out = nullptr;
    // Starts as a plausible index, so the -1 checked below must have been written by the call. The
    // array pointer is set even though the list is empty.
    long last = 7;
    ASSERT_EQ(U_kntref(U.data(), 6, 2, X.data(), 2, 0, 0, &out, &last, &stack), 0);
    EXPECT_EQ(last, -1);
    EXPECT_NE(out, nullptr);
    // With p = 1 there would be p - 1 = 0 knots to average, so the degree is refused.
    EXPECT_EQ(U_kntref(U.data(), 6, 1, X.data(), 2, 0, 0, &out, &last, &stack), 1);
    expect_error(3, "U_KNTREF");
    N_enurbs(&stack);
}

TEST_F(KnotListTest, SeparationAllocationFailure) {
    Knots U = {0, 0, 0, 0, 1, 1, 1, 1};
    Knots X = {0.1, 0.11, 0.12, 0.13, 0.5, 0.51};
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        double *out = nullptr;
        long last = 0;
        return U_kntref(U.data(), 7, 3, X.data(), 5, 2, 2, &out, &last, stack) == 1;
    });
}

// ---- re-ranging ----------------------------------------------------------------

TEST_F(KnotListTest, RerangingMapsInteriorKnotsAndSetsTheEndsExactly) {
    // Mapping a vector onto the range it already has must not disturb a single bit, hence the byte
    // comparison instead of a tolerance.
    Vec same({0, 0, 0, 0.3, 0.7, 1, 1, 1});
    const Knots before = same.values();
    N_kntsca(same.get(), 2, Interval{0, 1});
    EXPECT_EQ(std::memcmp(before.data(), same.values().data(), before.size() * sizeof(double)), 0);

    // Doubling is exact in binary floating point, so 0.6 and 1.4 can be compared with ==.
    Vec doubled({0, 0, 0, 0.3, 0.7, 1, 1, 1});
    N_kntsca(doubled.get(), 2, Interval{0, 2});
    EXPECT_EQ(doubled.values(), (Knots{0, 0, 0, 0.6, 1.4, 2, 2, 2}));

    // Knot 2 lies a quarter of the way from 1 to 5 and maps to 0.1 + 0.6 * 0.25 = 0.25. The end
    // knots are compared exactly, since rounding in the mapping must not move them off the
    // requested interval.
    Vec shifted({1, 1, 2, 5, 5});
    N_kntsca(shifted.get(), 1, Interval{0.1, 0.7});
    const Knots got = shifted.values();
    EXPECT_EQ(got[0], 0.1);
    EXPECT_EQ(got[1], 0.1);
    EXPECT_DOUBLE_EQ(got[2], 0.1 + 0.6 * 0.25);
    EXPECT_EQ(got[3], 0.7);
    EXPECT_EQ(got[4], 0.7);
}

// ---- two-vector merge ------------------------------------------------------------

TEST_F(KnotListTest, PairMergeListsWhatEachVectorLacks) {
    Vec A({0, 0, 0, 1, 2, 2, 2});
    Vec B({0, 0, 0, 1, 1, 1.5, 2, 2, 2});
    Vec addA = Vec::room(6), addB = Vec::room(6);
    // The outcome is read from NERR.code here. B holds 1 twice and A once, so A lacks one further
    // copy of 1 as well as 1.5.
    N_kntkvm(A.get(), B.get(), 2, addA.get(), addB.get());
    EXPECT_EQ(NERR.code, 0);
    EXPECT_EQ(addA.values(), (Knots{1, 1.5}));
    EXPECT_EQ(addB.values(), Knots{});

    // Nearly equal knots count as one value.
    Vec C({0, 0, 0.5, 1, 1});
    Vec D({0, 0, 0.5 + 1e-13, 0.75, 1, 1});
    Vec addC = Vec::room(4), addD = Vec::room(4);
    N_kntkvm(C.get(), D.get(), 1, addC.get(), addD.get());
    EXPECT_EQ(addC.values(), Knots{0.75});
    EXPECT_EQ(addD.values(), Knots{});
}

TEST_F(KnotListTest, PairMergeReRangesTheShorterVectorFirst) {
    Vec A({0, 0, 0, 1, 1, 1});
    Vec B({0, 0, 0, 2, 4, 4, 4});
    Vec addA = Vec::room(4), addB = Vec::room(4);
    // A is stretched in place from [0, 1] to [0, 4], the longer of the two ranges, before the
    // comparison. Without that step its ends would not match those of B.
    N_kntkvm(A.get(), B.get(), 2, addA.get(), addB.get());
    EXPECT_EQ(A.values(), (Knots{0, 0, 0, 4, 4, 4}));
    EXPECT_EQ(addA.values(), Knots{2});
    EXPECT_EQ(addB.values(), Knots{});
}

TEST_F(KnotListTest, PairMergeWithoutRoomWritesNothing) {
    Vec A({0, 0, 0, 1, 1, 1});
    Vec B({0, 0, 0, 0.5, 1, 2, 2, 2});
    // On [0, 2] A lacks 0.5 and 1. The room has to be checked before A is re-ranged, or the
    // refusal would leave A changed.
    Vec addA = Vec::room(1), addB = Vec::room(4);  // addA needs two
    N_kntkvm(A.get(), B.get(), 2, addA.get(), addB.get());
    expect_error(9, "N_KNTKVM");
    EXPECT_EQ(A.values(), (Knots{0, 0, 0, 1, 1, 1}));  // not re-ranged either
    EXPECT_EQ(addA.get()->m, 0);
    EXPECT_EQ(addA.storage()[0], -777.0);
    EXPECT_EQ(addB.get()->m, 3);
}

// Interior knots of one vector within PTOL of the other's end: the
// exhausted vector is never read past its last knot, and the knots it lacks
// are listed.
TEST_F(KnotListTest, PairMergeStopsAtTheLastKnotOfAnExhaustedVector) {
    Vec A({0, 0, 0, 1, 2, 2, 2});
    Vec B({0, 0, 0, 1, 2 - 4e-13, 2 - 2e-13, 2, 2, 2});
    Vec addA = Vec::room(4), addB = Vec::room(4);
    N_kntkvm(A.get(), B.get(), 2, addA.get(), addB.get());
    // The knots come back with the exact values they have in B; being close to 2 does not turn
    // them into 2.
    EXPECT_EQ(addA.values(), (Knots{2 - 4e-13, 2 - 2e-13}));
    EXPECT_EQ(addB.values(), Knots{});
}

// ---- array merges -----------------------------------------------------------------

struct Family {
    std::vector<Vec> vecs;
    std::vector<KnotVector *> ptrs;
    explicit Family(std::vector<Knots> all) {
        // The pointers lead to records inside vecs, so vecs must not grow once they are taken.
        // That is why a second loop collects them after the vector is filled.
        vecs.reserve(all.size());
        for (auto &k : all) vecs.emplace_back(k);
        for (auto &v : vecs) ptrs.push_back(v.get());
    }
    KnotVector **get() { return ptrs.data(); }
    long last() const { return static_cast<long>(ptrs.size()) - 1; }
};

// Copies the knots out, so the result outlives the stack that holds the lists. A list with m = -1
// comes back empty.
Knots list(KnotVector **lists, long k) { return Knots(lists[k]->U, lists[k]->U + lists[k]->m + 1); }

TEST_F(KnotListTest, SnappingMergeGivesTheUnionWithLargestMultiplicities) {
    Family f({{0, 0, 0, 0.3, 1, 1, 1}, {0, 0, 0, 0.3, 0.3, 0.7, 1, 1, 1}});
    AllocationStack stack;
    N_inurbs(&stack);
    KnotVector **lists = nullptr;
    ASSERT_EQ(N_kntmer(f.get(), f.last(), &lists, &stack), 0);
    // The second vector has 0.3 twice, so the first one gets one more copy besides 0.7.
    EXPECT_EQ(list(lists, 0), (Knots{0.3, 0.7}));
    EXPECT_EQ(list(lists, 1), Knots{});
    N_enurbs(&stack);

    Family g({{0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0.5 + 1e-9, 1, 1, 1}});
    N_inurbs(&stack);
    ASSERT_EQ(N_kntmer(g.get(), g.last(), &lists, &stack), 0);
    // The knot 0.5 + 1e-9 is overwritten in the vector itself with the 0.5 of the first vector.
    // After that neither vector lacks anything.
    EXPECT_EQ(g.vecs[1].values()[3], 0.5);
    EXPECT_EQ(list(lists, 0), Knots{});
    EXPECT_EQ(list(lists, 1), Knots{});
    N_enurbs(&stack);
}

TEST_F(KnotListTest, SnappingMergeOfThreeVectorsMakesThemEqualAfterInsertion) {
    Family f({{0, 0, 0, 0, 0.2, 0.6, 1, 1, 1, 1},
              {0, 0, 0, 0, 0.6 + 3e-9, 1, 1, 1, 1},
              {0, 0, 0, 0, 0.2, 0.2, 0.9, 1, 1, 1, 1}});
    AllocationStack stack;
    N_inurbs(&stack);
    KnotVector **lists = nullptr;
    ASSERT_EQ(N_kntmer(f.get(), f.last(), &lists, &stack), 0);
    Knots merged[3];
    // Adding its list to each vector should give three identical vectors. Equality is exact, so
    // 0.6 + 3e-9 must have been replaced by 0.6 in place. The double 0.2 comes from the third
    // vector, the largest multiplicity found.
    for (long k = 0; k <= 2; ++k) {
        merged[k] = f.vecs[k].values();
        const Knots add = list(lists, k);
        merged[k].insert(merged[k].end(), add.begin(), add.end());
        std::sort(merged[k].begin(), merged[k].end());
    }
    EXPECT_EQ(merged[0], merged[1]);
    EXPECT_EQ(merged[0], merged[2]);
    EXPECT_EQ(merged[0], (Knots{0, 0, 0, 0, 0.2, 0.2, 0.6, 0.9, 1, 1, 1, 1}));
    N_enurbs(&stack);
}

TEST_F(KnotListTest, SnappingMergeRefusesVectorsThatEndApart) {
    // N_kntmer does not re-range: ends at 1 and 2 are an error, unlike in N_kntkvm and N_kntmik.
    Family f({{0, 0, 0.5, 1, 1}, {0, 0, 0.5, 2, 2}});
    AllocationStack stack;
    N_inurbs(&stack);
    KnotVector **lists = nullptr;
    EXPECT_EQ(N_kntmer(f.get(), f.last(), &lists, &stack), 1);
    expect_error(14, "N_KNTMER");
    N_enurbs(&stack);
}

TEST_F(KnotListTest, MissingValueMergeListsEachValueOnce) {
    Family f({{0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0.25, 0.25, 1, 1, 1}});
    AllocationStack stack;
    N_inurbs(&stack);
    KnotVector **lists = nullptr;
    ASSERT_EQ(N_kntmik(f.get(), f.last(), 1e-6, &lists, &stack), 0);
    // 0.25 is double in the second vector but listed once: this merge supplies missing values and
    // does not even out multiplicities.
    EXPECT_EQ(list(lists, 0), Knots{0.25});
    EXPECT_EQ(list(lists, 1), Knots{0.5});
    N_enurbs(&stack);

    // A vector off the common range is re-ranged onto it first.
    Family g({{0, 0, 0.5, 1, 1}, {0, 0, 1, 3, 4, 4}});
    N_inurbs(&stack);
    ASSERT_EQ(N_kntmik(g.get(), g.last(), 1e-6, &lists, &stack), 0);
    // The map from [0, 1] to [0, 4] takes 0.5 to 2. The first vector then lacks 1 and 3, and the
    // second lacks 2.
    EXPECT_EQ(g.vecs[0].values(), (Knots{0, 0, 2, 4, 4}));
    EXPECT_EQ(list(lists, 0), (Knots{1, 3}));
    EXPECT_EQ(list(lists, 1), Knots{2});
    N_enurbs(&stack);
}

TEST_F(KnotListTest, AveragingMergeReplacesMatchedRunsByTheirMean) {
    Family f({{0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0.5004, 1, 1, 1}});
    AllocationStack stack;
    N_inurbs(&stack);
    KnotVector **lists = nullptr;
    ASSERT_EQ(N_kntmrt(f.get(), f.last(), 1e-3, &lists, &stack), 0);
    // 0.5 and 0.5004 differ by less than the tolerance 1e-3, so both become (0.5 + 0.5004) / 2 =
    // 0.5002. The two stored results must be identical bit for bit, or later comparisons would see
    // two knots.
    EXPECT_DOUBLE_EQ(f.vecs[0].values()[3], 0.5002);
    EXPECT_EQ(f.vecs[0].values()[3], f.vecs[1].values()[3]);
    EXPECT_EQ(list(lists, 0), Knots{});
    EXPECT_EQ(list(lists, 1), Knots{});
    N_enurbs(&stack);

    // Multiplicities: the doubled value is added once to the other vector.
    Family g({{0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 0, 0.5001, 0.8, 1, 1, 1}});
    N_inurbs(&stack);
    ASSERT_EQ(N_kntmrt(g.get(), g.last(), 1e-3, &lists, &stack), 0);
    EXPECT_EQ(list(lists, 0), Knots{0.8});
    ASSERT_EQ(list(lists, 1).size(), 1u);
    // The mean takes one value per vector, (0.5 + 0.5001) / 2 = 0.50005. Counting the double 0.5
    // twice would give about 0.50003.
    EXPECT_DOUBLE_EQ(list(lists, 1)[0], 0.50005);
    N_enurbs(&stack);

    Family h({{0, 0, 0.5, 1, 1}, {0, 0, 0.5, 2, 2}});
    N_inurbs(&stack);
    EXPECT_EQ(N_kntmrt(h.get(), h.last(), 1e-3, &lists, &stack), 1);
    expect_error(14, "N_KNTMRT");
    N_enurbs(&stack);
}

TEST_F(KnotListTest, ArrayMergesReportAllocationFailures) {
    // The interior knots differ in all three vectors, so each vector lacks two values and has a
    // list to be filled.
    Family f({{0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0.25, 1, 1, 1}, {0, 0, 0, 0.75, 1, 1, 1}});
    KnotVector **lists = nullptr;
    kwtest::for_each_heap_failure(
        [&](AllocationStack *stack) { return N_kntmer(f.get(), f.last(), &lists, stack) == 1; });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        return N_kntmik(f.get(), f.last(), 1e-6, &lists, stack) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        return N_kntmrt(f.get(), f.last(), 1e-6, &lists, stack) == 1;
    });
}

TEST_F(KnotListTest, ScanTestsReportPendingPositions) {
    Family f({{0, 0, 1, 1}, {0, 0, 0.5, 1, 1}});
    // These are the last knot indices of the two vectors, the state in which L_notdon reports
    // nothing pending. Moving one position back by one makes L_notfi1 and then L_notfi2 return 1.
    long pos[2] = {3, 4};
    EXPECT_EQ(L_notdon(pos, f.get(), 1), 0);
    pos[1] = 3;
    EXPECT_EQ(L_notfi1(pos, f.get(), 1), 1);
    pos[0] = 2;
    pos[1] = 4;
    EXPECT_EQ(L_notfi2(pos, f.get(), 1), 1);
}

}  // namespace
