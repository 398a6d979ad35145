// Hot kernels of the evaluators: span search, the basis-function
// recurrences, the rational quotient rule and the homogeneous sums. They
// take bare arrays and trust their arguments; the exported routines check
// parameters, sides and degrees first. Nothing here allocates or reports.
#ifndef KNOTWORK_BASIS_BASIS_INLINE_H
#define KNOTWORK_BASIS_BASIS_INLINE_H

#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Kernels with a second build for processors with 256-bit vectors: on
// x86-64 with GCC or Clang the AVX2 build (without fused multiply-adds, so
// that every lane rounds as the baseline does) is chosen once at load.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KW_VECTOR_PATH 1
#define KW_AVX2 __attribute__((target("avx2,no-fma")))
#endif

#include "core/arith_inline.h"
#include "core/internal.h"

namespace knotwork::detail {

// Room of the fixed local arrays: one entry per basis function of the
// highest supported degree.
constexpr int kBasisSlots = kMaxDegree + 1;
// Highest derivative order of the fixed-table evaluators.
constexpr int kMaxOrder = 5;

#if defined(KW_VECTOR_PATH)
// Whether this processor runs AVX2 instructions.
bool processor_has_avx2();
#endif

// The kernels below take the degree as a template parameter P: P >= 0 fixes
// it at compile time, so that their short loops unroll; P = -1 reads it
// from the run-time argument.
#if defined(__GNUC__)
#define KW_HOT inline __attribute__((always_inline))
#define KW_UNROLL _Pragma("GCC unroll 4")
// The whole work of one degree: a function of its own, so that a dispatch
// over the degrees calls it with its arguments in registers instead of
// inlining every degree into one frame.
#define KW_KERNEL __attribute__((noinline))
// A lambda of a degree dispatch that is always inlined into its caller.
#define KW_INLINE_LAMBDA __attribute__((always_inline))
#else
#define KW_HOT inline
#define KW_UNROLL
#define KW_KERNEL
#define KW_INLINE_LAMBDA
#endif

template <int P>
using DegreeTag = std::integral_constant<int, P>;

// Runs body(DegreeTag<P>{}) with P = p for the degrees 1 to 3 that hosts
// use most, and with P = -1 (degree read at run time) for the others.
template <class F>
KW_HOT decltype(auto) by_degree(int p, F &&body) {
    switch (p) {
    case 1: return body(DegreeTag<1>{});
    case 2: return body(DegreeTag<2>{});
    case 3: return body(DegreeTag<3>{});
    default: return body(DegreeTag<-1>{});
    }
}

// The same for the two degrees of a surface: fixed when they are equal and
// 1 to 3, else both read at run time.
template <class F>
KW_HOT decltype(auto) by_degrees(int p, int q, F &&body) {
    if (p == q) {
        switch (p) {
        case 1: return body(DegreeTag<1>{}, DegreeTag<1>{});
        case 2: return body(DegreeTag<2>{}, DegreeTag<2>{});
        case 3: return body(DegreeTag<3>{}, DegreeTag<3>{});
        default: break;
        }
    }
    return body(DegreeTag<-1>{}, DegreeTag<-1>{});
}

// The degree a kernel works with.
template <int P>
constexpr int degree_of(int p_runtime) {
    return P >= 0 ? P : p_runtime;
}

// ---- argument tests --------------------------------------------------

// u inside [U[0], U[m]]; a NaN fails.
inline bool param_in_range(const KnotVector *knots, double u) {
    return u >= knots->U[0] && u <= knots->U[knots->m];
}

inline bool side_valid(short side) { return side == KW_SIDE_RIGHT || side == KW_SIDE_LEFT; }

inline bool degree_valid(long p) { return p >= 0 && p <= kMaxDegree; }

// The knot vector holds at least one span between U[p] and U[m-p].
inline bool knots_fit_degree(const KnotVector *knots, long p) { return knots->m >= 2 * p + 1; }

// The weight a control point stands for: its own, or 1 when non-rational.
inline double weight_of(const ControlPoint &P) { return is_absent_w(P.w) ? 1.0 : P.w; }

// Highest control-point or coefficient index of a one-parameter record.
inline long highest_index(const Curve *c) { return c->pol->n; }
inline long highest_index(const CurveFunction *f) { return f->cvl->n; }
// Highest row and column indices of a two-parameter record's net.
inline long highest_row(const Surface *s) { return s->net->n; }
inline long highest_row(const SurfaceFunction *f) { return f->svl->n; }
inline long highest_column(const Surface *s) { return s->net->m; }
inline long highest_column(const SurfaceFunction *f) { return f->svl->m; }

// What an evaluator needs of a curve or curve function before it reads its
// arrays at a span: n + p + 1 = m (error 1), a degree the fixed arrays
// serve (error 3), and at least one span between U[p] and U[m-p] (error
// 4). curve_shape_fault returns the first of these codes that applies to
// the record's degree p, or 0; check_curve_shape returns 0, or 1 after
// recording the fault under name.
template <class Record>
inline long curve_shape_fault(const Record *c, long p) {
    const KnotVector *knots = c->knt;
    if (highest_index(c) + p + 1 != knots->m) return KW_ERR_CURVE_DEF;
    if (!degree_valid(p)) return KW_ERR_DEGREE;
    if (!knots_fit_degree(knots, p)) return KW_ERR_KNOTS;
    return 0;
}

template <class Record>
inline short check_curve_shape(const Record *c, const char *name) {
    const long code = curve_shape_fault(c, c->p);
    return code ? fail(code, name) : 0;
}

// The same for a surface or surface function, in both directions (error 2
// for the sizes).
template <class Record>
inline short check_surface_shape(const Record *s, const char *name) {
    if (highest_row(s) + s->p + 1 != s->uknt->m || highest_column(s) + s->q + 1 != s->vknt->m)
        return fail(KW_ERR_SURFACE_DEF, name);
    if (!degree_valid(s->p) || !degree_valid(s->q)) return fail(KW_ERR_DEGREE, name);
    if (!knots_fit_degree(s->uknt, s->p) || !knots_fit_degree(s->vknt, s->q))
        return fail(KW_ERR_KNOTS, name);
    return 0;
}

// f(u) of a scalar curve function with the basis row in a local array: the
// value, the checks and the reporting name of N_cfnevn ("N_CFNEVN": 6 for u
// outside the knot range, 1/3/4 for a malformed record), but it never
// allocates, so a pass over many control points cannot fail half-way for
// lack of memory.
inline short function_value(CurveFunction *f, double u, short side, double *value) {
    static const char *const name = "N_CFNEVN";
    if (!param_in_range(f->knt, u)) return fail(KW_ERR_PARAMETER, name);
    if (check_curve_shape(f, name)) return 1;
    double N[kMaxDegree + 1];
    long s = 0;
    if (N_kntalb(f->knt, f->p, u, side, N, &s)) return 1;
    const double *c = f->cvl->f + (s - f->p);
    double sum = 0.0;
    for (int j = 0; j <= f->p; ++j) sum += c[j] * N[j];
    *value = sum;
    return 0;
}

// The frame of the one-parameter evaluators whose basis scratch lives on a
// stack of their own (the curve and scalar-function evaluators beside the
// allocation-free point and derivatives): the range test (error 6 under
// name), the shape test, the scratch (error 15 from the allocator) and the
// basis row at u; then use(N, span) forms the result.
template <class Record, class Use>
short with_basis_row(Record *record, double u, short side, const char *name, Use &&use) {
    KnotVector *knots = record->knt;
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, name);
    if (check_curve_shape(record, name)) return 1;
    LocalStack stack;
    double *N = S_getr1d(record->p, stack);
    if (!N) return 1;
    long s = 0;
    if (N_kntalb(knots, record->p, u, side, N, &s)) return 1;
    use(N, s);
    return 0;
}

