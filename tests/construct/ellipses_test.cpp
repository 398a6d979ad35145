// Ellipses, elliptic arcs and the half circle.
#include <gtest/gtest.h>

#include <cmath>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Checks curves built by N_conell for elliptic arcs and by N_concsc for half circles. Most tests
// take a curve from fresh(), build it on the fixture's stack, then compare sampled points, control
// points or weights with values worked out from the angle formula. Sweeps are in degrees and run
// from the first angle up to the second, wrapping past 360 when the second is not larger. Failing
// calls must return 1 and leave a code in NERR, which is cleared with E_clrerr before the next
// failure is examined.
class Ellipses : public ConstructTest {};

TEST_F(Ellipses, PointsSatisfyTheEquationInTheFrame) {
    Frame f;
    const double A = 3.0, B = 1.25;
    // Covers a full turn (5 to 365), a wrap (200 to 30) and equal angles, which mean a full turn
    // rather than an empty arc.
    const double sweeps[][2] = {{0, 90}, {5, 365}, {200, 30}, {-60, 45}, {17, 17}};
    for (short type : {2, 4, 5})
        for (const auto &ab : sweeps) {
            SCOPED_TRACE(testing::Message() << type << ": " << ab[0] << ".." << ab[1]);
            Curve c = fresh();
            ASSERT_EQ(N_conell(A, B, ab[0], ab[1], type, &c, &stack, f.Q, f.X, f.Y), 0);
            for (double u : dense(0, 1, 64)) {
                const Point d = sub(curve_at(&c, u), f.Q);
                // Projecting on the frame axes and dividing by the semi-axes gives the cosine and
                // sine of the eccentric angle, so their squares must sum to 1.
                const double x = dot3(d, f.X) / A, y = dot3(d, f.Y) / B;
                EXPECT_NEAR(x * x + y * y, 1.0, 1e-12) << u;
                EXPECT_NEAR(dot3(d, f.normal()), 0.0, 1e-12) << u;
            }
            // Type 5 is held only to MTOL at its ends, yet its points must still meet the ellipse
            // equation to 1e-12.
            const double tol = type == 5 ? MTOL : 1e-12;
            const auto at = [&](double t) {
                return add(f.Q, add(scale(A * std::cos(rad(t)), f.X),
                                    scale(B * std::sin(rad(t)), f.Y)));
            };
            expect_point_near(curve_at(&c, 0), at(ab[0]), tol);
            // 200 to 30 gives -170 + 360 = 190 degrees, and 17 to 17 gives 360.
            const double D = ab[1] > ab[0] ? ab[1] - ab[0] : ab[1] - ab[0] + 360;
            expect_point_near(curve_at(&c, 1), at(ab[0] + D), tol);
        }
}

// Semi-axes of either sign and of different sizes: the arc runs through
// Q + A cos t X + B sin t Y from a to b, in the tilted frame.
TEST_F(Ellipses, SemiAxesOfEitherSignFollowTheEccentricAngle) {
    Frame f;
    const double axes[][2] = {{2, -1}, {-2, 1}, {-2, -1}, {0.5, -3}, {1e3, -1e-3}, {-1.5, 3}};
    const double sweeps[][2] = {{-45, 45}, {0, 90}, {100, 260}, {300, 20}, {-170, 170}, {10, 370}};
    for (short type : {2, 4, 5})
        for (const auto &AB : axes)
            for (const auto &ab : sweeps) {
                const double A = AB[0], B = AB[1];
                SCOPED_TRACE(testing::Message() << type << " A " << A << " B " << B << ": "
                                                << ab[0] << ".." << ab[1]);
                Curve c = fresh();
                ASSERT_EQ(N_conell(A, B, ab[0], ab[1], type, &c, &stack, f.Q, f.X, f.Y), 0);
                const auto at = [&](double t) {
                    return add(f.Q, add(scale(A * std::cos(rad(t)), f.X),
                                        scale(B * std::sin(rad(t)), f.Y)));
                };
                // Errors grow with the larger semi-axis, so the end tolerance is scaled by it.
                const double size = std::fmax(std::fabs(A), std::fabs(B));
                const double tol = (type == 5 ? MTOL : 1e-12) * size;
                expect_point_near(curve_at(&c, 0), at(ab[0]), tol);
                double D = ab[1] - ab[0];
                while (D <= 0) D += 360;
                if (D > 360) D = 360;
                expect_point_near(curve_at(&c, 1), at(ab[0] + D), tol);
                // Every point is the point of some angle inside the sweep:
                // its eccentric angle, measured from the start, lies in [0, D].
                for (double u : dense(0, 1, 40)) {
                    const Point d = sub(curve_at(&c, u), f.Q);
                    // Dividing by the signed semi-axis cancels its sign: with A = -2 the point at
                    // angle 0 lies at -2 along X, and -2 / -2 = 1.
                    const double x = dot3(d, f.X) / A, y = dot3(d, f.Y) / B;
                    // The coordinates are relative to each semi-axis: the
                    // rounding of the larger one shows in the smaller.
                    EXPECT_NEAR(x * x + y * y, 1.0,
                                1e-12 * size / std::fmin(std::fabs(A), std::fabs(B)))
                        << u;
                    // For the sweep 300 to 20, a point at angle 10 gives 10 - 300 = -290, which
                    // the next line turns into 70, inside D = 80.
                    double t = std::atan2(y, x) * 180.0 / kPi - ab[0];
                    t -= 360.0 * std::floor(t / 360.0);
                    if (t > 359.9999 && D > 359.0) t = 360.0;
                    // Rounding can put the start point a hair before the start angle, which wraps
                    // to nearly 360 and would fail for a short sweep.
                    if (u == 0.0 && t > 359.9999) t = 0.0;
                    EXPECT_LE(t, D + 1e-4) << u;
                }
            }
}

