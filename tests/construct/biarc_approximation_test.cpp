// Approximation of planar curves by arc chains within a tolerance, and the
// two tests of an arc chain against points.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "construct/biarc_output.h"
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

// Checks the routines that replace a planar curve by a chain of circular arcs, held as one
// rational quadratic curve. The tests build an input with make_curve, run N_appbca or N_appbcw on
// it and measure the result by sampling points of both curves. Other tests cover refused input,
// output storage that is too small, an interval that cannot be halved, the two pass/fail tests of
// a chain against points, and failing heap requests. Curves draw their storage from the fixture's
// allocation stack, and failures are read from the global NERR.
Point unit(const Point &v) { return scale(1.0 / norm3(v), v); }

// Divides the weighted coordinates by the weight. An absent weight counts as 1 and an absent z as
// 0, so the markers never enter the arithmetic.
Point euclid(const ControlPoint &P) {
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, (P.wz == KW_ABSENT_Z ? 0.0 : P.wz) / w};
}

// A curve from control points and knots, on the stack.
Curve make_curve(const std::vector<ControlPoint> &P, short p, const std::vector<double> &U,
                 AllocationStack *stack) {
    Curve c;
    U_inicur(&c);
    // U_getcur takes highest indices, not counts, hence the two "- 1". The caller must pass
    // matching sizes: with n + 1 points and degree p there are n + p + 2 knots, for example 5
    // points of degree 3 need 9. EXPECT is used because gtest's ASSERT macros do not compile in a
    // function that returns a value.
    EXPECT_EQ(U_getcur(&c, static_cast<long>(P.size()) - 1, p, static_cast<long>(U.size()) - 1, stack), 0);
    for (size_t i = 0; i < P.size(); ++i) c.pol->Pw[i] = P[i];
    for (size_t i = 0; i < U.size(); ++i) c.knt->U[i] = U[i];
    return c;
}

// Takes Euclidean coordinates and stores them multiplied by the weight: cp(2, 1, 0.5) becomes (1,
// 0.5, 0, 0.5). Leaving out w gives a non-rational point with the absent-weight marker. Here z is
// 0, not the absent-z marker.
ControlPoint cp(double x, double y, double w = KW_ABSENT_W) {
    return w == KW_ABSENT_W ? ControlPoint{x, y, 0.0, KW_ABSENT_W} : ControlPoint{w * x, w * y, 0.0, w};
}

// Projects P on the line through A and B and clamps the parameter to the segment. For A = (0,0), B
// = (2,0), P = (3,0) the raw t is 6/4 = 1.5, clamped to 1, so the distance is 1. If A equals B, t
// is 0/0 and the result is not a number.
double segment_distance(const Point &P, const Point &A, const Point &B) {
    const Point d = sub(B, A);
    double t = kwtest::dot3(sub(P, A), d) / kwtest::dot3(d, d);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return dist3(P, kwtest::add(A, scale(t, d)));
}

// The largest distance from dense samples of `in` to a dense polyline of `out`.
double deviation(const Curve *in, const Curve *out) {
    double a, b, c, d;
    a = in->knt->U[0], b = in->knt->U[in->knt->m];
    c = out->knt->U[0], d = out->knt->U[out->knt->m];
    std::vector<Point> poly;
    // The polyline's chords cut slightly inside the arcs, so the measured distance carries a small
    // sampling error; callers allow 5 percent over the tolerance.
    for (int i = 0; i <= 4000; ++i) poly.push_back(kwtools::reference_point(out, c + (d - c) * i / 4000, i == 4000 ? 2 : 1));
    double worst = 0.0;
    for (int i = 0; i <= 300; ++i) {
        const Point P = kwtools::reference_point(in, a + (b - a) * i / 300, i == 300 ? 2 : 1);
        double best = DBL_MAX;
        // A repeated polyline point gives a distance that is not a number. std::min keeps its
        // first argument when the comparison is false, so such a segment leaves best unchanged.
        for (size_t j = 0; j + 1 < poly.size(); ++j) best = std::min(best, segment_distance(P, poly[j], poly[j + 1]));
        worst = std::max(worst, best);
    }
    return worst;
}

