// Sampling by derivative bounds: how many samples a Bezier segment or patch
// needs so that a fit through them stays within a distance tolerance, and
// where on the knot spans those samples lie.
//
// A segment (patch) whose second derivatives are bounded by B gets
//   ceil(F x max(floor, sqrt(B))),   F = (1/tol)^e,
// samples, with B = M/8 for a curve (M the bound of |C''|) and
// B = (Muu + Mvv)/8 + Muv/4 for a patch. The exponent e and the floor are
// the caller's: e is 0.5 for linear results and 0.34 (or 0.3) otherwise;
// the floor is the degree of the result or twice it. A patch count may be
// capped by the area of its control net once it reaches kPatchCountCap.
//
// Every count and every sum of counts is formed in double and turned into
// a long only when it lies in [1, kCountLimit], so that a tiny tolerance
// gives an error instead of an undefined conversion. All errors go under
// the caller's reporting name.
#ifndef KNOTWORK_CONSTRUCT_DERIVATIVE_BOUND_SAMPLING_H
#define KNOTWORK_CONSTRUCT_DERIVATIVE_BOUND_SAMPLING_H

#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace knotwork::detail {

// The exponents of the sample count.
constexpr double kLinearExponent = 0.5;
constexpr double kCurveExponent = 0.34;
constexpr double kDisplacedSurfaceExponent = 0.3;

// e for a result of degree p: 0.5 when p is 1, else `higher`.
inline double sample_exponent(long p, double higher = kCurveExponent) {
    return p == 1 ? kLinearExponent : higher;
}

// The patch count at which the area count may take over.
constexpr double kPatchCountCap = 1000.0;

// Largest count or sum of counts accepted. Kept far below LONG_MAX so that
// the sizes formed from it (N + p + 3, grid sizes) cannot overflow a long.
constexpr double kCountLimit = 4611686018427387904.0;  // 2^62

// The tolerance checks and F = (1/tol)^e. A negative tol or one that is
// not a number: error 14; a zero or infinite tol, or one whose reciprocal
// the overflow guard refuses: error 11 (zero and infinite also while the
// guard is off, since the counts would not be defined). Errors under name.
short sample_factor(double tol, double exponent, const char *name, double *F);

// The degrees of a sampled result: error 3 under name unless p and q lie in
// 1..DMAX. A degree below 1 leaves the knot placement of the fit no room
// for its end knots, so it is refused before anything is sampled.
short check_result_degrees(long p, long q, const char *name);

// The count of one segment or patch, in double: ceil(F max(floor, sqrt(B))).
inline double sample_count(double F, double floor, double B) {
    return std::ceil(F * std::max(floor, std::sqrt(B)));
}

// The bound term B of a curve segment from its bound M of |C''|.
inline double curve_bound_term(double M) { return M / 8.0; }

// The bound term B of a patch from its bounds of |S_uu|, |S_uv|, |S_vv|.
inline double patch_bound_term(double Muu, double Muv, double Mvv) {
    return (Muu + Mvv) / 8.0 + Muv / 4.0;
}

// The area cap: a count c that has reached kPatchCountCap becomes
// a = ceil(sqrt(A / tol)) when a is smaller (A the net measure of the
// patch, tol > 0). Counts below the cap are returned unchanged.
inline double area_capped_count(double c, double A, double tol) {
    if (!(c >= kPatchCountCap)) return c;
    const double a = std::ceil(std::sqrt(A / tol));
    return a < c ? a : c;
}

// Samples of one curve segment at most for the curve approximations: a
// segment that asks for more (a tolerance near the rounding of the model,
// where the fit could not keep it anyway) ends the approximation with
// error 12 before anything is sampled.
constexpr long kSegmentSampleCap = 4096;

// Error 12 under name when a count of counts[0..last] passes
// kSegmentSampleCap.
short check_segment_cap(const long *counts, long last, const char *name);

// A count in double as a long: error 14 under name unless it lies in
// [1, kCountLimit] (a NaN, an infinite count or a count below 1 included).
short count_as_long(double c, const char *name, long *out);

