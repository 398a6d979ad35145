// The greedy curve knot removal, in place on a fresh copy each iteration
// (the copy and its release included), in µs per call:
//   a 10-span cubic refined by exact insertion to about 1,000 interior
//   knots, tol 1e-9 (every inserted knot goes);
//   a cubic with 200 random simple interior knots, tol 1e-3;
//   the spiral cubic of kwbench::spiral_cubic with 250 to 4,000 control
//   points, tol 1e-4, into a separate result (also per control point, which
//   stays flat when the removal is linear in the size);
//   a 10 x 10 span bicubic refined by exact insertion to about 100 x 100
//   spans, both directions, tol 1e-9;
//   the removal bound of one u knot over all columns of that refined net
//   with the caller's work arrays.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "bench/speed_shapes.h"
#include "tests/support/curves.h"

namespace {

using kwbench::per_call;

// The 10-span cubic refined by 990 knots, on its own stack.
struct Refined {
    AllocationStack stack;
    Curve curve;
    Refined() {
        N_inurbs(&stack);
        static kwtest::TestCurve base = kwtest::clamped_cubic(12);
        std::vector<double> X;
        for (int i = 0; i < 990; ++i) X.push_back((i + 0.5) / 990.0);
        kwtest::TestKnots knots(X);
        U_inicur(&curve);
        U_curcop(base.get(), &curve, &stack);
        N_toocrf(&curve, knots.get(), &curve, &stack, &stack);
    }
    ~Refined() { N_enurbs(&stack); }
};

// A cubic with 200 simple interior knots at jittered positions and
// control points on a wavy line with small random offsets.
kwtest::TestCurve &random_cubic() {
    static kwtest::TestCurve curve = [] {
        unsigned long long state = 12345;
        auto next = [&state] {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(state >> 11) / 9007199254740992.0;
        };
        const long n = 203;
        std::vector<ControlPoint> P;
        for (long i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            P.push_back(kwtest::plain_point(10 * t, std::sin(6 * t) + 2e-3 * next(),
                                            std::cos(4 * t) + 2e-3 * next()));
        }
        std::vector<double> U(4, 0.0);
        for (long i = 1; i <= 200; ++i) U.push_back((i + 0.8 * (next() - 0.5)) / 201.0);
        for (int i = 0; i < 4; ++i) U.push_back(1.0);
        return kwtest::TestCurve(std::move(P), 3, std::move(U));
    }();
    return curve;
}

void remove_in_place(benchmark::State &state, Curve *source, double tol) {
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Curve copy;
        U_inicur(&copy);
        U_curcop(source, &copy, &stack);
        N_toocra(&copy, tol, &copy, &stack);
        benchmark::DoNotOptimize(copy.pol->n);
        U_kilcur(&copy, &stack);
    }
    N_enurbs(&stack);
    per_call(state);
}

void BM_RemoveInsertedKnots(benchmark::State &state) {
    static Refined refined;
    remove_in_place(state, &refined.curve, 1e-9);
}
BENCHMARK(BM_RemoveInsertedKnots)->Unit(benchmark::kMicrosecond);

void BM_RemoveRandomKnots(benchmark::State &state) {
    remove_in_place(state, random_cubic().get(), 1e-3);
}
BENCHMARK(BM_RemoveRandomKnots)->Unit(benchmark::kMicrosecond);

void BM_RemoveSpiralKnots(benchmark::State &state) {
    const long n = state.range(0) - 1;
    kwtest::TestCurve source = kwbench::spiral_cubic(n);
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Curve result;
        U_inicur(&result);
        N_toocra(source.get(), 1e-4, &result, &stack);
        benchmark::DoNotOptimize(result.pol->n);
        U_kilcur(&result, &stack);
    }
    N_enurbs(&stack);
    state.counters["per_point"] = benchmark::Counter(
        static_cast<double>(n + 1),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoveSpiralKnots)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

// The bicubic with 10 x 10 spans refined by 88 knots each way.
struct RefinedPatch {
    AllocationStack stack;
    Surface surface;
    RefinedPatch() {
        N_inurbs(&stack);
        static kwtest::TestSurface base = kwtest::bicubic_patch(12, 12);
        std::vector<double> X;
        for (int i = 0; i < 88; ++i) X.push_back((i + 0.5) / 88.0);
        kwtest::TestKnots knots(X);
        U_inisur(&surface);
        U_surcop(base.get(), &surface, &stack);
        N_toosrf(&surface, knots.get(), 1, &surface, &stack, &stack);
        N_toosrf(&surface, knots.get(), 2, &surface, &stack, &stack);
    }
    ~RefinedPatch() { N_enurbs(&stack); }
};

RefinedPatch &refined_patch() {
    static RefinedPatch patch;
    return patch;
}

void BM_RemoveInsertedSurfaceKnots(benchmark::State &state) {
    Surface *source = &refined_patch().surface;
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Surface copy;
        U_inisur(&copy);
        U_surcop(source, &copy, &stack);
        N_toosra(&copy, 1e-9, 3, &copy, &stack);
        benchmark::DoNotOptimize(copy.net->n);
        U_kilsur(&copy, &stack);
    }
    N_enurbs(&stack);
    per_call(state);
}
BENCHMARK(BM_RemoveInsertedSurfaceKnots)->Unit(benchmark::kMicrosecond);

void BM_SurfaceBoundOneKnot(benchmark::State &state) {
    Surface *s = &refined_patch().surface;
    double L[16], Lc[16], R[16], Rc[16];
    ControlPoint T[16];
    const long r = s->net->n / 2;
    for (auto _ : state) {
        double bound = DBL_MAX;
        N_toosrb_fast(s, r, 1, 0, s->net->m, 1, &bound, L, Lc, R, Rc, T);
        benchmark::DoNotOptimize(bound);
    }
    per_call(state);
}
BENCHMARK(BM_SurfaceBoundOneKnot)->Unit(benchmark::kMicrosecond);

}  // namespace
