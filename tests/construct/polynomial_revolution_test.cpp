// Polynomial surfaces of revolution: distances from the axis and heights
// against the profile, profiles on both sides of the axis, full turns,
// spheres, tori, cylinders and cones, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// An axis: a point and a unit direction.
struct Axis {
    // D has to be of unit length, since radius and height use it without dividing by its norm: a D
    // twice as long would double both.
    Point A, D;
    // The length of the cross product is |P - A| times the sine of its angle to D. It is unsigned,
    // so it can't tell the two sides of the axis apart. With A at the origin and D = Z, the point
    // (3, 4, 7) gives |(4, -3, 0)| = 5, and height gives 7.
    double radius(const Point &P) const { return norm3(cross3(sub(P, A), D)); }
    double height(const Point &P) const { return dot3(sub(P, A), D); }
    // P turned by t degrees about the axis, right-handed (Rodrigues).
    Point turn(const Point &P, double t) const {
        // Works on the vector from A, so that an axis away from the origin needs no special case;
        // A is added back at the end.
        const Point v = sub(P, A);
        const double c = std::cos(rad(t)), s = std::sin(rad(t));
        // The last term restores the part of v along D that the cosine has shrunk. For D = Z, A =
        // 0, P = (1, 0, 5) and t = 90, the three terms are 0, (0, 1, 0) and (0, 0, 5), giving (0,
        // 1, 5).
        return add(A, add(add(scale(c, v), scale(s, cross3(D, v))),
                          scale((1 - c) * dot3(D, v), D)));
    }
};

// Shared checks for surfaces whose u runs along the turn and whose v runs along the profile. The
// builders are judged by sampling the finished surface, and by its control net where exact values
// matter.
class PolynomialRevolution : public ConstructTest {
protected:
    Surface fresh_surface() {
        Surface s;
        U_inisur(&s);
        return s;
    }

    // Every surface point S(u, v) keeps the profile's distance from the
    // axis at v within tol and its height within hgt; the u = 0 edge is the
    // profile and the u = 1 edge the profile turned by angle, within tol.
    void check_revolution(Surface *s, Curve *profile, const Axis &ax, double angle, double tol,
                          double hgt) {
        // The v range comes from the surface, yet the same v is put into the profile below, so the
        // surface must also keep the profile's parameters and not just its shape.
        const double v0 = s->vknt->U[0], v1 = s->vknt->U[s->vknt->m];
        for (double v : dense(v0, v1, 60)) {
            const Point C = curve_at(profile, v);
            for (double u : dense(0.0, 1.0, 300)) {
                const Point S = surface_at(s, u, v);
                ASSERT_NEAR(ax.radius(S), ax.radius(C), tol) << u << " " << v;
                // Height has its own, much tighter bound: turning about the axis leaves it
                // unchanged, so approximating the circles costs accuracy in the radius only.
                ASSERT_NEAR(ax.height(S), ax.height(C), hgt) << u << " " << v;
            }
            // Radius and height don't change when a point turns about the axis, so they can't show
            // a wrong start angle or sweep. The two edges settle both: the first is held to
            // rounding error, the last to tol.
            expect_point_near(surface_at(s, 0.0, v), C, 1e-12);
            expect_point_near(surface_at(s, 1.0, v), ax.turn(C, angle), tol);
        }
    }
};

