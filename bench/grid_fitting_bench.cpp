// Grid fits: bicubic interpolation of a 100 x 100 grid at given parameters
// and knots, least squares of a 200 x 200 grid onto 20 x 20 control points,
// the local bicubic interpolation of a 100 x 100 grid, and the knot removal
// against the data of the bicubic interpolant of a 50 x 50 grid. Each call
// prepares its result on a fresh stack, as a host fitting one grid does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "core/internal.h"

namespace {

// A smooth wavy sheet sampled on an uneven (n+1) x (m+1) grid.
struct SheetGrid {
    long n, m;
    std::vector<std::vector<Point>> data;
    std::vector<Point *> rows;
    SheetGrid(long n_, long m_) : n(n_), m(m_), data(n_ + 1, std::vector<Point>(m_ + 1)) {
        for (long i = 0; i <= n; ++i) {
            for (long j = 0; j <= m; ++j) {
                const double x = i + 0.2 * std::sin(0.3 * i);
                const double y = j + 0.2 * std::cos(0.2 * j);
                data[i][j] = Point{x, y, 3.0 * std::sin(0.05 * x) * std::cos(0.07 * y)};
            }
            rows.push_back(data[i].data());
        }
    }
    Point **get() { return rows.data(); }
};

// Grid parameters by chord length and knots for c+1 control points of
// degree p (averaged when c equals the last index, least-squares ones
// otherwise).
struct Direction {
    std::vector<double> t;
    std::vector<double> U;
    KnotVector K{-1, nullptr};
    Direction(std::vector<double> params, long c, short p) : t(std::move(params)), U(c + p + 2) {
        K.U = U.data();
        const long last = static_cast<long>(t.size()) - 1;
        if (c == last)
            N_fitkni(t.data(), last, p, &K);
        else
            N_fitkna(t.data(), last, c, p, &K);
    }
};

// Times fit(S, stack) into an empty surface on a fresh stack per call.
template <class Fit>
void time_fit(benchmark::State &state, Fit fit) {
    for (auto _ : state) {
        AllocationStack stack;
        N_inurbs(&stack);
        Surface S;
        U_inisur(&S);
        if (fit(&S, &stack)) state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(S.net);
        N_enurbs(&stack);
    }
    kwbench::per_call(state);
}

void BM_InterpolateGridBicubic(benchmark::State &state) {
    SheetGrid G(99, 99);
    std::vector<double> uk(100), vl(100);
    N_fitspa(G.get(), 99, 99, KW_DATA_POINTS, KW_PARAM_CHORD, uk.data(), vl.data());
    Direction u(uk, 99, 3), v(vl, 99, 3);
    time_fit(state, [&](Surface *S, AllocationStack *stack) {
        return N_fitsiu(G.get(), 99, 99, KW_DATA_POINTS, uk.data(), vl.data(), &u.K, &v.K, 3, 3, S,
                        stack);
    });
}
BENCHMARK(BM_InterpolateGridBicubic)->Unit(benchmark::kMicrosecond);

void BM_LeastSquaresGrid(benchmark::State &state) {
    SheetGrid G(199, 199);
    std::vector<double> uk(200), vl(200);
    N_fitspa(G.get(), 199, 199, KW_DATA_POINTS, KW_PARAM_CHORD, uk.data(), vl.data());
    Direction u(uk, 19, 3), v(vl, 19, 3);
    time_fit(state, [&](Surface *S, AllocationStack *stack) {
        return N_fitsau(G.get(), 199, 199, KW_DATA_POINTS, uk.data(), vl.data(), &u.K, &v.K, 19, 19,
                        3, 3, S, stack);
    });
}
BENCHMARK(BM_LeastSquaresGrid)->Unit(benchmark::kMicrosecond);

void BM_LocalBicubicGrid(benchmark::State &state) {
    SheetGrid G(99, 99);
    time_fit(state, [&](Surface *S, AllocationStack *stack) {
        return N_fitslb(G.get(), 99, 99, 1, S, stack);
    });
}
BENCHMARK(BM_LocalBicubicGrid)->Unit(benchmark::kMicrosecond);

// Knot removal in both directions from the bicubic interpolant of a smooth
// 50 x 50 grid, within 1e-4 of the grid's extent. Each call reduces a fresh
// copy of the interpolant against a zero error grid (copy and reset are
// not timed).
void BM_RemoveKnotsAgainstData(benchmark::State &state) {
    SheetGrid G(49, 49);
    std::vector<double> uk(50), vl(50);
    N_fitspa(G.get(), 49, 49, KW_DATA_POINTS, KW_PARAM_CHORD, uk.data(), vl.data());
    AllocationStack keep;
    N_inurbs(&keep);
    Surface I;
    U_inisur(&I);
    if (N_fitgsi(G.get(), 49, 49, 3, 3, KW_PARAM_CHORD, &I, &keep)) state.SkipWithError("no interpolant");
    double extent = 0.0;
    G_po2ext(G.get(), 49, 49, &extent);
    std::vector<std::vector<double>> cells(50, std::vector<double>(50));
    std::vector<double *> E;
    for (auto &r : cells) E.push_back(r.data());
    long left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AllocationStack stack;
        N_inurbs(&stack);
        Surface S;
        U_inisur(&S);
        U_surcop(&I, &S, &stack);
        for (auto &r : cells) std::fill(r.begin(), r.end(), 0.0);
        state.ResumeTiming();
        if (N_fitsra(&S, uk.data(), vl.data(), E.data(), 49, 49, 1e-4 * extent, KW_DIR_UV))
            state.SkipWithError("the removal failed");
        left = (S.net->n + 1) * (S.net->m + 1);
        state.PauseTiming();
        N_enurbs(&stack);
        state.ResumeTiming();
    }
    state.counters["control_points_left"] = static_cast<double>(left);
    kwbench::per_call(state);
    N_enurbs(&keep);
}
BENCHMARK(BM_RemoveKnotsAgainstData)->Unit(benchmark::kMillisecond);

}  // namespace
