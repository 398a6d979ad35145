// Sweeps of several sections: placed circles along a straight trajectory
// give a cylinder (every point at the circle's radius from the axis) whose
// cross derivatives follow the trajectory; every section is the skin's
// iso-curve at its chord-length parameter; refusals with their codes.
// Sweeps of one section: along a straight trajectory the surface is the
// section moved along it; the trajectory's own knots; frame steps and unit
// scaling change nothing; the tolerance skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "surfaces/skin_fixtures.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtools::expect_error;
using kwtools::reference_point;
using kwtools::Stack;

// A rational circle of radius r in its own y-z plane (x = 0).
TestCurve circle_yz(double r) {
    std::vector<ControlPoint> P = kwtest::planar_circle_points(0.0, 0.0, r);
    for (ControlPoint &Q : P) Q = ControlPoint{0.0, Q.wx, Q.wy, Q.w};
    return TestCurve(std::move(P), 2, kwtest::quarter_circle_knots());
}

// A straight trajectory along x from 0 to 6, cubic, uniformly parametrised.
TestCurve line_x() {
    return TestCurve({plain_point(0, 0, 0), plain_point(2, 0, 0), plain_point(4, 0, 0),
                      plain_point(6, 0, 0)},
                     3, {0, 0, 0, 0, 1, 1, 1, 1});
}

struct Family {
    std::vector<Curve> curves;
    std::vector<Curve *> pointers;
    Family(long n, double r, AllocationStack *stack) {
        for (long i = 0; i <= n; ++i) {
            TestCurve c = circle_yz(r * (1.0 + 0.1 * i * (n - i)));
            curves.push_back(kwtools::copy_on(c.get(), stack));
        }
        for (Curve &c : curves) pointers.push_back(&c);
    }
    Curve **get() { return pointers.data(); }
};

std::vector<double> equal_parameters(long n) {
    std::vector<double> q(n + 1);
    for (long i = 0; i <= n; ++i) q[i] = static_cast<double>(i) / n;
    return q;
}

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

TEST_F(SweepTest, PlacedCirclesAlongALineGiveACylinder) {
    for (short mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Stack stack;
        TestCurve T = line_x();
        std::vector<Curve> curves;
        std::vector<Curve *> S;
        for (int i = 0; i < 3; ++i) {
            TestCurve c = circle_yz(1.5);
            curves.push_back(kwtools::copy_on(c.get(), stack));
        }
        for (Curve &c : curves) S.push_back(&c);
        std::vector<double> q = equal_parameters(2);
        Surface out;
        U_inisur(&out);
        E_seterr(99, "PRESET");  // a success leaves the error state as it was
        ASSERT_EQ(N_ascssk(S.data(), 2, 1, T.get(), q.data(), 1, Point{0, 0, 1}, 2, mode, 3, 1,
                           &out, stack, stack),
                  0);
        EXPECT_EQ(NERR.code, 99);
        EXPECT_STREQ(NERR.name, "PRESET");
        EXPECT_EQ(out.net->n, mode == 2 ? 4 : 5);
        // Each placed circle is the original translated to its trajectory point.
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s <= 8; ++s) {
                const Point P = reference_point(S[i], s / 8.0);
                EXPECT_NEAR(P.x, 3.0 * i, 1e-12);
                EXPECT_NEAR(std::hypot(P.y, P.z), 1.5, 1e-12);
            }
        for (int a = 0; a <= 12; ++a)
            for (int b = 0; b <= 12; ++b) {
                const Point P = reference_point(&out, a / 12.0, b / 12.0);
                EXPECT_NEAR(std::hypot(P.y, P.z), 1.5, 1e-9) << a << " " << b;
            }
        // Cross derivatives at the ends point along the trajectory.
        const long N = out.net->n;
        for (long j = 0; j <= out.net->m; ++j) {
            const ControlPoint &A = out.net->Pw[0][j], &B = out.net->Pw[1][j];
            const ControlPoint &C = out.net->Pw[N - 1][j], &D = out.net->Pw[N][j];
            EXPECT_NEAR(B.wy / B.w - A.wy / A.w, 0.0, 1e-12);
            EXPECT_NEAR(B.wz / B.w - A.wz / A.w, 0.0, 1e-12);
            EXPECT_GT(B.wx / B.w - A.wx / A.w, 0.0);
            EXPECT_NEAR(D.wy / D.w - C.wy / C.w, 0.0, 1e-12);
            EXPECT_NEAR(D.wz / D.w - C.wz / C.w, 0.0, 1e-12);
        }
    }
}

