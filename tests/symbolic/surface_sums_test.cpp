// Sums, differences and combinations of surfaces and surface functions,
// and the multiplicities of surface products, checked pointwise.
#include <functional>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;

// Adds, subtracts and combines surfaces and surface functions, and checks the knot multiplicities
// of surface function products. As with curves, the operands are evaluated separately at a grid of
// parameters and the same arithmetic on those points is the reference for the result. Non-rational
// operands may be paired with rational ones and must still carry the weight marker afterwards, on
// success and on failure alike. The tests also cover degree limits, aliased results, nets that do
// not fit their knots, and failing allocations.
class SurfaceSums : public kwtest::StackTest {};

// A biquadratic-by-linear surface with other knots than the bicubic patch.
TestSurface other_surface() {
    // The four rows fit 7 - 2 - 1 and the two columns 4 - 1 - 1. Degrees and the u knot 0.35 are
    // chosen apart from the bicubic patch, so a sum with it has to bring both operands to common
    // degrees and knots.
    return TestSurface({{plain_point(0, 0, 1), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 2), plain_point(1, 1, 1)},
                        {plain_point(2, 0, 0), plain_point(2, 1, 3)},
                        {plain_point(3, 0, 1), plain_point(3, 1, 2)}},
                       2, 1, {0, 0, 0, 0.35, 1, 1, 1}, {0, 0, 1, 1});
}

TEST_F(SurfaceSums, SumsAtManyParameters) {
    for (int k1 = 0; k1 < 3; ++k1) {
        // Kinds 0 to 2 are the plain, rational and 2-D patch; kind 3 is the surface of lower
        // degree. With three kinds on the left and two operations this makes 24 cases.
        for (int k2 = 0; k2 < 4; ++k2) {
            for (short op : {short(1), short(2)}) {
                TestSurface S1 = kwtest::bicubic_patch(4, 3);
                if (k1 == 1) make_rational(S1);
                if (k1 == 2) make_planar(S1);
                TestSurface S2 = k2 == 3 ? other_surface() : kwtest::bicubic_patch(3, 5);
                if (k2 == 1) make_rational(S2);
                if (k2 == 2) make_planar(S2);
                // These are copies, not references, so they keep the state before the call. Only
                // the weight is compared later: it shows whether a non-rational operand got its
                // marker back.
                const ControlPoint w1 = S1.rows()[1][1];
                const ControlPoint w2 = S2.rows()[1][1];
                Surface out, comb;
                U_inisur(&out);
                U_inisur(&comb);
                ASSERT_EQ(N_symsss(S1.get(), S2.get(), op, &out, &stack), 0) << k1 << k2;
                // The factors apply before the operation, so operation 2 gives 2 S1 - 0.5 S2.
                ASSERT_EQ(N_symcms(2.0, S1.get(), 0.5, S2.get(), op, &comb, &stack), 0);
                EXPECT_EQ(S1.rows()[1][1].w, w1.w);
                EXPECT_EQ(S2.rows()[1][1].w, w2.w);
                // One pair out of the twelve gives a 2-D result, the one with both operands
                // planar; otherwise z values are present.
                EXPECT_EQ(out.net->Pw[0][0].wz == KW_ABSENT_Z, k1 == 2 && k2 == 2);
                const double s = op == 1 ? 1.0 : -1.0;
                for (double u : params(0, 1, 8))
                    for (double v : params(0, 1, 8)) {
                        const Point a = surface_point(S1.get(), u, v);
                        const Point b = surface_point(S2.get(), u, v);
                        EXPECT_LT(gap(surface_point(&out, u, v),
                                      Point{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z}),
                                  1e-10);
                        EXPECT_LT(gap(surface_point(&comb, u, v),
                                      Point{2 * a.x + s * 0.5 * b.x, 2 * a.y + s * 0.5 * b.y,
                                            2 * a.z + s * 0.5 * b.z}),
                                  1e-10);
                    }
            }
        }
    }
}

