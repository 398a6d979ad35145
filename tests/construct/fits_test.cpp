// Fits of lines, circles and planes to point clouds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class Fits : public ConstructTest {
protected:
    Surface fresh_surface() {
        Surface s;
        U_inisur(&s);
        return s;
    }
    // The two end points of a degree-1 curve.
    void expect_segment(Curve *c, const Point &A, const Point &B, double tol) {
        // A failed ASSERT leaves this helper only, and the calling test goes on; it keeps the
        // lines below from reading a curve of the wrong form.
        ASSERT_EQ(c->p, 1);
        ASSERT_EQ(c->pol->n, 1);
        const Point P = curve_at(c, 0), Q = curve_at(c, 1);
        // Either direction is accepted: the end P is paired with whichever of A and B is nearer,
        // and Q with the other. A test that cares about direction must check it itself.
        const bool forward = dist3(P, A) < dist3(P, B);
        expect_point_near(P, forward ? A : B, tol);
        expect_point_near(Q, forward ? B : A, tol);
    }
};

TEST_F(Fits, LineThroughCollinearPoints) {
    Curve c = fresh();
    double mean = -1, max = -1;
    Point two[2] = {{1, 2, 3}, {4, -2, 3}};
    // The count argument is the highest index, so two points are passed as 1.
    ASSERT_EQ(N_fitlin(two, 1, &c, &mean, &max, &stack), 0);
    expect_segment(&c, two[0], two[1], 1e-14);
    EXPECT_NEAR(mean, 0, 1e-15);
    EXPECT_NEAR(max, 0, 1e-15);
    // Shuffled points of one line: the segment joins the outermost two.
    const Point A{-1, 0.5, 2}, D{0.6, -0.8, 0.0};
    std::vector<Point> pts;
    // D has length 1 (0.36 + 0.64), so t is a distance along the line. The outermost values are -2
    // and 4.5, at indices 1 and 3, and the expected segment is 6.5 long.
    for (double t : {0.3, -2.0, 1.1, 4.5, 0.0, 2.2}) pts.push_back(add(A, scale(t, D)));
    Curve d = fresh();
    ASSERT_EQ(N_fitlin(pts.data(), 5, &d, &mean, &max, &stack), 0);
    expect_segment(&d, add(A, scale(-2.0, D)), add(A, scale(4.5, D)), 1e-13);
    EXPECT_NEAR(mean, 0, 1e-14);
    EXPECT_NEAR(max, 0, 1e-14);
    // The result runs along the fitted direction.
    Point base, dir;
    double m2, M2;
    ASSERT_EQ(G_lsqdln(pts.data(), 5, &base, &dir, &m2, &M2), 0);
    // expect_segment accepts both directions, so a segment running against dir is caught only by
    // this sign.
    EXPECT_GT(dot3(sub(curve_at(&d, 1), curve_at(&d, 0)), dir), 0);
}

TEST_F(Fits, LineErrors) {
    Curve c = fresh();
    // Distances are never negative, so -7 cannot be a computed result, and finding it afterwards
    // shows that the outputs were not written.
    double mean = -7, max = -7;
    Point one[1] = {{1, 2, 3}};
    EXPECT_EQ(N_fitlin(one, 0, &c, &mean, &max, &stack), 1);
    expect_error(14, "N_FITLIN");
    EXPECT_EQ(mean, -7);
    EXPECT_EQ(max, -7);
    // The curve is still empty after the refusal, which lets the next call use it again.
    EXPECT_EQ(c.p, -1);
    // Coincident points define no direction, so this fails with its own code, 17, although the
    // number of points is sufficient.
    Point same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    E_clrerr();
    EXPECT_EQ(N_fitlin(same, 2, &c, &mean, &max, &stack), 1);
    EXPECT_EQ(NERR.code, 17);
}

// A rectangle in a tilted plane: centre C, unit sides E1, E2, lengths a, b.
struct Rect {
    Point C{1, -1, 2};
    Point E1, E2, N;
    double a = 4, b = 1.5;
    Rect() {
        // Both vectors have length 3 before scaling (1 + 4 + 4 = 9) and their dot product is 2 + 2
        // - 4 = 0. E1, E2 and N are therefore orthonormal, and lengths along them are true
        // distances.
        E1 = scale(1.0 / 3.0, Point{1, 2, 2});
        E2 = scale(1.0 / 3.0, Point{2, 1, -2});
        N = cross3(E1, E2);
    }
    // s and t run from -1 to 1 across the rectangle and h is the height above its plane: at(1, 1)
    // is C + 2 E1 + 0.75 E2, a corner.
    Point at(double s, double t, double h = 0) const {
        return add(C, add(add(scale(s * a / 2, E1), scale(t * b / 2, E2)), scale(h, N)));
    }
};

