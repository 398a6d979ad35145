// The tessellation driver: meshes of trimmed plane patches whose area and
// topology are known, the published sizes and ranges, seam twins on a
// closed surface, refusals and refused allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    for (bool hole : {false, true}) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 9; ++i) {
        const double w = (i % 2 == 1) ? c : 1.0;
        rows.push_back({kwtest::weighted_point(xy[i][0], xy[i][1], 0, w),
                        kwtest::weighted_point(xy[i][0], xy[i][1], 2, w)});
    }
    // (The tessellation rescales the knots in place: a fresh surface each time.)
    TestSurface s(std::move(rows), 2, 1, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                  {0, 0, 1, 1});
    Trim trim;
    trim.region({trim.own(segment(0, 0, 1, 0)), trim.own(segment(1, 0, 1, 1)),
                 trim.own(segment(1, 1, 0, 1)), trim.own(segment(0, 1, 0, 0))});
    // A clockwise hole along the seam u = 0: its corners on the seam need
    // twins on the side u = 1, where no loop passes.
    if (hole)
        trim.hole({trim.own(segment(0, 0.3, 0, 0.6)), trim.own(segment(0, 0.6, 0.2, 0.6)),
                   trim.own(segment(0.2, 0.6, 0.2, 0.3)), trim.own(segment(0.2, 0.3, 0, 0.3))});
    knotwork::detail::LocalStack stack;
    Mesh mesh;
    ASSERT_EQ(tessellate(s.get(), trim, 1e-2, mesh, stack), 0);
    const double eps = 1e-9 * TES_LENU;
    // The ends of the boundary edges on either side of the seam agree.
    // A boundary edge joins a point to the first or last entry of an open
    // run of its list (runs are parted by -1); each is seen from both ends.
    std::set<std::pair<long, long>> boundary;
    for (long k = 0; k <= mesh.N; ++k) {
        const long *L = mesh.lists[k];
        const long h = mesh.last[k];
        if (L[0] == -1) continue;
        for (long s0 = 0; s0 <= h;) {
            long e = s0;
            while (e < h && L[e + 1] != -1) ++e;
            if (L[s0] != L[e]) {
                boundary.insert({std::min(k, L[s0]), std::max(k, L[s0])});
                boundary.insert({std::min(k, L[e]), std::max(k, L[e])});
            }
            s0 = e + 2;
        }
    }
    std::vector<double> ends[2];
    for (const auto &[a, b] : boundary) {
        for (int side = 0; side < 2; ++side) {
            const double at = side * TES_LENU;
            if (std::fabs(mesh.u[a] - at) < eps && std::fabs(mesh.u[b] - at) < eps) {
                ends[side].push_back(mesh.v[a]);
                ends[side].push_back(mesh.v[b]);
            }
        }
    }
    // (An end shared by two edges counts once.)
    for (auto &e : ends) {
        std::sort(e.begin(), e.end());
        e.erase(std::unique(e.begin(), e.end()), e.end());
    }
    ASSERT_EQ(ends[0].size(), ends[1].size()) << hole;
    for (size_t k = 0; k < ends[0].size(); ++k) EXPECT_NEAR(ends[0][k], ends[1][k], 1e-12);
    if (hole) {
        // The hole's corners on the seam at v = 0.3 and 0.6 (of a domain of
        // TES_LENV).
        EXPECT_NE(std::find_if(ends[1].begin(), ends[1].end(),
                               [&](double y) { return std::fabs(y - 0.3 * TES_LENV) < 1e-9; }),
                  ends[1].end());
        EXPECT_NEAR(facts(mesh, stack).area, 0.94 * TES_LENU * TES_LENV, 1e-9 * TES_LENU * TES_LENV);
    }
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

// A bicubic over [0, 1]^2 with bumps: a surface of many boxes.
TestSurface bumpy() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 10; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 10; ++j) {
            const double x = i / 9.0, y = j / 9.0;
            row.push_back(plain_point(x, y, 0.1 * std::sin(2 * kPi * x) * std::cos(2 * kPi * y)));
        }
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 3, kwtest::clamped_uniform_knots(9, 3),
                       kwtest::clamped_uniform_knots(9, 3));
}

