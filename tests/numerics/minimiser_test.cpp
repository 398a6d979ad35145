// The one-dimensional minimiser: it finds known minima inside their
// brackets, honours the early-stop target, treats a reversed bracket alike
// and gives up quietly after its iteration limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "knotwork.h"

namespace {

// Evaluations made by the test functions since the last reset.
long g_calls = 0;
double g_last_x = 0.0;

double square_about_two(double x) {
    ++g_calls;
    g_last_x = x;
    return (x - 2.0) * (x - 2.0);
}
double always_failing(double x) {
    ++g_calls;
    g_last_x = x;
    return -1.0;
}
double constant(double x) {
    ++g_calls;
    g_last_x = x;
    return 3.0;
}
double cosine(double x) {
    ++g_calls;
    return std::cos(x);
}
double quartic(double x) {  // minimum at (3/4)^(1/3)
    ++g_calls;
    return x * x * x * x - 3.0 * x;
}
double kink(double x) {  // not differentiable at its minimum 0.3
    ++g_calls;
    return std::fabs(x - 0.3) + 1.0;
}

// The first golden-section point from the bracket (0, 1, 5).
constexpr double kFirstGolden = 1.0 + 0.381966 * 4.0;

TEST(Minimiser, ParabolaIsMinimisedInFiveEvaluations) {
    g_calls = 0;
    double x = 0, fx = 0;
    M_minfun(0.0, 1.0, 5.0, 1.0, square_about_two, 1e-8, -1.0, &x, &fx);
    EXPECT_NEAR(x, 2.0, 1e-7);
    EXPECT_NEAR(fx, 0.0, 1e-14);
    EXPECT_EQ(g_calls, 5);
}

TEST(Minimiser, ReversedBracketGivesTheSameSearch) {
    double x1, f1, x2, f2;
    g_calls = 0;
    M_minfun(0.0, 1.0, 5.0, 1.0, square_about_two, 1e-8, -1.0, &x1, &f1);
    const long calls1 = g_calls;
    g_calls = 0;
    M_minfun(5.0, 1.0, 0.0, 1.0, square_about_two, 1e-8, -1.0, &x2, &f2);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(g_calls, calls1);
}

TEST(Minimiser, KnownMinimaInsideTheirBrackets) {
    struct Case {
        const char *what;
        ScalarFunction f;
        double a, b, c, xmin, fmin, xtol, ftol;
    };
    const double q = std::cbrt(0.75);
    const Case cases[] = {
        {"cos on (2, 3, 4.5)", cosine, 2.0, 3.0, 4.5, std::acos(-1.0), -1.0, 1e-6, 1e-12},
        {"x^4 - 3x on (0, 0.5, 2)", quartic, 0.0, 0.5, 2.0, q, q * q * q * q - 3.0 * q, 1e-6, 1e-12},
        {"|x - 0.3| + 1 on (-1, 0, 2)", kink, -1.0, 0.0, 2.0, 0.3, 1.0, 1e-8, 1e-8},  // the value grows linearly
    };
    for (const Case &c : cases) {
        const double fb = c.f(c.b);
        g_calls = 0;
        double x, fx;
        M_minfun(c.a, c.b, c.c, fb, c.f, 1e-8, -1e9, &x, &fx);
        EXPECT_LE(g_calls, 100) << c.what;
        EXPECT_NEAR(x, c.xmin, c.xtol) << c.what;
        EXPECT_NEAR(fx, c.fmin, c.ftol) << c.what;
        EXPECT_EQ(fx, c.f(x)) << c.what;  // the value is the function at the abscissa
    }
}

TEST(Minimiser, TargetStopsAtTheFirstPointReachingIt) {
    g_calls = 0;
    double x, fx;
    M_minfun(0.0, 1.0, 5.0, 1.0, square_about_two, 1e-8, 0.5, &x, &fx);
    EXPECT_EQ(g_calls, 1);
    EXPECT_DOUBLE_EQ(x, kFirstGolden);
    EXPECT_DOUBLE_EQ(fx, (kFirstGolden - 2.0) * (kFirstGolden - 2.0));
}

TEST(Minimiser, FailingFunctionEndsTheSearchAtOnce) {
    g_calls = 0;
    double x, fx;
    M_minfun(0.0, 1.0, 5.0, 1.0, always_failing, 1e-8, 0.0, &x, &fx);
    EXPECT_EQ(g_calls, 1);
    EXPECT_DOUBLE_EQ(x, kFirstGolden);
    EXPECT_EQ(fx, -1.0);
}

TEST(Minimiser, ExhaustionIsNoError) {
    E_clrerr();
    g_calls = 0;
    double x, fx;
    M_minfun(0.0, 1.0, 1e12, 3.0, constant, 0.0, -1.0, &x, &fx);
    EXPECT_EQ(g_calls, 100);
    EXPECT_EQ(NERR.code, 0);
    // An equal value counts as an improvement: x follows every evaluation.
    EXPECT_EQ(x, g_last_x);
    EXPECT_EQ(fx, 3.0);
}

}  // namespace
