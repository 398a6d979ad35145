// Shape tests: exact lines, planes, circles and spheres are recognised;
// a perturbed point is judged by its deviation from the element the test
// fitted (measured here independently), accepted just inside the
// tolerance and rejected just beyond it. Planar curves and flat surfaces
// likewise.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;
using kwtest::norm3;
using kwtest::sub;

// acos(-1) yields pi to double precision without relying on M_PI, which standard C++ does not
// define.
const double kPi = std::acos(-1.0);

class ShapeTests : public kwtest::GeometryTest {};

// The tests take the highest index rather than the count, so 5 points give 4. The cast comes
// before the subtraction, so an empty list gives -1 instead of wrapping round in the unsigned size
// type.
long highest(const std::vector<Point> &P) { return static_cast<long>(P.size()) - 1; }

// Both values are distances in model units, so they can be passed straight back as tolerances:
// largest for selector 2, mean for selector 3.
struct Deviation {
    double mean, largest;
};

// Measures the points against an element through the caller's distance function, independently of
// the routine under test. The largest starts at -1, below any real distance, so the first point
// replaces it even when it lies exactly on the element.
template <typename Distance>
Deviation deviation(const std::vector<Point> &P, Distance distance) {
    Deviation d{0.0, -1.0};
    for (const Point &p : P) {
        const double e = distance(p);
        // Each term is divided as it is added, so the mean is complete when the loop ends:
        // distances 0, 0.3 and 0 give 0.1. An empty list never gets here and keeps a mean of 0.
        d.mean += e / P.size();
        d.largest = std::fmax(d.largest, e);
    }
    return d;
}

// Runs a point-list test at tolerances just above and just below the
// deviation it selects (2 the largest, 3 the mean): 1 above, 0 below. The
// point-list tests share one signature but for their second output
// (a direction or normal Point, or a radius).
template <typename Second>
void expect_thresholds(short (*test)(Point *, long, double, short, Point *, Second *, short *),
                       std::vector<Point> &P, const Deviation &d) {
    for (short selector : {2, 3}) {
        const double value = selector == 2 ? d.largest : d.mean;
        // The margin is relative: a deviation of 0.05 is tried at 0.05 plus and minus 5e-11. It
        // has to be wide enough for the rounding between this measurement and the routine's own. A
        // deviation of zero would make both tolerances zero, so callers must pass points that
        // really deviate.
        for (double factor : {1 + 1e-9, 1 - 1e-9}) {
            Point first;
            Second second;
            short answer = -1;
            // The fit is repeated here from the same points, and d describes the right element
            // only if that fit does not depend on tolerance or selector. A failing ASSERT leaves
            // this helper but not the calling test.
            ASSERT_EQ(test(P.data(), highest(P), value * factor, selector, &first, &second, &answer), 0);
            EXPECT_EQ(answer, factor > 1 ? 1 : 0) << "selector " << selector << " factor " << factor;
        }
    }
}

// ---- lines and planes -----------------------------------------------------------

TEST_F(ShapeTests, ExactLineIsALine) {
    // D has unit length (0.36 + 0.64 = 1), so the norm of a cross product with it is directly a
    // distance from the line, or the sine of an angle for another unit vector.
    const Point B{1, 2, -1}, D{0.6, 0.0, 0.8};
    std::vector<Point> P;
    for (double t : {-2.0, -0.5, 0.0, 1.0, 3.0}) P.push_back(kwtest::add(B, kwtest::scale(t, D)));
    for (short selector : {2, 3}) {
        Point base, dir;
        short answer = -1;
        ASSERT_EQ(U_isp1li(P.data(), highest(P), 1e-12, selector, &base, &dir, &answer), 0);
        EXPECT_EQ(answer, 1);
        // The cross product vanishes for dir and for -dir alike, so the orientation of the fitted
        // direction is left open.
        EXPECT_NEAR(norm3(cross3(dir, D)), 0.0, 1e-15);
        EXPECT_NEAR(norm3(cross3(sub(base, B), D)), 0.0, 1e-14);  // base on the line
    }
}

