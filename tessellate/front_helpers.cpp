// Helpers of the advancing-front triangulation: array fill, side and angle
// tests, the segment-against-polygons test, the front update, the corner
// test and the polygon-edge test.
#include <cmath>

#include "core/geom_inline.h"
#include "core/internal.h"
#include "tessellate/triangulation.h"

namespace {

// Removes the first front entry joining p and q (either direction); true
// when one was found.
bool remove_edge(long p, long q, long *start, long *end, long *top) {
    for (long k = 0; k <= *top; ++k)
        if ((start[k] == p && end[k] == q) || (start[k] == q && end[k] == p)) {
            // Later entries move down one place, so the front keeps its order; top is the index of
            // the last entry, and -1 means an empty front.
            for (long m = k; m < *top; ++m) {
                start[m] = start[m + 1];
                end[m] = end[m + 1];
            }
            --*top;
            return true;
        }
    return false;
}

}  // namespace

extern "C" {

void L_initdl(long *array, long from, long to, long value) {
    for (long k = from; k <= to; ++k) array[k] = value;
}

// The sign of the cross product of (dx, dy) with (x0, y0) decides: direction (1, 0) gives 2 for
// (0, 1) and 1 for (0, -1). Zero counts as 2.
short L_sidets(double x0, double y0, double dx, double dy) {
    return (dx * y0 - dy * x0 >= 0.0) ? 2 : 1;
}

// Yields the cosine times its own magnitude, which keeps sign and order without a square root: (1,
// 0) with (1, 1) gives 1 / 2 = 0.5, with (-1, 1) gives -0.5.
short L_cosine(double ax, double ay, double bx, double by, double *out) {
    const double g = ax * bx + ay * by;
    const double den = (ax * ax + ay * ay) * (bx * bx + by * by);
    return knotwork::detail::guarded_divide(g * std::fabs(g), den, *out, "N_TESDEL") ? 0 : 1;
}

long L_linpol(double x0, double y0, double x1, double y1, double dx, double dy, double *u,
              double *v, long **polygons, long *polygonLast, long last, double tol) {
    const double m = tol;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A segment no longer than a hundredth of the tolerance counts as cutting nothing.
    if (0.01 * m >= len) return 0;
    for (long q = 0; q <= last; ++q) {
        const long *P = polygons[q];
        const long h = polygonLast[q];
        for (long k = 0; k <= h; ++k) {
            // h is the last index, so the edge from P[h] wraps to P[0].
            const long A = P[k], B = P[(k == h) ? 0 : k + 1];
            if (knotwork::detail::segment_cuts_edge(x0, y0, x1, y1, dx, dy, len, u[A], v[A], u[B],
                                                    v[B], m, LTOL))
                return 1;
        }
    }
    return 0;
}

short L_edgtch(long a, long b, long c, long *start, long *end, long *top, short *touched) {
    // Both removals must run before the results are combined, since each one changes the front.
    const bool ac = remove_edge(a, c, start, end, top);
    const bool cb = remove_edge(c, b, start, end, top);
    return knotwork::detail::touch_code(ac, cb, touched[c] != 0);
}

// Tests x against the two arms at q; tol bounds cross products, not distances. With q (0, 0), p
// (0, 1), r (1, 0), x (1, 1): cp = -1, cr = 1, so 1.
long L_poispn(double *u, double *v, long p, long q, long r, long x, double tol) {
    const double xu = u[x] - u[q], xv = v[x] - v[q];
    const double cp = (u[p] - u[q]) * xv - (v[p] - v[q]) * xu;
    const double cr = (u[r] - u[q]) * xv - (v[r] - v[q]) * xu;
    return (cp <= tol && cr >= -tol) ? 1 : 0;
}

long L_bndedg(long p, long q, long **polygons, long *polygonLast, long last) {
    for (long k = 0; k <= last; ++k) {
        const long *P = polygons[k];
        const long h = polygonLast[k];
        for (long i = 0; i <= h; ++i) {
            // The scan continues after a failed match because p may occur again.
            if (P[i] != p) continue;
            const long next = P[(i == h) ? 0 : i + 1];
            const long prev = P[(i == 0) ? h : i - 1];
            if (next == q || prev == q) return 1;
        }
    }
    return 0;
}

}  // extern "C"
