// Transformation matrices: rotations keep distances and angles and fix
// their axis, the axis rotation takes V onto the chosen axis, a frame to
// frame transform maps the frame exactly, the four-point affine map is
// recovered from its images; the planar point-array transforms and the
// mirror image of control points; failures, allocation failures included.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::add;
using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::norm3;
using kwtest::scale;
using kwtest::sub;

// Markers held in the wz and w fields of a control point that has no z coordinate or no weight.
// The mirror test passes them in and, for a point that stays planar, expects exactly the same
// values back.
constexpr double MW = KW_ABSENT_W;
constexpr double MZ = KW_ABSENT_Z;

// Fixture for the matrix and point-array tests. The base SetUp runs first, then T is initialised,
// so that a builder gets a matrix in a defined state. Tests that build several matrices declare
// and initialise a local one for each call.
class Transforms : public kwtest::GeometryTest {
protected:
    void SetUp() override {
        kwtest::GeometryTest::SetUp();
        M_inirma(&T);
    }
    RealMatrix T;
};

// T applied to (x, y, z, 1), written out here rather than taken from the
// library.
Point apply(const RealMatrix &T, const Point &p) {
    double r[4];
    // Row 3 yields the homogeneous divisor r[3]. It is 1 for a matrix whose last row is (0, 0, 0,
    // 1), and the division keeps the helper right for other divisors that are not zero.
    for (int i = 0; i < 4; ++i)
        r[i] = T.rows[i][0] * p.x + T.rows[i][1] * p.y + T.rows[i][2] * p.z + T.rows[i][3];
    return Point{r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

// Both sizes are highest indices, so 3 and 3 mean a 4 x 4 matrix. The size checks are fatal to
// this helper, so entries of a matrix of another size are not read. A tolerance of 0 asks for
// exact entries.
void expect_matrix(const RealMatrix &T, const double (&want)[4][4], double tol) {
    ASSERT_EQ(T.n, 3);
    ASSERT_EQ(T.m, 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(T.rows[i][j], want[i][j], tol) << i << " " << j;
}

const double kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The 3x3 block is a rotation: orthonormal rows, determinant +1; row 3 is
// (0, 0, 0, 1).
void expect_rotation(const RealMatrix &T, double tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The dot product of rows i and j: the squared length of a row when i equals j,
            // otherwise the test that two rows are perpendicular.
            double d = 0;
            for (int k = 0; k < 3; ++k) d += T.rows[i][k] * T.rows[j][k];
            EXPECT_NEAR(d, i == j ? 1 : 0, tol);
        }
    const Point r0{T.rows[0][0], T.rows[0][1], T.rows[0][2]};
    const Point r1{T.rows[1][0], T.rows[1][1], T.rows[1][2]};
    const Point r2{T.rows[2][0], T.rows[2][1], T.rows[2][2]};
    // A reflection has orthonormal rows too, but its determinant is -1. The triple product of the
    // rows is the determinant and rules that out.
    EXPECT_NEAR(dot3(cross3(r0, r1), r2), 1, tol);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(T.rows[3][j], j == 3 ? 1 : 0);
}

TEST_F(Transforms, Translation) {
    ASSERT_EQ(G_tratrl(Point{1, 2, 3}, Point{4, 6, 8}, &T, &stack), 0);
    // The last column is the target minus the start: 4 - 1 = 3, 6 - 2 = 4, 8 - 3 = 5. These small
    // integers are exact in a double, hence the tolerance 0 below.
    const double want[4][4] = {{1, 0, 0, 3}, {0, 1, 0, 4}, {0, 0, 1, 5}, {0, 0, 0, 1}};
    expect_matrix(T, want, 0);
}

TEST_F(Transforms, RotationAboutAnAxis) {
    // The direction is 5 long, so a correct result also shows that the length of the axis vector
    // does not enter the rotation.
    ASSERT_EQ(G_tragnr(Point{0, 0, 0}, Point{0, 0, 5}, 90, &T, &stack), 0);
    expect_point_near(apply(T, Point{1, 0, 0}), Point{0, 1, 0}, 1e-15);

    kwtest::Random rnd(91);
    for (int trial = 0; trial < 20; ++trial) {
        const Point Q = rnd.point(-3, 3), D = rnd.point(-2, 2);
        // The range goes past a full turn both ways, so negative angles and angles beyond 360
        // degrees can be drawn.
        const double angle = rnd.uniform(-400, 400);
        RealMatrix R;
        M_inirma(&R);
        ASSERT_EQ(G_tragnr(Q, D, angle, &R, &stack), 0);
        expect_rotation(R, 1e-13);
        // Points of the axis stay where they are.
        expect_point_near(apply(R, add(Q, scale(1.7, D))), add(Q, scale(1.7, D)), 1e-12);
        // Distances and angles are kept.
        const Point a = rnd.point(-3, 3), b = rnd.point(-3, 3), c = rnd.point(-3, 3);
        const Point Ra = apply(R, a), Rb = apply(R, b), Rc = apply(R, c);
        EXPECT_NEAR(dist3(Ra, Rb), dist3(a, b), 1e-12);
        // The dot product of the edges from a to b and from a to c, together with the kept
        // distances, fixes the angle at a. The products reach about 100 for these points, hence
        // the looser tolerance.
        EXPECT_NEAR(dot3(sub(Rb, Ra), sub(Rc, Ra)), dot3(sub(b, a), sub(c, a)), 1e-11);
        // A vector across the axis turns by the angle, right-handed about D.
        const Point Du = scale(1 / norm3(D), D);
        // The cross product with Du is perpendicular to the axis whatever the random direction is.
        // It is scaled to length 1 so that the products below are a plain cosine and sine.
        Point w = cross3(Du, rnd.direction());
        w = scale(1 / norm3(w), w);
        // Q lies on the axis and stays fixed, so subtracting it leaves just the turned vector.
        const Point Rw = sub(apply(R, add(Q, w)), Q);
        const double theta = angle * 3.141592653589793 / 180;
        // The cosine alone is the same for an angle and its negative. The sine, measured along Du,
        // carries the sign and so the sense of the turn.
        EXPECT_NEAR(dot3(Rw, w), std::cos(theta), 1e-12);
        EXPECT_NEAR(dot3(cross3(w, Rw), Du), std::sin(theta), 1e-12);
    }
}

TEST_F(Transforms, RotationFailures) {
    // A zero direction defines no axis. The error is recorded under the vector routine G_VECNIP,
    // not under the builder that was called.
    EXPECT_EQ(G_tragnr(Point{1, 1, 1}, Point{0, 0, 0}, 30, &T, &stack), 1);
    expect_error(17, "G_VECNIP");
    // A prepared matrix smaller than 4 x 4 is refused under the builder.
    RealMatrix small;
    M_inirma(&small);
    // The sizes are highest indices, so 2 and 2 prepare a 3 x 3 matrix. The error of the first
    // case is then cleared, so the last check sees what the second call records.
    ASSERT_EQ(M_getrma(&small, 2, 2, KW_MATRIX_FULL, 2, &stack), 0);
    E_clrerr();
    EXPECT_EQ(G_tragnr(Point{0, 0, 0}, Point{0, 0, 1}, 30, &small, &stack), 1);
    expect_error(9, "G_TRAGNR");
}

TEST_F(Transforms, RotationOntoAnAxis) {
    // The length of (1, 2, 3): 1 + 4 + 9 = 14. A rotation keeps it, so the image has this single
    // nonzero coordinate.
    const double len = std::sqrt(14.0);
    const struct {
        short axis;
        Point want;
    } cases[] = {{3, {0, 0, len}}, {2, {0, len, 0}}, {1, {len, 0, 0}}};
    for (const auto &c : cases) {
        RealMatrix R;
        M_inirma(&R);
        ASSERT_EQ(G_traxyz(Point{1, 2, 3}, c.axis, &R, &stack), 0);
        expect_rotation(R, 1e-13);
        expect_point_near(apply(R, Point{1, 2, 3}), c.want, 1e-13);
    }
    // Along z already: the identity.
    ASSERT_EQ(G_traxyz(Point{0, 0, 2}, 3, &T, &stack), 0);
    expect_matrix(T, kIdentity, 1e-15);

    kwtest::Random rnd(92);
    for (int trial = 0; trial < 20; ++trial) {
        const Point V = rnd.point(-3, 3);
        // Cycles through the axes 1, 2 and 3 as the trials go on.
        const short axis = short(1 + trial % 3);
        RealMatrix R;
        M_inirma(&R);
        ASSERT_EQ(G_traxyz(V, axis, &R, &stack), 0);
        expect_rotation(R, 1e-13);
        const Point image = apply(R, V);
        // The chosen coordinate holds the full length with a plus sign: V must land on the
        // positive half of the axis, not just on its line.
        const double want[3] = {axis == 1 ? norm3(V) : 0, axis == 2 ? norm3(V) : 0,
                                axis == 3 ? norm3(V) : 0};
        expect_point_near(image, Point{want[0], want[1], want[2]}, 1e-12);
    }
}

TEST_F(Transforms, RotationOntoAnAxisFailures) {
    // The two values just outside the valid axis numbers 1 to 3.
    for (short axis : {short(0), short(4)}) {
        E_clrerr();
        EXPECT_EQ(G_traxyz(Point{1, 2, 3}, axis, &T, &stack), 1);
        expect_error(13, "G_TRAXYZ");
    }
    E_clrerr();
    EXPECT_EQ(G_traxyz(Point{0, 0, 0}, 3, &T, &stack), 1);
    expect_error(17, "G_VECANG");
    // The lambda returns whether the builder reported failure, and starts from a newly initialised
    // matrix on each run so that nothing carries over from the run before.
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        RealMatrix R;
        M_inirma(&R);
        return G_traxyz(Point{1, 2, 3}, 2, &R, s) == 1;
    });
}

