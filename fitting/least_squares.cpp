// Least-squares approximation by a curve whose end control points hold
// the end data (and, with end derivatives, the next ones hold the
// derivatives), the inner ones solving the banded normal equations; and
// the closed-sequence fits built on it, with seam derivatives given or
// estimated from an auxiliary fit across the seam.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::BandView;
using knotwork::detail::BasisWalker;
using knotwork::detail::copy_knots;
using knotwork::detail::degree_unusable;
using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::get_items;
using knotwork::detail::LocalStack;
using knotwork::detail::update;

// Item arithmetic of the two data kinds: the control points of the curve
// seen as items, items stored as control points, and the zero item.
inline Point as_item(const ControlPoint &P, const Point *) { return knotwork::detail::euclid(P); }
inline ControlPoint as_item(const ControlPoint &P, const ControlPoint *) { return P; }
inline void store(const Point &Q, ControlPoint *P) { A_poicpt(Q, P); }
inline void store(const ControlPoint &Q, ControlPoint *P) { A_initcp(Q, P); }
inline Point zero_item(const Point *) { return ZERO; }
inline ControlPoint zero_item(const ControlPoint *) { return CZERO; }

// The inner least-squares problem: control points ks+1 .. n-ke-1 (nf of
// them, inner index c for control point ks+1+c) fitted to the data
// u[1..r-1], the others fixed.
struct InnerFit {
    KnotVector *knots;
    const double *u;
    long r, n, ks, ke;
    short p;
    double **T = nullptr;  // row e: basis values of functions col[e]..col[e]+p at u[e+1]
    long *col = nullptr;
    RealMatrix A{};
    long nf() const { return n - ks - ke - 1; }
    long first_inner() const { return ks + 1; }
    long last_inner() const { return n - ke - 1; }
};

// The caller's inner parameters must not decrease, so that their spans do
// not (the normal equations are assembled row by row).
bool inner_parameters_decrease(const double *u, long r) {
    for (long k = 2; k <= r - 1; ++k)
        if (!(u[k] >= u[k - 1])) return true;
    return false;
}

// The basis table, the banded normal matrix N^T N of the inner control
// points (half band p, entries summed over the data in increasing order)
// and its factors. Error 14 under name when no inner parameter reaches
// the last inner control point, and for the plain fit (plain) also when
// the first inner parameter lies at or beyond U[p+2], past control point 1.
short factor_normal_equations(InnerFit &f, bool plain, const char *name, AllocationStack *own) {
    const long last_row = f.r - 2;
    const short p = f.p;
    f.T = S_getr2d(last_row, p, own);
    f.col = f.T ? S_geti1d(last_row, own) : nullptr;
    if (!f.col) return 1;
    const long m = f.nf() - 1;
    if (M_getrma(&f.A, m, m, KW_MATRIX_BANDED, 2 * p + 1, own)) return 1;
    for (long i = 0; i <= m; ++i) std::fill(f.A.rows[i], f.A.rows[i] + 2 * p + 1, 0.0);
    const BandView B{f.A.rows, p};
    const long lo = f.first_inner();
    const long hi = f.last_inner();
    BasisWalker walk(f.knots, p);
    long greatest = p;
    for (long e = 0; e <= last_row; ++e) {
        long s = 0;
        if (walk.row(f.u[e + 1], f.T[e], &s)) return 1;
        if (plain && e == 0 && s >= p + 2) return fail(KW_ERR_ARGUMENT, name);
        f.col[e] = s - p;
        greatest = std::max(greatest, s);
        const double *t = f.T[e];  // t[j - s + p]: function j
        const long a = std::max(lo, s - p);
        const long b = std::min(hi, s);
        for (long i = a; i <= b; ++i)
            for (long j = a; j <= b; ++j) B(i - lo, j - lo) += t[i - f.col[e]] * t[j - f.col[e]];
    }
    if (greatest < hi) return fail(KW_ERR_ARGUMENT, name);
    return M_ludcmp(&f.A);
}

