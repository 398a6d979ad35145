// Evaluation beyond the domain: inside on the object itself, periodic on a
// closed copy, and on an extended copy that keeps the curve's old points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;

TEST(EvaluationBeyondTheDomain, InsideUsesTheCurveItself) {
    TestCurve in = planar_cubic();
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 77;
    Point P, D[3];
    ASSERT_EQ(N_cureve(in.get(), 0.4, 0, 2, &copy, &flag, &P, stack), 0);
    kwtest::expect_point_near(P, reference_point(in.get(), 0.4), 1e-14);
    ASSERT_EQ(N_cureve(in.get(), 0.4, 2, 2, &copy, &flag, D, stack), 0);
    kwtest::expect_point_near(D[2], derivative(in.get(), 0.4, 1, 2), 1e-12);
    EXPECT_TRUE(U_iscurn(&copy));
    EXPECT_EQ(flag, 77);
}

TEST(EvaluationBeyondTheDomain, ClosedCurveWraps) {
    TestCurve in = kwtest::unit_circle();
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    ASSERT_EQ(N_cureve(in.get(), 1.25, 0, 2, &copy, &flag, &P, stack), 0);
    EXPECT_EQ(flag, 1);
    kwtest::expect_point_near(P, reference_point(in.get(), 0.25), 1e-14);
    EXPECT_EQ(copy.knt->U[0], 0.0);
    EXPECT_EQ(copy.knt->U[copy.knt->m], 1.0);
    ASSERT_EQ(N_cureve(in.get(), 1e300, 0, 2, &copy, &flag, &P, stack), 0);
    EXPECT_NEAR(std::hypot(P.x, P.y), 1.0, 1e-12);
}

TEST(EvaluationBeyondTheDomain, OpenCurveEvaluatesTheExtensionWithoutKeepingIt) {
    TestCurve in = planar_cubic();
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 5;
    Point P;
    // The point of the extension to u at u; the copy keeps the curve only.
    ASSERT_EQ(N_cureve(in.get(), -2.0, 0, 3, &copy, &flag, &P, stack), 0);
    EXPECT_EQ(flag, 0);
    Curve rec;
    U_inicur(&rec);
    ASSERT_EQ(N_curxcr(in.get(), -2.0, 1, 3, &rec, stack, stack), 0);
    kwtest::expect_point_near(P, reference_point(&rec, -2.0), 1e-12);
    EXPECT_EQ(copy.knt->U[0], 0.0);
    EXPECT_EQ(copy.knt->m, in.get()->knt->m);
    EXPECT_LT(kwtools::curve_deviation(&copy, in.get(), 0, 1), 1e-15);
    // A second call nearer the end is the extension to that parameter.
    ASSERT_EQ(N_cureve(in.get(), -0.5, 0, 3, &copy, &flag, &P, stack), 0);
    Curve near;
    U_inicur(&near);
    ASSERT_EQ(N_curxcr(in.get(), -0.5, 1, 3, &near, stack, stack), 0);
    kwtest::expect_point_near(P, reference_point(&near, -0.5), 1e-12);
    EXPECT_EQ(copy.knt->m, in.get()->knt->m);
}

TEST(EvaluationBeyondTheDomain, RefusalsAndAFailedClosureTest) {
    TestCurve in = planar_cubic();
    Stack stack;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double u : {nan, HUGE_VAL, -HUGE_VAL}) {
        Curve copy;
        U_inicur(&copy);
        short flag = 0;
        Point P;
        EXPECT_EQ(N_cureve(in.get(), u, 0, 2, &copy, &flag, &P, stack), 1);
        kwtools::expect_error(6, "N_CUREVE");
        EXPECT_TRUE(U_iscurn(&copy));
    }
    // A closed cubic whose first derivative vanishes at the seam.
    TestCurve seam({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0, 0, 0),
                    kwtest::plain_point(1, 1, 0), kwtest::plain_point(2, 0, 0),
                    kwtest::plain_point(0, 0, 0)},
                   3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    EXPECT_EQ(N_cureve(seam.get(), 1.5, 0, 2, &copy, &flag, &P, stack), 1);
    EXPECT_TRUE(U_iscurn(&copy));
    // Surfaces: a coordinate that is not finite.
    TestSurface patch = kwtools::uneven_bicubic();
    Surface scopy;
    U_inisur(&scopy);
    EXPECT_EQ(N_sureve(patch.get(), 0.5, nan, 0, 2, &scopy, &flag, &P, nullptr, stack), 1);
    kwtools::expect_error(6, "N_SUREVE");
}

