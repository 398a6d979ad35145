// Derivative curves and partial derivative surfaces, checked against the
// library's evaluators of derivatives at many parameters.
#include <functional>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;

// Builds derivative curves, functions and surfaces as objects of their own and compares their
// values with the derivatives that the library's evaluators compute directly. Two routes are
// covered: direct differentiation without weights, where the degree falls with the order, and
// quotient forms for rational input, where it grows. Routines that return one derivative are set
// against those that fill a table of all orders up to a limit. Further tests fix degrees, knot
// multiplicities, error codes and the state of outputs after a refusal, and the last one injects
// heap failures.
class Derivatives : public kwtest::StackTest {};

// The order-k derivative of a curve at u from the evaluator.
Point curve_derivative(Curve *c, double u, long k) {
    // There is room for orders 0 to 5, since the evaluator fills every order up to k. The status
    // check is non-fatal because a fatal one cannot be used in a function that returns a value.
    Point D[6];
    EXPECT_EQ(N_curder(c, u, 1, k, D), 0);
    return D[k];
}
// The sum of absolute components scales the error bounds below; with the added 1 a bound stays
// useful where the derivative vanishes.
double size_of(const Point &P) { return std::fabs(P.x) + std::fabs(P.y) + std::fabs(P.z); }

// A rational 3-D cubic with simple interior knots.
TestCurve rational_cubic() {
    std::vector<ControlPoint> P;
    // The weights run 1, 1.9, 1.6, 1.3, 1, 1.9, 1.6. All are positive, so the denominator has no
    // zero, and they vary, so the quotient terms do not cancel out.
    for (long i = 0; i <= 6; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(weighted_point(t, std::sin(0.9 * t) + 0.1 * t * t, std::cos(0.6 * t) - 0.3 * t,
                                   1.0 + 0.3 * ((i * 7) % 4)));
    }
    return TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(6, 3));
}

using CurveMaker = TestCurve (*)();

TEST_F(Derivatives, NonRationalCurvesEveryOrder) {
    const CurveMaker curves[] = {space_cubic, planar_quadratic};
    for (CurveMaker make : curves) {
        TestCurve X = make();
        const long p = X.get()->p;
        Curve **table = nullptr;
        // One call fills orders 0 to p. The entries are checked in the loop against the same
        // reference as the curves built one at a time by N_symcnd.
        ASSERT_EQ(N_symcna(X.get(), p, &table, &stack), 0);
        // Both ends of the range count: order 0 must reproduce the curve, and order p leaves
        // degree 0, a constant on each span.
        for (long k = 0; k <= p; ++k) {
            Curve D;
            U_inicur(&D);
            ASSERT_EQ(N_symcnd(X.get(), k, &D, &stack), 0);
            // Each differentiation of a polynomial piece takes one off the degree.
            EXPECT_EQ(D.p, p - k);
            EXPECT_EQ(D.pol->Pw[0].wz == KW_ABSENT_Z, X.get()->pol->Pw[0].wz == KW_ABSENT_Z);
            for (double u : params(0, 1, 20)) {
                const Point expect = curve_derivative(X.get(), u, k);
                const double tol = 1e-11 * (1 + size_of(expect));
                EXPECT_LT(gap(point_at(&D, u), expect), tol) << k << " " << u;
                EXPECT_LT(gap(point_at(table[k], u), expect), tol) << k << " " << u;
            }
        }
    }
}

TEST_F(Derivatives, FunctionDerivatives) {
    TestFunction f = cubic_function();
    for (long k = 0; k <= 3; ++k) {
        CurveFunction g;
        U_inicfn(&g);
        ASSERT_EQ(N_symfdr(f.get(), k, &g, &stack), 0);
        for (double u : params(0, 1, 20)) {
            // Four slots hold orders 0 to 3, the highest order this loop asks for.
            double d[4];
            ASSERT_EQ(N_cfnder(f.get(), u, 1, k, d), 0);
            EXPECT_NEAR(value_at(&g, u), d[k], 1e-11 * (1 + std::fabs(d[k])));
        }
    }
}

