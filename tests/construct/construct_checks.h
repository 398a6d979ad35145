// Helpers of the construction tests: a tilted circle frame, evaluation of
// curves and surfaces, the angle of a point in a frame, the radial
// deviation of a curve from a circle, and a fixture with its own stack.
#ifndef KNOTWORK_TESTS_CONSTRUCT_CHECKS_H
#define KNOTWORK_TESTS_CONSTRUCT_CHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace kwtest {

constexpr double kPi = 3.14159265358979323846;

inline double rad(double degrees) { return degrees * kPi / 180.0; }

// A circle frame off the origin with orthonormal axes out of the xy plane.
struct Frame {
    Point Q{1.0, -2.0, 0.5};
    Point X;
    Point Y;
    Frame() {
        const Point a{1.0, 2.0, 2.0};
        X = scale(1.0 / 3.0, a);
        const Point b{2.0, 1.0, -2.0};
        Y = scale(1.0 / 3.0, b);
    }
    Point normal() const { return cross3(X, Y); }
    // Angle of P about Q in degrees, in [0, 360).
    double angle(const Point &P) const {
        const Point d = sub(P, Q);
        double t = std::atan2(dot3(d, Y), dot3(d, X)) * 180.0 / kPi;
        if (t < 0.0) t += 360.0;
        return t;
    }
    Point at(double r, double degrees) const {
        const double t = rad(degrees);
        return add(Q, add(scale(r * std::cos(t), X), scale(r * std::sin(t), Y)));
    }
};

// The difference of two angles in degrees, brought into (-180, 180].
inline double angle_gap(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

inline Point curve_at(Curve *c, double u) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, u, KW_SIDE_RIGHT, &P), 0) << "at u=" << u;
    return P;
}

inline Point surface_at(Surface *s, double u, double v) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_surevn(s, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P), 0) << u << "," << v;
    return P;
}

// The Euclidean point of a control point (rational or not, 3-D).
inline Point point_of(const ControlPoint &P) {
    if (P.w == KW_ABSENT_W) return Point{P.wx, P.wy, P.wz};
    return Point{P.wx / P.w, P.wy / P.w, P.wz / P.w};
}

inline std::vector<double> knots_of(const Curve *c) {
    return std::vector<double>(c->knt->U, c->knt->U + c->knt->m + 1);
}

inline bool same_control_point(const ControlPoint &a, const ControlPoint &b) {
    return a.wx == b.wx && a.wy == b.wy && a.wz == b.wz && a.w == b.w;
}

// Parameters 0, 1/steps, ..., 1 of a curve over [lo, hi].
inline std::vector<double> dense(double lo, double hi, int steps) {
    std::vector<double> u;
    for (int i = 0; i <= steps; ++i) u.push_back(lo + (hi - lo) * i / steps);
    return u;
}

// The largest | |C(u) - centre| - r | of a curve at steps + 1 parameters
// spread evenly over its knot range.
inline double radial_deviation(Curve *c, const Point &centre, double r, int steps) {
    const double lo = c->knt->U[0], hi = c->knt->U[c->knt->m];
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double u = i == steps ? hi : lo + (hi - lo) * i / steps;
        worst = std::fmax(worst, std::fabs(dist3(curve_at(c, u), centre) - r));
    }
    return worst;
}

// The point at u of the rational Bezier segment on homogeneous control
// points P[0..p], evaluated here by de Casteljau in four coordinates.
inline Point bezier_at(const ControlPoint *P, int p, double u) {
    ControlPoint q[32];
    for (int i = 0; i <= p; ++i) q[i] = P[i];
    for (int k = 1; k <= p; ++k)
        for (int i = 0; i <= p - k; ++i) {
            q[i].wx = (1 - u) * q[i].wx + u * q[i + 1].wx;
            q[i].wy = (1 - u) * q[i].wy + u * q[i + 1].wy;
            q[i].wz = (1 - u) * q[i].wz + u * q[i + 1].wz;
            q[i].w = (1 - u) * q[i].w + u * q[i + 1].w;
        }
    return Point{q[0].wx / q[0].w, q[0].wy / q[0].w, q[0].wz / q[0].w};
}

// A rational quadratic segment (P0, 1), (P1, w), (P2, 1) as control points.
inline void quadratic_segment(const Point &P0, const Point &P1, double w, const Point &P2,
                              ControlPoint out[3]) {
    out[0] = ControlPoint{P0.x, P0.y, P0.z, 1.0};
    out[1] = ControlPoint{w * P1.x, w * P1.y, w * P1.z, w};
    out[2] = ControlPoint{P2.x, P2.y, P2.z, 1.0};
}

// Each call builds a surface into an empty record on the stack it is given;
// every heap request of every call fails in turn (15, no leak).
using SurfaceCall = std::function<short(AllocationStack *, Surface *)>;
template <size_t N>
inline void expect_surface_heap_failures(const SurfaceCall (&calls)[N]) {
    for (const auto &call : calls)
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      Surface s;
                      U_inisur(&s);
                      return call(st, &s) == 1;
                  }),
                  0);
}

// A table of tolerance errors: each routine, called with each tolerance
// while the overflow guard is switched off when asked, fails with the code
// under its own name. A case with skip_name set is not run for the routine
// of that name.
struct ToleranceCase {
    double tol;
    long guard_off;
    long code;
    const char *skip_name = nullptr;
};
struct ToleranceRoutine {
    const char *name;
    std::function<short(double)> call;
};
template <size_t R, size_t C>
inline void expect_tolerance_errors(const ToleranceRoutine (&routines)[R],
                                    const ToleranceCase (&cases)[C]) {
    for (const ToleranceRoutine &r : routines)
        for (const ToleranceCase &c : cases) {
            if (c.skip_name && std::string(c.skip_name) == r.name) continue;
            SCOPED_TRACE(testing::Message() << r.name << " tol " << c.tol << " guard off "
                                            << c.guard_off);
            E_clrerr();
            M_NoErrChk(c.guard_off);
            const short status = r.call(c.tol);
            M_NoErrChk(0);
            EXPECT_EQ(status, 1);
            expect_error(c.code, r.name);
        }
}

// Every heap request of a call that ends in a knot removal fails in turn:
// each refusal leaves 15, and most of them fail the call.
inline void expect_heap_failures_tolerated(const std::function<short(AllocationStack *)> &call) {
    long tolerated = 0;
    const long points = for_each_heap_failure_or_tolerated(call, &tolerated);
    EXPECT_GT(points, 2 * tolerated);
}

class ConstructTest : public GeometryTest {
protected:
    Curve fresh() {
        Curve c;
        U_inicur(&c);
        return c;
    }
    Surface fresh_surface() {
        Surface s;
        U_inisur(&s);
        return s;
    }
};

}  // namespace kwtest

#endif
