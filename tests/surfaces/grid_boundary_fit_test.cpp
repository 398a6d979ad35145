// Surfaces through a point grid inside four boundary curves: grids sampled
// from a known surface (at known parameters) with that surface's edges as
// boundaries are interpolated exactly and keep the edges; given parameters
// are mapped onto the boundary range; the number of u-curves follows the
// row curves' control points; and the errors carry their codes and names.
#include <gtest/gtest.h>

#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// A bicubic (u) by quadratic (v) surface on [2, 5] x [0, 1], with a double
// interior u knot and nine control points along v.
TestSurface known_surface(long columns = 6) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 6; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= columns; ++j)
            row.push_back(
                plain_point(i + 0.2 * j, j - 0.1 * i, std::sin(0.9 * i) * std::cos(0.7 * j)));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 2, {2, 2, 2, 2, 2.9, 2.9, 3.8, 5, 5, 5, 5},
                       kwtest::clamped_uniform_knots(columns, 2));
}

// The edge of a net as a curve: row (along v) or column (along u) `index`.
TestCurve edge(const Surface *S, bool row, long index) {
    std::vector<ControlPoint> P;
    const long last = row ? S->net->m : S->net->n;
    for (long k = 0; k <= last; ++k) P.push_back(row ? S->net->Pw[index][k] : S->net->Pw[k][index]);
    const KnotVector *K = row ? S->vknt : S->uknt;
    return TestCurve(std::move(P), row ? S->q : S->p, std::vector<double>(K->U, K->U + K->m + 1));
}

// The four edges of a surface: A0, A1 (columns 0 and last, along u), B0,
// B1 (rows 0 and last, along v).
struct Edges {
    TestCurve A0, A1, B0, B1;
    Curve *u[2];
    Curve *v[2];
    explicit Edges(const Surface *S)
        : A0(edge(S, false, 0)),
          A1(edge(S, false, S->net->m)),
          B0(edge(S, true, 0)),
          B1(edge(S, true, S->net->n)),
          u{A0.get(), A1.get()},
          v{B0.get(), B1.get()} {}
};

// Points of S at the parameters u[i], v[j].
struct Grid {
    std::vector<std::vector<Point>> Q;
    std::vector<Point *> rows;
    Grid(const Surface *S, const std::vector<double> &u, const std::vector<double> &v) {
        for (size_t i = 0; i < u.size(); ++i) {
            Q.emplace_back();
            for (size_t j = 0; j < v.size(); ++j)
                Q.back().push_back(reference_point(S, u[i], v[j], i + 1 == u.size() ? 2 : 1,
                                                   j + 1 == v.size() ? 2 : 1));
        }
        for (auto &r : Q) rows.push_back(r.data());
    }
    Point **get() { return rows.data(); }
    long n() const { return static_cast<long>(Q.size()) - 1; }
    long m() const { return static_cast<long>(Q[0].size()) - 1; }
};

const std::vector<double> kU{2.0, 2.4, 3.1, 3.5, 4.2, 5.0};
const std::vector<double> kV{0.0, 0.15, 0.4, 0.55, 0.8, 1.0};

// The result's four edges are the given curves (sampled).
void expect_edges(const Surface *R, Edges &E) {
    const double a = R->uknt->U[0], b = R->uknt->U[R->uknt->m];
    const double c = R->vknt->U[0], d = R->vknt->U[R->vknt->m];
    for (int k = 0; k <= 30; ++k) {
        const short side = k == 30 ? 2 : 1;
        const double u = a + (b - a) * k / 30.0, v = c + (d - c) * k / 30.0;
        EXPECT_LT(gap(reference_point(R, u, c, side, 1), reference_point(E.A0.get(), u, side)),
                  1e-12);
        EXPECT_LT(gap(reference_point(R, u, d, side, 2), reference_point(E.A1.get(), u, side)),
                  1e-12);
        EXPECT_LT(gap(reference_point(R, a, v, 1, side), reference_point(E.B0.get(), v, side)),
                  1e-12);
        EXPECT_LT(gap(reference_point(R, b, v, 2, side), reference_point(E.B1.get(), v, side)),
                  1e-12);
    }
}

void expect_grid_on(const Surface *R, Grid &G, const std::vector<double> &u,
                    const std::vector<double> &v, double tol) {
    for (long i = 0; i <= G.n(); ++i)
        for (long j = 0; j <= G.m(); ++j)
            EXPECT_LT(gap(reference_point(R, u[i], v[j], i == G.n() ? 2 : 1, j == G.m() ? 2 : 1),
                          G.Q[i][j]),
                      tol)
                << i << " " << j;
}

