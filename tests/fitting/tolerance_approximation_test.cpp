// Approximation within a tolerance: every inner datum lies within the
// tolerance of the result, the degree is the one asked for, held ends and
// the closed treatment behave, bad sizes are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "fitting/fit_fixtures.h"
#include "fitting/tolerance_fit_data.h"

namespace {

using kwfit::empty_curve;
using kwfit::ref_point;


void expect_inner_within(const Curve *C, const std::vector<Point> &Q, double tol) {
    for (size_t j = 1; j + 1 < Q.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_LE(kwfit::distance_to_curve(C, Q[j]), tol * (1 + 1e-9));
    }
}

std::vector<Point> spiral(long n) {
    std::vector<Point> Q;
    for (long i = 0; i <= n; ++i) {
        const double t = 4.0 * static_cast<double>(i) / static_cast<double>(n);
        Q.push_back(Point{(1 + 0.2 * t) * std::cos(t), (1 + 0.2 * t) * std::sin(t), 0.1 * t});
    }
    return Q;
}

// Points along a gentle arc with one point that steps back: the refit
// smooths the step, and the inversion of that point lands below its
// predecessor's parameter.
std::vector<Point> doubling_back() {
    std::vector<Point> Q;
    for (int i = 0; i <= 16; ++i) {
        const double x = i == 8 ? 0.65 : 0.1 * i;
        Q.push_back(Point{x, 0.2 * std::sin(2 * x), 0.0});
    }
    return Q;
}

class ToleranceApproximation : public kwtest::StackTest {};

TEST_F(ToleranceApproximation, InnerDataWithinTolerance) {
    struct Case {
        const char *what;
        int routine;  // 0 N_fitcae, 1 N_fitcet held 3, 2 N_fitcet with tangents, held 0
        short ds, dmax, raise;
        double tol;
        bool back;
    };
    const std::vector<Case> cases = {
        {"open, raise ends", 0, 1, 3, 1, 1e-3, false},
        {"open, raise all", 0, 2, 3, 0, 1e-3, false},
        {"open, ds = dmax", 0, 3, 3, 0, 1e-2, false},
        {"held ends", 1, 1, 3, 0, 1e-3, false},
        {"held ends, degree 2", 1, 2, 2, 1, 1e-3, false},
        {"tangents", 2, 2, 3, 1, 1e-3, false},
        {"data doubling back", 0, 1, 3, 1, 2e-2, true},
        {"data doubling back, held", 1, 1, 3, 1, 2e-2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Point> Q = c.back ? doubling_back() : spiral(40);
        const long n = static_cast<long>(Q.size()) - 1;
        Curve C = empty_curve();
        if (c.routine == 0) {
            ASSERT_EQ(N_fitcae(Q.data(), n, 0, c.ds, c.dmax, c.tol, c.raise, &C, &stack), 0);
        } else {
            Point T0 = kwtest::sub(Q[1], Q[0]);
            Point T1 = kwtest::sub(Q[n], Q[n - 1]);
            const bool tangents = c.routine == 2;
            ASSERT_EQ(N_fitcet(Q.data(), n, tangents ? 0 : 3, tangents ? &T0 : nullptr,
                               tangents ? &T1 : nullptr, 0, c.ds, c.dmax, c.tol, c.raise, &C,
                               &stack),
                      0);
        }
        EXPECT_EQ(C.p, c.dmax);
        EXPECT_EQ(C.knt->m, C.pol->n + C.p + 1);
        expect_inner_within(&C, Q, c.tol);
        if (c.routine < 2) {
            kwtest::expect_point_near(ref_point(&C, 0.0), Q[0], 1e-10);
            kwtest::expect_point_near(ref_point(&C, 1.0), Q[n], 1e-10);
        }
        EXPECT_LT(C.pol->n, n);
    }
}

TEST_F(ToleranceApproximation, TangentsAreHeld) {
    std::vector<Point> Q = spiral(30);
    const long n = 30;
    const Point T0{0.0, 1.0, 0.1};
    const Point T1{-1.0, -1.0, 0.0};
    for (const short flag : {0, 1}) {
        SCOPED_TRACE(flag);
        Point a = T0, b = T1;
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcet(Q.data(), n, 3, &a, &b, flag, 2, 3, 1e-3, 1, &C, &stack), 0);
        EXPECT_EQ(a.x, T0.x);  // the caller's vectors are not changed
        EXPECT_EQ(b.x, T1.x);
        const Point D0 = kwfit::ref_derivative(&C, 0.0, 1);
        const Point D1 = kwfit::ref_derivative(&C, 1.0, 1);
        double L = 0.0;
        for (long i = 1; i <= n; ++i) L += kwtest::dist3(Q[i - 1], Q[i]);
        const double s0 = flag == 0 ? L / kwtest::norm3(T0) : 1.0;
        const double s1 = flag == 0 ? L / kwtest::norm3(T1) : 1.0;
        kwtest::expect_point_near(D0, kwtest::scale(s0, T0), 1e-7 * L);
        kwtest::expect_point_near(D1, kwtest::scale(s1, T1), 1e-7 * L);
        expect_inner_within(&C, Q, 1e-3);
    }
}

TEST_F(ToleranceApproximation, DegreeTwoHeldEndsKeepEndKnots) {
    std::vector<Point> Q = spiral(20);
    const long n = 20;
    // The interpolation's first and last interior knots: means of pairs of
    // chord-length parameters.
    const std::vector<double> u = kwfit::chord_parameters(Q);
    const double first = 0.5 * (u[1] + u[2]);
    const double last = 0.5 * (u[n - 2] + u[n - 1]);
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcet(Q.data(), n, 3, nullptr, nullptr, 0, 2, 2, 0.5, 0, &C, &stack), 0);
    EXPECT_NEAR(C.knt->U[3], first, 1e-14);
    EXPECT_NEAR(C.knt->U[C.pol->n], last, 1e-14);
    EXPECT_LT(C.pol->n, n);
}

