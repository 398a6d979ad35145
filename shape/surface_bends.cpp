// Surface bends. A band u1 <= u <= u2 bends about a tube round an axis that
// follows the iso-curve u = uc offset along the normal; the rows on either
// side follow column by column by frame motions that keep them attached and
// turn their u tangents. A region inside a polygon of the parameter plane
// bends towards a sphere about a centre; every control point outside is
// moved by its own frame motion, taken where the segment from the centre's
// parameters to its image leaves the polygon. Every new control point is
// computed from the prepared input as it was, into a local copy of the net
// written at the end, so a result in place and a separate one agree and a
// failure moves nothing.
#include <algorithm>
#include <cmath>

#include "shape/bend_support.h"
#include "shape/surface_edit_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kBandName = "N_SHASAB";
constexpr const char *kRegionName = "N_SHASCB";

// A local copy of a net, and its writing into a result.
ControlPoint **net_copy(const Surface *s, AllocationStack *stack) {
    const long n = s->net->n, m = s->net->m;
    ControlPoint **R = S_getc2d(n, m, stack);
    if (!R) return nullptr;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) R[i][j] = s->net->Pw[i][j];
    return R;
}

void write_net(ControlPoint **R, Surface *out) {
    for (long i = 0; i <= out->net->n; ++i)
        for (long j = 0; j <= out->net->m; ++j) out->net->Pw[i][j] = R[i][j];
}

// The point, unit tangents and unit normal of the surface at (u, v), the
// normal reversed when flip = 1.
struct SurfaceFrame {
    Point P, Tu, Tv, N;
};

short frame_at(Surface *s, double u, double v, short flip, SurfaceFrame *F) {
    if (N_surnor(s, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &F->P, &F->Tu, &F->Tv, &F->N)) return 1;
    if (flip == 1) F->N = Point{-F->N.x, -F->N.y, -F->N.z};
    return 0;
}

// The bend of X about the centre C towards the sphere (or tube) of radius
// g: dir = (X - C) / |X - C| (error 17 when zero), Q = C + g dir.
short bend_about(const Point &C, const Point &X, double g, double L, Point *Xs, Point *dir,
                 Point *Q, const char *name) {
    double len = 0.0;
    if (G_vecnor(difference(X, C), dir, &len)) return 1;
    *Q = combine(1.0, C, g, *dir);
    return bend_point(C, X, *Q, L, Xs, name);
}

// The moved control point of P by the bend about C.
short bend_control_point(const ControlPoint &P, const Point &C, double g, double L,
                         ControlPoint *out, const char *name) {
    double w = 0.0;
    const Point X = euclidean(P, &w);
    Point Xs, dir, Q;
    if (bend_about(C, X, g, L, &Xs, &dir, &Q, name)) return 1;
    A_weight(w, Xs, out);
    return 0;
}

// ---- band bend ----

struct Band {
    Surface *in;
    double uc, f, g, L;
    short flip;
};

// The axis point at v: S(uc, v) + f N(uc, v).
short axis_point(const Band &b, double v, Point *A) {
    SurfaceFrame F;
    if (frame_at(b.in, b.uc, v, b.flip, &F)) return 1;
    *A = combine(1.0, F.P, b.f, F.N);
    return 0;
}

// The frame motion at the band end u (v = vmean, axis point Am): the
// surface point E there goes to its bent place and the u tangent turns
// towards the meeting point of the tangent line and the tube's. The motion
// is the rotation about a = dir x T that takes T to t, moved from E to Es:
// a is made a unit vector (dir x T alone has the length of the sine of the
// angle between dir and T, which would shrink everything off the tangent
// by its square); T and t are unit vectors normal to a, so the frames
// (a, T, a x T) and (a, t, a x t) are orthonormal.
short band_end_motion(const Band &b, double u, double vmean, const Point &Am, RealMatrix *T,
                      AllocationStack *stack) {
    SurfaceFrame F;
    if (frame_at(b.in, u, vmean, 0, &F)) return 1;
    const Point E = F.P, Tu = F.Tu;
    Point Es, dir, Q;
    if (bend_about(Am, E, b.g, b.L, &Es, &dir, &Q, kBandName)) return 1;
    Point a{0, 0, 0};
    double len = 0.0;
    if (G_vecnor(cross(dir, Tu), &a, &len)) return 1;
    const Point bb = cross(dir, a);
    Point t{0, 0, 0};
    if (turned_tangent(E, Tu, Q, bb, Es, a, [&](const Point &x) { return cross(dir, x); }, &t))
        return 1;
    return G_traort(E, a, Tu, cross(a, Tu), Es, a, t, cross(a, t), T, stack);
}

