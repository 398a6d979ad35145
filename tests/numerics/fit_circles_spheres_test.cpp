// Circles and spheres: exact points give back their circle or sphere, noisy
// points give a fit no worse than its algebraic start, degenerate sets give
// found 0 or the callee's error; the exact constructions, the triangle test
// and the frame evaluation against finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "numerics/dense_helpers.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::norm3;
using kwtest::sub;

// Deterministic noise for the i-th point: the magnitude never exceeds a, the values are the same
// in every run, and i = 0 gives exactly 0, so the first point of a noisy set lies on its true
// circle or sphere.
double wobble(int i, double a) { return a * std::sin(1.3 * i + 0.7 * i * i); }
// The fits take the highest index of the point array, not the number of points: four points are
// passed as 3.
long highest(const std::vector<Point> &P) { return static_cast<long>(P.size()) - 1; }

// The angle is in radians, unlike the one given to G_cirder below. z is only carried along, so a
// test can lift points to different heights without changing their circle in x and y.
Point on_circle(double cx, double cy, double r, double angle, double z = 0.0) {
    return Point{cx + r * std::cos(angle), cy + r * std::sin(angle), z};
}

// theta is measured from the +z axis and phi around it. Any pair of angles lies at distance r from
// c; theta = 0 gives the pole at c.z + r, whatever phi is.
Point on_sphere(const Point &c, double r, double theta, double phi) {
    return Point{c.x + r * std::sin(theta) * std::cos(phi), c.y + r * std::sin(theta) * std::sin(phi),
                 c.z + r * std::cos(theta)};
}

// Solves the k x k system M x = r (k <= 4) by Gaussian elimination with
// partial pivoting: the independent algebraic start of the tests.
std::vector<double> solve(const std::vector<std::vector<double>> &M, const std::vector<double> &r) {
    // The helper takes a matrix of right-hand sides, so r goes in as a k x 1 column and the
    // solution is read back from column 0.
    kwtest::Rows b;
    for (double v : r) b.push_back({v});
    const kwtest::Rows x = kwtest::solve(M, b);
    std::vector<double> out;
    for (const auto &row : x) out.push_back(row[0]);
    return out;
}

// The algebraic fit of |x|^2 = 2 a.x + c over the first D coordinates:
// centre a and radius sqrt(|a|^2 + c), as a D+1 vector.
std::vector<double> algebraic_fit(const std::vector<Point> &P, int D) {
    // Normal equations for the D+1 unknowns (a, c): each point adds the equation 2 a.x + c =
    // |x|^2, multiplied by each of its coordinates and by 1. The fit is linear in these unknowns,
    // so it needs no starting value and no iteration.
    std::vector<std::vector<double>> M(D + 1, std::vector<double>(D + 1, 0.0));
    std::vector<double> r(D + 1, 0.0);
    for (const Point &p : P) {
        // For D = 2 the third slot is a filler that is never read, because the loops over x stop
        // at D; the constant column comes from row[D].
        const double x[4] = {p.x, p.y, D == 3 ? p.z : 1.0, 1.0};
        double row[4];
        for (int k = 0; k < D; ++k) row[k] = x[k];
        row[D] = 1.0;
        double r2 = 0.0;
        for (int k = 0; k < D; ++k) r2 += x[k] * x[k];
        for (int i = 0; i <= D; ++i) {
            // The factor 2 belongs to the columns of a only, not to the last column of c. M is
            // therefore not symmetric, which the pivoting solver does not mind.
            for (int j = 0; j <= D; ++j) M[i][j] += row[i] * row[j] * (j < D ? 2.0 : 1.0);
            r[i] += row[i] * r2;
        }
    }
    std::vector<double> s = solve(M, r);
    // s[D] still holds c here and is replaced by the radius below. For the circle of radius 2
    // around (1, 1), c = 4 - 2 = 2, and adding |a|^2 = 2 gives R2 = 4, so R = 2.
    double R2 = s[D];
    for (int k = 0; k < D; ++k) R2 += s[k] * s[k];
    s[D] = std::sqrt(R2);
    return s;
}

