// Interpolation with prescribed end derivatives and of closed sequences.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::chord_parameters;
using kwfit::empty_curve;
using kwfit::expect_passes_through;
using kwfit::ref_derivative;
using kwtest::expect_error;
using kwtest::expect_point_near;

// Checks interpolation with prescribed derivatives at one or both ends, and of closed sequences
// whose seam derivatives are either given or estimated. A fit starts from an empty curve record
// and draws on the fixture's allocation stack; the result is then judged by reference sums of
// basis functions at the data parameters and at the domain ends. For the routines that take knots
// from the caller, the order is fixed: parameters first, then N_fitknd (two ends) or N_fitknt (one
// end) to fill the knot vector, then the fit. The last two tests turn to error codes and to heap
// requests that fail.
class EndDerivatives : public kwtest::StackTest {};

TEST_F(EndDerivatives, BothEndsOwnParametersAndKnots) {
    const std::vector<Point> Q = kwfit::wavy_points(7);
    const Point D0{1, -2, 0.5}, Dn{-3, 0, 1};
    for (short p = 2; p <= 5; ++p) {
        SCOPED_TRACE(p);
        Curve C = empty_curve();
        // The fit gets a copy through its non-const pointer, so Q remains the untouched reference
        // for the checks below.
        std::vector<Point> data = Q;
        ASSERT_EQ(N_fitgcd(data.data(), 7, D0, Dn, p, KW_PARAM_CHORD, &C, &stack), 0);
        // Eight points and two derivatives make ten conditions, hence ten control points and a
        // last index of 9.
        EXPECT_EQ(C.pol->n, 9);
        // These parameters are computed independently and must be the ones the fit chose for
        // KW_PARAM_CHORD; otherwise a correct curve would be sampled at the wrong places.
        expect_passes_through(&C, Q, chord_parameters(Q));
        expect_point_near(ref_derivative(&C, 0.0, 1), D0, 1e-9);
        expect_point_near(ref_derivative(&C, 1.0, 1), Dn, 1e-9);
    }
    // Two points, cubic: the Bezier curve with P1 = Q0 + D0/3, P2 = Q1 - Dn/3.
    Point two[2] = {{0, 0, 0}, {3, 1, 0}};
    Curve B = empty_curve();
    ASSERT_EQ(N_fitgcd(two, 1, D0, Dn, 3, KW_PARAM_CHORD, &B, &stack), 0);
    // On a single span over [0, 1] a cubic has C'(0) = 3(P1 - P0), so P1 = (0,0,0) + (1,-2,0.5)/3
    // = (1/3, -2/3, 1/6). In the same way P2 = (3,1,0) - (-3,0,1)/3 = (4, 1, -1/3).
    expect_point_near(knotwork::detail::euclid(B.pol->Pw[1]),
                      kwtest::add(two[0], kwtest::scale(1.0 / 3, D0)), 1e-14);
    expect_point_near(knotwork::detail::euclid(B.pol->Pw[2]),
                      kwtest::sub(two[1], kwtest::scale(1.0 / 3, Dn)), 1e-14);
}

TEST_F(EndDerivatives, GivenParametersAndKnots) {
    // Caller parameters on [0.5, 2.5]; knots by the two-end rule. n = 3 and
    // n = 4 with p = 3 take the two band widths.
    for (long n : {3L, 4L, 8L}) {
        SCOPED_TRACE(n);
        std::vector<Point> Q = kwfit::wavy_points(n);
        std::vector<double> u;
        // The shift of 0.05 applies to interior parameters alone, which makes the spacing uneven
        // while the ends stay at 0.5 and 2.5. For n = 4 the values are 0.5, 1.05, 1.55, 2.05, 2.5.
        for (long i = 0; i <= n; ++i) u.push_back(0.5 + 2.0 * i / n + (i > 0 && i < n ? 0.05 : 0));
        // Two extra conditions give n + 3 control points; with degree 3 that needs (n + 3) + 4 = n
        // + 7 knots, and the last index m is n + 6.
        std::vector<double> U(n + 7);
        KnotVector k{-1, U.data()};
        N_fitknd(u.data(), n, 3, &k);
        Point D0{1, 1, 0}, Dn{0, -1, 2};
        Curve C = empty_curve();
        // The derivatives go in by address because they share the kind of the data: Point here,
        // ControlPoint in the rational test below.
        ASSERT_EQ(N_fitcdu(Q.data(), n, KW_DATA_POINTS, u.data(), &k, 3, &D0, &Dn, &C, &stack), 0);
        expect_passes_through(&C, Q, u);
        // The derivative is taken with respect to the caller's parameter on [0.5, 2.5]; D0 is not
        // rescaled to a unit interval.
        expect_point_near(ref_derivative(&C, u[0], 1), D0, 1e-9);
        expect_point_near(ref_derivative(&C, u[n], 1), Dn, 1e-9);
    }
}

