// Bezier interpolation through points and the arc length of Bezier curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "basis/bezier_halving.h"
#include "basis/bezier_reference.h"
#include "support/alloc_failure.h"

using namespace bzref;

namespace {

// Chord-length parameters computed here from their definition.
std::vector<double> chord_parameters(const std::vector<Point> &Q) {
    // The last index, not the point count, so t holds n + 1 values from t[0] = 0 up to about 1.
    // Chords of 1 and 3 give L = 4 and t = 0, 0.25, 1.
    const int n = static_cast<int>(Q.size()) - 1;
    std::vector<double> t(n + 1, 0.0);
    double L = 0.0;
    for (int i = 1; i <= n; ++i) L += distance(Q[i - 1], Q[i]);
    // Divides by the total chord, so the points must not all coincide; with L = 0 every parameter
    // after the first would be 0 / 0.
    for (int i = 1; i <= n; ++i) t[i] = t[i - 1] + distance(Q[i - 1], Q[i]) / L;
    return t;
}

// Length of a non-rational Bezier curve by composite 5-point Gauss-Legendre
// quadrature of |C'(t)|.
double quadrature_length(const std::vector<ControlPoint> &P) {
    // The derivative of a degree p Bezier curve is a Bezier curve of degree p - 1 with points p *
    // (P[i+1] - P[i]). That holds only without weights, which are ignored here, and needs p >= 1
    // so that D has a point to evaluate.
    const int p = static_cast<int>(P.size()) - 1;
    std::vector<ControlPoint> D(p);
    for (int i = 0; i < p; ++i) {
        D[i] = cp(p * (P[i + 1].wx - P[i].wx), p * (P[i + 1].wy - P[i].wy),
                  p * (P[i + 1].wz - P[i].wz));
    }
    // Nodes and weights are for [-1, 1], where the weights add up to 2. The factor 0.5 * h below
    // rescales them to a panel of length h.
    const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                         0.9061798459386640};
    const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                         0.2369268850561891, 0.2369268850561891};
    const int panels = 200;
    double sum = 0.0;
    for (int k = 0; k < panels; ++k) {
        const double a = static_cast<double>(k) / panels;
        const double h = 1.0 / panels;
        for (int g = 0; g < 5; ++g) {
            // Maps a node from [-1, 1] into the panel [a, a + h]. In the first panel, h = 0.005
            // and the node 0 lands on its middle, 0.0025.
            const Point d = curve(D.data(), p - 1, a + 0.5 * h * (1.0 + x[g]));
            sum += 0.5 * h * w[g] * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
    }
    return sum;
}

// The usual cubic approximation of the quarter of the unit circle.
std::vector<ControlPoint> cubic_quarter_circle() {
    // About 0.5523. The cubic meets the circle at both ends but is not a circle, so its length is
    // not exactly pi / 2 and has to come from quadrature_length.
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    return {cp(1, 0, 0), cp(1, k, 0), cp(k, 1, 0), cp(0, 1, 0)};
}

TEST(BezierInterpolation, CubicThroughCollinearEquallySpacedPointsIsTheStraightCubic) {
    // The chord-length parameters are 0, 1/3, 2/3, 1, and the cubic x(t) = 3t has control values
    // 0, 1, 2, 3. The x values may carry rounding from the solve, but y is a combination of zeros
    // and is compared exactly.
    Point Q[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    ControlPoint P[4];
    ASSERT_EQ(B_gcubin(Q, P), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(P[i].wx, i, 1e-14);
        EXPECT_EQ(P[i].wy, 0.0);
        EXPECT_EQ(P[i].w, KW_ABSENT_W);
    }
}

TEST(BezierInterpolation, CoincidentPointsFallBackToUniformParameters) {
    // All chords are 0, so dividing by their total has no meaning. With any distinct parameters
    // the interpolant is the constant point, and each control point must equal it.
    Point Q[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    ControlPoint P[4];
    ASSERT_EQ(B_gcubin(Q, P), 0);
    // Evaluating at degree 0 turns one control point into a plain point, so that it can be
    // compared with Q[0].
    for (const auto &c : P) EXPECT_POINT_NEAR(curve(&c, 0, 0.0), Q[0], 1e-14);
}

TEST(BezierInterpolation, CurvePassesThroughThePointsAtChordLengthParameters) {
    for (long n : {1L, 3L, 6L}) {
        std::vector<Point> Q;
        for (long i = 0; i <= n; ++i) Q.push_back(Point{i + 0.3 * jitter(i), jitter(2 * i + 1), 0.5 * i * i});
        std::vector<ControlPoint> P(n + 1);
        ASSERT_EQ(B_gcurin(Q.data(), n, P.data()), 0);
        // Recomputed here rather than taken from B_gcurin, so an error in its parameters shows up
        // as a curve that misses the points.
        const auto t = chord_parameters(Q);
        for (long i = 0; i <= n; ++i) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " i=" << i);
            EXPECT_POINT_NEAR(curve(P.data(), n, t[i]), Q[i], 1e-10);
            EXPECT_EQ(P[i].w, KW_ABSENT_W);
        }
        // A straight piece has its two data points as control points, so a tolerance of 0 is
        // enough here.
        if (n == 1) {
            EXPECT_POINT_NEAR(curve(&P[0], 0, 0), Q[0], 0.0);
            EXPECT_POINT_NEAR(curve(&P[1], 0, 0), Q[1], 0.0);
        }
        // The cubic routine must agree with the general one on the same four points; the y
        // coordinates are compared because they vary irregularly.
        if (n == 3) {
            ControlPoint C[4];
            ASSERT_EQ(B_gcubin(Q.data(), C), 0);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(C[i].wy, P[i].wy, 1e-13);
        }
    }
}

