// Shape recognition of surfaces built exactly: plane, cylinder, cone,
// sphere, torus, extrusion and ruled surface with their kinds and data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "queries/surface_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Checks that N_surtyp names the shape of a surface and returns the measurements that belong to
// it. recognise hands the routine the address of each Shape member, so one object carries status,
// kind, direction and data back to the test. P and D start uninitialised and their meaning depends
// on the kind, so tests assert status 0 before reading them. Result curves in A and B are
// evaluated with on while the fixture's stack is still open.
struct Shape {
    short status = -1;
    Curve *A = nullptr;
    Curve *B = nullptr;
    Point P[6];
    double D[5];
    short kind = -1;
    short direction = -1;
};

Shape recognise(Surface *s, double tol, AllocationStack *stack) {
    Shape r;
    r.status = N_surtyp(s, tol, &r.A, &r.B, &r.P[0], &r.P[1], &r.P[2], &r.P[3], &r.P[4], &r.P[5],
                        &r.D[0], &r.D[1], &r.D[2], &r.D[3], &r.D[4], &r.kind, &r.direction, stack);
    return r;
}

class SurfaceShape : public ::testing::Test {
protected:
    void SetUp() override { N_inurbs(&stack); }
    // Runs after the whole test body, so curves taken from the stack stay readable by the checks
    // in that body.
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack;
};

// The point of a result curve at t.
Point on(Curve *c, double t) {
    // Starts at the origin so that a failed evaluation still returns a defined point. The check is
    // EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, t, 1, &P), 0);
    return P;
}

TEST_F(SurfaceShape, PlaneQuadrilateral) {
    TestSurface flat = tilted_plane();
    Shape r = recognise(flat.get(), 1e-6, &stack);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.direction, 12);
    expect_point_near(r.P[0], pt(0, 0, 0), 0.0);
    expect_point_near(r.P[1], pt(3, 0, 0.3), 1e-15);
    expect_point_near(r.P[2], pt(3, 3, 0.9), 1e-15);
    expect_point_near(r.P[3], pt(0, 3, 0.6), 1e-15);
    EXPECT_EQ(r.A, nullptr);
    // An edge bowed inside the plane is no longer a quadrilateral.
    TestSurface bowed = tilted_plane();
    // The corners show the plane z = 0.1x + 0.2y: (3, 3) gives 0.9. Moving y by -0.5 therefore
    // needs z to move by -0.1, which keeps the control point in the plane and bends only the edge.
    ControlPoint &Q = bowed.rows()[1][0];
    Q.wy -= 0.5;
    Q.wz -= 0.1;
    Shape b = recognise(bowed.get(), 1e-6, &stack);
    ASSERT_EQ(b.status, 0);
    EXPECT_NE(b.kind, 3);
}

TEST_F(SurfaceShape, ToleranceThatIsNotANumberIsRefused) {
    TestSurface bumpy = saddle();
    // Every ordered comparison with NaN is false, so a test such as tol < 0 would let it through;
    // the refusal has to cover this value explicitly.
    Shape r = recognise(bumpy.get(), std::numeric_limits<double>::quiet_NaN(), &stack);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_SURTYP");
}

TEST_F(SurfaceShape, CylinderAndConeFrustum) {
    const double r = 1.5, h = 2.0;
    TestSurface cyl = cylinder(r, h);
    Shape c = recognise(cyl.get(), 1e-6, &stack);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.kind, 6);
    EXPECT_EQ(c.direction, 2);
    EXPECT_NEAR(c.D[0], r, 1e-12);
    EXPECT_NEAR(c.D[1], r, 1e-12);
    EXPECT_NEAR(c.D[3], 360.0, 1e-9);
    EXPECT_NEAR(c.D[4], h, 1e-12);
    // The axis is z; the generatrix is the exact line up the side.
    EXPECT_NEAR(std::fabs(c.P[1].z) / norm(c.P[1]), 1.0, 1e-12);
    EXPECT_NEAR(norm(c.P[0]), 0.0, 1e-12);
    ASSERT_NE(c.A, nullptr);
    EXPECT_EQ(c.A->p, 1);
    expect_point_near(on(c.A, 0.0), pt(r, 0, 0), 1e-12);
    expect_point_near(on(c.A, 1.0), pt(r, 0, h), 1e-12);

    TestSurface frustum = cone(1.0, 2.0, 3.0);
    Shape k = recognise(frustum.get(), 1e-6, &stack);
    ASSERT_EQ(k.status, 0);
    EXPECT_EQ(k.kind, 7);
    EXPECT_NEAR(k.D[0], 1.0, 1e-12);
    EXPECT_NEAR(k.D[1], 2.0, 1e-12);
    // P5 points from the axis to the wider end, P3 = P6 along P2 x P5.
    expect_point_near(k.P[4], pt(1, 0, 0), 1e-12);
    // P2, P3, P5 and P6 in the note above are P[1], P[2], P[4] and P[5] here. With the axis along
    // z and P[4] = (1, 0, 0) the cross product lies along y, and the absolute value accepts either
    // sense of the axis.
    expect_point_near(k.P[2], k.P[5], 0.0);
    EXPECT_NEAR(std::fabs(k.P[2].y), 1.0, 1e-12);
}

