// Points and partial derivatives of tensor-product surfaces: one point
// (allocation-free), derivative tables Euclidean and homogeneous, grids,
// and the point over a curve in the parameter domain.
#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

const ControlPoint kZeroSum = {0.0, 0.0, 0.0, 0.0};

// The four heap blocks of the basis-derivative table of N_surder: du+1
// and (du+1)(dv+1) pointers to the levels below, (du+1)(dv+1)(p+1) row
// pointers and the (du+1)(dv+1)(p+1)(q+1) values. Whatever was obtained is
// returned to the heap when the table goes out of scope.
class HeapTable {
public:
    HeapTable() = default;
    HeapTable(const HeapTable &) = delete;
    HeapTable &operator=(const HeapTable &) = delete;
    ~HeapTable() {
        heap_free(values_);
        heap_free(rows_);
        heap_free(blocks_);
        heap_free(top_);
    }
    // Obtains the blocks; false when one is not obtained.
    bool get(long du, long dv, int p, int q) {
        nk_ = du + 1;
        nl_ = dv + 1;
        ni_ = p + 1;
        nj_ = q + 1;
        top_ = static_cast<double ****>(heap_alloc(sizeof(double ***) * nk_));
        if (!top_) return false;
        blocks_ = static_cast<double ***>(heap_alloc(sizeof(double **) * nk_ * nl_));
        if (!blocks_) return false;
        rows_ = static_cast<double **>(heap_alloc(sizeof(double *) * nk_ * nl_ * ni_));
        if (!rows_) return false;
        values_ = static_cast<double *>(heap_alloc(sizeof(double) * nk_ * nl_ * ni_ * nj_));
        return values_ != nullptr;
    }
    // The blocks linked into the table B[k][l][i][j]; entry [k][l][i][j]
    // lies in the value block at ((k (dv+1) + l) (p+1) + i) (q+1) + j.
    double ****link() {
        // Through locals, which the stores cannot change, each level by a
        // running pointer into the next.
        double ****const top = top_;
        double ***const blocks = blocks_;
        double **const rows = rows_;
        double ***block = blocks_;
        double **row = rows_;
        double *value = values_;
        for (long k = 0; k < nk_; ++k, block += nl_) top[k] = block;
        for (long kl = 0; kl < nk_ * nl_; ++kl, row += ni_) blocks[kl] = row;
        for (long r = 0; r < nk_ * nl_ * ni_; ++r, value += nj_) rows[r] = value;
        return top;
    }
    const double *values() const { return values_; }

private:
    double ****top_ = nullptr;
    double ***blocks_ = nullptr;
    double **rows_ = nullptr;
    double *values_ = nullptr;
    long nk_ = 0, nl_ = 0, ni_ = 0, nj_ = 0;
};

// The basis-derivative table of N_surder in the call's own frame, for
// orders du, dv up to kFrameOrders - 1 and degrees up to kFrameDegree;
// larger tables take the four heap blocks.
constexpr long kFrameOrders = 3;
constexpr long kFrameDegree = 7;

class FrameTable {
public:
    static bool fits(long du, long dv, int p, int q) {
        return du < kFrameOrders && dv < kFrameOrders && p <= kFrameDegree && q <= kFrameDegree;
    }
    // The table B[k][l][i][j] over the frame's blocks, laid out as the heap
    // table's: entry [k][l][i][j] at ((k (dv+1) + l) (p+1) + i) (q+1) + j.
    double ****link(long du, long dv, int p, int q) {
        const long nk = du + 1, nl = dv + 1, ni = p + 1, nj = q + 1;
        for (long k = 0; k < nk; ++k) top_[k] = blocks_ + k * nl;
        for (long kl = 0; kl < nk * nl; ++kl) blocks_[kl] = rows_ + kl * ni;
        for (long r = 0; r < nk * nl * ni; ++r) rows_[r] = values_ + r * nj;
        return top_;
    }
    const double *values() const { return values_; }

private:
    static constexpr long kBlocks = kFrameOrders * kFrameOrders;
    static constexpr long kRows = kBlocks * (kFrameDegree + 1);
    double ***top_[kFrameOrders];
    double **blocks_[kBlocks];
    double *rows_[kRows];
    double values_[kRows * (kFrameDegree + 1)];
};

