// Matching two knot vectors: range matching in place, each missing value
// listed once, the walk kept inside both arrays, the capacity of the lists.
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;

// A list with room for knots 0..capacity.
struct List {
    // On entry m gives the capacity as the highest usable index, so there is one entry more than
    // that. The fill value -7 lies outside the knots used here and shows which entries were never
    // written. knots.U points into this object's own vector, so a List is used in place and not
    // copied.
    explicit List(long capacity) : values(static_cast<size_t>(capacity + 1), -7.0) {
        knots.m = capacity;
        knots.U = values.data();
    }
    // Reads m as the call left it, the index of the last value listed; -1 yields an empty vector.
    std::vector<double> contents() const {
        return std::vector<double>(values.begin(), values.begin() + (knots.m + 1));
    }
    std::vector<double> values;
    KnotVector knots;
};

TEST(KnotMatching, Table) {
    // The rounded sum 0.5 + PTOL may lie slightly less than PTOL from 0.5. Stepping up one double
    // at a time gives the nearest value whose computed distance reaches PTOL, which has to count
    // as a different knot.
    const double tol_apart = [] {
        double b = 0.5 + PTOL;
        while (b - 0.5 < PTOL) b = std::nextafter(b, 1.0);
        return b;
    }();
    struct Case {
        const char *what;
        std::vector<double> U1;
        short p1;
        std::vector<double> U2;
        short p2;
        // list1 holds the values U1 lacks and list2 those U2 lacks. In the [1,2] row U1's 0.5
        // becomes 1.5, so list1 gets 1.25 from U2 and list2 gets 1.5.
        std::vector<double> U1_after, U2_after, list1, list2;
    };
    const Case cases[] = {
        {"[0,1] onto [0,2]",
         {0, 0, 0.5, 1, 1},
         1,
         {0, 0, 1, 2, 2},
         1,
         {0, 0, 1, 2, 2},
         {0, 0, 1, 2, 2},
         {},
         {}},
        {"equal lengths: the first onto [1,2]",
         {0, 0, 0.5, 1, 1},
         1,
         {1, 1, 1.25, 2, 2},
         1,
         {1, 1, 1.5, 2, 2},
         {1, 1, 1.25, 2, 2},
         {1.25},
         {1.5}},
        {"a double knot absent from the other, listed once",
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         2,
         {0, 0, 0, 0, 0.7, 1, 1, 1, 1},
         3,
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         {0, 0, 0, 0, 0.7, 1, 1, 1, 1},
         {0.7},
         {0.5}},
        {"shared values of other multiplicity are not listed",
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         2,
         {0, 0, 0.5, 1, 1},
         1,
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         {0, 0, 0.5, 1, 1},
         {},
         {}},
        {"interior knots PTOL apart are listed",
         {0, 0, 0.5, 1, 1},
         1,
         {0, 0, tol_apart, 1, 1},
         1,
         {0, 0, 0.5, 1, 1},
         {0, 0, tol_apart, 1, 1},
         {tol_apart},
         {0.5}},
        {"ends within PTOL: the end value listed",
         {0, 0, 0.5, 1, 1},
         1,
         {0, 0, 0.5, 1 + 5e-13, 1 + 5e-13},
         1,
         {0, 0, 0.5, 1, 1},
         {0, 0, 0.5, 1 + 5e-13, 1 + 5e-13},
         {},
         {1}},
        {"several knots within PTOL of an end",
         {0, 0, 0.5, 1, 1},
         1,
         {0, 0, 0.5, 1 - 3e-13, 1 + 1e-13, 1 + 4e-13, 1 + 4e-13},
         1,
         {0, 0, 0.5, 1, 1},
         {0, 0, 0.5, 1 - 3e-13, 1 + 1e-13, 1 + 4e-13, 1 + 4e-13},
         {1 - 3e-13},
         {1}},
    };
    for (const Case &c : cases) {
        TestKnots U1(c.U1);
        TestKnots U2(c.U2);
        // Fresh lists for each row, since the call replaces the capacity in m with the result.
        List l1(4);
        List l2(4);
        E_clrerr();
        N_symkvm(U1.get(), U2.get(), c.p1, c.p2, &l1.knots, &l2.knots);
        // Success is read from the error record, which is why it is cleared just before the call.
        EXPECT_EQ(NERR.code, 0) << c.what;
        EXPECT_EQ(U1.values(), c.U1_after) << c.what;
        EXPECT_EQ(U2.values(), c.U2_after) << c.what;
        EXPECT_EQ(l1.contents(), c.list1) << c.what;
        EXPECT_EQ(l2.contents(), c.list2) << c.what;
    }
}

TEST(KnotMatching, OneRecordTwice) {
    TestKnots U({0, 0, 0, 0.2, 0.5, 0.5, 1, 1, 1});
    List l1(3), l2(3);
    // The same record serves as both inputs, so every value, the double 0.5 included, finds its
    // match and both lists end empty.
    N_symkvm(U.get(), U.get(), 2, 2, &l1.knots, &l2.knots);
    EXPECT_EQ(l1.knots.m, -1);
    EXPECT_EQ(l2.knots.m, -1);
}

// A list one entry short: error 9, vectors and lists as passed.
TEST(KnotMatching, ListTooShort) {
    TestKnots U1({0, 0, 0.5, 1, 1});
    TestKnots U2({1, 1, 1.25, 1.75, 2, 2});
    // U1 lacks 1.25 and 1.75, while capacity 0 leaves room for one value.
    List l1(0), l2(3);  // the first needs two entries
    E_clrerr();
    N_symkvm(U1.get(), U2.get(), 1, 1, &l1.knots, &l2.knots);
    expect_error(9, "N_SYMKVM");
    // A successful call would have mapped U1 onto [1,2]; finding it unchanged shows that the
    // refusal leaves no half-done range change behind.
    EXPECT_EQ(U1.values(), (std::vector<double>{0, 0, 0.5, 1, 1}));
    EXPECT_EQ(U2.values(), (std::vector<double>{1, 1, 1.25, 1.75, 2, 2}));
    EXPECT_EQ(l1.knots.m, 0);
    EXPECT_EQ(l2.knots.m, 3);
    // The fill value is still there, so not even the entry that would have fitted was written.
    EXPECT_EQ(l1.values, std::vector<double>(1, -7.0));
    EXPECT_EQ(l2.values, std::vector<double>(4, -7.0));
}

}  // namespace