TEST_F(ShapeTests, LineJudgedAgainstItsFittedLine) {
    std::vector<Point> P;
    for (int i = 0; i <= 6; ++i) P.push_back(Point{double(i), 0.5 * i, 0.0});
    P[3].z += 0.02;  // one point lifted off the line
    P[5].y -= 0.01;
    Point base, dir;
    short answer;
    // A generous tolerance, because this call is made for base and dir. The deviation has to be
    // taken from the fitted line, which the two moved points pull away from y = x/2.
    ASSERT_EQ(U_isp1li(P.data(), highest(P), 1.0, 3, &base, &dir, &answer), 0);
    // The norm of (p - base) x dir is the distance to the line only while dir has unit length, so
    // this is settled before measuring.
    ASSERT_NEAR(norm3(dir), 1.0, 1e-15);
    const Deviation d = deviation(P, [&](const Point &p) { return norm3(cross3(sub(p, base), dir)); });
    expect_thresholds(U_isp1li, P, d);
}

TEST_F(ShapeTests, OtherSelectorsAnswerNoButStillFit) {
    std::vector<Point> P = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    Point base = kwtest::sentinel_point(), dir = kwtest::sentinel_point();
    short answer = -1;
    // The points are exactly collinear and the tolerance is ample, so the 0 can only come from the
    // selector. The base is still written, as the mean of the points: (0 + 1 + 2) / 3 = 1 in x and
    // y.
    ASSERT_EQ(U_isp1li(P.data(), 2, 1.0, 7, &base, &dir, &answer), 0);
    EXPECT_EQ(answer, 0);
    expect_point_near(base, Point{1, 1, 0}, 1e-15);
    EXPECT_NEAR(std::fabs(dir.x), std::sqrt(0.5), 1e-15);
    Point c, n;
    ASSERT_EQ(U_isp1pl(P.data(), 2, 1.0, 0, &c, &n, &answer), 0);
    EXPECT_EQ(answer, 0);
}

TEST_F(ShapeTests, FailingFitFailsTheTest) {
    Point one[1] = {{1, 2, 3}};
    Point base = kwtest::sentinel_point(), dir = kwtest::sentinel_point();
    short answer = -1;
    // A highest index of 0 means a single point, which determines no direction. The failure still
    // sets answer to 0, while base and dir keep their sentinels.
    EXPECT_EQ(U_isp1li(one, 0, 1.0, 2, &base, &dir, &answer), 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_EQ(answer, 0);
    expect_point_eq(base, kwtest::sentinel_point());
    expect_point_eq(dir, kwtest::sentinel_point());
}

TEST_F(ShapeTests, PlaneJudgedAgainstItsFittedPlane) {
    // U and V are not parallel, so the 4 by 3 grid spans a plane. Points are stored row by row,
    // the one for (i, j) at index 3i + j.
    const Point U{1, 0.2, 0.3}, V{-0.1, 1, 0.5}, O{2, -1, 4};
    std::vector<Point> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            P.push_back(kwtest::add(O, kwtest::add(kwtest::scale(i, U), kwtest::scale(j, V))));
    Point c, n;
    short answer;
    ASSERT_EQ(U_isp1pl(P.data(), highest(P), 1e-12, 2, &c, &n, &answer), 0);
    EXPECT_EQ(answer, 1);
    const Point N = cross3(U, V);
    // N is not normalised. Dividing by its length leaves the sine of the angle between the two
    // normals, which is zero for either sign of n.
    EXPECT_NEAR(norm3(cross3(n, N)) / norm3(N), 0.0, 1e-13);

    // P[4] is the grid point i = 1, j = 1. Dividing by the length of N makes the shift 0.03 along
    // the normal. The plane is then fitted again, so the deviation need not be 0.03 and is
    // measured from the new c and n.
    P[4] = kwtest::add(P[4], kwtest::scale(0.03 / norm3(N), N));
    ASSERT_EQ(U_isp1pl(P.data(), highest(P), 1.0, 2, &c, &n, &answer), 0);
    const Deviation d = deviation(P, [&](const Point &p) { return std::fabs(dot3(sub(p, c), n)); });
    expect_thresholds(U_isp1pl, P, d);
}

// ---- circles and spheres ----------------------------------------------------------

TEST_F(ShapeTests, CirclePointsAreACircle) {
    std::vector<Point> P;
    for (int i = 0; i < 7; ++i) {
        // The angles run from 0.4 to 5.2 radians, short of a full turn, so the seven points are
        // distinct and leave an uneven gap.
        const double a = 0.4 + 0.8 * i;
        P.push_back(Point{1 + 2 * std::cos(a), 1 + 2 * std::sin(a), 5.0});
    }
    Point centre;
    double radius;
    short answer;
    ASSERT_EQ(U_isp1ci(P.data(), highest(P), 1e-6, 2, &centre, &radius, &answer), 0);
    EXPECT_EQ(answer, 1);
    // The points lie at z = 5, yet the expected centre has z = 0: the circle is found in x and y,
    // and the height is not carried over.
    expect_point_near(centre, Point{1, 1, 0}, 1e-9);
    EXPECT_EQ(centre.z, 0.0);
    EXPECT_NEAR(radius, 2.0, 1e-9);
}

TEST_F(ShapeTests, CircleJudgedAgainstItsFittedCircle) {
    std::vector<Point> P;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12;
        const double r = (i == 4) ? 3.05 : 3.0;  // one point off the circle
        P.push_back(Point{-2 + r * std::cos(a), 4 + r * std::sin(a), 0.0});
    }
    Point centre;
    double radius;
    short answer;
    ASSERT_EQ(U_isp1ci(P.data(), highest(P), 1.0, 2, &centre, &radius, &answer), 0);
    // A negative answer can leave centre unwritten, as the collinear case shows, so the fit must
    // be accepted before centre and radius are used.
    ASSERT_EQ(answer, 1);
    const Deviation d = deviation(P, [&](const Point &p) {
        return std::fabs(radius - std::hypot(p.x - centre.x, p.y - centre.y));
    });
    // Makes sure the bump survives the fit as a deviation far above rounding, otherwise the
    // thresholds would be testing noise.
    EXPECT_GT(d.largest, 0.01);
    expect_thresholds(U_isp1ci, P, d);
}

TEST_F(ShapeTests, CollinearPointsAreNoCircle) {
    std::vector<Point> P = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    Point centre = kwtest::sentinel_point();
    double radius;
    short answer = -1;
    // No circle passes through three distinct collinear points. That counts as a negative answer
    // with status 0, unlike the single-point line fit, which is an error with status 1. The centre
    // stays unwritten.
    ASSERT_EQ(U_isp1ci(P.data(), 2, 1.0, 3, &centre, &radius, &answer), 0);
    EXPECT_EQ(answer, 0);
    expect_point_eq(centre, kwtest::sentinel_point());
}

TEST_F(ShapeTests, SpherePointsAreASphere) {
    std::vector<Point> P;
    const Point C{0.5, -1, 2};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            // The polar angle t runs from 0.3 to 2.7, clear of both poles, where points of one
            // ring would coincide. The 0.2 * i term turns the rings against each other so that
            // they do not share meridians.
            const double t = 0.3 + 0.6 * i, l = 1.7 * j + 0.2 * i;
            P.push_back(Point{C.x + 1.5 * std::sin(t) * std::cos(l), C.y + 1.5 * std::sin(t) * std::sin(l),
                              C.z + 1.5 * std::cos(t)});
        }
    Point centre;
    double radius;
    short answer;
    ASSERT_EQ(U_isp1sp(P.data(), highest(P), 1e-6, 2, &centre, &radius, &answer), 0);
    EXPECT_EQ(answer, 1);
    expect_point_near(centre, C, 1e-9);
    EXPECT_NEAR(radius, 1.5, 1e-9);

    // P[7] is ring i = 1, step j = 3. Scaling its offset from C by 1.6 / 1.5 moves it from
    // distance 1.5 to 1.6.
    P[7] = kwtest::add(C, kwtest::scale(1.6 / 1.5, sub(P[7], C)));  // pushed outwards
    ASSERT_EQ(U_isp1sp(P.data(), highest(P), 1.0, 2, &centre, &radius, &answer), 0);
    const Deviation d = deviation(P, [&](const Point &p) { return std::fabs(radius - dist3(p, centre)); });
    expect_thresholds(U_isp1sp, P, d);
}

TEST_F(ShapeTests, PlanarPointsAreNoSphere) {
    std::vector<Point> P = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0.5, 0.3, 1}};
    Point centre = kwtest::sentinel_point();
    double radius;
    short answer = -1;
    // Points in one plane cannot fix a sphere: the four corners of the square alone lie on
    // infinitely many, with centres along a line parallel to z. The result is a plain no, and
    // centre is not touched.
    ASSERT_EQ(U_isp1sp(P.data(), highest(P), 1.0, 2, &centre, &radius, &answer), 0);
    EXPECT_EQ(answer, 0);
    expect_point_eq(centre, kwtest::sentinel_point());
}

