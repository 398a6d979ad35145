// Weighted least-squares surface fits to scattered data: data sampled from
// a surface of the fit's spline space come back as that surface on every
// solve path (checked against its own control points), weights act as
// repeated points, boundary and derivative curves are traced by the fit's
// boundary iso-curves and cross derivatives (reference evaluation), and
// the matrix accessors agree entry by entry and refuse requests outside a
// running fit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::surface_partial;
using kwgrid::surface_point;
using kwtest::add;
using kwtest::expect_error;
using kwtest::scale;
using kwtest::sub;

// A bicubic-by-biquadratic spline space on uneven knots and a surface in it.
struct Space {
    // n and m are the highest control point indices, not counts, so the net has 6 x 4 = 24 points.
    // The knot vectors must keep lengths n + p + 2 = 10 and m + q + 2 = 7; a test that changes a
    // degree has to rebuild them together with n and m, unless it wants the fit refused.
    long n = 5, m = 3;
    short p = 3, q = 2;
    std::vector<double> U{0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1};
    std::vector<double> V{0, 0, 0, 0.4, 1, 1, 1};
};

// The net is curved in both directions and has a different point at each index pair, so a fit that
// mixes up rows and columns or shifts an index cannot match it.
ControlPoint net_point(long i, long j) {
    return kwtest::plain_point(i + 0.2 * j, j + 0.1 * i * i, std::sin(0.9 * i) * std::cos(0.7 * j) + 0.1 * i * j);
}

// The row index i runs along u and the index j along v, the same layout as net->Pw[i][j], which
// lets expect_net_near compare entry by entry.
kwtest::TestSurface space_surface(const Space &s) {
    std::vector<std::vector<ControlPoint>> rows(s.n + 1);
    for (long i = 0; i <= s.n; ++i)
        for (long j = 0; j <= s.m; ++j) rows[i].push_back(net_point(i, j));
    return kwtest::TestSurface(rows, s.p, s.q, s.U, s.V);
}

// Scattered parameters in [a, b] x [c, d] (the corners included) and the
// points of a surface there, lifted by bump x a wave when asked.
struct Data {
    // Q, u and v are parallel: entry k of each describes one sample. Code that appends or moves a
    // sample must change all three.
    std::vector<Point> Q;
    std::vector<double> u, v;
    // The last index rather than the count, as the fit functions take it: 120 samples give 119,
    // and no samples give -1.
    long N() const { return static_cast<long>(Q.size()) - 1; }
};

// The fixed seed makes the data repeatable, and a smaller count with the same seed yields the
// first samples of a larger one. With bump = 0 the points lie on S up to rounding, so a fit in the
// same space can reach them; with a bump the sine is outside the spline space and a residual
// remains.
Data sample(Surface *S, int count, double bump = 0.0, unsigned seed = 7) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Data d;
    const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < count; ++k) {
        // The first four samples take the corners without drawing from the engine. They make the
        // parameters span the whole unit square, and a count of 4 gives exactly the corners.
        const double u = k < 4 ? corners[k][0] : unit(engine);
        const double v = k < 4 ? corners[k][1] : unit(engine);
        Point P = surface_point(S, u, v);
        P.z += bump * std::sin(7.0 * u + 3.0 * v);
        d.Q.push_back(P);
        d.u.push_back(u);
        d.v.push_back(v);
    }
    return d;
}

// The size assertions come first because the loops index both nets by the size of the wanted one.
// A failed ASSERT leaves only this helper; the calling test goes on.
void expect_net_near(const Surface *got, const Surface *want, double tol) {
    ASSERT_EQ(got->net->n, want->net->n);
    ASSERT_EQ(got->net->m, want->net->m);
    for (long i = 0; i <= want->net->n; ++i)
        for (long j = 0; j <= want->net->m; ++j) {
            const ControlPoint &a = got->net->Pw[i][j], &b = want->net->Pw[i][j];
            EXPECT_NEAR(a.wx, b.wx, tol) << i << "," << j;
            EXPECT_NEAR(a.wy, b.wy, tol) << i << "," << j;
            EXPECT_NEAR(a.wz, b.wz, tol) << i << "," << j;
            // The fitted net must be non-rational: the weight has to hold the absent marker
            // exactly, not a weight of 1.
            EXPECT_EQ(a.w, KW_ABSENT_W);
        }
}

// Two fits of the same data succeed with the same knots and nets.
template <class A, class B>
void expect_same_fit(A &fa, B &fb, AllocationStack *stack, double tol) {
    // Both results are initialised before either fit runs, and the first serves as the reference
    // for the second. The nets are compared within tol, but the knots must be equal to the last
    // bit.
    Surface a, b;
    U_inisur(&a);
    U_inisur(&b);
    ASSERT_EQ(fa.run(&a, stack), 0);
    ASSERT_EQ(fb.run(&b, stack), 0);
    expect_net_near(&b, &a, tol);
    EXPECT_EQ(kwfit::knots_of(b.uknt), kwfit::knots_of(a.uknt));
    EXPECT_EQ(kwfit::knots_of(b.vknt), kwfit::knots_of(a.vknt));
}

// ---- the caller's solver of the tests ---------------------------------

// Dense normal equations solved by Gaussian elimination with partial
// pivoting, the matrix read from A or, row by row, through the accessor.
// It logs the sizes it was given and whether every whole row it fetched
// equals its single entries, and can be made to fail after setting its
// own error.
struct SolverLog {
    // The starting values -2 and -1 cannot be mistaken for what a finished fit logs, so a test
    // that reads them knows the solver was not reached or the accessor not asked.
    long R = -2, K = -2;
    bool assembled = false;
    bool rows_match = true;
    short refused = -1;  // the accessor's status and error for (-1, -1)
    long refused_code = 0;
    bool fail = false;
};
// The solver callback has no argument for user data, so its log and its failure switch live in a
// global. It keeps its values between fits and must be reset before a fit whose log is examined.
SolverLog solver_log;

