// Weighted least-squares surface fits to scattered points that carry (u, v)
// parameters. Each accepted point (and each accepted derivative datum) is
// one observation row holding the non-zero basis products of its
// parameters; control points fixed by boundary or cross-boundary curves
// move to the right-hand side. The rows are either assembled into a dense
// matrix or kept per row and read back through the matrix accessors, and
// the normal equations are written once over a column source that reads
// either form.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "numerics/singular_values.h"

namespace {

using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::is_absent_z;
using knotwork::detail::LocalStack;
using knotwork::detail::readable_curve;

const char *const kFit1 = "N_FITSR1";
const char *const kFit2 = "N_FITSR2";

// What an accessor sees of the implicit observation matrix of the fit in
// progress: per row the basis values Nu[0..p] then Nv[0..q] (glo_a) and
// the spans (su, sv) (glo_uvsp), per column the indices (k, l) of its
// control point (glo_cind), the highest row and column numbers and the
// degrees. Valid only while its fit runs: every fit clears it on entry
// and on every exit, so that a later request is refused.
struct ObservationMatrixStatics {
    double **glo_a;
    long **glo_cind;
    long **glo_uvsp;
    long glo_me;
    long glo_nu;
    short glo_p;
    short glo_q;
};

constexpr ObservationMatrixStatics kNoObservations = {nullptr, nullptr, nullptr, -1, -1, 0, 0};

ObservationMatrixStatics fit1_statics = kNoObservations;  // N_fitsr1, read by L_fetcha
ObservationMatrixStatics fit2_statics = kNoObservations;  // N_fitsr2, read by L_fetcha2

class StaticsReset {
public:
    explicit StaticsReset(ObservationMatrixStatics &s) : s_(s) { s_ = kNoObservations; }
    ~StaticsReset() { s_ = kNoObservations; }
    StaticsReset(const StaticsReset &) = delete;
    StaticsReset &operator=(const StaticsReset &) = delete;

private:
    ObservationMatrixStatics &s_;
};

// Entry (r, c): the product of the basis values of row r that belong to
// the control point (k, l) of column c, 0 outside the row's support.
inline double entry(const ObservationMatrixStatics &s, long r, long k, long l) {
    const long a = k + s.glo_p - s.glo_uvsp[r][0];
    const long b = l + s.glo_q - s.glo_uvsp[r][1];
    if (a < 0 || a > s.glo_p || b < 0 || b > s.glo_q) return 0.0;
    return s.glo_a[r][a] * s.glo_a[r][s.glo_p + 1 + b];
}
inline double entry(const ObservationMatrixStatics &s, long r, long c) {
    return entry(s, r, s.glo_cind[c][0], s.glo_cind[c][1]);
}

short fetch(const ObservationMatrixStatics &s, long row, long column, double *out,
            const char *name) {
    if ((row < 0 && column < 0) || row > s.glo_me || column > s.glo_nu || !s.glo_a ||
        !s.glo_cind || !s.glo_uvsp)
        return fail(KW_ERR_INDEX, name);
    if (!out) return fail(KW_ERR_ARGUMENT, name);
    if (column < 0) {
        for (long c = 0; c <= s.glo_nu; ++c) out[c] = entry(s, row, c);
    } else if (row < 0) {
        const long k = s.glo_cind[column][0], l = s.glo_cind[column][1];
        for (long r = 0; r <= s.glo_me; ++r) out[r] = entry(s, r, k, l);
    } else {
        out[0] = entry(s, row, column);
    }
    return 0;
}

// N+1 data points are fewer than the (n+1)(m+1) control points (n, m >= 1),
// without forming the product.
bool too_few_points(long N, long n, long m) {
    if (N < 0) return true;
    return static_cast<unsigned long>(n) + 1 >
           (static_cast<unsigned long>(N) + 1) / (static_cast<unsigned long>(m) + 1);
}

// The non-zero basis values (or, with derivative set, their first
// derivatives) of one direction at the parameter of the last row, and
// their span; evaluated again only when the parameter changes.
class BasisCache {
public:
    BasisCache(KnotVector *knots, short p, bool derivative)
        : knots_(knots), p_(p), derivative_(derivative) {}

