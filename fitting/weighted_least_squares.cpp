// Weighted least squares with held data: each point or first-derivative
// datum is a row of basis values (or derivatives); rows of positive weight
// are fitted through A = N^T W N, the others held exactly by Lagrange
// multipliers, P = X0 - A^-1 M^T (M A^-1 M^T)^-1 (M X0 - T). The closed
// variant adds rows that make the value and the derivatives 1..p-1 agree
// at the first and last parameter.
#include <algorithm>
#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::copy_knots;
using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::get_items;
using knotwork::detail::LocalStack;
using knotwork::detail::scaled;
using knotwork::detail::update;

inline Point zero_of(const Point *) { return ZERO; }
inline ControlPoint zero_of(const ControlPoint *) { return CZERO; }
inline void matrix_times(RealMatrix *A, Point *in, Point *out) { M_rmapoi(A, in, out); }
inline void matrix_times(RealMatrix *A, ControlPoint *in, ControlPoint *out) {
    M_rmacpt(A, in, out);
}
inline void store(const Point &P, ControlPoint *out) { A_poicpt(P, out); }
inline void store(const ControlPoint &P, ControlPoint *out) { A_initcp(P, out); }

// The weighted fit: data Q[0..r] with weights wq, first derivatives D[k]
// at data items I[k] (k = 0..s) with weights wd, parameters u, on the
// result's knots, n+1 control points of degree p; `closed` adds the p
// closure rows.
struct WeightedFit {
    const void *Q;
    const double *wq;
    long r;
    const void *D;
    const double *wd;
    const long *I;
    long s;
    const double *u;
    long n;
    short p;
    bool closed;
    const char *name;

    long F = 0, H = 0;         // fitted and held data rows
    double *weight = nullptr;  // per fitted row
    double **basis = nullptr;  // per fitted row: p+1 values
    long *col = nullptr;       // per fitted row: first column
    long *fsource = nullptr;   // per fitted row: data index i, or -(k+1) for derivative k
    long *hsource = nullptr;   // per held row, the same
    RealMatrix A{}, M{};

    void count() {
        F = 0;
        for (long i = 0; i <= r; ++i)
            if (wq[i] > 0) ++F;
        for (long k = 0; k <= s; ++k)
            if (wd[k] > 0) ++F;
        H = (r + 1) + (s + 1) - F;
    }
    long constraints() const { return H + (closed ? p : 0); }
};

// The caller's parameters must not decrease and the derivative indices
// must increase strictly within 0..r, so that the rows come in span order
// and each counted row is filled.
bool refuse_order(const double *u, long r, const long *I, long s, bool check_u) {
    if (check_u)
        for (long i = 1; i <= r; ++i)
            if (!(u[i] >= u[i - 1])) return true;
    for (long k = 0; k <= s; ++k) {
        if (I[k] < 0 || I[k] > r) return true;
        if (k > 0 && I[k] <= I[k - 1]) return true;
    }
    return false;
}

// The squared length of constraint row h.
double row_norm2(const WeightedFit &f, long h) {
    double q = 0.0;
    for (long j = 0; j <= f.n; ++j) q += f.M.rows[h][j] * f.M.rows[h][j];
    return q;
}

// A = N^T W N over the fitted rows, in row order; a positive rho adds
// rho times the outer product of every constraint row scaled to unit
// length. On the constraint set that term is constant, so the constrained
// minimum stays the same, while the directions the data barely reach (the
// control points next to a held end with few samples under their basis
// functions) become as stiff as the rest.
void assemble_normal(WeightedFit &f, double rho) {
    const short p = f.p;
    const long n = f.n;
    for (long i = 0; i <= n; ++i) std::fill(f.A.rows[i], f.A.rows[i] + n + 1, 0.0);
    for (long e = 0; e < f.F; ++e) {
        const double *b = f.basis[e];
        double wb[knotwork::detail::kMaxDegree + 1];
        for (long j = 0; j <= p; ++j) wb[j] = f.weight[e] * b[j];
        for (long i = 0; i <= p; ++i) {
            double *row = f.A.rows[f.col[e] + i] + f.col[e];
            for (long j = 0; j <= p; ++j) row[j] += b[i] * wb[j];
        }
    }
    if (!(rho > 0.0)) return;
    for (long h = 0; h < f.constraints(); ++h) {
        const double *mh = f.M.rows[h];
        const double q = row_norm2(f, h);
        if (!(q > 0.0)) continue;
        const double s = rho / q;
        for (long i = 0; i <= n; ++i) {
            if (mh[i] == 0.0) continue;
            for (long j = 0; j <= n; ++j) f.A.rows[i][j] += s * mh[i] * mh[j];
        }
    }
}

