// The allocation stack: which list each allocator records on, the release
// of single blocks, re-allocation, the dump, and exhausted heaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

using kwtest::list_length;

// Blocks per list as a compact map "list:count,..." of the non-empty lists.
std::string census(const AllocationStack &s) {
    // Each entry ends with a space, the last one included, so expected strings read like "5:1 6:1
    // ". Lists appear in ascending number, and an empty stack gives an empty string.
    std::string out;
    for (int list = 0; list < KW_STACK_LISTS; ++list) {
        long count = list_length(s, list);
        if (count) out += std::to_string(list) + ":" + std::to_string(count) + " ";
    }
    return out;
}

using kwtest::StackTest;

// The function pointer accepts a lambda without captures, so each row of the table carries its own
// call with fixed arguments. A returned array is dropped there, because the stack itself still
// records it.
struct ListCase {
    const char *what;
    void (*allocate)(AllocationStack *);
    const char *expected;  // census after the allocation
};

// Sizes are highest indices, so S_getcu1(3, 1) makes four curve records and one pointer array:
// "15:4 16:1 ". Composite records add up their parts: S_getcf2(3, 2, 6, 1) makes two functions
// with two double arrays each, one of them for the knots, hence "5:4". S_getsu3 with final indices
// 0 and 1 makes 1 * 2 surfaces, each with two knot vectors, hence "24:4".
const ListCase kListCases[] = {
    {"S_getf1d", [](AllocationStack *s) { S_getf1d(3, s); }, "0:1 "},
    {"S_geti1d", [](AllocationStack *s) { S_geti1d(3, s); }, "2:1 "},
    {"S_getr1d", [](AllocationStack *s) { S_getr1d(3, s); }, "5:1 "},
    {"S_getp1d", [](AllocationStack *s) { S_getp1d(3, s); }, "9:1 "},
    {"S_getc1d", [](AllocationStack *s) { S_getc1d(3, s); }, "12:1 "},
    {"S_getf1p", [](AllocationStack *s) { S_getf1p(3, s); }, "1:1 "},
    {"S_geti1p", [](AllocationStack *s) { S_geti1p(3, s); }, "3:1 "},
    {"S_getr1p", [](AllocationStack *s) { S_getr1p(3, s); }, "6:1 "},
    {"S_getp1p", [](AllocationStack *s) { S_getp1p(3, s); }, "10:1 "},
    {"S_getc1p", [](AllocationStack *s) { S_getc1p(3, s); }, "13:1 "},
    {"S_getr12", [](AllocationStack *s) { S_getr12(3, s); }, "7:1 "},
    {"S_getcua", [](AllocationStack *s) { S_getcua(1, s); }, "16:1 "},
    {"S_getcub", [](AllocationStack *s) { S_getcub(1, s); }, "17:1 "},
    {"S_getcuc", [](AllocationStack *s) { S_getcuc(1, s); }, "18:1 "},
    {"S_getsua", [](AllocationStack *s) { S_getsua(1, s); }, "20:1 "},
    {"S_getkpa", [](AllocationStack *s) { S_getkpa(1, s); }, "25:1 "},
    {"S_getf2d", [](AllocationStack *s) { S_getf2d(2, 3, s); }, "0:1 1:1 "},
    {"S_geti2d", [](AllocationStack *s) { S_geti2d(2, 3, s); }, "2:1 3:1 "},
    {"S_getr2d", [](AllocationStack *s) { S_getr2d(2, 3, s); }, "5:1 6:1 "},
    {"S_getp2d", [](AllocationStack *s) { S_getp2d(2, 3, s); }, "9:1 10:1 "},
    {"S_getc2d", [](AllocationStack *s) { S_getc2d(2, 3, s); }, "12:1 13:1 "},
    {"S_geti2p", [](AllocationStack *s) { S_geti2p(2, 3, s); }, "3:1 4:1 "},
    {"S_getr2p", [](AllocationStack *s) { S_getr2p(2, 3, s); }, "6:1 7:1 "},
    {"S_getp2p", [](AllocationStack *s) { S_getp2p(2, 3, s); }, "10:1 11:1 "},
    {"S_getc2p", [](AllocationStack *s) { S_getc2p(2, 3, s); }, "13:1 14:1 "},
    {"S_getcs3", [](AllocationStack *s) { S_getcs3(2, 3, s); }, "16:1 17:1 "},
    {"S_getss3", [](AllocationStack *s) { S_getss3(2, 3, s); }, "20:1 21:1 "},
    {"S_getr3d", [](AllocationStack *s) { S_getr3d(1, 2, 3, s); }, "5:1 6:1 7:1 "},
    {"S_getr4d", [](AllocationStack *s) { S_getr4d(1, 2, 3, 1, s); }, "5:1 6:1 7:1 8:1 "},
    {"S_getcus", [](AllocationStack *s) { S_getcus(s); }, "15:1 "},
    {"S_getsus", [](AllocationStack *s) { S_getsus(s); }, "19:1 "},
    {"S_getpos", [](AllocationStack *s) { S_getpos(s); }, "22:1 "},
    {"S_getnes", [](AllocationStack *s) { S_getnes(s); }, "23:1 "},
    {"S_getkns", [](AllocationStack *s) { S_getkns(s); }, "24:1 "},
    {"S_getcvl", [](AllocationStack *s) { S_getcvl(s); }, "26:1 "},
    {"S_getsvl", [](AllocationStack *s) { S_getsvl(s); }, "27:1 "},
    {"S_getcfs", [](AllocationStack *s) { S_getcfs(s); }, "28:1 "},
    {"S_getsfs", [](AllocationStack *s) { S_getsfs(s); }, "30:1 "},
    {"S_getcur", [](AllocationStack *s) { S_getcur(3, 2, 6, s); }, "5:1 12:1 15:1 22:1 24:1 "},
    {"S_getsur", [](AllocationStack *s) { S_getsur(2, 2, 1, 1, 4, 4, s); },
     "5:2 12:1 13:1 19:1 23:1 24:2 "},
    {"S_getcfn", [](AllocationStack *s) { S_getcfn(3, 2, 6, s); }, "5:2 24:1 26:1 28:1 "},
    {"S_getsfn", [](AllocationStack *s) { S_getsfn(2, 2, 1, 1, 4, 4, s); },
     "5:3 6:1 24:2 27:1 30:1 "},
    {"S_getcu1", [](AllocationStack *s) { S_getcu1(3, 1, s); }, "15:4 16:1 "},
    {"S_getsu1", [](AllocationStack *s) { S_getsu1(2, 1, s); }, "19:3 20:1 "},
    {"S_getcu2", [](AllocationStack *s) { S_getcu2(3, 2, 6, 1, s); }, "5:2 12:2 15:2 16:1 22:2 24:2 "},
    {"S_getkn2", [](AllocationStack *s) { S_getkn2(4, 2, s); }, "5:3 24:3 25:1 "},
    {"S_getcf2", [](AllocationStack *s) { S_getcf2(3, 2, 6, 1, s); }, "5:4 24:2 26:2 28:2 29:1 "},
    {"S_getsu3", [](AllocationStack *s) { S_getsu3(1, 1, 1, 1, 3, 3, 0, 1, s); },
     "5:4 12:2 13:2 19:2 20:1 21:1 23:2 24:4 "},
    {"S_getsf3", [](AllocationStack *s) { S_getsf3(1, 1, 1, 1, 3, 3, 1, 0, s); },
     "5:6 6:2 24:4 27:2 30:2 31:1 32:1 "},
};

