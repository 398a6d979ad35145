// Parameters for an unordered point cloud from a surface spanning four
// boundary curves: each point is inverted on the bilinear Coons surface of
// the curves from its two nearest nodes of a sampling grid, or all points
// are projected at once onto a base surface (the bilinear Coons surface, a
// biquadratic least-squares surface through a random sample and the
// boundaries, a bicubic Coons surface whose cross derivatives are fitted
// to a random sample, or the caller's surface).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "queries/curve_support.h"
#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::coons::first_knot;
using knotwork::detail::coons::last_knot;
using knotwork::detail::LocalStack;
using knotwork::detail::readable_curve;
using knotwork::detail::SettingGuard;

const char *const kName2 = "N_FITRP2";
const char *const kName3 = "N_FITRP3";

// The sampling tolerance of the projection of the random sample.
const double trl = 0.005;
// The scale of M_inrand's values onto [0, 1): 1 / (2^31 - 1).
constexpr double kRandScale = 4.656612875245797e-10;

bool same_knots(const Curve *a, const Curve *b) {
    return a->knt->m == b->knt->m && std::equal(a->knt->U, a->knt->U + a->knt->m + 1, b->knt->U);
}

// Local copies of the two pairs on the routine's stack, for the Coons
// constructions that change their curves in place.
struct PairCopies {
    Curve curves[4];
    Curve *A[2] = {&curves[0], &curves[1]};
    Curve *B[2] = {&curves[2], &curves[3]};

    short copy(Curve *a0, Curve *a1, Curve *b0, Curve *b1, AllocationStack *own) {
        Curve *from[4] = {a0, a1, b0, b1};
        for (int k = 0; k < 4; ++k) {
            U_inicur(&curves[k]);
            if (U_curcop(from[k], &curves[k], own)) return 1;
        }
        return 0;
    }
};

// The mean length of the two curves of a pair over [a, b].
short mean_length(Curve *const *pair, double a, double b, double tol, double *length) {
    double l0 = 0.0, l1 = 0.0;
    if (N_gprcle(pair[0], a, b, tol, KW_TOL_RELATIVE, &l0) ||
        N_gprcle(pair[1], a, b, tol, KW_TOL_RELATIVE, &l1))
        return 1;
    *length = 0.5 * (l0 + l1);
    return 0;
}

// count+1 grid parameters from a to b in equal steps, the last exactly b.
void equal_steps(double a, double b, long count, double *t) {
    for (long j = 0; j < count; ++j) t[j] = a + static_cast<double>(j) * (b - a) / count;
    t[count] = b;
}

// The report lists of N_fitrp2 on the caller's stack: point numbers and
// codes, grown by doubling; released again unless the routine succeeds.
class ReportLists {
public:
    explicit ReportLists(AllocationStack *stack) : stack_(stack) {}
    ~ReportLists() {
        if (kept_) return;
        if (indices_) U_kili1d(indices_, stack_);
        if (codes_) U_kili1d(codes_, stack_);
    }
    ReportLists(const ReportLists &) = delete;
    ReportLists &operator=(const ReportLists &) = delete;

    short add(long index, long code) {
        if (!indices_) {
            capacity_ = 20;
            indices_ = S_geti1d(capacity_, stack_);
            if (!indices_) return 1;
            codes_ = S_geti1d(capacity_, stack_);
            if (!codes_) return 1;
        } else if (last_ == capacity_) {
            const long grown = 2 * capacity_ + 1;
            if (U_rali1d(&indices_, capacity_, grown, stack_) ||
                U_rali1d(&codes_, capacity_, grown, stack_))
                return 1;
            capacity_ = grown;
        }
        ++last_;
        indices_[last_] = index;
        codes_[last_] = code;
        return 0;
    }

