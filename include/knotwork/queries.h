/**
 * @file queries.h
 * @brief Geometric queries, arc length and point inversion: tangents, Frenet frames, curvatures
 *        and normals, closure tests, shape recognition, boxes and extents, arc length and
 *        arc-length parametrisation, polylines, point inversion and nearest points,
 *        reparametrisation, degenerate and straight parts.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure with NERR set (code
 * and reporting name). side, sideU and sideV are EvaluationSides (1 right-hand, 2 left-hand
 * limit at a knot). Angles are in degrees, distances in model units.
 */
#ifndef KNOTWORK_QUERIES_H
#define KNOTWORK_QUERIES_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: curve queries) ==== */
/* Statuses: 0 success, 1 failure with NERR set. side is an
 * EvaluationSide (1 right-hand, 2 left-hand limit). */

/**
 * @brief Nearest point on a curve to a point by Newton iteration from a start parameter (point
 *        inversion).
 *
 * Point inversion: Newton from u0 towards the curve point nearest to P; *u and *point hold the
 * nearest point met (also after error 12): the latest iterate whose distance d lies within the
 * rounding margin 4 DBL_EPSILON max(|Q|, |P|) of the smallest distance met (Q the curve point).
 * The cosine and step stops fire only at such an iterate, never on exact equality. Where P lies
 * beyond the centre of curvature (a non-positive Newton denominator) the step is the
 * Gauss-Newton one, so no run heads for a distance maximum; a step stops on the first knot of
 * multiplicity >= the degree it would cross (a possible corner), where the left-hand derivatives
 * decide; an iterate farther than the nearest one met is not used: the step from the nearest is
 * halved and retried, and once it is no longer than eps1 that nearest point is the answer. The
 * answer may therefore be an end of the curve or a corner knot where no foot exists (Q - P not
 * perpendicular to the curve there).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      u0     the start parameter, within the knot range.
 * @param[in]      eps1   the distance tolerance of the iteration (model units), > 0.
 * @param[in]      eps2   the cosine tolerance of the iteration (zero cosine means
 *                        perpendicular), > 0.
 * @param[out]     u      receives the parameter of the nearest point met (also after error 12);
 *                        not null.
 * @param[out]     point  receives the nearest curve point met; not null.
 * @param[in]      P      the point to project.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 12 "N_GPRPIN": no convergence within the iteration limit;
 *   - the errors of N_curder, passed on unchanged.
 */
KW_API short N_gprpin(Curve *curve, double u0, double eps1, double eps2, double *u, Point *point,
                      Point P);
/**
 * @brief Nearest point on a curve to a point, no start needed (global closest point).
 *
 * The curve point nearest to P without a start: samples per span (kept in cache when one is
 * given, evaluated only for the spans visited); dmax >= 0 limits the search radius and *found
 * tells whether a point lay within it. The nearest sample of the span whose control-point box
 * lies nearest to P is refined by a short inversion (the full one when that fails; its status is
 * the routine's). Then the spans are visited nearest box first while a box lies nearer than the
 * distance d found (less eps1): every sample nearer than that starts an inversion, and the span
 * is searched between its samples: its Bezier segment is halved four times, pieces that cannot
 * come nearer are dropped (box and hull tests; on a polynomial curve also pieces on which the
 * distance has no stationary point, or only the one already found), and the inversion runs from
 * the middle of every other piece; a nearer converged foot replaces the result (status 0). The
 * search stops when every remaining box lies farther than the best point.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      dmax   the search radius (model units); a negative value searches without
 *                        limit.
 * @param[in]      eps1   the distance tolerance of the iteration (model units), > 0.
 * @param[in]      eps2   the cosine tolerance of the iteration (zero cosine means
 *                        perpendicular), > 0.
 * @param[in,out]  cache  samples kept between calls for this curve (empty it first with
 *                        U_inigcp), or null for none.
 * @param[out]     u      receives the parameter of the nearest point; not null.
 * @param[out]     point  receives the nearest curve point; not null.
 * @param[out]     found  receives 1 when a point lies within dmax (always 1 with dmax < 0),
 *                        else 0; not null.
 * @param[in,out]  stack  the caller's stack; the cache's arrays are allocated on it; not null.
 * @param[in]      P      the point to project.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRGCP": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRGCP": a degree outside the range the routine accepts;
 *   - 4 "N_GPRGCP": a knot vector unfit for the degree;
 *   - 15 "S_GETF1D", "S_GETI1D", "S_GETP1D", "S_GETR1D", "S_GETR2D", "S_GETR3D": out of memory
 *     (reported by the allocator);
 *   - the errors of N_curevn, N_gprpin, passed on unchanged.
 */
KW_API short N_gprgcp(Curve *curve, double dmax, double eps1, double eps2,
                      ClosestPointCache *cache, double *u, Point *point, short *found,
                      AllocationStack *stack, Point P);

/**
 * @brief Curve point and unit tangent at a parameter.
 *
 * *point = C(u) and *tangent = the unit tangent; error 17 when C' = 0.
 * @param[in]      curve    the curve; a valid non-empty record; not null.
 * @param[in]      u        the parameter, within the knot range.
 * @param[in]      side     EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                          (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     point    receives the point at the given parameter values; not null.
 * @param[out]     tangent  receives the unit tangent; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_vecnor, N_curder, passed on unchanged.
 */
KW_API short N_curtan(Curve *curve, double u, short side, Point *point, Point *tangent);
/**
 * @brief Frenet frame of a curve (unit tangent, principal normal, binormal) at a parameter.
 *
 * The Frenet frame at u: point, unit tangent, principal normal and binormal; error 3 below
 * degree 2, 17 at a straight or singular point.
 * @param[in]      curve     the curve; a valid non-empty record; not null.
 * @param[in]      u         the parameter, within the knot range.
 * @param[in]      side      EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                           (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     point     receives the point at the given parameter values; not null.
 * @param[out]     tangent   receives the unit tangent; not null.
 * @param[out]     normal    receives the unit principal normal; not null.
 * @param[out]     binormal  receives the unit binormal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_CURFRE": a degree outside the range the routine accepts;
 *   - the errors of G_vecnip, G_vecnor, N_curder, passed on unchanged.
 */
KW_API short N_curfre(Curve *curve, double u, short side, Point *point, Point *tangent,
                      Point *normal, Point *binormal);
/**
 * @brief Curvature of a curve at a parameter (with the centre of curvature on request).
 *
 * *kappa = the curvature at u; mode 1 also gives point, tangent, centre of curvature and
 * binormal (error 11 for zero curvature), other modes point and tangent.
 * @param[in]      curve     the curve; a valid non-empty record; not null.
 * @param[in]      u         the parameter, within the knot range.
 * @param[in]      side      EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                           (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     kappa     receives the curvature (1 / model units), >= 0; not null.
 * @param[out]     point     receives the point at the given parameter values; not null.
 * @param[out]     tangent   receives the unit tangent; not null.
 * @param[in]      mode      1 also gives the centre of curvature and the binormal; other values
 *                           only point and tangent.
 * @param[out]     centre    receives the centre of curvature (mode 1); may be null for other
 *                           modes.
 * @param[out]     binormal  receives the unit binormal (mode 1); may be null for other modes.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_CURCRV": a numerical failure;
 *   - the errors of G_vecnor, N_curder, N_curfre, passed on unchanged.
 */
KW_API short N_curcrv(Curve *curve, double u, short side, double *kappa, Point *point,
                      Point *tangent, short mode, Point *centre, Point *binormal);
/**
 * @brief Derivative of the curvature of a curve with respect to the parameter.
 *
 * *dkappa = the derivative of the curvature with respect to u.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      u       the parameter, within the knot range.
 * @param[in]      side    EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                         (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     dkappa  receives d kappa / du; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_CURCDR": a numerical failure;
 *   - the errors of N_curder, passed on unchanged.
 */
