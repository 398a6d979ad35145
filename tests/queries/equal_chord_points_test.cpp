// Points equally spaced by chord: on a circle (equal chords are equal
// angles), on lines whose equal-chord parameters are known in closed form,
// and on surfaces whose iso-curves have known equal-chord parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

using namespace kwtest;

constexpr double kPi = 3.14159265358979323846;

class EqualChord : public StackTest {
protected:
    void TearDown() override {
        knotwork::detail::set_heap_failure(0);
        StackTest::TearDown();
    }
};

Point curve_point(Curve *c, double t) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, t, 1, &P), 0);
    return P;
}

void expect_error(long code, const char *name) {
    EXPECT_EQ(NERR.code, code);
    ASSERT_NE(NERR.name, nullptr);
    EXPECT_STREQ(NERR.name, name);
}

TEST_F(EqualChord, HalfCircleGetsEqualAngles) {
    // The rational unit circle has a non-uniform speed; over [0, 1/2] it
    // runs from (1, 0) to (-1, 0), so 8 equal chords are 2 sin(pi / 16).
    TestCurve circle = unit_circle();
    const long count = 8;
    std::vector<Point> P(count + 1);
    std::vector<double> t(count + 1);
    ASSERT_EQ(N_curesp(circle.get(), 0.0, 0.5, count, 1e-10, P.data(), t.data()), 0);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[count], 0.5);
    const double chord = 2.0 * std::sin(kPi / 16.0);
    for (long i = 0; i <= count; ++i) {
        EXPECT_NEAR(norm(P[i]), 1.0, 1e-12);
        expect_point_near(P[i], curve_point(circle.get(), t[i]), 1e-14);
        if (i > 0) {
            EXPECT_GT(t[i], t[i - 1]);
            EXPECT_NEAR(dist(P[i], P[i - 1]) / chord, 1.0, 1e-8);
        }
    }
    // The uniform parameters are not equally spaced: the answer moved.
    EXPECT_GT(std::fabs(t[1] - 0.5 / count), 1e-3);
}

TEST_F(EqualChord, LinesHaveKnownParameters) {
    // Uniform speed: the first pass is the answer.
    TestCurve line({plain_point(0, 0, 0), plain_point(2, 1, 0)}, 1, {0, 0, 1, 1});
    std::vector<double> t(6);
    ASSERT_EQ(N_curesp(line.get(), 0.1, 0.9, 5, 1e-12, nullptr, t.data()), 0);
    for (long i = 0; i <= 5; ++i) EXPECT_DOUBLE_EQ(t[i], 0.1 + i * 0.8 / 5.0);
    // Speed 2 on [0, 1/2] and 4 on [1/2, 1]: x = 2u, then 1 + 4(u - 1/2);
    // equal chords put the points at x = k/2.
    TestCurve bent({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(3, 0, 0)}, 1,
                   {0, 0, 0.5, 1, 1});
    std::vector<double> s(7);
    ASSERT_EQ(N_curesp(bent.get(), 0.0, 1.0, 6, 1e-12, nullptr, s.data()), 0);
    const double expected[7] = {0, 0.25, 0.5, 0.625, 0.75, 0.875, 1};
    for (long i = 0; i <= 6; ++i) EXPECT_NEAR(s[i], expected[i], 1e-11);
}

TEST_F(EqualChord, PointCurvesAndThePassLimit) {
    // A curve of no length keeps the uniform parameters.
    TestCurve dot({plain_point(1, 2, 3), plain_point(1, 2, 3), plain_point(1, 2, 3)}, 2,
                  {0, 0, 0, 1, 1, 1});
    std::vector<double> t(5);
    std::vector<Point> P(5);
    ASSERT_EQ(N_curesp(dot.get(), 0.0, 1.0, 4, 1e-6, P.data(), t.data()), 0);
    for (long i = 0; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(t[i], i / 4.0);
        expect_point_near(P[i], pt(1, 2, 3), 1e-15);
    }
    // With one pass allowed the uniform start on [0, 0.3] of the circle
    // (chords of unequal angles: the speed of the rational circle varies
    // within each quarter) is not within tol: the call says it did not
    // converge and writes nothing.
    TestCurve circle = unit_circle();
    const long saved = ITLIM;
    ITLIM = 1;
    std::fill(t.begin(), t.end(), -7.0);
    const short status = N_curesp(circle.get(), 0.0, 0.3, 4, 1e-10, nullptr, t.data());
    ITLIM = saved;
    ASSERT_EQ(status, 1);
    expect_error(KW_ERR_ITERATION, "N_CURESP");
    for (long i = 0; i <= 4; ++i) EXPECT_EQ(t[i], -7.0);
}

