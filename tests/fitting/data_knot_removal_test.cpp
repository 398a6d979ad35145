// Removal distances of surface knots against data.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwtest::expect_error;
using kwtest::TestSurface;

class DataKnotRemoval : public kwtest::StackTest {};

// A table of (rows + 1) x (cols + 1) zeros with its row pointers.
struct Table {
    std::vector<std::vector<double>> cells;
    std::vector<double *> rows;
    Table(long n, long m) : cells(n + 1, std::vector<double>(m + 1, 0.0)) {
        for (auto &r : cells) rows.push_back(r.data());
    }
    double **get() { return rows.data(); }
};

// Degree 1 along u with the knot 0.25: the middle control point against
// the chord point at a quarter, in every column; quadratic along v.
TestSurface linear_in_u() {
    std::vector<std::vector<ControlPoint>> net(3, std::vector<ControlPoint>(3));
    for (int j = 0; j <= 2; ++j) {
        net[0][j] = ControlPoint{0, 1.0 * j, 0, KW_ABSENT_W};
        net[1][j] = ControlPoint{1, 1.0 * j + 1 + j, 0, KW_ABSENT_W};
        net[2][j] = ControlPoint{4, 1.0 * j, 0, KW_ABSENT_W};
    }
    return TestSurface(net, 1, 2, {0, 0, 0.25, 1, 1}, {0, 0, 0, 1, 1, 1});
}

TEST_F(DataKnotRemoval, DistancesAddUpAndRaiseTheBound) {
    // Column j: P1 = (1, 2j + 1), the chord point (1, j): distance j + 1.
    TestSurface S = linear_in_u();
    Table T(4, 2);
    T.cells[2][1] = 0.5;
    double bound = DBL_MAX;
    ASSERT_EQ(N_fitsrb(S.get(), 2, 1, 0, 2, KW_DIR_U, T.get(), &bound), 0);
    EXPECT_DOUBLE_EQ(T.cells[2][0], 1.0);
    EXPECT_DOUBLE_EQ(T.cells[2][1], 2.5);
    EXPECT_DOUBLE_EQ(T.cells[2][2], 3.0);
    EXPECT_DOUBLE_EQ(bound, 3.0);
    // A larger stored bound stays; the distances are added again.
    bound = 10.0;
    ASSERT_EQ(N_fitsrb(S.get(), 2, 1, 1, 1, KW_DIR_U, T.get(), &bound), 0);
    EXPECT_EQ(bound, 10.0);
    EXPECT_DOUBLE_EQ(T.cells[2][1], 4.5);
}

TEST_F(DataKnotRemoval, AnInsertedKnotHasNoDistance) {
    // A knot inserted into a bicubic patch can go again: distance about 0
    // in every net row for the v knot.
    TestSurface base = kwtest::bicubic_patch(4, 4);
    Surface R = kwgrid::empty_surface();
    ASSERT_EQ(N_tooski(base.get(), 0.37, 1, KW_DIR_V, &R, &stack, &stack), 0);
    long r = 0;
    while (R.vknt->U[r + 1] <= 0.37) ++r;
    ASSERT_EQ(R.vknt->U[r], 0.37);
    Table T(R.net->n, R.vknt->m);
    double bound = DBL_MAX;
    ASSERT_EQ(N_fitsrb(&R, r, 1, 0, R.net->n, KW_DIR_V, T.get(), &bound), 0);
    EXPECT_GE(bound, 0.0);
    EXPECT_LT(bound, 1e-12);
}

TEST_F(DataKnotRemoval, EmptyRangesAndRefusals) {
    TestSurface S = linear_in_u();
    Table T(4, 4);
    double bound = DBL_MAX;
    ASSERT_EQ(N_fitsrb(S.get(), 2, 1, 2, 1, KW_DIR_U, T.get(), &bound), 0);
    EXPECT_EQ(bound, -1.0);
    EXPECT_EQ(T.cells[2][1], 0.0);
    const struct {
        const char *what;
        long r, s, first, last;
        short direction;
        long code;
    } cases[] = {
        {"r = p", 1, 1, 0, 2, KW_DIR_U, 14}, {"r beyond n", 3, 1, 0, 2, KW_DIR_U, 14},
        {"s = 0", 2, 0, 0, 2, KW_DIR_U, 14}, {"s above p + 1", 2, 3, 0, 2, KW_DIR_U, 14},
        {"first < 0", 2, 1, -1, 2, KW_DIR_U, 14}, {"last beyond m", 2, 1, 0, 3, KW_DIR_U, 14},
        {"direction 4", 2, 1, 0, 2, 4, 13}, {"v knot r = q", 2, 1, 0, 2, KW_DIR_V, 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        double b = DBL_MAX;
        EXPECT_EQ(N_fitsrb(S.get(), c.r, c.s, c.first, c.last, c.direction, T.get(), &b), 1);
        expect_error(c.code, "N_FITSRB");
        EXPECT_EQ(b, -1.0);
    }
}

TEST_F(DataKnotRemoval, HeapFailures) {
    TestSurface S = linear_in_u();
    Table T(4, 2);
    double bound = DBL_MAX;
    kwfit::expect_heap_failures([&](AllocationStack *) {
        return N_fitsrb(S.get(), 2, 1, 0, 2, KW_DIR_U, T.get(), &bound);
    });
}

}  // namespace