// Residuals Q[k] - (the fixed control points' part of C(u[k])), the
// right-hand side N^T R of the inner control points, and the solve into
// P[ks+1 .. n-ke-1].
template <class T>
short solve_normal_equations(InnerFit &f, const T *Q, short type, ControlPoint *P,
                             AllocationStack *own) {
    const long lo = f.first_inner();
    const long hi = f.last_inner();
    T *rhs = get_items(f.nf() - 1, own, Q);
    if (!rhs) return 1;
    for (long c = 0; c <= f.nf() - 1; ++c) rhs[c] = zero_item(Q);
    for (long e = 0; e <= f.r - 2; ++e) {
        const long first = f.col[e];
        const double *t = f.T[e];  // t[j - first]: function j
        T R = Q[e + 1];
        for (long j = first; j <= first + f.p; ++j)
            if (j < lo || j > hi) update(-t[j - first], as_item(P[j], Q), R);
        for (long i = std::max(lo, first); i <= std::min(hi, first + f.p); ++i)
            update(t[i - first], R, rhs[i - lo]);
    }
    return M_forbac(&f.A, rhs, type, P + lo, own);
}

// The control points held by the end derivatives: P[1..ks] from Ds at the
// first knot U[p], P[n-1..n-ke] from De at the last knot U[m-p], each by
// the triangular rows of the basis derivatives there (the i-th derivative
// involves control points 0..i, or n-i..n). A pivot whose reciprocal the
// guard refuses: 11 under name.
template <class T>
short hold_derivatives(KnotVector *knots, short p, long n, const T *Ds, long ks, const T *De,
                       long ke, ControlPoint *P, const char *name, AllocationStack *own) {
    if (ks == 0 && ke == 0) return 0;
    double **D = S_getr2d(std::max(ks, ke), p, own);
    if (!D) return 1;
    long span = 0;
    const T *kind = Ds ? Ds : De;
    auto solve_row = [&](const T &given, const T &sum, double pivot, ControlPoint *out) {
        if (division_unsafe(1.0, pivot)) return false;
        const double r = 1.0 / pivot;
        store(knotwork::detail::combine(r, given, -r, sum), out);
        return true;
    };
    if (ks > 0) {
        if (N_kntadb(knots, p, knots->U[p], KW_SIDE_RIGHT, ks, D, &span)) return 1;
        for (long i = 1; i <= ks; ++i) {
            T S = zero_item(kind);
            for (long j = 0; j <= i - 1; ++j) update(D[i][j], as_item(P[j], kind), S);
            if (!solve_row(Ds[i], S, D[i][i], &P[i])) return fail(KW_ERR_NUMERIC, name);
        }
    }
    if (ke > 0) {
        if (N_kntadb(knots, p, knots->U[knots->m - p], KW_SIDE_RIGHT, ke, D, &span)) return 1;
        for (long i = 1; i <= ke; ++i) {
            T S = zero_item(kind);
            for (long j = 0; j <= i - 1; ++j)
                update(D[i][p - i + 1 + j], as_item(P[n - i + 1 + j], kind), S);
            if (!solve_row(De[i], S, D[i][p - i], &P[n - i])) return fail(KW_ERR_NUMERIC, name);
        }
    }
    return 0;
}

// The end-derivative fit once the result holds its knots: end points,
// held derivatives, then the inner least squares (none when every control
// point is held).
template <class T>
short fit_with_derivatives(const T *Q, long r, short type, const T *Ds, long ks, const T *De,
                           long ke, const double *u, long n, short p, Curve *C, const char *name,
                           AllocationStack *own) {
    ControlPoint *P = C->pol->Pw;
    store(Q[0], &P[0]);
    store(Q[r], &P[n]);
    if (hold_derivatives(C->knt, p, n, Ds, ks, De, ke, P, name, own)) return 1;
    if (n == ks + ke + 1) return 0;
    InnerFit f{C->knt, u, r, n, ks, ke, p};
    if (factor_normal_equations(f, false, name, own)) return 1;
    return solve_normal_equations(f, Q, type, P, own);
}

