// Preparation of result records: empty records get storage on the caller's
// stack, large-enough ones are relabelled in place, too-small ones are
// refused with error 9 under the producing routine's name; matrices also
// refuse rows too short for the new storage kind and band width.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/matrix_families.h"
#include "support/stack_test.h"

namespace {

using kwtest::list_length;
using kwtest::MatrixFamily;

// Passed as the name of the producing routine. A refusal must report this very name, which tells
// it apart from failures reported under an allocator's own name.
constexpr const char *kCaller = "N_PRODUCER";

class ResultPreparation : public kwtest::StackTest {};

// Checks both halves of a refusal: the code for insufficient storage and the name handed in by the
// caller.
void expect_storage_error() {
    EXPECT_EQ(NERR.code, 9);
    EXPECT_STREQ(NERR.name, kCaller);
}

// Compares the text, not the pointer, because NERR.name may be any of several allocator names
// depending on which request failed.
bool name_is_one_of(std::initializer_list<const char *> names) {
    for (const char *name : names)
        if (std::strcmp(NERR.name, name) == 0) return true;
    return false;
}

// ---- curves --------------------------------------------------------------

TEST_F(ResultPreparation, EmptyCurveGetsItsStorageOnTheCallersStack) {
    Curve c;
    U_inicur(&c);
    // The degree lies between the two sizes: n 3, p 2, and m = 3 + 2 + 1 = 6.
    ASSERT_EQ(U_curchk(&c, 3, 2, 6, kCaller, &stack), 0);
    ASSERT_NE(c.pol, nullptr);
    ASSERT_NE(c.knt, nullptr);
    EXPECT_EQ(c.pol->n, 3);
    EXPECT_EQ(c.p, 2);
    EXPECT_EQ(c.knt->m, 6);
    // 4 control points and 7 knots, all writable (the sanitizer build checks).
    for (int i = 0; i <= 3; ++i) c.pol->Pw[i] = ControlPoint{1.0 * i, 0.0, 0.0, 1.0};
    for (int i = 0; i <= 6; ++i) c.knt->U[i] = i;
    // One entry on each of four lists: the polygon record and its points, the knot vector record
    // and its knots.
    EXPECT_EQ(list_length(stack, KW_LIST_POL), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_C1D), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_KNT), 1);
    EXPECT_EQ(list_length(stack, KW_LIST_R1D), 1);
    EXPECT_EQ(NERR.code, 0);
}

TEST_F(ResultPreparation, LargeEnoughCurveIsRelabelledAndComparedByItsLogicalSizes) {
    Curve c;
    U_inicur(&c);
    ASSERT_EQ(U_getcur(&c, 5, 2, 9, &stack), 0);
    // A shallow copy: it keeps the old part pointers for comparison, but sizes read through it
    // would change along with the curve.
    const Curve before = c;
    ControlPoint *points = c.pol->Pw;
    double *knots = c.knt->U;

    // The degree goes up from 2 to 3 and is still accepted, because only n and m are measured
    // against what is held: 3 against 5 and 7 against 9.
    ASSERT_EQ(U_curchk(&c, 3, 3, 7, kCaller, &stack), 0);
    EXPECT_EQ(c.pol, before.pol);
    EXPECT_EQ(c.knt, before.knt);
    EXPECT_EQ(c.pol->Pw, points);
    EXPECT_EQ(c.knt->U, knots);
    EXPECT_EQ(c.pol->n, 3);
    EXPECT_EQ(c.p, 3);
    EXPECT_EQ(c.knt->m, 7);
    EXPECT_EQ(list_length(stack, KW_LIST_POL), 1);  // nothing new allocated

    // The storage still holds 6 points and 10 knots, but only the logical
    // sizes count now.
    EXPECT_EQ(U_curchk(&c, 5, 3, 9, kCaller, &stack), 1);
    expect_storage_error();
    EXPECT_EQ(c.pol->n, 3);
    EXPECT_EQ(c.p, 3);
    EXPECT_EQ(c.knt->m, 7);
}

