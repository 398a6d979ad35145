// Conversion of Bezier pieces to and from the power basis in the raw
// parameter of their interval, and the four matrices involved.
#include "basis/bezier_internal.h"

namespace {

using namespace knotwork::detail;

// Rows of the re-expression matrix for x = g + s y.
void fill_reexpression(short p, double s, double g, double **rows, long **C) {
    rows[0][0] = 1.0;
    for (long i = 1; i <= p; ++i) {
        rows[0][i] = g * rows[0][i - 1];
        rows[i][i] = s * rows[i - 1][i - 1];
    }
    for (long i = 1; i < p; ++i) {
        double l = rows[i][i];
        for (long j = i + 1; j <= p; ++j) {
            l *= g;
            rows[i][j] = static_cast<double>(C[j][i]) * l;
        }
    }
}

// Entry [i][j] = (-1)^(i-j) C(p,i) C(i,j) for j <= i, each inner entry
// computed once with its mirror M[p-j][p-k].
void fill_power_matrix(short p, double **rows, long **C) {
    rows[0][0] = 1.0;
    rows[p][p] = 1.0;
    rows[p][0] = (p % 2 == 1) ? -1.0 : 1.0;
    // Column 0, the diagonal and the last row.
    double sign = -1.0;
    for (long i = 1; i < p; ++i) {
        rows[i][i] = static_cast<double>(C[p][i]);
        rows[i][0] = sign * rows[i][i];
        rows[p][p - i] = rows[i][0];
        sign = -sign;
    }
    // The inner entries (-1)^(k-j) C(p,j) C(p-j,k-j), each with its mirror
    // M[p-j][p-k].
    for (long j = 1; j <= (p + 1) / 2 - 1; ++j) {
        long e = -1;
        for (long k = j + 1; k <= p - j; ++k) {
            rows[k][j] = static_cast<double>(e * C[p][j] * C[p - j][k - j]);
            rows[p - j][p - k] = rows[k][j];
            e = -e;
        }
    }
}

// The re-expression matrix for the affine change x = g + s y of the
// variable, the old variable x running over [c, d] while the new one y runs
// over [a, b]: entry [i][j] = C(j,i) s^i g^(j-i) for j >= i.
short reexpression_matrix(short p, double a, double b, double c, double d, RealMatrix *T,
                          const char *name, AllocationStack *stack) {
    if (p < 0) return fail(13, name);
    if (!(b - a >= PTOL)) return fail(14, name);
    const double s = (d - c) / (b - a);
    const double g = (c * b - d * a) / (b - a);
    return build_with_binomials(T, p, p, KW_MATRIX_UPPER, p, p, name, stack,
                                [&](double **rows, long **C) { fill_reexpression(p, s, g, rows, C); });
}

// The Bernstein-to-power (or power-to-Bezier) matrix of degree p that a
// conversion applies: the caller's, or one built into `local`.
RealMatrix *conversion_matrix(RealMatrix *given, short p, RealMatrix &local, bool to_power,
                              AllocationStack *stack) {
    return given_or_built(given, local, stack, [&](RealMatrix *M, AllocationStack *s) {
        return to_power ? B_powmat(p, M, s) : B_ipomat(p, M, s);
    });
}

// The maps of `count` directions (1 for a curve, 2 for a patch, u first)
// into R[0..count-1]. Towards the power basis R = T M, T re-expressing the
// Bezier parameter in the raw one and M the Bernstein-to-power matrix;
// towards Bezier R = M T with the inverse of each. The matrices are built
// in the order in which their errors are reported: all re-expressions
// first towards the power basis, all conversion matrices first towards
// Bezier.
short conversion_maps(bool to_power, int count, const short *degree, RealMatrix *const *given,
                      const double *lo, const double *hi, RealMatrix *R, AllocationStack *stack) {
    RealMatrix local[2];
    RealMatrix T[2];
    RealMatrix *M[2] = {nullptr, nullptr};
    const auto build_reexpression = [&](int d) {
        M_inirma(&T[d]);
        return to_power ? B_repmat(degree[d], lo[d], hi[d], 0.0, 1.0, &T[d], stack)
                        : B_iremat(degree[d], lo[d], hi[d], 0.0, 1.0, &T[d], stack);
    };
    const auto build_conversion = [&](int d) {
        M[d] = conversion_matrix(given[d], degree[d], local[d], to_power, stack);
        return M[d] == nullptr ? 1 : 0;
    };
    for (int pass = 0; pass < 2; ++pass) {
        const bool reexpressions = (pass == 0) == to_power;
        for (int d = 0; d < count; ++d) {
            if ((reexpressions ? build_reexpression(d) : build_conversion(d)) != 0) return 1;
        }
    }
    for (int d = 0; d < count; ++d) {
        M_inirma(&R[d]);
        const short status = to_power ? M_rmamul(&T[d], M[d], &R[d], stack)
                                      : M_rmamul(M[d], &T[d], &R[d], stack);
        if (status != 0) return 1;
    }
    return 0;
}

short convert_curve(bool to_power, ControlPoint *P, short p, RealMatrix *M, double a, double b,
                    ControlPoint *Q) {
    LocalStack scratch;
    RealMatrix R;
    if (conversion_maps(to_power, 1, &p, &M, &a, &b, &R, scratch) != 0) return 1;
    return M_rmacpt(&R, P, Q);
}

short convert_patch(bool to_power, ControlPoint **P, short p, short q, RealMatrix *Mu,
                    RealMatrix *Mv, double umin, double umax, double vmin, double vmax,
                    ControlPoint **Q) {
    LocalStack scratch;
    RealMatrix R[2];
    const short degree[2] = {p, q};
    RealMatrix *const given[2] = {Mu, Mv};
    const double lo[2] = {umin, vmin};
    const double hi[2] = {umax, vmax};
    if (conversion_maps(to_power, 2, degree, given, lo, hi, R, scratch) != 0) return 1;
    return M_rmcprm(&R[0], P, &R[1], Q);
}

}  // namespace

