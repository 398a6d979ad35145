// Parameters of a point cloud inside four boundary curves: on a plane
// square whose straight boundaries are parametrised by length, every base
// surface is the square itself, so a point's parameters are its
// coordinates; points over or beyond the border are reported; bad input
// is refused before anything is allocated and ITLIM keeps the caller's
// value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fitting/grid_fixtures.h"

namespace {

using kwtest::expect_error;

// A quadratic straight line from A to B over [0, 2] with C(t) = A + t/2 (B - A)
// (control points at the averaged knots).
kwtest::TestCurve line(Point A, Point B) {
    std::vector<ControlPoint> P;
    // Knots 0 0 0 1 2 2 2 at degree 2 average in neighbouring pairs to (0+0)/2, (0+1)/2, (1+2)/2
    // and (2+2)/2, which are these four t. With other values the curve would still be straight but
    // no longer run at constant speed, and the expected parameters below would be wrong.
    for (double t : {0.0, 0.5, 1.5, 2.0})
        P.push_back(kwtest::plain_point(A.x + t / 2 * (B.x - A.x), A.y + t / 2 * (B.y - A.y),
                                        A.z + t / 2 * (B.z - A.z)));
    // Four control points at degree 2 need 4 + 2 + 1 = 7 knots.
    return kwtest::TestCurve(P, 2, {0, 0, 0, 1, 2, 2, 2});
}

// The rectangle [0, w] x [0, h] in z = 0 (the square [0, 2]^2 by default):
// its surface is S(u, v) = (w u / 2, h v / 2, 0).
struct Square {
    // Opposite sides run the same way, v-min and v-max towards larger x, u-max and u-min towards
    // larger y, so their parameters match across the square and neighbours meet at the corners.
    explicit Square(double w = 2, double h = 2)
        : vmin(line({0, 0, 0}, {w, 0, 0})), umax(line({w, 0, 0}, {w, h, 0})),
          vmax(line({0, h, 0}, {w, h, 0})), umin(line({0, 0, 0}, {0, h, 0})) {}
    // Must stay declared before the members below, whose initialisers call get() on these four;
    // members are initialised in declaration order.
    kwtest::TestCurve vmin, umax, vmax, umin;
    // The entry order is v-min, u-max, v-max, u-min; the refusal test replaces entries by this
    // index.
    SurfaceBoundaryCurves curves = {vmin.get(), umax.get(), vmax.get(), umin.get()};
    // The two sides that run along u.
    OppositeCurvePair A = {vmin.get(), vmax.get()};
    // The two sides that run along v.
    OppositeCurvePair B = {umin.get(), umax.get()};
};

// Points over the square's interior, off the plane by a wave (lift 0.2) or
// in it.
std::vector<Point> inner_points(int k, double lift = 0.2) {
    std::vector<Point> P;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            // The shift depends on j % 3 and is 0, 0.123 or 0.247 of a cell, so x never reaches
            // the next cell and stays within [0.1, 1.9), clear of the border.
            const double x = 0.1 + 1.8 * (i + 0.37 * (j % 3) / 3.0) / k;
            // Likewise y shifts by at most 0.21 * 3/4 = 0.1575 of a cell.
            const double y = 0.1 + 1.8 * (j + 0.21 * (i % 4) / 4.0) / k;
            P.push_back(Point{x, y, lift * std::sin(3 * x + y)});
        }
    return P;
}

