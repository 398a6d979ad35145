// Surface splitting, sub-patches, Bezier patches, iso-parameter and
// boundary curves: every piece evaluates like the surface on its range.
#include "tools/tool_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using SurfaceSplitTest = ToolTest;

// The four helpers read the ends of the parameter range from the first and last knot, with m as
// the highest index.
double ulo(const Surface *s) { return s->uknt->U[0]; }
double uhi(const Surface *s) { return s->uknt->U[s->uknt->m]; }
double vlo(const Surface *s) { return s->vknt->U[0]; }
double vhi(const Surface *s) { return s->vknt->U[s->vknt->m]; }

// The largest distance between a piece and the surface over the piece's
// rectangle.
double piece_deviation(const Surface *surface, const Surface *piece, int samples = 12) {
    // The range is taken from the piece, so the surface is compared only where the piece is
    // defined, at the same parameters.
    return surface_deviation(surface, piece, ulo(piece), uhi(piece), vlo(piece), vhi(piece),
                             samples);
}

TEST_F(SurfaceSplitTest, SplitInEitherDirectionFollowsTheSurface) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        for (short dir : {short(1), short(2)}) {
            for (double u : {0.3, 0.52}) {
                Stack stack;
                Surface a, b;
                U_inisur(&a);
                U_inisur(&b);
                ASSERT_EQ(N_toossp(s.get(), u, dir, &a, &b, stack), 0);
                EXPECT_LT(piece_deviation(s.get(), &a), 1e-12);
                EXPECT_LT(piece_deviation(s.get(), &b), 1e-12);
                if (dir == 1) {
                    // The cut value is compared exactly. Both pieces must store u itself, or they
                    // would no longer share the same boundary parameter. The knots across the cut
                    // are untouched and must be carried over whole.
                    EXPECT_EQ(uhi(&a), u);
                    EXPECT_EQ(ulo(&b), u);
                    EXPECT_EQ(a.vknt->m, s.get()->vknt->m);
                    for (long j = 0; j <= s.get()->vknt->m; ++j)
                        EXPECT_EQ(b.vknt->U[j], s.get()->vknt->U[j]);
                } else {
                    EXPECT_EQ(vhi(&a), u);
                    EXPECT_EQ(vlo(&b), u);
                    EXPECT_EQ(b.uknt->m, s.get()->uknt->m);
                }
            }
        }
    }
}

TEST_F(SurfaceSplitTest, SplitErrors) {
    TestSurface s = uneven_bicubic();
    Stack stack;
    Surface a, b;
    U_inisur(&a);
    U_inisur(&b);
    EXPECT_EQ(N_toossp(s.get(), 0.5, 0, &a, &b, stack), 1);
    expect_error(13, "N_TOOSSP");
    EXPECT_EQ(N_toossp(s.get(), 1.0, 1, &a, &b, stack), 1);
    expect_error(6, "N_TOOSSP");
    // Unlike the sub-patch routine, the split does not accept its input as an output and refuses
    // it with code 14.
    EXPECT_EQ(N_toossp(s.get(), 0.5, 1, s.get(), &b, stack), 1);
    expect_error(14, "N_TOOSSP");
    Surface small;
    // The storage has room in v but not in u. Cut at 0.5, the first piece has the u knots
    // 0,0,0,0,0.3,0.3,0.5,0.5,0.5,0.5 and needs rows 0 to 5, while this one ends at row 2.
    ASSERT_EQ(U_getsur(&small, 2, 5, 3, 2, 6, 8, stack), 0);
    EXPECT_EQ(N_toossp(s.get(), 0.5, 1, &small, &b, stack), 1);
    expect_error(9, "N_TOOSSP");
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        Surface x, y;
        U_inisur(&x);
        U_inisur(&y);
        return N_toossp(s.get(), 0.45, 2, &x, &y, st) == 1;
    });
}