// Bends column j of the band rows k1..k2 - p - 1 into R and moves the rows
// outside by the end motions, reading only the prepared input.
short bend_band_column(const Band &b, long j, long k1, long k2, double u1, double u2,
                       double **params, ControlPoint **R, RealMatrix *T,
                       AllocationStack *stack) {
    Surface *in = b.in;
    const long n = in->net->n;
    const short p = in->p;
    const double V0 = in->vknt->U[0], V1 = in->vknt->U[in->vknt->m];
    ControlPoint **P = in->net->Pw;
    double vsum = 0.0;
    for (long i = k1; i <= k2 - p - 1; ++i) {
        const double v = V0 + params[i - k1][j] * (V1 - V0);
        Point A{0, 0, 0};
        if (axis_point(b, v, &A) || bend_control_point(P[i][j], A, b.g, b.L, &R[i][j], kBandName))
            return 1;
        vsum += v;
    }
    const double vmean = vsum / static_cast<double>(k2 - p - k1);
    Point Am{0, 0, 0};
    if (axis_point(b, vmean, &Am)) return 1;
    if (k1 > 0) {
        if (band_end_motion(b, u1, vmean, Am, T, stack)) return 1;
        for (long i = 0; i < k1; ++i) A_tracpt(T, P[i][j], &R[i][j]);
    }
    if (k2 < n + p + 1) {
        if (band_end_motion(b, u2, vmean, Am, T, stack)) return 1;
        for (long i = k2 - p; i <= n; ++i) A_tracpt(T, P[i][j], &R[i][j]);
    }
    return 0;
}

// Step 1 of the band bend: degree, refinement, the result, the band rows
// and their chord-length parameters along v.
short prepare_band(Surface *in, double u1, double u2, long nkU, long nkV, short refine,
                   double ***params, long *k1, long *k2, Surface *out, AllocationStack *stackIn,
                   AllocationStack *stackOut) {
    if (in->p == 1 && N_toosde(in, 1, KW_DIR_U, in, stackIn, stackIn)) return 1;
    const short p = in->p, q = in->q;
    const ParamRect band{u1, u2, in->vknt->U[0], in->vknt->U[in->vknt->m]};
    if (refine == 1) {
        long s1 = 0, s2 = 0, ns = 0;
        if (region_spans(in->uknt, p, u1, u2, &s1, &s2)) return 1;
        N_kntnsp(in->vknt, q, &ns);
        const long countU = std::max((s2 - s1 + 1) * (p + 1), nkU);
        const long countV = std::max(ns * (q + 1), nkV);
        if (refine_rectangle(in, band, countU, countV, {1, 1, 1, 1}, stackIn)) return 1;
    }
    long k[4];
    if (result_and_spans(in, out, band, k, stackOut)) return 1;
    const long n = in->net->n, m = in->net->m;
    long s1 = k[0], s2 = k[1];
    if (u1 == in->uknt->U[0]) s1 = 0;
    if (u2 == in->uknt->U[in->uknt->m]) s2 = n + p + 1;
    // A band without a row has no mean axis parameter.
    if (s2 - p - s1 <= 0) return fail(KW_ERR_ARGUMENT, kBandName);
    const long rows = s2 - p - s1;
    LocalStack local;
    Point *row = S_getp1d(m, local);
    double **grid = row ? S_getr2d(rows - 1, m, stackOut) : nullptr;
    if (!grid) return 1;
    for (long r = 0; r < rows; ++r) {
        double w = 0.0;
        for (long j = 0; j <= m; ++j) row[j] = euclidean(in->net->Pw[s1 + r][j], &w);
        if (N_fitcpa(row, m, KW_DATA_POINTS, KW_PARAM_CHORD, grid[r])) return 1;
    }
    *params = grid;
    *k1 = s1;
    *k2 = s2;
    return 0;
}

// ---- region bend ----

struct Region {
    Surface *in;
    Point O;
    double g, L;
};

