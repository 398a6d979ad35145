// Mesh queries on a hand-made mesh: the unit square cut into four
// triangles around its centre (point 0, closed list), four corner points
// with open lists, and a deleted point 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <functional>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/grid_mesh.h"

namespace {

using Tri = std::array<long, 3>;
using Edge = std::array<long, 2>;

// Points: 0 (0.5, 0.5), 1 (0, 0), 2 (1, 0), 3 (1, 1), 4 (0, 1), 5 deleted.
struct SquareMesh {
    // Each list holds a point's neighbours counter-clockwise, and two consecutive entries form a
    // triangle with the point. A closed list repeats its first entry at the end, an open one
    // starts and ends on the boundary, and a leading -1 marks a deleted point.
    std::vector<std::vector<long>> L = {{1, 2, 3, 4, 1}, {2, 0, 4}, {3, 0, 1},
                                        {4, 0, 2},       {1, 0, 3}, {-1}};
    std::vector<long *> lists;
    std::vector<long> last;
    // The last point index, not the count: six points are numbered 0 to 5.
    long n = 5;
    // The pointers refer to the inner vectors of L, so these must not be resized afterwards, and a
    // copied SquareMesh would still point into the mesh it was copied from.
    SquareMesh() {
        for (auto &l : L) {
            lists.push_back(l.data());
            last.push_back(static_cast<long>(l.size()) - 1);
        }
    }
};

// The bound is an inclusive last index, so -1 gives an empty result without touching the arrays,
// which may then be null.
std::vector<Tri> triangles(const long *a, const long *b, const long *c, long last) {
    std::vector<Tri> t;
    for (long k = 0; k <= last; ++k) t.push_back({a[k], b[k], c[k]});
    return t;
}

class MeshQueries : public ::testing::Test {
protected:
    void SetUp() override { N_inurbs(&stack); }
    void TearDown() override { N_enurbs(&stack); }
    SquareMesh m;
    AllocationStack stack;
    long *a = nullptr, *b = nullptr, *c = nullptr;
    // Starts at a value that no test expects, so a query that fails to set it is noticed.
    long last = -7;
};

TEST_F(MeshQueries, WholeMesh) {
    // The points query is given no table of last indices here. Point 5 is left out because its
    // list begins with -1.
    ASSERT_EQ(N_tesbap(m.lists.data(), nullptr, m.n, &a, &last, &stack), 0);
    EXPECT_EQ(std::vector<long>(a, a + last + 1), (std::vector<long>{0, 1, 2, 3, 4}));
    ASSERT_EQ(N_tesbae(m.lists.data(), m.last.data(), m.n, &a, &b, &last, &stack), 0);
    std::vector<Edge> edges;
    for (long k = 0; k <= last; ++k) edges.push_back({a[k], b[k]});
    // An edge is listed at its lower-numbered end, in list order. The pair 0-1 comes twice because
    // the closed list of point 0 ends with 1 again, so the mesh's eight edges give nine entries.
    const std::vector<Edge> expected_edges = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 1},
                                              {1, 2}, {1, 4}, {2, 3}, {3, 4}};
    EXPECT_EQ(edges, expected_edges);
    // Each triangle is reported once, from its lowest-numbered point: the list of 1 also yields
    // (1, 2, 0), but that is left out in favour of (0, 1, 2).
    ASSERT_EQ(N_tesbat(m.lists.data(), m.last.data(), m.n, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last),
              (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}));
    // Only deleted points: empty results with null arrays.
    std::vector<long> gone = {-1};
    long *lists[2] = {gone.data(), gone.data()};
    long lasts[2] = {0, 0};
    // The outputs start non-null, so the null checks below prove that the query wrote them.
    a = b = c = &last;
    ASSERT_EQ(N_tesbap(lists, lasts, 1, &a, &last, &stack), 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(N_tesbat(lists, lasts, 1, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(c, nullptr);
}

TEST_F(MeshQueries, EdgeAndTriangleNeighbourhoods) {
    struct Case {
        long i, j;
        std::vector<Tri> expected;
    };
    // For 0-1, the list of 0 has 2 after 1, giving (0, 1, 2), and the list of 1 has 4 after 0,
    // giving (1, 0, 4). Asking for 2-1 still gives (1, 2, 0): 1 is last in the list of 2, so that
    // side is empty, and the orientation follows the mesh and not the argument order.
    const std::vector<Case> cases = {
        {0, 1, {{0, 1, 2}, {1, 0, 4}}},  // inner edge: both sides
        {1, 2, {{1, 2, 0}}},             // boundary edge
        {2, 1, {{1, 2, 0}}},
    };
    for (const Case &e : cases) {
        ASSERT_EQ(N_tesblt(m.lists.data(), m.last.data(), m.n, e.i, e.j, &a, &b, &c, &last, &stack), 0);
        EXPECT_EQ(triangles(a, b, c, last), e.expected) << e.i << "-" << e.j;
    }
    // Triangle (0, 1, 2) has a neighbour across 0-1 and another across 2-0. Its edge 1-2 lies on
    // the boundary and adds nothing, and the triangle itself is not reported.
    ASSERT_EQ(N_tesbtt(m.lists.data(), m.last.data(), m.n, 0, 1, 2, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{1, 0, 4}, {0, 2, 3}}));
}

TEST_F(MeshQueries, PointNeighbourhoods) {
    // The interior point: four triangles, five edges (the closing repeat).
    ASSERT_EQ(N_tesbpt(m.lists.data(), m.last.data(), m.n, 0, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last),
              (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}));
    ASSERT_EQ(N_tesbpl(m.lists.data(), m.last.data(), m.n, 0, &a, &b, &last, &stack), 0);
    // The last index 4 means five edges for four neighbours, since neighbour 1 is counted again at
    // the end of the closed list.
    EXPECT_EQ(last, 4);
    EXPECT_EQ(std::vector<long>(a, a + 5), std::vector<long>(5, 0));
    EXPECT_EQ(std::vector<long>(b, b + 5), (std::vector<long>{1, 2, 3, 4, 1}));
    // For a corner the result is its open list as stored: three neighbours, and therefore only two
    // triangles in the query that follows.
    ASSERT_EQ(N_tesbpp(m.lists.data(), m.last.data(), m.n, 1, &a, &last, &stack), 0);
    EXPECT_EQ(std::vector<long>(a, a + last + 1), (std::vector<long>{2, 0, 4}));
    ASSERT_EQ(N_tesbpt(m.lists.data(), m.last.data(), m.n, 1, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{1, 2, 0}, {1, 0, 4}}));
}