    // Shrinks the lists to last+1 entries and hands them over.
    short keep(long *last, long **indices, long **codes) {
        if (indices_ && last_ < capacity_ &&
            (U_rali1d(&indices_, capacity_, last_, stack_) ||
             U_rali1d(&codes_, capacity_, last_, stack_)))
            return 1;
        kept_ = true;
        *last = last_;
        *indices = indices_;
        *codes = codes_;
        return 0;
    }

private:
    AllocationStack *stack_;
    long *indices_ = nullptr;
    long *codes_ = nullptr;
    long capacity_ = -1;
    long last_ = -1;
    bool kept_ = false;
};

// The nearest and the second-nearest grid node to P by squared distance; a
// node as close as the nearest becomes the second.
struct NearestNodes {
    long j[2] = {0, 0}, k[2] = {0, 0};

    NearestNodes(Point **grid, long nu, long nv, const Point &P) {
        double d[2] = {DBL_MAX, DBL_MAX};
        for (long a = 0; a <= nu; ++a)
            for (long b = 0; b <= nv; ++b) {
                const Point &G = grid[a][b];
                const double e = (G.x - P.x) * (G.x - P.x) + (G.y - P.y) * (G.y - P.y) +
                                 (G.z - P.z) * (G.z - P.z);
                if (!(e < d[1])) continue;
                if (e >= d[0]) {
                    d[1] = e, j[1] = a, k[1] = b;
                } else {
                    d[1] = d[0], j[1] = j[0], k[1] = k[0];
                    d[0] = e, j[0] = a, k[0] = b;
                }
            }
    }
};

// Appends count+1 equal-chord samples of C over [a, b] to the sample: the
// curve parameters go to t, the fixed value to s.
short boundary_samples(Curve *C, double a, double b, long count, double fixed, Point *P,
                       double *t, double *s, long *last) {
    const long start = *last + 1;
    if (knotwork::detail::equal_chords(C, a, b, count, 0.1, P + start, t + start, false))
        return 1;
    for (long i = start; i <= start + count; ++i) s[i] = fixed;
    *last = start + count;
    return 0;
}

// An array of the sample grown to highest index top (allocated when the
// projection found no point).
template <class T>
short grow(T **a, long last, long top, AllocationStack *own, T *(*get)(long, AllocationStack *),
           short (*ral)(T **, long, long, AllocationStack *)) {
    if (last < 0 || !*a) {
        *a = get(top, own);
        return *a ? 0 : 1;
    }
    return ral(a, last, top, own);
}

// Scales a derivative curve in place to the mean magnitude target; a curve
// of mean magnitude 0 stays as it is.
short scale_to(Curve *D, double target) {
    double mean = 0.0;
    if (N_curadm(D, &mean)) return 1;
    if (mean != 0.0) N_sympkc(target / mean, D);
    return 0;
}

}  // namespace

