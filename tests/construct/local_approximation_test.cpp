// Local approximation of point sequences within a tolerance: conic and
// cubic chains.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "construct/construct_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::ConstructTest;
using kwtest::dist3;
using kwtest::expect_error;
using kwtest::for_each_heap_failure;
using kwtest::norm3;
using kwtest::scale;
using kwtest::sub;

// The absent marks are replaced before the division: a missing w counts as 1 and a missing z as 0.
// So (2, 4) with absent z and w = 2 becomes (1, 2, 0).
Point euclid(const ControlPoint &P) {
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, (P.wz == KW_ABSENT_Z ? 0.0 : P.wz) / w};
}

// Projects P on the line and clamps the foot to the segment. For A = (0, 0, 0), B = (2, 0, 0), P =
// (3, 1, 0), t = 6 / 4 is cut to 1 and the distance is that to B, the root of 2. A segment of zero
// length takes t = 0, which avoids dividing by zero.
double segment_distance(const Point &P, const Point &A, const Point &B) {
    const Point d = sub(B, A);
    const double dd = kwtest::dot3(d, d);
    double t = dd > 0 ? kwtest::dot3(sub(P, A), d) / dd : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return dist3(P, kwtest::add(A, scale(t, d)));
}

// The largest distance of the points from a dense polyline of the curve.
double worst_distance(const Curve *c, const std::vector<Point> &Q) {
    const double a = c->knt->U[0], b = c->knt->U[c->knt->m];
    std::vector<Point> poly;
    // The final sample sits on the end knot, which closes the last span, so it is evaluated with 2
    // in place of 1 as its last argument.
    for (int i = 0; i <= 6000; ++i) poly.push_back(kwtools::reference_point(c, a + (b - a) * i / 6000, i == 6000 ? 2 : 1));
    double worst = 0.0;
    for (const Point &P : Q) {
        double best = DBL_MAX;
        for (size_t j = 0; j + 1 < poly.size(); ++j) best = std::min(best, segment_distance(P, poly[j], poly[j + 1]));
        worst = std::max(worst, best);
    }
    return worst;
}

// Gives n + 1 points with both ends included; angles are in degrees, and from > to runs clockwise.
// With 0, 90 and n = 9 the points are 10 degrees apart.
std::vector<Point> arc_points(double r, double from, double to, int n, const Point &O = {0, 0, 0}) {
    std::vector<Point> Q;
    for (int i = 0; i <= n; ++i) {
        const double t = kwtest::rad(from + (to - from) * i / n);
        Q.push_back(Point{O.x + r * std::cos(t), O.y + r * std::sin(t), 0});
    }
    return Q;
}

// The unit tangents point counterclockwise whatever the order of from and to, so a caller that
// runs clockwise has to negate them.
std::vector<Point> arc_tangents(double from, double to, int n) {
    std::vector<Point> T;
    for (int i = 0; i <= n; ++i) {
        const double t = kwtest::rad(from + (to - from) * i / n);
        T.push_back(Point{-std::sin(t), std::cos(t), 0});
    }
    return T;
}

class LocalApproximation : public ConstructTest {};

// ---- conic chains ------------------------------------------------------------