// The evaluation kernels of N_surevn come in two builds of one body: the
// baseline, and (on x86-64) one compiled for AVX2 without FMA, chosen once
// when the library is loaded. The AVX2 build holds one ControlPoint per
// 256-bit register, so every lane repeats the baseline's operations in its
// order (a product, then a sum), and this file is compiled without
// floating-point contraction: both builds give the same bits.

// The tensor sum of the baseline build, and its reciprocals of the basis
// rows, two at a time.
struct BaselineSum {
    using Divide = PairedDivide;

    template <int Rows, int Columns>
    KW_HOT static ControlPoint sum(const ControlPoint *const *rows, long first, const double *Nu,
                                   const double *Nv, int nr, int nc) {
        return tensor_sum_t<Rows, Columns>(rows, first, Nu, Nv, nr, nc);
    }
};

#if defined(KW_VECTOR_PATH)

// tensor_sum_t with each control point in one 256-bit register: the
// products and sums of its two 128-bit pairs, lane by lane; the markers of
// the (wz, w) lanes are noted and put back at the end in the same way.
struct Avx2Sum {
    using Divide = Avx2Divide;

    template <int Rows, int Columns>
    KW_AVX2 static inline ControlPoint sum(const ControlPoint *const *rows, long first,
                                           const double *Nu, const double *Nv, int rows_runtime,
                                           int columns_runtime) {
        const int nr = Rows >= 0 ? Rows : rows_runtime;
        __m256d total = _mm256_setzero_pd();
        __m256d seen = _mm256_setzero_pd();
        KW_UNROLL
        for (int i = 0; i < nr; ++i) {
            const __m256d R =
                avx2_weighted_sum<Columns>(rows[i] + first, Nv, columns_runtime, &seen);
            total = _mm256_add_pd(total, _mm256_mul_pd(_mm256_set1_pd(Nu[i]), R));
        }
        return avx2_with_markers(total, seen);
    }
};
#endif

// The point at (u, v) of a surface whose shape and degrees are checked;
// P and Q fix the degrees at compile time (or -1).
template <int P, int Q, class Sum>
KW_HOT short surface_point_body(const Surface *surface, int p_runtime, int q_runtime, double u,
                                double v, short sideU, short sideV, Point *out) {
    const int p = degree_of<P>(p_runtime);
    const int q = degree_of<Q>(q_runtime);
    const KnotVector *uk = surface->uknt;
    const KnotVector *vk = surface->vknt;
    double Nu[kBasisSlots];
    double Nv[kBasisSlots];
    long su = 0;
    long sv = 0;
    if (!param_in_range(uk, u)) return fail(KW_ERR_PARAMETER, "N_KNTALB");
    if constexpr (P >= 0 && Q >= 0) {
        const RowSource rowU = locate_row<P>(uk, p, u, sideU, Nu, &su);
        if (rowU == RowSource::failed) return 1;
        if (!param_in_range(vk, v)) return fail(KW_ERR_PARAMETER, "N_KNTALB");
        const RowSource rowV = locate_row<Q>(vk, q, v, sideV, Nv, &sv);
        if (rowV == RowSource::failed) return 1;
        if (rowU == RowSource::span && rowV == RowSource::span) {
            basis_rows_pair<P, Q, typename Sum::Divide>(uk->U, su, u, Nu, vk->U, sv, v, Nv);
        } else {
            double left[kBasisSlots];
            double right[kBasisSlots];
            if (rowU == RowSource::span) basis_row_t<P>(uk->U, su, p, u, Nu, left, right);
            if (rowV == RowSource::span) basis_row_t<Q>(vk->U, sv, q, v, Nv, left, right);
        }
    } else {
        if (basis_at_t<P>(uk, p, u, sideU, Nu, &su)) return 1;
        if (!param_in_range(vk, v)) return fail(KW_ERR_PARAMETER, "N_KNTALB");
        if (basis_at_t<Q>(vk, q, v, sideV, Nv, &sv)) return 1;
    }
    // Each row of the span's control points summed with the v basis, then
    // the rows with the u basis.
    const ControlPoint *const *rows = surface->net->Pw + (su - p);
    *out = euclid(Sum::template sum<P < 0 ? -1 : P + 1, Q < 0 ? -1 : Q + 1>(rows, sv - q, Nu, Nv,
                                                                           p + 1, q + 1));
    return 0;
}

