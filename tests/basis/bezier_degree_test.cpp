// Degree elevation and reduction of Bezier pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "basis/bezier_reference.h"
#include "support/alloc_failure.h"

using namespace bzref;

namespace {

// An empty record has -1 as both highest indices, no rows and bandwidth 0. The elevation tests
// call this after B_cdegel or its relatives were handed an empty matrix, to show that nothing
// built during the call was left in the caller's record.
void expect_still_empty(const RealMatrix &M) {
    EXPECT_EQ(M.n, -1);
    EXPECT_EQ(M.m, -1);
    EXPECT_EQ(M.rows, nullptr);
    EXPECT_EQ(M.bw, 0);
}

// Largest distance between two curves over a dense sample of [0, 1].
double sampled_deviation(const ControlPoint *P, int p, const ControlPoint *Q, int q) {
    double worst = 0.0;
    // 4001 parameters, both ends included, 0.00025 apart. The largest sampled distance can fall
    // short of the true maximum, apart from rounding never exceed it, so callers may use it as a
    // lower estimate.
    for (int k = 0; k <= 4000; ++k) {
        const double t = k / 4000.0;
        worst = std::max(worst, distance(curve(P, p, t), curve(Q, q, t)));
    }
    return worst;
}

TEST(BezierElevationMatrix, EntriesAreTheBinomialRatiosAndRowsSumToOne) {
    Stack stack;
    for (short p : {0, 1, 3, 6}) {
        for (long t : {0L, 1L, 2L, 5L}) {
            RealMatrix M = empty_matrix();
            ASSERT_EQ(B_cdemat(p, t, &M, stack.get()), 0);
            // n and m are highest indices, not counts: raising degree p by t gives p + t + 1 rows
            // and p + 1 columns.
            EXPECT_EQ(M.n, p + t);
            EXPECT_EQ(M.m, p);
            EXPECT_EQ(M.kind, KW_MATRIX_FULL);
            EXPECT_EQ(M.bw, p);
            for (long i = 0; i <= p + t; ++i) {
                double sum = 0.0;
                // Row i has entries only where both j <= p and 0 <= i - j <= t hold, which gives
                // these limits. For p = 1, t = 1, i = 1, j runs over 0 and 1 and both entries are
                // 1 * 1 / 2 = 0.5. The template argument of min is needed because p is short and i
                // is long.
                for (long j = std::max(0L, i - t); j <= std::min<long>(p, i); ++j) {
                    const double expected = binomial(p, j) * binomial(t, i - j) / binomial(p + t, i);
                    EXPECT_NEAR(M.rows[i][j], expected, 1e-15) << p << " " << t << " " << i << " " << j;
                    sum += M.rows[i][j];
                }
                // A row that sums to 1 makes each raised control point an affine combination of
                // the old ones, so a constant piece stays constant.
                EXPECT_NEAR(sum, 1.0, 1e-14);
            }
        }
    }
}

TEST(BezierElevationMatrix, TooSmallPreallocatedMatrixIsRefused) {
    Stack stack;
    RealMatrix M = empty_matrix();
    // Highest indices 2 and 2 make a 3 by 3 matrix, while raising degree 3 by 1 needs highest
    // indices 4 and 3.
    ASSERT_EQ(M_getrma(&M, 2, 2, KW_MATRIX_FULL, 2, stack.get()), 0);
    EXPECT_EQ(B_cdemat(3, 1, &M, stack.get()), 1);
    EXPECT_ERROR(9, "B_CDEMAT");
}

TEST(BezierElevationMatrix, DegreesOutsideTheBinomialTableAreRefused) {
    Stack stack;
    RealMatrix M = empty_matrix();
    // A negative degree and a negative raise have codes of their own, 13 and 14, so a caller can
    // tell which argument was wrong.
    EXPECT_EQ(B_cdemat(-1, 2, &M, stack.get()), 1);
    EXPECT_ERROR(13, "B_CDEMAT");
    EXPECT_EQ(B_cdemat(3, -1, &M, stack.get()), 1);
    EXPECT_ERROR(14, "B_CDEMAT");
    // C(67, 33) does not fit in 64 bits.
    EXPECT_EQ(B_cdemat(60, 7, &M, stack.get()), 1);
    EXPECT_ERROR(3, "B_CDEMAT");
    // 40 + 27 is 67 again, so B_cprmat meets the same limit and reports it under its own name.
    EXPECT_EQ(B_cprmat(40, 27, &M, stack.get()), 1);
    EXPECT_ERROR(3, "B_CPRMAT");
    // The one record goes through all four refusals and must still have no rows at the end.
    EXPECT_EQ(M.rows, nullptr);
}

TEST(BezierElevationMatrix, AllocationFailuresAreReported) {
    // The matrix is built on the stack the helper passes in, and any nonzero status counts as a
    // failure. With no second callable, the recorded name is not looked at here.
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        RealMatrix M = empty_matrix();
        return B_cdemat(4, 3, &M, stack) != 0;
    });
}

