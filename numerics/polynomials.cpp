// Polynomials in the power basis, binomial rows and triangles, and points of
// homogeneous power-form curves and surfaces.
#include <algorithm>
#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::division_unsafe;
using knotwork::detail::euclid;

// Horner's rule on n+1 homogeneous coefficients c[0], c[step], ... read
// through `at`: the accumulator starts at the highest coefficient and becomes
// t * acc + c[i] for i = n-1 down to 0, with the marker rules of the
// two-term combination.
template <typename At>
ControlPoint horner(long n, double t, At at) {
    ControlPoint acc = at(n);
    for (long i = n - 1; i >= 0; --i) acc = combine(t, acc, 1.0, at(i));
    return acc;
}

// Stores a / b in *out unless the guard refuses the division.
bool guarded_quotient(double a, double b, double *out) {
    if (division_unsafe(a, b)) return false;
    *out = a / b;
    return true;
}

}  // namespace

extern "C" {

void M_polder(double *a, long n, double x, long k, double *d) {
    if (k < 0) return;
    for (long j = 0; j <= k; ++j) d[j] = 0.0;
    if (n < 0) return;
    d[0] = a[n];
    for (long i = n - 1; i >= 0; --i) {
        const long top = std::min(k, n - i);
        for (long j = top; j >= 1; --j) d[j] = d[j] * x + d[j - 1];
        d[0] = d[0] * x + a[i];
    }
    double factorial = 1.0;
    for (long j = 2; j <= k; ++j) {
        factorial *= static_cast<double>(j);
        d[j] *= factorial;
    }
}

short M_polnew(double *a, long n, double x0, double lo, double hi, double tol, double *root) {
    double x = x0;
    for (long count = 0; count < ITLIM; ++count) {
        double d[2];
        M_polder(a, n, x, 1, d);
        if (std::fabs(d[0]) < tol) {
            *root = x;
            return 0;
        }
        double step;
        if (!guarded_quotient(d[0], d[1], &step)) return knotwork::detail::fail(11, "M_POLNEW");
        const double old = x;
        x -= step;
        if (x < lo) x = lo;
        if (x > hi) x = hi;
        if (std::fabs((x - old) * d[1]) < tol) {
            *root = x;
            return 0;
        }
    }
    return knotwork::detail::fail(12, "M_POLNEW");
}

short M_quades(double a, double b, double c, double *x1, double *x2, long *count) {
    using knotwork::detail::fail;
    *count = 0;
    const bool a0 = std::fabs(a) < ZCTL;
    const bool b0 = std::fabs(b) < ZCTL;
    const bool c0 = std::fabs(c) < ZCTL;
    double r1 = 0.0;
    double r2 = 0.0;
    if (a0 && b0) return 0;
    if ((a0 && c0) || (b0 && c0)) {
        *x1 = *x2 = 0.0;
        *count = 1;
        return 0;
    }
    if (a0) {
        if (!guarded_quotient(-c, b, &r1)) return fail(11, "M_QUADES");
        *x1 = *x2 = r1;
        *count = 1;
        return 0;
    }
    if (b0) {
        double q;
        if (!guarded_quotient(-c, a, &q)) return fail(11, "M_QUADES");
        if (q < 0.0) return 0;
        *x1 = -std::sqrt(q);
        *x2 = std::sqrt(q);
        *count = 2;
        return 0;
    }
    if (c0) {
        if (!guarded_quotient(-b, a, &r2)) return fail(11, "M_QUADES");
        r1 = 0.0;
    } else {
        const double D = b * b - 4.0 * a * c;
        if (D < -ZDTL) return 0;
        // The double root covers [-ZDTL, ZDTL): at D = -ZDTL the square root
        // of the two-root formula would be taken of a negative number.
        if (D < ZDTL) {
            if (!guarded_quotient(-b, 2.0 * a, &r1)) return fail(11, "M_QUADES");
            *x1 = *x2 = r1;
            *count = 1;
            return 0;
        }
        const double s = b > 0.0 ? 1.0 : -1.0;
        const double q = -0.5 * (b + s * std::sqrt(D));
        if (!guarded_quotient(q, a, &r1)) return fail(11, "M_QUADES");
        if (!guarded_quotient(c, q, &r2)) return fail(11, "M_QUADES");
    }
    if (r1 > r2) M_reswap(&r1, &r2);
    *x1 = r1;
    *x2 = r2;
    *count = 2;
    return 0;
}

void M_pascal(long *row, long n) {
    if (n < 0) return;
    row[0] = 1;
    if (n == 0) return;
    long prev = 1;
    for (long i = 1; i <= n / 2; ++i) {
        const long v = row[i];
        row[i] = row[n - i] = v + prev;
        prev = v;
    }
    row[n] = 1;
}

void M_pastri(long **T, long n) {
    if (n < 0) return;
    T[0][0] = 1;
    for (long i = 1; i <= n; ++i) {
        T[i][0] = T[i][i] = 1;
        for (long j = 1; j <= i / 2; ++j) T[i][j] = T[i][i - j] = T[i - 1][j - 1] + T[i - 1][j];
    }
}

void M_cplevn(ControlPoint *c, long n, double u, Point *out) {
    if (n < 0) {
        *out = ZERO;
        return;
    }
    *out = euclid(horner(n, u, [c](long i) { return c[i]; }));
}

void M_splevn(ControlPoint **c, long n, long m, double u, double v, Point *out) {
    if (n < 0 || m < 0) {
        *out = ZERO;
        return;
    }
    // Row i summed in v, and the row sums nested in u; each row sum is formed
    // when Horner's rule in u reaches it.
    auto row_sum = [c, m, v](long i) {
        const ControlPoint *row = c[i];
        return horner(m, v, [row](long j) { return row[j]; });
    };
    *out = euclid(horner(n, u, row_sum));
}

}  // extern "C"
