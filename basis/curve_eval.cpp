// Points and derivatives of curves, Euclidean and homogeneous. N_curevn
// and N_curder sit in every host's inner loop: they allocate nothing and
// keep all their work in fixed arrays in the frame.
#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

const ControlPoint kZeroSum = {0.0, 0.0, 0.0, 0.0};

// The point and derivative kernels come in two builds of one body, as the
// surface kernels do: the baseline, and (on x86-64) one compiled for AVX2
// without FMA, chosen once when the library is loaded. The AVX2 build holds
// one point per 256-bit register and repeats the baseline's operations in
// its order, lane by lane, and this file is compiled without floating-point
// contraction: both builds give the same bits.

// The sums of the baseline build.
struct BaselineCurve {
    using Divide = PairedDivide;

    template <int Count>
    KW_HOT static ControlPoint point(const ControlPoint *P, const double *N, int count) {
        return weighted_sum_t<Count>(P, 1, N, count);
    }

    // D[r] = sum over j of Nd[r][j] E[j], r = 0..k, E the Euclidean points.
    template <int P>
    KW_HOT static void derivatives(const ControlPoint *Pw, int p, const DerivativeRows &Nd, int k,
                                   Point *D) {
        PointPack E[P >= 0 ? P + 1 : kBasisSlots];
        KW_UNROLL
        for (int j = 0; j <= p; ++j) E[j] = pack_euclid(Pw[j]);
        KW_UNROLL
        for (int r = 0; r <= kMaxOrder; ++r) {
            if (r > k) break;
            PointPack sum = pack_zero();
            KW_UNROLL
            for (int j = 0; j <= p; ++j) sum = pack_add(sum, Nd[r][j], E[j]);
            D[r] = pack_point(sum);
        }
    }
};

#if defined(KW_VECTOR_PATH)
// The sums of the AVX2 build: a control point, or a Euclidean point
// (x, y, z, 0), in one register.
struct Avx2Curve {
    using Divide = Avx2Divide;

    template <int Count>
    KW_AVX2 static inline ControlPoint point(const ControlPoint *P, const double *N, int count) {
        __m256d seen = _mm256_setzero_pd();
        const __m256d sum = avx2_weighted_sum<Count>(P, N, count, &seen);
        return avx2_with_markers(sum, seen);
    }

    template <int P>
    KW_AVX2 static inline void derivatives(const ControlPoint *Pw, int p,
                                           const DerivativeRows &Nd, int k, Point *D) {
        __m256d E[P >= 0 ? P + 1 : kBasisSlots];
        KW_UNROLL
        for (int j = 0; j <= p; ++j) {
            const PointPack e = pack_euclid(Pw[j]);
            E[j] = _mm256_insertf128_pd(_mm256_castpd128_pd256(e.xy), _mm_set_sd(e.z), 1);
        }
        KW_UNROLL
        for (int r = 0; r <= kMaxOrder; ++r) {
            if (r > k) break;
            __m256d sum = _mm256_setzero_pd();
            KW_UNROLL
            for (int j = 0; j <= p; ++j)
                sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(Nd[r][j]), E[j]));
            alignas(32) double out[4];
            _mm256_store_pd(out, sum);
            D[r] = Point{out[0], out[1], out[2]};
        }
    }
};
#endif

// The point at u of a curve whose parameter, shape and degree are checked.
template <int P, class Sums>
KW_HOT short curve_point_body(const Curve *curve, int p_runtime, double u, short side,
                              Point *out) {
    const int p = degree_of<P>(p_runtime);
    double N[kBasisSlots];
    long s = 0;
    // The basis values only weight a sum started at +0: SignlessZeros.
    if (basis_at_t<P, typename Sums::Divide, true>(curve->knt, p, u, side, N, &s)) return 1;
    *out = euclid(Sums::template point<P < 0 ? -1 : P + 1>(curve->pol->Pw + (s - p), N, p + 1));
    return 0;
}