KW_API short N_curcdr(Curve *curve, double u, short side, double *dkappa);
/**
 * @brief First and second derivatives of a planar offset curve.
 *
 * out[1], out[2] = the first and second derivatives at u of the planar offset at distance d
 * (left of the tangent seen from normal's tip).
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      u       the parameter, within the knot range.
 * @param[in]      d       the offset distance (model units), signed.
 * @param[in]      side    EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                         (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     out     receives out[1] and out[2], the first and second derivatives; at
 *                         least 3 entries; not null.
 * @param[in]      normal  the normal of the curve's plane (any length).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_CURCDR": a numerical failure;
 *   - 11 "N_CURODR": a numerical failure;
 *   - the errors of N_curder, passed on unchanged.
 */
KW_API short N_curodr(Curve *curve, double u, double d, short side, Point *out, Point normal);
/**
 * @brief Point and first two derivatives of a curve plus a function times a curve (Q + f E).
 *
 * out[0..2] = the point and first two derivatives of Q + f E at u; error 14 when the three knot
 * ranges differ.
 * @param[in]      Q     the base curve; a valid non-empty record; not null.
 * @param[in]      u     the parameter, within the common knot range.
 * @param[in]      f     the scalar function; same knot range; not null.
 * @param[in]      E     the direction curve; same knot range; not null.
 * @param[in]      side  EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                       (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     out   receives out[0..2]: the point and its first two derivatives; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CURFOD": an invalid argument;
 *   - the errors of N_cfnder, N_curder, passed on unchanged.
 */
KW_API short N_curfod(Curve *Q, double u, CurveFunction *f, Curve *E, short side, Point *out);

/**
 * @brief Test whether a curve is closed (position, tangent or curvature continuity at the
 *        seam).
 *
 * *closed = 1 when the curve closes with continuity of the order (0 to 2, else error 14) within
 * the tolerances.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      order   the continuity order tested, 0..2 (error 14 otherwise).
 * @param[in]      tol     the tolerances: distance, angle in degrees, curvature difference; not
 *                         null.
 * @param[out]     closed  receives 1 when closed with that continuity, else 0; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_CURCGC": a numerical failure;
 *   - 14 "N_CURCGC": an invalid argument;
 *   - the errors of G_vecang, N_curder, passed on unchanged.
 */
KW_API short N_curcgc(Curve *curve, long order, ClosureTolerances *tol, short *closed);

/**
 * @brief Recognise a curve as a straight line or a circular arc within a tolerance.
 *
 * *type = 1 for a line (P1 start, P2 chord), 2 for a circle or arc (P1 centre, P2 axis, P3 and
 * P4 in-plane axes, radius, sweep in degrees), 11 for neither; status 1 only when storage or
 * the circle's frame fails, or tol is not a number. A curvature that fails to evaluate only
 * answers "neither"; the error state is left as the call found it.
 * @param[in]      C       the curve; a valid non-empty record; not null.
 * @param[in]      tol     the distance tolerance (model units); not a number: error 14 (every
 *                         comparison with it would pass).
 * @param[out]     P1      receives the start point (line) or the centre (circle); not null.
 * @param[out]     P2      receives the chord (line) or the axis (circle); not null.
 * @param[out]     P3      receives the first in-plane axis (circle); not null.
 * @param[out]     P4      receives the second in-plane axis (circle); not null.
 * @param[out]     radius  receives the radius (circle); not null.
 * @param[out]     sweep   receives the sweep angle in degrees (circle); not null.
 * @param[out]     type    receives 1 (KW_SHAPE_LINE), 2 (KW_SHAPE_CIRCLE) or 11
 *                         (KW_SHAPE_NONE); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CURTYP": tol not a number;
 *   - 15 "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of G_prjppl, G_vecang, G_vecnor, N_curcrv, N_curevn, passed on unchanged.
 */
KW_API short N_curtyp(Curve *C, double tol, Point *P1, Point *P2, Point *P3, Point *P4,
                      double *radius, double *sweep, short *type);

/**
 * @brief Bounding box of a curve's control points.
 *
 * *box = the box of the Euclidean control points.
 * @param[in]      C    the curve; a valid non-empty record; not null.
 * @param[out]     box  receives the box; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of U_mapcpl, passed on unchanged.
 */
KW_API short N_curbox(Curve *C, Box *box);
/**
 * @brief Size of a curve: the diagonal of its control-point box.
 *
 * *size = the diagonal of the control-point box.
 * @param[in]      C     the curve; a valid non-empty record; not null.
 * @param[out]     size  receives the diagonal length of the box (model units); not null.
 * @return 0 always.
 */
KW_API short N_curext(Curve *C, double *size);
/**
 * @brief Bounding box of a surface's control net.
 *
 * *box = the box of the Euclidean control net.
 * @param[in]      S    the surface; a valid non-empty record; not null.
 * @param[out]     box  receives the box; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of U_mapcnt, passed on unchanged.
 */
KW_API short N_surbox(Surface *S, Box *box);
/**
 * @brief Size of a surface: the diagonal of its control-net box.
 *
 * *size = the diagonal of the control-net box.
 * @param[in]      S     the surface; a valid non-empty record; not null.
 * @param[out]     size  receives the diagonal length of the box (model units); not null.
 * @return 0 always.
 */
KW_API short N_surext(Surface *S, double *size);
/**
 * @brief Control point of a curve nearest to the origin.
 *
 * The Euclidean control point nearest to the origin (the first of equals) and its distance.
 * @param[in]      C         the curve; a valid non-empty record; not null.
 * @param[out]     P         receives the control point; not null.
 * @param[out]     distance  receives its distance from the origin; not null.
 */
KW_API void N_curipv(Curve *C, Point *P, double *distance);
/**
 * @brief Control point of a curve farthest from the origin.
 *
 * The Euclidean control point farthest from the origin (the first of equals) and its distance.
 * @param[in]      C         the curve; a valid non-empty record; not null.
 * @param[out]     P         receives the control point; not null.
 * @param[out]     distance  receives its distance from the origin; not null.
 */
KW_API void N_curmpv(Curve *C, Point *P, double *distance);
/**
 * @brief Control point of a surface farthest from the origin.
 *
 * The Euclidean net point farthest from the origin, row by row.
 * @param[in]      S         the surface; a valid non-empty record; not null.
 * @param[out]     P         receives the control point; not null.
 * @param[out]     distance  receives its distance from the origin; not null.
 */
KW_API void N_surmpv(Surface *S, Point *P, double *distance);
/**
 * @brief Mean distance of a curve from the origin at its Greville points.
 *
 * *mean = the mean distance from the origin of the curve points at the Greville abscissae.
 * @param[in]      C     the curve; a valid non-empty record; not null.
 * @param[out]     mean  receives the mean distance (model units); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_curevn, passed on unchanged.
 */
KW_API short N_curadm(Curve *C, double *mean);

/* Tolerance modes of the length and polyline routines: 1 absolute, 2
 * relative (times the size or length the routine names). */

/**
 * @brief Arc length of a curve between two parameters (curve length).
 *
 * *length = the arc length between a and b (straight pieces whose control points run in order
 * along the line by their chord, arcs exactly, other pieces, straight ones that run back
 * included, within tol); error 13 for a mode other than 1 or 2.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      a       the start parameter, within the knot range.
 * @param[in]      b       the end parameter, within the knot range.
 * @param[in]      tol     the tolerance of the length: a distance (mode 1) or relative to the
 *                         length (mode 2), > 0; an accuracy below 2^-40 (about 9.1e-13) times
 *                         the curve's size works as that floor (the rounding of the sum).
 * @param[in]      mode    the tolerance mode: 1 (KW_TOL_ABSOLUTE) tol is a distance, 2
 *                         (KW_TOL_RELATIVE) tol is relative to the length; other values give
 *                         error 13 (read for free-form pieces only).
 * @param[out]     length  receives the length between a and b (model units); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCLE": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCLE": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCLE": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_GPRCLE": a mode other than 1 or 2 on a free-form curve (lines and circular arcs do
 *     not read the mode);
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 12 "B_ARCLEN": a Bezier piece still not flat after 56 halvings;
 *   - 14 "B_ARCLEN": an invalid argument;
 *   - 15 "S_GETC1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_curtyp, N_kntmma, N_toocsg, passed on unchanged.
 */
