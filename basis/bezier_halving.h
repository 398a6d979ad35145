// The flatness halving of a Bezier piece that the arc-length routines share:
// a piece whose control polygon and chord differ by at most its allowance is
// accepted; otherwise it is split at its middle by de Casteljau and the
// halves share the allowance, the second receiving what the first did not
// use. What happens to an accepted piece is the caller's (a running sum, or
// the search for a target length).
//
// The halves of every level live in one scratch block that the caller
// provides (halving_scratch control points), so that a halving takes no
// heap storage of its own and a caller measuring many pieces can reuse one
// block. Lengths are measured between the Euclidean projections of the
// control points, with the same operations as G_discpl and G_discpp.
#ifndef KNOTWORK_BASIS_BEZIER_HALVING_H
#define KNOTWORK_BASIS_BEZIER_HALVING_H

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "basis/basis_inline.h"

namespace knotwork::detail {

// Polygon and chord length of one piece.
struct PieceLengths {
    double polygon;
    double chord;
};

// Control points of scratch that a halving of degree p to depth max_depth
// needs: two halves per level and one pair of rows for the Euclidean
// projections of the halves.
inline long halving_scratch(long p, int max_depth) {
    return 2L * (max_depth + 1) * (p + 1);
}

// What the control points of a piece are made of, which decides how its
// halves are formed and measured:
//  - plain: all non-rational, all 2-D or all 3-D. The homogeneous
//    coordinates are the Euclidean ones (a 2-D marker minus itself is 0,
//    the z that a 2-D point is measured with), so no projection is needed.
//  - uniform: all rational, all 2-D or all 3-D: the markers of every
//    combination are those of its operands, so the four coordinates can be
//    combined plainly; the points are projected before they are measured.
//  - mixed: anything else, combined with the marker rules of combine.
enum class PieceKind { plain, uniform, mixed };

inline PieceKind piece_kind(const ControlPoint *P, long p) {
    const bool flat = is_2d(P[0]);
    const bool rational = is_rational(P[0]);
    for (long i = 1; i <= p; ++i)
        if (is_2d(P[i]) != flat || is_rational(P[i]) != rational) return PieceKind::mixed;
    return rational ? PieceKind::uniform : PieceKind::plain;
}

// ---- pairs of doubles ---------------------------------------------------

// Two doubles worked on together: a packed register where the target has
// one, else a plain pair. Every lane operation is the scalar operation on
// that lane (the same correctly rounded result).
#if defined(__SSE2__)
using Lanes = __m128d;
KW_HOT Lanes lanes_load(const double *a) { return _mm_loadu_pd(a); }
KW_HOT void lanes_store(double *a, Lanes v) { _mm_storeu_pd(a, v); }
KW_HOT Lanes lanes_set1(double x) { return _mm_set1_pd(x); }
KW_HOT Lanes lanes_add(Lanes a, Lanes b) { return _mm_add_pd(a, b); }
KW_HOT Lanes lanes_sub(Lanes a, Lanes b) { return _mm_sub_pd(a, b); }
KW_HOT Lanes lanes_mul(Lanes a, Lanes b) { return _mm_mul_pd(a, b); }
KW_HOT Lanes lanes_div(Lanes a, Lanes b) { return _mm_div_pd(a, b); }
KW_HOT Lanes lanes_sqrt(Lanes a) { return _mm_sqrt_pd(a); }
// (a0, b0) and (a1, b1).
KW_HOT Lanes lanes_low(Lanes a, Lanes b) { return _mm_unpacklo_pd(a, b); }
KW_HOT Lanes lanes_high(Lanes a, Lanes b) { return _mm_unpackhi_pd(a, b); }
KW_HOT double lanes_first(Lanes a) { return _mm_cvtsd_f64(a); }
KW_HOT double lanes_second(Lanes a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
#else
struct Lanes {
    double a, b;
};
KW_HOT Lanes lanes_load(const double *x) { return Lanes{x[0], x[1]}; }
KW_HOT void lanes_store(double *x, Lanes v) {
    x[0] = v.a;
    x[1] = v.b;
}
KW_HOT Lanes lanes_set1(double x) { return Lanes{x, x}; }
KW_HOT Lanes lanes_add(Lanes x, Lanes y) { return Lanes{x.a + y.a, x.b + y.b}; }
KW_HOT Lanes lanes_sub(Lanes x, Lanes y) { return Lanes{x.a - y.a, x.b - y.b}; }
KW_HOT Lanes lanes_mul(Lanes x, Lanes y) { return Lanes{x.a * y.a, x.b * y.b}; }
KW_HOT Lanes lanes_div(Lanes x, Lanes y) { return Lanes{x.a / y.a, x.b / y.b}; }
KW_HOT Lanes lanes_sqrt(Lanes x) { return Lanes{std::sqrt(x.a), std::sqrt(x.b)}; }
KW_HOT Lanes lanes_low(Lanes x, Lanes y) { return Lanes{x.a, y.a}; }
KW_HOT Lanes lanes_high(Lanes x, Lanes y) { return Lanes{x.b, y.b}; }
KW_HOT double lanes_first(Lanes x) { return x.a; }
KW_HOT double lanes_second(Lanes x) { return x.b; }
#endif

// A control point as two pairs, (wx, wy) and (wz, w).
struct PackedPoint {
    Lanes xy;
    Lanes zw;
};

KW_HOT PackedPoint packed_load(const ControlPoint &P) {
    return PackedPoint{lanes_load(&P.wx), lanes_load(&P.wz)};
}
KW_HOT void packed_store(ControlPoint &P, const PackedPoint &v) {
    lanes_store(&P.wx, v.xy);
    lanes_store(&P.wz, v.zw);
}

// 0.5 a + 0.5 b, all four coordinates alike: for points of one kind the
// markers (+-DBL_MAX) reproduce themselves exactly, as combine keeps them.
KW_HOT PackedPoint packed_half(const PackedPoint &a, const PackedPoint &b) {
    const Lanes h = lanes_set1(0.5);
    return PackedPoint{lanes_add(lanes_mul(h, a.xy), lanes_mul(h, b.xy)),
                       lanes_add(lanes_mul(h, a.zw), lanes_mul(h, b.zw))};
}

// The Euclidean point of a rational control point as euclid forms it (x,
// y and z divided by the weight, z 0 for a 2-D point), in the same layout.
KW_HOT PackedPoint packed_euclid(const PackedPoint &P, bool flat) {
    const Lanes w = lanes_high(P.zw, P.zw);
    return PackedPoint{lanes_div(P.xy, w), flat ? lanes_set1(0.0) : lanes_div(P.zw, w)};
}

// |a0 - a1| and |b0 - b1| for points whose x, y, z are the first three
// coordinates: the products and sums of a dot product in its order, (dx dx
// + dy dy) + dz dz, two distances per operation.
KW_HOT Lanes distance_pair(const PackedPoint &a0, const PackedPoint &a1, const PackedPoint &b0,
                           const PackedPoint &b1) {
    const Lanes a = lanes_sub(a0.xy, a1.xy);
    const Lanes b = lanes_sub(b0.xy, b1.xy);
    const Lanes x = lanes_low(a, b);
    const Lanes y = lanes_high(a, b);
    const Lanes z = lanes_low(lanes_sub(a0.zw, a1.zw), lanes_sub(b0.zw, b1.zw));
    return lanes_sqrt(lanes_add(lanes_add(lanes_mul(x, x), lanes_mul(y, y)), lanes_mul(z, z)));
}

// ---- the two halves and their lengths --------------------------------------

// The Euclidean x, y, z of a control point at &E.wx, as euclid gives them
// (w, which is not measured, set to 0).
inline void project(const ControlPoint &P, ControlPoint &E) {
    const Point e = euclid(P);
    E = ControlPoint{e.x, e.y, e.z, 0.0};
}

// The lengths of the two halves from their (Euclidean) points A and B,
// distances paired edge i of A with edge i of B, then the chords; polygon
// sums run from the first edge on, as G_discpl adds them.
template <int D, class PointsA, class PointsB>
KW_HOT void pair_lengths(const PointsA &A, const PointsB &B, int p_runtime, PieceLengths &left,
                         PieceLengths &right) {
    const int p = degree_of<D>(p_runtime);
    // Both polygon sums in one pair. A sum from 0 gains its first distance
    // exactly (a distance is never -0), so it starts there.
    Lanes g = lanes_set1(0.0);
    if (p > 0) g = distance_pair(A(0), A(1), B(0), B(1));
    KW_UNROLL
    for (int j = 1; j < p; ++j) g = lanes_add(g, distance_pair(A(j), A(j + 1), B(j), B(j + 1)));
    const Lanes c = distance_pair(A(0), A(p), B(0), B(p));
    left = PieceLengths{lanes_first(g), lanes_first(c)};
    right = PieceLengths{lanes_second(g), lanes_second(c)};
}

// de Casteljau at 0.5 into L on [0, 0.5] and R on [0.5, 1], and the
// lengths of both halves.
//  - A fixed degree of points of one kind works on packed points that stay
//    in registers: the triangle W, then the halves, stored once.
//  - Other degrees of one kind work on packed points in memory, with R as
//    the triangle (after level i its entry p-i is final, later levels only
//    touch lower entries); E is room for the projected halves (2(p+1)
//    control points).
//  - Mixed pieces do the same with the marker rules of combine and euclid.
template <int D, PieceKind Kind>
KW_HOT void split_and_measure(const ControlPoint *P, int p_runtime, ControlPoint *L,
                              ControlPoint *R, ControlPoint *E, PieceLengths &left,
                              PieceLengths &right) {
    const int p = degree_of<D>(p_runtime);
    if constexpr (D >= 0 && Kind != PieceKind::mixed) {
        PackedPoint W[D + 1];
        PackedPoint Lp[D + 1];
        PackedPoint Rp[D + 1];
        KW_UNROLL
        for (int j = 0; j <= D; ++j) W[j] = packed_load(P[j]);
        Lp[0] = W[0];
        Rp[D] = W[D];
        KW_UNROLL
        for (int i = 1; i <= D; ++i) {
            KW_UNROLL
            for (int j = 0; j <= D - i; ++j) W[j] = packed_half(W[j], W[j + 1]);
            Lp[i] = W[0];
            Rp[D - i] = W[D - i];
        }
        KW_UNROLL
        for (int j = 0; j <= D; ++j) {
            packed_store(L[j], Lp[j]);
            packed_store(R[j], Rp[j]);
        }
        if constexpr (Kind == PieceKind::uniform) {
            const bool flat = is_2d(P[0]);
            KW_UNROLL
            for (int j = 0; j <= D; ++j) {
                Lp[j] = packed_euclid(Lp[j], flat);
                Rp[j] = packed_euclid(Rp[j], flat);
            }
        }
        pair_lengths<D>([&Lp](int j) -> const PackedPoint & { return Lp[j]; },
                        [&Rp](int j) -> const PackedPoint & { return Rp[j]; }, p, left, right);
    } else {
        for (int j = 0; j <= p; ++j) R[j] = P[j];
        L[0] = P[0];
        for (int i = 1; i <= p; ++i) {
            for (int j = 0; j <= p - i; ++j) {
                if constexpr (Kind == PieceKind::mixed) {
                    R[j] = combine(0.5, R[j], 0.5, R[j + 1]);
                } else {
                    packed_store(R[j], packed_half(packed_load(R[j]), packed_load(R[j + 1])));
                }
            }
            L[i] = R[0];
        }
        const ControlPoint *A = L;
        const ControlPoint *B = R;
        if constexpr (Kind != PieceKind::plain) {
            for (int j = 0; j <= p; ++j) {
                project(L[j], E[j]);
                project(R[j], E[p + 1 + j]);
            }
            A = E;
            B = E + p + 1;
        }
        pair_lengths<D>([A](int j) { return packed_load(A[j]); },
                        [B](int j) { return packed_load(B[j]); }, p, left, right);
    }
}

#if defined(KW_VECTOR_PATH)
// ---- the AVX2 build of the split -------------------------------------------

// A control point in one register, loaded and stored as two 128-bit
// halves: the halves a split stores are the next split's input, and the
// compiler may split an unaligned 256-bit store in two, from which a
// 256-bit load cannot be forwarded (it would wait for both to be written).
KW_AVX2 inline __m256d avx2_load(const ControlPoint &P) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P.wx)),
                                _mm_loadu_pd(&P.wz), 1);
}
KW_AVX2 inline void avx2_store(ControlPoint &P, __m256d v) {
    _mm_storeu_pd(&P.wx, _mm256_castpd256_pd128(v));
    _mm_storeu_pd(&P.wz, _mm256_extractf128_pd(v, 1));
}

