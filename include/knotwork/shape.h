/**
 * @file shape.h
 * @brief Shape modification of curves and surfaces.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_SHAPE_H
#define KNOTWORK_SHAPE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: axial deformation) ==== */
/* CoordinateAxis: 1 x, 2 y, 3 z. AxialDeformationKind: 1 scale the
 * coordinate axis2, 2 scale the two coordinates other than axis, 3 twist
 * about axis, 4 shift the coordinate axis2. */

/**
 * @brief Deform one point along an axis by a scalar profile.
 *
 * With t the point's coordinate along axis and s = a f(t): kind 1 scales
 * coordinate axis2 by s, kind 2 scales the two coordinates other than axis
 * by s, kind 3 turns the point right-handedly about the coordinate axis
 * through the origin by a pi f(t) radians, kind 4 adds s to coordinate
 * axis2 (kinds 1 and 4 change nothing when axis2 = axis).
 * @param[in,out] P   the point; overwritten on success only; not null.
 * @param[in]  f      the profile, a valid curve function whose knot range
 *                    covers t; not null.
 * @param[in]  a      factor of the profile value.
 * @param[in]  kind   1..4 as above.
 * @param[in]  axis   the axis whose coordinate feeds the profile, 1..3.
 * @param[in]  axis2  the coordinate kinds 1 and 4 change, 1..3 (tested for
 *                    every kind).
 * @return 0 on success; 1 on failure with NERR set, P unchanged:
 *   - 13 "G_TRAAXL": axis, axis2 or kind out of range (axis is tested
 *     before the profile is evaluated, axis2 and kind after);
 *   - 6 "N_CFNEVN": t outside the profile's knot range; 1, 3, 4
 *     "N_CFNEVN": a malformed profile.
 */
KW_API short G_traaxl(Point *P, CurveFunction *f, double a, short kind, short axis, short axis2);

/**
 * @brief Deform a curve along an axis by a scalar profile, in place.
 *
 * Every control point's Euclidean point is deformed as by G_traaxl and
 * stored with its weight (a non-rational curve stays non-rational). A 2-D
 * curve comes back 3-D, its z 0 unless the deformation moved it. Every
 * control point is checked before any moves, so a failure leaves the curve
 * as it was; nothing is allocated.
 * @param[in,out] curve  a valid curve; not null.
 * @param[in]  f      the profile; its knot range must cover the control
 *                    points' coordinates along axis; not null.
 * @param[in]  a      factor of the profile value.
 * @param[in]  kind   1..4, as for G_traaxl.
 * @param[in]  axis   1..3, as for G_traaxl.
 * @param[in]  axis2  1..3, as for G_traaxl.
 * @return 0 on success; 1 with G_traaxl's report (13 "G_TRAAXL", 6
 *         "N_CFNEVN"), the curve unchanged.
 */
KW_API short N_shacax(Curve *curve, CurveFunction *f, double a, short kind, short axis, short axis2);

/**
 * @brief Deform a surface along an axis by a scalar profile, in place.
 *
 * N_shacax for every control point of the net, rows first.
 * @param[in,out] surface  a valid surface; not null.
 * @param[in]  f      the profile; not null.
 * @param[in]  a      factor of the profile value.
 * @param[in]  kind   1..4, as for G_traaxl.
 * @param[in]  axis   1..3, as for G_traaxl.
 * @param[in]  axis2  1..3, as for G_traaxl.
 * @return 0 on success; 1 with G_traaxl's report, the surface unchanged.
 */
KW_API short N_shasax(Surface *surface, CurveFunction *f, double a, short kind, short axis,
                      short axis2);

/* ==== (section: weight modification and control-point repositioning) ==== */
/* Mode 1 measures, hands the measured values back and moves; mode 2 moves
 * again with the caller's values from a mode-1 call. Both work in place on
 * the caller's record and allocate nothing. */

/**
 * @brief Pull a curve point towards a control point by changing its weight.
 *
 * Moves c(u) by the signed distance d along the line towards the Euclidean
 * control point E_i (away from it for d < 0) by multiplying w_i by
 * 1 + d / (R (D - d)); the control point keeps its Euclidean position.
 * @param[in,out] curve  a valid rational curve; not null.
 * @param[in]  i      the control point, 0..n.
 * @param[in]  u      the parameter of the point to move, in the knot range.
 * @param[in]  d      the signed distance, below D.
 * @param[in,out] w   mode 1 writes w_i, mode 2 reads it; not null.
 * @param[in,out] D   mode 1 writes |E_i - c(u)|, mode 2 reads it; not null.
 * @param[in,out] R   mode 1 writes the rational basis function of i at u,
 *                    mode 2 reads it; not null.
 * @param[in]  mode   1 or 2.
 * @return 0 on success; 1 on failure with NERR set, the curve unchanged (in
 *         mode 1 w, D and R may be written):
 *   - 7 "N_SHACMW": i outside 0..n;
 *   - 14 "N_SHACMW": a non-rational curve, or d / (R (D - d)) refused by the
 *     overflow guard (d = D among others);
 *   - 13 "N_SHACMW": mode other than 1 or 2;
 *   - 5 "N_SHACMW": the new weight outside [WMIN, WMAX] (d > D among others);
 *   - the evaluation's own report (6 for u outside the knot range).
 * A 2-D curve keeps its z marker.
 */
KW_API short N_shacmw(Curve *curve, long i, double u, double d, double *w, double *D, double *R,
                      short mode);

/**
 * @brief Pull a surface point towards a control point by changing its weight.
 *
 * N_shacmw for S(u, v) and control point P[i][j]; the changed control point
 * takes z from its Euclidean point (0 for a 2-D surface).
 * @param[in,out] surface  a valid rational surface; not null.
 * @param[in]  i      the control point's row, 0..n.
 * @param[in]  j      the control point's column, 0..m.
 * @param[in]  u      the u parameter of the point to move.
 * @param[in]  v      the v parameter of the point to move.
 * @param[in]  d      the signed distance, below D.
 * @param[in,out] w   as for N_shacmw; not null.
 * @param[in,out] D   as for N_shacmw; not null.
 * @param[in,out] R   as for N_shacmw (the surface's rational basis function); not null.
 * @param[in]  mode   1 or 2.
 * @return 0 on success; 1 with the errors of N_shacmw under "N_SHASMW" (7
 *         for i, then for j).
 */
KW_API short N_shasmw(Surface *surface, long i, long j, double u, double v, double d, double *w,
                      double *D, double *R, short mode);

/**
 * @brief Move a curve point by translating listed control points.
 *
 * Each listed control point moves by alpha f[l] G, weights kept, so that
 * c(u) moves by exactly d along G. Mode 1 sets to 0 the share of every
 * listed control point whose basis function at u is below PTOL times the
 * knot range, and computes alpha = d / (|G| sum f[l] R_l).
 * @param[in,out] curve    a valid curve; not null.
 * @param[in]  indices  k + 1 control point indices, each in 0..n; not null.
 * @param[in,out] f     k + 1 shares; mode 1 zeroes the negligible ones; not null.
 * @param[in]  k        the last list index.
 * @param[in]  u        the parameter of the point to move.
 * @param[in]  d        the distance to move.
 * @param[in,out] alpha mode 1 writes the common scale, mode 2 reads it; not null.
 * @param[in]  mode     1 or 2.
 * @param[in]  G        the direction of the move, any non-zero length.
 * @return 0 on success; 1 on failure with NERR set (in mode 1 before any
 *         control point moves; pruned shares may be written):
 *   - 7 "N_SHACRP": a listed index outside 0..n (every entry is tested);
 *   - 13 "N_SHACRP": mode other than 1 or 2;
 *   - 14 "N_SHACRP": the division refused (all shares zero or pruned, G of
 *     length 0);
 *   - the basis evaluation's own report (6 for u outside the knot range).
 * A 2-D curve keeps its z marker.
 */
KW_API short N_shacrp(Curve *curve, long *indices, double *f, long k, double u, double d,
                      double *alpha, short mode, Point G);

/**
 * @brief Move a surface point by translating listed control points.
 *
 * N_shacrp for S(u, v); an index is row (m + 1) + column, the negligible
 * threshold PTOL times the smaller knot range; moved control points take z
 * from their Euclidean points.
 * @param[in,out] surface  a valid surface; not null.
 * @param[in]  indices  k + 1 linear indices, each in 0..(n + 1)(m + 1) - 1; not null.
 * @param[in,out] f     k + 1 shares; not null.
 * @param[in]  k        the last list index.
 * @param[in]  u        the u parameter of the point to move.
 * @param[in]  v        the v parameter of the point to move.
 * @param[in]  d        the distance to move.
 * @param[in,out] alpha as for N_shacrp; not null.
 * @param[in]  mode     1 or 2.
 * @param[in]  G        the direction of the move.
 * @return 0 on success; 1 with the errors of N_shacrp under "N_SHASRP".
 */
