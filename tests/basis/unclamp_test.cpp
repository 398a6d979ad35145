// Unclamping curves and surfaces: the shape on the domain is kept, the end
// knots continue the spacing of the opposite end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/elementary_fixtures.h"
#include "basis/spline_reference.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwelem::point_at;
using kwelem::rational_cubic;
using kwelem::rational_surface;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;
using kwtest::weighted_point;

// The evaluators take the ends of the domain as the end control points,
// which holds for clamped knots only; the points of an unclamped record are
// summed over all basis functions from the recursive definition.
Point unclamped_point(TestCurve &c, double u) {
    // The right end of the domain is U[m - p]. There side 2 takes the span that ends at u; side 1
    // would take the next one, which lies outside the domain.
    const double end = c.knot_values()[c.knot_values().size() - 1 - c.get()->p];
    return kwref::curve_point(c.points(), c.get()->p, c.knot_values(), u, u == end ? 2 : 1);
}

// Sums the full tensor product in homogeneous form and divides by the summed weight last. The side
// is chosen for u and v separately, so a corner is approached from inside in both.
Point unclamped_point(Surface *s, double u, double v) {
    std::vector<double> U(s->uknt->U, s->uknt->U + s->uknt->m + 1);
    std::vector<double> V(s->vknt->U, s->vknt->U + s->vknt->m + 1);
    const short su = u == U[U.size() - 1 - s->p] ? 2 : 1;
    const short sv = v == V[V.size() - 1 - s->q] ? 2 : 1;
    double x = 0, y = 0, z = 0, w = 0;
    for (long i = 0; i <= s->net->n; ++i)
        for (long j = 0; j <= s->net->m; ++j) {
            const double N = kwref::basis(U, i, s->p, u, su) * kwref::basis(V, j, s->q, v, sv);
            const ControlPoint &P = s->net->Pw[i][j];
            // A point without a weight carries the marker KW_ABSENT_W, not 1. With 1 in its place,
            // w sums to 1 on the domain of a polynomial surface.
            const double wt = P.w == KW_ABSENT_W ? 1.0 : P.w;
            x += N * P.wx;
            y += N * P.wy;
            z += N * P.wz;
            w += N * wt;
        }
    return Point{x / w, y / w, z / w};
}

// Returns count + 1 values, both ends included. Multiplying before dividing puts the last sample
// exactly on b for the ranges used here (0 + 1 * 20 / 20 = 1), which unclamped_point needs because
// it compares with ==.
std::vector<double> domain_samples(double a, double b, int count) {
    std::vector<double> u;
    for (int i = 0; i <= count; ++i) u.push_back(a + (b - a) * i / count);
    return u;
}

TEST(Unclamping, QuadraticBezier) {
    const ControlPoint P0 = plain_point(0, 0, 0), P1 = plain_point(1, 2, 0),
                       P2 = plain_point(3, 0, 1);
    TestCurve original({P0, P1, P2}, 2, {0, 0, 0, 1, 1, 1});
    TestCurve curve({P0, P1, P2}, 2, {0, 0, 0, 1, 1, 1});
    N_curunc(curve.get());
    const std::vector<double> want{-2, -1, 0, 1, 2, 3};
    for (int e = 0; e <= 5; ++e) EXPECT_EQ(curve.knot_values()[e], want[e]);
    const ControlPoint &Q0 = curve.points()[0];
    const ControlPoint &Q2 = curve.points()[2];
    // The new end points extrapolate the old legs: Q0 = 2 P0 - P1 = (-1, -2, 0) and Q2 = 2 P2 - P1
    // = (5, -2, 2). P1 depends on the kept knots 0 and 1 alone and stays.
    EXPECT_NEAR(Q0.wx, -1.0, 1e-15);
    EXPECT_NEAR(Q0.wy, -2.0, 1e-15);
    EXPECT_NEAR(Q2.wx, 5.0, 1e-15);
    EXPECT_NEAR(Q2.wy, -2.0, 1e-15);
    EXPECT_NEAR(Q2.wz, 2.0, 1e-15);
    EXPECT_EQ(curve.points()[1].wx, 1.0);
    for (double u : domain_samples(0, 1, 20))
        expect_point_near(unclamped_point(curve, u), point_at(original.get(), u), 1e-14);
}

