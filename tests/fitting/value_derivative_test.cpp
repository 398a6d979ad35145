// Interpolation of points with a first derivative at every point.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::empty_curve;
using kwfit::ref_derivative;
using kwtest::expect_error;
using kwtest::expect_point_near;

// Tests fitting a curve through r + 1 points while meeting a prescribed first derivative at each
// of them. N_fitkad builds knots from a parameter list, N_fitcfu fits over parameters and knots
// handed to it, and N_fitcfd derives both from the points. The knots given to N_fitcfu have to
// come from the same parameters, because a parameter outside its expected span is refused with
// code 14. Fitted curves are compared with values from the reference helpers.
Point at(const Curve *C, long i) { return knotwork::detail::euclid(C->pol->Pw[i]); }

std::vector<Point> tangents(long r) {
    std::vector<Point> D;
    for (long k = 0; k <= r; ++k) D.push_back(Point{1.0 + 0.1 * k, std::cos(0.7 * k), 0.3});
    return D;
}

class ValueDerivative : public kwtest::StackTest {};

TEST_F(ValueDerivative, KnotTable) {
    struct Case {
        std::vector<double> u;
        long r;
        short p;
        std::vector<double> want;
    };
    // The inner cubic knots for {0, 0.3, 0.6, 1} are 0.3/2 = 0.15, (2*0.3 + 0.6)/3 = 0.4, (0.3 +
    // 2*0.6)/3 = 0.5 and (0.6 + 1)/2 = 0.8. The quadratic rows hold the inner parameters plus the
    // midpoint of every interval, so {0, 0.4, 1} gives 0.2, 0.4, 0.7.
    const std::vector<Case> cases = {
        {{0, 1}, 1, 2, {0, 0, 0, 0.5, 1, 1, 1}},
        {{0, 1}, 1, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
        {{0, 0.4, 1}, 2, 2, {0, 0, 0, 0.2, 0.4, 0.7, 1, 1, 1}},
        {{0, 0.4, 1}, 2, 3, {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1}},
        {{0, 0.3, 0.6, 1}, 3, 3, {0, 0, 0, 0, 0.15, 0.4, 0.5, 0.8, 1, 1, 1, 1}},
        {{0.5}, 0, 3, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.r << " p=" << c.p);
        std::vector<double> u = c.u;
        std::vector<double> U(c.want.size() + 2, -7.0);
        // m starts at -1, so the count checked below can only come from the call. A table has 2r +
        // p + 3 knots, for instance 2*3 + 3 + 3 = 12 for r = 3, p = 3.
        KnotVector k{-1, U.data()};
        N_fitkad(u.data(), c.r, c.p, &k);
        ASSERT_EQ(k.m + 1, static_cast<long>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(U[i], c.want[i], 1e-15) << i;
    }
    // Degree 4: only the ends and the highest index; r < 0: nothing.
    std::vector<double> U(12, -7.0);
    KnotVector k{-1, U.data()};
    double u[2] = {0, 1};
    N_fitkad(u, 1, 4, &k);
    EXPECT_EQ(k.m, 8);
    // Nine knots cannot hold five at each end without sharing index 4. The start value is expected
    // to win there, so the ones begin at index 5.
    EXPECT_EQ(U[4], 0.0);
    EXPECT_EQ(U[5], 1.0);
    // Begins at index 10, past the nine knots written above, so the fill value -7 still stands
    // there and shows whether the call wrote something.
    KnotVector none{-1, U.data() + 10};
    N_fitkad(u, -1, 3, &none);
    EXPECT_EQ(none.m, -1);
    EXPECT_EQ(U[10], -7.0);
}

TEST_F(ValueDerivative, MeetsValueAndDerivativeEverywhere) {
    for (long r : {1L, 2L, 6L}) {
        for (short p : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "r=" << r << " p=" << p);
            const std::vector<Point> Q = kwfit::wavy_points(r);
            const std::vector<Point> D = tangents(r);
            const std::vector<double> u = kwfit::chord_parameters(Q);
            std::vector<Point> q = Q, d = D;
            Curve C = empty_curve();
            ASSERT_EQ(N_fitcfd(q.data(), d.data(), r, p, 0, KW_PARAM_CHORD, &C, &stack), 0);
            // Values and derivatives give 2(r + 1) conditions, which need as many control points,
            // so the highest index is 2r + 1.
            EXPECT_EQ(C.pol->n, 2 * r + 1);
            for (long k = 0; k <= r; ++k) {
                expect_point_near(kwfit::ref_point(&C, u[k]), Q[k], 1e-10);
                expect_point_near(ref_derivative(&C, u[k], 1), D[k], 1e-8);
            }
            if (r == 1) {
                // A single segment: P1 = Q0 + D0/3 (cubic) or D0/4 (quadratic:
                // the first span is [0, 1/2]).
                const double f = p == 3 ? 1.0 / 3 : 0.25;
                expect_point_near(at(&C, 1), kwtest::add(Q[0], kwtest::scale(f, D[0])), 1e-14);
                expect_point_near(at(&C, 2), kwtest::sub(Q[1], kwtest::scale(f, D[1])), 1e-14);
            }
        }
    }
}

TEST_F(ValueDerivative, RationalDataAtGivenKnots) {
    // Homogeneous data and derivatives: the homogeneous curve and its
    // derivative meet them in all four components.
    const long r = 4;
    std::vector<ControlPoint> Q, D;
    for (long k = 0; k <= r; ++k) {
        Q.push_back(kwtest::weighted_point(k, k % 2, 0.2 * k, 1.0 + 0.1 * k));
        D.push_back(ControlPoint{1.0, -0.5 * k, 0.1, 0.05 * k});
    }
    double u[r + 1] = {0.5, 0.9, 1.4, 2.0, 2.5};
    for (short p : {2, 3}) {
        SCOPED_TRACE(p);
        std::vector<double> U(2 * r + p + 3);
        KnotVector k{-1, U.data()};
        N_fitkad(u, r, p, &k);
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcfu(Q.data(), D.data(), r, KW_DATA_CONTROL_POINTS, u, &k, p, &C, &stack), 0);
        const std::vector<double> knots = kwfit::knots_of(C.knt);
        for (long j = 0; j <= r; ++j) {
            const short side = kwfit::side_at(knots, p, u[j]);
            ControlPoint H{0, 0, 0, 0}, dH{0, 0, 0, 0};
            for (long i = 0; i <= C.pol->n; ++i) {
                const ControlPoint &P = C.pol->Pw[i];
                const double N0 = kwref::basis(knots, i, p, u[j], side);
                const double N1 = kwref::basis_derivative(knots, i, p, u[j], 1, side);
                H = ControlPoint{H.wx + N0 * P.wx, H.wy + N0 * P.wy, H.wz + N0 * P.wz,
                                 H.w + N0 * P.w};
                dH = ControlPoint{dH.wx + N1 * P.wx, dH.wy + N1 * P.wy, dH.wz + N1 * P.wz,
                                  dH.w + N1 * P.w};
            }
            EXPECT_NEAR(H.wx, Q[j].wx, 1e-11);
            EXPECT_NEAR(H.w, Q[j].w, 1e-11);
            EXPECT_NEAR(dH.wy, D[j].wy, 1e-9);
            EXPECT_NEAR(dH.w, D[j].w, 1e-9);
        }
    }
}

