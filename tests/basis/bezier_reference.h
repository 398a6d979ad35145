// Independent references for the Bezier tests: de Casteljau evaluation on
// homogeneous coordinates (valid for any parameter, also outside [0, 1]),
// binomials by their product formula, and small patch containers.
#ifndef KNOTWORK_TESTS_BASIS_BEZIER_REFERENCE_H
#define KNOTWORK_TESTS_BASIS_BEZIER_REFERENCE_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal.h"

namespace bzref {

inline double binomial(int n, int k) {
    if (k < 0 || k > n) return 0.0;
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return std::round(c);
}

inline double bernstein(int p, int i, double t) {
    return binomial(p, i) * std::pow(t, i) * std::pow(1.0 - t, p - i);
}

// A non-rational control point and a rational one given by its Euclidean
// position and weight.
inline ControlPoint cp(double x, double y, double z) { return ControlPoint{x, y, z, KW_ABSENT_W}; }
inline ControlPoint cp2(double x, double y) { return ControlPoint{x, y, KW_ABSENT_Z, KW_ABSENT_W}; }
inline ControlPoint cpw(double x, double y, double z, double w) {
    return ControlPoint{w * x, w * y, w * z, w};
}

// Homogeneous four-vector of a control point: weight 1 when non-rational,
// z 0 when 2-D.
struct H {
    double x, y, z, w;
};
inline H homogeneous(const ControlPoint &P) {
    const double w = (P.w == KW_ABSENT_W) ? 1.0 : P.w;
    const double z = (P.wz == KW_ABSENT_Z) ? 0.0 : P.wz;
    return H{P.wx, P.wy, z, w};
}
inline H lerp(const H &a, const H &b, double t) {
    return H{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z,
             (1 - t) * a.w + t * b.w};
}

// de Casteljau on the homogeneous points.
inline H curve_h(const ControlPoint *P, int p, double t) {
    std::vector<H> w(p + 1);
    for (int i = 0; i <= p; ++i) w[i] = homogeneous(P[i]);
    for (int k = 1; k <= p; ++k) {
        for (int i = 0; i <= p - k; ++i) w[i] = lerp(w[i], w[i + 1], t);
    }
    return w[0];
}
inline Point project(const H &h) { return Point{h.x / h.w, h.y / h.w, h.z / h.w}; }
inline Point curve(const ControlPoint *P, int p, double t) { return project(curve_h(P, p, t)); }

inline double function(const double *c, int p, double t) {
    std::vector<double> w(c, c + p + 1);
    for (int k = 1; k <= p; ++k) {
        for (int i = 0; i <= p - k; ++i) w[i] = (1 - t) * w[i] + t * w[i + 1];
    }
    return w[0];
}

// Rows of a patch or surface function with their own storage.
template <class T>
struct Grid {
    int n = 0, m = 0;
    std::vector<T> data;
    std::vector<T *> rows;
    Grid(int n_, int m_, const T &fill = T{}) : n(n_), m(m_), data((n_ + 1) * (m_ + 1), fill) {
        link();
    }
    Grid(const Grid &other) : n(other.n), m(other.m), data(other.data) { link(); }
    Grid &operator=(const Grid &) = delete;
    void link() {
        rows.clear();
        for (int i = 0; i <= n; ++i) rows.push_back(&data[i * (m + 1)]);
    }
    T **ptr() { return rows.data(); }
    T *operator[](int i) { return rows[i]; }
};

inline H patch_h(ControlPoint **P, int p, int q, double u, double v) {
    std::vector<ControlPoint> column(p + 1);
    std::vector<H> hs(p + 1);
    for (int i = 0; i <= p; ++i) hs[i] = curve_h(P[i], q, v);
    for (int k = 1; k <= p; ++k) {
        for (int i = 0; i <= p - k; ++i) hs[i] = lerp(hs[i], hs[i + 1], u);
    }
    return hs[0];
}
inline Point patch(ControlPoint **P, int p, int q, double u, double v) {
    return project(patch_h(P, p, q, u, v));
}
inline double surface_function(double **c, int p, int q, double u, double v) {
    std::vector<double> col(p + 1);
    for (int i = 0; i <= p; ++i) col[i] = function(c[i], q, v);
    return function(col.data(), p, u);
}

inline double distance(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Pseudo-random but fixed coordinates for test pieces.
inline double jitter(int k) { return std::sin(12.9898 * k + 78.233) * 3.0; }
inline std::vector<ControlPoint> sample_curve(int p, bool rational, int seed = 1) {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= p; ++i) {
        const double x = i + 0.3 * jitter(seed + 3 * i);
        const double y = jitter(seed + 3 * i + 1);
        const double z = 0.5 * jitter(seed + 3 * i + 2);
        P.push_back(rational ? cpw(x, y, z, 1.0 + 0.4 * std::fabs(jitter(seed + 7 * i))) : cp(x, y, z));
    }
    return P;
}

// The rational quadratic quarter of the unit circle from (1,0) to (0,1).
inline std::vector<ControlPoint> quarter_circle() {
    const double h = std::sqrt(0.5);
    return {cpw(1, 0, 0, 1), cpw(1, 1, 0, h), cpw(0, 1, 0, 1)};
}

// An allocation stack released at the end of the scope.
struct Stack {
    knotwork::detail::LocalStack local;
    AllocationStack *get() { return local.get(); }
};

inline RealMatrix empty_matrix() {
    RealMatrix M;
    M_inirma(&M);
    return M;
}

#define EXPECT_POINT_NEAR(a, b, tol)       \
    do {                                   \
        const Point pa_ = (a);             \
        const Point pb_ = (b);             \
        EXPECT_NEAR(pa_.x, pb_.x, (tol));  \
        EXPECT_NEAR(pa_.y, pb_.y, (tol));  \
        EXPECT_NEAR(pa_.z, pb_.z, (tol));  \
    } while (0)

#define EXPECT_ERROR(code_, name_)               \
    do {                                         \
        EXPECT_EQ(NERR.code, (code_));           \
        EXPECT_STREQ(NERR.name, (name_));        \
    } while (0)

}  // namespace bzref

#endif
