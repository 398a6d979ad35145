// Knot tools of scalar functions of one and two parameters: insertion,
// refinement, Bezier decomposition and exact removal keep every value; the
// results agree with the curve tools run on the same numbers; the errors,
// the two-stack ownership and the allocation failures.
#include "tools/degree_fixtures.h"

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;
using namespace kwdeg;

using FunctionToolsTest = ToolTest;

// A quartic function with a double and a simple interior knot.
TestFunction quartic() { return function_on(4, knots_with(4, {{0.3, 2}, {0.65, 1}})); }

// A surface function of degrees (3, 2) with interior knots in both
// directions.
TestSurfaceFunction patch_function() {
    // This gives three spans in u and four in v. The double knot 0.75 already has the multiplicity
    // of degree 2, so it has no room for another copy, while 0.7 in u can take one more before
    // reaching 3.
    return surface_function_on(3, 2, knots_with(3, {{0.4, 1}, {0.7, 2}}),
                               knots_with(2, {{0.25, 1}, {0.5, 1}, {0.75, 2}}));
}

// n is the highest index, not the count, hence the + 1. The values are copied out, so they can
// still be compared after a tool has replaced the arrays of f.
std::vector<double> coefficients(const CurveFunction *f) {
    return std::vector<double>(f->cvl->f, f->cvl->f + f->cvl->n + 1);
}

// The curve whose x coordinates are the coefficients of f (2-D,
// non-rational): the curve tools on it must give the same numbers.
TestCurve curve_of(const CurveFunction *f) {
    // The numbers to compare all sit in wx; y is a constant 0, and z and the weight are marked
    // absent so that no homogeneous scaling enters.
    std::vector<ControlPoint> P;
    for (long i = 0; i <= f->cvl->n; ++i)
        P.push_back(ControlPoint{f->cvl->f[i], 0.0, KW_ABSENT_Z, KW_ABSENT_W});
    return TestCurve(std::move(P), f->p, values_of(f->knt));
}

TEST_F(FunctionToolsTest, InsertionKeepsTheValuesAndRaisesTheMultiplicity) {
    TestFunction f = quartic();
    for (double u : {0.1, 0.3, 0.65, 0.9}) {
        // The count r runs until the multiplicity reaches the degree 4: 0.3 (s = 2) gets r = 0 to
        // 2, 0.65 (s = 1) gets 0 to 3, and 0.1 and 0.9, which are no knots, get 0 to 4. One copy
        // more is an error.
        const long s = multiplicities(f.get()->knt)[u];
        for (long r = 0; r + s <= 4; ++r) {
            // The trace packs both loop values into one number: u = 0.3 with r = 2 shows as 32.
            SCOPED_TRACE(u * 100 + r);
            Stack stack;
            CurveFunction out;
            U_inicfn(&out);
            ASSERT_EQ(N_toocfi(f.get(), u, r, &out, stack, stack), 0);
            EXPECT_EQ(out.cvl->n, f.get()->cvl->n + r);
            EXPECT_EQ(multiplicities(out.knt)[u], s + r);
            EXPECT_LT(sampled_gap(f.get(), &out), 1e-13);
        }
    }
}

TEST_F(FunctionToolsTest, InsertionAndRefinementMatchTheCurveTools) {
    TestFunction f = quartic();
    TestCurve c = curve_of(f.get());
    Stack stack;
    CurveFunction fi, fr;
    U_inicfn(&fi);
    U_inicfn(&fr);
    Curve ci, cr;
    U_inicur(&ci);
    U_inicur(&cr);
    ASSERT_EQ(N_toocfi(f.get(), 0.5, 3, &fi, stack, stack), 0);
    ASSERT_EQ(N_toocki(c.get(), 0.5, 3, &ci, stack, stack), 0);
    // 0.3 is already double, so two more copies bring it exactly to the degree 4; 0.9 is a new
    // knot that enters twice.
    std::vector<double> X = {0.05, 0.3, 0.3, 0.5, 0.9, 0.9};
    // The first field is the highest index, so 5 means six values. The list points into X, which
    // must stay alive and keep its size while the list is in use.
    KnotVector list{5, X.data()};
    ASSERT_EQ(N_toocfr(f.get(), &list, &fr, stack, stack), 0);
    ASSERT_EQ(N_toocrf(c.get(), &list, &cr, stack, stack), 0);
    for (auto pair : {std::make_pair(&fi, &ci), std::make_pair(&fr, &cr)}) {
        ASSERT_EQ(pair.first->cvl->n, pair.second->pol->n);
        // The comparison is exact on purpose: function and curve tool must do the same arithmetic
        // in the same order. Reordering the operations in one of them can break this test even if
        // the result is equally accurate.
        for (long i = 0; i <= pair.first->cvl->n; ++i)
            EXPECT_EQ(pair.first->cvl->f[i], pair.second->pol->Pw[i].wx) << i;
        EXPECT_EQ(values_of(pair.first->knt), knots_of(pair.second));
    }
    EXPECT_LT(sampled_gap(f.get(), &fr), 1e-13);
}

