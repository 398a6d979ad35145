// Surface bends about a tube and towards a sphere, on a flat bicubic net
// whose control points sit at their Greville abscissae: the surface is the
// plane S(u, v) = (u, v, 0) with normal (0, 0, 1), and the chord-length
// places of the control points along a row or column are their own
// coordinates, so axis points, centres and images are known exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using namespace kwtest;

constexpr long kLast = 21;  // highest net index; 19 uniform spans of 1/19
constexpr short kDeg = 3;

double greville(long i, long last = kLast) {
    const std::vector<double> U = clamped_uniform_knots(last, kDeg);
    return (U[i + 1] + U[i + 2] + U[i + 3]) / 3.0;
}

// The flat net with highest index `last`; vscale stretches the v knots
// (the same control points).
TestSurface flat_net(double vscale = 1.0, long last = kLast) {
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= last; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= last; ++j)
            row.push_back(plain_point(greville(i, last), greville(j, last), 0.0));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), kDeg, kDeg, clamped_uniform_knots(last, kDeg),
                       clamped_uniform_knots(last, kDeg, 0.0, vscale));
}

Point at(const Surface &s, long i, long j) {
    const ControlPoint &P = s.net->Pw[i][j];
    return Point{P.wx, P.wy, P.wz};
}

void expect_same_net(const Surface &a, const Surface &b, double tol) {
    ASSERT_EQ(a.net->n, b.net->n);
    ASSERT_EQ(a.net->m, b.net->m);
    for (long i = 0; i <= a.net->n; ++i)
        for (long j = 0; j <= a.net->m; ++j)
            EXPECT_LT(dist3(at(a, i, j), at(b, i, j)), tol) << i << "," << j;
}

class SurfaceBendTest : public GeometryTest {
protected:
    Surface fresh() {
        Surface s;
        U_inisur(&s);
        return s;
    }
    Surface copy_of(Surface *s, AllocationStack *st) {
        Surface c = fresh();
        EXPECT_EQ(U_surcop(s, &c, st), 0);
        return c;
    }
    TestSurface source_ = flat_net();
};

// ---- band bend ----

class BandBendTest : public SurfaceBendTest {
protected:
    short band(Surface *in, Surface *out, double u1, double uc, double u2, double f, double g,
               double L, short mode, short refine, short flip, AllocationStack *st,
               double tol = 1e-6) {
        return N_shasab(in, u1, uc, u2, 0, 0, f, g, L, tol, mode, refine, flip, &params_, &k1_,
                        &k2_, out, st, st);
    }
    double **params_ = nullptr;
    long k1_ = 0, k2_ = 0;
};

TEST_F(BandBendTest, WithFactorOneTheBandLandsOnTheTube) {
    const double uc = greville(10), f = 0.2, g = 0.5;
    for (short flip : {0, 1}) {
        SCOPED_TRACE(flip);
        Surface in = copy_of(source_.get(), &stack), out = fresh();
        ASSERT_EQ(band(&in, &out, 0.3, uc, 0.7, f, g, 1.0, 1, 0, flip, &stack), 0) << NERR.name;
        EXPECT_EQ(k1_, 8);
        EXPECT_EQ(k2_, 16);
        // The axis point of control point (i, j) is (uc, y_j, +-f).
        const double side = flip == 1 ? -f : f;
        for (long i = k1_; i <= k2_ - kDeg - 1; ++i)
            for (long j = 0; j <= kLast; ++j) {
                const Point A{uc, greville(j), side};
                const Point X = at(out, i, j);
                EXPECT_NEAR(dist3(X, A), g, 1e-12) << i << "," << j;
                // On the ray from A through the original point.
                const Point d0 = sub(at(in, i, j), A), d1 = sub(X, A);
                EXPECT_LT(norm3(cross3(d0, d1)), 1e-12);
                EXPECT_GT(dot3(d0, d1), 0.0);
            }
        EXPECT_NEAR(params_[0][5], greville(5), 1e-12);
    }
}

TEST_F(BandBendTest, AControlPointOnTheTubeStays) {
    // Row 10 lies under the axis at height f = g: r = 1 for any L.
    const double uc = greville(10);
    Surface out = fresh();
    Surface in = copy_of(source_.get(), &stack);
    ASSERT_EQ(band(&in, &out, 0.3, uc, 0.7, 0.25, 0.25, 2.0, 1, 0, 0, &stack), 0);
    for (long j = 0; j <= kLast; ++j) expect_point_near(at(out, 10, j), at(in, 10, j), 1e-12);
    EXPECT_GT(dist3(at(out, 8, 3), at(in, 8, 3)), 1e-3);
}

