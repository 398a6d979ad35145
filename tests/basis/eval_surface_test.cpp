// Surface basis tables, surface points, derivatives, grids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "basis/eval_tables.h"
#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "support/curves.h"

namespace {

using kwtest::plain_point;
using kwtest::TestSurface;
using kwtest::weighted_point;

// Tables and results start at this number, and an exact comparison with it afterwards shows
// whether a routine wrote there.
constexpr double kUnset = -123.0;

using PointTable = kwtest::Table2<Point>;
const Point kNoPoint{kUnset, kUnset, kUnset};

// S(u, v) = (u, v, uv) on [0,1]^2.
TestSurface saddle() {
    // Rows of the net run with u and columns with v. With degree 1 and these knots the basis in
    // each direction is 1 - t and t, so the single z = 1 at the corner (1, 1) contributes exactly
    // u * v.
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 1)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// A quarter of the unit cylinder: u runs a rational quadratic quarter
// circle in the xy plane, v the height from 0 to 2.
TestSurface quarter_cylinder() {
    // Cosine of 45 degrees, the middle weight that bends a quadratic with control points (1,0),
    // (1,1), (0,1) into a true circle. At u = 0.5 the basis is 0.25, 0.5, 0.25, so w = 0.5 + 0.5c
    // = 0.853553 and x = y = (0.25 + 0.5c) / w = 0.603553 / 0.853553 = 0.707107.
    const double c = std::sqrt(0.5);
    std::vector<std::vector<ControlPoint>> rows;
    const double xy[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    const double w[3] = {1, c, 1};
    for (int i = 0; i < 3; ++i)
        rows.push_back({weighted_point(xy[i][0], xy[i][1], 0, w[i]),
                        weighted_point(xy[i][0], xy[i][1], 2, w[i])});
    return TestSurface(rows, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
}

// The tensor sum over all control points with basis values from the
// recursion.
Point reference_point(TestSurface &s, double u, double v) {
    Surface *S = s.get();
    std::vector<double> U(S->uknt->U, S->uknt->U + S->uknt->m + 1);
    std::vector<double> V(S->vknt->U, S->vknt->U + S->vknt->m + 1);
    const short su = kwref::effective_side(U, S->p, u, 1);
    const short sv = kwref::effective_side(V, S->q, v, 1);
    double x = 0, y = 0, z = 0, w = 0;
    for (long i = 0; i <= S->net->n; ++i)
        for (long j = 0; j <= S->net->m; ++j) {
            const double b = kwref::basis(U, i, S->p, u, su) * kwref::basis(V, j, S->q, v, sv);
            const ControlPoint &P = S->net->Pw[i][j];
            // A non-rational net holds a marker instead of a weight. Counting it as 1 makes w the
            // plain sum of the basis products, which is 1, so one division serves both kinds of
            // surface. wz is added as stored, so the net has to carry real z values.
            const bool rational = P.w != KW_ABSENT_W;
            x += b * P.wx;
            y += b * P.wy;
            z += b * P.wz;
            w += b * (rational ? P.w : 1.0);
        }
    return Point{x / w, y / w, z / w};
}

Point surface_point(Surface *s, double u, double v) {
    Point P{0, 0, 0};
    N_surevn(s, u, v, 1, 1, &P);
    return P;
}

// At 0.5 the two linear functions are both 0.5 and their slopes are -1 and +1. The products give
// 0.25 for the value, -1 * 0.5 or +1 * 0.5 for a first derivative, and +1 or -1 for the mixed one,
// depending on whether i and j match.
TEST(SurfaceBasisTable, BilinearTable) {
    auto s = saddle();
    kwtest::Table4 B(1, 1, 1, 1, kUnset);
    long su = -1, sv = -1;
    ASSERT_EQ(N_kntabd(s.get(), 0.5, 0.5, 1, 1, 0, 1, 1, B.get(), &su, &sv), 0);
    // In {0, 0, 1, 1} the parameter 0.5 lies between the knots with indices 1 and 2, so the span
    // is 1 in both directions.
    EXPECT_EQ(su, 1);
    EXPECT_EQ(sv, 1);
    double ****b = B.get();
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) {
            EXPECT_DOUBLE_EQ(b[0][0][i][j], 0.25);
            EXPECT_DOUBLE_EQ(b[1][0][i][j], i == 0 ? -0.5 : 0.5);
            EXPECT_DOUBLE_EQ(b[0][1][i][j], j == 0 ? -0.5 : 0.5);
            EXPECT_DOUBLE_EQ(b[1][1][i][j], i == j ? 1.0 : -1.0);
        }
}

// Shape 1 limits the table to k + l <= 2 when both orders are 2. With orders 2 and 1 it has no
// effect, and (2, 1), whose sum is 3, is filled too. One basis entry per (k, l) is sampled.
TEST(SurfaceBasisTable, ShapeChoosesTriangleOrRectangle) {
    auto s = kwtest::bicubic_patch(6, 5);
    {
        kwtest::Table4 B(2, 2, 3, 3, kUnset);
        long su, sv;
        ASSERT_EQ(N_kntabd(s.get(), 0.3, 0.6, 1, 1, 1, 2, 2, B.get(), &su, &sv), 0);
        for (int k = 0; k <= 2; ++k)
            for (int l = 0; l <= 2; ++l) {
                const bool written = k + l <= 2;
                EXPECT_EQ(B.get()[k][l][1][2] != kUnset, written) << k << l;
            }
    }
    {
        kwtest::Table4 B(2, 1, 3, 3, kUnset);
        long su, sv;
        ASSERT_EQ(N_kntabd(s.get(), 0.3, 0.6, 1, 1, 1, 2, 1, B.get(), &su, &sv), 0);
        for (int k = 0; k <= 2; ++k)
            for (int l = 0; l <= 1; ++l) EXPECT_NE(B.get()[k][l][3][0], kUnset);
    }
}

// The second call is wrong in two ways, and the code that comes back shows which check runs first:
// u = -1 together with order 6 gives 6 for the parameter, not 20 for the order.
TEST(SurfaceBasisTable, ErrorsComeInTheirOrder) {
    auto s = saddle();
    kwtest::Table4 B(6, 1, 1, 1, kUnset);
    long su = -1, sv = -1;
    E_clrerr();
    EXPECT_EQ(N_kntabd(s.get(), 0.5, 0.5, 1, 1, 0, 6, 1, B.get(), &su, &sv), 1);
    kwtest::expect_error(20, "N_KNTABD");
    E_clrerr();
    EXPECT_EQ(N_kntabd(s.get(), -1, 0.5, 1, 1, 0, 6, 1, B.get(), &su, &sv), 1);
    kwtest::expect_error(6, "N_KNTABD");
    E_clrerr();
    EXPECT_EQ(N_kntasd(s.get(), 0.5, 2, 1, 1, 0, 1, 1, B.get(), &su, &sv), 1);
    kwtest::expect_error(6, "N_KNTASD");
    E_clrerr();
    EXPECT_EQ(N_kntabd(s.get(), 0.5, 0.5, 1, 3, 0, 1, 1, B.get(), &su, &sv), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    // The bad v side is reported by N_KNTFSP, and by then neither the v span nor the table may
    // have been stored.
    EXPECT_EQ(sv, -1);
    EXPECT_EQ(B.values[0], kUnset);
}

// With one common weight w the rational function is w N / (w * 1) = N. The weight function is
// constant, so its derivatives vanish and the derivative entries must agree as well.
TEST(SurfaceBasisTable, RationalTableOfEqualWeightsIsThePlainOne) {
    auto plain = kwtest::bicubic_patch(5, 6);
    auto weighted = kwtest::bicubic_patch(5, 6);
    for (auto &row : weighted.rows())
        for (auto &P : row) P = weighted_point(P.wx, P.wy, P.wz, 2.5);
    kwtest::Table4 A(2, 2, 3, 3, kUnset), R(2, 2, 3, 3, kUnset);
    long s1, s2, t1, t2;
    ASSERT_EQ(N_kntabd(plain.get(), 0.41, 0.77, 2, 1, 0, 2, 2, A.get(), &s1, &s2), 0);
    ASSERT_EQ(N_kntasd(weighted.get(), 0.41, 0.77, 2, 1, 0, 2, 2, R.get(), &t1, &t2), 0);
    EXPECT_EQ(s1, t1);
    EXPECT_EQ(s2, t2);
    for (size_t e = 0; e < A.values.size(); ++e) EXPECT_NEAR(A.values[e], R.values[e], 1e-12);
}

// The functions sum to 1 at any parameter, so each derivative of that sum must be 0. Sums alone
// would not notice errors that cancel, so (1, 1) and (2, 0) are also compared with differences in
// u of the entries one order lower, (0, 1) and (1, 0).
TEST(SurfaceBasisTable, RationalBasisSumsToOneAndMatchesDifferences) {
    auto cyl = quarter_cylinder();
    for (double u : {0.1, 0.45, 0.8}) {
        for (double v : {0.2, 0.7}) {
            kwtest::Table4 R(2, 1, 2, 1, kUnset);
            long su, sv;
            ASSERT_EQ(N_kntasd(cyl.get(), u, v, 1, 1, 0, 2, 1, R.get(), &su, &sv), 0);
            double ****r = R.get();
            double sums[3][2] = {};
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; j <= 1; ++j) {
                    for (int k = 0; k <= 2; ++k)
                        for (int l = 0; l <= 1; ++l) sums[k][l] += r[k][l][i][j];
                    // Entry (k, l) as a function of u, differenced to (k+1, l).
                    auto entry = [&](int k, int l) {
                        // k and l are captured by value because this lambda outlives the call of
                        // entry that made it; i, j and v still exist while it runs, so references
                        // do for them.
                        return [&, k, l](double x) {
                            kwtest::Table4 T(2, 1, 2, 1, kUnset);
                            long a, b;
                            // The cylinder has no interior knots, so moving x by 1e-6 stays in the
                            // same span and (i, j) keeps naming the same function.
                            N_kntasd(cyl.get(), x, v, 1, 1, 0, 2, 1, T.get(), &a, &b);
                            return T.get()[k][l][i][j];
                        };
                    };
                    EXPECT_NEAR(r[1][1][i][j], kwtest::central_difference(entry(0, 1), u, 1e-6),
                                1e-7);
                    EXPECT_NEAR(r[2][0][i][j], kwtest::central_difference(entry(1, 0), u, 1e-6),
                                1e-6);
                }
            EXPECT_NEAR(sums[0][0], 1.0, 1e-14);
            for (int k = 0; k <= 2; ++k)
                for (int l = 0; l <= 1; ++l)
                    if (k + l > 0) {
                        EXPECT_NEAR(sums[k][l], 0.0, 1e-12);
                    }
        }
    }
}

// For S = (u, v, uv) the derivatives are S_u = (1, 0, v), S_v = (0, 1, u) and S_uv = (0, 0, 1),
// taken here at u = v = 0.5.
TEST(SurfacePoint, SaddleAndItsDerivatives) {
    auto s = saddle();
    Point P;
    ASSERT_EQ(N_surevn(s.get(), 0.5, 0.5, 1, 1, &P), 0);
    kwtest::expect_point_near(P, Point{0.5, 0.5, 0.25}, 1e-16);
    PointTable D(1, 1, kNoPoint);
    ASSERT_EQ(N_surder(s.get(), 0.5, 0.5, 1, 1, 0, 1, 1, D.get()), 0);
    kwtest::expect_point_near(D.get()[0][0], P, 1e-16);
    kwtest::expect_point_near(D.get()[1][0], Point{1, 0, 0.5}, 1e-15);
    kwtest::expect_point_near(D.get()[0][1], Point{0, 1, 0.5}, 1e-15);
    kwtest::expect_point_near(D.get()[1][1], Point{0, 0, 1}, 1e-15);
    // Orders above the degree of a non-rational surface are zero.
    PointTable E(3, 1, kNoPoint);
    ASSERT_EQ(N_surder(s.get(), 0.3, 0.8, 1, 1, 0, 3, 1, E.get()), 0);
    // Tolerance 0 asks for exact zeros, and since E starts at the marker it also shows that these
    // entries are written and not skipped.
    for (int k = 2; k <= 3; ++k)
        for (int l = 0; l <= 1; ++l) kwtest::expect_point_near(E.get()[k][l], Point{0, 0, 0}, 0.0);
}

TEST(SurfacePoint, BicubicAgreesWithTheFullSumAtKnotsAndBetween) {
    auto s = kwtest::bicubic_patch(7, 6);
    std::vector<double> params = {0, 0.25, 0.2, 0.5, 0.6, 0.75, 0.999, 1};
    for (double u : params)
        for (double v : params) {
            Point P;
            ASSERT_EQ(N_surevn(s.get(), u, v, 1, 1, &P), 0);
            kwtest::expect_point_near(P, reference_point(s, u, v), 1e-13);
        }
}

// With clamped knots only the first or last function is nonzero at an end, so the corner points of
// the net are reached. The net is non-rational, so wx, wy, wz are the position itself.
TEST(SurfacePoint, EdgesAreTheBoundaryRowsWhateverTheSide) {
    auto s = kwtest::bicubic_patch(6, 6);
    for (short side = 1; side <= 2; ++side) {
        Point P;
        ASSERT_EQ(N_surevn(s.get(), 0.0, 0.0, side, side, &P), 0);
        const ControlPoint &c = s.rows()[0][0];
        kwtest::expect_point_near(P, Point{c.wx, c.wy, c.wz}, 1e-15);
        ASSERT_EQ(N_surevn(s.get(), 1.0, 1.0, side, side, &P), 0);
        const ControlPoint &d = s.rows()[6][6];
        kwtest::expect_point_near(P, Point{d.wx, d.wy, d.wz}, 1e-15);
    }
    // At the domain ends a bad side is not looked at.
    Point P;
    EXPECT_EQ(N_surevn(s.get(), 0.0, 1.0, 9, 9, &P), 0);
}

TEST(SurfacePoint, QuarterCylinderHasRadiusOne) {
    auto cyl = quarter_cylinder();
    for (int a = 0; a <= 40; ++a)
        for (int b = 0; b <= 10; ++b) {
            const double u = a / 40.0, v = b / 10.0;
            Point P;
            ASSERT_EQ(N_surevn(cyl.get(), u, v, 1, 1, &P), 0);
            EXPECT_NEAR(std::hypot(P.x, P.y), 1.0, 1e-15);
            EXPECT_NEAR(P.z, 2 * v, 1e-15);
        }
}

// Orders are checked step by step: D[0][0] against the point evaluator, D[k+1][l] against the u
// difference of D[k][l], and D[k][1] against the v difference of D[k][0].
TEST(SurfaceDerivatives, RationalAndPlainAgainstCentralDifferences) {
    auto cyl = quarter_cylinder();
    auto patch = kwtest::bicubic_patch(8, 7);
    for (TestSurface *s : {&cyl, &patch}) {
        Surface *S = s->get();
        for (double u : {0.13, 0.52, 0.86}) {
            for (double v : {0.27, 0.61}) {
                PointTable D(2, 2, kNoPoint);
                ASSERT_EQ(N_surder(S, u, v, 1, 1, 0, 2, 2, D.get()), 0);
                kwtest::expect_point_near(D.get()[0][0], surface_point(S, u, v), 1e-13);
                // The truncation error of a central difference falls with h squared, about 1e-10,
                // while rounding grows with 1/h, about 1e-16 / 1e-5 = 1e-11. Both leave room under
                // the tolerance of 1e-5.
                const double h = 1e-5;
                for (int k = 0; k <= 1; ++k)
                    for (int l = 0; l <= 2; ++l) {
                        auto along_u = [&](double x) {
                            PointTable E(2, 2, kNoPoint);
                            N_surder(S, x, v, 1, 1, 0, 2, 2, E.get());
                            return E.get()[k][l];
                        };
                        const Point fd = kwtest::central_difference(along_u, u, h);
                        kwtest::expect_point_near(D.get()[k + 1][l], fd,
                                                  1e-5 * (1 + kwtest::norm3(fd)));
                    }
                for (int k = 0; k <= 2; ++k) {
                    auto along_v = [&](double y) {
                        PointTable E(2, 2, kNoPoint);
                        N_surder(S, u, y, 1, 1, 0, 2, 2, E.get());
                        return E.get()[k][0];
                    };
                    const Point fd = kwtest::central_difference(along_v, v, h);
                    kwtest::expect_point_near(D.get()[k][1], fd, 1e-5 * (1 + kwtest::norm3(fd)));
                }
            }
        }
    }
    // On the cylinder S_u is tangent to the circle and S_v is the axis.
    PointTable D(1, 1, kNoPoint);
    ASSERT_EQ(N_surder(cyl.get(), 0.37, 0.5, 1, 1, 1, 1, 1, D.get()), 0);
    const Point &P = D.get()[0][0];
    const Point &Su = D.get()[1][0];
    // The circle is centred on the z axis, so the radius (P.x, P.y) is perpendicular to the
    // tangent. The v derivative is the full height 2 over a unit parameter range.
    EXPECT_NEAR(P.x * Su.x + P.y * Su.y, 0.0, 1e-14);
    kwtest::expect_point_near(D.get()[0][1], Point{0, 0, 2}, 1e-14);
    // Shape 1 with equal orders fills only the triangle.
    kwtest::expect_point_near(D.get()[1][1], kNoPoint, 0.0);
}

TEST(SurfaceDerivatives, TriangleOnlyWithEqualOrders) {
    auto s = kwtest::bicubic_patch(5, 5);
    PointTable D(1, 2, kNoPoint);
    ASSERT_EQ(N_surder(s.get(), 0.4, 0.4, 1, 1, 1, 1, 2, D.get()), 0);
    for (int k = 0; k <= 1; ++k)
        for (int l = 0; l <= 2; ++l) EXPECT_NE(D.get()[k][l].x, kUnset);
}

// The name in each error tells which routine refused: a non-rational surface goes through
// N_KNTABD, a rational one through N_KNTASD, a negative order stops in N_SURDER itself, and a bad
// side comes from N_KNTFSP. With u = 1.5 and order 6 together the parameter is again reported
// first.
TEST(SurfaceDerivatives, FailuresAndTheHeapTable) {
    auto s = kwtest::bicubic_patch(5, 5);
    auto cyl = quarter_cylinder();
    PointTable D(6, 1, kNoPoint);
    E_clrerr();
    EXPECT_EQ(N_surder(s.get(), 0.5, 0.5, 1, 1, 0, 6, 1, D.get()), 1);
    kwtest::expect_error(20, "N_KNTABD");
    E_clrerr();
    EXPECT_EQ(N_surder(cyl.get(), 0.5, 0.5, 1, 1, 0, 1, 6, D.get()), 1);
    kwtest::expect_error(20, "N_KNTASD");
    E_clrerr();
    EXPECT_EQ(N_surder(s.get(), 1.5, 0.5, 1, 1, 0, 6, 1, D.get()), 1);
    kwtest::expect_error(6, "N_KNTABD");
    E_clrerr();
    EXPECT_EQ(N_surder(s.get(), 0.5, 0.5, 1, 1, 0, -1, 1, D.get()), 1);
    kwtest::expect_error(14, "N_SURDER");
    E_clrerr();
    EXPECT_EQ(N_surder(s.get(), 0.5, 0.5, 1, 0, 0, 1, 1, D.get()), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    // None of the five refused calls may have written a point. This has to stay ahead of the loop
    // below, whose successful calls fill D.
    for (const Point &P : D.values) EXPECT_EQ(P.x, kUnset);
    // Orders up to 2 with small degrees use a table in the call's frame: no
    // heap request. A larger table (orders 3) takes four heap blocks, each
    // failing in turn; nothing may leak.
    PointTable D3(3, 3, kNoPoint);
    for (TestSurface *t : {&s, &cyl}) {
        knotwork::detail::set_heap_failure(1);
        EXPECT_EQ(N_surder(t->get(), 0.5, 0.5, 1, 1, 1, 1, 1, D.get()), 0);
        EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        knotwork::detail::set_heap_failure(0);
        // The first callback tells whether the call failed as expected; the second checks that the
        // error carries the name N_SURDER. The count returned must be 4 for each surface.
        const long points = kwtest::for_each_heap_failure(
            [&](AllocationStack *) {
                return N_surder(t->get(), 0.5, 0.5, 1, 1, 1, 3, 3, D3.get()) == 1;
            },
            [](long) { EXPECT_STREQ(NERR.name, "N_SURDER"); });
        EXPECT_EQ(points, 4);
    }
}

TEST(HomogeneousSurface, DerivativesAndMarkers) {
    auto cyl = quarter_cylinder();
    kwtest::Table2<ControlPoint> H(1, 1, ControlPoint{kUnset, kUnset, kUnset, kUnset});
    ASSERT_EQ(N_surrdr(cyl.get(), 0.3, 0.4, 1, 1, 0, 1, 1, H.get()), 0);
    PointTable D(1, 1, kNoPoint);
    ASSERT_EQ(N_surder(cyl.get(), 0.3, 0.4, 1, 1, 0, 1, 1, D.get()), 0);
    const ControlPoint &A = H.get()[0][0];
    // From A = w S the product rule gives A_u = w_u S + w S_u. Solved for S_u this is the
    // expression used below, with Au.w as w_u.
    const ControlPoint &Au = H.get()[1][0];
    const Point &P = D.get()[0][0];
    kwtest::expect_point_near(Point{A.wx / A.w, A.wy / A.w, A.wz / A.w}, P, 1e-15);
    // S_u = (A_u - w_u S) / w
    kwtest::expect_point_near(
        D.get()[1][0],
        Point{(Au.wx - Au.w * P.x) / A.w, (Au.wy - Au.w * P.y) / A.w, (Au.wz - Au.w * P.z) / A.w},
        1e-14);
    // A planar non-rational net keeps both markers.
    const double m = KW_ABSENT_Z;
    TestSurface flat({{{0, 0, m, KW_ABSENT_W}, {0, 1, m, KW_ABSENT_W}},
                      {{1, 0, m, KW_ABSENT_W}, {1, 1, m, KW_ABSENT_W}}},
                     1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    // H is refilled here, and A and Au refer into it, so their last use must come before this
    // call.
    ASSERT_EQ(N_surrdr(flat.get(), 0.3, 0.4, 1, 1, 0, 1, 1, H.get()), 0);
    EXPECT_DOUBLE_EQ(H.get()[0][0].wx, 0.3);
    // The markers come back unchanged, also in derivative entries. Differentiating equal markers
    // like ordinary coordinates would give 0, which no longer reads as absent.
    EXPECT_EQ(H.get()[0][0].wz, KW_ABSENT_Z);
    EXPECT_EQ(H.get()[1][1].w, KW_ABSENT_W);
    Point Q;
    ASSERT_EQ(N_surevn(flat.get(), 0.3, 0.4, 1, 1, &Q), 0);
    kwtest::expect_point_near(Q, Point{0.3, 0.4, 0}, 1e-16);
    ASSERT_EQ(N_surder(flat.get(), 0.3, 0.4, 1, 1, 0, 1, 1, D.get()), 0);
    EXPECT_EQ(D.get()[0][0].z, 0.0);
    EXPECT_EQ(D.get()[1][0].z, 0.0);
    E_clrerr();
    EXPECT_EQ(N_surrdr(cyl.get(), 1.3, 0.4, 1, 1, 0, 1, 1, H.get()), 1);
    kwtest::expect_error(6, "N_SURRDR");
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_surrdr(cyl.get(), 0.3, 0.4, 1, 1, 0, 1, 1, H.get()) == 1;
    });
}

TEST(SurfaceGrid, MatchesPointsInBothContractionOrders) {
    auto s = kwtest::bicubic_patch(9, 4);
    auto cyl = quarter_cylinder();
    // Few u values and many v values, and the other way round, so that both
    // orders of contraction are taken.
    std::vector<double> few = {0.1, 0.5};
    std::vector<double> many;
    for (int t = 0; t <= 12; ++t) many.push_back(t / 12.0);
    for (TestSurface *t : {&s, &cyl}) {
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<double> &us = pass == 0 ? few : many;
            const std::vector<double> &vs = pass == 0 ? many : few;
            // The routine takes last indices, not counts: 2 values give 1 and 13 values give 12.
            const long nu = static_cast<long>(us.size()) - 1, nv = static_cast<long>(vs.size()) - 1;
            PointTable G(nu, nv, kNoPoint);
            ASSERT_EQ(N_surevg(t->get(), const_cast<double *>(us.data()),
                               const_cast<double *>(vs.data()), nu, nv, 2, 1, G.get()),
                      0);
            for (long a = 0; a <= nu; ++a)
                for (long b = 0; b <= nv; ++b) {
                    Point P;
                    ASSERT_EQ(N_surevn(t->get(), us[a], vs[b], 2, 1, &P), 0);
                    kwtest::expect_point_near(G.get()[a][b], P, 1e-14);
                }
        }
    }
    PointTable G(0, 0, kNoPoint);
    double u0 = 0.3, v0 = 0.7;
    ASSERT_EQ(N_surevg(s.get(), &u0, &v0, 0, 0, 1, 1, G.get()), 0);
    kwtest::expect_point_near(G.get()[0][0], surface_point(s.get(), 0.3, 0.7), 1e-15);
    E_clrerr();
    EXPECT_EQ(N_surevg(s.get(), &u0, &v0, -1, 0, 1, 1, G.get()), 1);
    kwtest::expect_error(7, "N_SUREVG");
    double bad = 1.5;
    E_clrerr();
    EXPECT_EQ(N_surevg(s.get(), &u0, &bad, 0, 0, 1, 1, G.get()), 1);
    kwtest::expect_error(6, "N_SUREVG");
    PointTable H(1, 12, kNoPoint);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return N_surevg(s.get(), few.data(), many.data(), 1, 12, 1, 1, H.get()) == 1;
    });
}