TEST(BezierElevation, ElevationKeepsEveryPoint) {
    Stack stack;
    for (bool rational : {false, true}) {
        for (short p : {1, 3, 7}) {
            for (long t : {0L, 1L, 2L, 5L}) {
                // The last argument changes with p and t, so the cases do not all run on the same
                // control points.
                auto P = sample_curve(p, rational, p + 11 * static_cast<int>(t));
                RealMatrix M = empty_matrix();
                ASSERT_EQ(B_cdemat(p, t, &M, stack.get()), 0);
                std::vector<ControlPoint> Q(p + t + 1);
                // The two numbers after the matrix are the first and last output index, both
                // included; 0 to p + t asks for the whole raised piece.
                ASSERT_EQ(B_cdegel(P.data(), p, t, &M, 0, p + t, Q.data()), 0);
                for (int k = 0; k <= 10; ++k) {
                    EXPECT_POINT_NEAR(curve(Q.data(), p + t, k / 10.0), curve(P.data(), p, k / 10.0),
                                      1e-12);
                }
                // A non-rational piece marks its weight as KW_ABSENT_W. The raised piece must keep
                // that marker, and a rational one must not acquire it.
                EXPECT_EQ(Q[0].w == KW_ABSENT_W, !rational);
                if (t == 0) {
                    // A raise by 0 has the identity as its matrix, so the control points
                    // themselves must come back, not merely the same curve.
                    for (int i = 0; i <= p; ++i) EXPECT_NEAR(Q[i].wy, P[i].wy, 1e-15);
                }
            }
        }
    }
}

TEST(BezierElevation, SegmentRaisedOnceGainsItsMidpoint) {
    ControlPoint P[2] = {cp(0, 0, 0), cp(2, 4, -6)};
    ControlPoint Q[3];
    RealMatrix M = empty_matrix();
    // The middle point is the mean of the two ends: (0 + 2) / 2 = 1, (0 + 4) / 2 = 2 and (0 - 6) /
    // 2 = -3. The absent-weight marker is carried over and not treated as a number to be averaged.
    ASSERT_EQ(B_cdegel(P, 1, 1, &M, 0, 2, Q), 0);
    EXPECT_EQ(Q[0].wx, 0.0);
    EXPECT_EQ(Q[1].wx, 1.0);
    EXPECT_EQ(Q[1].wy, 2.0);
    EXPECT_EQ(Q[1].wz, -3.0);
    EXPECT_EQ(Q[1].w, KW_ABSENT_W);
    EXPECT_EQ(Q[2].wy, 4.0);
}

