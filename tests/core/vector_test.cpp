// Vector primitives: products against hand-worked values, normalisation to
// the exact bits of the reciprocal product, angles at the quadrant
// boundaries, the zero-vector failures of the five status routines, and the
// orientation and equality predicates.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/internal.h"
#include "support/geometry_checks.h"

namespace {

constexpr double MZ = KW_ABSENT_Z;
constexpr double MW = KW_ABSENT_W;

void expect_point(const Point &got, double x, double y, double z) {
    EXPECT_EQ(got.x, x);
    EXPECT_EQ(got.y, y);
    EXPECT_EQ(got.z, z);
}

// Every test starts with the overflow guard on and the error state clear,
// and leaves the guard on.
class Vector : public kwtest::GeometryTest {};

TEST_F(Vector, SumsDifferencesAndCombinations) {
    const Point u{1, 2, 3}, v{10, 20, 30};
    Point r;
    G_vecmak(1, -2, 3, &r);
    expect_point(r, 1, -2, 3);
    G_veccop(u, &r);
    expect_point(r, 1, 2, 3);
    G_vecsum(u, v, &r);
    expect_point(r, 11, 22, 33);
    G_vecdif(u, v, &r);
    expect_point(r, -9, -18, -27);
    G_vecdir(u, v, &r);  // from u to v: v - u
    expect_point(r, 9, 18, 27);
    G_veccmb(2, u, -0.5, v, &r);
    expect_point(r, -3, -6, -9);
    G_vecpfv(u, 0.5, v, &r);  // u + 0.5 v
    expect_point(r, 6, 12, 18);
    G_vecsca(u, -3, &r);
    expect_point(r, -3, -6, -9);
    G_vecrev(u, &r);
    expect_point(r, -1, -2, -3);
    G_vecper(u, &r);  // a quarter turn about z, in the xy plane
    expect_point(r, -2, 1, 0);
}

TEST_F(Vector, PointerVariantsMayWorkInPlace) {
    Point v{1, 2, 3};
    G_vecscp(&v, 2, &v);
    expect_point(v, 2, 4, 6);
    G_vecrvp(&v);
    expect_point(v, -2, -4, -6);
    Point a{1, 0, 0}, b{0, 1, 0};
    G_veccrp(&a, &b, &a);  // out over the first operand
    expect_point(a, 0, 0, 1);
    a = Point{1, 0, 0};
    G_veccrp(&a, &b, &b);  // and over the second
    expect_point(b, 0, 0, 1);
    double d, m;
    Point p{2, 3, 6}, q{1, -1, 2};
    G_vecdop(&p, &q, &d);
    EXPECT_EQ(d, 11.0);
    G_vecmap(&p, &m);
    EXPECT_EQ(m, 7.0);
}

TEST_F(Vector, ControlPointDifferenceIsEuclidean) {
    // (2, 4, 6) / 2 - (1, 1, 1) = (0, 1, 2); a z marker counts as 0.
    Point r;
    G_vecdcp(ControlPoint{2, 4, 6, 2}, ControlPoint{1, 1, 1, MW}, &r);
    expect_point(r, 0, 1, 2);
    G_vecdcp(ControlPoint{2, 4, MZ, 2}, ControlPoint{6, 3, MZ, 3}, &r);  // (1, 2) - (2, 1)
    expect_point(r, -1, 1, 0);
}

TEST_F(Vector, ProductsAgainstHandValues) {
    Point r;
    G_veccro(Point{1, 0, 0}, Point{0, 1, 0}, &r);
    expect_point(r, 0, 0, 1);
    G_veccro(Point{0, 1, 0}, Point{1, 0, 0}, &r);
    expect_point(r, 0, 0, -1);
    G_veccro(Point{1, 2, 3}, Point{4, 5, 6}, &r);
    expect_point(r, -3, 6, -3);
    double d;
    G_vecdot(Point{1, 2, 3}, Point{4, -5, 6}, &d);
    EXPECT_EQ(d, 12.0);
    // The triple product is the signed volume of the box on the three edges.
    G_vecmix(Point{1, 0, 0}, Point{0, 2, 0}, Point{0, 0, 3}, &d);
    EXPECT_EQ(d, 6.0);
    G_vecmix(Point{0, 2, 0}, Point{1, 0, 0}, Point{0, 0, 3}, &d);
    EXPECT_EQ(d, -6.0);
    G_vecmix(Point{1, 2, 3}, Point{4, 5, 6}, Point{7, 8, 9}, &d);  // coplanar rows
    EXPECT_EQ(d, 0.0);
    double m;
    G_vecmag(Point{1, 4, 8}, &m);
    EXPECT_EQ(m, 9.0);
}

TEST_F(Vector, NormalisationMultipliesByTheReciprocal) {
    Point r;
    double m = 0;
    ASSERT_EQ(G_vecnor(Point{3, 0, 4}, &r, &m), 0);
    EXPECT_EQ(m, 5.0);
    EXPECT_EQ(r.x, 0.6000000000000001);  // 3 * 0.2, not 3 / 5
    EXPECT_EQ(r.y, 0.0);
    EXPECT_EQ(r.z, 0.8);
    Point v{3, 0, 4};
    ASSERT_EQ(G_vecnip(&v), 0);
    EXPECT_EQ(v.x, 0.6000000000000001);
    EXPECT_EQ(v.z, 0.8);
    // Very long and very short vectors whose squares stay normal.
    ASSERT_EQ(G_vecnor(Point{0, 0x1p500, 0}, &r, &m), 0);
    expect_point(r, 0, 1, 0);
    EXPECT_EQ(m, 0x1p500);
    ASSERT_EQ(G_vecnor(Point{0, 0, -0x1p-500}, &r, &m), 0);
    expect_point(r, 0, 0, -1);
}

// The outputs of the five routines that fail on a degenerate vector, filled
// with a sentinel that a failure must leave alone.
struct Outputs {
    Point p;
    double d;
};

struct StatusCase {
    const char *name;
    short (*call)(Point u, Point v, Outputs *out);
};

const StatusCase kStatusCases[] = {
    {"G_VECNOR", [](Point u, Point, Outputs *o) { return G_vecnor(u, &o->p, &o->d); }},
    {"G_VECNIP",
     [](Point u, Point, Outputs *o) {
         // In place: any change to the vector is reported through o->p.
         Point w = u;
         const short s = G_vecnip(&w);
         if (std::memcmp(&w, &u, sizeof w) != 0) o->p = w;
         return s;
     }},
    {"G_VECCOS", [](Point u, Point v, Outputs *o) { return G_veccos(u, v, &o->d); }},
    {"G_VECANG", [](Point u, Point v, Outputs *o) { return G_vecang(u, v, &o->d); }},
    {"G_VECDAN", [](Point u, Point v, Outputs *o) { return G_vecdan(u, v, &o->d); }},
};

TEST_F(Vector, DegenerateVectorsGiveError17AndWriteNothing) {
    // Zero, a length whose square underflows to 0, and one whose square
    // overflows to infinity.
    const Point bad[] = {{0, 0, 0}, {-0.0, 0, -0.0}, {1e-170, 0, 0}, {0, -1e200, 0}};
    for (const StatusCase &c : kStatusCases) {
        for (const Point &u : bad) {
            SCOPED_TRACE(::testing::Message() << c.name << " at (" << u.x << ", " << u.y << ", "
                                              << u.z << ")");
            Outputs o{{-7, -7, -7}, -7};
            E_clrerr();
            EXPECT_EQ(c.call(u, Point{1, 2, 3}, &o), 1);
            EXPECT_EQ(NERR.code, 17);
            EXPECT_STREQ(NERR.name, c.name);
            expect_point(o.p, -7, -7, -7);
            EXPECT_EQ(o.d, -7.0);
        }
    }
    // The angle routines also refuse a zero second vector.
    double a = -7;
    EXPECT_EQ(G_vecang(Point{1, 0, 0}, Point{0, 0, 0}, &a), 1);
    EXPECT_EQ(G_veccos(Point{1, 0, 0}, Point{0, 0, 0}, &a), 1);
    EXPECT_EQ(G_vecdan(Point{1, 0, 0}, Point{0, 0, 0}, &a), 1);
    EXPECT_EQ(a, -7.0);
}

TEST_F(Vector, GuardSwitchedOffLetsTheDivisionGoAhead) {
    M_NoErrChk(1);
    Point r{-7, -7, -7};
    double m = -7;
    EXPECT_EQ(G_vecnor(Point{0, 0, 0}, &r, &m), 0);
    EXPECT_EQ(m, 0.0);
    EXPECT_TRUE(std::isnan(r.x));  // 0 * (1 / 0)
    EXPECT_EQ(NERR.code, 0);
}

TEST_F(Vector, UnsignedAnglesAtZeroNinetyAndHundredEighty) {
    struct Case {
        Point u, v;
        double degrees;
        double cosine;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90, 0},       {{1, 0, 0}, {-1, 0, 0}, 180, -1},
        {{2, 0, 0}, {5, 0, 0}, 0, 1},        {{0, 0, 3}, {0, 4, 0}, 90, 0},
        {{1, 1, 0}, {-3, -3, 0}, 180, -1},   {{1, 0, 0}, {1, 1, 0}, 45, std::sqrt(0.5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "expected " << c.degrees);
        double a = -1, cs = -2;
        ASSERT_EQ(G_vecang(c.u, c.v, &a), 0);
        EXPECT_NEAR(a, c.degrees, 1e-12);
        ASSERT_EQ(G_veccos(c.u, c.v, &cs), 0);
        EXPECT_NEAR(cs, c.cosine, 1e-15);
    }
}

TEST_F(Vector, CosineIsClampedWhenRoundingPassesOne) {
    // For these vectors the unclamped quotients round above 1; the angle
    // must still be exactly 0 (acos of more than 1 would be NaN).
    const Point u{-0.73, 0.69, 0.53};
    double mu;
    G_vecmag(u, &mu);
    ASSERT_GT((u.x * u.x + u.y * u.y + u.z * u.z) / (mu * mu), 1.0);
    double a = -1;
    ASSERT_EQ(G_vecang(u, u, &a), 0);
    EXPECT_EQ(a, 0.0);
    ASSERT_EQ(G_vecdan(u, u, &a), 0);
    EXPECT_EQ(a, 0.0);

    const Point p{0.91, 0.9, -0.89}, q{2.73, 2.7, -2.67};
    const double pq = p.x * q.x + p.y * q.y + p.z * q.z;
    const double pp = p.x * p.x + p.y * p.y + p.z * p.z;
    const double qq = q.x * q.x + q.y * q.y + q.z * q.z;
    ASSERT_GT(pq / std::sqrt(pp * qq), 1.0);
    double c = -2;
    ASSERT_EQ(G_veccos(p, q, &c), 0);
    EXPECT_EQ(c, 1.0);
    ASSERT_EQ(G_veccos(p, Point{-q.x, -q.y, -q.z}, &c), 0);
    EXPECT_EQ(c, -1.0);
}

TEST_F(Vector, DirectedAngleCountsCounterClockwiseAboutZ) {
    struct Case {
        Point v;
        double degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0},   {{0, 1, 0}, 90},   {{-1, 0, 0}, 180}, {{0, -1, 0}, 270},
        {{1, 1, 0}, 45},  {{1, -1, 0}, 315}, {{-2, 2, 0}, 135},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "expected " << c.degrees);
        double a = -1;
        ASSERT_EQ(G_vecdan(Point{1, 0, 0}, c.v, &a), 0);
        EXPECT_NEAR(a, c.degrees, 1e-12);
    }
    // Measured from another start: from (0, 1) to (1, 0) is a 270 degree turn.
    double a = -1;
    ASSERT_EQ(G_vecdan(Point{0, 1, 0}, Point{1, 0, 0}, &a), 0);
    EXPECT_NEAR(a, 270.0, 1e-12);
}