extern "C" {

short B_powmat(short p, RealMatrix *M, AllocationStack *stack) {
    if (p < 0) return fail(13, "B_POWMAT");
    return build_with_binomials(M, p, p, KW_MATRIX_LOWER, p, p, "B_POWMAT", stack,
                                [p](double **rows, long **C) { fill_power_matrix(p, rows, C); });
}

short B_ipomat(short p, RealMatrix *M, AllocationStack *stack) {
    if (p < 0) return fail(13, "B_IPOMAT");
    if (p > kBinomialRowLimit) return fail(3, "B_IPOMAT");
    if (M_rmachk(M, p, p, KW_MATRIX_LOWER, p, "B_IPOMAT", stack) != 0) return 1;
    LocalStack scratch;
    RealMatrix B;
    M_inirma(&B);
    if (B_powmat(p, &B, scratch) != 0) return 1;
    double **rows = M->rows;
    double **b = B.rows;
    for (long i = 0; i <= p; ++i) {
        rows[i][0] = 1.0;
        rows[p][i] = 1.0;
        rows[i][i] = 1.0 / b[i][i];
    }
    // Forward substitution for half of the columns; the rest follows from
    // the symmetry M[i][j] = M[p-j][p-i].
    for (long i = 1; i <= (p + 1) / 2 - 1; ++i) {
        for (long k = i + 1; k <= p - i; ++k) {
            double sum = 0.0;
            for (long m = i; m < k; ++m) sum += b[k][m] * rows[m][i];
            rows[k][i] = -sum / b[k][k];
            rows[p - i][p - k] = rows[k][i];
        }
    }
    return 0;
}

short B_repmat(short p, double a, double b, double c, double d, RealMatrix *M,
               AllocationStack *stack) {
    return reexpression_matrix(p, a, b, c, d, M, "B_REPMAT", stack);
}

short B_iremat(short p, double a, double b, double c, double d, RealMatrix *M,
               AllocationStack *stack) {
    // The same matrix as B_repmat(p, c, d, a, b): the new variable runs
    // over [c, d].
    return reexpression_matrix(p, c, d, a, b, M, "B_IREMAT", stack);
}

// The conversions use scratch stacks of their own; the caller's stack
// receives nothing.
short B_cbepow(ControlPoint *P, short p, RealMatrix *M, double a, double b, ControlPoint *Q,
               AllocationStack * /*stack*/) {
    return convert_curve(true, P, p, M, a, b, Q);
}

short B_cpobez(ControlPoint *A, short p, RealMatrix *M, double a, double b, ControlPoint *Q,
               AllocationStack * /*stack*/) {
    return convert_curve(false, A, p, M, a, b, Q);
}

short B_sbepow(ControlPoint **P, short p, short q, RealMatrix *Mu, RealMatrix *Mv, double umin,
               double umax, double vmin, double vmax, ControlPoint **Q,
               AllocationStack * /*stack*/) {
    return convert_patch(true, P, p, q, Mu, Mv, umin, umax, vmin, vmax, Q);
}

short B_spobez(ControlPoint **A, short p, short q, RealMatrix *Mu, RealMatrix *Mv, double umin,
               double umax, double vmin, double vmax, ControlPoint **Q,
               AllocationStack * /*stack*/) {
    return convert_patch(false, A, p, q, Mu, Mv, umin, umax, vmin, vmax, Q);
}

}  // extern "C"
