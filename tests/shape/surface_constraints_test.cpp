// The surface constraint solver and the scattered-point deformations:
// moved points against an independent evaluator, the minimum-norm shares of
// the tensor-product basis, singular systems, refusals that leave the net as
// it was, and refused allocations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestSurface;
using kwtools::reference_point;
using kwtools::Stack;

using Net = std::vector<std::vector<ControlPoint>>;

// Compares bytes, not values, so even a last-bit change or a switch from 0.0 to -0.0 counts as a
// difference. Only the sizes of a are walked; b must have at least the same rows and columns.
bool same_net(const Net &a, const Net &b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(ControlPoint)) != 0)
            return false;
    return true;
}

// Constraint points with their lists, all at distinct (u, v) pairs.
struct Lists {
    std::vector<double> u, v;
    // iu and iv index into u and v, while last holds the highest index of each point's order list,
    // not its length.
    std::vector<long> iu, iv, last;
    std::vector<std::vector<long>> ou, ov;
    std::vector<std::vector<Point>> delta;
    // Pointer tables in the form the solver's C interface takes. They own nothing and are valid
    // only after n() has rebuilt them from ou, ov and delta.
    std::vector<long *> pu, pv;
    std::vector<Point *> pd;
    // Set through &columns by a mode 1 run and passed back in on mode 2, so the same Lists object
    // has to serve both calls.
    long *columns = nullptr;

    // Entry t of orders_u, orders_v and shifts together forms one condition: the derivative order
    // in u, the order in v and the wanted change. The three lists must be equally long, because
    // only the length of orders_u is recorded.
    void add(double a, double b, std::vector<long> orders_u, std::vector<long> orders_v,
             std::vector<Point> shifts) {
        // The index is taken before the value is pushed, so it names the slot about to be filled.
        // Each call gets its own slot even when the parameter value repeats, which the singular
        // case relies on.
        iu.push_back(static_cast<long>(u.size()));
        iv.push_back(static_cast<long>(v.size()));
        u.push_back(a);
        v.push_back(b);
        last.push_back(static_cast<long>(orders_u.size()) - 1);
        ou.push_back(std::move(orders_u));
        ov.push_back(std::move(orders_v));
        delta.push_back(std::move(shifts));
    }
    // Returns the highest point index, not the count: 49 points give 48 and an empty list gives
    // -1. The pointer tables are refilled on each call, so points added since the last run are
    // included.
    long n() {
        pu.clear(), pv.clear(), pd.clear();
        for (size_t k = 0; k < u.size(); ++k) {
            pu.push_back(ou[k].data());
            pv.push_back(ov[k].data());
            pd.push_back(delta[k].data());
        }
        return static_cast<long>(u.size()) - 1;
    }
    // Passing solved selects N_shascd, otherwise N_shasca runs with the same arguments. rows and
    // cols are one flag per net row and column and are not const, because the solver may write to
    // them.
    short run(Surface *s, std::vector<long> &rows, std::vector<long> &cols, short mode,
              RealMatrix *S, AllocationStack *stack, short *solved = nullptr) {
        // Has to come first, since n() also fills pd, pu and pv used below. The value serves as
        // highest index for u, for v and for the constraint list, as add() grows all three
        // together.
        const long k = n();
        if (solved)
            return N_shascd(s, u.data(), v.data(), k, k, iu.data(), iv.data(), k, rows.data(),
                            cols.data(), pd.data(), pu.data(), pv.data(), last.data(), mode, S,
                            &columns, solved, stack);
        return N_shasca(s, u.data(), v.data(), k, k, iu.data(), iv.data(), k, rows.data(),
                        cols.data(), pd.data(), pu.data(), pv.data(), last.data(), mode, S,
                        &columns, stack);
    }
};

class SurfaceConstraintTest : public ::testing::Test {
protected:
    // Resets the error record so that a code expected by one test cannot be left over from an
    // earlier one.
    void SetUp() override { E_clrerr(); }
};

