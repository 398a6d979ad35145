// Surface extension to a target curve: the new boundary is the target, the
// old domain is unchanged, and the joint is smooth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;
using kwtools::surface_deviation;

// A target along v on [a, b] beyond row 0 (u = 0) of the uneven bicubic.
TestCurve target_before_row0(double a = 0.0, double b = 1.0) {
    std::vector<ControlPoint> P;
    for (int j = 0; j <= 4; ++j)
        P.push_back(kwtest::plain_point(-0.6 + 0.05 * j, 1.25 * j, 0.2 + 0.05 * j));
    return TestCurve(P, 3, {a, a, a, a, a + 0.5 * (b - a), b, b, b, b});
}

// Derivative of order k along the extension direction at the joint, from
// both sides, on the isocurve at the other parameter w.
double jump_across(Surface *s, short dir, double joint, double w, int k) {
    Stack stack;
    Curve iso;
    U_inicur(&iso);
    EXPECT_EQ(N_tooscx(s, w, dir, &iso, stack), 0);
    return dist3(derivative(&iso, joint, 1, k), derivative(&iso, joint, 2, k));
}

void rec_points(Surface *s, std::vector<ControlPoint> &v) {
    for (long i = 0; i <= s->net->n; ++i)
        for (long j = 0; j <= s->net->m; ++j) v.push_back(s->net->Pw[i][j]);
}

long multiplicity(const KnotVector *k, double x) {
    return std::count(k->U, k->U + k->m + 1, x);
}

TEST(SurfaceToCurve, TangentStripEndsOnTheTargetAndIsC1) {
    TestSurface in = kwtools::uneven_bicubic();  // degree 3 in u, 2 in v
    TestCurve c = target_before_row0();
    Stack e, f;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_surxsc(in.get(), c.get(), 1, 1, 2, &out, e, f), 0);
    const double u0 = out.uknt->U[0];
    EXPECT_LT(u0, 0.0);
    for (int i = 0; i <= 20; ++i) {
        const double v = i / 20.0;
        const short sv = i == 20 ? 2 : 1;
        kwtest::expect_point_near(kwtools::reference_point(&out, u0, v, 1, sv),
                                  reference_point(c.get(), v, sv), 1e-12);
    }
    EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-9);
    EXPECT_EQ(multiplicity(out.uknt, 0.0), 2);  // the joint keeps p - 1
    for (double v : {0.1, 0.5, 0.9}) EXPECT_LT(jump_across(&out, 1, 0.0, v, 1), 1e-6) << v;
}

TEST(SurfaceToCurve, ContinuedStripAcrossASimpleKnotIsC2) {
    TestSurface in = kwtools::uneven_bicubic();  // u knot 0.6 next to the end is simple
    std::vector<ControlPoint> P;
    for (int j = 0; j <= 4; ++j) P.push_back(kwtest::plain_point(7.4 + 0.05 * j, 1.25 * j - 0.7, 0.1 * j));
    TestCurve c(P, 3, {2, 2, 2, 2, 3, 4, 4, 4, 4});  // another range: mapped onto [0, 1]
    Stack e, f;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_surxsc(in.get(), c.get(), 1, 2, 4, &out, e, f), 0);
    const double u1 = out.uknt->U[out.uknt->m];
    EXPECT_GT(u1, 1.0);
    for (int i = 0; i <= 20; ++i) {
        const double v = i / 20.0;
        const short sv = i == 20 ? 2 : 1;
        kwtest::expect_point_near(kwtools::reference_point(&out, u1, v, 2, sv),
                                  reference_point(c.get(), 2.0 + 2.0 * v, sv), 1e-12);
    }
    EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-9);
    EXPECT_EQ(multiplicity(out.uknt, 0.6), 1);  // inserted twice, removed again
    EXPECT_EQ(multiplicity(out.uknt, 1.0), 1);  // the joint removed twice
    for (int k = 1; k <= 2; ++k) EXPECT_LT(jump_across(&out, 1, 1.0, 0.4, k), 1e-5) << k;
}