template <int P, int Q>
KW_KERNEL short surface_point(const Surface *surface, int p, int q, double u, double v,
                              short sideU, short sideV, Point *out) {
    return surface_point_body<P, Q, BaselineSum>(surface, p, q, u, v, sideU, sideV, out);
}

// The point kernel of either build for the degrees of a checked surface.
using PointKernel = short (*)(const Surface *, double, double, short, short, Point *);

short baseline_point(const Surface *surface, double u, double v, short sideU, short sideV,
                     Point *out) {
    const int p = surface->p;
    const int q = surface->q;
    if (p == q) {
        return by_degree(p, [&](auto tag) {
            constexpr int D = decltype(tag)::value;
            return surface_point<D, D>(surface, p, q, u, v, sideU, sideV, out);
        });
    }
    return surface_point<-1, -1>(surface, p, q, u, v, sideU, sideV, out);
}

#if defined(KW_VECTOR_PATH)
template <int P, int Q>
KW_AVX2 KW_KERNEL __attribute__((flatten)) short surface_point_avx2(
    const Surface *surface, int p, int q, double u, double v, short sideU, short sideV,
    Point *out) {
    return surface_point_body<P, Q, Avx2Sum>(surface, p, q, u, v, sideU, sideV, out);
}

short vector_point(const Surface *surface, double u, double v, short sideU, short sideV,
                   Point *out) {
    const int p = surface->p;
    const int q = surface->q;
    switch (p == q ? p : -1) {
    case 1: return surface_point_avx2<1, 1>(surface, p, q, u, v, sideU, sideV, out);
    case 2: return surface_point_avx2<2, 2>(surface, p, q, u, v, sideU, sideV, out);
    case 3: return surface_point_avx2<3, 3>(surface, p, q, u, v, sideU, sideV, out);
    default: return surface_point_avx2<-1, -1>(surface, p, q, u, v, sideU, sideV, out);
    }
}

// Chosen once, when the library is loaded.
PointKernel point_kernel = processor_has_avx2() ? vector_point : baseline_point;
#else
PointKernel point_kernel = baseline_point;
#endif

// D[k][l] = the sum over the span's control points of the basis table
// entry [k][l][i][j] (read from the table's contiguous value block B) times
// the Euclidean control point, for the entries of the shape: the Euclidean
// points of each control row are formed once, and each entry sums the row
// and adds it to its total.
template <int P, int Q>
KW_KERNEL void gather_derivatives(const Surface *surface, int p_runtime, int q_runtime,
                                  short shape, long du, long dv, const double *B, long su, long sv,
                                  Point **D) {
    const int p = degree_of<P>(p_runtime);
    const int q = degree_of<Q>(q_runtime);
    const long block = static_cast<long>(p + 1) * (q + 1);
    ControlPoint *const *net = surface->net->Pw;
    PointPack sums[kMaxOrder + 1][kMaxOrder + 1];
    for_each_order(shape, du, dv, [&](int k, int l) { sums[k][l] = pack_zero(); });
    KW_UNROLL
    for (int i = 0; i <= p; ++i) {
        const ControlPoint *row = net[su - p + i] + (sv - q);
        PointPack E[Q >= 0 ? Q + 1 : kBasisSlots];
        KW_UNROLL
        for (int j = 0; j <= q; ++j) E[j] = pack_euclid(row[j]);
        for_each_order(shape, du, dv, [&](int k, int l) {
            const double *b = B + (k * (dv + 1) + l) * block + i * (q + 1);
            PointPack sum = pack_zero();
            KW_UNROLL
            for (int j = 0; j <= q; ++j) sum = pack_add(sum, b[j], E[j]);
            sums[k][l] = pack_plus(sums[k][l], sum);
        });
    }
    for_each_order(shape, du, dv, [&](int k, int l) { D[k][l] = pack_point(sums[k][l]); });
}