// ---- U_iscurf -------------------------------------------------------------------------

class CurveShape : public ShapeTests {};

// Builds a curve of degree p on clamped uniform knots. n is taken before P is moved from, and the
// knots are built from n because the order in which the constructor's arguments are evaluated is
// not fixed.
kwtest::TestCurve curve_of(std::vector<ControlPoint> P, short p) {
    const long n = static_cast<long>(P.size()) - 1;
    return kwtest::TestCurve(std::move(P), p, kwtest::clamped_uniform_knots(n, p));
}

TEST_F(CurveShape, PlanarQuadraticIsPlanar) {
    kwtest::TestCurve c = curve_of({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 1),
                                    kwtest::plain_point(3, 0, 2)},
                                   2);
    Point centroid, normal;
    short answer = -1;
    ASSERT_EQ(U_iscurf(c.get(), 1e-9, &centroid, &normal, &answer, &stack), 0);
    EXPECT_EQ(answer, 1);
    // The first control point is the origin, so the other two are themselves the edge vectors, and
    // their cross product is normal to the plane.
    const Point N = cross3(Point{1, 2, 1}, Point{3, 0, 2});
    EXPECT_NEAR(norm3(cross3(normal, N)) / norm3(N), 0.0, 1e-15);
    EXPECT_NEAR(norm3(normal), 1.0, 1e-15);
    // The centroid is the plain mean of the control points: (0 + 1 + 3) / 3, (0 + 2 + 0) / 3 and
    // (0 + 1 + 2) / 3.
    expect_point_near(centroid, Point{4.0 / 3, 2.0 / 3, 1}, 1e-15);
}

TEST_F(CurveShape, ZigZagPolygonInAPlaneIsPlanar) {
    // Turning normals alternate in sign; they are turned to one side.
    std::vector<ControlPoint> P;
    for (int i = 0; i < 7; ++i)
        P.push_back(kwtest::weighted_point(i, (i % 2) ? 1.0 : 0.0, 2.0 * i, 1.0 + 0.1 * i));
    kwtest::TestCurve c = curve_of(P, 3);
    Point centroid, normal;
    short answer;
    ASSERT_EQ(U_iscurf(c.get(), 1e-9, &centroid, &normal, &answer, &stack), 0);
    EXPECT_EQ(answer, 1);
    // The plane holds (1, 0, 2) and (0, 1, 0).
    EXPECT_NEAR(dot3(normal, Point{1, 0, 2}), 0.0, 1e-14);
    EXPECT_NEAR(dot3(normal, Point{0, 1, 0}), 0.0, 1e-14);
}

TEST_F(CurveShape, LiftedControlPointIsJudgedByTheFittedPlane) {
    std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0, 0),
                                   kwtest::plain_point(2, 1, 0), kwtest::plain_point(1, 2, 0.05),
                                   kwtest::plain_point(0, 2, 0)};
    kwtest::TestCurve c = curve_of(P, 3);
    Point centroid, normal;
    short answer;
    // The wide tolerance gets the lifted point accepted, so that centroid and normal are written
    // and the real deviation can be measured from them.
    ASSERT_EQ(U_iscurf(c.get(), 1.0, &centroid, &normal, &answer, &stack), 0);
    ASSERT_EQ(answer, 1);
    double largest = 0;
    for (const ControlPoint &q : P)
        largest = std::fmax(largest, std::fabs(dot3(sub(Point{q.wx, q.wy, q.wz}, centroid), normal)));
    // The deviation must be well above rounding for the relative steps of 1e-9 below to separate
    // yes from no.
    ASSERT_GT(largest, 0.005);
    Point c2, n2;
    ASSERT_EQ(U_iscurf(c.get(), largest * (1 + 1e-9), &c2, &n2, &answer, &stack), 0);
    EXPECT_EQ(answer, 1);  // within tol counts
    ASSERT_EQ(U_iscurf(c.get(), largest * (1 - 1e-9), &c2, &n2, &answer, &stack), 0);
    EXPECT_EQ(answer, 0);
}

