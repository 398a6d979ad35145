// The greedy curve knot removal, in place on a fresh copy each iteration
// (the copy and its release included), in µs per call:
//   a 10-span cubic refined by exact insertion to about 1,000 interior
//   knots, tol 1e-9 (every inserted knot goes);
//   a cubic with 200 random simple interior knots, tol 1e-3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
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

}  // namespace
