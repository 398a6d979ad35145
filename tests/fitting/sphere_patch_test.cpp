// Plane and sphere patches fitted to point clouds, both turning variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using namespace kwtest;

using PatchFit = short (*)(Point *, long, double, short, short, double, short, short, Surface *,
                           short *, double *, double *, AllocationStack *);
using AreaFunction = double (*)(double);

// Runs two surface-fitting routines through the same tests, using a table that pairs each
// routine's name with its fit function and an area function. Test clouds are built on a known
// plane or on the sphere about kO with radius kR, fitted, and the resulting surface is evaluated
// and compared with that known geometry. The fixture supplies initialised surfaces, point
// evaluation and a point-to-surface distance. After fits that succeed, are refused or run out of
// heap, the tests also require the area function to give -1.0 for 10.0, so a finished fit must
// leave nothing behind that changes that answer.
struct Routine {
    const char *name;
    PatchFit fit;
    AreaFunction area;
};

// The name is more than a trace label: Errors compares it with the routine name recorded by the
// error system, so it must match that spelling exactly.
const Routine kRoutines[] = {{"N_FITSPG", N_fitspg, L_mmxspg}, {"N_FITSPL", N_fitspl, L_mmxspl}};

// The centre lies off the origin and the radius is not 1, so a result that drops the translation
// or the scale cannot pass.
const Point kO{1, 2, 3};
const double kR = 2.0;

// Points on a cap of the sphere (kO, kR): polar angles up to `half` degrees
// about the unit axis A, spread over the azimuths.
std::vector<Point> cap(double half, Point A, int count = 40) {
    A = scale(1 / norm3(A), A);
    // A must be nonzero and not parallel to (0.3, 0.4, 0.5); otherwise a norm here is zero and the
    // division spoils the frame.
    Point B = cross3(A, Point{0.3, 0.4, 0.5});
    B = scale(1 / norm3(B), B);
    const Point C = cross3(A, B);
    std::vector<Point> pts;
    // The fixed seed gives the same cloud on each call with the same arguments.
    Random rng(11);
    for (int k = 0; k < count; ++k) {
        // The square root offsets the growth of a ring's circumference with its polar angle, so
        // points do not crowd around the axis. A draw of 0.25 with half = 30 gives 15 degrees, not
        // 7.5.
        const double p = half * std::sqrt(rng.uniform(0, 1)) * 3.14159265358979 / 180;
        const double a = rng.uniform(0, 2 * 3.14159265358979);
        const Point d = add(scale(std::cos(p), A),
                            add(scale(std::sin(p) * std::cos(a), B), scale(std::sin(p) * std::sin(a), C)));
        pts.push_back(add(kO, scale(kR, d)));
    }
    // The point on the axis itself comes last, so the cloud holds count + 1 points.
    pts.push_back(add(kO, scale(kR, A)));
    return pts;
}

class SpherePatch : public GeometryTest {
protected:
    Surface fresh() {
        Surface s;
        U_inisur(&s);
        return s;
    }
    // Evaluation is checked with EXPECT because gtest's ASSERT macros need a function returning
    // void. P starts at zero so that a failed evaluation does not return indeterminate
    // coordinates.
    Point at(Surface *s, double u, double v) {
        Point P{0, 0, 0};
        EXPECT_EQ(N_surevn(s, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &P), 0);
        return P;
    }
    // Distance of P from the surface: the nearest of a sample grid refined
    // by inversion.
    double distance_to(Surface *s, const Point &P) {
        // The 31 x 31 grid assumes that both parameters run over [0, 1]. It only picks the start
        // for the inversion, which needs a start near the closest point.
        double best = 1e300, bu = 0, bv = 0;
        for (int i = 0; i <= 30; ++i)
            for (int j = 0; j <= 30; ++j) {
                const double d = dist3(at(s, i / 30.0, j / 30.0), P);
                if (d < best) best = d, bu = i / 30.0, bv = j / 30.0;
            }
        double u, v;
        Point X;
        N_gprsin(s, bu, bv, 1e-12, 1e-12, &u, &v, &X, P);
        return dist3(X, P);
    }
};