// A bow tie: triangles (0, 1, 2) above and (0, 3, 4) below meet only at
// point 0, whose list holds one run per side with -1 between.
TEST_F(MeshQueries, PointWhereTwoBoundariesTouch) {
    // A -1 inside a list separates two runs, unlike a -1 in first place, which means deleted. The
    // last index still counts the separator, so it is 4 for point 0.
    std::vector<std::vector<long>> L = {{1, 2, -1, 3, 4}, {2, 0}, {0, 1}, {4, 0}, {0, 3}};
    std::vector<long *> lists;
    std::vector<long> lasts;
    for (auto &l : L) {
        lists.push_back(l.data());
        lasts.push_back(static_cast<long>(l.size()) - 1);
    }
    const long n = 4;
    ASSERT_EQ(N_tesbat(lists.data(), lasts.data(), n, &a, &b, &c, &last, &stack), 0);
    // No triangle may span the separator: skipping over the -1 instead of breaking there would add
    // a false (0, 2, 3).
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{0, 1, 2}, {0, 3, 4}}));
    ASSERT_EQ(N_tesbpt(lists.data(), lasts.data(), n, 0, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{0, 1, 2}, {0, 3, 4}}));
    ASSERT_EQ(N_tesbpl(lists.data(), lasts.data(), n, 0, &a, &b, &last, &stack), 0);
    EXPECT_EQ(std::vector<long>(b, b + last + 1), (std::vector<long>{1, 2, 3, 4}));
    // The edge 0-2 bounds one triangle, read from the list of 2.
    ASSERT_EQ(N_tesblt(lists.data(), lasts.data(), n, 0, 2, &a, &b, &c, &last, &stack), 0);
    // In the list of 0 the entry after 2 is the separator, so that side has no triangle. In the
    // list of 2, 1 follows 0, which gives (2, 0, 1).
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{2, 0, 1}}));
    long *e1 = nullptr, *e2 = nullptr;
    ASSERT_EQ(N_tesbae(lists.data(), lasts.data(), n, &e1, &e2, &last, &stack), 0);
    EXPECT_EQ(last, 5);  // 0-1, 0-2, 0-3, 0-4, 1-2, 3-4
}

