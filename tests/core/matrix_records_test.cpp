// Matrix records of the four element types: row lengths by storage kind and
// band width, banded offsets, the empty form and the empty test, the field
// readers, and allocation failures of both allocators.
#include <gtest/gtest.h>

#include <cstring>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/matrix_families.h"
#include "support/stack_test.h"

namespace {

using kwtest::list_length;
using kwtest::MatrixFamily;

template <class Matrix>
class MatrixRecords : public ::testing::Test {};
TYPED_TEST_SUITE(MatrixRecords, kwtest::MatrixTypes);

// A record whose every field differs from anything an allocator writes.
template <class Matrix>
Matrix sentinel() {
    Matrix x;
    x.n = 77;
    x.m = 88;
    x.rows = nullptr;
    x.kind = 2;
    x.bw = 99;
    return x;
}

template <class Matrix>
bool same_fields(const Matrix &a, const Matrix &b) {
    return a.n == b.n && a.m == b.m && a.rows == b.rows && a.kind == b.kind && a.bw == b.bw;
}

struct LayoutCase {
    MatrixStorageKind kind;
    long m;
    long bw;
    long matrix_entries;  // row length given by M_get...
    long record_entries;  // row length given by S_get...
};

const LayoutCase kLayouts[] = {
    {KW_MATRIX_BANDED, 9, 5, 5, 5},   // band of 5 around the diagonal
    {KW_MATRIX_BANDED, 9, 7, 7, 7},
    {KW_MATRIX_BANDED, 4, 1, 2, 1},   // a band width of 1: two entries, one
    {KW_MATRIX_BANDED, 2, 9, 9, 9},   // the band may be wider than a row
    {KW_MATRIX_FULL, 6, 3, 7, 7},     // full rows whatever the band width
    {KW_MATRIX_LOWER, 6, 6, 7, 7},
    {KW_MATRIX_UPPER, 6, 0, 7, 7},
    {9, 6, 3, 7, 7},                  // unknown kinds are stored as full rows
};

constexpr long kRows = 4;

TYPED_TEST(MatrixRecords, RowLengthsFollowKindAndBandWidth) {
    using F = MatrixFamily<TypeParam>;
    for (const LayoutCase &c : kLayouts) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " m " << c.m << " bw " << c.bw);
        AllocationStack stack;
        N_inurbs(&stack);

        TypeParam a = sentinel<TypeParam>();
        ASSERT_EQ(F::get(&a, kRows, c.m, c.kind, c.bw, &stack), 0);
        EXPECT_EQ(a.n, kRows);
        EXPECT_EQ(a.m, c.m);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.bw, c.bw);
        ASSERT_NE(a.rows, nullptr);
        // Rows lie in one block, row after row: the stride is the row length.
        for (long i = 0; i < kRows; ++i) EXPECT_EQ(a.rows[i + 1] - a.rows[i], c.matrix_entries);
        EXPECT_TRUE(kwtest::rows_hold(&a, kRows, c.matrix_entries));
        // The rows are recorded on the stack, the caller's record is not.
        EXPECT_EQ(list_length(stack, F::element_list), 1);
        EXPECT_EQ(list_length(stack, F::row_list), 1);
        EXPECT_EQ(list_length(stack, F::record_list), 0);

        TypeParam *b = F::record(kRows, c.m, c.kind, c.bw, &stack);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->n, kRows);
        EXPECT_EQ(b->m, c.m);
        EXPECT_EQ(b->kind, c.kind);
        EXPECT_EQ(b->bw, c.bw);
        for (long i = 0; i < kRows; ++i) EXPECT_EQ(b->rows[i + 1] - b->rows[i], c.record_entries);
        EXPECT_TRUE(kwtest::rows_hold(b, kRows, c.record_entries));
        ASSERT_EQ(list_length(stack, F::record_list), 1);
        EXPECT_EQ(stack.head[F::record_list]->block, static_cast<void *>(b));
        EXPECT_EQ(list_length(stack, F::element_list), 2);
        EXPECT_EQ(list_length(stack, F::row_list), 2);

        N_enurbs(&stack);
    }
}

