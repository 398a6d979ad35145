// Equal-chord sampling of curves and surfaces given by evaluators: the
// chords come out equal to the tolerance, parameters match closed forms
// where the inverse of the arc length is known, and failures of the
// evaluator, the iteration and the allocator are reported as told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::dist3;
using kwtest::expect_error;
using kwtest::expect_point_eq;
using kwtest::expect_point_near;

const double kPi = std::acos(-1.0);

long g_evaluations = 0;
long g_fail_at = 0;  // evaluation number that fails (0: none)

short counted(Point P, Point *out) {
    ++g_evaluations;
    if (g_fail_at != 0 && g_evaluations == g_fail_at) {
        E_seterr(6, "TEST_EVAL");
        return 1;
    }
    *out = P;
    return 0;
}

short straight_line(double t, Point *out) { return counted(Point{t, 2.0 * t, 0.0}, out); }
short square_law(double t, Point *out) { return counted(Point{t * t, 0.0, 0.0}, out); }
short one_point(double, Point *out) { return counted(Point{1.0, 2.0, 3.0}, out); }
// The unit circle traversed unevenly: angle pi t^2 for t in [0, 1].
short uneven_circle(double t, Point *out) {
    const double a = kPi * t * t;
    return counted(Point{std::cos(a), std::sin(a), 0.5}, out);
}

short flat_plane(double u, double v, Point *out) { return counted(Point{u, 3.0 * v, 0.0}, out); }
// x depends on u alone, y on v alone: the equal-chord parameters are known.
short separable(double u, double v, Point *out) {
    return counted(Point{u * u, 2.0 * v * v * v, 1.0}, out);
}

class EqualChord : public kwtest::GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        g_evaluations = 0;
        g_fail_at = 0;
        saved_itlim_ = ITLIM;
    }
    void TearDown() override {
        ITLIM = saved_itlim_;
        g_fail_at = 0;
        GeometryTest::TearDown();
    }
    long saved_itlim_ = 0;
};

// ---- M_espcur ---------------------------------------------------------------

TEST_F(EqualChord, StraightLineIsEqualAtOnce) {
    double t[5];
    Point P[5];
    ASSERT_EQ(M_espcur(straight_line, 0.0, 1.0, 4, 1e-10, P, t), 0);
    const double want[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t[i], want[i]);
        expect_point_eq(P[i], Point{want[i], 2.0 * want[i], 0.0});
    }
    EXPECT_EQ(g_evaluations, 5);  // one round: the first point once, then four
}

TEST_F(EqualChord, SquareLawConvergesToTheInverseArcLength) {
    // x = t^2 from 0 to 1: the middle chord point x = 1/2 is at t = sqrt(1/2).
    double t[3];
    Point P[3];
    ASSERT_EQ(M_espcur(square_law, 0.0, 1.0, 2, 1e-6, P, t), 0);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[2], 1.0);
    EXPECT_NEAR(t[1], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(dist3(P[0], P[1]) / dist3(P[1], P[2]), 1.0, 2e-6);
}

TEST_F(EqualChord, CircleSamplesAreEquallySpacedByChord) {
    const long n = 8;
    const double tol = 1e-9;
    std::vector<double> t(n + 1);
    std::vector<Point> P(n + 1);
    ASSERT_EQ(M_espcur(uneven_circle, 0.0, 1.0, n, tol, P.data(), t.data()), 0);
    std::vector<double> chord(n);
    double mean = 0.0;
    for (long i = 0; i < n; ++i) mean += (chord[i] = dist3(P[i], P[i + 1])) / n;
    for (long i = 0; i < n; ++i) EXPECT_LE(std::fabs(chord[i] - mean) / mean, tol) << i;
    // Equal chords of a half circle are equal angles: pi i / n = pi t^2.
    for (long i = 0; i <= n; ++i) {
        EXPECT_NEAR(t[i], std::sqrt(static_cast<double>(i) / n), 1e-7) << i;
        Point Q;
        uneven_circle(t[i], &Q);
        expect_point_eq(P[i], Q);  // the points belong to the written parameters
    }
}

