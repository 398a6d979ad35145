// Distances, polygon lengths, segment and line distances, the line-plane
// intersection and the two orthogonal projections. Values are checked
// against hand-worked cases, dense sampling and the defining properties of
// a projection (the foot lies on the target and P - foot is perpendicular).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "support/geometry_checks.h"

namespace {

using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;
using kwtest::lerp;
using kwtest::sub;

constexpr double MZ = KW_ABSENT_Z;
constexpr double MW = KW_ABSENT_W;

class Distances : public kwtest::GeometryTest {};

TEST_F(Distances, PointDistances) {
    const Point P{1, 2, 3}, Q{4, 6, 15};
    double d;
    G_dispop(P, Q, &d);
    EXPECT_EQ(d, 13);  // 3, 4, 12
    G_disqpp(P, Q, &d);
    EXPECT_EQ(d, 169);
    G_dispp2(P, Q, &d);  // z ignored
    EXPECT_EQ(d, 5);
    G_disqp2(P, Q, &d);
    EXPECT_EQ(d, 25);
}

TEST_F(Distances, ControlPointDistances) {
    double d;
    // Euclidean distance: (2, 4, 6) / 2 = (1, 2, 3) against (4, 6, 3).
    G_discpp(ControlPoint{2, 4, 6, 2}, ControlPoint{4, 6, 3, MW}, &d);
    EXPECT_EQ(d, 5);
    // A z marker counts as 0.
    G_discpp(ControlPoint{0, 0, MZ, MW}, ControlPoint{0, 0, 2, MW}, &d);
    EXPECT_EQ(d, 2);

    struct Case {
        ControlPoint P, Q;
        double want;
    };
    const Case cases[] = {
        {{1, 2, 3, 1}, {2, 4, 5, 3}, std::sqrt(13.0)},     // 1 + 4 + 4 + 4: all four terms
        {{1, 2, 3, 1}, {4, 6, 3, MW}, 5.0},                // one non-rational: no weight term
        {{1, 2, MZ, 2}, {4, 6, 100, 7}, std::sqrt(50.0)},  // one 2-D: no z term, 9 + 16 + 25
        {{0, 0, MZ, MW}, {3, 4, MZ, MW}, 5.0},             // both 2-D and non-rational
    };
    for (const Case &c : cases) {
        G_discpo(c.P, c.Q, &d);
        EXPECT_DOUBLE_EQ(d, c.want);
    }
}

TEST_F(Distances, PolygonLengths) {
    Point pts[4] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}, {0, 0, 0}};
    double d = -1;
    G_dispol(pts, 3, &d);
    EXPECT_EQ(d, 5 + 12 + 13);
    G_dispol(pts, 0, &d);
    EXPECT_EQ(d, 0);

    ControlPoint cps[3] = {{0, 0, 0, MW}, {6, 8, 0, 2}, {3, 4, 12, MW}};
    G_discpl(cps, 2, &d);  // Euclidean (0,0,0) -> (3,4,0) -> (3,4,12)
    EXPECT_EQ(d, 5 + 12);
    ControlPoint hom[3] = {{0, 0, 0, 1}, {3, 4, 0, 1}, {3, 4, 0, 3}};
    G_discpw(hom, 2, &d);  // homogeneous: 5, then the weight step 2
    EXPECT_EQ(d, 5 + 2);
    G_discpw(hom, -1, &d);
    EXPECT_EQ(d, 0);
}

TEST_F(Distances, ImplicitValues) {
    double v;
    // The unit-normal line x = 2 (a, b, c) = (1, 0, -2): signed distance.
    G_dispnl(1, 0, -2, Point{5, 7, 9}, &v);
    EXPECT_EQ(v, 3);
    G_dispnp(0, 0, 1, -1, Point{5, 7, -2}, &v);
    EXPECT_EQ(v, -3);
}

