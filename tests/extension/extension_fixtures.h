// Shared pieces of the extension tests: fixture curves and a surface,
// lengths as dense polylines of reference points, mirror images, polynomial
// extrapolation of a curve segment, and a heap-failure loop for in-place
// calls.
#ifndef KNOTWORK_TESTS_EXTENSION_FIXTURES_H
#define KNOTWORK_TESTS_EXTENSION_FIXTURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace kwext {

using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::norm3;
using kwtest::scale;
using kwtest::sub;
using kwtest::TestCurve;
using kwtools::copy_on;
using kwtools::CurveSnapshot;
using kwtools::expect_error;
using kwtools::reference_point;
using kwtools::Stack;

// The Euclidean point of control point i of c.
inline Point euclid_of(const Curve *c, long i) {
    Point P;
    A_euclid(c->pol->Pw[i], &P);
    return P;
}

inline double first_knot(const Curve *c) { return c->knt->U[0]; }
inline double last_knot(const Curve *c) { return c->knt->U[c->knt->m]; }

// A reference point of control points P[0..n] (homogeneous, every
// `stride`-th entry), degree p <= 31 and knots U[0..m] at u by de Boor's
// recurrence (weight 1 for plain points, z 0 for 2-D ones), on the
// span U[s] <= u < U[s+1] (the last span at the end knot), without copies:
// the dense polylines below take many thousands of points.
inline ControlPoint de_boor(const ControlPoint *P, long stride, short p, const double *U, long m,
                            double u) {
    long lo = p, hi = m - p - 1;
    if (u >= U[hi]) {
        lo = hi;
    } else {
        while (hi - lo > 1) {
            const long mid = (lo + hi) / 2;
            (U[mid] <= u ? lo : hi) = mid;
        }
    }
    const long s = lo;
    double d[32][4];
    for (int j = 0; j <= p; ++j) {
        const ControlPoint &X = P[(s - p + j) * stride];
        d[j][0] = X.wx;
        d[j][1] = X.wy;
        d[j][2] = X.wz == KW_ABSENT_Z ? 0.0 : X.wz;
        d[j][3] = X.w == KW_ABSENT_W ? 1.0 : X.w;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const long i = s - p + j;
            const double den = U[i + p - r + 1] - U[i];
            const double a = den > 0.0 ? (u - U[i]) / den : 0.0;
            for (int k = 0; k < 4; ++k) d[j][k] = (1.0 - a) * d[j - 1][k] + a * d[j][k];
        }
    return ControlPoint{d[p][0], d[p][1], d[p][2], d[p][3]};
}

inline Point curve_point_fast(const Curve *c, double u) {
    const ControlPoint H = de_boor(c->pol->Pw, 1, c->p, c->knt->U, c->knt->m, u);
    return Point{H.wx / H.w, H.wy / H.w, H.wz / H.w};
}

// The surface point at (u, v) by de Boor along u on the columns, then
// along v.
inline Point surface_point_fast(const Surface *s, double u, double v) {
    // Rows are separate arrays: each column's points are gathered first.
    std::vector<ControlPoint> line(s->net->n + 1), across(s->net->m + 1);
    for (long j = 0; j <= s->net->m; ++j) {
        for (long i = 0; i <= s->net->n; ++i) line[i] = s->net->Pw[i][j];
        across[j] = de_boor(line.data(), 1, s->p, s->uknt->U, s->uknt->m, u);
    }
    const ControlPoint H = de_boor(across.data(), 1, s->q, s->vknt->U, s->vknt->m, v);
    return Point{H.wx / H.w, H.wy / H.w, H.wz / H.w};
}

// Arc length over [a, b] as a polyline through `samples` + 1 reference
// points.
inline double polyline_length(const Curve *c, double a, double b, int samples = 4000) {
    double L = 0.0;
    Point prev = curve_point_fast(c, a);
    for (int i = 1; i <= samples; ++i) {
        const double u = i == samples ? b : a + (b - a) * i / samples;
        const Point P = curve_point_fast(c, u);
        L += dist3(prev, P);
        prev = P;
    }
    return L;
}

