// Curve fitting on 1,000 points: chord-length parameters, cubic global
// interpolation with its own parameters and knots, and interpolation at
// given parameters on a given knot vector (into a result allocated once,
// as the surface fits call it row by row, and into a fresh result), and one
// solve with a matrix factored beforehand; least squares on the banded
// normal equations and the weighted fit with held ends.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "core/internal.h"

namespace {

constexpr long kLast = 999;  // 1,000 points
constexpr short kDegree = 3;

// Points on a helix with slowly varying spacing.
std::vector<Point> helix() {
    std::vector<Point> Q(kLast + 1);
    for (long i = 0; i <= kLast; ++i) {
        const double t = 0.05 * i + 0.02 * std::sin(0.1 * i);
        Q[i] = Point{std::cos(t), std::sin(t), 0.1 * t};
    }
    return Q;
}

// The helix with its chord-length parameters and averaged cubic knots.
struct Prepared {
    std::vector<Point> Q = helix();
    std::vector<double> u = std::vector<double>(kLast + 1);
    std::vector<double> U = std::vector<double>(kLast + kDegree + 2);
    KnotVector knots{-1, nullptr};
    Prepared() {
        N_fitcpa(Q.data(), kLast, KW_DATA_POINTS, KW_PARAM_CHORD, u.data());
        knots.U = U.data();
        N_fitkni(u.data(), kLast, kDegree, &knots);
    }
};

void BM_ChordParameters(benchmark::State &state) {
    std::vector<Point> Q = helix();
    std::vector<double> u(kLast + 1);
    for (auto _ : state) {
        N_fitcpa(Q.data(), kLast, KW_DATA_POINTS, KW_PARAM_CHORD, u.data());
        benchmark::DoNotOptimize(u.data());
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_ChordParameters);

void BM_InterpolateCubic(benchmark::State &state) {
    std::vector<Point> Q = helix();
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve C;
        U_inicur(&C);
        if (N_fitgci(Q.data(), kLast, kDegree, KW_PARAM_CHORD, &C, &stack))
            state.SkipWithError("N_fitgci failed");
        benchmark::DoNotOptimize(C.pol);
        N_enurbs(&stack);
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_InterpolateCubic);

// The same into a result curve allocated once, as a host that fits many
// sequences of one size does; each call then allocates only its scratch.
void BM_InterpolateCubicReused(benchmark::State &state) {
    std::vector<Point> Q = helix();
    AllocationStack stack;
    N_inurbs(&stack);
    Curve *C = S_getcur(kLast, kDegree, kLast + kDegree + 1, &stack);
    for (auto _ : state) {
        if (N_fitgci(Q.data(), kLast, kDegree, KW_PARAM_CHORD, C, &stack))
            state.SkipWithError("N_fitgci failed");
        benchmark::DoNotOptimize(C->pol);
    }
    N_enurbs(&stack);
    kwbench::per_call(state);
}
BENCHMARK(BM_InterpolateCubicReused);

void BM_InterpolateGivenKnots(benchmark::State &state) {
    Prepared data;
    AllocationStack stack;
    N_inurbs(&stack);
    Curve *C = S_getcur(kLast, kDegree, kLast + kDegree + 1, &stack);
    for (auto _ : state) {
        if (N_fitciu(data.Q.data(), kLast, KW_DATA_POINTS, data.u.data(), &data.knots, kDegree, C,
                     &stack))
            state.SkipWithError("N_fitciu failed");
        benchmark::DoNotOptimize(C->pol);
    }
    N_enurbs(&stack);
    kwbench::per_call(state);
}
BENCHMARK(BM_InterpolateGivenKnots);

// The same with the result prepared on a fresh stack and released after
// each call, as a host that keeps no storage between fits: every call
// takes its result and scratch from the heap and gives them back, so the
// heap's top grows and is trimmed when the call's blocks pass the trim
// threshold.
void BM_InterpolateGivenKnotsFresh(benchmark::State &state) {
    Prepared data;
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Curve C;
        U_inicur(&C);
        if (N_fitciu(data.Q.data(), kLast, KW_DATA_POINTS, data.u.data(), &data.knots, kDegree, &C,
                     &stack))
            state.SkipWithError("N_fitciu failed");
        benchmark::DoNotOptimize(C.pol);
        N_enurbs(&stack);
    }
    kwbench::per_call(state);
}
BENCHMARK(BM_InterpolateGivenKnotsFresh);

// One solve with the collocation matrix of the same data factored once
// (N_fitrma, outside the loop): the per-curve cost of grid and skinning
// fits, beside the full interpolation above.
void BM_SolvePrefactored(benchmark::State &state) {
    Prepared data;
    AllocationStack stack;
    N_inurbs(&stack);
    RealMatrix A;
    M_inirma(&A);
    if (N_fitrma(&data.knots, kDegree, data.u.data(), kLast, KW_END_NONE, &A, &stack))
        state.SkipWithError("N_fitrma failed");
    std::vector<ControlPoint> P(kLast + 1);
    for (auto _ : state) {
        if (N_fitcim(data.Q.data(), kLast, KW_DATA_POINTS, 0, &A, P.data()))
            state.SkipWithError("N_fitcim failed");
        benchmark::DoNotOptimize(P.data());
    }
    N_enurbs(&stack);
    kwbench::per_call(state);
}
BENCHMARK(BM_SolvePrefactored);

// Least squares through the 1,000 points with 100 control points on the
// grouped-means knots: banded normal equations.
void BM_LeastSquares(benchmark::State &state) {
    Prepared data;
    const long n = 99;
    std::vector<double> U(n + kDegree + 2);
    KnotVector knots{-1, U.data()};
    N_fitkna(data.u.data(), kLast, n, kDegree, &knots);
    AllocationStack stack;
    N_inurbs(&stack);
    Curve *C = S_getcur(n, kDegree, n + kDegree + 1, &stack);
    for (auto _ : state) {
        if (N_fitcau(data.Q.data(), kLast, KW_DATA_POINTS, data.u.data(), &knots, n, kDegree, C,
                     &stack))
            state.SkipWithError("N_fitcau failed");
        benchmark::DoNotOptimize(C->pol);
    }
    N_enurbs(&stack);
    kwbench::per_call(state);
}
BENCHMARK(BM_LeastSquares);

// The weighted fit with both end points held (Lagrange multipliers and
// explicit inverses of the full normal matrix) for n + 1 control points,
// on the 1,000 points: cubic in n.
void BM_WeightedHeldEnds(benchmark::State &state) {
    Prepared data;
    const long n = state.range(0);
    std::vector<double> U(n + kDegree + 2);
    KnotVector knots{-1, U.data()};
    N_fitkna(data.u.data(), kLast, n, kDegree, &knots);
    std::vector<double> w(kLast + 1, 1.0);
    w[0] = w[kLast] = -1.0;
    AllocationStack stack;
    N_inurbs(&stack);
    Curve *C = S_getcur(n, kDegree, n + kDegree + 1, &stack);
    for (auto _ : state) {
        if (N_fitcwu(data.Q.data(), w.data(), kLast, nullptr, nullptr, nullptr, -1, KW_DATA_POINTS,
                     data.u.data(), &knots, n, kDegree, C, &stack))
            state.SkipWithError("N_fitcwu failed");
        benchmark::DoNotOptimize(C->pol);
    }
    N_enurbs(&stack);
    kwbench::per_call(state);
}
BENCHMARK(BM_WeightedHeldEnds)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
