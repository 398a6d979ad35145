// Mesh queries on a hand-made mesh: the unit square cut into four
// triangles around its centre (point 0, closed list), four corner points
// with open lists, and a deleted point 5.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"

namespace {

using Tri = std::array<long, 3>;
using Edge = std::array<long, 2>;

// Points: 0 (0.5, 0.5), 1 (0, 0), 2 (1, 0), 3 (1, 1), 4 (0, 1), 5 deleted.
struct SquareMesh {
    std::vector<std::vector<long>> L = {{1, 2, 3, 4, 1}, {2, 0, 4}, {3, 0, 1},
                                        {4, 0, 2},       {1, 0, 3}, {-1}};
    std::vector<long *> lists;
    std::vector<long> last;
    long n = 5;
    SquareMesh() {
        for (auto &l : L) {
            lists.push_back(l.data());
            last.push_back(static_cast<long>(l.size()) - 1);
        }
    }
};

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
    long last = -7;
};

TEST_F(MeshQueries, WholeMesh) {
    ASSERT_EQ(N_tesbap(m.lists.data(), nullptr, m.n, &a, &last, &stack), 0);
    EXPECT_EQ(std::vector<long>(a, a + last + 1), (std::vector<long>{0, 1, 2, 3, 4}));
    ASSERT_EQ(N_tesbae(m.lists.data(), m.last.data(), m.n, &a, &b, &last, &stack), 0);
    std::vector<Edge> edges;
    for (long k = 0; k <= last; ++k) edges.push_back({a[k], b[k]});
    const std::vector<Edge> expected_edges = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 1},
                                              {1, 2}, {1, 4}, {2, 3}, {3, 4}};
    EXPECT_EQ(edges, expected_edges);
    ASSERT_EQ(N_tesbat(m.lists.data(), m.last.data(), m.n, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last),
              (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}));
    // Only deleted points: empty results with null arrays.
    std::vector<long> gone = {-1};
    long *lists[2] = {gone.data(), gone.data()};
    long lasts[2] = {0, 0};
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
    const std::vector<Case> cases = {
        {0, 1, {{0, 1, 2}, {1, 0, 4}}},  // inner edge: both sides
        {1, 2, {{1, 2, 0}}},             // boundary edge
        {2, 1, {{1, 2, 0}}},
    };
    for (const Case &e : cases) {
        ASSERT_EQ(N_tesblt(m.lists.data(), m.last.data(), m.n, e.i, e.j, &a, &b, &c, &last, &stack), 0);
        EXPECT_EQ(triangles(a, b, c, last), e.expected) << e.i << "-" << e.j;
    }
    ASSERT_EQ(N_tesbtt(m.lists.data(), m.last.data(), m.n, 0, 1, 2, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{1, 0, 4}, {0, 2, 3}}));
}

TEST_F(MeshQueries, PointNeighbourhoods) {
    // The interior point: four triangles, five edges (the closing repeat).
    ASSERT_EQ(N_tesbpt(m.lists.data(), m.last.data(), m.n, 0, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last),
              (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}));
    ASSERT_EQ(N_tesbpl(m.lists.data(), m.last.data(), m.n, 0, &a, &b, &last, &stack), 0);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(std::vector<long>(a, a + 5), std::vector<long>(5, 0));
    EXPECT_EQ(std::vector<long>(b, b + 5), (std::vector<long>{1, 2, 3, 4, 1}));
    ASSERT_EQ(N_tesbpp(m.lists.data(), m.last.data(), m.n, 1, &a, &last, &stack), 0);
    EXPECT_EQ(std::vector<long>(a, a + last + 1), (std::vector<long>{2, 0, 4}));
    ASSERT_EQ(N_tesbpt(m.lists.data(), m.last.data(), m.n, 1, &a, &b, &c, &last, &stack), 0);
    EXPECT_EQ(triangles(a, b, c, last), (std::vector<Tri>{{1, 2, 0}, {1, 0, 4}}));
}

// Every query on indices: n <= 1 gives 14 whatever the indices, an index
// outside 0..n 7, a deleted point -1 without an allocation.
TEST_F(MeshQueries, ErrorsAndDeletedPoints) {
    using Query = std::function<short(long n, long i)>;
    long *x = nullptr, *y = nullptr, *z = nullptr;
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
        EXPECT_EQ(query(m.n, 6), 1);
        EXPECT_EQ(NERR.code, 7);
        EXPECT_STREQ(NERR.name, name);
        EXPECT_EQ(query(m.n, -1), 1);
        EXPECT_EQ(NERR.code, 7);
        knotwork::detail::set_heap_failure(0);
        last = -7;
        EXPECT_EQ(query(m.n, 5), 0) << name;
        EXPECT_EQ(last, -1) << name;
        EXPECT_EQ(knotwork::detail::heap_requests(), 0) << name;
    }
    // Points that are not neighbours.
    EXPECT_EQ(N_tesblt(m.lists.data(), m.last.data(), m.n, 1, 3, &x, &y, &z, &last, &stack), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "N_TESBLT");
    EXPECT_EQ(N_tesbtt(m.lists.data(), m.last.data(), m.n, 1, 3, 0, &x, &y, &z, &last, &stack), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "N_TESBLT");
}

TEST_F(MeshQueries, HeapFailures) {
    long **L = m.lists.data();
    long *H = m.last.data();
    const long n = m.n;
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
