// Scaling and translation in place, checked against the points of the
// curve or surface before the change.
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;

// Moves and scales curves, surfaces and coefficient functions in place, and checks that the
// geometry answers as expected. Control points are stored multiplied by their weight, so the tests
// look at stored values as well as at evaluated points. The calls overwrite their operand, so a
// test that needs the old state copies control points or evaluates the shape before calling. An
// absent z or weight holds a marker value, which has to come through a move or a scaling
// unchanged.
TEST(Translation, RationalCurveMovesByExactlyT) {
    TestCurve C(
        {weighted_point(0, 0, 0, 2), weighted_point(1, 2, 1, 2), weighted_point(3, 1, 0, 2)}, 2,
        {0, 0, 0, 1, 1, 1});
    const std::vector<ControlPoint> before = points_of(C.get());
    std::vector<Point> points;
    for (double u : params()) points.push_back(point_at(C.get(), u));
    ASSERT_EQ(N_symcpc(C.get(), Point{1, 0, 0}, 1), 0);
    // The weights are all 2, so moving x by 1 adds 2 * 1 = 2 to the stored wx and leaves w alone.
    for (long i = 0; i <= 2; ++i) {
        EXPECT_DOUBLE_EQ(C.get()->pol->Pw[i].wx, before[i].wx + 2.0);
        EXPECT_EQ(C.get()->pol->Pw[i].w, 2.0);
    }
    size_t k = 0;
    for (double u : params()) {
        const Point P = point_at(C.get(), u);
        EXPECT_NEAR(P.x, points[k].x + 1.0, 1e-14);
        EXPECT_NEAR(P.y, points[k].y, 1e-14);
        ++k;
    }
}

TEST(Translation, ThereAndBackAndMarkers) {
    // The z part of 5 matters for the planar curve F: if it were added there, the z marker would
    // be lost.
    const Point T{1, 1, 5};
    TestCurve C = rational_quadratic();
    TestCurve F = planar_quadratic();
    const std::vector<ControlPoint> before = points_of(C.get());
    ASSERT_EQ(N_symcpc(C.get(), T, 1), 0);
    // Operation 2 takes off what operation 1 added. The stored coordinates went up by w * T and
    // came back, so they may differ by rounding; the weights take no part and are compared
    // exactly.
    ASSERT_EQ(N_symcpc(C.get(), T, 2), 0);
    for (long i = 0; i <= C.get()->pol->n; ++i) {
        EXPECT_NEAR(C.get()->pol->Pw[i].wx, before[i].wx, 1e-14);
        EXPECT_NEAR(C.get()->pol->Pw[i].wz, before[i].wz, 1e-14);
        EXPECT_EQ(C.get()->pol->Pw[i].w, before[i].w);
    }
    const std::vector<ControlPoint> flat = points_of(F.get());
    // F has no weights, so T is added to x and y as it stands, not multiplied by anything.
    ASSERT_EQ(N_symcpc(F.get(), T, 1), 0);
    for (long i = 0; i <= F.get()->pol->n; ++i) {
        EXPECT_EQ(F.get()->pol->Pw[i].wx, flat[i].wx + 1);
        EXPECT_EQ(F.get()->pol->Pw[i].wy, flat[i].wy + 1);
        EXPECT_EQ(F.get()->pol->Pw[i].wz, KW_ABSENT_Z);
        EXPECT_EQ(F.get()->pol->Pw[i].w, KW_ABSENT_W);
    }
}

TEST(Translation, SurfaceMovesLikeACurve) {
    kwtest::TestSurface S = kwtest::bicubic_patch(4, 5);
    // A uniform weight of 1.5 keeps the patch's shape but makes it rational, so the x shift of 0.5
    // has to enter the stored wx as 0.75.
    for (auto &row : S.rows())
        for (auto &P : row) P = weighted_point(P.wx, P.wy, P.wz, 1.5);
    const Point T{0.5, -2, 3};
    Point before{0, 0, 0}, after{0, 0, 0};
    ASSERT_EQ(N_surevn(S.get(), 0.3, 0.7, 1, 1, &before), 0);
    ASSERT_EQ(N_symspc(S.get(), T, 1), 0);
    ASSERT_EQ(N_surevn(S.get(), 0.3, 0.7, 1, 1, &after), 0);
    EXPECT_NEAR(after.x, before.x + 0.5, 1e-13);
    EXPECT_NEAR(after.y, before.y - 2, 1e-13);
    EXPECT_NEAR(after.z, before.z + 3, 1e-13);
    ASSERT_EQ(N_symspc(S.get(), T, 2), 0);
    ASSERT_EQ(N_surevn(S.get(), 0.3, 0.7, 1, 1, &after), 0);
    EXPECT_LT(gap(after, before), 1e-13);
}

