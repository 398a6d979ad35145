// Polyline approximation (N_gprcla) of non-rational cubics on clamped
// uniform knots at the absolute tolerance 1e-13, for curves of 9 to 1,197
// spans scaled to a millionth of the test cubic's size (about 10^4 to 10^6
// vertices): the time per vertex returned ("per_vertex") stays flat when
// the vertex buffer grows geometrically.
#include <benchmark/benchmark.h>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

void BM_PolylineVertices(benchmark::State &state) {
    kwtest::TestCurve curve = kwtest::clamped_cubic(state.range(0));
    for (ControlPoint &P : curve.points()) {
        P.wx *= 1e-6;
        P.wy *= 1e-6;
        P.wz *= 1e-6;
    }
    long last = -1;
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Point *V = nullptr;
        double *W = nullptr;
        N_gprcla(curve.get(), 1e-13, 1, 3, &V, &W, &last, &stack);
        benchmark::DoNotOptimize(V);
        N_enurbs(&stack);
    }
    state.counters["vertices"] = static_cast<double>(last + 1);
    state.counters["per_vertex"] =
        benchmark::Counter(static_cast<double>(last + 1),
                           benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolylineVertices)->Arg(12)->Arg(120)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace
