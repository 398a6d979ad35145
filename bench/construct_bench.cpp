// Circle building, in nanoseconds per call: N_concir of types 2 and 4, the
// full circle and a 90 degree arc, into a result record allocated once and
// reused, as the surface of revolution does for each control point of its
// generating curve.
// Revolution, in microseconds per call: N_cmsrev of the 100-point cubic by
// 360 degrees, type 2, into a fresh result on a stack released after the
// call.
#include <benchmark/benchmark.h>

#include "knotwork.h"
#include "bench/bench_support.h"

namespace {

void BM_Circle(benchmark::State &state) {
    const short type = static_cast<short>(state.range(0));
    const double sweep = static_cast<double>(state.range(1));
    AllocationStack stack;
    N_inurbs(&stack);
    Curve out;
    U_inicur(&out);
    const Point Q{1, 2, 3}, X{1, 0, 0}, Y{0, 0.6, 0.8};
    if (N_concir(2.0, 0.0, 360.0, type, &out, &stack, Q, X, Y)) state.SkipWithError("setup");
    for (auto _ : state) {
        if (N_concir(2.0, 15.0, 15.0 + sweep, type, &out, &stack, Q, X, Y))
            state.SkipWithError("N_concir failed");
        benchmark::DoNotOptimize(out.pol->Pw);
    }
    kwbench::per_call(state);
    N_enurbs(&stack);
}
BENCHMARK(BM_Circle)
    ->Args({2, 360})
    ->Args({2, 90})
    ->Args({4, 360})
    ->Args({4, 90})
    ->Unit(benchmark::kNanosecond);

void BM_Revolve(benchmark::State &state) {
    // The cubic is made rational in place by the first call; later calls
    // see the same (rational, unit-weight) curve.
    static kwtest::TestCurve curve = kwtest::clamped_cubic(99);
    const Point A{0, 0, -1}, D{0.2, 0.1, 1};
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Surface out;
        U_inisur(&out);
        if (N_cmsrev(curve.get(), 360.0, 2, &out, &stack, A, D))
            state.SkipWithError("N_cmsrev failed");
        benchmark::DoNotOptimize(out.net->Pw);
        N_enurbs(&stack);
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_Revolve)->Unit(benchmark::kMicrosecond);

}  // namespace
