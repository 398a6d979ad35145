// The piecewise sweep: strips whose rows are the curve and its moved copy
// and whose derivative across the curve (by differences) is the given
// vector; sweeps whose iso-curves are the section placed in the frames
// worked out here by hand (tangent, V x T, V), whose cylinders keep their
// radius, whose attached trajectory lies on the surface, and whose runs
// join with the derivative along the trajectory keeping its direction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::weighted_point;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

class PiecewiseSweep : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

const std::vector<double> kBezier3{0, 0, 0, 0, 1, 1, 1, 1};

Point euclid(const ControlPoint &P) {
    Point E;
    A_euclid(P, &E);
    return E;
}

// ---- strips ------------------------------------------------------------------

TEST_F(PiecewiseSweep, StripsTable) {
    const Point D{0, 0, 2};
    const struct {
        short side;
        bool rows;      // the curve and its copy are rows (else columns)
        double first;   // offset of line 0 along D (line 1 is offset + 1)
        double across;  // sign of the derivative across the curve against D
    } cases[] = {
        {1, true, 0, 1}, {2, true, -1, 1}, {3, false, 0, 1}, {4, false, -1, 1}, {7, false, 0, -1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.side);
        TestCurve C({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, -0.5, 0),
                     plain_point(3, 0, 0)},
                    3, kBezier3);
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascdfv(C.get(), k.side, &out, stack, D), 0);
        for (long j = 0; j <= 3; ++j)
            for (int l = 0; l < 2; ++l) {
                const ControlPoint &P = k.rows ? out.net->Pw[l][j] : out.net->Pw[j][l];
                const double off = k.side == 7 ? -(k.first + l) : k.first + l;
                const ControlPoint &Q = C.points()[j];
                EXPECT_LT(gap(euclid(P), Point{Q.wx, Q.wy, Q.wz + 2 * off}), 1e-14) << j << l;
            }
        // The derivative across the curve's side, by differences on [0, 1].
        const double at = (k.side == 2 || k.side == 4) ? 1.0 : 0.0;
        for (double s : {0.0, 0.4, 1.0}) {
            const short ss = s == 1 ? 2 : 1;
            const auto point = [&](double x) {
                return k.rows ? reference_point(&out, x, s, x == 1 ? 2 : 1, ss)
                              : reference_point(&out, s, x, ss, x == 1 ? 2 : 1);
            };
            const double h = at == 0 ? 1e-3 : -1e-3;
            const Point A = point(at), B = point(at + h);
            EXPECT_NEAR((B.z - A.z) / h, 2 * k.across, 1e-9);
            EXPECT_NEAR(B.x - A.x, 0, 1e-14);
        }
    }
}

TEST_F(PiecewiseSweep, StripHeapFailures) {
    TestCurve C({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 0)}, 2,
                {0, 0, 0, 1, 1, 1});
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Surface out;
        U_inisur(&out);
        return N_ascdfv(C.get(), 4, &out, stack, Point{0, 0, 1}) != 0;
    });
}

// ---- sweeps ----------------------------------------------------------------------

// A full circle of radius r in the section's own y-z plane (rational
// quadratic, nine control points).
TestCurve circle_section(double r) {
    const double c = std::sqrt(0.5);
    const double xy[9][3] = {{1, 0, 1}, {1, 1, c},  {0, 1, 1},  {-1, 1, c}, {-1, 0, 1},
                             {-1, -1, c}, {0, -1, 1}, {1, -1, c}, {1, 0, 1}};
    std::vector<ControlPoint> P;
    for (const auto &q : xy) P.push_back(weighted_point(0, r * q[0], r * q[1], q[2]));
    return TestCurve(P, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1});
}

// An open cubic in the section's own y-z plane through its origin at 0.5.
TestCurve open_section(bool firstAtOrigin = false) {
    if (firstAtOrigin)
        return TestCurve({plain_point(0, 0, 0), plain_point(0, 0.4, 0.3), plain_point(0, 0.8, 0.1),
                          plain_point(0, 1, 0.5)},
                         3, kBezier3);
    return TestCurve({plain_point(0, -1, 1.5), plain_point(0, -0.5, -0.5), plain_point(0, 0.5, -0.5),
                      plain_point(0, 1, 1.5)},
                     3, kBezier3);
}