// Size tests of the end-derivative fits (error 14 under name), then the
// degree (3).
short refuse_derivative_sizes(long r, long n, short p, long ks, long ke, const char *name) {
    if (p > n) return fail(KW_ERR_ARGUMENT, name);
    if (ks >= p || ke >= p) return fail(KW_ERR_ARGUMENT, name);
    if (ks < 0 || ke < 0) return fail(KW_ERR_ARGUMENT, name);
    if (r < n || ks + ke >= n) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    return 0;
}

// Size tests of the plain fits: n >= 2, p <= n, r >= n (14), then the degree.
short refuse_plain_sizes(long r, long n, short p, const char *name) {
    if (n < 2 || p > n || r < n) return fail(KW_ERR_ARGUMENT, name);
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, name);
    return 0;
}

}  // namespace

short N_fitgca(Point *Q, long r, long n, short p, short method, Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITGCA";
    if (refuse_plain_sizes(r, n, p, name)) return 1;
    LocalStack own;
    if (U_curchk(C, n, p, n + p + 1, name, stack)) return 1;
    ControlPoint *P = C->pol->Pw;
    A_poicpt(Q[0], &P[0]);
    A_poicpt(Q[r], &P[n]);
    double *u = S_getr1d(r, own);
    if (!u) return 1;
    if (N_fitcpa(Q, r, KW_DATA_POINTS, method, u)) return 1;
    if (N_fitkna(u, r, n, p, C->knt)) return 1;
    InnerFit f{C->knt, u, r, n, 0, 0, p};
    if (factor_normal_equations(f, true, name, own)) return 1;
    return solve_normal_equations(f, Q, KW_DATA_POINTS, P, own);
}