TEST_F(SurfaceSplitTest, SubPatchesFollowTheSurface) {
    struct Rect {
        double ua, ub, va, vb;
    };
    // The rectangles cover a cut on all four sides, the full range with no cut, one that shares
    // only the upper v edge, and a very small one.
    const Rect rects[] = {
        {0.1, 0.9, 0.2, 0.7}, {0.0, 1.0, 0.0, 1.0}, {0.3, 0.6, 0.5, 1.0}, {0.32, 0.38, 0.51, 0.55}};
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        for (const Rect &r : rects) {
            Stack stack;
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_toossg(s.get(), r.ua, r.ub, r.va, r.vb, &out, stack, stack), 0);
            // The ends must equal the requested values exactly, as later calls use them as limits
            // for the parameter.
            EXPECT_EQ(ulo(&out), r.ua);
            EXPECT_EQ(uhi(&out), r.ub);
            EXPECT_EQ(vlo(&out), r.va);
            EXPECT_EQ(vhi(&out), r.vb);
            EXPECT_LT(piece_deviation(s.get(), &out), 1e-12);
        }
    }
    // The whole range is a copy; a rectangle inside one span a Bezier patch.
    TestSurface s = uneven_bicubic();
    Stack stack;
    Surface whole, bezier;
    U_inisur(&whole);
    U_inisur(&bezier);
    ASSERT_EQ(N_toossg(s.get(), 0, 1, 0, 1, &whole, stack, stack), 0);
    // For the full range no point may be recomputed, so the nets are compared without a tolerance.
    EXPECT_TRUE(same_net(&whole, net_of(s.get())));
    // In u the rectangle lies between the neighbouring knots 0.6 and 1. With no knot inside, the
    // last net indices equal the degrees 3 and 2.
    ASSERT_EQ(N_toossg(s.get(), 0.61, 0.8, 0.3, 0.45, &bezier, stack, stack), 0);
    EXPECT_EQ(bezier.net->n, 3);
    EXPECT_EQ(bezier.net->m, 2);
}

TEST_F(SurfaceSplitTest, SubPatchInPlaceErrorsAndFailures) {
    TestSurface s = rational_bicubic();
    Stack stack;
    Surface in = copy_on(s.get(), stack);
    // Remembers the rows the input owns before the in-place call. Afterwards they must be gone
    // from the stack's list, or every such call would keep a dead net alive until the stack is
    // released.
    ControlPoint **old = in.net->Pw;
    ASSERT_EQ(N_toossg(&in, 0.2, 0.8, 0.1, 0.9, &in, stack, stack), 0);
    EXPECT_FALSE(on_stack(stack, KW_LIST_C2D, old));
    EXPECT_LT(piece_deviation(s.get(), &in), 1e-12);

    // An empty range in u and a reversed one in v both get code 14 from the routine itself.
    EXPECT_EQ(N_toossg(&in, 0.5, 0.5, 0.2, 0.4, &in, stack, stack), 1);
    expect_error(14, "N_TOOSSG");
    EXPECT_EQ(N_toossg(&in, 0.3, 0.4, 0.5, 0.4, &in, stack, stack), 1);
    expect_error(14, "N_TOOSSG");
    // The surface now covers only 0.2 to 0.8 in u, so 0.1 lies outside although it was valid for
    // the original. This error comes from the span search, hence the other routine name.
    EXPECT_EQ(N_toossg(&in, 0.1, 0.4, 0.2, 0.4, &in, stack, stack), 1);
    expect_error(6, "N_KNTFSP");

    Surface copy, fields;
    std::vector<std::vector<ControlPoint>> rows;
    for_each_in_place_failure(
        [&](AllocationStack *st) {
            copy = copy_on(s.get(), st);
            // Copying the struct keeps the old net pointer, and rows keeps the values. After a
            // failure both are needed, as an equal net at a new address would also be a change.
            fields = copy;
            rows = net_of(&copy);
        },
        [&](AllocationStack *st) { return N_toossg(&copy, 0.25, 0.75, 0.3, 0.6, &copy, st, st); },
        [&] {
            EXPECT_EQ(copy.net, fields.net);
            EXPECT_TRUE(same_net(&copy, rows));
        });
}