TEST(BezierElevation, EmptyMatrixIsBuiltForTheCallAndTheCallersRecordStaysEmpty) {
    auto P = sample_curve(3, true);
    Stack stack;
    RealMatrix built = empty_matrix();
    // A matrix built beforehand gives the reference result. The comparison below is exact because
    // a matrix built inside the call must hold the same entries.
    ASSERT_EQ(B_cdemat(3, 2, &built, stack.get()), 0);
    std::vector<ControlPoint> expected(6);
    ASSERT_EQ(B_cdegel(P.data(), 3, 2, &built, 0, 5, expected.data()), 0);

    RealMatrix M = empty_matrix();
    std::vector<ControlPoint> Q(6);
    ASSERT_EQ(B_cdegel(P.data(), 3, 2, &M, 0, 5, Q.data()), 0);
    expect_still_empty(M);
    // A null pointer is accepted in place of an empty record and has the same effect.
    ASSERT_EQ(B_cdegel(P.data(), 3, 2, nullptr, 0, 5, Q.data()), 0);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(Q[i].wx, expected[i].wx);
        EXPECT_EQ(Q[i].w, expected[i].w);
    }
}

TEST(BezierElevation, OnlyTheRequestedOutputsAreWritten) {
    auto P = sample_curve(3, false);
    const ControlPoint sentinel{9, 9, 9, 9};
    std::vector<ControlPoint> Q(6, sentinel);
    std::vector<ControlPoint> all(6);
    ASSERT_EQ(B_cdegel(P.data(), 3, 2, nullptr, 0, 5, all.data()), 0);
    // Outputs keep their own indices: a request for 2 to 4 fills Q[2] to Q[4], not Q[0] to Q[2].
    // The neighbours Q[1] and Q[5] must keep the sentinel.
    ASSERT_EQ(B_cdegel(P.data(), 3, 2, nullptr, 2, 4, Q.data()), 0);
    EXPECT_EQ(Q[1].wx, 9.0);
    EXPECT_EQ(Q[5].wx, 9.0);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(Q[i].wy, all[i].wy);
}

TEST(BezierElevation, DegreeZeroMatrixCountsAsEmptyAndStillServes) {
    Stack stack;
    RealMatrix M = empty_matrix();
    ASSERT_EQ(B_cdemat(0, 3, &M, stack.get()), 0);
    // The matrix has just been built, yet M_isrman reports it as empty, so this function alone
    // cannot tell a degree-0 matrix from one never built. The elevation must give the right result
    // all the same.
    EXPECT_EQ(M_isrman(&M), 1);
    ControlPoint P[1] = {cp(1, 2, 3)};
    ControlPoint Q[4];
    ASSERT_EQ(B_cdegel(P, 0, 3, &M, 0, 3, Q), 0);
    // Raising a constant repeats its point, so each of the four outputs, evaluated as a degree-0
    // curve, gives (1, 2, 3).
    for (const auto &q : Q) EXPECT_POINT_NEAR(curve(&q, 0, 0.0), (Point{1, 2, 3}), 1e-15);
}

TEST(BezierElevation, FailedMatrixBuildLeavesTheOutputUntouched) {
    auto P = sample_curve(4, false);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        RealMatrix M = empty_matrix();
        // Seven outputs for degree 4 + 2, filled with 5 so that a write before the failure would
        // show.
        std::vector<ControlPoint> Q(7, ControlPoint{5, 5, 5, 5});
        const bool failed = B_cdegel(P.data(), 4, 2, &M, 0, 6, Q.data()) != 0;
        if (failed) {
            EXPECT_EQ(Q[3].wx, 5.0);
        }
        // Checked after success as well as after failure: neither outcome may leave anything in
        // the caller's record.
        expect_still_empty(M);
        return failed;
    });
}