TEST_F(Derivatives, RationalCurvesFirstAndSecond) {
    const CurveMaker curves[] = {rational_cubic, planar_rational_cubic};
    for (CurveMaker make : curves) {
        TestCurve X = make();
        Curve D1, D2, Dk;
        U_inicur(&D1);
        U_inicur(&D2);
        U_inicur(&Dk);
        ASSERT_EQ(N_symcrd(X.get(), &D1, &stack), 0);
        ASSERT_EQ(N_symcr2(X.get(), &D2, &stack), 0);
        ASSERT_EQ(N_symcdk(X.get(), 2, &Dk, &stack), 0);
        Curve **table = nullptr;
        ASSERT_EQ(N_symcda(X.get(), 2, &table, &stack), 0);
        // The quotient rule puts the first derivative over the squared weight, so a cubic gives
        // degree 2 * 3 = 6.
        EXPECT_EQ(D1.p, 6);
        // The direct second derivative stands over the cubed weight: 3 * 3 = 9.
        EXPECT_EQ(D2.p, 9);
        // Repeating the first-derivative form doubles the degree each time, 3 to 6 to 12. The
        // curve is the same as D2 but in a higher degree, and the table from N_symcda is built to
        // that degree too.
        EXPECT_EQ(Dk.p, 12);
        EXPECT_EQ(table[2]->p, 12);
        EXPECT_EQ(D1.pol->Pw[0].wz == KW_ABSENT_Z, X.get()->pol->Pw[0].wz == KW_ABSENT_Z);
        // End multiplicity 2p + 1 and p + s + 1 at a simple interior knot.
        EXPECT_EQ(multiplicity(D1.knt, 0.0), 7);
        // A simple knot leaves the cubic two continuous derivatives and its first derivative one.
        // In degree 6 that takes multiplicity 6 - 1 = 5.
        EXPECT_EQ(multiplicity(D1.knt, 0.5), 5);
        EXPECT_EQ(multiplicity(D2.knt, 1.0), 10);
        for (double u : params(0, 1, 20)) {
            const Point d1 = curve_derivative(X.get(), u, 1);
            const Point d2 = curve_derivative(X.get(), u, 2);
            EXPECT_LT(gap(point_at(&D1, u), d1), 1e-10 * (1 + size_of(d1))) << u;
            EXPECT_LT(gap(point_at(&D2, u), d2), 1e-9 * (1 + size_of(d2))) << u;
            // The bounds loosen from 1e-10 for the first derivative to 1e-9 for the direct second
            // and 1e-8 for the repeated one, as higher degrees and more products add rounding.
            EXPECT_LT(gap(point_at(&Dk, u), d2), 1e-8 * (1 + size_of(d2))) << u;
            EXPECT_LT(gap(point_at(table[1], u), d1), 1e-10 * (1 + size_of(d1))) << u;
            EXPECT_LT(gap(point_at(table[2], u), d2), 1e-8 * (1 + size_of(d2))) << u;
            // Order 0 involves no quotient, so the table entry has to match the curve almost to
            // the last bit.
            EXPECT_LT(gap(point_at(table[0], u), point_at(X.get(), u)), 1e-15);
        }
    }
}

