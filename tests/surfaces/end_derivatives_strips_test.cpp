// End-derivative adjustment with knot insertion, and boundary strips.
#include <gtest/gtest.h>

#include <cmath>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Changes the end derivatives of curves with N_ascacb, and makes narrow surfaces along a boundary
// with N_ascdfs and N_ascdvf. N_ascacb moves the control points next to the ends and first inserts
// a knot at an end where such a point would turn by more than a limit angle. It can change its
// input, so curves are mostly copied from a source kept for comparison. The strip checks take
// surfaces and side curves from one Boundaries object and compare strips with them.
class EndDerivatives : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};
using BoundaryStrips = EndDerivatives;

// End derivative of a clamped curve by a second-order one-sided difference
// with a step well inside the end span.
Point end_difference(const Curve *C, int end) {
    const long m = C->knt->m;
    const short p = C->p;
    const double *U = C->knt->U;
    const double lo = U[0], hi = U[m];
    // Inserted knots can make the end span much shorter than the range. Tying the step to this
    // span keeps the three samples, at most 2 * h from the end, inside one polynomial piece.
    const double span = end == 0 ? U[p + 1] - U[p] : U[m - p] - U[m - p - 1];
    const double h = 1e-5 * span;
    const double t = end == 0 ? lo : hi, s = end == 0 ? h : -h;
    const short side = end == 0 ? 1 : 2;
    const Point A = reference_point(C, t, side), B = reference_point(C, t + s, side),
                Q = reference_point(C, t + 2 * s, side);
    return Point{(-3 * A.x + 4 * B.x - Q.x) / (2 * s), (-3 * A.y + 4 * B.y - Q.y) / (2 * s),
                 (-3 * A.z + 4 * B.z - Q.z) / (2 * s)};
}

// The largest distance of two curves sampled over [lo, hi].
double deviation(const Curve *A, const Curve *B, double lo, double hi) {
    double worst = 0;
    for (int k = 0; k <= 40; ++k) {
        const double t = lo + (hi - lo) * k / 40.0;
        worst = std::max(worst, gap(reference_point(A, t), reference_point(B, t)));
    }
    return worst;
}

// A curve of vectors away from the origin, as a derivative curve is.
TestCurve vectors(int n) {
    // The limit of N_ascacb is an angle between control points seen as vectors from the origin, so
    // points near the origin would have no usable direction.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= n; ++i)
        P.push_back(plain_point(2 + 0.3 * i, 1 + 0.5 * i - 0.1 * i * i, 0.5 * i));
    return TestCurve(P, 3, kwtest::clamped_uniform_knots(n, 3, 0, 2));
}

TEST_F(EndDerivatives, EndDerivativesTakeTheGivenVectors) {
    const Point T0{0.5, 2.5, 0.9}, T1{1.2, -0.5, 1.1};
    const struct {
        const char *label;
        double limit;
        bool in_place;
        long inserted;
    } cases[] = {
        {"no insertion, separate", 180, false, 0},
        {"no insertion, in place", 180, true, 0},
        {"both ends, separate", 0.5, false, 2},
        {"both ends, in place", 0.5, true, 2},
    };
    // No angle exceeds 180, so that limit rules out insertion, while 0.5 is small enough here to
    // force a knot at both ends.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        TestCurve src = vectors(5);
        Stack stack;
        Curve K = kwtools::copy_on(src.get(), stack);
        Curve sep;
        U_inicur(&sep);
        Curve *out = k.in_place ? &K : &sep;
        ASSERT_EQ(N_ascacb(&K, k.limit, out, stack, T0, T1), 0);
        // One inserted knot adds one control point, so two insertions take n from 5 to 7.
        EXPECT_EQ(out->pol->n, 5 + k.inserted);
        EXPECT_LT(gap(end_difference(out, 0), T0), 1e-6);
        EXPECT_LT(gap(end_difference(out, 1), T1), 1e-6);
        EXPECT_EQ(out->pol->Pw[1].w, KW_ABSENT_W);
        const double *U = src.knots()->U;
        // After insertion the second control point acts only up to the old U[4], and its
        // counterpart only from the old U[5], so the middle span must not move. Without the knots
        // it would.
        if (k.inserted == 2) {
            // Outside the first and last spans the curve is as it was.
            EXPECT_LT(deviation(out, src.get(), U[4], U[5]), 1e-13);
            EXPECT_GT(out->knt->U[4], U[3]);
            EXPECT_LT(out->knt->U[4], U[4]);
        }
    }
}

