// Advancing-front triangulation: the unit square's lists, triangles of
// assorted polygons checked against independent facts (orientation, area,
// count, no crossing), whole grids through N_tesdel, failures and the
// helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "core/internal.h"
#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/grid_mesh.h"
#include "support/trim_loops.h"
#include "tessellate/triangulation.h"

namespace {

using knotwork::detail::chain_fans;
using knotwork::detail::FanTable;
using knotwork::detail::triangulate_box;
using kwtest::UV;
using Tri = std::array<long, 3>;

// Points and polygons of one box, triangulated on a fresh fan table.
struct Box {
    // Coordinates by point number. Polygons refer to points by these numbers, so one point can
    // stand in several places of a polygon.
    std::vector<double> u, v;
    // Each polygon closes itself: its last entry joins the first, which is not repeated.
    std::vector<std::vector<long>> polys;
    // One entry per polygon: -1 for an outer polygon, otherwise the index in polys of the polygon
    // around the hole.
    std::vector<long> parents;

    // Every call makes new points, even for coordinates already present. A square and then a
    // square hole get points 0..3 and 4..7, and the calls return 0 and 1.
    long add(const std::vector<UV> &pts, long parent) {
        std::vector<long> idx;
        for (const UV &p : pts) {
            idx.push_back(static_cast<long>(u.size()));
            u.push_back(p[0]);
            v.push_back(p[1]);
        }
        polys.push_back(idx);
        parents.push_back(parent);
        return static_cast<long>(polys.size()) - 1;
    }
    // The sum is signed: holes run clockwise and count as negative. A 4 by 3 rectangle with a 1 by
    // 1 hole gives 12 - 1 = 11.
    double area() const {
        double a = 0.0;
        for (const auto &P : polys) {
            std::vector<UV> q;
            for (long i : P) q.push_back({u[i], v[i]});
            a += kwtest::shoelace(q);
        }
        return a;
    }
};

// A status of -1 means that the fan table could not be set up, so no triangulation was tried. The
// lists are meant to be read only at status 0 and before the stack is released.
struct Result {
    short status = -1;
    long **lists = nullptr;
    long *last = nullptr;
};

// Runs the two steps in order: the polygons are cut into triangles recorded in F, then the fans of
// F are chained into one neighbour list per point. F ends with this function, while the caller
// goes on reading the lists.
Result triangulate(Box &B, AllocationStack *stack, double tol = 1e-9) {
    Result r;
    FanTable F;
    // The index of the last point, not the number of points. The polygon lengths and the polygon
    // count below are passed in the same way.
    const long n = static_cast<long>(B.u.size()) - 1;
    if (F.init(n, stack)) return r;
    std::vector<long *> lists;
    std::vector<long> lasts;
    // Taken by reference because the pointers collected here must lead into B itself; those of a
    // copy would dangle after each pass.
    for (auto &P : B.polys) {
        lists.push_back(P.data());
        lasts.push_back(static_cast<long>(P.size()) - 1);
    }
    r.status = triangulate_box(F, B.u.data(), B.v.data(), n, lists.data(), lasts.data(),
                               B.parents.data(), static_cast<long>(B.polys.size()) - 1, tol);
    // Fans are chained only after a successful triangulation, so after a failure lists and last
    // stay null.
    if (r.status == 0) r.status = chain_fans(F, n, &r.lists, &r.last, stack);
    return r;
}

// The triangles of neighbour lists: each consecutive pair with its point,
// each triangle once (rotated to start at its lowest vertex).
std::vector<Tri> mesh_triangles(long **lists, const long *last, long n) {
    // A triangle turns up in the lists of its corners, up to three times, and the set folds these
    // into one.
    std::set<Tri> seen;
    for (long p = 0; p <= n; ++p) {
        // A list that starts with -1 belongs to a point without triangles.
        if (lists[p][0] == -1) continue;
        // last[p] is the index of the last entry, so it is also the number of consecutive pairs:
        // the list 1 2 3 of point 0 gives (0, 1, 2) and (0, 2, 3).
        for (long k = 0; k < last[p]; ++k) {
            Tri t{p, lists[p][k], lists[p][k + 1]};
            // Rotating, unlike sorting, keeps the orientation: (2, 0, 1) becomes (0, 1, 2), but a
            // clockwise (0, 2, 1) stays as it is and can still fail the area check.
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            seen.insert(t);
        }
    }
    return {seen.begin(), seen.end()};
}

// True only when each segment has its ends strictly on opposite sides of the other. Shared end
// points, touches and overlaps on one line do not count, since triangle edges may meet or coincide
// with polygon edges.
bool proper_cross(const UV &a, const UV &b, const UV &c, const UV &d) {
    // Twice the signed area of p, q, r: positive when r lies left of the line from p to q.
    auto o = [](const UV &p, const UV &q, const UV &r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    const double e = 1e-12;
    const double d1 = o(c, d, a), d2 = o(c, d, b), d3 = o(a, b, c), d4 = o(a, b, d);
    return ((d1 > e && d2 < -e) || (d1 < -e && d2 > e)) && ((d3 > e && d4 < -e) || (d3 < -e && d4 > e));
}

// Independent checks of the triangles against the polygons.
void check_triangles(const std::vector<Tri> &T, const double *u, const double *v,
                     const std::vector<std::vector<long>> &polys, double area, long expected_count,
                     const char *what) {
    // Three facts work together: each triangle has positive area, no edge cuts through a polygon
    // edge, and the areas add up to that of the region. An overlap would make the sum too large
    // and a gap would make it too small, unless the two cancel out.
    double sum = 0.0;
    for (const Tri &t : T) {
        const double a = 0.5 * ((u[t[1]] - u[t[0]]) * (v[t[2]] - v[t[0]]) -
                                (v[t[1]] - v[t[0]]) * (u[t[2]] - u[t[0]]));
        EXPECT_GT(a, 0.0) << what;
        sum += a;
        for (int e = 0; e < 3; ++e) {
            const UV p{u[t[e]], v[t[e]]}, q{u[t[(e + 1) % 3]], v[t[(e + 1) % 3]]};
            // With an empty list of polygons this loop does nothing, which is how the grid test
            // leaves out the crossing check.
            for (const auto &P : polys)
                for (size_t k = 0; k < P.size(); ++k) {
                    const long A = P[k], B = P[(k + 1) % P.size()];
                    EXPECT_FALSE(proper_cross(p, q, {u[A], v[A]}, {u[B], v[B]}))
                        << what << ": triangle edge crosses a polygon edge";
                }
        }
    }
    EXPECT_NEAR(sum, area, 1e-12) << what;
    // A negative count means that the caller does not know the number of triangles.
    if (expected_count >= 0) {
        EXPECT_EQ(static_cast<long>(T.size()), expected_count) << what;
    }
}

// The stack owns what the triangulation hands out, so lists stay readable until the end of the
// test and are released together.
class Triangulation : public ::testing::Test {
protected:
    void SetUp() override { N_inurbs(&stack); }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
};

TEST_F(Triangulation, UnitSquareLists) {
    Box B;
    B.add({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1);
    const Result r = triangulate(B, &stack);
    ASSERT_EQ(r.status, 0);
    // The square is cut along the diagonal 0-2, so points 0 and 2 see three neighbours and points
    // 1 and 3 see two. The order within a list is counter-clockwise: the list of point 2 reads as
    // (2, 3, 0) and (2, 0, 1).
    const std::vector<std::vector<long>> expected = {{1, 2, 3}, {2, 0}, {3, 0, 1}, {0, 2}};
    for (long p = 0; p < 4; ++p)
        EXPECT_EQ(std::vector<long>(r.lists[p], r.lists[p] + r.last[p] + 1), expected[p]) << p;
}

TEST_F(Triangulation, AssortedPolygons) {
    struct Case {
        const char *what;
        std::vector<std::vector<UV>> loops;  // outer first, then holes (clockwise)
    };
    const std::vector<Case> cases = {
        {"convex hexagon", {{{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {-1, 1}}}},
        {"concave L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}},
        {"concave comb", {{{0, 0}, {4, 0}, {4, 3}, {3, 3}, {3, 1}, {2, 1}, {2, 3}, {1, 3}, {1, 1},
                           {0.5, 1}, {0.5, 3}, {0, 3}}}},
        {"star", [] {
             std::vector<UV> s;
             for (int k = 0; k < 10; ++k) {
                 const double a = M_PI * k / 5 + 0.05, r = (k % 2) ? 0.45 : 1.0;
                 s.push_back({r * std::cos(a), r * std::sin(a)});
             }
             return std::vector<std::vector<UV>>{s};
         }()},
        {"one hole", {kwtest::rectangle(0, 4, 0, 3), kwtest::rectangle_cw(1, 2, 1, 2)}},
        {"two holes",
         {kwtest::rectangle(0, 5, 0, 3), kwtest::rectangle_cw(0.5, 1.5, 1, 2),
          {{3, 0.5}, {3.5, 2.5}, {4.2, 1.1}}}},
    };
    for (const Case &c : cases) {
        Box B;
        long V = 0;
        for (size_t l = 0; l < c.loops.size(); ++l) {
            // The first loop is the outer polygon; the others name it, polygon 0, as their parent.
            B.add(c.loops[l], l == 0 ? -1 : 0);
            V += static_cast<long>(c.loops[l].size());
        }
        const long h = static_cast<long>(c.loops.size()) - 1;
        const Result r = triangulate(B, &stack);
        ASSERT_EQ(r.status, 0) << c.what;
        const std::vector<Tri> T = mesh_triangles(r.lists, r.last, static_cast<long>(B.u.size()) - 1);
        // V vertices with h holes always give V + 2h - 2 triangles. The L has 6 vertices and gives
        // 4; the rectangle with two holes has 4 + 4 + 3 = 11 vertices and gives 11 + 4 - 2 = 13.
        check_triangles(T, B.u.data(), B.v.data(), B.polys, B.area(), V + 2 * h - 2, c.what);
    }
}

TEST_F(Triangulation, WholeGridThroughTheDriverStep) {
    // These globals hold the domain bounds. The fixture does not restore them, so a test that
    // depends on them sets them itself.
    TES_UMIN = 0;
    TES_UMAX = 1;
    TES_VMIN = 0;
    TES_VMAX = 1;
    kwtest::LoopSet loops;
    std::vector<UV> disc, hole;
    for (int k = 0; k < 32; ++k) {
        const double a = 2 * M_PI * k / 32 + 0.1;
        disc.push_back({0.5 + 0.43 * std::cos(a), 0.5 + 0.43 * std::sin(a)});
    }
    for (int k = 0; k < 12; ++k) {
        // The negative angle step makes the hole run clockwise, against the disc, so its signed
        // area is negative.
        const double a = -2 * M_PI * k / 12 + 0.2;
        hole.push_back({0.55 + 0.12 * std::cos(a), 0.45 + 0.12 * std::sin(a)});
    }
    loops.add(0, disc);
    loops.add(0, hole);
    loops.build();
    const double tol = 1e-7;
    kwtest::GridMesh g(6, loops, tol, &stack);
    long **lists = nullptr, *last = nullptr;
    ASSERT_EQ(g.run(loops, tol, &lists, &last, &stack), 0);
    const std::vector<Tri> T = mesh_triangles(lists, last, g.n);
    std::vector<std::vector<long>> none;
    // The two signed areas add up to the disc less the hole. The count is left open with -1
    // because it depends on how the loops cut the boxes.
    check_triangles(T, g.u, g.v, none, kwtest::shoelace(disc) + kwtest::shoelace(hole), -1, "disc");
    // Grid points inside the region where four boxes meet: closed lists.
    long closed = 0;
    // Only inner grid points are visited, since a point on the domain boundary does not have four
    // boxes around it.
    for (long i = 1; i < g.cells; ++i)
        for (long j = 1; j < g.cells; ++j) {
            const long p = g.G[i][j];
            const bool inside = kwtest::winding_number(disc, g.u[p], g.v[p]) != 0 &&
                                kwtest::winding_number(hole, g.u[p], g.v[p]) == 0;
            if (!inside) continue;
            ++closed;
            // Each of the four boxes around the point adds at least one triangle. A closed list
            // repeats its first neighbour at the end, so four triangles need five entries and
            // last[p] is 4.
            ASSERT_GE(last[p], 4);
            EXPECT_EQ(lists[p][0], lists[p][last[p]]) << "point " << p;
        }
    // Keeps the loop above from passing without having checked enough points.
    EXPECT_GT(closed, 5);
    // The domain corners lie outside the disc: no triangle, list [-1].
    for (long p : {g.G[0][0], g.G[6][0], g.G[0][6], g.G[6][6]}) {
        EXPECT_EQ(last[p], 0);
        EXPECT_EQ(lists[p][0], -1);
    }
}

TEST_F(Triangulation, Failures) {
    // Candidates only on the edge's line: 17.
    Box line;
    // All three points lie on one line, so no third corner gives a triangle of positive area.
    line.add({{0, 0}, {1, 0}, {2, 0}}, -1);
    EXPECT_EQ(triangulate(line, &stack).status, 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "N_TESDEL");
    // A point in five places of one polygon (five triangular petals about
    // it) needs a fifth fan: the fan table grows, and each petal is one
    // triangle with its corners in the order of the polygon.
    Box five;
    // Filled by hand because add() would make a new point for each visit, while here point 0 has
    // to come back five times.
    five.u = {0};
    five.v = {0};
    five.polys = {{}};
    five.parents = {-1};
    for (int k = 0; k < 5; ++k) {
        five.polys[0].push_back(0);
        // Petal k spans the angles 72k + 10 to 72k + 60 degrees, which leaves 22 degrees free
        // before the next one. Its outer corners are points 2k + 1 and 2k + 2.
        for (double a : {72.0 * k + 10, 72.0 * k + 60}) {
            five.polys[0].push_back(static_cast<long>(five.u.size()));
            five.u.push_back(std::cos(a * std::acos(-1.0) / 180));
            five.v.push_back(std::sin(a * std::acos(-1.0) / 180));
        }
    }
    {
        const Result r = triangulate(five, &stack);
        ASSERT_EQ(r.status, 0);
        std::set<Tri> seen;
        for (long p = 0; p <= 10; ++p)
            for (long e = 0; e < r.last[p]; ++e) {
                // A -1 inside a list parts two runs of neighbours, so a pair that contains it is
                // not a triangle.
                if (r.lists[p][e] < 0 || r.lists[p][e + 1] < 0) continue;
                Tri t{p, r.lists[p][e], r.lists[p][e + 1]};
                std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
                seen.insert(t);
            }
        const std::vector<Tri> T(seen.begin(), seen.end());
        ASSERT_EQ(T.size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_NE(std::find(T.begin(), T.end(), Tri{0, 2 * k + 1, 2 * k + 2}), T.end()) << k;
        // The shared point's list holds the five petals as runs apart.
        long runs = 1;
        // Counting starts at one because separators stand between runs: five runs have four of
        // them.
        for (long e = 0; e <= r.last[0]; ++e) runs += r.lists[0][e] == -1;
        EXPECT_EQ(runs, 5);
    }
    // Spikes enclose nothing: A B A B A B A B (twelve repeated pairs for
    // eight vertices) and a point with five spikes fold away to no
    // triangle, never written past the pair list.
    Box abab;
    abab.u = {0, 1};
    abab.v = {0, 0};
    abab.polys = {{0, 1, 0, 1, 0, 1, 0, 1}};
    abab.parents = {-1};
    Box spikes;
    spikes.u = {0, 1, 1, 0, -1, -1};
    spikes.v = {0, 0, 1, 1, 1, 0};
    spikes.polys = {{0, 1, 0, 2, 0, 3, 0, 4, 0, 5}};
    spikes.parents = {-1};
    for (Box *b : {&abab, &spikes}) {
        const Result r = triangulate(*b, &stack);
        // Folding away counts as success with empty lists, unlike the three points on a line
        // above, which end in code 17.
        ASSERT_EQ(r.status, 0);
        EXPECT_TRUE(mesh_triangles(r.lists, r.last, static_cast<long>(b->u.size()) - 1).empty());
    }
    double m = 0.0;
    // A vector of length zero has no direction, so there is no cosine to return and the call
    // reports an error.
    EXPECT_EQ(L_cosine(0, 0, 1, 0, &m), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "N_TESDEL");
}

TEST(TriangulationFailure, HeapFailuresLeaveListsUnwritten) {
    TES_UMIN = 0;
    TES_UMAX = 1;
    TES_VMIN = 0;
    TES_VMAX = 1;
    kwtest::LoopSet loops;
    loops.add(0, {{0.2, 0.1}, {0.9, 0.3}, {0.6, 0.9}, {0.1, 0.7}});
    loops.build();
    // Pass k makes the k-th heap request fail. If a full run needs five requests, passes 1 to 5
    // must fail and pass 6 ends the loop.
    for (long k = 1;; ++k) {
        AllocationStack setup, s;
        N_inurbs(&setup);
        N_inurbs(&s);
        // Built on its own stack before the failure is armed, so that only requests made by the
        // run itself are counted and refused.
        kwtest::GridMesh g(2, loops, 1e-7, &setup);
        long **lists = nullptr, *last = nullptr;
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = g.run(loops, 1e-7, &lists, &last, &s);
        // Read before the next line, because setting the failure point also restarts the count.
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        N_enurbs(&s);
        N_enurbs(&setup);
        // Fewer requests than k means that the failure was never reached, so this run must have
        // succeeded.
        if (used < k) {
            EXPECT_EQ(status, 0);
            break;
        }
        EXPECT_EQ(status, 1) << k;
        EXPECT_EQ(NERR.code, 15) << k;
        // The output pointer may be set only on success; otherwise the caller would hold memory
        // that the stack has already released.
        EXPECT_EQ(lists, nullptr) << k;
    }
}

TEST(FrontHelpers, SmallTables) {
    // L_sidets: 1 exactly when c lies strictly left of a -> b.
    struct Side {
        double cu, cv;
        short expected;
    };
    // The arguments are a - c and b - a, with a = (0, 0) and b = (1, 0). A point on the line gives
    // 2 just like one on the right, even beyond b at (3, 0).
    for (const Side &s : {Side{0.5, 1, 1}, Side{0.5, 0, 2}, Side{0.5, -1, 2}, Side{3, 0, 2}})
        EXPECT_EQ(L_sidets(0 - s.cu, 0 - s.cv, 1, 0), s.expected);
    // L_linpol against the square [0, 1]^2.
    double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    long sq[4] = {0, 1, 2, 3};
    long *polys[1] = {sq};
    long last[1] = {3};
    struct Seg {
        double x0, y0, x1, y1;
        long expected;
    };
    const double tol = 1e-6;
    // Only a real passage through a side gives 1. Ending on a side, or running 1e-8 beside it with
    // a tolerance of 1e-6, counts as a touch and gives 0.
    for (const Seg &s : {Seg{0.5, 0.5, 2, 0.5, 1}, Seg{0.5, 0.5, 1, 0.5, 0},
                         Seg{0.2, 1e-8, 0.8, 1e-8, 0}, Seg{0.2, 0.2, 0.8, 0.7, 0},
                         Seg{-1, 0.5, 2, 0.6, 1}})
        EXPECT_EQ(L_linpol(s.x0, s.y0, s.x1, s.y1, s.x1 - s.x0, s.y1 - s.y0, u, v, polys, last, 0, tol),
                  s.expected)
            << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    // L_poispn: the corner at q = (0, 0) from r = (1, 0) to p = (0, 1).
    double pu[7] = {0, 0, 1, 0.5, -0.5, 0.5, -1e-9}, pv[7] = {1, 0, 0, 0.5, 0.5, -1e-9, 0.5};
    EXPECT_EQ(L_poispn(pu, pv, 0, 1, 2, 3, tol), 1);  // inside
    EXPECT_EQ(L_poispn(pu, pv, 0, 1, 2, 4, tol), 0);  // outside
    EXPECT_EQ(L_poispn(pu, pv, 0, 1, 2, 5, tol), 1);  // on the ray to r within tol
    EXPECT_EQ(L_poispn(pu, pv, 0, 1, 2, 6, tol), 1);  // on the ray to p within tol
    // L_edgtch: each outcome.
    struct Front {
        std::vector<std::array<long, 2>> edges;
        short touched_c;
        short code;
        long top_after;
    };
    // The triangle under test stands on edge 0-1 with 2 as its third corner. Code 0 means corner 2
    // is untouched, 1 that edge 1-2 is on the front, 2 that edge 2-0 is, 3 that both are, and 4
    // that neither is although the corner is touched. Edges match in either direction.
    const std::vector<Front> fronts = {
        {{{0, 1}}, 1, 0, 0}, {{{2, 1}, {0, 1}}, 0, 1, 0}, {{{2, 0}, {0, 1}}, 0, 2, 0},
        {{{0, 2}, {1, 2}, {0, 1}}, 0, 3, 0}, {{{0, 1}}, 0, 4, 0}};
    for (const Front &f : fronts) {
        long s[4], e[4], top = static_cast<long>(f.edges.size()) - 1;
        for (size_t k = 0; k < f.edges.size(); ++k) {
            s[k] = f.edges[k][0];
            e[k] = f.edges[k][1];
        }
        short touched[3] = {1, 1, f.touched_c};
        EXPECT_EQ(L_edgtch(0, 1, 2, s, e, &top, touched), f.code);
        // Matched edges leave the front and the current edge moves down into the gap but stays on
        // top. With (0,2), (1,2), (0,1) the top goes from 2 to 0 and slot 0 then holds (0, 1).
        EXPECT_EQ(top, f.top_after);
        EXPECT_EQ(s[top], 0);
        EXPECT_EQ(e[top], 1);
    }
    // L_bndedg: cyclic neighbours at both ends.
    long tri[3] = {4, 7, 9};
    long *tp[1] = {tri};
    long tl[1] = {2};
    EXPECT_EQ(L_bndedg(9, 4, tp, tl, 0), 1);
    // The direction of the edge does not matter, and 9 and 4 are neighbours because the polygon
    // closes from its last entry to its first.
    EXPECT_EQ(L_bndedg(4, 9, tp, tl, 0), 1);
    EXPECT_EQ(L_bndedg(7, 4, tp, tl, 0), 1);
    EXPECT_EQ(L_bndedg(7, 5, tp, tl, 0), 0);
    long arr[6];
    // Both bounds are inclusive. The rest of the array is never set, so only entries in the range
    // may be read.
    L_initdl(arr, 1, 4, 7);
    EXPECT_EQ(arr[1], 7);
    EXPECT_EQ(arr[4], 7);
}

}  // namespace

// The subdivision's own grid (boxes of several sizes, so grid points of
// finer neighbours lie on the sides of larger boxes) triangulated against a
// disc with a hole: every triangle counter-clockwise, the trimmed area
// covered exactly.
namespace {

TEST(TriangulationOfSubdivision, CoversTheTrimmedArea) {
    AllocationStack stack;
    N_inurbs(&stack);
    std::vector<std::vector<ControlPoint>> net;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 4; ++j)
            row.push_back(ControlPoint{i / 3.0, j / 3.0, 0.5 * std::sin(1.3 * i) * std::cos(0.9 * j),
                                       KW_ABSENT_W});
        net.push_back(row);
    }
    std::vector<ControlPoint *> rows;
    // These pointers lead into the rows of net, so net must not change from here on.
    for (auto &r : net) rows.push_back(r.data());
    double U[8] = {0, 0, 0, 0, 1, 1, 1, 1}, V[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Sizes are highest indices: 3 for four control points and 7 for eight knots, which fits 3 + 3
    // + 1 for degree 3.
    ControlNet cn{3, 3, rows.data()};
    KnotVector ku{7, U}, kv{7, V};
    Surface s{&cn, 3, 3, &ku, &kv};
    std::vector<UV> disc, hole;
    for (int k = 0; k < 40; ++k) {
        const double a = 2 * M_PI * k / 40 + 0.05;
        disc.push_back({0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)});
    }
    for (int k = 0; k < 16; ++k) {
        const double a = -2 * M_PI * k / 16 + 0.15;
        hole.push_back({0.6 + 0.13 * std::cos(a), 0.42 + 0.13 * std::sin(a)});
    }
    kwtest::LoopSet loops;
    loops.add(0, disc);
    loops.add(0, hole);
    loops.build();
    // The subdivision reads these sizes of the rescaled domain. They match the knot range [0, 1],
    // so the loops keep their coordinates.
    TES_AREA = 1;
    TES_LENU = 1;
    TES_LENV = 1;
    TES_UMIN = 0;
    TES_UMAX = 1;
    TES_VMIN = 0;
    TES_VMAX = 1;
    const double tol = 1e-6;
    double *u = nullptr, *v = nullptr;
    short *fu = nullptr, *fv = nullptr, **K = nullptr;
    long N = -1, nu = -1, nv = -1, **G = nullptr;
    // The value 0.01 is the flatness tolerance, while tol is the distance in the parameter plane.
    // Work and mesh memory share one stack, so a single release at the end frees both.
    ASSERT_EQ(N_tessub(&s, 0.01, loops.U(), loops.V(), loops.loopLast(), loops.pointLast(),
                       loops.R(), loops.box(0), loops.box(1), loops.box(2), loops.box(3), tol, &u,
                       &v, &fu, &fv, &N, &G, &K, &nu, &nv, &stack, &stack),
              0);
    ASSERT_GT(nu, 4);
    long **lists = nullptr, *last = nullptr;
    // u, v and N go in by address because points can be added to those of the grid, so all three
    // must be read again after this call.
    ASSERT_EQ(N_tesdel(&u, &v, &N, fu, fv, G, K, nu, nv, loops.U(), loops.V(), loops.loopLast(),
                       loops.pointLast(), loops.R(), loops.box(0), loops.box(1), loops.box(2),
                       loops.box(3), tol, &lists, &last, &stack),
              0);
    const std::vector<Tri> T = mesh_triangles(lists, last, N);
    ASSERT_GT(T.size(), 50u);
    double area = 0.0;
    for (const Tri &t : T) {
        const double a = 0.5 * ((u[t[1]] - u[t[0]]) * (v[t[2]] - v[t[0]]) -
                                (v[t[1]] - v[t[0]]) * (u[t[2]] - u[t[0]]));
        EXPECT_GT(a, 0.0);
        area += a;
    }
    // The comparison is with the areas of the polygons, not of the circles. Loop points lie about
    // 0.05 or more apart and inside the domain, so the subdivision's loop cleaning neither drops
    // nor moves them.
    EXPECT_NEAR(area, kwtest::shoelace(disc) + kwtest::shoelace(hole), 1e-9);
    N_enurbs(&stack);
}

}  // namespace
