/**
 * @file tessellate.h
 * @brief Trimmed-surface tessellation.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_TESSELLATE_H
#define KNOTWORK_TESSELLATE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Box classification ============================================== */

/**
 * @brief Classify an axis-parallel box against one closed trim polyline.
 *
 * Bounding-box rejection first, then containment of the loop in the box,
 * then a ray-parity count from the four corners and a test of every loop
 * segment against the four sides. Allocates nothing and sets no error.
 * @param[in] U      u coordinates of the loop, n + 1 of them, the last
 *                   repeating the first; not null.
 * @param[in] V      v coordinates likewise; not null.
 * @param[in] n      highest point index, n >= 1.
 * @param[in] lumin  smallest u of the loop.
 * @param[in] lumax  largest u of the loop.
 * @param[in] lvmin  smallest v of the loop.
 * @param[in] lvmax  largest v of the loop.
 * @param[in] ua     low u of the box, ua < ub.
 * @param[in] ub     high u of the box.
 * @param[in] va     low v of the box, va < vb.
 * @param[in] vb     high v of the box.
 * @param[in] tol    the domain tolerance, >= 0, in the loop's units.
 * @return -1 the box lies outside the loop, 0 the loop crosses the box or
 *   passes through a corner or along a side within tol, 1 the box lies
 *   inside the loop, 2 the loop lies inside the box at least tol from its
 *   sides.
 */
KW_API short N_tesbip(double *U, double *V, long n, double lumin, double lumax, double lvmin,
                      double lvmax, double ua, double ub, double va, double vb, double tol);

/**
 * @brief The BoxClass of a box against every loop of every trimmed region.
 *
 * Loop 0 of a region is its outer loop, loops 1..loopLast[r] its holes. A
 * box inside a hole of a region takes nothing from that region (another
 * region, an island inside the hole, may still hold it); a box that no
 * region holds or crosses is outside (-1). The scan of the regions stops
 * at the first region whose outer loop holds the box.
 * @param[in] U          U[r][l]: u array of loop l of region r; not null.
 * @param[in] V          V[r][l]: the v arrays likewise; not null.
 * @param[in] loopLast   per region the highest loop index (>= 0).
 * @param[in] pointLast  pointLast[r][l]: highest point index of each loop.
 * @param[in] R          highest region index, >= 0.
 * @param[in] lumin      lumin[r][l]: smallest u of each loop.
 * @param[in] lumax      largest u of each loop.
 * @param[in] lvmin      smallest v of each loop.
 * @param[in] lvmax      largest v of each loop.
 * @param[in] ua         low u of the box, ua < ub.
 * @param[in] ub         high u of the box.
 * @param[in] va         low v of the box, va < vb.
 * @param[in] vb         high v of the box.
 * @param[in] tol        the domain tolerance, >= 0.
 * @return the BoxClass: -1 outside, 0 crossed, 1 inside, 2 a loop lies
 *   inside the box, 3 crossed and a loop inside. Sets no error.
 */
KW_API short N_tesbit(double ***U, double ***V, long *loopLast, long **pointLast, long R,
                      double **lumin, double **lumax, double **lvmin, double **lvmax, double ua,
                      double ub, double va, double vb, double tol);

/**
 * @brief The BoxClass of a box against the loops of one trimmed region.
 *
 * As N_tesbit for a single region (its [r] rows), except that a box outside
 * the outer loop is -1 at once and no other region is looked at.
 * @param[in] U          U[l]: u array of loop l (0 the outer loop); not null.
 * @param[in] V          V[l]: the v arrays likewise; not null.
 * @param[in] pointLast  per loop the highest point index.
 * @param[in] loopLast   highest loop index, >= 0.
 * @param[in] lumin      per loop the smallest u.
 * @param[in] lumax      per loop the largest u.
 * @param[in] lvmin      per loop the smallest v.
 * @param[in] lvmax      per loop the largest v.
 * @param[in] ua         low u of the box, ua < ub.
 * @param[in] ub         high u of the box.
 * @param[in] va         low v of the box, va < vb.
 * @param[in] vb         high v of the box.
 * @param[in] tol        the domain tolerance, >= 0.
 * @return the BoxClass (-1, 0, 1, 2 or 3 as for N_tesbit). Sets no error.
 */
KW_API short N_tesbil(double **U, double **V, long *pointLast, long loopLast, double *lumin,
                      double *lumax, double *lvmin, double *lvmax, double ua, double ub,
                      double va, double vb, double tol);

/**
 * @brief The grid indices of the far corners of the box whose low corner
 *   lies at node (iu, iv) of a subdivision grid.
 *
 * The grid must be one made by N_tessub and (iu, iv) a node of it. When the
 * node holds a point that is the low corner of a box (both corner flags
 * set), the scans along the grid line stop at that box's high-u and high-v
 * corners, which such a grid always holds; otherwise both outputs are -1.
 * @param[in]  G      point-index grid [0..nu][0..nv], -1 no point; not null.
 * @param[in]  fu     per mesh point its low-u corner flag; not null.
 * @param[in]  fv     per mesh point its low-v corner flag; not null.
 * @param[in]  iu     u index of the node, 0..nu.
 * @param[in]  iv     v index of the node, 0..nv.
 * @param[out] outIu  u index of the box's high-u corner, or -1; not null.
 * @param[out] outIv  v index of the box's high-v corner, or -1; not null.
 */
KW_API void N_tesbox(long **G, short *fu, short *fv, long iu, long iv, long *outIu,
                     long *outIv);

/* ==== Flatness test =================================================== */

/**
 * @brief Decide whether a surface patch is flat within tol and, when not,
 *   which parameter range to halve.
 *
 * Flat: the control points lie in a slab at most tol wide, parallel to the
 * plane through the corners' centroid normal to their averaged corner
 * normals, and the four boundary rows and columns lie within tol of their
 * corner chords. The patch lies in that slab, and so does every triangle
 * spanned by points of the patch: such a triangle lies within tol of the
 * patch. The halving direction follows the spread of the control points'
 * distances from the plane. A patch closed in u
 * or v is flat only when it degenerates into a straight curve; collapsed
 * boundaries have their own rules. The direction code is not a
 * DirectionFlag: 1 = halve the v range, 2 = halve the u range.
 * @param[in]  patch  the patch; a valid surface, not null.
 * @param[in]  tol    the flatness tolerance (model units), > 0.
 * @param[out] flat   1 flat, 0 not flat; not null.
 * @param[out] d      halving direction, written only with flat = 0 and not
 *   always then (a patch with collapsed ends whose sides are not collapsed
 *   in pairs); not null.
 * @return 0 on success; 1 when a callee failed, with NERR set by it:
 *   - a failed iso-curve extraction (closed patches): flat and d unwritten;
 *   - 15 (allocator): out of memory; flat = 1;
 *   - 17: the average normal vanishes on the second attempt, or a surface
 *     normal fails; flat = 1;
 *   - 11: a refused point-to-segment distance; flat = 1.
 */
KW_API short U_issurf(Surface *patch, double tol, short *flat, short *d);

/* ==== Domain subdivision ============================================== */

