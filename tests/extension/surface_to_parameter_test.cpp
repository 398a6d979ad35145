// Surface extension to a parameter value: the new end knot is u, the old
// domain is unchanged, and each strip kind has its shape (tangent lines,
// mirror images, the continued boundary polynomial) and smoothness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;
using kwtools::surface_deviation;

Point at(const Surface *s, double u, double v) { return kwtools::reference_point(s, u, v); }

// The isocurve along u at v, and its one-sided derivative jump at u.
double jump_u(Surface *s, double u, double v, int k) {
    Stack stack;
    Curve iso;
    U_inicur(&iso);
    EXPECT_EQ(N_tooscx(s, v, 1, &iso, stack), 0);
    // Side 1 takes the derivative from the right of u and side 2 from the left, so the distance
    // vanishes where derivative k is continuous. The isocurve lives on the local stack, so both
    // values are taken before the function returns.
    return dist3(derivative(&iso, u, 1, k), derivative(&iso, u, 2, k));
}

// U holds m + 1 knots, m being the last index. The comparison is exact, so x has to be the very
// double stored in the knot vector, not a value near it.
long multiplicity(const KnotVector *k, double x) { return std::count(k->U, k->U + k->m + 1, x); }

// An extrusion along z of a planar cubic in the xy plane: the end tangents
// are normal to z.
TestSurface extrusion() {
    const double xy[6][2] = {{0, 0}, {1, 0.6}, {2, 1.0}, {3, 1.1}, {4, 0.8}, {5, 0.2}};
    std::vector<std::vector<ControlPoint>> rows;
    for (auto &c : xy)
        rows.push_back({kwtest::plain_point(c[0], c[1], 0), kwtest::plain_point(c[0], c[1], 1),
                        kwtest::plain_point(c[0], c[1], 2)});
    // Six rows of degree 3 need 6 + 3 + 1 = 10 knots, three columns of degree 2 need 6. The range
    // in u has length 1, the R of the long-mirror test below, and the simple knots 0.35 and 0.6
    // leave two continuous derivatives.
    return TestSurface(rows, 3, 2, {0, 0, 0, 0, 0.35, 0.6, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

TEST(SurfaceToParameter, TangentStripOnTheBoundaryTangents) {
    TestSurface in = kwtools::uneven_bicubic();
    Surface *s = in.get();
    Stack e, f;
    Surface out;
    U_inisur(&out);
    // The pair 1, 1 selects direction u and the start side, so the strip covers [-0.5, 0] in front
    // of the old range.
    ASSERT_EQ(N_surxsr(s, -0.5, 1, 1, 6, &out, e, f), 0);
    EXPECT_EQ(out.uknt->U[0], -0.5);
    EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-9);
    // In degree 3 a joint knot of multiplicity 2 guarantees 3 - 2 = 1 continuous derivative, which
    // is what the jump check below measures.
    EXPECT_EQ(multiplicity(out.uknt, 0.0), 2);
    for (double v : {0.0, 0.3, 1.0}) {
        EXPECT_LT(jump_u(&out, 0.0, v, 1), 1e-7) << v;
        // The new part is straight, on the boundary tangent.
        const Point B = at(s, 0, v);
        // The tangent is a chord over a parameter step of 1e-7 on the old surface, so it is
        // slightly off the true direction. That error grows with the distance from B, hence the
        // looser 1e-6 below.
        const Point T = unit(sub(at(s, 1e-7, v), B));
        // T has length 1, so the norm of the cross product is the distance of the new point from
        // the tangent line. The samples run from u = -0.1 to the new end at -0.5.
        for (int i = 1; i <= 5; ++i)
            EXPECT_LT(norm3(cross3(sub(at(&out, -0.1 * i, v), B), T)), 1e-6) << v;
    }
}

TEST(SurfaceToParameter, ContinuedStripIsTheBoundaryPolynomial) {
    TestSurface in = kwtools::uneven_bicubic();
    Surface *s = in.get();
    Stack e, f;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_surxsr(s, -0.25, 1, 1, 4, &out, e, f), 0);
    EXPECT_EQ(out.uknt->U[0], -0.25);
    EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-9);
    for (double v : {0.1, 0.6}) {
        Stack stack;
        Curve iso;
        U_inicur(&iso);
        ASSERT_EQ(N_tooscx(s, v, 1, &iso, stack), 0);
        // The reference is the isocurve's polynomial on [0, 0.3], evaluated outside that span. i =
        // 0 tests the joint itself and i = 5 gives t = -0.25, the new end.
        for (int i = 0; i <= 5; ++i) {
            const double t = -0.05 * i;
            kwtest::expect_point_near(at(&out, t, v), extrapolate(&iso, 0.0, 0.3, t), 1e-9);
        }
    }
    // One Bezier patch in u keeps its row count.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i)
        rows.push_back({kwtest::plain_point(i, 0, 0.2 * i * i), kwtest::plain_point(i, 1, 0.1 * i)});
    TestSurface patch(rows, 3, 1, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1});
    Surface grown;
    U_inisur(&grown);
    ASSERT_EQ(N_surxsr(patch.get(), 1.5, 1, 2, 4, &grown, e, f), 0);
    // n is the last row index, so 3 means four rows. A cubic without interior knots, continued by
    // its own polynomial, is still one cubic over [0, 1.5], so the joint at 1 needs no knot and no
    // extra row.
    EXPECT_EQ(grown.net->n, 3);
    EXPECT_EQ(grown.uknt->U[grown.uknt->m], 1.5);
}

