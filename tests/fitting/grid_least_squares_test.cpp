// Least-squares approximation of grids of points and control points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::empty_surface;
using kwgrid::PointGrid;
using kwgrid::surface_point;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::TestKnots;
using kwtest::TestSurface;

class GridLeastSquares : public kwtest::StackTest {};

const std::vector<double> kU = {0, 0, 0, 0, 0.2, 0.45, 0.7, 1, 1, 1, 1};  // p = 3, n = 6
const std::vector<double> kV = {0, 0, 0, 0.3, 0.5, 0.8, 1, 1, 1};         // q = 2, m = 5

// A surface on kU x kV with uneven control points, rational when asked.
TestSurface source_surface(bool rational) {
    std::vector<std::vector<ControlPoint>> rows(7, std::vector<ControlPoint>(6));
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 5; ++j) {
            const double w = rational ? 1.0 + 0.2 * ((i + 2 * j) % 4) : KW_ABSENT_W;
            const Point P{i + 0.3 * std::sin(1.0 * j), j + 0.2 * std::cos(1.0 * i),
                          0.5 * std::sin(0.7 * i + 0.4 * j)};
            rows[i][j] = rational ? kwtest::weighted_point(P.x, P.y, P.z, w)
                                  : ControlPoint{P.x, P.y, P.z, KW_ABSENT_W};
        }
    return TestSurface(rows, 3, 2, kU, kV);
}

TEST_F(GridLeastSquares, ReproducesDataFromTheSameSplineSpace) {
    const std::vector<double> u = kwgrid::irregular_parameters(15);
    const std::vector<double> v = kwgrid::irregular_parameters(12);
    TestKnots U(kU), V(kV);
    {
        TestSurface src = source_surface(false);
        PointGrid Q(15, 12, [&](long k, long l) { return surface_point(src.get(), u[k], v[l]); });
        std::vector<double> uk = u, vl = v;
        Surface S = empty_surface();
        ASSERT_EQ(N_fitsau(Q.get(), 15, 12, KW_DATA_POINTS, uk.data(), vl.data(), U.get(), V.get(),
                           6, 5, 3, 2, &S, &stack),
                  0);
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 5; ++j) {
                const ControlPoint &A = S.net->Pw[i][j], &B = src.get()->net->Pw[i][j];
                EXPECT_NEAR(A.wx, B.wx, 1e-10);
                EXPECT_NEAR(A.wy, B.wy, 1e-10);
                EXPECT_NEAR(A.wz, B.wz, 1e-10);
                EXPECT_EQ(A.w, KW_ABSENT_W);
            }
        // The corners are the corner data exactly.
        const long ci[2] = {0, 15}, cj[2] = {0, 12}, pi[2] = {0, 6}, pj[2] = {0, 5};
        for (int a : {0, 1})
            for (int b : {0, 1}) {
                EXPECT_EQ(S.net->Pw[pi[a]][pj[b]].wx, Q.at(ci[a], cj[b]).x);
                EXPECT_EQ(S.net->Pw[pi[a]][pj[b]].wz, Q.at(ci[a], cj[b]).z);
            }
    }
    {
        // Homogeneous samples of a rational surface: the weights too.
        TestSurface src = source_surface(true);
        kwgrid::Grid<ControlPoint> Q(15, 12, [&](long k, long l) {
            return kwgrid::homogeneous_point(src.get(), u[k], v[l]);
        });
        std::vector<double> uk = u, vl = v;
        Surface S = empty_surface();
        ASSERT_EQ(N_fitsau(Q.get(), 15, 12, KW_DATA_CONTROL_POINTS, uk.data(), vl.data(), U.get(),
                           V.get(), 6, 5, 3, 2, &S, &stack),
                  0);
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 5; ++j) {
                EXPECT_NEAR(S.net->Pw[i][j].wy, src.get()->net->Pw[i][j].wy, 1e-10);
                EXPECT_NEAR(S.net->Pw[i][j].w, src.get()->net->Pw[i][j].w, 1e-10);
            }
    }
}