TEST_F(SurfaceSums, FunctionSums) {
    TestSurfaceFunction f({{1.0, 0.5, 2.0}, {0.2, 1.5, 1.0}, {2.0, -1.0, 0.5}, {1.0, 1.0, 3.0}}, 2,
                          1, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 0.5, 1, 1});
    TestSurfaceFunction g({{1, 2}, {0.5, -1}, {2, 1}}, 1, 1, {0, 0, 0.7, 1, 1}, {0, 0, 1, 1});
    // The operands differ in degree and in net size, 4 by 3 against 3 by 2, so flag 1 cannot add
    // coefficients directly and both flags must give the same function.
    for (short flag : {short(0), short(1)}) {
        SurfaceFunction out;
        U_inisfn(&out);
        ASSERT_EQ(N_symssf(f.get(), g.get(), 2, flag, &out, &stack), 0);
        for (double u : params(0, 1, 8))
            for (double v : params(0, 1, 8))
                EXPECT_NEAR(surface_value(&out, u, v),
                            surface_value(f.get(), u, v) - surface_value(g.get(), u, v), 1e-12);
    }
}

TEST_F(SurfaceSums, RationalityRestoredAndErrors) {
    TestSurface P = kwtest::bicubic_patch(4, 3);
    TestSurface R = kwtest::bicubic_patch(3, 3);
    make_rational(R);
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_symsss(P.get(), R.get(), 0, &out, &stack), 1);
    expect_error(13, "N_SYMSSS");
    // P is the non-rational operand of a rational sum, so its weight marker has to survive even
    // though the call fails.
    EXPECT_EQ(P.rows()[2][2].w, KW_ABSENT_W);
    // The bad operation is found before the result gets a net, which lets out be used again below.
    EXPECT_EQ(out.net, nullptr);
    // u degrees 14 + 15 on the rational road: 3, the operand restored.
    std::vector<std::vector<ControlPoint>> rows(16, std::vector<ControlPoint>(2));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < 2; ++j) rows[i][j] = plain_point(i, j, 0.1 * i * j);
    // Degree 15 with 16 rows needs 32 knots, 16 zeros followed by 16 ones from the resize. The
    // partner of degree 14 has 15 rows and 30 knots.
    std::vector<double> U(16, 0.0);
    U.resize(32, 1.0);
    TestSurface high(rows, 15, 1, U, {0, 0, 1, 1});
    std::vector<std::vector<ControlPoint>> rrows(15, std::vector<ControlPoint>(2));
    for (size_t i = 0; i < rrows.size(); ++i)
        for (size_t j = 0; j < 2; ++j) rrows[i][j] = weighted_point(i, j, 1, 1 + 0.1 * j);
    std::vector<double> V(15, 0.0);
    V.resize(30, 1.0);
    TestSurface high_r(rrows, 14, 1, V, {0, 0, 1, 1});
    // With a rational operand the u degrees add to 15 + 14 = 29, which is refused. Only the code
    // is compared, not the name of the reporting routine.
    EXPECT_EQ(N_symsss(high.get(), high_r.get(), 1, &out, &stack), 1);
    EXPECT_EQ(NERR.code, 3);
    EXPECT_EQ(high.rows()[3][1].w, KW_ABSENT_W);
    // Aliased result and a net that disagrees with its knots.
    EXPECT_EQ(N_symsss(P.get(), R.get(), 1, P.get(), &stack), 1);
    expect_error(14, "N_SYMSSS");
    // The u knots ask for 5 - 1 - 1 = 3 rows and the net has two, so the mismatch is reported
    // before any sum is formed.
    TestSurface bad({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                     {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                    1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1});
    EXPECT_EQ(N_symsss(bad.get(), P.get(), 1, &out, &stack), 1);
    expect_error(2, "N_SYMSSS");
}

