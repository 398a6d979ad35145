// Least-squares approximation of a rectangular grid of data by a surface
// with fewer control points: every grid column is approximated along u,
// then every row of the intermediate net along v. The end control points
// of every line are its end data; the inner ones solve the normal
// equations, whose band (width 2p+1) is assembled and factored once per
// direction and reused for every line.
#include <algorithm>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "fitting/fit_support.h"
#include "numerics/matrix_views.h"

namespace {

using knotwork::detail::BandView;
using knotwork::detail::combine;
using knotwork::detail::copy_knots;
using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::update;

// The working storage of both directions, sized for the larger one
// (R = max(r, s), N = max(n, m), D = max(p, q)).
struct Workspace {
    double **basis;   // R-1 rows of D+1: basis values of the free points
    long *firstFree;  // per basis row, its first free point
    double **band;    // N-1 rows of 2D+1: the normal band
    long *first;      // per free point, the first and last data row of
    long *last;       //   its window (last < 0: no data)
    double *a;        // per interior parameter, N_0 and N_n there
    double *b;
    double *values;   // D+1 basis values of one parameter
    Point *reducedP;  // R-1 reduced data and N-1 right-hand sides, by kind
    ControlPoint *reducedC;
    Point *rhsP;
    ControlPoint *rhsC;
    ControlPoint *x;  // N-1 solved inner control points

    bool allocate(long R, long N, short D, AllocationStack *own) {
        basis = S_getr2d(R - 2, D, own);
        firstFree = basis ? S_geti1d(R - 2, own) : nullptr;
        band = firstFree ? S_getr2d(N - 2, 2 * D, own) : nullptr;
        first = band ? S_geti1d(N - 2, own) : nullptr;
        last = first ? S_geti1d(N - 2, own) : nullptr;
        a = last ? S_getr1d(R - 2, own) : nullptr;
        b = a ? S_getr1d(R - 2, own) : nullptr;
        values = b ? S_getr1d(D, own) : nullptr;
        reducedP = values ? S_getp1d(R - 2, own) : nullptr;
        reducedC = reducedP ? S_getc1d(R - 2, own) : nullptr;
        rhsP = reducedC ? S_getp1d(N - 2, own) : nullptr;
        rhsC = rhsP ? S_getc1d(N - 2, own) : nullptr;
        x = rhsC ? S_getc1d(N - 2, own) : nullptr;
        return x != nullptr;
    }
};

// The two data kinds as line items: the solve's kind, a zero to sum
// from, the scratch of the kind, and the end control point of a datum.
template <class Item>
struct ItemKind;
template <>
struct ItemKind<Point> {
    static constexpr short kind = KW_DATA_POINTS;
    static Point zero() { return Point{0.0, 0.0, 0.0}; }
    static Point *pick(Point *P, ControlPoint *) { return P; }
    static ControlPoint end(const Point &P) {
        ControlPoint C;
        A_poicpt(P, &C);
        return C;
    }
};
template <>
struct ItemKind<ControlPoint> {
    static constexpr short kind = KW_DATA_CONTROL_POINTS;
    static ControlPoint zero() { return CZERO; }
    static ControlPoint *pick(Point *, ControlPoint *C) { return C; }
    static ControlPoint end(const ControlPoint &P) { return P; }
};

// One direction's normal equations: parameters t[0..R], knots K, degree
// p, control points 0..N (free points 0..N-2), the band factored in A.
class Direction {
public:
    Direction(Workspace &w, KnotVector *K, const double *t, long R, long N, short p)
        : w_(w), K_(K), t_(t), R_(R), N_(N), p_(p) {}

