// Flattening: the control points of a parameter region (or those on one
// side of the target) travel along a direction onto a line or a plane, so
// that the curve takes the target's shape there. The region is refined
// first so that the change stays inside it, and its knots are removed again
// within a tolerance afterwards.
#include <algorithm>

#include "core/internal.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kCurveName = "N_SHACFL";

// The target point of E along D, or found = 0 when there is none.
short target_point(bool three_d, Line *line, Plane *plane, Point E, Point D, Point *X,
                   short *found) {
    double t1 = 0.0, t2 = 0.0;
    *found = 0;
    if (line) {
        if (three_d) {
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

}  // namespace

extern "C" {

short N_shacfl(Curve *curve, double a, double b, long nk, long ma, long mb, Line *line,
               Plane *plane, double tol, Point D, short mode, short side, short refine,
               Curve *out, AllocationStack *inStack, AllocationStack *outStack) {
    if (E_curdef(curve, kCurveName)) return 1;
    const short p = curve->p;
    const double *U0 = curve->knt->U;
    const long m0 = curve->knt->m;
    const double first_knot = U0[0];
    const double last_knot = U0[m0];
    const bool three_d = U_iscur3(curve) != 0;
    if (!(a < b) || !(a < last_knot) || !(b > first_knot)) return fail(KW_ERR_ARGUMENT, kCurveName);
    if (mode != 0 && mode != 1) return fail(KW_ERR_OPTION, kCurveName);
    if (refine != 0 && refine != 1) return fail(KW_ERR_OPTION, kCurveName);
    if (side != 1 && side != 2) return fail(KW_ERR_OPTION, kCurveName);
    if (line && plane) return fail(KW_ERR_OPTION, kCurveName);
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

    long i1 = 0, i2 = n + p + 1;
    if (mode == 0) {
        if (N_kntfsp(out->knt, p, a, KW_SIDE_RIGHT, &i1) ||
            N_kntfsp(out->knt, p, b, KW_SIDE_RIGHT, &i2))
            return 1;
        if (a == first_knot) i1 = 0;
        if (b == last_knot) i2 = n + p + 1;
        if (refine == 0 && i2 - p - i1 - 1 < p) return fail(KW_ERR_ARGUMENT, kCurveName);
    }
    if (line || plane) {
        for (long i = i1; i <= i2 - p - 1; ++i) {
            Point E{0, 0, 0};
            double w = 0.0;
            A_mapcpt(P[i], &E, &w);
            if (!three_d) E.z = 0.0;
            if (mode == 1) {
                const short at = line ? G_lipost(line, E) : G_plpost(plane, E);
                if (at != side) continue;
            }
            Point X{0, 0, 0};
            short found = 0;
            if (target_point(three_d, line, plane, E, D, &X, &found)) return 1;
            if (!found) continue;
            A_weight(w, X, &P[i]);
            if (!three_d) P[i].wz = KW_ABSENT_Z;
        }
    }
    const long r1 = i1 != 0 ? i1 + (p + 1) / 2 : p + 1;
    const long r2 = i2 < n + p + 1 ? i2 - (p + 2) / 2 : n;
    if (N_shacra(out, tol, r1, r2, outStack)) return 1;
    if (!three_d) U_cur3t2(out);
    return 0;
}

}  // extern "C"