/**
 * @brief Cut the rescaled domain [0, TES_LENU] x [0, TES_LENV] into boxes
 *   over which the surface is flat, classify them against the trim loops and
 *   return the grid of their corners.
 *
 * Rescales the surface's knots in place onto the rectangle, then halves
 * boxes depth first in the direction U_issurf names (a bent patch without a
 * direction across its longer side) until every box that is not outside
 * passes the test; a split line within 20 t of a loop's lowest or highest
 * point is moved 20 t away from it. Reads TES_AREA (initial sizes, the
 * ratio TES_AREA / tol clamped to [1, 500000], a ratio that is not a number
 * counting as 1), TES_LENU and TES_LENV. When the whole domain stays one
 * box, K[0][0] = 2 and every loop is clamped into the domain and cleared of
 * points within t of their predecessor (while it keeps more than four).
 * @param[in,out] surface  the surface; its knot vectors are rescaled in place.
 * @param[in]  tol        flatness tolerance, >= MTOL.
 * @param[in,out] U       U[r][l]: u array of loop l of region r (rescaled);
 *                        changed in the single-box case.
 * @param[in,out] V       the v arrays likewise.
 * @param[in]  loopLast   per region the highest loop index.
 * @param[in,out] pointLast  pointLast[r][l]: highest point index of each
 *                        loop; lowered in the single-box case.
 * @param[in]  R          highest region index, >= 0.
 * @param[in]  loopUmin   loopUmin[r][l]: smallest u of each loop.
 * @param[in]  loopUmax   largest u of each loop.
 * @param[in]  loopVmin   smallest v of each loop.
 * @param[in]  loopVmax   largest v of each loop.
 * @param[in]  t          the domain tolerance in rescaled units, >= 0.
 * @param[out] outU       u of the mesh points [0..N], on meshStack.
 * @param[out] outV       v of the mesh points, on meshStack.
 * @param[out] outFu      per mesh point 1 when it is the low-u corner of a
 *                        box, on workStack.
 * @param[out] outFv      per mesh point 1 when it is the low-v corner of a
 *                        box, on workStack.
 * @param[out] outN       highest mesh point index N.
 * @param[out] outG       point-index grid [0..nu][0..nv] (-1 none), on
 *                        workStack.
 * @param[out] outK       class grid [0..nu][0..nv]: the BoxClass of the box
 *                        whose low corner lies at the node, -2 none; on
 *                        workStack.
 * @param[out] outNu      highest index of the distinct u values (values
 *                        closer than PTOL count as one).
 * @param[out] outNv      highest index of the distinct v values.
 * @param[in,out] workStack  receives the flags, G and K.
 * @param[in,out] meshStack  receives u and v.
 * @return 0 on success; 1 on failure with NERR set, the outputs unwritten
 *   (the knot rescaling stays):
 *   - 19 "N_TESSUB": tol below MTOL;
 *   - 6 "N_TESSUB": a box to be examined narrower than PTOL;
 *   - 11 "N_TESSUB": a corner value not found among the distinct values;
 *   - the flatness test's error when it ran out of storage (15) or wrote no
 *     flag (its iso-curve extraction failed);
 *   - callee errors under their names (15 from the allocators, 14
 *     "M_UPRHAS", the sub-patch extraction "N_TOOSSG").
 */
KW_API short N_tessub(Surface *surface, double tol, double ***U, double ***V, long *loopLast,
                      long **pointLast, long R, double **loopUmin, double **loopUmax,
                      double **loopVmin, double **loopVmax, double t, double **outU,
                      double **outV, short **outFu, short **outFv, long *outN, long ***outG,
                      short ***outK, long *outNu, long *outNv, AllocationStack *workStack,
                      AllocationStack *meshStack);

/* ==== Trim-curve polylines ============================================ */

/**
 * @brief The chord error of the parameter interval [t0, t1] of a trim curve
 *   mapped onto the surface.
 *
 * Four curve points at t0, (2 t0 + t1)/3, (t0 + 2 t1)/3 and t1, their (x, y)
 * clamped into the surface's parameter rectangle, are mapped onto the
 * surface and interpolated by a cubic Bezier curve at chord-length
 * parameters; the error is the largest of the distances of its two inner
 * control points from the chord and of the surface point at the middle
 * parameter pair from the cubic's middle point.
 * @param[in]  surface  the surface; valid, not null.
 * @param[in]  curve    the trim curve in the surface's parameter domain
 *                      (Euclidean x is u, y is v); valid, not null.
 * @param[in]  t0       start of the interval, in the curve's knot range.
 * @param[in]  t1       end of the interval, in the curve's knot range.
 * @param[out] err      the error (model units); not null.
 * @return 0 on success; 1 when an evaluation, the cubic interpolation or a
 *   point-to-segment distance fails (their error stands; none of its own).
 */
KW_API short N_tespae(Surface *surface, Curve *curve, double t0, double t1, double *err);

/**
 * @brief The polyline of a trim curve whose chords, mapped onto the
 *   surface, stay within the chord tolerance.
 *
 * The curve is split at its corner knots and marched piece by piece: each
 * chord grows while its error (N_tespae) stays below w/2 and is halved back
 * into [w/2, w), w the tolerance capped so that its image in the parameter
 * domain stays at most 0.01 of the curve's box diagonal (reads TES_LENU and
 * TES_LENV) and never below MTOL. A degree-1 curve on a 2 x 2 net whose net
 * is a parallelogram within tol with a right angle at (0, 0) (|cos| below
 * 0.002) returns its control points unclamped. The point arrays start at
 * min(K, 4096) + 1 entries (K from the image length) and double when full;
 * on return they hold exactly n + 1 entries.
 * @param[in]  surface  the surface; valid, not null.
 * @param[in]  curve    the trim curve in the parameter domain; not null.
 * @param[in]  tol      chord tolerance (model units), >= MTOL.
 * @param[out] u        receives the u array [0..n], on stack.
 * @param[out] v        receives the v array [0..n], on stack.
 * @param[out] n        highest point index; -1 at once on the general path,
 *                      the real value on success; not null.
 * @param[in,out] stack  receives the two arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 19 "N_TESPTC": tol below MTOL (nothing written);
 *   - 11 "N_TESPTC": a piece that cannot be measured whose end images lie
 *     farther apart than w, or a chord whose error stays at or above w when
 *     halving reaches a step of PTOL (b - a) of its piece or no longer moves;
 *   - the code of a failing evaluation, interpolation or allocation (15).
 */
KW_API short N_tesptc(Surface *surface, Curve *curve, double tol, double **u, double **v,
                      long *n, AllocationStack *stack);