// A random right-handed orthonormal frame.
void frame(kwtest::Random &rnd, Point &X, Point &Y, Point &Z) {
    X = rnd.direction();
    // The cross product of two unit vectors is as long as the sine of their angle, so Y has to be
    // scaled. Z needs no scaling, because X and Y are then perpendicular unit vectors.
    Y = cross3(X, rnd.direction());
    Y = scale(1 / norm3(Y), Y);
    Z = cross3(X, Y);
}

TEST_F(Transforms, FrameToFrameMapsTheFrameExactly) {
    const Point O{1, 2, 3}, X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    ASSERT_EQ(G_traort(O, X, Y, Z, O, X, Y, Z, &T, &stack), 0);
    expect_matrix(T, kIdentity, 1e-15);
    RealMatrix M;
    M_inirma(&M);
    ASSERT_EQ(G_traort(O, X, Y, Z, Point{4, 4, 4}, X, Y, Z, &M, &stack), 0);
    // With equal axes the map is a pure shift by the difference of the origins: 4 - 1 = 3, 4 - 2 =
    // 2, 4 - 3 = 1.
    const double moved[4][4] = {{1, 0, 0, 3}, {0, 1, 0, 2}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    expect_matrix(M, moved, 1e-15);

    kwtest::Random rnd(93);
    for (int trial = 0; trial < 20; ++trial) {
        Point X1, Y1, Z1, X2, Y2, Z2;
        frame(rnd, X1, Y1, Z1);
        frame(rnd, X2, Y2, Z2);
        const Point O1 = rnd.point(-5, 5), O2 = rnd.point(-5, 5);
        RealMatrix R;
        M_inirma(&R);
        ASSERT_EQ(G_traort(O1, X1, Y1, Z1, O2, X2, Y2, Z2, &R, &stack), 0);
        expect_point_near(apply(R, O1), O2, 1e-13);
        expect_point_near(apply(R, add(O1, X1)), add(O2, X2), 1e-13);
        expect_point_near(apply(R, add(O1, Y1)), add(O2, Y2), 1e-13);
        expect_point_near(apply(R, add(O1, Z1)), add(O2, Z2), 1e-13);
        const double a = rnd.uniform(-2, 2), b = rnd.uniform(-2, 2), g = rnd.uniform(-2, 2);
        // A point with the coordinates a, b, g in the first frame must get the same coordinates in
        // the second. This checks the map away from the origin and the axis tips.
        const Point from = add(O1, add(scale(a, X1), add(scale(b, Y1), scale(g, Z1))));
        const Point to = add(O2, add(scale(a, X2), add(scale(b, Y2), scale(g, Z2))));
        expect_point_near(apply(R, from), to, 1e-12);
    }
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        RealMatrix R;
        M_inirma(&R);
        // Y, Z, X is a cyclic exchange of the axes and so still a right-handed frame; the input is
        // valid and a failure comes from the allocation.
        return G_traort(O, X, Y, Z, O, Y, Z, X, &R, s) == 1;
    });
}