TEST_F(PolynomialRevolution, ProfileOnOneSideOfTheAxis) {
    // A cubic profile in a plane through a tilted axis, on one side of it.
    const Axis ax{{1, 2, -1}, scale(1.0 / 3, Point{2, -1, 2})};
    // 2*1 - 1*2 + 2*0 = 0 confirms the right angle. The vector is sqrt(5)/3, about 0.745, long, so
    // rho = 3 lies about 2.236 from the axis; the check measures the profile itself and doesn't
    // rely on rho being the radius.
    const Point side = scale(1.0 / 3, Point{1, 2, 0});  // perpendicular to D
    std::vector<ControlPoint> P;
    // The values of rho are all positive, which keeps the control points, and with them the whole
    // curve, on one side of the axis.
    const double rho[] = {0.5, 2.0, 1.2, 3.0, 0.8}, h[] = {-1, 0, 1, 2.5, 3};
    for (int i = 0; i < 5; ++i) {
        const Point q = add(ax.A, add(scale(rho[i], side), scale(h[i], ax.D)));
        P.push_back(plain_point(q.x, q.y, q.z));
    }
    // Five control points have last index 4; with degree 3 that makes 4 + 3 + 1 = 8 the last knot
    // index and leaves one interior knot.
    TestCurve profile(P, 3, clamped_uniform_knots(4, 3));
    for (double angle : {75.0, 270.0, 360.0}) {
        SCOPED_TRACE(angle);
        Surface s = fresh_surface();
        const double tol = 1e-4;
        ASSERT_EQ(N_apprev(profile.get(), angle, 3, 1, tol, &s, &stack, ax.A, ax.D), 0);
        EXPECT_EQ(s.p, 3);
        EXPECT_EQ(s.q, 3);
        // The net has one column per profile control point, so its last column index is the
        // profile's 4.
        EXPECT_EQ(s.net->m, 4);
        check_revolution(&s, profile.get(), ax, angle, tol, 1e-12);
        // Only the largest circle uses all of the tolerance.
        for (long i = 0; i <= s.net->n; ++i)
            for (long j = 0; j <= s.net->m; ++j) EXPECT_EQ(s.net->Pw[i][j].w, KW_ABSENT_W);
        // After a full turn the last row must repeat row 0 itself, so that the seam closes without
        // the small gap that rounding in sine and cosine could leave.
        if (angle == 360.0) {
            for (long j = 0; j <= 4; ++j)
                EXPECT_TRUE(same_control_point(s.net->Pw[s.net->n][j], s.net->Pw[0][j]));
        }
    }
    // 359.9 degrees: the last row is the arc's own end, not the profile.
    Surface s = fresh_surface();
    // Column 3 is the control point farthest from the axis, at about 2.236. The missing 0.1 degree
    // moves it by about 0.0039, far more than rounding, so treating this sweep as a full turn
    // would show.
    ASSERT_EQ(N_apprev(profile.get(), 359.9, 3, 1, 1e-4, &s, &stack, ax.A, ax.D), 0);
    EXPECT_FALSE(same_control_point(s.net->Pw[s.net->n][3], s.net->Pw[0][3]));
}

// A profile segment crossing the axis: its points on the two sides turn
// about the axis as one rigid line, with no tear between rows 0 and 1.
TEST_F(PolynomialRevolution, ProfileCrossingTheAxis) {
    const Axis ax{{0, 0, 0}, {0, 0, 1}};
    // The segment is (-1 + 3v, 0.5 - 1.5v, v), so it meets the Z axis at v = 1/3. Its ends lie in
    // opposite directions from the axis, at unsigned distances of about 1.118 and 2.236.
    TestCurve profile({plain_point(-1, 0.5, 0), plain_point(2, -1, 1)}, 1, {0, 0, 1, 1});
    for (double angle : {120.0, 360.0}) {
        SCOPED_TRACE(angle);
        Surface s = fresh_surface();
        const double tol = 1e-3;
        ASSERT_EQ(N_apprev(profile.get(), angle, 3, 1, tol, &s, &stack, ax.A, ax.D), 0);
        // Distance alone would accept an end placed on the wrong side of the axis; the edge
        // comparisons inside this check compare positions and would not.
        check_revolution(&s, profile.get(), ax, angle, tol, 1e-12);
    }
}

TEST_F(PolynomialRevolution, PointOnTheAxisAndPlanarProfile) {
    const Axis ax{{0, 0, 0}, {0, 1, 0}};
    // A 2-D profile in the xy plane: made 3-D in place, first point on the axis.
    TestCurve profile({plain_point(0, 0, KW_ABSENT_Z), plain_point(1, 1, KW_ABSENT_Z),
                       plain_point(2, 3, KW_ABSENT_Z)},
                      2, {0, 0, 0, 1, 1, 1});
    Surface s = fresh_surface();
    ASSERT_EQ(N_apprev(profile.get(), 200, 2, 1, 1e-5, &s, &stack, ax.A, ax.D), 0);
    // Read after the call on purpose: the absent z has become 0 in the caller's own curve.
    EXPECT_EQ(profile.points()[1].wz, 0.0);
    // A profile point with zero radius has no circle to approximate, so its column must repeat the
    // point exactly in every row, not just within the tolerance.
    for (long i = 0; i <= s.net->n; ++i) expect_point_eq(point_of(s.net->Pw[i][0]), Point{0, 0, 0});
    check_revolution(&s, profile.get(), ax, 200, 1e-5, 1e-12);
}

