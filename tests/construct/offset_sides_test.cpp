// The side of the offsets: every surface of revolution is offset to
// S + d N with N = S_u x S_v / |S_u x S_v|, whatever its generatrix and
// parameter order; an exact arc and the same arc perturbed off the
// recognition give the same offset curve or surface (N_appocs, N_appocp,
// N_apposs).

#include <cmath>
#include <functional>
#include <vector>

#include "construct/construct_checks.h"
#include "support/deviation_check.h"

namespace {

using namespace kwtest;

class OffsetSides : public ConstructTest {};

// The unit normal S_u x S_v at (u, v) by central differences (one-sided
// inside the range at its ends).
Point normal_by_differences(Surface *S, double u, double v) {
    const double h = 1e-6;
    const double u0 = S->uknt->U[0], u1 = S->uknt->U[S->uknt->m];
    const double v0 = S->vknt->U[0], v1 = S->vknt->U[S->vknt->m];
    const double ua = std::fmax(u0, u - h), ub = std::fmin(u1, u + h);
    const double va = std::fmax(v0, v - h), vb = std::fmin(v1, v + h);
    const Point Su = scale(1.0 / (ub - ua), sub(point_on(S, ub, v), point_on(S, ua, v)));
    const Point Sv = scale(1.0 / (vb - va), sub(point_on(S, u, vb), point_on(S, u, va)));
    const Point n = cross3(Su, Sv);
    return scale(1.0 / norm3(n), n);
}

// The largest distance of the points S + d N at an interior grid of S from
// the result.
double largest_offset_gap(Surface *S, Surface *out, double d) {
    const SurfaceDistance distance(out, 48);
    const double u0 = S->uknt->U[0], u1 = S->uknt->U[S->uknt->m];
    const double v0 = S->vknt->U[0], v1 = S->vknt->U[S->vknt->m];
    double worst = 0.0;
    for (int i = 1; i < 6; ++i)
        for (int j = 1; j < 6; ++j) {
            const double u = u0 + (u1 - u0) * i / 6.0, v = v0 + (v1 - v0) * j / 6.0;
            const Point Q = add(point_on(S, u, v), scale(d, normal_by_differences(S, u, v)));
            worst = std::fmax(worst, distance(Q));
        }
    return worst;
}

// A surface of revolution about the z axis from a generatrix in the xz
// plane (circles along u, generatrix along v).
void revolve(Curve *generatrix, Surface *out, AllocationStack *stack) {
    Curve c;
    U_inicur(&c);
    ASSERT_EQ(U_curcop(generatrix, &c, stack), 0);
    ASSERT_EQ(N_cmsrev(&c, 360.0, KW_CIRCLE_QUADRATIC, out, stack, Point{0, 0, 0},
                       Point{0, 0, 1}),
              0);
}

TEST_F(OffsetSides, SurfacesOfRevolutionMoveAlongTheirNormal) {
    // A cone's line, a free-form cubic and an arc as generatrices, and the
    // paraboloid and hyperboloid builders.
    TestCurve cone({plain_point(1, 0, 0), plain_point(2, 0, 2)}, 1, {0, 0, 1, 1});
    TestCurve wave({plain_point(1, 0, 0), plain_point(1.6, 0, 0.5), plain_point(1.2, 0, 1.0),
                    plain_point(1.7, 0, 1.6)},
                   3, {0, 0, 0, 0, 1, 1, 1, 1});
    Curve arc;
    U_inicur(&arc);
    ASSERT_EQ(N_concir(2.0, -60.0, 60.0, KW_CIRCLE_QUADRATIC, &arc, &stack, Point{0, 0, 0},
                       Point{1, 0, 0}, Point{0, 0, 1}),
              0);
    const std::function<short(Surface *)> builders[] = {
        [&](Surface *s) { return N_cmspar(1, 1, 2, 360, 2, s, &stack); },
        [&](Surface *s) { return N_cmshyp(1, 1, 1, 1.5, 360, 2, s, &stack); },
        [&](Surface *s) { revolve(cone.get(), s, &stack); return short(0); },
        [&](Surface *s) { revolve(wave.get(), s, &stack); return short(0); },
        [&](Surface *s) { revolve(&arc, s, &stack); return short(0); },
    };
    const double tol = 1e-3;
    int index = 0;
    for (const auto &build : builders) {
        for (bool swap : {false, true})
            for (double d : {0.3, -0.3}) {
                SCOPED_TRACE(testing::Message() << "surface " << index << " swap " << swap
                                                << " d " << d);
                Surface S = fresh_surface();
                ASSERT_EQ(build(&S), 0);
                if (swap) {
                    ASSERT_EQ(U_swapuv(&S, &stack), 0);
                }
                Surface out = fresh_surface();
                ASSERT_EQ(N_apposs(&S, d, 3, 3, 4, 1e-6, tol, &out, &stack), 0)
                    << NERR.code << " " << NERR.name;
                EXPECT_LT(largest_offset_gap(&S, &out, d), tol + 1e-6);
            }
        ++index;
    }
}

// The largest distance of dense points of a from the curve b.
double curve_gap(Curve *a, Curve *b) {
    const CurveDistance distance(b, 600);
    double worst = 0.0;
    const double lo = a->knt->U[0], hi = a->knt->U[a->knt->m];
    for (int i = 0; i <= 150; ++i)
        worst = std::fmax(worst, distance(point_on(a, lo + (hi - lo) * i / 150.0)));
    return worst;
}

// Three quarters of the circle of radius 2 about (1, -1) in the plane
// z = 0, counter-clockwise or clockwise seen from +z; with a shift, its
// fourth control point moved by that much along y.
TestCurve three_quarters(bool clockwise, double shift) {
    std::vector<ControlPoint> P = planar_circle_points(1.0, -1.0, 2.0, clockwise);
    P.resize(7);
    for (ControlPoint &q : P) q.wz = 0.0;
    P[3].wy += shift * P[3].w;
    return TestCurve(std::move(P), 2, {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1});
}

TEST_F(OffsetSides, ExactArcOffsetsAgreeWithTheSampledOnes) {
    const double tol = 1e-4;
    for (bool clockwise : {false, true})
        for (double d : {0.5, -0.5})
            for (double nz : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << "clockwise " << clockwise << " d " << d
                                                << " N.z " << nz);
                TestCurve exact = three_quarters(clockwise, 0.0);
                TestCurve moved = three_quarters(clockwise, 1e-6);
                const Point N{0, 0, nz};
                // N x B' points inwards on a counter-clockwise arc seen from
                // the tip of N.
                const bool inwards = (nz > 0) != clockwise;
                const double R = inwards ? 2.0 - d : 2.0 + d;
                Curve a = fresh(), b = fresh();
                ASSERT_EQ(N_appocs(exact.get(), d, 3, 0, 2, tol, &a, N, &stack), 0);
                ASSERT_EQ(N_appocs(moved.get(), d, 3, 0, 2, tol, &b, N, &stack), 0);
                EXPECT_NE(a.pol->Pw[0].w, KW_ABSENT_W);  // the exact rational arc
                EXPECT_EQ(b.pol->Pw[0].w, KW_ABSENT_W);  // the sampled path
                EXPECT_LT(radial_deviation(&a, Point{1, -1, 0}, R, 400), 1e-9);
                EXPECT_LT(curve_gap(&a, &b), tol + 2e-6);
                EXPECT_LT(curve_gap(&b, &a), tol + 2e-6);
                Curve c = fresh(), e = fresh();
                ASSERT_EQ(N_appocp(exact.get(), d, 3, 0, 4, nullptr, tol, tol, 1e-7, &c, N, &stack),
                          0);
                ASSERT_EQ(N_appocp(moved.get(), d, 3, 0, 4, nullptr, tol, tol, 1e-7, &e, N, &stack),
                          0);
                EXPECT_NE(c.pol->Pw[0].w, KW_ABSENT_W);
                EXPECT_EQ(e.pol->Pw[0].w, KW_ABSENT_W);
                EXPECT_LT(radial_deviation(&c, Point{1, -1, 0}, R, 400), 1e-9);
                EXPECT_LT(curve_gap(&c, &e), tol + 2e-6);
            }
}