TEST_F(ResultPreparation, TooSmallCurveIsRefusedUnderTheCallersName) {
    struct Case {
        long n, m;
    };
    // The curve holds n 3 and m 6. The cases exceed n alone, then m alone, then both, so that
    // neither comparison can stand in for the other.
    for (Case want : {Case{4, 6}, Case{3, 7}, Case{4, 7}}) {
        Curve c;
        U_inicur(&c);
        ASSERT_EQ(U_getcur(&c, 3, 2, 6, &stack), 0);
        // Clears the error of the previous round, so that the check below sees only what this call
        // reports.
        E_clrerr();
        // Degree 1 differs from the held 2, so finding 2 afterwards shows that the refusal came
        // before any field was written.
        EXPECT_EQ(U_curchk(&c, want.n, 1, want.m, kCaller, &stack), 1);
        expect_storage_error();
        EXPECT_EQ(c.pol->n, 3);
        EXPECT_EQ(c.p, 2);
        EXPECT_EQ(c.knt->m, 6);
    }
}

TEST_F(ResultPreparation, CurveOfDegreeMinusOneCountsAsEmptyAndGetsNewParts) {
    Curve c;
    U_inicur(&c);
    ASSERT_EQ(U_getcur(&c, 5, 2, 9, &stack), 0);
    ControlPolygon *old_polygon = c.pol;
    KnotVector *old_knots = c.knt;
    // The parts are still attached, yet the degree alone decides that the record is empty, so the
    // call allocates instead of reusing them.
    c.p = -1;
    ASSERT_EQ(U_curchk(&c, 3, 2, 6, kCaller, &stack), 0);
    EXPECT_NE(c.pol, old_polygon);
    EXPECT_NE(c.knt, old_knots);
    EXPECT_EQ(c.pol->n, 3);
    EXPECT_EQ(c.p, 2);
    EXPECT_EQ(c.knt->m, 6);
    // The old parts are not released: both sets stay on the stack.
    EXPECT_EQ(list_length(stack, KW_LIST_POL), 2);
    EXPECT_EQ(list_length(stack, KW_LIST_KNT), 2);
    // The old polygon can still be read through the saved pointer and was not relabelled. It stays
    // on the stack beside its replacement.
    EXPECT_EQ(old_polygon->n, 5);
}

// ---- surfaces and functions ------------------------------------------------

// Surfaces and surface functions: a net of entries and two knot vectors.
template <class Record>
struct Bivariate;

template <>
struct Bivariate<Surface> {
    // Function pointers held as constants let one typed test call the routines of either record
    // type under a common name.
    static constexpr auto set_empty = U_inisur;
    static constexpr auto prepare = U_surchk;
    static constexpr int net_list = KW_LIST_NET;
    static const ControlNet *net(const Surface &s) { return s.net; }
    // The value goes into wx under weight 1, so get() reads back the same number that was put in.
    static void put(Surface &s, long i, long j, double v) {
        s.net->Pw[i][j] = ControlPoint{v, 0.0, 0.0, 1.0};
    }
    static double get(const Surface &s, long i, long j) { return s.net->Pw[i][j].wx; }
};

// Coefficients are plain doubles, so put() and get() reach the net entry directly, with no control
// point in between.
template <>
struct Bivariate<SurfaceFunction> {
    static constexpr auto set_empty = U_inisfn;
    static constexpr auto prepare = U_sfnchk;
    static constexpr int net_list = KW_LIST_SVL;
    static const CoefficientNet *net(const SurfaceFunction &f) { return f.svl; }
    static void put(SurfaceFunction &f, long i, long j, double v) { f.svl->f[i][j] = v; }
    static double get(const SurfaceFunction &f, long i, long j) { return f.svl->f[i][j]; }
};

// Makes the shared fixture a template, as typed tests require. Inside them the base is dependent,
// which is why the stack is reached through `this->`.
template <class Record>
class BivariatePreparation : public ResultPreparation {};
using BivariateTypes = ::testing::Types<Surface, SurfaceFunction>;
TYPED_TEST_SUITE(BivariatePreparation, BivariateTypes);

