// The tessellation driver: meshes of trimmed plane patches whose area and
// topology are known, the published sizes and ranges, seam twins on a
// closed surface, refusals and refused allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/curves.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;

const double kPi = std::acos(-1.0);

std::unique_ptr<TestCurve> circle(double cu, double cv, double r, bool clockwise = false) {
    return std::make_unique<TestCurve>(kwtest::planar_circle_points(cu, cv, r, clockwise), 2,
                                       kwtest::quarter_circle_knots());
}

// A straight 2-D trim curve from a to b.
std::unique_ptr<TestCurve> segment(double u0, double v0, double u1, double v1) {
    return std::make_unique<TestCurve>(
        std::vector<ControlPoint>{{u0, v0, KW_ABSENT_Z, KW_ABSENT_W}, {u1, v1, KW_ABSENT_Z, KW_ABSENT_W}},
        1, std::vector<double>{0, 0, 1, 1});
}

// The trim loops of one or more regions.
struct Trim {
    std::vector<std::unique_ptr<TestCurve>> owned;
    std::vector<std::vector<Curve *>> outer;                // [r][c]
    std::vector<std::vector<std::vector<Curve *>>> holes;   // [r][h][c]
    std::vector<Curve **> outer_p;
    std::vector<std::vector<Curve **>> hole_pp;
    std::vector<Curve ***> holes_p;
    std::vector<long> outer_last, hole_last;
    std::vector<std::vector<long>> curve_last;
    std::vector<long *> curve_last_p;

    Curve *own(std::unique_ptr<TestCurve> c) {
        owned.push_back(std::move(c));
        return owned.back()->get();
    }
    void region(std::vector<Curve *> loop) {
        outer.push_back(std::move(loop));
        holes.emplace_back();
    }
    void hole(std::vector<Curve *> loop) { holes.back().push_back(std::move(loop)); }
    void prepare() {
        outer_p.clear(), hole_pp.clear(), holes_p.clear(), outer_last.clear(), hole_last.clear();
        curve_last.clear(), curve_last_p.clear();
        hole_pp.resize(outer.size());
        curve_last.resize(outer.size());
        for (size_t r = 0; r < outer.size(); ++r) {
            outer_p.push_back(outer[r].data());
            outer_last.push_back(static_cast<long>(outer[r].size()) - 1);
            hole_last.push_back(static_cast<long>(holes[r].size()) - 1);
            for (auto &h : holes[r]) {
                hole_pp[r].push_back(h.data());
                curve_last[r].push_back(static_cast<long>(h.size()) - 1);
            }
            curve_last[r].push_back(0);  // keeps data() valid for a region without holes
        }
        for (size_t r = 0; r < outer.size(); ++r) {
            holes_p.push_back(hole_pp[r].data());
            curve_last_p.push_back(curve_last[r].data());
        }
    }
};

struct Mesh {
    double *u = nullptr, *v = nullptr;
    long N = -1;
    long **lists = nullptr;
    long *last = nullptr;
};

short tessellate(Surface *s, Trim &trim, double tol, Mesh &mesh, AllocationStack *stack,
                 double t = 1e-6) {
    trim.prepare();
    return N_tessur(s, trim.outer_p.data(), trim.holes_p.data(),
                    static_cast<long>(trim.outer.size()) - 1, trim.outer_last.data(),
                    trim.hole_last.data(), trim.curve_last_p.data(), tol, tol, t, &mesh.u, &mesh.v,
                    &mesh.N, &mesh.lists, &mesh.last, stack);
}

// The unit-square plane patch (a domain that rescales onto itself).
TestSurface unit_plane() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// Triangle area and count, edges and live points of a mesh in the plane.
struct MeshFacts {
    double area = 0;
    long V = 0, E = 0, T = 0;
};