TEST(Translation, BadOperationChangesNothing) {
    // 0 and 3 lie just outside the two valid operations, 1 and 2.
    for (short op : {short(0), short(3)}) {
        TestCurve C = rational_quadratic();
        const std::vector<ControlPoint> before = points_of(C.get());
        E_clrerr();
        EXPECT_EQ(N_symcpc(C.get(), Point{1, 2, 3}, op), 1);
        expect_error(13, "N_SYMCPC");
        expect_same_points(C.get(), before);
        kwtest::TestSurface S = kwtest::bicubic_patch(3, 3);
        const ControlPoint P = S.rows()[1][2];
        EXPECT_EQ(N_symspc(S.get(), Point{1, 2, 3}, op), 1);
        expect_error(13, "N_SYMSPC");
        EXPECT_EQ(S.rows()[1][2].wx, P.wx);
    }
}

TEST(Scaling, CurvesSurfacesAndFunctions) {
    // N_sympk4 keeps a rational curve's points and doubles its weights.
    TestCurve R = rational_quadratic();
    const std::vector<ControlPoint> rb = points_of(R.get());
    std::vector<Point> points;
    for (double u : params()) points.push_back(point_at(R.get(), u));
    // The weight is scaled along with the coordinates, so x = 2wx / 2w is the old x and the curve
    // stays where it was.
    N_sympk4(2.0, R.get());
    size_t k = 0;
    for (double u : params()) EXPECT_LT(gap(point_at(R.get(), u), points[k++]), 1e-14);
    for (long i = 0; i <= R.get()->pol->n; ++i) EXPECT_EQ(R.get()->pol->Pw[i].w, 2 * rb[i].w);

    // On a non-rational curve N_sympk4 equals N_sympkc; both scale the points.
    TestCurve A = planar_quadratic();
    TestCurve B = planar_quadratic();
    N_sympk4(-1.5, A.get());
    N_sympkc(-1.5, B.get());
    expect_same_points(A.get(), points_of(B.get()));
    // The second control point has x = 1, giving -1.5 * 1. Its z is the marker and must not be
    // multiplied.
    EXPECT_EQ(A.get()->pol->Pw[1].wx, -1.5);
    EXPECT_EQ(A.get()->pol->Pw[1].wz, KW_ABSENT_Z);

    // N_sympkc keeps the weights of a rational curve: the curve scales.
    TestCurve C = rational_quadratic();
    // C is built like R was before its scaling, so the points recorded from R serve as the
    // unscaled reference here.
    N_sympkc(3.0, C.get());
    k = 0;
    for (double u : params()) {
        const Point P = point_at(C.get(), u);
        EXPECT_LT(gap(P, Point{3 * points[k].x, 3 * points[k].y, 3 * points[k].z}), 1e-13);
        ++k;
    }

    kwtest::TestSurface S = kwtest::bicubic_patch(3, 4);
    const ControlPoint P = S.rows()[2][3];
    N_sympks(0.5, S.get());
    EXPECT_EQ(S.rows()[2][3].wx, 0.5 * P.wx);
    EXPECT_EQ(S.rows()[2][3].wz, 0.5 * P.wz);
    EXPECT_EQ(S.rows()[2][3].w, P.w);

    TestFunction f = cubic_function();
    N_sympkf(-2.0, f.get());
    // The fourth coefficient was 2.0, and -2 * 2.0 = -4.
    EXPECT_EQ(f.get()->cvl->f[3], -4.0);
    kwtest::TestSurfaceFunction g({{1, 2}, {3, 4}}, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    N_symksf(2.5, g.get());
    // The first index counts rows in u: f[1][0] was 3 and becomes 7.5, f[0][1] was 2 and becomes
    // 5.
    EXPECT_EQ(g.get()->svl->f[1][0], 7.5);
    EXPECT_EQ(g.get()->svl->f[0][1], 5.0);
}

}  // namespace
