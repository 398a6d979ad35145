// One B-spline basis function N_i,p at a time: its value, its derivatives,
// its largest value and its extremes on each span of its support.
#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"

namespace {

using namespace knotwork::detail;

// Samples per degree in the first search for the maximum, and sub-steps of
// a re-search of a bracket.
constexpr int nok = 10;
// Newton steps per bracket, and brackets per search.
constexpr int itl = 20;

// Degree-0 values of the p+1 spans of the support of N_i,p: 1 on the span
// that holds u by the half-open rule of the side, 0 elsewhere.
template <int P = -1, class Set>
KW_HOT void degree_zero(const double *U, long i, int p_runtime, double u, bool right_limit,
                        Set &&set) {
    const int p = degree_of<P>(p_runtime);
    KW_UNROLL
    for (int j = 0; j <= p; ++j) {
        const double a = U[i + j];
        const double b = U[i + j + 1];
        const bool on = right_limit ? (a <= u && u < b) : (a < u && u <= b);
        set(j, 0, on ? 1.0 : 0.0);
    }
}

// Raises the degree-0 values of the support to degree p: get(j, k) reads
// N_i+j,k and set(j, k, v) writes it. A zero lower-degree term contributes
// nothing and is not divided, so empty spans never divide by zero. The
// in-place form (one row for all degrees) works because column k-1 is read
// at j+1 before position j+1 is overwritten.
template <int P = -1, class Get, class Set>
KW_HOT void raise_degree(const double *U, long i, int p_runtime, double u, Get &&get, Set &&set) {
    const int p = degree_of<P>(p_runtime);
    KW_UNROLL
    for (int k = 1; k <= p; ++k) {
        const double first = get(0, k - 1);
        double saved = first == 0.0 ? 0.0 : ((u - U[i]) * first) / (U[i + k] - U[i]);
        KW_UNROLL
        for (int j = 0; j <= p - k; ++j) {
            const double a = U[i + j + 1];
            const double b = U[i + j + k + 1];
            const double next = get(j + 1, k - 1);
            if (next == 0.0) {
                set(j, k, saved);
                saved = 0.0;
            } else {
                const double t = next / (b - a);
                set(j, k, saved + (b - u) * t);
                saved = (u - a) * t;
            }
        }
    }
}

// Argument tests shared by N_kntbad and N_kntbad_fast, in their order.
short check_single_derivative(const KnotVector *knots, long i, short p, double u, short side,
                              long n_d) {
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, "N_KNTBAD");
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTBAD");
    if (i < 0 || i > knots->m - p - 1) return fail(KW_ERR_INDEX, "N_KNTBAD");
    if (n_d < 0) return fail(KW_ERR_ARGUMENT, "N_KNTBAD");
    if (!side_valid(side)) return fail(KW_ERR_OPTION, "N_KNTBAD");
    return 0;
}

// The (p+1) x (p+1) scratch of single_derivatives: the caller's rows, or
// rows of fixed length in the frame.
struct RowTable {
    double **rows;
    double &operator()(int j, int k) const { return rows[j][k]; }
};
struct FrameTable {
    double *values;  // kBasisSlots x kBasisSlots
    double &operator()(int j, int k) const { return values[j * kBasisSlots + k]; }
};