// A closed polygon as one degree-1 curve through the points.
std::unique_ptr<TestCurve> polyline(const std::vector<std::array<double, 2>> &p) {
    std::vector<ControlPoint> P;
    std::vector<double> U{0};
    for (size_t i = 0; i <= p.size(); ++i) {
        P.push_back({p[i % p.size()][0], p[i % p.size()][1], KW_ABSENT_Z, KW_ABSENT_W});
        U.push_back(static_cast<double>(i) / static_cast<double>(p.size()));
    }
    U.push_back(1);
    return std::make_unique<TestCurve>(std::move(P), 1, std::move(U));
}

std::vector<std::array<double, 2>> square(double a, double b, bool clockwise = false) {
    std::vector<std::array<double, 2>> p{{a, a}, {b, a}, {b, b}, {a, b}};
    if (clockwise) std::reverse(p.begin(), p.end());
    return p;
}

std::vector<std::array<double, 2>> ngon(long k, double r, bool clockwise = false) {
    std::vector<std::array<double, 2>> p;
    for (long i = 0; i < k; ++i) {
        const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(k) * (clockwise ? -1 : 1);
        p.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return p;
}

double ngon_area(long k, double r) { return 0.5 * static_cast<double>(k) * r * r * std::sin(2 * kPi / static_cast<double>(k)); }

// Regions inside holes of other regions (islands), in either order, and
// three nesting levels: every region is meshed, the area is exact.
TEST_F(DriverTest, IslandsInsideHolesAreKept) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::vector<std::array<double, 2>>,
                              std::vector<std::vector<std::array<double, 2>>>>>
            regions;
        double area;
    };
    const auto ring = [](double r0, double r1) {
        return std::make_pair(ngon(64, r0), std::vector<std::vector<std::array<double, 2>>>{ngon(64, r1, true)});
    };
    const std::vector<Case> cases = {
        {"holed square, then the island",
         {{square(0.1, 0.9), {square(0.3, 0.7, true)}}, {square(0.4, 0.6), {}}}, 0.52},
        {"the island, then the holed square",
         {{square(0.4, 0.6), {}}, {square(0.1, 0.9), {square(0.3, 0.7, true)}}}, 0.52},
        {"three nesting levels",
         {ring(0.45, 0.35), ring(0.3, 0.2), {ngon(64, 0.1), {}}},
         ngon_area(64, 0.45) - ngon_area(64, 0.35) + ngon_area(64, 0.3) - ngon_area(64, 0.2) +
             ngon_area(64, 0.1)},
        {"three nesting levels, the inmost first",
         {{ngon(64, 0.1), {}}, ring(0.3, 0.2), ring(0.45, 0.35)},
         ngon_area(64, 0.45) - ngon_area(64, 0.35) + ngon_area(64, 0.3) - ngon_area(64, 0.2) +
             ngon_area(64, 0.1)},
    };
    for (const Case &c : cases)
        for (double tol : {1e-2, 1e-3}) {
            TestSurface s = bumpy();
            Trim trim;
            for (const auto &[outer, holes] : c.regions) {
                trim.region({trim.own(polyline(outer))});
                for (const auto &h : holes) trim.hole({trim.own(polyline(h))});
            }
            knotwork::detail::LocalStack stack;
            Mesh mesh;
            ASSERT_EQ(tessellate(s.get(), trim, tol, mesh, stack), 0) << c.name << " " << tol;
            const MeshFacts f = facts(mesh, stack);
            EXPECT_NEAR(f.area / (TES_LENU * TES_LENV), c.area, 1e-9) << c.name << " " << tol;
            long holes = 0;
            for (const auto &r : c.regions) holes += static_cast<long>(r.second.size());
            EXPECT_EQ(f.V - f.E + f.T, static_cast<long>(c.regions.size()) - holes) << c.name;
        }
}