// Builds the rows on the knots, assembles and factors A; error 14 under
// the fit's name when no fitted row lies in the first span or none in the
// last.
short build_rows(WeightedFit &f, KnotVector *knots, AllocationStack *own) {
    const short p = f.p;
    const long n = f.n;
    const long Fm = std::max(f.F - 1, 0L);
    const long Hm = std::max(f.H - 1, 0L);
    f.weight = S_getr1d(Fm, own);
    f.basis = f.weight ? S_getr2d(Fm, p, own) : nullptr;
    f.col = f.basis ? S_geti1d(Fm, own) : nullptr;
    f.fsource = f.col ? S_geti1d(Fm, own) : nullptr;
    f.hsource = f.fsource ? S_geti1d(Hm, own) : nullptr;
    double **T = f.hsource ? S_getr2d(std::max<long>(1, f.closed ? p - 1 : 1), p, own) : nullptr;
    if (!T) return 1;
    if (M_getrma(&f.A, n, n, KW_MATRIX_FULL, n + 1, own)) return 1;
    const long c = f.constraints();
    if (c > 0 && M_getrma(&f.M, c - 1, n, KW_MATRIX_FULL, n + 1, own)) return 1;
    for (long h = 0; h < c; ++h) std::fill(f.M.rows[h], f.M.rows[h] + n + 1, 0.0);
    long fi = 0, hi = 0, k = 0, top = p;
    auto add_row = [&](double w, const double *values, long span, long source) {
        if (w > 0) {
            f.weight[fi] = w;
            std::copy(values, values + p + 1, f.basis[fi]);
            f.col[fi] = span - p;
            f.fsource[fi] = source;
            top = std::max(top, span);
            ++fi;
        } else {
            std::copy(values, values + p + 1, f.M.rows[hi] + (span - p));
            f.hsource[hi] = source;
            ++hi;
        }
    };
    for (long i = 0; i <= f.r; ++i) {
        long span = 0;
        if (N_kntadb(knots, p, f.u[i], KW_SIDE_RIGHT, 1, T, &span)) return 1;
        add_row(f.wq[i], T[0], span, i);
        if (k <= f.s && f.I[k] == i) {
            add_row(f.wd[k], T[1], span, -(k + 1));
            ++k;
        }
    }
    if (f.F == 0 || top < n || f.col[0] != 0) return fail(KW_ERR_ARGUMENT, f.name);
    if (f.closed) {
        // C^(k)(u[0]) - C^(k)(u[r]) = 0 for k = 0..p-1, right and left limits.
        long span = 0;
        if (N_kntadb(knots, p, f.u[0], KW_SIDE_RIGHT, p - 1, T, &span)) return 1;
        for (long q = 0; q < p; ++q)
            for (long j = 0; j <= p; ++j) f.M.rows[f.H + q][span - p + j] = T[q][j];
        if (N_kntadb(knots, p, f.u[f.r], KW_SIDE_LEFT, p - 1, T, &span)) return 1;
        for (long q = 0; q < p; ++q)
            for (long j = 0; j <= p; ++j) f.M.rows[f.H + q][span - p + j] -= T[q][j];
    }
    assemble_normal(f, 0.0);
    return M_ludcmp(&f.A);
}

// The datum of a row: Q[i], or the derivative D[k].
template <class T>
const T &datum(const WeightedFit &f, long source) {
    return source >= 0 ? static_cast<const T *>(f.Q)[source]
                       : static_cast<const T *>(f.D)[-source - 1];
}

// The coordinates of an item that take part in the sums (a 2-D item has no
// z, a non-rational one no weight); gives their count.
inline int coordinates(const Point &P, double c[4]) {
    c[0] = P.x;
    c[1] = P.y;
    c[2] = knotwork::detail::is_absent_z(P.z) ? 0.0 : P.z;
    return knotwork::detail::is_absent_z(P.z) ? 2 : 3;
}
inline int coordinates(const ControlPoint &P, double c[4]) {
    c[0] = P.wx;
    c[1] = P.wy;
    c[2] = knotwork::detail::is_absent_z(P.wz) ? 0.0 : P.wz;
    c[3] = knotwork::detail::is_absent_w(P.w) ? 0.0 : P.w;
    return 4;
}

