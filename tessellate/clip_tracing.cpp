// Tracing of clip polygons in a crossed box: along a loop through the box
// interior from an entry node to its exit node, then counter-clockwise
// along the box sides to the next entry, until the polygon closes.
#include "tessellate/clip_internal.h"

#include <initializer_list>

#include "core/internal.h"

namespace {

using knotwork::detail::ClipBox;
using knotwork::detail::fail;
using knotwork::detail::SideNodes;

constexpr const char *kName = "N_TESPOL";
constexpr short kSideCode[4] = {1, 3, 2, 4};

// Order index (0..3 for the sides 1, 3, 2, 4) of a side code.
int order_of(short side) {
    switch (side) {
        case 1: return 0;
        case 3: return 1;
        case 2: return 2;
        default: return 3;
    }
}

}  // namespace

extern "C" {

short L_findip(long *p1, short *c1, short *vis1, long *loop1, long *seg1, long last1, long *p3,
               short *c3, short *vis3, long *loop3, long *seg3, long last3, long *p2, short *c2,
               short *vis2, long *loop2, long *seg2, long last2, long *p4, short *c4, short *vis4,
               long *loop4, long *seg4, long last4, long *outLoop, long *outSeg, short *outSide,
               long *outPos, long *outPoint) {
    long *P[4] = {p1, p3, p2, p4};
    short *C[4] = {c1, c3, c2, c4};
    short *Vis[4] = {vis1, vis3, vis2, vis4};
    long *Lp[4] = {loop1, loop3, loop2, loop4};
    long *Sg[4] = {seg1, seg3, seg2, seg4};
    const long last[4] = {last1, last3, last2, last4};
    for (short want : {static_cast<short>(1), static_cast<short>(4)})
        for (int o = 0; o < 4; ++o)
            for (long j = 0; j <= last[o]; ++j)
                if (Vis[o][j] == 0 && C[o][j] == want) {
                    *outLoop = Lp[o][j];
                    *outSeg = Sg[o][j];
                    *outSide = kSideCode[o];
                    *outPos = j;
                    *outPoint = P[o][j];
                    return 0;
                }
    return 1;
}

short L_findcp(long *p1, long *loop1, long *seg1, short *c1, long last1, long *p3, long *loop3,
               long *seg3, short *c3, long last3, long *p2, long *loop2, long *seg2, short *c2,
               long last2, long *p4, long *loop4, long *seg4, short *c4, long last4, long L,
               long *loopLast, long s, long cur, short *outSide, long *outPos, long *outPoint) {
    long *P[4] = {p1, p3, p2, p4};
    long *Lp[4] = {loop1, loop3, loop2, loop4};
    long *Sg[4] = {seg1, seg3, seg2, seg4};
    short *C[4] = {c1, c3, c2, c4};
    const long last[4] = {last1, last3, last2, last4};
    for (int o = 0; o < 4; ++o)
        for (long j = 0; j <= last[o]; ++j)
            if (Lp[o][j] == L && Sg[o][j] == s && P[o][j] != cur) {
                *outSide = kSideCode[o];
                *outPos = j;
                *outPoint = P[o][j];
                return 0;
            }
    // The following segment; at most four candidates (a segment meets the
    // boundary at most twice, a corner node is listed on two sides).
    const long next = (s + 1) % loopLast[L];
    int cand_o[4];
    long cand_j[4];
    int count = 0;
    for (int o = 0; o < 4; ++o)
        for (long j = 0; j <= last[o]; ++j)
            if (Lp[o][j] == L && Sg[o][j] == next && P[o][j] != cur) {
                if (count == 4) return 1;
                cand_o[count] = o;
                cand_j[count] = j;
                ++count;
            }
    if (count == 0) return 1;
    int pick = 0;
    bool one_point = true;
    for (int k = 1; k < count; ++k)
        one_point = one_point && P[cand_o[k]][cand_j[k]] == P[cand_o[0]][cand_j[0]];
    if (!one_point) {
        pick = -1;
        for (int k = 0; k < count && pick < 0; ++k)
            if (C[cand_o[k]][cand_j[k]] == 4) pick = k;
        // A touching node of the following segment is the loop vertex at
        // its start: the first of its nodes along the loop.
        for (int k = 0; k < count && pick < 0; ++k)
            if (C[cand_o[k]][cand_j[k]] == 5) pick = k;
        if (pick < 0) return 1;
    }
    *outSide = kSideCode[cand_o[pick]];
    *outPos = cand_j[pick];
    *outPoint = P[cand_o[pick]][cand_j[pick]];
    return 0;
}

long L_corner(short side, long j, long last1, long last3, long last2, long last4) {
    long last;
    switch (side) {
        case 1: last = last1; break;
        case 3: last = last3; break;
        case 2: last = last2; break;
        case 4: last = last4; break;
        default: return 0;
    }
    return (j == 0 || j == last) ? 1 : 0;
}

long L_poibox(double pu, double pv, double umin, double umax, double vmin, double vmax,
              double tol) {
    return (umin + tol <= pu && pu <= umax - tol && vmin + tol <= pv && pv <= vmax - tol) ? 1 : 0;
}

}  // extern "C"

