// Products of curve functions and curves, checked pointwise against the
// factors' own values from the library's evaluators.
#include <functional>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;

// Checks the products of curve functions and curves by evaluating the result and its factors at
// the same parameters and comparing the values. The fixture adds nothing of its own: the stack the
// tests pass as &stack is inherited. A test builds its factors, puts the result record into its
// initial state with U_inicur or U_inicfn, calls the product, and then looks at degree, knots and
// values. Later tests pin the refusals by code and routine name, and the last one runs each
// product with injected heap failures on a stack handed to it by the helper.
class CurveProducts : public kwtest::StackTest {};

using CurveMaker = TestCurve (*)();

// f times each kind of curve: N_sympfc is f(u) C(u); N_sympf4 keeps C(u)
// where f != 0 and has the weight f W.
TEST_F(CurveProducts, FunctionTimesCurveAtManyParameters) {
    const CurveMaker curves[] = {space_cubic, rational_quadratic, planar_quadratic,
                                 planar_rational_cubic};
    // The makers are called afresh for each pairing because a product may re-range a factor in
    // place, as ShorterFactorIsReranged shows; sharing one object would carry such a change into
    // the next pairing.
    for (CurveMaker make : curves) {
        for (int kind = 0; kind < 2; ++kind) {
            TestFunction f = kind == 0 ? cubic_function() : quadratic_function();
            TestCurve C = make();
            Curve out;
            U_inicur(&out);
            ASSERT_EQ(N_sympfc(f.get(), C.get(), &out, &stack), 0);
            // Degrees add under multiplication: a piece of degree 3 times a piece of degree 2 is a
            // polynomial of degree 5.
            EXPECT_EQ(out.p, f.get()->p + C.get()->p);
            // A missing z or w is marked by a sentinel in the control point. Both sides are
            // compared as booleans, so the test needs no knowledge of which maker is planar or
            // rational.
            EXPECT_EQ(out.pol->Pw[0].wz == KW_ABSENT_Z, C.get()->pol->Pw[0].wz == KW_ABSENT_Z);
            EXPECT_EQ(out.pol->Pw[0].w == KW_ABSENT_W, C.get()->pol->Pw[0].w == KW_ABSENT_W);
            Curve out4;
            U_inicur(&out4);
            ASSERT_EQ(N_sympf4(f.get(), C.get(), &out4, &stack), 0);
            for (double u : params()) {
                const double fu = value_at(f.get(), u);
                const Point Cu = point_at(C.get(), u);
                const Point expect{fu * Cu.x, fu * Cu.y, fu * Cu.z};
                // The bound is absolute where f is near zero and relative where f is large; a
                // purely relative bound would fail at the zeros of f.
                EXPECT_LT(gap(point_at(&out, u), expect), 1e-12 * (1 + std::fabs(fu))) << u;
                // The function multiplies the point and not the weight, so the result carries the
                // weight of C itself.
                EXPECT_NEAR(weight_at(&out, u), weight_at(C.get(), u), 1e-12);
                if (C.get()->pol->Pw[0].w != KW_ABSENT_W) {
                    // Here the weight takes the factor f as well. Position and weight then share
                    // that factor, it cancels on projection, and the point of C comes back.
                    EXPECT_NEAR(weight_at(&out4, u), fu * weight_at(C.get(), u), 1e-12) << u;
                    // Projection divides by f W, which loses digits as f nears zero. The point is
                    // therefore compared where |f| exceeds 1e-3, and with 1e-10 in place of 1e-12,
                    // since the division can magnify rounding about a thousandfold.
                    if (std::fabs(fu) > 1e-3) {
                        EXPECT_LT(gap(point_at(&out4, u), Cu), 1e-10) << u;
                    }
                } else {
                    // Without weights there is nothing to carry f, so N_sympf4 must give the same
                    // f(u) C(u) as N_sympfc.
                    EXPECT_LT(gap(point_at(&out4, u), expect), 1e-12 * (1 + std::fabs(fu)));
                }
            }
        }
    }
}

