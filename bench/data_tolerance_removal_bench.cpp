// The knot removal within data tolerances (N_fitcra) on the cubic
// interpolant of N + 1 points of a wavy space curve at chord-length
// parameters, N = 1,024 to 65,536, on a fresh copy of the curve and zero
// error bounds each iteration (the copy included), in ms per call and per
// knot (flat where the removal grows as n log n; the removal that scanned
// every candidate and shifted every array per step grew as n^2):
//   tol 1e-13, below what any knot can take: every candidate is tried and
//   rejected once (the case of the fits at tolerances near the rounding);
//   tol 1e-5: most knots go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "knotwork.h"

namespace {

// The interpolant and its data parameters, on a stack of its own.
struct Interpolant {
    AllocationStack stack;
    std::vector<double> u;
    std::vector<double> U;
    KnotVector knots{0, nullptr};
    Curve curve;
    long N;
    explicit Interpolant(long count) : N(count) {
        N_inurbs(&stack);
        std::vector<Point> Q;
        for (long i = 0; i <= N; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(N);
            Q.push_back(Point{std::cos(20 * t) + 0.05 * std::sin(170 * t),
                              std::sin(20 * t) + 0.05 * std::cos(130 * t), 2 * t});
        }
        u.assign(static_cast<std::size_t>(N + 1), 0.0);
        U.assign(static_cast<std::size_t>(N + 5), 0.0);
        U_makknt(&knots, U.data(), N + 4);
        U_inicur(&curve);
        if (N_fitcpa(Q.data(), N, KW_DATA_POINTS, 1, u.data())) return;
        N_fitkni(u.data(), N, 3, &knots);
        N_fitciu(Q.data(), N, KW_DATA_POINTS, u.data(), &knots, 3, &curve, &stack);
    }
    ~Interpolant() { N_enurbs(&stack); }
};

void remove_within(benchmark::State &state, double tol) {
    Interpolant fit(state.range(0));
    std::vector<double> e(static_cast<std::size_t>(fit.N + 1));
    AllocationStack stack;
    N_inurbs(&stack);
    long kept = 0;
    for (auto _ : state) {
        Curve copy;
        U_inicur(&copy);
        U_curcop(&fit.curve, &copy, &stack);
        std::fill(e.begin(), e.end(), 0.0);
        N_fitcra(&copy, fit.u.data(), e.data(), fit.N, tol);
        kept = copy.pol->n;
        benchmark::DoNotOptimize(kept);
        U_kilcur(&copy, &stack);
    }
    N_enurbs(&stack);
    state.counters["per_knot"] = benchmark::Counter(
        static_cast<double>(fit.N),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_RemoveNoneTight(benchmark::State &state) { remove_within(state, 1e-13); }
BENCHMARK(BM_RemoveNoneTight)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond);

void BM_RemoveMost(benchmark::State &state) { remove_within(state, 1e-5); }
BENCHMARK(BM_RemoveMost)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond);

}  // namespace
