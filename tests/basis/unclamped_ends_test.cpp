// Evaluation at the two ends of the domain [U[p], U[m-p]] of unclamped
// curves, surfaces and basis functions: every evaluator gives the B-spline's
// own value there (from the right at U[p], from the left at U[m-p]), points
// and derivatives, polynomial and rational, checked against sums over all
// basis functions from the recursive definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "basis/spline_reference.h"
#include "support/curves.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestFunction;
using kwtest::TestKnots;
using kwtest::TestSurface;
using kwtest::weighted_point;

// How the knots sit at the two domain ends.
enum class Ends {
    uniform,       // equally spaced, no end knot repeated
    scattered,     // random spacing, no end knot repeated
    clamped_start, // p+1 equal knots at the start, unclamped at the end
    double_knots,  // a double knot at U[p] and at U[m-p], none repeated p+1 times
};

// One set of test parameters. The number of the Ends value also goes into the random seeds, so
// reordering the enumerators changes the test data.
struct EndCase {
    int p;
    bool rational;
    Ends ends;
};

// The knots of n+1 control points of degree p with the given ends.
std::vector<double> knots_for(Ends ends, int p, long n, std::mt19937 &rng) {
    const long m = n + p + 1;
    std::uniform_real_distribution<double> gap(0.3, 1.7);
    std::vector<double> U(static_cast<size_t>(m + 1));
    U[0] = -0.4;
    for (long e = 1; e <= m; ++e) U[e] = U[e - 1] + (ends == Ends::uniform ? 0.5 : gap(rng));
    // Pulls the first knots onto U[p], which itself stays, so the domain starts at the same value
    // as before.
    if (ends == Ends::clamped_start)
        for (long e = 0; e <= p; ++e) U[e] = U[p];
    // The doubled knots are taken from inside the domain, so its first span [U[p], U[p+1]] and its
    // last one become empty. An evaluator has to step over them to find a span with length.
    if (ends == Ends::double_knots) {
        U[p + 1] = U[p];
        U[m - p - 1] = U[m - p];
    }
    return U;
}

// Weights between 0.4 and 2.5 keep the denominator of a rational point in that same range on the
// domain, where the basis functions are nonnegative and sum to 1, so no division comes near zero.
std::vector<ControlPoint> points_for(long n, bool rational, std::mt19937 &rng) {
    std::uniform_real_distribution<double> c(-3.0, 3.0);
    std::uniform_real_distribution<double> w(0.4, 2.5);
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double x = c(rng), y = c(rng), z = c(rng);
        P.push_back(rational ? weighted_point(x, y, z, w(rng)) : plain_point(x, y, z));
    }
    return P;
}

// Homogeneous derivatives of orders 0..k of sum N_i P_i at u, each basis
// derivative by the recursion (the side is the one that looks into the
// domain at its ends).
std::vector<ControlPoint> reference_homogeneous(const std::vector<ControlPoint> &P, int p,
                                                const std::vector<double> &U, double u,
                                                short side, int k) {
    const short s = kwref::effective_side(U, p, u, side);
    const bool rational = P[0].w != KW_ABSENT_W;
    std::vector<ControlPoint> A(static_cast<size_t>(k + 1), ControlPoint{0, 0, 0, 0});
    for (int r = 0; r <= k; ++r)
        for (long i = 0; i < static_cast<long>(P.size()); ++i) {
            const double N = kwref::basis_derivative(U, i, p, u, r, s);
            A[r].wx += N * P[i].wx;
            A[r].wy += N * P[i].wy;
            A[r].wz += N * P[i].wz;
            // With weight 1 for a polynomial curve, A[0].w is 1 and the higher orders of w are 0,
            // so the quotient rule in euclidean_from returns the plain derivatives.
            A[r].w += N * (rational ? P[i].w : 1.0);
        }
    return A;
}

// The Euclidean derivatives from the homogeneous ones by the quotient rule:
// C(r) = (A(r) - sum over i = 1..r of C(r, i) w(i) C(r-i)) / w.
std::vector<Point> euclidean_from(const std::vector<ControlPoint> &A) {
    const int k = static_cast<int>(A.size()) - 1;
    std::vector<Point> C(A.size());
    // Orders run upwards because C[r] is built from the finished C[0..r-1]. For r = 0 the inner
    // loop is skipped, which leaves the projected point A(0) / w.
    for (int r = 0; r <= k; ++r) {
        double x = A[r].wx, y = A[r].wy, z = A[r].wz;
        double binom = 1.0;
        for (int i = 1; i <= r; ++i) {
            // Steps from C(r, i - 1) to C(r, i). For r = 3 this gives 3, then 3 * 2 / 2 = 3, then
            // 3 * 1 / 3 = 1; multiplying first keeps the values whole.
            binom = binom * (r - i + 1) / i;
            x -= binom * A[i].w * C[r - i].x;
            y -= binom * A[i].w * C[r - i].y;
            z -= binom * A[i].w * C[r - i].z;
        }
        C[r] = Point{x / A[0].w, y / A[0].w, z / A[0].w};
    }
    return C;
}