// The same with the derivative rows D[0..k] (k >= 0, else error 14): then
// use(D, span).
template <class Record, class Use>
short with_basis_derivatives(Record *record, double u, short side, long k, const char *name,
                             Use &&use) {
    KnotVector *knots = record->knt;
    if (!param_in_range(knots, u)) return fail(KW_ERR_PARAMETER, name);
    if (k < 0) return fail(KW_ERR_ARGUMENT, name);
    if (check_curve_shape(record, name)) return 1;
    LocalStack stack;
    double **D = S_getr2d(k, record->p, stack);
    if (!D) return 1;
    long s = 0;
    if (N_kntadb(knots, record->p, u, side, k, D, &s)) return 1;
    use(D, s);
    return 0;
}

// ---- span search -----------------------------------------------------

// Largest s in [base, base+len-1] with U[s] <= u (strict: U[s] < u), when
// U[base] satisfies it: a bisection without branches that halves the
// candidates until one is left.
template <bool Strict>
KW_HOT long last_knot_below(const double *U, long base, long len, double u) {
    while (len > 1) {
        const long half = len >> 1;
        const double k = U[base + half];
        base = (Strict ? k < u : k <= u) ? base + half : base;
        len -= half;
    }
    return base;
}

// x / len, bit for bit. A length that is a power of two with a normal
// reciprocal (as the length 1 of a normalised domain is) takes no
// division: the quotient by it is the product by its reciprocal, both
// exact scalings rounded once, and the reciprocal's bits are
// 0x7FE0000000000000 less the length's.
KW_HOT double quotient_by_length(double x, double len) {
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i bits = _mm_castpd_si128(_mm_set_sd(len));
    const unsigned long long raw = static_cast<unsigned long long>(_mm_cvtsi128_si64(bits));
    // The bits turned so that the sign and the exponent come last: a
    // positive power of two with an exponent from 1 to 2045 turns into 1 to
    // 2045.
    const unsigned long long turned = (raw << 12) | (raw >> 52);
    if (turned - 1 < 2045) {
        const __m128i reciprocal =
            _mm_sub_epi64(_mm_cvtsi64_si128(0x7FE0000000000000ll), bits);
        return x * _mm_cvtsd_f64(_mm_castsi128_pd(reciprocal));
    }
#endif
    return x / len;
}

// The span s in p..m-p-1 of u when u lies inside the domain by the side's
// rule: the largest s with U[s] <= u (side 1, Strict false; then U[p] <= u
// < U[m-p]) or U[s] < u (side 2, Strict true; then U[p] < u <= U[m-p]).
// The first guess places u on a uniform spacing of the domain, which is
// exact for uniform knots; the guess and its upper neighbour are tested
// (U[m-p] never satisfies the rule, so the knot above a guess is always
// there to test), and only a miss pays for a bisection over the part of
// the domain that remains.
template <bool Strict>
KW_HOT long span_inside(const double *U, long p, long last, double u) {
    auto below = [u](double k) { return Strict ? k < u : k <= u; };
    const double a = U[p];
    const double b = U[last + 1];
    const long count = last - p + 1;
    const double t = quotient_by_length(u - a, b - a) * static_cast<double>(count);
    // Clamped in floating point, so that no value (not even a NaN from
    // infinite knots) reaches the conversion out of range.
    const double top = static_cast<double>(count);
    const long g = t >= 1.0 ? (t < top ? p + static_cast<long>(t) : last) : p;
    if (below(U[g])) {
        if (!below(U[g + 1])) return g;
        if (!below(U[g + 2])) return g + 1;
        return last_knot_below<Strict>(U, g + 2, last - g - 1, u);
    }
    return last_knot_below<Strict>(U, p, g - p, u);
}

// The span of u = U[p] from the right (largest s in p..m-p-1 with U[s] <=
// u) or of u = U[m-p] from the left (largest s with U[s] < u, or p if
// none): the end span, or the first non-empty one beside it when knots
// repeated at that end leave it empty.
KW_HOT long span_into_domain(const double *U, long m, long p, double u, bool from_right) {
    const long count = m - 2 * p;
    return from_right ? last_knot_below<false>(U, p, count, u)
                      : last_knot_below<true>(U, p, count, u);
}

// The span s in p..m-p-1 of u for a valid side: side 1 takes
// U[s] <= u < U[s+1], side 2 U[s] < u <= U[s+1]; u = U[m-p] with side 1
// takes the span on its left and u = U[p] with side 2 the span on its
// right (the end spans, unless knots repeated at a domain end leave them
// empty). A u outside the domain [U[p], U[m-p]] (possible on unclamped
// knots) gets the nearest end span. Every path ends after at most
// log2(m - 2p) + 3 knot comparisons, whatever the knots hold.
KW_HOT long find_span(const double *U, long m, long p, double u, short side) {
    const long last = m - p - 1;
    if (side == KW_SIDE_RIGHT) {
        if (u >= U[last + 1]) {
            if (u > U[last + 1] || U[last] < u) return last;
            return span_into_domain(U, m, p, u, false);
        }
        if (u < U[p]) return p;
        return span_inside<false>(U, p, last, u);
    }
    if (u <= U[p]) {
        if (u < U[p] || U[p + 1] > u) return p;
        return span_into_domain(U, m, p, u, true);
    }
    if (u > U[last + 1]) return last;
    return span_inside<true>(U, p, last, u);
}