// R and K are the last row and column indices, so the system has R + 1 equations and K + 1
// unknowns. B holds R + 1 right-hand points and X receives K + 1 control points. A null A means
// the matrix has to be fetched through acc.
short test_solver(double **A, ObservationMatrixAccessor acc, long R, long K, Point *B,
                  ControlPoint *X) {
    solver_log.R = R;
    solver_log.K = K;
    solver_log.assembled = A != nullptr;
    // The sizes are logged before this exit, so they are known even for a failed solve. The
    // solver's own code 11 must not reach the caller: the case table further down expects 13 from
    // the fit itself.
    if (solver_log.fail) {
        E_seterr(11, "TEST_SOLVER");
        return 1;
    }
    std::vector<std::vector<double>> M(R + 1, std::vector<double>(K + 1));
    for (long r = 0; r <= R; ++r) {
        if (A) {
            for (long c = 0; c <= K; ++c) M[r][c] = A[r][c];
            continue;
        }
        // Column -1 asks for the whole row r, written as K + 1 consecutive doubles, so the target
        // must have room for all of them.
        if (acc(r, -1, M[r].data())) return 1;
        for (long c = 0; c <= K; ++c) {
            double e = -1.0;
            // The comparison is exact on purpose: a whole row and its single entries have to hold
            // identical values, not merely close ones.
            if (acc(r, c, &e) || e != M[r][c]) solver_log.rows_match = false;
        }
    }
    // This request names neither a row nor a column and must be refused even while a fit is
    // running. The code is read at once, before another call can replace it. The refusal is only
    // logged; the solver still returns 0 and the fit must still succeed.
    if (acc) {
        double e = 0;
        solver_log.refused = acc(-1, -1, &e);
        solver_log.refused_code = NERR.code;
    }
    const long n = K + 1;
    // Each row of G holds a row of the K + 1 square matrix M^T M followed by three right-hand
    // sides, M^T B for x, y and z, so one elimination solves for all coordinates.
    std::vector<std::vector<double>> G(n, std::vector<double>(n + 3, 0.0));
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < n; ++j)
            for (long r = 0; r <= R; ++r) G[i][j] += M[r][i] * M[r][j];
        for (long r = 0; r <= R; ++r) {
            G[i][n] += M[r][i] * B[r].x;
            G[i][n + 1] += M[r][i] * B[r].y;
            G[i][n + 2] += M[r][i] * B[r].z;
        }
    }
    // Rows above the pivot are cleared as well as those below, which leaves a diagonal matrix and
    // makes back substitution unnecessary. The pivot has to be nonzero, so the data must determine
    // all K + 1 unknowns.
    for (long c = 0; c < n; ++c) {
        long best = c;
        for (long r = c + 1; r < n; ++r)
            if (std::fabs(G[r][c]) > std::fabs(G[best][c])) best = r;
        // Swapping rows reorders equations, not unknowns, so after the elimination row i still
        // yields X[i].
        std::swap(G[c], G[best]);
        for (long r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = G[r][c] / G[c][c];
            // Starting at column c is enough because the pivot row is already zero to the left of
            // it. The range runs through the three right-hand columns.
            for (long k = c; k < n + 3; ++k) G[r][k] -= f * G[c][k];
        }
    }
    for (long i = 0; i < n; ++i)
        X[i] = ControlPoint{G[i][n] / G[i][i], G[i][n + 1] / G[i][i], G[i][n + 2] / G[i][i],
                            KW_ABSENT_W};
    return 0;
}

// ---- a fit with the space's knots --------------------------------------

struct Fit {
    // The space and the data are held by value, so a test can copy a Fit and change the copy
    // without touching the first one.
    Fit(Space s_, Data d_) : s(std::move(s_)), d(std::move(d_)) {}
    Space s;
    Data d;
    // One weight per point, or empty to pass a null pointer for an unweighted fit.
    std::vector<double> W;
    // The curve arrays are borrowed: copies of a Fit share them, and they must outlive each call
    // of run.
    SurfaceBoundaryCurves *BC = nullptr;
    SurfaceBoundaryCurves *DC = nullptr;
    // When false, null knot arrays are passed and the fit places the knots itself; s.U and s.V are
    // then ignored, while n, m, p and q still count.
    bool knots = true;
    short storage = KW_STORAGE_ASSEMBLED, method = KW_LSQ_NORMAL, choice = KW_SOLVER_BUILT_IN;

    // The last point index comes from the size of Q alone, so shrinking Q is enough to present
    // fewer points. test_solver is handed over for each choice, but it shows in solver_log only
    // when the caller's solver is selected.
    short run(Surface *out, AllocationStack *stack) {
        return N_fitsr1(d.Q.data(), W.empty() ? nullptr : W.data(), d.u.data(), d.v.data(), d.N(),
                        BC, DC, s.n, s.m, s.p, s.q, knots ? s.U.data() : nullptr,
                        knots ? s.V.data() : nullptr, storage, method, choice, test_solver, out,
                        stack);
    }
};

class ScatteredFit : public ::testing::Test {
protected:
    // The log is cleared along with opening the stack, so a failure switch set by one test cannot
    // leak into the next.
    void SetUp() override {
        N_inurbs(&stack);
        U_inisur(&out);
        solver_log = SolverLog{};
    }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
    Surface out;
};

