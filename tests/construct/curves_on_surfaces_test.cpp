// Curves on surfaces: the domain diagonal of a bilinear patch gives the
// patch's diagonal, domain points just outside the rectangle are clamped
// and farther ones refused, end tangents follow u' S_u + v' S_v, mode 4
// keeps the domain range, refused arguments, an evaluator without heap use
// and exhausted heaps.
#include <gtest/gtest.h>

#include <cmath>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/curve_deviation.h"
#include "support/curves.h"
#include "support/geometry_checks.h"
#include "support/stack_test.h"

namespace {

using kwtest::cosine;
using kwtest::end_leg;
using kwtest::plain_point;
using kwtest::reference_point;

const Point P00{0, 0, 0}, P10{2, 0, 1}, P01{0, 3, 0.5}, P11{2, 3, 2};

// The bilinear patch through the four corners (a saddle), on [0, 1]^2.
kwtest::TestSurface bilinear() {
    auto cp = [](const Point &P) { return plain_point(P.x, P.y, P.z); };
    return kwtest::TestSurface({{cp(P00), cp(P01)}, {cp(P10), cp(P11)}}, 1, 1, {0, 0, 1, 1},
                               {0, 0, 1, 1});
}

// The patch point by its bilinear formula.
Point patch(double u, double v) {
    Point r{0, 0, 0};
    const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    const Point *P[4] = {&P00, &P10, &P01, &P11};
    for (int k = 0; k < 4; ++k) r = kwtest::add(r, kwtest::scale(w[k], *P[k]));
    return r;
}

// A degree-1 domain curve from (u0, v0) to (u1, v1) on [a, b].
kwtest::TestCurve domain_line(double u0, double v0, double u1, double v1, double a = 0.0,
                              double b = 1.0) {
    return kwtest::TestCurve({plain_point(u0, v0, 0), plain_point(u1, v1, 0)}, 1, {a, a, b, b});
}

class CurvesOnSurfaces : public kwtest::StackTest {};

TEST_F(CurvesOnSurfaces, DomainDiagonalGivesThePatchDiagonal) {
    kwtest::TestSurface S = bilinear();
    const double tol = 1e-4;
    for (short mode : {2, 3, 4}) {
        for (short p : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " p " << p);
            kwtest::TestCurve D = domain_line(0, 0, 1, 1, 0.5, 2.0);
            Curve C;
            U_inicur(&C);
            ASSERT_EQ(N_appcos(D.get(), S.get(), p, 0, mode, nullptr, tol, tol, &C, &stack), 0);
            EXPECT_EQ(C.p, p);
            const double dev = kwtest::shape_deviation(
                &C, [](double t) { return patch(t, t); }, 0.0, 1.0, 200);
            EXPECT_LE(dev, 1.1 * tol);
            kwtest::expect_point_near(reference_point(&C, C.knt->U[0]), P00, tol);
            kwtest::expect_point_near(reference_point(&C, C.knt->U[C.knt->m]), P11, tol);
            if (mode == 4) {
                EXPECT_EQ(C.knt->U[0], 0.5);
                EXPECT_EQ(C.knt->U[C.knt->m], 2.0);
            }
        }
    }
}

TEST_F(CurvesOnSurfaces, EndTangentsFollowTheSurfaceDerivatives) {
    kwtest::TestSurface S = bilinear();
    // A curved domain path from (0, 0) over (0.8, 0.1) to (1, 1).
    kwtest::TestCurve D({plain_point(0, 0, 0), plain_point(0.8, 0.1, 0), plain_point(1, 1, 0)}, 2,
                        {0, 0, 0, 1, 1, 1});
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_appcos(D.get(), S.get(), 3, 1, 2, nullptr, 1e-4, 1e-4, &C, &stack), 0);
    // u' S_u + v' S_v with the domain's end legs and the bilinear partials.
    const Point T0 = kwtest::add(kwtest::scale(0.8, kwtest::sub(P10, P00)),
                                 kwtest::scale(0.1, kwtest::sub(P01, P00)));
    const Point Tn = kwtest::add(kwtest::scale(0.2, kwtest::sub(P11, P01)),
                                 kwtest::scale(0.9, kwtest::sub(P11, P10)));
    EXPECT_NEAR(cosine(end_leg(&C, false), T0), 1.0, 1e-9);
    EXPECT_NEAR(cosine(end_leg(&C, true), Tn), 1.0, 1e-9);
    const double dev = kwtest::shape_deviation(
        &C,
        [](double t) {
            const double u = 2 * t * (1 - t) * 0.8 + t * t, v = 2 * t * (1 - t) * 0.1 + t * t;
            return patch(u, v);
        },
        0.0, 1.0, 200);
    EXPECT_LE(dev, 1.1e-4);
}