    // Basis rows, data windows, the end-data test, the normal band and its
    // factors, and the end basis values at every interior parameter.
    short prepare(const char *name) {
        const long free_last = N_ - 2;
        for (long f = 0; f <= free_last; ++f) w_.last[f] = -1;
        for (long k = 1; k <= R_ - 1; ++k) {
            long S = 0;
            if (N_kntalb(K_, p_, t_[k], KW_SIDE_RIGHT, w_.values, &S)) return 1;
            double *row = w_.basis[k - 1];
            long count = 0;
            for (long c = 0; c <= p_; ++c) {
                const long control = S - p_ + c;
                if (control != 0 && control != N_) row[count++] = w_.values[c];
            }
            std::fill(row + count, row + p_ + 1, 0.0);
            w_.firstFree[k - 1] = std::max(0L, S - p_ - 1);
            for (long f = std::max(0L, S - p_ - 1); f <= std::min(free_last, S - 1); ++f) {
                if (w_.last[f] < 0) w_.first[f] = k - 1;
                w_.last[f] = k - 1;
            }
        }
        // The first and last inner control points need data of their own.
        if (w_.last[0] < 0 || w_.last[free_last] < 0) return fail(KW_ERR_ARGUMENT, name);
        M_makrma(&A_, free_last, free_last, w_.band, KW_MATRIX_BANDED, 2 * p_ + 1);
        for (long f = 0; f <= free_last; ++f) std::fill(w_.band[f], w_.band[f] + 2 * p_ + 1, 0.0);
        const BandView band{w_.band, p_};
        for (long i = 0; i <= free_last; ++i) {
            if (w_.last[i] < 0) continue;
            for (long j = std::max(0L, i - p_); j <= std::min(free_last, i + p_); ++j) {
                if (w_.last[j] < 0) continue;
                const long lo = std::max(w_.first[i], w_.first[j]);
                const long hi = std::min(w_.last[i], w_.last[j]);
                double sum = 0.0;
                for (long k = lo; k <= hi; ++k) sum += value(k, i) * value(k, j);
                band(i, j) += sum;
            }
        }
        if (M_ludcmp(&A_)) return 1;
        for (long k = 1; k <= R_ - 1; ++k) {
            if (N_kntbas(K_, 0, p_, t_[k], KW_SIDE_RIGHT, &w_.a[k - 1])) return 1;
            if (N_kntbas(K_, N_, p_, t_[k], KW_SIDE_RIGHT, &w_.b[k - 1])) return 1;
        }
        return 0;
    }

    // One line: at(k) gives its datum k (0..R) as a Point or ControlPoint,
    // store(i, P) takes control point i (0..N).
    template <class Item, class At, class Store>
    short solve(At at, Store store, AllocationStack *own) {
        using Kind = ItemKind<Item>;
        Item *reduced = Kind::pick(w_.reducedP, w_.reducedC);
        Item *rhs = Kind::pick(w_.rhsP, w_.rhsC);
        const Item Q0 = at(0);
        const Item QR = at(R_);
        for (long k = 1; k <= R_ - 1; ++k)
            reduced[k - 1] = combine(1.0, combine(1.0, at(k), -w_.a[k - 1], Q0), -w_.b[k - 1], QR);
        for (long f = 0; f <= N_ - 2; ++f) {
            Item acc = Kind::zero();
            for (long k = w_.first[f]; k <= w_.last[f]; ++k) update(value(k, f), reduced[k], acc);
            rhs[f] = acc;
        }
        if (M_forbac(&A_, rhs, Kind::kind, w_.x, own)) return 1;
        store(0, Kind::end(Q0));
        for (long f = 0; f <= N_ - 2; ++f) store(f + 1, w_.x[f]);
        store(N_, Kind::end(QR));
        return 0;
    }

private:
    // The basis value of free point f in basis row k.
    double value(long k, long f) const {
        const long o = f - w_.firstFree[k];
        return (o >= 0 && o <= p_) ? w_.basis[k][o] : 0.0;
    }

