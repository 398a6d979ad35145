// Box classification against trim loops: one loop (table and random simple
// polygons checked by an independent winding number and segment test), the
// combination over regions and holes, and box extents in a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "knotwork.h"
#include "support/trim_loops.h"

namespace {

using kwtest::LoopSet;
using kwtest::rectangle;
using kwtest::rectangle_cw;
using kwtest::UV;

// Runs the box classifiers on trim loops and compares their codes with tables and with separately
// computed geometry. For one loop, -1 means apart, 0 that the boundary meets the box, 1 that the
// box lies inside the loop and 2 that the loop lies inside the box. With holes, 2 means an
// uncrossed box containing a hole and 3 a crossed box that also contains one. Loops go into a
// LoopSet, which is built before its arrays are handed to N_tesbip, N_tesbil or N_tesbit. The last
// test covers N_tesbox, which works on grid nodes and uses no loops.
short classify(const std::vector<UV> &loop, double ua, double ub, double va, double vb,
               double tol) {
    LoopSet set;
    set.add(0, loop);
    set.build();
    return N_tesbip(set.u(0, 0), set.v(0, 0), set.last(0, 0), set.box(0)[0][0],
                    set.box(1)[0][0], set.box(2)[0][0], set.box(3)[0][0], ua, ub, va, vb, tol);
}

struct LoopCase {
    const char *what;
    std::vector<UV> loop;
    short expected;
};

// The unit box [0, 1] x [0, 1] with tol 1e-6 against one loop.
TEST(BoxAgainstLoop, TableOfCases) {
    // Half of the 1e-6 tolerance: the loop's top edge runs 5e-7 above the bottom side of the box
    // and must count as touching it, giving 0.
    const double e = 5e-7;  // within tol
    const std::vector<LoopCase> cases = {
        {"far away", rectangle(5, 6, 5, 6), -1},
        {"far away, clockwise", rectangle_cw(5, 6, 5, 6), -1},
        {"small square inside the box", rectangle(0.4, 0.6, 0.4, 0.6), 2},
        {"box inside the loop", rectangle(-1, 2, -1, 2), 1},
        {"crossing loop", rectangle(0.5, 1.5, 0.5, 1.5), 0},
        {"vertex on a corner", {{1, 1}, {2, 1.5}, {1.5, 2}}, 0},
        {"along the bottom side within tol", {{-0.5, e}, {-0.5, -1}, {1.5, -1}, {1.5, e}}, 0},
        // A vertex on v = 0 right of the box: both neighbours above count
        // twice, both below not at all, one on each side once; the right
        // edge at u = 5 counts once, so the parity stays odd (inside).
        {"vertex on v = va, neighbours above",
         {{-1, -1}, {5, -1}, {5, 3}, {4, 3}, {3, 0}, {2, 3}, {-1, 3}}, 1},
        {"vertex on v = va, neighbours below",
         {{-1, -1}, {2, -1}, {3, 0}, {4, -1}, {5, -1}, {5, 3}, {-1, 3}}, 1},
        {"vertex on v = va, one neighbour each side",
         {{-1, -1}, {5, -1}, {5, 0}, {5, 3}, {-1, 3}}, 1},
    };
    for (const LoopCase &c : cases)
        EXPECT_EQ(classify(c.loop, 0, 1, 0, 1, 1e-6), c.expected) << c.what;
}

// Independent facts for random simple polygons (star-shaped about a
// centre) and boxes in general position.
double segment_distance(double px, double py, const UV &a, const UV &b) {
    // Projects the point onto the line through a and b, then clamps s to [0, 1] so that points
    // beyond an end measure to that end. If a equals b, s is 0/0; fmax drops the NaN, and the
    // distance to a results.
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    double s = ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy);
    s = std::fmin(1.0, std::fmax(0.0, s));
    return std::hypot(px - a[0] - s * dx, py - a[1] - s * dy);
}

