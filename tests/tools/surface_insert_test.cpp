// Surface knot insertion and refinement in u and v: shape kept for
// rational and non-rational surfaces, the other direction untouched, the
// two-stack ownership and the failure paths.
#include "tools/tool_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using SurfaceInsertTest = ToolTest;

// The range comes from the first and last knots of a, so b must run over the same range. Inserting
// knots inside the range leaves its ends alone, so input and result can be compared directly.
double deviation(const Surface *a, const Surface *b) {
    return surface_deviation(a, b, a->uknt->U[0], a->uknt->U[a->uknt->m], a->vknt->U[0],
                             a->vknt->U[a->vknt->m]);
}

// m is the index of the last knot, hence m + 1 values. The result is a copy, so it still holds the
// old knots after an in-place call has replaced the array.
std::vector<double> uknots(const Surface *s) {
    return std::vector<double>(s->uknt->U, s->uknt->U + s->uknt->m + 1);
}
std::vector<double> vknots(const Surface *s) {
    return std::vector<double>(s->vknt->U, s->vknt->U + s->vknt->m + 1);
}

// Largest distance of the surface's points from the z axis minus 1.
double cylinder_error(const Surface *s) {
    // Both parameters are taken to run over [0, 1] in 31 steps each. The last sample falls on the
    // upper end of the range and is evaluated with side 2, the others with side 1.
    double worst = 0.0;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j) {
            const Point P = reference_point(s, i / 30.0, j / 30.0, i == 30 ? 2 : 1, j == 30 ? 2 : 1);
            worst = std::max(worst, std::fabs(std::hypot(P.x, P.y) - 1.0));
        }
    return worst;
}

TEST_F(SurfaceInsertTest, RepeatedInsertionKeepsEveryPointInBothDirections) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        const Surface *in = s.get();
        for (short dir : {short(1), short(2)}) {
            // Inserting as often as the degree is the most a new interior knot can take. In a
            // cubic direction r is 3, which brings 0.43 from multiplicity 0 to 3.
            const long r = dir == 1 ? in->p : in->q;
            Stack stack;
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_tooski(s.get(), 0.43, r, dir, &out, stack, stack), 0);
            EXPECT_LT(deviation(in, &out), 1e-12);
            // Only the chosen direction gains knots and lines.
            if (dir == 1) {
                EXPECT_EQ(out.net->n, in->net->n + r);
                EXPECT_EQ(out.net->m, in->net->m);
                EXPECT_EQ(vknots(&out), vknots(in));
                // The count equals r only because 0.43 is not yet a knot of the input. Comparing
                // doubles exactly works since the value is stored as it was given.
                EXPECT_EQ(std::count(out.uknt->U, out.uknt->U + out.uknt->m + 1, 0.43), r);
            } else {
                EXPECT_EQ(out.net->m, in->net->m + r);
                EXPECT_EQ(out.net->n, in->net->n);
                EXPECT_EQ(uknots(&out), uknots(in));
                EXPECT_EQ(std::count(out.vknt->U, out.vknt->U + out.vknt->m + 1, 0.43), r);
            }
            EXPECT_EQ(out.p, in->p);
            EXPECT_EQ(out.q, in->q);
            // The markers for an absent z or weight must come through unchanged and not be blended
            // like coordinates. A new net point has them exactly when the input's points do.
            EXPECT_EQ(out.net->Pw[1][1].wz == KW_ABSENT_Z, in->net->Pw[0][0].wz == KW_ABSENT_Z);
            EXPECT_EQ(out.net->Pw[1][1].w == KW_ABSENT_W, in->net->Pw[0][0].w == KW_ABSENT_W);

            // r single insertions give the same net.
            Surface steps = copy_on(s.get(), stack);
            // Each pass uses steps as input and output, so the result of one insertion feeds the
            // next. The knots end up the same as in out, and a knot vector has just one net for a
            // given surface, so the nets must agree point by point.
            for (long k = 0; k < r; ++k)
                ASSERT_EQ(N_tooski(&steps, 0.43, 1, dir, &steps, stack, stack), 0);
            // The sizes have to match before the loops run, since they index both nets with the
            // bounds of out.
            ASSERT_EQ(steps.net->n, out.net->n);
            ASSERT_EQ(steps.net->m, out.net->m);
            double worst = 0.0;
            for (long i = 0; i <= out.net->n; ++i)
                for (long j = 0; j <= out.net->m; ++j) {
                    const ControlPoint &a = steps.net->Pw[i][j];
                    const ControlPoint &b = out.net->Pw[i][j];
                    worst = std::max({worst, std::fabs(a.wx - b.wx), std::fabs(a.wy - b.wy),
                                      std::fabs(a.w - b.w)});
                }
            EXPECT_LT(worst, 1e-12);
        }
    }
    // On a rational surface the insertion has to blend weighted coordinates and weights together.
    // If it treated the weights wrongly, points would leave the unit radius, which the tight bound
    // would show.
    TestSurface cyl = cylinder_patch();
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_tooski(cyl.get(), 0.3, 2, 1, &out, stack, stack), 0);
    EXPECT_LT(cylinder_error(&out), 1e-14);
}