TEST_F(GridLeastSquares, AsManyControlPointsAsDataInterpolates) {
    PointGrid Q = kwgrid::wavy_grid(6, 5);
    std::vector<double> u = kwgrid::irregular_parameters(6), v = kwgrid::irregular_parameters(5);
    TestKnots U(kwgrid::averaged_knots(u, 3)), V(kwgrid::averaged_knots(v, 2));
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsau(Q.get(), 6, 5, KW_DATA_POINTS, u.data(), v.data(), U.get(), V.get(), 6, 5, 3,
                       2, &S, &stack),
              0);
    for (long i = 0; i <= 6; ++i)
        for (long j = 0; j <= 5; ++j) expect_point_near(surface_point(&S, u[i], v[j]), Q.at(i, j), 1e-10);
}

TEST_F(GridLeastSquares, OneByOneIsTheBilinearPatchOfTheCorners) {
    PointGrid Q = kwgrid::wavy_grid(7, 5);
    Surface S = empty_surface();
    ASSERT_EQ(N_fitgsa(Q.get(), 7, 5, 1, 1, 1, 1, KW_PARAM_CHORD, &S, &stack), 0);
    EXPECT_EQ(kwfit::knots_of(S.uknt), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(kwfit::knots_of(S.vknt), (std::vector<double>{0, 0, 1, 1}));
    const long ci[2] = {0, 7}, cj[2] = {0, 5};
    for (int a : {0, 1})
        for (int b : {0, 1}) {
            const Point &D = Q.at(ci[a], cj[b]);
            EXPECT_EQ(S.net->Pw[a][b].wx, D.x);
            EXPECT_EQ(S.net->Pw[a][b].wy, D.y);
            EXPECT_EQ(S.net->Pw[a][b].wz, D.z);
        }
}

TEST_F(GridLeastSquares, OneDirectionLinear) {
    // n = 1: the two control rows are the least-squares curves of data
    // rows 0 and r; m = 1 likewise with columns 0 and s. Data from a
    // surface linear in the short direction are reproduced.
    const std::vector<double> u = kwgrid::irregular_parameters(9), v = kwgrid::irregular_parameters(8);
    auto f = [](double a, double b) {
        return Point{a + b * b, 2 * a * b - b * b * b, 1 - a + 0.5 * b * b * a};
    };
    PointGrid Q(9, 8, [&](long k, long l) { return f(u[k], v[l]); });
    PointGrid T(8, 9, [&](long k, long l) { return f(u[l], v[k]); });
    TestKnots L({0, 0, 1, 1}), C({0, 0, 0, 0, 0.4, 1, 1, 1, 1});
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsau(Q.get(), 9, 8, 1, const_cast<double *>(u.data()), const_cast<double *>(v.data()),
                       L.get(), C.get(), 1, 4, 1, 3, &S, &stack),
              0);
    Surface R = empty_surface();
    ASSERT_EQ(N_fitsau(T.get(), 8, 9, 1, const_cast<double *>(v.data()), const_cast<double *>(u.data()),
                       C.get(), L.get(), 4, 1, 3, 1, &R, &stack),
              0);
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b) {
            expect_point_near(surface_point(&S, a / 10.0, b / 10.0), f(a / 10.0, b / 10.0), 1e-12);
            expect_point_near(surface_point(&R, b / 10.0, a / 10.0), f(a / 10.0, b / 10.0), 1e-12);
        }
}

TEST_F(GridLeastSquares, OwnParametersAndKnotsReproduceAPolynomial) {
    // Uniform parameters on a grid of a polynomial of degrees 2 and 3: the
    // polynomial lies in every spline space of those degrees.
    auto f = [](double a, double b) {
        return Point{a * a * b - b * b * b, 1 + a - 2 * a * a * b * b, a * b + b * b * b * a * a};
    };
    PointGrid Q(10, 9, [&](long k, long l) { return f(k / 10.0, l / 9.0); });
    Surface S = empty_surface();
    ASSERT_EQ(N_fitgsa(Q.get(), 10, 9, 4, 5, 2, 3, KW_PARAM_UNIFORM, &S, &stack), 0);
    EXPECT_EQ(S.uknt->m, 4 + 2 + 1);
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b)
            expect_point_near(surface_point(&S, a / 12.0, b / 12.0), f(a / 12.0, b / 12.0), 1e-12);
}

