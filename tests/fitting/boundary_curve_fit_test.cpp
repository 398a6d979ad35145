// Least-squares grid fits inside four given boundary curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::empty_surface;
using kwgrid::PointGrid;
using kwgrid::surface_point;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::TestCurve;
using kwtest::TestSurface;

class BoundaryCurveFit : public kwtest::StackTest {};

const std::vector<double> kBu = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};  // p = 3, 6 control points
const std::vector<double> kBv = {0, 0, 0, 0.5, 1, 1, 1};             // q = 2, 4 control points

// A bicubic-by-quadratic surface whose border curves bound the data.
struct Source {
    // The curves are owned here, and u and v hold plain pointers to them in the form N_fitsab
    // takes. They are valid as long as the Source lives.
    std::unique_ptr<TestSurface> surface;
    std::unique_ptr<TestCurve> u0, u1, v0, v1;
    Curve *u[2];
    Curve *v[2];
    explicit Source(const std::vector<double> &Bu = kBu, const std::vector<double> &Bv = kBv,
                    short pu = 3) {
        // The last control point index is the knot count minus degree minus 2: 10 - 3 - 2 = 5 in
        // u. The degree in v is fixed at 2, so there it is the count minus 4, 7 - 4 = 3.
        const int nu = static_cast<int>(Bu.size()) - pu - 2, nv = static_cast<int>(Bv.size()) - 4;
        std::vector<std::vector<ControlPoint>> net(nu + 1, std::vector<ControlPoint>(nv + 1));
        for (int i = 0; i <= nu; ++i)
            for (int j = 0; j <= nv; ++j)
                net[i][j] = ControlPoint{1.0 * i + 0.2 * j, 1.0 * j - 0.1 * i * i,
                                         0.3 * std::sin(1.0 * i + 0.5 * j), KW_ABSENT_W};
        surface = std::make_unique<TestSurface>(net, pu, 2, Bu, Bv);
        std::vector<ControlPoint> c0, c1, r0, r1;
        // With clamped knots the outer columns of the net are the control points of the borders v
        // = 0 and v = 1, and the outer rows those of u = 0 and u = 1. Taking both from one net
        // makes the four curves meet exactly at the corners.
        for (int i = 0; i <= nu; ++i) {
            c0.push_back(net[i][0]);
            c1.push_back(net[i][nv]);
        }
        r0 = net[0];
        r1 = net[nu];
        u0 = std::make_unique<TestCurve>(c0, pu, Bu);
        u1 = std::make_unique<TestCurve>(c1, pu, Bu);
        v0 = std::make_unique<TestCurve>(r0, 2, Bv);
        v1 = std::make_unique<TestCurve>(r1, 2, Bv);
        u[0] = u0->get();
        u[1] = u1->get();
        v[0] = v0->get();
        v[1] = v1->get();
    }
};

// The four boundary iso-curves of S trace the curves.
void expect_boundaries(const Surface *S, Source &src) {
    for (int k = 0; k <= 30; ++k) {
        const double t = k / 30.0;
        // At the end of the range the curve has to be evaluated from the left, which is side 2;
        // elsewhere side 1 is used.
        const short side = k == 30 ? 2 : 1;
        expect_point_near(surface_point(S, t, 0.0), kwtools::reference_point(src.u[0], t, side), 1e-12);
        expect_point_near(surface_point(S, t, 1.0), kwtools::reference_point(src.u[1], t, side), 1e-12);
        expect_point_near(surface_point(S, 0.0, t), kwtools::reference_point(src.v[0], t, side), 1e-12);
        expect_point_near(surface_point(S, 1.0, t), kwtools::reference_point(src.v[1], t, side), 1e-12);
    }
}

TEST_F(BoundaryCurveFit, BoundariesTraceTheCurves) {
    Source src;
    const std::vector<double> u = kwgrid::irregular_parameters(14), v = kwgrid::irregular_parameters(9);
    PointGrid G(14, 9, [&](long i, long j) {
        Point P = surface_point(src.surface->get(), u[i], v[j]);
        // The disturbance is zero for i = 0 or j = 0 but not along the far sides i = 14 and j = 9,
        // so the loops below set the border points again from the undisturbed surface.
        P.z += 0.01 * std::sin(3.0 * i * j);  // interior data off the surface
        return P;
    });
    for (long j = 0; j <= 9; ++j) {
        G.at(0, j) = surface_point(src.surface->get(), 0.0, v[j]);
        G.at(14, j) = surface_point(src.surface->get(), 1.0, v[j]);
    }
    for (long i = 0; i <= 14; ++i) {
        G.at(i, 0) = surface_point(src.surface->get(), u[i], 0.0);
        G.at(i, 9) = surface_point(src.surface->get(), u[i], 1.0);
    }
    for (long mode : {1L, 2L, 3L}) {
        SCOPED_TRACE(mode);
        Surface S = empty_surface();
        // Both parameter arrays are null, so the fit works out its own parameters. They need not
        // equal u and v, which is why the boundaries are tested and not the interior. Mode 1 takes
        // its last control point indices, 7 and 5, from the call.
        ASSERT_EQ(N_fitsab(G.get(), 14, 9, nullptr, nullptr, src.u, src.v, mode, 7, 5, &S, &stack), 0);
        expect_boundaries(&S, src);
        // The corners are the v curves' end control points.
        const ControlPoint &C = S.net->Pw[S.net->n][0];
        // Row n, column 0 is the corner u = 1, v = 0, where the second v curve starts. It is
        // compared exactly because a corner should be copied, not fitted.
        EXPECT_EQ(C.wx, src.v[1]->pol->Pw[0].wx);
        // The boundary curves carry no weights, so the result must not have become rational.
        EXPECT_EQ(C.w, KW_ABSENT_W);
        for (long k = 0; k <= S.uknt->m; ++k) EXPECT_GE(S.uknt->U[k], 0.0);
    }
}

