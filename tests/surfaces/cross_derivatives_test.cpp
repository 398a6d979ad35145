// Cross-boundary derivative curves: blended end frames, combinations of two
// direction curves, and a surface side's derivative with new end data.
#include <gtest/gtest.h>

#include <cmath>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Builds cross-derivative curves along a boundary in three ways and compares them with results
// known beforehand. N_asccbd blends two end frames along a curve, N_asccd2 combines two direction
// curves so that the result meets given vectors, and N_ascdfb takes the derivative of a surface
// side and changes its end data. Results are evaluated at sample parameters, with end derivatives
// taken by difference quotients. The three builders also run under heap failures, where they must
// report status 1.
class CrossDerivatives : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// The weights need not add up to 1: with 1 - s and s this interpolates, with 0.5 / h and -0.5 / h
// it forms a central difference.
Point mix(double a, Point A, double b, Point B) {
    return Point{a * A.x + b * B.x, a * A.y + b * B.y, a * A.z + b * B.z};
}
Point euclid(const ControlPoint &P) {
    Point R;
    A_euclid(P, &R);
    return R;
}

// Derivative of a curve by differences: central inside, second-order
// one-sided at the ends.
Point difference(const Curve *C, double t) {
    // The step follows the range, for example 2e-4 on [0, 2]. Halving digits between truncation
    // and rounding this way is why callers allow an error of 1e-5.
    const double lo = C->knt->U[0], hi = C->knt->U[C->knt->m], h = 1e-4 * (hi - lo);
    const auto at = [&](double u) { return reference_point(C, u, u >= hi ? 2 : 1); };
    if (t - h < lo || t + h > hi) {
        // Near the start the step goes forwards, near the end backwards. The formula holds for
        // both signs because it divides by the signed 2 * s, and it is exact for quadratics.
        const double s = t - h < lo ? h : -h;
        const Point A = at(t), B = at(t + s), Q = at(t + 2 * s);
        return Point{(-3 * A.x + 4 * B.x - Q.x) / (2 * s), (-3 * A.y + 4 * B.y - Q.y) / (2 * s),
                     (-3 * A.z + 4 * B.z - Q.z) / (2 * s)};
    }
    return mix(0.5 / h, at(t + h), -0.5 / h, at(t - h));
}

// ---- blended end frames --------------------------------------------------

TEST_F(CrossDerivatives, BlendedCurveEndsAtTheGivenVectorsOnTheAlgebrasRange) {
    // The result has its own range: curves over [0, 0.5] and [2, 3] both give [0, 1], while [0, 2]
    // is kept.
    const struct {
        double lo, hi, dlo, dhi;
    } ranges[] = {{0, 0.5, 0, 1}, {0, 2, 0, 2}, {2, 3, 0, 1}};
    const Point N0{0.1, -0.2, 1}, N1{-0.3, 0.1, 2};
    const Point P0{0.3, 1.1, -0.2}, P1{-0.4, 0.9, 0.3};
    for (const auto &r : ranges) {
        SCOPED_TRACE(r.hi);
        TestCurve E({plain_point(0, 0, 0), plain_point(1, 0.3, 0.1), plain_point(2, -0.2, 0.2),
                     plain_point(3, 0.1, 0)},
                    3, bezier_knots(r.lo, r.hi));
        Stack stack;
        Curve D;
        U_inicur(&D);
        ASSERT_EQ(N_asccbd(E.get(), &D, stack, N0, N1, P0, P1), 0);
        EXPECT_EQ(D.knt->U[0], r.dlo);
        EXPECT_EQ(D.knt->U[D.knt->m], r.dhi);
        // The end control points are compared exactly: they must be the given vectors, without
        // rounding.
        const ControlPoint &F = D.pol->Pw[0], &L = D.pol->Pw[D.pol->n];
        EXPECT_EQ(F.wx, P0.x);
        EXPECT_EQ(F.wy, P0.y);
        EXPECT_EQ(F.wz, P0.z);
        EXPECT_EQ(L.wx, P1.x);
        EXPECT_EQ(L.wy, P1.y);
        EXPECT_EQ(L.wz, P1.z);
        EXPECT_EQ(F.w, KW_ABSENT_W);
    }
}