TEST_F(SurfaceSplitTest, BezierPatchesFollowTheSurface) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        Stack stack;
        // The result is an array of rows of surface pointers, with nu and nv as the last indices,
        // not as counts.
        Surface ***patches = nullptr;
        long nu = -1, nv = -1;
        ASSERT_EQ(N_toosdc(s.get(), &patches, &nu, &nv, stack), 0);
        std::vector<double> ub(s.get()->uknt->U, s.get()->uknt->U + s.get()->uknt->m + 1);
        std::vector<double> vb(s.get()->vknt->U, s.get()->vknt->U + s.get()->vknt->m + 1);
        // Equal knots are neighbours in a sorted vector, so unique leaves each breakpoint once.
        // For 0, 0.3, 0.6, 1 that makes four values, three spans and nu = 2, which is why the size
        // must be nu + 2.
        ub.erase(std::unique(ub.begin(), ub.end()), ub.end());
        vb.erase(std::unique(vb.begin(), vb.end()), vb.end());
        ASSERT_EQ(nu + 2, static_cast<long>(ub.size()));
        ASSERT_EQ(nv + 2, static_cast<long>(vb.size()));
        for (long i = 0; i <= nu; ++i)
            for (long j = 0; j <= nv; ++j) {
                const Surface *patch = patches[i][j];
                EXPECT_EQ(patch->net->n, s.get()->p);
                EXPECT_EQ(patch->net->m, s.get()->q);
                // Patch (i, j) must lie on span i in u and span j in v, with exact breakpoints, so
                // that neighbouring patches meet.
                EXPECT_EQ(ulo(patch), ub[i]);
                EXPECT_EQ(uhi(patch), ub[i + 1]);
                EXPECT_EQ(vlo(patch), vb[j]);
                EXPECT_EQ(vhi(patch), vb[j + 1]);
                EXPECT_LT(piece_deviation(s.get(), patch, 6), 1e-12);
            }
    }
    // One span each way: a 1 x 1 array holding a copy.
    TestSurface one = cylinder_patch();
    // Only the net is taken from the cylinder. Degrees 2 and 4 with no interior knots need 3 rows
    // and 5 columns, and 6 and 10 knots.
    TestSurface bez(net_of(one.get()), 2, 4, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    Stack stack;
    Surface ***patches = nullptr;
    long nu = -1, nv = -1;
    ASSERT_EQ(N_toosdc(bez.get(), &patches, &nu, &nv, stack), 0);
    EXPECT_EQ(nu, 0);
    EXPECT_EQ(nv, 0);
    EXPECT_TRUE(same_net(patches[0][0], net_of(bez.get())));

    TestSurface s = uneven_bicubic();
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        Surface ***out = nullptr;
        long a = 0, b = 0;
        return N_toosdc(s.get(), &out, &a, &b, st) == 1;
    });
}

TEST_F(SurfaceSplitTest, OverfullKnotIsRefusedByTheDecomposition) {
    TestSurface s = uneven_bicubic();
    s.get()->uknt->U[6] = 0.3;  // 0.3 now has multiplicity 3 = p: still valid
    Stack stack;
    Surface ***patches = nullptr;
    long nu = -1, nv = -1;
    ASSERT_EQ(N_toosdc(s.get(), &patches, &nu, &nv, stack), 0);
    // The knots U[4] to U[7] are now all 0.3, four copies in a direction of degree 3.
    s.get()->uknt->U[7] = 0.3;  // multiplicity 4 > p: refused
    EXPECT_EQ(N_toosdc(s.get(), &patches, &nu, &nv, stack), 1);
    expect_error(4, "N_TOOSDC");
}

TEST_F(SurfaceSplitTest, IsoCurvesEqualTheSurfaceAlongTheFixedParameter) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        for (double t : {0.0, 0.3, 0.4, 0.77, 1.0}) {
            Stack stack;
            Curve along_u, along_v;
            U_inicur(&along_u);
            U_inicur(&along_v);
            // Direction 1 gives the curve that runs along u at v = t, and direction 2 the one
            // along v at u = t. That is why the first has degree p and the second degree q.
            ASSERT_EQ(N_tooscx(s.get(), t, 1, &along_u, stack), 0);
            ASSERT_EQ(N_tooscx(s.get(), t, 2, &along_v, stack), 0);
            EXPECT_EQ(along_u.p, s.get()->p);
            EXPECT_EQ(along_v.p, s.get()->q);
            double worst = 0.0;
            for (int i = 0; i <= 40; ++i) {
                const double x = i / 40.0;
                // At the end of the range the reference evaluation needs side 2, elsewhere side 1.
                // The running and the fixed parameter choose their side separately, because either
                // one can be at 1 alone.
                const short side = i == 40 ? 2 : 1;
                const short tside = t == 1.0 ? 2 : 1;
                worst = std::max(worst, gap(reference_point(&along_u, x, side),
                                            reference_point(s.get(), x, t, side, tside)));
                worst = std::max(worst, gap(reference_point(&along_v, x, side),
                                            reference_point(s.get(), t, x, tside, side)));
            }
            EXPECT_LT(worst, 1e-12) << "t = " << t;
        }
    }
}

