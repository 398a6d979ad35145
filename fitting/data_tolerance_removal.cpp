// Knot removal driven by accumulated error bounds at data parameters: the
// curve of a fit loses interior knots, cheapest bound first, for as long as
// every inner datum's bound stays within the tolerance. One procedure serves
// the three entry points; end protection and knot classes are its options.
#include <cfloat>
#include <cmath>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "tools/knot_kernels.h"

namespace {

using knotwork::detail::LocalStack;
using knotwork::detail::support_data_ranges;
using knotwork::detail::removal_compact;
using knotwork::detail::removal_delete_knot;
using knotwork::detail::removal_indices;
using knotwork::detail::removal_left;
using knotwork::detail::removal_recurrences;
using knotwork::detail::removal_right;
using knotwork::detail::removal_write_back;
using knotwork::detail::Row;

// The bound of a knot that may not go: rejected, protected or class 0.
constexpr double NOREM = 1e25;

struct Options {
    short type;   // EndSelector of the protected ends; other values none
    long k;       // protected positions at each protected end
    long *cls;    // knot classes, or null for no classes
};

bool protected_knot(const Options &o, long r, long p, long n) {
    const bool start = (o.type == 1 || o.type == 3) && r <= p + o.k;
    const bool end = (o.type == 2 || o.type == 3) && r >= n - o.k + 1;
    return start || end;
}

// The bound of the run ending at index i (S[i] copies), or DBL_MAX for an
// index that ends no removable run.
short run_bound(Curve *C, long i, const long *S, double *B) {
    if (S[i] < 1 || S[i] > C->p) {
        *B = NOREM;
        return 0;
    }
    return N_toocrb(C, i, S[i], B);
}

short reduce(Curve *C, const double *u, double *e, long N, double tol, const Options &o) {
    const short p = C->p;
    long n = C->pol->n;
    long m = C->knt->m;
    double *U = C->knt->U;
    LocalStack own;
    double *B = S_getr1d(m, own);
    long *S = B ? S_geti1d(m, own) : nullptr;
    long *first = S ? S_geti1d(n, own) : nullptr;
    long *last = first ? S_geti1d(n, own) : nullptr;
    double *t = last ? S_getr1d(N, own) : nullptr;
    ControlPoint *T = t ? S_getc1d(2 * p, own) : nullptr;
    if (!T) return 1;
    for (long i = 0; i <= m; ++i) {
        B[i] = DBL_MAX;
        S[i] = 0;
    }
    // Runs of equal interior knots, judged by the index of their last copy;
    // a run joined to an end knot is never a candidate.
    for (long i = p + 1; i <= n;) {
        long r = i;
        while (r < n && U[r + 1] == U[r]) ++r;
        if (U[i] != U[i - 1] && U[r] != U[r + 1]) {
            S[r] = r - i + 1;
            if (run_bound(C, r, S, &B[r])) return 1;
        } else {
            B[r] = NOREM;
        }
        i = r + 1;
    }
    long cmax = 0;
    if (o.cls) {
        for (long i = 0; i <= m; ++i) {
            if (o.cls[i] > cmax) cmax = o.cls[i];
            if (o.cls[i] <= 0) B[i] = NOREM;
        }
    }
    // Data index ranges of the basis functions' supports (inner data only).
    support_data_ranges(U, n, p, u, N, first, last);
    long c = 1;
    for (;;) {
        if (n <= p) return 0;
        // The cheapest candidate; the lowest index wins a tie.
        long r = -1;
        double b = NOREM;
        if (o.cls) {
            for (long i = p + 1; i <= n; ++i)
                if (o.cls[i] == c && B[i] < b) {
                    b = B[i];
                    r = i;
                }
            if (r < 0) {
                if (c < cmax) {
                    ++c;
                    continue;
                }
                return 0;
            }
        } else {
            r = p + 1;
            b = B[r];
            for (long i = p + 2; i <= n; ++i)
                if (B[i] < b) {
                    b = B[i];
                    r = i;
                }
            if (b == DBL_MAX || b == NOREM) return 0;
        }
        if (protected_knot(o, r, p, n)) {
            B[r] = NOREM;
            continue;
        }
        const long s = S[r];
        // Trial bounds over the data the changed control points carry.
        const bool odd = (p + s) % 2 == 1;
        const long i0 = odd ? r - (p + s + 1) / 2 : r - (p + s) / 2;
        double A = 0.0, alpha = 0.0, beta = 0.0;
        long ja = first[i0];
        long jb = last[i0];
        if (odd) {
            alpha = (U[r] - U[i0]) / (U[i0 + p + 1] - U[i0]);
            beta = (U[r] - U[i0 + 1]) / (U[i0 + p + 2] - U[i0 + 1]);
            A = alpha / (alpha + beta);
            jb = last[i0 + 1];
        }
        bool pass = true;
        for (long j = ja; j <= jb; ++j) {
            double N0 = 0.0;
            if (N_kntbas(C->knt, i0, p, u[j], KW_SIDE_RIGHT, &N0)) return 1;
            double w = N0;
            if (odd) {
                double N1 = 0.0;
                if (N_kntbas(C->knt, i0 + 1, p, u[j], KW_SIDE_RIGHT, &N1)) return 1;
                w = std::fabs(A * alpha * N0 - (1.0 - A) * (1.0 - beta) * N1);
            }
            t[j] = e[j] + w * b;
            if (t[j] > tol) {
                pass = false;
                break;
            }
        }
        if (!pass) {
            B[r] = NOREM;
            continue;
        }
        for (long j = ja; j <= jb; ++j) e[j] = t[j];
        // Remove one copy of U[r].
        const Row<ControlPoint> P{C->pol->Pw};
        const double ur = U[r];
        knotwork::detail::RemovalPass rp = removal_indices(r, s, p, 0);
        removal_recurrences(rp, P, 0, T, [&](int side, long idx) {
            return side == 0 ? removal_left(U, ur, p, idx) : removal_right(U, ur, p, idx, 0);
        });
        if (odd) T[rp.jj + 1] = knotwork::detail::mix(A, T[rp.jj + 1], 1.0 - A, T[rp.ii - 1]);
        removal_write_back(rp, P, 0, T);
        if (s > 1) S[r - 1] = s - 1;
        for (long i = r + 1; i <= m; ++i) {
            B[i - 1] = B[i];
            S[i - 1] = S[i];
            if (o.cls) o.cls[i - 1] = o.cls[i];
        }
        removal_delete_knot(U, r, m, 0);
        removal_compact(P, n, r, s, p, 1);
        --n;
        --m;
        U_defcur(C, n, p, m);
        if (n == p) return 0;
        // Fresh bounds near the removal; a rejected knot stays rejected.
        const long lo = std::max<long>(p + 1, r - p);
        const long hi = std::min<long>(n, r + p - s);
        for (long i = lo; i <= hi; ++i)
            if (U[i] != U[i + 1] && B[i] != NOREM && run_bound(C, i, S, &B[i])) return 1;
        for (long i = std::max<long>(0, r - p - 1); i <= r - s; ++i)
            while (last[i] + 1 <= N && u[last[i] + 1] < U[i + p + 1]) ++last[i];
        for (long i = r - s + 1; i <= n; ++i) {
            first[i] = first[i + 1];
            last[i] = last[i + 1];
        }
    }
}

}  // namespace

extern "C" {

short N_fitcra(Curve *curve, double *u, double *e, long N, double tol) {
    return reduce(curve, u, e, N, tol, Options{0, 0, nullptr});
}

short N_fitcrd(Curve *curve, double *u, double *e, long N, double tol, short type, long k) {
    return reduce(curve, u, e, N, tol, Options{type, k, nullptr});
}

short N_fitcrp(Curve *curve, long *classes, double *u, double *e, long N, double tol, short type,
               long k) {
    return reduce(curve, u, e, N, tol, Options{type, k, classes});
}

}  // extern "C"
