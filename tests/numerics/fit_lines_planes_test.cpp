// Lines and planes fitted to points: exact data give back their line or
// plane, noisy data give the optimum the fit promises (checked against a
// closed form or a brute-force search), and degenerate data fail as told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::cross3;
using kwtest::dot3;
using kwtest::norm3;
using kwtest::sub;

// Divides by the length without a check, so a zero vector would come back as NaN components; the
// callers pass only non-zero vectors.
Point unit(const Point &a) {
    const double l = norm3(a);
    return Point{a.x / l, a.y / l, a.z / l};
}
// The parameter t counts lengths of D, because D is not normalised here. It is a true distance
// only when the caller passes a unit D, as the plane tests do with E1 and E2.
Point along(const Point &B, double t, const Point &D) {
    return Point{B.x + t * D.x, B.y + t * D.y, B.z + t * D.z};
}
// Needs at least one point, since the sums are divided by the size.
Point mean_of(const std::vector<Point> &P) {
    Point c{0, 0, 0};
    for (const Point &p : P) c.x += p.x, c.y += p.y, c.z += p.z;
    return Point{c.x / P.size(), c.y / P.size(), c.z / P.size()};
}
// A small deterministic wobble in [-a, a].
double wobble(int i, double a) { return a * std::sin(1.7 * i + 0.3 * i * i); }

// Distances of the points from the line (B, unit D): mean and largest.
void line_deviations(const std::vector<Point> &P, const Point &B, const Point &D, double *mean,
                     double *largest) {
    // Starting top at -1, below any possible distance, lets the first point set it even when that
    // distance is 0.
    double sum = 0.0, top = -1.0;
    for (const Point &p : P) {
        // |(p - B) x D| is the distance from the line only because D has length 1. B may be any
        // point of the line, as a shift along D adds nothing to the cross product.
        const double d = norm3(cross3(sub(p, B), D));
        sum += d;
        top = std::fmax(top, d);
    }
    *mean = sum / P.size();
    *largest = top;
}

// The fits take the index of the last point, not the count: five points give 4 and a single point
// gives 0. Casting before the subtraction makes an empty set give -1 instead of wrapping round in
// the unsigned size.
long highest(const std::vector<Point> &P) { return static_cast<long>(P.size()) - 1; }

// ---- G_lsqdln --------------------------------------------------------------

TEST(CentroidLine, CollinearPointsGiveTheirLine) {
    const Point B{1, -2, 0.5}, D{2, 1, -3};
    std::vector<Point> P;
    // The mean of these t values is 6.3 / 5 = 1.26, so the centroid is none of the samples. The
    // end t = 4.5 lies 3.24 away from it and the end t = -1 only 2.26, which leaves no tie for the
    // farthest point.
    for (double t : {-1.0, 0.3, 0.5, 2.0, 4.5}) P.push_back(along(B, t, D));
    Point base, dir;
    double mean, largest;
    ASSERT_EQ(G_lsqdln(P.data(), highest(P), &base, &dir, &mean, &largest), 0);
    const Point c = mean_of(P);
    EXPECT_NEAR(base.x, c.x, 1e-14);
    EXPECT_NEAR(base.y, c.y, 1e-14);
    EXPECT_NEAR(base.z, c.z, 1e-14);
    EXPECT_NEAR(norm3(dir), 1.0, 1e-15);
    // The cross product of two unit vectors has the sine of their angle as its length, so this
    // accepts either sense of dir; the sense is checked on its own below.
    EXPECT_NEAR(norm3(cross3(dir, unit(D))), 0.0, 1e-14);
    // Turned towards the point farthest from the centroid in xy (t = 4.5).
    EXPECT_GT(dot3(dir, sub(P[4], c)), 0.0);
    EXPECT_NEAR(mean, 0.0, 1e-13);
    EXPECT_NEAR(largest, 0.0, 1e-13);
}

