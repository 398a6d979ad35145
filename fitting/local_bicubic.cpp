// Local bicubic interpolation of a grid of points: every grid cell is one
// bicubic Bezier patch whose corners are the data, whose corner tangents
// are estimated from neighbouring data, and whose inner points follow from
// estimated twists; the patches form one tangent-continuous surface with
// double inner knots. No system is solved.
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::cross;
using knotwork::detail::difference;
using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::length;
using knotwork::detail::LocalStack;

const char *const kName = "N_FITSLB";
constexpr double kThird = 1.0 / 3.0;
constexpr double kNinth = 1.0 / 9.0;

Point plus(const Point &a, const Point &b) { return combine(1.0, a, 1.0, b); }
Point times(double s, const Point &a) { return combine(s, a, 0.0, a); }

// The differences of the lines of one direction, with two extrapolated (or
// wrapped) entries at each end: line l of the direction, entry k + 1 the
// step from point k-1 to point k (k = 1..last). at(l, k) reads the data
// and D(l, k) the difference array; the polyline lengths go to L[l] and
// the summed chords of step k to s[k + 1] (s cleared before).
template <class At, class Diff>
void line_differences(long last, long lines, bool closed, At at, Diff D, double *L, double *s) {
    for (long l = 0; l <= lines; ++l) {
        L[l] = 0.0;
        for (long k = 1; k <= last; ++k) {
            D(l, k + 1) = difference(at(l, k), at(l, k - 1));
            const double d = length(D(l, k + 1));
            s[k + 1] += d;
            L[l] += d;
        }
        if (closed) {
            D(l, 1) = D(l, last + 1);
            D(l, 0) = D(l, last);
            D(l, last + 2) = D(l, 2);
            D(l, last + 3) = D(l, 3);
        } else {
            D(l, 1) = combine(2.0, D(l, 2), -1.0, D(l, 3));
            D(l, 0) = combine(2.0, D(l, 1), -1.0, D(l, 2));
            D(l, last + 2) = combine(2.0, D(l, last + 1), -1.0, D(l, last));
            D(l, last + 3) = combine(2.0, D(l, last + 2), -1.0, D(l, last + 1));
        }
    }
}

// Turns the summed chords t[2..last+1] into parameters over the total S:
// t[1] = 0, t[last + 1] = 1, and the reflections t[0], t[last + 2]. 11
// when the direction has no length.
short chord_parameters(long last, double S, bool closed, double *t) {
    if (!(S > 0.0)) return fail(KW_ERR_NUMERIC, kName);
    t[1] = 0.0;
    for (long i = 2; i <= last; ++i) t[i] = t[i - 1] + t[i] / S;
    t[last + 1] = 1.0;
    if (closed) {
        // A closed direction continues over its seam: the step before the
        // first line is the last step, the step after the last the first.
        t[0] = t[last] - 1.0;
        t[last + 2] = 1.0 + t[2];
    } else {
        t[0] = -t[2];
        t[last + 2] = 2.0 - t[last];
    }
    return 0;
}

// Clamped cubic knots with the data parameters t[2..last] doubled.
void double_knots(long last, const double *t, KnotVector *K) {
    double *U = K->U;
    for (int k = 0; k < 4; ++k) {
        U[k] = 0.0;
        U[2 * last + 2 + k] = 1.0;
    }
    for (long i = 1; i < last; ++i) U[2 * i + 2] = U[2 * i + 3] = t[i + 1];
}

// The three-point weights at data index i of a direction with extended
// parameters t: a, b the steps before and after, ca = (1-w)/a, cb = w/b.
// 11 on a refused division.
struct Weights {
    double w, ca, cb;
};
short three_point(const double *t, long i, Weights &out) {
    const double a = t[i + 1] - t[i];
    const double b = t[i + 2] - t[i + 1];
    if (division_unsafe(a, a + b)) return fail(KW_ERR_NUMERIC, kName);
    const double w = a / (a + b);
    if (division_unsafe(1.0 - w, a) || division_unsafe(w, b)) return fail(KW_ERR_NUMERIC, kName);
    out = Weights{w, (1.0 - w) / a, w / b};
    return 0;
}

// The cross-product weighted tangent of the differences d0..d3 around a
// point (the two middle ones meet at it).
Point akima(const Point &d0, const Point &d1, const Point &d2, const Point &d3) {
    const double c1 = length(cross(d0, d1));
    const double c2 = length(cross(d2, d3));
    const double w = (c1 + c2 > LTOL) ? c1 / (c1 + c2) : 0.5;
    return combine(1.0 - w, d1, w, d2);
}