TEST(SurfaceOverCurve, ClampsTheCurvePointIntoTheDomain) {
    auto s = kwtest::bicubic_patch(6, 6);
    // The line from (-0.5, 0.25) to (0.5, 1.5) in the parameter plane.
    kwtest::TestCurve line({plain_point(-0.5, 0.25, 7), plain_point(0.5, 1.5, -7)}, 1,
                           {0, 0, 1, 1});
    Point P;
    ASSERT_EQ(N_suresc(s.get(), line.get(), 0.5, &P), 0);
    kwtest::expect_point_near(P, surface_point(s.get(), 0.0, 0.875), 1e-15);
    ASSERT_EQ(N_suresc(s.get(), line.get(), 0.9, &P), 0);
    kwtest::expect_point_near(P, surface_point(s.get(), 0.4, 1.0), 1e-15);
    E_clrerr();
    // Only the surface parameters are clamped. A curve parameter outside [0, 1] is refused by the
    // curve evaluator and reported under its name.
    EXPECT_EQ(N_suresc(s.get(), line.get(), 1.5, &P), 1);
    kwtest::expect_error(6, "N_CUREVN");
}

TEST(SurfaceEvaluation, ErrorsAndNoAllocation) {
    auto s = kwtest::bicubic_patch(6, 6);
    // The marker in x survives only if both refused calls below leave P alone.
    Point P{kUnset, 0, 0};
    E_clrerr();
    EXPECT_EQ(N_surevn(s.get(), 0.5, 1.5, 1, 1, &P), 1);
    kwtest::expect_error(6, "N_KNTALB");
    E_clrerr();
    EXPECT_EQ(N_surevn(s.get(), 0.5, 0.5, 0, 1, &P), 1);
    kwtest::expect_error(13, "N_KNTFSP");
    EXPECT_EQ(P.x, kUnset);
    // For a cubic with last column index 6 the last knot index is 6 + 3 + 1 = 10. Index 5 would
    // need 9, so the call is refused until m is put back.
    s.get()->net->m = 5;  // sizes disagree with the v knots
    E_clrerr();
    EXPECT_EQ(N_surevn(s.get(), 0.5, 0.5, 1, 1, &P), 1);
    kwtest::expect_error(2, "N_SUREVN");
    s.get()->net->m = 6;
    auto cyl = quarter_cylinder();
    kwtest::Table4 B(1, 1, 3, 3, kUnset);
    long su, sv;
    knotwork::detail::set_heap_failure(0);
    // Results and return codes are not looked at: 11 rounds of 4 calls, domain ends included, only
    // have to leave the request counter at 0.
    for (int t = 0; t <= 10; ++t) {
        N_surevn(s.get(), t / 10.0, 1 - t / 10.0, 1, 2, &P);
        N_surevn(cyl.get(), t / 10.0, 0.5, 2, 1, &P);
        N_kntabd(s.get(), t / 10.0, 0.5, 1, 1, 0, 1, 1, B.get(), &su, &sv);
        N_kntasd(cyl.get(), t / 10.0, 0.5, 1, 1, 0, 1, 1, B.get(), &su, &sv);
    }
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
}

}  // namespace
