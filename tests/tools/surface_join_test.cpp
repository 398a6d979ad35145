// Joining two surfaces along a boundary: a cut patch joins back into
// itself, a kink keeps the join knot, ranges chain, degrees are matched, a
// mixed pair becomes rational, and bad pairs are refused untouched.
#include "tools/tool_fixtures.h"

#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using SurfaceJoinTest = ToolTest;

std::vector<double> knots_along(const Surface *s, short dir) {
    const KnotVector *k = dir == 1 ? s->uknt : s->vknt;
    return std::vector<double>(k->U, k->U + k->m + 1);
}

// A bicubic Bezier patch on [0, 1] x [0, 1].
TestSurface bezier_patch() { return kwtest::bicubic_patch(3, 3); }

// The patch cut at 0.4 in direction dir into two records on the stack.
void cut(Surface *s, short dir, Surface *first, Surface *second, AllocationStack *stack) {
    U_inisur(first);
    U_inisur(second);
    ASSERT_EQ(N_toossp(s, 0.4, dir, first, second, stack), 0);
}

TEST_F(SurfaceJoinTest, CutPatchJoinsBackIntoItself) {
    for (short dir : {1, 2}) {
        for (int target = 0; target < 3; ++target) {  // a separate out, out = a, out = b
            SCOPED_TRACE("direction " + std::to_string(dir) + " target " + std::to_string(target));
            TestSurface patch = bezier_patch();
            Stack stack;
            Surface a, b;
            cut(patch.get(), dir, &a, &b, stack);
            const auto net_b = net_of(&b);
            Surface separate;
            U_inisur(&separate);
            Surface *out = target == 0 ? &separate : target == 1 ? &a : &b;
            ASSERT_EQ(N_toojts(&a, &b, dir, 1e-9, out, stack), 0);
            EXPECT_EQ(out->net->n, 3);
            EXPECT_EQ(out->net->m, 3);
            EXPECT_EQ(knots_along(out, 1), knots_along(patch.get(), 1));
            EXPECT_EQ(knots_along(out, 2), knots_along(patch.get(), 2));
            EXPECT_LT(surface_deviation(out, patch.get(), 0, 1, 0, 1), 1e-12);
            if (target == 1) {
                EXPECT_TRUE(same_net(&b, net_b));
            }
        }
    }
}

TEST_F(SurfaceJoinTest, KinkKeepsTheJoinKnot) {
    TestSurface patch = bezier_patch();
    Stack stack;
    Surface a, b;
    cut(patch.get(), 1, &a, &b, stack);
    for (long j = 0; j <= b.net->m; ++j) b.net->Pw[1][j].wz += 0.5;  // a kink along the seam
    const auto boundary = std::vector<ControlPoint>(b.net->Pw[0], b.net->Pw[0] + b.net->m + 1);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_toojts(&a, &b, 1, 1e-9, &out, stack), 0);
    EXPECT_EQ(out.net->n, a.net->n + b.net->n);
    EXPECT_EQ(knots_along(&out, 1), (std::vector<double>{0, 0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1, 1}));
    for (long j = 0; j <= out.net->m; ++j) {
        EXPECT_NEAR(out.net->Pw[a.net->n][j].wx, boundary[j].wx, 1e-14);
        EXPECT_NEAR(out.net->Pw[a.net->n][j].wz, boundary[j].wz, 1e-14);
    }
}