TEST(BezierElevation, FunctionElevationKeepsValuesAndChecksItsArguments) {
    double f[4] = {1.0, -2.0, 0.5, 3.0};
    double g[7];
    ASSERT_EQ(B_fdegel(f, 3, 3, nullptr, 0, 6, g), 0);
    for (double t : {0.0, 0.3, 0.8, 1.0}) EXPECT_NEAR(function(g, 6, t), function(f, 3, t), 1e-14);

    struct Case {
        short p;
        long t, lo, hi, code;
    };
    // The raised degree is 6 in the first two cases, so output 7 and output -1 are out of range.
    // The next two have a negative raise and a first output past the last. In the final case the
    // range 0 to 29 fits 20 + 9, so only the degree itself can be refused, with code 3.
    for (const Case &c : {Case{3, 3, 0, 7, 14}, Case{3, 3, -1, 2, 14}, Case{3, -1, 0, 1, 14},
                          Case{3, 2, 3, 2, 14}, Case{20, 9, 0, 29, 3}}) {
        double out[40];
        std::fill(out, out + 40, 8.0);
        E_clrerr();
        EXPECT_EQ(B_fdegel(f, c.p, c.t, nullptr, c.lo, c.hi, out), 1);
        EXPECT_ERROR(c.code, "B_FDEGEL");
        EXPECT_EQ(out[0], 8.0);
    }
}

TEST(BezierElevation, PatchLinesInBothDirections) {
    const short p = 2;
    const short q = 3;
    Grid<ControlPoint> P(p, q);
    Grid<double> f(p, q);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            // The coordinates and weights do not treat i and j alike in x and y, so a routine that
            // mixed up rows and columns would give another surface.
            P[i][j] = cpw(i + 0.1 * j * j, j - 0.3 * i * i, i * j, 1.0 + 0.1 * (i + j));
            f[i][j] = std::cos(i + 2.0 * j);
        }
    }
    // u raised by 2: every column.
    Grid<ControlPoint> Qu(p + 2, q);
    Grid<double> gu(p + 2, q);
    for (long j = 0; j <= q; ++j) {
        // Each call raises one line of the net. The direction argument 1 means u, the degree
        // passed is p, and the index after the output range picks the column.
        ASSERT_EQ(B_sdegel(P.ptr(), p, 2, nullptr, 1, 0, p + 2, j, Qu.ptr()), 0);
        ASSERT_EQ(B_sfndel(f.ptr(), p, 2, nullptr, 1, 0, p + 2, j, gu.ptr()), 0);
    }
    // v raised by 1: every row.
    Grid<ControlPoint> Qv(p, q + 1);
    Grid<double> gv(p, q + 1);
    for (long i = 0; i <= p; ++i) {
        // For direction 2 the degree passed is q and the last index picks a row. Raising v leaves
        // the number of rows alone, so Qv grows only in its second index.
        ASSERT_EQ(B_sdegel(P.ptr(), q, 1, nullptr, 2, 0, q + 1, i, Qv.ptr()), 0);
        ASSERT_EQ(B_sfndel(f.ptr(), q, 1, nullptr, 2, 0, q + 1, i, gv.ptr()), 0);
    }
    for (double u : {0.0, 0.45, 1.0}) {
        for (double v : {0.2, 0.9}) {
            // Raising the degree changes the net but not the surface, so both raised patches are
            // held against the original one.
            const Point X = patch(P.ptr(), p, q, u, v);
            EXPECT_POINT_NEAR(patch(Qu.ptr(), p + 2, q, u, v), X, 1e-13);
            EXPECT_POINT_NEAR(patch(Qv.ptr(), p, q + 1, u, v), X, 1e-13);
            const double F = surface_function(f.ptr(), p, q, u, v);
            EXPECT_NEAR(surface_function(gu.ptr(), p + 2, q, u, v), F, 1e-13);
            EXPECT_NEAR(surface_function(gv.ptr(), p, q + 1, u, v), F, 1e-13);
        }
    }
}