TEST_F(SurfaceInsertTest, RefinementKeepsEveryPointAndEqualsRepeatedInsertion) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        for (short dir : {short(1), short(2)}) {
            // Six values with 0.21 given twice. The list holds its last index, 5, and not its
            // length, so the net must grow by 6 lines.
            std::vector<double> X = {0.05, 0.21, 0.21, 0.5, 0.66, 0.97};
            KnotVector list{5, X.data()};
            Stack stack;
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_toosrf(s.get(), &list, dir, &out, stack, stack), 0);
            EXPECT_LT(deviation(s.get(), &out), 1e-12);
            EXPECT_EQ(dir == 1 ? out.net->n - s.get()->net->n : out.net->m - s.get()->net->m, 6);

            // A list of one repeated value gives the net of repeated insertion.
            std::vector<double> same(2, 0.58);
            KnotVector twice{1, same.data()};
            Surface refined, inserted;
            U_inisur(&refined);
            U_inisur(&inserted);
            ASSERT_EQ(N_toosrf(s.get(), &twice, dir, &refined, stack, stack), 0);
            ASSERT_EQ(N_tooski(s.get(), 0.58, 2, dir, &inserted, stack, stack), 0);
            // Both routes add 0.58 twice, so sizes, points and knots must agree. The sizes are
            // asserted first because the loops index both nets with the bounds of refined.
            ASSERT_EQ(refined.net->n, inserted.net->n);
            ASSERT_EQ(refined.net->m, inserted.net->m);
            for (long i = 0; i <= refined.net->n; ++i)
                for (long j = 0; j <= refined.net->m; ++j) {
                    EXPECT_NEAR(refined.net->Pw[i][j].wx, inserted.net->Pw[i][j].wx, 1e-12);
                    EXPECT_NEAR(refined.net->Pw[i][j].wz, inserted.net->Pw[i][j].wz, 1e-12);
                    EXPECT_NEAR(refined.net->Pw[i][j].w, inserted.net->Pw[i][j].w, 1e-12);
                }
            EXPECT_EQ(uknots(&refined), uknots(&inserted));
            EXPECT_EQ(vknots(&refined), vknots(&inserted));
        }
    }
}

TEST_F(SurfaceInsertTest, InsertionErrorsInTheirOrder) {
    TestSurface s = uneven_bicubic();  // u knot 0.3 has multiplicity 2
    Stack stack;
    Surface out;
    U_inisur(&out);
    // Both the parameter 2.0 and the direction 3 are wrong here. Code 13 instead of 6 shows which
    // of them is tested first.
    EXPECT_EQ(N_tooski(s.get(), 2.0, 1, 3, &out, stack, stack), 1);  // direction first
    expect_error(13, "N_TOOSKI");
    EXPECT_EQ(N_tooski(s.get(), 0.0, 1, 1, &out, stack, stack), 1);
    expect_error(6, "N_TOOSKI");
    EXPECT_EQ(N_tooski(s.get(), 0.3, 2, 1, &out, stack, stack), 1);  // 2 + 2 > 3
    expect_error(6, "N_TOOSKI");
    EXPECT_EQ(N_tooski(s.get(), 0.3, -1, 1, &out, stack, stack), 1);
    expect_error(6, "N_TOOSKI");
    // The refused calls above must have left out empty, as it is used here without a new U_inisur.
    ASSERT_EQ(N_tooski(s.get(), 0.3, 1, 1, &out, stack, stack), 0);  // 2 + 1 = 3
    Surface copy;
    U_inisur(&copy);
    ASSERT_EQ(N_tooski(s.get(), 0.5, 0, 2, &copy, stack, stack), 0);  // r = 0: a copy
    EXPECT_TRUE(same_net(&copy, net_of(s.get())));

    std::vector<double> X = {0.5};
    KnotVector empty{-1, X.data()};
    // Direction 7 is wrong in this call and the next, so only the list differs: without values the
    // code is 14, with one value it is 13.
    EXPECT_EQ(N_toosrf(s.get(), &empty, 7, &out, stack, stack), 1);  // empty list first
    expect_error(14, "N_TOOSRF");
    KnotVector one{0, X.data()};
    EXPECT_EQ(N_toosrf(s.get(), &one, 7, &out, stack, stack), 1);
    expect_error(13, "N_TOOSRF");
    // 0.2 is acceptable and 1.0 is not; one bad value refuses the whole list.
    std::vector<double> edge = {0.2, 1.0};
    KnotVector bad{1, edge.data()};
    EXPECT_EQ(N_toosrf(s.get(), &bad, 2, &out, stack, stack), 1);
    expect_error(6, "N_TOOSRF");

    Surface small;
    // An output that already has arrays of its own. The knot sizes follow from the net and
    // degrees: 6 + 3 + 1 = 10 in u and 5 + 2 + 1 = 8 in v. Such an output is refused with 9 unless
    // it is the input itself, as the in-place tests show.
    ASSERT_EQ(U_getsur(&small, 6, 5, 3, 2, 10, 8, stack), 0);
    EXPECT_EQ(N_tooski(s.get(), 0.5, 1, 2, &small, stack, stack), 1);
    expect_error(9, "N_TOOSKI");
    EXPECT_EQ(N_toosrf(s.get(), &one, 1, &small, stack, stack), 1);
    expect_error(9, "N_TOOSRF");
}

