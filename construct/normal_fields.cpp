// Approximation of the unit normal field of a surface (N_appsun): a
// non-rational surface whose values are, within the tolerance, the unit
// normals of the input, sampled by bounds on the normal's second
// derivatives, interpolated and thinned by knot removal.
//
// Where the input is only C1 (or C0) across a knot line, its unit normal
// has a kink there that the bounds inside the patches cannot see: those
// lines are knots of multiplicity p (q) of the fit, with a sample on them.
// The finished field is measured against the unit normal at the samples and
// between them; a miss is sampled twice as densely and removed with half
// the tolerance, a few times, before the call gives up.

#include <algorithm>
#include <cmath>

#include "construct/derivative_bound_sampling.h"
#include "construct/sample_fits.h"
#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Attempts at the field: each doubles the samples and halves the removal
// tolerance of the one before.
constexpr int kFieldAttempts = 4;
// The largest grid an attempt may sample.
constexpr double kFieldGridLimit = 1e6;

// Whether the parameter x is an interior knot of K where a surface of
// degree d is at most C1 (multiplicity at least d - 1).
bool kink_knot(const KnotVector *K, short d, double x) {
    const double *U = K->U;
    if (!(x > U[0] && x < U[K->m])) return false;
    long mult = 0;
    for (long k = 0; k <= K->m; ++k)
        if (U[k] == x) ++mult;
    return mult >= d - 1;
}

// The sample indices that bound the pieces of one direction: 0, the
// samples that lie on a kink line of the input, N. A piece needs p + 1
// samples; a kink with fewer on a side is left smooth. Gives the number of
// pieces.
long field_pieces(const KnotVector *input, short d, const double *t, long N, short p,
                  long *breaks) {
    long count = 0;
    breaks[0] = 0;
    for (long i = p; i <= N - p; ++i)
        if (i - breaks[count] >= p && kink_knot(input, d, t[i])) breaks[++count] = i;
    breaks[++count] = N;
    return count;
}

// The field on the grid of samples: each block between kink lines is
// interpolated on its own averaged knots (N_fitsiu), and the blocks are
// joined with knots of multiplicity p (q) at the kinks. Blocks that meet
// share their line of samples, and with it their line of control points.
short fit_field(Point **normals, double *us, long Nu, double *vs, long Nv, short p, short q,
                const long *bu, long Pu, const long *bv, long Pv, Surface *field,
                AllocationStack *local) {
    static const char *const name = "N_APPSUN";
    U_inisur(field);
    if (U_surchk(field, Nu, Nv, p, q, Nu + p + 1, Nv + q + 1, name, local)) return 1;
    Point **rows = S_getp1p(Nu, local);
    if (!rows) return 1;
    double *U = field->uknt->U;
    double *V = field->vknt->U;
    long eu = 0, ev = 0;
    for (short r = 0; r <= p; ++r) U[eu++] = us[0];
    for (short r = 0; r <= q; ++r) V[ev++] = vs[0];
    for (long I = 0; I < Pu; ++I)
        for (long J = 0; J < Pv; ++J) {
            const long a = bu[I], nI = bu[I + 1] - a;
            const long b = bv[J], nJ = bv[J + 1] - b;
            LocalStack block_stack;
            for (long i = 0; i <= nI; ++i) rows[i] = normals[a + i] + b;
            KnotVector *Ku = S_getknt(nI + p + 1, block_stack);
            KnotVector *Kv = Ku ? S_getknt(nJ + q + 1, block_stack) : nullptr;
            if (!Kv) return 1;
            N_fitkni(us + a, nI, p, Ku);
            N_fitkni(vs + b, nJ, q, Kv);
            Surface block;
            U_inisur(&block);
            if (N_fitsiu(rows, nI, nJ, KW_DATA_POINTS, us + a, vs + b, Ku, Kv, p, q, &block,
                         block_stack))
                return 1;
            for (long i = 0; i <= nI; ++i)
                for (long j = 0; j <= nJ; ++j) field->net->Pw[a + i][b + j] = block.net->Pw[i][j];
            // The inner knots of the block's pieces, then the joint (or the end).
            if (J == 0) {
                for (long k = p + 1; k < Ku->m - p; ++k) U[eu++] = Ku->U[k];
                const short copies = I + 1 == Pu ? p + 1 : p;
                for (short r = 0; r < copies; ++r) U[eu++] = us[bu[I + 1]];
            }
            if (I == 0) {
                for (long k = q + 1; k < Kv->m - q; ++k) V[ev++] = Kv->U[k];
                const short copies = J + 1 == Pv ? q + 1 : q;
                for (short r = 0; r < copies; ++r) V[ev++] = vs[bv[J + 1]];
            }
        }
    return 0;
}

// The samples and the midpoints between them: 2N + 1 parameters.
void with_midpoints(const double *t, long N, double *out) {
    for (long i = 0; i < N; ++i) {
        out[2 * i] = t[i];
        out[2 * i + 1] = 0.5 * (t[i] + t[i + 1]);
    }
    out[2 * N] = t[N];
}