// Every query on indices: n <= 1 gives 14 whatever the indices, an index
// outside 0..n 7, a deleted point -1 without an allocation.
TEST_F(MeshQueries, ErrorsAndDeletedPoints) {
    using Query = std::function<short(long n, long i)>;
    long *x = nullptr, *y = nullptr, *z = nullptr;
    // Each wrapper varies only n and the first index and keeps the other indices fixed at live
    // points, so the error seen belongs to i.
    const std::vector<std::pair<const char *, Query>> queries = {
        {"N_TESBLT", [&](long n, long i) { return N_tesblt(m.lists.data(), m.last.data(), n, i, 0, &x, &y, &z, &last, &stack); }},
        {"N_TESBPL", [&](long n, long i) { return N_tesbpl(m.lists.data(), m.last.data(), n, i, &x, &y, &last, &stack); }},
        {"N_TESBPP", [&](long n, long i) { return N_tesbpp(m.lists.data(), m.last.data(), n, i, &x, &last, &stack); }},
        {"N_TESBPT", [&](long n, long i) { return N_tesbpt(m.lists.data(), m.last.data(), n, i, &x, &y, &z, &last, &stack); }},
        {"N_TESBTT", [&](long n, long i) { return N_tesbtt(m.lists.data(), m.last.data(), n, i, 0, 1, &x, &y, &z, &last, &stack); }},
    };
    for (const auto &[name, query] : queries) {
        EXPECT_EQ(query(1, 0), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, name);
        // With n = 5 the index 6 is the first one past the end; n itself is still valid, as the
        // query on point 5 below shows.
        EXPECT_EQ(query(m.n, 6), 1);
        EXPECT_EQ(NERR.code, 7);
        EXPECT_STREQ(NERR.name, name);
        EXPECT_EQ(query(m.n, -1), 1);
        EXPECT_EQ(NERR.code, 7);
        knotwork::detail::set_heap_failure(0);
        // Reset for each query, or the -1 left by the previous one would satisfy the check.
        last = -7;
        EXPECT_EQ(query(m.n, 5), 0) << name;
        EXPECT_EQ(last, -1) << name;
        EXPECT_EQ(knotwork::detail::heap_requests(), 0) << name;
    }
    // Points that are not neighbours.
    EXPECT_EQ(N_tesblt(m.lists.data(), m.last.data(), m.n, 1, 3, &x, &y, &z, &last, &stack), 1);
    // Points 1 and 3 are opposite corners: both exist, but neither is in the other's list, and
    // that gives the same code as an index out of range.
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "N_TESBLT");
    EXPECT_EQ(N_tesbtt(m.lists.data(), m.last.data(), m.n, 1, 3, 0, &x, &y, &z, &last, &stack), 1);
    EXPECT_EQ(NERR.code, 7);
    // The triangle query reports the name of the edge query here, so callers cannot rely on
    // NERR.name to tell which of the two they called.
    EXPECT_STREQ(NERR.name, "N_TESBLT");
}

