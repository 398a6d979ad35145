// Cost against input size, in ms per call, each at four sizes:
//   joining the unit-parameter power-form pieces of a cubic of K spans
//   (N_gprcpn; the joined range is [0, K]) and of a bicubic of k x k
//   patches (N_gprspn), the shapes of tests/queries/scale_shapes.h;
//   the arc-length knots of those shapes (N_gprcap at eps 1e-8, N_gprsap);
//   the offset 0.1 within 1e-4 of the wavy planar shape of
//   kwbench::wavy_planar_cubic_spans on 10 / 40 / 160 / 640 spans, at the
//   sample parameters (N_appocs method 4) and with method 1 at 1e-8.
#include <benchmark/benchmark.h>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "bench/speed_shapes.h"
#include "tests/queries/scale_shapes.h"

namespace {

void BM_JoinCurvePieces(benchmark::State &state) {
    const long K = state.range(0);
    kwtest::TestCurve c = kwscale::many_span_cubic(K);
    AllocationStack pieces_stack;
    N_inurbs(&pieces_stack);
    Curve **pieces = nullptr;
    long last = 0;
    N_gprcnp(c.get(), 7, &pieces, &last, &pieces_stack);
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve joined;
        U_inicur(&joined);
        N_gprcpn(pieces, last, &joined, &stack);
        benchmark::DoNotOptimize(joined.pol);
        N_enurbs(&stack);
    }
    N_enurbs(&pieces_stack);
}
BENCHMARK(BM_JoinCurvePieces)->Arg(8000)->Arg(16000)->Arg(32000)->Arg(128000)
    ->Unit(benchmark::kMillisecond);

void BM_JoinSurfacePatches(benchmark::State &state) {
    const long k = state.range(0);
    kwtest::TestSurface s = kwscale::many_patch_bicubic(k);
    AllocationStack patch_stack;
    N_inurbs(&patch_stack);
    Surface ***patches = nullptr;
    long nu = 0, nv = 0;
    N_gprsnp(s.get(), 7, &patches, &nu, &nv, &patch_stack);
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Surface joined;
        U_inisur(&joined);
        N_gprspn(patches, nu, nv, &joined, &stack);
        benchmark::DoNotOptimize(joined.net);
        N_enurbs(&stack);
    }
    N_enurbs(&patch_stack);
}
BENCHMARK(BM_JoinSurfacePatches)->Arg(50)->Arg(100)->Arg(200)->Arg(400)
    ->Unit(benchmark::kMillisecond);

void BM_ArcLengthKnotsCurve(benchmark::State &state) {
    kwtest::TestCurve c = kwscale::many_span_cubic(state.range(0));
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve result;
        U_inicur(&result);
        N_gprcap(c.get(), 1e-8, &result, &stack);
        benchmark::DoNotOptimize(result.knt);
        N_enurbs(&stack);
    }
}
BENCHMARK(BM_ArcLengthKnotsCurve)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->Unit(benchmark::kMillisecond);

void BM_ArcLengthKnotsSurface(benchmark::State &state) {
    kwtest::TestSurface s = kwscale::many_patch_bicubic(state.range(0));
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Surface result;
        U_inisur(&result);
        N_gprsap(s.get(), 1e-8, &result, &stack);
        benchmark::DoNotOptimize(result.uknt);
        N_enurbs(&stack);
    }
}
BENCHMARK(BM_ArcLengthKnotsSurface)->Arg(50)->Arg(100)->Arg(200)->Arg(400)
    ->Unit(benchmark::kMillisecond);

void offset_of_spans(benchmark::State &state, short method, double tol) {
    kwtest::TestCurve c = kwbench::wavy_planar_cubic_spans(state.range(0));
    long points = 0;
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve result;
        U_inicur(&result);
        N_appocs(c.get(), 0.1, 3, 0, method, tol, &result, Point{0, 0, 1}, &stack);
        points = result.pol ? result.pol->n + 1 : 0;
        benchmark::DoNotOptimize(result.pol);
        N_enurbs(&stack);
    }
    state.counters["points"] = static_cast<double>(points);
}

void BM_OffsetSameShapeMoreSpans(benchmark::State &state) { offset_of_spans(state, 4, 1e-4); }
BENCHMARK(BM_OffsetSameShapeMoreSpans)->Arg(10)->Arg(40)->Arg(160)->Arg(640)
    ->Unit(benchmark::kMillisecond);

void BM_OffsetMethodOneTight(benchmark::State &state) { offset_of_spans(state, 1, 1e-8); }
BENCHMARK(BM_OffsetMethodOneTight)->Arg(25)->Arg(50)->Arg(100)->Arg(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
