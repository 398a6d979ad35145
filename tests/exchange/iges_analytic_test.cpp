// IGES entities with an exact closed form: arcs lie on their circle between
// the given end points, conic points satisfy the conic's equation, polylines
// pass through their points, power-form splines evaluate like their
// polynomials, plane patches lie in the plane and cover the box, surfaces
// of revolution keep their distance to the axis, and the matrix maps points
// as the entity's numbers say. Points are evaluated by the reference
// evaluator written from the recursive definition.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"
#include "support/stack_test.h"

namespace {

using namespace kwtest;

constexpr double kPi = 3.14159265358979323846;
constexpr double Z = KW_ABSENT_Z;
constexpr double W = KW_ABSENT_W;

// U holds m + 1 knots because m is the highest index, not a count. The result is a copy, so it
// stays valid after the curve's own knots change.
std::vector<double> knots_of(const KnotVector *k) { return std::vector<double>(k->U, k->U + k->m + 1); }
// The net's n is likewise the highest index, hence n + 1 points. Tests take this copy before a
// conversion that may rewrite its input, then compare against it.
std::vector<ControlPoint> points_of(const Curve *c) {
    return std::vector<ControlPoint>(c->pol->Pw, c->pol->Pw + c->pol->n + 1);
}
Point at(const Curve *c, double u) { return kwref::curve_point(points_of(c), c->p, knots_of(c->knt), u, 1); }

// Sums basis products over the whole net in homogeneous form and divides once at the end, since a
// rational surface is a quotient of two sums. Both directions ask effective_side for side 1,
// matching the 1 the curve overload passes to curve_point.
Point at(const Surface *s, double u, double v) {
    const std::vector<double> U = knots_of(s->uknt), V = knots_of(s->vknt);
    const short su = kwref::effective_side(U, s->p, u, 1), sv = kwref::effective_side(V, s->q, v, 1);
    double x = 0, y = 0, z = 0, w = 0;
    for (long i = 0; i <= s->net->n; ++i)
        for (long j = 0; j <= s->net->m; ++j) {
            const double b = kwref::basis(U, i, s->p, u, su) * kwref::basis(V, j, s->q, v, sv);
            const ControlPoint &P = s->net->Pw[i][j];
            x += b * P.wx;
            y += b * P.wy;
            // An absent z stands for 0 and an absent weight for 1. The marker values must be
            // swapped out here, or they would enter the sums as ordinary numbers.
            z += b * (P.wz == Z ? 0.0 : P.wz);
            w += b * (P.w == W ? 1.0 : P.w);
        }
    return Point{x / w, y / w, z / w};
}

double first(const KnotVector *k) { return k->U[0]; }
// m is the index of the last knot, so for the clamped curves tested here first and last give the
// ends of the parameter range.
double last(const KnotVector *k) { return k->U[k->m]; }

// Evenly spaced samples of [a, b], ends included.
std::vector<double> samples(double a, double b, int count = 33) {
    // count is the number of intervals, so count + 1 values come back: samples(0, 1, 5) gives 0,
    // 0.2, 0.4, 0.6, 0.8, 1.
    std::vector<double> t;
    for (int i = 0; i <= count; ++i) t.push_back(a + (b - a) * i / count);
    return t;
}

// Projects a homogeneous control point: (2, 4, 6) with weight 2 becomes (1, 2, 3). A stored weight
// must not be zero. With an absent weight the division is by 1, so the stored coordinates come
// back unchanged and can be compared exactly.
Point euclid(const ControlPoint &P) {
    const double w = P.w == W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, P.wz == Z ? 0.0 : P.wz / w};
}

// The body is empty because the tests only need the stack inherited from StackTest. Despite the
// name, the fixture serves every entity in this file; only the heap test at the end does without
// it.
class IgesArcTest : public StackTest {};

// --- circular arcs (100) ----------------------------------------------------

struct ArcCase {
    double X2, Y2, X3, Y3;  // centre at the origin
    // In radians. The range starts at the angle of the start point, and the end angle is raised by
    // a full turn when it does not exceed the start. From (0, 1) to (1, 0) that is pi/2 to 2 pi,
    // not pi/2 to 0.
    double a, b;            // expected parameter range
    // When the two ends lie at different distances from the centre, this is the mean of both, as
    // in (1 + 1.2) / 2 = 1.1 for the last case.
    double r;               // expected radius
};

TEST_F(IgesArcTest, ArcsLieOnTheirCircleBetweenTheGivenEnds) {
    const ArcCase cases[] = {
        {1, 0, 0, 1, 0, kPi / 2, 1},
        {0, 1, 1, 0, kPi / 2, 2 * kPi, 1},
        {0, -2, 0, -2, 1.5 * kPi, 3.5 * kPi, 2},  // start = end: full circle
        {1, 0, -1.2, 0, 0, kPi, 1.1},             // radii 1 and 1.2
    };
    // These are the accepted type values used here; ArcErrors shows that 3 is refused with code
    // 13. All four arcs are converted with each of them.
    for (short type : {2, 4, 5})
        for (const ArcCase &c : cases) {
            Curve out;
            U_inicur(&out);
            // The first argument is the height of the arc's plane, which is why every expected
            // point has z = 5. The tolerance 1e-9 does not refuse the last case, although its
            // radii differ by 0.2.
            ASSERT_EQ(N_igs100(5.0, 0.0, 0.0, c.X2, c.Y2, c.X3, c.Y3, type, 1e-9, &out, &stack), 0);
            EXPECT_NEAR(first(out.knt), c.a, 1e-14);
            EXPECT_NEAR(last(out.knt), c.b, 1e-14);
            // The end control points must equal the given points even in the case with unequal
            // radii, where they sit at distances 1 and 1.2 and not on the circle of radius 1.1.
            expect_point_eq(euclid(out.pol->Pw[0]), Point{c.X2, c.Y2, 5.0});
            expect_point_eq(euclid(out.pol->Pw[out.pol->n]), Point{c.X3, c.Y3, 5.0});
            // The exact comparison works because the table stores the same literal. The unequal
            // case has to skip the distance check, since its ends are off the mean circle by 0.1.
            if (c.r != 1.1) {
                for (double t : samples(c.a, c.b)) {
                    const Point P = at(&out, t);
                    EXPECT_NEAR(std::hypot(P.x, P.y), c.r, 1e-10);
                    EXPECT_NEAR(P.z, 5.0, 1e-12);
                }
            } else if (type == 2) {
                // the join of the two quarters is on the mean circle
                expect_point_near(at(&out, 0.5 * kPi), Point{0, 1.1, 5}, 1e-12);
            }
        }
}