TEST_F(Transforms, AffineMapOfFourPointPairs) {
    const Point P[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_EQ(G_tra3da(P[0], P[1], P[2], P[3], P[0], P[1], P[2], P[3], &T, &stack), 0);
    expect_matrix(T, kIdentity, 1e-14);

    // A known affine map is recovered from the images of four points.
    kwtest::Random rnd(94);
    // The upper three rows hold 12 random numbers and the last row is (0, 0, 0, 1). Four point
    // pairs with three coordinates each give the 12 equations that determine them.
    double A[4][4] = {{0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) A[i][j] = rnd.uniform(-2, 2);
    A[3][3] = 1;
    Point src[4], dst[4];
    for (int k = 0; k < 4; ++k) {
        src[k] = rnd.point(-3, 3);
        const Point &s = src[k];
        dst[k] = Point{A[0][0] * s.x + A[0][1] * s.y + A[0][2] * s.z + A[0][3],
                       A[1][0] * s.x + A[1][1] * s.y + A[1][2] * s.z + A[1][3],
                       A[2][0] * s.x + A[2][1] * s.y + A[2][2] * s.z + A[2][3]};
    }
    RealMatrix R;
    M_inirma(&R);
    ASSERT_EQ(G_tra3da(src[0], src[1], src[2], src[3], dst[0], dst[1], dst[2], dst[3], &R, &stack),
              0);
    // The tolerance is wider than for the identity, since solving for the map magnifies rounding
    // when the random source points lie close to one plane.
    expect_matrix(R, A, 1e-11);
}

TEST_F(Transforms, AffineMapOfCoplanarPointsFails) {
    // All four points have z = 0, which makes the system for the map singular. The LU
    // decomposition detects it, and the error carries its name.
    const Point P[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_EQ(G_tra3da(P[0], P[1], P[2], P[3], P[0], P[1], P[2], P[3], &T, &stack), 1);
    expect_error(11, "M_LUDPIV");
    const Point Q[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        RealMatrix R;
        M_inirma(&R);
        return G_tra3da(Q[0], Q[1], Q[2], Q[3], Q[1], Q[2], Q[3], Q[0], &R, s) == 1;
    });
}

TEST_F(Transforms, PlanarMotion) {
    ASSERT_EQ(G_travec(Point{1, 2, 3}, Point{1, 0, 0}, Point{1, 2, 3}, Point{1, 0, 0}, &T, &stack),
              0);
    // The third row is all zeros, so the map drops z: every image lies in the plane z = 0, even
    // though both given points have z = 3.
    const double flat[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    expect_matrix(T, flat, 0);
    // Unit U and V: A goes to B, the direction U to the direction V.
    kwtest::Random rnd(95);
    for (int trial = 0; trial < 10; ++trial) {
        const double a = rnd.uniform(0, 6.28), b = rnd.uniform(0, 6.28);
        const Point U{std::cos(a), std::sin(a), 0}, V{std::cos(b), std::sin(b), 0};
        const Point A = rnd.point(-2, 2), B = rnd.point(-2, 2);
        RealMatrix R;
        M_inirma(&R);
        ASSERT_EQ(G_travec(A, U, B, V, &R, &stack), 0);
        expect_point_near(apply(R, A), Point{B.x, B.y, 0}, 1e-13);
        // The difference of two images cancels the translation and leaves the image of the
        // direction U alone.
        const Point moved = sub(apply(R, add(A, U)), apply(R, A));
        expect_point_near(moved, V, 1e-13);
    }
}

TEST_F(Transforms, PlanarPointArrays) {
    Point in[3] = {{2, 1, 5}, {1, 1, -1}, {0, 3, 2}}, out[3];
    // The second argument is the highest index, so 0 transforms one point. (2, 1) lies (1, 0) from
    // the centre (1, 1); a quarter turn makes that (0, 1) and gives (1, 2).
    G_traro2(in, 0, 90, Point{1, 1, 0}, out);
    expect_point_near(out[0], Point{1, 2, 0}, 1e-15);
    // Rotation keeps distances from the centre; z becomes 0.
    G_traro2(in, 2, 33, Point{-1, 0.5, 7}, out);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::hypot(out[i].x + 1, out[i].y - 0.5),
                    std::hypot(in[i].x + 1, in[i].y - 0.5), 1e-14);
        EXPECT_EQ(out[i].z, 0);
    }
    // Each offset from the centre (1, 1) is scaled by 2 in x and -3 in y: (2, 1) gives (1 + 2, 1 +
    // 0), and (0, 3) gives (1 - 2, 1 - 6). The z factor 9 has no effect.
    G_trasc2(in, 2, Point{1, 1, 0}, Point{2, -3, 9}, out);
    expect_point_near(out[0], Point{3, 1, 0}, 0);
    expect_point_near(out[2], Point{-1, -5, 0}, 0);
    // Both sums use the old coordinates: (2, 1) gives x = 2 + 0.5 * 1 = 2.5 and y = 1 + 2 * 2 = 5.
    // Taking the new x for y would give 6.
    G_trash2(in, 2, Point{0.5, 2, 0}, out);
    expect_point_near(out[0], Point{2.5, 5, 0}, 0);
    expect_point_near(out[2], Point{1.5, 3, 0}, 0);
    G_tratr2(in, 2, Point{1, -1, 4}, out);
    expect_point_near(out[1], Point{2, 0, 0}, 0);
    // In place.
    Point same[2] = {{2, 1, 5}, {0, 3, 2}};
    G_traro2(same, 1, 90, Point{1, 1, 0}, same);
    expect_point_near(same[0], Point{1, 2, 0}, 1e-15);
    G_trash2(same, 1, Point{1, 0, 0}, same);  // (1, 2) -> (3, 2)
    expect_point_near(same[0], Point{3, 2, 0}, 1e-15);
    G_tratr2(same, 1, Point{-3, -2, 0}, same);
    expect_point_near(same[0], Point{0, 0, 0}, 1e-15);
}

TEST_F(Transforms, MirrorImagesOfControlPoints) {
    Plane x0, z0, tilted;
    // The planes x = 0 and z = 0, and one through (0, 0, 1) tilted equally to the three axes. Two
    // of the normals are not of unit length, so the mirror has to normalise them.
    G_makpln(&x0, Point{0, 5, 5}, Point{3, 0, 0});
    G_makpln(&z0, Point{0, 0, 0}, Point{0, 0, 1});
    G_makpln(&tilted, Point{0, 0, 1}, Point{1, 1, 1});
    ControlPoint out;
    // A planar point in a mirror perpendicular to the xy plane stays planar.
    ASSERT_EQ(G_reflcp(ControlPoint{1, 2, MZ, MW}, x0, &out), 0);
    EXPECT_EQ(out.wx, -1);
    EXPECT_EQ(out.wy, 2);
    EXPECT_EQ(out.wz, MZ);
    EXPECT_EQ(out.w, MW);
    // Any other mirror makes it 3-D.
    ASSERT_EQ(G_reflcp(ControlPoint{1, 2, MZ, MW}, z0, &out), 0);
    EXPECT_EQ(out.wx, 1);
    EXPECT_EQ(out.wy, 2);
    EXPECT_EQ(out.wz, 0);
    // A rational point is mirrored in Euclidean space and keeps its weight:
    // (1, 2, 3) -> (-1, 2, 3).
    ASSERT_EQ(G_reflcp(ControlPoint{2, 4, 6, 2}, x0, &out), 0);
    EXPECT_EQ(out.wx, -2);
    EXPECT_EQ(out.wy, 4);
    EXPECT_EQ(out.wz, 6);
    EXPECT_EQ(out.w, 2);
    // The mirror image is as far behind the plane as the point is before it.
    const Point E{3, -1, 2};
    ASSERT_EQ(G_reflcp(ControlPoint{E.x, E.y, E.z, MW}, tilted, &out), 0);
    const Point R{out.wx, out.wy, out.wz};
    const Point n{1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    // E is sqrt(3) in front of the plane, since (3, -1, 1) dot n is 3 / sqrt(3). Its image (1, -3,
    // 0) has the distance -sqrt(3).
    EXPECT_NEAR(dot3(sub(R, Point{0, 0, 1}), n), -dot3(sub(E, Point{0, 0, 1}), n), 1e-14);
    // A zero cross product means that R - E runs along the normal. With the opposite distance this
    // leaves one possible image.
    EXPECT_NEAR(norm3(cross3(sub(R, E), n)), 0, 1e-14);

    Plane none;
    // The zero normal comes to light when the mirror call tries to normalise it. The output point
    // must then keep its old contents.
    G_makpln(&none, Point{0, 0, 0}, Point{0, 0, 0});
    ControlPoint keep{7, 7, 7, 7};
    EXPECT_EQ(G_reflcp(ControlPoint{1, 2, 3, MW}, none, &keep), 1);
    expect_error(17, "G_VECNOR");
    EXPECT_EQ(keep.wx, 7);
}

TEST_F(Transforms, BuildersReportAllocationFailures) {
    // The second callback checks the name left in NERR: a failed allocation is reported under
    // S_GETR2D and not under the builder.
    kwtest::for_each_heap_failure(
        [](AllocationStack *s) {
            RealMatrix R;
            M_inirma(&R);
            return G_tratrl(Point{0, 0, 0}, Point{1, 1, 1}, &R, s) == 1;
        },
        [](long) { EXPECT_STREQ(NERR.name, "S_GETR2D"); });
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        RealMatrix R;
        M_inirma(&R);
        return G_travec(Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 0, 0}, Point{0, 1, 0}, &R, s) == 1;
    });
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        RealMatrix R;
        M_inirma(&R);
        return G_tragnr(Point{0, 0, 0}, Point{1, 0, 0}, 10, &R, s) == 1;
    });
}

}  // namespace
