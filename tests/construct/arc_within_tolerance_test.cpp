// Circular arcs within a distance tolerance: deviation from the true
// circle, matched derivatives at joints and at the closure of a full
// circle, the angle and tolerance conventions, the error measure of a
// piece, and the failures.
#include <gtest/gtest.h>

#include <cmath>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

struct ArcCase {
    double r, a, b;
    short p;
    long k, ns;
    double tol;
    double sweep;  // the arc the result must cover, degrees
    // Whether each piece's own interior knots are simple, so that the
    // whole curve is C^k. With few samples and many derivatives the piece
    // interpolant has a multiple knot in its middle (degree 5, k = 4,
    // ns = 2: a triple one) and is smooth only at the joints.
    bool smooth = true;
};

const ArcCase kArcs[] = {
    {1.0, 0, 90, 3, 1, 2, 1e-4, 90},     {5.0, 10, 5, 4, 2, 3, 1e-3, 355},
    {0.2, 0, 0, 2, 0, 2, 2e-4, 360},     {50, 0, 720, 3, 1, 2, 0.5, 360},
    {10, 0, 360, 5, 4, 2, 1e-5, 360, false},    {1.0, 30, 300, 2, 1, 1, 1e-6, 270},
    {2.0, -45, 45, 3, 2, 4, 1e-7, 90},   {3.0, 0, 360.05, 4, 3, 1, 1e-3, 360, false},
    {7.0, 100, 130, 6, 5, 2, 1e-4, 30},
};

class ArcWithinTolerance : public ConstructTest {
protected:
    Frame f;

    // Dense radial deviation, end points at their angles, coverage of the
    // sweep: the angle at the middle parameter is near the middle angle
    // (the parametrisation is close to uniform in angle).
    void check_arc(Curve *c, const ArcCase &k) {
        EXPECT_LE(radial_deviation(c, f.Q, k.r, 20000), k.tol);
        EXPECT_EQ(c->knt->U[0], 0.0);
        EXPECT_EQ(c->knt->U[c->knt->m], 1.0);
        expect_point_near(curve_at(c, 0.0), f.at(k.r, k.a), 1e-12 * k.r);
        expect_point_near(curve_at(c, 1.0), f.at(k.r, k.a + k.sweep), 1e-12 * k.r);
        EXPECT_NEAR(angle_gap(f.angle(curve_at(c, 0.5)), k.a + 0.5 * k.sweep), 0.0, 1.0);
        for (double u : dense(0.0, 1.0, 200)) {
            EXPECT_NEAR(dot3(sub(curve_at(c, u), f.Q), f.normal()), 0.0, 1e-12 * k.r);
        }
    }

    // Derivatives of orders 1..k agree at every interior knot (left and
    // right limits) of a smooth case and, for a full circle, at the two ends.
    void check_continuity(Curve *c, const ArcCase &k) {
        Point L[6], R[6];
        for (long j = c->p + 1; k.smooth && j < c->knt->m - c->p; ++j) {
            const double u = c->knt->U[j];
            ASSERT_EQ(N_curder(c, u, KW_SIDE_LEFT, k.k, L), 0);
            ASSERT_EQ(N_curder(c, u, KW_SIDE_RIGHT, k.k, R), 0);
            for (long d = 0; d <= k.k; ++d)
                expect_point_near(L[d], R[d], 1e-7 * norm3(R[d]) + 1e-9);
        }
        if (k.sweep != 360) return;
        expect_point_eq(point_of(c->pol->Pw[0]), point_of(c->pol->Pw[c->pol->n]));
        ASSERT_EQ(N_curder(c, 0.0, KW_SIDE_RIGHT, k.k, R), 0);
        ASSERT_EQ(N_curder(c, 1.0, KW_SIDE_LEFT, k.k, L), 0);
        const long orders = std::min<long>(k.k, 2);  // knot removal may move higher ones
        for (long d = 1; d <= orders; ++d)
            expect_point_near(L[d], R[d], 1e-6 * norm3(R[d]));
    }
};

TEST_F(ArcWithinTolerance, WithinToleranceAndContinuous) {
    for (const ArcCase &k : kArcs) {
        SCOPED_TRACE(testing::Message() << k.r << " " << k.a << ".." << k.b << " p" << k.p
                                        << " k" << k.k << " ns" << k.ns);
        Curve c = fresh();
        ASSERT_EQ(N_appcra(k.r, k.a, k.b, k.p, k.k, k.ns, k.tol, 1, &c, &stack, f.Q, f.X, f.Y), 0);
        EXPECT_EQ(c.p, k.p);
        EXPECT_FALSE(U_iscurr(&c));
        check_arc(&c, k);
        check_continuity(&c, k);
    }
}

