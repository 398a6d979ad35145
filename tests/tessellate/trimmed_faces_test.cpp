// Trimmed faces that a host meets: stars of many vertices and narrow
// spikes, loops that touch one another or the domain border, slivers, and
// seeded random star-shaped loops with holes, on a plane, a wavy bicubic, a
// rational cylinder and a sphere patch. Every mesh is checked against
// independent facts: each triangle found from all three of its points,
// counter-clockwise, each interior edge in two triangles and each boundary
// edge on a loop, V - E + T = 1 - holes, centroids inside the trimmed
// region, and the distance of centroids and edge midpoints from the surface
// (the sphere's radius, the cylinder's radius, the plane, or a projection of
// the test's own) within the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "knotwork.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/face_surfaces.h"
#include "support/random_faces.h"
#include "support/trim_loops.h"

namespace {

using kwtest::TestCurve;
using kwtest::TestSurface;
using kwtest::UV;

const double kPi = std::acos(-1.0);

// ---------------------------------------------------------------- surfaces

using Kind = kwtest::FaceKind;

std::unique_ptr<TestSurface> make_surface(Kind kind) {
    return std::unique_ptr<TestSurface>(new TestSurface(kwtest::face_surface(kind)));
}

Point eval(Surface *s, double u, double v) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_surevn(s, u, v, 1, 1, &P), 0);
    return P;
}

