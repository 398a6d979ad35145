// Elementary curve transformations: rigid and affine maps checked on the
// evaluated curve, reversal, projection onto a plane (parallel and
// central), and re-ranging of the knots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/elementary_fixtures.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwelem::off_plane;
using kwelem::point_at;
using kwelem::rational_cubic;
using kwelem::rotate;
using kwelem::Stack;
using kwtest::add;
using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::plain_point;
using kwtest::scale;
using kwtest::sub;
using kwtest::TestCurve;
using kwtest::weighted_point;

// Runs the curve transformation routines on small fixture curves and compares the results with
// expected values. As a rule a test builds twin curves, gives one to the routine and evaluates
// both at the parameters from samples. The routine changes control points and knots, while the
// expected point is worked out from the evaluated twin, so the two paths meet only in the final
// comparison. Routines with a status return 0 on success and 1 on refusal, and expect_error then
// checks the code and the name of the reporting routine. Separate outputs start as empty_curve
// records and get their memory from a Stack that must outlive their use.
constexpr double kPi = 3.14159265358979323846;

// A 2-D non-rational quadratic on 0, 0, 0, 1, 3, 3, 3.
TestCurve flat_quadratic() {
    // Both markers stand for coordinates that are not stored: the curve has neither z nor weight,
    // so wx and wy are the plain coordinates. Tests use this to see whether a routine fills in z.
    const double z = KW_ABSENT_Z;
    return TestCurve({ControlPoint{1, 0, z, KW_ABSENT_W}, ControlPoint{2, 1, z, KW_ABSENT_W},
                      ControlPoint{0, 3, z, KW_ABSENT_W}, ControlPoint{-1, 1, z, KW_ABSENT_W}},
                     2, {0, 0, 0, 1, 3, 3, 3});
}

// Returns count + 1 parameters, both ends included, so count = 40 gives 41. The range runs from
// the first to the last knot, which is the domain only for clamped knots, as on the curves used
// here.
std::vector<double> samples(Curve *c, int count) {
    const double a = c->knt->U[0];
    const double b = c->knt->U[c->knt->m];
    std::vector<double> u;
    for (int i = 0; i <= count; ++i) u.push_back(a + (b - a) * i / count);
    return u;
}

TEST(CurveTransform, RotationMovesEveryPointRigidly) {
    auto original = rational_cubic();
    auto rotated = rational_cubic();
    const Point Q{1, -2, 0.5};
    const Point D{1, 2, 2};
    // D has length 3, so a third of it is the unit axis that rotate needs. N_currot gets D itself
    // and has to normalise it.
    const Point k = scale(1.0 / 3.0, D);
    ASSERT_EQ(N_currot(rotated.get(), 37.0, Q, D), 0);
    const auto u = samples(original.get(), 40);
    // N_currot takes degrees and rotate takes radians, hence the factor kPi / 180 on the expected
    // side only.
    for (size_t i = 0; i < u.size(); ++i) {
        const Point P = point_at(original.get(), u[i]);
        expect_point_near(point_at(rotated.get(), u[i]), rotate(P, Q, k, 37.0 * kPi / 180.0),
                          1e-12);
        // Distances between curve points are kept.
        const size_t j = (i * 7 + 3) % u.size();
        // The partner index steps by 7 around the 41 samples, so i = 0 is paired with 3 and i = 1
        // with 10. This checks lengths across the curve without relying on the rotation formula.
        EXPECT_NEAR(dist3(point_at(rotated.get(), u[i]), point_at(rotated.get(), u[j])),
                    dist3(P, point_at(original.get(), u[j])), 1e-12);
    }
    // Weights are untouched.
    for (size_t i = 0; i < original.points().size(); ++i)
        EXPECT_EQ(rotated.points()[i].w, original.points()[i].w);
}

