// Single rational basis functions of curves and surfaces and their
// derivatives, and the dispatchers that give the basis of an object
// without the caller testing whether it is rational. A rational routine
// called on a non-rational object counts every weight as 1 and so gives
// the plain B-spline basis.
#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// Range, shape and index tests of the curve routines, in their order.
short check_curve_function(Curve *c, long i, double u, const char *name) {
    // The parameter is tested before the shape and the index, so a call with several bad arguments
    // reports KW_ERR_PARAMETER first.
    if (!param_in_range(c->knt, u)) return fail(KW_ERR_PARAMETER, name);
    if (check_curve_shape(c, name)) return 1;
    // The highest index pol->n is itself valid, since there is one function for each control point
    // 0..n.
    if (i < 0 || i > c->pol->n) return fail(KW_ERR_INDEX, name);
    return 0;
}

// The same for surfaces, with i a row and j a column of the net.
short check_surface_function(Surface *s, long i, long j, double u, double v,
                             const char *name) {
    if (!param_in_range(s->uknt, u) || !param_in_range(s->vknt, v))
        return fail(KW_ERR_PARAMETER, name);
    if (check_surface_shape(s, name)) return 1;
    if (i < 0 || i > s->net->n || j < 0 || j > s->net->m) return fail(KW_ERR_INDEX, name);
    return 0;
}

// N_i,p(u) N_j,q(v) from two single basis values; the first failure is
// returned.
short tensor_basis(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                   double *value) {
    // The product is stored only after both factors succeed, so a failure leaves *value as the
    // caller had it.
    double Nu = 0.0;
    double Nv = 0.0;
    if (N_kntbas(s->uknt, i, s->p, u, sideU, &Nu)) return 1;
    if (N_kntbas(s->vknt, j, s->q, v, sideV, &Nv)) return 1;
    *value = Nu * Nv;
    return 0;
}

}  // namespace