// One record goes through all three outcomes in turn: allocated while empty, refused for each size
// that is too large, then reused with smaller sizes. The order matters, since the reuse lowers the
// labels that the refusals are measured against.
TYPED_TEST(BivariatePreparation, IsAllocatedReusedOrRefusedByEachSize) {
    using B = Bivariate<TypeParam>;
    TypeParam r;
    B::set_empty(&r);
    // The knot sizes follow from 4 + 3 + 1 = 8 in u and 5 + 2 + 1 = 8 in v.
    ASSERT_EQ(B::prepare(&r, 4, 5, 3, 2, 8, 8, kCaller, &this->stack), 0);
    EXPECT_EQ(B::net(r)->n, 4);
    EXPECT_EQ(B::net(r)->m, 5);
    EXPECT_EQ(r.p, 3);
    EXPECT_EQ(r.q, 2);
    EXPECT_EQ(r.uknt->m, 8);
    EXPECT_EQ(r.vknt->m, 8);
    // Writes every entry up to the highest indices, which exercises the full storage and gives
    // each entry its own number for the check after the reuse.
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 5; ++j) B::put(r, i, j, 10.0 * i + j);
    for (long k = 0; k <= 8; ++k) r.uknt->U[k] = r.vknt->U[k] = k;

    struct Sizes {
        long n, m, mu, mv;
    };
    // Each case raises exactly one of the four sizes by one, so a missing comparison would show up
    // as an accepted call.
    for (Sizes bad : {Sizes{5, 5, 8, 8}, Sizes{4, 6, 8, 8}, Sizes{4, 5, 9, 8}, Sizes{4, 5, 8, 9}}) {
        E_clrerr();
        EXPECT_EQ(B::prepare(&r, bad.n, bad.m, 1, 1, bad.mu, bad.mv, kCaller, &this->stack), 1)
            << bad.n << " " << bad.m << " " << bad.mu << " " << bad.mv;
        expect_storage_error();
        EXPECT_EQ(B::net(r)->n, 4);
        EXPECT_EQ(B::net(r)->m, 5);
        EXPECT_EQ(r.p, 3);
        EXPECT_EQ(r.vknt->m, 8);
    }

    const auto *net = B::net(r);
    // No size is larger than the one held, so the record is only relabelled. The sizes are
    // compared one by one; mv 6 is accepted even though 5 + 1 + 1 would be 7.
    ASSERT_EQ(B::prepare(&r, 2, 5, 1, 1, 4, 6, kCaller, &this->stack), 0);
    EXPECT_EQ(B::net(r), net);
    EXPECT_EQ(B::net(r)->n, 2);
    EXPECT_EQ(B::net(r)->m, 5);
    EXPECT_EQ(r.p, 1);
    EXPECT_EQ(r.q, 1);
    EXPECT_EQ(r.uknt->m, 4);
    EXPECT_EQ(r.vknt->m, 6);
    // Entry (2, 5) was filled with 10 * 2 + 5 = 25. Reuse does not clear old contents, so a
    // producer has to write every entry it wants defined.
    EXPECT_EQ(B::get(r, 2, 5), 25.0);  // contents left over
    EXPECT_EQ(list_length(this->stack, B::net_list), 1);
}

TEST_F(ResultPreparation, CurveFunctionIsAllocatedReusedOrRefused) {
    CurveFunction f;
    U_inicfn(&f);
    ASSERT_EQ(U_cfnchk(&f, 4, 2, 7, kCaller, &stack), 0);
    EXPECT_EQ(f.cvl->n, 4);
    EXPECT_EQ(f.p, 2);
    EXPECT_EQ(f.knt->m, 7);
    for (int i = 0; i <= 4; ++i) f.cvl->f[i] = i;

    // First n is one too large, then m in the next call; the other size fits in both, so each
    // comparison is tested by itself.
    EXPECT_EQ(U_cfnchk(&f, 5, 2, 7, kCaller, &stack), 1);
    expect_storage_error();
    E_clrerr();
    EXPECT_EQ(U_cfnchk(&f, 4, 2, 8, kCaller, &stack), 1);
    expect_storage_error();
    EXPECT_EQ(f.cvl->n, 4);

    double *coefficients = f.cvl->f;
    // Degree 0 is a valid degree and does not count as empty: the coefficients stay where they are
    // and only the labels change, with m = 1 + 0 + 1 = 2.
    ASSERT_EQ(U_cfnchk(&f, 1, 0, 2, kCaller, &stack), 0);
    EXPECT_EQ(f.cvl->f, coefficients);
    EXPECT_EQ(f.cvl->n, 1);
    EXPECT_EQ(f.p, 0);
    EXPECT_EQ(f.knt->m, 2);
}