TEST_F(BoundaryCurveFit, GivenParametersReproduceTheSource) {
    // Boundary knots at the least-squares knots of the given parameters:
    // they snap to themselves, the fit space is the source's, and data
    // sampled from the source at the given parameters give it back.
    std::vector<double> u = kwgrid::irregular_parameters(14), v = kwgrid::irregular_parameters(9);
    // The sizes follow from the fit below: 5 + 3 + 2 = 10 knots in u and 3 + 2 + 2 = 7 in v. The
    // knot vectors write into these arrays, so they must be large enough beforehand.
    std::vector<double> Bu(10), Bv(7);
    KnotVector Ku{-1, Bu.data()}, Kv{-1, Bv.data()};
    ASSERT_EQ(N_fitkna(u.data(), 14, 5, 3, &Ku), 0);
    ASSERT_EQ(N_fitkna(v.data(), 9, 3, 2, &Kv), 0);
    // The source is built on the computed knots, so its boundary curves already have the knots
    // that the fit with n = 5 and m = 3 derives from the same parameters.
    Source src(Bu, Bv);
    const std::vector<double> u_before = u;
    PointGrid G(14, 9, [&](long i, long j) { return surface_point(src.surface->get(), u[i], v[j]); });
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsab(G.get(), 14, 9, u.data(), v.data(), src.u, src.v, 1, 5, 3, &S, &stack), 0);
    // The parameters are passed through a non-const pointer, so this makes sure that the caller's
    // array was not altered.
    EXPECT_EQ(u, u_before);
    // Exact equality, since a boundary knot that snaps to itself neither moves nor adds a second
    // knot close to it.
    EXPECT_EQ(kwfit::knots_of(S.uknt), Bu);
    EXPECT_EQ(kwfit::knots_of(S.vknt), Bv);
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b)
            expect_point_near(surface_point(&S, a / 10.0, b / 10.0),
                              surface_point(src.surface->get(), a / 10.0, b / 10.0), 1e-10);
}

TEST_F(BoundaryCurveFit, ModeTwoAddsABoundaryKnotInADenseSpan) {
    // Quadratic in u with one boundary knot 0.5 that no snapping window
    // holds: the count drops to p. In mode 2 a span with 4(p+1)+2 = 14
    // parameters and the knot at their median takes it back, and the
    // fit, now in the source's space, reproduces it; with 13 parameters,
    // or outside mode 2, it does not.
    const std::vector<double> Bu = {0, 0, 0, 0.5, 1, 1, 1};
    const std::vector<double> Bv = {0, 0, 0, 0.5, 1, 1, 1};
    Source src(Bu, Bv, 2);
    // Between 0 and 1 there are 14 parameters, and 0.5 is the eighth, the upper of the two middle
    // ones. With p = 2 the threshold is 4 * 3 + 2 = 14, so it is just met.
    const std::vector<double> dense = {0,    0.02,  0.04, 0.06, 0.1, 0.2, 0.35, 0.49,
                                       0.5,  0.505, 0.51, 0.515, 0.6, 0.8, 0.9, 1};
    // Here 13 parameters lie between 0 and 1, one below the threshold, so mode 2 does not take the
    // knot back.
    const std::vector<double> fewer = {0,   0.04, 0.06,  0.1,  0.2, 0.35, 0.45, 0.49,
                                       0.5, 0.505, 0.51, 0.6, 0.8, 0.9, 1};
    std::vector<double> v = {0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1};
    const struct {
        const std::vector<double> *u;
        long mode;
        bool exact;
    } cases[] = {{&dense, 2, true}, {&dense, 3, false}, {&fewer, 2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "parameters " << c.u->size() << " mode " << c.mode);
        std::vector<double> u = *c.u;
        const long r = static_cast<long>(u.size()) - 1;
        PointGrid G(r, 7, [&](long i, long j) { return surface_point(src.surface->get(), u[i], v[j]); });
        Surface S = empty_surface();
        // The counts are 0, 0 because modes 2 and 3 choose them themselves. The data are exact
        // samples of the source, so any deviation comes from the fit space and not from noise.
        ASSERT_EQ(N_fitsab(G.get(), r, 7, u.data(), v.data(), src.u, src.v, c.mode, 0, 0, &S, &stack), 0);
        // This holds in the inexact cases too: the boundary curves bring the knot 0.5 into the
        // result even when the interior fit does without it. The knots alone therefore cannot tell
        // the cases apart, and the deviation below has to.
        EXPECT_EQ(kwfit::knots_of(S.uknt), Bu);
        expect_boundaries(&S, src);
        // The largest distance over a 21 by 21 grid decides. The wide gap between the bounds 1e-10
        // and 1e-6 keeps rounding from being taken for a missing knot, or the reverse.
        double worst = 0;
        for (int a = 0; a <= 20; ++a)
            for (int b = 0; b <= 20; ++b)
                worst = std::max(worst, kwtest::dist3(surface_point(&S, a / 20.0, b / 20.0),
                                                      surface_point(src.surface->get(), a / 20.0, b / 20.0)));
        if (c.exact)
            EXPECT_LT(worst, 1e-10);
        else
            EXPECT_GT(worst, 1e-6);
    }
}

