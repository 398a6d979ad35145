// Displaced curves and surfaces (N_appfoc, N_appfos), offset surfaces
// (N_apposs) and unit normal fields (N_appsun).

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "construct/construct_checks.h"
#include "construct/derivative_bound_sampling.h"
#include "construct/offset_surface_counts.h"
#include "support/deviation_check.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;
namespace kd = knotwork::detail;

class Displaced : public ConstructTest {
protected:
    Surface empty() {
        Surface s;
        U_inisur(&s);
        return s;
    }
};

// A 3-D cubic on [a, b] with an interior knot at its middle... and more.
TestCurve base_curve(double a = 0.0, double b = 1.0, bool two_d = false) {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= 5; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(ControlPoint{t, std::sin(0.9 * t), two_d ? KW_ABSENT_Z : 0.3 * t,
                                 KW_ABSENT_W});
    }
    return TestCurve(std::move(P), 3, clamped_uniform_knots(5, 3, a, b));
}

// The curve K moved by c e.
TestCurve translated(TestCurve &K, double c, const Point &e) {
    std::vector<ControlPoint> P = K.points();
    for (ControlPoint &q : P) {
        q.wx += c * e.x;
        q.wy += c * e.y;
        if (q.wz != KW_ABSENT_Z) q.wz += c * e.z;
    }
    return TestCurve(std::move(P), K.get()->p, K.knot_values());
}

// A scalar function of degree 1 with the given values on [a, b].
TestFunction linear_function(double f0, double f1, double a = 0.0, double b = 1.0) {
    return TestFunction({f0, f1}, 1, {a, a, b, b});
}

// A constant field e as a degree-1 curve on [a, b].
TestCurve constant_field(const Point &e, double a = 0.0, double b = 1.0) {
    return TestCurve({plain_point(e.x, e.y, e.z), plain_point(e.x, e.y, e.z)}, 1, {a, a, b, b});
}

const Point kE = scale(1.0 / 3.0, Point{1.0, 2.0, -2.0});

TEST_F(Displaced, CurveDisplacements) {
    struct Case {
        double c;
        short p, method;
        double tol;
    } cases[] = {{0.0, 3, 2, 1e-3}, {0.7, 3, 4, 1e-3}, {-0.4, 2, 1, 1e-3}, {0.25, 1, 2, 1e-2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "c " << k.c << " p " << k.p);
        TestCurve K = base_curve();
        TestFunction f = linear_function(k.c, k.c);
        TestCurve D = constant_field(kE);
        TestCurve want = translated(K, k.c, kE);
        Curve out = fresh();
        ASSERT_EQ(N_appfoc(K.get(), f.get(), D.get(), k.p, k.method, k.tol, &out, &stack), 0);
        EXPECT_EQ(out.p, k.p);
        EXPECT_EQ(out.pol->Pw[0].w, KW_ABSENT_W);
        EXPECT_EQ(out.knt->U[0], 0.0);
        EXPECT_EQ(out.knt->U[out.knt->m], 1.0);
        EXPECT_LE(curve_deviation(&out, want.get()), 1.01 * k.tol);
    }
}

TEST_F(Displaced, TwoDimensionalCurveGivesTwoDimensionalResult) {
    TestCurve K = base_curve(0.0, 1.0, true);
    TestFunction f = linear_function(0.0, 0.5);
    TestCurve D = constant_field(Point{0.0, 1.0, 5.0});
    Curve out = fresh();
    ASSERT_EQ(N_appfoc(K.get(), f.get(), D.get(), 3, 2, 1e-3, &out, &stack), 0);
    for (long i = 0; i <= out.pol->n; ++i) EXPECT_EQ(out.pol->Pw[i].wz, KW_ABSENT_Z) << i;
}

TEST_F(Displaced, InputsOnDifferentRangesAreMappedOntoTheCommonRange) {
    // K on [0, 1] with interior knots 1/3, 2/3; f on [0, 2] with an interior
    // knot at 0.5; D on [0, 1].
    TestCurve K = base_curve(0.0, 1.0);
    TestFunction f({0.3, 0.3, 0.3}, 1, {0, 0, 0.5, 2, 2});
    TestCurve D = constant_field(kE);
    TestCurve want = translated(K, 0.3, kE);
    const std::vector<double> before = K.knot_values();
    Curve out = fresh();
    ASSERT_EQ(N_appfoc(K.get(), f.get(), D.get(), 3, 2, 1e-3, &out, &stack), 0);
    // The caller's K and D now run over [0, 2], interior knots kept relative
    // to it; f keeps its knots; nothing is inserted into the callers' records.
    ASSERT_EQ(K.knot_values().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_DOUBLE_EQ(K.knot_values()[i], 2.0 * before[i]);
    EXPECT_EQ(D.knot_values(), (std::vector<double>{0, 0, 2, 2}));
    EXPECT_EQ(f.get()->knt->m, 4);
    EXPECT_EQ(f.get()->knt->U[2], 0.5);
    EXPECT_EQ(out.knt->U[0], 0.0);
    EXPECT_EQ(out.knt->U[out.knt->m], 2.0);
    // want's knots are those of K before: compare by shape, not parameter.
    EXPECT_LE(curve_deviation(&out, want.get()), 1.01e-3);
}

TEST_F(Displaced, PieceCountsThatDisagreeGiveError4) {
    // K has interior knots 0.5 and 1 - 1e-13; f and D have 0.5 only. The
    // knot 1 - 1e-13 is matched to the end knot within the knot tolerance,
    // so nothing is inserted into f and D: 3 pieces of K against 2.
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 5; ++i) P.push_back(plain_point(i, i % 2, 0));
    TestCurve K(std::move(P), 3, {0, 0, 0, 0, 0.5, 1 - 1e-13, 1, 1, 1, 1});
    TestFunction f({0, 0.1, 0.2}, 1, {0, 0, 0.5, 1, 1});
    TestCurve D({plain_point(0, 0, 1), plain_point(0, 1, 1), plain_point(1, 0, 1)}, 1,
                {0, 0, 0.5, 1, 1});
    Curve out = fresh();
    EXPECT_EQ(N_appfoc(K.get(), f.get(), D.get(), 3, 2, 1e-3, &out, &stack), 1);
    expect_error(4, "N_APPFOC");
}

