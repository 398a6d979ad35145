// Parameters of a point cloud from a plane: known frame coordinates come
// back scaled onto the target rectangle (also for oblique axes), the
// corners of a rectangle in a tilted plane get the corners of the target,
// and the extremes reach the ends of both ranges exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using namespace kwtest;

struct Frame {
    Point O, X, Y;
    Point normal() const { return cross3(X, Y); }
    Point at(double a, double b) const { return add(O, add(scale(a, X), scale(b, Y))); }
};

TEST(PlaneParameters, GivenFrameGivesTheFrameCoordinates) {
    const Frame frames[] = {
        {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {0.6, 0.8, 0}, {0, 0.6, 0.8}},  // oblique unit axes
    };
    for (const Frame &f : frames) {
        std::vector<Point> P;
        std::vector<double> alpha, beta;
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 4; ++j) {
                alpha.push_back(i / 6.0);
                beta.push_back(j / 4.0);
                // points off the plane by a multiple of the normal project back
                P.push_back(add(f.at(i / 6.0, j / 4.0), scale(0.1 * (i - j), f.normal())));
            }
        std::vector<double> u(P.size()), v(P.size());
        ASSERT_EQ(N_fitrp1(P.data(), static_cast<long>(P.size()) - 1, 1, 0, 1, 0, 1, u.data(), v.data(),
                           f.O, scale(3.0, f.X), f.Y, f.normal()),
                  0);
        for (std::size_t k = 0; k < P.size(); ++k) {
            EXPECT_NEAR(u[k], alpha[k], 1e-12);
            EXPECT_NEAR(v[k], beta[k], 1e-12);
            EXPECT_LE(u[k], 1.0);
            EXPECT_LE(v[k], 1.0);
        }
        EXPECT_EQ(*std::min_element(u.begin(), u.end()), 0.0);
        EXPECT_EQ(*std::max_element(u.begin(), u.end()), 1.0);
    }
}

TEST(PlaneParameters, RectangleCornersGetTheTargetCorners) {
    // a 3 x 1 rectangle turned by 25 degrees in a tilted plane, with inner points
    const double t = 25 * 3.14159265358979323846 / 180;
    const Point X0{0.8, 0, 0.6}, Y0{0, 1, 0};
    const Point X = add(scale(std::cos(t), X0), scale(std::sin(t), Y0));
    const Point Y = add(scale(std::cos(t), Y0), scale(-std::sin(t), X0));
    const Frame f{{2, -1, 0.5}, scale(3, X), Y};
    std::vector<Point> P = {f.at(0, 0), f.at(1, 0), f.at(1, 1), f.at(0, 1)};
    for (int i = 1; i < 5; ++i) P.push_back(f.at(i / 5.0, (i % 3) / 3.0 + 0.1));
    std::vector<double> u(P.size()), v(P.size());
    ASSERT_EQ(N_fitrp1(P.data(), static_cast<long>(P.size()) - 1, 2, 0, 1, 0, 1, u.data(), v.data(), ZERO,
                       ZERO, ZERO, ZERO),
              0);
    for (int c = 0; c < 4; ++c) {
        const double du = std::min(u[c], 1 - u[c]), dv = std::min(v[c], 1 - v[c]);
        EXPECT_LT(du, 1e-4) << c;
        EXPECT_LT(dv, 1e-4) << c;
    }
    // opposite corners get opposite target corners
    EXPECT_NEAR(u[0] + u[2], 1.0, 2e-4);
    EXPECT_NEAR(v[0] + v[2], 1.0, 2e-4);
    for (std::size_t k = 0; k < P.size(); ++k) {
        EXPECT_GE(u[k], 0.0);
        EXPECT_LE(u[k], 1.0);
    }
    // the search state is cleared after the call
    EXPECT_EQ(L_frp1_1(10.0), -1.0);
}

TEST(PlaneParameters, RectangleInEveryTurnGetsTheTargetCorners) {
    // The four corners and the centre of a 3 x 1 rectangle, turned by every
    // whole degree in its plane: the corners land on the four corners of the
    // unit square, each on a different one.
    const double deg = 3.14159265358979323846 / 180;
    struct Plane3 {
        Point O, X0, Y0;
    } planes[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                  {{2, -1, 0.5}, {0.8, 0, 0.6}, {0, 1, 0}},
                  {{-1, 3, 2}, {0.6, 0.8, 0}, {-0.48, 0.36, 0.8}}};
    for (const Plane3 &pl : planes)
        for (int turn = 0; turn < 180; ++turn) {
            const double t = turn * deg;
            const Point X = add(scale(std::cos(t), pl.X0), scale(std::sin(t), pl.Y0));
            const Point Y = add(scale(std::cos(t), pl.Y0), scale(-std::sin(t), pl.X0));
            const Frame f{pl.O, scale(3, X), Y};
            std::vector<Point> P = {f.at(0, 0), f.at(1, 0), f.at(1, 1), f.at(0, 1), f.at(0.5, 0.5)};
            std::vector<double> u(5), v(5);
            ASSERT_EQ(N_fitrp1(P.data(), 4, 2, 0, 1, 0, 1, u.data(), v.data(), ZERO, ZERO, ZERO, ZERO),
                      0);
            int seen = 0;
            for (int c = 0; c < 4; ++c) {
                const double ru = std::round(u[c]), rv = std::round(v[c]);
                EXPECT_NEAR(u[c], ru, 1e-4) << "turn " << turn << " corner " << c;
                EXPECT_NEAR(v[c], rv, 1e-4) << "turn " << turn << " corner " << c;
                seen |= 1 << static_cast<int>(2 * ru + rv);
            }
            EXPECT_EQ(seen, 15) << "turn " << turn;
            EXPECT_NEAR(u[4], 0.5, 1e-4);
            EXPECT_NEAR(v[4], 0.5, 1e-4);
        }
}

TEST(PlaneParameters, BadFramesAreRefused) {
    std::vector<Point> P = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::vector<Point> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    std::vector<double> u(4, -7.0), v(4, -7.0);
    struct Case {
        std::vector<Point> *pts;
        Point normal;
    } cases[] = {{&P, {0, 0, -1}}, {&P, {0, 0.1, 1}}, {&line, {0, 0, 1}}};
    for (const Case &c : cases) {
        E_clrerr();
        EXPECT_EQ(N_fitrp1(c.pts->data(), static_cast<long>(c.pts->size()) - 1, 1, 0, 1, 0, 1, u.data(),
                           v.data(), ZERO, UNITX, UNITY, c.normal),
                  1);
        expect_error(14, "N_FITRP1");
    }
}

TEST(PlaneParameters, HeapFailure) {
    std::vector<Point> P;
    for (int i = 0; i < 12; ++i) P.push_back(Point{std::cos(i * 0.5), 0.3 * i, 0.1 * std::sin(i * 1.0)});
    std::vector<double> u(P.size()), v(P.size());
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *) {
                  return N_fitrp1(P.data(), static_cast<long>(P.size()) - 1, 2, 0, 1, 0, 1, u.data(),
                                  v.data(), ZERO, ZERO, ZERO, ZERO) == 1;
              }),
              0);
}

}  // namespace
