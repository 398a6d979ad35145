// Local bicubic interpolation of grids of points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwgrid::empty_surface;
using kwgrid::PointGrid;
using kwgrid::surface_point;
using kwtest::expect_error;
using kwtest::expect_point_near;

class LocalBicubic : public kwtest::StackTest {};

// The data parameters of one direction from their definition: the chords
// of every line summed over the grid, accumulated and normalised.
std::vector<double> total_chord_parameters(PointGrid &G, bool along_u) {
    const long last = along_u ? G.n : G.m;
    const long lines = along_u ? G.m : G.n;
    std::vector<double> s(last + 1, 0.0);
    for (long k = 1; k <= last; ++k)
        for (long l = 0; l <= lines; ++l)
            s[k] += along_u ? kwtest::dist3(G.at(k - 1, l), G.at(k, l))
                            : kwtest::dist3(G.at(l, k - 1), G.at(l, k));
    double S = 0;
    for (long k = 1; k <= last; ++k) S += s[k];
    std::vector<double> t(last + 1, 0.0);
    for (long k = 1; k < last; ++k) t[k] = t[k - 1] + s[k] / S;
    t[last] = 1.0;
    return t;
}

TEST_F(LocalBicubic, BilinearTwoByTwoCells) {
    // Uniformly sampled bilinear patch x = a, y = b, z = a b.
    PointGrid G(2, 2, [](long i, long j) { return Point{0.5 * i, 0.5 * j, 0.25 * i * j}; });
    for (short mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Surface S = empty_surface();
        ASSERT_EQ(N_fitslb(G.get(), 2, 2, mode, &S, &stack), 0);
        EXPECT_EQ(S.p, 3);
        EXPECT_EQ(S.q, 3);
        EXPECT_EQ(S.net->n, 5);
        EXPECT_EQ(S.net->m, 5);
        const std::vector<double> want = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
        EXPECT_EQ(kwfit::knots_of(S.uknt), want);
        EXPECT_EQ(kwfit::knots_of(S.vknt), want);
        const long c[2] = {0, 5};
        for (long a : {0, 1})
            for (long b : {0, 1}) {
                const ControlPoint &P = S.net->Pw[c[a]][c[b]];
                const Point &Q = G.at(2 * a, 2 * b);
                EXPECT_EQ(P.wx, Q.x);
                EXPECT_EQ(P.wy, Q.y);
                EXPECT_EQ(P.wz, Q.z);
                EXPECT_EQ(P.w, KW_ABSENT_W);
            }
    }
}

TEST_F(LocalBicubic, PassesThroughAnUnevenGrid) {
    PointGrid G = kwgrid::wavy_grid(6, 5);
    const std::vector<double> u = total_chord_parameters(G, true);
    const std::vector<double> v = total_chord_parameters(G, false);
    for (short mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Surface S = empty_surface();
        ASSERT_EQ(N_fitslb(G.get(), 6, 5, mode, &S, &stack), 0);
        for (long i = 1; i < 6; ++i) EXPECT_NEAR(S.uknt->U[2 * i + 2], u[i], 1e-14);
        for (long i = 0; i <= 6; ++i)
            for (long j = 0; j <= 5; ++j) {
                SCOPED_TRACE(testing::Message() << i << "," << j);
                expect_point_near(surface_point(&S, u[i], v[j]), G.at(i, j), 1e-12);
            }
        // Tangent continuity across an inner knot line: the u partial from
        // both sides of u_2 agrees.
        const double e = 1e-7;
        for (double t : {0.1, 0.45, 0.8}) {
            const Point a = kwgrid::surface_partial(&S, u[2] - e, t, true);
            const Point b = kwgrid::surface_partial(&S, u[2] + e, t, true);
            EXPECT_LT(kwtest::dist3(a, b), 1e-4 * kwtest::norm3(a));
        }
    }
}

TEST_F(LocalBicubic, ReproducesAnAffineGrid) {
    // (i, j) -> O + i a + j b sampled uniformly: S(u, v) = O + n u a + m v b.
    const Point O{1, -2, 0.5}, a{0.3, 0.1, -0.2}, b{-0.1, 0.4, 0.25};
    const long n = 4, m = 3;
    PointGrid G(n, m, [&](long i, long j) {
        return kwtest::add(O, kwtest::add(kwtest::scale(i, a), kwtest::scale(j, b)));
    });
    for (short mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Surface S = empty_surface();
        ASSERT_EQ(N_fitslb(G.get(), n, m, mode, &S, &stack), 0);
        for (int s = 0; s <= 12; ++s)
            for (int t = 0; t <= 12; ++t) {
                const double uu = s / 12.0, vv = t / 12.0;
                const Point want =
                    kwtest::add(O, kwtest::add(kwtest::scale(n * uu, a), kwtest::scale(m * vv, b)));
                expect_point_near(surface_point(&S, uu, vv), want, 1e-13);
            }
    }
}

TEST_F(LocalBicubic, AGridClosedInUHasMatchingEndTangents) {
    // A tube: the first and last rows are the same circle of points.
    const long n = 8, m = 4;
    PointGrid G(n, m, [](long i, long j) {
        const double t = 2 * M_PI * (i % n) / n + 0.1 * std::sin(1.0 * i * (i - n));
        return Point{std::cos(t) * (1 + 0.1 * j), std::sin(t) * (1 + 0.1 * j), 0.5 * j + 0.02 * i};
    });
    for (long j = 0; j <= m; ++j) G.at(n, j) = G.at(0, j);
    for (short mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Surface S = empty_surface();
        ASSERT_EQ(N_fitslb(G.get(), n, m, mode, &S, &stack), 0);
        for (long j = 0; j <= m; ++j) {
            const double v = S.vknt->U[j == 0 ? 0 : (j == m ? 2 * m + 5 : 2 * j + 2)];
            Point a = kwgrid::surface_partial(&S, 0.0, v, true);
            Point b = kwgrid::surface_partial(&S, 1.0, v, true);
            a = kwtest::scale(1 / kwtest::norm3(a), a);
            b = kwtest::scale(1 / kwtest::norm3(b), b);
            expect_point_near(a, b, 1e-12);
        }
    }
}

