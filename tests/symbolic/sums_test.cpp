// Sums, differences and combinations of curves and curve functions, and
// the cross-boundary derivative curves, checked pointwise against the
// operands' values and against surface derivatives.
#include <functional>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;

// Adds, subtracts and combines curves and curve functions, and derives the cross-boundary
// derivative curves of surfaces. A test builds its operands, initialises an empty result, passes
// both to the library with an allocation stack, and then evaluates the result at many parameters
// against the same arithmetic done on the operands' own points. Non-rational pairs take a
// polynomial road and pairs with a rational member a rational one; the two differ in range, degree
// and the moment an error is found. Further checks cover knot structure, error codes, the state of
// operands after a call, and failing allocations.
class Sums : public kwtest::StackTest {};

using CurveMaker = TestCurve (*)();

TEST_F(Sums, CurveSumsAtManyParameters) {
    const CurveMaker curves[] = {space_cubic, rational_quadratic, planar_quadratic,
                                 planar_rational_cubic};
    // The four curves cover 3-D and 2-D, rational and non-rational, in both orders and also paired
    // with themselves: 16 pairs with two operations make 32 cases.
    for (CurveMaker make1 : curves) {
        for (CurveMaker make2 : curves) {
            for (short op : {short(1), short(2)}) {
                // Operands are built anew for each case, so a change made by one call cannot hide
                // in the next comparison.
                TestCurve c1 = make1();
                TestCurve c2 = make2();
                const std::vector<ControlPoint> b1 = points_of(c1.get());
                const std::vector<ControlPoint> b2 = points_of(c2.get());
                Curve out, comb;
                // The result must be initialised before the call, which then fills it.
                U_inicur(&out);
                U_inicur(&comb);
                ASSERT_EQ(N_symscc(c1.get(), c2.get(), op, &out, &stack), 0);
                // The operation applies after the factors: operation 1 gives 0.5 c1 - 2 c2,
                // operation 2 gives 0.5 c1 + 2 c2.
                ASSERT_EQ(N_symcmc(0.5, c1.get(), -2.0, c2.get(), op, &comb, &stack), 0);
                // The operands leave as they came (a non-rational one too).
                expect_same_points(c1.get(), b1);
                expect_same_points(c2.get(), b2);
                // The sum is 2-D only if both operands are; one 3-D operand is enough to give the
                // result real z values.
                const bool flat = c1.get()->pol->Pw[0].wz == KW_ABSENT_Z &&
                                  c2.get()->pol->Pw[0].wz == KW_ABSENT_Z;
                EXPECT_EQ(out.pol->Pw[0].wz == KW_ABSENT_Z, flat);
                const double s = op == 1 ? 1.0 : -1.0;
                for (double u : params()) {
                    const Point a = point_at(c1.get(), u);
                    const Point b = point_at(c2.get(), u);
                    const Point sum{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
                    EXPECT_LT(gap(point_at(&out, u), sum), 1e-11) << u;
                    // The factor -2 is folded into the sign: with s = 1 the second term is -2b,
                    // with s = -1 it is +2b.
                    const Point lin{0.5 * a.x - s * 2 * b.x, 0.5 * a.y - s * 2 * b.y,
                                    0.5 * a.z - s * 2 * b.z};
                    EXPECT_LT(gap(point_at(&comb, u), lin), 1e-11) << u;
                }
            }
        }
    }
}

TEST_F(Sums, FunctionSums) {
    TestFunction f = cubic_function();
    TestFunction g = quadratic_function();
    CurveFunction out;
    U_inicfn(&out);
    ASSERT_EQ(N_symscf(f.get(), g.get(), 2, 0, &out, &stack), 0);
    for (double u : params())
        EXPECT_NEAR(value_at(&out, u), value_at(f.get(), u) - value_at(g.get(), u), 1e-13);
    // Flag 1 on operands of different sizes takes the full road.
    CurveFunction flagged;
    U_inicfn(&flagged);
    // The flag asks for plain coefficient addition, but f has six coefficients of degree 3 and g
    // four of degree 2. The result therefore has to match the unflagged one exactly, not merely
    // closely.
    ASSERT_EQ(N_symscf(f.get(), g.get(), 2, 1, &flagged, &stack), 0);
    ASSERT_EQ(flagged.cvl->n, out.cvl->n);
    for (long i = 0; i <= out.cvl->n; ++i) EXPECT_EQ(flagged.cvl->f[i], out.cvl->f[i]);
    // Flag 1 on compatible operands adds the coefficients as they stand.
    TestFunction h({1, 1, 1, 1, 1, 1}, 3, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
    CurveFunction same;
    U_inicfn(&same);
    ASSERT_EQ(N_symscf(f.get(), h.get(), 1, 1, &same, &stack), 0);
    for (long i = 0; i <= 5; ++i) EXPECT_EQ(same.cvl->f[i], f.get()->cvl->f[i] + 1.0);
}

TEST_F(Sums, StructureOfPolynomialSums) {
    // C - C is the zero curve with C's degree and knots.
    TestCurve C = space_cubic();
    Curve zero;
    U_inicur(&zero);
    // The same curve serves as both operands, so they already share degree and knots and nothing
    // needs to be raised or inserted.
    ASSERT_EQ(N_symscc(C.get(), C.get(), 2, &zero, &stack), 0);
    EXPECT_EQ(zero.p, 3);
    ASSERT_EQ(zero.knt->m, C.get()->knt->m);
    for (long e = 0; e <= zero.knt->m; ++e) EXPECT_EQ(zero.knt->U[e], C.get()->knt->U[e]);
    for (long i = 0; i <= zero.pol->n; ++i) EXPECT_EQ(zero.pol->Pw[i].wx, 0.0);

    // Degrees 2 and 3 on the same simple knots: degree 3, every interior knot twice.
    TestCurve q({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 1),
                 plain_point(3, 2, 0), plain_point(4, 0, 0)},
                2, {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1});
    TestCurve c({plain_point(0, 1, 0), plain_point(1, 0, 0), plain_point(2, 1, 1),
                 plain_point(3, 0, 0), plain_point(4, 1, 0), plain_point(5, 0, 2)},
                3, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1});
    Curve sum;
    U_inicur(&sum);
    ASSERT_EQ(N_symscc(q.get(), c.get(), 1, &sum, &stack), 0);
    EXPECT_EQ(sum.p, 3);
    // The count compares knots with ==, so the sum must carry the very double that 1.0 / 3 gave in
    // the operands.
    EXPECT_EQ(multiplicity(sum.knt, 1.0 / 3), 2);
    EXPECT_EQ(multiplicity(sum.knt, 2.0 / 3), 2);

    // Two degree-0 curves with different knots.
    TestCurve d1({plain_point(1, 0, 0), plain_point(2, 0, 0)}, 0, {0, 0.5, 1});
    TestCurve d2({plain_point(0, 1, 0), plain_point(0, 3, 0)}, 0, {0, 0.25, 1});
    Curve dsum;
    U_inicur(&dsum);
    ASSERT_EQ(N_symscc(d1.get(), d2.get(), 1, &dsum, &stack), 0);
    for (double u : {0.1, 0.3, 0.7}) {
        const Point expect{u < 0.5 ? 1.0 : 2.0, u < 0.25 ? 1.0 : 3.0, 0};
        EXPECT_LT(gap(point_at(&dsum, u), expect), 1e-15) << u;
    }
}