// The tolerance is absolute near zero and relative for large values: with scale 1, want = 0 allows
// 1e-10 and want = 999 allows 1e-7.
void expect_close(double got, double want, double scale, const char *what) {
    EXPECT_NEAR(got, want, 1e-10 * (scale + std::fabs(want))) << what;
}

void expect_point_close(const Point &got, const Point &want, double scale, const char *what) {
    expect_close(got.x, want.x, scale, what);
    expect_close(got.y, want.y, scale, what);
    expect_close(got.z, want.z, scale, what);
}

class UnclampedEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(UnclampedEnds, CurvePointsAndDerivativesAtBothEnds) {
    const EndCase c = GetParam();
    // The seed is made from the parameters, so each case gets its own numbers and a failing one
    // can be repeated with the same data in the same build.
    std::mt19937 rng(1000u + 17u * static_cast<unsigned>(c.p) +
                     (c.rational ? 7u : 0u) + 101u * static_cast<unsigned>(c.ends));
    const long n = c.p + 4;
    TestCurve curve(points_for(n, c.rational, rng), static_cast<short>(c.p),
                    knots_for(c.ends, c.p, n, rng));
    const std::vector<double> &U = curve.knot_values();
    const long m = static_cast<long>(U.size()) - 1;
    // Goes one order beyond the degree, up to 5. The homogeneous derivatives of order p + 1 are
    // zero, while a rational curve can still have nonzero ones through the quotient rule.
    const int k = std::min(c.p + 1, 5);
    for (double u : {U[c.p], U[m - c.p]}) {
        // Both sides must give the same result here: reference_homogeneous turns the side into the
        // domain at its ends, so a request that looks outwards has to be answered from inside.
        for (short side : {KW_SIDE_RIGHT, KW_SIDE_LEFT}) {
            SCOPED_TRACE(::testing::Message() << "p " << c.p << " u " << u << " side " << side);
            const auto A = reference_homogeneous(curve.points(), c.p, U, u, side, k);
            const auto C = euclidean_from(A);
            Point point{};
            ASSERT_EQ(N_curevn(curve.get(), u, side, &point), 0);
            expect_point_close(point, C[0], 1.0, "N_curevn");
            std::vector<Point> D(static_cast<size_t>(k + 1));
            ASSERT_EQ(N_curder(curve.get(), u, side, k, D.data()), 0);
            for (int r = 0; r <= k; ++r) expect_point_close(D[r], C[r], 1.0, "N_curder");
            ControlPoint H{};
            ASSERT_EQ(N_curevr(curve.get(), u, side, &H), 0);
            expect_close(H.wx, A[0].wx, 1.0, "N_curevr");
            expect_close(H.wy, A[0].wy, 1.0, "N_curevr");
            expect_close(H.wz, A[0].wz, 1.0, "N_curevr");
            if (c.rational) expect_close(H.w, A[0].w, 1.0, "N_curevr weight");
            std::vector<ControlPoint> HD(static_cast<size_t>(k + 1));
            ASSERT_EQ(N_currdr(curve.get(), u, side, k, HD.data()), 0);
            for (int r = 0; r <= k; ++r) {
                expect_close(HD[r].wx, A[r].wx, 1.0, "N_currdr");
                expect_close(HD[r].wz, A[r].wz, 1.0, "N_currdr");
                if (c.rational) expect_close(HD[r].w, A[r].w, 1.0, "N_currdr weight");
            }
            // Each rational basis function: w_i N_i / W.
            const short es = kwref::effective_side(U, c.p, u, side);
            for (long i = 0; i <= n; ++i) {
                // With positive weights the result cannot be negative on the domain, so a -1 left
                // in place would show that nothing was written.
                double R = -1.0;
                ASSERT_EQ(N_kntcbf(curve.get(), i, u, side, &R), 0);
                const double w = c.rational ? curve.points()[i].w : 1.0;
                expect_close(R, w * kwref::basis(U, i, c.p, u, es) / A[0].w, 1.0, "N_kntcbf");
            }
        }
        // At the ends no side is consulted by the point evaluator.
        Point any{};
        ASSERT_EQ(N_curevn(curve.get(), u, 3, &any), 0);
        // The reference asks for the right side, which effective_side turns to the left at U[m -
        // p], so one expression serves both ends.
        expect_point_close(any, euclidean_from(reference_homogeneous(curve.points(), c.p, U, u,
                                                                     KW_SIDE_RIGHT, 0))[0],
                           1.0, "N_curevn side 3");
    }
}

class UnclampedBasisEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(UnclampedBasisEnds, RowsAndSingleFunctionsAtBothEnds) {
    const EndCase c = GetParam();
    std::mt19937 rng(2000u + 13u * static_cast<unsigned>(c.p) + 101u * static_cast<unsigned>(c.ends));
    const long n = c.p + 4;
    TestKnots knots(knots_for(c.ends, c.p, n, rng));
    const std::vector<double> &U = knots.values();
    const long m = static_cast<long>(U.size()) - 1;
    const short p = static_cast<short>(c.p);
    const int k = std::min(c.p + 1, 5);
    // The reference value of function i, order r, at u from inside the domain.
    auto ref = [&](long i, double u, int r) {
        // The requested side is fixed at 1 and turned at the right end of the domain, so the
        // expected value does not depend on the side under test.
        return kwref::basis_derivative(U, i, p, u, r, kwref::effective_side(U, p, u, 1));
    };
    // Lists through both ends for the many-parameter routines.
    std::vector<double> list{U[p], 0.5 * (U[p] + U[m - p]), U[m - p]};
    for (short side : {KW_SIDE_RIGHT, KW_SIDE_LEFT}) {
        for (double u : {U[p], U[m - p]}) {
            SCOPED_TRACE(::testing::Message() << "p " << p << " u " << u << " side " << side);
            double N[29];
            long s = 0;
            ASSERT_EQ(N_kntalb(knots.get(), p, u, side, N, &s), 0);
            // The span has to lie in the domain and have length. With double knots, p = 2, n = 6
            // and m = 9, U[2] = U[3] moves the span at the start to s = 3, and U[6] = U[7] moves
            // the one at the end to s = 5.
            ASSERT_GE(s, p);
            ASSERT_LE(s, m - p - 1);
            EXPECT_LT(U[s], U[s + 1]) << "an empty span";
            // N holds the p + 1 functions that can be nonzero on span s, entry j being function s
            // - p + j. For s = 3 and p = 2 these are functions 1, 2 and 3.
            for (int j = 0; j <= p; ++j) expect_close(N[j], ref(s - p + j, u, 0), 1.0, "N_kntalb");
            std::vector<std::vector<double>> rows(static_cast<size_t>(k + 1),
                                                  std::vector<double>(p + 1));
            std::vector<double *> R;
            // The routine takes an array of row pointers. They point into rows, which must not be
            // resized afterwards.
            for (auto &row : rows) R.push_back(row.data());
            ASSERT_EQ(N_kntadb(knots.get(), p, u, side, k, R.data(), &s), 0);
            for (int r = 0; r <= k; ++r)
                for (int j = 0; j <= p; ++j)
                    expect_close(rows[r][j], ref(s - p + j, u, r), 1.0, "N_kntadb");
            for (long i = 0; i <= n; ++i) {
                double value = -1.0;
                ASSERT_EQ(N_kntbas(knots.get(), i, p, u, side, &value), 0);
                expect_close(value, ref(i, u, 0), 1.0, "N_kntbas");
                std::vector<double> d(static_cast<size_t>(k + 1));
                ASSERT_EQ(N_kntbad(knots.get(), i, p, u, side, k, d.data()), 0);
                for (int r = 0; r <= k; ++r) expect_close(d[r], ref(i, u, r), 1.0, "N_kntbad");
            }
        }
        std::vector<std::vector<double>> rows(3, std::vector<double>(p + 1));
        std::vector<double *> R;
        for (auto &row : rows) R.push_back(row.data());
        long spans[3];
        // The 2 is the highest index of list, so three parameters are evaluated. Each gets its own
        // row and its own entry in spans, which the check below uses to match columns with
        // functions.
        ASSERT_EQ(N_kntabu(knots.get(), p, list.data(), 2, side, R.data(), spans), 0);
        for (int a = 0; a < 3; ++a)
            for (int j = 0; j <= p; ++j)
                expect_close(rows[a][j], ref(spans[a] - p + j, list[a], 0), 1.0, "N_kntabu");
    }
}

