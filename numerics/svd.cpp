// Singular value decomposition A = U W V^T (Householder bidiagonalisation
// and implicit shifted QR) and the solve x = V W^-1 U^T b from it.
#include <cmath>

#include "core/internal.h"
#include "numerics/singular_values.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Passes allowed per singular value: the pass that finds the value not yet
// converged after MXITS_SVD - 1 QR steps fails the decomposition.
constexpr long MXITS_SVD = 30;

// Singular values at or below the largest times m times SVDTOL are
// negligible; a largest value at or below SVDTOL leaves nothing to solve.
constexpr double SVDTOL = 6e-8;

// |p| when q >= 0, -|p| otherwise.
inline double sign_of(double p, double q) { return q >= 0.0 ? std::fabs(p) : -std::fabs(p); }

inline double hypot_direct(double p, double q) { return std::sqrt(p * p + q * q); }

// Rotates columns j and i of rows 0..last: (y, z) -> (y c + z s, z c - y s).
void rotate_columns(double **X, long last, long j, long i, double c, double s) {
    for (long r = 0; r <= last; ++r) {
        const double y = X[r][j];
        const double z = X[r][i];
        X[r][j] = y * c + z * s;
        X[r][i] = z * c - y * s;
    }
}

// Householder reduction of A to upper bidiagonal form: the diagonal into W,
// the superdiagonal into r; returns the running norm max(|W[i]| + |r[i]|).
double bidiagonalise(double **A, double *W, double *r, long m, long n) {
    double g = 0.0, scale = 0.0, a_norm = 0.0;
    for (long i = 0; i <= n; ++i) {
        const long l = i + 1;
        r[i] = scale * g;
        g = 0.0;
        double s = 0.0;
        scale = 0.0;
        for (long k = i; k <= m; ++k) scale += std::fabs(A[k][i]);
        if (scale != 0.0) {
            for (long k = i; k <= m; ++k) {
                A[k][i] /= scale;
                s += A[k][i] * A[k][i];
            }
            double f = A[i][i];
            g = -sign_of(std::sqrt(s), f);
            const double h = f * g - s;
            A[i][i] = f - g;
            for (long j = l; j <= n; ++j) {
                double sum = 0.0;
                for (long k = i; k <= m; ++k) sum += A[k][i] * A[k][j];
                f = sum / h;
                for (long k = i; k <= m; ++k) A[k][j] += f * A[k][i];
            }
            for (long k = i; k <= m; ++k) A[k][i] *= scale;
        }
        W[i] = scale * g;
        g = 0.0;
        s = 0.0;
        scale = 0.0;
        if (i < n) {
            for (long k = l; k <= n; ++k) scale += std::fabs(A[i][k]);
            if (scale != 0.0) {
                for (long k = l; k <= n; ++k) {
                    A[i][k] /= scale;
                    s += A[i][k] * A[i][k];
                }
                const double f = A[i][l];
                g = -sign_of(std::sqrt(s), f);
                const double h = f * g - s;
                A[i][l] = f - g;
                for (long k = l; k <= n; ++k) r[k] = A[i][k] / h;
                if (i < m) {
                    for (long j = l; j <= m; ++j) {
                        double sum = 0.0;
                        for (long k = l; k <= n; ++k) sum += A[j][k] * A[i][k];
                        for (long k = l; k <= n; ++k) A[j][k] += sum * r[k];
                    }
                }
                for (long k = l; k <= n; ++k) A[i][k] *= scale;
            }
        }
        a_norm = std::fmax(a_norm, std::fabs(W[i]) + std::fabs(r[i]));
    }
    return a_norm;
}

// Accumulates the right-hand transformations into V.
void accumulate_right(double **A, double **V, const double *r, long n) {
    double g = 0.0;
    long l = n + 1;
    for (long i = n; i >= 0; --i) {
        if (i < n) {
            if (g != 0.0) {
                for (long j = l; j <= n; ++j) V[j][i] = (A[i][j] / A[i][l]) / g;
                for (long j = l; j <= n; ++j) {
                    double s = 0.0;
                    for (long k = l; k <= n; ++k) s += A[i][k] * V[k][j];
                    for (long k = l; k <= n; ++k) V[k][j] += s * V[k][i];
                }
            }
            for (long j = l; j <= n; ++j) V[i][j] = V[j][i] = 0.0;
        }
        V[i][i] = 1.0;
        g = r[i];
        l = i;
    }
}