TEST_F(Ellipses, QuarterEllipseControlPoints) {
    Curve c = fresh();
    ASSERT_EQ(N_conell(2, 1, 0, 90, 2, &c, &stack, ZERO, UNITX, UNITY), 0);
    // n is the highest index, so a quarter has three control points.
    ASSERT_EQ(c.pol->n, 2);
    const Point want[3] = {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    // The middle weight is the cosine of half the 90 degree sweep.
    const double w[3] = {1, std::sqrt(0.5), 1};
    for (int i = 0; i < 3; ++i) {
        Point E;
        A_euclid(c.pol->Pw[i], &E);
        expect_point_near(E, want[i], 1e-15);
        EXPECT_NEAR(c.pol->Pw[i].w, w[i], 1e-15);
    }
    Curve full = fresh();
    ASSERT_EQ(N_conell(2, 1, 0, 360, 2, &full, &stack, ZERO, UNITX, UNITY), 0);
    // Four quarter arcs of degree 2 share their joints, giving indices 0 to 8.
    EXPECT_EQ(full.pol->n, 8);
}

TEST_F(Ellipses, FullTurnsCloseAndTinySweepsStayTiny) {
    for (int a = 0; a < 360; ++a) {
        SCOPED_TRACE(a);
        Curve c = fresh();
        ASSERT_EQ(N_conell(2, 1, a, a + 360.0, 2, &c, &stack, ZERO, UNITX, UNITY), 0);
        ASSERT_EQ(c.pol->n, 8);
        EXPECT_TRUE(same_control_point(c.pol->Pw[0], c.pol->Pw[8]));
        Curve d = fresh();
        E_clrerr();
        // Doubles near 359 are about 6e-14 apart, so a + 1e-12 still exceeds a. The sweep must be
        // refused, not taken for a full turn.
        EXPECT_EQ(N_conell(2, 1, a, a + 1e-12, 2, &d, &stack, ZERO, UNITX, UNITY), 1);
        expect_error(14, "N_CONCI2");
    }
}

TEST_F(Ellipses, Errors) {
    Curve c = fresh();
    EXPECT_EQ(N_conell(0, 1, 0, 90, 2, &c, &stack, ZERO, UNITX, UNITY), 1);
    expect_error(14, "N_CONELL");
    E_clrerr();
    EXPECT_EQ(N_conell(2, 1, std::nan(""), 90, 2, &c, &stack, ZERO, UNITX, UNITY), 1);
    expect_error(14, "N_CONELL");
    E_clrerr();
    // Type 3 is refused under the name N_CONCIR, while the bad axis and angle above are reported
    // as N_CONELL.
    EXPECT_EQ(N_conell(2, 1, 0, 90, 3, &c, &stack, ZERO, UNITX, UNITY), 1);
    expect_error(13, "N_CONCIR");
    E_clrerr();
    EXPECT_EQ(N_conell(2, 1, 0, 90, 2, &c, &stack, ZERO, ZERO, UNITY), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(Ellipses, HalfCircleAsOneCubic) {
    Curve c = fresh();
    ASSERT_EQ(N_concsc(1, 0, &c, &stack, ZERO, UNITX, UNITY), 0);
    ASSERT_EQ(c.p, 3);
    ASSERT_EQ(c.pol->n, 3);
    EXPECT_EQ(knots_of(&c), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    const Point want[4] = {{1, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, 0, 0}};
    // At u = 0.5 the weighted y is 2 * (3/8) * (1/3) * 2 = 0.5 and the weight sum is also 0.5, so
    // the curve passes through (0, 1).
    const double w[4] = {1, 1.0 / 3, 1.0 / 3, 1};
    for (int i = 0; i < 4; ++i) {
        Point E;
        A_euclid(c.pol->Pw[i], &E);
        expect_point_near(E, want[i], 1e-15);
        EXPECT_NEAR(c.pol->Pw[i].w, w[i], 1e-16);
    }
    Frame f;
    Curve d = fresh();
    ASSERT_EQ(N_concsc(2.5, 40, &d, &stack, f.Q, f.X, f.Y), 0);
    for (double u : dense(0, 1, 40)) EXPECT_NEAR(dist3(curve_at(&d, u), f.Q), 2.5, 1e-13);
    expect_point_near(curve_at(&d, 0), f.at(2.5, 40), 1e-14);
    expect_point_near(curve_at(&d, 1), f.at(2.5, 220), 1e-14);
    // By symmetry the middle parameter falls halfway round: 40 + 90 = 130 degrees.
    EXPECT_NEAR(angle_gap(f.angle(curve_at(&d, 0.5)), 130), 0, 1e-12);
    E_clrerr();
    EXPECT_EQ(N_concsc(1, 0, &d, &stack, ZERO, UNITX, ZERO), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(Ellipses, HeapFailures) {
    // The arguments are valid, so a return of 1 can be put down to the failed allocation. Each
    // call starts from its own newly initialised curve and uses the stack it is handed, and the
    // result must exceed 0 so that the test cannot pass without having met a failure.
    for (short type : {2, 4, 5})
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                      Curve c;
                      U_inicur(&c);
                      return N_conell(3, 1, 10, 100, type, &c, s, ZERO, UNITX, UNITY) == 1;
                  }),
                  0);
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                  Curve c;
                  U_inicur(&c);
                  return N_concsc(1, 0, &c, s, ZERO, UNITX, UNITY) == 1;
              }),
              0);
}

}  // namespace