// Unit tangents on both sides of every interior double knot agree.
void expect_tangent_continuous(const Curve *c, double tol) {
    // A chord of parameter length h stands in for each one-sided tangent. Its direction is off by
    // an amount proportional to h, so the tolerance passed in must be well above that.
    const double h = 1e-7;
    // Starting at 3 and stopping at m - 3 skips the three equal knots at each end of a clamped
    // quadratic, where one side would lie outside the curve.
    for (long i = 3; i + 3 <= c->knt->m; ++i) {
        const double u = c->knt->U[i];
        // Accepts only the first knot of an equal run, so each joint is tested once. In
        // {0,0,0,a,a,1,1,1} index 3 is taken and index 4 is skipped, because its successor
        // differs.
        if (u != c->knt->U[i + 1] || u == c->knt->U[i - 1]) continue;
        const Point P = kwtools::reference_point(c, u);
        const Point L = unit(sub(P, kwtools::reference_point(c, u - h)));
        const Point R = unit(sub(kwtools::reference_point(c, u + h), P));
        EXPECT_LT(dist3(L, R), tol) << "at knot " << u;
    }
}

// Adds nothing to ConstructTest except a suite name; the allocation stack and fresh() are
// inherited.
class BiarcApproximation : public ConstructTest {};

TEST_F(BiarcApproximation, SmoothCurvesStayWithinTolerance) {
    const double r = 0.5 * std::sqrt(2.0);
    struct Case {
        std::vector<ControlPoint> P;
        std::vector<double> U;
        double tol;
    } cases[] = {
        {{cp(0, 0), cp(1, 2), cp(3, -1), cp(4, 1), cp(6, 0)}, {2, 2, 2, 2, 3, 5, 5, 5, 5}, 1e-3},
        // An ellipse-like rational quadratic: a quarter circle stretched along x.
        {{cp(2, 0, 1), cp(2, 1, r), cp(0, 1, 1), cp(-2, 1, r), cp(-2, 0, 1)}, {0, 0, 0, 1, 1, 2, 2, 2}, 1e-4},
    };
    for (Case &k : cases) {
        // The first control point's weight tells the two cases apart: the non-rational input is
        // cubic, the weighted one quadratic. Each knot vector above has the length that its degree
        // requires.
        Curve in = make_curve(k.P, k.P[0].w == KW_ABSENT_W ? 3 : 2, k.U, &stack);
        Curve out = fresh();
        ASSERT_EQ(N_appbca(&in, k.tol, &out, &stack), 0);
        EXPECT_EQ(out.p, 2);
        // The ends are compared exactly. The first case runs over [2, 5], so a result left on [0,
        // 1] would fail here.
        EXPECT_EQ(out.knt->U[0], k.U.front());
        EXPECT_EQ(out.knt->U[out.knt->m], k.U.back());
        EXPECT_LT(deviation(&in, &out), 1.05 * k.tol);
        expect_tangent_continuous(&out, 1e-5);
    }
}