TEST(CentroidLine, VerticalPointsTakeTheFirstAsReference) {
    // Every xy distance is 0: the first point is the reference.
    Point P[3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    Point base, dir;
    double mean, largest;
    ASSERT_EQ(G_lsqdln(P, 2, &base, &dir, &mean, &largest), 0);
    // The centroid is (0, 0, 1) and the reference point (0, 0, 0) lies below it, so the direction
    // towards the reference is -z. Small whole numbers allow the exact comparisons.
    EXPECT_EQ(base.z, 1.0);
    EXPECT_EQ(dir.x, 0.0);
    EXPECT_EQ(dir.y, 0.0);
    EXPECT_EQ(dir.z, -1.0);
}

TEST(CentroidLine, DeviationsAreThePointDistances) {
    std::vector<Point> P;
    // The wobble in y and z keeps the points off a common line, so the deviations under test are
    // not all zero.
    for (int i = 0; i < 9; ++i) P.push_back(Point{1.0 * i, 0.5 * i + wobble(i, 0.2), wobble(i + 3, 0.1)});
    Point base, dir;
    double mean, largest, m, l;
    ASSERT_EQ(G_lsqdln(P.data(), highest(P), &base, &dir, &mean, &largest), 0);
    // The deviations are recomputed from the returned base and dir, so this checks that the
    // outputs agree with each other, not that the line is the best one.
    line_deviations(P, base, dir, &m, &l);
    EXPECT_NEAR(mean, m, 1e-14);
    EXPECT_NEAR(largest, l, 1e-14);
    EXPECT_GT(largest, 0.0);
}

TEST(CentroidLine, DegenerateSets) {
    Point one = {1, 2, 3};
    // The 7s mark the outputs: one that still reads 7 after a failed call was not written.
    Point base = {7, 7, 7}, dir = {7, 7, 7};
    double mean = 7, largest = 7;
    E_clrerr();
    // Highest index 0 means one point. It coincides with its own centroid and leaves no direction
    // to normalise, so the recorded error carries the name of the normalising routine, not of the
    // fit.
    EXPECT_EQ(G_lsqdln(&one, 0, &base, &dir, &mean, &largest), 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "G_VECNIP");
    EXPECT_EQ(base.x, 7.0);
    EXPECT_EQ(dir.x, 7.0);
    EXPECT_EQ(mean, 7.0);

    // Clears error 17 so that the code and name read next belong to the second call, where highest
    // index -1 stands for an empty set.
    E_clrerr();
    EXPECT_EQ(G_lsqdln(&one, -1, &base, &dir, &mean, &largest), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "G_LSQDLN");
}

// ---- G_lsqdpl --------------------------------------------------------------

TEST(CentroidPlane, CoplanarPointsGiveTheirPlane) {
    // U and V are not perpendicular (their dot product is -0.5), which does not matter: their
    // cross product is still normal to the plane they span.
    const Point O{1, 2, 3}, U{1, 0.5, -1}, V{-0.5, 2, 1};
    const Point N = unit(cross3(U, V));
    std::vector<Point> P;
    // Squaring j gives steps of 0, 1 and 4 along V, so the 12 points are unevenly spaced and their
    // centroid is not simply the middle of the patch.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            P.push_back(Point{O.x + i * U.x + j * j * V.x, O.y + i * U.y + j * j * V.y,
                              O.z + i * U.z + j * j * V.z});
    Point c, normal;
    double mean, largest;
    ASSERT_EQ(G_lsqdpl(P.data(), highest(P), &c, &normal, &mean, &largest), 0);
    const Point centre = mean_of(P);
    EXPECT_NEAR(norm3(sub(c, centre)), 0.0, 1e-14);
    // The absolute value accepts both senses of the normal; a dot product of 1 or -1 between unit
    // vectors means they are parallel.
    EXPECT_NEAR(std::fabs(dot3(normal, N)), 1.0, 1e-14);
    EXPECT_NEAR(mean, 0.0, 1e-13);
    EXPECT_NEAR(largest, 0.0, 1e-13);
}

