// Derivative curves as exact splines: the k-th derivative of a non-rational
// curve or a curve function by differencing, the derivatives of orders
// 0..k at once, and the first and second derivatives of a rational curve
// by the quotient rule (numerator over weight function), repeated for
// higher orders. Every intermediate lives on the routine's own stack.
#include "symbolic/differencing.h"

namespace {

using namespace knotwork::detail;

// Orders 0..top (error 14 under name otherwise).
inline short check_order(long k, long top, const char *name) {
    return (k < 0 || k > top) ? fail(KW_ERR_ARGUMENT, name) : 0;
}

// Source and result are the same record here. The two overloads let raise_knots handle curves and
// curve functions with one body.
inline short refine_in(CurveFunction *Z, KnotVector *X, AllocationStack *s) {
    return N_toocfr(Z, X, Z, s, s);
}
inline short refine_in(Curve *Z, KnotVector *X, AllocationStack *s) {
    return N_toocrf(Z, X, Z, s, s);
}

// Z refined in place with r more copies of every distinct interior knot.
template <class R>
short raise_knots(R *Z, long r, AllocationStack *local) {
    // s counts the distinct interior knots, so the list needs room for r * s values: two distinct
    // knots with r = 2 give four.
    long s = 0;
    N_kntnsp(Z->knt, Z->p, &s);
    KnotVector *list = S_getknt(r * s, local);
    if (!list) return 1;
    if (N_kntiml(Z->knt, Z->p, r, list)) return 1;
    // Without interior knots the list is empty (m below 0). That counts as success, and Z keeps
    // its knots.
    return list->m >= 0 ? refine_in(Z, list, local) : 0;
}

// Empty records on a stack's frame.
struct Curves {
    // The product routines read the knot pointer of a result record before they fill it, so the
    // records have to start empty.
    Curve c[8];
    Curves() {
        for (Curve &x : c) U_inicur(&x);
    }
};
struct Functions {
    CurveFunction f[8];
    Functions() {
        for (CurveFunction &x : f) U_inicfn(&x);
    }
};

// The first derivative of a rational curve: (W N' - W' N) / W^2.
short rational_first(Curve *X, Curve *D, AllocationStack *stack) {
    // With X of degree p, both products have degree 2p - 1, because the differentiated factor
    // loses one, while W2 has degree 2p. E is raised by one degree at the end, which also adds a
    // copy of each interior knot. W2 gets the same copy beforehand, so numerator and denominator
    // finish on one degree and one knot vector. A cubic gives degree 6.
    LocalStack local;
    Curves cs;
    Functions fs;
    Curve &N = cs.c[0], &Nd = cs.c[1], &A = cs.c[2], &B = cs.c[3], &E = cs.c[4];
    CurveFunction &W = fs.f[0], &W2 = fs.f[1], &Wd = fs.f[2];
    if (U_curnad(X, &N, &W, local)) return 1;
    if (N_sympff(&W, &W, &W2, local)) return 1;
    if (raise_knots(&W2, 1, local)) return 1;
    if (N_symcnd(&N, 1, &Nd, local) || N_symfdr(&W, 1, &Wd, local)) return 1;
    if (N_sympfc(&W, &Nd, &A, local) || N_sympfc(&Wd, &N, &B, local)) return 1;
    // The option 2 selects the difference A - B; rational_second passes 1 where its formula has a
    // sum.
    if (N_symscc(&A, &B, 2, &E, local)) return 1;
    if (N_toocde(&E, 1, &E, local, local)) return 1;
    return U_nadcur(&E, &W2, D, stack);
}

// The second derivative of a rational curve:
// (N'' W^2 - 2 W W' N' + (2 W'^2 - W W'') N) / W^3.
short rational_second(Curve *X, Curve *D, AllocationStack *stack) {
    // The numerator terms have degree 3p - 2 and W3 has degree 3p, hence two more knot copies for
    // W3 and two more degrees for K. A cubic gives degree 9, against 12 from applying N_symcrd
    // twice. X needs degree 2 or more, since N_symcnd refuses order 2 below that.
    LocalStack local;
    Curves cs;
    Functions fs;
    Curve &N = cs.c[0], &N2 = cs.c[1], &A = cs.c[2], &N1 = cs.c[3], &J = cs.c[4], &G = cs.c[5],
          &H = cs.c[6], &K = cs.c[7];
    CurveFunction &W = fs.f[0], &W2 = fs.f[1], &W3 = fs.f[2], &W1 = fs.f[3], &E = fs.f[4],
                  &O = fs.f[5], &Wdd = fs.f[6], &Y = fs.f[7];
    // Functions holds eight records and this formula needs a ninth, which must be set empty by
    // hand.
    CurveFunction F;
    U_inicfn(&F);
    if (U_curnad(X, &N, &W, local)) return 1;
    if (N_sympff(&W, &W, &W2, local) || N_sympff(&W, &W2, &W3, local)) return 1;
    if (raise_knots(&W3, 2, local)) return 1;
    if (N_symcnd(&N, 2, &N2, local) || N_sympfc(&W2, &N2, &A, local)) return 1;
    if (N_symfdr(&W, 1, &W1, local) || N_sympff(&W, &W1, &E, local)) return 1;
    N_sympkf(2.0, &E);
    if (N_symcnd(&N, 1, &N1, local) || N_sympfc(&E, &N1, &J, local)) return 1;
    // J holds no second derivative, so it is one order smoother than A at the interior knots and
    // has one copy fewer of each. The copy is added before A and J are combined.
    if (raise_knots(&J, 1, local)) return 1;
    if (N_sympff(&W1, &W1, &O, local)) return 1;
    N_sympkf(2.0, &O);
    // The same gap exists between W'^2 and W W'', so O is refined before Y is subtracted from it.
    if (raise_knots(&O, 1, local)) return 1;
    if (N_symfdr(&W, 2, &Wdd, local) || N_sympff(&W, &Wdd, &Y, local)) return 1;
    if (N_symscf(&O, &Y, 2, 1, &F, local)) return 1;
    if (N_sympfc(&F, &N, &G, local)) return 1;
    if (N_symscc(&A, &J, 2, &H, local) || N_symscc(&H, &G, 1, &K, local)) return 1;
    if (N_toocde(&K, 2, &K, local, local)) return 1;
    return U_nadcur(&K, &W3, D, stack);
}

// The pointer array of k + 1 empty curves on the caller's stack.
Curve **curve_table(long k, AllocationStack *stack) {
    Curve **T = S_getcua(k, stack);
    if (!T) return nullptr;
    for (long i = 0; i <= k; ++i) {
        T[i] = S_getcus(stack);
        if (!T[i]) return nullptr;
        U_inicur(T[i]);
    }
    return T;
}

}  // namespace

