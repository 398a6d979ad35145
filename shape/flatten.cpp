// Flattening: the control points of a parameter region (or those on one
// side of the target) travel along a direction onto a line or a plane, so
// that the curve takes the target's shape there. The region is refined
// first so that the change stays inside it, and its knots are removed again
// within a tolerance afterwards.
#include <algorithm>

#include "core/internal.h"

namespace {

using namespace knotwork::detail;

// The curve and surface entry points share one sequence: check and clamp the request, fill out
// with a refined or plain copy, move the chosen control points there, then pass out to the range
// knot removal. Mode 0 chooses the points by parameter region, mode 1 by the side of the target
// they lie on. Point indices are looked up on the knots of out, so refinement has to come first.
// The curve finds its targets through target_point, while the surface intersects its plane
// directly and handles each parameter direction with the same two helpers.
constexpr const char *kCurveName = "N_SHACFL";
constexpr const char *kSurfaceName = "N_SHASFL";

// The target point of E along D, or found = 0 when there is none.
short target_point(bool three_d, Line *line, Plane *plane, Point E, Point D, Point *X,
                   short *found) {
    double t1 = 0.0, t2 = 0.0;
    *found = 0;
    if (line) {
        if (three_d) {
            // In space the line through E along D would generally miss the target line, so the
            // plane built from E and D is intersected with it instead.
            Plane S;
            G_makpln(&S, E, D);
            return G_intlnp(*line, S, X, &t1, found);
        }
        Line L2;
        G_makln2(&L2, E, D, 0);
        return G_intlnl(*line, L2, X, &t1, &t2, found);
    }
    Line L;
    G_makln2(&L, E, D, 0);
    return G_intlnp(L, *plane, X, &t1, found);
}

// One direction of a surface region: the refinement list, the control
// point range lo..hi - d - 1 and the grid anchors a..b.
struct RegionSide {
    long lo = 0, hi = 0, a = 0, b = 0;
};

short region_side(KnotVector *knots, long d, long N, double vmin, double vmax, double first,
                  double last, RegionSide *r) {
    if (N_kntfsp(knots, static_cast<short>(d), vmin, KW_SIDE_RIGHT, &r->lo) ||
        N_kntfsp(knots, static_cast<short>(d), vmax, KW_SIDE_RIGHT, &r->hi))
        return 1;
    // The anchors add one control point on either side of the moved range. With d = 3, lo = 5 and
    // hi = 12, points 5..8 move and the grid covers 4..9. Point 8 has its support on knots 8..12,
    // so nothing beyond knot hi changes.
    r->a = r->lo - 1;
    r->b = r->hi - d;
    // At a domain end there is no neighbour to anchor on, so the range runs to the last control
    // point and the anchor coincides with it. The exact comparison holds because the caller's
    // clamping assigns the end knot itself.
    if (vmin == first) r->lo = r->a = 0;
    if (vmax == last) {
        r->hi = N + d + 1;
        r->b = N;
    }
    return 0;
}

// Refines a surface over [lo, hi] in one direction: max(nk, 3d) + 1
// halvings and the ends raised to ma, mb.
short refine_direction(Surface *in, short dir, double lo, double hi, long nk, long ma, long mb,
                       Surface *out, AllocationStack *inStack, AllocationStack *outStack) {
    const long d = dir == KW_DIR_U ? in->p : in->q;
    KnotVector *knots = dir == KW_DIR_U ? in->uknt : in->vknt;
    // For d = 3, nk = 5 gives 10 and nk = 12 gives 13.
    const long k = std::max<long>(nk, 3L * d) + 1;
    LocalStack local;
    KnotVector X{k + 2L * d + 1, S_getr1d(k + 2L * d + 1, local)};
    if (!X.U) return 1;
    if (N_kntrki(knots, static_cast<short>(d), lo, hi, k, ma, mb, &X)) return 1;
    return N_toosrf(in, &X, dir, out, inStack, outStack);
}

}  // namespace