TEST_F(Derivatives, CurveErrors) {
    // D is passed only to calls that are expected to fail; the one call that succeeds gets its own
    // record S1.
    Curve D;
    U_inicur(&D);
    // k = p across a double knot: a zero span.
    TestCurve dbl({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 1),
                   plain_point(3, 2, 0), plain_point(4, 0, 0), plain_point(5, 1, 1)},
                  3, {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1});
    // The last differencing step divides by U[i+4] - U[i+3]. For i = 1 both knots are 0.5, so the
    // divisor is zero and the order is refused although it does not exceed the degree.
    EXPECT_EQ(N_symcnd(dbl.get(), 3, &D, &stack), 1);
    expect_error(8, "N_SYMCND");
    EXPECT_EQ(N_symcnd(dbl.get(), 4, &D, &stack), 1);
    expect_error(14, "N_SYMCND");
    TestCurve R = rational_cubic();
    // N_symcnd differentiates control points directly, which does not give the derivative of a
    // weighted curve, so a rational curve is refused at any order tried here.
    EXPECT_EQ(N_symcnd(R.get(), 1, &D, &stack), 1);
    expect_error(14, "N_SYMCND");
    // Rational degree 1: with interior knots no first derivative; without,
    // a first but no second.
    TestCurve line(
        {weighted_point(0, 0, 0, 1), weighted_point(1, 1, 0, 2), weighted_point(2, 0, 0, 1)}, 1,
        {0, 0, 0.5, 1, 1});
    // The error carries the name of the inner routine that detected it, not that of the routine
    // called. At the simple knot 0.5 a degree 1 curve is merely continuous, so its derivative
    // jumps.
    EXPECT_EQ(N_symcrd(line.get(), &D, &stack), 1);
    expect_error(4, "N_KNTIML");
    TestCurve seg({weighted_point(0, 0, 0, 1), weighted_point(1, 1, 0, 2)}, 1, {0, 0, 1, 1});
    Curve S1;
    U_inicur(&S1);
    EXPECT_EQ(N_symcrd(seg.get(), &S1, &stack), 0);
    // Order 2 exceeds degree 1. The recorded name shows that N_symcr2 obtains its derivatives
    // through N_symcnd.
    EXPECT_EQ(N_symcr2(seg.get(), &D, &stack), 1);
    expect_error(14, "N_SYMCND");
    // Rational degree 2 with an interior knot: no second derivative.
    TestCurve quad({weighted_point(0, 0, 0, 1), weighted_point(1, 1, 0, 2),
                    weighted_point(2, 0, 0, 1), weighted_point(3, 1, 0, 1)},
                   2, {0, 0, 0, 0.5, 1, 1, 1});
    // With a simple knot a quadratic has one continuous derivative, so the second one jumps at
    // 0.5.
    EXPECT_EQ(N_symcr2(quad.get(), &D, &stack), 1);
    expect_error(4, "N_KNTIML");
    // Repeated rational forms: orders up to p - 1, degrees up to DMAX.
    EXPECT_EQ(N_symcdk(R.get(), 3, &D, &stack), 1);
    expect_error(14, "N_SYMCDK");
    // The null table pointer can be passed because order 3 is refused before any table is stored
    // through it.
    EXPECT_EQ(N_symcda(R.get(), 3, nullptr, &stack), 1);
    expect_error(14, "N_SYMCDA");
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 4; ++i) P.push_back(weighted_point(i, i % 2, 0, 1 + 0.1 * i));
    TestCurve quartic(P, 4, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    // An arbitrary non-null address serves as a marker. It is compared and not dereferenced;
    // finding it unchanged shows that the failed call did not write to the caller's pointer.
    Curve **untouched = reinterpret_cast<Curve **>(&stack);
    Curve **table = untouched;
    // Order 3 is within p - 1 for a quartic, but the degree would go 4, 8, 16, 32 and pass the
    // limit, hence code 3 instead of 14.
    EXPECT_EQ(N_symcda(quartic.get(), 3, &table, &stack), 1);
    EXPECT_EQ(NERR.code, 3);
    EXPECT_EQ(table, untouched);
}

// The partial derivative of orders (k, l) of a surface at (u, v).
Point surface_derivative(Surface *S, double u, double v, long k, long l) {
    Point rows[4][4];
    // The evaluator takes an array of row pointers, so the local 4 by 4 block is wrapped in one.
    // It has room for orders 0 to 3 in each direction.
    Point *D[4] = {rows[0], rows[1], rows[2], rows[3]};
    EXPECT_EQ(N_surder(S, u, v, 1, 1, 0, k, l, D), 0);
    return rows[k][l];
}
TEST_F(Derivatives, NonRationalSurfacesEveryOrder) {
    // The second pass repeats everything on a surface without z, to show that the marker for an
    // absent z survives differentiation.
    for (int planar = 0; planar < 2; ++planar) {
        TestSurface X = kwtest::bicubic_patch(4, 5);
        if (planar) make_planar(X);
        Surface ***table = nullptr;
        // The limits differ, 3 in u and 2 in v, so exchanged table indices would not go unnoticed.
        ASSERT_EQ(N_symsna(X.get(), 3, 2, &table, &stack), 0);
        for (long k = 0; k <= 3; ++k)
            for (long l = 0; l <= 3; ++l) {
                Surface D;
                U_inisur(&D);
                ASSERT_EQ(N_symsnd(X.get(), k, l, &D, &stack), 0);
                EXPECT_EQ(D.p, 3 - k);
                EXPECT_EQ(D.q, 3 - l);
                EXPECT_EQ(D.net->Pw[0][0].wz == KW_ABSENT_Z, planar == 1);
                for (double u : params(0, 1, 6))
                    for (double v : params(0, 1, 6)) {
                        const Point e = surface_derivative(X.get(), u, v, k, l);
                        const double tol = 1e-10 * (1 + size_of(e));
                        EXPECT_LT(gap(surface_point(&D, u, v), e), tol) << k << l;
                        // The table ends at order 2 in v; order 3 exists only as a single surface
                        // from N_symsnd.
                        if (l <= 2) {
                            EXPECT_LT(gap(surface_point(table[k][l], u, v), e), tol) << k << l;
                        }
                    }
            }
    }
}

