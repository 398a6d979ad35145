// Shared pieces of the benchmark programs: the shapes they time, the
// parameter sweeps they walk and the "per_call" counter they report.
#ifndef KNOTWORK_BENCH_BENCH_SUPPORT_H
#define KNOTWORK_BENCH_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/curves.h"

namespace kwbench {

// count ascending parameters at the midpoints of equal steps of [0, 1].
inline std::vector<double> sweep(int count) {
    std::vector<double> u(count);
    for (int i = 0; i < count; ++i) u[i] = (i + 0.5) / count;
    return u;
}

// Reports the time of one call when each iteration makes `calls` calls.
inline void per_call(benchmark::State &state, double calls = 1) {
    state.counters["per_call"] = benchmark::Counter(
        calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The non-rational cubic with 100 control points on clamped uniform knots.
inline kwtest::TestCurve &cubic() {
    static kwtest::TestCurve curve = kwtest::clamped_cubic(99);
    return curve;
}

// The non-rational bicubic 20 x 20 surface.
inline kwtest::TestSurface &patch() {
    static kwtest::TestSurface surface = kwtest::bicubic_patch(19, 19);
    return surface;
}

}  // namespace kwbench

#endif