TEST(CurveTransform, QuarterTurnOfAFlatCurveAboutZ) {
    auto flat = flat_quadratic();
    ASSERT_EQ(N_currot(flat.get(), 90.0, Point{0, 0, 0}, Point{0, 0, 1}), 0);
    const ControlPoint &P0 = flat.points()[0];
    // The first point (1, 0) turns to (0, 1). The tolerance is there because the cosine of 90
    // degrees need not come out as exactly zero.
    EXPECT_NEAR(P0.wx, 0.0, 1e-15);
    EXPECT_NEAR(P0.wy, 1.0, 1e-15);
    for (const ControlPoint &P : flat.points()) EXPECT_EQ(P.wz, 0.0);
    // A zero axis direction is refused, after the curve was made 3-D.
    auto other = flat_quadratic();
    EXPECT_EQ(N_currot(other.get(), 10.0, Point{0, 0, 0}, Point{0, 0, 0}), 1);
    expect_error(17, "G_VECNIP");
    // The curve started with the absent marker in z, so a zero here shows that the refused call
    // had already written to it. A caller cannot count on an unchanged curve after this error.
    EXPECT_EQ(other.points()[1].wz, 0.0);
}

TEST(CurveTransform, TranslationAndScalingMoveEveryPoint) {
    auto original = rational_cubic();
    auto moved = rational_cubic();
    auto scaled = rational_cubic();
    auto uniform = rational_cubic();
    const Point v{0.5, -3, 2};
    const Point centre{1, 1, -1};
    // Unequal factors, one of them negative, so a swapped axis or a lost sign shows up: y is
    // mirrored about the centre and halved.
    const Point factors{2, -0.5, 3};
    N_curtrl(moved.get(), v);
    N_cursca(scaled.get(), centre, factors);
    N_cursca(uniform.get(), centre, Point{2.5, 2.5, 2.5});
    const auto u = samples(original.get(), 30);
    for (size_t i = 0; i < u.size(); ++i) {
        const Point P = point_at(original.get(), u[i]);
        expect_point_near(point_at(moved.get(), u[i]), add(P, v), 1e-12);
        const Point d = sub(P, centre);
        expect_point_near(point_at(scaled.get(), u[i]),
                          Point{centre.x + factors.x * d.x, centre.y + factors.y * d.y,
                                centre.z + factors.z * d.z},
                          1e-12);
        const size_t j = (i * 5 + 2) % u.size();
        // With equal factors each distance grows by 2.5 wherever the centre lies, which checks the
        // scaling without using the centre.
        EXPECT_NEAR(dist3(point_at(uniform.get(), u[i]), point_at(uniform.get(), u[j])),
                    2.5 * dist3(P, point_at(original.get(), u[j])), 1e-11);
    }
    // A flat curve becomes 3-D: the z of a translation is added to z = 0.
    auto flat = flat_quadratic();
    N_curtrl(flat.get(), v);
    // The curve has no weights, so wz is z itself and 0 + 2 can be compared exactly.
    for (const ControlPoint &P : flat.points()) EXPECT_EQ(P.wz, 2.0);
}

TEST(CurveTransform, HomogeneousTransformMatchesThePointMap) {
    Stack stack;
    RealMatrix T;
    M_inirma(&T);
    // The sizes are highest indices, so 3, 3 gives the 4 x 4 matrix filled below.
    ASSERT_EQ(M_getrma(&T, 3, 3, KW_MATRIX_FULL, 0, stack.get()), 0);
    // A turn about z with cosine 0.8 and sine 0.6, a doubling of z, and a shift of (1, -2, 0.5) in
    // the last column. The last row 0, 0, 0, 1 makes the map affine, so weights are kept.
    const double rows[4][4] = {{0.8, -0.6, 0, 1}, {0.6, 0.8, 0, -2}, {0, 0, 2, 0.5}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) T.rows[i][j] = rows[i][j];
    auto original = rational_cubic();
    auto mapped = rational_cubic();
    // The matrix is applied to control points here and to evaluated points below. The two agree
    // because a rational curve point is a weighted average of control points, and such averages
    // survive an affine map.
    N_curtra(mapped.get(), &T);
    for (double u : samples(original.get(), 20)) {
        Point want;
        A_trapoi(&T, point_at(original.get(), u), &want);
        expect_point_near(point_at(mapped.get(), u), want, 1e-12);
    }
}