TEST_F(SurfaceInsertTest, InPlaceInsertionReplacesTheArrays) {
    TestSurface s = rational_bicubic();
    Stack stack;
    Surface in = copy_on(s.get(), stack);
    // Checked right after each call: a later allocation may reuse a freed
    // address.
    ControlPoint **old_rows = in.net->Pw;
    double *old_U = in.uknt->U;
    double *old_V = in.vknt->U;
    ASSERT_EQ(N_tooski(&in, 0.5, 1, 2, &in, stack, stack), 0);
    EXPECT_FALSE(on_stack(stack, KW_LIST_C2D, old_rows));
    // The insertion runs in v, yet the u knot array is replaced too. N_toosrf differs here: it
    // keeps the knot array of the other direction.
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, old_U));
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, old_V));
    EXPECT_TRUE(on_stack(stack, KW_LIST_C2D, in.net->Pw));
    old_rows = in.net->Pw;
    std::vector<double> X = {0.1, 0.9};
    KnotVector list{1, X.data()};
    ASSERT_EQ(N_toosrf(&in, &list, 1, &in, stack, stack), 0);
    EXPECT_FALSE(on_stack(stack, KW_LIST_C2D, old_rows));
    // The two calls add up: two values refined in u give n + 2, the single insertion in v gives m
    // + 1.
    EXPECT_EQ(in.net->n, s.get()->net->n + 2);
    EXPECT_EQ(in.net->m, s.get()->net->m + 1);
    EXPECT_LT(deviation(s.get(), &in), 1e-12);
}

TEST_F(SurfaceInsertTest, RefinementInPlaceKeepsTheRecordsAndTheOtherKnots) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        for (short dir : {short(1), short(2)}) {
            Stack stack;
            Surface in = copy_on(s.get(), stack);
            // Copies the structure but not what it points to, so it remembers the addresses of the
            // net and knot records. Those records must stay in place while the arrays inside them
            // change, or pointers to them held elsewhere would go stale.
            const Surface records = in;
            ControlPoint **old_rows = in.net->Pw;
            double *old_T = dir == 1 ? in.uknt->U : in.vknt->U;
            double *other = dir == 1 ? in.vknt->U : in.uknt->U;
            std::vector<double> X = {0.15, 0.6, 0.6};
            KnotVector list{2, X.data()};
            ASSERT_EQ(N_toosrf(&in, &list, dir, &in, stack, stack), 0);
            EXPECT_EQ(in.net, records.net);
            EXPECT_EQ(in.uknt, records.uknt);
            EXPECT_EQ(in.vknt, records.vknt);
            EXPECT_FALSE(on_stack(stack, KW_LIST_C2D, old_rows));
            EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, old_T));
            // The direction without new knots keeps its very array, not just equal values.
            EXPECT_EQ(dir == 1 ? in.vknt->U : in.uknt->U, other);
            EXPECT_EQ(dir == 1 ? in.net->n - s.get()->net->n : in.net->m - s.get()->net->m, 3);
            EXPECT_LT(deviation(s.get(), &in), 1e-12);
        }
    }
}