// The constrained solution on the factored A: X = X0 - A^-1 M^T S^-1 (M X0 -
// target) with X0 = A^-1 R, S = M A^-1 M^T. With refine, the last step is
// repeated on its own result (up to three more times) while X misses the
// constraints, which takes out the rounding a poorly scaled S leaves.
template <class T>
bool constraints_hold(const WeightedFit &f, const T *X, const T *target);

template <class T>
short lagrange(WeightedFit &f, const T *R, const T *target, T *X, bool refine,
               AllocationStack *own) {
    const long n = f.n;
    const long c = f.constraints();
    const T *kind = static_cast<const T *>(f.Q);
    RealMatrix Ainv, Mt, G, S, Sinv;
    M_inirma(&Ainv);
    M_inirma(&Mt);
    M_inirma(&G);
    M_inirma(&S);
    M_inirma(&Sinv);
    if (M_rmainv(&f.A, 1, &Ainv, own)) return 1;
    if (M_rmatrp(&f.M, &Mt, own, own)) return 1;
    if (M_rmamul(&Ainv, &Mt, &G, own)) return 1;
    if (M_rmamul(&f.M, &G, &S, own)) return 1;
    if (f.closed ? M_rmaivp(&S, &Sinv, own) : M_rmainv(&S, 0, &Sinv, own)) return 1;
    T *X0 = get_items(n, own, kind);
    T *Y = X0 ? get_items(c - 1, own, kind) : nullptr;
    T *L = Y ? get_items(c - 1, own, kind) : nullptr;
    T *Z = L ? get_items(n, own, kind) : nullptr;
    if (!Z) return 1;
    matrix_times(&Ainv, const_cast<T *>(R), X0);
    for (int round = 0; round < (refine ? 4 : 1); ++round) {
        if (round > 0) {
            if (constraints_hold(f, X, target)) break;
            for (long j = 0; j <= n; ++j) X0[j] = X[j];
        }
        matrix_times(&f.M, X0, Y);
        for (long h = 0; h < c; ++h) Y[h] = combine(1.0, Y[h], -1.0, target[h]);
        matrix_times(&Sinv, Y, L);
        matrix_times(&G, L, Z);
        for (long j = 0; j <= n; ++j) X[j] = combine(1.0, X0[j], -1.0, Z[j]);
    }
    return 0;
}

// Whether X meets every constraint row to rounding: the residual of each
// coordinate of a row within 1e-12 of the row's sum of |M_hj| times the
// largest coordinate of X (or of the largest sum of its terms' sizes).
template <class T>
bool constraints_hold(const WeightedFit &f, const T *X, const T *target) {
    double largest = 0.0, x[4];
    for (long j = 0; j <= f.n; ++j) {
        const int k = coordinates(X[j], x);
        for (int i = 0; i < k; ++i) largest = std::max(largest, std::fabs(x[i]));
    }
    for (long h = 0; h < f.constraints(); ++h) {
        double res[4] = {0.0, 0.0, 0.0, 0.0}, size[4] = {0.0, 0.0, 0.0, 0.0}, row = 0.0;
        int k = coordinates(target[h], x);
        for (int i = 0; i < k; ++i) {
            res[i] = -x[i];
            size[i] = std::fabs(x[i]);
        }
        for (long j = 0; j <= f.n; ++j) {
            const double mhj = f.M.rows[h][j];
            if (mhj == 0.0) continue;
            row += std::fabs(mhj);
            k = coordinates(X[j], x);
            for (int i = 0; i < k; ++i) {
                res[i] += mhj * x[i];
                size[i] += std::fabs(mhj * x[i]);
            }
        }
        double scale = row * largest;
        for (int i = 0; i < 4; ++i) scale = std::max(scale, size[i]);
        for (int i = 0; i < k; ++i)
            if (!(std::fabs(res[i]) <= 1e-12 * scale)) return false;
    }
    return true;
}