// Accumulates the left-hand transformations over A, which becomes U.
void accumulate_left(double **A, const double *W, long m, long n) {
    for (long i = n; i >= 0; --i) {
        const long l = i + 1;
        double g = W[i];
        if (i < n)
            for (long j = l; j <= n; ++j) A[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            if (i < n) {
                for (long j = l; j <= n; ++j) {
                    double s = 0.0;
                    for (long k = l; k <= m; ++k) s += A[k][i] * A[k][j];
                    const double f = (s / A[i][i]) * g;
                    for (long k = i; k <= m; ++k) A[k][j] += f * A[k][i];
                }
            }
            for (long j = i; j <= m; ++j) A[j][i] *= g;
        } else {
            for (long j = i; j <= m; ++j) A[j][i] = 0.0;
        }
        A[i][i] += 1.0;
    }
}

// Diagonalises the bidiagonal form (W, r) by implicit shifted QR steps,
// rotating U (over A) and V along. Returns false when a singular value is
// still not converged at its MXITS_SVD-th pass.
bool diagonalise(double **A, double *W, double **V, double *r, long m, long n, double a_norm) {
    for (long k = n; k >= 0; --k) {
        for (long its = 1;; ++its) {
            // Split: a negligible superdiagonal r[l] ends the block; a
            // negligible W[l-1] asks for its cancellation first. r[0] is
            // zero by construction; l = 0 stops the search in any case, so
            // that W[-1] is never read, not even when the norm is NaN.
            bool cancel = false;
            long l = k;
            for (; l > 0; --l) {
                if (std::fabs(r[l]) + a_norm == a_norm) break;
                if (std::fabs(W[l - 1]) + a_norm == a_norm) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                const long nm = l - 1;
                double c = 0.0, s = 1.0;
                for (long i = l; i <= k; ++i) {
                    const double f = s * r[i];
                    if (std::fabs(f) + a_norm != a_norm) {
                        const double g = W[i];
                        double h = hypot_direct(f, g);
                        W[i] = h;
                        h = 1.0 / h;
                        c = g * h;
                        s = -f * h;
                        rotate_columns(A, m, nm, i, c, s);
                    }
                }
            }
            double z = W[k];
            if (l == k) {
                if (z < 0.0) {
                    W[k] = -z;
                    for (long j = 0; j <= n; ++j) V[j][k] = -V[j][k];
                }
                break;
            }
            if (its == MXITS_SVD) return false;

            // Shift from the bottom 2 x 2 minor.
            double x = W[l];
            const long nm = k - 1;
            double y = W[nm];
            double g = r[nm];
            double h = r[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = hypot_direct(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;

            // QR sweep.
            double c = 1.0, s = 1.0;
            for (long j = l; j <= nm; ++j) {
                const long i = j + 1;
                g = r[i];
                y = W[i];
                h = s * g;
                g = c * g;
                z = hypot_direct(f, h);
                r[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotate_columns(V, n, j, i, c, s);
                z = hypot_direct(f, h);
                W[j] = z;
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotate_columns(A, m, j, i, c, s);
            }
            r[l] = 0.0;
            r[k] = f;
            W[k] = x;
        }
    }
    return true;
}

// The Euclidean point of a right-hand Point with a z marker read as 0.
inline Point flat_z(const Point &P) {
    return Point{P.x, P.y, knotwork::detail::is_absent_z(P.z) ? 0.0 : P.z};
}

// Kind 1: Points in, non-rational ControlPoints out. When every right-hand
// point is 2-D only x and y are solved and the solution keeps the z marker;
// otherwise a marker z counts as 0.
short solve_points(double **U, const double *W, double **V, long m, long n, const Point *b,
                   ControlPoint *x, AllocationStack *stack) {
    Point *t = S_getp1d(m, stack);
    if (!t) return 1;
    bool flat = true;
    for (long i = 0; i <= m; ++i)
        if (!knotwork::detail::is_absent_z(b[i].z)) flat = false;
    for (long j = 0; j <= n; ++j) {
        t[j] = ZERO;
        if (W[j] == 0.0) continue;
        for (long i = 0; i <= m; ++i) A_updpoi(U[i][j], flat_z(b[i]), &t[j]);
        if (M_chkfop(1.0, W[j], 4)) return fail(11, "M_SVDSBF");
        A_scapoi(1.0 / W[j], t[j], &t[j]);
    }
    for (long j = 0; j <= n; ++j) {
        Point sum = ZERO;
        for (long i = 0; i <= n; ++i) A_updpoi(V[j][i], t[i], &sum);
        if (flat) sum.z = KW_ABSENT_Z;
        A_poicpt(sum, &x[j]);
    }
    return 0;
}

// Kind 2: ControlPoints in and out, the markers carried by the arithmetic.
short solve_control_points(double **U, const double *W, double **V, long m, long n,
                           const ControlPoint *b, ControlPoint *x, AllocationStack *stack) {
    ControlPoint *t = S_getc1d(n, stack);
    if (!t) return 1;
    for (long j = 0; j <= n; ++j) {
        t[j] = CZERO;
        if (W[j] == 0.0) continue;
        for (long i = 0; i <= m; ++i) A_updcpt(U[i][j], b[i], &t[j]);
        if (M_chkfop(1.0, W[j], 4)) return fail(11, "M_SVDSBF");
        A_scacpt(1.0 / W[j], t[j], &t[j]);
    }
    for (long j = 0; j <= n; ++j) {
        ControlPoint sum = CZERO;
        for (long i = 0; i <= n; ++i) A_updcpt(V[j][i], t[i], &sum);
        x[j] = sum;
    }
    return 0;
}

// Kind 3: doubles in and out.
short solve_reals(double **U, const double *W, double **V, long m, long n, const double *b,
                  double *x, AllocationStack *stack) {
    double *t = S_getr1d(n, stack);
    if (!t) return 1;
    for (long j = 0; j <= n; ++j) {
        t[j] = 0.0;
        if (W[j] == 0.0) continue;
        double s = 0.0;
        for (long i = 0; i <= m; ++i) s += U[i][j] * b[i];
        if (M_chkfop(s, W[j], 4)) return fail(11, "M_SVDSBF");
        t[j] = s / W[j];
    }
    for (long j = 0; j <= n; ++j) {
        double s = 0.0;
        for (long i = 0; i <= n; ++i) s += V[j][i] * t[i];
        x[j] = s;
    }
    return 0;
}

}  // namespace

namespace knotwork::detail {

bool edit_singular_values(double *W, double factor, long n) {
    double w_max = 0.0;
    for (long j = 0; j <= n; ++j)
        if (W[j] > w_max) w_max = W[j];
    if (w_max <= SVDTOL) return false;
    const double threshold = w_max * factor * SVDTOL;
    for (long j = 0; j <= n; ++j)
        if (W[j] <= threshold) W[j] = 0.0;
    return true;
}

}  // namespace knotwork::detail

extern "C" {

short M_svdcpf(double **A, double *W, double **V, long m, long n) {
    if (m < n || n < 0) return fail(14, "M_SVDCPF");
    LocalStack stack;
    double *r = S_getr1d(n, stack);
    if (!r) return 1;
    const double a_norm = bidiagonalise(A, W, r, m, n);
    accumulate_right(A, V, r, n);
    accumulate_left(A, W, m, n);
    if (!diagonalise(A, W, V, r, m, n, a_norm)) return fail(12, "M_SVDCPF");
    return 0;
}

short M_svdsbf(double **U, double *W, double **V, long m, long n, void *b, short kind,
               short edit, void *x) {
    if (m < n || n < 0) return fail(14, "M_SVDSBF");
    LocalStack stack;
    if (edit == 1 && !knotwork::detail::edit_singular_values(W, static_cast<double>(m), n))
        return fail(11, "M_SVDSBF");
    switch (kind) {
        case 1:
            return solve_points(U, W, V, m, n, static_cast<const Point *>(b),
                                static_cast<ControlPoint *>(x), stack);
        case 2:
            return solve_control_points(U, W, V, m, n, static_cast<const ControlPoint *>(b),
                                        static_cast<ControlPoint *>(x), stack);
        case 3:
            return solve_reals(U, W, V, m, n, static_cast<const double *>(b),
                               static_cast<double *>(x), stack);
        default:
            return fail(13, "M_SVDSBF");
    }
}

}  // extern "C"
