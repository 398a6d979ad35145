// The p+1 non-zero B-spline basis functions of a span and their
// derivatives, at one parameter or along an ascending list; the
// derivatives of the rational basis of a curve; Greville abscissae and the
// refinement of a knot vector by halving its longest spans.
#include <algorithm>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// Scratch of the derivative recurrence on a stack: the triangle (p+1) x
// (p+1) and four rows of p+1 (left, right and the two coefficient rows).
struct StackScratch {
    double **ndu = nullptr;
    double **rows = nullptr;
    // The indices passed are the highest ones, so (p, p) gives p+1 rows of p+1. The arrays belong
    // to the caller's stack, which must outlive every run.
    bool get(int p, AllocationStack *stack) {
        ndu = S_getr2d(p, p, stack);
        if (!ndu) return false;
        rows = S_getr2d(3, p, stack);
        return rows != nullptr;
    }
    template <class Store>
    void run(const double *U, long s, int p, double u, int du, Store &&store) {
        // Rows 0 and 1 serve as left and right; rows + 2 hands over the last two as the
        // alternating coefficient pair.
        basis_derivatives<-1>(U, s, p, u, du, rows[0], rows[1], ndu, rows + 2, store);
    }
};

}  // namespace

extern "C" {

// Checks range, degree and knot count in that order, so the first fault decides the error
// reported; N needs p+1 entries.
short N_kntalb(KnotVector *knots, short p, double u, short side, double *N, long *span) {
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, "N_KNTALB");
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTALB");
    if (!knots_fit_degree(knots, p)) return fail(KW_ERR_KNOTS, "N_KNTALB");
    return basis_at(knots, p, u, side, N, span);
}

// Writes the rows at the domain ends directly, then marches one span forward through the rest, so
// u must ascend: the span never moves back.
short N_kntabu(KnotVector *knots, short p, double *u, long n, short side, double **N,
               long *span) {
    if (n < 0) return fail(KW_ERR_INDEX, "N_KNTABU");
    const double *U = knots->U;
    const long m = knots->m;
    // Written as negated comparisons so that a NaN at either end fails too. Only the first and
    // last parameters are tested.
    if (!(u[0] >= U[0]) || !(u[n] <= U[m])) return fail(KW_ERR_ARGUMENT, "N_KNTABU");
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTABU");
    if (!knots_fit_degree(knots, p)) return fail(KW_ERR_KNOTS, "N_KNTABU");
    const long last_span = m - p - 1;
    long first = 0;
    long last = n;
    // The rows at the domain ends by the end rules of a single row, which
    // do not consult the side: (1, 0, ..., 0) and (0, ..., 0, 1) where the
    // knots are clamped, the rows from inside the domain where they are not.
    if (u[0] == U[p]) {
        // At a domain end the side is not looked at and the call cannot fail, so its result is not
        // tested.
        basis_at(knots, p, u[0], KW_SIDE_RIGHT, N[0], &span[0]);
        first = 1;
    }
    if (u[n] == U[m - p]) {
        basis_at(knots, p, u[n], KW_SIDE_LEFT, N[n], &span[n]);
        last = n - 1;
    }
    // Nothing is left between the ends: with n = 1 and both parameters at domain ends, first = 1
    // and last = 0.
    if (last < first) return 0;
    long s = 0;
    if (N_kntfsp(knots, p, u[first], side, &s)) return 1;
    LocalStack stack;
    double *left = S_getr1d(p, stack);
    if (!left) return 1;
    double *right = S_getr1d(p, stack);
    if (!right) return 1;
    for (long i = first; i <= last; ++i) {
        span[i] = s;
        basis_row(U, s, p, u[i], N[i], left, right);
        // The guard keeps u[n + 1], past the end of the list, from being read.
        if (i < last) s = advance_span(U, last_span, s, u[i + 1], side);
    }
    return 0;
}

short N_kntadb(KnotVector *knots, short p, double u, short side, long k, double **D,
               long *span) {
    if (k < 0) return fail(KW_ERR_ARGUMENT, "N_KNTADB");
    long s = 0;
    if (N_kntfsp(knots, p, u, side, &s)) return 1;
    *span = s;
    // A polynomial of degree p has no derivatives above order p: with p = 2 and k = 4, rows 3 and
    // 4 are zeroed here and the recurrence fills rows 0 to 2.
    for (long q = p + 1; q <= k; ++q)
        for (int j = 0; j <= p; ++j) D[q][j] = 0.0;
    LocalStack stack;
    StackScratch scratch;
    if (!scratch.get(p, stack)) return 1;
    // The recurrence indexes its table by p - q, so the order must not exceed p.
    const int du = static_cast<int>(std::min<long>(p, k));
    scratch.run(knots->U, s, p, u, du, [D](int q, int r, double v) { D[q][r] = v; });
    return 0;
}

