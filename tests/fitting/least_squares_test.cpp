// Least-squares curves: plain, with end derivatives, and for closed
// sequences.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::chord_parameters;
using kwfit::empty_curve;
using kwfit::ref_derivative;
using kwtest::expect_point_near;

Point at(const Curve *C, long i) { return knotwork::detail::euclid(C->pol->Pw[i]); }

// The least-squares condition: the residuals at the inner parameters are
// orthogonal to each free basis function (control points first..last).
void expect_orthogonal_residuals(const Curve *C, const std::vector<Point> &Q,
                                 const std::vector<double> &u, long first, long last, double tol) {
    const std::vector<double> U = kwfit::knots_of(C->knt);
    for (long i = first; i <= last; ++i) {
        Point sum{0, 0, 0};
        for (size_t k = 1; k + 1 < Q.size(); ++k) {
            const double N = kwref::basis(U, i, C->p, u[k], kwfit::side_at(U, C->p, u[k]));
            sum = kwtest::add(sum, kwtest::scale(N, kwtest::sub(Q[k], kwfit::ref_point(C, u[k]))));
        }
        SCOPED_TRACE(i);
        expect_point_near(sum, Point{0, 0, 0}, tol);
    }
}

class LeastSquares : public kwtest::StackTest {};

TEST_F(LeastSquares, NormalEquationsHold) {
    const std::vector<Point> Q = kwfit::wavy_points(30);
    const std::vector<double> u = chord_parameters(Q);
    struct Case {
        long n;
        short p;
    };
    for (const Case &c :
         {Case{2, 1}, Case{2, 2}, Case{5, 5}, Case{8, 3}, Case{12, 4}, Case{20, 1}}) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " p=" << c.p);
        std::vector<Point> data = Q;
        Curve C = empty_curve();
        ASSERT_EQ(N_fitgca(data.data(), 30, c.n, c.p, KW_PARAM_CHORD, &C, &stack), 0);
        kwtest::expect_point_eq(at(&C, 0), Q[0]);
        kwtest::expect_point_eq(at(&C, c.n), Q[30]);
        expect_orthogonal_residuals(&C, Q, u, 1, c.n - 1, 1e-10);
        // The same knots and parameters given to the solver: the same curve.
        std::vector<double> uu = u;
        Curve G = empty_curve();
        ASSERT_EQ(N_fitcau(data.data(), 30, KW_DATA_POINTS, uu.data(), C.knt, c.n, c.p, &G, &stack),
                  0);
        for (long i = 0; i <= c.n; ++i) expect_point_near(at(&G, i), at(&C, i), 1e-12);
    }
}

TEST_F(LeastSquares, InterpolatesWhenSquareAndKeepsLines) {
    // r = n: the curve passes through every datum.
    const std::vector<Point> Q = kwfit::wavy_points(7);
    std::vector<Point> data = Q;
    Curve C = empty_curve();
    ASSERT_EQ(N_fitgca(data.data(), 7, 7, 3, KW_PARAM_CHORD, &C, &stack), 0);
    kwfit::expect_passes_through(&C, Q, chord_parameters(Q), 1e-10);
    // Collinear data: every control point on their line.
    std::vector<Point> line;
    for (int i = 0; i <= 15; ++i) {
        const double t = i + 0.4 * std::sin(i);
        line.push_back(Point{1 + 2 * t, -1 + t, 0.5 * t});
    }
    Curve L = empty_curve();
    ASSERT_EQ(N_fitgca(line.data(), 15, 6, 3, KW_PARAM_CHORD, &L, &stack), 0);
    const Point d{2, 1, 0.5};
    for (long i = 0; i <= 6; ++i) {
        const Point v = kwtest::sub(at(&L, i), line[0]);
        expect_point_near(kwtest::cross3(v, d), Point{0, 0, 0}, 1e-10);
    }
}

TEST_F(LeastSquares, RationalDataInFourSpace) {
    // ControlPoint data are fitted in homogeneous space: the weights are
    // approximated like coordinates; r = n reproduces them.
    std::vector<ControlPoint> Q;
    std::vector<double> u;
    for (int i = 0; i <= 6; ++i) {
        Q.push_back(kwtest::weighted_point(i, i % 3, 0.2 * i, 1 + 0.1 * i));
        u.push_back(i / 6.0 + (i > 0 && i < 6 ? 0.01 * i : 0));
    }
    std::vector<double> U(11);
    KnotVector k{-1, U.data()};
    ASSERT_EQ(N_fitkna(u.data(), 6, 6, 3, &k), 0);
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcau(Q.data(), 6, KW_DATA_CONTROL_POINTS, u.data(), &k, 6, 3, &C, &stack), 0);
    for (int i = 0; i <= 6; ++i) {
        const ControlPoint H = kwfit::ref_homogeneous(&C, u[i]);
        EXPECT_NEAR(H.w, Q[i].w, 1e-11);
        EXPECT_NEAR(H.wx, Q[i].wx, 1e-11);
    }
}

