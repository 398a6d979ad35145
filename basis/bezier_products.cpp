// Exact products of Bezier pieces: function times function or curve, and
// the cross and dot products of curves and patches. Every product is the
// one scheme of the product matrix applied to pairs of coefficients; the
// routines differ only in how a pair combines.
#include "basis/bezier_internal.h"

namespace {

using namespace knotwork::detail;

// Accumulates the weighted combinations of one output coefficient and
// stores it: combine(indices...) gives the combination of one pair,
// out(k...) the output coefficient.
template <class Element, class Combine, class Out>
struct SumSink {
    Combine combine;
    Out out;
    Element sum;
    void start() { clear(sum); }
    template <class... Ix>
    void add(double weight, Ix... ix) {
        accumulate(weight, combine(ix...), sum);
    }
    template <class... Ix>
    void finish(Ix... k) {
        out(k...) = sum;
    }
};

template <class Element, class Combine, class Out>
SumSink<Element, Combine, Out> sum_sink(Combine combine, Out out) {
    return SumSink<Element, Combine, Out>{combine, out, Element{}};
}

// The dot product of two control-point operands: the numerator from the
// coordinates and, when the result is rational, the denominator from the
// weight terms (A_dotcpo).
template <class First, class Second, class Num, class Den>
struct DotSink {
    First first;
    Second second;
    Num num;
    Den den;
    bool rational;
    double n;
    double d;
    void start() {
        n = 0.0;
        d = 0.0;
    }
    template <class... Ix>
    void add(double weight, Ix... ix) {
        double dot = 0.0;
        double w = 0.0;
        A_dotcpo(first(ix...), second(ix...), &dot, &w);
        n += weight * dot;
        if (rational) d += weight * w;
    }
    template <class... Ix>
    void finish(Ix... k) {
        num(k...) = n;
        if (rational) den(k...) = d;
    }
};

template <class First, class Second, class Num, class Den>
DotSink<First, Second, Num, Den> dot_sink(First first, Second second, Num num, Den den,
                                          bool rational) {
    return DotSink<First, Second, Num, Den>{first, second, num, den, rational, 0.0, 0.0};
}

// Either operand rational (judged by its first control point) makes the
// dot product rational.
inline bool either_rational(const ControlPoint &P, const ControlPoint &R) {
    return is_rational(P) || is_rational(R);
}

inline auto product_builder(short p, short q) {
    return [p, q](RealMatrix *M, AllocationStack *stack) { return B_cprmat(p, q, M, stack); };
}

inline bool bad_range(long lo, long hi, long top) { return lo < 0 || hi > top || lo > hi; }

// h[k] for k = lo..hi of the product of operands of degrees p (first) and
// q; the sink combines the pair (i, k-i).
template <class Sink>
short curve_product(short p, short q, RealMatrix *M, long lo, long hi, const char *name,
                    Sink sink) {
    if (bad_range(lo, hi, p + q)) return fail(14, name);
    return with_matrix(M, product_builder(p, q), [&](RealMatrix *W) {
        for (long k = lo; k <= hi; ++k) {
            const double *row = W->rows[k];
            sink.start();
            for (long i = band_first(k, q); i <= band_last(k, p); ++i) sink.add(row[i], i, k - i);
            sink.finish(k);
        }
        return short{0};
    });
}

// h[k][l] of the product of operands of degrees (p, q) and (r, s); the sink
// combines the pair (i, j) with (k-i, l-j), weighted by Mu[k][i] Mv[l][j].
template <class Sink>
short surface_product(short p, short q, short r, short s, RealMatrix *Mu, RealMatrix *Mv, long ulo,
                      long uhi, long vlo, long vhi, const char *name, Sink sink) {
    if (bad_range(ulo, uhi, p + r) || bad_range(vlo, vhi, q + s)) return fail(14, name);
    return with_matrix(Mu, product_builder(p, r), [&](RealMatrix *U) {
        return with_matrix(Mv, product_builder(q, s), [&](RealMatrix *V) {
            for (long k = ulo; k <= uhi; ++k) {
                const double *urow = U->rows[k];
                for (long l = vlo; l <= vhi; ++l) {
                    const double *vrow = V->rows[l];
                    sink.start();
                    for (long i = band_first(k, r); i <= band_last(k, p); ++i) {
                        for (long j = band_first(l, s); j <= band_last(l, q); ++j) {
                            sink.add(urow[i] * vrow[j], i, j, k - i, l - j);
                        }
                    }
                    sink.finish(k, l);
                }
            }
            return short{0};
        });
    });
}

// The combinations of a coefficient f with a control point P.
inline ControlPoint scale_coordinates(double f, const ControlPoint &P) {
    ControlPoint out;
    A_scacpo(f, P, &out);
    return out;
}
inline ControlPoint scale_homogeneous(double f, const ControlPoint &P) {
    ControlPoint out;
    A_scacpt(f, P, &out);
    return out;
}
inline ControlPoint cross(const ControlPoint &P, const ControlPoint &R) {
    ControlPoint out;
    A_crocpo(P, R, &out);
    return out;
}

// Output accessors of curves (one index) and patches (two).
template <class T>
auto curve_out(T *h) {
    return [h](long k) -> T & { return h[k]; };
}
template <class T>
auto patch_out(T **h) {
    return [h](long k, long l) -> T & { return h[k][l]; };
}

template <class T>
auto first_of(T *P) {
    return [P](long i, long) -> T & { return P[i]; };
}
template <class T>
auto second_of(T *R) {
    return [R](long, long ki) -> T & { return R[ki]; };
}
template <class T>
auto first_of(T **P) {
    return [P](long i, long j, long, long) -> T & { return P[i][j]; };
}
template <class T>
auto second_of(T **R) {
    return [R](long, long, long ki, long lj) -> T & { return R[ki][lj]; };
}

// function times curve, with the scaling that decides what happens to the
// weights.
template <class Scale>
short function_times_curve(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo,
                           long hi, ControlPoint *Q, const char *name, Scale scale) {
    auto combine = [f, P, scale](long i, long ki) { return scale(f[i], P[ki]); };
    return curve_product(p, q, M, lo, hi, name, sum_sink<ControlPoint>(combine, curve_out(Q)));
}

}  // namespace