    // The table the values live in: two rows of p+1 doubles.
    short open(AllocationStack *own) {
        table_ = S_getr2d(1, p_, own);
        return table_ ? 0 : 1;
    }
    // The next row evaluates afresh.
    void reset() { valid_ = false; }

    // The values at t in *N and the span in *span; 1 with the evaluator's
    // error.
    short at(double t, const double **N, long *span) {
        if (!valid_ || t != last_) {
            valid_ = false;
            const short status =
                derivative_ ? N_kntadb(knots_, p_, t, KW_SIDE_RIGHT, 1, table_, &span_)
                            : N_kntalb(knots_, p_, t, KW_SIDE_RIGHT, table_[0], &span_);
            if (status) return 1;
            last_ = t;
            valid_ = true;
        }
        *N = derivative_ ? table_[1] : table_[0];
        *span = span_;
        return 0;
    }

private:
    KnotVector *knots_;
    short p_;
    bool derivative_;
    double **table_ = nullptr;
    bool valid_ = false;
    double last_ = 0.0;
    long span_ = 0;
};

// The observation rows of a fit: each row's basis values, spans and
// right-hand side, the contributions of the fixed control points moved to
// the right-hand side.
struct ObservationRows {
    ObservationRows(short p_, short q_, long **map_, ControlPoint **net_, Point *B_)
        : p(p_), q(q_), map(map_), net(net_), B(B_) {}
    short p = 0, q = 0;
    long **map = nullptr;          // (i, j) -> column number, -1 when fixed
    ControlPoint **net = nullptr;  // the result's net, fixed points written
    double **A = nullptr;          // assembled: rows 0..N of columns 0..K
    double *scratch = nullptr;     // assembled: the values of one row
    double **rows = nullptr;       // implicit: p+q+2 values per row
    long **spans = nullptr;        // implicit: (su, sv) per row
    Point *B = nullptr;
    long R = -1;

    // Adds the row of the unscaled values Nu (span su) and Nv (span sv) for
    // the datum D with the weight factor f.
    void add(const double *Nu, long su, const double *Nv, long sv, double f, const Point &D) {
        ++R;
        double *row = rows ? rows[R] : scratch;
        for (short a = 0; a <= p; ++a) row[a] = f * Nu[a];
        for (short b = 0; b <= q; ++b) row[p + 1 + b] = Nv[b];
        if (spans) {
            spans[R][0] = su;
            spans[R][1] = sv;
        }
        const bool flat = is_absent_z(D.z);
        Point rhs{f * D.x, f * D.y, flat ? D.z : f * D.z};
        for (short a = 0; a <= p; ++a) {
            const long k = su - p + a;
            for (short b = 0; b <= q; ++b) {
                const long l = sv - q + b;
                const double value = row[a] * row[p + 1 + b];
                const long c = map[k][l];
                if (c >= 0) {
                    if (A) A[R][c] = value;
                    continue;
                }
                Point P;
                A_euclid(net[k][l], &P);
                rhs.x -= value * P.x;
                rhs.y -= value * P.y;
                if (!flat) rhs.z -= value * P.z;
            }
        }
        B[R] = rhs;
    }
};

// The parameter of a datum lies in the knot ranges.
inline bool inside(double t, double s, const KnotVector *U, long n, const KnotVector *V, long m) {
    return !(t < U->U[0] || t > U->U[n + 1] || s < V->U[0] || s > V->U[m + 1]);
}

// The weight factor of a datum: false when its weight (0 or less, or not a
// number) leaves it out.
inline bool weight_factor(const double *W, long i, double *f) {
    *f = 1.0;
    if (!W) return true;
    if (!(W[i] > 0.0)) return false;
    if (W[i] != 1.0) *f = std::sqrt(W[i]);
    return true;
}

// The point rows of both fits: one row per point inside the knot ranges
// with a weight above 0, in data order.
short point_rows(const Point *Q, const double *W, const double *u, const double *v, long N,
                 BasisCache &bu, BasisCache &bv, const KnotVector *U, long n, const KnotVector *V,
                 long m, ObservationRows &rows) {
    bu.reset();
    bv.reset();
    for (long i = 0; i <= N; ++i) {
        double f = 1.0;
        if (!inside(u[i], v[i], U, n, V, m) || !weight_factor(W, i, &f)) continue;
        const double *Nu = nullptr, *Nv = nullptr;
        long su = 0, sv = 0;
        if (bu.at(u[i], &Nu, &su) || bv.at(v[i], &Nv, &sv)) return 1;
        rows.add(Nu, su, Nv, sv, f, Q[i]);
    }
    return 0;
}

// The columns of the observation matrix, rows 0..R: the assembled array,
// or the accessor of the implicit storage.
struct ColumnSource {
    double **A;                          // assembled, or null
    ObservationMatrixAccessor accessor;  // implicit
    long R;