TEST_F(LeastSquares, EndDerivativesAreHeld) {
    const std::vector<Point> Q = kwfit::wavy_points(25);
    Point Ds[3] = {{0, 0, 0}, {20, 5, 0}, {0, -40, 3}};
    Point De[3] = {{0, 0, 0}, {15, -2, 1}, {5, 5, 5}};
    for (long ks : {0L, 1L, 2L}) {
        for (long ke : {0L, 1L, 2L}) {
            SCOPED_TRACE(testing::Message() << "ks=" << ks << " ke=" << ke);
            std::vector<Point> data = Q;
            Curve C = empty_curve();
            ASSERT_EQ(N_fitgah(data.data(), 25, Ds, ks, De, ke, 10, 3, KW_PARAM_CHORD, &C, &stack),
                      0);
            for (int i = 1; i <= ks; ++i)
                expect_point_near(ref_derivative(&C, 0.0, i), Ds[i], 1e-8);
            for (int i = 1; i <= ke; ++i)
                expect_point_near(ref_derivative(&C, 1.0, i), De[i], 1e-8);
            expect_orthogonal_residuals(&C, Q, chord_parameters(Q), ks + 1, 10 - ke - 1, 1e-9);
        }
    }
    // ks = 1, cubic: P1 = P0 + Ds1 (U4 - U1) / 3.
    std::vector<Point> data = Q;
    Curve C = empty_curve();
    ASSERT_EQ(N_fitgah(data.data(), 25, Ds, 1, De, 0, 10, 3, KW_PARAM_CHORD, &C, &stack), 0);
    const double *U = C.knt->U;
    expect_point_near(at(&C, 1), kwtest::add(Q[0], kwtest::scale((U[4] - U[1]) / 3, Ds[1])), 1e-13);
    // No derivatives held: the plain fit on the same parameters and knots.
    std::vector<double> u = chord_parameters(Q);
    Curve P = empty_curve(), G = empty_curve();
    ASSERT_EQ(N_fitgca(data.data(), 25, 10, 3, KW_PARAM_CHORD, &P, &stack), 0);
    ASSERT_EQ(N_fitghu(data.data(), 25, KW_DATA_POINTS, nullptr, 0, nullptr, 0, u.data(), P.knt, 10,
                       3, &G, &stack),
              0);
    for (long i = 0; i <= 10; ++i) expect_point_near(at(&G, i), at(&P, i), 1e-11);
}

TEST_F(LeastSquares, DerivativesHeldAtTheKnotsNotTheFirstParameter) {
    // u[0] and u[r] inside the end spans: the derivatives hold at the
    // curve's ends U[0] and U[m].
    const std::vector<Point> Q = kwfit::wavy_points(12);
    std::vector<double> u = chord_parameters(Q);
    for (double &t : u) t = 0.05 + 0.9 * t;
    std::vector<double> U = kwtest::clamped_uniform_knots(6, 3);
    KnotVector k{static_cast<long>(U.size()) - 1, U.data()};
    Point Ds[3] = {{0, 0, 0}, {10, 1, 0}, {0, 30, 0}};
    Point De[2] = {{0, 0, 0}, {12, -1, 2}};
    std::vector<Point> data = Q;
    Curve C = empty_curve();
    ASSERT_EQ(
        N_fitghu(data.data(), 12, KW_DATA_POINTS, Ds, 2, De, 1, u.data(), &k, 6, 3, &C, &stack), 0);
    expect_point_near(ref_derivative(&C, 0.0, 1), Ds[1], 1e-9);
    expect_point_near(ref_derivative(&C, 0.0, 2), Ds[2], 1e-8);
    expect_point_near(ref_derivative(&C, 1.0, 1), De[1], 1e-9);
}

// Points round a closed curve, Q[r] = Q[0].
std::vector<Point> loop(long r) {
    std::vector<Point> Q;
    for (long i = 0; i <= r; ++i) {
        const double t = 2 * M_PI * (i % r) / r + 0.05 * std::sin(3.0 * (i % r));
        Q.push_back(Point{3 * std::cos(t), 2 * std::sin(t), 0.3 * std::sin(2 * t)});
    }
    return Q;
}