TEST_F(FunctionToolsTest, RefinementByEqualValuesEqualsRepeatedInsertion) {
    TestFunction f = quartic();
    std::vector<double> X = {0.45, 0.45, 0.45};
    KnotVector list{2, X.data()};
    Stack stack;
    CurveFunction a, b;
    U_inicfn(&a);
    U_inicfn(&b);
    ASSERT_EQ(N_toocfr(f.get(), &list, &a, stack, stack), 0);
    ASSERT_EQ(N_toocfi(f.get(), 0.45, 3, &b, stack, stack), 0);
    EXPECT_EQ(values_of(a.knt), values_of(b.knt));
    ASSERT_EQ(a.cvl->n, b.cvl->n);
    // The knots must match exactly, but the coefficients come from two different routines and
    // therefore get a small rounding allowance.
    for (long i = 0; i <= a.cvl->n; ++i) EXPECT_NEAR(a.cvl->f[i], b.cvl->f[i], 1e-14);
}

TEST_F(FunctionToolsTest, InsertionAndRefinementErrors) {
    TestFunction f = quartic();
    Stack stack;
    CurveFunction out;
    U_inicfn(&out);
    for (double u : {0.0, 1.0, -0.5}) {
        // Clearing the error record on each turn keeps the error of the previous value from
        // satisfying the check for this one. The values are both ends of the domain, which are
        // refused like a point outside it.
        E_clrerr();
        EXPECT_EQ(N_toocfi(f.get(), u, 1, &out, stack, stack), 1);
        expect_error(6, "N_TOOCFI");
    }
    EXPECT_EQ(N_toocfi(f.get(), 0.3, 3, &out, stack, stack), 1);  // 2 + 3 > 4
    expect_error(6, "N_TOOCFI");
    EXPECT_EQ(N_toocfi(f.get(), 0.5, -1, &out, stack, stack), 1);
    expect_error(6, "N_TOOCFI");

    // A highest index of -1 means a list without values, which is an error rather than a request
    // for a plain copy.
    KnotVector empty{-1, nullptr};
    EXPECT_EQ(N_toocfr(f.get(), &empty, &out, stack, stack), 1);
    expect_error(14, "N_TOOCFR");
    // The first value is acceptable and the second lies on the end of the domain, so one bad entry
    // has to refuse the whole list.
    std::vector<double> X = {0.2, 1.0};
    KnotVector at_end{1, X.data()};
    EXPECT_EQ(N_toocfr(f.get(), &at_end, &out, stack, stack), 1);
    expect_error(6, "N_TOOCFR");

    CurveFunction small;
    U_inicfn(&small);
    // The quartic has n = 7 and m = 12, so one insertion needs n = 8 and m = 13. An output that
    // already has arrays of another size (n = 6, m = 11) is refused, not reallocated.
    ASSERT_EQ(U_getcfn(&small, 6, 4, 11, stack), 0);
    EXPECT_EQ(N_toocfi(f.get(), 0.5, 1, &small, stack, stack), 1);
    expect_error(9, "N_TOOCFI");
}