TEST_F(ScatteredFit, EverySolvePathReproducesASurfaceOfTheSpace) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    // The caller's paths pass method 0, which is accepted there because the method only concerns
    // the built-in solvers.
    struct Path {
        const char *what;
        short storage, method, choice;
    } paths[] = {
        {"svd, assembled", KW_STORAGE_ASSEMBLED, KW_LSQ_SVD, KW_SOLVER_BUILT_IN},
        {"normal, assembled", KW_STORAGE_ASSEMBLED, KW_LSQ_NORMAL, KW_SOLVER_BUILT_IN},
        {"normal, implicit", KW_STORAGE_IMPLICIT, KW_LSQ_NORMAL, KW_SOLVER_BUILT_IN},
        {"caller, assembled", KW_STORAGE_ASSEMBLED, 0, 2},
        {"caller, implicit", KW_STORAGE_IMPLICIT, 0, 2},
    };
    for (const Path &path : paths) {
        SCOPED_TRACE(path.what);
        // No bump is applied, so the 120 points lie on the surface and the least-squares solution
        // is the surface's own net, whichever way the system is solved.
        Fit f(s, sample(S.get(), 120));
        f.storage = path.storage;
        f.method = path.method;
        f.choice = path.choice;
        Surface R;
        U_inisur(&R);
        // Without this reset the sizes logged by the previous path would satisfy the checks below
        // even if the solver were not called.
        solver_log = SolverLog{};
        ASSERT_EQ(f.run(&R, &stack), 0);
        expect_net_near(&R, S.get(), 1e-9);
        EXPECT_EQ(std::vector<double>(R.uknt->U, R.uknt->U + R.uknt->m + 1), s.U);
        if (path.choice != KW_SOLVER_BUILT_IN) {
            // 120 points give the last row 119, and 6 x 4 = 24 unknown control points give the
            // last column 23.
            EXPECT_EQ(solver_log.R, 119);
            EXPECT_EQ(solver_log.K, 23);
            EXPECT_EQ(solver_log.assembled, path.storage == KW_STORAGE_ASSEMBLED);
        }
        // rows_match and refused mean something only when the matrix was read through the
        // accessor; with an assembled matrix no rows are fetched and rows_match keeps its initial
        // true.
        if (path.choice != KW_SOLVER_BUILT_IN && path.storage == KW_STORAGE_IMPLICIT) {
            EXPECT_TRUE(solver_log.rows_match);
            EXPECT_EQ(solver_log.refused, 1);
            EXPECT_EQ(solver_log.refused_code, 7);
        }
    }
}

// The built-in decomposition on many points with clustered parameters
// (u = t^k, v = t^(1/k')): data of a surface of the space come back as that
// surface however many rows the system has, for every degree pair of the
// table, as they do through the normal equations.
TEST_F(ScatteredFit, DecompositionStaysALeastSquaresFitOnManyClusteredPoints) {
    struct Case {
        short p, q;
        int count;
        double ku, kv;
        unsigned seed;
    } cases[] = {{3, 2, 400, 1.0, 1.0, 3},   {3, 2, 6000, 6.0, 0.2, 5},
                 {2, 2, 3000, 4.0, 0.25, 9}, {3, 3, 8000, 6.0, 0.2, 11},
                 {1, 2, 2000, 3.0, 0.3, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << "," << c.q << " count " << c.count);
        Space s;
        s.p = c.p;
        s.q = c.q;
        // Only the interior knots are set here; the loops below add p + 1 (or q + 1) zeros in
        // front and as many ones behind. For p = 3 that makes 2 + 8 = 10 knots and n = 10 - 3 - 2
        // = 5; for p = 1 it makes 6 knots and n = 3.
        s.U = {0.3, 0.55};
        s.V = {0.4};
        for (int e = 0; e <= c.p; ++e) s.U.insert(s.U.begin(), 0.0), s.U.push_back(1.0);
        for (int e = 0; e <= c.q; ++e) s.V.insert(s.V.begin(), 0.0), s.V.push_back(1.0);
        s.n = static_cast<long>(s.U.size()) - c.p - 2;
        s.m = static_cast<long>(s.V.size()) - c.q - 2;
        kwtest::TestSurface S = space_surface(s);
        Data d = sample(S.get(), c.count, 0.0, c.seed);
        // The first four samples are corners with parameters 0 and 1, which powers leave alone.
        // For the others ku = 6 pulls u towards 0 (0.5 becomes about 0.016) and kv = 0.2 pushes v
        // towards 1 (0.5 becomes about 0.87). Few points are then left for some knot spans: v
        // falls below 0.4 only for a drawn value under 0.4^5, about 1 in 100.
        for (size_t k = 4; k < d.u.size(); ++k) {
            d.u[k] = std::pow(d.u[k], c.ku);
            d.v[k] = std::pow(d.v[k], c.kv);
            // The point has to be evaluated again at the moved parameters, otherwise the data
            // would no longer lie on the surface and the exact comparison would fail.
            d.Q[k] = surface_point(S.get(), d.u[k], d.v[k]);
        }
        for (short method : {KW_LSQ_SVD, KW_LSQ_NORMAL}) {
            SCOPED_TRACE(method);
            Fit f(s, d);
            f.method = method;
            Surface R;
            U_inisur(&R);
            ASSERT_EQ(f.run(&R, &stack), 0);
            expect_net_near(&R, S.get(), 1e-8);
            // The largest distance at every seventh sample is held to a tighter bound than the
            // net, since a control point with few samples in its support can drift more than the
            // surface does where the data lie.
            double worst = 0.0;
            for (size_t k = 0; k < d.u.size(); k += 7)
                worst = std::fmax(worst, kwtest::norm3(sub(surface_point(&R, d.u[k], d.v[k]), d.Q[k])));
            EXPECT_LT(worst, 1e-10);
        }
    }
}