TEST_F(ToleranceApproximation, ClosedData) {
    std::vector<Point> Q;
    const long n = 32;
    for (long i = 0; i <= n; ++i) {
        const double t = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        Q.push_back(Point{std::cos(t) + 0.1 * std::cos(3 * t), std::sin(t), 0.0});
    }
    Q[n] = Q[0];
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcae(Q.data(), n, 1, 2, 3, 1e-3, 0, &C, &stack), 0);
    expect_inner_within(&C, Q, 1e-3);
    kwtest::expect_point_near(ref_point(&C, 0.0), Q[0], 1e-10);
    kwtest::expect_point_near(ref_point(&C, 1.0), Q[n], 1e-10);
    // Both ends carry the seam derivative: the closed curve is smooth there.
    kwtest::expect_point_near(kwfit::ref_derivative(&C, 0.0, 1), kwfit::ref_derivative(&C, 1.0, 1),
                              1e-8);

    // Ends further apart than MTOL: open, also with start degree 1.
    std::vector<Point> R = spiral(20);
    Curve A = empty_curve();
    Curve B = empty_curve();
    ASSERT_EQ(N_fitcae(R.data(), 20, 1, 1, 3, 1e-3, 0, &A, &stack), 0);
    ASSERT_EQ(N_fitcae(R.data(), 20, 0, 1, 3, 1e-3, 0, &B, &stack), 0);
    ASSERT_EQ(A.pol->n, B.pol->n);
    for (long i = 0; i <= A.knt->m; ++i) EXPECT_EQ(A.knt->U[i], B.knt->U[i]);
    for (long i = 0; i <= A.pol->n; ++i) EXPECT_EQ(std::memcmp(&A.pol->Pw[i], &B.pol->Pw[i], sizeof(ControlPoint)), 0);
}