TEST_F(LeastSquares, ClosedSequencesJoinSmoothly) {
    const std::vector<Point> Q = loop(20);
    for (long k : {1L, 2L}) {
        SCOPED_TRACE(k);
        std::vector<Point> data = Q;
        Curve C = empty_curve();
        ASSERT_EQ(N_fitgac(data.data(), 20, nullptr, k, 9, 3, KW_PARAM_CHORD, &C, &stack), 0);
        for (int i = 1; i <= k; ++i) {
            const Point a = ref_derivative(&C, 0.0, i);
            expect_point_near(a, ref_derivative(&C, 1.0, i), 1e-9 * kwtest::norm3(a));
            EXPECT_GT(kwtest::norm3(a), 1.0);
        }
    }
    // Given derivatives are held at both ends.
    Point D[2] = {{0, 0, 0}, {0, 12, 1}};
    std::vector<Point> data = Q;
    Curve G = empty_curve();
    ASSERT_EQ(N_fitgac(data.data(), 20, D, 1, 9, 3, KW_PARAM_CHORD, &G, &stack), 0);
    expect_point_near(ref_derivative(&G, 0.0, 1), D[1], 1e-9);
    expect_point_near(ref_derivative(&G, 1.0, 1), D[1], 1e-9);
}

TEST_F(LeastSquares, ClosedFitOnAnyParameterRange) {
    // The same data on u and on 10 u (knots times 10): the same control
    // points, and equal seam derivatives.
    const std::vector<Point> Q = loop(20);
    std::vector<double> u = chord_parameters(Q);
    std::vector<double> U(14);
    KnotVector k{-1, U.data()};
    ASSERT_EQ(N_fitkna(u.data(), 20, 9, 3, &k), 0);
    std::vector<double> u10 = u, U10 = U;
    for (double &t : u10) t *= 10;
    for (double &t : U10) t *= 10;
    KnotVector k10{k.m, U10.data()};
    std::vector<Point> data = Q;
    Curve A = empty_curve(), B = empty_curve();
    ASSERT_EQ(N_fitgcu(data.data(), 20, KW_DATA_POINTS, nullptr, 2, u.data(), &k, 9, 3, &A, &stack),
              0);
    ASSERT_EQ(
        N_fitgcu(data.data(), 20, KW_DATA_POINTS, nullptr, 2, u10.data(), &k10, 9, 3, &B, &stack),
        0);
    for (long i = 0; i <= 9; ++i) {
        SCOPED_TRACE("u and 10 u");
        expect_point_near(at(&A, i), at(&B, i), 1e-10);
    }
    for (int i = 1; i <= 2; ++i) {
        const Point a = ref_derivative(&B, 0.0, i);
        expect_point_near(a, ref_derivative(&B, 10.0, i), 1e-9 * kwtest::norm3(a));
    }
    // ControlPoint data: the homogeneous derivatives agree at the seam.
    std::vector<ControlPoint> H;
    for (const Point &P : Q) H.push_back(ControlPoint{P.x, P.y, P.z, KW_ABSENT_W});
    Curve R = empty_curve();
    ASSERT_EQ(
        N_fitgcu(H.data(), 20, KW_DATA_CONTROL_POINTS, nullptr, 2, u.data(), &k, 9, 3, &R, &stack),
        0);
    for (long i = 0; i <= 9; ++i) expect_point_near(at(&R, i), at(&A, i), 1e-9);
}