TEST_F(CurveProducts, FunctionTimesFunction) {
    TestFunction f = cubic_function();
    TestFunction g = quadratic_function();
    CurveFunction fg, ff;
    U_inicfn(&fg);
    U_inicfn(&ff);
    ASSERT_EQ(N_sympff(f.get(), g.get(), &fg, &stack), 0);
    // The same record is passed for both factors. That is allowed for inputs; it is sharing with
    // the result that is refused, see ErrorsBeforeAnythingChanges.
    ASSERT_EQ(N_sympff(f.get(), f.get(), &ff, &stack), 0);
    EXPECT_EQ(fg.p, 5);
    EXPECT_EQ(ff.p, 6);
    for (double u : params()) {
        const double fu = value_at(f.get(), u);
        EXPECT_NEAR(value_at(&fg, u), fu * value_at(g.get(), u), 1e-12) << u;
        EXPECT_NEAR(value_at(&ff, u), fu * fu, 1e-12) << u;
    }
}

// Numerator over denominator is c1(u) . c2(u); for two non-rational curves
// the numerator alone, and the denominator record stays as passed.
TEST_F(CurveProducts, DotProductAtManyParameters) {
    const CurveMaker curves[] = {space_cubic, rational_quadratic, planar_quadratic,
                                 planar_rational_cubic};
    for (CurveMaker make1 : curves) {
        for (CurveMaker make2 : curves) {
            TestCurve c1 = make1();
            TestCurve c2 = make2();
            // One weighted factor is enough to make the dot product a quotient, so the two flags
            // are joined with or.
            const bool rational =
                c1.get()->pol->Pw[0].w != KW_ABSENT_W || c2.get()->pol->Pw[0].w != KW_ABSENT_W;
            CurveFunction num, den;
            U_inicfn(&num);
            U_inicfn(&den);
            ASSERT_EQ(N_sympcd(c1.get(), c2.get(), &num, &den, &stack), 0);
            if (!rational) {
                // Degree -1 and null pointers are the state in which U_inicfn left the record,
                // which shows that no denominator was built.
                EXPECT_EQ(den.p, -1);
                EXPECT_EQ(den.cvl, nullptr);
                EXPECT_EQ(den.knt, nullptr);
            } else {
                // Numerator and denominator come out with equal degree and equal highest index,
                // whichever of the two factors is the weighted one.
                EXPECT_EQ(den.p, num.p);
                EXPECT_EQ(den.cvl->n, num.cvl->n);
            }
            for (double u : params()) {
                const Point a = point_at(c1.get(), u);
                const Point b = point_at(c2.get(), u);
                const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
                const double value =
                    rational ? value_at(&num, u) / value_at(&den, u) : value_at(&num, u);
                // The error bound grows with the size of the dot product but stays at 1e-11 when
                // the two vectors are nearly perpendicular and the value is close to zero.
                EXPECT_NEAR(value, dot, 1e-11 * (1 + std::fabs(dot))) << u;
            }
        }
    }
}