TEST_F(IgesArcTest, QuarterArcStartsExactlyOnTheGivenPoint) {
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_igs100(5.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 2, 1e-9, &out, &stack), 0);
    const ControlPoint &P = out.pol->Pw[0];
    // Comparing wx with 1.0 * w avoids dividing by the weight, so no rounding from a projection
    // gets into this bit-for-bit check.
    EXPECT_EQ(P.wx, 1.0 * P.w);
    EXPECT_EQ(P.wy, 0.0);
    EXPECT_EQ(P.wz, 5.0 * P.w);
}

TEST_F(IgesArcTest, ArcErrors) {
    Curve out;
    U_inicur(&out);
    // Both ends are 1e-4 from the centre, which is less than the tolerance 1e-3, so the arc has no
    // usable radius.
    EXPECT_EQ(N_igs100(0, 0, 0, 1e-4, 0, 0, 1e-4, 2, 1e-3, &out, &stack), 1);
    expect_error(14, "N_IGS100");
    // Here only the start point falls on the centre while the end is 2 away, and the code is 17
    // instead of 14. The three expected codes in this test differ, so a code left from the
    // previous call cannot satisfy the next check.
    EXPECT_EQ(N_igs100(0, 0, 0, 0, 0, 0, 2, 2, 1e-3, &out, &stack), 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_EQ(N_igs100(0, 0, 0, 1, 0, 0, 1, 3, 1e-9, &out, &stack), 1);
    EXPECT_EQ(NERR.code, 13);
}

// --- conic arcs (104) -------------------------------------------------------

struct ConicCase {
    // Coefficients of A x^2 + C y^2 + D x + E y + F = 0. There is no B because the test passes 0
    // for the xy term.
    double A, C, D, E, F;
    double X1, Y1, X2, Y2;
};

TEST_F(IgesArcTest, ConicPointsSatisfyTheirEquation) {
    // The listed ends must satisfy their own equation, or the residual check would fail there. For
    // x^2 - y^2 = 1 the start gives 1.5^2 - 1.25 = 1 and the end 2^2 - 3 = 1.
    const ConicCase cases[] = {
        {1, 1, 0, 0, -1, 1, 0, 0, 1},               // circle
        {0.25, 1, 0, 0, -1, 2, 0, -2, 0},           // ellipse, half
        {0.5, 0, 0, -1, 0, -1, 0.5, 1, 0.5},        // y = x^2 / 2
        {0, 2, -1, 0, 0, 2, -1, 0.5, 0.5},          // x = 2 y^2
        {1, -1, 0, 0, -1, 1.5, -std::sqrt(1.25), 2, std::sqrt(3.0)},  // x^2 - y^2 = 1
        {-1, 4, 0, 0, -4, 0, 1, 2, std::sqrt(2.0)},  // 4y^2 - x^2 = 4 (y over x)
    };
    for (const ConicCase &c : cases) {
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_igs104(c.A, 0, c.C, c.D, c.E, c.F, 3.0, c.X1, c.Y1, c.X2, c.Y2, 2, &out, &stack), 0)
            << NERR.code << " " << c.A << " " << c.C;
        // Multiplying an equation by a constant leaves the curve as it is but scales the residual.
        // Dividing by the larger quadratic coefficient, 4 in the last case, makes one tolerance
        // fit all rows; A and C are not both zero in any of them.
        const double scale = std::fmax(std::fabs(c.A), std::fabs(c.C));
        for (double t : samples(first(out.knt), last(out.knt))) {
            const Point P = at(&out, t);
            EXPECT_NEAR((c.A * P.x * P.x + c.C * P.y * P.y + c.D * P.x + c.E * P.y + c.F) / scale,
                        0.0, 1e-10);
            EXPECT_NEAR(P.z, 3.0, 1e-12);
        }
        // This also fixes the direction: the range must begin at the first given point and finish
        // at the second, not the other way round.
        expect_point_near(at(&out, first(out.knt)), Point{c.X1, c.Y1, 3.0}, 1e-12);
        expect_point_near(at(&out, last(out.knt)), Point{c.X2, c.Y2, 3.0}, 1e-12);
    }
}

TEST_F(IgesArcTest, UnitCircleConicRunsFrom360To450) {
    Curve out, ref;
    U_inicur(&out);
    U_inicur(&ref);
    ASSERT_EQ(N_igs104(1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 1, 2, &out, &stack), 0);
    // The reference is a unit circle arc about the origin from 360 to 450 degrees, the same
    // quarter as 0 to 90 but reached one turn later. Control points are compared to 1e-15, so the
    // rounding of the angles used matters too.
    ASSERT_EQ(N_conell(1, 1, 360, 450, 2, &ref, &stack, Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}), 0);
    // The indices must agree before the loop reads both nets with the same i.
    ASSERT_EQ(out.pol->n, ref.pol->n);
    for (long i = 0; i <= out.pol->n; ++i) expect_point_near(euclid(out.pol->Pw[i]), euclid(ref.pol->Pw[i]), 1e-15);
    // the middle of the arc is at 45 degrees
    const Point M = at(&out, 0.5 * (first(out.knt) + last(out.knt)));
    // The loop compares projected control points, which say nothing about the weights. The
    // distance of the curve's middle from the origin does depend on them, so a wrong middle weight
    // shows up here.
    EXPECT_NEAR(std::hypot(M.x, M.y), 1.0, 1e-12);
}

