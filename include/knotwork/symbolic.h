/**
 * @file symbolic.h
 * @brief Symbolic spline algebra and derivatives.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_SYMBOLIC_H
#define KNOTWORK_SYMBOLIC_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Knot matching and curve products ==== */
/* The products below share one scheme: the two knot vectors are matched
 * (N_symkvm), copies of the factors are refined on the routine's own stack
 * with the values each lacks, and the breakpoints are walked in step:
 * Bezier pieces completed by knot insertion, multiplied through the Bezier
 * product matrix, and the knots the product does not need removed at once,
 * so the result has exactly the multiplicity its continuity allows (at a
 * breakpoint of own multiplicities a and b in factors of degrees p and q:
 * q + a where only the first has it, p + b where only the second has it,
 * else max(q + a, p + b)). Every knot value of the result comes from the
 * second factor's (re-ranged, refined) knots. When the factors' end knots
 * differ by more than PTOL, the factor with the shorter range (the first on
 * equal lengths) is re-ranged in place onto the other's range, also when
 * the product then fails; its shape is unchanged. Results follow the
 * output protocol: an empty record (allocated on `stack`) or one large
 * enough (error 9); they are prepared at their largest size S d + 1
 * coefficients (S non-empty spans, d = p + q) and compacted on `stack`
 * when knots were removed. Common errors, under the routine's name:
 *   - 14: the result is one of the factors (checked first, nothing
 *     changed); a degree-0 factor while either factor has more than one
 *     span;
 *   - 1, 3, 4: a factor whose sizes disagree (n + p + 1 != m), whose
 *     degree is outside 0..28, or whose knots hold no span;
 *   - 3: p + q above min(DMAX, 28);
 *   - 4: span counts that still differ after refinement (end values that
 *     differ by 0 < delta <= PTOL can give this), or an interior knot whose
 *     multiplicity exceeds its factor's degree;
 *   - 9 "N_SYMKVM": a missing-knot list that would overflow (not met on
 *     valid factors);
 *   - 6 "N_TOOCRF" / "N_TOOCFR": a listed value not strictly inside the
 *     range;
 *   - 15: out of memory (under the allocator's name). */

/**
 * @brief Match two knot vectors for a product: list the breakpoint values
 *        each lacks.
 *
 * When |U1[0] - U2[0]| or |U1[m1] - U2[m2]| exceeds PTOL, the vector with
 * the shorter range (U1 on equal lengths) is first mapped affinely in place
 * onto the other's range. Then the interior knots are walked in step and
 * every value of one vector with no value of the other within PTOL is
 * listed once for the other, whatever its multiplicity; values present in
 * both are never listed. The walk ends when a step would move an index past
 * its vector's last knot (several knots within PTOL of an end); what was
 * listed so far stays. Allocates nothing.
 * @param[in,out] U1  the first knot vector (may be re-ranged); not null.
 * @param[in,out] U2  the second knot vector (may be re-ranged); may be U1.
 * @param[in]  p1     degree of the first, 0..28.
 * @param[in]  p2     degree of the second, 0..28.
 * @param[in,out] list1  receives the values U1 lacks, ascending; its
 *                       incoming highest index is its capacity; not null.
 * @param[in,out] list2  receives the values U2 lacks, likewise.
 * On failure NERR is set and nothing is written or re-ranged:
 *   - 4 "N_SYMKVM": a vector with fewer than 2p + 2 knots, or a vector to
 *     re-range whose range is empty;
 *   - 9 "N_SYMKVM": a list would pass its capacity.
 */
KW_API void N_symkvm(KnotVector *U1, KnotVector *U2, short p1, short p2, KnotVector *list1,
                     KnotVector *list2);

/**
 * @brief out = f times the curve: numerator f N, weight function W raised
 *        in degree only.
 *
 * The point of out at u is f(u) times the curve's point at u; a
 * non-rational curve gives a non-rational result and a 2-D curve a 2-D one.
 * @param[in,out] f      the function (degree p); may be re-ranged; not null.
 * @param[in,out] curve  the curve (degree q); may be re-ranged; not null.
 * @param[out] out       the product, degree p + q; another record than
 *                       curve; empty or large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: the common errors of
 *   the products under "N_SYMPFC" (14 when out is curve).
 */
KW_API short N_sympfc(CurveFunction *f, Curve *curve, Curve *out, AllocationStack *stack);

/**
 * @brief out = f times the curve with all four homogeneous components
 *        multiplied (numerator f N, weight function f W).
 *
 * For a rational curve the points are the curve's own wherever f != 0 and
 * the weights are multiplied by f (not tested against WMIN, WMAX); for a
 * non-rational curve the result equals that of N_sympfc. 2-D stays 2-D.
 * @param[in,out] f      the function (degree p); may be re-ranged; not null.
 * @param[in,out] curve  the curve (degree q); may be re-ranged; not null.
 * @param[out] out       the product, degree p + q; another record than
 *                       curve; empty or large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: the common errors of
 *   the products under "N_SYMPF4" (14 when out is curve).
 */
KW_API short N_sympf4(CurveFunction *f, Curve *curve, Curve *out, AllocationStack *stack);

/**
 * @brief out = f g, the product of two scalar functions.
 * @param[in,out] f      the first function (degree p); may be re-ranged;
 *                       not null.
 * @param[in,out] g      the second function (degree q); may be re-ranged;
 *                       may be f (the square: nothing re-ranged or refined).
 * @param[out] out       the product, degree p + q; another record than f
 *                       and g; empty or large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: the common errors of
 *   the products under "N_SYMPFF" (14 when out is f or g).
 */
KW_API short N_sympff(CurveFunction *f, CurveFunction *g, CurveFunction *out,
                      AllocationStack *stack);

/**
 * @brief The dot product c1 . c2 as a numerator function over a
 *        denominator function.
 *
 * The numerator is N1 . N2 of the homogeneous coordinates (z only when
 * both curves are 3-D). When either curve is rational (its first weight is
 * not the marker) the denominator is W1 W2, or the one weight function
 * present, with the numerator's degree and knots; otherwise the numerator
 * alone is the product and the denominator record is not touched.
 * @param[in,out] c1     the first curve (degree p); may be re-ranged; not null.
 * @param[in,out] c2     the second curve (degree q); may be re-ranged; may
 *                       be c1.
 * @param[out] numerator    the numerator, degree p + q; empty or large
 *                          enough (tested first).
 * @param[out] denominator  the denominator when rational; empty or large
 *                          enough; otherwise untouched (may then be null).
 * @param[in,out] stack  the caller's stack; the results' arrays are
 *                       allocated on it.
 * @return 0 on success; 1 on failure with NERR set: the common errors of
 *   the products under "N_SYMPCD". A numerator prepared before the
 *   denominator failed stays prepared.
 */