// A bicubic patch on [0, 1]^2 and its translate by c e.
TestSurface patch_moved(double c, const Point &e) {
    TestSurface S = bicubic_patch(4, 4);
    std::vector<std::vector<ControlPoint>> rows = S.rows();
    for (auto &row : rows)
        for (ControlPoint &q : row) {
            q.wx += c * e.x;
            q.wy += c * e.y;
            q.wz += c * e.z;
        }
    return TestSurface(std::move(rows), 3, 3, clamped_uniform_knots(4, 3),
                       clamped_uniform_knots(4, 3));
}

TestSurfaceFunction constant_surface_function(double c) {
    return TestSurfaceFunction({{c, c}, {c, c}}, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

TestSurface constant_surface_field(const Point &e) {
    const ControlPoint E = plain_point(e.x, e.y, e.z);
    return TestSurface({{E, E}, {E, E}}, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

TEST_F(Displaced, SurfaceDisplacements) {
    for (short method : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        TestSurface S = bicubic_patch(4, 4);
        TestSurfaceFunction f = constant_surface_function(0.6);
        TestSurface D = constant_surface_field(kE);
        TestSurface want = patch_moved(0.6, kE);
        Surface out = empty();
        ASSERT_EQ(N_appfos(S.get(), f.get(), D.get(), 3, 3, method, 1e-3, &out, &stack), 0);
        EXPECT_EQ(out.p, 3);
        EXPECT_EQ(out.q, 3);
        EXPECT_EQ(out.uknt->U[0], 0.0);
        EXPECT_EQ(out.vknt->U[out.vknt->m], 1.0);
        EXPECT_LE(surface_deviation(&out, want.get()), 1.01e-3);
    }
}

// A planar parallelogram net of degrees (2, 2): corners O, O + a, O + b,
// O + a + b.
const Point kO{1, -1, 2};
const Point kA{3, 1, 0.5};
const Point kB{-0.5, 2, 1};

TestSurface parallelogram() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 2; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j) {
            const Point P = add(kO, add(scale(i / 2.0, kA), scale(j / 2.0, kB)));
            row.push_back(plain_point(P.x, P.y, P.z));
        }
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 2, 2, clamped_uniform_knots(2, 2, 0.0, 4.0),
                       clamped_uniform_knots(2, 2, 1.0, 2.0));
}

Point euclid_of(const ControlPoint &P) {
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, P.wz / w};
}

TEST_F(Displaced, ShapeToleranceThatIsNotANumberIsRefused) {
    TestSurface plane = parallelogram();
    Surface out = empty();
    EXPECT_EQ(N_apposs(plane.get(), 0.75, 3, 3, 2, std::numeric_limits<double>::quiet_NaN(), 1e-3,
                       &out, &stack),
              1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_APPOSS");
}

TEST_F(Displaced, PlaneOffsetIsTheBilinearPatchOfTheMovedCorners) {
    TestSurface plane = parallelogram();
    const Point n = scale(1.0 / norm3(cross3(kA, kB)), cross3(kA, kB));
    Surface out = empty();
    ASSERT_EQ(N_apposs(plane.get(), 0.75, 3, 3, 2, 1e-6, -1.0, &out, &stack), 0);
    ASSERT_EQ(out.p, 1);
    ASSERT_EQ(out.q, 1);
    ASSERT_EQ(out.net->n, 1);
    ASSERT_EQ(out.net->m, 1);
    for (int k = 0; k <= 3; ++k) {
        EXPECT_EQ(out.uknt->U[k], k < 2 ? 0.0 : 1.0);
        EXPECT_EQ(out.vknt->U[k], k < 2 ? 0.0 : 1.0);
    }
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) {
            const Point corner = add(kO, add(scale(i, kA), scale(j, kB)));
            expect_point_near(euclid_of(out.net->Pw[i][j]), add(corner, scale(0.75, n)), 1e-12);
        }
}

// A surface of revolution about the z axis through the origin, built from
// its generatrix by N_cmsrev (circles along u, generatrix along v); with
// swap the directions are exchanged.
void revolve(TestCurve &generatrix, bool swap, Surface *out, AllocationStack *stack) {
    Curve c;
    U_inicur(&c);
    ASSERT_EQ(U_curcop(generatrix.get(), &c, stack), 0);
    ASSERT_EQ(N_cmsrev(&c, 360.0, KW_CIRCLE_QUADRATIC, out, stack, Point{0, 0, 0},
                       Point{0, 0, 1}),
              0);
    if (swap) {
        ASSERT_EQ(U_swapuv(out, stack), 0);
    }
}