TEST_F(StackTest, EachAllocatorRecordsOnItsLists) {
    for (const ListCase &c : kListCases) {
        // The stack is emptied after each case, so a census counts the blocks of one allocator
        // alone. A block left behind would also show up in the next comparison.
        c.allocate(&stack);
        EXPECT_EQ(census(stack), c.expected) << c.what;
        N_enurbs(&stack);
        EXPECT_EQ(census(stack), "") << c.what;
    }
    EXPECT_EQ(NERR.code, 0);
}

TEST_F(StackTest, MultiLevelLayouts) {
    double **A = S_getr2d(2, 3, &stack);
    ASSERT_NE(A, nullptr);
    // Highest indices 2 and 3 mean 3 rows of 4 doubles in one contiguous block, so row 2 starts 8
    // doubles after A[0].
    for (long i = 0; i <= 2; ++i) EXPECT_EQ(A[i], A[0] + 4 * i);

    double ***T = S_getr3d(1, 2, 3, &stack);
    ASSERT_NE(T, nullptr);
    // The rows run on across the first index without gaps: T[1][2] starts (1 * 3 + 2) * 4 = 20
    // doubles in, the last row of a block of 2 * 3 * 4 = 24.
    for (long i = 0; i <= 1; ++i)
        for (long j = 0; j <= 2; ++j) EXPECT_EQ(T[i][j], T[0][0] + (i * 3 + j) * 4);

    double ****Q = S_getr4d(1, 1, 2, 1, &stack);
    ASSERT_NE(Q, nullptr);
    // The same rule one level deeper: Q[1][1][2] starts ((1 * 2 + 1) * 3 + 2) * 2 = 22 doubles in,
    // leaving room for its two elements in a block of 24.
    for (long i = 0; i <= 1; ++i)
        for (long j = 0; j <= 1; ++j)
            for (long k = 0; k <= 2; ++k)
                EXPECT_EQ(Q[i][j][k], Q[0][0][0] + ((i * 2 + j) * 3 + k) * 2);

    // The lengths are highest indices per row, so the rows hold 2, 0 and 3 points. The empty row
    // takes no space, which is why rows 1 and 2 both start two points after R[0].
    long lengths[3] = {1, -1, 2};
    Point **R = S_getp2v(2, lengths, &stack);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R[1], R[0] + 2);
    EXPECT_EQ(R[2], R[0] + 2);

    Surface ***grid = S_getsu3(1, 1, 1, 1, 3, 3, 1, 2, &stack);
    ASSERT_NE(grid, nullptr);
    // The pointers to the surfaces are contiguous too: the last two arguments, 1 and 2, give 2
    // rows of 3. Each surface has degree 1 and highest point index 1 in u, so its highest knot
    // index is 1 + 1 + 1 = 3.
    EXPECT_EQ(grid[1], grid[0] + 3);
    for (long i = 0; i <= 1; ++i)
        for (long j = 0; j <= 2; ++j) EXPECT_EQ(grid[i][j]->uknt->m, 3);
}

