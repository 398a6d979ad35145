// The rebuild of a four-sided surface region from its boundary curves.

#include <memory>

#include "construct/construct_checks.h"
#include "construct/four_curve_region.h"

namespace {

using namespace kwtest;

// The bilinear patch of four corners over [0, 1]^2, written out here.
struct Bilinear {
    Point P00, P10, P01, P11;
    // The four weights sum to 1, and at a corner three of them vanish: u = 1, v = 0 leaves P10
    // alone. The first digit of a corner's name is its u, the second its v.
    Point at(double u, double v) const {
        return add(add(scale((1 - u) * (1 - v), P00), scale(u * (1 - v), P10)),
                   add(scale((1 - u) * v, P01), scale(u * v, P11)));
    }
};

// P11 - P10 - P01 + P00 is (0.2, 0.2, -1.2), not zero, so the corners span no parallelogram and
// the patch has a real uv term.
const Bilinear kTwisted{{0, 0, 0}, {2, 0, 0.5}, {0, 1.5, 0.3}, {2.2, 1.7, -0.4}};
// Here P11 = P10 + P01, so the uv term cancels and the patch is the plane x = u, y = v, z = 0.3 x
// + 0.2 y.
const Bilinear kPlane{{0, 0, 0}, {1, 0, 0.3}, {0, 1, 0.2}, {1, 1, 0.5}};

ControlPoint plain(const Point &P) { return plain_point(P.x, P.y, P.z); }

class FourCurveRegionTest : public ConstructTest {
protected:
    struct Region {
        // In each pair, index 0 is the side at the low value of the other parameter and index 1
        // the side at the high value. du and dv hold the matching curves in the parameter plane,
        // running the same way as u and v.
        Curve *u[2], *v[2], *du[2], *dv[2];
    };

    // The fixture owns the curve until the test ends. Because the vector holds pointers, the
    // returned address stays valid when curves_ grows.
    Curve *own(std::vector<ControlPoint> P, short p, std::vector<double> U) {
        curves_.push_back(std::make_unique<TestCurve>(std::move(P), p, std::move(U)));
        return curves_.back()->get();
    }
    Curve *line(const Point &A, const Point &B) { return own({plain(A), plain(B)}, 1, {0, 0, 1, 1}); }
    // A 2-D segment of the parameter plane from (ua, va) to (ub, vb).
    Curve *domain_line(double ua, double va, double ub, double vb) {
        // The absent markers in z and w make this a 2-D, non-rational curve, unlike the space
        // lines from line().
        return own({ControlPoint{ua, va, KW_ABSENT_Z, KW_ABSENT_W},
                    ControlPoint{ub, vb, KW_ABSENT_Z, KW_ABSENT_W}},
                   1, {0, 0, 1, 1});
    }
    Surface *patch(const Bilinear &B) {
        // The outer index of the net runs in u and the inner one in v, so each row holds the two
        // corners of one u value.
        surfaces_.push_back(std::make_unique<TestSurface>(
            std::vector<std::vector<ControlPoint>>{{plain(B.P00), plain(B.P01)},
                                                   {plain(B.P10), plain(B.P11)}},
            1, 1, std::vector<double>{0, 0, 1, 1}, std::vector<double>{0, 0, 1, 1}));
        return surfaces_.back()->get();
    }
    // The patch's own edges, with domain lines offset outwards by `out`.
    Region edges(const Bilinear &B, double out = 0.0) {
        // Only the domain lines move: out = 0.01 puts them at -0.01 and 1.01 while the space edges
        // stay on the patch.
        const double lo = -out, hi = 1 + out;
        return Region{{line(B.P00, B.P10), line(B.P01, B.P11)},
                      {line(B.P00, B.P01), line(B.P10, B.P11)},
                      {domain_line(lo, lo, hi, lo), domain_line(lo, hi, hi, hi)},
                      {domain_line(lo, lo, lo, hi), domain_line(hi, lo, hi, hi)}};
    }
    short run(Region &R, Surface *S, Surface *out, SurfaceFunction *uMap, SurfaceFunction *vMap,
              AllocationStack *st) {
        return N_appsbs(R.u, R.v, R.du, R.dv, S, out, uMap, vMap, st);
    }