// The derivatives of a non-rational surface, whose basis table is the
// product of the two univariate derivative rows: D[k][l] = sum over i of
// Nu[k][i] times (sum over j of Nv[l][j] E[i][j]), for the entries of the
// shape. The inner sums of each control row serve all u orders.
template <int P, int Q>
KW_HOT void tensor_derivatives(const Surface *surface, int p_runtime, int q_runtime, short shape,
                               long du, long dv, const DerivativeRows &Nu,
                               const DerivativeRows &Nv, long su, long sv, Point **D) {
    const int p = degree_of<P>(p_runtime);
    const int q = degree_of<Q>(q_runtime);
    ControlPoint *const *net = surface->net->Pw;
    constexpr int kRows = P >= 0 ? P + 1 : kBasisSlots;
    constexpr int kColumns = Q >= 0 ? Q + 1 : kBasisSlots;
    PointPack E[kRows][kColumns];
    KW_UNROLL
    for (int i = 0; i <= p; ++i) {
        const ControlPoint *row = net[su - p + i] + (sv - q);
        KW_UNROLL
        for (int j = 0; j <= q; ++j) E[i][j] = pack_euclid(row[j]);
    }
    // The highest v order of any entry of the shape; with the degrees
    // fixed the order loop runs to kMaxOrder and stops there, so that its
    // indices are constants once it unrolls.
    const int top = static_cast<int>(shape == 1 && du == dv ? du : dv);
    PointPack R[kMaxOrder + 1][kRows];
    KW_UNROLL
    for (int l = 0; l <= (P >= 0 ? kMaxOrder : top); ++l) {
        if (l > top) break;
        KW_UNROLL
        for (int i = 0; i <= p; ++i) {
            PointPack sum = pack_zero();
            KW_UNROLL
            for (int j = 0; j <= q; ++j) sum = pack_add(sum, Nv[l][j], E[i][j]);
            R[l][i] = sum;
        }
    }
    for_each_order(shape, du, dv, [&](int k, int l) {
        PointPack sum = pack_zero();
        KW_UNROLL
        for (int i = 0; i <= p; ++i) sum = pack_add(sum, Nu[k][i], R[l][i]);
        D[k][l] = pack_point(sum);
    });
}

// N_surder on a non-rational surface whose parameters, orders and shape
// are checked: the spans and derivative rows of both directions (error 13
// of the span search for an invalid side), then the sums.
// The sums of tensor_derivatives in the baseline build.
struct BaselineDerivatives {
    using Divide = PairedDivide;
    template <int P, int Q>
    KW_HOT static void sums(const Surface *surface, int p, int q, short shape, long du, long dv,
                            const DerivativeRows &Nu, const DerivativeRows &Nv, long su, long sv,
                            Point **D) {
        tensor_derivatives<P, Q>(surface, p, q, shape, du, dv, Nu, Nv, su, sv, D);
    }
};

