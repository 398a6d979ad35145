// Bilinear, ruled, cylindrical and conical surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// A straight segment of degree 1 and a rational quarter circle of radius 2
// about (0, 0, 1), both over [0, 1].
TestCurve segment() { return TestCurve({plain_point(0, 0, 0), plain_point(2, 0, 0)}, 1, {0, 0, 1, 1}); }
// The middle weight is cos 45, half the sweep, which makes the arc exactly circular: at t = 0.5, x
// = (0.5 + 0.7071) / 0.8536 = 1.4142, which is 2 cos 45.
TestCurve arc() {
    return TestCurve({weighted_point(2, 0, 1, 1), weighted_point(2, 2, 1, std::sqrt(0.5)),
                      weighted_point(0, 2, 1, 1)},
                     2, {0, 0, 0, 1, 1, 1});
}
// A non-rational cubic with an interior knot, 2-D.
TestCurve planar_cubic() {
    // The absent-z marker is what makes the curve 2-D. Constructors that need 3-D points replace
    // it by 0, so a test comparing heights must set z itself.
    const double Z = KW_ABSENT_Z;
    return TestCurve({plain_point(0, 0, Z), plain_point(1, 2, Z), plain_point(2, -1, Z),
                      plain_point(3, 1, Z), plain_point(4, 0, Z)},
                     3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
}

// Fixture for surfaces that are straight in one direction. Flag 1 makes u the straight direction
// and flag 2 makes it v, so most tests run both and swap their indices to match.
class Ruled : public ConstructTest {
protected:
    Surface fresh_surface() {
        Surface s;
        U_inisur(&s);
        return s;
    }
    // The iso-curves at both ends of the linear direction against the
    // original curves (copies taken before the call).
    void expect_rails(Surface *s, short flag, TestCurve &a, TestCurve &b) {
        // Surface and curve are compared at the same t, so the test demands the same
        // parametrisation and not just the same shape. Raising the degree or inserting knots must
        // leave this untouched.
        for (double t : dense(0, 1, 24)) {
            const Point A = flag == 1 ? surface_at(s, 0, t) : surface_at(s, t, 0);
            const Point B = flag == 1 ? surface_at(s, 1, t) : surface_at(s, t, 1);
            expect_point_near(A, curve_at(a.get(), t), 1e-14);
            expect_point_near(B, curve_at(b.get(), t), 1e-14);
        }
        EXPECT_EQ(flag == 1 ? s->p : s->q, 1);
    }
};

TEST_F(Ruled, BilinearPatch) {
    Surface s = fresh_surface();
    // The corners are given in the order (0,0), (1,0), (0,1), (1,1) of (u, v). Only the last is
    // raised, so the centre has height 1 / 4 = 0.25.
    ASSERT_EQ(N_cmsbil(&s, &stack, Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}, Point{1, 1, 1}),
              0);
    expect_point_near(surface_at(&s, 0.5, 0.5), Point{0.5, 0.5, 0.25}, 1e-15);
    expect_point_eq(surface_at(&s, 1, 0), Point{1, 0, 0});
    expect_point_eq(surface_at(&s, 0, 1), Point{0, 1, 0});
    // Without weights in the input the net stays non-rational: the marker is kept and not replaced
    // by 1.
    EXPECT_EQ(s.net->Pw[0][0].w, KW_ABSENT_W);
}

TEST_F(Ruled, InPlaceRuledSurfaceTracesBothCurves) {
    for (short flag : {1, 2}) {
        SCOPED_TRACE(flag);
        // N_cmsrls changes the curves it is given, so a0 and b0 are built separately and serve as
        // the untouched reference.
        TestCurve a = segment(), b = arc(), a0 = segment(), b0 = arc();
        Curve *ca = a.get(), *cb = b.get();
        Surface s = fresh_surface();
        ASSERT_EQ(N_cmsrls(ca, cb, flag, &s, &stack, &stack), 0);
        expect_rails(&s, flag, a0, b0);
        // The caller's curves are now compatible: the segment raised to 2.
        EXPECT_EQ(ca->p, 2);
        EXPECT_EQ(cb->p, 2);
        EXPECT_EQ(knots_of(ca), knots_of(cb));
        EXPECT_EQ(ca->pol->n, cb->pol->n);
        EXPECT_EQ(flag == 1 ? s.net->n : s.net->m, 1);
    }
}

