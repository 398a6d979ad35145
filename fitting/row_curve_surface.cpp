// A surface through rows of points of differing counts within a tolerance:
// the rows approximated by curves on one shared knot vector, their control
// points approximated column by column by curves on another, optional
// boundary curves in place of the outer fits, and a final knot removal that
// keeps the boundary curves' knots.
#include <algorithm>

#include "core/arith_inline.h"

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

    Curve **columns = S_getcua(nc, own);
    Point *data = S_getp1d(n, own);
    if (!columns || !data) return 1;
    KnotVector *colShared = nullptr;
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
        if (N_fitcek(data, n, pu, nullptr, nullptr, 1, t1, &colShared, 1, columns[j], own, own))
            return 1;
    }
    if (N_toocco(columns, nc, own)) return 1;
    const long nd = columns[0]->pol->n;
    const KnotVector *KD = columns[0]->knt, *KC = rowCurves[0]->knt;
    if (U_surchk(out, nd, nc, pu, pv, KD->m, KC->m, kName, stack)) return 1;
    for (long i = 0; i <= nd; ++i)
        for (long j = 0; j <= nc; ++j) out->net->Pw[i][j] = columns[j]->pol->Pw[i];
    std::copy(KD->U, KD->U + KD->m + 1, out->uknt->U);
    std::copy(KC->U, KC->U + KC->m + 1, out->vknt->U);
    if (t3 > 0.0) return N_toosrk(out, ukeep, ulast, vkeep, vlast, t3, 3, out, stack);
    return 0;
}