// c1 x c2, always 3-D.
TEST_F(CurveProducts, CrossProductAtManyParameters) {
    const CurveMaker curves[] = {space_cubic, rational_quadratic, planar_quadratic,
                                 planar_rational_cubic};
    for (CurveMaker make1 : curves) {
        for (CurveMaker make2 : curves) {
            TestCurve c1 = make1();
            TestCurve c2 = make2();
            Curve out;
            U_inicur(&out);
            ASSERT_EQ(N_sympcc(c1.get(), c2.get(), &out, &stack), 0);
            // The z slot must be present even for two planar factors: vectors in the xy plane have
            // a cross product along z, so dropping z would lose the whole result.
            EXPECT_NE(out.pol->Pw[0].wz, KW_ABSENT_Z);
            for (double u : params()) {
                const Point a = point_at(c1.get(), u);
                const Point b = point_at(c2.get(), u);
                // The order of the factors fixes the sign; swapping a and b here would negate each
                // component.
                const Point x{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
                EXPECT_LT(gap(point_at(&out, u), x),
                          1e-10 * (1 + std::fabs(x.x) + std::fabs(x.y) + std::fabs(x.z)))
                    << u;
            }
        }
    }
}

// Two lines on one span give degree 1 + 1 = 2 and three coefficients. The last is the cross
// product of the end points: (1, 2, 0.5) x (-1, 3, 2) has x = 2*2 - 0.5*3 = 2.5, y = 0.5*(-1) -
// 1*2 = -2.5 and z = 1*3 - 2*(-1) = 5. Swapping the factors must flip the sign of each
// coefficient, not just of sampled points.
TEST_F(CurveProducts, CrossProductOfTwoLinesIsAntisymmetric) {
    TestCurve a({plain_point(0, 0, 0), plain_point(1, 2, 0.5)}, 1, {0, 0, 1, 1});
    TestCurve b({plain_point(1, 0, 1), plain_point(-1, 3, 2)}, 1, {0, 0, 1, 1});
    Curve ab, ba;
    U_inicur(&ab);
    U_inicur(&ba);
    ASSERT_EQ(N_sympcc(a.get(), b.get(), &ab, &stack), 0);
    ASSERT_EQ(N_sympcc(b.get(), a.get(), &ba, &stack), 0);
    // These are fatal assertions because the loop below indexes control points 0 to 2.
    ASSERT_EQ(ab.p, 2);
    ASSERT_EQ(ab.pol->n, 2);
    for (long i = 0; i <= 2; ++i) {
        EXPECT_DOUBLE_EQ(ab.pol->Pw[i].wx, -ba.pol->Pw[i].wx);
        EXPECT_DOUBLE_EQ(ab.pol->Pw[i].wy, -ba.pol->Pw[i].wy);
        EXPECT_DOUBLE_EQ(ab.pol->Pw[i].wz, -ba.pol->Pw[i].wz);
        EXPECT_EQ(ab.pol->Pw[i].w, KW_ABSENT_W);
    }
}

// The multiplicity a product keeps at a breakpoint, and its sizes.
TEST_F(CurveProducts, KnotMultiplicities) {
    // A case with empty g and Ug multiplies f by itself. The field knot is the breakpoint to
    // inspect and mult the multiplicity expected there in the product.
    struct Case {
        const char *what;
        std::vector<double> f, Uf;
        short p;
        std::vector<double> g, Ug;
        short q;
        double knot;
        long mult;
    };
    // At a breakpoint the product is as smooth as its less smooth factor. A factor of degree p
    // with knot multiplicity s has p - s continuous derivatives, so the product needs multiplicity
    // p + q minus the smaller count. For the quadratic with a simple knot times the cubic without
    // one that is 5 - (2 - 1) = 4; for the cubic squared at a double knot it is 6 - (3 - 2) = 5.
    const Case cases[] = {
        {"two linear factors, shared simple knot",
         {0, 1, 3},
         {0, 0, 0.5, 1, 1},
         1,
         {2, -1, 1},
         {0, 0, 0.5, 1, 1},
         1,
         0.5,
         2},
        {"quadratic with a knot times cubic without",
         {1, -1, 2, 0.5},
         {0, 0, 0, 0.5, 1, 1, 1},
         2,
         {1, 2, 0, 3},
         {0, 0, 0, 0, 1, 1, 1, 1},
         3,
         0.5,
         4},
        {"f f at a simple knot",
         {0.5, 1.5, -0.5, 2.0, 1.0, 0.25, 0.75},
         {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1},
         3,
         {},
         {},
         3,
         0.3,
         4},
        {"f f at a double knot",
         {0.5, 1.5, -0.5, 2.0, 1.0, 0.25, 0.75},
         {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1},
         3,
         {},
         {},
         3,
         0.6,
         5},
    };
    for (const Case &c : cases) {
        TestFunction f(c.f, c.p, c.Uf);
        // For a case without g this repeats the data of f merely to have a valid object; it is not
        // used as a factor then.
        TestFunction g(c.g.empty() ? c.f : c.g, c.q, c.g.empty() ? c.Uf : c.Ug);
        CurveFunction out;
        U_inicfn(&out);
        // Taking the address of f itself makes the square a call with two identical pointers, not
        // one with two equal copies.
        CurveFunction *second = c.g.empty() ? f.get() : g.get();
        ASSERT_EQ(N_sympff(f.get(), second, &out, &stack), 0) << c.what;
        EXPECT_EQ(out.p, c.p + c.q) << c.what;
        EXPECT_EQ(multiplicity(out.knt, c.knot), c.mult) << c.what;
        // The sizes must obey m = n + p + 1. In the first case the knots are 0 three times, 0.5
        // twice and 1 three times, so m = 7, and with degree 2 that leaves n = 4.
        EXPECT_EQ(out.cvl->n + out.p + 1, out.knt->m) << c.what;
        for (double u : params())
            EXPECT_NEAR(value_at(&out, u), value_at(f.get(), u) * value_at(second, u), 1e-12)
                << c.what << " at " << u;
    }
}

// Both factors are a single polynomial piece, so no breakpoints need merging and the product is
// one piece of degree 2 + 3 = 5.
TEST_F(CurveProducts, FactorsWithoutInteriorKnots) {
    TestFunction f({1, 2, -1}, 2, {0, 0, 0, 1, 1, 1});
    TestCurve C(
        {plain_point(0, 0, 0), plain_point(1, 2, 3), plain_point(2, 0, 1), plain_point(3, 1, 0)}, 3,
        {0, 0, 0, 0, 1, 1, 1, 1});
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_sympfc(f.get(), C.get(), &out, &stack), 0);
    EXPECT_EQ(out.pol->n, 5);   // d + 1 coefficients
    EXPECT_EQ(out.knt->m, 11);  // 2d + 2 knots
    for (double u : params()) {
        const Point P = point_at(C.get(), u);
        const double fu = value_at(f.get(), u);
        EXPECT_LT(gap(point_at(&out, u), Point{fu * P.x, fu * P.y, fu * P.z}), 1e-12);
    }
}

