// Evaluation beyond the domain beside the plain evaluators on the same
// records: inside the range (the extra work is a range test) and on an
// extended copy.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "knotwork.h"

namespace {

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

void BM_CureveCubicExtendedCopy(benchmark::State &state) {
    Curve *c = kwbench::cubic().get();
    const std::vector<double> u = kwbench::sweep(kCalls);
    AllocationStack stack;
    N_inurbs(&stack);
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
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

void BM_SurevePatchExtendedCopy(benchmark::State &state) {
    Surface *s = kwbench::patch().get();
    const std::vector<double> u = kwbench::sweep(16);
    AllocationStack stack;
    N_inurbs(&stack);
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    Point P;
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

BENCHMARK(BM_CurevnCubic);
BENCHMARK(BM_CureveCubicInside);
BENCHMARK(BM_CureveCubicExtendedCopy);
BENCHMARK(BM_SurevnPatch);
BENCHMARK(BM_SurevePatchInside);
BENCHMARK(BM_SurevePatchExtendedCopy);

}  // namespace
