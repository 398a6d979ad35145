// Derivatives with respect to a knot, checked against differences taken by
// moving the knot: basis functions (from the recursive definition),
// rational basis functions, curve and surface points and scalar functions
// (from the library's evaluators on the moved knot vectors).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "basis/elementary_fixtures.h"
#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::TestCurve;
using kwtest::TestFunction;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;
using kwtest::weighted_point;

// Central differences lose about kStep squared = 1e-10 to truncation and about 1e-16 / 1e-5 =
// 1e-11 to rounding, both below the tolerances used here. Parameters have to stay well away from
// the moved knot, since a step across it would mix two spans.
constexpr double kStep = 1e-5;

// (f(t + h) - f(t - h)) / 2h for a function of the knot offset t.
double knot_difference(const std::function<double(double)> &f) {
    return (f(kStep) - f(-kStep)) / (2 * kStep);
}

// The return type of the lambda picks the overload: one returning Point cannot become a
// std::function<double(double)>, nor the other way round.
Point knot_difference(const std::function<Point(double)> &f) {
    const Point a = f(kStep);
    const Point b = f(-kStep);
    return Point{(a.x - b.x) / (2 * kStep), (a.y - b.y) / (2 * kStep), (a.z - b.z) / (2 * kStep)};
}

// One-sided second-order differences for a knot that may move one way only
// (the first knot of a run moves down, the last one up).
double knot_difference_down(const std::function<double(double)> &f) {
    // Exact for quadratics: with f(t) = t the numerator is 4h - 2h = 2h, and with f(t) = t * t it
    // is -4h^2 + 4h^2 = 0. No sample lies above 0, because moving the first knot of a run up would
    // push it past its neighbour and break the ascending order.
    return (3 * f(0) - 4 * f(-kStep) + f(-2 * kStep)) / (2 * kStep);
}

double knot_difference_up(const std::function<double(double)> &f) {
    return (-3 * f(0) + 4 * f(kStep) - f(2 * kStep)) / (2 * kStep);
}

std::vector<double> moved(std::vector<double> U, long j, double t) {
    U[j] += t;
    return U;
}

// The result borrows U's storage, so U must outlive it and not be resized. m is the last index: 7
// knots give m = 6. The pointer is non-const, which is why the tests copy the const knot lists
// into local vectors first.
KnotVector knot_vector(std::vector<double> &U) {
    return KnotVector{static_cast<long>(U.size()) - 1, U.data()};
}

// A cubic on single interior knots.
const std::vector<double> kCubicKnots{0, 0, 0, 0, 1, 2.5, 3, 4.2, 5, 5, 5, 5};

// Parameters away from every knot, in every span.
const double kParameters[] = {0.3, 0.8, 1.4, 2.2, 2.7, 3.6, 4.5, 4.9};

// With the knot 1 replaced by a, the functions at u < a are N_0 = (1 - u/a)^2 and N_2 = u^2 /
// (2a). Their rates at a = 1, u = 0.5 are 2 * 0.5 * 0.5 = 0.5 and -0.25 / 2 = -0.125. Function 3
// starts at the knot and stays 0, and the rates sum to 0, so N_1 gets -0.375.
TEST(KnotRate, WorkedExample) {
    std::vector<double> U{0, 0, 0, 1, 2, 2, 2};
    KnotVector k = knot_vector(U);
    double d[4];
    ASSERT_EQ(N_kntadk(&k, 3, 2, 0.5, 1, 1, d), 0);
    EXPECT_NEAR(d[0], 0.5, 1e-15);
    EXPECT_NEAR(d[1], -0.375, 1e-15);
    EXPECT_NEAR(d[2], -0.125, 1e-15);
    EXPECT_EQ(d[3], 0.0);
}