// The span of the next parameter v of an ascending list, moved forward
// from the span s of the previous one by the side's rule; it never runs
// past the last span, even when the list does not ascend.
inline long advance_span(const double *U, long last, long s, double v, short side) {
    if (side == KW_SIDE_RIGHT) {
        while (s < last && v >= U[s + 1]) ++s;
    } else {
        while (s < last && v > U[s + 1]) ++s;
    }
    return s;
}

// ---- basis values ------------------------------------------------------

// The triangular recurrence that raises the degree-0 function of span s to
// the p+1 functions of degree p runs in two steps. Step one forms the knot
// differences left[j] = u - U[s+1-j] and right[j] = U[s+j] - u (j = 1..p)
// and the reciprocal of each sum right[r+1] + left[j-r] (degree j,
// position r < j): these depend on the knots alone, so all the divisions
// can be under way before the first value is needed. Step two is the
// recurrence proper, where only products wait for the values of the degree
// below.

// The sums of step one are stored one per degree j and position r, at
// index triangle_index(j, r).
constexpr int triangle_count(int p) { return p * (p + 1) / 2; }
constexpr int triangle_index(int j, int r) { return j * (j - 1) / 2 + r; }
// Room for the sums of degree P (or of any supported degree when P < 0).
template <int P>
constexpr int kTriangleSlots = P >= 0 ? (P > 0 ? triangle_count(P) : 1)
                                      : triangle_count(kMaxDegree);

// Step one without the divisions: left, right and the sums into sums.
template <int P>
KW_HOT void knot_sums(const double *U, long s, int p_runtime, double u, double *left,
                      double *right, double *sums) {
    const int p = degree_of<P>(p_runtime);
    KW_UNROLL
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
    }
    KW_UNROLL
    for (int j = 1; j <= p; ++j) {
        KW_UNROLL
        for (int r = 0; r < j; ++r) sums[triangle_index(j, r)] = right[r + 1] + left[j - r];
    }
}

// x[i] = 1 / x[i] for i < Count, two at a time in one packed division
// (each lane is the same correctly rounded quotient as the scalar one),
// which halves the time the divider is busy.
template <int Count>
KW_HOT void reciprocals(double *x) {
    int i = 0;
#if defined(__SSE2__)
    const __m128d one = _mm_set1_pd(1.0);
    KW_UNROLL
    for (; i + 1 < Count; i += 2) _mm_storeu_pd(x + i, _mm_div_pd(one, _mm_loadu_pd(x + i)));
#endif
    for (; i < Count; ++i) x[i] = 1.0 / x[i];
}

// The reciprocals of the kernels: two at a time (a build for wider
// registers passes its own, with the same quotients).
struct PairedDivide {
    template <int Count>
    KW_HOT static void reciprocals(double *x) {
        knotwork::detail::reciprocals<Count>(x);
    }
};

#if defined(KW_VECTOR_PATH)
// The reciprocals four at a time in the AVX2 builds (each lane the same
// correctly rounded quotient).
struct Avx2Divide {
    template <int Count>
    KW_AVX2 static inline void reciprocals(double *x) {
        int i = 0;
        const __m256d one = _mm256_set1_pd(1.0);
        KW_UNROLL
        for (; i + 3 < Count; i += 4)
            _mm256_storeu_pd(x + i, _mm256_div_pd(one, _mm256_loadu_pd(x + i)));
        for (; i + 1 < Count; i += 2)
            _mm_storeu_pd(x + i, _mm_div_pd(_mm_set1_pd(1.0), _mm_loadu_pd(x + i)));
        for (; i < Count; ++i) x[i] = 1.0 / x[i];
    }
};
#endif

// Step one: left, right and the reciprocals of the sums into inverse. A
// fixed degree forms all the sums and then their reciprocals in pairs; a
// degree read at run time divides each sum as it is formed.
template <int P, class Divide = PairedDivide>
KW_HOT void knot_reciprocals(const double *U, long s, int p_runtime, double u, double *left,
                             double *right, double *inverse) {
    if constexpr (P >= 0) {
        knot_sums<P>(U, s, P, u, left, right, inverse);
        Divide::template reciprocals<triangle_count(P)>(inverse);
    } else {
        for (int j = 1; j <= p_runtime; ++j) {
            left[j] = u - U[s + 1 - j];
            right[j] = U[s + j] - u;
            for (int r = 0; r < j; ++r)
                inverse[triangle_index(j, r)] = 1.0 / (right[r + 1] + left[j - r]);
        }
    }
}

// Step two, on the output of step one: for each degree j and position
// r < j it reads the value of degree j-1 at r by lower(r, j-1), multiplies
// it by the reciprocal of its sum (which it also hands to keep(j, r, inv))
// and writes degree j by raise(r, j, v). The caller sets the degree-0
// value. The first value of each degree is 0 + right[1] t; a caller that
// only adds the values' products to a sum started at +0 (where a zero
// term's sign cannot show) passes SignlessZeros and gets right[1] t, one
// addition less on the path of the recurrence.
template <int P, bool SignlessZeros = false, class Lower, class Raise, class Keep>
KW_HOT void raise_triangle(int p_runtime, const double *left, const double *right,
                           const double *inverse, Lower &&lower, Raise &&raise, Keep &&keep) {
    const int p = degree_of<P>(p_runtime);
    KW_UNROLL
    for (int j = 1; j <= p; ++j) {
        double saved = 0.0;
        KW_UNROLL
        for (int r = 0; r < j; ++r) {
            const double inv = inverse[triangle_index(j, r)];
            keep(j, r, inv);
            const double t = lower(r, j - 1) * inv;
            const double up = right[r + 1] * t;
            raise(r, j, (SignlessZeros && r == 0) ? up : saved + up);
            saved = left[j - r] * t;
        }
        raise(j, j, saved);
    }
}

// Step two for a basis row: N[0..p] raised in place from N[0] = 1
// (position r of degree j-1 is read before degree j overwrites it).
template <int P, bool SignlessZeros = false>
KW_HOT void raise_row(int p_runtime, const double *left, const double *right,
                      const double *inverse, double *N) {
    N[0] = 1.0;
    raise_triangle<P, SignlessZeros>(
        p_runtime, left, right, inverse, [N](int r, int) { return N[r]; },
        [N](int r, int, double v) { N[r] = v; }, [](int, int, double) {});
}

// to[0..Count-1] = from[0..Count-1] for a fixed count, by pairs: values
// that sit in registers are packed and stored two at a time, never passed
// through a stack slot (a pair of scalar stores read back as one vector
// waits until both have left the store queue).
template <int Count>
KW_HOT void copy_row(const double *from, double *to) {
    int j = 0;
#if defined(__SSE2__)
    KW_UNROLL
    for (; j + 1 < Count; j += 2) _mm_storeu_pd(to + j, _mm_set_pd(from[j + 1], from[j]));
#endif
    for (; j < Count; ++j) to[j] = from[j];
}