TEST_F(StackTest, ZeroLengthAndBadSizes) {
    // A highest index of -1 is a recorded empty block.
    EXPECT_NE(S_getr1d(-1, &stack), nullptr);
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    // An array without rows must still hold a readable first row pointer, since the release uses
    // it to find the element block. The counts afterwards show both levels gone and the earlier
    // empty block untouched.
    double **empty_rows = S_getr2d(-1, 4, &stack);
    ASSERT_NE(empty_rows, nullptr);
    U_kilr2d(empty_rows, &stack);  // finds its block through the first row pointer
    EXPECT_EQ(list_length(stack, KW_LIST_R2D), 0);
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    // The three-level case needs the same at two depths. What remains, "5:1 ", is the empty block
    // from the start of the test.
    double ***empty_top = S_getr3d(-1, 2, 2, &stack);
    ASSERT_NE(empty_top, nullptr);
    U_kilr3d(empty_top, &stack);
    EXPECT_EQ(census(stack), "5:1 ");

    // A call returns true when the allocator refused. The name is the one the error must be
    // reported under, and it is compared as text.
    struct Bad {
        const char *name;
        bool (*call)(AllocationStack *);
    } bad[] = {
        {"S_GETR1D", [](AllocationStack *s) { return S_getr1d(-2, s) == nullptr; }},
        {"S_GETC1D", [](AllocationStack *s) { return S_getc1d(0x7fffffffffffffffL, s) == nullptr; }},
        {"S_GETR2D", [](AllocationStack *s) { return S_getr2d(1L << 40, 1L << 40, s) == nullptr; }},
        {"S_GETR2D", [](AllocationStack *s) { return S_getr2d(3, -2, s) == nullptr; }},
        {"S_GETR3D", [](AllocationStack *s) { return S_getr3d(1L << 21, 1L << 21, 1L << 21, s) == nullptr; }},
        {"S_GETR4D", [](AllocationStack *s) { return S_getr4d(2, 2, -5, 2, s) == nullptr; }},
        {"S_GETP2V", [](AllocationStack *s) {
             // The first row is valid and the second is not, so the lengths after the first have
             // to be checked as well.
             long lengths[2] = {3, -2};
             return S_getp2v(1, lengths, s) == nullptr;
         }},
        {"S_GETSU3", [](AllocationStack *s) { return S_getsu3(1, 1, 1, 1, 3, 3, -2, 0, s) == nullptr; }},
        {"S_GETCU2", [](AllocationStack *s) { return S_getcu2(1, 1, 3, -3, s) == nullptr; }},
    };
    for (const Bad &b : bad) {
        E_clrerr();
        // No simulated failure is armed, so the null results come from the sizes requested. The
        // error state is cleared first so that a code left by the previous case cannot satisfy the
        // checks.
        knotwork::detail::set_heap_failure(0);
        EXPECT_TRUE(b.call(&stack)) << b.name;
        EXPECT_EQ(NERR.code, 15) << b.name;
        EXPECT_STREQ(NERR.name, b.name);
    }
    // None of the refused calls may leave a block behind, not even one for a level whose own size
    // was valid.
    EXPECT_EQ(census(stack), "5:1 ");
}