TEST_F(EndDerivatives, OneEnd) {
    const std::vector<Point> Q = kwfit::wavy_points(6);
    const std::vector<double> u = chord_parameters(Q);
    const Point D{2, 0, -1};
    for (short p = 2; p <= 4; ++p) {
        // The same vector D is prescribed first at the start and then at the end, with knots
        // rebuilt for the chosen end, since N_fitknt and N_fitctu must be given the same one.
        for (short end : {KW_END_START, KW_END_END}) {
            SCOPED_TRACE(testing::Message() << "p=" << p << " end=" << end);
            // One derivative adds one control point: 6 + 2 = 8 points and p + 1 further knots make
            // p + 9 in total.
            std::vector<double> U(6 + p + 3);
            KnotVector k{-1, U.data()};
            std::vector<double> uu = u;
            ASSERT_EQ(N_fitknt(uu.data(), 6, p, end, &k), 0);
            Curve C = empty_curve();
            Point d = D;
            std::vector<Point> data = Q;
            ASSERT_EQ(
                N_fitctu(data.data(), 6, KW_DATA_POINTS, uu.data(), &k, p, &d, end, &C, &stack), 0);
            expect_passes_through(&C, Q, u);
            expect_point_near(ref_derivative(&C, end == KW_END_START ? 0.0 : 1.0, 1), D, 1e-9);
        }
    }
}

TEST_F(EndDerivatives, QuadraticRowsAreTestedAgainstTheBand) {
    // On knots (0, 0, 0, 0.4, 0.5, 1, 1, 1) the row at u = 1/3 falls
    // outside the band; on the one-end rule's knots the same data fit.
    Point Q[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    double u[4] = {0, 1.0 / 3, 2.0 / 3, 1};
    Point D{1, 2, 0};
    // Eight knots are the right count for n = 3, p = 2 and one derivative. At u = 1/3 the nonzero
    // basis functions are 0 to 2 and at u = 2/3 they are 2 to 4, so the equations do have a unique
    // solution; the refusal expected here concerns the band layout, not a singular matrix.
    kwtest::TestKnots off({0, 0, 0, 0.4, 0.5, 1, 1, 1});
    Curve C = empty_curve();
    EXPECT_EQ(N_fitctu(Q, 3, KW_DATA_POINTS, u, off.get(), 2, &D, KW_END_START, &C, &stack), 1);
    expect_error(14, "N_FITCTU");
    std::vector<double> U(8);
    KnotVector k{-1, U.data()};
    ASSERT_EQ(N_fitknt(u, 3, 2, KW_END_START, &k), 0);
    // A new record keeps this fit independent of whatever the refused call left in C.
    Curve G = empty_curve();
    ASSERT_EQ(N_fitctu(Q, 3, KW_DATA_POINTS, u, &k, 2, &D, KW_END_START, &G, &stack), 0);
    expect_passes_through(&G, std::vector<Point>(Q, Q + 4), std::vector<double>(u, u + 4));
    expect_point_near(ref_derivative(&G, 0.0, 1), D, 1e-10);
}

TEST_F(EndDerivatives, RationalDataAndDerivatives) {
    // ControlPoint data: the homogeneous curve meets the data and its
    // homogeneous derivative is the given one, weight component included.
    std::vector<ControlPoint> Q;
    std::vector<double> u;
    for (int i = 0; i <= 5; ++i) {
        Q.push_back(kwtest::weighted_point(i, i % 2, 0.3 * i, 1.0 + 0.2 * i));
        u.push_back(i / 5.0);
    }
    // The fourth component is the derivative of the weight itself. Nothing here is projected, so
    // these are not derivatives of the Euclidean curve.
    ControlPoint D0{1, 0, 0, 0.5}, Dn{0, 1, 0, -0.5};
    // Six data and two derivatives give eight control points, and degree 3 adds four, hence 12
    // knots.
    std::vector<double> U(12);
    KnotVector k{-1, U.data()};
    N_fitknd(u.data(), 5, 3, &k);
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcdu(Q.data(), 5, KW_DATA_CONTROL_POINTS, u.data(), &k, 3, &D0, &Dn, &C, &stack),
              0);
    for (int i = 0; i <= 5; ++i) {
        const ControlPoint H = kwfit::ref_homogeneous(&C, u[i]);
        EXPECT_NEAR(H.wx, Q[i].wx, 1e-12);
        EXPECT_NEAR(H.w, Q[i].w, 1e-12);
    }
    // Homogeneous start derivative from the first two control points.
    const double a = 3.0 / (U[4] - U[1]);
    // A clamped curve starts with the derivative p / (U[p+1] - U[1]) * (Pw[1] - Pw[0]), which is
    // the factor a for p = 3. The expected 0.5 and 1.0 are D0.w and D0.wx.
    EXPECT_NEAR(a * (C.pol->Pw[1].w - C.pol->Pw[0].w), 0.5, 1e-12);
    EXPECT_NEAR(a * (C.pol->Pw[1].wx - C.pol->Pw[0].wx), 1.0, 1e-12);
}