TEST_F(GridLeastSquares, Refusals) {
    PointGrid Q = kwgrid::wavy_grid(6, 4);
    std::vector<double> u = {0, 0.1, 0.3, 0.45, 0.6, 0.8, 1};
    std::vector<double> v = {0, 0.3, 0.5, 0.7, 1};
    std::vector<double> late = {0, 0.5, 0.6, 0.7, 0.8, 0.9, 1};     // uk[1] >= U[4]
    std::vector<double> early = {0, 0.05, 0.1, 0.15, 0.2, 0.3, 1};  // uk[5] < U[4]
    std::vector<double> down = {0, 0.3, 0.2, 0.45, 0.6, 0.8, 1};
    std::vector<double> gap = {0, 0.1, 0.25, 0.75, 0.9, 0.95, 1};    // no data for control 2
    TestKnots U({0, 0, 0, 0.2, 0.4, 0.6, 1, 1, 1});                  // p = 2, n = 5
    TestKnots U1({0, 0, 0.25, 0.5, 0.75, 1, 1});                     // p = 1, n = 4
    TestKnots V({0, 0, 0, 0.5, 1, 1, 1});                            // q = 2, m = 3
    auto sau = [&](std::vector<double> &uk, KnotVector *K, long n, short p, short kind) {
        double *t = uk.data();
        return [&, t, K, n, p, kind](Surface *S) {
            return N_fitsau(Q.get(), 6, 4, kind, t, v.data(), K, V.get(), n, 3, p, 2, S, &stack);
        };
    };
    const std::vector<kwgrid::SurfaceCase> cases = {
        {"first inner control point without data", sau(late, U.get(), 5, 2, 1), 14, "N_FITSAU", false},
        {"last inner control point without data", sau(early, U.get(), 5, 2, 1), 14, "N_FITSAU", false},
        {"decreasing parameters", sau(down, U.get(), 5, 2, 1), 14, "N_FITSAU", true},
        {"inner control point without data", sau(gap, U1.get(), 4, 1, 1), 11, "M_LUDCMP", false},
        {"knots of the wrong size", sau(u, U.get(), 4, 2, 1), 14, "N_FITSAU", true},
        {"degree 0", sau(u, U.get(), 6, 0, 1), 3, "N_FITSAU", true},
        {"kind 3", sau(u, U.get(), 5, 2, 3), 13, "N_FITSAU", false},
        {"n > r", [&](Surface *S) { return N_fitgsa(Q.get(), 6, 4, 7, 3, 2, 2, 1, S, &stack); }, 14,
         "N_FITGSA", true},
        {"m < 1", [&](Surface *S) { return N_fitgsa(Q.get(), 6, 4, 5, 0, 2, 1, 1, S, &stack); }, 14,
         "N_FITGSA", true},
        {"q > m", [&](Surface *S) { return N_fitgsa(Q.get(), 6, 4, 5, 2, 2, 3, 1, S, &stack); }, 14,
         "N_FITGSA", true},
        {"bad method", [&](Surface *S) { return N_fitgsa(Q.get(), 6, 4, 5, 3, 2, 2, 0, S, &stack); },
         13, "N_FITSPA", false},
    };
    kwgrid::expect_surface_codes(cases);
}

TEST_F(GridLeastSquares, HeapFailures) {
    PointGrid Q = kwgrid::wavy_grid(9, 8);
    kwgrid::Grid<ControlPoint> C(9, 8, [](long i, long j) {
        return kwtest::weighted_point(i, j, 0.1 * i * j, 1.0 + 0.1 * i);
    });
    std::vector<double> u = kwgrid::irregular_parameters(9), v = kwgrid::irregular_parameters(8);
    TestKnots U({0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}), V({0, 0, 0, 0.5, 1, 1, 1});
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitsau(C.get(), 9, 8, KW_DATA_CONTROL_POINTS, u.data(), v.data(), U.get(), V.get(),
                        5, 3, 3, 2, &S, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitgsa(Q.get(), 9, 8, 4, 1, 3, 1, KW_PARAM_CHORD, &S, s);
    });
}

}  // namespace
