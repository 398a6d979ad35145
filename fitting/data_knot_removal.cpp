// Removal of surface knots against data: the single-removal distance of
// one knot in every net column (u knots) or net row (v knots), gathered
// into a distance table and a removal bound.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/internal.h"
#include "tools/knot_kernels.h"

namespace {

using knotwork::detail::Column;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::removal_indices;
using knotwork::detail::removal_recurrences;
using knotwork::detail::RemovalPass;
using knotwork::detail::Row;

// The distance of removing one copy of the knot U[r] (multiplicity s,
// degree p) from the line P, with the ratios c, d of the recurrences
// indexed from the pass's first and last.
template <class Line>
double removal_distance(const double *U, long r, long s, short p, const Line &P, const double *c,
                        const double *d, ControlPoint *temp) {
    RemovalPass rp = removal_indices(r, s, p, 0);
    const long first = rp.first;
    const long last = rp.last;
    removal_recurrences(rp, P, 0, temp,
                        [&](int side, long i) { return side == 0 ? c[i - first] : d[last - i]; });
    double distance = 0.0;
    if (rp.crossed(0)) {
        G_discpo(temp[rp.ii - 1], temp[rp.jj + 1], &distance);
    } else {
        const double t = U[r];
        const double alpha = (t - U[rp.i]) / (U[rp.i + p + 1] - U[rp.i]);
        ControlPoint blend;
        A_comcpt(alpha, temp[rp.jj + 1], 1.0 - alpha, temp[rp.ii - 1], &blend);
        G_discpo(P[rp.i], blend, &distance);
    }
    return distance;
}

}  // namespace

short N_fitsrb(Surface *surface, long r, long s, long first, long last, short direction,
               double **table, double *bound) {
    static const char *const name = "N_FITSRB";
    if (*bound == DBL_MAX) *bound = -1.0;
    if (direction != KW_DIR_U && direction != KW_DIR_V) return fail(KW_ERR_OPTION, name);
    const bool along_u = direction == KW_DIR_U;
    const short p = along_u ? surface->p : surface->q;
    const long nk = along_u ? surface->net->n : surface->net->m;  // highest index along the knot
    const long nl = along_u ? surface->net->m : surface->net->n;  // highest line index
    if (r < p + 1 || r > nk || s < 1 || s > p + 1) return fail(KW_ERR_ARGUMENT, name);
    if (first <= last && (first < 0 || last > nl)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    double *c = S_getr1d(p, own);
    double *d = c ? S_getr1d(p, own) : nullptr;
    ControlPoint *temp = d ? S_getc1d(2 * p, own) : nullptr;
    if (!temp) return 1;
    const double *U = along_u ? surface->uknt->U : surface->vknt->U;
    // The ratios of the recurrences, once for all lines.
    const double t = U[r];
    for (long i = r - p, j = r - s, k = 0; j - i > 0; ++i, --j, ++k) {
        c[k] = knotwork::detail::removal_left(U, t, p, i);
        d[k] = knotwork::detail::removal_right(U, t, p, j, 0);
    }
    ControlPoint **P = surface->net->Pw;
    for (long k = first; k <= last; ++k) {
        const double dk = along_u ? removal_distance(U, r, s, p, Column<ControlPoint>{P, k}, c, d, temp)
                                  : removal_distance(U, r, s, p, Row<ControlPoint>{P[k]}, c, d, temp);
        double &entry = along_u ? table[r][k] : table[k][r];
        entry += dk;
        if (dk > *bound) *bound = dk;
    }
    return 0;
}