KW_API short N_shasrp(Surface *surface, long *indices, double *f, long k, double u, double v,
                      double d, double *alpha, short mode, Point G);

/* ==== (section: curve constraint solver and point deformations) ==== */
/* SolverMode: 1 builds the constraint matrix and its solution matrix,
 * hands the solution back and applies it; 2 applies a solution kept from a
 * mode-1 call to new displacements. Free flags: one long per control
 * point, 1 free, 0 fixed. */

/**
 * @brief Change curve points and derivatives at parameters by moving free control points.
 *
 * Constraint k at parameter u[i] asks the derivative of order order[i][k]
 * of the curve at u[i] to change by delta[i][k]. Only free control points
 * move (their Euclidean positions; weights are kept), by dP = S D with S the
 * inverse of the constraint matrix A when the r + 1 rows equal the c + 1
 * free columns, the minimum-norm A^T (A A^T)^-1 with fewer rows and the
 * least-squares (A^T A)^-1 A^T with more. A 2-D curve stays 2-D. The control
 * points change only after every check and solve has passed.
 * @param[in,out] curve  a valid curve, changed in place.
 * @param[in]  u      constraint parameters u[0..n] in the knot range, any order.
 * @param[in]  n      highest parameter index, n >= 0.
 * @param[in,out] free  N + 1 flags, each 0 or 1; mode 1 clears the flags of
 *                    control points that influence no constraint.
 * @param[in]  delta  delta[i][0..last[i]]: the displacement vectors.
 * @param[in]  order  order[i][0..last[i]]: increasing derivative orders, read
 *                    in mode 1 only; each within 0..order[i][last[i]].
 * @param[in]  last   last[i] >= 0: highest constraint index at u[i].
 * @param[in]  mode   1 or 2 (SolverMode).
 * @param[in,out] solution  mode 1: receives S (an empty matrix, M_inirma, or
 *                    one large enough); mode 2: the S of the mode-1 call, full,
 *                    with c + 1 rows (flags equal to 1) and r + 1 columns.
 * @param[in,out] stack  the caller's stack; S is allocated on it.
 * @return 0 on success; 1 on failure with NERR set, the control points as
 *         they were (the flags may be updated):
 *   - 14 "N_SHACCA": n < 0; a flag other than 0 or 1; a last[i] < 0; an
 *     order outside its range (mode 1); no free control point left (mode 1);
 *     in mode 2 a solution matrix whose sizes do not fit;
 *   - 6 "N_SHACCA": u[0] or u[n] outside the knot range (inner ones: 6 from
 *     the span search);
 *   - 13 "N_SHACCA": mode other than 1 or 2;
 *   - 11 from the inversion: dependent constraints (or an order above the degree);
 *   - 15: out of memory.
 */
KW_API short N_shacca(Curve *curve, double *u, long n, long *free, Point **delta, long **order,
                      long *last, short mode, RealMatrix *solution, AllocationStack *stack);

/**
 * @brief The curve constraint solver that refuses more constraints than free control points.
 *
 * N_shacca, except that in mode 1, when the rows outnumber the free control
 * points, it writes *solved = 0 and returns 0 without building S or moving
 * anything (the flags are updated); otherwise it writes *solved = 1 just
 * before moving the control points.
 * @param[in,out] curve  as for N_shacca.
 * @param[in]  u      as for N_shacca.
 * @param[in]  n      as for N_shacca.
 * @param[in,out] free  as for N_shacca.
 * @param[in]  delta  as for N_shacca.
 * @param[in]  order  as for N_shacca.
 * @param[in]  last   as for N_shacca.
 * @param[in]  mode   as for N_shacca.
 * @param[in,out] solution  as for N_shacca.
 * @param[out] solved  0 refused, 1 solved; left as it was on a failure; not null.
 * @param[in,out] stack  as for N_shacca.
 * @return 0 on success (also when refused); 1 with the errors of N_shacca
 *         under "N_SHACCB" (and 14 for a null solved).
 */
KW_API short N_shaccb(Curve *curve, double *u, long n, long *free, Point **delta, long **order,
                      long *last, short mode, RealMatrix *solution, short *solved,
                      AllocationStack *stack);

/**
 * @brief Deform a copy of a curve towards points (projection onto the start curve kept).
 *
 * The points are projected once onto a polyline of the start curve (within
 * 0.001 of its control box diagonal); each pass deforms a fresh copy of the
 * increasingly refined start curve by the same displacements (minimum-norm
 * solve), measures the smoothed distances of the points to the result, and
 * stops when the largest is below tol, changes by less than 1 % of their
 * mean, or grows; otherwise knots go where the errors are largest.
 * @param[in]  curve   the start curve, not changed; not null.
 * @param[in]  points  the data Q[0..n]; not null.
 * @param[in]  n       highest data index.
 * @param[in]  k0      control points 0..k0 stay fixed (-1: none).
 * @param[in]  k1      the last k1 + 1 control points stay fixed (-1: none).
 * @param[in]  tol     target for the largest smoothed distance.
 * @param[out] out     the result, written only on success (set empty and
 *                     allocated anew on stack).
 * @param[out] done    1 when the target was met, else 0; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success (done = 0 is a normal outcome); 1 with the report of
 *         the routine that failed (14 from the refinement when no knot can
 *         be added, 11 from the solver, 15).
 */
KW_API short N_shacab(Curve *curve, Point *points, long n, long k0, long k1, double tol,
                      Curve *out, short *done, AllocationStack *stack);

/**
 * @brief Deform a copy of a curve towards points, re-projecting every pass.
 *
 * As N_shacab, but the start curve is copied into out first, every pass
 * projects the points onto the current out and deforms it cumulatively,
 * and the distances measured before a pass's deformation drive its stop
 * test.
 * @param[in]  curve   the start curve, not changed; not null.
 * @param[in]  points  the data Q[0..n]; not null.
 * @param[in]  n       highest data index.
 * @param[in]  k0      control points 0..k0 stay fixed (-1: none).
 * @param[in]  k1      the last k1 + 1 control points stay fixed (-1: none).
 * @param[in]  tol     target for the largest smoothed distance.
 * @param[in,out] out  the result (output rules of U_curcop on stack); after a
 *                     failure it holds the state of the failed pass.
 * @param[out] done    1 when the target was met, else 0; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success; 1 with the report of the routine that failed.
 */
KW_API short N_shacap(Curve *curve, Point *points, long n, long k0, long k1, double tol,
                      Curve *out, short *done, AllocationStack *stack);

/**
 * @brief Deform a copy of a curve until it passes through points.
 *
 * The points, given in their order along the curve, are projected onto a
 * polyline of the curve; knots are refined so the control points can
 * separate the parameters, and each pass moves every point not yet reached
 * by at most one step (the largest distance / steps, at least MTOL); a
 * point within one step is reached exactly and then held. When the points
 * outnumber the free control points a knot goes into the middle of the
 * longest span. The passes are capped at 2 (steps + n + k0 + k1) + 10.
 * @param[in]  curve   the start curve, degree 2 or more, not changed; not null.
 * @param[in]  points  the points Q[0..n]; not null.
 * @param[in]  n       highest point index.
 * @param[in]  k0      control points 0..k0 stay fixed (-1: none).
 * @param[in]  k1      the last k1 + 1 control points stay fixed (-1: none).
 * @param[in]  steps   passes in which the farthest point is brought onto the
 *                     curve, 1 or more.
 * @param[in,out] out  the result (output rules of U_curcop on stack); after a
 *                     failure it holds the state of the failed pass.
 * @param[in,out] stack  the caller's stack; holds out and its refined arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_SHACIN": steps < 1;
 *   - 11 "N_SHACIN": a point projects onto an end of the curve;
 *   - 12 "N_SHACIN": the pass limit reached;
 *   - 3 from the knot lists for a degree-1 curve; the callees' reports
 *     otherwise (15 for memory).
 */
KW_API short N_shacin(Curve *curve, Point *points, long n, long k0, long k1, long steps,
                      Curve *out, AllocationStack *stack);

/* ==== (section: surface constraint solver and point deformations) ==== */
/* Free flags come per net row (rowFree[0..N]) and per net column
 * (colFree[0..M]), each 0 or 1; control point (i, j) may move when both of
 * its flags are 1. */

