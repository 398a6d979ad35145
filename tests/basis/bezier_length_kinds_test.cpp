// The arc length of Bezier pieces whatever their control points are made
// of: 2-D or 3-D, rational or not, or a mixture, and of any degree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "basis/bezier_reference.h"

using namespace bzref;

namespace {

// A wavy planar piece of degree p in z = 0 whose length needs many
// halvings at small tolerances.
std::vector<Point> wavy(int p) {
    std::vector<Point> Q;
    for (int i = 0; i <= p; ++i)
        Q.push_back(Point{static_cast<double>(i), (i % 2 == 0 ? 1.0 : -1.0) + 0.2 * i, 0.0});
    return Q;
}

// The same points stored in one of several ways; the weights are 1, so
// every storage describes the same curve.
enum class Storage { plain3, plain2, rational3, rational2, mixed };

std::vector<ControlPoint> stored(const std::vector<Point> &Q, Storage s) {
    std::vector<ControlPoint> P;
    for (size_t i = 0; i < Q.size(); ++i) {
        const Point &q = Q[i];
        switch (s) {
        case Storage::plain3: P.push_back(cp(q.x, q.y, q.z)); break;
        case Storage::plain2: P.push_back(cp2(q.x, q.y)); break;
        case Storage::rational3: P.push_back(cpw(q.x, q.y, q.z, 1.0)); break;
        case Storage::rational2: P.push_back(ControlPoint{q.x, q.y, KW_ABSENT_Z, 1.0}); break;
        case Storage::mixed:
            // Alternately rational and not, 2-D and 3-D.
            P.push_back(ControlPoint{q.x, q.y, i % 3 == 0 ? KW_ABSENT_Z : q.z,
                                     i % 2 == 0 ? 1.0 : KW_ABSENT_W});
            break;
        }
    }
    return P;
}

// Length of the curve of P by a dense polyline of its points.
double polyline_length(const std::vector<ControlPoint> &P, int samples) {
    const int p = static_cast<int>(P.size()) - 1;
    double L = 0.0;
    Point prev = curve(P.data(), p, 0.0);
    for (int k = 1; k <= samples; ++k) {
        const Point next = curve(P.data(), p, static_cast<double>(k) / samples);
        L += distance(prev, next);
        prev = next;
    }
    return L;
}

TEST(BezierArcLengthKinds, EveryStorageOfOneCurveMeasuresTheSame) {
    // Weight 1 and a missing z change nothing in the arithmetic of the
    // halves or of the distances, so the lengths agree to the last bit.
    for (int p = 1; p <= 6; ++p) {
        const std::vector<Point> Q = wavy(p);
        auto reference = stored(Q, Storage::plain3);
        const double dense = polyline_length(reference, 4000);
        for (double tol : {1e-3, 1e-7}) {
            double expected = -1.0;
            ASSERT_EQ(B_arclen(reference.data(), p, tol, &expected), 0);
            // The polyline falls short of the length by less than 1e-4.
            EXPECT_NEAR(expected, dense, tol + 1e-4) << p;
            for (Storage s : {Storage::plain2, Storage::rational3, Storage::rational2,
                              Storage::mixed}) {
                auto P = stored(Q, s);
                double length = -1.0;
                ASSERT_EQ(B_arclen(P.data(), p, tol, &length), 0);
                EXPECT_EQ(length, expected) << "degree " << p << " storage " << static_cast<int>(s);
            }
        }
    }
}

TEST(BezierArcLengthKinds, RationalPiecesWithinTheTolerance) {
    for (int p : {2, 3, 5}) {
        for (bool flat : {false, true}) {
            auto P = sample_curve(p, true, 3 + p);
            if (flat)
                for (auto &c : P) c.wz = KW_ABSENT_Z;
            double length = -1.0;
            ASSERT_EQ(B_arclen(P.data(), p, 1e-7, &length), 0);
            EXPECT_NEAR(length, polyline_length(P, 10000), 1e-5) << p << " " << flat;
        }
    }
}

TEST(BezierArcLengthKinds, NegativeDegreeIsRefused) {
    ControlPoint P[1] = {cp(0, 0, 0)};
    double length = 7.0;
    E_clrerr();
    EXPECT_EQ(B_arclen(P, -1, 1e-6, &length), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "B_ARCLEN");
    EXPECT_EQ(length, 7.0);
    double allowance = 1e-6, sum = 0.0;
    E_clrerr();
    EXPECT_EQ(B_reclen(P, -1, &allowance, &sum), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "B_RECLEN");
    EXPECT_EQ(sum, 0.0);
}

}  // namespace