TEST_F(OffsetSides, OffsetBeyondTheCentreAndNormalInThePlane) {
    // d = 3 inwards on a radius 2: the offset of radius 1 lies beyond the
    // centre, where the sampled points B + d N x T are.
    TestCurve exact = three_quarters(false, 0.0);
    Curve a = fresh();
    ASSERT_EQ(N_appocs(exact.get(), 3.0, 3, 0, 2, 1e-4, &a, Point{0, 0, 1}, &stack), 0);
    for (double t : {0.0, 0.3, 0.7, 1.0}) {
        // The base point at angle 270 t degrees and its offset.
        const double th = rad(270.0 * t);
        const Point B{1 + 2 * std::cos(th), -1 + 2 * std::sin(th), 0};
        const Point T{-std::sin(th), std::cos(th), 0};
        const Point Q = add(B, scale(3.0, cross3(Point{0, 0, 1}, T)));
        EXPECT_LT(CurveDistance(&a)(Q), 1e-9) << t;
    }
    // A zero normal is refused for arcs as for every other curve.
    Curve b = fresh();
    EXPECT_EQ(N_appocp(exact.get(), 0.5, 3, 0, 4, nullptr, 1e-4, 1e-4, 1e-7, &b, Point{0, 0, 0},
                       &stack),
              1);
    expect_error(17, "G_VECNIP");
}

TEST_F(OffsetSides, ExactSphereOffsetsAgreeWithThePerturbedOnes) {
    const double tol = 1e-3;
    for (bool swap : {false, true})
        for (double d : {0.3, -0.3}) {
            SCOPED_TRACE(testing::Message() << "swap " << swap << " d " << d);
            Curve arc;
            U_inicur(&arc);
            ASSERT_EQ(N_concir(2.0, -70.0, 70.0, KW_CIRCLE_QUADRATIC, &arc, &stack,
                               Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 0, 1}),
                      0);
            Surface exact = fresh_surface(), moved = fresh_surface();
            revolve(&arc, &exact, &stack);
            arc.pol->Pw[1].wx += 1e-6 * arc.pol->Pw[1].w;
            revolve(&arc, &moved, &stack);
            if (swap) {
                ASSERT_EQ(U_swapuv(&exact, &stack), 0);
                ASSERT_EQ(U_swapuv(&moved, &stack), 0);
            }
            Surface a = fresh_surface(), b = fresh_surface();
            ASSERT_EQ(N_apposs(&exact, d, 3, 3, 4, 1e-7, tol, &a, &stack), 0);
            ASSERT_EQ(N_apposs(&moved, d, 3, 3, 4, 1e-7, tol, &b, &stack), 0);
            const SurfaceDistance distance(&b, 48);
            double worst = 0.0;
            for (int i = 0; i <= 6; ++i)
                for (int j = 0; j <= 6; ++j) {
                    const double u = a.uknt->U[0] + (a.uknt->U[a.uknt->m] - a.uknt->U[0]) * i / 6.0;
                    const double v = a.vknt->U[0] + (a.vknt->U[a.vknt->m] - a.vknt->U[0]) * j / 6.0;
                    worst = std::fmax(worst, distance(point_on(&a, u, v)));
                }
            EXPECT_LT(worst, tol + 2e-6);
        }
}

}  // namespace
