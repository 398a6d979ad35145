// Convex-hull bounds from the symbolic algebra: an exact spline (the
// difference of two curves or surfaces, or a first or second derivative) is
// split into Bezier pieces, and the largest distance of a Euclidean control
// point from the origin over all pieces bounds its size over the domain.
// Ties keep the earliest piece's control point.
#include "basis/basis_inline.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;

inline void farthest(Curve *c, Point *P, double *d) { N_curmpv(c, P, d); }
inline void farthest(Surface *s, Point *P, double *d) { N_surmpv(s, P, d); }

// The running maximum over the pieces.
struct Maximum {
    double bound = 0.0;
    Point vector{0.0, 0.0, 0.0};
    template <class R>
    void take(R *piece) {
        Point P{0, 0, 0};
        double d = 0.0;
        farthest(piece, &P, &d);
        if (d > bound) {
            bound = d;
            vector = P;
        }
    }
};

// Bezier pieces, in span order (surfaces: u span outer, v span inner).
template <class Each>
short for_each_piece(Curve *C, AllocationStack *local, Each each) {
    Curve **pieces = nullptr;
    long last = -1;
    if (N_toocdc(C, &pieces, &last, local)) return 1;
    for (long i = 0; i <= last; ++i)
        if (each(pieces[i])) return 1;
    return 0;
}
template <class Each>
short for_each_piece(Surface *S, AllocationStack *local, Each each) {
    Surface ***pieces = nullptr;
    long lu = -1, lv = -1;
    if (N_toosdc(S, &pieces, &lu, &lv, local)) return 1;
    for (long i = 0; i <= lu; ++i)
        for (long j = 0; j <= lv; ++j)
            if (each(pieces[i][j])) return 1;
    return 0;
}

inline short difference(Curve *A, Curve *B, Curve *E, AllocationStack *s) {
    return N_symscc(A, B, 2, E, s);
}
inline short difference(Surface *A, Surface *B, Surface *E, AllocationStack *s) {
    return N_symsss(A, B, 2, E, s);
}
inline void init_record(Curve *c) { U_inicur(c); }
inline void init_record(Surface *s) { U_inisur(s); }
inline short copy_record(Curve *a, Curve *b, AllocationStack *s) { return U_curcop(a, b, s); }
inline short copy_record(Surface *a, Surface *b, AllocationStack *s) { return U_surcop(a, b, s); }

// The bound of A - B, written only after the difference and the
// decomposition succeed.
template <class R>
short difference_bound(R *A, R *B, double *bound) {
    LocalStack local;
    R E;
    init_record(&E);
    if (difference(A, B, &E, local)) return 1;
    Maximum max;
    if (for_each_piece(&E, local, [&](R *piece) {
            max.take(piece);
            return 0;
        }))
        return 1;
    *bound = max.bound;
    return 0;
}

// The knot r of U (degree p, highest control index n) may move by delta:
// interior (p < r < n + 1) and staying strictly inside its neighbour on the
// side it moves to.
inline bool knot_may_move(const KnotVector *K, long p, long n, long r, double delta) {
    if (r <= p || r >= n + 1) return false;
    const double *U = K->U;
    const double moved = U[r] + delta;
    return delta > 0 ? moved < U[r + 1] : U[r - 1] < moved;
}

// A derivative bound: bound 0 and vector ZERO first, then the maximum over
// the pieces of derive(piece, work); a failure keeps what was reached.
template <class R, class Derive>
short derivative_bound(R *X, R *work, AllocationStack *local, Point *vector, double *bound,
                       Derive derive) {
    *bound = 0.0;
    *vector = ZERO;
    Maximum max;
    return for_each_piece(X, local, [&](R *piece) {
        if (derive(piece, work)) return short{1};
        max.take(work);
        *bound = max.bound;
        *vector = max.vector;
        return short{0};
    });
}

// Weights that do not change along a curve (all equal) or along u (v) of a
// surface: there the second derivative of a degree-1 direction is 0.
bool weights_constant(const Curve *C) {
    const ControlPolygon *pol = C->pol;
    for (long i = 1; i <= pol->n; ++i)
        if (pol->Pw[i].w != pol->Pw[0].w) return false;
    return true;
}
bool weights_constant_along(const Surface *S, short dir) {
    const ControlNet *net = S->net;
    for (long i = 0; i <= net->n; ++i)
        for (long j = 0; j <= net->m; ++j) {
            const double w = net->Pw[i][j].w;
            if (dir == 1 && w != net->Pw[0][j].w) return false;
            if (dir == 2 && w != net->Pw[i][0].w) return false;
        }
    return true;
}

}  // namespace