// One condition, sum of R[i][j] * d[i][j] = delta, has many solutions; the one of least norm is
// d[i][j] = R[i][j] * delta / sum of R squared. The test rebuilds R independently and compares
// every control point with that formula.
TEST_F(SurfaceConstraintTest, OnePointConstraintMovesTheSupportByMinimumNormShares) {
    for (bool rational : {false, true}) {
        TestSurface s = rational ? kwtools::rational_bicubic() : kwtest::bicubic_patch(6, 5);
        const Net before = s.rows();
        const double u = 0.41, v = 0.23;
        const Point delta{0.05, -0.1, 0.2};
        const Point S0 = reference_point(s.get(), u, v);
        Lists L;
        L.add(u, v, {0}, {0}, {delta});
        std::vector<long> rows(before.size(), 1), cols(before[0].size(), 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        ASSERT_EQ(L.run(s.get(), rows, cols, 1, &S, stack), 0);
        kwtest::expect_point_near(kwtest::sub(reference_point(s.get(), u, v), S0), delta, 1e-12);
        // Tensor-product (rational) basis values by the recursion.
        const Surface *sf = s.get();
        // m is the highest knot index, hence m + 1 values.
        const std::vector<double> U(sf->uknt->U, sf->uknt->U + sf->uknt->m + 1);
        const std::vector<double> V(sf->vknt->U, sf->vknt->U + sf->vknt->m + 1);
        Net B(before.size(), std::vector<ControlPoint>());
        std::vector<std::vector<double>> R(before.size(), std::vector<double>(before[0].size()));
        double W = 0, sum2 = 0;
        for (size_t i = 0; i < before.size(); ++i)
            for (size_t j = 0; j < before[0].size(); ++j) {
                // A non-rational net has no weight to read, so 1.0 is used and both kinds of
                // surface share the formula below.
                const double w = rational ? before[i][j].w : 1.0;
                R[i][j] = w * kwref::basis(U, i, sf->p, u, 1) * kwref::basis(V, j, sf->q, v, 1);
                W += R[i][j];
            }
        // W must be complete before this loop, since each value is divided by it and squared in
        // the same step. With two values 0.6 and 0.4 the sum of squares is 0.52, the shares are
        // 1.154 and 0.769, and 0.6 * 1.154 + 0.4 * 0.769 gives back 1.
        for (auto &row : R)
            for (double &r : row) r /= W, sum2 += r * r;
        for (size_t i = 0; i < before.size(); ++i) {
            for (size_t j = 0; j < before[0].size(); ++j) {
                Point E0, E1;
                double w0, w1;
                // The shares apply to the projected points, not to the weighted coordinates, so
                // both nets are split into point and weight before subtracting.
                A_mapcpt(before[i][j], &E0, &w0);
                A_mapcpt(s.rows()[i][j], &E1, &w1);
                // The solver may move points but must leave the weights bit for bit as they were.
                EXPECT_EQ(std::memcmp(&w0, &w1, sizeof w0), 0);
                kwtest::expect_point_near(kwtest::sub(E1, E0), kwtest::scale(R[i][j] / sum2, delta),
                                          1e-12);
            }
        }
        // The flag went in as 1, so this also shows that the solver writes back which rows take
        // part.
        EXPECT_EQ(rows.back(), 0);  // no u span reaches the last row
    }
}

// Two identical conditions give a matrix of rank 1. Their right sides agree, so the run without
// solved can still meet both, while the run with solved meets a singular system and must refuse
// without touching the net.
TEST_F(SurfaceConstraintTest, RepeatedConstraintIsSolvedThroughSingularValuesOnly) {
    const Point delta{0, 0, 0.3};
    for (bool lu : {false, true}) {
        TestSurface s = kwtest::bicubic_patch(5, 5);
        const Net before = s.rows();
        const Point S0 = reference_point(s.get(), 0.5, 0.5);
        Lists L;
        L.add(0.5, 0.5, {0}, {0}, {delta});
        L.add(0.5, 0.5, {0}, {0}, {delta});
        std::vector<long> rows(6, 1), cols(6, 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        // 7 is neither of the results 0 and 1, so finding it again after the failure proves that
        // the flag was not written.
        short solved = 7;
        if (!lu) {
            ASSERT_EQ(L.run(s.get(), rows, cols, 1, &S, stack), 0);
            kwtest::expect_point_near(kwtest::sub(reference_point(s.get(), 0.5, 0.5), S0), delta,
                                      1e-10);
        } else {
            EXPECT_EQ(L.run(s.get(), rows, cols, 1, &S, stack, &solved), 1);
            EXPECT_EQ(NERR.code, 11);
            EXPECT_EQ(solved, 7);
            EXPECT_TRUE(same_net(before, s.rows()));
        }
    }
}

TEST_F(SurfaceConstraintTest, RefusedExcessAndModeTwo) {
    // 2-D surface: it stays 2-D.
    TestSurface s = kwtools::planar_patch();
    const Net before = s.rows();
    Lists many;
    // Cell midpoints from 0.5 / 7 = 0.071 to 6.5 / 7 = 0.929, which keeps all 49 points inside the
    // parameter range.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) many.add((i + 0.5) / 7, (j + 0.5) / 7, {0}, {0}, {{0, 0.1, 0}});
    // 5 rows by 6 columns are 30 control points, fewer than the 49 conditions. That is no error:
    // the call returns 0 and reports it through solved = 0.
    std::vector<long> rows(5, 1), cols(6, 1);
    Stack stack;
    RealMatrix S;
    M_inirma(&S);
    short solved = 7;
    ASSERT_EQ(many.run(s.get(), rows, cols, 1, &S, stack, &solved), 0);
    EXPECT_EQ(solved, 0);
    EXPECT_TRUE(same_net(before, s.rows()));

    Lists L;
    // Two conditions at one point: the position moves by 0.1 in x and the first u derivative
    // changes by 0.2 in y. The next point constrains only its first v derivative.
    L.add(0.3, 0.6, {0, 1}, {0, 0}, {{0.1, 0, 0}, {0, 0.2, 0}});
    L.add(0.7, 0.2, {0}, {1}, {{0, 0.1, 0}});
    // Fresh flags, because the run above was given rows and cols and may have changed them.
    std::vector<long> r2(5, 1), c2(6, 1);
    ASSERT_EQ(L.run(s.get(), r2, c2, 1, &S, stack, &solved), 0);
    EXPECT_EQ(solved, 1);
    const Net once = s.rows();
    for (auto &row : L.delta)
        for (Point &d : row) d = kwtest::scale(2, d);
    // Mode 2 reuses S, the column list and the flags of the mode 1 run with new right sides, and
    // adds to the net as it now stands. Doubled shifts therefore move each coordinate twice as far
    // again: 1.0 to 1.1 in the first run, then to 1.3.
    ASSERT_EQ(L.run(s.get(), r2, c2, 2, &S, stack, &solved), 0);
    for (size_t i = 0; i < once.size(); ++i)
        for (size_t j = 0; j < once[0].size(); ++j) {
            EXPECT_NEAR(s.rows()[i][j].wx - once[i][j].wx, 2 * (once[i][j].wx - before[i][j].wx),
                        1e-12);
            EXPECT_NEAR(s.rows()[i][j].wy - once[i][j].wy, 2 * (once[i][j].wy - before[i][j].wy),
                        1e-12);
            // The marker for a missing z must survive exactly; any arithmetic on it would turn the
            // surface into a 3-D one.
            EXPECT_EQ(s.rows()[i][j].wz, KW_ABSENT_Z);
        }
}

TEST_F(SurfaceConstraintTest, RefusalsLeaveTheSurfaceAsItWas) {
    struct Case {
        const char *label;
        short mode;
        long code;
        // Damages one input of an otherwise valid call. A plain function pointer suffices because
        // the lambdas capture nothing.
        void (*spoil)(Lists &, std::vector<long> &, RealMatrix &);
    };
    // The bad values sit just past their limits: two points allow u indices 0 and 1, so 2 is out,
    // and a net of 6 by 6 numbers its control points 0 to 35, so 36 is out.
    const Case cases[] = {
        {"u index past nu", 1, 14, [](Lists &L, std::vector<long> &, RealMatrix &) { L.iu[0] = 2; }},
        {"last of -2", 1, 14, [](Lists &L, std::vector<long> &, RealMatrix &) { L.last[0] = -2; }},
        {"row flag of 2", 1, 14, [](Lists &, std::vector<long> &r, RealMatrix &) { r[2] = 2; }},
        {"negative order", 1, 14,
         [](Lists &L, std::vector<long> &, RealMatrix &) { L.ov[1][0] = -1; }},
        {"mode 3", 3, 13, [](Lists &, std::vector<long> &, RealMatrix &) {}},
        {"v outside the range", 1, 6,
         [](Lists &L, std::vector<long> &, RealMatrix &) { L.v[1] = 1.5; }},
        {"kept list entry past the net", 2, 14,
         [](Lists &L, std::vector<long> &, RealMatrix &) { L.columns[0] = 36; }},
        {"kept solution one column short", 2, 14,
         [](Lists &, std::vector<long> &, RealMatrix &S) { --S.m; }},
    };
    for (const Case &k : cases) {
        TestSurface s = kwtest::bicubic_patch(5, 5);
        Lists L;
        L.add(0.3, 0.4, {0}, {0}, {{0, 0, 1}});
        L.add(0.6, 0.7, {0, 1}, {0, 0}, {{0, 1, 0}, {1, 0, 0}});
        std::vector<long> rows(6, 1), cols(6, 1);
        Stack stack;
        RealMatrix S;
        M_inirma(&S);
        // Mode 2 needs the matrix and column list of a successful mode 1 run. Without it columns
        // would still be null when a case writes to columns[0].
        if (k.mode == 2) {
            ASSERT_EQ(L.run(s.get(), rows, cols, 1, &S, stack), 0);
        }
        // Taken after the preparing run, which itself moves the net, and before the damaged call.
        const Net before = s.rows();
        k.spoil(L, rows, S);
        EXPECT_EQ(L.run(s.get(), rows, cols, k.mode, &S, stack), 1) << k.label;
        kwtools::expect_error(k.code, "N_SHASCA");
        EXPECT_TRUE(same_net(before, s.rows())) << k.label;
    }
}

TEST_F(SurfaceConstraintTest, SolverFailsCleanlyOnEveryRefusedAllocation) {
    for (int count : {1, 4, 9}) {
        Lists L;
        // Even for nine points the parameters stay inside the range: the last has u = 8.5 / 9 =
        // 0.944 and v = 0.3 + 0.32 = 0.62.
        for (int i = 0; i < count; ++i) L.add((i + 0.5) / count, 0.3 + 0.04 * i, {0}, {0}, {{0, 0, 0.1}});
        kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            // Surface, flags and matrix are rebuilt for each attempt, so nothing half done by a
            // failed run reaches the next one. The callback's result says whether the solver
            // reported the failure by returning 1.
            TestSurface s = kwtest::bicubic_patch(4, 4);
            std::vector<long> rows(5, 1), cols(5, 1);
            RealMatrix S;
            M_inirma(&S);
            return L.run(s.get(), rows, cols, 1, &S, stack) == 1;
        });
    }
}

