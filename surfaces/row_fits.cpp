// A surface through rows of points whose counts differ from row to row.
// Every row is interpolated by a curve in v on one shared knot vector that
// starts from the averaged parameters of the longest rows and grows by
// snapping; given v-boundaries stand in for the first and last row. After
// the row curves are made compatible, each column of their control points
// is interpolated across the rows in u at common parameters, with one
// factored collocation matrix. Given u-boundaries supply the first and last
// column, the knots that they and the columns lack against each other
// being inserted on both sides.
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

const char *const kName = "N_FITSVP";

// A pair whose two entries are both null counts as no pair.
Curve **given_pair(Curve **pair) { return pair && (pair[0] || pair[1]) ? pair : nullptr; }

// A rational entry of a pair is refused; the degree grows to the largest
// degree of the present entries.
short check_pair(Curve **pair, short *degree) {
    for (int e = 0; e < 2; ++e) {
        if (!pair[e]) continue;
        if (U_iscurr(pair[e])) return fail(KW_ERR_ARGUMENT, kName);
        *degree = std::max(*degree, pair[e]->p);
    }
    return 0;
}

// Room for the interior knots of a clamped vector of degree p (at least one
// entry, so an empty list still has an address).
double *interior_list(const KnotVector *K, short p, AllocationStack *own) {
    return S_getr1d(std::max(K->m - 2L * p - 1, 1L) - 1, own);
}

// The initial shared v knots: averaged knots of degree q over the mean
// chord-length parameters of the rows with the largest count M.
KnotVector *initial_knots(Point **rows, long n, const long *counts, long M, short q,
                          AllocationStack *own) {
    double *mean = S_getr1d(M, own);
    double *t = mean ? S_getr1d(M, own) : nullptr;
    KnotVector *K = t ? S_getknt(M + q + 1, own) : nullptr;
    if (!K) return nullptr;
    std::fill(mean, mean + M + 1, 0.0);
    long longest = 0;
    for (long i = 0; i <= n; ++i) {
        if (counts[i] != M) continue;
        if (N_fitcpa(rows[i], M, 1, 2, t)) return nullptr;
        for (long k = 0; k <= M; ++k) mean[k] += t[k];
        ++longest;
    }
    if (longest >= 2)
        for (long k = 0; k <= M; ++k) mean[k] /= static_cast<double>(longest);
    N_fitkni(mean, M, q, K);
    return K;
}

// Column `column` of the result from a u-boundary: its control points,
// refined by the knots Y[0..y] first when there are any. Its count must
// then be the result's.
short boundary_column(Curve *b, const double *Y, long y, Surface *out, long column,
                      ControlPoint *refined) {
    const long Nu = out->net->n;
    const long count = b->pol->n + (y >= 0 ? y + 1 : 0);
    if (count != Nu) return fail(KW_ERR_ARGUMENT, kName);
    const ControlPoint *P = b->pol->Pw;
    if (y >= 0) {
        if (N_toocrp(b, const_cast<double *>(Y), y, refined)) return 1;
        P = refined;
    }
    skin::place_line(out, KW_DIR_U, column, P, Nu);
    return 0;
}

}  // namespace