// The shorter factor is re-ranged in place and the product lies on the
// longer range.
TEST_F(CurveProducts, ShorterFactorIsReranged) {
    // The range of f is [0, 1] and that of C is [0, 2], so the knots of f are doubled: 0.5 moves
    // to 1 and the end 1 moves to 2.
    TestFunction f({1, 2, -1}, 1, {0, 0, 0.5, 1, 1});
    TestCurve C({plain_point(0, 0, 0), plain_point(1, 2, 3), plain_point(2, 0, 1)}, 2,
                {0, 0, 0, 2, 2, 2});
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_sympfc(f.get(), C.get(), &out, &stack), 0);
    EXPECT_EQ(f.get()->knt->U[0], 0.0);
    EXPECT_EQ(f.get()->knt->U[2], 1.0);
    EXPECT_EQ(f.get()->knt->U[4], 2.0);
    EXPECT_EQ(out.knt->U[0], 0.0);
    EXPECT_EQ(out.knt->U[out.knt->m], 2.0);
    for (double u : params(0, 2)) {
        const Point P = point_at(C.get(), u);
        // f is read after the call, when it already lives on [0, 2]; its old range would not cover
        // these parameters.
        const double fu = value_at(f.get(), u);
        EXPECT_LT(gap(point_at(&out, u), Point{fu * P.x, fu * P.y, fu * P.z}), 1e-12);
    }
}