/**
 * @brief Test whether a trim curve is a straight piece on a side of the
 *   domain [umin, umax] x [vmin, vmax].
 *
 * When the control polygon is straight within t, both corner codes are
 * cleared and the sides 1 (u = umin), 2 (u = umax), 3 (v = vmin), 4 (v = vmax)
 * are tested in this order, each test that holds overwriting the one before.
 * Corner codes (1 (umin, vmin), 2 (umax, vmin), 3 (umin, vmax), 4 (umax, vmax))
 * are set only for a piece running counter-clockwise around the domain.
 * @param[in]  curve        the curve; valid, not null.
 * @param[in]  t            straightness and on-side tolerance, > 0.
 * @param[in]  umin         low u of the domain.
 * @param[in]  umax         high u of the domain.
 * @param[in]  vmin         low v of the domain.
 * @param[in]  vmax         high v of the domain.
 * @param[out] side         the side 1..4, written only when 1 is returned.
 * @param[out] startCorner  the corner the piece starts at, or 0; cleared when
 *                          the curve is straight.
 * @param[out] endCorner    the corner the piece ends at, or 0; likewise.
 * @return 1 when the curve is a straight piece on a side, else 0. Sets no
 *   error.
 */
KW_API short L_parbnd(Curve *curve, double t, double umin, double umax, double vmin,
                      double vmax, short *side, short *startCorner, short *endCorner);

/* ==== Crossings of trim polylines with box sides ====================== */

/**
 * @brief The crossings of a closed trim polyline with one directed box side,
 *   classified and ordered along the side's direction of travel.
 *
 * Sides run counter-clockwise around the box: 1 (u = umin) from (umin, vmax)
 * to (umin, vmin), 3 (v = vmin) from (umin, vmin) to (umax, vmin), 2 (u = umax)
 * from (umax, vmin) to (umax, vmax), 4 (v = vmax) from (umax, vmax) to
 * (umin, vmax). A crossing just beyond a side end is dropped when that end lies
 * on the domain boundary (TES_UMIN, TES_UMAX, TES_VMIN, TES_VMAX, compared
 * exactly). The closing-segment exception of a vertex lying on the side
 * applies only at vertex 0. Results lie exactly on the side's line.
 * @param[in]  ua       u of the side's start P0.
 * @param[in]  va       v of P0.
 * @param[in]  ub       u of the side's end P1.
 * @param[in]  vb       v of P1.
 * @param[in]  side     the side code, 1..4.
 * @param[in]  U        u array of the polyline [0..n], point n repeating
 *                      point 0; not null.
 * @param[in]  V        v array likewise; not null.
 * @param[in]  n        highest point index, n >= 3.
 * @param[in]  lumin    the loop's smallest u.
 * @param[in]  lumax    the loop's largest u.
 * @param[in]  lvmin    the loop's smallest v.
 * @param[in]  lvmax    the loop's largest v.
 * @param[in]  tol      the domain tolerance (rescaled units), > 0.
 * @param[out] outU     u of the crossings [0..h], on stack.
 * @param[out] outV     v of the crossings, on stack.
 * @param[out] outSeg   polyline segment index of each crossing, on stack.
 * @param[out] outCode  CrossingCode of each: 1 enter, -1 leave, 4 touch from
 *                      inside, 5 touch from outside or run along; on stack.
 * @param[out] outLast  h, the highest crossing index; -1 none (then only it
 *                      is written).
 * @param[in,out] stack  receives the result arrays, exactly h + 1 entries.
 * @return 0 on success; 1 on failure with NERR set, nothing written:
 *   - 13 "N_TESLPI": side code outside 1..4;
 *   - 15 (allocator): out of memory.
 */
KW_API short N_teslpi(double ua, double va, double ub, double vb, short side, double *U,
                      double *V, long n, double lumin, double lumax, double lvmin, double lvmax,
                      double tol, double **outU, double **outV, long **outSeg, short **outCode,
                      long *outLast, AllocationStack *stack);

/**
 * @brief Tolerant intersection of segment A (A0 to A1) with segment B
 *   (B0 to B1) in the parameter plane.
 *
 * The segments meet when their tolerance-widened ranges overlap, they are
 * not parallel (|determinant| >= LTOL), both divisions pass the overflow guard
 * and neither parameter overshoots its segment by more than tol in length.
 * t and s are stored as soon as they are computed, also when a later test
 * rejects. Sets no error.
 * @param[in]  a0u  u of A0.
 * @param[in]  a0v  v of A0.
 * @param[in]  a1u  u of A1.
 * @param[in]  a1v  v of A1.
 * @param[in]  b0u  u of B0.
 * @param[in]  b0v  v of B0.
 * @param[in]  b1u  u of B1.
 * @param[in]  b1v  v of B1.
 * @param[in]  tol  the tolerance, >= 0.
 * @param[out] x    u of the intersection: the midpoint of the two closest
 *                  points; not null.
 * @param[out] y    v of the intersection; not null.
 * @param[out] t    parameter on A (0 at A0, 1 at A1); not null.
 * @param[out] s    parameter on B; not null.
 * @return 1 when the segments meet within tol, else 0.
 */
KW_API long N_teslsi(double a0u, double a0v, double a1u, double a1v, double b0u, double b0v,
                     double b1u, double b1v, double tol, double *x, double *y, double *t,
                     double *s);

/**
 * @brief Side of a point against the directed line (x0, y0) to (x1, y1).
 * @param[in] x0  u of the line's start.
 * @param[in] y0  v of the line's start.
 * @param[in] x1  u of the line's end.
 * @param[in] y1  v of the line's end.
 * @param[in] px  u of the point.
 * @param[in] py  v of the point.
 * @return 1 when the point lies left of the line or on it, else 2.
 */
KW_API short L_sitest(double x0, double y0, double x1, double y1, double px, double py);

/**
 * @brief Corner filter of a side crossing: leave a crossing at a side's
 *   corner to the adjacent side when the probe point lies on that side's line.
 *
 * For the u sides (1, 2) accept becomes 0 when |py - corner v| < tol, for the v
 * sides (3, 4) when |px - corner u| < tol. Other side or which values change
 * nothing.
 * @param[in]  px      u of the probe (a neighbouring polyline vertex).
 * @param[in]  py      v of the probe.
 * @param[in]  ua      u of the side's start P0.
 * @param[in]  va      v of P0.
 * @param[in]  ub      u of the side's end P1.
 * @param[in]  vb      v of P1.
 * @param[in]  tol     the tolerance.
 * @param[in]  side    the side code.
 * @param[in]  which   1 the corner P0, 2 the corner P1.
 * @param[in,out] accept  set to 0 when the crossing is left to the adjacent
 *                        side, else unchanged; not null.
 */
KW_API void L_overlp(double px, double py, double ua, double va, double ub, double vb,
                     double tol, short side, short which, short *accept);

/**
 * @brief Grow the four arrays of a crossing list so that index need fits.
 *
 * When capacity < need the arrays (u, v, segment, code in this order, their
 * contents kept) grow to highest index max(2 capacity, need).
 * @param[in,out] u         the u array; its address may change.
 * @param[in,out] v         the v array.
 * @param[in,out] segment   the segment-index array.
 * @param[in,out] code      the code array.
 * @param[in,out] capacity  the arrays' current highest index (>= 0, or 0 for
 *                          one-entry arrays); the new one on success.
 * @param[in]  need         the index about to be written.
 * @param[in,out] stack     the stack holding the arrays.
 * @return 0 on success; 1 with error 15 (allocator) when a re-allocation
 *   fails, the arrays grown so far kept.
 */
KW_API short L_ralarr(double **u, double **v, long **segment, short **code, long *capacity,
                      long need, AllocationStack *stack);

