// Curve bending: the control points of a region slide along the rays from a
// centre O towards a planar bend curve by a projective rule that keeps O and
// the bend curve fixed, and the two parts outside the region follow by
// rigid motions of the xy plane that keep them attached and turn their end
// tangents. Every ray, crossing, point and tangent is taken from the
// prepared input before any control point moves, so a result in place and
// a separate one agree, and a failure writes nothing.
#include <algorithm>
#include <cmath>

#include "core/geom_inline.h"
#include "shape/bend_support.h"
#include "shape/edit_mode.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_SHACBE";
constexpr double kIntersection = 1e-4;  // times the curve's size

Point flat(const ControlPoint &P, bool planar, double *w) {
    Point X{0, 0, 0};
    A_mapcpt(P, &X, w);
    if (planar) X.z = 0.0;
    return X;
}

// A 2-D control point with z = 0 in place of the marker, for a transform.
ControlPoint flat_marker(ControlPoint P, bool planar) {
    if (planar) P.wz = 0.0;
    return P;
}

// The size of a curve: the diagonal of the box of its Euclidean control
// points. Computed here without allocation: a size that an exhausted heap
// left at 0 would make every crossing search fail to converge.
double box_diagonal(const Curve *c, bool planar) {
    double w = 0.0;
    Point lo = flat(c->pol->Pw[0], planar, &w), hi = lo;
    for (long i = 1; i <= c->pol->n; ++i) {
        const Point X = flat(c->pol->Pw[i], planar, &w);
        lo = Point{std::min(lo.x, X.x), std::min(lo.y, X.y), std::min(lo.z, X.z)};
        hi = Point{std::max(hi.x, X.x), std::max(hi.y, X.y), std::max(hi.z, X.z)};
    }
    return distance(lo, hi);
}

struct BendJob {
    Curve *in;
    Curve *bend;
    Point O;
    double L;
    double itol;
    bool planar;
    double b0, b1;
};

// The crossing of the ray from O through X with the bend curve; no crossing
// is an error here (a half-bent result is no answer).
short crossing(const BendJob &j, const Point &X, double t0, short start, Point *Q, double *t) {
    if (distance(X, j.O) < MTOL) return fail(KW_ERR_ARGUMENT, kName);
    Line ray;
    G_makln1(&ray, j.O, X, 0);
    short found = 0;
    if (N_shalci(j.bend, &ray, j.b0, j.b1, t0, start, j.itol, Q, t, &found)) return 1;
    if (!found) return fail(KW_ERR_ARGUMENT, kName);
    return 0;
}

// The rigid motion at the region end u: it takes the curve point E there to
// its bent place and the tangent to the direction towards the meeting point
// of the two tangent lines.
short end_motion(const BendJob &j, double u, double tprev, RealMatrix *T,
                 AllocationStack *stack) {
    Point D[2];
    if (N_curder(j.in, u, KW_SIDE_RIGHT, 1, D)) return 1;
    Point E = D[0], dE = D[1];
    if (j.planar) E.z = dE.z = 0.0;
    Point B{0, 0, 0};
    double t = 0.0;
    if (crossing(j, E, tprev, 1, &B, &t)) return 1;
    Point DB[2];
    if (N_curder(j.bend, t, KW_SIDE_RIGHT, 1, DB)) return 1;
    DB[0].z = DB[1].z = 0.0;
    Point Qs{0, 0, 0};
    if (bend_point(j.O, E, DB[0], j.L, &Qs, kName)) return 1;
    const Point EO = difference(E, j.O);
    Point v{0, 0, 0};
    if (turned_tangent(E, dE, DB[0], DB[1], Qs, cross(EO, dE),
                       [&](const Point &t) { return cross(EO, t); }, &v))
        return 1;
    double len = 0.0;
    if (G_vecnor(dE, &dE, &len) || G_vecnor(v, &v, &len)) return 1;
    M_inirma(T);
    return G_travec(E, dE, Qs, v, T, stack);
}

}  // namespace

