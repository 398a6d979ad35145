// Scattered data: knot placement for both directions of a bicubic fit with
// 10 x 10 control points by strip splitting from 10,000 random parameters
// (the 4 x 4 candidate pairs scored over every grid cell), and the
// least-squares fit of such a surface to 5,000 random points of a smooth
// sheet by the normal equations, on assembled and on implicit storage.
#include <cmath>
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

void BM_fitsr1_normal_equations(benchmark::State &state) {
    const short storage = static_cast<short>(state.range(0));
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> u(5000), v(5000);
    std::vector<Point> Q(5000);
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = uniform(engine);
        v[i] = uniform(engine);
        Q[i] = Point{3 * u[i], 2 * v[i], std::sin(4 * u[i]) * std::cos(3 * v[i])};
    }
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Surface S;
        U_inisur(&S);
        benchmark::DoNotOptimize(N_fitsr1(Q.data(), nullptr, u.data(), v.data(), 4999, nullptr,
                                          nullptr, 9, 9, 3, 3, nullptr, nullptr, storage,
                                          KW_LSQ_NORMAL, KW_SOLVER_BUILT_IN, nullptr, &S, &stack));
        N_enurbs(&stack);
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_fitsr1_normal_equations)
    ->Arg(KW_STORAGE_ASSEMBLED)
    ->Arg(KW_STORAGE_IMPLICIT)
    ->Unit(benchmark::kMillisecond);

}  // namespace
