// Surface warps: a ridge along a polyline of the parameter plane (every
// control point whose parameter image lies within a width of the polyline
// rises by a height that falls to zero at the width) and a bump inside a
// polygon (every control point whose image lies inside rises by a height
// over the polygon's box). Step 1 refines the region, finds the moved
// control points and their profile places and warps; step 2 warps again
// into a separate result; step 3 takes the surplus knots out again. Every
// displacement is found before any control point moves.
#include <algorithm>
#include <cmath>

#include "shape/surface_edit_support.h"
#include "shape/warp_displacement.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kRidgeName = "N_SHASPW";
constexpr const char *kBumpName = "N_SHASRW";

double clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

// The region of a warp: rows r0..r1 and columns c0..c1 of the net.
struct Block {
    long r0, r1, c0, c1;
};

// Moves each selected control point of the block by its displacement at
// param(i, j) (block-relative indices), reading the prepared input and
// writing out: every displacement is found first.
template <class Disp, class Select, class Param>
short apply_warp(Surface *in, Surface *out, const Block &b, const Disp &disp, Select selected,
                 Param param) {
    LocalStack local;
    const long rows = b.r1 - b.r0, cols = b.c1 - b.c0;
    double **scale = S_getr2d(rows, cols, local);
    Point **dir = scale ? S_getp2d(rows, cols, local) : nullptr;
    if (!dir) return 1;
    for (long i = 0; i <= rows; ++i)
        for (long j = 0; j <= cols; ++j)
            if (selected(i, j) && disp.at(param(i, j), &scale[i][j], &dir[i][j])) return 1;
    copy_net_block(in, out, b.r0, b.r1, b.c0, b.c1);
    for (long i = 0; i <= rows; ++i)
        for (long j = 0; j <= cols; ++j) {
            if (!selected(i, j)) continue;
            double w = 0.0;
            Point X = euclidean(in->net->Pw[b.r0 + i][b.c0 + j], &w);
            A_updpoi(scale[i][j], dir[i][j], &X);
            A_weight(w, X, &out->net->Pw[b.r0 + i][b.c0 + j]);
        }
    return 0;
}