// The arc of radius r in the xz plane about the origin from latitude a to
// latitude b (degrees), as a test curve.
TestCurve meridian(double r, double a, double b, AllocationStack *stack) {
    Curve half;
    U_inicur(&half);
    EXPECT_EQ(N_concir(r, a, b, KW_CIRCLE_QUADRATIC, &half, stack, Point{0, 0, 0},
                       Point{1, 0, 0}, Point{0, 0, 1}),
              0);
    return TestCurve(std::vector<ControlPoint>(half.pol->Pw, half.pol->Pw + half.pol->n + 1),
                     half.p, std::vector<double>(half.knt->U, half.knt->U + half.knt->m + 1));
}

double radial(const Point &P) { return std::hypot(P.x, P.y); }

TEST_F(Displaced, CylinderOffsetRevolvesAnExactLine) {
    // The generatrix x = 2, z in [0, 3]. The generatrix plane normal is
    // axis x radial = z x x = y, and the line moves along y x chord = +x
    // when the generatrix runs along v; for a generatrix along u the
    // normal is reversed and the line moves along -x.
    TestCurve line({plain_point(2, 0, 0), plain_point(2, 0, 3)}, 1, {0, 0, 1, 1});
    struct Case {
        bool swap;
        double radius;
    } cases[] = {{false, 2.5}, {true, 1.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "swap " << c.swap);
        Surface cylinder = empty();
        revolve(line, c.swap, &cylinder, &stack);
        Surface out = empty();
        ASSERT_EQ(N_apposs(&cylinder, 0.5, 3, 3, 2, 1e-6, 1e-3, &out, &stack), 0);
        // Degree 1 along the generatrix, rational quadratic around.
        EXPECT_EQ(c.swap ? out.p : out.q, 1);
        EXPECT_EQ(c.swap ? out.q : out.p, 2);
        EXPECT_NE(out.net->Pw[0][0].w, KW_ABSENT_W);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const Point P = point_on(&out, out.uknt->U[0] + (out.uknt->U[out.uknt->m] -
                                                                  out.uknt->U[0]) * i / 8.0,
                                         out.vknt->U[0] + (out.vknt->U[out.vknt->m] -
                                                           out.vknt->U[0]) * j / 8.0);
                EXPECT_NEAR(radial(P), c.radius, 1e-9);
            }
    }
}

TEST_F(Displaced, SphereOffsetMovesAlongTheNormalForEitherOrientation) {
    for (bool swap : {false, true}) {
        SCOPED_TRACE(testing::Message() << "swap " << swap);
        // The half circle of radius 3 from the south pole to the north pole.
        TestCurve generatrix = meridian(3.0, -90.0, 90.0, &stack);
        Surface sphere = empty();
        revolve(generatrix, swap, &sphere, &stack);
        Surface out = empty();
        ASSERT_EQ(N_apposs(&sphere, 0.5, 3, 3, 2, 1e-6, 1e-3, &out, &stack), 0);
        // Outwards (radius 3.5) when S_u x S_v points away from the centre,
        // inwards (2.5) otherwise; the normal at a regular point.
        const double h = 1e-6, um = 0.3, vm = 0.4;
        const Point Su = sub(point_on(&sphere, um + h, vm), point_on(&sphere, um - h, vm));
        const Point Sv = sub(point_on(&sphere, um, vm + h), point_on(&sphere, um, vm - h));
        const double R = dot3(cross3(Su, Sv), point_on(&sphere, um, vm)) > 0 ? 3.5 : 2.5;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                const double u = out.uknt->U[0] +
                                 (out.uknt->U[out.uknt->m] - out.uknt->U[0]) * i / 10.0;
                const double v = out.vknt->U[0] +
                                 (out.vknt->U[out.vknt->m] - out.vknt->U[0]) * j / 10.0;
                EXPECT_NEAR(norm3(point_on(&out, u, v)), R, 1e-9);
            }
    }
}

// The unit normal S_u x S_v of a surface at (u, v) by central differences.
Point fd_normal(Surface *S, double u, double v) {
    const double h = 1e-6;
    const double uu = std::min(std::max(u, h), 1.0 - h);
    const double vv = std::min(std::max(v, h), 1.0 - h);
    const Point Su = scale(0.5 / h, sub(point_on(S, uu + h, vv), point_on(S, uu - h, vv)));
    const Point Sv = scale(0.5 / h, sub(point_on(S, uu, vv + h), point_on(S, uu, vv - h)));
    const Point n = cross3(Su, Sv);
    return scale(1.0 / norm3(n), n);
}

TEST_F(Displaced, FreeFormOffsetLiesAtTheDistance) {
    TestSurface S = bicubic_patch(4, 4);
    const SurfaceDistance distance(S.get());
    const double d = 0.3;
    for (short method : {4, 2}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        Surface out = empty();
        ASSERT_EQ(N_apposs(S.get(), d, 3, 3, method, 1e-6, 1e-3, &out, &stack), 0);
        EXPECT_EQ(out.uknt->U[0], 0.0);
        EXPECT_EQ(out.vknt->U[out.vknt->m], 1.0);
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) {
                const double u = i / 12.0, v = j / 12.0;
                const Point R = point_on(&out, u, v);
                EXPECT_NEAR(distance(R), d, 1.01e-3);
                if (method == 4)
                    expect_point_near(R, add(point_on(S.get(), u, v), scale(d, fd_normal(S.get(), u, v))),
                                      1.01e-3);
            }
    }
}