TEST_F(CrossDerivatives, BlendedCurveAlongAStraightBoundaryIsLinear) {
    // E' is constant and both frames are equal, so alpha E' + beta B runs
    // linearly from P0 to P1: its midpoint is their mean.
    TestCurve E({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 2, 0)}, 2,
                {0, 0, 0, 2, 2, 2});
    // E' is (1, 1, 0) and N points along z, so P0 and P1 lie in the plane that E' and its
    // perpendicular span. The midpoint has to be (1.25, 0.5, 0).
    const Point N{0, 0, 3}, P0{0.5, 1.5, 0}, P1{2, -0.5, 0};
    Stack stack;
    Curve D;
    U_inicur(&D);
    ASSERT_EQ(N_asccbd(E.get(), &D, stack, N, N, P0, P1), 0);
    for (double s : {0.25, 0.5, 0.75}) {
        const Point M = reference_point(&D, 2 * s);
        EXPECT_LT(gap(M, mix(1 - s, P0, s, P1)), 1e-13) << s;
    }
}

TEST_F(CrossDerivatives, BlendedCurveRefusesANormalAlongTheTangent) {
    TestCurve E({plain_point(0, 0, 0), plain_point(1, 0, 0)}, 1, {0, 0, 1, 1});
    Stack stack;
    Curve D;
    U_inicur(&D);
    // The line runs along x, and so does the first normal (2, 0, 0), which leaves no second
    // direction for the frame at the start. The normal at the other end is valid.
    EXPECT_EQ(N_asccbd(E.get(), &D, stack, Point{2, 0, 0}, Point{0, 0, 1}, Point{0, 1, 0},
                       Point{0, 1, 0}),
              1);
    expect_error(17, "G_VECNIP");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve out;
        U_inicur(&out);
        return N_asccbd(E.get(), &out, s, Point{0, 0, 1}, Point{0, 0, 1}, Point{0, 1, 0},
                        Point{0.2, 1, 0}) == 1;
    });
}

// ---- combinations of two direction curves ---------------------------------

struct Directions {
    // The two curves share one knot vector with an inner knot at 0.4. C1 stays far from parallel
    // to C2, so coefficients for the pair are well determined.
    TestCurve C1{{plain_point(1, 0, 0), plain_point(1, 0.5, 0.2), plain_point(0.8, 1, 0.1),
                  plain_point(0.6, 1.1, 0), plain_point(0.5, 1, 0)},
                 3,
                 {0, 0, 0, 0, 0.4, 1, 1, 1, 1}};
    TestCurve C2{{plain_point(0, 0, 1), plain_point(0.2, 0.1, 1), plain_point(0.1, 0.3, 0.9),
                  plain_point(0.05, 0.3, 1.1), plain_point(0, 0.2, 1)},
                 3,
                 {0, 0, 0, 0, 0.4, 1, 1, 1, 1}};
};