// The solve for items of type T into the curve: R = N^T W Q, then either
// A P = R, or the constrained solution with the held values (the data of
// the held rows, zero for the closure rows). When the constrained solution
// misses its constraints (A nearly singular in directions only the held
// rows fix), the system is solved again with those directions stiffened;
// a second miss is error 11 under the fit's name.
template <class T>
short solve_rows(WeightedFit &f, KnotVector *knots, short type, ControlPoint *P,
                 AllocationStack *own) {
    const long n = f.n;
    const T *kind = static_cast<const T *>(f.Q);
    T *R = get_items(n, own, kind);
    if (!R) return 1;
    for (long j = 0; j <= n; ++j) R[j] = zero_of(kind);
    for (long e = 0; e < f.F; ++e) {
        const T WQ = scaled(f.weight[e], datum<T>(f, f.fsource[e]));
        for (long i = 0; i <= f.p; ++i) update(f.basis[e][i], WQ, R[f.col[e] + i]);
    }
    const long c = f.constraints();
    if (c == 0) return M_forbac(&f.A, R, type, P, own);
    T *target = get_items(c - 1, own, kind);
    T *X = target ? get_items(n, own, kind) : nullptr;
    if (!X) return 1;
    for (long h = 0; h < c; ++h) target[h] = h < f.H ? datum<T>(f, f.hsource[h]) : zero_of(kind);
    if (lagrange(f, R, target, X, false, own)) return 1;
    if (!constraints_hold(f, X, target)) {
        double rho = 0.0;
        assemble_normal(f, 0.0);
        for (long i = 0; i <= n; ++i) rho = std::max(rho, std::fabs(f.A.rows[i][i]));
        assemble_normal(f, rho);
        for (long h = 0; h < c; ++h) {
            const double q = row_norm2(f, h);
            if (!(q > 0.0)) continue;
            for (long j = 0; j <= n; ++j)
                if (f.M.rows[h][j] != 0.0) update(rho * f.M.rows[h][j] / q, target[h], R[j]);
        }
        if (M_ludcmp(&f.A) || lagrange(f, R, target, X, true, own)) return 1;
        if (!constraints_hold(f, X, target)) return fail(KW_ERR_NUMERIC, f.name);
    }
    for (long j = 0; j <= n; ++j) store(X[j], &P[j]);
    // A held end datum is the end control point only where the curve
    // starts (ends) at that datum's parameter: a clamped end at u[0] (u[r]).
    const double *U = knots->U;
    const long m = knots->m;
    const T *Q = static_cast<const T *>(f.Q);
    const bool start = f.wq[0] < 0 && f.u[0] == U[0] && U[0] == U[f.p];
    const bool end = f.wq[f.r] < 0 && f.u[f.r] == U[m] && U[m] == U[m - f.p];
    if (start) store(Q[0], &P[0]);
    if (end) store(Q[f.r], &P[n]);
    return 0;
}

short solve_kind(WeightedFit &f, KnotVector *knots, short type, ControlPoint *P,
                 AllocationStack *own) {
    if (type == KW_DATA_POINTS) return solve_rows<Point>(f, knots, type, P, own);
    if (type == KW_DATA_CONTROL_POINTS) return solve_rows<ControlPoint>(f, knots, type, P, own);
    return fail(KW_ERR_OPTION, f.name);
}

// Size checks shared by the fits (error 14 under the fit's name, in this
// order): more constraints than n, fewer fitted rows than n + constraints,
// n < 1, p > n; then the degree (3).
short refuse_sizes(const WeightedFit &f) {
    const long c = f.constraints();
    if (c > f.n) return fail(KW_ERR_ARGUMENT, f.name);
    if (f.F < f.n + c) return fail(KW_ERR_ARGUMENT, f.name);
    if (f.n < 1 || f.p > f.n) return fail(KW_ERR_ARGUMENT, f.name);
    return 0;
}