MeshFacts facts(Mesh &m, AllocationStack *stack) {
    MeshFacts f;
    long *a, *b, *c, last;
    EXPECT_EQ(N_tesbat(m.lists, m.last, m.N, &a, &b, &c, &last, stack), 0);
    f.T = last + 1;
    for (long k = 0; k <= last; ++k) {
        const double ux = m.u[b[k]] - m.u[a[k]], uy = m.v[b[k]] - m.v[a[k]];
        const double vx = m.u[c[k]] - m.u[a[k]], vy = m.v[c[k]] - m.v[a[k]];
        f.area += 0.5 * (ux * vy - uy * vx);
    }
    long *e1, *e2, elast;
    EXPECT_EQ(N_tesbae(m.lists, m.last, m.N, &e1, &e2, &elast, stack), 0);
    std::set<std::pair<long, long>> edges;
    for (long k = 0; k <= elast; ++k) edges.insert({std::min(e1[k], e2[k]), std::max(e1[k], e2[k])});
    f.E = static_cast<long>(edges.size());
    for (long k = 0; k <= m.N; ++k) f.V += m.lists[k][0] != -1;
    return f;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

TEST_F(DriverTest, DiscAreaConvergesAndTheTopologyHoldsForHoles) {
    const double r = 0.35;
    double previous_deficit = 1e300;
    for (double tol : {1e-2, 1e-3, 1e-4}) {
        TestSurface s = unit_plane();
        Trim trim;
        trim.region({trim.own(circle(0.5, 0.5, r))});
        knotwork::detail::LocalStack stack;
        Mesh mesh;
        ASSERT_EQ(tessellate(s.get(), trim, tol, mesh, stack), 0) << tol;
        const MeshFacts f = facts(mesh, stack);
        const double deficit = kPi * r * r - f.area;
        EXPECT_GT(deficit, -1e-9) << tol;  // the chords lie inside the disc
        EXPECT_LT(deficit, 2 * kPi * r * (tol + 10e-6)) << tol;
        EXPECT_LT(deficit, previous_deficit);
        previous_deficit = deficit;
        EXPECT_EQ(f.V - f.E + f.T, 1) << tol;
    }
    // One region with two holes: V - E + T = 1 - 2.
    TestSurface s = unit_plane();
    Trim trim;
    trim.region({trim.own(circle(0.5, 0.5, 0.45))});
    trim.hole({trim.own(circle(0.35, 0.5, 0.08, true))});
    trim.hole({trim.own(circle(0.65, 0.5, 0.08, true))});
    knotwork::detail::LocalStack stack;
    Mesh mesh;
    ASSERT_EQ(tessellate(s.get(), trim, 1e-3, mesh, stack), 0);
    const MeshFacts f = facts(mesh, stack);
    EXPECT_EQ(f.V - f.E + f.T, -1);
    EXPECT_NEAR(f.area, kPi * (0.45 * 0.45 - 2 * 0.08 * 0.08), 2 * kPi * 0.61 * 2e-3);
}

TEST_F(DriverTest, PublishedSizesAndRanges) {
    // A plane patch over [2, 5] x [-1, 1] in parameters, 4 x 3 in space.
    TestSurface s({{plain_point(0, 0, 0), plain_point(0, 3, 0)},
                   {plain_point(4, 0, 0), plain_point(4, 3, 0)}},
                  1, 1, {2, 2, 5, 5}, {-1, -1, 1, 1});
    Trim trim;
    trim.region({trim.own(circle(3.5, 0.0, 0.8))});
    knotwork::detail::LocalStack stack;
    Mesh mesh;
    ASSERT_EQ(tessellate(s.get(), trim, 1e-3, mesh, stack), 0);
    EXPECT_DOUBLE_EQ(TES_AREA, 12.0);
    EXPECT_DOUBLE_EQ(TES_LENU, 4.0);
    EXPECT_DOUBLE_EQ(TES_LENV, 3.0);
    EXPECT_EQ(TES_UMIN, 0.0);
    EXPECT_EQ(TES_VMIN, 0.0);
    EXPECT_DOUBLE_EQ(TES_UMAX, TES_LENU);
    EXPECT_DOUBLE_EQ(TES_VMAX, TES_LENV);
    double u0, u1, v0, v1;
    U_surpar(s.get(), &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 0.0);
    EXPECT_DOUBLE_EQ(u1, 4.0);
    EXPECT_EQ(v0, 0.0);
    EXPECT_DOUBLE_EQ(v1, 3.0);
    // The circle of radius 0.8 in parameters becomes an ellipse of semi-axes
    // 0.8 * 4/3 and 0.8 * 3/2 in the rescaled domain.
    const MeshFacts f = facts(mesh, stack);
    EXPECT_NEAR(f.area, kPi * 0.8 * 0.8 * 2.0, 0.02);

    // A loop of three polyline points fails in the loop stage: the surface
    // is unchanged and the new estimate published.
    TestSurface t({{plain_point(0, 0, 0), plain_point(0, 2, 0)},
                   {plain_point(1, 0, 0), plain_point(1, 2, 0)}},
                  1, 1, {2, 2, 5, 5}, {-1, -1, 1, 1});
    Trim bad;
    bad.region({bad.own(segment(3, 0, 4, 0.5)), bad.own(segment(4, 0.5, 3, 0))});
    Mesh m2;
    EXPECT_EQ(tessellate(t.get(), bad, 1e-3, m2, stack), 1);
    EXPECT_EQ(NERR.code, 19);
    EXPECT_STREQ(NERR.name, "N_TESSUR");
    U_surpar(t.get(), &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 2.0);
    EXPECT_EQ(u1, 5.0);
    EXPECT_DOUBLE_EQ(TES_AREA, 2.0);
    EXPECT_DOUBLE_EQ(TES_LENU, 1.0);
    EXPECT_DOUBLE_EQ(TES_LENV, 2.0);
}

TEST_F(DriverTest, ClosedSurfaceGetsSeamTwins) {
    // A cylinder: u around (rational quadratic full circle), v along z.
    const double c = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 9; ++i) {
        const double w = (i % 2 == 1) ? c : 1.0;
        rows.push_back({kwtest::weighted_point(xy[i][0], xy[i][1], 0, w),
                        kwtest::weighted_point(xy[i][0], xy[i][1], 2, w)});
    }
    TestSurface s(std::move(rows), 2, 1, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                  {0, 0, 1, 1});
    Trim trim;
    trim.region({trim.own(segment(0, 0, 1, 0)), trim.own(segment(1, 0, 1, 1)),
                 trim.own(segment(1, 1, 0, 1)), trim.own(segment(0, 1, 0, 0))});
    knotwork::detail::LocalStack stack;
    Mesh mesh;
    ASSERT_EQ(tessellate(s.get(), trim, 1e-2, mesh, stack), 0);
    const double eps = 1e-9 * TES_LENU;
    auto has_point = [&](double u, double v) {
        for (long k = 0; k <= mesh.N; ++k)
            if (std::fabs(mesh.u[k] - u) < eps && std::fabs(mesh.v[k] - v) < 1e-9) return true;
        return false;
    };
    long seam = 0;
    for (long k = 0; k <= mesh.N; ++k) {
        if (std::fabs(mesh.u[k]) < eps) {
            ++seam;
            EXPECT_TRUE(has_point(TES_LENU, mesh.v[k])) << mesh.v[k];
        }
        if (std::fabs(mesh.u[k] - TES_LENU) < eps) {
            EXPECT_TRUE(has_point(0.0, mesh.v[k]));
        }
    }
    EXPECT_GE(seam, 2);
}