// Function i is built from the knots i to i + p + 1 alone, so knot j touches the p + 2 functions j
// - p - 1 to j, and row holds them in that order: 0 to 4 for j = 4, 3 to 7 for j = 7. The indices
// 4 to 7 are all the interior knots.
TEST(KnotRate, BasisRatesMatchMovingTheKnot) {
    std::vector<double> U = kCubicKnots;
    KnotVector k = knot_vector(U);
    const int p = 3;
    for (long j = 4; j <= 7; ++j) {
        for (double u : kParameters) {
            double row[5];
            ASSERT_EQ(N_kntadk(&k, j, p, u, 1, 1, row), 0);
            double sum = 0.0;
            for (long l = 0; l <= p + 1; ++l) {
                const long i = j - p - 1 + l;
                const double want = knot_difference([&](double t) {
                    return kwref::basis(moved(U, j, t), i, p, u, 1);
                });
                EXPECT_NEAR(row[l], want, 1e-7) << "j " << j << " i " << i << " u " << u;
                double single = 0.0;
                // A single knot is both the first and the last of its run.
                ASSERT_EQ(N_kntbdk(&k, i, j, p, u, 2, 1, &single), 0);
                EXPECT_NEAR(single, row[l], 1e-14);
                sum += row[l];
            }
            // The functions sum to 1 wherever the knot stands, so what some gain the others lose.
            EXPECT_NEAR(sum, 0.0, 1e-13);
            // Functions whose support does not hold the knot do not move.
            double other = 1.0;
            // For j = 7 there is no function 8, so function 7 - 3 - 2 = 2, below the window, is
            // used instead. other starts at 1 so that the 0 is known to be written.
            ASSERT_EQ(N_kntbdk(&k, j + 1 <= 7 ? j + 1 : j - p - 2, j, p, u, 1, 1, &other), 0);
            EXPECT_EQ(other, 0.0);
        }
    }
}

TEST(KnotRate, KnotsOfARunMoveOneWay) {
    // The double knot 2 (indices 5 and 6) of a cubic: the first moves down,
    // the last moves up.
    std::vector<double> U{0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 4, 4};
    KnotVector k = knot_vector(U);
    const int p = 3;
    for (double u : {0.5, 1.5, 1.9, 2.1, 2.8, 3.5}) {
        for (long i = 0; i <= 7; ++i) {
            double first = 0.0, last = 0.0;
            // Flag 1 goes with the first knot of the run and flag 2 with the last, and each is
            // compared with the difference on the side where that knot can move. The nearest
            // parameters, 1.9 and 2.1, are 0.1 from the knot, far more than the 2 * kStep it is
            // shifted.
            ASSERT_EQ(N_kntbdk(&k, i, 5, p, u, 1, 1, &first), 0);
            ASSERT_EQ(N_kntbdk(&k, i, 6, p, u, 2, 1, &last), 0);
            EXPECT_NEAR(first, knot_difference_down([&](double t) {
                            return kwref::basis(moved(U, 5, t), i, p, u, 1);
                        }),
                        1e-6)
                << "i " << i << " u " << u;
            EXPECT_NEAR(last, knot_difference_up([&](double t) {
                            return kwref::basis(moved(U, 6, t), i, p, u, 1);
                        }),
                        1e-6)
                << "i " << i << " u " << u;
        }
    }
}

