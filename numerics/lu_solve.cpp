// LU factorisation of square RealMatrix records, full or banded, without
// pivoting, and of full ones with scaled partial pivoting, and the forward
// and backward solves for reals, Points and ControlPoints.
#include <algorithm>
#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"
#include "numerics/matrix_views.h"

namespace {

using knotwork::detail::BandView;
using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::FixedBandView;
using knotwork::detail::FullView;
using knotwork::detail::is_absent_z;

// ---- value arithmetic shared by the sweeps --------------------------------
// The sweeps accumulate sums of coefficient times value with the in-place
// update and finish each row with a two-term combination; for doubles these
// are the plain operations, for Points and ControlPoints the arithmetic with
// its marker rules.
inline void update(double s, double q, double &p) { p += s * q; }
inline double combine(double a, double p, double b, double q) { return a * p + b * q; }
using knotwork::detail::combine;
using knotwork::detail::update;

template <class V>
V zero();
template <>
inline double zero<double>() { return 0.0; }
template <>
inline Point zero<Point>() { return ZERO; }
template <>
inline ControlPoint zero<ControlPoint>() { return CZERO; }

// ---- checks ----------------------------------------------------------------

// Not square (7), then a storage kind other than full (or banded, when
// allowed) or an unusable record (14): no rows, or a band that its rows
// cannot hold.
bool refuse_matrix(const RealMatrix *A, bool banded_allowed, const char *name) {
    if (!A) return fail(14, name);
    if (A->n != A->m) return fail(7, name);
    const bool banded = A->kind == KW_MATRIX_BANDED;
    if (A->kind != KW_MATRIX_FULL && !(banded_allowed && banded)) return fail(14, name);
    if (A->n < 0 || !A->rows || (banded && !knotwork::detail::band_width_usable(A->bw)))
        return fail(14, name);
    return false;
}

// An exchange array must name rows of the matrix.
bool refuse_exchanges(const RealMatrix *A, const long *perm, const char *name) {
    if (!perm) return fail(14, name);
    for (long i = 0; i <= A->n; ++i)
        if (perm[i] < 0 || perm[i] > A->n) return fail(7, name);
    return false;
}

// Runs body(view) with the view of A's storage kind; the narrow bands of
// the fits (half widths 1 to 4) get views whose width is a constant.
template <class Body>
auto with_view(RealMatrix *A, Body body) {
    if (A->kind == KW_MATRIX_BANDED) {
        switch (A->bw / 2) {
        case 1: return body(FixedBandView<1>{A->rows});
        case 2: return body(FixedBandView<2>{A->rows});
        case 3: return body(FixedBandView<3>{A->rows});
        case 4: return body(FixedBandView<4>{A->rows});
        default: return body(BandView{A->rows, A->bw / 2});
        }
    }
    return body(FullView{A->rows, A->n});
}

// A row k whose band lies inside the matrix on both sides (h <= k <= n - h):
// there the loops over the band need no clipping, and with a constant h
// their bounds are constants.
template <class View>
bool inner_row(const View &A, long k, long n) {
    return k >= A.h && k <= n - A.h;
}

// ---- unpivoted factorisation -------------------------------------------------

// Row k of U, then column k of L, of the Doolittle order. Inner: the row
// lies inside the band on both sides, so the bounds need no clipping.
template <bool Inner, class View>
bool doolittle_step(const View &A, long n, long k) {
    const long h = A.h;
    const long last = Inner ? k + h : std::min(n, k + h);
#pragma GCC unroll 9
    for (long j = k; j <= last; ++j) {
        double v = A(k, j);
        for (long s = Inner ? j - h : std::max(0L, j - h); s < k; ++s) v -= A(k, s) * A(s, j);
        A(k, j) = v;
    }
    const double pivot = A(k, k);
    if (!(std::fabs(pivot) >= LUDT)) return false;
#pragma GCC unroll 9
    for (long i = k + 1; i <= last; ++i) {
        double v = A(i, k);
        for (long s = Inner ? i - h : std::max(0L, i - h); s < k; ++s) v -= A(i, s) * A(s, k);
        A(i, k) = v / pivot;
    }
    return true;
}

// Row-wise Doolittle order in place: row k of U, then column k of L. Every
// pivot is tested, the last one and those of a band of width 1 included, so
// that a singular matrix is reported rather than solved.
template <class View>
bool doolittle(View A, long n) {
    for (long k = 0; k <= n; ++k) {
        const bool ok = inner_row(A, k, n) ? doolittle_step<true>(A, n, k)
                                           : doolittle_step<false>(A, n, k);
        if (!ok) return false;
    }
    return true;
}

// ---- unpivoted solves ----------------------------------------------------------

// The values of a sweep: an array of V, get(i) and set(i, v).
template <class V>
struct Values {
    V *a;
    V get(long i) const { return a[i]; }
    void set(long i, const V &v) const { a[i] = v; }
};

// Points held in the first three values of ControlPoints (the solutions of
// a Points solve, before their markers are set).
struct PointsInControlPoints {
    ControlPoint *a;
    Point get(long i) const { return Point{a[i].wx, a[i].wy, a[i].wz}; }
    void set(long i, const Point &P) const { a[i] = ControlPoint{P.x, P.y, P.z, KW_ABSENT_W}; }
};

// Forward sweep with the unit lower factor: y[i] = rhs(i) - sum L[i][s] y[s].
template <class V, class View, class Rhs, class Y>
void forward(View A, long n, Rhs rhs, const Y &y) {
    const long h = A.h;
    for (long i = 0; i <= n; ++i) {
        V acc = zero<V>();
        if (inner_row(A, i, n)) {
#pragma GCC unroll 9
            for (long s = i - h; s < i; ++s) update(A(i, s), y.get(s), acc);
        } else {
            for (long s = std::max(0L, i - h); s < i; ++s) update(A(i, s), y.get(s), acc);
        }
        y.set(i, combine(1.0, rhs(i), -1.0, acc));
    }
}

// Backward sweep with the upper factor: for i = n down to 0 the sum of
// U[i][s] x[s] is formed and finish(i, sum, pivot) writes x[i], or refuses
// (false) and the sweep stops.
template <class V, class View, class X, class Finish>
bool backward(View A, long n, const X &x, Finish finish) {
    const long h = A.h;
    for (long i = n; i >= 0; --i) {
        V acc = zero<V>();
        if (inner_row(A, i, n)) {
#pragma GCC unroll 9
            for (long s = i + 1; s <= i + h; ++s) update(A(i, s), x.get(s), acc);
        } else {
            const long last = std::min(n, i + h);
            for (long s = i + 1; s <= last; ++s) update(A(i, s), x.get(s), acc);
        }
        if (!finish(i, acc, A(i, i))) return false;
    }
    return true;
}

// Solve for Points or ControlPoints in place in x: the forward sweep
// leaves y[i] in x[i], and the backward one reads it there before it
// writes x[i] = r y[i] - r sum, r = 1 / pivot, when the guard accepts the
// reciprocal.
template <class V, class View, class Rhs, class X>
bool solve_points(View A, long n, Rhs rhs, const X &x) {
    forward<V>(A, n, rhs, x);
    return backward<V>(A, n, x, [&](long i, const V &acc, double pivot) {
        if (division_unsafe(1.0, pivot)) return false;
        const double r = 1.0 / pivot;
        x.set(i, combine(r, x.get(i), -r, acc));
        return true;
    });
}

// 2-D data have no z to solve: the marker would be treated as a coordinate.
// True when every Point carries the marker; a marker among 3-D points
// counts as 0.
bool all_flat(const Point *P, long n) {
    for (long i = 0; i <= n; ++i)
        if (!is_absent_z(P[i].z)) return false;
    return true;
}

inline Point flat_as_zero(Point P) {
    if (is_absent_z(P.z)) P.z = 0.0;
    return P;
}

// ---- pivoted solve -------------------------------------------------------------

// Solves in place over b with the factors and exchanges of M_ludpiv; false
// when the guard refuses a division. Leading zero entries of the exchanged
// right side are skipped in the elimination; any other entry, however
// small, takes part in it.
bool pivoted_solve(double *const *a, long n, const long *perm, double *b) {
    long first = -1;
    for (long i = 0; i <= n; ++i) {
        const long p = perm[i];
        double s = b[p];
        b[p] = b[i];
        if (first >= 0) {
            for (long k = first; k < i; ++k) s -= a[i][k] * b[k];
        } else if (s != 0.0) {
            first = i;
        }
        b[i] = s;
    }
    for (long i = n; i >= 0; --i) {
        double s = b[i];
        for (long k = i + 1; k <= n; ++k) s -= a[i][k] * b[k];
        if (division_unsafe(s, a[i][i])) return false;
        b[i] = s / a[i][i];
    }
    return true;
}

}  // namespace