short sweep(Curve *trajectory, Curve *section, Curve *scaling, short attach, double at,
            short degree, short uAlong, double tol, Surface *out, AllocationStack *stack) {
    return N_ascsws(trajectory, section, nullptr, scaling, attach, at, degree, Point{0, 0, 1},
                    uAlong, tol, out, stack);
}

TEST_F(PiecewiseSweep, AStraightLineSweepsACylinder) {
    TestCurve line({plain_point(0, 0, 0), plain_point(5, 0, 0)}, 1, {0, 0, 1, 1});
    TestCurve circle = circle_section(0.5);
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(sweep(line.get(), circle.get(), nullptr, 0, 0, 3, 0, 1e-4, &out, stack), 0);
    EXPECT_EQ(out.q, 3);  // the skin degree along the trajectory
    const double v0 = out.vknt->U[0], v1 = out.vknt->U[out.vknt->m];
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double v = v0 + (v1 - v0) * j / 10;
            const Point P = reference_point(&out, i / 16.0, v, i == 16 ? 2 : 1, j == 10 ? 2 : 1);
            EXPECT_NEAR(std::hypot(P.y, P.z), 0.5, 1e-9) << i << " " << j;
            EXPECT_GT(P.x, -1e-9);
            EXPECT_LT(P.x, 5 + 1e-9);
        }
    // The first and last iso-curves are the circle at x = 0 and x = 5.
    for (int i = 0; i <= 8; ++i) {
        EXPECT_NEAR(reference_point(&out, i / 8.0, v0, i == 8 ? 2 : 1, 1).x, 0, 1e-12);
        EXPECT_NEAR(reference_point(&out, i / 8.0, v1, i == 8 ? 2 : 1, 2).x, 5, 1e-12);
    }
}

TEST_F(PiecewiseSweep, StraightScalingAndDegreeOneNeedNoStripsAndNoExtraCopies) {
    TestCurve line({plain_point(0, 0, 0), plain_point(4, 0, 0)}, 1, {0, 0, 1, 1});
    TestCurve grow({plain_point(1, 1, 1), plain_point(1, 2, 2)}, 1, {0, 0, 1, 1});
    TestCurve circle = circle_section(0.5);
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(sweep(line.get(), circle.get(), grow.get(), 0, 0, 1, 0, 1e-4, &out, stack), 0);
    EXPECT_EQ(out.net->m, 1);  // two copies along the trajectory, no end derivatives
    EXPECT_EQ(out.q, 1);
    // A cone: the copy's radius 0.5 doubles from start to end.
    for (int j = 0; j <= 4; ++j) {
        const Point P = reference_point(&out, 0.1, j / 4.0, 1, j == 4 ? 2 : 1);
        EXPECT_NEAR(std::hypot(P.y, P.z), 0.5 * (1 + P.x / 4), 1e-12) << j;
    }
}