TEST_F(PolynomialRevolution, RevolutionErrors) {
    const Point A{0, 0, 0}, D{0, 0, 1};
    TestCurve line({plain_point(1, 0, 0), plain_point(2, 0, 1)}, 1, {0, 0, 1, 1});
    // Both points lie on the axis, so turning this line sweeps out no surface.
    TestCurve axial({plain_point(0, 0, 0), plain_point(0, 0, 1)}, 1, {0, 0, 1, 1});
    // The unequal weights 1 and 2 make this line rational, which the polynomial builder refuses.
    TestCurve rational({weighted_point(1, 0, 0, 1), weighted_point(2, 0, 1, 2)}, 1, {0, 0, 1, 1});
    const struct {
        Curve *c;
        double angle;
        short p;
        long k;
        long code;
        const char *name;
    } bad[] = {
        {line.get(), 0, 3, 1, 14, "N_APPREV"},       {line.get(), 360.5, 3, 1, 14, "N_APPREV"},
        {line.get(), NAN, 3, 1, 14, "N_APPREV"},     {rational.get(), 90, 3, 1, 14, "N_APPREV"},
        {axial.get(), 90, 3, 1, 14, "N_APPREV"},     {line.get(), 90, 3, 0, 14, "N_APPCRA"},
    };
    // The expected name is that of the routine raising the error: k = 0 gets past N_apprev's own
    // checks and is refused further down, in N_APPCRA.
    for (const auto &b : bad) {
        SCOPED_TRACE(testing::Message() << b.angle << " " << b.p << " " << b.k);
        Surface s = fresh_surface();
        E_clrerr();
        EXPECT_EQ(N_apprev(b.c, b.angle, b.p, b.k, 1e-3, &s, &stack, A, D), 1);
        expect_error(b.code, b.name);
    }
    Surface s = fresh_surface();
    // A zero axis direction can't be normalised, so the error carries the name of the vector
    // routine.
    EXPECT_EQ(N_apprev(line.get(), 90, 3, 1, 1e-3, &s, &stack, A, Point{0, 0, 0}), 1);
    expect_error(17, "G_VECNIP");
    // A pre-allocated surface too small.
    Surface small = fresh_surface();
    // The sizes agree with 2 + 3 + 1 = 6 and 1 + 1 + 1 = 3: three rows by two columns. A cubic
    // needs at least four rows, so the surface can't fit at any tolerance.
    ASSERT_EQ(U_getsur(&small, 2, 1, 3, 1, 6, 3, &stack), 0);
    EXPECT_EQ(N_apprev(line.get(), 90, 3, 1, 1e-6, &small, &stack, A, D), 1);
    expect_error(9, "N_APPREV");
}

TEST_F(PolynomialRevolution, Spheres) {
    const Point c{1, -1, 2};
    const struct {
        double a, b, angle;
    } zones[] = {{0, 180, 360}, {0, 90, 90}, {30, 150, 200}};
    for (const auto &z : zones) {
        SCOPED_TRACE(testing::Message() << z.a << " " << z.b << " " << z.angle);
        Surface s = fresh_surface();
        const double r = 2.0, tol = 1e-4;
        ASSERT_EQ(N_appsph(r, z.a, z.b, z.angle, 3, 4, 1, 2, tol, &s, &stack, c), 0);
        for (double v : dense(0, 1, 80))
            for (double u : dense(0, 1, 200)) {
                const Point P = surface_at(&s, u, v);
                // The meridian and the turn are both approximated, and their errors together have
                // to stay within the one tol.
                ASSERT_NEAR(dist3(P, c), r, tol) << u << " " << v;
            }
        // The v = 0 edge starts at polar angle a from +Z towards +Y.
        const Point S00 = surface_at(&s, 0, 0);
        // For a = 30 and r = 2 the offset is (0, 1, 1.732), so the surface starts at about (1, 0,
        // 3.732).
        expect_point_near(S00, add(c, Point{0, r * std::sin(rad(z.a)), r * std::cos(rad(z.a))}),
                          1e-12);
        if (z.a == 0 && z.b == 180) {
            // Poles in every row.
            const long m = s.net->m;
            // With a = 0 and b = 180 the first and last columns sit on the axis, so both collapse
            // to a single point.
            for (long i = 0; i <= s.net->n; ++i) {
                expect_point_near(point_of(s.net->Pw[i][0]), add(c, Point{0, 0, r}), 1e-12);
                expect_point_near(point_of(s.net->Pw[i][m]), add(c, Point{0, 0, -r}), 1e-12);
            }
        }
    }
}