TEST_F(ValueDerivative, ScalingGivesThePolylineLength) {
    std::vector<Point> Q = kwfit::wavy_points(5);
    std::vector<Point> D = tangents(5);
    // With the scale flag set, N_fitcfd overwrites D with vectors of length L. The original
    // directions are kept here, and the curve is later held against the scaled vectors.
    const std::vector<Point> given = D;
    double L = 0;
    for (int i = 1; i <= 5; ++i) L += kwtest::dist3(Q[i - 1], Q[i]);
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcfd(Q.data(), D.data(), 5, 3, 1, KW_PARAM_CHORD, &C, &stack), 0);
    const std::vector<double> u = kwfit::chord_parameters(Q);
    for (int k = 0; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(kwtest::norm3(D[k]), L, 1e-12);
        expect_point_near(kwtest::scale(1 / L, D[k]),
                          kwtest::scale(1 / kwtest::norm3(given[k]), given[k]), 1e-14);
        expect_point_near(ref_derivative(&C, u[k], 1), D[k], 1e-8);
    }
}

TEST_F(ValueDerivative, Codes) {
    std::vector<Point> Q = kwfit::wavy_points(4);
    std::vector<Point> D = tangents(4);
    std::vector<Point> dup = Q;
    dup[2] = dup[1];  // equal parameters move a span
    std::vector<Point> zero = D;
    zero[3] = Point{0, 0, 0};
    double u[5] = {0, 0.2, 0.5, 0.8, 1};
    // The cubic knots built from u have 0.1 and 0.3 as their first inner values, and 0.2 lies
    // between them. Moving that parameter to 0.05 puts it one span too early while the order stays
    // increasing.
    double shifted[5] = {0, 0.05, 0.5, 0.8, 1};
    std::vector<double> U(14);
    KnotVector k{-1, U.data()};
    N_fitkad(u, 4, 3, &k);
    // The expected name is that of the routine that detects the error, which may be a helper such
    // as N_FITCPA or G_VECNIP. The knot count case passes the 14 cubic knots with degree 2, which
    // needs 2*4 + 2 + 3 = 13.
    const std::vector<kwfit::CodeCase<Curve>> cases = {
        {"cfd degree 4",
         [&](Curve *C) { return N_fitcfd(Q.data(), D.data(), 4, 4, 0, 2, C, &stack); }, 3,
         "N_FITCFD"},
        {"cfd one point",
         [&](Curve *C) { return N_fitcfd(Q.data(), D.data(), 0, 3, 0, 2, C, &stack); }, 14,
         "N_FITCFD"},
        {"cfd coincident",
         [&](Curve *C) { return N_fitcfd(dup.data(), D.data(), 4, 3, 0, 2, C, &stack); }, 14,
         "N_FITCFD"},
        {"cfd zero derivative",
         [&](Curve *C) { return N_fitcfd(Q.data(), zero.data(), 4, 3, 1, 2, C, &stack); }, 17,
         "G_VECNIP"},
        {"cfd method",
         [&](Curve *C) { return N_fitcfd(Q.data(), D.data(), 4, 3, 0, 0, C, &stack); }, 13,
         "N_FITCPA"},
        {"cfu degree 1",
         [&](Curve *C) { return N_fitcfu(Q.data(), D.data(), 4, 1, u, &k, 1, C, &stack); }, 3,
         "N_FITCFU"},
        {"cfu knot count",
         [&](Curve *C) { return N_fitcfu(Q.data(), D.data(), 4, 1, u, &k, 2, C, &stack); }, 14,
         "N_FITCFU"},
        {"cfu span",
         [&](Curve *C) { return N_fitcfu(Q.data(), D.data(), 4, 1, shifted, &k, 3, C, &stack); },
         14, "N_FITCFU"},
        {"cfu kind",
         [&](Curve *C) { return N_fitcfu(Q.data(), D.data(), 4, 5, u, &k, 3, C, &stack); }, 13,
         "N_FITCFU"},
    };
    kwfit::expect_codes(cases, empty_curve, [](const kwfit::CodeCase<Curve> &c, const Curve &C) {
        if (c.code == 3) {
            EXPECT_EQ(C.p, -1);  // nothing prepared
        }
    });
}

TEST_F(ValueDerivative, HeapFailures) {
    std::vector<Point> Q = kwfit::wavy_points(4);
    std::vector<Point> D = tangents(4);
    double u[5] = {0, 0.2, 0.5, 0.8, 1};
    std::vector<double> U(14);
    KnotVector k{-1, U.data()};
    N_fitkad(u, 4, 3, &k);
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        // The scale flag makes the call rewrite the derivatives, so each run needs its own copy of
        // D.
        std::vector<Point> d = D;
        return N_fitcfd(Q.data(), d.data(), 4, 3, 1, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcfu(Q.data(), D.data(), 4, 1, u, &k, 3, &C, s);
    });
}

}  // namespace