TEST(Unclamping, DegreeOneMovesOnlyTheEndKnots) {
    TestCurve curve({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 0)}, 1,
                    {0, 0, 1, 2, 2});
    N_curunc(curve.get());
    // For degree 1, point i sits at knot U[i + 1], so U[0] and U[4] can move without changing the
    // polygon.
    const std::vector<double> want{-1, 0, 1, 2, 3};
    for (int e = 0; e <= 4; ++e) EXPECT_EQ(curve.knot_values()[e], want[e]);
    EXPECT_EQ(curve.points()[1].wy, 1.0);
    EXPECT_EQ(curve.points()[2].wx, 2.0);
}

TEST(Unclamping, RationalCurveKeepsItsDomainAndTheGivenKnotsAgree) {
    auto original = rational_cubic();
    auto curve = rational_cubic();
    N_curunc(curve.get());
    // The spacing beyond each end repeats the spacing at the other end.
    const std::vector<double> want{-2.0, -1.3, -0.1, 1, 1.7, 2.9, 4, 4.7, 5.9, 7.0};
    // The spans are 0.7, 1.2 and 1.1: 1 - 1.1 = -0.1, then down by 1.2 and 0.7 to -2.0; 4 + 0.7 =
    // 4.7, then up by 1.2 and 1.1 to 7.0.
    for (int e = 0; e <= 9; ++e) EXPECT_NEAR(curve.knot_values()[e], want[e], 1e-14);
    for (double u : domain_samples(1, 4, 30))
        expect_point_near(unclamped_point(curve, u), point_at(original.get(), u), 1e-13);
    // The same knots handed in give the same control points.
    auto other = rational_cubic();
    std::vector<double> K = curve.knot_values();
    // The first member is the highest index m = 9, not the count of 10. The record points into K,
    // so K has to outlive the call.
    KnotVector given{9, K.data()};
    N_curunu(other.get(), &given);
    for (int e = 0; e <= 9; ++e) EXPECT_EQ(other.knot_values()[e], K[e]);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_NEAR(other.points()[i].wx, curve.points()[i].wx, 1e-14);
        EXPECT_NEAR(other.points()[i].w, curve.points()[i].w, 1e-14);
    }
}

TEST(Unclamping, RefusesRecordsAndKnotsOfTheWrongSize) {
    auto curve = rational_cubic();
    std::vector<double> K{-1, 0, 0.5, 1, 1.7, 2.9, 4, 4.5, 5};
    KnotVector shorter{8, K.data()};
    E_clrerr();
    N_curunu(curve.get(), &shorter);
    expect_error(14, "N_CURUNU");
    auto untouched = rational_cubic();
    for (int e = 0; e <= 9; ++e) EXPECT_EQ(curve.knot_values()[e], untouched.knot_values()[e]);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(curve.points()[i].wx, untouched.points()[i].wx);
    // Three knots fit two points of degree 0 (m = 1 + 0 + 1 = 2), so it is the degree that is
    // refused here, not the size.
    TestCurve constant({plain_point(0, 0, 0), plain_point(1, 0, 0)}, 0, {0, 0.5, 1});
    N_curunc(constant.get());
    expect_error(14, "N_CURUNC");
    EXPECT_EQ(constant.knot_values()[0], 0.0);
}

// The limits are the domain of rational_surface, [0, 2] x [-1, 1]. The argument order matters: the
// first surface is summed over the full basis, the second goes through point_at.
void expect_same_on_domain(Surface *unclamped, Surface *original) {
    for (double u : domain_samples(0, 2, 8))
        for (double v : domain_samples(-1, 1, 8))
            expect_point_near(unclamped_point(unclamped, u, v), point_at(original, u, v), 1e-12);
}