/**
 * @brief Change surface points and mixed partials at parameter pairs by moving free control points.
 *
 * Constraint point k lies at (u[iu[k]], v[iv[k]]); its constraint l asks the
 * mixed partial of orders (orderU[k][l], orderV[k][l]) (0..5 each, any
 * order within a point) to change by delta[k][l]. Free control points
 * become columns in the order they are first met (constraint point by
 * constraint point, its supporting (p + 1) x (q + 1) points row by row);
 * the column list gives each column's flat index i (M + 1) + j. S is the
 * inverse, minimum-norm or least-squares solution as for N_shacca, with
 * inverses through singular values (negligible ones cut off), so a singular
 * system still gives a usable change. Weights are kept; a 2-D surface stays 2-D.
 * @param[in,out] surface  a valid surface, changed in place.
 * @param[in]  u       u values u[0..nu] in the u knot range.
 * @param[in]  v       v values v[0..nv] in the v knot range.
 * @param[in]  nu      highest u index, >= 0.
 * @param[in]  nv      highest v index, >= 0.
 * @param[in]  iu      per constraint point its u index, 0..nu.
 * @param[in]  iv      per constraint point its v index, 0..nv.
 * @param[in]  n       highest constraint point index, >= 0.
 * @param[in,out] rowFree  N + 1 row flags (0 or 1); mode 1 clears rows no u span reaches.
 * @param[in,out] colFree  M + 1 column flags (0 or 1); mode 1 clears columns no v span reaches.
 * @param[in]  delta   delta[k][0..last[k]]: the displacement vectors.
 * @param[in]  orderU  u orders (mode 1 only), >= 0.
 * @param[in]  orderV  v orders (mode 1 only), >= 0.
 * @param[in]  last    last[k] >= 0: highest constraint index of point k.
 * @param[in]  mode    1 or 2 (SolverMode).
 * @param[in,out] solution  mode 1: receives S (empty or large enough); mode 2:
 *                     the kept S, full, with sum (last[k] + 1) columns.
 * @param[in,out] columns  mode 1: receives the column list (on stack); mode 2:
 *                     the kept list, each entry a control point whose row and
 *                     column flags are set; not null.
 * @param[in,out] stack  the caller's stack for S and the column list.
 * @return 0 on success; 1 on failure with NERR set, the surface unchanged:
 *   - 14 "N_SHASCA": nu, nv or n < 0, a null columns, a flag other than 0 or
 *     1, an index outside its list, a last[k] < 0, a negative order (mode
 *     1), no free control point left, a kept S or column list that does not fit (mode 2);
 *   - 6 "N_SHASCA": a first or last parameter outside its knot range (inner
 *     ones: 6 from the span search);
 *   - 13 "N_SHASCA": mode other than 1 or 2;
 *   - 20 from the basis routine: an order above 5;
 *   - 11 from the inversion: a matrix whose largest singular value is not above 6e-8;
 *   - 15: out of memory.
 */
KW_API short N_shasca(Surface *surface, double *u, double *v, long nu, long nv, long *iu, long *iv,
                      long n, long *rowFree, long *colFree, Point **delta, long **orderU,
                      long **orderV, long *last, short mode, RealMatrix *solution,
                      long **columns, AllocationStack *stack);

/**
 * @brief The surface constraint solver by pivoted LU that refuses more constraints than free points.
 *
 * N_shasca with inverses by pivoted LU (a singular system fails with 11),
 * except that in mode 1, when the rows outnumber the free control points, it
 * writes *solved = 0 and returns 0 without moving anything (flags updated,
 * the column list not returned); otherwise *solved = 1 once the
 * displacements are formed.
 * @param[in,out] surface  as for N_shasca.
 * @param[in]  u       as for N_shasca.
 * @param[in]  v       as for N_shasca.
 * @param[in]  nu      as for N_shasca.
 * @param[in]  nv      as for N_shasca.
 * @param[in]  iu      as for N_shasca.
 * @param[in]  iv      as for N_shasca.
 * @param[in]  n       as for N_shasca.
 * @param[in,out] rowFree  as for N_shasca.
 * @param[in,out] colFree  as for N_shasca.
 * @param[in]  delta   as for N_shasca.
 * @param[in]  orderU  as for N_shasca.
 * @param[in]  orderV  as for N_shasca.
 * @param[in]  last    as for N_shasca.
 * @param[in]  mode    as for N_shasca.
 * @param[in,out] solution  as for N_shasca.
 * @param[in,out] columns   as for N_shasca.
 * @param[out] solved  0 refused, 1 solved; left as it was on a failure; not null.
 * @param[in,out] stack  as for N_shasca.
 * @return 0 on success (also when refused); 1 with the errors of N_shasca
 *         under "N_SHASCD" (11 from the LU factorisation for a singular system).
 */
KW_API short N_shascd(Surface *surface, double *u, double *v, long nu, long nv, long *iu, long *iv,
                      long n, long *rowFree, long *colFree, Point **delta, long **orderU,
                      long **orderV, long *last, short mode, RealMatrix *solution,
                      long **columns, short *solved, AllocationStack *stack);

/**
 * @brief Deform a copy of a surface towards scattered points.
 *
 * The points are projected once onto the start surface (those whose feet lie
 * in the border band are left out); each pass deforms a fresh copy of the
 * increasingly refined start surface by the same displacements, measures
 * the smoothed distances at the same parameters, and stops when the largest
 * is below tol, changes by less than 1 % of their mean, or grows; otherwise
 * the longest knot spans are halved in both directions.
 * @param[in]  surface  the start surface, not changed; not null.
 * @param[in]  points   the data Q[0..n]; not null.
 * @param[in]  n        highest data index.
 * @param[in]  k0u      net rows 0..k0u stay fixed (-1: none).
 * @param[in]  k1u      the last k1u + 1 rows stay fixed (-1: none).
 * @param[in]  k0v      net columns 0..k0v stay fixed (-1: none).
 * @param[in]  k1v      the last k1v + 1 columns stay fixed (-1: none).
 * @param[in]  tol      target for the largest smoothed distance.
 * @param[out] out      the result, written only when the routine stops
 *                      normally; a copy of the start surface when no point
 *                      projects inside (done = 0).
 * @param[out] done     1 when the target was met, else 0; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success (done = 0 is a normal outcome); 1 with the report of
 *         the routine that failed (14 from the refinement when a direction
 *         has no room for a knot, 15).
 */
KW_API short N_shasap(Surface *surface, Point *points, long n, long k0u, long k1u, long k0v,
                      long k1v, double tol, Surface *out, short *done, AllocationStack *stack);

/**
 * @brief Deform a copy of a surface so that it passes through scattered points.
 *
 * The points are projected once; those within 5 % of the knot range of an
 * edge are left out. With refine = 1 the knots are refined so that the knot
 * averages separate the clustered parameters; the free control points then
 * move by the full displacements, and while the solver refuses (more points
 * than free control points) one u and one v knot go into the middles of the
 * longest spans. The passes are bounded (error 12).
 * @param[in]  surface  the start surface, not changed; not null.
 * @param[in]  points   the points Q[0..n]; n = -1 gives the copy.
 * @param[in]  n        highest point index.
 * @param[in]  k0u      net rows 0..k0u stay fixed (-1: none).
 * @param[in]  k1u      the last k1u + 1 rows stay fixed (-1: none).
 * @param[in]  k0v      net columns 0..k0v stay fixed (-1: none).
 * @param[in]  k1v      the last k1v + 1 columns stay fixed (-1: none).
 * @param[in]  refine   1 refines at the parameter clusters (degrees 2 or more), else not.
 * @param[out] out      the result, set empty and copied on stack; after a
 *                      failure it holds the state reached.
 * @param[in,out] stack  the caller's stack; holds out and its refined arrays.
 * @return 0 on success (also when no point survives the edge band: the
 *         copy); 1 on failure: 12 "N_SHASIN" when the pass limit is
 *         reached, else the callee's report (11 from the solver for a singular
 *         system, 3 from the knot lists, 15).
 */
KW_API short N_shasin(Surface *surface, Point *points, long n, long k0u, long k1u, long k0v,
                      long k1v, short refine, Surface *out, AllocationStack *stack);

/* ==== (section: knot removal over index ranges) ==== */