/* ==== Clipping of boxes against trim loops ============================ */

/**
 * @brief Clip one subdivision box against the loops of a region into clip
 *   polygons of mesh point indices.
 *
 * Box code 1 gives the box boundary walk (its grid points counter-clockwise
 * from the (umin, vmax) corner); code 2 the walk (unless loop 0 is included)
 * and every loop inside the box shrunk by tol (every loop on a single-box
 * grid) as new points; codes 0 and 3 build the four side node lists from the
 * grid points and the loops' side crossings (sides 1, 3, 2, 4, which also
 * numbers the new points; a point on a side shared with a neighbouring box
 * is created once and handed over through the side-point buffer) and trace
 * the polygons along loops and sides; code 3 adds the loops inside the box.
 * Outer polygons run counter-clockwise, holes clockwise; traced results of
 * fewer than three points, or of no width (twice the area at most 0.01 tol
 * times the perimeter, as where a loop runs within tol along a side into a
 * corner) that hold no other polygon, are dropped. U, V and last are written back on
 * every exit, failure included (the arrays may have moved); the polygon
 * outputs only on success.
 * @param[in,out] U        mesh u array [0..last]; may move on pointStack.
 * @param[in,out] V        mesh v array likewise.
 * @param[in,out] last     highest mesh point index.
 * @param[in]  grid        point-index grid [0..iMax][0..jMax], -1 none.
 * @param[in]  iMax        highest u index of the grid.
 * @param[in]  jMax        highest v index of the grid.
 * @param[in]  i0          u index of the box's (umin, vmin) corner.
 * @param[in]  j0          v index of that corner.
 * @param[in]  i1          u index of the (umax, vmax) corner, > i0.
 * @param[in]  j1          v index of that corner, > j0.
 * @param[in]  boxCode     BoxClass of the box, 0..3.
 * @param[in]  loopU       per loop its u array (loop 0 the outer loop).
 * @param[in]  loopV       per loop its v array.
 * @param[in]  loopLast    per loop its highest point index (point n_k
 *                         repeating point 0).
 * @param[in]  nl          highest loop index.
 * @param[in]  loopUmin    per loop its smallest u.
 * @param[in]  loopUmax    per loop its largest u.
 * @param[in]  loopVmin    per loop its smallest v.
 * @param[in]  loopVmax    per loop its largest v.
 * @param[in]  tol         the domain tolerance (rescaled units), > 0.
 * @param[in,out] bufferList      the side-point buffer's index list, on
 *                                polygonStack; may move.
 * @param[in,out] bufferLast      its highest index (-1 empty).
 * @param[in,out] bufferCapacity  its highest allocated index.
 * @param[in]  bufferStep  its growth step, >= 1.
 * @param[out] polygons     the polygons' index lists, on polygonStack.
 * @param[out] polygonLast  per polygon its highest index, on polygonStack.
 * @param[out] parents      per polygon -1 (outer) or the position of its
 *                          outer polygon, on polygonStack.
 * @param[out] polygonCount highest polygon index; -1 none (nothing
 *                          allocated).
 * @param[in,out] polygonStack  receives the polygons; owns the buffer.
 * @param[in,out] pointStack    owns U and V and receives their growth.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_TESPOL": box code outside 0..3 (before anything is allocated);
 *   - 17 "N_TESPOL": crossings that cannot be placed on a side, no start or
 *     no exit node while tracing, a trace that runs on, more than four exit
 *     candidates, more polygons than entries;
 *   - 15 (allocator or "N_TESPOL"): out of memory.
 */
KW_API short N_tespol(double **U, double **V, long *last, long **grid, long iMax, long jMax,
                      long i0, long j0, long i1, long j1, short boxCode, double **loopU,
                      double **loopV, long *loopLast, long nl, double *loopUmin,
                      double *loopUmax, double *loopVmin, double *loopVmax, double tol,
                      long **bufferList, long *bufferLast, long *bufferCapacity, long bufferStep,
                      long ***polygons, long **polygonLast, long **parents, long *polygonCount,
                      AllocationStack *polygonStack, AllocationStack *pointStack);

/**
 * @brief Append a point to two growing coordinate arrays.
 *
 * When index last + 1 exceeds the capacity, both arrays grow (contents kept)
 * to highest index max(capacity + step, last + 1).
 * @param[in,out] U         the u array; may move.
 * @param[in,out] V         the v array; may move.
 * @param[in,out] capacity  the arrays' highest allocated index.
 * @param[in]  step         the growth step.
 * @param[in]  pu           u of the point.
 * @param[in]  pv           v of the point.
 * @param[in,out] last      highest index in use; increased by one.
 * @param[in,out] stack     the stack holding the arrays.
 * @return 0 on success; 1 with error 15 (allocator), nothing appended.
 */
KW_API short L_apppoi(double **U, double **V, long *capacity, long step, double pu, double pv,
                      long *last, AllocationStack *stack);

/**
 * @brief Append an index to a growing index list.
 *
 * Grows like L_apppoi: to highest index max(capacity + step, last + 1).
 * @param[in,out] list      the list; may move.
 * @param[in,out] capacity  its highest allocated index.
 * @param[in]  step         the growth step.
 * @param[in]  value        the index appended.
 * @param[in,out] last      highest index in use; increased by one.
 * @param[in,out] stack     the stack holding the list.
 * @return 0 on success; 1 with error 15 (allocator), nothing appended.
 */
KW_API short L_apppov(long **list, long *capacity, long step, long value, long *last,
                      AllocationStack *stack);

/**
 * @brief Find a side point in the side-point buffer, or record the index of
 *   the point about to be created.
 *
 * Scans the list for the index p with the smallest
 * (pu - U[p])^2 + (pv - V[p])^2 below radius^2 (the first of equals); a find
 * is removed from the list. The nearest, so that two side points closer than
 * the radius are told apart.
 * Otherwise lastPoint + 1 is appended (growing the list like L_apppov).
 * @param[in]  U            mesh u array; not null.
 * @param[in]  V            mesh v array; not null.
 * @param[in]  lastPoint    the highest mesh point index now.
 * @param[in]  pu           u of the side point.
 * @param[in]  pv           v of the side point.
 * @param[in]  radius       the search radius, > 0.
 * @param[in,out] list      the buffer's list; may move.
 * @param[in,out] listLast  its highest index (-1 empty).
 * @param[in,out] listCapacity  its highest allocated index.
 * @param[in]  step         its growth step.
 * @param[out] found        1 found (and removed), 0 recorded.
 * @param[out] foundIndex   the point found, else lastPoint + 1.
 * @param[in,out] stack     the stack holding the list.
 * @return 0 on success; 1 with error 15 (allocator).
 */
KW_API short L_buffer(double *U, double *V, long lastPoint, double pu, double pv, double radius,
                      long **list, long *listLast, long *listCapacity, long step, short *found,
                      long *foundIndex, AllocationStack *stack);

