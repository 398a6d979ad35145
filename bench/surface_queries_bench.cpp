// Surface point inversion, in ns per point (the "per_call" counter): 10,000
// points near the non-rational bicubic 20 x 20 patch, each moved off the
// surface along its normal by up to 0.1 and inverted from a start 0.02 away
// in both parameters, the way a fitting host refines foot points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

using kwbench::patch;

constexpr int kSide = 100;  // kSide x kSide = 10,000 points

struct Target {
    Point P;
    double us, vs;
};

std::vector<Target> targets() {
    Surface *s = patch().get();
    std::vector<Target> t;
    for (int a = 0; a < kSide; ++a) {
        for (int b = 0; b < kSide; ++b) {
            const double u = 0.03 + 0.94 * a / (kSide - 1);
            const double v = 0.03 + 0.94 * b / (kSide - 1);
            Point S, tu, tv, n;
            N_surnor(s, u, v, 1, 1, &S, &tu, &tv, &n);
            const double off = 0.1 * std::sin(0.37 * (a * kSide + b));
            t.push_back(Target{Point{S.x + off * n.x, S.y + off * n.y, S.z + off * n.z},
                               u + 0.02, v - 0.02});
        }
    }
    return t;
}

void BM_gprsin(benchmark::State &state) {
    Surface *s = patch().get();
    const std::vector<Target> t = targets();
    double u = 0.0, v = 0.0;
    Point F;
    for (auto _ : state) {
        for (const Target &x : t) {
            N_gprsin(s, x.us, x.vs, 1e-7, 1e-9, &u, &v, &F, x.P);
            benchmark::DoNotOptimize(u);
        }
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(t.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_gprsin)->Unit(benchmark::kMillisecond);

}  // namespace