TEST_F(EndDerivatives, SeveralOrders) {
    const std::vector<Point> Q = kwfit::wavy_points(8);
    // The array index is the order of the derivative: Ds[1] is the first and Ds[2] the second.
    // Entry 0 is a placeholder that the checks pass over.
    Point Ds[3] = {{0, 0, 0}, {2, 1, 0}, {0, -3, 1}};
    Point De[2] = {{0, 0, 0}, {-1, 0, 2}};
    // Degrees begin at 3 because two start derivatives need p > 2; the Codes test expects a count
    // equal to p to be refused.
    for (short p = 3; p <= 5; ++p) {
        SCOPED_TRACE(p);
        Curve C = empty_curve();
        std::vector<Point> data = Q;
        ASSERT_EQ(N_fitgch(data.data(), 8, p, Ds, 2, De, 1, KW_PARAM_CHORD, &C, &stack), 0);
        // Nine points, two start derivatives and one end derivative give 12 control points, so the
        // last index is 11.
        EXPECT_EQ(C.pol->n, 11);
        expect_passes_through(&C, Q, chord_parameters(Q));
        expect_point_near(ref_derivative(&C, 0.0, 1), Ds[1], 1e-8);
        expect_point_near(ref_derivative(&C, 0.0, 2), Ds[2], 1e-7);
        expect_point_near(ref_derivative(&C, 1.0, 1), De[1], 1e-8);
    }
}

TEST_F(EndDerivatives, ClosedSequences) {
    // Eleven points round an ellipse, Q_10 = Q_0: with the seam estimated
    // the interpolant has equal first and second derivatives at both ends.
    std::vector<Point> Q;
    for (int i = 0; i <= 10; ++i) {
        // Taking i % 10 makes the last point repeat the first bit for bit, which evaluating at 2 *
        // M_PI would not ensure. The sine term makes the spacing uneven.
        const double t = 2 * M_PI * (i % 10) / 10.0 + 0.1 * std::sin(i % 10);
        Q.push_back(Point{2 * std::cos(t), std::sin(t), 0.1 * std::sin(2 * t)});
    }
    Curve C = empty_curve();
    // A null derivative array asks for the seam derivatives to be estimated, here up to order 2.
    ASSERT_EQ(N_fitgcc(Q.data(), 10, 3, nullptr, 2, KW_PARAM_CHORD, &C, &stack), 0);
    expect_passes_through(&C, Q, chord_parameters(Q));
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        const Point a = ref_derivative(&C, 0.0, k);
        const Point b = ref_derivative(&C, 1.0, k);
        expect_point_near(a, b, 1e-8 * kwtest::norm3(a));
        // Without this check two vanishing derivatives would agree trivially and the comparison
        // above would prove nothing.
        EXPECT_GT(kwtest::norm3(a), 0.1);
    }
    // Given seam derivatives are met at both ends.
    Point D[2] = {{0, 0, 0}, {0, 6, 0.5}};
    Curve G = empty_curve();
    ASSERT_EQ(N_fitgcc(Q.data(), 10, 3, D, 1, KW_PARAM_CHORD, &G, &stack), 0);
    expect_point_near(ref_derivative(&G, 0.0, 1), D[1], 1e-9);
    expect_point_near(ref_derivative(&G, 1.0, 1), D[1], 1e-9);
}