// Holds the allocation stack, the ITLIM bookkeeping and the output variables of N_fitrp2 for the
// tests.
class BoundaryParameters : public ::testing::Test {
protected:
    void SetUp() override {
        N_inurbs(&stack);
        saved_itlim = ITLIM;
        // ITLIM is global; setting it to a known 33 lets the tests see whether a call puts the
        // caller's value back, on success, refusal and heap failure alike.
        ITLIM = 33;
    }
    void TearDown() override {
        N_enurbs(&stack);
        ITLIM = saved_itlim;
    }
    // Fills u and v with -9, outside the parameter range, so a parameter that was never written
    // shows up. N_fitrp2 takes the highest index, not the number of points, hence size - 1.
    // Without st the fixture's own stack is used.
    short rp2(std::vector<Point> &P, SurfaceBoundaryCurves *c, AllocationStack *st = nullptr) {
        u.assign(P.size(), -9.0);
        v.assign(P.size(), -9.0);
        return N_fitrp2(P.data(), static_cast<long>(P.size()) - 1, c, u.data(), v.data(), &last,
                        &indices, &codes, st ? st : &stack);
    }
    AllocationStack stack;
    long saved_itlim = 0;
    std::vector<double> u, v;
    // Starts at a value no result can have, so the -1 of an empty list must have been written by
    // the call.
    long last = -7;
    long *indices = nullptr, *codes = nullptr;
};

TEST_F(BoundaryParameters, InversionGivesInnerPointsTheirCoordinates) {
    // the square, and a long thin strip (sampled more densely along u)
    const double sizes[2][2] = {{2, 2}, {50, 2}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size[0]);
        Square sq(size[0], size[1]);
        std::vector<Point> P = inner_points(9);
        // Stretches x from [0, 2] to the width: for the strip by 50 / 2 = 25, while y stays as it
        // is.
        for (Point &Q : P) Q.x *= size[0] / 2;
        ASSERT_EQ(rp2(P, &sq.curves), 0);
        for (std::size_t i = 0; i < P.size(); ++i) {
            // The parameter runs to 2 whatever the width, so on the strip x = 25 gives u = 1. The
            // height of the wave does not enter.
            EXPECT_NEAR(u[i], 2 * P[i].x / size[0], 1e-6) << i;
            EXPECT_NEAR(v[i], P[i].y, 1e-6) << i;
        }
        // The highest index of an empty list: no point lies over the border, and both list
        // pointers stay null.
        EXPECT_EQ(last, -1);
        EXPECT_EQ(indices, nullptr);
        EXPECT_EQ(codes, nullptr);
        EXPECT_EQ(ITLIM, 33);
    }
}

TEST_F(BoundaryParameters, PointsOverTheBorderAreReported) {
    Square sq;
    std::vector<Point> P = inner_points(3);
    // beyond each edge, and enough of them to grow the lists
    std::vector<std::pair<std::size_t, std::pair<double, double>>> border;
    // t runs from 0.2 to 1.65, so the nearest border point is inside an edge and never at a
    // corner.
    for (int k = 0; k < 30; ++k) {
        const double t = 0.2 + 0.05 * k;
        // The last of the four lies exactly over the edge v = 2, not beyond it, and must be
        // reported as well.
        const Point beyond[4] = {{2.4, t, 0.1}, {t, -0.3, 0}, {-0.2, t, -0.1}, {t, 2.0, 0.3}};
        const double at[4][2] = {{2, t}, {t, 0}, {0, t}, {t, 2}};
        // Records the index before the push. The nine inner points take 0 to 8, so the border
        // points get 9, 11, 13 and so on.
        border.push_back({P.size(), {at[k % 4][0], at[k % 4][1]}});
        P.push_back(beyond[k % 4]);
        P.push_back(Point{0.5 + 0.02 * k, 0.7, 0});  // an inner point between
    }
    ASSERT_EQ(rp2(P, &sq.curves), 0);
    // Thirty border points give the highest index 29; an inner point listed by mistake would raise
    // it.
    ASSERT_EQ(last, 29);
    for (long r = 0; r <= last; ++r) {
        EXPECT_EQ(indices[r], static_cast<long>(border[r].first));
        EXPECT_EQ(codes[r], 1);
        // A reported point still gets parameters, those of the nearest point on the border.
        EXPECT_NEAR(u[indices[r]], border[r].second.first, 1e-6);
        EXPECT_NEAR(v[indices[r]], border[r].second.second, 1e-6);
    }
    EXPECT_EQ(ITLIM, 33);
}

