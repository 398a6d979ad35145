// Derivatives of a spline with respect to the value of one knot U[k], every
// other knot and control point fixed, as splines of the same degree on the
// knot vector with more copies of U[k].
//
// First order (the kernel): on a knot vector T with one more copy of T[c],
// coefficient i = c-p..c is (P[i-1] - P[i]) / (T[i+p] - T[i]), the others 0.
// Higher orders: the copies added next to U[k] move with it, and so do the
// coefficients of every intermediate, so order j + 1 is the sum of the
// kernel at each moving entry k..k+j and of the derivative of the
// coefficients, inserted once more next to the moving entries. The
// coefficients and the moving knots are carried as truncated Taylor series
// in tau - U[k]; every divisor spans p knot positions inside runs shorter
// than p, so its constant term is not 0.
// Rational splines follow by the quotient rule from the numerator and the
// weight function.
#include <algorithm>

#include "symbolic/differencing.h"
#include "symbolic/product_scheme.h"

namespace {

using namespace knotwork::detail;

// ---- the first-order kernel --------------------------------------------

inline ControlPoint knot_quotient(const ControlPoint &a, const ControlPoint &b, double recip) {
    ControlPoint d;
    ControlPoint out;
    A_difcpt(a, b, &d);
    A_scacpt(recip, d, &out);
    return out;
}
inline double knot_quotient(double a, double b, double span) { return (a - b) / span; }

// The divisor the kernel applies for a control point (the reciprocal of the
// span, multiplied) or a coefficient (the span, divided).
inline double kernel_divisor(const ControlPoint *, double span) { return 1.0 / span; }
inline double kernel_divisor(const double *, double span) { return span; }

// Q[0..N+1] of the line P[0..N] with knots T (degree p) at entry c: zero
// except c-p..c; div[i - (c-p)] holds the divisor of each.
template <class E, class Src, class Dst>
void knot_kernel(const Src &P, const Dst &Q, long N, long p, long c, const E &zero,
                 const double *div) {
    for (long i = 0; i <= N + 1; ++i) Q[i] = zero;
    for (long i = c - p; i <= c; ++i) Q[i] = knot_quotient(P[i - 1], P[i], div[i - (c - p)]);
}

// The tests of the elementary routines after the rationality and direction
// tests: k in p+1..n (14), the side (14 for the wrong end of the run, 13
// for another side), the multiplicity s < p (21). e receives the last index
// of the run, s the multiplicity.
short check_knot(const KnotVector *K, long p, long n, long k, short side, const char *name, long &e,
                 long &s) {
    const double *U = K->U;
    if (k <= p || k > n) return fail(KW_ERR_ARGUMENT, name);
    if (side == 2) {
        if (U[k] == U[k + 1]) return fail(KW_ERR_ARGUMENT, name);
        long f = k;
        while (f > 0 && U[f - 1] == U[f]) --f;
        s = k - f + 1;
        e = k;
    } else if (side == 1) {
        if (U[k] == U[k - 1]) return fail(KW_ERR_ARGUMENT, name);
        long l = k;
        while (l < K->m && U[l + 1] == U[l]) ++l;
        s = l - k + 1;
        e = l;
    } else {
        return fail(KW_ERR_OPTION, name);
    }
    if (s >= p) return fail(KW_ERR_KNOT_MULT, name);
    return 0;
}

// U[0..e], `copies` more copies of U[k], U[e+1..m].
void knots_with_copies(const KnotVector *in, long e, long k, long copies, KnotVector *out) {
    long h = 0;
    for (long i = 0; i <= e; ++i) out->U[h++] = in->U[i];
    for (long c = 0; c < copies; ++c) out->U[h++] = in->U[k];
    for (long i = e + 1; i <= in->m; ++i) out->U[h++] = in->U[i];
}

inline ControlPoint zero_point(bool flat) {
    return ControlPoint{0.0, 0.0, flat ? KW_ABSENT_Z : 0.0, KW_ABSENT_W};
}

// The elementary first order of a curve or function.
template <class R>
short first_order(R *X, long k, short side, R *out, bool reject_rational, const char *name,
                  AllocationStack *stack) {
    if (check_curve_shape(X, name)) return 1;
    if constexpr (std::is_same_v<R, Curve>) {
        if (reject_rational && rec::rational(X)) return fail(KW_ERR_ARGUMENT, name);
    }
    const long p = X->p;
    const long n = rec::dims_of(X).n;
    long e = 0, s = 0;
    if (check_knot(X->knt, p, n, k, side, name, e, s)) return 1;
    if (rec::prepare(out, rec::Dims1{n + 1, X->p, X->knt->m + 1}, name, stack)) return 1;
    using E = std::remove_reference_t<decltype(rec::at(X, 0, 0))>;
    double div[kMaxDegree + 1];
    const double *U = X->knt->U;
    for (long i = k - p; i <= k; ++i)
        div[i - (k - p)] = kernel_divisor(static_cast<E *>(nullptr), U[i + p] - U[i]);
    E zero{};
    if constexpr (std::is_same_v<R, Curve>) zero = zero_point(!U_iscur3(X));
    knot_kernel(Row<E>{&rec::at(X, 0, 0)}, Row<E>{&rec::at(out, 0, 0)}, n, p, k, zero, div);
    knots_with_copies(X->knt, e, k, 1, out->knt);
    return 0;
}

// The elementary first order of a surface or surface function in dir.
template <class R>
short first_order_surface(R *X, long k, short side, short dir, R *out, bool reject_rational,
                          const char *name, AllocationStack *stack) {
    if (check_surface_shape(X, name)) return 1;
    if constexpr (std::is_same_v<R, Surface>) {
        if (reject_rational && rec::rational(X)) return fail(KW_ERR_ARGUMENT, name);
    }
    if (dir != 1 && dir != 2) return fail(KW_ERR_OPTION, name);
    const Along a = along(X, dir);
    long e = 0, s = 0;
    if (check_knot(a.knots, a.d, a.N, k, side, name, e, s)) return 1;
    const rec::Dims2 d = resized(rec::dims_of(X), dir, 1, 0, 1);
    if (rec::prepare(out, d, name, stack)) return 1;
    using E = std::remove_reference_t<decltype(rec::at(X, 0, 0))>;
    LocalStack local;
    double *div = S_getr1d(std::max(X->p, X->q), local);
    if (!div) return 1;
    const double *U = a.knots->U;
    const long p = a.d;
    for (long i = k - p; i <= k; ++i)
        div[i - (k - p)] = kernel_divisor(static_cast<E *>(nullptr), U[i + p] - U[i]);
    E zero{};
    if constexpr (std::is_same_v<R, Surface>) zero = zero_point(false);
    with_record_lines(X, out, dir, [&](const auto &src, const auto &dst) {
        for (long l = 0; l <= a.lines; ++l) knot_kernel(src(l), dst(l), a.N, p, k, zero, div);
        return 0;
    });
    KnotVector *kin[2];
    KnotVector *kout[2];
    rec::knot_vectors(X, kin);
    rec::knot_vectors(out, kout);
    const int moved = dir == 1 ? 0 : 1;
    knots_with_copies(kin[moved], e, k, 1, kout[moved]);
    KnotVector *same_in = kin[1 - moved];
    for (long i = 0; i <= same_in->m; ++i) kout[1 - moved]->U[i] = same_in->U[i];
    return 0;
}

// ---- truncated Taylor series -------------------------------------------

// Series of R + 1 terms a[0..R] (a[n] the n-th Taylor coefficient).
struct Series {
    double *a;
    long R;
};

// A knot as a series: its value and slope 1 when it moves with U[k].
struct SeriesKnot {
    double v;
    double slope;
};

// c = a / b with b linear (b0 + b1 t), b0 != 0.
inline void divide_linear(const double *a, double b0, double b1, long R, double *c) {
    for (long n = 0; n <= R; ++n) {
        const double prev = n > 0 ? c[n - 1] : 0.0;
        c[n] = (a[n] - b1 * prev) / b0;
    }
}

// The higher-order knot derivative of a non-rational line set: C components
// per coefficient (3 for a 3-D curve, 2 for a 2-D one, 1 for a function).
class KnotSeries {
public:
    KnotSeries(long n, long p, long m, long r, long C) : n_(n), p_(p), m_(m), r_(r), C_(C) {}