TEST_F(EndDerivatives, TurnExactlyAtTheLimitInsertsOnlyAtTheOtherEnd) {
    TestCurve src = vectors(5);
    const Point T0{0.5, 2.5, 0.9}, T1{1.2, -0.5, 1.1};
    const ControlPoint *P = src.points().data();
    const double *U = src.knots()->U;
    const double h0 = U[4] - U[3], h1 = U[6] - U[5];
    // A clamped cubic starts with the derivative 3 * (P1 - P0) / h0; solved for P1, that gives the
    // point N_ascacb has to set. The end works the same way with the sign reversed.
    const Point Q1{P[0].wx + h0 / 3 * T0.x, P[0].wy + h0 / 3 * T0.y, P[0].wz + h0 / 3 * T0.z};
    const Point Q4{P[5].wx - h1 / 3 * T1.x, P[5].wy - h1 / 3 * T1.y, P[5].wz - h1 / 3 * T1.z};
    double turn0 = 0, turn1 = 0;
    ASSERT_EQ(G_vecang(Point{P[1].wx, P[1].wy, P[1].wz}, Q1, &turn0), 0);
    ASSERT_EQ(G_vecang(Point{P[4].wx, P[4].wy, P[4].wz}, Q4, &turn1), 0);
    // With equal turns neither end would exceed the limit, and there would be nothing to tell
    // apart.
    ASSERT_NE(turn0, turn1);
    // The limit is the smaller turn: only the other end gets a knot.
    const bool start_at_limit = turn0 < turn1;
    Stack stack;
    Curve K = kwtools::copy_on(src.get(), stack);
    ASSERT_EQ(N_ascacb(&K, std::min(turn0, turn1), &K, stack, T0, T1), 0);
    ASSERT_EQ(K.pol->n, 6);
    if (start_at_limit) {
        EXPECT_EQ(K.knt->U[4], U[4]);
        // Entries 4 and 5 are still the old inner knots, and the new one follows them.
        EXPECT_GT(K.knt->U[6], U[5]);
    } else {
        EXPECT_LT(K.knt->U[4], U[4]);
        // The new knot took entry 4, so the old U[5] has moved up to entry 6.
        EXPECT_EQ(K.knt->U[6], U[5]);
    }
    EXPECT_LT(gap(end_difference(&K, 0), T0), 1e-6);
    EXPECT_LT(gap(end_difference(&K, 1), T1), 1e-6);
}

TEST_F(EndDerivatives, ShortSingleSegmentIsSplitAtItsMidpointFirst) {
    // Control points far from the origin and derivatives close to the
    // curve's own: both insertion knots land near the far end of the
    // segment, less than a quarter apart.
    TestCurve src({plain_point(10, 0, 0), plain_point(10, 1, 0), plain_point(10, 2, 0),
                   plain_point(10, 3, 0)},
                  3, bezier_knots(0, 1));
    // The curve's own end derivative is 3 in y. With 3.15 the second point moves from (10, 1) to
    // (10, 1.05) and the third from (10, 2) to (10, 1.95). Each turns by about 0.28 degrees, just
    // over the limit of 0.2 used below.
    const Point T0{0, 3.15, 0}, T1{0, 3.15, 0};
    Stack stack;
    Curve K = kwtools::copy_on(src.get(), stack);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_ascacb(&K, 0.2, &out, stack, T0, T1), 0);
    // K itself got the midpoint knot.
    ASSERT_EQ(K.pol->n, 4);
    EXPECT_EQ(K.knt->U[4], 0.5);
    EXPECT_LT(deviation(&K, src.get(), 0, 1), 1e-13);
    bool has_mid = false;
    // The position of the midpoint knot depends on where the other knots were inserted, so the
    // whole vector is searched.
    for (long k = 0; k <= out.knt->m; ++k) has_mid = has_mid || out.knt->U[k] == 0.5;
    EXPECT_TRUE(has_mid);
    EXPECT_LT(gap(end_difference(&out, 0), T0), 1e-6);
    EXPECT_LT(gap(end_difference(&out, 1), T1), 1e-6);
}