TEST(BezierElevation, PatchLineWithAnUnknownDirectionIsRefused) {
    Grid<ControlPoint> P(1, 1, cp(1, 1, 1));
    Grid<ControlPoint> Q(2, 2, cp(7, 7, 7));
    Grid<double> f(1, 1, 1.0);
    Grid<double> g(2, 2, 7.0);
    RealMatrix M = empty_matrix();
    // 0 and 3 are the values next to the valid directions 1 and 2. The direction must be refused
    // before any output is written, and the matrix record must stay empty.
    EXPECT_EQ(B_sdegel(P.ptr(), 1, 1, &M, 0, 0, 2, 0, Q.ptr()), 1);
    EXPECT_ERROR(13, "B_SDEGEL");
    expect_still_empty(M);
    EXPECT_EQ(B_sfndel(f.ptr(), 1, 1, &M, 3, 0, 2, 0, g.ptr()), 1);
    EXPECT_ERROR(13, "B_SFNDEL");
    EXPECT_EQ(Q[1][0].wx, 7.0);
    EXPECT_EQ(g[1][0], 7.0);
}

TEST(BezierReduction, CoefficientsOfTheTwoRecurrences) {
    double a[8], b[8], c[8], d[8];
    B_degrco(3, a, b, c, d);
    // The coefficients weight the old point against the neighbour already found. For p = 3, a[1] =
    // 3 / 2 and b[1] = -1 / 2 serve the recurrence from the left, c[1] and d[1] the one from the
    // right.
    EXPECT_EQ(a[1], 1.5);
    EXPECT_EQ(b[1], -0.5);
    EXPECT_EQ(c[1], 1.5);
    EXPECT_EQ(d[1], -0.5);
    B_degrco(7, a, b, c, d);
    // Degree 7 reduces to points 0 to 6. The left recurrence is checked for 1 to 3 and the right
    // one for 3 to 5; index 3, the middle, belongs to both.
    for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(a[j], 7.0 / (7 - j));
    for (int i = 3; i <= 5; ++i) EXPECT_DOUBLE_EQ(c[i], 7.0 / (i + 1));
    // Each pair sums to 1, so that a constant piece reduces to the same constant: here 7/5 and
    // -2/5 on both sides.
    EXPECT_DOUBLE_EQ(a[2] + b[2], 1.0);
    EXPECT_DOUBLE_EQ(c[4] + d[4], 1.0);
}

TEST(BezierReduction, QuadraticBecomesItsChordWithHalfTheMiddleOffset) {
    ControlPoint P[3] = {cp(0, 0, 0), cp(1, 2, 0), cp(2, 0, 0)};
    double a[3], b[3], c[3], d[3];
    B_degrco(2, a, b, c, d);
    ControlPoint Q[2];
    double bound = -1.0;
    ASSERT_EQ(B_cdegre(P, 2, a, b, c, d, Q, &bound), 0);
    EXPECT_EQ(Q[0].wx, 0.0);
    EXPECT_EQ(Q[1].wx, 2.0);
    // The middle point (1, 2) lies 2 above the chord's midpoint (1, 0). That offset is multiplied
    // by 2t(1-t), whose maximum is 0.5 at t = 0.5, so the deviation is 1.
    EXPECT_DOUBLE_EQ(bound, 0.5 * 2.0);
}

TEST(BezierReduction, CubicMiddlePointMeetsBothRecurrences) {
    auto P = sample_curve(3, false, 5);
    double a[3], b[3], c[3], d[3];
    B_degrco(3, a, b, c, d);
    ControlPoint Q[3];
    double bound = -1.0;
    ASSERT_EQ(B_cdegre(P.data(), 3, a, b, c, d, Q, &bound), 0);
    // The left recurrence gives (3 P1 - P0) / 2 and the right one (3 P2 - P3) / 2. At odd degree
    // both reach the middle point, and their mean is taken.
    const double x = ((3 * P[1].wx - P[0].wx) / 2 + (3 * P[2].wx - P[3].wx) / 2) / 2;
    EXPECT_NEAR(Q[1].wx, x, 1e-14);
    // The end points are copied, so they are compared exactly.
    EXPECT_EQ(Q[0].wy, P[0].wy);
    EXPECT_EQ(Q[2].wz, P[3].wz);
}