extern "C" {

// Differencing acts on the stored coordinates alone, which for a rational curve would ignore the
// quotient, so those are refused. Sizes become n - k, p - k and m - 2k: a cubic with n = 6, m = 10
// and k = 2 gives degree 1, n = 4, m = 6.
short N_symcnd(Curve *X, long k, Curve *D, AllocationStack *stack) {
    static const char *const name = "N_SYMCND";
    if (check_curve_shape(X, name)) return 1;
    if (check_order(k, X->p, name)) return 1;
    if (U_iscurr(X)) return fail(KW_ERR_ARGUMENT, name);
    return differenced(X, k, 0, D, name, stack);
}

short N_symfdr(CurveFunction *f, long k, CurveFunction *g, AllocationStack *stack) {
    static const char *const name = "N_SYMFDR";
    if (check_curve_shape(f, name)) return 1;
    if (check_order(k, f->p, name)) return 1;
    return differenced(f, k, 0, g, name, stack);
}

// Q is differenced one order at a time and copied out after each, so order i continues from order
// i - 1. The caller's array pointer is set only when the last order has succeeded.
short N_symcna(Curve *X, long k, Curve ***array, AllocationStack *stack) {
    static const char *const name = "N_SYMCNA";
    if (check_curve_shape(X, name)) return 1;
    if (check_order(k, X->p, name)) return 1;
    if (U_iscurr(X)) return fail(KW_ERR_ARGUMENT, name);
    Curve **T = curve_table(k, stack);
    if (!T) return 1;
    if (U_curcop(X, T[0], stack)) return 1;
    LocalStack local;
    ControlPoint *Q = scratch_of(X, local);
    if (!Q) return 1;
    const long p = X->p;
    const long n = X->pol->n;
    for (long i = 1; i <= k; ++i) {
        if (U_curchk(T[i], n - i, static_cast<short>(p - i), n + p - 2 * i + 1, name, stack))
            return 1;
        // The knots and degree passed are those of X for each order, because the divisor is
        // indexed on the original knot vector, not on that of T[i - 1].
        if (difference_order(ArrayLines<ControlPoint>{Q}, 0, X->knt->U, p, i, n, name)) return 1;
        // Only Q[0..n-i] belongs to order i; the entries after it are left over from earlier
        // orders.
        std::copy(Q, Q + n - i + 1, T[i]->pol->Pw);
        derivative_knots(X->knt, p, i, T[i]->knt);
    }
    *array = T;
    return 0;
}

short N_symcrd(Curve *X, Curve *D, AllocationStack *stack) {
    if (!U_iscurr(X)) return N_symcnd(X, 1, D, stack);
    if (check_curve_shape(X, "N_SYMCRD")) return 1;
    return rational_first(X, D, stack);
}

short N_symcr2(Curve *X, Curve *D, AllocationStack *stack) {
    if (!U_iscurr(X)) return N_symcnd(X, 2, D, stack);
    if (check_curve_shape(X, "N_SYMCR2")) return 1;
    return rational_second(X, D, stack);
}

// On the rational road each order applies the quotient rule to the previous curve, so the degree
// doubles: 3, 6, 12 for a cubic. The top order is p - 1 there, but p for a non-rational curve.
short N_symcda(Curve *X, long k, Curve ***array, AllocationStack *stack) {
    static const char *const name = "N_SYMCDA";
    if (!U_iscurr(X)) return N_symcna(X, k, array, stack);
    if (check_curve_shape(X, name)) return 1;
    if (check_order(k, X->p - 1, name)) return 1;
    Curve **T = curve_table(k, stack);
    if (!T) return 1;
    if (U_curcop(X, T[0], stack)) return 1;
    for (long i = 1; i <= k; ++i)
        if (N_symcrd(T[i - 1], T[i], stack)) return 1;
    *array = T;
    return 0;
}

short N_symcdk(Curve *X, long k, Curve *D, AllocationStack *stack) {
    static const char *const name = "N_SYMCDK";
    if (!U_iscurr(X)) return N_symcnd(X, k, D, stack);
    if (check_curve_shape(X, name)) return 1;
    if (check_order(k, X->p - 1, name)) return 1;
    LocalStack local;
    // The two records take turns as source and target. For k = 3 the targets are 1, 0, 1 and the
    // result is pair[1]; for k = 0 the loop does not run and the copy of X in pair[0] is the
    // result.
    Curve pair[2];
    U_inicur(&pair[0]);
    U_inicur(&pair[1]);
    if (U_curcop(X, &pair[0], local)) return 1;
    for (long i = 1; i <= k; ++i) {
        Curve &from = pair[(i - 1) % 2];
        Curve &to = pair[i % 2];
        U_inicur(&to);
        if (N_symcrd(&from, &to, local)) return 1;
        // The source is released and emptied once it has been used, because the next order writes
        // into the same record.
        U_kilcur(&from, local);
        U_inicur(&from);
    }
    // The result still lives on the local stack, so it has to be copied to the caller's before
    // returning.
    return U_curcop(&pair[k % 2], D, stack);
}

}  // extern "C"