namespace knotwork::detail {

short trace_clip_polygons(ClipBox &box, long R) {
    SideNodes *sd = box.sides;
    auto node_last = [&](int o) { return sd[o].last; };
    auto not_entry = [](short code) { return code != 1 && code != 4; };
    // Whether segment g of loop L has an exit node at a point other than q.
    auto exits_elsewhere = [&](long L, long g, long q) {
        for (int o = 0; o < 4; ++o)
            for (long j = 0; j <= sd[o].last; ++j)
                if (sd[o].loop[j] == L && sd[o].seg[j] == g && sd[o].code[j] == -1 &&
                    sd[o].point[j] != q)
                    return true;
        return false;
    };
    // A box corner is listed as the last node of one side and the first of
    // the next: both entries are marked, so that a corner entry reached
    // along one side is not started again from the other.
    auto mark = [&](int o, long j) {
        sd[o].visited[j] = 1;
        if (j == sd[o].last) sd[(o + 1) % 4].visited[0] = 1;
        if (j == 0) sd[(o + 3) % 4].visited[sd[(o + 3) % 4].last] = 1;
    };
    while (R > 0) {
        long L = 0, s = 0, j = 0, p = 0;
        short side = 0;
        if (L_findip(sd[0].point, sd[0].code, sd[0].visited, sd[0].loop, sd[0].seg, sd[0].last,
                     sd[1].point, sd[1].code, sd[1].visited, sd[1].loop, sd[1].seg, sd[1].last,
                     sd[2].point, sd[2].code, sd[2].visited, sd[2].loop, sd[2].seg, sd[2].last,
                     sd[3].point, sd[3].code, sd[3].visited, sd[3].loop, sd[3].seg, sd[3].last,
                     &L, &s, &side, &j, &p))
            return fail(KW_ERR_ZERO_VECTOR, kName);
        int o = order_of(side);
        mark(o, j);
        --R;
        if (box.polygons->open(-1) || box.polygons->add(p)) return 1;
        bool follow_loop = true, F = true, T = false;
        short K = -2;
        long cur = p;
        const long start = p;
        long steps = -1;
        // The walk takes one step per loop vertex, exit, entry or side node
        // (of every loop it follows); the bound stops a trace that would run
        // on.
        const long side_nodes = sd[0].last + sd[1].last + sd[2].last + sd[3].last + 4;
        double pu = box.loopU[L][(s + 1) % box.loopLast[L]];
        double pv = box.loopV[L][(s + 1) % box.loopLast[L]];
        // Adds the node point p unless it is the start, and clears F then.
        auto add_point = [&](long q) -> short {
            if (q == start) return 0;
            F = false;
            return box.polygons->add(q);
        };
        while (cur != start || F) {
            if (++steps > 4 * box.loopPoints + 2 * side_nodes) return fail(KW_ERR_ZERO_VECTOR, kName);
            if (L_poibox(pu, pv, box.umin, box.umax, box.vmin, box.vmax, box.tol) == 1) {
                // A loop vertex inside the box becomes a mesh point.
                if (box.points->append(pu, pv)) return 1;
                cur = box.points->last;
                if (add_point(cur)) return 1;
                s = (s + 1) % box.loopLast[L];
                pu = box.loopU[L][(s + 1) % box.loopLast[L]];
                pv = box.loopV[L][(s + 1) % box.loopLast[L]];
                continue;
            }
            if (follow_loop) {
                if (L_findcp(sd[0].point, sd[0].loop, sd[0].seg, sd[0].code, sd[0].last,
                             sd[1].point, sd[1].loop, sd[1].seg, sd[1].code, sd[1].last,
                             sd[2].point, sd[2].loop, sd[2].seg, sd[2].code, sd[2].last,
                             sd[3].point, sd[3].loop, sd[3].seg, sd[3].code, sd[3].last, L,
                             box.loopLast, s, cur, &side, &j, &p))
                    return fail(KW_ERR_ZERO_VECTOR, kName);
                o = order_of(side);
                K = sd[o].code[j];
                // A loop vertex within tol of the side, not a mesh point of
                // its own, is listed as a touching node (code 5). Reached
                // along the loop with the loop going on into the box, it is a
                // point of the loop's path, not its exit: the trace goes on
                // along the loop from it.
                // So it is too when the segment from it leaves the box
                // through a side elsewhere (an exit node of that segment).
                if (K == 5 && sd[o].loop[j] == L && sd[o].seg[j] == (s + 1) % box.loopLast[L]) {
                    const long n = box.loopLast[L], q = (sd[o].seg[j] + 1) % n;
                    if (L_poibox(box.loopU[L][q], box.loopV[L][q], box.umin, box.umax, box.vmin,
                                 box.vmax, box.tol) == 1 ||
                        exits_elsewhere(L, sd[o].seg[j], p)) {
                        s = sd[o].seg[j];
                        pu = box.loopU[L][q];
                        pv = box.loopV[L][q];
                        cur = p;
                        if (add_point(cur)) return 1;
                        continue;
                    }
                }
                pu = box.points->U[p];
                pv = box.points->V[p];
                if (K == 4 && L == 0) {
                    mark(o, j);
                    --R;
                }
                follow_loop = false;
                cur = p;
                if (add_point(cur)) return 1;
                if (K == 4) F = false;
                continue;
            }
            const bool entry = (K == 1) || (K == 4 && (L == 0 || T));
            if (entry) {
                L = sd[o].loop[j];
                s = sd[o].seg[j];
                if (cur != start) {
                    mark(o, j);
                    if (!(K == 4 && L == 0)) --R;
                }
                pu = box.loopU[L][(s + 1) % box.loopLast[L]];
                pv = box.loopV[L][(s + 1) % box.loopLast[L]];
                follow_loop = true;
                K = -2;
                T = false;
                continue;
            }
            if (L_corner(kSideCode[o], j, node_last(0), node_last(1), node_last(2),
                         node_last(3)) == 0) {
                ++j;
            } else {
                if (j != 0) o = (o + 1) % 4;
                j = 1;
            }
            // At a corner whose twin on the next side is an entry (a loop
            // crossing recorded on that side only), the walk takes the
            // twin.
            if (j == sd[o].last && not_entry(sd[o].code[j]) &&
                !not_entry(sd[(o + 1) % 4].code[0])) {
                o = (o + 1) % 4;
                j = 0;
            }
            cur = sd[o].point[j];
            K = sd[o].code[j];
            pu = box.points->U[cur];
            pv = box.points->V[cur];
            if (K == 4) T = true;
            if (add_point(cur)) return 1;
        }
    }
    return 0;
}

}  // namespace knotwork::detail