TEST(Unclamping, SurfacesInEachDirection) {
    auto original = rational_surface();
    // Direction 1 changes u, 2 changes v and 3 both. Each pass needs a fresh surface because
    // N_surunc works in place.
    for (short dir = 1; dir <= 3; ++dir) {
        auto s = rational_surface();
        N_surunc(s.get(), dir);
        expect_same_on_domain(s.get(), original.get());
        const KnotVector *U = s.get()->uknt;
        const KnotVector *V = s.get()->vknt;
        if (dir != 2) {
            // U[0] = U[1] - (U[n-p+2] - U[n-p+1]) with n = 4, p = 2.
            EXPECT_NEAR(U->U[1], -0.5, 1e-15);
            EXPECT_NEAR(U->U[0], -1.6, 1e-15);
            // U[6] = 2 + 0.4 = 2.4 repeats the first span, and U[7] adds the second, 1.1.
            EXPECT_NEAR(U->U[7], 2.4 + 1.1, 1e-15);
        } else {
            EXPECT_EQ(U->U[0], 0.0);
        }
        if (dir != 1) {
            EXPECT_NEAR(V->U[6], 2.3, 1e-15);
            // v has two spans, 1.3 and 0.7, but three knots to place: 1 + 1.3 = 2.3, + 0.7 = 3.0,
            // and the third step repeats 1.3 to give 4.3.
            EXPECT_NEAR(V->U[8], 4.3, 1e-15);
        } else {
            EXPECT_EQ(V->U[0], -1.0);
        }
    }
    for (short dir : {0, 4}) {
        auto s = rational_surface();
        N_surunc(s.get(), dir);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) EXPECT_EQ(s.rows()[i][j].wx, original.rows()[i][j].wx);
        EXPECT_EQ(s.get()->uknt->U[0], 0.0);
        EXPECT_EQ(s.get()->vknt->U[0], -1.0);
    }
}

TEST(Unclamping, DegreeOneDirectionMovesOnlyTheEndKnots) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 2; ++i)
        rows.push_back({plain_point(i, 0, 1), plain_point(i, 1, 0), plain_point(i, 2, 1)});
    TestSurface s(rows, 1, 2, {0, 0, 1, 3, 3}, {0, 0, 0, 1, 1, 1});
    N_surunc(s.get(), 1);
    // Unequal spans show that each end takes its step from the opposite one: 0 - (3 - 1) = -2 and
    // 3 + (1 - 0) = 4.
    const std::vector<double> want{-2, 0, 1, 3, 4};
    for (int e = 0; e <= 4; ++e) EXPECT_EQ(s.get()->uknt->U[e], want[e]);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) EXPECT_EQ(s.rows()[i][j].wy, rows[i][j].wy);
}

TEST(Unclamping, SurfaceOntoGivenKnots) {
    auto original = rational_surface();
    auto reference = rational_surface();
    N_surunc(reference.get(), 2);
    std::vector<double> V(reference.get()->vknt->U, reference.get()->vknt->U + 9);
    KnotVector given{8, V.data()};
    auto s = rational_surface();
    N_suruuv(s.get(), nullptr, &given, 2);
    for (int e = 0; e <= 7; ++e) EXPECT_EQ(s.get()->uknt->U[e], original.get()->uknt->U[e]);
    for (int e = 0; e <= 8; ++e) EXPECT_EQ(s.get()->vknt->U[e], V[e]);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) EXPECT_NEAR(s.rows()[i][j].wy, reference.rows()[i][j].wy, 1e-14);
    expect_same_on_domain(s.get(), original.get());
    // Knots of another size in either processed direction: nothing changes.
    std::vector<double> U(7, 0.0);
    // u needs m = 4 + 2 + 1 = 7, so 6 is refused. The v knots passed with it do fit; V staying
    // unchanged shows that a bad u vector stops the v direction too.
    KnotVector shorter{6, U.data()};
    auto t = rational_surface();
    E_clrerr();
    N_suruuv(t.get(), &shorter, &given, 3);
    expect_error(14, "N_SURUUV");
    for (int e = 0; e <= 8; ++e) EXPECT_EQ(t.get()->vknt->U[e], original.get()->vknt->U[e]);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) EXPECT_EQ(t.rows()[i][j].wx, original.rows()[i][j].wx);
}

}  // namespace