TEST_F(FunctionToolsTest, InPlaceInsertionReplacesTheArraysAndFailuresLeaveTheInput) {
    TestFunction f = quartic();
    Stack stack;
    // The input must own its arrays on this stack, because the in-place call takes the old ones
    // off it.
    CurveFunction in = copy_on(f.get(), stack);
    double *old = in.cvl->f;
    ASSERT_EQ(N_toocfi(&in, 0.5, 0, &in, stack, stack), 0);  // r = 0: a copy
    // The addresses can be relied on to differ only if the new array is allocated before the old
    // one is released. After the call, old serves as an address to look up and must not be
    // dereferenced.
    EXPECT_NE(in.cvl->f, old);
    EXPECT_FALSE(on_stack(stack, KW_LIST_R1D, old));
    EXPECT_EQ(coefficients(&in), coefficients(f.get()));

    std::vector<double> X = {0.2, 0.8};
    KnotVector list{1, X.data()};
    for (int routine = 0; routine < 2; ++routine) {
        // These live outside the callbacks because the first callback rebuilds them for an attempt
        // and the last one compares against them after the failure.
        CurveFunction g, fields;
        std::vector<double> c, U;
        for_each_in_place_failure(
            [&](AllocationStack *s) {
                g = copy_on(f.get(), s);
                // This copies the struct with its pointers, not the arrays. Together with the
                // values saved in c and U it shows both a swapped array and one overwritten in
                // place.
                fields = g;
                c = coefficients(&g);
                U = values_of(g.knt);
            },
            [&](AllocationStack *s) {
                return routine == 0 ? N_toocfi(&g, 0.5, 2, &g, s, s)
                                    : N_toocfr(&g, &list, &g, s, s);
            },
            [&] {
                EXPECT_EQ(g.cvl, fields.cvl);
                EXPECT_EQ(g.knt, fields.knt);
                EXPECT_EQ(coefficients(&g), c);
                EXPECT_EQ(values_of(g.knt), U);
            });
    }
}