double norm(const Point &p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
Point sub(const Point &a, const Point &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The distance of X from the surface: from the defining formula where there
// is one, else by Gauss-Newton steps on central differences from (u, v).
double surface_distance(Kind kind, Surface *s, const Point &X, double u, double v, double u1,
                        double v1) {
    switch (kind) {
        case Kind::Plane: return std::fabs(X.z);
        case Kind::Cylinder: return std::fabs(std::hypot(X.x, X.y) - 1.0);
        case Kind::Sphere:
        case Kind::Band:
        case Kind::Hemisphere: return std::fabs(norm(X) - 1.0);
        case Kind::Wavy: break;
    }
    const double h = 1e-6 * std::max(u1, v1);
    for (int it = 0; it < 6; ++it) {
        const double uc = std::clamp(u, h, u1 - h), vc = std::clamp(v, h, v1 - h);
        const Point S = eval(s, uc, vc);
        const Point a = eval(s, uc + h, vc), b = eval(s, uc - h, vc);
        const Point c = eval(s, uc, vc + h), d = eval(s, uc, vc - h);
        const Point Su{(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)};
        const Point Sv{(c.x - d.x) / (2 * h), (c.y - d.y) / (2 * h), (c.z - d.z) / (2 * h)};
        const Point r = sub(X, S);
        const double A = Su.x * Su.x + Su.y * Su.y + Su.z * Su.z;
        const double B = Su.x * Sv.x + Su.y * Sv.y + Su.z * Sv.z;
        const double C = Sv.x * Sv.x + Sv.y * Sv.y + Sv.z * Sv.z;
        const double p = Su.x * r.x + Su.y * r.y + Su.z * r.z;
        const double q = Sv.x * r.x + Sv.y * r.y + Sv.z * r.z;
        const double det = A * C - B * B;
        const double du = (C * p - B * q) / det, dv = (A * q - B * p) / det;
        u = std::clamp(uc + du, 0.0, u1);
        v = std::clamp(vc + dv, 0.0, v1);
        if (std::fabs(du) + std::fabs(dv) < 1e-10 * std::max(u1, v1)) break;
    }
    return norm(sub(X, eval(s, u, v)));
}

// ------------------------------------------------------------------- loops

// A trim loop in the entry domain [0, 1]^2: a closed polygon (exact, as a
// degree-1 curve) or a circle (a rational quadratic; the chords cut inside).
struct Loop {
    std::vector<UV> pts;  // polygon vertices, no closing repeat
    bool circle = false;
    double cu = 0, cv = 0, r = 0;
    bool clockwise = false;
};

Loop polygon(std::vector<UV> pts) {
    Loop l;
    l.pts = std::move(pts);
    return l;
}

Loop circle(double cu, double cv, double r, bool clockwise) {
    Loop l;
    l.circle = true;
    l.cu = cu, l.cv = cv, l.r = r, l.clockwise = clockwise;
    for (int k = 0; k < 512; ++k) {
        const double a = 2 * kPi * k / 512 * (clockwise ? -1 : 1);
        l.pts.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
    }
    return l;
}

std::vector<UV> reversed(std::vector<UV> p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// The star about (cu, cv): k vertices alternating radius r0 (even) and r1
// (odd) at angles 2 pi i / k + phase, counter-clockwise.
std::vector<UV> star(long k, double cu, double cv, double r0, double r1, double phase) {
    std::vector<UV> p;
    for (long i = 0; i < k; ++i) {
        const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(k) + phase;
        const double r = (i % 2 == 0) ? r0 : r1;
        p.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
    }
    return p;
}

std::vector<UV> regular(long k, double cu, double cv, double r, bool clockwise) {
    std::vector<UV> p;
    for (long i = 0; i < k; ++i) {
        const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(k);
        p.push_back({cu + r * std::cos(a), cv + (clockwise ? -1 : 1) * r * std::sin(a)});
    }
    return p;
}

std::unique_ptr<TestCurve> loop_curve(const Loop &l) {
    if (l.circle)
        return std::make_unique<TestCurve>(kwtest::planar_circle_points(l.cu, l.cv, l.r, l.clockwise),
                                           2, kwtest::quarter_circle_knots());
    std::vector<ControlPoint> P;
    std::vector<double> U{0};
    const size_t k = l.pts.size();
    for (size_t i = 0; i <= k; ++i) {
        const UV &q = l.pts[i % k];
        P.push_back({q[0], q[1], KW_ABSENT_Z, KW_ABSENT_W});
        U.push_back(static_cast<double>(i) / static_cast<double>(k));
    }
    U.push_back(1);
    return std::make_unique<TestCurve>(std::move(P), 1, std::move(U));
}

double segment_distance(const UV &p, const UV &a, const UV &b) {
    return kwtest::point_segment_distance(p, a, b);
}

// Distance from p to the loop's true boundary.
double loop_distance(const Loop &l, const UV &p) {
    if (l.circle) return std::fabs(std::hypot(p[0] - l.cu, p[1] - l.cv) - l.r);
    double d = 1e300;
    for (size_t i = 0; i < l.pts.size(); ++i)
        d = std::min(d, segment_distance(p, l.pts[i], l.pts[(i + 1) % l.pts.size()]));
    return d;
}

bool inside(const Loop &l, const UV &p) {
    if (l.circle) return std::hypot(p[0] - l.cu, p[1] - l.cv) < l.r;
    return kwtest::winding_number(l.pts, p[0], p[1]) != 0;
}

// ------------------------------------------------------------------ a face

struct Face {
    std::string name;
    Kind kind;
    double tol;
    Loop outer;
    std::vector<Loop> holes;
};

struct Outcome {
    short status = -1;
    long code = 0;
    std::string reporter;
    long triangles = 0;
    double deviation = 0;  // largest distance from the surface
    bool valid = false;    // status 0 and every check of the mesh met
};

// The exact area of a loop in the entry domain (positive).
double loop_area(const Loop &l) {
    if (l.circle) return kPi * l.r * l.r;
    return std::fabs(kwtest::shoelace(l.pts));
}

double loop_length(const Loop &l) {
    if (l.circle) return 2 * kPi * l.r;
    double s = 0;
    for (size_t i = 0; i < l.pts.size(); ++i) {
        const UV &a = l.pts[i], &b = l.pts[(i + 1) % l.pts.size()];
        s += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    return s;
}

// Meshes the face and checks the mesh; failures name the face.
// check_boundary: the boundary edges on the loops and the centroids inside
// the region, both quadratic in the loop size.
Outcome mesh_and_check(const Face &f, bool check_deviation = true, bool check_boundary = true) {
    Outcome out;
    E_clrerr();
    auto surface = make_surface(f.kind);
    Surface *s = surface->get();
    auto outer_curve = loop_curve(f.outer);
    std::vector<std::unique_ptr<TestCurve>> hole_curves;
    std::vector<std::vector<Curve *>> hole_loops;
    for (const Loop &h : f.holes) {
        hole_curves.push_back(loop_curve(h));
        hole_loops.push_back({hole_curves.back()->get()});
    }
    Curve *outer_loop[] = {outer_curve->get()};
    Curve **outer_regions[] = {outer_loop};
    std::vector<Curve **> hole_ptrs;
    for (auto &h : hole_loops) hole_ptrs.push_back(h.data());
    hole_ptrs.push_back(nullptr);
    Curve ***hole_regions[] = {hole_ptrs.data()};
    long outer_last[] = {0};
    long hole_last[] = {static_cast<long>(f.holes.size()) - 1};
    std::vector<long> curves(f.holes.size() + 1, 0);
    long *curve_last[] = {curves.data()};

    knotwork::detail::LocalStack stack;
    double *u = nullptr, *v = nullptr;
    long N = -1, **lists = nullptr, *last = nullptr;
    out.status = N_tessur(s, outer_regions, hole_regions, 0, outer_last, hole_last, curve_last,
                          f.tol, f.tol, 1e-6, &u, &v, &N, &lists, &last, stack);
    out.code = NERR.code;
    out.reporter = NERR.name;
    if (out.status != 0) return out;
    const double su = TES_LENU, sv = TES_LENV;  // entry domain [0, 1]^2
    const double tp = 1e-6 * std::max(su, sv);
    auto entry = [&](long k) { return UV{u[k] / su, v[k] / sv}; };
    // The chords of a circular loop lie within the chord tolerance of the
    // curve on the surface; these surfaces stretch the domain by at least
    // 0.7, so a chord's midpoint lies within 1.5 tol of the circle, and a
    // piece of a chord (cut at a box side) no farther.
    const double sagitta = 1.5 * f.tol;

    // Triangles, each read from the list of every one of its points.
    std::map<std::array<long, 3>, int> seen;
    for (long p = 0; p <= N; ++p) {
        if (lists[p][0] == -1) continue;
        for (long k = 0; k < last[p]; ++k) {
            if (lists[p][k] < 0 || lists[p][k + 1] < 0) continue;
            std::array<long, 3> t{p, lists[p][k], lists[p][k + 1]};
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            ++seen[t];
        }
    }
    // The boxes of the holes: a point farther than g from a box is farther
    // than g from its hole, and not inside it.
    std::vector<std::array<double, 4>> hole_box;
    for (const Loop &h : f.holes) {
        std::array<double, 4> b{1e300, -1e300, 1e300, -1e300};
        for (const UV &p : h.pts)
            b = {std::min(b[0], p[0]), std::max(b[1], p[0]), std::min(b[2], p[1]),
                 std::max(b[3], p[1])};
        hole_box.push_back(b);
    }
    auto box_gap = [&](size_t h, const UV &p) {
        const std::array<double, 4> &b = hole_box[h];
        return std::max({b[0] - p[0], p[0] - b[1], b[2] - p[1], p[1] - b[3], 0.0});
    };
    std::map<std::pair<long, long>, int> directed;
    long bad_count = 0, bad_orientation = 0;
    for (const auto &[t, c] : seen) {
        bad_count += c != 3;
        const double a = (u[t[1]] - u[t[0]]) * (v[t[2]] - v[t[0]]) -
                         (v[t[1]] - v[t[0]]) * (u[t[2]] - u[t[0]]);
        bad_orientation += !(a > 0);
        for (int e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
    }
    EXPECT_EQ(bad_count, 0) << f.name << ": triangles missing from a point's list";
    EXPECT_EQ(bad_orientation, 0) << f.name << ": triangles not counter-clockwise";
    bool valid = bad_count == 0 && bad_orientation == 0;
    out.triangles = static_cast<long>(seen.size());

    // Edges: a directed edge once; an edge without its reverse on a loop.
    long repeated = 0, stray = 0, E = 0;
    for (const auto &[e, c] : directed) {
        repeated += c != 1;
        const bool twin = directed.count({e.second, e.first}) != 0;
        E += twin ? (e.first < e.second) : 1;
        if (twin || !check_boundary) continue;
        const UV a = entry(e.first), b = entry(e.second);
        const UV m{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])};
        double d = loop_distance(f.outer, m);
        double allowed = 60 * tp + (f.outer.circle ? sagitta : 0.0);
        for (size_t hi = 0; hi < f.holes.size(); ++hi) {
            const Loop &h = f.holes[hi];
            if (box_gap(hi, m) > d) continue;
            const double dh = loop_distance(h, m);
            if (dh < d) {
                d = dh;
                allowed = 60 * tp + (h.circle ? sagitta : 0.0);
            }
        }
        stray += d > allowed;
    }
    EXPECT_EQ(repeated, 0) << f.name << ": a directed edge in two triangles";
    EXPECT_EQ(stray, 0) << f.name << ": a boundary edge off the loops";
    valid = valid && repeated == 0 && stray == 0;

    long V = 0;
    for (long p = 0; p <= N; ++p) V += lists[p][0] != -1;
    EXPECT_EQ(V - E + out.triangles, 1 - static_cast<long>(f.holes.size())) << f.name;
    valid = valid && V - E + out.triangles == 1 - static_cast<long>(f.holes.size());

    // No two live points at one position.
    std::vector<std::pair<double, double>> live;
    for (long p = 0; p <= N; ++p)
        if (lists[p][0] != -1) live.push_back({u[p], v[p]});
    std::sort(live.begin(), live.end());
    const long twins = static_cast<long>(live.size()) -
                       static_cast<long>(std::unique(live.begin(), live.end()) - live.begin());
    EXPECT_EQ(twins, 0) << f.name << ": two live points at one position";
    valid = valid && twins == 0;

    // The area against the region's exact area: chords of a circle cut
    // within the sagitta of it, polygon vertices move by a few t'.
    double mesh_area = 0.0;
    for (const auto &[t, c] : seen) {
        const UV a = entry(t[0]), b = entry(t[1]), q = entry(t[2]);
        mesh_area += 0.5 * ((b[0] - a[0]) * (q[1] - a[1]) - (b[1] - a[1]) * (q[0] - a[0]));
    }
    double exact = loop_area(f.outer), slack = loop_length(f.outer) *
                                                   ((f.outer.circle ? sagitta : 0.0) + 10 * tp);
    for (const Loop &h : f.holes) {
        exact -= loop_area(h);
        slack += loop_length(h) * ((h.circle ? sagitta : 0.0) + 10 * tp);
    }
    EXPECT_NEAR(mesh_area, exact, slack) << f.name << ": the mesh area";
    valid = valid && std::fabs(mesh_area - exact) <= slack;

    // Centroids inside the region (within the sagitta of a circular loop).
    long outside = 0;
    for (const auto &[t, c] : seen) {
        if (!check_boundary) break;
        UV g{0, 0};
        for (int e = 0; e < 3; ++e) {
            const UV a = entry(t[e]);
            g[0] += a[0] / 3, g[1] += a[1] / 3;
        }
        bool ok = inside(f.outer, g) || loop_distance(f.outer, g) < 60 * tp;
        for (size_t hi = 0; hi < f.holes.size(); ++hi) {
            const Loop &h = f.holes[hi];
            if (box_gap(hi, g) > 0.0) continue;
            if (inside(h, g))
                ok = ok && loop_distance(h, g) < (h.circle ? sagitta : 0.0) + 60 * tp;
        }
        outside += !ok;
    }
    EXPECT_EQ(outside, 0) << f.name << ": centroids outside the trimmed region";
    valid = valid && outside == 0;

    // Distance of centroids and edge midpoints from the surface.
    if (check_deviation) {
        for (const auto &[t, c] : seen) {
            const Point P[3] = {eval(s, u[t[0]], v[t[0]]), eval(s, u[t[1]], v[t[1]]),
                                eval(s, u[t[2]], v[t[2]])};
            const Point g{(P[0].x + P[1].x + P[2].x) / 3, (P[0].y + P[1].y + P[2].y) / 3,
                          (P[0].z + P[1].z + P[2].z) / 3};
            out.deviation = std::max(
                out.deviation, surface_distance(f.kind, s, g, (u[t[0]] + u[t[1]] + u[t[2]]) / 3,
                                                (v[t[0]] + v[t[1]] + v[t[2]]) / 3, su, sv));
            for (int e = 0; e < 3; ++e) {
                const int e2 = (e + 1) % 3;
                const Point m{0.5 * (P[e].x + P[e2].x), 0.5 * (P[e].y + P[e2].y),
                              0.5 * (P[e].z + P[e2].z)};
                out.deviation = std::max(
                    out.deviation, surface_distance(f.kind, s, m, 0.5 * (u[t[e]] + u[t[e2]]),
                                                    0.5 * (v[t[e]] + v[t[e2]]), su, sv));
            }
        }
        EXPECT_LE(out.deviation, f.tol) << f.name;
        valid = valid && out.deviation <= f.tol;
    }
    out.valid = valid;
    return out;
}

void expect_meshes(const Face &f, bool deviation = true, bool boundary = true) {
    const Outcome o = mesh_and_check(f, deviation, boundary);
    EXPECT_EQ(o.status, 0) << f.name << ": error " << o.code << " " << o.reporter;
}

const char *kind_name(Kind k) {
    switch (k) {
        case Kind::Plane: return "plane";
        case Kind::Wavy: return "wavy";
        case Kind::Cylinder: return "cylinder";
        case Kind::Band: return "sphere band";
        case Kind::Hemisphere: return "hemisphere";
        default: return "sphere";
    }
}

// ------------------------------------------------------------------- tests

// Stars about (0.5, 0.5) whose k vertices alternate radius 0.2 and 0.42:
// k narrow spikes, many crossing each box side.
void expect_star_meshes(Kind kind, long k, double tol) {
    expect_meshes({std::string(kind_name(kind)) + " star " + std::to_string(k), kind, tol,
                   polygon(star(k, 0.5, 0.5, 0.2, 0.42, 0.3)), {}});
}

TEST(TrimmedFaces, StarsOfManyVerticesAndNarrowSpikes) {
    for (long k : {100L, 200L, 300L}) {
        expect_star_meshes(Kind::Plane, k, 1e-3);
        expect_star_meshes(Kind::Wavy, k, 1e-2);
    }
    expect_star_meshes(Kind::Wavy, 100, 1e-3);
}

TEST(TrimmedFaces, FourHundredVertexStarsAtTheFinerTolerance) {
    expect_star_meshes(Kind::Plane, 400, 1e-3);
    expect_star_meshes(Kind::Wavy, 400, 1e-3);
}

TEST(TrimmedFaces, LoopsThatTouch) {
    const Loop domain = polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (double tol : {1e-2, 1e-3})
        expect_meshes({"hole tangent to u = 0 at " + std::to_string(tol), Kind::Wavy, tol, domain,
                       {polygon(regular(64, 0.2, 0.5, 0.2, true))}});
    for (double tol : {1e-2, 1e-3}) {
        expect_meshes({"two holes touching at " + std::to_string(tol), Kind::Wavy, tol,
                       circle(0.5, 0.5, 0.45, false),
                       {circle(0.4, 0.5, 0.1, true), circle(0.6, 0.5, 0.1, true)}});
        expect_meshes({"hole tangent inside the outer circle at " + std::to_string(tol),
                       Kind::Wavy, tol, circle(0.5, 0.5, 0.45, false),
                       {circle(0.8, 0.5, 0.15, true)}});
    }
    // Polygonal holes sharing a vertex with each other and with the outer
    // loop, on the plane.
    expect_meshes({"polygons touching", Kind::Plane, 1e-3,
                   polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                   {polygon(reversed({{0.3, 0.3}, {0.5, 0.3}, {0.5, 0.5}, {0.3, 0.5}})),
                    polygon(reversed({{0.5, 0.5}, {0.7, 0.5}, {0.7, 0.7}, {0.5, 0.7}})),
                    polygon(reversed({{0.7, 0.1}, {0.8, 0.2}, {0.6, 0.2}}))}});
}

TEST(TrimmedFaces, SliversAndLoopsAlongTheBorder) {
    for (Kind kind : {Kind::Plane, Kind::Wavy, Kind::Cylinder, Kind::Sphere}) {
        const std::string k = kind_name(kind);
        const double tol = (kind == Kind::Plane) ? 1e-3 : 1e-2;
        // A strip 4e-4 wide, narrower than the tolerance, and a spike.
        expect_meshes({k + " sliver", kind, tol,
                       polygon({{0.2, 0.5}, {0.8, 0.5}, {0.8, 0.5004}, {0.2, 0.5004}}), {}});
        expect_meshes({k + " spike", kind, tol,
                       polygon({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.1003}, {0.5, 0.9}}), {}});
        // The whole domain with a hole; a loop running along three sides.
        expect_meshes({k + " whole domain", kind, tol, polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
                       {circle(0.5, 0.5, 0.2, true)}});
        expect_meshes({k + " along the border", kind, tol,
                       polygon({{0, 0}, {0.6, 0}, {0.6, 0.4}, {0.3, 1}, {0, 1}}),
                       {polygon(regular(7, 0.25, 0.4, 0.15, true))}});
        // A disc with a hole near its rim.
        expect_meshes({k + " disc", kind, tol, circle(0.5, 0.5, 0.45, false),
                       {circle(0.58, 0.45, 0.15, true)}});
    }
}

// A seeded random face: a star-shaped outer loop and up to two holes inside
// it, each drawn again (a few times, then the whole face) until it lies
// clear inside.
Face random_face(std::mt19937 &g, const std::string &name, Kind kind, double tol) {
    const kwtest::RandomFace r = kwtest::random_face(g);
    Face f{name, kind, tol, polygon(r.outer), {}};
    for (const std::vector<UV> &h : r.holes) f.holes.push_back(polygon(h));
    return f;
}

TEST(TrimmedFaces, RandomStarShapedLoopsWithHoles) {
    std::mt19937 g(20261228);
    const Kind kinds[] = {Kind::Plane, Kind::Wavy, Kind::Cylinder, Kind::Sphere};
    for (int trial = 0; trial < 16; ++trial) {
        const Kind kind = kinds[trial % 4];
        expect_meshes(random_face(g, "random " + std::to_string(trial) + " on the " +
                                         kind_name(kind),
                                  kind, (kind == Kind::Plane) ? 1e-3 : 1e-2));
    }
}

// Meshes face `wanted` of the seeded generator on the wavy bicubic at the
// finer tolerance (the faces of the long run below).
void expect_seeded_face_meshes(unsigned seed, int wanted) {
    std::mt19937 g(seed);
    for (int trial = 0; trial <= wanted; ++trial) {
        const Face f = random_face(
            g, "wavy random " + std::to_string(trial) + " of seed " + std::to_string(seed),
            Kind::Wavy, 1e-3);
        if (trial == wanted) expect_meshes(f);
    }
}

// In trial 5 a loop segment passes just outside a box corner (it meets the
// bottom side's line within the tolerance beyond the corner and enters
// through the left side 2.8 tolerances above it); in trial 103 the loop
// cuts a triangle with legs of 1.3 and 1.4 tolerances off a box corner, the
// corner within the tolerance of the cut.
TEST(TrimmedFaces, SeededFacesWithLoopsByBoxCorners) {
    expect_seeded_face_meshes(91300u, 5);
    expect_seeded_face_meshes(91300u, 103);
}

// A notch of the loop crosses a shared box side twice, less than the
// tolerance apart.
TEST(TrimmedFaces, SeededFacesWithNotchesAcrossSharedSides) {
    expect_seeded_face_meshes(2u, 107);
    expect_seeded_face_meshes(3u, 144);
}

// The long run of the seeded generator: 300 faces on the wavy bicubic at
// the finer tolerance (minutes in a sanitizer build; run by hand with
// --gtest_also_run_disabled_tests, KW_SEED=s for another seed, KW_TRIAL=k for
// trial k alone). Each failure names its trial.
TEST(TrimmedFaces, DISABLED_ThreeHundredRandomFacesOnTheWavySurface) {
    const char *seed = std::getenv("KW_SEED");
    std::mt19937 g(seed ? static_cast<unsigned>(std::atol(seed)) : 91300u);
    const char *only = std::getenv("KW_TRIAL");
    long failed = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Face f = random_face(g, "wavy random " + std::to_string(trial), Kind::Wavy, 1e-3);
        if (only && std::atoi(only) != trial) continue;
        const Outcome o = mesh_and_check(f);
        if (o.status != 0) {
            ++failed;
            ADD_FAILURE() << f.name << " (" << f.outer.pts.size() << " vertices, "
                          << f.holes.size() << " holes): error " << o.code << " " << o.reporter;
        }
    }
    EXPECT_EQ(failed, 0);
}

// Faces that still fail (run by hand with --gtest_also_run_disabled_tests):
// a hole tangent to the outer circle from inside, whose chords cross the
// outer loop's chords next to the touching point, and a 30,000-gon, one of
// whose vertices lies within t of a box side.
// A hole internally tangent to the outer loop: next to the touching point
// the hole's short chords run outside the outer loop's longer ones unless
// the outer loop is refined there. Touching at the loops' first points and
// between vertices, on three surfaces at two tolerances.
TEST(TrimmedFaces, TangentHoles) {
    for (double tol : {1e-2, 1e-3}) {
        const std::string at = " at " + std::to_string(tol);
        expect_meshes({"hole r 0.2 tangent to r 0.4" + at, Kind::Wavy, tol,
                       circle(0.5, 0.5, 0.4, false), {circle(0.7, 0.5, 0.2, true)}});
        expect_meshes({"hole r 0.15 tangent to r 0.45" + at, Kind::Wavy, tol,
                       circle(0.5, 0.5, 0.45, false), {circle(0.8, 0.5, 0.15, true)}});
        expect_meshes({"hole r 0.2 tangent to r 0.4 at angle 1" + at, Kind::Plane, tol,
                       circle(0.5, 0.5, 0.4, false),
                       {circle(0.5 + 0.2 * std::cos(1.0), 0.5 + 0.2 * std::sin(1.0), 0.2, true)}});
        expect_meshes({"hole r 0.1 tangent to r 0.4" + at, Kind::Band, tol,
                       circle(0.5, 0.5, 0.4, false), {circle(0.8, 0.5, 0.1, true)}});
    }
}

// The circle as a 30,000-gon at 1e-3, and its mirror image in u (the loop
// reversed to stay counter-clockwise): a vertex lies 8e-7 inside a box side
// just after the loop enters the box, closer to the side than the domain
// tolerance, and is listed on the side as a touching node; the trace goes
// on along the loop through it. The checks linear in the mesh size here;
// all of them in the disabled long run.
std::vector<UV> thirty_thousand_gon(bool mirrored) {
    std::vector<UV> pts = star(30000, 0.5, 0.5, 0.3, 0.3, 0.1);
    if (!mirrored) return pts;
    for (UV &p : pts) p[0] = 1.0 - p[0];
    return reversed(pts);
}

TEST(TrimmedFaces, ThirtyThousandGon) {
    for (bool mirrored : {false, true})
        expect_meshes({mirrored ? "30000-gon mirrored" : "30000-gon", Kind::Wavy, 1e-3,
                       polygon(thirty_thousand_gon(mirrored)), {}},
                      false, false);
}

// A hole of radius r internally tangent to the circle of radius 0.4 about
// (0.5, 0.5) at the given angle (at 0 the two loops' first points
// coincide).
Face tangent_hole_face(Kind k, double tol, double r, double angle) {
    const double cu = 0.5 + (0.4 - r) * std::cos(angle);
    const double cv = 0.5 + (0.4 - r) * std::sin(angle);
    return {std::string(kind_name(k)) + " tol " + std::to_string(tol) + " r " +
                std::to_string(r) + " at angle " + std::to_string(angle),
            k, tol, circle(0.5, 0.5, 0.4, false), {circle(cu, cv, r, true)}};
}

// Hole a of radius ra tangent to the outer circle at `angle`, hole b of
// radius rb tangent to a at the angle `turn` about a's centre; b must lie
// inside the outer circle.
Face touching_pair_face(Kind k, double tol, double ra, double rb, double angle, double turn) {
    const double au = 0.5 + (0.4 - ra) * std::cos(angle);
    const double av = 0.5 + (0.4 - ra) * std::sin(angle);
    const double bu = au + (ra + rb) * std::cos(turn), bv = av + (ra + rb) * std::sin(turn);
    return {std::string(kind_name(k)) + " tol " + std::to_string(tol) + " holes r " +
                std::to_string(ra) + " and " + std::to_string(rb) + " touching at " +
                std::to_string(angle) + ", " + std::to_string(turn),
            k, tol, circle(0.5, 0.5, 0.4, false),
            {circle(au, av, ra, true), circle(bu, bv, rb, true)}};
}

// A ring narrower than the tolerance: the hole's rim `gap` inside the outer
// circle at its nearest, its centre `off` from the outer one towards `angle`.
Face thin_ring_face(Kind k, double tol, double gap, double off, double angle) {
    return {std::string(kind_name(k)) + " tol " + std::to_string(tol) + " ring gap " +
                std::to_string(gap) + " off " + std::to_string(off) + " at " +
                std::to_string(angle),
            k, tol, circle(0.5, 0.5, 0.4, false),
            {circle(0.5 + off * std::cos(angle), 0.5 + off * std::sin(angle), 0.4 - off - gap,
                    true)}};
}

// Meshes the faces; each one must give a valid mesh. Returns the failures.
long count_failures(const std::vector<Face> &faces) {
    long failed = 0;
    for (const Face &f : faces) {
        const Outcome o = mesh_and_check(f);
        if (o.status != 0 || !o.valid) {
            ++failed;
            ADD_FAILURE() << f.name << ": status " << o.status << " error " << o.code << " "
                          << o.reporter;
        }
    }
    return failed;
}

// Tangent holes whose loops stayed within their chord sagittas of each
// other after the refinement: the hole's chords crossing the outer loop's
// between vertices (r 0.3 at 0 on the wavy surface and the band, r 0.1 at
// pi on the plane), and loops within the tolerance over a long arc (r 0.39,
// 0.01 inside the outer circle).
TEST(TrimmedFaces, TangentHolesTouchingBetweenVerticesOrAlongAnArc) {
    EXPECT_EQ(count_failures({tangent_hole_face(Kind::Wavy, 1e-2, 0.3, 0.0),
                              tangent_hole_face(Kind::Band, 1e-2, 0.3, 1.0),
                              tangent_hole_face(Kind::Plane, 1e-3, 0.1, kPi),
                              tangent_hole_face(Kind::Plane, 1e-2, 0.39, 2.0),
                              tangent_hole_face(Kind::Wavy, 1e-2, 0.39, 1.0)}),
              0);
}

// Two holes touching each other, one of them tangent to the outer circle;
// rings narrower than the tolerance, concentric and off centre.
TEST(TrimmedFaces, TouchingHolePairsAndRingsNarrowerThanTheTolerance) {
    EXPECT_EQ(count_failures({touching_pair_face(Kind::Plane, 1e-2, 0.2, 0.1, 0.5, 0.5 + kPi),
                              touching_pair_face(Kind::Band, 1e-3, 0.15, 0.08, 2.0, 1.5 + kPi),
                              thin_ring_face(Kind::Wavy, 1e-2, 5e-3, 0.0, 0.0),
                              thin_ring_face(Kind::Hemisphere, 1e-2, 1e-2, 0.03, 1.0),
                              thin_ring_face(Kind::Cylinder, 1e-3, 1e-3, 0.02, 4.0)}),
              0);
}

// Holes of radius 0.1 to 0.39 internally tangent to a circle of radius 0.4
// at four places on three surfaces at three tolerances; a long run that
// counts the failures.
TEST(TrimmedFaces, DISABLED_TangentHolesAtManyPlaces) {
    std::vector<Face> faces;
    for (Kind k : {Kind::Wavy, Kind::Plane, Kind::Band})
        for (double tol : {1e-2, 1e-3, 1e-4})
            for (double r : {0.3, 0.2, 0.1, 0.39})
                for (double angle : {0.0, 1.0, kPi, 2.0})
                    faces.push_back(tangent_hole_face(k, tol, r, angle));
    const long failed = count_failures(faces);
    std::printf("tangent holes: %ld of %zu faces failed\n", failed, faces.size());
}

// Seeded touching faces on all six surfaces at the three tolerances (run by
// hand; KW_SEED the seed, KW_FACES the number of faces, default 200): a
// hole tangent to the outer circle at a random place with a random radius;
// two holes tangent to each other, one of them tangent to the outer circle
// too; a ring narrower than the tolerance (a hole 0.2 to 2 tol inside the
// outer circle, off centre); a hole tangent to a hole that is tangent to
// the outer loop from the other side.
TEST(TrimmedFaces, DISABLED_SeededTouchingLoops) {
    const char *seed = std::getenv("KW_SEED");
    const char *count = std::getenv("KW_FACES");
    std::mt19937 g(seed ? static_cast<unsigned>(std::atol(seed)) : 1u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Kind kinds[] = {Kind::Wavy, Kind::Plane, Kind::Band, Kind::Hemisphere, Kind::Cylinder,
                          Kind::Sphere};
    const double tols[] = {1e-2, 1e-3, 1e-4};
    std::vector<Face> faces;
    const long n = count ? std::atol(count) : 200;
    for (long i = 0; i < n; ++i) {
        const Kind k = kinds[g() % 6];
        const double tol = tols[g() % 3];
        const double angle = 2 * kPi * unit(g);
        const int shape = static_cast<int>(g() % 3);
        const std::string tag = " (face " + std::to_string(i) + ")";
        if (shape == 0) {
            Face f = tangent_hole_face(k, tol, 0.05 + 0.345 * unit(g), angle);
            f.name += tag;
            faces.push_back(f);
        } else if (shape == 1) {
            // Hole b on the side of a towards the centre, turned by up to
            // 60 degrees, drawn again when it leaves the outer circle.
            const double ra = 0.05 + 0.2 * unit(g), rb = 0.03 + 0.1 * unit(g);
            const double turn = angle + kPi + (unit(g) - 0.5) * 2 * kPi / 3;
            Face f = touching_pair_face(k, tol, ra, rb, angle, turn);
            const Loop &b = f.holes[1];
            if (std::hypot(b.cu - 0.5, b.cv - 0.5) + rb >= 0.4) {
                --i;
                continue;
            }
            f.name += tag;
            faces.push_back(f);
        } else {
            // The rim within 0.2 to 2 tol of the outer circle, the hole up
            // to 0.05 off centre.
            Face f = thin_ring_face(k, tol, tol * (0.2 + 1.8 * unit(g)), 0.05 * unit(g), angle);
            f.name += tag;
            faces.push_back(f);
        }
    }
    const long failed = count_failures(faces);
    std::printf("touching loops: %ld of %zu faces failed\n", failed, faces.size());
}

// The 30,000-gons with every check.
TEST(TrimmedFaces, DISABLED_ThirtyThousandGonFullChecks) {
    for (bool mirrored : {false, true})
        expect_meshes({mirrored ? "30000-gon mirrored" : "30000-gon", Kind::Wavy, 1e-3,
                       polygon(thirty_thousand_gon(mirrored)), {}},
                      false);
}

// 200 and 1,000 small holes on a grid of cells (a trace through many
// holes in one box).
TEST(TrimmedFaces, ManySmallHoles) {
    for (const auto &[count, tol] : {std::pair<int, double>{200, 1e-4}, {1000, 1e-3}}) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const double cell = 0.8 / side;
        Face f{std::to_string(count) + " holes", Kind::Wavy, tol,
               polygon({{0.05, 0.05}, {0.95, 0.05}, {0.95, 0.95}, {0.05, 0.95}}), {}};
        for (int i = 0; i < count; ++i)
            f.holes.push_back(polygon(reversed(star(16, 0.1 + cell * (i % side + 0.5),
                                                    0.1 + cell * (i / side + 0.5), 0.3 * cell,
                                                    0.3 * cell, 0.2))));
        expect_meshes(f, false);
    }
}

// The random-face table: faces first..last of each seed on the five
// surfaces at the three tolerances; the failures (status 1) and the invalid
// meshes (status 0 with a check missed), per surface and tolerance.
struct TableCount {
    long faces = 0, failed = 0, invalid = 0;
};

// With `per_cell`, trial first + i runs on surface k at tolerance t only
// while i < per_cell[k][t].
void random_face_table(const std::vector<unsigned> &seeds, int first, int last, bool print,
                       std::map<std::pair<int, int>, TableCount> &table,
                       const int (*per_cell)[3] = nullptr) {
    const Kind kinds[] = {Kind::Wavy, Kind::Band, Kind::Hemisphere, Kind::Cylinder, Kind::Plane};
    const double tols[] = {1e-2, 1e-3, 1e-4};
    for (unsigned seed : seeds) {
        std::mt19937 g(seed);
        for (int trial = 0; trial <= last; ++trial) {
            const Face f0 = random_face(g, "", Kind::Plane, 1e-3);
            if (trial < first) continue;
            for (int k = 0; k < 5; ++k)
                for (int t = 0; t < 3; ++t) {
                    if (per_cell && trial - first >= per_cell[k][t]) continue;
                    Face f = f0;
                    f.kind = kinds[k];
                    f.tol = tols[t];
                    f.name = std::string(kind_name(f.kind)) + " seed " + std::to_string(seed) +
                             " trial " + std::to_string(trial) + " tol " +
                             std::to_string(f.tol);
                    const Outcome o = mesh_and_check(f);
                    TableCount &c = table[{k, t}];
                    ++c.faces;
                    if (o.status != 0) {
                        ++c.failed;
                        ADD_FAILURE() << f.name << ": error " << o.code << " " << o.reporter;
                    } else if (!o.valid) {
                        ++c.invalid;
                    }
                }
        }
    }
    if (!print) return;
    for (int k = 0; k < 5; ++k) {
        std::printf("%-12s", kind_name(kinds[k]));
        for (int t = 0; t < 3; ++t) {
            const TableCount &c = table[{k, t}];
            std::printf("  %g: %ld failed, %ld invalid of %ld", tols[t], c.failed, c.invalid,
                        c.faces);
        }
        std::printf("\n");
    }
}

// Random faces on the five surfaces at 1e-2, 1e-3 and 1e-4 (the wavy
// bicubic, the sphere band closed in u, the hemisphere with its pole side,
// the cylinder, the plane): every mesh checked.
// The faces per cell follow the cost of a mesh (rows: wavy, band,
// hemisphere, cylinder, plane; columns 1e-2, 1e-3, 1e-4): many where a mesh
// is quick, a few at 1e-4 on the spheres, whose meshes run to 10^5
// triangles.
TEST(TrimmedFaces, RandomFaceTableOnFiveSurfacesAtThreeTolerances) {
    const int per_cell[5][3] = {
        {30, 10, 1}, {20, 3, 0}, {20, 3, 0}, {60, 40, 6}, {60, 60, 40}};
    int most = 0;
    for (const auto &row : per_cell)
        for (int c : row) most = std::max(most, c);
    std::map<std::pair<int, int>, TableCount> table;
    random_face_table({20261229u}, 0, most - 1, false, table, per_cell);
    // Trial 57 of seed 5 gave an invalid mesh on the wavy bicubic at 1e-4
    // (a corner entry traced twice; here on all cells but the spheres at
    // 1e-4, whose meshes take seconds);
    // trial 13 of seed 2 failed there (a loop
    // running within tol along a box side into its corner left a polygon of
    // no width).
    const int all_but_fine_spheres[5][3] = {{1, 1, 1}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}};
    random_face_table({5u}, 57, 57, false, table, all_but_fine_spheres);
    const int wavy_fine[5][3] = {{0, 0, 1}};
    random_face_table({2u}, 13, 13, false, table, wavy_fine);
    long faces = 0;
    for (const auto &[key, c] : table) {
        EXPECT_EQ(c.failed, 0) << key.first << " " << key.second;
        EXPECT_EQ(c.invalid, 0) << key.first << " " << key.second;
        faces += c.faces;
    }
    EXPECT_GE(faces, 300);
}

