// Polyline approximation within a tolerance and the projection of ordered
// points onto a curve along such a polyline.
#include <gtest/gtest.h>

#include <cfloat>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class PolylineApprox : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
    void TearDown() override { N_enurbs(&stack); }
    AllocationStack stack = make_stack();
    static AllocationStack make_stack() {
        AllocationStack s;
        N_inurbs(&s);
        return s;
    }
};

// Distance from X to the segment AB.
double segment_distance(const Point &X, const Point &A, const Point &B) {
    const Point d = sub(B, A);
    const double l2 = dot3(d, d);
    double s = l2 > 0 ? dot3(sub(X, A), d) / l2 : 0.0;
    s = std::min(1.0, std::max(0.0, s));
    return dist3(X, add(A, scale(s, d)));
}

TEST_F(PolylineApprox, VerticesLieOnTheCurveAndLegsWithinTolerance) {
    TestCurve cubic = clamped_cubic();
    TestCurve circle = full_circle(2.0);
    for (Curve *c : {cubic.get(), circle.get()}) {
        for (double tol : {1e-1, 1e-3, 1e-6}) {
            Point *V = nullptr;
            double *w = nullptr;
            long last = -1;
            ASSERT_EQ(N_gprcla(c, tol, 1, 3, &V, &w, &last, &stack), 0);
            ASSERT_GE(last, 1);
            EXPECT_EQ(w[0], 0.0);
            EXPECT_EQ(w[last], 1.0);
            expect_point_near(V[last], at(c, 1.0), 1e-14);
            double worst = 0.0;
            for (long i = 0; i <= last; ++i) {
                expect_point_near(V[i], at(c, w[i]), 1e-12);
                if (i == last) break;
                EXPECT_LT(w[i], w[i + 1]);
                for (int k = 1; k < 16; ++k) {
                    const double t = w[i] + (w[i + 1] - w[i]) * k / 16.0;
                    worst = std::max(worst, segment_distance(at(c, t), V[i], V[i + 1]));
                }
            }
            EXPECT_LE(worst, tol) << tol;
            // Not wastefully dense either: a twentieth of the tolerance is
            // reached somewhere.
            EXPECT_GE(worst, 0.05 * tol) << tol;
        }
    }
}

TEST_F(PolylineApprox, DegreeOneAndStraightCurves) {
    TestCurve poly =
        plain_curve_knots({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}}, 1, {0, 0, 0.2, 0.7, 1, 1});
    Point *V = nullptr;
    double *w = nullptr;
    long last = -1;
    // Degree 1: the control polygon, whatever the tolerance (even 0).
    ASSERT_EQ(N_gprcla(poly.get(), 0.0, 1, 3, &V, &w, &last, &stack), 0);
    ASSERT_EQ(last, 3);
    for (long j = 0; j <= 3; ++j) {
        expect_point_eq(V[j], euclid_point(poly.points()[j]));
        EXPECT_EQ(w[j], poly.knot_values()[j + 1]);
    }
    TestCurve line = plain_curve({{0, 0, 0}, {1, 1, 1}, {4, 4, 4}, {5, 5, 5}}, 3);
    ASSERT_EQ(N_gprcla(line.get(), 1e-6, 1, 3, &V, &w, &last, &stack), 0);
    ASSERT_EQ(last, 1);
    expect_point_near(V[0], Point{0, 0, 0}, 1e-15);
    expect_point_near(V[1], Point{5, 5, 5}, 1e-15);
}

