// Conic arcs from points and tangents, the middle split of a rational
// quadratic, and single cubic or quartic circular arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Start point, start tangent, end point and end tangent of the unit quarter circle; the tangent
// lines meet at (1, 1).
const Point kE1{1, 0, 0}, kUy{0, 1, 0}, kE2{0, 1, 0}, kMx{-1, 0, 0};

class ConicArcs : public ConstructTest {
protected:
    // The point of c nearest to P, by dense sampling refined by inversion.
    double distance_to(Curve *c, const Point &P) {
        // The nearest of 401 samples only supplies the starting parameter for the inversion.
        // Without a close start the iteration could settle on another part of the curve.
        double best = 1e300, ub = 0;
        for (double u : dense(0, 1, 400)) {
            const double d = dist3(curve_at(c, u), P);
            if (d < best) best = d, ub = u;
        }
        double u;
        Point X;
        EXPECT_EQ(N_gprpin(c, ub, 1e-12, 1e-12, &u, &X, P), 0);
        return dist3(X, P);
    }
    // Points on the circle alone would not show a bad parametrisation, so the weights of all poles
    // must be positive too.
    void expect_unit_circle(Curve *c) {
        for (double u : dense(0, 1, 100)) EXPECT_NEAR(norm3(curve_at(c, u)), 1.0, 1e-13) << u;
        for (long i = 0; i <= c->pol->n; ++i) EXPECT_GT(c->pol->Pw[i].w, 0.0) << i;
    }
};

