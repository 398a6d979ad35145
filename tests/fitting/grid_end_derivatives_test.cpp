// Grid interpolation with first derivatives across the boundaries, and its
// line solves and single knot insertion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::empty_surface;
using kwgrid::PointGrid;
using kwgrid::surface_partial;
using kwgrid::surface_point;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::TestKnots;

// Checks that a surface fitted by N_fitsit passes through a grid of points and, where end
// derivatives are supplied, has those partials on its boundary. A test builds a grid, lets
// Derivatives lay out the vectors with pointers to the chosen ones, runs the fit on an empty
// surface and evaluates the result from the basis functions of the reference helpers. L_toocki,
// L_fitcdu and L_fitctu are also called directly, on hand-made knots and matrices. The fits get
// the stack of the fixture, except in the heap test, which passes on the stack it is handed.
class GridEndDerivatives : public kwtest::StackTest {};

// Derivative vectors for the u ends of every column and the v ends of
// every row, with the records that point at them; `use` chooses which.
std::vector<Point> along(long last, const std::function<Point(long)> &f) {
    // The argument last is the highest index and not a count, so the result has last + 1 entries,
    // one for each grid line.
    std::vector<Point> out;
    for (long k = 0; k <= last; ++k) out.push_back(f(k));
    return out;
}

struct Derivatives : kwgrid::EndDerivativeRecords {
    // The u-end vectors run over the m + 1 columns and the v-end vectors over the n + 1 rows.
    // Within each list the vectors differ from line to line, so a derivative attached to the wrong
    // line shows up in the partials.
    Derivatives(long n, long m, const std::function<bool(int, long)> &use)
        : EndDerivativeRecords(
              along(m, [](long j) { return Point{3.0 + 0.1 * j, 0.2 * j, 1.0 - 0.3 * j}; }),
              along(m, [](long j) { return Point{2.5 - 0.2 * j, 0.5, 0.4 * j}; }),
              along(n, [](long i) { return Point{0.1 * i, 4.0, 0.3}; }),
              along(n, [](long i) { return Point{-0.2, 3.5 + 0.1 * i, -0.5 * i}; }), use) {}
};

// Both parameter arrays are indexed like the grid: u needs G.n + 1 entries and v needs G.m + 1.
void expect_through_grid(const Surface *S, PointGrid &G, const double *u, const double *v) {
    for (long i = 0; i <= G.n; ++i)
        for (long j = 0; j <= G.m; ++j) {
            SCOPED_TRACE(testing::Message() << "grid point " << i << "," << j);
            expect_point_near(surface_point(S, u[i], v[j]), G.at(i, j), 1e-10);
        }
}

TEST_F(GridEndDerivatives, WithoutDerivativesItIsThePlainInterpolant) {
    PointGrid G = kwgrid::wavy_grid(6, 5);
    // The fit below gets null for both parameter arrays and has to find these same values itself.
    std::vector<double> u = kwgrid::grid_parameters(G, true), v = kwgrid::grid_parameters(G, false);
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsit(G.get(), 6, 5, nullptr, nullptr, nullptr, nullptr, 3, 2, nullptr, nullptr, 0,
                       &S, &stack),
              0);
    expect_through_grid(&S, G, u.data(), v.data());
    // Agreement of the control points, checked here on wy, says more than agreement at the grid
    // points, which a surface on other knots could also reach.
    TestKnots U(kwgrid::averaged_knots(u, 3)), V(kwgrid::averaged_knots(v, 2));
    Surface T = empty_surface();
    ASSERT_EQ(N_fitsiu(G.get(), 6, 5, 1, u.data(), v.data(), U.get(), V.get(), 3, 2, &T, &stack), 0);
    for (long i = 0; i <= 6; ++i)
        for (long j = 0; j <= 5; ++j) EXPECT_NEAR(S.net->Pw[i][j].wy, T.net->Pw[i][j].wy, 1e-13);
}

