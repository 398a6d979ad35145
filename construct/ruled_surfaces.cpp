// Surfaces linear in one direction: the bilinear patch, the ruled surface
// between two curves (made compatible in place, or on copies), the general
// cylinder and the general cone.

#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Prepares the surface of two curves of highest index n, degree p and
// highest knot index m: flag 1 puts the curves along v (two rows), flag 2
// along u (two columns). Any other flag: `code` under name.
short prepare_linear(Surface *out, long n, short p, long m, short flag, long code,
                     const char *name, AllocationStack *stack) {
    if (flag == 2) return U_surchk(out, n, 1, p, 1, m, 3, name, stack);
    if (flag == 1) return U_surchk(out, 1, n, 1, p, 3, m, name, stack);
    return fail(code, name);
}

// A control point as it goes into the net: a 2-D one gets z = 0.
inline ControlPoint in_net(ControlPoint P) {
    if (knotwork::detail::is_absent_z(P.wz)) P.wz = 0.0;
    return P;
}

// Fills the prepared surface from the control points of the first and the
// second curve (row or column 0 and 1 by the flag) and the curve knots U.
template <class Second>
void fill_linear(Surface *out, short flag, const Curve *first, Second second, const double *U) {
    const long n = first->pol->n, m = first->knt->m;
    ControlPoint **net = out->net->Pw;
    for (long j = 0; j <= n; ++j) {
        const ControlPoint A = in_net(first->pol->Pw[j]);
        const ControlPoint B = in_net(second(j));
        if (flag == 1) {
            net[0][j] = A;
            net[1][j] = B;
        } else {
            net[j][0] = A;
            net[j][1] = B;
        }
    }
    double *Ucurve = flag == 1 ? out->vknt->U : out->uknt->U;
    double *Ulinear = flag == 1 ? out->uknt->U : out->vknt->U;
    for (long k = 0; k <= m; ++k) Ucurve[k] = U[k];
    const double lin[4] = {0.0, 0.0, 1.0, 1.0};
    for (int k = 0; k < 4; ++k) Ulinear[k] = lin[k];
}

// Net and knots of the ruled surface between two compatible curves.
short ruled_between(const Curve *a, const Curve *b, short flag, long code, const char *name,
                    Surface *out, AllocationStack *stack) {
    if (prepare_linear(out, a->pol->n, a->p, a->knt->m, flag, code, name, stack) != 0) return 1;
    fill_linear(out, flag, a, [&](long j) { return b->pol->Pw[j]; }, a->knt->U);
    return 0;
}

// Rational inputs: both curves brought onto the common weight function
// W = wa wb, numerators wb Na and wa Nb, as new curves ca, cb on stack.
short common_weights(Curve *a, Curve *b, Curve *ca, Curve *cb, AllocationStack *stack) {
    Curve Na, Nb, Ma, Mb;
    CurveFunction wa, wb, W;
    U_inicur(&Na);
    U_inicur(&Nb);
    U_inicur(&Ma);
    U_inicur(&Mb);
    U_inicfn(&wa);
    U_inicfn(&wb);
    U_inicfn(&W);
    if (U_curnad(a, &Na, &wa, stack) != 0 || U_curnad(b, &Nb, &wb, stack) != 0) return 1;
    if (N_sympff(&wa, &wb, &W, stack) != 0) return 1;
    if (N_sympfc(&wb, &Na, &Ma, stack) != 0 || N_sympfc(&wa, &Nb, &Mb, stack) != 0) return 1;
    if (U_nadcur(&Ma, &W, ca, stack) != 0) return 1;
    return U_nadcur(&Mb, &W, cb, stack);
}

// Non-rational inputs: copies on stack at one degree, each refined by the
// knots it lacks relative to the other.
short common_knots(Curve *a, Curve *b, Curve *ca, Curve *cb, AllocationStack *stack) {
    if (U_curcop(a, ca, stack) != 0 || U_curcop(b, cb, stack) != 0) return 1;
    if (ca->p < cb->p && N_toocde(ca, cb->p - ca->p, ca, stack, stack) != 0) return 1;
    if (cb->p < ca->p && N_toocde(cb, ca->p - cb->p, cb, stack, stack) != 0) return 1;
    const short p = ca->p;
    long sa = 0, sb = 0;
    N_kntnsp(ca->knt, p, &sa);
    N_kntnsp(cb->knt, p, &sb);
    // Room for spans x p knots: at least the (spans - 1) p that can be
    // missing, so the listing never runs out of room.
    KnotVector *add_a = S_getknt(sb * p - 1, stack);
    if (!add_a) return 1;
    KnotVector *add_b = S_getknt(sa * p - 1, stack);
    if (!add_b) return 1;
    N_kntkvm(ca->knt, cb->knt, p, add_a, add_b);
    if (add_a->m >= 0 && N_toocrf(ca, add_a, ca, stack, stack) != 0) return 1;
    if (add_b->m >= 0 && N_toocrf(cb, add_b, cb, stack, stack) != 0) return 1;
    return 0;
}

}  // namespace

