// Trim-curve polylines: chord accuracy on a circle trim measured by the
// sagitta, the straight-trim shortcut and its affine condition, degenerate
// curves, the seam that cannot be measured, and the boundary-piece test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/curves.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;

// The plane patch S (u, v, 0) over [0, 1]^2.
TestSurface scaled_plane(double S) {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, S, 0)},
                        {plain_point(S, 0, 0), plain_point(S, S, 0)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// The twisted bilinear net whose diagonal maps to (t, t, t^2).
TestSurface twisted() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 1)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

TestCurve line(std::vector<std::array<double, 2>> pts) {
    std::vector<ControlPoint> P;
    for (auto &p : pts) P.push_back(ControlPoint{p[0], p[1], KW_ABSENT_Z, KW_ABSENT_W});
    const long n = static_cast<long>(P.size()) - 1;
    return TestCurve(std::move(P), 1, kwtest::clamped_uniform_knots(n, 1));
}

struct Polyline {
    short status = -1;
    double *u = nullptr, *v = nullptr;
    long n = -7;
};

Polyline convert(Surface *s, Curve *c, double tol, AllocationStack *stack) {
    Polyline p;
    p.status = N_tesptc(s, c, tol, &p.u, &p.v, &p.n, stack);
    return p;
}

class TrimPolyline : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&stack);
        TES_LENU = 1.0;
        TES_LENV = 1.0;
    }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
};

TEST_F(TrimPolyline, CircleChordsMeetTheToleranceBySagitta) {
    const double S = 10.0, r = 0.4, c = 0.5, w = 1e-3;
    TestSurface plane = scaled_plane(S);
    TestCurve circle = kwtest::unit_circle();
    for (ControlPoint &P : circle.points()) {
        P.wx = P.w * c + r * P.wx;
        P.wy = P.w * c + r * P.wy;
    }
    const Polyline p = convert(plane.get(), circle.get(), w, &stack);
    ASSERT_EQ(p.status, 0);
    ASSERT_GT(p.n, 8);
    // Piece ends of the circle (three double knots and the end).
    const double ends[5][2] = {{c + r, c}, {c, c + r}, {c - r, c}, {c, c - r}, {c + r, c}};
    std::vector<long> end_index;
    for (const auto &e : ends) {
        long found = -1;
        for (long i = (end_index.empty() ? 0 : end_index.back() + 1); i <= p.n && found < 0; ++i)
            if (std::hypot(p.u[i] - e[0], p.v[i] - e[1]) < 1e-12) found = i;
        ASSERT_GE(found, 0) << "piece end missing";
        end_index.push_back(found);
    }
    EXPECT_EQ(end_index.front(), 0);
    EXPECT_EQ(end_index.back(), p.n);
    for (long i = 0; i < p.n; ++i) {
        const double a0 = std::atan2(p.v[i] - c, p.u[i] - c);
        const double a1 = std::atan2(p.v[i + 1] - c, p.u[i + 1] - c);
        double theta = std::fabs(a1 - a0);
        if (theta > M_PI) theta = 2 * M_PI - theta;
        const double sagitta = S * r * (1.0 - std::cos(0.5 * theta));
        EXPECT_LT(sagitta, w) << "chord " << i;
        bool ends_piece = false;
        for (long e : end_index) ends_piece = ends_piece || (e == i + 1);
        if (!ends_piece) {
            EXPECT_GE(sagitta, 0.25 * w) << "chord " << i;
        }
    }
}

TEST_F(TrimPolyline, TwistedNetTakesTheGeneralPath) {
    const double w = 1e-3;
    TestSurface s = twisted();
    TestCurve diag = line({{0, 0}, {1, 1}});
    const Polyline p = convert(s.get(), diag.get(), w, &stack);
    ASSERT_EQ(p.status, 0);
    ASSERT_GT(p.n, 2);
    // The image (t, t, t^2) stays within w of every chord, by dense sampling.
    for (long i = 0; i < p.n; ++i) {
        const double a = p.u[i], b = p.u[i + 1];
        const Point A{a, a, a * a}, B{b, b, b * b};
        for (int k = 1; k < 50; ++k) {
            const double x = a + (b - a) * k / 50.0;
            const Point X{x, x, x * x};
            double d = 0.0;
            G_dispab(X, A, B, &d);
            EXPECT_LT(d, w);
        }
    }
}