TEST(EvaluationBeyondTheDomain, SurfaceClosedInVOnly) {
    // A cylinder: the full rational circle in v, a straight line in u.
    TestCurve circle = kwtest::unit_circle();
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 1; ++i) {
        std::vector<ControlPoint> row;
        for (const ControlPoint &C : circle.points())
            row.push_back(ControlPoint{C.wx, C.wy, C.w * 2.0 * i, C.w});
        rows.push_back(row);
    }
    TestSurface in(rows, 1, 2, {0, 0, 1, 1}, circle.knot_values());
    Stack stack;
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    Point P;
    // Inside first: the surface itself, the copy empty.
    ASSERT_EQ(N_sureve(in.get(), 0.5, 0.3, 0, 6, &copy, &flag, &P, nullptr, stack), 0);
    EXPECT_TRUE(U_issurn(&copy));
    ASSERT_EQ(N_sureve(in.get(), 1.5, 1.25, 0, 6, &copy, &flag, &P, nullptr, stack), 0);
    EXPECT_EQ(flag, 2);
    // u reached by a straight extension (z = 2 u), v wrapped onto 0.25.
    kwtest::expect_point_near(P, Point{0, 1, 3}, 1e-12);
    // The copy keeps the surface only.
    EXPECT_EQ(copy.uknt->U[copy.uknt->m], 1.0);
    Point D[2][2];
    Point *rowsD[2] = {D[0], D[1]};
    ASSERT_EQ(N_sureve(in.get(), 0.3, 0.2, 1, 6, &copy, &flag, nullptr, rowsD, stack), 0);
    EXPECT_NEAR(D[1][0].z, 2.0, 1e-12);
}

// A point of the line through the end of c along its end derivative, at the
// parameter distance t from the end (start or end).
Point on_end_tangent(Curve *c, bool start, double t) {
    const double end = start ? first_knot(c) : last_knot(c);
    const Point E = reference_point(c, end, start ? 1 : 2);
    const Point d = derivative(c, end, start ? 1 : 2);
    return kwtest::add(E, scale(start ? -t : t, d));
}

TEST(EvaluationBeyondTheDomain, TangentLineKeepsTheEndSpeedFarOut) {
    TestCurve in = planar_cubic();
    for (bool start : {false, true}) {
        Stack stack;
        Curve copy;
        U_inicur(&copy);
        short flag = 0;
        // One copy for the whole run: later calls extend the line further.
        for (double t : {0.5, 1.0, 3.0, 9.0, 99.0, 999.0, 1e6}) {
            SCOPED_TRACE(testing::Message() << (start ? "start " : "end ") << t);
            const double u = start ? -t : 1.0 + t;
            Point P, D[2];
            ASSERT_EQ(N_cureve(in.get(), u, 0, 2, &copy, &flag, &P, stack), 0);
            const Point expected = on_end_tangent(in.get(), start, t);
            EXPECT_LT(dist3(P, expected), 1e-13 * norm3(expected));
            // The line's speed is the curve's end speed.
            ASSERT_EQ(N_cureve(in.get(), u, 1, 2, &copy, &flag, D, stack), 0);
            const Point d = derivative(in.get(), start ? 0.0 : 1.0, start ? 1 : 2);
            EXPECT_LT(dist3(D[1], d), 1e-11 * norm3(d));
        }
        // The points within the old range are still those of the curve.
        EXPECT_LT(kwtools::curve_deviation(&copy, in.get(), 0, 1), 1e-12);
    }
}

