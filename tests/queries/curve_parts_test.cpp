// Degenerate spans and strips, straight and curved runs, and tangent
// breaks: curves built so that the answer is known from their control
// points (repeated points collapse a span, collinear points make it
// straight, a double knot at a turning polygon makes a corner).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

using Rows = std::vector<std::vector<double>>;

Rows rows_of(double **intervals, long last) {
    Rows r;
    for (long i = 0; i <= last; ++i) r.push_back({intervals[i][0], intervals[i][1]});
    return r;
}

class CurveParts : public GeometryTest {};

// A degree-1 polyline along x through the given abscissae, knots 0, 0, 1,
// 2, ..., n-1, n-1: span [i-1, i] runs from x[i-1] to x[i].
TestCurve polyline_x(const std::vector<double> &x) {
    std::vector<Point> P;
    for (double v : x) P.push_back(Point{v, 0.5 * v, 0.0});
    std::vector<double> U = {0.0};
    for (size_t i = 0; i < x.size(); ++i) U.push_back(static_cast<double>(i));
    U.push_back(static_cast<double>(x.size() - 1));
    return plain_curve_knots(P, 1, U);
}

TEST_F(CurveParts, DegenerateSpansAreTheSpansThatDoNotMove) {
    struct Case {
        std::vector<double> x;
        double tol;
        Rows expected;
    };
    const double a = 1e-4;
    // The spans [1, 2] and [2, 3] stand still (zero length) or move by a
    // each (|P - Q| = a sqrt(1.25) along the line x, y = x / 2).
    const double step = a * std::sqrt(1.25);
    const std::vector<Case> cases = {
        {{0, 1, 2, 3, 4}, 1e-3, {}},
        {{0, 1, 1, 1, 2}, 1e-3, {{1, 2}, {2, 3}}},  // zero lengths never merge
        {{0, 1, 1 + a, 1 + 2 * a, 2}, 1e-3, {{1, 3}}},
        {{0, 1, 1 + a, 1 + 2 * a, 2}, 1.5 * step, {{1, 2}, {2, 3}}},
        {{0, 1, 1 + a, 1 + 2 * a, 2}, 0.5 * step, {}},
        {{3, 3, 3 + a, 4, 5}, 1e-3, {{0, 1}, {1, 2}}},  // a zero span absorbs nothing
    };
    for (const Case &c : cases) {
        TestCurve curve = polyline_x(c.x);
        double **intervals = nullptr;
        long last = 99;
        ASSERT_EQ(N_curgds(curve.get(), c.tol, &intervals, &last, &stack), 0);
        EXPECT_EQ(last, static_cast<long>(c.expected.size()) - 1);
        if (last >= 0) {
            EXPECT_EQ(rows_of(intervals, last), c.expected);
        }
    }
}

TEST_F(CurveParts, SingleSpanCurves) {
    // A closed Bezier loop: its ends meet but its middle lies away.
    TestCurve loop = plain_curve({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}}, 3);
    double **intervals = nullptr;
    long last = 99;
    ASSERT_EQ(N_curgds(loop.get(), 1e-3, &intervals, &last, &stack), 0);
    EXPECT_EQ(last, -1);
    // A Bezier curve collapsed to one point is one degenerate interval.
    TestCurve dot = plain_curve({{2, 1, 0}, {2, 1, 0}, {2, 1, 0}}, 2, 0.5, 2.0);
    ASSERT_EQ(N_curgds(dot.get(), 1e-3, &intervals, &last, &stack), 0);
    ASSERT_EQ(last, 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0.5, 2.0}}));
}

TEST_F(CurveParts, DegenerateSpansRefuseBadCurvesAndExhaustedHeaps) {
    TestCurve bad = polyline_x({0, 1, 2});
    bad.get()->pol->n = 5;
    double **intervals = nullptr;
    long last = 99;
    EXPECT_EQ(N_curgds(bad.get(), 1e-3, &intervals, &last, &stack), 1);
    expect_error(KW_ERR_CURVE_DEF, "N_CURGDS");
    EXPECT_EQ(last, 99);

    TestCurve curve = polyline_x({0, 1, 1 + 1e-4, 1 + 2e-4, 1 + 3e-4, 2, 2, 3});
    const long points = for_each_heap_failure([&](AllocationStack *s) {
        long got = 99;
        const bool failed = N_curgds(curve.get(), 1.5e-4, &intervals, &got, s) == 1;
        if (failed) {
            EXPECT_EQ(got, 99);  // nothing written on failure
        }
        return failed;
    });
    EXPECT_GT(points, 1);
}

