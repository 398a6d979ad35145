// The surfaces that trimmed faces are meshed on, shared by the tessellation
// tests, benchmarks and mesh hashes: the unit plane; a wavy bicubic over the
// unit square (20 x 20 control points); a quarter of the unit cylinder of
// height 1; a patch of the unit sphere (a quarter of longitude, latitudes
// -45 to 45 degrees); the unit sphere between latitudes -60 and 60 degrees
// over the full turn (Band, closed in u); and its northern half over the
// full turn (Hemisphere, its pole the side v = 1).
#ifndef KNOTWORK_TESTS_SUPPORT_FACE_SURFACES_H
#define KNOTWORK_TESTS_SUPPORT_FACE_SURFACES_H

#include <cmath>
#include <vector>

#include "curves.h"

namespace kwtest {

enum class FaceKind { Plane, Wavy, Cylinder, Sphere, Band, Hemisphere };

inline TestSurface face_surface(FaceKind kind) {
    const double pi = std::acos(-1.0);
    if (kind == FaceKind::Plane)
        return TestSurface({{plain_point(0, 0, 0), plain_point(0, 1, 0)},
                            {plain_point(1, 0, 0), plain_point(1, 1, 0)}},
                           1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    if (kind == FaceKind::Wavy) {
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i < 20; ++i) {
            std::vector<ControlPoint> row;
            for (int j = 0; j < 20; ++j) {
                const double x = i / 19.0, y = j / 19.0;
                row.push_back(plain_point(x, y,
                                          0.10 * std::sin(2 * pi * x) * std::cos(2 * pi * y) +
                                              0.05 * std::sin(6 * x + 4 * y)));
            }
            rows.push_back(std::move(row));
        }
        return TestSurface(std::move(rows), 3, 3, clamped_uniform_knots(19, 3),
                           clamped_uniform_knots(19, 3));
    }
    const double c = std::sqrt(0.5);
    if (kind == FaceKind::Band || kind == FaceKind::Hemisphere) {
        // The full circle in u: nine points, weights 1, c, 1, ... on the
        // square about the unit circle. The meridian: from latitude -60 to
        // 60 degrees as one arc (middle point (2, 0), weight cos 60), or
        // from the equator to the pole (middle point (1, 1), weight c).
        const double ring[9][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                                   {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
        const double s3 = std::sqrt(3.0);
        const double band[3][3] = {{0.5, -0.5 * s3, 1}, {2, 0, 0.5}, {0.5, 0.5 * s3, 1}};
        const double cap[3][3] = {{1, 0, 1}, {1, 1, c}, {0, 1, 1}};
        const double(*mer)[3] = (kind == FaceKind::Band) ? band : cap;
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i < 9; ++i) {
            const double wi = (i % 2 == 0) ? 1.0 : c;
            std::vector<ControlPoint> row;
            for (int j = 0; j < 3; ++j)
                row.push_back(weighted_point(ring[i][0] * mer[j][0], ring[i][1] * mer[j][0],
                                             mer[j][1], wi * mer[j][2]));
            rows.push_back(std::move(row));
        }
        return TestSurface(std::move(rows), 2, 2,
                           {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                           {0, 0, 0, 1, 1, 1});
    }
    // A quarter of the unit circle in u (rational quadratic).
    const double arc[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    const double arc_w[3] = {1, c, 1};
    std::vector<std::vector<ControlPoint>> rows;
    if (kind == FaceKind::Cylinder) {
        for (int i = 0; i < 3; ++i)
            rows.push_back({weighted_point(arc[i][0], arc[i][1], 0, arc_w[i]),
                            weighted_point(arc[i][0], arc[i][1], 1, arc_w[i])});
        return TestSurface(std::move(rows), 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
    }
    // The sphere patch: the meridian arc (r, z) = (c, -c), (2c, 0), (c, c)
    // with weights 1, c, 1 turned by the quarter circle.
    const double mer[3][2] = {{c, -c}, {2 * c, 0}, {c, c}};
    const double mer_w[3] = {1, c, 1};
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 3; ++j)
            row.push_back(weighted_point(arc[i][0] * mer[j][0], arc[i][1] * mer[j][0], mer[j][1],
                                         arc_w[i] * mer_w[j]));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

}  // namespace kwtest

#endif
