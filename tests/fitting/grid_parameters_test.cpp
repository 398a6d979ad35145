// Parameters of grids of data in both directions and in one.
#include <gtest/gtest.h>

#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::grid_parameters;
using kwgrid::PointGrid;
using kwtest::expect_error;

class GridParameters : public kwtest::StackTest {};

TEST_F(GridParameters, CentripetalTakesRootsOfTheChords) {
    // Every column has chords 1 and 4: the inner u value is 1/3 with
    // square roots (1 and 2) and 1/5 with plain chords.
    PointGrid G(2, 1, [](long i, long j) { return Point{i == 0 ? 0.0 : (i == 1 ? 1.0 : 5.0), 2.0 * j, 0}; });
    const struct {
        short method;
        double inner;
    } cases[] = {{KW_PARAM_CENTRIPETAL, 1.0 / 3.0}, {KW_PARAM_CHORD, 1.0 / 5.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        double uk[3], vl[2];
        ASSERT_EQ(N_fitspa(G.get(), 2, 1, KW_DATA_POINTS, c.method, uk, vl), 0);
        EXPECT_EQ(uk[0], 0.0);
        EXPECT_DOUBLE_EQ(uk[1], c.inner);
        EXPECT_EQ(uk[2], 1.0);
        EXPECT_EQ(vl[0], 0.0);
        EXPECT_EQ(vl[1], 1.0);
        double one[3];
        ASSERT_EQ(N_fitspr(G.get(), 2, 1, KW_DATA_POINTS, c.method, KW_DIR_U, one), 0);
        EXPECT_DOUBLE_EQ(one[1], c.inner);
    }
}

TEST_F(GridParameters, AveragesOverTheLinesAndLeavesOutAPole) {
    // Row 0 collapses to one point: the v parameters come from the other
    // rows, the u parameters are the average over every column.
    PointGrid G = kwgrid::wavy_grid(5, 4);
    for (long j = 0; j <= 4; ++j) G.at(0, j) = Point{0, 0, 1};
    for (short method : {KW_PARAM_CHORD, KW_PARAM_CENTRIPETAL}) {
        SCOPED_TRACE(method);
        const bool c = method == KW_PARAM_CENTRIPETAL;
        const std::vector<double> u = grid_parameters(G, true, c);
        const std::vector<double> v = grid_parameters(G, false, c);
        double uk[6], vl[5];
        ASSERT_EQ(N_fitspa(G.get(), 5, 4, KW_DATA_POINTS, method, uk, vl), 0);
        for (int i = 0; i <= 5; ++i) EXPECT_NEAR(uk[i], u[i], 1e-15);
        for (int j = 0; j <= 4; ++j) EXPECT_NEAR(vl[j], v[j], 1e-15);
        for (int i = 1; i <= 5; ++i) EXPECT_GE(uk[i], uk[i - 1]);
    }
}

TEST_F(GridParameters, EveryColumnDegenerate) {
    // Every column is one repeated point; the rows are not degenerate.
    PointGrid G(3, 3, [](long, long j) { return Point{1.0 * j * j, 0, 0}; });
    double uk[4], vl[4] = {7, 7, 7, 7};
    EXPECT_EQ(N_fitspa(G.get(), 3, 3, KW_DATA_POINTS, KW_PARAM_CHORD, uk, vl), 1);
    expect_error(14, "N_FITSPA");
    EXPECT_EQ(uk[1], 0.0);
    EXPECT_EQ(vl[0], 0.0);
    EXPECT_EQ(vl[1], 7.0);
    EXPECT_EQ(vl[2], 7.0);
    EXPECT_EQ(vl[3], 1.0);
    E_clrerr();
    ASSERT_EQ(N_fitspr(G.get(), 3, 3, KW_DATA_POINTS, KW_PARAM_CHORD, KW_DIR_V, vl), 0);
    EXPECT_DOUBLE_EQ(vl[1], 1.0 / 9.0);
    EXPECT_DOUBLE_EQ(vl[2], 4.0 / 9.0);
    EXPECT_EQ(N_fitspr(G.get(), 3, 3, KW_DATA_POINTS, KW_PARAM_CHORD, KW_DIR_U, uk), 1);
    expect_error(14, "N_FITSPR");
}

TEST_F(GridParameters, UniformValuesUseTheReciprocalOnce) {
    // Coincident points everywhere: the uniform values i * (1/n).
    PointGrid G(10, 3, [](long, long) { return Point{1, 1, 1}; });
    double uk[11], vl[4];
    ASSERT_EQ(N_fitspa(G.get(), 10, 3, KW_DATA_POINTS, KW_PARAM_UNIFORM, uk, vl), 0);
    const double r = 1.0 / 10.0;
    for (int i = 1; i < 10; ++i) EXPECT_EQ(uk[i], i * r);
    EXPECT_EQ(uk[3], 3 * r);
    EXPECT_NE(3 * r, 0.3);
    EXPECT_EQ(uk[10], 1.0);
    EXPECT_EQ(vl[1], 1.0 * (1.0 / 3.0));
    double one[4];
    ASSERT_EQ(N_fitspr(G.get(), 10, 3, KW_DATA_POINTS, KW_PARAM_UNIFORM, KW_DIR_V, one), 0);
    EXPECT_EQ(one[2], 2.0 * (1.0 / 3.0));
}

TEST_F(GridParameters, AColumnOfTotalChordMtolIsLeftOut) {
    // Column 0 has chords MTOL/2 and MTOL/2 (total exactly MTOL), column 1
    // chords 1 and 3: only column 1 counts.
    const double h = MTOL / 2;
    PointGrid G(2, 1, [h](long i, long j) {
        return j == 0 ? Point{h * i, 0, 0} : Point{i == 0 ? 0.0 : (i == 1 ? 1.0 : 4.0), 5, 0};
    });
    EXPECT_EQ(G.at(2, 0).x - G.at(1, 0).x + (G.at(1, 0).x - G.at(0, 0).x), MTOL);
    double uk[3], vl[2];
    ASSERT_EQ(N_fitspa(G.get(), 2, 1, KW_DATA_POINTS, KW_PARAM_CHORD, uk, vl), 0);
    EXPECT_EQ(uk[1], 0.25);
}

TEST_F(GridParameters, ControlPointChordsAreHomogeneous) {
    // The w difference counts only between two rational points.
    kwgrid::Grid<ControlPoint> G(2, 1, [](long i, long j) {
        const double w = (i == 1 && j == 0) ? KW_ABSENT_W : 1.0 + i;
        return ControlPoint{3.0 * i, 1.0 * j, 0, w};
    });
    double uk[3], vl[2];
    ASSERT_EQ(N_fitspa(G.get(), 2, 1, KW_DATA_CONTROL_POINTS, KW_PARAM_CHORD, uk, vl), 0);
    // Column 0: chords 3 and 3 (no w term); column 1: sqrt(10) twice.
    EXPECT_DOUBLE_EQ(uk[1], 0.5);
    // Rows: row 1 has one non-rational point (chord 1), rows 0 and 2 chord 1.
    EXPECT_EQ(vl[1], 1.0);
}

TEST_F(GridParameters, RefusedArguments) {
    PointGrid G = kwgrid::wavy_grid(3, 3);
    double uk[4] = {5, 5, 5, 5}, vl[4] = {5, 5, 5, 5};
    const struct {
        const char *what;
        std::function<short()> call;
        long code;
        const char *name;
    } cases[] = {
        {"method 0", [&] { return N_fitspa(G.get(), 3, 3, 1, 0, uk, vl); }, 13, "N_FITSPA"},
        {"kind 3", [&] { return N_fitspa(G.get(), 3, 3, 3, 2, uk, vl); }, 13, "N_FITSPA"},
        {"n = 0", [&] { return N_fitspa(G.get(), 0, 3, 1, 1, uk, vl); }, 14, "N_FITSPA"},
        {"m = 0", [&] { return N_fitspa(G.get(), 3, 0, 1, 2, uk, vl); }, 14, "N_FITSPA"},
        {"method 4", [&] { return N_fitspr(G.get(), 3, 3, 1, 4, 1, uk); }, 13, "N_FITSPR"},
        {"kind 0", [&] { return N_fitspr(G.get(), 3, 3, 0, 1, 1, uk); }, 13, "N_FITSPR"},
        {"direction 3", [&] { return N_fitspr(G.get(), 3, 3, 1, 1, 3, uk); }, 13, "N_FITSPR"},
        {"u with n = 0", [&] { return N_fitspr(G.get(), 0, 3, 1, 2, 1, uk); }, 14, "N_FITSPR"},
        {"v with m = 0", [&] { return N_fitspr(G.get(), 3, 0, 1, 1, 2, uk); }, 14, "N_FITSPR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        EXPECT_EQ(c.call(), 1);
        expect_error(c.code, c.name);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(uk[k], 5.0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(vl[k], 5.0);
    }
}

TEST_F(GridParameters, HeapFailures) {
    PointGrid G = kwgrid::wavy_grid(4, 3);
    double uk[5], vl[4];
    kwfit::expect_heap_failures([&](AllocationStack *) {
        return N_fitspa(G.get(), 4, 3, KW_DATA_POINTS, KW_PARAM_CHORD, uk, vl);
    });
    kwfit::expect_heap_failures([&](AllocationStack *) {
        return N_fitspr(G.get(), 4, 3, KW_DATA_POINTS, KW_PARAM_CENTRIPETAL, KW_DIR_V, vl);
    });
}

}  // namespace
