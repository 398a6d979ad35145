// The knot tools on the shapes a host edits most, in ns per call (the
// "per_call" counter):
//   one knot inserted into a fresh copy of a non-rational cubic with 100
//   control points, the copy included: in place (copy, insertion and
//   release of the copy on one stack) and into a pre-allocated result;
//   the same cubic refined by 100 knots; its Bezier decomposition;
//   a non-rational bicubic 20 x 20 surface refined in u by 20 knots.
#include <benchmark/benchmark.h>

#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

using kwbench::cubic;
using kwbench::patch;
using kwbench::per_call;

// Ascending knots strictly inside (0, 1), none on an existing knot.
std::vector<double> new_knots(int count) {
    std::vector<double> X(count);
    for (int i = 0; i < count; ++i) X[i] = (i + 0.37) / count;
    return X;
}

// A fresh copy on the stack, one knot inserted in place, the copy released.
void BM_InsertOneKnotInPlace(benchmark::State &state) {
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Curve copy;
        U_inicur(&copy);
        U_curcop(cubic().get(), &copy, &stack);
        N_toocki(&copy, 0.4321, 1, &copy, &stack, &stack);
        benchmark::DoNotOptimize(copy.pol->Pw);
        U_kilcur(&copy, &stack);
    }
    N_enurbs(&stack);
    per_call(state);
}
BENCHMARK(BM_InsertOneKnotInPlace);

// Runs call(stack) once per iteration, after prepare(stack) has made the
// pre-allocated records on the stack.
template <class Prepare, class Call>
void with_stack(benchmark::State &state, Prepare prepare, Call call) {
    AllocationStack stack;
    N_inurbs(&stack);
    prepare(&stack);
    for (auto _ : state) call(&stack);
    N_enurbs(&stack);
    per_call(state);
}

// A fresh copy into pre-allocated arrays, one knot inserted into a
// pre-allocated result.
void BM_InsertOneKnotSeparate(benchmark::State &state) {
    Curve copy, out;
    with_stack(
        state,
        [&](AllocationStack *stack) {
            U_getcur(&copy, 99, 3, 103, stack);
            U_getcur(&out, 100, 3, 104, stack);
        },
        [&](AllocationStack *stack) {
            U_curcop(cubic().get(), &copy, stack);
            U_defcur(&out, 100, 3, 104);
            N_toocki(&copy, 0.4321, 1, &out, stack, stack);
            benchmark::DoNotOptimize(out.pol->Pw);
        });
}
BENCHMARK(BM_InsertOneKnotSeparate);

void BM_RefineBy100Knots(benchmark::State &state) {
    std::vector<double> X = new_knots(100);
    KnotVector list{99, X.data()};
    Curve out;
    with_stack(
        state, [&](AllocationStack *stack) { U_getcur(&out, 199, 3, 203, stack); },
        [&](AllocationStack *stack) {
            U_defcur(&out, 199, 3, 203);
            N_toocrf(cubic().get(), &list, &out, stack, stack);
            benchmark::DoNotOptimize(out.pol->Pw);
        });
}
BENCHMARK(BM_RefineBy100Knots);

void BM_BezierDecomposition(benchmark::State &state) {
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve **pieces = nullptr;
        long last = 0;
        N_toocdc(cubic().get(), &pieces, &last, &stack);
        benchmark::DoNotOptimize(pieces);
        N_enurbs(&stack);
    }
    per_call(state);
}
BENCHMARK(BM_BezierDecomposition);

void BM_SurfaceRefineInU(benchmark::State &state) {
    std::vector<double> X = new_knots(20);
    KnotVector list{19, X.data()};
    Surface out;
    with_stack(
        state, [&](AllocationStack *stack) { U_getsur(&out, 39, 19, 3, 3, 43, 23, stack); },
        [&](AllocationStack *stack) {
            U_defsur(&out, 39, 19, 3, 3, 43, 23);
            N_toosrf(patch().get(), &list, 1, &out, stack, stack);
            benchmark::DoNotOptimize(out.net->Pw);
        });
}
BENCHMARK(BM_SurfaceRefineInU);

}  // namespace