TEST(KnotRate, Refusals) {
    std::vector<double> U{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    KnotVector k = knot_vector(U);
    double d = 7.0;
    // The knot 1 affects functions 0..4 only; at 0.5 the last of them
    // starts at the knot and does not move either.
    ASSERT_EQ(N_kntbdk(&k, 5, 4, 3, 0.5, 1, 1, &d), 0);
    EXPECT_EQ(d, 0.0);
    d = 7.0;
    ASSERT_EQ(N_kntbdk(&k, 4, 4, 3, 0.5, 1, 1, &d), 0);
    EXPECT_EQ(d, 0.0);
    // With 10 knots m = 9, and degree 3 leaves functions 0 to 5 and interior knots 4 and 5, so j =
    // 3 and 6 and i = -1 and 6 are the nearest values outside.
    const struct {
        long i, j;
        short p;
        double u;
        short flag;
        long code;
    } cases[] = {
        {0, 3, 3, 0.5, 1, 7},    // j = p: an end knot
        {0, 6, 3, 0.5, 1, 7},    // j = m - p
        {-1, 4, 3, 0.5, 1, 7},   // no such function
        {6, 4, 3, 0.5, 1, 7},
        {0, 4, 3, 0.5, 3, 13},   // flag
        {0, 4, 3, -0.5, 1, 6},   // parameter
        {0, 4, 30, 0.5, 1, 3},   // degree
    };
    for (const auto &c : cases) {
        EXPECT_EQ(N_kntbdk(&k, c.i, c.j, c.p, c.u, c.flag, 1, &d), 1);
        expect_error(c.code, "N_KNTBDK");
    }
    std::vector<double> doubled{0, 0, 0, 0, 1, 1, 2, 3, 3, 3, 3};
    KnotVector kd = knot_vector(doubled);
    // The flag has to name the end of the run where j stands. Index 4 is the first of the two
    // equal knots, so flag 2 is refused and flag 1 is accepted two calls later; index 5 is the
    // last, so flag 1 is refused.
    EXPECT_EQ(N_kntbdk(&kd, 0, 4, 3, 0.5, 2, 1, &d), 1);
    expect_error(14, "N_KNTBDK");
    EXPECT_EQ(N_kntbdk(&kd, 0, 5, 3, 0.5, 1, 1, &d), 1);
    expect_error(14, "N_KNTBDK");
    EXPECT_EQ(N_kntbdk(&kd, 0, 4, 3, 0.5, 1, 1, &d), 0);
    std::vector<double> tripled{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    KnotVector kt = knot_vector(tripled);
    // A run must be shorter than the degree. Three equal knots reach the degree of a cubic and are
    // refused with 21, although index 4 and flag 1 match.
    EXPECT_EQ(N_kntbdk(&kt, 0, 4, 3, 0.5, 1, 1, &d), 1);
    expect_error(21, "N_KNTBDK");
    // Degree 1: a run of one knot is not shorter than the degree.
    std::vector<double> linear{0, 0, 1, 2, 3, 3};
    KnotVector kl = knot_vector(linear);
    for (long j = 2; j <= 3; ++j) {
        EXPECT_EQ(N_kntbdk(&kl, 1, j, 1, 0.5, 1, 1, &d), 1);
        expect_error(21, "N_KNTBDK");
    }
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_kntbdk(&k, 2, 4, 3, 0.5, 1, 1, &d) == 1;
    });
}

// A rational cubic on kCubicKnots, 3-D, uneven weights.
TestCurve rational_curve(const std::vector<double> &U = kCubicKnots) {
    // The weights lie between 1 - 0.6 and 1 + 0.6, so they stay positive and the denominator of
    // the curve cannot reach zero. Eight points of degree 3 need 8 + 3 + 1 = 12 knots in U.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 7; ++i)
        P.push_back(weighted_point(i, std::sin(1.1 * i), 0.3 * i * i - i,
                                   1.0 + 0.6 * std::cos(0.9 * i)));
    return TestCurve(P, 3, U);
}

// R_i(u) of a rational cubic from the recursive definition.
double rational_basis(const std::vector<ControlPoint> &P, const std::vector<double> &U, long i,
                      double u) {
    double W = 0.0;
    for (long k = 0; k < static_cast<long>(P.size()); ++k) W += P[k].w * kwref::basis(U, k, 3, u, 1);
    return P[i].w * kwref::basis(U, i, 3, u, 1) / W;
}

