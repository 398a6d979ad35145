// Banded LU factor-and-solve of the collocation system of a cubic
// interpolating spline with 1,000 unknowns: the matrix that every global
// curve interpolation assembles, factors once and solves for its points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/internal.h"

namespace {

constexpr long kUnknowns = 1000;
constexpr int kDegree = 3;

// The banded collocation matrix (band width 2p - 1) of uniform parameters
// on a clamped knot vector whose interior knots average p parameters, and
// points on a helix to interpolate.
struct Collocation {
    std::vector<double> band;  // (n+1) rows of 2h+1 entries
    std::vector<Point> points;
    long h = kDegree - 1;

    Collocation() {
        const long n = kUnknowns - 1;
        std::vector<double> u(n + 1);
        for (long k = 0; k <= n; ++k) u[k] = static_cast<double>(k) / static_cast<double>(n);
        std::vector<double> U(n + kDegree + 2, 0.0);
        for (long j = 1; j <= n - kDegree; ++j) {
            double sum = 0.0;
            for (long i = j; i < j + kDegree; ++i) sum += u[i];
            U[j + kDegree] = sum / kDegree;
        }
        for (long j = n + 1; j <= n + kDegree + 1; ++j) U[j] = 1.0;

        KnotVector knots;
        U_makknt(&knots, U.data(), static_cast<long>(U.size()) - 1);
        const long width = 2 * h + 1;
        band.assign((n + 1) * width, 0.0);
        for (long k = 0; k <= n; ++k) {
            long s = 0;
            double N[kDegree + 1];
            if (N_kntalb(&knots, kDegree, u[k], KW_SIDE_RIGHT, N, &s)) std::abort();
            for (int r = 0; r <= kDegree; ++r) {
                const long j = s - kDegree + r;
                if (N[r] == 0.0) continue;
                if (std::labs(j - k) > h) std::abort();  // outside the band
                band[k * width + h + j - k] = N[r];
            }
        }
        points.resize(n + 1);
        for (long k = 0; k <= n; ++k)
            points[k] = Point{std::cos(20 * u[k]), std::sin(20 * u[k]), u[k]};
    }
};

void BM_BandedCollocationFactorAndSolve(benchmark::State &state) {
    static const Collocation c;
    const long n = kUnknowns - 1;
    const long width = 2 * c.h + 1;
    AllocationStack stack;
    N_inurbs(&stack);
    RealMatrix A;
    M_inirma(&A);
    if (M_getrma(&A, n, n, KW_MATRIX_BANDED, width, &stack)) {
        state.SkipWithError("matrix allocation failed");
        return;
    }
    std::vector<ControlPoint> x(n + 1);
    for (auto _ : state) {
        for (long i = 0; i <= n; ++i)
            std::memcpy(A.rows[i], &c.band[i * width], sizeof(double) * width);
        if (M_ludcmp(&A) ||
            M_forbac(&A, const_cast<Point *>(c.points.data()), KW_DATA_POINTS, x.data(), &stack)) {
            state.SkipWithError("solve failed");
            break;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    N_enurbs(&stack);
    state.SetItemsProcessed(state.iterations() * kUnknowns);
}
BENCHMARK(BM_BandedCollocationFactorAndSolve);

}  // namespace
