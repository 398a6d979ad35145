// Grid fits within a tolerance. N_fitsae starts from an interpolant of low
// degrees, removes knots within the tolerance, and raises the degrees one
// step at a time with least-squares refits checked by point inversion of
// the interior data, starting over one degree higher when a refit misses.
// N_fitsat interpolates with optional boundary derivatives and removes
// knots under tolerances on the data, the boundary data and the derivative
// directions.
#include <algorithm>

#include "core/internal.h"
#include "fitting/raised_knots.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Distance tolerance of the inversions as a fraction of the grid's extent,
// and their cosine tolerance.
constexpr double top = 1e-4;
constexpr double toc = 1e-6;

// A refit or inversion that fails makes a trial that does not fit, except
// when the heap is exhausted.
bool heap_exhausted() { return E_errtyp() == KW_ERR_MEMORY; }

enum class Raise { kDone, kTooMany, kFailed };

// Step of one direction to the next degree: the new highest control index
// *count and the knots written into K, from the reduced knots (source 1,
// by style) or from the parameters t[0..last].
Raise raise_direction(KnotVector *K, long count, short k, short kmax, long last, short source,
                      short style, double *t, long *out) {
    if (source == 1) {
        if (k >= kmax) {
            *out = count;
            return Raise::kDone;
        }
        long added = 1;
        if (style != 1) N_kntnsp(K, k, &added);
        if (count + added > last) return Raise::kTooMany;
        if (style == 1)
            knotwork::detail::raise_keeping_interior(K, k);
        else
            knotwork::detail::raise_adding_copies(K, added);
        *out = count + added;
        return Raise::kDone;
    }
    *out = std::min(count + 1, last);
    const short next = k < kmax ? static_cast<short>(k + 1) : k;
    return N_fitkna(t, last, *out, next, K) ? Raise::kFailed : Raise::kDone;
}

// The interior data within tol of the surface: each point inverted from
// its current parameters, which take the parameters found. 0 with *fits,
// or 1 when the heap ran out.
short interior_within(Point **grid, long r, long s, Surface *S, double e1, double e2, double tol,
                      double *uk, double *vl, double **E, bool *fits) {
    *fits = false;
    for (long a = 1; a <= r - 1; ++a) {
        for (long b = 1; b <= s - 1; ++b) {
            double u = 0.0, v = 0.0;
            Point found;
            const short status = N_gprsin(S, uk[a], vl[b], e1, e2, &u, &v, &found, grid[a][b]);
            uk[a] = u;
            vl[b] = v;
            if (status) return heap_exhausted() ? 1 : 0;
            G_dispop(grid[a][b], found, &E[a][b]);
            if (E[a][b] > tol) return 0;
        }
    }
    *fits = true;
    return 0;
}

}  // namespace