TEST_F(BoundaryParameters, BadCurvesAreRefusedBeforeAnyAllocation) {
    Square sq;
    kwtest::TestCurve other = line({0, 2, 0}, {2, 2, 0});
    // Moves the only interior knot from 1 to 0.9, so v-max no longer shares its knots with v-min.
    other.knot_values()[3] = 0.9;
    kwtest::TestCurve rational = line({0, 0, 0}, {2, 0, 0});
    // Equal weights leave the line's shape unchanged; their mere presence has to cause the
    // refusal.
    for (ControlPoint &c : rational.points()) c.w = 1.0;
    std::vector<Point> P = inner_points(3);
    struct Case {
        const char *what;
        int entry;
        Curve *curve;
    } cases[] = {{"v-max knots differ", 2, other.get()},
                 {"rational", 0, rational.get()},
                 {"missing", 3, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, so exactly one entry is bad.
        SurfaceBoundaryCurves bc = {sq.vmin.get(), sq.umax.get(), sq.vmax.get(), sq.umin.get()};
        bc[c.entry] = c.curve;
        E_clrerr();
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(rp2(P, &bc), 1);
        expect_error(14, "N_FITRP2");
        EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        EXPECT_EQ(ITLIM, 33);
    }
}

// ---- base surfaces -------------------------------------------------------

struct Projection {
    // found, u and v run in parallel, and count is their highest index, so loops go up to and
    // including it.
    Point *found = nullptr;
    double *u = nullptr, *v = nullptr;
    long count = -7;
};

short rp3(std::vector<Point> &P, OppositeCurvePair *A, OppositeCurvePair *B, short kind,
          double fraction, long nu, long nv, Surface *base, Projection &r, AllocationStack *st) {
    // The 0.01 must equal the one in the direct N_gprpsp call of
    // GivenBaseSurfaceIsOnlyProjectedOnto, which compares the results exactly.
    return N_fitrp3(P.data(), static_cast<long>(P.size()) - 1, A, B, 0, kind, 0.01, fraction, nu,
                    nv, base, &r.found, &r.u, &r.v, &r.count, st);
}

TEST_F(BoundaryParameters, EveryBaseSurfaceOfTheSquareGivesTheCoordinates) {
    // points in the plane: every base surface is the square itself
    Square sq;
    std::vector<Point> P = inner_points(8, 0.0);
    struct Kind {
        short kind;
        double fraction;
        long nu, nv;
    } kinds[] = {{KW_BASE_BILINEAR_COONS, 0, -1, -1},
                 {KW_BASE_LEAST_SQUARES, 0.5, 3, 3},
                 {KW_BASE_BICUBIC_COONS, 0.5, 3, 3},
                 {5, 0.3, -1, -1}};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.kind);
        Projection r;
        ASSERT_EQ(rp3(P, &sq.A, &sq.B, k.kind, k.fraction, k.nu, k.nv, nullptr, r, &stack), 0);
        // Not every point has to come back, but more than half must. That is why the loop compares
        // with found[i] and not with P[i].
        EXPECT_GT(r.count, static_cast<long>(P.size()) / 2);
        for (long i = 0; i <= r.count; ++i) {
            EXPECT_NEAR(r.u[i], r.found[i].x, 1e-6) << i;
            EXPECT_NEAR(r.v[i], r.found[i].y, 1e-6) << i;
        }
    }
    // kind 5 projects onto the bilinear surface, as kind 6
    Projection six, five;
    ASSERT_EQ(rp3(P, &sq.A, &sq.B, 6, 0, -1, -1, nullptr, six, &stack), 0);
    ASSERT_EQ(rp3(P, &sq.A, &sq.B, 5, 0.3, -1, -1, nullptr, five, &stack), 0);
    ASSERT_EQ(five.count, six.count);
    for (long i = 0; i <= six.count; ++i) {
        EXPECT_EQ(five.u[i], six.u[i]);
        EXPECT_EQ(five.v[i], six.v[i]);
    }
}

