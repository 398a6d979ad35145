// Parts of a parameter range with a property: the knot spans of a curve
// that collapse to a point, the strips of a surface whose iso-curves
// collapse across the whole surface, the straight and curved runs of a
// curve, and the pieces between the interior knots where the tangent
// turns. Results are rows [start, end] on the caller's stack.
#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kGds = "N_CURGDS";
constexpr const char *kGdp = "N_SURGDP";
constexpr const char *kGlc = "N_CURGLC";
constexpr const char *kG1s = "N_CURG1S";

// Two consecutive control-polygon legs turning by less than this cosine
// keep a span a candidate for a straight run.
constexpr double kStraightCosine = 0.99985;
// Where inside each span of the other direction an iso-curve is sampled
// besides the span's end.
constexpr double kStripSample = 0.4522;

// Rows [start, end] grown one row at a time on a stack.
struct IntervalRows {
    AllocationStack *stack;
    double **rows = nullptr;
    long last = -1;

    // Appends [a, b]; 0, or 1 after an allocation failure (error 15).
    short append(double a, double b) {
        if (last < 0) {
            rows = S_getr2d(0, 1, stack);
            if (!rows) return 1;
        } else if (U_ralr2d(&rows, last, 1, last + 1, 1, stack)) {
            return 1;
        }
        ++last;
        rows[last][0] = a;
        rows[last][1] = b;
        return 0;
    }
};

// The index of the first non-empty span [U[j], U[j+1]] with j >= from and
// j <= m - p - 1, or m - p when there is none.
long nonempty_span_from(const double *U, long m, short p, long from) {
    long j = from;
    while (j < m - p && !(U[j] < U[j + 1])) ++j;
    return j;
}

// Calls visit(j) for every non-empty span [U[j], U[j+1]] of the domain, j
// from p to m-p-1, in order; a non-zero return of visit ends the walk and
// is handed back.
template <class Visit>
short for_each_domain_span(const double *U, long m, short p, Visit &&visit) {
    for (long j = nonempty_span_from(U, m, p, p); j < m - p;
         j = nonempty_span_from(U, m, p, j + 1)) {
        const short status = visit(j);
        if (status) return status;
    }
    return 0;
}

// The degenerate spans of a checked curve (see N_curgds); the results are
// written only when the search succeeds.
short degenerate_spans(Curve *C, double tol, double ***intervals, long *last,
                       AllocationStack *stack) {
    const short p = C->p;
    const long m = C->knt->m;
    const double *U = C->knt->U;
    const bool single = m <= 2 * p + 1;
    Point A;
    if (N_curevn(C, U[p], KW_SIDE_RIGHT, &A)) return 1;
    IntervalRows found{stack};
    double s = 0.0;          // length gathered by the current interval
    bool not_single = false; // a single span whose middle lies away
    const short status = for_each_domain_span(U, m, p, [&](long j) -> short {
        Point B;
        if (N_curevn(C, U[j + 1], KW_SIDE_RIGHT, &B)) return 1;
        bool degenerate = std::sqrt(squared_distance(A, B)) <= tol;
        if (degenerate && single) {
            Point M;
            if (N_curevn(C, 0.5 * (U[j] + U[j + 1]), KW_SIDE_RIGHT, &M)) return 1;
            if (std::sqrt(squared_distance(A, M)) + std::sqrt(squared_distance(M, B)) > tol) {
                not_single = true;
                return 2;
            }
        }
        double L = 0.0;
        if (degenerate) {
            if (N_gprcle(C, U[j], U[j + 1], tol, 1, &L)) return 1;
            degenerate = L <= tol;
        }
        if (!degenerate) {
            s = 0.0;
        } else if (s > 0.0 && s + L <= tol) {
            // A zero running length never absorbs its successor.
            found.rows[found.last][1] = U[j + 1];
            s += L;
        } else {
            if (found.append(U[j], U[j + 1])) return 1;
            s = L;
        }
        A = B;
        return 0;
    });
    if (status == 1) return 1;
    if (not_single) {
        *last = -1;
        return 0;
    }
    *last = found.last;
    if (found.last >= 0) *intervals = found.rows;
    return 0;
}

