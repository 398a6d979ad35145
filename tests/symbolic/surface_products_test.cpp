// Products with surface functions, checked pointwise against the factors'
// own values from the library's evaluators.
#include <functional>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;

// Multiplies a surface function by a surface or by another surface function and compares the
// product with the factors' own values on a grid of (u, v). Degrees add in both directions, and
// the product is rational or 2-D exactly when the surface factor is. The error cases feed in
// knots, nets and result sizes that the product refuses, and read the code and routine name left
// behind. The last test repeats both kinds of product under failing allocations, with a stack
// supplied by the helper instead of the fixture's.
class SurfaceProducts : public kwtest::StackTest {};

// A biquadratic-by-linear function with interior knots 0.4 (u) and 0.5 (v).
TestSurfaceFunction surface_function() {
    // The net must fit the knots: 7 - 2 - 1 = 4 rows in u and 5 - 1 - 1 = 3 columns in v.
    return TestSurfaceFunction(
        {{1.0, 0.5, 2.0}, {0.2, 1.5, 1.0}, {2.0, -1.0, 0.5}, {1.0, 1.0, 3.0}}, 2, 1,
        {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 0.5, 1, 1});
}

// kind 0: the bicubic patch of the fixtures; 1: rational; 2: 2-D.
TEST_F(SurfaceProducts, FunctionTimesSurfaceAtManyParameters) {
    for (int kind = 0; kind < 3; ++kind) {
        TestSurfaceFunction f = surface_function();
        TestSurface S = kwtest::bicubic_patch(5, 4);
        if (kind == 1) make_rational(S);
        if (kind == 2) make_planar(S);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_sympfs(f.get(), S.get(), &out, &stack), 0) << kind;
        // The degrees of the factors add: 2 + 3 = 5 in u and 1 + 3 = 4 in v.
        EXPECT_EQ(out.p, 5);
        EXPECT_EQ(out.q, 4);
        // The function has no weight of its own, so the product has weights only where the surface
        // brings them.
        EXPECT_EQ(out.net->Pw[0][0].w == KW_ABSENT_W, kind != 1);
        EXPECT_EQ(out.net->Pw[0][0].wz == KW_ABSENT_Z, kind == 2);
        for (double u : params(0, 1, 12))
            for (double v : params(0, 1, 12)) {
                const double fu = surface_value(f.get(), u, v);
                const Point P = surface_point(S.get(), u, v);
                // Scaling acts on the Euclidean point: for the rational patch the function
                // multiplies the coordinates but must not disturb the quotient by the weight.
                EXPECT_LT(gap(surface_point(&out, u, v), Point{fu * P.x, fu * P.y, fu * P.z}),
                          1e-10)
                    << kind << " " << u << " " << v;
            }
    }
}

TEST_F(SurfaceProducts, FunctionTimesFunctionAndSquare) {
    TestSurfaceFunction f = surface_function();
    TestSurfaceFunction g({{1, 2}, {0.5, -1}, {2, 1}}, 1, 1, {0, 0, 0.7, 1, 1}, {0, 0, 1, 1});
    SurfaceFunction fg, ff;
    U_inisfn(&fg);
    U_inisfn(&ff);
    ASSERT_EQ(N_sympsf(f.get(), g.get(), &fg, &stack), 0);
    // The same function is passed as both factors, which is allowed as long as the result is a
    // separate object.
    ASSERT_EQ(N_sympsf(f.get(), f.get(), &ff, &stack), 0);
    for (double u : params(0, 1, 10))
        for (double v : params(0, 1, 10)) {
            const double a = surface_value(f.get(), u, v);
            EXPECT_NEAR(surface_value(&fg, u, v), a * surface_value(g.get(), u, v), 1e-12);
            EXPECT_NEAR(surface_value(&ff, u, v), a * a, 1e-12);
        }
    // W W: every interior knot at multiplicity p + s.
    EXPECT_EQ(multiplicity(ff.uknt, 0.4), 3);
    EXPECT_EQ(multiplicity(ff.vknt, 0.5), 2);
}