// N = counts[0] + ... + counts[last], summed in double: error 14 under name
// when the sum does not fit (see count_as_long).
short total_count(const long *counts, long last, const char *name, long *N);

// The sample parameters on the knot vector U of a spline of the given
// degree: t[0] = U[degree], then for each non-empty span [a, b] of
// [U[degree], U[m - degree]] in order, span i divided into counts[i] equal
// steps: a + j (b - a) / counts[i], j = 1 .. counts[i] - 1, then b itself.
// t must hold sum(counts) + 1 values; counts[i] >= 1. A number of non-empty
// spans other than last + 1 gives error 4 under name and writes nothing.
short place_parameters(const KnotVector *U, short degree, const long *counts, long last,
                       const char *name, double *t);

// The count of each Bezier segment of a curve: the curve is cut into its
// segments (N_toocdc) on stack, each segment is mapped onto [0, 1] and
// handed to bound(Curve *segment, double *M), which gives the bound M of its
// second derivative (0, or 1 with NERR set); counts[i] =
// ceil(F max(floor, sqrt(M / 8))). *counts (last + 1 longs) is allocated on
// stack; *N receives their sum.
template <class Bound>
short segment_counts(Curve *curve, double F, double floor, Bound bound, const char *name,
                     AllocationStack *stack, long **counts, long *last, long *N) {
    Curve **segments = nullptr;
    if (N_toocdc(curve, &segments, last, stack)) return 1;
    long *c = S_geti1d(*last, stack);
    if (!c) return 1;
    for (long i = 0; i <= *last; ++i) {
        U_curkts(segments[i], UNITSPAN);
        double M = 0.0;
        if (bound(segments[i], &M)) return 1;
        if (count_as_long(sample_count(F, floor, curve_bound_term(M)), name, &c[i])) return 1;
    }
    *counts = c;
    return total_count(c, *last, name, N);
}

// The counts of the u spans and v spans of a grid of patches 0..lastU x
// 0..lastV: patch(i, j, double *count) gives the count of patch (i, j) in
// double (0, or 1 with NERR set); u span i takes the largest count of the
// patches (i, ..), v span j the largest of (.., j). The two arrays are
// allocated on stack; *Nu, *Nv receive their sums.
template <class PatchCount>
short span_counts(long lastU, long lastV, PatchCount patch, const char *name,
                  AllocationStack *stack, long **countU, long **countV, long *Nu, long *Nv) {
    long *cu = S_geti1d(lastU, stack);
    if (!cu) return 1;
    long *cv = S_geti1d(lastV, stack);
    if (!cv) return 1;
    std::fill(cu, cu + lastU + 1, 0L);
    std::fill(cv, cv + lastV + 1, 0L);
    for (long i = 0; i <= lastU; ++i)
        for (long j = 0; j <= lastV; ++j) {
            double c = 0.0;
            if (patch(i, j, &c)) return 1;
            long k = 0;
            if (count_as_long(c, name, &k)) return 1;
            cu[i] = std::max(cu[i], k);
            cv[j] = std::max(cv[j], k);
        }
    *countU = cu;
    *countV = cv;
    if (total_count(cu, lastU, name, Nu)) return 1;
    return total_count(cv, lastV, name, Nv);
}

// The grid limit: when (Nu + 1)(Nv + 1) passes limit, every span count is
// multiplied by s = sqrt(limit / ((Nu + 1)(Nv + 1))) and truncated, but not
// below minU (u spans) or minV (v spans); *Nu and *Nv are summed again.
void limit_grid(long *countU, long lastU, long *countV, long lastV, long minU, long minV,
                double limit, long *Nu, long *Nv);

// The sample parameters t[0..N] of a curve from its segment counts, on
// stack (see place_parameters).
short curve_parameters(Curve *curve, const long *counts, long last, long N, const char *name,
                       AllocationStack *stack, double **t);

// The u and v parameters of a surface grid from its span counts, on stack.
short grid_parameters(Surface *surface, const long *countU, long lastU, long Nu,
                      const long *countV, long lastV, long Nv, const char *name,
                      AllocationStack *stack, double **us, double **vs);

}  // namespace knotwork::detail

#endif