TEST_F(ToleranceApproximation, ImposedEndDerivativesSurviveTheRemovals) {
    // A closed 3-D loop of 41 points: at every pair of degrees the two ends
    // of the closed fit carry one derivative, so the loop is smooth at the
    // seam.
    std::vector<Point> loop;
    const long n = 40;
    for (long i = 0; i <= n; ++i) {
        const double t = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        loop.push_back(Point{2 * std::cos(t) + 0.3 * std::cos(2 * t), 1.5 * std::sin(t),
                             0.4 * std::sin(3 * t)});
    }
    loop[n] = loop[0];
    const short closed_degrees[][2] = {{2, 2}, {3, 3}, {4, 4}, {2, 3}};
    for (const auto &dd : closed_degrees) {
        SCOPED_TRACE(testing::Message() << "closed, degrees " << dd[0] << " to " << dd[1]);
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcae(loop.data(), n, 1, dd[0], dd[1], 0.1, 0, &C, &stack), 0);
        EXPECT_EQ(C.p, dd[1]);
        const Point D0 = kwfit::ref_derivative(&C, 0.0, 1), D1 = kwfit::ref_derivative(&C, 1.0, 1);
        EXPECT_LT(kwtest::dist3(D0, D1), 1e-9 * kwtest::norm3(D0));
    }
    // The same points fitted open with tangent ends and the end points
    // free: each end derivative is the given tangent scaled to the
    // polygon's length.
    const std::vector<Point> &Q = loop;
    double L = 0.0;
    for (long i = 1; i <= n; ++i) L += kwtest::dist3(Q[i - 1], Q[i]);
    const Point T0{1.0, 1.0, 0.0}, T1{-1.0, 0.2, 0.3};
    const short open_degrees[][2] = {{2, 2}, {3, 3}, {2, 3}};
    for (const auto &dd : open_degrees)
        for (int ends = 1; ends <= 3; ++ends) {
            SCOPED_TRACE(testing::Message() << "tangents " << ends << ", degrees " << dd[0] << " to "
                                            << dd[1]);
            Point a = T0, b = T1;
            Curve C = empty_curve();
            ASSERT_EQ(N_fitcet(loop.data(), n, 0, ends & 1 ? &a : nullptr, ends & 2 ? &b : nullptr, 0,
                               dd[0], dd[1], 0.3, 1, &C, &stack),
                      0);
            if (ends & 1)
                kwtest::expect_point_near(kwfit::ref_derivative(&C, 0.0, 1),
                                          kwtest::scale(L / kwtest::norm3(T0), T0), 1e-9 * L);
            if (ends & 2)
                kwtest::expect_point_near(kwfit::ref_derivative(&C, 1.0, 1),
                                          kwtest::scale(L / kwtest::norm3(T1), T1), 1e-9 * L);
        }
}

TEST_F(ToleranceApproximation, Errors) {
    std::vector<Point> Q = spiral(10);
    std::vector<Point> Z = Q;
    Z[10] = Z[0];
    Point zero{0, 0, 0};
    Point t{1, 0, 0};
    Curve small = empty_curve();
    ASSERT_EQ(U_getcur(&small, 5, 3, 9, &stack), 0);
    const std::vector<kwfit::CodeCase<Curve>> cases = {
        {"n < dmax", [&](Curve *C) { return N_fitcae(Q.data(), 2, 0, 1, 3, 1e-3, 0, C, &stack); },
         14, "N_FITCAE"},
        {"dmax < ds", [&](Curve *C) { return N_fitcae(Q.data(), 10, 0, 3, 2, 1e-3, 0, C, &stack); },
         14, "N_FITCAE"},
        {"closed, ds 1", [&](Curve *C) { return N_fitcae(Z.data(), 10, 1, 1, 3, 1e-3, 0, C, &stack); },
         14, "N_FITCAE"},
        {"too small", [&](Curve *) { return N_fitcae(Q.data(), 10, 0, 1, 3, 1e-3, 0, &small, &stack); },
         9, "N_FITCAE"},
        {"cet n < dmax",
         [&](Curve *C) { return N_fitcet(Q.data(), 2, 3, nullptr, nullptr, 0, 1, 3, 1e-3, 0, C, &stack); },
         14, "N_FITCET"},
        {"cet dmax < ds",
         [&](Curve *C) { return N_fitcet(Q.data(), 10, 3, nullptr, nullptr, 0, 3, 2, 1e-3, 0, C, &stack); },
         14, "N_FITCET"},
        {"zero tangent",
         [&](Curve *C) { return N_fitcet(Q.data(), 10, 3, &t, &zero, 0, 1, 3, 1e-3, 0, C, &stack); },
         17, "G_VECNIP"},
        {"cet too small",
         [&](Curve *) { return N_fitcet(Q.data(), 10, 3, nullptr, nullptr, 0, 1, 3, 1e-3, 0, &small, &stack); },
         9, "N_FITCET"},
    };
    kwfit::expect_codes(cases, empty_curve);
}