// Runs `prepare` on a fresh empty record with each heap request failing in
// turn: the record must stay empty and NERR must name one of the part
// allocators.
template <class Record, class Prepare>
void expect_failures_leave_record_empty(void (*set_empty)(Record *), long (*is_empty)(Record *),
                                        Prepare prepare,
                                        std::initializer_list<const char *> allocators) {
    const long exercised = kwtest::for_each_heap_failure(
        [&](AllocationStack *stack) {
            // A new record for every round, so that nothing an earlier round stored can influence
            // this one.
            Record record;
            set_empty(&record);
            const short status = prepare(&record, stack);
            // Emptiness is asserted only after a failure, because a round in which all requests
            // succeed leaves a filled record.
            if (status) {
                EXPECT_EQ(is_empty(&record), 1);
            }
            return status != 0;
        },
        [&](long k) {
            EXPECT_TRUE(name_is_one_of(allocators)) << NERR.name << " at k=" << k;
        });
    // Guards against a run in which no request failed and the checks above were skipped.
    EXPECT_GT(exercised, 0);
}

TEST_F(ResultPreparation, AllocationFailureOfAnEmptyRecordLeavesItEmptyAndLeaksNothing) {
    // Each list names the allocators that may fail for that record type: one for each part record
    // and one for each array behind it. The surface and surface function use row-table allocators
    // for their nets, where the curve types use plain arrays.
    expect_failures_leave_record_empty(
        U_inicur, U_iscurn,
        [](Curve *c, AllocationStack *s) { return U_curchk(c, 3, 2, 6, kCaller, s); },
        {"S_GETPOS", "S_GETC1D", "S_GETKNS", "S_GETR1D"});
    expect_failures_leave_record_empty(
        U_inisur, U_issurn,
        [](Surface *f, AllocationStack *s) { return U_surchk(f, 3, 4, 2, 2, 6, 7, kCaller, s); },
        {"S_GETNES", "S_GETC2D", "S_GETKNS", "S_GETR1D"});
    expect_failures_leave_record_empty(
        U_inicfn, U_iscfnn,
        [](CurveFunction *f, AllocationStack *s) { return U_cfnchk(f, 3, 2, 6, kCaller, s); },
        {"S_GETCVL", "S_GETR1D", "S_GETKNS"});
    expect_failures_leave_record_empty(
        U_inisfn, U_issfnn,
        [](SurfaceFunction *f, AllocationStack *s) {
            return U_sfnchk(f, 3, 4, 2, 2, 6, 7, kCaller, s);
        },
        {"S_GETSVL", "S_GETR2D", "S_GETKNS", "S_GETR1D"});
}

// ---- matrices ---------------------------------------------------------------

template <class Matrix>
class MatrixPreparation : public ResultPreparation {};
// Runs every test of this suite once for each matrix type in the list; MatrixFamily supplies the
// matching routines.
TYPED_TEST_SUITE(MatrixPreparation, kwtest::MatrixTypes);