TEST(CentroidPlane, NormalMinimisesTheScatter) {
    std::vector<Point> P;
    for (int i = 0; i < 12; ++i)
        P.push_back(Point{std::cos(0.5 * i) * (1 + 0.1 * i), std::sin(0.5 * i), 0.3 * i + wobble(i, 0.4)});
    Point c, normal;
    double mean, largest;
    ASSERT_EQ(G_lsqdpl(P.data(), highest(P), &c, &normal, &mean, &largest), 0);
    EXPECT_NEAR(norm3(normal), 1.0, 1e-14);
    // Sums the squared distances from the plane through the returned c with normal n. The terms
    // are distances only for a unit n, which holds for the fitted normal and for every grid
    // direction below.
    auto scatter = [&](const Point &n) {
        double s = 0.0;
        for (const Point &p : P) s += std::pow(dot3(sub(p, c), n), 2);
        return s;
    };
    // No direction of a fine grid over the sphere does better.
    const double best = scatter(normal);
    // Both angles advance by 2 degrees: a runs from pole to pole in 91 steps and b once round in
    // 180. The 1e-12 allows for rounding when a grid direction falls almost on the optimum.
    for (int a = 0; a <= 90; ++a)
        for (int b = 0; b < 180; ++b) {
            const double th = M_PI * a / 90.0, ph = 2 * M_PI * b / 180.0;
            ASSERT_LE(best, scatter(Point{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph),
                                          std::cos(th)}) + 1e-12);
        }
    // The deviations are the distances to the plane.
    double sum = 0.0, top = -1.0;
    for (const Point &p : P) {
        const double d = std::fabs(dot3(sub(p, c), normal));
        sum += d;
        top = std::fmax(top, d);
    }
    EXPECT_NEAR(mean, sum / P.size(), 1e-14);
    EXPECT_NEAR(largest, top, 1e-14);
}

// ---- G_lsqln2 --------------------------------------------------------------

TEST(RegressionLine, ExactLinesAreRecovered) {
    struct Case {
        const char *what;
        std::vector<Point> P;
        double a, b, c;  // expected, when given (NAN otherwise)
    } cases[] = {
        {"y = 2x + 1", {{0, 1, 5}, {1, 3, -2}, {2, 5, 0}, {3, 7, 1}}, NAN, NAN, NAN},
        {"y = -0.25x + 2", {{0, 2, 0}, {4, 1, 0}, {8, 0, 0}, {-4, 3, 0}}, NAN, NAN, NAN},
        {"vertical x = 3", {{3, 0, 0}, {3, 1, 0}, {3, 5, 0}}, -1, 0, 3},
        {"equal extents: x on y", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, -M_SQRT1_2, M_SQRT1_2, 0},
    };
    for (const auto &t : cases) {
        double a, b, c;
        // G_lsqln2 takes a pointer to non-const points, while the table entry is const here, hence
        // the cast.
        ASSERT_EQ(G_lsqln2(const_cast<Point *>(t.P.data()), highest(t.P), &a, &b, &c), 0) << t.what;
        EXPECT_NEAR(a * a + b * b, 1.0, 1e-15) << t.what;
        // With a * a + b * b = 1 this residual is the distance from the line in the xy plane. The
        // z values, such as 5 and -2 in the first case, take no part.
        for (const Point &p : t.P) EXPECT_NEAR(a * p.x + b * p.y + c, 0.0, 1e-13) << t.what;
        // NAN in a marks a case without expected coefficients; it needs isnan because NAN compares
        // unequal even to itself. The signs matter in the others: for equal extents, x on y gives
        // -x + y = 0, while y on x would give x - y = 0 and swap the signs of a and b.
        if (!std::isnan(t.a)) {
            EXPECT_NEAR(a, t.a, 1e-15) << t.what;
            EXPECT_NEAR(b, t.b, 1e-15) << t.what;
            EXPECT_NEAR(c, t.c, 1e-14) << t.what;
        }
    }
}

TEST(RegressionLine, NoisyPointsGiveTheOrdinaryRegression) {
    // x spans more than y: y is regressed on x.
    std::vector<Point> P;
    // x spans 9 and y at most 2.7 plus twice 0.5, so the choice of y as the dependent variable is
    // not in doubt.
    for (int i = 0; i < 10; ++i) P.push_back(Point{1.0 * i, 0.3 * i + 1 + wobble(i, 0.5), 0});
    double a, b, c;
    ASSERT_EQ(G_lsqln2(P.data(), highest(P), &a, &b, &c), 0);
    const Point m = mean_of(P);
    double sxy = 0, sxx = 0;
    for (const Point &p : P) sxy += (p.x - m.x) * (p.y - m.y), sxx += (p.x - m.x) * (p.x - m.x);
    const double slope = sxy / sxx, intercept = m.y - slope * m.x;
    // y = slope * x + intercept is rewritten as slope * x - y + intercept = 0 and divided by q to
    // make (a, b) a unit vector. That is why b is expected to be negative.
    const double q = std::sqrt(slope * slope + 1);
    EXPECT_NEAR(a, slope / q, 1e-13);
    EXPECT_NEAR(b, -1 / q, 1e-13);
    EXPECT_NEAR(c, intercept / q, 1e-13);
}

