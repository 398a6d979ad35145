// Split into numerator and weight function, into coordinate functions,
// and join back; Euclidean point blocks of curves and surfaces.
#include <cmath>

#include "record_samples.h"

namespace {

using kwtest::kNoW;
using kwtest::kNoZ;
using kwtest::reported;
using kwtest::same_record;
using kwtest::StackTest;

// Cosine of 45 degrees, the middle weight that makes a quadratic with end weights 1 an exact
// quarter circle.
const double kS = std::sqrt(0.5);

// Quadratic Bernstein sum of three values at t.
double bezier2(double a, double b, double c, double t) {
    const double s = 1 - t;
    return s * s * a + 2 * s * t * b + t * t * c;
}

// Inputs and results live on the inherited stack. The split and join calls take output records
// that were first set up empty with the matching U_ini routine, and draw the arrays for them from
// the stack passed last.
class SplitJoinTest : public StackTest {
protected:
    // The rational quadratic quarter of the unit circle, in the plane z.
    Curve quarter_circle(double z = 0.0) {
        // Control points are stored already multiplied by their weight: the middle Euclidean point
        // is (1, 1, z), so it is entered as (kS, kS, kS * z, kS). Leaving out the factor would
        // give another curve.
        return kwtest::make_curve(&stack, {{1, 0, z, 1}, {kS, kS, kS * z, kS}, {0, 1, z, 1}}, 2);
    }
    // A rational 3-D surface (3 x 4 net) with distinct weights.
    Surface rational_surface() {
        return kwtest::make_surface(&stack, 2, 3, 1, 2, [](long i, long j) {
            // Steps of 1/8 keep w and its products with small integers exact in binary. Dividing
            // the weight out again gives the Euclidean point (i, j, i - j); at (2, 3) w is 1.875
            // and wx is 3.75.
            const double w = 1.0 + 0.25 * i + 0.125 * j;
            return ControlPoint{w * i, w * j, w * (i - j), w};
        });
    }
};

TEST_F(SplitJoinTest, FractionOfACircleHasRadiusOne) {
    Curve c = quarter_circle();
    Curve num;
    U_inicur(&num);
    CurveFunction den;
    U_inicfn(&den);
    ASSERT_EQ(U_curnad(&c, &num, &den, &stack), 0);
    EXPECT_EQ(U_iscurr(&num), 0);
    ASSERT_EQ(den.cvl->n, 2);
    EXPECT_EQ(den.cvl->f[1], kS);
    // Numerator over denominator, each evaluated as a plain Bezier sum,
    // lies on the unit circle.
    for (double t : {0.0, 0.2, 0.5, 0.77, 1.0}) {
        // Three coefficients of degree 2 make a single span, so the Bernstein sum can stand in for
        // a curve evaluator. At t = 0.5, W is 0.25 + 0.5 * kS + 0.25 = 0.8536 and x is 0.6036 /
        // 0.8536 = 0.7071.
        const double W = bezier2(den.cvl->f[0], den.cvl->f[1], den.cvl->f[2], t);
        const double x = bezier2(num.pol->Pw[0].wx, num.pol->Pw[1].wx, num.pol->Pw[2].wx, t) / W;
        const double y = bezier2(num.pol->Pw[0].wy, num.pol->Pw[1].wy, num.pol->Pw[2].wy, t) / W;
        EXPECT_NEAR(std::hypot(x, y), 1.0, 1e-15) << t;
    }
    // The last knot index is n + p + 1 = 2 + 2 + 1 = 5. Both parts must carry the full knot
    // vector, since the join compares their sizes.
    for (long e = 0; e <= 5; ++e) {
        EXPECT_EQ(num.knt->U[e], c.knt->U[e]);
        EXPECT_EQ(den.knt->U[e], c.knt->U[e]);
    }

    Curve back;
    U_inicur(&back);
    ASSERT_EQ(U_nadcur(&num, &den, &back, &stack), 0);
    EXPECT_TRUE(same_record(back, c));
}

TEST_F(SplitJoinTest, NonRationalCurveLeavesTheDenominatorAlone) {
    Curve c =
        kwtest::make_curve(&stack, {{0, 0, kNoZ, kNoW}, {1, 2, kNoZ, kNoW}, {3, 1, kNoZ, kNoW}}, 2);
    Curve num;
    U_inicur(&num);
    CurveFunction den;
    U_inicfn(&den);
    ASSERT_EQ(U_curnad(&c, &num, &den, &stack), 0);
    EXPECT_TRUE(same_record(num, c));
    EXPECT_EQ(U_iscfnn(&den), 1);                       // still empty
    EXPECT_EQ(U_curnad(&c, &num, nullptr, &stack), 0);  // not needed, not touched

    // Joining without a denominator gives the numerator's stored values.
    Curve r = quarter_circle();
    // num still holds the arrays of the earlier split. They can be filled again because both
    // curves have three points and degree 2; den is filled here for the first time.
    ASSERT_EQ(U_curnad(&r, &num, &den, &stack), 0);
    Curve plain;
    U_inicur(&plain);
    ASSERT_EQ(U_nadcur(&num, nullptr, &plain, &stack), 0);
    EXPECT_EQ(U_iscurr(&plain), 0);
    // The value is kS and not 1: with no weight to divide by, the weighted coordinate itself
    // becomes the Euclidean one, so the joined curve is no longer the circle.
    EXPECT_EQ(plain.pol->Pw[1].wx, kS);
    EXPECT_EQ(plain.pol->Pw[1].wz, 0);

    // A rational curve without a denominator record is refused.
    EXPECT_EQ(U_curnad(&r, &num, nullptr, &stack), 1);
    EXPECT_TRUE(reported(14, "U_CURNAD"));
}

TEST_F(SplitJoinTest, JoiningPartsOfDifferentSizesFails) {
    Curve num = kwtest::make_curve(&stack, {{0, 0, 0, kNoW}, {1, 1, 0, kNoW}, {2, 0, 0, kNoW}}, 2);
    CurveFunction longer = kwtest::make_function(&stack, {1, 1, 1, 1}, 2);     // n 3, m 6
    CurveFunction other_degree = kwtest::make_function(&stack, {1, 1, 1}, 1);  // n 2, p 1, m 4
    // Each function breaks one condition against the numerator's n 2, p 2, m 5: the first has a
    // coefficient too many, the second has the right count but a lower degree and so fewer knots.
    for (CurveFunction *den : {&longer, &other_degree}) {
        Curve result;
        U_inicur(&result);
        EXPECT_EQ(U_nadcur(&num, den, &result, &stack), 1);
        EXPECT_TRUE(reported(14, "U_NADCUR"));
        EXPECT_EQ(U_iscurn(&result), 1);  // untouched
    }

    // A numerator that is too small is reported under the splitting routine.
    Curve c = quarter_circle();
    Curve small;
    U_inicur(&small);
    // Room for n 1 and m 3, while the circle needs n 2 and m 5. A record that already has arrays
    // is not enlarged; the split fails instead.
    ASSERT_EQ(U_getcur(&small, 1, 1, 3, &stack), 0);
    CurveFunction den;
    U_inicfn(&den);
    EXPECT_EQ(U_curnad(&c, &small, &den, &stack), 1);
    EXPECT_TRUE(reported(9, "U_CURNAD"));
    // The failure over the numerator must come before the denominator gets its arrays, so the
    // caller is not left with half a result.
    EXPECT_EQ(U_iscfnn(&den), 1);
}

TEST_F(SplitJoinTest, DenominatorAlone) {
    Curve c = quarter_circle();
    CurveFunction w;
    U_inicfn(&w);
    ASSERT_EQ(U_excden(&c, &w, &stack), 0);
    EXPECT_EQ(w.p, 2);
    EXPECT_EQ(w.cvl->f[0], 1);
    EXPECT_EQ(w.cvl->f[1], kS);
    EXPECT_EQ(w.knt->U[3], 1);
    Curve plain = kwtest::make_curve(&stack, {{0, 0, 0, kNoW}, {1, 0, 0, kNoW}}, 1);
    CurveFunction v;
    U_inicfn(&v);
    ASSERT_EQ(U_excden(&plain, &v, &stack), 0);
    // Unlike U_curnad, which leaves the denominator empty for a non-rational curve, this routine
    // fills the function with the absent-weight marker. A caller has to test for the marker before
    // dividing.
    EXPECT_EQ(v.cvl->f[0], kNoW);
    EXPECT_EQ(v.cvl->f[1], kNoW);

    Surface s = rational_surface();
    SurfaceFunction g;
    U_inisfn(&g);
    ASSERT_EQ(U_exsden(&s, &g, &stack), 0);
    for (long i = 0; i <= 2; ++i)
        for (long j = 0; j <= 3; ++j) EXPECT_EQ(g.svl->f[i][j], s.net->Pw[i][j].w);
    EXPECT_EQ(g.vknt->m, s.vknt->m);

    SurfaceFunction tiny;
    U_inisfn(&tiny);
    // A 2 x 2 block of coefficients, too small for the 3 x 4 net.
    ASSERT_EQ(U_getsfn(&tiny, 1, 1, 1, 1, 3, 3, &stack), 0);
    EXPECT_EQ(U_exsden(&s, &tiny, &stack), 1);
    EXPECT_TRUE(reported(9, "U_EXSDEN"));
}

TEST_F(SplitJoinTest, CoordinateFunctionsRoundTrip) {
    Curve c = quarter_circle(0.5);  // 3-D, rational
    CurveFunction f[4];
    for (CurveFunction &g : f) U_inicfn(&g);
    ASSERT_EQ(U_curcor(&c, &f[0], &f[1], &f[2], &f[3], &stack), 0);
    EXPECT_EQ(f[0].cvl->f[1], kS);
    EXPECT_EQ(f[2].cvl->f[0], 0.5);
    EXPECT_EQ(f[2].cvl->f[1], kS * 0.5);  // the stored, weighted z
    EXPECT_EQ(f[3].cvl->f[1], kS);
    EXPECT_EQ(f[3].knt->U[5], 1);
    Curve back;
    U_inicur(&back);
    ASSERT_EQ(U_corcur(&f[0], &f[1], &f[2], &f[3], &back, &stack), 0);
    EXPECT_TRUE(same_record(back, c));

    // A 2-D non-rational curve: z and w are not touched; joined without
    // them it comes back 2-D and non-rational.
    Curve flat =
        kwtest::make_curve(&stack, {{0, 0, kNoZ, kNoW}, {1, 2, kNoZ, kNoW}, {3, 1, kNoZ, kNoW}}, 1);
    CurveFunction g[4];
    for (CurveFunction &h : g) U_inicfn(&h);
    ASSERT_EQ(U_curcor(&flat, &g[0], &g[1], &g[2], &g[3], &stack), 0);
    EXPECT_EQ(U_iscfnn(&g[2]), 1);
    EXPECT_EQ(U_iscfnn(&g[3]), 1);
    Curve flat_back;
    U_inicur(&flat_back);
    // Null for z and w stands for an absent coordinate, so the join writes the markers itself.
    // Passing the still empty g[2] and g[3] is not the same request.
    ASSERT_EQ(U_corcur(&g[0], &g[1], nullptr, nullptr, &flat_back, &stack), 0);
    EXPECT_TRUE(same_record(flat_back, flat));

    // A z function of one coefficient more than x.
    CurveFunction z = kwtest::make_function(&stack, {0, 0, 0, 0}, 1);
    Curve result;
    U_inicur(&result);
    EXPECT_EQ(U_corcur(&g[0], &g[1], &z, nullptr, &result, &stack), 1);
    EXPECT_TRUE(reported(14, "U_CORCUR"));
    EXPECT_EQ(U_iscurn(&result), 1);
    // The same oversized function, now in the place of w, shows that the size check covers both
    // optional arguments. The curve has n 2 and m 4, the function n 3 and m 5.
    EXPECT_EQ(U_corcur(&g[0], &g[1], nullptr, &z, &result, &stack), 1);
    EXPECT_TRUE(reported(14, "U_CORCUR"));
}

TEST_F(SplitJoinTest, SurfaceSplitAndJoinedBack) {
    Surface s = rational_surface();
    Surface num;
    U_inisur(&num);
    SurfaceFunction den;
    U_inisfn(&den);
    ASSERT_EQ(U_surnad(&s, &num, &den, &stack), 0);
    EXPECT_EQ(U_issurr(&num), 0);
    // The far corner of the net is compared because a mix-up of the row and column counts (3 and
    // 4) would show there.
    EXPECT_EQ(num.net->Pw[2][3].wx, s.net->Pw[2][3].wx);
    EXPECT_EQ(den.svl->f[2][3], s.net->Pw[2][3].w);
    Surface back;
    U_inisur(&back);
    ASSERT_EQ(U_nadsur(&num, &den, &back, &stack), 0);
    EXPECT_TRUE(same_record(back, s));

    SurfaceFunction f[4];
    for (SurfaceFunction &g : f) U_inisfn(&g);
    ASSERT_EQ(U_surcor(&s, &f[0], &f[1], &f[2], &f[3], &stack), 0);
    Surface again;
    U_inisur(&again);
    ASSERT_EQ(U_corsur(&f[0], &f[1], &f[2], &f[3], &again, &stack), 0);
    EXPECT_TRUE(same_record(again, s));

    // Without w the stored coordinates come back non-rational; z is required.
    Surface plain;
    U_inisur(&plain);
    ASSERT_EQ(U_corsur(&f[0], &f[1], &f[2], nullptr, &plain, &stack), 0);
    EXPECT_EQ(U_issurr(&plain), 0);
    EXPECT_EQ(plain.net->Pw[1][2].wy, s.net->Pw[1][2].wy);
    Surface none;
    U_inisur(&none);
    // Here surfaces differ from curves: U_corcur accepts a null z, U_corsur does not. A flat
    // surface has to pass a z function filled with markers.
    EXPECT_EQ(U_corsur(&f[0], &f[1], nullptr, &f[3], &none, &stack), 1);
    EXPECT_TRUE(reported(14, "U_CORSUR"));

    // Parts of another shape are refused.
    SurfaceFunction wrong =
        kwtest::make_surface_function(&stack, 2, 2, 1, 2, [](long, long) { return 1.0; });
    EXPECT_EQ(U_nadsur(&num, &wrong, &none, &stack), 1);
    EXPECT_TRUE(reported(14, "U_NADSUR"));
    EXPECT_EQ(U_corsur(&f[0], &wrong, &f[2], nullptr, &none, &stack), 1);
    EXPECT_TRUE(reported(14, "U_CORSUR"));
    // The same record went through three refused joins and must still be empty.
    EXPECT_EQ(U_issurn(&none), 1);
}

TEST_F(SplitJoinTest, FlatSurfaceGivesAZFunctionOfMarkers) {
    Surface s = kwtest::make_surface(&stack, 1, 1, 1, 1, [](long i, long j) {
        return ControlPoint{1.0 * i, 1.0 * j, kNoZ, kNoW};
    });
    SurfaceFunction f[4];
    for (SurfaceFunction &g : f) U_inisfn(&g);
    ASSERT_EQ(U_surcor(&s, &f[0], &f[1], &f[2], &f[3], &stack), 0);
    // U_surcor fills z even for a flat surface, where U_curcor leaves it empty. Together with the
    // required z of U_corsur, this lets the 2-D surface survive the round trip below.
    EXPECT_EQ(f[2].svl->f[1][0], kNoZ);
    EXPECT_EQ(U_issfnn(&f[3]), 1);
    Surface back;
    U_inisur(&back);
    ASSERT_EQ(U_corsur(&f[0], &f[1], &f[2], nullptr, &back, &stack), 0);
    EXPECT_TRUE(same_record(back, s));

    Surface num;
    U_inisur(&num);
    SurfaceFunction den;
    U_inisfn(&den);
    ASSERT_EQ(U_surnad(&s, &num, &den, &stack), 0);
    EXPECT_TRUE(same_record(num, s));
    EXPECT_EQ(U_issfnn(&den), 1);
}

TEST_F(SplitJoinTest, SplitsFailCleanlyWhenTheHeapRunsOut) {
    Curve c = quarter_circle(0.5);
    Surface s = rational_surface();
    // The output records are made inside the callback so that each attempt starts from empty ones,
    // while the inputs stay on the fixture's stack, out of reach of the forced failures. The count
    // must exceed 0, or no failure was exercised.
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *other) {
                  Curve num;
                  U_inicur(&num);
                  CurveFunction den;
                  U_inicfn(&den);
                  return U_curnad(&c, &num, &den, other) == 1;
              }),
              0);
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *other) {
                  SurfaceFunction f[4];
                  for (SurfaceFunction &g : f) U_inisfn(&g);
                  return U_surcor(&s, &f[0], &f[1], &f[2], &f[3], other) == 1;
              }),
              0);
    Curve num;
    U_inicur(&num);
    CurveFunction den;
    U_inicfn(&den);
    // This split runs on the normal stack beforehand, so the failures below can strike the join
    // alone.
    ASSERT_EQ(U_curnad(&c, &num, &den, &stack), 0);
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *other) {
                  Curve back;
                  U_inicur(&back);
                  return U_nadcur(&num, &den, &back, other) == 1;
              }),
              0);
}