// Random faces at 1e-4 where a loop segment leaves a box through one side
// within tol of a corner and meets the neighbouring side's line farther
// than tol outside the box (or ends before it): the crossing stays on the
// side it crosses, since the neighbouring side cannot record it.
TEST(TrimmedFaces, SegmentsPassingABoxCornerWithinTolerance) {
    const struct {
        unsigned seed;
        int trial;
        Kind kind;
    } rows[] = {{5, 29, Kind::Hemisphere}, {4, 15, Kind::Band}};
    for (const auto &row : rows) {
        std::mt19937 g(row.seed);
        Face f = random_face(g, "", Kind::Plane, 1e-3);
        for (int trial = 1; trial <= row.trial; ++trial) f = random_face(g, "", Kind::Plane, 1e-3);
        f.kind = row.kind;
        f.tol = 1e-4;
        f.name = std::string(kind_name(row.kind)) + " seed " + std::to_string(row.seed) +
                 " trial " + std::to_string(row.trial);
        const Outcome o = mesh_and_check(f);
        EXPECT_EQ(o.status, 0) << f.name << ": error " << o.code << " " << o.reporter;
        EXPECT_TRUE(o.valid) << f.name;
    }
}

// Named trials of the table whose meshes take too long for the sanitizer
// runs (the spheres at 1e-4), run by hand with --gtest_also_run_disabled_tests.
// Seed 1 trial 100 on the hemisphere at 1e-4: a loop enters a box through
// its bottom side, has a vertex within tol of that side and leaves through
// the right side; the trace lost the loop at that vertex (error 17).
TEST(TrimmedFaces, DISABLED_NamedSlowTrialsOfTheTable) {
    const struct {
        unsigned seed;
        int trial;
        int kind;  // row of the table: wavy, band, hemisphere, cylinder, plane
        int tol;   // column: 1e-2, 1e-3, 1e-4
    } rows[] = {{1, 100, 2, 2}};
    std::map<std::pair<int, int>, TableCount> table;
    for (const auto &row : rows) {
        int cells[5][3] = {};
        cells[row.kind][row.tol] = 1;
        random_face_table({row.seed}, row.trial, row.trial, false, table, cells);
    }
    long faces = 0;
    for (const auto &[key, c] : table) {
        EXPECT_EQ(c.failed, 0) << key.first << " " << key.second;
        EXPECT_EQ(c.invalid, 0) << key.first << " " << key.second;
        faces += c.faces;
    }
    EXPECT_EQ(faces, static_cast<long>(sizeof rows / sizeof rows[0]));
}