// The mirror image of X in the plane through O with unit normal n.
inline Point mirror(const Point &X, const Point &O, const Point &n) {
    const double d = dot3(sub(X, O), n);
    return sub(X, scale(2.0 * d, n));
}

inline Point unit(const Point &v) { return scale(1.0 / norm3(v), v); }

// The polynomial through the points of c at p+1 parameters of [a, b],
// evaluated at t (Lagrange form): the continuation of a polynomial segment.
inline Point extrapolate(const Curve *c, double a, double b, double t) {
    const int p = c->p;
    std::vector<double> s(p + 1);
    std::vector<Point> Y(p + 1);
    for (int i = 0; i <= p; ++i) {
        s[i] = a + (b - a) * (i + 0.5) / (p + 1);
        Y[i] = reference_point(c, s[i], 1);
    }
    Point r{0, 0, 0};
    for (int i = 0; i <= p; ++i) {
        double l = 1.0;
        for (int j = 0; j <= p; ++j)
            if (j != i) l *= (t - s[j]) / (s[i] - s[j]);
        r = kwtest::add(r, scale(l, Y[i]));
    }
    return r;
}

// First derivative of c at u from one side (1 right, 2 left).
inline Point derivative(Curve *c, double u, short side, int k = 1) {
    Point D[6];
    EXPECT_EQ(N_curder(c, u, side, k, D), 0);
    return D[k];
}

// A clamped planar cubic (z = 0) on [0, 1] with two interior knots: a gentle
// arc, so that arc-length searches converge.
inline TestCurve planar_cubic() {
    return TestCurve({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0.6, 0),
                      kwtest::plain_point(2, 1.0, 0), kwtest::plain_point(3, 1.1, 0),
                      kwtest::plain_point(4, 0.8, 0), kwtest::plain_point(5, 0.2, 0)},
                     3, {0, 0, 0, 0, 0.35, 0.6, 1, 1, 1, 1});
}

// One rational cubic Bezier segment on [0, 1].
inline TestCurve rational_segment(double w) {
    return TestCurve({kwtest::weighted_point(0, 0, 0, w), kwtest::weighted_point(1, 1, 0, w),
                      kwtest::weighted_point(2, 1, 0.5, w), kwtest::weighted_point(3, 0, 1, w)},
                     3, {0, 0, 0, 0, 1, 1, 1, 1});
}

// A translational surface, cubic in u on the knots 0,0,0,0,1/3,2/3,1,1,1,1
// and quadratic in v: every column's end legs in u point the same way, and
// the v offsets are normal to them, so that a mirrored strip is the mirror
// image of the surface in one plane per end.
inline kwtest::TestSurface translational_patch() {
    const double a[6][2] = {{0, 0}, {1, 0.6}, {2, 1.0}, {3, 0.9}, {4, 0.5}, {5, 0.5}};
    const double y[3] = {0.0, 0.4, 1.5};
    std::vector<std::vector<ControlPoint>> rows;
    for (const auto &ai : a) {
        std::vector<ControlPoint> row;
        for (double yj : y) row.push_back(kwtest::plain_point(ai[0], yj, ai[1]));
        rows.push_back(row);
    }
    return kwtest::TestSurface(rows, 3, 2, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1},
                               {0, 0, 0, 1, 1, 1});
}

// Runs setup() and then attempt() with the k-th heap request of the attempt
// failing, k = 1, 2, ... until an attempt makes fewer requests; that last
// one must succeed, every failing one must record error 15 and pass
// check(). Callees that answer a failed scratch request with a neutral
// value (the basis maxima of a knot removal) may still succeed at some k.
inline void heap_failure_loop(const std::function<void()> &setup,
                              const std::function<short()> &attempt,
                              const std::function<void()> &check) {
    for (long k = 1;; ++k) {
        setup();
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = attempt();
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (used < k) {
            EXPECT_EQ(status, 0) << "k = " << k;
            break;
        }
        if (status == 0) continue;
        EXPECT_EQ(NERR.code, 15) << "k = " << k;
        check();
    }
}

