// Classification of axis-parallel parameter boxes against closed trim
// polylines, the combination of the answers per region and over all
// regions, and the extent of a box in a subdivision grid.
#include <cfloat>
#include <cmath>

#include "core/internal.h"

namespace {

// The state of one box corner during the parity count.
struct CornerState {
    bool on_loop = false;
    long count = 0;
};

// True when x lies strictly between the two ends widened by tol.
inline bool between_ends(double x, double e0, double e1, double tol) {
    return (e0 - tol < x && x < e1 + tol) || (e1 - tol < x && x < e0 + tol);
}

// Both ends of a segment within tol of the line: the two corners on that
// line are on the loop when the segment spans their coordinate along it.
inline void mark_along(double s0, double s1, double line, double t0, double t1, double tol,
                       double c_low, double c_high, CornerState &low, CornerState &high) {
    if (!(std::fabs(s0 - line) < tol && std::fabs(s1 - line) < tol)) return;
    if (between_ends(c_low, t0, t1, tol)) low.on_loop = true;
    if (between_ends(c_high, t0, t1, tol)) high.on_loop = true;
}

// A ray from each corner of the line v = line towards +u: the segment
// (a, b)-(c, d) counts when one end is above the line by more than tol and
// the other below it or within tol of it.
inline void count_ray(double a, double b, double c, double d, double line, double tol,
                      double u_low, double u_high, CornerState &low, CornerState &high) {
    if (low.on_loop && high.on_loop) return;
    const bool counts = (d > line + tol && (b < line - tol || std::fabs(b - line) < tol)) ||
                        (b > line + tol && (d < line - tol || std::fabs(d - line) < tol));
    if (!counts) return;
    const double x = c + (line - d) * (c - a) / (d - b);
    CornerState *corners[2] = {&low, &high};
    const double us[2] = {u_low, u_high};
    for (int k = 0; k < 2; ++k) {
        CornerState &s = *corners[k];
        if (s.on_loop) continue;
        if (std::fabs(x - us[k]) < tol)
            s.on_loop = true;
        else if (x > us[k])
            ++s.count;
    }
}

// Does the segment (a, b)-(c, d) cross the box side at the constant
// coordinate `line` (u when vertical)? e0, e1 are the segment's ends across
// the side, f0, f1 along it, lo..hi the side's extent.
inline bool crosses_side(double e0, double f0, double e1, double f1, double line, double lo,
                         double hi, bool vertical, double tol) {
    const bool reaches = (line - tol < e1 && e0 < line + tol) || (line - tol < e0 && e1 < line + tol);
    if (!reaches) return false;
    if (std::fabs(e0 - line) < tol && lo - tol < f0 && f0 < hi + tol) return true;
    if (std::fabs(e1 - line) < tol && lo - tol < f1 && f1 < hi + tol) return true;
    if (vertical) return G_dolsin(e0, f0, e1, f1, line, lo, line, hi, tol) != 0;
    return G_dolsin(f0, e0, f1, e1, lo, line, hi, line, tol) != 0;
}

// The combination of one region's loop answers, shared by both combiners.
struct RegionAnswer {
    short outer;
    bool in_hole;
    bool contains;
    bool crossed;
};

inline RegionAnswer classify_region(double **U, double **V, const long *pointLast, long loopLast,
                                    const double *lumin, const double *lumax,
                                    const double *lvmin, const double *lvmax, double ua,
                                    double ub, double va, double vb, double tol,
                                    bool stop_outside) {
    RegionAnswer r{};
    r.outer = N_tesbip(U[0], V[0], pointLast[0], lumin[0], lumax[0], lvmin[0], lvmax[0], ua, ub,
                       va, vb, tol);
    if (stop_outside && r.outer == -1) return r;
    r.contains = (r.outer == 2);
    r.crossed = (r.outer == 0);
    for (long h = 1; h <= loopLast; ++h) {
        const short b = N_tesbip(U[h], V[h], pointLast[h], lumin[h], lumax[h], lvmin[h],
                                 lvmax[h], ua, ub, va, vb, tol);
        if (b == 1) {
            r.in_hole = true;
            return r;
        }
        if (b == 2) r.contains = true;
        if (b == 0) r.crossed = true;
    }
    return r;
}

inline short combine_flags(bool crossed, bool contains, bool inside) {
    if (crossed) return contains ? 3 : 0;
    if (contains) return 2;
    return inside ? 1 : -1;
}

}  // namespace

