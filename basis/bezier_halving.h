// The flatness halving of a Bezier piece that the arc-length routines share:
// a piece whose control polygon and chord differ by at most its allowance is
// accepted; otherwise it is split at its middle by de Casteljau and the
// halves share the allowance, the second receiving what the first did not
// use. What happens to an accepted piece is the caller's (a running sum, or
// the search for a target length).
//
// The halves of every level live in one scratch block that the caller
// provides (halving_scratch control points), so that a recursion takes no
// storage of its own and a caller measuring many pieces can reuse one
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

// The allowance an accepted piece uses: its deviation, at most the
// allowance it was given (a piece accepted by its rounding uses it all).
inline double used_allowance(const PieceLengths &len, double allowance) {
    return std::min(std::fabs(len.polygon - len.chord), allowance);
}

// How a halving ended: every piece accepted, accept asked to stop (a found
// target), or a piece still not flat at the depth bound.
enum class HalvingEnd { finished, stopped, bound };

// The recursion over the pieces of one kind and degree D (-1: the degree
// p read at run time). accept(lengths, deviation, allowance, t0, t1)
// handles an accepted piece of the local interval [t0, t1] and returns
// true to end the whole recursion (a found target); the allowance it
// leaves is the deviation used.
template <int D, PieceKind Kind, class Accept>
class Halving {
public:
    Halving(int p, int max_depth, ControlPoint *work, Accept &accept, double noise)
        : p_(p), max_depth_(max_depth), work_(work), accept_(accept), noise_(noise) {}

    // Measures the piece P (lengths len) on [t0, t1] at the given depth;
    // true when the recursion ends early: accept stopped it, or a piece
    // was still not flat at max_depth halvings (bound_reached()).
    KW_HOT bool run(const ControlPoint *P, const PieceLengths &len, double *allowance, int depth,
                    double t0, double t1) {
        if (is_flat(len, *allowance, p_, noise_))
            return accept_(len, used_allowance(len, *allowance), allowance, t0, t1);
        if (depth >= max_depth_) {
            bound_ = true;
            return true;
        }
        return halve(P, allowance, depth, t0, t1);
    }

    bool bound_reached() const { return bound_; }

private:
    // Splits P and measures its halves; only halves that must be split
    // again cost a call.
    bool halve(const ControlPoint *P, double *allowance, int depth, double t0, double t1) {
        const long row = p_ + 1;
        ControlPoint *L = work_ + 2L * depth * row;
        ControlPoint *R = L + row;
        PieceLengths left, right;
        split_and_measure<D, Kind>(P, p_, L, R, work_ + 2L * max_depth_ * row, left, right);
        const double mid = 0.5 * (t0 + t1);
        double first = 0.5 * *allowance;
        if (run(L, left, &first, depth + 1, t0, mid)) {
            *allowance = first;
            return true;
        }
        double second = std::max(0.0, *allowance - first);
        const bool stop = run(R, right, &second, depth + 1, mid, t1);
        *allowance = first + second;
        return stop;
    }

    int p_;
    int max_depth_;
    ControlPoint *work_;
    Accept &accept_;
    double noise_;
    bool bound_ = false;
};

// Runs the halving of P (degree p, lengths len) on [t0, t1] with the
// scratch work (halving_scratch(p, max_depth) control points): the kernel
// fixed for the piece's kind and, for degrees 1 to 3, its degree.
template <class Accept>
HalvingEnd halve_piece(const ControlPoint *P, int p, const PieceLengths &len, double *allowance,
                       int max_depth, ControlPoint *work, double t0, double t1, Accept &accept) {
    const PieceKind kind = piece_kind(P, p);
    const double noise = point_noise(P, p);
    auto run = [&](auto &&halving) {
        if (!halving.run(P, len, allowance, 0, t0, t1)) return HalvingEnd::finished;
        return halving.bound_reached() ? HalvingEnd::bound : HalvingEnd::stopped;
    };
    return by_degree(p, [&](auto tag) {
        constexpr int D = decltype(tag)::value;
        switch (kind) {
        case PieceKind::plain:
            return run(Halving<D, PieceKind::plain, Accept>(p, max_depth, work, accept, noise));
        case PieceKind::uniform:
            return run(Halving<D, PieceKind::uniform, Accept>(p, max_depth, work, accept, noise));
        default:
            return run(Halving<D, PieceKind::mixed, Accept>(p, max_depth, work, accept, noise));
        }
    });
}

// Halvings below a piece that the arc-length routines measure. A smooth
// piece meets the rounding floor of its lengths once it is about 1e-8 of
// its radius of curvature long, and after some 53 halvings at 0.5 the
// control points of a double no longer move; a piece still not flat at
// this depth is reported (error 12), never accepted.
constexpr int kLengthHalvings = 56;

// The arc length of B_arclen: B_reclen from the allowance 2 tolerance, half
// the sum. work is a scratch block of halving_scratch(p, kLengthHalvings)
// control points, or null to take one (on a stack of the call's own) when
// the piece has to be halved. Errors as B_arclen's.
short bezier_arc_length(const ControlPoint *P, short p, double tolerance, double *length,
                        ControlPoint *work);

}  // namespace knotwork::detail

#endif