// The p+1 non-zero basis functions of span s at u, written into N[0..p];
// left and right are scratch of p+1 entries. P >= 0 fixes the degree at
// compile time (the loops unroll); P < 0 reads it from p.
template <int P, class Divide = PairedDivide, bool SignlessZeros = false>
KW_HOT void basis_row_t(const double *U, long s, int p_runtime, double u, double *N,
                        double *left, double *right) {
    double inverse[kTriangleSlots<P>];
    if constexpr (P >= 0) {
        // A fixed degree works in local rows that the compiler keeps in
        // registers (the caller's arrays might alias the knots) and copies
        // the result out; the caller's scratch is not needed.
        double M[P + 1];
        double L[P + 1];
        double R[P + 1];
        knot_reciprocals<P, Divide>(U, s, P, u, L, R, inverse);
        raise_row<P, SignlessZeros>(P, L, R, inverse, M);
        copy_row<P + 1>(M, N);
        (void)left;
        (void)right;
    } else {
        knot_reciprocals<P>(U, s, p_runtime, u, left, right, inverse);
        raise_row<P>(p_runtime, left, right, inverse, N);
    }
}

inline void basis_row(const double *U, long s, int p, double u, double *N, double *left,
                      double *right) {
    by_degree(p, [&](auto tag) { basis_row_t<decltype(tag)::value>(U, s, p, u, N, left, right); });
}

// Whether the basis row at the domain start U[p] is (1, 0, ..., 0), so
// that it is written without the recurrence: U[1..p] are equal there, as
// on knots clamped at the start. On knots unclamped there the row is that
// of the span on the right. A domain of no length keeps the written rows,
// since no span of it could be raised.
inline bool start_row_is_unit(const double *U, long m, long p) {
    return p == 0 || U[1] == U[p] || U[p] == U[m - p];
}

// The same for the row (0, ..., 0, 1) at the domain end U[m-p]: U[m-p..m-1]
// are equal there.
inline bool end_row_is_unit(const double *U, long m, long p) {
    return p == 0 || U[m - 1] == U[m - p] || U[p] == U[m - p];
}

// Where the basis row at u comes from: an end of the domain (the row is
// written), the span searched, or a failure (recorded).
enum class RowSource { written, span, failed };

// Marks of end_span for the unit rows at a clamped domain start and end.
constexpr long kUnitStartRow = -1;
constexpr long kUnitEndRow = -2;

// What the basis row at a domain end u = U[p] or U[m-p] is:
// kUnitStartRow or kUnitEndRow where the knots are clamped at that end (the
// row is (1, 0, ..., 0) or (0, ..., 0, 1)), else the span on the inside of
// the end, whose row is still to be formed.
KW_HOT long end_span(const double *U, long m, long p, double u) {
    if (u == U[p]) return start_row_is_unit(U, m, p) ? kUnitStartRow
                                                     : span_into_domain(U, m, p, u, true);
    return end_row_is_unit(U, m, p) ? kUnitEndRow : span_into_domain(U, m, p, u, false);
}

// The end rules and the span of the basis row at u: at the domain ends the
// side is not consulted. u = U[p] gives (1, 0, ..., 0) in span p and u =
// U[m-p] gives (0, ..., 0, 1) in span m-p-1 where the knots are clamped,
// both written into N (RowSource::written); on unclamped knots u = U[p]
// takes the span on its right and u = U[m-p] the span on its left, whose
// rows are still to be formed (RowSource::span), so that the ends get the
// curve's own value there. Elsewhere an invalid side fails (error 13 of the
// span search) and a valid one gives the span of find_span
// (RowSource::span). The parameter, degree and knot count must have been
// checked.
template <int P>
KW_HOT RowSource locate_row(const KnotVector *knots, int p_runtime, double u, short side,
                            double *N, long *span) {
    const int p = degree_of<P>(p_runtime);
    const double *U = knots->U;
    const long m = knots->m;
    const long last = m - p - 1;
    if (u > U[p] && u < U[m - p]) {
        // Strictly inside the domain, where both sides search the spans.
        if (!side_valid(side)) {
            fail(KW_ERR_OPTION, "N_KNTFSP");
            return RowSource::failed;
        }
        *span = side == KW_SIDE_RIGHT ? span_inside<false>(U, p, last, u)
                                      : span_inside<true>(U, p, last, u);
        return RowSource::span;
    }
    if (u == U[p] || u == U[m - p]) {
        const long s = end_span(U, m, p, u);
        if (s == kUnitStartRow) {
            N[0] = 1.0;
            for (int j = 1; j <= p; ++j) N[j] = 0.0;
            *span = p;
            return RowSource::written;
        }
        if (s == kUnitEndRow) {
            for (int j = 0; j < p; ++j) N[j] = 0.0;
            N[p] = 1.0;
            *span = last;
            return RowSource::written;
        }
        *span = s;
        return RowSource::span;
    }
    if (!side_valid(side)) {
        fail(KW_ERR_OPTION, "N_KNTFSP");
        return RowSource::failed;
    }
    *span = find_span(U, m, p, u, side);
    return RowSource::span;
}

// Span and basis row at u by the rules of locate_row. Returns 0, or 1 with
// nothing written.
template <int P, class Divide = PairedDivide, bool SignlessZeros = false>
KW_HOT short basis_at_t(const KnotVector *knots, int p_runtime, double u, short side, double *N,
                        long *span) {
    long s = 0;
    const RowSource source = locate_row<P>(knots, p_runtime, u, side, N, &s);
    if (source == RowSource::failed) return 1;
    if (source == RowSource::span) {
        double left[kBasisSlots];
        double right[kBasisSlots];
        basis_row_t<P, Divide, SignlessZeros>(knots->U, s, degree_of<P>(p_runtime), u, N, left,
                                              right);
    }
    *span = s;
    return 0;
}

inline short basis_at(const KnotVector *knots, int p, double u, short side, double *N,
                      long *span) {
    return by_degree(p, [&](auto tag) KW_INLINE_LAMBDA {
        return basis_at_t<decltype(tag)::value>(knots, p, u, side, N, span);
    });
}