TEST_F(BiarcApproximation, CornerIsKeptAndOneBiarcCurveGivesThatBiarc) {
    // Two straight-ish cubic pieces meeting at (2,1) with a corner (triple knot).
    Curve in = make_curve({cp(0, 0), cp(1, 0.5), cp(1.5, 0.8), cp(2, 1), cp(2.2, 0.5), cp(2.6, 0.2), cp(3, 0)}, 3,
                          {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, &stack);
    Curve out = fresh();
    ASSERT_EQ(N_appbca(&in, 1e-3, &out, &stack), 0);
    bool corner = false;
    // In a chain of quadratic arcs the even control points are arc ends and the odd ones lie where
    // the end tangents meet. The neighbours of an even point therefore give the directions in
    // which the curve arrives and leaves. At (2,1) the input arrives along (0.5, 0.2) and leaves
    // along (0.2, -0.5), a right angle, so the unit vectors differ by about 1.41, far above 0.1.
    for (long i = 2; i < out.pol->n; i += 2)
        if (dist3(euclid(out.pol->Pw[i]), Point{2, 1, 0}) < 1e-12) {
            const Point a = unit(sub(Point{2, 1, 0}, euclid(out.pol->Pw[i - 1])));
            const Point b = unit(sub(euclid(out.pol->Pw[i + 1]), Point{2, 1, 0}));
            corner = dist3(a, b) > 0.1;
        }
    EXPECT_TRUE(corner);
    EXPECT_LT(deviation(&in, &out), 1.05e-3);

    // A quarter circle: the biarc between its ends lies on it.
    const double w = 0.5 * std::sqrt(2.0);
    Curve arc = make_curve({cp(1, 0, 1), cp(1, 1, w), cp(0, 1, 1)}, 2, {0, 0, 0, 1, 1, 1}, &stack);
    Curve one = fresh();
    ASSERT_EQ(N_appbca(&arc, 1e-6, &one, &stack), 0);
    // Two arcs of three control points share the middle one, which makes five points and highest
    // index 4.
    EXPECT_EQ(one.pol->n, 4);
    for (double u : kwtest::dense(0, 1, 100)) EXPECT_NEAR(norm3(kwtools::reference_point(&one, u, u == 1 ? 2 : 1)), 1.0, 1e-12);
}

TEST_F(BiarcApproximation, DegreeOneInputGivesStraightPieces) {
    Curve in = make_curve({cp(0, 0), cp(3, 0), cp(3, 4)}, 1, {0, 0, 0.5, 1, 1}, &stack);
    Curve out = fresh();
    ASSERT_EQ(N_appbcw(&in, 1e-3, &out, &stack), 0);
    ASSERT_EQ(out.pol->n, 4);
    // Each leg becomes one quadratic piece whose middle control point is the midpoint of the leg,
    // with weight 1.
    const Point want[5] = {{0, 0, 0}, {1.5, 0, 0}, {3, 0, 0}, {3, 2, 0}, {3, 4, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out.pol->Pw[i].w, 1.0);
        kwtest::expect_point_near(euclid(out.pol->Pw[i]), want[i], 1e-15);
    }
    // The joint's knot follows length, not the input's parameter: the legs measure 3 and 4, so it
    // sits at 3/7 although the input has its knot at 0.5.
    const std::vector<double> U = kwtest::knots_of(&out), ref = {0, 0, 0, 3.0 / 7, 3.0 / 7, 1, 1, 1};
    ASSERT_EQ(U.size(), ref.size());
    for (size_t i = 0; i < U.size(); ++i) EXPECT_NEAR(U[i], ref[i], 1e-15);
}

TEST_F(BiarcApproximation, ControlPointOffThePlaneIsRefused) {
    // The z of 1e-9 is far below the approximation tolerance of 1e-3, yet the input must be
    // refused: the tolerance does not extend to leaving the plane.
    Curve in = make_curve({cp(0, 0), cp(1, 1), ControlPoint{2, 0, 1e-9, KW_ABSENT_W}}, 2, {0, 0, 0, 1, 1, 1}, &stack);
    Curve out = fresh();
    EXPECT_EQ(N_appbcw(&in, 1e-3, &out, &stack), 1);
    expect_error(14, "N_APPBCW");
}

// Input whose polyline cannot be followed is refused, by the chain and by
// the approximation of its pieces, with nothing written past the result:
// a control point at infinity or not a number, weights outside [WMIN,
// WMAX] (-1, 0; a weight that is not a number leaves no finite
// coordinate), and a piece that is one point.
TEST_F(BiarcApproximation, CurvesThatLeaveThePlaneOrCollapseAreRefused) {
    const std::vector<double> U = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    auto planar = [&](int which) {
        std::vector<ControlPoint> P;
        for (int i = 0; i <= 6; ++i) P.push_back(cp(i, std::sin(0.9 * i) + 0.1 * i * i));
        if (which == 0) P[1].wx = INFINITY;
        if (which == 1) P[3].wy = NAN;
        if (which >= 2) {
            // Variants 2, 3 and 4 give -1, 0 and not-a-number. Variant 5 also passes through here,
            // but its points are all replaced below.
            const double w = which == 2 ? -1.0 : which == 3 ? 0.0 : NAN;
            // The other points get an explicit weight of 1, which leaves their stored coordinates
            // valid and makes the curve rational throughout, so that P[1] alone is at fault.
            for (ControlPoint &Q : P) Q.w = 1.0;
            P[1] = ControlPoint{w * P[1].wx, w * P[1].wy, 0.0, w};
        }
        if (which == 5)
            for (ControlPoint &Q : P) Q = cp(2, 3);
        return make_curve(P, 3, U, &stack);
    };
    const struct {
        int which;
        long code;
    } cases[] = {{0, 14}, {1, 14}, {2, 5}, {3, 5}, {4, 14}, {5, 0}};
    // A code of 0 in the table means that no particular error is required, only that one is
    // recorded.
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << k.which);
        Curve in = planar(k.which);
        Curve out = fresh();
        EXPECT_EQ(N_appbcw(&in, 1e-2, &out, &stack), 1);
        // A curve that is one point is refused by its polyline already.
        if (k.code != 0) expect_error(k.code, "N_APPBCW");
        EXPECT_NE(NERR.code, 0);
        Curve joined = fresh();
        EXPECT_EQ(N_appbca(&in, 1e-2, &joined, &stack), 1);
        EXPECT_NE(NERR.code, 0);
    }
}

