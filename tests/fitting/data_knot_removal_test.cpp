// Removal distances of surface knots against data.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

#include "fitting/grid_fixtures.h"
#include "tools/tool_fixtures.h"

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


// ---- the greedy removal against data ------------------------------------------

// A surface of the test's own (vector storage), copied from s: the routines
// reduce it in place.
struct Owned {
    kwtest::TestSurface S;
    explicit Owned(const Surface *s)
        : S(kwtools::net_of(s), s->p, s->q, kwfit::knots_of(s->uknt), kwfit::knots_of(s->vknt)) {}
    Surface *get() { return S.get(); }
};

std::vector<double> even_parameters(long n) {
    std::vector<double> t(n + 1);
    for (long i = 0; i <= n; ++i) t[i] = static_cast<double>(i) / n;
    return t;
}

double largest(Table &T) {
    double w = 0;
    for (auto &r : T.cells)
        for (double e : r) w = std::max(w, e);
    return w;
}

// Degree 1 both ways on the dyadic knots 0, 0.25, 0.5, 1 with the net
// z = f(i) + f(j) (v off: f(j) = 0), f = 0, 1, 0, 1: every removal distance
// is exactly 1 and every estimate is exact.
TestSurface zigzag(bool both) {
    const double f[4] = {0, 1, 0, 1};
    std::vector<std::vector<ControlPoint>> net(4);
    const long m = both ? 3 : 1;
    for (long i = 0; i <= 3; ++i)
        for (long j = 0; j <= m; ++j)
            net[i].push_back(ControlPoint{0, 0, f[i] + (both ? f[j] : 0.0), KW_ABSENT_W});
    const std::vector<double> K = {0, 0, 0.25, 0.5, 1, 1};
    return TestSurface(net, 1, 1, K, both ? K : std::vector<double>{0, 0, 1, 1});
}

TEST_F(DataKnotRemoval, InsertedKnotsGoAgain) {
    TestSurface base = kwtest::bicubic_patch(6, 6);
    Surface A = kwgrid::empty_surface(), B = kwgrid::empty_surface();
    ASSERT_EQ(N_tooski(base.get(), 0.37, 1, KW_DIR_U, &A, &stack, &stack), 0);
    ASSERT_EQ(N_tooski(&A, 0.61, 2, KW_DIR_V, &B, &stack, &stack), 0);  // a double knot
    std::vector<double> uk = even_parameters(13), vl = kwgrid::irregular_parameters(11);
    Table E(13, 11);
    ASSERT_EQ(N_fitsra(&B, uk.data(), vl.data(), E.get(), 13, 11, 1e-9, KW_DIR_UV), 0);
    ASSERT_EQ(B.net->n, 6);
    ASSERT_EQ(B.net->m, 6);
    const std::vector<double> U = kwfit::knots_of(base.get()->uknt);
    const std::vector<double> V = kwfit::knots_of(base.get()->vknt);
    for (long e = 0; e <= B.uknt->m; ++e) EXPECT_EQ(B.uknt->U[e], U[e]);
    for (long e = 0; e <= B.vknt->m; ++e) EXPECT_EQ(B.vknt->U[e], V[e]);
    EXPECT_LT(kwtools::surface_deviation(base.get(), &B, 0, 1, 0, 1, 40), 1e-12);
    EXPECT_LT(largest(E), 1e-12);
}