TEST_F(ToleranceApproximation, HeapFailure) {
    std::vector<Point> Q = spiral(16);
    std::vector<Point> Z;
    for (long i = 0; i <= 16; ++i) {
        const double a = 2.0 * M_PI * static_cast<double>(i) / 16.0;
        Z.push_back(Point{std::cos(a), std::sin(a), 0.0});
    }
    Z[16] = Z[0];
    Point T0{0, 1, 0};
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcae(Q.data(), 16, 0, 1, 3, 1e-3, 0, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcae(Z.data(), 16, 1, 2, 3, 1e-3, 0, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcet(Q.data(), 16, 3, &T0, nullptr, 0, 2, 3, 1e-3, 1, &C, s);
    });
}

}  // namespace

namespace {

// A smooth random space curve: a few harmonics with seeded amplitudes,
// closed (the last point equal to the first) or open over part of a turn.
std::vector<Point> random_curve(std::mt19937 &rng, long n, bool closed) {
    std::uniform_real_distribution<double> a(-1.0, 1.0);
    double c[3][4];
    for (auto &row : c)
        for (double &x : row) x = a(rng);
    const double turn = closed ? 2.0 * M_PI : 1.2 * M_PI;
    std::vector<Point> Q;
    for (long i = 0; i <= n; ++i) {
        const double t = turn * static_cast<double>(i) / static_cast<double>(n);
        double X[3];
        for (int k = 0; k < 3; ++k)
            X[k] = (k == 0 ? 2.0 * std::cos(t) : k == 1 ? 1.5 * std::sin(t) : 0.0) +
                   0.4 * c[k][0] * std::cos(2 * t) + 0.4 * c[k][1] * std::sin(2 * t) +
                   0.2 * c[k][2] * std::cos(3 * t) + 0.2 * c[k][3] * std::sin(3 * t);
        Q.push_back(Point{X[0], X[1], X[2]});
    }
    if (closed) Q[n] = Q[0];
    return Q;
}

double polygon_length(const std::vector<Point> &Q) {
    double L = 0.0;
    for (size_t i = 1; i < Q.size(); ++i) L += kwtest::dist3(Q[i - 1], Q[i]);
    return L;
}

}  // namespace