TEST_F(CurveProducts, DegreeZeroFactors) {
    // A constant: one coefficient and two knots, in keeping with m = n + p + 1 = 1.
    TestFunction s({2.5}, 0, {0, 1});
    TestCurve C(
        {weighted_point(0, 0, 0, 1), weighted_point(1, 2, 3, 2), weighted_point(2, 0, 1, 1)}, 2,
        {0, 0, 0, 1, 1, 1});
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_sympfc(s.get(), C.get(), &out, &stack), 0);
    ASSERT_EQ(out.p, 2);
    for (long i = 0; i <= 2; ++i) {
        // Multiplying by a constant keeps degree and knots, so each coefficient can be checked
        // directly: coordinates scaled by 2.5, weights unchanged.
        EXPECT_DOUBLE_EQ(out.pol->Pw[i].wx, 2.5 * C.get()->pol->Pw[i].wx);
        EXPECT_DOUBLE_EQ(out.pol->Pw[i].w, C.get()->pol->Pw[i].w);
    }
    // Against interior knots, even with the constant on one span: 14.
    TestCurve D({plain_point(0, 0, 0), plain_point(1, 2, 3), plain_point(2, 0, 1)}, 1,
                {0, 0, 0.5, 1, 1});
    Curve bad;
    U_inicur(&bad);
    EXPECT_EQ(N_sympfc(s.get(), D.get(), &bad, &stack), 1);
    expect_error(14, "N_SYMPFC");
}

// Degree sums: 28 passes, 29 gives 3.
TEST_F(CurveProducts, DegreeSumLimit) {
    // Builds p + 1 coefficients and 2p + 2 knots, a single piece on [0, 1]. The coefficients start
    // 1, 1.1, 1.4, 1, 1.4, 2; none falls below 1, so the function has no zero on the range.
    auto single_span = [](short p) {
        std::vector<double> c, U;
        for (int i = 0; i <= p; ++i) c.push_back(1.0 + 0.1 * i * (i % 3));
        for (int i = 0; i <= p; ++i) U.push_back(0.0);
        for (int i = 0; i <= p; ++i) U.push_back(1.0);
        return std::make_pair(c, U);
    };
    auto [c14, U14] = single_span(14);
    auto [c15, U15] = single_span(15);
    TestFunction f14(c14, 14, U14);
    TestFunction g14(c14, 14, U14);
    TestFunction g15(c15, 15, U15);
    CurveFunction out;
    U_inicfn(&out);
    ASSERT_EQ(N_sympff(f14.get(), g14.get(), &out, &stack), 0);
    EXPECT_EQ(out.p, 28);
    for (double u : params(0, 1, 8))
        EXPECT_NEAR(value_at(&out, u), value_at(f14.get(), u) * value_at(g14.get(), u), 1e-11);
    // A new record is used so that the refusal is not mixed up with the arrays already held by
    // out.
    CurveFunction too;
    U_inicfn(&too);
    EXPECT_EQ(N_sympff(f14.get(), g15.get(), &too, &stack), 1);
    expect_error(3, "N_SYMPFF");
}

TEST_F(CurveProducts, ErrorsBeforeAnythingChanges) {
    TestFunction f = cubic_function();
    TestCurve C = space_cubic();
    // The copy is taken before the refused call, so the comparison shows that the factor kept its
    // control points although it was also named as the result.
    const std::vector<ControlPoint> before = points_of(C.get());
    // The result is the curve factor.
    EXPECT_EQ(N_sympfc(f.get(), C.get(), C.get(), &stack), 1);
    expect_error(14, "N_SYMPFC");
    expect_same_points(C.get(), before);
    EXPECT_EQ(C.get()->p, 3);
    CurveFunction *F = f.get();
    EXPECT_EQ(N_sympff(F, F, F, &stack), 1);
    expect_error(14, "N_SYMPFF");
    EXPECT_EQ(N_sympcc(C.get(), C.get(), C.get(), &stack), 1);
    expect_error(14, "N_SYMPCC");

    // A curve whose highest knot index disagrees with n + p + 1.
    TestCurve bad({plain_point(0, 0, 0), plain_point(1, 1, 1), plain_point(2, 0, 0)}, 2,
                  {0, 0, 0, 0.5, 1, 1, 1});
    Curve out;
    U_inicur(&out);
    // The name is both the label and the routine expected in the error record. The malformed curve
    // stands second in three of the calls and first in N_sympcc, so both argument positions are
    // tried. Three points of degree 2 need highest knot index 5, and it has 6.
    const struct {
        const char *name;
        std::function<short()> call;
    } calls[] = {
        {"N_SYMPFC", [&] { return N_sympfc(f.get(), bad.get(), &out, &stack); }},
        {"N_SYMPF4", [&] { return N_sympf4(f.get(), bad.get(), &out, &stack); }},
        {"N_SYMPCC", [&] { return N_sympcc(bad.get(), C.get(), &out, &stack); }},
        {"N_SYMPCD",
         [&] {
             CurveFunction n, d;
             U_inicfn(&n);
             U_inicfn(&d);
             return N_sympcd(C.get(), bad.get(), &n, &d, &stack);
         }},
    };
    for (const auto &c : calls) {
        EXPECT_EQ(c.call(), 1) << c.name;
        expect_error(1, c.name);
    }
}