TEST_F(ScatteredFit, WeightsActAsRepeatedPointsAndLeaveOutPoints) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    // The bump is essential: with points exactly on a surface of the space, weights would not
    // change the result and the test could not tell a used weight from an ignored one.
    Fit base(s, sample(S.get(), 60, 0.2));
    Surface plain;
    U_inisur(&plain);
    ASSERT_EQ(base.run(&plain, &stack), 0);

    // point 9 four times, weights 1 elsewhere
    Fit copies = base;
    // Three copies plus the point already there make four. A weight multiplies the squared
    // distance, so four equal terms r^2 and one term 4 r^2 give the same sum to minimise.
    for (int k = 0; k < 3; ++k) {
        copies.d.Q.push_back(base.d.Q[9]);
        copies.d.u.push_back(base.d.u[9]);
        copies.d.v.push_back(base.d.v[9]);
    }
    Fit weighted = base;
    weighted.W.assign(base.d.Q.size(), 1.0);
    weighted.W[9] = 4.0;
    expect_same_fit(copies, weighted, &stack, 1e-10);

    // weights 0 and -1, and points outside the knot ranges, add no row
    Fit extra = base;
    extra.W.assign(base.d.Q.size(), 1.0);
    // Each entry is u, v and weight. The first two lie inside the knot ranges and are dropped for
    // their weight alone; the last two have weight 1 and are dropped for u = 1.5 and v = -0.1
    // alone.
    const double outside[4][3] = {{0.5, 0.5, 0.0}, {0.2, 0.7, -1.0}, {1.5, 0.5, 1.0}, {0.5, -0.1, 1.0}};
    for (const auto &o : outside) {
        // The point lies far from the surface, so if it were counted the net would visibly move.
        extra.d.Q.push_back(Point{9, 9, 9});
        extra.d.u.push_back(o[0]);
        extra.d.v.push_back(o[1]);
        extra.W.push_back(o[2]);
    }
    // The caller's solver is chosen because its log shows the number of rows: 64 points go in, but
    // R must be 59, the last index of the 60 points that count.
    extra.choice = 2;
    Surface c;
    U_inisur(&c);
    ASSERT_EQ(extra.run(&c, &stack), 0);
    EXPECT_EQ(solver_log.R, base.d.N());
    expect_net_near(&c, &plain, 1e-9);
}