// The fits on the caller's knots: the size tests, then the knots (bad:
// 14), the degree (3) and the order of parameters and indices (14); then
// the result with the knots copied, the rows and the solve.
short fit_given_knots(WeightedFit &f, bool bad_knots, KnotVector *knots, short kind, Curve *C,
                      AllocationStack *stack) {
    f.count();
    if (refuse_sizes(f)) return 1;
    if (bad_knots) return fail(KW_ERR_ARGUMENT, f.name);
    if (degree_unusable(f.p)) return fail(KW_ERR_DEGREE, f.name);
    if (refuse_order(f.u, f.r, f.I, f.s, true)) return fail(KW_ERR_ARGUMENT, f.name);
    LocalStack own;
    if (U_curchk(C, f.n, f.p, f.n + f.p + 1, f.name, stack)) return 1;
    copy_knots(knots, C->knt);
    if (build_rows(f, C->knt, own)) return 1;
    return solve_kind(f, C->knt, kind, C->pol->Pw, own);
}

}  // namespace

short N_fitcwu(void *Q, double *wq, long r, void *D, double *wd, long *I, long s, short kind,
               double *u, KnotVector *knots, long n, short p, Curve *C, AllocationStack *stack) {
    WeightedFit f{Q, wq, r, D, wd, I, s, u, n, p, false, "N_FITCWU"};
    return fit_given_knots(f, knots->m != n + p + 1, knots, kind, C, stack);
}

short N_fitpte(Point *Q, long r, Point *T0, Point *T1, short scale, KnotVector *knots, short p,
               Curve *C, AllocationStack *stack) {
    LocalStack own;
    double *u = S_getr1d(r, own);
    double *W = u ? S_getr1d(r, own) : nullptr;
    if (!W) return 1;
    if (N_fitcpa(Q, r, KW_DATA_POINTS, KW_PARAM_CHORD, u)) return 1;
    const double *U = knots->U;
    const long m = knots->m;
    if (u[0] != U[0] || u[r] != U[m]) {
        const double f = (U[m] - U[0]) / (u[r] - u[0]);
        for (long i = 1; i <= r - 1; ++i) u[i] = U[0] + f * (u[i] - u[0]);
        u[0] = U[0];
        u[r] = U[m];
    }
    if ((T0 || T1) && scale == 1) {
        // Each tangent keeps its direction and gets the length of the data
        // polygon times the parameter range.
        double L = 0.0;
        G_dispol(Q, r, &L);
        L *= u[r] - u[0];
        for (Point *T : {T0, T1}) {
            if (!T) continue;
            if (G_vecnip(T)) return 1;
            G_vecsca(*T, L, T);
        }
    }
    for (long i = 0; i <= r; ++i) W[i] = (i == 0 || i == r) ? -1.0 : 1.0;
    Point D[2];
    double wd[2] = {-1.0, -1.0};
    long I[2];
    long s = -1;
    if (T0) {
        ++s;
        D[s] = *T0;
        I[s] = 0;
    }
    if (T1) {
        ++s;
        D[s] = *T1;
        I[s] = r;
    }
    return N_fitcwu(Q, W, r, D, wd, I, s, KW_DATA_POINTS, u, knots, m - p - 1, p, C, stack);
}

short N_fitcwl(Point *Q, double *wq, long r, Point *D, double *wd, long *I, long s, long n, short p,
               short method, Curve *C, AllocationStack *stack) {
    WeightedFit f{Q, wq, r, D, wd, I, s, nullptr, n, p, false, "N_FITCWL"};
    f.count();
    if (refuse_sizes(f)) return 1;
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, f.name);
    if (refuse_order(nullptr, r, I, s, false)) return fail(KW_ERR_ARGUMENT, f.name);
    LocalStack own;
    if (U_curchk(C, n, p, n + p + 1, f.name, stack)) return 1;
    double *u = S_getr1d(r, own);
    if (!u) return 1;
    if (N_fitcpa(Q, r, KW_DATA_POINTS, method, u)) return 1;
    if (N_fitkna(u, r, n, p, C->knt)) return 1;
    f.u = u;
    if (build_rows(f, C->knt, own)) return 1;
    return solve_rows<Point>(f, C->knt, KW_DATA_POINTS, C->pol->Pw, own);
}

short N_fitcwp(void *Q, double *wq, long r, void *D, double *wd, long *I, long s, short kind,
               double *u, KnotVector *knots, long n, short p, short clamped, Curve *C,
               AllocationStack *stack) {
    WeightedFit f{Q, wq, r, D, wd, I, s, u, n, p, true, "N_FITCWP"};
    if (fit_given_knots(f, knots->m != n + p + 1 || p < 2, knots, kind, C, stack)) return 1;
    if (clamped == 0) N_curunc(C);
    return 0;
}
