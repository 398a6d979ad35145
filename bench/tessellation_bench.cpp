// Trimmed-surface tessellation end to end, per call: a wavy non-rational
// bicubic with 20 x 20 control points over [0, 1]^2, trimmed by a circle of
// radius 0.45 about (0.5, 0.5) with a hole of radius 0.15 about
// (0.58, 0.45), at deflections 1e-2, 1e-3 and 1e-4 (chord and flatness
// tolerance, domain tolerance 1e-6). Each call meshes a fresh copy of the
// surface (the call rescales it). Counters: points, triangles, and the
// relative error of the 3-D triangle area against 0.5160668. Also the
// scaling on the unit plane (one flat box) at 1e-3: one 40-lobe loop of n
// vertices, and the square [0.05, 0.95]^2 with k 16-gon holes on a grid.
// And twelve seeded random faces (bench/random_faces.h) per call on the
// wavy bicubic, the sphere band and the hemisphere at 1e-3 and 1e-4.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/random_faces.h"
#include "knotwork.h"
#include "tests/support/curves.h"
#include "tests/support/face_surfaces.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kArea = 0.5160668;

kwtest::TestSurface face() { return kwtest::face_surface(kwtest::FaceKind::Wavy); }

void BM_TessellateFace(benchmark::State &state) {
    const double deflection = std::pow(10.0, -static_cast<double>(state.range(0)));
    kwtest::TestCurve outer = kwtest::planar_circle(0.5, 0.5, 0.45, false);
    kwtest::TestCurve hole = kwtest::planar_circle(0.58, 0.45, 0.15, true);
    Curve *outer_loop[] = {outer.get()};
    Curve *hole_loop[] = {hole.get()};
    Curve **outer_regions[] = {outer_loop};
    Curve **holes0[] = {hole_loop};
    Curve ***hole_regions[] = {holes0};
    long outer_last[] = {0}, hole_last[] = {0}, curves0[] = {0};
    long *curve_last[] = {curves0};
    double area = 0.0;
    long points = 0, triangles = 0;
    for (auto _ : state) {
        kwtest::TestSurface s = face();
        AllocationStack stack;
        N_inurbs(&stack);
        double *u, *v;
        long N, **lists, *last;
        if (N_tessur(s.get(), outer_regions, hole_regions, 0, outer_last, hole_last, curve_last,
                     deflection, deflection, 1e-6, &u, &v, &N, &lists, &last, &stack)) {
            state.SkipWithError("N_tessur failed");
            N_enurbs(&stack);
            break;
        }
        state.PauseTiming();
        if (area == 0.0) {
            long *a, *b, *c, tl;
            N_tesbat(lists, last, N, &a, &b, &c, &tl, &stack);
            triangles = tl + 1;
            points = 0;
            for (long k = 0; k <= N; ++k) points += lists[k][0] != -1;
            for (long k = 0; k <= tl; ++k) {
                Point P, Q, R;
                N_surevn(s.get(), u[a[k]], v[a[k]], 1, 1, &P);
                N_surevn(s.get(), u[b[k]], v[b[k]], 1, 1, &Q);
                N_surevn(s.get(), u[c[k]], v[c[k]], 1, 1, &R);
                const Point e{Q.x - P.x, Q.y - P.y, Q.z - P.z}, f{R.x - P.x, R.y - P.y, R.z - P.z};
                const Point n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
                area += 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            }
        }
        N_enurbs(&stack);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["area_error"] = std::fabs(area - kArea) / kArea;
}
BENCHMARK(BM_TessellateFace)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// A closed polygon as one degree-1 trim curve.
std::unique_ptr<kwtest::TestCurve> polygon_curve(const std::vector<double> &x,
                                                 const std::vector<double> &y) {
    return std::make_unique<kwtest::TestCurve>(kwtest::closed_polygon_points(x, y), 1,
                                               kwtest::closed_polygon_knots(x.size()));
}

kwtest::TestSurface unit_plane() { return kwtest::face_surface(kwtest::FaceKind::Plane); }

// Meshes one region of the plane per iteration; the triangle count.
void mesh_plane(benchmark::State &state, Curve *outer, std::vector<Curve *> &holes) {
    Curve *outer_loop[] = {outer};
    Curve **outer_regions[] = {outer_loop};
    std::vector<Curve **> hole_ptrs;
    for (Curve *&h : holes) hole_ptrs.push_back(&h);
    hole_ptrs.push_back(nullptr);
    Curve ***hole_regions[] = {hole_ptrs.data()};
    std::vector<long> curves(holes.size() + 1, 0);
    long outer_last[] = {0}, hole_last[] = {static_cast<long>(holes.size()) - 1};
    long *curve_last[] = {curves.data()};
    long triangles = 0;
    for (auto _ : state) {
        kwtest::TestSurface s = unit_plane();
        AllocationStack stack;
        N_inurbs(&stack);
        double *u, *v;
        long N, **lists, *last;
        if (N_tessur(s.get(), outer_regions, hole_regions, 0, outer_last, hole_last, curve_last,
                     1e-3, 1e-3, 1e-6, &u, &v, &N, &lists, &last, &stack)) {
            state.SkipWithError("N_tessur failed");
            N_enurbs(&stack);
            break;
        }
        state.PauseTiming();
        long *a, *b, *c, tl;
        N_tesbat(lists, last, N, &a, &b, &c, &tl, &stack);
        triangles = tl + 1;
        N_enurbs(&stack);
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_PlaneLoopVertices(benchmark::State &state) {
    const long n = state.range(0);
    std::vector<double> x, y;
    for (long i = 0; i < n; ++i) {
        const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(n) + 0.1;
        const double r = 0.3 * (1 + 0.2 * std::sin(40 * a));
        x.push_back(0.5 + r * std::cos(a));
        y.push_back(0.5 + r * std::sin(a));
    }
    auto outer = polygon_curve(x, y);
    std::vector<Curve *> none;
    mesh_plane(state, outer->get(), none);
}
BENCHMARK(BM_PlaneLoopVertices)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlaneHoles(benchmark::State &state) {
    const long k = state.range(0);
    const long side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(k))));
    const double cell = 0.8 / static_cast<double>(side);
    auto outer = polygon_curve({0.05, 0.95, 0.95, 0.05}, {0.05, 0.05, 0.95, 0.95});
    std::vector<std::unique_ptr<kwtest::TestCurve>> owned;
    std::vector<Curve *> holes;
    for (long h = 0; h < k; ++h) {
        const double cx = 0.1 + cell * (static_cast<double>(h % side) + 0.5);
        const double cy = 0.1 + cell * (static_cast<double>(h / side) + 0.5);
        std::vector<double> x, y;
        for (int i = 0; i < 16; ++i) {
            const double a = -2 * kPi * i / 16 + 0.2;
            x.push_back(cx + 0.3 * cell * std::cos(a));
            y.push_back(cy + 0.3 * cell * std::sin(a));
        }
        owned.push_back(polygon_curve(x, y));
        holes.push_back(owned.back()->get());
    }
    mesh_plane(state, outer->get(), holes);
}
BENCHMARK(BM_PlaneHoles)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Twelve faces of seed 1 meshed per iteration on one surface (range 0:
// wavy, band, hemisphere) at 10^-range(1); the total triangle count.
void BM_RandomFaces(benchmark::State &state) {
    const kwbench::FaceSurface kinds[] = {kwbench::FaceSurface::Wavy, kwbench::FaceSurface::Band,
                                          kwbench::FaceSurface::Hemisphere};
    const kwbench::FaceSurface kind = kinds[state.range(0)];
    const double tol = std::pow(10.0, -static_cast<double>(state.range(1)));
    std::mt19937 g(1);
    std::vector<std::unique_ptr<kwbench::FaceLoops>> faces;
    for (int k = 0; k < 12; ++k)
        faces.push_back(std::make_unique<kwbench::FaceLoops>(kwbench::random_face(g)));
    long triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        for (auto &f : faces) {
            AllocationStack stack;
            N_inurbs(&stack);
            double *u, *v;
            long N, **lists, *last;
            if (f->mesh(kind, tol, &u, &v, &N, &lists, &last, &stack)) {
                state.SkipWithError("N_tessur failed");
                N_enurbs(&stack);
                return;
            }
            state.PauseTiming();
            long *a, *b, *c, tl;
            N_tesbat(lists, last, N, &a, &b, &c, &tl, &stack);
            triangles += tl + 1;
            N_enurbs(&stack);
            state.ResumeTiming();
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_RandomFaces)
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({2, 3})
    ->Args({0, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