TEST_F(SweepTest, EverySectionLiesOnTheSkin) {
    struct Case {
        short mode, degree, direction;
    } cases[] = {{1, 3, 1}, {2, 3, 1}, {2, 4, 2}, {3, 2, 1}, {3, 3, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " degree " << c.degree);
        Stack stack;
        TestCurve T = line_x();
        Family f(3, 1.0, stack);
        std::vector<double> q = {0.0, 0.2, 0.6, 1.0};
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascssk(f.get(), 3, 1, T.get(), q.data(), 1, Point{0, 0, 1}, 1, c.mode,
                           c.degree, c.direction, &out, stack, stack),
                  0);
        const long across = c.direction == 1 ? out.net->n : out.net->m;
        EXPECT_EQ(across, c.mode == 1 ? 3 : c.mode == 2 ? 5 : 7);
        const std::vector<double> t = kwskin::chord_parameters(f.get(), 3);
        for (int i = 0; i <= 3; ++i)
            for (int s = 0; s <= 10; ++s) {
                const double v = s / 10.0;
                const Point A = reference_point(f.get()[i], v);
                const Point B = c.direction == 1 ? reference_point(&out, t[i], v)
                                                 : reference_point(&out, v, t[i]);
                EXPECT_NEAR(A.x, B.x, 1e-9);
                EXPECT_NEAR(A.y, B.y, 1e-9);
                EXPECT_NEAR(A.z, B.z, 1e-9);
            }
    }
}

TEST_F(SweepTest, Refusals) {
    struct Case {
        const char *label;
        long n;
        short mode, degree, direction;
        std::vector<double> q;
        long code;
    } cases[] = {
        {"mode 1, degree above n", 2, 1, 3, 1, {0, 0.5, 1}, 14},
        {"mode 3, degree 4", 2, 3, 4, 1, {0, 0.5, 1}, 14},
        {"mode 2, degree 1", 2, 2, 1, 1, {0, 0.5, 1}, 14},
        {"mode 4", 2, 4, 3, 1, {0, 0.5, 1}, 13},
        {"coinciding parameters", 2, 2, 3, 1, {0, 0.5, 0.5}, 14},
        {"direction 3", 2, 2, 3, 3, {0, 0.5, 1}, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        TestCurve T = line_x();
        Family f(c.n, 1.0, stack);
        const ControlPoint before = f.get()[0]->pol->Pw[0];
        std::vector<double> q = c.q;
        Surface out;
        U_inisur(&out);
        E_clrerr();
        EXPECT_EQ(N_ascssk(f.get(), c.n, 1, T.get(), q.data(), 1, Point{0, 0, 1}, 1, c.mode,
                           c.degree, c.direction, &out, stack, stack),
                  1);
        expect_error(c.code, "N_ASCSSK");
        if (c.direction != 3) {
            EXPECT_TRUE(kwtools::same_bits(before, f.get()[0]->pol->Pw[0]));
        }
    }
}

TEST_F(SweepTest, AClosedFamilyGetsEndDerivativesOfOneSize) {
    Stack stack;
    TestCurve T = kwtest::planar_circle(0.0, 0.0, 5.0);
    std::vector<Curve> curves;
    std::vector<Curve *> S;
    for (int i = 0; i <= 4; ++i) {
        TestCurve c({plain_point(0, 1, 1), plain_point(0, -1, 1), plain_point(0, -1, -1),
                     plain_point(0, 1, -1), plain_point(0, 1, 1)},
                    1, {0, 0, 0.25, 0.5, 0.75, 1, 1});
        curves.push_back(kwtools::copy_on(c.get(), stack));
    }
    for (Curve &c : curves) S.push_back(&c);
    std::vector<double> q = {0.0, 0.2, 0.5, 0.7, 1.0};
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascssk(S.data(), 4, 1, T.get(), q.data(), 1, Point{0, 0, 1}, 3, 2, 3, 1, &out,
                       stack, stack),
              0);
    const double *U = out.uknt->U;
    const long mu = out.uknt->m, N = out.net->n;
    const double a = 3 / (U[4] - U[1]), b = 3 / (U[mu - 1] - U[mu - 4]);
    for (long j = 0; j <= out.net->m; ++j) {
        const ControlPoint &P0 = out.net->Pw[0][j], &P1 = out.net->Pw[1][j];
        const ControlPoint &Q0 = out.net->Pw[N - 1][j], &Q1 = out.net->Pw[N][j];
        EXPECT_NEAR(a * (P1.wx - P0.wx), b * (Q1.wx - Q0.wx), 1e-9) << j;
        EXPECT_NEAR(a * (P1.wy - P0.wy), b * (Q1.wy - Q0.wy), 1e-9) << j;
        EXPECT_NEAR(a * (P1.wz - P0.wz), b * (Q1.wz - Q0.wz), 1e-9) << j;
    }
}