// The box of a polygon or polyline; error 14 under name when it has no
// point or misses the surface's parameter rectangle.
short polygon_box(PointPolyline *poly, const Surface *in, Box *box, const char *name) {
    if (!poly || poly->n < 0 || !poly->pts) return fail(KW_ERR_ARGUMENT, name);
    G_polbox(poly, box);
    const double *U = in->uknt->U, *V = in->vknt->U;
    const long mu = in->uknt->m, mv = in->vknt->m;
    if (box->xmax <= U[0] || box->xmin >= U[mu] || box->ymax <= V[0] || box->ymin >= V[mv])
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// A region must hold a row and a column; with refine = 0 more than p rows
// and q columns.
short check_region(const Surface *in, long k1u, long k2u, long k1v, long k2v, short refine,
                   const char *name) {
    const short p = in->p, q = in->q;
    if (k2u - p - 1 < k1u || k2v - q - 1 < k1v) return fail(KW_ERR_ARGUMENT, name);
    if (refine == 0 && (k2u - p - k1u <= p || k2v - q - k1v <= q))
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// A step 2's indices: first1 <= k1 <= k2 - p - 1 <= last1 in both directions.
short check_repeat_indices(const Surface *in, long k1u, long k2u, long k1v, long k2v, long lo,
                           long hi_shift, const char *name) {
    const long n = in->net->n, m = in->net->m;
    const short p = in->p, q = in->q;
    if (k1u < lo || k1u > k2u - p - 1 || k2u - p - 1 > n - hi_shift || k1v < lo ||
        k1v > k2v - q - 1 || k2v - q - 1 > m - hi_shift)
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

short clean(Surface *in, Surface *out, double tol, long k1u, long k2u, long k1v, long k2v,
            AllocationStack *stackOut) {
    const short p = in->p, q = in->q;
    const long n = in->net->n, m = in->net->m;
    return N_shasra(out, tol, clean_first(k1u, p), clean_last(k2u, p, n), clean_first(k1v, q),
                    clean_last(k2v, q, m), stackOut);
}

// Step 1 of the ridge: region, refinement, indices and the distance grid.
short prepare_ridge(Surface *in, PointPolyline *polyline, long nkU, long nkV, double width,
                    short refine, double ***dist, long *k1u, long *k2u, long *k1v, long *k2v,
                    Surface *out, AllocationStack *stackIn, AllocationStack *stackOut) {
    const char *name = kRidgeName;
    Box box;
    if (polygon_box(polyline, in, &box, name)) return 1;
    const ParamRect dom = domain_of(in);
    const double a = clamp(box.xmin - width, dom.a, dom.b), b = clamp(box.xmax + width, dom.a, dom.b);
    const double c = clamp(box.ymin - width, dom.c, dom.d), d = clamp(box.ymax + width, dom.c, dom.d);
    const ParamRect r{a, b, c, d};
    if (refine == 1) {
        const long ku = share_of_count(1.0, std::max<long>(3L * in->p, nkU));
        const long kv = share_of_count(1.0, std::max<long>(3L * in->q, nkV));
        if (refine_rectangle(in, r, ku, kv, {1, 1, 1, 1}, stackIn)) return 1;
    }
    long k[4];
    if (result_and_spans(in, out, r, k, stackOut)) return 1;
    const short p = in->p, q = in->q;
    const long n = in->net->n, m = in->net->m;
    long s1u = k[0], s2u = k[1], s1v = k[2], s2v = k[3];
    if (a == dom.a) s1u = 1;
    if (b == dom.b) s2u = n + p;
    if (c == dom.c) s1v = 1;
    if (d == dom.d) s2v = m + q;
    if (check_region(in, s1u, s2u, s1v, s2v, refine, name)) return 1;

    // Chord parameters of the region with one neighbour row and column on
    // each side (always inside the net: the first and last never move).
    const long R = s2u - p - s1u, C = s2v - q - s1v;  // region rows, columns
    LocalStack local;
    Point **grid = S_getp2d(R + 1, C + 1, local);
    double *uk = grid ? S_getr1d(R + 1, local) : nullptr;
    double *vl = uk ? S_getr1d(C + 1, local) : nullptr;
    Point **image = vl ? S_getp2d(R - 1, C - 1, local) : nullptr;
    double **D = image ? S_getr2d(R - 1, C - 1, stackOut) : nullptr;
    if (!D) return 1;
    double w = 0.0;
    for (long i = 0; i <= R + 1; ++i)
        for (long j = 0; j <= C + 1; ++j)
            grid[i][j] = euclidean(in->net->Pw[s1u - 1 + i][s1v - 1 + j], &w);
    if (N_fitspa(grid, R + 1, C + 1, KW_DATA_POINTS, KW_PARAM_CHORD, uk, vl)) return 1;
    for (long i = 0; i < R; ++i)
        for (long j = 0; j < C; ++j)
            image[i][j] = Point{a + uk[i + 1] * (b - a), c + vl[j + 1] * (d - c), 0.0};
    if (G_ispgpg(polyline, image, R - 1, C - 1, width, D)) return 1;
    *dist = D;
    *k1u = s1u;
    *k2u = s2u;
    *k1v = s1v;
    *k2v = s2v;
    return 0;
}

// The bordered grid of the bump: the region's Euclidean control points
// with one row and column on each side; past an edge of the net a
// reflection 2 P[0] - P[1] (2 P[n] - P[n-1]) of homogeneous control points,
// and each corner the mean of the reflections along its two sides. Along a
// side of a single region row (column) the next point but one is the
// opposite corner, not a grid point: that reflection is left out, and with
// both sides single the corner completes the parallelogram of its three
// neighbours (the same point on an evenly spaced grid).
void bordered_grid(const Surface *in, long r0, long c0, long nu, long nv, Point **G) {
    const long n = in->net->n, m = in->net->m;
    ControlPoint **P = in->net->Pw;
    double w = 0.0;
    auto row_of = [&](long r, long j) {
        ControlPoint X = P[std::clamp<long>(r, 0, n)][j];
        if (r < 0) A_comcpt(2.0, P[0][j], -1.0, P[1][j], &X);
        if (r > n) A_comcpt(2.0, P[n][j], -1.0, P[n - 1][j], &X);
        return X;
    };
    for (long gi = 1; gi < nu; ++gi)
        for (long gj = 0; gj <= nv; ++gj) {
            const long r = r0 + gi, c = c0 + gj;
            ControlPoint X = P[r][std::clamp<long>(c, 0, m)];
            if (c < 0) A_comcpt(2.0, P[r][0], -1.0, P[r][1], &X);
            if (c > m) A_comcpt(2.0, P[r][m], -1.0, P[r][m - 1], &X);
            G[gi][gj] = euclidean(X, &w);
        }
    for (long gi : {0L, nu})
        for (long gj = 1; gj < nv; ++gj) G[gi][gj] = euclidean(row_of(r0 + gi, c0 + gj), &w);
    auto reflect = [](const Point &B1, const Point &B2) { return combine(2.0, B1, -1.0, B2); };
    for (long gi : {0L, nu})
        for (long gj : {0L, nv}) {
            const long di = gi == 0 ? 1 : -1, dj = gj == 0 ? 1 : -1;
            const bool along_i = nu > 2, along_j = nv > 2;
            if (along_i && along_j) {
                G[gi][gj] = midpoint(reflect(G[gi + di][gj], G[gi + 2 * di][gj]),
                                     reflect(G[gi][gj + dj], G[gi][gj + 2 * dj]));
            } else if (along_i) {
                G[gi][gj] = reflect(G[gi + di][gj], G[gi + 2 * di][gj]);
            } else if (along_j) {
                G[gi][gj] = reflect(G[gi][gj + dj], G[gi][gj + 2 * dj]);
            } else {
                G[gi][gj] = difference(combine(1.0, G[gi + di][gj], 1.0, G[gi][gj + dj]),
                                       G[gi + di][gj + dj]);
            }
        }
}

// Step 1 of the bump: region, refinement, indices, box parameters and the
// inside flags.
short prepare_bump(Surface *in, PointPolyline *polygon, long nkU, long nkV, long maU, long mbU,
                   long maV, long mbV, short refine, double **uP, double **vP, long *k1u,
                   long *k2u, long *k1v, long *k2v, long ***inside, Surface *out,
                   AllocationStack *stackIn, AllocationStack *stackOut) {
    const char *name = kBumpName;
    Box box;
    if (polygon_box(polygon, in, &box, name)) return 1;
    const ParamRect D = domain_of(in);
    const double U0 = D.a, U1 = D.b, V0 = D.c, V1 = D.d;
    const double a = clamp(box.xmin, U0, U1), b = clamp(box.xmax, U0, U1);
    const double c = clamp(box.ymin, V0, V1), d = clamp(box.ymax, V0, V1);
    const ParamRect r{a, b, c, d};
    const double bw = box.xmax - box.xmin, bh = box.ymax - box.ymin;
    if (refine == 1) {
        // The share of the box inside the domain scales the knot count.
        double su = 0.0, sv = 0.0;
        if (!guarded_divide(b - a, bw, su, name) || !guarded_divide(d - c, bh, sv, name) ||
            !std::isfinite(su) || !std::isfinite(sv))
            return fail(KW_ERR_ARGUMENT, name);
        const long ku = share_of_count(su, std::max<long>(3L * in->p, nkU));
        const long kv = share_of_count(sv, std::max<long>(3L * in->q, nkV));
        if (refine_rectangle(in, r, ku, kv, {maU, mbU, maV, mbV}, stackIn)) return 1;
    }
    long k[4];
    if (result_and_spans(in, out, r, k, stackOut)) return 1;
    const short p = in->p, q = in->q;
    const long n = in->net->n, m = in->net->m;
    long s1u = k[0], s2u = k[1], s1v = k[2], s2v = k[3];
    if (box.xmin == U0) s1u = 1;
    if (box.xmin < U0) s1u = 0;
    if (box.xmax == U1) s2u = n + p;
    if (box.xmax > U1) s2u = n + p + 1;
    if (box.ymin == V0) s1v = 1;
    if (box.ymin < V0) s1v = 0;
    if (box.ymax == V1) s2v = m + q;
    if (box.ymax > V1) s2v = m + q + 1;
    if (check_region(in, s1u, s2u, s1v, s2v, refine, name)) return 1;

    const long nu = s2u - p - s1u + 1, nv = s2v - q - s1v + 1;
    LocalStack local;
    Point **grid = S_getp2d(nu, nv, local);
    Point **image = grid ? S_getp2d(nu - 2, nv - 2, local) : nullptr;
    double *su = image ? S_getr1d(nu, stackOut) : nullptr;
    double *sv = su ? S_getr1d(nv, stackOut) : nullptr;
    long **flags = sv ? S_geti2d(nu - 2, nv - 2, stackOut) : nullptr;
    if (!flags) return 1;
    bordered_grid(in, s1u - 1, s1v - 1, nu, nv, grid);
    if (N_fitspa(grid, nu, nv, KW_DATA_POINTS, KW_PARAM_CHORD, su, sv)) return 1;
    // Where the box reaches beyond the domain the parameters span only the
    // share of the box inside it.
    auto remap = [&](double *t, long last, double lo, double hi, double min, double max,
                     double ext) {
        if (!(min < lo) && !(max > hi)) return true;
        double s0 = 0.0, s1 = 1.0;
        if (min < lo && !guarded_divide(lo - min, ext, s0, name)) return false;
        if (max > hi && !guarded_divide(hi - min, ext, s1, name)) return false;
        for (long i = 0; i <= last; ++i) t[i] = s0 + t[i] * (s1 - s0);
        return true;
    };
    if (!remap(su, nu, U0, U1, box.xmin, box.xmax, bw) ||
        !remap(sv, nv, V0, V1, box.ymin, box.ymax, bh))
        return fail(KW_ERR_ARGUMENT, name);
    for (long i = 0; i <= nu - 2; ++i)
        for (long j = 0; j <= nv - 2; ++j)
            image[i][j] =
                Point{box.xmin + su[i + 1] * bw, box.ymin + sv[j + 1] * bh, 0.0};
    if (G_ispgpl(polygon, image, nu - 2, nv - 2, flags)) return 1;
    *uP = su;
    *vP = sv;
    *inside = flags;
    *k1u = s1u;
    *k2u = s2u;
    *k1v = s1v;
    *k2v = s2v;
    return 0;
}

}  // namespace

extern "C" {

short N_shaspw(Surface *in, PointPolyline *polyline, long nkU, long nkV, Curve *dirCurve,
               Point dir, CurveFunction *profile, double height, double tol, double width,
               short mode, short refine, double ***dist, long *k1u, long *k2u, long *k1v,
               long *k2v, Surface *out, AllocationStack *stackIn, AllocationStack *stackOut) {
    const char *name = kRidgeName;
    if (!(width >= PTOL)) return fail(KW_ERR_ARGUMENT, name);
    if (E_surdef(in, name)) return 1;
    if (check_edit_mode(mode, name)) return 1;
    if (mode == kEditClean) return clean(in, out, tol, *k1u, *k2u, *k1v, *k2v, stackOut);
    if (mode == kEditRepeat) {
        if (check_repeat_target(in, out, name) ||
            check_repeat_indices(in, *k1u, *k2u, *k1v, *k2v, 1, 1, name))
            return 1;
    } else if (prepare_ridge(in, polyline, nkU, nkV, width, refine, dist, k1u, k2u, k1v, k2v,
                             out, stackIn, stackOut)) {
        return 1;
    }
    WarpDisplacement<CurveProfileTerms, double> disp{{profile, dirCurve}, height, dir, name};
    if (disp.setup(0.5)) return 1;
    double **D = *dist;
    const Block block{*k1u, *k2u - in->p - 1, *k1v, *k2v - in->q - 1};
    return apply_warp(
        in, out, block, disp, [&](long i, long j) { return D[i][j] >= 0.0; },
        [&](long i, long j) { return 0.5 * (1.0 - D[i][j] / width); });
}

short N_shasrw(Surface *in, PointPolyline *polygon, long nkU, long nkV, long maU, long mbU,
               long maV, long mbV, Surface *dirSurface, Point dir, SurfaceFunction *profile,
               double height, double tol, short mode, short refine, double **uP, double **vP,
               long *k1u, long *k2u, long *k1v, long *k2v, long ***inside, Surface *out,
               AllocationStack *stackIn, AllocationStack *stackOut) {
    const char *name = kBumpName;
    if (E_surdef(in, name)) return 1;
    if (check_edit_mode(mode, name)) return 1;
    if (mode == kEditClean) return clean(in, out, tol, *k1u, *k2u, *k1v, *k2v, stackOut);
    if (mode == kEditRepeat) {
        if (check_repeat_target(in, out, name) ||
            check_repeat_indices(in, *k1u, *k2u, *k1v, *k2v, 0, 0, name))
            return 1;
    } else if (prepare_bump(in, polygon, nkU, nkV, maU, mbU, maV, mbV, refine, uP, vP, k1u, k2u,
                            k1v, k2v, inside, out, stackIn, stackOut)) {
        return 1;
    }
    WarpDisplacement<SurfaceProfileTerms, Point> disp{{profile, dirSurface}, height, dir, name};
    if (disp.setup(Point{0.5, 0.5, 0.0})) return 1;
    long **F = *inside;
    const double *s = *uP, *t = *vP;
    const Block block{*k1u, *k2u - in->p - 1, *k1v, *k2v - in->q - 1};
    return apply_warp(
        in, out, block, disp, [&](long i, long j) { return F[i][j] != 0; },
        [&](long i, long j) { return Point{s[i + 1], t[j + 1], 0.0}; });
}

}  // extern "C"