/**
 * @brief Remove, within a tolerance, the knots of a curve whose indices lie in a range, in place.
 *
 * Greedy removal: the knot of least removal bound (N_toocrb) in first..last goes next (ties to
 * the lowest index); the error each removal may add is charged span by span (basis maxima from
 * N_kntmma, searched to 1e-5 times the knot range; a failed search uses neutral values and leaves
 * its report in NERR), and a knot whose charge would take a span above tol is marked not
 * removable until a removal near it gives it a fresh bound. A rational curve has tol scaled by
 * wmin / (1 + dmax) (N_curmwp) and refuses removals that would put a weight outside
 * [WMIN, WMAX] (such a knot keeps the error it was charged). Removing one copy of a multiple
 * knot leaves the others to later passes; last moves down with each removal.
 * @param[in,out] curve  a valid curve; changed in place; when a knot was removed it is compacted
 *                      onto stack (U_curcmp), otherwise its arrays are untouched; not null.
 * @param[in]  tol      largest allowed deviation of any point of the result from the input
 *                      (model units).
 * @param[in]  first    lowest knot index that may be removed, first > p.
 * @param[in]  last     highest knot index that may be removed, last <= n (first > last removes
 *                      nothing).
 * @param[in,out] stack  the stack that receives the compacted arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_SHACRA": an invalid curve record;
 *   - 7 "N_SHACRA": first <= p or last > n, nothing changed;
 *   - 15: out of memory (reported by the allocator);
 *   - the errors of N_toocrb and U_curcmp, passed on; removals made before such a failure stay
 *     (the sizes are consistent) but the record is not compacted.
 */
KW_API short N_shacra(Curve *curve, double tol, long first, long last, AllocationStack *stack);

/**
 * @brief Remove, within a tolerance, the u and v knots of a surface whose indices lie in two ranges.
 *
 * N_shacra on a net: the u candidate (least bound in uFirst..uLast over all columns,
 * N_toosrb) and the v candidate (in vFirst..vLast over all rows) compete and the smaller bound
 * goes next, v on a tie; the error is charged per span cell (u span by v span). After a removal
 * the bounds of its own direction are recomputed in the window it changed, and those of the
 * other direction over the changed lines only, folded into their running maximum; a knot of
 * the other direction marked not removable is measured over all its lines, since it has no
 * running maximum to fold into. Rational surfaces scale tol as N_shacra and test the weights
 * row by row before any row is changed.
 * @param[in,out] surface  a valid surface; changed in place, compacted onto stack (U_surcmp)
 *                        when a knot was removed; not null.
 * @param[in]  tol     largest allowed deviation of the result from the input (model units).
 * @param[in]  uFirst  lowest u knot index that may be removed, uFirst > p.
 * @param[in]  uLast   highest u knot index, uLast <= n (the highest net row index).
 * @param[in]  vFirst  lowest v knot index that may be removed, vFirst > q.
 * @param[in]  vLast   highest v knot index, vLast <= m (the highest net column index).
 * @param[in,out] stack  the stack that receives the compacted arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SHASRA": an invalid surface record;
 *   - 7 "N_SHASRA": an index range outside those limits, nothing changed;
 *   - 15: out of memory (reported by the allocator);
 *   - the errors of N_toosrb and U_surcmp, passed on (removals made before stay).
 */
KW_API short N_shasra(Surface *surface, double tol, long uFirst, long uLast, long vFirst,
                      long vLast, AllocationStack *stack);

/* ==== (section: warp profiles) ==== */
/* A warp profile of degree p: 2p + 1 coefficients, all 1 but the middle c[p], on the clamped
 * knots 0 (p + 1 times), 1/(p+1), ..., p/(p+1), 1 (p + 1 times); its middle coefficient's
 * Greville abscissa is 0.5. The surface profile is the tensor product of two such. */

/**
 * @brief Build a warp profile on [0, 1], or set the middle coefficient of one.
 *
 * @param[in]  value    the middle coefficient c[p].
 * @param[in]  p        the degree (mode 1: not tested against DMAX; a negative p makes the
 *                      allocator refuse the arrays); mode 2: must be the profile's degree.
 * @param[in,out] profile  mode 1: receives the profile (arrays and records on stack); mode 2:
 *                      a profile of degree p with 2p + 1 coefficients, of which only c[p] is
 *                      written; not null.
 * @param[in]  mode     1 build, 2 set the middle coefficient.
 * @param[in,out] stack  the caller's stack for the new arrays (mode 1); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_SHACRB": mode not 1 or 2;
 *   - 14 "N_SHACRB": mode 2 with a profile whose degree is not p or that has not 2p + 1
 *     coefficients, nothing written;
 *   - 15: out of memory (reported by the allocator; arrays already made stay on stack).
 */
KW_API short N_shacrb(double value, short p, CurveFunction *profile, short mode,
                      AllocationStack *stack);

/**
 * @brief Build a warp profile on the unit square, or set its middle coefficient.
 *
 * The tensor product of N_shacrb's profiles of degrees p and q: (2p + 1) x (2q + 1)
 * coefficients, all 1 but c[p][q].
 * @param[in]  value    the middle coefficient c[p][q].
 * @param[in]  p        the degree in u (mode 2: the profile's).
 * @param[in]  q        the degree in v (mode 2: the profile's).
 * @param[in,out] profile  mode 1: receives the profile; mode 2: a profile of degrees p, q and
 *                      (2p + 1) x (2q + 1) coefficients, of which only c[p][q] is written;
 *                      not null.
 * @param[in]  mode     1 build, 2 set the middle coefficient.
 * @param[in,out] stack  the caller's stack for the new arrays (mode 1); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_SHASRB": mode not 1 or 2;
 *   - 14 "N_SHASRB": mode 2 with a profile of other degrees or layout, nothing written;
 *   - 15: out of memory (reported by the allocator).
 */
KW_API short N_shasrb(double value, short p, short q, SurfaceFunction *profile, short mode,
                      AllocationStack *stack);

/* ==== (section: curve warping) ==== */
/* EditMode (short): 1 prepares (refinement, copy into out, the region and its data handed back)
 * and edits; 2 edits again into a separate out holding the prepared input's layout, from the
 * prepared input and the data step 1 handed back; 3 removes the knots the edit no longer needs
 * (N_shacra / N_shasra). Any other value is error 13. */

/**
 * @brief Warp a parameter range of a curve along a direction by a warp profile.
 *
 * The control points first..last - p - 1, whose basis functions live inside [a, b], move by
 * s(t) times the direction, t the control point's chord-length place in the range's polygon
 * (reflected past a curve end when the range sticks out, t then taken from [s0, s1] so that
 * the profile's [0, 1] spans [a, b]). s(t) = factor R(t) / R(0.5) for factor >= 0, R the
 * profile's middle rational basis function (N_cfnrbf), else the profile's value at t. Every
 * scale is found and checked before any control point is written. Mode 1 refines with refine =
 * 1: N_kntrki lists the knots raising the clipped ends to ma and mb and k = trunc((b' - a') /
 * (b - a) max(nk, 3p)) + 1 halvings, inserted into in in place (N_toocrf on stackIn). Mode 3
 * removes within tol the knots with indices p + 1 (a <= U[0]) or first + (p + 1) / 2, up to N
 * (b >= U[m]) or last - (p + 2) / 2. A 2-D curve stays 2-D.
 * @param[in,out] in     the curve; mode 1 with refine = 1 refines it in place on stackIn (shape
 *                       kept); not null.
 * @param[in]  a         start of the warp range; a < b, a < U[m].
 * @param[in]  b         end of the warp range; b > U[0]; the range may stick out of the knots.
 * @param[in]  nk        mode 1, refine = 1: the knot count is scaled from max(nk, 3p).
 * @param[in]  ma        multiplicity 1..p of the clipped start after refinement.
 * @param[in]  mb        multiplicity 1..p of the clipped end after refinement.
 * @param[in]  dircurve  null, or a curve whose point at t is the direction of a control point
 *                       at profile parameter t (its knot range must hold the parameters).
 * @param[in]  profile   the warp profile on [0, 1] (N_shacrb); not null.
 * @param[in]  factor    >= 0: the scale factor at t = 0.5; negative: the profile's values are
 *                       the scales.
 * @param[in]  tol       mode 3: tolerance of the knot removal (model units).
 * @param[in]  direction the displacement when dircurve is null (its length scales it).
 * @param[in]  mode      EditMode 1, 2 or 3.
 * @param[in]  refine    mode 1: 1 refines; 0 does not, and then at least p + 1 control points
 *                       must move; another value neither refines nor tests.
 * @param[in,out] parameters  mode 1: receives the profile parameters t[0..cnt], cnt = last - p
 *                       - first + 1, on stackOut; mode 2: that array; not null.
 * @param[in,out] first  mode 1: receives the lower span index of the moved range; modes 2, 3:
 *                       that value (mode 2: first >= 0); not null.
 * @param[in,out] last   mode 1: receives the upper span index (the moved control points are
 *                       first..last - p - 1); modes 2, 3: that value (mode 2: last - p - 1 <=
 *                       N); not null.
 * @param[in,out] out    the result: in itself (modes 1 and 3), an empty record (U_inicur) or a
 *                       large enough one (mode 1); mode 2: a record other than in with the
 *                       prepared in's control-point and knot highest indices and degree.
 * @param[in,out] stackIn   the stack that owns in (its refinement); not null.
 * @param[in,out] stackOut  the stack for out, the parameter array and the knot removal; not
 *                       null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_SHACWA": an invalid curve record;
 *   - 13 "N_SHACWA": mode outside 1..3;
 *   - 14 "N_SHACWA": a >= b, a >= U[m] or b <= U[0]; refine = 0 with fewer than p + 1 moved
 *     control points; a range polygon of no length; mode 2 with out equal to in, of another
 *     layout, or first, last outside out's control points; a scale that is not a finite number
 *     or R(0.5) refused by the division guard (nothing written);
 *   - 14 "N_KNTRKI": ma or mb outside 1..p; 7 "N_SHACRA": a mode 3 index range refused;
 *   - 15: out of memory; the errors of N_toocrf, N_cfnrbf, N_cfnevn, N_curevn, N_shacra, passed
 *     on. In mode 1 the curve may already have been refined.
 */