// Step one for span su at u (degree P) and span sv at v (degree Q), both
// degrees fixed: the knot sums of both first, then all their reciprocals
// at once, so that the divisions of the two directions are under way
// together; then use_u(left, right, inverse) and use_v(...) with each
// direction's part.
template <int P, int Q, class Divide = PairedDivide, class UseU, class UseV>
KW_HOT void paired_reciprocals(const double *U, long su, double u, const double *V, long sv,
                               double v, UseU &&use_u, UseV &&use_v) {
    static_assert(P >= 0 && Q >= 0, "fixed degrees only");
    constexpr int kSplit = triangle_count(P);
    double Lu[P + 1], Ru[P + 1], Lv[Q + 1], Rv[Q + 1];
    double inverse[kSplit + triangle_count(Q) + 1];
    knot_sums<P>(U, su, P, u, Lu, Ru, inverse);
    knot_sums<Q>(V, sv, Q, v, Lv, Rv, inverse + kSplit);
    Divide::template reciprocals<kSplit + triangle_count(Q)>(inverse);
    use_u(Lu, Ru, inverse);
    use_v(Lv, Rv, inverse + kSplit);
}

// The basis rows of span su at u (degree P) and of span sv at v (degree
// Q), both degrees fixed, with their divisions paired.
template <int P, int Q, class Divide = PairedDivide>
KW_HOT void basis_rows_pair(const double *U, long su, double u, double *Nu, const double *V,
                            long sv, double v, double *Nv) {
    double Mu[P + 1], Mv[Q + 1];
    paired_reciprocals<P, Q, Divide>(
        U, su, u, V, sv, v,
        [&Mu](const double *l, const double *r, const double *inv) {
            raise_row<P>(P, l, r, inv, Mu);
        },
        [&Mv](const double *l, const double *r, const double *inv) {
            raise_row<Q>(Q, l, r, inv, Mv);
        });
    copy_row<P + 1>(Mu, Nu);
    copy_row<Q + 1>(Mv, Nv);
}

// ---- single basis functions ------------------------------------------

enum class SingleBasis { known, bad_side, inside };

// What the single basis function N_i,p (i in 0..m-p-1) is at u without its
// recurrence: at a clamped domain end (start_row_is_unit, end_row_is_unit)
// 1 for the end function and 0 for the others, whatever the side; 0
// outside the support by the side's half-open rule (side 1: u < U[i] or u
// >= U[i+p+1]; side 2: u <= U[i] or u > U[i+p+1]). At an unclamped domain
// end the side is replaced by the one that looks into the domain (1 at
// U[p], 2 at U[m-p]), for the support test here and for the recurrence
// the caller runs. known: *value is written; bad_side: the side is
// neither 1 nor 2 (tested only away from the ends); inside: the
// recurrence must run.
inline SingleBasis single_basis_shortcut(const double *U, long m, int p, long i, double u,
                                         short *side, double *value) {
    if (u == U[p]) {
        if (start_row_is_unit(U, m, p)) {
            *value = i == 0 ? 1.0 : 0.0;
            return SingleBasis::known;
        }
        *side = KW_SIDE_RIGHT;
    } else if (u == U[m - p]) {
        if (end_row_is_unit(U, m, p)) {
            *value = i == m - p - 1 ? 1.0 : 0.0;
            return SingleBasis::known;
        }
        *side = KW_SIDE_LEFT;
    }
    bool outside;
    if (*side == KW_SIDE_RIGHT) {
        outside = u < U[i] || u >= U[i + p + 1];
    } else if (*side == KW_SIDE_LEFT) {
        outside = u <= U[i] || u > U[i + p + 1];
    } else {
        return SingleBasis::bad_side;
    }
    if (!outside) return SingleBasis::inside;
    *value = 0.0;
    return SingleBasis::known;
}

// ---- basis derivatives -------------------------------------------------

// Falling factorial p (p-1) ... (p-q+1): the factor that turns the raw
// coefficient sums of the derivative recurrence into q-th derivatives.
inline double derivative_factor(int p, int q) {
    double f = 1.0;
    for (int i = 0; i < q; ++i) f *= static_cast<double>(p - i);
    return f;
}

// Step two for the derivative recurrence: its triangle table ndu ((p+1) x
// (p+1)) holds on and above the diagonal the basis values of rising
// degree, ndu[r][j] for degree j, and below it the reciprocals of step one
// (every later use of such a sum is a division, so each is divided once).
template <int P, class Tab>
KW_HOT void fill_triangle_table(int p_runtime, const double *left, const double *right,
                                const double *inverse, Tab &&ndu) {
    ndu[0][0] = 1.0;
    raise_triangle<P>(
        degree_of<P>(p_runtime), left, right, inverse, [&ndu](int r, int j) { return ndu[r][j]; },
        [&ndu](int r, int j, double v) { ndu[r][j] = v; },
        [&ndu](int j, int r, double inv) { ndu[j][r] = inv; });
}

// Derivatives of orders 0..du (du <= p) of the p+1 non-zero basis
// functions from their triangle table ndu (fill_triangle_table). a holds
// two alternating coefficient rows of p+1 entries; store(q, r, value)
// receives the q-th derivative of function s-p+r. Tab and Rows are
// anything indexable twice (fixed arrays or row pointers).
template <int P, class Tab, class Rows, class Store>
KW_HOT void derivatives_from_table(int p_runtime, int du, Tab &&ndu, Rows &&a, Store &&store) {
    const int p = degree_of<P>(p_runtime);
    KW_UNROLL
    for (int r = 0; r <= p; ++r) store(0, r, ndu[r][p]);
    // With the degree fixed the order loop runs to P and stops at du, so
    // that every index below is a constant once the loops unroll.
    const int qmax = P >= 0 ? P : du;
    KW_UNROLL
    for (int r = 0; r <= p; ++r) {
        int s1 = 0;
        int s2 = 1;
        a[0][0] = 1.0;
        KW_UNROLL
        for (int q = 1; q <= qmax; ++q) {
            if (q > du) break;
            double d = 0.0;
            const int rq = r - q;
            const int pq = p - q;
            if (r >= q) {
                a[s2][0] = a[s1][0] * ndu[pq + 1][rq];
                d = a[s2][0] * ndu[rq][pq];
            }
            const int j1 = rq >= -1 ? 1 : -rq;
            const int j2 = (r - 1 <= pq) ? q - 1 : p - r;
            KW_UNROLL
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) * ndu[pq + 1][rq + j];
                d += a[s2][j] * ndu[rq + j][pq];
            }
            if (r <= pq) {
                a[s2][q] = -a[s1][q - 1] * ndu[pq + 1][r];
                d += a[s2][q] * ndu[r][pq];
            }
            store(q, r, d * derivative_factor(p, q));
            std::swap(s1, s2);
        }
    }
}

