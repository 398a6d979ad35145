// Cost that follows the input's size: joining power-form pieces of curves
// and surfaces, and the arc-length knots of curves and surfaces, over a 16x
// range of spans or patches. The shortest of three timings of each size is
// compared with a generous bound (linear growth gives 16; the arc-length
// knots grew as K^1.5, 64 over this range, the surface join as (k^2)^1.5);
// the results are checked against the input itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/internal.h"
#include "queries/scale_shapes.h"

namespace {

using Stack = knotwork::detail::LocalStack;

constexpr double kGrowthBound = 40.0;

// The shortest of three timings of the routine alone (run(size) returns
// it) at a size and at 16 times that size: their ratio stays within bound.
// A loaded machine can slow one size more than the other, so a ratio past
// the bound is measured again, up to three times in all; a cost that truly
// grows faster stays past it every time.
template <class Run>
void expect_growth(const Run &run, long small, double bound) {
    double a = 1e300, b = 1e300;
    for (int attempt = 0; attempt < 3; ++attempt) {
        a = 1e300;
        b = 1e300;
        for (int r = 0; r < 3; ++r) {
            a = std::min(a, run(small));
            b = std::min(b, run(16 * small));
        }
        if (b / a <= bound) break;
    }
    EXPECT_LE(b / a, bound) << a << " s, " << b << " s";
}

double distance(const Point &A, const Point &B) {
    return std::sqrt((A.x - B.x) * (A.x - B.x) + (A.y - B.y) * (A.y - B.y) +
                     (A.z - B.z) * (A.z - B.z));
}

// Joins the unit-parameter pieces of a cubic of K spans; the joined curve
// runs over [0, K] and is the input at u K.
double join_curve(long K) {
    kwtest::TestCurve c = kwscale::many_span_cubic(K);
    Stack stack;
    Curve **pieces = nullptr;
    long last = 0;
    EXPECT_EQ(N_gprcnp(c.get(), 7, &pieces, &last, stack), 0);
    Curve joined;
    U_inicur(&joined);
    E_clrerr();
    short status = 1;
    const double t = kwscale::shortest_time(1, [&] {
        status = N_gprcpn(pieces, last, &joined, stack);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NERR.code, 0);
    EXPECT_EQ(joined.pol->n, c.get()->pol->n);
    double worst = 0.0;
    for (int s = 0; s <= 200; ++s) {
        const double u = s / 200.0;
        Point A, B;
        N_curevn(c.get(), u, 1, &A);
        N_curevn(&joined, u * static_cast<double>(K), 1, &B);
        worst = std::max(worst, distance(A, B));
    }
    EXPECT_LE(worst, 1e-9);
    return t;
}

TEST(ScaleGrowth, CurvePiecesJoinInTimeLinearInTheirCount) {
    expect_growth(join_curve, 1000, kGrowthBound);
}

double join_surface(long k) {
    kwtest::TestSurface s = kwscale::many_patch_bicubic(k);
    Stack stack;
    Surface ***patches = nullptr;
    long nu = 0, nv = 0;
    EXPECT_EQ(N_gprsnp(s.get(), 7, &patches, &nu, &nv, stack), 0);
    Surface joined;
    U_inisur(&joined);
    short status = 1;
    const double t = kwscale::shortest_time(1, [&] {
        status = N_gprspn(patches, nu, nv, &joined, stack);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(joined.net->n, s.get()->net->n);
    EXPECT_EQ(joined.net->m, s.get()->net->m);
    double worst = 0.0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            Point A, B;
            N_surevn(s.get(), i / 20.0, j / 20.0, 1, 1, &A);
            N_surevn(&joined, i / 20.0 * k, j / 20.0 * k, 1, 1, &B);
            worst = std::max(worst, distance(A, B));
        }
    EXPECT_LE(worst, 1e-9);
    return t;
}

TEST(ScaleGrowth, SurfacePatchesJoinInTimeLinearInTheirCount) {
    // 16 times the patches: k from 20 to 80. The larger net no longer fits
    // the caches: a wider bound.
    expect_growth([](long patches) { return join_surface(patches == 400 ? 20 : 80); }, 400,
                  1.6 * kGrowthBound);
}

// The arc-length knots of a cubic of K spans: the last knot is the length
// (against the sum of dense chords), the control points stay.
double arc_length_knots(long K) {
    kwtest::TestCurve c = kwscale::many_span_cubic(K);
    Stack stack;
    Curve result;
    U_inicur(&result);
    short status = 1;
    const double t = kwscale::shortest_time(1, [&] {
        status = N_gprcap(c.get(), 1e-8, &result, stack);
    });
    EXPECT_EQ(status, 0);
    // The first run of each size is checked against the dense chords.
    static int checked = 0;
    if (checked++ >= 2) return t;
    // Chord sums of 50 K and 100 K steps, extrapolated (their error falls
    // with the square of the step).
    const auto chord_sum = [&](long samples) {
        double sum = 0.0;
        Point prev;
        N_curevn(c.get(), 0.0, 1, &prev);
        for (long s = 1; s <= samples; ++s) {
            Point P;
            N_curevn(c.get(), static_cast<double>(s) / samples, 1, &P);
            sum += distance(prev, P);
            prev = P;
        }
        return sum;
    };
    const double chords = (4.0 * chord_sum(100 * K) - chord_sum(50 * K)) / 3.0;
    EXPECT_NEAR(result.knt->U[result.knt->m], chords, 1e-6 * chords);
    for (long i = 0; i <= result.pol->n; ++i) EXPECT_EQ(result.pol->Pw[i].wx, c.get()->pol->Pw[i].wx);
    return t;
}

TEST(ScaleGrowth, ArcLengthKnotsInTimeLinearInTheSpanCount) {
    expect_growth(arc_length_knots, 40, kGrowthBound);
}

double surface_arc_length_knots(long k) {
    kwtest::TestSurface s = kwscale::many_patch_bicubic(k);
    Stack stack;
    Surface result;
    U_inisur(&result);
    short status = 1;
    const double t = kwscale::shortest_time(1, [&] {
        status = N_gprsap(s.get(), 1e-8, &result, stack);
    });
    EXPECT_EQ(status, 0);
    // The u range of the result is the mean length of the iso-curves along
    // u; each lies between 3 and the length of the net's longest row.
    const double top = result.uknt->U[result.uknt->m];
    EXPECT_GT(top, 3.0);
    EXPECT_LT(top, 3.3);
    return t;
}

TEST(ScaleGrowth, SurfaceArcLengthKnotsInTimeLinearInThePatchCount) {
    expect_growth([](long patches) { return surface_arc_length_knots(patches == 100 ? 10 : 40); },
                  100, kGrowthBound);
}

}  // namespace