TEST_F(Displaced, OffsetPatchCountsAndGridLimit) {
    // A patch at most 5e-5 of the range wide gets one interval.
    TestSurface narrow = bicubic_patch(3, 3);
    for (long k = 0; k <= narrow.get()->uknt->m; ++k) narrow.get()->uknt->U[k] *= 4e-5;
    double c = 0.0;
    ASSERT_EQ(kd::offset_patch_count(narrow.get(), 1.0, 1.0, 0.2, 10.0, 6.0, 1e-3, &c), 0);
    EXPECT_EQ(c, 1.0);
    // A wide one gets at least F x floor.
    TestSurface wide = bicubic_patch(3, 3);
    ASSERT_EQ(kd::offset_patch_count(wide.get(), 1.0, 1.0, 0.2, 10.0, 6.0, 1e-3, &c), 0);
    EXPECT_GE(c, 60.0);
    EXPECT_LT(c, 1000.0);

    // Span counts whose grid passes 1e6 points are scaled by the square
    // root of the excess, never below the degrees.
    long cu[2] = {1000, 1000};
    long cv[3] = {1000, 999, 2};
    long Nu = 2000, Nv = 2001;
    kd::limit_grid(cu, 1, cv, 2, 3, 3, 1e6, &Nu, &Nv);
    const double s = std::sqrt(1e6 / (2001.0 * 2002.0));
    EXPECT_EQ(cu[0], static_cast<long>(1000 * s));
    EXPECT_EQ(cv[1], static_cast<long>(999 * s));
    EXPECT_EQ(cv[2], 3);
    EXPECT_EQ(Nu, cu[0] + cu[1]);
    EXPECT_EQ(Nv, cv[0] + cv[1] + cv[2]);
    // Below the limit nothing changes.
    long small[1] = {10};
    long Ns = 10, Nt = 10;
    kd::limit_grid(small, 0, small, 0, 3, 3, 1e6, &Ns, &Nt);
    EXPECT_EQ(small[0], 10);
}

TEST_F(Displaced, OffsetAreaCountUsesTheNormalsOfTheUnmovedPatch) {
    // A strongly curved bicubic Bezier patch on [0, 1]^2 whose derivative
    // count passes the cap (F = 1e6): the count is then the area count of
    // the net moved along the normals of the patch itself. Those normals
    // are found here by one-sided differences of an untouched copy.
    auto make = [] {
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i <= 3; ++i) {
            std::vector<ControlPoint> row;
            for (int j = 0; j <= 3; ++j)
                row.push_back(plain_point(i, j, 0.8 * (i - 1.5) * (i - 1.5) -
                                                    0.6 * (j - 1.5) * (j - 1.5)));
            rows.push_back(std::move(row));
        }
        return TestSurface(std::move(rows), 3, 3, clamped_uniform_knots(3, 3),
                           clamped_uniform_knots(3, 3));
    };
    TestSurface patch = make();
    TestSurface copy = make();
    const double d = 1.0, tol = 1e-4, h = 1e-5;
    // Derivative along a direction by a one-sided three-point difference
    // pointing into the square.
    auto derivative = [&](double u, double v, bool in_u) {
        const double s = (in_u ? u : v) < 0.5 ? h : -h;
        auto at = [&](double t) {
            return in_u ? point_on(copy.get(), u + t, v) : point_on(copy.get(), u, v + t);
        };
        return scale(1.0 / (2.0 * s),
                     sub(sub(scale(4.0, at(s)), scale(3.0, at(0.0))), at(2.0 * s)));
    };
    Point Q[4][4];
    for (int k = 0; k <= 3; ++k)
        for (int l = 0; l <= 3; ++l) {
            const double u = k / 3.0, v = l / 3.0;
            Point n = cross3(derivative(u, v, true), derivative(u, v, false));
            n = scale(1.0 / norm3(n), n);
            const ControlPoint &P = copy.get()->net->Pw[k][l];
            Q[k][l] = add(Point{P.wx, P.wy, P.wz}, scale(d, n));
        }
    double longest_u = 0.0, longest_v = 0.0;
    for (int a = 0; a <= 3; ++a) {
        double lu = 0.0, lv = 0.0;
        for (int b = 0; b < 3; ++b) {
            lu += norm3(sub(Q[b + 1][a], Q[b][a]));
            lv += norm3(sub(Q[a][b + 1], Q[a][b]));
        }
        longest_u = std::max(longest_u, lu);
        longest_v = std::max(longest_v, lv);
    }
    const double want = std::ceil(std::sqrt(longest_u * longest_v / tol));
    ASSERT_LT(want, 1000.0);
    double c = 0.0;
    ASSERT_EQ(kd::offset_patch_count(patch.get(), 1.0, 1.0, d, 1e6, 6.0, tol, &c), 0);
    EXPECT_NEAR(c, want, 1.0);
}

TEST_F(Displaced, NormalFieldOfAPlane) {
    TestSurface plane = parallelogram();
    const Point n = scale(1.0 / norm3(cross3(kA, kB)), cross3(kA, kB));
    // Every method fits at the sample parameters, so a normal that does
    // not change is no obstacle to methods 2 and 3 either.
    for (short method : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        Surface out = empty();
        ASSERT_EQ(N_appsun(plane.get(), 1e-3, 3, 2, method, &out, &stack), 0);
        EXPECT_EQ(out.net->n, 3);
        EXPECT_EQ(out.net->m, 2);
        EXPECT_EQ(out.uknt->U[0], 0.0);
        EXPECT_EQ(out.uknt->U[out.uknt->m], 4.0);
        EXPECT_EQ(out.vknt->U[0], 1.0);
        for (long i = 0; i <= out.net->n; ++i)
            for (long j = 0; j <= out.net->m; ++j)
                expect_point_near(euclid_of(out.net->Pw[i][j]), n, 1e-9);
    }
}

