// Curve queries on the non-rational cubic with 100 control points on
// clamped uniform knots (length about 995), in ns or us per call:
//   point inversion from a nearby start parameter (N_gprpin) and the global
//   nearest point with a warm cache (N_gprgcp), each over 10,000 points
//   scattered within 0.5 of the curve;
//   the arc length of the whole curve (N_gprcle) at absolute tolerances
//   1e-6 and 1e-8 and at relative tolerance 1e-8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "knotwork.h"
#include "basis/bezier_halving.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

using kwbench::cubic;
using kwbench::per_call;

constexpr int kPoints = 10000;

// The fastest of the repetitions: on a loaded machine the least disturbed
// run is the best estimate of the cost.
double fastest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// Points near the curve and the parameters they were taken at.
struct Cloud {
    std::vector<Point> points;
    std::vector<double> params;
};

const Cloud &cloud() {
    static const Cloud c = [] {
        Cloud out;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> t(0.0, 1.0), off(-0.5, 0.5);
        for (int i = 0; i < kPoints; ++i) {
            const double u = t(rng);
            Point Q;
            N_curevn(cubic().get(), u, 1, &Q);
            out.points.push_back(Point{Q.x + off(rng), Q.y + off(rng), Q.z + off(rng)});
            out.params.push_back(u);
        }
        return out;
    }();
    return c;
}

void BM_InversionFromStart(benchmark::State &state) {
    const Cloud &c = cloud();
    Curve *curve = cubic().get();
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            double u = 0.0;
            Point Q;
            N_gprpin(curve, c.params[i], MTOL, 1e-9, &u, &Q, c.points[i]);
            benchmark::DoNotOptimize(u);
        }
    }
    per_call(state, kPoints);
}
BENCHMARK(BM_InversionFromStart)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_NearestPointWarmCache(benchmark::State &state) {
    const Cloud &c = cloud();
    Curve *curve = cubic().get();
    AllocationStack stack;
    N_inurbs(&stack);
    ClosestPointCache cache;
    U_inigcp(&cache);
    double u = 0.0;
    Point Q;
    short found = 0;
    for (int i = 0; i < kPoints; ++i)
        N_gprgcp(curve, -1.0, MTOL, 1e-9, &cache, &u, &Q, &found, &stack, c.points[i]);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            N_gprgcp(curve, -1.0, MTOL, 1e-9, &cache, &u, &Q, &found, &stack, c.points[i]);
            benchmark::DoNotOptimize(u);
        }
    }
    per_call(state, kPoints);
    N_enurbs(&stack);
}
BENCHMARK(BM_NearestPointWarmCache)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_ArcLength(benchmark::State &state, double tol, short mode) {
    Curve *curve = cubic().get();
    for (auto _ : state) {
        double L = 0.0;
        N_gprcle(curve, 0.0, 1.0, tol, mode, &L);
        benchmark::DoNotOptimize(L);
    }
}
BENCHMARK_CAPTURE(BM_ArcLength, absolute_1e_6, 1e-6, 1)->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

// The same length on the baseline build of the halvings (the one that
// processors without AVX2 run).
void BM_ArcLengthBaseline(benchmark::State &state, double tol, short mode) {
    const bool was = knotwork::detail::use_halving_vector_path(false);
    BM_ArcLength(state, tol, mode);
    knotwork::detail::use_halving_vector_path(was);
}
BENCHMARK_CAPTURE(BM_ArcLengthBaseline, absolute_1e_6, 1e-6, 1)->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ArcLength, absolute_1e_8, 1e-8, 1)->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ArcLength, relative_1e_8, 1e-8, 2)->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

}  // namespace
