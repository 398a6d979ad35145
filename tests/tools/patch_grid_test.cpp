// Arranging patches into a grid: tilings of a height field given in
// shuffled order and in mixed orientations, a ring around a cylinder, shapes
// that are no rectangle, and refused allocations.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "support/alloc_failure.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtools::Stack;
using kwtools::gap;
using kwtools::reference_point;
using kwtest::TestSurface;

double height(double x, double y) { return 0.3 * std::sin(x) * std::cos(y) + 0.1 * x * y; }

// How a patch runs over its cell, as a combination of turns: bit 0 reverses
// its u, bit 1 its v, bit 2 exchanges u and v (applied first).
enum class Orientation { Plain = 0, ReversedU = 1, ReversedV = 2, ReversedBoth = 3, Exchanged = 4 };
Orientation turned(int bits) { return static_cast<Orientation>(bits); }

// The biquadratic patch over the unit cell (row r, column c) of the height
// field, with x running along u and y along v unless turned, and its own
// parameter ranges [u0, u1] x [v0, v1].
std::unique_ptr<TestSurface> cell_patch(long r, long c, Orientation o, double u0, double u1,
                                        double v0, double v1) {
    auto g = [&](int a, int b) {
        const double x = c + 0.5 * a, y = r + 0.5 * b;
        return kwtest::plain_point(x, y, height(x, y));
    };
    const int bits = static_cast<int>(o);
    std::vector<std::vector<ControlPoint>> rows(3, std::vector<ControlPoint>(3));
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const int i = (bits & 1) ? 2 - a : a, j = (bits & 2) ? 2 - b : b;
            rows[a][b] = (bits & 4) ? g(j, i) : g(i, j);
        }
    return std::make_unique<TestSurface>(std::move(rows), 2, 2,
                                         std::vector<double>{u0, u0, u0, u1, u1, u1},
                                         std::vector<double>{v0, v0, v0, v1, v1, v1});
}

struct Cell {
    long r, c;
    Orientation o;
};

// Patches over the given cells, patch k with ranges of its own.
struct Tiling {
    std::vector<std::unique_ptr<TestSurface>> owned;
    std::vector<Surface *> patches;
    explicit Tiling(const std::vector<Cell> &cells) {
        for (size_t k = 0; k < cells.size(); ++k) {
            const double s = static_cast<double>(k);
            owned.push_back(cell_patch(cells[k].r, cells[k].c, cells[k].o, 0.1 * s, 1 + 0.3 * s,
                                       -0.2 * s, 0.5));
            patches.push_back(owned.back()->get());
        }
    }
    long N() const { return static_cast<long>(patches.size()) - 1; }
};

struct Result {
    Surface ***grid = nullptr;
    long rows = -1, columns = -1;
    long **indices = nullptr;
    std::vector<long> row_of, column_of;
    std::vector<std::array<double, 3>> u_rows, v_rows;
    std::vector<PatchParameterMap> maps;
    std::vector<PatchParameterMap *> map_pointers;

    explicit Result(long N)
        : row_of(N + 1), column_of(N + 1), u_rows(N + 1, {7, 7, 7}), v_rows(N + 1, {7, 7, 7}),
          maps(N + 1) {
        for (long k = 0; k <= N; ++k) {
            maps[k].row[0] = u_rows[k].data();
            maps[k].row[1] = v_rows[k].data();
            map_pointers.push_back(&maps[k]);
        }
    }
    short run(Tiling &t, long start, AllocationStack *stack, bool with_maps = true) {
        return N_toosnt(t.patches.data(), t.N(), &grid, &rows, &columns, &indices, row_of.data(),
                        column_of.data(), start, with_maps ? map_pointers.data() : nullptr, stack);
    }
};

Point corner(Surface *s, int which) {
    double u0, u1, v0, v1;
    U_surpar(s, &u0, &u1, &v0, &v1);
    const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    return reference_point(s, us[which], vs[which], which == 1 || which == 2 ? 2 : 1,
                           which >= 2 ? 2 : 1);
}

// The copy evaluated through the map of patch k gives the input's points.
double map_deviation(Result &res, Tiling &t, long k) {
    Surface *copy = res.grid[res.row_of[k]][res.column_of[k]];
    Surface *input = t.patches[k];
    double u0, u1, v0, v1;
    U_surpar(input, &u0, &u1, &v0, &v1);
    const auto &a = res.u_rows[k];
    const auto &b = res.v_rows[k];
    double worst = 0;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = u0 + (u1 - u0) * i / 6, v = v0 + (v1 - v0) * j / 6;
            const double uc = a[0] * u + a[1] * v + a[2], vc = b[0] * u + b[1] * v + b[2];
            worst = std::max(worst, gap(reference_point(copy, uc, vc), reference_point(input, u, v)));
        }
    return worst;
}