TEST(BezierInterpolation, CoincidentLastPointsGiveASingularSystemNotABadParameter) {
    // With these distances the running sum of d[i] / L rounds above 1 at
    // the last interior parameter; the parameter stays 1, which repeats the
    // last one and makes the system singular.
    Point Q[4] = {{0, 0, 0}, {0.1, 0, 0}, {4.4, 0, 0}, {4.4, 0, 0}};
    // The chords 0.1, 4.3 and 0 put both of the last two parameters at 1, so two rows of the
    // system are equal. The value 5 marks the output: it must still be there after the failed
    // solve.
    ControlPoint P[4] = {cp(5, 5, 5), cp(5, 5, 5), cp(5, 5, 5), cp(5, 5, 5)};
    EXPECT_EQ(B_gcurin(Q, 3, P), 1);
    EXPECT_ERROR(11, "M_LUDCMP");
    EXPECT_EQ(P[0].wx, 5.0);
    // The cubic routine meets the same repeated parameter, and the error record again names the
    // factorization and not the caller.
    EXPECT_EQ(B_gcubin(Q, P), 1);
    EXPECT_ERROR(11, "M_LUDCMP");
}

TEST(BezierInterpolation, NegativeDegreeIsRefused) {
    Point Q[1] = {{0, 0, 0}};
    ControlPoint P[1];
    // Here the record names B_GCURIN itself: the degree is refused before any solve is attempted.
    EXPECT_EQ(B_gcurin(Q, -1, P), 1);
    EXPECT_ERROR(14, "B_GCURIN");
}

TEST(BezierInterpolation, AllocationFailuresAreReported) {
    std::vector<Point> Q;
    // The x coordinates differ by 1, so no parameter repeats and the system can be solved. A
    // nonzero status therefore comes from the forced failure and not from the data.
    for (int i = 0; i <= 4; ++i) Q.push_back(Point{1.0 * i, jitter(i), 0});
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        ControlPoint P[5];
        return B_gcurin(Q.data(), 4, P) != 0;
    });
    // B_gcubin takes no count; it reads the first four of the five points.
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        ControlPoint P[4];
        return B_gcubin(Q.data(), P) != 0;
    });
}

TEST(BezierArcLength, StraightPolygonInOrderGivesItsChord) {
    // The points lie in order along (1, 2, 2), so polygon and chord have the same length, 3 *
    // sqrt(1 + 4 + 4) = 9, and no halving is needed to close a gap.
    ControlPoint P[4] = {cp(0, 0, 0), cp(1, 2, 2), cp(2.5, 5, 5), cp(3, 6, 6)};
    double length = -1.0;
    ASSERT_EQ(B_arclen(P, 3, 1e-6, &length), 0);
    EXPECT_NEAR(length, 9.0, 1e-14);
    // A tolerance of 0 is valid: it still ends, with the chord.
    ASSERT_EQ(B_arclen(P, 3, 0.0, &length), 0);
    EXPECT_NEAR(length, 9.0, 1e-13);
}

TEST(BezierArcLength, ZeroSizePieceMeasuresZeroAtOnce) {
    // Chord and polygon are both 0, so their difference meets even an allowance of 0.
    ControlPoint P[3] = {cp(1, 1, 1), cp(1, 1, 1), cp(1, 1, 1)};
    double length = -1.0;
    // With the failure armed, a call that needed heap storage would report an error, so a status
    // of 0 shows that none was requested. It is disarmed right after the call so that it cannot
    // reach later code.
    knotwork::detail::set_heap_failure(1);  // no halving may take place
    EXPECT_EQ(B_arclen(P, 2, 0.0, &length), 0);
    knotwork::detail::set_heap_failure(0);
    EXPECT_EQ(length, 0.0);
}