extern "C" {

short N_shacbe(Curve *in, double u1, double u2, long nkMin, Curve *bend, Point O, double L,
               double tol, short mode, short refine, long *k1, long *k2, Curve *out,
               AllocationStack *stackIn, AllocationStack *stackOut) {
    if (E_curdef(in, kName)) return 1;
    {
        const double *U = in->knt->U;
        const long m = in->knt->m;
        if (!(u1 < u2) || !(u1 < U[m]) || !(u2 > U[0])) return fail(KW_ERR_ARGUMENT, kName);
        u1 = std::max(u1, U[0]);
        u2 = std::min(u2, U[m]);
    }
    if (check_edit_mode(mode, kName)) return 1;
    const bool planar = is_planar_record(in);

    if (mode == kEditPrepare) {
        if (in->p == 1 && N_toocde(in, 1, in, stackIn, stackIn)) return 1;
        const short p = in->p;
        if (refine == 1) {
            long s1 = 0, s2 = 0;
            if (N_kntfsp(in->knt, p, u1, KW_SIDE_RIGHT, &s1) ||
                N_kntfsp(in->knt, p, u2, KW_SIDE_RIGHT, &s2))
                return 1;
            const long count = std::max((s2 - s1 + 1) * (p + 1), nkMin);
            LocalStack local;
            KnotVector X;
            if (region_knots(in->knt, p, u1, u2, count, 1, 1, local, &X)) return 1;
            if (X.m >= 0 && N_toocrf(in, &X, in, stackIn, stackIn)) return 1;
        }
        if (out != in) {
            U_inicur(out);
            if (U_curcop(in, out, stackOut)) return 1;
        }
        const long n = in->pol->n;
        const double *U = in->knt->U;
        long s1 = 0, s2 = 0;
        if (N_kntfsp(in->knt, p, u1, KW_SIDE_RIGHT, &s1) ||
            N_kntfsp(in->knt, p, u2, KW_SIDE_RIGHT, &s2))
            return 1;
        if (u1 == U[0]) s1 = 0;
        if (u2 == U[in->knt->m]) s2 = n + p + 1;
        // Without refinement the region must hold p + 1 control points;
        // fewer leave the two rigid parts overlapping or touching, and the
        // part before u1 would not follow one motion.
        if (refine != 1 && s2 - p - s1 < p + 1) return fail(KW_ERR_ARGUMENT, kName);
        *k1 = s1;
        *k2 = s2;
    }
    const long n = in->pol->n;
    const short p = in->p;
    if (mode == kEditRepeat) {
        if (check_repeat_target(in, out, kName)) return 1;
        if (*k1 < 0 || *k1 > *k2 - p || *k1 > n || *k2 < p || *k2 > n + p + 1)
            return fail(KW_ERR_ARGUMENT, kName);
    }
    if (mode == kEditClean) {
        if (N_shacra(out, tol, clean_first(*k1, p), clean_last(*k2, p, n), stackOut)) return 1;
        if (planar) U_cur3t2(out);
        return 0;
    }

    // Every new control point is computed from the prepared input first.
    const double size = box_diagonal(in, planar);
    BendJob job{in, bend, O, L, kIntersection * size, planar, bend->knt->U[0],
                bend->knt->U[bend->knt->m]};
    if (planar) job.O.z = 0.0;
    LocalStack local;
    ControlPoint *R = S_getc1d(n, local);
    if (!R) return 1;
    const ControlPoint *P = in->pol->Pw;
    for (long i = 0; i <= n; ++i) R[i] = P[i];
    double tprev = 0.0;
    for (long i = *k1; i < *k2 - p; ++i) {
        double w = 0.0;
        const Point X = flat(P[i], planar, &w);
        Point Q{0, 0, 0}, Y{0, 0, 0};
        double t = 0.0;
        if (crossing(job, X, tprev, i == *k1 ? 1 : 0, &Q, &t)) return 1;
        if (bend_point(job.O, X, Q, L, &Y, kName)) return 1;
        A_weight(w, Y, &R[i]);
        tprev = t;
    }
    if (*k1 > 0) {
        RealMatrix T;
        if (end_motion(job, u1, tprev, &T, local)) return 1;
        for (long i = 0; i < *k1; ++i) A_tracpt(&T, flat_marker(P[i], planar), &R[i]);
    }
    if (*k2 < n + p + 1) {
        RealMatrix T;
        if (end_motion(job, u2, tprev, &T, local)) return 1;
        for (long i = *k2 - p; i <= n; ++i) A_tracpt(&T, flat_marker(P[i], planar), &R[i]);
    }
    ControlPoint *Q = out->pol->Pw;
    for (long i = 0; i <= n; ++i) Q[i] = R[i];
    if (planar) U_cur3t2(out);
    return 0;
}

}  // extern "C"