extern "C" {

short M_ludcmp(RealMatrix *A) {
    if (refuse_matrix(A, true, "M_LUDCMP")) return 1;
    const bool ok = with_view(A, [A](auto view) { return doolittle(view, A->n); });
    return ok ? 0 : fail(11, "M_LUDCMP");
}

short M_rafoba(RealMatrix *A, double *b, double *x) {
    if (refuse_matrix(A, true, "M_RAFOBA")) return 1;
    knotwork::detail::LocalStack stack;
    const long n = A->n;
    double *y = S_getr1d(n, stack);
    if (!y) return 1;
    const bool ok = with_view(A, [&](auto view) {
        forward<double>(view, n, [b](long i) { return b[i]; }, Values<double>{y});
        return backward<double>(view, n, Values<double>{x}, [&](long i, double acc, double pivot) {
            const double t = y[i] - acc;
            if (division_unsafe(t, pivot)) return false;
            x[i] = t / pivot;
            return true;
        });
    });
    return ok ? 0 : fail(11, "M_RAFOBA");
}

short M_forbac(RealMatrix *A, void *data, short kind, ControlPoint *x, AllocationStack *) {
    if (refuse_matrix(A, true, "M_FORBAC")) return 1;
    if (kind != KW_DATA_POINTS && kind != KW_DATA_CONTROL_POINTS) return fail(13, "M_FORBAC");
    const long n = A->n;
    // Both sweeps run in place in x: the forward one leaves y[i] in x[i],
    // the backward one reads y[i] there before it writes the solution.
    if (kind == KW_DATA_CONTROL_POINTS) {
        const ControlPoint *Q = static_cast<const ControlPoint *>(data);
        const bool ok = with_view(A, [&](auto view) {
            return solve_points<ControlPoint>(view, n, [Q](long i) { return Q[i]; },
                                              Values<ControlPoint>{x});
        });
        return ok ? 0 : fail(11, "M_FORBAC");
    }
    const Point *P = static_cast<const Point *>(data);
    const bool flat = all_flat(P, n);
    const bool ok = with_view(A, [&](auto view) {
        return solve_points<Point>(view, n, [P](long i) { return flat_as_zero(P[i]); },
                                   PointsInControlPoints{x});
    });
    if (!ok) return fail(11, "M_FORBAC");
    // The z of a 2-D right side is solved as 0 and then marked absent.
    if (flat)
        for (long i = 0; i <= n; ++i) x[i].wz = KW_ABSENT_Z;
    return 0;
}

short M_ludpiv(RealMatrix *A, long *perm) {
    if (refuse_matrix(A, false, "M_LUDPIV")) return 1;
    if (!perm) return fail(14, "M_LUDPIV");
    knotwork::detail::LocalStack stack;
    const long n = A->n;
    double **a = A->rows;
    double *scale = S_getr1d(n, stack);
    if (!scale) return 1;
    for (long i = 0; i <= n; ++i) {
        double g = 0.0;
        for (long j = 0; j <= n; ++j) g = std::max(g, std::fabs(a[i][j]));
        if (!(g >= LUDT)) return fail(11, "M_LUDPIV");
        scale[i] = 1.0 / g;
    }
    for (long j = 0; j <= n; ++j) {
        for (long i = 0; i < j; ++i) {
            double v = a[i][j];
            for (long k = 0; k < i; ++k) v -= a[i][k] * a[k][j];
            a[i][j] = v;
        }
        double best = 0.0;
        long p = j;
        for (long i = j; i <= n; ++i) {
            double v = a[i][j];
            for (long k = 0; k < j; ++k) v -= a[i][k] * a[k][j];
            a[i][j] = v;
            const double d = scale[i] * std::fabs(v);
            if (d >= best) {
                best = d;
                p = i;
            }
        }
        if (p != j) {
            for (long k = 0; k <= n; ++k) M_reswap(&a[p][k], &a[j][k]);
            scale[p] = scale[j];
        }
        perm[j] = p;
        if (!(std::fabs(a[j][j]) >= LUDT)) return fail(11, "M_LUDPIV");
        if (j < n) {
            const double r = 1.0 / a[j][j];
            for (long i = j + 1; i <= n; ++i) a[i][j] *= r;
        }
    }
    return 0;
}

short M_rafbpv(RealMatrix *A, long *perm, double *b) {
    if (refuse_matrix(A, false, "M_RAFBPV") || refuse_exchanges(A, perm, "M_RAFBPV")) return 1;
    return pivoted_solve(A->rows, A->n, perm, b) ? 0 : fail(11, "M_RAFBPV");
}

short M_pofbpv(RealMatrix *A, long *perm, Point *data, ControlPoint *x) {
    if (refuse_matrix(A, false, "M_POFBPV") || refuse_exchanges(A, perm, "M_POFBPV")) return 1;
    knotwork::detail::LocalStack stack;
    const long n = A->n;
    const long rows = n + 1;
    // Three columns of n+1 coordinates, one after the other.
    double *columns = S_getr1d(3 * rows - 1, stack);
    if (!columns) return 1;
    const bool flat = all_flat(data, n);
    for (long i = 0; i <= n; ++i) {
        const Point P = flat_as_zero(data[i]);
        columns[i] = P.x;
        columns[rows + i] = P.y;
        columns[2 * rows + i] = P.z;
    }
    const int solved = flat ? 2 : 3;
    for (int c = 0; c < solved; ++c)
        if (!pivoted_solve(A->rows, n, perm, columns + c * rows)) return fail(11, "M_POFBPV");
    for (long i = 0; i <= n; ++i)
        x[i] = ControlPoint{columns[i], columns[rows + i], flat ? KW_ABSENT_Z : columns[2 * rows + i],
                            KW_ABSENT_W};
    return 0;
}

}  // extern "C"
