// Local interpolation of point sequences: conic, parabolic, cubic and
// circular-arc chains, the biarc between two points with tangents, and the
// conic middle-weight estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "construct/construct_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::ConstructTest;
using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::for_each_heap_failure;
using kwtest::norm3;
using kwtest::scale;
using kwtest::sub;

// Divides the homogeneous coordinates by the weight. An absent weight counts as 1 and an absent z
// as 0, so non-rational and 2-D control points can be compared with plain 3-D points. The z marker
// has to be tested before the division, since a divided marker would no longer compare equal.
Point euclid(const ControlPoint &P) {
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, (P.wz == KW_ABSENT_Z ? 0.0 : P.wz) / w};
}

// The argument must have nonzero length, because the division by the norm is not guarded.
Point unit(const Point &v) { return scale(1.0 / norm3(v), v); }

// The distinct knot values of a curve, in order.
std::vector<double> breaks(const Curve *c) {
    std::vector<double> b;
    // Knots never decrease, so comparing with the last kept value is enough to drop repeats: {0,
    // 0, 0, 0.5, 0.5, 1, 1, 1} gives {0, 0.5, 1}. The bound is inclusive because m is the highest
    // knot index, not the count.
    for (long i = 0; i <= c->knt->m; ++i)
        if (b.empty() || c->knt->U[i] > b.back()) b.push_back(c->knt->U[i]);
    return b;
}

// Every point of Q appears, in order, among the curve's points at its
// distinct knots (the interpolated points sit at the segment joins).
void expect_points_at_joins(Curve *c, const std::vector<Point> &Q, double tol) {
    const std::vector<double> b = breaks(c);
    size_t next = 0;
    for (double u : b) {
        // The third argument changes from 1 to 2 only at exactly u = 1.0, so this helper counts on
        // a curve whose knots end at 1.
        const Point P = kwtools::reference_point(c, u, u == 1.0 ? 2 : 1);
        // One forward pass: a join that matches no point is skipped, so extra joins are allowed,
        // but a missing point stops the count there and the final comparison fails. Each join can
        // match one point at most, which lets a closed sequence find its first point again at the
        // end.
        if (next < Q.size() && dist3(P, Q[next]) < tol) ++next;
    }
    EXPECT_EQ(next, Q.size()) << "not every point lies on a join";
}

// The unit tangent of a curve at u by central differences of the reference evaluator.
Point tangent_at(Curve *c, double u, double h = 1e-6) {
    // Both u - h and u + h must lie inside the knot range. The difference is not divided by 2h
    // because unit() removes the length anyway. At a join the two samples come from different
    // segments, so the result blends both sides.
    const Point a = kwtools::reference_point(c, u - h), b = kwtools::reference_point(c, u + h);
    return unit(sub(b, a));
}

// Works relative to C, with a = A - C and b = B - C: the centre is C + ((|a|^2 b - |b|^2 a) x (a x
// b)) / (2 |a x b|^2). For A (1,0,0), B (0,1,0), C (-1,0,0) the numerator is (8,0,0) and the
// divisor 8, which gives the origin. Collinear points make a x b zero, so callers must rule them
// out first.
Point circumcentre(const Point &A, const Point &B, const Point &C) {
    const Point a = sub(A, C), b = sub(B, C);
    const Point axb = cross3(a, b);
    const Point num = cross3(sub(scale(dot3(a, a), b), scale(dot3(b, b), a)), axb);
    return kwtest::add(C, scale(1.0 / (2.0 * dot3(axb, axb)), num));
}

class LocalInterpolation : public ConstructTest {};

// ---- conic middle weight ---------------------------------------------------

TEST_F(LocalInterpolation, ConicWeightOfQuarterCircleAndCoincidentPoints) {
    double w = 0.0;
    // The legs meet at (1,1,0) at a right angle, and the middle weight of a circular arc is the
    // cosine of half its sweep: cos 45 degrees = sqrt(2)/2.
    B_getciw(&w, Point{1, 0, 0}, Point{1, 1, 0}, Point{0, 1, 0});
    EXPECT_NEAR(w, 0.5 * std::sqrt(2.0), 1e-15);
    // Three equal points span no triangle from which a weight could be measured; the expected
    // answer is exactly 1, as for a straight piece.
    B_getciw(&w, Point{2, 3, 4}, Point{2, 3, 4}, Point{2, 3, 4});
    EXPECT_EQ(w, 1.0);
}

// ---- conic chains ------------------------------------------------------------