// Sizes of the work curve that holds iso-curves of either direction.
struct WorkSizes {
    long n;
    short p;
    long m;
};

// The list of one direction of N_surgdp: candidates from the boundary
// iso-curve along `along` at the first knot of the other direction, kept
// only while every sampled iso-curve has them with the same bounds.
short degenerate_strips(Surface *S, short along, double tol, Curve *work, WorkSizes sizes,
                        double ***intervals, long *last, AllocationStack *own,
                        AllocationStack *stack) {
    const KnotVector *across = along == KW_DIR_U ? S->vknt : S->uknt;
    const short e = along == KW_DIR_U ? S->q : S->p;
    const double *V = across->U;
    const long mv = across->m;
    U_defcur(work, sizes.n, sizes.p, sizes.m);
    if (N_tooscx(S, V[0], along, work, own)) return 1;
    double **cand = nullptr;
    long nc = -1;
    if (N_curgds(work, tol, &cand, &nc, stack)) return 1;
    if (nc < 0) return 0;

    // One sampled iso-curve: drop the candidates it does not repeat
    // exactly; 2 once nothing is left.
    auto sample = [&](double v) -> short {
        U_defcur(work, sizes.n, sizes.p, sizes.m);
        if (N_tooscx(S, v, along, work, own)) return 1;
        double **got = nullptr;
        long ng = -1;
        if (N_curgds(work, tol, &got, &ng, own)) return 1;
        long kept = 0;
        for (long c = 0; c <= nc; ++c) {
            bool present = false;
            for (long g = 0; g <= ng && !present; ++g)
                present = got[g][0] == cand[c][0] && got[g][1] == cand[c][1];
            if (!present) continue;
            cand[kept][0] = cand[c][0];
            cand[kept][1] = cand[c][1];
            ++kept;
        }
        nc = kept - 1;
        if (ng >= 0) U_kilr2d(got, own);
        return nc < 0 ? 2 : 0;
    };
    const short status = for_each_domain_span(V, mv, e, [&](long i) -> short {
        const short first = sample((1.0 - kStripSample) * V[i] + kStripSample * V[i + 1]);
        return first ? first : sample(V[i + 1]);
    });
    if (status == 1) return 1;
    *intervals = cand;
    *last = nc;
    return 0;
}

// True when no two consecutive legs of the control points P[j-p..j] turn
// by more than the straightness cosine; pairs with a zero leg pass.
bool legs_nearly_straight(const ControlPoint *P, long j, short p) {
    Point prev;
    G_vecdcp(P[j - p + 1], P[j - p], &prev);
    for (long i = j - p + 1; i < j; ++i) {
        Point leg;
        G_vecdcp(P[i + 1], P[i], &leg);
        if (dot(prev, prev) > 0.0 && dot(leg, leg) > 0.0) {
            double c = 1.0;
            if (G_veccos(prev, leg, &c)) {
                E_clrerr();  // legs too short to compare: not counted
            } else if (c < kStraightCosine) {
                return false;
            }
        }
        prev = leg;
    }
    return true;
}

// 1 when the piece [a, b] of C is straight within tol, 0 when not, -1
// when the piece cannot be extracted (NERR set). The work curve gets the
// whole curve's sizes back first.
int piece_straight(Curve *C, double a, double b, double tol, Curve *work, AllocationStack *own) {
    U_defcur(work, C->pol->n, C->p, C->knt->m);
    if (N_toocsg(C, a, b, work, own, own)) return -1;
    return U_iscurl(work, tol) ? 1 : 0;
}

}  // namespace