TEST_F(PolynomialRevolution, SphereErrors) {
    const Point c{0, 0, 0};
    const struct {
        double a, b, angle;
        short pRev, pMer;
        long kMer;
        long code;
        const char *name;
    } bad[] = {
        {90, 90, 90, 3, 3, 1, 13, "N_APPSPH"},   {100, 20, 90, 3, 3, 1, 13, "N_APPSPH"},
        {-1, 20, 90, 3, 3, 1, 13, "N_APPSPH"},   {0, 180.5, 90, 3, 3, 1, 13, "N_APPSPH"},
        {NAN, 20, 90, 3, 3, 1, 13, "N_APPSPH"},  {0, 90, 400, 3, 3, 1, 14, "N_APPREV"},
        {0, 90, 90, 3, 5, 0, 14, "N_APPCRA"},
    };
    // Meridian angles must satisfy 0 <= a < b <= 180 and give code 13 here; unlike cylinder
    // angles, a > b doesn't wrap. A bad turning angle is left to N_APPREV, and a bad meridian
    // degree and k to N_APPCRA.
    for (const auto &b : bad) {
        SCOPED_TRACE(testing::Message() << b.a << " " << b.b << " " << b.angle);
        Surface s = fresh_surface();
        E_clrerr();
        EXPECT_EQ(N_appsph(1, b.a, b.b, b.angle, b.pRev, b.pMer, 1, b.kMer, 1e-3, &s, &stack, c), 1);
        expect_error(b.code, b.name);
    }
}

// Distance of P from the circle of radius R about F in the plane normal to D.
double from_circle(const Axis &ax, const Point &F, double R, const Point &P) {
    // Moving the axis point to F makes height count from the circle's plane. The radial and axial
    // offsets are then the legs of a right triangle. A negative R measures to the circle's point
    // across the axis: for R = 3 and a point in the plane at radius 4, the results are 1 and, with
    // -3, 7.
    const Axis at{F, ax.D};
    return std::hypot(at.radius(P) - R, at.height(P));
}

TEST_F(PolynomialRevolution, Tori) {
    const Axis ax{{0.5, 0, 1}, scale(1.0 / 3, Point{1, 2, 2})};
    // (2, 1, -2)/3 is a unit vector at right angles to D, as 2 + 2 - 4 = 0, so the tube centre
    // lies exactly 3 from the axis, which is the R of the cases.
    const Point tube_centre = add(ax.A, add(scale(3.0, scale(1.0 / 3, Point{2, 1, -2})),
                                            scale(0.7, ax.D)));
    const Point F = add(ax.A, scale(0.7, ax.D));  // its foot on the axis
    const struct {
        double r, a, b, angle, R;
    } cases[] = {{1.0, 0, 360, 360, 3.0}, {0.5, 45, 300, 120, 3.0}, {4.0, 0, 360, 180, 3.0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.r << " " << k.a << " " << k.b << " " << k.angle);
        Surface s = fresh_surface();
        const double tol = 1e-4;
        ASSERT_EQ(N_apptor(k.r, k.a, k.b, k.angle, 3, 4, 1, 2, tol, &s, &stack, ax.A, ax.D,
                           tube_centre),
                  0);
        for (double v : dense(0, 1, 80))
            for (double u : dense(0, 1, 200)) {
                const Point P = surface_at(&s, u, v);
                // A spindle torus (r > R) also holds points from the far side of the axis.
                const double near = from_circle(ax, F, k.R, P), far = from_circle(ax, F, -k.R, P);
                // Take r = 4, R = 3 and the innermost tube point: it crosses the axis to radius 1.
                // Then near is 2, off by 2, while far is 4 and matches r, so the smaller error is
                // the one to test.
                const double d = k.r > k.R ? std::min(std::fabs(near - k.r), std::fabs(far - k.r))
                                           : std::fabs(near - k.r);
                ASSERT_LE(d, tol) << u << " " << v;
            }
        // The tube angle starts outwards, away from the axis, and turns towards D.
        const Point out = sub(tube_centre, F);
        const Point S0 = surface_at(&s, 0, 0);
        // out has length 3, so dividing by 3 makes it a unit vector. For r = 0.5 and a = 45 the
        // start lies about 0.354 outwards and 0.354 along D.
        const Point want = add(tube_centre, add(scale(k.r * std::cos(rad(k.a)) / 3.0, out),
                                                scale(k.r * std::sin(rad(k.a)), ax.D)));
        expect_point_near(S0, want, 1e-12);
    }
}