// Grids closed in u, or in both directions (a torus), with uneven steps:
// across a seam the surface is tangent-continuous along the whole seam,
// between the grid lines too, as at every interior join.
TEST_F(LocalBicubic, ClosedGridsAreTangentContinuousAcrossTheSeam) {
    auto sin_angle = [](const Point &a, const Point &b) {
        return kwtest::norm3(kwtest::cross3(a, b)) / (kwtest::norm3(a) * kwtest::norm3(b));
    };
    for (int torus = 0; torus < 2; ++torus)
        for (long n : {6L, 9L}) {
            const long m = torus ? 7 : 5;
            PointGrid G(n, m, [&](long i, long j) {
                const double t = 2 * M_PI * (i % n) / n + 0.15 * std::sin(1.0 * i * (i - n));
                if (!torus)
                    return Point{std::cos(t) * (1 + 0.2 * j), std::sin(t) * (1 + 0.2 * j),
                                 0.5 * j * (1 + 0.1 * j)};
                const double s = 2 * M_PI * (j % m) / m + 0.1 * std::sin(1.0 * j * (j - m));
                const double r = 2 + 0.6 * std::cos(s);
                return Point{r * std::cos(t), r * std::sin(t), 0.6 * std::sin(s)};
            });
            for (long j = 0; j <= m; ++j) G.at(n, j) = G.at(0, j);
            if (torus)
                for (long i = 0; i <= n; ++i) G.at(i, m) = G.at(i, 0);
            for (short mode : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "torus " << torus << " n " << n << " mode " << mode);
                Surface S = empty_surface();
                ASSERT_EQ(N_fitslb(G.get(), n, m, mode, &S, &stack), 0);
                for (int k = 0; k <= 40; ++k) {
                    const double t = k / 40.0;
                    EXPECT_LT(sin_angle(kwgrid::surface_partial(&S, 0.0, t, true),
                                        kwgrid::surface_partial(&S, 1.0, t, true)),
                              1e-9)
                        << t;
                    if (torus) {
                        EXPECT_LT(sin_angle(kwgrid::surface_partial(&S, t, 0.0, false),
                                            kwgrid::surface_partial(&S, t, 1.0, false)),
                                  1e-9)
                            << t;
                    }
                }
            }
        }
}

TEST_F(LocalBicubic, ModeTwoKeepsCollinearColumnsStraight) {
    // Every column is a straight line of unevenly spaced points: the cross
    // products vanish, the weights are 0.5, the columns stay straight.
    PointGrid G(4, 2, [](long i, long j) {
        const double x[5] = {0, 1, 3, 3.5, 6};
        return Point{x[i], 1.0 * j + 0.1 * j * j, 0.3 * j};
    });
    Surface S = empty_surface();
    ASSERT_EQ(N_fitslb(G.get(), 4, 2, 2, &S, &stack), 0);
    for (long r = 0; r <= 9; ++r) {
        EXPECT_NEAR(S.net->Pw[r][0].wy, 0.0, 1e-15);
        EXPECT_NEAR(S.net->Pw[r][0].wz, 0.0, 1e-15);
    }
}

TEST_F(LocalBicubic, Refusals) {
    PointGrid G = kwgrid::wavy_grid(4, 3);
    PointGrid twin = G;
    for (long j = 0; j <= 3; ++j) twin.at(2, j) = twin.at(1, j);
    PointGrid flat(3, 3, [](long i, long) { return Point{1.0 * i, 0, 0}; });
    // A zero u tangent inside: the differences around row 2 cancel.
    PointGrid spike(4, 2, [](long i, long j) {
        const double x[5] = {0, 1, 2, 1, 0};
        return Point{x[i], 1.0 * j, 0};
    });
    const struct {
        const char *what;
        PointGrid *grid;
        short mode;
        long code;
        const char *name;
    } cases[] = {
        {"coinciding rows", &twin, 1, 11, "N_FITSLB"},
        {"no length in v", &flat, 1, 11, "N_FITSLB"},
        {"mode 3", &G, 3, 13, "N_FITSLB"},
        {"zero inner tangent, mode 1", &spike, 1, 17, "G_VECNIP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        Surface S = empty_surface();
        EXPECT_EQ(N_fitslb(c.grid->get(), c.grid->n, c.grid->m, c.mode, &S, &stack), 1);
        expect_error(c.code, c.name);
        if (c.code == 13) {
            EXPECT_EQ(S.net->n, 9);
            EXPECT_EQ(S.uknt->U[3], 0.0);
            EXPECT_EQ(S.uknt->U[13], 1.0);
            EXPECT_GT(S.uknt->U[4], 0.0);
        }
    }
    E_clrerr();
    Surface S = empty_surface();
    ASSERT_EQ(N_fitslb(spike.get(), 4, 2, 2, &S, &stack), 0);
    EXPECT_EQ(NERR.code, 0);
    PointGrid thin = kwgrid::wavy_grid(1, 3);
    EXPECT_EQ(N_fitslb(thin.get(), 1, 3, 1, &S, &stack), 1);
    expect_error(14, "N_FITSLB");
}

TEST_F(LocalBicubic, HeapFailures) {
    PointGrid G = kwgrid::wavy_grid(4, 3);
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Surface S = empty_surface();
        return N_fitslb(G.get(), 4, 3, 1, &S, s);
    });
}

}  // namespace