TEST(SurfaceToParameter, MirroredStripsMirrorAndJoinSmoothly) {
    TestSurface in = extrusion();
    Surface *s = in.get();
    // Order and joint belong together: in degree 3 a knot of multiplicity m leaves 3 - m
    // continuous derivatives, so kind 2 has 3 - 2 = 1 and kind 3 has 3 - 1 = 2.
    struct Case {
        short kind;
        int order;      // continuous derivatives across the joint
        long joint;     // multiplicity left at the joint
    } cases[] = {{2, 1, 2}, {3, 2, 1}};
    for (const Case &k : cases) {
        Stack e, f;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surxsr(s, -0.3, 1, 1, k.kind, &out, e, f), 0) << k.kind;
        EXPECT_EQ(out.uknt->U[0], -0.3);
        EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-9);
        EXPECT_EQ(multiplicity(out.uknt, 0.0), k.joint) << k.kind;
        for (int o = 1; o <= k.order; ++o) EXPECT_LT(jump_u(&out, 0.0, 0.5, o), 1e-6) << k.kind;
        // Just kind 2 is compared point by point with a mirror image; kind 3 is held to its end
        // knot, smoothness and joint multiplicity.
        if (k.kind == 2) {
            const Point O = at(s, 0, 0.5);
            Stack stack;
            Curve iso;
            U_inicur(&iso);
            ASSERT_EQ(N_tooscx(s, 0.5, 1, &iso, stack), 0);
            // The mirror plane passes through O with the start tangent as its normal. On the
            // extrusion that tangent is the same for each v and normal to z, so the plane found at
            // v = 0.5 also serves v = 0 and v = 1.
            const Point n = unit(derivative(&iso, 0.0, 1));
            for (double v : {0.0, 0.5, 1.0})
                for (int i = 0; i <= 6; ++i) {
                    // The parameter is mirrored along with the shape: the old point at t, say
                    // 0.05, has its image at -0.05, up to t = 0.3 at the new end.
                    const double t = 0.3 * i / 6.0;
                    kwtest::expect_point_near(at(&out, -t, v), mirror(at(s, t, v), O, n), 1e-9);
                }
        }
    }
}

// A piecewise linear surface has no second derivative to match at the joint, so asking for kind 3
// gives the same strip as kind 2.
TEST(SurfaceToParameter, DegreeOneKindThreeIsKindTwo) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i)
        rows.push_back({kwtest::plain_point(i, 0, 0.3 * (i % 2)), kwtest::plain_point(i, 1, 0.1 * i)});
    TestSurface in(rows, 1, 1, {0, 0, 0.3, 0.7, 1, 1}, {0, 0, 1, 1});
    Stack e, f;
    Surface a, b;
    U_inisur(&a);
    U_inisur(&b);
    ASSERT_EQ(N_surxsr(in.get(), 1.4, 1, 2, 3, &a, e, f), 0);
    ASSERT_EQ(N_surxsr(in.get(), 1.4, 1, 2, 2, &b, e, f), 0);
    // The range includes the strip [1, 1.4]. Its end mirrors onto 0.6, so the old knot 0.7 lies
    // inside the mirrored piece and the strips must agree across its image at 1.3 too.
    EXPECT_LT(surface_deviation(&a, &b, 0, 1.4, 0, 1), 1e-12);
}

