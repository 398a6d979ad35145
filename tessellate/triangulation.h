// The advancing-front triangulation of clip polygons into per-point fans,
// and the chaining of the fans into the mesh's neighbour lists.
#ifndef KNOTWORK_TESSELLATE_TRIANGULATION_H
#define KNOTWORK_TESSELLATE_TRIANGULATION_H

#include "knotwork.h"

namespace knotwork::detail {

// The fan end marker: the largest 32-bit integer, in a 64-bit entry.
constexpr long kFanSentinel = 2147483647L;

// Fans per point to begin with: one per box corner meeting at it.
constexpr int kFanSlots = 4;

// Per-point fans (four slots per point to begin with, one per box meeting
// at it; more where loops pass a point several times), the current slot and
// touched flag per point, and the front edge stack; all on one stack (the
// caller's scratch).
struct FanTable {
    long ***fan = nullptr;    // fan[s][p], s below S; null: slot free
    long **fanLast = nullptr; // highest index of fan[s][p]; -1: slot free
    long *slot = nullptr;     // current slot per point, -1 none
    short *touched = nullptr;
    long P = -1;              // highest point index the tables hold
    long *front_start = nullptr, *front_end = nullptr;
    long top = -1;
    long cap = -1;
    int S = kFanSlots;        // slots per point
    AllocationStack *stack = nullptr;

    // Tables for the points 0..P and an empty front of capacity 30.
    short init(long points, AllocationStack *s);
    // Room for the points 0..n.
    short reserve(long n);
    // Twice the slots per point.
    short widen();
};

// Triangulates the clip polygons of one box (index lists, highest indices,
// parents -1 for outer polygons, highest polygon index) over the points
// u, v [0..n]. The lists are cleaned in place (closing repeat and repeated
// consecutive indices removed). box (umin, umax, vmin, vmax), when not null,
// names the box whose side points stay apart where points within tol are
// joined. Errors under "N_TESDEL": 17 inconsistent
// polygons or a front that cannot advance, 11 a refused angle measure; 15
// from allocators.
short triangulate_box(FanTable &F, double *u, double *v, long n, long **polygons,
                      long *polygonLast, long *parents, long count, double tol,
                      const double *box = nullptr);

// The neighbour list of every point 0..n from its fans, on the stack.
short chain_fans(const FanTable &F, long n, long ***lists, long **listLast,
                 AllocationStack *stack);

}  // namespace knotwork::detail

#endif