KW_API short N_gprcle(Curve *curve, double a, double b, double tol, short mode, double *length);
/**
 * @brief Point at a given fraction of a curve's arc length (arc-length parametrisation).
 *
 * *u and *point at the fraction t of the curve's length; *length < 0 asks for the length to be
 * measured and stored there, >= 0 is taken as it.
 * @param[in]      curve     the curve; a valid non-empty record; not null.
 * @param[in]      t         the fraction of the length, 0..1.
 * @param[in]      tol       the tolerance of the length (see mode).
 * @param[in]      shapeTol  the distance tolerance of the line and arc recognition (model
 *                           units).
 * @param[in]      mode      the tolerance mode: 1 (KW_TOL_ABSOLUTE) tol is a distance, 2
 *                           (KW_TOL_RELATIVE) tol is relative to the length; other values give
 *                           error 13 (read for free-form pieces only).
 * @param[in,out]  length    the curve length: < 0 to have it measured and stored here, >= 0 to
 *                           use it as given; not null.
 * @param[out]     u         receives the parameter of the point; not null.
 * @param[out]     point     receives the point at the given parameter values; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRPAL": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRPAL": a degree outside the range the routine accepts;
 *   - 4 "N_GPRPAL": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_GPRPAL": a mode other than 1 or 2;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "B_ARCLEN": an invalid argument;
 *   - 14 "N_GPRPAL": an invalid argument (also shapeTol not a number);
 *   - 15 "S_GETC1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_curevn, N_currev, N_curtyp, N_gprcle, N_gprpin, N_kntmma,
 *     N_toocsg, passed on unchanged.
 */
KW_API short N_gprpal(Curve *curve, double t, double tol, double shapeTol, short mode,
                      double *length, double *u, Point *point);
/**
 * @brief Search a target length within one Bezier segment (building block of N_gprpal).
 *
 * Target search in the Bezier segment Q on [t0, t1]: adds the doubled lengths of flat pieces
 * to *sum until the doubled target is passed, then *found = 1 and [*ta, *tb] holds the piece where
 * it lies. Flatness as for B_arclen (an allowance of 0 ends at the rounding of the lengths).
 * @param[in]      Q          the p + 1 control points of the Bezier segment; not null.
 * @param[in]      p          the degree of the segment, 1..DMAX.
 * @param[in]      target     the doubled target length.
 * @param[in,out]  allowance  the remaining error allowance; not null.
 * @param[in,out]  sum        the running sum of doubled lengths; not null.
 * @param[in]      t0         the start of the parameter piece searched.
 * @param[in]      t1         the end of the parameter piece searched.
 * @param[out]     ta         receives the start of the piece where the target lies; not null.
 * @param[out]     tb         receives the end of that piece; not null.
 * @param[out]     found      receives 1 once the target is passed, else 0; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "L_BEZLEN": a degree outside the range the routine accepts;
 *   - 12 "L_BEZLEN": a piece still not flat after 56 halvings;
 *   - 14 "L_BEZLEN": a negative or NaN *allowance;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_kntmma, passed on unchanged.
 */
KW_API short L_bezlen(ControlPoint *Q, short p, double target, double *allowance, double *sum,
                      double t0, double t1, double *ta, double *tb, short *found);

/**
 * @brief Polyline approximation of a curve within a tolerance.
 *
 * A polyline within tol of the curve (mode 2: tol times its length): selector 1 points, 2
 * parameters, else both, on the stack; *last = the highest vertex index. Error 14 when the
 * tolerance used is not positive. A positive tolerance below the rounding of the halvings,
 * 2^-36 (about 1.5e-11) times the largest coordinate of the curve's Bezier segments, works as
 * that floor; a piece still not flat after 52 halvings, or a polyline that would pass 2^22
 * vertices, ends with error 12.
 * @param[in]      curve     the curve; a valid non-empty record; not null.
 * @param[in]      tol       the tolerance: a distance (mode 1) or relative to the curve length
 *                           (mode 2), > 0.
 * @param[in]      mode      the tolerance mode: 2 (KW_TOL_RELATIVE) tol is relative to the size
 *                           or length named above, any other value (KW_TOL_ABSOLUTE is 1) a
 *                           distance.
 * @param[in]      selector  1 returns the points, 2 the parameters, other values both.
 * @param[out]     points    receives the polyline vertices on the stack (selector 1 or both);
 *                           not null.
 * @param[out]     params    receives the parameters of the vertices on the stack (selector 2 or
 *                           both); not null.
 * @param[out]     last      receives the highest vertex index; not null.
 * @param[in,out]  stack     the caller's stack (cleared with N_inurbs); results are allocated
 *                           on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCLA": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCLA": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCLA": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 9 "N_GPRCLA": a pre-allocated result too small;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 12 "N_GPRCLA": the bound on halvings or vertices reached with a piece not flat;
 *   - 14 "N_GPRCLA": an invalid argument;
 *   - 15 "S_GETF1D", "S_GETP1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_arclen, N_toocdc, passed on unchanged.
 */
KW_API short N_gprcla(Curve *curve, double tol, short mode, short selector, Point **points,
                      double **params, long *last, AllocationStack *stack);
/**
 * @brief Parameters and feet of ordered points projected onto a curve.
 *
 * Feet and parameters of the points Q[0..n], ordered along the curve, on a polyline within tol
 * times the curve's length; error 11 for a point that projects onto no remaining leg.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      Q       the n + 1 points, ordered along the curve; not null.
 * @param[in]      n       the highest point index, n >= 0.
 * @param[in]      tol     the polyline tolerance relative to the curve length, > 0.
 * @param[out]     feet    receives the n + 1 feet on the stack; not null.
 * @param[out]     params  receives the n + 1 parameters on the stack; not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_GPRPCP": a numerical failure;
 *   - 15 "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of G_prjpab, N_gprcla, passed on unchanged.
 */
KW_API short N_gprpcp(Curve *curve, Point *Q, long n, double tol, Point **feet, double **params,
                      AllocationStack *stack);

/**
 * @brief Reparametrise a curve approximately by arc length (knots become arc lengths).
 *
 * result (or the curve itself) = the curve with knots mapped so that each breakpoint's knot is
 * the arc length up to it (relative accuracy eps).
 * @param[in,out]  curve   the curve; a valid non-empty record; not null; its knots are replaced
 *                         when result is curve.
 * @param[in]      eps     the relative accuracy of the lengths, > 0; below 2^-40 (about
 *                         9.1e-13) it works as that floor (see N_gprcle).
 * @param[out]     result  the result: an empty record (U_inicur), one large enough (error 9),
 *                         or curve itself.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCAP": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCAP": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCAP": a knot vector unfit for the degree;
 *   - 9 "N_GPRCAP": a pre-allocated result too small;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_gprcle, N_toocdc, U_curcop, passed on unchanged.
 */
KW_API short N_gprcap(Curve *curve, double eps, Curve *result, AllocationStack *stack);

/**
 * @brief Upper estimate of the second derivative of a curve.
 *
 * *bound = the largest |C''| at p+1 samples per Bezier segment.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     bound  receives the largest |C''| sampled; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURBSD": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURBSD": a degree outside the range the routine accepts;
 *   - 4 "N_CURBSD": a knot vector unfit for the degree;
 *   - the errors of N_curder, N_toocdc, passed on unchanged.
 */