// Value and derivatives of orders 0..n_d of N_i,p at u, arguments checked;
// table is (p+1) x (p+1) scratch, work p+1 entries.
template <int P, class Table>
KW_HOT void single_derivatives_t(const KnotVector *knots, long i, int p_runtime, double u,
                                 short side, long n_d, double *ders, const Table &table,
                                 double *work) {
    const int p = degree_of<P>(p_runtime);
    const double *U = knots->U;
    const long m = knots->m;
    // At the two ends of the domain every function is differentiated from
    // inside the domain, whatever the side: from the right at U[p], from the
    // left at U[m-p]. (On clamped knots only the functions that touch the
    // end are non-zero there; on unclamped ones the others are too.)
    bool right_limit = side == KW_SIDE_RIGHT;
    if (u == U[p])
        right_limit = true;
    else if (u == U[m - p])
        right_limit = false;
    if (right_limit ? (u < U[i] || u >= U[i + p + 1]) : (u <= U[i] || u > U[i + p + 1])) {
        for (long k = 0; k <= n_d; ++k) ders[k] = 0.0;
        return;
    }
    auto get = [&table](int j, int k) { return table(j, k); };
    auto set = [&table](int j, int k, double v) { table(j, k) = v; };
    degree_zero<P>(U, i, p, u, right_limit, set);
    raise_degree<P>(U, i, p, u, get, set);
    ders[0] = table(0, p);
    for (long k = p + 1; k <= n_d; ++k) ders[k] = 0.0;
    const int top = n_d < p ? static_cast<int>(n_d) : p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= k; ++j) work[j] = table(j, p - k);
        for (int jj = 1; jj <= k; ++jj) {
            const double f = static_cast<double>(p - k + jj);
            double saved = work[0] == 0.0 ? 0.0 : work[0] / (U[i + p - k + jj] - U[i]);
            for (int j = 0; j <= k - jj; ++j) {
                const double a = U[i + j + 1];
                const double b = U[i + j + p + jj - k + 1];
                if (work[j + 1] == 0.0) {
                    work[j] = f * saved;
                    saved = 0.0;
                } else {
                    const double t = work[j + 1] / (b - a);
                    work[j] = f * (saved - t);
                    saved = t;
                }
            }
        }
        ders[k] = work[0];
    }
}

void single_derivatives(const KnotVector *knots, long i, int p, double u, short side,
                        long n_d, double *ders, double **table, double *work) {
    single_derivatives_t<-1>(knots, i, p, u, side, n_d, ders, RowTable{table}, work);
}

// First derivative (order 1) or up to order 2 of N_i,p at x, side 1, with
// the argument tests of N_kntbad_fast.
template <int P, class Table>
KW_HOT short evaluate_at(KnotVector *knots, long i, short p, double x, long order, double *d,
                         const Table &table, double *work) {
    if (check_single_derivative(knots, i, p, x, KW_SIDE_RIGHT, order)) return 1;
    single_derivatives_t<P>(knots, i, p, x, KW_SIDE_RIGHT, order, d, table, work);
    return 0;
}

// N_kntbas: the value of N_i,p at u.
template <int P>
KW_HOT short basis_value(KnotVector *knots, long i, short p, double u, short side,
                         double *value) {
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, "N_KNTBAS");
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTBAS");
    const double *U = knots->U;
    const long m = knots->m;
    if (i < 0 || i > m - p - 1) return fail(KW_ERR_INDEX, "N_KNTBAS");
    switch (single_basis_shortcut(U, m, p, i, u, &side, value)) {
    case SingleBasis::known: return 0;
    case SingleBasis::bad_side: return fail(KW_ERR_OPTION, "N_KNTBAS");
    case SingleBasis::inside: break;
    }
    double N[kBasisSlots];
    auto get = [&N](int j, int) { return N[j]; };
    auto set = [&N](int j, int, double v) { N[j] = v; };
    degree_zero<P>(U, i, p, u, side == KW_SIDE_RIGHT, set);
    raise_degree<P>(U, i, p, u, get, set);
    *value = N[0];
    return 0;
}

