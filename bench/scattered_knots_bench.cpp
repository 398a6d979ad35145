// Knot placement for scattered data: both directions of a bicubic fit with
// 10 x 10 control points placed by strip splitting from 10,000 random
// parameters (the 4 x 4 candidate pairs scored over every grid cell).
#include <random>

#include "bench/bench_support.h"

namespace {

void BM_fitknr_both_directions(benchmark::State &state) {
    std::mt19937 engine(11);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> u(10000), v(10000);
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = uniform(engine);
        v[i] = uniform(engine) * uniform(engine);
    }
    std::vector<double> U(14), V(14);
    KnotVector ku{13, U.data()}, kv{13, V.data()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(N_fitknr(u.data(), v.data(), 9999, 3, 3, 0, 0, 0, 0, 0, nullptr,
                                          nullptr, &ku, &kv));
        benchmark::DoNotOptimize(U.data());
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_fitknr_both_directions)->Unit(benchmark::kMicrosecond);

}  // namespace
