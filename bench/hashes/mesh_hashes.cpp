// Prints one line per trimmed face of a fixed table: the case, the status,
// the error code and routine name, the live point and triangle counts and a
// 64-bit FNV-1a hash of the mesh (the parameters of the live points and
// every neighbour list). Two builds are compared by running this program
// linked against each (scripts/result_hashes.sh with KW_HASH_PROGRAM set to
// this file), so a change meant to keep the meshes can be checked bit for
// bit: the benchmark face, seeded random faces on five surfaces at 1e-2,
// 1e-3 and 1e-4, and long loops and many holes on the plane.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/hashes/fnv_hash.h"
#include "bench/random_faces.h"

namespace {

using kwbench::Hash;

void report(const std::string &name, kwbench::FaceLoops &loops, kwbench::FaceSurface kind,
            double tol) {
    AllocationStack stack;
    N_inurbs(&stack);
    E_clrerr();
    double *u = nullptr, *v = nullptr;
    long N = -1, **lists = nullptr, *last = nullptr;
    const short status = loops.mesh(kind, tol, &u, &v, &N, &lists, &last, &stack);
    if (status != 0) {
        std::printf("%s status 1 code %ld %s\n", name.c_str(), NERR.code, NERR.name);
        N_enurbs(&stack);
        return;
    }
    Hash h;
    long points = 0, entries = 0;
    for (long k = 0; k <= N; ++k) {
        if (lists[k][0] == -1) continue;
        ++points;
        h.value(k);
        h.value(u[k]);
        h.value(v[k]);
        h.value(last[k]);
        for (long i = 0; i <= last[k]; ++i) h.value(lists[k][i]);
        entries += last[k] + 1;
    }
    long *a, *b, *c, tl = -1;
    const long triangles = N_tesbat(lists, last, N, &a, &b, &c, &tl, &stack) == 0 ? tl + 1 : -1;
    std::printf("%s status 0 points %ld triangles %ld entries %ld hash %016llx\n", name.c_str(),
                points, triangles, entries, static_cast<unsigned long long>(h.h));
    N_enurbs(&stack);
}

std::vector<kwtest::UV> circle(double cu, double cv, double r, int k, bool clockwise) {
    const double pi = std::acos(-1.0);
    std::vector<kwtest::UV> p;
    for (int i = 0; i < k; ++i) {
        const double a = 2 * pi * i / k * (clockwise ? -1 : 1);
        p.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
    }
    return p;
}

}  // namespace

int main() {
    using kwbench::FaceSurface;
    const double tols[] = {1e-2, 1e-3, 1e-4};
    const FaceSurface kinds[] = {FaceSurface::Wavy, FaceSurface::Band, FaceSurface::Hemisphere,
                                 FaceSurface::Cylinder, FaceSurface::Plane};
    {
        // The benchmark face as a 720-gon with a 240-gon hole.
        kwbench::RandomFace f{circle(0.5, 0.5, 0.45, 720, false),
                              {circle(0.58, 0.45, 0.15, 240, true)}};
        kwbench::FaceLoops loops(f);
        for (double tol : tols)
            for (FaceSurface kind : kinds)
                report(std::string("disc ") + kwbench::surface_name(kind) + " tol " +
                           std::to_string(tol),
                       loops, kind, tol);
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 g(seed);
        for (int trial = 0; trial < 8; ++trial) {
            const kwbench::RandomFace f = kwbench::random_face(g);
            kwbench::FaceLoops loops(f);
            for (double tol : tols)
                for (FaceSurface kind : kinds) {
                    if (tol < 1e-3 && trial % 2 == 1) continue;
                    report("seed " + std::to_string(seed) + " trial " + std::to_string(trial) +
                               " " + kwbench::surface_name(kind) + " tol " + std::to_string(tol),
                           loops, kind, tol);
                }
        }
    }
    {
        const double pi = std::acos(-1.0);
        std::vector<kwtest::UV> p;
        for (long i = 0; i < 3000; ++i) {
            const double a = 2 * pi * static_cast<double>(i) / 3000.0 + 0.1;
            const double r = 0.3 * (1 + 0.2 * std::sin(40 * a));
            p.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
        }
        kwbench::RandomFace f{p, {}};
        for (int k = 0; k < 36; ++k)
            f.holes.push_back(circle(0.36 + 0.056 * (k % 6), 0.36 + 0.056 * (k / 6), 0.015, 16,
                                     true));
        kwbench::FaceLoops loops(f);
        report("plane lobes and holes tol 0.001", loops, FaceSurface::Plane, 1e-3);
        report("wavy lobes and holes tol 0.001", loops, FaceSurface::Wavy, 1e-3);
    }
    return 0;
}
