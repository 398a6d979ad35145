// Global interpolation of grids of points, control points and values.
#include <gtest/gtest.h>

#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::averaged_knots;
using kwgrid::empty_surface;
using kwgrid::grid_parameters;
using kwgrid::PointGrid;
using kwgrid::surface_point;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::TestKnots;

// Checks the global interpolation of grids of points, weighted control points and plain numbers by
// N_fitgsi, N_fitsiu and N_fitsfi. N_fitgsi chooses parameters and knots by a given method,
// N_fitsiu takes both from the caller, and N_fitsfi takes the parameters without knots. Results
// are compared with the grid through the reference evaluation in the fixtures, and at degree 1
// with the data directly. The tests of refusals look at the status, the error code and the name it
// is recorded under. Working memory comes from the stack of the fixture, or from the one handed in
// by the heap test.
class GridInterpolation : public kwtest::StackTest {};

// The vectors u and v hold one parameter for each grid row and column, so they need G.n + 1 and
// G.m + 1 entries. The tolerance is absolute.
void expect_through_grid(const Surface *S, PointGrid &G, const std::vector<double> &u,
                         const std::vector<double> &v, double tol) {
    for (long i = 0; i <= G.n; ++i)
        for (long j = 0; j <= G.m; ++j) {
            SCOPED_TRACE(testing::Message() << "i=" << i << " j=" << j);
            expect_point_near(surface_point(S, u[i], v[j]), G.at(i, j), tol);
        }
}

TEST_F(GridInterpolation, PassesThroughEveryGridPoint) {
    PointGrid G = kwgrid::wavy_grid(7, 6);
    const struct {
        // The list runs from degree 1 to the highest degrees the 7 by 6 grid allows. With p = 7
        // and q = 6 there are no interior knots left, and the surface is a single polynomial
        // patch.
        short p, q, method;
    } cases[] = {{3, 3, KW_PARAM_CHORD}, {2, 4, KW_PARAM_CENTRIPETAL}, {1, 3, KW_PARAM_CHORD},
                 {3, 1, KW_PARAM_UNIFORM}, {1, 1, KW_PARAM_CHORD}, {7, 6, KW_PARAM_CHORD}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "p=" << c.p << " q=" << c.q << " method=" << c.method);
        Surface S = empty_surface();
        ASSERT_EQ(N_fitgsi(G.get(), 7, 6, c.p, c.q, c.method, &S, &stack), 0);
        EXPECT_EQ(S.net->n, 7);
        EXPECT_EQ(S.net->m, 6);
        // The field m of a knot vector is its last index, not its length. For p = 3 it is 7 + 3 +
        // 1 = 11, which means 12 knots.
        EXPECT_EQ(S.uknt->m, 7 + c.p + 1);
        EXPECT_EQ(S.vknt->m, 6 + c.q + 1);
        std::vector<double> u(8), v(7);
        // The reference helper knows chord and centripetal parameters but not uniform ones, so
        // those are written out here.
        if (c.method == KW_PARAM_UNIFORM) {
            for (int i = 0; i <= 7; ++i) u[i] = i / 7.0;
            for (int j = 0; j <= 6; ++j) v[j] = j / 6.0;
        } else {
            u = grid_parameters(G, true, c.method == KW_PARAM_CENTRIPETAL);
            v = grid_parameters(G, false, c.method == KW_PARAM_CENTRIPETAL);
        }
        expect_through_grid(&S, G, u, v, 1e-10);
        // Points carry no weight, so the net has to be marked as non-rational.
        EXPECT_EQ(S.net->Pw[3][2].w, KW_ABSENT_W);
    }
}

// A polynomial of degree 3 in u and in v.
Point bicubic(double u, double v) {
    // No term exceeds degree 3 in either variable, so the function lies in the space of bicubic
    // splines on whatever knots are used.
    return Point{1 + 2 * u - u * u * u + 0.5 * v * v * u, v - 3 * u * v * v * v + u * u,
                 u * u * v * v - 2 * u * u * u * v + 0.25};
}

