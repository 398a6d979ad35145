/**
 * @file surfaces.h
 * @brief Skinning, sweeping, boundary and network surfaces (not built yet).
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
 *     section whose sizes or kinds differ from section 0's;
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

KW_END_DECLS

#endif /* KNOTWORK_SURFACES_H */
