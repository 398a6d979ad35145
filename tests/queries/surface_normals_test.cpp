// Unit normals of surfaces and their derivatives: the saddle's known values,
// orthogonality to the partial derivatives, the collapsed-pole fallback,
// grids against point-wise normals, and normal derivatives against central
// differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Compares four routines for surface normals with values known from geometry or formed another
// way. The evaluator supplies S_u and S_v through partials, so orthogonality and orientation are
// judged apart from the normal routines. N_surnor is first pinned to the saddle's exact values,
// then serves through unit_normal as the reference for the pole limits and for the differences
// behind N_surndr; N_surnrp in turn is the reference for the grid routine. The error tests share
// the global record NERR, which has to be cleared with E_clrerr before a call and read straight
// after it.
struct Partials {
    Point S, Su, Sv;
};

Partials partials(Surface *s, double u, double v) {
    Point buf[2][2];
    // N_surder writes through row pointers, the first index counting u derivatives and the second
    // v derivatives, hence S_u at [1][0] and S_v at [0][1].
    Point *rows[2] = {buf[0], buf[1]};
    EXPECT_EQ(N_surder(s, u, v, 1, 1, 0, 1, 1, rows), 0);
    return Partials{buf[0][0], buf[1][0], buf[0][1]};
}

TEST(SurfaceNormals, SaddleValuesAtTheCentre) {
    TestSurface s = saddle();
    // At (0.5, 0.5) the partials are (1, 0, 0.5) and (0, 1, 0.5), each of length sqrt(1.25). Their
    // cross product (-0.5, -0.5, 1) has length sqrt(1.5), which gives (-1, -1, 2) / sqrt(6).
    const double r = std::sqrt(1.25);
    const Point nExpected = pt(-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0));
    // Away from a pole both routines must give the same frame, so one set of expected values
    // serves the two.
    for (int routine = 0; routine < 2; ++routine) {
        Point P, tu, tv, n;
        const short status = routine == 0
                                 ? N_surnor(s.get(), 0.5, 0.5, 1, 1, &P, &tu, &tv, &n)
                                 : N_surnrp(s.get(), 0.5, 0.5, 1, 1, &P, &tu, &tv, &n);
        ASSERT_EQ(status, 0);
        expect_point_near(P, pt(0.5, 0.5, 0.25), 1e-15);
        expect_point_near(tu, pt(1 / r, 0, 0.5 / r), 1e-15);
        expect_point_near(tv, pt(0, 1 / r, 0.5 / r), 1e-15);
        expect_point_near(n, nExpected, 1e-15);
    }
}

TEST(SurfaceNormals, NormalIsUnitAndOrthogonalToBothPartials) {
    TestSurface patch = bicubic_patch(6, 5);
    TestSurface ball = sphere(1.3);
    Surface *surfaces[2] = {patch.get(), ball.get()};
    // The v values stay off the sphere's poles at 0 and 1, where S_u vanishes and the division by
    // its length below would break down. The last pair lies on the edge u = 0.
    const double params[4][2] = {{0.1, 0.2}, {0.5, 0.5}, {0.83, 0.37}, {0.0, 0.6}};
    for (Surface *s : surfaces) {
        for (const auto &uv : params) {
            const Partials d = partials(s, uv[0], uv[1]);
            const Point n = unit_normal(s, uv[0], uv[1]);
            EXPECT_NEAR(norm(n), 1.0, 1e-14);
            // Dividing by the length of the partial turns the dot product into a cosine, so one
            // tolerance fits surfaces of different size and speed.
            EXPECT_NEAR(dotp(n, d.Su) / norm(d.Su), 0.0, 1e-13);
            EXPECT_NEAR(dotp(n, d.Sv) / norm(d.Sv), 0.0, 1e-13);
            // Oriented along S_u x S_v.
            EXPECT_GT(dotp(n, crossp(d.Su, d.Sv)), 0.0);
        }
    }
    // On the sphere the normal is the radial direction (up to orientation).
    for (const auto &uv : params) {
        Point P, tu, tv, n;
        ASSERT_EQ(N_surnor(ball.get(), uv[0], uv[1], 1, 1, &P, &tu, &tv, &n), 0);
        EXPECT_NEAR(std::fabs(dotp(n, P)) / norm(P), 1.0, 1e-13);
    }
}

