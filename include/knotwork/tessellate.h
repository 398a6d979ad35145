/* knotwork tessellate routines. */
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
 * box inside any hole is outside (-1) at once; the scan of the regions stops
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
 * Flat: every control point within tol of the plane through the corners'
 * centroid normal to their averaged corner normals, and the four boundary
 * rows and columns within tol of their corner chords. A patch closed in u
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

KW_END_DECLS

#endif /* KNOTWORK_TESSELLATE_H */