// Mean and largest of |R - |P_i - centre|| over the first D coordinates.
void round_deviations(const std::vector<Point> &P, const double *centre, double R, int D,
                      double *mean, double *largest) {
    // Starting below zero lets the first deviation replace top even when it is 0. P must not be
    // empty: the mean would be 0 / 0 and the largest would stay -1.
    double sum = 0.0, top = -1.0;
    for (const Point &p : P) {
        const double x[3] = {p.x, p.y, p.z};
        double d2 = 0.0;
        // Only the first D coordinates count, so for circles the heights of the points are ignored
        // and centre needs just two entries.
        for (int k = 0; k < D; ++k) d2 += (x[k] - centre[k]) * (x[k] - centre[k]);
        const double e = std::fabs(R - std::sqrt(d2));
        sum += e;
        top = std::fmax(top, e);
    }
    *mean = sum / P.size();
    *largest = top;
}

// The reported deviations are those of the returned circle or sphere, and
// relative to its radius it deviates no more than the algebraic start.
void expect_no_worse_than_start(const std::vector<Point> &P, int D, const double *centre, double R,
                                double mean, double largest) {
    double m, l;
    // The deviations are computed again from the returned centre and radius, so values left over
    // from another iterate or from the preliminary line would show up here.
    round_deviations(P, centre, R, D, &m, &l);
    EXPECT_NEAR(mean, m, 1e-13);
    EXPECT_NEAR(largest, l, 1e-13);
    const std::vector<double> s = algebraic_fit(P, D);
    double start_mean, start_largest;
    round_deviations(P, s.data(), s[D], D, &start_mean, &start_largest);
    // Both means are divided by their own radius, because the two fits may differ in size. The
    // slack of 1e-15 admits a fit that ends at its start up to rounding. Only the mean is
    // compared; the largest deviation may grow while the mean falls.
    EXPECT_LE(mean / R, start_mean / s[D] + 1e-15);
}

// Every output starts at 7, a value none of the tests expects, so a test can tell an output that
// was not written from one that was. For found, 7 also differs from both valid answers, 0 and 1.
struct CircleFit {
    short status;
    double cx = 7, cy = 7, r = 7, mean = 7, largest = 7;
    short found = 7;
};

// The points are taken by value: the call works on a private copy, and a test can pass a braced
// list or reuse its own vector for a second fit.
CircleFit fit_circle(std::vector<Point> P, double tol, short selector = 3) {
    CircleFit f;
    f.status = G_lsqcir(P.data(), highest(P), tol, selector, &f.cx, &f.cy, &f.r, &f.mean,
                        &f.largest, &f.found);
    return f;
}

// Same convention as CircleFit: 7 marks an output the call has not written.
struct SphereFit {
    short status;
    double cx = 7, cy = 7, cz = 7, r = 7, mean = 7, largest = 7;
    short found = 7;
};

SphereFit fit_sphere(std::vector<Point> P, double tol, short selector = 3) {
    SphereFit f;
    f.status = G_lsqsph(P.data(), highest(P), tol, selector, &f.cx, &f.cy, &f.cz, &f.r, &f.mean,
                        &f.largest, &f.found);
    return f;
}

// ---- G_lsqcir ----------------------------------------------------------------

TEST(CircleFit, ExactPointsGiveTheirCircle) {
    // Four points on the circle of radius 2 around (1, 1).
    CircleFit f = fit_circle({{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}}, 0.001);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 1);
    EXPECT_NEAR(f.cx, 1.0, 1e-12);
    EXPECT_NEAR(f.cy, 1.0, 1e-12);
    EXPECT_NEAR(f.r, 2.0, 1e-12);
    EXPECT_LT(f.mean, MTOL);

    // Twelve points at uneven angles; z plays no part.
    std::vector<Point> P;
    // The steps between the angles grow from 0.45 to 1.45 radians and the last angle is 10.45, so
    // the points go round more than once, unordered by angle. The heights rise from 0 to 1.1 and
    // must not affect the result.
    for (int i = 0; i < 12; ++i) P.push_back(on_circle(-3, 2, 5, 0.4 * i + 0.05 * i * i, 0.1 * i));
    f = fit_circle(P, 0.001);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 1);
    EXPECT_NEAR(f.cx, -3.0, 1e-10);
    EXPECT_NEAR(f.cy, 2.0, 1e-10);
    EXPECT_NEAR(f.r, 5.0, 1e-10);
}