TEST_F(DataKnotRemoval, EstimatesBoundTheDeviationAtEveryDataPoint) {
    // Data parameters off the knots; a tolerance that lets many knots go in
    // both directions. Each point moves at most its estimate.
    TestSurface base = kwtest::bicubic_patch(12, 10);
    const long n = 17, m = 15;
    std::vector<double> uk = kwgrid::irregular_parameters(n), vl = even_parameters(m);
    for (double tol : {0.02, 0.3}) {
        SCOPED_TRACE(tol);
        Owned S(base.get());
        Table E(n, m);
        E.cells[5][7] = 0.01;  // a budget already partly used
        ASSERT_EQ(N_fitsra(S.get(), uk.data(), vl.data(), E.get(), n, m, tol, KW_DIR_UV), 0);
        EXPECT_LT(S.get()->net->n, 12);
        EXPECT_LT(S.get()->net->m, 10);
        EXPECT_EQ(S.get()->uknt->m, S.get()->net->n + 4);
        EXPECT_EQ(S.get()->vknt->m, S.get()->net->m + 4);
        for (long b = 0; b <= n; ++b)
            for (long c = 0; c <= m; ++c) {
                const double moved = kwtest::dist3(kwtools::reference_point(base.get(), uk[b], vl[c]),
                                                   kwtools::reference_point(S.get(), uk[b], vl[c]));
                const double extra = (b == 5 && c == 7) ? 0.01 : 0.0;
                EXPECT_LE(moved, E.cells[b][c] - extra + 1e-12) << b << " " << c;
                EXPECT_LE(E.cells[b][c], tol);
            }
    }
}