TYPED_TEST(MatrixPreparation, EmptyMatrixGetsRowsOnTheCallersStack) {
    using F = MatrixFamily<TypeParam>;
    TypeParam a;
    F::empty(&a);
    // Sizes are highest indices here as well: n 6 and m 4 mean 7 rows of 5 entries, which is why
    // rows_hold is asked for 5.
    ASSERT_EQ(F::prepare(&a, 6, 4, KW_MATRIX_FULL, 4, kCaller, &this->stack), 0);
    EXPECT_EQ(a.n, 6);
    EXPECT_EQ(a.m, 4);
    EXPECT_EQ(a.kind, KW_MATRIX_FULL);
    EXPECT_EQ(a.bw, 4);
    EXPECT_TRUE(kwtest::rows_hold(&a, 6, 5));
    EXPECT_EQ(list_length(this->stack, F::row_list), 1);

    TypeParam b;
    F::empty(&b);
    ASSERT_EQ(F::prepare(&b, 9, 9, KW_MATRIX_BANDED, 5, kCaller, &this->stack), 0);
    EXPECT_EQ(b.kind, KW_MATRIX_BANDED);
    EXPECT_EQ(b.bw, 5);
    // Adjacent row pointers lie one row length apart. The distance is the band width 5 here, where
    // full storage would need m + 1 = 10.
    EXPECT_EQ(b.rows[1] - b.rows[0], 5);  // the band, not the full row
    EXPECT_TRUE(kwtest::rows_hold(&b, 9, 5));
}

TYPED_TEST(MatrixPreparation, LargeEnoughMatrixIsRelabelledInsideItsRows) {
    using F = MatrixFamily<TypeParam>;
    TypeParam a;
    F::empty(&a);
    ASSERT_EQ(F::get(&a, 9, 9, KW_MATRIX_FULL, 9, &this->stack), 0);
    // Remembered to prove that the later call keeps the row table and does not replace it.
    auto **rows = a.rows;
    ASSERT_EQ(F::prepare(&a, 8, 8, KW_MATRIX_FULL, 8, kCaller, &this->stack), 0);
    EXPECT_EQ(a.n, 8);
    EXPECT_EQ(a.m, 8);
    EXPECT_EQ(a.bw, 8);
    EXPECT_EQ(a.rows, rows);
    EXPECT_EQ(list_length(this->stack, F::row_list), 1);

    // Only the logical sizes count from now on: one more row or column than
    // the matrix now reads is refused, although the rows could take it.
    struct Want {
        long n, m;
    };
    // The matrix now reads 8 by 8. One more row, one more column and both together are each
    // refused.
    for (Want w : {Want{9, 8}, Want{8, 9}, Want{9, 9}}) {
        E_clrerr();
        // The requested band width 3 differs from the held 8, so an unchanged 8 afterwards shows
        // that nothing was relabelled before the refusal.
        EXPECT_EQ(F::prepare(&a, w.n, w.m, KW_MATRIX_FULL, 3, kCaller, &this->stack), 1);
        expect_storage_error();
        EXPECT_EQ(a.n, 8);
        EXPECT_EQ(a.m, 8);
        EXPECT_EQ(a.bw, 8);
    }
}

TYPED_TEST(MatrixPreparation, FullMatrixWithBandWidthZeroCountsAsEmpty) {
    using F = MatrixFamily<TypeParam>;
    TypeParam a;
    F::empty(&a);
    // The rows really are allocated, but a band width of 0 marks the matrix as empty.
    ASSERT_EQ(F::get(&a, 3, 3, KW_MATRIX_FULL, 0, &this->stack), 0);
    auto **rows = a.rows;
    ASSERT_EQ(F::prepare(&a, 3, 3, KW_MATRIX_FULL, 3, kCaller, &this->stack), 0);
    // The old rows would have been large enough, but emptiness is decided first, so new ones are
    // taken. The old block is not released, hence two entries on the row list.
    EXPECT_NE(a.rows, rows);
    EXPECT_EQ(a.bw, 3);
    EXPECT_EQ(list_length(this->stack, F::row_list), 2);
}

// Held layout, requested layout, and whether the held rows can take it.
struct LayoutChange {
    MatrixStorageKind held_kind;
    long held_bw;
    MatrixStorageKind kind;
    long n, m, bw;
    bool fits;
    const char *why;
};