TEST_F(LocalInterpolation, ConicCollinearPointsGiveOneStraightSegment) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    Curve c = fresh();
    // The second argument is the highest point index, so 2 stands for three points. Both spans lie
    // on y = x and must merge into one quadratic piece with three control points.
    ASSERT_EQ(N_fitcon(Q, 2, KW_PARAM_CHORD, 2, 0, &c, &stack), 0);
    ASSERT_EQ(c.pol->n, 2);
    EXPECT_EQ(kwtest::knots_of(&c), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    const Point want[3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.pol->Pw[i].w, 1.0);
        kwtest::expect_point_near(euclid(c.pol->Pw[i]), want[i], 1e-15);
    }
}

TEST_F(LocalInterpolation, ConicPointsOnAFullCircleGiveTheCircle) {
    const int n = 8;
    const double r = 2.5;
    std::vector<Point> Q;
    for (int i = 0; i <= n; ++i) {
        // The remainder makes the last point bit-for-bit equal to the first, which cos and sin of
        // a full turn would not guarantee.
        const double t = 2 * kwtest::kPi * (i % n) / n;
        Q.push_back(Point{1 + r * std::cos(t), -1 + r * std::sin(t), 0});
    }
    Curve c = fresh();
    ASSERT_EQ(N_fitcon(Q.data(), n, KW_PARAM_CHORD, 2, 0, &c, &stack), 0);
    // Each of the 8 spans adds a middle and an end control point to the first one: 17 points,
    // highest index 16.
    ASSERT_EQ(c.pol->n, 2 * n);
    // Odd indices hold the middle control points. Each arc sweeps 45 degrees, so its weight is
    // cos(pi/8), about 0.924.
    for (int s = 0; s < n; ++s) EXPECT_NEAR(c.pol->Pw[2 * s + 1].w, std::cos(kwtest::kPi / n), 1e-12);
    for (double u : kwtest::dense(0, 1, 400)) {
        const Point P = kwtools::reference_point(&c, u, u == 1.0 ? 2 : 1);
        EXPECT_NEAR(std::hypot(P.x - 1, P.y + 1), r, 1e-12);
    }
}