TEST_F(LocalApproximation, ConicArcIsOnePiece) {
    std::vector<Point> Q = arc_points(1, 0, 90, 9), T = arc_tangents(0, 90, 9);
    Curve c = fresh();
    // The counts passed to the fitting calls are highest indices, so 9 stands for ten points. The
    // 0 after T says that tangents are supplied; other tests pass null with 1.
    ASSERT_EQ(N_fitcqa(Q.data(), 9, T.data(), 0, 9, 1e-3, &c, &stack), 0);
    ASSERT_EQ(c.pol->n, 2);
    // The tangent at (1, 0) is vertical and the one at (0, 1) horizontal; they cross at (1, 1),
    // the middle control point of the single conic.
    kwtest::expect_point_near(euclid(c.pol->Pw[1]), Point{1, 1, 0}, 1e-12);
    EXPECT_EQ(kwtest::knots_of(&c), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_LT(worst_distance(&c, Q), 1e-3);
}

TEST_F(LocalApproximation, ConicClosedDataEndTheFirstPieceHalfway) {
    // A lens: the upper arc from (-1,0) to (1,0) about (0,-1), back along the lower one.
    const double r = std::sqrt(2.0);
    std::vector<Point> Q = arc_points(r, 135, 45, 4, Point{0, -1, 0});
    std::vector<Point> lower = arc_points(r, -45, -135, 4, Point{0, 1, 0});
    // The lower arc's first point repeats (1, 0), the last of the upper arc, so it is skipped.
    // That leaves 5 + 4 = 9 points, highest index 8.
    Q.insert(Q.end(), lower.begin() + 1, lower.end());
    // Sines and cosines leave rounding differences, so the end is copied from the start to close
    // the data exactly.
    Q.back() = Q.front();
    std::vector<Point> T = arc_tangents(135, 45, 4);
    // Both arcs run clockwise, against the direction of arc_tangents. The corner at Q[4] keeps the
    // upper arc's tangent, because the lower list is added from index 1.
    for (Point &t : T) t = scale(-1, t);
    std::vector<Point> Tl = arc_tangents(-45, -135, 4);
    for (size_t i = 1; i < Tl.size(); ++i) T.push_back(scale(-1, Tl[i]));
    Curve c = fresh();
    ASSERT_EQ(N_fitcqa(Q.data(), 8, T.data(), 0, 8, 1e-3, &c, &stack), 0);
    // The first piece runs from (-1, 0), climbing at 45 degrees, to (1, 0), falling at 45 degrees,
    // so its tangents cross at (0, 1). A step limit of 8 would allow the whole loop, but its two
    // ends coincide and give no chord.
    kwtest::expect_point_near(euclid(c.pol->Pw[1]), Point{0, 1, 0}, 1e-12);
    kwtest::expect_point_near(euclid(c.pol->Pw[2]), Q[4], 1e-14);
    EXPECT_LT(worst_distance(&c, Q), 1e-3);
}

TEST_F(LocalApproximation, ConicOutlierAndSingleSpans) {
    std::vector<Point> Q;
    for (int i = 0; i <= 8; ++i) Q.push_back(Point{double(i), 0.1 * i * i, 0});
    // Moves the point (4, 1.6) to (4, 4.6), far beyond the tolerance of 1e-3.
    Q[4].y += 3.0;  // an outlier
    Curve c = fresh();
    ASSERT_EQ(N_fitcqa(Q.data(), 8, nullptr, 1, 8, 1e-3, &c, &stack), 0);
    bool through = false;
    // Conic pieces share their end points, so the ends sit at the even indices. One of them must
    // be the outlier itself.
    for (long i = 0; i <= c.pol->n; i += 2) through = through || dist3(euclid(c.pol->Pw[i]), Q[4]) < 1e-14;
    EXPECT_TRUE(through);
    EXPECT_LT(worst_distance(&c, Q), 1e-3);
    Curve one = fresh();
    ASSERT_EQ(N_fitcqa(Q.data(), 8, nullptr, 1, 1, 1e-3, &one, &stack), 0);
    size_t next = 0;
    // With a step limit of 1 each data point must end a piece. The walk matches the points in
    // order and passes over further ends, so a span made of several pieces is accepted.
    for (long i = 0; i <= one.pol->n; i += 2)
        if (next < Q.size() && dist3(euclid(one.pol->Pw[i]), Q[next]) < 1e-14) ++next;
    EXPECT_EQ(next, Q.size());  // every point is a piece end
}

TEST_F(LocalApproximation, ConicCollinearDataGiveStraightPieces) {
    std::vector<Point> Q, T;
    for (int i = 0; i <= 6; ++i) {
        // Odd points are shifted along the line, not off it: i = 1 gives (1.1, 0.55). The spacing
        // is uneven but y = x / 2 still holds, and the tangent (1, 0.5) is divided by its length,
        // the root of 1.25.
        Q.push_back(Point{1.0 * i + 0.1 * (i % 2), 0.5 * i + 0.05 * (i % 2), 0});
        T.push_back(kwtest::scale(1 / std::sqrt(1.25), Point{1, 0.5, 0}));
    }
    for (long maxstep : {1L, 3L, 6L}) {
        Curve c = fresh();
        ASSERT_EQ(N_fitcqa(Q.data(), 6, T.data(), 0, maxstep, 1e-6, &c, &stack), 0);
        for (long i = 0; i <= c.pol->n; ++i) {
            // A straight piece has to be a plain one: a weight of exactly 1 and each control point
            // on the line.
            EXPECT_EQ(c.pol->Pw[i].w, 1.0);
            const Point P = euclid(c.pol->Pw[i]);
            EXPECT_NEAR(P.y, 0.5 * P.x, 1e-14);
        }
    }
}

TEST_F(LocalApproximation, ConicNoisyDataStayWithinTolerance) {
    kwtest::Random rnd(115);
    std::vector<Point> Q;
    for (int i = 0; i <= 40; ++i) {
        const double t = 0.1 * i;
        // The noise moves a point by at most about 1.4e-3, which is below the smaller tolerance of
        // 3e-3, so a smooth curve can satisfy both.
        Q.push_back(Point{t + rnd.uniform(-1e-3, 1e-3), std::sin(t) + rnd.uniform(-1e-3, 1e-3), 0.2 * t});
    }
    for (double tol : {1e-2, 3e-3}) {
        Curve c = fresh();
        ASSERT_EQ(N_fitcqa(Q.data(), 40, nullptr, 1, 40, tol, &c, &stack), 0);
        EXPECT_LT(worst_distance(&c, Q), tol * (1 + 1e-9));
        // A piece adds two control points, so 40 pieces over the 40 spans would give a highest
        // index of 80.
        EXPECT_LT(c.pol->n, 80);  // fewer pieces than spans
    }
}

TEST_F(LocalApproximation, ConicErrors) {
    std::vector<Point> Q = arc_points(1, 0, 90, 4);
    Curve c = fresh();
    // The refusals in turn: supplied tangents announced but null, a step limit of 0, estimated
    // tangents from only two points, and for N_fitlqa a window that starts and ends at index 2.
    EXPECT_EQ(N_fitcqa(Q.data(), 4, nullptr, 0, 4, 1e-3, &c, &stack), 1);
    expect_error(14, "N_FITCQA");
    EXPECT_EQ(N_fitcqa(Q.data(), 4, nullptr, 1, 0, 1e-3, &c, &stack), 1);
    expect_error(14, "N_FITCQA");
    EXPECT_EQ(N_fitcqa(Q.data(), 1, nullptr, 1, 1, 1e-3, &c, &stack), 1);
    expect_error(14, "N_FITCQA");
    ControlPoint out[5];
    long count = -1;
    EXPECT_EQ(N_fitlqa(Q.data(), 2, 2, 1e-3, 1e-4, 1e-6, out, &count, Q[0], Q[1]), 1);
    expect_error(14, "N_FITLQA");
}

// ---- cubic chains ------------------------------------------------------------

TEST_F(LocalApproximation, CubicTwoPointsAndCollinearData) {
    Point Q[2] = {{0, 0, 0}, {3, 0, 0}};
    Point T[2] = {{0.6, 0.8, 0}, {0.6, -0.8, 0}};
    Curve c = fresh();
    ASSERT_EQ(N_fitcca(Q, 1, T, 0, 0, 1, 1e-3, &c, &stack), 0);
    ASSERT_EQ(c.pol->n, 3);
    // The chord is 3 long and each inner control point lies a third of it, 1, along its tangent:
    // Q[0] + T[0] = (0.6, 0.8) and Q[1] - T[1] = (2.4, 0.8).
    kwtest::expect_point_near(euclid(c.pol->Pw[1]), Point{0.6, 0.8, 0}, 1e-14);
    kwtest::expect_point_near(euclid(c.pol->Pw[2]), Point{2.4, 0.8, 0}, 1e-14);
    // Two points without tangents give nothing to estimate them from, so the call is refused.
    EXPECT_EQ(N_fitcca(Q, 1, nullptr, 1, 0, 1, 1e-3, &c, &stack), 1);
    expect_error(14, "N_FITCCA");

    Point L[4] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    Curve d = fresh();
    ASSERT_EQ(N_fitcca(L, 3, nullptr, 1, 0, 3, 1e-6, &d, &stack), 0);
    ASSERT_EQ(d.pol->n, 3);
    // The uneven points 0, 1, 3, 4 become one piece, whose inner control points divide the full
    // chord of 4 into thirds, whatever the spacing of the data.
    kwtest::expect_point_near(euclid(d.pol->Pw[1]), Point{4.0 / 3, 0, 0}, 1e-14);
    kwtest::expect_point_near(euclid(d.pol->Pw[2]), Point{8.0 / 3, 0, 0}, 1e-14);
}

TEST_F(LocalApproximation, CubicPlanarAndTwistedDataStayWithinTolerance) {
    std::vector<Point> planar, helix;
    for (int i = 0; i <= 30; ++i) {
        const double t = 0.15 * i;
        planar.push_back(Point{2 * std::cos(t), std::sin(t), 0});
        helix.push_back(Point{std::cos(t), std::sin(t), 0.3 * t});
    }
    // The ellipse stays in a plane and the helix does not, so both kinds of cubic piece are
    // exercised.
    for (const auto *Q : {&planar, &helix})
        for (double tol : {1e-2, 1e-3}) {
            Curve c = fresh();
            ASSERT_EQ(N_fitcca(const_cast<Point *>(Q->data()), 30, nullptr, 1, 0, 30, tol, &c, &stack), 0);
            EXPECT_LT(worst_distance(&c, *Q), tol * (1 + 1e-9));
            // A cubic piece adds three control points, so one piece for each of the 30 spans would
            // reach 90.
            EXPECT_LT(c.pol->n, 90);
        }
}

TEST_F(LocalApproximation, CubicTwistedPieceWithAPointBehindItsStartIsRefused) {
    // The end tangent lines are skew; the inner point lies behind Q[0] along T[0].
    Point Q[3] = {{0, 0, 0}, {-0.5, 0.2, 0.3}, {2, 0, 0}};
    Point T[3] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    T[2] = scale(1 / std::sqrt(2.0), T[2]);
    double v[3];
    ASSERT_EQ(N_fitcpa(Q, 2, 1, 2, v), 0);
    ControlPoint out[4];
    long count = -1;
    // The refusal is no error: the call returns 0 and reports it through count, which starts at -1
    // to show that it is written. The tolerance of 10 exceeds all distances between the points, so
    // it cannot be what rejects the piece.
    ASSERT_EQ(N_fitlca(Q, 2, T, 0, 2, v, 10.0, 1e-4, 1e-6, out, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(LocalApproximation, CubicSmoothJoinSpacesKnotsByTheLegs) {
    Point Q[3] = {{0, 0, 0}, {3, 0, 0}, {9, 0, 0}};
    Point T[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    Curve triple = fresh(), c = fresh();
    // The two calls differ only in the argument after the tangent option, 0 here and 1 below,
    // which asks for the smooth join.
    ASSERT_EQ(N_fitcca(Q, 2, T, 0, 0, 1, 1e-6, &triple, &stack), 0);
    ASSERT_EQ(N_fitcca(Q, 2, T, 0, 1, 1, 1e-6, &c, &stack), 0);
    // Two separate cubics need seven control points. The smooth join drops the shared one and
    // leaves six, with a double knot in place of the triple one.
    ASSERT_EQ(c.pol->n, 5);
    // The chords are 3 and 6, and a third of each gives legs of 1 and 2 beside the join, which
    // puts the knot at 1 / (1 + 2).
    const std::vector<double> U = kwtest::knots_of(&c), want = {0, 0, 0, 0, 1.0 / 3, 1.0 / 3, 1, 1, 1, 1};
    ASSERT_EQ(U.size(), want.size());
    for (size_t i = 0; i < U.size(); ++i) EXPECT_NEAR(U[i], want[i], 1e-15);
    // Each piece is its triple-knot piece under a linear change of parameter.
    const double tj = triple.knt->U[4];
    // f is the fraction travelled along a piece, so one value addresses matching points of both
    // curves although their joins lie at different parameters. Only the second piece reaches the
    // end knot, hence the switch at f = 1.
    for (double f : kwtest::dense(0, 1, 20)) {
        kwtest::expect_point_near(kwtools::reference_point(&c, f / 3), kwtools::reference_point(&triple, f * tj), 1e-13);
        kwtest::expect_point_near(kwtools::reference_point(&c, 1.0 / 3 + f * 2 / 3, f == 1 ? 2 : 1),
                                  kwtools::reference_point(&triple, tj + f * (1 - tj), f == 1 ? 2 : 1), 1e-13);
    }
}

TEST_F(LocalApproximation, CubicErrors) {
    // The points are 0.5e-7 apart, not equal, yet close enough to be refused as coincident.
    Point Q[2] = {{0, 0, 0}, {0.5e-7, 0, 0}};
    Point T[2] = {{1, 0, 0}, {1, 0, 0}};
    Curve c = fresh();
    EXPECT_EQ(N_fitcca(Q, 1, T, 0, 0, 1, 1e-3, &c, &stack), 1);
    expect_error(14, "N_FITCCA");
    EXPECT_EQ(N_fitcca(Q, 1, T, 0, 0, 0, 1e-3, &c, &stack), 1);
    expect_error(14, "N_FITCCA");
    double v[2] = {0, 1};
    ControlPoint out[4];
    long count = 0;
    // The window starts and ends at index 1 and so holds no span.
    EXPECT_EQ(N_fitlca(Q, 1, T, 1, 1, v, 1e-3, 1e-4, 1e-6, out, &count), 1);
    expect_error(14, "N_FITLCA");
}

TEST_F(LocalApproximation, EveryHeapFailureIsReported) {
    std::vector<Point> Q;
    for (int i = 0; i <= 12; ++i) {
        const double t = 0.3 * i;
        // The comparison multiplies as 0 or 1, so every third point is lifted out of the plane: i
        // = 3 gets z = 0.09 and i = 4 gets 0.
        Q.push_back(Point{std::cos(t), std::sin(t), 0.1 * t * (i % 3 == 0)});
    }
    const std::function<short(Curve *, AllocationStack *)> calls[] = {
        [&](Curve *c, AllocationStack *s) { return N_fitcqa(Q.data(), 12, nullptr, 1, 12, 1e-3, c, s); },
        [&](Curve *c, AllocationStack *s) { return N_fitcca(Q.data(), 12, nullptr, 1, 1, 12, 1e-3, c, s); },
    };
    // Both chains are tested through one signature, and each attempt starts from an empty curve so
    // that nothing is carried over from the one before.
    for (const auto &call : calls)
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                      Curve c;
                      U_inicur(&c);
                      return call(&c, s) == 1;
                  }),
                  0);
}

}  // namespace

// ---- biarc chains through point sequences --------------------------------------

namespace {

class BiarcFit : public ConstructTest {};

TEST_F(BiarcFit, CollinearPointsGiveStraightBiarcs) {
    std::vector<Point> Q;
    for (int i = 0; i <= 6; ++i) Q.push_back(Point{1.0 * i, 0.5 * i, 0});
    Curve one = fresh(), two = fresh();
    ASSERT_EQ(N_fitcba(Q.data(), 6, nullptr, 2, 6, 1e-6, &one, &stack), 0);
    // A window of collinear points yields a single quadratic instead of two arcs. Its middle
    // control point is the midpoint of (0, 0) and (6, 3).
    ASSERT_EQ(one.pol->n, 2);
    kwtest::expect_point_near(euclid(one.pol->Pw[1]), Point{3, 1.5, 0}, 1e-14);
    EXPECT_EQ(kwtest::knots_of(&one), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(N_fitcba(Q.data(), 6, nullptr, 2, 2, 1e-6, &two, &stack), 0);
    // A step limit of 2 cuts the six spans into three windows with two control points each.
    EXPECT_EQ(two.pol->n, 6);
    for (long i = 0; i <= two.pol->n; ++i) {
        EXPECT_EQ(two.pol->Pw[i].w, 1.0);
        const Point P = euclid(two.pol->Pw[i]);
        EXPECT_NEAR(P.y, 0.5 * P.x, 1e-14);
    }
}

TEST_F(BiarcFit, TwoPointsGiveTheirBiarc) {
    Point Q[2] = {{0, 0, 0}, {2, 1, 0}};
    Point T[2] = {{1, 2, 0}, {1, -0.5, 0}};
    ControlPoint B[KW_BIARC_MAX_LAST + 1];
    long last = 0;
    // The direct biarc of the two points is the reference; the chain must return it unchanged. The
    // tangents are not of unit length.
    ASSERT_EQ(N_fitbia(B, &last, Q[0], T[0], Q[1], T[1]), 0);
    Curve c = fresh();
    ASSERT_EQ(N_fitcba(Q, 1, T, 1, 1, 1e-6, &c, &stack), 0);
    ASSERT_EQ(c.pol->n, last);
    for (long i = 0; i <= last; ++i) kwtest::expect_point_near(euclid(c.pol->Pw[i]), euclid(B[i]), 1e-15);
    EXPECT_EQ(N_fitcba(Q, 1, nullptr, 2, 1, 1e-6, &c, &stack), 1);
    expect_error(14, "N_FITCBA");
}

TEST_F(BiarcFit, ClosedDataAndTolerance) {
    std::vector<Point> Q = arc_points(2, 0, 360, 12);
    Q.back() = Q.front();
    Curve c = fresh();
    ASSERT_EQ(N_fitcba(Q.data(), 12, nullptr, 2, 12, 1e-6, &c, &stack), 0);
    // The first window runs to the middle point: a half circle of two arcs.
    kwtest::expect_point_near(euclid(c.pol->Pw[4]), Q[6], 1e-12);
    EXPECT_LT(worst_distance(&c, Q), 1e-6);  // the dense polyline's own sagitta is 3e-7

    kwtest::Random rnd(108);
    std::vector<Point> W;
    for (int i = 0; i <= 30; ++i) {
        const double t = 0.2 * i;
        W.push_back(Point{t, std::sin(t) + rnd.uniform(-1e-3, 1e-3), 0});
    }
    for (double tol : {1e-2, 2e-3}) {
        Curve d = fresh();
        ASSERT_EQ(N_fitcba(W.data(), 30, nullptr, 2, 30, tol, &d, &stack), 0);
        // The extra one percent covers the error of measuring against a polyline.
        EXPECT_LT(worst_distance(&d, W), tol * 1.01);
    }
}

TEST_F(BiarcFit, PrefittedCubicSuppliesEndsAndTangents) {
    kwtest::Random rnd(3);
    std::vector<Point> W;
    for (int i = 0; i <= 40; ++i) {
        const double t = 0.15 * i;
        W.push_back(Point{t, std::sin(t) + rnd.uniform(-1e-3, 1e-3), 0});
    }
    for (double tol : {2e-2, 5e-3}) {
        Curve d = fresh();
        // Option 3 fits a cubic first, which also smooths the noise out of the tangents.
        ASSERT_EQ(N_fitcba(W.data(), 40, nullptr, 3, 40, tol, &d, &stack), 0);
        EXPECT_LT(worst_distance(&d, W), tol * 1.01);
    }
    // tol = 0: the count reaches n (an interpolant), nothing becomes NaN.
    Curve z = fresh();
    ASSERT_EQ(N_fitcba(W.data(), 40, nullptr, 3, 40, 0.0, &z, &stack), 0);
    // Adding the coordinates and the weight lets one test catch them all, since a NaN or infinity
    // in any term makes the sum non-finite.
    for (long i = 0; i <= z.pol->n; ++i) EXPECT_TRUE(std::isfinite(z.pol->Pw[i].wx + z.pol->Pw[i].wy + z.pol->Pw[i].w));
    for (long i = 0; i <= z.knt->m; ++i) EXPECT_TRUE(std::isfinite(z.knt->U[i]));
    EXPECT_LT(worst_distance(&z, W), 1e-6);
    // Closed data: the pre-fit keeps the seam smooth.
    std::vector<Point> Q = arc_points(2, 0, 360, 24);
    Q.back() = Q.front();
    Curve c = fresh();
    ASSERT_EQ(N_fitcba(Q.data(), 24, nullptr, 3, 24, 1e-3, &c, &stack), 0);
    EXPECT_LT(worst_distance(&c, Q), 1.01e-3);
}

TEST_F(BiarcFit, IterationLimitIsRestored) {
    const long saved = ITLIM;
    // An unusual value, so that a return to some standard limit would show. It is checked after a
    // success, after a failure inside the chain and after an early refusal, three different ways
    // out of the call.
    ITLIM = 37;
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // The last two points coincide, and a step limit of 1 forces a window with a chord of length
    // zero.
    Point R[3] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}};
    Curve c = fresh();
    EXPECT_EQ(N_fitcba(Q, 2, nullptr, 2, 2, 1e-3, &c, &stack), 0);
    EXPECT_EQ(ITLIM, 37);
    Curve d = fresh();
    EXPECT_EQ(N_fitcba(R, 2, nullptr, 2, 1, 1e-3, &d, &stack), 1);  // fails in the chain
    expect_error(17, "G_VECNOR");
    EXPECT_EQ(ITLIM, 37);
    Curve small = fresh();
    // Highest index 4 with degree 2 needs highest knot index 4 + 2 + 1 = 7. The early check wants
    // 8 * 2 = 16 for the highest control index.
    ASSERT_EQ(U_getcur(&small, 4, 2, 7, &stack), 0);
    EXPECT_EQ(N_fitcba(Q, 2, nullptr, 2, 2, 1e-3, &small, &stack), 1);  // early: room below 8n
    expect_error(9, "N_FITCBA");
    EXPECT_EQ(ITLIM, 37);
    ITLIM = saved;
}

TEST_F(BiarcFit, LongestBiarcsNeedAnEmptyResult) {
    // Collinear points, tangents reversed: a biarc of highest index 12 per interval.
    std::vector<Point> Q, T;
    for (int i = 0; i <= 4; ++i) {
        Q.push_back(Point{1.0 * i, 0, 0});
        T.push_back(Point{-1, 0, 0});
    }
    Curve c = fresh();
    ASSERT_EQ(N_fitcba(Q.data(), 4, T.data(), 1, 4, 1e-3, &c, &stack), 0);
    // Four intervals with a biarc of highest index 12 each give 4 * 12 = 48.
    EXPECT_EQ(c.pol->n, 48);
    Curve d = fresh();
    // Room for index 32 is exactly 8n for n = 4, so the early check lets it pass, but the 48
    // needed here does not fit. Only a curve that is still empty can be sized to the true length.
    ASSERT_EQ(U_getcur(&d, 32, 2, 35, &stack), 0);
    EXPECT_EQ(N_fitcba(Q.data(), 4, T.data(), 1, 4, 1e-3, &d, &stack), 1);
    expect_error(9, "N_FITCBA");
}

TEST_F(BiarcFit, ArgumentErrors) {
    Point Q[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    Curve c = fresh();
    struct Case {
        long n, k;
        short option;
        double tol;
        // NaN fails every ordered comparison, so a test for tol < 0 alone would let it through. An
        // unknown option has its own code, 13, while option 1 with null tangents counts as a bad
        // argument, 14.
        long code;
    } cases[] = {{0, 1, 2, 1e-3, 14}, {2, 0, 2, 1e-3, 14}, {2, 2, 1, 1e-3, 14},
                 {2, 2, 2, -1e-3, 14}, {2, 2, 2, NAN, 14},   {2, 2, 4, 1e-3, 13}, {2, 2, 0, 1e-3, 13}};
    for (const Case &k : cases) {
        EXPECT_EQ(N_fitcba(Q, k.n, nullptr, k.option, k.k, k.tol, &c, &stack), 1);
        expect_error(k.code, "N_FITCBA");
    }
}

TEST_F(BiarcFit, EveryHeapFailureIsReported) {
    std::vector<Point> Q = arc_points(2, 0, 200, 20);
    // The two options take different paths, as 3 adds the cubic pre-fit, so each needs its own
    // round of failures.
    for (short option : {2, 3})
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                      Curve c;
                      U_inicur(&c);
                      return N_fitcba(Q.data(), 20, nullptr, option, 20, 1e-3, &c, s) == 1;
                  }),
                  0);
}

}  // namespace