TEST_F(BandBendTest, RowsBeforeTheBandFollowTheStartFrame) {
    // Written out for the flat net: in column j the band end point is
    // E = (u1, y_j, 0) with the u tangent T = (1, 0, 0), the axis point
    // Am = (uc, y_j, f), and every vector of the construction lies in the
    // plane y = y_j except a, the unit vector along dir x T.
    const double u1 = 0.3, uc = 0.45, u2 = 0.7, f = 0.2, g = 0.5, L = 1.5;
    auto unit = [](const Point &v) { return scale(1.0 / norm3(v), v); };
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(band(&in, &out, u1, uc, u2, f, g, L, 1, 0, 0, &stack), 0);
    ASSERT_EQ(k1_, 8);
    for (long j : {0L, 6L, kLast}) {
        const double y = greville(j);
        const Point E{u1, y, 0}, T{1, 0, 0}, Am{uc, y, f};
        const Point dir = scale(1.0 / dist3(E, Am), sub(E, Am));
        const Point Q = add(Am, scale(g, dir));
        const double r = g / dist3(E, Am), s = L * r / (1 + (L - 1) * r);
        const Point Es = add(Am, scale(s, sub(E, Am)));
        const Point a = unit(cross3(dir, T)), b = cross3(dir, a);
        // E + l T = Q + k b in the x and z coordinates.
        const double det = T.x * (-b.z) - T.z * (-b.x);
        const double l = ((Q.x - E.x) * (-b.z) - (Q.z - E.z) * (-b.x)) / det;
        const Point X = add(E, scale(l, T));
        Point t = scale(1.0 / dist3(Es, X), sub(Es, X));
        if (dot3(a, cross3(dir, t)) < 0) t = scale(-1.0, t);
        const Point F1 = cross3(a, T), F2 = cross3(a, t);
        for (long i = 0; i < k1_; ++i) {
            const Point d = sub(at(in, i, j), E);
            const Point want = add(add(Es, scale(dot3(a, d), a)),
                                   add(scale(dot3(T, d), t), scale(dot3(F1, d), F2)));
            EXPECT_LT(dist3(at(out, i, j), want), 1e-9) << i << "," << j;
        }
    }
}

TEST_F(BandBendTest, RowsOutsideTheBandMoveRigidly) {
    // The first and last rows lifted off the plane: the surface at the band
    // ends stays flat (those rows act only on the end spans), but the rows
    // outside the band are no longer collinear along the u tangent, so every
    // distance between them within a column shows whether the motion keeps
    // the shape. The axis point lies well off the tangent (|a| = 0.8).
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    for (long j = 0; j <= kLast; ++j) {
        in.net->Pw[0][j].wz = 0.15;
        in.net->Pw[kLast][j].wz = -0.1;
    }
    ASSERT_EQ(band(&in, &out, 0.3, 0.45, 0.7, 0.2, 0.5, 1.5, 1, 0, 0, &stack), 0) << NERR.name;
    ASSERT_EQ(k1_, 8);
    ASSERT_EQ(k2_, 16);
    const long groups[][2] = {{0, k1_ - 1}, {k2_ - kDeg, kLast}};
    for (long j : {0L, 9L, kLast})
        for (const auto &g : groups)
            for (long i = g[0]; i <= g[1]; ++i)
                for (long k = i + 1; k <= g[1]; ++k)
                    EXPECT_NEAR(dist3(at(out, i, j), at(out, k, j)),
                                dist3(at(in, i, j), at(in, k, j)), 1e-12)
                        << "column " << j << " rows " << i << "," << k;
    // The lifted rows did move with their neighbours.
    EXPECT_GT(dist3(at(out, 0, 4), at(in, 0, 4)), 1e-3);
}

TEST_F(BandBendTest, InPlaceEqualsSeparate) {
    Surface a = copy_of(source_.get(), &stack), b = copy_of(source_.get(), &stack);
    Surface out = fresh();
    ASSERT_EQ(band(&a, &a, 0.3, 0.45, 0.7, 0.2, 0.5, 1.5, 1, 1, 0, &stack), 0);
    ASSERT_EQ(band(&b, &out, 0.3, 0.45, 0.7, 0.2, 0.5, 1.5, 1, 1, 0, &stack), 0);
    expect_same_net(a, out, 1e-13);
}