TEST(CurveTransform, HomogeneousScalingKeepsARationalCurve) {
    auto circle = kwtest::unit_circle();
    auto doubled = kwtest::unit_circle();
    // Weight and weighted coordinates are all doubled, so the factor cancels in the division by
    // the weight and the circle stays where it is.
    N_curswe(doubled.get(), 2.0);
    for (size_t i = 0; i < circle.points().size(); ++i)
        EXPECT_EQ(doubled.points()[i].w, 2.0 * circle.points()[i].w);
    for (double u : samples(circle.get(), 24))
        expect_point_near(point_at(doubled.get(), u), point_at(circle.get(), u), 1e-15);
    auto cubic = kwtest::clamped_cubic();
    auto twice = kwtest::clamped_cubic();
    // Without weights there is nothing to cancel the factor, so the same call doubles the curve
    // about the origin. The weight marker must stay as it is and not be scaled.
    N_curswe(twice.get(), 2.0);
    for (double u : samples(cubic.get(), 24))
        expect_point_near(point_at(twice.get(), u), scale(2.0, point_at(cubic.get(), u)), 1e-13);
    EXPECT_EQ(twice.points()[0].w, KW_ABSENT_W);
}

TEST(CurveTransform, TranslatedCopy) {
    Stack stack;
    auto original = rational_cubic();
    Curve out = kwelem::empty_curve();
    const Point v{-1, 0.25, 4};
    ASSERT_EQ(N_curtrn(original.get(), v, &out, stack.get()), 0);
    EXPECT_EQ(out.p, 3);
    for (long e = 0; e <= out.knt->m; ++e) EXPECT_EQ(out.knt->U[e], original.knot_values()[e]);
    for (double u : samples(original.get(), 20))
        expect_point_near(point_at(&out, u), add(point_at(original.get(), u), v), 1e-12);
    // The input is unchanged, except that a flat one becomes 3-D.
    EXPECT_EQ(original.points()[2].wx, 6.0);
    auto flat = flat_quadratic();
    Curve flat_out = kwelem::empty_curve();
    ASSERT_EQ(N_curtrn(flat.get(), v, &flat_out, stack.get()), 0);
    EXPECT_EQ(flat.points()[0].wz, 0.0);
    // The shift lands in the copy as 0 + 4, while the input only has its absent z replaced by 0.
    EXPECT_EQ(flat_out.pol->Pw[0].wz, 4.0);
    Curve small = kwelem::empty_curve();
    // Room for highest indices 2 and 6, while the input needs 5 for control points and 9 for
    // knots.
    ASSERT_EQ(U_getcur(&small, 2, 3, 6, stack.get()), 0);
    EXPECT_EQ(N_curtrn(original.get(), v, &small, stack.get()), 1);
    expect_error(9, "N_CURTRN");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        // The result starts empty on each run, so the routine has to allocate and can meet the
        // forced failure.
        Curve result = kwelem::empty_curve();
        return N_curtrn(original.get(), v, &result, s) == 1;
    });
}

TEST(CurveReversal, ReflectsTheInteriorKnotsAndTracesTheCurveBackwards) {
    Stack stack;
    auto original = flat_quadratic();
    auto in_place = flat_quadratic();
    Curve separate = kwelem::empty_curve();
    ASSERT_EQ(N_currev(original.get(), &separate, stack.get()), 0);
    // Input and output are the same record, so the routine must not overwrite a value that it
    // still has to read.
    ASSERT_EQ(N_currev(in_place.get(), in_place.get(), stack.get()), 0);
    // A knot u goes to first + last - u, so the interior knot 1 becomes 0 + 3 - 1 = 2. The clamped
    // ends map onto each other.
    const std::vector<double> want_knots{0, 0, 0, 2, 3, 3, 3};
    for (long e = 0; e <= 6; ++e) {
        EXPECT_EQ(separate.knt->U[e], want_knots[e]);
        EXPECT_EQ(in_place.knot_values()[e], want_knots[e]);
    }
    for (long i = 0; i <= 3; ++i) {
        EXPECT_EQ(separate.pol->Pw[i].wx, original.points()[3 - i].wx);
        EXPECT_EQ(in_place.points()[i].wy, original.points()[3 - i].wy);
    }
    // The same reflection links the parameters: the reversed curve at 3 - u is the original at u.
    for (double u : samples(original.get(), 30)) {
        expect_point_near(point_at(&separate, 3.0 - u), point_at(original.get(), u), 1e-14);
        expect_point_near(point_at(in_place.get(), 3.0 - u), point_at(original.get(), u), 1e-14);
    }
}