    short allocate(AllocationStack *s) {
        const long cells = (n_ + r_ + 1) * C_ * (r_ + 1);
        G_ = S_getr1d(cells - 1, s);
        H_ = G_ ? S_getr1d(cells - 1, s) : nullptr;
        D_ = H_ ? S_getr1d(cells - 1, s) : nullptr;
        tmp_ = D_ ? S_getr1d(2 * (r_ + 1) - 1, s) : nullptr;
        kv_ = tmp_ ? S_getr1d(m_ + r_, s) : nullptr;
        ks_ = kv_ ? S_getr1d(m_ + r_, s) : nullptr;
        return ks_ ? 0 : 1;
    }

    // The starting spline: constant coefficients P, knots U with entry k moving.
    template <class Get>
    void start(const double *U, long k, Get get) {
        std::fill(G_, G_ + (n_ + r_ + 1) * C_ * (r_ + 1), 0.0);
        for (long i = 0; i <= n_; ++i)
            for (long c = 0; c < C_; ++c) at(G_, i, c)[0] = get(i, c);
        for (long e = 0; e <= m_; ++e) set_knot(e, SeriesKnot{U[e], e == k ? 1.0 : 0.0});
        k_ = k;
    }

    // Order j -> j + 1.
    void step(long j) {
        const long N = n_ + j;
        const long R = r_;
        std::fill(H_, H_ + (N + 2) * C_ * (R + 1), 0.0);
        // Kernel at each moving entry c = k..k+j.
        for (long c = k_; c <= k_ + j; ++c) {
            for (long i = c - p_; i <= c; ++i) {
                const SeriesKnot a = knot(i + p_);
                const SeriesKnot b = knot(i);
                for (long q = 0; q < C_; ++q) {
                    for (long t = 0; t <= R; ++t) tmp_[t] = at(G_, i - 1, q)[t] - at(G_, i, q)[t];
                    divide_linear(tmp_, a.v - b.v, a.slope - b.slope, R, tmp_ + R + 1);
                    double *h = at(H_, i, q);
                    for (long t = 0; t <= R; ++t) h[t] += tmp_[R + 1 + t];
                }
            }
        }
        // The derivative of the coefficients, inserted once next to the
        // moving entries (new knot at position k + j + 1).
        for (long i = 0; i <= N; ++i)
            for (long q = 0; q < C_; ++q) {
                const double *g = at(G_, i, q);
                double *d = at(D_, i, q);
                for (long t = 0; t < R; ++t) d[t] = static_cast<double>(t + 1) * g[t + 1];
                d[R] = 0.0;
            }
        const long pos = k_ + j + 1;
        const SeriesKnot tau = knot(k_);
        for (long i = 0; i <= N + 1; ++i) {
            for (long q = 0; q < C_; ++q) {
                double *h = at(H_, i, q);
                if (i <= pos - p_ - 1) {
                    const double *d = at(D_, i, q);
                    for (long t = 0; t <= R; ++t) h[t] += d[t];
                } else if (i >= pos) {
                    const double *d = at(D_, i - 1, q);
                    for (long t = 0; t <= R; ++t) h[t] += d[t];
                } else {
                    // alpha = (tau - T[i]) / (T[i+p] - T[i]), linear over linear.
                    const SeriesKnot lo = knot(i);
                    const SeriesKnot hi = knot(i + p_);
                    double num[2] = {tau.v - lo.v, tau.slope - lo.slope};
                    double *alpha = tmp_;
                    std::fill(alpha, alpha + R + 1, 0.0);
                    alpha[0] = num[0];
                    if (R >= 1) alpha[1] = num[1];
                    divide_linear(alpha, hi.v - lo.v, hi.slope - lo.slope, R, tmp_ + R + 1);
                    const double *al = tmp_ + R + 1;
                    const double *d1 = at(D_, i, q);
                    const double *d0 = at(D_, i - 1, q);
                    // h += alpha d1 + (1 - alpha) d0 = d0 + alpha (d1 - d0)
                    for (long t = 0; t <= R; ++t) {
                        double sum = d0[t];
                        for (long u = 0; u <= t; ++u) sum += al[u] * (d1[t - u] - d0[t - u]);
                        h[t] += sum;
                    }
                }
            }
        }
        // The new knot.
        for (long e = m_ + j; e >= pos; --e) set_knot(e + 1, knot(e));
        set_knot(pos, tau);
        std::swap(G_, H_);
    }