TEST_P(UnclampedEnds, SurfacesAtEdgesAndCorners) {
    const EndCase c = GetParam();
    std::mt19937 rng(3000u + 19u * static_cast<unsigned>(c.p) + (c.rational ? 5u : 0u) +
                     101u * static_cast<unsigned>(c.ends));
    const int p = c.p;
    // The degrees differ between the directions, (1, 2), (2, 1), (3, 2) and so on, and the point
    // counts with them, so a mix-up of u and v shows.
    const int q = c.p == 1 ? 2 : c.p - 1;
    const long nu = p + 3, nv = q + 3;
    std::vector<double> U = knots_for(c.ends, p, nu, rng);
    // V keeps simple, unclamped ends, so the kind of ends under test acts in u alone.
    std::vector<double> V = knots_for(Ends::scattered, q, nv, rng);
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= nu; ++i) rows.push_back(points_for(nv, c.rational, rng));
    TestSurface surface(rows, static_cast<short>(p), static_cast<short>(q), U, V);
    const long mu = static_cast<long>(U.size()) - 1, mv = static_cast<long>(V.size()) - 1;
    const double u_ends[] = {U[p], U[mu - p]};
    // The midpoint adds a place on each u edge away from the corners: the six pairs are four
    // corners and two edge points.
    const double v_ends[] = {V[q], V[mv - q], 0.5 * (V[q] + V[mv - q])};
    constexpr int kOrders = 2;
    for (double u : u_ends)
        for (double v : v_ends) {
            SCOPED_TRACE(::testing::Message() << "p " << p << " u " << u << " v " << v);
            // The reference: homogeneous partial derivatives, then the quotient
            // rule in both directions.
            const short su = kwref::effective_side(U, p, u, 1);
            const short sv = kwref::effective_side(V, q, v, 1);
            ControlPoint A[kOrders + 1][kOrders + 1] = {};
            // A[a][b] collects the derivative of order a in u and b in v of the homogeneous
            // surface. Summing over the full tensor product keeps any span search out of the
            // reference.
            for (int a = 0; a <= kOrders; ++a)
                for (int b = 0; b <= kOrders; ++b)
                    for (long i = 0; i <= nu; ++i)
                        for (long j = 0; j <= nv; ++j) {
                            const double N = kwref::basis_derivative(U, i, p, u, a, su) *
                                             kwref::basis_derivative(V, j, q, v, b, sv);
                            const ControlPoint &P = rows[i][j];
                            A[a][b].wx += N * P.wx;
                            A[a][b].wy += N * P.wy;
                            A[a][b].wz += N * P.wz;
                            A[a][b].w += N * (c.rational ? P.w : 1.0);
                        }
            Point S[kOrders + 1][kOrders + 1];
            // Row a holds C(a, 0..a). The table stops at order 2 and has to grow together with
            // kOrders.
            const double binom[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
            for (int a = 0; a <= kOrders; ++a)
                for (int b = 0; b <= kOrders; ++b) {
                    double x = A[a][b].wx, y = A[a][b].wy, z = A[a][b].wz;
                    for (int i = 0; i <= a; ++i)
                        for (int j = 0; j <= b; ++j) {
                            // The term i = j = 0 is the unknown S[a][b] times A[0][0].w, so it is
                            // left out and the weight divided out below. For a = b = 1 the loop
                            // takes off w01 S10 + w10 S01 + w11 S00, whose S values are already
                            // computed.
                            if (i == 0 && j == 0) continue;
                            const double f = binom[a][i] * binom[b][j] * A[i][j].w;
                            x -= f * S[a - i][b - j].x;
                            y -= f * S[a - i][b - j].y;
                            z -= f * S[a - i][b - j].z;
                        }
                    S[a][b] = Point{x / A[0][0].w, y / A[0][0].w, z / A[0][0].w};
                }
            for (short side : {KW_SIDE_RIGHT, KW_SIDE_LEFT}) {
                Point point{};
                ASSERT_EQ(N_surevn(surface.get(), u, v, side, side, &point), 0);
                expect_point_close(point, S[0][0], 1.0, "N_surevn");
                Point table[kOrders + 1][kOrders + 1];
                Point *D[kOrders + 1] = {table[0], table[1], table[2]};
                ASSERT_EQ(N_surder(surface.get(), u, v, side, side, 0, kOrders, kOrders, D), 0);
                for (int a = 0; a <= kOrders; ++a)
                    for (int b = 0; b <= kOrders; ++b)
                        expect_point_close(table[a][b], S[a][b], 1.0, "N_surder");
            }
        }
    // A grid through the four corners.
    double us[] = {U[p], 0.5 * (U[p] + U[mu - p]), U[mu - p]};
    double vs[] = {V[q], V[mv - q]};
    Point grid[3][2];
    Point *G[3] = {grid[0], grid[1], grid[2]};
    // The 2 and 1 are highest indices, for a grid of 3 by 2 with the corners in rows 0 and 2. The
    // grid is compared with N_surevn, whose corner values were checked against the reference
    // above.
    ASSERT_EQ(N_surevg(surface.get(), us, vs, 2, 1, KW_SIDE_RIGHT, KW_SIDE_RIGHT, G), 0);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 2; ++b) {
            Point want{};
            ASSERT_EQ(N_surevn(surface.get(), us[a], vs[b], KW_SIDE_RIGHT, KW_SIDE_RIGHT, &want),
                      0);
            expect_point_close(grid[a][b], want, 1.0, "N_surevg");
        }
}