extern "C" {

short N_fitrp2(Point *points, long n, SurfaceBoundaryCurves *curves, double *u, double *v,
               long *last, long **indices, long **codes, AllocationStack *stack) {
    if (!points || n < 0 || !curves || !u || !v || !last || !indices || !codes || !stack)
        return fail(KW_ERR_ARGUMENT, kName2);
    Curve *const *bc = *curves;
    for (int e = 0; e < 4; ++e)
        if (!readable_curve(bc[e]) || U_iscurr(bc[e])) return fail(KW_ERR_ARGUMENT, kName2);
    if (!same_knots(bc[0], bc[2]) || !same_knots(bc[1], bc[3])) return fail(KW_ERR_ARGUMENT, kName2);

    LocalStack own;
    PairCopies pairs;
    Surface S;
    U_inisur(&S);
    if (pairs.copy(bc[0], bc[2], bc[3], bc[1], own) || N_ascblc(pairs.A, pairs.B, &S, own, own))
        return 1;
    const double ua = first_knot(bc[0]), ub = last_knot(bc[0]);
    const double va = first_knot(bc[1]), vb = last_knot(bc[1]);
    if (S.uknt->U[0] != ua || S.uknt->U[S.uknt->m] != ub || S.vknt->U[0] != va ||
        S.vknt->U[S.vknt->m] != vb)
        N_surkts(&S, ua, ub, va, vb);
    double Lu = 0.0, Lv = 0.0;
    Curve *const along_u[2] = {bc[0], bc[2]};
    Curve *const along_v[2] = {bc[1], bc[3]};
    if (mean_length(along_u, ua, ub, 0.01, &Lu) || mean_length(along_v, va, vb, 0.01, &Lv))
        return 1;
    long nu = 40, nv = 40;
    if (Lu / Lv > 20.0)
        nu = 60;
    else if (Lv / Lu > 20.0)
        nv = 60;
    double *us = S_getr1d(nu, own);
    double *vs = us ? S_getr1d(nv, own) : nullptr;
    Point **grid = vs ? S_getp2d(nu, nv, own) : nullptr;
    if (!grid) return 1;
    equal_steps(ua, ub, nu, us);
    equal_steps(va, vb, nv, vs);
    if (N_surevg(&S, us, vs, nu, nv, KW_SIDE_RIGHT, KW_SIDE_RIGHT, grid)) return 1;

    ReportLists report(stack);
    const double du = 1e-6 * (ub - ua), dv = 1e-6 * (vb - va);
    SettingGuard<long> keep_itlim(ITLIM);
    ITLIM = 20;
    for (long i = 0; i <= n; ++i) {
        const NearestNodes near(grid, nu, nv, points[i]);
        double t[2][2] = {{0, 0}, {0, 0}}, d[2] = {-1.0, -1.0};
        for (int c = 0; c < 2; ++c) {
            Point foot{};
            if (N_gprsin(&S, us[near.j[c]], vs[near.k[c]], 2.0 * MTOL, 1e-5, &t[c][0], &t[c][1],
                         &foot, points[i])) {
                if (NERR.code == KW_ERR_MEMORY) return 1;
                continue;
            }
            d[c] = (foot.x - points[i].x) * (foot.x - points[i].x) +
                   (foot.y - points[i].y) * (foot.y - points[i].y) +
                   (foot.z - points[i].z) * (foot.z - points[i].z);
        }
        int chosen = -1;
        if (d[0] >= 0.0 && (d[1] < 0.0 || d[0] <= d[1]))
            chosen = 0;
        else if (d[1] >= 0.0)
            chosen = 1;
        long code = 0;
        if (chosen < 0) {
            u[i] = ua;
            v[i] = va;
            code = 2;
        } else {
            u[i] = t[chosen][0];
            v[i] = t[chosen][1];
            if (!(ua + du < u[i] && u[i] < ub - du && va + dv < v[i] && v[i] < vb - dv)) code = 1;
        }
        if (code && report.add(i, code)) return 1;
    }
    return report.keep(last, indices, codes);
}

short N_fitrp3(Point *points, long n, OppositeCurvePair *pairA, OppositeCurvePair *pairB,
               short nearest, short kind, double tol, double fraction, long nu, long nv,
               Surface *base, Point **found, double **u, double **v, long *count,
               AllocationStack *stack) {
    if (!points || n < 0 || !found || !u || !v || !count || !stack)
        return fail(KW_ERR_ARGUMENT, kName3);
    if (base) return N_gprpsp(base, points, n, nearest, 1, tol, found, u, v, count, stack);
    if (!pairA || !pairB) return fail(KW_ERR_ARGUMENT, kName3);
    Curve *const given[4] = {(*pairA)[0], (*pairA)[1], (*pairB)[0], (*pairB)[1]};
    for (Curve *C : given)
        if (!readable_curve(C)) return fail(KW_ERR_ARGUMENT, kName3);
    const bool samples = kind != KW_BASE_BILINEAR_COONS;
    // the draw needs m+1 distinct points among 0..n-1
    const long m = samples && fraction >= 0.0 && fraction < 1.0
                       ? static_cast<long>(std::trunc(static_cast<double>(n) * fraction))
                       : -1;
    if (samples && (m < 0 || m >= n)) return fail(KW_ERR_ARGUMENT, kName3);

    LocalStack own;
    PairCopies pairs;
    Surface S;
    U_inisur(&S);
    if (pairs.copy(given[0], given[1], given[2], given[3], own) ||
        N_ascblc(pairs.A, pairs.B, &S, own, own))
        return 1;
    if (samples) {
        Curve **A = pairs.A, **B = pairs.B;
        const short p = S.p, q = S.q;
        if (nu < 0) nu = std::max(A[0]->pol->n, A[1]->pol->n);
        if (nv < 0) nv = std::max(B[0]->pol->n, B[1]->pol->n);
        long *marked = S_geti1d(n - 1, own);
        Point *sample = marked ? S_getp1d(m, own) : nullptr;
        if (!sample) return 1;
        std::fill(marked, marked + n, 0L);
        for (long i = -1; i < m;) {
            const double r = static_cast<double>(M_inrand()) * kRandScale;
            const long k = std::min(n - 1, static_cast<long>(std::trunc(static_cast<double>(n) * r)));
            if (marked[k]) continue;
            marked[k] = 1;
            sample[++i] = points[k];
        }
        Point *sp = nullptr;
        double *su = nullptr, *sv = nullptr;
        long h = -1;
        if ((kind == KW_BASE_LEAST_SQUARES || kind == KW_BASE_BICUBIC_COONS) &&
            N_gprpsp(&S, sample, m, 0, 1, trl, &sp, &su, &sv, &h, own))
            return 1;
        if (kind == KW_BASE_LEAST_SQUARES) {
            const long cu = p * nu, cv = q * nv;
            const long top = h + 2 * cu + 2 * cv + 4;
            if (grow(&sp, h, top, own, S_getp1d, U_ralp1d) ||
                grow(&su, h, top, own, S_getr1d, U_ralr1d) ||
                grow(&sv, h, top, own, S_getr1d, U_ralr1d))
                return 1;
            const double a = first_knot(A[0]), b = last_knot(A[0]);
            const double c0 = first_knot(B[0]), c1 = last_knot(B[0]);
            long last = h;
            if (boundary_samples(A[0], a, b, cu, c0, sp, su, sv, &last) ||
                boundary_samples(A[1], a, b, cu, c1, sp, su, sv, &last) ||
                boundary_samples(B[0], c0, c1, cv, a, sp, sv, su, &last) ||
                boundary_samples(B[1], c0, c1, cv, b, sp, sv, su, &last))
                return 1;
            U_kilsur(&S, own);
            U_inisur(&S);
            if (N_fitsr1(sp, nullptr, su, sv, last, nullptr, nullptr, nu, nv, 2, 2, nullptr,
                         nullptr, KW_STORAGE_ASSEMBLED, KW_LSQ_NORMAL, KW_SOLVER_BUILT_IN,
                         nullptr, &S, own))
                return 1;
        } else if (kind == KW_BASE_BICUBIC_COONS) {
            if (!(n > 2 * (nu + nv))) return fail(KW_ERR_ARGUMENT, kName3);
            Curve derivs[4];
            for (Curve &D : derivs) U_inicur(&D);
            Curve *DA[2] = {&derivs[0], &derivs[1]};
            Curve *DB[2] = {&derivs[2], &derivs[3]};
            if (N_asccd3(A, B, sp, h, su, sv, p, q, nu, nv, nullptr, nullptr, DA, DB, own))
                return 1;
            double Lu = 0.0, Lv = 0.0;
            if (mean_length(B, first_knot(B[0]), last_knot(B[0]), 0.05, &Lv) ||
                mean_length(A, first_knot(A[0]), last_knot(A[0]), 0.05, &Lu))
                return 1;
            const double ta = Lv * Lv / (Lu + Lv), tb = Lu * Lu / (Lu + Lv);
            if (scale_to(DA[0], ta) || scale_to(DA[1], ta) || scale_to(DB[0], tb) ||
                scale_to(DB[1], tb))
                return 1;
            U_kilsur(&S, own);
            U_inisur(&S);
            if (N_ascbbc(B[0], DB[0], B[1], DB[1], A[0], DA[0], A[1], DA[1], 0, &S, own, own))
                return 1;
        }
    }
    return N_gprpsp(&S, points, n, nearest, 1, tol, found, u, v, count, stack);
}

}  // extern "C"