    std::vector<std::unique_ptr<TestCurve>> curves_;
    std::vector<std::unique_ptr<TestSurface>> surfaces_;
};

// GoogleTest runs the tests of a suite in declaration order by default, so a test placed above
// this one that calls N_appsbs would spoil the condition. The error is expected under the name of
// the rebuild, not of L_fun1.
TEST_F(FourCurveRegionTest, DistanceFunctionBeforeAnyRebuild) {
    // Declared first: no rebuild of this program has set the state yet.
    EXPECT_EQ(L_fun1(0.5), -1.0);
    expect_error(14, "N_APPSBS");
}

TEST_F(FourCurveRegionTest, ReproducesABilinearPatchFromItsEdges) {
    Region R = edges(kTwisted);
    Surface out;
    SurfaceFunction um, vm;
    U_inisur(&out);
    U_inisfn(&um);
    U_inisfn(&vm);
    ASSERT_EQ(run(R, patch(kTwisted), &out, &um, &vm, &stack), 0) << NERR.name;
    // Degree-1 pairs give degree 2 in both directions.
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.q, 2);
    EXPECT_EQ(um.p, 2);
    EXPECT_EQ(um.q, 2);
    // patch() was called inside run's argument list, so the surface is fetched back from the
    // fixture; it is the last one added.
    Surface *S = surfaces_.back()->get();
    for (double s : dense(0, 1, 8))
        for (double t : dense(0, 1, 8)) {
            const Point P = surface_at(&out, s, t);
            expect_point_near(P, kTwisted.at(s, t), 1e-6);
            // um and vm turn (s, t) into a point of the old surface's domain. The check is that
            // the old surface there meets the rebuilt point, which ties the maps to the geometry.
            double u = 0, v = 0;
            ASSERT_EQ(N_sfnevn(&um, s, t, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &u), 0);
            ASSERT_EQ(N_sfnevn(&vm, s, t, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &v), 0);
            EXPECT_LT(dist3(surface_at(S, u, v), P), 1e-6) << s << "," << t;
        }
}