KW_API short N_sympcd(Curve *c1, Curve *c2, CurveFunction *numerator,
                      CurveFunction *denominator, AllocationStack *stack);

/**
 * @brief out = c1 x c2, the cross product of two curves.
 *
 * Always 3-D (a 2-D curve's z read as 0); weight function W1 W2 (a missing
 * one counted as 1), non-rational when both curves are.
 * @param[in,out] c1     the first curve (degree p); may be re-ranged; not null.
 * @param[in,out] c2     the second curve (degree q); may be re-ranged; may
 *                       be c1.
 * @param[out] out       the product, degree p + q; another record than c1
 *                       and c2; empty or large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: the common errors of
 *   the products under "N_SYMPCC" (14 when out is c1 or c2).
 */
KW_API short N_sympcc(Curve *c1, Curve *c2, Curve *out, AllocationStack *stack);

/* ==== Scaling and translation ==== */
/* In place, one pass, nothing allocated; sizes, degrees and knots stay; a
 * control point's 2-D and non-rational markers stay. The scalings test
 * nothing (a factor of 0, or weights scaled outside WMIN..WMAX, are not
 * reported). */

/**
 * @brief Scale a curve about the origin by s: every control point becomes
 *        (s wx, s wy, s wz, w).
 * @param[in] s          the factor, any value.
 * @param[in,out] curve  the curve; not null.
 */
KW_API void N_sympkc(double s, Curve *curve);

/**
 * @brief Multiply all four homogeneous components of every control point
 *        by s.
 *
 * A rational curve keeps its shape with every weight times s; a
 * non-rational curve (weight marker kept) is scaled as by N_sympkc.
 * @param[in] s          the factor, any value.
 * @param[in,out] curve  the curve; not null.
 */
KW_API void N_sympk4(double s, Curve *curve);

/**
 * @brief Scale a surface about the origin by s: every control point of the
 *        net becomes (s wx, s wy, s wz, w).
 * @param[in] s            the factor, any value.
 * @param[in,out] surface  the surface; not null.
 */
KW_API void N_sympks(double s, Surface *surface);

/**
 * @brief Multiply a curve function by s (every coefficient).
 * @param[in] s      the factor, any value.
 * @param[in,out] f  the function; not null.
 */
KW_API void N_sympkf(double s, CurveFunction *f);

/**
 * @brief Multiply a surface function by s (every coefficient of the net).
 * @param[in] s      the factor, any value.
 * @param[in,out] f  the function; not null.
 */
KW_API void N_symksf(double s, SurfaceFunction *f);

/**
 * @brief Translate a curve by +T or -T.
 *
 * A rational curve (first weight not the marker) has w T added to or
 * subtracted from the stored coordinates of every control point of weight
 * w, so the curve moves by exactly T; a 2-D curve keeps its z marker and
 * ignores T's z.
 * @param[in,out] curve  the curve; not null.
 * @param[in]  T         the translation vector.
 * @param[in]  op        SumOperation: 1 by +T, 2 by -T.
 * @return 0 on success; 1 with NERR set and nothing changed:
 *   - 13 "N_SYMCPC": op other than 1 or 2.
 */
KW_API short N_symcpc(Curve *curve, Point T, short op);

/**
 * @brief Translate a surface by +T or -T, every control point of the net
 *        as N_symcpc does for a curve.
 * @param[in,out] surface  the surface; not null.
 * @param[in]  T           the translation vector.
 * @param[in]  op          SumOperation: 1 by +T, 2 by -T.
 * @return 0 on success; 1 with NERR set and nothing changed:
 *   - 13 "N_SYMSPC": op other than 1 or 2.
 */
KW_API short N_symspc(Surface *surface, Point T, short op);

/* ==== Products with surface functions ==== */
/* Per direction: the knot vectors are matched (N_symkvm: the shorter range
 * re-ranged in place onto the longer, the first factor's on equal lengths;
 * it stays re-ranged after a failure), every interior breakpoint of both
 * factors is brought to full multiplicity on copies on the routine's own
 * stack, the Bezier patches are multiplied pairwise, and the knots the
 * product's continuity does not need are removed, forced. The result has
 * degrees P = p1 + p2, Q = q1 + q2 and the first factor's breakpoint
 * values; it is prepared at the unreduced size (error 9 for a pre-allocated
 * result that is too small for it, even if the reduced product would fit),
 * reduced in place and compacted on `stack`. Errors under the routine's
 * name: 2, 3, 4 for a factor whose net disagrees with its knots, whose
 * degrees are outside 0..28 or whose knots hold no span; 14 for degree 0 in
 * a direction with more than one row or column; 3 for P or Q above
 * min(DMAX, 28); 4 for an interior knot run longer than its factor's degree
 * (also a degree-0 direction against interior knots), or for copies that
 * are not grids of Bezier patches on the same breakpoints after the
 * refinement (knots within PTOL of the other factor's end); 15 and the
 * callees' errors under their names. */

/**
 * @brief result = f S: coordinates times f, weights raised in degree only.
 *
 * A rational S gives a rational result (its weights raised), a
 * non-rational one a non-rational result, a 2-D one a 2-D result.
 * @param[in,out] f      the surface function; not null; may be re-ranged.
 * @param[in,out] S      the surface; not null; may be re-ranged.
 * @param[out] result    the product; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set (see above, "N_SYMPFS").
 */
KW_API short N_sympfs(SurfaceFunction *f, Surface *S, Surface *result, AllocationStack *stack);

/**
 * @brief result = f g, the product of two surface functions.
 * @param[in,out] f      the first function; not null; may be re-ranged.
 * @param[in,out] g      the second function; may be f (the square W W: every
 *                       knot at multiplicity p + s).
 * @param[out] result    the product; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set (see above, "N_SYMPSF").
 */
