// Projections of a point onto straight pieces: the line through two
// points, a polyline whose vertices carry parameters, and the legs of a
// PointPolyline or a PointNet.

#include <cfloat>
#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::difference;
using knotwork::detail::distance;
using knotwork::detail::dot;
using knotwork::detail::fail;
using knotwork::detail::guarded_divide;

// The nearest foot found so far on the legs of one kind.
struct LegHit {
    bool found = false;
    double best = DBL_MAX;
    long i = 0, j = 0;
    double t = 0.0;
};

// Projects P onto the leg A -> B as a bounded line; a foot on the leg that
// is strictly nearer than the best so far replaces it. A leg whose two ends
// coincide has no direction and no perpendicular foot: it is passed over
// (its point is an end of the neighbouring legs).
short try_leg(const Point &P, const Point &A, const Point &B, long i, long j, LegHit &hit) {
    if (G_arepos(A, B)) return 0;
    Line L;
    G_makln1(&L, A, B, 1);
    Point X;
    double t;
    short on = 0;
    if (G_prjpln(L, P, &X, &t, &on) != 0) return 1;
    if (!on) return 0;
    const double d = distance(P, X);
    if (d < hit.best) {
        hit.found = true;
        hit.best = d;
        hit.i = i;
        hit.j = j;
        hit.t = t;
    }
    return 0;
}

Point on_leg(const Point &A, const Point &B, double t) {
    return knotwork::detail::combine(1.0 - t, A, t, B);
}

}  // namespace

extern "C" {

short G_prjpab(Point P, Point A, Point B, Point *foot, double *t) {
    if (distance(A, B) < MTOL) {
        *foot = knotwork::detail::midpoint(A, B);
        *t = 0.0;
        return 0;
    }
    if (distance(P, A) < MTOL) {
        *foot = A;
        *t = 0.0;
        return 0;
    }
    if (distance(P, B) < MTOL) {
        *foot = B;
        *t = 1.0;
        return 0;
    }
    const Point AB = difference(B, A);
    const double L = knotwork::detail::length(AB);
    double p;  // signed distance of the foot from A along AB
    if (!guarded_divide(dot(difference(P, A), AB), L, p, "G_PRJPAB")) return 1;
    if (std::fabs(p) < MTOL) {
        *foot = A;
        *t = 0.0;
        return 0;
    }
    if (std::fabs(p - L) < MTOL) {
        *foot = B;
        *t = 1.0;
        return 0;
    }
    if (!guarded_divide(p, L, *t, "G_PRJPAB")) return 1;
    G_vecpfv(A, *t, AB, foot);
    return 0;
}

short G_polppr(Point *V, double *par, long n, Point P, Point *foot, double *u,
               double *distance_out) {
    if (V == nullptr || par == nullptr || n < 0) return fail(KW_ERR_ARGUMENT, "G_POLPPR");
    // The nearest foot on a leg. A foot at one of the leg's vertices takes
    // that vertex's parameter; a foot strictly inside the leg interpolates.
    bool have_leg = false;
    double best = DBL_MAX;
    Point best_foot{};
    double best_u = 0.0;
    for (long k = 1; k <= n; ++k) {
        Point F;
        double s;
        if (G_prjpab(P, V[k - 1], V[k], &F, &s) != 0) return 1;
        double candidate_u;
        if (distance(F, V[k - 1]) < MTOL)
            candidate_u = par[k - 1];
        else if (distance(F, V[k]) < MTOL)
            candidate_u = par[k];
        else if (s > 0.0 && s < 1.0)
            candidate_u = par[k - 1] + s * (par[k] - par[k - 1]);
        else
            continue;
        const double D = distance(P, F);
        if (D < best) {
            have_leg = true;
            best = D;
            best_foot = F;
            best_u = candidate_u;
        }
    }
    // The nearest vertex (the first on ties) wins when strictly nearer.
    long nearest = 0;
    double vertex_distance = distance(P, V[0]);
    for (long k = 1; k <= n; ++k) {
        const double d = distance(P, V[k]);
        if (d < vertex_distance) {
            vertex_distance = d;
            nearest = k;
        }
    }
    if (!have_leg || vertex_distance < best) {
        *foot = V[nearest];
        *u = par[nearest];
        *distance_out = vertex_distance;
    } else {
        *foot = best_foot;
        *u = best_u;
        *distance_out = best;
    }
    return 0;
}

short G_polleg(PointPolyline *polyline, Point P, Point *foot, long *leg, double *t, short *found) {
    if (polyline == nullptr || polyline->pts == nullptr) return fail(KW_ERR_ARGUMENT, "G_POLLEG");
    *found = 0;
    const Point *Q = polyline->pts;
    LegHit hit;
    for (long k = 0; k < polyline->n; ++k) {
        if (try_leg(P, Q[k], Q[k + 1], k, 0, hit) != 0) return 1;
        if (hit.found && hit.i == k) {
            *leg = k;
            *t = hit.t;
        }
    }
    if (!hit.found) return 0;
    *foot = on_leg(Q[hit.i], Q[hit.i + 1], hit.t);
    *found = 1;
    return 0;
}

short G_netleg(PointNet *net, Point P, Point *foot, long *i, long *j, short *kind, double *t,
               short *found) {
    if (net == nullptr || net->pts == nullptr) return fail(KW_ERR_ARGUMENT, "G_NETLEG");
    Point **Q = net->pts;
    for (long r = 0; r <= net->n; ++r)
        if (Q[r] == nullptr) return fail(KW_ERR_ARGUMENT, "G_NETLEG");
    *found = 0;
    // Kind 1 legs join rows [r][c] -> [r+1][c], visited column by column;
    // kind 2 legs join [r][c] -> [r][c+1], visited row by row.
    LegHit across, along;
    for (long c = 0; c <= net->m; ++c)
        for (long r = 0; r < net->n; ++r)
            if (try_leg(P, Q[r][c], Q[r + 1][c], r, c, across) != 0) return 1;
    for (long r = 0; r <= net->n; ++r)
        for (long c = 0; c < net->m; ++c)
            if (try_leg(P, Q[r][c], Q[r][c + 1], r, c, along) != 0) return 1;
    if (!across.found && !along.found) return 0;
    // Kind 1 only when strictly nearer; ties go to kind 2.
    const bool first = across.found && (!along.found || across.best < along.best);
    const LegHit &h = first ? across : along;
    const Point &A = Q[h.i][h.j];
    const Point &B = first ? Q[h.i + 1][h.j] : Q[h.i][h.j + 1];
    *foot = on_leg(A, B, h.t);
    *t = h.t;
    *i = h.i;
    *j = h.j;
    *kind = first ? 1 : 2;
    *found = 1;
    return 0;
}

}  // extern "C"