TEST_F(BiarcApproximation, LongestBiarcChainFitsAnEmptyOutputOnly) {
    // Both end tangents along -x: the first biarc is the chain of highest index 12.
    Curve in = make_curve({cp(0, 0), cp(-1, 0), cp(3, 0), cp(2, 0)}, 3, {0, 0, 0, 0, 1, 1, 1, 1}, &stack);
    Point *Q = nullptr;
    double *t = nullptr;
    long np = -1;
    ASSERT_EQ(N_gprcla(&in, 5.0, 1, 3, &Q, &t, &np, &stack), 0);
    ASSERT_EQ(np, 1);
    Curve out = fresh();
    ASSERT_EQ(N_appbcw(&in, 10.0, &out, &stack), 0);
    // Highest index 12 means six arcs, and 12 + 2 + 1 gives the last knot index 15. The smaller
    // record below has room for index 8, or four arcs, so the same chain must end in error 9.
    EXPECT_EQ(out.pol->n, 12);
    EXPECT_EQ(out.knt->m, 15);
    Curve small = fresh();
    ASSERT_EQ(U_getcur(&small, 8, 2, 11, &stack), 0);
    EXPECT_EQ(N_appbcw(&in, 10.0, &small, &stack), 1);
    expect_error(9, "N_APPBCW");
}

// Stands in for a chain test: it reports no error but always rejects, so split_span can never
// accept a fit and has to keep halving.
short never_passes(ControlPoint *, long, Point *, long, double, short *pass) {
    *pass = 0;
    return 0;
}

TEST_F(BiarcApproximation, SplitOfAnIntervalTooShortToHalveEnds) {
    Curve in = make_curve({cp(0, 0), cp(1, 1), cp(2, 0), cp(3, 1)}, 3, {0, 0, 0, 0, 1, 1, 1, 1}, &stack);
    // Each pair holds two neighbouring doubles. No double lies strictly between them, so a
    // computed midpoint falls on one of the ends and halving makes no progress.
    const double ends[][2] = {{std::nextafter(1.0, 0.0), 1.0}, {0.5, std::nextafter(0.5, 1.0)}};
    for (const auto &e : ends) {
        Curve out = fresh();
        ASSERT_EQ(U_getcur(&out, 8, 2, 11, &stack), 0);
        knotwork::detail::ArcOutput sink;
        sink.out = &out;
        // Matches the highest control point index that U_getcur was given for out.
        sink.room = 8;
        long room = 20;
        // Clears the record so that the second interval cannot pass on the error left by the
        // first.
        E_clrerr();
        EXPECT_EQ(knotwork::detail::split_span(&in, e[0], e[1], 1e-3, never_passes, sink, &room, &stack,
                                               "N_APPBCW"),
                  1);
        expect_error(12, "N_APPBCW");
        EXPECT_EQ(sink.written, 0);
    }
}

// ---- the two tests of an arc chain -------------------------------------------