// Derivatives of orders 0..du (du <= p) of the p+1 non-zero basis
// functions of span s at u, on the scratch rows left and right (p+1
// entries each), the triangle table ndu ((p+1) x (p+1)) and the
// coefficient rows a, by fill_triangle_table and derivatives_from_table.
template <int P, class Divide = PairedDivide, class Tab, class Rows, class Store>
KW_HOT void basis_derivatives(const double *U, long s, int p_runtime, double u, int du,
                              double *left, double *right, Tab &&ndu, Rows &&a, Store &&store) {
    const int p = degree_of<P>(p_runtime);
    double inverse[kTriangleSlots<P>];
    knot_reciprocals<P, Divide>(U, s, p, u, left, right, inverse);
    fill_triangle_table<P>(p, left, right, inverse, ndu);
    derivatives_from_table<P>(p, du, ndu, a, store);
}

// Fixed scratch of basis_derivatives for degrees up to kMaxDegree.
struct DerivativeScratch {
    double left[kBasisSlots];
    double right[kBasisSlots];
    double ndu[kBasisSlots][kBasisSlots];
    double a[2][kBasisSlots];
};

// Basis derivatives of orders 0..kMaxOrder in fixed storage: row q, entry
// j for function s-p+j.
using DerivativeRows = double[kMaxOrder + 1][kBasisSlots];

// Rows 0..k (k <= kMaxOrder) of the derivatives of the p+1 functions of
// span s at u, in the frame; rows above p are zero.
template <int P, class Divide = PairedDivide>
KW_HOT void derivative_rows_t(const double *U, long s, int p_runtime, double u, int k,
                              DerivativeRows &D) {
    const int p = degree_of<P>(p_runtime);
    const int du = k < p ? k : p;
    for (int q = p + 1; q <= k; ++q)
        for (int j = 0; j <= p; ++j) D[q][j] = 0.0;
    auto store = [&D](int q, int r, double v) { D[q][r] = v; };
    if constexpr (P >= 0) {
        // Tables of the fixed degree's own size, which the compiler can
        // keep in registers once the loops unroll.
        double left[P + 1];
        double right[P + 1];
        double ndu[P + 1][P + 1];
        double a[2][P + 1];
        basis_derivatives<P, Divide>(U, s, p, u, du, left, right, ndu, a, store);
    } else {
        DerivativeScratch scratch;
        basis_derivatives<P>(U, s, p, u, du, scratch.left, scratch.right, scratch.ndu,
                             scratch.a, store);
    }
}

// Rows 0..ku of span su at u (degree P) and rows 0..kv of span sv at v
// (degree Q), both degrees fixed, as derivative_rows_t gives them, with
// the divisions of the two directions paired.
template <int P, int Q, class Divide = PairedDivide>
KW_HOT void derivative_rows_pair(const double *U, long su, double u, int ku, DerivativeRows &Du,
                                 const double *V, long sv, double v, int kv,
                                 DerivativeRows &Dv) {
    for (int q = P + 1; q <= ku; ++q)
        for (int j = 0; j <= P; ++j) Du[q][j] = 0.0;
    for (int q = Q + 1; q <= kv; ++q)
        for (int j = 0; j <= Q; ++j) Dv[q][j] = 0.0;
    double ndu[P + 1][P + 1];
    double ndv[Q + 1][Q + 1];
    paired_reciprocals<P, Q, Divide>(
        U, su, u, V, sv, v,
        [&ndu](const double *l, const double *r, const double *inv) {
            fill_triangle_table<P>(P, l, r, inv, ndu);
        },
        [&ndv](const double *l, const double *r, const double *inv) {
            fill_triangle_table<Q>(Q, l, r, inv, ndv);
        });
    double a[2][(P > Q ? P : Q) + 1];
    derivatives_from_table<P>(P, ku < P ? ku : P, ndu, a,
                              [&Du](int q, int r, double x) { Du[q][r] = x; });
    derivatives_from_table<Q>(Q, kv < Q ? kv : Q, ndv, a,
                              [&Dv](int q, int r, double x) { Dv[q][r] = x; });
}

// ---- derivative tables of surfaces -----------------------------------

// The entries (k, l) of a derivative table that a DerivativeTableShape
// selects: the triangle k + l <= du when shape is 1 and du = dv, else the
// full rectangle k <= du, l <= dv. Calls f(k, l) for k ascending and, in
// each row, l ascending.
template <class F>
inline void for_each_order(short shape, long du, long dv, F &&f) {
    const bool triangle = shape == 1 && du == dv;
    for (long k = 0; k <= du; ++k) {
        const long top = triangle ? du - k : dv;
        for (long l = 0; l <= top; ++l) f(static_cast<int>(k), static_cast<int>(l));
    }
}

// The spans and derivative rows (orders 0..du in u, 0..dv in v) of both
// directions of a surface whose parameters, orders and shape are checked;
// su is written once the u span is found, sv once the v span is. Returns
// 1 after error 13 of the span search for an invalid side (u first).
template <int P, int Q, class Divide = PairedDivide>
KW_HOT short surface_rows(const Surface *surface, double u, double v, short sideU, short sideV,
                          long du, long dv, DerivativeRows &Nu, DerivativeRows &Nv, long *su,
                          long *sv) {
    const int p = degree_of<P>(surface->p);
    const int q = degree_of<Q>(surface->q);
    const KnotVector *uk = surface->uknt;
    const KnotVector *vk = surface->vknt;
    if (!side_valid(sideU)) return fail(KW_ERR_OPTION, "N_KNTFSP");
    *su = find_span(uk->U, uk->m, p, u, sideU);
    if (!side_valid(sideV)) return fail(KW_ERR_OPTION, "N_KNTFSP");
    *sv = find_span(vk->U, vk->m, q, v, sideV);
    if constexpr (P >= 0 && Q >= 0) {
        derivative_rows_pair<P, Q, Divide>(uk->U, *su, u, static_cast<int>(du), Nu, vk->U, *sv,
                                           v, static_cast<int>(dv), Nv);
    } else {
        derivative_rows_t<P>(uk->U, *su, p, u, static_cast<int>(du), Nu);
        derivative_rows_t<Q>(vk->U, *sv, q, v, static_cast<int>(dv), Nv);
    }
    return 0;
}

// What the surface basis tables check first, in their order: the
// parameter ranges (error 6), the orders (20 above 5, 14 below 0), then
// the surface's shape. Reports under name.
inline short check_surface_table(const Surface *s, double u, double v, long du, long dv,
                                 const char *name) {
    if (!param_in_range(s->uknt, u) || !param_in_range(s->vknt, v))
        return fail(KW_ERR_PARAMETER, name);
    if (du > kMaxOrder || dv > kMaxOrder) return fail(KW_ERR_ORDER, name);
    if (du < 0 || dv < 0) return fail(KW_ERR_ARGUMENT, name);
    return check_surface_shape(s, name);
}

// ---- binomial coefficients and the rational quotient rule ---------------