// Interior knots 0.5 and 1 - 5e-13 against 0.3 with ends within PTOL.
TEST_F(Sums, KnotsNearTheEnd) {
    TestCurve a(
        {plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 1), plain_point(3, 2, 0)}, 1,
        {0, 0, 0.5, 1 - 5e-13, 1 + 5e-13, 1 + 5e-13});
    TestCurve b({plain_point(0, 1, 0), plain_point(1, 0, 0), plain_point(2, 1, 1)}, 1,
                {0, 0, 0.3, 1, 1});
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_symscc(a.get(), b.get(), 1, &out, &stack), 0);
    // Sampling stops at 0.999 because a runs from its third to its fourth control point within the
    // last 1e-12 of its range. There a parameter shift of 5e-13 would move the point half that
    // way, and no comparison would hold.
    for (double u : params(0, 0.999)) {
        const Point p = point_at(a.get(), u);
        const Point q = point_at(b.get(), u);
        EXPECT_LT(gap(point_at(&out, u), Point{p.x + q.x, p.y + q.y, p.z + q.z}), 1e-9) << u;
    }
}

TEST_F(Sums, RangesAndRationalityAfterErrors) {
    // [0, 1] and [1, 2]: the polynomial road lies on [1, 2], the rational on [0, 1].
    TestCurve a({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 0)}, 2,
                {0, 0, 0, 1, 1, 1});
    TestCurve b({plain_point(0, 1, 0), plain_point(1, 0, 0), plain_point(2, 1, 0)}, 2,
                {1, 1, 1, 2, 2, 2});
    Curve poly;
    U_inicur(&poly);
    ASSERT_EQ(N_symscc(a.get(), b.get(), 1, &poly, &stack), 0);
    // The polynomial road maps the first operand onto the second's range, so the sum starts at 1
    // although a starts at 0.
    EXPECT_EQ(poly.knt->U[0], 1.0);
    EXPECT_EQ(a.get()->knt->U[0], 0.0);  // only the copy moved
    // A rational partner on the same range [1, 2] as b, to send the same operand a down the other
    // road.
    TestCurve r(
        {weighted_point(0, 1, 0, 1), weighted_point(1, 0, 0, 2), weighted_point(2, 1, 0, 1)}, 2,
        {1, 1, 1, 2, 2, 2});
    Curve rat;
    U_inicur(&rat);
    ASSERT_EQ(N_symscc(a.get(), r.get(), 1, &rat, &stack), 0);
    EXPECT_EQ(rat.knt->U[0], 0.0);
    // A common denominator needs products of coordinates and weights, so the degrees add: 2 + 2 =
    // 4, where the polynomial sum stays at 2.
    EXPECT_EQ(rat.p, 4);
    // a has to come back with the weight marker, or later calls would treat it as rational.
    EXPECT_EQ(a.get()->pol->Pw[1].w, KW_ABSENT_W);

    // Errors 13 and 3 on the rational road leave the operand non-rational.
    Curve bad;
    U_inicur(&bad);
    EXPECT_EQ(N_symscc(a.get(), r.get(), 3, &bad, &stack), 1);
    expect_error(13, "N_SYMSCC");
    // On this road the bad operation is found before the result is given a degree, so p still
    // reads -1.
    EXPECT_EQ(bad.p, -1);
    for (long i = 0; i <= 2; ++i) EXPECT_EQ(a.get()->pol->Pw[i].w, KW_ABSENT_W);
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 15; ++i) P.push_back(plain_point(i, i % 3, 0));
    // A single-span curve of degree 15 needs 16 + 16 = 32 knots: 16 zeros, then the resize fills
    // up with ones. The degree 14 curve below gets 15 + 15 in the same way.
    std::vector<double> U(16, 0.0);
    U.resize(32, 1.0);
    TestCurve high(P, 15, U);
    std::vector<ControlPoint> R;
    for (int i = 0; i <= 14; ++i) R.push_back(weighted_point(i, 1, 0, 1 + 0.1 * i));
    std::vector<double> V(15, 0.0);
    V.resize(30, 1.0);
    TestCurve high_r(R, 14, V);
    // The rational road would need degree 15 + 14 = 29, which is refused.
    EXPECT_EQ(N_symscc(high.get(), high_r.get(), 1, &bad, &stack), 1);
    EXPECT_EQ(NERR.code, 3);
    for (long i = 0; i <= 15; ++i) EXPECT_EQ(high.get()->pol->Pw[i].w, KW_ABSENT_W);

    // The polynomial road finds a bad op after preparing the result.
    Curve prepared;
    U_inicur(&prepared);
    EXPECT_EQ(N_symscc(a.get(), b.get(), 0, &prepared, &stack), 1);
    expect_error(13, "N_SYMSCC");
    // Here the result already has its degree when error 13 comes, so a caller cannot count on an
    // untouched result after a failure.
    EXPECT_EQ(prepared.p, 2);
    // An aliased result: 14, the operand unchanged.
    const std::vector<ControlPoint> before = points_of(a.get());
    EXPECT_EQ(N_symscc(a.get(), b.get(), 1, a.get(), &stack), 1);
    expect_error(14, "N_SYMSCC");
    expect_same_points(a.get(), before);
}