TEST_F(Ruled, RuledSurfaceOnCopiesLeavesTheCurves) {
    for (short flag : {1, 2}) {
        SCOPED_TRACE(flag);
        TestCurve a = segment(), b = arc();
        // The points are copied before the call, since comparing the curves with themselves
        // afterwards would prove nothing.
        const std::vector<ControlPoint> pa = a.points(), pb = b.points();
        Surface s = fresh_surface();
        ASSERT_EQ(N_cmsrul(a.get(), b.get(), flag, &s, &stack), 0);
        for (size_t i = 0; i < pa.size(); ++i) EXPECT_TRUE(same_control_point(a.points()[i], pa[i]));
        for (size_t i = 0; i < pb.size(); ++i) EXPECT_TRUE(same_control_point(b.points()[i], pb[i]));
        EXPECT_EQ(a.get()->p, 1);
        // The degree is 3 here, against 2 from the in-place routine for the same pair of curves.
        EXPECT_EQ(flag == 1 ? s.q : s.p, 3);
        for (long j = 0; j <= (flag == 1 ? s.net->m : s.net->n); ++j) {
            const ControlPoint &A = flag == 1 ? s.net->Pw[0][j] : s.net->Pw[j][0];
            const ControlPoint &B = flag == 1 ? s.net->Pw[1][j] : s.net->Pw[j][1];
            // With equal weights at both ends of a ruling the weight cancels, so the straight
            // direction is run through at uniform speed.
            EXPECT_EQ(A.w, B.w) << j;
        }
        TestCurve a0 = segment(), b0 = arc();
        expect_rails(&s, flag, a0, b0);
    }
    // Two non-rational curves of different degrees and knots.
    TestCurve c = planar_cubic(), d({plain_point(0, 3, 1), plain_point(2, 4, 1), plain_point(4, 3, 1)},
                                    1, {0, 0, 0.7, 1, 1});
    Surface s = fresh_surface();
    // The curves have degrees 3 and 1 and different interior knots, 0.4 and 0.7. The surface takes
    // the higher degree, while the originals keep their five points and degree 1.
    ASSERT_EQ(N_cmsrul(c.get(), d.get(), 2, &s, &stack), 0);
    EXPECT_EQ(s.p, 3);
    EXPECT_EQ(c.get()->pol->n, 4);
    EXPECT_EQ(d.get()->p, 1);
    TestCurve c0 = planar_cubic(), d0({plain_point(0, 3, 1), plain_point(2, 4, 1), plain_point(4, 3, 1)},
                                     1, {0, 0, 0.7, 1, 1});
    for (double t : dense(0, 1, 24)) {
        Point A = curve_at(c0.get(), t);
        // The planar curve has no z of its own, but its rail on the surface lies at z = 0.
        A.z = 0;
        expect_point_near(surface_at(&s, t, 0), A, 1e-14);
        expect_point_near(surface_at(&s, t, 1), curve_at(d0.get(), t), 1e-14);
    }
}