TEST_F(PolynomialRevolution, TorusErrors) {
    const Point A{0, 0, 0}, D{0, 0, 1};
    const struct {
        double a, b, angle;
        Point centre;
        long code;
    } bad[] = {
        {10, 10, 90, {3, 0, 0}, 13},  {-5, 10, 90, {3, 0, 0}, 13},   {0, 361, 90, {3, 0, 0}, 13},
        {0, 90, 0, {3, 0, 0}, 13},    {0, 90, 360.5, {3, 0, 0}, 13}, {0, 90, NAN, {3, 0, 0}, 13},
        {0, 90, 90, {0, 0, 2}, 14},
    };
    // The turning angle is refused by N_APPTOR itself with code 13, where the sphere leaves it to
    // N_APPREV. A centre on the axis gives code 14, having no outward direction to measure the
    // tube angle from.
    for (const auto &b : bad) {
        SCOPED_TRACE(testing::Message() << b.a << " " << b.b << " " << b.angle);
        Surface s = fresh_surface();
        E_clrerr();
        EXPECT_EQ(N_apptor(1, b.a, b.b, b.angle, 3, 3, 1, 1, 1e-3, &s, &stack, A, D, b.centre), 1);
        expect_error(b.code, "N_APPTOR");
    }
}

TEST_F(PolynomialRevolution, CylindersAndCones) {
    Frame f;
    const struct {
        double r0, r1, a, b;
    } cases[] = {{2, 0, 0, 360}, {2, 2, 30, 200}, {0, 1.5, 0, 90}, {1, 3, 300, 60}};
    const double h = 2.5, tol = 1e-4;
    const Point N = f.normal();
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.r0 << " " << k.r1 << " " << k.a << " " << k.b);
        Surface s = fresh_surface();
        ASSERT_EQ(N_appccp(k.a, k.b, k.r0, k.r1, h, 3, 1, tol, &s, &stack, f.Q, f.X, f.Y), 0);
        // The profile is a straight line between the two end circles, hence degree 1 in v and just
        // two columns.
        EXPECT_EQ(s.q, 1);
        EXPECT_EQ(s.net->m, 1);
        EXPECT_EQ(std::vector<double>(s.vknt->U, s.vknt->U + 4), (std::vector<double>{0, 0, 1, 1}));
        const Axis ax{f.Q, N};
        // An end angle below the start runs on through 360: from 300 to 60 the sweep is 60 + 360 -
        // 300 = 120.
        const double sweep = k.b > k.a ? k.b - k.a : k.b + 360 - k.a;
        for (double v : dense(0, 1, 20))
            for (double u : dense(0, 1, 300)) {
                const Point P = surface_at(&s, u, v);
                ASSERT_NEAR(ax.height(P), v * h, 1e-12);
                // The radius changes linearly with height: from 1 to 3 it is 2 at v = 0.5.
                ASSERT_NEAR(ax.radius(P), (1 - v) * k.r0 + v * k.r1, tol) << u << " " << v;
            }
        expect_point_near(surface_at(&s, 0, 0), f.at(k.r0, k.a), 1e-12);
        expect_point_near(surface_at(&s, 1, 1), add(f.at(k.r1, k.a + sweep), scale(h, N)), 1e-12);
        const Point apex = k.r1 == 0 ? add(f.Q, scale(h, N)) : f.Q;
        // The radius test sits in the loop condition, so cylinders and truncated cones skip the
        // loop. For a cone, the column of the zero radius, 1 if r1 is zero and otherwise 0, must
        // lie on the apex in each row.
        for (long i = 0; (k.r0 == 0 || k.r1 == 0) && i <= s.net->n; ++i)
            expect_point_near(point_of(s.net->Pw[i][k.r1 == 0 ? 1 : 0]), apex, 1e-12);
    }
}