/**
 * @brief Is a point inside a closed trim polyline?
 *
 * Outside the polyline's box widened by tol: -1 at once. Otherwise counts the
 * segments with one end above pv and the other not whose point at height pv
 * lies right of pu (a horizontal segment has none): a vertex of the
 * polyline at or near height pv counts once for its two segments.
 * @param[in] pu    u of the point.
 * @param[in] pv    v of the point.
 * @param[in] U     u array of the polyline [0..n]; not null.
 * @param[in] V     v array; not null.
 * @param[in] n     highest point index (point n repeats point 0).
 * @param[in] umin  the polyline's smallest u.
 * @param[in] umax  its largest u.
 * @param[in] vmin  its smallest v.
 * @param[in] vmax  its largest v.
 * @param[in] tol   the tolerance.
 * @return 1 for an odd count (inside), -1 for an even one or outside the box.
 */
KW_API short L_poipol(double pu, double pv, double *U, double *V, long n, double umin,
                      double umax, double vmin, double vmax, double tol);

/**
 * @brief Is a point inside a clip polygon of mesh point indices?
 *
 * The count of L_poipol over the closed polygon idx[0..n] (closing edge
 * included), without the box test.
 * @param[in] U    mesh u array; not null.
 * @param[in] V    mesh v array; not null.
 * @param[in] idx  the polygon's point indices; not null.
 * @param[in] n    its highest index.
 * @param[in] pu   u of the point.
 * @param[in] pv   v of the point.
 * @param[in] tol  the tolerance; the count does not use it.
 * @return 1 for an odd count, else 0.
 */
KW_API long L_pinplt(double *U, double *V, long *idx, long n, double pu, double pv, double tol);

/**
 * @brief The next start node of a clip polygon: the first unvisited node of
 *   code 1, else of code 4, scanning the sides 1, 3, 2, 4 from position 0.
 *
 * Each side passes its point indices, codes, visited flags, loop indices,
 * segment indices and highest node index, in that order.
 * @param[in] p1     side 1: point indices.
 * @param[in] c1     side 1: CrossingCodes.
 * @param[in] vis1   side 1: visited flags.
 * @param[in] loop1  side 1: loop indices.
 * @param[in] seg1   side 1: segment indices.
 * @param[in] last1  side 1: highest node index.
 * @param[in] p3     side 3: point indices.
 * @param[in] c3     side 3: codes.
 * @param[in] vis3   side 3: visited flags.
 * @param[in] loop3  side 3: loop indices.
 * @param[in] seg3   side 3: segment indices.
 * @param[in] last3  side 3: highest node index.
 * @param[in] p2     side 2: point indices.
 * @param[in] c2     side 2: codes.
 * @param[in] vis2   side 2: visited flags.
 * @param[in] loop2  side 2: loop indices.
 * @param[in] seg2   side 2: segment indices.
 * @param[in] last2  side 2: highest node index.
 * @param[in] p4     side 4: point indices.
 * @param[in] c4     side 4: codes.
 * @param[in] vis4   side 4: visited flags.
 * @param[in] loop4  side 4: loop indices.
 * @param[in] seg4   side 4: segment indices.
 * @param[in] last4  side 4: highest node index.
 * @param[out] outLoop   the node's loop.
 * @param[out] outSeg    its segment.
 * @param[out] outSide   its side code.
 * @param[out] outPos    its position on the side.
 * @param[out] outPoint  its point index.
 * @return 0 when a start node was found, 1 when none (outputs unwritten).
 */
KW_API short L_findip(long *p1, short *c1, short *vis1, long *loop1, long *seg1, long last1,
                      long *p3, short *c3, short *vis3, long *loop3, long *seg3, long last3,
                      long *p2, short *c2, short *vis2, long *loop2, long *seg2, long last2,
                      long *p4, short *c4, short *vis4, long *loop4, long *seg4, long last4,
                      long *outLoop, long *outSeg, short *outSide, long *outPos,
                      long *outPoint);

/**
 * @brief The exit node of the loop segment being followed.
 *
 * First the first node (sides 1, 3, 2, 4, each from position 0) of loop L and
 * segment s whose point is not cur; else the nodes of segment (s + 1) mod n_L
 * with a point other than cur: one candidate, or several sharing one point,
 * give the first, otherwise the first of code 4. More than four candidates is
 * a failure. Each side passes point indices, loop indices, segment indices,
 * codes and highest node index, in that order.
 * @param[in] p1     side 1: point indices.
 * @param[in] loop1  side 1: loop indices.
 * @param[in] seg1   side 1: segment indices.
 * @param[in] c1     side 1: codes.
 * @param[in] last1  side 1: highest node index.
 * @param[in] p3     side 3: point indices.
 * @param[in] loop3  side 3: loop indices.
 * @param[in] seg3   side 3: segment indices.
 * @param[in] c3     side 3: codes.
 * @param[in] last3  side 3: highest node index.
 * @param[in] p2     side 2: point indices.
 * @param[in] loop2  side 2: loop indices.
 * @param[in] seg2   side 2: segment indices.
 * @param[in] c2     side 2: codes.
 * @param[in] last2  side 2: highest node index.
 * @param[in] p4     side 4: point indices.
 * @param[in] loop4  side 4: loop indices.
 * @param[in] seg4   side 4: segment indices.
 * @param[in] c4     side 4: codes.
 * @param[in] last4  side 4: highest node index.
 * @param[in] L         the loop followed.
 * @param[in] loopLast  per loop its highest point index n_L.
 * @param[in] s         the segment followed.
 * @param[in] cur       the point index last added.
 * @param[out] outSide  the exit node's side code.
 * @param[out] outPos   its position.
 * @param[out] outPoint its point index.
 * @return 0 found, 1 not found (outputs unwritten).
 */
KW_API short L_findcp(long *p1, long *loop1, long *seg1, short *c1, long last1, long *p3,
                      long *loop3, long *seg3, short *c3, long last3, long *p2, long *loop2,
                      long *seg2, short *c2, long last2, long *p4, long *loop4, long *seg4,
                      short *c4, long last4, long L, long *loopLast, long s, long cur,
                      short *outSide, long *outPos, long *outPoint);

/**
 * @brief Is node j a corner of its side (its first or its last node)?
 * @param[in] side   the side code, 1..4.
 * @param[in] j      the node position.
 * @param[in] last1  highest node index of side 1.
 * @param[in] last3  of side 3.
 * @param[in] last2  of side 2.
 * @param[in] last4  of side 4.
 * @return 1 when j is 0 or the side's highest index, else 0 (also for a side
 *   code outside 1..4).
 */
KW_API long L_corner(short side, long j, long last1, long last3, long last2, long last4);

/**
 * @brief Does a point lie at least tol inside a box?
 * @param[in] pu    u of the point.
 * @param[in] pv    v of the point.
 * @param[in] umin  low u of the box.
 * @param[in] umax  high u of the box.
 * @param[in] vmin  low v of the box.
 * @param[in] vmax  high v of the box.
 * @param[in] tol   the margin.
 * @return 1 when umin + tol <= pu <= umax - tol and vmin + tol <= pv <= vmax - tol,
 *   else 0.
 */
KW_API long L_poibox(double pu, double pv, double umin, double umax, double vmin, double vmax,
                     double tol);

/* ==== Advancing-front triangulation =================================== */

