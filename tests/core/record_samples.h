// Small spline records for the tests of record access, copy, predicates,
// comparisons, representation changes and split/join: built on a test's
// stack with known values, plus comparisons of stored values.
#ifndef KNOTWORK_TESTS_CORE_RECORD_SAMPLES_H
#define KNOTWORK_TESTS_CORE_RECORD_SAMPLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace kwtest {

constexpr double kNoZ = KW_ABSENT_Z;
constexpr double kNoW = KW_ABSENT_W;

// Clamped uniform knots for n+1 control points of degree p on [0, 1].
inline std::vector<double> clamped_knots(long n, short p) {
    const long m = n + p + 1;
    std::vector<double> U(static_cast<size_t>(m + 1));
    const long spans = n - p + 1;
    for (long e = 0; e <= m; ++e) {
        if (e <= p)
            U[e] = 0.0;
        else if (e >= m - p)
            U[e] = 1.0;
        else
            U[e] = static_cast<double>(e - p) / static_cast<double>(spans);
    }
    return U;
}

// A curve on the stack holding copies of the given points and knots.
inline Curve make_curve(AllocationStack *stack, const std::vector<ControlPoint> &P, short p,
                        const std::vector<double> &U) {
    Curve c;
    U_inicur(&c);
    const long n = static_cast<long>(P.size()) - 1;
    const long m = static_cast<long>(U.size()) - 1;
    EXPECT_EQ(U_getcur(&c, n, p, m, stack), 0);
    for (long i = 0; i <= n; ++i) c.pol->Pw[i] = P[i];
    for (long e = 0; e <= m; ++e) c.knt->U[e] = U[e];
    return c;
}

inline Curve make_curve(AllocationStack *stack, const std::vector<ControlPoint> &P, short p) {
    return make_curve(stack, P, p, clamped_knots(static_cast<long>(P.size()) - 1, p));
}

// Fills a two-parameter record (sized by `get`) with value(i, j) and
// clamped knots of degrees p and q.
template <class R, class E, class Get>
R make_grid(AllocationStack *stack, long n, long m, short p, short q,
            const std::function<E(long, long)> &value, Get get, E **(*rows)(R &)) {
    R r;
    const std::vector<double> U = clamped_knots(n, p);
    const std::vector<double> V = clamped_knots(m, q);
    const long mu = static_cast<long>(U.size()) - 1;
    const long mv = static_cast<long>(V.size()) - 1;
    EXPECT_EQ(get(&r, n, m, p, q, mu, mv, stack), 0);
    E **a = rows(r);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) a[i][j] = value(i, j);
    for (long e = 0; e <= mu; ++e) r.uknt->U[e] = U[e];
    for (long e = 0; e <= mv; ++e) r.vknt->U[e] = V[e];
    return r;
}

// A surface (n+1) x (m+1) with point(i, j) as control point [i][j].
inline Surface make_surface(AllocationStack *stack, long n, long m, short p, short q,
                            const std::function<ControlPoint(long, long)> &point) {
    return make_grid<Surface, ControlPoint>(stack, n, m, p, q, point, U_getsur,
                                            [](Surface &s) { return s.net->Pw; });
}

inline CurveFunction make_function(AllocationStack *stack, const std::vector<double> &f, short p) {
    CurveFunction g;
    U_inicfn(&g);
    const long n = static_cast<long>(f.size()) - 1;
    const std::vector<double> U = clamped_knots(n, p);
    const long m = static_cast<long>(U.size()) - 1;
    EXPECT_EQ(U_getcfn(&g, n, p, m, stack), 0);
    for (long i = 0; i <= n; ++i) g.cvl->f[i] = f[i];
    for (long e = 0; e <= m; ++e) g.knt->U[e] = U[e];
    return g;
}

inline SurfaceFunction make_surface_function(AllocationStack *stack, long n, long m, short p,
                                             short q,
                                             const std::function<double(long, long)> &value) {
    return make_grid<SurfaceFunction, double>(stack, n, m, p, q, value, U_getsfn,
                                              [](SurfaceFunction &g) { return g.svl->f; });
}

// Bitwise equality of stored values, markers included.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool same_bits(const ControlPoint &a, const ControlPoint &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every size, degree, stored value and knot of a record, in one list.
inline void append(std::vector<double> &out, const KnotVector *k) {
    for (long e = 0; e <= k->m; ++e) out.push_back(k->U[e]);
}
inline void append(std::vector<double> &out, const ControlPoint &P) {
    out.insert(out.end(), {P.wx, P.wy, P.wz, P.w});
}
inline void append(std::vector<double> &out, double v) { out.push_back(v); }
inline std::vector<double> flatten(const Curve &r) {
    std::vector<double> out{1.0 * r.pol->n, 1.0 * r.p, 1.0 * r.knt->m};
    for (long i = 0; i <= r.pol->n; ++i) append(out, r.pol->Pw[i]);
    append(out, r.knt);
    return out;
}
inline std::vector<double> flatten(const CurveFunction &r) {
    std::vector<double> out{1.0 * r.cvl->n, 1.0 * r.p, 1.0 * r.knt->m};
    for (long i = 0; i <= r.cvl->n; ++i) append(out, r.cvl->f[i]);
    append(out, r.knt);
    return out;
}
template <class R, class E>
std::vector<double> flatten_grid(const R &r, long n, long m, E **a) {
    std::vector<double> out{1.0 * n,   1.0 * m,         1.0 * r.p,
                            1.0 * r.q, 1.0 * r.uknt->m, 1.0 * r.vknt->m};
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) append(out, a[i][j]);
    append(out, r.uknt);
    append(out, r.vknt);
    return out;
}
inline std::vector<double> flatten(const Surface &r) {
    return flatten_grid(r, r.net->n, r.net->m, r.net->Pw);
}
inline std::vector<double> flatten(const SurfaceFunction &r) {
    return flatten_grid(r, r.svl->n, r.svl->m, r.svl->f);
}

// Equal records: the same sizes and bitwise the same values and knots.
template <class R>
bool same_record(const R &a, const R &b) {
    const std::vector<double> x = flatten(a);
    const std::vector<double> y = flatten(b);
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

inline bool reported(long code, const char *name) {
    return NERR.code == code && NERR.name && std::strcmp(NERR.name, name) == 0;
}

}  // namespace kwtest

#endif