// D[0..k] at u of a curve whose parameter, order, shape, degree and side
// are checked.
template <int P, class Sums>
KW_HOT void curve_derivatives_body(const Curve *curve, int p_runtime, double u, short side, int k,
                                   Point *D) {
    const int p = degree_of<P>(p_runtime);
    const KnotVector *knots = curve->knt;
    const long s = find_span(knots->U, knots->m, p, u, side);
    DerivativeRows Nd;
    derivative_rows_t<P, typename Sums::Divide>(knots->U, s, p, u, k, Nd);
    const ControlPoint *Pw = curve->pol->Pw + (s - p);
    if (!is_absent_w(curve->pol->Pw[0].w)) {
        // Derivatives of the rational basis R_j = w_j N_j / W by the
        // quotient rule, from the derivatives W[r] of the weight function.
        double w[kBasisSlots];
        double W[kMaxOrder + 1] = {};
        KW_UNROLL
        for (int j = 0; j <= p; ++j) w[j] = weight_of(Pw[j]);
        for (int r = 0; r <= k; ++r) {
            double sum = 0.0;
            KW_UNROLL
            for (int j = 0; j <= p; ++j) sum += w[j] * Nd[r][j];
            W[r] = sum;
        }
        rational_quotient<P>(Nd, Nd, w, W, kBinomials.c, k, p);
    }
    Sums::template derivatives<P>(Pw, p, Nd, k, D);
}

template <int P>
KW_KERNEL short curve_point(const Curve *curve, double u, short side, Point *out) {
    return curve_point_body<P, BaselineCurve>(curve, curve->p, u, side, out);
}

template <int P>
KW_KERNEL void curve_derivatives(const Curve *curve, int p, double u, short side, int k,
                                 Point *D) {
    curve_derivatives_body<P, BaselineCurve>(curve, p, u, side, k, D);
}

// The kernels of either build for the degree of a checked curve.
using DerivativeKernel = void (*)(const Curve *, double, short, int, Point *);
// N_curevn itself in one build: its checks, then the kernel of the curve's
// degree, so that a call passes the arguments on in registers once.
using PointEntry = short (*)(Curve *, double, short, Point *);

// The fault N_curevn reports for curve and u, or 0: the parameter range
// (error 6) first, then the curve's shape. p is the curve's degree (a
// caller that has tested it passes the constant).
KW_HOT long point_fault(const Curve *curve, long p, double u) {
    if (!param_in_range(curve->knt, u)) return KW_ERR_PARAMETER;
    return curve_shape_fault(curve, p);
}

// Records a refusal of N_curevn. Out of line, so that the entries make no
// call of their own on the way to a result.
__attribute__((noinline, cold)) short refuse_point(long code) { return fail(code, "N_CUREVN"); }

// N_curevn on the baseline build: the checks, then the point kernel of the
// curve's degree, reached by a direct jump.
short baseline_entry(Curve *curve, double u, short side, Point *out) {
    const int p = curve->p;
    if (const long code = point_fault(curve, p, u)) return refuse_point(code);
    switch (p) {
    case 1: return curve_point<1>(curve, u, side, out);
    case 2: return curve_point<2>(curve, u, side, out);
    case 3: return curve_point<3>(curve, u, side, out);
    default: return curve_point<-1>(curve, u, side, out);
    }
}

void baseline_derivatives(const Curve *curve, double u, short side, int k, Point *D) {
    const int p = curve->p;
    by_degree(p, [&](auto tag) {
        curve_derivatives<decltype(tag)::value>(curve, p, u, side, k, D);
    });
}

#if defined(KW_VECTOR_PATH)
template <int P>
KW_AVX2 KW_KERNEL __attribute__((flatten)) short curve_point_avx2(const Curve *curve, double u,
                                                                  short side, Point *out) {
    return curve_point_body<P, Avx2Curve>(curve, curve->p, u, side, out);
}

template <int P>
KW_AVX2 KW_KERNEL __attribute__((flatten)) void curve_derivatives_avx2(const Curve *curve, int p,
                                                                       double u, short side,
                                                                       int k, Point *D) {
    curve_derivatives_body<P, Avx2Curve>(curve, p, u, side, k, D);
}

// The register (a[0], a[1], 0, 0): the upper half of a 128-bit result is
// zero already.
KW_AVX2 inline __m256d avx2_low_half(__m128d a) { return _mm256_zextpd128_pd256(a); }