TEST_F(ScatteredFit, RowCountAndOptionCodes) {
    // bilinear 2 x 2: R = K is refused, one more row accepted
    Space bi;
    bi.n = bi.m = 1;
    bi.p = bi.q = 1;
    bi.U = bi.V = {0, 0, 1, 1};
    kwtest::TestSurface S = space_surface(bi);
    // Four corners give R = 3, equal to K = 3 for a 2 x 2 net. Five points give R = 4, the
    // smallest accepted system, as R must exceed K.
    Fit square(bi, sample(S.get(), 4));
    Fit five(bi, sample(S.get(), 5));
    Surface R;
    U_inisur(&R);
    ASSERT_EQ(five.run(&R, &stack), 0);
    expect_net_near(&R, S.get(), 1e-12);

    Space s;
    kwtest::TestSurface T = space_surface(s);
    const Fit f(s, sample(T.get(), 40));
    // Each case works on its own copy of f, made when the case runs, so changes do not carry over
    // from one case to the next. f and stack are captured by reference and must outlive the case
    // table.
    auto with = [&](std::function<void(Fit &)> change) {
        return [&, change](Surface *out) {
            Fit g = f;
            change(g);
            return g.run(out, &stack);
        };
    };
    // The curve counts as rational because its points carry a weight at all, even though each
    // weight is 1.
    kwtest::TestCurve rational(std::vector<ControlPoint>(6, kwtest::weighted_point(0, 0, 0, 1)), 3,
                               kwtest::clamped_uniform_knots(5, 3));
    kwtest::TestCurve along_u(std::vector<ControlPoint>(6, kwtest::plain_point(0, 0, 0)), 3, s.U);
    // This curve and the ones below each break one rule for a u curve of the 6-point cubic space:
    // 4 points against the 6 of the opposite edge, 7 points where the net has 6, degree 4 above p
    // = 3, and an interior knot 0.6 where U has 0.55.
    kwtest::TestCurve shorter(std::vector<ControlPoint>(4, kwtest::plain_point(0, 0, 0)), 3,
                              kwtest::clamped_uniform_knots(3, 3));
    kwtest::TestCurve longer(std::vector<ControlPoint>(7, kwtest::plain_point(0, 0, 0)), 3,
                             kwtest::clamped_uniform_knots(6, 3));
    kwtest::TestCurve quartic(std::vector<ControlPoint>(6, kwtest::plain_point(0, 0, 0)), 4,
                              kwtest::clamped_uniform_knots(5, 4));
    kwtest::TestCurve off_knots(std::vector<ControlPoint>(6, kwtest::plain_point(0, 0, 0)), 3,
                                {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
    kwtest::TestCurve along_v(std::vector<ControlPoint>(4, kwtest::plain_point(0, 0, 0)), 2, s.V);
    // The curve cases share these two arrays, so an array holds what a case needs only while that
    // case runs.
    static SurfaceBoundaryCurves bc, dc;
    using Entries = std::vector<std::pair<int, Curve *>>;
    // Builds the change for a case from pairs of edge number and curve. The edges are 0 for v-min,
    // 1 for u-max, 2 for v-max and 3 for u-min.
    auto curves = [&](Entries b, Entries d) {
        return [&, b, d](Fit &g) {
            // Clearing all slots first removes the curves left by an earlier case. DC stays null
            // when no derivative curve is listed, so that such a case tests the boundary curves
            // only.
            for (int e = 0; e < 4; ++e) bc[e] = dc[e] = nullptr;
            for (auto &x : b) bc[x.first] = x.second;
            for (auto &x : d) dc[x.first] = x.second;
            g.BC = &bc;
            g.DC = d.size() ? &dc : nullptr;
        };
    };
    // The expected codes fall into three groups: 14 for sizes and curves that do not fit together,
    // 3 for degrees below 1, and 13 for unknown options or a failing solver. The sizes sit just
    // past the limits: 23 points for 24 control points, and p = 6 with n = 5.
    const std::vector<kwgrid::SurfaceCase> cases = {
        {"R = K", [&](Surface *o) { Fit g = square; return g.run(o, &stack); }, 14, "N_FITSR1", false},
        {"n < 1", with([](Fit &g) { g.s.n = 0; }), 14, "N_FITSR1", true},
        {"fewer points than control points", with([](Fit &g) { g.d.Q.resize(23); }), 14, "N_FITSR1", true},
        {"n < p", with([](Fit &g) { g.s.p = 6; }), 14, "N_FITSR1", true},
        {"implicit svd", with([](Fit &g) { g.storage = 2, g.method = 1; }), 14, "N_FITSR1", true},
        {"DC without BC", with([](Fit &g) { g.DC = &dc; }), 14, "N_FITSR1", true},
        {"p = 0", with([](Fit &g) { g.s.p = 0; }), 3, "N_FITSR1", true},
        {"p = -1", with([](Fit &g) { g.s.p = -1; }), 3, "N_FITSR1", true},
        {"q = -1", with([](Fit &g) { g.s.q = -1; }), 3, "N_FITSR1", true},
        {"storage 3", with([](Fit &g) { g.storage = 3; }), 13, "N_FITSR1", true},
        {"method 3", with([](Fit &g) { g.method = 3; }), 13, "N_FITSR1", true},
        {"solver fails", with([](Fit &g) { g.choice = 2, solver_log.fail = true; }), 13, "N_FITSR1", false},
        {"rational curve", with(curves({{0, rational.get()}}, {})), 14, "N_FITSR1", true},
        {"degree above p", with(curves({{0, quartic.get()}}, {})), 14, "N_FITSR1", true},
        {"more control points", with(curves({{0, longer.get()}}, {})), 14, "N_FITSR1", true},
        {"counts differ", with(curves({{0, along_u.get()}, {2, shorter.get()}}, {})), 14, "N_FITSR1", true},
        {"knots not in U", with(curves({{0, off_knots.get()}}, {})), 14, "N_FITSR1", true},
        {"derivative without boundary",
         with(curves({{2, along_u.get()}}, {{0, along_u.get()}})), 14, "N_FITSR1", true},
        {"derivative without cross knots",
         with([&](Fit &g) { curves({{0, along_u.get()}}, {{0, along_u.get()}})(g), g.knots = false; }),
         14, "N_FITSR1", true},
        {"every point fixed",
         with([&](Fit &g) {
             // With n = 3 the net has rows 0 to 3. The two boundary curves fix rows 0 and 3, the
             // two derivative curves fix rows 1 and 2, and no unknown is left to solve for.
             curves({{1, along_v.get()}, {3, along_v.get()}}, {{1, along_v.get()}, {3, along_v.get()}})(g);
             g.s.n = 3;
             g.s.U = kwtest::clamped_uniform_knots(3, 3);
         }),
         14, "N_FITSR1", false},
    };
    kwgrid::expect_surface_codes(cases);
}

// ---- boundary and derivative curves ------------------------------------

// The curve of a net column j (along u) or row i (along v) of a surface.
kwtest::TestCurve column_curve(const Surface *S, long j) {
    // The knots are clamped, so columns 0 and m give curves that lie on the surface along v = 0
    // and v = 1. An inner column is only a control polygon line with the same degree and knots,
    // used here to form differences.
    std::vector<ControlPoint> P;
    for (long i = 0; i <= S->net->n; ++i) P.push_back(S->net->Pw[i][j]);
    return kwtest::TestCurve(P, S->p, kwfit::knots_of(S->uknt));
}
kwtest::TestCurve row_curve(const Surface *S, long i) {
    std::vector<ControlPoint> P(S->net->Pw[i], S->net->Pw[i] + S->net->m + 1);
    return kwtest::TestCurve(P, S->q, kwfit::knots_of(S->vknt));
}
// The control points of a curve scaled differences of two others: s (b - a).
kwtest::TestCurve difference_curve(kwtest::TestCurve &a, kwtest::TestCurve &b, double s) {
    std::vector<ControlPoint> P;
    for (std::size_t k = 0; k < a.points().size(); ++k) {
        // a and b must have the same number of points, degree and knots; the result takes the
        // degree and knots of a.
        const ControlPoint &x = a.points()[k], &y = b.points()[k];
        P.push_back(kwtest::plain_point(s * (y.wx - x.wx), s * (y.wy - x.wy), s * (y.wz - x.wz)));
    }
    return kwtest::TestCurve(P, a.get()->p, a.knot_values());
}

TEST_F(ScatteredFit, BoundaryAndDerivativeCurvesAreTraced) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    kwtest::TestCurve c0 = column_curve(S.get(), 0), c1 = column_curve(S.get(), 1);
    kwtest::TestCurve cm = column_curve(S.get(), s.m);
    kwtest::TestCurve r0 = row_curve(S.get(), 0), rn = row_curve(S.get(), s.n);
    kwtest::TestCurve rn1 = row_curve(S.get(), s.n - 1);
    // S_v along v = 0 and S_u along u = 1 by the end-derivative rule
    kwtest::TestCurve dv0 = difference_curve(c0, c1, s.q / (s.V[s.q + 1] - s.V[s.q]));
    // The factor is the degree over the knot span at that end: 2 / (0.4 - 0) = 5 along v = 0 and 3
    // / (1 - 0.55), about 6.67, along u = 1. The argument order gives last row minus the one
    // before it, so the vector points towards increasing u.
    kwtest::TestCurve du1 = difference_curve(rn1, rn, s.p / (s.U[s.n + 1] - s.U[s.n]));
    // The slots go v-min, u-max, v-max, u-min. All curves come from one surface, so they meet at
    // the corners and the derivatives agree with the boundaries they belong to.
    SurfaceBoundaryCurves bc = {c0.get(), rn.get(), cm.get(), r0.get()};
    SurfaceBoundaryCurves dc = {dv0.get(), du1.get(), nullptr, nullptr};
    for (short storage : {KW_STORAGE_ASSEMBLED, KW_STORAGE_IMPLICIT}) {
        // The data are lifted off the surface, so an exact match along the edges shows that the
        // curves are imposed and not merely approximated.
        Fit f(s, sample(S.get(), 80, 0.3));
        f.BC = &bc;
        f.DC = &dc;
        f.storage = storage;
        f.choice = 2;
        Surface R;
        U_inisur(&R);
        ASSERT_EQ(f.run(&R, &stack), 0);
        // Boundary curves fix rows 0 and 5 and columns 0 and 3; the derivative curves fix column 1
        // next to v = 0 and row 4 next to u = 1. Three free points remain, hence K = 2.
        EXPECT_EQ(solver_log.K, 2);  // rows 1..3 of net column 2
        // The step 0.125 is exact in binary, so t reaches 1.0 and both ends of each curve are
        // tested.
        for (double t = 0; t <= 1.0; t += 0.125) {
            kwtest::expect_point_near(surface_point(&R, t, 0), kwfit::ref_point(c0.get(), t), 1e-12);
            kwtest::expect_point_near(surface_point(&R, t, 1), kwfit::ref_point(cm.get(), t), 1e-12);
            kwtest::expect_point_near(surface_point(&R, 0, t), kwfit::ref_point(r0.get(), t), 1e-12);
            kwtest::expect_point_near(surface_point(&R, 1, t), kwfit::ref_point(rn.get(), t), 1e-12);
            // The last argument selects the direction of the partial: false for the v derivative
            // across the edge v = 0, true for the u derivative across u = 1.
            kwtest::expect_point_near(surface_partial(&R, t, 0, false), kwfit::ref_point(dv0.get(), t), 1e-10);
            kwtest::expect_point_near(surface_partial(&R, 1, t, true), kwfit::ref_point(du1.get(), t), 1e-10);
        }
        // the free points moved towards the lifted data
        EXPECT_GT(std::fabs(R.net->Pw[2][2].wz - S.rows()[2][2].wz), 1e-3);
    }
}

TEST_F(ScatteredFit, ShortAndLowDegreeCurvesAreRaisedAndRefined) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    // u-min: a straight line (degree 1, two points) for degree 2 along v;
    // v-min: a quadratic Bezier along u, over the u range, for degree 3; the
    // u knots come from the data with the curve's range.
    const Point A{0, 0, 0}, B{0.5, 3, 1};
    // Both curves start at A, the corner u = v = 0 they share. To fit the space the line has to be
    // raised from degree 1 to 2 and given the knot 0.4, neither of which may change its points or
    // its parametrisation.
    kwtest::TestCurve line({kwtest::plain_point(A.x, A.y, A.z), kwtest::plain_point(B.x, B.y, B.z)}, 1,
                           {0, 0, 1, 1});
    kwtest::TestCurve bezier({kwtest::plain_point(A.x, A.y, A.z), kwtest::plain_point(2, -0.5, 0.4),
                              kwtest::plain_point(5, 0.2, -0.3)},
                             2, {0, 0, 0, 1, 1, 1});
    SurfaceBoundaryCurves bc = {bezier.get(), nullptr, nullptr, line.get()};
    Data d = sample(S.get(), 90, 0.1);
    // points beyond the u range of the curve add no row
    for (int k = 0; k < 3; ++k) {
        d.Q.push_back(Point{7, 7, 7});
        // The u values 1.2, 1.3 and 1.4 lie beyond the curve's end at 1. Had the u knots been
        // placed over the range of the data, the last knot would not be 1 as checked below.
        d.u.push_back(1.2 + 0.1 * k);
        d.v.push_back(0.5);
    }
    // the v knots are given, the u knots placed
    Surface R;
    U_inisur(&R);
    // Called directly because Fit passes either both knot arrays or neither, while here only the v
    // knots are given.
    ASSERT_EQ(N_fitsr1(d.Q.data(), nullptr, d.u.data(), d.v.data(), d.N(), &bc, nullptr, s.n, s.m, s.p,
                       s.q, nullptr, s.V.data(), KW_STORAGE_IMPLICIT, KW_LSQ_NORMAL, 2, test_solver,
                       &R, &stack),
              0);
    // 90 samples remain of 93. Control points fixed by curves lower the number of unknowns, not
    // the number of rows, so samples on the fixed edges are still counted.
    EXPECT_EQ(solver_log.R, 89);
    EXPECT_EQ(R.uknt->U[0], 0.0);
    EXPECT_EQ(R.uknt->U[R.uknt->m], 1.0);
    for (double t = 0; t <= 1.0; t += 0.0625) {
        // The line keeps its linear parametrisation, so the surface at (0, t) must equal the
        // interpolation between A and B at the same t.
        kwtest::expect_point_near(surface_point(&R, 0, t), kwtest::lerp(A, B, t), 1e-12);
        kwtest::expect_point_near(surface_point(&R, t, 0), kwfit::ref_point(bezier.get(), t), 1e-12);
    }
    // the caller's curves are unchanged
    EXPECT_EQ(line.get()->pol->n, 1);
    EXPECT_EQ(bezier.get()->p, 2);
    EXPECT_EQ(bezier.get()->pol->n, 2);
}