TEST_F(Displaced, NormalFieldGivesTheNormalAtTheSameParametersInEveryMethod) {
    // A bumpy bicubic on 5 x 5 control points with an inner knot at 1/2.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 4; ++j)
            row.push_back(plain_point(i, j, 0.8 * std::sin(1.3 * i) * std::cos(1.1 * j)));
        rows.push_back(row);
    }
    const std::vector<double> k{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    TestSurface S(std::move(rows), 3, 3, k, k);
    for (double tol : {1e-2, 1e-3})
        for (short method : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "tol " << tol << " method " << method);
            Surface out = empty();
            ASSERT_EQ(N_appsun(S.get(), tol, 3, 3, method, &out, &stack), 0);
            double worst = 0.0;
            for (int i = 0; i <= 20; ++i)
                for (int j = 0; j <= 20; ++j) {
                    const double u = i / 20.0, v = j / 20.0;
                    worst = std::fmax(worst, dist3(point_on(&out, u, v), fd_normal(S.get(), u, v)));
                }
            EXPECT_LT(worst, tol * 1.01);
        }
}

// Surfaces that are only C1 across inner knot lines (simple knots of a
// quadratic direction, double knots of a cubic one), in one direction and
// in both, rational and not: the unit normal has a kink along those lines,
// and the field stays within tol of unit(Su x Sv) from the surface's own
// derivatives on a dense grid and on fine strips across every knot line.
// Surfaces with knot lines of low continuity: simple knots of quadratic
// directions and double knots of cubic ones are C1 lines, simple cubic
// knots C2 lines, each with random heights (and weights) on a 3 x 3
// square.
struct KnotLineCase {
    const char *what;
    short p, q;
    std::vector<double> U, V;
    bool rational;
};

const std::vector<KnotLineCase> &c1_line_cases() {
    static const std::vector<KnotLineCase> cases = {
        {"C1 in v (quadratic v)", 3, 2, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.19, 0.6, 1, 1, 1}, false},
        {"C1 in u (quadratic u)", 2, 3, {0, 0, 0, 0.35, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, true},
        {"C1 in both (quadratic)", 2, 2, {0, 0, 0, 0.3, 0.7, 1, 1, 1}, {0, 0, 0, 0.45, 1, 1, 1}, false},
        {"C1 in both (double cubic knots)", 3, 3, {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1},
         {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1}, true},
        {"C1 in v, rational", 3, 2, {0, 0, 0, 0, 0.18, 0.6, 0.79, 1, 1, 1, 1},
         {0, 0, 0, 0.18786, 0.59597, 1, 1, 1}, true},
    };
    return cases;
}

TestSurface knot_line_surface(const KnotLineCase &c, std::mt19937 &rng, double height = 0.4) {
    std::uniform_real_distribution<double> bump(-height, height), weight(0.7, 1.4);
    const long nu = static_cast<long>(c.U.size()) - c.p - 2;
    const long nv = static_cast<long>(c.V.size()) - c.q - 2;
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= nu; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= nv; ++j) {
            const double x = static_cast<double>(i) / nu * 3.0;
            const double y = static_cast<double>(j) / nv * 3.0;
            const double z = bump(rng);
            row.push_back(c.rational ? weighted_point(x, y, z, weight(rng)) : plain_point(x, y, z));
        }
        rows.push_back(row);
    }
    return TestSurface(std::move(rows), c.p, c.q, c.U, c.V);
}

// The unit normal unit(S_u x S_v) from the surface's first derivatives
// (right-hand limits on knot lines).
Point derivative_normal(Surface *S, double u, double v, Point *P = nullptr) {
    Point D0[2], D1[2], *D[2] = {D0, D1};
    EXPECT_EQ(N_surder(S, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, KW_TABLE_RECTANGLE, 1, 1, D), 0);
    if (P) *P = D[0][0];
    const Point n = cross3(D[1][0], D[0][1]);
    return scale(1.0 / norm3(n), n);
}

// An 81-point grid of [0, 1] and strips of 2 half + 1 points 0.0015 apart
// across every inner knot of K.
std::vector<double> grid_and_strips(const std::vector<double> &K, int half = 10) {
    std::vector<double> t;
    for (int i = 0; i <= 80; ++i) t.push_back(i / 80.0);
    for (size_t k = 1; k + 1 < K.size(); ++k)
        if (K[k] > 0 && K[k] < 1)
            for (int e = -half; e <= half; ++e) {
                const double x = K[k] + 0.0015 * e;
                if (x >= 0 && x <= 1) t.push_back(x);
            }
    return t;
}

TEST_F(Displaced, NormalFieldFollowsKinksAtC1KnotLines) {
    std::mt19937 rng(1031);
    for (const KnotLineCase &c : c1_line_cases()) {
        TestSurface S = knot_line_surface(c, rng);
        // The dense grid and strips across every inner knot line.
        const std::vector<double> us = grid_and_strips(c.U), vs = grid_and_strips(c.V);
        for (double tol : {1e-2, 1e-3})
            for (short method : {2, 4}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << " tol " << tol << " method " << method);
                Surface out = empty();
                ASSERT_EQ(N_appsun(S.get(), tol, 3, 3, method, &out, &stack), 0)
                    << NERR.code << " " << NERR.name;
                double worst = 0.0;
                for (double u : us)
                    for (double v : vs)
                        worst = std::fmax(worst, dist3(point_on(&out, u, v),
                                                       derivative_normal(S.get(), u, v)));
                EXPECT_LE(worst, tol);
            }
    }
}