TEST_F(SpherePatch, PlanarCloudGivesThePlane) {
    std::vector<Point> pts;
    Random rng(2);
    for (int k = 0; k < 20; ++k) {
        const double s = rng.uniform(-1, 1), t = rng.uniform(-1, 1);
        // Linear in s and t, so every point satisfies x + y - 6z = -18; s = 1, t = 0 gives (1, 2,
        // 3.5) and 1 + 2 - 21 = -18.
        pts.push_back(Point{s + t, 2 * s - t, 3 + 0.5 * s});
    }
    for (const Routine &r : kRoutines) {
        SCOPED_TRACE(r.name);
        Surface s = fresh();
        short shape = 0;
        double mean = -1, max = -1;
        // The second argument is the highest point index, not the count: 19 for these 20 points.
        ASSERT_EQ(r.fit(pts.data(), 19, 1e-6, 3, 1, 1e-8, 2, 2, &s, &shape, &mean, &max, &stack), 0);
        // Shape 3 reports a plane, here a patch of degree 1 by 1; the sphere tests expect 4.
        EXPECT_EQ(shape, 3);
        EXPECT_EQ(s.p, 1);
        EXPECT_EQ(s.q, 1);
        EXPECT_NEAR(mean, 0, 1e-13);
        EXPECT_NEAR(max, 0, 1e-13);
        EXPECT_EQ(r.area(10.0), -1.0);
    }
}

TEST_F(SpherePatch, CapGivesASphericalRectangleCoveringThePoints) {
    const std::vector<Point> axes = {{0, 0, 1}, {1, -0.5, 0.2}, {-0.3, 0.2, -1}};
    for (const Routine &r : kRoutines)
        for (const Point &A : axes)
            for (short mtype : {2, 5}) {
                SCOPED_TRACE(testing::Message() << r.name << " axis " << A.x << "," << A.y << ","
                                                << A.z << " meridian " << mtype);
                std::vector<Point> pts = cap(30, A);
                const long n = long(pts.size()) - 1;
                Surface s = fresh();
                short shape = 0;
                double mean = -1, max = -1;
                ASSERT_EQ(r.fit(pts.data(), n, 1e-3, 3, 1, 1e-6, mtype, 2, &s, &shape, &mean, &max,
                                &stack),
                          0);
                EXPECT_EQ(shape, 4);
                EXPECT_NEAR(mean, 0, 1e-9);
                EXPECT_NEAR(max, 0, 1e-9);
                // This proves only that the patch lies on the sphere; a patch elsewhere on it
                // would pass too. The distance loop below ties it to the cloud.
                for (int i = 0; i <= 8; ++i)
                    for (int j = 0; j <= 8; ++j)
                        EXPECT_NEAR(dist3(at(&s, i / 8.0, j / 8.0), kO), kR, 1e-7);
                for (const Point &P : pts) EXPECT_LT(distance_to(&s, P), 1e-7);
                EXPECT_EQ(r.area(10.0), -1.0);
            }
}

TEST_F(SpherePatch, RectangleInEveryTurnGetsItsOwnCorners) {
    // A 5 x 5 grid of a spherical rectangle (polar 90 +- 20, azimuth +- 25
    // degrees about the x axis through kO), turned about that axis: the
    // smallest enclosing spherical rectangle is the grid's own, so the
    // patch's corners are the grid's corners, whatever the turn.
    const double deg = 3.14159265358979323846 / 180;
    for (const Routine &r : kRoutines)
        for (int turn = 0; turn < 360; turn += 3) {
            SCOPED_TRACE(testing::Message() << r.name << " turn " << turn);
            const double c = std::cos(turn * deg), sn = std::sin(turn * deg);
            std::vector<Point> pts, corners;
            for (int i = -2; i <= 2; ++i)
                for (int j = -2; j <= 2; ++j) {
                    // i = -2, j = 2 gives polar angle 70 and azimuth 25 degrees, so d is about
                    // (0.852, 0.397, 0.342).
                    const double p = (90 + 10 * i) * deg, a = 12.5 * j * deg;
                    const Point d{std::sin(p) * std::cos(a), std::sin(p) * std::sin(a), std::cos(p)};
                    // Rotation about x keeps d.x. At turn 90 the point (0.852, 0.397, 0.342)
                    // becomes (0.852, -0.342, 0.397).
                    const Point t{d.x, c * d.y - sn * d.z, sn * d.y + c * d.z};
                    pts.push_back(add(kO, scale(kR, t)));
                    if (std::abs(i) == 2 && std::abs(j) == 2) corners.push_back(pts.back());
                }
            Surface s = fresh();
            short shape = 0;
            double mean = -1, max = -1;
            ASSERT_EQ(r.fit(pts.data(), long(pts.size()) - 1, 1e-6, 3, 1, 1e-8, 2, 2, &s, &shape,
                            &mean, &max, &stack),
                      0);
            ASSERT_EQ(shape, 4);
            for (double u : {0.0, 1.0})
                for (double v : {0.0, 1.0}) {
                    const Point P = at(&s, u, v);
                    double nearest = 1e300;
                    // Matching to the nearest grid corner keeps the check independent of which
                    // corner the patch places at (0, 0).
                    for (const Point &C : corners) nearest = std::min(nearest, dist3(P, C));
                    EXPECT_LT(nearest, 1e-4) << "corner " << u << "," << v;
                }
        }
}