KW_API short N_sympsf(SurfaceFunction *f, SurfaceFunction *g, SurfaceFunction *result,
                      AllocationStack *stack);

/* ==== Sums, differences and linear combinations ==== */
/* Non-rational operands take the polynomial road: copies on the routine's
 * own stack are raised to the larger degree, matched (the shorter range
 * re-ranged onto the longer, the first on equal lengths; values within
 * PTOL count as one, missing copies inserted), and their elements added:
 * the result has the larger degree, the first copy's knots and lies on
 * the second operand's range when the lengths are equal. When either curve
 * is rational, N_symscc takes the rational road: (N1 W2 +- N2 W1) / (W1 W2)
 * from exact products, degree p1 + p2, on the first operand's range when
 * the lengths are equal; a non-rational operand is made rational (weights
 * 1) in place for the call and is set back on every exit. Operands are
 * otherwise left as they are. */

/**
 * @brief result = C1 + C2 (op 1) or C1 - C2 (op 2), exactly.
 *
 * Markers: a 2-D operand counts as z = 0; the result is 2-D only when both
 * are.
 * @param[in,out] C1     the first curve; not null; read only (see above).
 * @param[in,out] C2     the second curve; not null; may be C1.
 * @param[in]  op        SumOperation: 1 sum, 2 difference.
 * @param[out] result    the sum; another record than C1 and C2; empty or
 *                       large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_SYMSCC": result is C1 or C2 (nothing changed);
 *   - 1, 3, 4 "N_SYMSCC": an operand whose sizes disagree, whose degree is
 *     outside 0..min(DMAX, 28), or whose knots hold no span;
 *   - 13 "N_SYMSCC": op other than 1 or 2 (polynomial road: after the
 *     result was prepared; rational road: before the join);
 *   - 4 "N_SYMSCC": operands that still differ in size after matching;
 *   - 9 "N_SYMSCC" (polynomial road) or "U_NADCUR" (rational road): a
 *     pre-allocated result too small;
 *   - 3, 4, 14 under a product's name (rational road: p1 + p2 too large,
 *     inconsistent knots);
 *   - 15: out of memory (the allocator's name).
 */
KW_API short N_symscc(Curve *C1, Curve *C2, short op, Curve *result, AllocationStack *stack);

/**
 * @brief result = F1 + F2 (op 1) or F1 - F2 (op 2) of two curve functions.
 *
 * With compatible = 1 and operands of equal degree, coefficient count and
 * knot count, the coefficients are added as they stand and the knots taken
 * from F1; otherwise (also when the flag is 1 but the sizes differ) the
 * polynomial road is taken.
 * @param[in,out] F1     the first function; not null; may be re-ranged
 *                       only in the copy (operands unchanged).
 * @param[in,out] F2     the second function; not null; may be F1.
 * @param[in]  op        SumOperation: 1 sum, 2 difference.
 * @param[in]  compatible  1: the operands already share degree and knots.
 * @param[out] result    the sum; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1, 3, 4 "N_SYMSCF": an operand's shape, as for N_symscc;
 *   - 13 "N_SYMSCF": op other than 1 or 2 (after the result was prepared);
 *   - 4 "N_SYMSCF": operands that still differ in size after matching;
 *   - 9 "N_SYMSCF": a pre-allocated result too small;
 *   - 15: out of memory.
 */
KW_API short N_symscf(CurveFunction *F1, CurveFunction *F2, short op, short compatible,
                      CurveFunction *result, AllocationStack *stack);

/**
 * @brief result = a C1 + b C2 (op 1) or a C1 - b C2 (op 2).
 *
 * Copies of both curves on the routine's own stack are scaled about the
 * origin (N_sympkc: coordinates, not weights) and summed by N_symscc; the
 * caller's curves are never changed.
 * @param[in]  a         factor of the first curve.
 * @param[in]  C1        the first curve; not null.
 * @param[in]  b         factor of the second curve.
 * @param[in]  C2        the second curve; not null.
 * @param[in]  op        SumOperation: 1 or 2.
 * @param[out] result    the combination; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set: the copies' errors
 *   (15 "U_CURCOP" ...), then those of N_symscc under "N_SYMSCC".
 */
KW_API short N_symcmc(double a, Curve *C1, double b, Curve *C2, short op, Curve *result,
                      AllocationStack *stack);

/**
 * @brief result = S1 + S2 (op 1) or S1 - S2 (op 2) of two surfaces, as
 *        N_symscc does for curves, each knot step per direction (u, then v).
 *
 * Polynomial road: degrees max(p1, p2), max(q1, q2), knots from the first
 * copy; rational road: degrees p1 + p2, q1 + q2 from N_sympsf and N_sympfs,
 * a non-rational operand made rational for the call and set back on every
 * exit.
 * @param[in,out] S1     the first surface; not null.
 * @param[in,out] S2     the second surface; not null; may be S1.
 * @param[in]  op        SumOperation: 1 sum, 2 difference.
 * @param[out] result    the sum; another record than S1 and S2; empty or
 *                       large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set: as N_symscc under
 *   "N_SYMSSS" (2 for a net that disagrees with its knots; 9 "U_NADSUR" on
 *   the rational road).
 */
KW_API short N_symsss(Surface *S1, Surface *S2, short op, Surface *result,
                      AllocationStack *stack);

/**
 * @brief result = F1 + F2 (op 1) or F1 - F2 (op 2) of two surface functions.
 *
 * With compatible = 1 and operands of equal degrees, net sizes and knot
 * counts the coefficients are added as they stand (knots from F1);
 * otherwise the polynomial road per direction.
 * @param[in,out] F1     the first function; not null.
 * @param[in,out] F2     the second function; not null; may be F1.
 * @param[in]  op        SumOperation: 1 sum, 2 difference.
 * @param[in]  compatible  1: the operands already share degrees and knots.
 * @param[out] result    the sum; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set: as N_symscf under
 *   "N_SYMSSF" (2 for a net that disagrees with its knots).
 */
KW_API short N_symssf(SurfaceFunction *F1, SurfaceFunction *F2, short op, short compatible,
                      SurfaceFunction *result, AllocationStack *stack);

