// Bilinearly and bicubically blended Coons surfaces: edges that reproduce
// their boundaries, rational boundaries on one end weight, surfaces
// rebuilt from their own boundary and cross-derivative data, refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtest::weighted_point;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

class CoonsTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// The largest distance between a surface edge and a curve, sampled.
double edge_gap(const Surface *S, const Curve *C, bool along_u, double fixed) {
    const double lo = C->knt->U[0], hi = C->knt->U[C->knt->m];
    double worst = 0;
    for (int k = 0; k <= 40; ++k) {
        const double t = lo + (hi - lo) * k / 40.0;
        const short side = k == 40 ? 2 : 1;
        const Point P = along_u ? reference_point(S, t, fixed, side, 2)
                                : reference_point(S, fixed, t, 2, side);
        worst = std::max(worst, gap(P, reference_point(C, t, side)));
    }
    return worst;
}

// Four boundary curves meeting at their corners; z of every point dropped
// when planar (2-D curves).
struct Loop {
    std::unique_ptr<TestCurve> u0, u1, v0, v1;
};

Loop meeting_loop(bool planar) {
    auto P = [&](double x, double y, double z) {
        ControlPoint c = plain_point(x, y, z);
        if (planar) c.wz = KW_ABSENT_Z;
        return c;
    };
    Loop L;
    L.u0 = std::make_unique<TestCurve>(
        std::vector<ControlPoint>{P(0, 0, 0), P(0.7, -0.3, 0.4), P(1.4, 0.2, -0.2), P(2, 0, 0.5)},
        3, bezier_knots(0, 2));
    L.u1 = std::make_unique<TestCurve>(
        std::vector<ControlPoint>{P(0, 1.5, 0.2), P(1, 1.9, 0.8), P(2, 1.5, 1)}, 2,
        std::vector<double>{0, 0, 0, 2, 2, 2});
    L.v0 = std::make_unique<TestCurve>(
        std::vector<ControlPoint>{P(0, 0, 0), P(-0.3, 0.5, 0.1), P(0.2, 1, 0.3), P(0, 1.5, 0.2)},
        2, std::vector<double>{1, 1, 1, 1.75, 2.5, 2.5, 2.5});
    L.v1 = std::make_unique<TestCurve>(std::vector<ControlPoint>{P(2, 0, 0.5), P(2, 1.5, 1)}, 1,
                                       std::vector<double>{1, 1, 2.5, 2.5});
    return L;
}

// ---- bilinear ------------------------------------------------------------

TEST_F(CoonsTest, BilinearEdgesReproduceMeetingBoundaries) {
    for (bool planar : {false, true}) {
        SCOPED_TRACE(planar ? "2-D" : "3-D");
        Loop L = meeting_loop(planar);
        Stack stack;
        Curve u0 = kwtools::copy_on(L.u0->get(), stack), u1 = kwtools::copy_on(L.u1->get(), stack);
        Curve v0 = kwtools::copy_on(L.v0->get(), stack), v1 = kwtools::copy_on(L.v1->get(), stack);
        OppositeCurvePair up = {&u0, &u1}, vp = {&v0, &v1};
        Surface S;
        U_inisur(&S);
        ASSERT_EQ(N_ascblc(up, vp, &S, stack, stack), 0);
        EXPECT_EQ(S.p, 3);
        EXPECT_EQ(S.q, 2);
        EXPECT_EQ(S.uknt->U[0], 0.0);
        EXPECT_EQ(S.uknt->U[S.uknt->m], 2.0);
        EXPECT_EQ(S.vknt->U[0], 1.0);
        EXPECT_EQ(S.vknt->U[S.vknt->m], 2.5);
        EXPECT_LT(edge_gap(&S, L.u0->get(), true, 1.0), 1e-13);
        EXPECT_LT(edge_gap(&S, L.u1->get(), true, 2.5), 1e-13);
        EXPECT_LT(edge_gap(&S, L.v0->get(), false, 0.0), 1e-13);
        EXPECT_LT(edge_gap(&S, L.v1->get(), false, 2.0), 1e-13);
        for (long i = 0; i <= S.net->n; ++i)
            for (long j = 0; j <= S.net->m; ++j) {
                EXPECT_EQ(S.net->Pw[i][j].w, KW_ABSENT_W);
                if (planar) {
                    EXPECT_EQ(S.net->Pw[i][j].wz, 0.0);
                }
            }
        for (Curve *c : {&u0, &u1, &v0, &v1}) EXPECT_EQ(U_iscurr(c), 0);
    }
}

