// Removal of one surface knot several times within a tolerance: inserted
// copies come out again, a failing pass changes nothing, and bad arguments
// are refused before anything is written.
#include "tools/tool_fixtures.h"

#include <limits>
#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using SurfaceMultipleRemovalTest = ToolTest;

// Direction 1 reads the u knots and any other value the v knots. The field m is the highest index,
// not a count, so the end pointer needs the + 1 or the last knot would be lost.
std::vector<double> knots_along(const Surface *s, short dir) {
    const KnotVector *k = dir == 1 ? s->uknt : s->vknt;
    return std::vector<double>(k->U, k->U + k->m + 1);
}

// Compares the stored coordinates wx, wy, wz and w as they are, without dividing by the weight.
// The size checks must come first because the loops index b by the limits of a. A failed ASSERT
// leaves only this helper, so the calling test carries on.
void expect_near_net(const Surface *a, const Surface *b, double tol) {
    ASSERT_EQ(a->net->n, b->net->n);
    ASSERT_EQ(a->net->m, b->net->m);
    for (long i = 0; i <= a->net->n; ++i)
        for (long j = 0; j <= a->net->m; ++j) {
            const ControlPoint &P = a->net->Pw[i][j];
            const ControlPoint &Q = b->net->Pw[i][j];
            EXPECT_NEAR(P.wx, Q.wx, tol);
            EXPECT_NEAR(P.wy, Q.wy, tol);
            EXPECT_NEAR(P.wz, Q.wz, tol);
            EXPECT_NEAR(P.w, Q.w, tol);
        }
}

TEST_F(SurfaceMultipleRemovalTest, InsertedCopiesComeOutAgain) {
    for (const SurfaceKind &kind : {kSurfaceKinds[0], kSurfaceKinds[2]}) {
        for (short dir : {1, 2}) {
            for (long copies : {1L, 2L, 3L}) {
                SCOPED_TRACE(std::string(kind.label) + " dir " + std::to_string(dir) + " copies " +
                             std::to_string(copies));
                TestSurface base = kind.make();
                // A direction can hold a knot at most as often as its degree, so three copies are
                // skipped where the degree is 2.
                if (copies > (dir == 1 ? base.get()->p : base.get()->q)) continue;
                Stack stack;
                Surface in = copy_on(base.get(), stack);
                const double u = 0.43;
                ASSERT_EQ(N_tooski(&in, u, copies, dir, &in, stack, stack), 0);
                // The start value of -1 is no possible count, so a call that forgets to report its
                // count is noticed.
                long removed = -1;
                Surface out;
                U_inisur(&out);
                // num above the multiplicity is clipped.
                ASSERT_EQ(N_toosrm(&in, u, copies + 2, 1e-9, dir, &removed, &out, stack), 0);
                // The count tells what really came out, not what was asked for: with copies = 2
                // the call requests 4 and must report 2.
                EXPECT_EQ(removed, copies);
                EXPECT_EQ(knots_along(&out, 1), knots_along(base.get(), 1));
                EXPECT_EQ(knots_along(&out, 2), knots_along(base.get(), 2));
                expect_near_net(&out, base.get(), 1e-12);
            }
        }
    }
}