/**
 * @brief result = a S1 + b S2 (op 1) or a S1 - b S2 (op 2), from scaled
 *        copies (N_sympks) summed by N_symsss; the operands never change.
 * @param[in]  a         factor of the first surface.
 * @param[in]  S1        the first surface; not null.
 * @param[in]  b         factor of the second surface.
 * @param[in]  S2        the second surface; not null.
 * @param[in]  op        SumOperation: 1 or 2.
 * @param[out] result    the combination; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set: the copies' errors, then
 *   those of N_symsss under "N_SYMSSS".
 */
KW_API short N_symcms(double a, Surface *S1, double b, Surface *S2, short op, Surface *result,
                      AllocationStack *stack);

/* ==== Cross-boundary derivative curves ==== */

/**
 * @brief D = the cross-boundary derivative of the homogeneous surface along
 *        one side, from the two control lines next to it.
 *
 * Side 1 (u start): f (P[1][j] - P[0][j]), f = p / (U[p+1] - U[1]); side 2
 * (u end): f (P[n][j] - P[n-1][j]), f = p / (U[n+p] - U[n]); sides 3 and 4
 * the same along columns with q and V. All four stored components are
 * differenced (a rational surface gives the derivative of its homogeneous
 * form, weights f (w1 - w0)); the side direction's knots are copied; a 2-D
 * surface gives a 2-D curve.
 * @param[in]  S         the surface; not null.
 * @param[in]  side      BoundarySide 1..4.
 * @param[out] D         the curve (degree q for sides 1, 2, p for 3, 4);
 *                       empty or large enough; untouched on error 14.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_SYMCBN": side outside 1..4, or a single control line in the
 *     cross direction;
 *   - 2, 3, 4 "N_SYMCBN": a surface whose net disagrees with its knots,
 *     degrees outside 0..28, knots without a span;
 *   - 9 "N_SYMCBN": a pre-allocated D too small; 15: out of memory.
 */
KW_API short N_symcbn(Surface *S, short side, Curve *D, AllocationStack *stack);

/**
 * @brief D = the cross-boundary derivative of the surface itself along one
 *        side, by the quotient rule for a rational surface.
 *
 * The weight of the side's corner control point (P[n][0] for side 2,
 * P[0][m] for side 4, P[0][0] otherwise) decides: the marker hands the
 * call to N_symcbn. Otherwise D = (W N_d - W_d N) / W^2 on the side, a
 * rational curve of degree 2q (sides 1, 2) or 2p (sides 3, 4), with end
 * multiplicity 2q + 1 and q + s at an interior knot of multiplicity s.
 * @param[in]  S         the surface; not null.
 * @param[in]  side      BoundarySide 1..4.
 * @param[out] D         the curve; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_SYMCBR" (rational) or "N_SYMCBN" (non-rational): side outside
 *     1..4, or a single control line in the cross direction;
 *   - 2, 3, 4: the surface's shape, under the same names;
 *   - 3 under a product's name: 2q or 2p above min(DMAX, 28);
 *   - 9 "U_NADCUR" (rational) or "N_SYMCBN": a pre-allocated D too small;
 *   - 15: out of memory.
 */
KW_API short N_symcbr(Surface *S, short side, Curve *D, AllocationStack *stack);

/* ==== Derivatives with respect to a knot ==== */
/* How a spline changes when the value of its knot U[k] moves, every other
 * knot, control point and weight fixed. The first order has the same
 * degree on U with one more copy of U[k] (placed at the end of its run):
 * coefficient i = k-p..k is (P[i-1] - P[i]) / (U[i+p] - U[i]), the others 0
 * (non-rational; a 2-D curve keeps its z marker). k must be interior
 * (p < k <= n, in the chosen direction for surfaces) and name the end of
 * its run given by side (KnotRunEnd 1: first index, 2: last index), and
 * the run's multiplicity s must be below p. Tests in this order, under the
 * routine's name: the shape (1 or 2, 3, 4), rationality (14, where
 * refused), direction (13), index (14), side (14 for the wrong end of the
 * run, 13 for a side other than 1 and 2), multiplicity (21); then 9 for a
 * pre-allocated result too small, 15 for memory. */

/**
 * @brief result = the derivative of a non-rational curve with respect to U[k].
 * @param[in]  curve     the curve; not null; non-rational.
 * @param[in]  k         the knot index, p+1..n.
 * @param[in]  side      KnotRunEnd: 1 k is the first of its run, 2 the last.
 * @param[out] result    n + 2 control points, degree p, m + 2 knots; empty or
 *                       large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above, "N_SYMCKD";
 *   14 for a rational curve).
 */
KW_API short N_symckd(Curve *curve, long k, short side, Curve *result, AllocationStack *stack);

/**
 * @brief result = the derivative of a curve function with respect to U[k].
 * @param[in]  f         the function; not null.
 * @param[in]  k         the knot index, p+1..n.
 * @param[in]  side      KnotRunEnd 1 or 2.
 * @param[out] result    the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above, "N_SYMFKD").
 */
KW_API short N_symfkd(CurveFunction *f, long k, short side, CurveFunction *result,
                      AllocationStack *stack);

/**
 * @brief result = the derivative of a non-rational surface with respect to
 *        knot k of one direction (the other direction copied).
 * @param[in]  surface    the surface; not null; non-rational.
 * @param[in]  k          the knot index in that direction.
 * @param[in]  side       KnotRunEnd 1 or 2.
 * @param[in]  direction  DirectionFlag 1 (u) or 2 (v).
 * @param[out] result     the derivative; empty or large enough.
 * @param[in,out] stack   the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above, "N_SYMSKD").
 */
KW_API short N_symskd(Surface *surface, long k, short side, short direction, Surface *result,
                      AllocationStack *stack);

/**
 * @brief result = the derivative of a surface function with respect to knot
 *        k of one direction.
 * @param[in]  f          the function; not null.
 * @param[in]  k          the knot index in that direction.
 * @param[in]  side       KnotRunEnd 1 or 2.
 * @param[in]  direction  DirectionFlag 1 (u) or 2 (v).
 * @param[out] result     the derivative; empty or large enough.
 * @param[in,out] stack   the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above, "N_SYMSFK").
 */
KW_API short N_symsfk(SurfaceFunction *f, long k, short side, short direction,
                      SurfaceFunction *result, AllocationStack *stack);