KW_API short N_curbsd(Curve *curve, double *bound);
/**
 * @brief Upper estimate of the second derivative of a planar offset curve.
 *
 * *bound = the largest second derivative of the planar offset at distance d at 10p+1 samples
 * per Bezier segment.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      d       the offset distance (model units), signed.
 * @param[out]     bound   receives the largest second derivative sampled; not null.
 * @param[in]      normal  the normal of the curve's plane (any length).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURBOD": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURBOD": a degree outside the range the routine accepts;
 *   - 4 "N_CURBOD": a knot vector unfit for the degree;
 *   - the errors of N_curodr, N_toocdc, passed on unchanged.
 */
KW_API short N_curbod(Curve *curve, double d, double *bound, Point normal);


/* ==== Surface normals, curvature, closure, point inversion, grids, reparametrisation, shape ==== */
/* (section: surface queries) */
/* Statuses: 0 success, 1 failure with NERR set. side u and side v are
 * EvaluationSides (1 right-hand, 2 left-hand limit). */

/**
 * @brief Surface normal at (u, v): point, unit tangents and unit normal.
 *
 * Point, unit tangents and unit normal (t_u x t_v normalised) at (u, v); error 17 when a
 * tangent or the normal vanishes.
 * @param[in]      surface   the surface; a valid non-empty record; not null.
 * @param[in]      u         the u parameter, within the u knot range.
 * @param[in]      v         the v parameter, within the v knot range.
 * @param[in]      sideU     EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV     EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     point     receives the point at the given parameter values; not null.
 * @param[out]     tangentU  receives the unit tangent along u; not null.
 * @param[out]     tangentV  receives the unit tangent along v; not null.
 * @param[out]     normal    receives the unit normal t_u x t_v normalised; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_SURNOR": a parameter outside its range;
 *   - 17 "N_SURNOR": a zero-length or degenerate direction;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of G_vecnip, N_surder, passed on unchanged.
 */
KW_API short N_surnor(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *point, Point *tangentU, Point *tangentV, Point *normal);
/**
 * @brief Surface normal at (u, v), also on a collapsed boundary (degenerate point).
 *
 * The same, with a vanished tangent returned as zero and the normal taken from the mixed
 * derivative on a collapsed boundary; error 17 when both tangents vanish.
 * @param[in]      surface   the surface; a valid non-empty record; not null.
 * @param[in]      u         the u parameter, within the u knot range.
 * @param[in]      v         the v parameter, within the v knot range.
 * @param[in]      sideU     EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV     EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     point     receives the point at the given parameter values; not null.
 * @param[out]     tangentU  receives the unit tangent along u, or zero where it vanishes; not
 *                           null.
 * @param[out]     tangentV  receives the unit tangent along v, or zero where it vanishes; not
 *                           null.
 * @param[out]     normal    receives the unit normal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_SURNRP": a parameter outside its range;
 *   - 17 "N_SURNRP": both tangents vanished, or fallback normal shorter than 0.001 MTOL;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of G_vecnip, N_surder, passed on unchanged.
 */
KW_API short N_surnrp(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *point, Point *tangentU, Point *tangentV, Point *normal);
/**
 * @brief Surface points and unit normals on a grid of parameters.
 *
 * points[a][b] and unit normals[a][b] on the grid us[0..nu] x vs[0..nv].
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      us       nu + 1 ascending u parameters; not null.
 * @param[in]      vs       nv + 1 ascending v parameters; not null.
 * @param[in]      nu       the highest index of us.
 * @param[in]      nv       the highest index of vs.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     points   receives points[a][b], (nu + 1) x (nv + 1); not null.
 * @param[out]     normals  receives the unit normals[a][b], (nu + 1) x (nv + 1); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURNGP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURNGP": a degree outside the range the routine accepts;
 *   - 4 "N_SURNGP": a knot vector unfit for the degree;
 *   - 6 "N_SURNGP": first or last grid parameter outside the range;
 *   - 7 "N_SURNGP": nu < 0 or nv < 0;
 *   - 15 "S_GETI1D", "S_GETP2D", "S_GETR2D", "S_GETR3D": out of memory (reported by the
 *     allocator);
 *   - the errors of G_vecnor, N_kntadu, N_surnrp, passed on unchanged.
 */
KW_API short N_surngp(Surface *surface, double *us, double *vs, long nu, long nv, short sideU,
                      short sideV, Point **points, Point **normals);
/**
 * @brief First and second partial derivatives of the unit surface normal.
 *
 * table[1][0], [0][1], [2][0], [1][1], [0][2] = the first and second partial derivatives of the
 * unit normal at (u, v); error 11 for a vanishing normal.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      u        the u parameter, within the u knot range.
 * @param[in]      v        the v parameter, within the v knot range.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     table    receives the table described above; 3 x 3 rows; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_SURNDR": a numerical failure;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of N_surder, passed on unchanged.
 */
KW_API short N_surndr(Surface *surface, double u, double v, short sideU, short sideV,
                      Point **table);

/**
 * @brief Surface curvature at (u, v): Gaussian and mean curvature, principal curvatures and
 *        directions.
 *
 * Curvatures at (u, v) with the point, unit normal and unit tangents. kind 0: Gaussian K and
 * mean H; 1: principal curvatures k1 <= k2 with their unit parameter-plane and space
 * directions; 3: both; other kinds only the point, normal and tangents. *umbilic is 1, or 0
 * where kinds 1 and 3 find one double principal curvature (then only the space directions are
 * written, a tangent and normal x tangent). The principal curvatures are the eigenvalues H -+ r
 * of the shape operator in an orthonormal tangent frame; the point is an umbilic when
 * 4 r^2 <= ZDTL H^2 or r is below the rounding level of the second derivatives, so that
 * curvatures and umbilic flag do not depend on the model's size or curvature scale, and kind 3
 * gives the K and H of kind 0 to rounding. Error 11 when the quotients are refused.
 * @param[in]      surface    the surface; a valid non-empty record; not null.
 * @param[in]      u          the u parameter, within the u knot range.
 * @param[in]      v          the v parameter, within the v knot range.
 * @param[in]      sideU      EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV      EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      kind       0 Gaussian and mean, 1 principal curvatures and directions, 3
 *                            both; other values only point, normal and tangents.
 * @param[out]     K          receives the Gaussian curvature (kinds 0 and 3); not null.
 * @param[out]     H          receives the mean curvature (kinds 0 and 3); not null.
 * @param[out]     point      receives the point at the given parameter values; not null.
 * @param[out]     normal     receives the unit normal; not null.
 * @param[out]     tangentU   receives the unit tangent along u; not null.
 * @param[out]     tangentV   receives the unit tangent along v; not null.
 * @param[out]     k1         receives the smaller principal curvature (kinds 1 and 3); not
 *                            null.
 * @param[out]     k2         receives the larger principal curvature (kinds 1 and 3); not null.
 * @param[out]     paramDir1  receives the parameter-plane direction of k1 (kinds 1 and 3); not
 *                            null.
 * @param[out]     paramDir2  receives the parameter-plane direction of k2 (kinds 1 and 3); not
 *                            null.
 * @param[out]     dir1       receives the space direction of k1 (kinds 1 and 3); not null.
 * @param[out]     dir2       receives the space direction of k2 (kinds 1 and 3); not null.
 * @param[out]     umbilic    receives 1, or 0 at a point with one double principal curvature;
 *                            not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_SURCRV": E G - F^2 not positive or a curvature quotient refused by the overflow
 *     guard;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of G_vecnip, N_surder, N_surnor, passed on unchanged.
 */
