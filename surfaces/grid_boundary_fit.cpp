// A surface through a grid of points with four given boundary curves. The
// inner grid rows are interpolated by curves in v between the two
// v-boundaries; after those curves are made compatible, each column of
// their control points is interpolated by a curve in u between the two
// u-boundaries. In each pass the fits share one knot vector that starts as
// a boundary's knots, and new knots snap to it, so the fitted curves keep
// close to the boundaries' knot structure.
#include <algorithm>

#include "core/internal.h"
#include "core/record_traits.h"
#include "surfaces/grid_fit_support.h"
#include "surfaces/skin_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace rec = knotwork::detail::rec;
namespace gridfit = knotwork::detail::gridfit;
namespace skin = knotwork::detail::skin;

const char *const kName = "N_FITSIB";

// Polyline tolerance of the boundary projections, relative to arc length.
constexpr double kProjectionTol = 0.001;
// KnotSnapBlend of both passes.
constexpr double kSnapBlend = 0.8;

// The parameters of one direction: a copy of the given ones mapped onto
// the knot range of `knots` (then both ends are the same array), or the
// projections of the first and last grid line onto the two boundaries.
struct Direction {
    double *start = nullptr;  // parameters on the first boundary
    double *end = nullptr;    // parameters on the second boundary
    long last = 0;

    short given(const double *t, long n, const KnotVector *knots, AllocationStack *own) {
        last = n;
        start = S_getr1d(n, own);
        if (!start) return 1;
        for (long i = 0; i <= n; ++i) start[i] = t[i];
        end = start;
        return gridfit::map_parameters(start, n, knots->U[0], knots->U[knots->m], kName);
    }

    short projected(Curve *first, Point *P0, Curve *second, Point *P1, long n,
                    AllocationStack *own) {
        last = n;
        Point *feet = nullptr;
        if (N_gprpcp(first, P0, n, kProjectionTol, &feet, &start, own)) return 1;
        return N_gprpcp(second, P1, n, kProjectionTol, &feet, &end, own);
    }

    // The parameters s of the way from the first boundary to the second;
    // exact at both ends of the blend.
    void blend(double s, double *out) const {
        for (long k = 0; k <= last; ++k) out[k] = start[k] + s * (end[k] - start[k]);
    }
};

}  // namespace

extern "C" {

short N_fitsib(Point **Q, long n, long m, OppositeCurvePair uPair, OppositeCurvePair vPair,
               double *uParams, double *vParams, Surface *out, AllocationStack *stack) {
    LocalStack own;
    if (n < 1 || m < 1) return fail(KW_ERR_ARGUMENT, kName);
    Curve *A0 = uPair[0], *A1 = uPair[1], *B0 = vPair[0], *B1 = vPair[1];
    if (U_iscurr(A0) || U_iscurr(A1) || U_iscurr(B0) || U_iscurr(B1))
        return fail(KW_ERR_ARGUMENT, kName);
    if (!U_arecco(uPair, 1) || !U_arecco(vPair, 1)) return fail(KW_ERR_ARGUMENT, kName);
    KnotVector *KA = A0->knt;
    KnotVector *KB = B0->knt;
    const short p = A0->p;
    const short q = B0->p;

    Direction along_u, along_v;
    if (uParams) {
        if (along_u.given(uParams, n, KA, own)) return 1;
    } else {
        // Columns 0 and m on A0 and A1.
        Point *column_0 = S_getp1d(n, own);
        Point *column_m = column_0 ? S_getp1d(n, own) : nullptr;
        if (!column_m) return 1;
        for (long i = 0; i <= n; ++i) {
            column_0[i] = Q[i][0];
            column_m[i] = Q[i][m];
        }
        if (along_u.projected(A0, column_0, A1, column_m, n, own)) return 1;
    }
    if (vParams) {
        if (along_v.given(vParams, m, KB, own)) return 1;
    } else if (along_v.projected(B0, Q[0], B1, Q[n], m, own)) {
        return 1;
    }

    // First pass: the inner rows in v, between B0 and B1.
    Curve **C = gridfit::family_with_ends(n, B0, B1, own);
    double *t = C ? S_getr1d(std::max(n, m), own) : nullptr;
    if (!t) return 1;
    KnotVector *shared = nullptr;
    if (U_kntcop(KB, &shared, own)) return 1;
    for (long i = 1; i < n; ++i) {
        along_v.blend(static_cast<double>(i) / static_cast<double>(n), t);
        if (N_fitcik(Q[i], m, t, nullptr, nullptr, 1, &shared, kSnapBlend, q, C[i], own, own))
            return 1;
    }
    if (N_toocco(C, n, own)) return 1;
    const long Nv = C[0]->pol->n;

    // Second pass: the columns of the row curves' control points in u,
    // between A0 and A1.
    Curve **D = gridfit::family_with_ends(Nv, A0, A1, own);
    if (!D) return 1;
    shared = nullptr;
    if (U_kntcop(KA, &shared, own)) return 1;
    Point *column = S_getp1d(n, own);
    if (!column) return 1;
    for (long a = 1; a < Nv; ++a) {
        gridfit::gather_column(C, n, a, column);
        along_u.blend(static_cast<double>(a) / static_cast<double>(Nv), t);
        if (N_fitcik(column, n, t, nullptr, nullptr, 1, &shared, kSnapBlend, p, D[a], own, own))
            return 1;
    }
    if (N_toocco(D, Nv, own)) return 1;
    const long Nu = D[0]->pol->n;

    const rec::Dims2 sizes{Nu, Nv, D[0]->p, C[0]->p, D[0]->knt->m, C[0]->knt->m};
    if (rec::prepare(out, sizes, kName, stack)) return 1;
    for (long a = 0; a <= Nv; ++a) skin::place_line(out, KW_DIR_U, a, D[a]->pol->Pw, Nu);
    knotwork::detail::copy_knots(D[0]->knt, out->uknt);
    knotwork::detail::copy_knots(C[0]->knt, out->vknt);
    return 0;
}

}  // extern "C"