// The point of a cubic at u in its span s, found by the side's rule for a
// u strictly inside the domain; P is the span's first control point.
// U[s-2..s+4] and P[0..3] are read. The basis values are those of
// basis_row_t<3> with SignlessZeros, each by the same operations on the
// same operands, but the positions of one degree sit side by side in the
// lanes of one register:
//   right = U[s+1..s+3] - u and left3 = u - U[s-2..s] (left[3], left[2],
//   left[1]); the sums right[r+1] + left[j-r] of degree j form one
//   register, so there is one division per degree;
//   t = N(j-1) * inverse, up = right * t, saved = left * t, and
//   N(j)[r] = saved[r-1] + up[r], the saved products moved up one lane.
// Degree 2 moves them in with exact zeros beside them, so its first and
// last value are 0 + up[0] and saved[1] + 0: they differ from the plain
// products at most in the sign of a zero, and so do the values raised
// from them, and the sum from +0 of the weighted control points never
// shows the sign of a zero term. Degree 3 reads its first and last value
// from up and saved themselves; the lanes beyond the row are never read.
// The sum and its markers are those of the AVX2 point kernels. A function
// of its own that makes no call, so that it needs no stack frame.
KW_AVX2 __attribute__((noinline)) short cubic_point_avx2(const double *U, long s, double u,
                                                          const ControlPoint *P, Point *out) {
    const double *K = U + s;
    const __m256d uu = _mm256_set1_pd(u);
    const __m256d right = _mm256_sub_pd(_mm256_loadu_pd(K + 1), uu);  // 4th lane unused
    const __m256d left3 = _mm256_sub_pd(uu, _mm256_loadu_pd(K - 2));  // 4th lane unused
    const __m128d right2 = _mm256_castpd256_pd128(right);              // right[1], right[2]
    const __m128d left2 =                                              // left[2], left[1]
        _mm256_castpd256_pd128(_mm256_sub_pd(uu, _mm256_loadu_pd(K - 1)));
    const __m128d left1 = _mm_sub_sd(_mm256_castpd256_pd128(uu), _mm_load_sd(K));
    // One division per degree, the first needed first.
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128d inverse1 = _mm_div_sd(_mm256_castpd256_pd128(one), _mm_add_sd(right2, left1));
    const __m128d inverse2 = _mm_div_pd(_mm256_castpd256_pd128(one), _mm_add_pd(right2, left2));
    const __m256d inverse3 = _mm256_div_pd(one, _mm256_add_pd(right, left3));
    // Degree 1: (right[1], left[1]) times 1 * inverse.
    const __m128d N1 = _mm_mul_pd(_mm_shuffle_pd(right2, left2, 2), _mm_movedup_pd(inverse1));
    // Degree 2, in 128-bit registers: the upper half of each result is zero.
    const __m128d t2 = _mm_mul_pd(N1, inverse2);
    const __m128d up2 = _mm_mul_pd(right2, t2);
    const __m128d saved2 = _mm_mul_pd(left2, t2);
    const __m256d N2 = _mm256_add_pd(
        _mm256_permute4x64_pd(avx2_low_half(saved2), _MM_SHUFFLE(3, 1, 0, 2)),
        avx2_low_half(up2));
    // Degree 3: lanes 1 and 2 of N3 are the middle values.
    const __m256d t3 = _mm256_mul_pd(N2, inverse3);
    const __m256d up3 = _mm256_mul_pd(right, t3);
    const __m256d saved3 = _mm256_mul_pd(left3, t3);
    const __m256d N3 = _mm256_add_pd(_mm256_permute4x64_pd(saved3, _MM_SHUFFLE(2, 1, 0, 0)), up3);
    // The sum from +0 in index order, each control point in one register.
    __m256d sum = _mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(_mm256_permute4x64_pd(up3, 0x00),
                                                                   _mm256_loadu_pd(&P[0].wx)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_permute4x64_pd(N3, 0x55),
                                           _mm256_loadu_pd(&P[1].wx)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_permute4x64_pd(N3, 0xAA),
                                           _mm256_loadu_pd(&P[2].wx)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_permute4x64_pd(saved3, 0xAA),
                                           _mm256_loadu_pd(&P[3].wx)));
    // The markers of the terms, from their (wz, w) pairs.
    const __m128d pair = marker_pair();
    auto marks = [pair](const ControlPoint &Q) KW_INLINE_LAMBDA {
        return _mm_cmpeq_pd(_mm_loadu_pd(&Q.wz), pair);
    };
    const SeenMarkers seen{
        _mm_or_pd(_mm_or_pd(marks(P[0]), marks(P[1])), _mm_or_pd(marks(P[2]), marks(P[3])))};
    const __m128d xy = _mm256_castpd256_pd128(sum);
    const __m128d zw = _mm256_extractf128_pd(sum, 1);
    // The kind of the marked sum: bit 0 for a z marker, bit 1 for a weight
    // marker, each seen among the terms or formed by the sum itself.
    const int kind = _mm_movemask_pd(_mm_or_pd(seen.seen, _mm_cmpeq_pd(zw, pair)));
    if (kind != 2) {
        *out = euclid(with_markers(HomogeneousSum{xy, zw}, seen));
        return 0;
    }
    // Non-rational 3-D: the point is the sum's first three lanes.
    _mm_storeu_pd(&out->x, xy);
    _mm_store_sd(&out->z, zw);
    return 0;
}