TEST_F(Distances, SegmentDistanceCases) {
    const Point A{0, 0, 0}, B{2, 0, 0};
    double d;
    ASSERT_EQ(G_dispab(Point{1, 1, 0}, A, B, &d), 0);
    EXPECT_EQ(d, 1);
    ASSERT_EQ(G_dispab(Point{3, 1, 0}, A, B, &d), 0);  // beyond B: to B
    EXPECT_DOUBLE_EQ(d, std::sqrt(2.0));
    ASSERT_EQ(G_dispab(Point{-1, 0, 1}, A, B, &d), 0);  // before A: to A
    EXPECT_DOUBLE_EQ(d, std::sqrt(2.0));
    // The perpendicular-only variant says -1 off the segment.
    ASSERT_EQ(G_disqab(Point{3, 1, 0}, A, B, &d), 0);
    EXPECT_EQ(d, -1);
    ASSERT_EQ(G_disqab(Point{0.5, 0, -4}, A, B, &d), 0);
    EXPECT_EQ(d, 4);
    // Ends included.
    ASSERT_EQ(G_disqab(Point{2, 3, 0}, A, B, &d), 0);
    EXPECT_EQ(d, 3);
    // A segment shorter than MTOL is its midpoint, for both variants.
    const Point C{1, 1, 1}, D{1 + 4e-8, 1, 1};
    const Point M{1 + 2e-8, 1, 1};
    const Point P{5, 4, 1};
    ASSERT_EQ(G_dispab(P, C, D, &d), 0);
    EXPECT_DOUBLE_EQ(d, dist3(P, M));
    ASSERT_EQ(G_disqab(P, C, D, &d), 0);
    EXPECT_DOUBLE_EQ(d, dist3(P, M));
}

TEST_F(Distances, SegmentDistanceAgreesWithDenseSampling) {
    kwtest::Random rnd(5);
    for (int trial = 0; trial < 40; ++trial) {
        const Point A = rnd.point(-2, 2), B = rnd.point(-2, 2), P = rnd.point(-3, 3);
        double d;
        ASSERT_EQ(G_dispab(P, A, B, &d), 0);
        double sampled = DBL_MAX;
        const int samples = 4000;
        for (int k = 0; k <= samples; ++k)
            sampled = std::fmin(sampled, dist3(P, lerp(A, B, double(k) / samples)));
        // The true minimum is at most the sampled one and misses it by at
        // most half a sampling step.
        EXPECT_LE(d, sampled + 1e-12);
        EXPECT_GE(d, sampled - 0.5 * dist3(A, B) / samples);
    }
}

TEST_F(Distances, SegmentDistanceReportsARefusedDivision) {
    // |(P - A) x (B - A)| / |B - A| = 1e-310 falls below the normal range.
    const Point A{0, 0, 0}, B{1e150, 0, 0}, P{5e149, 1e-310, 0};
    double d = 7;
    EXPECT_EQ(G_dispab(P, A, B, &d), 1);
    expect_error(11, "G_DISPAB");
    EXPECT_EQ(d, 7);
    E_clrerr();
    EXPECT_EQ(G_disqab(P, A, B, &d), 1);
    expect_error(11, "G_DISQAB");
}

TEST_F(Distances, LineAndPlaneDistances) {
    kwtest::Random rnd(6);
    for (int trial = 0; trial < 20; ++trial) {
        Line L;
        const Point base = rnd.point(-2, 2), dir = rnd.point(-2, 2), P = rnd.point(-4, 4);
        G_makln2(&L, base, dir, 1);  // the flag is ignored: the whole line
        double d;
        ASSERT_EQ(G_displn(L, P, &d), 0);
        const double want = kwtest::norm3(kwtest::cross3(sub(P, base), dir)) / kwtest::norm3(dir);
        EXPECT_NEAR(d, want, 1e-12);

        Plane S;
        const Point N = rnd.point(-2, 2);
        G_makpln(&S, base, N);
        ASSERT_EQ(G_disppl(S, P, &d), 0);
        EXPECT_NEAR(d, std::fabs(dot3(sub(P, base), N)) / kwtest::norm3(N), 1e-12);
    }
    // Far beyond a segment's end the distance is still to the carrier.
    Line seg;
    G_makln1(&seg, Point{0, 0, 0}, Point{1, 0, 0}, 1);
    double d;
    ASSERT_EQ(G_displn(seg, Point{10, 2, 0}, &d), 0);
    EXPECT_DOUBLE_EQ(d, 2);
}

TEST_F(Distances, ZeroDirectionsAndNormalsFail) {
    Line L;
    G_makln2(&L, Point{1, 1, 1}, Point{0, 0, 0}, 0);
    double d = 3;
    EXPECT_EQ(G_displn(L, Point{0, 0, 0}, &d), 1);
    expect_error(17, "G_VECNOR");
    EXPECT_EQ(d, 3);

    E_clrerr();
    Plane S;
    G_makpln(&S, Point{0, 0, 0}, Point{0, 0, 0});
    Point X = kwtest::sentinel_point();
    EXPECT_EQ(G_prjppl(S, Point{1, 2, 3}, &X), 1);
    expect_error(17, "G_VECNOR");
    expect_point_eq(X, kwtest::sentinel_point());
    E_clrerr();
    EXPECT_EQ(G_disppl(S, Point{1, 2, 3}, &d), 1);
    EXPECT_EQ(d, 3);
}