    short column(long c, double *out) const {
        if (!A) return accessor(-1, c, out);
        for (long k = 0; k <= R; ++k) out[k] = A[k][c];
        return 0;
    }
};

// The free control points by the normal equations G X = H, G = A^T A and
// H = A^T B, G factored by M_ludpiv and solved by M_pofbpv. Column pairs
// whose control points cind lie more than p (u) or q (v) apart share no
// row, so their entry is 0 without a fetch; a sum runs over the rows in
// which the first column is not 0 (the other terms are 0).
short solve_normal(const ColumnSource &src, long **cind, short p, short q, long K, const Point *B,
                   ControlPoint *X, AllocationStack *own) {
    const long R = src.R;
    RealMatrix G;
    M_inirma(&G);
    if (M_getrma(&G, K, K, KW_MATRIX_FULL, K, own)) return 1;
    long *perm = S_geti1d(K, own);
    Point *H = perm ? S_getp1d(K, own) : nullptr;
    double *ci = H ? S_getr1d(R, own) : nullptr;
    double *cj = ci ? S_getr1d(R, own) : nullptr;
    long *nz = cj ? S_geti1d(R, own) : nullptr;
    if (!nz) return 1;
    const bool flat = is_absent_z(B[0].z);
    for (long i = 0; i <= K; ++i) {
        if (src.column(i, ci)) return 1;
        long count = 0;
        Point h{0.0, 0.0, 0.0};
        for (long k = 0; k <= R; ++k) {
            if (ci[k] == 0.0) continue;
            nz[count++] = k;
            h.x += ci[k] * B[k].x;
            h.y += ci[k] * B[k].y;
            if (!flat) h.z += ci[k] * B[k].z;
        }
        if (flat) h.z = B[0].z;
        H[i] = h;
        for (long j = i; j <= K; ++j) {
            double g = 0.0;
            if (std::labs(cind[i][0] - cind[j][0]) <= p && std::labs(cind[i][1] - cind[j][1]) <= q) {
                if (src.A) {
                    for (long t = 0; t < count; ++t) g += ci[nz[t]] * src.A[nz[t]][j];
                } else {
                    if (src.column(j, cj)) return 1;
                    for (long t = 0; t < count; ++t) g += ci[nz[t]] * cj[nz[t]];
                }
            }
            G.rows[i][j] = G.rows[j][i] = g;
        }
    }
    if (M_ludpiv(&G, perm)) return 1;
    return M_pofbpv(&G, perm, H, X);
}

// ---- knots ------------------------------------------------------------

// How the knots of one direction are settled: a given vector (the
// result's own once copied), or one passed on from a boundary curve, or
// none, then with the range of the weighted data when weights are given.
struct KnotPlan {
    KnotVector *passed = nullptr;
    bool own = false;    // passed is the result's vector, already complete
    bool ranged = false;
    double lo = 0.0, hi = 1.0;
};

void plan_knots(const double *given, KnotVector *result, KnotVector *from_curve, const double *t,
                const double *W, long N, KnotPlan &plan) {
    if (given) {
        std::copy(given, given + result->m + 1, result->U);
        plan.passed = result;
        plan.own = true;
    } else if (from_curve) {
        plan.passed = from_curve;
    } else if (W) {
        plan.ranged = true;
        plan.lo = 1e20;
        plan.hi = -1e20;
        for (long i = 0; i <= N; ++i) {
            if (W[i] == 0.0) continue;
            plan.lo = std::min(plan.lo, t[i]);
            plan.hi = std::max(plan.hi, t[i]);
        }
    }
}

// Fills both result vectors: the knots of a vector passed on are kept and
// the missing ones placed from the data by N_fitknr, unless both are the
// result's own.
short place_knots(double *u, double *v, long N, short p, short q, const KnotPlan &pu,
                  const KnotPlan &pv, KnotVector *Uo, KnotVector *Vo) {
    if (pu.own && pv.own) return 0;
    const short flag = (pu.ranged || pv.ranged) ? 1 : 0;
    return N_fitknr(u, v, N, p, q, flag, pu.lo, pu.hi, pv.lo, pv.hi, pu.passed, pv.passed, Uo, Vo);
}

// ---- boundary curves of N_fitsr1 --------------------------------------

// Every interior knot of the curve C[p+1..nc] occurs in U[p+1..n], matched
// in order with its multiplicity.
bool knots_within(const double *C, long nc, const double *U, long n, short p) {
    long j = p + 1;
    for (long k = p + 1; k <= nc; ++k) {
        while (j <= n && U[j] < C[k]) ++j;
        if (j > n || U[j] != C[k]) return false;
        ++j;
    }
    return true;
}

// The boundary and cross-boundary curves of one parameter direction as the
// fit uses them: slot 0 and 1 the boundary curves of the direction's two
// entries, 2 and 3 their derivative curves; raised to the surface degree
// and refined to its knots in local copies, the caller's curves unchanged.
struct DirectionCurves {
    Curve *use[4] = {nullptr, nullptr, nullptr, nullptr};
    Curve copies[4];
    bool copied[4] = {false, false, false, false};
    long nc = 0;  // the common highest control-point index, 0 without curves