TEST_F(GridInterpolation, ReproducesABicubicOnAnIrregularGrid) {
    const std::vector<double> u = kwgrid::irregular_parameters(8);
    const std::vector<double> v = kwgrid::irregular_parameters(6);
    PointGrid G(8, 6, [&](long i, long j) { return bicubic(u[i], v[j]); });
    TestKnots U(averaged_knots(u, 3)), V(averaged_knots(v, 3));
    Surface S = empty_surface();
    // The originals are const, so copies are passed to the fit, and the grid and the knots stay
    // tied to the untouched values.
    std::vector<double> uk = u, vl = v;
    ASSERT_EQ(N_fitsiu(G.get(), 8, 6, KW_DATA_POINTS, uk.data(), vl.data(), U.get(), V.get(), 3, 3,
                       &S, &stack),
              0);
    // The interpolant is unique for these parameters and knots, so it must equal the polynomial
    // between the grid points too. The 21 by 21 samples are independent of the irregular grid.
    for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
            const double s = a / 20.0, t = b / 20.0;
            expect_point_near(surface_point(&S, s, t), bicubic(s, t), 1e-12);
        }
    // Exact comparison is intended: knots given by the caller are taken over without any
    // arithmetic.
    for (size_t k = 0; k < U.values().size(); ++k) EXPECT_EQ(S.uknt->U[k], U.values()[k]);
}

TEST_F(GridInterpolation, DegreeOneCopiesTheData) {
    // Rational data at degree 1 in both directions come back unchanged.
    kwgrid::Grid<ControlPoint> C(3, 2, [](long i, long j) {
        // The weights run through 1, 1.25 and 1.5, so a weight that is dropped or moved to another
        // point is noticed.
        return kwtest::weighted_point(i, j * j, 0.5 * i * j, 1.0 + 0.25 * ((i + j) % 3));
    });
    std::vector<double> u = {0, 0.2, 0.7, 1}, v = {0, 0.4, 1};
    // At degree 1 the interior knots are the interior parameters themselves. Each basis function
    // is then 1 at its own parameter and 0 at the others, which leaves no system to solve and
    // allows a comparison of bits.
    TestKnots U({0, 0, 0.2, 0.7, 1, 1}), V({0, 0, 0.4, 1, 1});
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsiu(C.get(), 3, 2, KW_DATA_CONTROL_POINTS, u.data(), v.data(), U.get(), V.get(),
                       1, 1, &S, &stack),
              0);
    for (long i = 0; i <= 3; ++i)
        for (long j = 0; j <= 2; ++j)
            EXPECT_TRUE(kwtools::same_bits(S.net->Pw[i][j], C.at(i, j))) << i << "," << j;
    // Points at degree 1: the control points are the points, non-rational.
    PointGrid G = kwgrid::wavy_grid(3, 2);
    Surface T = empty_surface();
    ASSERT_EQ(N_fitsiu(G.get(), 3, 2, KW_DATA_POINTS, u.data(), v.data(), U.get(), V.get(), 1, 1,
                       &T, &stack),
              0);
    EXPECT_EQ(T.net->Pw[2][1].wx, G.at(2, 1).x);
    EXPECT_EQ(T.net->Pw[2][1].wz, G.at(2, 1).z);
    EXPECT_EQ(T.net->Pw[2][1].w, KW_ABSENT_W);
}

TEST_F(GridInterpolation, LinearInUGivesTheRowInterpolants) {
    // p = 1, q = 3: every net row, as a curve on the v knots, passes
    // through its grid row at the v parameters.
    PointGrid G = kwgrid::wavy_grid(4, 6);
    std::vector<double> u = kwgrid::irregular_parameters(4), v = kwgrid::irregular_parameters(6);
    // Averaging over one parameter returns that parameter, so the u knots coincide with the data
    // and net row i is the curve of the surface at u[i].
    TestKnots U(averaged_knots(u, 1)), V(averaged_knots(v, 3));
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsiu(G.get(), 4, 6, KW_DATA_POINTS, u.data(), v.data(), U.get(), V.get(), 1, 3,
                       &S, &stack),
              0);
    for (long i = 0; i <= 4; ++i) {
        // The end pointer is m + 1 = 7 entries past the start, since the net keeps its last
        // column.
        std::vector<ControlPoint> row(S.net->Pw[i], S.net->Pw[i] + 7);
        for (long j = 0; j <= 6; ++j)
            expect_point_near(kwref::curve_point(row, 3, V.values(), v[j], j == 6 ? 2 : 1),
                              G.at(i, j), 1e-11);
    }
}