/**
 * @brief Triangulate the trimmed regions box by box into the neighbour lists
 *   of the tessellation mesh.
 *
 * For every region and every box of the subdivision grid that is not outside
 * (with several regions, not outside the region by N_tesbil), the box is
 * clipped by N_tespol and each outer clip polygon with its holes is
 * triangulated by an advancing front over its vertices only: the top front
 * edge takes the vertex of that polygon or its holes seeing it under the
 * largest angle (the earlier one on a tie). Where loops touch, vertices
 * within tol of one another become one point, a vertex within tol of an
 * edge splits it, and at a point passed more than once each way out is
 * paired with the next way in counter-clockwise, so that the triangles on
 * either side meet only at that point. The triangles are checked to cover
 * the polygon exactly once; a front that cannot advance, or triangles that
 * do not cover it, give way to ear clipping of the polygon (holes bridged
 * to their nearest visible vertex). Each polygon corner gets a fan of its
 * triangles (four fan slots per point to begin with, more where a point
 * needs them), chained at the end into one
 * counter-clockwise list per point: a closed list repeats its first entry,
 * a point of no triangle gets [-1], and a point where two boundaries touch
 * gets one run per side, the runs separated by -1.
 * @param[in,out] u      mesh u array; grows on stack when the clipping adds
 *                       points.
 * @param[in,out] v      mesh v array likewise.
 * @param[in,out] n      highest mesh point index; raised by the clipping.
 * @param[in]  fu        per point its low-u corner flag (N_tessub).
 * @param[in]  fv        per point its low-v corner flag.
 * @param[in]  grid      point-index grid [0..nu][0..nv], -1 none.
 * @param[in]  K         class grid [0..nu][0..nv] (BoxClass of the box whose
 *                       low corner is the node).
 * @param[in]  nu        highest grid index in u.
 * @param[in]  nv        highest grid index in v.
 * @param[in]  loopU     loopU[r][l]: u array of loop l of region r.
 * @param[in]  loopV     the v arrays likewise.
 * @param[in]  loopLast  per region the highest loop index.
 * @param[in]  loopPointLast  per region and loop the highest point index.
 * @param[in]  regionLast     highest region index.
 * @param[in]  lumin     per region and loop the smallest u.
 * @param[in]  lumax     largest u.
 * @param[in]  lvmin     smallest v.
 * @param[in]  lvmax     largest v.
 * @param[in]  tol       the domain tolerance (rescaled units), > 0.
 * @param[out] lists     the neighbour lists [0..n], on stack.
 * @param[out] listLast  their highest indices, on stack.
 * @param[in,out] stack  the caller's stack: the lists; the point arrays grow
 *                       on it.
 * @return 0 on success; 1 on failure with NERR set, lists and listLast not
 *   written (u, v, n hold the state after the last clipping):
 *   - 17 "N_TESDEL": an outer polygon of at most two points, a vertex outside
 *     0..n, a polygon that neither the front nor ear clipping can cover
 *     (one that is not simple, such as a polygon of no area), a mesh boundary
 *     edge between two grid points off the border of the grid, unless a
 *     loop runs within tol of both its ends and its midpoint (a box that
 *     the clipping left out);
 *   - 11 "N_TESDEL": a refused angle measure;
 *   - the clipping's errors ("N_TESPOL"); 15 from the allocators.
 */
KW_API short N_tesdel(double **u, double **v, long *n, short *fu, short *fv, long **grid,
                      short **K, long nu, long nv, double ***loopU, double ***loopV,
                      long *loopLast, long **loopPointLast, long regionLast, double **lumin,
                      double **lumax, double **lvmin, double **lvmax, double tol,
                      long ***lists, long **listLast, AllocationStack *stack);

/**
 * @brief Set entries from..to of a long array to value.
 * @param[in,out] array  the array; entries from..to must exist.
 * @param[in] from   first index.
 * @param[in] to     last index (nothing when below from).
 * @param[in] value  the value.
 */
KW_API void L_initdl(long *array, long from, long to, long value);

/**
 * @brief Side test of the triangulation: with (x0, y0) = a - c and
 *   (dx, dy) = b - a, 1 exactly when c lies strictly left of a to b.
 * @param[in] x0  first component of a - c.
 * @param[in] y0  second component of a - c.
 * @param[in] dx  first component of b - a.
 * @param[in] dy  second component of b - a.
 * @return 2 when dx y0 - dy x0 >= 0, else 1.
 */
KW_API short L_sidets(double x0, double y0, double dx, double dy);

/**
 * @brief The signed squared cosine g |g| / (|a|^2 |b|^2), g = a . b, of the
 *   angle between two vectors.
 * @param[in]  ax   first component of a.
 * @param[in]  ay   second component of a.
 * @param[in]  bx   first component of b.
 * @param[in]  by   second component of b.
 * @param[out] out  the measure (-1..1); not null.
 * @return 0 on success; 1 with error 11 "N_TESDEL" when the overflow guard
 *   refuses the division (a zero vector, overflow or underflow).
 */
KW_API short L_cosine(double ax, double ay, double bx, double by, double *out);

/**
 * @brief Does the segment (x0, y0)-(x1, y1) cross an edge of a box's clip
 *   polygons?
 *
 * A segment not longer than 0.01 tol never crosses; touching at an end or
 * running within tol of an edge does not count.
 * @param[in] x0           u of the segment's start.
 * @param[in] y0           v of the start.
 * @param[in] x1           u of the end.
 * @param[in] y1           v of the end.
 * @param[in] dx           x1 - x0.
 * @param[in] dy           y1 - y0.
 * @param[in] u            mesh u array; not null.
 * @param[in] v            mesh v array; not null.
 * @param[in] polygons     the polygons' index lists.
 * @param[in] polygonLast  their highest indices.
 * @param[in] last         highest polygon index.
 * @param[in] tol          the tolerance, > 0.
 * @return 1 on a crossing, else 0.
 */
KW_API long L_linpol(double x0, double y0, double x1, double y1, double dx, double dy,
                     double *u, double *v, long **polygons, long *polygonLast, long last,
                     double tol);

/**
 * @brief Update the front after triangle (a, b, c) on the top edge a-b.
 *
 * Removes the first front edge joining a and c (either direction), then the
 * first joining c and b; the entries above a removed one move down.
 * @param[in] a           start of the top edge.
 * @param[in] b           end of the top edge.
 * @param[in] c           the chosen vertex.
 * @param[in,out] start   front edge starts.
 * @param[in,out] end     front edge ends.
 * @param[in,out] top     the front's top index.
 * @param[in] touched     per point its touched flag.
 * @return 0 neither edge found and c touched (re-queue); 1 only c-b found;
 *   2 only a-c found; 3 both found; 4 neither found and c not touched.
 */
KW_API short L_edgtch(long a, long b, long c, long *start, long *end, long *top,
                      short *touched);

/**
 * @brief Does point x lie in the corner at q from the direction of r
 *   counter-clockwise to the direction of p (bounds widened by tol)?
 * @param[in] u    mesh u array; not null.
 * @param[in] v    mesh v array; not null.
 * @param[in] p    the previous point.
 * @param[in] q    the corner point.
 * @param[in] r    the next point.
 * @param[in] x    the point tested.
 * @param[in] tol  the tolerance (on the cross products).
 * @return 1 when (p - q) x (x - q) <= tol and (r - q) x (x - q) >= -tol, else 0.
 */