TEST_F(LocalInterpolation, ConicCornerPolylineKeepsOrSmoothsTheCorner) {
    Point Q[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
    Curve sharp = fresh(), smooth = fresh();
    // The sixth argument is the corner flag: 1 here keeps the corner at Q[2], and 0 further down
    // rounds it.
    ASSERT_EQ(N_fitcon(Q, 4, KW_PARAM_CHORD, 2, 1, &sharp, &stack), 0);
    // The corner is a control point between a leg along x and a leg along y.
    long at = -1;
    for (long i = 0; i <= sharp.pol->n; ++i)
        if (dist3(euclid(sharp.pol->Pw[i]), Q[2]) < 1e-14) at = i;
    // The corner must be an inner control point, because the next checks read its neighbours at -
    // 1 and at + 1.
    ASSERT_GT(at, 0);
    ASSERT_LT(at, sharp.pol->n);
    kwtest::expect_point_near(unit(sub(Q[2], euclid(sharp.pol->Pw[at - 1]))), Point{1, 0, 0}, 1e-14);
    kwtest::expect_point_near(unit(sub(euclid(sharp.pol->Pw[at + 1]), Q[2])), Point{0, 1, 0}, 1e-14);
    // Q[3] is left out on purpose: it lies inside the straight leg from Q[2] to Q[4], and no join
    // is demanded there. The smooth curve below has to show all five points.
    expect_points_at_joins(&sharp, {Q[0], Q[1], Q[2], Q[4]}, 1e-12);

    ASSERT_EQ(N_fitcon(Q, 4, KW_PARAM_CHORD, 2, 0, &smooth, &stack), 0);
    EXPECT_GT(smooth.pol->n, sharp.pol->n);  // the span into the corner became two conics
    expect_points_at_joins(&smooth, {Q[0], Q[1], Q[2], Q[3], Q[4]}, 1e-12);
    // A negative start value makes the later assertion fail when no join lies on Q[2].
    double u = -1.0;
    for (double b : breaks(&smooth))
        if (dist3(kwtools::reference_point(&smooth, b), Q[2]) < 1e-12) u = b;
    ASSERT_GT(u, 0.0);
    // The smoothed tangent halves the angle between the legs (1,0,0) and (0,1,0). The tolerance is
    // loose because the tangent comes from finite differences.
    kwtest::expect_point_near(tangent_at(&smooth, u), unit(Point{1, 1, 0}), 1e-6);
}

TEST_F(LocalInterpolation, ConicAntiParallelTangentsAcrossAChordGiveAHalfCircle) {
    // Uniform three-point tangents: (0,1,0) at (0,0,0) and (0,-1,0) at (1,0,0).
    std::vector<Point> Q = {{1, -1, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}};
    Curve c = fresh();
    ASSERT_EQ(N_fitcon(Q.data(), 3, KW_PARAM_UNIFORM, 1, 0, &c, &stack), 0);
    expect_points_at_joins(&c, Q, 1e-12);
    // The half circle of radius 0.5 over the chord: two pieces with weights sqrt(2)/2.
    long start = -1;
    // Steps by two because piece ends sit at even indices and the weighted middle points between
    // them.
    for (long i = 0; i <= c.pol->n; i += 2)
        if (dist3(euclid(c.pol->Pw[i]), Q[1]) < 1e-14) start = i;
    ASSERT_GE(start, 0);
    // Two pieces that share an end take five control points, start to start + 4, all of which are
    // read below.
    ASSERT_LE(start + 4, c.pol->n);
    EXPECT_NEAR(c.pol->Pw[start + 1].w, 0.5 * std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(c.pol->Pw[start + 3].w, 0.5 * std::sqrt(2.0), 1e-15);
    kwtest::expect_point_near(euclid(c.pol->Pw[start + 2]), Point{0.5, 0.5, 0}, 1e-15);
    for (int piece = 0; piece < 2; ++piece)
        for (double t : kwtest::dense(0, 1, 20)) {
            // Neighbouring pieces share a control point, so the second one begins only two entries
            // later.
            const Point P = kwtest::bezier_at(c.pol->Pw + start + 2 * piece, 2, t);
            EXPECT_NEAR(std::hypot(P.x - 0.5, P.y), 0.5, 1e-14);
        }
}

TEST_F(LocalInterpolation, ConicTwoDimensionalDataGiveATwoDimensionalCurve) {
    Point Q[4] = {{0, 0, KW_ABSENT_Z}, {1, 1, KW_ABSENT_Z}, {2, 0, KW_ABSENT_Z}, {3, 2, KW_ABSENT_Z}};
    Curve c = fresh();
    ASSERT_EQ(N_fitcon(Q, 3, KW_PARAM_CHORD, 1, 0, &c, &stack), 0);
    // The absent-z marker must survive in every control point; a computed 0 would turn the curve
    // into a 3-D one.
    for (long i = 0; i <= c.pol->n; ++i) EXPECT_EQ(c.pol->Pw[i].wz, KW_ABSENT_Z);
    expect_points_at_joins(&c, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 2, 0}}, 1e-12);
}