TEST_F(SurfaceShape, SphereAndTorus) {
    TestSurface ball = sphere(1.2);
    Shape s = recognise(ball.get(), 1e-6, &stack);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.kind, 4);
    EXPECT_EQ(s.direction, 1);
    EXPECT_NEAR(s.D[0], 1.2, 1e-12);
    // A sphere is a half circle turned fully about an axis through its own centre, hence offset 0
    // and angles 180 and 360. The torus below has offset 3 and a full generating circle, so D[2]
    // is 360 there.
    EXPECT_NEAR(s.D[1], 0.0, 1e-12);
    EXPECT_NEAR(s.D[2], 180.0, 1e-9);
    EXPECT_NEAR(s.D[3], 360.0, 1e-9);
    expect_point_near(s.P[3], pt(0, 0, 0), 1e-12);  // the generatrix's centre

    TestSurface ring = torus(3.0, 1.0);
    Shape t = recognise(ring.get(), 1e-6, &stack);
    ASSERT_EQ(t.status, 0);
    EXPECT_EQ(t.kind, 5);
    EXPECT_NEAR(t.D[0], 1.0, 1e-12);
    EXPECT_NEAR(t.D[1], 3.0, 1e-12);
    EXPECT_NEAR(t.D[2], 360.0, 1e-9);
    expect_point_near(t.P[3], pt(3, 0, 0), 1e-12);
}

TEST_F(SurfaceShape, ParallelsAlongVAreFoundByTheSecondRevolutionTest) {
    TestSurface cyl = cylinder(1.0, 2.0);
    // Exchanging the parameters leaves the geometry alone, so the kinds stay 6 and 4 while the
    // directions flip against the tests above: 2 becomes 1 for the cylinder and 1 becomes 2 for
    // the sphere.
    ASSERT_EQ(U_swapuv(cyl.get(), &stack), 0);
    Shape c = recognise(cyl.get(), 1e-6, &stack);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.kind, 6);
    EXPECT_EQ(c.direction, 1);
    TestSurface ball = sphere(1.0);
    ASSERT_EQ(U_swapuv(ball.get(), &stack), 0);
    Shape s = recognise(ball.get(), 1e-6, &stack);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.kind, 4);
    EXPECT_EQ(s.direction, 2);
}

TEST_F(SurfaceShape, ExtrusionRuledAndFreeForm) {
    TestSurface swept = extrusion();
    Shape e = recognise(swept.get(), 1e-6, &stack);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(e.kind, 10);
    EXPECT_EQ(e.direction, 2);
    // P[0] is the full sweep vector and not a unit direction; D[0] is its length, the square root
    // of 4.25 or about 2.06. One profile curve plus this vector fixes the surface, so B stays
    // null.
    expect_point_near(e.P[0], pt(0.3, 0.4, 2.0), 1e-12);
    EXPECT_NEAR(e.D[0], std::sqrt(0.09 + 0.16 + 4.0), 1e-12);
    ASSERT_NE(e.A, nullptr);
    expect_point_near(on(e.A, 1.0), pt(1, 0, 0.5), 1e-12);
    EXPECT_EQ(e.B, nullptr);

    // The saddle is ruled by lines along u between its boundaries u = 0
    // and u = 1, which are no translates of one another.
    TestSurface twisted = saddle();
    Shape r = recognise(twisted.get(), 1e-6, &stack);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, 9);
    EXPECT_EQ(r.direction, 1);
    ASSERT_NE(r.A, nullptr);
    ASSERT_NE(r.B, nullptr);
    expect_point_near(on(r.A, 1.0), pt(0, 1, 0), 1e-14);
    expect_point_near(on(r.B, 1.0), pt(1, 1, 1), 1e-14);

    TestSurface patch = bicubic_patch(5, 5);
    // A patch that fits none of the special shapes is still a success: status 0 with kind 11, not
    // an error.
    Shape f = recognise(patch.get(), 1e-6, &stack);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.kind, 11);
    EXPECT_EQ(f.direction, 12);
}

TEST(SurfaceShapeAllocation, Failures) {
    TestSurface cyl = cylinder(1.0, 1.0);
    // The surface is built once outside the callback, so only allocations made during recognition
    // are made to fail. The callback reports whether the failure reached the caller as a nonzero
    // status.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Shape r = recognise(cyl.get(), 1e-6, stack);
        return r.status != 0;
    });
}

}  // namespace