TEST(RegressionLine, CoincidentPointsAreSingular) {
    // All extents are zero, so no line is singled out; the fit must fail and leave a at its preset
    // 7.
    Point P[3] = {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}};
    double a = 7, b = 7, c = 7;
    E_clrerr();
    EXPECT_EQ(G_lsqln2(P, 2, &a, &b, &c), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_EQ(a, 7.0);
}

// ---- G_lsqln3 --------------------------------------------------------------

TEST(SpaceLine, PointsOnALineGiveThatLine) {
    struct Case {
        const char *what;
        Point B, D;
    } cases[] = {
        {"x dominant", {1, 2, 3}, {4, 1, -2}},
        {"y dominant", {0, -1, 2}, {0.5, 3, 1}},
        {"z dominant", {2, 2, 0}, {-1, 0.5, 5}},
        {"the x axis", {0, 0, 0}, {1, 0, 0}},
    };
    for (const auto &t : cases) {
        std::vector<Point> P;
        for (double s : {-1.0, 0.0, 0.5, 1.5, 2.0}) P.push_back(along(t.B, s, t.D));
        Point base, dir;
        ASSERT_EQ(G_lsqln3(P.data(), highest(P), &base, &dir), 0) << t.what;
        // Only the direction's axis is compared: dir is normalised first, so its length is left
        // open, and the cross product ignores its sense.
        EXPECT_NEAR(norm3(cross3(unit(dir), unit(t.D))), 0.0, 1e-13) << t.what;
        // The base may be any point of the line, so its distance from the true line is tested
        // instead of its coordinates.
        EXPECT_NEAR(norm3(cross3(sub(base, t.B), unit(t.D))), 0.0, 1e-12) << t.what;
    }
}

// ---- G_lsqpln --------------------------------------------------------------

TEST(RegressionPlane, PlanarPointsGiveTheirPlane) {
    struct Case {
        const char *what;
        Point N;
        double d;
    } cases[] = {
        {"z dependent", {0.2, -0.3, 1}, -2},
        {"y dependent", {0.1, 1, 0.4}, 1.5},
        {"x dependent", {1, 0.25, -0.5}, 0.5},
    };
    for (const auto &t : cases) {
        // Points spread along the two directions within the plane.
        const Point N = unit(t.N);
        // The helper vector is parallel to none of the listed normals, so the cross product is
        // non-zero and lies in the plane. N and E1 are perpendicular unit vectors, which makes E2
        // a unit vector too.
        const Point E1 = unit(cross3(N, Point{0.3, 0.5, 0.7}));
        const Point E2 = cross3(N, E1);
        const Point O = {-t.d * N.x, -t.d * N.y, -t.d * N.z};
        std::vector<Point> P;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                P.push_back(along(along(O, 3.0 * i, E1), 2.0 * j - 1.0 * i, E2));
        double a, b, c, d;
        ASSERT_EQ(G_lsqpln(P.data(), highest(P), &a, &b, &c, &d), 0) << t.what;
        EXPECT_NEAR(a * a + b * b + c * c, 1.0, 1e-14) << t.what;
        EXPECT_NEAR(std::fabs(a * N.x + b * N.y + c * N.z), 1.0, 1e-13) << t.what;
        for (const Point &p : P) EXPECT_NEAR(a * p.x + b * p.y + c * p.z + d, 0.0, 1e-12) << t.what;
    }

    // z = const: z depends on x and y, normal (0, 0, -1).
    Point Q[4] = {{0, 0, 4}, {1, 0, 4}, {0, 2, 4}, {3, 1, 4}};
    double a, b, c, d;
    ASSERT_EQ(G_lsqpln(Q, 3, &a, &b, &c, &d), 0);
    // z = 4 + 0x + 0y becomes 0x + 0y - z + 4 = 0, hence c = -1 and d = +4.
    EXPECT_NEAR(a, 0.0, 1e-15);
    EXPECT_NEAR(b, 0.0, 1e-15);
    EXPECT_EQ(c, -1.0);
    EXPECT_NEAR(d, 4.0, 1e-14);
}

