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

/* ==== Skinning: interpolating and least-squares skins ==== */
/* A skin passes through sections S_0..S_n (n + 1 Curves). The sections are
 * made compatible in place when compatible is 1 (N_toocco on compatStack);
 * any other value trusts the caller, but every section must still have
 * section 0's control-point and knot highest indices, degree, and rational
 * and 3-D kinds. The first and last sections are always made compatible
 * with each other on compatStack (the closure test); the family is closed
 * when they then coincide within MTOL and close is 1. Every line of j-th
 * section control points is fitted in homogeneous coordinates across the
 * sections; direction 1 puts the skin in u (net rows across the sections,
 * degrees (q, p), v knots the sections' own), direction 2 in v (the
 * transposed net, degrees (p, q), u knots the sections' own). A closed
 * family is first fitted in a cyclically shifted order and its derivative
 * at the seam is held at both ends, so the skin meets itself with equal
 * first derivatives across the seam. The result follows the output
 * protocol on outStack; scratch lives on the routine's own stack. */

/**
 * @brief Interpolating skin through section curves, with its own parameters and knots.
 *
 * Skin parameters by chord length over the section grid (N_fitspa), knots
 * by N_fitkni (open) or N_fitknd (closed, two more control points across),
 * every line interpolated by N_fitciu, or by N_fitcdu with the seam
 * derivative at both ends when closed.
 * @param[in,out] sections     n + 1 section curves; changed in place (see above); not null.
 * @param[in]     n            highest section index, n >= 1.
 * @param[in]     compatible   1 makes the sections compatible first; else they must be.
 * @param[in]     close        1 allows a closed skin; any other value never closes.
 * @param[in]     q            skin degree across the sections.
 * @param[in]     direction    DirectionFlag: 1 skin in u, 2 skin in v.
 * @param[out]    out          the skin, (N+1) x (m+1) for direction 1 with N = n, or n + 2
 *                             when closed; empty or large enough; not null.
 * @param[in,out] compatStack  the stack that owns the sections' arrays; not null.
 * @param[in,out] outStack     the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCGSK": n < 1, or a section whose sizes or kinds differ from section 0's;
 *   - 3 "N_ASCGSK": q < 1 (before anything is changed);
 *   - 13 "N_ASCGSK": direction other than 1 or 2 (after the closure test);
 *   - 9 "N_ASCGSK": pre-allocated out too small;
 *   - 5 "N_ASCGSK": a result weight outside [WMIN, WMAX] (out filled all the same);
 *   - the errors of N_toocco, U_arecuc, N_fitspa, N_fitciu, N_fitcdu (14 when q > n open,
 *     q < 2 closed), N_currdr, passed on unchanged; 15 out of memory.
 */
KW_API short N_ascgsk(Curve **sections, long n, short compatible, short close, short q,
                      short direction, Surface *out, AllocationStack *compatStack,
                      AllocationStack *outStack);

/**
 * @brief Interpolating skin through section curves at the caller's parameters and knots.
 *
 * As N_ascgsk with the caller's t and K; for a closed family only the
 * shifted family's parameters and knots are computed. K is copied into the
 * result's knots across the sections.
 * @param[in,out] sections     n + 1 section curves; changed in place; not null.
 * @param[in]     n            highest section index, n >= 1.
 * @param[in]     compatible   1 makes the sections compatible first; else they must be.
 * @param[in]     close        1 allows a closed skin; any other value never closes.
 * @param[in]     q            skin degree across the sections.
 * @param[in]     direction    DirectionFlag: 1 skin in u, 2 skin in v.
 * @param[in]     t            n + 1 skin parameters inside K's range; not null.
 * @param[in]     K            skin knots of degree q, highest index n + q + 1 (n + q + 3 when
 *                             the family is closed); not null.
 * @param[out]    out          the skin; empty or large enough; not null.
 * @param[in,out] compatStack  the stack that owns the sections' arrays; not null.
 * @param[in,out] outStack     the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCGSU": n < 1, a section whose sizes or kinds differ from section 0's, or K of
 *     the wrong highest index (out untouched);
 *   - 3 "N_ASCGSU": q < 1 (before anything is changed);
 *   - 13 "N_ASCGSU": direction other than 1 or 2;
 *   - 9 "N_ASCGSU": pre-allocated out too small;
 *   - 5 "N_ASCGSU": a result weight outside [WMIN, WMAX] (out filled all the same);
 *   - the errors of N_toocco, U_arecuc, N_fitspa, N_fitciu, N_fitcdu, N_currdr (6 for a
 *     parameter outside K), passed on unchanged; 15 out of memory.
 */
KW_API short N_ascgsu(Curve **sections, long n, short compatible, short close, short q,
                      short direction, double *t, KnotVector *K, Surface *out,
                      AllocationStack *compatStack, AllocationStack *outStack);

/**
 * @brief Compare two knot vectors and list the interior knots each lacks against the other.
 *
 * Knots closer than PTOL times A's range match; a run is a sequence of
 * exactly equal interior knots, and the shorter of two matching runs gets
 * the difference. The lists come out increasing; values are copied, never
 * averaged. Nothing is allocated and neither vector is changed.
 * @param[in]  A      first knot vector, degree p, clamped; not null.
 * @param[in]  B      second knot vector, degree p, same range within PTOL; not null.
 * @param[in]  p      the common degree, >= 0.
 * @param[out] listA  receives B's knots missing from A; room for mB - 2p - 1; not null.
 * @param[out] lastA  highest index written to listA, -1 when none; not null.
 * @param[out] listB  receives A's knots missing from B; room for mA - 2p - 1; not null.
 * @param[out] lastB  highest index written to listB, -1 when none; not null.
 * @return 0 on success; 1 on failure with NERR set (lists untouched):
 *   - 14 "N_ASCKIM": first or last knots differing by more than PTOL, or A's range not
 *     above 0.
 */
KW_API short N_asckim(KnotVector *A, KnotVector *B, short p, double *listA, long *lastA,
                      double *listB, long *lastB);

/**
 * @brief Least-squares skin through section curves, with its own parameters and knots.
 *
 * As N_ascgsk with M + 1 control points across the sections (M does not
 * grow when closed): knots by N_fitkna, every line fitted by N_fitcau with
 * its end points held; a closed family holds the end points and the seam
 * derivative exactly (N_fitcwu) and fits the inner sections with weight 1.
 * @param[in,out] sections     n + 1 section curves; changed in place; not null.
 * @param[in]     n            highest section index, n >= 1.
 * @param[in]     compatible   1 makes the sections compatible first; else they must be.
 * @param[in]     close        1 allows a closed skin; any other value never closes.
 * @param[in]     M            highest control-point index across, 2 <= M <= n (closed:
 *                             n >= M + 5).
 * @param[in]     q            skin degree across the sections, q <= M.
 * @param[in]     direction    DirectionFlag: 1 skin in u, 2 skin in v.
 * @param[out]    out          the skin, (M+1) x (m+1) for direction 1; empty or large enough;
 *                             not null.
 * @param[in,out] compatStack  the stack that owns the sections' arrays; not null.
 * @param[in,out] outStack     the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCASK": n < 1, M < 0, or a section whose sizes or kinds differ from section 0's;
 *   - 3 "N_ASCASK": q < 1 (before anything is changed);
 *   - 13 "N_ASCASK": direction other than 1 or 2;
 *   - 9 "N_ASCASK": pre-allocated out too small;
 *   - 5 "N_ASCASK": a result weight outside [WMIN, WMAX] (out filled all the same);
 *   - the errors of N_toocco, U_arecuc, N_fitspa, N_fitkna (14 when n < M), N_fitcau,
 *     N_fitcwu, N_currdr, passed on unchanged; 15 out of memory.
 */
KW_API short N_ascask(Curve **sections, long n, short compatible, short close, long M, short q,
                      short direction, Surface *out, AllocationStack *compatStack,
                      AllocationStack *outStack);

/**
 * @brief Least-squares skin through section curves at the caller's parameters and knots.
 *
 * As N_ascask with the caller's t and K (copied into the result's knots
 * across); for a closed family the shifted family's parameters and
 * knots are computed.
 * @param[in,out] sections     n + 1 section curves; changed in place; not null.
 * @param[in]     n            highest section index, n >= 1.
 * @param[in]     compatible   1 makes the sections compatible first; else they must be.
 * @param[in]     close        1 allows a closed skin; any other value never closes.
 * @param[in]     M            highest control-point index across, 2 <= M <= n.
 * @param[in]     q            skin degree across the sections, q <= M.
 * @param[in]     direction    DirectionFlag: 1 skin in u, 2 skin in v.
 * @param[in]     t            n + 1 skin parameters inside K's range; not null.
 * @param[in]     K            skin knots of degree q, highest index M + q + 1; not null.
 * @param[out]    out          the skin; empty or large enough; not null.
 * @param[in,out] compatStack  the stack that owns the sections' arrays; not null.
 * @param[in,out] outStack     the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCASU": n < 1, M < 0, a section whose sizes or kinds differ from section 0's, or
 *     K of the wrong highest index (out untouched);
 *   - 3 "N_ASCASU": q < 1 (before anything is changed);
 *   - 13 "N_ASCASU": direction other than 1 or 2;
 *   - 9 "N_ASCASU": pre-allocated out too small;
 *   - 5 "N_ASCASU": a result weight outside [WMIN, WMAX] (out filled all the same);
 *   - the errors of N_toocco, U_arecuc, N_fitspa, N_fitkna, N_fitcau, N_fitcwu, N_currdr,
 *     passed on unchanged; 15 out of memory.
 */
