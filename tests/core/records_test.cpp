// Records: empty forms, builders over caller arrays, power forms, storage
// allocation and sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

// Inherits `stack`, which the tests of this suite hand to the calls that need storage. gtest
// constructs a new fixture object for each test.
class RecordTest : public kwtest::StackTest {};

// For each kind of record the same path is taken: set empty, give it storage, then spoil one field
// to show that this field alone makes the predicate report empty.
TEST_F(RecordTest, EmptyFormsAndEmptinessPredicates) {
    Curve c;
    U_inicur(&c);
    EXPECT_EQ(c.pol, nullptr);
    EXPECT_EQ(c.p, -1);
    EXPECT_EQ(U_iscurn(&c), 1);
    // Sizes are highest indices, not counts: n 4 with degree 3 needs m = 4 + 3 + 1 = 8, that is 5
    // points and 9 knots.
    ASSERT_EQ(U_getcur(&c, 4, 3, 8, &stack), 0);
    EXPECT_EQ(U_iscurn(&c), 0);
    EXPECT_EQ(c.pol->n, 4);
    EXPECT_EQ(c.knt->m, 8);
    c.p = -1;  // a degree of -1 alone makes the record empty again
    EXPECT_EQ(U_iscurn(&c), 1);

    Surface s;
    U_inisur(&s);
    EXPECT_EQ(U_issurn(&s), 1);
    ASSERT_EQ(U_getsur(&s, 2, 3, 1, 2, 4, 6, &stack), 0);
    EXPECT_EQ(U_issurn(&s), 0);
    s.q = -1;
    EXPECT_EQ(U_issurn(&s), 1);
    // The degree is restored first, so the null knot vector is the only possible cause of the next
    // result.
    s.q = 2;
    s.vknt = nullptr;
    EXPECT_EQ(U_issurn(&s), 1);

    CurveFunction f;
    U_inicfn(&f);
    EXPECT_EQ(U_iscfnn(&f), 1);
    ASSERT_EQ(U_getcfn(&f, 3, 2, 6, &stack), 0);
    EXPECT_EQ(U_iscfnn(&f), 0);

    SurfaceFunction g;
    U_inisfn(&g);
    EXPECT_EQ(U_issfnn(&g), 1);
    ASSERT_EQ(U_getsfn(&g, 2, 2, 1, 1, 4, 4, &stack), 0);
    EXPECT_EQ(U_issfnn(&g), 0);
    g.svl = nullptr;
    EXPECT_EQ(U_issfnn(&g), 1);

    ClosestPointCache cache;
    // The non-zero fill makes sure the -1 and nullptr values below were written by U_inigcp and
    // were not there by chance.
    std::memset(&cache, 0x5a, sizeof cache);
    U_inigcp(&cache);
    EXPECT_EQ(cache.spans, -1);
    EXPECT_EQ(cache.samples, -1);
    EXPECT_EQ(cache.boxes, nullptr);
    EXPECT_EQ(cache.filled, nullptr);
}

TEST_F(RecordTest, BuildersShareTheCallersArrays) {
    ControlPoint P[3] = {{0, 0, 0, KW_ABSENT_W}, {1, 1, 0, KW_ABSENT_W}, {2, 0, 0, KW_ABSENT_W}};
    double U[6] = {0, 0, 0, 1, 1, 1};
    Curve c;
    ASSERT_EQ(U_makcu2(&c, P, 2, 2, U, 5, &stack), 0);
    EXPECT_EQ(c.pol->Pw, P);
    EXPECT_EQ(c.knt->U, U);
    // Written through the caller's own array; a builder that copied the knots would still show 1
    // in the record.
    U[3] = 2;  // the curve sees the change
    EXPECT_EQ(c.knt->U[3], 2);
    // From here on the curve's parts must not be read, so the remaining checks go through the
    // local arrays P and U.
    N_enurbs(&stack);  // releases the part records, not the caller's arrays
    EXPECT_EQ(U[3], 2);
    EXPECT_EQ(P[1].wy, 1);
}

// The inputs mix an absent z with a present one and use weights other than 1, so a builder that
// multiplied or divided by the weight would change the stored numbers.
TEST_F(RecordTest, CoordinateBuildersStoreValuesAsGiven) {
    double wx[2] = {2, 4}, wy[2] = {6, 8}, wz[2] = {KW_ABSENT_Z, 1}, w[2] = {2, 0.5};
    double U[4] = {0, 0, 1, 1};
    Curve c;
    ASSERT_EQ(U_makcu3(&c, wx, wy, wz, w, 1, 1, U, 3, &stack), 0);
    EXPECT_EQ(c.pol->Pw[0].wx, 2);
    EXPECT_EQ(c.pol->Pw[0].wz, KW_ABSENT_Z);
    EXPECT_EQ(c.pol->Pw[1].w, 0.5);
    EXPECT_EQ(c.knt->U, U);

    double r0[2] = {1, 2}, r1[2] = {3, 4};
    // One row table serves as all four coordinates, so each field of Pw[i][j] must equal
    // rows[i][j]; Pw[1][0] reads r1[0] = 3.
    double *rows[2] = {r0, r1};
    ControlNet net;
    ASSERT_EQ(U_maknt2(&net, rows, rows, rows, rows, 1, 1, &stack), 0);
    EXPECT_EQ(net.Pw[1][0].wx, 3);
    EXPECT_EQ(net.Pw[1][1].w, 4);
}