TEST_F(SweepTest, HeapFailures) {
    for (short mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TestCurve T = line_x();
        std::vector<double> q = equal_parameters(3);
        std::vector<Family> families;
        kwtools::for_each_prepared_failure(
            [&](AllocationStack *stack) {
                families.clear();
                families.emplace_back(3, 1.0, stack);
            },
            [&](AllocationStack *stack) {
                Surface out;
                U_inisur(&out);
                return N_ascssk(families.back().get(), 3, 1, T.get(), q.data(), 1, Point{0, 0, 1},
                                1, mode, 3, 1, &out, stack, stack);
            },
            [&](long k, short status) {
                EXPECT_EQ(status, 1) << "k = " << k;
                EXPECT_EQ(NERR.code, 15) << "k = " << k;
            });
    }
}


// ---- one section swept along a trajectory ------------------------------------

// A non-rational cubic in its own y-z plane.
TestCurve wave_yz() {
    std::vector<ControlPoint> P;
    for (int j = 0; j <= 4; ++j) P.push_back(plain_point(0, j, 0.3 * std::sin(1.0 * j)));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

// A cubic along the x axis with eight control points on uneven knots.
TestCurve long_line_x() {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 7; ++i) P.push_back(plain_point(i + 0.1 * i * i, 0, 0));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.1, 0.3, 0.5, 0.6, 1, 1, 1, 1});
}

// A curved, twisting cubic trajectory whose start tangent is normal to z.
TestCurve bent() {
    return TestCurve({plain_point(0, 0, 0), plain_point(2, 1, 0), plain_point(4, -1, 0.5),
                      plain_point(6, 0, 1.5)},
                     3, {0, 0, 0, 0, 1, 1, 1, 1});
}

// Along a trajectory that runs along x with V0 = z every copy is the section
// moved by the trajectory point, so (direction 1) S(u, v) = C(u) + section(v)
// wherever the trajectory lies in the skin's spline space.
void expect_moved_section(const Surface *S, Curve *C, Curve *section) {
    for (int a = 0; a <= 8; ++a)
        for (int b = 0; b <= 8; ++b) {
            const double u = a / 8.0, v = b / 8.0;
            const Point want = kwtest::add(kwtools::reference_point(C, u, a == 8 ? 2 : 1),
                                           kwtools::reference_point(section, v, b == 8 ? 2 : 1));
            EXPECT_LT(kwtools::gap(reference_point(S, u, v, a == 8 ? 2 : 1, b == 8 ? 2 : 1), want),
                      1e-9)
                << u << " " << v;
        }
}