// ---- the accessors outside a fit ---------------------------------------

TEST_F(ScatteredFit, AccessorsRefuseRequestsAfterAFit) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    Data d = sample(S.get(), 40);
    auto refused = [](short (*acc)(long, long, double *), const char *name) {
        // The buffer has room for a whole row of 24 or a whole column of 40 entries, so a request
        // granted by mistake fails the check without writing past the end.
        double e[64] = {0};
        const long requests[3][2] = {{0, 0}, {0, -1}, {-1, 0}};
        for (const auto &r : requests) {
            // The error is cleared before each request, so that the code 7 found afterwards stems
            // from this request and not from the fit or the previous one.
            E_clrerr();
            EXPECT_EQ(acc(r[0], r[1], e), 1);
            expect_error(7, name);
        }
    };
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "after success" : "after failure");
        Surface R1, R2;
        U_inisur(&R1);
        U_inisur(&R2);
        // The two fits are made to fail differently: the first by offering 11 points for 24
        // control points, the second by degree 0.
        const long N = succeed ? d.N() : 10;  // fewer points than control points
        const short p = succeed ? s.p : 0;
        EXPECT_EQ(N_fitsr1(d.Q.data(), nullptr, d.u.data(), d.v.data(), N, nullptr, nullptr, s.n, s.m,
                           s.p, s.q, s.U.data(), s.V.data(), KW_STORAGE_IMPLICIT, KW_LSQ_NORMAL, 1,
                           nullptr, &R1, &stack),
                  succeed ? 0 : 1);
        refused(L_fetcha, "N_FITSR1");
        // A last index of -1 with null arrays stands for no derivative data in either direction.
        EXPECT_EQ(N_fitsr2(d.Q.data(), nullptr, d.u.data(), d.v.data(), d.N(), nullptr, nullptr, -1,
                           nullptr, nullptr, nullptr, -1, nullptr, s.n, s.m, p, s.q, s.U.data(),
                           s.V.data(), &R2, &stack),
                  succeed ? 0 : 1);
        refused(L_fetcha2, "N_FITSR2");
    }
    // failed fits that reached the solve
    solver_log = SolverLog{};
    // Here the failure comes from the solver, when the matrix was already available to the
    // accessor, so the fit has to withdraw it on the error path too.
    solver_log.fail = true;
    Surface R3;
    U_inisur(&R3);
    EXPECT_EQ(N_fitsr1(d.Q.data(), nullptr, d.u.data(), d.v.data(), d.N(), nullptr, nullptr, s.n, s.m,
                       s.p, s.q, s.U.data(), s.V.data(), KW_STORAGE_IMPLICIT, 0, 2, test_solver, &R3,
                       &stack),
              1);
    refused(L_fetcha, "N_FITSR1");
    // the plane parametrisation's area function after a failed search
    std::vector<Point> same(5, Point{1, 2, 3});
    std::vector<double> u(5), v(5);
    EXPECT_EQ(N_fitrp1(same.data(), 4, 2, 0, 1, 0, 1, u.data(), v.data(), ZERO, ZERO, ZERO, ZERO), 1);
    EXPECT_EQ(L_frp1_1(10.0), -1.0);
}