// The one-piece try of a full circle with three samples is a diameter
// through the centre: measured as r off, then cut into more pieces.
TEST_F(ArcWithinTolerance, FullCircleWhoseFirstTryCrossesTheCentre) {
    for (double a : {0.0, 90.0, 123.0}) {
        SCOPED_TRACE(a);
        Curve c = fresh();
        ASSERT_EQ(N_appcra(0.2, a, a, 2, 0, 2, 2e-4, 1, &c, &stack, f.Q, f.X, f.Y), 0);
        check_arc(&c, ArcCase{0.2, a, a, 2, 0, 2, 2e-4, 360});
    }
}

TEST_F(ArcWithinTolerance, PercentToleranceAndTighterToleranceNeedsMore) {
    // tolKind 2: tol 1 at r = 50 is the distance 0.5.
    Curve pc = fresh(), dc = fresh(), tight = fresh();
    ASSERT_EQ(N_appcra(50, 0, 180, 3, 1, 2, 1, 2, &pc, &stack, f.Q, f.X, f.Y), 0);
    ASSERT_EQ(N_appcra(50, 0, 180, 3, 1, 2, 0.5, 1, &dc, &stack, f.Q, f.X, f.Y), 0);
    ASSERT_EQ(N_appcra(50, 0, 180, 3, 1, 2, 0.005, 1, &tight, &stack, f.Q, f.X, f.Y), 0);
    EXPECT_LE(radial_deviation(&pc, f.Q, 50, 20000), 0.5);
    ASSERT_EQ(pc.pol->n, dc.pol->n);
    for (long i = 0; i <= pc.pol->n; ++i)
        EXPECT_TRUE(same_control_point(pc.pol->Pw[i], dc.pol->Pw[i]));
    EXPECT_GT(tight.pol->n, pc.pol->n);
    EXPECT_LE(radial_deviation(&tight, f.Q, 50, 20000), 0.005);
}

TEST_F(ArcWithinTolerance, Errors) {
    const Point zero{0, 0, 0};
    const struct {
        double a, tol, r;
        short p, kind;
        long k, ns;
    } bad[] = {
        {0, 1e-3, 1, 3, 1, 3, 2},    {0, 1e-3, 1, 3, 1, -1, 2},   {0, 1e-3, 1, 3, 1, 1, 0},
        {0, 1e-3, 1, 3, 1, 0, 1},    {0, 1e-3, 1, 1, 1, 0, 2},    {0, 0.0, 1, 3, 1, 1, 2},
        {0, -1e-3, 1, 3, 1, 1, 2},   {0, NAN, 1, 3, 1, 1, 2},     {0, 1.0, -2, 3, 2, 1, 2},
        {NAN, 1e-3, 1, 3, 1, 1, 2},  {INFINITY, 1e-3, 1, 3, 1, 1, 2},
        {0, 1e-3, 1, 3, 1, 1, (1L << 40) + 1}, {0, 1e-3, NAN, 3, 1, 1, 2},
        {0, 1e-3, INFINITY, 3, 1, 1, 2},
    };
    for (const auto &k : bad) {
        SCOPED_TRACE(testing::Message() << k.p << " " << k.k << " " << k.ns << " " << k.tol);
        Curve c = fresh();
        E_clrerr();
        EXPECT_EQ(N_appcra(k.r, k.a, 90, k.p, k.k, k.ns, k.tol, k.kind, &c, &stack, f.Q, f.X, f.Y),
                  1);
        expect_error(14, "N_APPCRA");
    }
    Curve c = fresh();
    EXPECT_EQ(N_appcra(1, 0, 90, 3, 1, 2, 1e-3, 1, &c, &stack, f.Q, zero, f.Y), 1);
    expect_error(17, "G_VECNIP");
    // A tolerance no fit can reach ends the piece search at its bound.
    EXPECT_EQ(N_appcra(1, 0, 90, 2, 1, 2, 1e-300, 1, &c, &stack, f.Q, f.X, f.Y), 1);
    expect_error(12, "N_APPCRA");
}

// Deviation of a curve from the unit circle about the origin at the
// parameters of L_chkerr's samples (N intervals over [0, 1]) and densely.
struct Deviations {
    double coarse_max = 0.0, coarse_at = 0.0, dense_max = 0.0;
};

Deviations deviations(Curve *c, long N, long dense_steps) {
    Deviations d;
    for (long j = 1; j < N; ++j) {
        const double u = double(j) / double(N);
        const double e = std::fabs(norm3(curve_at(c, u)) - 1.0);
        if (e > d.coarse_max) {
            d.coarse_max = e;
            d.coarse_at = u;
        }
    }
    for (long j = 0; j <= dense_steps; ++j)
        d.dense_max = std::fmax(d.dense_max, std::fabs(norm3(curve_at(c, double(j) / dense_steps)) - 1));
    return d;
}