TEST(RationalKnotRate, CurveBasisRatesMatchMovingTheKnot) {
    auto curve = rational_curve();
    const std::vector<double> &U = kCubicKnots;
    // All 8 functions are checked, not just the p + 2 around the knot. The rate is (w_i N_i' - R_i
    // W') / W, so a function whose own N_i does not depend on the knot can still move through the
    // common denominator W. With j = 4 and u = 2.7 function 5 is such a case.
    for (long j : {4L, 6L})
        for (double u : kParameters)
            for (long i = 0; i <= 7; ++i) {
                double d = 0.0;
                ASSERT_EQ(N_kntrck(curve.get(), i, j, u, 1, 1, &d), 0);
                const double want = knot_difference(
                    [&](double t) { return rational_basis(curve.points(), moved(U, j, t), i, u); });
                EXPECT_NEAR(d, want, 1e-7) << "i " << i << " j " << j << " u " << u;
            }
    // The table of the p+2 functions around the knot.
    double row[5];
    ASSERT_EQ(N_kntakr(curve.get(), 5, 2.7, 1, 1, row), 0);
    for (long l = 0; l <= 4; ++l) {
        double d = 0.0;
        ASSERT_EQ(N_kntrck(curve.get(), 1 + l, 5, 2.7, 1, 1, &d), 0);
        EXPECT_EQ(row[l], d);
    }
}

// With weights 1 the denominator is constantly 1 and drops out of the rate. Function 6 lies past
// the window 1 to 5 of knot 5, and both routines have to give 0 for it.
TEST(RationalKnotRate, UnitWeightsAndPlainCurvesGiveThePlainRates) {
    auto curve = rational_curve();
    for (ControlPoint &P : curve.points()) P = weighted_point(P.wx / P.w, P.wy / P.w, P.wz / P.w, 1.0);
    auto plain = kwtest::clamped_cubic(7);
    std::vector<double> U = plain.knot_values();
    KnotVector k = knot_vector(U);
    std::vector<double> V = kCubicKnots;
    KnotVector kv = knot_vector(V);
    for (double u : {0.35, 0.6}) {
        for (long i = 2; i <= 6; ++i) {
            double a = 0, b = 0, c = 0, e = 0;
            ASSERT_EQ(N_kntrck(plain.get(), i, 5, u, 1, 2, &a), 0);
            ASSERT_EQ(N_kntbdk(&k, i, 5, 3, u, 1, 2, &b), 0);
            EXPECT_EQ(a, b);
            // u * 5 carries the parameter over to knots that end at 5. 0.6 becomes 3, which is
            // itself a knot of the list.
            ASSERT_EQ(N_kntrck(curve.get(), i, 5, u * 5, 1, 2, &c), 0);
            ASSERT_EQ(N_kntbdk(&kv, i, 5, 3, u * 5, 1, 2, &e), 0);
            EXPECT_NEAR(c, e, 1e-14);
        }
    }
}

TEST(RationalKnotRate, WindowFollowsTheRunTowardsTheParameter) {
    // Double knot 2 at indices 5, 6: with flag 1 and u above the knot the
    // table starts at function 6 - 4 = 2; below it at 1.
    std::vector<double> U{0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 4, 4};
    auto curve = rational_curve(U);
    double row[5];
    for (double u : {1.5, 2.5}) {
        ASSERT_EQ(N_kntakr(curve.get(), 5, u, 1, 1, row), 0);
        // Function 1 ends at the knot 2 and is zero at 2.5, while function 6 begins there and is
        // zero at 1.5. Shifting the window by one keeps the four functions that are nonzero at u
        // inside it: 1 to 4 at 1.5, 3 to 6 at 2.5.
        const long first = u > 2 ? 2 : 1;
        for (long l = 0; l <= 4; ++l) {
            double d = 0.0;
            ASSERT_EQ(N_kntrck(curve.get(), first + l, 5, u, 1, 1, &d), 0);
            EXPECT_EQ(row[l], d) << u;
        }
    }
}

Point curve_point(const std::vector<ControlPoint> &P, short p, const std::vector<double> &U,
                  double u) {
    // The weighted control points are held fixed and only the knots differ between calls, which is
    // what a rate with respect to a knot measures.
    TestCurve c(P, p, U);
    return kwelem::point_at(c.get(), u);
}

