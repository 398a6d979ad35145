// Surfaces through or near points inside four boundary curves: the
// boundaries and the given cross derivatives are kept, the points are met.
#include <gtest/gtest.h>

#include <cmath>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Fits surfaces with N_fitsis and N_fitsas to four boundary curves, optional cross derivatives and
// 16 inner points, then measures the results by evaluating them. source() supplies the curves,
// bumped_points() the targets, and Data copies the curves onto the stack of each case and arranges
// the pointer arrays the fits take. edge_gap, cross_gap and distance_to return worst or nearest
// distances for the tests to bound. The error record is cleared before each test, and refused or
// failed calls are checked through it.
class BoundaryPointFits : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// A bicubic spline on [0, 1] x [0, 1] whose boundary data are used, and
// points taken from it with a bump added inside.
Boundaries source() {
    const Net net = make_net(4, 4, [](int i, int j) {
        // The 0.02 * i term skews y along i and the sine bends z in both directions, so opposite
        // boundaries are different curves.
        return Point{0.25 * i, 0.25 * j + 0.02 * i, 0.1 * std::sin(i + 0.7 * j)};
    });
    return boundaries_of(net, 3, 3, kwtest::clamped_uniform_knots(4, 3),
                         kwtest::clamped_uniform_knots(4, 3));
}

std::vector<Point> bumped_points(const Surface *S) {
    std::vector<Point> Q;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            // Parameters run from 0.2 to 0.8, strictly inside the boundaries. The bump there is
            // about 0.017 to 0.046, far above the 1e-4 fit tolerance, so the source surface itself
            // would not meet the points.
            const double u = i / 5.0, v = j / 5.0;
            Point P = reference_point(S, u, v);
            P.z += 0.05 * std::sin(3.1 * u) * std::sin(3.1 * v);
            Q.push_back(P);
        }
    return Q;
}

// Copies of the eight curves; derivative curves given by the mask
// (8 D1, 4 D2, 2 D3, 1 D4).
struct Data {
    // Even entries are the boundaries C1 to C4, and each odd entry is the cross derivative of the
    // boundary before it. The pointer members below point into this array, so a copied Data would
    // still refer to the original's curves.
    Curve c[8];
    Curve *v[2], *u[2];
    OppositeCurvePair up, vp;
    // Sets every pointer anew, so calling it again also resets entries a fit has filled in. Mask
    // 10, for example, gives D1 and D3 and leaves v[1] and u[1] null.
    void make(Boundaries &B, int mask, AllocationStack *s) {
        for (int k = 0; k < 8; ++k) c[k] = kwtools::copy_on(B.at(k), s);
        up[0] = &c[4];
        up[1] = &c[6];
        vp[0] = &c[0];
        vp[1] = &c[2];
        v[0] = mask & 8 ? &c[1] : nullptr;
        v[1] = mask & 4 ? &c[3] : nullptr;
        u[0] = mask & 2 ? &c[5] : nullptr;
        u[1] = mask & 1 ? &c[7] : nullptr;
    }
};

// Largest distance between C and side 1 (u = 0), 2 (u = 1), 3 (v = 0) or 4 (v = 1) of S, taken at
// 21 parameters. The evaluation flag changes from 1 to 2 at parameter 1.
double edge_gap(const Surface *S, const Curve *C, int side) {
    double worst = 0;
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        const short st = k == 20 ? 2 : 1;
        const double f = side == 1 || side == 3 ? 0.0 : 1.0;
        const short sf = f == 1.0 ? 2 : 1;
        const Point P =
            side <= 2 ? reference_point(S, f, t, sf, st) : reference_point(S, t, f, st, sf);
        worst = std::max(worst, gap(P, reference_point(C, t, st)));
    }
    return worst;
}