TEST(SurfaceNormals, CollapsedPoleFallsBackToTheMixedDerivative) {
    TestSurface ball = sphere(1.0);
    Surface *s = ball.get();
    // At the south pole (v = 0) every S_u vanishes.
    Point P, tu, tv, n;
    E_clrerr();
    EXPECT_EQ(N_surnor(s, 0.3, 0.0, 1, 1, &P, &tu, &tv, &n), 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "N_SURNOR");
    // The fallback gives the limit of the normals nearby.
    struct Case {
        double v;
        // A point just inside the pole, where S_u is tiny but not zero and N_surnor can still form
        // the normal.
        double vNear;
    } cases[2] = {{0.0, 1e-6}, {1.0, 1.0 - 1e-6}};
    for (const Case &c : cases) {
        for (double u : {0.0, 0.3, 0.71}) {
            ASSERT_EQ(N_surnrp(s, u, c.v, 1, 1, &P, &tu, &tv, &n), 0) << u << " " << c.v;
            // A tolerance of zero demands an exact zero vector: the vanished tangent is reported
            // as zero and not as a direction made from rounding noise.
            expect_point_near(tu, pt(0, 0, 0), 0.0);
            EXPECT_NEAR(norm(tv), 1.0, 1e-14);
            expect_point_near(P, pt(0, 0, c.v == 0.0 ? -1.0 : 1.0), 1e-15);
            // The sphere's speed in v at the pole is 2 * sqrt(0.5) / 0.5, about 2.8, so a step of
            // 1e-6 turns the normal by about 2.8e-6, inside the 1e-5 allowed.
            expect_point_near(n, unit_normal(s, u, c.vNear), 1e-5);
            EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
        }
    }
}

// All four control points coincide, so S_u, S_v and the mixed derivative are zero together. At a
// pole S_v survives and the fallback has something to work with; here it has nothing.
TEST(SurfaceNormals, CollapsedSurfaceFailsWithBothTangentsGone) {
    TestSurface s({{plain_point(1, 2, 3), plain_point(1, 2, 3)},
                   {plain_point(1, 2, 3), plain_point(1, 2, 3)}},
                  1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    Point P, tu, tv, n;
    E_clrerr();
    EXPECT_EQ(N_surnrp(s.get(), 0.5, 0.5, 1, 1, &P, &tu, &tv, &n), 1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "N_SURNRP");
}

TEST(SurfaceNormals, ArgumentErrors) {
    TestSurface s = saddle();
    Point P, tu, tv, n;
    struct Case {
        double u, v;
        short side;
        long code;
        // A null name means that only the code is checked for that case, not which routine
        // reported it.
        const char *nor;
        const char *nrp;
    } cases[] = {
        {1.5, 0.5, 1, 6, "N_SURNOR", "N_SURNRP"},
        {0.5, -0.1, 1, 6, "N_SURNOR", "N_SURNRP"},
        {0.5, 0.5, 3, 13, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // Cleared before both calls, so that the code left by the first routine cannot satisfy the
        // check on the second.
        E_clrerr();
        EXPECT_EQ(N_surnor(s.get(), c.u, c.v, c.side, 1, &P, &tu, &tv, &n), 1);
        EXPECT_EQ(NERR.code, c.code);
        if (c.nor) {
            EXPECT_STREQ(NERR.name, c.nor);
        }
        E_clrerr();
        EXPECT_EQ(N_surnrp(s.get(), c.u, c.v, c.side, 1, &P, &tu, &tv, &n), 1);
        EXPECT_EQ(NERR.code, c.code);
        if (c.nrp) {
            EXPECT_STREQ(NERR.name, c.nrp);
        }
    }
}

TEST(SurfaceNormals, GridAgreesWithPointwiseNormals) {
    TestSurface patch = bicubic_patch(5, 7);
    TestSurface ball = sphere(2.0);
    Surface *surfaces[2] = {patch.get(), ball.get()};
    double us[4] = {0.0, 0.3, 0.65, 1.0};
    // On the sphere v = 0 and v = 1 are the poles, so the grid has to apply the same fallback as
    // N_surnrp there; N_surnor would fail.
    double vs[5] = {0.0, 0.1, 0.5, 0.9, 1.0};
    for (Surface *s : surfaces) {
        Point pbuf[4][5], nbuf[4][5];
        Point *prow[4], *nrow[4];
        for (int a = 0; a < 4; ++a) {
            prow[a] = pbuf[a];
            nrow[a] = nbuf[a];
        }
        // The counts passed are highest indices: 3 and 4 stand for 4 values of u and 5 of v.
        ASSERT_EQ(N_surngp(s, us, vs, 3, 4, 1, 1, prow, nrow), 0);
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 5; ++b) {
                Point P, tu, tv, n;
                ASSERT_EQ(N_surnrp(s, us[a], vs[b], 1, 1, &P, &tu, &tv, &n), 0);
                expect_point_near(pbuf[a][b], P, 1e-13);
                expect_point_near(nbuf[a][b], n, 1e-12);
            }
        }
    }
}