TEST_F(IgesArcTest, ParabolaPassesThroughItsVertex) {
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_igs104(0.5, 0, 0, 0, -1, 0, 2.0, -1, 0.5, 1, 0.5, 2, &out, &stack), 0);
    bool vertex = false;
    // With 400 intervals, an even number, the middle of the parameter range is one of the samples.
    for (double t : samples(first(out.knt), last(out.knt), 400)) {
        const Point P = at(&out, t);
        // On y = x^2 / 2 a point with |x| < 1e-3 has y below 5e-7, so the bound 1e-6 holds for any
        // point that close to the vertex.
        if (std::fabs(P.x) < 1e-3) vertex = vertex || std::fabs(P.y) < 1e-6;
    }
    EXPECT_TRUE(vertex);
}

TEST_F(IgesArcTest, ConicsOutOfStandardPositionAreRejected) {
    struct Bad {
        // Completing the square shows why a row is out of position: x^2 + y^2 + 2x - 3 = 0 is (x +
        // 1)^2 + y^2 = 4, centred at (-1, 0), and 0.5 x^2 - y + 1 = 0 has its vertex at (0, 1).
        double A, B, C, D, E, F;
        long code;
    } cases[] = {
        {1, 0.01, 1, 0, 0, -1, 14},  // xy term
        {1, 0, 1, 2, 0, -3, 14},     // centre off the origin
        {0, 0, 0, 1, 1, 1, 14},      // no quadratic term
        {0, 0, 0, 0, 0, 1e-13, 14},  // all below ZCTL
        {1, 0, 1, 0, 0, 1, 14},      // no real points
        {0.5, 0, 0, 0, -1, 1, 14},   // parabola off the origin
        {1, 0, 1, 0, 0, 0, 14},      // central conic with F = 0
    };
    for (const Bad &b : cases) {
        Curve out;
        U_inicur(&out);
        // Every row expects the same code, so an error left from the row before would pass for the
        // current one if it were not cleared.
        E_clrerr();
        EXPECT_EQ(N_igs104(b.A, b.B, b.C, b.D, b.E, b.F, 0, 1, 0, 0, 1, 2, &out, &stack), 1);
        expect_error(b.code, "N_IGS104");
        // A refused conic must leave the degree at -1, so that the output cannot be taken for a
        // finished curve.
        EXPECT_EQ(out.p, -1);
    }
}

// --- copious data (106) and lines (110) --------------------------------------

TEST_F(IgesArcTest, CopiousDataPolylines) {
    struct Case {
        std::vector<Point> P;
        // The table shows the difference between the modes: 2 spaces the knots by chord length and
        // drops repeated points, while 6 numbers the points 0, 1, 2 and so on and keeps repeats.
        short mode;
        std::vector<double> U;
        // True when the z of the control points is expected to be stored as absent, which in this
        // table goes with data whose z values are all 0.
        bool planar;
    };
    // A to B is 5 long and B to Cp is 1, so by chord length the inner knot falls at 5 / (5 + 1).
    // The repeated B adds no length and must not add a knot either.
    const Point A{0, 0, 0}, B{3, 4, 0}, Cp{3, 5, 0};
    // Five equal points in mode 2 have total length 0, so there is nothing to divide by. The
    // expected knots are then evenly spaced, 0.25 apart, and all five points are kept: 5 points of
    // degree 1 need 7 knots.
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, 6, {0, 0, 1, 2, 3, 4, 4}, true},
        {{A, B, B, Cp}, 2, {0, 0, 5.0 / 6.0, 1, 1}, true},
        {{A, B, B, Cp}, 6, {0, 0, 1, 2, 3, 3}, true},
        {{B, B, B, B, B}, 2, {0, 0, 0.25, 0.5, 0.75, 1, 1}, true},
        {{{0, 0, 1}, {0, 0, 2}}, 1, {0, 0, 1, 1}, false},
    };
    for (const Case &c : cases) {
        Curve out;
        U_inicur(&out);
        // The conversion takes a pointer to modifiable points, so it gets its own copy and c.P
        // remains the unchanged data for the comparison below.
        std::vector<Point> P = c.P;
        ASSERT_EQ(N_igs106(static_cast<long>(P.size()) - 1, P.data(), c.mode, &out, &stack), 0);
        EXPECT_EQ(out.p, 1);
        // A wrong number of knots has to stop the test here, because the next loop indexes the
        // curve's knots by the expected size.
        ASSERT_EQ(knots_of(out.knt).size(), c.U.size());
        for (std::size_t i = 0; i < c.U.size(); ++i) EXPECT_NEAR(out.knt->U[i], c.U[i], 1e-15);
        for (long i = 0; i <= out.pol->n; ++i) {
            EXPECT_EQ(out.pol->Pw[i].w, W);
            EXPECT_EQ(out.pol->Pw[i].wz == Z, c.planar);
            // every control point is a data point, in order
            const Point Q = euclid(out.pol->Pw[i]);
            bool found = false;
            // Distance exactly 0 means the control points are copied from the data and not
            // recomputed. The absent weight lets euclid return them without rounding.
            for (const Point &D : c.P) found = found || dist3(Q, D) == 0.0;
            EXPECT_TRUE(found);
        }
    }
}

TEST_F(IgesArcTest, CopiousDataNeedsTwoPoints) {
    Point P[2] = {{0, 0, 0}, {1, 0, 0}};
    // The argument is the highest index, so 0 means a single point, which is too few for a line.
    for (long n : {0L, -1L}) {
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_igs106(n, P, 2, &out, &stack), 1);
        expect_error(14, "N_IGS106");
    }
    Curve small;
    U_inicur(&small);
    // This curve has room for highest point index 0 and highest knot index 2. A two-point polyline
    // of degree 1 needs 1 and 3, and an already sized output that is too small must give error 9.
    ASSERT_EQ(U_getcur(&small, 0, 1, 2, &stack), 0);
    EXPECT_EQ(N_igs106(1, P, 2, &small, &stack), 1);
    expect_error(9, "N_IGS106");
}