short N_fitcau(void *Q, long r, short type, double *u, KnotVector *knots, long n, short p, Curve *C,
               AllocationStack *stack) {
    static const char *const name = "N_FITCAU";
    if (knots->m != n + p + 1) return fail(KW_ERR_ARGUMENT, name);
    if (refuse_plain_sizes(r, n, p, name)) return 1;
    if (inner_parameters_decrease(u, r)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    if (U_curchk(C, n, p, n + p + 1, name, stack)) return 1;
    copy_knots(knots, C->knt);
    InnerFit f{C->knt, u, r, n, 0, 0, p};
    if (factor_normal_equations(f, true, name, own)) return 1;
    ControlPoint *P = C->pol->Pw;
    if (type == KW_DATA_CONTROL_POINTS) {
        const ControlPoint *R = static_cast<const ControlPoint *>(Q);
        A_initcp(R[0], &P[0]);
        A_initcp(R[r], &P[n]);
        return solve_normal_equations(f, R, type, P, own);
    }
    if (type == KW_DATA_POINTS) {
        const Point *R = static_cast<const Point *>(Q);
        A_poicpt(R[0], &P[0]);
        A_poicpt(R[r], &P[n]);
        return solve_normal_equations(f, R, type, P, own);
    }
    return fail(KW_ERR_OPTION, name);
}

short N_fitghu(void *Q, long r, short type, void *Ds, long ks, void *De, long ke, double *u,
               KnotVector *knots, long n, short p, Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITGHU";
    if (knots->m != n + p + 1) return fail(KW_ERR_ARGUMENT, name);
    if (refuse_derivative_sizes(r, n, p, ks, ke, name)) return 1;
    if (inner_parameters_decrease(u, r)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    if (U_curchk(C, n, p, n + p + 1, name, stack)) return 1;
    copy_knots(knots, C->knt);
    if (type == KW_DATA_POINTS)
        return fit_with_derivatives(static_cast<const Point *>(Q), r, type,
                                    static_cast<const Point *>(Ds), ks,
                                    static_cast<const Point *>(De), ke, u, n, p, C, name, own);
    if (type == KW_DATA_CONTROL_POINTS)
        return fit_with_derivatives(
            static_cast<const ControlPoint *>(Q), r, type, static_cast<const ControlPoint *>(Ds),
            ks, static_cast<const ControlPoint *>(De), ke, u, n, p, C, name, own);
    return fail(KW_ERR_OPTION, name);
}

short N_fitgah(Point *Q, long r, Point *Ds, long ks, Point *De, long ke, long n, short p,
               short method, Curve *C, AllocationStack *stack) {
    static const char *const name = "N_FITGAH";
    if (refuse_derivative_sizes(r, n, p, ks, ke, name)) return 1;
    LocalStack own;
    if (U_curchk(C, n, p, n + p + 1, name, stack)) return 1;
    double *u = S_getr1d(r, own);
    if (!u) return 1;
    if (N_fitcpa(Q, r, KW_DATA_POINTS, method, u)) return 1;
    if (N_fitkah(u, r, n, p, ks, ke, C->knt)) return 1;
    if (fit_with_derivatives<Point>(Q, r, KW_DATA_POINTS, Ds, ks, De, ke, u, n, p, C, name, own)) {
        // The solve's refused reciprocal is reported as this routine's.
        if (NERR.code == KW_ERR_NUMERIC && NERR.name && std::string_view(NERR.name) == "M_FORBAC")
            fail(KW_ERR_NUMERIC, name);
        return 1;
    }
    return 0;
}

namespace {

using knotwork::detail::scaled;

// The auxiliary fit across the seam of a closed sequence Q[0..r] (Q[r]
// repeating Q[0]): it starts at Q[B], runs through Q[r] (its index j0, the
// seam) and on through Q[1..M], with na + 1 control points for its L + 1
// data, the ratio of data to control points of the full fit.
struct SeamWindow {
    long B, M, L, na, j0;
};

SeamWindow seam_window(long r, long n, short p) {
    const long h = r / 2;
    const double t = static_cast<double>(r + 1) / static_cast<double>(n + 1);
    const long w = static_cast<long>((p + 1) * t + 0.5);
    SeamWindow s;
    s.B = std::max(h, r - w);
    s.M = std::min(h, w);
    s.L = r - s.B + s.M;
    s.na = static_cast<long>(static_cast<double>(s.L) / static_cast<double>(r) * n + 0.5);
    s.j0 = r - s.B;
    return s;
}

inline short derivatives_at(Curve *C, double u, long k, Point *D) {
    return N_curder(C, u, KW_SIDE_RIGHT, k, D);
}
inline short derivatives_at(Curve *C, double u, long k, ControlPoint *D) {
    return N_currdr(C, u, KW_SIDE_RIGHT, k, D);
}

// Scratch of the auxiliary fit, allocated before the data are looked at.
struct SeamScratch {
    double *u2 = nullptr;
    double *v = nullptr;
    KnotVector *knots = nullptr;
    short get(const SeamWindow &s, long r, short p, AllocationStack *own) {
        u2 = S_getr1d(s.L, own);
        v = u2 ? S_getr1d(r, own) : nullptr;
        knots = v ? S_getknt(s.na + p + 1, own) : nullptr;
        return knots ? 0 : 1;
    }
};

// Dt[1..k] = the derivatives at the seam of the least-squares curve
// through the re-ordered sequence, on parameter steps of the whole
// sequence's parameters (method `method`).
template <class T>
short estimate_seam(const T *Q, long r, short type, short method, short p, long k,
                    const SeamWindow &s, SeamScratch &w, T *Dt, AllocationStack *own) {
    T *Q2 = get_items(s.L, own, Q);
    if (!Q2) return 1;
    if (N_fitcpa(const_cast<T *>(Q), r, type, method, w.v)) return 1;
    Q2[0] = Q[s.B];
    w.u2[0] = 0.0;
    for (long i = 1; i <= s.L; ++i) {
        const long src = s.B + i <= r ? s.B + i : s.B + i - r;
        Q2[i] = Q[src];
        w.u2[i] = w.u2[i - 1] + (w.v[src] - w.v[src - 1]);
    }
    if (N_fitkna(w.u2, s.L, s.na, p, w.knots)) return 1;
    Curve aux;
    U_inicur(&aux);
    if (N_fitcau(Q2, s.L, type, w.u2, w.knots, s.na, p, &aux, own)) return 1;
    return derivatives_at(&aux, w.u2[s.j0], k, Dt);
}

// The closed fit: the seam derivatives (given, or estimated and scaled
// from the auxiliary parameters' unit range to the final fit's range
// `range`), then the final end-derivative fit with them at both ends.
template <class T, class Final>
short closed_fit(const T *Q, long r, short type, const T *D, long k, short method, short p,
                 double range, SeamScratch *w, const SeamWindow &s, Final final_fit,
                 AllocationStack *own) {
    const long count = std::max(k, 0L);
    T *start = get_items(count, own, Q);
    T *end = start ? get_items(count, own, Q) : nullptr;
    if (!end) return 1;
    if (D) {
        for (long i = 1; i <= k; ++i) start[i] = end[i] = D[i];
    } else {
        T *Dt = get_items(count, own, Q);
        if (!Dt) return 1;
        if (estimate_seam(Q, r, type, method, p, k, s, *w, Dt, own)) return 1;
        double f = 1.0;
        for (long i = 1; i <= k; ++i) {
            f /= range;
            start[i] = end[i] = scaled(f, Dt[i]);
        }
    }
    return final_fit(start, end);
}

}  // namespace

short N_fitgac(Point *Q, long r, Point *D, long k, long n, short p, short method, Curve *C,
               AllocationStack *stack) {
    static const char *const final_name = "N_FITGAH";
    SeamWindow s{};
    SeamScratch w;
    LocalStack own;
    if (!D) {
        // The auxiliary sizes need the final fit's sizes first.
        if (refuse_derivative_sizes(r, n, p, k, k, final_name)) return 1;
        if (n < 1 || r < 1) return fail(KW_ERR_ARGUMENT, final_name);
        s = seam_window(r, n, p);
        if (w.get(s, r, p, own)) return 1;
    }
    return closed_fit<Point>(
        Q, r, KW_DATA_POINTS, D, k, method, p, 1.0, &w, s,
        [&](Point *start, Point *end) {
            return N_fitgah(Q, r, start, k, end, k, n, p, method, C, stack);
        },
        own);
}

short N_fitgcu(void *Q, long r, short type, void *D, long k, double *u, KnotVector *knots, long n,
               short p, Curve *C, AllocationStack *stack) {
    static const char *const final_name = "N_FITGHU";
    static const char *const name = "N_FITGCU";
    SeamWindow s{};
    SeamScratch w;
    LocalStack own;
    double range = 1.0;
    if (!D) {
        if (knots->m != n + p + 1) return fail(KW_ERR_ARGUMENT, final_name);
        if (refuse_derivative_sizes(r, n, p, k, k, final_name)) return 1;
        if (n < 1 || r < 1) return fail(KW_ERR_ARGUMENT, final_name);
        range = u[r] - u[0];
        if (!(range > 0.0)) return fail(KW_ERR_ARGUMENT, name);
        s = seam_window(r, n, p);
        if (w.get(s, r, p, own)) return 1;
    }
    auto final_fit = [&](void *start, void *end) {
        return N_fitghu(Q, r, type, start, k, end, k, u, knots, n, p, C, stack);
    };
    if (type == KW_DATA_POINTS)
        return closed_fit<Point>(static_cast<const Point *>(Q), r, type,
                                 static_cast<const Point *>(D), k, KW_PARAM_CHORD, p, range, &w, s,
                                 final_fit, own);
    if (type == KW_DATA_CONTROL_POINTS)
        return closed_fit<ControlPoint>(static_cast<const ControlPoint *>(Q), r, type,
                                        static_cast<const ControlPoint *>(D), k, KW_PARAM_CHORD, p,
                                        range, &w, s, final_fit, own);
    return fail(KW_ERR_OPTION, name);
}