TEST_F(Vector, OrientationByTheReference) {
    Point r;
    G_vecrwv(Point{1, 0, 0}, Point{-2, 3, 0}, &r);
    expect_point(r, 2, -3, -0.0);
    G_vecrwv(Point{1, 0, 0}, Point{2, 3, 0}, &r);
    expect_point(r, 2, 3, 0);
    G_vecrwv(Point{1, 0, 0}, Point{0, 3, 0}, &r);  // perpendicular: kept
    expect_point(r, 0, 3, 0);
    Point v{-2, 3, 1};
    G_vecrwp(Point{1, 0, 0}, &v);
    expect_point(v, 2, -3, -1);
    G_vecrwp(Point{1, 0, 0}, &v);
    expect_point(v, 2, -3, -1);
    v = Point{0, 1, 0};
    G_vecrwp(Point{1, 0, 0}, &v);
    expect_point(v, 0, 1, 0);

    EXPECT_EQ(G_arevps(Point{1, 0, 0}, Point{0, 1, 0}), 1);
    EXPECT_EQ(G_arevps(Point{1, 0, 0}, Point{0.5, -9, 0}), 1);
    EXPECT_EQ(G_arevps(Point{1, 0, 0}, Point{-0.5, 9, 0}), 0);
}

TEST_F(Vector, PointEqualityIsExact) {
    EXPECT_EQ(G_arepos(Point{0, 0, 0}, Point{-0.0, 0, -0.0}), 1);
    EXPECT_EQ(G_arepos(Point{1, 2, 3}, Point{1, 2, 3}), 1);
    EXPECT_EQ(G_arepos(Point{1, 2, 3}, Point{1, 2, std::nextafter(3.0, 4.0)}), 0);
    const Point n{1, std::nan(""), 3};
    EXPECT_EQ(G_arepos(n, n), 0);
}

}  // namespace