TEST_F(GridEndDerivatives, TakesTheGivenCrossDerivatives) {
    // Derivatives used as given (scaling 0): the partials on the boundary
    // at the grid parameters are the vectors, wherever one is given.
    PointGrid G = kwgrid::wavy_grid(5, 4);
    std::vector<double> u = kwgrid::irregular_parameters(5), v = kwgrid::irregular_parameters(4);
    // The columns np and mp are the expected last net indices. An end adds one to its direction as
    // soon as a single line has a derivative there, however many lines do. On this 5 by 4 grid the
    // mixed case has some u starts and some v ends, which gives 5 + 1 = 6 and 4 + 1 = 5.
    const struct {
        const char *what;
        std::function<bool(int, long)> use;
        long np, mp;
    } cases[] = {
        {"all four ends", [](int, long) { return true; }, 7, 6},
        {"u ends only", [](int w, long) { return w < 2; }, 7, 4},
        {"v start on even rows", [](int w, long l) { return w == 2 && l % 2 == 0; }, 5, 5},
        {"u start on column 0, u end on column m", [](int w, long l) {
             return (w == 0 && l == 0) || (w == 1 && l == 4);
         }, 7, 4},
        {"mixed", [](int w, long l) { return (w == 0 && l != 2) || (w == 3 && l > 1); }, 6, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Derivatives D(5, 4, c.use);
        Surface S = empty_surface();
        ASSERT_EQ(N_fitsit(G.get(), 5, 4, u.data(), v.data(), nullptr, nullptr, 3, 3, &D.arrays,
                           D.pair_ptrs.data(), 0, &S, &stack),
                  0);
        EXPECT_EQ(S.net->n, c.np);
        EXPECT_EQ(S.net->m, c.mp);
        expect_through_grid(&S, G, u.data(), v.data());
        for (long j = 0; j <= 4; ++j) {
            // A null pointer marks a line without a derivative at that end. The partial there is
            // left unchecked, because nothing was prescribed for it.
            if (D.ups[j]) expect_point_near(surface_partial(&S, 0.0, v[j], true), *D.ups[j], 1e-9);
            if (D.upe[j]) expect_point_near(surface_partial(&S, 1.0, v[j], true), *D.upe[j], 1e-9);
        }
        for (long i = 0; i <= 5; ++i) {
            if (D.pairs[i].start)
                expect_point_near(surface_partial(&S, u[i], 0.0, false), *D.pairs[i].start, 1e-9);
            if (D.pairs[i].end)
                expect_point_near(surface_partial(&S, u[i], 1.0, false), *D.pairs[i].end, 1e-9);
        }
    }
}

TEST_F(GridEndDerivatives, AClosedGridGetsEqualEndPartials) {
    const long n = 8, m = 3;
    // The remainder i % n gives row 8 the same angle as row 0, so the first and last rows are
    // equal to the last bit and the grid is closed in u.
    PointGrid G(n, m, [](long i, long j) {
        const double t = 2 * M_PI * (i % n) / n;
        return Point{std::cos(t) * (2 + 0.3 * j), std::sin(t) * (2 + 0.1 * j * j), 0.7 * j};
    });
    std::vector<double> v = kwgrid::grid_parameters(G, false);
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsit(G.get(), n, m, nullptr, nullptr, nullptr, nullptr, 3, 3, nullptr, nullptr, 0,
                       &S, &stack),
              0);
    // No derivatives are passed, yet the net grows by two in u, from 8 to 10, as it does when both
    // u ends carry derivatives. The grid is open in v, so m stays 3.
    EXPECT_EQ(S.net->n, n + 2);
    EXPECT_EQ(S.net->m, m);
    for (long j = 0; j <= m; ++j)
        expect_point_near(surface_partial(&S, 0.0, v[j], true), surface_partial(&S, 1.0, v[j], true),
                          1e-9);
}

TEST_F(GridEndDerivatives, ScalingOneSetsTheLengthFromThePolyline) {
    // Column 0 has polyline length 10, the knots run over [0, 2]: its
    // start derivative gets length 5 in the given direction.
    PointGrid G(2, 2, [](long i, long j) {
        // With j = 0 the column is 0, 4, 10 on the x axis, which gives the length of 10. The other
        // columns are stretched by 0.5 * j * i, so taking the length from the wrong column would
        // change the result.
        const double x[3] = {0, 4, 10};
        return Point{x[i] + 0.5 * j * i, 1.0 * j, 0.1 * i * j};
    });
    std::vector<double> u = {0, 0.8, 2}, v = {0, 0.5, 1};
    // Seven knots at degree 2 leave four control rows: three for the grid rows and one for the
    // start derivative.
    TestKnots U({0, 0, 0, 0.5, 2, 2, 2});
    Derivatives D(2, 2, [](int w, long l) { return w == 0 && l == 0; });
    // The record holds a pointer to this element, so assigning it in place changes what the fit
    // reads. The vector has length 0.5, and scaling its direction (0.6, 0.8, 0) to 10 / 2 = 5
    // gives the (3, 4, 0) expected below.
    D.us[0] = Point{0.3, 0.4, 0};
    Surface S = empty_surface();
    ASSERT_EQ(N_fitsit(G.get(), 2, 2, u.data(), v.data(), U.get(), nullptr, 2, 2, &D.arrays, nullptr,
                       1, &S, &stack),
              0)
        << NERR.code << " " << NERR.name;
    EXPECT_EQ(NERR.code, 0) << NERR.name;
    expect_point_near(surface_partial(&S, 0.0, 0.0, true), Point{3, 4, 0}, 1e-10);
    // The scaling must work on a copy: the caller's vector keeps its own length.
    EXPECT_EQ(D.us[0].x, 0.3);
    EXPECT_EQ(kwfit::knots_of(S.uknt), U.values());
}