KW_API long L_poispn(double *u, double *v, long p, long q, long r, long x, double tol);

/**
 * @brief Is p-q an edge of one of the box's clip polygons (cyclically)?
 * @param[in] p            one point index.
 * @param[in] q            the other.
 * @param[in] polygons     the polygons' index lists.
 * @param[in] polygonLast  their highest indices.
 * @param[in] last         highest polygon index.
 * @return 1 when some polygon holds p next to q, else 0.
 */
KW_API long L_bndedg(long p, long q, long **polygons, long *polygonLast, long last);

/* ==== Mesh queries =================================================== */
/* Every query takes the mesh first: lists (n + 1 counter-clockwise neighbour
 * lists; a closed list repeats its first entry at its end, a list starting
 * with -1 belongs to a deleted point), listLast (their highest indices) and n
 * (the highest point index). Results are long arrays of exactly last + 1
 * entries on the caller's stack, one highest index for all arrays of a result
 * (-1 empty). */
/**
 * @brief Indices of all points that are not deleted, ascending.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  not read; may be null.
 * @param[in]  n         the highest point index.
 * @param[out] points    the indices; null when there is none.
 * @param[out] last      highest index of the result, -1 none.
 * @param[in,out] stack  receives the result array.
 * @return 0 on success; 1 with error 15 (allocator). listLast is not read (it may
 *   be null).
 */
KW_API short N_tesbap(long **lists, long *listLast, long n, long **points, long *last,
                      AllocationStack *stack);

/**
 * @brief All edges (j, a) with j < a, one per list entry.
 *
 * Every entry of every list counts, the closing repeat of a closed list
 * included, so an edge whose higher end is the first neighbour of a closed
 * list appears twice.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[out] first     the lower ends; null when there is none.
 * @param[out] second    the higher ends; null when there is none.
 * @param[out] last      highest edge index, -1 none.
 * @param[in,out] stack  receives the result arrays.
 * @return 0 on success; 1 with error 15 (allocator).
 */
KW_API short N_tesbae(long **lists, long *listLast, long n, long **first, long **second,
                      long *last, AllocationStack *stack);

/**
 * @brief Every triangle once, counter-clockwise from its lowest-numbered vertex.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[out] first     first vertices; null when there is none.
 * @param[out] second    second vertices; null when there is none.
 * @param[out] third     third vertices; null when there is none.
 * @param[out] last      highest triangle index, -1 none.
 * @param[in,out] stack  receives the result arrays.
 * @return 0 on success; 1 with error 15 (allocator).
 */
KW_API short N_tesbat(long **lists, long *listLast, long n, long **first, long **second,
                      long **third, long *last, AllocationStack *stack);

/**
 * @brief The one or two triangles on the edge i-j.
 *
 * (i, j, a) left of the directed edge i to j first when it exists, then
 * (j, i, e) left of j to i; a -1 after j in the list of i (the end of a
 * run at a point where two boundaries touch) closes no triangle.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[in]  i         one end, 0..n.
 * @param[in]  j         the other end, 0..n.
 * @param[out] first     first vertices.
 * @param[out] second    second vertices.
 * @param[out] third     third vertices.
 * @param[out] last      0 or 1.
 * @param[in,out] stack  receives the result arrays.
 * @return 0 on success (*last = -1, nothing written, when i or j is deleted); 1 on
 *   failure with NERR set:
 *   - 14 "N_TESBLT": n <= 1;
 *   - 7 "N_TESBLT": i or j outside 0..n, or not neighbours, or no triangle;
 *   - 15 (allocator): out of memory.
 */
KW_API short N_tesblt(long **lists, long *listLast, long n, long i, long j, long **first,
                      long **second, long **third, long *last, AllocationStack *stack);

/**
 * @brief The edges at point i: (i, x) for every entry x of its list.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[in]  i         the point, 0..n.
 * @param[out] first     i in every entry.
 * @param[out] second    the list's entries (closing repeat included), without
 *                       the -1 separators of a point where two boundaries touch.
 * @param[out] last      the highest edge index.
 * @param[in,out] stack  receives the result arrays.
 * @return 0 on success (*last = -1, nothing written, for a deleted point); 1 on
 *   failure with NERR set:
 *   - 14 "N_TESBPL": n <= 1;
 *   - 7 "N_TESBPL": i outside 0..n;
 *   - 15 (allocator): out of memory.
 */
KW_API short N_tesbpl(long **lists, long *listLast, long n, long i, long **first,
                      long **second, long *last, AllocationStack *stack);

/**
 * @brief A copy of the neighbour list of point i.
 *
 * At a point where two boundaries touch the copy keeps the -1 that
 * separates the runs of the two sides.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[in]  i           the point, 0..n.
 * @param[out] neighbours  the copy.
 * @param[out] last        the list's highest index.
 * @param[in,out] stack    receives the result array.
 * @return 0 on success (*last = -1, nothing written, for a deleted point); 1 on
 *   failure with NERR set:
 *   - 14 "N_TESBPP": n <= 1;
 *   - 7 "N_TESBPP": i outside 0..n;
 *   - 15 (allocator): out of memory.
 */
KW_API short N_tesbpp(long **lists, long *listLast, long n, long i, long **neighbours,
                      long *last, AllocationStack *stack);

/**
 * @brief The triangles around point i: (i, x[k], x[k + 1]) for consecutive list entries.
 *
 * Pairs with a -1 separator (a point where two boundaries touch) are left out.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[in]  i         the point, 0..n.
 * @param[out] first     i in every entry.
 * @param[out] second    second vertices.
 * @param[out] third     third vertices.
 * @param[out] last      the highest triangle index (the list's highest index - 1
 *                       without separators).
 * @param[in,out] stack  receives the result arrays.
 * @return 0 on success (*last = -1, nothing written, for a deleted point or a list of
 *   no triangle); 1 on failure with NERR set:
 *   - 14 "N_TESBPT": n <= 1;
 *   - 7 "N_TESBPT": i outside 0..n;
 *   - 15 (allocator): out of memory.
 */
KW_API short N_tesbpt(long **lists, long *listLast, long n, long i, long **first,
                      long **second, long **third, long *last, AllocationStack *stack);

/**
 * @brief The triangles across the edges (i, j), (j, k), (k, i) of triangle (i, j, k).
 *
 * Each edge runs N_tesblt on a local stack; an edge with one triangle (on the
 * boundary) contributes nothing.
 * @param[in]  lists     the neighbour lists [0..n]; not null.
 * @param[in]  listLast  their highest indices; not null.
 * @param[in]  n         the highest point index.
 * @param[in]  i         first vertex, 0..n.
 * @param[in]  j         second vertex, 0..n.
 * @param[in]  k         third vertex, 0..n.
 * @param[out] first     first vertices, in edge order.
 * @param[out] second    second vertices.
 * @param[out] third     third vertices.
 * @param[out] last      highest index, -1 none (then nothing written).
 * @param[in,out] stack  receives the result arrays.
 * @return 0 on success (*last = -1, nothing written, when a vertex is deleted); 1 on
 *   failure with NERR set:
 *   - 14 "N_TESBTT": n <= 1;
 *   - 7 "N_TESBTT": i, j or k outside 0..n;
 *   - 7 "N_TESBLT": two vertices that are not neighbours;
 *   - 15 (allocator): out of memory.
 */