// ---- derivative data ---------------------------------------------------

struct DerivativeFit {
    DerivativeFit(Space s_, Data d_) : s(std::move(s_)), d(std::move(d_)) {}
    Space s;
    Data d;
    // Du[k] belongs to the data point with index iu[k], and likewise for Dv and iv. The weights Wu
    // and Wv are either empty or as long as their derivative lists.
    std::vector<Point> Du, Dv;
    std::vector<double> Wu, Wv;
    std::vector<long> iu, iv;
    bool knots = true;

    short run(Surface *out, AllocationStack *stack) {
        // An empty list becomes a null pointer with last index 0 - 1 = -1, the form that means no
        // derivatives. The weights of the points are always null in this helper.
        return N_fitsr2(d.Q.data(), nullptr, d.u.data(), d.v.data(), d.N(), Du.empty() ? nullptr : Du.data(),
                        Wu.empty() ? nullptr : Wu.data(), static_cast<long>(Du.size()) - 1, iu.data(),
                        Dv.empty() ? nullptr : Dv.data(), Wv.empty() ? nullptr : Wv.data(),
                        static_cast<long>(Dv.size()) - 1, iv.data(), s.n, s.m, s.p, s.q,
                        knots ? s.U.data() : nullptr, knots ? s.V.data() : nullptr, out, stack);
    }
    // The derivative is taken from S at the parameters of data point t, so that point must be in d
    // already. The same t may be added more than once.
    void add_u(Surface *S, long t) {
        Du.push_back(surface_partial(S, d.u[t], d.v[t], true));
        iu.push_back(t);
    }
    void add_v(Surface *S, long t) {
        Dv.push_back(surface_partial(S, d.u[t], d.v[t], false));
        iv.push_back(t);
    }
};

// Greville-like parameters of the space in each direction: the tensor grid
// of them determines the surface from its points.
std::vector<double> averages(const std::vector<double> &U, short p, long n) {
    // Parameter i is the mean of the knots U[i + 1] to U[i + p]. For U and p = 3 this gives 0,
    // 0.1, 0.283, 0.617, 0.85 and 1; for V and q = 2 it gives 0, 0.2, 0.7 and 1. That is one
    // distinct parameter per control point in each direction.
    std::vector<double> t;
    for (long i = 0; i <= n; ++i) {
        double a = 0;
        for (short k = 1; k <= p; ++k) a += U[i + k];
        t.push_back(a / p);
    }
    return t;
}

