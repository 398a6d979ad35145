// Recognition of lines and circular arcs with their data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

struct Shape {
    short status = -1;
    short type = -1;
    Point P1{}, P2{}, P3{}, P4{};
    double radius = 0.0, sweep = 0.0;
};

Shape recognise(Curve *c, double tol) {
    Shape s;
    s.status = N_curtyp(c, tol, &s.P1, &s.P2, &s.P3, &s.P4, &s.radius, &s.sweep, &s.type);
    return s;
}

class CurveShape : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

TEST_F(CurveShape, Lines) {
    struct Case {
        std::vector<Point> points;
        short p;
        short type;
    };
    const std::vector<Case> cases = {
        {{{1, 2, 3}, {4, 6, 3}}, 1, KW_SHAPE_LINE},
        {{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 1, KW_SHAPE_LINE},
        {{{0, 0, 0}, {4, 4, 4}, {3, 3, 3}}, 1, KW_SHAPE_NONE},  // middle point beyond the end
        {{{0, 0, 0}, {1, 0, 0}, {2.5, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 3, KW_SHAPE_LINE},
        {{{0, 0, 0}, {1, 0, 0}, {2, 1e-3, 0}, {3, 0, 0}, {4, 0, 0}}, 3, KW_SHAPE_NONE},
    };
    for (const Case &k : cases) {
        TestCurve c = plain_curve(k.points, k.p);
        const Shape s = recognise(c.get(), 1e-6);
        EXPECT_EQ(s.status, 0);
        ASSERT_EQ(s.type, k.type) << k.points.size();
        if (k.type == KW_SHAPE_LINE) {
            expect_point_eq(s.P1, k.points.front());
            expect_point_eq(s.P2, sub(k.points.back(), k.points.front()));
        }
    }
    // The bent line is a line again within a tolerance that covers the bend.
    TestCurve bent = plain_curve(cases[4].points, 3);
    EXPECT_EQ(recognise(bent.get(), 1e-3).type, KW_SHAPE_LINE);
}

TEST_F(CurveShape, ClosedPolylineIsNeither) {
    // Coincident ends skip the line test; degree 1 has no curvature, and
    // that failure is not reported.
    TestCurve c = plain_curve({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 1);
    const Shape s = recognise(c.get(), 1e-6);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.type, KW_SHAPE_NONE);
    EXPECT_EQ(NERR.code, 0);
}

TEST_F(CurveShape, Circles) {
    const Point centre{1, -2, 0.5};
    struct Case {
        int quarters;
        double sweep;
    };
    for (const Case &k : {Case{4, 360}, Case{1, 90}, Case{2, 180}, Case{3, 270}}) {
        TestCurve c = circle_arc(k.quarters, 2.0, centre);
        const Shape s = recognise(c.get(), 1e-7);
        ASSERT_EQ(s.status, 0);
        ASSERT_EQ(s.type, KW_SHAPE_CIRCLE) << k.quarters;
        expect_point_near(s.P1, centre, 1e-12);
        expect_point_near(s.P2, Point{0, 0, 1}, 1e-12);
        expect_point_near(s.P3, Point{1, 0, 0}, 1e-12);
        expect_point_near(s.P4, Point{0, 1, 0}, 1e-12);
        EXPECT_NEAR(s.radius, 2.0, 1e-12);
        EXPECT_NEAR(s.sweep, k.sweep, 1e-9);
    }
}

TEST_F(CurveShape, ReversedArcNegatesTheAxis) {
    TestCurve c = circle_arc(1, 1.0);
    std::reverse(c.points().begin(), c.points().end());
    const Shape s = recognise(c.get(), 1e-7);
    ASSERT_EQ(s.type, KW_SHAPE_CIRCLE);
    expect_point_near(s.P2, Point{0, 0, -1}, 1e-12);
    expect_point_near(s.P3, Point{0, 1, 0}, 1e-12);
    EXPECT_NEAR(s.sweep, 90.0, 1e-9);
}

TEST_F(CurveShape, NotCircles) {
    // An ellipse: the circle with y scaled by 1.5; the error state stays.
    TestCurve ellipse = full_circle(1.0);
    for (auto &P : ellipse.points()) P.wy *= 1.5;
    E_seterr(7, "MARK");
    Shape s = recognise(ellipse.get(), 1e-6);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.type, KW_SHAPE_NONE);
    expect_error(7, "MARK");

    // A straight piece between two arcs: zero curvature there.
    const double c = std::sqrt(0.5);
    TestCurve mixed(
        {weighted_point(1, 0, 0, 1), weighted_point(1, 1, 0, c), weighted_point(0, 1, 0, 1),
         weighted_point(-1, 1, 0, 1), weighted_point(-2, 1, 0, 1)},
        2, {0, 0, 0, 0.4, 0.4, 1, 1, 1});
    E_clrerr();
    s = recognise(mixed.get(), 1e-6);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.type, KW_SHAPE_NONE);
    EXPECT_EQ(NERR.code, 0);

    // A planar-looking helix piece: equal radii are not enough, the samples
    // must lie in one plane.
    TestCurve lifted = full_circle(1.0);
    for (size_t i = 0; i < lifted.points().size(); ++i) {
        ControlPoint &P = lifted.points()[i];
        P.wz = P.w * 0.01 * static_cast<double>(i);
    }
    s = recognise(lifted.get(), 1e-6);
    EXPECT_EQ(s.type, KW_SHAPE_NONE);
}

TEST_F(CurveShape, ToleranceThatIsNotANumberIsRefused) {
    // A curved planar cubic: neither a line nor a circle at any tolerance that
    // is a number; every comparison with NaN is false, so NaN is refused.
    std::vector<Point> P;
    for (int i = 0; i <= 6; ++i)
        P.push_back(Point{double(i), std::sin(0.9 * i) + 0.1 * i * i, 0.0});
    TestCurve cubic = plain_curve_knots(P, 3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
    for (double tol : {1e-7, -1.0}) {
        Shape s = recognise(cubic.get(), tol);
        EXPECT_EQ(s.status, 0) << tol;
        EXPECT_EQ(s.type, KW_SHAPE_NONE) << tol;
    }
    Shape s = recognise(cubic.get(), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.status, 1);
    expect_error(14, "N_CURTYP");
}

TEST_F(CurveShape, CurvatureThatFailsKeepsTheCallersErrorState) {
    // A cubic whose second piece collapses to a point (3, 0): no curvature
    // there, so "neither" without touching the preset error state.
    TestCurve collapsed = plain_curve_knots(
        {Point{0, 0, 0}, Point{1, 1, 0}, Point{2, 1, 0}, Point{3, 0, 0}, Point{3, 0, 0},
         Point{3, 0, 0}, Point{3, 0, 0}},
        3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    E_seterr(99, "PRESET");
    Shape s = recognise(collapsed.get(), 1e-6);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.type, KW_SHAPE_NONE);
    expect_error(99, "PRESET");
}

TEST_F(CurveShape, AllocationFailure) {
    TestCurve c = full_circle(1.0);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        const Shape s = recognise(c.get(), 1e-7);
        if (s.status == 1) {
            EXPECT_EQ(s.type, KW_SHAPE_NONE);
        }
        return s.status == 1;
    });
}

}  // namespace