// ---- deformations -----------------------------------------------------------

// Points on the surface at a grid of parameters, lifted by a bump.
std::vector<Point> lifted_points(Surface *s, int count, double height, double lo = 0.12,
                                 double hi = 0.88) {
    std::vector<Point> Q;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            // count must be at least 2, as the spacing divides by count - 1. With 5 and the
            // default limits the parameters are 0.12, 0.31, 0.50, 0.69 and 0.88.
            const double u = lo + (hi - lo) * i / (count - 1), v = lo + (hi - lo) * j / (count - 1);
            Point P = reference_point(s, u, v);
            P.z += height * std::sin(3.0 * u) * std::sin(3.0 * v);
            // Stored with v running fastest, so grid point (i, j) is at i * count + j.
            Q.push_back(P);
        }
    return Q;
}

// Distance from Q to the surface: a dense grid refined by a pattern search
// that halves its step down to 1e-13.
double distance_to(Surface *s, const Point &Q) {
    auto at = [&](double u, double v) {
        // Clamping lets the search probe past the border: a trial at 1.02 is measured at 1.0. It
        // also makes the exact comparison with 1.0 below hold there.
        u = std::min(std::max(u, 0.0), 1.0);
        v = std::min(std::max(v, 0.0), 1.0);
        return kwtest::dist3(reference_point(s, u, v, u == 1.0 ? 2 : 1, v == 1.0 ? 2 : 1), Q);
    };
    double best = 1e300, bu = 0, bv = 0;
    for (int i = 0; i <= 60; ++i)
        for (int j = 0; j <= 60; ++j) {
            const double d = at(i / 60.0, j / 60.0);
            if (d < best) best = d, bu = i / 60.0, bv = j / 60.0;
        }
    // Starts at the grid spacing, so the first steps reach the neighbouring grid points, and runs
    // through 38 step sizes.
    for (double h = 1.0 / 60; h > 1e-13; h *= 0.5) {
        // Stays at one step size until none of the nine trial positions improves. This ends
        // because each move needs a strictly smaller distance.
        for (bool moved = true; moved;) {
            moved = false;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) {
                    const double d = at(bu + a * h, bv + b * h);
                    if (d < best) {
                        // The centre shifts at once, so the remaining trials of this sweep are
                        // measured from the new position.
                        best = d, bu += a * h, bv += b * h, moved = true;
                    }
                }
        }
    }
    // A distance actually found on the surface, hence never below the true one apart from
    // rounding; a small result proves closeness.
    return best;
}