KW_API short N_ascasu(Curve **sections, long n, short compatible, short close, long M, short q,
                      short direction, double *t, KnotVector *K, Surface *out,
                      AllocationStack *compatStack, AllocationStack *outStack);

/* ==== Skinning: swung and translational surfaces ==== */
/* Exact surfaces from two curves of any degree, rational or not, 2-D or
 * 3-D (a missing z reads as 0): rows (u, degree, knots) from one curve,
 * columns (v) from the other. Control point (i, j) is plain when both
 * curves' points are plain, else weighted by the product of the weights
 * present. The result follows the output protocol on stack. */

/**
 * @brief Swung surface: a profile in the x-z plane swung about the z axis along a trajectory.
 *
 * Control point (i, j) is (alpha P_i.x T_j.x, alpha P_i.x T_j.y, P_i.z):
 * the profile's y and the trajectory's z are not used. A unit circle about
 * the origin as the trajectory and alpha = 1 give the surface of
 * revolution of the profile.
 * @param[in]  profile     the profile, rows of the result; not null.
 * @param[in]  trajectory  the trajectory in the x-y plane, columns of the result; not null.
 * @param[in]  alpha       scale of the trajectory.
 * @param[out] out         the surface; empty or large enough; not null.
 * @param[in,out] stack    the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_ASCSWU": pre-allocated out too small;
 *   - 15: out of memory (the allocator's name).
 */
