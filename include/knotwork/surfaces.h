/**
 * @file surfaces.h
 * @brief Skinning, sweeping, boundary and network surfaces.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_SURFACES_H
#define KNOTWORK_SURFACES_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Coons surfaces ==== */

/**
 * @brief Bilinearly blended Coons surface of four boundary curves.
 *
 * The sum of the ruled surfaces between opposite boundaries less the bilinear patch on the
 * four corners, each corner the average of the two curve ends that meet there. When any curve
 * is rational, the others get weight 1 and all four are reparametrised to one common end
 * weight (the mean of the eight end weights). Degrees follow the boundaries; 2-D curves give
 * z = 0. The surface runs over the range of uPair[0] in u and of vPair[0] in v.
 * @param[in,out] uPair  the boundaries along u: [0] at the low end of v, [1] at its high end;
 *                       changed in place (made compatible, possibly made rational and
 *                       reparametrised, rescaled to [0, 1] when their ranges differ); not null.
 * @param[in,out] vPair  the boundaries along v: [0] at the low end of u, [1] at its high end;
 *                       changed in place as uPair; not null.
 * @param[out] out       the surface; an empty record (U_inisur) or one large enough.
 * @param[in,out] curveStack  the stack that owns the four curves' arrays; receives their
 *                       replacement arrays; not null.
 * @param[in,out] outStack  the stack on which an empty out is allocated; may be curveStack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_ASCBLC": a pre-allocated out too small;
 *   - the errors of N_curevn, N_gprcew, N_cmsrls, N_cmsbil and N_toosco, passed on unchanged
 *     (15 from the allocators).
 */
KW_API short N_ascblc(OppositeCurvePair uPair, OppositeCurvePair vPair, Surface *out,
                      AllocationStack *curveStack, AllocationStack *outStack);

/**
 * @brief Bicubically blended Coons surface of four boundaries and four cross-boundary
 *        derivative curves.
 *
 * The sum of the cubic Hermite lofts in u and in v less the bicubic corner patch, whose
 * inner points carry the averaged corner twists. The surface runs over [a, b] (the range of
 * C3) by [c, d] (the range of C1), is non-rational and of degree at least 3 both ways.
 * @param[in,out] C1     the boundary at u = a, along v over [c, d]; non-rational; made
 *                       compatible with C2, D1, D2 in place; not null.
 * @param[in,out] D1     the derivative across C1 per unit of u, over [c, d]; not null.
 * @param[in,out] C2     the boundary at u = b, over [c, d]; not null.
 * @param[in,out] D2     the derivative across C2 per unit of u, over [c, d]; not null.
 * @param[in,out] C3     the boundary at v = c, along u over [a, b]; made compatible with C4,
 *                       D3, D4 in place; not null.
 * @param[in,out] D3     the derivative across C3 per unit of v, over [a, b]; not null.
 * @param[in,out] C4     the boundary at v = d, over [a, b]; not null.
 * @param[in,out] D4     the derivative across C4 per unit of v, over [a, b]; not null.
 * @param[in]  check     1 compares, within 10000 MTOL, the derivative curves' corner values
 *                       with the boundary tangents and the two twists at each corner (corner
 *                       positions are not compared); any other value skips the tests.
 * @param[out] out       the surface; an empty record (U_inisur) or one large enough.
 * @param[in,out] curveStack  the stack that owns the eight curves; receives their
 *                       replacement arrays and the two family pointer arrays; not null.
 * @param[in,out] outStack  the stack on which an empty out is allocated; may be curveStack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCBBC": a rational curve, ranges within a family that differ at all (both
 *     refused before anything changes), or a failed corner test;
 *   - 9 "N_ASCBBC": a pre-allocated out too small;
 *   - the errors of N_toocco, N_curevn, N_curder and N_toosco, passed on unchanged (15 from
 *     the allocators).
 */
KW_API short N_ascbbc(Curve *C1, Curve *D1, Curve *C2, Curve *D2, Curve *C3, Curve *D3,
                      Curve *C4, Curve *D4, short check, Surface *out,
                      AllocationStack *curveStack, AllocationStack *outStack);

/**
 * @brief Cross-boundary derivative curves fitted by least squares to points inside four
 *        boundaries.
 *
 * Finds the four derivative curves for which the bicubically blended Coons surface of the
 * boundaries comes closest to the points, with the two derivative curves at each corner held
 * to one twist. The end control points come from the boundary tangents at the corners; the
 * inner ones solve the normal equations bordered by the four twist constraints, by singular
 * values. Without given knots, each inner knot is the averaged knot of the parameters
 * (N_fitkna), moved to the nearest boundary knot inside a window around it (A1's or B1's at
 * an equal distance).
 * @param[in]  uPair     A0 at v = c and A1 at v = d, non-rational, both over [a, b]; not
 *                       null; not changed.
 * @param[in]  vPair     B0 at u = a and B1 at u = b, non-rational, both over [c, d]; not
 *                       null; not changed.
 * @param[in]  Q         the points Q[0..n]; not null.
 * @param[in]  n         the highest point index, n >= 0.
 * @param[in]  u         the u parameters u[0..n], in [a, b]; not null.
 * @param[in]  v         the v parameters v[0..n], in [c, d]; not null.
 * @param[in]  p         the degree of DA0 and DA1, 2..DMAX.
 * @param[in]  q         the degree of DB0 and DB1, 2..DMAX.
 * @param[in]  nA        the highest control-point index of DA0 and DA1, nA >= max(2, p).
 * @param[in]  nB        the highest control-point index of DB0 and DB1, nB >= max(2, q).
 * @param[in]  uKnots    nA + p + 2 knots of DA0 and DA1 (non-decreasing, from a to b, the last
 *                       two equal), or null to place them from the parameters.
 * @param[in]  vKnots    nB + q + 2 knots of DB0 and DB1 likewise, or null.
 * @param[out] uDerivs   receive DA0 (the v derivative along A0) and DA1 (along A1); their
 *                       previous storage is neither used nor released; not null.
 * @param[out] vDerivs   receive DB0 (the u derivative along B0) and DB1 (along B1); as
 *                       uDerivs; not null.
 * @param[in,out] stack  the caller's stack; receives the four curves' storage, in the order
 *                       DA0, DB0, DA1, DB1, which stays there after a later failure; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCCD3": a rational boundary, p < 2 or q < 2, ranges of a pair that differ,
 *     nA < max(2, p) or nB < max(2, q) (all before anything is allocated), or given knots
 *     whose last two differ, whose ends are not the pair's range, or that decrease;
 *   - 14 "N_FITKNA": fewer distinct parameters (with the range ends) than control points;
 *   - 6: a parameter outside its boundary's or knot vector's range (the evaluator's name);
 *   - 11, 12, 14: the errors of M_svdcpf and M_svdsbf;
 *   - 15: out of memory (reported by the allocator).
 */
KW_API short N_asccd3(OppositeCurvePair uPair, OppositeCurvePair vPair, Point *Q, long n,
                      double *u, double *v, short p, short q, long nA, long nB, double *uKnots,
                      double *vKnots, OppositeCurvePair uDerivs, OppositeCurvePair vDerivs,
                      AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_SURFACES_H */
