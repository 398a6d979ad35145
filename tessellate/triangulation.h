// The advancing-front triangulation of clip polygons into per-point fans,
// and the chaining of the fans into the mesh's neighbour lists.
#ifndef KNOTWORK_TESSELLATE_TRIANGULATION_H
#define KNOTWORK_TESSELLATE_TRIANGULATION_H

#include <limits>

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

// The outcome of a triangle a, b, c on the front edge a -> b: 3 both
// front edges a-c and c-b were there (and are removed), 2 only a-c, 1 only
// c-b, 0 neither and c already on the front (the edge waits), 4 neither and
// c new.
inline short touch_code(bool ac, bool cb, bool touched) {
    if (ac && cb) return 3;
    if (ac) return 2;
    if (cb) return 1;
    return touched ? 0 : 4;
}

// Per-point fans (four slots per point to begin with, one per box meeting
// at it; more where loops pass a point several times), the current slot and
// touched flag per point, and the front; all on one stack (the caller's
// scratch).
//
// The front is a sequence of edges kept in a ring at absolute positions
// lo..hi (hi the top, where edges are taken and pushed; an edge that must
// wait goes below lo). A removed edge is marked dead where it stands and
// leaves the ring once it reaches an end, so the order of the others is
// kept. Every live edge is linked into a list per end point (head per
// point), so that the first edge joining two points is found among the few
// front edges at one of them.
struct BoxScratch;

struct FanTable {
    FanTable() = default;
    FanTable(const FanTable &) = delete;
    FanTable &operator=(const FanTable &) = delete;
    // Gives back the working storage of the triangulation (the tables
    // themselves stay on their stack).
    ~FanTable();

    long ***fan = nullptr;    // fan[s][p], s below S; null: slot free
    long **fanLast = nullptr; // highest index of fan[s][p]; -1: slot free
    long *slot = nullptr;     // current slot per point, -1 none
    short *touched = nullptr;
    long *head = nullptr;     // first front edge at each point, kNoEdge none
    long P = -1;              // highest point index the tables hold
    // Per ring slot (position & mask): the edge's points (start -1: dead)
    // and its neighbours in the lists of its start and of its end point.
    long *fs = nullptr, *fe = nullptr;
    long *s_next = nullptr, *s_prev = nullptr, *e_next = nullptr, *e_prev = nullptr;
    long lo = 0, hi = -1;     // positions of the bottom and the top
    long live = 0;            // edges on the front
    long mask = -1;           // ring size - 1 (a power of two)
    int S = kFanSlots;        // slots per point
    AllocationStack *stack = nullptr;
    // Working storage of triangulate_box, kept from box to box so that its
    // arrays grow once; taken on first use.
    BoxScratch *scratch = nullptr;

    static constexpr long kNoEdge = std::numeric_limits<long>::min();

    // Tables for the points 0..P and an empty front.
    short init(long points, AllocationStack *s);
    // Room for the points 0..n.
    short reserve(long n);
    // Twice the slots per point.
    short widen();

    // An empty front; the heads of the points that are to join it must be
    // cleared with clear_point.
    void clear_front() {
        lo = 0;
        hi = -1;
        live = 0;
    }
    void clear_point(long p) { head[p] = kNoEdge; }
    long at(long pos) const { return static_cast<long>(static_cast<unsigned long>(pos) &
                                                       static_cast<unsigned long>(mask)); }
    long top_start() const { return fs[at(hi)]; }
    long top_end() const { return fe[at(hi)]; }
    // The edge a -> b on top of the front.
    short push(long a, long b);
    // The top edge moved to the bottom.
    short requeue_top();
    // The top edge taken off.
    void pop() { drop(hi); }
    // Removes the first front edge (lowest position) joining p and q in
    // either direction; true when there was one.
    bool remove(long p, long q);

private:
    short place(long pos, long a, long b);
    void drop(long pos);
    short grow();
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
