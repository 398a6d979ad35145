// Offsets of planar curves: exact lines and arcs (radius r + d for either
// sign of the normal), a quintic circle from a quintic base, the sampled
// offset of a free-form curve against its definition B + d (N x B')/|N x B'|,
// the sampled side on an arc, a normal along the tangent, refused
// arguments, an evaluator without heap use and exhausted heaps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/curve_deviation.h"
#include "support/curves.h"
#include "support/geometry_checks.h"
#include "support/stack_test.h"

namespace {

using kwtest::dist3;
using kwtest::plain_point;
using kwtest::reference_point;

kwtest::TestCurve straight_cubic() {  // from (0, 0, 0) to (2, 1, 0), cubic
    return kwtest::TestCurve({plain_point(0, 0, 0), plain_point(0.5, 0.25, 0), plain_point(1.2, 0.6, 0),
                              plain_point(2, 1, 0)},
                             3, {0, 0, 0, 0, 1, 1, 1, 1});
}

// Three quarters of a circle of radius 2 about (1, -1, 0), rational
// quadratic, counter-clockwise seen from +z, from (3, -1, 0) to (1, -3, 0).
kwtest::TestCurve arc_r2() {
    std::vector<ControlPoint> P = kwtest::planar_circle_points(1.0, -1.0, 2.0);
    P.resize(7);
    for (ControlPoint &q : P) q.wz = 0.0;
    return kwtest::TestCurve(std::move(P), 2, {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1});
}

// A planar wavy cubic in the xy plane, curvature radius well above 0.1.
kwtest::TestCurve wavy() {
    return kwtest::TestCurve({plain_point(0, 0, 0), plain_point(1, 0.6, 0), plain_point(2, -0.3, 0),
                              plain_point(3, 0.4, 0), plain_point(4, 0, 0)},
                             3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

// The offset point by its definition, the tangent by central differences
// of the reference evaluation.
Point exact_offset(const Curve *B, double t, double d, const Point &N) {
    const double h = 1e-6;
    const double lo = B->knt->U[0], hi = B->knt->U[B->knt->m];
    const double a = std::max(lo, t - h), b = std::min(hi, t + h);
    const Point D = kwtest::scale(1.0 / (b - a), kwtest::sub(reference_point(B, b), reference_point(B, a)));
    Point w = kwtest::cross3(N, D);
    w = kwtest::scale(d / kwtest::norm3(w), w);
    return kwtest::add(reference_point(B, t), w);
}

double radius_error(const Curve *C, const Point &centre, double r) {
    return kwtest::curve_deviation(
        C, [&](const Point &X) { return std::fabs(dist3(X, centre) - r) + std::fabs(X.z); }, 1000);
}

class PlanarOffset : public kwtest::StackTest {
protected:
    short offset(Curve *base, double d, short p, const Point &N, Curve *out, bool exact = true,
                 double tol = 1e-3) {
        U_inicur(out);
        return exact ? N_appocp(base, d, p, 0, 4, nullptr, tol, tol, 1e-7, out, N, &stack)
                     : N_appoca(base, d, p, 0, 4, nullptr, tol, tol, 1e-7, out, N, &stack);
    }
};

TEST_F(PlanarOffset, LineMovesAlongNormalCrossChord) {
    kwtest::TestCurve base = straight_cubic();
    const Point V{2, 1, 0};
    for (double d : {0.5, -0.25, 0.0}) {
        for (const Point &N : {Point{0, 0, 1}, Point{0, 0, -3}}) {
            Curve C;
            ASSERT_EQ(offset(base.get(), d, 4, N, &C), 0);
            ASSERT_EQ(C.p, 1);
            ASSERT_EQ(C.pol->n, 1);
            // normal x chord, unit: (-1, 2, 0)/sqrt 5 for +z, the reverse for -z
            const double s = (N.z > 0 ? 1.0 : -1.0) / std::sqrt(5.0);
            const Point start{-s * d, 2 * s * d, 0};
            kwtest::expect_point_near(reference_point(&C, C.knt->U[0]), start, 1e-12);
            kwtest::expect_point_near(reference_point(&C, C.knt->U[C.knt->m]), kwtest::add(start, V),
                                      1e-12);
        }
    }
}

TEST_F(PlanarOffset, ArcMovesAlongNormalCrossTangent) {
    // The base runs counter-clockwise seen from +z, so N x B' points
    // inwards for N = +z and outwards for N = -z: radius 2 - d N.z.
    kwtest::TestCurve base = arc_r2();
    const Point centre{1, -1, 0};
    for (double d : {0.3, -0.5, 0.0}) {
        for (const Point &N : {Point{0, 0, 1}, Point{0, 0, -1}}) {
            SCOPED_TRACE(testing::Message() << "d " << d << " N.z " << N.z);
            const double R = 2.0 - d * N.z;
            Curve C;
            ASSERT_EQ(offset(base.get(), d, 3, N, &C), 0);
            EXPECT_EQ(C.p, 2);
            EXPECT_NE(C.pol->Pw[0].w, KW_ABSENT_W);
            EXPECT_LT(radius_error(&C, centre, R), 1e-9);
            // from angle 0 on the base's start direction, over three quarters
            kwtest::expect_point_near(reference_point(&C, C.knt->U[0]), Point{1 + R, -1, 0}, 1e-9);
            kwtest::expect_point_near(reference_point(&C, C.knt->U[C.knt->m]), Point{1, -1 - R, 0},
                                      1e-9);
            const double u = 0.5 * (C.knt->U[0] + C.knt->U[C.knt->m]);
            const Point mid = reference_point(&C, u);
            EXPECT_GT(mid.y, -1.0);  // the sweep passes through the upper half
        }
    }
}

TEST_F(PlanarOffset, QuinticCircleStaysQuintic) {
    Curve base;
    U_inicur(&base);
    ASSERT_EQ(N_concir(1.5, 0.0, 360.0, KW_CIRCLE_QUINTIC, &base, &stack, Point{0, 0, 0},
                       Point{1, 0, 0}, Point{0, 1, 0}),
              0);
    ASSERT_EQ(base.p, 5);
    Curve C;
    // Counter-clockwise seen from -z: N x B' points outwards.
    ASSERT_EQ(offset(&base, 0.25, 3, Point{0, 0, -1}, &C), 0);
    EXPECT_EQ(C.p, 5);
    EXPECT_LT(radius_error(&C, Point{0, 0, 0}, 1.75), 1e-9);
}

TEST_F(PlanarOffset, FreeFormOffsetFollowsItsDefinition) {
    kwtest::TestCurve base = wavy();
    const double tol = 1e-3;
    for (double d : {0.1, -0.1}) {
        for (short p : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "d " << d << " p " << p);
            const Point N{0, 0, 2};
            Curve C;
            ASSERT_EQ(offset(base.get(), d, p, N, &C), 0);  // classified as neither
            EXPECT_EQ(C.p, p);
            EXPECT_EQ(C.pol->Pw[0].w, KW_ABSENT_W);
            const double dev = kwtest::shape_deviation(
                &C, [&](double t) { return exact_offset(base.get(), t, d, N); }, 0.0, 1.0, 300);
            EXPECT_LE(dev, 1.1 * tol);
            // every result point at distance |d| from the base
            const double off = kwtest::curve_deviation(
                &C, [&](const Point &X) { return std::fabs(kwtest::distance_to_curve(base.get(), X) - std::fabs(d)); },
                100);
            EXPECT_LE(off, 1.1 * tol);
        }
    }
    // With end tangents: the offset's end legs are parallel to the base's.
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_appoca(base.get(), 0.1, 3, 1, 2, nullptr, tol, tol, 1e-7, &C, Point{0, 0, 1}, &stack),
              0);
    EXPECT_NEAR(kwtest::cosine(kwtest::end_leg(&C, false), Point{1, 0.6, 0}), 1.0, 1e-9);
    EXPECT_NEAR(kwtest::cosine(kwtest::end_leg(&C, true), Point{1, -0.4, 0}), 1.0, 1e-9);
}

TEST_F(PlanarOffset, SampledArcOffsetMovesAlongNormalCrossTangent) {
    // Counter-clockwise seen from +z: N x B' points inwards, so d > 0 shrinks
    // the radius; seen from -z it grows.
    kwtest::TestCurve base = arc_r2();
    const Point centre{1, -1, 0};
    for (double nz : {1.0, -1.0}) {
        Curve C;
        ASSERT_EQ(offset(base.get(), 0.3, 3, Point{0, 0, nz}, &C, false), 0);
        EXPECT_EQ(C.pol->Pw[0].w, KW_ABSENT_W);
        EXPECT_LE(radius_error(&C, centre, 2.0 - 0.3 * nz), 1.1e-3);
    }
}

TEST_F(PlanarOffset, NormalAlongTheTangentFails) {
    kwtest::TestCurve line = straight_cubic();
    kwtest::TestCurve free = wavy();
    Curve C;
    EXPECT_EQ(offset(line.get(), 0.5, 3, Point{2, 1, 0}, &C), 1);  // exact path
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "G_VECNIP");
    E_clrerr();
    EXPECT_EQ(offset(line.get(), 0.5, 3, Point{2, 1, 0}, &C, false), 1);  // sampled path
    EXPECT_EQ(NERR.code, 17);
    EXPECT_STREQ(NERR.name, "G_VECNIP");
    // The wavy curve's tangent at its start is (1, 0.6, 0).
    E_clrerr();
    EXPECT_EQ(offset(free.get(), 0.1, 3, Point{1, 0.6, 0}, &C, false), 1);
    EXPECT_EQ(NERR.code, 17);
}

