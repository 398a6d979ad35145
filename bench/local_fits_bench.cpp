// Biarc construction and the conic middle-weight estimate, in nanoseconds
// per call: N_fitbia on the planar configurations of every kind (straight,
// biarc, U-turn, double turn, splits with 8 and 12 as highest index) and
// B_getciw on an asymmetric triangle; both run once per trial window in
// the local approximations within a tolerance. N_appber, in nanoseconds per
// call, on a chain of four quarter arcs (a full circle) against 50 points on
// it: the window test of the biarc fit of point sequences.
#include <benchmark/benchmark.h>

#include <cmath>

#include "knotwork.h"
#include "bench/bench_support.h"

namespace {

struct BiarcCase {
    Point T0, T1;
};

const BiarcCase kCases[] = {
    {{1, 0, 0}, {1, 0, 0}},   {{1, 2, 0}, {1, -0.5, 0}}, {{0, 1, 0}, {0, -1, 0}},
    {{0, 1, 0}, {0, 1, 0}},   {{1, 1, 0}, {-1, 1, 0}},   {{1, 0, 0}, {-1, 0, 0}},
    {{-1, 0, 0}, {-1, 0, 0}},
};

void BM_Biarc(benchmark::State &state) {
    const BiarcCase &c = kCases[state.range(0)];
    const Point P0{0, 0, 0}, P1{2, 0, 0};
    ControlPoint out[KW_BIARC_MAX_LAST + 1];
    long last = 0;
    for (auto _ : state) {
        if (N_fitbia(out, &last, P0, c.T0, P1, c.T1)) state.SkipWithError("N_fitbia failed");
        benchmark::DoNotOptimize(out[last]);
    }
    state.SetLabel("last " + std::to_string(last));
    kwbench::per_call(state);
}
BENCHMARK(BM_Biarc)->DenseRange(0, 6)->Unit(benchmark::kNanosecond);

void BM_ConicWeight(benchmark::State &state) {
    Point P0{0, 0, 0}, P1{1.2, 0.9, 0.1}, P2{2, 0, 0};
    double w = 0.0;
    for (auto _ : state) {
        B_getciw(&w, P0, P1, P2);
        benchmark::DoNotOptimize(w);
        benchmark::ClobberMemory();
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_ConicWeight)->Unit(benchmark::kNanosecond);

void BM_ArcChainPoints(benchmark::State &state) {
    const double w = 0.5 * std::sqrt(2.0);
    ControlPoint arcs[9] = {{1, 0, 0, 1},  {w, w, 0, w},   {0, 1, 0, 1},  {-w, w, 0, w}, {-1, 0, 0, 1},
                            {-w, -w, 0, w}, {0, -1, 0, 1}, {w, -w, 0, w}, {1, 0, 0, 1}};
    Point Q[50];
    for (int i = 0; i < 50; ++i) {
        const double t = 6.283185307179586 * (i + 0.5) / 50;
        Q[i] = Point{std::cos(t), std::sin(t), 0};
    }
    short pass = 0;
    for (auto _ : state) {
        if (N_appber(arcs, 8, Q, 49, 1e-6, &pass) || !pass) state.SkipWithError("N_appber failed");
        benchmark::DoNotOptimize(pass);
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_ArcChainPoints)->Unit(benchmark::kNanosecond);

}  // namespace