class ArcErrorMeasure : public ConstructTest {
protected:
    const Point O{0, 0, 0};
    // A degree-p curve on the given knots and xy control points.
    TestCurve make(short p, std::vector<Point> P, std::vector<double> U) {
        std::vector<ControlPoint> Pw;
        for (const Point &q : P) Pw.push_back(plain_point(q.x, q.y, q.z));
        return TestCurve(Pw, p, U);
    }
};

TEST_F(ArcErrorMeasure, HermiteQuarterArc) {
    Curve c = fresh();
    ASSERT_EQ(N_appcu2(1, 0, 90, 3, 3, &c, &stack, O, UNITX, UNITY, UNITX, UNITY), 0);
    const Deviations d = deviations(&c, 157, 100000);
    double err = 0;
    ASSERT_EQ(L_chkerr(&c, 1, 0, 90, 1e-6, &err, O), 0);
    EXPECT_NEAR(err, d.dense_max, 1e-6 * d.dense_max);
    EXPECT_NEAR(err, 0.0152130, 1e-7);
    // A cosine bound that is never met: the steps end at their cap, with
    // err no smaller than the largest sample.
    ASSERT_EQ(L_chkerr(&c, 1, 0, 90, -1, &err, O), 0);
    EXPECT_GE(err, d.coarse_max);
    EXPECT_LE(err, d.dense_max * (1 + 1e-9));
}

// A chord polygon of the unit circle whose widest chord (100 degrees, the
// largest deviation 1 - cos 50) lies between two samples: the refinement
// starts at the largest sample, on the 60-degree chord, and ends at that
// chord's own extremum, 1 - cos 30.
TEST_F(ArcErrorMeasure, RefinesTheExtremumNearestTheLargestSample) {
    const double deg = kPi / 180;
    auto on = [&](double t) { return Point{std::cos(t * deg), std::sin(t * deg), 0}; };
    TestCurve c = make(1, {on(0), on(100), on(160), on(190)}, {0, 0, 0.002, 0.5, 1, 1});
    // 190 degrees of the unit circle: L = 3.316, 331 intervals, the first
    // inner sample at 0.003.
    const Deviations d = deviations(c.get(), 331, 200000);
    EXPECT_NEAR(d.dense_max, 1 - std::cos(50 * deg), 1e-9);
    double err = 0;
    ASSERT_EQ(L_chkerr(c.get(), 1, 0, 190, 1e-9, &err, O), 0);
    EXPECT_NEAR(err, 1 - std::cos(30 * deg), 1e-12);
    EXPECT_LT(err, d.dense_max);
}

TEST_F(ArcErrorMeasure, CurvesThroughTheCentre) {
    // Straight diameters: the point at the centre is r off the circle.
    TestCurve line = make(1, {{1, 0, 0}, {-1, 0, 0}}, {0, 0, 1, 1});
    TestCurve quad = make(2, {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, 0, 0, 1, 1, 1});
    for (Curve *c : {line.get(), quad.get()}) {
        double err = 0;
        ASSERT_EQ(L_chkerr(c, 1, 0, 180, 1e-6, &err, O), 0);
        EXPECT_DOUBLE_EQ(err, 1.0);
    }
    // A curve that stops at the centre and turns back has no direction there.
    TestCurve back = make(2, {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}}, {0, 0, 0, 1, 1, 1});
    double err = -1;
    EXPECT_EQ(L_chkerr(back.get(), 1, 0, 180, 1e-6, &err, O), 1);
    expect_error(11, "N_APPCRA");
    EXPECT_EQ(err, -1);
    // A curve with a point that is no number has no deviation.
    TestCurve broken = make(1, {{1, 0, 0}, {NAN, 0, 0}}, {0, 0, 1, 1});
    E_clrerr();
    EXPECT_EQ(L_chkerr(broken.get(), 1, 0, 90, 1e-6, &err, O), 1);
    expect_error(11, "N_APPCRA");
}

TEST_F(ArcWithinTolerance, HeapFailures) {
    Frame g;
    const ArcCase cases[] = {{1.0, 0, 360, 3, 1, 2, 1e-4, 360}, {2.0, 10, 100, 4, 2, 1, 1e-3, 90}};
    for (const ArcCase &k : cases) {
        expect_heap_failures_tolerated([&](AllocationStack *st) {
            Curve c;
            U_inicur(&c);
            return N_appcra(k.r, k.a, k.b, k.p, k.k, k.ns, k.tol, 1, &c, st, g.Q, g.X, g.Y);
        });
    }
}

}  // namespace