extern "C" {

short B_cprmat(short p, short q, RealMatrix *M, AllocationStack *stack) {
    return build_product_matrix(p, q, M, "B_CPRMAT", stack);
}

short B_cfnprt(double *f, short p, double *g, short q, RealMatrix *M, long lo, long hi,
               double *h) {
    auto combine = [f, g](long i, long ki) { return f[i] * g[ki]; };
    return curve_product(p, q, M, lo, hi, "B_CFNPRT", sum_sink<double>(combine, curve_out(h)));
}

short B_cfncur(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo, long hi,
               ControlPoint *Q) {
    return function_times_curve(f, p, P, q, M, lo, hi, Q, "B_CFNCUR", scale_coordinates);
}

short B_cfncu4(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo, long hi,
               ControlPoint *Q) {
    return function_times_curve(f, p, P, q, M, lo, hi, Q, "B_CFNCU4", scale_homogeneous);
}

short B_curcro(ControlPoint *P, short p, ControlPoint *R, short q, RealMatrix *M, long lo,
               long hi, ControlPoint *Q) {
    auto combine = [P, R](long i, long ki) { return cross(P[i], R[ki]); };
    return curve_product(p, q, M, lo, hi, "B_CURCRO",
                         sum_sink<ControlPoint>(combine, curve_out(Q)));
}

short B_curprt(ControlPoint *P, short p, ControlPoint *R, short q, RealMatrix *M, long lo,
               long hi, double *num, double *den) {
    if (bad_range(lo, hi, p + q)) return fail(14, "B_CURPRT");
    const bool rational = either_rational(P[0], R[0]);
    return curve_product(p, q, M, lo, hi, "B_CURPRT",
                         dot_sink(first_of(P), second_of(R), curve_out(num), curve_out(den),
                                  rational));
}

short B_sfnprt(double **f, short p, short q, double **g, short r, short s, RealMatrix *Mu,
               RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi, double **h) {
    auto combine = [f, g](long i, long j, long ki, long lj) { return f[i][j] * g[ki][lj]; };
    return surface_product(p, q, r, s, Mu, Mv, ulo, uhi, vlo, vhi, "B_SFNPRT",
                           sum_sink<double>(combine, patch_out(h)));
}

short B_sfnsur(double **f, short p, short q, ControlPoint **S, short r, short s, RealMatrix *Mu,
               RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi, ControlPoint **Q) {
    auto combine = [f, S](long i, long j, long ki, long lj) {
        return scale_coordinates(f[i][j], S[ki][lj]);
    };
    return surface_product(p, q, r, s, Mu, Mv, ulo, uhi, vlo, vhi, "B_SFNSUR",
                           sum_sink<ControlPoint>(combine, patch_out(Q)));
}

short B_surcro(ControlPoint **P, short p, short q, ControlPoint **R, short r, short s,
               RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
               ControlPoint **Q) {
    auto combine = [P, R](long i, long j, long ki, long lj) { return cross(P[i][j], R[ki][lj]); };
    return surface_product(p, q, r, s, Mu, Mv, ulo, uhi, vlo, vhi, "B_SURCRO",
                           sum_sink<ControlPoint>(combine, patch_out(Q)));
}

short B_surprt(ControlPoint **P, short p, short q, ControlPoint **R, short r, short s,
               RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
               double **num, double **den) {
    if (bad_range(ulo, uhi, p + r) || bad_range(vlo, vhi, q + s)) return fail(14, "B_SURPRT");
    const bool rational = either_rational(P[0][0], R[0][0]);
    return surface_product(p, q, r, s, Mu, Mv, ulo, uhi, vlo, vhi, "B_SURPRT",
                           dot_sink(first_of(P), second_of(R), patch_out(num), patch_out(den),
                                    rational));
}

}  // extern "C"