extern "C" {

// Computes w_i N_i,p(u) / W(u), where W is the weighted sum of all basis functions at u. Example:
// degree 2 on knots 0 0 0 1 1 1, weights 1, 2, 1, i = 1, u = 0.5 gives N = 0.5 and W = 0.25 + 1 +
// 0.25 = 1.5, so the value is 2 * 0.5 / 1.5 = 2/3.
short N_kntrcb(Curve *c, long i, double u, short side, double *value) {
    if (check_curve_function(c, i, u, "N_KNTRCB")) return 1;
    KnotVector *knots = c->knt;
    // The side goes to the shortcut by address, so the calls further down use whatever it leaves
    // there.
    const short p = c->p;
    // Ends of the domain and points outside the support: no weight is read.
    switch (single_basis_shortcut(knots->U, knots->m, p, i, u, &side, value)) {
    case SingleBasis::known: return 0;
    case SingleBasis::bad_side: return fail(KW_ERR_OPTION, "N_KNTRCB");
    case SingleBasis::inside: break;
    }
    if (!U_iscurr(c)) return N_kntbas(knots, i, p, u, side, value);
    LocalStack stack;
    CurveFunction W;
    U_inicfn(&W);
    if (U_excden(c, &W, stack)) return 1;
    double N = 0.0;
    if (N_kntbas(knots, i, p, u, side, &N)) return 1;
    double total = 0.0;
    if (N_cfnevn(&W, u, side, &total)) return 1;
    *value = W.cvl->f[i] * N / total;
    return 0;
}

// Fills d[0..k], so d needs k + 1 entries. With A = w_i N_i and R = A / W, differentiating R W = A
// r times and solving for the highest derivative of R gives each order from the lower ones.
short N_kntrcd(Curve *c, long i, double u, short side, long k, double *d) {
    if (check_curve_function(c, i, u, "N_KNTRCD")) return 1;
    if (k < 0) return fail(KW_ERR_ARGUMENT, "N_KNTRCD");
    KnotVector *knots = c->knt;
    const short p = c->p;
    if (!U_iscurr(c)) return N_kntbad(knots, i, p, u, side, k, d);
    LocalStack stack;
    CurveFunction W;
    U_inicfn(&W);
    if (U_excden(c, &W, stack)) return 1;
    double *A = S_getr1d(k, stack);
    if (!A) return 1;
    double *Wd = S_getr1d(k, stack);
    if (!Wd) return 1;
    long *binom = S_geti1d(k, stack);
    if (!binom) return 1;
    if (N_kntbad(knots, i, p, u, side, k, A)) return 1;
    if (N_cfnder(&W, u, side, k, Wd)) return 1;
    const double wi = W.cvl->f[i];
    // Orders must rise from 0, because d[r] reads d[0..r-1].
    for (long r = 0; r <= k; ++r) {
        M_pascal(binom, r);
        double v = wi * A[r];
        // For weights 1, 2, 1 on knots 0 0 0 1 1 1, i = 1, u = 0.5: A = 0.5, 0, -4 and Wd = 1.5,
        // 0, -4. Then d[0] = 2/3, d[1] = 0 and d[2] = (2 * -4 + 4 * 2/3) / 1.5 = -32/9.
        for (long s = 1; s <= r; ++s) v -= binom[s] * Wd[s] * d[r - s];
        d[r] = v / Wd[0];
    }
    return 0;
}

short N_kntrsb(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
               double *value) {
    if (check_surface_function(s, i, j, u, v, "N_KNTRSB")) return 1;
    // Without weights the denominator is 1, so the plain tensor product is already the answer.
    if (!U_issurr(s)) return tensor_basis(s, i, j, u, v, sideU, sideV, value);
    double Nu = 0.0;
    double Nv = 0.0;
    LocalStack stack;
    SurfaceFunction W;
    U_inisfn(&W);
    if (U_exsden(s, &W, stack)) return 1;
    if (N_kntbas(s->uknt, i, s->p, u, sideU, &Nu)) return 1;
    if (N_kntbas(s->vknt, j, s->q, v, sideV, &Nv)) return 1;
    double total = 0.0;
    if (N_sfnevn(&W, u, v, sideU, sideV, &total)) return 1;
    *value = W.svl->f[i][j] * Nu * Nv / total;
    return 0;
}

// Fills the full rectangle d[0..ku][0..kv], mixed orders included, with d[k][l] taken k times in u
// and l times in v.
short N_kntrsd(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
               long ku, long kv, double **d) {
    if (check_surface_function(s, i, j, u, v, "N_KNTRSD")) return 1;
    if (ku < 0 || kv < 0) return fail(KW_ERR_ARGUMENT, "N_KNTRSD");
    const bool rational = U_issurr(s) != 0;
    LocalStack stack;
    SurfaceFunction W;
    U_inisfn(&W);
    // W is filled only for a rational surface; on the other path it stays merely initialised and
    // must not be read.
    if (rational && U_exsden(s, &W, stack)) return 1;
    double *Au = S_getr1d(ku, stack);
    if (!Au) return 1;
    double *Av = S_getr1d(kv, stack);
    if (!Av) return 1;
    if (N_kntbad(s->uknt, i, s->p, u, sideU, ku, Au)) return 1;
    if (N_kntbad(s->vknt, j, s->q, v, sideV, kv, Av)) return 1;
    // Each factor depends on one parameter only, so a mixed derivative is the product of the two
    // single ones.
    if (!rational) {
        for (long k = 0; k <= ku; ++k)
            for (long l = 0; l <= kv; ++l) d[k][l] = Au[k] * Av[l];
        return 0;
    }
    double **Wd = S_getr2d(ku, kv, stack);
    if (!Wd) return 1;
    long *bk = S_geti1d(ku, stack);
    if (!bk) return 1;
    long *bl = S_geti1d(kv, stack);
    if (!bl) return 1;
    if (N_sfnder(&W, u, v, sideU, sideV, ku, kv, Wd)) return 1;
    const double wij = W.svl->f[i][j];
    // Row by row with l rising, every d entry read below is already final: it has a smaller k, or
    // the same k and a smaller l.
    for (long k = 0; k <= ku; ++k) {
        M_pascal(bk, k);
        for (long l = 0; l <= kv; ++l) {
            M_pascal(bl, l);
            double value = wij * Au[k] * Av[l];
            // The product rule on R W is split in three: W differentiated in v only, in u only,
            // then in both. For k = l = 1 the terms taken off are Wd[0][1] d[1][0], Wd[1][0]
            // d[0][1] and Wd[1][1] d[0][0].
            for (long t = 1; t <= l; ++t) value -= bl[t] * Wd[0][t] * d[k][l - t];
            for (long r = 1; r <= k; ++r) value -= bk[r] * Wd[r][0] * d[k - r][l];
            for (long r = 1; r <= k; ++r) {
                double cross = 0.0;
                for (long t = 1; t <= l; ++t) cross += bl[t] * Wd[r][t] * d[k - r][l - t];
                value -= bk[r] * cross;
            }
            d[k][l] = value / Wd[0][0];
        }
    }
    return 0;
}

// The non-rational path skips check_curve_function, so there the index is limited by the knot
// vector (m - p - 1) and errors carry the name N_KNTBAS.
short N_kntcbf(Curve *c, long i, double u, short side, double *value) {
    if (U_iscurr(c)) return N_kntrcb(c, i, u, side, value);
    return N_kntbas(c->knt, i, c->p, u, side, value);
}

short N_kntcad(Curve *c, double u, short side, long k, double **ders, long *span) {
    if (U_iscurr(c)) return N_kntacd(c, u, side, k, ders, span);
    return N_kntadb(c->knt, c->p, u, side, k, ders, span);
}

// Here too the non-rational path goes without the surface shape test; each index is checked
// against its own knot vector inside N_kntbas.
short N_kntsbf(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
               double *value) {
    if (U_issurr(s)) return N_kntrsb(s, i, j, u, v, sideU, sideV, value);
    return tensor_basis(s, i, j, u, v, sideU, sideV, value);
}

short N_kntsad(Surface *s, double u, double v, short sideU, short sideV, short shape, long ku,
               long kv, double ****table, long *spanU, long *spanV) {
    if (U_issurr(s)) return N_kntasd(s, u, v, sideU, sideV, shape, ku, kv, table, spanU, spanV);
    return N_kntabd(s, u, v, sideU, sideV, shape, ku, kv, table, spanU, spanV);
}

}  // extern "C"