TEST_F(PlanarOffset, RefusedArguments) {
    kwtest::TestCurve base = wavy();
    kwtest::TestCurve filled = kwtest::clamped_cubic();
    const Point N{0, 0, 1};
    struct Case {
        short p;
        Curve *out;
        double tol;
        const char *name;
    };
    Curve empty;
    U_inicur(&empty);
    const Case cases[] = {{1, &empty, 1e-3, "N_APPOCA"},
                          {3, filled.get(), 1e-3, "N_APPOCA"},
                          {3, &empty, -1.0, "N_APPNCP"}};
    for (const Case &k : cases) {
        for (bool exact : {true, false}) {
            E_clrerr();
            const short st =
                exact ? N_appocp(base.get(), 0.1, k.p, 0, 4, nullptr, k.tol, 1e-3, 1e-7, k.out, N, &stack)
                      : N_appoca(base.get(), 0.1, k.p, 0, 4, nullptr, k.tol, 1e-3, 1e-7, k.out, N, &stack);
            EXPECT_EQ(st, 1);
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, k.name);
        }
    }
}

TEST_F(PlanarOffset, CoincidenceDistanceThatIsNotANumberIsRefused) {
    // The classification runs with eps; NaN would make any curve a line.
    kwtest::TestCurve base = wavy();
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_appocp(base.get(), 0.1, 3, 0, 4, nullptr, 1e-3, 1e-3,
                       std::numeric_limits<double>::quiet_NaN(), &out, Point{0, 0, 1}, &stack),
              1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_APPOCP");
}

TEST_F(PlanarOffset, EvaluatorUsesNoHeap) {
    kwtest::TestCurve base = wavy();
    Curve C;
    ASSERT_EQ(offset(base.get(), 0.1, 2, Point{0, 0, 1}, &C, false, 1e-2), 0);
    knotwork::detail::set_heap_failure(0);
    Point P;
    ASSERT_EQ(fun_appoca(0.3, &P), 0);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    kwtest::expect_point_near(P, exact_offset(base.get(), 0.3, 0.1, Point{0, 0, 1}), 1e-8);
}

TEST_F(PlanarOffset, EveryHeapFailureIsReported) {
    kwtest::TestCurve line = straight_cubic();
    kwtest::TestCurve arc = arc_r2();
    kwtest::TestCurve free = wavy();
    for (Curve *base : {line.get(), arc.get(), free.get()}) {
        kwtest::for_each_heap_failure([&](AllocationStack *st) {
            Curve C;
            U_inicur(&C);
            return N_appocp(base, 0.1, 3, 1, 4, nullptr, 1e-2, 1e-2, 1e-7, &C, Point{0, 0, 1}, st) ==
                   1;
        });
    }
}

}  // namespace