TEST_F(SweepTest, StraightTrajectoriesMoveTheSection) {
    TestCurve section = wave_yz();
    TestCurve line = line_x(), longer = long_line_x();
    const struct {
        const char *what;
        Curve *C;
        long n;
        short q;
        long across;  // highest control index across
    } cases[] = {
        {"equal chords", line.get(), 4, 3, 4},
        {"own knots, n raised", longer.get(), 3, 0, 7},
        {"own knots with midpoints", longer.get(), 10, 0, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Stack stack;
        Surface out;
        U_inisur(&out);
        E_seterr(99, "PRESET");  // a success leaves the error state as it was
        ASSERT_EQ(N_ascswe(c.C, section.get(), c.n, 2, nullptr, c.q, Point{0, 0, 1}, 1, 0.0, &out,
                           stack.get()),
                  0);
        EXPECT_EQ(NERR.code, 99);
        EXPECT_STREQ(NERR.name, "PRESET");
        EXPECT_EQ(out.net->n, c.across);
        expect_moved_section(&out, c.C, section.get());
        if (c.q == 0) {
            // The trajectory's knots, with midpoints of the longest spans added.
            const std::vector<double> T = kwtools::knots_of(c.C);
            const std::vector<double> K(out.uknt->U, out.uknt->U + out.uknt->m + 1);
            EXPECT_EQ(out.uknt->m, c.across + 4);
            EXPECT_TRUE(std::includes(K.begin(), K.end(), T.begin(), T.end()));
        }
    }
    // A circle of radius 2 moved along x: every point 2 from the axis, at x = 6u.
    Stack stack;
    TestCurve circle = circle_yz(2.0);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascswe(line.get(), circle.get(), 5, 1, nullptr, 3, Point{0, 0, 1}, 1, 0.0, &out,
                       stack.get()),
              0);
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 16; ++b) {
            const Point P = reference_point(&out, a / 10.0, b / 16.0, a == 10 ? 2 : 1, b == 16 ? 2 : 1);
            EXPECT_NEAR(std::hypot(P.y, P.z), 2.0, 1e-9);
            EXPECT_NEAR(P.x, 0.6 * a, 1e-9);
        }
}

TEST_F(SweepTest, FrameStepsAndUnitScalingChangeNothing) {
    Stack stack;
    TestCurve C = bent(), section = wave_yz();
    TestCurve unit({plain_point(1, 1, 1), plain_point(1, 1, 1)}, 1, {0, 0, 1, 1});
    Surface a, b, c;
    for (Surface *S : {&a, &b, &c}) U_inisur(S);
    const Point V0{0, 0, 1};
    ASSERT_EQ(N_ascswe(C.get(), section.get(), 6, 0, nullptr, 3, V0, 2, 0.0, &a, stack.get()), 0);
    ASSERT_EQ(N_ascswe(C.get(), section.get(), 6, 1, nullptr, 3, V0, 2, 0.0, &b, stack.get()), 0);
    ASSERT_EQ(N_ascswe(C.get(), section.get(), 6, 1, unit.get(), 3, V0, 2, 0.0, &c, stack.get()),
              0);
    EXPECT_EQ(a.net->m, 6);  // direction 2: the trajectory runs along v
    for (Surface *S : {&b, &c}) EXPECT_TRUE(kwtools::same_net(S, kwtools::net_of(&a)));
}

TEST_F(SweepTest, WithinATolerance) {
    Stack stack;
    TestCurve line = line_x(), section = wave_yz();
    const double tol = 0.01;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascswe(line.get(), section.get(), 8, 1, nullptr, 3, Point{0, 0, 1}, 1, tol, &out,
                       stack.get()),
              0);
    EXPECT_EQ(out.p, 3);
    EXPECT_LT(out.net->n, 8);
    // The copies are the section moved to x = 6 i / 8 (equal chords of the line).
    for (int i = 0; i <= 8; ++i)
        for (int k = 0; k <= 8; ++k) {
            const Point P = kwtest::add(Point{0.75 * i, 0, 0},
                                        kwtools::reference_point(section.get(), k / 8.0, k == 8 ? 2 : 1));
            EXPECT_LE(kwtools::distance_to_surface(&out, P), 1.05 * tol) << i << " " << k;
        }
    // A degree-1 trajectory with its own degree: below the skin's lowest degree.
    TestCurve polyline({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(3, 0, 0)}, 1,
                       {0, 0, 0.5, 1, 1});
    Surface bad;
    U_inisur(&bad);
    E_clrerr();
    EXPECT_EQ(N_ascswe(polyline.get(), section.get(), 2, 1, nullptr, 0, Point{0, 0, 1}, 1, tol,
                       &bad, stack.get()),
              1);
    expect_error(14, "N_ASCASE");
}

