// Partial derivative surfaces as exact splines: mixed partial derivatives
// of non-rational surfaces and surface functions by differencing the net,
// tables of them, first partial derivatives of rational surfaces by the
// quotient rule (repeated for higher orders), and the second partial
// derivatives S_uu, S_uv, S_vv. Every intermediate lives on the routine's
// own stack.
#include "symbolic/differencing.h"

namespace {

using namespace knotwork::detail;

// Orders k in 0..top_k and l in 0..top_l (error 14 under name otherwise).
inline short check_orders(long k, long top_k, long l, long top_l, const char *name) {
    return (k < 0 || k > top_k || l < 0 || l > top_l) ? fail(KW_ERR_ARGUMENT, name) : 0;
}

// Only the knots of direction dir (1 for u, 2 for v) gain entries. Z is both source and result.
inline short refine_in(SurfaceFunction *Z, KnotVector *X, short dir, AllocationStack *s) {
    return N_toosfr(Z, X, dir, Z, s, s);
}
inline short refine_in(Surface *Z, KnotVector *X, short dir, AllocationStack *s) {
    return N_toosrf(Z, X, dir, Z, s, s);
}

// The list of r more copies of every distinct interior knot of Z in dir.
template <class R>
KnotVector *extra_knots(R *Z, long r, short dir, AllocationStack *local) {
    // Building the list is separate from using it, because rational_mixed collects its u and v
    // lists before it refines. A null return is a failure, while a list with m below 0 only says
    // that dir has no interior knots.
    long s = 0;
    const Along a = along(Z, dir);
    N_kntnsp(a.knots, a.d, &s);
    KnotVector *list = S_getknt(r * s, local);
    if (!list) return nullptr;
    if (N_kntiml(a.knots, a.d, r, list)) return nullptr;
    return list;
}
template <class R>
short refine_with(R *Z, KnotVector *list, short dir, AllocationStack *local) {
    // An empty list is success and leaves Z as it was.
    return list->m >= 0 ? refine_in(Z, list, dir, local) : 0;
}
// Z refined in place with r more copies of every distinct interior knot in dir.
template <class R>
short raise_knots(R *Z, long r, short dir, AllocationStack *local) {
    KnotVector *list = extra_knots(Z, r, dir, local);
    return list ? refine_with(Z, list, dir, local) : 1;
}

// N is a parameter because the quotient routines need different numbers of intermediates. The
// records start empty, as the routines that receive them as results expect.
template <int N>
struct Surfaces {
    Surface s[N];
    Surfaces() {
        for (Surface &x : s) U_inisur(&x);
    }
};
template <int N>
struct SFunctions {
    SurfaceFunction f[N];
    SFunctions() {
        for (SurfaceFunction &x : f) U_inisfn(&x);
    }
};

// Orders (1, 0) for u, (0, 1) for v.
inline long order_u(short dir) { return dir == 1 ? 1 : 0; }
// Any dir other than 1 counts as v, so a direction given by a caller has to be checked before it
// is turned into orders, as N_symsrd does.
inline long order_v(short dir) { return dir == 1 ? 0 : 1; }

// The first partial derivative of a rational surface in dir:
// (W N_d - W_d N) / W^2.
short rational_partial(Surface *X, short dir, Surface *D, AllocationStack *stack) {
    // In dir both products have one degree less than W2, and in the other direction the degrees
    // already agree. So only dir needs the extra knot copy in W2 and the degree raise of F. A
    // bicubic surface gives degrees (5, 6) for F with dir 1, then (6, 6) for the result.
    LocalStack local;
    Surfaces<5> ss;
    SFunctions<3> fs;
    Surface &N = ss.s[0], &Nd = ss.s[1], &B1 = ss.s[2], &B2 = ss.s[3], &F = ss.s[4];
    SurfaceFunction &W = fs.f[0], &W2 = fs.f[1], &Wd = fs.f[2];
    const long k = order_u(dir);
    const long l = order_v(dir);
    if (U_surnad(X, &N, &W, local)) return 1;
    if (N_sympsf(&W, &W, &W2, local)) return 1;
    if (raise_knots(&W2, 1, dir, local)) return 1;
    if (N_symsnd(&N, k, l, &Nd, local) || N_symsfd(&W, k, l, &Wd, local)) return 1;
    if (N_sympfs(&W, &Nd, &B1, local) || N_sympfs(&Wd, &N, &B2, local)) return 1;
    if (N_symsss(&B1, &B2, 2, &F, local)) return 1;
    if (N_toosde(&F, 1, dir, &F, local, local)) return 1;
    return U_nadsur(&F, &W2, D, stack);
}

// S_uu (dir 1) or S_vv (dir 2) of a rational surface:
// (N_dd W^2 - 2 W W_d N_d + (2 W_d^2 - W W_dd) N) / W^3.
short rational_second(Surface *X, short dir, Surface *D, AllocationStack *stack) {
    // The numerator terms have degree 3p - 2 in dir and W3 has 3p, so W3 gets two more knot copies
    // and K two more degrees, in dir only. A bicubic surface gives a bidegree of (9, 9). The
    // degree in dir has to be at least 2, or N_symsnd refuses the order.
    LocalStack local;
    Surfaces<8> ss;
    SFunctions<9> fs;
    Surface &N = ss.s[0], &N2 = ss.s[1], &A = ss.s[2], &N1 = ss.s[3], &J = ss.s[4], &G = ss.s[5],
            &H = ss.s[6], &K = ss.s[7];
    SurfaceFunction &W = fs.f[0], &W2 = fs.f[1], &W3 = fs.f[2], &W1 = fs.f[3], &E = fs.f[4],
                    &O = fs.f[5], &Wdd = fs.f[6], &Y = fs.f[7], &F = fs.f[8];
    const long k = order_u(dir);
    const long l = order_v(dir);
    if (U_surnad(X, &N, &W, local)) return 1;
    if (N_sympsf(&W, &W, &W2, local) || N_sympsf(&W, &W2, &W3, local)) return 1;
    if (raise_knots(&W3, 2, dir, local)) return 1;
    // Doubling k and l gives the second order in dir: (2, 0) for u and (0, 2) for v.
    if (N_symsnd(&N, 2 * k, 2 * l, &N2, local) || N_sympfs(&W2, &N2, &A, local)) return 1;
    if (N_symsfd(&W, k, l, &W1, local) || N_sympsf(&W, &W1, &E, local)) return 1;
    N_symksf(2.0, &E);
    if (N_symsnd(&N, k, l, &N1, local) || N_sympfs(&E, &N1, &J, local)) return 1;
    // J contains only first derivatives and is one order smoother than A across the knots of dir,
    // so it lacks one copy of each interior knot that A has. The difference of A and J needs equal
    // knots.
    if (raise_knots(&J, 1, dir, local)) return 1;
    if (N_sympsf(&W1, &W1, &O, local)) return 1;
    N_symksf(2.0, &O);
    // O needs the same step to match Y, which contains the second derivative of W.
    if (raise_knots(&O, 1, dir, local)) return 1;
    if (N_symsfd(&W, 2 * k, 2 * l, &Wdd, local) || N_sympsf(&W, &Wdd, &Y, local)) return 1;
    if (N_symssf(&O, &Y, 2, 1, &F, local)) return 1;
    if (N_sympfs(&F, &N, &G, local)) return 1;
    // The option 2 subtracts J, and 1 adds G, which already carries the sign of its bracket.
    if (N_symsss(&A, &J, 2, &H, local) || N_symsss(&H, &G, 1, &K, local)) return 1;
    if (N_toosde(&K, 2, dir, &K, local, local)) return 1;
    return U_nadsur(&K, &W3, D, stack);
}

// S_uv of a rational surface:
// (N_uv W^2 - W (W_v N_u + W_u N_v + W_uv N) + 2 W_u W_v N) / W^3.
short rational_mixed(Surface *X, Surface *D, AllocationStack *stack) {
    // The terms of the numerator have one degree less than W3 in u and in v, so W3 gets one more
    // knot copy in both directions and K is raised once in both. For a bicubic surface that is (8,
    // 8) raised to (9, 9).
    LocalStack local;
    Surfaces<15> ss;
    SFunctions<8> fs;
    Surface &N = ss.s[0], &Nu = ss.s[1], &Nv = ss.s[2], &Nuv = ss.s[3], &J = ss.s[4], &L = ss.s[5],
            &O = ss.s[6], &T = ss.s[7], &V = ss.s[8], &VT = ss.s[9], &Z = ss.s[10], &G = ss.s[11],
            &JZ = ss.s[12], &K = ss.s[13];
    SurfaceFunction &W = fs.f[0], &W2 = fs.f[1], &W3 = fs.f[2], &Wu = fs.f[3], &Wv = fs.f[4],
                    &Wuv = fs.f[5], &B = fs.f[6];
    if (U_surnad(X, &N, &W, local)) return 1;
    if (N_sympsf(&W, &W, &W2, local) || N_sympsf(&W, &W2, &W3, local)) return 1;
    // Both lists are taken from W3 before it is changed. Refining in u leaves the v knots alone,
    // so lv is still right when it is used second.
    KnotVector *lu = extra_knots(&W3, 1, 1, local);
    if (!lu) return 1;
    KnotVector *lv = extra_knots(&W3, 1, 2, local);
    if (!lv) return 1;
    if (refine_with(&W3, lu, 1, local) || refine_with(&W3, lv, 2, local)) return 1;
    if (N_symsnd(&N, 1, 0, &Nu, local) || N_symsfd(&W, 1, 0, &Wu, local)) return 1;
    if (N_symsnd(&N, 0, 1, &Nv, local) || N_symsfd(&W, 0, 1, &Wv, local)) return 1;
    if (N_symsnd(&N, 1, 1, &Nuv, local) || N_symsfd(&W, 1, 1, &Wuv, local)) return 1;
    // L, O and T each contain one u and one v derivative in total, so they agree in degree and
    // knots and can be added without the refinements that rational_second needs. For a bicubic
    // surface they have degrees (5, 5).
    if (N_sympfs(&W2, &Nuv, &J, local) || N_sympfs(&Wv, &Nu, &L, local) ||
        N_sympfs(&Wu, &Nv, &O, local) || N_sympfs(&Wuv, &N, &T, local))
        return 1;
    // The three terms with a common factor W are summed first and multiplied once, which saves two
    // products.
    if (N_symsss(&L, &O, 1, &V, local) || N_symsss(&V, &T, 1, &VT, local) ||
        N_sympfs(&W, &VT, &Z, local))
        return 1;
    // B has the degrees of VT, so G ends on the same degrees as J and Z.
    if (N_sympsf(&Wu, &Wv, &B, local) || N_sympfs(&B, &N, &G, local)) return 1;
    N_sympks(2.0, &G);
    if (N_symsss(&J, &Z, 2, &JZ, local) || N_symsss(&JZ, &G, 1, &K, local)) return 1;
    // One raise per direction matches the single copies inserted from lu and lv.
    if (N_toosde(&K, 1, 1, &K, local, local) || N_toosde(&K, 1, 2, &K, local, local)) return 1;
    return U_nadsur(&K, &W3, D, stack);
}

// The (k + 1) x (l + 1) pointer array of empty surfaces on the caller's stack.
Surface ***surface_table(long k, long l, AllocationStack *stack) {
    // The table and its surfaces go on the caller's stack because they are the result. Each
    // surface is set empty so that a later step can prepare it.
    Surface ***T = S_getss3(k, l, stack);
    if (!T) return nullptr;
    for (long i = 0; i <= k; ++i)
        for (long j = 0; j <= l; ++j) {
            T[i][j] = S_getsus(stack);
            if (!T[i][j]) return nullptr;
            U_inisur(T[i][j]);
        }
    return T;
}

// Fills a table from element [0][0]: [i][0] from [i-1][0] along u, [i][j]
// from [i][j-1] along v.
template <class Step>
short fill_table(Surface ***T, Surface *X, long k, long l, AllocationStack *stack, Step step) {
    // Rows are completed in order, so the source of a step is filled before it is read. With k = 1
    // and l = 2 the order is [0][1], [0][2], [1][0], [1][1], [1][2]. The callable step
    // differentiates once in direction 1 or 2, and a nonzero return from it stops the filling.
    if (U_surcop(X, T[0][0], stack)) return 1;
    for (long i = 0; i <= k; ++i) {
        if (i > 0 && step(T[i - 1][0], 1, T[i][0])) return 1;
        for (long j = 1; j <= l; ++j)
            if (step(T[i][j - 1], 2, T[i][j])) return 1;
    }
    return 0;
}

}  // namespace

