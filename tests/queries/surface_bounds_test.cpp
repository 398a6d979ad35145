// Sampled bounds of second derivatives: polynomial height fields whose
// largest second derivatives lie on sample points (the patch corners), in
// one Bezier patch and after knot insertion into several, and the normal
// and offset bounds against the saddle's unit normal by central
// differences of its closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

double binomial(int n, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c;
}

// The Bezier patch of degrees (p, q) on [0, 1]^2 of (u, v, z(u, v)) with
// z = sum of c u^a v^b: the Bernstein coefficients of u^a are
// C(i, a) / C(p, a).
struct Term {
    double c;
    int a, b;
};

TestSurface height_field(int p, int q, const std::vector<Term> &terms) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= p; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= q; ++j) {
            double z = 0.0;
            for (const Term &t : terms)
                z += t.c * binomial(i, t.a) / binomial(p, t.a) * binomial(j, t.b) / binomial(q, t.b);
            row.push_back(plain_point(static_cast<double>(i) / p, static_cast<double>(j) / q, z));
        }
        rows.push_back(row);
    }
    std::vector<double> U(2 * p + 2, 0.0), V(2 * q + 2, 0.0);
    std::fill(U.begin() + p + 1, U.end(), 1.0);
    std::fill(V.begin() + q + 1, V.end(), 1.0);
    return TestSurface(std::move(rows), p, q, U, V);
}

TEST(SurfaceBounds, PolynomialPatchesHaveTheirExactMaxima) {
    // z = u^3 + v^3 + u^2 v^2: z_uu = 6u + 2v^2, z_uv = 4uv, z_vv = 6v + 2u^2,
    // all largest at the corner (1, 1).
    TestSurface s = height_field(3, 3, {{1, 3, 0}, {1, 0, 3}, {1, 2, 2}});
    double buu = -1, buv = -1, bvv = -1;
    ASSERT_EQ(N_surbsd(s.get(), &buu, &buv, &bvv), 0);
    EXPECT_NEAR(buu, 8.0, 1e-12);
    EXPECT_NEAR(buv, 4.0, 1e-12);
    EXPECT_NEAR(bvv, 8.0, 1e-12);
    // The same surface split into 2 x 3 Bezier patches by knot insertion.
    AllocationStack stack;
    N_inurbs(&stack);
    Surface a, b, c;
    U_inisur(&a);
    U_inisur(&b);
    U_inisur(&c);
    ASSERT_EQ(N_tooski(s.get(), 0.5, 1, 1, &a, &stack, &stack), 0);
    ASSERT_EQ(N_tooski(&a, 1.0 / 3.0, 2, 2, &b, &stack, &stack), 0);
    ASSERT_EQ(N_tooski(&b, 0.75, 1, 2, &c, &stack, &stack), 0);
    ASSERT_EQ(N_surbsd(&c, &buu, &buv, &bvv), 0);
    EXPECT_NEAR(buu, 8.0, 1e-12);
    EXPECT_NEAR(buv, 4.0, 1e-12);
    EXPECT_NEAR(bvv, 8.0, 1e-12);
    N_enurbs(&stack);
    // A saddle of degree 2 over [-1, 1]^2: S_uv = (0, 0, 1), S_uu = S_vv = 0.
    TestSurface saddle2 = saddle_quadratic();
    ASSERT_EQ(N_surbsd(saddle2.get(), &buu, &buv, &bvv), 0);
    EXPECT_NEAR(buu, 0.0, 1e-14);
    EXPECT_NEAR(buv, 1.0, 1e-14);
    EXPECT_NEAR(bvv, 0.0, 1e-14);
}

// The unit normal of the saddle (u, v, uv), (-v, -u, 1) / sqrt(1 + u^2 + v^2).
Point saddle_normal(double u, double v) {
    return mul(pt(-v, -u, 1.0), 1.0 / std::sqrt(1.0 + u * u + v * v));
}