TEST_F(BoundaryCurveFit, Refusals) {
    Source src;
    PointGrid G = kwgrid::wavy_grid(14, 9);
    std::vector<double> u = kwgrid::irregular_parameters(14), v = kwgrid::irregular_parameters(9);
    // One control point fewer than the other v curve, with a knot vector to match, so the curve is
    // valid by itself and just the pair disagrees.
    std::vector<ControlPoint> short_row(src.v0->points().begin(), src.v0->points().end() - 1);
    TestCurve fewer(short_row, 2, {0, 0, 0, 1, 1, 1});
    std::vector<double> moved = kBu;
    // The knot 0.3 becomes 0.31: degree and counts still match the other u curve, and the knot
    // values alone differ.
    moved[4] = 0.31;
    TestCurve shifted(src.u0->points(), 3, moved);
    // Four points of degree 1 need 4 + 1 + 1 = 6 knots. The curve is used for both v sides, so the
    // pair agrees in itself and the degree is what gets refused.
    TestCurve linear(src.v0->points(), 1, {0, 0, 0.3, 0.6, 1, 1});
    Curve *bad_v[2] = {fewer.get(), src.v[1]};
    Curve *bad_u[2] = {shifted.get(), src.u[1]};
    Curve *lin_v[2] = {linear.get(), linear.get()};
    // Each case departs from a valid call in one respect, so code 14 can be put down to it. The
    // limits are hit closely: n = 14 equals r, m = 1 is one below q = 2, and r = 3 equals the
    // degree in u.
    const std::vector<kwgrid::SurfaceCase> cases = {
        {"uk without vl",
         [&](Surface *S) { return N_fitsab(G.get(), 14, 9, u.data(), nullptr, src.u, src.v, 3, 0, 0, S, &stack); },
         14, "N_FITSAB", true},
        {"mode 1, n = r",
         [&](Surface *S) { return N_fitsab(G.get(), 14, 9, nullptr, nullptr, src.u, src.v, 1, 14, 3, S, &stack); },
         14, "N_FITSAB", true},
        {"mode 1, m < q",
         [&](Surface *S) { return N_fitsab(G.get(), 14, 9, nullptr, nullptr, src.u, src.v, 1, 5, 1, S, &stack); },
         14, "N_FITSAB", true},
        {"v curves of different counts",
         [&](Surface *S) { return N_fitsab(G.get(), 14, 9, nullptr, nullptr, src.u, bad_v, 3, 0, 0, S, &stack); },
         14, "N_FITSAB", true},
        {"u curves with different interior knots",
         [&](Surface *S) { return N_fitsab(G.get(), 14, 9, nullptr, nullptr, bad_u, src.v, 3, 0, 0, S, &stack); },
         14, "N_FITSAB", true},
        {"linear v curves",
         [&](Surface *S) { return N_fitsab(G.get(), 14, 9, nullptr, nullptr, src.u, lin_v, 3, 0, 0, S, &stack); },
         14, "N_FITSAB", true},
        {"degree not below r",
         [&](Surface *S) { return N_fitsab(G.get(), 3, 9, nullptr, nullptr, src.u, src.v, 3, 0, 0, S, &stack); },
         14, "N_FITSAB", true},
    };
    kwgrid::expect_surface_codes(cases);
}

TEST_F(BoundaryCurveFit, HeapFailures) {
    Source src;
    const std::vector<double> u = kwgrid::irregular_parameters(14), v = kwgrid::irregular_parameters(9);
    PointGrid G(14, 9, [&](long i, long j) { return surface_point(src.surface->get(), u[i], v[j]); });
    // The surface is created inside the lambda so that each run starts from an empty one, and its
    // storage comes from the stack s handed in. Mode 2 with null parameters also takes the run
    // through the computation of the parameters.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitsab(G.get(), 14, 9, nullptr, nullptr, src.u, src.v, 2, 0, 0, &S, s);
    });
}

}  // namespace
