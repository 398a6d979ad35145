/* knotwork queries routines. */
#ifndef KNOTWORK_QUERIES_H
#define KNOTWORK_QUERIES_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: curve queries) ==== */
/* Statuses: 0 success, 1 failure with NERR set. side is an
 * EvaluationSide (1 right-hand, 2 left-hand limit). */

/* Point inversion: Newton from u0 towards the curve point nearest to P;
 * *u and *point hold the nearest point met (also after error 12). */
KW_API short N_gprpin(Curve *curve, double u0, double eps1, double eps2, double *u, Point *point,
                      Point P);
/* The curve point nearest to P without a start: samples per span (kept in
 * cache when one is given), three refined starts; dmax >= 0 limits the
 * search radius and *found tells whether a point lay within it. */
KW_API short N_gprgcp(Curve *curve, double dmax, double eps1, double eps2,
                      ClosestPointCache *cache, double *u, Point *point, short *found,
                      AllocationStack *stack, Point P);

/* *point = C(u) and *tangent = the unit tangent; error 17 when C' = 0. */
KW_API short N_curtan(Curve *curve, double u, short side, Point *point, Point *tangent);
/* The Frenet frame at u: point, unit tangent, principal normal and
 * binormal; error 3 below degree 2, 17 at a straight or singular point. */
KW_API short N_curfre(Curve *curve, double u, short side, Point *point, Point *tangent,
                      Point *normal, Point *binormal);
/* *kappa = the curvature at u; mode 1 also gives point, tangent, centre of
 * curvature and binormal (error 11 for zero curvature), other modes point
 * and tangent. */
KW_API short N_curcrv(Curve *curve, double u, short side, double *kappa, Point *point,
                      Point *tangent, short mode, Point *centre, Point *binormal);
/* *dkappa = the derivative of the curvature with respect to u. */
KW_API short N_curcdr(Curve *curve, double u, short side, double *dkappa);
/* out[1], out[2] = the first and second derivatives at u of the planar
 * offset at distance d (left of the tangent seen from normal's tip). */
KW_API short N_curodr(Curve *curve, double u, double d, short side, Point *out, Point normal);
/* out[0..2] = the point and first two derivatives of Q + f E at u; error
 * 14 when the three knot ranges differ. */
KW_API short N_curfod(Curve *Q, double u, CurveFunction *f, Curve *E, short side, Point *out);

/* *closed = 1 when the curve closes with continuity of the order (0 to 2,
 * else error 14) within the tolerances. */
KW_API short N_curcgc(Curve *curve, long order, ClosureTolerances *tol, short *closed);

/* *type = 1 for a line (P1 start, P2 chord), 2 for a circle or arc (P1
 * centre, P2 axis, P3 and P4 in-plane axes, radius, sweep in degrees), 11
 * for neither; status 1 only when storage or the circle's frame fails. */
KW_API short N_curtyp(Curve *C, double tol, Point *P1, Point *P2, Point *P3, Point *P4,
                      double *radius, double *sweep, short *type);

/* *box = the box of the Euclidean control points. */
KW_API short N_curbox(Curve *C, Box *box);
/* *size = the diagonal of the control-point box. */
KW_API short N_curext(Curve *C, double *size);
/* *box = the box of the Euclidean control net. */
KW_API short N_surbox(Surface *S, Box *box);
/* *size = the diagonal of the control-net box. */
KW_API short N_surext(Surface *S, double *size);
/* The Euclidean control point nearest to the origin (the first of equals)
 * and its distance. */
KW_API void N_curipv(Curve *C, Point *P, double *distance);
/* The Euclidean control point farthest from the origin (the first of
 * equals) and its distance. */
KW_API void N_curmpv(Curve *C, Point *P, double *distance);
/* The Euclidean net point farthest from the origin, row by row. */
KW_API void N_surmpv(Surface *S, Point *P, double *distance);
/* *mean = the mean distance from the origin of the curve points at the
 * Greville abscissae. */
KW_API short N_curadm(Curve *C, double *mean);

