// A uniform grid over [0, 1]^2 as the domain subdivision would give it
// (all nodes present, corner flags, classes from N_tesbit), with its point
// arrays on a stack, ready for the triangulation step N_tesdel.
#ifndef KNOTWORK_TESTS_SUPPORT_GRID_MESH_H
#define KNOTWORK_TESTS_SUPPORT_GRID_MESH_H

#include <vector>

#include "knotwork.h"
#include "support/trim_loops.h"

namespace kwtest {

// cells x cells boxes; run() clips and triangulates them against the loops.
struct GridMesh {
    long cells;
    double *u = nullptr, *v = nullptr;
    long n = -1;
    short *fu = nullptr, *fv = nullptr;
    std::vector<std::vector<long>> G;
    std::vector<std::vector<short>> K;
    std::vector<long *> grows;
    std::vector<short *> krows;

    GridMesh(long c, LoopSet &loops, double tol, AllocationStack *stack) : cells(c) {
        const long total = (c + 1) * (c + 1) - 1;
        u = S_getr1d(total, stack);
        v = S_getr1d(total, stack);
        fu = S_getf1d(total, stack);
        fv = S_getf1d(total, stack);
        G.assign(c + 1, std::vector<long>(c + 1));
        K.assign(c + 1, std::vector<short>(c + 1, -2));
        for (long i = 0; i <= c; ++i)
            for (long j = 0; j <= c; ++j) {
                ++n;
                u[n] = static_cast<double>(i) / c;
                v[n] = static_cast<double>(j) / c;
                fu[n] = i < c;
                fv[n] = j < c;
                G[i][j] = n;
            }
        for (long i = 0; i < c; ++i)
            for (long j = 0; j < c; ++j)
                K[i][j] = N_tesbit(loops.U(), loops.V(), loops.loopLast(), loops.pointLast(),
                                   loops.R(), loops.box(0), loops.box(1), loops.box(2),
                                   loops.box(3), u[G[i][j]], u[G[i + 1][j + 1]], v[G[i][j]],
                                   v[G[i + 1][j + 1]], tol);
        for (auto &r : G) grows.push_back(r.data());
        for (auto &r : K) krows.push_back(r.data());
    }
    short run(LoopSet &loops, double tol, long ***lists, long **last, AllocationStack *stack) {
        return N_tesdel(&u, &v, &n, fu, fv, grows.data(), krows.data(), cells, cells, loops.U(),
                        loops.V(), loops.loopLast(), loops.pointLast(), loops.R(), loops.box(0),
                        loops.box(1), loops.box(2), loops.box(3), tol, lists, last, stack);
    }
};

}  // namespace kwtest

#endif
