// Hot evaluation paths, in ns per call (the "per_call" counter):
//   a non-rational cubic with 100 control points on clamped uniform knots,
//   the rational quadratic full circle (9 control points),
//   a non-rational bicubic 20 x 20 surface on a 1000 x 1000 parameter grid.
// Curves are swept over 1000 ascending parameters per iteration, surfaces
// over the whole grid, the way a tessellating host walks them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "knotwork.h"
#include "basis/basis_inline.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

using kwbench::cubic;
using kwbench::patch;
using kwbench::per_call;
using kwbench::sweep;

constexpr int kCurveSamples = 1000;
constexpr int kGrid = 1000;

kwtest::TestCurve &circle() {
    static kwtest::TestCurve curve = kwtest::unit_circle();
    return curve;
}

void curve_point(benchmark::State &state, Curve *curve) {
    const std::vector<double> u = sweep(kCurveSamples);
    Point P;
    for (auto _ : state) {
        for (double t : u) {
            N_curevn(curve, t, 1, &P);
            benchmark::DoNotOptimize(P);
        }
    }
    per_call(state, kCurveSamples);
}

void curve_derivatives(benchmark::State &state, Curve *curve) {
    const std::vector<double> u = sweep(kCurveSamples);
    Point D[3];
    for (auto _ : state) {
        for (double t : u) {
            N_curder(curve, t, 1, 2, D);
            benchmark::DoNotOptimize(D);
        }
    }
    per_call(state, kCurveSamples);
}

// N_curevn and N_curder on the path chosen at load (the AVX2 build where
// the processor has it) and, as the ...Baseline runs, on the baseline build.
void BM_CubicPoint(benchmark::State &state) { curve_point(state, cubic().get()); }
void BM_CubicDerivatives2(benchmark::State &state) { curve_derivatives(state, cubic().get()); }
void BM_CubicPointBaseline(benchmark::State &state) {
    const bool was = knotwork::detail::use_curve_vector_path(false);
    curve_point(state, cubic().get());
    knotwork::detail::use_curve_vector_path(was);
}
void BM_CubicDerivatives2Baseline(benchmark::State &state) {
    const bool was = knotwork::detail::use_curve_vector_path(false);
    curve_derivatives(state, cubic().get());
    knotwork::detail::use_curve_vector_path(was);
}
void BM_CirclePoint(benchmark::State &state) { curve_point(state, circle().get()); }
void BM_CircleDerivatives2(benchmark::State &state) { curve_derivatives(state, circle().get()); }

void BM_CubicBasisRow(benchmark::State &state) {
    KnotVector *knots = cubic().knots();
    const std::vector<double> u = sweep(kCurveSamples);
    double N[4];
    long span = 0;
    for (auto _ : state) {
        for (double t : u) {
            N_kntalb(knots, 3, t, 1, N, &span);
            benchmark::DoNotOptimize(N);
            benchmark::DoNotOptimize(span);
        }
    }
    per_call(state, kCurveSamples);
}

// N_surevn on the path chosen at load (the AVX2 build where the processor
// has it) and, as BM_SurfacePointBaseline, on the baseline build.
void BM_SurfacePoint(benchmark::State &state) {
    Surface *s = patch().get();
    const std::vector<double> g = sweep(kGrid);
    Point P;
    for (auto _ : state) {
        for (double u : g) {
            for (double v : g) {
                N_surevn(s, u, v, 1, 1, &P);
                benchmark::DoNotOptimize(P);
            }
        }
    }
    per_call(state, static_cast<double>(kGrid) * kGrid);
}

void BM_SurfacePointBaseline(benchmark::State &state) {
    const bool was = knotwork::detail::use_surface_vector_path(false);
    BM_SurfacePoint(state);
    knotwork::detail::use_surface_vector_path(was);
}

// Shape 1 with orders (1, 1): the point and both first partials.
void BM_SurfaceFirstPartials(benchmark::State &state) {
    Surface *s = patch().get();
    const std::vector<double> g = sweep(kGrid);
    Point rows[2][2];
    Point *D[2] = {rows[0], rows[1]};
    for (auto _ : state) {
        for (double u : g) {
            for (double v : g) {
                N_surder(s, u, v, 1, 1, 1, 1, 1, D);
                benchmark::DoNotOptimize(rows);
            }
        }
    }
    per_call(state, static_cast<double>(kGrid) * kGrid);
}

}  // namespace

BENCHMARK(BM_CubicPoint);
BENCHMARK(BM_CubicPointBaseline);
BENCHMARK(BM_CubicDerivatives2);
BENCHMARK(BM_CubicDerivatives2Baseline);
BENCHMARK(BM_CirclePoint);
BENCHMARK(BM_CircleDerivatives2);
BENCHMARK(BM_CubicBasisRow);
BENCHMARK(BM_SurfacePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfacePointBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFirstPartials)->Unit(benchmark::kMillisecond);