TEST(RegressionPlane, NoisyPointsGiveTheOrdinaryRegression) {
    // z has the smallest extent: z = c0 + c1 x + c2 y by least squares.
    std::vector<Point> P;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            P.push_back(Point{2.0 * i, 1.5 * j, 0.1 * i - 0.2 * j + 1 + wobble(4 * i + j, 0.3)});
    double a, b, c, d;
    ASSERT_EQ(G_lsqpln(P.data(), highest(P), &a, &b, &c, &d), 0);
    // The 3 x 3 normal equations, solved by Cramer's rule.
    double M[3][3] = {}, r[3] = {};
    for (const Point &p : P) {
        // One row of the least-squares system for the unknowns (c0, c1, c2). Summing its products
        // builds M from the rows and r from the rows times z.
        const double row[3] = {1, p.x, p.y};
        for (int k = 0; k < 3; ++k) {
            for (int l = 0; l < 3; ++l) M[k][l] += row[k] * row[l];
            r[k] += row[k] * p.z;
        }
    }
    auto det = [](double A[3][3]) {
        return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
               A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
               A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    };
    const double D = det(M);
    double coef[3];
    // Unknown k is the determinant with column k replaced by r, divided by D. A is copied afresh
    // from M each time, because a column replaced for an earlier k must not remain.
    for (int k = 0; k < 3; ++k) {
        double A[3][3];
        std::memcpy(A, M, sizeof A);
        for (int l = 0; l < 3; ++l) A[l][k] = r[l];
        coef[k] = det(A) / D;
    }
    // z = c0 + c1 x + c2 y turns into c1 x + c2 y - z + c0 = 0 before scaling, so coef[0] is
    // compared with d and not with a.
    const double q = std::sqrt(coef[1] * coef[1] + coef[2] * coef[2] + 1);
    EXPECT_NEAR(a, coef[1] / q, 1e-12);
    EXPECT_NEAR(b, coef[2] / q, 1e-12);
    EXPECT_NEAR(c, -1 / q, 1e-12);
    EXPECT_NEAR(d, coef[0] / q, 1e-12);
}

TEST(RegressionPlane, RankDeficientAndTooFewPoints) {
    // Collinear points: the negligible singular value is dropped and the
    // plane still holds every point.
    std::vector<Point> P;
    // Infinitely many planes contain a line, so the coefficients are not compared with fixed
    // values, only checked to hold each point.
    for (int i = 0; i < 5; ++i) P.push_back(Point{1.0 * i, 2.0 * i, 0.5 * i});
    double a, b, c, d;
    ASSERT_EQ(G_lsqpln(P.data(), highest(P), &a, &b, &c, &d), 0);
    for (const Point &p : P) EXPECT_NEAR(a * p.x + b * p.y + c * p.z + d, 0.0, 1e-12);

    // Two points give fewer rows than unknowns.
    E_clrerr();
    // Highest index 1 passes just the first two points, against three unknowns.
    EXPECT_EQ(G_lsqpln(P.data(), 1, &a, &b, &c, &d), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "M_SVDCPF");
}

// ---- G_mxapln --------------------------------------------------------------

struct Grid {
    // n and m are highest indices, so the grid holds (n + 1) * (m + 1) points. Row i starts at i *
    // (m + 1): with m = 4, row 2 starts at element 10.
    Grid(long n, long m, Point (*at)(long, long)) : pts((n + 1) * (m + 1)) {
        for (long i = 0; i <= n; ++i) {
            for (long j = 0; j <= m; ++j) pts[i * (m + 1) + j] = at(i, j);
            // rows keeps addresses inside pts, which stay valid because pts gets its full size
            // before the loop. Do not resize pts later, and do not copy a Grid: the copy's rows
            // would still point into the original.
            rows.push_back(&pts[i * (m + 1)]);
        }
    }
    std::vector<Point> pts;
    std::vector<Point *> rows;
};