// The Euclidean x, y, z of a rational control point (whole register, one
// point): divided by the weight, z 0 for a 2-D point, as packed_euclid.
KW_AVX2 inline __m256d avx2_euclid(__m256d P, bool flat) {
    const __m256d e = _mm256_div_pd(P, _mm256_permute4x64_pd(P, _MM_SHUFFLE(3, 3, 3, 3)));
    return flat ? _mm256_blend_pd(e, _mm256_setzero_pd(), 0xC) : e;
}

// (a - b) squared, lane by lane.
KW_AVX2 inline __m256d avx2_square(__m256d a, __m256d b) {
    const __m256d d = _mm256_sub_pd(a, b);
    return _mm256_mul_pd(d, d);
}

// Four distances from the squared differences s0..s3 of four point pairs
// (lanes dx^2, dy^2, dz^2, dw^2): the lanes are regrouped into x, y and z
// of the four, then (x + y) + z and four square roots at once.
KW_AVX2 inline __m256d avx2_distances(__m256d s0, __m256d s1, __m256d s2, __m256d s3) {
    const __m256d a = _mm256_unpacklo_pd(s0, s1);  // x0 x1 z0 z1
    const __m256d b = _mm256_unpackhi_pd(s0, s1);  // y0 y1 . .
    const __m256d c = _mm256_unpacklo_pd(s2, s3);  // x2 x3 z2 z3
    const __m256d d = _mm256_unpackhi_pd(s2, s3);  // y2 y3 . .
    const __m256d x = _mm256_permute2f128_pd(a, c, 0x20);
    const __m256d y = _mm256_permute2f128_pd(b, d, 0x20);
    const __m256d z = _mm256_permute2f128_pd(a, c, 0x31);
    return _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(x, y), z));
}

