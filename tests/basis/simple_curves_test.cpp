// Segments, point curves and the extreme weights and distances of a
// curve's control points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/elementary_fixtures.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwelem::point_at;
using kwelem::Stack;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::TestCurve;
using kwtest::weighted_point;

// Stored m is the highest knot index, so a vector of seven knots has m = 6. The ASSERT leaves this
// helper when the lengths differ, which keeps the loop from reading past U; the calling test still
// carries on.
void expect_knots(const Curve &c, const std::vector<double> &want) {
    ASSERT_EQ(c.knt->m, static_cast<long>(want.size()) - 1);
    for (size_t e = 0; e < want.size(); ++e) EXPECT_NEAR(c.knt->U[e], want[e], 1e-15) << e;
}

TEST(SimpleCurve, SegmentsFromAPointAndADirectionOrTwoPoints) {
    Stack stack;
    Curve line = kwelem::empty_curve();
    ASSERT_EQ(N_curlin(Point{0, 0, 0}, Point{1, 2, 3}, &line, stack.get()), 0);
    EXPECT_EQ(line.p, 1);
    EXPECT_EQ(line.pol->n, 1);
    // Degree 1 with control points 0..1 needs m = n + p + 1 = 3, so four knots, each end repeated
    // p + 1 = 2 times.
    expect_knots(line, {0, 0, 1, 1});
    EXPECT_EQ(line.pol->Pw[0].w, KW_ABSENT_W);
    EXPECT_EQ(line.pol->Pw[1].w, KW_ABSENT_W);
    EXPECT_EQ(line.pol->Pw[1].wz, 3.0);
    expect_point_near(point_at(&line, 0.5), Point{0.5, 1, 1.5}, 1e-15);
    Curve chord = kwelem::empty_curve();
    ASSERT_EQ(N_curln2(Point{1, -1, 2}, Point{3, 3, 0}, &chord, stack.get()), 0);
    // The expected point is P + u (Q - P) with Q - P = (2, 4, -2); u = 0.25 gives (1.5, 0, 1.5).
    for (double u : {0.0, 0.25, 1.0})
        expect_point_near(point_at(&chord, u), Point{1 + 2 * u, -1 + 4 * u, 2 - 2 * u}, 1e-15);
    // A pre-allocated record is reused when it is large enough.
    ASSERT_EQ(N_curln2(Point{0, 0, 0}, Point{1, 1, 1}, &line, stack.get()), 0);
    expect_point_near(point_at(&line, 1.0), Point{1, 1, 1}, 0.0);
    Curve small = kwelem::empty_curve();
    // The arguments are highest indices: n = 0 leaves room for one control point where a segment
    // needs two, while the four knots would fit. The refusal therefore comes from the control
    // points alone.
    ASSERT_EQ(U_getcur(&small, 0, 1, 3, stack.get()), 0);
    EXPECT_EQ(N_curlin(Point{0, 0, 0}, Point{1, 0, 0}, &small, stack.get()), 1);
    expect_error(9, "N_CURLIN");
    EXPECT_EQ(N_curln2(Point{0, 0, 0}, Point{1, 0, 0}, &small, stack.get()), 1);
    expect_error(9, "N_CURLN2");
    // Each run starts from a fresh empty curve, so the call has to allocate and cannot reuse a
    // record from an earlier run.
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        Curve c = kwelem::empty_curve();
        return N_curlin(Point{0, 0, 0}, Point{1, 0, 0}, &c, s) == 1;
    });
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        Curve c = kwelem::empty_curve();
        return N_curln2(Point{0, 0, 0}, Point{1, 0, 0}, &c, s) == 1;
    });
}

