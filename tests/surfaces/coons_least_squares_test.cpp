// Cross-boundary derivative curves fitted to points inside four
// boundaries: a bicubic patch recovered from its samples, equal twists at
// the corners, boundary points without influence, knot placement and its
// tie rule, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

class CoonsLeastSquares : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

constexpr double a = 0.0, b = 2.0, c = 1.0, d = 2.5;

// Samples of a surface on an interior grid, and extra points.
struct Samples {
    std::vector<Point> Q;
    std::vector<double> u, v;
    void add(const Surface *S, double uu, double vv) {
        Q.push_back(reference_point(S, uu, vv, uu == b ? 2 : 1, vv == d ? 2 : 1));
        u.push_back(uu);
        v.push_back(vv);
    }
    long n() const { return static_cast<long>(Q.size()) - 1; }
};

Samples grid_samples(const Surface *S, int k) {
    Samples s;
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= k; ++j)
            s.add(S, a + (b - a) * i / (k + 1.0), c + (d - c) * j / (k + 1.0));
    return s;
}

// The four results and the call, boundaries in BoundarySide order of B
// (A0 = C3, A1 = C4, B0 = C1, B1 = C2).
struct Fit {
    Curve DA0, DA1, DB0, DB1;
    short run(Boundaries &B, Samples &s, short p, short q, long nA, long nB, double *KA,
              double *KB, AllocationStack *stack, Curve *A0 = nullptr, Curve *A1 = nullptr) {
        for (Curve *x : {&DA0, &DA1, &DB0, &DB1}) U_inicur(x);
        OppositeCurvePair up = {A0 ? A0 : B.at(4), A1 ? A1 : B.at(6)};
        OppositeCurvePair vp = {B.at(0), B.at(2)};
        OppositeCurvePair ud = {&DA0, &DA1}, vd = {&DB0, &DB1};
        return N_asccd3(up, vp, s.Q.data(), s.n(), s.u.data(), s.v.data(), p, q, nA, nB, KA, KB,
                        ud, vd, stack);
    }
};

double polygon_gap(const Curve *X, const Curve *Y) {
    double worst = 0;
    for (long i = 0; i <= X->pol->n; ++i) {
        const ControlPoint &P = X->pol->Pw[i], &R = Y->pol->Pw[i];
        worst = std::max(worst, std::sqrt((P.wx - R.wx) * (P.wx - R.wx) +
                                          (P.wy - R.wy) * (P.wy - R.wy) +
                                          (P.wz - R.wz) * (P.wz - R.wz)));
    }
    return worst;
}

// The first derivative of a clamped curve at its start (end 0) or its end
// (end 1) from its end control points.
Point end_derivative(const Curve *C, int end) {
    const long n = C->pol->n, m = C->knt->m;
    const short p = C->p;
    const double *U = C->knt->U;
    const ControlPoint &P = end == 0 ? C->pol->Pw[0] : C->pol->Pw[n - 1];
    const ControlPoint &R = end == 0 ? C->pol->Pw[1] : C->pol->Pw[n];
    const double s = end == 0 ? p / (U[p + 1] - U[0]) : p / (U[m] - U[m - p - 1]);
    return Point{s * (R.wx - P.wx), s * (R.wy - P.wy), s * (R.wz - P.wz)};
}

TEST_F(CoonsLeastSquares, RecoversTheDerivativeCurvesOfABicubicPatch) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Samples s = grid_samples(B.surface->get(), 6);
    std::vector<double> KA = bezier_knots(a, b), KB = bezier_knots(c, d);
    Stack stack;
    Fit f;
    ASSERT_EQ(f.run(B, s, 3, 3, 3, 3, KA.data(), KB.data(), stack), 0);
    // DA0, DA1 are D3, D4 of the patch (along u); DB0, DB1 are D1, D2.
    EXPECT_LT(polygon_gap(&f.DA0, B.at(5)), 1e-9);
    EXPECT_LT(polygon_gap(&f.DA1, B.at(7)), 1e-9);
    EXPECT_LT(polygon_gap(&f.DB0, B.at(1)), 1e-9);
    EXPECT_LT(polygon_gap(&f.DB1, B.at(3)), 1e-9);
    EXPECT_EQ(f.DA0.pol->Pw[1].w, KW_ABSENT_W);
    // The bicubic Coons surface of the fitted curves is the patch.
    Curve C[8];
    Curve *fitted[8] = {B.at(0), &f.DB0, B.at(2), &f.DB1, B.at(4), &f.DA0, B.at(6), &f.DA1};
    for (int k = 0; k < 8; ++k) C[k] = kwtools::copy_on(fitted[k], stack);
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(N_ascbbc(&C[0], &C[1], &C[2], &C[3], &C[4], &C[5], &C[6], &C[7], 0, &S, stack,
                       stack),
              0);
    EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), a, b, c, d), 1e-9);
}