TEST_F(Ruled, GeneralCylinderAndCone) {
    // D has length 5, so distance 2.5 along it is the offset (0, 1.5, 2) expected below. The
    // direction is therefore normalised, and its length does not scale the surface.
    const Point D{0, 3, 4};
    for (short flag : {1, 2}) {
        TestCurve c = planar_cubic(), c0 = planar_cubic();
        Surface s = fresh_surface();
        ASSERT_EQ(N_cmsgcl(c.get(), 2.5, flag, &s, &stack, D), 0);
        EXPECT_EQ(c.points()[0].wz, 0.0);  // now 3-D
        for (double t : dense(0, 1, 12)) {
            Point A = curve_at(c0.get(), t);
            A.z = 0;
            const Point B = flag == 1 ? surface_at(&s, 1, t) : surface_at(&s, t, 1);
            expect_point_near(B, add(A, Point{0, 1.5, 2}), 1e-14);
        }
        const ControlPoint &top = flag == 1 ? s.net->Pw[1][0] : s.net->Pw[0][1];
        EXPECT_EQ(top.w, KW_ABSENT_W);
    }
    TestCurve c = planar_cubic();
    Surface s = fresh_surface();
    // A zero vector has no direction to normalise and is refused with code 17.
    EXPECT_EQ(N_cmsgcl(c.get(), 1, 1, &s, &stack, ZERO), 1);
    EXPECT_EQ(NERR.code, 17);
    for (short flag : {1, 2}) {
        TestCurve b = arc();
        const Point apex{1, 1, 5};
        Surface k = fresh_surface();
        ASSERT_EQ(N_cmsgco(b.get(), flag, &k, &stack, &stack, apex), 0);
        // The second rail is the apex repeated three times, but with the arc's weights 1, 0.7071
        // and 1, so that both rails share one weight function.
        for (long j = 0; j <= 2; ++j) {
            const ControlPoint &A = flag == 1 ? k.net->Pw[1][j] : k.net->Pw[j][1];
            EXPECT_NEAR(A.w, arc().points()[j].w, 1e-15);
            expect_point_near(Point{A.wx / A.w, A.wy / A.w, A.wz / A.w}, apex, 1e-15);
        }
    }
}

TEST_F(Ruled, FlagErrors) {
    // The flags just below and above the accepted 1 and 2. The same mistake gives code 14 from
    // N_cmsrul but 13 from the others, and N_cmsgco reports it under the name N_CMSRLS.
    for (short flag : {0, 3}) {
        SCOPED_TRACE(flag);
        TestCurve a = segment(), b = arc();
        Surface s = fresh_surface();
        E_clrerr();
        EXPECT_EQ(N_cmsrls(a.get(), b.get(), flag, &s, &stack, &stack), 1);
        expect_error(13, "N_CMSRLS");
        E_clrerr();
        EXPECT_EQ(N_cmsgcl(a.get(), 1, flag, &s, &stack, UNITZ), 1);
        expect_error(13, "N_CMSGCL");
        TestCurve c = segment(), d = arc();
        E_clrerr();
        EXPECT_EQ(N_cmsrul(c.get(), d.get(), flag, &s, &stack), 1);
        expect_error(14, "N_CMSRUL");
        E_clrerr();
        EXPECT_EQ(N_cmsgco(c.get(), flag, &s, &stack, &stack, UNITZ), 1);
        expect_error(13, "N_CMSRLS");
    }
}

TEST_F(Ruled, HeapFailures) {
    // Each lambda builds its own curves, because some of these routines modify their input and a
    // repeated run must not start from altered curves.
    const SurfaceCall calls[] = {
        [](AllocationStack *st, Surface *s) { return N_cmsbil(s, st, ZERO, UNITX, UNITY, UNITV); },
        [](AllocationStack *st, Surface *s) {
            TestCurve a = segment(), b = arc();
            return N_cmsrls(a.get(), b.get(), 1, s, st, st);
        },
        [](AllocationStack *st, Surface *s) {
            TestCurve a = segment(), b = arc();
            return N_cmsrul(a.get(), b.get(), 2, s, st);
        },
        [](AllocationStack *st, Surface *s) {
            TestCurve a = planar_cubic(), b = segment();
            return N_cmsrul(a.get(), b.get(), 1, s, st);
        },
        [](AllocationStack *st, Surface *s) {
            TestCurve a = planar_cubic();
            return N_cmsgcl(a.get(), 1, 2, s, st, UNITZ);
        },
        [](AllocationStack *st, Surface *s) {
            TestCurve a = arc();
            return N_cmsgco(a.get(), 1, s, st, st, UNITZ);
        },
    };
    expect_surface_heap_failures(calls);
}

}  // namespace