#if defined(KW_VECTOR_PATH)
// tensor_derivatives with each Euclidean point (x, y, z, 0) in one 256-bit
// register: the same products and sums lane by lane. Non-rational points
// only (this is the non-rational path): their Euclidean coordinates are
// wx, wy and wz, or 0 for a 2-D marker.
struct Avx2Derivatives {
    using Divide = Avx2Divide;
    template <int P, int Q>
    KW_AVX2 static inline void sums(const Surface *surface, int p_runtime, int q_runtime,
                                    short shape, long du, long dv, const DerivativeRows &Nu,
                                    const DerivativeRows &Nv, long su, long sv, Point **D) {
        const int p = degree_of<P>(p_runtime);
        const int q = degree_of<Q>(q_runtime);
        ControlPoint *const *net = surface->net->Pw;
        constexpr int kRows = P >= 0 ? P + 1 : kBasisSlots;
        constexpr int kColumns = Q >= 0 ? Q + 1 : kBasisSlots;
        const __m256d zAbsent = _mm256_set_pd(0.0, KW_ABSENT_Z, std::nan(""), std::nan(""));
        const __m256d keepXYZ = _mm256_castsi256_pd(_mm256_set_epi64x(0, -1, -1, -1));
        __m256d E[kRows][kColumns];
        KW_UNROLL
        for (int i = 0; i <= p; ++i) {
            const ControlPoint *row = net[su - p + i] + (sv - q);
            KW_UNROLL
            for (int j = 0; j <= q; ++j) {
                const __m256d c = _mm256_and_pd(_mm256_loadu_pd(&row[j].wx), keepXYZ);
                // A 2-D marker in z reads as 0.
                E[i][j] = _mm256_andnot_pd(_mm256_cmp_pd(c, zAbsent, _CMP_EQ_OQ), c);
            }
        }
        const int top = static_cast<int>(shape == 1 && du == dv ? du : dv);
        __m256d R[kMaxOrder + 1][kRows];
        KW_UNROLL
        for (int l = 0; l <= (P >= 0 ? kMaxOrder : top); ++l) {
            if (l > top) break;
            KW_UNROLL
            for (int i = 0; i <= p; ++i) {
                __m256d sum = _mm256_setzero_pd();
                KW_UNROLL
                for (int j = 0; j <= q; ++j)
                    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(Nv[l][j]), E[i][j]));
                R[l][i] = sum;
            }
        }
        // The entries of the shape in the order of for_each_order (a lambda
        // would be compiled for the baseline, which has no 256-bit registers).
        const bool triangle = shape == 1 && du == dv;
        for (long k = 0; k <= du; ++k) {
            const long last = triangle ? du - k : dv;
            for (long l = 0; l <= last; ++l) {
                __m256d sum = _mm256_setzero_pd();
                KW_UNROLL
                for (int i = 0; i <= p; ++i)
                    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(Nu[k][i]), R[l][i]));
                alignas(32) double out[4];
                _mm256_store_pd(out, sum);
                D[k][l] = Point{out[0], out[1], out[2]};
            }
        }
    }
};
#endif

template <int P, int Q, class Policy>
KW_HOT short plain_derivatives_body(const Surface *surface, double u, double v, short sideU,
                                    short sideV, short shape, long du, long dv, Point **D) {
    using Divide = typename Policy::Divide;
    const int p = degree_of<P>(surface->p);
    const int q = degree_of<Q>(surface->q);
    DerivativeRows Nu;
    DerivativeRows Nv;
    long su = 0;
    long sv = 0;
    if (surface_rows<P, Q, Divide>(surface, u, v, sideU, sideV, du, dv, Nu, Nv, &su, &sv))
        return 1;
    Policy::template sums<P, Q>(surface, p, q, shape, du, dv, Nu, Nv, su, sv, D);
    return 0;
}

template <int P, int Q>
KW_KERNEL short plain_derivatives(const Surface *surface, double u, double v, short sideU,
                                  short sideV, short shape, long du, long dv, Point **D) {
    return plain_derivatives_body<P, Q, BaselineDerivatives>(surface, u, v, sideU, sideV, shape,
                                                             du, dv, D);
}

// The derivative kernel of a non-rational surface in either build, as the
// point kernels are chosen.
using DerivativeKernel = short (*)(const Surface *, double, double, short, short, short, long,
                                   long, Point **);

short baseline_derivatives(const Surface *surface, double u, double v, short sideU, short sideV,
                           short shape, long du, long dv, Point **D) {
    return by_degrees(surface->p, surface->q, [&](auto P, auto Q) {
        return plain_derivatives<decltype(P)::value, decltype(Q)::value>(surface, u, v, sideU,
                                                                          sideV, shape, du, dv, D);
    });
}

#if defined(KW_VECTOR_PATH)
template <int P, int Q>
KW_AVX2 KW_KERNEL __attribute__((flatten)) short plain_derivatives_avx2(
    const Surface *surface, double u, double v, short sideU, short sideV, short shape, long du,
    long dv, Point **D) {
    return plain_derivatives_body<P, Q, Avx2Derivatives>(surface, u, v, sideU, sideV, shape, du,
                                                         dv, D);
}

