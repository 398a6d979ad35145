// Grid fits of values along a surface's unit normal that keep the input's
// kink lines and are measured between the samples (see kink_grid_fit.h).

#include "construct/kink_grid_fit.h"

#include <algorithm>
#include <cmath>

#include "construct/derivative_bound_sampling.h"

namespace knotwork::detail {

namespace {

// Whether the parameter x is an interior knot of K where a surface of
// degree d is at most C^c (multiplicity at least 1 and at least d - c).
bool break_knot(const KnotVector *K, short d, short c, double x) {
    const double *U = K->U;
    if (!(x > U[0] && x < U[K->m])) return false;
    long mult = 0;
    for (long k = 0; k <= K->m; ++k)
        if (U[k] == x) ++mult;
    return mult >= 1 && mult >= d - c;
}

// The sample indices that bound the pieces of one direction: 0, the
// samples that lie on a knot line of the input where it is at most C^c, N.
// A piece needs p + 1 samples; a line with fewer on a side is left smooth.
// Gives the number of pieces.
long fit_pieces(const KnotVector *input, short d, short c, const double *t, long N, short p,
                long *breaks) {
    long count = 0;
    breaks[0] = 0;
    for (long i = p; i <= N - p; ++i)
        if (i - breaks[count] >= p && break_knot(input, d, c, t[i])) breaks[++count] = i;
    breaks[++count] = N;
    return count;
}

// The fit of the grid of values: each block between kink lines is
// interpolated on its own averaged knots (N_fitsiu), and the blocks are
// joined with knots of multiplicity p (q) at the kinks. Blocks that meet
// share their line of samples, and with it their line of control points.
short fit_blocks(Point **values, double *us, long Nu, double *vs, long Nv, short p, short q,
                 const long *bu, long Pu, const long *bv, long Pv, const char *name,
                 Surface *fit, AllocationStack *local) {
    U_inisur(fit);
    if (U_surchk(fit, Nu, Nv, p, q, Nu + p + 1, Nv + q + 1, name, local)) return 1;
    Point **rows = S_getp1p(Nu, local);
    if (!rows) return 1;
    double *U = fit->uknt->U;
    double *V = fit->vknt->U;
    long eu = 0, ev = 0;
    for (short r = 0; r <= p; ++r) U[eu++] = us[0];
    for (short r = 0; r <= q; ++r) V[ev++] = vs[0];
    for (long I = 0; I < Pu; ++I)
        for (long J = 0; J < Pv; ++J) {
            const long a = bu[I], nI = bu[I + 1] - a;
            const long b = bv[J], nJ = bv[J + 1] - b;
            LocalStack block_stack;
            for (long i = 0; i <= nI; ++i) rows[i] = values[a + i] + b;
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
                for (long j = 0; j <= nJ; ++j) fit->net->Pw[a + i][b + j] = block.net->Pw[i][j];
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

// The samples and `between` evenly spaced parameters inside each interval
// between them: (between + 1) N + 1 parameters.
void with_inner_points(const double *t, long N, int between, double *out) {
    const long step = between + 1;
    for (long i = 0; i < N; ++i) {
        out[step * i] = t[i];
        for (long k = 1; k < step; ++k)
            out[step * i + k] = t[i] + (t[i + 1] - t[i]) * static_cast<double>(k) / step;
    }
    out[step * N] = t[N];
}

inline double gap(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

inline double dot(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The value at (u, v) with the input's first partial derivatives (the
// value's own to first order in d); false where it is not defined.
bool value_at(Surface *surface, const NormalValues &what, double u, double v, Point *value,
              Point *Su, Point *Sv) {
    Point row0[2], row1[2];
    Point *D[2] = {row0, row1};
    if (N_surder(surface, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, 0, 1, 1, D)) return false;
    *Su = D[1][0];
    *Sv = D[0][1];
    const Point n{Su->y * Sv->z - Su->z * Sv->y, Su->z * Sv->x - Su->x * Sv->z,
                  Su->x * Sv->y - Su->y * Sv->x};
    const double length = std::sqrt(dot(n, n));
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const double scale = what.offset ? what.d / length : 1.0 / length;
    const Point base = what.offset ? D[0][0] : Point{0.0, 0.0, 0.0};
    *value = Point{base.x + scale * n.x, base.y + scale * n.y, base.z + scale * n.z};
    return true;
}

// Gauss-Newton steps that move (a, b) within [a0, a1] x [b0, b1] towards
// the nearest point of F to X, F giving the point and its two partial
// derivatives; the smallest distance met, starting from `start`.
template <typename Eval>
double nearest_by_steps(Eval &&F, const Point &X, double a, double b, double a0, double a1,
                        double b0, double b1, double start) {
    double best = start;
    for (int step = 0; step < 8; ++step) {
        Point P, Fa, Fb;
        if (!F(a, b, &P, &Fa, &Fb)) break;
        const Point r{P.x - X.x, P.y - X.y, P.z - X.z};
        const double distance = std::sqrt(dot(r, r));
        if (distance < best) best = distance;
        const double g11 = dot(Fa, Fa), g12 = dot(Fa, Fb), g22 = dot(Fb, Fb);
        const double det = g11 * g22 - g12 * g12;
        if (!(det > 0.0) || !std::isfinite(det)) break;
        const double ra = -dot(Fa, r), rb = -dot(Fb, r);
        const double da = (g22 * ra - g12 * rb) / det, db = (g11 * rb - g12 * ra) / det;
        if (!std::isfinite(da) || !std::isfinite(db)) break;
        const double na = std::min(a1, std::max(a0, a + da));
        const double nb = std::min(b1, std::max(b0, b + db));
        if (na == a && nb == b) break;
        a = na;
        b = nb;
    }
    return best;
}

}  // namespace

short fit_deviation(Surface *surface, const NormalValues &what, Surface *fit, const double *us,
                    const double *fs, long Nu, const double *vs, const double *ft, long Nv,
                    int between, double accept, AllocationStack *local, double *worst) {
    const long Mu = (between + 1) * Nu, Mv = (between + 1) * Nv;
    double *u = S_getr1d(Mu, local);
    double *v = u ? S_getr1d(Mv, local) : nullptr;
    double *s = v ? S_getr1d(Mu, local) : nullptr;
    double *t = s ? S_getr1d(Mv, local) : nullptr;
    Point **values = t ? S_getp2d(Mu, Mv, local) : nullptr;
    Point **fitted = values ? S_getp2d(Mu, Mv, local) : nullptr;
    if (!fitted) return 1;
    with_inner_points(us, Nu, between, u);
    with_inner_points(vs, Nv, between, v);
    with_inner_points(fs, Nu, between, s);
    with_inner_points(ft, Nv, between, t);
    if (normal_values(surface, what, u, Mu, v, Mv, values, local)) return 1;
    if (N_surevg(fit, s, t, Mu, Mv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, fitted)) return 1;
    const bool own = fs == us && ft == vs;
    const double *FU = fit->uknt->U, *FV = fit->vknt->U;
    const double *IU = surface->uknt->U, *IV = surface->vknt->U;
    auto on_fit = [&](double a, double b, Point *P, Point *Pa, Point *Pb) {
        Point row0[2], row1[2];
        Point *D[2] = {row0, row1};
        if (N_surder(fit, a, b, KW_SIDE_RIGHT, KW_SIDE_RIGHT, 0, 1, 1, D)) return false;
        *P = D[0][0];
        *Pa = D[1][0];
        *Pb = D[0][1];
        return true;
    };
    auto on_values = [&](double a, double b, Point *P, Point *Pa, Point *Pb) {
        return value_at(surface, what, a, b, P, Pa, Pb);
    };
    const ErrorState entry = NERR;
    *worst = 0.0;
    for (long i = 0; i <= Mu; ++i)
        for (long j = 0; j <= Mv; ++j) {
            const Point &F = fitted[i][j];
            const Point &n = values[i][j];
            double d = gap(F, n);
            if (!own && !(d <= accept) && std::isfinite(d)) {
                // The fit's parameters of this point are not known exactly:
                // the nearer points found from the pair bound both distances.
                const double to_fit = nearest_by_steps(
                    on_fit, n, s[i], t[j], FU[0], FU[fit->uknt->m], FV[0], FV[fit->vknt->m], d);
                const double to_values =
                    nearest_by_steps(on_values, F, u[i], v[j], IU[0], IU[surface->uknt->m], IV[0],
                                     IV[surface->vknt->m], d);
                d = std::max(to_fit, to_values);
            }
            // Not within: also a deviation that is not a number.
            if (!(d <= *worst)) *worst = std::isnan(d) ? HUGE_VAL : std::max(*worst, d);
        }
    // The steps stop where an evaluation fails; that failure is no error of
    // the measure.
    NERR = entry;
    return 0;
}

namespace {

// The given counts times scale: rounded up, and below scale 1 not below
// min(count, floor). *N receives their sum; false (nothing written to N)
// when a count or the sum would pass kCountLimit.
bool scaled_counts(const long *given, long last, double scale, double floor, long *counts,
                   long *N) {
    double sum = 0.0;
    for (long i = 0; i <= last; ++i) {
        const double c = static_cast<double>(given[i]);
        const double k = scale >= 1.0 ? std::ceil(c * scale)
                                      : std::max(std::ceil(c * scale), std::min(c, floor));
        if (!(k <= kCountLimit)) return false;
        counts[i] = static_cast<long>(k);
        sum += k;
    }
    if (!(sum <= kCountLimit)) return false;
    *N = static_cast<long>(sum);
    return true;
}

// The scale of the next round: twice this one, or with plan.predict the
// growth the last two measures ask for to reach 0.7 accept, taken as
// their rate of convergence, between 1.25 and 4 times.
double next_scale(const KinkFitPlan &plan, double scale, double worst, double previous_scale,
                  double previous_worst) {
    if (!plan.predict || !(previous_scale > 0.0) || !(worst > 0.0) ||
        !(previous_worst > worst) || !std::isfinite(previous_worst))
        return 2.0 * scale;
    const double order = std::min(
        8.0, std::max(1.0, std::log(previous_worst / worst) / std::log(scale / previous_scale)));
    const double growth = std::pow(worst / (0.7 * plan.accept), 1.0 / order);
    return scale * std::min(4.0, std::max(1.25, growth));
}

}  // namespace

short normal_values(Surface *surface, const NormalValues &what, const double *us, long Nu,
                    const double *vs, long Nv, Point **values, AllocationStack *local) {
    Point **points = S_getp2d(Nu, Nv, local);
    if (!points) return 1;
    // N_surngp reads the parameters only.
    if (N_surngp(surface, const_cast<double *>(us), const_cast<double *>(vs), Nu, Nv,
                 KW_SIDE_RIGHT, KW_SIDE_RIGHT, points, values))
        return 1;
    if (what.offset)
        for (long a = 0; a <= Nu; ++a)
            for (long b = 0; b <= Nv; ++b)
                G_vecpfv(points[a][b], what.d, values[a][b], &values[a][b]);
    return 0;
}

short kink_grid_fit(Surface *surface, const NormalValues &what, const long *countU,
                    long lastU, const long *countV, long lastV, const KinkFitPlan &plan,
                    Surface *out, AllocationStack *stack) {
    const char *const name = plan.name;
    LocalStack local;
    long *cu = S_geti1d(lastU, local);
    long *cv = cu ? S_geti1d(lastV, local) : nullptr;
    if (!cv) return 1;
    long Nu = 0, Nv = 0, lastNu = -1, lastNv = -1;
    const KnotVector *U = surface->uknt;
    const KnotVector *V = surface->vknt;
    const ErrorState entry = NERR;
    double removal = plan.removal;
    double scale = std::ldexp(1.0, -plan.coarse_rounds);
    double worst = 0.0, previous_scale = 0.0, previous_worst = 0.0;
    const int rounds = plan.coarse_rounds + plan.finer_rounds;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            const double next = next_scale(plan, scale, worst, previous_scale, previous_worst);
            previous_scale = scale;
            previous_worst = worst;
            scale = next;
            if (scale > 1.0) removal *= 0.5;
        }
        if (!scaled_counts(countU, lastU, scale, plan.floor, cu, &Nu) ||
            !scaled_counts(countV, lastV, scale, plan.floor, cv, &Nv))
            break;
        // Counts held at their floor give the grid of the round before.
        if (Nu == lastNu && Nv == lastNv) continue;
        lastNu = Nu;
        lastNv = Nv;
        // The grid of this round must stay within the grid limit, and the
        // grid it is measured on within (between + 1)^2 times that.
        const double step = plan.between + 1.0;
        if ((step * Nu + 1.0) * (step * Nv + 1.0) > step * step * plan.grid_limit) break;
        LocalStack scratch;
        double *us = nullptr, *vs = nullptr;
        if (grid_parameters(surface, cu, lastU, Nu, cv, lastV, Nv, name, scratch, &us, &vs))
            return 1;
        Point **values = S_getp2d(Nu, Nv, scratch);
        if (!values || normal_values(surface, what, us, Nu, vs, Nv, values, scratch)) return 1;
        long *bu = S_geti1d(Nu, scratch);
        long *bv = bu ? S_geti1d(Nv, scratch) : nullptr;
        if (!bv) return 1;
        const long Pu = fit_pieces(U, surface->p, plan.break_u, us, Nu, plan.p, bu);
        const long Pv = fit_pieces(V, surface->q, plan.break_v, vs, Nv, plan.q, bv);
        // The fit's parameters: the samples' own, or the method's.
        double *fs = us, *ft = vs;
        if (plan.method != kOwnParameters) {
            fs = S_getr1d(Nu, scratch);
            ft = fs ? S_getr1d(Nv, scratch) : nullptr;
            if (!ft || N_fitspa(values, Nu, Nv, KW_DATA_POINTS, plan.method, fs, ft)) return 1;
        }
        Surface fit;
        if (fit_blocks(values, fs, Nu, ft, Nv, plan.p, plan.q, bu, Pu, bv, Pv, name, &fit,
                       scratch))
            return 1;
        if (N_toosra(&fit, removal, KW_DIR_UV, &fit, scratch)) return 1;
        if (fit_deviation(surface, what, &fit, us, fs, Nu, vs, ft, Nv, plan.between,
                          plan.accept, scratch, &worst))
            return 1;
        if (!(worst <= plan.accept)) continue;
        U_inisur(out);
        if (U_surcop(&fit, out, stack)) return 1;
        if (plan.method != kOwnParameters) U_surkts(out, KW_DIR_UV, plan.range);
        NERR = entry;
        return 0;
    }
    return fail(KW_ERR_ITERATION, name);
}

}  // namespace knotwork::detail