    // Constant term of coefficient i, component c, after the last step.
    double value(long i, long c) const { return at(G_, i, c)[0]; }

private:
    double *at(double *base, long i, long c) const { return base + (i * C_ + c) * (r_ + 1); }
    SeriesKnot knot(long e) const { return SeriesKnot{kv_[e], ks_[e]}; }
    void set_knot(long e, const SeriesKnot &t) {
        kv_[e] = t.v;
        ks_[e] = t.slope;
    }

    long n_, p_, m_, r_, C_;
    long k_ = 0;
    double *G_ = nullptr;
    double *H_ = nullptr;
    double *D_ = nullptr;
    double *tmp_ = nullptr;
    double *kv_ = nullptr;
    double *ks_ = nullptr;
};

// The components of an element, for the series.
inline long components(const Curve *c) { return U_iscur3(const_cast<Curve *>(c)) ? 3 : 2; }
inline long components(const CurveFunction *) { return 1; }
inline double component(const ControlPoint &P, long c) {
    return c == 0 ? P.wx : (c == 1 ? P.wy : P.wz);
}
inline double component(double x, long) { return x; }
inline void set_element(ControlPoint &P, long C, const KnotSeries &S, long i) {
    P = ControlPoint{S.value(i, 0), S.value(i, 1), C == 3 ? S.value(i, 2) : KW_ABSENT_Z,
                     KW_ABSENT_W};
}
inline void set_element(double &x, long, const KnotSeries &S, long i) { x = S.value(i, 0); }

inline short elementary(Curve *X, long k, short side, Curve *out, AllocationStack *stack) {
    return N_symckd(X, k, side, out, stack);
}
inline short elementary(CurveFunction *X, long k, short side, CurveFunction *out,
                        AllocationStack *stack) {
    return N_symfkd(X, k, side, out, stack);
}

// Order r of a curve or function: the tests and sizes of the repeated
// form, then the true derivative through the series.
template <class R>
short higher_order(R *X, long k, short side, long r, R *out, const char *name,
                   const char *first_name, AllocationStack *stack) {
    if (check_curve_shape(X, name)) return 1;
    const long p = X->p;
    const long n = rec::dims_of(X).n;
    const long m = X->knt->m;
    if (r < 1 || r > p - 1 || k <= p || k > n) return fail(KW_ERR_ARGUMENT, name);
    if (rec::prepare(out, rec::Dims1{n + r, X->p, m + r}, name, stack)) return 1;
    if (r == 1) return elementary(X, k, side, out, stack);
    LocalStack local;
    R first;
    init_record(&first);
    if (elementary(X, k, side, &first, local)) return 1;
    long e = 0, s = 0;
    check_knot(X->knt, p, n, k, side, first_name, e, s);
    if (s + r - 1 >= p) return fail(KW_ERR_KNOT_MULT, first_name);
    const long C = components(X);
    KnotSeries S(n, p, m, r, C);
    if (S.allocate(local)) return 1;
    S.start(X->knt->U, k, [&](long i, long c) { return component(rec::at(X, i, 0), c); });
    for (long j = 0; j < r; ++j) S.step(j);
    for (long i = 0; i <= n + r; ++i) set_element(rec::at(out, i, 0), C, S, i);
    knots_with_copies(X->knt, e, k, r, out->knt);
    return 0;
}

// k within the knot vector (0..m), before a rational road reads U[k].
inline short check_index(const KnotVector *K, long k, const char *name) {
    return (k < 0 || k > K->m) ? fail(KW_ERR_ARGUMENT, name) : 0;
}

}  // namespace