TEST_F(FunctionToolsTest, BezierPiecesFollowTheFunctionSpanBySpan) {
    TestFunction f = quartic();
    Stack stack;
    CurveFunction **pieces = nullptr;
    // The odd start value shows that the routine really sets last, which is the highest piece
    // index: three spans give 2.
    long last = -7;
    ASSERT_EQ(N_toocfd(f.get(), &pieces, &last, stack), 0);
    const double breaks[] = {0.0, 0.3, 0.65, 1.0};
    ASSERT_EQ(last, 2);
    for (long g = 0; g <= last; ++g) {
        CurveFunction *piece = pieces[g];
        EXPECT_EQ(piece->p, 4);
        ASSERT_EQ(piece->cvl->n, 4);
        ASSERT_EQ(piece->knt->m, 9);
        // A piece of degree 4 has ten knots, five at each end of its span. For g = 1, indices 0 to
        // 4 hold 0.3 and indices 5 to 9 hold 0.65.
        for (long i = 0; i <= 9; ++i) EXPECT_EQ(piece->knt->U[i], breaks[g + (i > 4 ? 1 : 0)]);
        // Both evaluations get the same u and side, so at a break the function is compared with
        // the piece from the same side.
        for_each_sample(breaks[g], breaks[g + 1], 40, [&](double u, short side) {
            double x = 0, y = 0;
            N_cfnevn(f.get(), u, side, &x);
            N_cfnevn(piece, u, side, &y);
            EXPECT_NEAR(x, y, 1e-13);
        });
    }
    // A multiplicity-p knot needs no insertion: the pieces share its value.
    TestFunction corner = function_on(3, knots_with(3, {{0.5, 3}}));
    ASSERT_EQ(N_toocfd(corner.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 1);
    // Degree 3 with a triple knot gives seven coefficients; the pieces take 0 to 3 and 3 to 6, so
    // coefficient 3 ends one and starts the other, bit for bit.
    EXPECT_EQ(pieces[0]->cvl->f[3], corner.get()->cvl->f[3]);
    EXPECT_EQ(pieces[1]->cvl->f[0], corner.get()->cvl->f[3]);
    // Without interior knots the one piece is the function.
    TestFunction bezier = function_on(5, knots_with(5, {}));
    ASSERT_EQ(N_toocfd(bezier.get(), &pieces, &last, stack), 0);
    ASSERT_EQ(last, 0);
    EXPECT_EQ(coefficients(pieces[0]), coefficients(bezier.get()));
}

TEST_F(FunctionToolsTest, CurveFunctionAllocationFailures) {
    TestFunction f = quartic();
    std::vector<double> X = {0.2, 0.8};
    KnotVector list{1, X.data()};
    for (int routine = 0; routine < 3; ++routine) {
        // Routine 2 is the one that receives &last; the value -5 must survive its failures, so the
        // count may be written only once nothing can fail any more.
        long last = -5;
        kwtest::for_each_heap_failure(
            [&](AllocationStack *s) {
                CurveFunction out;
                U_inicfn(&out);
                CurveFunction **pieces = nullptr;
                // The callback returns true when the tool reports the failure with status 1.
                if (routine == 0) return N_toocfi(f.get(), 0.5, 2, &out, s, s) == 1;
                if (routine == 1) return N_toocfr(f.get(), &list, &out, s, s) == 1;
                return N_toocfd(f.get(), &pieces, &last, s) == 1;
            },
            [&](long) { EXPECT_EQ(last, -5); });
    }
}

// ---- surface functions ----------------------------------------------------

TEST_F(FunctionToolsTest, SurfaceInsertionThenRemovalIsARoundTrip) {
    TestSurfaceFunction f = patch_function();
    for (short dir : {short{1}, short{2}}) {
        for (double u : {0.4, 0.6}) {
            SCOPED_TRACE(dir * 10 + u);
            Stack stack;
            SurfaceFunction in = copy_on(f.get(), stack);
            // Two copies fit in each case: in u, 0.4 goes from 1 to the degree 3, and in v, where
            // 0.4 is no knot, it goes from 0 to the degree 2. The value 0.6 is new in both
            // directions.
            const long r = 2;
            ASSERT_EQ(N_toosfi(&in, u, r, dir, &in, stack, stack), 0);
            EXPECT_EQ(dir == 1 ? in.svl->n : in.svl->m,
                      (dir == 1 ? f.get()->svl->n : f.get()->svl->m) + r);
            EXPECT_LT(sampled_gap(f.get(), &in), 1e-13);
            // A change in one direction must leave the knots of the other as they were.
            const KnotVector *untouched = dir == 1 ? f.get()->vknt : f.get()->uknt;
            EXPECT_EQ(values_of(dir == 1 ? in.vknt : in.uknt), values_of(untouched));
            // Removal takes a single stack, unlike insertion. It takes out r copies, so the
            // original simple knot 0.4 in u has to remain.
            ASSERT_EQ(N_toosfm(&in, u, r, dir, &in, stack), 0);
            EXPECT_EQ(values_of(in.uknt), values_of(f.get()->uknt));
            EXPECT_EQ(values_of(in.vknt), values_of(f.get()->vknt));
            const auto want = net_of(f.get());
            const auto got = net_of(&in);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                for (size_t j = 0; j < want[i].size(); ++j)
                    EXPECT_NEAR(got[i][j], want[i][j], 1e-12) << i << " " << j;
        }
    }
}

TEST_F(FunctionToolsTest, SurfaceRefinementEqualsRepeatedInsertionAndKeepsValues) {
    TestSurfaceFunction f = patch_function();
    // Two copies are the most that the v direction of degree 2 can take at a new knot, so the same
    // list serves both directions.
    std::vector<double> X = {0.6, 0.6};
    KnotVector list{1, X.data()};
    for (short dir : {short{1}, short{2}}) {
        SCOPED_TRACE(dir);
        Stack stack;
        SurfaceFunction a, b;
        U_inisfn(&a);
        U_inisfn(&b);
        ASSERT_EQ(N_toosfr(f.get(), &list, dir, &a, stack, stack), 0);
        ASSERT_EQ(N_toosfi(f.get(), 0.6, 2, dir, &b, stack, stack), 0);
        EXPECT_EQ(values_of(a.uknt), values_of(b.uknt));
        EXPECT_EQ(values_of(a.vknt), values_of(b.vknt));
        const auto na = net_of(&a), nb = net_of(&b);
        ASSERT_EQ(na.size(), nb.size());
        for (size_t i = 0; i < na.size(); ++i)
            for (size_t j = 0; j < na[i].size(); ++j) EXPECT_NEAR(na[i][j], nb[i][j], 1e-14);
        EXPECT_LT(sampled_gap(f.get(), &a), 1e-13);
    }
    // A spread list in v.
    std::vector<double> Y = {0.1, 0.25, 0.6, 0.95};
    KnotVector spread{3, Y.data()};
    Stack stack;
    SurfaceFunction c;
    U_inisfn(&c);
    ASSERT_EQ(N_toosfr(f.get(), &spread, 2, &c, stack, stack), 0);
    // Four values add four coefficients to each row, from m = 6 to 10, also where 0.25 merely
    // raises an existing knot to double.
    EXPECT_EQ(c.svl->m, f.get()->svl->m + 4);
    EXPECT_EQ(values_of(c.uknt), values_of(f.get()->uknt));
    EXPECT_LT(sampled_gap(f.get(), &c), 1e-13);
}

TEST_F(FunctionToolsTest, SurfaceFunctionErrorsInTheirOrder) {
    TestSurfaceFunction f = patch_function();
    Stack stack;
    SurfaceFunction out;
    U_inisfn(&out);
    EXPECT_EQ(N_toosfi(f.get(), 0.5, 1, 3, &out, stack, stack), 1);
    expect_error(13, "N_TOOSFI");
    EXPECT_EQ(N_toosfi(f.get(), 1.0, 1, 1, &out, stack, stack), 1);
    expect_error(6, "N_TOOSFI");
    EXPECT_EQ(N_toosfi(f.get(), 0.7, 2, 1, &out, stack, stack), 1);  // 2 + 2 > 3
    expect_error(6, "N_TOOSFI");

    KnotVector empty{-1, nullptr};
    // The list and the direction are both wrong here; code 14 shows that the list is checked
    // first.
    EXPECT_EQ(N_toosfr(f.get(), &empty, 3, &out, stack, stack), 1);
    expect_error(14, "N_TOOSFR");
    std::vector<double> X = {0.5};
    KnotVector one{0, X.data()};
    EXPECT_EQ(N_toosfr(f.get(), &one, 0, &out, stack, stack), 1);
    expect_error(13, "N_TOOSFR");
    std::vector<double> Y = {0.0};
    KnotVector at_start{0, Y.data()};
    EXPECT_EQ(N_toosfr(f.get(), &at_start, 2, &out, stack, stack), 1);
    expect_error(6, "N_TOOSFR");

    EXPECT_EQ(N_toosfm(f.get(), 0.4, 1, 3, &out, stack), 1);
    expect_error(13, "N_TOOSFM");
    EXPECT_EQ(N_toosfm(f.get(), 0.0, 1, 1, &out, stack), 1);
    expect_error(6, "N_TOOSFM");
    // Asking for more copies than the knot has is an error here, whereas the curve routine
    // N_toocrm clips the number to the multiplicity.
    EXPECT_EQ(N_toosfm(f.get(), 0.4, 2, 1, &out, stack), 1);  // multiplicity 1
    expect_error(4, "N_TOOSFM");

    // num = 0 leaves the function unchanged (a copy when separate).
    SurfaceFunction copy;
    U_inisfn(&copy);
    ASSERT_EQ(N_toosfm(f.get(), 0.4, 0, 1, &copy, stack), 0);
    EXPECT_EQ(net_of(&copy), net_of(f.get()));
    EXPECT_EQ(values_of(copy.uknt), values_of(f.get()->uknt));
}

TEST_F(FunctionToolsTest, SurfacePatchesFollowTheFunction) {
    TestSurfaceFunction f = patch_function();
    Stack stack;
    SurfaceFunction ***patches = nullptr;
    long lu = -1, lv = -1;
    ASSERT_EQ(N_toosfd(f.get(), &patches, &lu, &lv, stack), 0);
    const double ub[] = {0.0, 0.4, 0.7, 1.0};
    const double vb[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    // lu and lv are highest indices, so there are 3 by 4 patches, the first index running in u.
    ASSERT_EQ(lu, 2);
    ASSERT_EQ(lv, 3);
    for (long i = 0; i <= lu; ++i)
        for (long j = 0; j <= lv; ++j) {
            SurfaceFunction *patch = patches[i][j];
            ASSERT_EQ(patch->svl->n, 3);
            ASSERT_EQ(patch->svl->m, 2);
            // A patch has p + 1 = 4 equal knots at each end in u and q + 1 = 3 in v, so the switch
            // to the right break comes after index 3 here and after index 2 below.
            for (long k = 0; k <= 7; ++k) EXPECT_EQ(patch->uknt->U[k], ub[i + (k > 3 ? 1 : 0)]);
            for (long k = 0; k <= 5; ++k) EXPECT_EQ(patch->vknt->U[k], vb[j + (k > 2 ? 1 : 0)]);
            for_each_sample(ub[i], ub[i + 1], 6, [&](double u, short su) {
                for_each_sample(vb[j], vb[j + 1], 6, [&](double v, short sv) {
                    double x = 0, y = 0;
                    N_sfnevn(f.get(), u, v, su, sv, &x);
                    N_sfnevn(patch, u, v, su, sv, &y);
                    EXPECT_NEAR(x, y, 1e-13);
                });
            });
        }
    // Without interior knots the one patch is the function.
    TestSurfaceFunction bezier = surface_function_on(2, 3, knots_with(2, {}), knots_with(3, {}));
    ASSERT_EQ(N_toosfd(bezier.get(), &patches, &lu, &lv, stack), 0);
    EXPECT_EQ(lu, 0);
    EXPECT_EQ(lv, 0);
    EXPECT_EQ(net_of(patches[0][0]), net_of(bezier.get()));
}

TEST_F(FunctionToolsTest, SurfaceFunctionInPlaceFailuresAndAllocationFailures) {
    TestSurfaceFunction f = patch_function();
    std::vector<double> X = {0.2, 0.9};
    KnotVector list{1, X.data()};
    for (int routine = 0; routine < 3; ++routine) {
        SurfaceFunction in, fields;
        std::vector<std::vector<double>> rows;
        // Each attempt starts from a fresh copy, since the run that finally succeeds, or a faulty
        // one, changes the input.
        for_each_in_place_failure(
            [&](AllocationStack *s) {
                in = copy_on(f.get(), s);
                fields = in;
                rows = net_of(&in);
            },
            [&](AllocationStack *s) {
                if (routine == 0) return N_toosfi(&in, 0.55, 2, 2, &in, s, s);
                if (routine == 1) return N_toosfr(&in, &list, 1, &in, s, s);
                // 0.7 is double in u, so one copy can be taken out and one stays.
                return N_toosfm(&in, 0.7, 1, 1, &in, s);
            },
            [&] {
                // The pointers and the values are both compared: a failed call may neither attach
                // new arrays nor touch the old ones.
                EXPECT_EQ(in.svl, fields.svl);
                EXPECT_EQ(in.uknt, fields.uknt);
                EXPECT_EQ(in.vknt, fields.vknt);
                EXPECT_EQ(net_of(&in), rows);
            });
    }
    for (int routine = 0; routine < 3; ++routine) {
        // These are handed to the decomposition, routine 1, which must leave both counts alone
        // when it fails.
        long lu = -3, lv = -3;
        kwtest::for_each_heap_failure(
            [&](AllocationStack *s) {
                SurfaceFunction out;
                U_inisfn(&out);
                SurfaceFunction ***patches = nullptr;
                // The numbering differs from the loop above: 0 is removal, 1 decomposition and 2
                // insertion, here with a separate output instead of in place.
                if (routine == 0) return N_toosfm(f.get(), 0.7, 1, 1, &out, s) == 1;
                if (routine == 1) return N_toosfd(f.get(), &patches, &lu, &lv, s) == 1;
                return N_toosfi(f.get(), 0.6, 1, 1, &out, s, s) == 1;
            },
            [&](long) {
                EXPECT_EQ(lu, -3);
                EXPECT_EQ(lv, -3);
            });
    }
}

}  // namespace
