// Seeded random trimmed faces for the tessellation benchmarks and the mesh
// hash table: star-shaped outer loops of 5 to 300 vertices about
// (0.5, 0.5) with radii in [0.25, 0.45] and up to two star-shaped holes of
// 5 to 40 vertices about (0.4, 0.5) and (0.6, 0.5), on five surfaces (a
// wavy bicubic, a sphere band closed in u, a hemisphere with its pole on
// the side v = 1, a quarter cylinder, the unit plane). The loops are
// degree-1 curves in [0, 1]^2; the meshing is N_tessur with
// chordTol = flatTol = tol and t = 1e-6.
#ifndef KNOTWORK_BENCH_RANDOM_FACES_H
#define KNOTWORK_BENCH_RANDOM_FACES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "knotwork.h"
#include "tests/support/curves.h"
#include "tests/support/face_surfaces.h"
#include "tests/support/random_faces.h"
#include "tests/support/trim_loops.h"

namespace kwbench {

using kwtest::UV;

enum class FaceSurface { Wavy, Band, Hemisphere, Cylinder, Plane };

inline const char *surface_name(FaceSurface k) {
    switch (k) {
        case FaceSurface::Wavy: return "wavy";
        case FaceSurface::Band: return "band";
        case FaceSurface::Hemisphere: return "hemisphere";
        case FaceSurface::Cylinder: return "cylinder";
        case FaceSurface::Plane: return "plane";
    }
    return "?";
}

inline kwtest::TestSurface make_face_surface(FaceSurface kind) {
    switch (kind) {
        case FaceSurface::Wavy: return kwtest::face_surface(kwtest::FaceKind::Wavy);
        case FaceSurface::Band: return kwtest::face_surface(kwtest::FaceKind::Band);
        case FaceSurface::Hemisphere: return kwtest::face_surface(kwtest::FaceKind::Hemisphere);
        case FaceSurface::Cylinder: return kwtest::face_surface(kwtest::FaceKind::Cylinder);
        case FaceSurface::Plane: break;
    }
    return kwtest::face_surface(kwtest::FaceKind::Plane);
}

using kwtest::random_face;
using kwtest::RandomFace;

// A closed polygon as one degree-1 curve.
inline std::unique_ptr<kwtest::TestCurve> polygon_loop(const std::vector<UV> &pts) {
    std::vector<double> x, y;
    for (const UV &q : pts) {
        x.push_back(q[0]);
        y.push_back(q[1]);
    }
    return std::make_unique<kwtest::TestCurve>(kwtest::closed_polygon_points(x, y), 1,
                                               kwtest::closed_polygon_knots(x.size()));
}

// The loops of a face as N_tessur takes them (one region).
class FaceLoops {
public:
    explicit FaceLoops(const RandomFace &f) {
        outer_ = polygon_loop(f.outer);
        for (const auto &h : f.holes) holes_.push_back(polygon_loop(h));
        outer_loop_[0] = outer_->get();
        for (auto &h : holes_) hole_curves_.push_back(h->get());
        for (auto &c : hole_curves_) hole_ptrs_.push_back(&c);
        hole_ptrs_.push_back(nullptr);
        outer_regions_[0] = outer_loop_;
        hole_regions_[0] = hole_ptrs_.data();
        curves_.assign(holes_.size() + 1, 0);
        curve_last_[0] = curves_.data();
        hole_last_[0] = static_cast<long>(holes_.size()) - 1;
    }
    FaceLoops(const FaceLoops &) = delete;
    FaceLoops &operator=(const FaceLoops &) = delete;

    // N_tessur on a fresh copy of the surface (the call rescales it).
    short mesh(FaceSurface kind, double tol, double **u, double **v, long *N, long ***lists,
               long **last, AllocationStack *stack) {
        kwtest::TestSurface s = make_face_surface(kind);
        return N_tessur(s.get(), outer_regions_, hole_regions_, 0, outer_last_, hole_last_,
                        curve_last_, tol, tol, 1e-6, u, v, N, lists, last, stack);
    }

private:
    std::unique_ptr<kwtest::TestCurve> outer_;
    std::vector<std::unique_ptr<kwtest::TestCurve>> holes_;
    Curve *outer_loop_[1] = {nullptr};
    std::vector<Curve *> hole_curves_;
    std::vector<Curve **> hole_ptrs_;
    Curve **outer_regions_[1] = {nullptr};
    Curve ***hole_regions_[1] = {nullptr};
    std::vector<long> curves_;
    long outer_last_[1] = {0}, hole_last_[1] = {-1};
    long *curve_last_[1] = {nullptr};
};

}  // namespace kwbench

#endif
