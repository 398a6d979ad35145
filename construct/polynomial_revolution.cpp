// Non-rational surfaces of revolution whose circular direction is a
// polynomial arc within a distance tolerance: a profile revolved about an
// axis, sphere zones and torus patches (their generating arc approximated
// first), and the cylinder or cone patch between two parallel circles. In
// each, one approximated arc serves every column, mapped onto the column's
// own circle, so one knot vector serves the whole u direction.

#include <algorithm>
#include <cmath>

#include "core/geom_inline.h"
#include "knotwork/construct.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::cross;
using knotwork::detail::difference;
using knotwork::detail::dot;
using knotwork::detail::euclid;
using knotwork::detail::fail;
using knotwork::detail::length;
using knotwork::detail::LocalStack;
using knotwork::detail::times;
using knotwork::detail::weight;

inline ControlPoint plain(const Point &P) { return weight(KW_ABSENT_W, P); }

// The highest sample index of one piece of a circular arc of degree p.
inline long arc_samples(short p) { return std::max<long>(2, p - 1); }

// A circle about the axis: its centre F on the axis, the unit radial
// direction V towards the point it was made from, W = axis x V, radius R.
struct AxisCircle {
    Point F, V, W;
    double R;
};

// The similarity that takes the circle `from` onto `to` about the same
// axis (unit direction A): radial and tangential components follow the
// frames, the axial one is kept, all scaled by the ratio of the radii.
Point map_circle(const Point &X, const AxisCircle &from, const AxisCircle &to, const Point &A) {
    const Point d = difference(X, from.F);
    const double s = to.R / from.R;
    Point Y = to.F;
    knotwork::detail::update(s * dot(from.V, d), to.V, Y);
    knotwork::detail::update(s * dot(from.W, d), to.W, Y);
    knotwork::detail::update(s * dot(A, d), A, Y);
    return Y;
}

// Copies the knots of a curve into a knot vector of the same size.
void copy_knots(const KnotVector *from, KnotVector *to) {
    std::copy(from->U, from->U + from->m + 1, to->U);
}

}  // namespace

