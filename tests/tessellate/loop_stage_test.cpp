// The loop stage: trim loops to rescaled closed polylines, detours of
// pieces on the domain boundary, snapping, short first pieces, holes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "tessellate/loop_stage.h"

namespace {

using knotwork::detail::build_loop_polylines;
using knotwork::detail::LoopPolylines;
using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;
using UV = std::array<double, 2>;

// Entry domain [0, 2] x [0, 1] on a right-angled plane patch, rescaled onto
// [0, 4] x [0, 2]; t = 1e-3, so m = 30 t, t' = 4 t.
constexpr double kT = 1e-3, kLU = 4.0, kLV = 2.0;
// The rescaling doubles both directions (2 to 4 and 1 to 2), and this value is 0.004 in rescaled
// units.
constexpr double kTp = kT * 4.0;

// The knots run 0..2 and 0..1 like the corner coordinates, so the patch maps (u, v) to the point
// (u, v, 0) and parameter lengths equal lengths in space.
TestSurface domain_patch() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(2, 0, 0), plain_point(2, 1, 0)}},
                       1, 1, {0, 0, 2, 2}, {0, 0, 1, 1});
}

// A degree-1 curve through the points (interior knots simple: corners).
std::unique_ptr<TestCurve> polyline_curve(const std::vector<UV> &pts, std::vector<double> knots = {}) {
    std::vector<ControlPoint> P;
    for (const UV &p : pts) P.push_back(ControlPoint{p[0], p[1], KW_ABSENT_Z, KW_ABSENT_W});
    const long n = static_cast<long>(P.size()) - 1;
    // A knot vector passed by the caller must have n + 3 entries for degree 1, so three points
    // need five knots.
    if (knots.empty()) knots = kwtest::clamped_uniform_knots(n, 1);
    return std::make_unique<TestCurve>(std::move(P), 1, std::move(knots));
}

// One region; each loop a list of curves given by their point lists.
struct Trim {
    // Keeps the curves alive, since outer and holes store only raw pointers into them. Holding
    // them through unique_ptr also keeps each TestCurve at its address when this vector grows.
    std::vector<std::unique_ptr<TestCurve>> owned;
    std::vector<Curve *> outer;
    std::vector<std::vector<Curve *>> holes;
    std::vector<Curve **> hole_ptrs;
    std::vector<long> hole_last;

    void add_outer(std::unique_ptr<TestCurve> c) {
        // The pointer has to be read before the move, which leaves c null.
        outer.push_back(c->get());
        owned.push_back(std::move(c));
    }
    // Each call opens one new hole, and all curves of the list belong to it in order. The caller
    // must make the curves join and close.
    void add_hole(const std::vector<std::vector<UV>> &curves) {
        holes.emplace_back();
        for (const auto &pts : curves) {
            owned.push_back(polyline_curve(pts));
            holes.back().push_back(owned.back()->get());
        }
    }
    // Consecutive points as one straight curve each, closing.
    void outer_loop(const std::vector<UV> &pts) {
        // The modulo joins the last point back to the first, so four points give four curves.
        for (size_t i = 0; i < pts.size(); ++i) add_outer(polyline_curve({pts[i], pts[(i + 1) % pts.size()]}));
    }

    // Builds the nested pointer tables for region 0 and passes them on with the global lengths
    // set. Returns the status of build_loop_polylines, which is 0 on success.
    short run(LoopPolylines *out, AllocationStack *stack) {
        TestSurface s = domain_patch();
        TES_LENU = kLU;
        TES_LENV = kLV;
        // Both tables are refilled on each call, so a second run on the same Trim does not append
        // its holes twice.
        hole_ptrs.clear();
        hole_last.clear();
        for (auto &h : holes) {
            hole_ptrs.push_back(h.data());
            hole_last.push_back(static_cast<long>(h.size()) - 1);
        }
        Curve **outer_p = outer.data();
        Curve ***holes_p = hole_ptrs.data();
        // Counts are passed as last indices: four outer curves give 3, and a trim without holes
        // gives a hole_count of -1.
        long outer_last = static_cast<long>(outer.size()) - 1;
        long hole_count = static_cast<long>(holes.size()) - 1;
        long *hcl = hole_last.data();
        return build_loop_polylines(s.get(), &outer_p, &holes_p, 0, &outer_last, &hole_count, &hcl,
                                    1e-3, kT, out, stack);
    }
};