TEST_F(Fits, PlaneRectangleOfPlanarPoints) {
    Rect R;
    // The corners must stay the first four entries, because the search below compares with pts[0]
    // to pts[3].
    std::vector<Point> pts = {R.at(-1, -1), R.at(1, -1), R.at(1, 1), R.at(-1, 1)};
    Random rng(3);
    // These points lie inside the rectangle, so the corners remain the extreme points and decide
    // its size.
    for (int k = 0; k < 20; ++k) pts.push_back(R.at(rng.uniform(-1, 1), rng.uniform(-1, 1)));
    Surface s = fresh_surface();
    double mean = -1, max = -1;
    ASSERT_EQ(N_fitpln(pts.data(), long(pts.size()) - 1, 1e-12, &s, &mean, &max, &stack), 0);
    EXPECT_NEAR(mean, 0, 1e-13);
    EXPECT_NEAR(max, 0, 1e-13);
    // The corners are the rectangle's corners, in some order.
    for (int c = 0; c < 4; ++c) {
        // c / 2 and c % 2 visit the 2 by 2 control net in the order (0,0), (0,1), (1,0), (1,1).
        const ControlPoint &P = s.net->Pw[c / 2][c % 2];
        const Point X{P.wx, P.wy, P.wz};
        double best = 1e9;
        for (int k = 0; k < 4; ++k) best = std::fmin(best, dist3(X, pts[k]));
        EXPECT_LT(best, 1e-6) << c;
    }
    // The patch normal points along the fitted normal.
    Point c0, normal;
    double m, M;
    ASSERT_EQ(G_lsqdpl(pts.data(), long(pts.size()) - 1, &c0, &normal, &m, &M), 0);
    const Point P00 = surface_at(&s, 0, 0);
    // The patch is flat, so the cross product of its two edges at the corner (0, 0) gives the
    // normal of the whole patch.
    const Point Su = sub(surface_at(&s, 1, 0), P00), Sv = sub(surface_at(&s, 0, 1), P00);
    EXPECT_GT(dot3(cross3(Su, Sv), normal), 0);
}

TEST_F(Fits, PlaneRectangleEnclosesProjections) {
    Rect R;
    Random rng(5);
    std::vector<Point> pts;
    for (int k = 0; k < 40; ++k)
        pts.push_back(R.at(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-0.05, 0.05)));
    Surface s = fresh_surface();
    double mean, max;
    ASSERT_EQ(N_fitpln(pts.data(), long(pts.size()) - 1, 1e-10, &s, &mean, &max, &stack), 0);
    // The points lie up to 0.05 off the plane, so a largest deviation of 0 would mean that it was
    // not measured.
    EXPECT_GT(max, 0);
    const Point O = surface_at(&s, 0, 0);
    const Point U = sub(surface_at(&s, 1, 0), O), V = sub(surface_at(&s, 0, 1), O);
    // The formulas for u and v below treat the edges separately, which is valid only if they are
    // perpendicular.
    EXPECT_NEAR(dot3(U, V), 0, 1e-9);
    for (const Point &P : pts) {
        // Dividing by the squared edge length gives 0 at O and 1 at the far side, so a point
        // halfway along U has u = 0.5. The height above the patch drops out, as it is
        // perpendicular to both edges.
        const double u = dot3(sub(P, O), U) / dot3(U, U), v = dot3(sub(P, O), V) / dot3(V, V);
        EXPECT_GE(u, -1e-9);
        EXPECT_LE(u, 1 + 1e-9);
        EXPECT_GE(v, -1e-9);
        EXPECT_LE(v, 1 + 1e-9);
    }
    E_clrerr();
    double m0 = -3;
    // An index of 1 means two points, too few to fix a plane.
    EXPECT_EQ(N_fitpln(pts.data(), 1, 1e-10, &s, &m0, &max, &stack), 1);
    expect_error(14, "N_FITPLN");
    EXPECT_EQ(m0, -3);
}

// Points at the given angles (degrees) on the circle about (cx, cy) in the
// plane z = 0.
std::vector<Point> circle_points(double cx, double cy, double r, std::vector<double> angles) {
    // The points keep the order of the angles, and the tests rely on this when they name an
    // expected end by its index.
    std::vector<Point> pts;
    for (double t : angles) pts.push_back(Point{cx + r * std::cos(rad(t)), cy + r * std::sin(rad(t)), 0});
    return pts;
}