TEST_F(BandBendTest, BandParametersFollowTheVRange) {
    TestSurface stretched = flat_net(2.0);
    Surface a = copy_of(source_.get(), &stack), b = copy_of(stretched.get(), &stack);
    Surface oa = fresh(), ob = fresh();
    ASSERT_EQ(band(&a, &oa, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 1, 0, 0, &stack), 0);
    ASSERT_EQ(band(&b, &ob, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 1, 0, 0, &stack), 0) << NERR.name;
    expect_same_net(oa, ob, 1e-12);
}

TEST_F(BandBendTest, RepeatAndItsRefusals) {
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(band(&in, &out, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 1, 1, 0, &stack), 0);
    Surface first = copy_of(&out, &stack);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(band(&in, &out, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 2, 0, 0, &stack), 0);
        expect_same_net(out, first, 1e-15);
    }
    EXPECT_EQ(band(&in, &in, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 2, 0, 0, &stack), 1);
    expect_error(14, "N_SHASAB");
    Surface other = copy_of(source_.get(), &stack);
    EXPECT_EQ(band(&in, &other, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 2, 0, 0, &stack), 1);
    expect_error(14, "N_SHASAB");
    k2_ = in.net->n + kDeg + 2;
    EXPECT_EQ(band(&in, &out, 0.3, 0.45, 0.7, 0.2, 0.5, 1.0, 2, 0, 0, &stack), 1);
    expect_error(14, "N_SHASAB");
}

TEST_F(BandBendTest, RefusedBands) {
    const struct {
        double u1, uc, u2;
        short mode;
        long code;
    } cases[] = {
        {0.3, 0.8, 0.7, 1, 14},    // uc beyond u2
        {0.3, 0.2, 0.7, 1, 14},    // uc before u1
        {1.0, 1.0, 1.5, 1, 14},    // band past the knot range
        {0.5, 0.505, 0.51, 1, 14}, // no band row without refinement
        {0.3, 0.45, 0.7, 5, 13},   // mode
    };
    for (const auto &c : cases) {
        Surface in = copy_of(source_.get(), &stack);
        EXPECT_EQ(band(&in, &in, c.u1, c.uc, c.u2, 0.2, 0.5, 1.0, c.mode, 0, 0, &stack), 1);
        expect_error(c.code, "N_SHASAB");
        for (long i = 0; i <= kLast; ++i) EXPECT_EQ(in.net->Pw[i][4].wz, 0.0);
    }
}

TEST_F(BandBendTest, CleanRemovesOnlyBandAndInteriorKnots) {
    Surface in = copy_of(source_.get(), &stack);
    const double u1 = 0.3, u2 = 0.7;
    ASSERT_EQ(band(&in, &in, u1, 0.45, u2, 0.2, 0.5, 1.0, 1, 1, 0, &stack), 0);
    const std::vector<double> U(in.uknt->U, in.uknt->U + in.uknt->m + 1);
    const long vm = in.vknt->m;
    ASSERT_EQ(band(&in, &in, u1, 0.45, u2, 0.2, 0.5, 1.0, 3, 0, 0, &stack, 1e-3), 0)
        << NERR.name;
    const std::vector<double> W(in.uknt->U, in.uknt->U + in.uknt->m + 1);
    EXPECT_LT(W.size(), U.size());
    EXPECT_LT(in.vknt->m, vm);
    // Every u knot at or outside u1, u2 is still there with its multiplicity.
    for (double x : U) {
        if (x > u1 && x < u2) continue;
        EXPECT_EQ(std::count(W.begin(), W.end(), x), std::count(U.begin(), U.end(), x)) << x;
    }
}

TEST_F(BandBendTest, AnUnlistableKnotCountIsRefused) {
    // A least knot count no list can hold is refused by its allocation,
    // before the input is refined.
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    EXPECT_EQ(N_shasab(&in, 0.3, 0.45, 0.7, LONG_MAX, LONG_MAX, 0.2, 0.5, 1.0, 1e-6, 1, 1, 0,
                       &params_, &k1_, &k2_, &out, &stack, &stack),
              1);
    expect_error(15, "S_GETR1D");
    EXPECT_EQ(in.uknt->m, kLast + kDeg + 1);
}

