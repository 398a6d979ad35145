// The curve products on the shapes the rational algebra multiplies most, in
// ns per call (the "per_call" counter), the result on a stack released
// after each call:
//   a cubic function times the non-rational cubic with 100 control points
//   on the same knots, and on knots with no interior value in common;
//   the function times itself.
#include <benchmark/benchmark.h>

#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

using kwbench::cubic;
using kwbench::per_call;

// A cubic function with 100 coefficients on the cubic's knots, or on knots
// shifted so that no interior value is shared.
kwtest::TestFunction &function(bool shifted) {
    auto make = [](bool shift) {
        std::vector<double> c;
        for (int i = 0; i < 100; ++i) c.push_back(1.0 + 0.5 * std::sin(0.3 * i));
        std::vector<double> U = kwtest::clamped_uniform_knots(99, 3);
        if (shift)
            for (size_t e = 4; e + 4 < U.size(); ++e) U[e] += 0.37 / 97.0;
        return kwtest::TestFunction(c, 3, U);
    };
    static kwtest::TestFunction same = make(false);
    static kwtest::TestFunction other = make(true);
    return shifted ? other : same;
}

void function_times_curve(benchmark::State &state, bool shifted) {
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve out;
        U_inicur(&out);
        N_sympfc(function(shifted).get(), cubic().get(), &out, &stack);
        benchmark::DoNotOptimize(out.pol);
        N_enurbs(&stack);
    }
    per_call(state);
}

void BM_FunctionTimesCurveSameKnots(benchmark::State &state) { function_times_curve(state, false); }
BENCHMARK(BM_FunctionTimesCurveSameKnots);

void BM_FunctionTimesCurveOtherKnots(benchmark::State &state) { function_times_curve(state, true); }
BENCHMARK(BM_FunctionTimesCurveOtherKnots);

void BM_FunctionSquared(benchmark::State &state) {
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        CurveFunction out;
        U_inicfn(&out);
        N_sympff(function(false).get(), function(false).get(), &out, &stack);
        benchmark::DoNotOptimize(out.cvl);
        N_enurbs(&stack);
    }
    per_call(state);
}
BENCHMARK(BM_FunctionSquared);

}  // namespace