// Each segment must have its ends on opposite sides of the other's line. A zero orientation counts
// as the negative side, so touching cases are not decided reliably here; the caller filters them
// out first.
bool segments_cross(const UV &a, const UV &b, const UV &c, const UV &d) {
    auto orient = [](const UV &p, const UV &q, const UV &r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    const double d1 = orient(c, d, a), d2 = orient(c, d, b);
    const double d3 = orient(a, b, c), d4 = orient(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

TEST(BoxAgainstLoop, RandomPolygonsAgreeWithIndependentTests) {
    // The fixed seed repeats the same trials on a given standard library, so a reported trial
    // number can be reproduced.
    std::mt19937 rng(73);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tol = 1e-7;
    long seen[4] = {0, 0, 0, 0};
    for (int trial = 0; trial < 6000; ++trial) {
        // Gives 3 to 11 vertices, as unit stays below 1.
        const int k = 3 + static_cast<int>(unit(rng) * 9);
        const double cu = unit(rng) * 4 - 2, cv = unit(rng) * 4 - 2;
        const double scale = 0.2 + unit(rng) * 2;
        std::vector<UV> P;
        for (int i = 0; i < k; ++i) {
            // Vertex i stays in the first 80 percent of its sector, so the angles strictly
            // increase and the vertices keep their order around the centre.
            const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / k;
            const double r = scale * (0.3 + unit(rng));
            P.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
        }
        // Small, medium and large boxes, so that every answer occurs.
        const double size = (trial % 3 == 0) ? 0.3 : (trial % 3 == 1) ? 2.0 : 6.0;
        // Large boxes start between -5 and -1 instead of between -2 and 2, so that they can
        // enclose whole polygons.
        const double shift = (trial % 3 == 2) ? 5.0 : 2.0;
        const double ua = unit(rng) * 4 - shift, va = unit(rng) * 4 - shift;
        const double ub = ua + 0.05 + unit(rng) * size, vb = va + 0.05 + unit(rng) * size;
        const UV corners[4] = {{ua, va}, {ub, va}, {ua, vb}, {ub, vb}};
        // Drops trials where a vertex lies within 2 * tol of a side's line or a box corner lies
        // that close to an edge. There the tolerance would decide the answer, and the exact
        // reference tests know no tolerance.
        bool general = true;
        for (const UV &p : P)
            general = general && std::fabs(p[0] - ua) > 2 * tol && std::fabs(p[0] - ub) > 2 * tol &&
                      std::fabs(p[1] - va) > 2 * tol && std::fabs(p[1] - vb) > 2 * tol;
        for (const UV &c : corners)
            for (size_t i = 0; i < P.size(); ++i)
                general = general && segment_distance(c[0], c[1], P[i], P[(i + 1) % P.size()]) > 2 * tol;
        if (!general) continue;
        short expected;
        bool inside_box = true;
        // The box is convex, so having all vertices strictly inside puts the whole polygon inside.
        for (const UV &p : P) inside_box = inside_box && ua < p[0] && p[0] < ub && va < p[1] && p[1] < vb;
        bool edge_meets_side = false;
        // Left, right, bottom and top sides, following the corner order (ua, va), (ub, va), (ua,
        // vb), (ub, vb).
        const UV sides[4][2] = {{corners[0], corners[2]}, {corners[1], corners[3]},
                                {corners[0], corners[1]}, {corners[2], corners[3]}};
        for (size_t i = 0; i < P.size() && !edge_meets_side; ++i)
            for (const auto &s : sides)
                edge_meets_side = edge_meets_side || segments_cross(P[i], P[(i + 1) % P.size()], s[0], s[1]);
        bool corners_inside = true;
        for (const UV &c : corners) corners_inside = corners_inside && kwtest::winding_number(P, c[0], c[1]) != 0;
        // The order matters: containment is settled first, then crossing. Once no edge meets a
        // side, the corners are either all inside or all outside, so testing them separates 1 from
        // -1.
        if (inside_box)
            expected = 2;
        else if (edge_meets_side)
            expected = 0;
        else if (corners_inside)
            expected = 1;
        else
            expected = -1;
        // Shifts the codes -1 to 2 to the indices 0 to 3.
        ++seen[expected + 1];
        ASSERT_EQ(classify(P, ua, ub, va, vb, tol), expected) << "trial " << trial;
    }
    // Skipped trials are not counted, so this also ensures that every answer was really exercised.
    for (long s : seen) EXPECT_GT(s, 50) << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
}

// Regions: region 0 the square [-5, 5]^2 with holes, the box [-1, 1]^2.
TEST(BoxAgainstRegions, HolesAndRegions) {
    struct Case {
        const char *what;
        std::vector<std::vector<UV>> holes;
        short expected;
    };
    // In the crossed cases the hole's left edge at u = 0.5 cuts the box [-1, 1]^2. Adding a small
    // hole wholly inside the box turns the answer from 0 into 3.
    const std::vector<Case> cases = {
        {"inside the outer loop and inside a hole", {rectangle_cw(-2, 2, -2, 2)}, -1},
        {"crossed by a hole", {rectangle_cw(0.5, 3, -3, 3)}, 0},
        {"crossed by a hole, another hole inside",
         {rectangle_cw(0.5, 3, -3, 3), rectangle_cw(-0.5, -0.2, -0.5, -0.2)}, 3},
        {"a hole inside", {rectangle_cw(-0.5, -0.2, -0.5, -0.2)}, 2},
        {"no hole near", {rectangle_cw(3, 4, 3, 4)}, 1},
    };
    for (const Case &c : cases) {
        LoopSet set;
        set.add(0, rectangle(-5, 5, -5, 5));
        for (const auto &h : c.holes) set.add(0, h);
        set.build();
        EXPECT_EQ(N_tesbit(set.U(), set.V(), set.loopLast(), set.pointLast(), set.R(), set.box(0),
                           set.box(1), set.box(2), set.box(3), -1, 1, -1, 1, 1e-6),
                  c.expected)
            << c.what;
        // With a single region both routines must agree. Note the argument order: N_tesbit takes
        // loopLast before pointLast, N_tesbil the other way round.
        EXPECT_EQ(N_tesbil(set.U()[0], set.V()[0], set.pointLast()[0], set.loopLast()[0],
                           set.box(0)[0], set.box(1)[0], set.box(2)[0], set.box(3)[0], -1, 1, -1,
                           1, 1e-6),
                  c.expected)
            << c.what;
    }
}

TEST(BoxAgainstRegions, OneRegionAnswersForItselfOnly) {
    LoopSet set;
    set.add(0, rectangle(-5, 5, -5, 5));
    set.add(1, rectangle(10, 12, 0, 1));
    set.build();
    // This box lies inside region 1 and clear of region 0. The search over all regions gives 1,
    // while region 0 asked alone gives -1.
    const double ua = 10.2, ub = 10.8, va = 0.2, vb = 0.8, tol = 1e-6;
    EXPECT_EQ(N_tesbit(set.U(), set.V(), set.loopLast(), set.pointLast(), set.R(), set.box(0),
                       set.box(1), set.box(2), set.box(3), ua, ub, va, vb, tol),
              1);
    for (long r = 0; r <= 1; ++r)
        EXPECT_EQ(N_tesbil(set.U()[r], set.V()[r], set.pointLast()[r], set.loopLast()[r],
                           set.box(0)[r], set.box(1)[r], set.box(2)[r], set.box(3)[r], ua, ub, va,
                           vb, tol),
                  r == 0 ? -1 : 1);
}

TEST(BoxExtent, NodeWithoutLowCornerGivesNone) {
    // A 2 x 2 grid of one box: the right-hand nodes have fu = 0.
    long row0[2] = {0, 2}, row1[2] = {1, 3};
    long *G[2] = {row0, row1};
    short fu[4] = {1, 0, 1, 0}, fv[4] = {1, 1, 0, 0};
    // Preset to 7 so that a result of -1 must have been written by the call.
    long iu = 7, iv = 7;
    // Node 1 has fv = 1 but fu = 0. One zero flag is enough to give -1 for both indices.
    N_tesbox(G, fu, fv, 1, 0, &iu, &iv);
    EXPECT_EQ(iu, -1);
    EXPECT_EQ(iv, -1);
    N_tesbox(G, fu, fv, 0, 1, &iu, &iv);  // fv = 0 at the top-left node
    EXPECT_EQ(iu, -1);
    EXPECT_EQ(iv, -1);
    // Node 0 has both flags set, so the result is the opposite corner of the box, at grid position
    // (1, 1).
    N_tesbox(G, fu, fv, 0, 0, &iu, &iv);
    EXPECT_EQ(iu, 1);
    EXPECT_EQ(iv, 1);
}

}  // namespace