    // The knot vector a boundary curve passes on: the first entry's, else
    // the second's.
    KnotVector *knots() const {
        if (use[0]) return use[0]->knt;
        return use[1] ? use[1]->knt : nullptr;
    }
    Curve *first() const {
        for (Curve *C : use)
            if (C) return C;
        return nullptr;
    }

    // The checks and degree raises for the entries ea, eb of the records:
    // degree p and n+1 control points at most, own given knots (or null)
    // to agree with, cross knots required by a derivative curve.
    short settle(Curve *const *BC, Curve *const *DC, int ea, int eb, short p, long n,
                 const double *own_knots, const double *cross_knots, AllocationStack *own) {
        Curve *given[4] = {BC[ea], BC[eb], DC ? DC[ea] : nullptr, DC ? DC[eb] : nullptr};
        if (!given[0] && !given[1]) return 0;
        for (int t = 0; t < 4; ++t) {
            Curve *C = given[t];
            if (!C) continue;
            if (!readable_curve(C) || U_iscurr(C) || (t >= 2 && !cross_knots) || C->p > p)
                return fail(KW_ERR_ARGUMENT, kFit1);
            if (C->p < p) {
                U_inicur(&copies[t]);
                if (N_toocde(C, p - C->p, &copies[t], own, own)) return 1;
                C = &copies[t];
                copied[t] = true;
            }
            use[t] = C;
            nc = std::max(nc, C->pol->n);
        }
        if (nc > n) return fail(KW_ERR_ARGUMENT, kFit1);
        const double *K = first()->knt->U;
        for (Curve *C : use) {
            if (!C) continue;
            if (C->pol->n != nc || !std::equal(K + p, K + nc + 2, C->knt->U + p))
                return fail(KW_ERR_ARGUMENT, kFit1);
        }
        if (own_knots && (K[0] != own_knots[0] || K[nc + 1] != own_knots[n + 1] ||
                          !knots_within(K, nc, own_knots, n, p)))
            return fail(KW_ERR_ARGUMENT, kFit1);
        return 0;
    }