TEST(CurveReversal, TwiceIsTheIdentity) {
    Stack stack;
    for (int which = 0; which < 2; ++which) {
        auto original = which == 0 ? rational_cubic() : kwtest::unit_circle();
        auto curve = which == 0 ? rational_cubic() : kwtest::unit_circle();
        // The sum of the end knots is the constant of the reflection; it is 1 + 4 = 5 for the
        // rational cubic.
        const double s = original.knot_values().front() + original.knot_values().back();
        ASSERT_EQ(N_currev(curve.get(), curve.get(), stack.get()), 0);
        // Reversal swaps left and right, so side 1 at u on the original corresponds to side 2 at s
        // - u on the reversed curve. This matters when a sample falls on a knot.
        for (double u : samples(original.get(), 25))
            expect_point_near(point_at(curve.get(), s - u, 2), point_at(original.get(), u, 1),
                              1e-13);
        ASSERT_EQ(N_currev(curve.get(), curve.get(), stack.get()), 0);
        // Control points are only reordered, so two reversals restore them exactly. Knots pass
        // through subtractions and may differ by rounding, so they get a tolerance.
        for (size_t i = 0; i < original.points().size(); ++i) {
            EXPECT_EQ(curve.points()[i].wx, original.points()[i].wx);
            EXPECT_EQ(curve.points()[i].w, original.points()[i].w);
        }
        for (size_t e = 0; e < original.knot_values().size(); ++e)
            EXPECT_NEAR(curve.knot_values()[e], original.knot_values()[e], 1e-15);
    }
}

TEST(CurveReversal, OutputTooSmallAndAllocationFailure) {
    Stack stack;
    auto curve = rational_cubic();
    Curve small = kwelem::empty_curve();
    // There is room for all control points, but the highest knot index is 8 where 9 is needed, so
    // the knot capacity alone must cause the refusal.
    ASSERT_EQ(U_getcur(&small, 5, 3, 8, stack.get()), 0);
    EXPECT_EQ(N_currev(curve.get(), &small, stack.get()), 1);
    expect_error(9, "N_CURREV");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve result = kwelem::empty_curve();
        return N_currev(curve.get(), &result, s) == 1;
    });
}

TEST(CurveProjection, ParallelProjectionLandsOnThePlaneAlongTheDirection) {
    Stack stack;
    // In mode 1 the third member is a direction. Its dot product with the normal is 0.2 - 0.3 + 6
    // = 5.9, not zero, so every projecting line meets the plane. Neither vector has unit length.
    const PlaneProjection proj{Point{0, 0, 1}, Point{0.2, 0.3, 2}, Point{1, -1, 3}};
    for (int which = 0; which < 2; ++which) {
        auto original = which == 0 ? rational_cubic() : kwtest::clamped_cubic();
        Curve out = kwelem::empty_curve();
        ASSERT_EQ(N_curprj(original.get(), proj, 1, &out, stack.get()), 0);
        for (long i = 0; i <= out.pol->n; ++i) {
            Point E;
            A_euclid(out.pol->Pw[i], &E);
            EXPECT_NEAR(off_plane(E, proj.point, proj.normal), 0.0, 1e-13);
            // Exact equality also covers the non-rational curve, whose absent marker must pass
            // through unchanged.
            EXPECT_EQ(out.pol->Pw[i].w, original.points()[i].w);
        }
        // An affine map: every curve point moves along the direction onto
        // the plane.
        for (double u : samples(original.get(), 20)) {
            const Point P = point_at(original.get(), u);
            const Point R = point_at(&out, u);
            EXPECT_NEAR(off_plane(R, proj.point, proj.normal), 0.0, 1e-12);
            // A zero cross product means that the step from P to R is parallel to the direction,
            // whichever way it points and whatever its length.
            EXPECT_NEAR(kwtest::norm3(cross3(sub(R, P), proj.dir_or_eye)), 0.0, 1e-11);
        }
    }
}