extern "C" {

short N_apprev(Curve *profile, double angle, short p, long k, double tol, Surface *out,
               AllocationStack *stack, Point axisPoint, Point axisDir) {
    static const char *const name = "N_APPREV";
    LocalStack local;
    if (E_curdef(profile, name) != 0) return 1;
    if (U_iscurr(profile) || !(angle > 0.0) || angle > 360.0) return fail(KW_ERR_ARGUMENT, name);
    if (!U_iscur3(profile)) U_cur2t3(profile);
    const long n = profile->pol->n;
    Point A = axisDir;
    if (G_vecnip(&A) != 0) return 1;
    const Point B = combine(1.0, axisPoint, 1.0, axisDir);

    Point *P = S_getp1d(n, local);
    Point *F = P ? S_getp1d(n, local) : nullptr;
    double *R = F ? S_getr1d(n, local) : nullptr;
    if (!R) return 1;
    long j = -1;
    for (long i = 0; i <= n; ++i) {
        P[i] = euclid(profile->pol->Pw[i]);
        double t;
        if (G_prjpab(P[i], axisPoint, B, &F[i], &t) != 0) return 1;
        R[i] = length(difference(P[i], F[i]));
        if (R[i] > MTOL && (j < 0 || R[i] > R[j])) j = i;
    }
    if (j < 0) return fail(KW_ERR_ARGUMENT, name);

    const auto about_axis = [&](long i) {
        AxisCircle c;
        c.F = F[i];
        c.R = R[i];
        c.V = times(1.0 / R[i], difference(P[i], F[i]));
        c.W = cross(A, c.V);
        return c;
    };
    const AxisCircle ref = about_axis(j);
    Curve arc;
    U_inicur(&arc);
    if (N_appcra(R[j], 0.0, angle, p, k, arc_samples(p), tol, 1, &arc, local, F[j],
                 difference(P[j], F[j]), cross(axisDir, difference(P[j], F[j]))) != 0)
        return 1;
    const long nc = arc.pol->n;
    if (U_surchk(out, nc, n, p, profile->p, arc.knt->m, profile->knt->m, name, stack) != 0)
        return 1;

    ControlPoint **net = out->net->Pw;
    for (long i = 0; i <= n; ++i) {
        if (R[i] < MTOL) {
            for (long r = 0; r <= nc; ++r) net[r][i] = plain(P[i]);
            continue;
        }
        const AxisCircle own = about_axis(i);
        net[0][i] = plain(P[i]);
        for (long r = 1; r <= nc; ++r) {
            const Point X = euclid(arc.pol->Pw[r]);
            net[r][i] = plain(i == j ? X : map_circle(X, ref, own, A));
        }
        if (angle == 360.0) net[nc][i] = plain(P[i]);
    }
    copy_knots(arc.knt, out->uknt);
    copy_knots(profile->knt, out->vknt);
    return 0;
}

short N_appsph(double r, double a, double b, double angle, short pRev, short pMer, long kRev,
               long kMer, double tol, Surface *out, AllocationStack *stack, Point centre) {
    if (!(a < b) || !(a >= 0.0) || !(b <= 180.0)) return fail(KW_ERR_OPTION, "N_APPSPH");
    LocalStack local;
    // The tolerance is shared in proportion to the two sweeps.
    const double f = (b - a) / ((b - a) + angle);
    Curve meridian;
    U_inicur(&meridian);
    if (N_appcra(r, a, b, pMer, kMer, arc_samples(pRev), f * tol, 1, &meridian, local, centre,
                 UNITZ, UNITY) != 0)
        return 1;
    return N_apprev(&meridian, angle, pRev, kRev, (1.0 - f) * tol, out, stack, centre, UNITZ);
}

short N_apptor(double r, double a, double b, double angle, short pRev, short pTube, long kRev,
               long kTube, double tol, Surface *out, AllocationStack *stack, Point axisPoint,
               Point axisDir, Point tubeCentre) {
    static const char *const name = "N_APPTOR";
    if (!(a < b) || !(a >= 0.0) || !(b <= 360.0) || !(angle > 0.0) || angle > 360.0)
        return fail(KW_ERR_OPTION, name);
    LocalStack local;
    Point F;
    double t;
    if (G_prjpab(tubeCentre, axisPoint, combine(1.0, axisPoint, 1.0, axisDir), &F, &t) != 0)
        return 1;
    const Point V = difference(tubeCentre, F);
    if (length(V) < MTOL) return fail(KW_ERR_ARGUMENT, name);
    Curve tube;
    U_inicur(&tube);
    if (N_appcra(r, a, b, pTube, kTube, arc_samples(pRev), 0.5 * tol, 1, &tube, local, tubeCentre,
                 V, axisDir) != 0)
        return 1;
    return N_apprev(&tube, angle, pRev, kRev, 0.5 * tol, out, stack, axisPoint, axisDir);
}

short N_appccp(double a, double b, double r0, double r1, double h, short p, long k, double tol,
               Surface *out, AllocationStack *stack, Point base, Point X, Point Y) {
    static const char *const name = "N_APPCCP";
    if (!(r0 > MTOL) && !(r1 > MTOL)) return fail(KW_ERR_ARGUMENT, name);
    // A radius or height that is no finite number would fill the other
    // column with NaN.
    if (!std::isfinite(r0) || !std::isfinite(r1) || !std::isfinite(h))
        return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    Point N = cross(X, Y);
    if (G_vecnip(&N) != 0) return 1;
    Point top;
    G_vecpfv(base, h, N, &top);
    // The larger circle is approximated (the top one for equal radii); the
    // other is its scaled copy, or the apex.
    const bool on_base = r0 > r1;
    const double big = on_base ? r0 : r1, small = on_base ? r1 : r0;
    const Point big_centre = on_base ? base : top, small_centre = on_base ? top : base;
    Curve arc;
    U_inicur(&arc);
    if (N_appcra(big, a, b, p, k, arc_samples(p), tol, 1, &arc, local, big_centre, X, Y) != 0)
        return 1;
    const long nc = arc.pol->n;
    if (U_surchk(out, nc, 1, p, 1, arc.knt->m, 3, name, stack) != 0) return 1;
    const int cb = on_base ? 0 : 1;
    const double ratio = small / big;
    ControlPoint **net = out->net->Pw;
    for (long r = 0; r <= nc; ++r) {
        const Point P = euclid(arc.pol->Pw[r]);
        net[r][cb] = plain(P);
        net[r][1 - cb] = plain(small < MTOL ? small_centre
                                            : combine(1.0, small_centre, ratio,
                                                      difference(P, big_centre)));
    }
    copy_knots(arc.knt, out->uknt);
    double *V = out->vknt->U;
    V[0] = V[1] = 0.0;
    V[2] = V[3] = 1.0;
    return 0;
}

}  // extern "C"
