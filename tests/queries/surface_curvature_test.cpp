// Surface curvature against closed forms (saddle, sphere, cylinder, plane)
// and the derivatives of S + f D against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Collects the outputs of one N_surcrv call. The start values 99, (9, 9, 9) and 7 differ from what
// the tests expect as results, so a field that still holds its start value shows that the chosen
// kind left it unwritten.
struct Curvature {
    short status = -1;
    double K = 99, H = 99, k1 = 99, k2 = 99;
    Point point{}, normal{}, tu{}, tv{};
    Point pd1{9, 9, 9}, pd2{9, 9, 9}, d1{9, 9, 9}, d2{9, 9, 9};
    // The tests expect 0 at an umbilic point and 1 elsewhere; 7 is neither, so a flag that was not
    // written cannot pass as an answer.
    short umbilic = 7;
};

// Passes the address of every output whatever the kind, so the tests can also see what a kind does
// not write. A failed call is reported through status alone, so callers check that before they
// read the other fields.
Curvature curvature(Surface *s, double u, double v, short kind) {
    Curvature c;
    c.status = N_surcrv(s, u, v, 1, 1, kind, &c.K, &c.H, &c.point, &c.normal, &c.tu, &c.tv,
                        &c.k1, &c.k2, &c.pd1, &c.pd2, &c.d1, &c.d2, &c.umbilic);
    return c;
}

// The expected values are those of z = x y at x = y = 0.5, where 1 + x^2 + y^2 = 1.5: K = -1 /
// 1.5^2 = -4/9 and H = -0.25 / 1.5^1.5, which equals -1 / (3 sqrt(6)).
TEST(SurfaceCurvature, SaddleAtTheCentre) {
    TestSurface s = saddle();
    const double r6 = std::sqrt(6.0);
    Curvature c0 = curvature(s.get(), 0.5, 0.5, 0);
    ASSERT_EQ(c0.status, 0);
    EXPECT_NEAR(c0.K, -4.0 / 9.0, 1e-15);
    EXPECT_NEAR(c0.H, -1.0 / (3.0 * r6), 1e-15);
    EXPECT_EQ(c0.umbilic, 1);
    Curvature c1 = curvature(s.get(), 0.5, 0.5, 1);
    ASSERT_EQ(c1.status, 0);
    // The smaller curvature comes first. The pair agrees with kind 0: -0.8165 * 0.5443 = -4/9, and
    // half the sum is -0.1361 = H.
    EXPECT_NEAR(c1.k1, -2.0 / r6, 1e-14);
    EXPECT_NEAR(c1.k2, 2.0 * r6 / 9.0, 1e-14);
    const double h = std::sqrt(0.5);
    const double t = 1.0 / std::sqrt(3.0);
    // pd1 and pd2 are directions in the parameter plane, d1 and d2 the matching unit vectors in
    // space. With Su = (1, 0, 0.5) and Sv = (0, 1, 0.5), (h, h) maps to h (1, 1, 1), which
    // normalizes to (t, t, t); for (-h, h) the z parts cancel, so both forms look the same.
    expect_point_near(c1.pd1, pt(-h, h, 0), 1e-14);
    expect_point_near(c1.pd2, pt(h, h, 0), 1e-14);
    expect_point_near(c1.d1, pt(-h, h, 0), 1e-14);
    expect_point_near(c1.d2, pt(t, t, t), 1e-14);
    EXPECT_EQ(c1.umbilic, 1);
    EXPECT_EQ(c1.K, 99);  // kind 1 writes no K and H
    Curvature c3 = curvature(s.get(), 0.5, 0.5, 3);
    ASSERT_EQ(c3.status, 0);
    EXPECT_NEAR(c3.K, -4.0 / 9.0, 1e-14);
    EXPECT_NEAR(c3.H, 0.5 * (-2.0 / r6 + 2.0 * r6 / 9.0), 1e-14);
}