// Every raise option and every (ds, dmax) the header allows, on the point
// sets whose refit at raise 1 and dmax 5 once lost its held derivatives
// (the least-squares system nearly singular next to a held end) and on
// seeded random curves: a closed fit has equal end derivatives to 1e-9
// relative, a tangent fit keeps its given tangents to 1e-9 of the length.
TEST_F(ToleranceApproximation, HeldDerivativesSurviveEveryRaiseAndDegreeRange) {
    std::mt19937 rng(10301);
    struct Data {
        std::vector<Point> Q;
        bool closed;
        double tol;
    };
    std::vector<Data> data;
    data.push_back({std::vector<Point>(kwfit::kClosedLoop57, kwfit::kClosedLoop57 + 57), true,
                    0.00085549250662261594});
    data.push_back({std::vector<Point>(kwfit::kOpenCurve107, kwfit::kOpenCurve107 + 107), false,
                    0.026928269074703994});
    data.push_back({std::vector<Point>(kwfit::kOpenCurve92, kwfit::kOpenCurve92 + 92), false,
                    0.15164396499325239});
    for (int k = 0; k < 2; ++k) {
        data.push_back({random_curve(rng, 60 + 20 * k, true), true, 2e-3});
        data.push_back({random_curve(rng, 70 + 20 * k, false), false, 5e-3});
    }
    const Point T0{0.49421203858685492, 1, -0.7282950335226035};
    const Point T1{-0.16772573904084309, 0.65753994937145432, 0.46135964860830914};
    for (size_t d = 0; d < data.size(); ++d) {
        const std::vector<Point> &Q = data[d].Q;
        const long n = static_cast<long>(Q.size()) - 1;
        const double L = polygon_length(Q);
        for (short raise = 1; raise <= 2; ++raise)
            for (short dmax = 2; dmax <= 7; ++dmax)
                for (short ds = 2; ds <= dmax; ++ds) {
                    SCOPED_TRACE(testing::Message() << "data " << d << " raise " << raise << " ds "
                                                    << ds << " dmax " << dmax);
                    std::vector<Point> P = Q;
                    Curve C = empty_curve();
                    if (data[d].closed) {
                        ASSERT_EQ(N_fitcae(P.data(), n, 1, ds, dmax, data[d].tol, raise, &C, &stack),
                                  0);
                        const double a = C.knt->U[0], b = C.knt->U[C.knt->m];
                        const Point D0 = kwfit::ref_derivative(&C, a, 1);
                        const Point D1 = kwfit::ref_derivative(&C, b, 1);
                        EXPECT_LE(kwtest::dist3(D0, D1), 1e-9 * kwtest::norm3(D0));
                        continue;
                    }
                    Point a = T0, b = T1;
                    ASSERT_EQ(N_fitcet(P.data(), n, 3, &a, &b, 0, ds, dmax, data[d].tol, raise, &C,
                                       &stack),
                              0);
                    const double u0 = C.knt->U[0], u1 = C.knt->U[C.knt->m];
                    kwtest::expect_point_near(kwfit::ref_derivative(&C, u0, 1),
                                              kwtest::scale(L / kwtest::norm3(T0), T0), 1e-9 * L);
                    kwtest::expect_point_near(kwfit::ref_derivative(&C, u1, 1),
                                              kwtest::scale(L / kwtest::norm3(T1), T1), 1e-9 * L);
                    kwtest::expect_point_near(kwfit::ref_point(&C, u0), Q[0], 1e-12 * L);
                    kwtest::expect_point_near(kwfit::ref_point(&C, u1), Q[n], 1e-12 * L);
                }
    }
}

namespace {

// The two ways a host reads a direction cosine in double arithmetic.
double cosine_of_squares(const Point &a, const Point &b) {
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return dot / std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
}

double cosine_of_norms(const Point &a, const Point &b) {
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return dot / (kwtest::norm3(a) * kwtest::norm3(b));
}

}  // namespace