extern "C" {

short N_fitsae(Point **grid, long r, long s, short ps, short pmax, short qs, short qmax,
               double tol, short style, short source, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_FITSAE";
    if (pmax > r || qmax > s) return fail(KW_ERR_ARGUMENT, name);
    if (pmax < ps || qmax < qs) return fail(KW_ERR_ARGUMENT, name);
    if (ps < 1 || qs < 1 || !(tol >= 0.0)) return fail(KW_ERR_ARGUMENT, name);
    double extent = 0.0;
    G_po2ext(grid, r, s, &extent);
    const double e1 = top * extent;
    const double e2 = toc;
    const bool was_empty = U_issurn(out) != 0;
    if (U_surchk(out, r, s, pmax, qmax, r + pmax + 1, s + qmax + 1, name, stack)) return 1;

    LocalStack own;
    double **E = S_getr2d(r, s, own);
    double *su = E ? S_getr1d(r, own) : nullptr;
    double *sv = su ? S_getr1d(s, own) : nullptr;
    double *uk = sv ? S_getr1d(r, own) : nullptr;
    double *vl = uk ? S_getr1d(s, own) : nullptr;
    if (!vl) return 1;
    if (N_fitspa(grid, r, s, KW_DATA_POINTS, KW_PARAM_CHORD, su, sv)) return 1;

    short i = ps;
    short j = qs;
    while (true) {
        std::copy(su, su + r + 1, uk);
        std::copy(sv, sv + s + 1, vl);
        for (long a = 0; a <= r; ++a) std::fill(E[a], E[a] + s + 1, 0.0);
        N_fitkni(uk, r, i, out->uknt);
        N_fitkni(vl, s, j, out->vknt);
        U_defsur(out, r, s, i, j, r + i + 1, s + j + 1);
        if (N_fitsiu(grid, r, s, KW_DATA_POINTS, uk, vl, out->uknt, out->vknt, i, j, out, own))
            return 1;
        short k = i;
        short l = j;
        bool complete = false;
        while (true) {
            if (N_fitsra(out, uk, vl, E, r, s, tol, KW_DIR_UV)) return 1;
            if (k == pmax && l == qmax) {
                complete = true;
                break;
            }
            const long n = out->net->n;
            const long m = out->net->m;
            const short k2 = k < pmax ? static_cast<short>(k + 1) : k;
            const short l2 = l < qmax ? static_cast<short>(l + 1) : l;
            long n2 = 0, m2 = 0;
            Raise step = raise_direction(out->uknt, n, k, pmax, r, source, style, uk, &n2);
            if (step == Raise::kDone)
                step = raise_direction(out->vknt, m, l, qmax, s, source, style, vl, &m2);
            if (step == Raise::kFailed) return 1;
            if (step == Raise::kTooMany) break;
            U_defsur(out, n2, m2, k2, l2, n2 + k2 + 1, m2 + l2 + 1);
            if (N_fitsau(grid, r, s, KW_DATA_POINTS, uk, vl, out->uknt, out->vknt, n2, m2, k2, l2,
                         out, own)) {
                if (heap_exhausted()) return 1;
                break;
            }
            bool fits = false;
            if (interior_within(grid, r, s, out, e1, e2, tol, uk, vl, E, &fits)) return 1;
            if (!fits) break;
            k = k2;
            l = l2;
        }
        if (complete) break;
        if (i < pmax) ++i;
        if (j < qmax) ++j;
    }
    if (was_empty && U_surcmp(out, stack)) return 1;
    return 0;
}

short N_fitsat(Point **grid, long r, long s, short p, short q, EndDerivativeArrays *uDerivatives,
               EndDerivativePair **vDerivatives, double tol, double tolV, double tolU,
               double angleU, double angleV, Surface *out, AllocationStack *stack) {
    static const char *const name = "N_FITSAT";
    // A degree below 1 would size the knot vectors below what the knot
    // rules write.
    if (p < 1 || q < 1) return fail(KW_ERR_DEGREE, name);
    // End states: which ends carry at least one derivative.
    short uEnds = KW_END_NONE;
    if (uDerivatives) {
        for (long d = 0; d <= s && uEnds != KW_END_BOTH; ++d) {
            if (uDerivatives->start && uDerivatives->start[d]) uEnds |= KW_END_START;
            if (uDerivatives->end && uDerivatives->end[d]) uEnds |= KW_END_END;
        }
    }
    short vEnds = KW_END_NONE;
    if (vDerivatives) {
        for (long d = 0; d <= r && vEnds != KW_END_BOTH; ++d) {
            if (!vDerivatives[d]) continue;
            if (vDerivatives[d]->start) vEnds |= KW_END_START;
            if (vDerivatives[d]->end) vEnds |= KW_END_END;
        }
    }
    auto extra = [](short ends) { return ends == KW_END_BOTH ? 2L : ends == KW_END_NONE ? 0L : 1L; };
    const long nU = r + extra(uEnds);
    const long nV = s + extra(vEnds);
    if (U_surchk(out, nU, nV, p, q, nU + p + 1, nV + q + 1, name, stack)) return 1;

    LocalStack own;
    double *uk = S_getr1d(r, own);
    double *vl = uk ? S_getr1d(s, own) : nullptr;
    KnotVector *U = vl ? S_getknt(nU + p + 1, own) : nullptr;
    KnotVector *V = U ? S_getknt(nV + q + 1, own) : nullptr;
    if (!V) return 1;
    if (N_fitspa(grid, r, s, KW_DATA_POINTS, KW_PARAM_CHORD, uk, vl)) return 1;
    // The knot rules' only failure, too few data for the degree, is refused
    // by the interpolation.
    auto knots = [](double *t, long last, short degree, short ends, KnotVector *K) {
        switch (ends) {
            case KW_END_NONE: N_fitkni(t, last, degree, K); break;
            case KW_END_BOTH: N_fitknd(t, last, degree, K); break;
            default: N_fitknt(t, last, degree, ends, K); break;
        }
    };
    knots(uk, r, p, uEnds, U);
    knots(vl, s, q, vEnds, V);
    if (N_fitsit(grid, r, s, uk, vl, U, V, p, q, uDerivatives, vDerivatives, 1, out, stack))
        return 1;
    if (N_fitsrt(out, uk, vl, uDerivatives, vDerivatives, r, s, uEnds, vEnds, tol, tolV, tolU,
                 angleU, angleV))
        return 1;
    if (out->net->n < nU || out->net->m < nV) return U_surcmp(out, stack);
    return 0;
}

}  // extern "C"