// A straight segment along x from the origin to (2, 0, 0), then a quarter
// circle of radius 1 about (2, 1, 0) to (3, 1, 0), tangent-continuous.
TestCurve line_and_arc() {
    const double c = std::sqrt(0.5);
    return TestCurve({weighted_point(0, 0, 0, 1), weighted_point(1, 0, 0, 1),
                      weighted_point(2, 0, 0, 1), weighted_point(3, 0, 0, c),
                      weighted_point(3, 1, 0, 1)},
                     2, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
}

TEST_F(PiecewiseSweep, ALineAndAnArcGiveTwoRunsJoinedSmoothly) {
    TestCurve trajectory = line_and_arc();
    TestCurve section = open_section();
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(sweep(trajectory.get(), section.get(), nullptr, 0, 0, 3, 0, 1e-3, &out, stack), 0);
    // The copies at the start, at the join and at the end: the section
    // (x, y, z) placed at P with x along T, y along V x T, z along V = (0, 0, 1).
    const double v0 = out.vknt->U[0], v1 = out.vknt->U[out.vknt->m];
    for (int i = 0; i <= 10; ++i) {
        const double u = i / 10.0;
        const short su = i == 10 ? 2 : 1;
        const Point S = reference_point(section.get(), u, su);
        EXPECT_LT(gap(reference_point(&out, u, v0, su, 1), Point{S.x, S.y, S.z}), 1e-9) << u;
        EXPECT_LT(gap(reference_point(&out, u, v1, su, 2), Point{3 - S.y, 1 + S.x, S.z}), 1e-9) << u;
    }
    // Somewhere along v the copy at (2, 0, 0) appears, and there the
    // derivative along the trajectory points along +x from both sides.
    double best = 1e9, vj = v0;
    for (int j = 0; j <= 2000; ++j) {
        const double v = v0 + (v1 - v0) * j / 2000;
        const double d = gap(reference_point(&out, 0.5, v, 1, j == 2000 ? 2 : 1), Point{2, 0, 0});
        if (d < best) {
            best = d;
            vj = v;
        }
    }
    // Refine the join parameter by bisection on x = 2 at u = 0.5.
    double lo = vj - (v1 - v0) / 1000, hi = vj + (v1 - v0) / 1000;
    for (int it = 0; it < 60; ++it) {
        const double mid = 0.5 * (lo + hi);
        (reference_point(&out, 0.5, mid).x < 2 ? lo : hi) = mid;
    }
    vj = 0.5 * (lo + hi);
    for (int i = 0; i <= 10; ++i) {
        const double u = i / 10.0;
        const short su = i == 10 ? 2 : 1;
        const Point S = reference_point(section.get(), u, su);
        EXPECT_LT(gap(reference_point(&out, u, vj, su, 1), Point{2 + S.x, S.y, S.z}), 1e-6) << u;
        const double h = 1e-5;
        const Point A = reference_point(&out, u, vj - h, su, 1), B = reference_point(&out, u, vj, su, 1),
                    C = reference_point(&out, u, vj + h, su, 1);
        const Point left{B.x - A.x, B.y - A.y, B.z - A.z}, right{C.x - B.x, C.y - B.y, C.z - B.z};
        // The section's end at u = 1 sits on the arc's axis, where the
        // surface stands still along v.
        for (const Point &d : {left, right}) {
            if (i == 10) break;
            const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            EXPECT_GT(d.x / len, 1 - 1e-4) << u;  // along +x on both sides
        }
    }
}

TEST_F(PiecewiseSweep, AnAttachedTrajectoryLiesOnTheSurface) {
    // A curved quadratic trajectory; the section passes through its own
    // origin at 0.5 (inside) or at 0 (its first point).
    TestCurve trajectory({plain_point(0, 0, 0), plain_point(2, 0, 0), plain_point(3, 2, 0)}, 2,
                         {0, 0, 0, 1, 1, 1});
    for (bool first : {false, true}) {
        SCOPED_TRACE(first);
        TestCurve section = open_section(first);
        Stack stack;
        Surface out;
        U_inisur(&out);
        const double at = first ? 0.0 : 0.5;
        ASSERT_EQ(sweep(trajectory.get(), section.get(), nullptr, 1, at, 2, 0, 1e-3, &out, stack), 0);
        // u = at is the trajectory, at its own parameter along v.
        for (int j = 0; j <= 20; ++j) {
            const double t = j / 20.0;
            const short sv = j == 20 ? 2 : 1;
            EXPECT_LT(gap(reference_point(&out, at, t, 1, sv), reference_point(trajectory.get(), t, sv)),
                      MTOL)
                << t;
        }
    }
}

TEST_F(PiecewiseSweep, AnOrientationCurveGivesTheUpVectors) {
    TestCurve trajectory = line_and_arc();
    TestCurve section = open_section();
    // The trajectory lies in z = 0, so the carried up vector stays (0, 0, 1):
    // a constant orientation curve along z gives the same surface.
    TestCurve up({plain_point(0, 0, 3), plain_point(0, 0, 3)}, 1, {0, 0, 1, 1});
    Stack stack;
    Surface carried, given;
    U_inisur(&carried);
    U_inisur(&given);
    ASSERT_EQ(sweep(trajectory.get(), section.get(), nullptr, 0, 0, 3, 0, 1e-3, &carried, stack), 0);
    ASSERT_EQ(N_ascsws(trajectory.get(), section.get(), up.get(), nullptr, 0, 0, 3, Point{0, 0, 1}, 0,
                       1e-3, &given, stack),
              0);
    ASSERT_EQ(carried.net->n, given.net->n);
    ASSERT_EQ(carried.net->m, given.net->m);
    for (long i = 0; i <= given.net->n; ++i)
        for (long j = 0; j <= given.net->m; ++j)
            EXPECT_LT(gap(euclid(carried.net->Pw[i][j]), euclid(given.net->Pw[i][j])), 1e-9);
    // A zero up vector has no direction.
    TestCurve none({plain_point(0, 0, 0), plain_point(0, 0, 0)}, 1, {0, 0, 1, 1});
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_ascsws(trajectory.get(), section.get(), none.get(), nullptr, 0, 0, 3, Point{0, 0, 1},
                       0, 1e-3, &out, stack),
              1);
    expect_error(17, "G_VECNOR");
}

