// A surface through rows of points of differing counts within a tolerance:
// the rows approximated by curves on one shared knot vector, their control
// points approximated column by column by curves on another, optional
// boundary curves in place of the outer fits, and a final knot removal that
// keeps the boundary curves' knots.
#include <algorithm>

#include "core/arith_inline.h"
#include "core/geom_inline.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_FITSAP";

// Checks the present curves of a pair (non-rational), raises them in place
// to the largest degree among them and *degree, and makes two present ones
// compatible.
short prepare_pair(Curve **pair, short *degree, AllocationStack *curveStack) {
    if (!pair) return 0;
    for (int k = 0; k < 2; ++k) {
        if (!pair[k]) continue;
        if (U_iscurr(pair[k])) return fail(KW_ERR_ARGUMENT, kName);
        *degree = std::max(*degree, pair[k]->p);
    }
    for (int k = 0; k < 2; ++k)
        if (pair[k] && pair[k]->p < *degree &&
            N_toocde(pair[k], *degree - pair[k]->p, pair[k], curveStack, curveStack))
            return 1;
    if (pair[0] && pair[1]) {
        Curve *both[2] = {pair[0], pair[1]};
        if (!U_arecco(both, 1) && N_toocco(both, 1, curveStack)) return 1;
    }
    return 0;
}

// The keep list of a pair: the knots of its first present curve.
void keep_list(Curve **pair, double **list, long *last) {
    *list = nullptr;
    *last = -1;
    if (!pair) return;
    Curve *c = pair[0] ? pair[0] : pair[1];
    if (!c) return;
    *list = c->knt->U;
    *last = c->knt->m;
}

// One u parameter per data row for every column: the chord lengths of the
// row curves' control points down each column, normalised per column and
// averaged over the columns that have a length (uniform when none has).
void common_parameters(Curve **rowCurves, long n, long nc, double *u) {
    for (long i = 0; i <= n; ++i) u[i] = 0.0;
    long used = 0;
    for (long j = 0; j <= nc; ++j) {
        double total = 0.0;
        for (long i = 1; i <= n; ++i)
            total += distance(euclid(rowCurves[i]->pol->Pw[j]), euclid(rowCurves[i - 1]->pol->Pw[j]));
        if (!(total > 0.0)) continue;
        double run = 0.0;
        for (long i = 1; i < n; ++i) {
            run += distance(euclid(rowCurves[i]->pol->Pw[j]), euclid(rowCurves[i - 1]->pol->Pw[j]));
            u[i] += run / total;
        }
        ++used;
    }
    for (long i = 1; i < n; ++i)
        u[i] = used > 0 ? u[i] / static_cast<double>(used) : static_cast<double>(i) / n;
    u[0] = 0.0;
    u[n] = 1.0;
}

// An upper bound of the distance between the iso-curve u = t of the
// surface and the curve C (both of degree s->q, on the same range): the
// largest control-point distance once both are made compatible, on own.
short iso_curve_gap(const Surface *s, double t, Curve *C, double *gap, AllocationStack *own) {
    const long nu = s->net->n, nv = s->net->m;
    const short p = s->p, q = s->q;
    double N[kMaxDegree + 1];
    long span = 0;
    KnotVector *U = s->uknt;
    if (N_kntalb(U, p, t, t >= U->U[U->m] ? KW_SIDE_LEFT : KW_SIDE_RIGHT, N, &span)) return 1;
    Curve *iso = S_getcur(nv, q, s->vknt->m, own);
    Curve *copy = iso ? S_getcus(own) : nullptr;
    if (!copy) return 1;
    U_inicur(copy);
    if (U_curcop(C, copy, own)) return 1;
    for (long k = 0; k <= s->vknt->m; ++k) iso->knt->U[k] = s->vknt->U[k];
    for (long j = 0; j <= nv; ++j) {
        Point X{0.0, 0.0, 0.0};
        for (long a = 0; a <= p; ++a) {
            const long i = span - p + a;
            if (i < 0 || i > nu) continue;
            X = combine(1.0, X, N[a], euclid(s->net->Pw[i][j]));
        }
        iso->pol->Pw[j] = ControlPoint{X.x, X.y, X.z, KW_ABSENT_W};
    }
    Curve *both[2] = {iso, copy};
    if (N_toocco(both, 1, own)) return 1;
    double worst = 0.0;
    for (long j = 0; j <= iso->pol->n; ++j)
        worst = std::max(worst, distance(euclid(iso->pol->Pw[j]), euclid(copy->pol->Pw[j])));
    *gap = worst;
    return 0;
}

}  // namespace