// N_kntmax once its degree is tested and its scratch obtained.
template <int P, class Table>
short maximum_of(KnotVector *knots, long i, short p, double tol, double *maximum, double *at,
                 const Table &table, double *work) {
    const double *U = knots->U;
    if (i < 0 || i > knots->m - p - 1) return fail(KW_ERR_INDEX, "N_KNTMAX");
    bool inner_equal = true;
    for (long j = i + 2; j <= i + p; ++j) inner_equal = inner_equal && U[j] == U[i + 1];
    if (p == 1 || inner_equal) {
        *maximum = 1.0;
        *at = U[i + 1];
        return 0;
    }
    const double start = U[i];
    const double end = U[i + p + 1];
    double d[3];
    // First bracket: walk from the start of the support in steps of
    // 1/(p nok) of its length until the slope turns negative. The step
    // count is bounded so that knots out of order cannot stall the walk.
    const double h0 = (end - start) / (p * nok);
    double lo = start;
    double hi = start;
    for (long step = 0; hi < end && step <= static_cast<long>(p) * nok; ++step) {
        lo = hi;
        hi = std::min(hi + h0, end);
        if (evaluate_at<P>(knots, i, p, hi, 1, d, table, work)) return 1;
        if (d[1] < 0.0) break;
    }
    // The search is accepted where the Newton step is below tol, a
    // parameter distance. The test is on the step, not on N', so that it
    // does not depend on where the knots sit or on the support's length
    // (N' scales with 1 / length, and near a peak at x it cannot drop
    // below the rounding of x). The step is never asked to be finer than
    // a few roundings of the knots nor allowed coarser than 1e-6 of the
    // support, so that a tolerance given relative to a long knot range
    // still yields the peak value to about 1e-12.
    const double span = end - start;
    const double rounding =
        16.0 * std::numeric_limits<double>::epsilon() *
        std::max(span, std::max(std::fabs(start), std::fabs(end)));
    const double accept = std::max(std::min(tol, 1e-6 * span), rounding);
    for (int bracket = 0; bracket < itl; ++bracket) {
        double x = 0.5 * (lo + hi);
        for (int it = 0; it < itl; ++it) {
            if (evaluate_at<P>(knots, i, p, x, 2, d, table, work)) return 1;
            if (d[0] > 0.0 && d[1] == 0.0) {
                *maximum = d[0];
                *at = x;
                return 0;
            }
            if (division_unsafe(d[1], d[2])) return fail(KW_ERR_NUMERIC, "N_KNTMAX");
            const double step = d[1] / d[2];
            if (d[0] > 0.0 && d[2] < 0.0 && std::fabs(step) <= accept) {
                *maximum = d[0];
                *at = x;
                return 0;
            }
            x -= step;
            if (x <= start || x >= end) break;
        }
        // Narrow the bracket: step through it in nok parts and keep the
        // first part whose far end has a negative slope.
        const double h = (hi - lo) / nok;
        double from = lo;
        double to = lo;
        for (int k = 1; k <= nok; ++k) {
            from = to;
            to = lo + k * h;
            if (evaluate_at<P>(knots, i, p, to, 1, d, table, work)) return 1;
            if (d[1] < 0.0) break;
        }
        lo = from;
        hi = to;
    }
    return fail(KW_ERR_ITERATION, "N_KNTMAX");
}

// The argument tests of N_kntmma and its answers that need no search
// (degree 1, or all inner knots equal); true when *status is the answer.
bool extremes_without_search(KnotVector *knots, long i, short p, double *mins, double *maxs,
                             double *at, short *status) {
    const double *U = knots->U;
    *status = 0;
    if (i < 0 || i > knots->m - p - 1) {
        *status = fail(KW_ERR_INDEX, "N_KNTMMA");
        return true;
    }
    if (!degree_valid(p)) {
        *status = fail(KW_ERR_DEGREE, "N_KNTMMA");
        return true;
    }
    bool inner_equal = true;
    for (long j = i + 2; j <= i + p; ++j) inner_equal = inner_equal && U[j] == U[i + 1];
    if (p == 1) {
        mins[0] = mins[1] = 0.0;
        maxs[0] = maxs[1] = 1.0;
        *at = U[i + 1];
        return true;
    }
    if (inner_equal) {
        for (int j = 0; j <= p; ++j) {
            maxs[j] = 1.0;
            mins[j] = 1.0;
        }
        mins[0] = U[i] == U[i + 1] ? 1.0 : 0.0;
        mins[p] = U[i + p] == U[i + p + 1] ? 1.0 : 0.0;
        *at = U[i + 1];
        return true;
    }
    return false;
}