TEST(CurveKnotRate, PointRatesMatchMovingTheKnot) {
    for (int rational = 0; rational < 2; ++rational) {
        auto curve = rational ? rational_curve() : kwtest::clamped_cubic(7);
        std::vector<double> U = rational ? kCubicKnots : curve.knot_values();
        const double scale = U.back();
        for (long j = 4; j <= 7; ++j)
            for (double s : kParameters) {
                // kParameters are laid out on [0, 5]. Multiplying by the last knot over 5 puts
                // them at the same relative places on the plain curve; on the rational one scale
                // is 5 and u = s.
                const double u = s * scale / 5.0;
                Point d;
                ASSERT_EQ(N_curdrk(curve.get(), j, u, 1, 1, &d), 0);
                const Point want = knot_difference(
                    [&](double t) { return curve_point(curve.points(), 3, moved(U, j, t), u); });
                expect_point_near(d, want, 1e-6 * (1 + kwtest::norm3(want)));
            }
    }
}

// All control points sit at (1, 2, 3) with weights from 0.5 to 1.2, so the curve is that one point
// for any knots. Numerator and denominator do change with the knot and have to cancel, hence a
// tolerance and not an exact 0.
TEST(CurveKnotRate, CoincidentControlPointsDoNotMove) {
    std::vector<ControlPoint> P;
    for (int i = 0; i < 8; ++i) P.push_back(weighted_point(1, 2, 3, 0.5 + 0.1 * i));
    TestCurve curve(P, 3, kCubicKnots);
    Point d;
    ASSERT_EQ(N_curdrk(curve.get(), 5, 2.7, 1, 1, &d), 0);
    expect_point_near(d, Point{0, 0, 0}, 1e-14);
    ASSERT_EQ(N_curdrk(curve.get(), 5, 4.6, 2, 1, &d), 0);
    expect_point_near(d, Point{0, 0, 0}, 1e-14);
}

TEST(CurveKnotRate, ScalarFunctionRatesAndFailures) {
    std::vector<double> U = kCubicKnots;
    const std::vector<double> c{1.0, -2.0, 0.5, 3.0, 2.0, -1.0, 0.25, 4.0};
    TestFunction f(c, 3, U);
    for (long j = 4; j <= 7; ++j)
        for (double u : kParameters) {
            double d = 0.0;
            ASSERT_EQ(N_cfndrk(f.get(), j, u, 1, 1, &d), 0);
            const double want = knot_difference([&](double t) {
                TestFunction g(c, 3, moved(U, j, t));
                double value = 0.0;
                // EXPECT and not ASSERT: ASSERT_EQ returns without a value and does not compile in
                // a lambda that returns double.
                EXPECT_EQ(N_cfnevn(g.get(), u, 1, &value), 0);
                return value;
            });
            EXPECT_NEAR(d, want, 1e-7);
        }
    double d = 0.0;
    EXPECT_EQ(N_cfndrk(f.get(), 3, 1.0, 1, 1, &d), 1);
    expect_error(7, "N_KNTBDK");
    // 8 coefficients of degree 2 need a last knot index of 7 + 2 + 1 = 10, but U ends at 11, so
    // N_cfndrk refuses the sizes itself.
    TestFunction broken(c, 2, U);
    EXPECT_EQ(N_cfndrk(broken.get(), 5, 1.0, 1, 1, &d), 1);
    expect_error(1, "N_CFNDRK");
    auto curve = rational_curve();
    Point P;
    EXPECT_EQ(N_curdrk(curve.get(), 8, 1.0, 1, 1, &P), 1);
    expect_error(7, "N_KNTBDK");
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_cfndrk(f.get(), 5, 2.7, 1, 1, &d) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_curdrk(curve.get(), 5, 4.5, 1, 1, &P) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_kntrck(curve.get(), 3, 5, 2.7, 1, 1, &d) == 1;
    });
}

// ---- surfaces ----------------------------------------------------------

using kwelem::surface_net;
const std::vector<double> kSurfaceU = kwelem::surface_u_knots();
const std::vector<double> kSurfaceV = kwelem::surface_v_knots();

// The row pointers aim into cells, so a copied Grid2 would still point at the cells of the
// original. rows and columns are counts, and -99 marks cells that no routine has written.
struct Grid2 {
    Grid2(int rows, int columns) : cells(rows * columns, -99.0), pointers(rows) {
        for (int r = 0; r < rows; ++r) pointers[r] = cells.data() + r * columns;
    }
    double **get() { return pointers.data(); }
    std::vector<double> cells;
    std::vector<double *> pointers;
};