    // Refines the curves to the result's knots R when they have fewer
    // control points; afterwards every curve has n+1 of them.
    short refine(const KnotVector *R, short p, long n, AllocationStack *own) {
        if (nc <= 0) return 0;
        if (nc < n) {
            const double *K = first()->knt->U;
            double *extra = S_getr1d(n - p - 1, own);
            if (!extra) return 1;
            KnotVector X{-1, extra};
            long k = p + 1;
            for (long i = p + 1; i <= n; ++i) {
                if (k <= nc && K[k] == R->U[i])
                    ++k;
                else
                    extra[++X.m] = R->U[i];
            }
            if (X.m >= 0) {
                for (int t = 0; t < 4; ++t) {
                    if (!use[t]) continue;
                    if (!copied[t]) {
                        U_inicur(&copies[t]);
                        if (N_toocrf(use[t], &X, &copies[t], own, own)) return 1;
                        use[t] = &copies[t];
                        copied[t] = true;
                    } else if (N_toocrf(use[t], &X, use[t], own, own)) {
                        return 1;
                    }
                }
            }
        }
        for (Curve *C : use)
            if (C && C->pol->n != n) return fail(KW_ERR_ARGUMENT, kFit1);
        return 0;
    }
};

// The free-point map of N_fitsr1 from the caller's records: a column fixed
// by a boundary curve along u or its derivative curve, and in every other
// column the rows fixed by the boundary curves along v and their
// derivative curves; free points numbered column by column, their (i, j)
// recorded in cind. The highest column number, -1 when none is free.
long map_free_points(Curve *const *BC, Curve *const *DC, long n, long m, long **map,
                     long **cind) {
    const bool b0 = BC[0], b1 = BC[1], b2 = BC[2], b3 = BC[3];
    const bool d0 = DC && DC[0], d1 = DC && DC[1], d2 = DC && DC[2], d3 = DC && DC[3];
    const long first = b3 ? (d3 ? 2 : 1) : 0;
    const long last = b1 ? (d1 ? n - 2 : n - 1) : n;
    long K = -1;
    for (long j = 0; j <= m; ++j) {
        const bool fixed =
            (j == 0 && b0) || (j == m && b2) || (j == 1 && d0) || (j == m - 1 && d2);
        for (long i = 0; i <= n; ++i) {
            if (fixed || i < first || i > last) {
                map[i][j] = -1;
                continue;
            }
            map[i][j] = ++K;
            cind[K][0] = i;
            cind[K][1] = j;
        }
    }
    return K;
}

// The fixed control points from the curves into the net, later writes
// replacing earlier ones: the v-min and v-max columns (with the columns
// next to them from the derivative curves), then the u-min and u-max rows.
void write_fixed_points(const DirectionCurves &cu, const DirectionCurves &cv, const KnotVector *U,
                        const KnotVector *V, long n, long m, short p, short q, ControlPoint **net) {
    // slots: cu 0 = v-min (column 0), 1 = v-max (column m); cv 0 = u-max (row n), 1 = u-min (row 0)
    if (const Curve *C = cu.use[0]) {
        for (long i = 0; i <= n; ++i) net[i][0] = C->pol->Pw[i];
        if (const Curve *D = cu.use[2]) {
            const double s = (V->U[q + 1] - V->U[q]) / q;
            for (long i = 0; i <= n; ++i) {
                net[i][1] = C->pol->Pw[i];
                A_updcpt(s, D->pol->Pw[i], &net[i][1]);
            }
        }
    }
    if (const Curve *C = cu.use[1]) {
        for (long i = 0; i <= n; ++i) net[i][m] = C->pol->Pw[i];
        if (const Curve *D = cu.use[3]) {
            const double s = -(V->U[m + 1] - V->U[m]) / q;
            for (long i = 0; i <= n; ++i) {
                net[i][m - 1] = C->pol->Pw[i];
                A_updcpt(s, D->pol->Pw[i], &net[i][m - 1]);
            }
        }
    }
    if (const Curve *C = cv.use[1]) {
        for (long j = 0; j <= m; ++j) net[0][j] = C->pol->Pw[j];
        if (const Curve *D = cv.use[3]) {
            const double s = (U->U[p + 1] - U->U[p]) / p;
            for (long j = 0; j <= m; ++j) {
                net[1][j] = C->pol->Pw[j];
                A_updcpt(s, D->pol->Pw[j], &net[1][j]);
            }
        }
    }
    if (const Curve *C = cv.use[0]) {
        for (long j = 0; j <= m; ++j) net[n][j] = C->pol->Pw[j];
        if (const Curve *D = cv.use[2]) {
            const double s = -(U->U[n + 1] - U->U[n]) / p;
            for (long j = 0; j <= m; ++j) {
                net[n - 1][j] = C->pol->Pw[j];
                A_updcpt(s, D->pol->Pw[j], &net[n - 1][j]);
            }
        }
    }
}

// The storage of the rows 0..last: the assembled matrix of columns 0..K
// set to 0 with a row of values, or the per-row values and spans.
short open_rows(bool implicit, long last, long K, ObservationRows &rows, AllocationStack *own) {
    if (implicit) {
        rows.rows = S_getr2d(last, rows.p + rows.q + 1, own);
        rows.spans = rows.rows ? S_geti2d(last, 1, own) : nullptr;
        return rows.spans ? 0 : 1;
    }
    rows.A = S_getr2d(last, K, own);
    rows.scratch = rows.A ? S_getr1d(rows.p + rows.q + 1, own) : nullptr;
    if (!rows.scratch) return 1;
    for (long r = 0; r <= last; ++r) std::fill(rows.A[r], rows.A[r] + K + 1, 0.0);
    return 0;
}

// The basis tables of both directions (and, for derivative rows, their
// first derivatives).
short open_caches(std::initializer_list<BasisCache *> caches, AllocationStack *own) {
    for (BasisCache *c : caches)
        if (c->open(own)) return 1;
    return 0;
}

// Shows the implicit rows and the columns' indices to the accessor.
void expose_rows(ObservationMatrixStatics &s, const ObservationRows &rows, long **cind) {
    s.glo_a = rows.rows;
    s.glo_cind = cind;
    s.glo_uvsp = rows.spans;
}

// The rows are complete: unless there is at least one more row than
// columns, error 14 under name; else the accessor's sizes.
short close_rows(ObservationMatrixStatics &s, const ObservationRows &rows, long K,
                 const char *name) {
    if (!(rows.R > K)) return fail(KW_ERR_ARGUMENT, name);
    s.glo_me = rows.R;
    s.glo_nu = K;
    s.glo_p = rows.p;
    s.glo_q = rows.q;
    return 0;
}

// The solution of each column into its control point.
void place_solution(const ControlPoint *X, long **cind, long K, ControlPoint **net) {
    for (long c = 0; c <= K; ++c) net[cind[c][0]][cind[c][1]] = X[c];
}

}  // namespace