// Band storage with bw = 5 (h = 2): entry (i, j) sits at offset 2 + j - i of
// row i. Every in-band entry of a 10 x 10 matrix must land inside the block
// of 10 rows of 5 entries, at its own place.
TEST(BandedStorage, InBandEntriesHaveDistinctPlacesInsideTheRows) {
    AllocationStack stack;
    N_inurbs(&stack);
    RealMatrix a;
    M_inirma(&a);
    ASSERT_EQ(M_getrma(&a, 9, 9, KW_MATRIX_BANDED, 5, &stack), 0);
    const long h = a.bw / 2;
    ASSERT_EQ(h, 2);
    EXPECT_EQ(&a.rows[4][h + 6 - 4], &a.rows[4][4]);  // entry (4, 6)
    EXPECT_EQ(&a.rows[0][h + 0 - 0], &a.rows[0][2]);  // entry (0, 0)

    double *block = a.rows[0];
    bool used[50] = {};
    for (long i = 0; i <= 9; ++i) {
        for (long j = (i - h > 0 ? i - h : 0); j <= (i + h < 9 ? i + h : 9); ++j) {
            double *at = &a.rows[i][h + j - i];
            const long offset = static_cast<long>(at - block);
            ASSERT_GE(offset, 0);
            ASSERT_LT(offset, 50);
            EXPECT_FALSE(used[offset]) << "entry (" << i << ", " << j << ")";
            used[offset] = true;
            *at = 10.0 * i + j;
        }
    }
    // The tridiagonal core reads back: A(i, i-1), A(i, i), A(i, i+1).
    for (long i = 1; i < 9; ++i) {
        EXPECT_EQ(a.rows[i][h - 1], 10.0 * i + (i - 1));
        EXPECT_EQ(a.rows[i][h], 11.0 * i);
        EXPECT_EQ(a.rows[i][h + 1], 10.0 * i + (i + 1));
    }
    N_enurbs(&stack);
}

TYPED_TEST(MatrixRecords, EmptyFormKeepsTheKindAndCountsAsEmpty) {
    using F = MatrixFamily<TypeParam>;
    typename F::Element cell[1];
    typename F::Element *rows[1] = {cell};
    TypeParam a;
    F::make(&a, 3, 3, rows, KW_MATRIX_BANDED, 3);
    ASSERT_EQ(F::is_empty(&a), 0);
    F::empty(&a);
    EXPECT_EQ(a.n, -1);
    EXPECT_EQ(a.m, -1);
    EXPECT_EQ(a.rows, nullptr);
    EXPECT_EQ(a.bw, 0);
    EXPECT_EQ(a.kind, KW_MATRIX_BANDED);
    EXPECT_EQ(F::is_empty(&a), 1);
}

TYPED_TEST(MatrixRecords, EmptyTestNeedsSizesRowsAndAPositiveBandWidth) {
    using F = MatrixFamily<TypeParam>;
    typename F::Element cell[1];
    typename F::Element *rows[1] = {cell};
    struct Case {
        long n, m;
        bool with_rows;
        MatrixStorageKind kind;
        long bw;
        long empty;
    };
    const Case cases[] = {
        {3, 3, true, KW_MATRIX_FULL, 3, 0},    // a full 4 x 4 with bw 3
        {3, 3, true, KW_MATRIX_FULL, 0, 1},    // the same with bw 0
        {3, 3, true, KW_MATRIX_FULL, -1, 1},
        {0, 0, true, KW_MATRIX_FULL, 1, 0},    // one entry
        {-1, 3, true, KW_MATRIX_FULL, 3, 1},
        {3, -1, true, KW_MATRIX_FULL, 3, 1},
        {3, 3, false, KW_MATRIX_FULL, 3, 1},
        {3, 3, true, KW_MATRIX_BANDED, 3, 0},
        {3, 3, true, KW_MATRIX_BANDED, 0, 1},
        {3, 3, true, 42, 3, 0},                // the kind plays no part
    };
    E_seterr(11, "BEFORE");
    for (const Case &c : cases) {
        TypeParam a;
        F::make(&a, c.n, c.m, c.with_rows ? rows : nullptr, c.kind, c.bw);
        EXPECT_EQ(F::is_empty(&a), c.empty)
            << "n " << c.n << " m " << c.m << " rows " << c.with_rows << " bw " << c.bw;
    }
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "BEFORE");
    E_clrerr();
}