TEST_F(Fits, LineOrCircle) {
    Curve c = fresh();
    short kind = 0;
    double mean = -1, max = -1;
    Point line[3] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}};
    // In both modes collinear points must come back as kind 1, a line; kind 2 stands for a circle
    // or an arc.
    for (short mode : {2, 3}) {
        ASSERT_EQ(N_fitbca(line, 2, 1e-6, mode, 1, 2, &c, &kind, &mean, &max, &stack), 0);
        EXPECT_EQ(kind, 1);
        expect_segment(&c, line[0], line[2], 1e-14);
    }
    // Less than half a circle, span 1: the arc from the first to the last.
    std::vector<Point> arc = circle_points(2, -1, 3, {40, 75, 10, 120, 95});
    Curve d = fresh();
    ASSERT_EQ(N_fitbca(arc.data(), 4, 1e-6, 3, 1, 2, &d, &kind, &mean, &max, &stack), 0);
    EXPECT_EQ(kind, 2);
    EXPECT_NEAR(mean, 0, 1e-10);
    EXPECT_NEAR(max, 0, 1e-10);
    for (double u : dense(0, 1, 20)) EXPECT_NEAR(dist3(curve_at(&d, u), Point{2, -1, 0}), 3, 1e-9);
    // Indices 2 and 3 hold 10 and 120 degrees, the smallest and largest angles, so the ends follow
    // the position on the circle and not the order in the list.
    expect_point_near(curve_at(&d, 0), arc[2], 1e-9);
    expect_point_near(curve_at(&d, 1), arc[3], 1e-9);
    // Round the circle: only the largest gap (250 to 330) is left out.
    std::vector<Point> round = circle_points(0, 0, 1, {10, 50, 100, 140, 200, 250, 330});
    Curve e = fresh();
    ASSERT_EQ(N_fitbca(round.data(), 6, 1e-6, 2, 1, 4, &e, &kind, &mean, &max, &stack), 0);
    EXPECT_EQ(kind, 2);
    // The largest gap is 80 degrees, the others are at most 60. The arc starts behind the gap at
    // 330 (index 6) and sweeps 280 degrees to 250 (index 5).
    expect_point_near(curve_at(&e, 0), round[6], 1e-9);
    expect_point_near(curve_at(&e, 1), round[5], 1e-9);
    // Half of the sweep is 140 degrees, and 330 + 140 = 470, which is 110 after one turn. The
    // angle is compared through angle_gap because atan2 jumps at 180 degrees.
    EXPECT_NEAR(angle_gap(std::atan2(curve_at(&e, 0.5).y, curve_at(&e, 0.5).x) * 180 / kPi, 110),
                0, 1e-6);
    Curve f = fresh();
    ASSERT_EQ(N_fitbca(round.data(), 6, 1e-6, 2, 0, 2, &f, &kind, &mean, &max, &stack), 0);
    // Span 0 asks for the whole circle: nine control points, starting at angle 0 although no input
    // point lies there.
    EXPECT_EQ(f.pol->n, 8);
    expect_point_near(curve_at(&f, 0), Point{1, 0, 0}, 1e-9);
}

TEST_F(Fits, LineOrCircleErrors) {
    std::vector<Point> arc = circle_points(0, 0, 1, {0, 60, 120});
    Curve c = fresh();
    short kind = -5;
    double mean = -5, max = -5;
    EXPECT_EQ(N_fitbca(arc.data(), 2, 1e-6, 1, 1, 2, &c, &kind, &mean, &max, &stack), 1);
    expect_error(13, "N_FITBCA");
    E_clrerr();
    EXPECT_EQ(N_fitbca(arc.data(), 0, 1e-6, 3, 1, 2, &c, &kind, &mean, &max, &stack), 1);
    expect_error(14, "N_FITBCA");
    E_clrerr();
    // The last number, 3, is refused only by the circle construction, so the error carries the
    // name N_CONCIR instead of N_FITBCA.
    EXPECT_EQ(N_fitbca(arc.data(), 2, 1e-6, 3, 1, 3, &c, &kind, &mean, &max, &stack), 1);
    expect_error(13, "N_CONCIR");
    // Checked after all three refusals, including the late one from the circle construction: kind,
    // mean and max are not written on failure.
    EXPECT_EQ(kind, -5);
    EXPECT_EQ(mean, -5);
    EXPECT_EQ(max, -5);
}