TEST(BezierArcLength, QuarterCirclesWithinTheTolerance) {
    // The rational quadratic is an exact quarter circle of length pi / 2, while the cubic is
    // measured against quadrature. Together they cover weighted and unweighted pieces.
    auto circle = quarter_circle();
    auto cubic = cubic_quarter_circle();
    const double cubic_length = quadrature_length(cubic);
    for (double tol : {1e-3, 1e-5, 1e-7, 1e-9}) {
        double length = -1.0;
        ASSERT_EQ(B_arclen(circle.data(), 2, tol, &length), 0);
        EXPECT_NEAR(length, M_PI / 2, tol) << tol;
        ASSERT_EQ(B_arclen(cubic.data(), 3, tol, &length), 0);
        EXPECT_NEAR(length, cubic_length, tol) << tol;
    }
}

TEST(BezierArcLength, ZeroToleranceOnACurvedPieceEndsCloseToTheLength) {
    // A curved piece has a polygon longer than its chord, so in exact arithmetic no piece would
    // ever meet an allowance of 0. The call must still end, and close to the true length.
    auto circle = quarter_circle();
    double length = -1.0;
    ASSERT_EQ(B_arclen(circle.data(), 2, 0.0, &length), 0);
    EXPECT_NEAR(length, M_PI / 2, 1e-9);
}

TEST(BezierArcLength, BadTolerancesAreRefused) {
    auto P = cubic_quarter_circle();
    // NaN compares false with everything, so a test for tol < 0 alone would let it through; both
    // values must be refused.
    for (double tol : {-1e-9, std::nan("")}) {
        double length = 7.0;
        // Cleared before each call so that the code and name checked below come from that call and
        // not from an earlier one.
        E_clrerr();
        EXPECT_EQ(B_arclen(P.data(), 3, tol, &length), 1);
        EXPECT_ERROR(14, "B_ARCLEN");
        EXPECT_EQ(length, 7.0);
        // B_reclen takes its allowance by pointer and may change it, so it gets a copy and not the
        // loop variable.
        double allowance = tol;
        double sum = 0.0;
        E_clrerr();
        EXPECT_EQ(B_reclen(P.data(), 3, &allowance, &sum), 1);
        EXPECT_ERROR(14, "B_RECLEN");
        EXPECT_EQ(sum, 0.0);
    }
}

TEST(BezierArcLength, RecursiveStepUsesNoMoreThanItsAllowance) {
    auto P = cubic_quarter_circle();
    const double exact = quadrature_length(P);
    for (double given : {1e-2, 1e-4, 1e-8}) {
        // Goes in as the most that the gaps between polygon and chord may add up to, and comes
        // back as the amount used, so it is set again for each round.
        double allowance = given;
        // Gathers chord plus polygon of each accepted piece, which is twice the estimate. A piece
        // with chord 1.0 and polygon 1.2 adds 2.2 and uses 0.2; the estimate 1.1 is then at most
        // 0.1 off.
        double sum = 0.0;
        ASSERT_EQ(B_reclen(P.data(), 3, &allowance, &sum), 0);
        EXPECT_LE(allowance, given);
        EXPECT_GE(allowance, 0.0);
        // Every accepted piece's length lies between its chord and its
        // polygon, so half the sum is within half the accepted total.
        EXPECT_NEAR(0.5 * sum, exact, 0.5 * allowance + 1e-14);
    }
}

TEST(BezierArcLength, AllocationFailuresAreReported) {
    auto P = cubic_quarter_circle();
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            // A marker value: when the call fails, the caller's length must be left as it was.
            double length = 7.0;
            const bool failed = B_arclen(P.data(), 3, 1e-3, &length) != 0;
            if (failed) {
                EXPECT_EQ(length, 7.0);
            }
            return failed;
        },
        [](long) {
            // The record names the routine that asked for the storage, not B_arclen, which only
            // passes the failure on.
            EXPECT_TRUE(std::strcmp(NERR.name, "S_GETC1D") == 0) << NERR.name;
        });
}

}  // namespace