TEST_F(DataKnotRemoval, SmallTolerancesRemoveNothingAndEqualityPasses) {
    TestSurface base = kwtest::bicubic_patch(7, 6);
    std::vector<double> uk = even_parameters(9), vl = even_parameters(8);
    for (short dir : {KW_DIR_U, KW_DIR_V, KW_DIR_UV}) {
        Owned S(base.get());
        Table E(9, 8);
        ASSERT_EQ(N_fitsra(S.get(), uk.data(), vl.data(), E.get(), 9, 8, 1e-10, dir), 0);
        EXPECT_TRUE(kwtools::same_net(S.get(), kwtools::net_of(base.get())));
        EXPECT_EQ(largest(E), 0.0);
    }
    // A knot inserted at 0.5 into a single cubic span of small integers
    // goes again at tol = 0: its distance is exactly 0.
    std::vector<std::vector<ControlPoint>> net(4);
    for (long i = 0; i <= 3; ++i)
        for (long j = 0; j <= 2; ++j)
            net[i].push_back(kwtest::plain_point(i, j, (i * i + 2 * j) % 5));
    TestSurface cubic(net, 3, 2, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    Surface R = kwgrid::empty_surface();
    ASSERT_EQ(N_tooski(cubic.get(), 0.5, 1, KW_DIR_U, &R, &stack, &stack), 0);
    Table E(6, 4);
    std::vector<double> u6 = even_parameters(6), v4 = even_parameters(4);
    ASSERT_EQ(N_fitsra(&R, u6.data(), v4.data(), E.get(), 6, 4, 0.0, KW_DIR_U), 0);
    EXPECT_EQ(R.net->n, 3);
    EXPECT_TRUE(kwtools::same_net(&R, net));
}

TEST_F(DataKnotRemoval, ToleranceNotANumberRemovesNothing) {
    // No estimate lies within a tolerance that is not a number: every trial
    // fails, where a tolerance of 1 lets knots go.
    TestSurface base = kwtest::bicubic_patch(7, 6);
    std::vector<double> uk = even_parameters(9), vl = even_parameters(8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        Owned S(base.get());
        Table E(9, 8);
        ASSERT_EQ(N_fitsra(S.get(), uk.data(), vl.data(), E.get(), 9, 8, 1.0, KW_DIR_UV), 0);
        ASSERT_LT(S.get()->net->n + S.get()->net->m, 13);
    }
    for (short dir : {KW_DIR_U, KW_DIR_V, KW_DIR_UV}) {
        SCOPED_TRACE(dir);
        Owned S(base.get());
        Table E(9, 8);
        ASSERT_EQ(N_fitsra(S.get(), uk.data(), vl.data(), E.get(), 9, 8, nan, dir), 0);
        EXPECT_TRUE(kwtools::same_net(S.get(), kwtools::net_of(base.get())));
        EXPECT_EQ(largest(E), 0.0);
    }
    // N_fitsrc: tol not a number keeps every knot; tolV (the data columns 0
    // and m, which only u removals move) every u knot; tolU every v knot.
    const double cases[3][3] = {{1.0, 1.0, nan}, {nan, 1.0, 1.0}, {1.0, nan, 1.0}};
    const long kept[3][2] = {{7, 6}, {7, -1}, {-1, 6}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Owned S(base.get());
        ASSERT_EQ(N_fitsrc(S.get(), uk.data(), vl.data(), 9, 8, cases[k][0], cases[k][1],
                           cases[k][2]),
                  0);
        if (kept[k][0] >= 0) {
            EXPECT_EQ(S.get()->net->n, kept[k][0]);
        }
        if (kept[k][1] >= 0) {
            EXPECT_EQ(S.get()->net->m, kept[k][1]);
        }
        if (k == 0) {
            EXPECT_TRUE(kwtools::same_net(S.get(), kwtools::net_of(base.get())));
        } else {
            EXPECT_LT(S.get()->net->n + S.get()->net->m, 13);  // the other direction's go
        }
    }
}

TEST_F(DataKnotRemoval, TiesGoToTheLowestIndexAndToV) {
    // Worked by hand with tol = 1, data at 0, 0.25, 0.375, 0.75, 1: the first
    // removal spends the whole budget at the data on the removed knot, and
    // the knot beside it then fails.
    std::vector<double> t = {0, 0.25, 0.375, 0.75, 1};
    {
        TestSurface S = zigzag(false);  // u only: 0.25 goes first, 0.5 stays
        std::vector<double> vl = {0, 0.5, 1};
        Table E(4, 2);
        ASSERT_EQ(N_fitsra(S.get(), t.data(), vl.data(), E.get(), 4, 2, 1.0, KW_DIR_U), 0);
        EXPECT_EQ(kwfit::knots_of(S.get()->uknt), (std::vector<double>{0, 0, 0.5, 1, 1}));
        EXPECT_EQ(E.cells[1][1], 1.0);
        EXPECT_EQ(E.cells[2][1], 0.5);
        EXPECT_EQ(E.cells[3][1], 0.0);
    }
    {
        TestSurface S = zigzag(true);  // both: the v knot 0.25 goes, nothing else
        Table E(4, 4);
        ASSERT_EQ(N_fitsra(S.get(), t.data(), t.data(), E.get(), 4, 4, 1.0, KW_DIR_UV), 0);
        EXPECT_EQ(kwfit::knots_of(S.get()->uknt), (std::vector<double>{0, 0, 0.25, 0.5, 1, 1}));
        EXPECT_EQ(kwfit::knots_of(S.get()->vknt), (std::vector<double>{0, 0, 0.5, 1, 1}));
        for (long b = 0; b <= 4; ++b) {
            EXPECT_EQ(E.cells[b][1], 1.0);
            EXPECT_EQ(E.cells[b][2], 0.5);
        }
    }
}

TEST_F(DataKnotRemoval, BothDirectionsWithBoundaryTolerances) {
    TestSurface base = kwtest::bicubic_patch(10, 9);
    const long n = 14, m = 12;
    std::vector<double> uk = kwgrid::irregular_parameters(n), vl = even_parameters(m);
    const double tol = 0.05;
    // tolV and tolU at least tol: N_fitsra on a zero grid, bit for bit.
    for (double edge : {tol, 4 * tol}) {
        Owned A(base.get()), B(base.get());
        Table E(n, m);
        ASSERT_EQ(N_fitsra(A.get(), uk.data(), vl.data(), E.get(), n, m, tol, KW_DIR_UV), 0);
        ASSERT_EQ(N_fitsrc(B.get(), uk.data(), vl.data(), n, m, edge, edge, tol), 0);
        EXPECT_TRUE(kwtools::same_net(B.get(), kwtools::net_of(A.get())));
        EXPECT_EQ(kwfit::knots_of(B.get()->uknt), kwfit::knots_of(A.get()->uknt));
        EXPECT_EQ(kwfit::knots_of(B.get()->vknt), kwfit::knots_of(A.get()->vknt));
    }
    // Tighter edges: the boundary data move less than their tolerances.
    Owned S(base.get());
    const double tolV = 0.004, tolU = 0.01;
    ASSERT_EQ(N_fitsrc(S.get(), uk.data(), vl.data(), n, m, tolV, tolU, tol), 0);
    EXPECT_LT(S.get()->net->n + S.get()->net->m, 19);
    for (long b = 0; b <= n; ++b)
        for (long c = 0; c <= m; ++c) {
            const double moved = kwtest::dist3(kwtools::reference_point(base.get(), uk[b], vl[c]),
                                               kwtools::reference_point(S.get(), uk[b], vl[c]));
            double limit = tol;
            if (c == 0 || c == m) limit = std::min(limit, tolV);
            if (b == 0 || b == n) limit = std::min(limit, tolU);
            EXPECT_LE(moved, limit + 1e-12) << b << " " << c;
        }
}

TEST_F(DataKnotRemoval, DirectionOutsideItsRange) {
    TestSurface S = kwtest::bicubic_patch(5, 5);
    std::vector<double> t = even_parameters(6);
    Table E(6, 6);
    for (short dir : {0, 4}) {
        E_clrerr();
        EXPECT_EQ(N_fitsra(S.get(), t.data(), t.data(), E.get(), 6, 6, 1.0, dir), 1);
        expect_error(13, "N_FITSRA");
        EXPECT_EQ(S.get()->net->n, 5);
    }
}

TEST_F(DataKnotRemoval, GreedyHeapFailures) {
    TestSurface base = kwtest::bicubic_patch(5, 4);
    std::vector<double> uk = even_parameters(6), vl = even_parameters(5);
    kwfit::expect_heap_failures([&](AllocationStack *) {
        Owned S(base.get());
        Table E(6, 5);
        return N_fitsra(S.get(), uk.data(), vl.data(), E.get(), 6, 5, 0.05, KW_DIR_UV);
    });
    kwfit::expect_heap_failures([&](AllocationStack *) {
        Owned S(base.get());
        return N_fitsrc(S.get(), uk.data(), vl.data(), 6, 5, 0.01, 0.01, 0.05);
    });
}


// ---- removal with boundary and derivative checks ---------------------------------

// The boundary derivatives of a surface at its data: u partials on the u
// boundaries (per data column), v partials on the v boundaries (per row).
std::vector<Point> partials(const Surface *S, const std::vector<double> &t, bool du, double at) {
    std::vector<Point> out;
    for (double x : t)
        out.push_back(du ? kwgrid::surface_partial(S, at, x, true)
                         : kwgrid::surface_partial(S, x, at, false));
    return out;
}

struct BoundaryDerivatives : kwgrid::EndDerivativeRecords {
    BoundaryDerivatives(const Surface *S, const std::vector<double> &uk,
                        const std::vector<double> &vl)
        : EndDerivativeRecords(partials(S, vl, true, 0.0), partials(S, vl, true, 1.0),
                               partials(S, uk, false, 0.0), partials(S, uk, false, 1.0)) {}
};

double angle_degrees(const Point &a, const Point &b) {
    const double c = kwtest::dot3(a, b) / (kwtest::norm3(a) * kwtest::norm3(b));
    return std::acos(std::min(1.0, std::max(-1.0, c))) * 180.0 / 3.141592653589793;
}

class BoundaryChecks : public DataKnotRemoval {
protected:
    const long n = 12, m = 11;
    TestSurface base = kwtest::bicubic_patch(9, 8);
    std::vector<double> uk = kwgrid::irregular_parameters(n), vl = even_parameters(m);
    BoundaryDerivatives D{base.get(), uk, vl};

    short run(Owned &S, short uEnds, short vEnds, double tol, double tolV, double tolU,
              double angle) {
        return N_fitsrt(S.get(), uk.data(), vl.data(), uEnds ? &D.arrays : nullptr,
                        vEnds ? D.v() : nullptr, n, m, uEnds, vEnds, tol, tolV, tolU, angle, angle);
    }
};

TEST_F(BoundaryChecks, WideAnglesAndWideEdgesRejectNothing) {
    const double tol = 0.2;
    Owned plain(base.get()), wide(base.get()), edges(base.get());
    ASSERT_EQ(run(plain, 0, 0, tol, tol, tol, 1.0), 0);
    ASSERT_EQ(run(wide, 3, 3, tol, tol, tol, 180.0), 0);
    ASSERT_EQ(run(edges, 0, 0, tol, 5 * tol, 3 * tol, 1.0), 0);
    EXPECT_LT(plain.get()->net->n + plain.get()->net->m, 17);
    for (Owned *o : {&wide, &edges}) {
        EXPECT_TRUE(kwtools::same_net(o->get(), kwtools::net_of(plain.get())));
        EXPECT_EQ(kwfit::knots_of(o->get()->uknt), kwfit::knots_of(plain.get()->uknt));
        EXPECT_EQ(kwfit::knots_of(o->get()->vknt), kwfit::knots_of(plain.get()->vknt));
    }
}

TEST_F(BoundaryChecks, ResultKeepsTolerancesAndDerivativeAngles) {
    const double tol = 0.2, tolV = 0.15, tolU = 0.18, angle = 0.3;
    for (short ends : {1, 2, 3}) {
        SCOPED_TRACE(ends);
        Owned S(base.get());
        ASSERT_EQ(run(S, ends, ends, tol, tolV, tolU, angle), 0);
        Owned any_angle(base.get());
        ASSERT_EQ(run(any_angle, ends, ends, tol, tolV, tolU, 180.0), 0);
        EXPECT_LT(S.get()->net->n + S.get()->net->m, 17);
        const Surface *R = S.get();
        for (long b = 0; b <= n; ++b)
            for (long c = 0; c <= m; ++c) {
                const double moved = kwtest::dist3(kwtools::reference_point(base.get(), uk[b], vl[c]),
                                                   kwtools::reference_point(R, uk[b], vl[c]));
                double limit = tol;
                if (c == 0 || c == m) limit = std::min(limit, tolV);
                if (b == 0 || b == n) limit = std::min(limit, tolU);
                EXPECT_LE(moved, limit + 1e-12) << b << " " << c;
            }
        // The largest angle between a given boundary derivative and the
        // result's: within the limit, which the removal without it breaks.
        const bool first = ends != 2, last = ends != 1;
        auto worst = [&](const Surface *X) {
            double w = 0;
            for (long d = 0; d <= m; ++d) {
                if (first) w = std::max(w, angle_degrees(D.us[d], kwgrid::surface_partial(X, 0.0, vl[d], true)));
                if (last) w = std::max(w, angle_degrees(D.ue[d], kwgrid::surface_partial(X, 1.0, vl[d], true)));
            }
            for (long d = 0; d <= n; ++d) {
                if (first) w = std::max(w, angle_degrees(D.vs[d], kwgrid::surface_partial(X, uk[d], 0.0, false)));
                if (last) w = std::max(w, angle_degrees(D.ve[d], kwgrid::surface_partial(X, uk[d], 1.0, false)));
            }
            return w;
        };
        EXPECT_LE(worst(R), angle + 1e-9);
        EXPECT_GT(worst(any_angle.get()), angle);
    }
}

TEST_F(BoundaryChecks, TolerancesNotANumberRemoveNothing) {
    // tol or the angles not a number keep every knot, tolV every u knot,
    // tolU every v knot; with 0.2 and 180 degrees knots go in both
    // directions (WideAnglesAndWideEdgesRejectNothing).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[4][4] = {
        {nan, 0.2, 0.2, 180.0}, {0.2, 0.2, 0.2, nan}, {0.2, nan, 0.2, 180.0}, {0.2, 0.2, nan, 180.0}};
    const long kept[4][2] = {{9, 8}, {9, 8}, {9, -1}, {-1, 8}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Owned S(base.get());
        ASSERT_EQ(run(S, 3, 3, cases[k][0], cases[k][1], cases[k][2], cases[k][3]), 0);
        if (kept[k][0] >= 0) {
            EXPECT_EQ(S.get()->net->n, kept[k][0]);
        }
        if (kept[k][1] >= 0) {
            EXPECT_EQ(S.get()->net->m, kept[k][1]);
        }
        if (k < 2) {
            EXPECT_TRUE(kwtools::same_net(S.get(), kwtools::net_of(base.get())));
        } else {
            EXPECT_LT(S.get()->net->n + S.get()->net->m, 17);  // the other direction's go
        }
    }
}