// The long run of the table (run by hand with --gtest_also_run_disabled_tests):
// KW_SEED a seed or a list "1,2,3", default 1..6; KW_FACES faces per seed,
// default 300; the counts are printed.
TEST(TrimmedFaces, DISABLED_RandomFaceTableLongRun) {
    std::vector<unsigned> seeds;
    if (const char *e = std::getenv("KW_SEED")) {
        for (const char *p = e; *p;) {
            char *end = nullptr;
            seeds.push_back(static_cast<unsigned>(std::strtoul(p, &end, 10)));
            p = (*end == ',') ? end + 1 : end;
            if (end == p && *p) break;
        }
    } else {
        seeds = {1, 2, 3, 4, 5, 6};
    }
    const char *faces = std::getenv("KW_FACES");
    const char *first = std::getenv("KW_TRIAL");
    const int f0 = first ? std::atoi(first) : 0;
    std::map<std::pair<int, int>, TableCount> table;
    random_face_table(seeds, f0, first && !faces ? f0 : f0 + (faces ? std::atoi(faces) : 300) - 1,
                      true, table);
    for (const auto &[key, c] : table) EXPECT_EQ(c.failed + c.invalid, 0);
}

TEST(TrimmedFaces, WrongOrientationIsRefusedBeforeAnyAllocation) {
    const Loop ccw = polygon({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    const Loop cw = polygon(reversed(ccw.pts));
    struct Case {
        const char *name;
        Loop outer;
        std::vector<Loop> holes;
    } cases[] = {
        {"clockwise outer loop", cw, {}},
        {"clockwise outer circle", circle(0.5, 0.5, 0.3, true), {}},
        {"counter-clockwise hole", ccw, {circle(0.5, 0.5, 0.1, false)}},
        {"counter-clockwise polygon hole", ccw,
         {circle(0.4, 0.4, 0.05, true), polygon(regular(6, 0.6, 0.6, 0.1, false))}},
    };
    for (const Case &c : cases) {
        // The first heap request refused: the orientation is found first.
        knotwork::detail::set_heap_failure(1);
        const Outcome o = mesh_and_check({c.name, Kind::Plane, 1e-3, c.outer, c.holes});
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_EQ(o.code, 14) << c.name;
        EXPECT_EQ(o.reporter, "N_TESSUR") << c.name;
    }
}

}  // namespace
