// Flatness test of a surface patch on its control net: every control point
// within the tolerance of one plane and the boundary rows and columns
// straight; otherwise the direction in which the patch bends more.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/geom_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::cross;
using knotwork::detail::difference;
using knotwork::detail::distance;
using knotwork::detail::dot;
using knotwork::detail::euclid;
using knotwork::detail::LocalStack;

// Every line of the net along one direction is a single point: rows
// (along_u: P[i][j] against P[i-1][j]) or columns.
bool lines_collapse(ControlPoint **P, long n, long m, bool along_u) {
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            if (along_u && i == 0) continue;
            if (!along_u && j == 0) continue;
            const Point a = euclid(P[i][j]);
            const Point b = along_u ? euclid(P[i - 1][j]) : euclid(P[i][j - 1]);
            if (distance(a, b) > MTOL) return false;
        }
    return true;
}

// A patch closed in one direction: flat only when it degenerates to a
// straight curve running in the other direction. dir is N_tooscx's
// direction of that curve; straight/bent the answers.
short closed_patch(Surface *patch, bool columns_collapse, short dir, short bent_d,
                   short other_d, double tol, short *flat, short *d) {
    if (!columns_collapse) {
        *flat = 0;
        *d = other_d;
        return 0;
    }
    LocalStack local;
    Curve iso;
    U_inicur(&iso);
    const double t = (dir == 2) ? patch->uknt->U[0] : patch->vknt->U[0];
    if (N_tooscx(patch, t, dir, &iso, local) != 0) return 1;
    if (U_iscurl(&iso, tol) != 0) {
        *flat = 1;
    } else {
        *flat = 0;
        *d = bent_d;
    }
    return 0;
}

// The unit average of the four corner normals, each reversed when it
// points against the longest; 0, or 1 (error 17) for a zero average.
short average_normal(Point Nc[4], Point *N) {
    int ref = 0;
    double best = dot(Nc[0], Nc[0]);
    for (int k = 1; k < 4; ++k) {
        const double l = dot(Nc[k], Nc[k]);
        if (l > best) {
            best = l;
            ref = k;
        }
    }
    Point sum{0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
        const double s = (dot(Nc[k], Nc[ref]) < 0.0) ? -0.25 : 0.25;
        sum.x += s * Nc[k].x;
        sum.y += s * Nc[k].y;
        sum.z += s * Nc[k].z;
    }
    double mag;
    return G_vecnor(sum, N, &mag);
}

}  // namespace