// N_curevn on the AVX2 build. A cubic at a parameter strictly inside its
// domain, from a valid side, takes the fused kernel above; everything else
// (ends, invalid sides, other degrees) the point kernel of its degree,
// reached by a direct jump.
KW_AVX2 short vector_entry(Curve *curve, double u, short side, Point *out) {
    const int p = curve->p;
    if (p == 3) {
        if (const long code = point_fault(curve, 3, u)) return refuse_point(code);
        const double *U = curve->knt->U;
        const long last = curve->knt->m - 4;
        if (u > U[3] && u < U[last + 1] && side_valid(side)) {
            const long s = side == KW_SIDE_RIGHT ? span_inside<false>(U, 3, last, u)
                                                 : span_inside<true>(U, 3, last, u);
            return cubic_point_avx2(U, s, u, curve->pol->Pw + (s - 3), out);
        }
        return curve_point_avx2<3>(curve, u, side, out);
    }
    if (const long code = point_fault(curve, p, u)) return refuse_point(code);
    switch (p) {
    case 1: return curve_point_avx2<1>(curve, u, side, out);
    case 2: return curve_point_avx2<2>(curve, u, side, out);
    default: return curve_point_avx2<-1>(curve, u, side, out);
    }
}

// The degrees as by_degree fixes them.

void vector_derivatives(const Curve *curve, double u, short side, int k, Point *D) {
    const int p = curve->p;
    switch (p) {
    case 1: return curve_derivatives_avx2<1>(curve, p, u, side, k, D);
    case 2: return curve_derivatives_avx2<2>(curve, p, u, side, k, D);
    case 3: return curve_derivatives_avx2<3>(curve, p, u, side, k, D);
    default: return curve_derivatives_avx2<-1>(curve, p, u, side, k, D);
    }
}

// Chosen once, when the library is loaded.
PointEntry point_entry = processor_has_avx2() ? vector_entry : baseline_entry;
DerivativeKernel derivative_kernel =
    processor_has_avx2() ? vector_derivatives : baseline_derivatives;
#else
PointEntry point_entry = baseline_entry;
DerivativeKernel derivative_kernel = baseline_derivatives;
#endif

}  // namespace

namespace knotwork::detail {

bool use_curve_vector_path(bool on) {
#if defined(KW_VECTOR_PATH)
    return switch_kernels(on, point_entry, PointEntry{vector_entry}, PointEntry{baseline_entry},
                          derivative_kernel, vector_derivatives, baseline_derivatives);
#else
    (void)on;
    return false;
#endif
}

}  // namespace knotwork::detail

extern "C" {

short N_curevn(Curve *curve, double u, short side, Point *out) {
    return point_entry(curve, u, side, out);
}

short N_curder(Curve *curve, double u, short side, long k, Point *D) {
    if (!param_in_range(curve->knt, u)) return fail(KW_ERR_PARAMETER, "N_CURDER");
    if (k > kMaxOrder) return fail(KW_ERR_ORDER, "N_CURDER");
    if (k < 0) return fail(KW_ERR_ARGUMENT, "N_CURDER");
    if (check_curve_shape(curve, "N_CURDER")) return 1;
    if (!side_valid(side)) return fail(KW_ERR_OPTION, "N_KNTFSP");
    derivative_kernel(curve, u, side, static_cast<int>(k), D);
    return 0;
}

short N_curevr(Curve *curve, double u, short side, ControlPoint *out) {
    return with_basis_row(curve, u, side, "N_CUREVR", [&](const double *N, long s) {
        const ControlPoint *P = curve->pol->Pw + (s - curve->p);
        ControlPoint sum = kZeroSum;
        for (int i = 0; i <= curve->p; ++i) update(N[i], P[i], sum);
        *out = sum;
    });
}

short N_currdr(Curve *curve, double u, short side, long k, ControlPoint *D) {
    return with_basis_derivatives(curve, u, side, k, "N_CURRDR", [&](double **Nd, long s) {
        const ControlPoint *P = curve->pol->Pw + (s - curve->p);
        for (long r = 0; r <= k; ++r) {
            ControlPoint sum = kZeroSum;
            for (int i = 0; i <= curve->p; ++i) update(Nd[r][i], P[i], sum);
            D[r] = sum;
        }
    });
}

}  // extern "C"
