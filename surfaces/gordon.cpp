// Gordon surfaces through a network of u-curves and v-curves. The network
// is first prepared: every curve is reparametrised in place by a scalar
// spline through its crossing parameters, so that all curves of a family
// meet the other family at common values. The surface is then the Boolean
// sum of a skin through the v-curves, a skin through the u-curves and the
// tensor-product interpolant of the crossing points, less the interpolant
// once: u-skin + v-skin - interpolant.
#include <algorithm>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace rec = knotwork::detail::rec;

const char *const kCpg = "N_ASCCPG";
const char *const kGor = "N_ASCGOR";

// One family's crossing table seen from its curves: entry (k, c) is the
// parameter of curve c at its k-th crossing. The u-curves read column c of
// the table, the v-curves row c.
struct Crossings {
    double **table;
    bool by_column;
    double at(long k, long c) const { return by_column ? table[k][c] : table[c][k]; }
};

// Reparametrises curves[0..last] in place: each becomes C(f(t)), f the
// degree-d interpolant of its crossing parameters (k = 0..K) at the common
// values t[0..K]. Quadratic maps must rise at every knot, ends included.
short reparametrise_family(Curve **curves, long last, const Crossings &cross, const double *t,
                           long K, short d, double *scratch, CurveFunction *f, long M,
                           AllocationStack *curveStack, AllocationStack *own) {
    for (long c = 0; c <= last; ++c) {
        for (long k = 0; k <= K; ++k) scratch[k] = cross.at(k, c);
        if (N_fitgfu(scratch, K, d, const_cast<double *>(t), f, own)) return 1;
        if (d == 2) {
            // f' is linear on each span, so f rises throughout when f' > 0
            // at every knot: the interior ones and both ends. A map that
            // falls at an end overshoots the curve's end and comes back.
            // Knots 2 and K + 1 are the first and last parameter.
            for (long k = 2; k <= K + 1; ++k) {
                double D[2] = {0.0, 0.0};
                const short side = k == K + 1 ? KW_SIDE_LEFT : KW_SIDE_RIGHT;
                if (N_cfnder(f, f->knt->U[k], side, 1, D)) return 1;
                if (!(D[1] > 0.0)) return fail(KW_ERR_DIVISOR, kCpg);
            }
        }
        if (N_gprcrp(curves[c], f, curves[c], curveStack, curveStack)) return 1;
        // The interpolation sized f for this family; give it back its room.
        U_defcfn(f, M, d, M + d + 1);
    }
    return 0;
}

// Mean of each row (by_column false) or column of an (rows+1) x (cols+1)
// table into out.
void table_means(double **table, long rows, long cols, bool by_column, double *out) {
    const long count = by_column ? cols : rows;
    const long along = by_column ? rows : cols;
    for (long c = 0; c <= count; ++c) {
        double sum = 0.0;
        for (long k = 0; k <= along; ++k) sum += by_column ? table[k][c] : table[c][k];
        out[c] = sum / static_cast<double>(along + 1);
    }
}

// The first span's polynomial of a clamped run of control points P[0..p] on
// knots U[0..2p] (U[0..p] equal), at the blossom arguments x[0..p-1]: de
// Boor's recurrence with one argument per level, extrapolating for
// arguments outside the span.
ControlPoint first_span_blossom(const ControlPoint *P, const double *U, short p, const double *x) {
    ControlPoint d[knotwork::detail::kMaxDegree + 1];
    for (long i = 0; i <= p; ++i) d[i] = P[i];
    for (long r = 1; r <= p; ++r)
        for (long i = p; i >= r; --i) {
            const double a = (x[r - 1] - U[i]) / (U[i + p + 1 - r] - U[i]);
            d[i] = combine(1.0 - a, d[i - 1], a, d[i]);
        }
    return d[p];
}

// Continues a clamped run of control points at its start, P[0..p] on knots
// U[0..2p], to the new start a <= U[0]: the first span's polynomial is kept
// and runs from a, so P[0..p-1] become its blossoms at the new knots.
void continue_start(ControlPoint *P, const double *U, short p, double a) {
    double Ub[2 * knotwork::detail::kMaxDegree + 1];
    for (long k = 0; k <= 2 * p; ++k) Ub[k] = k <= p ? a : U[k];
    ControlPoint Q[knotwork::detail::kMaxDegree];
    for (long i = 0; i < p; ++i) Q[i] = first_span_blossom(P, U, p, Ub + i + 1);
    for (long i = 0; i < p; ++i) P[i] = Q[i];
}