TEST(SurfaceToCurve, OtherDirectionAndDegreeOne) {
    // Bilinear-in-v patch: degree 1 in v, 2 in u.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 2; ++i)
        rows.push_back({kwtest::plain_point(i, 0, 0.1 * i), kwtest::plain_point(i, 1, 0.2 * i),
                        kwtest::plain_point(i, 2, 0)});
    TestSurface in(rows, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 0.5, 1, 1});
    TestCurve c({kwtest::plain_point(0, 3, 0.5), kwtest::plain_point(1, 3.2, 0.6),
                 kwtest::plain_point(2, 3, 0.5)},
                2, {0, 0, 0, 1, 1, 1});
    for (short kind : {2, 4}) {
        Stack e, f;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_surxsc(in.get(), c.get(), 2, 2, kind, &out, e, f), 0) << kind;
        const double v1 = out.vknt->U[out.vknt->m];
        for (int i = 0; i <= 10; ++i) {
            const double u = i / 10.0;
            kwtest::expect_point_near(kwtools::reference_point(&out, u, v1, i == 10 ? 2 : 1, 2),
                                      reference_point(c.get(), u, i == 10 ? 2 : 1), 1e-12);
        }
        EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-12) << kind;
    }
}

TEST(SurfaceToCurve, RefusalsAndAnUnchangedInput) {
    TestSurface in = kwtools::uneven_bicubic();
    TestCurve c = target_before_row0();
    Stack e, f;
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_surxsc(in.get(), c.get(), 1, 1, 5, &out, e, f), 1);
    kwtools::expect_error(13, "N_SURXSC");
    // A separate out leaves the input as it was.
    const std::vector<ControlPoint> before = [&] {
        std::vector<ControlPoint> v;
        rec_points(in.get(), v);
        return v;
    }();
    ASSERT_EQ(N_surxsc(in.get(), c.get(), 1, 1, 4, &out, e, f), 0);
    std::vector<ControlPoint> after;
    rec_points(in.get(), after);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(kwtools::same_bits(before[i], after[i]));
}

TEST(SurfaceToCurve, HeapFailuresAndWeightsBeyondWmax) {
    TestSurface in = kwtools::uneven_bicubic();
    TestCurve c = target_before_row0();
    expect_heap_failures([&](AllocationStack *f) {
        Surface out;
        U_inisur(&out);
        return N_surxsc(in.get(), c.get(), 1, 1, 4, &out, f, f);
    });
    // In place: a failure leaves the input's arrays and values.
    for (int k = 1; k <= 400; ++k) {
        Stack e;
        Surface s = kwtools::copy_on(in.get(), e);
        ControlNet *net = s.net;
        std::vector<ControlPoint> before;
        rec_points(&s, before);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = N_surxsc(&s, c.get(), 1, 2, 2, &s, e, e);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (used < k) break;
        if (status == 0) continue;
        EXPECT_EQ(NERR.code, 15);
        EXPECT_EQ(s.net, net);
        std::vector<ControlPoint> after;
        rec_points(&s, after);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(kwtools::same_bits(before[i], after[i]));
    }
    // A rational surface whose middle column keeps weight 2 > WMAX in the
    // continued strip, while the boundary isocurves (weight 1) extend.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i)
        rows.push_back({kwtest::weighted_point(i, 0, 0, 1), kwtest::weighted_point(i, 1, 0.3 * i, 2),
                        kwtest::weighted_point(i, 2, 0, 1)});
    TestSurface rational(rows, 3, 2, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    TestCurve edge({kwtest::weighted_point(4, 0, 0, 1), kwtest::weighted_point(4, 1, 1, 1),
                    kwtest::weighted_point(4, 2, 0, 1)},
                   2, {0, 0, 0, 1, 1, 1});
    const double saved = WMAX;
    WMAX = 1.5;
    Stack e, f;
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_surxsc(rational.get(), edge.get(), 1, 2, 4, &out, e, f), 1);
    WMAX = saved;
    kwtools::expect_error(5, "N_SURXSC");
}

}  // namespace