TEST_F(BoundaryChecks, MissingDerivativeRecordsAreRefused) {
    EndDerivativeArrays no_start{nullptr, D.arrays.end}, no_end{D.arrays.start, nullptr};
    std::vector<EndDerivativePair *> holed(D.pair_ptrs);
    holed[4] = nullptr;
    const struct {
        const char *what;
        short uEnds, vEnds;
        EndDerivativeArrays *u;
        EndDerivativePair **v;
    } cases[] = {
        {"uEnds 4", 4, 0, &D.arrays, D.v()},        {"vEnds -1", 0, -1, &D.arrays, D.v()},
        {"uEnds 1, no record", 1, 0, nullptr, D.v()}, {"uEnds 3, no start", 3, 0, &no_start, D.v()},
        {"uEnds 2, no end", 2, 0, &no_end, D.v()},    {"vEnds 2, no pairs", 0, 2, &D.arrays, nullptr},
        {"vEnds 1, a null pair", 0, 1, &D.arrays, holed.data()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Owned S(base.get());
        E_clrerr();
        EXPECT_EQ(N_fitsrt(S.get(), uk.data(), vl.data(), c.u, c.v, n, m, c.uEnds, c.vEnds, 1.0,
                           1.0, 1.0, 90.0, 90.0),
                  1);
        expect_error(14, "N_FITSRT");
        EXPECT_TRUE(kwtools::same_net(S.get(), kwtools::net_of(base.get())));
        E_clrerr();
        Surface T = kwgrid::empty_surface();
        short ok = 7;
        EXPECT_EQ(N_fitste(base.get(), &T, 4, 1, KW_DIR_U, c.uEnds, c.vEnds, c.u, c.v, uk.data(),
                           vl.data(), n, m, 0.9, 0.9, &ok),
                  1);
        expect_error(14, "N_FITSTE");
    }
}

TEST_F(BoundaryChecks, SingleTestOfOneRemoval) {
    Surface T = kwgrid::empty_surface();
    ASSERT_EQ(U_getsur(&T, 9, 8, 3, 3, 13, 12, &stack), 0);
    short ok = 7;
    EXPECT_EQ(N_fitste(base.get(), &T, 4, 1, 3, 3, 3, &D.arrays, D.v(), uk.data(), vl.data(), n, m,
                       0.5, 0.5, &ok),
              1);
    expect_error(13, "N_FITSTE");
    // A zero given vector at the u-start boundary: the test fails, the call
    // succeeds with 17 left recorded.
    Point zero{0, 0, 0};
    D.ups[3] = &zero;
    E_clrerr();
    ASSERT_EQ(N_fitste(base.get(), &T, 4, 1, KW_DIR_U, 1, 0, &D.arrays, nullptr, uk.data(), vl.data(),
                       n, m, -1.0, -1.0, &ok),
              0);
    EXPECT_EQ(ok, 0);
    expect_error(17, "G_VECCOS");
    // A u knot next to neither u boundary is not tested against them.
    E_clrerr();
    ASSERT_EQ(N_fitste(base.get(), &T, 6, 1, KW_DIR_U, 1, 0, &D.arrays, nullptr, uk.data(), vl.data(),
                       n, m, -1.0, -1.0, &ok),
              0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(NERR.code, 0);
    // A cosine threshold above 1 rejects every tested boundary.
    ASSERT_EQ(N_fitste(base.get(), &T, 6, 1, KW_DIR_U, 0, 2, nullptr, D.v(), uk.data(), vl.data(),
                       n, m, 2.0, 2.0, &ok),
              0);
    EXPECT_EQ(ok, 0);
}

TEST_F(BoundaryChecks, HeapFailures) {
    kwfit::expect_heap_failures([&](AllocationStack *) {
        Owned S(base.get());
        return run(S, 3, 3, 0.2, 0.05, 0.05, 5.0);
    });
    kwfit::expect_heap_failures([&](AllocationStack *stack) {
        Surface T = kwgrid::empty_surface();
        if (U_getsur(&T, 9, 8, 3, 3, 13, 12, stack)) return short(1);
        short ok = 0;
        return N_fitste(base.get(), &T, 4, 1, KW_DIR_U, 3, 3, &D.arrays, D.v(), uk.data(), vl.data(),
                        n, m, 0.5, 0.5, &ok);
    });
}

}  // namespace