TEST(BezierReduction, ElevatedPiecesComeBackWithABoundNearZero) {
    for (bool rational : {false, true}) {
        for (short p = 2; p <= 9; ++p) {
            auto R = sample_curve(p - 1, rational, 3 * p);
            std::vector<ControlPoint> P(p + 1);
            // A piece raised by one degree can be reduced without loss, so the reduction must
            // return the points of R. The result has p points, numbered 0 to p - 1, as R does.
            ASSERT_EQ(B_cdegel(R.data(), p - 1, 1, nullptr, 0, p, P.data()), 0);
            std::vector<double> a(p), b(p), c(p), d(p);
            B_degrco(p, a.data(), b.data(), c.data(), d.data());
            std::vector<ControlPoint> Q(p);
            double bound = -1.0;
            ASSERT_EQ(B_cdegre(P.data(), p, a.data(), b.data(), c.data(), d.data(), Q.data(), &bound),
                      0);
            EXPECT_LT(bound, 1e-12) << "p=" << p;
            for (int i = 0; i < p; ++i) {
                EXPECT_NEAR(Q[i].wx, R[i].wx, 1e-11) << "p=" << p << " i=" << i;
                EXPECT_NEAR(Q[i].wz, R[i].wz, 1e-11);
                // The weights are compared only for rational pieces; otherwise the field holds the
                // absent-weight marker.
                if (rational) {
                    EXPECT_NEAR(Q[i].w, R[i].w, 1e-11);
                }
            }
        }
    }
}

TEST(BezierReduction, BoundIsTheLargestDeviationOfANonRationalPiece) {
    for (short p = 2; p <= 9; ++p) {
        auto P = sample_curve(p, false, 17 * p);
        std::vector<double> a(p), b(p), c(p), d(p);
        B_degrco(p, a.data(), b.data(), c.data(), d.data());
        std::vector<ControlPoint> Q(p);
        double bound = -1.0;
        ASSERT_EQ(B_cdegre(P.data(), p, a.data(), b.data(), c.data(), d.data(), Q.data(), &bound), 0);
        const double sampled = sampled_deviation(P.data(), p, Q.data(), p - 1);
        // Both sides are differences of points of size `scale`: they agree
        // to the rounding of such points.
        double scale = 0.0;
        // The coordinates are used as they stand because the piece has no weights. The loop's c
        // hides the coefficient vector c, which is not needed any more at this point.
        for (const auto &c : P) scale = std::max({scale, std::fabs(c.wx), std::fabs(c.wy), std::fabs(c.wz)});
        // The bound may not lie below a measured deviation, except by the rounding of points of
        // this size.
        EXPECT_GE(bound + 4.0 * DBL_EPSILON * scale, sampled) << "p=" << p << " " << bound - sampled;
        // The bound must also be attained, not merely hold. Near a smooth maximum the sampling
        // error shrinks with the square of the step of 0.00025, which is why a relative 1e-6 is
        // enough.
        EXPECT_NEAR(bound, sampled, 1e-6 * bound) << "p=" << p;
    }
}