// Five different ways to end with a count of zero. Each is a success, not an error, and the output
// must still become a full copy of the input.
TEST_F(SurfaceMultipleRemovalTest, NothingToRemoveLeavesTheSurface) {
    TestSurface base = uneven_bicubic();
    const auto net = net_of(base.get());
    struct Case {
        const char *label;
        double u;
        long num;
        double tol;
    };
    // The first four rows use a wide tolerance, or one that is not a number, so only the missing
    // knot, the count or the failed comparison can stop the removal. In the last row the knot and
    // the count are fine and the tolerance alone forbids it.
    const Case cases[] = {{"no knot", 0.45, 3, 1.0},
                          {"num 0", 0.3, 0, 1.0},
                          {"num negative", 0.3, -2, 1.0},
                          {"tol not a number", 0.3, 2, std::numeric_limits<double>::quiet_NaN()},
                          {"genuine knot, tiny tol", 0.6, 1, 1e-12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        Surface out;
        U_inisur(&out);
        long removed = -1;
        ASSERT_EQ(N_toosrm(base.get(), c.u, c.num, c.tol, 1, &removed, &out, stack), 0);
        EXPECT_EQ(removed, 0);
        // With nothing removed, the net in the output has to match the input bit for bit, not just
        // within a tolerance.
        EXPECT_TRUE(same_net(&out, net));
        EXPECT_EQ(knots_along(&out, 1), knots_along(base.get(), 1));
        EXPECT_TRUE(same_net(base.get(), net));
    }
}

// The second pass fails only in the last column: the result is exactly the
// surface after the first pass.
TEST_F(SurfaceMultipleRemovalTest, PassFailingInTheLastColumnKeepsTheAcceptedOnes) {
    // The patch starts with rows 0 to 6 and columns 0 to 5. The first insertion of 0.37 is made a
    // real knot by the change below, and the second insertion adds a copy that can be removed
    // exactly.
    TestSurface base = kwtest::bicubic_patch(6, 5);
    Stack stack;
    Surface genuine = copy_on(base.get(), stack);
    const double u = 0.37;
    ASSERT_EQ(N_tooski(&genuine, u, 1, 1, &genuine, stack, stack), 0);
    genuine.net->Pw[4][genuine.net->m].wz += 0.25;  // only the last column keeps u
    Surface in = copy_on(&genuine, stack);
    ASSERT_EQ(N_tooski(&in, u, 1, 1, &in, stack, stack), 0);
    long removed = -1;
    // Two removals are requested in place. The first pass takes the exact copy; the second
    // succeeds in columns 0 to 4 and fails in column 5. A pass that wrote its columns as it went
    // would leave those five changed, so all columns must be accepted before anything is stored.
    ASSERT_EQ(N_toosrm(&in, u, 2, 1e-9, 1, &removed, &in, stack), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(knots_along(&in, 1), knots_along(&genuine, 1));
    expect_near_net(&in, &genuine, 1e-12);
}

TEST_F(SurfaceMultipleRemovalTest, BadArgumentsAreRefused) {
    TestSurface base = uneven_bicubic();
    // A cubic direction with a knot of multiplicity 4.
    std::vector<std::vector<ControlPoint>> rows;
    // Eight rows with degree 3 need 7 + 3 + 1 = 11 as the highest knot index, which matches the
    // twelve u knots given below.
    for (int i = 0; i <= 7; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 3; ++j) row.push_back(kwtest::plain_point(i, j, i * j * 0.1));
        rows.push_back(std::move(row));
    }
    TestSurface full(std::move(rows), 3, 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                     {0, 0, 0, 0, 1, 1, 1, 1});
    struct Case {
        const char *label;
        Surface *s;
        double u;
        short dir;
        long code;
    };
    // The expected codes are 13 for the direction, 6 for a parameter that is not strictly inside
    // the knot range, and 4 for a knot that occurs more often than the degree.
    const Case cases[] = {
        {"direction 3", base.get(), 0.3, 3, 13},  {"direction 0", base.get(), 0.3, 0, 13},
        {"u at the first knot", base.get(), 0.0, 1, 6},
        {"u at the last knot", base.get(), 1.0, 2, 6},
        {"u not a number", base.get(), std::numeric_limits<double>::quiet_NaN(), 1, 6},
        {"multiplicity above the degree", full.get(), 0.5, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto net = net_of(c.s);
        Stack stack;
        Surface out;
        U_inisur(&out);
        // The value -7 differs from every count the routine could report, so finding it again
        // shows that a refused call did not write the count.
        long removed = -7;
        E_clrerr();
        EXPECT_EQ(N_toosrm(c.s, c.u, 2, 1.0, c.dir, &removed, &out, stack), 1);
        expect_error(c.code, "N_TOOSRM");
        EXPECT_EQ(removed, -7);
        EXPECT_EQ(out.net, nullptr);
        EXPECT_TRUE(same_net(c.s, net));
    }
    Stack stack;
    // This output already owns storage, so the routine has to fit the result into it. Its arrays
    // are smaller than the result needs, which must give code 9 instead of a write past their end.
    Surface *small = S_getsur(2, 2, 3, 2, 6, 5, stack);
    long removed = 0;
    E_clrerr();
    EXPECT_EQ(N_toosrm(base.get(), 0.3, 1, 1.0, 1, &removed, small, stack), 1);
    expect_error(9, "N_TOOSRM");
}

// The surface and its snapshot live outside the three lambdas because the first prepares them, the
// second runs the removal and the third inspects them. The snapshot is taken after the insertion,
// so it holds the refined net that a failed in-place call must leave alone.
TEST_F(SurfaceMultipleRemovalTest, HeapFailureLeavesTheInputUnchanged) {
    TestSurface base = rational_bicubic();
    Surface in;
    std::vector<std::vector<ControlPoint>> before;
    for_each_prepared_failure(
        [&](AllocationStack *stack) {
            in = copy_on(base.get(), stack);
            EXPECT_EQ(N_tooski(&in, 0.5, 2, 1, &in, stack, stack), 0);
            before = net_of(&in);
        },
        [&](AllocationStack *stack) {
            long removed = -1;
            return N_toosrm(&in, 0.5, 2, 1e-9, 1, &removed, &in, stack);
        },
        [&](long k, short status) {
            if (status == 0) return;  // a refused basis-maximum search
            EXPECT_EQ(NERR.code, 15) << k;
            EXPECT_TRUE(same_net(&in, before)) << k;
        });
}

}  // namespace
