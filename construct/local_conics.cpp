// Local interpolation of point sequences by chains of conic segments
// (rational quadratics with double interior knots) and of parabolic
// segments (non-rational quadratics, double or single interior knots), and
// the middle-weight estimate of a conic segment from its control triangle.
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// The working arrays of a span walk over n + 1 points.
struct ChainScratch {
    Point *P = nullptr, *D = nullptr, *U = nullptr, *T = nullptr, *E = nullptr;
    double *v = nullptr;
    bool allocate(long n, AllocationStack *stack) {
        P = S_getp1d(n, stack);
        D = P ? S_getp1d(n + 3, stack) : nullptr;
        U = D ? S_getp1d(n + 3, stack) : nullptr;
        T = U ? S_getp1d(n, stack) : nullptr;
        E = T ? S_getp1d(2 * n, stack) : nullptr;
        v = E ? S_getr1d(2 * n, stack) : nullptr;
        return v != nullptr;
    }
};

// The steps every chain of quadratic segments shares: the copy, chords,
// tangents by the rule, and the span walk into out's control points. out
// is prepared for 4n. k and j receive the highest indices of the control
// points and of the segment ends.
short quadratic_chain(const Point *Q, long n, short method, short rule, short corner,
                      bool rational, const char *name, Curve *out, AllocationStack *stack,
                      ChainScratch &s, bool &flat, long &k, long &j) {
    using namespace knotwork::detail;
    if (U_curchk(out, 4 * n, 2, 4 * n + 3, name, stack)) return 1;
    flat = flat_copy(Q, n, s.P);
    const bool closed = closed_points(s.P, n);
    chord_vectors(s.P, n, closed, s.D);
    if (unit_chords(s.D, n, s.U)) return 1;
    if (rule == 2) {
        five_point_tangents(s.D, n, corner == 1 ? 1.0 : 0.5, true, s.T);
    } else if (rule == 1) {
        if (three_point_tangents(s.P, n, method, closed, s.D, s.v, s.T, name)) return 1;
    } else {
        return fail(KW_ERR_OPTION, name);
    }
    if (normalise_tangents(s.T, n)) return 1;
    long nn = n;
    return span_chain(s.P, s.T, s.U, nn, corner, rational, name, out->pol->Pw, k, s.E, j);
}

// Sizes, 2-D marking and compaction at the end of a chain.
short finish(Curve *out, long k, long m, bool flat, bool empty, AllocationStack *stack) {
    U_defcur(out, k, 2, m);
    if (flat) U_cur3t2(out);
    return empty ? U_curcmp(out, stack) : 0;
}

// The conic (rational) or parabolic chain through Q with double knots
// (knots = 2) or, for the parabolic chain, single knots (knots = 1).
short local_quadratic(const Point *Q, long n, short method, short rule, short knots,
                      short corner, bool rational, const char *name, Curve *out,
                      AllocationStack *stack) {
    if (n < 2) return fail(KW_ERR_ARGUMENT, name);
    const bool empty = U_iscurn(out) != 0;
    LocalStack local;
    ChainScratch s;
    if (!s.allocate(n, local)) return 1;
    bool flat = false;
    long k = 0, j = 0;
    if (quadratic_chain(Q, n, method, rule, corner, rational, name, out, stack, s, flat, k, j))
        return 1;
    double *U = out->knt->U;
    if (knots == 2) {
        if (N_fitcpa(s.E, j, KW_DATA_POINTS, method, s.v)) return 1;
        knotwork::detail::double_knots(s.v, j, U);
        return finish(out, k, k + 3, flat, empty, stack);
    }
    if (knots != 1) return fail(KW_ERR_OPTION, name);
    // Single knots: each piece's parameter length in the ratio of the legs
    // at its start join, so that the derivative is continuous there.
    ControlPoint *C = out->pol->Pw;
    double *t = s.v;
    t[0] = 0.0;
    t[1] = 1.0;
    for (long l = 2; l <= j; ++l) {
        const long q = 2 * (l - 1);
        double a, b, r;
        G_discpp(C[q + 1], C[q], &a);
        G_discpp(C[q], C[q - 1], &b);
        if (!knotwork::detail::guarded_divide(a * (t[l - 1] - t[l - 2]), b, r, name)) return 1;
        t[l] = t[l - 1] + r;
    }
    long m = 0;
    for (int r = 0; r < 3; ++r) U[m++] = 0.0;
    for (long l = 1; l < j; ++l) U[m++] = t[l] / t[j];
    for (int r = 0; r < 3; ++r) U[m++] = 1.0;
    long top = 1;
    for (long l = 2; l <= j; ++l) C[++top] = C[2 * l - 1];
    C[++top] = C[k];
    return finish(out, top, top + 3, flat, empty, stack);
}

}  // namespace

extern "C" {

void B_getciw(double *w, Point P0, Point P1, Point P2) {
    *w = knotwork::detail::conic_weight(P0, P1, P2);
}

short N_fitcon(Point *Q, long n, short method, short rule, short corner, Curve *out,
               AllocationStack *stack) {
    return local_quadratic(Q, n, method, rule, 2, corner, true, "N_FITCON", out, stack);
}

short N_fitpar(Point *Q, long n, short method, short rule, short knots, short corner,
               Curve *out, AllocationStack *stack) {
    return local_quadratic(Q, n, method, rule, corner == 1 ? 2 : knots, corner, false,
                           "N_FITPAR", out, stack);
}

}  // extern "C"