// C(r, i) for r, i = 0..kMaxOrder: the rows the fixed-order evaluators need.
struct SmallBinomials {
    long c[kMaxOrder + 1][kMaxOrder + 1];
    constexpr SmallBinomials() : c() {
        for (int r = 0; r <= kMaxOrder; ++r) {
            c[r][0] = 1;
            c[r][r] = 1;
            for (int i = 1; i < r; ++i) c[r][i] = c[r - 1][i - 1] + c[r - 1][i];
        }
    }
};
constexpr SmallBinomials kBinomials{};

// Turns basis derivatives into those of the rational basis functions
// R_j = w_j N_j / W: R[q][j] = (w_j D[q][j] - sum over i = 1..q of C(q, i)
// W[i] R[q-i][j]) / W[0], for q = 0..k, j = 0..p; W[q] is the q-th
// derivative of the weight function. R may be D itself (in place).
template <int P, class Src, class Dst, class Binom>
KW_HOT void rational_quotient(Src &&D, Dst &&R, const double *w, const double *W, Binom &&B,
                              int k, int p_runtime) {
    const int p = degree_of<P>(p_runtime);
    // One division for the whole table: each order of each function waits
    // for the one below it, so a division per entry would be a chain.
    const double inv = 1.0 / W[0];
    KW_UNROLL
    for (int j = 0; j <= p; ++j) {
        for (int q = 0; q <= k; ++q) {
            double v = w[j] * D[q][j];
            for (int i = 1; i <= q; ++i)
                v -= static_cast<double>(B[q][i]) * W[i] * R[q - i][j];
            R[q][j] = v * inv;
        }
    }
}

// ---- Euclidean sums ----------------------------------------------------

// A Euclidean point being summed: x and y as one register pair, z apart.
// Every coordinate gets the same products and additions, in the same
// order, as in the plain three-coordinate loop; two of them share one
// instruction.
struct PointPack {
#if defined(__SSE2__)
    __m128d xy;
    double z;
#else
    double x, y, z;
#endif
};

KW_HOT PointPack pack_zero() {
#if defined(__SSE2__)
    return PointPack{_mm_setzero_pd(), 0.0};
#else
    return PointPack{0.0, 0.0, 0.0};
#endif
}

// acc + s P.
KW_HOT PointPack pack_add(const PointPack &acc, double s, const PointPack &P) {
#if defined(__SSE2__)
    return PointPack{_mm_add_pd(acc.xy, _mm_mul_pd(_mm_set1_pd(s), P.xy)), acc.z + s * P.z};
#else
    return PointPack{acc.x + s * P.x, acc.y + s * P.y, acc.z + s * P.z};
#endif
}

// a + b.
KW_HOT PointPack pack_plus(const PointPack &a, const PointPack &b) {
#if defined(__SSE2__)
    return PointPack{_mm_add_pd(a.xy, b.xy), a.z + b.z};
#else
    return PointPack{a.x + b.x, a.y + b.y, a.z + b.z};
#endif
}

KW_HOT Point pack_point(const PointPack &P) {
    Point out;
#if defined(__SSE2__)
    _mm_storeu_pd(&out.x, P.xy);
    out.z = P.z;
#else
    out = Point{P.x, P.y, P.z};
#endif
    return out;
}

// The Euclidean point of a control point with the rule and the bits of
// euclid(): divided by its weight when rational, a z marker read as 0.
KW_HOT PointPack pack_euclid(const ControlPoint &P) {
#if defined(__SSE2__)
    // Both markers tested by one packed comparison of (wz, w): bit 0 of
    // kind is set for a 2-D point, bit 1 for a non-rational one.
    const __m128d xy = _mm_loadu_pd(&P.wx);
    const __m128d zw = _mm_loadu_pd(&P.wz);
    const int kind = _mm_movemask_pd(_mm_cmpeq_pd(zw, _mm_set_pd(KW_ABSENT_W, KW_ABSENT_Z)));
    switch (kind) {
    case 2: return PointPack{xy, _mm_cvtsd_f64(zw)};                      // plain 3-D
    case 3: return PointPack{xy, 0.0};                                    // plain 2-D
    case 1: return PointPack{_mm_div_pd(xy, _mm_set1_pd(P.w)), 0.0};      // rational 2-D
    default: return PointPack{_mm_div_pd(xy, _mm_set1_pd(P.w)), P.wz / P.w};  // rational 3-D
    }
#else
    const bool flat = is_absent_z(P.wz);
    if (is_absent_w(P.w)) return PointPack{P.wx, P.wy, flat ? 0.0 : P.wz};
    return PointPack{P.wx / P.w, P.wy / P.w, flat ? 0.0 : P.wz / P.w};
#endif
}

// ---- homogeneous sums -------------------------------------------------

// Homogeneous sums are formed plainly, all four coordinates, while the
// markers of the terms are noted apart and put back once at the end: a
// coordinate that any term marks is marked in the result. That equals the
// term-by-term accumulator rule (update) whenever the terms agree in kind,
// as the control points of a valid curve or surface do, and keeps the
// loops free of branches. With SSE2, (wx, wy) and (wz, w) are register
// pairs: the same products and sums as the scalar form, lane by lane.
struct HomogeneousSum {
#if defined(__SSE2__)
    __m128d xy, zw;
#else
    double x, y, z, w;
#endif
};

// The markers seen among the terms of one or more sums.
struct SeenMarkers {
#if defined(__SSE2__)
    __m128d seen;  // all ones in the (wz, w) lane of a marker
#else
    bool flat, plain;
#endif
};

KW_HOT HomogeneousSum homogeneous_zero() {
#if defined(__SSE2__)
    return HomogeneousSum{_mm_setzero_pd(), _mm_setzero_pd()};
#else
    return HomogeneousSum{0.0, 0.0, 0.0, 0.0};
#endif
}

KW_HOT SeenMarkers no_markers() {
#if defined(__SSE2__)
    return SeenMarkers{_mm_setzero_pd()};
#else
    return SeenMarkers{false, false};
#endif
}

#if defined(__SSE2__)
KW_HOT __m128d marker_pair() { return _mm_set_pd(KW_ABSENT_W, KW_ABSENT_Z); }
#endif

