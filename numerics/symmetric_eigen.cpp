// Eigenvalues and eigenvectors of a real symmetric matrix: Householder
// reduction to tridiagonal form, then QL iterations with implicit shifts.
#include <cfloat>
#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// QL steps allowed for one eigenvalue; a further step fails the call.
constexpr long itl = 30;

// x / y through the overflow guard; false (nothing written) when refused.
inline bool guarded_quotient(double x, double y, double &out) {
    if (M_chkfop(x, y, 4)) return false;
    out = x / y;
    return true;
}

// The sine or cosine x / r of a QL rotation, r = hypot(f, g) above DBL_MIN
// and |x| <= r: the quotient cannot overflow, and when it falls below the
// normal range it is a vanishing sine or cosine, not a failure. It is taken
// as the division gives it (gradually underflowed, 0 below the subnormal
// range) rather than flushed to 0: the product of a tiny sine with a large
// coupling further up the sweep can still matter, and without it the
// iteration stalls on matrices that mix very large and very small entries.
inline double rotation_quotient(double x, double r) { return x / r; }

// Householder reduction of Z (lower triangle read) to tridiagonal form:
// diagonal into d, subdiagonal into e. False after a refused division.
bool tridiagonalise(double **Z, double *d, double *e, long n) {
    for (long i = n; i >= 1; --i) {
        const long l = i - 1;
        double h = 0.0;
        double scale = 0.0;
        if (l > 0)
            for (long k = 0; k <= l; ++k) scale += std::fabs(Z[i][k]);
        if (l > 0 && scale > DBL_MIN) {
            for (long k = 0; k <= l; ++k) {
                if (!guarded_quotient(Z[i][k], scale, Z[i][k])) return false;
                h += Z[i][k] * Z[i][k];
            }
            double f = Z[i][l];
            double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
            e[i] = scale * g;
            h -= f * g;
            Z[i][l] = f - g;
            f = 0.0;
            for (long j = 0; j <= l; ++j) {
                if (!guarded_quotient(Z[i][j], h, Z[j][i])) return false;
                g = 0.0;
                for (long k = 0; k <= j; ++k) g += Z[j][k] * Z[i][k];
                for (long k = j + 1; k <= l; ++k) g += Z[k][j] * Z[i][k];
                if (!guarded_quotient(g, h, e[j])) return false;
                f += e[j] * Z[i][j];
            }
            double hh;
            if (!guarded_quotient(f, h + h, hh)) return false;
            for (long j = 0; j <= l; ++j) {
                f = Z[i][j];
                g = e[j] - hh * f;
                e[j] = g;
                for (long k = 0; k <= j; ++k) Z[j][k] -= f * e[k] + g * Z[i][k];
            }
        } else {
            e[i] = Z[i][l];
        }
        d[i] = h;
    }
    d[0] = 0.0;
    e[0] = 0.0;
    return true;
}

// Builds the accumulated orthogonal transformation over Z; d receives the
// diagonal of the tridiagonal form.
void accumulate(double **Z, double *d, long n) {
    for (long i = 0; i <= n; ++i) {
        const long l = i - 1;
        if (d[i] != 0.0) {
            for (long j = 0; j <= l; ++j) {
                double g = 0.0;
                for (long k = 0; k <= l; ++k) g += Z[i][k] * Z[k][j];
                for (long k = 0; k <= l; ++k) Z[k][j] -= g * Z[k][i];
            }
        }
        d[i] = Z[i][i];
        Z[i][i] = 1.0;
        for (long j = 0; j <= l; ++j) Z[j][i] = Z[i][j] = 0.0;
    }
}

// QL iterations with implicit shifts on the tridiagonal (d, e), rotating
// the columns of V. Eigenvalue l goes to values[l] once found. Returns 0,
// 11 (refused division) or 12 (an eigenvalue not found within itl steps).
long ql_implicit(double *d, double *e, double **V, double *values, long n) {
    for (long i = 1; i <= n; ++i) e[i - 1] = e[i];
    e[n] = 0.0;
    for (long l = 0; l <= n; ++l) {
        long steps = 0;
        for (;;) {
            long m = l;
            for (; m < n; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                if (std::fabs(e[m]) + dd == dd) break;
            }
            if (m == l) {
                values[l] = d[l];
                break;
            }
            if (steps == itl) return 12;
            ++steps;

            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = L_pythag(g, 1.0);
            g = d[m] - d[l] + e[l] / (g >= 0.0 ? g + std::fabs(r) : g - std::fabs(r));
            double s = 1.0, c = 1.0, p = 0.0;
            bool early = false;
            for (long i = m - 1; i >= l; --i) {
                const double f = s * e[i];
                const double b = c * e[i];
                r = L_pythag(f, g);
                e[i + 1] = r;
                if (r <= DBL_MIN) {
                    // A vanishing rotation: deflate and start again.
                    d[i + 1] -= p;
                    e[m] = 0.0;
                    early = true;
                    break;
                }
                s = rotation_quotient(f, r);
                c = rotation_quotient(g, r);
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                for (long k = 0; k <= n; ++k) {
                    const double t = V[k][i + 1];
                    V[k][i + 1] = s * V[k][i] + c * t;
                    V[k][i] = c * V[k][i] - s * t;
                }
            }
            if (early) continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0.0;
        }
    }
    return 0;
}

}  // namespace

extern "C" {

double L_pythag(double a, double b) {
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    const double p = fa > fb ? fa : fb;
    const double q = fa > fb ? fb : fa;
    if (p == 0.0) return 0.0;
    if (std::isinf(p)) return p;
    const double t = q / p;
    return p * std::sqrt(1.0 + t * t);
}

short M_rmaevv(RealMatrix *A, double *values, RealMatrix *V, AllocationStack *stack) {
    const long n = A->n;
    if (A->m != n) return fail(7, "M_RMAEVV");
    // The matrix is read as full storage: a band holds too few entries per
    // row, and an empty record holds none.
    if (A->kind == KW_MATRIX_BANDED || n < 0 || !A->rows) return fail(14, "M_RMAEVV");
    if (M_rmachk(V, n, n, KW_MATRIX_FULL, n, "M_RMAEVV", stack)) return 1;

    LocalStack local;
    double *d = S_getr1d(n, local);
    if (!d) return 1;
    double *e = S_getr1d(n, local);
    if (!e) return 1;
    double **Z = S_getr2d(n, n, local);
    if (!Z) return 1;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= n; ++j) Z[i][j] = A->rows[i][j];

    if (!tridiagonalise(Z, d, e, n)) return fail(11, "M_RMAEVV");
    accumulate(Z, d, n);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= n; ++j) V->rows[i][j] = Z[i][j];

    const long code = ql_implicit(d, e, V->rows, values, n);
    if (code != 0) return fail(code, "M_RMAEVV");
    return 0;
}

}  // extern "C"