TEST_F(EndDerivatives, ThreeControlPointsAndRefusals) {
    TestCurve three({plain_point(1, 0, 0), plain_point(1, 1, 0), plain_point(0, 1, 1)}, 2,
                    {0, 0, 0, 1, 1, 1});
    const Point T0{0, 3, 0}, T1{-1, 0, 2};
    Stack stack;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_ascacb(three.get(), 180, &out, stack, T0, T1), 0);
    // The one inner point is set for the end derivative last.
    EXPECT_LT(gap(end_difference(&out, 1), T1), 1e-6);
    // For this quadratic over [0, 1] the inner point is P2 - T1 / 2 = (0, 1, 1) - (-0.5, 0, 1) =
    // (0.5, 1, 0). The start derivative is then (-1, 2, 0) instead of T0, so it is not checked.
    EXPECT_NEAR(out.pol->Pw[1].wx, 0 + 0.5, 1e-15);
    EXPECT_NEAR(out.pol->Pw[1].wz, 1 - 1.0, 1e-15);

    TestCurve one({plain_point(1, 0, 0), plain_point(1, 1, 0)}, 1, {0, 0, 1, 1});
    Curve keep;
    U_inicur(&keep);
    EXPECT_EQ(N_ascacb(one.get(), 180, one.get(), stack, T0, T1), 1);
    expect_error(14, "N_ASCACB");
    // The refused call was to work in place, so the curve itself must be unchanged.
    EXPECT_EQ(one.points()[1].wx, 1.0);
    TestCurve rational(kwtools::points_of(three.get()), 2, {0, 0, 0, 1, 1, 1});
    U_curnrr(rational.get());
    EXPECT_EQ(N_ascacb(rational.get(), 180, &keep, stack, T0, T1), 1);
    expect_error(14, "N_ASCACB");
    // A refused call leaves a separate output curve as it was initialised.
    EXPECT_EQ(keep.pol, nullptr);
}

TEST_F(EndDerivatives, HeapFailure) {
    TestCurve src = vectors(5);
    const Point T0{0.5, 2.5, 0.9}, T1{1.2, -0.5, 1.1};
    for (bool in_place : {false, true}) {
        // K is filled in the preparation step and used in the next one, so it lives outside both.
        // A fresh copy is needed because N_ascacb may already have changed it when it fails.
        Curve K;
        kwtools::for_each_prepared_failure(
            [&](AllocationStack *s) { K = kwtools::copy_on(src.get(), s); },
            [&](AllocationStack *s) {
                Curve out;
                U_inicur(&out);
                return N_ascacb(&K, 0.5, in_place ? &K : &out, s, T0, T1);
            },
            [&](long k, short status) {
                EXPECT_EQ(status, 1) << k;
                EXPECT_EQ(NERR.code, 15) << k;
            });
    }
}

// ---- strips --------------------------------------------------------------

Boundaries strip_surface(int n, int m) {
    const Net net = make_net(n, m, [](int i, int j) {
        return Point{i + 0.1 * j * j, j - 0.2 * i, 0.3 * i * j - 0.2 * i * i + 0.1 * j};
    });
    return boundaries_of(net, 3, 2, kwtest::clamped_uniform_knots(n, 3, 0, 2),
                         kwtest::clamped_uniform_knots(m, 2, 1, 2.5));
}

