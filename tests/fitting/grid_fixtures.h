// Pieces shared by the grid-fit tests: grids of points, control points and
// values with their row pointers, grid parameters from their definition,
// reference evaluation of surfaces and surface functions by the recursive
// basis, and smooth test data.
#ifndef KNOTWORK_TESTS_FITTING_GRID_FIXTURES_H
#define KNOTWORK_TESTS_FITTING_GRID_FIXTURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "basis/spline_reference.h"
#include "fitting/fit_fixtures.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace kwgrid {

// A grid of (n+1) x (m+1) items with the row pointers the fits read.
template <class T>
struct Grid {
    long n = 0, m = 0;
    std::vector<std::vector<T>> data;
    std::vector<T *> rows;
    Grid(long n_, long m_, const std::function<T(long, long)> &f) : n(n_), m(m_) {
        data.assign(n + 1, std::vector<T>(m + 1));
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j) data[i][j] = f(i, j);
        for (auto &r : data) rows.push_back(r.data());
    }
    Grid(const Grid &o) : n(o.n), m(o.m), data(o.data) {
        for (auto &r : data) rows.push_back(r.data());
    }
    T **get() { return rows.data(); }
    T &at(long i, long j) { return data[i][j]; }
};

using PointGrid = Grid<Point>;

// The grid parameters of one direction from their definition: the average
// over the lines whose total chord is above MTOL of the normalised running
// chord sums (square roots for the centripetal method).
inline std::vector<double> grid_parameters(PointGrid &G, bool along_u, bool centripetal = false) {
    const long last = along_u ? G.n : G.m;
    const long lines = along_u ? G.m : G.n;
    std::vector<double> t(last + 1, 0.0);
    long used = 0;
    for (long l = 0; l <= lines; ++l) {
        std::vector<double> d(last + 1, 0.0);
        double T = 0;
        for (long k = 1; k <= last; ++k) {
            const double c = along_u ? kwtest::dist3(G.at(k - 1, l), G.at(k, l))
                                     : kwtest::dist3(G.at(l, k - 1), G.at(l, k));
            d[k] = centripetal ? std::sqrt(c) : c;
            T += d[k];
        }
        if (!(T > MTOL)) continue;
        ++used;
        double s = 0;
        for (long k = 1; k < last; ++k) {
            s += d[k];
            t[k] += s / T;
        }
    }
    for (long k = 1; k < last; ++k) t[k] /= used;
    t[last] = 1.0;
    return t;
}

inline Point surface_point(const Surface *S, double u, double v) {
    return kwtools::reference_point(S, u, v);
}

// The homogeneous point of a surface (all four components).
inline ControlPoint homogeneous_point(const Surface *S, double u, double v) {
    const std::vector<double> U = kwfit::knots_of(S->uknt);
    const std::vector<double> V = kwfit::knots_of(S->vknt);
    const short su = kwref::effective_side(U, S->p, u, 1);
    const short sv = kwref::effective_side(V, S->q, v, 1);
    ControlPoint r{0, 0, 0, 0};
    for (long i = 0; i <= S->net->n; ++i)
        for (long j = 0; j <= S->net->m; ++j) {
            const double N = kwref::basis(U, i, S->p, u, su) * kwref::basis(V, j, S->q, v, sv);
            const ControlPoint &P = S->net->Pw[i][j];
            r.wx += N * P.wx;
            r.wy += N * P.wy;
            r.wz += N * P.wz;
            r.w += N * P.w;
        }
    return r;
}

// The partial derivative along u (du = 1) or v of a non-rational surface.
inline Point surface_partial(const Surface *S, double u, double v, bool du) {
    const std::vector<double> U = kwfit::knots_of(S->uknt);
    const std::vector<double> V = kwfit::knots_of(S->vknt);
    const short su = kwref::effective_side(U, S->p, u, 1);
    const short sv = kwref::effective_side(V, S->q, v, 1);
    Point r{0, 0, 0};
    for (long i = 0; i <= S->net->n; ++i)
        for (long j = 0; j <= S->net->m; ++j) {
            const double N = (du ? kwref::basis_derivative(U, i, S->p, u, 1, su)
                                 : kwref::basis(U, i, S->p, u, su)) *
                             (du ? kwref::basis(V, j, S->q, v, sv)
                                 : kwref::basis_derivative(V, j, S->q, v, 1, sv));
            const ControlPoint &P = S->net->Pw[i][j];
            r = kwtest::add(r, kwtest::scale(N, Point{P.wx, P.wy, P.wz}));
        }
    return r;
}