TEST(BezierReduction, PatchLinesReduceLikeCurves) {
    const short p = 4;
    const short q = 3;
    Grid<ControlPoint> P(p, q);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) P[i][j] = cp(jitter(i + 9 * j), jitter(3 * i + j), i - j);
    }
    // Five entries are enough for degree 4, and the same arrays are filled again for degree 3
    // further down.
    double a[5], b[5], c[5], d[5];
    // Direction 1: column 2, degree p.
    B_degrco(p, a, b, c, d);
    Grid<ControlPoint> Q(p - 1, q);
    double bound = -1.0;
    ASSERT_EQ(B_sdegre(P.ptr(), p, q, 1, 2, a, b, c, d, Q.ptr(), &bound), 0);
    std::vector<ControlPoint> column(p + 1), reduced(p);
    // A column is not contiguous in the row-wise net, so it is copied out for the curve routine; a
    // row can be passed directly as P[1].
    for (int i = 0; i <= p; ++i) column[i] = P[i][2];
    double curve_bound = -2.0;
    ASSERT_EQ(B_cdegre(column.data(), p, a, b, c, d, reduced.data(), &curve_bound), 0);
    // Equality is exact: a patch line must go through the same arithmetic as a curve with the same
    // points.
    EXPECT_EQ(bound, curve_bound);
    for (int i = 0; i < p; ++i) EXPECT_EQ(Q[i][2].wy, reduced[i].wy);
    // Direction 2: row 1, degree q.
    B_degrco(q, a, b, c, d);
    // The coefficients depend on the degree, so they had to be computed anew for q before this
    // direction is reduced.
    Grid<ControlPoint> R(p, q - 1);
    ASSERT_EQ(B_sdegre(P.ptr(), p, q, 2, 1, a, b, c, d, R.ptr(), &bound), 0);
    std::vector<ControlPoint> row_reduced(q);
    ASSERT_EQ(B_cdegre(P[1], q, a, b, c, d, row_reduced.data(), &curve_bound), 0);
    EXPECT_EQ(bound, curve_bound);
    for (int j = 0; j < q; ++j) EXPECT_EQ(R[1][j].wx, row_reduced[j].wx);
}

TEST(BezierReduction, PatchLineWithAnUnknownDirectionIsRefused) {
    Grid<ControlPoint> P(2, 2, cp(1, 1, 1));
    Grid<ControlPoint> Q(2, 2, cp(6, 6, 6));
    double a[3], b[3], c[3], d[3];
    B_degrco(2, a, b, c, d);
    double bound = 4.0;
    // The refusal must come before both outputs are touched: the net keeps its 6 and the bound its
    // 4.
    EXPECT_EQ(B_sdegre(P.ptr(), 2, 2, 3, 0, a, b, c, d, Q.ptr(), &bound), 1);
    EXPECT_ERROR(13, "B_SDEGRE");
    EXPECT_EQ(Q[0][0].wx, 6.0);
    EXPECT_EQ(bound, 4.0);
}

TEST(BezierReduction, DegreeOneCannotBeReduced) {
    ControlPoint P[2] = {cp(0, 0, 0), cp(1, 1, 1)};
    ControlPoint Q[2] = {cp(5, 5, 5), cp(5, 5, 5)};
    // The coefficients are plain zeros because degree 1 has to be refused before they are used.
    double a[2] = {}, b[2] = {}, c[2] = {}, d[2] = {};
    double bound = 4.0;
    EXPECT_EQ(B_cdegre(P, 1, a, b, c, d, Q, &bound), 1);
    EXPECT_EQ(NERR.code, 3);
    EXPECT_EQ(Q[0].wx, 5.0);
    EXPECT_EQ(bound, 4.0);
}

TEST(BezierReduction, FailedBernsteinScratchLeavesTheBoundUnwritten) {
    auto P = sample_curve(5, false);
    double a[5], b[5], c[5], d[5];
    B_degrco(5, a, b, c, d);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) {
            ControlPoint Q[5];
            double bound = 4.0;
            const bool failed = B_cdegre(P.data(), 5, a, b, c, d, Q, &bound) != 0;
            if (failed) {
                EXPECT_EQ(bound, 4.0);
                // The reduced points are written before the scratch for the bound is requested, so
                // on this failure Q already holds the copied end point while the bound keeps its
                // old value. A caller has to go by the status, not by whether Q changed.
                EXPECT_EQ(Q[0].wx, P[0].wx);
            }
            return failed;
        },
        [](long) { EXPECT_STREQ(NERR.name, "S_GETR1D"); });
}

}  // namespace