// The end derivatives, as N_curder gives them, read along the given
// tangents in plain double arithmetic: both cosines at most one unit in the
// last place below 1 (the angle by acos at most 8.6e-7 degrees). Once the
// derivative was parallel to rounding but read 1.2e-6 degrees off; on
// random data and tangents about one end in twenty did. The data: the
// 107-point curve of that report, and seeded random curves (3-D and flat)
// with random tangents, both flags, one or both ends, every raise, and
// start and end degrees drawn from what the header allows.
TEST_F(ToleranceApproximation, EndDerivativesReadAlongTheirTangents) {
    std::mt19937 rng(10302);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> degree(2, 7);
    const double floor = 1.0 - DBL_EPSILON / 2;
    auto expect_along = [&](Curve *C, double u, short side, const Point &T) {
        Point D[2];
        ASSERT_EQ(N_curder(C, u, side, 1, D), 0);
        EXPECT_GE(cosine_of_squares(D[1], T), floor);
        EXPECT_GE(cosine_of_norms(D[1], T), floor);
    };
    {
        std::vector<Point> Q(kwfit::kOpenCurve107, kwfit::kOpenCurve107 + 107);
        Point T0{0.49421203858685492, 1, -0.7282950335226035};
        Point T1{-0.16772573904084309, 0.65753994937145432, 0.46135964860830914};
        const Point a = T0, b = T1;
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcet(Q.data(), 106, 3, &T0, &T1, 0, 3, 5, 0.026928269074703994, 1, &C,
                           &stack),
                  0);
        expect_along(&C, C.knt->U[0], KW_SIDE_RIGHT, a);
        expect_along(&C, C.knt->U[C.knt->m], KW_SIDE_LEFT, b);
        for (size_t j = 1; j + 1 < Q.size(); j += 15)
            EXPECT_LE(kwfit::distance_to_curve(&C, Q[j]), 0.026928269074703994 * (1 + 1e-9));
    }
    for (int t = 0; t < 48; ++t) {
        SCOPED_TRACE(t);
        std::vector<Point> Q = random_curve(rng, 30 + 4 * t, false);
        if (t % 4 == 0)
            for (Point &q : Q) q.z = 0.0;
        const long n = static_cast<long>(Q.size()) - 1;
        const short flag = static_cast<short>(t % 2);
        const double scale = flag ? polygon_length(Q) : 1.0;
        Point T0{scale * unit(rng), scale * unit(rng), t % 4 == 0 ? 0.0 : scale * unit(rng)};
        Point T1{scale * unit(rng), scale * unit(rng), t % 4 == 0 ? 0.0 : scale * unit(rng)};
        const Point a = T0, b = T1;
        const int ends = t % 3;  // 0 both, 1 the start only, 2 the end only
        short dmax = static_cast<short>(degree(rng));
        short ds = static_cast<short>(std::uniform_int_distribution<int>(2, dmax)(rng));
        const short raise = static_cast<short>(1 + t / 2 % 2);
        const double tol = std::pow(10.0, -1.0 - 3.0 * (unit(rng) + 1.0) / 2.0);
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcet(Q.data(), n, static_cast<short>(t % 4), ends == 2 ? nullptr : &T0,
                           ends == 1 ? nullptr : &T1, flag, ds, dmax, tol, raise, &C, &stack),
                  0);
        if (ends != 2) expect_along(&C, C.knt->U[0], KW_SIDE_RIGHT, a);
        if (ends != 1) expect_along(&C, C.knt->U[C.knt->m], KW_SIDE_LEFT, b);
        if (t % 4 == 0) {  // flat data and tangents: a flat result
            for (long i = 0; i <= C.pol->n; ++i) EXPECT_EQ(C.pol->Pw[i].wz, 0.0);
        }
        if (flag) {
            if (ends != 2)
                kwtest::expect_point_near(kwfit::ref_derivative(&C, C.knt->U[0], 1), a,
                                          1e-9 * kwtest::norm3(a));
            if (ends != 1)
                kwtest::expect_point_near(kwfit::ref_derivative(&C, C.knt->U[C.knt->m], 1), b,
                                          1e-9 * kwtest::norm3(b));
        }
    }
}

// Far from the origin the constrained refit met an imposed end derivative
// only to 1.3e-9 of the data's length; the result now holds both tangents
// to 1e-10 of it, in every raise and degree range.
TEST_F(ToleranceApproximation, TangentsFarFromTheOriginAreHeldToTheLength) {
    std::vector<Point> Q(kwfit::kFlatCurveFarOut65, kwfit::kFlatCurveFarOut65 + 65);
    const double L = polygon_length(Q);
    const Point T0{-0.21717492384704523, -0.39326004353038035, 0};
    const Point T1{-0.20943039688720855, 0.16710596190165072, 0};
    const Point D0 = kwtest::scale(L / kwtest::norm3(T0), T0);
    const Point D1 = kwtest::scale(L / kwtest::norm3(T1), T1);
    for (short raise = 1; raise <= 2; ++raise)
        for (short dmax = 2; dmax <= 7; ++dmax)
            for (short ds = 2; ds <= dmax; ++ds) {
                SCOPED_TRACE(testing::Message() << "raise " << raise << " ds " << ds << " dmax "
                                                << dmax);
                std::vector<Point> P = Q;
                Point a = T0, b = T1;
                Curve C = empty_curve();
                ASSERT_EQ(N_fitcet(P.data(), 64, 0, &a, &b, 0, ds, dmax, 0.01881270930770185,
                                   raise, &C, &stack),
                          0);
                kwtest::expect_point_near(kwfit::ref_derivative(&C, C.knt->U[0], 1), D0,
                                          1e-10 * L);
                kwtest::expect_point_near(kwfit::ref_derivative(&C, C.knt->U[C.knt->m], 1), D1,
                                          1e-10 * L);
            }
}