TEST_F(Displaced, OffsetAtTheSampleParametersFollowsKnotLinesOfLowContinuity) {
    // The C1 table, and free-form surfaces whose simple cubic (C2) and
    // quartic (C3) knots make the offset C1 and C2 there.
    std::vector<KnotLineCase> cases = c1_line_cases();
    const std::vector<double> quarters = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    const std::vector<double> eighths = {0, 0, 0, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875,
                                         1, 1, 1, 1};
    cases.push_back({"cubic, 4 x 4 spans", 3, 3, quarters, quarters, false});
    cases.push_back({"cubic, 8 x 8 spans, rational", 3, 3, eighths, eighths, true});
    cases.push_back({"quartic, 3 x 2 spans", 4, 4, {0, 0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1, 1},
                     {0, 0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1}, false});
    std::mt19937 rng(2027);
    for (const KnotLineCase &c : cases) {
        const bool large = c.U.size() > 12;
        TestSurface S = knot_line_surface(c, rng, large ? 0.2 : 0.4);
        const int half = large ? 3 : 10;
        const std::vector<double> us = grid_and_strips(c.U, half), vs = grid_and_strips(c.V, half);
        for (double d : {0.3, -0.2})
            for (double tol : {1e-2, 1e-3, 1e-4}) {
                if (large && tol < 1e-3) continue;
                SCOPED_TRACE(testing::Message() << c.what << " d " << d << " tol " << tol);
                Surface out = empty();
                ASSERT_EQ(N_apposs(S.get(), d, 3, 3, 4, 1e-6, tol, &out, &stack), 0)
                    << NERR.code << " " << NERR.name;
                // The result keeps the parameters: R(u, v) lies within tol
                // of S(u, v) + d N(u, v), which bounds the distance both ways.
                double worst = 0.0;
                for (double u : us)
                    for (double v : vs) {
                        Point P;
                        const Point N = derivative_normal(S.get(), u, v, &P);
                        worst = std::fmax(worst, dist3(point_on(&out, u, v), add(P, scale(d, N))));
                    }
                EXPECT_LE(worst, tol);
            }
    }
}

// Distance from points to a parametric surface F over [a0, a1] x [b0, b1]:
// the nearest of a (n + 1)^2 table, then Gauss-Newton steps with
// derivatives by central differences. Every distance taken belongs to a
// point of F, so the result never falls below the true distance.
class ParametricDistance {
public:
    ParametricDistance(std::function<Point(double, double)> F, double a0, double a1, double b0,
                       double b1, int n = 24)
        : F_(std::move(F)), a0_(a0), a1_(a1), b0_(b0), b1_(b1), n_(n) {
        for (int i = 0; i <= n_; ++i)
            for (int j = 0; j <= n_; ++j) table_.push_back(F_(a(i), b(j)));
    }
    double operator()(const Point &X) const {
        size_t best = 0;
        for (size_t k = 1; k < table_.size(); ++k)
            if (dist3(table_[k], X) < dist3(table_[best], X)) best = k;
        double u = a(static_cast<int>(best) / (n_ + 1)), v = b(static_cast<int>(best) % (n_ + 1));
        double nearest = dist3(table_[best], X);
        const double h = 1e-7;
        // Steps that do not bring F nearer are halved (a crease of F stops
        // plain Gauss-Newton steps from settling).
        for (int step = 0; step < 30; ++step) {
            const double up = std::fmin(a1_, u + h), um = std::fmax(a0_, u - h);
            const double vp = std::fmin(b1_, v + h), vm = std::fmax(b0_, v - h);
            const Point P = F_(u, v);
            nearest = std::fmin(nearest, dist3(P, X));
            const Point Fu = scale(1.0 / (up - um), sub(F_(up, v), F_(um, v)));
            const Point Fv = scale(1.0 / (vp - vm), sub(F_(u, vp), F_(u, vm)));
            const Point r = sub(P, X);
            const double g11 = dot3(Fu, Fu), g12 = dot3(Fu, Fv), g22 = dot3(Fv, Fv);
            const double det = g11 * g22 - g12 * g12;
            if (!(det > 0)) break;
            const double ru = -dot3(Fu, r), rv = -dot3(Fv, r);
            double du = (g22 * ru - g12 * rv) / det, dv = (g11 * rv - g12 * ru) / det;
            bool moved = false;
            for (int half = 0; half < 30 && !moved; ++half, du *= 0.5, dv *= 0.5) {
                const double nu = std::fmin(a1_, std::fmax(a0_, u + du));
                const double nv = std::fmin(b1_, std::fmax(b0_, v + dv));
                if (dist3(F_(nu, nv), X) < dist3(P, X)) u = nu, v = nv, moved = true;
            }
            if (!moved) break;
        }
        nearest = std::fmin(nearest, dist3(F_(u, v), X));
        // Where F has a crease the steps can stall on it: alternating
        // ternary searches in shrinking windows go on from there.
        if (nearest > refine_above_) {
            const double wa = (a1_ - a0_) / n_, wb = (b1_ - b0_) / n_;
            for (int round = 0; round < 8; ++round) {
                const double w = std::pow(0.5, round);
                u = ternary(0, u, v, std::fmax(a0_, u - w * wa), std::fmin(a1_, u + w * wa), X);
                v = ternary(1, u, v, std::fmax(b0_, v - w * wb), std::fmin(b1_, v + w * wb), X);
            }
            nearest = std::fmin(nearest, dist3(F_(u, v), X));
        }
        return nearest;
    }
    // Distances above this are refined further.
    double refine_above_ = 0.0;

private:
    double ternary(int which, double u, double v, double lo, double hi, const Point &X) const {
        double at = 0.0;
        kwtest::deviation_detail::ternary_minimum(
            [&](double x) { return which == 0 ? dist3(F_(x, v), X) : dist3(F_(u, x), X); }, lo,
            hi, &at);
        return at;
    }
    double a(int i) const { return a0_ + (a1_ - a0_) * i / n_; }
    double b(int j) const { return b0_ + (b1_ - b0_) * j / n_; }
    std::function<Point(double, double)> F_;
    double a0_, a1_, b0_, b1_;
    int n_;
    std::vector<Point> table_;
};

