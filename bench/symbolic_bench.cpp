// The curve products on the shapes the rational algebra multiplies most, in
// ns per call (the "per_call" counter), the result on a stack released
// after each call:
//   a cubic function times the non-rational cubic with 100 control points
//   on the same knots, and on knots with no interior value in common;
//   the function times itself;
//   the sum of two rational cubics with 100 control points on different
//   knots (the rational road: three products and a join);
//   the cross-boundary derivative of a rational 20 x 20 bicubic, each side.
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

// The benchmark cubic made rational, on its own knots or on shifted ones.
kwtest::TestCurve &rational_cubic(bool shifted) {
    auto make = [](bool shift) {
        std::vector<ControlPoint> P;
        for (int i = 0; i < 100; ++i) {
            const ControlPoint Q = cubic().get()->pol->Pw[i];
            const double w = 1.0 + 0.3 * std::sin(0.7 * i) * std::sin(0.7 * i);
            P.push_back(ControlPoint{w * Q.wx, w * Q.wy, w * Q.wz, w});
        }
        std::vector<double> U = kwtest::clamped_uniform_knots(99, 3);
        if (shift)
            for (size_t e = 4; e + 4 < U.size(); ++e) U[e] += 0.37 / 97.0;
        return kwtest::TestCurve(P, 3, U);
    };
    static kwtest::TestCurve same = make(false);
    static kwtest::TestCurve other = make(true);
    return shifted ? other : same;
}

void BM_RationalCurveSum(benchmark::State &state) {
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve out;
        U_inicur(&out);
        N_symscc(rational_cubic(false).get(), rational_cubic(true).get(), 1, &out, &stack);
        benchmark::DoNotOptimize(out.pol);
        N_enurbs(&stack);
    }
    per_call(state);
}
BENCHMARK(BM_RationalCurveSum);

kwtest::TestSurface &rational_patch() {
    static kwtest::TestSurface S = kwtest::bicubic_patch(19, 19);
    static const bool weighted = [] {
        long i = 0;
        for (auto &row : S.rows()) {
            long j = 0;
            for (auto &P : row) {
                const double w = 1.0 + 0.25 * ((i + 2 * j) % 3);
                P = ControlPoint{w * P.wx, w * P.wy, w * P.wz, w};
                ++j;
            }
            ++i;
        }
        return true;
    }();
    (void)weighted;
    return S;
}

void BM_CrossBoundaryRational(benchmark::State &state) {
    const short side = static_cast<short>(state.range(0));
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve out;
        U_inicur(&out);
        N_symcbr(rational_patch().get(), side, &out, &stack);
        benchmark::DoNotOptimize(out.pol);
        N_enurbs(&stack);
    }
    per_call(state);
}
BENCHMARK(BM_CrossBoundaryRational)->DenseRange(1, 4);

}  // namespace
