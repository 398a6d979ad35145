// The Bezier inner steps that the piecewise tools run on every piece: all
// Bernstein values at a parameter, degree elevation by one with a matrix
// built once, and subdivision at a parameter; at degrees 3 and 7.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/internal.h"

namespace {

std::vector<ControlPoint> rational_piece(short p) {
    std::vector<ControlPoint> P;
    for (short i = 0; i <= p; ++i) {
        const double w = 1.0 + 0.25 * std::sin(1.0 + i);
        P.push_back(ControlPoint{w * i, w * std::cos(0.7 * i), w * 0.1 * i * i, w});
    }
    return P;
}

void BM_allber(benchmark::State &state) {
    const short p = static_cast<short>(state.range(0));
    std::vector<double> N(p + 1);
    double t = 0.1;
    for (auto _ : state) {
        B_allber(p, t, N.data());
        benchmark::DoNotOptimize(N.data());
        t = (t > 0.9) ? 0.1 : t + 0.0137;
    }
}
BENCHMARK(BM_allber)->Arg(3)->Arg(7);

void BM_cdegel(benchmark::State &state) {
    const short p = static_cast<short>(state.range(0));
    AllocationStack stack;
    N_inurbs(&stack);
    RealMatrix M;
    M_inirma(&M);
    B_cdemat(p, 1, &M, &stack);
    auto P = rational_piece(p);
    std::vector<ControlPoint> Q(p + 2);
    for (auto _ : state) {
        B_cdegel(P.data(), p, 1, &M, 0, p + 1, Q.data());
        benchmark::DoNotOptimize(Q.data());
    }
    N_enurbs(&stack);
}
BENCHMARK(BM_cdegel)->Arg(3)->Arg(7);

void BM_csplit(benchmark::State &state) {
    const short p = static_cast<short>(state.range(0));
    auto P = rational_piece(p);
    std::vector<ControlPoint> L(p + 1), R(p + 1);
    for (auto _ : state) {
        B_csplit(P.data(), p, 0.37, L.data(), R.data());
        benchmark::DoNotOptimize(L.data());
        benchmark::DoNotOptimize(R.data());
    }
}
BENCHMARK(BM_csplit)->Arg(3)->Arg(7);

}  // namespace