TEST(CurveProjection, CentralProjectionIsThePerspectiveImage) {
    Stack stack;
    const Point eye{0.5, 0.5, 10};
    // The same plane z = -1 with its normal either way.
    for (double sign : {1.0, -1.0}) {
        // In mode 2 the third member is the eye. The normal has length 2 and either sign, and
        // neither may affect the image or make the weights negative.
        const PlaneProjection proj{Point{3, -2, -1}, Point{0, 0, sign * 2}, eye};
        for (int which = 0; which < 2; ++which) {
            auto original = which == 0 ? rational_cubic() : kwtest::clamped_cubic();
            auto in_place = which == 0 ? rational_cubic() : kwtest::clamped_cubic();
            Curve out = kwelem::empty_curve();
            ASSERT_EQ(N_curprj(original.get(), proj, 2, &out, stack.get()), 0);
            ASSERT_EQ(N_curprj(in_place.get(), proj, 2, in_place.get(), stack.get()), 0);
            // Perspective divides by a depth that varies from point to point, so the result
            // carries weights even when the input has none.
            EXPECT_TRUE(U_iscurr(&out));
            for (long i = 0; i <= out.pol->n; ++i) {
                Point E;
                A_euclid(out.pol->Pw[i], &E);
                EXPECT_NEAR(E.z, -1.0, 1e-13);
            }
            for (double u : samples(original.get(), 30)) {
                const Point P = point_at(original.get(), u);
                for (Curve *c : {&out, in_place.get()}) {
                    const Point R = point_at(c, u);
                    // On the plane and on the line from the eye through C(u).
                    EXPECT_NEAR(R.z, -1.0, 1e-12);
                    // R, P and the eye are collinear when this cross product vanishes.
                    EXPECT_NEAR(kwtest::norm3(cross3(sub(R, eye), sub(P, eye))), 0.0, 1e-10);
                }
            }
            if (which == 1) {
                // A non-rational input gets the weights b / a: positive, and
                // 1 for a point on the plane.
                for (long i = 0; i <= out.pol->n; ++i) {
                    const ControlPoint &P = original.points()[i];
                    // The weight is the depth of the point below the eye over the depth of the
                    // plane, 10 - (-1) = 11. A control point at z = 0 gets 10 / 11, and one at z =
                    // -1 gets 1.
                    EXPECT_NEAR(out.pol->Pw[i].w, (10.0 - P.wz) / 11.0, 1e-14);
                }
            }
        }
    }
}

TEST(CurveProjection, CentralProjectionOfPointsOnThePlaneMultipliesTheWeights) {
    Stack stack;
    TestCurve on_plane({weighted_point(0, 0, 2, 1.0), weighted_point(1, 1, 2, 0.5),
                        weighted_point(2, 0, 2, 2.0)},
                       2, {0, 0, 0, 1, 1, 1});
    // The eye is 3 above the plane z = 2 that holds all the control points, so their projection
    // must leave them in place.
    const PlaneProjection proj{Point{0, 0, 2}, Point{0, 0, 1}, Point{1, 1, 5}};
    Curve out = kwelem::empty_curve();
    ASSERT_EQ(N_curprj(on_plane.get(), proj, 2, &out, stack.get()), 0);
    for (long i = 0; i <= 2; ++i) {
        Point E, F;
        A_euclid(out.pol->Pw[i], &E);
        A_euclid(on_plane.points()[i], &F);
        expect_point_near(E, F, 1e-14);
        // A rational input has its weights multiplied by the depth and not divided by that of the
        // plane: 0.5 becomes 3 * 0.5 = 1.5. A non-rational point on the plane would get 1.
        EXPECT_NEAR(out.pol->Pw[i].w, 3.0 * on_plane.points()[i].w, 1e-14);
    }
}