TEST_F(CurveShape, StraightAndPointCurvesAreNotPlanar) {
    struct Case {
        const char *what;
        std::vector<ControlPoint> P;
    } cases[] = {
        {"straight", {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 1, 1), kwtest::plain_point(3, 3, 3)}},
        {"point", {kwtest::plain_point(1, 1, 1), kwtest::plain_point(1, 1, 1), kwtest::plain_point(1, 1, 1)}},
        {"two points", {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0, 0)}},
    };
    for (const Case &k : cases) {
        // Degree 1 suits every case, including the one with two control points, since a curve of
        // degree p needs at least p + 1 of them.
        kwtest::TestCurve c = curve_of(k.P, 1);
        Point centroid = kwtest::sentinel_point(), normal = kwtest::sentinel_point();
        short answer = -1;
        // Points on one line or at one spot lie in infinitely many planes, so there is no normal
        // to report. This is status 0 with answer 0, and both output points keep their sentinels.
        EXPECT_EQ(U_iscurf(c.get(), 1e-6, &centroid, &normal, &answer, &stack), 0) << k.what;
        EXPECT_EQ(answer, 0) << k.what;
        expect_point_eq(centroid, kwtest::sentinel_point());
        expect_point_eq(normal, kwtest::sentinel_point());
    }
}

TEST_F(CurveShape, AllocationFailureReleasesTheStack) {
    kwtest::TestCurve c = curve_of({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 1),
                                    kwtest::plain_point(3, 0, 2), kwtest::plain_point(4, 1, 0)},
                                   3);
    // The lambda's own stack parameter hides the fixture's, so the induced failures act on the
    // helper's stack. The control points are not coplanar (the triple product of the last three is
    // 17), so answer must be 0 whether a run fails or completes. The recorded error name is that
    // of the allocating routine.
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Point centroid, normal;
        short answer = -1;
        const short status = U_iscurf(c.get(), 1e-3, &centroid, &normal, &answer, stack);
        EXPECT_EQ(answer, 0);
        return status == 1;
    }, [](long) { EXPECT_STREQ(NERR.name, "S_GETP1D"); });
    // At least one allocation must have been made to fail, otherwise the checks in the lambdas
    // would have proved nothing.
    EXPECT_GE(points, 1);
    // The scratch array is released again on success as well; the
    // fixture's stack is still empty here.
    Point centroid, normal;
    short answer;
    ASSERT_EQ(U_iscurf(c.get(), 1e-3, &centroid, &normal, &answer, &stack), 0);
    for (int l = 0; l < KW_STACK_LISTS; ++l) EXPECT_EQ(stack.head[l], nullptr) << l;
}

// ---- U_issflt -------------------------------------------------------------------------

// A degree (rows-1, cols-1) patch over the given control points (x, y, z).
kwtest::TestSurface patch(const std::vector<std::vector<Point>> &grid) {
    std::vector<std::vector<ControlPoint>> rows;
    for (const auto &r : grid) {
        std::vector<ControlPoint> row;
        for (const Point &p : r) row.push_back(kwtest::plain_point(p.x, p.y, p.z));
        rows.push_back(row);
    }
    // Outer index i runs along u and inner index j along v. The grid must not be empty, and its
    // rows must be as long as the first one.
    const long n = static_cast<long>(grid.size()) - 1, m = static_cast<long>(grid[0].size()) - 1;
    // With the degree equal to the highest index in each direction the clamped knots have no
    // interior values, so the surface is a single polynomial patch.
    return kwtest::TestSurface(rows, static_cast<short>(n), static_cast<short>(m),
                               kwtest::clamped_uniform_knots(n, static_cast<short>(n)),
                               kwtest::clamped_uniform_knots(m, static_cast<short>(m)));
}

TEST_F(ShapeTests, BilinearRectangleIsFlatAndLongerInU) {
    kwtest::TestSurface s = patch({{{0, 0, 0}, {0, 1, 0}}, {{4, 0, 0}, {4, 1, 0}}});
    short flat = -1, dir = -1;
    ASSERT_EQ(U_issflt(s.get(), 1e-9, &flat, &dir), 0);
    EXPECT_EQ(flat, 1);
    // The patch measures 4 along u and 1 along v, and 2 stands for u. The second patch swaps the
    // lengths and expects 1, for v.
    EXPECT_EQ(dir, 2);
    kwtest::TestSurface t = patch({{{0, 0, 0}, {0, 4, 0}}, {{1, 0, 0}, {1, 4, 0}}});
    ASSERT_EQ(U_issflt(t.get(), 1e-9, &flat, &dir), 0);
    EXPECT_EQ(flat, 1);
    EXPECT_EQ(dir, 1);
}