TEST(GridNormal, FlatGridGivesTheZAxis) {
    // The second grid swaps the roles of x and y, so its i and j directions turn the other way
    // round, yet +z is expected for both. The unary plus converts each lambda to a function
    // pointer, giving the list a single element type.
    for (auto at : {+[](long i, long j) { return Point{1.0 * i, 0.5 * j, 0}; },
                    +[](long i, long j) { return Point{0.5 * j, 1.0 * i, 0}; }}) {
        Grid g(3, 4, at);
        Point N;
        ASSERT_EQ(G_mxapln(g.rows.data(), 3, 4, 1.0, &N), 0);
        EXPECT_NEAR(N.x, 0.0, 1e-15);
        EXPECT_NEAR(N.y, 0.0, 1e-15);
        EXPECT_NEAR(N.z, 1.0, 1e-15);
    }
}

TEST(GridNormal, TiltedPlanarGridGivesItsNormal) {
    // Uneven cells in the plane spanned by (1, 0, 0.5) and (0, 1, -0.25).
    Grid g(4, 3, [](long i, long j) {
        // The quadratic terms bend the grid lines only within the plane, since z is computed from
        // the shifted a and b.
        const double a = i + 0.1 * j * j, b = j - 0.05 * i * i;
        return Point{a, b, 0.5 * a - 0.25 * b};
    });
    // This is the cross product (1, 0, 0.5) x (0, 1, -0.25), scaled to length 1.
    const Point N = unit(Point{-0.5, 0.25, 1});
    Point out;
    ASSERT_EQ(G_mxapln(g.rows.data(), 4, 3, 0.01, &out), 0);
    EXPECT_NEAR(std::fabs(dot3(out, N)), 1.0, 1e-12);
}

TEST(GridNormal, Failures) {
    // The product term twists the grid, so its points share no plane.
    Grid g(2, 2, [](long i, long j) { return Point{1.0 * i, 1.0 * j, 0.1 * i * j}; });
    Point N = {7, 7, 7};
    E_clrerr();
    EXPECT_EQ(G_mxapln(g.rows.data(), 2, 2, 0.0, &N), 1);
    EXPECT_EQ(NERR.code, 12);
    EXPECT_STREQ(NERR.name, "G_MXAPLN");
    EXPECT_NEAR(norm3(N), 1.0, 1e-15);  // the normalised last estimate

    E_clrerr();
    // Highest row index 0 is a single row of points, which spans no cell.
    EXPECT_EQ(G_mxapln(g.rows.data(), 0, 2, 1.0, &N), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "G_MXAPLN");
}

// ---- exhausted heaps ---------------------------------------------------------

TEST(LineAndPlaneFits, ExhaustedHeapIsReported) {
    std::vector<Point> P;
    for (int i = 0; i < 6; ++i) P.push_back(Point{1.0 * i, 0.5 * i + wobble(i, 0.1), wobble(i + 1, 0.2)});
    Grid g(2, 2, [](long i, long j) { return Point{1.0 * i, 1.0 * j, 0.1 * i * j}; });
    const long n = highest(P);
    struct Case {
        const char *what;
        // The fits differ in their parameters, so each is wrapped in a call that returns just its
        // status. The lambdas capture P, n and g by reference, and these outlive the table.
        std::function<short()> call;
    } cases[] = {
        {"G_lsqdpl", [&] { Point c, N; double m, l; return G_lsqdpl(P.data(), n, &c, &N, &m, &l); }},
        {"G_lsqln2", [&] { double a, b, c; return G_lsqln2(P.data(), n, &a, &b, &c); }},
        {"G_lsqln3", [&] { Point B, D; return G_lsqln3(P.data(), n, &B, &D); }},
        {"G_lsqpln", [&] { double a, b, c, d; return G_lsqpln(P.data(), n, &a, &b, &c, &d); }},
        {"G_mxapln", [&] { Point N; return G_mxapln(g.rows.data(), 2, 2, 1.0, &N); }},
    };
    for (const auto &c : cases) {
        // A run counts as correct when the fit returns its failure status 1.
        const long points = kwtest::for_each_heap_failure([&](AllocationStack *) { return c.call() == 1; });
        // A lower bound on the returned count keeps the test from passing without having exercised
        // any failure.
        EXPECT_GE(points, 2) << c.what;
    }
}

}  // namespace