KW_API short N_ascswu(Curve *profile, Curve *trajectory, double alpha, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Translational surface: S(u, v) = B(u) + A(v) for non-rational curves.
 *
 * Control point (i, j) is B_i + A_j; the rows follow the second curve,
 * the columns the first.
 * @param[in]  first   the curve A, columns of the result; not null.
 * @param[in]  second  the curve B, rows of the result; not null.
 * @param[out] out     the surface; empty or large enough; not null.
 * @param[in,out] stack  the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_ASCTSW": pre-allocated out too small;
 *   - 15: out of memory (the allocator's name).
 */
KW_API short N_asctsw(Curve *first, Curve *second, Surface *out, AllocationStack *stack);

/* ==== Skinning: orientation frames along a trajectory ==== */

/**
 * @brief Carry an up vector along a trajectory: one unit vector per parameter, normal to the
 *        tangent there.
 *
 * V[0] is V0 normalised (not projected). For i = 1..n, V[i] is V[i-1]
 * projected onto the plane normal to the unit tangent at u[i] (right-hand
 * limit) and normalised. When the trajectory is closed (end control points
 * within MTOL) and |V[n] - V[0]| > MTOL, V[n] is set to V[0] and, for
 * i = n down to 2, V[i-1] becomes the normalised mean of its forward value
 * and V[i] projected onto the normal plane at u[i-1]. Sets no error under
 * its own name.
 * @param[in]  trajectory  the trajectory, any degree and kind; not null.
 * @param[in]  u           parameters u[0..n] in the knot range (u[0] is not read); not null.
 * @param[in]  n           highest parameter index, n >= 0.
 * @param[out] V           receives the n + 1 unit vectors; entries written before a failure
 *                         stay; not null.
 * @param[in]  V0          the start vector, not of zero length.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNIP": a zero V0, a projection that vanishes (the tangent along the previous
 *     vector), or a backward mean that vanishes;
 *   - 15 "S_GETP1D": out of memory;
 *   - the errors of N_curtan (6 "N_CURDER" outside the knot range, 17 "G_VECNOR" for a
 *     vanishing derivative), passed on unchanged.
 */
KW_API short N_asccbv(Curve *trajectory, double *u, long n, Point *V, Point V0);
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

/* ==== Coons variants and the fitted correction surface ==== */

/**
 * @brief Bicubically blended Coons surface with a given correction surface.
 *
 * As N_ascbbc, with a copy of the caller's correction surface subtracted in place of the
 * bicubic corner patch: out = Lu + Lv - T; no corner tests, no twists. A correction surface
 * on another range than [a, b] x [c, d] makes that direction of the result run over [0, 1].
 * @param[in,out] uPair  (C3, C4): the boundaries at v = c and v = d, along u over [a, b];
 *                       non-rational; made compatible with uDerivativePair in place; not null.
 * @param[in,out] uDerivativePair  (D3, D4): the derivatives across them per unit of v, over
 *                       exactly [a, b]; non-rational; not null.
 * @param[in,out] vPair  (C1, C2): the boundaries at u = a and u = b, along v over [c, d];
 *                       non-rational; made compatible with vDerivativePair in place; not null.
 * @param[in,out] vDerivativePair  (D1, D2): the derivatives across them per unit of u, over
 *                       exactly [c, d]; non-rational; not null.
 * @param[in]  correction  the surface subtracted; not changed (a copy is used); not null.
 * @param[out] out       the surface; an empty record (U_inisur) or one large enough.
 * @param[in,out] curveStack  owns the eight curves; receives their replacement arrays and
 *                       the two family pointer arrays; not null.
 * @param[in,out] outStack  the stack on which an empty out is allocated; may be curveStack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCBC3": a rational curve, or ranges that differ within a family (before anything
 *     changes);
 *   - 9 "N_ASCBC3": a pre-allocated out too small;
 *   - the errors of N_toocco, U_surcop and N_toosco, passed on unchanged (15 from the
 *     allocators).
 */
KW_API short N_ascbc3(OppositeCurvePair uPair, OppositeCurvePair uDerivativePair,
                      OppositeCurvePair vPair, OppositeCurvePair vDerivativePair,
                      Surface *correction, Surface *out, AllocationStack *curveStack,
                      AllocationStack *outStack);

/**
 * @brief Bicubically blended Coons surface of four boundaries and given corner twists.
 *
 * The four cross-boundary derivative curves are made as cubic Hermite curves: D1 (at u = a)
 * from C3'(a), C3'(a) + (dv/3) K00, C4'(a) - (dv/3) K01, C4'(a) over [c, d], D2 likewise at b
 * with K10, K11, D3 and D4 along u from C1', C2' at c and d with the factor du/3. The given
 * twists fill the inner points of the corner patch.
 * @param[in,out] uPair  (C3, C4) over [a, b]; non-rational; always made compatible with D3,
 *                       D4 in place (so at least of degree 3); not null.
 * @param[in,out] vPair  (C1, C2) over [c, d]; non-rational; always made compatible with D1,
 *                       D2 in place; not null.
 * @param[in]  twists    [i][j] the twist at u = a (i = 0) or b (1) and v = c (j = 0) or d (1);
 *                       read only; not null.
 * @param[out] out       the surface; an empty record (U_inisur) or one large enough.
 * @param[in,out] curveStack  owns the four curves; receives their replacement arrays, the
 *                       four derivative curves and the two family pointer arrays; not null.
 * @param[in,out] outStack  the stack on which an empty out is allocated; may be curveStack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCBCC": a rational curve, or ranges that differ within a pair (before anything
 *     changes);
 *   - 9 "N_ASCBCC": a pre-allocated out too small;
 *   - the errors of N_curder, N_toocco and N_toosco, passed on unchanged (15 from the
 *     allocators).
 */
KW_API short N_ascbcc(OppositeCurvePair uPair, OppositeCurvePair vPair, CornerTwists twists,
                      Surface *out, AllocationStack *curveStack, AllocationStack *outStack);

/**
 * @brief Corner twists for which the surface of N_ascbcc passes through four points.
 *
 * Each point gives one row of the twist-dependent part of the bicubic Coons surface,
 * [G0(s) G0(t), G0(s) G1(t), G1(s) G0(t), G1(s) G1(t)] with s, t the point's parameters
 * mapped onto [0, 1]; the 4 x 4 system is solved by pivoted LU and the solutions divided by
 * du dv.
 * @param[in]  uPair     (C3, C4) over [a, b]; non-rational; read only; not null.
 * @param[in]  vPair     (C1, C2) over [c, d]; non-rational; read only; not null.
 * @param[in]  points    the four points Q0..Q3; not null.
 * @param[in]  u         their u parameters, in [a, b]; not null.
 * @param[in]  v         their v parameters, in [c, d]; not null.
 * @param[out] twists    receives the four twists ([i][j] as in N_ascbcc), only after the
 *                       solve succeeded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCGT1": a rational curve, or ranges that differ within a pair (before anything is
 *     allocated);
 *   - 6: a parameter outside its curve's range (the evaluator's name);
 *   - 11: a singular system (a point on the domain boundary, two points at one (u, v));
 *   - 15: out of memory (reported by the allocator).
 */
KW_API short N_ascgt1(OppositeCurvePair uPair, OppositeCurvePair vPair, Point *points,
                      double *u, double *v, CornerTwists twists);

/**
 * @brief Bicubic correction surface fitted to boundary data and points.
 *
 * T starts as the bicubic corner patch of the eight curves (corner points, tangents and
 * twists averaged from two estimates each), refined by nu - 3 u knots and nv - 3 v knots;
 * its (nu - 3)(nv - 3) inner control points then solve, by singular values, the
 * least-squares problem Q ~ (Hermite lofts) - T at the points. Without given knots, each
 * knot is the averaged knot of the parameters moved to the nearest knot of the four curves
 * along that direction inside a window (the earlier curve, boundaries before derivative
 * curves, at an equal distance).
 * @param[in]  uPair     A0 at v = c and A1 at v = d, over [a, b]; non-rational; not null.
 * @param[in]  uDerivs   DA0, DA1: the v derivatives along A0 and A1, over exactly [a, b];
 *                       non-rational; not null.
 * @param[in]  vPair     B0 at u = a and B1 at u = b, over [c, d]; non-rational; not null.
 * @param[in]  vDerivs   DB0, DB1: the u derivatives along B0 and B1, over exactly [c, d];
 *                       non-rational; not null.
 * @param[in]  Q         the points Q[0..n]; not null.
 * @param[in]  n         the highest point index, n + 1 >= (nu - 3)(nv - 3).
 * @param[in]  u         the u parameters, in [a, b]; not null.
 * @param[in]  v         the v parameters, in [c, d]; not null.
 * @param[in]  nu        the highest u control-point index of T, nu >= 4.
 * @param[in]  nv        the highest v control-point index of T, nv >= 4.
 * @param[in]  uKnots    nu + 5 u knots of T (V[0] = V[3] = a, V[nu+1] = V[nu+4] = b, not
 *                       decreasing in V[4..nu+1]; V[4..nu] are inserted), or null.
 * @param[in]  vKnots    nv + 5 v knots of T likewise on [c, d], or null.
 * @param[out] result    set empty and given new storage on stack (what it held is not
 *                       released); keeps what it reached after a failure; not null.
 * @param[in,out] stack  the caller's stack; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCGTN": a rational curve, nu or nv below 4, fewer points than free control
 *     points, ranges that differ, or given knots not clamped, off the range or decreasing;
 *   - 14 "N_FITKNA": fewer distinct parameters (with the range ends) than nu + 1 or nv + 1;
 *   - 6: a parameter outside its range, or a new knot not strictly inside it;
 *   - 11, 12: the errors of M_svdcpf and M_svdsbf;
 *   - 15: out of memory (reported by the allocator).
 */
KW_API short N_ascgtn(OppositeCurvePair uPair, OppositeCurvePair uDerivs,
                      OppositeCurvePair vPair, OppositeCurvePair vDerivs, Point *Q, long n,
                      double *u, double *v, long nu, long nv, double *uKnots, double *vKnots,
                      Surface *result, AllocationStack *stack);

/* ==== Cross-boundary derivative curves, end derivatives, boundary strips ==== */

/**
 * @brief Cross-boundary derivative curve along a boundary, blended between two end frames.
 *
 * Each end vector is split into a part along the boundary tangent (per unit of its length)
 * and a part along the unit in-surface cross direction N x E'; the two parts are blended
 * linearly: D = alpha E' + beta B on the range the spline algebra gives ([a, b] when
 * b - a > 1, [0, 1] when b - a < 1). The end control points are exactly P0 and P1.
 * @param[in]  E         the boundary curve over [a, b]; read only; not null.
 * @param[out] out       the derivative curve D; an empty record (U_inicur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  N0        the surface normal at E(a), any non-zero length.
 * @param[in]  N1        the surface normal at E(b).
 * @param[in]  P0        the cross-boundary derivative D must take at the start.
 * @param[in]  P1        the cross-boundary derivative D must take at the end.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNIP": a normal parallel to the end tangent (zero cross direction);
 *   - 17 "N_ASCCBD": parallel lines in an end decomposition;
 *   - the errors of N_curder, N_symcrd, N_sympfc and N_symscc, passed on unchanged (15 from
 *     the allocators).
 */
KW_API short N_asccbd(Curve *E, Curve *out, AllocationStack *stack, Point N0, Point N1,
                      Point P0, Point P1);

/**
 * @brief Cross-boundary derivative curve a(t) C1(t) + b(t) C2(t) from sampled vectors.
 *
 * At each sample the least-squares coefficients of V[i] on C1(t[i]) and C2(t[i]) are found;
 * a and b interpolate them (degree 1 for n = 1, degree 2 otherwise).
 * @param[in,out] C1     the first direction curve over [a, b], non-rational; its knots are
 *                       copied before the product and written back after it; not null.
 * @param[in,out] C2     the second direction curve over exactly [a, b], non-rational; as C1.
 * @param[in]  V         the n + 1 sample vectors; not null.
 * @param[in]  t         their parameters, ascending, t[0] = a and t[n] = b exactly; not null.
 * @param[in]  n         the highest sample index, n >= 1.
 * @param[out] out       the derivative curve; an empty record (U_inicur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCCD2": a rational curve, ranges that differ, n < 1, or end parameters off the
 *     range;
 *   - 11: direction curves parallel at a sample (singular least-squares system);
 *   - the errors of N_curevn, N_fitgfu, N_sympfc and N_symscc, passed on unchanged (a
 *     failing product leaves that curve's knots as it left them).
 */
KW_API short N_asccd2(Curve *C1, Curve *C2, Point *V, double *t, long n, Curve *out,
                      AllocationStack *stack);

/**
 * @brief Cross-boundary derivative curve of a surface side with new end values and twists.
 *
 * All four end data null: the side's cross-boundary derivative curve (N_symcbn). Otherwise
 * that curve D0 (n + 1 control points, degree p) is rebuilt with the given ends, a null
 * datum taken from the surface at the corner: n > 3, interpolation at the Greville abscissae
 * with end derivatives on D0's knots; n <= 3 and p = 3, the cubic V0, V0 + T0/3, V1 - T1/3,
 * V1 on [0, 1]; otherwise (p = 2, or p = 1 with at most four control points) the quadratic
 * V0, V0 + h0 T0, V1 - h1 T1, V1 with knots {a, a, a, k, b, b, b} on the side's range, k =
 * U[3] for p = 2 and n = 3, else (a + b)/2, h0 = (k - a)/2, h1 = (b - k)/2.
 * @param[in]  S         the surface; read only; not null.
 * @param[in]  side      BoundarySide 1..4; other values give N_symcbn's error 14.
 * @param[in]  V0        the cross derivative at the start of the side, or null (from S).
 * @param[in]  V1        the cross derivative at the end of the side, or null.
 * @param[in]  T0        the twist (derivative of the cross derivative along the side) at the
 *                       start, or null.
 * @param[in]  T1        the twist at the end, or null.
 * @param[out] out       the derivative curve; an empty record (U_inicur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_ASCDFB": a pre-allocated out too small for the quadratic;
 *   - the errors of N_symcbn, N_surder, N_curevn, N_fitcdu and N_fither, passed on unchanged.
 */
KW_API short N_ascdfb(Surface *S, short side, Point *V0, Point *V1, Point *T0, Point *T1,
                      Curve *out, AllocationStack *stack);

/**
 * @brief Give a curve prescribed end derivatives, with a knot inserted first where needed.
 *
 * Control points 1 and n - 1 become P[0] + (h0/p) T0 and P[n] - (h1/p) T1 (h0, h1 the end
 * spans). An end whose control point would turn by more than `limit` degrees (as vectors from
 * the origin) first gets a knot at the distance s p |P| / (|T - K'| + s |K'|) from its end,
 * s = sin(limit); a single segment whose two knots would be closer than a quarter of it is
 * first split at its midpoint (in K itself).
 * @param[in,out] K      the curve, non-rational, n >= 2; changed in place when out is K; gets
 *                       the midpoint knot in any case when that rule fires; not null.
 * @param[in]  limit     the largest turn in degrees accepted without an insertion.
 * @param[out] out       the result: K itself, an empty record (U_inicur) or one large enough.
 * @param[in,out] stack  the stack that owns K's arrays (new arrays of an in-place insertion)
 *                       and receives a separate out; not null.
 * @param[in]  T0        the wanted first derivative at the start.
 * @param[in]  T1        the wanted first derivative at the end.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCACB": K rational, or fewer than three control points (before anything is
 *     written);
 *   - 4 "N_ASCACB": an insertion knot beyond the end span (before out is written);
 *   - 9 "N_ASCACB": a separate pre-allocated out too small;
 *   - 17: a zero control-point vector in the angle;
 *   - the errors of N_curder, N_toocki and N_toocrf, passed on unchanged.
 */
KW_API short N_ascacb(Curve *K, double limit, Curve *out, AllocationStack *stack, Point T0,
                      Point T1);

/**
 * @brief The strip of the first or last knot span of a surface across one side.
 *
 * Side 1: [U[0], U[p+1]] x [V[0], V[mv]]; 2: [U[n], U[mu]] x the v range; 3: the u range x
 * [V[0], V[q+1]]; 4: the u range x [V[m], V[mv]].
 * @param[in]  S         the surface; read only; not null.
 * @param[in]  side      BoundarySide 1..4.
 * @param[out] out       the strip, a record other than S; an empty record (U_inisur) or one
 *                       large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_ASCDFS": a side outside 1..4;
 *   - the errors of N_toossg, passed on unchanged (14 for an empty interval, 9 for a
 *     pre-allocated out too small).
 */
KW_API short N_ascdfs(Surface *S, short side, Surface *out, AllocationStack *stack);

/**
 * @brief The degree-1 strip across a side from a boundary curve and a derivative curve.
 *
 * Two rows (sides 1, 2) or two columns (sides 3, 4) over {0, 0, 1, 1} across the side: E and
 * E + D (sides 1, 3), E - D and E (sides 2, 4), D's control points taken Euclidean; along the
 * side E's count, degree and knots.
 * @param[in]  E         the boundary curve, non-rational; not null.
 * @param[in]  D         the cross-boundary derivative curve on exactly E's knots; not null.
 * @param[in]  side      BoundarySide 1, 2 or 3; any other value is taken as 4.
 * @param[out] out       the strip; an empty record (U_inisur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCDVF": E rational, or knots of D that differ from E's at all;
 *   - 9 "N_ASCDVF": a pre-allocated out too small;
 *   - 15: out of memory (reported by the allocator).
 */
KW_API short N_ascdvf(Curve *E, Curve *D, short side, Surface *out, AllocationStack *stack);

/* ==== Surfaces through or near points inside four boundaries ==== */

/**
 * @brief Surface inside four boundary curves that approximates scattered points.
 *
 * The start surface is the bilinear Coons surface when no derivative curve is given, else the
 * bicubic Coons surface of the boundaries and the four derivative curves; missing ones are made
 * from a first fit (the bilinear surface deformed with the boundary rows held) with N_ascdfb,
 * ends from the crossing boundaries' tangents and the neighbours' end derivatives or the first
 * fit's twists. A bicubic start that is one Bezier segment in a direction gets its mid-range
 * knot there. The start is then deformed by N_shasap, holding the boundary rows and, where a
 * derivative curve was given, the next row.
 * @param[in]  points    the data points Q[0..n]; not null.
 * @param[in]  n         the highest point index (handed to the deformation).
 * @param[in,out] uPair  C3 (v = c) and C4 (v = d), along u; non-rational; made compatible in
 *                       place; not null.
 * @param[in,out] vPair  C1 (u = a) and C2 (u = b), along v; non-rational; made compatible in
 *                       place; not null.
 * @param[in,out] vDerivs  D1 and D2 (dS/du along C1, C2), or null; a null entry receives the
 *                       curve made for that side (on curveStack); given ones non-rational and
 *                       made compatible in place.
 * @param[in,out] uDerivs  D3 and D4 (dS/dv along C3, C4), or null; as vDerivs.
 * @param[in]  tol       the approximation tolerance of the deformation.
 * @param[out] out       the surface; an empty record (U_inisur) or one large enough.
 * @param[out] done      1 when the last deformation met tol, else 0; not null.
 * @param[in,out] curveStack  owns the caller's curves; receives their replacement arrays and
 *                       every made derivative curve with its pointer array; not null.
 * @param[in,out] outStack  receives out and the first fit when one is made.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSAS": a rational boundary or given derivative curve (before anything changes);
 *   - the errors of N_ascblc, N_shasap, N_ascdfb, N_symcbn, N_ascbbc (14 for given data that
 *     disagree at a corner) and N_tooski, passed on unchanged.
 */
KW_API short N_fitsas(Point *points, long n, OppositeCurvePair uPair, OppositeCurvePair vPair,
                      Curve **vDerivs, Curve **uDerivs, double tol, Surface *out, short *done,
                      AllocationStack *curveStack, AllocationStack *outStack);

/**
 * @brief Surface inside four boundary curves that interpolates scattered points.
 *
 * As N_fitsas, with N_shasin as the deformation (first fit and final fit) and no knot
 * insertion into a single-segment start surface.
 * @param[in]  points    the data points Q[0..n]; not null.
 * @param[in]  n         the highest point index (handed to the deformation).
 * @param[in,out] uPair  C3 and C4, along u; non-rational; changed in place; not null.
 * @param[in,out] vPair  C1 and C2, along v; non-rational; changed in place; not null.
 * @param[in,out] vDerivs  D1 and D2, or null; as in N_fitsas.
 * @param[in,out] uDerivs  D3 and D4, or null; as in N_fitsas.
 * @param[in]  refine    handed to N_shasin: 1 refines the knots at clusters of parameters.
 * @param[out] out       the surface; an empty record (U_inisur) or one large enough.
 * @param[in,out] curveStack  as in N_fitsas.
 * @param[in,out] outStack  receives out and the first fit when one is made.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSIS": a rational boundary or given derivative curve (before anything changes);
 *   - the errors of N_ascblc, N_shasin, N_ascdfb, N_symcbn and N_ascbbc, passed on unchanged.
 */
KW_API short N_fitsis(Point *points, long n, OppositeCurvePair uPair, OppositeCurvePair vPair,
                      Curve **vDerivs, Curve **uDerivs, short refine, Surface *out,
                      AllocationStack *curveStack, AllocationStack *outStack);

/* ==== Filling of an n-sided hole ==== */

/**
 * @brief Fill a closed loop of three or more sides with one bicubic Coons patch per corner.
 *
 * Every side is halved at its mid-parameter; a cubic inner curve runs from each side's
 * midpoint to a common centre P, with equal speed at its start, middle and end, leaving the
 * midpoint along the side's cross derivative and reaching P in the central plane. Derivative
 * curves along the sides (given or made linear between the neighbouring sides' tangents) and
 * along the inner curves (blended end frames) are scaled to the network's tangent lengths at
 * the nodes and adjusted to common corner twists; patch i (at corner i) is then N_ascbbc of
 * the half sides and inner curves that meet there, and neighbouring patches get one knot
 * vector along their common inner curve.
 * @param[in,out] curves  the sides C[0..n] in loop order, C[i] ending where C[i+1] starts;
 *                       non-rational; a 2-D side is made 3-D in place, and a side is made
 *                       compatible with its given derivative curve in place; not null.
 * @param[in,out] derivs  the cross-boundary derivative curves D[0..n] into the region, or
 *                       null; a null entry has its curve made; given ones non-rational, made
 *                       compatible with their side in place.
 * @param[in]  n         the highest side index, n >= 2.
 * @param[in]  angle     the limit angle in degrees handed to N_ascacb (halved for the inner
 *                       curves' derivative curves).
 * @param[in,out] centre  with given nonzero the centre on input; receives the centre used on
 *                       success; not null.
 * @param[in,out] normal  with given nonzero the central plane's normal (any nonzero length) on
 *                       input; receives the unit normal used on success; not null.
 * @param[in]  given     nonzero: centre and normal are taken as given; 0: they are computed.
 * @param[out] patches   receives, on success, the array of n + 1 patch pointers (on outStack);
 *                       not null.
 * @param[in,out] curveStack  owns the caller's sides and derivative curves; receives their
 *                       replacement arrays; not null.
 * @param[in,out] outStack  receives the pointer array and the patches (which stay there after
 *                       a failure).
 * @return 0 on success; 1 on failure with NERR set (patches, centre and normal unwritten):
 *   - 14 "N_ASCNPI": n < 2, a rational side or given derivative curve, or sides that do not
 *     close within MTOL 10 (1 + the diagonal of the box of their end points);
 *   - 17 "N_ASCNPI": a zero midpoint cross derivative or derivative-curve end before its
 *     rescaling, or an inner curve whose speed equation has no two roots;
 *   - 17 "G_VECNIP": a zero normal, direction or midpoint normal;
 *   - the errors of the splits, degree changes, refinements, N_gprcle, N_asccbd, N_sympfc,
 *     N_ascacb, N_ascbbc (14 for disagreeing given data), N_kntmer and N_toosrf, passed on
 *     unchanged (15 from the allocators).
 */
KW_API short N_ascnpi(Curve **curves, Curve **derivs, long n, double angle, Point *centre,
                      Point *normal, short given, Surface ***patches,
                      AllocationStack *curveStack, AllocationStack *outStack);

/* ==== Skinning: sweeps of several sections ==== */

/**
 * @brief Skin sections standing along a trajectory, optionally placed in its travelling frames.
 *
 * With place = 1 each section, drawn in its own coordinates, is moved in
 * place so that its origin goes to C(q[i]) and its x, y, z axes to the
 * unit tangent T, V x T and the up vector V carried from V0 by N_asccbv.
 * Mode 1 is N_ascgsk without compatibility step and without closing.
 * Modes 2 and 3 interpolate every line across the sections at chord-length
 * parameters, with derivatives s C'(q[i]) at the two end sections (mode 2,
 * N_fitcdu, n + 3 control points across) or at every section (mode 3,
 * N_fitcfu, 2n + 2 across), s the ratio of the line's neighbouring
 * control-point chords to the neighbouring trajectory chords (wrapped
 * when the first and last sections coincide within MTOL). Rational
 * sections carry the derivative of a weight function interpolated across.
 * @param[in,out] sections      n + 1 section curves; made compatible, placed and the first and
 *                              last made compatible in place; not null.
 * @param[in]     n             highest section index, n >= 1.
 * @param[in]     compatible    1 makes the sections compatible first (N_toocco); else they must
 *                              share sizes and kinds.
 * @param[in]     trajectory    the trajectory curve; not null.
 * @param[in]     q             n + 1 section parameters on the trajectory, non-decreasing; in
 *                              modes 2 and 3 consecutive ones give distinct points; not null.
 * @param[in]     place         1 places the sections in the frames; else they stay.
 * @param[in]     V0            up vector at q[0], perpendicular to the tangent there (read
 *                              only when place is 1).
 * @param[in]     k             intermediate frame steps between sections, <= 0 counts as 1
 *                              (read only when place is 1).
 * @param[in]     mode          1 plain, 2 end tangents, 3 tangents at every section.
 * @param[in]     degree        skin degree across: mode 1 <= n, mode 2 in 2..n + 2, mode 3
 *                              2 or 3.
 * @param[in]     direction     DirectionFlag: 1 skin in u, 2 skin in v.
 * @param[out]    out           the skin; empty or large enough; not null.
 * @param[in,out] sectionStack  the stack that owns the sections' arrays; not null.
 * @param[in,out] outStack      the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_ASCSSK": mode outside 1..3; in modes 2 and 3 a direction other than 1 or 2
 *     (after the placement);
 *   - 14 "N_ASCSSK": n < 1, degree outside its mode's range, in modes 2 and 3 consecutive
 *     section parameters whose trajectory points lie within MTOL (sections untouched), or a
 *     section whose sizes or kinds differ from section 0's, or (place 1) k so large that
 *     the n (k + 1) frame parameters overflow a long;
 *   - 9 "N_ASCSSK": pre-allocated out too small;
 *   - 5 "N_ASCSSK": a result weight outside [WMIN, WMAX];
 *   - the errors of N_ascgsk (mode 1), N_toocco, U_arecuc, N_asccbv, N_curtan, N_curder,
 *     G_traort, N_fitspa, N_fitgfu, N_cfnder, N_fitcdu, N_fitcfu, passed on unchanged;
 *     15 out of memory.
 */
KW_API short N_ascssk(Curve **sections, long n, short compatible, Curve *trajectory, double *q,
                      short place, Point V0, long k, short mode, short degree, short direction,
                      Surface *out, AllocationStack *sectionStack, AllocationStack *outStack);

/* ==== Skinning: measuring a section against a skin ==== */

/**
 * @brief Re-estimate an inner section's parameter across a skin and bound its deviation.
 *
 * The section's points at its Greville abscissae are projected (N_gprpin
 * from t0) onto the skin's iso-curves across the sections at those
 * abscissae; the new parameter t is the mean of the projections. The
 * homogeneous distances between the section's control points and those of
 * the skin's iso-curve at t form a spline bound of the deviation, whose
 * values at vl[0..mSec] replace the error grid entries of section i.
 * @param[in]  S                 the skin; not null.
 * @param[in]  R                 section i, with the skin's control-point and knot counts along
 *                               the sections; not null.
 * @param[in]  sectionDirection  2: sections along v (skin in u), E[i][j] written; 1: sections
 *                               along u, E[j][i] written.
 * @param[in]  t0                the section's current parameter across the skin.
 * @param[in]  eps1              distance tolerance of the projections (model units), > 0.
 * @param[in]  eps2              cosine tolerance of the projections, > 0.
 * @param[in]  vl                data parameters along the section, mSec + 1 of them; not null.
 * @param[in]  mSec              highest data index along the section: R's highest
 *                               control-point index.
 * @param[in,out] E              the error grid; only section i's entries are replaced; not null.
 * @param[in]  i                 the section's index, >= 0.
 * @param[out] tOut              receives the new parameter; not null.
 * @param[out] errOut            receives the largest new entry; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_ASCICI": sectionDirection other than 1 or 2;
 *   - 14 "N_ASCICI": R's control-point or knot count differing from the skin's along the
 *     sections, mSec other than R's highest control-point index, or i < 0 (E untouched);
 *   - the errors of N_tooscx, N_curevn, N_gprpin (12 without convergence), N_cfnevn,
 *     passed on unchanged; 15 out of memory.
 */
KW_API short N_ascici(Surface *S, Curve *R, short sectionDirection, double t0, double eps1,
                      double eps2, double *vl, long mSec, double **E, long i, double *tOut,
                      double *errOut);

/* ==== Skinning with a tolerance per section ==== */

/**
 * @brief Skin through sections of any degree and knots, each within its own tolerance.
 *
 * Each section is cut into its Bezier segments; segment j gets
 * ceil(f max(p, sqrt(M / 8))) samples, f = (1/tol[i])^0.34 and M a bound of the second
 * derivative of the segment on [0, 1] (N_curbsd), placed evenly on its span, consecutive
 * segments sharing their junction. The samples are fitted within tol[i] / 2 by N_fitcek on
 * a knot vector shared by the family (a closed section whose unit end tangents agree within
 * MTOL is held to their mean at both ends). A section with corners (inner knots of at least
 * its degree in multiplicity where its unit tangent turns by more than 1e-9) is fitted part
 * by part between its corner samples instead, the parts joined with knots of multiplicity p
 * on ranges that follow their sample polylines, so that its fit turns there as the section
 * does. A point section (every control point within MTOL of their centroid, an apex) is not
 * sampled: it becomes a fit whose control points all lie at the point. The fits are made
 * compatible, and the line of
 * j-th control points across the fits is interpolated at averaged chord-length parameters
 * (lines whose points all coincide are left out of the average) by N_fitcik on the
 * interpolation knots of those parameters. When the first and last sections coincide
 * (U_arecuc, which makes them compatible in place) and close is 1, each cross curve is held
 * at both ends to the unit tangent at the seam of an interpolant through the wrap-around
 * points. The result is non-rational: u across the sections (degree q), v along them
 * (degree p). Finally each section is measured against the skin between its samples (the
 * middle of every sample interval, nearest to the skin's iso-curve at the section's
 * parameter): a section farther than tol[i] is an error. The other sections are not changed.
 * @param[in,out] sections     the sections S_0..S_n; not null, no null entry; rational or
 *                             not, 2-D or 3-D; S_0 and S_n may be made compatible in place.
 * @param[in]     n            highest section index, n >= 0 (q <= n).
 * @param[in]     close        1 allows a closed skin when S_0 and S_n coincide within MTOL.
 * @param[in]     q            degree across the sections, 2..n.
 * @param[in]     p            degree of the re-approximated sections, >= 2.
 * @param[in]     tol          tol[0..n]: each section's distance tolerance (model units),
 *                             > 0; not null.
 * @param[out]    out          the skin; empty (U_inisur) or large enough; not null.
 * @param[in,out] compatStack  the stack owning the sections' arrays (the closure test
 *                             allocates on it); not null.
 * @param[in,out] outStack     the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCSKE": a null argument or section, n < 0, q > n, a tol[i] below 0 or not a
 *     number, a sample count that does not fit a long, every section a point, a section part
 *     of zero length, or every line of control points across the fits coinciding;
 *   - 12 "N_ASCSKE": a section that the skin does not hold within its tolerance between its
 *     samples;
 *   - 11 "N_ASCSKE": a tol[i] of 0 (also with the overflow guard off) or one whose
 *     reciprocal the guard refuses;
 *   - 3 "N_ASCSKE": q < 1;
 *   - 9 "N_ASCSKE": a pre-allocated out too small;
 *   - 17 "G_VECNIP": a zero end derivative of a closed section or at the seam;
 *   - the errors of N_toocdc, N_curbsd, N_curevn, N_curder, N_fitcek (14 "N_FITCEK" for
 *     p < 2 or p above a section's sample count), N_toocco, U_arecuc, N_fitcpa, N_fitgci and
 *     N_fitcik (14 "N_FITCIK" for q = 1), passed on; 15: out of memory.
 */
KW_API short N_ascske(Curve **sections, long n, short close, short q, short p, double *tol,
                      Surface *out, AllocationStack *compatStack, AllocationStack *outStack);

/* ==== Skinning with boundary tangent conditions ==== */
/* A skin through sections S_0..S_n that meets an adjacent surface ending on
 * S_0 and one starting on S_n with tangent continuity, and takes a boundary
 * curve through the sections' first control points and one through their
 * last control points as its first and last columns across. The adjacent
 * surfaces are first turned (N_ascadf) so that the junction is their last
 * row (surface 0) or first row (surface 1) for direction 1, their last or
 * first column for direction 2. Each then gives a derivative curve along
 * its shared section, the end derivative of every line across the
 * sections; with a mode other than 1 its magnitude is adapted to the
 * boundary curves' end derivatives (or, without boundary curves, to the
 * polygon lengths through the sections' end points): kept when both corner
 * magnitudes agree within the ratio 0.92, one common factor, or a factor
 * varying linearly along the section, which raises the sections by one
 * degree. Rational inputs are all made rational, the sections' end weights
 * are matched to the boundary curves, and copies of the adjacent surfaces'
 * two lines at the junction are cut and re-weighted (N_ascgws) so that they
 * continue a boundary curve's end tangent in homogeneous space. */

/**
 * @brief Turn a surface so that its boundary side c comes to lie on side w.
 *
 * By the cell (c, w): c = w copies; the other side of the same direction
 * replaces S by the Bezier patch continuing S's polynomial across side c
 * (B_sextsd), so that side c becomes the far side; a side of the other
 * direction with the same start or end sense exchanges u and v; the other
 * sense of the other direction exchanges u and v and then continues. The
 * continued patch has S's sizes and knots and its cross-boundary
 * derivatives continue those of S at the junction.
 * @param[in,out] S      the surface; replaced in place when out is S; not null.
 * @param[in]     d      the parameter direction of side c: 1 for sides 1, 2; 2 for sides 3, 4.
 * @param[in]     c      BoundarySide of S on the junction, 1..4.
 * @param[in]     w      BoundarySide wanted for the junction, 1..4.
 * @param[out]    out    the turned surface; S itself, or a record that is set empty and
 *                       allocated on stack; not null.
 * @param[in,out] stack  owns S's arrays for in-place work and receives a separate out; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCADF": c or w outside 1..4 (nothing done, out untouched);
 *   - 13 "N_ASCADF": d other than 1 or 2 (nothing done);
 *   - 14 "B_SEXTSD": S not a single Bezier patch in the continuation direction;
 *   - the errors of U_surcop (9), U_swapuv and B_sextsd, passed on unchanged; 15 out of memory.
 */
KW_API short N_ascadf(Surface *S, short d, short c, short w, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Weight and cut ratio that continue P0 P1 into P2 in homogeneous space.
 *
 * P0, P1, P2 are rational with Euclidean points on one line through the
 * corner P1 (P0 on the skin's side, P2 on the adjacent surface's). The
 * weight w is the mean of P0's and P1's weights when they differ by less
 * than WTOL, else w1^2 / w0; the cut ratio r is such that the point
 * (1 - r) P1 + r P2, scaled to weight w, lies on the homogeneous line
 * through P0 and P1 (at E1 + (w0 / w1)(E1 - E0) for unequal weights).
 * Nothing is allocated; no input changes.
 * @param[out] weight  receives w (also when the cut ratio then fails); not null.
 * @param[out] ratio   receives r, only on success; not null.
 * @param[in]  P0      the point on the skin's side, rational.
 * @param[in]  P1      the corner, rational.
 * @param[in]  P2      the point on the adjacent surface's side, rational.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "N_ASCGWS": parallel lines (among them a Euclidean line through the origin), or a
 *     cut ratio that cannot be formed (P1 and P2 with equal weighted coordinates);
 *   - the errors of G_intlnl (17 for a line without direction, 11), passed on unchanged.
 */
KW_API short N_ascgws(double *weight, double *ratio, ControlPoint P0, ControlPoint P1,
                      ControlPoint P2);

/**
 * @brief Skin through sections with tangent conditions towards adjacent surfaces and given
 *        boundary curves.
 *
 * Works with the sections as rows (skin in u) and swaps u and v for
 * direction 2. Parameters across: params when given (required with
 * boundary curves: section k lies at curves[i](params[k])), else chord
 * length (N_fitspr); knots across: knots when given, else averaged
 * (N_fitkni, N_fitknt, N_fitknd by the derivatives present). With boundary
 * curves the degree across is theirs and the knots across are merged with
 * theirs (N_asckim); their control points, refined to the merged knots,
 * are the first and last columns and their own knots survive the knot
 * removal (tol > 0, N_toosrk). The caller's records are changed in place on
 * inputStack: the adjacent surfaces are turned and normalised, 2-D curves
 * made 3-D, rational ones normalised (U_currpr) and, when any input is
 * rational, everything made rational and the sections' end weights matched
 * (N_gprsew); with compatible 0 the sections are made compatible; a linear
 * scale of a derivative raises every section by one degree. When a
 * boundary curve's end tangent points at the origin, all inputs are moved
 * by T (the mean of the end sections' end points) for the work and moved
 * back by -T on every exit. The derivative curves and an array of curve
 * pointers stay on inputStack.
 * @param[in,out] sections    n + 1 section curves, owned by inputStack; changed in place;
 *                            not null.
 * @param[in]     n           highest section index, n >= 1.
 * @param[in,out] surfaces    an AdjacentSurfacePair ([0] ends on section 0, [1] on section
 *                            n, either null), or null; turned and changed in place.
 * @param[in]     compatible  0 makes the sections and derivative curves compatible here (N_toocco);
 *                            any other value requires them to have section 0's control-point
 *                            count, knot count and degree.
 * @param[in]     modes       CrossDerivativeMode of surfaces[0] and surfaces[1]: 1 kept (with
 *                            boundary curves it must equal their end derivatives within MTOL),
 *                            other values adapted; read for present surfaces; not null then.
 * @param[in]     sides       BoundarySide of each present adjacent surface on its shared
 *                            section; not null when surfaces is given.
 * @param[in,out] curves      an OppositeCurvePair ([0] through the sections' first control
 *                            points, [1] through their last, either null; both given: same
 *                            degree and counts), or null; both null counts as none.
 * @param[in]     p           degree across without boundary curves, >= 1.
 * @param[in]     tol         knot-removal tolerance across (model units); 0 or less: none.
 * @param[in]     direction   1: skin in u (sections are rows); 2: skin in v.
 * @param[in]     params      n + 1 section parameters across, or null (required with
 *                            boundary curves).
 * @param[in]     knots       the knots across, highest index n' + degree + 1 with n' = n plus
 *                            one per adjacent surface, or null.
 * @param[out]    out         the skin; empty or large enough on outputStack; not null.
 * @param[in,out] inputStack  owns the caller's sections, curves and surfaces; not null.
 * @param[in,out] outputStack receives the result; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_ASCSBC": direction other than 1 or 2 (nothing changed);
 *   - 14 "N_ASCSBC": n < 1, p < 1 without boundary curves, boundary curves without params,
 *     adjacent surfaces without modes or sides, two boundary curves of different counts or
 *     degrees (these before anything changes);
 *     a rational section end farther than MTOL from its boundary curve; an adjacent
 *     surface's lines at a corner not collinear with the boundary curve; a mode-1 derivative
 *     that disagrees with a boundary curve; compatible != 0 and a section or derivative curve
 *     of other sizes than section 0; fewer fit points than the degree across; knots of the
 *     wrong length; a boundary curve that does not fill its column; a corner or reference
 *     magnitude of 0 (a refused division of the magnitude rules);
 *   - 5 "N_ASCSBC": an input or result weight outside [WMIN, WMAX];
 *   - 14 "N_ASCADF", 14 "B_SEXTSD": a bad side, or an adjacent surface to be continued that
 *     is not a single Bezier patch across;
 *   - the errors of N_gprsew, N_ascgws (17), N_symcbn, N_toocco, N_toocde (3), N_fitspr,
 *     N_fitknt, N_asckim, U_surchk (9), N_fitrma, the column fits, N_toocrp, N_kntref,
 *     N_toosrk and U_swapuv, passed on unchanged; 15 out of memory.
 */
KW_API short N_ascsbc(Curve **sections, long n, Surface **surfaces, short compatible,
                      short *modes, short *sides, Curve **curves, short p, double tol,
                      short direction, double *params, KnotVector *knots, Surface *out,
                      AllocationStack *inputStack, AllocationStack *outputStack);

/* ==== Piecewise sweep by straight and curved runs ==== */
/* A section drawn in its own coordinates is swept along a trajectory run by
 * run: the trajectory is cut into straight and curved runs (N_curglc; a
 * degree-1 trajectory must be straight and is one run), each run gets
 * section copies at the parameters of a polyline within tol / 2 of it
 * (N_gprcla; coarsened tenfold while a run has more than 1000 parameter
 * intervals, at most 8 times), each copy is scaled about its origin by the
 * scaling curve's point and placed with its x axis along the unit tangent
 * T, its y axis along V x T and its z axis along the up vector V (from the
 * orientation curve, else carried from V0 by N_asccbv). The copies of each
 * run are skinned by N_ascsbc, with two degree-1 strips (N_ascdfv) handing
 * over the trajectory's derivatives at the run's ends, and the run
 * surfaces are joined along v. */

/**
 * @brief Degree-1 strip through a curve with a given derivative across it.
 *
 * The general cylinder of the curve along D (N_cmsgcl): sides 1 and 2 put
 * the curve in a row (u linear), sides 3 and 4 in a column (v linear);
 * sides 1 and 3 give the curve and curve + D, sides 2 and 4 curve - D and
 * the curve, so that the curve lies on side `side` and the derivative
 * across it on the strip's [0, 1] is D. Any other side behaves as side 3
 * with -D.
 * @param[in,out] curve  the curve; made 3-D in place when 2-D; not null.
 * @param[in]     side   BoundarySide of the curve on the strip.
 * @param[out]    out    the strip; empty or large enough on stack; not null.
 * @param[in,out] stack  receives out's arrays; not null.
 * @param[in]     D      the derivative across the curve, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_cmsgcl (17 for D of zero length, 9), passed on unchanged;
 *     15 out of memory.
 */
KW_API short N_ascdfv(Curve *curve, short side, Surface *out, AllocationStack *stack, Point D);

/**
 * @brief Sweep of a section along a trajectory by straight and curved runs.
 *
 * Each run's copies are skinned in v (N_ascsbc, compatible, direction 2,
 * both adjacent strips in mode 2) with the copies in u. With attach 1 the
 * section is attached to the trajectory at attachParameter: strictly
 * inside its range, it is split there and the two halves are skinned with
 * the run curve as their shared column and joined along u (tolerance 0
 * across), so that the trajectory is an inner iso-curve; at the first
 * parameter the trajectory is the boundary through the copies' first
 * control points, otherwise through their last. A run curve of lower
 * degree than `degree` is then raised to it, and a rational trajectory's
 * weights are carried into the copies. Run surfaces are joined along v
 * after equal u degrees and u knots are made; the first copies of a run
 * must coincide with the last copies of the run before, control point by
 * control point within max(tol, MTOL), else the runs meet at a corner of
 * the trajectory that the join cannot follow (error 14, as for a bent
 * degree-1 trajectory). A degree-1 trajectory with a
 * straight scaling curve and degree 1 is skinned without strips and without
 * extra copies; otherwise a run gets at least `degree` (or the scaling
 * curve's control-point count) parameter intervals. The result is set
 * empty first and allocated anew on stack; run surfaces joined into it
 * stay after a later failure.
 * @param[in]     trajectory        the trajectory; not null.
 * @param[in]     section           the section in its own coordinates; not null.
 * @param[in]     orientation       up vectors (normalised, perpendicular to the trajectory) at
 *                                  trajectory parameters, or null to carry V0.
 * @param[in]     scaling           per-axis scale factors at trajectory parameters, or null.
 * @param[in]     attach            1 attaches the section to the trajectory; other values not.
 * @param[in]     attachParameter   the section parameter of the attached point.
 * @param[in]     degree            the skin degree along the trajectory, >= 1.
 * @param[in]     V0                the up vector at the start (without orientation),
 *                                  perpendicular to the start tangent.
 * @param[in]     uAlongTrajectory  1 puts u along the trajectory; else the sections run in u.
 * @param[in]     tol               knot-removal tolerance across the copies; tol / 2 is the
 *                                  polyline tolerance of the runs, > 0.
 * @param[out]    out               the surface, set empty and allocated on stack; not null.
 * @param[in,out] stack             the caller's stack; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCSWS": a degree-1 trajectory whose control polygon is not straight within
 *     MTOL; two runs whose copies do not meet at their common end (a corner of a trajectory
 *     of higher degree); a run that keeps more than 1000 parameter intervals after 8
 *     coarsenings;
 *   - 14 "N_GPRCLA": tol not positive;
 *   - 17 "G_VECNOR": a zero orientation vector; 6: a parameter outside the scaling or
 *     orientation curve's range;
 *   - the errors of N_curglc, N_toocsg, N_toocde, N_toocsp, N_asccbv, N_curtan, N_ascdfv,
 *     N_ascsbc, N_toosde, N_asckim, N_toosrf, N_toojts and U_swapuv, passed on unchanged;
 *     15 out of memory.
 */
KW_API short N_ascsws(Curve *trajectory, Curve *section, Curve *orientation, Curve *scaling,
                      short attach, double attachParameter, short degree, Point V0,
                      short uAlongTrajectory, double tol, Surface *out, AllocationStack *stack);

/* ==== Network and grid surfaces ==== */
/* A Gordon surface passes through a network of two curve families: the
 * u-curves run in u at fixed v values, the v-curves in v at fixed u values,
 * and every u-curve crosses every v-curve. N_asccpg prepares a network so
 * that each family reaches its crossings at common parameters; N_ascgor
 * then forms u-skin + v-skin - interpolant of the crossing grid. The grid
 * and row fits interpolate points in two passes (rows in v, then the
 * columns of the row curves' control points in u), with given boundary
 * curves taking the place of the first and last row or column. */

/**
 * @brief Reparametrise a curve network so that each family meets its crossings at common values.
 *
 * The common values are the means of the crossing parameters: u_j the mean over the u-curves
 * of their parameters at v-curve j, v_i the mean over the v-curves at u-curve i. Each curve is
 * replaced in place by C(f(t)), f the scalar spline of degree d through its crossing
 * parameters at the common values (N_fitgfu, N_gprcrp), so that every u-curve lies over
 * [u_0, u_m] and passes its crossing with v-curve j at u_j (the v-curves likewise); then each
 * family is made compatible (N_toocco). A curve's degree is multiplied by d. The first and
 * last crossing parameters of each curve must be its end knots.
 * @param[in,out] uCurves  the n + 1 u-curves, compatible, non-rational; replaced in place on
 *                         curveStack; not null.
 * @param[in,out] vCurves  the m + 1 v-curves, as uCurves; not null.
 * @param[in]  n           highest index of the u-curves, n >= 0.
 * @param[in]  m           highest index of the v-curves, m >= 0.
 * @param[in]  uTable      m + 1 rows of n + 1 values: [j][i] the parameter of u-curve i where it
 *                         crosses v-curve j; not null.
 * @param[in]  vTable      m + 1 rows of n + 1 values: [j][i] the parameter of v-curve j where it
 *                         crosses u-curve i; not null.
 * @param[in]  d           1 linear, 2 quadratic reparametrisation.
 * @param[out] uValues     receives the array of the m + 1 u-values (on stack); written only on
 *                         success; not null.
 * @param[out] vValues     receives the array of the n + 1 v-values (on stack); written only on
 *                         success; not null.
 * @param[in,out] curveStack  owns the curves; receives their new arrays; not null.
 * @param[in,out] stack    the caller's stack; receives the two value arrays (which stay there
 *                         also after a failure); not null.
 * @return 0 on success; 1 on failure with NERR set (curves already processed stay
 *         reparametrised):
 *   - 13 "N_ASCCPG": d other than 1 or 2;
 *   - 14 "N_ASCCPG": n < 0 or m < 0;
 *   - 8 "N_ASCCPG": d = 2 and a reparametrisation whose derivative is not positive (or not a
 *     number) at one of its knots, an interior one or either end (the map would leave the
 *     curve's range);
 *   - 14 "N_FITGFU": fewer than d + 1 crossings in a family (m < d or n < d);
 *   - 3 "N_GPRCRP": a curve degree times d above DMAX;
 *   - the errors of N_fitgfu, N_cfnder, N_gprcrp (14 "N_GPRKVM" for end crossings that are not
 *     the curve's end knots) and N_toocco, passed on unchanged; 15 out of memory.
 */
KW_API short N_asccpg(Curve **uCurves, Curve **vCurves, long n, long m, double **uTable,
                      double **vTable, short d, double **uValues, double **vValues,
                      AllocationStack *curveStack, AllocationStack *stack);

/**
 * @brief Gordon surface through a curve network: u-skin + v-skin - interpolant of the crossings.
 *
 * The crossing grid holds at [j][i] the mean of u-curve i at u_j and v-curve j at v_i. The
 * u-skin is skinned in u through the v-curves, the v-skin in v through the u-curves, and the
 * interpolant interpolates the grid; mode 0 lets each choose chord-length parameters (N_ascgsk,
 * N_fitgsi), mode 1 uses the u-values and v-values with averaged knots (N_ascgsu, N_fitsiu).
 * The three are made compatible (N_toosco: largest degrees, merged knots, a direction whose
 * ranges differ rescaled to [0, 1]) and combined control point by control point. In mode 1
 * the skin through the v-curves and the interpolant, which span u_0..u_m, are continued by the
 * polynomials of their end spans over the u-curves' whole range, and likewise in v, so the
 * outer curves may lie inside the other family's range. In mode 1 on a consistent network (as
 * N_asccpg leaves one) with equal skin and interpolant degrees in each direction, the result
 * passes through every curve of both families over the curves' whole ranges. The inputs are
 * not changed.
 * @param[in]  uCurves       the n + 1 u-curves, compatible, non-rational; u-curve i lies at
 *                           v = v_i; not null.
 * @param[in]  vValues       v_0..v_n, the v value of each u-curve; not null.
 * @param[in]  n             highest index of the u-curves, n >= 0.
 * @param[in]  vCurves       the m + 1 v-curves, compatible, non-rational; v-curve j lies at
 *                           u = u_j; not null.
 * @param[in]  uValues       u_0..u_m, the u value of each v-curve; not null.
 * @param[in]  m             highest index of the v-curves, m >= 0.
 * @param[in]  uSkinDegree   degree in u of the skin through the v-curves.
 * @param[in]  vSkinDegree   degree in v of the skin through the u-curves.
 * @param[in]  uDegree       degree in u of the interpolant of the grid.
 * @param[in]  vDegree       degree in v of the interpolant of the grid.
 * @param[in]  mode          0 chord-length parameters; 1 the given values with averaged knots.
 * @param[out] out           the non-rational surface; an empty record (U_inisur) or one large
 *                           enough; not null.
 * @param[in,out] curveStack the stack that owns the network curves (the skins' closure test
 *                           works on it); not null.
 * @param[in,out] stack      the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCGOR": n < 0 or m < 0, a family that is not compatible (U_arecco), or a rational
 *     first curve (before any allocation);
 *   - 13 "N_ASCGOR": mode other than 0 or 1 (after the grid is evaluated);
 *   - 3 "N_ASCGOR": a degree below 1 (after the mode);
 *   - 9 "N_ASCGOR": a pre-allocated out too small;
 *   - 6 "N_CURVEN": a u-value or v-value outside a curve's range;
 *   - the errors of N_ascgsk, N_ascgsu, N_fitgsi, N_fitsiu and N_toosco (e.g. 14 for a family
 *     with fewer curves than a degree needs), passed on unchanged; 15 out of memory.
 */
KW_API short N_ascgor(Curve **uCurves, double *vValues, long n, Curve **vCurves,
                      double *uValues, long m, short uSkinDegree, short vSkinDegree,
                      short uDegree, short vDegree, short mode, Surface *out,
                      AllocationStack *curveStack, AllocationStack *stack);

/**
 * @brief Surface through a point grid whose four boundaries are given curves.
 *
 * The inner rows Q[1..n-1] are interpolated in v (N_fitcik, degree of B0, no end tangents,
 * knots snapping within the blend window 0.8 to a shared vector started from B0's knots) and
 * made compatible with B0 and B1 in their place (N_toocco); each column of the row curves'
 * control points, a = 1..Nv-1, is then interpolated in u the same way (degree of A0, shared
 * vector from A0's knots), A0 and A1 taking columns 0 and Nv. Given parameters whose ends
 * differ from the boundary's knot range are mapped linearly onto it (a copy; ends exact).
 * Without parameters, column 0 and column m are projected onto A0 and A1, row 0 and row n onto
 * B0 and B1 (N_gprpcp, polyline within 0.001 of the length), and inner lines blend the two
 * projections linearly (rows by i/n, control-point columns by a/Nv). The result's boundaries
 * are the four curves; grid rows and columns 0 and the last serve only for parameters. Corners
 * are not checked: corners off the boundaries end in error 14 from the fit.
 * @param[in]  Q        the grid, n + 1 row pointers to m + 1 points; row i runs along v; not
 *                      null.
 * @param[in]  n        highest row index, n >= 1.
 * @param[in]  m        highest column index, m >= 1.
 * @param[in]  uPair    A0 (v start, through column 0) and A1 (v end, through column m):
 *                      non-rational, compatible curves in u; not changed; not null.
 * @param[in]  vPair    B0 (u start, through row 0) and B1 (u end, through row n):
 *                      non-rational, compatible curves in v; not changed; not null.
 * @param[in]  uParams  the n + 1 row parameters along u, increasing, or null.
 * @param[in]  vParams  the m + 1 column parameters along v, increasing, or null.
 * @param[out] out      the surface (degrees of A0 and B0); an empty record (U_inisur) or one
 *                      large enough; not null.
 * @param[in,out] stack the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSIB": n < 1 or m < 1, a rational boundary, a pair that is not compatible
 *     (U_arecco), or given parameters whose first and last values are equal;
 *   - 11 "N_GPRPCP": without parameters, a boundary line point with no foot on the rest of the
 *     boundary's polyline;
 *   - 14 "N_FITCIK": a boundary degree below 2, or parameters that do not reach the shared
 *     vector's ends (projected ones, when corners lie off the boundaries' ends);
 *   - 9 "N_FITSIB": a pre-allocated out too small;
 *   - the errors of N_gprpcp, N_fitcik and N_toocco, passed on unchanged; 15 out of memory.
 */
KW_API short N_fitsib(Point **Q, long n, long m, OppositeCurvePair uPair,
                      OppositeCurvePair vPair, double *uParams, double *vParams, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Surface through rows of points of differing counts, with optional boundary curves.
 *
 * Every row not replaced by a v-boundary is interpolated in v (N_fitcik, degree q, its own
 * chord-length parameters, no end tangents, blend w) on one shared knot vector that starts as
 * the averaged knots of the mean chord-length parameters of the longest rows (those with the
 * largest count, v-boundary rows included). The row curves are made compatible; their control
 * points, as Euclidean points, get one chord-length parameter per row (N_fitspr), mapped onto
 * the u-boundaries' knot range when a pair is given, and every column is interpolated across
 * the rows on averaged knots with one factored matrix (N_fitrma, N_fitcim). Present
 * u-boundaries fill column 0 (entry 0) and column Nv (entry 1); the knots they and the columns
 * lack against each other (N_asckim) are inserted on both sides. A pair given with both
 * entries null counts as no pair.
 * @param[in]  rows     n + 1 rows; row i holds counts[i] + 1 points; not null.
 * @param[in]  n        highest row index, n >= 0 (n >= 1 for a result).
 * @param[in]  counts   the highest point index of each row, each >= 0; not null.
 * @param[in]  p        degree in u (across the rows), >= 1; raised to the largest degree of
 *                      the given u-boundaries.
 * @param[in]  q        degree in v (along the rows), >= 1 (the row fits need 2); raised to the
 *                      largest degree of the given v-boundaries.
 * @param[in]  w        KnotSnapBlend of the row fits, in [0, 1].
 * @param[in,out] uPair entry 0 the boundary v = start (through the first point of each row),
 *                      entry 1 the boundary v = end; each entry non-rational or null; raised to
 *                      degree p and made compatible with each other in place on
 *                      boundaryStack (also when a later step fails); or null.
 * @param[in]  vPair    entry 0 replaces row 0, entry 1 row n; each entry non-rational or null;
 *                      copied, never changed; or null.
 * @param[out] out      the surface; an empty record (U_inisur) or one large enough; not null.
 * @param[in,out] boundaryStack  owns the u-boundaries' arrays; receives their replacements;
 *                      not null.
 * @param[in,out] stack the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSVP": n < 0 or a negative count; a rational boundary entry; a u-boundary whose
 *     control-point count after the knot exchange is not the result's;
 *   - 3 "N_FITSVP": p < 1 or q < 1;
 *   - 14 "N_FITCIK": q < 2, or w outside [0, 1];
 *   - 14 "N_FITCIU": a row with fewer than q + 1 points;
 *   - 14 "N_FITSPR": n < 1, or every column of the row curves degenerate;
 *   - 3 "N_TOOCDE": a degree raise above DMAX;
 *   - 16 "N_FITRMA": a collocation row outside the band;
 *   - 9 "N_FITSVP": a pre-allocated out too small;
 *   - the errors of N_toocde, N_toocco, N_fitcpa, N_fitcik, N_fitspr, N_asckim, N_fitrma,
 *     N_fitcim, N_toocrp and N_kntref, passed on unchanged; 15 out of memory.
 */
KW_API short N_fitsvp(Point **rows, long n, long *counts, short p, short q, double w,
                      OppositeCurvePair uPair, OppositeCurvePair vPair, Surface *out,
                      AllocationStack *boundaryStack, AllocationStack *stack);

/* ==== Skinning within a tolerance and sweeping one section ==== */

/**
 * @brief Skin through section curves with as few control points across as a tolerance allows.
 *
 * For start degrees q = qmin..qmax: the interpolating skin of degree q at
 * the sections' chord-length parameters (N_ascgsu on N_fitkni knots,
 * N_fitknd for a closed family), its knots across removed within tol
 * against an error grid at the section control points (N_fitsra in the
 * skin direction); then, while the degree is below qmax, the degree is
 * raised by one on the same interior knots with one control point more, the
 * skin refitted by least squares (N_ascasu) and every inner section
 * measured (N_ascici, projections within 1e-5 of the largest section size,
 * cosine 1e-7), and knots are removed again. A raise beyond n + 1 control
 * points, a failed refit or measure, or an inner section beyond tol starts
 * over one degree higher; at qmax the interpolating skin with its knots
 * removed is accepted, so the result always has degree qmax across. Such a
 * start over leaves NERR as the failing service set it.
 * @param[in,out] sections     n + 1 section curves; changed in place by the
 *                             compatibility step and the closure test; not null.
 * @param[in]     n            highest section index, n >= qmax.
 * @param[in]     compatible   1 makes the sections compatible and removes their knots
 *                             together within compatTol (N_tooacc); else every section
 *                             must have section 0's sizes and kinds.
 * @param[in]     close        1 allows a closed skin; any other value never closes.
 * @param[in]     qmin         lowest degree across, 1..qmax.
 * @param[in]     qmax         degree of the result across, qmin..n.
 * @param[in]     compatTol    tolerance of the compatibility step's knot removal.
 * @param[in]     tol          tolerance of the deviation bound at every section control point.
 * @param[in]     direction    DirectionFlag: 1 skin in u, 2 skin in v.
 * @param[out]    out          the skin; empty (compacted when it ends smaller) or with room
 *                             for degree qmax and N + 1 control points across (N = n, n + 2
 *                             when closed; keeps its arrays); not null.
 * @param[in,out] compatStack  the stack that owns the sections' arrays; not null.
 * @param[in,out] outStack     the stack on which an empty out is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_ASCASE": qmax > n, qmax < qmin or qmin < 1 (nothing changed); compatible other
 *     than 1 and a section whose sizes or kinds differ from section 0's;
 *   - 13 "N_ASCASE": direction other than 1 or 2;
 *   - 9 "N_ASCASE": pre-allocated out too small;
 *   - 5 "N_ASCASE": a result weight outside [WMIN, WMAX];
 *   - the errors of N_tooacc, U_arecuc, N_fitspa, N_ascgsu, N_fitsra and U_surcmp, passed
 *     on unchanged; 15 out of memory, also inside a refit or a measure.
 */
KW_API short N_ascase(Curve **sections, long n, short compatible, short close, short qmin,
                      short qmax, double compatTol, double tol, short direction, Surface *out,
                      AllocationStack *compatStack, AllocationStack *outStack);

/**
 * @brief Sweep one section along a trajectory: copies placed in travelling frames, then skinned.
 *
 * Section parameters on the trajectory: with q = 0 the trajectory's degree
 * and averaged knots (n raised to the trajectory's highest control index,
 * midpoints of the longest spans inserted into a copy of its knots when n
 * is larger; a closed trajectory takes two more and shifts the averages by
 * one knot); otherwise n + 1 equal-chord parameters (N_curesp within 0.01
 * of the trajectory's extent) with N_fitkni knots (N_fitknd when closed).
 * Each copy of the section is scaled about its origin by the point of the
 * scaling curve at its parameter, then placed so that a section point
 * (x, y, z) goes to P + x T + y (V x T) + z V (P, T the trajectory point
 * and unit tangent, V the up vector carried from V0 by N_asccbv over k
 * intermediate steps). The copies are interpolated at the parameters
 * (N_ascgsu, tol below PTOL) or skinned within tol with degrees 2 to q'
 * (N_ascase). Nothing is written to out before the skin; the caller's
 * curves are not changed. The routine reports under its own name only a
 * negative q and a frame count that overflows.
 * @param[in]  trajectory  the trajectory; closed when its end control points lie within
 *                         MTOL; not null.
 * @param[in]  section     the section in its own coordinates; not null.
 * @param[in]  n           highest copy index; n >= 2 unless q is 0.
 * @param[in]  k           intermediate frame steps between copies, <= 0 counts as 1.
 * @param[in]  scaling     scale factors along the section's x, y, z axes over the
 *                         trajectory's range, or null for none.
 * @param[in]  q           skin degree across the copies, >= 0; 0 takes the trajectory's
 *                         degree and knots.
 * @param[in]  V0          up vector at the trajectory start, perpendicular to the tangent
 *                         there (normalised, not projected).
 * @param[in]  direction   DirectionFlag: 1 the trajectory runs along u, 2 along v.
 * @param[in]  tol         below PTOL: interpolation; otherwise the skin's tolerance.
 * @param[out] out         the surface; empty or large enough; not null.
 * @param[in,out] stack    the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set by the service that failed:
 *   - 14 "N_ASCSWE": q negative (before anything is done), or k so large that the
 *     n (k + 1) frame parameters overflow a long;
 *   - 14 "N_CURESP": q not 0 and n <= 1;
 *   - 6 "N_CUREVN": a section parameter outside the scaling curve's range;
 *   - 17 "G_VECNOR" or "G_VECNIP": a vanishing trajectory derivative, a degenerate frame
 *     or a zero V0;
 *   - 13, 14 "N_ASCGSU": direction other than 1 or 2, or a closed trajectory whose end
 *     copies do not coincide;
 *   - 13, 14 "N_ASCASE": direction, or (tolerance skin) a degree below 2 or above n;
 *   - the other errors of the skins; 15 out of memory.
 */
KW_API short N_ascswe(Curve *trajectory, Curve *section, long n, long k, Curve *scaling, short q,
                      Point V0, short direction, double tol, Surface *out,
                      AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_SURFACES_H */
