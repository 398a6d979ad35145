// Surfaces with known geometry for the surface query tests: the saddle
// (u, v, uv), a rational sphere, cylinder, cone and torus by revolution, a
// flat patch, an extrusion, and small vector helpers.
#ifndef KNOTWORK_TESTS_QUERIES_SURFACE_QUERY_FIXTURES_H
#define KNOTWORK_TESTS_QUERIES_SURFACE_QUERY_FIXTURES_H

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/curves.h"

namespace kwtest {

inline Point pt(double x, double y, double z) { return Point{x, y, z}; }
inline Point sub(const Point &a, const Point &b) { return Point{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point add(const Point &a, const Point &b) { return Point{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point mul(const Point &a, double s) { return Point{s * a.x, s * a.y, s * a.z}; }
inline double dotp(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double norm(const Point &a) { return std::sqrt(dotp(a, a)); }
inline Point crossp(const Point &a, const Point &b) {
    return Point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dist(const Point &a, const Point &b) { return norm(sub(a, b)); }

inline void expect_point_near(const Point &a, const Point &b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// S(u, v) and the unit normal there, with the right-hand limits.
inline Point surface_point(Surface *s, double u, double v) {
    Point P{0, 0, 0};
    N_surevn(s, u, v, 1, 1, &P);
    return P;
}

inline Point unit_normal(Surface *s, double u, double v) {
    Point P, tu, tv, n{0, 0, 0};
    N_surnor(s, u, v, 1, 1, &P, &tu, &tv, &n);
    return n;
}

// S(u, v) = (u, v, uv) on [0, 1]^2: the bilinear patch over (0,0,0),
// (0,1,0), (1,0,0), (1,1,1).
inline TestSurface saddle() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 1)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// A bilinear patch whose edge u = 0 collapses to the origin: there S_v is
// exactly zero, so S_u x S_v vanishes exactly.
inline TestSurface collapsed_triangle() {
    return TestSurface({{plain_point(0, 0, 0), plain_point(0, 0, 0)},
                        {plain_point(1, 0, 0), plain_point(1, 1, 0.5)}},
                       1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

// The same saddle over [-1, 1]^2 raised to degree 2 in both directions
// (so that the derivative bounds see a genuinely curved patch): the
// Bernstein coefficients of (u, v, uv) with u, v = -1, 0, 1.
inline TestSurface saddle_quadratic() {
    std::vector<std::vector<ControlPoint>> rows;
    const double c[3] = {-1.0, 0.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 3; ++j) row.push_back(plain_point(c[i], c[j], c[i] * c[j]));
        rows.push_back(row);
    }
    return TestSurface(std::move(rows), 2, 2, {-1, -1, -1, 1, 1, 1}, {-1, -1, -1, 1, 1, 1});
}

// The profile (x_j, z_j, w_j) of a surface of revolution about the z axis,
// revolved through the full circle along u (rational quadratic, 9 points,
// knots 0,0,0,1/4,1/4,1/2,1/2,3/4,3/4,1,1,1). Profile control points are
// Euclidean; the product weights are w_i w_j.
struct Profile {
    std::vector<double> x, z, w;
    short q;
    std::vector<double> knots;
};

inline TestSurface revolve_about_z(const Profile &g) {
    const double c = std::sqrt(0.5);
    const double sq[9][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 9; ++i) {
        const double wi = (i % 2 == 1) ? c : 1.0;
        std::vector<ControlPoint> row;
        for (size_t j = 0; j < g.x.size(); ++j)
            row.push_back(weighted_point(sq[i][0] * g.x[j], sq[i][1] * g.x[j], g.z[j],
                                         wi * g.w[j]));
        rows.push_back(row);
    }
    return TestSurface(std::move(rows), 2, g.q, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                       g.knots);
}

// Sphere of radius r about the origin: the half circle from the south pole
// (v = 0) to the north pole (v = 1) revolved along u. The rational
// parametrisation is not by angle, so tests compare geometry (distances from
// the centre), not parameter values.
inline TestSurface sphere(double r) {
    const double c = std::sqrt(0.5);
    Profile g{{0, r, r, r, 0}, {-r, -r, 0, r, r}, {1, c, 1, c, 1}, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}};
    return revolve_about_z(g);
}

// Torus: the full circle of radius a about (R, 0, 0) in the xz plane
// revolved about z.
inline TestSurface torus(double R, double a) {
    const double c = std::sqrt(0.5);
    const double sq[9][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    Profile g;
    for (int j = 0; j < 9; ++j) {
        g.x.push_back(R + a * sq[j][0]);
        g.z.push_back(a * sq[j][1]);
        g.w.push_back((j % 2 == 1) ? c : 1.0);
    }
    g.q = 2;
    g.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return revolve_about_z(g);
}

// Cylinder of radius r from z = 0 to z = h (a degree-1 profile).
inline TestSurface cylinder(double r, double h) {
    Profile g{{r, r}, {0, h}, {1, 1}, 1, {0, 0, 1, 1}};
    return revolve_about_z(g);
}

// Cone frustum from radius r0 at z = 0 to r1 at z = h.
inline TestSurface cone(double r0, double r1, double h) {
    Profile g{{r0, r1}, {0, h}, {1, 1}, 1, {0, 0, 1, 1}};
    return revolve_about_z(g);
}

// A plane patch: the bicubic grid x = i, y = j (n, m = 3), z = 0, turned
// out of the xy plane by the small tilt z = 0.1 x + 0.2 y.
inline TestSurface tilted_plane() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 3; ++j) {
            const double x = i;
            const double y = j;
            row.push_back(plain_point(x, y, 0.1 * x + 0.2 * y));
        }
        rows.push_back(row);
    }
    return TestSurface(std::move(rows), 3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
}

// The cubic curve C(u) = (u, u^2 - u, 0.5 u^3) (its Bezier points), swept
// along v by (0.3, 0.4, 2) v: a translational surface of degrees 3 and 1.
inline TestSurface extrusion() {
    const double cx[4] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    const double cy[4] = {0.0, -1.0 / 3.0, -1.0 / 3.0, 0.0};
    const double cz[4] = {0.0, 0.0, 0.0, 0.5};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back({plain_point(cx[i], cy[i], cz[i]),
                        plain_point(cx[i] + 0.3, cy[i] + 0.4, cz[i] + 2.0)});
    return TestSurface(std::move(rows), 3, 1, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1});
}

}  // namespace kwtest

#endif