TEST_F(SpherePatch, PatchZeroIsTheWholeSphere) {
    // The cloud's axis is (1, 1, 0), yet the poles are expected on the z direction through kO: the
    // whole sphere is not aligned with the cloud.
    std::vector<Point> pts = cap(30, Point{1, 1, 0});
    for (const Routine &r : kRoutines) {
        SCOPED_TRACE(r.name);
        Surface s = fresh();
        short shape = 0;
        double mean, max;
        ASSERT_EQ(r.fit(pts.data(), long(pts.size()) - 1, 1e-3, 2, 0, 1e-6, 2, 2, &s, &shape, &mean,
                        &max, &stack),
                  0);
        EXPECT_EQ(shape, 4);
        // At v = 0 and v = 1 the surface shrinks to a pole, so the u value there is arbitrary. The
        // poles are (1, 2, 5) and (1, 2, 1).
        expect_point_near(at(&s, 0.3, 0), add(kO, Point{0, 0, kR}), 1e-9);
        expect_point_near(at(&s, 0.7, 1), add(kO, Point{0, 0, -kR}), 1e-9);
        // The sphere closes in u: both ends of the range meet along one seam.
        expect_point_near(at(&s, 0.0, 0.5), at(&s, 1.0, 0.5), 1e-12);
        for (double u : {0.1, 0.35, 0.8})
            for (double v : {0.2, 0.5, 0.9}) EXPECT_NEAR(dist3(at(&s, u, v), kO), kR, 1e-9);
    }
}

TEST_F(SpherePatch, Errors) {
    std::vector<Point> pts = cap(30, Point{0, 1, 1});
    for (const Routine &r : kRoutines) {
        SCOPED_TRACE(r.name);
        Surface s = fresh();
        // The -9 values are sentinels that show whether a refused call wrote to its outputs.
        short shape = -9;
        double mean = -9, max = -9;
        E_clrerr();
        // A highest index of 1 means two points, which is refused with code 14.
        EXPECT_EQ(r.fit(pts.data(), 1, 1e-3, 3, 1, 1e-6, 2, 2, &s, &shape, &mean, &max, &stack), 1);
        expect_error(14, r.name);
        for (short selector : {1, 4}) {
            E_clrerr();
            EXPECT_EQ(r.fit(pts.data(), long(pts.size()) - 1, 1e-3, selector, 1, 1e-6, 2, 2, &s,
                            &shape, &mean, &max, &stack),
                      1);
            expect_error(13, r.name);
        }
        // These checks must precede the next call, which gets past the argument checks and may
        // write the outputs.
        EXPECT_EQ(shape, -9);
        EXPECT_EQ(mean, -9);
        EXPECT_EQ(r.area(10.0), -1.0);
        // A bad revolution type fails in the revolution after the search.
        E_clrerr();
        EXPECT_EQ(r.fit(pts.data(), long(pts.size()) - 1, 1e-3, 3, 1, 1e-6, 2, 4, &s, &shape, &mean,
                        &max, &stack),
                  1);
        // The error carries the name of the inner revolution routine, not r.name.
        expect_error(13, "N_CMSREV");
        EXPECT_EQ(r.area(10.0), -1.0);
    }
}

TEST_F(SpherePatch, HeapFailures) {
    std::vector<Point> pts = cap(30, Point{0.2, 1, 0.4}, 12);
    std::vector<Point> flat;
    // k % 3 and the integer division k / 3 lay out a 3 x 2 grid in the plane z = 1, so the planar
    // result is exercised as well as the spherical one.
    for (int k = 0; k < 6; ++k) flat.push_back(Point{double(k % 3), double(k / 3), 1.0});
    for (const Routine &r : kRoutines)
        for (short patch : {0, 1})
            for (const std::vector<Point> *cloud : {&pts, &flat}) {
                SCOPED_TRACE(testing::Message() << r.name << " patch " << patch);
                // The fit takes a non-const pointer, while the clouds are reached through pointers
                // to const.
                std::vector<Point> copy = *cloud;
                // Each run starts from a newly initialised surface and must return 1 when an
                // allocation fails. Requiring a result above zero keeps the test from passing
                // without having met a failure.
                EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                              Surface s;
                              U_inisur(&s);
                              short shape;
                              double mean, max;
                              return r.fit(copy.data(), long(copy.size()) - 1, 1e-3, 3, patch, 1e-6,
                                           2, 5, &s, &shape, &mean, &max, st) == 1;
                          }),
                          0);
                EXPECT_EQ(r.area(10.0), -1.0);
            }
}

}  // namespace