// Each (dir, knot index) pair of the surface with single interior knots.
const struct {
    // dir 1 is u and 2 is v. The net is 5 by 5: degree 2 puts the last u knot at 4 + 2 + 1 = 7
    // with interior indices 3 and 4, and degree 3 the last v knot at 8 with 4 as the only interior
    // index, so the list is complete.
    short dir;
    long k;
} kSurfaceKnots[] = {{1, 3}, {1, 4}, {2, 4}};

// Visits the entries [a][b] of a knot-rate table of the test surface
// (degrees 2 and 3) with the functions (i, j) they belong to; span is the
// span in the other direction.
template <class F> void for_each_table_entry(short dir, long k, long span, F f) {
    // The direction of the knot has degree + 2 functions, ending at k; the other has degree + 1,
    // ending at span. For dir 1 that is 4 rows from k - 3 and 4 columns from span - 3, for dir 2
    // it is 3 rows from span - 2 and 5 columns from k - 4.
    const long rows = dir == 1 ? 3 : 2;
    const long columns = dir == 1 ? 3 : 4;
    for (long a = 0; a <= rows; ++a)
        for (long b = 0; b <= columns; ++b)
            f(a, b, dir == 1 ? k - 3 + a : span - 2 + a, dir == 1 ? span - 3 + b : k - 4 + b);
}

const double kSurfaceU_samples[] = {0.2, 0.9, 1.7};
const double kSurfaceV_samples[] = {-0.6, 0.1, 0.7};

TEST(SurfaceKnotRate, RationalBasisRatesMatchMovingTheKnot) {
    const auto net = surface_net(true);
    TestSurface s(net, 2, 3, kSurfaceU, kSurfaceV);
    auto R = [&](const std::vector<double> &U, const std::vector<double> &V, long i, long j,
                 double u, double v) {
        double W = 0.0;
        for (long a = 0; a <= 4; ++a)
            for (long b = 0; b <= 4; ++b)
                W += net[a][b].w * kwref::basis(U, a, 2, u, 1) * kwref::basis(V, b, 3, v, 1);
        return net[i][j].w * kwref::basis(U, i, 2, u, 1) * kwref::basis(V, j, 3, v, 1) / W;
    };
    for (const auto &kk : kSurfaceKnots)
        for (double u : kSurfaceU_samples)
            for (double v : kSurfaceV_samples) {
                // As with curves, the denominator lets functions away from the knot move too, so
                // all 25 are compared.
                for (long i = 0; i <= 4; ++i)
                    for (long j = 0; j <= 4; ++j) {
                        double d = 0.0;
                        ASSERT_EQ(N_kntrsk(s.get(), i, j, kk.k, u, v, kk.dir, 1, 1, 1, &d), 0);
                        const double want = knot_difference([&](double t) {
                            return kk.dir == 1 ? R(moved(kSurfaceU, kk.k, t), kSurfaceV, i, j, u, v)
                                               : R(kSurfaceU, moved(kSurfaceV, kk.k, t), i, j, u, v);
                        });
                        EXPECT_NEAR(d, want, 1e-7);
                    }
                // The rational table holds the same rates.
                Grid2 T(6, 6);
                long span = -1;
                ASSERT_EQ(N_kntasr(s.get(), kk.k, u, v, kk.dir, 1, 1, 1, T.get(), &span), 0);
                for_each_table_entry(kk.dir, kk.k, span, [&](long a, long b, long i, long j) {
                    double d = 0.0;
                    ASSERT_EQ(N_kntrsk(s.get(), i, j, kk.k, u, v, kk.dir, 1, 1, 1, &d), 0);
                    EXPECT_EQ(T.get()[a][b], d);
                });
            }
}