TEST_F(SurfaceProducts, Errors) {
    // A knot within PTOL of the other factor's end: error 4.
    std::vector<std::vector<double>> rowsA(6, std::vector<double>(4, 1.0));
    // The knot 1 - 5e-13 is interior to A, yet only 5e-13 away from the end of B at 1.
    TestSurfaceFunction A(rowsA, 3, 3,
                          {0, 0, 0, 0, 0.5, 1 - 5e-13, 1 + 5e-13, 1 + 5e-13, 1 + 5e-13, 1 + 5e-13},
                          {0, 0, 0, 0, 1, 1, 1, 1});
    std::vector<std::vector<double>> rowsB(5, std::vector<double>(4, 2.0));
    TestSurfaceFunction B(rowsB, 3, 3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
    SurfaceFunction out;
    U_inisfn(&out);
    EXPECT_EQ(N_sympsf(A.get(), B.get(), &out, &stack), 1);
    expect_error(4, "N_SYMPSF");

    // A net that disagrees with its knots: 2.
    TestSurfaceFunction bad({{1, 2}, {3, 4}}, 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1});
    TestSurfaceFunction f = surface_function();
    SurfaceFunction o2;
    U_inisfn(&o2);
    EXPECT_EQ(N_sympsf(bad.get(), f.get(), &o2, &stack), 1);
    expect_error(2, "N_SYMPSF");

    // Degree 0 in u with two rows: 14; with one row against interior knots: 4.
    TestSurfaceFunction c2({{1, 2}, {3, 4}}, 0, 1, {0, 0.5, 1}, {0, 0, 1, 1});
    EXPECT_EQ(N_sympsf(c2.get(), f.get(), &o2, &stack), 1);
    expect_error(14, "N_SYMPSF");
    TestSurfaceFunction c1({{1, 2}}, 0, 1, {0, 1}, {0, 0, 1, 1});
    EXPECT_EQ(N_sympsf(c1.get(), f.get(), &o2, &stack), 1);
    expect_error(4, "N_SYMPSF");

    // Room for the reduced but not the unreduced product: 9.
    TestSurfaceFunction g({{1, 2}, {0.5, -1}, {2, 1}}, 1, 1, {0, 0, 0.7, 1, 1}, {0, 0, 1, 1});
    SurfaceFunction probe;
    U_inisfn(&probe);
    // The probe run finds the size of the finished product, and small is then given exactly that
    // much room. The call still fails, because the product is larger before its surplus knots are
    // removed; a caller supplying storage has to allow for that.
    ASSERT_EQ(N_sympsf(f.get(), g.get(), &probe, &stack), 0);
    SurfaceFunction small;
    U_inisfn(&small);
    ASSERT_EQ(U_sfnchk(&small, probe.svl->n, probe.svl->m, probe.p, probe.q, probe.uknt->m,
                       probe.vknt->m, "TEST", &stack),
              0);
    EXPECT_EQ(N_sympsf(f.get(), g.get(), &small, &stack), 1);
    expect_error(9, "N_SYMPSF");
}

TEST(SurfaceProductsMemory, EveryAllocationFailure) {
    // The factors are built inside the lambda, so each run starts from fresh ones. It yields true
    // when the product reports an error.
    const long a = kwtest::for_each_heap_failure([](AllocationStack *s) {
        TestSurfaceFunction f = surface_function();
        TestSurface S = kwtest::bicubic_patch(5, 4);
        make_rational(S);
        Surface out;
        U_inisur(&out);
        return N_sympfs(f.get(), S.get(), &out, s) != 0;
    });
    // More than five failure points shows that the failures reach well into the product, not just
    // its first allocation.
    EXPECT_GT(a, 5);
    const long b = kwtest::for_each_heap_failure([](AllocationStack *s) {
        TestSurfaceFunction f = surface_function();
        TestSurfaceFunction g({{1, 2}, {0.5, -1}, {2, 1}}, 1, 1, {0, 0, 0.7, 1, 1}, {0, 0, 1, 1});
        SurfaceFunction out;
        U_inisfn(&out);
        return N_sympsf(f.get(), g.get(), &out, s) != 0;
    });
    EXPECT_GT(b, 5);
}

}  // namespace
