// Offsets, skins and Coons patches as a host calls them, in µs per call:
//   the offset at 0.1 of the wavy planar cubic of kwbench::wavy_planar_cubic
//   within 1e-4, cubic, at the sample parameters (N_appocs), into a fresh
//   result each call;
//   the interpolating cubic skin of the ten sections of
//   kwbench::skin_section_points, direction 2 (N_ascgsk), with the ten
//   section copies the call changes;
//   the bilinearly blended Coons patch of kwbench::CoonsBoundaries
//   (N_ascblc), with the four boundary copies;
//   the offset at 0.2 of a free-form bicubic of k x k spans (k = 2 ... 16,
//   heights 0.2 sin(1.7 i + 2.3 j) over a 3 x 3 square) within 1e-5, bicubic,
//   at the sample parameters (N_apposs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "knotwork.h"
#include "bench/bench_support.h"
#include "bench/speed_shapes.h"

namespace {

void BM_OffsetPlanarCubic(benchmark::State &state) {
    kwtest::TestCurve base = kwbench::wavy_planar_cubic();
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Curve result;
        U_inicur(&result);
        N_appocs(base.get(), 0.1, 3, 0, 4, 1e-4, &result, Point{0, 0, 1}, &stack);
        benchmark::DoNotOptimize(result.pol);
        U_kilcur(&result, &stack);
    }
    N_enurbs(&stack);
}
BENCHMARK(BM_OffsetPlanarCubic)->Unit(benchmark::kMicrosecond);

void BM_OffsetFreeFormSurface(benchmark::State &state) {
    const long k = state.range(0), n = k + 2;
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= n; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= n; ++j)
            row.push_back(ControlPoint{3.0 * i / n, 3.0 * j / n,
                                       0.2 * std::sin(1.7 * i + 2.3 * j), KW_ABSENT_W});
        rows.push_back(row);
    }
    const std::vector<double> knots = kwtest::clamped_uniform_knots(n, 3);
    kwtest::TestSurface base(std::move(rows), 3, 3, knots, knots);
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Surface result;
        U_inisur(&result);
        N_apposs(base.get(), 0.2, 3, 3, 4, 1e-6, 1e-5, &result, &stack);
        benchmark::DoNotOptimize(result.net);
        U_kilsur(&result, &stack);
    }
    N_enurbs(&stack);
}
BENCHMARK(BM_OffsetFreeFormSurface)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SkinTenSections(benchmark::State &state) {
    std::vector<std::unique_ptr<kwtest::TestCurve>> sources;
    for (int k = 0; k < 10; ++k)
        sources.push_back(std::make_unique<kwtest::TestCurve>(
            kwbench::skin_section_points(k), 3, kwtest::clamped_uniform_knots(14, 3)));
    AllocationStack stack;
    N_inurbs(&stack);
    Curve copies[10];
    Curve *sections[10];
    for (int k = 0; k < 10; ++k) sections[k] = &copies[k];
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            U_inicur(&copies[k]);
            U_curcop(sources[k]->get(), &copies[k], &stack);
        }
        Surface skin;
        U_inisur(&skin);
        N_ascgsk(sections, 9, 1, 0, 3, 2, &skin, &stack, &stack);
        benchmark::DoNotOptimize(skin.net);
        U_kilsur(&skin, &stack);
        for (int k = 9; k >= 0; --k) U_kilcur(&copies[k], &stack);
    }
    N_enurbs(&stack);
}
BENCHMARK(BM_SkinTenSections)->Unit(benchmark::kMicrosecond);

void BM_CoonsFourBoundaries(benchmark::State &state) {
    kwbench::CoonsBoundaries b;
    AllocationStack stack;
    N_inurbs(&stack);
    for (auto _ : state) {
        Curve u0, u1, v0, v1;
        U_inicur(&u0);
        U_inicur(&u1);
        U_inicur(&v0);
        U_inicur(&v1);
        U_curcop(b.u0.get(), &u0, &stack);
        U_curcop(b.u1.get(), &u1, &stack);
        U_curcop(b.v0.get(), &v0, &stack);
        U_curcop(b.v1.get(), &v1, &stack);
        OppositeCurvePair uPair = {&u0, &u1};
        OppositeCurvePair vPair = {&v0, &v1};
        Surface patch;
        U_inisur(&patch);
        N_ascblc(uPair, vPair, &patch, &stack, &stack);
        benchmark::DoNotOptimize(patch.net);
        U_kilsur(&patch, &stack);
        U_kilcur(&v1, &stack);
        U_kilcur(&v0, &stack);
        U_kilcur(&u1, &stack);
        U_kilcur(&u0, &stack);
    }
    N_enurbs(&stack);
}
BENCHMARK(BM_CoonsFourBoundaries)->Unit(benchmark::kMicrosecond);

}  // namespace