TEST_F(CrossDerivatives, CombinationReproducesLinearAndQuadraticCoefficients) {
    const struct {
        long n;
        // n is the highest index of the data: two vectors for linear coefficients, five for
        // quadratic ones. The builder sees only V and t, and has to recover a(t) and b(t) between
        // them as well.
        double a0, a1, a2, b0, b1, b2;
    } cases[] = {{1, 1, 2, 0, -0.5, 1, 0}, {4, 1, 2, -1.5, -0.5, 1, 0.8}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.n);
        Directions dirs;
        const auto a = [&](double t) { return k.a0 + k.a1 * t + k.a2 * t * t; };
        const auto b = [&](double t) { return k.b0 + k.b1 * t + k.b2 * t * t; };
        const auto exact = [&](double t) {
            return mix(a(t), reference_point(dirs.C1.get(), t, t == 1 ? 2 : 1), b(t),
                       reference_point(dirs.C2.get(), t, t == 1 ? 2 : 1));
        };
        std::vector<double> t;
        std::vector<Point> V;
        for (long i = 0; i <= k.n; ++i) {
            t.push_back(static_cast<double>(i) / k.n);
            V.push_back(exact(t.back()));
        }
        const std::vector<double> K1 = kwtools::knots_of(dirs.C1.get());
        Stack stack;
        Curve D;
        U_inicur(&D);
        ASSERT_EQ(N_asccd2(dirs.C1.get(), dirs.C2.get(), V.data(), t.data(), k.n, &D, stack), 0)
            << NERR.code << " " << (NERR.name ? NERR.name : "");
        for (int s = 0; s <= 20; ++s) {
            const double u = s / 20.0;
            EXPECT_LT(gap(reference_point(&D, u, s == 20 ? 2 : 1), exact(u)), 1e-12) << u;
        }
        // The direction curves must come back unrefined. Both are compared with K1 because they
        // started with the same knots.
        EXPECT_EQ(kwtools::knots_of(dirs.C1.get()), K1);
        EXPECT_EQ(kwtools::knots_of(dirs.C2.get()), K1);
    }
}

TEST_F(CrossDerivatives, CombinationRefusals) {
    Directions dirs;
    std::vector<double> t{0, 0.5, 1};
    std::vector<Point> V(3, Point{1, 1, 1});
    Stack stack;
    Curve D;
    U_inicur(&D);
    // n = 0 means a single vector, too few for both ends of the range.
    EXPECT_EQ(N_asccd2(dirs.C1.get(), dirs.C2.get(), V.data(), t.data(), 0, &D, stack), 1);
    expect_error(14, "N_ASCCD2");
    // The first parameter misses the start of the range by 1e-9, and that is already refused.
    std::vector<double> off{1e-9, 0.5, 1};
    EXPECT_EQ(N_asccd2(dirs.C1.get(), dirs.C2.get(), V.data(), off.data(), 2, &D, stack), 1);
    expect_error(14, "N_ASCCD2");
    TestCurve rational(kwtools::points_of(dirs.C2.get()), 3, kwtools::knots_of(dirs.C2.get()));
    U_curnrr(rational.get());
    EXPECT_EQ(N_asccd2(dirs.C1.get(), rational.get(), V.data(), t.data(), 2, &D, stack), 1);
    expect_error(14, "N_ASCCD2");
    // C1 itself as the second direction: parallel everywhere.
    EXPECT_EQ(N_asccd2(dirs.C1.get(), dirs.C1.get(), V.data(), t.data(), 2, &D, stack), 1);
    // With parallel directions the two coefficients are not determined, so the equations for them
    // are singular.
    EXPECT_EQ(NERR.code, 11);
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve out;
        U_inicur(&out);
        return N_asccd2(dirs.C1.get(), dirs.C2.get(), V.data(), t.data(), 2, &out, s) == 1;
    });
}

// ---- a surface side with new end data -------------------------------------

// A non-rational surface of degree p x q with (n + 1) x (m + 1) points over
// [0, 2] x [1, 2.5].
Boundaries side_surface(int n, int m, short p, short q) {
    const Net net = make_net(n, m, [](int i, int j) {
        // The i * j term gives the surface a twist, and the squares make its derivatives vary
        // along the sides.
        return Point{i + 0.1 * j * j, j - 0.2 * i, 0.3 * i * j - 0.2 * i * i + 0.1 * j};
    });
    return boundaries_of(net, p, q, kwtest::clamped_uniform_knots(n, p, 0, 2),
                         kwtest::clamped_uniform_knots(m, q, 1, 2.5));
}

TEST_F(CrossDerivatives, SideDerivativeWithoutEndDataIsTheSurfaces) {
    Boundaries B = side_surface(5, 6, 3, 2);
    // Sides count from 1, so entry 0 is only a filler.
    const int index[5] = {0, 1, 3, 5, 7};  // derivative curve of side k
    for (short side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        Stack stack;
        Curve D;
        U_inicur(&D);
        ASSERT_EQ(N_ascdfb(B.surface->get(), side, nullptr, nullptr, nullptr, nullptr, &D, stack),
                  0);
        const Curve *want = B.at(index[side]);
        // Without end data the knots stay exactly those of the surface side.
        EXPECT_EQ(kwtools::knots_of(&D), kwtools::knots_of(want));
        for (long i = 0; i <= want->pol->n; ++i)
            EXPECT_LT(gap(euclid(D.pol->Pw[i]), euclid(want->pol->Pw[i])), 1e-13);
    }
}