TEST_F(CurvesOnSurfaces, DomainJustOutsideIsClampedFartherIsRefused) {
    kwtest::TestSurface S = bilinear();
    for (short endTangents : {0, 1}) {
        SCOPED_TRACE(endTangents);
        // Half a PTOL outside at the start: evaluated on the boundary.
        kwtest::TestCurve near = domain_line(-0.5 * PTOL, 0, 1, 1 + 0.5 * PTOL);
        Curve C;
        U_inicur(&C);
        ASSERT_EQ(N_appcos(near.get(), S.get(), 2, endTangents, 4, nullptr, 1e-4, 1e-4, &C, &stack),
                  0);
        kwtest::expect_point_near(reference_point(&C, 0.0), P00, 1e-12);
        kwtest::expect_point_near(reference_point(&C, 1.0), P11, 1e-12);
        // Twice PTOL outside in v at the end: error 6.
        kwtest::TestCurve far = domain_line(0, 0, 1, 1 + 2.0 * PTOL);
        Curve F;
        U_inicur(&F);
        E_clrerr();
        EXPECT_EQ(N_appcos(far.get(), S.get(), 2, endTangents, 4, nullptr, 1e-4, 1e-4, &F, &stack),
                  1);
        EXPECT_EQ(NERR.code, 6);
        EXPECT_STREQ(NERR.name, "N_APPCOS");
    }
}

TEST_F(CurvesOnSurfaces, RefusedArguments) {
    kwtest::TestSurface S = bilinear();
    kwtest::TestCurve D = domain_line(0, 0, 1, 1);
    kwtest::TestCurve filled = kwtest::clamped_cubic();
    Curve empty;
    U_inicur(&empty);
    E_clrerr();
    EXPECT_EQ(N_appcos(D.get(), S.get(), 1, 0, 4, nullptr, 1e-3, 1e-3, &empty, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_APPCOS");
    E_clrerr();
    EXPECT_EQ(N_appcos(D.get(), S.get(), 3, 0, 4, nullptr, 1e-3, 1e-3, filled.get(), &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_APPCOS");
}

TEST_F(CurvesOnSurfaces, EvaluatorUsesNoHeap) {
    kwtest::TestSurface S = bilinear();
    kwtest::TestCurve D = domain_line(0, 0, 1, 1);
    Curve C;
    U_inicur(&C);
    ASSERT_EQ(N_appcos(D.get(), S.get(), 2, 0, 4, nullptr, 1e-2, 1e-2, &C, &stack), 0);
    knotwork::detail::set_heap_failure(0);
    Point P;
    ASSERT_EQ(fun_appcos(0.25, &P), 0);
    EXPECT_EQ(knotwork::detail::heap_requests(), 0);
    kwtest::expect_point_near(P, patch(0.25, 0.25), 1e-12);
}

TEST_F(CurvesOnSurfaces, EveryHeapFailureIsReported) {
    kwtest::TestSurface S = bilinear();
    kwtest::TestCurve D({plain_point(0, 0, 0), plain_point(0.8, 0.1, 0), plain_point(1, 1, 0)}, 2,
                        {0, 0, 0, 1, 1, 1});
    kwtest::for_each_heap_failure([&](AllocationStack *st) {
        Curve C;
        U_inicur(&C);
        return N_appcos(D.get(), S.get(), 3, 1, 4, nullptr, 1e-2, 1e-2, &C, st) == 1;
    });
}

}  // namespace