TEST_F(CoonsTest, BilinearRationalArcPutsAllCurvesOnTheMeanEndWeight) {
    const double h = std::sqrt(0.5);
    // The arc's weights are scaled by 2: the same circle, end weights 2.
    TestCurve arc({weighted_point(1, 0, 0, 2), weighted_point(1, 1, 0, 2 * h),
                   weighted_point(0, 1, 0, 2)},
                  2, {0, 0, 0, 1, 1, 1});
    TestCurve top({plain_point(1, 0, 1), plain_point(1, 0.6, 1), plain_point(0.6, 1, 1),
                   plain_point(0, 1, 1)},
                  3, bezier_knots(0, 1));
    TestCurve left({plain_point(1, 0, 0), plain_point(1, 0, 1)}, 1, {0, 0, 1, 1});
    TestCurve right({plain_point(0, 1, 0), plain_point(0, 1, 1)}, 1, {0, 0, 1, 1});
    Stack stack;
    Curve u0 = kwtools::copy_on(arc.get(), stack), u1 = kwtools::copy_on(top.get(), stack);
    Curve v0 = kwtools::copy_on(left.get(), stack), v1 = kwtools::copy_on(right.get(), stack);
    OppositeCurvePair up = {&u0, &u1}, vp = {&v0, &v1};
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(N_ascblc(up, vp, &S, stack, stack), 0);
    // Mean of 2, 2 and six ends of weight 1.
    for (Curve *c : {&u0, &u1, &v0, &v1}) {
        EXPECT_EQ(U_iscurr(c), 1);
        EXPECT_NEAR(c->pol->Pw[0].w, 1.25, 1e-14);
        EXPECT_NEAR(c->pol->Pw[c->pol->n].w, 1.25, 1e-14);
    }
    EXPECT_NE(S.net->Pw[0][0].w, KW_ABSENT_W);
    for (int k = 0; k <= 50; ++k) {
        const Point P = reference_point(&S, k / 50.0, 0.0, k == 50 ? 2 : 1, 1);
        EXPECT_NEAR(std::hypot(P.x, P.y), 1.0, 1e-12) << k;
        EXPECT_NEAR(P.z, 0.0, 1e-14);
    }
    EXPECT_LT(edge_gap(&S, top.get(), true, 1.0), 1e-12);
}

TEST_F(CoonsTest, BilinearPairOfDifferingRangesRunsOverTheUnitInterval) {
    TestCurve u0({plain_point(0, 0, 0), plain_point(1, 0, 0)}, 1, {0, 0, 1, 1});
    TestCurve u1({plain_point(0, 1, 0), plain_point(1, 1, 0.5)}, 1, {0, 0, 2, 2});
    TestCurve v0({plain_point(0, 0, 0), plain_point(0, 1, 0)}, 1, {1, 1, 3, 3});
    TestCurve v1({plain_point(1, 0, 0), plain_point(1, 1, 0.5)}, 1, {1, 1, 3, 3});
    Stack stack;
    Curve a = kwtools::copy_on(u0.get(), stack), b = kwtools::copy_on(u1.get(), stack);
    Curve c = kwtools::copy_on(v0.get(), stack), d = kwtools::copy_on(v1.get(), stack);
    OppositeCurvePair up = {&a, &b}, vp = {&c, &d};
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(N_ascblc(up, vp, &S, stack, stack), 0);
    EXPECT_EQ(S.uknt->U[0], 0.0);
    EXPECT_EQ(S.uknt->U[S.uknt->m], 1.0);
    EXPECT_EQ(S.vknt->U[0], 1.0);
    EXPECT_EQ(S.vknt->U[S.vknt->m], 3.0);
    // The far edge is u1 traversed over [0, 1].
    const Point P = reference_point(&S, 0.5, 3.0, 1, 2);
    EXPECT_NEAR(P.x, 0.5, 1e-14);
    EXPECT_NEAR(P.y, 1.0, 1e-14);
    EXPECT_NEAR(P.z, 0.25, 1e-14);
}