extern "C" {

short L_fetcha(long row, long column, double *out) {
    return fetch(fit1_statics, row, column, out, kFit1);
}

short L_fetcha2(long row, long column, double *out) {
    return fetch(fit2_statics, row, column, out, kFit2);
}

short N_fitsr1(Point *Q, double *W, double *u, double *v, long N, SurfaceBoundaryCurves *BC,
               SurfaceBoundaryCurves *DC, long n, long m, short p, short q, double *U, double *V,
               short storage, short method, short choice, LeastSquaresSolver solver, Surface *out,
               AllocationStack *stack) {
    StaticsReset reset(fit1_statics);
    LocalStack own;
    if (n < 1 || m < 1 || too_few_points(N, n, m) || n < p || m < q || (DC && !BC) ||
        (storage == KW_STORAGE_IMPLICIT && method == KW_LSQ_SVD && choice == KW_SOLVER_BUILT_IN) ||
        !Q || !u || !v || !out || !stack || (choice != KW_SOLVER_BUILT_IN && !solver))
        return fail(KW_ERR_ARGUMENT, kFit1);
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, kFit1);
    if ((storage != KW_STORAGE_ASSEMBLED && storage != KW_STORAGE_IMPLICIT) ||
        (choice == KW_SOLVER_BUILT_IN && method != KW_LSQ_SVD && method != KW_LSQ_NORMAL))
        return fail(KW_ERR_OPTION, kFit1);
    Curve *const none[4] = {nullptr, nullptr, nullptr, nullptr};
    Curve *const *bc = BC ? *BC : none;
    Curve *const *dc = DC ? *DC : nullptr;
    for (int e = 0; dc && e < 4; ++e)
        if (dc[e] && !bc[e]) return fail(KW_ERR_ARGUMENT, kFit1);

    DirectionCurves cu, cv;
    if (cu.settle(bc, dc, 0, 2, p, n, U, V, own) || cv.settle(bc, dc, 1, 3, q, m, V, U, own))
        return 1;
    if (U_surchk(out, n, m, p, q, n + p + 1, m + q + 1, kFit1, stack)) return 1;
    KnotVector *Uo = out->uknt, *Vo = out->vknt;
    KnotPlan pu, pv;
    plan_knots(U, Uo, cu.knots(), u, W, N, pu);
    plan_knots(V, Vo, cv.knots(), v, W, N, pv);
    if (place_knots(u, v, N, p, q, pu, pv, Uo, Vo)) return 1;
    if (cu.refine(Uo, p, n, own) || cv.refine(Vo, q, m, own)) return 1;

    long **map = S_geti2d(n, m, own);
    long **cind = map ? S_geti2d((n + 1) * (m + 1) - 1, 1, own) : nullptr;
    if (!cind) return 1;
    const long K = map_free_points(bc, dc, n, m, map, cind);
    if (K < 0) return fail(KW_ERR_ARGUMENT, kFit1);
    ControlPoint **net = out->net->Pw;
    write_fixed_points(cu, cv, Uo, Vo, n, m, p, q, net);

    ControlPoint *X = S_getc1d(K, own);
    Point *B = X ? S_getp1d(N, own) : nullptr;
    if (!B) return 1;
    const bool implicit = storage == KW_STORAGE_IMPLICIT;
    ObservationRows rows(p, q, map, net, B);
    BasisCache bu(Uo, p, false), bv(Vo, q, false);
    if (open_rows(implicit, N, K, rows, own) || open_caches({&bu, &bv}, own)) return 1;
    if (implicit) expose_rows(fit1_statics, rows, cind);
    if (point_rows(Q, W, u, v, N, bu, bv, Uo, n, Vo, m, rows) ||
        close_rows(fit1_statics, rows, K, kFit1))
        return 1;
    const long R = rows.R;

    if (choice != KW_SOLVER_BUILT_IN) {
        const short status = implicit ? solver(nullptr, L_fetcha, R, K, B, X)
                                      : solver(rows.A, nullptr, R, K, B, X);
        if (status == 1) return fail(KW_ERR_OPTION, kFit1);
    } else if (method == KW_LSQ_SVD) {
        double *w = S_getr1d(K, own);
        double **Vs = w ? S_getr2d(K, K, own) : nullptr;
        if (!Vs || M_svdcpf(rows.A, w, Vs, R, K)) return 1;
        // The cut scales with the column count, not the row count: a
        // singular value negligible against the largest stays so however
        // many points the fit takes, and a well-posed fit keeps every
        // value and stays a least-squares fit.
        if (!knotwork::detail::edit_singular_values(w, static_cast<double>(K + 1), K))
            return fail(KW_ERR_NUMERIC, "M_SVDSBF");
        if (M_svdsbf(rows.A, w, Vs, R, K, B, KW_DATA_POINTS, 0, X)) return 1;
    } else {
        const ColumnSource src{implicit ? nullptr : rows.A, L_fetcha, R};
        if (solve_normal(src, cind, p, q, K, B, X, own)) return 1;
    }
    place_solution(X, cind, K, net);
    return 0;
}