// A surface of degree 2 along u (knots 0,0,0,1/2,1,1,1) and 1 along v
// (knots 0,0,1/2,1,1). With `collapse`, rows 0..2 hold one point per
// column, so the u span [0, 1/2] collapses on every iso-curve along u.
TestSurface strip_surface(bool collapse) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j) {
            const double x = collapse && i <= 2 ? 0.0 : i;
            row.push_back(plain_point(x, j + 0.2 * x * x, 0.1 * x * j));
        }
        rows.push_back(row);
    }
    return TestSurface(std::move(rows), 2, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0.5, 1, 1});
}

// The same surface with u and v exchanged.
TestSurface transposed(TestSurface &s) {
    std::vector<std::vector<ControlPoint>> rows(s.rows()[0].size());
    for (auto &row : s.rows())
        for (size_t j = 0; j < row.size(); ++j) rows[j].push_back(row[j]);
    return TestSurface(std::move(rows), 1, 2, {0, 0, 0.5, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1});
}

TEST_F(CurveParts, DegenerateStripsAcrossTheWholeSurface) {
    TestSurface strip = strip_surface(true);
    double **uI = nullptr, **vI = nullptr;
    long uLast = 99, vLast = 99;
    ASSERT_EQ(N_surgdp(strip.get(), 1e-6, KW_DIR_UV, &uI, &uLast, &vI, &vLast, &stack), 0);
    ASSERT_EQ(uLast, 0);
    EXPECT_EQ(rows_of(uI, uLast), (Rows{{0.0, 0.5}}));
    EXPECT_EQ(vLast, -1);

    // The same strip seen as a v strip of the transposed surface.
    TestSurface turned = transposed(strip);
    ASSERT_EQ(N_surgdp(turned.get(), 1e-6, KW_DIR_V, &uI, &uLast, &vI, &vLast, &stack), 0);
    EXPECT_EQ(uLast, -1);
    ASSERT_EQ(vLast, 0);
    EXPECT_EQ(rows_of(vI, vLast), (Rows{{0.0, 0.5}}));

    // No strip on the plain surface; an unknown direction computes nothing.
    TestSurface plain = strip_surface(false);
    ASSERT_EQ(N_surgdp(plain.get(), 1e-6, KW_DIR_UV, &uI, &uLast, &vI, &vLast, &stack), 0);
    EXPECT_EQ(uLast, -1);
    EXPECT_EQ(vLast, -1);
    uLast = vLast = 99;
    ASSERT_EQ(N_surgdp(strip.get(), 1e-6, 0, &uI, &uLast, &vI, &vLast, &stack), 0);
    EXPECT_EQ(uLast, -1);
    EXPECT_EQ(vLast, -1);
}

TEST_F(CurveParts, APoleIsNoStrip) {
    // Column 0 collapses to the apex: the boundary iso-curve along u at
    // v = 0 is one point (every u span a candidate), but the iso-curves
    // inside are not degenerate anywhere.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i)
        rows.push_back({plain_point(0, 0, 1), plain_point(std::cos(i), std::sin(i), 0)});
    TestSurface cone(std::move(rows), 2, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 1, 1});
    double **uI = nullptr, **vI = nullptr;
    long uLast = 99, vLast = 99;
    ASSERT_EQ(N_surgdp(cone.get(), 1e-6, KW_DIR_UV, &uI, &uLast, &vI, &vLast, &stack), 0);
    EXPECT_EQ(uLast, -1);
    EXPECT_EQ(vLast, -1);
}