TEST_F(GridEndDerivatives, Refusals) {
    PointGrid G = kwgrid::wavy_grid(3, 3);
    std::vector<double> u = {0, 1.0 / 3, 2.0 / 3, 1}, v = kwgrid::irregular_parameters(3);
    Derivatives all(3, 3, [](int, long) { return true; });
    Derivatives starts(3, 3, [](int w, long) { return w == 0; });
    Derivatives none(3, 3, [](int, long) { return false; });
    // This removes a whole record, unlike the other entries of none, which are records holding two
    // null pointers.
    none.pair_ptrs[2] = nullptr;
    // Eight knots give n' = 8 - 2 - 2 = 4, the right size for four rows and one start derivative.
    // The seven of Ushort give 3, which would do without the derivative.
    TestKnots Ubad({0, 0, 0, 0.5, 0.6, 1, 1, 1});  // p = 2, n' = 4
    TestKnots Ushort({0, 0, 0, 0.5, 1, 1, 1});
    const std::vector<kwgrid::SurfaceCase> cases = {
        {"scaling 2 without vl",
         [&](Surface *S) {
             return N_fitsit(G.get(), 3, 3, u.data(), nullptr, nullptr, nullptr, 3, 3, nullptr,
                             nullptr, 2, S, &stack);
         },
         14, "N_FITSIT", true},
        {"U without uk",
         [&](Surface *S) {
             return N_fitsit(G.get(), 3, 3, nullptr, v.data(), Ubad.get(), nullptr, 2, 3, nullptr,
                             nullptr, 0, S, &stack);
         },
         14, "N_FITSIT", true},
        {"null pair",
         [&](Surface *S) {
             return N_fitsit(G.get(), 3, 3, nullptr, nullptr, nullptr, nullptr, 3, 3, nullptr,
                             none.pair_ptrs.data(), 0, S, &stack);
         },
         14, "N_FITSIT", true},
        {"degree 1 with derivatives",
         [&](Surface *S) {
             return N_fitsit(G.get(), 3, 3, nullptr, nullptr, nullptr, nullptr, 1, 3, &all.arrays,
                             nullptr, 0, S, &stack);
         },
         3, "N_FITSIT", true},
        {"given U of the wrong size",
         [&](Surface *S) {
             return N_fitsit(G.get(), 3, 3, u.data(), nullptr, Ushort.get(), nullptr, 2, 3,
                             &starts.arrays, nullptr, 0, S, &stack);
         },
         14, "N_FITSIT", false},
        {"quadratic start rows outside the band",
         [&](Surface *S) {
             // The count of knots is right here, but the parameter 1/3 lies below the first
             // interior knot 0.5, where functions 0 to 2 are all non-zero, although the point and
             // the derivative at u = 0 already come before it.
             return N_fitsit(G.get(), 3, 3, u.data(), nullptr, Ubad.get(), nullptr, 2, 3,
                             &starts.arrays, nullptr, 0, S, &stack);
         },
         14, "N_FITSIT", false},
    };
    kwgrid::expect_surface_codes(cases);
    // With knots of its own the same data fit.
    Surface S = empty_surface();
    EXPECT_EQ(N_fitsit(G.get(), 3, 3, u.data(), nullptr, nullptr, nullptr, 2, 3, &starts.arrays,
                       nullptr, 0, &S, &stack),
              0);
}