TEST(CircleFit, ThreePointsTakeTheExactCircle) {
    // Different heights: only x and y enter the circle.
    CircleFit f = fit_circle({on_circle(2, -1, 3, 0.2, 4), on_circle(2, -1, 3, 1.9, -2),
                              on_circle(2, -1, 3, 4.0, 0.5)},
                             0.001);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 1);
    EXPECT_NEAR(f.cx, 2.0, 1e-12);
    EXPECT_NEAR(f.cy, -1.0, 1e-12);
    EXPECT_NEAR(f.r, 3.0, 1e-12);
    // Exact zeros are required, not small residuals: with three points the circle passes through
    // all of them and no rounding may be reported.
    EXPECT_EQ(f.mean, 0.0);
    EXPECT_EQ(f.largest, 0.0);
}

TEST(CircleFit, NoisyPointsEndNoWorseThanTheirStart) {
    // The angles run over i / 15 of the arc, so a full turn stops one step short and the first
    // point is not repeated. The last case covers only 1.4 radians, where centre and radius are
    // much less well determined.
    const struct {
        double cx, cy, r, noise, arc;
    } cases[] = {{1, 2, 4, 0.05, 2 * M_PI}, {-5, 0, 10, 0.3, 2 * M_PI}, {0, 0, 1, 0.02, 1.5}};
    for (const auto &c : cases) {
        std::vector<Point> P;
        for (int i = 0; i < 15; ++i)
            P.push_back(on_circle(c.cx, c.cy, c.r + wobble(i, c.noise), c.arc * i / 15.0));
        const CircleFit f = fit_circle(P, 1e-9);
        ASSERT_EQ(f.status, 0);
        ASSERT_EQ(f.found, 1);
        const double centre[2] = {f.cx, f.cy};
        expect_no_worse_than_start(P, 2, centre, f.r, f.mean, f.largest);
        // The bound scales with the noise: 0.2, 1.2 and 0.08 for the three cases.
        EXPECT_NEAR(f.cx, c.cx, 4 * c.noise);
        EXPECT_NEAR(f.r, c.r, 4 * c.noise);
    }
}

TEST(CircleFit, CollinearPointsGiveNoCircle) {
    std::vector<Point> P;
    for (int i = 0; i < 6; ++i) P.push_back(Point{1.0 + i, 2.0 - 0.5 * i, 0});
    // Both selectors must agree that a straight set has no circle.
    for (short selector : {2, 3}) {
        CircleFit f = fit_circle(P, 0.001, selector);
        // Finding no circle is a regular outcome: status 0 with found 0, and the centre and radius
        // keep their 7.
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.found, 0);
        EXPECT_EQ(f.cx, 7.0);  // not written
        EXPECT_EQ(f.r, 7.0);
        EXPECT_NEAR(f.mean, 0.0, 1e-14);  // the line's deviations
        EXPECT_NEAR(f.largest, 0.0, 1e-14);
    }
    // Three points go to the exact construction instead of the fit, and it must give the same
    // answer for a straight set.
    CircleFit f = fit_circle({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0.001);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 0);
}

TEST(CircleFit, BadSelectorAndCoincidentPoints) {
    // The fourth point lies off the unit circle, and the set is far from straight, so the
    // preliminary line cannot settle the matter before the selector is looked at.
    std::vector<Point> P = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1.2, 0}};
    // The error record is cleared first, so that the code found below can only come from this
    // call.
    E_clrerr();
    CircleFit f = fit_circle(P, 0.001, 5);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "G_LSQCIR");
    // On this error the outputs are not all untouched: the line fit runs before the selector is
    // refused, so mean and largest already hold its deviations, and found is set to 0.
    EXPECT_NE(f.mean, 7.0);  // the line fit wrote its deviations
    EXPECT_NE(f.largest, 7.0);
    EXPECT_EQ(f.found, 0);

    // Coincident points have no direction for the preliminary line.
    E_clrerr();
    // Four points rather than three, since three would take the exact construction and never reach
    // the line fit.
    f = fit_circle({{2, 3, 0}, {2, 3, 0}, {2, 3, 0}, {2, 3, 0}}, 0.001);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_EQ(f.found, 0);
}