TEST_F(CoonsLeastSquares, CornerTwistsAgreeOnRandomData) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> U(a, b), V(c, d), Z(-0.5, 0.5);
    Samples s;
    for (int k = 0; k < 60; ++k) {
        s.Q.push_back(Point{Z(gen), Z(gen), Z(gen)});
        s.u.push_back(U(gen));
        s.v.push_back(V(gen));
    }
    const struct {
        short p, q;
        long nA, nB;
    } cases[] = {{3, 3, 5, 4}, {2, 3, 2, 6}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.nA);
        Stack stack;
        Fit f;
        ASSERT_EQ(f.run(B, s, k.p, k.q, k.nA, k.nB, nullptr, nullptr, stack), 0);
        const struct {
            Curve *A;
            int ea;
            Curve *B;
            int eb;
        } corners[] = {{&f.DA0, 0, &f.DB0, 0},
                       {&f.DA0, 1, &f.DB1, 0},
                       {&f.DA1, 0, &f.DB0, 1},
                       {&f.DA1, 1, &f.DB1, 1}};
        for (const auto &cn : corners)
            EXPECT_LT(gap(end_derivative(cn.A, cn.ea), end_derivative(cn.B, cn.eb)), 1e-8);
        // End control points are the boundary tangents at the corners.
        Point T[2];
        ASSERT_EQ(N_curder(B.at(0), c, 1, 1, T), 0);
        EXPECT_LT(gap(Point{f.DA0.pol->Pw[0].wx, f.DA0.pol->Pw[0].wy, f.DA0.pol->Pw[0].wz}, T[1]),
                  1e-15);
    }
}

TEST_F(CoonsLeastSquares, BoundaryPointsHaveNoInfluence) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> U(a, b), V(c, d), Z(-0.5, 0.5);
    Samples s;
    for (int k = 0; k < 30; ++k) {
        s.Q.push_back(Point{Z(gen), Z(gen), Z(gen)});
        s.u.push_back(U(gen));
        s.v.push_back(V(gen));
    }
    std::vector<double> KA = kwtest::clamped_uniform_knots(5, 3, a, b);
    std::vector<double> KB = kwtest::clamped_uniform_knots(4, 3, c, d);
    Stack stack;
    Fit plain;
    ASSERT_EQ(plain.run(B, s, 3, 3, 5, 4, KA.data(), KB.data(), stack), 0);
    Samples t = s;
    const double on[][2] = {{a, 1.3}, {b, 2.0}, {0.7, c}, {1.1, d}, {a, c}};
    for (const auto &o : on) {
        t.Q.push_back(Point{5, -3, 9});
        t.u.push_back(o[0]);
        t.v.push_back(o[1]);
    }
    Fit more;
    ASSERT_EQ(more.run(B, t, 3, 3, 5, 4, KA.data(), KB.data(), stack), 0);
    EXPECT_LT(polygon_gap(&plain.DA0, &more.DA0), 1e-9);
    EXPECT_LT(polygon_gap(&plain.DA1, &more.DA1), 1e-9);
    EXPECT_LT(polygon_gap(&plain.DB0, &more.DB0), 1e-9);
    EXPECT_LT(polygon_gap(&plain.DB1, &more.DB1), 1e-9);
    EXPECT_EQ(kwtools::knots_of(&more.DA1), KA);
    EXPECT_EQ(kwtools::knots_of(&more.DB1), KB);
}

// Parameters whose list 0, u..., 1 splits into five pairs with the group
// means 1/16, 5/16, 1/2, 11/16, 15/16: the averaged cubic knot is 1/2 and
// its window (0.425, 0.575).
TEST_F(CoonsLeastSquares, KnotsFromParametersTakeTheNearestBoundaryKnot) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(0, 1), bezier_knots(c, d));
    Samples s;
    for (double u : {0.125, 0.25, 0.375, 0.4375, 0.5625, 0.625, 0.75, 0.875}) {
        s.Q.push_back(reference_point(B.surface->get(), u, 1.7));
        s.u.push_back(u);
        s.v.push_back(1.7);
    }
    std::vector<double> KB = bezier_knots(c, d);
    // A0 and A1 with one interior knot each: knots 1/16 either side of 1/2,
    // one of them absent, or one outside the window.
    const struct {
        double k0, k1, expected;
    } cases[] = {
        {0.4375, 0.5625, 0.5625}, {0.4375, -1, 0.4375}, {-1, 0.5625, 0.5625},
        {-1, -1, 0.5},            {0.3, 0.7, 0.5},      {0.46, 0.5625, 0.46},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.k0);
        auto boundary = [&](int which, double knot) {
            Curve *base = B.at(which);
            if (knot < 0) return std::make_unique<TestCurve>(kwtools::points_of(base), 3,
                                                             kwtools::knots_of(base));
            // The cubic with its knot inserted (same shape; only its knots matter here).
            const std::vector<ControlPoint> P = kwtools::points_of(base);
            std::vector<ControlPoint> Q{P[0], P[1], P[2], P[3], P[3]};
            return std::make_unique<TestCurve>(Q, 3,
                                               std::vector<double>{0, 0, 0, 0, knot, 1, 1, 1, 1});
        };
        auto A0 = boundary(4, k.k0), A1 = boundary(6, k.k1);
        Stack stack;
        Fit f;
        ASSERT_EQ(f.run(B, s, 3, 3, 4, 3, nullptr, KB.data(), stack, A0->get(), A1->get()), 0);
        EXPECT_EQ(f.DA0.knt->m, 8);
        EXPECT_EQ(f.DA0.knt->U[4], k.expected);
        EXPECT_EQ(f.DA1.knt->U[4], k.expected);
        EXPECT_EQ(f.DA0.knt->U[3], 0.0);
        EXPECT_EQ(f.DA0.knt->U[5], 1.0);
    }
}