// With all control points equal, the basis functions' sum of 1 gives back that point at any
// parameter, whatever the knots.
TEST(SimpleCurve, PointCurves) {
    Stack stack;
    const Point at{2, -1, 0.5};
    Curve c = kwelem::empty_curve();
    ASSERT_EQ(N_curpoi(at, 3, 2, &c, stack.get()), 0);
    // Here m = 3 + 2 + 1 = 6, and the n - p = 1 interior knot falls at 1/2. For n = 7 and p = 3
    // below, four interior knots fall at multiples of 1/5.
    expect_knots(c, {0, 0, 0, 0.5, 1, 1, 1});
    for (long i = 0; i <= 3; ++i) EXPECT_EQ(c.pol->Pw[i].w, KW_ABSENT_W);
    for (double u : {0.0, 0.3, 0.5, 0.99}) expect_point_near(point_at(&c, u), at, 1e-15);
    Curve c7 = kwelem::empty_curve();
    ASSERT_EQ(N_curpoi(at, 7, 3, &c7, stack.get()), 0);
    expect_knots(c7, {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1});
    // Degree 0 is allowed.
    Curve c0 = kwelem::empty_curve();
    ASSERT_EQ(N_curpoi(at, 2, 0, &c0, stack.get()), 0);
    expect_knots(c0, {0, 1.0 / 3.0, 2.0 / 3.0, 1});
    // {1, 2} has fewer than p + 1 control points and {3, -1} a negative degree. {30, 29} does
    // satisfy n >= p, so it is refused for its size.
    const struct {
        long n;
        short p;
    } bad[] = {{1, 2}, {30, 29}, {3, -1}};
    for (const auto &b : bad) {
        Curve out = kwelem::empty_curve();
        EXPECT_EQ(N_curpoi(at, b.n, b.p, &out, stack.get()), 1);
        expect_error(14, "N_CURPOI");
        EXPECT_EQ(out.pol, nullptr);
    }
    Curve small = kwelem::empty_curve();
    // Seven knots are enough for n = 3, p = 2, but n = 2 holds only three of the four control
    // points.
    ASSERT_EQ(U_getcur(&small, 2, 2, 6, stack.get()), 0);
    EXPECT_EQ(N_curpoi(at, 3, 2, &small, stack.get()), 1);
    expect_error(9, "N_CURPOI");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve out = kwelem::empty_curve();
        return N_curpoi(at, 5, 3, &out, s) == 1;
    });
}

TEST(SimpleCurve, ExtremeWeightsAndDistances) {
    TestCurve rational({weighted_point(3, 4, 0, 0.5), weighted_point(0, 0, 1, 2.0),
                        weighted_point(0, 0, 5, 0.25), weighted_point(1, 1, 1, 1.0)},
                       3, {0, 0, 0, 0, 1, 1, 1, 1});
    double wmin, wmax, dmin, dmax;
    N_curmwp(rational.get(), &wmin, &wmax, &dmin, &dmax);
    EXPECT_EQ(wmin, 0.25);
    EXPECT_EQ(wmax, 2.0);
    // Distances are measured from the origin after division by the weight: 5, 1, 5 and sqrt(3).
    // Undivided coordinates would give 2.5, 2, 1.25 and sqrt(3), so the minimum would be 1.25
    // instead of 1.
    EXPECT_NEAR(dmin, 1.0, 1e-15);
    EXPECT_NEAR(dmax, 5.0, 1e-15);
    auto plain = kwtest::clamped_cubic(5);
    N_curmwp(plain.get(), &wmin, &wmax, &dmin, &dmax);
    // A non-rational curve has no weights to compare, so both results carry the absent marker. Its
    // stored coordinates are already Euclidean, which is why the loop below does not divide.
    EXPECT_EQ(wmin, KW_ABSENT_W);
    EXPECT_EQ(wmax, KW_ABSENT_W);
    double low = 1e300, high = 0;
    for (const ControlPoint &P : plain.points()) {
        const double d = std::sqrt(P.wx * P.wx + P.wy * P.wy + P.wz * P.wz);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    EXPECT_NEAR(dmin, low, 1e-15);
    EXPECT_NEAR(dmax, high, 1e-14);
    // The distances are written last.
    double shared = 0.0, other = 0.0;
    // Each variable receives one weight and one distance. Were the weights written last, shared
    // would end as 2.0 and other as 0.25.
    N_curmwp(rational.get(), &other, &shared, &shared, &other);
    EXPECT_NEAR(shared, 1.0, 1e-15);
    EXPECT_NEAR(other, 5.0, 1e-15);
}

}  // namespace