TEST_F(FourCurveRegionTest, RebuildsARegionInsideABicubicPatch) {
    // One Bezier patch (its sub-patch lies in the first fit's space, so the
    // rebuild is exact) and a patch of three spans a side (the first fit's
    // knots miss the sub-patch's, so the rebuild is a close fit).
    const struct {
        // The highest control index in each direction: a clamped cubic has n - 2 spans, so 3 gives
        // one and 5 gives three.
        long n;
        double inside;
    } cases[] = {{3, 1e-6}, {5, 1e-2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        TestSurface bicubic = bicubic_patch(c.n, c.n);
        Surface *S = bicubic.get();
        const double ua = 0.2, ub = 0.8, va = 0.25, vb = 0.75;
        // The four iso-curves bounding [ua, ub] x [va, vb].
        Curve iso[4];
        // A cut with dir 1 holds v at `at` and runs in u; dir 2 holds u and runs in v. The order
        // matters, as iso[0] and iso[1] become the u pair below and iso[2] and iso[3] the v pair.
        const struct {
            double at, lo, hi;
            short dir;
        } cuts[4] = {{va, ua, ub, 1}, {vb, ua, ub, 1}, {ua, va, vb, 2}, {ub, va, vb, 2}};
        for (int k = 0; k < 4; ++k) {
            Curve whole = fresh();
            U_inicur(&iso[k]);
            ASSERT_EQ(N_tooscx(S, cuts[k].at, cuts[k].dir, &whole, &stack), 0);
            ASSERT_EQ(N_toocsg(&whole, cuts[k].lo, cuts[k].hi, &iso[k], &stack, &stack), 0);
        }
        Region R{{&iso[0], &iso[1]},
                 {&iso[2], &iso[3]},
                 {domain_line(ua, va, ub, va), domain_line(ua, vb, ub, vb)},
                 {domain_line(ua, va, ua, vb), domain_line(ub, va, ub, vb)}};
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(run(R, S, &out, nullptr, nullptr, &stack), 0) << NERR.name;
        EXPECT_EQ(out.p, 3);
        EXPECT_EQ(out.q, 3);
        // Maps the unit square linearly onto the rectangle, so s = 0.25, t = 0.5 looks up u =
        // 0.35, v = 0.5 on the old surface.
        auto on_S = [&](double s, double t) {
            return surface_at(S, ua + (ub - ua) * s, va + (vb - va) * t);
        };
        for (double s : dense(0, 1, 12))
            for (double t : dense(0, 1, 12))
                EXPECT_LT(dist3(surface_at(&out, s, t), on_S(s, t)), c.inside) << s << "," << t;
        // The boundary is held to 1e-6 in both cases, even where the inside is allowed 1e-2: the
        // four given curves must be reproduced, not just approached.
        for (double x : dense(0, 1, 40)) {
            EXPECT_LT(dist3(surface_at(&out, x, 0), on_S(x, 0)), 1e-6) << x;
            EXPECT_LT(dist3(surface_at(&out, x, 1), on_S(x, 1)), 1e-6) << x;
            EXPECT_LT(dist3(surface_at(&out, 0, x), on_S(0, x)), 1e-6) << x;
            EXPECT_LT(dist3(surface_at(&out, 1, x), on_S(1, x)), 1e-6) << x;
        }
    }
}

TEST_F(FourCurveRegionTest, SampleIntervalsFollowTheControlCount) {
    const struct {
        short p;
        // The rows fit the larger of p + 4 and a step set by c: 8 up to 9, 17 from 10 to 19, 28
        // from 20. So (4, 19) gives 17, but (15, 19) gives 15 + 4 = 19.
        long c, intervals;
    } cases[] = {{1, 1, 8},   {2, 9, 8},   {4, 9, 8},   {3, 10, 17}, {4, 19, 17},
                 {2, 20, 28}, {4, 60, 28}, {5, 9, 9},   {15, 19, 19}, {26, 30, 30}};
    for (const auto &c : cases)
        EXPECT_EQ(knotwork::detail::region_sample_intervals(c.p, c.c), c.intervals)
            << c.p << "," << c.c;
}

TEST_F(FourCurveRegionTest, TriangularRegionEndsInItsApex) {
    const Point apex = kPlane.P01;
    // The upper u curve shrinks to the apex, and both v curves end there. The domain curves do the
    // same at (0, 1), so the region covers the half of the unit square where u + v <= 1.
    Region R{{line(kPlane.P00, kPlane.P10), line(apex, apex)},
             {line(kPlane.P00, apex), line(kPlane.P10, apex)},
             {domain_line(0, 0, 1, 0), domain_line(0, 1, 0, 1)},
             {domain_line(0, 0, 0, 1), domain_line(1, 0, 0, 1)}};
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(run(R, patch(kPlane), &out, nullptr, nullptr, &stack), 0) << NERR.name;
    for (double s : dense(0, 1, 20)) {
        expect_point_near(surface_at(&out, s, 1), apex, 1e-6);
        // Every point stays on the plane z = 0.3 x + 0.2 y.
        for (double t : dense(0, 1, 5)) {
            const Point P = surface_at(&out, s, t);
            // Testing the plane equation rather than fixed points leaves open how the rebuild
            // spreads its parameters inside the triangle.
            EXPECT_NEAR(P.z, 0.3 * P.x + 0.2 * P.y, 1e-6);
        }
    }
}

TEST_F(FourCurveRegionTest, DomainCurvesJustOutsideTheRectangleAreClamped) {
    // The result is still compared with the unmoved patch, at 1e-5 instead of the 1e-6 used when
    // the domain lines fit exactly.
    Region R = edges(kTwisted, 0.01);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(run(R, patch(kTwisted), &out, nullptr, nullptr, &stack), 0)
        << NERR.code << " " << NERR.name;
    for (double s : dense(0, 1, 6))
        for (double t : dense(0, 1, 6))
            expect_point_near(surface_at(&out, s, t), kTwisted.at(s, t), 1e-5);
}

// The two maps must be given together or both left null. A refusal has to leave the outputs
// without a surface or function, which the degree of -1 and the null net show.
TEST_F(FourCurveRegionTest, OneMapWithoutTheOtherBuildsNothing) {
    Region R = edges(kTwisted);
    Surface out;
    SurfaceFunction um;
    U_inisur(&out);
    U_inisfn(&um);
    EXPECT_EQ(run(R, patch(kTwisted), &out, &um, nullptr, &stack), 1);
    expect_error(14, "N_APPSBS");
    EXPECT_EQ(run(R, patch(kTwisted), &out, nullptr, &um, &stack), 1);
    expect_error(14, "N_APPSBS");
    EXPECT_EQ(out.p, -1);
    EXPECT_EQ(out.net, nullptr);
    EXPECT_EQ(um.p, -1);
}

TEST_F(FourCurveRegionTest, RefusedSurfaceEvaluationEndsTheCall) {
    // A flat surface of degree 29 in u, which the evaluator refuses.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({plain_point(i / 29.0, 0, 0), plain_point(i / 29.0, 1, 0)});
    // Degree 29 with 30 control points needs 30 + 29 + 1 = 60 knots, here 30 zeros and 30 ones.
    // The even spacing i / 29 makes x equal u, so the edges do lie on the surface and only the
    // degree is refused.
    std::vector<double> U(30, 0.0);
    U.insert(U.end(), 30, 1.0);
    TestSurface S(std::move(rows), 29, 1, U, {0, 0, 1, 1});
    Region R = edges(Bilinear{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(run(R, S.get(), &out, nullptr, nullptr, &stack), 1);
    EXPECT_EQ(NERR.code, 3);
    EXPECT_EQ(out.p, -1);
}

TEST_F(FourCurveRegionTest, BlendUsesNoHeap) {
    // After a rebuild over the unit square, identity reparametrisations of
    // the rectangle's edges blend to the point (s, t) itself.
    Region R = edges(kPlane);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(run(R, patch(kPlane), &out, nullptr, nullptr, &stack), 0) << NERR.name;
    // One identity per side, since L_fun2 takes a reparametrisation for each of the four domain
    // curves.
    TestFunction id0({0, 1}, 1, {0, 0, 1, 1}), id1({0, 1}, 1, {0, 0, 1, 1});
    TestFunction id2({0, 1}, 1, {0, 0, 1, 1}), id3({0, 1}, 1, {0, 0, 1, 1});
    CurveFunction *uf[2] = {id0.get(), id1.get()};
    CurveFunction *vf[2] = {id2.get(), id3.get()};
    // Placed after the rebuild and the functions, which need memory themselves, so that the count
    // read below covers the blend alone.
    knotwork::detail::set_heap_failure(0);
    // z starts at 1 so that the final check also proves L_fun2 writes it: the expected value is 0.
    Point D{0, 0, 1};
    ASSERT_EQ(L_fun2(R.du, R.dv, uf, vf, 0.3, 0.7, &D), 0) << NERR.name;
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    expect_point_near(D, Point{0.3, 0.7, 0.0}, 1e-12);
}

TEST_F(FourCurveRegionTest, EachHeapFailureIsReported) {
    // The region and the patch are built outside the callable, so the failures strike inside the
    // rebuild and not in its input. The outputs are made anew for each attempt.
    Region R = edges(kTwisted);
    Surface *S = patch(kTwisted);
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  Surface out;
                  SurfaceFunction um, vm;
                  U_inisur(&out);
                  U_inisfn(&um);
                  U_inisfn(&vm);
                  return run(R, S, &out, &um, &vm, st) == 1;
              }),
              0);
}

}  // namespace