TEST_F(CoonsLeastSquares, Refusals) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Samples s = grid_samples(B.surface->get(), 4);
    std::vector<double> KA = bezier_knots(a, b), KB = bezier_knots(c, d);
    std::vector<double> open_end{a, a, a, a, 1.9, 1.9, 1.9, b}, wrong_end = bezier_knots(a, 1.9),
                                                      falling{a, a, a, a, 1.5, 1.2, b, b, b, b};
    const struct {
        const char *label;
        short p, q;
        long nA, nB;
        double *KA;
        const char *name;
    } cases[] = {
        {"p < 2", 1, 3, 3, 3, KA.data(), "N_ASCCD3"},
        {"q < 2", 3, 1, 3, 3, KA.data(), "N_ASCCD3"},
        {"nA = 1", 2, 3, 1, 3, nullptr, "N_ASCCD3"},
        {"nA = 2 below p = 3", 3, 3, 2, 3, nullptr, "N_ASCCD3"},
        {"nB = 2 below q = 3", 3, 3, 3, 2, KA.data(), "N_ASCCD3"},
        {"simple last knot", 3, 3, 3, 3, open_end.data(), "N_ASCCD3"},
        {"end off the range", 3, 3, 3, 3, wrong_end.data(), "N_ASCCD3"},
        {"falling knots", 3, 3, 5, 3, falling.data(), "N_ASCCD3"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        Stack stack;
        Fit f;
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(f.run(B, s, k.p, k.q, k.nA, k.nB, k.KA, KB.data(), stack), 1);
        expect_error(14, k.name);
    }
    // The count checks come before anything is allocated.
    for (long nA : {1L, 2L}) {
        Stack stack;
        Fit f;
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(f.run(B, s, 3, 3, nA, 3, nullptr, KB.data(), stack), 1);
        EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        EXPECT_EQ(f.DA0.pol, nullptr);
    }
    // A rational boundary, and a pair of differing ranges.
    {
        TestCurve rational(kwtools::points_of(B.at(6)), 3, kwtools::knots_of(B.at(6)));
        U_curnrr(rational.get());
        Stack stack;
        Fit f;
        EXPECT_EQ(f.run(B, s, 3, 3, 3, 3, KA.data(), KB.data(), stack, nullptr, rational.get()),
                  1);
        expect_error(14, "N_ASCCD3");
        std::vector<double> K = kwtools::knots_of(B.at(6));
        for (int e = 4; e < 8; ++e) K[e] = std::nextafter(b, 3.0);
        TestCurve longer(kwtools::points_of(B.at(6)), 3, K);
        EXPECT_EQ(f.run(B, s, 3, 3, 3, 3, KA.data(), KB.data(), stack, nullptr, longer.get()), 1);
        expect_error(14, "N_ASCCD3");
    }
    // Parameters on too few distinct values for the knot placement.
    {
        Samples same;
        for (int k = 0; k < 20; ++k) same.add(B.surface->get(), 0.5, 1.2 + 0.05 * k);
        Stack stack;
        Fit f;
        EXPECT_EQ(f.run(B, same, 3, 3, 5, 3, nullptr, KB.data(), stack), 1);
        expect_error(14, "N_FITKNA");
    }
    // A parameter outside the range.
    {
        Samples out = s;
        out.u.back() = b + 0.5;
        Stack stack;
        Fit f;
        EXPECT_EQ(f.run(B, out, 3, 3, 3, 3, KA.data(), KB.data(), stack), 1);
        EXPECT_EQ(NERR.code, 6);
    }
}

TEST_F(CoonsLeastSquares, HeapFailure) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Samples s = grid_samples(B.surface->get(), 5);
    std::vector<double> KB = bezier_knots(c, d);
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Fit f;
        return f.run(B, s, 3, 3, 4, 3, nullptr, KB.data(), stack) == 1;
    });
}

}  // namespace
