// Surfaces of revolution and quadrics: samples satisfy the surface's own
// equation; sizes, collapsed axis points and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Builds surfaces of revolution and quadrics and judges them by evaluating points and putting them
// into the implicit equation of the intended shape, so no stored control net is needed as a
// reference. A test passes an initialised Surface and the fixture's allocation stack to a
// constructor, which returns 0 on success, or 1 with the code and routine name left in NERR. In
// the nets of revolution, row index i (u) runs round the axis and column index j (v) along the
// meridian. Tests of failing calls clear NERR first, so that an earlier error cannot satisfy the
// check.
class Revolution : public ConstructTest {
protected:
    Surface fresh_surface() {
        Surface s;
        U_inisur(&s);
        return s;
    }
    // Samples at random (u, v) over the surface's domain, checked by f
    // (the residual of the surface's equation).
    void expect_on(Surface *s, const std::function<double(const Point &)> &residual,
                   double tol) {
        // The generator is local with a fixed seed, so each call restarts the same sequence and a
        // failing sample can be reproduced.
        Random rng(7);
        // The domain is read from the first and last knots; m is the index of the last knot, not
        // the knot count.
        const double u0 = s->uknt->U[0], u1 = s->uknt->U[s->uknt->m];
        const double v0 = s->vknt->U[0], v1 = s->vknt->U[s->vknt->m];
        for (int k = 0; k < 60; ++k) {
            const double u = rng.uniform(u0, u1), v = rng.uniform(v0, v1);
            EXPECT_NEAR(residual(surface_at(s, u, v)), 0.0, tol) << u << ", " << v;
        }
        // Random samples practically never land on the ends of the domain, so the four corners are
        // checked separately. That is where a wrong end knot or end control point would show.
        for (double u : {u0, u1})
            for (double v : {v0, v1}) EXPECT_NEAR(residual(surface_at(s, u, v)), 0.0, tol);
    }
};