TEST_F(Fits, TwoDimensionalPointsAreReadInTheirPlane) {
    // Nine points on the circle of radius 2 about (1, -1), and six on the
    // line y = 2x - 1, once with z = 0 and once as 2-D points: the same
    // shapes come back, 2-D for 2-D input.
    std::vector<Point> round = circle_points(1, -1, 2, {0, 40, 80, 120, 160, 200, 240, 280, 320});
    std::vector<Point> line;
    for (double t : {0.5, -1.0, 2.0, 0.0, 3.5, 1.5}) line.push_back(Point{t, 2 * t - 1, 0});
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "2-D" : "z = 0");
        std::vector<Point> c2 = round, l2 = line;
        if (flat) {
            for (Point &P : c2) P.z = KW_ABSENT_Z;
            for (Point &P : l2) P.z = KW_ABSENT_Z;
        }
        // True only if every control point has the marker. For input with z = 0 the expected
        // answer is false, so the marker must not appear on all points there.
        auto is_flat = [](const Curve &c) {
            for (long i = 0; i <= c.pol->n; ++i)
                if (c.pol->Pw[i].wz != KW_ABSENT_Z) return false;
            return true;
        };
        // z is left out because in 2-D points it holds a marker and not a coordinate.
        auto xy_distance = [](const Point &P, double x, double y) { return std::hypot(P.x - x, P.y - y); };
        Curve c = fresh();
        short kind = 0;
        double mean = -1, max = -1;
        // Span 0 is used since the points go all the way round, 40 degrees apart, with no larger
        // gap to leave open.
        ASSERT_EQ(N_fitbca(c2.data(), 8, 1e-6, 3, 0, 2, &c, &kind, &mean, &max, &stack), 0);
        EXPECT_EQ(kind, 2);
        EXPECT_NEAR(mean, 0, 1e-10);
        EXPECT_NEAR(max, 0, 1e-10);
        EXPECT_EQ(is_flat(c), flat);
        for (double u : dense(0, 1, 24)) {
            const Point P = curve_at(&c, u);
            EXPECT_NEAR(xy_distance(P, 1, -1), 2, 1e-9) << u;
            if (!flat) {
                EXPECT_NEAR(P.z, 0, 1e-12) << u;
            }
        }
        // the line fit, directly and as the better of line and circle
        Curve d = fresh(), e = fresh();
        ASSERT_EQ(N_fitlin(l2.data(), 5, &d, &mean, &max, &stack), 0);
        EXPECT_NEAR(max, 0, 1e-12);
        ASSERT_EQ(N_fitbca(l2.data(), 5, 1e-6, 2, 1, 2, &e, &kind, &mean, &max, &stack), 0);
        EXPECT_EQ(kind, 1);
        for (Curve *seg : {&d, &e}) {
            EXPECT_EQ(is_flat(*seg), flat);
            const Point A = curve_at(seg, 0), B = curve_at(seg, 1);
            // The fit may run either way, so the ends are ordered by x. The extreme values t = -1
            // and t = 3.5 give (-1, -3) and (3.5, 6) on y = 2x - 1.
            const bool forward = A.x < B.x;
            EXPECT_NEAR(xy_distance(forward ? A : B, -1, -3), 0, 1e-12);
            EXPECT_NEAR(xy_distance(forward ? B : A, 3.5, 6), 0, 1e-12);
        }
    }
}

TEST_F(Fits, HeapFailures) {
    Rect R;
    // The fourth point is 0.01 off the plane of the others. The same four points also serve the
    // line fit, which accepts points that are not collinear.
    std::vector<Point> plane = {R.at(-1, -1), R.at(1, -1), R.at(1, 1), R.at(0.2, 0.4, 0.01)};
    std::vector<Point> arc = circle_points(1, 1, 2, {0, 50, 100, 170});
    Point line[3] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}};
    // Each entry creates its own empty output, so a run never meets a curve or surface filled by
    // an earlier one. N_fitbca appears twice, with points of an arc and of a line, to reach both
    // of its results.
    const std::function<short(AllocationStack *)> calls[] = {
        [&](AllocationStack *st) {
            Curve c;
            U_inicur(&c);
            double m, M;
            return N_fitlin(plane.data(), 3, &c, &m, &M, st);
        },
        [&](AllocationStack *st) {
            Surface s;
            U_inisur(&s);
            double m, M;
            return N_fitpln(plane.data(), 3, 1e-8, &s, &m, &M, st);
        },
        [&](AllocationStack *st) {
            Curve c;
            U_inicur(&c);
            short k;
            double m, M;
            return N_fitbca(arc.data(), 3, 1e-6, 3, 1, 5, &c, &k, &m, &M, st);
        },
        [&](AllocationStack *st) {
            Curve c;
            U_inicur(&c);
            short k;
            double m, M;
            return N_fitbca(line, 2, 1e-6, 3, 1, 2, &c, &k, &m, &M, st);
        },
    };
    // Status 1 is required whenever a request fails, and the result must exceed 0 so that a call
    // without a single failed request does not count as a pass.
    for (const auto &call : calls)
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) { return call(st) == 1; }), 0);
}

}  // namespace