extern "C" short N_fitsap(Point **rows, long n, long *c, short p, short q, double tol, double f1,
                          double f2, double f3, Curve **uCurves, Curve **vCurves, Surface *out,
                          AllocationStack *curveStack, AllocationStack *stack) {
    if (f1 + f2 + f3 > 1.0) return fail(KW_ERR_ARGUMENT, kName);
    const double t1 = f1 * tol, t2 = f2 * tol, t3 = f3 * tol;
    short pu = p, pv = q;
    if (prepare_pair(uCurves, &pu, curveStack) || prepare_pair(vCurves, &pv, curveStack)) return 1;
    double *ukeep, *vkeep;
    long ulast, vlast;
    keep_list(uCurves, &ukeep, &ulast);
    keep_list(vCurves, &vkeep, &vlast);

    LocalStack own;
    Curve **rowCurves = S_getcua(n, own);
    if (!rowCurves) return 1;
    for (long i = 0; i <= n; ++i) {
        rowCurves[i] = S_getcus(own);
        if (!rowCurves[i]) return 1;
        U_inicur(rowCurves[i]);
    }
    KnotVector *rowShared = nullptr;
    for (long i = 0; i <= n; ++i) {
        Curve *given = !vCurves ? nullptr : i == 0 ? vCurves[0] : i == n ? vCurves[1] : nullptr;
        if (given) {
            if (U_curcop(given, rowCurves[i], own)) return 1;
        } else if (N_fitcek(rows[i], c[i], pv, nullptr, nullptr, 1, t2, &rowShared, 1,
                            rowCurves[i], own, own)) {
            return 1;
        }
    }
    if (N_toocco(rowCurves, n, own)) return 1;
    const long nc = rowCurves[0]->pol->n;

    // Every column is interpolated at one common parameter per row on one
    // knot vector, so that the iso-curve at a row's parameter has exactly
    // that row curve's control points; the u knots the data do not need
    // are then removed from the whole surface within the column part. A
    // column fit of its own (own parameters) would leave the iso-curves
    // apart from the row curves by more than the column part.
    if (pu < 2 || n < pu) return fail(KW_ERR_ARGUMENT, "N_FITCEK");
    Curve **columns = S_getcua(nc, own);
    Point *data = S_getp1d(n, own);
    double *ubar = S_getr1d(n, own);
    KnotVector *colKnots = S_getknt(n + pu + 1, own);
    if (!columns || !data || !ubar || !colKnots) return 1;
    common_parameters(rowCurves, n, nc, ubar);
    N_fitkni(ubar, n, pu, colKnots);
    for (long j = 0; j <= nc; ++j) {
        columns[j] = S_getcus(own);
        if (!columns[j]) return 1;
        U_inicur(columns[j]);
        Curve *given = !uCurves ? nullptr : j == 0 ? uCurves[0] : j == nc ? uCurves[1] : nullptr;
        if (given) {
            if (U_curcop(given, columns[j], own)) return 1;
            continue;
        }
        for (long i = 0; i <= n; ++i) data[i] = euclid(rowCurves[i]->pol->Pw[j]);
        if (N_fitciu(data, n, KW_DATA_POINTS, ubar, colKnots, pu, columns[j], own)) return 1;
    }
    if (N_toocco(columns, nc, own)) return 1;
    const long nd = columns[0]->pol->n;
    const KnotVector *KD = columns[0]->knt, *KC = rowCurves[0]->knt;
    if (U_surchk(out, nd, nc, pu, pv, KD->m, KC->m, kName, stack)) return 1;
    for (long i = 0; i <= nd; ++i)
        for (long j = 0; j <= nc; ++j) out->net->Pw[i][j] = columns[j]->pol->Pw[i];
    std::copy(KD->U, KD->U + KD->m + 1, out->uknt->U);
    std::copy(KC->U, KC->U + KC->m + 1, out->vknt->U);
    if (t1 > 0.0 && N_toosrk(out, ukeep, ulast, nullptr, -1, t1, KW_DIR_U, out, stack)) return 1;
    if (t3 > 0.0 && N_toosrk(out, ukeep, ulast, vkeep, vlast, t3, 3, out, stack)) return 1;
    // The promise, checked on the result: every datum of a fitted row lies
    // within t2 of its row curve, and that curve within the measured gap of
    // the surface's iso-curve at the row's parameter. Boundary curves along
    // u are taken as they are given, so their rows are not held to it.
    if (uCurves && (uCurves[0] || uCurves[1])) return 0;
    for (long i = 0; i <= n; ++i) {
        const bool given = vCurves && ((i == 0 && vCurves[0]) || (i == n && vCurves[1]));
        if (given) continue;
        double gap = 0.0;
        if (iso_curve_gap(out, ubar[i], rowCurves[i], &gap, own)) return 1;
        if (t2 + gap > tol * (1.0 + 1e-9)) return fail(KW_ERR_ITERATION, kName);
    }
    return 0;
}