KW_API short N_shacwa(Curve *in, double a, double b, long nk, long ma, long mb, Curve *dircurve,
                      CurveFunction *profile, double factor, double tol, Point direction,
                      short mode, short refine, double **parameters, long *first, long *last,
                      Curve *out, AllocationStack *stackIn, AllocationStack *stackOut);

/* ==== (section: flattening) ==== */
/* Flattening mode: 0 region mode (the control points of a parameter region), 1 side mode
 * (every control point on the chosen side of the target). Side: as the side tests report it,
 * 1 left of or on a line (xy) or behind a plane, 2 right of a line or on the normal's side of
 * a plane or on it. */

/**
 * @brief Press part of a curve onto a line or a plane along a direction.
 *
 * The result is the input refined (refine = 1: N_kntrki lists the knots raising a and b to
 * ma and mb and max(nk, 3p) + 1 halvings, N_toocrf inserts them into out) or copied. Each
 * control point of the range (region mode: first..last - p - 1 from the spans of a and b, all
 * when a and b are the knot range's ends; side mode: all on the chosen side) moves, keeping its
 * weight, to: for a 3-D curve and a line, the line's point on the plane through it normal to D;
 * for a 2-D curve and a line, the closest approach of the line and the line through it along
 * D; for a plane, the plane's point on the line through it along D. Where no intersection
 * exists (D parallel to the target, a point off a segment) it stays. Then N_shacra removes,
 * within tol, the knots with indices first + (p + 1) / 2 (p + 1 when first = 0) up to
 * last - (p + 2) / 2 (n when last = n + p + 1). A 2-D curve stays 2-D; the input is unchanged.
 * @param[in]  curve    the curve; a valid record, unchanged; not null.
 * @param[in]  a        start of the region, a < b, a < U[m]; clamped to U[0].
 * @param[in]  b        end of the region, b > U[0]; clamped to U[m].
 * @param[in]  nk       refine = 1: least number of halvings (max(nk, 3p) + 1 are made).
 * @param[in]  ma       refine = 1: multiplicity 1..p of a after refinement.
 * @param[in]  mb       refine = 1: multiplicity 1..p of b after refinement.
 * @param[in]  line     the target line or segment, or null; only for 2-D curves in side mode.
 * @param[in]  plane    the target plane, or null; not both line and plane (none: nothing moves).
 * @param[in]  tol      tolerance of the knot removal (model units).
 * @param[in]  D        the direction of travel, as a vector.
 * @param[in]  mode     0 region mode, 1 side mode.
 * @param[in]  side     1 or 2: the side that moves in side mode.
 * @param[in]  refine   1 refines first, 0 copies (the region must then hold p + 1 control
 *                      points).
 * @param[out] out      the result: an empty record (U_inicur) or one large enough; a
 *                      record other than curve.
 * @param[in,out] inStack   the stack that owns curve; not null.
 * @param[in,out] outStack  the stack for out and the knot removal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_SHACFL": an invalid curve record;
 *   - 14 "N_SHACFL": a >= b, a >= U[m] or b <= U[0] (out untouched); without refinement a
 *     region of p or fewer control points (out holds the copy);
 *   - 13 "N_SHACFL": mode, refine or side out of range, both line and plane, or a 3-D curve
 *     with a line in side mode (out untouched);
 *   - 14 "N_KNTRKI": ma or mb outside 1..p; 17, 11 from the intersections (zero D, zero line
 *     direction or normal); 15: out of memory; the errors of N_toocrf, N_kntfsp and N_shacra,
 *     passed on (out as far as it was built).
 */
KW_API short N_shacfl(Curve *curve, double a, double b, long nk, long ma, long mb, Line *line,
                      Plane *plane, double tol, Point D, short mode, short side, short refine,
                      Curve *out, AllocationStack *inStack, AllocationStack *outStack);

/**
 * @brief Press part of a surface onto a plane along a direction.
 *
 * The result is the input refined over the region polygon's box [umin, umax] x [vmin, vmax]
 * (clamped to the domain; refine = 1: max(nku, 3p) + 1 halvings in u with the ends raised to
 * mua, mub, then max(nkv, 3q) + 1 in v with mva, mvb) or copied. Region mode: the control
 * points of the spans of the box whose grid node lies inside the polygon (G_ispgpl) move; the
 * nodes are the chord-length parameters (N_fitspa) of the Euclidean control points around the
 * region mapped onto the box, moved inward by PTOL on the domain's edges. Side mode: every
 * control point on the chosen side of the plane moves. A moving point goes, weight kept, to
 * the plane's point on the line through it along D; where there is none it stays. Then
 * N_shasra removes within tol the knots of the box's index ranges (as N_shacfl per direction).
 * The input is unchanged.
 * @param[in]  surface  the surface; a valid record, unchanged; not null.
 * @param[in]  region   the closed region polygon in the parameter plane (x = u, y = v); its box
 *                      must overlap the domain; not null.
 * @param[in]  nku      refine = 1: least number of halvings in u.
 * @param[in]  nkv      refine = 1: least number of halvings in v.
 * @param[in]  mua      refine = 1: multiplicity 1..p of umin.
 * @param[in]  mub      refine = 1: multiplicity 1..p of umax.
 * @param[in]  mva      refine = 1: multiplicity 1..q of vmin.
 * @param[in]  mvb      refine = 1: multiplicity 1..q of vmax.
 * @param[in]  plane    the target plane; not null.
 * @param[in]  tol      tolerance of the knot removal (model units).
 * @param[in]  D        the direction of travel, as a vector.
 * @param[in]  mode     0 region mode, 1 side mode.
 * @param[in]  side     1 or 2: the side that moves in side mode.
 * @param[in]  refine   1 refines first, 0 copies (each direction of the box must then hold
 *                      degree + 1 control points).
 * @param[out] out      the result: an empty record (U_inisur) or one large enough; a record
 *                      other than surface.
 * @param[in,out] inStack   the stack that owns surface; not null.
 * @param[in,out] outStack  the stack for out and the knot removal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SHASFL": an invalid surface record;
 *   - 13 "N_SHASFL": mode, refine or side out of range (out untouched);
 *   - 14 "N_SHASFL": a polygon box outside the domain (out untouched); without refinement too
 *     few control points in a direction (out holds the copy);
 *   - 14 "N_KNTRKI": a multiplicity outside 1..degree; 14 "N_FITSPA": coincident grid points;
 *     17, 11 from the intersections; 15: out of memory; the errors of N_toosrf, N_kntfsp,
 *     G_ispgpl and N_shasra, passed on (out as far as it was built).
 */
KW_API short N_shasfl(Surface *surface, PointPolyline *region, long nku, long nkv, long mua,
                      long mub, long mva, long mvb, Plane *plane, double tol, Point D, short mode,
                      short side, short refine, Surface *out, AllocationStack *inStack,
                      AllocationStack *outStack);

/* ==== (section: crossings of a line and a planar curve) ==== */

/**
 * @brief Bracket a crossing of a line by a 2-D curve by sampling.
 *
 * The curve is sampled at 20 equal steps of [a, b] (b itself last); at the first sample on
 * another side of the line (G_lipost, xy) than C(a), [a, b] becomes the last sample on the old
 * side and that sample, and t their middle.
 * @param[in]  curve   the curve; a valid record whose knot range holds [a, b]; not null.
 * @param[in]  line    the line; not null.
 * @param[in,out] a    start of the interval; narrowed when a change of side is found; not null.
 * @param[in,out] b    end of the interval, b >= a; narrowed likewise; not null.
 * @param[out] t       the middle of the new bracket (unchanged when none); not null.
 * @param[out] found   1 when a change of side was found, else 0; not null.
 * @return 0 on success; 1 with the report of N_curevn when an evaluation fails.
 */
