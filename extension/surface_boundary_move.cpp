// Moving a surface boundary onto a target curve with a change confined to
// a band next to it (N_surmbc).
#include <algorithm>

#include "extension/curve_pieces.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kMoveBoundary = "N_SURMBC";

// Snaps the limit t onto a knot closer than tol and keeps it off the end
// knots (K[0..mk], degree d).
double snap_limit(const double *K, long mk, long d, double t, double tol) {
    long i = d + 1;
    while (i < mk && K[i] < t) ++i;
    if (t - K[i - 1] < tol)
        t = K[i - 1];
    else if (K[i] - t < tol)
        t = K[i];
    if (t == K[0]) t = K[0] + tol;
    if (t == K[mk]) t = K[mk] - tol;
    return t;
}

}  // namespace

extern "C" {

short N_surmbc(Surface *in, Curve *curve, short direction, short side, double limit, short option,
               Surface *out, AllocationStack *e, AllocationStack *f) {
    if (E_surdef(in, kMoveBoundary) || E_curdef(curve, kMoveBoundary)) return 1;
    const bool along_u = direction == 1;  // the moving direction
    const bool start = side == 1;
    const KnotVector *moving = along_u ? in->uknt : in->vknt;
    const double K0 = moving->U[0], Km = moving->U[moving->m];
    // Written so that a limit that is not a number fails as well.
    if (!(limit >= K0 && limit <= Km)) return fail(KW_ERR_PARAMETER, kMoveBoundary);
    LocalStack local;
    Surface S;
    Curve c;
    U_inisur(&S);
    U_inicur(&c);
    if (U_curcop(curve, &c, local) || U_surcop(in, &S, local)) return 1;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    U_surpar(&S, &umin, &umax, &vmin, &vmax);
    if (along_u ? N_toocsc(&c, &S, 2, vmin, vmax, local) : N_toocsc(&c, &S, 1, umin, umax, local))
        return 1;
    const short d = along_u ? S.p : S.q;
    const double t = snap_limit(moving->U, moving->m, d, limit, kKnotTol * (Km - K0));
    short r = option == 1 ? 2 : option == 5 ? 3 : d;
    r = std::min(r, d);
    // The zero control vector: rational like c, 2-D only when both are.
    const bool flat = is_2d(c.pol->Pw[0]) && is_2d(S.net->Pw[0][0]);
    const ControlPoint Z{0.0, 0.0, flat ? KW_ABSENT_Z : 0.0,
                         is_rational(c.pol->Pw[0]) ? 0.0 : KW_ABSENT_W};
    // The displacement: the boundary's move in its row (column), zero
    // elsewhere, with t the single interior knot of the moving direction.
    const long n = S.net->n, m = S.net->m;
    Surface D;
    U_inisur(&D);
    const rec::Dims2 dd = along_u ? rec::Dims2{r + 1, m, r, S.q, 2L * r + 2, S.vknt->m}
                                  : rec::Dims2{n, r + 1, S.p, r, S.uknt->m, 2L * r + 2};
    if (rec::prepare(&D, dd, kMoveBoundary, local)) return 1;
    {
        double *T = along_u ? D.uknt->U : D.vknt->U;
        long w = repeat_knot(K0, r + 1, T, 0);
        T[w++] = t;
        repeat_knot(Km, r + 1, T, w);
        const KnotVector *other = along_u ? S.vknt : S.uknt;
        copy_knots(other->U, 0, other->m, along_u ? D.vknt->U : D.uknt->U, 0);
        rec::for_each_index(dd, [&](long i, long j) { D.net->Pw[i][j] = Z; });
        const ControlPoint *C = c.pol->Pw;
        ControlPoint **P = S.net->Pw;
        if (along_u) {
            const long row = start ? 0 : n, to = start ? 0 : r + 1;
            for (long j = 0; j <= m; ++j) A_difcpt(C[j], P[row][j], &D.net->Pw[to][j]);
        } else {
            const long col = start ? 0 : m, to = start ? 0 : r + 1;
            for (long i = 0; i <= n; ++i) A_difcpt(C[i], P[i][col], &D.net->Pw[i][to]);
        }
    }
    Surface *pair[2] = {&S, &D};
    if (N_toosco(pair, 1, local)) return 1;
    const rec::Dims2 sizes = rec::dims_of(&S);
    SurfaceTarget result;
    if (result.prepare(in, out, sizes, kMoveBoundary, e, f)) return 1;
    rec::for_each_index(sizes, [&](long i, long j) {
        A_sumcpt(S.net->Pw[i][j], D.net->Pw[i][j], &out->net->Pw[i][j]);
    });
    rec::copy_knots(&S, out);
    if (out->uknt->U[0] != umin || out->uknt->U[out->uknt->m] != umax ||
        out->vknt->U[0] != vmin || out->vknt->U[out->vknt->m] != vmax) {
        ParameterRectangle box;
        G_makrct(&box, umin, umax, vmin, vmax);
        U_surkts(out, 3, box);
    }
    result.commit();
    return 0;
}

}  // extern "C"
