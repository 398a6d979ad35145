// Grid fits within a tolerance: the fit that raises degrees over reduced
// knots, and the interpolation with boundary derivatives followed by the
// removal with boundary checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fitting/grid_fixtures.h"
#include "fitting/raised_knots.h"
#include "tools/tool_fixtures.h"

namespace {

using kwgrid::PointGrid;
using kwtest::expect_error;

class GridToleranceFits : public kwtest::StackTest {};

// A gentle sheet: few knots suffice, so raises succeed.
PointGrid gentle_grid(long n, long m) {
    return PointGrid(n, m, [&](long i, long j) {
        const double x = 4.0 * i / n, y = 3.0 * j / m;
        return Point{x, y, 0.3 * std::sin(0.6 * x) + 0.2 * std::cos(0.5 * y) + 0.05 * x * y};
    });
}

TEST_F(GridToleranceFits, KnotRewritesOfTheDegreeRaise) {
    // Degree 2 with interior knots 0.3 and 0.6, raised to degree 3.
    const std::vector<double> start = {0, 0, 0, 0.3, 0.6, 1, 1, 1};
    std::vector<double> U(start);
    U.resize(20);
    KnotVector K{7, U.data()};
    knotwork::detail::raise_keeping_interior(&K, 2);
    EXPECT_EQ(std::vector<double>(U.begin(), U.begin() + K.m + 1),
              (std::vector<double>{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}));
    std::copy(start.begin(), start.end(), U.begin());
    K.m = 7;
    long spans = 0;
    N_kntnsp(&K, 2, &spans);
    ASSERT_EQ(spans, 3);
    knotwork::detail::raise_adding_copies(&K, spans);
    EXPECT_EQ(std::vector<double>(U.begin(), U.begin() + K.m + 1),
              (std::vector<double>{0, 0, 0, 0, 0.3, 0.3, 0.6, 0.6, 1, 1, 1, 1}));
    // A double knot gains one copy too.
    const std::vector<double> twice = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    std::copy(twice.begin(), twice.end(), U.begin());
    K.m = 7;
    knotwork::detail::raise_adding_copies(&K, 2);
    EXPECT_EQ(std::vector<double>(U.begin(), U.begin() + K.m + 1),
              (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
}

TEST_F(GridToleranceFits, StartAtTheResultDegrees) {
    // The interpolant with knots removed: every datum within tol at its
    // chord-length parameters.
    PointGrid G = kwgrid::wavy_grid(9, 8);
    const std::vector<double> u = kwgrid::grid_parameters(G, true);
    const std::vector<double> v = kwgrid::grid_parameters(G, false);
    Surface S = kwgrid::empty_surface();
    const double tol = 0.02;
    ASSERT_EQ(N_fitsae(G.get(), 9, 8, 3, 3, 2, 2, tol, 1, 1, &S, &stack), 0);
    EXPECT_EQ(S.p, 3);
    EXPECT_EQ(S.q, 2);
    EXPECT_LT(S.net->n + S.net->m, 17);
    for (long i = 0; i <= 9; ++i)
        for (long j = 0; j <= 8; ++j)
            EXPECT_LE(kwtest::dist3(kwtools::reference_point(&S, u[i], v[j]), G.at(i, j)),
                      tol + 1e-9);
}

TEST_F(GridToleranceFits, RaisedDegreesKeepEveryInteriorPointWithinTol) {
    const struct {
        const char *what;
        bool gentle;
        short ps, qs, style, source;
        double tol;
    } cases[] = {
        {"gentle, keep interior knots", true, 1, 2, 1, 1, 2e-3},
        {"gentle, elevation knots", true, 2, 1, 2, 1, 2e-3},
        {"gentle, knots from parameters", true, 1, 1, 1, 0, 2e-3},
        {"wavy, restarts", false, 1, 1, 1, 1, 5e-3},
        {"wavy, knots from parameters", false, 2, 2, 1, 0, 5e-3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PointGrid G = c.gentle ? gentle_grid(12, 10) : kwgrid::wavy_grid(11, 10);
        Surface S = kwgrid::empty_surface();
        E_clrerr();
        ASSERT_EQ(N_fitsae(G.get(), G.n, G.m, c.ps, 3, c.qs, 3, c.tol, c.style, c.source, &S,
                           &stack),
                  0);
        EXPECT_EQ(S.p, 3);
        EXPECT_EQ(S.q, 3);
        EXPECT_EQ(S.uknt->m, S.net->n + 4);
        EXPECT_EQ(S.vknt->m, S.net->m + 4);
        if (c.gentle) {
            EXPECT_LT(S.net->n + S.net->m, G.n + G.m);
        }
        for (long i = 1; i < G.n; ++i)
            for (long j = 1; j < G.m; ++j)
                EXPECT_LE(kwtools::distance_to_surface(&S, G.at(i, j)), c.tol * (1 + 1e-6)) << i << " " << j;
    }
}

TEST_F(GridToleranceFits, PreallocatedResultKeepsItsArrays) {
    PointGrid G = gentle_grid(8, 7);
    Surface S = kwgrid::empty_surface();
    ASSERT_EQ(U_getsur(&S, 10, 9, 4, 4, 15, 14, &stack), 0);
    ControlPoint **rows = S.net->Pw;
    double *U = S.uknt->U;
    ASSERT_EQ(N_fitsae(G.get(), 8, 7, 2, 3, 2, 3, 0.01, 1, 1, &S, &stack), 0);
    EXPECT_EQ(S.net->Pw, rows);
    EXPECT_EQ(S.uknt->U, U);
    EXPECT_LT(S.net->n, 8);
    // Too small: 9 under the routine's name.
    Surface T = kwgrid::empty_surface();
    ASSERT_EQ(U_getsur(&T, 8, 7, 2, 2, 10, 9, &stack), 0);
    EXPECT_EQ(N_fitsae(G.get(), 8, 7, 2, 3, 2, 3, 0.01, 1, 1, &T, &stack), 1);
    expect_error(9, "N_FITSAE");
}

TEST_F(GridToleranceFits, RefusedArguments) {
    PointGrid G = gentle_grid(5, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto fit = [&](short ps, short pmax, short qs, short qmax, double tol) {
        return [=, &G](Surface *S) {
            return N_fitsae(G.get(), 5, 4, ps, pmax, qs, qmax, tol, 1, 1, S, &stack);
        };
    };
    kwgrid::expect_surface_codes({
        {"pmax > r", fit(1, 6, 1, 2, 0.1), 14, "N_FITSAE", true},
        {"qmax > s", fit(1, 2, 1, 5, 0.1), 14, "N_FITSAE", true},
        {"pmax < ps", fit(3, 2, 1, 2, 0.1), 14, "N_FITSAE", true},
        {"qmax < qs", fit(1, 2, 3, 2, 0.1), 14, "N_FITSAE", true},
        {"ps = 0", fit(0, 2, 1, 2, 0.1), 14, "N_FITSAE", true},
        {"qs = -1", fit(1, 2, -1, 2, 0.1), 14, "N_FITSAE", true},
        {"tol < 0", fit(1, 2, 1, 2, -0.1), 14, "N_FITSAE", true},
        {"tol NaN", fit(1, 2, 1, 2, nan), 14, "N_FITSAE", true},
    });
    // tol = 0 is accepted: the interpolant of the result degrees.
    Surface S = kwgrid::empty_surface();
    ASSERT_EQ(N_fitsae(G.get(), 5, 4, 2, 2, 2, 2, 0.0, 1, 1, &S, &stack), 0);
    EXPECT_EQ(S.net->n, 5);
    EXPECT_EQ(S.net->m, 4);
}

TEST_F(GridToleranceFits, InterpolationThenRemovalWithoutDerivatives) {
    PointGrid G = kwgrid::wavy_grid(8, 7);
    const double tol = 0.03;
    Surface S = kwgrid::empty_surface();
    ASSERT_EQ(N_fitsat(G.get(), 8, 7, 3, 2, nullptr, nullptr, tol, tol, tol, 10, 10, &S, &stack),
              0);
    // The same as the plain interpolant on chord-length parameters followed
    // by the removal.
    Surface I = kwgrid::empty_surface();
    ASSERT_EQ(N_fitgsi(G.get(), 8, 7, 3, 2, KW_PARAM_CHORD, &I, &stack), 0);
    std::vector<double> u = kwgrid::grid_parameters(G, true), v = kwgrid::grid_parameters(G, false);
    ASSERT_EQ(N_fitsrt(&I, u.data(), v.data(), nullptr, nullptr, 8, 7, 0, 0, tol, tol, tol, 10, 10),
              0);
    EXPECT_LT(S.net->n + S.net->m, 15);
    EXPECT_TRUE(kwtools::same_net(&S, kwtools::net_of(&I)));
    EXPECT_EQ(kwfit::knots_of(S.uknt), kwfit::knots_of(I.uknt));
    for (long i = 0; i <= 8; ++i)
        for (long j = 0; j <= 7; ++j)
            EXPECT_LE(kwtest::dist3(kwtools::reference_point(&S, u[i], v[j]), G.at(i, j)),
                      tol + 1e-9);
}

TEST_F(GridToleranceFits, InterpolationWithDerivativesKeepsTheirDirections) {
    PointGrid G = gentle_grid(9, 8);
    std::vector<Point> us(9), ue(9), vs(10), ve(10);
    std::vector<Point *> up(9), uq(9);
    std::vector<EndDerivativePair> pairs(10);
    std::vector<EndDerivativePair *> pp(10);
    for (long j = 0; j <= 8; ++j) {
        us[j] = Point{1, 0, 0.2};
        ue[j] = Point{1, 0.1 * j, -0.1};
        up[j] = &us[j];
        uq[j] = (j % 3 == 1) ? nullptr : &ue[j];  // some ends without a vector
    }
    for (long i = 0; i <= 9; ++i) {
        vs[i] = Point{0, 1, 0.1};
        ve[i] = Point{0.05 * i, 1, -0.2};
        pairs[i] = {&vs[i], &ve[i]};
        pp[i] = &pairs[i];
    }
    EndDerivativeArrays uD{up.data(), uq.data()};
    const double tol = 0.01, angle = 1.0;
    Surface S = kwgrid::empty_surface();
    ASSERT_EQ(N_fitsat(G.get(), 9, 8, 3, 3, &uD, pp.data(), tol, tol, tol, angle, angle, &S,
                       &stack),
              0);
    EXPECT_LT(S.net->n + S.net->m, 21);
    std::vector<double> u = kwgrid::grid_parameters(G, true), v = kwgrid::grid_parameters(G, false);
    auto angle_of = [](const Point &a, const Point &b) {
        const double c = kwtest::dot3(a, b) / (kwtest::norm3(a) * kwtest::norm3(b));
        return std::acos(std::min(1.0, c)) * 180.0 / 3.141592653589793;
    };
    for (long j = 0; j <= 8; ++j) {
        EXPECT_LE(angle_of(us[j], kwgrid::surface_partial(&S, 0, v[j], true)), angle + 1e-9);
        if (uq[j]) {
            EXPECT_LE(angle_of(ue[j], kwgrid::surface_partial(&S, 1, v[j], true)), angle + 1e-9);
        }
    }
    for (long i = 0; i <= 9; ++i) {
        EXPECT_LE(angle_of(vs[i], kwgrid::surface_partial(&S, u[i], 0, false)), angle + 1e-9);
        EXPECT_LE(angle_of(ve[i], kwgrid::surface_partial(&S, u[i], 1, false)), angle + 1e-9);
    }
    for (long i = 0; i <= 9; ++i)
        for (long j = 0; j <= 8; ++j)
            EXPECT_LE(kwtest::dist3(kwtools::reference_point(&S, u[i], v[j]), G.at(i, j)),
                      tol + 1e-9);
}

TEST_F(GridToleranceFits, CompactionAndRefusals) {
    PointGrid G = kwgrid::wavy_grid(7, 6);
    // Nothing removed (tol 0): the prepared arrays stay; removals compact.
    for (double tol : {0.0, 0.05}) {
        Surface S = kwgrid::empty_surface();
        ASSERT_EQ(U_getsur(&S, 7, 6, 3, 3, 11, 10, &stack), 0);
        ControlPoint **rows = S.net->Pw;
        ASSERT_EQ(N_fitsat(G.get(), 7, 6, 3, 3, nullptr, nullptr, tol, tol, tol, 5, 5, &S, &stack),
                  0);
        if (tol == 0.0) {
            EXPECT_EQ(S.net->Pw, rows);
            EXPECT_EQ(S.net->n, 7);
        } else {
            EXPECT_NE(S.net->Pw, rows);
            EXPECT_LT(S.net->n + S.net->m, 13);
        }
    }
    // A grid whose first and last rows coincide: the interpolation closes it
    // and needs more room than is prepared.
    PointGrid closed(8, 4, [](long i, long j) {
        const double t = 2 * 3.141592653589793 * (i % 8) / 8;
        return Point{std::cos(t), std::sin(t), 0.5 * j};
    });
    auto sat = [&](Point **grid, long r, long s, short p, short q) {
        return [=](Surface *S) {
            return N_fitsat(grid, r, s, p, q, nullptr, nullptr, 0.1, 0.1, 0.1, 5, 5, S, &stack);
        };
    };
    kwgrid::expect_surface_codes({
        {"closed without derivatives", sat(closed.get(), 8, 4, 3, 3), 9, "N_FITSIT", false},
        {"p = -4", sat(G.get(), 7, 6, -4, 3), 3, "N_FITSAT", true},
        {"p = 0", sat(G.get(), 7, 6, 0, 3), 3, "N_FITSAT", true},
        {"q = -2", sat(G.get(), 7, 6, 3, -2), 3, "N_FITSAT", true},
    });
}

TEST_F(GridToleranceFits, HeapFailures) {
    PointGrid G = gentle_grid(5, 5);
    kwfit::expect_heap_failures([&](AllocationStack *stack) {
        Surface S = kwgrid::empty_surface();
        return N_fitsae(G.get(), 5, 5, 1, 3, 2, 3, 5e-3, 1, 1, &S, stack);
    });
    kwfit::expect_heap_failures([&](AllocationStack *stack) {
        Surface S = kwgrid::empty_surface();
        return N_fitsat(G.get(), 5, 5, 3, 3, nullptr, nullptr, 0.05, 0.05, 0.05, 5, 5, &S, stack);
    });
}

}  // namespace