// The cross derivative of S across a side (per unit of u for sides 1, 2,
// of v for 3, 4) by a second-order one-sided difference, against D.
double cross_gap(const Surface *S, const Curve *D, int side) {
    double worst = 0;
    const double h = 1e-5;
    for (int k = 0; k <= 10; ++k) {
        const double t = k / 10.0;
        const short st = k == 10 ? 2 : 1;
        // On the far sides the step is negative, which keeps the samples in the domain: 1, 0.99999
        // and 0.99998. Dividing by 2 * s keeps the derivative in the direction of increasing
        // parameter.
        const double f = side == 1 || side == 3 ? 0.0 : 1.0, s = f == 0.0 ? h : -h;
        auto at = [&](double x) {
            return side <= 2 ? reference_point(S, x, t, x == 1.0 ? 2 : 1, st)
                             : reference_point(S, t, x, st, x == 1.0 ? 2 : 1);
        };
        const Point A = at(f), B = at(f + s), C = at(f + 2 * s);
        const Point d{(-3 * A.x + 4 * B.x - C.x) / (2 * s), (-3 * A.y + 4 * B.y - C.y) / (2 * s),
                      (-3 * A.z + 4 * B.z - C.z) / (2 * s)};
        worst = std::max(worst, gap(d, reference_point(D, t, st)));
    }
    return worst;
}

// The distance of P from S by point inversion from the nearest of a grid.
double distance_to(Surface *S, Point P) {
    // The nearest of 21 x 21 grid points gives the inversion its starting parameters, so that the
    // search begins close to P.
    double best = 1e300, bu = 0, bv = 0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const double g =
                gap(reference_point(S, i / 20.0, j / 20.0, i == 20 ? 2 : 1, j == 20 ? 2 : 1), P);
            if (g < best) {
                best = g;
                bu = i / 20.0;
                bv = j / 20.0;
            }
        }
    double u = 0, v = 0;
    Point X;
    N_gprsin(S, bu, bv, 1e-12, 1e-12, &u, &v, &X, P);
    return gap(X, P);
}

TEST_F(BoundaryPointFits, EveryMaskKeepsBoundariesAndGivenCrossDerivatives) {
    Boundaries B = source();
    std::vector<Point> Q = bumped_points(B.surface->get());
    // The masks cover no derivative, all four, one or both of the v pair, one from each pair, and
    // one or both of the u pair.
    for (int mask : {0, 15, 8, 12, 10, 3, 1}) {
        for (bool interpolate : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "mask " << mask << (interpolate ? " fitsis" : " fitsas"));
            Stack stack;
            Data d;
            d.make(B, mask, stack);
            Surface S;
            U_inisur(&S);
            // No expected outcome is -1, so the check at the end shows that N_fitsas has set done.
            short done = -1;
            const short status = interpolate
                                     ? N_fitsis(Q.data(), static_cast<long>(Q.size()) - 1, d.up,
                                                d.vp, d.v, d.u, 0, &S, stack, stack)
                                     : N_fitsas(Q.data(), static_cast<long>(Q.size()) - 1, d.up,
                                                d.vp, d.v, d.u, 1e-4, &S, &done, stack, stack);
            ASSERT_EQ(status, 0) << NERR.code << " " << (NERR.name ? NERR.name : "");
            const int side_curve[4] = {0, 2, 4, 6};
            for (int s = 1; s <= 4; ++s) EXPECT_LT(edge_gap(&S, B.at(side_curve[s - 1]), s), 1e-9);
            const int bit[4] = {8, 4, 2, 1};
            // Tests the mask, not the pointers, since a fit may fill null entries with curves of
            // its own.
            for (int s = 1; s <= 4; ++s)
                if (mask & bit[s - 1]) {
                    EXPECT_LT(cross_gap(&S, B.at(side_curve[s - 1] + 1), s), 1e-4) << s;
                }
            if (interpolate) {
                for (const Point &P : Q) EXPECT_LT(distance_to(&S, P), 1e-6);
            } else if (done == 1) {
                for (const Point &P : Q) EXPECT_LT(distance_to(&S, P), 1e-4 + 1e-9);
            }
            if (!interpolate) {
                EXPECT_NE(done, -1);
            }
        }
    }
}