TYPED_TEST(MatrixRecords, ReadersGiveTheFieldsAndDefineRelabelsInsideTheRows) {
    using F = MatrixFamily<TypeParam>;
    typename F::Element cells[12];
    typename F::Element *rows[3] = {cells, cells + 4, cells + 8};
    TypeParam a;
    F::make(&a, 2, 3, rows, KW_MATRIX_UPPER, 3);

    long n = 0, m = 0, bw = 0;
    typename F::Element **r = nullptr;
    MatrixStorageKind kind = -5;
    F::split(&a, &n, &m, &r, &kind, &bw);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(r, rows);
    EXPECT_EQ(kind, KW_MATRIX_UPPER);
    EXPECT_EQ(bw, 3);

    F::define(&a, 1, 1, KW_MATRIX_BANDED, 1);
    F::indices(&a, &n, &m);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(a.kind, KW_MATRIX_BANDED);
    EXPECT_EQ(a.bw, 1);
    r = nullptr;
    F::row_pointer(&a, &r);
    EXPECT_EQ(r, rows);  // the rows stay where they were
}

TYPED_TEST(MatrixRecords, RowAllocationFailureLeavesTheRecordAndLeaksNothing) {
    using F = MatrixFamily<TypeParam>;
    for (MatrixStorageKind kind : {KW_MATRIX_FULL, KW_MATRIX_BANDED}) {
        const long exercised = kwtest::for_each_heap_failure(
            [&](AllocationStack *stack) {
                TypeParam a = sentinel<TypeParam>();
                const short status = F::get(&a, 5, 5, kind, 3, stack);
                if (status != 0) {
                    EXPECT_TRUE(same_fields(a, sentinel<TypeParam>()));
                    EXPECT_STREQ(NERR.name, F::rows_name);
                }
                return status != 0;
            });
        EXPECT_GT(exercised, 0);
    }
}

TYPED_TEST(MatrixRecords, RecordAllocationFailureNamesTheFailingAllocator) {
    using F = MatrixFamily<TypeParam>;
    // Heap requests of the rows alone, so that the later requests are known
    // to be the record and its node.
    AllocationStack probe;
    N_inurbs(&probe);
    knotwork::detail::set_heap_failure(0);
    TypeParam tmp;
    ASSERT_EQ(F::get(&tmp, 3, 3, KW_MATRIX_BANDED, 3, &probe), 0);
    const long row_requests = knotwork::detail::heap_requests();
    N_enurbs(&probe);

    long k = 0;
    const long exercised = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        ++k;
        TypeParam *b = F::record(3, 3, KW_MATRIX_BANDED, 3, stack);
        if (b) return false;
        if (k <= row_requests) {
            EXPECT_STREQ(NERR.name, F::rows_name) << "k=" << k;
        } else {
            EXPECT_STREQ(NERR.name, F::record_name) << "k=" << k;
            // The rows were recorded before and stay on the stack; the
            // record list stays empty.
            EXPECT_EQ(list_length(*stack, F::row_list), 1);
            EXPECT_EQ(list_length(*stack, F::element_list), 1);
            EXPECT_EQ(list_length(*stack, F::record_list), 0);
        }
        return true;
    });
    EXPECT_EQ(exercised, row_requests + 2);  // the record and its node
}

TYPED_TEST(MatrixRecords, ImpossibleSizesFailWithoutTouchingTheRecord) {
    using F = MatrixFamily<TypeParam>;
    AllocationStack stack;
    N_inurbs(&stack);
    struct Case {
        long n, m;
        MatrixStorageKind kind;
        long bw;
    };
    const Case cases[] = {
        {-2, 3, KW_MATRIX_FULL, 3},
        {3, -2, KW_MATRIX_FULL, 3},
        {3, 3, KW_MATRIX_BANDED, -1},          // a band of -1 entries
        {1L << 40, 1L << 40, KW_MATRIX_FULL, 1},  // element count beyond memory
    };
    for (const Case &c : cases) {
        E_clrerr();
        TypeParam a = sentinel<TypeParam>();
        EXPECT_EQ(F::get(&a, c.n, c.m, c.kind, c.bw, &stack), 1);
        EXPECT_EQ(NERR.code, 15);
        EXPECT_TRUE(same_fields(a, sentinel<TypeParam>()));
        E_clrerr();
        EXPECT_EQ(F::record(c.n, c.m, c.kind, c.bw, &stack), nullptr);
        EXPECT_EQ(NERR.code, 15);
    }
    for (int list = 0; list < KW_STACK_LISTS; ++list) EXPECT_EQ(stack.head[list], nullptr);
    N_enurbs(&stack);
}

}  // namespace