// The frame motion of an outside control point whose segment from the
// centre's parameters leaves the polygon at (uI, vI).
short crossing_motion(const Region &r, double uI, double vI, RealMatrix *T,
                      AllocationStack *stack) {
    SurfaceFrame F;
    if (frame_at(r.in, uI, vI, 0, &F)) return 1;
    const Point E = F.P;
    Point Es, dir, Q;
    if (bend_about(r.O, E, r.g, r.L, &Es, &dir, &Q, kRegionName)) return 1;
    const Point a = cross(F.Tu, dir);
    Point tu{0, 0, 0}, tv{0, 0, 0};
    if (turned_tangent(E, F.Tu, Q, cross(dir, a), Es, a,
                       [&](const Point &x) { return cross(x, dir); }, &tu))
        return 1;
    const Point a2 = cross(dir, F.Tv);
    if (turned_tangent(E, F.Tv, Q, cross(a2, dir), Es, a2,
                       [&](const Point &x) { return cross(dir, x); }, &tv))
        return 1;
    const Point nb = cross(tu, tv);
    const Point Tu1 = combine(0.5, cross(F.Tv, F.N), 0.5, F.Tu);
    const Point Tv1 = combine(0.5, cross(F.N, F.Tu), 0.5, F.Tv);
    const Point tu1 = combine(0.5, cross(tv, nb), 0.5, tu);
    const Point tv1 = combine(0.5, cross(nb, tu), 0.5, tv);
    return G_traort(E, Tu1, Tv1, F.N, Es, tu1, tv1, nb, T, stack);
}

// Step 1 of the region bend: degrees, refinement, the result, the chord
// parameters of the net and the inside flags of the images.
short prepare_region(Surface *in, PointPolyline *polygon, long nkU, long nkV, short refine,
                     double **uParams, double **vParams, long ***inside, Surface *out,
                     AllocationStack *stackIn, AllocationStack *stackOut) {
    if (in->p == 1 && N_toosde(in, 1, KW_DIR_U, in, stackIn, stackIn)) return 1;
    if (in->q == 1 && N_toosde(in, 1, KW_DIR_V, in, stackIn, stackIn)) return 1;
    if (refine == 1) {
        long nsU = 0, nsV = 0;
        N_kntnsp(in->uknt, in->p, &nsU);
        N_kntnsp(in->vknt, in->q, &nsV);
        const long countU = std::max(nsU * (in->p + 1), nkU);
        const long countV = std::max(nsV * (in->q + 1), nkV);
        if (refine_rectangle(in, domain_of(in), countU, countV, {1, 1, 1, 1}, stackIn)) return 1;
    }
    if (copy_into_result(in, out, stackOut)) return 1;
    const long n = in->net->n, m = in->net->m;
    const ParamRect D = domain_of(in);
    const double U0 = D.a, U1 = D.b, V0 = D.c, V1 = D.d;
    LocalStack local;
    Point **grid = S_getp2d(n, m, local);
    double *up = grid ? S_getr1d(n, stackOut) : nullptr;
    double *vp = up ? S_getr1d(m, stackOut) : nullptr;
    long **flags = vp ? S_geti2d(n, m, stackOut) : nullptr;
    if (!flags) return 1;
    double w = 0.0;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) grid[i][j] = euclidean(in->net->Pw[i][j], &w);
    if (N_fitspa(grid, n, m, KW_DATA_POINTS, KW_PARAM_CHORD, up, vp)) return 1;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j)
            grid[i][j] = Point{U0 + up[i] * (U1 - U0), V0 + vp[j] * (V1 - V0), 0.0};
    if (G_ispgpl(polygon, grid, n, m, flags)) return 1;
    *uParams = up;
    *vParams = vp;
    *inside = flags;
    return 0;
}

}  // namespace