TEST_F(SplitJoinTest, EuclideanPointBlocksOfACurve) {
    // Weights 1, 2, 0.5 and 1 make the division visible: (2, 2) / 2 is (1, 1) and (0, 0.5) / 0.5
    // is (0, 1).
    Curve c = kwtest::make_curve(
        &stack, {{1, 0, kNoZ, 1}, {2, 2, kNoZ, 2}, {0, 0.5, kNoZ, 0.5}, {3, 3, kNoZ, 1}}, 2);
    PointPolyline line;
    ASSERT_EQ(U_mapcpl(&c, 0, 2, &line, &stack), 0);
    ASSERT_EQ(line.n, 2);
    const Point expected[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(line.pts[i].x, expected[i].x);
        EXPECT_EQ(line.pts[i].y, expected[i].y);
        EXPECT_EQ(line.pts[i].z, 0);  // a missing z reads as 0
    }
    line.pts[0].x = 42;  // no shared storage
    EXPECT_EQ(c.pol->Pw[0].wx, 1);

    PointPolyline one;
    // A range of one point is valid. The block's n is i1 - i0, here 0, and its points are numbered
    // from 0 again, so pts[0] is control point 1.
    ASSERT_EQ(U_mapcpl(&c, 1, 1, &one, &stack), 0);
    EXPECT_EQ(one.n, 0);
    EXPECT_EQ(one.pts[0].y, 1);

    struct Range {
        long i0, i1;
    } bad[] = {{0, 4}, {-1, 2}, {2, 1}};
    for (const Range &r : bad) {
        E_clrerr();
        // The sentinel -9 shows that a refused range leaves the caller's block as it was.
        PointPolyline out{-9, nullptr};
        EXPECT_EQ(U_mapcpl(&c, r.i0, r.i1, &out, &stack), 1);
        EXPECT_TRUE(reported(7, "U_MAPCPL"));
        EXPECT_EQ(out.n, -9);
    }
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *other) {
                  PointPolyline out;
                  return U_mapcpl(&c, 0, 3, &out, other) == 1;
              }),
              0);
}