TEST_F(GridEndDerivatives, KnotInsertionKeepsTheCurve) {
    std::vector<double> knots = {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1};
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 5; ++i) P.push_back(kwtest::weighted_point(i, std::sin(1.0 * i), 0.2 * i * i, 1.0 + 0.1 * i));
    const std::vector<ControlPoint> before = P;
    // The values cover the first span, an existing knot, whose multiplicity rises to 2, and the
    // last span.
    for (double t : {0.1, 0.3, 0.7}) {
        SCOPED_TRACE(t);
        std::vector<ControlPoint> cp = before;
        // The insertion works in place and adds one control point, so the array needs a spare slot
        // at its end.
        cp.push_back(ControlPoint{});
        TestKnots K(knots);
        ASSERT_EQ(L_toocki(cp.data(), 5, 3, K.get(), t), 0);
        std::vector<double> after = knots;
        // The expected knots are built separately. With upper_bound a repeated value goes behind
        // its equals, which keeps the vector sorted.
        after.insert(std::upper_bound(after.begin() + 1, after.end(), t), t);
        for (int s = 0; s <= 40; ++s) {
            const double x = s / 40.0;
            // At x = 1 there is no span to the right, so the last sample is taken from the other
            // side.
            const short side = s == 40 ? 2 : 1;
            expect_point_near(kwref::curve_point(cp, 3, after, x, side),
                              kwref::curve_point(before, 3, knots, x, side), 1e-13);
        }
    }
    // The knot 0.5 already has multiplicity 3, equal to the degree, and one more insertion has to
    // be refused.
    TestKnots K({0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1});
    std::vector<ControlPoint> cp(8, ControlPoint{0, 0, 0, KW_ABSENT_W});
    EXPECT_EQ(L_toocki(cp.data(), 6, 3, K.get(), 0.5), 1);
    expect_error(14, "N_FITSIT");
}

TEST_F(GridEndDerivatives, LineSolvesCheckTheirMatrix) {
    // Nine knots at degree 3 give five control points, matching three data points and two end
    // derivatives.
    TestKnots K({0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    std::vector<double> u = {0, 0.4, 1};
    RealMatrix A;
    M_inirma(&A);
    ASSERT_EQ(N_fitrma(K.get(), 3, u.data(), 2, KW_END_BOTH, &A, &stack), 0);
    std::vector<Point> Q = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    Point D0{1, 0, 0}, D1{0, 1, 0};
    std::vector<ControlPoint> out(5);
    EXPECT_EQ(L_fitcdu(Q.data(), 2, 1, 3, &D0, &D1, K.get(), &A, out.data()), 0);
    // The curve through the data with those end derivatives.
    std::vector<double> U(K.get()->U, K.get()->U + 9);
    expect_point_near(kwref::curve_point(out, 3, U, 0.4, 1), Q[1], 1e-12);
    // The matrix was built for derivatives at both ends, five unknowns, while this solve has one
    // derivative and so four.
    EXPECT_EQ(L_fitctu(Q.data(), 2, 1, 3, &D0, 1, K.get(), &A, out.data()), 1);
    expect_error(14, "N_FITSIT");
    // Here the number of points disagrees with the matrix, which was set up for a last index of 2.
    EXPECT_EQ(L_fitcdu(Q.data(), 1, 1, 3, &D0, &D1, K.get(), &A, out.data()), 1);
    expect_error(14, "N_FITSIT");
    EXPECT_EQ(L_fitcdu(Q.data(), 2, 3, 3, &D0, &D1, K.get(), &A, out.data()), 1);
    expect_error(13, "N_FITSIT");
    RealMatrix B;
    M_inirma(&B);
    // This matrix has the size for one derivative, so the call below fails on its end selector 3
    // and not on a mismatch of sizes.
    ASSERT_EQ(N_fitrma(K.get(), 3, u.data(), 2, KW_END_START, &B, &stack), 0);
    EXPECT_EQ(L_fitctu(Q.data(), 2, 1, 3, &D0, 3, K.get(), &B, out.data()), 1);
    expect_error(13, "N_FITSIT");
}

TEST_F(GridEndDerivatives, HeapFailures) {
    PointGrid G = kwgrid::wavy_grid(4, 3);
    // The u end has a derivative on column 2 alone and the other ends have one on each line, so
    // the failing runs cover full and partly filled ends, with scaling switched on.
    Derivatives D(4, 3, [](int w, long l) { return w != 1 || l == 2; });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitsit(G.get(), 4, 3, nullptr, nullptr, nullptr, nullptr, 3, 2, &D.arrays,
                        D.pair_ptrs.data(), 1, &S, s);
    });
}

}  // namespace