KW_API short N_tesbtt(long **lists, long *listLast, long n, long i, long j, long k,
                      long **first, long **second, long **third, long *last,
                      AllocationStack *stack);

/* ==== The tessellation driver ======================================== */
/* Not re-entrant: the TES_ settings carry the state of one call to its
 * steps; two tessellations must not run at the same time. */

/**
 * @brief Size estimate of a surface from its control net.
 *
 * With the Euclidean control points: the polygon length of every net column
 * (u direction) and of every row (v direction).
 * @param[in]  surface  a valid surface; not null.
 * @param[out] area     the longest column polygon times the longest row polygon.
 * @param[out] lenU     the mean column polygon length.
 * @param[out] lenV     the mean row polygon length.
 * @return 0 on success; 1 with error 15 (the allocator) when the work array
 *         of points cannot be had.
 */
KW_API short N_tesesa(Surface *surface, double *area, double *lenU, double *lenV);

/**
 * @brief Tessellate a trimmed surface: a triangle mesh of its trimmed parameter domain.
 *
 * Publishes the size estimate in TES_AREA, TES_LENU, TES_LENV; turns every
 * trim loop into a closed polyline in the rescaled domain [0, TES_LENU] x
 * [0, TES_LENV]; subdivides the domain into flat boxes, which rescales the
 * surface's knot vectors in place onto that rectangle; adds the missing
 * twin points on the seam of a surface closed in u or v; publishes the
 * rescaled ranges in TES_UMIN, TES_UMAX, TES_VMIN, TES_VMAX; triangulates;
 * on a closed surface splits each boundary edge on one side of the seam
 * at the twin of every mesh point of the other side that lies inside it
 * (a loop point on the seam), so that both sides have the same points;
 * and for a single region checks that every mesh point lies within 1.2 t'
 * of the outer loop's box (t' = t max(TES_LENU, TES_LENV)). The mesh (u, v)
 * values are parameters of the rescaled surface.
 *
 * The arguments are checked first, before anything is allocated: the
 * counts, the range of t, the loops' curves (finite control points,
 * weights and knots; samples of every knot span within t of the surface's
 * domain) and then the loops' orientation. Every outer loop must run
 * counter-clockwise and every hole clockwise in the parameter plane (u to
 * the right, v up), tested from the signed area of samples of the loop's
 * curves. Loops may touch one another or the domain border at points: such
 * a point becomes one mesh point shared by the two boundaries. Where the
 * polylines of two loops of one region cross (loops closer than their chord
 * sagittas, as a hole tangent to its outer loop), the loop of the longer
 * crossing chord is made again with a quarter of its chord tolerance, up to
 * six times, not below MTOL, until no chords cross or the loop gains no
 * points. Where loop polylines of a region then still cross, or come
 * within 5 t' of one another other than at a shared point (loops within
 * their chord sagittas of touching), the points on the wrong side of
 * another loop, or that close to it, are moved 10 t' off it to the
 * region's side, up to eight rounds. A region
 * may lie inside a hole of another region (an island). A loop need not
 * close: where a curve does not end at the start of the next one (or the
 * last curve at the start of the first) the polyline runs straight across
 * the gap in the parameter plane.
 *
 * What the tolerances bound: every point of a triangle (in space, through
 * the surface points of its corners) lies within flatTol of the surface,
 * and the trim polylines lie within chordTol of the trim curves on the
 * surface; a host that asks for a mesh within d of the surface passes d
 * for both.
 * @param[in,out] surface  the surface; its knot vectors are rescaled in place
 *                       (and stay so after a failure of the later steps).
 * @param[in]  outer     outer[r][0..outerLast[r]]: the curves of the outer loop
 *                       of region r, in loop order, in the surface's entry domain
 *                       (x is u, y is v).
 * @param[in]  holes     holes[r][h][0..holeCurveLast[r][h]]: the curves of hole h.
 * @param[in]  R         highest region index, >= 0.
 * @param[in]  outerLast per region the highest curve index of its outer loop,
 *                       >= 0.
 * @param[in]  holeLast  per region the highest hole index, >= -1 (-1: none).
 * @param[in]  holeCurveLast  per region and hole the highest curve index, >= 0.
 * @param[in]  chordTol  chord tolerance of the trim-curve polylines.
 * @param[in]  flatTol   flatness tolerance of the subdivision, >= MTOL.
 * @param[in]  t         the domain tolerance in entry-domain units: finite,
 *                       positive and at most 1e-3 of the shorter side of
 *                       the surface's parameter domain. Loop points closer
 *                       than t count as one, and outer-loop points within
 *                       7 t of the domain border are moved onto it.
 * @param[out] outU      receives the mesh u array [0..N], on stack.
 * @param[out] outV      receives the mesh v array, on stack.
 * @param[out] outN      receives the highest mesh point index N.
 * @param[out] outLists  receives the per-point neighbour lists (a list
 *                       starting with -1 belongs to a deleted point; at a
 *                       point where two boundaries touch, -1 separates the
 *                       runs of the two sides), on stack.
 * @param[out] outListLast  receives the lists' highest indices, on stack.
 * @param[in,out] stack  the caller's stack: receives the mesh arrays.
 * @return 0 on success; 1 on failure with NERR set (outputs may hold arrays
 *         already on stack):
 *   - 14 "N_TESSUR" (before anything else): R < 0, a null outer, outerLast
 *     or holeLast array or a null outer loop, outerLast[r] < 0, holeLast[r] < -1, holeCurveLast[r][h] < 0 or
 *     a null hole loop; a loop curve with a control point, weight or knot
 *     that is not finite; a loop with a sample farther than t outside the
 *     surface's domain; an outer loop that runs clockwise or a hole that
 *     runs counter-clockwise;
 *   - 19 "N_TESSUR" (before anything else): t not finite, not positive, or
 *     above 1e-3 of the shorter side of the surface's parameter domain;
 *   - 14 "N_TESSUR": the size estimate is at most MTOL squared;
 *   - 11 "N_TESSUR": an empty knot range (whatever the overflow guard's
 *     state), or a scale factor the guard refuses;
 *   - 17 "N_TESSUR": an unusable piece polyline, loop polylines of a region
 *     whose chords still cross after the moves above, or a mesh point
 *     outside the outer loop's box (single region);
 *   - 19 "N_TESSUR": a loop of fewer than four polyline points;
 *   - the subdivision's (19 "N_TESSUB" for flatTol below MTOL, ...), the
 *     trim-curve conversion's and the triangulation's errors; 15 from the
 *     allocators.
 */
KW_API short N_tessur(Surface *surface, Curve ***outer, Curve ****holes, long R, long *outerLast,
                      long *holeLast, long **holeCurveLast, double chordTol, double flatTol,
                      double t, double **outU, double **outV, long *outN, long ***outLists,
                      long **outListLast, AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_TESSELLATE_H */