// Ends 1 and 1 + 5e-13 are not re-ranged; the second factor gets an extra,
// nearly empty span and the span counts differ.
TEST_F(CurveProducts, EndsWithinToleranceGiveKnotError) {
    TestFunction f({1, 2, 3}, 1, {0, 0, 0.5, 1, 1});
    // The ends differ by 5e-13, too little for re-ranging but enough to keep 1 and 1 + 5e-13 apart
    // as knots. That leaves two spans for f against three for g.
    TestFunction g({1, -1, 2}, 1, {0, 0, 0.5, 1 + 5e-13, 1 + 5e-13});
    CurveFunction out;
    U_inicfn(&out);
    EXPECT_EQ(N_sympff(f.get(), g.get(), &out, &stack), 1);
    expect_error(4, "N_SYMPFF");
}

TEST_F(CurveProducts, PreallocatedResultTooSmall) {
    TestFunction f = cubic_function();
    TestCurve C = space_cubic();
    Curve small;
    U_inicur(&small);
    // Room is prepared for highest indices 3 and 7, which fits one cubic piece. The product has
    // degree 3 + 3 = 6 and needs at least seven coefficients, so the call must refuse the prepared
    // arrays.
    ASSERT_EQ(U_curchk(&small, 3, 3, 7, "TEST", &stack), 0);
    EXPECT_EQ(N_sympfc(f.get(), C.get(), &small, &stack), 1);
    expect_error(9, "N_SYMPFC");
}

TEST(CurveProductsMemory, EveryAllocationFailure) {
    // Each entry builds its factors and its result record inside the call, because the helper
    // repeats the call and every run has to start from unused data.
    const struct {
        const char *name;
        std::function<short(AllocationStack *)> call;
    } calls[] = {
        {"N_SYMPFC",
         [](AllocationStack *s) {
             TestFunction f = quadratic_function();
             TestCurve C = space_cubic();
             Curve out;
             U_inicur(&out);
             return N_sympfc(f.get(), C.get(), &out, s);
         }},
        {"N_SYMPF4",
         [](AllocationStack *s) {
             TestFunction f = quadratic_function();
             TestCurve C = rational_quadratic();
             Curve out;
             U_inicur(&out);
             return N_sympf4(f.get(), C.get(), &out, s);
         }},
        {"N_SYMPFF",
         [](AllocationStack *s) {
             TestFunction f = quadratic_function();
             TestFunction g = cubic_function();
             CurveFunction out;
             U_inicfn(&out);
             return N_sympff(f.get(), g.get(), &out, s);
         }},
        {"N_SYMPCD",
         [](AllocationStack *s) {
             TestCurve a = rational_quadratic();
             TestCurve b = space_cubic();
             CurveFunction n, d;
             U_inicfn(&n);
             U_inicfn(&d);
             return N_sympcd(a.get(), b.get(), &n, &d, s);
         }},
        {"N_SYMPCC",
         [](AllocationStack *s) {
             TestCurve a = planar_quadratic();
             TestCurve b = space_cubic();
             Curve out;
             U_inicur(&out);
             return N_sympcc(a.get(), b.get(), &out, s);
         }},
    };
    for (const auto &c : calls) {
        const long points =
            kwtest::for_each_heap_failure([&](AllocationStack *s) { return c.call(s) != 0; });
        // The lower bound keeps the test from passing emptily when hardly any failure was tried.
        EXPECT_GT(points, 3) << c.name;
    }
}

}  // namespace