TEST_F(Derivatives, SurfaceFunctionDerivatives) {
    // Four by three coefficients with degrees 2 and 1 need 7 and 5 knots. One simple interior knot
    // in each direction makes the derivatives cross a span boundary.
    TestSurfaceFunction f({{1.0, 0.5, 2.0}, {0.2, 1.5, 1.0}, {2.0, -1.0, 0.5}, {1.0, 1.0, 3.0}}, 2,
                          1, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 0.5, 1, 1});
    for (long k = 0; k <= 2; ++k)
        for (long l = 0; l <= 1; ++l) {
            SurfaceFunction g;
            U_inisfn(&g);
            ASSERT_EQ(N_symsfd(f.get(), k, l, &g, &stack), 0);
            for (double u : params(0, 1, 8))
                for (double v : params(0, 1, 8)) {
                    // The block is exactly as large as the highest orders reached, 0 to 2 in u and
                    // 0 to 1 in v; raising a loop limit means enlarging it too.
                    double rows[3][2];
                    double *d[3] = {rows[0], rows[1], rows[2]};
                    ASSERT_EQ(N_sfnder(f.get(), u, v, 1, 1, k, l, d), 0);
                    double x = 0;
                    ASSERT_EQ(N_sfnevn(&g, u, v, 1, 1, &x), 0);
                    EXPECT_NEAR(x, rows[k][l], 1e-11 * (1 + std::fabs(rows[k][l])));
                }
        }
}

TEST_F(Derivatives, RationalSurfaces) {
    for (int planar = 0; planar < 2; ++planar) {
        TestSurface X = kwtest::bicubic_patch(4, 3);
        make_rational(X);
        if (planar) make_planar(X);
        Surface Su, Sv, Suu, Suv, Svv, Sk;
        for (Surface *s : {&Su, &Sv, &Suu, &Suv, &Svv, &Sk}) U_inisur(s);
        // The direction argument is 1 for u and 2 for v, as the reference orders (1, 0) and (0, 1)
        // below confirm.
        ASSERT_EQ(N_symsrd(X.get(), 1, &Su, &stack), 0);
        ASSERT_EQ(N_symsrd(X.get(), 2, &Sv, &stack), 0);
        ASSERT_EQ(N_symsuu(X.get(), &Suu, &stack), 0);
        ASSERT_EQ(N_symsuv(X.get(), &Suv, &stack), 0);
        ASSERT_EQ(N_symsvv(X.get(), &Svv, &stack), 0);
        ASSERT_EQ(N_symsdk(X.get(), 1, 1, &Sk, &stack), 0);
        Surface ***table = nullptr;
        ASSERT_EQ(N_symsda(X.get(), 1, 1, &table, &stack), 0);
        // Differentiated in u, the v degree doubles too.
        EXPECT_EQ(Su.p, 6);
        // The quotient multiplies the surface by its weight function, and both have degree 3 in v,
        // so v reaches 3 + 3 = 6 although nothing is differentiated in that direction.
        EXPECT_EQ(Su.q, 6);
        EXPECT_EQ(Suu.p, 9);
        // A direct second derivative has the cubed weight below, so both degrees become 3 * 3 = 9,
        // here in the mixed case.
        EXPECT_EQ(Suv.q, 9);
        EXPECT_EQ(Su.net->Pw[0][0].wz == KW_ABSENT_Z, planar == 1);
        for (double u : params(0, 1, 6))
            for (double v : params(0, 1, 6)) {
                // Each row pairs a surface with its orders in u and v and its bound. The repeated
                // forms Sk and table[1][1] get the loosest bound, 1e-8, against 1e-9 for the
                // direct Suv of the same orders.
                const struct {
                    Surface *S;
                    long k, l;
                    double tol;
                } cases[] = {{&Su, 1, 0, 1e-10},         {&Sv, 0, 1, 1e-10},
                             {&Suu, 2, 0, 1e-9},         {&Suv, 1, 1, 1e-9},
                             {&Svv, 0, 2, 1e-9},         {&Sk, 1, 1, 1e-8},
                             {table[1][0], 1, 0, 1e-10}, {table[1][1], 1, 1, 1e-8}};
                for (const auto &c : cases) {
                    const Point e = surface_derivative(X.get(), u, v, c.k, c.l);
                    EXPECT_LT(gap(surface_point(c.S, u, v), e), c.tol * (1 + size_of(e)))
                        << c.k << c.l << " at " << u << " " << v;
                }
            }
    }
}