TEST_F(BandBendTest, EachHeapFailureIsReported) {
    TestSurface small = flat_net(1.0, 7);
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  Surface in = fresh(), out = fresh();
                  if (U_surcop(small.get(), &in, st)) return true;
                  return band(&in, &out, 0.3, 0.45, 0.7, 0.2, 0.5, 1.5, 1, 1, 0, st) == 1;
              }),
              0);
}

// ---- region bend ----

class RegionBendTest : public SurfaceBendTest {
protected:
    short region(Surface *in, Surface *out, std::vector<Point> corners, double uc, double vc,
                 double f, double g, double L, short mode, short refine, AllocationStack *st,
                 double tol = 1e-6) {
        if (!corners.empty()) pts_ = std::move(corners);
        PointPolyline polygon{static_cast<long>(pts_.size()) - 1, pts_.data()};
        return N_shascb(in, &polygon, uc, vc, 0, 0, f, g, L, tol, mode, refine, 0, &up_, &vp_,
                        &inside_, out, st, st);
    }
    static std::vector<Point> square(double lo, double hi) {
        return {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}};
    }
    std::vector<Point> pts_;
    double *up_ = nullptr, *vp_ = nullptr;
    long **inside_ = nullptr;
};

bool inside_square(double x, double y, double lo, double hi) {
    return x > lo && x < hi && y > lo && y < hi;
}

TEST_F(RegionBendTest, WithFactorOneTheInsideLandsOnTheSphere) {
    const double uc = 0.5, vc = 0.5, f = 0.2, g = 0.4;
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(region(&in, &out, square(0.3, 0.7), uc, vc, f, g, 1.0, 1, 0, &stack), 0)
        << NERR.name;
    const Point O{uc, vc, f};
    long moved = 0;
    for (long i = 0; i <= kLast; ++i)
        for (long j = 0; j <= kLast; ++j) {
            EXPECT_NEAR(up_[i], greville(i), 1e-12);
            EXPECT_EQ(inside_[i][j] != 0, inside_square(greville(i), greville(j), 0.3, 0.7));
            if (!inside_[i][j]) continue;
            EXPECT_NEAR(dist3(at(out, i, j), O), g, 1e-12) << i << "," << j;
            ++moved;
        }
    EXPECT_GT(moved, 0);
}

TEST_F(RegionBendTest, AControlPointOnTheSphereStays) {
    const double uc = greville(10), vc = greville(10);
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(region(&in, &out, square(0.3, 0.7), uc, vc, 0.3, 0.3, 2.0, 1, 0, &stack), 0);
    expect_point_near(at(out, 10, 10), at(in, 10, 10), 1e-12);
    EXPECT_GT(dist3(at(out, 9, 10), at(in, 9, 10)), 1e-4);
}

// Whether the segment from (ax, ay) to (bx, by) meets the square [lo, hi]^2
// (clipping the segment's parameter range against the four sides).
bool segment_meets_square(double ax, double ay, double bx, double by, double lo, double hi) {
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {bx - ax, by - ay}, a[2] = {ax, ay};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (a[k] < lo || a[k] > hi) return false;
            continue;
        }
        double s0 = (lo - a[k]) / d[k], s1 = (hi - a[k]) / d[k];
        if (s0 > s1) std::swap(s0, s1);
        t0 = std::max(t0, s0);
        t1 = std::min(t1, s1);
    }
    return t0 <= t1;
}

TEST_F(RegionBendTest, APolygonHoldingNoImageMovesOnlyThePointsBehindIt) {
    // The square [0.48, 0.52]^2 holds no image (they lie 1/19 apart, the
    // nearest at 9/19 and 10/19); the centre sits to its left.
    const double lo = 0.48, hi = 0.52, uc = 0.2, vc = 0.5;
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(region(&in, &out, square(lo, hi), uc, vc, 0.2, 0.4, 1.0, 1, 0, &stack), 0)
        << NERR.name;
    long behind = 0;
    for (long i = 0; i <= kLast; ++i)
        for (long j = 0; j <= kLast; ++j) {
            EXPECT_EQ(inside_[i][j], 0);
            const bool crosses = segment_meets_square(uc, vc, greville(i), greville(j), lo, hi);
            const double moved = dist3(at(out, i, j), at(in, i, j));
            if (crosses) {
                EXPECT_GT(moved, 1e-6) << i << "," << j;
                ++behind;
            } else {
                EXPECT_EQ(moved, 0.0) << i << "," << j;
            }
        }
    EXPECT_GT(behind, 0);
}

