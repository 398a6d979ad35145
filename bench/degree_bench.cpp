// Degree elevation, in microseconds per call:
//   the non-rational 3-D cubic with 100 control points on clamped uniform
//   knots raised by 1 and by 3 into a separate result,
//   the non-rational bicubic 20 x 20 surface raised by 1 in u and in v.
// Each call prepares its result on a fresh stack that is released after
// the call, as a host building a new curve would.
#include <benchmark/benchmark.h>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

using kwbench::cubic;
using kwbench::patch;

void BM_RaiseCubic(benchmark::State &state) {
    const long t = state.range(0);
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve out;
        U_inicur(&out);
        if (N_toocde(cubic().get(), t, &out, &stack, &stack)) state.SkipWithError("N_toocde failed");
        benchmark::DoNotOptimize(out.pol->Pw);
        N_enurbs(&stack);
    }
}
BENCHMARK(BM_RaiseCubic)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_RaiseBicubic(benchmark::State &state) {
    const short dir = static_cast<short>(state.range(0));
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Surface out;
        U_inisur(&out);
        if (N_toosde(patch().get(), 1, dir, &out, &stack, &stack))
            state.SkipWithError("N_toosde failed");
        benchmark::DoNotOptimize(out.net->Pw);
        N_enurbs(&stack);
    }
}
BENCHMARK(BM_RaiseBicubic)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