TEST_F(ShapeTests, ToleranceThatIsNotANumberIsRefused) {
    // Both tests fail a point "beyond tol", which no point is beyond NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Corner (4, 1, 3) is off the plane z = 0 of the other three, and the curve below is twisted
    // too. Were NaN let through, both would wrongly pass as flat or planar.
    kwtest::TestSurface bent = patch({{{0, 0, 0}, {0, 1, 0}}, {{4, 0, 0}, {4, 1, 3}}});
    short flat = -1, dir = -1;
    EXPECT_EQ(U_issflt(bent.get(), nan, &flat, &dir), 1);
    kwtest::expect_error(14, "U_ISSFLT");
    kwtest::TestCurve twisted({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 1),
                               kwtest::plain_point(3, 0, 2), kwtest::plain_point(4, 1, -3)},
                              3, kwtest::clamped_uniform_knots(3, 3));
    Point centroid, normal;
    short answer = -1;
    EXPECT_EQ(U_iscurf(twisted.get(), nan, &centroid, &normal, &answer, &stack), 1);
    EXPECT_EQ(answer, 0);
    kwtest::expect_error(14, "U_ISCURF");
}

TEST_F(ShapeTests, ClosedSurfacesAreNotFlat) {
    // First and last rows equal: closed in u.
    kwtest::TestSurface u = patch({{{0, 0, 0}, {0, 1, 0}}, {{4, 0, 0}, {4, 1, 0}}, {{0, 0, 0}, {0, 1, 0}}});
    short flat = -1, dir = -1;
    ASSERT_EQ(U_issflt(u.get(), 1e-9, &flat, &dir), 0);
    EXPECT_EQ(flat, 0);
    // The net lies wholly in z = 0, so it is the closure that denies flatness. dir is still
    // written, although the first and last rows coincide.
    EXPECT_EQ(dir, 2);
    // First and last columns equal: closed in v.
    kwtest::TestSurface v = patch({{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{4, 0, 0}, {4, 1, 0}, {4, 0, 0}}});
    ASSERT_EQ(U_issflt(v.get(), 1e-9, &flat, &dir), 0);
    EXPECT_EQ(flat, 0);
    // Here dir follows the closed direction and not the longer one: the net runs 1 out and 1 back
    // along v, 2 in total, against 4 along u, and the answer is still v.
    EXPECT_EQ(dir, 1);
}

TEST_F(ShapeTests, LiftedMiddlePointAgainstTheCornerPlane) {
    // Corners in the plane z = x/2; the middle point is lifted by h along z,
    // which is h cos(atan(1/2)) away from that plane.
    for (double h : {0.0, 0.01}) {
        std::vector<std::vector<Point>> g(3, std::vector<Point>(3));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) g[i][j] = Point{double(i), 2.0 * j, 0.5 * i};
        g[1][1].z += h;
        kwtest::TestSurface s = patch(g);
        // cos(atan(1/2)) equals 1 / sqrt(1.25), about 0.894, so a lift of 0.01 is about 0.00894
        // away from the plane.
        const double off = h / std::sqrt(1.25);
        short flat = -1, dir = -1;
        // The margin is absolute here because off is 0 for the unlifted patch, where a relative
        // one would leave no room for rounding.
        ASSERT_EQ(U_issflt(s.get(), off + 1e-9, &flat, &dir), 0);
        EXPECT_EQ(flat, 1) << h;
        EXPECT_EQ(dir, 1);  // 4 along v against sqrt(5) along u
        // Skipped for h = 0, where off - 1e-9 would be a negative tolerance.
        if (h > 0) {
            ASSERT_EQ(U_issflt(s.get(), off - 1e-9, &flat, &dir), 0);
            EXPECT_EQ(flat, 0);
            EXPECT_EQ(dir, 1);
        }
    }
}

TEST_F(ShapeTests, DegenerateCornersAreNotFlat) {
    // All four corners on one line: the corner quadrilateral has no normal.
    kwtest::TestSurface s = patch({{{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {2, 0, 0}}});
    short flat = -1, dir = -1;
    ASSERT_EQ(U_issflt(s.get(), 1.0, &flat, &dir), 0);
    EXPECT_EQ(flat, 0);
    // The direction is still reported: the sides along u measure 3 and 1, those along v 1 and 1,
    // so u is the longer.
    EXPECT_EQ(dir, 2);
}

}  // namespace