TEST_F(PolynomialRevolution, CylinderErrors) {
    Frame f;
    Surface s = fresh_surface();
    // One zero radius is a valid cone, as tested above; here the other is negligible too, so no
    // surface remains.
    EXPECT_EQ(N_appccp(0, 90, 0, 5e-8, 1, 3, 1, 1e-3, &s, &stack, f.Q, f.X, f.Y), 1);
    expect_error(14, "N_APPCCP");
    // Y = 2X is parallel to X, so their cross product is zero and gives no axis direction.
    EXPECT_EQ(N_appccp(0, 90, 1, 1, 1, 3, 1, 1e-3, &s, &stack, f.Q, f.X, scale(2, f.X)), 1);
    expect_error(17, "G_VECNIP");
    // One finite radius above MTOL and a NaN radius or height used to give
    // status 0 with a column of NaN points.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rows hold r0, r1 and the height. The other two values are usable in each, so the NaN alone
    // must cause the refusal; ordered comparisons with NaN are false, which makes it easy to let
    // through.
    const double bad[][3] = {{nan, 1, 1}, {1, nan, 1}, {2, 1, nan}, {1, 2, nan}};
    for (const auto &c : bad) {
        Surface t = fresh_surface();
        EXPECT_EQ(N_appccp(0, 90, c[0], c[1], c[2], 3, 1, 1e-3, &t, &stack, f.Q, f.X, f.Y), 1);
        expect_error(14, "N_APPCCP");
    }
    Surface small = fresh_surface();
    ASSERT_EQ(U_getsur(&small, 2, 1, 3, 1, 6, 3, &stack), 0);
    EXPECT_EQ(N_appccp(0, 270, 1, 1, 1, 3, 1, 1e-6, &small, &stack, f.Q, f.X, f.Y), 1);
    expect_error(9, "N_APPCCP");
}

TEST_F(PolynomialRevolution, HeapFailures) {
    Frame f;
    // The line crosses the axis at a third of its length, so the failures also strike while a
    // two-sided profile is being turned.
    TestCurve line({plain_point(1, 0, 0), plain_point(-2, 0, 1)}, 1, {0, 0, 1, 1});
    const std::function<short(AllocationStack *, Surface *)> calls[] = {
        [&](AllocationStack *st, Surface *s) {
            return N_apprev(line.get(), 200, 3, 1, 1e-3, s, st, Point{0, 0, 0}, Point{0, 0, 1});
        },
        [&](AllocationStack *st, Surface *s) {
            return N_appsph(1, 0, 180, 360, 3, 3, 1, 1, 1e-3, s, st, f.Q);
        },
        [&](AllocationStack *st, Surface *s) {
            return N_apptor(1, 0, 360, 90, 3, 3, 1, 1, 1e-3, s, st, f.Q, f.X, add(f.Q, f.Y));
        },
        [&](AllocationStack *st, Surface *s) {
            return N_appccp(0, 120, 1, 0.5, 2, 3, 1, 1e-3, s, st, f.Q, f.X, f.Y);
        },
    };
    for (const auto &call : calls) {
        expect_heap_failures_tolerated([&](AllocationStack *st) {
            // The surface is made anew inside the callback, so a run cut short by a failed
            // allocation passes nothing on to the next.
            Surface s;
            U_inisur(&s);
            return call(st, &s);
        });
    }
}

}  // namespace