short N_fitsr2(Point *Q, double *W, double *u, double *v, long N, Point *Du, double *Wu, long nu,
               long *iu, Point *Dv, double *Wv, long nv, long *iv, long n, long m, short p,
               short q, double *U, double *V, Surface *out, AllocationStack *stack) {
    StaticsReset reset(fit2_statics);
    LocalStack own;
    if (!Du || nu < 0) nu = -1;
    if (!Dv || nv < 0) nv = -1;
    if (n < 1 || m < 1 || too_few_points(N, n, m) || n < p || m < q || !Q || !u || !v || !out ||
        !stack || (nu >= 0 && !iu) || (nv >= 0 && !iv))
        return fail(KW_ERR_ARGUMENT, kFit2);
    for (long k = 0; k <= nu; ++k)
        if (iu[k] < 0 || iu[k] > N) return fail(KW_ERR_ARGUMENT, kFit2);
    for (long k = 0; k <= nv; ++k)
        if (iv[k] < 0 || iv[k] > N) return fail(KW_ERR_ARGUMENT, kFit2);
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, kFit2);
    KnotVector Ug{n + p + 1, U}, Vg{m + q + 1, V};
    if ((U && E_kntdef(&Ug, p, kFit2)) || (V && E_kntdef(&Vg, q, kFit2))) return 1;

    if (U_surchk(out, n, m, p, q, n + p + 1, m + q + 1, kFit2, stack)) return 1;
    KnotVector *Uo = out->uknt, *Vo = out->vknt;
    KnotPlan pu, pv;
    plan_knots(U, Uo, nullptr, u, W, N, pu);
    plan_knots(V, Vo, nullptr, v, W, N, pv);
    if (place_knots(u, v, N, p, q, pu, pv, Uo, Vo)) return 1;

    const long K = (n + 1) * (m + 1) - 1;
    const long last = N + nu + nv + 2;
    long **map = S_geti2d(n, m, own);
    long **cind = map ? S_geti2d(K, 1, own) : nullptr;
    ControlPoint *X = cind ? S_getc1d(K, own) : nullptr;
    Point *B = X ? S_getp1d(last, own) : nullptr;
    if (!B) return 1;
    for (long j = 0, c = 0; j <= m; ++j)
        for (long i = 0; i <= n; ++i, ++c) {
            map[i][j] = c;
            cind[c][0] = i;
            cind[c][1] = j;
        }
    ObservationRows rows(p, q, map, out->net->Pw, B);
    BasisCache bu(Uo, p, false), bv(Vo, q, false), du(Uo, p, true), dv(Vo, q, true);
    if (open_rows(true, last, K, rows, own) || open_caches({&bu, &bv, &du, &dv}, own)) return 1;
    expose_rows(fit2_statics, rows, cind);
    if (point_rows(Q, W, u, v, N, bu, bv, Uo, n, Vo, m, rows)) return 1;
    // derivative rows: the derivatives of the u (v) basis in place of its values
    struct Section {
        const Point *D;
        const double *Wd;
        long last;
        const long *index;
        BasisCache &cu, &cv;
    };
    const Section sections[2] = {{Du, Wu, nu, iu, du, bv}, {Dv, Wv, nv, iv, bu, dv}};
    for (const Section &s : sections) {
        s.cu.reset();
        s.cv.reset();
        for (long k = 0; k <= s.last; ++k) {
            const long t = s.index[k];
            double f = 1.0;
            if (!inside(u[t], v[t], Uo, n, Vo, m) || !weight_factor(s.Wd, k, &f)) continue;
            const double *Nu = nullptr, *Nv = nullptr;
            long su = 0, sv = 0;
            if (s.cu.at(u[t], &Nu, &su) || s.cv.at(v[t], &Nv, &sv)) return 1;
            rows.add(Nu, su, Nv, sv, f, s.D[k]);
        }
    }
    if (close_rows(fit2_statics, rows, K, kFit2)) return 1;
    const ColumnSource src{nullptr, L_fetcha2, rows.R};
    if (solve_normal(src, cind, p, q, K, B, X, own)) return 1;
    place_solution(X, cind, K, out->net->Pw);
    return 0;
}

}  // extern "C"