// The midpoint of the closest points of the lines P + l D and Q + k B.
Point closest_approach(const Point &P, const Point &D, const Point &Q, const Point &B) {
    const Point w = sub(Q, P);
    const double a = dot3(D, D), b = dot3(D, B), c = dot3(B, B), d = dot3(D, w), e = dot3(B, w);
    const double det = a * c - b * b;
    const double l = (d * c - e * b) / det, k = (d * b - e * a) / det;
    return scale(0.5, add(add(P, scale(l, D)), add(Q, scale(k, B))));
}

TEST_F(RegionBendTest, OutsidePointsFollowTheFrameAtTheirCrossing) {
    // Written out for the flat net and the square [0.3, 0.7]^2 about the
    // centre (0.5, 0.5): the segment to an image leaves the square at E,
    // where Tu = (1, 0, 0), Tv = (0, 1, 0) and N = (0, 0, 1).
    const double lo = 0.3, hi = 0.7, c0 = 0.5, f = 0.2, g = 0.4, L = 1.5;
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(region(&in, &out, square(lo, hi), c0, c0, f, g, L, 1, 0, &stack), 0);
    const Point O{c0, c0, f}, Tu{1, 0, 0}, Tv{0, 1, 0}, N{0, 0, 1};
    auto unit = [](const Point &v) { return scale(1.0 / norm3(v), v); };
    const long cases[][2] = {{0, 0}, {3, 10}, {15, 18}, {21, 4}};
    for (const auto &ij : cases) {
        const long i = ij[0], j = ij[1];
        const double dx = greville(i) - c0, dy = greville(j) - c0;
        double te = 1.0;
        if (dx != 0) te = std::min(te, ((dx > 0 ? hi : lo) - c0) / dx);
        if (dy != 0) te = std::min(te, ((dy > 0 ? hi : lo) - c0) / dy);
        const Point E{c0 + te * dx, c0 + te * dy, 0};
        const Point dir = unit(sub(E, O));
        const Point Q = add(O, scale(g, dir));
        const double r = g / dist3(E, O), s = L * r / (1 + (L - 1) * r);
        const Point Es = add(O, scale(s, sub(E, O)));
        const Point a = cross3(Tu, dir);
        Point tu = unit(sub(Es, closest_approach(E, Tu, Q, cross3(dir, a))));
        if (dot3(a, cross3(tu, dir)) < 0) tu = scale(-1.0, tu);
        const Point a2 = cross3(dir, Tv);
        Point tv = unit(sub(Es, closest_approach(E, Tv, Q, cross3(a2, dir))));
        if (dot3(a2, cross3(dir, tv)) < 0) tv = scale(-1.0, tv);
        const Point nb = cross3(tu, tv);
        const Point Tu1 = add(scale(0.5, cross3(Tv, N)), scale(0.5, Tu));
        const Point Tv1 = add(scale(0.5, cross3(N, Tu)), scale(0.5, Tv));
        const Point tu1 = add(scale(0.5, cross3(tv, nb)), scale(0.5, tu));
        const Point tv1 = add(scale(0.5, cross3(nb, tu)), scale(0.5, tv));
        const Point d = sub(at(in, i, j), E);
        const Point want = add(add(Es, scale(dot3(Tu1, d), tu1)),
                               add(scale(dot3(Tv1, d), tv1), scale(dot3(N, d), nb)));
        EXPECT_LT(dist3(at(out, i, j), want), 1e-9) << i << "," << j;
    }
}

TEST_F(RegionBendTest, InPlaceEqualsSeparate) {
    Surface a = copy_of(source_.get(), &stack), b = copy_of(source_.get(), &stack);
    Surface out = fresh();
    ASSERT_EQ(region(&a, &a, square(0.3, 0.7), 0.5, 0.5, 0.2, 0.4, 1.5, 1, 1, &stack), 0)
        << NERR.name;
    ASSERT_EQ(region(&b, &out, square(0.3, 0.7), 0.5, 0.5, 0.2, 0.4, 1.5, 1, 1, &stack), 0);
    expect_same_net(a, out, 1e-13);
}

