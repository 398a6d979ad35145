// Checks shared by the fitting tests: the reference evaluation of a fitted
// curve or function (sums of basis functions from the recursive
// definition), parameters computed here from their definition, and data
// sets.
#ifndef KNOTWORK_TESTS_FITTING_FIT_FIXTURES_H
#define KNOTWORK_TESTS_FITTING_FIT_FIXTURES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "basis/spline_reference.h"
#include "core/arith_inline.h"
#include "support/alloc_failure.h"
#include "support/curve_deviation.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace kwfit {

inline std::vector<double> knots_of(const KnotVector *k) {
    return std::vector<double>(k->U, k->U + k->m + 1);
}

inline std::vector<ControlPoint> points_of(const Curve *C) {
    return std::vector<ControlPoint>(C->pol->Pw, C->pol->Pw + C->pol->n + 1);
}

// The side that reaches the last span at the domain end.
inline short side_at(const std::vector<double> &U, int p, double u) {
    return u >= U[U.size() - 1 - p] ? 2 : 1;
}

// The Euclidean curve point by the reference basis.
inline Point ref_point(const Curve *C, double u) {
    const std::vector<double> U = knots_of(C->knt);
    return kwref::curve_point(points_of(C), C->p, U, u, side_at(U, C->p, u));
}

// The homogeneous point of a rational curve (all four components).
inline ControlPoint ref_homogeneous(const Curve *C, double u) {
    const std::vector<double> U = knots_of(C->knt);
    const short s = side_at(U, C->p, u);
    ControlPoint r{0, 0, 0, 0};
    for (long i = 0; i <= C->pol->n; ++i) {
        const double N = kwref::basis(U, i, C->p, u, s);
        const ControlPoint &P = C->pol->Pw[i];
        r.wx += N * P.wx;
        r.wy += N * P.wy;
        r.wz += N * P.wz;
        r.w += N * P.w;
    }
    return r;
}

// Distance from P to the curve (dense reference samples and a ternary
// search).
inline double distance_to_curve(const Curve *C, const Point &P) {
    return kwtest::distance_to_curve(C, P);
}

// The k-th derivative of a non-rational curve by the reference basis.
inline Point ref_derivative(const Curve *C, double u, int k) {
    const std::vector<double> U = knots_of(C->knt);
    const short s = side_at(U, C->p, u);
    Point r{0, 0, 0};
    for (long i = 0; i <= C->pol->n; ++i) {
        const double N = kwref::basis_derivative(U, i, C->p, u, k, s);
        const ControlPoint &P = C->pol->Pw[i];
        r.x += N * P.wx;
        r.y += N * P.wy;
        r.z += N * (P.wz == KW_ABSENT_Z ? 0.0 : P.wz);
    }
    return r;
}

// The value of a curve function by the reference basis.
inline double ref_value(const CurveFunction *f, double u) {
    const std::vector<double> U = knots_of(f->knt);
    const short s = side_at(U, f->p, u);
    double v = 0.0;
    for (long i = 0; i <= f->cvl->n; ++i) v += kwref::basis(U, i, f->p, u, s) * f->cvl->f[i];
    return v;
}

// Chord-length parameters on [0, 1], from their definition.
inline std::vector<double> chord_parameters(const std::vector<Point> &Q, bool centripetal = false) {
    std::vector<double> s(Q.size(), 0.0);
    double S = 0.0;
    for (size_t i = 1; i < Q.size(); ++i) {
        const double d = kwtest::dist3(Q[i - 1], Q[i]);
        s[i] = centripetal ? std::sqrt(d) : d;
        S += s[i];
    }
    std::vector<double> u(Q.size(), 0.0);
    for (size_t i = 1; i < Q.size(); ++i) u[i] = u[i - 1] + s[i] / S;
    u.back() = 1.0;
    return u;
}

// Points on a space curve, unevenly spaced.
inline std::vector<Point> wavy_points(long n) {
    std::vector<Point> Q;
    for (long i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) + 0.3 * std::sin(1.7 * static_cast<double>(i));
        Q.push_back(Point{t, std::sin(0.6 * t), 0.2 * std::cos(0.9 * t)});
    }
    return Q;
}

inline void expect_passes_through(const Curve *C, const std::vector<Point> &Q,
                                  const std::vector<double> &u, double tol = 1e-10) {
    for (size_t k = 0; k < Q.size(); ++k) {
        SCOPED_TRACE(k);
        kwtest::expect_point_near(ref_point(C, u[k]), Q[k], tol);
    }
}

// An empty curve record.
inline Curve empty_curve() {
    Curve C;
    U_inicur(&C);
    return C;
}

inline CurveFunction empty_function() {
    CurveFunction f;
    U_inicfn(&f);
    return f;
}

// An allocator's name: every heap failure is reported by the routine that
// asked the heap.
inline bool allocator_name(const char *name) {
    return name && (std::strncmp(name, "S_GET", 5) == 0 || std::strncmp(name, "M_GET", 5) == 0 ||
                    std::strncmp(name, "U_GET", 5) == 0);
}

// Every heap request of the call fails in turn: status 1, error 15 under
// an allocator's name.
template <class Call>
void expect_heap_failures(Call call) {
    const long points = kwtest::for_each_heap_failure(
        [&](AllocationStack *stack) { return call(stack) == 1; },
        [](long) { EXPECT_TRUE(allocator_name(NERR.name)) << NERR.name; });
    EXPECT_GT(points, 0);
}

// A table of failing calls: each returns 1 with the code under the name.
// The call receives a fresh record from make(); after(record) may check
// more.
template <class Record>
struct CodeCase {
    const char *what;
    std::function<short(Record *)> call;
    long code;
    const char *name;
};

template <class Record, class Make, class After>
void expect_codes(const std::vector<CodeCase<Record>> &cases, Make make, After after) {
    for (const CodeCase<Record> &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        Record record = make();
        EXPECT_EQ(c.call(&record), 1);
        kwtest::expect_error(c.code, c.name);
        after(c, record);
    }
}

template <class Record, class Make>
void expect_codes(const std::vector<CodeCase<Record>> &cases, Make make) {
    expect_codes(cases, make, [](const CodeCase<Record> &, const Record &) {});
}

}  // namespace kwfit

#endif
