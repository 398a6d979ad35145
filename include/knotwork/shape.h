/* knotwork shape routines. */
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

KW_END_DECLS

#endif /* KNOTWORK_SHAPE_H */