extern "C" {

short N_fitsvp(Point **rows, long n, long *counts, short p, short q, double w,
               OppositeCurvePair uPair, OppositeCurvePair vPair, Surface *out,
               AllocationStack *boundaryStack, AllocationStack *stack) {
    LocalStack own;
    if (n < 0) return fail(KW_ERR_ARGUMENT, kName);
    for (long i = 0; i <= n; ++i)
        if (counts[i] < 0) return fail(KW_ERR_ARGUMENT, kName);
    if (p < 1 || q < 1) return fail(KW_ERR_DEGREE, kName);
    Curve **U = given_pair(uPair);
    Curve **V = given_pair(vPair);
    if (U) {
        if (check_pair(U, &p)) return 1;
        for (int e = 0; e < 2; ++e)
            if (U[e] && U[e]->p < p &&
                N_toocde(U[e], p - U[e]->p, U[e], boundaryStack, boundaryStack))
                return 1;
    }
    if (V && check_pair(V, &q)) return 1;
    KnotVector *KB = nullptr;
    if (U) {
        if (U[0] && U[1] && !U_arecco(U, 1) && N_toocco(U, 1, boundaryStack)) return 1;
        KB = U[0] ? U[0]->knt : U[1]->knt;
    }

    // Rows in v on one shared knot vector; given v-boundaries replace the
    // first and last row.
    Curve **R = gridfit::family_with_ends(n, V ? V[0] : nullptr, V ? V[1] : nullptr, own);
    if (!R) return 1;
    const long M = *std::max_element(counts, counts + n + 1);
    KnotVector *shared = initial_knots(rows, n, counts, M, q, own);
    if (!shared) return 1;
    for (long i = 0; i <= n; ++i) {
        if (V && ((i == 0 && V[0]) || (i == n && V[1]))) continue;
        if (N_fitcik(rows[i], counts[i], nullptr, nullptr, nullptr, 1, &shared, w, q, R[i], own,
                     own))
            return 1;
    }
    if (!U_arecco(R, n) && N_toocco(R, n, own)) return 1;
    const long Nv = R[0]->pol->n;
    KnotVector *KV = R[0]->knt;

    // Common parameters across the rows, from the row curves' control points.
    Point **G = S_getp2d(n, Nv, own);
    double *u = G ? S_getr1d(n, own) : nullptr;
    if (!u) return 1;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= Nv; ++j) A_euclid(R[i]->pol->Pw[j], &G[i][j]);
    if (N_fitspr(G, n, Nv, 1, 2, KW_DIR_U, u)) return 1;
    if (U && gridfit::map_parameters(u, n, KB->U[0], KB->U[KB->m], kName)) return 1;

    // The column curves' knots, and what they and the u-boundaries lack
    // against each other: X (the boundaries' knots) goes into every fitted
    // column, Y (the columns' knots) into the boundaries.
    KnotVector *KU = S_getknt(n + p + 1, own);
    ControlPolygon *polygon = KU ? S_getpol(n, own) : nullptr;
    if (!polygon) return 1;
    N_fitkni(u, n, p, KU);
    Curve column{polygon, p, KU};
    double *X = nullptr;
    double *Y = nullptr;
    long x = -1, y = -1;
    if (U) {
        X = interior_list(KB, p, own);
        Y = X ? interior_list(KU, p, own) : nullptr;
        if (!Y || N_asckim(KU, KB, p, X, &x, Y, &y)) return 1;
    }
    const long Nu = x >= 0 ? n + x + 1 : n;
    if (rec::prepare(out, rec::Dims2{Nu, Nv, p, R[0]->p, Nu + p + 1, KV->m}, kName, stack))
        return 1;
    ControlPoint *refined = S_getc1d(Nu, own);
    if (!refined) return 1;
    if (U) {
        if (U[0] && boundary_column(U[0], Y, y, out, 0, refined)) return 1;
        if (U[1] && boundary_column(U[1], Y, y, out, Nv, refined)) return 1;
    }

    RealMatrix A;
    M_inirma(&A);
    Point *data = S_getp1d(n, own);
    if (!data || N_fitrma(KU, p, u, n, KW_END_NONE, &A, own)) return 1;
    const long first = U && U[0] ? 1 : 0;
    const long last = U && U[1] ? Nv - 1 : Nv;
    for (long j = first; j <= last; ++j) {
        for (long i = 0; i <= n; ++i) data[i] = G[i][j];
        if (N_fitcim(data, n, 1, p == 1 ? 1 : 0, &A, polygon->Pw)) return 1;
        const ControlPoint *P = polygon->Pw;
        if (x >= 0) {
            if (N_toocrp(&column, X, x, refined)) return 1;
            P = refined;
        }
        skin::place_line(out, KW_DIR_U, j, P, Nu);
    }

    if (x >= 0) {
        KnotVector added{x, X};
        if (N_kntref(KU, p, &added, out->uknt)) return 1;
    } else {
        knotwork::detail::copy_knots(KU, out->uknt);
    }
    knotwork::detail::copy_knots(KV, out->vknt);
    return 0;
}

}  // extern "C"