TEST_F(CrossDerivatives, SideDerivativeTakesTheGivenEndData) {
    const Point V0{0.2, 1, -0.3}, V1{-0.1, 0.8, 0.5}, T0{0.4, 0.1, 0.2}, T1{-0.2, 0.3, 0.1};
    const struct {
        const char *label;
        int n, m;
        short p, q;
        short side;
        double lo, hi;  // range of the result
        short degree;
    } cases[] = {
        {"n > 3, p = 2", 5, 6, 3, 2, 1, 1, 2.5, 2},
        {"n > 3 along u", 5, 6, 3, 2, 4, 0, 2, 3},
        {"one cubic segment", 3, 3, 3, 3, 2, 0, 1, 3},
        {"quadratic, three points", 2, 2, 2, 2, 3, 0, 2, 2},
        {"degree 1", 3, 1, 3, 1, 2, 1, 2.5, 2},
    };
    // End values fix the first and last control points, end derivatives their neighbours, so four
    // points are needed. Sides with two or three points must gain some: the linear side comes back
    // with degree 2, the quadratic one keeps its degree. The single cubic segment comes back over
    // [0, 1] instead of [1, 2.5].
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        Boundaries B = side_surface(k.n, k.m, k.p, k.q);
        Point v0 = V0, v1 = V1, t0 = T0, t1 = T1;
        Stack stack;
        Curve D;
        U_inicur(&D);
        ASSERT_EQ(N_ascdfb(B.surface->get(), k.side, &v0, &v1, &t0, &t1, &D, stack), 0);
        EXPECT_EQ(D.p, k.degree);
        EXPECT_EQ(D.knt->U[0], k.lo);
        EXPECT_EQ(D.knt->U[D.knt->m], k.hi);
        EXPECT_LT(gap(reference_point(&D, k.lo), V0), 1e-13);
        EXPECT_LT(gap(reference_point(&D, k.hi, 2), V1), 1e-13);
        // The end derivative is taken with respect to the result's own parameter, which matters
        // where its range differs from the side's.
        EXPECT_LT(gap(difference(&D, k.lo), T0), 1e-5);
        EXPECT_LT(gap(difference(&D, k.hi), T1), 1e-5);
    }
}

TEST_F(CrossDerivatives, SideDerivativeTakesMissingEndDataFromTheSurface) {
    // Side 3 (v = 1) of a biquadratic: the missing values and the missing
    // end twist are those of the surface's exact cross derivative D3.
    Boundaries B = side_surface(4, 4, 2, 2);
    const Curve *D3 = B.at(5);
    Point T0{0.4, 0.1, 0.2};
    Stack stack;
    Curve D;
    U_inicur(&D);
    // Only the derivative at the start is given; both end values and the derivative at the other
    // end are null.
    ASSERT_EQ(N_ascdfb(B.surface->get(), 3, nullptr, nullptr, &T0, nullptr, &D, stack), 0);
    EXPECT_LT(gap(reference_point(&D, 0), reference_point(D3, 0)), 1e-12);
    EXPECT_LT(gap(reference_point(&D, 2, 2), reference_point(D3, 2, 2)), 1e-12);
    EXPECT_LT(gap(difference(&D, 0), T0), 1e-5);
    // Both sides of this comparison are difference quotients with the same step, since both curves
    // cover [0, 2].
    EXPECT_LT(gap(difference(&D, 2), difference(D3, 2)), 1e-5);
    Point V0{1, 1, 1};
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve out;
        U_inicur(&out);
        return N_ascdfb(B.surface->get(), 1, &V0, nullptr, nullptr, nullptr, &out, s) == 1;
    });
}

}  // namespace
