// The advancing-front triangulation of clip polygons into per-point fans,
// and the chaining of the fans into the mesh's neighbour lists.
#ifndef KNOTWORK_TESSELLATE_TRIANGULATION_H
#define KNOTWORK_TESSELLATE_TRIANGULATION_H

#include "knotwork.h"

namespace knotwork::detail {

// The test of L_linpol for one polygon edge A-B against the segment from
// (x0, y0) to (x1, y1) = (x0, y0) + (dx, dy) of length len, with the margin
// m: true when the segment cuts the edge.
inline bool segment_cuts_edge(double x0, double y0, double x1, double y1, double dx, double dy,
                              double len, double ua, double va, double ub, double vb, double m,
                              double ltol) {
    const double lo_x = x0 < x1 ? x0 : x1, hi_x = x0 < x1 ? x1 : x0;
    const double lo_y = y0 < y1 ? y0 : y1, hi_y = y0 < y1 ? y1 : y0;
    if (lo_x + m > (ua > ub ? ua : ub) - m || hi_x - m < (ua < ub ? ua : ub) + m ||
        lo_y + m > (va > vb ? va : vb) - m || hi_y - m < (va < vb ? va : vb) + m)
        return false;
    const double t = dx * (y0 - va) - dy * (x0 - ua);
    const double w = dx * (y0 - vb) - dy * (x0 - ub);
    const double band = 2.0 * m * len;
    if (t * w > 0.0 && (t > band || t < -band) && (w > band || w < -band)) return false;
    const double D = dy * (ua - ub) - dx * (va - vb);
    if (D < ltol && D > -ltol) return false;
    const double r = (va - vb) * (x0 - ua) - (ua - ub) * (y0 - va);
    if (D > 0.0) return m <= t && t <= D - m && m <= r && r <= D - m;
    return D + m <= t && t <= -m && D + m <= r && r <= -m;
}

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
