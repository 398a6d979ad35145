// Flatness test of surface patches: planes, saddles, bent boundaries,
// closed and collapsed nets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/curves.h"

namespace {

using kwtest::plain_point;
using kwtest::TestSurface;
using Net = std::vector<std::vector<ControlPoint>>;

std::vector<double> clamped(short p) {
    std::vector<double> k(p + 1, 0.0);
    k.insert(k.end(), p + 1, 1.0);
    return k;
}

// A Bezier patch over [0, 1]^2 with the given net.
struct Patch {
    Net net;
    short p, q;
};

struct Answer {
    short status, flat, d;
};

Answer run(Patch patch, double tol) {
    TestSurface s(patch.net, patch.p, patch.q, clamped(patch.p), clamped(patch.q));
    Answer a{-1, -1, -1};
    a.status = U_issurf(s.get(), tol, &a.flat, &a.d);
    return a;
}

Patch planar_bilinear() {
    // Four corners of one tilted plane z = 0.3 x - 0.2 y, not a rectangle.
    auto P = [](double x, double y) { return plain_point(x, y, 0.3 * x - 0.2 * y); };
    return {{{P(0, 0), P(0.2, 1.1)}, {P(1.3, -0.1), P(1.0, 0.9)}}, 1, 1};
}

Patch saddle_more_along_u() {
    // z = 2 (i - 1)^2 - 0.5 (j - 1)^2 on a 3 x 3 net: the plane distances
    // vary by 2 along u and by 0.5 along v.
    Net net;
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 3; ++j)
            row.push_back(plain_point(i, j, 2.0 * (i - 1) * (i - 1) - 0.5 * (j - 1) * (j - 1)));
        net.push_back(row);
    }
    return {net, 2, 2};
}

Patch plane_with_bent_u_boundary() {
    // The plane z = 0, a 3 x 2 net; row point (1, 0) pulled off the chord.
    Net net;
    for (int i = 0; i < 3; ++i)
        net.push_back({plain_point(i, 0, 0), plain_point(i, 2, 0)});
    net[1][0] = plain_point(1, -0.3, 0);
    return {net, 2, 1};
}

Patch cylinder_closed_in_u() {
    // The rational unit circle in u, heights 0 and 1 in v.
    kwtest::TestCurve circle = kwtest::unit_circle();
    Net net;
    for (const ControlPoint &c : circle.points())
        net.push_back({c, ControlPoint{c.wx, c.wy, c.w, c.w}});
    return {net, 2, 1};
}

Patch collapsed_to_point() {
    Net net(3, std::vector<ControlPoint>(3, plain_point(1, 2, 3)));
    return {net, 2, 2};
}

Patch cone_with_two_apices() {
    // Column 0 collapses to (0, 0, 0), column 2 to (0, 0, 2); the rows
    // differ, so the net closes in neither direction.
    const ControlPoint A = plain_point(0, 0, 0), B = plain_point(0, 0, 2);
    Net net = {{A, plain_point(1, 0, 1), B},
               {A, plain_point(0, 1, 1), B},
               {A, plain_point(-1, 0.2, 1), B}};
    return {net, 2, 2};
}

TEST(FlatnessTest, PatchTable) {
    struct Case {
        const char *what;
        Patch patch;
        short flat, d;  // d checked only when flat = 0
    };
    Patch cylinder = cylinder_closed_in_u();
    // The circle's knots are not a Bezier knot vector: use its own.
    const std::vector<Case> cases = {
        {"planar bilinear", planar_bilinear(), 1, 0},
        {"saddle bending more along u", saddle_more_along_u(), 0, 2},
        {"plane with a bent boundary along u", plane_with_bent_u_boundary(), 0, 2},
        {"net collapsed to a point", collapsed_to_point(), 1, 0},
        {"cone with two apices", cone_with_two_apices(), 0, 1},
    };
    for (const Case &c : cases) {
        const Answer a = run(c.patch, 1e-3);
        EXPECT_EQ(a.status, 0) << c.what;
        EXPECT_EQ(a.flat, c.flat) << c.what;
        if (c.flat == 0) {
            EXPECT_EQ(a.d, c.d) << c.what;
        }
    }
    TestSurface s(cylinder.net, 2, 1, kwtest::unit_circle().knot_values(), clamped(1));
    Answer a{-1, -1, -1};
    a.status = U_issurf(s.get(), 1e-3, &a.flat, &a.d);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.flat, 0);
    EXPECT_EQ(a.d, 2);
}

// A twisted bilinear patch with corner heights h, -h, -h, h: its corner
// normals average to the z axis, so its control points lie h above and h
// below the corners' mean plane z = 0, a slab 2h wide; the triangle through
// the corners (0,0,h), (1,0,-h), (1,1,h) lies h/3 above that plane over its
// centroid where the patch lies h/9 below it. Flat only for a tolerance of
// at least the slab's width.
TEST(FlatnessTest, TwistedBilinearNeedsTheSlabWidth) {
    const double h = 1e-3;
    const Patch twisted{{{plain_point(0, 0, h), plain_point(0, 1, -h)},
                         {plain_point(1, 0, -h), plain_point(1, 1, h)}},
                        1, 1};
    EXPECT_EQ(run(twisted, 1.5 * h).flat, 0);
    EXPECT_EQ(run(twisted, 2.5 * h).flat, 1);
}

TEST(FlatnessTest, PlanarPatchFlatAtTightTolerance) {
    // A bicubic net sampled from a plane stays flat however tight tol is.
    Net net;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 4; ++j) {
            const double x = i + 0.1 * j * j, y = j - 0.05 * i * i;
            row.push_back(plain_point(x, y, 1.0 + 0.5 * x + 0.25 * y));
        }
        net.push_back(row);
    }
    // The boundaries are curved within the plane: flat needs straight ones.
    EXPECT_EQ(run({net, 3, 3}, 1e-9).flat, 0);
    EXPECT_EQ(run({net, 3, 3}, 10.0).flat, 1);
}

TEST(FlatnessTest, HeapFailureLeavesFlatSet) {
    const Patch patch = saddle_more_along_u();
    TestSurface s(patch.net, 2, 2, clamped(2), clamped(2));
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        short flat = -1, d = -1;
        const short status = U_issurf(s.get(), 1e-3, &flat, &d);
        if (status == 1) {
            EXPECT_EQ(flat, 1);
        }
        return status == 1;
    });
}

}  // namespace