TEST_F(SplitJoinTest, EuclideanPointBlocksOfASurface) {
    Surface s = rational_surface();
    PointNet block;
    ASSERT_EQ(U_mapcnt(&s, 1, 2, 1, 3, &block, &stack), 0);
    ASSERT_EQ(block.n, 1);
    ASSERT_EQ(block.m, 2);
    for (long i = 1; i <= 2; ++i)
        for (long j = 1; j <= 3; ++j) {
            // The block starts at its own [0][0], so net entry (i, j) is found at [i - 1][j - 1]
            // for a range beginning at (1, 1).
            const Point &q = block.pts[i - 1][j - 1];
            EXPECT_DOUBLE_EQ(q.x, i);
            EXPECT_DOUBLE_EQ(q.y, j);
            EXPECT_DOUBLE_EQ(q.z, i - j);
        }
    struct Range {
        long i0, i1, j0, j1;
    } bad[] = {{2, 1, 0, 0}, {-1, 0, 0, 0}, {0, 3, 0, 0},
               {0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, 0, 4}};
    // Three rows break the i range and three the j range, each time reversed, below 0 or past the
    // last index (2 for i, 3 for j), with the other range valid. Clearing the error first keeps an
    // earlier report from satisfying the check.
    for (const Range &r : bad) {
        E_clrerr();
        PointNet out{-9, -9, nullptr};
        EXPECT_EQ(U_mapcnt(&s, r.i0, r.i1, r.j0, r.j1, &out, &stack), 1);
        EXPECT_TRUE(reported(7, "U_MAPCNT"));
        EXPECT_EQ(out.n, -9);
    }
    EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *other) {
                  PointNet out;
                  return U_mapcnt(&s, 0, 2, 0, 3, &out, other) == 1;
              }),
              0);
}

}  // namespace