inline double function_value(const SurfaceFunction *f, double u, double v) {
    const std::vector<double> U = kwfit::knots_of(f->uknt);
    const std::vector<double> V = kwfit::knots_of(f->vknt);
    const short su = kwref::effective_side(U, f->p, u, 1);
    const short sv = kwref::effective_side(V, f->q, v, 1);
    double r = 0;
    for (long i = 0; i <= f->svl->n; ++i)
        for (long j = 0; j <= f->svl->m; ++j)
            r += kwref::basis(U, i, f->p, u, su) * kwref::basis(V, j, f->q, v, sv) * f->svl->f[i][j];
    return r;
}

// A smooth, uneven grid: points on a wavy sheet at jittered positions.
inline PointGrid wavy_grid(long n, long m) {
    return PointGrid(n, m, [](long i, long j) {
        const double x = i + 0.3 * std::sin(1.3 * i + 0.4 * j);
        const double y = j + 0.25 * std::cos(0.7 * j + 0.9 * i);
        return Point{x, y, 0.4 * std::sin(0.5 * x) * std::cos(0.3 * y)};
    });
}

// Irregular increasing parameters on [0, 1].
inline std::vector<double> irregular_parameters(long n) {
    std::vector<double> t(n + 1);
    double s = 0;
    std::vector<double> steps(n + 1, 0);
    for (long i = 1; i <= n; ++i) s += steps[i] = 1.0 + 0.6 * std::sin(2.1 * i);
    double c = 0;
    t[0] = 0;
    for (long i = 1; i <= n; ++i) t[i] = (c += steps[i]) / s;
    t[n] = 1.0;
    return t;
}

// Averaged knots of degree p for the parameters, from their definition.
inline std::vector<double> averaged_knots(const std::vector<double> &t, int p) {
    const long n = static_cast<long>(t.size()) - 1;
    std::vector<double> U(n + p + 2);
    for (int k = 0; k <= p; ++k) {
        U[k] = t[0];
        U[n + 1 + k] = t[n];
    }
    for (long j = 1; j <= n - p; ++j) {
        double s = 0;
        for (long i = j; i <= j + p - 1; ++i) s += t[i];
        U[j + p] = s / p;
    }
    return U;
}

// End-derivative records over the caller's vectors: us, ue (m + 1, the u
// ends of every grid column) and vs, ve (n + 1, the v ends of every row);
// use(w, l) picks which are given (w: 0 u-start, 1 u-end, 2 v-start,
// 3 v-end), all when null.
struct EndDerivativeRecords {
    std::vector<Point> us, ue, vs, ve;
    std::vector<Point *> ups, upe;
    std::vector<EndDerivativePair> pairs;
    std::vector<EndDerivativePair *> pair_ptrs;
    EndDerivativeArrays arrays{};
    EndDerivativeRecords(std::vector<Point> us_, std::vector<Point> ue_, std::vector<Point> vs_,
                         std::vector<Point> ve_,
                         const std::function<bool(int, long)> &use = nullptr)
        : us(std::move(us_)), ue(std::move(ue_)), vs(std::move(vs_)), ve(std::move(ve_)) {
        auto given = [&](int w, long l) { return !use || use(w, l); };
        for (long j = 0; j < static_cast<long>(us.size()); ++j) {
            ups.push_back(given(0, j) ? &us[j] : nullptr);
            upe.push_back(given(1, j) ? &ue[j] : nullptr);
        }
        for (long i = 0; i < static_cast<long>(vs.size()); ++i)
            pairs.push_back(EndDerivativePair{given(2, i) ? &vs[i] : nullptr,
                                              given(3, i) ? &ve[i] : nullptr});
        for (auto &p : pairs) pair_ptrs.push_back(&p);
        arrays = EndDerivativeArrays{ups.data(), upe.data()};
    }
    EndDerivativeRecords(const EndDerivativeRecords &) = delete;
    EndDerivativeRecords &operator=(const EndDerivativeRecords &) = delete;
    EndDerivativePair **v() { return pair_ptrs.data(); }
};

// A failing call on a fresh empty surface: status 1, the code under the
// name, and (untouched) the record still empty.
struct SurfaceCase {
    const char *what;
    std::function<short(Surface *)> call;
    long code;
    const char *name;
    bool untouched;
};

inline Surface empty_surface();

inline void expect_surface_codes(const std::vector<SurfaceCase> &cases) {
    for (const SurfaceCase &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        Surface S = empty_surface();
        EXPECT_EQ(c.call(&S), 1);
        kwtest::expect_error(c.code, c.name);
        if (c.untouched) {
            EXPECT_EQ(S.net, nullptr);
        }
    }
}

inline Surface empty_surface() {
    Surface S;
    U_inisur(&S);
    return S;
}

inline SurfaceFunction empty_surface_function() {
    SurfaceFunction f;
    U_inisfn(&f);
    return f;
}

}  // namespace kwgrid

#endif