TEST_F(MeshQueries, HeapFailures) {
    long **L = m.lists.data();
    long *H = m.last.data();
    const long n = m.n;
    // All indices name live points, because a deleted point returns without allocating and would
    // leave no failure to provoke. Each call uses the stack it is handed, not the fixture's.
    const std::vector<std::function<short(AllocationStack *)>> calls = {
        [&](AllocationStack *s) { return N_tesbap(L, H, n, &a, &last, s); },
        [&](AllocationStack *s) { return N_tesbae(L, H, n, &a, &b, &last, s); },
        [&](AllocationStack *s) { return N_tesbat(L, H, n, &a, &b, &c, &last, s); },
        [&](AllocationStack *s) { return N_tesblt(L, H, n, 0, 1, &a, &b, &c, &last, s); },
        [&](AllocationStack *s) { return N_tesbpl(L, H, n, 0, &a, &b, &last, s); },
        [&](AllocationStack *s) { return N_tesbpp(L, H, n, 0, &a, &last, s); },
        [&](AllocationStack *s) { return N_tesbpt(L, H, n, 0, &a, &b, &c, &last, s); },
        [&](AllocationStack *s) { return N_tesbtt(L, H, n, 0, 1, 2, &a, &b, &c, &last, s); },
    };
    for (const auto &call : calls)
        EXPECT_GT(kwtest::for_each_heap_failure([&](AllocationStack *s) { return call(s) == 1; }), 0);
}

}  // namespace

// The invariants of the queries on a mesh made by the triangulation step
// (a disc trimmed with a hole on a 5 x 5 grid).
namespace {

class MeshInvariants : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&stack);
        // The domain limits are globals and must be set before the grid is made and triangulated
        // below.
        TES_UMIN = 0;
        TES_UMAX = 1;
        TES_VMIN = 0;
        TES_VMAX = 1;
        std::vector<kwtest::UV> disc, hole;
        // The disc runs counter-clockwise with radius 0.42, so it stays inside the unit square.
        for (int k = 0; k < 28; ++k) {
            const double a = 2 * M_PI * k / 28 + 0.1;
            disc.push_back({0.5 + 0.42 * std::cos(a), 0.5 + 0.42 * std::sin(a)});
        }
        for (int k = 0; k < 10; ++k) {
            // The minus sign makes the hole run clockwise, opposite to the disc. Its centre is
            // about 0.07 from the disc's, so with radius 0.1 it reaches at most about 0.17 from
            // there and stays well inside.
            const double a = -2 * M_PI * k / 10 + 0.3;
            hole.push_back({0.45 + 0.1 * std::cos(a), 0.55 + 0.1 * std::sin(a)});
        }
        // Both loops go to region 0, the outer one first, and build follows once both are in
        // place.
        loops.add(0, disc);
        loops.add(0, hole);
        loops.build();
        grid = std::make_unique<kwtest::GridMesh>(5, loops, 1e-7, &stack);
        // A fatal failure in SetUp keeps the test body from running, so the test can use L and H
        // without checking them.
        ASSERT_EQ(grid->run(loops, 1e-7, &L, &H, &stack), 0);
        n = grid->n;
    }
    void TearDown() override { N_enurbs(&stack); }
    // Declared before grid, which was given its address, so that it is destroyed after it.
    AllocationStack stack;
    kwtest::LoopSet loops;
    std::unique_ptr<kwtest::GridMesh> grid;
    long **L = nullptr;
    long *H = nullptr;
    long n = -1;
};