TEST_F(RecordTest, PowerForms) {
    ControlPoint A[3] = {};
    Curve c;
    // In power form the degree equals the highest coefficient index, and the knot vector holds
    // just the two ends of the parameter interval, hence m = 1.
    ASSERT_EQ(U_makcpl(&c, A, 2, 1.0, 3.0, &stack), 0);
    EXPECT_EQ(c.pol->n, 2);
    EXPECT_EQ(c.p, 2);
    EXPECT_EQ(c.knt->m, 1);
    EXPECT_EQ(c.knt->U[0], 1.0);
    EXPECT_EQ(c.knt->U[1], 3.0);

    ControlPoint row0[3] = {}, row1[3] = {};
    ControlPoint *rows[2] = {row0, row1};
    Surface s;
    // The degrees follow from the highest indices 1 and 2. The last four numbers are the u
    // interval 0 to 1 and then the v interval 2 to 5.
    ASSERT_EQ(U_makspl(&s, rows, 1, 2, 0, 1, 2, 5, &stack), 0);
    EXPECT_EQ(s.net->n, 1);
    EXPECT_EQ(s.net->m, 2);
    EXPECT_EQ(s.p, 1);
    EXPECT_EQ(s.q, 2);
    EXPECT_EQ(s.vknt->U[1], 5.0);
}

TEST_F(RecordTest, SizesShrinkInsideTheStorage) {
    Curve c;
    ASSERT_EQ(U_getcur(&c, 4, 3, 8, &stack), 0);
    EXPECT_EQ(E_cursto(&c, 4, 8, "TEST"), 0);
    // One index above the held n of 4 is enough for a refusal, which also sets the error code.
    EXPECT_EQ(E_cursto(&c, 5, 8, "TEST"), 1);
    EXPECT_EQ(NERR.code, 9);
    ControlPoint *storage = c.pol->Pw;
    // Only the labels shrink; the point array stays where it is, as the pointer comparison shows.
    U_defcur(&c, 2, 1, 4);
    EXPECT_EQ(c.pol->Pw, storage);
    EXPECT_EQ(c.p, 1);
    EXPECT_EQ(E_cursto(&c, 3, 4, "TEST"), 1);  // compared against the smaller size

    Surface s;
    ASSERT_EQ(U_getsur(&s, 3, 3, 2, 2, 6, 6, &stack), 0);
    U_defsur(&s, 2, 1, 1, 1, 4, 3);
    EXPECT_EQ(s.net->m, 1);
    EXPECT_EQ(s.vknt->m, 3);
    KnotVector k;
    // No knot array is needed because only the label m is changed and read.
    U_makknt(&k, nullptr, 9);
    U_defknt(&k, 4);
    EXPECT_EQ(k.m, 4);
}

// Each table entry starts from an empty record and returns true only if the call reports failure
// and the record still looks empty. The helper repeats it with different heap requests failing.
TEST(RecordFailure, BuildersLeaveTheRecordOnFailure) {
    struct Case {
        const char *what;
        // The lambdas capture nothing, so they convert to this plain function pointer and fit in
        // one table.
        bool (*call)(AllocationStack *);
    } cases[] = {
        {"U_getcur", [](AllocationStack *s) {
             Curve c;
             U_inicur(&c);
             bool failed = U_getcur(&c, 3, 2, 6, s) == 1;
             return failed && c.pol == nullptr && c.p == -1;
         }},
        {"U_getsur", [](AllocationStack *s) {
             Surface c;
             U_inisur(&c);
             bool failed = U_getsur(&c, 2, 2, 1, 1, 4, 4, s) == 1;
             return failed && U_issurn(&c) == 1 && c.p == -1;
         }},
        {"U_getsfn", [](AllocationStack *s) {
             SurfaceFunction f;
             U_inisfn(&f);
             return U_getsfn(&f, 2, 2, 1, 1, 4, 4, s) == 1 && f.svl == nullptr;
         }},
        {"U_makcu2", [](AllocationStack *s) {
             Curve c;
             U_inicur(&c);
             ControlPoint P[2] = {};
             double U[4] = {0, 0, 1, 1};
             return U_makcu2(&c, P, 1, 1, U, 3, s) == 1 && c.pol == nullptr;
         }},
        {"U_makspl", [](AllocationStack *s) {
             Surface c;
             U_inisur(&c);
             ControlPoint r[2] = {};
             ControlPoint *rows[1] = {r};
             // A highest row index of 0 gives a net with a single row of two points.
             return U_makspl(&c, rows, 0, 1, 0, 1, 0, 1, s) == 1 && c.net == nullptr;
         }},
        {"U_maksu3", [](AllocationStack *s) {
             Surface c;
             U_inisur(&c);
             double r[2] = {1, 1};
             // Rows and coordinates may all share one array, since only the failure path matters
             // here.
             double *rows[2] = {r, r};
             double U[4] = {0, 0, 1, 1};
             return U_maksu3(&c, rows, rows, rows, rows, 1, 1, 1, 1, U, U, 3, 3, s) == 1 &&
                    c.net == nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kwtest::for_each_heap_failure(c.call);
    }
}

}  // namespace