// The degrees as by_degrees fixes them.
short vector_derivatives(const Surface *surface, double u, double v, short sideU, short sideV,
                         short shape, long du, long dv, Point **D) {
    const int p = surface->p;
    switch (p == surface->q ? p : -1) {
    case 1: return plain_derivatives_avx2<1, 1>(surface, u, v, sideU, sideV, shape, du, dv, D);
    case 2: return plain_derivatives_avx2<2, 2>(surface, u, v, sideU, sideV, shape, du, dv, D);
    case 3: return plain_derivatives_avx2<3, 3>(surface, u, v, sideU, sideV, shape, du, dv, D);
    default:
        return plain_derivatives_avx2<-1, -1>(surface, u, v, sideU, sideV, shape, du, dv, D);
    }
}

DerivativeKernel derivative_kernel =
    processor_has_avx2() ? vector_derivatives : baseline_derivatives;
#else
DerivativeKernel derivative_kernel = baseline_derivatives;
#endif

// Lowest and highest entry of a span array.
void span_range(const long *spans, long n, long *low, long *high) {
    *low = *high = spans[0];
    for (long i = 1; i <= n; ++i) {
        *low = std::min(*low, spans[i]);
        *high = std::max(*high, spans[i]);
    }
}

}  // namespace

namespace knotwork::detail {

#if defined(KW_VECTOR_PATH)
bool processor_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

bool surface_vector_path_available() {
#if defined(KW_VECTOR_PATH)
    return processor_has_avx2();
#else
    return false;
#endif
}

bool use_surface_vector_path(bool on) {
#if defined(KW_VECTOR_PATH)
    return switch_kernels(on, point_kernel, vector_point, baseline_point, derivative_kernel,
                          vector_derivatives, baseline_derivatives);
#else
    (void)on;
    return false;
#endif
}

}  // namespace knotwork::detail