/**
 * @brief result = the r-th derivative of a non-rational curve with respect
 *        to U[k].
 *
 * The true derivative: the copies of U[k] added by each order move with it
 * (for side 1 the first r copies of its run, for side 2 the last), and so do
 * the intermediate coefficients. Result: n + r + 1 control points, degree p,
 * U with r more copies of U[k].
 * @param[in]  curve     the curve; not null; non-rational.
 * @param[in]  k         the knot index, p+1..n.
 * @param[in]  side      KnotRunEnd 1 or 2.
 * @param[in]  r         the order, 1..p-1.
 * @param[out] result    the derivative; empty or large enough (prepared
 *                       before the first order; left without values when a
 *                       later test fails).
 * @param[in,out] stack  the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMCKH" for r or k
 *   out of range (tested first); 9 "N_SYMCKH"; then N_symckd's errors
 *   under "N_SYMCKD"; 21 "N_SYMCKD" when s + r - 1 >= p; 15.
 */
KW_API short N_symckh(Curve *curve, long k, short side, long r, Curve *result,
                      AllocationStack *stack);

/**
 * @brief result = the r-th derivative of a curve function with respect to
 *        U[k], as N_symckh for curves.
 * @param[in]  f         the function; not null.
 * @param[in]  k         the knot index, p+1..n.
 * @param[in]  side      KnotRunEnd 1 or 2.
 * @param[in]  r         the order, 1..p-1.
 * @param[out] result    the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: as N_symckh under
 *   "N_SYMFKH" and "N_SYMFKD".
 */
KW_API short N_symfkh(CurveFunction *f, long k, short side, long r, CurveFunction *result,
                      AllocationStack *stack);

/**
 * @brief result = the derivative of a curve of either kind with respect to
 *        U[k]; a rational curve by the quotient rule (W N_k - W_k N) / W^2.
 *
 * Non-rational: N_symckd. Rational: degree 2p, multiplicity p + s + 1 at U[k].
 * @param[in]  curve     the curve; not null.
 * @param[in]  k         the knot index (0..m is tested first on a rational curve).
 * @param[in]  side      KnotRunEnd 1 or 2.
 * @param[out] result    the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: rational: 14 "N_SYMCKD"
 *   for k outside 0..m; 6 "N_TOOCFI" for k not interior or s >= p; 3 under
 *   a product's name; then N_symckd's and N_symfkd's errors; 9 or 14
 *   "U_NADCUR"; 15.
 */
KW_API short N_symckr(Curve *curve, long k, short side, Curve *result, AllocationStack *stack);

/**
 * @brief result = the second derivative of a curve of either kind with
 *        respect to U[k]; a rational curve by the quotient rule over W^3.
 *
 * Non-rational: N_symckh(r = 2). Rational: degree 3p, multiplicity
 * 2p + s + 2 at U[k].
 * @param[in]  curve     the curve; not null.
 * @param[in]  k         the knot index (0..m is tested first on a rational curve).
 * @param[in]  side      KnotRunEnd 1 or 2.
 * @param[out] result    the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: rational: 14 "N_SYMCKH"
 *   for k outside 0..m; 3 under a product's name (3p above min(DMAX, 28));
 *   6 "N_TOOCFI" for k not interior or s >= p - 1; the errors of the
 *   knot derivatives; 9 or 14 "U_NADCUR"; 15.
 */
KW_API short N_symrk2(Curve *curve, long k, short side, Curve *result, AllocationStack *stack);

/**
 * @brief result = the derivative of a surface of either kind with respect to
 *        knot k of one direction; a rational surface by the quotient rule.
 * @param[in]  surface    the surface; not null.
 * @param[in]  k          the knot index (0..m of that direction's knots is
 *                        tested first on a rational surface).
 * @param[in]  side       KnotRunEnd 1 or 2.
 * @param[in]  direction  DirectionFlag 1 or 2.
 * @param[out] result     the derivative; empty or large enough.
 * @param[in,out] stack   the caller's stack; result's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: rational: 14 "N_SYMSKD"
 *   for k outside 0..m; 6 "N_TOOSFI"; 13 "N_SYMSKD" for another direction;
 *   the errors of N_symskd, N_symsfk, the products and the sum; 9 or 14
 *   "U_NADSUR"; non-rational as N_symskd.
 */
KW_API short N_symskr(Surface *surface, long k, short side, short direction, Surface *result,
                      AllocationStack *stack);

/* ==== Derivative curves ==== */
/* Non-rational derivatives come from differencing: order i replaces
 * control point j by f (P[j+1] - P[j]) with f = (p - i + 1) /
 * (U[j+p+1] - U[j+i]); the order-k derivative has degree p - k, control
 * points 0..n-k, the interior knots U[p+1..n] and p - k + 1 copies of U[0]
 * and U[m]; 2-D stays 2-D. Rational curves X = N / W go through the quotient
 * rule on the routine's own stack (products N_sympff, N_sympfc, sums
 * N_symscc); only the result lands on `stack`. Common errors of the
 * differencing, under the routine's name: 8 for a zero span U[j+p+1] =
 * U[j+i] (k = p with a repeated interior knot), 11 when (p - i + 1) / span
 * leaves the normal range; 1, 3, 4 for a curve whose sizes disagree, whose
 * degree is outside 0..28 or whose knots hold no span; 9 for a pre-allocated
 * result too small; 15: out of memory. */

/**
 * @brief D = the k-th derivative of a non-rational curve.
 * @param[in]  X         the curve, non-rational; not null.
 * @param[in]  k         the order, 0..p (0 gives a copy).
 * @param[out] D         the derivative, degree p - k; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMCND" for k
 *   outside 0..p or a rational curve; the common errors under "N_SYMCND".
 */
KW_API short N_symcnd(Curve *X, long k, Curve *D, AllocationStack *stack);

/**
 * @brief The derivatives of orders 0..k of a non-rational curve at once.
 *
 * The pointer array and its k + 1 curves are allocated on `stack`;
 * element i is the derivative of order i, element 0 a copy. On a failure
 * part-way the elements made so far stay on `stack` and *array is not
 * written.
 * @param[in]  X         the curve, non-rational; not null.
 * @param[in]  k         the highest order, 0..p.
 * @param[out] array     receives the array on success; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMCNA" for k
 *   outside 0..p or a rational curve; the common errors under "N_SYMCNA".
 */