KW_API short N_surcrv(Surface *surface, double u, double v, short sideU, short sideV,
                      short kind, double *K, double *H, Point *point, Point *normal,
                      Point *tangentU, Point *tangentV, double *k1, double *k2,
                      Point *paramDir1, Point *paramDir2, Point *dir1, Point *dir2,
                      short *umbilic);
/**
 * @brief Upper estimates of the second derivatives of a surface.
 *
 * Sampled upper estimates of |S_uu|, |S_uv| and |S_vv| over the surface: the largest values at
 * (p+1) x (q+1) samples per Bezier patch.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     boundUU  receives the bound of the uu term; not null.
 * @param[out]     boundUV  receives the bound of the uv term; not null.
 * @param[out]     boundVV  receives the bound of the vv term; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETP2D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_surder, N_toosdc, passed on unchanged.
 */
KW_API short N_surbsd(Surface *surface, double *boundUU, double *boundUV, double *boundVV);
/**
 * @brief Upper estimates of the second derivatives of the unit surface normal.
 *
 * The same for the second derivatives of the unit normal, at (2p+1) x (2q+1) samples per Bezier
 * patch; error 11 where the normal vanishes.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     boundUU  receives the bound of the uu term; not null.
 * @param[out]     boundUV  receives the bound of the uv term; not null.
 * @param[out]     boundVV  receives the bound of the vv term; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETP2D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_surndr, N_toosdc, passed on unchanged.
 */
KW_API short N_surbnd(Surface *surface, double *boundUU, double *boundUV, double *boundVV);
/**
 * @brief Upper estimates of the second derivatives of an offset surface.
 *
 * The same for |S_uu| + d |n_uu|, |S_uv| + d |n_uv|, |S_vv| + d |n_vv| (the second derivatives
 * of the offset at distance d); samples where the normal vanishes are passed over (NERR
 * cleared).
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      d        the offset distance (model units), signed.
 * @param[out]     boundUU  receives the bound of the uu term; not null.
 * @param[out]     boundUV  receives the bound of the uv term; not null.
 * @param[out]     boundVV  receives the bound of the vv term; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETP2D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_surder, N_surndr, N_toosdc, passed on unchanged.
 */
KW_API short N_surbod(Surface *surface, double d, double *boundUU, double *boundUV,
                      double *boundVV);
/**
 * @brief Partial derivatives of a surface plus a function times a surface (S + f D).
 *
 * table[k][l], k + l <= 2: the partial derivatives of T = S + f D at (u, v); error 14 when S, f
 * and D do not share their end knots.
 * @param[in]      S      the base surface; a valid non-empty record; not null.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      f      the scalar surface function; same end knots; not null.
 * @param[in]      D      the direction surface; same end knots; not null.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     table  receives the table described above; 3 x 3 rows; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_SURFOD": the three objects of N_surfod do not share their knot ranges;
 *   - 15 "S_GETP2D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_sfnder, N_surder, passed on unchanged.
 */
KW_API short N_surfod(Surface *S, double u, double v, SurfaceFunction *f, Surface *D,
                      short sideU, short sideV, Point **table);

/**
 * @brief Test whether a surface is closed in u or v (seam continuity).
 *
 * *result = 1 closed in u, 2 in v, 3 in both, 0 in neither of the tested directions (1 u, 2 v,
 * 3 both; others test nothing): order 0 compares the opposite boundary rows or columns of the
 * net within tol[0], order 1 also the directions of the derivatives across the seam within
 * tol[1] degrees. MTOL is restored on every exit. Error 14 for an order other than 0, 1.
 * @param[in]      surface    the surface; a valid non-empty record; not null.
 * @param[in]      order      the continuity order tested: 0 position, 1 also tangent directions
 *                            (error 14 otherwise).
 * @param[in]      tol        the tolerances: distance and angle in degrees; not null.
 * @param[in]      direction  1 tests u, 2 v, 3 both; other values test nothing.
 * @param[out]     result     receives 1 closed in u, 2 in v, 3 in both, 0 in neither; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURCGC": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURCGC": a degree outside the range the routine accepts;
 *   - 4 "N_SURCGC": zero-length spans run past the last knot;
 *   - 14 "N_SURCGC": order below 0 or above 1;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of G_vecang, N_surder, passed on unchanged.
 */
KW_API short N_surcgc(Surface *surface, long order, ClosureTolerances *tol, short direction,
                      short *result);

/**
 * @brief Nearest point on a surface to a point by Newton iteration from a start (surface point
 *        inversion).
 *
 * Parameters (*u, *v) and the point of the surface nearest to P by Newton iteration from (us,
 * vs): converged within the distance eps1 or the cosine eps2; the outputs hold the nearest
 * point met, also after error 12 (no convergence within ITLIM, singular system, far
 * overshoots): the latest iterate whose distance lies within the rounding margin 4 DBL_EPSILON
 * max(|S|, |P|) of the smallest distance met. The cosine and step stops fire only at such an
 * iterate, never on exact equality. A Newton matrix that is not positive definite gives way to
 * the Gauss-Newton matrix; a parameter on an open edge whose distance grows into the domain, or
 * on a knot line of multiplicity >= its degree (a possible crease) where the distance grows on
 * both sides, is held while the other takes its one-dimensional Newton step, and counts as
 * converged; a step stops on the first such knot line it would cross; an iterate farther than
 * the nearest met is not used: the step from the nearest is halved and retried, and once it is
 * no longer than eps1 the nearest point is the answer when that step went downhill (error 12
 * otherwise). The answer may therefore lie on an edge, at a corner of the domain or on a crease
 * where no foot exists (S - P not perpendicular to both tangents there).
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      us       the start u parameter, within the u knot range.
 * @param[in]      vs       the start v parameter, within the v knot range.
 * @param[in]      eps1     the distance tolerance of the iteration (model units), > 0.
 * @param[in]      eps2     the cosine tolerance of the iteration (zero cosine means
 *                          perpendicular), > 0.
 * @param[out]     u        receives the u parameter of the nearest point met (also after error
 *                          12); not null.
 * @param[out]     v        receives the v parameter of the nearest point met (also after error
 *                          12); not null.
 * @param[out]     point    receives the nearest surface point met; not null.
 * @param[in]      P        the point to project.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 12 "N_GPRSIN": no convergence within the iteration limit;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of N_surder, N_surevn, passed on unchanged.
 */
KW_API short N_gprsin(Surface *surface, double us, double vs, double eps1, double eps2,
                      double *u, double *v, Point *point, Point P);

/**
 * @brief Tensor grid of a bilinear approximation of a surface within a tolerance.
 *
 * Tensor grid of a piecewise bilinear approximation flat within tol (mode 2: tol relative to
 * the size of the control net), by adaptive subdivision. output 1: *grid = S at every (u_a,
 * v_b); 2: the lists *u[0..nu] and *v[0..nv]; 3: both; all on stack. *nu and *nv are always
 * written.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      tol      the flatness tolerance: a distance (mode 1) or relative to the net
 *                          size (mode 2), > 0.
 * @param[in]      mode     the tolerance mode: 2 (KW_TOL_RELATIVE) tol is relative to the size
 *                          or length named above, any other value (KW_TOL_ABSOLUTE is 1) a
 *                          distance.
 * @param[in]      output   1 the grid points, 2 the parameter lists, 3 both.
 * @param[out]     grid     receives the grid of surface points on the stack (outputs 1 and 3);
 *                          not null.
 * @param[out]     u        receives the nu + 1 u parameters on the stack (outputs 2 and 3); not
 *                          null.
 * @param[out]     v        receives the nv + 1 v parameters on the stack (outputs 2 and 3); not
 *                          null.
 * @param[out]     nu       receives the highest u index; always written; not null.
 * @param[out]     nv       receives the highest v index; always written; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_GPRSLA": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_GPRSLA": a degree outside the range the routine accepts;
 *   - 4 "N_GPRSLA": a knot vector unfit for the degree;
 *   - 9 "N_GPRSLA": a pre-allocated result too small;
 *   - 15 "S_GETP2D", "S_GETR1D", "S_GETR2D", "S_GETSUR": out of memory (reported by the
 *     allocator);
 *   - the errors of N_surevn, N_toossg, U_issflt, passed on unchanged.
 */
