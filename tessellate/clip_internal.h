// Shared state of the clipping of one box: the nodes along its four sides,
// the point arrays being extended, and the clip polygons being traced.
#ifndef KNOTWORK_TESSELLATE_CLIP_INTERNAL_H
#define KNOTWORK_TESSELLATE_CLIP_INTERNAL_H

#include "knotwork.h"

namespace knotwork::detail {

// The nodes of one box side in its direction of travel; the first node is
// the corner where the side starts, the last the corner where it ends.
struct SideNodes {
    long *point = nullptr;
    long *loop = nullptr;  // -1 for a grid point
    long *seg = nullptr;   // -1 for a grid point
    short *code = nullptr; // CrossingCode, -2 for a grid point
    short *visited = nullptr;
    long last = -1;
};

// The point arrays shared with the mesh, growing on the point stack.
struct MeshPoints {
    double *U = nullptr, *V = nullptr;
    long last = -1;
    long cap = -1;
    long step = 1;
    AllocationStack *stack = nullptr;

    short append(double u, double v) { return L_apppoi(&U, &V, &cap, step, u, v, &last, stack); }
};

// The polygons of one clipping, each an index list growing by `step`.
struct PolygonSet {
    long **list = nullptr;
    long *last = nullptr;
    long *cap = nullptr;
    long *parent = nullptr;
    long count = -1;  // highest polygon index in use
    long max = -1;    // highest polygon index allocated
    long step = 1;
    AllocationStack *stack = nullptr;

    // A new empty polygon; 0, or 1 (15, or 17 when more polygons are
    // opened than the clipping can hold).
    short open(long parent_index);
    short add(long index) {
        return L_apppov(&list[count], &cap[count], step, index, &last[count], stack);
    }
};

// Everything the tracing of one box reads and extends. Sides are held in
// the order of travel: sides[0..3] are the sides 1, 3, 2, 4.
struct ClipBox {
    SideNodes sides[4];
    double **loopU = nullptr, **loopV = nullptr;
    long *loopLast = nullptr;
    long loopPoints = 0;  // the points of all the loops
    double umin = 0, umax = 0, vmin = 0, vmax = 0, tol = 0;
    MeshPoints *points = nullptr;
    PolygonSet *polygons = nullptr;
};

// Traces the clip polygons of a box whose side nodes are built; R is the
// number of polygons still to start. Errors under "N_TESPOL": 17 for a
// polygon that cannot be traced, 15 from the allocators.
short trace_clip_polygons(ClipBox &box, long R);

// The clip polygons of one box, as N_tespol gives them, for a mesh point
// array that may hold more than *last + 1 entries: *pointCapacity is the
// highest index the arrays U and V hold, read on entry and updated as they
// grow, so that the boxes of one mesh share the spare room. Errors under
// "N_TESPOL", as N_tespol.
short clip_box_polygons(double **U, double **V, long *last, long *pointCapacity, long **grid,
                        long iMax, long jMax, long i0, long j0, long i1, long j1, short boxCode,
                        double **loopU, double **loopV, long *loopLast, long nl,
                        double *loopUmin, double *loopUmax, double *loopVmin, double *loopVmax,
                        double tol, long **bufferList, long *bufferLast, long *bufferCapacity,
                        long bufferStep, long ***polygons, long **polygonLast, long **parents,
                        long *polygonCount, AllocationStack *polygonStack,
                        AllocationStack *pointStack);

}  // namespace knotwork::detail

#endif