TEST_F(CurveParts, DegenerateStripsFailCleanly) {
    TestSurface strip = strip_surface(true);
    double **uI = nullptr, **vI = nullptr;
    const long points = for_each_heap_failure([&](AllocationStack *s) {
        long uLast = 99, vLast = 99;
        return N_surgdp(strip.get(), 1e-6, KW_DIR_UV, &uI, &uLast, &vI, &vLast, s) == 1;
    });
    EXPECT_GT(points, 3);
}

// Line, quarter circle, line as one rational quadratic with C^0 joints:
// x = 1 from y = -1 to 0, the unit arc to (0, 1), then y = 1 to x = -1.
TestCurve line_arc_line() {
    const double c = std::sqrt(0.5);
    return TestCurve({weighted_point(1, -1, 0, 1), weighted_point(1, -0.5, 0, 1),
                      weighted_point(1, 0, 0, 1), weighted_point(1, 1, 0, c),
                      weighted_point(0, 1, 0, 1), weighted_point(-0.5, 1, 0, 1),
                      weighted_point(-1, 1, 0, 1)},
                     2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3});
}

TEST_F(CurveParts, StraightAndCurvedRuns) {
    struct Case {
        const char *what;
        TestCurve curve;
        Rows expected;
        std::vector<short> flags;
    };
    Case cases[] = {
        {"line-arc-line", line_arc_line(), {{0, 1}, {1, 2}, {2, 3}}, {1, 0, 1}},
        // Collinear points unevenly spaced over three spans: one straight run.
        {"straight cubic",
         plain_curve({{0, 0, 0}, {0.5, 1, 1.5}, {0.6, 1.2, 1.8}, {2, 4, 6}, {2.2, 4.4, 6.6},
                      {3, 6, 9}},
                     3, 0, 3),
         {{0, 3}},
         {1}},
        // Two straight spans meeting at a right angle: each straight, the
        // two together not.
        {"corner",
         plain_curve_knots({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}}, 2,
                           {0, 0, 0, 1, 1, 2, 2, 2}),
         {{0, 1}, {1, 2}},
         {1, 1}},
        // A parabola continued by a straight span and another parabola.
        {"curved-straight-curved",
         plain_curve_knots({{0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}},
                           2, {0, 0, 0, 1, 1, 2, 3, 3, 3}),
         {{0, 1}, {1, 2}, {2, 3}},
         {0, 1, 0}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        double **intervals = nullptr;
        short *flags = nullptr;
        long last = 99;
        ASSERT_EQ(N_curglc(c.curve.get(), 1e-9, &intervals, &flags, &last, &stack), 0);
        ASSERT_EQ(last, static_cast<long>(c.expected.size()) - 1);
        EXPECT_EQ(rows_of(intervals, last), c.expected);
        EXPECT_EQ(std::vector<short>(flags, flags + last + 1), c.flags);
    }
    // The arc of line-arc-line has no degenerate span either.
    TestCurve lal = line_arc_line();
    double **intervals = nullptr;
    long last = 99;
    ASSERT_EQ(N_curgds(lal.get(), 1e-6, &intervals, &last, &stack), 0);
    EXPECT_EQ(last, -1);
}

TEST_F(CurveParts, LineArcLineWithACollapsedSpan) {
    // The end of the arc repeated: the span [2, 3] stands still. It is the
    // one degenerate part, and it joins the straight run that follows.
    const double c = std::sqrt(0.5);
    TestCurve curve({weighted_point(1, -1, 0, 1), weighted_point(1, -0.5, 0, 1),
                     weighted_point(1, 0, 0, 1), weighted_point(1, 1, 0, c),
                     weighted_point(0, 1, 0, 1), weighted_point(0, 1, 0, 1),
                     weighted_point(0, 1, 0, 1), weighted_point(-0.5, 1, 0, 1),
                     weighted_point(-1, 1, 0, 1)},
                    2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    double **intervals = nullptr;
    long last = 99;
    ASSERT_EQ(N_curgds(curve.get(), 1e-6, &intervals, &last, &stack), 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{2, 3}}));
    short *flags = nullptr;
    ASSERT_EQ(N_curglc(curve.get(), 1e-9, &intervals, &flags, &last, &stack), 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0, 1}, {1, 2}, {2, 4}}));
    EXPECT_EQ(std::vector<short>(flags, flags + last + 1), (std::vector<short>{1, 0, 1}));
}