TEST_F(StackTest, ReleaseSingleBlocks) {
    // New blocks go to the head of their list, so the order from the head is c, b, a. The releases
    // below take the middle block first and then the head, which leaves a as the head.
    double *a = S_getr1d(3, &stack);
    double *b = S_getr1d(3, &stack);
    double *c = S_getr1d(3, &stack);
    U_kilr1d(b, &stack);  // from the middle of the list
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 2);
    U_kilr1d(b, &stack);  // already released: nothing happens
    U_kilr1d(a + 1, &stack);  // not the start of a block: nothing happens
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 2);
    U_kilr1d(c, &stack);  // the head
    EXPECT_EQ(stack.head[KW_LIST_R1D]->block, a);

    // A block of another stack stays where it is.
    AllocationStack other;
    // A stack on the C++ stack frame has to be initialised before its first use and released by
    // hand before it goes out of scope.
    N_inurbs(&other);
    double *foreign = S_getr1d(2, &other);
    U_kilr1d(foreign, &stack);
    EXPECT_EQ(list_length(other, KW_LIST_R1D), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    N_enurbs(&other);

    // The element block of a 2-D array alone leaves its row array.
    double **A = S_getr2d(2, 2, &stack);
    // Afterwards the row pointers in A dangle, while the row array itself stays recorded. One
    // double block remains, the array a from the top of the test.
    U_kilr1d(A[0], &stack);
    EXPECT_EQ(list_length(stack, KW_LIST_R2D), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    // The release of a whole 2-D array takes both of its blocks, so the counts return to what A
    // and a left.
    double **B = S_getr2d(2, 2, &stack);
    U_kilr2d(B, &stack);
    EXPECT_EQ(list_length(stack, KW_LIST_R2D), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    long ***P = S_geti2p(1, 1, &stack);
    U_kili2p(P, &stack);
    // Counts cannot be negative, so a zero sum means that both lists are empty.
    EXPECT_EQ(list_length(stack, KW_LIST_I3D) + list_length(stack, KW_LIST_I2D), 0);
}

TEST_F(StackTest, ReleaseRecordParts) {
    // Releasing a curve's contents frees its polygon, knot record and both arrays, but not the
    // record. The records therefore pile up in the censuses below: 15, then 19, then 28 and 30.
    Curve *curve = S_getcur(3, 2, 6, &stack);
    U_kilcur(curve, &stack);
    EXPECT_EQ(census(stack), "15:1 ");  // the record itself stays on "cur"

    Surface *surface = S_getsur(2, 3, 1, 1, 4, 5, &stack);
    U_kilsur(surface, &stack);
    EXPECT_EQ(census(stack), "15:1 19:1 ");

    CurveFunction *f = S_getcfn(3, 2, 6, &stack);
    U_kilcfn(f, &stack);
    SurfaceFunction *g = S_getsfn(2, 3, 1, 1, 4, 5, &stack);
    U_kilsfn(g, &stack);
    EXPECT_EQ(census(stack), "15:1 19:1 28:1 30:1 ");

    // Releasing a knot record keeps its knots recorded.
    KnotVector *k = S_getknt(4, &stack);
    U_kilknt(k, &stack);
    // The double list was empty before S_getknt, as the census above shows, so the one block
    // counted here is the knot array.
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
}

TEST_F(StackTest, ReallocationKeepsContents) {
    double *a = S_getr1d(5, &stack);
    for (int i = 0; i <= 5; ++i) a[i] = i + 0.5;
    // The arguments are the old and the new highest index, and the pointer is passed by address
    // because the block may move. After shrinking to 2 and growing back to 5, elements 3 to 5 have
    // no promised value, so the check stops at 2.
    ASSERT_EQ(U_ralr1d(&a, 5, 2, &stack), 0);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(a[i], i + 0.5);
    ASSERT_EQ(U_ralr1d(&a, 2, 5, &stack), 0);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(a[i], i + 0.5);
    // The new block replaces the old one on the list instead of joining it, and the caller's
    // pointer matches the recorded block.
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    EXPECT_EQ(stack.head[KW_LIST_R1D]->block, a);

    ControlPoint *P = S_getc1d(1, &stack);
    // The markers for an absent z or weight are ordinary stored values and must come through the
    // copy unchanged, or the point would change its kind.
    P[0] = {1, 2, KW_ABSENT_Z, KW_ABSENT_W};
    P[1] = {3, 4, 5, 6};
    ASSERT_EQ(U_ralc1d(&P, 1, 4, &stack), 0);
    EXPECT_EQ(P[0].wz, KW_ABSENT_Z);
    EXPECT_EQ(P[0].w, KW_ABSENT_W);
    EXPECT_EQ(P[1].w, 6);

    long **L = S_geti2d(2, 3, &stack);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 3; ++j) L[i][j] = 10 * i + j;
    // The array goes from 3 rows of 4 to 5 rows of 2, so the row stride changes and elements must
    // be copied by row and column. In a flat copy L[1][0] would receive the old L[0][2], which is
    // 2, instead of 10.
    ASSERT_EQ(U_rali2d(&L, 2, 3, 4, 1, &stack), 0);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j) EXPECT_EQ(L[i][j], 10 * i + j);
    EXPECT_EQ(list_length(stack, KW_LIST_I2D), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_I1D), 1);

    // A failing re-allocation keeps the caller's array.
    double *before = a;
    // Makes the next heap request fail. It has to be switched off again straight after the call,
    // or it could hit later allocations.
    knotwork::detail::set_heap_failure(1);
    EXPECT_EQ(U_ralr1d(&a, 5, 9, &stack), 1);
    knotwork::detail::set_heap_failure(0);
    // The caller's pointer must stay as it was after a failure. The error carries the name of the
    // allocator that failed, not that of the re-allocation routine.
    EXPECT_EQ(a, before);
    EXPECT_EQ(NERR.code, 15);
    EXPECT_STREQ(NERR.name, "S_GETR1D");
}