// Counts, the domain tolerance and the loops are checked before anything
// is allocated (the first heap request refused).
TEST_F(DriverTest, ArgumentsAreRefusedBeforeAnyAllocation) {
    struct Case {
        const char *name;
        long R_shift;      // added to R
        long hole_last;    // holeLast[0]
        double t;
        double scale;      // of the surface's knot range
        double bad;        // a loop vertex coordinate (0: none)
        long code;
    };
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<Case> cases = {
        {"R = -1", -1, -1, 1e-6, 1, 0, 14},
        {"holeLast = -2", 0, -2, 1e-6, 1, 0, 14},
        {"t not a number", 0, -1, nan, 1, 0, 19},
        {"t infinite", 0, -1, inf, 1, 0, 19},
        {"t = 0", 0, -1, 0.0, 1, 0, 19},
        {"t negative", 0, -1, -1e-6, 1, 0, 19},
        {"t = 0.2", 0, -1, 0.2, 1, 0, 19},
        {"t = 0.03", 0, -1, 0.03, 1, 0, 19},
        {"t = 2e-3", 0, -1, 2e-3, 1, 0, 19},
        {"t = 1e-6 on a range of 3e-5", 0, -1, 1e-6, 3e-5, 0, 19},
        {"a loop vertex not a number", 0, -1, 1e-6, 1, nan, 14},
        {"a loop vertex infinite", 0, -1, 1e-6, 1, inf, 14},
        {"an outer loop beyond the domain", 0, -1, 1e-6, 1, 1.5, 14},
    };
    for (const Case &c : cases) {
        const double k = c.scale;
        TestSurface s({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                       {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                      1, 1, {0, 0, k, k}, {0, 0, k, k});
        auto sq = square(0.2 * k, 0.8 * k);
        if (c.bad != 0) sq[2][0] = c.bad;
        Trim trim;
        trim.region({trim.own(polyline(sq))});
        trim.prepare();
        std::vector<long> hole_last{c.hole_last};
        knotwork::detail::LocalStack stack;
        Mesh mesh;
        knotwork::detail::set_heap_failure(1);
        const short status = N_tessur(s.get(), trim.outer_p.data(), trim.holes_p.data(), c.R_shift,
                                      trim.outer_last.data(), hole_last.data(),
                                      trim.curve_last_p.data(), 1e-3, 1e-3, c.t, &mesh.u, &mesh.v,
                                      &mesh.N, &mesh.lists, &mesh.last, stack);
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_EQ(NERR.code, c.code) << c.name;
        EXPECT_STREQ(NERR.name, "N_TESSUR") << c.name;
    }
    // The largest t allowed meshes the square.
    TestSurface s = bumpy();
    Trim trim;
    trim.region({trim.own(polyline(square(0.2, 0.8)))});
    knotwork::detail::LocalStack stack;
    Mesh mesh;
    ASSERT_EQ(tessellate(s.get(), trim, 1e-3, mesh, stack, 1e-3), 0);
    // Loop points move by up to t onto nearby grid points.
    EXPECT_NEAR(facts(mesh, stack).area / (TES_LENU * TES_LENV), 0.36, 2.4 * 1e-3);
}

// A loop that does not close runs straight across its gap: three sides of
// a square give the square, for an outer loop and for a hole.
TEST_F(DriverTest, OpenLoopsAreClosedByAStraightSegment) {
    for (bool hole : {false, true}) {
        TestSurface s = bumpy();
        Trim trim;
        if (hole) {
            trim.region({trim.own(polyline(square(0.1, 0.9)))});
            trim.hole({trim.own(segment(0.3, 0.3, 0.3, 0.7)), trim.own(segment(0.3, 0.7, 0.7, 0.7)),
                       trim.own(segment(0.7, 0.7, 0.7, 0.3))});
        } else {
            trim.region({trim.own(segment(0.2, 0.2, 0.8, 0.2)), trim.own(segment(0.8, 0.2, 0.8, 0.8)),
                         trim.own(segment(0.8, 0.8, 0.2, 0.8))});
        }
        knotwork::detail::LocalStack stack;
        Mesh mesh;
        ASSERT_EQ(tessellate(s.get(), trim, 1e-3, mesh, stack), 0) << hole;
        EXPECT_NEAR(facts(mesh, stack).area / (TES_LENU * TES_LENV), hole ? 0.64 - 0.16 : 0.36, 1e-9)
            << hole;
    }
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