TEST_F(CurveParts, StraightRunsNeedDegreeTwoAndMemory) {
    TestCurve poly = polyline_x({0, 1, 2});
    double **intervals = nullptr;
    short *flags = nullptr;
    long last = 99;
    EXPECT_EQ(N_curglc(poly.get(), 1e-9, &intervals, &flags, &last, &stack), 1);
    expect_error(KW_ERR_DEGREE, "N_CURGLC");

    TestCurve lal = line_arc_line();
    const long points = for_each_heap_failure([&](AllocationStack *s) {
        return N_curglc(lal.get(), 1e-9, &intervals, &flags, &last, s) == 1;
    });
    EXPECT_GT(points, 3);
}

TEST_F(CurveParts, TangentBreaks) {
    double **intervals = nullptr;
    long last = 99;
    // A smooth curve: one piece over the whole domain.
    TestCurve smooth = clamped_cubic(7);
    ASSERT_EQ(N_curg1s(smooth.get(), 1.0, &intervals, &last, &stack), 0);
    ASSERT_EQ(last, 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0, 1}}));

    // A corner knot (legs turning by 90 degrees at a double knot) breaks;
    // a double knot where the polygon runs straight on does not.
    TestCurve corner = plain_curve_knots(
        {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}, 2,
        {0, 0, 0, 1, 1, 2, 2, 3, 3, 3});
    ASSERT_EQ(N_curg1s(corner.get(), 5.0, &intervals, &last, &stack), 0);
    ASSERT_EQ(last, 2);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0, 1}, {1, 2}, {2, 3}}));
    TestCurve straight_on = plain_curve_knots(
        {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 1, 0}}, 2,
        {0, 0, 0, 1, 1, 2, 2, 2});
    ASSERT_EQ(N_curg1s(straight_on.get(), 5.0, &intervals, &last, &stack), 0);
    EXPECT_EQ(last, 0);

    // A polyline: legs (1, 0), (1, 0.1), (1, 1.4) turn by 5.7 and 48.8
    // degrees at the knots 1 and 2.
    TestCurve poly =
        plain_curve_knots({{0, 0, 0}, {1, 0, 0}, {2, 0.1, 0}, {3, 1.5, 0}}, 1, {0, 0, 1, 2, 3, 3});
    ASSERT_EQ(N_curg1s(poly.get(), 10.0, &intervals, &last, &stack), 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0, 2}, {2, 3}}));
    ASSERT_EQ(N_curg1s(poly.get(), 5.0, &intervals, &last, &stack), 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0, 1}, {1, 2}, {2, 3}}));

    // A vanishing one-sided tangent counts as a break and leaves no error.
    TestCurve stop = plain_curve_knots({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 0}},
                                       2, {0, 0, 0, 1, 1, 2, 2, 2});
    ASSERT_EQ(N_curg1s(stop.get(), 45.0, &intervals, &last, &stack), 0);
    EXPECT_EQ(rows_of(intervals, last), (Rows{{0, 1}, {1, 2}}));
    EXPECT_EQ(NERR.code, 0);
}

TEST_F(CurveParts, TangentBreaksFailCleanly) {
    TestCurve poly =
        plain_curve_knots({{0, 0, 0}, {1, 0, 0}, {2, 0.1, 0}, {3, 1.5, 0}}, 1, {0, 0, 1, 2, 3, 3});
    double **intervals = nullptr;
    long last = 99;
    const long points = for_each_heap_failure([&](AllocationStack *s) {
        return N_curg1s(poly.get(), 10.0, &intervals, &last, s) == 1;
    });
    EXPECT_GE(points, 2);
    poly.get()->p = 2;
    EXPECT_EQ(N_curg1s(poly.get(), 10.0, &intervals, &last, &stack), 1);
    expect_error(KW_ERR_CURVE_DEF, "N_CURG1S");
}

}  // namespace