// Curves of many spans and many points: status 0 only with every chord
// within tol of the mean chord (measured here on the curve's own points),
// otherwise error 12.
TEST_F(EqualChord, ManySpansEitherEqualChordsOrNoConvergence) {
    unsigned long long seed = 99;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    int converged = 0;
    for (long spans : {20L, 80L, 200L}) {
        for (long count : {10L, 100L, 400L}) {
            const long n = spans + 2;
            std::vector<ControlPoint> Pw;
            for (long i = 0; i <= n; ++i) {
                const double x = static_cast<double>(i) / n;
                Pw.push_back(plain_point(3 * x, std::sin(6 * x) + 0.3 * (next() - 0.5),
                                         std::cos(4 * x) + 0.3 * (next() - 0.5)));
            }
            TestCurve c(std::move(Pw), 3, clamped_uniform_knots(n, 3));
            for (double tol : {1e-2, 1e-6}) {
                SCOPED_TRACE(testing::Message() << spans << " spans, count " << count << ", tol "
                                                << tol);
                std::vector<double> t(count + 1);
                E_clrerr();
                const short status = N_curesp(c.get(), 0.0, 1.0, count, tol, nullptr, t.data());
                if (status != 0) {
                    expect_error(KW_ERR_ITERATION, "N_CURESP");
                    continue;
                }
                EXPECT_EQ(NERR.code, 0);
                ++converged;
                std::vector<double> chord(count);
                double sum = 0.0;
                Point prev = curve_point(c.get(), t[0]);
                for (long i = 1; i <= count; ++i) {
                    const Point P = curve_point(c.get(), t[i]);
                    chord[i - 1] = std::sqrt((P.x - prev.x) * (P.x - prev.x) +
                                             (P.y - prev.y) * (P.y - prev.y) +
                                             (P.z - prev.z) * (P.z - prev.z));
                    sum += chord[i - 1];
                    prev = P;
                }
                const double mean = sum / count;
                for (double h : chord) EXPECT_LE(std::fabs(h - mean), tol * mean * (1 + 1e-9));
            }
        }
    }
    EXPECT_GT(converged, 0);
}

TEST_F(EqualChord, CurveArgumentsAreChecked) {
    TestCurve circle = unit_circle();
    std::vector<double> t(7, -7.0);
    EXPECT_EQ(N_curesp(circle.get(), 0.0, 1.0, 1, 1e-6, nullptr, t.data()), 1);
    expect_error(KW_ERR_ARGUMENT, "N_CURESP");
    EXPECT_EQ(N_curesp(circle.get(), -0.1, 1.0, 3, 1e-6, nullptr, t.data()), 1);
    expect_error(KW_ERR_PARAMETER, "N_CURESP");
    EXPECT_EQ(N_curesp(circle.get(), 0.0, 1.5, 3, 1e-6, nullptr, t.data()), 1);
    expect_error(KW_ERR_PARAMETER, "N_CURESP");
    EXPECT_EQ(N_curesp(circle.get(), 0.0, std::nan(""), 3, 1e-6, nullptr, t.data()), 1);
    expect_error(KW_ERR_PARAMETER, "N_CURESP");
    for (double v : t) EXPECT_EQ(v, -7.0);

    const long points = for_each_heap_failure([&](AllocationStack *) {
        const bool failed = N_curesp(circle.get(), 0.0, 1.0, 6, 1e-8, nullptr, t.data()) == 1;
        if (failed) {
            for (double v : t) EXPECT_EQ(v, -7.0);
        }
        return failed;
    });
    EXPECT_GE(points, 4);
}

// C(u) = (u, u^2 - u, u^3 / 2), the profile of the extrusion fixture.
Point profile(double u) { return pt(u, u * u - u, 0.5 * u * u * u); }