extern "C" {

short N_shasab(Surface *in, double u1, double uc, double u2, long nkU, long nkV, double f,
               double g, double L, double tol, short mode, short refine, short flip,
               double ***params, long *k1, long *k2, Surface *out, AllocationStack *stackIn,
               AllocationStack *stackOut) {
    const char *name = kBandName;
    if (E_surdef(in, name)) return 1;
    {
        const double *U = in->uknt->U;
        const long mu = in->uknt->m;
        if (!(uc >= u1) || !(uc <= u2) || !(u1 < U[mu]) || !(u2 > U[0]))
            return fail(KW_ERR_ARGUMENT, name);
        u1 = std::max(u1, U[0]);
        u2 = std::min(u2, U[mu]);
    }
    if (check_edit_mode(mode, name)) return 1;
    if (mode == kEditClean) {
        const short p = in->p;
        const long n = in->net->n;
        return N_shasra(out, tol, clean_first(*k1, p), clean_last(*k2, p, n), in->q + 1,
                        in->net->m, stackOut);
    }
    if (mode == kEditRepeat) {
        if (check_repeat_target(in, out, name)) return 1;
        if (*k1 < 0 || *k1 > *k2 - in->p - 1 || *k2 - in->p - 1 > in->net->n)
            return fail(KW_ERR_ARGUMENT, name);
    } else if (prepare_band(in, u1, u2, nkU, nkV, refine, params, k1, k2, out, stackIn,
                            stackOut)) {
        return 1;
    }
    LocalStack local;
    ControlPoint **R = net_copy(in, local);
    if (!R) return 1;
    RealMatrix T;
    M_inirma(&T);
    const Band band{in, uc, f, g, L, flip};
    for (long j = 0; j <= in->net->m; ++j)
        if (bend_band_column(band, j, *k1, *k2, u1, u2, *params, R, &T, local)) return 1;
    write_net(R, out);
    return 0;
}

short N_shascb(Surface *in, PointPolyline *polygon, double uc, double vc, long nkU, long nkV,
               double f, double g, double L, double tol, short mode, short refine, short flip,
               double **uParams, double **vParams, long ***inside, Surface *out,
               AllocationStack *stackIn, AllocationStack *stackOut) {
    const char *name = kRegionName;
    if (E_surdef(in, name)) return 1;
    {
        const double *U = in->uknt->U, *V = in->vknt->U;
        const long mu = in->uknt->m, mv = in->vknt->m;
        if (!(uc >= U[0] && uc <= U[mu]) || !(vc >= V[0] && vc <= V[mv]))
            return fail(KW_ERR_ARGUMENT, name);
    }
    if (check_edit_mode(mode, name)) return 1;
    if (mode == kEditClean)
        return N_shasra(out, tol, in->p + 1, in->net->n, in->q + 1, in->net->m, stackOut);
    if (mode == kEditRepeat) {
        if (check_repeat_target(in, out, name)) return 1;
    } else if (prepare_region(in, polygon, nkU, nkV, refine, uParams, vParams, inside, out,
                              stackIn, stackOut)) {
        return 1;
    }
    const long n = in->net->n, m = in->net->m;
    LocalStack local;
    ControlPoint **R = net_copy(in, local);
    if (!R) return 1;
    SurfaceFrame C;
    if (frame_at(in, uc, vc, flip, &C)) return 1;
    const Region region{in, combine(1.0, C.P, f, C.N), g, L};
    ControlPoint **P = in->net->Pw;
    long **F = *inside;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j)
            if (F[i][j] && bend_control_point(P[i][j], region.O, g, L, &R[i][j], name)) return 1;

    const double U0 = in->uknt->U[0], U1 = in->uknt->U[in->uknt->m];
    const double V0 = in->vknt->U[0], V1 = in->vknt->U[in->vknt->m];
    const double *up = *uParams, *vp = *vParams;
    const Point centre{uc, vc, 0.0};
    RealMatrix T;
    M_inirma(&T);
    long leg = 0;
    for (long j = 0; j <= m; ++j)
        for (long i = 0; i <= n; ++i) {
            if (F[i][j]) continue;
            const Point image{U0 + up[i] * (U1 - U0), V0 + vp[j] * (V1 - V0), 0.0};
            Point X{0, 0, 0};
            long crossed = 0;
            short found = 0;
            if (G_intcpl(polygon, centre, image, leg, &X, &crossed, &found)) return 1;
            if (!found) continue;
            leg = crossed;
            const double uI = std::clamp(X.x, U0, U1), vI = std::clamp(X.y, V0, V1);
            if (crossing_motion(region, uI, vI, &T, local)) return 1;
            A_tracpt(&T, P[i][j], &R[i][j]);
        }
    write_net(R, out);
    return 0;
}

}  // extern "C"