std::vector<EndCase> end_cases() {
    std::vector<EndCase> cases;
    for (int p = 1; p <= 5; ++p)
        for (bool rational : {false, true})
            for (Ends ends : {Ends::uniform, Ends::scattered, Ends::clamped_start,
                              Ends::double_knots}) {
                // For p = 1 a double knot is already p + 1 equal knots, a clamped end, which this
                // kind excludes. The 5 * 2 * 4 = 40 combinations less these 2 leave 38.
                if (ends == Ends::double_knots && p < 2) continue;
                cases.push_back(EndCase{p, rational, ends});
            }
    return cases;
}

std::vector<EndCase> plain_cases() {
    std::vector<EndCase> cases;
    for (const EndCase &c : end_cases())
        if (!c.rational) cases.push_back(c);
    return cases;
}

// Each of the 38 cases runs both the curve and the surface test; the basis suite below runs the 19
// polynomial ones, since weights play no part in it.
INSTANTIATE_TEST_SUITE_P(Degrees, UnclampedEnds, ::testing::ValuesIn(end_cases()));
INSTANTIATE_TEST_SUITE_P(Degrees, UnclampedBasisEnds, ::testing::ValuesIn(plain_cases()));

// The uniform cubic of the fault report: knots i/9, domain [1/3, 2/3]; the
// end points are the B-spline averages (P0 + 4 P1 + P2) / 6 and (P3 + 4 P4 +
// P5) / 6, not the end control points.
TEST(UnclampedEndsCases, UniformCubicEndPointsAreTheSplineAverages) {
    std::vector<double> U;
    for (int i = 0; i <= 9; ++i) U.push_back(i / 9.0);
    TestCurve curve({plain_point(0, 0, 0), plain_point(1, 2, 0), plain_point(2, -1, 1),
                     plain_point(3, 3, 0), plain_point(4, 0, -1), plain_point(5, 1, 2)},
                    3, U);
    Point a{}, b{};
    // The parameter is read from U, so it equals the end knot to the last bit, however i / 9.0 was
    // rounded.
    ASSERT_EQ(N_curevn(curve.get(), U[3], KW_SIDE_RIGHT, &a), 0);
    ASSERT_EQ(N_curevn(curve.get(), U[6], KW_SIDE_RIGHT, &b), 0);
    // At a simple knot of a uniform cubic three functions are nonzero, with values 1/6, 4/6 and
    // 1/6. For y at the start this gives (0 + 4 * 2 - 1) / 6 = 7/6, for z at the end (0 - 4 + 2) /
    // 6 = -2/6.
    EXPECT_NEAR(a.x, 1.0, 1e-14);
    EXPECT_NEAR(a.y, 7.0 / 6.0, 1e-14);
    EXPECT_NEAR(a.z, 1.0 / 6.0, 1e-14);
    EXPECT_NEAR(b.x, 4.0, 1e-14);
    EXPECT_NEAR(b.y, 4.0 / 6.0, 1e-14);
    EXPECT_NEAR(b.z, -2.0 / 6.0, 1e-14);
    // A scalar function on the same knots: its end values are the averages
    // (0 + 24 + 0) / 6 and (0 + 24 + 12) / 6.
    TestFunction f({0, 6, 0, 0, 6, 12}, 3, U);
    double fa = 0, fb = 0;
    // Both requests look out of the domain, left at its start and right at its end, yet have to
    // give the averages above.
    ASSERT_EQ(N_cfnevn(f.get(), U[3], KW_SIDE_LEFT, &fa), 0);
    ASSERT_EQ(N_cfnevn(f.get(), U[6], KW_SIDE_RIGHT, &fb), 0);
    EXPECT_NEAR(fa, 4.0, 1e-14);
    EXPECT_NEAR(fb, 6.0, 1e-14);
}