/* Tolerance modes of the length and polyline routines: 1 absolute, 2
 * relative (times the size or length the routine names). */

/* *length = the arc length between a and b (lines by chord, arcs exactly,
 * other pieces within tol); error 13 for a mode other than 1 or 2. */
KW_API short N_gprcle(Curve *curve, double a, double b, double tol, short mode, double *length);
/* *u and *point at the fraction t of the curve's length; *length < 0 asks
 * for the length to be measured and stored there, >= 0 is taken as it. */
KW_API short N_gprpal(Curve *curve, double t, double tol, double shapeTol, short mode,
                      double *length, double *u, Point *point);
/* Target search in the Bezier segment Q on [t0, t1]: adds the doubled
 * lengths of flat pieces to *sum until the doubled target is passed, then
 * *found = 1 and [*ta, *tb] holds the piece where it lies. */
KW_API short L_bezlen(ControlPoint *Q, short p, double target, double *allowance, double *sum,
                      double t0, double t1, double *ta, double *tb, short *found);

/* A polyline within tol of the curve (mode 2: tol times its length):
 * selector 1 points, 2 parameters, else both, on the stack; *last = the
 * highest vertex index. Error 14 when the tolerance used is not positive. */
KW_API short N_gprcla(Curve *curve, double tol, short mode, short selector, Point **points,
                      double **params, long *last, AllocationStack *stack);
/* Feet and parameters of the points Q[0..n], ordered along the curve, on a
 * polyline within tol times the curve's length; error 11 for a point that
 * projects onto no remaining leg. */
KW_API short N_gprpcp(Curve *curve, Point *Q, long n, double tol, Point **feet, double **params,
                      AllocationStack *stack);

/* result (or the curve itself) = the curve with knots mapped so that each
 * breakpoint's knot is the arc length up to it (relative accuracy eps). */
KW_API short N_gprcap(Curve *curve, double eps, Curve *result, AllocationStack *stack);

/* *bound = the largest |C''| at p+1 samples per Bezier segment. */
KW_API short N_curbsd(Curve *curve, double *bound);
/* *bound = the largest second derivative of the planar offset at distance
 * d at 10p+1 samples per Bezier segment. */
KW_API short N_curbod(Curve *curve, double d, double *bound, Point normal);


/* ==== Surface normals, curvature, closure, point inversion, grids, reparametrisation, shape ==== */
/* (section: surface queries) */
/* Statuses: 0 success, 1 failure with NERR set. side u and side v are
 * EvaluationSides (1 right-hand, 2 left-hand limit). */

/* Point, unit tangents and unit normal (t_u x t_v normalised) at (u, v);
 * error 17 when a tangent or the normal vanishes. */
KW_API short N_surnor(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *point, Point *tangentU, Point *tangentV, Point *normal);
/* The same, with a vanished tangent returned as zero and the normal taken
 * from the mixed derivative on a collapsed boundary; error 17 when both
 * tangents vanish. */
KW_API short N_surnrp(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *point, Point *tangentU, Point *tangentV, Point *normal);
/* points[a][b] and unit normals[a][b] on the grid us[0..nu] x vs[0..nv]. */
KW_API short N_surngp(Surface *surface, double *us, double *vs, long nu, long nv, short sideU,
                      short sideV, Point **points, Point **normals);
/* table[1][0], [0][1], [2][0], [1][1], [0][2] = the first and second partial
 * derivatives of the unit normal at (u, v); error 11 for a vanishing normal. */
KW_API short N_surndr(Surface *surface, double u, double v, short sideU, short sideV,
                      Point **table);

/* Curvatures at (u, v) with the point, unit normal and unit tangents. kind 0:
 * Gaussian K and mean H; 1: principal curvatures k1 <= k2 with their unit
 * parameter-plane and space directions; 3: both; other kinds only the
 * point, normal and tangents. *umbilic is 1, or 0 where kinds 1 and 3 find
 * one double principal curvature (then only the space directions are
 * written, a tangent and normal x tangent). Error 11 when the quotients
 * are refused or no real curvature exists. */