TEST_F(RegionBendTest, RepeatAndItsRefusals) {
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    ASSERT_EQ(region(&in, &out, square(0.3, 0.7), 0.5, 0.5, 0.2, 0.4, 1.0, 1, 0, &stack), 0);
    Surface first = copy_of(&out, &stack);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(region(&in, &out, {}, 0.5, 0.5, 0.2, 0.4, 1.0, 2, 0, &stack), 0);
        expect_same_net(out, first, 1e-15);
    }
    EXPECT_EQ(region(&in, &in, {}, 0.5, 0.5, 0.2, 0.4, 1.0, 2, 0, &stack), 1);
    expect_error(14, "N_SHASCB");
    TestSurface small = bicubic_patch(5, 5);
    EXPECT_EQ(region(&in, small.get(), {}, 0.5, 0.5, 0.2, 0.4, 1.0, 2, 0, &stack), 1);
    expect_error(14, "N_SHASCB");
    EXPECT_EQ(region(&in, &out, {}, 1.5, 0.5, 0.2, 0.4, 1.0, 1, 0, &stack), 1);
    expect_error(14, "N_SHASCB");
    EXPECT_EQ(region(&in, &out, {}, 0.5, 0.5, 0.2, 0.4, 1.0, 0, 0, &stack), 1);
    expect_error(13, "N_SHASCB");
}

TEST_F(RegionBendTest, CleanConsidersEveryInteriorKnot) {
    // Knots far from the polygon (u 0.1, 0.15; v 0.9), and a bend that moves
    // nothing: no image inside [0.96, 0.98] x [0.48, 0.52] and none in its
    // shadow from the centre (0.05, 0.5). The net is a plane, so the
    // cleaning takes out every interior knot, inside the region or not,
    // down to one bicubic patch.
    Surface in = copy_of(source_.get(), &stack);
    const long mu = in.uknt->m, mv = in.vknt->m;
    double xu[2] = {0.1, 0.15}, xv[1] = {0.9};
    KnotVector Ku{1, xu}, Kv{0, xv};
    ASSERT_EQ(N_toosrf(&in, &Ku, KW_DIR_U, &in, &stack, &stack), 0);
    ASSERT_EQ(N_toosrf(&in, &Kv, KW_DIR_V, &in, &stack, &stack), 0);
    Surface before = copy_of(&in, &stack);
    const std::vector<Point> box = {{0.96, 0.48, 0}, {0.98, 0.48, 0}, {0.98, 0.52, 0},
                                    {0.96, 0.52, 0}, {0.96, 0.48, 0}};
    ASSERT_EQ(region(&in, &in, box, 0.05, 0.5, 0.2, 0.4, 1.0, 1, 0, &stack), 0) << NERR.name;
    expect_same_net(in, before, 1e-300);
    ASSERT_EQ(region(&in, &in, {}, 0.05, 0.5, 0.2, 0.4, 1.0, 3, 0, &stack, 1e-9), 0);
    EXPECT_GT(mu, 7);
    EXPECT_GT(mv, 7);
    EXPECT_EQ(in.uknt->m, 7);
    EXPECT_EQ(in.vknt->m, 7);
}

TEST_F(RegionBendTest, AnUnlistableKnotCountIsRefused) {
    pts_ = square(0.3, 0.7);
    PointPolyline polygon{static_cast<long>(pts_.size()) - 1, pts_.data()};
    Surface in = copy_of(source_.get(), &stack), out = fresh();
    EXPECT_EQ(N_shascb(&in, &polygon, 0.5, 0.5, LONG_MAX, LONG_MAX, 0.2, 0.4, 1.0, 1e-6, 1, 1, 0,
                       &up_, &vp_, &inside_, &out, &stack, &stack),
              1);
    expect_error(15, "S_GETR1D");
    EXPECT_EQ(in.uknt->m, kLast + kDeg + 1);
}

TEST_F(RegionBendTest, EachHeapFailureIsReported) {
    TestSurface small = flat_net(1.0, 7);
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  Surface in = fresh(), out = fresh();
                  if (U_surcop(small.get(), &in, st)) return true;
                  return region(&in, &out, square(0.3, 0.7), 0.5, 0.5, 0.2, 0.4, 1.5, 1, 1,
                                st) == 1;
              }),
              0);
}

}  // namespace