TEST(SurfaceNormals, GridArgumentErrors) {
    TestSurface s = saddle();
    double us[2] = {0.0, 1.0};
    double bad[2] = {0.0, 1.5};
    Point buf[2][2];
    Point *rows[2] = {buf[0], buf[1]};
    E_clrerr();
    // A highest index of -1 means an empty grid, which is refused with code 7. Points and normals
    // may share the same rows here because the results are not read.
    EXPECT_EQ(N_surngp(s.get(), us, us, -1, 1, 1, 1, rows, rows), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "N_SURNGP");
    E_clrerr();
    EXPECT_EQ(N_surngp(s.get(), us, bad, 1, 1, 1, 1, rows, rows), 1);
    EXPECT_EQ(NERR.code, 6);
    EXPECT_STREQ(NERR.name, "N_SURNGP");
}

// The normal derivatives against central differences of the unit normal.
void check_normal_derivatives(Surface *s, double u, double v) {
    Point buf[3][3];
    Point *rows[3] = {buf[0], buf[1], buf[2]};
    // A recognisable value placed in [0][0] beforehand, to show that N_surndr leaves that entry
    // alone.
    const Point marker = pt(7, 8, 9);
    buf[0][0] = marker;
    // A failed assertion leaves only this helper, so the calling test goes on to its next point.
    ASSERT_EQ(N_surndr(s, u, v, 1, 1, rows), 0);
    expect_point_near(buf[0][0], marker, 0.0);  // [0][0] is not written
    const double h = 1e-5;
    const Point nu = mul(sub(unit_normal(s, u + h, v), unit_normal(s, u - h, v)), 0.5 / h);
    const Point nv = mul(sub(unit_normal(s, u, v + h), unit_normal(s, u, v - h)), 0.5 / h);
    // The tolerance is absolute for small derivatives and relative for large ones through the
    // factor 1 + norm.
    expect_point_near(buf[1][0], nu, 1e-6 * (1 + norm(nu)));
    expect_point_near(buf[0][1], nv, 1e-6 * (1 + norm(nv)));
    // Second differences divide rounding errors by the step squared: near 1e-16 / 1e-6 = 1e-10
    // with this step, but about 1e-6 with the step of 1e-5 used above. Hence the longer step, and
    // the looser tolerance for its larger truncation error.
    const double k = 1e-3;
    const Point n0 = unit_normal(s, u, v);
    const Point nuu = mul(add(sub(unit_normal(s, u + k, v), mul(n0, 2.0)), unit_normal(s, u - k, v)),
                          1.0 / (k * k));
    const Point nvv = mul(add(sub(unit_normal(s, u, v + k), mul(n0, 2.0)), unit_normal(s, u, v - k)),
                          1.0 / (k * k));
    // The mixed derivative comes from the four diagonal neighbours, (++) - (+-) + (--) - (-+),
    // over 4 k^2.
    const Point nuv = mul(add(sub(unit_normal(s, u + k, v + k), unit_normal(s, u + k, v - k)),
                              sub(unit_normal(s, u - k, v - k), unit_normal(s, u - k, v + k))),
                          0.25 / (k * k));
    expect_point_near(buf[2][0], nuu, 1e-4 * (1 + norm(nuu)));
    expect_point_near(buf[1][1], nuv, 1e-4 * (1 + norm(nuv)));
    expect_point_near(buf[0][2], nvv, 1e-4 * (1 + norm(nvv)));
}