TEST(SurfaceToParameter, LongMirrorsSplitAndFarEndMirrorsAll) {
    TestSurface in = extrusion();
    Surface *s = in.get();
    Stack e, f;
    {  // 3 R in steps equals the same single extensions in sequence
        Surface out, seq;
        U_inisur(&out);
        U_inisur(&seq);
        ASSERT_EQ(N_surxsr(s, -3.0, 1, 1, 2, &out, e, f), 0);
        // Each step mirrors exactly up to the previous boundary, which the
        // mirror parameter snaps onto: the end knot is its mirror image.
        EXPECT_NEAR(out.uknt->U[0], -3.0, 1e-12);
        // This loop recomputes how the long extension is split. From 3.0 it goes through 2.5329,
        // 2.0658, 1.5987 and 1.1316 to 0.6645, the first value not above 0.9313, so steps ends at
        // 5.
        double first = 3.0;
        long steps = 0;
        while (first > 0.9313) {
            first -= 0.4671;
            ++steps;
        }
        // With five steps the first extension goes to -3 + 2.3355 = -0.6645. The later ones, for i
        // = 4 down to 0, end at -1.1316, -1.5987, -2.0658, -2.5329 and -3.
        ASSERT_EQ(N_surxsr(s, -3.0 + steps * 0.4671, 1, 1, 2, &seq, f, f), 0);
        // From here seq is both input and output, so each extension mirrors the surface the
        // previous one left, including its strips. The order from large i to small matters, since
        // each new end must lie before the current one.
        for (long i = steps - 1; i >= 0; --i)
            ASSERT_EQ(N_surxsr(&seq, -3.0 + i * 0.4671, 1, 1, 2, &seq, f, f), 0);
        EXPECT_LT(surface_deviation(&out, &seq, -3.0, 1, 0, 1), 1e-9);
        EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-9);
    }
    {  // 0.95 R: two steps, the first to u + 0.4671 R; kind 5 in one
        for (short kind : {2, 5}) {
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_surxsr(s, -0.95, 1, 1, kind, &out, e, f), 0);
            EXPECT_EQ(out.uknt->U[0], -0.95) << kind;
            // Kind 2 leaves its intermediate boundary, -0.4829, as a knot, while kind 5 reaches
            // -0.95 at once and has none there. The old knots mirror to -0.35 and -0.6, so they
            // cannot be mistaken for it. The sum is written out because multiplicity compares
            // exactly.
            EXPECT_EQ(multiplicity(out.uknt, -0.95 + 0.4671) > 0, kind == 2) << kind;
        }
    }
    {  // kind 5 at u = U[0] - R: the mirror parameter is the far end knot
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surxsr(s, -1.0, 1, 1, 5, &out, e, f), 0);
        // Mirroring the whole range puts the cut at knot 1, which already has full multiplicity 4.
        // The knot vector is therefore checked against the degree as well, not just its end value.
        EXPECT_EQ(E_kntdef(out.uknt, out.p, "TEST"), 0);
        EXPECT_EQ(out.uknt->U[0], -1.0);
        EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-9);
    }
    {  // direction 2, end side: ends at u
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surxsr(s, 1.6, 2, 2, 4, &out, e, f), 0);
        EXPECT_EQ(out.vknt->U[out.vknt->m], 1.6);
        EXPECT_LT(surface_deviation(&out, s, 0, 1, 0, 1), 1e-9);
    }
}