// Without weights the surface function is N_i(u) N_j(v) and only one factor depends on the knot,
// so the rate is that factor's rate times the other factor. The expected value is differenced from
// the whole product.
TEST(SurfaceKnotRate, PlainTableIsTheProductOfTheFactors) {
    std::vector<double> U = kSurfaceU, V = kSurfaceV;
    KnotVector ku = knot_vector(U), kv = knot_vector(V);
    for (const auto &kk : kSurfaceKnots) {
        const double u = 0.9, v = 0.1;
        // 6 by 6 is larger than either table, 4 by 4 for dir 1 and 3 by 5 for dir 2, which leaves
        // spare rows and columns for the checks at the end.
        Grid2 T(6, 6);
        long span = -1;
        ASSERT_EQ(N_kntask(&ku, &kv, 2, 3, kk.k, u, v, kk.dir, 1, 1, 1, T.get(), &span), 0);
        EXPECT_EQ(span, 3);
        for_each_table_entry(kk.dir, kk.k, span, [&](long a, long b, long i, long j) {
            const double want = knot_difference([&](double t) {
                const auto Um = kk.dir == 1 ? moved(U, kk.k, t) : U;
                const auto Vm = kk.dir == 2 ? moved(V, kk.k, t) : V;
                return kwref::basis(Um, i, 2, u, 1) * kwref::basis(Vm, j, 3, v, 1);
            });
            EXPECT_NEAR(T.get()[a][b], want, 1e-7);
        });
        // Nothing beyond the table is written.
        EXPECT_EQ(T.get()[kk.dir == 1 ? 4 : 3][0], -99.0);
        EXPECT_EQ(T.get()[0][kk.dir == 1 ? 4 : 5], -99.0);
    }
}

TEST(SurfaceKnotRate, PointAndScalarRatesMatchMovingTheKnot) {
    for (int rational = 0; rational < 2; ++rational) {
        const auto net = surface_net(rational == 1);
        TestSurface s(net, 2, 3, kSurfaceU, kSurfaceV);
        std::vector<std::vector<double>> coefficients;
        for (int i = 0; i <= 4; ++i) {
            std::vector<double> row;
            for (int j = 0; j <= 4; ++j) row.push_back(std::cos(0.5 * i * j) + i - j);
            coefficients.push_back(row);
        }
        TestSurfaceFunction f(coefficients, 2, 3, kSurfaceU, kSurfaceV);
        for (const auto &kk : kSurfaceKnots)
            for (double u : kSurfaceU_samples)
                for (double v : kSurfaceV_samples) {
                    Point d;
                    ASSERT_EQ(N_surdrk(s.get(), kk.k, u, v, kk.dir, 1, 1, 1, &d), 0);
                    const Point want = knot_difference([&](double t) {
                        TestSurface m(net, 2, 3, kk.dir == 1 ? moved(kSurfaceU, kk.k, t) : kSurfaceU,
                                      kk.dir == 2 ? moved(kSurfaceV, kk.k, t) : kSurfaceV);
                        return kwelem::point_at(m.get(), u, v);
                    });
                    expect_point_near(d, want, 1e-6 * (1 + kwtest::norm3(want)));
                    // f does not use the net, so its rates are the same in both passes and one
                    // pass is enough.
                    if (rational) continue;
                    double df = 0.0;
                    ASSERT_EQ(N_sfndrk(f.get(), kk.k, u, v, kk.dir, 1, 1, 1, &df), 0);
                    const double fwant = knot_difference([&](double t) {
                        TestSurfaceFunction g(
                            coefficients, 2, 3, kk.dir == 1 ? moved(kSurfaceU, kk.k, t) : kSurfaceU,
                            kk.dir == 2 ? moved(kSurfaceV, kk.k, t) : kSurfaceV);
                        double value = 0.0;
                        EXPECT_EQ(N_sfnevn(g.get(), u, v, 1, 1, &value), 0);
                        return value;
                    });
                    EXPECT_NEAR(df, fwant, 1e-7);
                }
    }
}