// N_kntmma past its tests: the peak, then the values at the span ends.
template <int P, class Table>
short extremes_by_search(KnotVector *knots, long i, short p, double tol, double *mins,
                         double *maxs, double *at, const Table &table, double *work) {
    const double *U = knots->U;
    double peak = 0.0;
    double where = 0.0;
    if (maximum_of<P>(knots, i, p, tol, &peak, &where, table, work)) return 1;
    long l = i + p;
    for (long j = i; j <= i + p; ++j) {
        if (U[j] <= where && where < U[j + 1]) {
            l = j;
            break;
        }
    }
    // The function rises to its peak and falls after it, so its extremes
    // on a span are its values at the span's ends.
    for (int j = 0; j <= p; ++j) {
        const long k = i + j;
        double a = 0.0;
        double b = 0.0;
        if (basis_value<P>(knots, i, p, U[k], KW_SIDE_RIGHT, &a)) return 1;
        if (basis_value<P>(knots, i, p, U[k + 1], KW_SIDE_RIGHT, &b)) return 1;
        if (k < l) {
            mins[j] = a;
            maxs[j] = b;
        } else if (k == l) {
            maxs[j] = peak;
            mins[j] = std::min(a, b);
        } else {
            mins[j] = b;
            maxs[j] = a;
        }
    }
    *at = where;
    return 0;
}

// The scratch of N_kntmax on a stack of the call: false after a refused
// block (error 15 recorded by the allocator).
bool search_scratch(short p, AllocationStack *stack, double ***table, double **work) {
    *table = S_getr2d(p, p, stack);
    if (!*table) return false;
    *work = S_getr1d(p, stack);
    return *work != nullptr;
}

}  // namespace

namespace knotwork::detail {

short basis_extremes_in_frame(KnotVector *knots, long i, short p, double tol, double *mins,
                              double *maxs, double *at) {
    short status = 0;
    if (extremes_without_search(knots, i, p, mins, maxs, at, &status)) return status;
    double values[kBasisSlots * kBasisSlots];
    double work[kBasisSlots];
    const FrameTable table{values};
    return by_degree(p, [&](auto tag) {
        return extremes_by_search<decltype(tag)::value>(knots, i, p, tol, mins, maxs, at, table,
                                                        work);
    });
}

}  // namespace knotwork::detail

extern "C" {

short N_kntbas(KnotVector *knots, long i, short p, double u, short side, double *value) {
    return basis_value<-1>(knots, i, p, u, side, value);
}

short N_kntbad_fast(KnotVector *knots, long i, short p, double u, short side, long n_d,
                    double *ders, double **table, double *work) {
    if (check_single_derivative(knots, i, p, u, side, n_d)) return 1;
    single_derivatives(knots, i, p, u, side, n_d, ders, table, work);
    return 0;
}

short N_kntbad(KnotVector *knots, long i, short p, double u, short side, long n_d,
               double *ders) {
    if (check_single_derivative(knots, i, p, u, side, n_d)) return 1;
    LocalStack stack;
    double **table = S_getr2d(p, p, stack);
    if (!table) return 1;
    double *work = S_getr1d(p, stack);
    if (!work) return 1;
    single_derivatives(knots, i, p, u, side, n_d, ders, table, work);
    return 0;
}

short N_kntmax(KnotVector *knots, long i, short p, double tol, double *maximum, double *at) {
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTMAX");
    LocalStack stack;
    double **table = nullptr;
    double *work = nullptr;
    if (!search_scratch(p, stack, &table, &work)) return 1;
    return by_degree(p, [&](auto tag) {
        return maximum_of<decltype(tag)::value>(knots, i, p, tol, maximum, at, RowTable{table},
                                                work);
    });
}

short N_kntmma(KnotVector *knots, long i, short p, double tol, double *mins, double *maxs,
               double *at) {
    short status = 0;
    if (extremes_without_search(knots, i, p, mins, maxs, at, &status)) return status;
    LocalStack stack;
    double **table = nullptr;
    double *work = nullptr;
    if (!search_scratch(p, stack, &table, &work)) return 1;
    return by_degree(p, [&](auto tag) {
        return extremes_by_search<decltype(tag)::value>(knots, i, p, tol, mins, maxs, at,
                                                        RowTable{table}, work);
    });
}

}  // extern "C"