// split_and_measure for a fixed degree D of points of one kind, one control
// point per register: each lane does the operations of the pair build, the
// halves are formed in registers and stored once, and the 2 (D + 1)
// distances (the edges of the halves, then their chords) are taken four at
// a time. The rounding floors of both halves (noise from point_noise) are
// formed at once too, before it is known whether they are needed, so that
// their division does not wait for the flatness test.
template <int D, PieceKind Kind>
KW_AVX2 inline void split_and_measure_avx2(const ControlPoint *P, ControlPoint *L,
                                           ControlPoint *R, double noise, PieceLengths &left,
                                           PieceLengths &right, double *floors) {
    static_assert(D >= 1 && Kind != PieceKind::mixed, "fixed degrees of one kind only");
    const __m256d h = _mm256_set1_pd(0.5);
    __m256d W[D + 1];
    __m256d A[D + 1];
    __m256d B[D + 1];
    KW_UNROLL
    for (int j = 0; j <= D; ++j) W[j] = avx2_load(P[j]);
    A[0] = W[0];
    B[D] = W[D];
    KW_UNROLL
    for (int i = 1; i <= D; ++i) {
        KW_UNROLL
        for (int j = 0; j <= D - i; ++j)
            W[j] = _mm256_add_pd(_mm256_mul_pd(h, W[j]), _mm256_mul_pd(h, W[j + 1]));
        A[i] = W[0];
        B[D - i] = W[D - i];
    }
    KW_UNROLL
    for (int j = 0; j <= D; ++j) {
        avx2_store(L[j], A[j]);
        avx2_store(R[j], B[j]);
    }
    if constexpr (Kind == PieceKind::uniform) {
        const bool flat = is_2d(P[0]);
        KW_UNROLL
        for (int j = 0; j <= D; ++j) {
            A[j] = avx2_euclid(A[j], flat);
            B[j] = avx2_euclid(B[j], flat);
        }
    }
    // Edge j of both halves as the pair (left, right) of distances 2j and
    // 2j + 1, the chords as pair D.
    constexpr int kGroups = (D + 2) / 2;
    __m256d s[4 * kGroups];
    KW_UNROLL
    for (int j = 0; j < D; ++j) {
        s[2 * j] = avx2_square(A[j], A[j + 1]);
        s[2 * j + 1] = avx2_square(B[j], B[j + 1]);
    }
    s[2 * D] = avx2_square(A[0], A[D]);
    s[2 * D + 1] = avx2_square(B[0], B[D]);
    KW_UNROLL
    for (int k = 2 * D + 2; k < 4 * kGroups; ++k) s[k] = _mm256_setzero_pd();
    __m128d pair[2 * kGroups];
    KW_UNROLL
    for (int g = 0; g < kGroups; ++g) {
        const __m256d d = avx2_distances(s[4 * g], s[4 * g + 1], s[4 * g + 2], s[4 * g + 3]);
        pair[2 * g] = _mm256_castpd256_pd128(d);
        pair[2 * g + 1] = _mm256_extractf128_pd(d, 1);
    }
    // Both polygon sums from the first edge on, the chords, and both
    // rounding floors (as rounding_floor: the polygon's share, then the
    // noise's).
    __m128d polygon = pair[0];
    KW_UNROLL
    for (int j = 1; j < D; ++j) polygon = _mm_add_pd(polygon, pair[j]);
    const __m128d chord = pair[D];
    const __m128d rounding = _mm_add_pd(
        _mm_mul_pd(_mm_set1_pd(static_cast<double>(2 * D + 2) * DBL_EPSILON), polygon),
        _mm_div_pd(_mm_set1_pd(noise), polygon));
    left = PieceLengths{_mm_cvtsd_f64(polygon), _mm_cvtsd_f64(chord)};
    right = PieceLengths{_mm_cvtsd_f64(_mm_unpackhi_pd(polygon, polygon)),
                         _mm_cvtsd_f64(_mm_unpackhi_pd(chord, chord))};
    floors[0] = _mm_cvtsd_f64(rounding);
    floors[1] = _mm_cvtsd_f64(_mm_unpackhi_pd(rounding, rounding));
}
#endif