TEST_F(EqualChord, ExtrusionSharesOneChordParametrisation) {
    // Every iso-curve along u is a translate of the profile, every one
    // along v a line of uniform speed: the averages are those parameters.
    TestSurface s = extrusion();
    const long nu = 6, nv = 4;
    std::vector<double> u(nu + 1), v(nv + 1);
    std::vector<std::vector<Point>> rows(nu + 1, std::vector<Point>(nv + 1));
    std::vector<Point *> grid;
    for (auto &r : rows) grid.push_back(r.data());
    ASSERT_EQ(N_suresp(s.get(), 0, 1, 0, 1, nu, nv, 1e-10, grid.data(), u.data(), v.data()), 0);
    for (long j = 0; j <= nv; ++j) EXPECT_NEAR(v[j], j / 4.0, 1e-14);
    double mean = 0.0;
    for (long i = 1; i <= nu; ++i) mean += dist(profile(u[i]), profile(u[i - 1])) / nu;
    for (long i = 1; i <= nu; ++i) {
        EXPECT_GT(u[i], u[i - 1]);
        EXPECT_NEAR(dist(profile(u[i]), profile(u[i - 1])) / mean, 1.0, 1e-8);
    }
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j)
            expect_point_near(rows[i][j], add(profile(u[i]), mul(pt(0.3, 0.4, 2.0), v[j])),
                              1e-13);
}

// S(u, v) = ((1 - v) u + v u^2, v, 0): along v every iso-curve is a line of
// uniform speed, along u a line with the position x_v(u), so equal chords
// along u put u at the root of x_v(u) = k / nu.
TestSurface bending_sheet() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(0.5, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                       2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
}

double root_of(double v, double x) {
    if (v == 0.0) return x;
    return (-(1.0 - v) + std::sqrt((1.0 - v) * (1.0 - v) + 4.0 * v * x)) / (2.0 * v);
}

TEST_F(EqualChord, SurfaceParametersAreFamilyAverages) {
    TestSurface s = bending_sheet();
    const long nu = 5, nv = 4;
    const double v0 = 0.0, v1 = 0.5;
    std::vector<double> u(nu + 1), v(nv + 1);
    ASSERT_EQ(N_suresp(s.get(), 0, 1, v0, v1, nu, nv, 1e-12, nullptr, u.data(), v.data()), 0);
    for (long j = 0; j <= nv; ++j) EXPECT_NEAR(v[j], v0 + (v1 - v0) * j / nv, 1e-14);
    for (long k = 0; k <= nu; ++k) {
        double mean = 0.0;
        for (long i = 0; i <= nv; ++i)
            mean += root_of(v0 + (v1 - v0) * i / nv, static_cast<double>(k) / nu) / (nv + 1);
        EXPECT_NEAR(u[k], mean, 1e-9) << "k = " << k;
    }
    // No single iso-curve has these parameters: at v = 1/2 the chords differ.
    const double first = root_of(0.5, 0.2);
    EXPECT_GT(std::fabs(u[1] - first), 1e-3);

    // The grid alone is the surface on the same parameters.
    std::vector<std::vector<Point>> rows(nu + 1, std::vector<Point>(nv + 1));
    std::vector<Point *> grid;
    for (auto &r : rows) grid.push_back(r.data());
    ASSERT_EQ(N_suresp(s.get(), 0, 1, v0, v1, nu, nv, 1e-12, grid.data(), nullptr, nullptr), 0);
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j)
            expect_point_near(rows[i][j], surface_point(s.get(), u[i], v[j]), 1e-15);
}

TEST_F(EqualChord, SurfaceArgumentsAreChecked) {
    TestSurface s = extrusion();
    std::vector<double> u(4, -7.0), v(4, -7.0);
    EXPECT_EQ(N_suresp(s.get(), 0, 1, 0, 1, 1, 3, 1e-6, nullptr, u.data(), v.data()), 1);
    expect_error(KW_ERR_ARGUMENT, "N_SURESP");
    EXPECT_EQ(N_suresp(s.get(), 0, 1, 0, 1, 3, 3, 1e-6, nullptr, u.data(), nullptr), 1);
    expect_error(KW_ERR_ARGUMENT, "N_SURESP");
    EXPECT_EQ(N_suresp(s.get(), 0, 1, 0, 2, 3, 3, 1e-6, nullptr, u.data(), v.data()), 1);
    expect_error(KW_ERR_PARAMETER, "N_SURESP");
    EXPECT_EQ(N_suresp(s.get(), -1, 1, 0, 1, 3, 3, 1e-6, nullptr, u.data(), v.data()), 1);
    expect_error(KW_ERR_PARAMETER, "N_SURESP");
    for (double x : u) EXPECT_EQ(x, -7.0);
    for (double x : v) EXPECT_EQ(x, -7.0);

    const long points = for_each_heap_failure([&](AllocationStack *) {
        const bool failed =
            N_suresp(s.get(), 0, 1, 0, 1, 2, 2, 1e-6, nullptr, u.data(), v.data()) == 1;
        if (failed) {
            for (double x : u) EXPECT_EQ(x, -7.0);
        }
        return failed;
    });
    EXPECT_GT(points, 10);
}

}  // namespace