// The parameters include the borders 0 and 1, so evaluation at the ends of the knot range is
// covered too. The formula is the one for z = x y: K = -1 at (0, 0) and about -0.127 at (1, 0.9).
TEST(SurfaceCurvature, SaddleGaussianCurvatureEverywhere) {
    TestSurface s = saddle();
    for (double u : {0.0, 0.2, 0.7, 1.0}) {
        for (double v : {0.0, 0.35, 0.9}) {
            const double expected = -1.0 / std::pow(1.0 + u * u + v * v, 2);
            Curvature c0 = curvature(s.get(), u, v, 0);
            ASSERT_EQ(c0.status, 0);
            EXPECT_NEAR(c0.K, expected, 1e-14) << u << " " << v;
            Curvature c3 = curvature(s.get(), u, v, 3);
            ASSERT_EQ(c3.status, 0);
            EXPECT_NEAR(c3.K, expected, 1e-13) << u << " " << v;
            // The principal directions are orthogonal unit tangents.
            EXPECT_NEAR(norm(c3.d1), 1.0, 1e-14);
            EXPECT_NEAR(dotp(c3.d1, c3.d2), 0.0, 1e-13);
            EXPECT_NEAR(dotp(c3.d1, c3.normal), 0.0, 1e-13);
        }
    }
}

// Only the size of H and k1 is compared, because their sign depends on which way the normal
// points; K is a product of two curvatures and keeps its sign. For r = 0.8, K is 1.5625 and |H| is
// 1.25.
TEST(SurfaceCurvature, SphereIsUmbilicWithCurvatureOneOverRadiusSquared) {
    for (double r : {0.8, 1.0, 1.25}) {
        TestSurface ball = sphere(r);
        for (double u : {0.1, 0.45, 0.8}) {
            for (double v : {0.2, 0.5, 0.7}) {
                Curvature c0 = curvature(ball.get(), u, v, 0);
                ASSERT_EQ(c0.status, 0);
                EXPECT_NEAR(c0.K, 1.0 / (r * r), 1e-12);
                EXPECT_NEAR(std::fabs(c0.H), 1.0 / r, 1e-12);
                // Kind 0 reports 1 even on a sphere: the flag tells umbilic points apart only in
                // the kinds that find the principal curvatures, as the kind 1 call below shows.
                EXPECT_EQ(c0.umbilic, 1);
                Curvature c1 = curvature(ball.get(), u, v, 1);
                ASSERT_EQ(c1.status, 0);
                EXPECT_EQ(c1.umbilic, 0);
                EXPECT_NEAR(std::fabs(c1.k1), 1.0 / r, 1e-7);
                // The equality is exact on purpose: at an umbilic point one value is stored for
                // both curvatures, not two nearly equal roots.
                EXPECT_EQ(c1.k1, c1.k2);
                // The frame of an umbilic point: the unit u tangent and
                // normal x tangent; the parameter directions stay unwritten.
                expect_point_near(c1.d1, c1.tu, 0.0);
                expect_point_near(c1.d2, crossp(c1.normal, c1.tu), 1e-15);
                expect_point_near(c1.pd1, pt(9, 9, 9), 0.0);
            }
        }
    }
}

