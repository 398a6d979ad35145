// Deviation of a point or a segment from a circular arc in the xy plane
// (or from a straight piece, radius DBL_MAX). -DBL_MAX says that the datum
// lies outside the arc's angular range and has no deviation from it.

#include <cfloat>
#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::difference;
using knotwork::detail::distance;

// | |P - C| - r |: the radial deviation from the circle.
double radial(const Point &P, const Point &C, double r) { return std::fabs(distance(P, C) - r); }

// Whether the polar angle g lies in the arc's range between a0 and a1,
// which is never longer than 180 degrees and may wrap through 0.
bool in_range(double g, double a0, double a1) {
    if (std::fabs(a0 - a1) <= 180.0) {
        if (a0 == a1) return false;
        return std::fmin(a0, a1) <= g && g <= std::fmax(a0, a1);
    }
    if (a0 < 180.0 && 180.0 < a1) return (0.0 <= g && g <= a0) || (a1 <= g && g <= 360.0);
    if (a1 < 180.0 && 180.0 < a0) return (0.0 <= g && g <= a1) || (a0 <= g && g <= 360.0);
    return false;
}

// The perpendicular distance of P from the straight piece SE, or -DBL_MAX
// when its foot lies outside the piece.
short straight_deviation(const Point &P, const Point &S, const Point &E, double *out) {
    double d;
    if (G_disqab(P, S, E, &d) != 0) return 1;
    *out = d >= 0.0 ? d : -DBL_MAX;
    return 0;
}

// Clip the segment at the sector boundary: its crossing with the line from
// the centre through S, unless that misses or lies within MTOL of the end
// that keeps its deviation; then the crossing with the line through E.
short clip_to_sector(const Line &segment, const Line &toS, const Line &toE, const Point &kept,
                     Point *X, bool *clipped) {
    double t1, t2;
    short found = 0;
    if (G_intlnl(segment, toS, X, &t1, &t2, &found) != 0) return 1;
    if (found && distance(*X, kept) >= MTOL) {
        *clipped = true;
        return 0;
    }
    if (G_intlnl(segment, toE, X, &t1, &t2, &found) != 0) return 1;
    *clipped = found != 0;
    return 0;
}

}  // namespace

extern "C" {

short G_dispca(double r, double a0, double a1, Point P, Point C, Point S, Point E, double *out) {
    if (r == DBL_MAX) return straight_deviation(P, S, E, out);
    const double dev = radial(P, C, r);
    if (distance(P, S) <= MTOL || distance(P, E) <= MTOL) {
        *out = dev;
        return 0;
    }
    // The centre has no polar angle; it lies at distance r from every point
    // of the arc, so it counts as in range.
    const Point radius = difference(P, C);
    if (radius.x == 0.0 && radius.y == 0.0 && radius.z == 0.0) {
        *out = dev;
        return 0;
    }
    double g;
    if (G_vecdan(Point{1.0, 0.0, 0.0}, radius, &g) != 0) return 1;
    *out = in_range(g, a0, a1) ? dev : -DBL_MAX;
    return 0;
}

short G_dislci(double r, double a0, double a1, Point C, Point S, Point E, Point A, Point B,
               double *out) {
    if (r == DBL_MAX) {
        double dA, dB;
        if (straight_deviation(A, S, E, &dA) != 0) return 1;
        if (straight_deviation(B, S, E, &dB) != 0) return 1;
        *out = (dA == -DBL_MAX || dB == -DBL_MAX) ? -DBL_MAX : std::fmax(dA, dB);
        return 0;
    }
    double dA, dB;
    if (G_dispca(r, a0, a1, A, C, S, E, &dA) != 0) return 1;
    if (G_dispca(r, a0, a1, B, C, S, E, &dB) != 0) return 1;
    const bool hasA = dA != -DBL_MAX;
    const bool hasB = dB != -DBL_MAX;
    if (!hasA && !hasB) {
        *out = -DBL_MAX;
        return 0;
    }
    Line segment, toS, toE;
    G_makln1(&segment, A, B, 1);
    G_makln1(&toS, C, S, 0);
    G_makln1(&toE, C, E, 0);
    if (hasA != hasB) {
        Point X;
        bool clipped = false;
        if (clip_to_sector(segment, toS, toE, hasA ? A : B, &X, &clipped) != 0) return 1;
        if (!clipped) {
            *out = -DBL_MAX;
            return 0;
        }
        (hasA ? B : A) = X;
    }
    double worst = std::fmax(radial(A, C, r), radial(B, C, r));
    // The point of the segment nearest to the centre.
    Point F;
    double t;
    if (G_prjpab(C, A, B, &F, &t) != 0) return 1;
    const double m = (t >= 0.0 && t <= 1.0) ? radial(F, C, r) : -1.0;
    *out = std::fmax(worst, m);
    return 0;
}

}  // extern "C"