TEST_F(DriverTest, Refusals) {
    knotwork::detail::LocalStack stack;
    Trim trim;
    trim.region({trim.own(circle(0.5, 0.5, 0.3))});
    {
        TestSurface point({{plain_point(1, 1, 1), plain_point(1, 1, 1)},
                           {plain_point(1, 1, 1), plain_point(1, 1, 1)}},
                          1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
        Mesh mesh;
        EXPECT_EQ(tessellate(point.get(), trim, 1e-3, mesh, stack), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "N_TESSUR");
    }
    // An empty u range: 11 with the overflow guard on and off.
    for (long off : {0L, 1L}) {
        TestSurface flat({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                          {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                         1, 1, {0.5, 0.5, 0.5, 0.5}, {0, 0, 1, 1});
        M_NoErrChk(off);
        Mesh mesh;
        EXPECT_EQ(tessellate(flat.get(), trim, 1e-3, mesh, stack), 1);
        M_NoErrChk(0);
        EXPECT_EQ(NERR.code, 11);
        EXPECT_STREQ(NERR.name, "N_TESSUR");
    }
    // Two regions: no final check, both meshed.
    TestSurface s = unit_plane();
    Trim two;
    two.region({two.own(circle(0.3, 0.5, 0.15))});
    two.region({two.own(circle(0.7, 0.5, 0.15))});
    Mesh mesh;
    ASSERT_EQ(tessellate(s.get(), two, 1e-3, mesh, stack), 0);
    EXPECT_NEAR(facts(mesh, stack).area, 2 * kPi * 0.15 * 0.15, 2 * 2 * kPi * 0.15 * 2e-3);
    // The second region's outer loop clockwise: 14.
    TestSurface s2 = unit_plane();
    Trim wrong;
    wrong.region({wrong.own(circle(0.3, 0.5, 0.15))});
    wrong.region({wrong.own(circle(0.7, 0.5, 0.15, true))});
    Mesh m3;
    EXPECT_EQ(tessellate(s2.get(), wrong, 1e-3, m3, stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_TESSUR");
}

TEST_F(DriverTest, EveryRefusedAllocationFailsCleanly) {
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        TestSurface s = unit_plane();
        Trim trim;
        trim.region({trim.own(circle(0.5, 0.5, 0.4))});
        trim.hole({trim.own(circle(0.5, 0.5, 0.1, true))});
        Mesh mesh;
        return tessellate(s.get(), trim, 2e-2, mesh, stack) == 1;
    });
}

}  // namespace