TEST_F(PiecewiseSweep, AnAttachedRationalLineAndArcJoinTheirSplitRuns) {
    // The split halves of each run are joined along u first; the two run
    // surfaces then meet along v with the rational trajectory as an inner
    // iso-curve at its own parameter.
    TestCurve trajectory = line_and_arc();
    for (double at : {0.5, 0.0}) {
        SCOPED_TRACE(at);
        TestCurve section = open_section(at == 0);  // through its origin at `at`
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascsws(trajectory.get(), section.get(), nullptr, nullptr, 1, at, 3, Point{0, 0, 1},
                           0, 1e-3, &out, stack),
                  0);
        for (int j = 0; j <= 40; ++j) {
            const double t = j / 40.0;
            const short sv = j == 40 ? 2 : 1;
            EXPECT_LT(gap(reference_point(&out, at, t, 1, sv), reference_point(trajectory.get(), t, sv)),
                      1e-6)
                << t;
        }
    }
}

TEST_F(PiecewiseSweep, UAlongTrajectoryExchangesTheDirections) {
    TestCurve trajectory = line_and_arc();
    TestCurve section = open_section();
    Surface result[2];
    Stack stack;
    for (short uAlong : {0, 1}) {
        U_inisur(&result[uAlong]);
        ASSERT_EQ(sweep(trajectory.get(), section.get(), nullptr, 0, 0, 3, uAlong, 1e-3,
                        &result[uAlong], stack),
                  0);
    }
    const Surface &a = result[0], &b = result[1];
    ASSERT_EQ(a.net->n, b.net->m);
    ASSERT_EQ(a.net->m, b.net->n);
    for (long i = 0; i <= a.net->n; ++i)
        for (long j = 0; j <= a.net->m; ++j)
            EXPECT_TRUE(kwtools::same_bits(a.net->Pw[i][j], b.net->Pw[j][i]));
}

TEST_F(PiecewiseSweep, Refusals) {
    TestCurve bent({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(1, 1, 0)}, 1,
                   {0, 0, 0.5, 1, 1});
    std::vector<ControlPoint> many;
    std::vector<double> knots{0, 0};
    for (int i = 0; i <= 1200; ++i) {
        many.push_back(plain_point(0.01 * i, 0, 0));
        if (i > 0 && i < 1200) knots.push_back(i / 1200.0);
    }
    knots.push_back(1);
    knots.push_back(1);
    TestCurve dense(many, 1, knots);
    // Two straight runs at a right angle through a double knot of a
    // quadratic: the runs' end copies stand in the planes x = 2 and y = 0.
    TestCurve corner({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(2, 0, 0),
                      plain_point(2, 1, 0), plain_point(2, 2, 0)},
                     2, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
    TestCurve arc = line_and_arc();
    TestCurve section = open_section();
    const struct {
        const char *what;
        Curve *trajectory;
        double tol;
        const char *name;
    } cases[] = {
        {"a bent degree-1 trajectory", bent.get(), 1e-3, "N_ASCSWS"},
        {"1,200 collinear control points", dense.get(), 1e-3, "N_ASCSWS"},
        {"a degree-2 trajectory with a corner", corner.get(), 1e-3, "N_ASCSWS"},
        {"no tolerance", arc.get(), 0.0, "N_GPRCLA"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        E_clrerr();
        Stack stack;
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(sweep(k.trajectory, section.get(), nullptr, 0, 0, 3, 0, k.tol, &out, stack), 1);
        expect_error(14, k.name);
    }
}

// Each heap request failing in turn. The knot removals and joins inside
// tolerate a refused block of their own searches and go on, so a call may
// still succeed then; every failing call reports 15 and nothing leaks.
TEST_F(PiecewiseSweep, HeapFailures) {
    TestCurve trajectory = line_and_arc();
    TestCurve section = open_section();
    const long failed = kwtest::for_each_heap_failure_tolerated([&](AllocationStack *stack) {
        Surface out;
        U_inisur(&out);
        return N_ascsws(trajectory.get(), section.get(), nullptr, nullptr, 1, 0.5, 3,
                        Point{0, 0, 1}, 0, 1e-3, &out, stack) == 1;
    });
    EXPECT_GT(failed, 0);
}

}  // namespace