// Index 3, the parameters and the flag are valid for u, so the direction is what gets refused.
// Each of the five routines reports it under its own name, not under that of a routine it calls.
TEST(SurfaceKnotRate, DirectionsOtherThanUOrVAreRefused) {
    const auto net = surface_net(true);
    TestSurface s(net, 2, 3, kSurfaceU, kSurfaceV);
    std::vector<std::vector<double>> coefficients(5, std::vector<double>(5, 1.0));
    TestSurfaceFunction f(coefficients, 2, 3, kSurfaceU, kSurfaceV);
    std::vector<double> U = kSurfaceU, V = kSurfaceV;
    KnotVector ku = knot_vector(U), kv = knot_vector(V);
    Grid2 T(6, 6);
    long span = -7;
    double d = 5.0;
    Point P = kwtest::sentinel_point();
    for (short dir : {0, 3}) {
        EXPECT_EQ(N_kntrsk(s.get(), 1, 1, 3, 0.5, 0.1, dir, 1, 1, 1, &d), 1);
        expect_error(13, "N_KNTRSK");
        EXPECT_EQ(N_kntask(&ku, &kv, 2, 3, 3, 0.5, 0.1, dir, 1, 1, 1, T.get(), &span), 1);
        expect_error(13, "N_KNTASK");
        EXPECT_EQ(N_kntasr(s.get(), 3, 0.5, 0.1, dir, 1, 1, 1, T.get(), &span), 1);
        expect_error(13, "N_KNTASR");
        EXPECT_EQ(N_sfndrk(f.get(), 3, 0.5, 0.1, dir, 1, 1, 1, &d), 1);
        expect_error(13, "N_SFNDRK");
        EXPECT_EQ(N_surdrk(s.get(), 3, 0.5, 0.1, dir, 1, 1, 1, &P), 1);
        expect_error(13, "N_SURDRK");
    }
    // Read after all ten refused calls: d, span, P and the cells still hold their starting values,
    // so nothing is stored before the direction is refused.
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(span, -7);
    kwtest::expect_point_eq(P, kwtest::sentinel_point());
    for (double cell : T.cells) EXPECT_EQ(cell, -99.0);
}

TEST(SurfaceKnotRate, ErrorsOfTheKnotAndAllocationFailures) {
    const auto net = surface_net(true);
    TestSurface s(net, 2, 3, kSurfaceU, kSurfaceV);
    Point P;
    // A rational surface meets the bad index first in its basis function.
    EXPECT_EQ(N_surdrk(s.get(), 2, 0.5, 0.1, 1, 1, 1, 1, &P), 1);
    expect_error(7, "N_KNTRSB");
    TestSurface plain(surface_net(false), 2, 3, kSurfaceU, kSurfaceV);
    EXPECT_EQ(N_surdrk(plain.get(), 2, 0.5, 0.1, 1, 1, 1, 1, &P), 1);
    expect_error(7, "N_KNTBDK");
    // Index 4 is valid in v, so the flag 3 is what gets refused. Here even the rational surface
    // reports N_KNTBDK, unlike for a bad index.
    EXPECT_EQ(N_surdrk(s.get(), 4, 0.5, 0.1, 2, 3, 1, 1, &P), 1);
    expect_error(13, "N_KNTBDK");
    std::vector<std::vector<double>> coefficients(5, std::vector<double>(5, 1.0));
    TestSurfaceFunction f(coefficients, 2, 3, kSurfaceU, kSurfaceV);
    std::vector<double> U = kSurfaceU, V = kSurfaceV;
    KnotVector ku = knot_vector(U), kv = knot_vector(V);
    Grid2 T(6, 6);
    long span = 0;
    double d = 0.0;
    // The arguments of these three calls are valid, so a return of 1 can come only from the
    // failing request. Knot 3 in u and knot 4 in v bring in both directions.
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_surdrk(s.get(), 3, 1.7, 0.1, 1, 1, 1, 1, &P) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_sfndrk(f.get(), 4, 1.7, 0.1, 2, 1, 1, 1, &d) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_kntask(&ku, &kv, 2, 3, 4, 1.7, 0.1, 2, 1, 1, 1, T.get(), &span) == 1;
    });
}

}  // namespace