TEST_F(IgesArcTest, LineRunsBetweenItsEnds) {
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_igs110(1, 2, 3, 4, 6, 3, &out, &stack), 0);
    EXPECT_EQ(out.p, 1);
    EXPECT_EQ(knots_of(out.knt), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(out.pol->Pw[0].w, W);
    // Both ends have z = 3. Being in a plane of constant z is not enough to leave z out, since an
    // absent z reads as 0.
    EXPECT_NE(out.pol->Pw[1].wz, Z);
    expect_point_eq(at(&out, 0.0), Point{1, 2, 3});
    expect_point_eq(at(&out, 1.0), Point{4, 6, 3});
    expect_point_near(at(&out, 0.5), Point{2.5, 4, 3}, 1e-15);
}

// --- parametric splines (112, 114) -----------------------------------------

struct SplineCurve {
    // Breakpoints, one more than there are segments. They must increase strictly: a zero-length
    // segment is refused, as SplineCurveErrors shows.
    std::vector<double> T;
    // Indexed by segment, coordinate and power: coef[s][c][k] multiplies (t - T[s])^k.
    std::vector<std::array<std::array<double, 4>, 3>> coef;
    // Evaluates by Horner's rule in the local parameter of the segment. At an inner breakpoint the
    // later segment is used, and the last one also covers the end of the range. For the first test
    // curve at t = 1 that gives (2.5, 2, 3.5), which the first segment reaches as well: x = 1 + 2
    // - 1 + 0.5.
    Point power(double t) const {
        long s = 0;
        while (s + 1 < static_cast<long>(coef.size()) && t >= T[s + 1]) ++s;
        const double d = t - T[s];
        double v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = coef[s][c][0] + d * (coef[s][c][1] + d * (coef[s][c][2] + d * coef[s][c][3]));
        return Point{v[0], v[1], v[2]};
    }
    // Initialises the output itself, so callers may pass an untouched Curve. The cast relies on
    // nested arrays of double lying one after another in memory, which gives the [3][4] blocks the
    // conversion reads.
    short build(Curve *out, AllocationStack *s) {
        U_inicur(out);
        return N_igs112(static_cast<long>(coef.size()), T.data(),
                        reinterpret_cast<double(*)[3][4]>(coef.data()), out, s);
    }
};

TEST_F(IgesArcTest, SplineCurvesEvaluateLikeTheirPowerForms) {
    struct Case {
        SplineCurve e;
        short p;
        std::vector<double> U;
        bool planar;
    };
    // The expected degree is the highest power with a non-zero coefficient in any segment. Inner
    // breakpoints are repeated as often as the degree, so each segment keeps its own Bezier points
    // and neighbours share one. The second curve stores no z because all its z coefficients are 0;
    // the third has constant z = 5 and must store it.
    std::vector<Case> cases;
    cases.push_back({{{0, 1, 2.5},
                      {{{{1, 2, -1, 0.5}, {0, 1, 3, -2}, {2, 0, 0.5, 1}}},
                       {{{2.5, 1, 0.5, -0.25}, {2, 0, -1, 0.75}, {3.5, 1.5, 2, 0}}}}},
                     3, {0, 0, 0, 0, 1, 1, 1, 2.5, 2.5, 2.5, 2.5}, false});
    cases.push_back({{{0, 1, 3},
                      {{{{0, 1, 1, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}}},
                       {{{2, 3, -1, 0}, {2, 4, 0.5, 0}, {0, 0, 0, 0}}}}},
                     2, {0, 0, 0, 1, 1, 3, 3, 3}, true});
    cases.push_back({{{0, 2, 3},
                      {{{{0, 1, 0, 0}, {1, -1, 0, 0}, {5, 0, 0, 0}}},
                       {{{2, 2, 0, 0}, {-1, 0, 0, 0}, {5, 0, 0, 0}}}}},
                     1, {0, 0, 2, 3, 3}, false});
    for (Case &c : cases) {
        Curve out;
        ASSERT_EQ(c.e.build(&out, &stack), 0);
        EXPECT_EQ(out.p, c.p);
        // The knots are compared exactly, so the entity's breakpoints must be carried over as they
        // are and not rescaled to [0, 1].
        EXPECT_EQ(knots_of(out.knt), c.U);
        EXPECT_EQ(out.pol->Pw[0].wz == Z, c.planar);
        EXPECT_EQ(out.pol->Pw[0].w, W);
        for (double t : samples(c.e.T.front(), c.e.T.back(), 40))
            expect_point_near(at(&out, t), c.e.power(t), 1e-12);
        // Only the third case has degree 1, so its points can be written out: the first segment
        // ends at x = 0 + 2 * 1 = 2 and y = 1 - 2 = -1, the second at x = 2 + 2 * 1 = 4.
        if (c.p == 1) {
            // degree 1: the control points are the segment ends
            expect_point_eq(euclid(out.pol->Pw[1]), Point{2, -1, 5});
            expect_point_eq(euclid(out.pol->Pw[2]), Point{4, -1, 5});
        }
    }
}

