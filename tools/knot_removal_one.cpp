// Removal of copies of one interior knot: the removal distance of one copy
// (N_toocrb), the removal from a curve within a tolerance (N_toocrm), the
// exact removal from a surface in one direction (N_toosrp) and the removal
// from a surface within a tolerance (N_toosrm).
#include <algorithm>
#include <cmath>

#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

// Relative tolerance of the search for the maxima of basis functions.
constexpr double cto = 1e-5;

// The largest value of basis function k over the current knots, or 1 when
// that search fails (the error state is left as it was before the search).
double basis_peak(KnotVector *knots, long k, long p, double h) {
    const ErrorState before = NERR;
    double peak = 0.0, at = 0.0;
    if (N_kntmax(knots, k, static_cast<short>(p), h, &peak, &at)) {
        NERR = before;
        return 1.0;
    }
    return peak;
}

// The largest value of basis function k, or 1 when the search fails (its
// error stays recorded).
double basis_peak_or_one(KnotVector *knots, long k, long p, double h) {
    double peak = 0.0, at = 0.0;
    if (N_kntmax(knots, k, static_cast<short>(p), h, &peak, &at)) return 1.0;
    return peak;
}

bool direction_valid(short dir) { return dir == KW_DIR_U || dir == KW_DIR_V; }

// After removing `count` copies of the knot run (r, s) in direction dir:
// every line of the net is compacted and the surface's sizes in that
// direction shrink by count.
void shrink_after_removal(Surface *out, ControlPoint **Q, const Direction &D, short dir,
                          const rec::Dims2 &sizes, long r, long s, long count) {
    for_each_line(dir, Q, Q, D.lines,
                  [&](const auto &line, const auto &) { removal_compact(line, D.N, r, s, D.d, count); });
    rec::Dims2 reduced = sizes;
    if (dir == KW_DIR_U) {
        reduced.n -= count;
        reduced.mu -= count;
    } else {
        reduced.m -= count;
        reduced.mv -= count;
    }
    U_defsur(out, reduced.n, reduced.m, reduced.p, reduced.q, reduced.mu, reduced.mv);
}

}  // namespace