// Every copy runs like its left and lower neighbours.
void expect_consistent(Result &res) {
    for (long r = 0; r <= res.rows; ++r)
        for (long c = 0; c <= res.columns; ++c) {
            Surface *s = res.grid[r][c];
            if (c > 0) {
                EXPECT_LT(gap(corner(s, 0), corner(res.grid[r][c - 1], 1)), 1e-12) << r << c;
            }
            if (r > 0) {
                EXPECT_LT(gap(corner(s, 0), corner(res.grid[r - 1][c], 3)), 1e-12) << r << c;
            }
        }
}

// Every patch in its cell, its map leading back to the input, and every
// copy running like its neighbours.
void expect_placed_and_mapped(Result &res, Tiling &t, const std::vector<Cell> &cells) {
    for (long k = 0; k <= t.N(); ++k) {
        EXPECT_EQ(res.row_of[k], cells[k].r) << k;
        EXPECT_EQ(res.column_of[k], cells[k].c) << k;
        EXPECT_LT(map_deviation(res, t, k), 1e-13) << k;
    }
    expect_consistent(res);
}

class PatchGridTest : public kwtools::ToolTest {};

TEST_F(PatchGridTest, OnePatchIsAOneByOneGridWithTheIdentityMap) {
    Tiling t({{0, 0, Orientation::Plain}});
    Stack stack;
    Result res(0);
    ASSERT_EQ(res.run(t, 0, stack), 0);
    EXPECT_EQ(res.rows, 0);
    EXPECT_EQ(res.columns, 0);
    EXPECT_EQ(res.indices[0][0], 0);
    EXPECT_NE(res.grid[0][0], t.patches[0]);
    EXPECT_EQ(res.u_rows[0], (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(res.v_rows[0], (std::array<double, 3>{0, 1, 0}));
    EXPECT_LT(map_deviation(res, t, 0), 1e-14);
}

TEST_F(PatchGridTest, ShuffledTilingIsReproducedWithIdentityMaps) {
    // Patch k covers cell (r, c); patch 4 is the start, in row 0, column 1.
    const std::vector<Cell> cells = {{1, 0, Orientation::Plain}, {1, 2, Orientation::Plain},
                                     {0, 0, Orientation::Plain}, {1, 1, Orientation::Plain},
                                     {0, 1, Orientation::Plain}, {0, 2, Orientation::Plain}};
    Tiling t(cells);
    Stack stack;
    Result res(t.N());
    ASSERT_EQ(res.run(t, 4, stack), 0);
    EXPECT_EQ(res.rows, 1);
    EXPECT_EQ(res.columns, 2);
    for (long k = 0; k <= t.N(); ++k) {
        EXPECT_EQ(res.row_of[k], cells[k].r);
        EXPECT_EQ(res.column_of[k], cells[k].c);
        EXPECT_EQ(res.indices[cells[k].r][cells[k].c], k);
        EXPECT_EQ(res.u_rows[k], (std::array<double, 3>{1, 0, 0})) << k;
        EXPECT_EQ(res.v_rows[k], (std::array<double, 3>{0, 1, 0})) << k;
        EXPECT_LT(kwtools::surface_deviation(res.grid[cells[k].r][cells[k].c], t.patches[k],
                                             0.1 * k, 1 + 0.3 * k, -0.2 * k, 0.5),
                  1e-14);
    }
    expect_consistent(res);
}

TEST_F(PatchGridTest, TurnedPatchesAreTurnedBackWithTheirMaps) {
    // The start row holds a patch with u and v exchanged (so its column
    // walk must leave across its u-end side), the row above one reversed in u.
    const std::vector<Cell> cells = {{1, 0, Orientation::ReversedU}, {0, 2, Orientation::Exchanged},
                                     {0, 0, Orientation::Plain},     {1, 1, Orientation::Plain},
                                     {0, 1, Orientation::Plain},     {1, 2, Orientation::Exchanged}};
    Tiling t(cells);
    Stack stack;
    Result res(t.N());
    ASSERT_EQ(res.run(t, 4, stack), 0);
    ASSERT_EQ(res.rows, 1);
    ASSERT_EQ(res.columns, 2);
    expect_placed_and_mapped(res, t, cells);
    // Reversed in u over [0, 1]: u' = -u + 1, v' = v.
    EXPECT_EQ(res.u_rows[0], (std::array<double, 3>{-1, 0, 0 + 1}));
    EXPECT_EQ(res.v_rows[0], (std::array<double, 3>{0, 1, 0}));
    // Exchanged: u' = v, v' = u.
    EXPECT_EQ(res.u_rows[1], (std::array<double, 3>{0, 1, 0}));
    EXPECT_EQ(res.v_rows[1], (std::array<double, 3>{1, 0, 0}));
}

// Every copy sits on its cell of the height field: with the start patch
// running plainly over cell (rs, cs), the copy in grid cell (r, c) has its
// corner 0 at (c - c0 + cs, r - r0 + rs) and its corner 2 one cell on.
void expect_on_cells(Result &res, long r0, long c0, long rs, long cs) {
    for (long r = 0; r <= res.rows; ++r)
        for (long c = 0; c <= res.columns; ++c) {
            const double x = static_cast<double>(c - c0 + cs), y = static_cast<double>(r - r0 + rs);
            const Point P0 = corner(res.grid[r][c], 0), P2 = corner(res.grid[r][c], 2);
            EXPECT_LT(gap(P0, Point{x, y, height(x, y)}), 1e-12) << r << c;
            EXPECT_LT(gap(P2, Point{x + 1, y + 1, height(x + 1, y + 1)}), 1e-12) << r << c;
        }
}

TEST_F(PatchGridTest, NeighbourInEachOfTheEightOrientationsIsTurnedBack) {
    for (int bits = 0; bits < 8; ++bits)
        for (bool along_row : {true, false}) {
            SCOPED_TRACE(testing::Message() << "orientation " << bits << (along_row ? " row" : " column"));
            // The start patch first, its neighbour to the right or above;
            // and the same with the neighbour as the start (the start
            // plain on its cell keeps the frame).
            const Cell other = along_row ? Cell{0, 1, turned(bits)} : Cell{1, 0, turned(bits)};
            Tiling t({{0, 0, Orientation::Plain}, other});
            Stack stack;
            Result res(t.N());
            ASSERT_EQ(res.run(t, 0, stack), 0);
            ASSERT_EQ(res.rows, along_row ? 0 : 1);
            ASSERT_EQ(res.columns, along_row ? 1 : 0);
            expect_consistent(res);
            expect_on_cells(res, 0, 0, 0, 0);
            for (long k = 0; k <= 1; ++k) EXPECT_LT(map_deviation(res, t, k), 1e-13) << k;
            // The turned patch as the start: the plain one lies left or below.
            Tiling back({other, {0, 0, Orientation::Plain}});
            Result rev(back.N());
            ASSERT_EQ(rev.run(back, 1, stack), 0);
            expect_consistent(rev);
            expect_on_cells(rev, 0, 0, 0, 0);
            for (long k = 0; k <= 1; ++k) EXPECT_LT(map_deviation(rev, back, k), 1e-13) << k;
        }
}

TEST_F(PatchGridTest, MixedThreeByThreeTilingRunsLikeTheStart) {
    // Every orientation appears at least once; the start is the centre.
    const int bits[9] = {3, 6, 1, 7, 0, 2, 5, 3, 4};
    std::vector<Cell> cells;
    for (int k = 0; k < 9; ++k) cells.push_back({k / 3, k % 3, turned(bits[k])});
    Tiling t(cells);
    Stack stack;
    Result res(t.N());
    ASSERT_EQ(res.run(t, 4, stack), 0);
    ASSERT_EQ(res.rows, 2);
    ASSERT_EQ(res.columns, 2);
    expect_placed_and_mapped(res, t, cells);
    expect_on_cells(res, 1, 1, 1, 1);
}

TEST_F(PatchGridTest, NegativeStartTakesPatchZeroAndWritesNoMap) {
    const std::vector<Cell> cells = {{0, 0, Orientation::Plain}, {0, 1, Orientation::ReversedU}};
    Tiling t(cells);
    Stack stack;
    Result res(t.N());
    ASSERT_EQ(res.run(t, -1, stack), 0);
    EXPECT_EQ(res.indices[0][0], 0);
    EXPECT_EQ(res.indices[0][1], 1);
    for (long k = 0; k <= 1; ++k) {
        EXPECT_EQ(res.u_rows[k], (std::array<double, 3>{7, 7, 7}));
        EXPECT_LT(kwtools::surface_deviation(res.grid[0][k], t.patches[k], 0.1 * k, 1 + 0.3 * k,
                                             -0.2 * k, 0.5),
                  1e-14);
    }
}

// Three patches of a unit cylinder, v around the axis, u along it.
std::unique_ptr<TestSurface> cylinder_third(int k) {
    const double pi = std::acos(-1.0);
    const double a0 = 2 * pi * k / 3, a1 = 2 * pi * (k + 1) / 3, am = 0.5 * (a0 + a1);
    const double w = 0.5;  // cos of half the 120-degree sweep
    std::vector<std::vector<ControlPoint>> rows(2);
    for (int i = 0; i < 2; ++i) {
        const double z = i;
        rows[i] = {kwtest::weighted_point(std::cos(a0), std::sin(a0), z, 1),
                   kwtest::weighted_point(std::cos(am) / w, std::sin(am) / w, z, w),
                   kwtest::weighted_point(std::cos(a1), std::sin(a1), z, 1)};
    }
    return std::make_unique<TestSurface>(std::move(rows), 1, 2, std::vector<double>{0, 0, 1, 1},
                                         std::vector<double>{0, 0, 0, 1, 1, 1});
}

TEST_F(PatchGridTest, RingClosedAcrossTheVSidesHasTheStartInRowZero) {
    std::vector<std::unique_ptr<TestSurface>> owned;
    std::vector<Surface *> patches;
    for (int k = 0; k < 3; ++k) {
        owned.push_back(cylinder_third(k));
        patches.push_back(owned.back()->get());
    }
    Stack stack;
    Result res(2);
    ASSERT_EQ(N_toosnt(patches.data(), 2, &res.grid, &res.rows, &res.columns, &res.indices,
                       res.row_of.data(), res.column_of.data(), 0, res.map_pointers.data(), stack),
              0);
    EXPECT_EQ(res.rows, 2);
    EXPECT_EQ(res.columns, 0);
    EXPECT_EQ(res.indices[0][0], 0);
    EXPECT_EQ(res.indices[1][0], 1);
    EXPECT_EQ(res.indices[2][0], 2);
    expect_consistent(res);
}

TEST_F(PatchGridTest, ShapesThatAreNoRectangleAreRefused) {
    struct Case {
        const char *label;
        std::vector<Cell> cells;
        long start;
        long code;
    };
    const Orientation P = Orientation::Plain;
    const std::vector<Case> cases = {
        {"L shape", {{0, 0, P}, {0, 1, P}, {0, 2, P}, {1, 0, P}, {2, 0, P}}, 0, 7},
        {"start beyond N", {{0, 0, P}, {0, 1, P}}, 2, 14},
    };
    for (const Case &c : cases) {
        Tiling t(c.cells);
        Stack stack;
        Result res(t.N());
        EXPECT_EQ(res.run(t, c.start, stack), 1) << c.label;
        kwtools::expect_error(c.code, "N_TOOSNT");
    }

    // Corners apart by more than MTOL: the patches do not border each other.
    {
        Tiling t({{0, 0, P}, {0, 1, P}});
        for (auto &row : t.owned[1]->rows())
            for (ControlPoint &cp : row) cp.wx += 10 * MTOL;
        Stack stack;
        Result res(1);
        EXPECT_EQ(res.run(t, 0, stack), 1);
        kwtools::expect_error(7, "N_TOOSNT");
    }
    // A patch given twice borders the other copy across two sides: the walk
    // from the start circles between them and never returns.
    {
        Tiling t({{0, 0, P}, {0, 1, P}, {0, 1, P}});
        Stack stack;
        Result res(2);
        EXPECT_EQ(res.run(t, 0, stack), 1);
        kwtools::expect_error(7, "N_TOOSNT");
    }
    // Missing required arguments and N < 0.
    {
        Tiling t({{0, 0, P}});
        Stack stack;
        Result res(0);
        EXPECT_EQ(N_toosnt(t.patches.data(), 0, &res.grid, &res.rows, &res.columns, &res.indices,
                           nullptr, res.column_of.data(), 0, nullptr, stack),
                  1);
        kwtools::expect_error(14, "N_TOOSNT");
        EXPECT_EQ(N_toosnt(t.patches.data(), 0, &res.grid, &res.rows, &res.columns, &res.indices,
                           res.row_of.data(), nullptr, 0, nullptr, stack),
                  1);
        kwtools::expect_error(14, "N_TOOSNT");
        EXPECT_EQ(N_toosnt(t.patches.data(), -1, &res.grid, &res.rows, &res.columns, &res.indices,
                           res.row_of.data(), res.column_of.data(), -1, nullptr, stack),
                  1);
        kwtools::expect_error(14, "N_TOOSNT");
    }
}

TEST_F(PatchGridTest, EveryRefusedAllocationFailsCleanly) {
    const std::vector<Cell> cells = {{1, 0, Orientation::ReversedU}, {0, 2, Orientation::Exchanged},
                                     {0, 0, Orientation::Plain},     {1, 1, Orientation::Plain},
                                     {0, 1, Orientation::Plain},     {1, 2, Orientation::Plain}};
    Tiling t(cells);
    Result res(t.N());
    const long points = kwtest::for_each_heap_failure(
        [&](AllocationStack *stack) { return res.run(t, 4, stack) == 1; });
    EXPECT_GT(points, 10);
}

}  // namespace