// Continues surface S in one direction (u when along_u) from its range to
// [lo, hi] by the polynomials of its end spans: S is unchanged on its old
// range and only the end knot runs and the p control rows next to each end
// change.
void continue_surface(Surface *S, bool along_u, double lo, double hi) {
    const short p = along_u ? S->p : S->q;
    KnotVector *K = along_u ? S->uknt : S->vknt;
    const long n = along_u ? S->net->n : S->net->m;
    const long lines = along_u ? S->net->m : S->net->n;
    ControlPoint **Pw = S->net->Pw;
    const long m = K->m;
    double *U = K->U;
    ControlPoint run[knotwork::detail::kMaxDegree + 1];
    double R[2 * knotwork::detail::kMaxDegree + 1];
    auto at = [&](long i, long l) -> ControlPoint & { return along_u ? Pw[i][l] : Pw[l][i]; };
    if (lo < U[0]) {
        for (long l = 0; l <= lines; ++l) {
            for (long i = 0; i <= p; ++i) run[i] = at(i, l);
            continue_start(run, U, p, lo);
            for (long i = 0; i < p; ++i) at(i, l) = run[i];
        }
        for (long k = 0; k <= p; ++k) U[k] = lo;
    }
    if (hi > U[m]) {
        // The end is the start of the reversed run, on the knots -U[m - k].
        for (long k = 0; k <= 2 * p; ++k) R[k] = -U[m - k];
        for (long l = 0; l <= lines; ++l) {
            for (long i = 0; i <= p; ++i) run[i] = at(n - i, l);
            continue_start(run, R, p, -hi);
            for (long i = 0; i < p; ++i) at(n - i, l) = run[i];
        }
        for (long k = 0; k <= p; ++k) U[m - k] = hi;
    }
}

}  // namespace