extern "C" {

short N_cmsbil(Surface *out, AllocationStack *stack, Point P00, Point P10, Point P01, Point P11) {
    if (U_surchk(out, 1, 1, 1, 1, 3, 3, "N_CMSBIL", stack) != 0) return 1;
    ControlPoint **net = out->net->Pw;
    net[0][0] = knotwork::detail::weight(KW_ABSENT_W, P00);
    net[1][0] = knotwork::detail::weight(KW_ABSENT_W, P10);
    net[0][1] = knotwork::detail::weight(KW_ABSENT_W, P01);
    net[1][1] = knotwork::detail::weight(KW_ABSENT_W, P11);
    const double lin[4] = {0.0, 0.0, 1.0, 1.0};
    for (int k = 0; k < 4; ++k) out->uknt->U[k] = out->vknt->U[k] = lin[k];
    return 0;
}

short N_cmsrls(Curve *a, Curve *b, short flag, Surface *out, AllocationStack *curvestack,
               AllocationStack *stack) {
    Curve *pair[2] = {a, b};
    if (N_toocco(pair, 1, curvestack) != 0) return 1;
    return ruled_between(a, b, flag, KW_ERR_OPTION, "N_CMSRLS", out, stack);
}

short N_cmsrul(Curve *a, Curve *b, short flag, Surface *out, AllocationStack *stack) {
    LocalStack local;
    Curve ca, cb;
    U_inicur(&ca);
    U_inicur(&cb);
    const bool ra = U_iscurr(a) != 0, rb = U_iscurr(b) != 0;
    if (ra || rb) {
        // Unit weights on a non-rational input for the time of the split.
        if (!ra) U_curnrr(a);
        if (!rb) U_curnrr(b);
        if (common_weights(a, b, &ca, &cb, local) != 0) return 1;
        if (!ra) U_currnr(a);
        if (!rb) U_currnr(b);
    } else if (common_knots(a, b, &ca, &cb, local) != 0) {
        return 1;
    }
    return ruled_between(&ca, &cb, flag, KW_ERR_ARGUMENT, "N_CMSRUL", out, stack);
}

short N_cmsgcl(Curve *c, double d, short flag, Surface *out, AllocationStack *stack, Point D) {
    static const char *const name = "N_CMSGCL";
    if (prepare_linear(out, c->pol->n, c->p, c->knt->m, flag, KW_ERR_OPTION, name, stack) != 0)
        return 1;
    if (!U_iscur3(c)) U_cur2t3(c);
    Point unit;
    double len;
    if (G_vecnor(D, &unit, &len) != 0) return 1;
    const bool rational = U_iscurr(c) != 0;
    fill_linear(
        out, flag, c,
        [&](long j) {
            const ControlPoint P = c->pol->Pw[j];
            const Point E = knotwork::detail::combine(1.0, knotwork::detail::euclid(P), d, unit);
            return knotwork::detail::weight(rational ? P.w : KW_ABSENT_W, E);
        },
        c->knt->U);
    return 0;
}

short N_cmsgco(Curve *c, short flag, Surface *out, AllocationStack *curvestack,
               AllocationStack *stack, Point A) {
    Curve apex;
    U_inicur(&apex);
    if (U_curcop(c, &apex, curvestack) != 0) return 1;
    const bool rational = U_iscurr(c) != 0;
    for (long j = 0; j <= apex.pol->n; ++j)
        apex.pol->Pw[j] = knotwork::detail::weight(rational ? apex.pol->Pw[j].w : KW_ABSENT_W, A);
    if (N_cmsrls(c, &apex, flag, out, curvestack, stack) != 0) return 1;
    U_kilcur(&apex, curvestack);
    return 0;
}

}  // extern "C"