TEST(GridBoundaryFit, KnownSurfaceGridKeepsItsEdgesAndItsPoints) {
    TestSurface S = known_surface();
    Edges E(S.get());
    Grid G(S.get(), kU, kV);
    std::vector<double> u(kU), v(kV);
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_fitsib(G.get(), G.n(), G.m(), E.u, E.v, u.data(), v.data(), &out, s), 0);
    EXPECT_EQ(out.p, 3);
    EXPECT_EQ(out.q, 2);
    expect_edges(&out, E);
    expect_grid_on(&out, G, kU, kV, 1e-10);
    EXPECT_EQ(u, kU);  // the caller's parameters are not changed
}

TEST(GridBoundaryFit, GivenParametersAreMappedOntoTheBoundaryRange) {
    // u parameters on [0, 1] for A0 on [2, 5]: mapped back to kU (relative
    // spacing kept), whose end values must come out exactly 2 and 5 (the
    // fits refuse any other).
    TestSurface S = known_surface();
    Edges E(S.get());
    Grid G(S.get(), kU, kV);
    std::vector<double> u, v(kV);
    for (double x : kU) u.push_back((x - 2.0) / 3.0);
    const std::vector<double> given(u);
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_fitsib(G.get(), G.n(), G.m(), E.u, E.v, u.data(), v.data(), &out, s), 0);
    EXPECT_EQ(u, given);
    EXPECT_EQ(out.uknt->U[0], 2.0);
    EXPECT_EQ(out.uknt->U[out.uknt->m], 5.0);
    expect_edges(&out, E);
    expect_grid_on(&out, G, kU, kV, 1e-10);
}

TEST(GridBoundaryFit, ProjectedParametersOfLinearBoundaries) {
    // x = u and y = v along straight edges of a surface with linear
    // precision (control points at the Greville abscissae), z zero on the
    // edges: every projection is exact, and so is the fit.
    const std::vector<double> Ku{0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    const std::vector<double> Kv{0, 0, 0, 0.3, 0.7, 1, 1, 1};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) {
        std::vector<ControlPoint> row;
        const double x = (Ku[i + 1] + Ku[i + 2] + Ku[i + 3]) / 3.0;
        for (int j = 0; j <= 4; ++j) {
            const double y = (Kv[j + 1] + Kv[j + 2]) / 2.0;
            const bool edge = i == 0 || i == 4 || j == 0 || j == 4;
            row.push_back(plain_point(x, y, edge ? 0.0 : 0.5 * std::sin(2.0 * i + j)));
        }
        rows.push_back(std::move(row));
    }
    TestSurface S(std::move(rows), 3, 2, Ku, Kv);
    Edges E(S.get());
    const std::vector<double> u{0.0, 0.2, 0.45, 0.7, 1.0}, v{0.0, 0.25, 0.5, 0.6, 0.85, 1.0};
    Grid G(S.get(), u, v);
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_fitsib(G.get(), G.n(), G.m(), E.u, E.v, nullptr, nullptr, &out, s), 0);
    expect_edges(&out, E);
    expect_grid_on(&out, G, u, v, 1e-9);
}

TEST(GridBoundaryFit, TwoRowsMakeTheVBoundariesTheVCurves) {
    // n = 1: no row is fitted; with straight v-boundaries the surface is
    // ruled between A0 and A1.
    TestSurface S = known_surface();
    Edges E(S.get());
    const Point a0 = reference_point(E.A0.get(), 2.0), a1 = reference_point(E.A1.get(), 2.0);
    const Point b0 = reference_point(E.A0.get(), 5.0, 2), b1 = reference_point(E.A1.get(), 5.0, 2);
    TestCurve B0({plain_point(a0.x, a0.y, a0.z), plain_point(a1.x, a1.y, a1.z)}, 1, {0, 0, 1, 1});
    TestCurve B1({plain_point(b0.x, b0.y, b0.z), plain_point(b1.x, b1.y, b1.z)}, 1, {0, 0, 1, 1});
    Curve *v[2] = {B0.get(), B1.get()};
    std::vector<std::vector<Point>> Q{{a0, a1}, {b0, b1}};
    Point *rows[2] = {Q[0].data(), Q[1].data()};
    std::vector<double> u{2.0, 5.0}, t{0.0, 1.0};
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_fitsib(rows, 1, 1, E.u, v, u.data(), t.data(), &out, s), 0);
    EXPECT_EQ(out.net->m, 1);
    EXPECT_EQ(out.q, 1);
    EXPECT_EQ(std::vector<double>(out.vknt->U, out.vknt->U + out.vknt->m + 1),
              (std::vector<double>{0, 0, 1, 1}));
    for (int k = 0; k <= 20; ++k) {
        const double x = k / 20.0, w = 2.0 + 3.0 * x;
        EXPECT_LT(gap(reference_point(&out, 2.0, x), reference_point(B0.get(), x)), 1e-12);
        EXPECT_LT(gap(reference_point(&out, 5.0, x, 2, 1), reference_point(B1.get(), x)), 1e-12);
        const Point P = reference_point(E.A0.get(), w, k == 20 ? 2 : 1);
        const Point R = reference_point(E.A1.get(), w, k == 20 ? 2 : 1);
        const Point M = reference_point(&out, w, 0.5, k == 20 ? 2 : 1, 1);
        EXPECT_LT(gap(M, kwtest::lerp(P, R, 0.5)), 1e-12);
    }
}