TEST_F(SurfaceSplitTest, IsoCurvesAtTheEndsAndAtFullKnotsCopyNetLines) {
    TestSurface s = rational_bicubic();
    const ControlPoint *const *P = s.get()->net->Pw;
    Stack stack;
    Curve c;
    U_inicur(&c);
    ASSERT_EQ(N_tooscx(s.get(), 1.0, 2, &c, stack), 0);  // u = U[mu]: last row
    for (long j = 0; j <= s.get()->net->m; ++j)
        EXPECT_TRUE(same_bits(c.pol->Pw[j], P[s.get()->net->n][j]));
    // v knot 0.4 raised to multiplicity q: the curve is net column k - q.
    std::vector<double> X(1, 0.4);
    // The last index 0 means a list with one value. The list only points into X, so X has to stay
    // alive during the refinement.
    KnotVector list{0, X.data()};
    Surface full;
    U_inisur(&full);
    ASSERT_EQ(N_toosrf(s.get(), &list, 2, &full, stack, stack), 0);
    Curve iso;
    U_inicur(&iso);
    ASSERT_EQ(N_tooscx(&full, 0.4, 1, &iso, stack), 0);
    // V = 0,0,0,0.2,0.4,0.4,... : the last copy of 0.4 is at index 5.
    for (long i = 0; i <= full.net->n; ++i) EXPECT_TRUE(same_bits(iso.pol->Pw[i], full.net->Pw[i][3]));

    EXPECT_EQ(N_tooscx(s.get(), 0.5, 3, &c, stack), 1);
    expect_error(13, "N_TOOSCX");
    // The routine leaves the range check to the span search, so the error carries that routine's
    // name.
    EXPECT_EQ(N_tooscx(s.get(), 1.5, 1, &c, stack), 1);
    expect_error(6, "N_KNTFSP");
    Curve small;
    // This curve already has storage, but it ends at point 2 and cannot hold a whole line of
    // points along u, so code 9 is expected.
    ASSERT_EQ(U_getcur(&small, 2, 3, 6, stack), 0);
    EXPECT_EQ(N_tooscx(s.get(), 0.5, 1, &small, stack), 1);
    expect_error(9, "N_TOOSCX");
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        Curve x;
        U_inicur(&x);
        return N_tooscx(s.get(), 0.55, 2, &x, st) == 1;
    });
}

TEST_F(SurfaceSplitTest, BoundaryCurvesAreTheEdgesOfTheSurface) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface s = kind.make();
        const Surface *in = s.get();
        Stack stack;
        Curve c[4];
        for (Curve &x : c) U_inicur(&x);
        // The first two curves are the edges at the start and end of u and run along v. The other
        // two are the edges at the start and end of v and run along u.
        ASSERT_EQ(N_toosbc(s.get(), &c[0], &c[1], &c[2], &c[3], stack), 0);
        // Rows 0 and n, columns 0 and m of the net.
        for (long j = 0; j <= in->net->m; ++j) {
            EXPECT_TRUE(same_bits(c[0].pol->Pw[j], in->net->Pw[0][j]));
            EXPECT_TRUE(same_bits(c[1].pol->Pw[j], in->net->Pw[in->net->n][j]));
        }
        for (long i = 0; i <= in->net->n; ++i) {
            EXPECT_TRUE(same_bits(c[2].pol->Pw[i], in->net->Pw[i][0]));
            EXPECT_TRUE(same_bits(c[3].pol->Pw[i], in->net->Pw[i][in->net->m]));
        }
        // The bit comparison above covers only the points. Evaluating the curves also tests that
        // each received the knots and the degree of the direction it runs along.
        double worst = 0.0;
        for (int i = 0; i <= 20; ++i) {
            const double x = i / 20.0;
            const short side = i == 20 ? 2 : 1;
            // The fixed parameter needs its side as well: 1 on the edges at 0 and 2 on the edges
            // at 1, independent of the side of the running parameter.
            worst = std::max(worst, gap(reference_point(&c[0], x, side), reference_point(in, 0, x, 1, side)));
            worst = std::max(worst, gap(reference_point(&c[1], x, side), reference_point(in, 1, x, 2, side)));
            worst = std::max(worst, gap(reference_point(&c[2], x, side), reference_point(in, x, 0, side, 1)));
            worst = std::max(worst, gap(reference_point(&c[3], x, side), reference_point(in, x, 1, side, 2)));
        }
        EXPECT_LT(worst, 1e-12);
    }
}

}  // namespace
