// Strips along one side of a patch: the first or last knot span of a
// surface across a side, and the degree-1 strip of a boundary curve and a
// cross-boundary derivative curve.

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::is_absent_z;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

// The boundary point E moved by the vector D (D's Euclidean value).
ControlPoint moved(const ControlPoint &E, double s, Point D) {
    ControlPoint r = E;
    r.wx += s * D.x;
    r.wy += s * D.y;
    if (is_absent_z(E.wz)) {
        if (!is_absent_z(D.z)) r.wz = s * D.z;
    } else if (!is_absent_z(D.z)) {
        r.wz += s * D.z;
    }
    return r;
}

}  // namespace

extern "C" {

short N_ascdfs(Surface *S, short side, Surface *out, AllocationStack *stack) {
    if (side < 1 || side > 4) return fail(KW_ERR_OPTION, "N_ASCDFS");
    const double *U = S->uknt->U, *V = S->vknt->U;
    const long n = S->net->n, m = S->net->m, mu = S->uknt->m, mv = S->vknt->m;
    double ua = U[0], ub = U[mu], va = V[0], vb = V[mv];
    if (side == 1) ub = U[S->p + 1];
    if (side == 2) ua = U[n];
    if (side == 3) vb = V[S->q + 1];
    if (side == 4) va = V[m];
    LocalStack own;
    return N_toossg(S, ua, ub, va, vb, out, own, stack);
}

short N_ascdvf(Curve *E, Curve *D, short side, Surface *out, AllocationStack *stack) {
    const char *name = "N_ASCDVF";
    if (coons::is_rational_curve(E)) return fail(KW_ERR_ARGUMENT, name);
    const long m = E->knt->m;
    if (D->knt->m != m) return fail(KW_ERR_ARGUMENT, name);
    for (long k = 0; k <= m; ++k)
        if (D->knt->U[k] != E->knt->U[k]) return fail(KW_ERR_ARGUMENT, name);
    if (side < 1 || side > 3) side = 4;
    const long n = E->pol->n;
    const short p = E->p;
    const bool rows = side <= 2;
    const short status = rows ? U_surchk(out, 1, n, 1, p, 3, m, name, stack)
                              : U_surchk(out, n, 1, p, 1, m, 3, name, stack);
    if (status != 0) return 1;
    // Row or column 0 and 1: the strip starts at E (sides 1, 3) or ends there.
    const double s0 = (side == 1 || side == 3) ? 0.0 : -1.0;
    const double s1 = s0 + 1.0;
    for (long i = 0; i <= n; ++i) {
        Point Di;
        A_euclid(D->pol->Pw[i], &Di);
        const ControlPoint &Ei = E->pol->Pw[i];
        const ControlPoint first = s0 == 0.0 ? Ei : moved(Ei, s0, Di);
        const ControlPoint second = s1 == 0.0 ? Ei : moved(Ei, s1, Di);
        ControlPoint **P = out->net->Pw;
        if (rows) {
            P[0][i] = first;
            P[1][i] = second;
        } else {
            P[i][0] = first;
            P[i][1] = second;
        }
    }
    double *along = rows ? out->vknt->U : out->uknt->U;
    double *across = rows ? out->uknt->U : out->vknt->U;
    for (long k = 0; k <= m; ++k) along[k] = E->knt->U[k];
    const double lin[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) across[k] = lin[k];
    return 0;
}

}  // extern "C"