// ---- G_lsqsph ----------------------------------------------------------------

TEST(SphereFit, ExactPointsGiveTheirSphere) {
    const Point c = {1, -2, 3};
    std::vector<Point> P;
    // theta runs from 0.3 to 2.73, short of pi, while phi turns on by 1.1 each time: the points
    // wind from near one pole to near the other and are far from coplanar.
    for (int i = 0; i < 10; ++i) P.push_back(on_sphere(c, 2.5, 0.3 + 0.27 * i, 1.1 * i));
    SphereFit f = fit_sphere(P, 0.001);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 1);
    EXPECT_NEAR(f.cx, 1.0, 1e-10);
    EXPECT_NEAR(f.cy, -2.0, 1e-10);
    EXPECT_NEAR(f.cz, 3.0, 1e-10);
    EXPECT_NEAR(f.r, 2.5, 1e-10);

    // Four points take the exact construction.
    f = fit_sphere({on_sphere(c, 2.5, 0.4, 0.1), on_sphere(c, 2.5, 1.5, 2.0),
                    on_sphere(c, 2.5, 2.5, 4.0), on_sphere(c, 2.5, 1.2, 5.0)},
                   0.001);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 1);
    EXPECT_NEAR(f.cx, 1.0, 1e-10);
    EXPECT_NEAR(f.cz, 3.0, 1e-10);
    EXPECT_NEAR(f.r, 2.5, 1e-10);
    EXPECT_EQ(f.mean, 0.0);
    EXPECT_EQ(f.largest, 0.0);
}

TEST(SphereFit, NoisyPointsEndNoWorseThanTheirStart) {
    const Point c = {0.5, 4, -1};
    std::vector<Point> P;
    // theta ends at 2.86, still below pi, and the wobble changes the radius by at most 0.1; the
    // final check on r allows four times that.
    for (int i = 0; i < 20; ++i) P.push_back(on_sphere(c, 3 + wobble(i, 0.1), 0.2 + 0.14 * i, 2.3 * i));
    const SphereFit f = fit_sphere(P, 1e-9);
    ASSERT_EQ(f.status, 0);
    ASSERT_EQ(f.found, 1);
    const double centre[3] = {f.cx, f.cy, f.cz};
    expect_no_worse_than_start(P, 3, centre, f.r, f.mean, f.largest);
    EXPECT_NEAR(f.r, 3.0, 0.4);
}

TEST(SphereFit, CoplanarPointsAndBadSelector) {
    std::vector<Point> P;
    // All six points lie in the plane z = 5 on one circle. Infinitely many spheres pass through a
    // circle, so there is no single answer and found must be 0.
    for (int i = 0; i < 6; ++i) P.push_back(on_circle(1, 1, 2, 1.0 * i, 5.0));
    SphereFit f = fit_sphere(P, 0.001);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.found, 0);
    EXPECT_EQ(f.r, 7.0);

    // This point stands 4 above the plane, so the coplanar outcome of the call before cannot be
    // what ends this one.
    P.push_back(Point{1, 1, 9});
    E_clrerr();
    f = fit_sphere(P, 0.001, 1);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "G_LSQSPH");
}

TEST(RoundFits, ExhaustedHeapIsReported) {
    // Eight and nine noisy points are more than the three and four that take the exact
    // constructions, so the full fits with their allocations run.
    std::vector<Point> C, S;
    for (int i = 0; i < 8; ++i) C.push_back(on_circle(1, 2, 3 + wobble(i, 0.1), 0.8 * i));
    for (int i = 0; i < 9; ++i) S.push_back(on_sphere(Point{0, 0, 0}, 2 + wobble(i, 0.1), 0.3 * i + 0.1, 1.7 * i));
    const std::function<short()> calls[] = {
        [&] { return fit_circle(C, 1e-9).status; },
        [&] { return fit_sphere(S, 1e-9).status; },
    };
    for (const auto &call : calls) {
        // The fits take no allocation stack, so the argument is ignored. Each induced failure must
        // come back as status 1.
        const long points = kwtest::for_each_heap_failure([&](AllocationStack *) { return call() == 1; });
        EXPECT_GE(points, 3);
    }
}