TEST_F(SweepTest, ANegativeDegreeOrTooManyFramesAreRefused) {
    // The knots of the equal-chord parameters are sized by the degree: a
    // negative one would place them before the start of their array.
    Stack stack;
    TestCurve line = line_x(), section = wave_yz();
    for (short q : {-1, -3, -20}) {
        SCOPED_TRACE(q);
        for (double tol : {0.0, 0.01}) {
            Surface out;
            U_inisur(&out);
            E_clrerr();
            EXPECT_EQ(N_ascswe(line.get(), section.get(), 6, 1, nullptr, q, Point{0, 0, 1}, 1,
                               tol, &out, stack.get()),
                      1);
            expect_error(14, "N_ASCSWE");
            EXPECT_TRUE(U_issurn(&out));
        }
    }
    // So is a frame step count whose frames would not fit a long.
    Surface out;
    U_inisur(&out);
    E_clrerr();
    EXPECT_EQ(N_ascswe(line.get(), section.get(), 6, LONG_MAX / 2, nullptr, 3, Point{0, 0, 1}, 1,
                       0.0, &out, stack.get()),
              1);
    expect_error(14, "N_ASCSWE");
    EXPECT_TRUE(U_issurn(&out));
}

TEST_F(SweepTest, AClosedTrajectoryClosesTheSweep) {
    // A tube round the unit circle with the circle's own knots: two knots
    // more than on an open trajectory, and a seam with one first derivative.
    Stack stack;
    TestCurve C = kwtest::unit_circle(), section = circle_yz(0.25);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascswe(C.get(), section.get(), 8, 1, nullptr, 0, Point{0, 0, 1}, 1, 0.0, &out,
                       stack.get()),
              0);
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.net->n, 10);
    const std::vector<double> T = kwtools::knots_of(C.get());
    const std::vector<double> K(out.uknt->U, out.uknt->U + out.uknt->m + 1);
    EXPECT_EQ(out.uknt->m, 13);
    EXPECT_TRUE(std::includes(K.begin(), K.end(), T.begin(), T.end()));
    const double h = 1e-6;
    for (int b = 0; b <= 16; ++b) {
        const double v = b / 16.0;
        const short sv = b == 16 ? 2 : 1;
        // The first copy stands at (1, 0, 0) in the plane y = 0.
        const Point P0 = reference_point(&out, 0.0, v, 1, sv);
        EXPECT_NEAR(P0.y, 0.0, 1e-12);
        EXPECT_NEAR(std::hypot(P0.x - 1.0, P0.z), 0.25, 1e-12);
        const Point P1 = reference_point(&out, 1.0, v, 2, sv);
        EXPECT_LT(kwtools::gap(P0, P1), 1e-12);
        const Point A = reference_point(&out, h, v, 1, sv);
        const Point B = reference_point(&out, 1.0 - h, v, 1, sv);
        const Point start = kwtest::scale(1.0 / h, kwtest::sub(A, P0));
        const Point end = kwtest::scale(1.0 / h, kwtest::sub(P1, B));
        EXPECT_LT(kwtools::gap(start, end), 1e-4 * (1.0 + kwtest::norm3(start)));
    }
}

TEST_F(SweepTest, OneSectionHeapFailures) {
    TestCurve C = bent(), section = wave_yz();
    TestCurve scale({plain_point(1, 1, 1), plain_point(2, 1, 0.5)}, 1, {0, 0, 1, 1});
    for (double tol : {0.0, 0.01}) {
        SCOPED_TRACE(tol);
        const long points = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            Surface out;
            U_inisur(&out);
            return N_ascswe(C.get(), section.get(), 5, 1, scale.get(), 3, Point{0, 0, 1}, 1, tol,
                            &out, stack) == 1;
        });
        EXPECT_GT(points, 0);
    }
}

}  // namespace