TEST_F(PolylineApprox, Selectors) {
    TestCurve cubic = clamped_cubic();
    Point *const noPoints = reinterpret_cast<Point *>(0x10);
    double *const noParams = reinterpret_cast<double *>(0x20);
    long counts[3];
    for (short selector : {1, 2, 3}) {
        Point *V = noPoints;
        double *w = noParams;
        long last = -1;
        ASSERT_EQ(N_gprcla(cubic.get(), 1e-3, 1, selector, &V, &w, &last, &stack), 0);
        EXPECT_EQ(V == noPoints, selector == 2);
        EXPECT_EQ(w == noParams, selector == 1);
        counts[selector - 1] = last;
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(counts[1], counts[2]);
}

TEST_F(PolylineApprox, RelativeToleranceScalesByTheLength) {
    // A quarter circle of length 50: relative 0.001 is absolute 0.05.
    TestCurve arc = circle_arc(1, 100.0 / kPi);
    Point *V = nullptr;
    double *w = nullptr;
    long relative = -1, absolute = -1;
    ASSERT_EQ(N_gprcla(arc.get(), 0.001, 2, 3, &V, &w, &relative, &stack), 0);
    ASSERT_EQ(N_gprcla(arc.get(), 0.05, 1, 3, &V, &w, &absolute, &stack), 0);
    EXPECT_EQ(relative, absolute);
    EXPECT_GT(relative, 4);
}

TEST_F(PolylineApprox, ClosedSegment) {
    // One Bezier segment whose ends coincide: the zero chord is judged by
    // the middle control point.
    TestCurve loop = plain_curve({{0, 0, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, 0}}, 3);
    Point *V = nullptr;
    double *w = nullptr;
    long last = -1;
    ASSERT_EQ(N_gprcla(loop.get(), 1e-3, 1, 3, &V, &w, &last, &stack), 0);
    EXPECT_GT(last, 4);
    expect_point_near(V[last], Point{0, 0, 0}, 1e-15);
    EXPECT_EQ(w[last], 1.0);
}

TEST_F(PolylineApprox, ToleranceMustBePositive) {
    TestCurve cubic = clamped_cubic();
    TestCurve dot = plain_curve({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 3);
    Point *V = nullptr;
    double *w = nullptr;
    long last = -1;
    struct Case {
        Curve *curve;
        double tol;
        short mode;
    };
    // Zero, negative, squared to zero, and a zero-length curve in relative
    // mode (its tolerance becomes 0 and the halving would never end).
    for (const Case &k : {Case{cubic.get(), 0.0, 1}, Case{cubic.get(), -1e-3, 1},
                          Case{cubic.get(), 1e-170, 1}, Case{dot.get(), 1e-3, 2}}) {
        E_clrerr();
        EXPECT_EQ(N_gprcla(k.curve, k.tol, k.mode, 3, &V, &w, &last, &stack), 1) << k.tol;
        expect_error(14, "N_GPRCLA");
    }
    // The same zero-length curve with an absolute tolerance: one flat piece.
    ASSERT_EQ(N_gprcla(dot.get(), 1e-3, 1, 3, &V, &w, &last, &stack), 0);
    EXPECT_EQ(last, 1);
}

TEST_F(PolylineApprox, ToleranceBelowTheRoundingWorksAsItsFloor) {
    // 1e-150 squares to a positive number, but no halving of doubles gets a
    // piece that flat: the tolerance works as 2^-36 of the largest coordinate
    // (about 1.5e-11 here) and the polyline stays finite.
    TestCurve circle = full_circle(1.0);
    Point *V = nullptr;
    double *w = nullptr;
    long last = -1;
    ASSERT_EQ(N_gprcla(circle.get(), 1e-150, 1, 3, &V, &w, &last, &stack), 0);
    const double floor = 1.4551915228366852e-11 * 1.0;
    double worst = 0.0;
    for (long i = 0; i < last; i += 97) {
        expect_point_near(V[i], at(circle.get(), w[i]), 1e-12);
        for (int k = 1; k < 8; ++k) {
            const double t = w[i] + (w[i + 1] - w[i]) * k / 8.0;
            worst = std::max(worst, segment_distance(at(circle.get(), t), V[i], V[i + 1]));
        }
    }
    EXPECT_LE(worst, floor * (1 + 1e-6));
    // A circle of radius 1 within h: about pi / sqrt(2 h) legs.
    EXPECT_LT(last, 4.0 * 3.1415926535897931 / std::sqrt(2.0 * floor));
}

TEST_F(PolylineApprox, ProjectionOfOrderedPoints) {
    TestCurve cubic = clamped_cubic();
    const double tol = 1e-6;  // relative to the length (about 15)
    std::vector<double> truth = {0.0, 0.05, 0.2, 0.2, 0.41, 0.66, 0.9, 1.0};
    std::vector<Point> Q;
    for (double t : truth) Q.push_back(at(cubic.get(), t));
    Point *F = nullptr;
    double *T = nullptr;
    ASSERT_EQ(N_gprpcp(cubic.get(), Q.data(), static_cast<long>(Q.size()) - 1, tol, &F, &T, &stack),
              0);
    // Feet within the polyline's distance of the curve; parameters
    // interpolated linearly along legs of parameter width about 1e-3.
    const double reach = tol * quadrature_length(cubic.get(), 0, 1);
    for (size_t i = 0; i < Q.size(); ++i) {
        EXPECT_LE(dist3(F[i], Q[i]), reach) << i;
        EXPECT_NEAR(T[i], truth[i], 1e-4) << i;
    }
    // Equal points share foot and parameter.
    EXPECT_EQ(T[2], T[3]);
    expect_point_eq(F[2], F[3]);

    // Out of order: the point behind the current leg has no foot.
    std::swap(Q[4], Q[5]);
    Point *const untouched = reinterpret_cast<Point *>(0x10);
    F = untouched;
    EXPECT_EQ(N_gprpcp(cubic.get(), Q.data(), static_cast<long>(Q.size()) - 1, tol, &F, &T, &stack),
              1);
    expect_error(11, "N_GPRPCP");
    EXPECT_EQ(F, untouched);
}

TEST_F(PolylineApprox, AllocationFailures) {
    TestCurve cubic = clamped_cubic();
    TestCurve loop = plain_curve({{0, 0, 0}, {2, 2, 0}, {-2, 2, 1}, {0, 0, 0}}, 3);
    TestCurve poly = plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, 1);
    // One segment and a tolerance tight enough for the output buffer,
    // which doubles from 251 entries, to grow twice.
    Point *V = nullptr;
    double *w = nullptr;
    long last = -1;
    ASSERT_EQ(N_gprcla(loop.get(), 2e-6, 2, 3, &V, &w, &last, &stack), 0);
    EXPECT_GT(last, 502);
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        return N_gprcla(loop.get(), 2e-6, 2, 3, &V, &w, &last, s) == 1;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        return N_gprcla(poly.get(), 1e-7, 1, 3, &V, &w, &last, s) == 1;
    });
    std::vector<Point> Q = {at(cubic.get(), 0.1), at(cubic.get(), 0.5)};
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Point *F = nullptr;
        double *T = nullptr;
        return N_gprpcp(cubic.get(), Q.data(), 1, 1e-4, &F, &T, s) == 1;
    });
}

}  // namespace