extern "C" {

short N_curgds(Curve *C, double tol, double ***intervals, long *last, AllocationStack *stack) {
    if (check_curve_shape(C, kGds)) return 1;
    return degenerate_spans(C, tol, intervals, last, stack);
}

short N_surgdp(Surface *S, double tol, short direction, double ***uIntervals, long *uLast,
               double ***vIntervals, long *vLast, AllocationStack *stack) {
    if (check_surface_shape(S, kGdp)) return 1;
    LocalStack own;
    const long cn = std::max(S->net->n, S->net->m);
    const short cp = std::max(S->p, S->q);
    const WorkSizes sizes{cn, cp, cn + cp + 1};
    Curve *work = S_getcur(sizes.n, sizes.p, sizes.m, own);
    if (!work) return 1;
    *uLast = -1;
    *vLast = -1;
    if ((direction == KW_DIR_U || direction == KW_DIR_UV) &&
        degenerate_strips(S, KW_DIR_U, tol, work, sizes, uIntervals, uLast, own, stack))
        return 1;
    if ((direction == KW_DIR_V || direction == KW_DIR_UV) &&
        degenerate_strips(S, KW_DIR_V, tol, work, sizes, vIntervals, vLast, own, stack))
        return 1;
    return 0;
}

short N_curglc(Curve *C, double tol, double ***intervals, short **flags, long *last,
               AllocationStack *stack) {
    if (check_curve_shape(C, kGlc)) return 1;
    if (C->p < 2) return fail(KW_ERR_DEGREE, kGlc);
    const short p = C->p;
    const long n = C->pol->n;
    const long m = C->knt->m;
    const double *U = C->knt->U;
    const ControlPoint *P = C->pol->Pw;
    LocalStack own;
    Curve *work = S_getcur(n, p, m, own);
    if (!work) return 1;
    double **rows = S_getr2d(0, 1, stack);
    if (!rows) return 1;
    short *kind = S_getf1d(0, stack);
    if (!kind) return 1;
    long k = 0;
    rows[0][0] = U[0];
    bool first = true;
    // Closes run k at u and opens run k+1 of the given kind there.
    auto open_run = [&](double u, short straight) -> short {
        if (U_ralr2d(&rows, k, 1, k + 1, 1, stack) || U_ralf1d(&kind, k, k + 1, stack)) return 1;
        rows[k][1] = u;
        ++k;
        rows[k][0] = u;
        kind[k] = straight;
        return 0;
    };
    const short status = for_each_domain_span(U, m, p, [&](long j) -> short {
        short straight = 0;
        if (legs_nearly_straight(P, j, p)) {
            const int s = piece_straight(C, U[j], U[j + 1], tol, work, own);
            if (s < 0) return 1;
            straight = static_cast<short>(s);
        }
        if (first) {
            kind[0] = straight;
            first = false;
            return 0;
        }
        if (straight && kind[k]) {
            // Does the straight run go on straight through this span?
            const int s = piece_straight(C, rows[k][0], U[j + 1], tol, work, own);
            if (s < 0) return 1;
            return s ? 0 : open_run(U[j], 1);
        }
        return straight != kind[k] ? open_run(U[j], straight) : 0;
    });
    if (status) return 1;
    rows[k][1] = U[m];
    *intervals = rows;
    *flags = kind;
    *last = k;
    return 0;
}

short N_curg1s(Curve *C, double angle, double ***intervals, long *last, AllocationStack *stack) {
    if (check_curve_shape(C, kG1s)) return 1;
    const short p = C->p;
    const long m = C->knt->m;
    const double *U = C->knt->U;
    LocalStack own;
    long *breaks = S_geti1d(m - 2 * p, own);
    if (!breaks) return 1;
    long k = 0;
    for (long j = p + 1; j < m - p;) {
        long r = j;  // the last index of the run of U[j]
        while (r + 1 < m - p && U[r + 1] == U[j]) ++r;
        if (U[j] > U[p] && U[j] < U[m - p]) {
            Point right[2], left[2];
            if (N_curder(C, U[j], KW_SIDE_RIGHT, 1, right) ||
                N_curder(C, U[j], KW_SIDE_LEFT, 1, left))
                return 1;
            double turn = 0.0;
            bool is_break = true;
            if (G_vecang(right[1], left[1], &turn))
                E_clrerr();  // a vanishing one-sided tangent is a break
            else
                is_break = turn > angle;
            if (is_break) breaks[k++] = j;
        }
        j = r + 1;
    }
    double **rows = S_getr2d(k, 1, stack);
    if (!rows) return 1;
    rows[0][0] = U[0];
    for (long i = 0; i < k; ++i) rows[i][1] = rows[i + 1][0] = U[breaks[i]];
    rows[k][1] = U[m];
    *intervals = rows;
    *last = k;
    return 0;
}

}  // extern "C"