TEST(CurveProjection, RefusalsAndTheirCodes) {
    Stack stack;
    auto curve = rational_cubic();
    Curve out = kwelem::empty_curve();
    // Direction parallel to the plane, zero normal, unknown mode.
    EXPECT_EQ(N_curprj(curve.get(), PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{1, 2, 0}},
                       1, &out, stack.get()),
              1);
    // The direction (1, 2, 0) is perpendicular to the normal, so the projecting lines never meet
    // the plane.
    expect_error(14, "N_CURPRJ");
    EXPECT_EQ(N_curprj(curve.get(), PlaneProjection{Point{0, 0, 0}, Point{0, 0, 0}, Point{1, 2, 1}},
                       1, &out, stack.get()),
              1);
    // The error carries the name of the vector routine that found the zero normal, not that of the
    // projection.
    expect_error(17, "G_VECNOR");
    EXPECT_EQ(N_curprj(curve.get(), PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{0, 0, 1}},
                       3, &out, stack.get()),
              1);
    expect_error(13, "N_CURPRJ");
    // A control point level with the eye (b = 0), or behind it: error 11,
    // and an in-place curve keeps every control point.
    const std::vector<ControlPoint> before = curve.points();
    // The third control point has z = 2, so it is level with the first eye and behind the second.
    // The two before it lie in front of both eyes, so the equalities below would expose a partly
    // projected curve.
    for (double eye_z : {2.0, 1.0}) {
        const PlaneProjection proj{Point{0, 0, -5}, Point{0, 0, 1}, Point{0, 0, eye_z}};
        EXPECT_EQ(N_curprj(curve.get(), proj, 2, curve.get(), stack.get()), 1);
        expect_error(11, "N_CURPRJ");
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(curve.points()[i].wx, before[i].wx);
            EXPECT_EQ(curve.points()[i].w, before[i].w);
        }
    }
    Curve small = kwelem::empty_curve();
    // Both capacities fall short of the 5 and 9 that are needed.
    ASSERT_EQ(U_getcur(&small, 3, 3, 7, stack.get()), 0);
    EXPECT_EQ(N_curprj(curve.get(), PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{0, 0, 1}},
                       1, &small, stack.get()),
              1);
    expect_error(9, "N_CURPRJ");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Curve result = kwelem::empty_curve();
        // The eye at z = 9 is above all control points, whose z is at most 3, so the projection
        // itself is valid and only the allocation can fail.
        return N_curprj(curve.get(), PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{0, 0, 9}},
                        2, &result, s) == 1;
    });
}

TEST(CurveTransform, RerangingTheKnots) {
    auto original = rational_cubic();
    auto same = rational_cubic();
    // Mapping [1, 4] onto itself must return each knot bit for bit, with no rounding drift in the
    // interior knots.
    N_curkts(same.get(), 1.0, 4.0);
    for (size_t e = 0; e < original.knot_values().size(); ++e)
        EXPECT_EQ(same.knot_values()[e], original.knot_values()[e]);
    auto mapped = rational_cubic();
    // The range grows from 3 to 6, so u goes to -2 + 2 (u - 1), and the interior knot 1.7 lands at
    // about -0.6. The end knots are compared exactly, as they must equal the requested values.
    N_curkts(mapped.get(), -2.0, 4.0);
    EXPECT_EQ(mapped.knot_values().front(), -2.0);
    EXPECT_EQ(mapped.knot_values().back(), 4.0);
    // Control points stay as they are, so the curve keeps its shape and each point is found at the
    // mapped parameter.
    for (double u : samples(original.get(), 20))
        expect_point_near(point_at(mapped.get(), -2.0 + 2.0 * (u - 1.0)),
                          point_at(original.get(), u), 1e-12);
}

}  // namespace