// Reads loop l of region 0 only. The bound is inclusive because last holds an index, and the
// closing point comes out as a repeat of the first.
std::vector<UV> points(const LoopPolylines &P, long l) {
    std::vector<UV> out;
    for (long i = 0; i <= P.last[0][l]; ++i) out.push_back({P.U[0][l][i], P.V[0][l][i]});
    return out;
}

class LoopStage : public ::testing::Test {
protected:
    void SetUp() override { N_inurbs(&stack); }
    void TearDown() override { N_enurbs(&stack); }
    // Every loop box holds the extremes of its final points.
    void expect_boxes(const LoopPolylines &P) {
        for (long l = 0; l <= P.loopLast[0]; ++l) {
            // The start values are inverted so that the first point replaces all four. The
            // comparisons below are exact, so a box computed before a later shift or snap of the
            // points would fail.
            double lo_u = 1e300, hi_u = -1e300, lo_v = 1e300, hi_v = -1e300;
            for (const UV &p : points(P, l)) {
                lo_u = std::fmin(lo_u, p[0]);
                hi_u = std::fmax(hi_u, p[0]);
                lo_v = std::fmin(lo_v, p[1]);
                hi_v = std::fmax(hi_v, p[1]);
            }
            EXPECT_EQ(P.umin[0][l], lo_u);
            EXPECT_EQ(P.umax[0][l], hi_u);
            EXPECT_EQ(P.vmin[0][l], lo_v);
            EXPECT_EQ(P.vmax[0][l], hi_v);
        }
    }
    AllocationStack stack;
};

// The detour offset is 3.1 * 0.004 = 0.0124, so u must be -0.0124 or 4.0124. The tolerance 1e-15
// leaves room for about one rounding step near 4.
bool outside_u(double u) { return std::fabs(u + 3.1 * kTp) < 1e-15 || std::fabs(u - kLU - 3.1 * kTp) < 1e-15; }
bool outside_v(double v) { return std::fabs(v + 3.1 * kTp) < 1e-15 || std::fabs(v - kLV - 3.1 * kTp) < 1e-15; }

TEST_F(LoopStage, WholeBoundaryCounterClockwiseLiesOutsideWithDiagonalCorners) {
    Trim trim;
    trim.outer_loop({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    LoopPolylines P;
    ASSERT_EQ(trim.run(&P, &stack), 0);
    const std::vector<UV> pts = points(P, 0);
    // Four corners and the closing repeat. Each corner is displaced in u and v together, so (0, 0)
    // ends up at (-0.0124, -0.0124).
    ASSERT_EQ(pts.size(), 5u);
    for (const UV &p : pts) {
        EXPECT_TRUE(outside_u(p[0])) << p[0];
        EXPECT_TRUE(outside_v(p[1])) << p[1];
    }
    EXPECT_EQ(pts.front(), pts.back());
    expect_boxes(P);
}

TEST_F(LoopStage, WholeBoundaryClockwiseHasNoDiagonalPoint) {
    Trim trim;
    trim.outer_loop({{0, 0}, {0, 1}, {2, 1}, {2, 0}});
    LoopPolylines P;
    ASSERT_EQ(trim.run(&P, &stack), 0);
    const std::vector<UV> pts = points(P, 0);
    // The eight detour points are not the whole loop: here the polyline also returns to points
    // that are not displaced.
    ASSERT_GT(pts.size(), 8u);
    long steps_out = 0;
    for (const UV &p : pts) {
        EXPECT_FALSE(outside_u(p[0]) && outside_v(p[1])) << p[0] << ", " << p[1];
        if (outside_u(p[0]) || outside_v(p[1])) ++steps_out;
    }
    EXPECT_EQ(steps_out, 8);  // two detour points per side
    expect_boxes(P);
}

TEST_F(LoopStage, CollinearPiecesOnOneSideLoseTheStepBetweenThem) {
    Trim trim;
    trim.outer_loop({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}});
    LoopPolylines P;
    ASSERT_EQ(trim.run(&P, &stack), 0);
    // Nothing comes back into the domain at (1, 0): every point is outside.
    for (const UV &p : points(P, 0)) EXPECT_TRUE(outside_u(p[0]) || outside_v(p[1]));
    // Six points in all: four displaced corners, the single joint at entry u = 1 and the closing
    // repeat, hence a last index of 5.
    EXPECT_EQ(P.last[0][0], 5);  // corners, one point at u = 1 outside
    expect_boxes(P);
}

// With t = 1e-3 the limit is 0.007: a gap of 0.006 becomes exactly 0, while 0.008 is kept and
// merely rescaled to 0.016. Only one vertex touches the side, so it stays on the boundary and
// takes no detour.
TEST_F(LoopStage, SnapsWithinSevenT) {
    for (double gap : {6 * kT, 8 * kT}) {
        Trim trim;
        trim.outer_loop({{gap, 0.5}, {1, 0.2}, {1, 0.8}});
        LoopPolylines P;
        ASSERT_EQ(trim.run(&P, &stack), 0);
        const double u0 = P.U[0][0][0];
        if (gap < 7 * kT)
            EXPECT_EQ(u0, 0.0);
        else
            EXPECT_DOUBLE_EQ(u0, 2.0 * gap);
        expect_boxes(P);
    }
}

// The first piece is 5e-5 long, a twentieth of t, and the simple knot 0.01 makes a corner at its
// end. Keeping that corner would give five points instead of four.
TEST_F(LoopStage, ShortFirstCornerPieceIsSkipped) {
    Trim trim;
    const double e = 0.05 * kT;
    trim.add_outer(polyline_curve({{0.5, 0.2}, {0.5 + e, 0.2}, {1.5, 0.2}}, {0, 0, 0.01, 1, 1}));
    trim.add_outer(polyline_curve({{1.5, 0.2}, {1.0, 0.8}}));
    trim.add_outer(polyline_curve({{1.0, 0.8}, {0.5, 0.2}}));
    LoopPolylines P;
    ASSERT_EQ(trim.run(&P, &stack), 0);
    const std::vector<UV> pts = points(P, 0);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_DOUBLE_EQ(pts[0][0], 1.0);  // the curve's first control point, rescaled
    EXPECT_DOUBLE_EQ(pts[1][0], 3.0);
    expect_boxes(P);
}

TEST_F(LoopStage, HolesAndTheirFailures) {
    Trim trim;
    trim.outer_loop({{0.1, 0.1}, {1.9, 0.1}, {1.9, 0.9}, {0.1, 0.9}});
    trim.add_hole({{{0.5, 0.5}, {0.5, 0.7}, {1.0, 0.7}}, {{1.0, 0.7}, {0.5, 0.5}}});
    LoopPolylines P;
    ASSERT_EQ(trim.run(&P, &stack), 0);
    EXPECT_EQ(P.loopLast[0], 1);
    // Three distinct vertices and the closing repeat make four points, so the last index is 3.
    EXPECT_EQ(P.last[0][1], 3);
    expect_boxes(P);
    // A hole of three polyline points in all.
    Trim small;
    small.outer_loop({{0.1, 0.1}, {1.9, 0.1}, {1.9, 0.9}, {0.1, 0.9}});
    // Two straight curves out and back give only A, B, A, which encloses no area and is refused
    // with code 19.
    small.add_hole({{{0.5, 0.5}, {1.0, 0.7}}, {{1.0, 0.7}, {0.5, 0.5}}});
    EXPECT_EQ(small.run(&P, &stack), 1);
    EXPECT_EQ(NERR.code, 19);
    EXPECT_STREQ(NERR.name, "N_TESSUR");
}

TEST_F(LoopStage, HeapFailures) {
    // Trim and polylines are built anew for every attempt, so nothing from a failed run carries
    // over. The loop mixes collinear boundary pieces, an inner vertex and a hole to reach the
    // allocations of these different cases.
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Trim trim;
        trim.outer_loop({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1.2, 0.6}, {0, 1}});
        trim.add_hole({{{0.5, 0.5}, {0.5, 0.7}, {1.0, 0.7}}, {{1.0, 0.7}, {0.5, 0.5}}});
        LoopPolylines P;
        return trim.run(&P, s) == 1;
    });
}

}  // namespace