TEST_F(IgesArcTest, SplineCurveErrors) {
    // The breakpoints 1 and 1 give the second segment zero length.
    SplineCurve e{{0, 1, 1}, {{{{1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
                              {{{1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}}};
    Curve out;
    EXPECT_EQ(e.build(&out, &stack), 1);
    expect_error(1, "N_IGS112");
    double T[2] = {0, 1};
    // LONG_MAX / 2 stands for counts whose derived sizes, such as three times N, no longer fit in
    // a long. The coefficient pointer is null, so the count must be refused before any coefficient
    // is read.
    for (long N : {0L, -3L, LONG_MAX / 2}) {
        U_inicur(&out);
        EXPECT_EQ(N_igs112(N, T, nullptr, &out, &stack), 1);
        expect_error(14, "N_IGS112");
    }
}

struct SplineSurface {
    // Patch counts along u and v. TU needs M + 1 values, TV needs N + 1, and patches holds M * N
    // blocks.
    long M, N;
    std::vector<double> TU, TV;
    // Within a block, entry 16 * c + 4 * l + k belongs to coordinate c and multiplies (u -
    // TU[i])^k (v - TV[j])^l.
    std::vector<std::array<double, 48>> patches;  // row-major, i along u
    // Points into patches, one entry per i, so it goes stale when patches reallocates or the
    // object is copied. For that reason build fills it again on each call.
    std::vector<double (*)[48]> rows;
    Point power(double u, double v) const {
        long i = 0, j = 0;
        while (i + 1 < M && u >= TU[i + 1]) ++i;
        while (j + 1 < N && v >= TV[j + 1]) ++j;
        const std::array<double, 48> &f = patches[i * N + j];
        // At a patch corner the local parameters are 0, and std::pow(0, 0) returns 1, so the
        // constant term is kept there.
        double r[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            for (int l = 0; l < 4; ++l)
                for (int k = 0; k < 4; ++k)
                    r[c] += f[16 * c + 4 * l + k] * std::pow(u - TU[i], k) * std::pow(v - TV[j], l);
        return Point{r[0], r[1], r[2]};
    }
    // The element patches[i * N] starts row i, and the N patches of that row follow it directly in
    // the vector, so one pointer per row is enough.
    short build(Surface *out, AllocationStack *s) {
        rows.clear();
        for (long i = 0; i < M; ++i)
            rows.push_back(reinterpret_cast<double(*)[48]>(patches[i * N].data()));
        U_inisur(out);
        return N_igs114(M, N, TU.data(), TV.data(), rows.data(), out, s);
    }
};

// A random polynomial of powers up to (pu, pv) in (u, v), in the entity's
// layout about the origin.
std::array<double, 48> global_polynomial(unsigned seed, int pu, int pv) {
    Random r(seed);
    // Powers above pu and pv stay exactly 0. The tests depend on this, because the expected
    // degrees follow from which coefficients are non-zero.
    std::array<double, 48> f{};
    for (int c = 0; c < 3; ++c)
        for (int l = 0; l <= pv; ++l)
            for (int k = 0; k <= pu; ++k) f[16 * c + 4 * l + k] = r.uniform(-1, 1);
    return f;
}

// Multiplies before dividing, so every intermediate value is itself a whole binomial number and no
// rounding occurs. For n = 3, k = 2 the steps are 1 * 2 / 1 = 2 and 2 * 3 / 2 = 3; k = 0 returns
// 1.
double binomial(int n, int k) {
    double b = 1;
    for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
    return b;
}

// The same polynomial in powers of (u - a) and (v - b) (Taylor expansion).
std::array<double, 48> about(const std::array<double, 48> &g, double a, double b) {
    // Each u^K is written as ((u - a) + a)^K and expanded, so only powers K >= k feed coefficient
    // k. With u^2 and a = 1 the result is 1, 2, 1. Coefficients above the degree of g remain 0,
    // and a = b = 0 returns g itself.
    std::array<double, 48> f{};
    for (int c = 0; c < 3; ++c)
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k)
                for (int L = l; L < 4; ++L)
                    for (int K = k; K < 4; ++K)
                        f[16 * c + 4 * l + k] += g[16 * c + 4 * L + K] * binomial(K, k) *
                                                 std::pow(a, K - k) * binomial(L, l) *
                                                 std::pow(b, L - l);
    return f;
}

// An entity of M x N patches of one polynomial, so that shared patch
// boundaries agree.
SplineSurface spline_surface(unsigned seed, int pu, int pv, std::vector<double> TU,
                             std::vector<double> TV) {
    const std::array<double, 48> g = global_polynomial(seed, pu, pv);
    // The last two members start empty: patches is filled below and rows by build.
    SplineSurface e{static_cast<long>(TU.size()) - 1, static_cast<long>(TV.size()) - 1, TU, TV, {}, {}};
    // i must be the outer loop, so that patch (i, j) lands at position i * N + j where power and
    // build look for it.
    for (long i = 0; i < e.M; ++i)
        for (long j = 0; j < e.N; ++j) e.patches.push_back(about(g, TU[i], TV[j]));
    return e;
}

TEST_F(IgesArcTest, SplineSurfacesEvaluateLikeTheirPowerForms) {
    struct Case {
        SplineSurface e;
        short p, q;
    };
    std::vector<Case> cases;
    cases.push_back({spline_surface(1, 3, 3, {0, 1}, {0, 1}), 3, 3});
    cases.push_back({spline_surface(2, 3, 1, {0, 1, 2.5}, {-1, 1}), 3, 1});
    cases.push_back({spline_surface(3, 2, 2, {0, 0.5, 1}, {0, 1, 2, 4}), 2, 2});
    for (Case &c : cases) {
        Surface out;
        ASSERT_EQ(c.e.build(&out, &stack), 0);
        EXPECT_EQ(out.p, c.p);
        EXPECT_EQ(out.q, c.q);
        // Neighbouring patches share a row of control points, so the highest index is patches
        // times degree. Two patches of degree 3 in u give 6, that is 7 points.
        EXPECT_EQ(out.net->n, c.e.M * c.p);
        EXPECT_EQ(out.net->m, c.e.N * c.q);
        EXPECT_EQ(out.net->Pw[0][0].w, W);
        for (long i = 0; i < c.e.M; ++i)
            for (long j = 0; j < c.e.N; ++j)
                for (double a : {0.0, 0.3, 0.7, 1.0})
                    for (double b : {0.0, 0.4, 0.9, 1.0}) {
                        // The factors 0 and 1 place samples on the patch boundaries. At a = 1 the
                        // power form already uses the next patch where there is one, which agrees
                        // up to rounding because all patches come from one polynomial.
                        const double u = c.e.TU[i] + a * (c.e.TU[i + 1] - c.e.TU[i]);
                        const double v = c.e.TV[j] + b * (c.e.TV[j + 1] - c.e.TV[j]);
                        expect_point_near(at(&out, u, v), c.e.power(u, v), 1e-11);
                    }
    }
    // one bicubic patch on [0,1]^2: the Bezier net of its power form
    SplineSurface one = cases[0].e;
    Surface out;
    ASSERT_EQ(one.build(&out, &stack), 0);
    EXPECT_EQ(knots_of(out.uknt), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(knots_of(out.vknt), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    expect_point_near(euclid(out.net->Pw[0][0]), one.power(0, 0), 1e-14);
    expect_point_near(euclid(out.net->Pw[3][3]), one.power(1, 1), 1e-14);
    // the corner-adjacent point carries the u derivative / 3
    const std::array<double, 48> &f = one.patches[0];
    expect_point_near(euclid(out.net->Pw[1][0]),
                      Point{f[0] + f[1] / 3, f[16] + f[17] / 3, f[32] + f[33] / 3}, 1e-14);
}

TEST_F(IgesArcTest, SplineSurfaceCountsAreChecked) {
    double T[2] = {0, 1};
    // Each bad count is tried along u and then along v with the other count at 1, so both have to
    // be checked before the null patch table is touched.
    for (long M : {0L, -1L, LONG_MAX / 2}) {
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_igs114(M, 1, T, T, nullptr, &out, &stack), 1);
        expect_error(14, "N_IGS114");
        EXPECT_EQ(N_igs114(1, M, T, T, nullptr, &out, &stack), 1);
        expect_error(14, "N_IGS114");
    }
}

// --- planes (108) -------------------------------------------------------------

TEST_F(IgesArcTest, PlaneOverTheCube) {
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_igs108(0, 0, 1, 1, Box{0, 2, 0, 2, 0, 2}, &out, &stack), 0);
    EXPECT_EQ(knots_of(out.uknt), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(knots_of(out.vknt), (std::vector<double>{0, 0, 1, 1}));
    // The half edge U is 1.02 * sqrt(2) = 1.4425 long, two percent more than sqrt(2), the distance
    // in the plane from the centre to the box's projected corners. U and V are perpendicular and
    // run along the diagonals of the box's square.
    const Point c{1, 1, 1}, U{-1.02, -1.02, 0}, V{1.02, -1.02, 0};
    expect_point_near(euclid(out.net->Pw[0][0]), sub(sub(c, U), V), 1e-15);
    expect_point_near(euclid(out.net->Pw[1][0]), sub(add(c, U), V), 1e-15);
    expect_point_near(euclid(out.net->Pw[0][1]), add(sub(c, U), V), 1e-15);
    expect_point_near(euclid(out.net->Pw[1][1]), add(add(c, U), V), 1e-15);
    EXPECT_EQ(out.net->Pw[0][0].w, W);
}

TEST_F(IgesArcTest, PlanePatchLiesInThePlaneAndCoversTheBox) {
    struct Case {
        // D is on the right-hand side here: the plane is A x + B y + C z = D.
        double A, B, C, D;
        Box box;
    } cases[] = {{1, 2, -2, 3, {-1, 4, 0, 1, 2, 5}},
                 {0.3, -0.1, 0.05, -2, {10, 11, -3, 3, 0, 0.5}},
                 {1, 1, 1, 3, {1, 1, 1, 1, 1, 1}}};
    for (const Case &c : cases) {
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_igs108(c.A, c.B, c.C, c.D, c.box, &out, &stack), 0);
        // Dividing the residual by the length of the normal turns it into a true distance, so
        // 1e-12 means the same for normals of any length.
        const double g = std::sqrt(c.A * c.A + c.B * c.B + c.C * c.C);
        for (double u : samples(0, 1, 6))
            for (double v : samples(0, 1, 6)) {
                const Point P = at(&out, u, v);
                EXPECT_NEAR((c.A * P.x + c.B * P.y + c.C * P.z - c.D) / g, 0.0, 1e-12);
            }
        // every projected corner inside the square: its coordinates along
        // the two edge directions lie in [0, 1]
        const Point O = euclid(out.net->Pw[0][0]);
        const Point E1 = sub(euclid(out.net->Pw[1][0]), O), E2 = sub(euclid(out.net->Pw[0][1]), O);
        for (double x : {c.box.xmin, c.box.xmax})
            for (double y : {c.box.ymin, c.box.ymax})
                for (double z : {c.box.zmin, c.box.zmax}) {
                    // Moves the corner along the normal to its foot on the plane. For the first
                    // case and corner (-1, 0, 2) the sum is -5, so t = (3 + 5) / 9 = 8/9 and the
                    // foot is (-1/9, 16/9, 2/9), which satisfies the equation.
                    const double t = (c.D - (c.A * x + c.B * y + c.C * z)) / (g * g);
                    const Point P{x + t * c.A, y + t * c.B, z + t * c.C};
                    // The point box gives a patch with no extent. Dividing by its zero edge length
                    // would yield NaN and fail every range check, so only the position is
                    // compared.
                    if (dot3(E1, E1) == 0.0) {
                        expect_point_near(P, O, 1e-12);
                        continue;
                    }
                    // Dividing the dot product by the squared edge length gives the patch
                    // coordinate, provided the two edges are perpendicular.
                    const double a = dot3(sub(P, O), E1) / dot3(E1, E1);
                    const double b = dot3(sub(P, O), E2) / dot3(E2, E2);
                    EXPECT_GE(a, 0.0);
                    EXPECT_LE(a, 1.0);
                    EXPECT_GE(b, 0.0);
                    EXPECT_LE(b, 1.0);
                }
        if (c.box.xmin == c.box.xmax) {  // a point box on the plane
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) expect_point_eq(euclid(out.net->Pw[i][j]), Point{1, 1, 1});
        }
    }
}

TEST_F(IgesArcTest, PlaneErrors) {
    Surface out;
    U_inisur(&out);
    // A zero normal describes no plane, hence code 11, and the output must stay without a degree.
    EXPECT_EQ(N_igs108(0, 0, 0, 1, Box{0, 1, 0, 1, 0, 1}, &out, &stack), 1);
    expect_error(11, "N_IGS108");
    EXPECT_EQ(out.p, -1);
    Surface small;
    U_inisur(&small);
    // Sized for highest point indices 0 and 1, whereas the patch needs 1 in both directions, so it
    // is too small along u alone.
    ASSERT_EQ(U_getsur(&small, 0, 1, 1, 1, 2, 3, &stack), 0);
    EXPECT_EQ(N_igs108(0, 0, 1, 0, Box{0, 1, 0, 1, 0, 1}, &small, &stack), 1);
    expect_error(9, "N_IGS108");
}

// --- ruled (118), revolution (120), tabulated cylinder (122) ---------------

// A planar quadratic in the xz plane away from the z axis, on the stack.
Curve *generatrix(AllocationStack *stack, double lo = 0.0, double hi = 1.0) {
    // The curve has y = 0, so its x is the distance to the z axis. lo and hi only change the
    // parameter range, not the shape.
    TestCurve c({plain_point(1, 0, 0), plain_point(2, 0, 1), plain_point(1.5, 0, 2)}, 2,
                {lo, lo, lo, hi, hi, hi});
    Curve *out = S_getcus(stack);
    if (!out) return nullptr;
    U_inicur(out);
    // The TestCurve is local, so the result has to be a copy taken from the caller's stack. Null
    // is returned when either the curve or its copy cannot be obtained, which the heap test relies
    // on.
    return U_curcop(c.get(), out, stack) ? nullptr : out;
}

double axis_distance(const Point &P) { return std::hypot(P.x, P.y); }

TEST_F(IgesArcTest, RevolutionsKeepTheirDistanceToTheAxis) {
    struct Case {
        double SA, TA;
        // The highest point index along v, two for each arc of up to 90 degrees: a sweep of 245
        // needs three arcs and gives 6, and 400 is cut to 360 and gives 8.
        long spans;
    } cases[] = {{0, 90, 2}, {30, 120, 2}, {0, 400, 8}, {-45, 200, 6}};
    for (const Case &c : cases) {
        Curve *g = generatrix(&stack);
        // Copied before the call, since the given curve is only required to stay unchanged when SA
        // is not 0.
        const std::vector<ControlPoint> before = points_of(g);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_igs120(g, c.SA, c.TA, &out, &stack, Point{0, 0, -1}, Point{0, 0, 3}), 0);
        EXPECT_EQ(out.q, 2);
        EXPECT_EQ(out.p, 2);
        EXPECT_EQ(first(out.vknt), c.SA);
        EXPECT_EQ(last(out.vknt), c.TA);
        EXPECT_EQ(out.net->m, c.spans);
        EXPECT_EQ(knots_of(out.uknt), (std::vector<double>{0, 0, 0, 1, 1, 1}));
        if (c.SA != 0) {  // the given curve is left as it was
            ASSERT_EQ(g->pol->n, 2);
            for (int i = 0; i <= 2; ++i) {
                EXPECT_EQ(g->pol->Pw[i].wx, before[i].wx);
                EXPECT_EQ(g->pol->Pw[i].w, before[i].w);
            }
        }
        // The knots run to TA even when the sweep is cut to a full turn. For 0 to 400, v = 400 is
        // therefore the point at 360 degrees.
        const double sweep = std::fmin(c.TA - c.SA, 360.0);
        for (double u : samples(0, 1, 5)) {
            const Point G = kwref::curve_point(before, 2, {0, 0, 0, 1, 1, 1}, u, 1);
            for (double v : samples(c.SA, c.TA, 12)) {
                const Point P = at(&out, u, v);
                EXPECT_NEAR(axis_distance(P), G.x, 1e-12);
                EXPECT_NEAR(P.z, G.z, 1e-12);
            }
            // the ends of the sweep are the generatrix turned by SA and SA + sweep
            for (double angle : {c.SA, c.SA + sweep}) {
                const double a = angle * kPi / 180.0;
                // The start angle is looked up at v = SA and the end angle at v = TA, not at SA +
                // sweep, which would be 360 and not 400 in the third case.
                expect_point_near(at(&out, u, angle == c.SA ? c.SA : c.TA),
                                  Point{G.x * std::cos(a), G.x * std::sin(a), G.z}, 1e-12);
            }
        }
    }
}

TEST_F(IgesArcTest, RevolutionNeedsAPositiveSweep) {
    // The values give a zero, a negative and an undefined sweep. NaN makes every ordering
    // comparison false, so a check written as TA <= SA would let it through.
    for (double TA : {30.0, 10.0, std::nan("")}) {
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_igs120(generatrix(&stack), 30, TA, &out, &stack, Point{0, 0, 0}, Point{0, 0, 1}), 1);
        expect_error(14, "N_IGS120");
    }
}

TEST_F(IgesArcTest, RuledSurfaceJoinsCompatibleRails) {
    Curve *a = generatrix(&stack);
    TestCurve lineB({plain_point(0, 3, 0), plain_point(1, 3, 1)}, 1, {0, 0, 1, 1});
    Curve *b = S_getcus(&stack);
    U_inicur(b);
    ASSERT_EQ(U_curcop(lineB.get(), b, &stack), 0);
    // The call brings both rails to a common degree and knot vector in place, so the original
    // points of the quadratic rail are saved first.
    const std::vector<ControlPoint> Pa = points_of(a);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_igs118(a, b, &out, &stack, &stack), 0);
    EXPECT_EQ(a->p, b->p);
    EXPECT_EQ(knots_of(a->knt), knots_of(b->knt));
    EXPECT_EQ(out.q, 1);
    for (double u : samples(0, 1, 8)) {
        const Point A = kwref::curve_point(Pa, 2, {0, 0, 0, 1, 1, 1}, u, 1);
        // Raising the degree of the straight rail must not change its shape, so it can still be
        // evaluated directly from its two ends.
        const Point B{u, 3, u};
        expect_point_near(at(&out, u, 0.0), A, 1e-12);
        expect_point_near(at(&out, u, 1.0), B, 1e-12);
        expect_point_near(at(&out, u, 0.25), lerp(A, B, 0.25), 1e-12);
    }
}

TEST_F(IgesArcTest, TabulatedCylinderSweepsToTheTerminatePoint) {
    TestCurve c({plain_point(1, 0, Z), plain_point(2, 1, Z), plain_point(0, 3, Z)}, 2,
                {0, 0, 0, 2, 2, 2});
    Curve *d = S_getcus(&stack);
    U_inicur(d);
    ASSERT_EQ(U_curcop(c.get(), d, &stack), 0);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_igs122(d, &out, &stack, Point{2, 1, 4}), 0);
    // The sweep vector is the terminate point minus the start of the curve: (2, 1, 4) - (1, 0, 0).
    // The curve has no stored z, so the surface must supply the height of 4 itself.
    const Point shift{1, 1, 4};
    for (double u : samples(0, 2, 8)) {
        const Point A = kwref::curve_point(c.points(), 2, c.knot_values(), u, 1);
        expect_point_near(at(&out, u, 0.0), A, 1e-12);
        expect_point_near(at(&out, u, 1.0), add(A, shift), 1e-12);
    }
    Surface bad;
    U_inisur(&bad);
    // The terminate point equals the curve's start, so the sweep vector is zero.
    EXPECT_EQ(N_igs122(d, &bad, &stack, Point{1, 0, 0}), 1);
    EXPECT_EQ(NERR.code, 17);
}