extern "C" {

short N_surevn(Surface *surface, double u, double v, short sideU, short sideV, Point *out) {
    if (check_surface_shape(surface, "N_SUREVN")) return 1;
    return point_kernel(surface, u, v, sideU, sideV, out);
}

short N_surder(Surface *surface, double u, double v, short sideU, short sideV, short shape,
               long du, long dv, Point **D) {
    if (du < 0 || dv < 0) return fail(KW_ERR_ARGUMENT, "N_SURDER");
    const bool rational = !is_absent_w(surface->net->Pw[0][0].w);
    // The tables are sized from the orders and degrees, so those are
    // checked (by the basis routine's own rules) before anything is taken.
    if (check_surface_table(surface, u, v, du, dv, rational ? "N_KNTASD" : "N_KNTABD"))
        return 1;
    const int p = surface->p;
    const int q = surface->q;
    // A small table lives in the frame; a larger one takes its four heap
    // blocks for both kinds of surface, so that the routine's heap requests
    // (and its failure on an exhausted heap) do not depend on the weights.
    const bool inFrame = FrameTable::fits(du, dv, p, q);
    HeapTable heap;
    if (!inFrame && !heap.get(du, dv, p, q)) return fail(KW_ERR_MEMORY, "N_SURDER");
    if (!rational) {
        // The table of a non-rational surface is the product of the two
        // derivative rows, so the sums are formed from the rows and the
        // blocks are not filled.
        return derivative_kernel(surface, u, v, sideU, sideV, shape, du, dv, D);
    }
    FrameTable frame;
    double ****B = inFrame ? frame.link(du, dv, p, q) : heap.link();
    const double *values = inFrame ? frame.values() : heap.values();
    long su = 0;
    long sv = 0;
    if (N_kntasd(surface, u, v, sideU, sideV, shape, du, dv, B, &su, &sv)) return 1;
    by_degrees(p, q, [&](auto P, auto Q) {
        gather_derivatives<decltype(P)::value, decltype(Q)::value>(surface, p, q, shape, du, dv,
                                                                   values, su, sv, D);
    });
    return 0;
}

short N_surrdr(Surface *surface, double u, double v, short sideU, short sideV, short shape,
               long du, long dv, ControlPoint **D) {
    LocalStack stack;
    if (!param_in_range(surface->uknt, u) || !param_in_range(surface->vknt, v))
        return fail(KW_ERR_PARAMETER, "N_SURRDR");
    if (du < 0 || dv < 0) return fail(KW_ERR_ARGUMENT, "N_SURRDR");
    if (check_surface_shape(surface, "N_SURRDR")) return 1;
    const short p = surface->p;
    const short q = surface->q;
    double ****B = S_getr4d(du, dv, p, q, stack);
    if (!B) return 1;
    long su = 0;
    long sv = 0;
    if (N_kntabd(surface, u, v, sideU, sideV, shape, du, dv, B, &su, &sv)) return 1;
    ControlPoint **net = surface->net->Pw;
    for_each_order(shape, du, dv, [&](int k, int l) {
        ControlPoint sum = kZeroSum;
        for (int i = 0; i <= p; ++i) {
            const ControlPoint *row = net[su - p + i] + (sv - q);
            for (int j = 0; j <= q; ++j) update(B[k][l][i][j], row[j], sum);
        }
        D[k][l] = sum;
    });
    return 0;
}

short N_surevg(Surface *surface, double *us, double *vs, long nu, long nv, short sideU,
               short sideV, Point **grid) {
    LocalStack stack;
    if (nu < 0 || nv < 0) return fail(KW_ERR_INDEX, "N_SUREVG");
    KnotVector *uk = surface->uknt;
    KnotVector *vk = surface->vknt;
    if (!param_in_range(uk, us[0]) || !param_in_range(uk, us[nu]) ||
        !param_in_range(vk, vs[0]) || !param_in_range(vk, vs[nv]))
        return fail(KW_ERR_PARAMETER, "N_SUREVG");
    if (check_surface_shape(surface, "N_SUREVG")) return 1;
    const short p = surface->p;
    const short q = surface->q;
    double **Nu = S_getr2d(nu, p, stack);
    if (!Nu) return 1;
    double **Nv = S_getr2d(nv, q, stack);
    if (!Nv) return 1;
    long *su = S_geti1d(nu, stack);
    if (!su) return 1;
    long *sv = S_geti1d(nv, stack);
    if (!sv) return 1;
    if (N_kntabu(uk, p, us, nu, sideU, Nu, su)) return 1;
    if (N_kntabu(vk, q, vs, nv, sideV, Nv, sv)) return 1;
    const long n = surface->net->n;
    const long m = surface->net->m;
    ControlPoint *work = S_getc1d(std::max(n, m), stack);
    if (!work) return 1;
    ControlPoint **P = surface->net->Pw;
    // Contract first in the direction that costs fewer control-point
    // updates over the whole grid.
    const long cost_v_first = nv * (n * q + nu * p);
    const long cost_u_first = nu * (m * p + nv * q);
    if (cost_v_first < cost_u_first) {
        long lo = 0;
        long hi = 0;
        span_range(su, nu, &lo, &hi);
        for (long b = 0; b <= nv; ++b) {
            for (long i = lo - p; i <= hi; ++i)
                work[i] = weighted_sum(P[i] + (sv[b] - q), 1, Nv[b], q + 1);
            for (long a = 0; a <= nu; ++a)
                grid[a][b] = euclid(weighted_sum(work + (su[a] - p), 1, Nu[a], p + 1));
        }
    } else {
        long lo = 0;
        long hi = 0;
        span_range(sv, nv, &lo, &hi);
        for (long a = 0; a <= nu; ++a) {
            ControlPoint **rows = P + (su[a] - p);
            for (long j = lo - q; j <= hi; ++j) {
                ControlPoint sum = kZeroSum;
                for (int c = 0; c <= p; ++c) update(Nu[a][c], rows[c][j], sum);
                work[j] = sum;
            }
            for (long b = 0; b <= nv; ++b)
                grid[a][b] = euclid(weighted_sum(work + (sv[b] - q), 1, Nv[b], q + 1));
        }
    }
    return 0;
}

short N_suresc(Surface *surface, Curve *curve, double t, Point *out) {
    Point C;
    if (N_curevn(curve, t, KW_SIDE_RIGHT, &C)) return 1;
    double u = C.x;
    double v = C.y;
    U_surpcl(surface, &u, &v);
    return N_surevn(surface, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, out);
}

}  // extern "C"