KW_API short N_symcna(Curve *X, long k, Curve ***array, AllocationStack *stack);

/**
 * @brief g = the k-th derivative of a curve function.
 * @param[in]  f         the function; not null.
 * @param[in]  k         the order, 0..p (0 gives a copy).
 * @param[out] g         the derivative, degree p - k; empty or large enough.
 * @param[in,out] stack  the caller's stack; g's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMFDR" for k
 *   outside 0..p; the common errors under "N_SYMFDR".
 */
KW_API short N_symfdr(CurveFunction *f, long k, CurveFunction *g, AllocationStack *stack);

/**
 * @brief D = the first derivative of a curve of either kind.
 *
 * Non-rational: N_symcnd(X, 1). Rational: (W N' - W' N) / W^2, degree 2p,
 * end multiplicity 2p + 1, p + s + 1 at an interior knot of multiplicity s;
 * the weights (W^2) are not tested against WMIN, WMAX.
 * @param[in]  X         the curve; not null.
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: non-rational as
 *   N_symcnd; rational: 4 "N_KNTIML" for an interior knot of multiplicity
 *   p; 3 under a product's name for 2p above min(DMAX, 28); 9 or 14
 *   "U_NADCUR"; 1, 3, 4 "N_SYMCRD" for the curve's shape; 15.
 */
KW_API short N_symcrd(Curve *X, Curve *D, AllocationStack *stack);

/**
 * @brief D = the second derivative of a curve of either kind.
 *
 * Non-rational: N_symcnd(X, 2). Rational: (N'' W^2 - 2 W W' N' +
 * (2 W'^2 - W W'') N) / W^3, degree 3p, end multiplicity 3p + 1, 2p + s + 2
 * at an interior knot of multiplicity s.
 * @param[in]  X         the curve; not null.
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: non-rational as
 *   N_symcnd (14 "N_SYMCND" for degree 1); rational: 4 "N_KNTIML" for an
 *   interior knot of multiplicity p - 1 or more, 14 "N_SYMCND" for degree
 *   1 without interior knots, 3 under a product's name for 3p too large,
 *   9 or 14 "U_NADCUR", 1, 3, 4 "N_SYMCR2" for the shape; 15.
 */
KW_API short N_symcr2(Curve *X, Curve *D, AllocationStack *stack);

/**
 * @brief The derivatives of orders 0..k of a curve of either kind at once.
 *
 * Non-rational: N_symcna. Rational: element i = N_symcrd of element i - 1
 * (degree 2^i p), all on `stack`; a failure part-way leaves the elements
 * made on `stack` and *array unwritten.
 * @param[in]  X         the curve; not null.
 * @param[in]  k         the highest order: 0..p (non-rational), 0..p-1
 *                       (rational).
 * @param[out] array     receives the array on success; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMCDA" for k out
 *   of range on a rational curve; N_symcrd's errors (3 once a degree would
 *   pass DMAX); non-rational as N_symcna.
 */
KW_API short N_symcda(Curve *X, long k, Curve ***array, AllocationStack *stack);

/**
 * @brief D = the k-th derivative of a curve of either kind.
 *
 * Non-rational: N_symcnd(X, k). Rational: N_symcrd applied k times on the
 * routine's own stack, the last copied into D (degree 2^k p).
 * @param[in]  X         the curve; not null.
 * @param[in]  k         the order: 0..p (non-rational), 0..p-1 (rational).
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMCDK" for k out
 *   of range on a rational curve; N_symcrd's errors; 9 "U_CURCOP" for a
 *   pre-allocated D too small (rational); non-rational as N_symcnd.
 */
KW_API short N_symcdk(Curve *X, long k, Curve *D, AllocationStack *stack);

/* ==== Partial derivative surfaces ==== */
/* Non-rational: the net is differenced in passes t = 1..max(k, l), the u
 * step of order t before the v step, each reading what the last step
 * wrote; the result has degrees p - k, q - l and the interior knots with
 * p - k + 1 (q - l + 1) copies of each end value. Rational surfaces go
 * through the quotient rule on the routine's own stack (N_sympsf,
 * N_sympfs, N_symsss); a first derivative in either direction doubles both
 * degrees. Common errors of the differencing under the routine's name: 8
 * for a zero span, 11 for a quotient out of range, 2, 3, 4 for the
 * surface's shape, 9 for a result too small; 15: out of memory. */

/**
 * @brief D = the partial derivative of orders k in u and l in v of a
 *        non-rational surface.
 * @param[in]  X         the surface, non-rational; not null.
 * @param[in]  k         the order in u, 0..p.
 * @param[in]  l         the order in v, 0..q (k = l = 0 copies).
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMSND" for an
 *   order out of range or a rational surface; the common errors under
 *   "N_SYMSND" (9 "U_SURCOP" for the copy).
 */
KW_API short N_symsnd(Surface *X, long k, long l, Surface *D, AllocationStack *stack);

/**
 * @brief The table of partial derivatives of orders (i, j), i <= k, j <= l,
 *        of a non-rational surface.
 *
 * A (k + 1) x (l + 1) pointer array and one surface per element on `stack`;
 * element [0][0] is a copy, [i][0] differences [i-1][0] in u and [i][j]
 * differences [i][j-1] in v. A failure part-way leaves the elements made on
 * `stack` and *array unwritten.
 * @param[in]  X         the surface, non-rational; not null.
 * @param[in]  k         the highest order in u, 0..p.
 * @param[in]  l         the highest order in v, 0..q.
 * @param[out] array     receives the array on success; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMSNA" for an
 *   order out of range or a rational surface; N_symsnd's errors.
 */
KW_API short N_symsna(Surface *X, long k, long l, Surface ****array, AllocationStack *stack);

/**
 * @brief g = the partial derivative of orders (k, l) of a surface function.
 * @param[in]  f         the function; not null.
 * @param[in]  k         the order in u, 0..p.
 * @param[in]  l         the order in v, 0..q (k = l = 0 copies).
 * @param[out] g         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; g's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMSFD" for an
 *   order out of range; the common errors under "N_SYMSFD".
 */
KW_API short N_symsfd(SurfaceFunction *f, long k, long l, SurfaceFunction *g,
                      AllocationStack *stack);