// ---- G_circer, G_sphcer ------------------------------------------------------

TEST(ExactCircle, ThroughThreePoints) {
    Point C;
    double r;
    short found;
    // A right triangle whose hypotenuse joins (1, 0) and (-1, 0): the centre is the midpoint of
    // that side, the origin, and the radius is half its length.
    ASSERT_EQ(G_circer({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, &C, &r, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(norm3(C), 0.0, 1e-15);
    EXPECT_NEAR(r, 1.0, 1e-15);

    // Not in the xy plane: the spatial construction, centre at z = 1.
    ASSERT_EQ(G_circer(on_circle(3, 4, 2, 0.1, 1), on_circle(3, 4, 2, 2.0, 1),
                       on_circle(3, 4, 2, 3.5, 1), &C, &r, &found),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(C.x, 3.0, 1e-13);
    EXPECT_NEAR(C.y, 4.0, 1e-13);
    EXPECT_NEAR(C.z, 1.0, 1e-13);
    EXPECT_NEAR(r, 2.0, 1e-13);

    // A tilted circle in space.
    const Point O = {1, -1, 2}, X = {0.6, 0.0, 0.8}, Y = {0.0, 1.0, 0.0};
    // X and Y must be orthonormal for the points below to lie on a circle of radius 1.5: 0.36 +
    // 0.64 = 1, and their product is 0.
    Point P[3];
    for (int k = 0; k < 3; ++k) {
        const double a = 0.5 + 2.0 * k;
        P[k] = Point{O.x + 1.5 * (std::cos(a) * X.x + std::sin(a) * Y.x),
                     O.y + 1.5 * (std::cos(a) * X.y + std::sin(a) * Y.y),
                     O.z + 1.5 * (std::cos(a) * X.z + std::sin(a) * Y.z)};
    }
    ASSERT_EQ(G_circer(P[0], P[1], P[2], &C, &r, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(norm3(sub(C, O)), 0.0, 1e-13);
    EXPECT_NEAR(r, 1.5, 1e-13);
}

TEST(ExactCircle, DegenerateTrianglesGiveNoCircle) {
    const Point cases[][3] = {
        {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}},      // collinear
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},      // coincident
        {{0, 0, 2}, {1, 2, 3}, {2, 4, 4}},      // collinear in space
        {{0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}},   // flat within MTOL
    };
    for (const auto &c : cases) {
        Point C = {7, 7, 7};
        double r = 7;
        short found = 7;
        E_clrerr();
        // A degenerate triangle is an answer, not an error: status 0, found 0, no error recorded,
        // and centre and radius left as they were.
        EXPECT_EQ(G_circer(c[0], c[1], c[2], &C, &r, &found), 0);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(C.x, 7.0);
        EXPECT_EQ(r, 7.0);
        EXPECT_EQ(NERR.code, 0);
    }
}

TEST(ExactSphere, ThroughFourPointsOrNone) {
    const Point c = {-1, 2, 0.5};
    Point S;
    double r;
    short found;
    ASSERT_EQ(G_sphcer(on_sphere(c, 3, 0.3, 0.0), on_sphere(c, 3, 1.4, 1.0), on_sphere(c, 3, 2.2, 2.5),
                       on_sphere(c, 3, 1.9, 4.4), &S, &r, &found),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(norm3(sub(S, c)), 0.0, 1e-12);
    EXPECT_NEAR(r, 3.0, 1e-12);

    // Four points on one circle form a flat tetrahedron.
    S = {7, 7, 7};
    // The first call has written S and r, so the markers are set again before checking that this
    // one leaves them alone.
    r = 7;
    ASSERT_EQ(G_sphcer(on_circle(0, 0, 1, 0.0, 2), on_circle(0, 0, 1, 1.0, 2), on_circle(0, 0, 1, 2.5, 2),
                       on_circle(0, 0, 1, 4.0, 2), &S, &r, &found),
              0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(S.x, 7.0);
    EXPECT_EQ(r, 7.0);

    // Three collinear points leave a face without a circle.
    ASSERT_EQ(G_sphcer({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 1}, &S, &r, &found), 0);
    // The fourth point is off the line, so the failure comes from the face of the three collinear
    // points, not from four points in a row.
    EXPECT_EQ(found, 0);
}

// ---- G_aretrl, G_cirder ------------------------------------------------------

TEST(TriangleTest, ProperAndImproperTriangles) {
    // The result is 1 for an improper triangle and 0 for a proper one; it is not an error status.
    // The same triangle of height 0.005 changes sides between tol 0.01 and 0.001. The three flat
    // cases with tol 0.01 put the longest side at P0 P1, P1 P2 and P0 P2 in turn, so the height
    // must be taken over the longest side wherever it stands.
    const struct {
        const char *what;
        double tol;
        Point P0, P1, P2;
        long expected;
    } cases[] = {
        {"proper", 1e-6, {0, 0, 0}, {4, 0, 0}, {1, 3, 0}, 0},
        {"obtuse", 1e-6, {0, 0, 0}, {4, 0, 0}, {5, 0.5, 1}, 0},
        {"two points coincide", 1e-6, {1, 1, 1}, {1, 1, 1 + 1e-7}, {3, 0, 0}, 1},
        {"collinear", 1e-6, {0, 0, 0}, {1, 2, 3}, {3, 6, 9}, 1},
        {"height below tol", 0.01, {0, 0, 0}, {2, 0, 0}, {1, 0.005, 0}, 1},
        {"height above tol", 0.001, {0, 0, 0}, {2, 0, 0}, {1, 0.005, 0}, 0},
        {"equilateral", 0.5, {0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(0.75), 0}, 0},
        {"longest side in the middle", 0.01, {1, 0.001, 0}, {2, 0, 0}, {0, 0, 0}, 1},
        {"longest side last", 0.01, {0, 0, 0}, {1, 0.001, 0}, {2, 0, 0}, 1},
    };
    for (const auto &c : cases) EXPECT_EQ(G_aretrl(c.tol, c.P0, c.P1, c.P2), c.expected) << c.what;
}

TEST(CircleFrame, PointsAndAngleDerivatives) {
    const Point O = {1, 2, -1}, X = {0.6, 0.8, 0}, Y = {0, 0, 1};
    const double r = 2.5, t = 37.0;
    // Order n writes n + 1 points, the position and then n derivatives, so order 5 fills all six.
    Point out[6];
    G_cirder(r, t, 5, O, X, Y, out);
    EXPECT_NEAR(norm3(sub(out[0], O)), r, 1e-14);
    // out[4] = out[0] - centre, out[5] = out[1].
    EXPECT_NEAR(norm3(sub(out[4], sub(out[0], O))), 0.0, 1e-14);
    // Differentiating sine and cosine four times gives them back, and the centre drops out with
    // the first derivative; hence entry 5 repeats entry 1 exactly, while entry 4 lacks the centre.
    EXPECT_NEAR(norm3(sub(out[5], out[1])), 0.0, 1e-15);
    // Central differences in radians.
    const double h = 1e-3, hd = h * 180.0 / M_PI;
    Point lo[4], hi[4];
    G_cirder(r, t - hd, 3, O, X, Y, lo);
    G_cirder(r, t + hd, 3, O, X, Y, hi);
    for (int k = 1; k <= 3; ++k) {
        // Derivative k is checked against the difference of entry k - 1. The truncation error is
        // about r h^2 / 6 = 4e-7, well within the tolerance of 1e-5.
        const Point d = {(hi[k - 1].x - lo[k - 1].x) / (2 * h), (hi[k - 1].y - lo[k - 1].y) / (2 * h),
                         (hi[k - 1].z - lo[k - 1].z) / (2 * h)};
        EXPECT_NEAR(norm3(sub(d, out[k])), 0.0, 1e-5) << "derivative " << k;
    }
    // Order 0 writes only the point.
    Point single[2] = {{7, 7, 7}, {7, 7, 7}};
    G_cirder(r, t, 0, O, X, Y, single);
    EXPECT_EQ(single[1].x, 7.0);
    // The difference must be exactly 0: the point may not depend on how many derivatives are asked
    // for.
    EXPECT_EQ(norm3(sub(single[0], out[0])), 0.0);
}

}  // namespace
