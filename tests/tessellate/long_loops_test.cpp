// Long trim loops on the unit plane, where the whole face is one flat box
// and the advancing front works through every loop vertex at once: the
// mesh of a simple polygon with no inner points has n - 2 triangles, all
// counter-clockwise, covering the polygon's shoelace area, with every
// polygon edge used once and every inner edge twice (once each way).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "knotwork.h"
#include "support/curves.h"
#include "support/trim_loops.h"

namespace {

using kwtest::UV;

const double kPi = std::acos(-1.0);

// A 40-lobe star of n vertices about (0.5, 0.5), counter-clockwise.
std::vector<UV> lobed_loop(long n) {
    std::vector<UV> p;
    for (long i = 0; i < n; ++i) {
        const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(n) + 0.1;
        const double r = 0.3 * (1 + 0.2 * std::sin(40 * a));
        p.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return p;
}

TEST(LongLoops, PlaneLoopsMeshWithoutInnerPoints) {
    for (long n : {1500L, 5000L}) {
        SCOPED_TRACE(n);
        const std::vector<UV> loop = lobed_loop(n);
        std::vector<double> x, y;
        for (const UV &q : loop) {
            x.push_back(q[0]);
            y.push_back(q[1]);
        }
        kwtest::TestCurve curve = kwtest::closed_polygon(x, y);
        kwtest::TestSurface plane(
            {{kwtest::plain_point(0, 0, 0), kwtest::plain_point(0, 1, 0)},
             {kwtest::plain_point(1, 0, 0), kwtest::plain_point(1, 1, 0)}},
            1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
        Curve *outer_loop[] = {curve.get()};
        Curve **outer[] = {outer_loop};
        long outer_last[] = {0}, hole_last[] = {-1};
        AllocationStack stack;
        N_inurbs(&stack);
        double *u = nullptr, *v = nullptr;
        long N = -1, **lists = nullptr, *last = nullptr;
        ASSERT_EQ(N_tessur(plane.get(), outer, nullptr, 0, outer_last, hole_last, nullptr, 1e-3,
                           1e-3, 1e-6, &u, &v, &N, &lists, &last, &stack),
                  0);
        long *a = nullptr, *b = nullptr, *c = nullptr, tl = -1;
        ASSERT_EQ(N_tesbat(lists, last, N, &a, &b, &c, &tl, &stack), 0);
        EXPECT_EQ(tl + 1, n - 2);
        // Directed edges: each once; an edge without its reverse lies on the
        // loop.
        std::map<std::pair<long, long>, int> used;
        double area = 0.0;
        long not_ccw = 0;
        for (long k = 0; k <= tl; ++k) {
            const long t[3] = {a[k], b[k], c[k]};
            const double s = (u[t[1]] - u[t[0]]) * (v[t[2]] - v[t[0]]) -
                             (v[t[1]] - v[t[0]]) * (u[t[2]] - u[t[0]]);
            not_ccw += !(s > 0.0);
            area += 0.5 * s;
            for (int e = 0; e < 3; ++e) ++used[{t[e], t[(e + 1) % 3]}];
        }
        EXPECT_EQ(not_ccw, 0);
        EXPECT_NEAR(area, kwtest::shoelace(loop), 1e-9);
        long twice = 0, boundary = 0;
        for (const auto &[edge, count] : used) {
            twice += count > 1;
            if (!used.count({edge.second, edge.first})) ++boundary;
        }
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(boundary, n);
        N_enurbs(&stack);
    }
}

}  // namespace