// Clamped end knots keep the written end rows: the end points are the end
// control points to the last bit, and the rows hold exact zeros and ones.
TEST(UnclampedEndsCases, ClampedEndsGiveTheEndControlPointsExactly) {
    for (short p = 1; p <= 5; ++p) {
        std::mt19937 rng(77u + static_cast<unsigned>(p));
        const long n = p + 3;
        for (bool rational : {false, true}) {
            TestCurve curve(points_for(n, rational, rng), p, kwtest::clamped_uniform_knots(n, p));
            const auto &P = curve.points();
            // Dividing by 1.0 changes nothing, so the same exact comparisons serve polynomial
            // points. For rational ones they ask for the exact result of wx / w.
            const double w0 = rational ? P[0].w : 1.0, wn = rational ? P[n].w : 1.0;
            for (short side : {KW_SIDE_RIGHT, KW_SIDE_LEFT}) {
                Point a{}, b{};
                ASSERT_EQ(N_curevn(curve.get(), 0.0, side, &a), 0);
                ASSERT_EQ(N_curevn(curve.get(), 1.0, side, &b), 0);
                EXPECT_EQ(a.x, P[0].wx / w0);
                EXPECT_EQ(a.z, P[0].wz / w0);
                EXPECT_EQ(b.y, P[n].wy / wn);
                EXPECT_EQ(b.z, P[n].wz / wn);
            }
            double N[29];
            long s = 0;
            ASSERT_EQ(N_kntalb(curve.knots(), p, 1.0, KW_SIDE_RIGHT, N, &s), 0);
            // u = 1 belongs to the last span with length, [U[n], U[n+1]]. There the last function
            // alone is 1, which is what makes the end point P[n].
            EXPECT_EQ(s, n);
            for (int j = 0; j < p; ++j) EXPECT_EQ(N[j], 0.0);
            EXPECT_EQ(N[p], 1.0);
        }
    }
}

// The extremes of each basis function of an unclamped cubic on every span
// of its support: the smallest and largest values found by dense sampling of
// the recursion lie within [mins, maxs] and reach them.
TEST(UnclampedEndsCases, BasisExtremesOnUnclampedKnots) {
    std::vector<double> U;
    // Gives 0, 0.13, 0.2, 0.3, 0.43 and so on: simple knots with spans of about 0.13, 0.07 and
    // 0.1, so the basis functions are not symmetric.
    for (int i = 0; i <= 10; ++i) U.push_back(0.1 * i + (i % 3 == 1 ? 0.03 : 0.0));
    TestKnots knots(U);
    const short p = 3;
    for (long i = 0; i <= 6; ++i) {
        SCOPED_TRACE(::testing::Message() << "function " << i);
        double mins[p + 1], maxs[p + 1], at = 0;
        ASSERT_EQ(N_kntmma(knots.get(), i, p, 1e-12, mins, maxs, &at), 0);
        for (int j = 0; j <= p; ++j) {
            EXPECT_LE(mins[j], maxs[j]);
            const double a = U[i + j], b = U[i + j + 1];
            // Basis values lie in [0, 1], so the first sample replaces both start values.
            double lo = 2.0, hi = -1.0;
            for (int t = 0; t <= 2000; ++t) {
                const double u = a + (b - a) * t / 2000.0;
                // The last sample sits at the right end of the span and is taken from the left;
                // from the right it would belong to the next span.
                const double v = kwref::basis(U, i, p, u, t == 2000 ? 2 : 1);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // A basis function rises to one peak and falls, so its minimum on a span is at an end,
            // where a sample lies. The peak can fall between samples, at most about 0.13 / 4000 =
            // 3.25e-5 away; the error goes with the square of that distance, hence the wider 1e-6
            // for the maximum.
            EXPECT_NEAR(mins[j], lo, 1e-9);
            EXPECT_NEAR(maxs[j], hi, 1e-6);
        }
    }
}

}  // namespace