// Makes a tangent unit length. At an end (first or last of its line) a
// tangent that cannot be normalised is replaced by the end chord; inside,
// mode 2 keeps it as it is (the error state as before), mode 1 stops.
short normalise_tangent(Point &T, bool end, const Point &chord, short mode) {
    const ErrorState before = NERR;
    if (!G_vecnip(&T)) return 0;
    if (end) {
        T = chord;
        if (G_vecnip(&T)) return 1;
        NERR = before;
        return 0;
    }
    if (mode == 2) {
        NERR = before;
        return 0;
    }
    return 1;
}

// Output row (column) k of the B-spline net is this row (column) of the
// Bezier net: the rows 3l (0 < l < last) are left out.
long bezier_index(long k, long last) {
    if (k == 0) return 0;
    if (k == 2 * last + 1) return 3 * last;
    return 3 * ((k - 1) / 2) + 1 + (k - 1) % 2;
}

}  // namespace

short N_fitslb(Point **Q, long n, long m, short mode, Surface *out, AllocationStack *stack) {
    if (n < 2 || m < 2) return fail(KW_ERR_ARGUMENT, kName);
    LocalStack own;
    if (U_surchk(out, 2 * n + 1, 2 * m + 1, 3, 3, 2 * n + 5, 2 * m + 5, kName, stack)) return 1;
    double *pu = S_getr1d(n + 2, own);
    double *pv = pu ? S_getr1d(m + 2, own) : nullptr;
    double *Lc = pv ? S_getr1d(m, own) : nullptr;
    double *Lr = Lc ? S_getr1d(n, own) : nullptr;
    Point **DU = Lr ? S_getp2d(n + 3, m, own) : nullptr;
    Point **DV = DU ? S_getp2d(n, m + 3, own) : nullptr;
    Point **TU = DV ? S_getp2d(n + 2, m + 2, own) : nullptr;
    Point **TV = TU ? S_getp2d(n + 2, m + 2, own) : nullptr;
    Point **TW = TV ? S_getp2d(n, m, own) : nullptr;
    Point **B = TW ? S_getp2d(3 * n, 3 * m, own) : nullptr;
    if (!B) return 1;

    PointNet net;
    G_makntl(&net, n, m, Q);
    const bool closed_u = G_isntlc(&net, KW_DIR_U) != 0;
    const bool closed_v = G_isntlc(&net, KW_DIR_V) != 0;

    // Differences, line lengths and summed chords; the u lines are the
    // grid columns, the v lines the grid rows.
    for (long i = 0; i <= n + 2; ++i) pu[i] = 0.0;
    for (long j = 0; j <= m + 2; ++j) pv[j] = 0.0;
    line_differences(
        n, m, closed_u, [Q](long j, long i) -> const Point & { return Q[i][j]; },
        [DU](long j, long k) -> Point & { return DU[k][j]; }, Lc, pu);
    line_differences(
        m, n, closed_v, [Q](long i, long j) -> const Point & { return Q[i][j]; },
        [DV](long i, long k) -> Point & { return DV[i][k]; }, Lr, pv);
    double Su = 0.0;
    double Sv = 0.0;
    for (long j = 0; j <= m; ++j) Su += Lc[j];
    for (long i = 0; i <= n; ++i) Sv += Lr[i];
    if (chord_parameters(n, Su, closed_u, pu) || chord_parameters(m, Sv, closed_v, pv)) return 1;
    double_knots(n, pu, out->uknt);
    double_knots(m, pv, out->vknt);
    if (mode != 1 && mode != 2) return fail(KW_ERR_OPTION, kName);

    // Unit tangents at every grid point, stored at (i + 1, j + 1).
    for (long i = 0; i <= n; ++i) {
        Weights wu{};
        if (mode == 1 && three_point(pu, i, wu)) return 1;
        for (long j = 0; j <= m; ++j) {
            Point tu;
            Point tv;
            if (mode == 1) {
                Weights wv{};
                if (three_point(pv, j, wv)) return 1;
                tu = combine(wu.ca, DU[i + 1][j], wu.cb, DU[i + 2][j]);
                tv = combine(wv.ca, DV[i][j + 1], wv.cb, DV[i][j + 2]);
            } else {
                tu = akima(DU[i][j], DU[i + 1][j], DU[i + 2][j], DU[i + 3][j]);
                tv = akima(DV[i][j], DV[i][j + 1], DV[i][j + 2], DV[i][j + 3]);
            }
            const bool u_end = i == 0 || i == n;
            const bool v_end = j == 0 || j == m;
            if (normalise_tangent(tu, u_end, i == 0 ? DU[2][j] : DU[n + 1][j], mode)) return 1;
            if (normalise_tangent(tv, v_end, j == 0 ? DV[i][2] : DV[i][m + 1], mode)) return 1;
            TU[i + 1][j + 1] = tu;
            TV[i + 1][j + 1] = tv;
        }
    }

    // Boundary points of the patches: the corners and the points a third
    // of the parameter step along the tangents.
    for (long j = 0; j <= m; ++j) {
        for (long i = 0; i < n; ++i) {
            const double h = kThird * Lc[j] * (pu[i + 2] - pu[i + 1]);
            B[3 * i][3 * j] = Q[i][j];
            B[3 * i + 1][3 * j] = plus(Q[i][j], times(h, TU[i + 1][j + 1]));
            B[3 * i + 2][3 * j] = combine(1.0, Q[i + 1][j], -h, TU[i + 2][j + 1]);
        }
        B[3 * n][3 * j] = Q[n][j];
    }
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j < m; ++j) {
            const double k = kThird * Lr[i] * (pv[j + 2] - pv[j + 1]);
            B[3 * i][3 * j + 1] = plus(Q[i][j], times(k, TV[i + 1][j + 1]));
            B[3 * i][3 * j + 2] = combine(1.0, Q[i][j + 1], -k, TV[i + 1][j + 2]);
        }

    // Derivative estimates, then one step beyond the border: the wrapped
    // neighbours across the seam of a closed direction (so that the twists
    // on both sides of the seam agree and the seam stays tangent-
    // continuous), a linear extrapolation otherwise.
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            TU[i + 1][j + 1] = times(Lc[j], TU[i + 1][j + 1]);
            TV[i + 1][j + 1] = times(Lr[i], TV[i + 1][j + 1]);
        }
    for (long i = 1; i <= n + 1; ++i) {
        TU[i][0] = closed_v ? TU[i][m] : combine(2.0, TU[i][1], -1.0, TU[i][2]);
        TU[i][m + 2] = closed_v ? TU[i][2] : combine(2.0, TU[i][m + 1], -1.0, TU[i][m]);
    }
    for (long j = 1; j <= m + 1; ++j) {
        TV[0][j] = closed_u ? TV[n][j] : combine(2.0, TV[1][j], -1.0, TV[2][j]);
        TV[n + 2][j] = closed_u ? TV[2][j] : combine(2.0, TV[n + 1][j], -1.0, TV[n][j]);
    }

    // Twists: the weighted blend of the u change of the v derivatives and
    // the v change of the u derivatives.
    for (long i = 0; i <= n; ++i) {
        Weights wu{};
        if (three_point(pu, i, wu)) return 1;
        for (long j = 0; j <= m; ++j) {
            Weights wv{};
            if (three_point(pv, j, wv)) return 1;
            const Point Xu = combine(wu.ca, difference(TV[i + 1][j + 1], TV[i][j + 1]), wu.cb,
                                     difference(TV[i + 2][j + 1], TV[i + 1][j + 1]));
            const Point Xv = combine(wv.ca, difference(TU[i + 1][j + 1], TU[i + 1][j]), wv.cb,
                                     difference(TU[i + 1][j + 2], TU[i + 1][j + 1]));
            if (division_unsafe(wu.cb, wu.cb + wv.cb)) return fail(KW_ERR_NUMERIC, kName);
            const double r = wu.cb / (wu.cb + wv.cb);
            TW[i][j] = combine(1.0 - r, Xu, r, Xv);
        }
    }

    // Inner points of every patch from the twists at its corners.
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < m; ++j) {
            const double g = kNinth * (pu[i + 2] - pu[i + 1]) * (pv[j + 2] - pv[j + 1]);
            const long a = 3 * i;
            const long b = 3 * j;
            B[a + 1][b + 1] = plus(times(g, TW[i][j]),
                                   difference(plus(B[a + 1][b], B[a][b + 1]), B[a][b]));
            B[a + 2][b + 1] = plus(times(-g, TW[i + 1][j]),
                                   difference(plus(B[a + 2][b], B[a + 3][b + 1]), B[a + 3][b]));
            B[a + 1][b + 2] = plus(times(-g, TW[i][j + 1]),
                                   difference(plus(B[a][b + 2], B[a + 1][b + 3]), B[a][b + 3]));
            B[a + 2][b + 2] = plus(times(g, TW[i + 1][j + 1]),
                                   difference(plus(B[a + 3][b + 2], B[a + 2][b + 3]), B[a + 3][b + 3]));
        }

    // The B-spline net: the Bezier net without its inner rows and columns
    // of corner points (implied by the double knots).
    ControlPoint **P = out->net->Pw;
    for (long r = 0; r <= 2 * n + 1; ++r) {
        const Point *row = B[bezier_index(r, n)];
        for (long c = 0; c <= 2 * m + 1; ++c) A_poicpt(row[bezier_index(c, m)], &P[r][c]);
    }
    return 0;
}