extern "C" {

// In mode 1 the interval a..b steers only the refinement; every control point is then tested
// against the target. With neither line nor plane nothing moves, but the knot removal still runs.
short N_shacfl(Curve *curve, double a, double b, long nk, long ma, long mb, Line *line,
               Plane *plane, double tol, Point D, short mode, short side, short refine,
               Curve *out, AllocationStack *inStack, AllocationStack *outStack) {
    if (E_curdef(curve, kCurveName)) return 1;
    const short p = curve->p;
    const double *U0 = curve->knt->U;
    const long m0 = curve->knt->m;
    // Both end knots are kept by value, since out may be the same object as curve and refinement
    // then changes its knots.
    const double first_knot = U0[0];
    const double last_knot = U0[m0];
    const bool three_d = U_iscur3(curve) != 0;
    // The interval has to overlap the domain but may stick out of it: on a domain 0..1, -0.5..0.3
    // is accepted and clamped to 0..0.3. The negated form also rejects NaN.
    if (!(a < b) || !(a < last_knot) || !(b > first_knot)) return fail(KW_ERR_ARGUMENT, kCurveName);
    if (mode != 0 && mode != 1) return fail(KW_ERR_OPTION, kCurveName);
    if (refine != 0 && refine != 1) return fail(KW_ERR_OPTION, kCurveName);
    if (side != 1 && side != 2) return fail(KW_ERR_OPTION, kCurveName);
    if (line && plane) return fail(KW_ERR_OPTION, kCurveName);
    // A line has no sides in space, so the side test of mode 1 needs a planar curve or a plane.
    if (three_d && line && mode == 1) return fail(KW_ERR_OPTION, kCurveName);
    a = std::max(a, first_knot);
    b = std::min(b, last_knot);

    if (refine == 1) {
        const long k = std::max<long>(nk, 3L * p) + 1;
        LocalStack local;
        KnotVector X{k + 2L * p + 1, S_getr1d(k + 2L * p + 1, local)};
        if (!X.U) return 1;
        if (N_kntrki(curve->knt, p, a, b, k, ma, mb, &X)) return 1;
        if (N_toocrf(curve, &X, out, inStack, outStack)) return 1;
    } else if (out != curve) {
        if (U_curchk(out, curve->pol->n, p, m0, kCurveName, outStack) ||
            U_curcop(curve, out, outStack))
            return 1;
    }
    const long n = out->pol->n;
    ControlPoint *P = out->pol->Pw;

    // These defaults make the loop below cover all control points 0..n, as mode 1 needs.
    long i1 = 0, i2 = n + p + 1;
    if (mode == 0) {
        if (N_kntfsp(out->knt, p, a, KW_SIDE_RIGHT, &i1) ||
            N_kntfsp(out->knt, p, b, KW_SIDE_RIGHT, &i2))
            return 1;
        if (a == first_knot) i1 = 0;
        if (b == last_knot) i2 = n + p + 1;
        // Without refinement the region must hold at least p + 1 control points: for p = 3 and i1
        // = 5, i2 = 12 passes with four points and i2 = 11 fails with three.
        if (refine == 0 && i2 - p - i1 - 1 < p) return fail(KW_ERR_ARGUMENT, kCurveName);
    }
    if (line || plane) {
        for (long i = i1; i <= i2 - p - 1; ++i) {
            Point E{0, 0, 0};
            double w = 0.0;
            A_mapcpt(P[i], &E, &w);
            // The wz of a planar point holds a marker, not a coordinate, so the geometry works
            // with z = 0 and the marker is put back after the move.
            if (!three_d) E.z = 0.0;
            if (mode == 1) {
                const short at = line ? G_lipost(line, E) : G_plpost(plane, E);
                if (at != side) continue;
            }
            Point X{0, 0, 0};
            short found = 0;
            if (target_point(three_d, line, plane, E, D, &X, &found)) return 1;
            // A point whose direction misses the target stays where it is; this is not an error.
            if (!found) continue;
            A_weight(w, X, &P[i]);
            if (!three_d) P[i].wz = KW_ABSENT_Z;
        }
    }
    // The removal range runs from the middle knot of the first moved point to that of the last.
    // With p = 3, i1 = 5 and i2 = 12, points 5..8 moved and knots 7..10 are tried. At a domain end
    // the limit becomes p + 1 or n, which keeps the end knots out of it.
    const long r1 = i1 != 0 ? i1 + (p + 1) / 2 : p + 1;
    const long r2 = i2 < n + p + 1 ? i2 - (p + 2) / 2 : n;
    if (N_shacra(out, tol, r1, r2, outStack)) return 1;
    if (!three_d) U_cur3t2(out);
    return 0;
}

short N_shasfl(Surface *surface, PointPolyline *region, long nku, long nkv, long mua, long mub,
               long mva, long mvb, Plane *plane, double tol, Point D, short mode, short side,
               short refine, Surface *out, AllocationStack *inStack, AllocationStack *outStack) {
    if (E_surdef(surface, kSurfaceName)) return 1;
    const short p = surface->p;
    const short q = surface->q;
    const double *U0 = surface->uknt->U;
    const double *V0 = surface->vknt->U;
    const double u_first = U0[0], u_last = U0[surface->uknt->m];
    const double v_first = V0[0], v_last = V0[surface->vknt->m];
    // The first control point decides for the whole net.
    const bool planar = is_absent_z(surface->net->Pw[0][0].wz);
    if (mode != 0 && mode != 1) return fail(KW_ERR_OPTION, kSurfaceName);
    if (refine != 0 && refine != 1) return fail(KW_ERR_OPTION, kSurfaceName);
    if (side != 1 && side != 2) return fail(KW_ERR_OPTION, kSurfaceName);
    // The polygon's bounding box sets the refinement and the index ranges; in mode 0 the polygon
    // itself then selects points within them. Mode 1 also needs a box that overlaps the domain.
    Box box;
    G_polbox(region, &box);
    if (!(u_first < box.xmax) || !(box.xmin < u_last) || !(v_first < box.ymax) ||
        !(box.ymin < v_last))
        return fail(KW_ERR_ARGUMENT, kSurfaceName);
    const double umin = std::max(box.xmin, u_first), umax = std::min(box.xmax, u_last);
    const double vmin = std::max(box.ymin, v_first), vmax = std::min(box.ymax, v_last);

    // The second call refines out in place, so outStack serves as both its input and output stack.
    if (refine == 1) {
        if (refine_direction(surface, KW_DIR_U, umin, umax, nku, mua, mub, out, inStack,
                             outStack) ||
            refine_direction(out, KW_DIR_V, vmin, vmax, nkv, mva, mvb, out, outStack, outStack))
            return 1;
    } else if (U_surchk(out, surface->net->n, surface->net->m, p, q, surface->uknt->m,
                        surface->vknt->m, kSurfaceName, outStack) ||
               U_surcop(surface, out, outStack)) {
        return 1;
    }
    const long n = out->net->n;
    const long m = out->net->m;
    ControlPoint **P = out->net->Pw;

    LocalStack local;
    RegionSide ru, rv;
    long **inside = nullptr;
    if (mode == 0) {
        if (region_side(out->uknt, p, n, umin, umax, u_first, u_last, &ru) ||
            region_side(out->vknt, q, m, vmin, vmax, v_first, v_last, &rv))
            return 1;
        if (refine == 0 && (ru.hi - p - ru.lo - 1 < p || rv.hi - q - rv.lo - 1 < q))
            return fail(KW_ERR_ARGUMENT, kSurfaceName);
        // The grid of the Euclidean control points around the region, its
        // chord-length parameters mapped onto the box, and the inside flags
        // of those parameter points.
        const long gn = ru.b - ru.a, gm = rv.b - rv.a;
        Point **grid = S_getp2d(gn, gm, local);
        // Each allocation is tried only if the one before succeeded, so the single test of inside
        // covers them all.
        double *su = grid ? S_getr1d(gn, local) : nullptr;
        double *sv = su ? S_getr1d(gm, local) : nullptr;
        Point **nodes = sv ? S_getp2d(gn, gm, local) : nullptr;
        inside = nodes ? S_geti2d(gn, gm, local) : nullptr;
        if (!inside) return 1;
        double w = 0.0;
        for (long k = 0; k <= gn; ++k)
            for (long l = 0; l <= gm; ++l) A_mapcpt(P[ru.a + k][rv.a + l], &grid[k][l], &w);
        if (N_fitspa(grid, gn, gm, 1, 2, su, sv)) return 1;
        for (long k = 0; k <= gn; ++k)
            for (long l = 0; l <= gm; ++l) {
                Point X{umin + su[k] * (umax - umin), vmin + sv[l] * (vmax - vmin), 0.0};
                // At a domain end the first or last row can itself move, yet its parameter falls
                // on the edge of the box, where the polygon's boundary may run. The small inward
                // shift keeps the inside test from being decided on that boundary. Elsewhere these
                // rows are anchors and never move.
                if (k == 0 && umin == u_first) X.x += PTOL;
                if (k == gn && umax == u_last) X.x -= PTOL;
                if (l == 0 && vmin == v_first) X.y += PTOL;
                if (l == gm && vmax == v_last) X.y -= PTOL;
                nodes[k][l] = X;
            }
        if (G_ispgpl(region, nodes, gn, gm, inside)) return 1;
    } else {
        // The lower limits stay 0, so the whole net is visited, and the side test replaces the
        // inside flags.
        ru.hi = n + p + 1;
        rv.hi = m + q + 1;
    }
    for (long i = ru.lo; i <= ru.hi - p - 1; ++i)
        for (long j = rv.lo; j <= rv.hi - q - 1; ++j) {
            Point E{0, 0, 0};
            double w = 0.0;
            A_mapcpt(P[i][j], &E, &w);
            if (planar) E.z = 0.0;
            // The flags are indexed from the anchors, not from lo, hence the offsets.
            if (mode == 0 ? !inside[i - ru.a][j - rv.a] : G_plpost(plane, E) != side) continue;
            Line L;
            G_makln2(&L, E, D, 0);
            Point X{0, 0, 0};
            double t = 0.0;
            short found = 0;
            if (G_intlnp(L, *plane, &X, &t, &found)) return 1;
            if (!found) continue;
            // The point keeps its weight; only its position changes.
            A_weight(w, X, &P[i][j]);
            if (planar) P[i][j].wz = KW_ABSENT_Z;
        }
    // Same middle-knot rule as for the curve, applied to each direction separately; a hi above n
    // or m means the region reached the domain end.
    const long u1 = ru.lo != 0 ? ru.lo + (p + 1) / 2 : p + 1;
    const long u2 = ru.hi <= n ? ru.hi - (p + 2) / 2 : n;
    const long v1 = rv.lo != 0 ? rv.lo + (q + 1) / 2 : q + 1;
    const long v2 = rv.hi <= m ? rv.hi - (q + 2) / 2 : m;
    return N_shasra(out, tol, u1, u2, v1, v2, outStack);
}

}  // extern "C"