KW_API short L_refine(Curve *curve, Line *line, double *a, double *b, double *t, short *found);

/**
 * @brief Where a line crosses a 2-D curve.
 *
 * An end of [ua, ub] whose curve point lies within tol of the line's unbounded carrier is the
 * answer at once. Otherwise (start = 1: after bracketing with L_refine) up to 10 passes of up
 * to 10 steps: intersect the carrier with the tangent line at the current parameter, invert the
 * meeting point onto the curve (N_gprpin, eps1 = tol, cosine tolerance 1e-5) and stop when the
 * foot is within tol of it; a pass without convergence narrows the bracket (L_refine) and
 * restarts at its middle.
 * @param[in]  curve   a 2-D curve (z marker); not null.
 * @param[in]  line    the line; its carrier is used; not null.
 * @param[in]  ua      start of the parameter interval searched, within the knot range.
 * @param[in]  ub      end of the interval, ub >= ua.
 * @param[in]  t0      the starting parameter when start is not 1.
 * @param[in]  start   1 brackets a crossing by sampling first.
 * @param[in]  tol     the distance tolerance (model units).
 * @param[out] Q       the curve point found; not null.
 * @param[out] t       its parameter; not null.
 * @param[out] found   1 when a crossing in [ua, ub] was found, 0 otherwise (a normal outcome:
 *                     no change of side, a stalled step, or a crossing outside [ua, ub]); not
 *                     null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_SHALCI": a 3-D curve;
 *   - 12 "N_SHALCI": no convergence in 10 passes;
 *   - the errors of N_curevn, N_curder, G_displn and G_intlnl, passed on.
 */
KW_API short N_shalci(Curve *curve, Line *line, double ua, double ub, double t0, short start,
                      double tol, Point *Q, double *t, short *found);

/* ==== (section: curve bending) ==== */

/**
 * @brief Bend a region of a curve towards a planar bend curve along rays from a centre.
 *
 * Region control points k1..k2 - p - 1 slide along the ray from O: with Q the crossing of the
 * ray with the bend curve (N_shalci, tolerance 1e-4 times the diagonal of the box of the
 * curve's control points),
 * r = |Q - O| / |X - O| and s = L r / (1 + (L - 1) r), X goes to (1 - s) O + s X, weight kept
 * (L = 1 puts it on the bend curve; O and points on the bend curve stay). The control points
 * 0..k1 - 1 (when k1 > 0) and k2 - p..n (when k2 < n + p + 1) follow the rigid motions of the
 * xy plane (G_travec) that take the curve point at u1 (u2) to its bent place and its tangent
 * towards the meeting point of the curve's and the bend curve's tangent lines. Every crossing,
 * point and tangent is taken from the prepared input before any control point moves, so a
 * result in place equals a separate one, and a failure writes no control point. Mode 1 raises
 * a degree-1 input to degree 2 (N_toocde) and, with refine = 1, inserts into in the knots of
 * N_kntrki making u1, u2 knots plus max((k2 - k1 + 1)(p + 1), nkMin) halvings. Mode 3 removes
 * within tol the knots with indices p + 1 (k1 < p) or k1 + (p + 1) / 2 up to n (k2 > n) or
 * k2 - (p + 2) / 2. The bend works in the xy plane; a 2-D curve stays 2-D.
 * @param[in,out] in     the curve; mode 1 raises and refines it in place on stackIn; not null.
 * @param[in]  u1       start of the region, u1 < u2, u1 < U[m]; clamped to U[0].
 * @param[in]  u2       end of the region, u2 > U[0]; clamped to U[m].
 * @param[in]  nkMin    mode 1, refine = 1: the least number of halvings.
 * @param[in]  bend     the bend curve, 2-D; not null.
 * @param[in]  O        the centre of the bend.
 * @param[in]  L        the bend factor.
 * @param[in]  tol      mode 3: tolerance of the knot removal (model units).
 * @param[in]  mode     EditMode 1, 2 or 3.
 * @param[in]  refine   mode 1: 1 refines the region, any other value does not.
 * @param[in,out] k1    mode 1: receives the span of u1 (0 when u1 = U[0]); modes 2, 3: that
 *                      value; not null.
 * @param[in,out] k2    mode 1: receives the span of u2 (n + p + 1 when u2 = U[m]); modes 2, 3:
 *                      that value (mode 2: 0 <= k1 <= k2, k1 <= n, p <= k2 <= n + p + 1); not
 *                      null.
 * @param[in,out] out   the result: in itself (modes 1, 3) or a separate record (mode 1:
 *                      emptied with U_inicur and filled on stackOut; mode 2: a record other
 *                      than in with the prepared in's layout).
 * @param[in,out] stackIn   the stack that owns in; not null.
 * @param[in,out] stackOut  the stack for out and the knot removal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_SHACBE": an invalid curve record;
 *   - 13 "N_SHACBE": mode outside 1..3;
 *   - 14 "N_SHACBE": u1 >= u2 or a region outside the knot range; mode 1 without refinement
 *     with fewer than p + 1 control points in the region (k2 - p - k1 < p + 1); mode 2 with
 *     out = in, out of another layout or k1, k2 outside those limits (or k1 > k2 - p, rigid
 *     parts that overlap); a control point or end point closer to O
 *     than MTOL; a ray that meets the bend curve nowhere (out's control points as they were);
 *   - 14 "N_SHALCI": a 3-D bend curve; 12 "N_SHALCI": no convergence; 17 "G_VECNOR": a zero
 *     tangent; 15: out of memory; the errors of N_toocde, N_kntrki, N_toocrf, N_curder,
 *     G_intlnl, G_travec and N_shacra, passed on (in may already be raised and refined).
 */
KW_API short N_shacbe(Curve *in, double u1, double u2, long nkMin, Curve *bend, Point O,
                      double L, double tol, short mode, short refine, long *k1, long *k2,
                      Curve *out, AllocationStack *stackIn, AllocationStack *stackOut);

/* ==== (section: surface bends) ==== */

/**
 * @brief Bend a band u1 <= u <= u2 of a surface about a tube round an axis along u = uc.
 *
 * Band rows k1..k2 - p - 1 (k1, k2 the u spans of u1, u2; k1 = 0 when u1 = U[0], k2 = n + p + 1
 * when u2 = U[mu]). Each band control point X with band parameter t (its row's chord-length
 * parameter along v, N_fitcpa) has the axis point A = S(uc, v) + f N(uc, v), v = V[0] + t
 * (V[mv] - V[0]), N the unit normal (reversed when flip = 1); with Q = A + g (X - A) / |X - A|,
 * r = |Q - A| / |X - A| and s = L r / (1 + (L - 1) r), X goes to (1 - s) A + s X, weight kept
 * (L = 1 puts it on the tube). Per column, the rows 0..k1 - 1 (k1 > 0) and k2 - p..n (k2 < n +
 * p + 1) follow the frame motion (G_traort) that takes the surface point E at (u1, vmean) (at
 * (u2, vmean)) to its bent place about the axis point at vmean, the mean band v of the column,
 * and its u tangent T towards the meeting point of the tangent line and the line through the
 * tube point along dir x (dir x T): x -> Es + a (a . (x - E)) + t (T . (x - E)) + F2 (F1 . (x -
 * E)), a the unit vector along dir x T, F1 = a x T, F2 = a x t, a rigid motion. Every new
 * position is computed from the prepared input as it was and written at the end, so a result
 * in place equals a separate one and a failure moves nothing. Mode 1 raises a u degree of 1 to 2
 * (N_toosde) and, with refine = 1, inserts into in (N_toosrf, in place on stackIn) the knots of
 * N_kntrki making u1, u2 knots plus max((k2 - k1 + 1)(p + 1), nkU) u halvings and max(ns (q +
 * 1), nkV) v halvings over the whole v range (ns non-empty v spans). Mode 3 removes within tol
 * (N_shasra) the u knots from p + 1 (k1 < p) or k1 + (p + 1) / 2 to n (k2 > n) or k2 - (p + 2)
 * / 2 and every interior v knot.
 * @param[in,out] in       the surface; mode 1 raises and refines it in place; not null.
 * @param[in]  u1          start of the band, u1 <= uc, u1 < U[mu]; clamped to U[0].
 * @param[in]  uc          the axis's u, within the knot range.
 * @param[in]  u2          end of the band, u2 >= uc, u2 > U[0]; clamped to U[mu].
 * @param[in]  nkU         mode 1, refine = 1: least number of u halvings.
 * @param[in]  nkV         mode 1, refine = 1: least number of v halvings.
 * @param[in]  f           offset of the axis along the normal.
 * @param[in]  g           radius of the tube.
 * @param[in]  L           the bend factor.
 * @param[in]  tol         mode 3: tolerance of the knot removal (model units).
 * @param[in]  mode        EditMode 1, 2 or 3.
 * @param[in]  refine      mode 1: 1 refines, any other value does not.
 * @param[in]  flip        1 reverses the normal (the axis on the other side).
 * @param[in,out] params   mode 1: receives the band parameters [0..k2-p-1-k1][0..m] on
 *                         stackOut; mode 2: that grid; not null.
 * @param[in,out] k1       mode 1: receives the first band row; modes 2, 3: that value; not
 *                         null.
 * @param[in,out] k2       mode 1: receives the u span bounding the band; modes 2, 3: that value
 *                         (mode 2: 0 <= k1 <= k2 - p - 1 <= n); not null.
 * @param[in,out] out      the result: in itself (modes 1, 3) or a separate record (mode 1:
 *                         emptied and filled on stackOut; mode 2: a record other than in with
 *                         the prepared in's layout).
 * @param[in,out] stackIn  the stack that owns in; not null.
 * @param[in,out] stackOut the stack for out, the band parameters and the knot removal; not
 *                         null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SHASAB": an invalid surface record; 13 "N_SHASAB": mode outside 1..3;
 *   - 14 "N_SHASAB": uc outside [u1, u2], u1 >= U[mu] or u2 <= U[0]; a band without a row;
 *     mode 2 with out equal to in, of another layout, or k1, k2 outside those limits; a
 *     control point or band end point closer to its axis point than MTOL, or a bend rule
 *     without a finite factor;
 *   - 17 "G_VECNOR": a control point on its axis point, a zero turned tangent, or a band end
 *     point whose direction from its axis point is parallel to its u tangent;
 *   - the errors of N_toosde, N_kntfsp, N_kntrki, N_toosrf, U_surcop, N_fitcpa, N_surnor,
 *     G_intlnl, G_traort and N_shasra, passed on; 15: out of memory. In mode 1 the surface
 *     may already have been raised and refined.
 */