// Whether a halving step of degree D and kind Kind splits with the AVX2
// build (which also forms the rounding floors of the halves).
template <int D, PieceKind Kind, bool Vector>
constexpr bool kAvx2Split =
#if defined(KW_VECTOR_PATH)
    Vector && D >= 1 && Kind != PieceKind::mixed;
#else
    false;
#endif

// The split of one halving step: the AVX2 build for fixed degrees of points
// of one kind when Vector is set (floors receives the rounding floors of
// the halves), else the pair build above (floors untouched).
template <int D, PieceKind Kind, bool Vector>
KW_HOT void split_step(const ControlPoint *P, int p, ControlPoint *L, ControlPoint *R,
                       ControlPoint *E, double noise, PieceLengths &left, PieceLengths &right,
                       double *floors) {
#if defined(KW_VECTOR_PATH)
    if constexpr (kAvx2Split<D, Kind, Vector>) {
        split_and_measure_avx2<D, Kind>(P, L, R, noise, left, right, floors);
        return;
    }
#endif
    (void)noise;
    (void)floors;
    split_and_measure<D, Kind>(P, p, L, R, E, left, right);
}
// The lengths of a single piece, by the same operations.
inline PieceLengths piece_lengths(const ControlPoint *P, long p) {
    auto distance = [](const ControlPoint &a, const ControlPoint &b) {
        const Point u = euclid(a);
        const Point v = euclid(b);
        const double dx = u.x - v.x;
        const double dy = u.y - v.y;
        const double dz = u.z - v.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    double polygon = 0.0;
    for (long j = 1; j <= p; ++j) polygon += distance(P[j - 1], P[j]);
    return PieceLengths{polygon, distance(P[0], P[p])};
}

// ---- the recursion -------------------------------------------------------

// The rounding of a piece's deviation |polygon - chord| has two parts:
//  - the rounding of the two lengths themselves (p distances, their sum
//    and the chord), a few ulps of the polygon length;
//  - the rounding of the control points: every piece lies in the hull of
//    the piece it was cut from, so its points carry errors of a few ulps
//    of that piece's largest coordinate, noise e; moving inner points
//    across the chord by e changes the polygon of a piece of length g by
//    about p^2 e^2 / g, which grows as the pieces shrink.
// A deviation within both cannot be made smaller by halving.
//
// The noise term's numerator (p+1)^3 (4 DBL_EPSILON size)^2 for pieces cut
// from P, size its largest Euclidean coordinate.
inline double point_noise(const ControlPoint *P, long p) {
    double size = 0.0;
    for (long j = 0; j <= p; ++j) {
        const Point e = euclid(P[j]);
        size = std::max(size, std::max(std::fabs(e.x), std::max(std::fabs(e.y), std::fabs(e.z))));
    }
    const double e = 4.0 * DBL_EPSILON * size;
    const double k = static_cast<double>(p + 1);
    return k * k * k * e * e;
}

inline double rounding_floor(const PieceLengths &len, long p, double noise) {
    return static_cast<double>(2 * p + 2) * DBL_EPSILON * len.polygon + noise / len.polygon;
}

// A piece is flat enough when its deviation is not above the allowance or
// not above its rounding (noise from point_noise); a deviation that is not
// a number cannot shrink by halving and is accepted too.
inline bool is_flat(const PieceLengths &len, double allowance, long p, double noise) {
    const double deviation = std::fabs(len.polygon - len.chord);
    return !(deviation > allowance) || deviation <= rounding_floor(len, p, noise);
}

// is_flat with the rounding floor already formed.
inline bool is_flat_within(const PieceLengths &len, double allowance, double floor) {
    const double deviation = std::fabs(len.polygon - len.chord);
    return !(deviation > allowance) || deviation <= floor;
}

// The allowance an accepted piece uses: its deviation, at most the
// allowance it was given (a piece accepted by its rounding uses it all).
inline double used_allowance(const PieceLengths &len, double allowance) {
    return std::min(std::fabs(len.polygon - len.chord), allowance);
}

// How a halving ended: every piece accepted, accept asked to stop (a found
// target), or a piece still not flat at the depth bound.
enum class HalvingEnd { finished, stopped, bound };

// Halvings below a piece that the arc-length routines measure. A smooth
// piece meets the rounding floor of its lengths once it is about 1e-8 of
// its radius of curvature long, and after some 53 halvings at 0.5 the
// control points of a double no longer move; a piece still not flat at
// this depth is reported (error 12), never accepted.
constexpr int kLengthHalvings = 56;

// Levels of the halving stack, on the frame of the call: the deepest
// halving a caller may ask for.
constexpr int kMaxHalvingDepth = 64;
static_assert(kLengthHalvings <= kMaxHalvingDepth,
              "the halving stack must hold every level of the arc-length halvings");

// The halving over the pieces of one kind and degree D (-1: the degree p
// read at run time), depth first, the first half before the second: a piece
// is accepted when flat, otherwise split (its halves at the depth's level of
// work) and its halves visited with 0.5 of its allowance for the first and
// what the first did not use for the second; the piece then used what its
// halves used. accept(lengths, deviation, allowance, t0, t1) handles an
// accepted piece of the local interval [t0, t1] and returns true to end the
// whole halving (a found target); the allowance it leaves is the deviation
// used. Each level of the explicit stack keeps what a split piece needs
// while its halves are measured.
template <int D, PieceKind Kind, bool Vector, class Accept>
KW_HOT HalvingEnd halving_loop(const ControlPoint *P, int p_runtime, PieceLengths len,
                               double *allowance, int max_depth, ControlPoint *work, double t0,
                               double t1, Accept &accept, double noise) {
    struct Level {
        double allowance;  // the split piece's own
        double first;      // what its first half used
        double mid;
        double t1;
        PieceLengths right;  // lengths of its second half
        double right_floor;  // and its rounding floor (AVX2 split only)
        bool second;         // the second half is being measured
    };
    Level level[kMaxHalvingDepth];
    const int p = degree_of<D>(p_runtime);
    const int limit = std::min(max_depth, kMaxHalvingDepth);
    const long row = p + 1;
    ControlPoint *E = work + 2L * max_depth * row;
    constexpr bool eager = kAvx2Split<D, Kind, Vector>;
    double a = *allowance;
    double rounding = eager ? rounding_floor(len, p, noise) : 0.0;
    int depth = 0;
    for (;;) {
        // The piece P (lengths len, allowance a, and its rounding floor
        // when eager) on [t0, t1] at depth.
        double used = a;
        bool stop = false;
        bool bound = false;
        if (eager ? is_flat_within(len, a, rounding) : is_flat(len, a, p, noise)) {
            stop = accept(len, used_allowance(len, a), &used, t0, t1);
        } else if (depth >= limit) {
            stop = bound = true;
        } else {
            ControlPoint *L = work + 2L * depth * row;
            Level &split = level[depth];
            PieceLengths first;
            double floors[2] = {0.0, 0.0};
            split_step<D, Kind, Vector>(P, p, L, L + row, E, noise, first, split.right, floors);
            split.right_floor = floors[1];
            split.allowance = a;
            split.first = 0.5 * a;
            split.mid = 0.5 * (t0 + t1);
            split.t1 = t1;
            split.second = false;
            P = L;
            len = first;
            rounding = floors[0];
            a = split.first;
            t1 = split.mid;
            ++depth;
            continue;
        }
        // Hand what the piece used to the pieces it was cut from, up to the
        // first one whose second half is still to be measured.
        for (;;) {
            if (depth == 0) {
                *allowance = used;
                if (bound) return HalvingEnd::bound;
                return stop ? HalvingEnd::stopped : HalvingEnd::finished;
            }
            Level &split = level[depth - 1];
            if (split.second) {
                used = split.first + used;
                --depth;
                continue;
            }
            split.first = used;
            if (stop) {
                --depth;
                continue;
            }
            split.second = true;
            P = work + 2L * (depth - 1) * row + row;
            len = split.right;
            rounding = split.right_floor;
            a = std::max(0.0, split.allowance - split.first);
            t0 = split.mid;
            t1 = split.t1;
            break;
        }
    }
}

// The halving of P by the kernel fixed for its kind and, for degrees 1 to
// 3, its degree.
template <bool Vector, class Accept>
KW_HOT HalvingEnd halving_by_kind(const ControlPoint *P, int p, const PieceLengths &len,
                                  double *allowance, int max_depth, ControlPoint *work, double t0,
                                  double t1, Accept &accept) {
    const PieceKind kind = piece_kind(P, p);
    const double noise = point_noise(P, p);
    return by_degree(p, [&](auto tag) {
        constexpr int D = decltype(tag)::value;
        switch (kind) {
        case PieceKind::plain:
            return halving_loop<D, PieceKind::plain, Vector>(P, p, len, allowance, max_depth, work,
                                                             t0, t1, accept, noise);
        case PieceKind::uniform:
            return halving_loop<D, PieceKind::uniform, Vector>(P, p, len, allowance, max_depth,
                                                               work, t0, t1, accept, noise);
        default:
            return halving_loop<D, PieceKind::mixed, Vector>(P, p, len, allowance, max_depth, work,
                                                             t0, t1, accept, noise);
        }
    });
}

template <class Accept>
HalvingEnd halving_baseline(const ControlPoint *P, int p, const PieceLengths &len,
                            double *allowance, int max_depth, ControlPoint *work, double t0,
                            double t1, Accept &accept) {
    return halving_by_kind<false>(P, p, len, allowance, max_depth, work, t0, t1, accept);
}

#if defined(KW_VECTOR_PATH)
template <class Accept>
KW_AVX2 __attribute__((flatten)) HalvingEnd halving_avx2(const ControlPoint *P, int p,
                                                         const PieceLengths &len,
                                                         double *allowance, int max_depth,
                                                         ControlPoint *work, double t0,
                                                         double t1, Accept &accept) {
    return halving_by_kind<true>(P, p, len, allowance, max_depth, work, t0, t1, accept);
}
#endif

// Whether the halvings run their AVX2 build: chosen once at load where the
// processor has AVX2, else (and off x86-64) the baseline. The switch is for
// tests comparing the two builds: on selects the AVX2 build where
// available; it returns whether the AVX2 build was in use before.
bool halving_vector_path_in_use();
bool halving_vector_path_available();
bool use_halving_vector_path(bool on);

// Runs the halving of P (degree p, lengths len; max_depth at most
// kMaxHalvingDepth) on [t0, t1] with the scratch work
// (halving_scratch(p, max_depth) control points). On return *allowance is
// what the accepted pieces used.
template <class Accept>
HalvingEnd halve_piece(const ControlPoint *P, int p, const PieceLengths &len, double *allowance,
                       int max_depth, ControlPoint *work, double t0, double t1, Accept &accept) {
#if defined(KW_VECTOR_PATH)
    if (halving_vector_path_in_use())
        return halving_avx2(P, p, len, allowance, max_depth, work, t0, t1, accept);
#endif
    return halving_baseline(P, p, len, allowance, max_depth, work, t0, t1, accept);
}

// The arc length of B_arclen: B_reclen from the allowance 2 tolerance, half
// the sum. work is a scratch block of halving_scratch(p, kLengthHalvings)
// control points, or null to take one (on a stack of the call's own) when
// the piece has to be halved. Errors as B_arclen's.
short bezier_arc_length(const ControlPoint *P, short p, double tolerance, double *length,
                        ControlPoint *work);

}  // namespace knotwork::detail

#endif