TEST_F(LocalInterpolation, ConicErrors) {
    // The middle two points coincide, so the chord between them has no direction. The error is
    // expected under the name of the vector routine G_VECNOR, not N_FITCON.
    Point repeated[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    Point good[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    Curve c = fresh();
    EXPECT_EQ(N_fitcon(repeated, 3, 2, 2, 0, &c, &stack), 1);
    expect_error(17, "G_VECNOR");
    // Tangent option 3 must give code 13, and a highest index of 1, that is two points, code 14.
    EXPECT_EQ(N_fitcon(good, 2, 2, 3, 0, &c, &stack), 1);
    expect_error(13, "N_FITCON");
    EXPECT_EQ(N_fitcon(good, 1, 2, 2, 0, &c, &stack), 1);
    expect_error(14, "N_FITCON");
}

// ---- parabolic chains --------------------------------------------------------

TEST_F(LocalInterpolation, ParabolaPointsGiveBothKnotFormsOfTheParabola) {
    Point Q[3] = {{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}};
    struct Case {
        // With 2 the inner knot is double and the join (0,0,0) is a control point. With 1 the knot
        // is single and the join drops out, being the midpoint of its neighbours (-0.5,0,0) and
        // (0.5,0,0): four points and seven knots instead of five and eight.
        short knots;
        std::vector<Point> points;
        std::vector<double> U;
    } cases[] = {
        {2, {{-1, 1, 0}, {-0.5, 0, 0}, {0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}, {0, 0, 0, 0.5, 0.5, 1, 1, 1}},
        {1, {{-1, 1, 0}, {-0.5, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}, {0, 0, 0, 0.5, 1, 1, 1}},
    };
    for (const Case &k : cases) {
        Curve c = fresh();
        ASSERT_EQ(N_fitpar(Q, 2, KW_PARAM_UNIFORM, 1, k.knots, 0, &c, &stack), 0);
        ASSERT_EQ(c.pol->n + 1, static_cast<long>(k.points.size()));
        for (size_t i = 0; i < k.points.size(); ++i) {
            // Parabolic pieces need no weights, so the result must stay non-rational rather than
            // carry weights of 1.
            EXPECT_EQ(c.pol->Pw[i].w, KW_ABSENT_W);
            kwtest::expect_point_near(euclid(c.pol->Pw[i]), k.points[i], 1e-15);
        }
        const std::vector<double> U = kwtest::knots_of(&c);
        ASSERT_EQ(U.size(), k.U.size());
        for (size_t i = 0; i < U.size(); ++i) EXPECT_NEAR(U[i], k.U[i], 1e-15);
        for (double u : kwtest::dense(0, 1, 50)) {
            const Point P = kwtools::reference_point(&c, u, u == 1.0 ? 2 : 1);
            EXPECT_NEAR(P.y, P.x * P.x, 1e-14);
        }
    }
}

TEST_F(LocalInterpolation, ParabolicSingleKnotsPassTheJoinsAndAreSmooth) {
    std::vector<Point> Q;
    for (int i = 0; i <= 6; ++i) {
        // Squaring i widens the gaps in x from 0.3 to 3.3, so the chord lengths and knot spans are
        // clearly uneven.
        const double x = i * i * 0.3;
        Q.push_back(Point{x, std::sin(x), 0});
    }
    Curve c = fresh();
    ASSERT_EQ(N_fitpar(Q.data(), 6, KW_PARAM_CHORD, 1, 1, 0, &c, &stack), 0);
    expect_points_at_joins(&c, Q, 1e-12);
    const std::vector<double> b = breaks(&c);
    // The first and last breaks are skipped, since a difference from each side needs curve on
    // both.
    for (size_t i = 1; i + 1 < b.size(); ++i) {
        // Left and right derivatives at the knot by one-sided differences.
        const double h = 1e-7;
        const Point P = kwtools::reference_point(&c, b[i]);
        const Point L = scale(1 / h, sub(P, kwtools::reference_point(&c, b[i] - h)));
        const Point R = scale(1 / h, sub(kwtools::reference_point(&c, b[i] + h), P));
        // Compares whole derivative vectors, so a jump in speed fails as well as a kink. The bound
        // is relative to the speed and leaves room for the error of one-sided differences.
        EXPECT_LT(dist3(L, R), 1e-4 * norm3(L)) << "at knot " << b[i];
    }
}

TEST_F(LocalInterpolation, ParabolicErrors) {
    Point Q[3] = {{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}};
    Curve c = fresh();
    EXPECT_EQ(N_fitpar(Q, 2, 1, 1, 5, 0, &c, &stack), 1);
    expect_error(13, "N_FITPAR");
    Curve d = fresh();
    EXPECT_EQ(N_fitpar(Q, 2, 1, 1, 5, 1, &d, &stack), 0);  // corner 1 reads knots as 2
    // For degree 2, m = n + p + 1 gives n + 3.
    EXPECT_EQ(d.knt->m, d.pol->n + 3);
    // The second span's tangents are both perpendicular to its chord.
    Point S[4] = {{1, -1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Curve e = fresh();
    // Parallel end tangents on that span never meet, so there is no middle control point for a
    // parabola, and code 11 is expected.
    EXPECT_EQ(N_fitpar(S, 3, 1, 2, 2, 0, &e, &stack), 1);
    expect_error(11, "N_FITPAR");
    EXPECT_EQ(N_fitpar(Q, 1, 1, 1, 2, 0, &e, &stack), 1);
    expect_error(14, "N_FITPAR");
}

// ---- cubic chains ------------------------------------------------------------

TEST_F(LocalInterpolation, CubicCollinearExample) {
    Point Q[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    Curve c = fresh();
    ASSERT_EQ(N_fitclc(Q, 2, 2, &c, &stack), 0);
    // The inner control points sit at the thirds of each span. The join (1,0,0) is missing from
    // the list because its knot is only double; it is the midpoint of 2/3 and 4/3.
    const double x[6] = {0, 1.0 / 3, 2.0 / 3, 4.0 / 3, 5.0 / 3, 2};
    ASSERT_EQ(c.pol->n, 5);
    for (int i = 0; i < 6; ++i) kwtest::expect_point_near(euclid(c.pol->Pw[i]), Point{x[i], 0, 0}, 1e-15);
    const std::vector<double> U = kwtest::knots_of(&c);
    const std::vector<double> want = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(U.size(), want.size());
    for (size_t i = 0; i < U.size(); ++i) EXPECT_NEAR(U[i], want[i], 1e-15);
}

TEST_F(LocalInterpolation, CubicPassesEveryPointWithOneSpeed) {
    kwtest::Random rnd(45);
    for (short option : {1, 2}) {
        std::vector<Point> Q;
        Point P{0, 0, 0};
        for (int i = 0; i <= 7; ++i) {
            Q.push_back(P);
            // The step of 1 along x outweighs the random part of at most 0.6, so consecutive
            // points cannot coincide.
            P = kwtest::add(P, kwtest::add(Point{1, 0, 0}, rnd.point(-0.6, 0.6)));
        }
        Curve c = fresh();
        ASSERT_EQ(N_fitclc(Q.data(), 7, option, &c, &stack), 0);
        // Seven spans with two inner control points each, plus the two ends, make 16 points,
        // highest index 15.
        ASSERT_EQ(c.pol->n, 15);
        expect_points_at_joins(&c, Q, 1e-12);
        // The speed is the same at the start, middle and end of every segment.
        const std::vector<double> b = breaks(&c);
        const double h = 1e-7;
        // Central difference of the position. The fractions used below stay 1e-5 of a segment away
        // from its ends, so with h = 1e-7 both samples fall in one segment as long as it is longer
        // than 0.01 in u.
        auto speed = [&](double u) {
            return dist3(kwtools::reference_point(&c, u + h), kwtools::reference_point(&c, u - h)) / (2 * h);
        };
        const double L = speed(0.5 * (b[0] + b[1]));
        for (size_t s = 0; s + 1 < b.size(); ++s)
            for (double f : {1e-5, 0.5, 1 - 1e-5})
                EXPECT_NEAR(speed(b[s] + f * (b[s + 1] - b[s])), L, 1e-4 * L);
    }
}

TEST_F(LocalInterpolation, CubicGivenEndTangents) {
    Point Q[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    Curve a = fresh(), b = fresh(), c = fresh();
    ASSERT_EQ(N_fitclc(Q, 3, 1, &a, &stack), 0);
    // Null end tangents mean computed ones, so the result must equal that of N_fitclc exactly, in
    // control points and knots.
    ASSERT_EQ(N_fitclt(Q, 3, nullptr, nullptr, 1, &b, &stack), 0);
    for (long i = 0; i <= a.pol->n; ++i) EXPECT_TRUE(kwtest::same_control_point(a.pol->Pw[i], b.pol->Pw[i]));
    EXPECT_EQ(kwtest::knots_of(&a), kwtest::knots_of(&b));
    // Lengths 3 and 2 are deliberate: the end legs are compared only as directions, so the given
    // tangents need not be unit vectors.
    Point Ts{0, 3, 0}, Te{0, 0, -2};
    ASSERT_EQ(N_fitclt(Q, 3, &Ts, &Te, 1, &c, &stack), 0);
    kwtest::expect_point_near(unit(sub(euclid(c.pol->Pw[1]), Q[0])), Point{0, 1, 0}, 1e-15);
    kwtest::expect_point_near(unit(sub(Q[3], euclid(c.pol->Pw[c.pol->n - 1]))), Point{0, 0, -1}, 1e-15);
    expect_points_at_joins(&c, {Q[0], Q[1], Q[2], Q[3]}, 1e-12);
}

TEST_F(LocalInterpolation, CubicErrors) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    Point zero{0, 0, 0};
    Curve c = fresh();
    EXPECT_EQ(N_fitclc(Q, 1, 1, &c, &stack), 1);
    expect_error(14, "N_FITCLC");
    EXPECT_EQ(N_fitclt(Q, 1, nullptr, nullptr, 1, &c, &stack), 1);
    expect_error(14, "N_FITCLT");
    EXPECT_EQ(N_fitclc(Q, 2, 3, &c, &stack), 1);
    expect_error(13, "N_FITCLC");
    Curve d = fresh();
    // A zero end tangent has no direction; code 17 is expected from G_VECNIP.
    EXPECT_EQ(N_fitclt(Q, 2, &zero, nullptr, 2, &d, &stack), 1);
    expect_error(17, "G_VECNIP");
}

// ---- biarcs --------------------------------------------------------------------

// Every arc of a chain is circular, neighbours share their tangent, and the
// chain leaves P0 along T0 and reaches P1 along T1.
void expect_arc_chain(const ControlPoint *C, long last, const Point &P0, const Point &T0,
                      const Point &P1, const Point &T1) {
    // Arcs share their end points, so a chain of k arcs has the even highest index 2k. A failed
    // ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(last % 2, 0);
    kwtest::expect_point_near(euclid(C[0]), P0, 1e-14);
    kwtest::expect_point_near(euclid(C[last]), P1, 1e-14);
    for (long a = 0; a < last; a += 2) {
        EXPECT_EQ(C[a].w, 1.0);
        EXPECT_EQ(C[a + 2].w, 1.0);
        // Three points of the arc fix a circle; further points of the same arc are then measured
        // against it.
        const Point A = kwtest::bezier_at(C + a, 2, 0.2), B = kwtest::bezier_at(C + a, 2, 0.5),
                    E = kwtest::bezier_at(C + a, 2, 0.9);
        const Point leg1 = sub(euclid(C[a + 1]), euclid(C[a]));
        const Point leg2 = sub(euclid(C[a + 2]), euclid(C[a + 1]));
        // Skips pieces whose legs enclose an angle with a sine below 1e-12. They have no finite
        // circle, and circumcentre would divide by almost zero.
        if (norm3(cross3(leg1, leg2)) < 1e-12 * norm3(leg1) * norm3(leg2)) continue;  // straight
        const Point O = circumcentre(A, B, E);
        const double r = dist3(O, A);
        // The tolerance grows with the radius because nearly straight arcs have very distant
        // centres.
        for (double t : kwtest::dense(0, 1, 16)) EXPECT_NEAR(dist3(kwtest::bezier_at(C + a, 2, t), O), r, 1e-10 * (1 + r));
    }
    // A quadratic piece leaves its first control point along the first leg and arrives along the
    // last, so the legs give the end tangents directly. T0 and T1 may have any nonzero length.
    kwtest::expect_point_near(unit(sub(euclid(C[1]), P0)), unit(T0), 1e-12);
    kwtest::expect_point_near(unit(sub(P1, euclid(C[last - 1]))), unit(T1), 1e-12);
    for (long a = 2; a < last; a += 2) {
        const Point in = unit(sub(euclid(C[a]), euclid(C[a - 1])));
        const Point out = unit(sub(euclid(C[a + 1]), euclid(C[a])));
        kwtest::expect_point_near(in, out, 1e-12);
    }
}

TEST_F(LocalInterpolation, BiarcConfigurations) {
    const Point P0{0, 0, 0}, P1{2, 0, 0};
    struct Case {
        Point T0, T1;
        // The expected highest control point index, twice the number of pieces: 2 is one straight
        // piece, 4 two arcs, 8 four and 12 six.
        long last;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 2},   {{1, 0, 0}, {-1, 0, 0}, 8}, {{-1, 0, 0}, {1, 0, 0}, 8},
        {{-1, 0, 0}, {-1, 0, 0}, 12}, {{0, 1, 0}, {0, -1, 0}, 4}, {{0, 1, 0}, {0, 1, 0}, 8},
        {{1, 1, 0}, {-1, 1, 0}, 8},  {{1, 1e-9, 0}, {1, -1e-9, 0}, 2}, {{1, 2, 0}, {1, -0.5, 0}, 4},
    };
    for (const Case &k : cases) {
        ControlPoint C[KW_BIARC_MAX_LAST + 1];
        long last = -1;
        ASSERT_EQ(N_fitbia(C, &last, P0, k.T0, P1, k.T1), 0);
        EXPECT_EQ(last, k.last) << k.T0.x << "," << k.T0.y << " " << k.T1.x << "," << k.T1.y;
        // A single piece follows the chord, so its middle point is the chord's midpoint (1,0,0).
        // The chain check is passed over because tangents tilted by 1e-9 would miss its 1e-12
        // direction tolerance.
        if (last == 2) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(C[i].w, 1.0);
            kwtest::expect_point_near(euclid(C[1]), Point{1, 0, 0}, 1e-15);
            continue;
        }
        expect_arc_chain(C, last, P0, k.T0, P1, k.T1);
    }
    // The semicircle: two quarter arcs through (1,1,0) with weights sqrt(2)/2.
    ControlPoint C[KW_BIARC_MAX_LAST + 1];
    long last = 0;
    // The half circle has radius 1 about (1,0,0), so its arcs meet at the top, (1,1,0).
    ASSERT_EQ(N_fitbia(C, &last, P0, Point{0, 1, 0}, P1, Point{0, -1, 0}), 0);
    kwtest::expect_point_near(euclid(C[2]), Point{1, 1, 0}, 1e-15);
    EXPECT_NEAR(C[1].w, 0.5 * std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(C[3].w, 0.5 * std::sqrt(2.0), 1e-15);
}

TEST_F(LocalInterpolation, BiarcRandomPlanarChains) {
    kwtest::Random rnd(107);
    for (int trial = 0; trial < 200; ++trial) {
        const Point P0 = rnd.point_xy(-2, 2), P1 = rnd.point_xy(-2, 2);
        const Point T0 = rnd.point_xy(-1, 1), T1 = rnd.point_xy(-1, 1);
        // Drops nearly coincident ends and very short tangents, whose directions are poorly
        // defined, so fewer than 200 trials may reach the call.
        if (dist3(P0, P1) < 0.1 || norm3(T0) < 0.1 || norm3(T1) < 0.1) continue;
        ControlPoint C[KW_BIARC_MAX_LAST + 1];
        long last = 0;
        ASSERT_EQ(N_fitbia(C, &last, P0, T0, P1, T1), 0);
        // Checked before the chain is examined, because the helper reads C up to index last.
        ASSERT_LE(last, KW_BIARC_MAX_LAST);
        expect_arc_chain(C, last, P0, T0, P1, T1);
    }
}

TEST_F(LocalInterpolation, BiarcErrors) {
    ControlPoint C[KW_BIARC_MAX_LAST + 1];
    // The marker values here and in last show that a failing call leaves both outputs untouched.
    for (ControlPoint &c : C) c = ControlPoint{-7, -7, -7, -7};
    long last = -3;
    EXPECT_EQ(N_fitbia(C, &last, Point{1, 1, 0}, Point{1, 0, 0}, Point{1, 1, 0}, Point{0, 1, 0}), 1);
    expect_error(17, "G_VECNOR");
    EXPECT_EQ(last, -3);
    for (const ControlPoint &c : C) EXPECT_EQ(c.wx, -7);
    EXPECT_EQ(N_fitbia(C, &last, Point{0, 0, 0}, Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}), 1);
    expect_error(17, "G_VECNIP");
    // Off the xy plane the symmetric split would repeat without end.
    EXPECT_EQ(N_fitbia(C, &last, Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 0, 1}, Point{0, 1, 0}), 1);
    expect_error(14, "N_FITBIA");
    EXPECT_EQ(last, -3);
}

// ---- arc chains ----------------------------------------------------------------

TEST_F(LocalInterpolation, ArcChainCollinearPointsGiveOneStraightPiece) {
    Point Q[5] = {{0, 0, 0}, {1, 0.5, 0}, {2, 1, 0}, {3, 1.5, 0}, {4, 2, 0}};
    Curve c = fresh();
    ASSERT_EQ(N_fitcir(Q, 4, KW_PARAM_CHORD, 2, &c, &stack), 0);
    ASSERT_EQ(c.pol->n, 2);
    EXPECT_EQ(kwtest::knots_of(&c), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    // All four spans merge into one piece, whose middle point is halfway between (0,0,0) and
    // (4,2,0).
    kwtest::expect_point_near(euclid(c.pol->Pw[1]), Point{2, 1, 0}, 1e-15);
}

TEST_F(LocalInterpolation, ArcChainThroughPointsOnACircle) {
    std::vector<Point> Q;
    // The gaps of 60 and 80 degrees differ, so the data are not symmetric about the middle point.
    for (double deg : {10.0, 70.0, 150.0}) Q.push_back(Point{3 + 2 * std::cos(kwtest::rad(deg)), 1 + 2 * std::sin(kwtest::rad(deg)), 0});
    Curve c = fresh();
    ASSERT_EQ(N_fitcir(Q.data(), 2, KW_PARAM_CHORD, 1, &c, &stack), 0);
    // Every point is an arc end (a junction of the chain) and lies on the curve at its knot.
    size_t found = 0;
    for (long i = 0; i <= c.pol->n; i += 2)
        if (found < Q.size() && dist3(euclid(c.pol->Pw[i]), Q[found]) < 1e-14) ++found;
    EXPECT_EQ(found, Q.size());
    expect_points_at_joins(&c, Q, 1e-12);
    // Circular arcs, tangent-continuous at every junction.
    const ControlPoint *C = c.pol->Pw;
    const long N = c.pol->n;
    // The end tangents passed in are read from the curve itself, so those two comparisons hold by
    // construction. What is tested is that each piece is circular and that neighbours share their
    // tangent.
    expect_arc_chain(C, N, Q[0], sub(euclid(C[1]), Q[0]), Q[2], sub(Q[2], euclid(C[N - 1])));
}

TEST_F(LocalInterpolation, ArcChainClosedSequenceHasEqualEndTangents) {
    std::vector<Point> Q;
    for (int i = 0; i <= 6; ++i) {
        // The remainder makes Q[6] exactly equal to Q[0], so the sequence is closed. The points
        // lie on an ellipse, so the chain cannot simply be one circle.
        const double t = 2 * kwtest::kPi * (i % 6) / 6;
        Q.push_back(Point{2 * std::cos(t), std::sin(t), 0});
    }
    for (short option : {1, 2}) {
        Curve c = fresh();
        ASSERT_EQ(N_fitcir(Q.data(), 6, KW_PARAM_CHORD, option, &c, &stack), 0);
        const long N = c.pol->n;
        const Point Ts = unit(sub(euclid(c.pol->Pw[1]), euclid(c.pol->Pw[0])));
        const Point Te = unit(sub(euclid(c.pol->Pw[N]), euclid(c.pol->Pw[N - 1])));
        kwtest::expect_point_near(Ts, Te, 1e-12);
        expect_points_at_joins(&c, Q, 1e-12);
    }
}

TEST_F(LocalInterpolation, ArcChainErrors) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    Point repeated[3] = {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    Curve c = fresh();
    EXPECT_EQ(N_fitcir(Q, 2, 2, 3, &c, &stack), 1);
    expect_error(13, "N_FITCIR");
    // Option 3 is invalid here too, yet code 17 is expected: the repeated point has to be reported
    // ahead of the option.
    EXPECT_EQ(N_fitcir(repeated, 2, 2, 3, &c, &stack), 1);
    expect_error(17, "G_VECNOR");
    EXPECT_EQ(N_fitcir(Q, 1, 2, 1, &c, &stack), 1);
    expect_error(14, "N_FITCIR");
}

// ---- heap failures -------------------------------------------------------------

TEST_F(LocalInterpolation, EveryHeapFailureIsReported) {
    Point Q[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0.5, 0}, {3, 2, 0}, {4, 1, 0}};
    // One call per routine, with valid data, so that a status of 1 can be put down to the failed
    // allocation. The fourth passes Q[1] as a start tangent, where it serves as the direction
    // (1,1,0).
    const std::function<short(Curve *, AllocationStack *)> calls[] = {
        [&](Curve *c, AllocationStack *s) { return N_fitcon(Q, 4, 2, 1, 0, c, s); },
        [&](Curve *c, AllocationStack *s) { return N_fitpar(Q, 4, 2, 1, 1, 0, c, s); },
        [&](Curve *c, AllocationStack *s) { return N_fitclc(Q, 4, 1, c, s); },
        [&](Curve *c, AllocationStack *s) { return N_fitclt(Q, 4, &Q[1], nullptr, 2, c, s); },
        [&](Curve *c, AllocationStack *s) { return N_fitcir(Q, 4, 2, 1, c, s); },
    };
    for (const auto &call : calls)
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                      // Each run gets its own initialised curve, so nothing from an earlier failed
                      // run is reused. The count compared with 0 keeps the test from passing
                      // without any failure tried.
                      Curve c;
                      U_inicur(&c);
                      return call(&c, s) == 1;
                  }),
                  0);
}

TEST_F(LocalInterpolation, PreallocatedResultTooSmall) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    Curve c = fresh();
    // Room for highest index 4, degree 2 and highest knot index 7 = 4 + 2 + 1, that is five
    // control points, which both fits must find too few. The same curve serves both calls, so the
    // first refusal must leave it as it was.
    ASSERT_EQ(U_getcur(&c, 4, 2, 7, &stack), 0);
    EXPECT_EQ(N_fitcon(Q, 2, 2, 2, 0, &c, &stack), 1);
    expect_error(9, "N_FITCON");
    EXPECT_EQ(N_fitcir(Q, 2, 2, 2, &c, &stack), 1);
    expect_error(9, "N_FITCIR");
}

}  // namespace
