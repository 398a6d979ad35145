// Checks shared by the tests of the geometric primitives: point
// comparisons, plain vector arithmetic written out independently of the
// library, a seeded source of random points, and a fixture with its own
// stack that keeps the overflow guard on and the error state clear.
#ifndef KNOTWORK_TESTS_GEOMETRY_CHECKS_H
#define KNOTWORK_TESTS_GEOMETRY_CHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/internal.h"
#include "support/stack_test.h"

namespace kwtest {

inline Point sub(const Point &a, const Point &b) { return Point{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point add(const Point &a, const Point &b) { return Point{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point scale(double s, const Point &a) { return Point{s * a.x, s * a.y, s * a.z}; }
inline double dot3(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point cross3(const Point &a, const Point &b) {
    return Point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm3(const Point &a) { return std::sqrt(dot3(a, a)); }
inline double dist3(const Point &a, const Point &b) { return norm3(sub(a, b)); }
// a + t (b - a)
inline Point lerp(const Point &a, const Point &b, double t) { return add(a, scale(t, sub(b, a))); }

inline void expect_point_eq(const Point &got, const Point &want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

inline void expect_point_near(const Point &got, const Point &want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

inline void expect_error(long code, const char *name) {
    EXPECT_EQ(NERR.code, code);
    ASSERT_NE(NERR.name, nullptr);
    EXPECT_STREQ(NERR.name, name);
}

// A point whose coordinates no routine can produce by accident: outputs
// that must stay untouched are preset with it.
inline Point sentinel_point() { return Point{-123.25, 456.5, -789.75}; }

// Seeded random points and numbers, so that every run sees the same cases.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(engine_);
    }
    Point point(double lo, double hi) {
        return Point{uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)};
    }
    Point point_xy(double lo, double hi) { return Point{uniform(lo, hi), uniform(lo, hi), 0.0}; }
    // A random unit vector.
    Point direction() {
        for (;;) {
            const Point p = point(-1.0, 1.0);
            const double n = norm3(p);
            if (n > 0.1 && n <= 1.0) return scale(1.0 / n, p);
        }
    }

private:
    std::mt19937 engine_;
};

// Every test starts with its own empty stack, the guard on and no error,
// and leaves the guard on and no heap request set to fail.
class GeometryTest : public StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        M_NoErrChk(0);
    }
    void TearDown() override {
        M_NoErrChk(0);
        knotwork::detail::set_heap_failure(0);
        StackTest::TearDown();
    }
};

}  // namespace kwtest

#endif
