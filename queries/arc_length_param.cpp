// Approximate arc-length parametrisation: the knots of every breakpoint
// (multiplicity p or more) become the arc length up to it, the knots in
// between are mapped affinely; the control points stay, so the curve keeps
// its shape.
#include "basis/basis_inline.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_GPRCAP";

// The new knots V[0..m] of the curve measured on `copy` (same knots).
// Lengths are summed span by span, each span measured to eps relative to
// its own size: one measurement over many spans shares one allowance among
// them, which makes every span's measurement finer as the span count grows.
// The spans are measured on the curve's Bezier pieces, so that each
// measurement works on its own piece only.
short breakpoint_knots(Curve *copy, double eps, double *V) {
    const short p = copy->p;
    const long m = copy->knt->m;
    const double *U = copy->knt->U;
    LocalStack pieces_stack;
    Curve **pieces = nullptr;
    long last_piece = -1;
    if (N_toocdc(copy, &pieces, &last_piece, pieces_stack)) return 1;
    long next_piece = 0;
    for (long k = 0; k <= p; ++k) V[k] = 0.0;
    double u_prev = U[0], s_prev = 0.0, s = 0.0;
    double u_span = U[0];
    long a = p, q_prev = -1;
    for (long i = p + 1; i < m; ++i) {
        const long start = i;
        while (i < m && U[i] == U[i + 1]) ++i;
        const long q = i - start + 1;
        if (U[i] > u_span) {
            double piece = 0.0;
            if (next_piece > last_piece) return fail(KW_ERR_KNOTS, kName);
            Curve *bezier = pieces[next_piece++];
            const double *B = bezier->knt->U;
            if (N_gprcle(bezier, B[0], B[bezier->knt->m], eps, 2, &piece)) return 1;
            s += piece;
            u_span = U[i];
        }
        if (q < p) continue;
        const double scale = (s - s_prev) / (U[i] - u_prev);
        for (long k = a + 1; k <= i - q; ++k) V[k] = s_prev + scale * (U[k] - u_prev);
        if (q_prev > 0)
            for (long k = a - q_prev + 1; k <= a; ++k) V[k] = s_prev;
        q_prev = q;
        u_prev = U[i];
        s_prev = s;
        a = i;
    }
    for (long k = m - p; k <= m; ++k) V[k] = s;
    return 0;
}

}  // namespace

extern "C" {

short N_gprcap(Curve *curve, double eps, Curve *result, AllocationStack *stack) {
    if (check_curve_shape(curve, kName)) return 1;
    long n = 0, m = 0;
    ControlPoint *P = nullptr;
    short p = 0;
    double *U = nullptr;
    U_curbre(curve, &n, &P, &p, &m, &U);
    // Lengths are measured on a copy, and the new knots gathered apart, so
    // that a failure leaves an in-place curve as it was.
    LocalStack local;
    Curve copy;
    U_inicur(&copy);
    if (U_curcop(curve, &copy, local)) return 1;
    double *V = S_getr1d(m, local);
    if (!V) return 1;
    if (breakpoint_knots(&copy, eps, V)) return 1;
    if (result != curve) {
        if (U_curchk(result, n, p, m, kName, stack)) return 1;
        for (long i = 0; i <= n; ++i) result->pol->Pw[i] = copy.pol->Pw[i];
    }
    for (long k = 0; k <= m; ++k) result->knt->U[k] = V[k];
    return 0;
}

}  // extern "C"