TEST_F(BoundaryParameters, GivenBaseSurfaceIsOnlyProjectedOnto) {
    kwtest::TestSurface S = kwtest::bicubic_patch(5, 4);
    std::vector<Point> P;
    for (int i = 0; i < 30; ++i) {
        // i % 6 and the integer division i / 6 walk a 6 by 5 grid, with a and b both from 0.05 to
        // 0.95.
        const double a = 0.05 + 0.9 * (i % 6) / 5.0, b = 0.05 + 0.9 * (i / 6) / 4.0;
        Point Q = kwgrid::surface_point(S.get(), a, b);
        Q.z += 0.05;
        P.push_back(Q);
    }
    Projection r, direct;
    // Null pairs and a fraction of 2.0 are accepted here, since a given base surface leaves
    // nothing to construct; ProjectionCodes shows a fraction of 1 refused without one.
    ASSERT_EQ(rp3(P, nullptr, nullptr, 7, 2.0, -1, -1, S.get(), r, &stack), 0);
    ASSERT_EQ(N_gprpsp(S.get(), P.data(), static_cast<long>(P.size()) - 1, 0, 1, 0.01, &direct.found,
                       &direct.u, &direct.v, &direct.count, &stack),
              0);
    ASSERT_EQ(r.count, direct.count);
    for (long i = 0; i <= r.count; ++i) {
        EXPECT_EQ(r.u[i], direct.u[i]);
        EXPECT_EQ(r.v[i], direct.v[i]);
        kwtest::expect_point_eq(r.found[i], direct.found[i]);
    }
}

TEST_F(BoundaryParameters, ProjectionCodes) {
    Square sq;
    std::vector<Point> P = inner_points(3);
    // Seven points and then the first six again make thirteen, highest index 12.
    std::vector<Point> thirteen(P.begin(), P.begin() + 7);
    for (int i = 0; i < 6; ++i) thirteen.push_back(P[i]);
    struct Case {
        const char *what;
        std::vector<Point> *points;
        OppositeCurvePair *B;
        short kind;
        // NaN has its own case because it compares false with every bound, so a plain test for too
        // small or too large would let it through.
        double fraction;
        long nu, nv;
    } cases[] = {
        {"fraction 1", &P, &sq.B, 7, 1.0, 3, 3},
        {"fraction -0.5", &P, &sq.B, 8, -0.5, 3, 3},
        {"fraction NaN", &P, &sq.B, 5, std::numeric_limits<double>::quiet_NaN(), 3, 3},
        {"kind 8 with n = 2 (nu + nv)", &thirteen, &sq.B, 8, 0.5, 3, 3},
        {"no pair B", &P, nullptr, 6, 0, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        Projection r;
        EXPECT_EQ(rp3(*c.points, &sq.A, c.B, c.kind, c.fraction, c.nu, c.nv, nullptr, r, &stack), 1);
        expect_error(14, "N_FITRP3");
        // A refused call leaves the caller's count untouched.
        EXPECT_EQ(r.count, -7);
    }
}

TEST_F(BoundaryParameters, HeapFailure) {
    Square sq;
    std::vector<Point> P = inner_points(5);
    // One point beyond u = 2, so the allocations of the border lists are put through failure too.
    P.push_back(Point{2.5, 1, 0});
    kwfit::expect_heap_failures([&](AllocationStack *st) { return rp2(P, &sq.curves, st); });
    EXPECT_EQ(ITLIM, 33);
    for (short kind : {6, 7, 8}) {
        SCOPED_TRACE(kind);
        kwfit::expect_heap_failures([&](AllocationStack *st) {
            // A fresh record for each run, so no pointer from a failed run is carried into the
            // next.
            Projection r;
            return rp3(P, &sq.A, &sq.B, kind, 0.6, 2, 2, nullptr, r, st);
        });
    }
}

}  // namespace