extern "C" {

short N_toocrb(Curve *curve, long r, long s, double *bound) {
    static const char *const name = "N_TOOCRB";
    if (check_curve_shape(curve, name)) return 1;
    const long p = curve->p;
    const long m = curve->knt->m;
    const double *U = curve->knt->U;
    if (s < 1 || s > p) return fail(KW_ERR_ARGUMENT, name);
    // r is the last copy of an interior knot whose s copies are all interior.
    if (r < p + s || r > m - p - 1 || !(U[r] < U[r + 1])) return fail(KW_ERR_INDEX, name);
    LocalStack local;
    ControlPoint *temp = S_getc1d(2 * p, local);
    if (!temp) return 1;
    *bound = removal_bound(U, Row<const ControlPoint>{curve->pol->Pw}, p, r, s, temp);
    return 0;
}

short N_toocrm(Curve *in, double u, long num, double tol, long *removed, Curve *out,
               AllocationStack *stack) {
    static const char *const name = "N_TOOCRM";
    if (check_curve_shape(in, name)) return 1;
    long n = 0, m = 0;
    ControlPoint *P = nullptr;
    short p = 0;
    double *U = nullptr;
    U_curbre(in, &n, &P, &p, &m, &U);
    const bool rational = U_iscurr(in) != 0;
    if (rational) tol = homogeneous_tolerance(in, tol);
    const double h = cto * std::fabs(U[m] - U[0]);
    if (E_endpar(in->knt, u, name)) return 1;
    long r = 0, s = 0;
    if (N_kntfsm(in->knt, p, u, KW_SIDE_RIGHT, &r, &s)) return 1;
    // A run longer than the degree (always so on a degree-0 curve) leaves
    // the removal passes no room inside the chain.
    if (s > p) return fail(KW_ERR_KNOTS, name);
    num = std::min(num, s);
    if (out != in && U_curchk(out, n, p, m, name, stack)) return 1;
    LocalStack local;
    ControlPoint *temp = S_getc1d(2 * p, local);
    if (!temp) return 1;
    ControlPoint *Pw = out->pol->Pw;
    double *Uw = out->knt->U;
    if (out != in) {
        std::copy(P, P + n + 1, Pw);
        std::copy(U, U + m + 1, Uw);
    }
    *removed = 0;
    const Row<ControlPoint> line{Pw};
    long t = 0;
    for (; t < num; ++t) {
        RemovalPass rp = removal_indices(r, s, p, t);
        removal_recurrences(rp, line, t, temp, RemovalRatios{Uw, u, p, t});
        KnotVector current{m - t, Uw};
        double alpha = 0.0;
        if (rp.crossed(t)) {
            const double d = point_gap(temp[rp.ii - 1], temp[rp.jj + 1]);
            alpha = (u - Uw[rp.i]) / (Uw[rp.i + p + 1] - Uw[rp.i]);
            const double f = rp.A / (rp.A + rp.B);
            const double factor =
                std::max(f * rp.A * basis_peak(&current, rp.i - 1, p, h),
                         (1.0 - f) * (1.0 - alpha) * basis_peak(&current, rp.i, p, h));
            if (factor * d > tol) break;
            // The surviving candidate is the weighted mean of both.
            temp[rp.jj + 1] = mix(f, temp[rp.jj + 1], 1.0 - f, temp[rp.ii - 1]);
        } else {
            const double d = point_gap(Pw[rp.i], met_blend(rp, Uw, u, p, temp, &alpha));
            if (basis_peak(&current, rp.i, p, h) * d > tol) break;
        }
        if (rational && !chain_weights_allowed(rp, temp, t)) break;
        removal_write_back(rp, line, t, temp);
        removal_delete_knot(Uw, r, m, t);
    }
    if (t >= 1) {
        removal_compact(line, n, r, s, p, t);
        *removed = t;
        U_defcur(out, n - t, p, m - t);
    }
    return 0;
}

short N_toosrp(Surface *in, double u, long num, short dir, Surface *out,
               AllocationStack *stack) {
    static const char *const name = "N_TOOSRP";
    if (check_surface_shape(in, name)) return 1;
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    const Direction D = direction_of(in, dir);
    if (E_endpar(D.knots, u, name)) return 1;
    const long d = D.d;
    long r = 0, s = 0;
    if (N_kntfsm(D.knots, static_cast<short>(d), u, KW_SIDE_RIGHT, &r, &s)) return 1;
    if (num > s) return fail(KW_ERR_KNOTS, name);
    const rec::Dims2 sizes = rec::dims_of(in);
    if (out != in && rec::prepare(out, sizes, name, stack)) return 1;
    const long dmax = std::max(in->p, in->q);
    LocalStack local;
    double *A = S_getr1d(2 * dmax, local);
    double *B = A ? S_getr1d(2 * dmax, local) : nullptr;
    ControlPoint *temp = B ? S_getc1d(2 * dmax, local) : nullptr;
    if (!temp) return 1;
    if (out != in) {
        rec::for_each_index(sizes, [&](long i, long j) { out->net->Pw[i][j] = in->net->Pw[i][j]; });
        rec::copy_knots(in, out);
    }
    ControlPoint **Q = out->net->Pw;
    double *T = dir == KW_DIR_U ? out->uknt->U : out->vknt->U;
    const long mT = D.knots->m;
    for (long t = 0; t < num; ++t) {
        RemovalPass rp = removal_indices(r, s, d, t);
        // The ratios of the pass, once for every line.
        for (long i = rp.first, j = rp.last; j - i > t; ++i, --j) {
            A[i - rp.first] = removal_left(T, u, d, i);
            B[j - rp.first] = removal_right(T, u, d, j, t);
        }
        const RatioTable ratios{A, B, rp.first};
        for_each_line(dir, Q, Q, D.lines, [&](const auto &line, const auto &) {
            RemovalPass pass = rp;
            removal_recurrences(pass, line, t, temp, ratios);
            removal_write_back(pass, line, t, temp);
        });
        removal_delete_knot(T, r, mT, t);
    }
    if (num >= 1) shrink_after_removal(out, Q, D, dir, sizes, r, s, num);
    return 0;
}

short N_toosrm(Surface *in, double u, long num, double tol, short dir, long *removed,
               Surface *out, AllocationStack *stack) {
    static const char *const name = "N_TOOSRM";
    if (check_surface_shape(in, name)) return 1;
    if (U_issurr(in)) tol = homogeneous_tolerance(in, tol);
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    const Direction D = direction_of(in, dir);
    if (E_endpar(D.knots, u, name)) return 1;
    const long d = D.d;
    long r = 0, s = 0;
    if (N_kntfsm(D.knots, static_cast<short>(d), u, KW_SIDE_RIGHT, &r, &s)) return 1;
    // A run longer than the degree would index the chain past its end.
    if (s > d) return fail(KW_ERR_KNOTS, name);
    num = std::min(num, s);
    const rec::Dims2 sizes = rec::dims_of(in);
    if (out != in && rec::prepare(out, sizes, name, stack)) return 1;
    const long g = std::max(in->p, in->q);
    LocalStack local;
    double *A = S_getr1d(2 * g, local);
    double *B = A ? S_getr1d(2 * g, local) : nullptr;
    // The new points of every line are held until the pass is accepted.
    ControlPoint **band = B ? S_getc2d(D.lines, 2 * g, local) : nullptr;
    if (!band) return 1;
    const bool rational = U_issurr(in) != 0;
    const double h = cto * std::fabs(D.knots->U[D.knots->m] - D.knots->U[0]);
    if (out != in) {
        rec::for_each_index(sizes, [&](long i, long j) { out->net->Pw[i][j] = in->net->Pw[i][j]; });
        rec::copy_knots(in, out);
    }
    *removed = 0;
    ControlPoint **Q = out->net->Pw;
    double *T = dir == KW_DIR_U ? out->uknt->U : out->vknt->U;
    const long k = D.knots->m;
    long t = 0;
    for (; t < num; ++t) {
        RemovalPass rp = removal_indices(r, s, d, t);
        // The ratios once for every line, the stopping indices i, j and
        // the bound factor from the current knots.
        long i = rp.first, j = rp.last;
        for (; j - i > t; ++i, --j) {
            A[i - rp.first] = removal_left(T, u, d, i);
            B[j - rp.first] = removal_right(T, u, d, j, t);
        }
        const RatioTable ratios{A, B, rp.first};
        KnotVector current{k - t, T};
        const double alpha = (u - T[i]) / (T[i + d + 1] - T[i]);
        const bool crossed = j - i < t;
        double F = 0.0, blend = 0.0;
        if (crossed) {
            const double Ai = A[i - 1 - rp.first];
            const double Bj = B[j + 1 - rp.first];
            blend = Ai / (Ai + Bj);
            F = std::max(blend * Ai * basis_peak_or_one(&current, i - 1, d, h),
                         (1.0 - blend) * (1.0 - alpha) * basis_peak_or_one(&current, i, d, h));
        } else {
            F = basis_peak_or_one(&current, i, d, h);
        }
        bool accepted = true;
        for (long l = 0; l <= D.lines && accepted; ++l) {
            on_line(dir, Q, l, [&](const auto &line) {
                ControlPoint *chain = band[l];
                RemovalPass pass = rp;
                removal_recurrences(pass, line, t, chain, ratios);
                double dist = 0.0;
                if (crossed) {
                    dist = point_gap(chain[pass.ii - 1], chain[pass.jj + 1]);
                } else {
                    dist = point_gap(line[pass.i], mix(alpha, chain[pass.jj + 1], 1.0 - alpha,
                                                       chain[pass.ii - 1]));
                }
                if (!(F * dist <= tol)) {
                    accepted = false;
                    return;
                }
                if (crossed)
                    chain[pass.jj + 1] =
                        mix(blend, chain[pass.jj + 1], 1.0 - blend, chain[pass.ii - 1]);
                if (rational && !chain_weights_allowed(pass, chain, t)) accepted = false;
            });
        }
        if (!accepted) break;
        for (long l = 0; l <= D.lines; ++l)
            on_line(dir, Q, l, [&](const auto &line) { removal_write_back(rp, line, t, band[l]); });
        removal_delete_knot(T, r, k, t);
    }
    if (t >= 1) {
        shrink_after_removal(out, Q, D, dir, sizes, r, s, t);
        *removed = t;
    }
    return 0;
}

}  // extern "C"