extern "C" {

short U_issurf(Surface *patch, double tol, short *flat, short *d) {
    ControlPoint **P = patch->net->Pw;
    const long n = patch->net->n;
    const long m = patch->net->m;
    // 1., 2. Closed patches.
    if (U_issurc(patch, 1) != 0)
        return closed_patch(patch, lines_collapse(P, n, m, true), 2, 1, 2, tol, flat, d);
    if (U_issurc(patch, 2) != 0)
        return closed_patch(patch, lines_collapse(P, n, m, false), 1, 2, 1, tol, flat, d);
    // 3. Flat until shown otherwise.
    *flat = 1;
    // The distances from the plane, row by row: in place for the small nets
    // of the subdivision's patches, on the routine's own stack otherwise.
    constexpr long kInPlace = 64;
    double in_place[kInPlace];
    LocalStack local;
    const long width = m + 1;
    double *D = in_place;
    if ((n + 1) * width > kInPlace && !(D = S_getr1d((n + 1) * width - 1, local))) return 1;
    const Point P00 = euclid(P[0][0]), Pn0 = euclid(P[n][0]);
    const Point P0m = euclid(P[0][m]), Pnm = euclid(P[n][m]);
    // 4. Collapsed boundaries.
    if ((U_dssupl(patch, 1) != 0 && U_dssupl(patch, 2) != 0) ||
        (U_dssupl(patch, 3) != 0 && U_dssupl(patch, 4) != 0)) {
        *flat = 0;
        const bool z1 = distance(P00, Pn0) < MTOL, z2 = distance(P0m, Pnm) < MTOL;
        const bool z3 = distance(P00, P0m) < MTOL, z4 = distance(Pn0, Pnm) < MTOL;
        if (z1 && z2 && z3 && z4) {
            if (U_issurp(patch) != 0)
                *flat = 1;
            else
                *d = 1;
        } else if (z1 && z2) {
            *d = 1;
        } else if (z3 && z4) {
            *d = 2;
        }
        return 0;
    }
    // 5. The reference plane through the corners' centroid.
    const Point M{0.25 * (P00.x + Pn0.x + P0m.x + Pnm.x), 0.25 * (P00.y + Pn0.y + P0m.y + Pnm.y),
                  0.25 * (P00.z + Pn0.z + P0m.z + Pnm.z)};
    Point Nc[4] = {cross(difference(Pn0, P00), difference(P0m, P00)),
                   cross(difference(Pn0, P00), difference(Pnm, Pn0)),
                   cross(difference(Pnm, P0m), difference(P0m, P00)),
                   cross(difference(Pnm, P0m), difference(Pnm, Pn0))};
    Point N;
    if (average_normal(Nc, &N) != 0) {
        // The corner quadrilateral has no direction: the surface normals
        // just inside the corners of the parameter box instead.
        const double *U = patch->uknt->U, *V = patch->vknt->U;
        const double ua = U[patch->p], ub = U[patch->uknt->m - patch->p];
        const double va = V[patch->q], vb = V[patch->vknt->m - patch->q];
        const double du = 0.01 * (ub - ua), dv = 0.01 * (vb - va);
        const double us[4] = {ua + du, ub - du, ua + du, ub - du};
        const double vs[4] = {va + dv, va + dv, vb - dv, vb - dv};
        for (int k = 0; k < 4; ++k) {
            Point S, Tu, Tv;
            if (N_surnor(patch, us[k], vs[k], 1, 1, &S, &Tu, &Tv, &Nc[k]) != 0) return 1;
        }
        if (average_normal(Nc, &N) != 0) return 1;
    }
    const double h = dot(N, M);
    // 6. Distances from the plane. The patch lies in the convex hull of its
    // control points, so within the slab between the nearest and the
    // farthest of them, parallel to the plane; so do the triangles spanned
    // by points of the patch. The slab's width, not the distance from the
    // plane, is held to the tolerance: then every such triangle lies within
    // the tolerance of the patch.
    double lowest = DBL_MAX, highest = -DBL_MAX;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            const double d = dot(N, euclid(P[i][j])) - h;
            D[i * width + j] = std::fabs(d);
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
    const bool plane_ok = highest - lowest <= tol;
    if (!plane_ok) {
        // 8. Halve across the direction of the larger spread.
        double spread_u = 0.0, spread_v = 0.0;
        for (long j = 0; j <= m; ++j) {
            double lo = D[j], hi = D[j];
            for (long i = 1; i <= n; ++i) {
                lo = std::min(lo, D[i * width + j]);
                hi = std::max(hi, D[i * width + j]);
            }
            spread_u += hi - lo;
        }
        for (long i = 0; i <= n; ++i) {
            double lo = D[i * width], hi = D[i * width];
            for (long j = 1; j <= m; ++j) {
                lo = std::min(lo, D[i * width + j]);
                hi = std::max(hi, D[i * width + j]);
            }
            spread_v += hi - lo;
        }
        spread_u /= static_cast<double>(m + 1);
        spread_v /= static_cast<double>(n + 1);
        *flat = 0;
        *d = (spread_u <= spread_v) ? 1 : 2;
        return 0;
    }
    // 7. Straightness of the four boundaries.
    double max_u = 0.0, max_v = 0.0, e = 0.0;
    for (long i = 1; i < n; ++i) {
        if (G_dispab(euclid(P[i][0]), P00, Pn0, &e) != 0) return 1;
        max_u = std::max(max_u, e);
        if (G_dispab(euclid(P[i][m]), P0m, Pnm, &e) != 0) return 1;
        max_u = std::max(max_u, e);
    }
    for (long j = 1; j < m; ++j) {
        if (G_dispab(euclid(P[0][j]), P00, P0m, &e) != 0) return 1;
        max_v = std::max(max_v, e);
        if (G_dispab(euclid(P[n][j]), Pn0, Pnm, &e) != 0) return 1;
        max_v = std::max(max_v, e);
    }
    if (max_u > tol || max_v > tol) {
        *flat = 0;
        *d = (max_u <= max_v) ? 1 : 2;
    }
    return 0;
}

}  // extern "C"