// --- transformation matrix (124) --------------------------------------------

TEST_F(IgesArcTest, MatrixMapsPointsAsTheEntitySays) {
    double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    RealMatrix M;
    M_inirma(&M);
    // The nine numbers are the rotation row by row, and the point becomes the last column of a 4 x
    // 4 matrix. Its n and m are highest indices, hence 3.
    ASSERT_EQ(N_igs124(I, &M, &stack, Point{1, 2, 3}), 0);
    const double want[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
    EXPECT_EQ(M.n, 3);
    EXPECT_EQ(M.m, 3);
    EXPECT_EQ(M.bw, 4);
    EXPECT_EQ(M.kind, KW_MATRIX_FULL);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(M.rows[i][j], want[i][j]);
    // a rotation by 90 degrees about z then a shift, applied to a curve
    double R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    RealMatrix T;
    M_inirma(&T);
    ASSERT_EQ(N_igs124(R, &T, &stack, Point{5, 0, -1}), 0);
    TestCurve line({plain_point(1, 2, 3), plain_point(-1, 0, 4)}, 1, {0, 0, 1, 1});
    // Transforms the curve in place, so the points read afterwards are the images. (1, 2, 3) turns
    // into (-2, 1, 3) and shifts by (5, 0, -1) to (3, 1, 2).
    N_curtra(line.get(), &T);
    expect_point_eq(euclid(line.points()[0]), Point{5 - 2, 1, 2});
    expect_point_eq(euclid(line.points()[1]), Point{5, -1, 3});
    RealMatrix small;
    M_inirma(&small);
    // Highest index 2 means 3 x 3, too small for the 4 x 4 result.
    ASSERT_EQ(M_getrma(&small, 2, 2, KW_MATRIX_FULL, 3, &stack), 0);
    EXPECT_EQ(N_igs124(I, &small, &stack, Point{0, 0, 0}), 1);
    expect_error(9, "N_IGS124");
}

// --- heap failures ------------------------------------------------------------

TEST(IgesAnalyticHeap, EveryAllocatingConversionFailsCleanly) {
    // The last two points coincide, so mode 2 also has a repeat to drop while allocations fail.
    Point poly[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};
    SplineCurve sc{{0, 1, 3}, {{{{0, 1, 1, 0}, {0, 0, 2, 1}, {0, 0, 0, 0}}},
                               {{{2, 3, -1, 0}, {2, 4, 0.5, 0}, {1, 0, 0, 0}}}}};
    SplineSurface ss = spline_surface(11, 3, 2, {0, 1, 2}, {0, 1});
    double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Each entry creates its own output and returns true when the conversion reports failure with
    // 1. Objects from outside are only captured where the input tables are shared between runs.
    const std::vector<std::function<bool(AllocationStack *)>> calls = {
        [](AllocationStack *s) {
            Curve c;
            U_inicur(&c);
            return N_igs100(1, 0, 0, 1, 0, 0, 1, 4, 1e-9, &c, s) == 1;
        },
        [](AllocationStack *s) {
            Curve c;
            U_inicur(&c);
            return N_igs104(1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 1, 2, &c, s) == 1;
        },
        [](AllocationStack *s) {
            Curve c;
            U_inicur(&c);
            return N_igs104(1, 0, -1, 0, 0, -1, 0, 1.5, -std::sqrt(1.25), 2, std::sqrt(3.0), 2, &c, s) == 1;
        },
        [&](AllocationStack *s) {
            Curve c;
            U_inicur(&c);
            return N_igs106(3, poly, 2, &c, s) == 1;
        },
        [](AllocationStack *s) {
            Curve c;
            U_inicur(&c);
            return N_igs110(0, 0, 0, 1, 1, 1, &c, s) == 1;
        },
        [&](AllocationStack *s) {
            Curve c;
            return sc.build(&c, s) == 1;
        },
        [&](AllocationStack *s) {
            Surface o;
            return ss.build(&o, s) == 1;
        },
        [](AllocationStack *s) {
            Surface o;
            U_inisur(&o);
            return N_igs108(1, 1, 1, 1, Box{0, 1, 0, 1, 0, 1}, &o, s) == 1;
        },
        [](AllocationStack *s) {
            Curve *g = generatrix(s);
            // The allocation that fails may already be one made for the input curve. That counts
            // as a proper failure, and the conversion must not be called with a null curve.
            if (!g) return true;
            Surface o;
            U_inisur(&o);
            return N_igs120(g, 30, 200, &o, s, Point{0, 0, 0}, Point{0, 0, 1}) == 1;
        },
        [](AllocationStack *s) {
            // The second rail runs over [0, 2] and the first over [0, 1], so the two knot vectors
            // differ and have to be reconciled.
            Curve *a = generatrix(s), *b = generatrix(s, 0, 2);
            if (!a || !b) return true;
            Surface o;
            U_inisur(&o);
            return N_igs118(a, b, &o, s, s) == 1;
        },
        [](AllocationStack *s) {
            Curve *d = generatrix(s);
            if (!d) return true;
            Surface o;
            U_inisur(&o);
            // The curve starts at (1, 0, 0), so the sweep vector (-1, 5, 0) is not zero and the
            // return value 1 cannot come from that input error.
            return N_igs122(d, &o, s, Point{0, 5, 0}) == 1;
        },
        [&](AllocationStack *s) {
            RealMatrix M;
            M_inirma(&M);
            return N_igs124(R, &M, s, Point{1, 2, 3}) == 1;
        },
    };
    // The result must be above zero, so an entry for which no failure was counted does not pass
    // unnoticed.
    for (const auto &call : calls) EXPECT_GT(for_each_heap_failure(call), 0);
}

}  // namespace