TEST_F(Revolution, CylinderFromASegment) {
    TestCurve seg({plain_point(1, 0, 0), plain_point(1, 0, 1)}, 1, {0, 0, 1, 1});
    Surface s = fresh_surface();
    ASSERT_EQ(N_cmsrev(seg.get(), 360, 2, &s, &stack, ZERO, UNITZ), 0);
    // n and m are highest indices, not counts. A full turn of type 2 is four quarter arcs sharing
    // their end points, so there are 2 * 4 + 1 = 9 rows and n is 8.
    EXPECT_EQ(s.net->n, 8);
    EXPECT_EQ(s.net->m, 1);
    EXPECT_EQ(s.p, 2);
    EXPECT_EQ(s.q, 1);
    // There are n + p + 2 = 8 + 2 + 2 = 12 knots. Each joint between quarter arcs is a double
    // knot, spaced evenly at 0.25, 0.5 and 0.75.
    EXPECT_EQ(std::vector<double>(s.uknt->U, s.uknt->U + 12),
              (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
    EXPECT_EQ(std::vector<double>(s.vknt->U, s.vknt->U + 4), (std::vector<double>{0, 0, 1, 1}));
    // The call works on the caller's curve: the points were made without weights and carry weight
    // 1 afterwards.
    for (const ControlPoint &P : seg.points()) EXPECT_EQ(P.w, 1.0);
    expect_on(&s, [](const Point &P) { return std::hypot(P.x, P.y) - 1; }, 1e-14);
    // A range test written as a residual: it is 0 while z lies in [0, 1] and 1 outside, so a
    // tolerance of 0 suffices. For z = 0.4 the smaller of 0.4 and 0.6 is positive and gives 0;
    // only rounding below 1e-15 is forgiven.
    expect_on(&s, [](const Point &P) { return std::fmin(P.z, 1 - P.z) < -1e-15 ? 1.0 : 0.0; }, 0);
}

TEST_F(Revolution, RowCountsByAngle) {
    // Each started quarter turn costs two rows: 90 needs one arc (n = 2), 90.5 already needs two
    // (n = 4) and 200 needs three (n = 6). An angle above 360 is cut to a full turn, so 400 gives
    // the same 8 as 360 and ends at 360.
    const struct {
        double angle;
        long nu;
        double end;  // the angle of the last row
    } cases[] = {{90, 2, 90}, {90.5, 4, 90.5}, {200, 6, 200}, {400, 8, 360}, {360, 8, 360}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.angle);
        TestCurve seg({plain_point(2, 0, 0), plain_point(3, 0, 1)}, 1, {0, 0, 1, 1});
        Surface s = fresh_surface();
        ASSERT_EQ(N_cmsrev(seg.get(), k.angle, 2, &s, &stack, ZERO, UNITZ), 0);
        EXPECT_EQ(s.net->n, k.nu);
        // The end of u at v = 0 is the segment's first point, at radius 2, turned through the
        // whole angle, so this pins both the size and the sense of the rotation.
        const Point P = surface_at(&s, 1, 0);
        expect_point_near(P, Point{2 * std::cos(rad(k.end)), 2 * std::sin(rad(k.end)), 0}, 1e-14);
        Surface t = fresh_surface();
        // Type 5 has six rows whatever the angle. Its end is compared with the type 2 result only
        // to MTOL, because it is not held to rounding accuracy.
        ASSERT_EQ(N_cmsrev(seg.get(), k.angle, 5, &t, &stack, ZERO, UNITZ), 0);
        EXPECT_EQ(t.net->n, 5);
        expect_point_near(surface_at(&t, 1, 0), P, MTOL);
    }
}

TEST_F(Revolution, AxisPointsCollapseAndErrors) {
    TestCurve seg({plain_point(0, 0, 0.5), plain_point(1, 0, 1)}, 1, {0, 0, 1, 1});
    Surface s = fresh_surface();
    ASSERT_EQ(N_cmsrev(seg.get(), 360, 2, &s, &stack, ZERO, UNITZ), 0);
    const double c = std::sqrt(0.5);
    // The segment starts on the axis, so column 0 shrinks to one point. Its weights must still
    // alternate between 1 and cos 45 = sqrt(0.5) like those of a real circle, otherwise this
    // column would be parametrised differently from its neighbour.
    for (long i = 0; i <= 8; ++i) {
        const ControlPoint &P = s.net->Pw[i][0];
        const double w = i % 2 ? c : 1.0;
        EXPECT_NEAR(P.w, w, 1e-15);
        // The net holds coordinates multiplied by the weight, so they are divided by w before
        // being compared with a position.
        expect_point_near(Point{P.wx / P.w, P.wy / P.w, P.wz / P.w}, Point{0, 0, 0.5}, 1e-15);
    }
    TestCurve on_axis({plain_point(0, 0, 0), plain_point(0, 0, 1)}, 1, {0, 0, 1, 1});
    E_clrerr();
    // With every control point on the axis there is nothing to sweep, which is an error rather
    // than a degenerate surface.
    EXPECT_EQ(N_cmsrev(on_axis.get(), 90, 2, &s, &stack, ZERO, UNITZ), 1);
    expect_error(13, "N_CMSREV");
    // NaN stands beside zero and a negative angle because each ordered comparison with NaN is
    // false: a plain test for angle <= 0 would let it through.
    for (short type : {2, 5})
        for (double angle : {0.0, -10.0, std::nan("")}) {
            TestCurve plain({plain_point(1, 0, 0), plain_point(1, 0, 1)}, 1, {0, 0, 1, 1});
            Surface t = fresh_surface();
            E_clrerr();
            EXPECT_EQ(N_cmsrev(plain.get(), angle, type, &t, &stack, ZERO, UNITZ), 1);
            expect_error(14, "N_CMSREV");
            // The absent-weight marker is still there, so the angle is refused before the curve is
            // given its weights; a successful call would have left 1.
            EXPECT_EQ(plain.points()[0].w, KW_ABSENT_W);  // not changed
        }
    Surface t = fresh_surface();
    E_clrerr();
    EXPECT_EQ(N_cmsrev(seg.get(), 90, 4, &t, &stack, ZERO, UNITZ), 1);
    expect_error(13, "N_CMSREV");
    E_clrerr();
    // The axis direction has zero length here and so cannot be normalised; this has its own code,
    // 17.
    EXPECT_EQ(N_cmsrev(seg.get(), 90, 2, &t, &stack, ZERO, ZERO), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(Revolution, QuadricsSatisfyTheirEquations) {
    const Point Q{0.5, -1, 2};
    // The meridian may be of type 2, 4 or 5 but the revolution only of type 2 or 5; type 4 for the
    // revolution is refused in the error tests.
    for (short mtype : {2, 4, 5})
        for (short rtype : {2, 5}) {
            SCOPED_TRACE(testing::Message() << mtype << "/" << rtype);
            Surface s = fresh_surface();
            ASSERT_EQ(N_cmssph(1.5, 20, 150, 250, mtype, rtype, &s, &stack, Q), 0);
            expect_on(&s, [&](const Point &P) { return dist3(P, Q) - 1.5; }, 1e-12);
            // The zone starts in the half plane of +Y.
            const Point S = sub(surface_at(&s, 0, 0.5), Q);
            EXPECT_NEAR(S.x, 0, 1e-12);
            EXPECT_GT(S.y, 0);
            Surface e = fresh_surface();
            // The semi-axes 3, 2 and 1 give the divisors 9, 4 and 1 in the residual below.
            ASSERT_EQ(N_cmsell(3, 2, 1, 0, 180, 360, mtype, rtype, &e, &stack), 0);
            expect_on(&e,
                      [](const Point &P) {
                          return P.x * P.x / 9 + P.y * P.y / 4 + P.z * P.z - 1;
                      },
                      // A cut quintic meridian ends within MTOL of the
                      // poles, which then collapse onto the axis.
                      mtype == 5 ? 10 * MTOL : 1e-12);
            Surface t = fresh_surface();
            ASSERT_EQ(N_cmstor(0.75, 30, 300, 270, mtype, rtype, &t, &stack, ZERO, UNITZ,
                               Point{3, 0, 0}),
                      0);
            expect_on(&t,
                      [](const Point &P) {
                          // The centre circle has radius 3, from the point (3, 0, 0), and 0.5625
                          // is 0.75 squared. At (3.75, 0, 0), for instance, d is 0.75 and the
                          // residual vanishes.
                          const double d = std::hypot(P.x, P.y) - 3;
                          return d * d + P.z * P.z - 0.5625;
                      },
                      1e-12);
        }
    for (short rtype : {2, 5}) {
        SCOPED_TRACE(rtype);
        // The height is signed, so the sheet is built from the waist towards either side of z = 0.
        for (double h : {1.5, -1.5}) {
            Surface s = fresh_surface();
            ASSERT_EQ(N_cmshyp(2, 3, 1.5, h, 360, rtype, &s, &stack), 0);
            expect_on(&s,
                      [](const Point &P) {
                          // The divisors are the squares of 2, 3 and 1.5. At the rim |z| = 1.5 the
                          // last quotient is 1, so the two others must add up to 2.
                          return P.x * P.x / 4 + P.y * P.y / 9 - P.z * P.z / 2.25 - 1;
                      },
                      1e-12);
            // The equation holds on the unbounded hyperboloid too, so the extent needs its own
            // check. It bounds |z| and does not tell which side was built.
            expect_on(&s, [](const Point &P) { return std::fabs(P.z) > 1.5 + 1e-14 ? 1.0 : 0.0; },
                      0);
        }
        Surface p = fresh_surface();
        ASSERT_EQ(N_cmspar(1.5, 0.5, 2, 300, rtype, &p, &stack), 0);
        // The divisors are 4.5 = 2 * 1.5 * 1.5 and 0.5 = 2 * 0.5 * 0.5; on the surface at z = 2
        // and y = 0, x is 3 or -3.
        expect_on(&p,
                  [](const Point &P) { return P.z - P.x * P.x / 4.5 - P.y * P.y / 0.5; }, 1e-12);
    }
}

// Tori about a tilted, offset axis whose tube passes close to the axis,
// revolved over partial and full angles in both representations: every
// sample lies on the implicit torus, every circle of the net ends at the
// revolution angle, and the rows share one weight function (the same
// circle parametrisation in every column).
TEST_F(Revolution, ToriNearTheAxisStayTori) {
    const Point A{0.3, -0.2, 0.1};
    const Point D{0.0, 0.6, 0.8};  // unit
    const Point radial{1.0, 0.0, 0.0};  // perpendicular to D
    const double major = 1.5;
    // The tube's centre at the start of the turn is (1.8, -0.2, 0.1). Because radial is a unit
    // vector at right angles to D, its distance from the axis is exactly major.
    const Point Q = add(A, scale(major, radial));
    int built = 0;
    for (short rtype : {2, 5})
        for (double gap : {0.5, 1e-3, 1e-5, 1.5e-6}) {
            // The gap is the distance left between tube and axis; with 1.5e-6 the inner side of
            // the torus nearly touches the axis without reaching it.
            const double tube = major - gap;
            for (double angle : {30.0, 90.0, 137.0, 200.0, 300.0, 359.0, 360.0}) {
                SCOPED_TRACE(testing::Message() << rtype << " gap " << gap << " angle " << angle);
                Surface s = fresh_surface();
                ASSERT_EQ(N_cmstor(tube, 0, 359.9, angle, 2, rtype, &s, &stack, A, D, Q), 0);
                // rho: the distance from the axis, z: the height along it.
                const auto frame = [&](const Point &P, double &rho, double &z) {
                    const Point d = sub(P, A);
                    z = dot3(d, D);
                    rho = norm3(sub(d, scale(z, D)));
                };
                expect_on(&s,
                          [&](const Point &P) {
                              double rho, z;
                              frame(P, rho, z);
                              return std::hypot(rho - major, z) - tube;
                          },
                          1e-12);
                const double u1 = s.uknt->U[s.uknt->m];
                // D x radial = (0, 0.8, -0.6) completes a right-handed frame, so atan2 over ortho
                // and radial measures the turn about D from the starting half plane.
                const Point ortho = cross3(D, radial);
                for (double v : dense(s.vknt->U[0], s.vknt->U[s.vknt->m], 16)) {
                    const Point P = sub(surface_at(&s, u1, v), A);
                    const double t = std::atan2(dot3(P, ortho), dot3(P, radial));
                    // atan2 returns values from -pi to pi, so angles above 180 are folded: 200
                    // becomes -160 and 360 becomes 0. The remainder taken below also absorbs a
                    // whole turn of difference when t lands on the other side of the cut.
                    // Multiplying by rho turns the angle into an arc length, so points almost on
                    // the axis, whose angle is poorly determined, are not judged too strictly.
                    const double want = rad(angle > 180.0 ? angle - 360.0 : angle);
                    double rho, z;
                    frame(surface_at(&s, u1, v), rho, z);
                    // The quintic arc ends where its cut falls, within MTOL of
                    // the angle on the unit circle.
                    EXPECT_NEAR(std::remainder(t - want, 2 * kPi) * rho, 0.0,
                                rtype == 5 ? MTOL * rho + 1e-12 : 1e-12)
                        << v;
                }
                ControlPoint **P = s.net->Pw;
                // Dividing by row 0 removes the meridian's own weight from each column and leaves
                // the circle's weight. For a 90 degree turn of type 2 the middle row must give
                // about 0.7071 in every column.
                for (long j = 1; j <= s.net->m; ++j)
                    for (long i = 0; i <= s.net->n; ++i)
                        EXPECT_NEAR(P[i][j].w / P[0][j].w, P[i][0].w / P[0][0].w, 1e-14)
                            << i << " " << j;
                ++built;
            }
        }
    // Two types, four gaps and seven angles make 56 surfaces; the count shows that no combination
    // was skipped.
    EXPECT_EQ(built, 2 * 4 * 7);
}

TEST_F(Revolution, FullSphereHasItsPolesInTheEndColumns) {
    Surface s = fresh_surface();
    const Point Q{1, 2, 3};
    ASSERT_EQ(N_cmssph(2, 0, 180, 360, 2, 2, &s, &stack, Q), 0);
    const long m = s.net->m;
    // The zone angle is measured from the +z pole, so column 0 is z = 3 + 2 = 5 and the last
    // column z = 3 - 2 = 1. Every row must repeat the pole, since a column that only came close
    // would leave a small hole.
    for (long i = 0; i <= s.net->n; ++i) {
        const ControlPoint &N = s.net->Pw[i][0], &S = s.net->Pw[i][m];
        expect_point_near(Point{N.wx / N.w, N.wy / N.w, N.wz / N.w}, Point{1, 2, 5}, 1e-14);
        expect_point_near(Point{S.wx / S.w, S.wy / S.w, S.wz / S.w}, Point{1, 2, 1}, 1e-14);
    }
}

TEST_F(Revolution, QuadricErrors) {
    Surface s = fresh_surface();
    // The lambdas hold s by reference and run only in the loop below, one after another on the
    // same surface. The expected name is that of the routine that detects the error: a bad
    // revolution type or a paraboloid of zero height is reported as N_CMSREV, not under the name
    // of the constructor called.
    const struct {
        std::function<short()> call;
        long code;
        const char *name;
    } cases[] = {
        {[&] { return N_cmssph(1, 30, 30, 360, 2, 2, &s, &stack, ZERO); }, 13, "N_CMSSPH"},
        {[&] { return N_cmssph(1, -1, 30, 360, 2, 2, &s, &stack, ZERO); }, 13, "N_CMSSPH"},
        {[&] { return N_cmssph(1, 0, 181, 360, 2, 2, &s, &stack, ZERO); }, 13, "N_CMSSPH"},
        {[&] { return N_cmssph(1, 0, 90, 360, 2, 4, &s, &stack, ZERO); }, 13, "N_CMSREV"},
        {[&] { return N_cmsell(1, 0, 1, 0, 90, 360, 2, 2, &s, &stack); }, 14, "N_CMSELL"},
        {[&] { return N_cmstor(1, 0, 360, 360, 2, 2, &s, &stack, ZERO, UNITZ, Point{0, 0, 4}); },
         13, "N_CMSTOR"},
        {[&] { return N_cmshyp(1, 1, 1, 1e-9, 360, 2, &s, &stack); }, 14, "N_CMSHYP"},
        {[&] { return N_cmshyp(0, 1, 1, 1, 360, 2, &s, &stack); }, 14, "N_CMSHYP"},
        {[&] { return N_cmspar(1, 1, 0, 360, 2, &s, &stack); }, 13, "N_CMSREV"},
        {[&] { return N_cmspar(1, 1, -1, 360, 2, &s, &stack); }, 14, "N_CMSPAR"},
        {[&] { return N_cmspar(1, 1e-9, 1, 360, 2, &s, &stack); }, 14, "N_CMSPAR"},
    };
    for (const auto &k : cases) {
        E_clrerr();
        EXPECT_EQ(k.call(), 1);
        expect_error(k.code, k.name);
    }
}

TEST_F(Revolution, CoaxialPatches) {
    Frame f;
    for (short flag : {1, 2}) {
        SCOPED_TRACE(flag);
        Surface s = fresh_surface();
        // Radius 1 at the base, radius 2 at height 3, from 30 to 200 degrees. Flag 1 puts the
        // circles along u and the straight lines along v; flag 2 swaps them, hence the paired
        // evaluations below.
        ASSERT_EQ(N_cmsccp(1, 2, 30, 200, 3, 2, flag, &s, &stack, f.Q, f.X, f.Y), 0);
        const Point top = add(f.Q, scale(3, f.normal()));
        for (double t : dense(0, 1, 10)) {
            const Point B = flag == 1 ? surface_at(&s, t, 0) : surface_at(&s, 0, t);
            const Point T = flag == 1 ? surface_at(&s, t, 1) : surface_at(&s, 1, t);
            EXPECT_NEAR(dist3(B, f.Q), 1, 1e-13);
            EXPECT_NEAR(dot3(sub(B, f.Q), f.normal()), 0, 1e-13);
            EXPECT_NEAR(dist3(T, top), 2, 1e-13);
            EXPECT_NEAR(dot3(sub(T, top), f.normal()), 0, 1e-13);
            // The upper point is moved down by the height first, so both angles are measured in
            // the base plane. Equal angles mean that the straight lines do not twist between the
            // circles.
            EXPECT_NEAR(angle_gap(f.angle(B), f.angle(sub(T, scale(3, f.normal())))), 0, 1e-9);
        }
        EXPECT_EQ(flag == 1 ? s.q : s.p, 1);
    }
    Surface cone = fresh_surface();
    // A base radius of 0 gives a cone: column 0 collapses to the apex f.Q but keeps the weights of
    // the other circle.
    ASSERT_EQ(N_cmsccp(0, 1, 0, 360, 2, 2, 1, &cone, &stack, f.Q, f.X, f.Y), 0);
    for (long i = 0; i <= cone.net->n; ++i) {
        const ControlPoint &A = cone.net->Pw[i][0];
        EXPECT_EQ(A.w, cone.net->Pw[i][1].w);
        expect_point_near(Point{A.wx / A.w, A.wy / A.w, A.wz / A.w}, f.Q, 1e-15);
    }
    Surface s = fresh_surface();
    E_clrerr();
    // Three separate refusals follow: an unknown flag, two zero radii, and a frame whose two
    // directions coincide and so span no plane.
    EXPECT_EQ(N_cmsccp(1, 2, 0, 90, 1, 2, 3, &s, &stack, f.Q, f.X, f.Y), 1);
    expect_error(13, "N_CMSCCP");
    E_clrerr();
    EXPECT_EQ(N_cmsccp(0, 0, 0, 90, 1, 2, 1, &s, &stack, f.Q, f.X, f.Y), 1);
    expect_error(13, "N_CMSCCP");
    E_clrerr();
    EXPECT_EQ(N_cmsccp(1, 2, 0, 90, 1, 2, 1, &s, &stack, f.Q, f.X, f.X), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(Revolution, HeapFailures) {
    // The lambdas capture nothing and make their curve inside, because N_cmsrev writes weights
    // into it; each run then starts from an unaltered curve.
    const SurfaceCall calls[] = {
        [](AllocationStack *st, Surface *s) {
            TestCurve seg({plain_point(0, 0, 0), plain_point(1, 0, 1)}, 1, {0, 0, 1, 1});
            return N_cmsrev(seg.get(), 120, 5, s, st, ZERO, UNITZ);
        },
        [](AllocationStack *st, Surface *s) {
            return N_cmssph(1, 10, 100, 360, 4, 2, s, st, ZERO);
        },
        [](AllocationStack *st, Surface *s) {
            return N_cmsell(1, 2, 3, 10, 100, 100, 5, 5, s, st);
        },
        [](AllocationStack *st, Surface *s) {
            return N_cmstor(1, 0, 360, 90, 2, 2, s, st, ZERO, UNITZ, Point{3, 0, 0});
        },
        [](AllocationStack *st, Surface *s) { return N_cmshyp(1, 2, 1, 1, 360, 2, s, st); },
        [](AllocationStack *st, Surface *s) { return N_cmspar(1, 2, 1, 360, 5, s, st); },
        [](AllocationStack *st, Surface *s) {
            return N_cmsccp(0, 1, 0, 100, 1, 5, 2, s, st, ZERO, UNITX, UNITY);
        },
    };
    expect_surface_heap_failures(calls);
}

}  // namespace