// The largest distance of the field from the unit normals of the surface
// at the samples and between them.
short field_deviation(Surface *surface, Surface *field, const double *us, long Nu,
                      const double *vs, long Nv, AllocationStack *local, double *worst) {
    const long Mu = 2 * Nu, Mv = 2 * Nv;
    double *u = S_getr1d(Mu, local);
    double *v = u ? S_getr1d(Mv, local) : nullptr;
    Point **points = v ? S_getp2d(Mu, Mv, local) : nullptr;
    Point **normals = points ? S_getp2d(Mu, Mv, local) : nullptr;
    if (!normals) return 1;
    with_midpoints(us, Nu, u);
    with_midpoints(vs, Nv, v);
    if (N_surngp(surface, u, v, Mu, Mv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, points, normals)) return 1;
    *worst = 0.0;
    for (long i = 0; i <= Mu; ++i)
        for (long j = 0; j <= Mv; ++j) {
            Point F;
            if (N_surevn(field, u[i], v[j], KW_SIDE_RIGHT, KW_SIDE_RIGHT, &F)) return 1;
            const Point &n = normals[i][j];
            const double d = std::sqrt((F.x - n.x) * (F.x - n.x) + (F.y - n.y) * (F.y - n.y) +
                                       (F.z - n.z) * (F.z - n.z));
            // Not within: also a deviation that is not a number.
            if (!(d <= *worst)) *worst = std::isnan(d) ? HUGE_VAL : std::max(*worst, d);
        }
    return 0;
}

}  // namespace

extern "C" {

short N_appsun(Surface *surface, double tol, short p, short q, short method, Surface *out,
               AllocationStack *stack) {
    using namespace knotwork::detail;
    static const char *const name = "N_APPSUN";
    LocalStack local;
    const double e = (p == 1 || q == 1) ? kLinearExponent : kCurveExponent;
    double F = 0.0;
    if (sample_factor(tol, e, name, &F) || check_result_degrees(p, q, name)) return 1;
    const double floor = 2.0 * std::max(p, q);
    Surface ***patches = nullptr;
    long lastU = -1, lastV = -1;
    if (N_toosdc(surface, &patches, &lastU, &lastV, local)) return 1;
    auto count = [&](long i, long j, double *c) {
        Surface *patch = patches[i][j];
        U_surkts(patch, KW_DIR_UV, UNITSQUARE);
        double Muu = 0.0, Muv = 0.0, Mvv = 0.0;
        if (N_surbnd(patch, &Muu, &Muv, &Mvv)) return short(1);
        *c = sample_count(F, floor, patch_bound_term(Muu, Muv, Mvv));
        return short(0);
    };
    long *cu = nullptr, *cv = nullptr;
    long Nu = 0, Nv = 0;
    if (span_counts(lastU, lastV, count, name, local, &cu, &cv, &Nu, &Nv)) return 1;
    const KnotVector *U = surface->uknt;
    const KnotVector *V = surface->vknt;
    const ParameterRectangle R{U->U[0], U->U[U->m], V->U[0], V->U[V->m]};
    // The result must give the normal at (u, v) itself, so every method
    // fits at the sample parameters: parameters taken from the chords
    // between the normals would shift each normal to another point.
    if (!(method >= 1 && method <= 4)) {
        double *us = nullptr, *vs = nullptr;
        if (grid_parameters(surface, cu, lastU, Nu, cv, lastV, Nv, name, local, &us, &vs))
            return 1;
        Point **normals = S_getp2d(Nu, Nv, local);
        return normals ? fit_surface_grid(normals, us, vs, Nu, Nv, p, q, method, tol, R, out,
                                          stack, local)
                       : 1;
    }
    const ErrorState entry = NERR;
    double removal = tol;
    for (int attempt = 0; attempt < kFieldAttempts; ++attempt) {
        if (attempt > 0) {
            for (long i = 0; i <= lastU; ++i) cu[i] *= 2;
            for (long j = 0; j <= lastV; ++j) cv[j] *= 2;
            Nu *= 2;
            Nv *= 2;
            removal *= 0.5;
        }
        // The grid of this attempt and its midpoints must stay within the
        // grid limit.
        if ((2.0 * Nu + 1.0) * (2.0 * Nv + 1.0) > 4.0 * kFieldGridLimit) break;
        LocalStack round;
        double *us = nullptr, *vs = nullptr;
        if (grid_parameters(surface, cu, lastU, Nu, cv, lastV, Nv, name, round, &us, &vs))
            return 1;
        Point **points = S_getp2d(Nu, Nv, round);
        Point **normals = points ? S_getp2d(Nu, Nv, round) : nullptr;
        if (!normals) return 1;
        if (N_surngp(surface, us, vs, Nu, Nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, points, normals))
            return 1;
        long *bu = S_geti1d(Nu, round);
        long *bv = bu ? S_geti1d(Nv, round) : nullptr;
        if (!bv) return 1;
        const long Pu = field_pieces(U, surface->p, us, Nu, p, bu);
        const long Pv = field_pieces(V, surface->q, vs, Nv, q, bv);
        Surface field;
        if (fit_field(normals, us, Nu, vs, Nv, p, q, bu, Pu, bv, Pv, &field, round)) return 1;
        if (N_toosra(&field, removal, KW_DIR_UV, &field, round)) return 1;
        double worst = 0.0;
        if (field_deviation(surface, &field, us, Nu, vs, Nv, round, &worst)) return 1;
        if (!(worst <= tol)) continue;
        U_inisur(out);
        if (U_surcop(&field, out, stack)) return 1;
        NERR = entry;
        return 0;
    }
    return fail(KW_ERR_ITERATION, name);
}

}  // extern "C"