// A surface scaled by s has principal curvatures scaled by 1/s and the
// same umbilic flag: random nets of degrees 1 to 4, rational and not.
TEST(SurfaceCurvature, PrincipalCurvaturesDoNotDependOnTheUnit) {
    // The fixed seed repeats the same nets from run to run with a given standard library. The
    // order of the draws matters: adding or moving one changes the nets that follow.
    std::mt19937 rng(121);
    // Net points are one unit apart before the jitter, so a shift of at most 0.4 on either side
    // leaves neighbours at least 0.2 apart and in order along their own axis.
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    int compared = 0;
    for (short p = 1; p <= 4; ++p) {
        for (short q = 1; q <= 4; ++q) {
            for (int rational = 0; rational < 2; ++rational) {
                // Degree p gets p + 2 control points, one more than a single Bezier segment has,
                // which leaves room for one interior knot in each direction.
                std::vector<std::vector<Point>> X(p + 2, std::vector<Point>(q + 2));
                std::vector<std::vector<double>> W(p + 2, std::vector<double>(q + 2, 1.0));
                for (auto &row : X)
                    for (Point &x : row) x = pt(jitter(rng), jitter(rng), jitter(rng));
                for (long i = 0; i <= p + 1; ++i)
                    for (long j = 0; j <= q + 1; ++j) {
                        X[i][j].x += i;
                        X[i][j].y += j;
                        // Weights are drawn in the rational case alone; otherwise W keeps its ones
                        // and build goes through plain_point without reading it.
                        if (rational) W[i][j] = weight(rng);
                    }
                // Builds from the stored X and W and draws no random numbers, so surfaces of
                // different scale share one net. The weights are not scaled, since they carry no
                // length.
                auto build = [&](double scale) {
                    std::vector<std::vector<ControlPoint>> rows;
                    for (long i = 0; i <= p + 1; ++i) {
                        std::vector<ControlPoint> row;
                        for (long j = 0; j <= q + 1; ++j) {
                            const Point &x = X[i][j];
                            row.push_back(rational ? weighted_point(scale * x.x, scale * x.y,
                                                                    scale * x.z, W[i][j])
                                                   : plain_point(scale * x.x, scale * x.y,
                                                                 scale * x.z));
                        }
                        rows.push_back(std::move(row));
                    }
                    return TestSurface(std::move(rows), p, q, clamped_uniform_knots(p + 1, p),
                                       clamped_uniform_knots(q + 1, q));
                };
                TestSurface unit = build(1.0);
                for (double u : {0.3, 0.7}) {
                    const double v = 1.0 - 0.8 * u;
                    const Curvature c = curvature(unit.get(), u, v, 1);
                    ASSERT_EQ(c.status, 0) << p << " " << q << " " << rational;
                    // The tolerance follows the larger curvature, because the smaller one can be
                    // close to zero and would then demand more digits than the computation can
                    // hold.
                    const double big = std::max(std::fabs(c.k1), std::fabs(c.k2));
                    for (double scale : {1e-3, 1e3}) {
                        TestSurface scaled = build(scale);
                        const Curvature d = curvature(scaled.get(), u, v, 1);
                        ASSERT_EQ(d.status, 0) << p << " " << q << " " << rational << " " << scale;
                        EXPECT_EQ(d.umbilic, c.umbilic);
                        // Multiplying by the scale undoes the change of unit: a curvature of 2
                        // becomes 0.002 on the surface enlarged by 1e3, and 0.002 * 1e3 is 2
                        // again.
                        EXPECT_NEAR(d.k1 * scale, c.k1, 1e-9 * big) << p << " " << q << " " << scale;
                        EXPECT_NEAR(d.k2 * scale, c.k2, 1e-9 * big) << p << " " << q << " " << scale;
                        ++compared;
                    }
                }
            }
        }
    }
    // Four u degrees, four v degrees, plain and rational, two points and two scales make 128
    // comparisons; the count shows that no combination was skipped.
    EXPECT_EQ(compared, 4 * 4 * 2 * 2 * 2);
}

// Points of exact spheres of any size are umbilic with |k| = 1 / r.
TEST(SurfaceCurvature, SpheresOfEverySizeAreUmbilic) {
    // The radii span six decades, so a flag decided by an absolute threshold would show up here.
    // Multiplying |k1| by r brings every size to the same target of 1.
    for (double r : {1e-3, 1.0, 1e3}) {
        TestSurface ball = sphere(r);
        for (double u : {0.05, 0.3, 0.55, 0.9}) {
            for (double v : {0.03, 0.25, 0.5, 0.77, 0.96}) {
                const Curvature c = curvature(ball.get(), u, v, 3);
                ASSERT_EQ(c.status, 0) << r << " " << u << " " << v;
                EXPECT_EQ(c.umbilic, 0) << r << " " << u << " " << v;
                EXPECT_NEAR(std::fabs(c.k1) * r, 1.0, 1e-7) << r << " " << u << " " << v;
                EXPECT_EQ(c.k1, c.k2);
            }
        }
    }
}