TEST_F(CoonsTest, BilinearResultTooSmall) {
    Loop L = meeting_loop(false);
    Stack stack;
    Curve u0 = kwtools::copy_on(L.u0->get(), stack), u1 = kwtools::copy_on(L.u1->get(), stack);
    Curve v0 = kwtools::copy_on(L.v0->get(), stack), v1 = kwtools::copy_on(L.v1->get(), stack);
    OppositeCurvePair up = {&u0, &u1}, vp = {&v0, &v1};
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(U_getsur(&S, 1, 1, 1, 1, 3, 3, stack), 0);
    EXPECT_EQ(N_ascblc(up, vp, &S, stack, stack), 1);
    expect_error(9, "N_ASCBLC");
}

TEST_F(CoonsTest, BilinearHeapFailure) {
    Loop L = meeting_loop(false);
    TestCurve arc({weighted_point(1, 0, 0, 1), weighted_point(1, 1, 0, 0.7),
                   weighted_point(0, 2, 0, 1)},
                  2, {0, 0, 0, 2, 2, 2});
    for (bool rational : {false, true}) {
        Curve c[4];
        kwtools::for_each_prepared_failure(
            [&](AllocationStack *s) {
                c[0] = kwtools::copy_on(rational ? arc.get() : L.u0->get(), s);
                c[1] = kwtools::copy_on(L.u1->get(), s);
                c[2] = kwtools::copy_on(L.v0->get(), s);
                c[3] = kwtools::copy_on(L.v1->get(), s);
            },
            [&](AllocationStack *s) {
                OppositeCurvePair up = {&c[0], &c[1]}, vp = {&c[2], &c[3]};
                Surface S;
                U_inisur(&S);
                return N_ascblc(up, vp, &S, s, s);
            },
            [&](long k, short status) {
                EXPECT_EQ(status, 1) << k;
                EXPECT_EQ(NERR.code, 15) << k;
            });
    }
}

// ---- bicubic -------------------------------------------------------------

// Eight curves copied onto a stack, in BoundarySide order.
struct Eight {
    Curve c[8];
    void copy(Boundaries &B, AllocationStack *stack) {
        for (int k = 0; k < 8; ++k) c[k] = kwtools::copy_on(B.at(k), stack);
    }
    short coons(short check, Surface *out, AllocationStack *stack) {
        return N_ascbbc(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], check, out, stack,
                        stack);
    }
};

TEST_F(CoonsTest, BicubicRebuildsASurfaceFromItsBoundaryData) {
    const struct {
        const char *label;
        int rows;
        std::vector<double> U;
        bool refine_d1;
    } cases[] = {
        {"bezier", 3, bezier_knots(0, 2), false},
        {"five rows in u", 4, {0, 0, 0, 0, 0.8, 2, 2, 2, 2}, false},
        {"D1 with an extra knot", 3, bezier_knots(0, 2), true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        const Net net = make_net(k.rows, 3, [](int i, int j) {
            return Point{i + 0.1 * j * j, j - 0.2 * i, 0.3 * i * j - 0.25 * i * i + 0.15 * j};
        });
        Boundaries B = boundaries_of(net, 3, 3, k.U, bezier_knots(1, 2.5));
        std::unique_ptr<TestCurve> refined;
        if (k.refine_d1) refined = with_midpoint_knot(B.at(1));
        Stack stack;
        Eight e;
        e.copy(B, stack);
        if (refined) e.c[1] = kwtools::copy_on(refined->get(), stack);
        Surface S;
        U_inisur(&S);
        ASSERT_EQ(e.coons(1, &S, stack), 0);
        EXPECT_EQ(S.net->Pw[0][0].w, KW_ABSENT_W);
        EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), 0, 2, 1, 2.5), 1e-12);
    }
}

TEST_F(CoonsTest, BicubicLinearDataGiveDegreeThree) {
    const Net net = make_net(1, 1, [](int i, int j) {
        return Point{2.0 * i, 1.5 * j, 0.4 * i + 0.3 * j + 0.5 * i * j};
    });
    Boundaries B = boundaries_of(net, 1, 1, {0, 0, 2, 2}, {1, 1, 2.5, 2.5});
    Stack stack;
    Eight e;
    e.copy(B, stack);
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(e.coons(1, &S, stack), 0);
    EXPECT_EQ(S.p, 3);
    EXPECT_EQ(S.q, 3);
    EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), 0, 2, 1, 2.5), 1e-13);
}