KW_API short N_gprsla(Surface *surface, double tol, short mode, short output, Point ***grid,
                      double **u, double **v, long *nu, long *nv, AllocationStack *stack);
/**
 * @brief Parameters of many points projected onto a surface through its approximating grid.
 *
 * Parameters of the points P[0..n] from their feet on the cells of the grid of N_gprsla (tol
 * relative): *points (copies of the accepted points, in input order), *u, *v on stack, *count =
 * accepted - 1 (-1: none). nearestOnly 1 projects only the points nearest to a grid point in
 * the plane; dropEdge 1 refuses points with a foot near the boundary.
 * @param[in]      surface      the surface; a valid non-empty record; not null.
 * @param[in]      P            the n + 1 points; not null.
 * @param[in]      n            the highest point index, n >= 0.
 * @param[in]      nearestOnly  1 projects only the points nearest to a grid point, 0 all.
 * @param[in]      dropEdge     1 refuses points whose foot lies near the boundary, 0 keeps
 *                              them.
 * @param[in]      tol          the grid tolerance relative to the net size, > 0.
 * @param[out]     points       receives the accepted points on the stack; not null.
 * @param[out]     u            receives their u parameters on the stack; not null.
 * @param[out]     v            receives their v parameters on the stack; not null.
 * @param[out]     count        receives the number of accepted points minus 1 (-1: none); not
 *                              null.
 * @param[in,out]  stack        the caller's stack (cleared with N_inurbs); results are
 *                              allocated on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETF1D", "S_GETI1D", "S_GETI2D", "S_GETI2P", "S_GETP1D", "S_GETP2D", "S_GETR1D",
 *     "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of G_mxapln, G_prjphp, G_traort, G_vecnip, N_gprsla, N_surevn, passed on
 *     unchanged.
 */
KW_API short N_gprpsp(Surface *surface, Point *P, long n, short nearestOnly, short dropEdge,
                      double tol, Point **points, double **u, double **v, long *count,
                      AllocationStack *stack);

/**
 * @brief Reparametrise a surface approximately by arc length.
 *
 * Approximate arc-length knots: each breakpoint becomes the mean, over the iso-curves at the
 * other direction's Greville abscissae, of its arc-length knot (relative accuracy eps); domains
 * start at 0, control points unchanged; out may be the input (then only its knots change).
 * @param[in,out]  surface  the surface; a valid non-empty record; not null; its knots are
 *                          replaced when out is surface.
 * @param[in]      eps      the relative accuracy of the lengths, > 0; below 2^-40 (about
 *                          9.1e-13) it works as that floor (see N_gprcle).
 * @param[out]     out      the result: an empty record (U_inisur), one large enough (error 9),
 *                          or surface itself.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_GPRSAP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_GPRSAP": a degree outside the range the routine accepts;
 *   - 4 "N_GPRSAP": a knot vector unfit for the degree;
 *   - 9 "N_GPRSAP": a pre-allocated result too small;
 *   - 15 "S_GETI1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_gprcap, N_tooscx, passed on unchanged.
 */
KW_API short N_gprsap(Surface *surface, double eps, Surface *out, AllocationStack *stack);
/**
 * @brief Linear fractional reparametrisation of a surface in u or v (shape kept).
 *
 * The linear fractional map t -> (a t + b) / (c t + d) of the u (direction 1) or v (2) knots
 * with weights adjusted so that the shape stays; out may be the input. The input becomes
 * rational. Error 14 for a d - b c below PTOL or a knot the map cannot take, 13 for a
 * direction, 5 for a zero weight; the input is unchanged on failure.
 * @param[in,out]  surface    the surface; becomes rational; not null.
 * @param[in]      a          the coefficient a of t -> (a t + b) / (c t + d).
 * @param[in]      b          the coefficient b.
 * @param[in]      c          the coefficient c.
 * @param[in]      d          the coefficient d; d - b c at least PTOL.
 * @param[in]      direction  1 (u) or 2 (v); other values give error 13.
 * @param[out]     out        the result: an empty record (U_inisur), one large enough (error
 *                            9), or surface itself.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_GPRSRR": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_GPRSRR": a degree outside the range the routine accepts;
 *   - 4 "N_GPRSRR": a knot vector unfit for the degree;
 *   - 5 "N_GPRSRR": a weight outside [WMIN, WMAX];
 *   - 9 "N_GPRSRR": a pre-allocated result too small;
 *   - 13 "N_GPRSRR": an invalid option code;
 *   - 14 "N_GPRSRR": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short N_gprsrr(Surface *surface, double a, double b, double c, double d,
                      short direction, Surface *out, AllocationStack *stack);
/**
 * @brief Set the end weights of a rational curve by reparametrisation, in place (shape kept).
 *
 * Gives the end control points of the curve the weights w0 and wn (both in [WMIN, WMAX], else
 * error 5) by a linear fractional reparametrisation in place, keeping shape and knot range; the
 * curve is unchanged on failure.
 * @param[in,out]  curve  the curve; changed in place; not null.
 * @param[in]      w0     the weight of the first control point, in [WMIN, WMAX].
 * @param[in]      wn     the weight of the last control point, in [WMIN, WMAX].
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRSEW": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRSEW": a degree outside the range the routine accepts;
 *   - 4 "N_GPRSEW": a knot vector unfit for the degree;
 *   - 5 "N_GPRSEW": a weight outside [WMIN, WMAX];
 *   - 11 "N_GPRSEW": a numerical failure;
 *   - 14 "N_GPRSEW": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of U_curcop, passed on unchanged.
 */
KW_API short N_gprsew(Curve *curve, double w0, double wn);
/**
 * @brief Control-polygon lengths of a surface: area estimate and mean lengths.
 *
 * Lengths of the Euclidean control polylines: *area = longest u-running times longest
 * v-running, and their means over the columns and rows.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     area     receives the longest u-running times the longest v-running polyline
 *                          length; not null.
 * @param[out]     meanU    receives the mean length of the u-running polylines; not null.
 * @param[out]     meanV    receives the mean length of the v-running polylines; not null.
 * @return 0 always.
 */
KW_API short N_gprsme(Surface *surface, double *area, double *meanU, double *meanV);
/**
 * @brief Parameter-plane direction whose surface tangent best fits a given vector.
 *
 * *direction = (du, dv, 0) whose tangent du S_u + dv S_v best fits T at (u, v) (least squares);
 * error 11 at a degenerate point.
 * @param[in]      surface    the surface; a valid non-empty record; not null.
 * @param[in]      u          the u parameter, within the u knot range.
 * @param[in]      v          the v parameter, within the v knot range.
 * @param[out]     direction  receives (du, dv, 0); not null.
 * @param[in]      T          the tangent vector to fit.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_GPRSTI": a numerical failure;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator);
 *   - the errors of N_surder, passed on unchanged.
 */
