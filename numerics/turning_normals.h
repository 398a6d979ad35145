// Turning normals of a polygon: at every inner vertex the unit vector of
// (P_i - P_{i-1}) x (P_{i+1} - P_i), turned to one side and summed apart for
// sharp turns (the legs meet at 1 to 179 degrees) and weak ones (nearly
// straight or nearly reversing). The mean plane normal of a polyline and
// the planarity test of a control polygon are built on these sums.
#ifndef KNOTWORK_NUMERICS_TURNING_NORMALS_H
#define KNOTWORK_NUMERICS_TURNING_NORMALS_H

#include "core/arith_inline.h"
#include "core/internal.h"

namespace knotwork::detail {

// Which direction a new turning normal is turned to before it is summed.
enum class NormalSide {
    kFirstNormal,  // the side of the first normal found
    kSumSoFar      // the side of the sharp sum when there is one, else of the weak sum
};

struct TurningNormals {
    Point sharp{0.0, 0.0, 0.0};
    Point weak{0.0, 0.0, 0.0};
    long sharp_count = 0;
    long weak_count = 0;

    bool any() const { return sharp_count > 0 || weak_count > 0; }
    // The sharp sum over its count when there is a sharp turn, else the weak
    // sum over its count (not normalised).
    Point mean() const {
        const Point &s = sharp_count > 0 ? sharp : weak;
        const double c = static_cast<double>(sharp_count > 0 ? sharp_count : weak_count);
        return Point{s.x / c, s.y / c, s.z / c};
    }
};

// Sums the turning normals of P[0..n]. A vertex whose normal cannot be
// normalised (a straight turn or a zero leg) is skipped; its normalisation
// leaves error 17 in the error state.
inline TurningNormals sum_turning_normals(const Point *P, long n, NormalSide side) {
    TurningNormals t;
    Point first{0.0, 0.0, 0.0};
    for (long i = 1; i < n; ++i) {
        Point a, b;
        G_vecdif(P[i], P[i - 1], &a);
        G_vecdif(P[i + 1], P[i], &b);
        Point N;
        double length;
        if (G_vecnor(cross(a, b), &N, &length) != 0) continue;
        double angle;
        if (G_vecang(a, b, &angle) != 0) continue;
        Point reference = first;
        if (side == NormalSide::kSumSoFar) reference = t.sharp_count > 0 ? t.sharp : t.weak;
        if (!t.any()) first = N;
        if (dot(reference, N) < 0.0) N = Point{-N.x, -N.y, -N.z};
        const bool sharp = angle >= 1.0 && angle <= 179.0;
        Point &sum = sharp ? t.sharp : t.weak;
        sum = Point{sum.x + N.x, sum.y + N.y, sum.z + N.z};
        ++(sharp ? t.sharp_count : t.weak_count);
    }
    return t;
}

}  // namespace knotwork::detail

#endif