// acc += s Q over all four coordinates, and Q's markers noted in seen.
KW_HOT void add_term(HomogeneousSum &acc, SeenMarkers &seen, double s, const ControlPoint &Q) {
#if defined(__SSE2__)
    const __m128d f = _mm_set1_pd(s);
    const __m128d hi = _mm_loadu_pd(&Q.wz);
    acc.xy = _mm_add_pd(acc.xy, _mm_mul_pd(f, _mm_loadu_pd(&Q.wx)));
    acc.zw = _mm_add_pd(acc.zw, _mm_mul_pd(f, hi));
    seen.seen = _mm_or_pd(seen.seen, _mm_cmpeq_pd(hi, marker_pair()));
#else
    acc.x += s * Q.wx;
    acc.y += s * Q.wy;
    acc.z += s * Q.wz;
    acc.w += s * Q.w;
    seen.flat |= is_absent_z(Q.wz);
    seen.plain |= is_absent_w(Q.w);
#endif
}

// acc += s R for a sum R whose markers are noted elsewhere.
KW_HOT void add_sum(HomogeneousSum &acc, double s, const HomogeneousSum &R) {
#if defined(__SSE2__)
    const __m128d f = _mm_set1_pd(s);
    acc.xy = _mm_add_pd(acc.xy, _mm_mul_pd(f, R.xy));
    acc.zw = _mm_add_pd(acc.zw, _mm_mul_pd(f, R.zw));
#else
    acc.x += s * R.x;
    acc.y += s * R.y;
    acc.z += s * R.z;
    acc.w += s * R.w;
#endif
}

// The control point of a sum, with the markers seen among its terms.
KW_HOT ControlPoint with_markers(const HomogeneousSum &sum, const SeenMarkers &seen) {
    ControlPoint out;
#if defined(__SSE2__)
    // Blended in before the one store of each pair, so that a later load
    // of the result is served from those two stores.
    const __m128d zw = _mm_or_pd(_mm_and_pd(seen.seen, marker_pair()),
                                 _mm_andnot_pd(seen.seen, sum.zw));
    _mm_storeu_pd(&out.wx, sum.xy);
    _mm_storeu_pd(&out.wz, zw);
#else
    out.wx = sum.x;
    out.wy = sum.y;
    out.wz = seen.flat ? KW_ABSENT_Z : sum.z;
    out.w = seen.plain ? KW_ABSENT_W : sum.w;
#endif
    return out;
}

// Sum over j = 0..count-1 of N[j] P[j*stride], from zero, with the markers
// of the terms.
template <int Count>
KW_HOT ControlPoint weighted_sum_t(const ControlPoint *P, long stride, const double *N,
                                   int count_runtime) {
    const int count = Count >= 0 ? Count : count_runtime;
    HomogeneousSum sum = homogeneous_zero();
    SeenMarkers seen = no_markers();
    KW_UNROLL
    for (int j = 0; j < count; ++j) add_term(sum, seen, N[j], P[j * stride]);
    return with_markers(sum, seen);
}

inline ControlPoint weighted_sum(const ControlPoint *P, long stride, const double *N,
                                 int count) {
    return weighted_sum_t<-1>(P, stride, N, count);
}

// Sum over i = 0..rows-1 of Nu[i] times (sum over j = 0..columns-1 of
// Nv[j] rows[i][first + j]), the rows first, with the markers of all the terms:
// a row's markers are those of its terms, and the whole sum's those of its
// rows, so they are noted once for all and put back at the end.
template <int Rows, int Columns>
KW_HOT ControlPoint tensor_sum_t(const ControlPoint *const *rows, long first, const double *Nu,
                                 const double *Nv, int rows_runtime, int columns_runtime) {
    const int nr = Rows >= 0 ? Rows : rows_runtime;
    const int nc = Columns >= 0 ? Columns : columns_runtime;
    HomogeneousSum sum = homogeneous_zero();
    SeenMarkers seen = no_markers();
    KW_UNROLL
    for (int i = 0; i < nr; ++i) {
        const ControlPoint *row = rows[i] + first;
        HomogeneousSum R = homogeneous_zero();
        KW_UNROLL
        for (int j = 0; j < nc; ++j) add_term(R, seen, Nv[j], row[j]);
        add_sum(sum, Nu[i], R);
    }
    return with_markers(sum, seen);
}

// The evaluation path of N_surevn, for tests: whether this processor can
// run the AVX2 build of its kernels, and a switch between that build and the
// baseline (on: the AVX2 build where available); returns whether the AVX2
// build was in use before.
bool surface_vector_path_available();
bool use_surface_vector_path(bool on);

// The same for the point and derivative kernels of N_curevn and N_curder.
bool use_curve_vector_path(bool on);

#if defined(KW_VECTOR_PATH)
// The switch of such a pair of kernels: point and derivative take their
// AVX2 build when on and the processor runs it, else the baseline; true
// when the AVX2 build was in use before.
template <class PointKernel, class DerivativeKernel>
bool switch_kernels(bool on, PointKernel &point, PointKernel vector_point,
                    PointKernel baseline_point, DerivativeKernel &derivative,
                    DerivativeKernel vector_derivative, DerivativeKernel baseline_derivative) {
    const bool was = point == vector_point;
    const bool vector = on && processor_has_avx2();
    point = vector ? vector_point : baseline_point;
    derivative = vector ? vector_derivative : baseline_derivative;
    return was;
}
#endif

#if defined(KW_VECTOR_PATH)
// The markers of the (wz, w) lanes of a control point in one 256-bit
// register; NaN in the (wx, wy) lanes, which never compare equal.
KW_AVX2 inline __m256d avx2_markers() {
    const double none = __builtin_nan("");
    return _mm256_set_pd(KW_ABSENT_W, KW_ABSENT_Z, none, none);
}

// weighted_sum_t with each control point in one 256-bit register: from
// zero, sum += N[j] P[j] lane by lane (the products and sums of the
// baseline's two pairs), the markers of the terms or-ed into *seen.
template <int Count>
KW_AVX2 inline __m256d avx2_weighted_sum(const ControlPoint *P, const double *N,
                                         int count_runtime, __m256d *seen) {
    const int count = Count >= 0 ? Count : count_runtime;
    const __m256d markers = avx2_markers();
    __m256d sum = _mm256_setzero_pd();
    __m256d noted = *seen;
    KW_UNROLL
    for (int j = 0; j < count; ++j) {
        const __m256d Q = _mm256_loadu_pd(&P[j].wx);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(N[j]), Q));
        noted = _mm256_or_pd(noted, _mm256_cmp_pd(Q, markers, _CMP_EQ_OQ));
    }
    *seen = noted;
    return sum;
}

// The control point of a 256-bit sum with the markers seen among its terms.
KW_AVX2 inline ControlPoint avx2_with_markers(__m256d sum, __m256d seen) {
    const __m256d out = _mm256_or_pd(_mm256_and_pd(seen, avx2_markers()),
                                     _mm256_andnot_pd(seen, sum));
    ControlPoint P;
    _mm256_storeu_pd(&P.wx, out);
    return P;
}
#endif

}  // namespace knotwork::detail

#endif