TEST_F(ScatteredFit, DerivativeDataFit) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    // without derivatives: the point fit with implicit storage
    {
        Fit f(s, sample(S.get(), 70, 0.25));
        // With the knots left out both functions place them, so expect_same_fit also compares the
        // knot placement of the two.
        f.knots = false;
        f.storage = KW_STORAGE_IMPLICIT;
        DerivativeFit g(s, f.d);
        g.knots = false;
        expect_same_fit(f, g, &stack, 1e-12);
    }
    // points and exact partials of the surface reproduce it; a point may
    // carry both derivatives
    {
        DerivativeFit g(s, sample(S.get(), 40));
        // Point 8 carries two u derivatives and a v derivative. The unequal weights in Wu cannot
        // shift the result, because points and partials all stem from the same surface and leave
        // no residual.
        for (long t : {3L, 8L, 8L, 20L}) g.add_u(S.get(), t);
        for (long t : {8L, 11L}) g.add_v(S.get(), t);
        g.Wu = {1.0, 4.0, 0.5, 2.0};
        Surface R;
        U_inisur(&R);
        ASSERT_EQ(g.run(&R, &stack), 0);
        expect_net_near(&R, S.get(), 1e-9);
    }
    // derivative rows count toward R > K: exactly as many points as
    // control points, on the tensor grid of averages
    DerivativeFit grid(s, Data{});
    // The grid has 6 x 4 = 24 points, exactly as many as there are unknowns. That leaves R = K =
    // 23, which is refused unless a derivative adds a row.
    for (double u : averages(s.U, s.p, s.n))
        for (double v : averages(s.V, s.q, s.m)) {
            grid.d.Q.push_back(surface_point(S.get(), u, v));
            grid.d.u.push_back(u);
            grid.d.v.push_back(v);
        }
    ASSERT_EQ(grid.d.N(), 23);
    Surface R;
    U_inisur(&R);
    {
        DerivativeFit g = grid;
        // One derivative makes 25 rows, so R = 24 exceeds K = 23 and the fit is accepted.
        g.add_v(S.get(), 5);
        ASSERT_EQ(g.run(&R, &stack), 0);
        expect_net_near(&R, S.get(), 1e-9);
    }
    auto with = [&](std::function<void(DerivativeFit &)> change) {
        return [&, change](Surface *out) {
            DerivativeFit g = grid;
            change(g);
            return g.run(out, &stack);
        };
    };
    // The first two cases leave R = K, since a derivative of weight 0 adds no row. The others go
    // just past a limit: index 24 when the last point is 23, q = 4 with m = 3, and a first knot of
    // -0.1 that breaks the run of p + 1 equal knots at the start.
    const std::vector<kwgrid::SurfaceCase> cases = {
        {"no derivative: R = K", with([](DerivativeFit &) {}), 14, "N_FITSR2", false},
        {"derivative of weight 0", with([&](DerivativeFit &g) { g.add_u(S.get(), 2), g.Wu = {0.0}; }), 14,
         "N_FITSR2", false},
        {"iu = N + 1", with([&](DerivativeFit &g) { g.add_u(S.get(), 2), g.iu[0] = 24; }), 14, "N_FITSR2", true},
        {"iv = -1", with([&](DerivativeFit &g) { g.add_v(S.get(), 2), g.iv[0] = -1; }), 14, "N_FITSR2", true},
        {"m < q", with([](DerivativeFit &g) { g.s.q = 4; }), 14, "N_FITSR2", true},
        {"p = 0", with([](DerivativeFit &g) { g.s.p = 0; }), 3, "N_FITSR2", true},
        {"unclamped U", with([](DerivativeFit &g) { g.s.U[0] = -0.1; }), 4, "N_FITSR2", true},
    };
    kwgrid::expect_surface_codes(cases);
}

// ---- exhausted heap ----------------------------------------------------

TEST_F(ScatteredFit, HeapFailure) {
    Space s;
    kwtest::TestSurface S = space_surface(s);
    kwtest::TestCurve line({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0.5, 3, 1)}, 1, {0, 0, 1, 1});
    SurfaceBoundaryCurves bc = {nullptr, nullptr, nullptr, line.get()};
    Fit svd(s, sample(S.get(), 40, 0.1));
    // Leaving the knots out makes the knot placement run as well, so its allocations are exercised
    // too.
    svd.knots = false;
    svd.method = KW_LSQ_SVD;
    // The copy keeps the data and the missing knots, and adds a line that has to be raised to
    // degree 2. The method must change along with the storage, because implicit storage is refused
    // with the decomposition.
    Fit curves = svd;
    curves.BC = &bc;
    curves.method = KW_LSQ_NORMAL;
    curves.storage = KW_STORAGE_IMPLICIT;
    for (Fit *f : {&svd, &curves}) {
        kwfit::expect_heap_failures([&](AllocationStack *st) {
            // The surface is created inside the callback, so each attempt starts from an empty one
            // whatever the attempt before it did.
            Surface R;
            U_inisur(&R);
            return f->run(&R, st);
        });
    }
    DerivativeFit g(s, sample(S.get(), 40, 0.1));
    g.knots = false;
    // One derivative in each direction, so that the fit also has to handle both derivative lists
    // when memory runs out.
    g.add_u(S.get(), 5);
    g.add_v(S.get(), 6);
    kwfit::expect_heap_failures([&](AllocationStack *st) {
        Surface R;
        U_inisur(&R);
        return g.run(&R, st);
    });
}

}  // namespace