extern "C" {

short N_symckd(Curve *curve, long k, short side, Curve *result, AllocationStack *stack) {
    return first_order(curve, k, side, result, true, "N_SYMCKD", stack);
}

short N_symfkd(CurveFunction *f, long k, short side, CurveFunction *result,
               AllocationStack *stack) {
    return first_order(f, k, side, result, false, "N_SYMFKD", stack);
}

short N_symskd(Surface *surface, long k, short side, short direction, Surface *result,
               AllocationStack *stack) {
    return first_order_surface(surface, k, side, direction, result, true, "N_SYMSKD", stack);
}

short N_symsfk(SurfaceFunction *f, long k, short side, short direction, SurfaceFunction *result,
               AllocationStack *stack) {
    return first_order_surface(f, k, side, direction, result, false, "N_SYMSFK", stack);
}

short N_symckh(Curve *curve, long k, short side, long r, Curve *result, AllocationStack *stack) {
    return higher_order(curve, k, side, r, result, "N_SYMCKH", "N_SYMCKD", stack);
}

short N_symfkh(CurveFunction *f, long k, short side, long r, CurveFunction *result,
               AllocationStack *stack) {
    return higher_order(f, k, side, r, result, "N_SYMFKH", "N_SYMFKD", stack);
}

short N_symckr(Curve *curve, long k, short side, Curve *result, AllocationStack *stack) {
    if (!U_iscurr(curve)) return N_symckd(curve, k, side, result, stack);
    if (check_index(curve->knt, k, "N_SYMCKD")) return 1;
    const double tau = curve->knt->U[k];
    LocalStack local;
    Curve N, Nk, T1, T2, D;
    CurveFunction W, W2, Wk;
    for (Curve *c : {&N, &Nk, &T1, &T2, &D}) U_inicur(c);
    for (CurveFunction *f : {&W, &W2, &Wk}) U_inicfn(f);
    if (U_curnad(curve, &N, &W, local) || N_sympff(&W, &W, &W2, local)) return 1;
    if (N_toocfi(&W2, tau, 1, &W2, local, local)) return 1;
    if (N_symckd(&N, k, side, &Nk, local) || N_symfkd(&W, k, side, &Wk, local)) return 1;
    if (N_sympfc(&W, &Nk, &T1, local) || N_sympfc(&Wk, &N, &T2, local)) return 1;
    if (N_symscc(&T1, &T2, 2, &D, local)) return 1;
    return U_nadcur(&D, &W2, result, stack);
}

short N_symrk2(Curve *curve, long k, short side, Curve *result, AllocationStack *stack) {
    if (!U_iscurr(curve)) return N_symckh(curve, k, side, 2, result, stack);
    if (check_index(curve->knt, k, "N_SYMCKH")) return 1;
    const double tau = curve->knt->U[k];
    LocalStack local;
    Curve N, Nkk, A, Nk, J, K, G, H;
    CurveFunction W, W2, W3, Wk, E, O, Wkk, Z, B;
    for (Curve *c : {&N, &Nkk, &A, &Nk, &J, &K, &G, &H}) U_inicur(c);
    for (CurveFunction *f : {&W, &W2, &W3, &Wk, &E, &O, &Wkk, &Z, &B}) U_inicfn(f);
    if (U_curnad(curve, &N, &W, local)) return 1;
    if (N_sympff(&W, &W, &W2, local) || N_sympff(&W, &W2, &W3, local)) return 1;
    if (N_toocfi(&W3, tau, 2, &W3, local, local)) return 1;
    if (N_symckh(&N, k, side, 2, &Nkk, local) || N_sympfc(&W2, &Nkk, &A, local)) return 1;
    if (N_symfkd(&W, k, side, &Wk, local) || N_sympff(&W, &Wk, &E, local)) return 1;
    N_sympkf(2.0, &E);
    if (N_symckd(&N, k, side, &Nk, local) || N_sympfc(&E, &Nk, &J, local)) return 1;
    if (N_toocki(&J, tau, 1, &J, local, local)) return 1;
    if (N_sympff(&Wk, &Wk, &O, local)) return 1;
    N_sympkf(2.0, &O);
    if (N_toocfi(&O, tau, 1, &O, local, local)) return 1;
    if (N_symfkh(&W, k, side, 2, &Wkk, local) || N_sympff(&W, &Wkk, &Z, local)) return 1;
    if (N_symscf(&O, &Z, 2, 1, &B, local)) return 1;
    if (N_sympfc(&B, &N, &K, local)) return 1;
    if (N_symscc(&A, &J, 2, &G, local) || N_symscc(&G, &K, 1, &H, local)) return 1;
    return U_nadcur(&H, &W3, result, stack);
}

short N_symskr(Surface *surface, long k, short side, short direction, Surface *result,
               AllocationStack *stack) {
    if (!U_issurr(surface)) return N_symskd(surface, k, side, direction, result, stack);
    const bool known = direction == 1 || direction == 2;
    KnotVector *K = direction == 1 ? surface->uknt : surface->vknt;
    if (known && check_index(K, k, "N_SYMSKD")) return 1;
    const double tau = known ? K->U[k] : 0.0;
    LocalStack local;
    Surface N, Nk, T1, T2, D;
    SurfaceFunction W, W2, Wk;
    for (Surface *c : {&N, &Nk, &T1, &T2, &D}) U_inisur(c);
    for (SurfaceFunction *f : {&W, &W2, &Wk}) U_inisfn(f);
    if (U_surnad(surface, &N, &W, local) || N_sympsf(&W, &W, &W2, local)) return 1;
    if (known && N_toosfi(&W2, tau, 1, direction, &W2, local, local)) return 1;
    if (N_symskd(&N, k, side, direction, &Nk, local) ||
        N_symsfk(&W, k, side, direction, &Wk, local))
        return 1;
    if (N_sympfs(&W, &Nk, &T1, local) || N_sympfs(&Wk, &N, &T2, local)) return 1;
    if (N_symsss(&T1, &T2, 2, &D, local)) return 1;
    return U_nadsur(&D, &W2, result, stack);
}

}  // extern "C"