TEST_F(Derivatives, SurfaceStructureAndErrors) {
    TestSurface X = kwtest::bicubic_patch(4, 5);
    Surface Suu, Suv, Svv, D;
    for (Surface *s : {&Suu, &Suv, &Svv, &D}) U_inisur(s);
    ASSERT_EQ(N_symsuu(X.get(), &Suu, &stack), 0);
    ASSERT_EQ(N_symsuv(X.get(), &Suv, &stack), 0);
    ASSERT_EQ(N_symsvv(X.get(), &Svv, &stack), 0);
    // Without weights the second derivatives come from direct differentiation: a bicubic surface
    // drops to degrees (1, 3), (2, 2) and (3, 1) instead of rising to 9.
    EXPECT_EQ(Suu.p, 1);
    EXPECT_EQ(Suu.q, 3);
    EXPECT_EQ(Suv.p, 2);
    EXPECT_EQ(Suv.q, 2);
    EXPECT_EQ(Svv.p, 3);
    EXPECT_EQ(Svv.q, 1);
    // Direction 3: 13 also for a non-rational surface.
    EXPECT_EQ(N_symsrd(X.get(), 3, &D, &stack), 1);
    expect_error(13, "N_SYMSRD");
    // k = p: refused on a rational surface, accepted on a non-rational one.
    EXPECT_EQ(N_symsdk(X.get(), 3, 0, &D, &stack), 0);
    TestSurface R = kwtest::bicubic_patch(4, 3);
    make_rational(R);
    Surface E;
    U_inisur(&E);
    EXPECT_EQ(N_symsdk(R.get(), 3, 0, &E, &stack), 1);
    expect_error(14, "N_SYMSDK");
    EXPECT_EQ(N_symsnd(R.get(), 1, 0, &E, &stack), 1);
    expect_error(14, "N_SYMSND");
    // Order 4 in v is above degree 3, which is refused for a surface without weights as well.
    EXPECT_EQ(N_symsnd(X.get(), 0, 4, &E, &stack), 1);
    expect_error(14, "N_SYMSND");
    Surface ***table = nullptr;
    // A negative order is refused before the table is built, so the pointer keeps its null value.
    EXPECT_EQ(N_symsda(R.get(), -1, 0, &table, &stack), 1);
    expect_error(14, "N_SYMSDA");
    EXPECT_EQ(table, nullptr);
}

