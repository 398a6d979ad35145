// The Bezier curve of degree n through n+1 points at chord-length
// parameters.
#include <algorithm>
#include <climits>

#include "basis/bezier_internal.h"

namespace {

using namespace knotwork::detail;

// Solves for the control points P[0..n] through Q[0..n]; t and d are the
// caller's scratch arrays of n+1 doubles, the collocation matrix lives on
// `stack`.
short interpolate(Point *Q, long n, double *t, double *d, ControlPoint *P,
                  AllocationStack *stack) {
    double L = 0.0;
    for (long i = 1; i <= n; ++i) {
        G_dispop(Q[i - 1], Q[i], &d[i]);
        L += d[i];
    }
    // Chord-length parameters, unless a quotient is refused (all points
    // coincide, or an extreme ratio): then uniform ones.
    bool uniform = false;
    for (long i = 1; i < n && !uniform; ++i) uniform = M_chkfop(d[i], L, 4) != 0;
    t[0] = 0.0;
    t[n] = 1.0;
    for (long i = 1; i < n; ++i) {
        // Rounding can carry the running sum past 1 when the last points
        // coincide; the parameter stays in [0, 1].
        t[i] = uniform ? static_cast<double>(i) / static_cast<double>(n)
                       : std::min(1.0, t[i - 1] + d[i] / L);
    }

    RealMatrix A;
    M_inirma(&A);
    if (M_getrma(&A, n, n, KW_MATRIX_FULL, n, stack) != 0) return 1;
    std::fill(A.rows[0], A.rows[0] + n + 1, 0.0);
    std::fill(A.rows[n], A.rows[n] + n + 1, 0.0);
    A.rows[0][0] = 1.0;
    A.rows[n][n] = 1.0;
    for (long i = 1; i < n; ++i) {
        if (B_allber(static_cast<short>(n), t[i], A.rows[i]) != 0) return 1;
    }
    if (M_ludcmp(&A) != 0) return 1;
    return M_forbac(&A, Q, KW_DATA_POINTS, P, stack);
}

}  // namespace

extern "C" {

short B_gcubin(Point *Q, ControlPoint *P) {
    double t[4];
    double d[4];
    LocalStack stack;
    return interpolate(Q, 3, t, d, P, stack);
}

short B_gcurin(Point *Q, long n, ControlPoint *P) {
    if (n < 0 || n > SHRT_MAX) return fail(14, "B_GCURIN");
    LocalStack stack;
    double *t = S_getr1d(n, stack);
    if (t == nullptr) return 1;
    double *d = S_getr1d(n, stack);
    if (d == nullptr) return 1;
    return interpolate(Q, n, t, d, P, stack);
}

}  // extern "C"