KW_API short N_surcrv(Surface *surface, double u, double v, short sideU, short sideV,
                      short kind, double *K, double *H, Point *point, Point *normal,
                      Point *tangentU, Point *tangentV, double *k1, double *k2,
                      Point *paramDir1, Point *paramDir2, Point *dir1, Point *dir2,
                      short *umbilic);
/* Sampled upper estimates of |S_uu|, |S_uv| and |S_vv| over the surface:
 * the largest values at (p+1) x (q+1) samples per Bezier patch. */
KW_API short N_surbsd(Surface *surface, double *boundUU, double *boundUV, double *boundVV);
/* The same for the second derivatives of the unit normal, at (2p+1) x
 * (2q+1) samples per Bezier patch; error 11 where the normal vanishes. */
KW_API short N_surbnd(Surface *surface, double *boundUU, double *boundUV, double *boundVV);
/* The same for |S_uu| + d |n_uu|, |S_uv| + d |n_uv|, |S_vv| + d |n_vv| (the
 * second derivatives of the offset at distance d); samples where the normal
 * vanishes are passed over (NERR cleared). */
KW_API short N_surbod(Surface *surface, double d, double *boundUU, double *boundUV,
                      double *boundVV);
/* table[k][l], k + l <= 2: the partial derivatives of T = S + f D at (u, v);
 * error 14 when S, f and D do not share their end knots. */
KW_API short N_surfod(Surface *S, double u, double v, SurfaceFunction *f, Surface *D,
                      short sideU, short sideV, Point **table);

/* *result = 1 closed in u, 2 in v, 3 in both, 0 in neither of the tested
 * directions (1 u, 2 v, 3 both; others test nothing): order 0 compares the
 * opposite boundary rows or columns of the net within tol[0], order 1 also
 * the directions of the derivatives across the seam within tol[1] degrees.
 * MTOL is restored on every exit. Error 14 for an order other than 0, 1. */
KW_API short N_surcgc(Surface *surface, long order, ClosureTolerances *tol, short direction,
                      short *result);

/* Parameters (*u, *v) and the point of the surface nearest to P by Newton
 * iteration from (us, vs): converged within the distance eps1 or the
 * cosine eps2; the outputs hold the nearest point met, also after error
 * 12 (no convergence within ITLIM, singular system, far overshoots). */
KW_API short N_gprsin(Surface *surface, double us, double vs, double eps1, double eps2,
                      double *u, double *v, Point *point, Point P);

/* Tensor grid of a piecewise bilinear approximation flat within tol (mode
 * 2: tol relative to the size of the control net), by adaptive subdivision.
 * output 1: *grid = S at every (u_a, v_b); 2: the lists *u[0..nu] and
 * *v[0..nv]; 3: both; all on stack. *nu and *nv are always written. */
KW_API short N_gprsla(Surface *surface, double tol, short mode, short output, Point ***grid,
                      double **u, double **v, long *nu, long *nv, AllocationStack *stack);
/* Parameters of the points P[0..n] from their feet on the cells of the
 * grid of N_gprsla (tol relative): *points (copies of the accepted points,
 * in input order), *u, *v on stack, *count = accepted - 1 (-1: none).
 * nearestOnly 1 projects only the points nearest to a grid point in the
 * plane; dropEdge 1 refuses points with a foot near the boundary. */
KW_API short N_gprpsp(Surface *surface, Point *P, long n, short nearestOnly, short dropEdge,
                      double tol, Point **points, double **u, double **v, long *count,
                      AllocationStack *stack);

/* Approximate arc-length knots: each breakpoint becomes the mean, over
 * the iso-curves at the other direction's Greville abscissae, of its
 * arc-length knot (relative accuracy eps); domains start at 0, control
 * points unchanged; out may be the input (then only its knots change). */
KW_API short N_gprsap(Surface *surface, double eps, Surface *out, AllocationStack *stack);
/* The linear fractional map t -> (a t + b) / (c t + d) of the u (direction
 * 1) or v (2) knots with weights adjusted so that the shape stays; out may
 * be the input. The input becomes rational. Error 14 for a d - b c below
 * PTOL or a knot the map cannot take, 13 for a direction, 5 for a zero
 * weight; the input is unchanged on failure. */