TEST(DerivativesMemory, EveryAllocationFailure) {
    // The inputs and result records are created inside each call, since the helper runs it again
    // for the next failure.
    const struct {
        const char *name;
        std::function<short(AllocationStack *)> call;
    } calls[] = {
        {"N_SYMCND",
         [](AllocationStack *s) {
             TestCurve X = space_cubic();
             Curve D;
             U_inicur(&D);
             return N_symcnd(X.get(), 2, &D, s);
         }},
        {"N_SYMFDR",
         [](AllocationStack *s) {
             TestFunction f = cubic_function();
             CurveFunction g;
             U_inicfn(&g);
             return N_symfdr(f.get(), 1, &g, s);
         }},
        {"N_SYMCNA",
         [](AllocationStack *s) {
             TestCurve X = space_cubic();
             Curve **T = nullptr;
             const short st = N_symcna(X.get(), 3, &T, s);
             // After a failure the caller must not be handed a partly built table, so the pointer
             // has to be null still. The other table routines below are held to the same rule.
             if (st) {
                 EXPECT_EQ(T, nullptr);
             }
             return st;
         }},
        {"N_SYMCRD",
         [](AllocationStack *s) {
             TestCurve X = rational_cubic();
             Curve D;
             U_inicur(&D);
             return N_symcrd(X.get(), &D, s);
         }},
        {"N_SYMCR2",
         [](AllocationStack *s) {
             TestCurve X = rational_cubic();
             Curve D;
             U_inicur(&D);
             return N_symcr2(X.get(), &D, s);
         }},
        {"N_SYMCDA",
         [](AllocationStack *s) {
             TestCurve X = rational_cubic();
             Curve **T = nullptr;
             // Order 1 already goes through the quotient form and stays below the limit of p - 1 =
             // 2.
             const short st = N_symcda(X.get(), 1, &T, s);
             if (st) {
                 EXPECT_EQ(T, nullptr);
             }
             return st;
         }},
        {"N_SYMCDK",
         [](AllocationStack *s) {
             TestCurve X = rational_cubic();
             Curve D;
             U_inicur(&D);
             return N_symcdk(X.get(), 1, &D, s);
         }},
        {"N_SYMSND",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(4, 3);
             Surface D;
             U_inisur(&D);
             return N_symsnd(X.get(), 1, 2, &D, s);
         }},
        {"N_SYMSFD",
         [](AllocationStack *s) {
             // Three by two coefficients of degree 1 each way; orders (1, 1) use up both degrees
             // and leave constants on the two u spans.
             TestSurfaceFunction f({{1, 2}, {0.5, -1}, {2, 1}}, 1, 1, {0, 0, 0.7, 1, 1},
                                   {0, 0, 1, 1});
             SurfaceFunction g;
             U_inisfn(&g);
             return N_symsfd(f.get(), 1, 1, &g, s);
         }},
        {"N_SYMSNA",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(4, 3);
             Surface ***T = nullptr;
             const short st = N_symsna(X.get(), 1, 1, &T, s);
             if (st) {
                 EXPECT_EQ(T, nullptr);
             }
             return st;
         }},
        {"N_SYMSRD",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(3, 3);
             // Weights are added so that the failures strike the quotient form and not the shorter
             // direct one.
             make_rational(X);
             Surface D;
             U_inisur(&D);
             return N_symsrd(X.get(), 2, &D, s);
         }},
        {"N_SYMSDA",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(3, 3);
             make_rational(X);
             Surface ***T = nullptr;
             const short st = N_symsda(X.get(), 1, 0, &T, s);
             if (st) {
                 EXPECT_EQ(T, nullptr);
             }
             return st;
         }},
        {"N_SYMSDK",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(3, 3);
             make_rational(X);
             Surface D;
             U_inisur(&D);
             return N_symsdk(X.get(), 0, 1, &D, s);
         }},
        {"N_SYMSUU",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(3, 3);
             // The second-derivative routines accept surfaces with and without weights; the
             // weighted input selects the longer computation here.
             make_rational(X);
             Surface D;
             U_inisur(&D);
             return N_symsuu(X.get(), &D, s);
         }},
        {"N_SYMSUV",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(3, 3);
             make_rational(X);
             Surface D;
             U_inisur(&D);
             return N_symsuv(X.get(), &D, s);
         }},
        {"N_SYMSVV",
         [](AllocationStack *s) {
             TestSurface X = kwtest::bicubic_patch(3, 3);
             make_rational(X);
             Surface D;
             U_inisur(&D);
             return N_symsvv(X.get(), &D, s);
         }},
    };
    for (const auto &c : calls) {
        // Any non-zero status counts as a reported failure; the helper is told just that and not
        // the error code.
        const long points =
            kwtest::for_each_heap_failure([&](AllocationStack *s) { return c.call(s) != 0; });
        // At least one failure must have been tried, otherwise the run would prove nothing about
        // that routine.
        EXPECT_GT(points, 0) << c.name;
    }
}

}  // namespace