TEST_F(EqualChord, ReversedRangeRunsDownwards) {
    double t[5];
    ASSERT_EQ(M_espcur(straight_line, 2.0, 0.0, 4, 1e-10, nullptr, t), 0);
    const double want[5] = {2.0, 1.5, 1.0, 0.5, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t[i], want[i]);
}

TEST_F(EqualChord, PointCurveKeepsUniformParameters) {
    double t[4];
    Point P[4];
    ASSERT_EQ(M_espcur(one_point, 0.0, 3.0, 3, 1e-10, P, t), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i], static_cast<double>(i));
        expect_point_eq(P[i], Point{1.0, 2.0, 3.0});
    }
}

TEST_F(EqualChord, IterationLimitStillWritesTheLastRound) {
    ITLIM = 1;
    double t[3] = {-1, -1, -1};
    Point P[3];
    EXPECT_EQ(M_espcur(square_law, 0.0, 1.0, 2, 1e-6, P, t), 1);
    expect_error(12, "M_ESPCUR");
    const double want[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t[i], want[i]);
        expect_point_eq(P[i], Point{want[i] * want[i], 0.0, 0.0});
    }
}

TEST_F(EqualChord, TooFewChordsAreRefused) {
    double t[2];
    EXPECT_EQ(M_espcur(straight_line, 0.0, 1.0, 1, 1e-6, nullptr, t), 1);
    expect_error(14, "M_ESPCUR");
    EXPECT_EQ(g_evaluations, 0);
}

TEST_F(EqualChord, EvaluatorFailureEndsTheCallWithItsError) {
    for (long k : {1L, 3L, 7L}) {
        g_evaluations = 0;
        g_fail_at = k;
        E_clrerr();
        double t[3] = {-5, -5, -5};
        Point P[3];
        for (Point &p : P) p = kwtest::sentinel_point();
        EXPECT_EQ(M_espcur(square_law, 0.0, 1.0, 2, 1e-12, P, t), 1) << k;
        expect_error(6, "TEST_EVAL");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t[i], -5.0);
            expect_point_eq(P[i], kwtest::sentinel_point());
        }
    }
}

TEST_F(EqualChord, CurveAllocationFailureIsReported) {
    const long points = kwtest::for_each_heap_failure([](AllocationStack *) {
        double t[5];
        return M_espcur(uneven_circle, 0.0, 1.0, 4, 1e-8, nullptr, t) == 1;
    }, [](long) { EXPECT_EQ(std::strncmp(NERR.name, "S_GET", 5), 0); });
    EXPECT_GE(points, 2);
}

// ---- M_espsur and EvalIso ---------------------------------------------------

TEST_F(EqualChord, PlaneGivesUniformParametersAndItsGrid) {
    Point rows[3][3];
    Point *grid[3] = {rows[0], rows[1], rows[2]};
    double u[3], v[3];
    ASSERT_EQ(M_espsur(flat_plane, 0.0, 1.0, 0.0, 1.0, 2, 2, 1e-10, grid, u, v), 0);
    const double want[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(u[i], want[i]);
        EXPECT_EQ(v[i], want[i]);
        for (int j = 0; j < 3; ++j) expect_point_eq(rows[i][j], Point{want[i], 3.0 * want[j], 0.0});
    }
    // The last line searched ran along u at v = 1 and stays the current one.
    Point P;
    ASSERT_EQ(EvalIso(0.25, &P), 0);
    expect_point_eq(P, Point{0.25, 3.0, 0.0});
}