extern "C" {

short N_symbcd(Curve *A, Curve *B, double *bound) { return difference_bound(A, B, bound); }

short N_symbsd(Surface *A, Surface *B, double *bound) { return difference_bound(A, B, bound); }

short N_symbkd(Curve *X, long r, double delta, double *bound) {
    if (!knot_may_move(X->knt, X->p, X->pol->n, r, delta)) return fail(KW_ERR_ARGUMENT, "N_SYMBKD");
    LocalStack local;
    Curve copy;
    U_inicur(&copy);
    if (U_curcop(X, &copy, local)) return 1;
    copy.knt->U[r] += delta;
    return N_symbcd(X, &copy, bound);
}

short N_symbsk(Surface *S, long ru, long rv, double du, double dv, short dir, double *bound) {
    static const char *const name = "N_SYMBSK";
    const bool in_u = dir == 1 || dir == 3;
    const bool in_v = dir == 2 || dir == 3;
    if (in_u && !knot_may_move(S->uknt, S->p, S->net->n, ru, du))
        return fail(KW_ERR_ARGUMENT, name);
    if (in_v && !knot_may_move(S->vknt, S->q, S->net->m, rv, dv))
        return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    Surface copy;
    U_inisur(&copy);
    if (U_surcop(S, &copy, local)) return 1;
    if (in_u) copy.uknt->U[ru] += du;
    if (in_v) copy.vknt->U[rv] += dv;
    return N_symbsd(S, &copy, bound);
}

short N_symbcp(Curve *X, Point *vector, double *bound) {
    LocalStack local;
    const long p = X->p;
    *bound = 0.0;
    *vector = ZERO;
    Curve *work = S_getcur(2 * p, static_cast<short>(2 * p), 4 * p + 1, local);
    if (!work) return 1;
    return derivative_bound(X, work, local, vector, bound,
                            [&](Curve *piece, Curve *out) { return N_symcrd(piece, out, local); });
}

short N_symcpp(Curve *X, Point *vector, double *bound) {
    LocalStack local;
    const long p = X->p;
    *bound = 0.0;
    *vector = ZERO;
    // A line whose weights do not change has no second derivative; a
    // rational line with changing weights goes the general road (which
    // refuses degree 1) rather than report a false 0.
    if (p == 1 && (!U_iscurr(X) || weights_constant(X))) return 0;
    Curve *work = S_getcur(3 * p, static_cast<short>(3 * p), 6 * p + 1, local);
    if (!work) return 1;
    return derivative_bound(X, work, local, vector, bound,
                            [&](Curve *piece, Curve *out) { return N_symcr2(piece, out, local); });
}

short N_symbsf(Surface *S, short dir, Point *vector, double *bound) {
    LocalStack local;
    const long p = S->p;
    const long q = S->q;
    *bound = 0.0;
    *vector = ZERO;
    Surface *work = S_getsur(2 * p, 2 * q, static_cast<short>(2 * p), static_cast<short>(2 * q),
                             4 * p + 1, 4 * q + 1, local);
    if (!work) return 1;
    return derivative_bound(S, work, local, vector, bound, [&](Surface *piece, Surface *out) {
        return N_symsrd(piece, dir, out, local);
    });
}

short N_symbss(Surface *S, short selector, Point *vector, double *bound) {
    if (selector < 1 || selector > 3) return fail(KW_ERR_ARGUMENT, "N_SYMBSS");
    LocalStack local;
    const long p = S->p;
    const long q = S->q;
    *bound = 0.0;
    *vector = ZERO;
    // The same shortcut as N_symcpp, per direction.
    const bool plain = !U_issurr(S);
    if (selector == 1 && p == 1 && (plain || weights_constant_along(S, 1))) return 0;
    if (selector == 2 && q == 1 && (plain || weights_constant_along(S, 2))) return 0;
    Surface *work = S_getsur(3 * p, 3 * q, static_cast<short>(3 * p), static_cast<short>(3 * q),
                             6 * p + 1, 6 * q + 1, local);
    if (!work) return 1;
    return derivative_bound(S, work, local, vector, bound, [&](Surface *piece, Surface *out) {
        if (selector == 1) return N_symsuu(piece, out, local);
        if (selector == 2) return N_symsvv(piece, out, local);
        return N_symsuv(piece, out, local);
    });
}

}  // extern "C"