KW_API short N_gprsrr(Surface *surface, double a, double b, double c, double d,
                      short direction, Surface *out, AllocationStack *stack);
/* Gives the end control points of the curve the weights w0 and wn (both in
 * [WMIN, WMAX], else error 5) by a linear fractional reparametrisation in
 * place, keeping shape and knot range; the curve is unchanged on failure. */
KW_API short N_gprsew(Curve *curve, double w0, double wn);
/* Lengths of the Euclidean control polylines: *area = longest u-running
 * times longest v-running, and their means over the columns and rows. */
KW_API short N_gprsme(Surface *surface, double *area, double *meanU, double *meanV);
/* *direction = (du, dv, 0) whose tangent du S_u + dv S_v best fits T at
 * (u, v) (least squares); error 11 at a degenerate point. */
KW_API short N_gprsti(Surface *surface, double u, double v, Point *direction, Point T);
/* Recognises the surface within tol as a plane (kind 3), a surface of
 * revolution (4 to 8), a ruled (9) or a translational (10) surface, or
 * none (11), with the data that rebuild it: *A (and *B for kind 9) the
 * generatrix or boundary curves on the stack, P1..P6 and D1..D5 the axis,
 * corner, sweep and radius data of the kind, *direction the parameter
 * direction of the characteristic lines or circles (1 u, 2 v, 12 none). */
KW_API short N_surtyp(Surface *S, double tol, Curve **A, Curve **B, Point *P1, Point *P2,
                      Point *P3, Point *P4, Point *P5, Point *P6, double *D1, double *D2,
                      double *D3, double *D4, double *D5, short *kind, short *direction,
                      AllocationStack *stack);
/* (end of section: surface queries) */

/* ==== (section: reparametrisation and curve parts) ==== */
/* Statuses: 0 success, 1 failure with NERR set. */

/* result (or the curve itself) = C(f(t)) of degree p q over f's domain,
 * with the fewest knots its continuity allows; f increases and its end
 * values are the curve's end knots. Error 3 for p q above DMAX, 11 for
 * breakpoints that cannot be matched, 4 for an over-multiple knot; in
 * place, a failure leaves the curve as it was. */
KW_API short N_gprcrp(Curve *curve, CurveFunction *f, Curve *result, AllocationStack *inStack,
                      AllocationStack *outStack);
/* toCurve = the images f(t) of f's breakpoints that are no curve knots;
 * toFunction = the parameters t with f(t) = u of the curve's breakpoints u
 * that are no knots of f. The incoming highest index of each list is its
 * capacity (error 9); error 14 when f's end values miss the end knots,
 * 12 when a breakpoint cannot be pulled back. */
KW_API short N_gprkvm(CurveFunction *f, KnotVector *curveKnots, short p, KnotVector *toCurve,
                      KnotVector *toFunction);
/* *t = the parameter with f(t) = v within eps (exact walk at degree 1,
 * Newton from t0 with at most itmax + 1 steps otherwise); error 14 for v
 * outside f's range, 12 when Newton fails. */
KW_API short N_gprcfi(CurveFunction *f, double v, double t0, double eps, long itmax, double *t);
/* result (or the curve itself) = the curve under t = (a u + b) / (c u + d)
 * with weights adjusted so that every point stays; the input becomes
 * rational. Error 14 for a d - b c below PTOL or a pole of the map in the
 * knot range, 5 for a zero weight; a failure changes nothing. */
KW_API short N_gprcrr(Curve *curve, double a, double b, double c, double d, Curve *result,
                      AllocationStack *stack);
/* Moves a rational curve onto [a, b] with both end weights w (in [WMIN,
 * WMAX], else error 5), in place and keeping its shape; a non-rational
 * curve is left alone. */
KW_API short N_gprcew(Curve *curve, double w, double a, double b);