TEST_F(BoundaryPointFits, MadeCurvesComeBackThroughNullEntries) {
    Boundaries B = source();
    std::vector<Point> Q = bumped_points(B.surface->get());
    Stack stack;
    Data d;
    d.make(B, 8, stack);
    // One entry is given and one is null, so the fit has a slot in which to return the D2 it
    // makes; the u derivatives are passed as no array at all.
    Curve *vd[2] = {d.v[0], nullptr};
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(N_fitsis(Q.data(), static_cast<long>(Q.size()) - 1, d.up, d.vp, vd, nullptr, 0, &S,
                       stack, stack),
              0);
    ASSERT_NE(vd[1], nullptr);
    // The made D2 is the cross derivative the result has along side 2,
    // held by one row only: its end values are the tangents of C3 and C4.
    Point T[2];
    // C3 is side 3 (v = 0), so its end at u = 1 is the corner where D2 starts. T[1] is the first
    // derivative there.
    ASSERT_EQ(N_curder(d.up[0], 1.0, 1, 1, T), 0);
    EXPECT_LT(gap(reference_point(vd[1], 0.0), T[1]), 1e-9);
    ASSERT_EQ(N_curder(d.up[1], 1.0, 1, 1, T), 0);
    EXPECT_LT(gap(reference_point(vd[1], 1.0, 2), T[1]), 1e-9);
}

TEST_F(BoundaryPointFits, RationalCurvesAreRefused) {
    Boundaries B = source();
    std::vector<Point> Q = bumped_points(B.surface->get());
    // Index 4 is the boundary C3 and index 1 the derivative D1, so a rational curve is tried in
    // both roles.
    for (int which : {4, 1}) {
        SCOPED_TRACE(which);
        Stack stack;
        Data d;
        d.make(B, 15, stack);
        U_curnrr(&d.c[which]);
        // The knots of C1 are noted before the calls, to show that a refusal leaves this input as
        // it was.
        const std::vector<double> K = kwtools::knots_of(&d.c[0]);
        Surface S;
        U_inisur(&S);
        short done = 0;
        EXPECT_EQ(N_fitsas(Q.data(), static_cast<long>(Q.size()) - 1, d.up, d.vp, d.v, d.u, 1e-4,
                           &S, &done, stack, stack),
                  1);
        expect_error(14, "N_FITSAS");
        EXPECT_EQ(N_fitsis(Q.data(), static_cast<long>(Q.size()) - 1, d.up, d.vp, d.v, d.u, 0, &S,
                           stack, stack),
                  1);
        expect_error(14, "N_FITSIS");
        EXPECT_EQ(kwtools::knots_of(&d.c[0]), K);
        EXPECT_EQ(S.net, nullptr);
    }
}

TEST_F(BoundaryPointFits, HeapFailure) {
    Boundaries B = source();
    std::vector<Point> Q = bumped_points(B.surface->get());
    for (int mask : {0, 8, 15}) {
        SCOPED_TRACE(mask);
        Data d;
        // The curves are copied in the preparation step and the fit runs in the next one; d lives
        // outside both so that they share it.
        kwtools::for_each_prepared_failure([&](AllocationStack *s) { d.make(B, mask, s); },
                                           [&](AllocationStack *s) {
                                               Surface S;
                                               U_inisur(&S);
                                               return N_fitsis(Q.data(),
                                                               static_cast<long>(Q.size()) - 1,
                                                               d.up, d.vp, d.v, d.u, 0, &S, s, s);
                                           },
                                           [&](long k, short status) {
                                               EXPECT_EQ(status, 1) << k;
                                               EXPECT_EQ(NERR.code, 15) << k;
                                           });
    }
}

}  // namespace