TEST_F(BiarcApproximation, ArcChainTests) {
    // A quarter circle of radius 1 about the origin from (1,0) to (0,1), then
    // the straight piece to (-1,1).
    const double w = 0.5 * std::sqrt(2.0), tol = 1e-3;
    // Points 0 to 2 are the quarter circle and points 2 to 4 the straight piece, sharing (0,1);
    // the highest index passed below is therefore 4.
    ControlPoint arcs[5] = {cp(1, 0, 1), cp(1, 1, w), cp(0, 1, 1), cp(-0.5, 1, 1), cp(-1, 1, 1)};
    const double c30 = std::cos(kwtest::rad(30)), s30 = std::sin(kwtest::rad(30));
    struct Case {
        const char *what;
        std::vector<Point> Q;
        // Expected verdicts of N_appbpe and N_appber. They differ in the cases with two points:
        // N_appber has no interior point to judge there and passes even when both ends are far
        // away.
        short pe, er;
    } cases[] = {
        {"on the arc (dense)", {}, 1, 1},
        {"tol + 1e-9 off the arc", {{1, 0, 0}, scale(1 + tol + 1e-9, Point{c30, s30, 0}), {0, 1, 0}}, 0, 0},
        {"within tol of the straight piece", {{0, 1, 0}, {-0.5, 1 + 0.5 * tol, 0}, {-1, 1, 0}}, 1, 1},
        {"tol + 1e-9 off the straight piece", {{0, 1, 0}, {-0.5, 1 + tol + 1e-9, 0}, {-1, 1, 0}}, 0, 0},
        {"outside every angular range", {{1, 0, 0}, {1, -1, 0}, {0, 1, 0}}, 0, 0},
        {"k = 1, ends far off", {{5, 5, 0}, {6, 6, 0}}, 0, 1},
        {"k = 1, chord of the arc beyond tol", {{1, 0, 0}, {0, 1, 0}}, 0, 1},
    };
    std::vector<Point> dense_arc;
    // Points one degree apart leave a chord sag of 1 - cos(0.5 degrees), about 4e-5, well within
    // tol. The list is filled in here because the table entry was left empty.
    for (int d = 0; d <= 90; ++d) dense_arc.push_back(Point{std::cos(kwtest::rad(d)), std::sin(kwtest::rad(d)), 0});
    cases[0].Q = dense_arc;
    for (const Case &k : cases) {
        std::vector<Point> Q = k.Q;
        const long last = static_cast<long>(Q.size()) - 1;
        // Neither verdict has the value -1, so a routine that forgets to write pass is caught.
        short pass = -1;
        ASSERT_EQ(N_appbpe(arcs, 4, Q.data(), last, tol, &pass), 0) << k.what;
        EXPECT_EQ(pass, k.pe) << "N_appbpe: " << k.what;
        pass = -1;
        ASSERT_EQ(N_appber(arcs, 4, Q.data(), last, tol, &pass), 0) << k.what;
        EXPECT_EQ(pass, k.er) << "N_appber: " << k.what;
    }
    // The chord of the arc deviates by 1 - sqrt(2)/2 at its middle.
    Point chord[2] = {{1, 0, 0}, {0, 1, 0}};
    short pass = 0;
    // The sag is about 0.293: too much for tol = 1e-3 in the table, but accepted at 0.5.
    ASSERT_EQ(N_appbpe(arcs, 4, chord, 1, 0.5, &pass), 0);
    EXPECT_EQ(pass, 1);
}

TEST_F(BiarcApproximation, EveryHeapFailureIsReported) {
    Curve in = make_curve({cp(0, 0), cp(1, 2), cp(3, -1), cp(4, 1), cp(6, 0), cp(7, 2), cp(8, 0), cp(9, 1)}, 3,
                          {0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3}, &stack);
    {
        // Shows first that the call succeeds with a working heap. Otherwise a failure unrelated to
        // memory could be taken for a reported heap failure below.
        Curve out = fresh();
        ASSERT_EQ(N_appbca(&in, 1e-3, &out, &stack), 0) << NERR.code << " " << (NERR.name ? NERR.name : "");
    }
    for (auto call : {N_appbca, N_appbcw})
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                      // Each attempt starts from an empty curve and uses the stack handed in, so
                      // nothing allocated by an earlier attempt is reused.
                      Curve out;
                      U_inicur(&out);
                      return call(&in, 1e-3, &out, s) == 1;
                  }),
                  0);
}

}  // namespace