TEST_F(StackTest, WholeReleaseTwiceIsHarmless) {
    S_getcur(3, 2, 6, &stack);
    N_enurbs(&stack);
    EXPECT_EQ(census(stack), "");
    // The second release meets a stack that is already empty. The allocation after it works
    // without another N_inurbs.
    N_enurbs(&stack);
    EXPECT_EQ(census(stack), "");
    EXPECT_NE(S_getr1d(1, &stack), nullptr);  // usable again
}

TEST_F(StackTest, DumpText) {
    // Capturing has to start before the dump and end before the comparison. A cleared stack still
    // prints one line per shown list, 32 in all.
    testing::internal::CaptureStdout();
    U_shwstk(&stack);
    const std::string cleared = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cleared,
              "f1d: |\nf2d: |\ni1d: |\ni2d: |\ni3d: |\nr1d: |\nr2d: |\nr3d: |\nr4d: |\n"
              "p1d: |\np2d: |\np3d: |\nc1d: |\nc2d: |\nc3d: |\ncur: |\ncu2: |\ncu3: |\n"
              "cu4: |\nsur: |\nsu2: |\nsu3: |\npol: |\nnet: |\nknt: |\nkn2: |\ncvl: |\n"
              "svl: |\nima: |\nrma: |\npma: |\ncma: |\n");

    S_getr1d(1, &stack);
    S_getr1d(1, &stack);
    S_getr1d(1, &stack);
    S_getcus(&stack);
    S_getcfs(&stack);  // function lists are not shown
    testing::internal::CaptureStdout();
    U_shwstk(&stack);
    const std::string text = testing::internal::GetCapturedStdout();
    // Each block prints as one star. The leading newline in the search text ties the label to the
    // start of a line.
    EXPECT_NE(text.find("\nr1d: ***|\n"), std::string::npos);
    EXPECT_NE(text.find("\ncur: *|\n"), std::string::npos);
    // Three double arrays and one curve record make four stars; a fifth would mean that the
    // function record was shown.
    EXPECT_EQ(std::count(text.begin(), text.end(), '*'), 4);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
}