TEST_F(Sums, CrossBoundaryDerivativesMatchSurfaceDerivatives) {
    for (int kind = 0; kind < 2; ++kind) {
        kwtest::TestSurface S = kwtest::bicubic_patch(4, 3);
        if (kind == 1) make_rational(S);
        // Sides 1 and 2 are the boundaries u = 0 and u = 1; sides 3 and 4 are v = 0 and v = 1. The
        // parameter t runs along the boundary, and the derivative is taken in the other direction.
        for (short side = 1; side <= 4; ++side) {
            Curve D, Dn;
            U_inicur(&D);
            U_inicur(&Dn);
            ASSERT_EQ(N_symcbr(S.get(), side, &D, &stack), 0) << side;
            // N_symcbn is compared on the non-rational patch only, while N_symcbr has to be right
            // for both kinds.
            if (kind == 0) {
                ASSERT_EQ(N_symcbn(S.get(), side, &Dn, &stack), 0);
            }
            for (double t : params(0, 1, 10)) {
                const double u = side == 1 ? 0.0 : side == 2 ? 1.0 : t;
                const double v = side == 3 ? 0.0 : side == 4 ? 1.0 : t;
                // The first index is the order in u, the second the order in v. N_surder takes row
                // pointers, hence the extra array.
                Point ders[2][2];
                Point *rows[2] = {ders[0], ders[1]};
                ASSERT_EQ(N_surder(S.get(), u, v, 1, 1, 0, 1, 1, rows), 0);
                // Both ends of a direction expect the plain partial derivative: the sign is not
                // turned to point inward on side 2 or 4.
                const Point expect = side <= 2 ? ders[1][0] : ders[0][1];
                EXPECT_LT(gap(point_at(&D, t), expect), 1e-9) << side << " " << t;
                if (kind == 0) {
                    EXPECT_LT(gap(point_at(&Dn, t), expect), 1e-9);
                }
            }
        }
    }
}