extern "C" {

short N_tesbip(double *U, double *V, long n, double lumin, double lumax, double lvmin,
               double lvmax, double ua, double ub, double va, double vb, double tol) {
    // 1. The boxes lie apart.
    if (ub + tol < lumin - tol || lumax + tol < ua - tol || vb + tol < lvmin - tol ||
        lvmax + tol < va - tol)
        return -1;
    // 2. The loop lies inside the box, at least tol from its sides.
    bool inside_box = true;
    for (long i = 0; i <= n && inside_box; ++i)
        inside_box = ua + tol <= U[i] && U[i] <= ub - tol && va + tol <= V[i] && V[i] <= vb - tol;
    if (inside_box) return 2;
    // 3. Corner parity: c1 (ua, va), c2 (ub, va), c3 (ua, vb), c4 (ub, vb).
    // A segment wholly above, below or left of the box, by a margin that
    // covers tol and the rounding of the tests, neither touches a corner
    // nor crosses a corner's ray: it is passed over.
    const double size = std::fabs(ua) + std::fabs(ub) + std::fabs(va) + std::fabs(vb) +
                        std::fabs(lumin) + std::fabs(lumax) + std::fabs(lvmin) +
                        std::fabs(lvmax) + 1.0;
    const double margin = 3.0 * tol + 16.0 * DBL_EPSILON * size;
    const double above = vb + margin, below = va - margin, left = ua - margin;
    CornerState c1, c2, c3, c4;
    for (long i = 1; i <= n; ++i) {
        const double a = U[i - 1], b = V[i - 1], c = U[i], d = V[i];
        if ((b > above && d > above) || (b < below && d < below) || (a < left && c < left))
            continue;
        mark_along(b, d, va, a, c, tol, ua, ub, c1, c2);  // bottom
        mark_along(a, c, ub, b, d, tol, va, vb, c2, c4);  // right
        mark_along(b, d, vb, a, c, tol, ua, ub, c3, c4);  // top
        mark_along(a, c, ua, b, d, tol, va, vb, c1, c3);  // left
        count_ray(a, b, c, d, va, tol, ua, ub, c1, c2);
        count_ray(a, b, c, d, vb, tol, ua, ub, c3, c4);
    }
    // 4. A corner on the loop.
    if (c1.on_loop || c2.on_loop || c3.on_loop || c4.on_loop) return 0;
    // 5. A segment that meets a side.
    for (long i = 1; i <= n; ++i) {
        const double a = U[i - 1], b = V[i - 1], c = U[i], d = V[i];
        using knotwork::detail::greater;
        using knotwork::detail::lesser;
        if (greater(a, c) + tol < ua - tol || lesser(a, c) - tol > ub + tol ||
            greater(b, d) + tol < va - tol || lesser(b, d) - tol > vb + tol)
            continue;
        if (crosses_side(a, b, c, d, ua, va, vb, true, tol) ||
            crosses_side(a, b, c, d, ub, va, vb, true, tol) ||
            crosses_side(b, a, d, c, va, ua, ub, false, tol) ||
            crosses_side(b, a, d, c, vb, ua, ub, false, tol))
            return 0;
    }
    // 6. Odd counts put a corner inside.
    const bool all_inside =
        (c1.count % 2 == 1) && (c2.count % 2 == 1) && (c3.count % 2 == 1) && (c4.count % 2 == 1);
    return all_inside ? 1 : -1;
}

short N_tesbit(double ***U, double ***V, long *loopLast, long **pointLast, long R, double **lumin,
               double **lumax, double **lvmin, double **lvmax, double ua, double ub, double va,
               double vb, double tol) {
    bool inside = false, contains = false, crossed = false;
    // A box inside a hole of one region may still lie in another region
    // (an island inside that hole), so a hole settles nothing for the
    // other regions.
    for (long r = 0; r <= R && !inside; ++r) {
        const RegionAnswer a = classify_region(U[r], V[r], pointLast[r], loopLast[r], lumin[r],
                                               lumax[r], lvmin[r], lvmax[r], ua, ub, va, vb, tol,
                                               false);
        if (a.in_hole) continue;
        contains = contains || a.contains;
        crossed = crossed || a.crossed;
        inside = (a.outer == 1);
    }
    return combine_flags(crossed, contains, inside);
}

short N_tesbil(double **U, double **V, long *pointLast, long loopLast, double *lumin,
               double *lumax, double *lvmin, double *lvmax, double ua, double ub, double va,
               double vb, double tol) {
    const RegionAnswer a = classify_region(U, V, pointLast, loopLast, lumin, lumax, lvmin, lvmax,
                                           ua, ub, va, vb, tol, true);
    if (a.outer == -1 || a.in_hole) return -1;
    return combine_flags(a.crossed, a.contains, true);
}

void N_tesbox(long **G, short *fu, short *fv, long iu, long iv, long *outIu, long *outIv) {
    *outIu = -1;
    *outIv = -1;
    const long p = G[iu][iv];
    if (p < 0 || fu[p] == 0 || fv[p] == 0) return;
    // A low box corner of a subdivision grid always has its far corners on
    // the grid lines through it, so both scans end inside the grid.
    long i = iu + 1;
    while (!(G[i][iv] >= 0 && fv[G[i][iv]] != 0)) ++i;
    long j = iv + 1;
    while (!(G[iu][j] >= 0 && fu[G[iu][j]] != 0)) ++j;
    *outIu = i;
    *outIv = j;
}

}  // extern "C"
