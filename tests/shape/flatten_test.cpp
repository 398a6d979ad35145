// Flattening of curves and the crossing of a line with a planar curve: the
// flattened part lies on its target and the rest of the curve is where it
// was (checked with the independent evaluator); crossings lie on the line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestCurve;
using kwtools::Stack;

class FlattenTest : public ::testing::Test {
protected:
    // Clears the shared error record, so that a code read in a test was raised in that test.
    void SetUp() override { E_clrerr(); }
};

// The clamped cubic of the fixtures drawn in the xy plane (z marker).
TestCurve planar_cubic() {
    // The x coordinates are the indices 0 to 9, so x grows steadily along the curve and a vertical
    // line meets it at most once; the crossing tests rely on this.
    std::vector<ControlPoint> P;
    for (long i = 0; i <= 9; ++i)
        P.push_back(ControlPoint{static_cast<double>(i), std::sin(0.9 * i) + 0.1 * i * i,
                                 KW_ABSENT_Z, KW_ABSENT_W});
    return TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(9, 3));
}

// Counts strictly between a and b, with repeated knots counted separately. m is the index of the
// last knot, not the number of knots, hence the <= in the loop.
long count_between(const Curve *c, double a, double b) {
    long k = 0;
    for (long i = 0; i <= c->knt->m; ++i) k += (c->knt->U[i] > a && c->knt->U[i] < b);
    return k;
}
// Exact comparison works because a and b enter the knot vector as the very doubles the caller
// passed.
long count_equal(const Curve *c, double v) {
    long k = 0;
    for (long i = 0; i <= c->knt->m; ++i) k += c->knt->U[i] == v;
    return k;
}

// Flattens the part over [0.3, 0.6] onto the line y = 0.5 by moving control points along D, here
// the y direction. The curve is refined first so that enough control points act only inside the
// interval.
TEST_F(FlattenTest, RegionOntoALine) {
    TestCurve base = planar_cubic();
    const double a = 0.3, b = 0.6;
    Line line;
    G_makln2(&line, Point{0, 0.5, 0}, Point{1, 0, 0}, 0);
    const Point D{0, 1, 0};
    // A negative tolerance turns knot removal off, which lets the refined knots be counted
    // exactly. With 1e-6, superfluous knots are removed and the result may deviate by that much.
    for (double tol : {-1.0, 1e-6}) {
        SCOPED_TRACE(tol);
        Stack stack;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_shacfl(base.get(), a, b, 0, 3, 3, &line, nullptr, tol, D, 0, 1, 1, &out,
                           stack, stack),
                  0);
        kwtools::expect_markers_kept(base.get(), &out);
        if (tol < 0) {
            // Nothing removed: 10 halvings between a and b beside the two
            // original knots 3/7 and 4/7, and a and b triple.
            EXPECT_EQ(count_between(&out, a, b), 12);
            // Multiplicity 3 equals the degree, so the curve passes through a control point at a
            // and at b, and control points moved between them do not disturb the rest.
            EXPECT_EQ(count_equal(&out, a), 3);
            EXPECT_EQ(count_equal(&out, b), 3);
        } else {
            // Refinement inserts 10 halvings and three copies each of a and b, 16 knots and so 16
            // more control points. Staying below that shows that at least one was removed.
            EXPECT_LT(out.pol->n, base.get()->pol->n + 16);
        }
        // Between the knots where only moved control points act the curve
        // is on the line; outside [a, b] it is where it was.
        long ia = 0, ib = 0;
        // Finds the last knot not beyond a and the last not beyond b; with repeated knots these
        // are the final copies.
        for (long i = 0; i <= out.knt->m; ++i) {
            if (out.knt->U[i] <= a) ia = i;
            if (out.knt->U[i] <= b) ib = i;
        }
        // On the span from knot k a curve of degree p uses control points k - p to k. While a and
        // b are still knots, stepping p knots in from each side leaves just control points ia to
        // ib - p - 1, whose influence ends within [a, b].
        const double lo = out.knt->U[ia + out.p], hi = out.knt->U[ib - out.p];
        // Removal may leave few knots inside; an empty interval would let the sampling below pass
        // without testing anything, so the test stops here.
        ASSERT_LT(lo, hi);
        for (int s = 0; s <= 50; ++s) {
            const Point P = kwtools::reference_point(&out, lo + (hi - lo) * s / 50);
            EXPECT_NEAR(P.y, 0.5, std::max(tol, 1e-12)) << s;
        }
        EXPECT_LE(kwtools::curve_deviation(base.get(), &out, 0, a), std::max(tol, 1e-12));
        EXPECT_LE(kwtools::curve_deviation(base.get(), &out, b, 1), std::max(tol, 1e-12));
    }
}