// Second derivatives of the saddle normal by central differences.
void saddle_normal_second(double u, double v, double out[3]) {
    const double h = 1e-3;
    const Point n0 = saddle_normal(u, v);
    const Point uu = mul(add(sub(saddle_normal(u + h, v), mul(n0, 2)), saddle_normal(u - h, v)),
                         1 / (h * h));
    const Point vv = mul(add(sub(saddle_normal(u, v + h), mul(n0, 2)), saddle_normal(u, v - h)),
                         1 / (h * h));
    const Point uv = mul(add(sub(saddle_normal(u + h, v + h), saddle_normal(u + h, v - h)),
                             sub(saddle_normal(u - h, v - h), saddle_normal(u - h, v + h))),
                         0.25 / (h * h));
    out[0] = norm(uu);
    out[1] = norm(uv);
    out[2] = norm(vv);
}

TEST(SurfaceBounds, NormalAndOffsetBoundsOfTheSaddle) {
    // Degree 2 over [-1, 1]^2: the normal bound samples 5 x 5 points, the
    // surface and offset bounds 3 x 3 (both include the corners).
    TestSurface s = saddle_quadratic();
    double expected[3] = {0, 0, 0};
    double offset[3] = {0, 0, 0};
    const double d = 0.7;
    for (int j = 0; j <= 4; ++j) {
        for (int k = 0; k <= 4; ++k) {
            const double u = -1.0 + 0.5 * j, v = -1.0 + 0.5 * k;
            double n2[3];
            saddle_normal_second(u, v, n2);
            for (int e = 0; e < 3; ++e) expected[e] = std::max(expected[e], n2[e]);
            if (j % 2 == 0 && k % 2 == 0) {
                const double s2[3] = {0.0, 1.0, 0.0};
                for (int e = 0; e < 3; ++e) offset[e] = std::max(offset[e], s2[e] + d * n2[e]);
            }
        }
    }
    double buu = -1, buv = -1, bvv = -1;
    ASSERT_EQ(N_surbnd(s.get(), &buu, &buv, &bvv), 0);
    EXPECT_NEAR(buu, expected[0], 1e-5);
    EXPECT_NEAR(buv, expected[1], 1e-5);
    EXPECT_NEAR(bvv, expected[2], 1e-5);
    ASSERT_EQ(N_surbod(s.get(), d, &buu, &buv, &bvv), 0);
    EXPECT_NEAR(buu, offset[0], 1e-5);
    EXPECT_NEAR(buv, offset[1], 1e-5);
    EXPECT_NEAR(bvv, offset[2], 1e-5);
    // With d = 0 the offset bounds are the surface bounds.
    double suu, suv, svv;
    TestSurface poly = height_field(3, 2, {{1, 3, 0}, {-2, 1, 2}});
    ASSERT_EQ(N_surbsd(poly.get(), &suu, &suv, &svv), 0);
    ASSERT_EQ(N_surbod(poly.get(), 0.0, &buu, &buv, &bvv), 0);
    EXPECT_EQ(buu, suu);
    EXPECT_EQ(buv, suv);
    EXPECT_EQ(bvv, svv);
}

TEST(SurfaceBounds, PlaneAndDegenerateNormals) {
    TestSurface flat = tilted_plane();
    double buu = -1, buv = -1, bvv = -1;
    ASSERT_EQ(N_surbnd(flat.get(), &buu, &buv, &bvv), 0);
    EXPECT_LT(std::max({buu, buv, bvv}), 1e-13);
    // The normal vanishes along a collapsed edge: the normal bound fails
    // there, the offset bound passes those samples over.
    TestSurface triangle = collapsed_triangle();
    E_clrerr();
    EXPECT_EQ(N_surbnd(triangle.get(), &buu, &buv, &bvv), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "N_SURNDR");
    E_clrerr();
    ASSERT_EQ(N_surbod(triangle.get(), 0.5, &buu, &buv, &bvv), 0);
    EXPECT_EQ(NERR.code, 0);
    // The triangle is flat (z = y / 2), so only S_uv = (0, 1, 0.5) counts.
    EXPECT_NEAR(buu, 0.0, 1e-15);
    EXPECT_NEAR(buv, std::sqrt(1.25), 1e-15);
    EXPECT_NEAR(bvv, 0.0, 1e-15);
}

TEST(SurfaceBounds, AllocationFailures) {
    TestSurface s = height_field(2, 2, {{1, 2, 1}});
    double b0, b1, b2;
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_surbsd(s.get(), &b0, &b1, &b2) != 0; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_surbnd(s.get(), &b0, &b1, &b2) != 0; });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_surbod(s.get(), 0.3, &b0, &b1, &b2) != 0; });
}

}  // namespace