TEST_F(StackTest, ArraysOfRecords) {
    Curve **curves = S_getcu1(3, 1, &stack);
    ASSERT_NE(curves, nullptr);
    // S_getcu1 creates bare records without polygon or knots, and U_iscurn reports 1 for each of
    // the four.
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(U_iscurn(curves[i]), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_CU2), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_CUR), 4);

    // Here the records come with storage: three curves for highest index 2, with sizes that agree,
    // 8 = 4 + 3 + 1.
    Curve **made = S_getcu2(4, 3, 8, 2, &stack);
    ASSERT_NE(made, nullptr);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(made[i]->pol->n, 4);
        EXPECT_EQ(made[i]->p, 3);
        EXPECT_EQ(made[i]->knt->m, 8);
    }
}

// Every heap request of every allocator, failing in turn: null, error 15
// under the allocator that failed, nothing leaked (the sanitizer build
// checks), nothing recorded half way for the direct allocators.
TEST(StackFailure, EveryHeapRequestOfEveryAllocator) {
    // A call returns true when it got null. The names are separated by spaces, because a composite
    // allocator may fail in any of the allocators it relies on and the error then carries that
    // one's name.
    struct Case {
        const char *what;
        bool (*call)(AllocationStack *);
        const char *names;  // reporting names allowed
    } cases[] = {
        {"r1d", [](AllocationStack *s) { return !S_getr1d(4, s); }, "S_GETR1D"},
        {"c2d", [](AllocationStack *s) { return !S_getc2d(3, 2, s); }, "S_GETC2D"},
        {"i2p", [](AllocationStack *s) { return !S_geti2p(3, 2, s); }, "S_GETI2P"},
        {"r3d", [](AllocationStack *s) { return !S_getr3d(2, 2, 2, s); }, "S_GETR3D"},
        {"r4d", [](AllocationStack *s) { return !S_getr4d(1, 2, 2, 1, s); }, "S_GETR4D"},
        {"p2v", [](AllocationStack *s) {
             long lengths[2] = {2, 3};
             return !S_getp2v(1, lengths, s);
         }, "S_GETP2V"},
        {"cur", [](AllocationStack *s) { return !S_getcur(3, 2, 6, s); },
         "S_GETPOS S_GETC1D S_GETKNS S_GETR1D S_GETCUS"},
        {"sur", [](AllocationStack *s) { return !S_getsur(2, 2, 1, 1, 4, 4, s); },
         "S_GETNES S_GETC2D S_GETKNS S_GETR1D S_GETSUS"},
        {"sfn", [](AllocationStack *s) { return !S_getsfn(2, 2, 1, 1, 4, 4, s); },
         "S_GETSVL S_GETR2D S_GETKNS S_GETR1D S_GETSFS"},
        {"cu1", [](AllocationStack *s) { return !S_getcu1(2, 1, s); }, "S_GETCU1 S_GETCUS"},
        {"cu2", [](AllocationStack *s) { return !S_getcu2(2, 1, 4, 2, s); },
         "S_GETCU2 S_GETPOS S_GETC1D S_GETKNS S_GETR1D S_GETCUS"},
        {"kn2", [](AllocationStack *s) { return !S_getkn2(4, 2, s); }, "S_GETKN2 S_GETKNS S_GETR1D"},
        {"cf2", [](AllocationStack *s) { return !S_getcf2(2, 1, 4, 1, s); },
         "S_GETCF2 S_GETCVL S_GETR1D S_GETKNS S_GETCFS"},
        {"su3", [](AllocationStack *s) { return !S_getsu3(1, 1, 1, 1, 3, 3, 1, 1, s); },
         "S_GETSU3 S_GETNES S_GETC2D S_GETKNS S_GETR1D S_GETSUS"},
        {"sf3", [](AllocationStack *s) { return !S_getsf3(1, 1, 1, 1, 3, 3, 1, 0, s); },
         "S_GETSF3 S_GETSVL S_GETR2D S_GETKNS S_GETR1D S_GETSFS"},
        {"cpm", [](AllocationStack *s) {
             // The same rows serve for all four coordinate arguments, since the test looks at the
             // failure and not at the values.
             double r0[2] = {1, 2}, r1[2] = {3, 4};
             double *rows[2] = {r0, r1};
             return !S_getcpm(rows, rows, rows, rows, 1, 1, s);
         }, "S_GETC2D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Spaces around both the list and the reported name make the search match whole names. A
        // cleared error name, a single space, then becomes three spaces and matches nothing.
        const std::string allowed = std::string(" ") + c.names + " ";
        long points = kwtest::for_each_heap_failure(c.call, [&](long) {
            EXPECT_NE(allowed.find(std::string(" ") + NERR.name + " "), std::string::npos)
                << NERR.name;
        });
        // The checks in the callback run for failures that really occur, so a lower bound on the
        // count keeps a case from passing without having tested any.
        EXPECT_GE(points, 2);
    }
}

TEST(StackFailure, DirectAllocatorRecordsNothingOnFailure) {
    AllocationStack s;
    N_inurbs(&s);
    // Fails the first to the fourth heap request in turn. This relies on S_getr2d making at least
    // four requests; with fewer, the call for k = 4 would succeed and the null check would fail.
    for (long k = 1; k <= 4; ++k) {
        knotwork::detail::set_heap_failure(k);
        EXPECT_EQ(S_getr2d(2, 2, &s), nullptr);
        knotwork::detail::set_heap_failure(0);
        // Whatever was obtained before the failing request must have been undone, so every list
        // head is still null, and the next round starts from an empty stack.
        for (int list = 0; list < KW_STACK_LISTS; ++list) EXPECT_EQ(s.head[list], nullptr);
    }
    N_enurbs(&s);
}

}  // namespace