TEST_F(FlattenTest, SideModeWithAPlane) {
    TestCurve base = kwtest::clamped_cubic(9);
    // The plane goes through the height of control point 4, so one point lies exactly on it and
    // the tie between the two sides is covered.
    const double c = base.points()[4].wz;
    Plane plane;
    G_makpln(&plane, Point{0, 0, c}, Point{0, 0, 1});
    for (short side : {1, 2}) {
        SCOPED_TRACE(side);
        Stack stack;
        Curve out;
        U_inicur(&out);
        // The range is the whole curve and refinement is off. D has length 2 but must act as a
        // direction: points land on the plane and do not overshoot.
        ASSERT_EQ(N_shacfl(base.get(), 0, 1, 0, 1, 1, nullptr, &plane, -1.0, Point{0, 0, 2}, 1,
                           side, 0, &out, stack, stack),
                  0);
        // Without refinement the control points correspond index by index, which the loop below
        // needs.
        ASSERT_EQ(out.pol->n, base.get()->pol->n);
        for (long i = 0; i <= out.pol->n; ++i) {
            const ControlPoint &P = base.points()[i];
            const ControlPoint &Q = out.pol->Pw[i];
            // Points at or above c belong to side 2. Only the chosen side is brought to height c,
            // and the rest must keep their exact coordinates.
            const short at = P.wz >= c ? 2 : 1;  // on the plane counts as side 2
            EXPECT_EQ(Q.wx, P.wx);
            EXPECT_EQ(Q.wy, P.wy);
            EXPECT_EQ(Q.wz, at == side ? c : P.wz) << i;
        }
    }
}

TEST_F(FlattenTest, RefusedCalls) {
    TestCurve planar = planar_cubic();
    TestCurve spatial = kwtest::clamped_cubic(9);
    Line line;
    G_makln2(&line, Point{0, 0.5, 0}, Point{1, 0, 0}, 0);
    Plane plane;
    G_makpln(&plane, Point{0, 0, 0}, Point{0, 0, 1});
    struct Case {
        const char *label;
        Curve *curve;
        double a, b;
        Line *line;
        Plane *plane;
        short mode, side, refine;
        // Code 14 stands for an unusable interval, 13 for a bad option or combination. A line
        // divides a plane into two sides but not space, so side mode refuses a 3-D curve with one.
        // In the last row only the knot 3/7 lies between 0.3 and 0.45, too little to work with
        // when refinement is off.
        long code;
    } cases[] = {
        {"a = b", planar.get(), 0.5, 0.5, &line, nullptr, 0, 1, 1, 14},
        {"past the end", planar.get(), 1.0, 2.0, &line, nullptr, 0, 1, 1, 14},
        {"mode", planar.get(), 0.2, 0.5, &line, nullptr, 2, 1, 1, 13},
        {"refine", planar.get(), 0.2, 0.5, &line, nullptr, 0, 1, 2, 13},
        {"side", planar.get(), 0.2, 0.5, &line, nullptr, 0, 3, 1, 13},
        {"line and plane", planar.get(), 0.2, 0.5, &line, &plane, 0, 1, 1, 13},
        {"3-D with a line in side mode", spatial.get(), 0.2, 0.5, &line, nullptr, 1, 1, 1, 13},
        {"too few unrefined", planar.get(), 0.3, 0.45, &line, nullptr, 0, 1, 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each row; otherwise a call that failed to report would pass on the code left
        // by the row before.
        E_clrerr();
        Stack stack;
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_shacfl(c.curve, c.a, c.b, 0, 3, 3, c.line, c.plane, 1e-6, Point{0, 1, 0},
                           c.mode, c.side, c.refine, &out, stack, stack),
                  1);
        kwtools::expect_error(c.code, "N_SHACFL");
    }
}