KW_API short N_shasab(Surface *in, double u1, double uc, double u2, long nkU, long nkV, double f,
                      double g, double L, double tol, short mode, short refine, short flip,
                      double ***params, long *k1, long *k2, Surface *out,
                      AllocationStack *stackIn, AllocationStack *stackOut);

/**
 * @brief Bend the part of a surface inside a polygon of its parameter plane towards a sphere.
 *
 * Centre O = S(uc, vc) + f N(uc, vc), N the unit normal (reversed when flip = 1). The image of
 * control point (i, j) is (U[0] + uParams[i] (U[mu] - U[0]), V[0] + vParams[j] (V[mv] -
 * V[0])), the chord-length parameters of the net (N_fitspa); one inside the polygon (G_ispgpl)
 * moves as X -> (1 - s) O + s X, s = L r / (1 + (L - 1) r), r = g / |X - O| (L = 1 puts it on
 * the sphere), weight kept. Every other control point whose segment from (uc, vc) to its
 * image crosses the polygon (G_intcpl, the leg carried from point to point, column by column)
 * follows the frame motion (G_traort) at the crossing, clamped to the knot ranges: the surface
 * point E there goes to its bent place Es, its unit tangents Tu, Tv turn to tu, tv towards the
 * meeting points of their lines with the lines through the sphere point along dir x (Tu x dir)
 * and (dir x Tv) x dir, and the frame (E; (Tv x N + Tu) / 2, (N x Tu + Tv) / 2, N) maps onto
 * (Es; (tv x nb + tu) / 2, (nb x tu + tv) / 2, nb), nb = tu x tv. A point whose segment crosses
 * nothing stays. Every new position is computed from the prepared input as it was and written
 * at the end, so a result in place equals a separate one and a failure moves nothing. Mode 1
 * raises degrees of 1 to 2 (N_toosde, u then v) and, with refine = 1, inserts into in
 * (N_toosrf, in place on stackIn) max(ns (p + 1), nkU) u and max(ns (q + 1), nkV) v halvings
 * over the whole ranges (ns the non-empty spans of each). Mode 3 removes within tol (N_shasra)
 * every removable interior knot of either direction.
 * @param[in,out] in       the surface; mode 1 raises and refines it in place; not null.
 * @param[in]  polygon     the closed region boundary, x = u and y = v; not null, at least
 *                         three points.
 * @param[in]  uc          the centre's u, within the u knot range.
 * @param[in]  vc          the centre's v, within the v knot range.
 * @param[in]  nkU         mode 1, refine = 1: least number of u halvings.
 * @param[in]  nkV         mode 1, refine = 1: least number of v halvings.
 * @param[in]  f           offset of the centre along the normal.
 * @param[in]  g           radius of the sphere.
 * @param[in]  L           the bend factor.
 * @param[in]  tol         mode 3: tolerance of the knot removal (model units).
 * @param[in]  mode        EditMode 1, 2 or 3.
 * @param[in]  refine      mode 1: 1 refines, any other value does not.
 * @param[in]  flip        1 reverses the normal.
 * @param[in,out] uParams  mode 1: receives uParams[0..n] on stackOut; mode 2: that array; not
 *                         null.
 * @param[in,out] vParams  mode 1: receives vParams[0..m] on stackOut; mode 2: that array; not
 *                         null.
 * @param[in,out] inside   mode 1: receives the inside flags [0..n][0..m] on stackOut; mode 2:
 *                         that grid; not null.
 * @param[in,out] out      the result: in itself (modes 1, 3) or a separate record (mode 1:
 *                         emptied and filled on stackOut; mode 2: a record other than in with
 *                         the prepared in's layout).
 * @param[in,out] stackIn  the stack that owns in; not null.
 * @param[in,out] stackOut the stack for out, the parameters, the flags and the knot removal;
 *                         not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SHASCB": an invalid surface record; 13 "N_SHASCB": mode outside 1..3;
 *   - 14 "N_SHASCB": uc or vc outside its knot range; mode 2 with out equal to in or of another
 *     layout; a control point or crossing point closer to the centre than MTOL, or a bend
 *     rule without a finite factor;
 *   - 17 "G_VECNOR": a control point at the centre or a zero turned tangent;
 *   - 14 "G_INTCPL": a polygon of fewer than three points;
 *   - the errors of N_toosde, N_kntrki, N_toosrf, U_surcop, N_fitspa, G_ispgpl, N_surnor,
 *     G_intlnl, G_intcpl, G_traort and N_shasra, passed on; 15: out of memory. In mode 1 the
 *     surface may already have been raised and refined.
 */
KW_API short N_shascb(Surface *in, PointPolyline *polygon, double uc, double vc, long nkU,
                      long nkV, double f, double g, double L, double tol, short mode,
                      short refine, short flip, double **uParams, double **vParams,
                      long ***inside, Surface *out, AllocationStack *stackIn,
                      AllocationStack *stackOut);

/* ==== (section: surface warps) ==== */