TEST_F(Sums, BilinearPatchAndBadSide) {
    kwtest::TestSurface S({{plain_point(0, 0, 0), plain_point(0, 1, 1)},
                           {plain_point(1, 0, 2), plain_point(1, 1, 5)}},
                          1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    Curve D;
    U_inicur(&D);
    ASSERT_EQ(N_symcbn(S.get(), 1, &D, &stack), 0);
    // Along u = 0 the u derivative is the second row minus the first. In z that gives 2 - 0 = 2
    // and 5 - 1 = 4.
    EXPECT_EQ(D.pol->Pw[0].wz, 2.0);
    EXPECT_EQ(D.pol->Pw[1].wz, 4.0);
    Curve E;
    U_inicur(&E);
    ASSERT_EQ(N_symcbn(S.get(), 4, &E, &stack), 0);
    // Along v = 1 the v derivative is the second column minus the first: in z, 1 - 0 = 1 and 5 - 2
    // = 3.
    EXPECT_EQ(E.pol->Pw[0].wz, 1.0);
    EXPECT_EQ(E.pol->Pw[1].wz, 3.0);
    for (short side : {short(0), short(5)}) {
        Curve F;
        U_inicur(&F);
        EXPECT_EQ(N_symcbn(S.get(), side, &F, &stack), 1);
        expect_error(14, "N_SYMCBN");
        // A refused side leaves the result empty, so F can go straight into the next call.
        EXPECT_EQ(F.pol, nullptr);
        kwtest::TestSurface R = kwtest::bicubic_patch(4, 3);
        make_rational(R);
        EXPECT_EQ(N_symcbr(R.get(), side, &F, &stack), 1);
        expect_error(14, "N_SYMCBR");
        EXPECT_EQ(F.pol, nullptr);
    }
}

TEST(SumsMemory, EveryAllocationFailure) {
    const struct {
        const char *name;
        // Returns the library's status, so that the loop at the end can tell a failed call from a
        // completed one.
        std::function<short(AllocationStack *)> call;
    } calls[] = {
        {"N_SYMSCC poly",
         [](AllocationStack *s) {
             TestCurve a = planar_quadratic();
             TestCurve b = space_cubic();
             Curve out;
             U_inicur(&out);
             return N_symscc(a.get(), b.get(), 1, &out, s);
         }},
        {"N_SYMSCC rational",
         [](AllocationStack *s) {
             TestCurve a = planar_quadratic();
             TestCurve b = rational_quadratic();
             Curve out;
             U_inicur(&out);
             const short st = N_symscc(a.get(), b.get(), 1, &out, s);
             // Checked on failing runs as well as on a good one: the status is kept in st so that
             // the operand can be inspected before returning.
             EXPECT_EQ(a.get()->pol->Pw[0].w, KW_ABSENT_W);
             return st;
         }},
        {"N_SYMSCF",
         [](AllocationStack *s) {
             TestFunction f = cubic_function();
             TestFunction g = quadratic_function();
             CurveFunction out;
             U_inicfn(&out);
             return N_symscf(f.get(), g.get(), 1, 0, &out, s);
         }},
        {"N_SYMCMC",
         [](AllocationStack *s) {
             TestCurve a = planar_quadratic();
             TestCurve b = space_cubic();
             Curve out;
             U_inicur(&out);
             return N_symcmc(2, a.get(), 3, b.get(), 1, &out, s);
         }},
        {"N_SYMCBR",
         [](AllocationStack *s) {
             kwtest::TestSurface S = kwtest::bicubic_patch(4, 3);
             make_rational(S);
             Curve out;
             U_inicur(&out);
             return N_symcbr(S.get(), 2, &out, s);
         }},
        {"N_SYMCBN",
         [](AllocationStack *s) {
             kwtest::TestSurface S = kwtest::bicubic_patch(4, 3);
             make_rational(S);
             Curve out;
             U_inicur(&out);
             return N_symcbn(S.get(), 3, &out, s);
         }},
    };
    for (const auto &c : calls) {
        const long points =
            kwtest::for_each_heap_failure([&](AllocationStack *s) { return c.call(s) != 0; });
        // A count of 0 would mean that no failure was tried, and the case would pass without
        // testing anything.
        EXPECT_GT(points, 0) << c.name;
    }
}

}  // namespace
