// The direct edits a host applies in a drag loop, in nanoseconds per call:
//   mode 2 of the weight change on the 100-point cubic made rational (all
//   weights 1), mode 2 of the control-point move of four control points on
//   the 100-point cubic, and the axial twist of the 20 x 20 bicubic.
// Each mode-2 call moves the same point again from the mode-1 situation.
// Also the range knot removal over the interior of the 100-point cubic
// refined by 100 knots, tol 1e-6, in microseconds per call (the copy of the
// refined curve that each call works on is made outside the timing).
#include <benchmark/benchmark.h>

#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "tests/support/curves.h"

namespace {

void BM_WeightChangeMode2(benchmark::State &state) {
    std::vector<ControlPoint> P = kwbench::cubic().points();
    for (ControlPoint &q : P) q.w = 1.0;
    kwtest::TestCurve curve(P, 3, kwbench::cubic().knot_values());
    double w, D, R;
    if (N_shacmw(curve.get(), 50, 0.5, 0.01, &w, &D, &R, 1)) state.SkipWithError("mode 1 failed");
    double d = 0.0;
    for (auto _ : state) {
        d = d > 0.02 ? 0.0 : d + 1e-4;
        if (N_shacmw(curve.get(), 50, 0.5, d, &w, &D, &R, 2)) state.SkipWithError("mode 2 failed");
        benchmark::DoNotOptimize(curve.points()[50]);
    }
}
BENCHMARK(BM_WeightChangeMode2);

void BM_ControlPointMoveMode2(benchmark::State &state) {
    kwtest::TestCurve curve(kwbench::cubic().points(), 3, kwbench::cubic().knot_values());
    long list[] = {49, 50, 51, 52};
    double shares[] = {0.5, 1, 1, 0.5};
    double alpha;
    const Point G{0, 0, 1};
    if (N_shacrp(curve.get(), list, shares, 3, 0.5, 1e-6, &alpha, 1, G))
        state.SkipWithError("mode 1 failed");
    for (auto _ : state) {
        if (N_shacrp(curve.get(), list, shares, 3, 0.5, 1e-6, &alpha, 2, G))
            state.SkipWithError("mode 2 failed");
        benchmark::DoNotOptimize(curve.points()[50]);
    }
}
BENCHMARK(BM_ControlPointMoveMode2);

void BM_AxialTwistBicubic(benchmark::State &state) {
    kwtest::TestSurface surface = kwtest::bicubic_patch(19, 19);
    // A profile over the patch's z range: a small twist per unit of height.
    kwtest::TestFunction profile({-1e-6, 1e-6}, 1, {-100, -100, 100, 100});
    for (auto _ : state) {
        if (N_shasax(surface.get(), profile.get(), 1.0, 3, 3, 1))
            state.SkipWithError("N_shasax failed");
        benchmark::DoNotOptimize(surface.rows()[10][10]);
    }
}
BENCHMARK(BM_AxialTwistBicubic);

}  // namespace

namespace {

// Mode 2 of the curve constraint solver with a kept solution: ten point
// constraints on the 100-point cubic.
void BM_CurveSolverMode2(benchmark::State &state) {
    kwtest::TestCurve curve(kwbench::cubic().points(), 3, kwbench::cubic().knot_values());
    double u[10];
    Point shift[10];
    Point *delta[10];
    long zero[10] = {0};
    long *order[10];
    long last[10] = {0};
    for (int i = 0; i < 10; ++i) {
        u[i] = 0.05 + 0.09 * i;
        shift[i] = Point{0, 0, 1e-9};
        delta[i] = &shift[i];
        order[i] = &zero[i];
    }
    std::vector<long> free(100, 1);
    AllocationStack stack;
    N_inurbs(&stack);
    RealMatrix S;
    M_inirma(&S);
    if (N_shacca(curve.get(), u, 9, free.data(), delta, order, last, 1, &S, &stack))
        state.SkipWithError("mode 1 failed");
    for (auto _ : state) {
        if (N_shacca(curve.get(), u, 9, free.data(), delta, order, last, 2, &S, &stack))
            state.SkipWithError("mode 2 failed");
        benchmark::DoNotOptimize(curve.points()[50]);
    }
    N_enurbs(&stack);
}
BENCHMARK(BM_CurveSolverMode2);

void BM_RangeKnotRemoval(benchmark::State &state) {
    AllocationStack base_stack;
    N_inurbs(&base_stack);
    Curve refined;
    U_inicur(&refined);
    U_curcop(kwbench::cubic().get(), &refined, &base_stack);
    std::vector<double> X;
    for (int i = 0; i < 100; ++i) X.push_back((i + 0.37) / 100.0);
    KnotVector knots{static_cast<long>(X.size()) - 1, X.data()};
    if (N_toocrf(&refined, &knots, &refined, &base_stack, &base_stack))
        state.SkipWithError("refinement failed");
    for (auto _ : state) {
        state.PauseTiming();
        AllocationStack stack;
        N_inurbs(&stack);
        Curve c;
        U_inicur(&c);
        U_curcop(&refined, &c, &stack);
        state.ResumeTiming();
        if (N_shacra(&c, 1e-6, c.p + 1, c.pol->n, &stack)) state.SkipWithError("N_shacra failed");
        benchmark::DoNotOptimize(c.pol->n);
        state.PauseTiming();
        N_enurbs(&stack);
        state.ResumeTiming();
    }
    N_enurbs(&base_stack);
}
BENCHMARK(BM_RangeKnotRemoval)->Unit(benchmark::kMicrosecond);

}  // namespace
