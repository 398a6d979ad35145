// Cross-boundary derivative curves of a surface: the first partial
// derivative across one side, along that side. N_symcbn differences the
// two control rows or columns next to the side as stored (homogeneous);
// N_symcbr applies the quotient rule to a rational surface.
#include "basis/basis_inline.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;

// What a side reads: the boundary line index `at` and its neighbour `next`
// in the cross direction, the factor f, and the sizes of the curve along
// the side.
struct Side {
    bool rows;  // sides 1, 2: rows of the net (the curve runs along v)
    long at, next;
    double f;
    long n;
    short p;
    const KnotVector *knots;
};

Side side_of(const Surface *S, short side) {
    const long n = S->net->n;
    const long m = S->net->m;
    const double *U = S->uknt->U;
    const double *V = S->vknt->U;
    const long p = S->p;
    const long q = S->q;
    switch (side) {
    case 1: return {true, 0, 1, p / (U[p + 1] - U[1]), m, S->q, S->vknt};
    case 2: return {true, n, n - 1, p / (U[n + p] - U[n]), m, S->q, S->vknt};
    case 3: return {false, 0, 1, q / (V[q + 1] - V[1]), n, S->p, S->uknt};
    default: return {false, m, m - 1, q / (V[m + q] - V[m]), n, S->p, S->uknt};
    }
}

// The control point k along the side on line `line` of the net.
inline const ControlPoint &along(const Surface *S, const Side &s, long line, long k) {
    return s.rows ? S->net->Pw[line][k] : S->net->Pw[k][line];
}

// Sides 1 and 3 take the outer line from the inner one, sides 2 and 4 the
// one before the last from the last: both are at - next, times +-f.
inline double signed_factor(const Side &s) { return s.at < s.next ? -s.f : s.f; }

// A side outside 1..4 (14) and a cross direction with a single line (14),
// then the surface's shape, all under name.
short check_side(const Surface *S, short side, const char *name) {
    if (side < 1 || side > 4) return fail(KW_ERR_ARGUMENT, name);
    if (check_surface_shape(S, name)) return 1;
    const long lines = side <= 2 ? S->net->n : S->net->m;
    if (lines < 1) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

void copy_knots(const KnotVector *from, KnotVector *to) {
    for (long e = 0; e <= from->m; ++e) to->U[e] = from->U[e];
}

}  // namespace

extern "C" {

short N_symcbn(Surface *S, short side, Curve *D, AllocationStack *stack) {
    static const char *const name = "N_SYMCBN";
    if (check_side(S, side, name)) return 1;
    const Side s = side_of(S, side);
    if (U_curchk(D, s.n, s.p, s.knots->m, name, stack)) return 1;
    const double f = signed_factor(s);
    for (long k = 0; k <= s.n; ++k) {
        ControlPoint diff;
        A_difcpt(along(S, s, s.at, k), along(S, s, s.next, k), &diff);
        A_scacpt(f, diff, &D->pol->Pw[k]);
    }
    copy_knots(s.knots, D->knt);
    return 0;
}

short N_symcbr(Surface *S, short side, Curve *D, AllocationStack *stack) {
    static const char *const name = "N_SYMCBR";
    const long n = S->net->n;
    const long m = S->net->m;
    const ControlPoint &corner =
        side == 2 ? S->net->Pw[n][0] : (side == 4 ? S->net->Pw[0][m] : S->net->Pw[0][0]);
    if (is_absent_w(corner.w)) return N_symcbn(S, side, D, stack);
    if (check_side(S, side, name)) return 1;
    const Side s = side_of(S, side);

    LocalStack local;
    Surface N;
    SurfaceFunction W;
    U_inisur(&N);
    U_inisfn(&W);
    if (U_surnad(S, &N, &W, local)) return 1;
    Curve Nd, Nb, A, B, E;
    CurveFunction Wd, Wb, W2;
    for (Curve *c : {&Nd, &Nb, &A, &B, &E}) U_inicur(c);
    for (CurveFunction *c : {&Wd, &Wb, &W2}) U_inicfn(c);
    const long mk = s.knots->m;
    if (U_getcur(&Nd, s.n, s.p, mk, local) || U_getcur(&Nb, s.n, s.p, mk, local) ||
        U_getcfn(&Wd, s.n, s.p, mk, local) || U_getcfn(&Wb, s.n, s.p, mk, local))
        return 1;
    const double f = signed_factor(s);
    for (long k = 0; k <= s.n; ++k) {
        const ControlPoint &Pa = s.rows ? N.net->Pw[s.at][k] : N.net->Pw[k][s.at];
        const ControlPoint &Pb = s.rows ? N.net->Pw[s.next][k] : N.net->Pw[k][s.next];
        ControlPoint diff;
        A_difcpt(Pa, Pb, &diff);
        A_scacpt(f, diff, &Nd.pol->Pw[k]);
        Nb.pol->Pw[k] = Pa;
        const double wa = s.rows ? W.svl->f[s.at][k] : W.svl->f[k][s.at];
        const double wb = s.rows ? W.svl->f[s.next][k] : W.svl->f[k][s.next];
        Wd.cvl->f[k] = f * (wa - wb);
        Wb.cvl->f[k] = wa;
    }
    for (Curve *c : {&Nd, &Nb}) copy_knots(s.knots, c->knt);
    for (CurveFunction *c : {&Wd, &Wb}) copy_knots(s.knots, c->knt);
    if (N_sympfc(&Wb, &Nd, &A, local) || N_sympfc(&Wd, &Nb, &B, local)) return 1;
    if (N_symscc(&A, &B, 2, &E, local) || N_sympff(&Wb, &Wb, &W2, local)) return 1;
    return U_nadcur(&E, &W2, D, stack);
}

}  // extern "C"