TEST_F(Displaced, OffsetAtMethodParametersFollowsKnotLinesOfLowContinuity) {
    // The fit's parameters are not the input's: measured both ways by
    // distances, offset points to R and R's points to the offset, on a
    // grid with strips across every knot line of the input.
    std::mt19937 rng(2027);
    std::vector<double> grid;
    for (int i = 0; i <= 12; ++i) grid.push_back(i / 12.0);
    for (const KnotLineCase &c : c1_line_cases()) {
        TestSurface S = knot_line_surface(c, rng);
        auto strips = [&](const std::vector<double> &K) {
            std::vector<double> t = grid;
            for (size_t k = 1; k + 1 < K.size(); ++k)
                if (K[k] > 0 && K[k] < 1)
                    for (int e = -4; e <= 4; ++e)
                        t.push_back(std::fmin(1, std::fmax(0, K[k] + 0.002 * e)));
            return t;
        };
        const std::vector<double> us = strips(c.U), vs = strips(c.V);
        const double d = 0.1;
        auto offset = [&](double u, double v) {
            Point P;
            const Point N = derivative_normal(S.get(), u, v, &P);
            return add(P, scale(d, N));
        };
        ParametricDistance to_offset(offset, 0, 1, 0, 1);
        for (short method : {1, 2, 3})
            for (double tol : {1e-3, 1e-4}) {
                // Uniform parameters at the tighter tolerance on the
                // bicubic case, the others at the looser one (run time).
                if ((tol < 1e-3) != (method == 1) || (tol < 1e-3 && c.p + c.q < 6)) continue;
                SCOPED_TRACE(testing::Message()
                             << c.what << " method " << method << " tol " << tol);
                Surface out = empty();
                ASSERT_EQ(N_apposs(S.get(), d, 3, 3, method, 1e-6, tol, &out, &stack), 0)
                    << NERR.code << " " << NERR.name;
                const double s0 = out.uknt->U[0], s1 = out.uknt->U[out.uknt->m];
                const double t0 = out.vknt->U[0], t1 = out.vknt->U[out.vknt->m];
                ParametricDistance to_fit([&](double s, double t) { return point_on(&out, s, t); },
                                          s0, s1, t0, t1);
                to_fit.refine_above_ = to_offset.refine_above_ = 0.5 * tol;
                double from_offset = 0.0, from_fit = 0.0;
                for (double u : us)
                    for (double v : vs) {
                        const double dd = to_fit(offset(u, v));
                        from_offset = std::fmax(from_offset, dd);
                        const Point X = point_on(&out, s0 + (s1 - s0) * u, t0 + (t1 - t0) * v);
                        from_fit = std::fmax(from_fit, to_offset(X));
                    }
                EXPECT_LE(from_offset, tol);
                EXPECT_LE(from_fit, tol);
            }
    }
}

TEST_F(Displaced, NormalFieldOfASphere) {
    // A zone between the latitudes -70 and 70 degrees: at the poles the
    // normal's derivatives that bound the counts do not exist.
    TestCurve generatrix = meridian(2.0, -70.0, 70.0, &stack);
    Surface sphere = empty();
    revolve(generatrix, false, &sphere, &stack);
    Surface out = empty();
    ASSERT_EQ(N_appsun(&sphere, 1e-3, 3, 3, 4, &out, &stack), 0) << NERR.code << " " << NERR.name;
    // Outward or inward as S_u x S_v points (found at one regular point).
    const double u0 = sphere.uknt->U[0], u1 = sphere.uknt->U[sphere.uknt->m];
    const double v0 = sphere.vknt->U[0], v1 = sphere.vknt->U[sphere.vknt->m];
    const double h = 1e-6;
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    const Point Su = sub(point_on(&sphere, um + h, vm), point_on(&sphere, um - h, vm));
    const Point Sv = sub(point_on(&sphere, um, vm + h), point_on(&sphere, um, vm - h));
    const double sign = dot3(cross3(Su, Sv), point_on(&sphere, um, vm)) > 0 ? 1.0 : -1.0;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) {
            const double u = u0 + (u1 - u0) * i / 16.0, v = v0 + (v1 - v0) * j / 16.0;
            const Point P = point_on(&sphere, u, v);
            expect_point_near(point_on(&out, u, v), scale(sign / norm3(P), P), 1.01e-3);
        }
}

// Small inputs of the four routines for the error and heap tables.
struct SmallInputs {
    TestCurve K = base_curve();
    TestFunction f = linear_function(0.1, 0.2);
    TestCurve D = constant_field(kE);
    TestSurface S = bicubic_patch(3, 3);
    TestSurfaceFunction g = constant_surface_function(0.1);
    TestSurface E = constant_surface_field(kE);
};

