// Record comparisons: compatibility of curve families (knots within PTOL),
// coincidence of control points (strictly below MTOL) and equal weights
// (spread strictly below WTOL).
#include <cmath>
#include <limits>

#include "record_samples.h"

namespace {

using kwtest::kNoW;
using kwtest::kNoZ;
using kwtest::StackTest;

class ComparisonTest : public StackTest {
protected:
    // A cubic with 5 control points; z and w as given, knots shifted by
    // `shift` in the interior.
    Curve cubic(double z, double w, double shift = 0.0, long points = 5) {
        std::vector<ControlPoint> P;
        for (long i = 0; i < points; ++i) P.push_back({1.0 * i, 0.5 * i, z, w});
        std::vector<double> U = kwtest::clamped_knots(points - 1, 3);
        for (size_t e = 4; e + 4 < U.size(); ++e) U[e] += shift;
        return kwtest::make_curve(&stack, P, 3, U);
    }
};

TEST_F(ComparisonTest, CurveFamiliesAreCompatibleWithinPtol) {
    Curve a = cubic(0, kNoW);
    Curve b = cubic(0, kNoW, 0.5 * PTOL);
    Curve c = cubic(0, kNoW, 2 * PTOL);
    Curve d = cubic(0, kNoW, -PTOL);
    Curve *ok[3] = {&a, &b, &d};
    EXPECT_EQ(U_arecco(ok, 2), 1);
    Curve *off[3] = {&a, &b, &c};
    EXPECT_EQ(U_arecco(off, 2), 0);
    EXPECT_EQ(U_arecco(off, 1), 1);  // only the first two are compared
    Curve *one[1] = {&c};
    EXPECT_EQ(U_arecco(one, 0), 1);
}

TEST_F(ComparisonTest, CurveFamiliesMustAgreeInKindAndSize) {
    Curve plain = cubic(0, kNoW);
    Curve rational = cubic(0, 1.0);  // the same geometry
    Curve flat = cubic(kNoZ, kNoW);
    Curve longer = cubic(0, kNoW, 0.0, 6);
    Curve *pairs[][2] = {{&plain, &rational},
                         {&rational, &plain},
                         {&plain, &flat},
                         {&flat, &plain},
                         {&plain, &longer}};
    for (auto &pair : pairs) EXPECT_EQ(U_arecco(pair, 1), 0);
    Curve flat2 = cubic(kNoZ, kNoW);
    Curve *same[2] = {&flat, &flat2};
    EXPECT_EQ(U_arecco(same, 1), 1);
}

TEST_F(ComparisonTest, ControlPointsCoincideStrictlyBelowMtol) {
    const double t = MTOL;
    const double up = std::numeric_limits<double>::infinity();
    struct Case {
        ControlPoint P, Q;
        long expected;
    } cases[] = {
        {{1, 2, 3, kNoW}, {1, 2, 3, kNoW}, 1},
        {{0, 0, 0, kNoW}, {t, 0, 0, kNoW}, 0},  // exactly MTOL apart
        {{0, 0, 0, kNoW}, {std::nextafter(t, 0.0), 0, 0, kNoW}, 1},
        {{0, 0, 0, kNoW}, {std::nextafter(t, up), 0, 0, kNoW}, 0},
        // Homogeneous space: the weight term counts when both are rational.
        {{2, 2, 2, 2}, {1, 1, 1, 1}, 0},
        {{0, 0, 0, 1}, {0, 0, 0, 1 + t}, 0},
        {{0, 0, 0, 1}, {0, 0, 0, 1 + 0.5 * t}, 1},
        // z counts only when the difference has it: a 2-D and a 3-D point.
        {{0, 0, kNoZ, kNoW}, {0, 0, 0, kNoW}, 1},
        {{0, 0, kNoZ, kNoW}, {0, 0, 1, kNoW}, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(U_arecpe(k.P, k.Q), k.expected)
            << k.P.wx << "," << k.P.w << " vs " << k.Q.wx << "," << k.Q.w;
}

TEST_F(ComparisonTest, WeightsAreEqualWhenTheySpreadByLessThanWtol) {
    struct Case {
        std::vector<double> w;
        long expected;
    } cases[] = {
        {{1, 1.0005, 0.9996}, 1},  // spread 0.0009
        {{1, 1.002}, 0},
        {{2, 2, 2}, 1},
        {{kNoW, kNoW, kNoW}, 1},  // non-rational: every weight the marker
        {{0.5, 0.5 + 2 * WTOL, 0.5}, 0},
    };
    for (const Case &k : cases) {
        std::vector<ControlPoint> P;
        for (double w : k.w) P.push_back({w, w, kNoZ, w});
        Curve c = kwtest::make_curve(&stack, P, 1);
        EXPECT_EQ(U_arecwe(&c), k.expected) << k.w[1];
    }
    Surface s = kwtest::make_surface(&stack, 2, 2, 1, 1, [](long i, long j) {
        const double w = 1 + 0.0004 * static_cast<double>(i - j);  // spread 0.0016
        return ControlPoint{w, w, w, w};
    });
    EXPECT_EQ(U_areswe(&s), 0);
    s.net->Pw[0][2].w = 1;
    s.net->Pw[2][0].w = 1;  // spread now 0.0008
    EXPECT_EQ(U_areswe(&s), 1);
}

}  // namespace
