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

// The kernels of either build for the degree of a checked curve. The point
// kernels of a build sit in a table by degree, [0] for a degree read at run
// time and [1..3] for the degrees by_degree fixes, so that N_curevn reaches
// the kernel of its degree in one call.
using PointKernel = short (*)(const Curve *, double, short, Point *);
using PointKernels = const PointKernel *;
using DerivativeKernel = void (*)(const Curve *, double, short, int, Point *);

const PointKernel baseline_points[4] = {curve_point<-1>, curve_point<1>, curve_point<2>,
                                        curve_point<3>};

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

const PointKernel vector_points[4] = {curve_point_avx2<-1>, curve_point_avx2<1>,
                                      curve_point_avx2<2>, curve_point_avx2<3>};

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
PointKernels point_kernels = processor_has_avx2() ? vector_points : baseline_points;
DerivativeKernel derivative_kernel =
    processor_has_avx2() ? vector_derivatives : baseline_derivatives;
#else
PointKernels point_kernels = baseline_points;
DerivativeKernel derivative_kernel = baseline_derivatives;
#endif

}  // namespace

namespace knotwork::detail {

bool use_curve_vector_path(bool on) {
#if defined(KW_VECTOR_PATH)
    return switch_kernels(on, point_kernels, PointKernels{vector_points},
                          PointKernels{baseline_points}, derivative_kernel, vector_derivatives,
                          baseline_derivatives);
#else
    (void)on;
    return false;
#endif
}

}  // namespace knotwork::detail

extern "C" {

short N_curevn(Curve *curve, double u, short side, Point *out) {
    if (!param_in_range(curve->knt, u)) return fail(KW_ERR_PARAMETER, "N_CUREVN");
    if (check_curve_shape(curve, "N_CUREVN")) return 1;
    const int p = curve->p;
    return point_kernels[p <= 3 ? p : 0](curve, u, side, out);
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