/**
 * @brief Raise a ridge into a surface along a polyline of its parameter plane.
 *
 * Region: the polyline's box widened by width on every side and clamped to the knot ranges,
 * [a, b] x [c, d]; rows k1u..k2u - p - 1 and columns k1v..k2v - q - 1 from the spans of a, b,
 * c, d (k1u = 1 when a = U[0], k2u = n + p when b = U[mu], likewise in v), so the first and
 * last rows and columns never move. Each region control point's parameter image comes from
 * the chord-length parameters (N_fitspa) of the region with one neighbour row and column on
 * each side, mapped onto [a, b] x [c, d]; its distance from the polyline (G_ispgpg) within
 * width, else -1, goes into the distance grid. A control point at distance dist moves by h
 * times the direction, weight kept: t = 0.5 (1 - dist / width), h = height R(t) / R(0.5)
 * with R the profile's middle rational basis function (N_cfnrbf) for height >= 0, else the
 * profile's value at t; the direction is dir or dirCurve's point at t. Every displacement is
 * found before any control point moves. Mode 1 with refine = 1 inserts into in (N_toosrf, in
 * place on stackIn, u then v) the knots of N_kntrki making a, b (c, d) knots plus max(3p, nkU)
 * + 1 (max(3q, nkV) + 1) halvings. Mode 3 removes within tol (N_shasra) the u knots from p + 1
 * (k1u < p) or k1u + (p + 1) / 2 to n (k2u > n) or k2u - (p + 2) / 2, likewise in v.
 * @param[in,out] in       the surface; mode 1 with refine = 1 refines it in place; not null.
 * @param[in]  polyline    mode 1: the ridge line, x = u and y = v; not null with a point.
 * @param[in]  nkU         mode 1, refine = 1: least number of u halvings less one.
 * @param[in]  nkV         the same in v.
 * @param[in]  dirCurve    null, or a curve whose point at t is the direction (its knot range
 *                         must hold [0, 0.5]).
 * @param[in]  dir         the direction when dirCurve is null (its length scales it).
 * @param[in]  profile     the warp profile on [0, 1] (N_shacrb); not null.
 * @param[in]  height      >= 0: the height on the polyline; negative: the profile's values are
 *                         the heights.
 * @param[in]  tol         mode 3: tolerance of the knot removal (model units).
 * @param[in]  width       half-width of the ridge in the parameter plane, >= PTOL.
 * @param[in]  mode        EditMode 1, 2 or 3.
 * @param[in]  refine      mode 1: 1 refines; 0 does not and needs more than p region rows and q
 *                         columns; another value neither refines nor tests.
 * @param[in,out] dist     mode 1: receives the distance grid [0..k2u-p-1-k1u][0..k2v-q-1-k1v]
 *                         on stackOut; mode 2: that grid; not null.
 * @param[in,out] k1u      mode 1: receives the first region row; modes 2, 3: that value; not
 *                         null (mode 2: 1 <= k1u <= k2u - p - 1 <= n - 1, likewise in v).
 * @param[in,out] k2u      mode 1: receives the u span bounding the region; modes 2, 3: that.
 * @param[in,out] k1v      as k1u for the columns.
 * @param[in,out] k2v      as k2u for the columns.
 * @param[in,out] out      the result: in itself (modes 1, 3) or a separate record (mode 1:
 *                         emptied and filled on stackOut; mode 2: a record other than in with
 *                         the prepared in's layout).
 * @param[in,out] stackIn  the stack that owns in; not null.
 * @param[in,out] stackOut the stack for out, the distance grid and the knot removal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SHASPW": an invalid surface record; 13 "N_SHASPW": mode outside 1..3;
 *   - 14 "N_SHASPW": width below PTOL; a polyline without points or whose box misses the knot
 *     domain; a region without a row or a column, or refine = 0 with at most p rows or q
 *     columns; mode 2 with out equal to in, of another layout or indices outside those
 *     limits; height >= 0 with R(0.5) zero or refused by the division guard, or a height that
 *     is not finite (no control point moved);
 *   - the errors of N_kntrki, N_toosrf, U_surcop, N_kntfsp, N_fitspa, G_ispgpg, N_cfnrbf,
 *     N_cfnevn, N_curevn and N_shasra, passed on; 15: out of memory. In mode 1 the surface may
 *     already have been refined.
 */
KW_API short N_shaspw(Surface *in, PointPolyline *polyline, long nkU, long nkV, Curve *dirCurve,
                      Point dir, CurveFunction *profile, double height, double tol, double width,
                      short mode, short refine, double ***dist, long *k1u, long *k2u, long *k1v,
                      long *k2v, Surface *out, AllocationStack *stackIn,
                      AllocationStack *stackOut);

/**
 * @brief Raise a bump into the part of a surface inside a polygon of its parameter plane.
 *
 * Region: the polygon's box [xmin, xmax] x [ymin, ymax] clamped to the knot ranges, [a, b] x
 * [c, d]; rows k1u..k2u - p - 1 and columns k1v..k2v - q - 1 from the spans of a, b, c, d,
 * with k1u = 1 when xmin = U[0] and 0 when xmin < U[0], k2u = n + p when xmax = U[mu] and
 * n + p + 1 when xmax > U[mu] (likewise in v): a boundary row or column moves only when the box
 * reaches beyond that edge. Box parameters uP[0..nu], vP[0..nv] (nu = k2u - p - k1u + 1, nv
 * likewise) are the chord-length parameters (N_fitspa) of the region bordered by one row and
 * column on each side (past an edge of the net the reflection 2 P[0] - P[1] of homogeneous
 * control points; each corner of the bordered grid the mean of the reflections along its two
 * sides, the one reflection along a side of more than one region row or column when the other
 * has one, the parallelogram of its three neighbours for a single region point), mapped onto the share [s0, s1] of the box inside the domain where it reaches
 * beyond. A region control point whose image (xmin + uP (xmax - xmin), ymin + vP (ymax -
 * ymin)) lies inside the polygon (G_ispgpl) moves by h times the direction, weight kept: h =
 * height R(s, t) / R(0.5, 0.5) with R the profile's middle rational basis function
 * (N_sfnrbf) for height >= 0, else the profile's value at (s, t); the direction is dir or
 * dirSurface's point at (s, t). Every displacement is found before any control point moves.
 * Mode 1 with refine = 1 inserts into in (N_toosrf, in place on stackIn, u then v) the knots
 * of N_kntrki raising a, b to maU, mbU (c, d to maV, mbV) plus trunc((b - a) / (xmax - xmin)
 * max(3p, nkU)) + 1 (likewise in v) halvings. Mode 3 removes knots as N_shaspw does.
 * @param[in,out] in       the surface; mode 1 with refine = 1 refines it in place; not null.
 * @param[in]  polygon     mode 1: the closed region boundary, x = u and y = v; not null with a
 *                         point.
 * @param[in]  nkU         mode 1, refine = 1: the u knot count is scaled from max(3p, nkU).
 * @param[in]  nkV         the same in v.
 * @param[in]  maU         multiplicity 1..p of a after refinement.
 * @param[in]  mbU         multiplicity 1..p of b.
 * @param[in]  maV         multiplicity 1..q of c.
 * @param[in]  mbV         multiplicity 1..q of d.
 * @param[in]  dirSurface  null, or a surface whose point at (s, t) is the direction (its knot
 *                         ranges must hold the box parameters).
 * @param[in]  dir         the direction when dirSurface is null (its length scales it).
 * @param[in]  profile     the warp profile on the unit square (N_shasrb); not null.
 * @param[in]  height      >= 0: the height in the middle of the box; negative: the profile's
 *                         values are the heights.
 * @param[in]  tol         mode 3: tolerance of the knot removal (model units).
 * @param[in]  mode        EditMode 1, 2 or 3.
 * @param[in]  refine      mode 1: 1 refines; 0 does not and needs more than p region rows and q
 *                         columns; another value neither refines nor tests.
 * @param[in,out] uP       mode 1: receives uP[0..nu] on stackOut; mode 2: that array; not null.
 * @param[in,out] vP       mode 1: receives vP[0..nv] on stackOut; mode 2: that array; not null.
 * @param[in,out] k1u      mode 1: receives the first region row; modes 2, 3: that value; not
 *                         null (mode 2: 0 <= k1u <= k2u - p - 1 <= n, likewise in v).
 * @param[in,out] k2u      mode 1: receives the u span bounding the region; modes 2, 3: that.
 * @param[in,out] k1v      as k1u for the columns.
 * @param[in,out] k2v      as k2u for the columns.
 * @param[in,out] inside   mode 1: receives the inside flags [0..nu-2][0..nv-2] on stackOut;
 *                         mode 2: that grid; not null.
 * @param[in,out] out      the result: in itself (modes 1, 3) or a separate record (mode 1:
 *                         emptied and filled on stackOut; mode 2: a record other than in with
 *                         the prepared in's layout).
 * @param[in,out] stackIn  the stack that owns in; not null.
 * @param[in,out] stackOut the stack for out, the parameters, the flags and the knot removal;
 *                         not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SHASRW": an invalid surface record; 13 "N_SHASRW": mode outside 1..3;
 *   - 14 "N_SHASRW": a polygon without points or whose box misses the knot domain; refine = 1
 *     with a box of no width or height (the guarded division refused, or a share that is not
 *     finite); a region without a row or a column, or refine = 0 with at most p rows or q
 *     columns; mode 2 with out equal to in, of another layout or indices outside those
 *     limits; height >= 0 with R(0.5, 0.5) zero or refused by the division guard, or a height
 *     that is not finite (no control point moved);
 *   - 14 "N_KNTRKI": a multiplicity outside 1..degree;
 *   - the errors of N_toosrf, U_surcop, N_kntfsp, N_fitspa, G_ispgpl, N_sfnrbf, N_sfnevn,
 *     N_surevn and N_shasra, passed on; 15: out of memory. In mode 1 the surface may already
 *     have been refined.
 */
KW_API short N_shasrw(Surface *in, PointPolyline *polygon, long nkU, long nkV, long maU, long mbU,
                      long maV, long mbV, Surface *dirSurface, Point dir,
                      SurfaceFunction *profile, double height, double tol, short mode,
                      short refine, double **uP, double **vP, long *k1u, long *k2u, long *k1v,
                      long *k2v, long ***inside, Surface *out, AllocationStack *stackIn,
                      AllocationStack *stackOut);

KW_END_DECLS

#endif /* KNOTWORK_SHAPE_H */
