// Seeded random trimmed faces in [0, 1]^2, shared by the tessellation tests
// and benchmarks so that a seed and a trial name one face everywhere:
// a star-shaped outer loop of 5 to 300 vertices about (0.5, 0.5) with radii
// in [0.25, 0.45], and up to two star-shaped holes of 5 to 40 vertices about
// (0.4, 0.5) and (0.6, 0.5) with radii in [0.02, 0.08], each lying clear
// inside the outer loop.
#ifndef KNOTWORK_TESTS_SUPPORT_RANDOM_FACES_H
#define KNOTWORK_TESTS_SUPPORT_RANDOM_FACES_H

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "trim_loops.h"

namespace kwtest {

// Distance from p to the segment ab.
inline double point_segment_distance(const UV &p, const UV &a, const UV &b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l = dx * dx + dy * dy;
    double t = l > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

// k vertices at sorted random angles and random radii in [r0, r1] about
// (cu, cv). The angles are drawn again until no two neighbours lie pi or
// more apart: only then is the polygon star-shaped about the centre (simple
// and counter-clockwise); a wider gap lets its chord cross other edges.
inline std::vector<UV> random_star(std::mt19937 &g, long k, double cu, double cv, double r0,
                                   double r1, bool clockwise) {
    const double pi = std::acos(-1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> a;
    auto widest_gap = [&]() {
        double w = 2 * pi - (a.back() - a.front());
        for (size_t i = 1; i < a.size(); ++i) w = std::max(w, a[i] - a[i - 1]);
        return w;
    };
    do {
        a.clear();
        for (long i = 0; i < k; ++i) a.push_back(2 * pi * unit(g));
        std::sort(a.begin(), a.end());
        a.erase(std::unique(a.begin(), a.end()), a.end());
    } while (widest_gap() >= pi);
    std::vector<UV> p;
    for (double t : a) {
        const double r = r0 + (r1 - r0) * unit(g);
        p.push_back({cu + r * std::cos(t), cv + r * std::sin(t)});
    }
    if (clockwise) std::reverse(p.begin(), p.end());
    return p;
}

// Whether the segments ab and cd cross or come within gap of each other.
inline bool segments_near(const UV &a, const UV &b, const UV &c, const UV &d, double gap) {
    auto side = [](const UV &p, const UV &q, const UV &r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    if (((s1 > 0) != (s2 > 0)) && ((s3 > 0) != (s4 > 0))) return true;
    return std::min({point_segment_distance(a, c, d), point_segment_distance(b, c, d),
                     point_segment_distance(c, a, b), point_segment_distance(d, a, b)}) < gap;
}

// A star-shaped outer loop need not hold a hole drawn about a point near it
// (a long chord of the outer loop can pass through the hole): a hole belongs
// to the face only when it lies inside the outer loop, clear of it by gap.
inline bool hole_clear_inside(const std::vector<UV> &outer, const std::vector<UV> &hole,
                              double gap) {
    if (winding_number(outer, hole[0][0], hole[0][1]) == 0) return false;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const UV &p : hole)
        for (int c = 0; c < 2; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
    for (size_t j = 0; j < outer.size(); ++j) {
        const UV &a = outer[j], &b = outer[(j + 1) % outer.size()];
        bool apart = false;  // the outer edge's box clear of the hole's box
        for (int c = 0; c < 2; ++c)
            apart = apart || std::min(a[c], b[c]) > hi[c] + gap ||
                    std::max(a[c], b[c]) < lo[c] - gap;
        if (apart) continue;
        for (size_t i = 0; i < hole.size(); ++i)
            if (segments_near(hole[i], hole[(i + 1) % hole.size()], a, b, gap)) return false;
    }
    return true;
}

struct RandomFace {
    std::vector<UV> outer;
    std::vector<std::vector<UV>> holes;
};

// The next face of the generator: each hole is drawn again (a few times,
// then the whole face) until it lies clear inside.
inline RandomFace random_face(std::mt19937 &g) {
    std::uniform_int_distribution<long> vertices(5, 300), hole_vertices(5, 40), hole_count(0, 2);
    for (;;) {
        RandomFace f{random_star(g, vertices(g), 0.5, 0.5, 0.25, 0.45, false), {}};
        const long holes = hole_count(g);
        for (long h = 0; h < holes; ++h)
            for (int attempt = 0; attempt < 8; ++attempt) {
                std::vector<UV> p =
                    random_star(g, hole_vertices(g), h == 0 ? 0.4 : 0.6, 0.5, 0.02, 0.08, true);
                if (hole_clear_inside(f.outer, p, 1e-3)) {
                    f.holes.push_back(std::move(p));
                    break;
                }
            }
        if (static_cast<long>(f.holes.size()) == holes) return f;
    }
}

}  // namespace kwtest

#endif
