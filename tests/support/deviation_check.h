// Distances of points from a curve or surface by a point inversion of the
// tests' own: the nearest of a dense table of samples, refined by ternary
// searches on the neighbouring parameters. The distance found belongs to a
// point of the curve or surface, so it never falls below the true distance;
// with a dense table it exceeds it only by the refinement's rounding.
#ifndef KNOTWORK_TESTS_SUPPORT_DEVIATION_CHECK_H
#define KNOTWORK_TESTS_SUPPORT_DEVIATION_CHECK_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "knotwork.h"

namespace kwtest {

namespace deviation_detail {

inline double gap(const Point &a, const Point &b) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The smallest of f on [a, b] by ternary search (f unimodal near its
// minimum there).
inline double ternary_minimum(const std::function<double(double)> &f, double a, double b,
                              double *at) {
    for (int k = 0; k < 80; ++k) {
        const double m1 = a + (b - a) / 3.0;
        const double m2 = b - (b - a) / 3.0;
        if (f(m1) < f(m2))
            b = m2;
        else
            a = m1;
    }
    *at = 0.5 * (a + b);
    return f(*at);
}

}  // namespace deviation_detail

// The point of a curve at u (right-hand limit); 2-D curves give z = 0.
inline Point point_on(Curve *c, double u) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, u, 1, &P), 0);
    if (c->pol->Pw[0].wz == KW_ABSENT_Z) P.z = 0.0;
    return P;
}

inline Point point_on(Surface *s, double u, double v) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_surevn(s, u, v, 1, 1, &P), 0);
    return P;
}

// Distance of points from a curve over its whole knot range.
class CurveDistance {
public:
    explicit CurveDistance(Curve *c, int samples = 4000) : c_(c) {
        a_ = c->knt->U[0];
        b_ = c->knt->U[c->knt->m];
        for (int i = 0; i <= samples; ++i) {
            t_.push_back(a_ + (b_ - a_) * i / samples);
            P_.push_back(point_on(c, t_.back()));
        }
    }
    double operator()(const Point &Q) const {
        size_t best = 0;
        for (size_t i = 1; i < P_.size(); ++i)
            if (deviation_detail::gap(P_[i], Q) < deviation_detail::gap(P_[best], Q)) best = i;
        const double lo = t_[best > 0 ? best - 1 : 0];
        const double hi = t_[best + 1 < t_.size() ? best + 1 : best];
        double u = 0.0;
        const double d = deviation_detail::ternary_minimum(
            [&](double s) { return deviation_detail::gap(point_on(c_, s), Q); }, lo, hi, &u);
        return std::fmin(d, deviation_detail::gap(P_[best], Q));
    }

private:
    Curve *c_;
    double a_, b_;
    std::vector<double> t_;
    std::vector<Point> P_;
};

// Distance of points from a surface over its parameter rectangle.
class SurfaceDistance {
public:
    explicit SurfaceDistance(Surface *s, int samples = 120) : s_(s), n_(samples) {
        u0_ = s->uknt->U[0];
        u1_ = s->uknt->U[s->uknt->m];
        v0_ = s->vknt->U[0];
        v1_ = s->vknt->U[s->vknt->m];
        for (int i = 0; i <= n_; ++i)
            for (int j = 0; j <= n_; ++j) P_.push_back(point_on(s, u(i), v(j)));
    }
    double operator()(const Point &Q) const {
        int bi = 0, bj = 0;
        double best = 1e300;
        for (int i = 0; i <= n_; ++i)
            for (int j = 0; j <= n_; ++j) {
                const double d = deviation_detail::gap(P_[i * (n_ + 1) + j], Q);
                if (d < best) best = d, bi = i, bj = j;
            }
        // Alternating ternary searches in the cells around the best sample.
        double uu = u(bi), vv = v(bj);
        const double du = (u1_ - u0_) / n_, dv = (v1_ - v0_) / n_;
        for (int round = 0; round < 6; ++round) {
            const double h = std::pow(0.5, round);
            deviation_detail::ternary_minimum(
                [&](double s) { return deviation_detail::gap(point_on(s_, s, vv), Q); },
                std::fmax(u0_, uu - h * du), std::fmin(u1_, uu + h * du), &uu);
            deviation_detail::ternary_minimum(
                [&](double s) { return deviation_detail::gap(point_on(s_, uu, s), Q); },
                std::fmax(v0_, vv - h * dv), std::fmin(v1_, vv + h * dv), &vv);
        }
        return std::fmin(best, deviation_detail::gap(point_on(s_, uu, vv), Q));
    }

private:
    double u(int i) const { return u0_ + (u1_ - u0_) * i / n_; }
    double v(int j) const { return v0_ + (v1_ - v0_) * j / n_; }
    Surface *s_;
    int n_;
    double u0_, u1_, v0_, v1_;
    std::vector<Point> P_;
};

// The largest distance from `reference` of `approx`'s points at steps + 1
// parameters evenly over its knot range.
inline double curve_deviation(Curve *approx, Curve *reference, int steps = 400) {
    CurveDistance distance(reference);
    const double a = approx->knt->U[0];
    const double b = approx->knt->U[approx->knt->m];
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i)
        worst = std::fmax(worst, distance(point_on(approx, a + (b - a) * i / steps)));
    return worst;
}

// The same for surfaces, on a (steps + 1)^2 grid of approx's rectangle.
inline double surface_deviation(Surface *approx, Surface *reference, int steps = 20) {
    SurfaceDistance distance(reference);
    const double u0 = approx->uknt->U[0], u1 = approx->uknt->U[approx->uknt->m];
    const double v0 = approx->vknt->U[0], v1 = approx->vknt->U[approx->vknt->m];
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
            worst = std::fmax(worst, distance(point_on(approx, u0 + (u1 - u0) * i / steps,
                                                       v0 + (v1 - v0) * j / steps)));
    return worst;
}

}  // namespace kwtest

#endif