TEST_F(GridInterpolation, RationalDataAreInterpolatedHomogeneously) {
    kwgrid::Grid<ControlPoint> C(5, 4, [](long i, long j) {
        // The weights are 1, 1.3 and 1.6, following the remainder of i * j, so they do not factor
        // into a row part and a column part.
        return kwtest::weighted_point(i + 0.1 * j, j - 0.2 * i, std::sin(i + j),
                                      1.0 + 0.3 * ((i * j) % 3));
    });
    std::vector<double> u = kwgrid::irregular_parameters(5), v = kwgrid::irregular_parameters(4);
    TestKnots U(averaged_knots(u, 3)), V(averaged_knots(v, 2));
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsiu(C.get(), 5, 4, KW_DATA_CONTROL_POINTS, u.data(), v.data(), U.get(), V.get(),
                       3, 2, &S, &stack),
              0);
    for (long i = 0; i <= 5; ++i)
        for (long j = 0; j <= 4; ++j) {
            // The comparison is made before any division by the weight, because the weight is
            // interpolated as a coordinate of its own. Equal projected points would not prove
            // that.
            const ControlPoint H = kwgrid::homogeneous_point(&S, u[i], v[j]);
            EXPECT_NEAR(H.wx, C.at(i, j).wx, 1e-11);
            EXPECT_NEAR(H.wz, C.at(i, j).wz, 1e-11);
            EXPECT_NEAR(H.w, C.at(i, j).w, 1e-11);
        }
}

TEST_F(GridInterpolation, ScalarGridsAndConstants) {
    const std::vector<double> u = kwgrid::irregular_parameters(6), v = kwgrid::irregular_parameters(5);
    kwgrid::Grid<double> F(6, 5, [&](long i, long j) { return std::cos(3 * u[i]) * (1 + v[j] * v[j]); });
    kwgrid::Grid<double> K(6, 5, [](long, long) { return 2.5; });
    // Degree 1 is included along with the higher degrees in u, while q stays at 3 for the wave and
    // 2 for the constant.
    for (short p : {1, 2, 3}) {
        SCOPED_TRACE(p);
        std::vector<double> uk = u, vl = v;
        SurfaceFunction f = kwgrid::empty_surface_function();
        ASSERT_EQ(N_fitsfi(F.get(), 6, 5, p, 3, uk.data(), vl.data(), &f, &stack), 0);
        for (long i = 0; i <= 6; ++i)
            for (long j = 0; j <= 5; ++j)
                EXPECT_NEAR(kwgrid::function_value(&f, u[i], v[j]), F.at(i, j), 1e-12);
        SurfaceFunction c = kwgrid::empty_surface_function();
        ASSERT_EQ(N_fitsfi(K.get(), 6, 5, p, 2, uk.data(), vl.data(), &c, &stack), 0);
        // Basis functions sum to 1, so equal coefficients of 2.5 solve the system, and the
        // solution is unique. The coefficients themselves can therefore be compared, not just
        // values of the function.
        for (long i = 0; i <= 6; ++i)
            for (long j = 0; j <= 5; ++j) EXPECT_NEAR(c.svl->f[i][j], 2.5, 1e-14);
    }
}

