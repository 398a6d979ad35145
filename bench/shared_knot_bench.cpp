// A family of 50 rows of 200 points fitted by cubics on one shared knot
// vector: automatic interpolation, and approximation within 1e-4 with
// least-squares refits. One iteration fits the whole family.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "core/internal.h"

namespace {

constexpr int kRows = 50;
constexpr long kLast = 199;  // 200 points a row

std::vector<std::vector<Point>> family() {
    std::vector<std::vector<Point>> rows(kRows);
    for (int k = 0; k < kRows; ++k)
        for (long i = 0; i <= kLast; ++i) {
            // The sine term changes by at most 0.002 from one i to the next, so t grows by 0.028
            // to 0.032 per step and neighbouring points never coincide; k shifts the phase, giving
            // each row different spacing.
            const double t = 0.03 * i + 0.01 * std::sin(0.2 * i + k);
            rows[k].push_back(Point{t, std::sin(t + 0.05 * k), 0.02 * k * std::cos(0.5 * t)});
        }
    return rows;
}

template <class Fit>
void fit_family(benchmark::State &state, Fit fit) {
    const std::vector<std::vector<Point>> rows = family();
    for (auto _ : state) {
        // S starts null in each iteration and keeps its value from row to row, so a knot vector
        // stored by one fit reaches the next. Both stacks are therefore released only after the
        // last row.
        AllocationStack curves, shared;
        N_inurbs(&curves);
        N_inurbs(&shared);
        KnotVector *S = nullptr;
        for (const std::vector<Point> &Q : rows) {
            Curve C;
            U_inicur(&C);
            // The rows are built once and reused by every iteration, so a fit must not write
            // through this pointer.
            benchmark::DoNotOptimize(fit(const_cast<Point *>(Q.data()), &S, &C, &curves, &shared));
        }
        N_enurbs(&curves);
        N_enurbs(&shared);
    }
    kwbench::per_call(state, kRows);
}

void BM_SharedInterpolation(benchmark::State &state) {
    // Both stacks have the same type, so swapping cs and ss would still compile.
    fit_family(state, [](Point *Q, KnotVector **S, Curve *C, AllocationStack *cs,
                         AllocationStack *ss) {
        return N_fitcik(Q, kLast, nullptr, nullptr, nullptr, 0, S, 0.5, 3, C, cs, ss);
    });
}
BENCHMARK(BM_SharedInterpolation)->Unit(benchmark::kMillisecond);

void BM_SharedToleranceFit(benchmark::State &state) {
    fit_family(state, [](Point *Q, KnotVector **S, Curve *C, AllocationStack *cs,
                         AllocationStack *ss) {
        return N_fitcek(Q, kLast, 3, nullptr, nullptr, 0, 1e-4, S, 1, C, cs, ss);
    });
}
BENCHMARK(BM_SharedToleranceFit)->Unit(benchmark::kMillisecond);

}  // namespace