// z = c (x^2 + a y^2) over [-1, 1]^2 as one exact biquadratic patch
// (x = 2u - 1, y = 2v - 1).
TestSurface paraboloid(double c, double a) {
    // Evenly spaced control values make the quadratic x exactly linear in u, which gives x = 2u -
    // 1.
    const double xs[3] = {-1.0, 0.0, 1.0};
    const double sq[3] = {1.0, -1.0, 1.0};  // x^2 on [-1, 1] in the Bernstein basis
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        // Because the Bernstein polynomials sum to 1, a term in i alone and a term in j alone can
        // simply be added. For c = a = 1 the corners are 2, the edge middles 0 and the centre -2;
        // at u = v = 0.5 the corners give 0.5 and the centre -0.5, so z is 0 there.
        for (int j = 0; j < 3; ++j) row.push_back(plain_point(xs[i], xs[j], c * (sq[i] + a * sq[j])));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

// The Monge form f = c (x^2 + a y^2): Gaussian and mean curvature (upward
// normal), and the principal curvatures as the eigenvalues of the shape
// operator, computed in long double from the closed-form second
// fundamental form in an orthonormal frame.
struct Monge {
    // k1 is the smaller curvature and k2 the larger. The slope is sqrt(1 + fx^2 + fy^2), the
    // length of the normal before it is normalized, so it is 1 at the vertex and not 0.
    double K, H, k1, k2, slope;
};
Monge monge(double c, double a, double x, double y) {
    const long double fx = 2.0L * c * x, fy = 2.0L * a * c * y;
    const long double fxx = 2.0L * c, fyy = 2.0L * a * c;
    const long double g = 1.0L + fx * fx + fy * fy;
    Monge m;
    // The mixed derivative fxy is zero for this form, so the determinant of the second derivatives
    // is just fxx * fyy.
    m.K = static_cast<double>(fxx * fyy / (g * g));
    m.slope = static_cast<double>(sqrtl(g));
    const long double H = ((1.0L + fy * fy) * fxx + (1.0L + fx * fx) * fyy) / (2.0L * powl(g, 1.5L));
    m.H = static_cast<double>(H);
    // (H^2 - K) g^3 = ((1 + fy^2) fxx - (1 + fx^2) fyy)^2 / 4 + fx^2 fy^2 fxx fyy ... written
    // without cancellation: the discriminant of the shape operator.
    const long double A = (1.0L + fy * fy) * fxx, B = (1.0L + fx * fx) * fyy;
    const long double r2 = ((A - B) * (A - B) / 4.0L + fx * fx * fy * fy * fxx * fyy) / (g * g * g);
    // For a < 0 the second term of r2 is negative, so rounding could push a vanishing discriminant
    // just below zero; the clamp keeps the square root from giving NaN.
    const long double r = sqrtl(r2 > 0 ? r2 : 0.0L);
    m.k1 = static_cast<double>(H - r);
    m.k2 = static_cast<double>(H + r);
    return m;
}

// Paraboloids from nearly flat to strongly bent, elliptic, parabolic and
// hyperbolic: curvatures and umbilic flag against the closed form at the
// vertex and at two other points, and kinds 1 and 3 consistent with kind 0.
TEST(SurfaceCurvature, ParaboloidsAtEveryCurvatureScale) {
    int checked = 0;
    for (double c : {1e-12, 1e-10, 1e-8, 1e-7, 1e-6, 1e-4, 1e-2, 1.0, 1e2}) {
        // The sign of a selects the shape: positive is elliptic, 0 a parabolic cylinder, negative
        // hyperbolic. The values 0.9 and 1.1 sit close to the umbilic vertex of a = 1, and a = -1
        // makes H vanish at the vertex.
        for (double a : {-2.0, -1.0, -0.5, 0.0, 0.5, 0.9, 1.0, 1.1, 2.0}) {
            TestSurface s = paraboloid(c, a);
            for (const auto &xy : {std::pair<double, double>{0.0, 0.0}, {0.3, -0.5}, {-0.8, 0.6}}) {
                const double x = xy.first, y = xy.second;
                // Inverts x = 2u - 1 and y = 2v - 1: (0.3, -0.5) becomes (0.65, 0.25).
                const double u = 0.5 * (x + 1.0), v = 0.5 * (y + 1.0);
                const Monge m = monge(c, a, x, y);
                // Steep points (slope up to 290 at c = 100) lose digits in the
                // normal: the tolerance grows with the slope.
                const double scale = std::max(std::fabs(m.k1), std::fabs(m.k2)) * m.slope;
                const Curvature c0 = curvature(s.get(), u, v, 0);
                const Curvature c1 = curvature(s.get(), u, v, 1);
                const Curvature c3 = curvature(s.get(), u, v, 3);
                ASSERT_EQ(c0.status, 0) << c << " " << a << " " << x << " " << y;
                ASSERT_EQ(c1.status, 0) << c << " " << a << " " << x << " " << y;
                ASSERT_EQ(c3.status, 0) << c << " " << a << " " << x << " " << y;
                // K is a product of two curvatures, so its tolerance takes the square of the
                // scale, while H and the principal curvatures take the scale once.
                EXPECT_NEAR(c0.K, m.K, 1e-12 * scale * scale) << c << " " << a << " " << x;
                EXPECT_NEAR(c0.H, m.H, 1e-12 * scale) << c << " " << a << " " << x;
                EXPECT_NEAR(c3.K, c0.K, 1e-12 * scale * scale) << c << " " << a << " " << x;
                EXPECT_NEAR(c3.H, c0.H, 1e-12 * scale) << c << " " << a << " " << x;
                // Where the two curvatures split by less than the double-root
                // threshold the point counts as an umbilic and both are H.
                const double split = m.k2 - m.k1;
                // The two tests leave a gap from 0.01 to 100 times the threshold in which rounding
                // may tip the flag, and no flag is checked there. With a = -1 at the vertex H is 0
                // and split is 4c, so the point counts as distinct however small c is.
                const bool umbilic = split * split < 0.01 * ZDTL * m.H * m.H;
                const bool distinct = split * split > 100.0 * ZDTL * m.H * m.H;
                // At an umbilic both results are H, which lies half the split away from either
                // exact value, so that distance is added to the tolerance.
                const double tol = 1e-12 * scale + (umbilic ? 0.5 * split : 0.0);
                for (const Curvature *k : {&c1, &c3}) {
                    EXPECT_NEAR(k->k1, m.k1, tol) << c << " " << a << " " << x << " " << y;
                    EXPECT_NEAR(k->k2, m.k2, tol) << c << " " << a << " " << x << " " << y;
                    if (umbilic) {
                        EXPECT_EQ(k->umbilic, 0) << c << " " << a << " " << x << " " << y;
                    }
                    if (distinct) {
                        EXPECT_EQ(k->umbilic, 1) << c << " " << a << " " << x << " " << y;
                    }
                }
                if (x == 0.0) {
                    // At the vertex the curvatures are 2c and 2ac, equal just for a = 1. The flag
                    // must therefore depend on a and not on c, from 1e-12 up to 100.
                    EXPECT_EQ(c1.umbilic, a == 1.0 ? 0 : 1) << c << " " << a;
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 9 * 9 * 3);
}

// A plane with an uneven net (second derivatives in the plane, so the
// second fundamental form is rounding noise) has the double principal
// curvature 0, rational or not.
TEST(SurfaceCurvature, UnevenPlaneIsUmbilicWithZeroCurvature) {
    const double xs[4] = {0.0, 0.2, 1.5, 3.0};
    const double ys[4] = {0.0, 1.1, 1.3, 2.9};
    for (int rational = 0; rational < 2; ++rational) {
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i <= 3; ++i) {
            std::vector<ControlPoint> row;
            for (int j = 0; j <= 3; ++j) {
                const double x = xs[i], y = ys[j], z = 0.1 * x + 0.7 * y;
                // The factor (i + 2j) % 3 gives the weights 0.5, 0.8 and 1.1 in turn, so
                // neighbours differ in both directions. The points stay on z = 0.1 x + 0.7 y, so
                // the weights change the parametrization but not the plane.
                row.push_back(rational ? weighted_point(x, y, z, 0.5 + 0.3 * ((i + 2 * j) % 3))
                                       : plain_point(x, y, z));
            }
            rows.push_back(std::move(row));
        }
        TestSurface flat(std::move(rows), 3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
        for (double u : {0.1, 0.3, 0.85}) {
            const Curvature c = curvature(flat.get(), u, 0.6, 3);
            ASSERT_EQ(c.status, 0);
            EXPECT_EQ(c.umbilic, 0) << rational << " " << u;
            EXPECT_NEAR(c.k1, 0.0, 1e-13);
            EXPECT_EQ(c.k1, c.k2);
        }
    }
}

TEST(SurfaceCurvature, CylinderAndPlane) {
    const double r = 1.2;
    TestSurface cyl = cylinder(r, 2.0);
    Curvature c0 = curvature(cyl.get(), 0.3, 0.4, 0);
    ASSERT_EQ(c0.status, 0);
    EXPECT_NEAR(c0.K, 0.0, 1e-13);
    // H is the mean of 0 and 1/r, hence 0.5 / r, about 0.4167 for r = 1.2. The absolute value
    // leaves the side of the normal open.
    EXPECT_NEAR(std::fabs(c0.H), 0.5 / r, 1e-13);
    Curvature c1 = curvature(cyl.get(), 0.3, 0.4, 1);
    ASSERT_EQ(c1.status, 0);
    EXPECT_EQ(c1.umbilic, 1);
    // One principal curvature is 0 with the axis as its direction, the
    // other 1/r (up to the normal's orientation) around the circle.
    const bool firstIsZero = std::fabs(c1.k1) < std::fabs(c1.k2);
    // The curvatures are ordered by value, so the zero one comes first when the other is positive
    // and second when it is negative. The direction has to be picked by the same test to stay
    // paired with its curvature.
    const double zero = firstIsZero ? c1.k1 : c1.k2;
    const double bent = firstIsZero ? c1.k2 : c1.k1;
    const Point axial = firstIsZero ? c1.d1 : c1.d2;
    EXPECT_NEAR(zero, 0.0, 1e-13);
    EXPECT_NEAR(std::fabs(bent), 1.0 / r, 1e-13);
    EXPECT_NEAR(std::fabs(axial.z), 1.0, 1e-13);

    TestSurface flat = tilted_plane();
    Curvature p0 = curvature(flat.get(), 0.3, 0.6, 0);
    ASSERT_EQ(p0.status, 0);
    EXPECT_NEAR(p0.K, 0.0, 1e-15);
    EXPECT_NEAR(p0.H, 0.0, 1e-15);
}

// Kind 2 stands for the kinds without curvatures: point and normal are written and the flag is set
// to 1, while K and k1 keep their start values. The expected normal is Su x Sv = (-0.5, -0.5, 1)
// made unit length.
TEST(SurfaceCurvature, OtherKindsGiveOnlyTheFrame) {
    TestSurface s = saddle();
    Curvature c = curvature(s.get(), 0.5, 0.5, 2);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.umbilic, 1);
    EXPECT_EQ(c.K, 99);
    EXPECT_EQ(c.k1, 99);
    expect_point_near(c.point, pt(0.5, 0.5, 0.25), 1e-15);
    expect_point_near(c.normal, mul(pt(-1, -1, 2), 1 / std::sqrt(6.0)), 1e-15);
}

TEST(SurfaceCurvature, Failures) {
    TestSurface ball = sphere(1.0);
    E_clrerr();
    // At v = 0 the circle of revolution shrinks to a point and the u tangent vanishes, so there is
    // no normal. The error keeps the name N_SURNOR, that of the routine that found it, and not
    // N_SURCRV.
    Curvature pole = curvature(ball.get(), 0.3, 0.0, 0);
    EXPECT_EQ(pole.status, 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "N_SURNOR");
    E_clrerr();
    // u = 1.3 lies beyond the end of the parameter range.
    Curvature outside = curvature(ball.get(), 1.3, 0.5, 1);
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(NERR.code, 6);
    // These parameters succeed under normal conditions, so a nonzero status here comes from the
    // failed allocation. The stack argument is ignored because N_surcrv takes none.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return curvature(ball.get(), 0.3, 0.4, 3).status != 0; });
}

// S + f D evaluated point by point, for central differences.
struct Offset {
    // The pointers are borrowed: the test surfaces and the function they come from must outlive
    // this object.
    Surface *S;
    SurfaceFunction *f;
    Surface *D;
    // Evaluates the three parts separately and combines them as a + w b, without going through
    // N_surfod, so the reference is independent of it. EXPECT is used because ASSERT cannot be
    // used in a function that returns a value.
    Point at(double u, double v) const {
        Point a, b;
        double w = 0.0;
        EXPECT_EQ(N_surevn(S, u, v, 1, 1, &a), 0);
        EXPECT_EQ(N_surevn(D, u, v, 1, 1, &b), 0);
        EXPECT_EQ(N_sfnevn(f, u, v, 1, 1, &w), 0);
        return add(a, mul(b, w));
    }
};

TEST(SurfaceCurvature, OffsetFormMatchesCentralDifferences) {
    TestSurface S = bicubic_patch(4, 5);
    TestSurface D = sphere(1.0);
    // A biquadratic function on [0, 1]^2.
    TestSurfaceFunction f({{0.2, -0.5, 1.0}, {0.7, 0.1, -0.3}, {-0.4, 0.9, 0.6}}, 2, 2,
                          {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    const Offset T{S.get(), f.get(), D.get()};
    for (const auto &uv : {std::pair<double, double>{0.3, 0.6}, {0.72, 0.15}}) {
        const double u = uv.first, v = uv.second;
        Point buf[3][3];
        // N_surfod takes an array of row pointers, not a 3 x 3 block. Entry [k][l] receives the
        // derivative taken k times in u and l times in v.
        Point *rows[3] = {buf[0], buf[1], buf[2]};
        ASSERT_EQ(N_surfod(S.get(), u, v, f.get(), D.get(), 1, 1, rows), 0);
        expect_point_near(buf[0][0], T.at(u, v), 1e-13);
        const double h = 1e-5;
        const Point Tu = mul(sub(T.at(u + h, v), T.at(u - h, v)), 0.5 / h);
        const Point Tv = mul(sub(T.at(u, v + h), T.at(u, v - h)), 0.5 / h);
        expect_point_near(buf[1][0], Tu, 1e-6 * (1 + norm(Tu)));
        expect_point_near(buf[0][1], Tv, 1e-6 * (1 + norm(Tv)));
        // Second differences divide by k^2, so the step is larger than h: with 1e-5 rounding
        // errors near 1e-16 would grow to about 1e-6, with 1e-3 they stay near 1e-10. The price is
        // a truncation error of order k^2 = 1e-6, below the 1e-4 allowed.
        const double k = 1e-3;
        const Point T0 = T.at(u, v);
        const Point Tuu =
            mul(add(sub(T.at(u + k, v), mul(T0, 2)), T.at(u - k, v)), 1 / (k * k));
        const Point Tvv =
            mul(add(sub(T.at(u, v + k), mul(T0, 2)), T.at(u, v - k)), 1 / (k * k));
        // The four corners enter with signs + - + -. For T = u v the two differences are 2k(u + k)
        // and -2k(u - k), whose sum 4k^2 times 0.25 / k^2 gives 1, the mixed derivative.
        const Point Tuv = mul(add(sub(T.at(u + k, v + k), T.at(u + k, v - k)),
                                  sub(T.at(u - k, v - k), T.at(u - k, v + k))),
                              0.25 / (k * k));
        expect_point_near(buf[2][0], Tuu, 1e-4 * (1 + norm(Tuu)));
        expect_point_near(buf[1][1], Tuv, 1e-4 * (1 + norm(Tuv)));
        expect_point_near(buf[0][2], Tvv, 1e-4 * (1 + norm(Tvv)));
    }
}

// With f = 0 every term that contains D drops out, so the result must equal the derivatives of S
// exactly, which is why the tolerance is 0.
TEST(SurfaceCurvature, OffsetFormWithZeroFunctionAndMismatchedRanges) {
    TestSurface S = bicubic_patch(4, 4);
    TestSurface D = saddle();
    TestSurfaceFunction zero({{0, 0}, {0, 0}}, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    Point buf[3][3];
    Point *rows[3] = {buf[0], buf[1], buf[2]};
    Point sbuf[3][3];
    Point *srows[3] = {sbuf[0], sbuf[1], sbuf[2]};
    ASSERT_EQ(N_surfod(S.get(), 0.4, 0.3, zero.get(), D.get(), 1, 1, rows), 0);
    ASSERT_EQ(N_surder(S.get(), 0.4, 0.3, 1, 1, 1, 2, 2, srows), 0);
    // Entries with k + l > 2 are left out, as the comparison covers derivatives up to total order
    // 2.
    for (int k = 0; k <= 2; ++k)
        for (int l = 0; k + l <= 2; ++l) expect_point_near(buf[k][l], sbuf[k][l], 0.0);
    // Its u knots run to 2 instead of 1. The point (0.4, 0.3) lies in both ranges, so the error
    // comes from comparing the ranges and not from evaluating outside one.
    TestSurfaceFunction shifted({{0, 0}, {0, 0}}, 1, 1, {0, 0, 2, 2}, {0, 0, 1, 1});
    E_clrerr();
    EXPECT_EQ(N_surfod(S.get(), 0.4, 0.3, shifted.get(), D.get(), 1, 1, rows), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_SURFOD");
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_surfod(S.get(), 0.4, 0.3, zero.get(), D.get(), 1, 1, rows) != 0;
    });
}

}  // namespace