TEST_F(Displaced, ToleranceErrors) {
    SmallInputs in;
    TestCurve &K = in.K;
    TestFunction &f = in.f;
    TestCurve &D = in.D;
    TestSurface &S = in.S;
    TestSurfaceFunction &g = in.g;
    TestSurface &E = in.E;
    auto foc = [&](double tol) {
        Curve out = fresh();
        return N_appfoc(K.get(), f.get(), D.get(), 3, 2, tol, &out, &stack);
    };
    auto fos = [&](double tol) {
        Surface out = empty();
        return N_appfos(S.get(), g.get(), E.get(), 3, 3, 2, tol, &out, &stack);
    };
    auto oss = [&](double tol) {
        Surface out = empty();
        return N_apposs(S.get(), 0.2, 3, 3, 2, 1e-6, tol, &out, &stack);
    };
    auto sun = [&](double tol) {
        Surface out = empty();
        return N_appsun(S.get(), tol, 3, 3, 2, &out, &stack);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // N_apposs caps its patch counts, so 1e-300 passes there.
    const ToleranceCase cases[] = {{0.0, 0, 11}, {0.0, 1, 11}, {-1.0, 0, 14}, {nan, 0, 14},
                                   {1e-300, 0, 14, "N_APPOSS"}};
    const ToleranceRoutine routines[] = {
        {"N_APPFOC", foc}, {"N_APPFOS", fos}, {"N_APPOSS", oss}, {"N_APPSUN", sun}};
    expect_tolerance_errors(routines, cases);
    // A plane ignores tol.
    TestSurface plane = parallelogram();
    Surface out = empty();
    EXPECT_EQ(N_apposs(plane.get(), 0.2, 3, 3, 2, 1e-6, -1.0, &out, &stack), 0);
}

TEST_F(Displaced, DegreesOutsideTheRangeAreRefused) {
    // Tested after tol, before anything is sampled: a degree below 1 would
    // leave the fit's knot placement without room for its end knots.
    SmallInputs in;
    for (short bad : {-2, 0, 29}) {
        SCOPED_TRACE(testing::Message() << "degree " << bad);
        Curve c = fresh();
        EXPECT_EQ(N_appfoc(in.K.get(), in.f.get(), in.D.get(), bad, 2, 1e-3, &c, &stack), 1);
        expect_error(3, "N_APPFOC");
        const short degrees[2][2] = {{bad, 3}, {3, bad}};
        for (const auto &pq : degrees) {
            Surface out = empty();
            EXPECT_EQ(N_appfos(in.S.get(), in.g.get(), in.E.get(), pq[0], pq[1], 2, 1e-3, &out,
                               &stack),
                      1);
            expect_error(3, "N_APPFOS");
            out = empty();
            EXPECT_EQ(N_apposs(in.S.get(), 0.2, pq[0], pq[1], 2, 1e-6, 1e-3, &out, &stack), 1);
            expect_error(3, "N_APPOSS");
            out = empty();
            EXPECT_EQ(N_appsun(in.S.get(), 1e-3, pq[0], pq[1], 2, &out, &stack), 1);
            expect_error(3, "N_APPSUN");
        }
    }
    // A plane does not read the degrees.
    TestSurface plane = parallelogram();
    Surface out = empty();
    EXPECT_EQ(N_apposs(plane.get(), 0.2, -2, -2, 2, 1e-6, 1e-3, &out, &stack), 0);
}

TEST_F(Displaced, OffsetDistanceThatIsNotANumber) {
    // A plane used to give status 0 with NaN corners.
    SmallInputs in;
    TestSurface plane = parallelogram();
    for (Surface *surface : {in.S.get(), plane.get()})
        for (double d : {std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::infinity()}) {
            Surface out = empty();
            EXPECT_EQ(N_apposs(surface, d, 3, 3, 2, 1e-6, 1e-3, &out, &stack), 1);
            expect_error(14, "N_APPOSS");
        }
}

TEST_F(Displaced, HeapFailures) {
    SmallInputs in;
    TestCurve &K = in.K;
    TestFunction &f = in.f;
    TestCurve &D = in.D;
    TestSurface &S = in.S;
    TestSurfaceFunction &g = in.g;
    TestSurface &E = in.E;
    TestSurface plane = parallelogram();
    EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                  Curve out = fresh();
                  return N_appfoc(K.get(), f.get(), D.get(), 3, 2, 1e-2, &out, st) == 1;
              }),
              0);
    EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                  Surface out = empty();
                  return N_appfos(S.get(), g.get(), E.get(), 2, 2, 2, 1e-1, &out, st) == 1;
              }),
              0);
    TestCurve line({plain_point(2, 0, 0), plain_point(2, 0, 3)}, 1, {0, 0, 1, 1});
    Surface cylinder = empty();
    revolve(line, true, &cylinder, &stack);
    for (Surface *surface : {S.get(), plane.get(), &cylinder})
        EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                      Surface out = empty();
                      return N_apposs(surface, 0.2, 2, 2, 2, 1e-6, 1e-1, &out, st) == 1;
                  }),
                  0);
    // The fit at the sample parameters, measured after each round.
    EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                  Surface out = empty();
                  return N_apposs(S.get(), 0.2, 2, 2, 4, 1e-6, 1e-1, &out, st) == 1;
              }),
              0);
    EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                  Surface out = empty();
                  return N_appsun(S.get(), 1e-1, 2, 2, 2, &out, st) == 1;
              }),
              0);
}

}  // namespace