TEST_F(SurfaceConstraintTest, ApproximationOfPointsOnTheSurfaceCopiesIt) {
    TestSurface s = kwtest::bicubic_patch(6, 6);
    // Height 0 leaves the 25 points on the surface, so the tolerance is met from the start and no
    // deformation is needed.
    std::vector<Point> Q = lifted_points(s.get(), 5, 0.0);
    Stack stack;
    Surface out;
    U_inisur(&out);
    short done = 7;
    // The projection is accurate to 0.001 of the surface's size (about 8.5).
    ASSERT_EQ(N_shasap(s.get(), Q.data(), static_cast<long>(Q.size()) - 1, 0, 0, 0, 0, 0.05, &out,
                       &done, stack),
              0);
    EXPECT_EQ(done, 1);
    // The tight limit asks for a copy of the input, not for a solved surface that merely lies
    // within the tolerance.
    EXPECT_LT(kwtools::surface_deviation(&out, s.get(), 0, 1, 0, 1), 1e-15);
}

TEST_F(SurfaceConstraintTest, ApproximationPullsTheSurfaceAndKeepsItsBoundary) {
    TestSurface s = kwtest::bicubic_patch(6, 6);
    std::vector<Point> Q = lifted_points(s.get(), 8, 0.6);
    Stack stack;
    Surface out;
    U_inisur(&out);
    short done = 7;
    ASSERT_EQ(N_shasap(s.get(), Q.data(), static_cast<long>(Q.size()) - 1, 0, 0, 0, 0, 1e-3, &out,
                       &done, stack),
              0);
    EXPECT_EQ(done, 1);
    double before = 0, after = 0;
    for (const Point &P : Q) {
        before = std::max(before, distance_to(s.get(), P));
        after = std::max(after, distance_to(&out, P));
    }
    // Compares the worst point before and after, so a single point left behind fails the test even
    // if the average is good.
    EXPECT_LT(after, 0.01 * before);
    for (double t : {0.0, 0.3, 0.71, 1.0}) {
        const short st = t == 1.0 ? 2 : 1;
        kwtest::expect_point_near(reference_point(&out, t, 0.0, st, 1),
                                  reference_point(s.get(), t, 0.0, st, 1), 1e-13);
        kwtest::expect_point_near(reference_point(&out, 0.0, t, 1, st),
                                  reference_point(s.get(), 0.0, t, 1, st), 1e-13);
        kwtest::expect_point_near(reference_point(&out, 1.0, t, 2, st),
                                  reference_point(s.get(), 1.0, t, 2, st), 1e-13);
    }
    // A 2-D surface cannot follow heights: the tolerance is out of reach
    // and the loop stops when the error no longer improves.
    {
        TestSurface flat = kwtools::planar_patch();
        std::vector<Point> lifted = lifted_points(flat.get(), 4, 0.0);
        // Heights cycle through 0, 0.1 and 0.2, which a net without z cannot reproduce.
        for (size_t k = 0; k < lifted.size(); ++k) lifted[k].z = 0.1 * (k % 3);
        Surface res;
        U_inisur(&res);
        // Missing the tolerance is not a failure: the call returns 0 and only done tells that the
        // result is not within it.
        ASSERT_EQ(N_shasap(flat.get(), lifted.data(), static_cast<long>(lifted.size()) - 1, 0, 0,
                           0, 0, 1e-6, &res, &done, stack),
                  0);
        EXPECT_EQ(done, 0);
    }
    // Every point in the border band: nothing approximated, the copy.
    std::vector<Point> edge = lifted_points(s.get(), 3, 0.3, 0.0, 1.0);
    std::vector<Point> band;
    for (const Point &P : edge) band.push_back(P);
    // The 3 by 3 grid has parameters 0, 0.5 and 1. Index 4 = 1 * 3 + 1 is (0.5, 0.5), the only
    // point not on the border.
    band.erase(band.begin() + 4);  // drop the middle one
    Surface copy;
    U_inisur(&copy);
    ASSERT_EQ(N_shasap(s.get(), band.data(), static_cast<long>(band.size()) - 1, 0, 0, 0, 0, 1e-6,
                       &copy, &done, stack),
              0);
    EXPECT_EQ(done, 0);
    EXPECT_LT(kwtools::surface_deviation(&copy, s.get(), 0, 1, 0, 1), 1e-15);
}