TEST_F(TrimPolyline, DegenerateAndShortcutCases) {
    TestSurface dome = kwtest::bicubic_patch(3, 3);
    // Degree 1: the polyline passes through every control point.
    TestCurve zigzag = line({{0.1, 0.1}, {0.5, 0.3}, {0.2, 0.6}, {0.9, 0.9}});
    Polyline p = convert(dome.get(), zigzag.get(), 1e-3, &stack);
    ASSERT_EQ(p.status, 0);
    for (const ControlPoint &P : zigzag.points()) {
        bool hit = false;
        for (long i = 0; i <= p.n; ++i) hit = hit || (p.u[i] == P.wx && p.v[i] == P.wy);
        EXPECT_TRUE(hit) << P.wx << ", " << P.wy;
    }
    // A curve collapsed to one point gives its start alone.
    TestCurve dot({kwtest::plain_point(0.3, 0.4, 0), kwtest::plain_point(0.3, 0.4, 0),
                   kwtest::plain_point(0.3, 0.4, 0)},
                  2, {0, 0, 0, 1, 1, 1});
    p = convert(dome.get(), dot.get(), 1e-3, &stack);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.n, 0);
    EXPECT_DOUBLE_EQ(p.u[0], 0.3);
    EXPECT_DOUBLE_EQ(p.v[0], 0.4);
    // A right-angled flat 2 x 2 net returns the control points unclamped.
    TestSurface plane = scaled_plane(3.0);
    TestCurve outside = line({{-0.2, 0.5}, {0.7, 1.3}});
    p = convert(plane.get(), outside.get(), 1e-3, &stack);
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.n, 1);
    EXPECT_EQ(p.u[0], -0.2);
    EXPECT_EQ(p.v[1], 1.3);
    // Below MTOL: 19 and nothing written.
    p = convert(plane.get(), outside.get(), MTOL / 2, &stack);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.n, -7);
    EXPECT_EQ(NERR.code, 19);
    EXPECT_STREQ(NERR.name, "N_TESPTC");
}

TEST_F(TrimPolyline, ChordErrorOfAStraightTrimOnAnAffinePatchVanishes) {
    // A parallelogram net: the patch is affine, the image of a line straight.
    TestSurface s({{plain_point(0, 0, 0), plain_point(0.5, 2, 1)},
                   {plain_point(3, 0.2, 0.4), plain_point(3.5, 2.2, 1.4)}},
                  1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    TestCurve c = line({{0.1, 0.2}, {0.8, 0.9}});
    double err = -1.0;
    ASSERT_EQ(N_tespae(s.get(), c.get(), 0.1, 0.7, &err), 0);
    EXPECT_LT(err, 1e-13);
}

// A surface with a gap at u = 0.5 (a knot of multiplicity p + 1 between
// unequal rows): a chord across it keeps an error at or above w however
// short it is, so the march cannot go on.
TEST_F(TrimPolyline, ChordThatCannotMeetTheToleranceFails) {
    TestSurface gap({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                     {plain_point(0.5, 0, 0), plain_point(0.5, 1, 0)},
                     {plain_point(0.5, 0, 0.3), plain_point(0.5, 1, 0.3)},
                     {plain_point(1, 0, 0.3), plain_point(1, 1, 0.3)}},
                    1, 1, {0, 0, 0.5, 0.5, 1, 1}, {0, 0, 1, 1});
    TestCurve across = line({{0.1, 0.5}, {0.9, 0.5}});
    const Polyline p = convert(gap.get(), across.get(), 1e-3, &stack);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.n, -1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "N_TESPTC");
}

TEST_F(TrimPolyline, HeapFailures) {
    TestSurface dome = kwtest::bicubic_patch(3, 3);
    TestCurve zigzag = line({{0.1, 0.1}, {0.5, 0.3}, {0.2, 0.6}, {0.9, 0.9}});
    kwtest::for_each_heap_failure(
        [&](AllocationStack *s) { return convert(dome.get(), zigzag.get(), 1e-3, s).status == 1; });
}

TEST(BoundaryPiece, SidesCornersAndBentPieces) {
    struct Case {
        std::array<double, 2> from, to;
        short side, ccw_start, ccw_end;
    };
    // The domain [0, 2] x [0, 1], pieces counter-clockwise.
    const Case cases[] = {{{0, 0}, {2, 0}, 3, 1, 2},
                          {{2, 0}, {2, 1}, 2, 2, 4},
                          {{2, 1}, {0, 1}, 4, 4, 3},
                          {{0, 1}, {0, 0}, 1, 3, 1}};
    const double t = 1e-3;
    for (const Case &c : cases) {
        TestCurve ccw = line({c.from, c.to});
        short side = -1, cs = -1, ce = -1;
        EXPECT_EQ(L_parbnd(ccw.get(), t, 0, 2, 0, 1, &side, &cs, &ce), 1);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(cs, c.ccw_start);
        EXPECT_EQ(ce, c.ccw_end);
        TestCurve cw = line({c.to, c.from});
        EXPECT_EQ(L_parbnd(cw.get(), t, 0, 2, 0, 1, &side, &cs, &ce), 1);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(cs, 0);
        EXPECT_EQ(ce, 0);
    }
    TestCurve bent({ControlPoint{0, 0, KW_ABSENT_Z, KW_ABSENT_W},
                    ControlPoint{1, 0.2, KW_ABSENT_Z, KW_ABSENT_W},
                    ControlPoint{2, 0, KW_ABSENT_Z, KW_ABSENT_W}},
                   2, {0, 0, 0, 1, 1, 1});
    short side = -1, cs = -1, ce = -1;
    EXPECT_EQ(L_parbnd(bent.get(), t, 0, 2, 0, 1, &side, &cs, &ce), 0);
    EXPECT_EQ(side, -1);
}

}  // namespace