KW_API short N_gprsti(Surface *surface, double u, double v, Point *direction, Point T);
/**
 * @brief Recognise a surface as a plane, surface of revolution, ruled or translational surface.
 *
 * Recognises the surface within tol as a plane (kind 3), a surface of revolution (4 to 8), a
 * ruled (9) or a translational (10) surface, or none (11), with the data that rebuild it: *A
 * (and *B for kind 9) the generatrix or boundary curves on the stack, P1..P6 and D1..D5 the
 * axis, corner, sweep and radius data of the kind, *direction the parameter direction of the
 * characteristic lines or circles (1 u, 2 v, 12 none).
 * @param[in]      S          the surface; a valid non-empty record; not null.
 * @param[in]      tol        the distance tolerance (model units); not a number: error 14.
 * @param[out]     A          receives the generatrix or first boundary curve on the stack; not
 *                            null.
 * @param[out]     B          receives the second boundary curve (ruled surfaces) on the stack;
 *                            not null.
 * @param[out]     P1         receives the first point datum of the kind (axis, corner); not
 *                            null.
 * @param[out]     P2         receives the second point datum; not null.
 * @param[out]     P3         receives the third point datum; not null.
 * @param[out]     P4         receives the fourth point datum; not null.
 * @param[out]     P5         receives the fifth point datum; not null.
 * @param[out]     P6         receives the sixth point datum; not null.
 * @param[out]     D1         receives the first scalar datum (sweep or radius); not null.
 * @param[out]     D2         receives the second scalar datum; not null.
 * @param[out]     D3         receives the third scalar datum; not null.
 * @param[out]     D4         receives the fourth scalar datum; not null.
 * @param[out]     D5         receives the fifth scalar datum; not null.
 * @param[out]     kind       receives the SurfaceShapeType: 3 plane, 4..8 revolution, 9 ruled,
 *                            10 translational, 11 none; not null.
 * @param[out]     direction  receives the direction of the characteristic lines or circles: 1
 *                            u, 2 v, 12 none; not null.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURTYP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURTYP": a degree outside the range the routine accepts;
 *   - 4 "N_SURTYP": a knot vector unfit for the degree;
 *   - 14 "N_SURTYP": tol not a number;
 *   - 15 "S_GETCUR", "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of G_dispab, G_displn, G_prjpln, G_vecnip, N_curlin, N_curtyp, N_tooscx,
 *     U_arecuc, U_curcop, U_iscurf, passed on unchanged.
 */
KW_API short N_surtyp(Surface *S, double tol, Curve **A, Curve **B, Point *P1, Point *P2,
                      Point *P3, Point *P4, Point *P5, Point *P6, double *D1, double *D2,
                      double *D3, double *D4, double *D5, short *kind, short *direction,
                      AllocationStack *stack);
/* (end of section: surface queries) */

/* ==== (section: reparametrisation and curve parts) ==== */
/* Statuses: 0 success, 1 failure with NERR set. */

/**
 * @brief Reparametrise a curve by composing it with a spline function C(f(t)).
 *
 * result (or the curve itself) = C(f(t)) of degree p q over f's domain, with the fewest knots
 * its continuity allows; f increases and its end values are the curve's end knots. Error 3 for
 * p q above DMAX, 11 for breakpoints that cannot be matched, 4 for an over-multiple knot; in
 * place, a failure leaves the curve as it was.
 * @param[in,out]  curve     the curve; a valid non-empty record; not null; replaced when result
 *                           is curve (unchanged on failure).
 * @param[in]      f         the increasing reparametrisation function; its end values are the
 *                           curve's end knots; not null.
 * @param[out]     result    the result: an empty record (U_inicur), one large enough (error 9),
 *                           or curve itself.
 * @param[in,out]  inStack   the stack that owns the curve's arrays (used when result is curve);
 *                           not null.
 * @param[in,out]  outStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCRP": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCRP": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCRP": a knot vector unfit for the degree;
 *   - 9 "N_GPRCRP": a pre-allocated result too small;
 *   - 11 "N_GPRCRP": a numerical failure;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETI2D", "S_GETKNT", "S_GETR1D": out of memory (reported by
 *     the allocator);
 *   - the errors of B_crepar, N_gprkvm, N_toocfr, N_toocrf, U_getcur, passed on unchanged.
 */
KW_API short N_gprcrp(Curve *curve, CurveFunction *f, Curve *result, AllocationStack *inStack,
                      AllocationStack *outStack);
/**
 * @brief Knots to exchange between a curve and a reparametrisation function.
 *
 * toCurve = the images f(t) of f's breakpoints that are no curve knots; toFunction = the
 * parameters t with f(t) = u of the curve's breakpoints u that are no knots of f. The incoming
 * highest index of each list is its capacity (error 9); error 14 when f's end values miss the
 * end knots, 12 when a breakpoint cannot be pulled back.
 * @param[in]      f           the reparametrisation function; not null.
 * @param[in]      curveKnots  the curve's knots; not null.
 * @param[in]      p           the curve's degree.
 * @param[in,out]  toCurve     receives the images of f's breakpoints that are no curve knots;
 *                             its incoming highest index is its capacity (error 9); not null.
 * @param[in,out]  toFunction  receives the parameters of the curve's breakpoints that are no
 *                             knots of f; its incoming highest index is its capacity (error 9);
 *                             not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRKVM": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRKVM": a degree outside the range the routine accepts;
 *   - 4 "N_GPRKVM": a knot vector unfit for the degree;
 *   - 9 "N_GPRKVM": a pre-allocated result too small;
 *   - 12 "N_GPRKVM": no convergence within the iteration limit;
 *   - 14 "N_GPRKVM": f(T[0]) or f(T[mf]) differs from the first or last curve knot by more than
 *     PTOL;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_cfnevn, N_gprcfi, N_kntfsp, passed on unchanged.
 */
KW_API short N_gprkvm(CurveFunction *f, KnotVector *curveKnots, short p, KnotVector *toCurve,
                      KnotVector *toFunction);
/**
 * @brief Invert a scalar spline function: the parameter where it takes a value.
 *
 * *t = the parameter with f(t) = v within eps (exact walk at degree 1, Newton from t0 with at
 * most itmax + 1 steps otherwise); error 14 for v outside f's range, 12 when Newton fails.
 * @param[in]      f      the increasing function; not null.
 * @param[in]      v      the value, within f's range.
 * @param[in]      t0     the start parameter of the Newton iteration.
 * @param[in]      eps    the tolerance on the value, > 0.
 * @param[in]      itmax  the largest number of Newton steps minus one.
 * @param[out]     t      receives the parameter with f(t) = v; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCFI": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCFI": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCFI": a knot vector unfit for the degree;
 *   - 12 "N_GPRCFI": no convergence within the iteration limit;
 *   - 14 "N_GPRCFI": an invalid argument;
 *   - the errors of N_cfnder, N_cfnevn, passed on unchanged.
 */
KW_API short N_gprcfi(CurveFunction *f, double v, double t0, double eps, long itmax, double *t);
/**
 * @brief Linear fractional reparametrisation of a curve (shape kept).
 *
 * result (or the curve itself) = the curve under t = (a u + b) / (c u + d) with weights
 * adjusted so that every point stays; the input becomes rational. Error 14 for a d - b c below
 * PTOL or a pole of the map in the knot range, 5 for a zero weight; a failure changes nothing.
 * @param[in,out]  curve   the curve; becomes rational; not null.
 * @param[in]      a       the coefficient a of t = (a u + b) / (c u + d).
 * @param[in]      b       the coefficient b.
 * @param[in]      c       the coefficient c.
 * @param[in]      d       the coefficient d; d - b c at least PTOL.
 * @param[out]     result  the result: an empty record (U_inicur), one large enough (error 9),
 *                         or curve itself.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCRR": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCRR": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCRR": a knot vector unfit for the degree;
 *   - 5 "N_GPRCRR": a weight outside [WMIN, WMAX];
 *   - 9 "N_GPRCRR": a pre-allocated result too small;
 *   - 14 "N_GPRCRR": a d - b c < PTOL or when the division for a knot is refused by the
 *     overflow guard;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short N_gprcrr(Curve *curve, double a, double b, double c, double d, Curve *result,
                      AllocationStack *stack);
/**
 * @brief Move a rational curve onto [a, b] with equal end weights, in place (shape kept).
 *
 * Moves a rational curve onto [a, b] with both end weights w (in [WMIN, WMAX], else error 5),
 * in place and keeping its shape; a non-rational curve is left alone.
 * @param[in,out]  curve  the curve; changed in place; not null.
 * @param[in]      w      the end weight, in [WMIN, WMAX].
 * @param[in]      a      the new first knot.
 * @param[in]      b      the new last knot, b > a.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_GPRCEW": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_GPRCEW": a degree outside the range the routine accepts;
 *   - 4 "N_GPRCEW": a knot vector unfit for the degree;
 *   - 5 "N_GPRCEW": a weight outside [WMIN, WMAX];
 *   - 11 "N_GPRCEW": a numerical failure;
 *   - the errors of N_gprcrr, U_curcop, passed on unchanged.
 */