/**
 * @brief D = the first partial derivative of a surface of either kind in
 *        direction d.
 *
 * Non-rational: N_symsnd with (1, 0) or (0, 1). Rational: (W N_d - W_d N) /
 * W^2, degrees 2p and 2q.
 * @param[in]  X         the surface; not null.
 * @param[in]  d         DirectionFlag: 1 u, 2 v.
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 13 "N_SYMSRD" for d
 *   other than 1 or 2 (tested first); rational: 4 "N_KNTIML" for an
 *   interior knot of full multiplicity in d, 3 under a product's name, 9 or
 *   14 "U_NADSUR", 2, 3, 4 "N_SYMSRD" for the shape; non-rational as
 *   N_symsnd.
 */
KW_API short N_symsrd(Surface *X, short d, Surface *D, AllocationStack *stack);

/**
 * @brief The table of partial derivatives of orders (i, j), i <= k, j <= l,
 *        of a surface of either kind.
 *
 * Non-rational: N_symsna. Rational: [i][0] = N_symsrd([i-1][0], u), [i][j]
 * = N_symsrd([i][j-1], v), element [i][j] of degrees 2^(i+j) p and
 * 2^(i+j) q, until a degree would pass DMAX (the product's error 3).
 * @param[in]  X         the surface; not null.
 * @param[in]  k         the highest order in u, k >= 0.
 * @param[in]  l         the highest order in v, l >= 0.
 * @param[out] array     receives the array on success; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMSDA" for a
 *   negative order on a rational surface; N_symsrd's errors; non-rational
 *   as N_symsna.
 */
KW_API short N_symsda(Surface *X, long k, long l, Surface ****array, AllocationStack *stack);

/**
 * @brief D = the partial derivative of orders (k, l) of a surface of either
 *        kind.
 *
 * Non-rational: N_symsnd. Rational: N_symsrd applied in passes (u before v)
 * on the routine's own stack, degrees 2^(k+l) p and 2^(k+l) q.
 * @param[in]  X         the surface; not null.
 * @param[in]  k         the order in u: 0..p (non-rational), 0..p-1
 *                       (rational).
 * @param[in]  l         the order in v: 0..q, or 0..q-1 (rational).
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: 14 "N_SYMSDK" for an
 *   order out of range on a rational surface; N_symsrd's errors; 9
 *   "U_SURCOP" for a D too small (rational); non-rational as N_symsnd.
 */
KW_API short N_symsdk(Surface *X, long k, long l, Surface *D, AllocationStack *stack);

/* ==== Second partial derivative surfaces ==== */
/* Non-rational: N_symsnd with (2, 0), (1, 1) or (0, 2). Rational: the
 * second-order quotient rule with numerator over W^3, degrees 3p and 3q.
 * Errors: 14 "N_SYMSND" for a degree below 2 (below 1 for S_uv) in a
 * differenced direction; 4 "N_KNTIML" for a rational surface with an
 * interior knot of multiplicity p - 1 or more in a twice-differentiated
 * direction (p for S_uv); 8, 11 from the differencing; 3 under a product's
 * name for 3p or 3q above min(DMAX, 28); 9, 14 "U_NADSUR" (rational) or
 * "N_SYMSND"; 2, 3, 4 for the shape under "N_SYMSUU", "N_SYMSUV",
 * "N_SYMSVV" (rational); 15. D is written only by the last step. */

/**
 * @brief D = S_uu, the second partial derivative in u.
 * @param[in]  X         the surface; not null.
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above).
 */
KW_API short N_symsuu(Surface *X, Surface *D, AllocationStack *stack);

/**
 * @brief D = S_uv, the mixed second partial derivative.
 * @param[in]  X         the surface; not null.
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above).
 */
KW_API short N_symsuv(Surface *X, Surface *D, AllocationStack *stack);

/**
 * @brief D = S_vv, the second partial derivative in v.
 * @param[in]  X         the surface; not null.
 * @param[out] D         the derivative; empty or large enough.
 * @param[in,out] stack  the caller's stack; D's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (see above).
 */
KW_API short N_symsvv(Surface *X, Surface *D, AllocationStack *stack);

/* ==== Dot and cross products of surfaces, the normal surface ==== */

/**
 * @brief The dot product S1 . S2 as a numerator surface function over a
 *        denominator surface function, on the surface product scheme.
 *
 * The numerator holds the dot products of the stored (homogeneous)
 * coordinates, the z term only when both control points are 3-D; for a
 * rational pair (the first control point of S1 or S2 carries a weight) the
 * denominator holds the weight products (the one weight present when only
 * one is rational), with the numerator's degrees and knots; for a
 * non-rational pair the numerator is the product and the denominator
 * record is not touched.
 * @param[in,out] S1     the first surface; not null; may be re-ranged.
 * @param[in,out] S2     the second surface; not null; may be S1.
 * @param[out] numerator    degrees p1 + p2, q1 + q2; empty or large enough
 *                          for the unreduced product.
 * @param[out] denominator  the same for a rational pair; otherwise untouched
 *                          (may then be null).
 * @param[in,out] stack  the caller's stack; the results' arrays are
 *                       allocated on it.
 * @return 0 on success; 1 on failure with NERR set: the errors of the
 *   surface products under "N_SYMPSD".
 */
KW_API short N_sympsd(Surface *S1, Surface *S2, SurfaceFunction *numerator,
                      SurfaceFunction *denominator, AllocationStack *stack);

/**
 * @brief result = S1 x S2, the cross product of two surfaces.
 *
 * Always 3-D (a 2-D z read as 0); weights the weight products (a missing
 * one counted as 1), the weight marker when both are non-rational.
 * S2 x S1 is the negative on equal ranges and breakpoints.
 * @param[in,out] S1     the first surface; not null; may be re-ranged.
 * @param[in,out] S2     the second surface; not null; may be S1.
 * @param[out] result    the product; empty or large enough for the
 *                       unreduced product.
 * @param[in,out] stack  the caller's stack; result's arrays are allocated
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set: the errors of the
 *   surface products under "N_SYMPCS".
 */
KW_API short N_sympcs(Surface *S1, Surface *S2, Surface *result, AllocationStack *stack);