// What counts is the entries per row: a banded layout needs bw of them, the others m + 1. Held
// full or triangular rows have 10 entries, a held band has 5. So a full matrix with m 3 fits a
// band of 5 with its 4 entries, while an upper triangle with m 5 needs 6 and is refused.
const LayoutChange kChanges[] = {
    {KW_MATRIX_FULL, 9, KW_MATRIX_FULL, 9, 9, 9, true, "the same layout"},
    {KW_MATRIX_FULL, 9, KW_MATRIX_LOWER, 9, 9, 9, true, "full rows serve a lower triangle"},
    {KW_MATRIX_LOWER, 9, KW_MATRIX_UPPER, 9, 9, 9, true, "triangles share full rows"},
    {KW_MATRIX_UPPER, 9, KW_MATRIX_FULL, 9, 9, 9, true, "and back to full"},
    {KW_MATRIX_FULL, 9, KW_MATRIX_BANDED, 9, 9, 5, true, "a band inside full rows"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_BANDED, 9, 9, 5, true, "the same band"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_BANDED, 7, 7, 3, true, "a narrower band"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_FULL, 9, 3, 3, true, "full rows of 4 inside a band of 5"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_BANDED, 9, 9, 7, false, "a wider band"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_FULL, 9, 9, 9, false, "full rows of 10 in a band of 5"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_LOWER, 9, 9, 9, false, "a triangle in a band of 5"},
    {KW_MATRIX_BANDED, 5, KW_MATRIX_UPPER, 9, 5, 9, false, "rows of 6 in a band of 5"},
};

TYPED_TEST(MatrixPreparation, ReusedRowsMustHoldTheNewKindAndBandWidth) {
    using F = MatrixFamily<TypeParam>;
    for (const LayoutChange &c : kChanges) {
        SCOPED_TRACE(c.why);
        // Each layout change starts from newly allocated rows, since an accepted case relabels the
        // matrix and would alter what the next one is measured against.
        TypeParam a;
        F::empty(&a);
        ASSERT_EQ(F::get(&a, 9, 9, c.held_kind, c.held_bw, &this->stack), 0);
        // Keeps the row pointer and all labels, which serve as the expected state when the request
        // is refused.
        const TypeParam before = a;
        E_clrerr();
        const short status = F::prepare(&a, c.n, c.m, c.kind, c.bw, kCaller, &this->stack);
        if (c.fits) {
            // Stops here on a refusal, because the checks below rely on the new labels.
            ASSERT_EQ(status, 0);
            EXPECT_EQ(a.rows, before.rows);
            EXPECT_EQ(a.n, c.n);
            EXPECT_EQ(a.m, c.m);
            EXPECT_EQ(a.kind, c.kind);
            EXPECT_EQ(a.bw, c.bw);
            // Every entry the new layout stores is inside the old rows.
            const long entries = c.kind == KW_MATRIX_BANDED ? c.bw : c.m + 1;
            EXPECT_TRUE(kwtest::rows_hold(&a, c.n, entries));
        } else {
            EXPECT_EQ(status, 1);
            expect_storage_error();
            EXPECT_EQ(a.rows, before.rows);
            EXPECT_EQ(a.n, before.n);
            EXPECT_EQ(a.m, before.m);
            EXPECT_EQ(a.kind, before.kind);
            EXPECT_EQ(a.bw, before.bw);
        }
    }
}

TYPED_TEST(MatrixPreparation, AllocationFailureLeavesTheMatrixEmptyAndLeaksNothing) {
    using F = MatrixFamily<TypeParam>;
    const long exercised = kwtest::for_each_heap_failure(
        [](AllocationStack *stack) {
            // Starts empty in every round, so the call has to allocate rows and can run into the
            // failing request.
            TypeParam a;
            F::empty(&a);
            // Rows are the only storage a matrix needs, so a single allocator name is expected,
            // whichever request fails.
            const short status = F::prepare(&a, 4, 4, KW_MATRIX_BANDED, 3, kCaller, stack);
            if (status) {
                EXPECT_EQ(F::is_empty(&a), 1);
                EXPECT_EQ(a.rows, nullptr);
            }
            return status != 0;
        },
        [](long k) { EXPECT_STREQ(NERR.name, F::rows_name) << "k=" << k; });
    // Confirms that at least one failing round took place; otherwise the emptiness checks would
    // have passed without being run.
    EXPECT_GT(exercised, 0);
}

}  // namespace