TEST_F(LeastSquares, Codes) {
    std::vector<Point> Q = kwfit::wavy_points(40);
    std::vector<double> u = chord_parameters(Q);
    std::vector<double> U(60);
    KnotVector k{-1, U.data()};
    N_fitkna(u.data(), 9, 5, 3, &k);  // r = 9, n = 5
    std::vector<double> down = u;
    std::swap(down[3], down[4]);
    // All inner parameters below U[n-1]: the last inner point never opens.
    std::vector<double> low = u;
    for (int i = 1; i <= 8; ++i) low[i] = 0.01 * i;
    Point *q = Q.data();
    Point D[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<kwfit::CodeCase<Curve>> cases = {
        {"cau knot count",
         [&](Curve *C) { return N_fitcau(q, 9, 1, u.data(), &k, 4, 3, C, &stack); }, 14,
         "N_FITCAU"},
        {"cau n < 2",
         [&](Curve *C) {
             KnotVector k1{4, U.data()};
             return N_fitcau(q, 9, 1, u.data(), &k1, 1, 2, C, &stack);
         },
         14, "N_FITCAU"},
        {"cau decreasing",
         [&](Curve *C) { return N_fitcau(q, 9, 1, down.data(), &k, 5, 3, C, &stack); }, 14,
         "N_FITCAU"},
        {"cau coverage",
         [&](Curve *C) { return N_fitcau(q, 9, 1, low.data(), &k, 5, 3, C, &stack); }, 14,
         "N_FITCAU"},
        {"cau kind", [&](Curve *C) { return N_fitcau(q, 9, 3, u.data(), &k, 5, 3, C, &stack); }, 13,
         "N_FITCAU"},
        {"gca r < n", [&](Curve *C) { return N_fitgca(q, 4, 5, 3, 2, C, &stack); }, 14, "N_FITGCA"},
        {"gca degree 0", [&](Curve *C) { return N_fitgca(q, 9, 5, 0, 2, C, &stack); }, 3,
         "N_FITGCA"},
        {"gca degree 29", [&](Curve *C) { return N_fitgca(q, 40, 30, 29, 2, C, &stack); }, 3,
         "N_FITGCA"},
        {"ghu both held",
         [&](Curve *C) { return N_fitghu(q, 9, 1, D, 2, D, 2, u.data(), &k, 5, 3, C, &stack); }, 0,
         ""},
        {"gah ks = p", [&](Curve *C) { return N_fitgah(q, 9, D, 3, D, 0, 5, 3, 2, C, &stack); }, 14,
         "N_FITGAH"},
        {"gah no free point",
         [&](Curve *C) { return N_fitgah(q, 9, D, 2, D, 2, 4, 3, 2, C, &stack); }, 14, "N_FITGAH"},
        {"ghu kind",
         [&](Curve *C) { return N_fitghu(q, 9, 4, D, 1, D, 1, u.data(), &k, 5, 3, C, &stack); }, 13,
         "N_FITGHU"},
        {"ghu decreasing",
         [&](Curve *C) { return N_fitghu(q, 9, 1, D, 1, D, 1, down.data(), &k, 5, 3, C, &stack); },
         14, "N_FITGHU"},
        {"gac n = -1", [&](Curve *C) { return N_fitgac(q, 9, nullptr, 0, -1, 3, 2, C, &stack); },
         14, "N_FITGAH"},
        {"gac p = 0", [&](Curve *C) { return N_fitgac(q, 9, nullptr, 0, 5, 0, 2, C, &stack); }, 14,
         "N_FITGAH"},
        {"gac p = 29", [&](Curve *C) { return N_fitgac(q, 40, nullptr, 1, 30, 29, 2, C, &stack); },
         3, "N_FITGAH"},
        {"gac order 6", [&](Curve *C) { return N_fitgac(q, 40, nullptr, 6, 20, 7, 2, C, &stack); },
         20, "N_CURDER"},
        {"gcu kind",
         [&](Curve *C) { return N_fitgcu(q, 9, 3, nullptr, 1, u.data(), &k, 5, 3, C, &stack); }, 13,
         "N_FITGCU"},
        {"gcu range",
         [&](Curve *C) {
             std::vector<double> flat(41, 0.5);
             return N_fitgcu(q, 9, 1, nullptr, 1, flat.data(), &k, 5, 3, C, &stack);
         },
         14, "N_FITGCU"},
        {"gcu p = 0",
         [&](Curve *C) {
             KnotVector k0{6, U.data()};
             return N_fitgcu(q, 9, 1, nullptr, 0, u.data(), &k0, 5, 0, C, &stack);
         },
         14, "N_FITGHU"},
    };
    // Table of failures (the one accepted size case is checked apart).
    std::vector<kwfit::CodeCase<Curve>> failing;
    for (const auto &c : cases)
        if (c.code != 0) failing.push_back(c);
    kwfit::expect_codes(failing, empty_curve);
    // r = 9, n = 5 with two derivatives held at each end is accepted
    // (ks + ke = 4 < 5).
    Curve C = empty_curve();
    EXPECT_EQ(cases[8].call(&C), 0);
    // Early size failures allocate nothing.
    for (int i : {13, 14, 15}) {
        knotwork::detail::set_heap_failure(0);
        Curve E = empty_curve();
        EXPECT_EQ(cases[i].call(&E), 1);
        EXPECT_EQ(knotwork::detail::heap_requests(), 0) << cases[i].what;
    }
}

TEST_F(LeastSquares, HeapFailures) {
    std::vector<Point> Q = loop(20);
    std::vector<double> u = chord_parameters(Q);
    std::vector<double> U(14);
    KnotVector k{-1, U.data()};
    N_fitkna(u.data(), 20, 9, 3, &k);
    Point D[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgca(Q.data(), 20, 9, 3, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcau(Q.data(), 20, 1, u.data(), &k, 9, 3, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitghu(Q.data(), 20, 1, D, 2, D, 1, u.data(), &k, 9, 3, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgah(Q.data(), 20, D, 1, D, 2, 9, 3, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgac(Q.data(), 20, nullptr, 2, 9, 3, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgcu(Q.data(), 20, 1, nullptr, 2, u.data(), &k, 9, 3, &C, s);
    });
}

}  // namespace