TEST(SurfaceToParameter, RefusalsHeapFailuresAndWeights) {
    TestSurface in = kwtools::uneven_bicubic();
    Surface *s = in.get();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // On the start side u has to lie before U[0] = 0, so the boundary itself and the inner value
    // 0.5 give code 6. Positive infinity is also not before 0 but gives 14, so a non-finite u is
    // reported as such whatever its side.
    struct Case {
        double u;
        long code;
    } cases[] = {{0.0, 6}, {0.5, 6}, {nan, 14}, {-HUGE_VAL, 14}, {HUGE_VAL, 14}};
    for (const Case &k : cases) {
        Stack e, f;
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_surxsr(s, k.u, 1, 1, 2, &out, e, f), 1) << k.u;
        kwtools::expect_error(k.code, "N_SURXSR");
        EXPECT_TRUE(U_issurn(&out));
    }
    {  // the net and the knots disagree
        TestSurface bad = kwtools::uneven_bicubic();
        // Dropping the last knot breaks m = n + p + 1. A surface of its own is damaged here
        // because s is still needed below.
        bad.get()->uknt->m -= 1;
        Stack e, f;
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_surxsr(bad.get(), -0.5, 1, 1, 2, &out, e, f), 1);
        kwtools::expect_error(2, "N_SURXSR");
        EXPECT_TRUE(U_issurn(&out));
    }
    for (short kind : {2, 3, 4, 6})
        for (long k = 1; k <= 2000; ++k) {
            Stack e;
            Surface c = kwtools::copy_on(s, e);
            ControlNet *net = c.net;
            std::vector<ControlPoint> before;
            for (long i = 0; i <= c.net->n; ++i)
                for (long j = 0; j <= c.net->m; ++j) before.push_back(c.net->Pw[i][j]);
            E_clrerr();
            knotwork::detail::set_heap_failure(k);
            const short status = N_surxsr(&c, 1.3, 1, 2, kind, &c, e, e);
            const long used = knotwork::detail::heap_requests();
            knotwork::detail::set_heap_failure(0);
            if (used < k) {
                EXPECT_EQ(status, 0);
                break;
            }
            // A call may succeed although a request failed; then the surface has been extended and
            // the comparison with the old net does not apply.
            if (status == 0) continue;
            EXPECT_EQ(NERR.code, 15) << kind << " " << k;
            // The pointer comes first: the values are compared in the order they were recorded,
            // which needs the old net and its old size.
            ASSERT_EQ(c.net, net);
            size_t w = 0;
            for (long i = 0; i <= c.net->n; ++i)
                for (long j = 0; j <= c.net->m; ++j)
                    EXPECT_TRUE(kwtools::same_bits(before[w++], c.net->Pw[i][j]));
        }
    // Continued rational strip of weight 2 with WMAX lowered.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i)
        rows.push_back({kwtest::weighted_point(i, 0, 0, 2), kwtest::weighted_point(i, 1, 0.3 * i, 2)});
    TestSurface rational(rows, 3, 1, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1});
    const double saved = WMAX;
    // WMAX is a global shared with other tests. The call below is checked with EXPECT, which does
    // not leave the test on failure, so the saved value is put back either way.
    WMAX = 1.5;
    Stack e, f;
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_surxsr(rational.get(), -0.4, 1, 1, 4, &out, e, f), 1);
    WMAX = saved;
    kwtools::expect_error(5, "N_SURXSR");
}

TEST(SurfaceToParameter, FlatAndRationalStripsStayFiniteAndTangent) {
    // 2-D rational patch: kinds 6 and 3 keep the z marker and finite values;
    // the mirrored strip stays tangent-continuous across the joint.
    std::vector<std::vector<ControlPoint>> rows;
    // The control points store weighted coordinates, so each is multiplied by w here: row i lies
    // at x = i whatever its weight.
    const double w[] = {1.0, 1.4, 0.8, 1.1};
    for (int i = 0; i <= 3; ++i)
        rows.push_back({ControlPoint{w[i] * i, 0, KW_ABSENT_Z, w[i]},
                        ControlPoint{w[i] * i, w[i] * (1 + 0.2 * i), KW_ABSENT_Z, w[i]}});
    TestSurface in(rows, 2, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 1, 1});
    for (short kind : {6, 3, 2}) {
        Stack e, f;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surxsr(in.get(), -0.4, 1, 1, kind, &out, e, f), 0) << kind;
        for (long i = 0; i <= out.net->n; ++i)
            for (long j = 0; j <= out.net->m; ++j) {
                const ControlPoint &P = out.net->Pw[i][j];
                // KW_ABSENT_Z marks a flat point and is not a coordinate. Arithmetic that treated
                // it as one could change it, so the exact comparison shows that the strip's points
                // are still flat.
                EXPECT_EQ(P.wz, KW_ABSENT_Z);
                EXPECT_TRUE(std::isfinite(P.wx) && std::isfinite(P.wy) && std::isfinite(P.w));
            }
        EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-9) << kind;
        // Tangent directions agree across the joint.
        Stack stack;
        Curve iso;
        U_inicur(&iso);
        ASSERT_EQ(N_tooscx(&out, 0.5, 1, &iso, stack), 0);
        // Normalizing removes the length, so this tests the direction of the tangent and lets a
        // jump in speed at the joint pass.
        const Point a = unit(derivative(&iso, 0.0, 1)), b = unit(derivative(&iso, 0.0, 2));
        EXPECT_LT(dist3(a, b), 1e-6) << kind;
    }
}

}  // namespace