TEST(GridBoundaryFit, UCurvesFollowTheRowCurvesControlPoints) {
    // Four grid columns, but B0 has nine control points along v: the
    // surface has as many columns as the compatible row curves.
    TestSurface S = known_surface(8);
    Edges E(S.get());
    const std::vector<double> v{0.0, 0.3, 0.65, 1.0};
    Grid G(S.get(), kU, v);
    std::vector<double> u(kU), t(v);
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_fitsib(G.get(), G.n(), 3, E.u, E.v, u.data(), t.data(), &out, s), 0);
    EXPECT_GE(out.net->m, 8);
    EXPECT_NE(out.net->m, 3);
    expect_edges(&out, E);
    expect_grid_on(&out, G, kU, v, 1e-10);
}

TEST(GridBoundaryFit, Errors) {
    TestSurface S = known_surface();
    Grid G(S.get(), kU, kV);
    struct Case {
        const char *what;
        int spoil;
        long code;
        const char *name;
    };
    const std::vector<Case> cases{
        {"rational A0", 0, 14, "N_FITSIB"},           {"rational B1", 1, 14, "N_FITSIB"},
        {"A pair not compatible", 2, 14, "N_FITSIB"}, {"one row", 3, 14, "N_FITSIB"},
        {"equal given ends", 4, 14, "N_FITSIB"},      {"degree-1 v-boundaries", 5, 14, "N_FITCIK"},
        {"corner off B0", 6, 14, "N_FITCIK"},         {"result too small", 7, 9, "N_FITSIB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Edges E(S.get());
        Grid H(S.get(), kU, kV);
        std::vector<double> u(kU), v(kV);
        double *up = u.data(), *vp = v.data();
        long n = H.n();
        Stack s;
        Surface out;
        U_inisur(&out);
        TestCurve line0({plain_point(0, 0, 0), plain_point(1, 0, 0)}, 1, {0, 0, 1, 1});
        TestCurve line1({plain_point(0, 1, 0), plain_point(1, 1, 0)}, 1, {0, 0, 1, 1});
        Curve *lines[2] = {line0.get(), line1.get()};
        Curve **vPair = E.v;
        switch (c.spoil) {
            case 0:
                for (auto &P : E.A0.points()) P.w = 1.0;
                break;
            case 1:
                for (auto &P : E.B1.points()) P.w = 1.0;
                break;
            case 2:
                E.A1.knot_values()[5] = 3.9;
                break;
            case 3:
                n = 0;
                break;
            case 4:
                u.back() = u.front();
                break;
            case 5:
                vPair = lines;
                break;
            case 6:
                H.Q[0][0].y += 0.3;
                vp = nullptr;
                break;
            case 7:
                ASSERT_EQ(U_getsur(&out, 2, 2, 2, 2, 5, 5, s), 0);
                break;
        }
        E_clrerr();
        EXPECT_EQ(N_fitsib(H.get(), n, H.m(), E.u, vPair, up, vp, &out, s), 1);
        expect_error(c.code, c.name);
    }
}

TEST(GridBoundaryFit, HeapFailures) {
    TestSurface S = known_surface();
    Edges E(S.get());
    Grid G(S.get(), kU, kV);
    std::vector<double> u(kU), v(kV);
    for (bool given : {true, false}) {
        SCOPED_TRACE(given);
        kwtest::for_each_heap_failure([&](AllocationStack *s) {
            Surface out;
            U_inisur(&out);
            return N_fitsib(G.get(), G.n(), G.m(), E.u, E.v, given ? u.data() : nullptr,
                            given ? v.data() : nullptr, &out, s) == 1;
        });
    }
}

}  // namespace