/* Degenerate knot spans (collapsing to a point within tol): rows [start,
 * end] in *intervals on stack, *last their highest index (-1: none). */
KW_API short N_curgds(Curve *C, double tol, double ***intervals, long *last,
                      AllocationStack *stack);
/* Degenerate strips of a surface: u intervals where the iso-curves along u
 * collapse for every v (direction 1 or 3) and v intervals likewise
 * (direction 2 or 3), on stack; the lasts are -1 when none. */
KW_API short N_surgdp(Surface *S, double tol, short direction, double ***uIntervals,
                      long *uLast, double ***vIntervals, long *vLast, AllocationStack *stack);
/* The curve's range cut into straight (flag 1) and curved (flag 0) runs
 * within tol, covering it without gaps; error 3 below degree 2. */
KW_API short N_curglc(Curve *C, double tol, double ***intervals, short **flags, long *last,
                      AllocationStack *stack);
/* The curve's range cut at the interior knots where the tangent turns by
 * more than angle degrees (or vanishes on one side). */
KW_API short N_curg1s(Curve *C, double angle, double ***intervals, long *last,
                      AllocationStack *stack);

/* count+1 parameters from a to b (and their points) whose chords agree
 * with their mean within the relative tol, or the last of ITLIM passes;
 * points and params may each be null. Error 6 for a or b outside the
 * range, 14 for count below 2. */
KW_API short N_curesp(Curve *C, double a, double b, long count, double tol, Point *points,
                      double *params);
/* uParams[0..nu] and vParams[0..nv]: equal-chord parameters averaged over
 * families of iso-curves of the ranges, and the surface points on their
 * grid when grid is given. Error 6 for a range outside the knots, 14 for
 * nu or nv below 2 or only one parameter array given. */
KW_API short N_suresp(Surface *S, double uStart, double uEnd, double vStart, double vEnd,
                      long nu, long nv, double tol, Point **grid, double *uParams,
                      double *vParams);
/* (end of section: reparametrisation and curve parts) */

/* ==== Power-form conversion ==== */
/* (section: power-form pieces) */

