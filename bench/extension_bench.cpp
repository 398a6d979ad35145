// Evaluation beyond the domain beside the plain evaluators on the same
// records: inside the range (the extra work is a range test), after a call
// outside (the copy made), and far out, where the time must not grow with
// the distance (1e3, 1e6, 1e12, 1e300 beyond the end, every kind).
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>

#include "bench/bench_support.h"
#include "knotwork.h"

namespace {

// Times the extending evaluators N_cureve and N_sureve against N_curevn and N_surevn on the shared
// cubic and patch records. The in-range runs walk the same midpoint sweeps as their plain
// counterparts, so their per_call counters compare directly. The extending runs keep one copy
// record, flag and stack for the whole run, so what an earlier call left there is seen by later
// ones. The far runs repeat one distant parameter and report the returned status beside the time.
constexpr int kCalls = 256;

void BM_CurevnCubic(benchmark::State &state) {
    Curve *c = kwbench::cubic().get();
    const std::vector<double> u = kwbench::sweep(kCalls);
    Point P;
    for (auto _ : state)
        for (double t : u) {
            N_curevn(c, t, 1, &P);
            benchmark::DoNotOptimize(P);
        }
    kwbench::per_call(state, kCalls);
}

// Sweep midpoints run from 0.5/256 to 255.5/256, so no call leaves [0, 1] and the copy record
// stays as U_inicur set it up unless an in-range call touches it.
void BM_CureveCubicInside(benchmark::State &state) {
    Curve *c = kwbench::cubic().get();
    const std::vector<double> u = kwbench::sweep(kCalls);
    AllocationStack stack;
    N_inurbs(&stack);
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    for (auto _ : state)
        for (double t : u) {
            N_cureve(c, t, 0, 2, &copy, &flag, &P, &stack);
            benchmark::DoNotOptimize(P);
        }
    kwbench::per_call(state, kCalls);
    N_enurbs(&stack);
}

void BM_CureveCubicAfterACallOutside(benchmark::State &state) {
    Curve *c = kwbench::cubic().get();
    const std::vector<double> u = kwbench::sweep(kCalls);
    AllocationStack stack;
    N_inurbs(&stack);
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    // Runs before the state loop, so the cost of this outside call is not timed. It must use the
    // same copy, flag and stack as the loop, or the loop would measure the untouched case again.
    N_cureve(c, -0.5, 0, 2, &copy, &flag, &P, &stack);
    for (auto _ : state)
        for (double t : u) {
            N_cureve(c, t, 0, 2, &copy, &flag, &P, &stack);
            benchmark::DoNotOptimize(P);
        }
    kwbench::per_call(state, kCalls);
    N_enurbs(&stack);
}

void BM_SurevnPatch(benchmark::State &state) {
    Surface *s = kwbench::patch().get();
    const std::vector<double> u = kwbench::sweep(16);
    Point P;
    for (auto _ : state)
        for (double a : u)
            for (double b : u) {
                N_surevn(s, a, b, 1, 1, &P);
                benchmark::DoNotOptimize(P);
            }
    // 16 x 16 = 256 calls per iteration, the divisor that turns iteration time into time per call;
    // it must change together with the sweep size.
    kwbench::per_call(state, 16 * 16);
}

void BM_SurevePatchInside(benchmark::State &state) {
    Surface *s = kwbench::patch().get();
    const std::vector<double> u = kwbench::sweep(16);
    AllocationStack stack;
    N_inurbs(&stack);
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    Point P;
    for (auto _ : state)
        for (double a : u)
            for (double b : u) {
                N_sureve(s, a, b, 0, 4, &copy, &flag, &P, nullptr, &stack);
                benchmark::DoNotOptimize(P);
            }
    kwbench::per_call(state, 16 * 16);
    N_enurbs(&stack);
}

void BM_SurevePatchAfterACallOutside(benchmark::State &state) {
    Surface *s = kwbench::patch().get();
    const std::vector<double> u = kwbench::sweep(16);
    AllocationStack stack;
    N_inurbs(&stack);
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    Point P;
    // Only u lies outside here; v = 0.5 is inside, so the patch is left across one side.
    N_sureve(s, -0.3, 0.5, 0, 4, &copy, &flag, &P, nullptr, &stack);
    for (auto _ : state)
        for (double a : u)
            for (double b : u) {
                N_sureve(s, a, b, 0, 4, &copy, &flag, &P, nullptr, &stack);
                benchmark::DoNotOptimize(P);
            }
    kwbench::per_call(state, 16 * 16);
    N_enurbs(&stack);
}


// Distances 10^k beyond the end; state.range(0) is the kind, range(1) k.
double far_parameter(const benchmark::State &state) {
    // For k = 3 this gives 1001. At k = 300 the added 1 is lost to rounding, but the result is
    // still finite, as doubles reach about 1.8e308.
    return 1.0 + std::pow(10.0, static_cast<double>(state.range(1)));
}

void BM_CureveFar(benchmark::State &state) {
    Curve *c = kwbench::cubic().get();
    const short kind = static_cast<short>(state.range(0));
    const double u = far_parameter(state);
    AllocationStack stack;
    N_inurbs(&stack);
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    // Two entries, because the calls below ask for order 1: the point and the first derivative.
    Point D[2];
    short status = 0;
    for (auto _ : state) {
        status = N_cureve(c, u, 1, kind, &copy, &flag, D, &stack);
        benchmark::DoNotOptimize(D);
    }
    // A nonzero status does not stop the run; the value from the last iteration is shown with the
    // timing. Each iteration makes one call, so no per_call counter is needed.
    state.counters["status"] = status;
    N_enurbs(&stack);
}

void BM_SureveFar(benchmark::State &state) {
    Surface *s = kwbench::patch().get();
    const short kind = static_cast<short>(state.range(0));
    const double u = far_parameter(state);
    AllocationStack stack;
    N_inurbs(&stack);
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    Point P;
    short status = 0;
    for (auto _ : state) {
        status = N_sureve(s, u, 0.4, 0, kind, &copy, &flag, &P, nullptr, &stack);
        benchmark::DoNotOptimize(P);
    }
    state.counters["status"] = status;
    N_enurbs(&stack);
}

void far_arguments(benchmark::internal::Benchmark *b, std::initializer_list<long> kinds) {
    // Registers each kind with each exponent: three kinds give 12 runs, four give 16.
    for (long kind : kinds)
        for (long k : {3L, 6L, 12L, 300L}) b->Args({kind, k});
}

BENCHMARK(BM_CurevnCubic);
BENCHMARK(BM_CureveCubicInside);
BENCHMARK(BM_CureveCubicAfterACallOutside);
BENCHMARK(BM_SurevnPatch);
BENCHMARK(BM_SurevePatchInside);
BENCHMARK(BM_SurevePatchAfterACallOutside);
// Apply passes only the benchmark, so the lambda supplies the list of kinds.
BENCHMARK(BM_CureveFar)->Apply([](benchmark::internal::Benchmark *b) { far_arguments(b, {2, 3, 4}); });
BENCHMARK(BM_SureveFar)->Apply([](benchmark::internal::Benchmark *b) {
    far_arguments(b, {2, 3, 4, 6});
});

}  // namespace