    Workspace &w_;
    KnotVector *K_;
    const double *t_;
    long R_;
    long N_;
    short p_;
    RealMatrix A_{};
};

// The two passes on the prepared result (knots in place): Item is the
// data kind's point type.
template <class Item>
short approximate(Item **Q, long r, long s, const double *uk, const double *vl, Surface *out,
                  const char *name, AllocationStack *own) {
    const long n = out->net->n;
    const long m = out->net->m;
    ControlPoint **P = out->net->Pw;
    if (n == 1 && m == 1) {
        P[0][0] = ItemKind<Item>::end(Q[0][0]);
        P[1][0] = ItemKind<Item>::end(Q[r][0]);
        P[0][1] = ItemKind<Item>::end(Q[0][s]);
        P[1][1] = ItemKind<Item>::end(Q[r][s]);
        return 0;
    }
    Workspace w{};
    if (!w.allocate(std::max(r, s), std::max(n, m), std::max(out->p, out->q), own)) return 1;
    ControlPoint **T = nullptr;
    if (n > 1) {
        if (m > 1) {
            T = S_getc2d(n, s, own);
            if (!T) return 1;
        }
        Direction u(w, out->uknt, uk, r, n, out->p);
        if (u.prepare(name)) return 1;
        for (long j = 0; j <= s; ++j) {
            if (m == 1 && j != 0 && j != s) continue;
            const long column = (m == 1) ? (j == 0 ? 0 : 1) : j;
            ControlPoint **target = (m == 1) ? P : T;
            if (u.solve<Item>([&](long k) { return Q[k][j]; },
                              [&](long i, const ControlPoint &C) { target[i][column] = C; }, own))
                return 1;
        }
    }
    if (m == 1) return 0;
    Direction v(w, out->vknt, vl, s, m, out->q);
    if (v.prepare(name)) return 1;
    if (n == 1) {
        for (long i = 0; i <= 1; ++i) {
            Item *row = Q[i == 0 ? 0 : r];
            if (v.solve<Item>([&](long k) { return row[k]; },
                              [&](long j, const ControlPoint &C) { P[i][j] = C; }, own))
                return 1;
        }
        return 0;
    }
    for (long i = 0; i <= n; ++i) {
        ControlPoint *row = T[i];
        if (v.solve<ControlPoint>([&](long k) { return row[k]; },
                                  [&](long j, const ControlPoint &C) { P[i][j] = C; }, own))
            return 1;
    }
    return 0;
}

// The size rules shared by both routines.
short refuse_sizes(long r, long s, long n, long m, short p, short q, const char *name) {
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, name);
    if (n > r || n < 1 || p > n) return fail(KW_ERR_ARGUMENT, name);
    if (m > s || m < 1 || q > m) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// The interior parameters t[1..last-1] never decrease.
bool decreasing(const double *t, long last) {
    for (long k = 2; k <= last - 1; ++k)
        if (t[k] < t[k - 1]) return true;
    return false;
}

}  // namespace

short N_fitsau(void *grid, long r, long s, short kind, double *uk, double *vl, KnotVector *U,
               KnotVector *V, long n, long m, short p, short q, Surface *out,
               AllocationStack *stack) {
    static const char *const name = "N_FITSAU";
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, name);
    if (U->m != n + p + 1 || V->m != m + q + 1) return fail(KW_ERR_ARGUMENT, name);
    if (refuse_sizes(r, s, n, m, p, q, name)) return 1;
    if (decreasing(uk, r) || decreasing(vl, s)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    if (U_surchk(out, n, m, p, q, n + p + 1, m + q + 1, name, stack)) return 1;
    // U and V may be the output's own knot vectors.
    if (U->U != out->uknt->U) copy_knots(U, out->uknt);
    if (V->U != out->vknt->U) copy_knots(V, out->vknt);
    if (kind == KW_DATA_POINTS)
        return approximate(static_cast<Point **>(grid), r, s, uk, vl, out, name, own);
    if (kind == KW_DATA_CONTROL_POINTS)
        return approximate(static_cast<ControlPoint **>(grid), r, s, uk, vl, out, name, own);
    return fail(KW_ERR_OPTION, name);
}

short N_fitgsa(Point **grid, long r, long s, long n, long m, short p, short q, short method,
               Surface *out, AllocationStack *stack) {
    static const char *const name = "N_FITGSA";
    if (refuse_sizes(r, s, n, m, p, q, name)) return 1;
    LocalStack own;
    if (U_surchk(out, n, m, p, q, n + p + 1, m + q + 1, name, stack)) return 1;
    double *uk = S_getr1d(r, own);
    double *vl = uk ? S_getr1d(s, own) : nullptr;
    if (!vl) return 1;
    if (N_fitspa(grid, r, s, KW_DATA_POINTS, method, uk, vl)) return 1;
    if (N_fitkna(uk, r, n, p, out->uknt) || N_fitkna(vl, s, m, q, out->vknt)) return 1;
    return approximate(grid, r, s, uk, vl, out, name, own);
}