/**
 * @brief Split a curve into power-form pieces, one per non-empty knot span.
 *
 * The curve is cut into Bezier segments by knot insertion, span by span in
 * increasing order, and each segment is converted into power-basis
 * coefficients. Piece k is a curve of degree p with p + 1 homogeneous
 * coefficients (index i the coefficient of the i-th power) and two knots
 * holding its interval.
 * @param[in]  curve   the curve; not null.
 * @param[in]  mode    7: each piece in a local parameter on [0, 1]; any
 *                     other value: in the curve's own parameter on its span
 *                     [U[a], U[b]].
 * @param[out] pieces  *pieces = the array of pieces, allocated whole on
 *                     stack.
 * @param[out] last    *last = the highest piece index.
 * @param[in,out] stack  the caller's stack, receives the pieces.
 * @return 0 on success; 1 on failure with NERR set (nothing allocated on
 *   the first three):
 *   - 1 "N_GPRCNP": n + p + 1 differs from the knots' highest index, or
 *     control points of mixed kinds;
 *   - 3 "N_GPRCNP": degree outside 1..28 (or above DMAX);
 *   - 4 "N_GPRCNP": invalid knots (end runs not p + 1 long, decreasing
 *     knots, an interior run longer than p);
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_gprcnp(Curve *curve, short mode, Curve ***pieces, long *last,
                      AllocationStack *stack);

/**
 * @brief Join power-form pieces into one B-spline curve and remove every
 *        joint knot that can go within MTOL.
 *
 * Each piece is converted to Bezier form on its interval and the segments
 * are placed one after another with knots of multiplicity p at the joints.
 * When every piece starts exactly where the previous one ends the joints
 * are those ends; otherwise the pieces are laid end to end from piece 0's
 * start, each keeping the length of its interval. N_toocra with tol MTOL
 * then reduces the result in place.
 * @param[in]  pieces  pieces[0..last]; not null; all of piece 0's degree p,
 *                     p + 1 coefficients of one kind, knot highest index 1
 *                     with an increasing interval.
 * @param[in]  last    the highest piece index, >= 0.
 * @param[out] result  the joined curve: an empty record or one that holds
 *                     n = (last + 1) p and knots to (last + 2) p + 1.
 * @param[in,out] stack  the caller's stack, receives the result's arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_GPRCPN": last < 0, a piece of another degree, coefficient count,
 *     kind or knot count than piece 0's, or with b <= a (result untouched);
 *   - 3 "N_GPRCPN": piece 0's degree outside 1..28;
 *   - 9 "N_GPRCPN": a pre-allocated result too small;
 *   - failures of the knot removal under "N_TOOCRA";
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_gprcpn(Curve **pieces, long last, Curve *result, AllocationStack *stack);

/**
 * @brief Split a surface into power-form patches, one per non-empty knot
 *        rectangle.
 *
 * The surface is cut into Bezier patches (u strips, then v pieces of each
 * strip) and each is converted into power-basis coefficients: patch [i][j]
 * covers the i-th non-empty u span and the j-th non-empty v span, with a
 * (p+1) x (q+1) net of homogeneous coefficients (index [k][l] the
 * coefficient of u^k v^l) and two knot vectors holding its rectangle.
 * @param[in]  surface  the surface; not null.
 * @param[in]  mode     7: each patch on [0, 1] x [0, 1] in local parameters;
 *                      any other value: in the surface's parameters on its
 *                      knot rectangle.
 * @param[out] patches  *patches = the grid (rows of patch pointers), whole on
 *                      stack.
 * @param[out] nu       *nu = the highest u index of the grid.
 * @param[out] nv       *nv = the highest v index of the grid.
 * @param[in,out] stack  the caller's stack, receives the grid.
 * @return 0 on success; 1 on failure with NERR set (nothing allocated on
 *   the first three):
 *   - 2 "N_GPRSNP": net and knots disagree, or points of mixed kinds;
 *   - 3 "N_GPRSNP": a degree outside 1..28 (or above DMAX);
 *   - 4 "N_GPRSNP": an invalid knot vector (end runs, decreasing knots, an
 *     interior run longer than the degree);
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_gprsnp(Surface *surface, short mode, Surface ****patches, long *nu, long *nv,
                      AllocationStack *stack);

/**
 * @brief Join a grid of power-form patches into one B-spline surface and
 *        remove every knot that can go within MTOL in both directions.
 *
 * Each patch is converted to Bezier form on its own rectangle and placed in
 * the net at rows i p..i p + p and columns j q..j q + q (a shared boundary
 * keeps the later patch's values). The u knots are the ends of the last
 * patch of each row when patches [i][0] each start exactly where the
 * previous one ends, else chained from the first start by those patches'
 * lengths; the v knots likewise along patches [0][j].
 * N_toosra (tol MTOL, direction 3) then reduces the result in place.
 * @param[in]  patches  patches[0..nu][0..nv]; not null; all of patch
 *                      [0][0]'s degrees, (p+1) x (q+1) nets, knot highest
 *                      indices 1 with increasing rectangles.
 * @param[in]  nu       highest u index of the grid, >= 0.
 * @param[in]  nv       highest v index of the grid, >= 0.
 * @param[out] out      the joined surface: an empty record or one large
 *                      enough for n = (nu+1) p, m = (nv+1) q.
 * @param[in,out] stack  the caller's stack, receives out's arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_GPRSPN": nu or nv < 0, or a patch whose degrees, net size,
 *     knot highest indices or rectangle do not fit (out untouched);
 *   - 3 "N_GPRSPN": a degree of patch [0][0] outside 1..28;
 *   - 9 "N_GPRSPN": a pre-allocated out too small;
 *   - failures of the knot removal under "N_TOOSRA";
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_gprspn(Surface ***patches, long nu, long nv, Surface *out,
                      AllocationStack *stack);
/* (end of section: power-form pieces) */

KW_END_DECLS

#endif /* KNOTWORK_QUERIES_H */