TEST(EvaluationBeyondTheDomain, ContinuedPolynomialFarOutIsRefusedNotInfinite) {
    TestCurve in = planar_cubic();
    Stack stack;
    {
        // Far beyond the end the continued points would overflow.
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_curxcr(in.get(), 1e150, 2, 4, &out, stack, stack), 1);
        expect_error(11, "N_CURXCR");
        Curve self = copy_on(in.get(), stack);
        EXPECT_EQ(N_curxcr(&self, -1e150, 1, 4, &self, stack, stack), 1);
        expect_error(11, "N_CURXCR");
        EXPECT_EQ(self.knt->U[0], 0.0);
        EXPECT_LT(kwtools::curve_deviation(&self, in.get(), 0, 1), 1e-15);
    }
    for (double u : {1e300, -1e300}) {
        Curve copy;
        U_inicur(&copy);
        short flag = 0;
        Point P{7, 7, 7};
        EXPECT_EQ(N_cureve(in.get(), u, 0, 4, &copy, &flag, &P, stack), 1);
        expect_error(11, "N_CURXCR");
        EXPECT_EQ(P.x, 7.0);
    }
    {
        TestSurface patch = kwtools::uneven_bicubic();
        Surface scopy;
        U_inisur(&scopy);
        short flag = 0;
        Point P{7, 7, 7};
        EXPECT_EQ(N_sureve(patch.get(), 1e300, 0.5, 0, 4, &scopy, &flag, &P, nullptr, stack), 1);
        expect_error(11, "N_SURXSR");
        EXPECT_EQ(P.x, 7.0);
    }
    // Nearer, the continuation stays the end polynomial.
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    Point P;
    ASSERT_EQ(N_cureve(in.get(), 40.0, 0, 4, &copy, &flag, &P, stack), 0);
    const Point expected = extrapolate(in.get(), 0.6, 1.0, 40.0);
    EXPECT_LT(dist3(P, expected), 1e-9 * norm3(expected));
}

// The surface point at (u, v) by de Casteljau-free reference evaluation.
Point surface_point(Surface *s, double u, double v) {
    Point P;
    EXPECT_EQ(N_surevn(s, u, v, 1, 1, &P), 0);
    return P;
}

TEST(EvaluationBeyondTheDomain, SurfacePastAMirroredKnot) {
    TestSurface in = translational_patch();
    const double v = 0.5;
    // Just past the mirror images of the interior knots about either end.
    const double cases[4] = {4.0 / 3 + 5e-7, 5.0 / 3 + 5e-7, -1.0 / 3 - 5e-7, -2.0 / 3 - 5e-7};
    for (short kind : {2, 3, 4})
        for (double u : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " u " << u);
            const bool start = u < 0;
            Stack stack;
            Surface copy;
            U_inisur(&copy);
            short flag = 0;
            Point P;
            ASSERT_EQ(N_sureve(in.get(), u, v, 0, kind, &copy, &flag, &P, nullptr, stack), 0);
            // The extension to u reaches u, or stops short of it by less than
            // the knot spacing tolerance (and the point is then the one at its
            // end).
            Surface rec;
            U_inisur(&rec);
            ASSERT_EQ(N_surxsr(in.get(), u, 1, start ? 1 : 2, kind, &rec, stack, stack), 0);
            const double a = rec.uknt->U[0], b = rec.uknt->U[rec.uknt->m];
            EXPECT_LE(start ? a - u : u - b, 1e-6 * (b - a));
            const double at = start ? std::max(u, a) : std::min(u, b);
            if (kind == 2) {
                // The mirror image in the plane through the boundary normal
                // to the end leg.
                const double end = start ? 0.0 : 1.0;
                const Point O = surface_point(in.get(), end, v);
                const Point n = start ? unit(Point{1, 0, 0.6}) : unit(Point{1, 0, 0});
                const Point expected = mirror(surface_point(in.get(), 2 * end - at, v), O, n);
                EXPECT_LT(dist3(P, expected), 1e-9);
            } else if (kind == 4) {
                // The end span's polynomial continued: Lagrange extrapolation
                // along u through points of the end span.
                const double lo = start ? 0.0 : 2.0 / 3, hi = start ? 1.0 / 3 : 1.0;
                Point expected{0, 0, 0};
                for (int i = 0; i <= 3; ++i) {
                    const double si = lo + (hi - lo) * (i + 0.5) / 4;
                    double l = 1.0;
                    for (int j = 0; j <= 3; ++j) {
                        const double sj = lo + (hi - lo) * (j + 0.5) / 4;
                        if (j != i) l *= (at - sj) / (si - sj);
                    }
                    expected = kwtest::add(expected, scale(l, surface_point(in.get(), si, v)));
                }
                EXPECT_LT(dist3(P, expected), 1e-9);
            } else {
                EXPECT_LT(dist3(P, surface_point(&rec, at, v)), 1e-15);
            }
            // The copy is the surface.
            for (double s : {0.1, 0.5, 0.9})
                EXPECT_LT(dist3(surface_point(&copy, s, v), surface_point(in.get(), s, v)), 1e-9);
        }
}

}  // namespace