TEST_F(Distances, LinePlaneIntersection) {
    Line L;
    G_makln2(&L, Point{0, 0, 0}, Point{0, 0, 2}, 0);
    Plane z1, z3;
    G_makpln(&z1, Point{5, 5, 1}, Point{0, 0, 1});
    G_makpln(&z3, Point{0, 0, 3}, Point{0, 0, -4});
    Point X;
    double t;
    short found = 9;
    ASSERT_EQ(G_intlnp(L, z1, &X, &t, &found), 0);
    EXPECT_EQ(found, 1);
    expect_point_eq(X, Point{0, 0, 1});
    EXPECT_EQ(t, 0.5);

    // On a segment the plane z = 3 lies at t = 1.5: not found, the
    // parameter stored, the point untouched.
    G_linsfl(&L, 1);
    X = kwtest::sentinel_point();
    ASSERT_EQ(G_intlnp(L, z3, &X, &t, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(t, 1.5);
    expect_point_eq(X, kwtest::sentinel_point());
    // The end of the segment itself counts.
    Plane z2;
    G_makpln(&z2, Point{0, 0, 2}, Point{0, 0, 1});
    ASSERT_EQ(G_intlnp(L, z2, &X, &t, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(t, 1);
}

TEST_F(Distances, NearlyParallelLineAndPlaneAreNotIntersected) {
    Line L;
    G_makln2(&L, Point{0, 0, 0}, Point{1, 0, 1e-13}, 0);  // den = 1e-13 < LTOL
    Plane S;
    G_makpln(&S, Point{0, 0, 1}, Point{0, 0, 1});
    Point X = kwtest::sentinel_point();
    double t = 42;
    short found = 9;
    ASSERT_EQ(G_intlnp(L, S, &X, &t, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(t, 42);
    expect_point_eq(X, kwtest::sentinel_point());
    // Far enough from parallel it meets the plane at x = 1 / slope.
    G_makln2(&L, Point{0, 0, 0}, Point{1, 0, 1e-6}, 0);
    ASSERT_EQ(G_intlnp(L, S, &X, &t, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(X.x, 1e6, 1e-3);
    EXPECT_NEAR(X.z, 1, 1e-9);
}

TEST_F(Distances, LinePlaneIntersectionReportsARefusedDivision) {
    Line L;
    G_makln2(&L, Point{0, 0, 0}, Point{1, 0, 1e-11}, 0);
    Plane S;
    G_makpln(&S, Point{0, 0, 1e300}, Point{0, 0, 1});  // 1e300 / 1e-11 overflows
    Point X;
    double t;
    short found;
    EXPECT_EQ(G_intlnp(L, S, &X, &t, &found), 1);
    expect_error(11, "G_INTLNP");
}

TEST_F(Distances, ProjectionsArePerpendicularAndOnTheirTarget) {
    kwtest::Random rnd(7);
    for (int trial = 0; trial < 30; ++trial) {
        const Point base = rnd.point(-2, 2), dir = rnd.point(-2, 2), P = rnd.point(-3, 3);
        Line L;
        G_makln2(&L, base, dir, 0);
        Point X;
        double t;
        short found = 0;
        ASSERT_EQ(G_prjpln(L, P, &X, &t, &found), 0);
        ASSERT_EQ(found, 1);
        expect_point_near(X, kwtest::add(base, kwtest::scale(t, dir)), 1e-12);  // on the line
        EXPECT_NEAR(dot3(sub(P, X), dir), 0, 1e-12);                            // perpendicular

        // A segment reports its foot only inside [0, 1].
        G_linsfl(&L, 1);
        short on_segment = 9;
        Point Y = kwtest::sentinel_point();
        double ts;
        ASSERT_EQ(G_prjpln(L, P, &Y, &ts, &on_segment), 0);
        EXPECT_EQ(on_segment, (t >= 0 && t <= 1) ? 1 : 0);
        if (!on_segment) expect_point_eq(Y, kwtest::sentinel_point());

        const Point N = rnd.point(-2, 2);
        Plane S;
        G_makpln(&S, base, N);
        ASSERT_EQ(G_prjppl(S, P, &X), 0);
        EXPECT_NEAR(dot3(sub(X, base), N), 0, 1e-12);                        // on the plane
        EXPECT_NEAR(kwtest::norm3(kwtest::cross3(sub(P, X), N)), 0, 1e-12);  // along N
    }
}

}  // namespace