namespace {

// Stores wx and wy as given, that is, already multiplied by the weight. The second point of the
// next test has x = 1.3312 / 0.7351, about 1.81. The absent z makes the point 2-D.
ControlPoint plane_point(double wx, double wy, double w) {
    return ControlPoint{wx, wy, KW_ABSENT_Z, w};
}

// A rational 2-D piece of degree 9 on which halving must go past depth 18
// to meet the tolerance; its length to 13 digits is 8.4533153655109.
TEST(BezierArcLength, DeepPiecesMeetTheTolerance) {
    // All ten weights are positive, so the denominator stays above 0 on [0, 1] and the curve is
    // finite.
    std::vector<ControlPoint> P = {
        plane_point(-0.428250145202832, 4.1871996344744264, 1.3353736641738481),
        plane_point(1.3312453296532918, -0.39712193283237862, 0.73513201326718247),
        plane_point(4.7617709848631735, -0.78538619444286695, 1.7576835058209361),
        plane_point(4.4004420828698692, 1.4736538652764724, 1.1020069088782372),
        plane_point(0.27649033082053381, 1.0090789610484139, 0.61789222302228353),
        plane_point(7.1442619971606449, 0.12120697286917434, 1.6898570504578891),
        plane_point(1.6589494615933404, 1.1265405669377688, 0.50349441973998077),
        plane_point(0.78636624540339828, 5.3199265316291751, 3.0048336691419824),
        plane_point(-0.96535165711098381, 0.93950624071387279, 1.076645076597865),
        plane_point(-0.16901001837950444, 0.31651178966414639, 0.26504954058098151)};
    // The reference length is good to about 1e-13, far below this tolerance, so the comparison
    // measures the error of B_arclen.
    const double tol = 1.7383231227108523e-10;
    double length = 0.0;
    ASSERT_EQ(B_arclen(P.data(), 9, tol, &length), 0);
    EXPECT_NEAR(length, 8.4533153655109, tol);
}

// A cubic with a cusp at t = 1/3 (C'(1/3) = 0), off every halving point.
// Its length, 5.30361608804786236, comes from 5-point Gauss quadrature of
// |C'| on 4,000 panels each side of the cusp in extended precision. A
// tolerance of 0, or one below what doubles can resolve, ends at the
// rounding of the lengths and stays within a few ulps of it.
TEST(BezierArcLength, ToleranceBelowRoundingEndsAtTheRoundingOfTheLengths) {
    // The derivative has control points (3, 0), (0, 3), (-12, -12). At t = 1/3 the quadratic basis
    // values are 4/9, 4/9, 1/9, so x' = 12/9 - 12/9 = 0, and y' likewise.
    std::vector<ControlPoint> P = {plane_point(0, 0, KW_ABSENT_W), plane_point(1, 0, KW_ABSENT_W),
                                   plane_point(1, 1, KW_ABSENT_W),
                                   plane_point(-3, -3, KW_ABSENT_W)};
    for (double tol : {1e-12, 1e-16, 1e-300, 0.0}) {
        double length = 0.0;
        ASSERT_EQ(B_arclen(P.data(), 3, tol, &length), 0) << tol;
        // For the tolerances below 1e-14 the bound is 1e-14, about 11 ulps of a length near 5.3.
        EXPECT_NEAR(length, 5.30361608804786236, std::max(tol, 1e-14)) << tol;
    }
}

// A piece still not flat at the depth bound is reported, not accepted.
TEST(BezierArcLength, DepthBoundReachedIsReported) {
    auto P = cubic_quarter_circle();
    // The scratch space is sized for the same degree and depth bound that are passed to
    // halve_piece below; the two have to change together.
    std::vector<ControlPoint> work(knotwork::detail::halving_scratch(3, 3));
    struct Count {
        int accepted = 0;
        // Called when a piece is accepted. It hands back what the piece used through allowance and
        // counts the call, so the test can tell acceptance from merely reaching the bound.
        bool operator()(const knotwork::detail::PieceLengths &, double used, double *allowance,
                        double, double) {
            ++accepted;
            *allowance = used;
            return false;
        }
    } count;
    const auto len = knotwork::detail::piece_lengths(P.data(), 3);
    // With nothing allowed, the pieces of this arc are still not flat after three halvings, so the
    // result is bound and the visitor is never called.
    double allowance = 0.0;
    EXPECT_EQ(knotwork::detail::halve_piece(P.data(), 3, len, &allowance, 3, work.data(), 0.0,
                                            1.0, count),
              knotwork::detail::HalvingEnd::bound);
    EXPECT_EQ(count.accepted, 0);
    // Set anew because halve_piece receives it by pointer. The polygon is about 1.738 long and the
    // chord 1.414, so the gap of 0.32 fits within 1.0 and the same depth bound is now enough.
    allowance = 1.0;
    EXPECT_EQ(knotwork::detail::halve_piece(P.data(), 3, len, &allowance, 3, work.data(), 0.0,
                                            1.0, count),
              knotwork::detail::HalvingEnd::finished);
    EXPECT_GE(count.accepted, 1);
}

}  // namespace