TEST_F(CoonsTest, BicubicRefusesRationalCurvesAndRangesOneUlpApart) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(0, 2), bezier_knots(1, 2.5));
    for (int which = 0; which < 8; ++which) {
        SCOPED_TRACE(which);
        Stack stack;
        Eight e;
        e.copy(B, stack);
        // Curve `which` made rational (weights 1, the same shape).
        U_curnrr(&e.c[which]);
        std::vector<ControlPoint> before[8];
        std::vector<double> knots[8];
        for (int k = 0; k < 8; ++k) {
            before[k] = kwtools::points_of(&e.c[k]);
            knots[k] = kwtools::knots_of(&e.c[k]);
        }
        Surface S;
        U_inisur(&S);
        EXPECT_EQ(e.coons(0, &S, stack), 1);
        expect_error(14, "N_ASCBBC");
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(kwtools::knots_of(&e.c[k]), knots[k]);
            const std::vector<ControlPoint> after = kwtools::points_of(&e.c[k]);
            ASSERT_EQ(after.size(), before[k].size());
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_TRUE(kwtools::same_bits(after[i], before[k][i]));
        }
        EXPECT_EQ(S.net, nullptr);
    }
    // One curve per family with one end moved by one ulp.
    const struct {
        int curve;
        bool last;
    } moved[] = {{6, true}, {5, false}, {7, true}, {2, true}, {1, false}, {3, false}};
    for (const auto &m : moved) {
        SCOPED_TRACE(m.curve);
        Stack stack;
        Eight e;
        e.copy(B, stack);
        KnotVector *K = e.c[m.curve].knt;
        double &t = m.last ? K->U[K->m] : K->U[0];
        t = std::nextafter(t, m.last ? 10.0 : -10.0);
        if (m.last)
            K->U[K->m - 1] = K->U[K->m - 2] = K->U[K->m - 3] = t;
        else
            K->U[1] = K->U[2] = K->U[3] = t;
        Surface S;
        U_inisur(&S);
        EXPECT_EQ(e.coons(0, &S, stack), 1);
        expect_error(14, "N_ASCBBC");
    }
}

TEST_F(CoonsTest, BicubicCornerTestsOnlyWithCheckOne) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(0, 2), bezier_knots(1, 2.5));
    std::unique_ptr<TestCurve> D1 = with_midpoint_knot(B.at(1));
    // D1 at c moved off the tangent of C3 by 2e-3, above 10000 MTOL = 1e-3.
    D1->points()[0].wz += 2e-3;
    for (short check : {1, 0}) {
        SCOPED_TRACE(check);
        Stack stack;
        Eight e;
        e.copy(B, stack);
        e.c[1] = kwtools::copy_on(D1->get(), stack);
        Surface S;
        U_inisur(&S);
        if (check == 1) {
            EXPECT_EQ(e.coons(check, &S, stack), 1);
            expect_error(14, "N_ASCBBC");
            // The v family was already compatible with the refined D1.
            EXPECT_EQ(e.c[0].pol->n, 4);
            EXPECT_EQ(e.c[2].pol->n, 4);
        } else {
            EXPECT_EQ(e.coons(check, &S, stack), 0);
            // Away from the moved corner the surface is the patch.
            EXPECT_LT(gap(reference_point(&S, 2.0, 2.5, 2, 2),
                          reference_point(B.surface->get(), 2.0, 2.5, 2, 2)),
                      1e-13);
        }
    }
    // A twist pair that disagrees: D3 bent at its start, its value kept.
    Stack stack;
    Eight e;
    e.copy(B, stack);
    e.c[5].pol->Pw[1].wx += 0.01;
    Surface S;
    U_inisur(&S);
    EXPECT_EQ(e.coons(1, &S, stack), 1);
    expect_error(14, "N_ASCBBC");
}

TEST_F(CoonsTest, BicubicResultTooSmallAndHeapFailure) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(0, 2), bezier_knots(1, 2.5));
    {
        Stack stack;
        Eight e;
        e.copy(B, stack);
        Surface S;
        U_inisur(&S);
        ASSERT_EQ(U_getsur(&S, 2, 2, 2, 2, 5, 5, stack), 0);
        EXPECT_EQ(e.coons(1, &S, stack), 1);
        expect_error(9, "N_ASCBBC");
    }
    std::unique_ptr<TestCurve> D1 = with_midpoint_knot(B.at(1));
    Eight e;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *s) {
            e.copy(B, s);
            e.c[1] = kwtools::copy_on(D1->get(), s);
        },
        [&](AllocationStack *s) {
            Surface S;
            U_inisur(&S);
            return e.coons(1, &S, s);
        },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << k;
            EXPECT_EQ(NERR.code, 15) << k;
        });
}

}  // namespace