TEST_F(BoundaryStrips, SurfaceStripIsTheEndSpanOfTheSide) {
    // With n = 3 and m = 2 the first surface is a single Bezier patch; the second has three inner
    // knots in each direction.
    Boundaries bezier = strip_surface(3, 2);
    Boundaries uneven = strip_surface(6, 5);
    const Surface *S = uneven.surface->get();
    const double *U = S->uknt->U, *V = S->vknt->U;
    // The u and v limits of the strip for each side, with a filler at index 0 because sides count
    // from 1. Across the side it covers one knot span, along the side the full range.
    const double rect[5][4] = {{0, 0, 0, 0},
                               {U[0], U[4], 1, 2.5},
                               {U[6], U[10], 1, 2.5},
                               {0, 2, V[0], V[3]},
                               {0, 2, V[5], V[8]}};
    for (short side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        Stack stack;
        Surface strip;
        U_inisur(&strip);
        ASSERT_EQ(N_ascdfs(bezier.surface->get(), side, &strip, stack), 0);
        // A single patch has one span in each direction, so its strip is the complete net.
        EXPECT_TRUE(kwtools::same_net(&strip, bezier.surface->rows()));
        Surface part;
        U_inisur(&part);
        ASSERT_EQ(N_ascdfs(uneven.surface->get(), side, &part, stack), 0);
        const double *r = rect[side];
        EXPECT_EQ(part.uknt->U[0], r[0]);
        EXPECT_EQ(part.uknt->U[part.uknt->m], r[1]);
        EXPECT_EQ(part.vknt->U[0], r[2]);
        EXPECT_EQ(part.vknt->U[part.vknt->m], r[3]);
        EXPECT_LT(kwtools::surface_deviation(&part, S, r[0], r[1], r[2], r[3]), 1e-13);
    }
    for (short side : {0, 5}) {
        Stack stack;
        Surface strip;
        U_inisur(&strip);
        EXPECT_EQ(N_ascdfs(bezier.surface->get(), side, &strip, stack), 1);
        expect_error(13, "N_ASCDFS");
    }
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Surface out;
        U_inisur(&out);
        return N_ascdfs(uneven.surface->get(), 2, &out, s) == 1;
    });
}

TEST_F(BoundaryStrips, CurveStripCarriesTheCurveAndItsDerivative) {
    Boundaries B = strip_surface(5, 4);
    // Boundary and derivative curve of each side: C1, D1 ... C4, D4.
    for (short side : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(side);
        // Side 7 is accepted as well and has to give the same strip as side 4.
        const int k = side == 7 ? 3 : side - 1;
        Curve *E = B.at(2 * k), *D = B.at(2 * k + 1);
        Stack stack;
        Surface strip;
        U_inisur(&strip);
        ASSERT_EQ(N_ascdvf(E, D, side, &strip, stack), 0);
        const short s = side == 7 ? 4 : side;
        const bool rows = s <= 2;
        const long line = (s == 1 || s == 3) ? 0 : 1;
        for (long i = 0; i <= E->pol->n; ++i) {
            const ControlPoint &P = rows ? strip.net->Pw[line][i] : strip.net->Pw[i][line];
            EXPECT_TRUE(kwtools::same_bits(P, E->pol->Pw[i]));
        }
        Curve again;
        U_inicur(&again);
        // Reading the cross derivative back from the strip has to return D, whichever side the
        // second line lies on.
        ASSERT_EQ(N_symcbn(&strip, s, &again, stack), 0);
        ASSERT_EQ(again.pol->n, D->pol->n);
        for (long i = 0; i <= D->pol->n; ++i) {
            const ControlPoint &P = again.pol->Pw[i], &Q = D->pol->Pw[i];
            EXPECT_LT(std::fabs(P.wx - Q.wx) + std::fabs(P.wy - Q.wy) + std::fabs(P.wz - Q.wz),
                      1e-14);
        }
    }
    Stack stack;
    Surface strip;
    U_inisur(&strip);
    TestCurve off(kwtools::points_of(B.at(1)), B.at(1)->p, kwtools::knots_of(B.at(1)));
    // An inner knot moved by one representable number is enough for a refusal: the knots of curve
    // and derivative must match exactly.
    off.knot_values()[4] = std::nextafter(off.knot_values()[4], 10.0);
    EXPECT_EQ(N_ascdvf(B.at(0), off.get(), 1, &strip, stack), 1);
    expect_error(14, "N_ASCDVF");
    TestCurve rational(kwtools::points_of(B.at(0)), B.at(0)->p, kwtools::knots_of(B.at(0)));
    U_curnrr(rational.get());
    EXPECT_EQ(N_ascdvf(rational.get(), B.at(1), 1, &strip, stack), 1);
    expect_error(14, "N_ASCDVF");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Surface out;
        U_inisur(&out);
        return N_ascdvf(B.at(4), B.at(5), 3, &out, s) == 1;
    });
}

}  // namespace