TEST_F(FlattenTest, HeapFailure) {
    TestCurve base = planar_cubic();
    Line line;
    G_makln2(&line, Point{0, 0.5, 0}, Point{1, 0, 0}, 0);
    // Declared outside the callbacks because the preparing one and the calling one share it. It is
    // initialised again before each run, so no pointer from a failed run is carried into the next.
    Curve out;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *) { U_inicur(&out); },
        [&](AllocationStack *stack) {
            return N_shacfl(base.get(), 0.3, 0.6, 0, 3, 3, &line, nullptr, 1e-6, Point{0, 1, 0},
                            0, 1, 1, &out, stack, stack);
        },
        [&](long k, short status) {
            // A refused scratch block of a basis-maximum search falls back
            // to neutral values and is no failure.
            if (status == 0) return;
            // Whichever request is refused, a failing call must report 15 and not some error that
            // follows from the missing block.
            EXPECT_EQ(NERR.code, 15) << k;
        });
}

// ---- crossings ------------------------------------------------------------

TEST_F(FlattenTest, LineCrossings) {
    TestCurve curve = planar_cubic();
    TestCurve spatial = kwtest::clamped_cubic(9);
    // The end point is evaluated with 2 as the last argument, as in the check at t = 1.0 below,
    // because no span begins at the last knot.
    const Point end = kwtools::reference_point(curve.get(), 1.0, 2);
    struct Case {
        const char *label;
        Point base, dir;
        // A vertical line at x = 4.3 crosses once as x grows from 0 to 9. The third line touches
        // the curve only at its end. The fourth misses: no control point is higher than 1 + 8.1 =
        // 9.1, far below 100.
        short found;
    } cases[] = {
        {"vertical line", {4.3, -10, 0}, {0, 1, 0}, 1},
        {"slanted line", {2.0, 0.0, 0}, {1, 1.5, 0}, 1},
        {"through the end", {end.x, end.y - 3, 0}, {0, 1, 0}, 1},
        {"missing", {0, 100, 0}, {1, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        E_clrerr();
        Line line;
        G_makln2(&line, c.base, c.dir, 0);
        Point Q{0, 0, 0};
        double t = -1.0;
        // Starts at -1, which is neither answer, so a routine that forgot to set it would be
        // caught.
        short found = -1;
        // A miss is a normal result: the status is 0 as well, and only found tells the two apart.
        // Q and t are examined only when a crossing was found.
        ASSERT_EQ(N_shalci(curve.get(), &line, 0, 1, 0, 1, 1e-9, &Q, &t, &found), 0);
        EXPECT_EQ(found, c.found);
        if (!found) continue;
        double d = 0.0;
        ASSERT_EQ(G_displn(line, Q, &d), 0);
        EXPECT_LT(d, 1e-8);
        // Q must agree with the curve at the returned t far more closely than with the line, whose
        // distance depends on the search tolerance of 1e-9.
        EXPECT_LT(kwtools::gap(Q, kwtools::reference_point(curve.get(), t, t == 1.0 ? 2 : 1)),
                  1e-12);
        if (std::string(c.label) == "through the end") {
            EXPECT_EQ(t, 1.0);
        }
    }
    Line line;
    G_makln2(&line, Point{4.3, -10, 0}, Point{0, 1, 0}, 0);
    Point Q;
    double t;
    short found;
    // A curve with a real z coordinate is refused even though the line itself is valid.
    EXPECT_EQ(N_shalci(spatial.get(), &line, 0, 1, 0, 1, 1e-9, &Q, &t, &found), 1);
    kwtools::expect_error(14, "N_SHALCI");
}

}  // namespace

namespace {

using kwtest::TestSurface;

// The square [0.3, 0.7] x [0.35, 0.75] of the parameter plane, closed.
std::vector<Point> square() {
    // The first corner is repeated at the end, so five entries describe four sides; the polyline
    // records built from them take the last index, 4.
    return {{0.3, 0.35, 0}, {0.7, 0.35, 0}, {0.7, 0.75, 0}, {0.3, 0.75, 0}, {0.3, 0.35, 0}};
}

TEST_F(FlattenTest, SurfaceRegionOntoAPlane) {
    TestSurface plain = kwtools::uneven_bicubic();
    TestSurface rational = kwtools::rational_bicubic();
    std::vector<Point> corners = square();
    PointPolyline region{static_cast<long>(corners.size()) - 1, corners.data()};
    Plane plane;
    G_makpln(&plane, Point{0, 0, 0.2}, Point{0, 0, 1});
    // Both kinds of surface go through the same checks, since on the rational one a moved point
    // needs its coordinates multiplied by its weight.
    for (Surface *s : {plain.get(), rational.get()}) {
        for (double tol : {-1.0, 1e-6}) {
            SCOPED_TRACE(tol);
            Stack stack;
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_shasfl(s, &region, 0, 0, 3, 3, 2, 2, &plane, tol, Point{0, 0, 1}, 0, 1, 1,
                               &out, stack, stack),
                      0);
            const double e = std::max(tol, 1e-12);
            // Outside the polygon's box the surface is where it was.
            EXPECT_LE(kwtools::surface_deviation(s, &out, 0, 0.3, 0, 1), e);
            EXPECT_LE(kwtools::surface_deviation(s, &out, 0.7, 1, 0, 1), e);
            EXPECT_LE(kwtools::surface_deviation(s, &out, 0, 1, 0, 0.35), e);
            EXPECT_LE(kwtools::surface_deviation(s, &out, 0, 1, 0.75, 1), e);
            // Well inside, the surface lies on the plane.
            EXPECT_NEAR(kwtools::reference_point(&out, 0.5, 0.55).z, 0.2, e);
            // The count below looks at single control points, which knot removal may replace, so
            // it is made only when removal is off.
            if (tol > 0) continue;
            // Moved control points are on the plane with their weights; a
            // weight of the input reappears for every moved one.
            long moved = 0;
            for (long i = 0; i <= out.net->n; ++i)
                for (long j = 0; j <= out.net->m; ++j) {
                    const ControlPoint &Q = out.net->Pw[i][j];
                    // Stored coordinates carry the weight, so the height is wz / w; the marker of
                    // a non-rational surface is read as 1.
                    const double w = Q.w == KW_ABSENT_W ? 1.0 : Q.w;
                    if (std::fabs(Q.wz / w - 0.2) < 1e-14) ++moved;
                    // No control point may gain or lose the marker: a net with both kinds could
                    // not be read as either rational or non-rational.
                    EXPECT_EQ(Q.w == KW_ABSENT_W, s->net->Pw[0][0].w == KW_ABSENT_W);
                }
            EXPECT_GT(moved, 4);
        }
    }
}

TEST_F(FlattenTest, SurfaceRefusals) {
    TestSurface base = kwtools::uneven_bicubic();
    // The polygon starts at u = 1.2, beyond the surface's range, which ends at 1, so its box and
    // the surface have nothing in common.
    std::vector<Point> outside = {{1.2, 0.2, 0}, {1.5, 0.2, 0}, {1.5, 0.6, 0}, {1.2, 0.2, 0}};
    std::vector<Point> corners = square();
    PointPolyline far{3, outside.data()};
    PointPolyline region{4, corners.data()};
    Plane plane;
    G_makpln(&plane, Point{0, 0, 0.2}, Point{0, 0, 1});
    struct Case {
        const char *label;
        PointPolyline *poly;
        short mode, side, refine;
        // The polygon fault gives 14 and the option faults 13, as for curves. Side 0 is tried here
        // and side 3 in the curve table, which covers both ends of the valid 1 and 2.
        long code;
    } cases[] = {{"box outside", &far, 0, 1, 1, 14},
                 {"mode", &region, 2, 1, 1, 13},
                 {"side", &region, 0, 0, 1, 13},
                 {"refine", &region, 0, 1, 3, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        E_clrerr();
        Stack stack;
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_shasfl(base.get(), c.poly, 0, 0, 3, 3, 2, 2, &plane, 1e-6, Point{0, 0, 1},
                           c.mode, c.side, c.refine, &out, stack, stack),
                  1);
        kwtools::expect_error(c.code, "N_SHASFL");
    }
}

TEST_F(FlattenTest, SurfaceHeapFailure) {
    TestSurface base = kwtools::rational_bicubic();
    std::vector<Point> corners = square();
    PointPolyline region{4, corners.data()};
    Plane plane;
    G_makpln(&plane, Point{0, 0, 0.2}, Point{0, 0, 1});
    Surface out;
    // Same scheme as for the curve: prepare the output, make the call, judge the status. The
    // rational surface is used, so the handling of weights is included in the runs.
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *) { U_inisur(&out); },
        [&](AllocationStack *stack) {
            return N_shasfl(base.get(), &region, 0, 0, 3, 3, 2, 2, &plane, 1e-6, Point{0, 0, 1},
                            0, 1, 1, &out, stack, stack);
        },
        [&](long k, short status) {
            if (status == 0) return;  // a basis-maximum search fell back
            EXPECT_EQ(NERR.code, 15) << k;
        });
}

}  // namespace