KW_API short N_gprcew(Curve *curve, double w, double a, double b);

/**
 * @brief Degenerate knot spans of a curve (spans that collapse to a point).
 *
 * Degenerate knot spans (collapsing to a point within tol): rows [start, end] in *intervals on
 * stack, *last their highest index (-1: none).
 * @param[in]      C          the curve; a valid non-empty record; not null.
 * @param[in]      tol        the distance tolerance (model units).
 * @param[out]     intervals  receives rows [start, end] of the intervals on the stack; not
 *                            null.
 * @param[out]     last       receives the highest row index, -1 when none; not null.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURGDS": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURGDS": a degree outside the range the routine accepts;
 *   - 4 "N_CURGDS": a knot vector unfit for the degree;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_curevn, N_gprcle, passed on unchanged.
 */
KW_API short N_curgds(Curve *C, double tol, double ***intervals, long *last,
                      AllocationStack *stack);
/**
 * @brief Degenerate strips of a surface (iso-curves that collapse to points).
 *
 * Degenerate strips of a surface: u intervals where the iso-curves along u collapse for every v
 * (direction 1 or 3) and v intervals likewise (direction 2 or 3), on stack; the lasts are -1
 * when none.
 * @param[in]      S           the surface; a valid non-empty record; not null.
 * @param[in]      tol         the distance tolerance (model units).
 * @param[in]      direction   1 u intervals, 2 v intervals, 3 both.
 * @param[out]     uIntervals  receives rows [start, end] of the u intervals on the stack; not
 *                             null.
 * @param[out]     uLast       receives their highest index, -1 when none; not null.
 * @param[out]     vIntervals  receives rows [start, end] of the v intervals on the stack; not
 *                             null.
 * @param[out]     vLast       receives their highest index, -1 when none; not null.
 * @param[in,out]  stack       the caller's stack (cleared with N_inurbs); results are allocated
 *                             on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURGDP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURGDP": a degree outside the range the routine accepts;
 *   - 4 "N_SURGDP": a knot vector unfit for the degree;
 *   - 15 "S_GETCUR": out of memory (reported by the allocator);
 *   - the errors of N_curevn, N_curgds, N_tooscx, passed on unchanged.
 */
KW_API short N_surgdp(Surface *S, double tol, short direction, double ***uIntervals,
                      long *uLast, double ***vIntervals, long *vLast, AllocationStack *stack);
/**
 * @brief Split a curve's range into straight and curved runs within a tolerance.
 *
 * The curve's range cut into straight (flag 1) and curved (flag 0) runs within tol, covering it
 * without gaps; error 3 below degree 2.
 * @param[in]      C          the curve; a valid non-empty record; not null.
 * @param[in]      tol        the distance tolerance (model units).
 * @param[out]     intervals  receives rows [start, end] of the intervals on the stack; not
 *                            null.
 * @param[out]     flags      receives one flag per interval on the stack: 1 straight, 0 curved;
 *                            not null.
 * @param[out]     last       receives the highest row index, -1 when none; not null.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURGLC": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURGLC": a degree outside the range the routine accepts;
 *   - 4 "N_CURGLC": a knot vector unfit for the degree;
 *   - 15 "S_GETCUR", "S_GETF1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of G_veccos, N_toocsg, U_iscurl, passed on unchanged.
 */
KW_API short N_curglc(Curve *C, double tol, double ***intervals, short **flags, long *last,
                      AllocationStack *stack);
/**
 * @brief Split a curve's range at tangent breaks (G1 discontinuities) larger than an angle.
 *
 * The curve's range cut at the interior knots where the tangent turns by more than angle
 * degrees (or vanishes on one side).
 * @param[in]      C          the curve; a valid non-empty record; not null.
 * @param[in]      angle      the angle in degrees above which the tangent counts as broken.
 * @param[out]     intervals  receives rows [start, end] of the intervals on the stack; not
 *                            null.
 * @param[out]     last       receives the highest row index, -1 when none; not null.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURG1S": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURG1S": a degree outside the range the routine accepts;
 *   - 4 "N_CURG1S": a knot vector unfit for the degree;
 *   - 15 "S_GETI1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of G_vecang, N_curder, passed on unchanged.
 */
KW_API short N_curg1s(Curve *C, double angle, double ***intervals, long *last,
                      AllocationStack *stack);

/**
 * @brief Equal-chord parameters and points of a curve between two parameters.
 *
 * count+1 parameters from a to b (and their points) whose chords agree with their mean within
 * the relative tol; points and params may each be null. Error 6 for a or b outside the range,
 * 14 for count below 2, 12 when ITLIM passes leave a chord off the mean by more than tol.
 * @param[in]      C       the curve; a valid non-empty record; not null.
 * @param[in]      a       the start parameter, within the knot range.
 * @param[in]      b       the end parameter, within the knot range.
 * @param[in]      count   the highest index of the points, count >= 2.
 * @param[in]      tol     the relative tolerance of the chords, > 0.
 * @param[out]     points  receives count + 1 points, or null for none.
 * @param[out]     params  receives count + 1 parameters, or null for none.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_CURESP": a parameter outside its range;
 *   - 11 "N_CURESP": A refused division in the chord test or the re-placement;
 *   - 12 "N_CURESP": the chords not within tol of their mean after ITLIM passes (nothing is
 *     written);
 *   - 14 "N_CURESP": an invalid argument;
 *   - 15 "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_curevn, passed on unchanged.
 */
KW_API short N_curesp(Curve *C, double a, double b, long count, double tol, Point *points,
                      double *params);
/**
 * @brief Equal-chord parameters of a surface in u and v, and the points of their grid.
 *
 * uParams[0..nu] and vParams[0..nv]: equal-chord parameters averaged over families of
 * iso-curves of the ranges, and the surface points on their grid when grid is given. Error 6
 * for a range outside the knots, 14 for nu or nv below 2 or only one parameter array given.
 * @param[in]      S        the surface; a valid non-empty record; not null.
 * @param[in]      uStart   the start of the u range.
 * @param[in]      uEnd     the end of the u range.
 * @param[in]      vStart   the start of the v range.
 * @param[in]      vEnd     the end of the v range.
 * @param[in]      nu       the highest u index, nu >= 2.
 * @param[in]      nv       the highest v index, nv >= 2.
 * @param[in]      tol      the relative tolerance of the chords, > 0.
 * @param[out]     grid     receives the grid points [0..nu][0..nv], or null for none.
 * @param[out]     uParams  receives nu + 1 u parameters; not null.
 * @param[out]     vParams  receives nv + 1 v parameters; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURESP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURESP": a degree outside the range the routine accepts;
 *   - 4 "N_SURESP": a knot vector unfit for the degree;
 *   - 6 "N_SURESP": a parameter outside its range;
 *   - 14 "N_SURESP": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_curesp, N_surevg, N_tooscx, passed on unchanged.
 */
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