// Multiplicity of a u knot in products of surface functions.
TEST_F(SurfaceSums, ProductMultiplicities) {
    struct Case {
        const char *what;
        short p1;
        std::vector<double> U1;
        short p2;
        std::vector<double> U2;
        // Expected multiplicity of 0.5 in the product: its degree, here 2 + 3 = 5, less the number
        // of continuous derivatives the rougher factor has there.
        long mult;
    };
    // Traced through: a simple knot in a cubic leaves two continuous derivatives, so 5 - 2 = 3. If
    // the quadratic has the knot too, only one is left, so 5 - 1 = 4. A double knot in the
    // quadratic leaves mere continuity, so 5 - 0 = 5.
    const Case cases[] = {
        {"simple in f (3), absent from g (2)",
         3,
         {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
         2,
         {0, 0, 0, 1, 1, 1},
         3},
        {"simple in both", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 2, {0, 0, 0, 0.5, 1, 1, 1}, 4},
        {"full (double) in f (2), absent from g (3)",
         2,
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         3,
         {0, 0, 0, 0, 1, 1, 1, 1},
         5},
    };
    for (const Case &c : cases) {
        auto rows_for = [](const std::vector<double> &U, short p) {
            // The number of rows follows from the knots, for example 9 - 3 - 1 = 5 for the first
            // cubic, so the nets cannot disagree with the knot vectors in the table.
            const size_t n = U.size() - p - 1;
            std::vector<std::vector<double>> rows;
            // The two entries match the linear v direction with knots 0, 0, 1, 1. They vary from
            // row to row, so the factors are not constant in u.
            for (size_t i = 0; i < n; ++i) rows.push_back({1.0 + 0.3 * i * (i % 2), 2.0 - 0.1 * i});
            return rows;
        };
        TestSurfaceFunction f(rows_for(c.U1, c.p1), c.p1, 1, c.U1, {0, 0, 1, 1});
        TestSurfaceFunction g(rows_for(c.U2, c.p2), c.p2, 1, c.U2, {0, 0, 1, 1});
        SurfaceFunction out;
        U_inisfn(&out);
        ASSERT_EQ(N_sympsf(f.get(), g.get(), &out, &stack), 0) << c.what;
        // Too low a count could not represent the product, and too high a count would mean surplus
        // knots were left in. The value check below catches only the first.
        EXPECT_EQ(multiplicity(out.uknt, 0.5), c.mult) << c.what;
        // The table varies the u direction alone, so one fixed v is enough here.
        for (double u : params(0, 1, 10))
            EXPECT_NEAR(surface_value(&out, u, 0.3),
                        surface_value(f.get(), u, 0.3) * surface_value(g.get(), u, 0.3), 1e-12)
                << c.what;
    }
}

TEST(SurfaceSumsMemory, EveryAllocationFailure) {
    const struct {
        const char *name;
        std::function<short(AllocationStack *)> call;
    } calls[] = {
        {"N_SYMSSS poly",
         [](AllocationStack *s) {
             TestSurface a = kwtest::bicubic_patch(4, 3);
             TestSurface b = other_surface();
             Surface out;
             U_inisur(&out);
             return N_symsss(a.get(), b.get(), 1, &out, s);
         }},
        {"N_SYMSSS rational",
         [](AllocationStack *s) {
             // The non-rational surface comes first and the rational one second, so a has to pass
             // through the rational road and get its marker back.
             TestSurface a = other_surface();
             TestSurface b = kwtest::bicubic_patch(3, 3);
             make_rational(b);
             Surface out;
             U_inisur(&out);
             const short st = N_symsss(a.get(), b.get(), 2, &out, s);
             // This runs before the status is returned, so it also holds for calls that were cut
             // short by a failed allocation.
             EXPECT_EQ(a.rows()[0][0].w, KW_ABSENT_W);
             return st;
         }},
        {"N_SYMSSF",
         [](AllocationStack *s) {
             TestSurfaceFunction f({{1, 2}, {0.5, -1}, {2, 1}}, 1, 1, {0, 0, 0.7, 1, 1},
                                   {0, 0, 1, 1});
             // Degree 1 by 2 against 1 by 1, with an interior u knot only in f: u needs knot
             // insertion and v needs a higher degree, so both kinds of preparation meet failing
             // allocations.
             TestSurfaceFunction g({{1, 2, 3}, {2, 1, 0}}, 1, 2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1});
             SurfaceFunction out;
             U_inisfn(&out);
             return N_symssf(f.get(), g.get(), 1, 0, &out, s);
         }},
        {"N_SYMCMS",
         [](AllocationStack *s) {
             TestSurface a = kwtest::bicubic_patch(4, 3);
             TestSurface b = other_surface();
             Surface out;
             U_inisur(&out);
             return N_symcms(1, a.get(), 2, b.get(), 1, &out, s);
         }},
    };
    for (const auto &c : calls) {
        const long points =
            kwtest::for_each_heap_failure([&](AllocationStack *s) { return c.call(s) != 0; });
        // More than three points are required, so a case that stopped allocating early would be
        // noticed; the name tells which call it was.
        EXPECT_GT(points, 3) << c.name;
    }
}

}  // namespace