TEST_F(SurfaceConstraintTest, InterpolationPassesThroughTheInteriorPoints) {
    // 36 points (more than the 25 free control points: refusals add knots)
    // without refinement, 9 with it.
    for (short refine : {0, 1}) {
        TestSurface s = kwtest::bicubic_patch(6, 6);
        // Limits of 0.1 and 0.9 keep all grid points clear of the 5 % border band, so each of them
        // has to be interpolated.
        std::vector<Point> Q = lifted_points(s.get(), refine ? 3 : 6, 0.4, 0.1, 0.9);
        // One point near an edge (within 5 % of the range): not interpolated.
        Point near_edge = reference_point(s.get(), 0.02, 0.5);
        near_edge.z += 0.5;
        // Must stay the last entry: the loop below stops one short of the end to leave this point
        // out.
        Q.push_back(near_edge);
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_shasin(s.get(), Q.data(), static_cast<long>(Q.size()) - 1, 0, 0, 0, 0, refine,
                           &out, stack),
                  0);
        for (size_t k = 0; k + 1 < Q.size(); ++k) EXPECT_LT(distance_to(&out, Q[k]), 1e-9) << k;
        EXPECT_GT(distance_to(&out, near_edge), 1e-3);
        if (refine == 0) {
            // Each refusal adds one u and one v knot.
            EXPECT_GT(out.uknt->m, s.get()->uknt->m);
            // Unequal growth would mean that a knot was added in one direction only.
            EXPECT_EQ(out.uknt->m - s.get()->uknt->m, out.vknt->m - s.get()->vknt->m);
        }
    }
    TestSurface s = kwtest::bicubic_patch(4, 4);
    Stack stack;
    Surface out;
    U_inisur(&out);
    // No points at all, given as highest index -1 with a null array, is valid input and yields a
    // copy even with refinement on.
    ASSERT_EQ(N_shasin(s.get(), nullptr, -1, 0, 0, 0, 0, 1, &out, stack), 0);
    EXPECT_LT(kwtools::surface_deviation(&out, s.get(), 0, 1, 0, 1), 1e-15);
}

TEST_F(SurfaceConstraintTest, DeformationsFailCleanlyOnEveryRefusedAllocation) {
    TestSurface s = kwtest::bicubic_patch(5, 5);
    // The lift reaches about 0.27, well above the tolerance of 0.05 used below, unlike the
    // unlifted points of the copy test.
    std::vector<Point> Q = lifted_points(s.get(), 4, 0.3);
    const long n = static_cast<long>(Q.size()) - 1;
    for (int which = 0; which < 2; ++which) {
        kwtest::for_each_heap_failure([&](AllocationStack *stack) {
            // A new, initialised output for each attempt, so no run receives a surface left behind
            // by a failed one.
            Surface out;
            U_inisur(&out);
            short done;
            if (which == 0) return N_shasap(s.get(), Q.data(), n, 0, 0, 0, 0, 0.05, &out, &done, stack) == 1;
            return N_shasin(s.get(), Q.data(), n, 0, 0, 0, 0, 1, &out, stack) == 1;
        });
    }
}

}  // namespace