TEST_F(GridInterpolation, RefusedArgumentsAndSingularSystems) {
    PointGrid G = kwgrid::wavy_grid(5, 4);
    // The copy constructor of the grid builds new row pointers, so changing twin leaves G as it
    // was.
    PointGrid twin = G;
    // Rows 2 and 3 now coincide and the chord between them is zero in every column. Both rows get
    // the same parameter, which makes two rows of the matrix equal and the system singular.
    for (long j = 0; j <= 4; ++j) twin.at(3, j) = twin.at(2, j);
    std::vector<double> u = kwgrid::irregular_parameters(5), v = kwgrid::irregular_parameters(4);
    TestKnots U(averaged_knots(u, 3)), V(averaged_knots(v, 3));
    std::vector<double> shortU = averaged_knots(u, 3);
    // Six rows at degree 3 need ten knots, and this leaves nine.
    shortU.pop_back();
    TestKnots Us(shortU);
    // Knots of degree 1 let the bad data kind get past the check of sizes. At that degree the kind
    // is refused by N_FITSIU itself, at degree 3 by N_FITCFS.
    TestKnots U1(averaged_knots(u, 1));
    std::vector<double> equal_u = u;
    // Parameter 3 drops from about 0.60 to 0.40, while the knots still belong to the old values
    // and start their interior near 0.44. Function 0 is therefore non-zero in matrix row 3, too
    // far from the diagonal.
    equal_u[3] = equal_u[2];
    kwgrid::Grid<double> F(5, 4, [](long i, long j) { return 1.0 * i * j; });
    // The name in a case is the routine that records the error, which can lie below the one
    // called. The last field is true where the surface must still have no net after the refusal;
    // where it is false, that is not checked.
    const std::vector<kwgrid::SurfaceCase> cases = {
        {"U one knot short",
         [&](Surface *S) {
             return N_fitsiu(G.get(), 5, 4, 1, u.data(), v.data(), Us.get(), V.get(), 3, 3, S, &stack);
         },
         14, "N_FITSIU", true},
        {"degree 0",
         [&](Surface *S) { return N_fitgsi(G.get(), 5, 4, 0, 3, 2, S, &stack); }, 3, "N_FITGSI", true},
        {"degree 29",
         [&](Surface *S) {
             return N_fitsiu(G.get(), 5, 4, 1, u.data(), v.data(), U.get(), V.get(), 3, 29, S, &stack);
         },
         3, "N_FITSIU", true},
        {"n < p", [&](Surface *S) { return N_fitgsi(G.get(), 5, 4, 6, 3, 2, S, &stack); }, 14,
         "N_FITGSI", true},
        {"coinciding rows", [&](Surface *S) { return N_fitgsi(twin.get(), 5, 4, 3, 3, 2, S, &stack); },
         11, "M_LUDCMP", false},
        {"equal parameters on given knots: a row outside the band",
         [&](Surface *S) {
             return N_fitsiu(G.get(), 5, 4, 1, equal_u.data(), v.data(), U.get(), V.get(), 3, 3, S,
                             &stack);
         },
         14, "N_FITSIU", false},
        {"bad method", [&](Surface *S) { return N_fitgsi(G.get(), 5, 4, 3, 3, 4, S, &stack); }, 13,
         "N_FITSPA", false},
        {"bad kind at degree 1",
         [&](Surface *S) {
             return N_fitsiu(G.get(), 5, 4, 3, u.data(), v.data(), U1.get(), V.get(), 1, 3, S, &stack);
         },
         13, "N_FITSIU", false},
        {"bad kind at degree 3",
         [&](Surface *S) {
             return N_fitsiu(G.get(), 5, 4, 3, u.data(), v.data(), U.get(), V.get(), 3, 3, S, &stack);
         },
         13, "N_FITCFS", false},
    };
    kwgrid::expect_surface_codes(cases);
    E_clrerr();
    SurfaceFunction f = kwgrid::empty_surface_function();
    // The degree in v is the one at fault in both calls: 0 is no valid degree, and 5 exceeds the
    // last column index 4.
    EXPECT_EQ(N_fitsfi(F.get(), 5, 4, 3, 0, u.data(), v.data(), &f, &stack), 1);
    expect_error(3, "N_FITSFI");
    EXPECT_EQ(N_fitsfi(F.get(), 5, 4, 3, 5, u.data(), v.data(), &f, &stack), 1);
    expect_error(14, "N_FITSFI");
}

TEST_F(GridInterpolation, HeapFailures) {
    PointGrid G = kwgrid::wavy_grid(5, 4);
    std::vector<double> u = kwgrid::irregular_parameters(5), v = kwgrid::irregular_parameters(4);
    TestKnots U(averaged_knots(u, 3)), V(averaged_knots(v, 2));
    kwgrid::Grid<double> F(5, 4, [](long i, long j) { return 1.0 * i - j; });
    // The lambda must use the stack s it receives and not the one of the fixture. The surface is
    // created inside, so a run cannot start from what an earlier one left behind.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitgsi(G.get(), 5, 4, 3, 2, KW_PARAM_CHORD, &S, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitsiu(G.get(), 5, 4, 1, u.data(), v.data(), U.get(), V.get(), 3, 2, &S, s);
    });
    // Scalar grids go through an entry point of their own with a different result type, so their
    // allocations are tried separately.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        SurfaceFunction f = kwgrid::empty_surface_function();
        return N_fitsfi(F.get(), 5, 4, 2, 3, u.data(), v.data(), &f, s);
    });
}

}  // namespace