/**
 * @brief normal = Su x Sv, the (not normalised) normal surface.
 *
 * Degrees (2p - 1, 2q - 1) for a non-rational surface, (4p, 4q) for a
 * rational one. Limits for hosts: a non-rational direction of degree 1 with
 * interior knots is refused (its derivative has degree 0 and several lines:
 * 14 "N_SYMPCS"); 2p - 1 (non-rational) or 4p (rational) above
 * min(DMAX, 28) gives 3 "N_SYMPCS", the same for q. S is only read.
 * @param[in]  S         the surface; not null.
 * @param[out] normal    the normal surface; empty or large enough.
 * @param[in,out] stack  the caller's stack; normal's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set by N_symsrd or N_sympcs.
 */
KW_API short N_symnor(Surface *S, Surface *normal, AllocationStack *stack);

/* ==== Deviation and derivative bounds ==== */
/* Each forms an exact spline on its own stack, splits it into Bezier pieces
 * (curves by span, surfaces u span outer, v span inner) and writes the
 * largest distance of a Euclidean control point from the origin over the
 * pieces: an upper bound of the spline's size over the domain. Ties keep
 * the earliest piece. Nothing is allocated on a caller's stack; the inputs
 * are only read. On a failure the status is 1 with NERR set by the routine
 * named; bound and vector keep what they held (unchanged for argument
 * errors; 0 and ZERO or a partial maximum in the derivative bounds). */

/**
 * @brief *bound = the bound of A - B (N_symscc, difference).
 * @param[in]  A         the first curve; not null.
 * @param[in]  B         the second curve; not null.
 * @param[out] bound     the bound, >= 0; written only on success; not null.
 * @return 0 on success; 1 with NERR set by the difference or decomposition.
 */
KW_API short N_symbcd(Curve *A, Curve *B, double *bound);

/**
 * @brief *bound = the bound of A - B for surfaces (N_symsss, difference).
 * @param[in]  A         the first surface; not null.
 * @param[in]  B         the second surface; not null.
 * @param[out] bound     the bound, >= 0; written only on success; not null.
 * @return 0 on success; 1 with NERR set by the difference or decomposition.
 */
KW_API short N_symbsd(Surface *A, Surface *B, double *bound);

/**
 * @brief *bound = the bound of X minus X with knot U[r] moved by delta.
 * @param[in]  X         the curve; not null.
 * @param[in]  r         the knot index, p < r < n + 1.
 * @param[in]  delta     the move; U[r] + delta must stay strictly inside its
 *                       neighbour on that side (delta <= 0: U[r-1]).
 * @param[out] bound     the bound; not null.
 * @return 0 on success; 1 with NERR set: 14 "N_SYMBKD" for r or delta out
 *   of range; then N_symbcd's errors.
 */
KW_API short N_symbkd(Curve *X, long r, double delta, double *bound);

/**
 * @brief *bound = the bound of S minus S with U[ru] moved by du (dir 1 or
 *        3) and V[rv] by dv (dir 2 or 3); any other dir moves nothing and
 *        gives 0.
 * @param[in]  S         the surface; not null.
 * @param[in]  ru        the u knot index (tested as N_symbkd for dir 1, 3).
 * @param[in]  rv        the v knot index (tested for dir 2, 3).
 * @param[in]  du        the u move.
 * @param[in]  dv        the v move.
 * @param[in]  dir       DirectionFlag 1, 2 or 3.
 * @param[out] bound     the bound; not null.
 * @return 0 on success; 1 with NERR set: 14 "N_SYMBSK" for an index or move
 *   out of range; then N_symbsd's errors.
 */
KW_API short N_symbsk(Surface *S, long ru, long rv, double du, double dv, short dir,
                      double *bound);

/**
 * @brief *bound = the largest first-derivative control point over the
 *        pieces (N_symcrd of each), *vector = that point.
 * @param[in]  X         the curve; not null.
 * @param[out] vector    the extremal derivative vector (ZERO when none);
 *                       not null.
 * @param[out] bound     the bound; not null.
 * @return 0 on success; 1 with NERR set by N_symcrd or the decomposition (3
 *   when 2p passes DMAX for a rational curve).
 */
KW_API short N_symbcp(Curve *X, Point *vector, double *bound);

/**
 * @brief *bound = the largest second-derivative control point over the
 *        pieces (N_symcr2 of each), *vector = that point.
 *
 * A line whose weights do not change (non-rational, or all weights equal)
 * gets 0 and ZERO at once; a rational line with changing weights takes the
 * general road, which refuses degree 1 (14 "N_SYMCND") instead of a false 0.
 * @param[in]  X         the curve; not null.
 * @param[out] vector    the extremal vector; not null.
 * @param[out] bound     the bound; not null.
 * @return 0 on success; 1 with NERR set by N_symcr2 or the decomposition.
 */
KW_API short N_symcpp(Curve *X, Point *vector, double *bound);

/**
 * @brief *bound = the largest first partial derivative control point (dir 1
 *        u, 2 v) over the patches (N_symsrd of each), *vector = that point.
 * @param[in]  S         the surface; not null.
 * @param[in]  dir       DirectionFlag 1 or 2.
 * @param[out] vector    the extremal vector; not null.
 * @param[out] bound     the bound; not null.
 * @return 0 on success; 1 with NERR set: 13 "N_SYMSRD" for another dir (at
 *   the first patch); N_symsrd's errors.
 */
KW_API short N_symbsf(Surface *S, short dir, Point *vector, double *bound);

/**
 * @brief *bound = the largest second partial derivative control point over
 *        the patches: selector 1 S_uu, 2 S_vv, 3 S_uv; *vector = that point.
 *
 * S_uu of a surface of degree 1 in u is 0 at once when the surface is
 * non-rational or every column's weights are equal along u (S_vv likewise
 * along v); otherwise the general road, which refuses degree 1 (14
 * "N_SYMSND").
 * @param[in]  S         the surface; not null.
 * @param[in]  selector  1, 2 or 3.
 * @param[out] vector    the extremal vector; not null.
 * @param[out] bound     the bound; not null.
 * @return 0 on success; 1 with NERR set: 14 "N_SYMBSS" for another selector
 *   (bound and vector untouched); the derivatives' errors.
 */
KW_API short N_symbss(Surface *S, short selector, Point *vector, double *bound);

KW_END_DECLS

#endif /* KNOTWORK_SYMBOLIC_H */