// In place on a copy of `source` on stack e: a failure leaves the copy
// bit-identical; a sanitizer build reports any block that leaked.
inline void expect_in_place_heap_failures(
    Curve *source, const std::function<short(Curve *, AllocationStack *)> &call) {
    std::optional<Stack> e;
    Curve c;
    std::optional<CurveSnapshot> before;
    heap_failure_loop(
        [&]() {
            e.reset();
            e.emplace();
            c = copy_on(source, *e);
            before.emplace(&c);
        },
        [&]() { return call(&c, *e); }, [&]() { EXPECT_TRUE(before->unchanged(&c)); });
}

// The same for a call into a separate result on a fresh stack.
inline void expect_heap_failures(const std::function<short(AllocationStack *)> &call) {
    std::optional<Stack> f;
    heap_failure_loop([&]() { f.reset(); f.emplace(); }, [&]() { return call(*f); }, []() {});
}

// A random clamped curve of degree p: points along a wavy path, random
// interior knots, optionally rational (weights 0.6..1.6) and 2-D.
inline std::unique_ptr<TestCurve> random_curve(std::mt19937 &rng, short p, bool rational, bool flat) {
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), weight(0.6, 1.6), gap(0.5, 1.5);
    const int n = p + 2 + static_cast<int>(rng() % 4);
    std::vector<ControlPoint> P;
    for (int i = 0; i <= n; ++i) {
        const double x = i + jitter(rng), y = std::sin(0.8 * i) + jitter(rng);
        const double z = flat ? 0.0 : 0.3 * std::cos(1.3 * i) + jitter(rng);
        ControlPoint C = rational ? kwtest::weighted_point(x, y, z, weight(rng))
                                  : kwtest::plain_point(x, y, z);
        if (flat) C.wz = KW_ABSENT_Z;
        P.push_back(C);
    }
    std::vector<double> U(p + 1, 0.0);
    double t = 0.0;
    for (int i = 0; i < n - p; ++i) U.push_back(t += gap(rng));
    t += gap(rng);
    for (auto &x : U) x /= t;
    for (int i = 0; i <= p; ++i) U.push_back(1.0);
    return std::make_unique<TestCurve>(std::move(P), p, U);
}

// A random surface of degrees p x q: a wavy sheet, random interior knots,
// optionally rational (weights 0.7..1.4).
inline std::unique_ptr<kwtest::TestSurface> random_surface(std::mt19937 &rng, short p, short q, bool rational) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2), weight(0.7, 1.4), gap(0.5, 1.5);
    const int n = p + 1 + static_cast<int>(rng() % 3), m = q + 1 + static_cast<int>(rng() % 3);
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= n; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= m; ++j) {
            const double x = i + jitter(rng), y = j + jitter(rng);
            const double z = 0.4 * std::sin(0.9 * i + 0.5 * j) + jitter(rng);
            row.push_back(rational ? kwtest::weighted_point(x, y, z, weight(rng))
                                   : kwtest::plain_point(x, y, z));
        }
        rows.push_back(row);
    }
    auto knots = [&](int count, short d) {
        std::vector<double> U(d + 1, 0.0);
        double t = 0.0;
        for (int i = 0; i < count - d; ++i) U.push_back(t += gap(rng));
        t += gap(rng);
        for (auto &x : U) x /= t;
        for (int i = 0; i <= d; ++i) U.push_back(1.0);
        return U;
    };
    std::vector<double> U = knots(n, p), V = knots(m, q);
    return std::make_unique<kwtest::TestSurface>(rows, p, q, U, V);
}

}  // namespace kwext

#endif