TEST_F(SurfaceInsertTest, InPlaceFailureLeavesTheInputAsItWas) {
    TestSurface s = uneven_bicubic();
    std::vector<double> X = {0.4, 0.8};
    KnotVector list{1, X.data()};
    for (int routine = 0; routine < 2; ++routine) {
        // These live outside the three functions below because they share them: the first fills
        // the surface and its snapshot, the second makes the call, the third compares.
        Surface in, fields;
        std::vector<std::vector<ControlPoint>> rows;
        std::vector<double> U, V;
        for_each_in_place_failure(
            [&](AllocationStack *stack) {
                in = copy_on(s.get(), stack);
                // The snapshot has two parts. The copied structure shows whether a record was
                // exchanged; the copied points and knots show whether values were overwritten in
                // arrays that stayed where they were.
                fields = in;
                rows = net_of(&in);
                U = uknots(&in);
                V = vknots(&in);
            },
            [&](AllocationStack *stack) {
                // One routine is tried in v and the other in u, so a failure is met in both
                // directions.
                return routine == 0 ? N_tooski(&in, 0.7, 2, 2, &in, stack, stack)
                                    : N_toosrf(&in, &list, 1, &in, stack, stack);
            },
            [&] {
                EXPECT_EQ(in.net, fields.net);
                EXPECT_EQ(in.uknt, fields.uknt);
                EXPECT_EQ(in.vknt, fields.vknt);
                EXPECT_TRUE(same_net(&in, rows));
                EXPECT_EQ(uknots(&in), U);
                EXPECT_EQ(vknots(&in), V);
            });
    }
}

TEST_F(SurfaceInsertTest, SeparateOutputAllocationFailures) {
    TestSurface s = cylinder_patch();
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        // The output is set up anew within the function, so every attempt starts from an empty
        // surface and not from what an earlier one left.
        Surface out;
        U_inisur(&out);
        return N_tooski(s.get(), 0.6, 1, 1, &out, stack, stack) == 1;
    });
}

TEST_F(SurfaceInsertTest, InsertionAtANetPointAddsARowOrAColumn) {
    TestSurface s = uneven_bicubic();
    const ControlPoint *const *P = s.get()->net->Pw;
    Stack stack;
    // A point 30% along the u leg from [2][3] to [3][3].
    const ControlPoint &A = P[2][3];
    const ControlPoint &B = P[3][3];
    // The weighted coordinates serve directly as a point here, with no division by a weight; the
    // cylinder below needs A_euclid first.
    const Point on_u{A.wx + 0.3 * (B.wx - A.wx), A.wy + 0.3 * (B.wy - A.wy), A.wz + 0.3 * (B.wz - A.wz)};
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_toosik(s.get(), &out, stack, stack, on_u), 0);
    EXPECT_EQ(out.net->n, s.get()->net->n + 1);
    EXPECT_EQ(out.net->m, s.get()->net->m);
    EXPECT_LT(deviation(s.get(), &out), 1e-12);
    bool found = false;
    // The new row's index depends on the knot that the call finds, so all rows are searched. The
    // column stays 3 because only u gains a line.
    for (long i = 0; i <= out.net->n; ++i)
        found = found || gap(Point{out.net->Pw[i][3].wx, out.net->Pw[i][3].wy, out.net->Pw[i][3].wz},
                             on_u) < 1e-12;
    EXPECT_TRUE(found);

    // A point on a v leg of the rational cylinder adds a column.
    TestSurface cyl = cylinder_patch();
    Point E1, E2;
    A_euclid(cyl.get()->net->Pw[1][1], &E1);
    A_euclid(cyl.get()->net->Pw[1][2], &E2);
    // The point is 60% along the leg in space, which is not 60% in weighted coordinates. Between
    // weights 1 and 0.5, for example, the weighted fraction is 0.75: 0.75 * 0.5 / (0.25 * 1 + 0.75
    // * 0.5) = 0.6. The routine must allow for this to hit the point.
    const Point on_v{E1.x + 0.6 * (E2.x - E1.x), E1.y + 0.6 * (E2.y - E1.y), E1.z + 0.6 * (E2.z - E1.z)};
    Surface out2;
    U_inisur(&out2);
    ASSERT_EQ(N_toosik(cyl.get(), &out2, stack, stack, on_v), 0);
    EXPECT_EQ(out2.net->m, cyl.get()->net->m + 1);
    EXPECT_LT(cylinder_error(&out2), 1e-14);
    found = false;
    // Row 1 keeps its index since the insertion adds a column, so only j is searched. The points
    // are projected first, as on_v is not weighted.
    for (long j = 0; j <= out2.net->m; ++j) {
        Point E;
        A_euclid(out2.net->Pw[1][j], &E);
        found = found || gap(E, on_v) < 1e-12;
    }
    EXPECT_TRUE(found);

    // A point that lies on no leg of the net leads to no knot to insert, so the call is refused
    // with 14.
    EXPECT_EQ(N_toosik(s.get(), &out, stack, stack, Point{-50, -50, 0}), 1);
    expect_error(14, "N_TOOSIK");
}

}  // namespace