TEST_F(MeshInvariants, TrianglesEdgesAndPoints) {
    long *a = nullptr, *b = nullptr, *c = nullptr, last = -1;
    ASSERT_EQ(N_tesbat(L, H, n, &a, &b, &c, &last, &stack), 0);
    // Guards against an empty or tiny mesh, on which the loops below would pass with little or
    // nothing checked.
    ASSERT_GT(last, 20);
    const std::vector<Tri> all = triangles(a, b, c, last);
    // Compares triangles up to rotation but not reflection: (1, 2, 0) matches (0, 1, 2) after two
    // turns, whereas (0, 2, 1) never does. A triangle with reversed orientation therefore counts
    // as different.
    auto same = [](Tri x, Tri y) {
        for (int r = 0; r < 3; ++r) {
            if (x == y) return true;
            std::rotate(y.begin(), y.begin() + 1, y.end());
        }
        return false;
    };
    for (const Tri &t : all) {
        // In N_tesbpt of each of its vertices, in some rotation.
        for (long p : t) {
            long *x = nullptr, *y = nullptr, *z = nullptr, m = -1;
            ASSERT_EQ(N_tesbpt(L, H, n, p, &x, &y, &z, &m, &stack), 0);
            bool found = false;
            for (const Tri &s : triangles(x, y, z, m)) found = found || same(s, t);
            EXPECT_TRUE(found);
        }
        // Edges: one triangle on the boundary, two inside, each on its side.
        for (int e = 0; e < 3; ++e) {
            // The modulo takes the edges in the triangle's own direction: t0-t1, t1-t2, t2-t0.
            const long i = t[e], j = t[(e + 1) % 3];
            long *x = nullptr, *y = nullptr, *z = nullptr, m = -1;
            ASSERT_EQ(N_tesblt(L, H, n, i, j, &x, &y, &z, &m, &stack), 0);
            // At least one triangle must come back, since t itself lies on this edge.
            ASSERT_GE(m, 0);
            for (long k = 0; k <= m; ++k) {
                const double *u = grid->u, *v = grid->v;
                // Twice the signed area in the parameter plane, positive exactly when x, y, z run
                // counter-clockwise.
                const double side = (u[y[k]] - u[x[k]]) * (v[z[k]] - v[x[k]]) -
                                    (v[y[k]] - v[x[k]]) * (u[z[k]] - u[x[k]]);
                EXPECT_GT(side, 0.0);  // (i, j, a) left of i->j, (j, i, e) left of j->i
            }
        }
        // Every neighbour triangle shares an edge with t.
        long *x = nullptr, *y = nullptr, *z = nullptr, m = -1;
        ASSERT_EQ(N_tesbtt(L, H, n, t[0], t[1], t[2], &x, &y, &z, &m, &stack), 0);
        for (const Tri &s : triangles(x, y, z, m)) {
            int shared = 0;
            for (long p : s) shared += (p == t[0] || p == t[1] || p == t[2]) ? 1 : 0;
            // Three shared points would mean that t was returned as its own neighbour, and one
            // would mean mere contact at a vertex.
            EXPECT_EQ(shared, 2);
        }
    }
    // At an interior point: as many triangles as neighbours, one edge more.
    long interior = 0;
    for (long p = 0; p <= n; ++p) {
        // Passes over deleted points and those with open lists; a list whose first and last
        // entries agree is closed, so the point is interior.
        if (L[p][0] == -1 || L[p][0] != L[p][H[p]]) continue;
        ++interior;
        long *x = nullptr, *y = nullptr, *z = nullptr, m = -1, e = -1;
        ASSERT_EQ(N_tesbpt(L, H, n, p, &x, &y, &z, &m, &stack), 0);
        ASSERT_EQ(N_tesbpl(L, H, n, p, &x, &y, &e, &stack), 0);
        // A closed list of k neighbours has k + 1 entries, so its last index is k. For the centre
        // of the square above, k = 4: four triangles (m = 3) and five edges (e = 4).
        EXPECT_EQ(m + 1, H[p]);  // neighbours: the list without its repeat
        EXPECT_EQ(e, m + 1);
    }
    // Without a few interior points the two equalities above would hold for lack of cases.
    EXPECT_GT(interior, 3);
}

}  // namespace