TEST_F(ConicArcs, QuarterCircleMiddlePointAndWeight) {
    const double c45 = std::sqrt(0.5);
    const Point P{c45, c45, 0};
    Point P1;
    double w;
    // The middle weight follows from P = (M + w P1) / (1 + w), with M the chord middle (0.5, 0.5)
    // and P1 the apex (1, 1). Solving for P at 45 degrees gives w = sqrt(0.5).
    ASSERT_EQ(B_makcon(&P1, &w, kE1, kUy, kE2, kMx, P), 0);
    EXPECT_NEAR(w, c45, 1e-15);
    expect_point_near(P1, Point{1, 1, 0}, 1e-15);
    Curve c = fresh();
    ASSERT_EQ(N_conarc(&c, &stack, kE1, kUy, kE2, kMx, P), 0);
    ASSERT_EQ(c.pol->n, 2);
    EXPECT_EQ(knots_of(&c), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    expect_unit_circle(&c);
    EXPECT_LT(distance_to(&c, P), 1e-12);
}

TEST_F(ConicArcs, SegmentCountsKeepTheWeightsPositive) {
    const double s = std::sqrt(0.5);
    const struct {
        const char *what;
        Point P0, T0, P2, T2, P;
        // Highest pole index, twice the number of quadratic segments: 4 means two segments and 8
        // means four, as neighbours share a pole.
        long n;
    } cases[] = {
        // P on the far side: the 270 degree arc, middle weight negative.
        {"far side", kE1, kUy, kE2, kMx, {-s, -s, 0}, 4},
        // Opposite parallel tangents: the half circle, w = 0.
        {"parallel", kE1, kUy, kMx, {0, -1, 0}, {0, 1, 0}, 4},
        // A short arc whose tangents meet at an apex angle above 60 degrees.
        {"wide apex", kE1, kUy, {std::cos(2.2), std::sin(2.2), 0},
         {-std::sin(2.2), std::cos(2.2), 0}, {std::cos(1.1), std::sin(1.1), 0}, 4},
        // More than a half turn with an apex cosine below 0: four segments.
        {"three quarters and more", kE1, kUy, {std::cos(5.0), std::sin(5.0), 0},
         {-std::sin(5.0), std::cos(5.0), 0}, {-1, 0, 0}, 8},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Curve c = fresh();
        ASSERT_EQ(N_conarc(&c, &stack, k.P0, k.T0, k.P2, k.T2, k.P), 0);
        ASSERT_EQ(c.pol->n, k.n);
        expect_unit_circle(&c);
        EXPECT_LT(distance_to(&c, k.P), 1e-10);
        expect_point_near(curve_at(&c, 0), k.P0, 1e-14);
        expect_point_near(curve_at(&c, 1), k.P2, 1e-14);
    }
    // The half circle again, now for its structure. The double knot at 0.5 joins two quarter arcs;
    // poles 1 and 3 are their middle poles, each with weight cos 45.
    Curve c = fresh();
    ASSERT_EQ(N_conarc(&c, &stack, kE1, kUy, kMx, Point{0, -1, 0}, Point{0, 1, 0}), 0);
    EXPECT_EQ(knots_of(&c), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    EXPECT_NEAR(c.pol->Pw[1].w, s, 1e-15);
    EXPECT_NEAR(c.pol->Pw[3].w, s, 1e-15);
}

TEST_F(ConicArcs, Errors) {
    Curve c = fresh();
    // Parallel tangents pointing the same way admit no arc.
    EXPECT_EQ(N_conarc(&c, &stack, kE1, kUy, kMx, kUy, Point{0, 1, 0}), 1);
    expect_error(14, "N_CONARC");
    // The line from the apex through P meets the chord line off the chord.
    E_clrerr();
    // The line from (1, 1) through (2, 0.5) meets x + y = 1 at (-1, 2), beyond the end point (0,
    // 1). The error carries the name B_MAKCON because N_conarc passes on the failure of that
    // helper.
    EXPECT_EQ(N_conarc(&c, &stack, kE1, kUy, kE2, kMx, Point{2, 0.5, 0}), 1);
    expect_error(13, "B_MAKCON");
    // A middle weight of -1 or less: P beyond the apex (the other branch).
    E_clrerr();
    Point P1;
    double w;
    // B_makcon itself accepts this point: 0.5 + w = 2 (1 + w) gives w = -1.5. Refusing weights of
    // -1 or less is left to N_conarc.
    EXPECT_EQ(B_makcon(&P1, &w, kE1, kUy, kE2, kMx, Point{2, 2, 0}), 0);
    EXPECT_LE(w, -1.0);
    EXPECT_EQ(N_conarc(&c, &stack, kE1, kUy, kE2, kMx, Point{2, 2, 0}), 1);
    expect_error(5, "N_CONARC");
    E_clrerr();
    EXPECT_EQ(B_makcon(&P1, &w, kE1, ZERO, kE2, kMx, Point{0.5, 0.5, 0}), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(ConicArcs, SplitHalvesLieOnTheSegment) {
    const double th = 0.8;
    const struct {
        const char *what;
        Point S[3];
        double w;
        // Left side of the implicit equation of the conic, zero exactly on the curve.
        std::function<double(const Point &)> residual;
    } cases[] = {
        {"quarter ellipse", {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, std::sqrt(0.5),
         [](const Point &P) { return P.x * P.x / 4 + P.y * P.y - 1; }},
        {"half circle at infinity", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, 0.0,
         [](const Point &P) { return P.x * P.x + P.y * P.y - 1; }},
        {"hyperbola", {{std::cosh(th), -std::sinh(th), 0}, {1 / std::cosh(th), 0, 0},
                       {std::cosh(th), std::sinh(th), 0}},
         std::cosh(th), [](const Point &P) { return P.x * P.x - P.y * P.y - 1; }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Point S[3] = {k.S[0], k.S[1], k.S[2]}, L[3], R[3];
        double wl, wr;
        B_splcon(S, k.w, L, &wl, R, &wr);
        expect_point_eq(L[0], k.S[0]);
        expect_point_eq(R[2], k.S[2]);
        // The halves must share the split point exactly, or joining them into one curve would
        // leave a gap.
        expect_point_eq(L[2], R[0]);
        EXPECT_GT(wl, 0);
        EXPECT_GT(wr, 0);
        ControlPoint hl[3], hr[3];
        // The halves come back with end weights of 1, so each is rebuilt from its three points and
        // one middle weight.
        quadratic_segment(L[0], L[1], wl, L[2], hl);
        quadratic_segment(R[0], R[1], wr, R[2], hr);
        for (double u : dense(0, 1, 20)) {
            EXPECT_NEAR(k.residual(bezier_at(hl, 2, u)), 0.0, 1e-14) << u;
            EXPECT_NEAR(k.residual(bezier_at(hr, 2, u)), 0.0, 1e-14) << u;
        }
    }
}

TEST_F(ConicArcs, SingleCubicAndQuarticArcs) {
    Frame f;
    const double r = 1.75;
    // Type 3 gives a cubic, types 4 and 5 quartics. The range 300 to 20 passes through 0 degrees
    // and must give an arc of 80 degrees.
    for (short type : {3, 4, 5}) {
        for (const double *ab : {(const double[]){0, 180}, (const double[]){30, 120},
                                 (const double[]){300, 20}}) {
            SCOPED_TRACE(testing::Message() << type << ": " << ab[0] << ".." << ab[1]);
            Curve c = fresh();
            ASSERT_EQ(N_conbca(r, ab[0], ab[1], type, &c, &stack, f.Q, f.X, f.Y), 0);
            const short p = type == 3 ? 3 : 4;
            ASSERT_EQ(c.p, p);
            ASSERT_EQ(c.pol->n, p);
            std::vector<double> want(p + 1, 0.0);
            want.insert(want.end(), p + 1, 1.0);
            EXPECT_EQ(knots_of(&c), want);
            for (double u : dense(0, 1, 50)) EXPECT_NEAR(dist3(curve_at(&c, u), f.Q), r, 1e-12);
            expect_point_near(curve_at(&c, 0), f.at(r, ab[0]), 1e-14);
            expect_point_near(curve_at(&c, 1), f.at(r, ab[1]), 1e-14);
        }
    }
    Curve c = fresh();
    ASSERT_EQ(N_conbca(1, 0, 90, 3, &c, &stack, ZERO, UNITX, UNITY), 0);
    // Raising the degree of the quadratic quarter arc gives inner weights (1 + 2 cos 45) / 3,
    // about 0.8047, on both sides.
    const double wc = (2 * std::cos(rad(45)) + 1) / 3;
    EXPECT_NEAR(c.pol->Pw[1].w, wc, 1e-15);
    EXPECT_NEAR(c.pol->Pw[2].w, wc, 1e-15);
    // The sweep must be above 0 and at most 180 degrees. Exactly 180 is accepted in the loop
    // above, while an excess of 1e-9 is already refused.
    for (double b : {180.0 + 1e-9, 0.0, 270.0}) {
        E_clrerr();
        EXPECT_EQ(N_conbca(1, 0, b, 4, &c, &stack, ZERO, UNITX, UNITY), 1);
        expect_error(14, "N_CONBCA");
    }
    E_clrerr();
    EXPECT_EQ(N_conbca(1, std::nan(""), 90, 3, &c, &stack, ZERO, UNITX, UNITY), 1);
    expect_error(14, "N_CONBCA");
    E_clrerr();
    EXPECT_EQ(N_conbca(1, 0, 90, 3, &c, &stack, ZERO, UNITX, ZERO), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(ConicArcs, HeapFailures) {
    const double s = std::sqrt(0.5);
    // The first point gives a single segment, the second the far arc that has to be split, so the
    // allocations of both paths are refused in turn. A count above 0 shows that requests were
    // really made.
    for (const Point &P : {Point{s, s, 0}, Point{-s, -s, 0}})
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      Curve c;
                      U_inicur(&c);
                      return N_conarc(&c, st, kE1, kUy, kE2, kMx, P) == 1;
                  }),
                  0);
    for (short type : {3, 4})
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      Curve c;
                      U_inicur(&c);
                      return N_conbca(1, 0, 90, type, &c, st, ZERO, UNITX, UNITY) == 1;
                  }),
                  0);
}

}  // namespace