short N_kntadu(KnotVector *knots, short p, double *u, long n, short side, long k, double ***D,
               long *span) {
    if (n < 0) return fail(KW_ERR_INDEX, "N_KNTADU");
    if (k < 0) return fail(KW_ERR_ARGUMENT, "N_KNTADU");
    long s = 0;
    // Both end parameters are searched before any derivative is written, so a failure at either
    // leaves D untouched.
    if (N_kntfsp(knots, p, u[n], side, &span[n])) return 1;
    if (N_kntfsp(knots, p, u[0], side, &s)) return 1;
    const double *U = knots->U;
    const long last_span = knots->m - p - 1;
    span[0] = s;
    // Stops before n, whose span is already known.
    for (long i = 1; i < n; ++i) {
        s = advance_span(U, last_span, s, u[i], side);
        span[i] = s;
    }
    for (long q = p + 1; q <= k; ++q)
        for (int j = 0; j <= p; ++j)
            for (long i = 0; i <= n; ++i) D[q][j][i] = 0.0;
    LocalStack stack;
    StackScratch scratch;
    if (!scratch.get(p, stack)) return 1;
    const int du = static_cast<int>(std::min<long>(p, k));
    // One scratch serves all parameters, since each run rebuilds the table from its own span.
    for (long i = 0; i <= n; ++i) {
        scratch.run(U, span[i], p, u[i], du,
                    [D, i](int q, int r, double v) { D[q][r][i] = v; });
    }
    return 0;
}

short N_kntacd(Curve *curve, double u, short side, long k, double **R, long *span) {
    KnotVector *knots = curve->knt;
    const short p = curve->p;
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, "N_KNTACD");
    if (k < 0) return fail(KW_ERR_ARGUMENT, "N_KNTACD");
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTACD");
    // With n = m - p - 1, the largest span s is n, so the control points s-p..s read below exist.
    if (curve->pol->n + p + 1 != knots->m) return fail(KW_ERR_CURVE_DEF, "N_KNTACD");
    LocalStack stack;
    double **D = S_getr2d(k, p, stack);
    if (!D) return 1;
    long s = 0;
    if (N_kntadb(knots, p, u, side, k, D, &s)) return 1;
    double *W = S_getr1d(k, stack);
    if (!W) return 1;
    long **B = S_geti2d(k, k, stack);
    if (!B) return 1;
    M_pastri(B, k);
    const ControlPoint *P = curve->pol->Pw + (s - p);
    double w[kBasisSlots];
    // A non-rational curve gets weights of 1; W[0] is then 1 and the higher W[q] are 0 up to
    // rounding, so R reproduces D.
    for (int j = 0; j <= p; ++j) w[j] = weight_of(P[j]);
    for (long q = 0; q <= k; ++q) {
        double sum = 0.0;
        for (int j = 0; j <= p; ++j) sum += w[j] * D[q][j];
        W[q] = sum;
    }
    rational_quotient<-1>(D, R, w, W, B, static_cast<int>(k), p);
    *span = s;
    return 0;
}

// Each inner g[i] is the mean of the p knots U[i+1..i+p]. For p = 2 and knots 0,0,0,1,2,2,2 the
// result is 0, 0.5, 1.5, 2. A degree below 1 or too few knots returns with g unwritten.
void N_kntand(KnotVector *knots, short p, double *g) {
    const double *U = knots->U;
    const long m = knots->m;
    const long n = m - p - 1;
    if (n < 0 || p < 1) return;
    const double inv = 1.0 / p;
    g[0] = U[0];
    for (long i = 1; i < n; ++i) {
        double sum = 0.0;
        for (long j = i + 1; j <= i + p; ++j) sum += U[j];
        g[i] = inv * sum;
    }
    g[n] = U[m];
}

// Inserts up to k knots in place, so U must have room for k more. For p = 1 and knots 0,0,1,3,3,
// the first pass adds 2 and the second 0.5.
void N_kntadd(KnotVector *knots, short p, long k) {
    if (p < 0) return;
    double *U = knots->U;
    long m = knots->m;
    for (long pass = 0; pass < k; ++pass) {
        long best = -1;
        double best_len = 0.0;
        for (long i = p; i <= m - p - 1; ++i) {
            const double len = U[i + 1] - U[i];
            // The strict comparison keeps the leftmost of equally long spans.
            if (best < 0 || len > best_len) {
                best = i;
                best_len = len;
            }
        }
        if (best < 0) break;
        const double mid = 0.5 * (U[best] + U[best + 1]);
        // Shifts from the top down, so that each knot is copied before its slot is overwritten.
        for (long j = m; j > best; --j) U[j + 1] = U[j];
        U[best + 1] = mid;
        ++m;
    }
    knots->m = m;
}

}  // extern "C"