extern "C" {

// Rational surfaces are refused, since differencing the net would ignore the division by the
// weight. Orders up to the full degrees are accepted, and the result has degrees p - k and q - l.
short N_symsnd(Surface *X, long k, long l, Surface *D, AllocationStack *stack) {
    static const char *const name = "N_SYMSND";
    if (check_surface_shape(X, name)) return 1;
    if (check_orders(k, X->p, l, X->q, name)) return 1;
    if (U_issurr(X)) return fail(KW_ERR_ARGUMENT, name);
    if (k == 0 && l == 0) return U_surcop(X, D, stack);
    return differenced(X, k, l, D, name, stack);
}

// The coefficients are plain numbers, so there is no rationality test as in N_symsnd.
short N_symsfd(SurfaceFunction *f, long k, long l, SurfaceFunction *g, AllocationStack *stack) {
    static const char *const name = "N_SYMSFD";
    if (check_surface_shape(f, name)) return 1;
    if (check_orders(k, f->p, l, f->q, name)) return 1;
    if (k == 0 && l == 0) return U_sfncop(f, g, stack);
    return differenced(f, k, l, g, name, stack);
}

// Element [i][j] is reached by i steps in u and j in v, with degrees p - i and q - j. The orders
// are checked against X at the start, so no step is asked for a derivative beyond the degree left.
short N_symsna(Surface *X, long k, long l, Surface ****array, AllocationStack *stack) {
    static const char *const name = "N_SYMSNA";
    if (check_surface_shape(X, name)) return 1;
    if (check_orders(k, X->p, l, X->q, name)) return 1;
    if (U_issurr(X)) return fail(KW_ERR_ARGUMENT, name);
    Surface ***T = surface_table(k, l, stack);
    if (!T) return 1;
    auto step = [stack](Surface *from, short dir, Surface *to) {
        return N_symsnd(from, order_u(dir), order_v(dir), to, stack);
    };
    if (fill_table(T, X, k, l, stack, step)) return 1;
    *array = T;
    return 0;
}

short N_symsrd(Surface *X, short d, Surface *D, AllocationStack *stack) {
    static const char *const name = "N_SYMSRD";
    // This test comes before the non-rational branch because order_u and order_v would turn a
    // wrong d into the v direction.
    if (d != 1 && d != 2) return fail(KW_ERR_OPTION, name);
    if (!U_issurr(X)) return N_symsnd(X, order_u(d), order_v(d), D, stack);
    if (check_surface_shape(X, name)) return 1;
    return rational_partial(X, d, D, stack);
}

// Each rational step squares the weight function and so doubles both degrees, whichever direction
// it takes. For a bicubic surface, element [1][1] has degrees (12, 12), while N_symsuv reaches the
// same derivative with (9, 9).
short N_symsda(Surface *X, long k, long l, Surface ****array, AllocationStack *stack) {
    static const char *const name = "N_SYMSDA";
    if (!U_issurr(X)) return N_symsna(X, k, l, array, stack);
    if (check_surface_shape(X, name)) return 1;
    if (k < 0 || l < 0) return fail(KW_ERR_ARGUMENT, name);
    Surface ***T = surface_table(k, l, stack);
    if (!T) return 1;
    auto step = [stack](Surface *from, short dir, Surface *to) {
        return N_symsrd(from, dir, to, stack);
    };
    if (fill_table(T, X, k, l, stack, step)) return 1;
    *array = T;
    return 0;
}

// Rational orders stop at p - 1 and q - 1, one below the limits of the non-rational road. Only the
// current surface is kept between steps, unlike the table of N_symsda.
short N_symsdk(Surface *X, long k, long l, Surface *D, AllocationStack *stack) {
    static const char *const name = "N_SYMSDK";
    if (!U_issurr(X)) return N_symsnd(X, k, l, D, stack);
    if (check_surface_shape(X, name)) return 1;
    if (check_orders(k, X->p - 1, l, X->q - 1, name)) return 1;
    LocalStack local;
    Surface pair[2];
    U_inisur(&pair[0]);
    U_inisur(&pair[1]);
    if (U_surcop(X, &pair[0], local)) return 1;
    // latest is the index of the record with the newest derivative. With k = l = 0 no step runs
    // and the copy of X is returned.
    int latest = 0;
    for (long t = 1; t <= std::max(k, l); ++t) {
        for (short dir = 1; dir <= 2; ++dir) {
            // Steps alternate u and v until the smaller order is used up, then continue in the
            // other direction: k = 1, l = 2 runs u, v, v.
            if (t > (dir == 1 ? k : l)) continue;
            Surface &to = pair[1 - latest];
            U_inisur(&to);
            if (N_symsrd(&pair[latest], dir, &to, local)) return 1;
            // The old source is released and emptied before latest flips, because it is the target
            // of the next step.
            U_kilsur(&pair[latest], local);
            U_inisur(&pair[latest]);
            latest = 1 - latest;
        }
    }
    // The newest surface is on the local stack, so the caller receives a copy on its own.
    return U_surcop(&pair[latest], D, stack);
}

// The direct formula gives three times the degrees of X, where two calls of N_symsrd would give
// four times.
short N_symsuu(Surface *X, Surface *D, AllocationStack *stack) {
    if (!U_issurr(X)) return N_symsnd(X, 2, 0, D, stack);
    if (check_surface_shape(X, "N_SYMSUU")) return 1;
    return rational_second(X, 1, D, stack);
}

short N_symsvv(Surface *X, Surface *D, AllocationStack *stack) {
    if (!U_issurr(X)) return N_symsnd(X, 0, 2, D, stack);
    if (check_surface_shape(X, "N_SYMSVV")) return 1;
    return rational_second(X, 2, D, stack);
}

// The non-rational road takes both first orders by differencing; the rational one needs degree 1
// or more in u and in v, as N_symsnd checks.
short N_symsuv(Surface *X, Surface *D, AllocationStack *stack) {
    if (!U_issurr(X)) return N_symsnd(X, 1, 1, D, stack);
    if (check_surface_shape(X, "N_SYMSUV")) return 1;
    return rational_mixed(X, D, stack);
}

}  // extern "C"
