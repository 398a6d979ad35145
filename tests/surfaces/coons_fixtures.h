// Data of the Coons tests: a surface given by its control net, its four
// boundary curves and its four cross-boundary derivative curves read off
// the net (the derivative of a clamped B-spline across its first and last
// rows), and a single midpoint knot inserted into a cubic Bezier curve.
#ifndef KNOTWORK_TESTS_SURFACES_COONS_FIXTURES_H
#define KNOTWORK_TESTS_SURFACES_COONS_FIXTURES_H

#include <functional>
#include <memory>
#include <vector>

#include "support/alloc_failure.h"
#include "tools/tool_fixtures.h"

namespace kwcoons {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;

using Net = std::vector<std::vector<ControlPoint>>;

// Net (n + 1) x (m + 1) of the points f(i, j).
inline Net make_net(int n, int m, const std::function<Point(int, int)> &f) {
    Net net(n + 1, std::vector<ControlPoint>(m + 1));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            const Point P = f(i, j);
            net[i][j] = plain_point(P.x, P.y, P.z);
        }
    return net;
}

// s (Q - P) for non-rational control points.
inline ControlPoint diff(double s, const ControlPoint &P, const ControlPoint &Q) {
    return plain_point(s * (Q.wx - P.wx), s * (Q.wy - P.wy), s * (Q.wz - P.wz));
}

// The eight curves of a non-rational surface in BoundarySide order (C1, D1
// at u = a; C2, D2 at u = b; C3, D3 at v = c; C4, D4 at v = d), and the
// surface itself.
struct Boundaries {
    std::unique_ptr<TestSurface> surface;
    std::unique_ptr<TestCurve> curve[8];
    Curve *at(int k) { return curve[k]->get(); }
};

inline Boundaries boundaries_of(const Net &net, short p, short q, std::vector<double> U,
                                std::vector<double> V) {
    Boundaries B;
    const long n = static_cast<long>(net.size()) - 1, m = static_cast<long>(net[0].size()) - 1;
    const double su = p / (U[p + 1] - U[0]), eu = p / (U.back() - U[U.size() - p - 2]);
    const double sv = q / (V[q + 1] - V[0]), ev = q / (V.back() - V[V.size() - q - 2]);
    std::vector<ControlPoint> C1, D1, C2, D2, C3, D3, C4, D4;
    for (long j = 0; j <= m; ++j) {
        C1.push_back(net[0][j]);
        D1.push_back(diff(su, net[0][j], net[1][j]));
        C2.push_back(net[n][j]);
        D2.push_back(diff(eu, net[n - 1][j], net[n][j]));
    }
    for (long i = 0; i <= n; ++i) {
        C3.push_back(net[i][0]);
        D3.push_back(diff(sv, net[i][0], net[i][1]));
        C4.push_back(net[i][m]);
        D4.push_back(diff(ev, net[i][m - 1], net[i][m]));
    }
    std::vector<ControlPoint> *rows[8] = {&C1, &D1, &C2, &D2, &C3, &D3, &C4, &D4};
    for (int k = 0; k < 8; ++k)
        B.curve[k] = std::make_unique<TestCurve>(*rows[k], k < 4 ? q : p, k < 4 ? V : U);
    B.surface = std::make_unique<TestSurface>(net, p, q, U, V);
    return B;
}

// A cubic Bezier curve over [lo, hi] with one knot inserted at the
// midpoint: the control points P0, (P0 + P1) / 2, (P1 + P2) / 2,
// (P2 + P3) / 2, P3 (every insertion ratio is 1/2).
inline std::unique_ptr<TestCurve> with_midpoint_knot(const Curve *c) {
    const ControlPoint *P = c->pol->Pw;
    const double lo = c->knt->U[0], hi = c->knt->U[c->knt->m];
    auto mid = [](const ControlPoint &A, const ControlPoint &B) {
        return plain_point(0.5 * (A.wx + B.wx), 0.5 * (A.wy + B.wy), 0.5 * (A.wz + B.wz));
    };
    return std::make_unique<TestCurve>(
        std::vector<ControlPoint>{P[0], mid(P[0], P[1]), mid(P[1], P[2]), mid(P[2], P[3]), P[3]},
        3, std::vector<double>{lo, lo, lo, lo, 0.5 * (lo + hi), hi, hi, hi, hi});
}

// A bicubic Bezier patch over [a, b] x [c, d] with a non-planar net.
inline Net bicubic_net() {
    return make_net(3, 3, [](int i, int j) {
        return Point{i + 0.1 * j * j, j - 0.2 * i, 0.3 * i * j - 0.25 * i * i + 0.15 * j};
    });
}

inline std::vector<double> bezier_knots(double lo, double hi) {
    return {lo, lo, lo, lo, hi, hi, hi, hi};
}

}  // namespace kwcoons

#endif
