// Fits of simple geometry to point clouds: the best of a line and a circle
// in the plane, the least-squares line as the segment spanning the
// projections, and the least-squares plane as the smallest rectangle
// enclosing the projections.

#include <cfloat>

#include "construct/local_rules.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"
#include "knotwork/numerics.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// The segment of the line (base, unit direction) between the feet of the
// points with the smallest and the largest line parameter (the lowest
// index on ties), as a degree-1 curve on the caller's stack.
short spanning_segment(Point *points, long n, const Point &base, const Point &direction,
                       Curve *out, AllocationStack *stack) {
    const Point B = knotwork::detail::combine(1.0, base, 1.0, direction);
    // The largest parameter is never below 0: the base is the centroid.
    double tmin = DBL_MAX, tmax = -1.0;
    Point fmin = base, fmax = base;
    for (long i = 0; i <= n; ++i) {
        Point foot;
        double t;
        if (G_prjpab(points[i], base, B, &foot, &t) != 0) return 1;
        if (t < tmin) {
            tmin = t;
            fmin = foot;
        }
        if (t > tmax) {
            tmax = t;
            fmax = foot;
        }
    }
    return N_curlin(fmin, knotwork::detail::difference(fmax, fmin), out, stack);
}

}  // namespace

extern "C" {

short N_fitlin(Point *points, long n, Curve *curve, double *mean, double *max,
               AllocationStack *stack) {
    if (n < 1) return fail(KW_ERR_ARGUMENT, "N_FITLIN");
    LocalStack local;
    Point *P = S_getp1d(n, local);
    if (!P) return 1;
    const bool flat = knotwork::detail::flat_copy(points, n, P);
    Point base, direction;
    if (G_lsqdln(P, n, &base, &direction, mean, max) != 0) return 1;
    if (spanning_segment(P, n, base, direction, curve, stack) != 0) return 1;
    if (flat) U_cur3t2(curve);
    return 0;
}

short N_fitpln(Point *points, long n, double accuracy, Surface *surface, double *mean,
               double *max, AllocationStack *stack) {
    if (n < 2) return fail(KW_ERR_ARGUMENT, "N_FITPLN");
    LocalStack local;
    Point *proj = S_getp1d(n, local);
    if (!proj) return 1;
    Point c, N;
    if (G_lsqdpl(points, n, &c, &N, mean, max) != 0) return 1;
    Plane S;
    G_makpln(&S, c, N);
    for (long i = 0; i <= n; ++i)
        if (G_prjppl(S, points[i], &proj[i]) != 0) return 1;
    // The coordinate axis most nearly perpendicular to N (the first on ties).
    const Point axes[3] = {UNITX, UNITY, UNITZ};
    int best = 0;
    double longest = -1.0;
    for (int k = 0; k < 3; ++k) {
        const double l = knotwork::detail::length(knotwork::detail::cross(N, axes[k]));
        if (l > longest) {
            longest = l;
            best = k;
        }
    }
    Point X = knotwork::detail::cross(N, axes[best]);
    Point Y = knotwork::detail::cross(N, X);
    if (G_vecnip(&X) != 0 || G_vecnip(&Y) != 0) return 1;
    Point *flat = S_getp1d(n, local);
    if (!flat) return 1;
    RealMatrix T, Ti;
    M_inirma(&T);
    M_inirma(&Ti);
    if (G_traort(c, X, Y, N, ZERO, UNITX, UNITY, UNITZ, &T, local) != 0) return 1;
    for (long i = 0; i <= n; ++i) A_trapoi(&T, proj[i], &flat[i]);
    Point corner[4];
    double angle;
    if (G_poirct(flat, n, 1, accuracy, &corner[0], &corner[1], &corner[2], &corner[3], &angle) !=
        0)
        return 1;
    if (M_rmaivp(&T, &Ti, local) != 0) return 1;
    for (Point &P : corner) A_trapoi(&Ti, P, &P);
    return N_cmsbil(surface, stack, corner[0], corner[1], corner[3], corner[2]);
}

short N_fitbca(Point *Q, long n, double tol, short mode, short span, short type, Curve *out,
               short *kind, double *mean, double *max, AllocationStack *stack) {
    static const char *const name = "N_FITBCA";
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    // The points with a 2-D marker read as z = 0; a fit of 2-D points only
    // is made 2-D.
    LocalStack points;
    Point *P = S_getp1d(n, points);
    if (!P) return 1;
    const bool flat = knotwork::detail::flat_copy(Q, n, P);
    Q = P;
    Point Pc, D;
    double dm, dM;
    if (G_lsqdln(Q, n, &Pc, &D, &dm, &dM) != 0) return 1;
    if (mode != 2 && mode != 3) return fail(KW_ERR_OPTION, name);
    const double deviation = mode == 3 ? dm : dM;
    if (!(deviation < tol)) {
        double cx, cy, r, cm, cM;
        short found = 0;
        if (G_lsqcir(Q, n, tol, mode, &cx, &cy, &r, &cm, &cM, &found) != 0) return 1;
        if (found && cm <= dm) {
            const Point Q0{cx, cy, 0.0};
            double start = 0.0, end = 360.0;
            if (span != 0) {
                LocalStack local;
                double *a = S_getr1d(n + 1, local);
                if (!a) return 1;
                // Angles of the points about the centre in the xy plane of
                // the circle.
                for (long i = 0; i <= n; ++i)
                    if (G_vecdan(UNITX, Point{Q[i].x - cx, Q[i].y - cy, 0.0}, &a[i]) != 0)
                        return 1;
                M_rshell(a, n);
                a[n + 1] = a[0] + 360.0;
                long g = 0;
                double gap = -1.0;
                for (long i = 0; i <= n; ++i)
                    if (a[i + 1] - a[i] > gap) {
                        gap = a[i + 1] - a[i];
                        g = i;
                    }
                start = a[g + 1] > 360.0 ? a[g + 1] - 360.0 : a[g + 1];
                end = a[g] > 360.0 ? a[g] - 360.0 : a[g];
            }
            if (N_concir(r, start, end, type, out, stack, Q0, UNITX, UNITY) != 0) return 1;
            if (flat) U_cur3t2(out);
            *kind = 2;
            *mean = cm;
            *max = cM;
            return 0;
        }
    }
    if (spanning_segment(Q, n, Pc, D, out, stack) != 0) return 1;
    if (flat) U_cur3t2(out);
    *kind = 1;
    *mean = dm;
    *max = dM;
    return 0;
}

}  // extern "C"