extern "C" {

short N_asccpg(Curve **uCurves, Curve **vCurves, long n, long m, double **uTable,
               double **vTable, short d, double **uValues, double **vValues,
               AllocationStack *curveStack, AllocationStack *stack) {
    LocalStack own;
    if (d != 1 && d != 2) return fail(KW_ERR_OPTION, kCpg);
    if (n < 0 || m < 0) return fail(KW_ERR_ARGUMENT, kCpg);
    const long M = std::max(n, m);
    double *u = S_getr1d(m, stack);
    double *v = u ? S_getr1d(n, stack) : nullptr;
    double *scratch = v ? S_getr1d(M, own) : nullptr;
    if (!scratch) return 1;
    CurveFunction f;
    U_inicfn(&f);
    if (U_getcfn(&f, M, d, M + d + 1, own)) return 1;

    // u_j: the mean over the u-curves of their parameters at v-curve j
    // (row j of the u table); v_i: the mean over the v-curves at u-curve i
    // (column i of the v table).
    table_means(uTable, m, n, false, u);
    table_means(vTable, m, n, true, v);

    if (reparametrise_family(uCurves, n, Crossings{uTable, true}, u, m, d, scratch, &f, M,
                             curveStack, own))
        return 1;
    if (reparametrise_family(vCurves, m, Crossings{vTable, false}, v, n, d, scratch, &f, M,
                             curveStack, own))
        return 1;
    if (N_toocco(uCurves, n, curveStack) || N_toocco(vCurves, m, curveStack)) return 1;
    *uValues = u;
    *vValues = v;
    return 0;
}

short N_ascgor(Curve **uCurves, double *vValues, long n, Curve **vCurves, double *uValues,
               long m, short uSkinDegree, short vSkinDegree, short uDegree, short vDegree,
               short mode, Surface *out, AllocationStack *curveStack, AllocationStack *stack) {
    LocalStack own;
    if (n < 0 || m < 0) return fail(KW_ERR_ARGUMENT, kGor);
    if (!U_arecco(uCurves, n) || !U_arecco(vCurves, m)) return fail(KW_ERR_ARGUMENT, kGor);
    if (U_iscurr(uCurves[0]) || U_iscurr(vCurves[0])) return fail(KW_ERR_ARGUMENT, kGor);

    // grid[j][i]: the crossing of v-curve j and u-curve i, at (u_j, v_i).
    Point **grid = S_getp2d(m, n, own);
    if (!grid) return 1;
    KnotVector *uKnots = nullptr;
    KnotVector *vKnots = nullptr;
    if (mode == 1) {
        // Room for both fillings; a degree below 1 is refused after the
        // grid, so it sizes as 1 here.
        const long pu = std::max<long>(1, std::max(uSkinDegree, uDegree));
        const long qv = std::max<long>(1, std::max(vSkinDegree, vDegree));
        uKnots = S_getknt(m + pu + 1, own);
        vKnots = uKnots ? S_getknt(n + qv + 1, own) : nullptr;
        if (!vKnots) return 1;
    }
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            Point P{0, 0, 0};
            Point Q{0, 0, 0};
            if (N_curevn(uCurves[i], uValues[j], KW_SIDE_RIGHT, &P) ||
                N_curevn(vCurves[j], vValues[i], KW_SIDE_RIGHT, &Q))
                return 1;
            A_compoi(0.5, P, 0.5, Q, &grid[j][i]);
        }

    if (mode != 0 && mode != 1) return fail(KW_ERR_OPTION, kGor);
    // The knot rules index their vectors by the degree: a degree below 1
    // goes no further.
    if (std::min({uSkinDegree, vSkinDegree, uDegree, vDegree}) < 1)
        return fail(KW_ERR_DEGREE, kGor);
    Surface uSkin, vSkin, interpolant;
    U_inisur(&uSkin);
    U_inisur(&vSkin);
    U_inisur(&interpolant);
    if (mode == 0) {
        if (N_ascgsk(vCurves, m, 0, 0, uSkinDegree, KW_DIR_U, &uSkin, curveStack, own) ||
            N_ascgsk(uCurves, n, 0, 0, vSkinDegree, KW_DIR_V, &vSkin, curveStack, own) ||
            N_fitgsi(grid, m, n, uDegree, vDegree, 2, &interpolant, own))
            return 1;
    } else {
        N_fitkni(uValues, m, uSkinDegree, uKnots);
        if (N_ascgsu(vCurves, m, 0, 0, uSkinDegree, KW_DIR_U, uValues, uKnots, &uSkin,
                     curveStack, own))
            return 1;
        N_fitkni(vValues, n, vSkinDegree, vKnots);
        if (N_ascgsu(uCurves, n, 0, 0, vSkinDegree, KW_DIR_V, vValues, vKnots, &vSkin,
                     curveStack, own))
            return 1;
        N_fitkni(uValues, m, uDegree, uKnots);
        N_fitkni(vValues, n, vDegree, vKnots);
        if (N_fitsiu(grid, m, n, 1, uValues, vValues, uKnots, vKnots, uDegree, vDegree,
                     &interpolant, own))
            return 1;
        // The skin through the v-curves and the interpolant span only the
        // u-values, the skin through the u-curves and the interpolant only
        // the v-values. Where the outer curves lie inside the other family's
        // range, both are continued by their end polynomials over that
        // range: the interpolant and the skin it is subtracted from then
        // agree along every curve there as well, so the sum keeps meeting
        // the curves.
        const KnotVector *uc = uCurves[0]->knt;
        const KnotVector *vc = vCurves[0]->knt;
        continue_surface(&uSkin, true, uc->U[0], uc->U[uc->m]);
        continue_surface(&interpolant, true, uc->U[0], uc->U[uc->m]);
        continue_surface(&vSkin, false, vc->U[0], vc->U[vc->m]);
        continue_surface(&interpolant, false, vc->U[0], vc->U[vc->m]);
    }

    Surface *parts[3] = {&uSkin, &vSkin, &interpolant};
    if (N_toosco(parts, 2, own)) return 1;
    long N = 0, Mv = 0, mu = 0, mv = 0;
    ControlPoint **A = nullptr;
    short p = 0, q = 0;
    double *U = nullptr;
    double *V = nullptr;
    U_surbre(&uSkin, &N, &Mv, &A, &p, &q, &mu, &mv, &U, &V);
    if (rec::prepare(out, rec::Dims2{N, Mv, p, q, mu, mv}, kGor, stack)) return 1;
    ControlPoint **B = vSkin.net->Pw;
    ControlPoint **C = interpolant.net->Pw;
    ControlPoint **R = out->net->Pw;
    for (long k = 0; k <= N; ++k)
        for (long l = 0; l <= Mv; ++l) A_circpt(A[k][l], 1.0, B[k][l], -1.0, C[k][l], &R[k][l]);
    std::copy(U, U + mu + 1, out->uknt->U);
    std::copy(V, V + mv + 1, out->vknt->U);
    return 0;
}

}  // extern "C"