TEST(SurfaceNormals, NormalDerivativesMatchCentralDifferences) {
    TestSurface patch = bicubic_patch(6, 6);
    TestSurface ball = sphere(1.5);
    TestSurface twisted = saddle();
    check_normal_derivatives(patch.get(), 0.31, 0.62);
    check_normal_derivatives(patch.get(), 0.7, 0.2);
    // The sphere's inner knots are 1/4, 1/2, 3/4 in u and 1/2 in v. Both sample points lie much
    // farther than the step of 1e-3 from them and from the edges, so a difference never straddles
    // two pieces.
    check_normal_derivatives(ball.get(), 0.13, 0.4);
    check_normal_derivatives(ball.get(), 0.6, 0.7);
    check_normal_derivatives(twisted.get(), 0.4, 0.55);
}

TEST(SurfaceNormals, NormalDerivativesOfPlaneAndSphere) {
    TestSurface flat = tilted_plane();
    Point buf[3][3];
    Point *rows[3] = {buf[0], buf[1], buf[2]};
    ASSERT_EQ(N_surndr(flat.get(), 0.4, 0.7, 1, 1, rows), 0);
    // The five derivatives of total order 1 and 2. [0][0] is left out because N_surndr does not
    // write it.
    for (const Point &d : {buf[1][0], buf[0][1], buf[2][0], buf[1][1], buf[0][2]})
        EXPECT_LT(norm(d), 1e-14);
    // On a sphere of radius r the normal moves with the point: |n_u| = |S_u| / r.
    const double r = 2.5;
    TestSurface ball = sphere(r);
    for (double v : {0.2, 0.5, 0.8}) {
        ASSERT_EQ(N_surndr(ball.get(), 0.35, v, 1, 1, rows), 0);
        const Partials d = partials(ball.get(), 0.35, v);
        EXPECT_NEAR(norm(buf[1][0]), norm(d.Su) / r, 1e-12);
        EXPECT_NEAR(norm(buf[0][1]), norm(d.Sv) / r, 1e-12);
    }
    // Where an edge collapses S_u x S_v vanishes.
    TestSurface triangle = collapsed_triangle();
    E_clrerr();
    // S_v is exactly zero on the edge u = 0, and N_surndr has no fallback of the kind N_surnrp
    // has, so it reports code 11.
    EXPECT_EQ(N_surndr(triangle.get(), 0.0, 0.35, 1, 1, rows), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "N_SURNDR");
}

TEST(SurfaceNormals, AllocationFailures) {
    TestSurface ball = sphere(1.0);
    TestSurface patch = bicubic_patch(4, 4);
    Surface *s = ball.get();
    Point P, tu, tv, n;
    // The callback returns true when the routine reported an error, which is how the helper learns
    // that a forced failure came through.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_surnor(s, 0.2, 0.3, 1, 1, &P, &tu, &tv, &n) != 0; });
    // v = 0 is a pole, so the fallback's own path is run under failing allocations too.
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_surnrp(s, 0.2, 0.0, 1, 1, &P, &tu, &tv, &n) != 0; });
    Point buf[3][3];
    Point *rows[3] = {buf[0], buf[1], buf[2]};
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_surndr(s, 0.2, 0.3, 1, 1, rows) != 0; });
    double us[3] = {0.0, 0.5, 1.0};
    Point pbuf[3][3], nbuf[3][3];
    Point *prow[3] = {pbuf[0], pbuf[1], pbuf[2]};
    Point *nrow[3] = {nbuf[0], nbuf[1], nbuf[2]};
    for (Surface *t : {s, patch.get()}) {
        // The grid has both poles of the sphere in its v values, while the patch follows the
        // ordinary path.
        const long points = kwtest::for_each_heap_failure([&](AllocationStack *) {
            return N_surngp(t, us, us, 2, 2, 1, 1, prow, nrow) != 0;
        });
        EXPECT_GT(points, 4);
    }
}

}  // namespace