TEST_F(EndDerivatives, Codes) {
    // With 31 points n = 30 is at least the degree 29 used below, so those cases fail on the
    // degree limit and not on a shortage of points.
    std::vector<Point> Q = kwfit::wavy_points(30);
    std::vector<double> u = chord_parameters(Q);
    Point D{1, 0, 0};
    std::vector<double> U(70);
    KnotVector k5{5 + 3 + 3, U.data()};  // n = 5, p = 3, two ends
    N_fitknd(u.data(), 5, 3, &k5);
    std::vector<double> V(70);
    KnotVector k1{-1, V.data()};
    N_fitknt(u.data(), 5, 3, 1, &k1);
    Point *q = Q.data();
    double *w = u.data();
    // The lambdas capture by reference, so the points, parameters and knots must outlive the
    // table. A bad kind is expected as 13 from N_fitcdu but as 14 from N_fitctu. Failures of
    // N_fitgcc are expected under the names N_FITCIU, N_CURDER and N_FITGCH, so the name shows
    // which step refused.
    const std::vector<kwfit::CodeCase<Curve>> cases = {
        {"cdu degree 1", [&](Curve *C) { return N_fitcdu(q, 5, 1, w, &k5, 1, &D, &D, C, &stack); },
         14, "N_FITCDU"},
        {"cdu knot count",
         [&](Curve *C) { return N_fitcdu(q, 4, 1, w, &k5, 3, &D, &D, C, &stack); }, 14, "N_FITCDU"},
        {"cdu kind", [&](Curve *C) { return N_fitcdu(q, 5, 3, w, &k5, 3, &D, &D, C, &stack); }, 13,
         "N_FITCDU"},
        {"cdu one point",
         [&](Curve *C) {
             // The index 5 = 0 + 2 + 3 matches one point of degree 2 with two derivatives, so the
             // knot count cannot be the reason for the refusal.
             KnotVector k{5, U.data()};
             return N_fitcdu(q, 0, 1, w, &k, 2, &D, &D, C, &stack);
         },
         14, "N_FITCDU"},
        {"gcd one point", [&](Curve *C) { return N_fitgcd(q, 0, D, D, 2, 2, C, &stack); }, 14,
         "N_FITGCD"},
        {"gcd degree 29", [&](Curve *C) { return N_fitgcd(q, 30, D, D, 29, 2, C, &stack); }, 3,
         "N_FITGCD"},
        {"ctu knot count", [&](Curve *C) { return N_fitctu(q, 5, 1, w, &k5, 3, &D, 1, C, &stack); },
         14, "N_FITCTU"},
        {"ctu kind", [&](Curve *C) { return N_fitctu(q, 5, 3, w, &k1, 3, &D, 1, C, &stack); }, 14,
         "N_FITCTU"},
        {"ctu end 0", [&](Curve *C) { return N_fitctu(q, 5, 1, w, &k1, 3, &D, 0, C, &stack); }, 14,
         "N_FITCTU"},
        {"ctu end 3", [&](Curve *C) { return N_fitctu(q, 5, 1, w, &k1, 3, &D, 3, C, &stack); }, 14,
         "N_FITCTU"},
        {"ctu one point",
         [&](Curve *C) {
             // With one derivative the matching index is 0 + 2 + 2 = 4; again the single point is
             // what must be refused.
             KnotVector k{4, U.data()};
             return N_fitctu(q, 0, 1, w, &k, 1 + 1, &D, 1, C, &stack);
         },
         14, "N_FITCTU"},
        {"gch ks = p", [&](Curve *C) { return N_fitgch(q, 5, 3, q, 3, q, 0, 2, C, &stack); }, 14,
         "N_FITGCH"},
        {"gch ke < 0", [&](Curve *C) { return N_fitgch(q, 5, 3, q, 1, q, -1, 2, C, &stack); }, 14,
         "N_FITGCH"},
        {"gch one point", [&](Curve *C) { return N_fitgch(q, 0, 2, q, 1, q, 1, 2, C, &stack); }, 14,
         "N_FITGCH"},
        {"gch degree 29", [&](Curve *C) { return N_fitgch(q, 30, 29, q, 1, q, 1, 2, C, &stack); },
         3, "N_FITGCH"},
        {"gcc window", [&](Curve *C) { return N_fitgcc(q, 2, 3, nullptr, 1, 2, C, &stack); }, 14,
         "N_FITCIU"},
        {"gcc order 6", [&](Curve *C) { return N_fitgcc(q, 30, 7, nullptr, 6, 2, C, &stack); }, 20,
         "N_CURDER"},
        {"gcc ks = p", [&](Curve *C) { return N_fitgcc(q, 10, 3, q, 3, 2, C, &stack); }, 14,
         "N_FITGCH"},
    };
    kwfit::expect_codes(cases, empty_curve);
}

TEST_F(EndDerivatives, HeapFailures) {
    std::vector<Point> Q = kwfit::wavy_points(10);
    // Closing the sequence serves N_fitgcc below. It has to come before the parameters, because it
    // changes the last chord length.
    Q[10] = Q[0];
    std::vector<double> u = chord_parameters(Q);
    Point D[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<double> U(20), V(20);
    KnotVector kd{-1, U.data()}, kt{-1, V.data()};
    // The knots are prepared outside the lambdas, so the requests made to fail belong to the fit
    // alone.
    N_fitknd(u.data(), 10, 3, &kd);
    N_fitknt(u.data(), 10, 3, 2, &kt);
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitcdu(Q.data(), 10, 1, u.data(), &kd, 3, &D[1], &D[2], &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgcd(Q.data(), 10, D[1], D[2], 3, 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitctu(Q.data(), 10, 1, u.data(), &kt, 3, &D[1], 2, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgch(Q.data(), 10, 3, D, 2, D, 1, 2, &C, s);
    });
    // The null array takes the run through the estimation of the seam derivatives as well as the
    // final fit.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        return N_fitgcc(Q.data(), 10, 3, nullptr, 2, 2, &C, s);
    });
}

}  // namespace