TEST_F(EqualChord, SeparableSurfaceGetsItsInverseArcLengths) {
    const long nu = 4, nv = 3;
    std::vector<std::vector<Point>> rows(nu + 1, std::vector<Point>(nv + 1));
    std::vector<Point *> grid;
    for (auto &r : rows) grid.push_back(r.data());
    double u[nu + 1], v[nv + 1];
    ASSERT_EQ(M_espsur(separable, 0.0, 1.0, 0.0, 1.0, nu, nv, 1e-11, grid.data(), u, v), 0);
    for (long i = 0; i <= nu; ++i) EXPECT_NEAR(u[i], std::sqrt(double(i) / nu), 1e-8) << i;
    for (long j = 0; j <= nv; ++j) EXPECT_NEAR(v[j], std::cbrt(double(j) / nv), 1e-8) << j;
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j) {
            Point Q;
            separable(u[i], v[j], &Q);
            expect_point_eq(rows[i][j], Q);
        }
    // The grid is equally spaced along both directions.
    expect_point_near(rows[1][0], Point{0.25, 0.0, 1.0}, 1e-8);
    expect_point_near(rows[0][2], Point{0.0, 2.0 * 2.0 / 3.0, 1.0}, 1e-8);
}

TEST_F(EqualChord, SurfaceParametersWithoutGrid) {
    double u[3], v[3];
    ASSERT_EQ(M_espsur(flat_plane, 0.0, 2.0, 1.0, 2.0, 2, 2, 1e-10, nullptr, u, v), 0);
    EXPECT_EQ(u[1], 1.0);
    EXPECT_EQ(v[1], 1.5);
    // Neither output: the search still runs and succeeds.
    EXPECT_EQ(M_espsur(flat_plane, 0.0, 2.0, 1.0, 2.0, 2, 2, 1e-10, nullptr, nullptr, nullptr), 0);
}

TEST_F(EqualChord, SurfaceArgumentErrors) {
    double u[3], v[3];
    struct Case {
        long nu, nv;
        double *u, *v;
    } cases[] = {{2, 2, u, nullptr}, {2, 2, nullptr, v}, {1, 2, u, v}, {2, 1, u, v}};
    for (const Case &c : cases) {
        E_clrerr();
        EXPECT_EQ(M_espsur(flat_plane, 0.0, 1.0, 0.0, 1.0, c.nu, c.nv, 1e-6, nullptr, c.u, c.v), 1);
        expect_error(14, "M_ESPSUR");
    }
    EXPECT_EQ(g_evaluations, 0);
}

TEST_F(EqualChord, SurfaceFailuresOfLinesAndEvaluator) {
    double u[3], v[3];
    ITLIM = 1;  // the uneven surface cannot settle in one round
    EXPECT_EQ(M_espsur(separable, 0.0, 1.0, 0.0, 1.0, 2, 2, 1e-9, nullptr, u, v), 1);
    expect_error(12, "M_ESPCUR");
    ITLIM = saved_itlim_;
    // An evaluator failure while the grid is filled.
    Point rows[3][3];
    Point *grid[3] = {rows[0], rows[1], rows[2]};
    g_evaluations = 0;
    ASSERT_EQ(M_espsur(flat_plane, 0.0, 1.0, 0.0, 1.0, 2, 2, 1e-10, nullptr, u, v), 0);
    const long line_evaluations = g_evaluations;
    g_evaluations = 0;
    g_fail_at = line_evaluations + 4;  // the fourth grid point
    E_clrerr();
    EXPECT_EQ(M_espsur(flat_plane, 0.0, 1.0, 0.0, 1.0, 2, 2, 1e-10, grid, u, v), 1);
    expect_error(6, "TEST_EVAL");
}

TEST_F(EqualChord, SurfaceAllocationFailureIsReported) {
    const long points = kwtest::for_each_heap_failure([](AllocationStack *) {
        double u[4], v[3];
        return M_espsur(separable, 0.0, 1.0, 0.0, 1.0, 3, 2, 1e-8, nullptr, u, v) == 1;
    }, [](long) { EXPECT_EQ(std::strncmp(NERR.name, "S_GET", 5), 0); });
    EXPECT_GE(points, 4);
}

}  // namespace
