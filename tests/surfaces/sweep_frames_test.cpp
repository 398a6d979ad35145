// Orientation vectors along a trajectory: unit length, normal to the
// tangent (taken by central differences of the recursive basis
// definition), unchanged where the projection cannot move them, and equal
// at the two ends of a closed trajectory.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtools::reference_point;

double dot(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const Point &a) { return std::sqrt(dot(a, a)); }

// The unit tangent of c at u by central differences (one-sided at the ends).
Point tangent(const Curve *c, double u) {
    const double h = 1e-6;
    const double a = std::max(0.0, u - h), b = std::min(1.0, u + h);
    const Point P = reference_point(c, a), Q = reference_point(c, b);
    Point d{Q.x - P.x, Q.y - P.y, Q.z - P.z};
    const double l = norm(d);
    return Point{d.x / l, d.y / l, d.z / l};
}

std::vector<double> parameters(long n) {
    std::vector<double> u(n + 1);
    for (long i = 0; i <= n; ++i) u[i] = static_cast<double>(i) / n;
    return u;
}

// A planar cubic in z = 0 turning left and right.
TestCurve planar_cubic() {
    return TestCurve({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, -1, 0),
                      plain_point(3, 0.5, 0), plain_point(4, 2, 0)},
                     3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

// A closed space loop: its end control points coincide.
TestCurve space_loop() {
    return TestCurve({plain_point(1, 0, 0), plain_point(1, 1, 1), plain_point(-1, 1, -1),
                      plain_point(-1, -1, 1), plain_point(1, -1, -1), plain_point(1, 0, 0)},
                     3, {0, 0, 0, 0, 0.35, 0.65, 1, 1, 1, 1});
}

void expect_normal_units(const Curve *c, const std::vector<double> &u, const Point *V, long from) {
    for (size_t i = from; i < u.size(); ++i) {
        EXPECT_NEAR(norm(V[i]), 1.0, 1e-12) << i;
        EXPECT_NEAR(dot(V[i], tangent(c, u[i])), 0.0, 1e-6) << i;
    }
}

TEST(SweepFramesTest, VectorsTheProjectionCannotMoveStayPut) {
    struct Case {
        const char *label;
        TestCurve (*make)();
        Point V0, expected;
    } cases[] = {
        {"straight line, V0 across it",
         [] {
             return TestCurve({plain_point(0, 0, 0), plain_point(0.5, 0, 0), plain_point(3, 0, 0)},
                              2, {0, 0, 0, 1, 1, 1});
         },
         {0, 2, 2}, {0, std::sqrt(0.5), std::sqrt(0.5)}},
        {"planar curve, V0 normal to its plane", planar_cubic, {0, 0, -3}, {0, 0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestCurve T = c.make();
        std::vector<double> u = parameters(12);
        std::vector<Point> V(13);
        E_clrerr();
        ASSERT_EQ(N_asccbv(T.get(), u.data(), 12, V.data(), c.V0), 0);
        for (const Point &v : V) {
            EXPECT_NEAR(v.x, c.expected.x, 1e-12);
            EXPECT_NEAR(v.y, c.expected.y, 1e-12);
            EXPECT_NEAR(v.z, c.expected.z, 1e-12);
        }
    }
}

TEST(SweepFramesTest, InPlaneAndTiltedStartVectors) {
    TestCurve T = planar_cubic();
    std::vector<double> u = parameters(16);
    std::vector<Point> V(17);
    const Point t0 = tangent(T.get(), 0.0);
    ASSERT_EQ(N_asccbv(T.get(), u.data(), 16, V.data(), Point{-t0.y, t0.x, 0}), 0);
    expect_normal_units(T.get(), u, V.data(), 0);
    for (const Point &v : V) EXPECT_NEAR(v.z, 0.0, 1e-12);

    // A tilted start keeps its tilt; the vectors after it are normal.
    ASSERT_EQ(N_asccbv(T.get(), u.data(), 16, V.data(), Point{1, 0, 1}), 0);
    EXPECT_NEAR(V[0].x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(V[0].z, std::sqrt(0.5), 1e-15);
    expect_normal_units(T.get(), u, V.data(), 1);
}

TEST(SweepFramesTest, ClosedTrajectoriesEndOnTheStartVector) {
    TestCurve T = space_loop();
    std::vector<double> u = parameters(20);
    std::vector<Point> V(21);
    const Point t0 = tangent(T.get(), 0.0);
    Point V0{0, 0, 1};
    const double d = dot(V0, t0);
    V0 = Point{V0.x - d * t0.x, V0.y - d * t0.y, V0.z - d * t0.z};
    ASSERT_EQ(N_asccbv(T.get(), u.data(), 20, V.data(), V0), 0);
    EXPECT_EQ(V[20].x, V[0].x);
    EXPECT_EQ(V[20].y, V[0].y);
    EXPECT_EQ(V[20].z, V[0].z);
    expect_normal_units(T.get(), u, V.data(), 1);

    // The unit circle with a radial start vector comes back by itself:
    // the forward vectors stand, still radial.
    TestCurve C = kwtest::unit_circle();
    ASSERT_EQ(N_asccbv(C.get(), u.data(), 20, V.data(), Point{2, 0, 0}), 0);
    for (long i = 0; i <= 20; ++i) {
        const Point P = reference_point(C.get(), u[i]);
        EXPECT_NEAR(dot(V[i], P), 1.0, 1e-9) << i;
    }
}

TEST(SweepFramesTest, EdgeCasesAndFailures) {
    TestCurve T = planar_cubic();
    double u[] = {0.0};
    Point V[1];
    ASSERT_EQ(N_asccbv(T.get(), u, 0, V, Point{0, 3, 4}), 0);
    EXPECT_NEAR(V[0].y, 0.6, 1e-15);
    EXPECT_NEAR(V[0].z, 0.8, 1e-15);

    E_clrerr();
    EXPECT_EQ(N_asccbv(T.get(), u, 0, V, Point{0, 0, 0}), 1);
    kwtools::expect_error(17, "G_VECNIP");

    std::vector<double> w = parameters(4);
    std::vector<Point> W(5);
    w[3] = 1.5;
    E_clrerr();
    EXPECT_EQ(N_asccbv(T.get(), w.data(), 4, W.data(), Point{0, 0, 1}), 1);
    EXPECT_EQ(NERR.code, 6);

    w[3] = 0.75;
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_asccbv(T.get(), w.data(), 4, W.data(), Point{0, 0, 1}) == 1;
    });
}

}  // namespace