// Two patches each on [0, 1] in u, meeting along the seam: the join lies
// at 1 and the range is [0, 2]; a degree-2 second patch is raised to 3.
TEST_F(SurfaceJoinTest, RangesChainAndDegreesMatch) {
    TestSurface a = bezier_patch();
    for (short pb : {3, 2}) {
        SCOPED_TRACE("second degree " + std::to_string(pb));
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i <= pb; ++i) {
            std::vector<ControlPoint> row;
            for (int j = 0; j <= 3; ++j)
                row.push_back(i == 0 ? a.get()->net->Pw[3][j]
                                     : kwtest::plain_point(3 + i, j + 0.3 * i, std::cos(i + j)));
            rows.push_back(std::move(row));
        }
        std::vector<double> U(pb + 1, 0.0);
        for (int i = 0; i <= pb; ++i) U.push_back(1.0);
        TestSurface b(std::move(rows), pb, 3, U, {0, 0, 0, 0, 1, 1, 1, 1});
        Stack stack;
        Surface out;
        U_inisur(&out);
        const double tol = 1e-9;
        ASSERT_EQ(N_toojts(a.get(), b.get(), 1, tol, &out, stack), 0);
        EXPECT_EQ(out.p, 3);
        EXPECT_EQ(out.uknt->U[0], 0.0);
        EXPECT_EQ(out.uknt->U[out.uknt->m], 2.0);
        double worst_a = 0.0, worst_b = 0.0;
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const double u = i / 20.0, v = j / 20.0;
                worst_a = std::max(worst_a, gap(reference_point(&out, u, v), reference_point(a.get(), u, v)));
                worst_b = std::max(worst_b, gap(reference_point(&out, 1 + u, v, i == 20 ? 2 : 1),
                                                reference_point(b.get(), u, v, i == 20 ? 2 : 1)));
            }
        EXPECT_LE(worst_a, 3 * tol);
        EXPECT_LE(worst_b, 3 * tol);
    }
}

// One half given weights 1, the other left non-rational: either order gives
// a rational result with weights 1 that equals the patch.
TEST_F(SurfaceJoinTest, MixedPairBecomesRational) {
    for (bool first_rational : {true, false}) {
        TestSurface patch = bezier_patch();
        Stack stack;
        Surface a, b;
        cut(patch.get(), 1, &a, &b, stack);
        Surface &weighted = first_rational ? a : b;
        for (long i = 0; i <= weighted.net->n; ++i)
            for (long j = 0; j <= weighted.net->m; ++j) weighted.net->Pw[i][j].w = 1.0;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_toojts(&a, &b, 1, 1e-9, &out, stack), 0);
        EXPECT_EQ(out.net->n, 3) << first_rational;
        for (long i = 0; i <= out.net->n; ++i)
            for (long j = 0; j <= out.net->m; ++j) EXPECT_NEAR(out.net->Pw[i][j].w, 1.0, 1e-14);
        EXPECT_LT(surface_deviation(&out, patch.get(), 0, 1, 0, 1), 1e-12);
    }
}

TEST_F(SurfaceJoinTest, MismatchedPairIsRefusedUntouched) {
    TestSurface a = bezier_patch();
    TestSurface wide = kwtest::bicubic_patch(3, 4);  // one column more
    Stack stack;
    Surface out;
    U_inisur(&out);
    const auto net_a = net_of(a.get());
    const auto net_b = net_of(wide.get());
    E_clrerr();
    EXPECT_EQ(N_toojts(a.get(), wide.get(), 1, 1e-9, &out, stack), 1);
    expect_error(14, "N_TOOJTS");
    EXPECT_EQ(out.net, nullptr);
    EXPECT_TRUE(same_net(a.get(), net_a));
    EXPECT_TRUE(same_net(wide.get(), net_b));
    // Along v the rows must agree instead: these do.
    ASSERT_EQ(N_toojts(a.get(), wide.get(), 2, 1e-9, &out, stack), 0);
    EXPECT_EQ(out.net->m, 3 + 4);
}

TEST_F(SurfaceJoinTest, HeapFailure) {
    TestSurface patch = bezier_patch();
    Surface a, b;
    std::vector<std::vector<ControlPoint>> net_a, net_b;
    for_each_prepared_failure(
        [&](AllocationStack *stack) {
            cut(patch.get(), 1, &a, &b, stack);
            net_a = net_of(&a);
            net_b = net_of(&b);
        },
        [&](AllocationStack *stack) { return N_toojts(&a, &b, 1, 1e-9, &a, stack); },
        [&](long k, short status) {
            if (status == 1) {
                EXPECT_EQ(NERR.code, 15) << k;
                EXPECT_TRUE(same_net(&a, net_a)) << k;
            } else {
                // The failure came inside the removal: a valid join.
                EXPECT_LT(surface_deviation(&a, patch.get(), 0, 1, 0, 1, 10), 1e-12) << k;
            }
            EXPECT_TRUE(same_net(&b, net_b)) << k;
        });
}

}  // namespace
