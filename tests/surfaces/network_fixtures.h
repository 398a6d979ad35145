// A known bicubic Bezier patch and networks of its iso-curves for the
// Gordon surface tests. Each iso-curve is composed with its own monotone
// quadratic reparametrisation s -> s + c s (1 - s) and stretched onto its
// own range [0, L]; its degree-6 Bezier control points come from a
// Bernstein interpolation solved here, and its crossing parameters from
// the closed-form inverse of the reparametrisation, so the crossing tables
// are exact.
#ifndef KNOTWORK_TESTS_SURFACES_NETWORK_FIXTURES_H
#define KNOTWORK_TESTS_SURFACES_NETWORK_FIXTURES_H

#include <cmath>
#include <memory>
#include <vector>

#include "numerics/dense_helpers.h"
#include "tools/tool_fixtures.h"

namespace kwnet {

using kwtest::TestCurve;

inline double bernstein(int n, int k, double t) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c * std::pow(t, k) * std::pow(1.0 - t, n - k);
}

// The patch: control point (k, l), k along u, l along v.
inline Point patch_control(int k, int l) {
    return Point{k + 0.2 * l, l - 0.1 * k + 0.05 * k * l,
                 0.7 * std::sin(1.1 * k) * std::cos(0.8 * l)};
}

// The patch point at (u, v) in [0, 1]^2 from its Bernstein form.
inline Point patch_point(double u, double v) {
    Point S{0, 0, 0};
    for (int k = 0; k <= 3; ++k)
        for (int l = 0; l <= 3; ++l) {
            const double b = bernstein(3, k, u) * bernstein(3, l, v);
            const Point P = patch_control(k, l);
            S.x += b * P.x;
            S.y += b * P.y;
            S.z += b * P.z;
        }
    return S;
}

// The monotone reparametrisation of [0, 1] (|c| < 1) and its inverse.
inline double warp(double c, double s) { return s + c * s * (1.0 - s); }
inline double unwarp(double c, double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 2.0 * x / ((1.0 + c) + std::sqrt((1.0 + c) * (1.0 + c) - 4.0 * c * x));
}

// One curve of the network: t in [0, L] -> the patch at warp(c, t / L)
// along its direction and `fixed` across it (along u: (w, fixed)).
struct Member {
    bool along_u;
    double fixed;
    double c;
    double L;

    Point at(double t) const {
        const double w = warp(c, t / L);
        return along_u ? patch_point(w, fixed) : patch_point(fixed, w);
    }
    // The parameter where the curve is at the patch parameter x along it.
    double parameter_of(double x) const { return L * unwarp(c, x); }

    // The degree-6 Bezier curve of the composition: its values at seven
    // evenly spread parameters interpolated in the Bernstein basis.
    std::unique_ptr<TestCurve> curve() const {
        kwtest::Rows A(7, std::vector<double>(7)), B(7, std::vector<double>(3));
        for (int r = 0; r <= 6; ++r) {
            const double s = r / 6.0;
            for (int k = 0; k <= 6; ++k) A[r][k] = bernstein(6, k, s);
            const Point P = at(s * L);
            B[r] = {P.x, P.y, P.z};
        }
        const kwtest::Rows X = kwtest::solve(A, B);
        std::vector<ControlPoint> P;
        for (const auto &x : X) P.push_back(kwtest::plain_point(x[0], x[1], x[2]));
        std::vector<double> U(7, 0.0);
        U.resize(14, L);
        return std::make_unique<TestCurve>(std::move(P), 6, std::move(U));
    }
};

// A network: u-curves at v = V[i], v-curves at u = W[j] (patch
// parameters), copied onto a stack, and the two crossing tables.
struct Network {
    std::vector<Member> uMembers, vMembers;
    std::vector<Curve> curves;  // u-curves first
    std::vector<Curve *> uPointers, vPointers;
    std::vector<std::vector<double>> uTable, vTable;
    std::vector<double *> uRows, vRows;

    Network(const std::vector<double> &V, const std::vector<double> &W, bool warped,
            AllocationStack *stack) {
        const size_t n = V.size(), m = W.size();
        for (size_t i = 0; i < n; ++i)
            uMembers.push_back(
                {true, V[i], warped ? 0.6 - 0.35 * i : 0.0, warped ? 1.0 + 0.5 * i : 2.0});
        for (size_t j = 0; j < m; ++j)
            vMembers.push_back(
                {false, W[j], warped ? -0.5 + 0.3 * j : 0.0, warped ? 3.0 - 0.4 * j : 0.5});
        curves.reserve(n + m);
        for (const Member &c : uMembers)
            curves.push_back(kwtools::copy_on(c.curve()->get(), stack));
        for (const Member &c : vMembers)
            curves.push_back(kwtools::copy_on(c.curve()->get(), stack));
        for (size_t i = 0; i < n; ++i) uPointers.push_back(&curves[i]);
        for (size_t j = 0; j < m; ++j) vPointers.push_back(&curves[n + j]);
        uTable.assign(m, std::vector<double>(n));
        vTable.assign(m, std::vector<double>(n));
        for (size_t j = 0; j < m; ++j)
            for (size_t i = 0; i < n; ++i) {
                uTable[j][i] = uMembers[i].parameter_of(W[j]);
                vTable[j][i] = vMembers[j].parameter_of(V[i]);
            }
        for (auto &row : uTable) uRows.push_back(row.data());
        for (auto &row : vTable) vRows.push_back(row.data());
    }
    Curve **u() { return uPointers.data(); }
    Curve **v() { return vPointers.data(); }
    long n() const { return static_cast<long>(uPointers.size()) - 1; }
    long m() const { return static_cast<long>(vPointers.size()) - 1; }
};

}  // namespace kwnet

#endif
