/**
 * @file extension.h
 * @brief Curve and surface extension: lengthened beyond an end or a boundary,
 *        end points and boundaries moved locally, curves aligned with a frame,
 *        evaluation beyond the domain.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_EXTENSION_H
#define KNOTWORK_EXTENSION_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Curve extension and local moves ==== */
/* Conventions of the routines below:
 * - end: 1 acts at the start (the first knot), any other value at the end.
 * - ExtensionKind: 2 a tangent line, 3 the mirror image of the end portion
 *   (mirrored through the plane normal to the end tangent at the end point),
 *   4 the end polynomial piece continued beyond the end; other kinds give
 *   error 13 before anything else is done.
 * - Two stacks follow the output record: e owns the input; when out is the
 *   input record the new arrays are allocated on e and the old ones
 *   released from it after success, and after any failure the input is
 *   left exactly as it was. A separate out is prepared on f (error 9 when a
 *   pre-allocated out is too small) and f owns it for the follow-up steps;
 *   in place every follow-up step uses e.
 * - Cuts, mirrors and joins stay at least 1e-6 x (knot range) away from
 *   neighbouring knots or are snapped onto a knot that close.
 * - The input is checked first under the routine's name: sizes and markers
 *   (error 1), degree (3, also for degree 0), knots (4). */

/**
 * @brief Lengthen a curve beyond its start or end by an arc length.
 *
 * Kind 2 adds a straight piece along the end tangent that joins with the
 * curve's end speed (its knot step is at least 1e-6 x range); kind 3 mirrors
 * the end portion whose arc length is len (found by stepping, then false
 * position with the Illinois halving, until the measured length is within
 * 3 %, so that the piece is within 5 % of len; a mirrored piece longer than
 * 0.9313 of the curve's
 * length is added in steps of 0.4671 of it: the part left over beyond the
 * whole steps, one step mirroring the end reached, then each further step
 * the mirror image of the whole piece the step before added, so that every
 * piece carries the same knots, the result grows in proportion to len and
 * is allocated once); kind 4 continues the end polynomial over a parameter
 * interval matched to the length within 3 % (the interval is doubled from
 * the end segment's own until the length is passed, then narrowed by false
 * position and halving) and then removes the joint knot and the knots
 * inserted for the construction as far as the curve stays within MTOL and
 * within 1e-13 x its largest control point coordinate of itself, so that a
 * moderate piece leaves the input's number of control points and a piece
 * far out keeps its joint. Inside the old knot range the curve is
 * unchanged (to rounding). A success leaves NERR as it found it.
 * @param[in]  curve  the curve to extend; a valid record of degree >= 1;
 *                    not null.
 * @param[in]  len    the extension length: an absolute arc length, or with
 *                    mode 2 a fraction of the curve's arc length; after the
 *                    fraction it must be finite and > 0 (0 is also taken by
 *                    kind 3, which answers it with error 11).
 * @param[in]  mode   ExtensionLengthMode: 2 len is a fraction of the curve's
 *                    length, any other value an absolute length.
 * @param[in]  end    1 the start, any other value the end.
 * @param[in]  kind   ExtensionKind 2, 3 or 4.
 * @param[out] out    the extended curve: the input record itself, an empty
 *                    record (U_inicur) or one large enough; not null.
 * @param[in,out] e   the stack that owns the input's arrays.
 * @param[in,out] f   the stack that receives a separate out.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CURXCD": kind not 2, 3 or 4;
 *   - 1, 3, 4 "N_CURXCD": invalid curve record, degree or knots;
 *   - 14 "N_CURXCD": the length not finite, or not > 0 (kinds 2 and 4,
 *     kind 3 below 0); with mode 2 or kind 3 the curve's arc length at most
 *     MTOL and at most PTOL;
 *   - 11 "N_CURXCD": kind 3 with len 0 (the relative length test cannot
 *     divide); kind 4 with a length no continued piece reaches (the
 *     overflow guard refuses the continued points on the way);
 *   - 12 "N_CURXCD": kind 3 when the arc-length search narrows its bracket
 *     to rounding with the length still unmet;
 *   - 17 "N_CURXCD": kind 2 or 3 with an end control point on its neighbour;
 *   - 5 "N_CURXCD": kind 4 on a rational curve whose new weights leave
 *     [WMIN, WMAX] before the piece reaches the length;
 *   - 9 "N_CURXCD": a pre-allocated separate out is too small;
 *   - 15: out of memory (under the allocator's name), also at once for a
 *     mirrored length whose result is too large to allocate;
 *   - errors of the arc length, span search, knot insertion and removal
 *     pass through.
 */
KW_API short N_curxcd(Curve *curve, double len, short mode, short end, short kind, Curve *out,
                      AllocationStack *e, AllocationStack *f);

/**
 * @brief Lengthen a curve beyond its start or end until its first or last
 * knot is u.
 *
 * The constructions of N_curxcd with the size of the piece fixed by the
 * parameter interval: kind 2 puts the new end point at distance
 * l (U[0] - u) / (U[p+1] - U[0]) along the end tangent (l the end leg's
 * length; at the end l (u - U[m]) / (U[m] - U[m-p-1])), so that the line's
 * speed at the joint is 1/p of the curve's; kind 3 mirrors the portion up
 * to 2 U[0] - u (2 U[m] - u), snapped onto an interior knot closer than
 * 1e-6 x range; with end 1 or 2 a reach beyond 0.9213 x range is added in
 * steps of 0.4671 x range (the part left over beyond the whole steps, one
 * step, then mirror images of the whole piece before, as for N_curxcd, so
 * that the result grows in proportion to the reach); a degree-1 curve
 * takes kind 2 for kind 3; kind 4 continues the end polynomial over
 * exactly [u, U[0]] ([U[m], u]), its new points offered to the overflow
 * guard, and removes the joint knot as N_curxcd does (within MTOL and
 * within 1e-13 x the largest control point coordinate, so that far out the
 * joint stays and the old curve is kept to rounding). The new end knots
 * are u. A success leaves NERR as it found it.
 * @param[in]  curve  the curve to extend; a valid record of degree >= 1;
 *                    not null.
 * @param[in]  u      the new first knot (end 1, u < U[0]) or last knot
 *                    (otherwise, u > U[m]); finite.
 * @param[in]  end    1 the start, any other value the end.
 * @param[in]  kind   ExtensionKind 2, 3 or 4.
 * @param[out] out    the extended curve: the input record itself, an empty
 *                    record or one large enough; not null.
 * @param[in,out] e   the stack that owns the input's arrays.
 * @param[in,out] f   the stack that receives a separate out.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CURXCR": kind not 2, 3 or 4;
 *   - 1, 3, 4 "N_CURXCR": invalid curve record, degree or knots;
 *   - 14 "N_CURXCR": u not finite;
 *   - 6 "N_CURXCR": u not strictly beyond the chosen end;
 *   - 17 "N_CURXCR": kind 2 or 3 with an end control point on its neighbour;
 *   - 5 "N_CURXCR": kind 4 on a rational curve with a new weight outside
 *     [WMIN, WMAX];
 *   - 11 "N_CURXCR": kind 4 with continued points the overflow guard
 *     refuses (u too far out); nothing is written;
 *   - 9 "N_CURXCR": a pre-allocated separate out is too small;
 *   - 15: out of memory, also at once for a mirrored reach whose result is
 *     too large to allocate;
 *   - errors of the span search (6 when the mirrored portion would pass
 *     the far end, possible only for an end code other than 1 and 2), the
 *     knot insertion and removal pass through.
 */
KW_API short N_curxcr(Curve *curve, double u, short end, short kind, Curve *out,
                      AllocationStack *e, AllocationStack *f);

/**
 * @brief Lengthen a curve beyond its start or end so that it ends exactly at
 * a target point.
 *
 * Degree 1 adds one straight span to the target; its knot step is the
 * uniform spacing when the knots are uniform (within 1e-6 x range), else
 * the end span scaled by the ratio of the new leg to the end leg, never
 * below 1e-6 x range. Degree 2 or more: kind 2 joins a quadratic arc that
 * leaves the end along its tangent with the curve's end speed, raised to
 * the degree (the joint keeps multiplicity p); kind 4 continues the end
 * polynomial (derivatives 1..p-1 agree) over a parameter length
 * f |T - E| h / |E - Q| (f = 0.9, 0.6, 0.4, 0.3 for degrees 2, 3, 4, 5 and
 * more; h the end span, Q the end span's far control point), puts its far
 * point on the target and removes the joint knot down to a simple knot
 * (and the knots inserted for the construction) as far as the curve stays
 * within MTOL and within 1e-13 x its largest control point coordinate of
 * itself: a far target, whose new points are large, keeps its joint and
 * leaves the old curve unchanged to rounding.
 * The knot step of kinds 2 and 4 is at least 1e-6 x range. A 2-D curve
 * stays 2-D for a target with z 0 (or the z marker) and becomes 3-D, its
 * old points at z = 0, for any other z; a z marker on a 3-D curve is z 0.
 * @param[in]  in      the curve to extend; a valid record of degree >= 1;
 *                     not null.
 * @param[in]  target  the point the extended curve ends at.
 * @param[in]  end     1 the start, any other value the end.
 * @param[in]  kind    ExtensionKind 2 or 4 for degree 2 or more; not read
 *                     for degree 1.
 * @param[out] out     the extended curve: the input record itself, an empty
 *                     record or one large enough; not null.
 * @param[in,out] e    the stack that owns the input's arrays.
 * @param[in,out] f    the stack that receives a separate out.
 * @return 0 on success (NERR as it was on entry); 1 on failure with NERR
 * set:
 *   - 1, 3, 4 "N_CURXCP": invalid curve record, degree or knots;
 *   - 13 "N_CURXCP": degree 2 or more with a kind other than 2 and 4;
 *   - 17 "N_CURXCP": kind 2 with a vanishing end derivative;
 *   - 17 "G_VECNOR": kind 2 with the target on the end point;
 *   - 14 "N_CURXCP": kind 2 with the target on the tangent line (the sine
 *     of its angle to the end tangent at most 1e-12) behind the end; kind 4 with a zero end-span chord (the quotient cannot be formed);
 *   - 5 "N_CURXCP": kind 4 on a rational curve with a new inner weight
 *     outside [WMIN, WMAX];
 *   - 9 "N_CURXCP": a pre-allocated separate out is too small;
 *   - 15: out of memory;
 *   - errors of the derivative evaluation, knot insertion and removal pass
 *     through.
 */
KW_API short N_curxcp(Curve *in, Point target, short end, short kind, Curve *out,
                      AllocationStack *e, AllocationStack *f);

/**
 * @brief Move the start or end point of a curve, the change fading out at a
 * limit parameter.
 *
 * A displacement spline of degree q whose only non-zero control vector is
 * the move of the end point, with the limit parameter ul as its single
 * interior knot, is raised to the curve's degree, refined to the curve's
 * knots and added to the curve's Euclidean control points (weights kept).
 * The curve is unchanged beyond ul (before it, for an end move) and is
 * C^(q-1) at ul when ul is no knot. ul is snapped onto a knot closer than
 * 1e-6 x range and kept that far inside the end knots.
 * @param[in]  curve     the curve; a valid record of degree >= 1; not null.
 * @param[in]  end       1 moves the start point, any other value the end.
 * @param[in]  newPoint  the new position of the moved end; z other than 0
 *                       makes a 2-D curve 3-D.
 * @param[in]  value     mode 1: the arc length from the moved end to ul;
 *                       mode 2: that length as a fraction (< 1) of the
 *                       curve's length; mode 3: ul itself, in [U[0], U[m]];
 *                       not read in mode 0.
 * @param[in]  mode      EndLimitMode 0..3: 0 ul at the curve point nearest
 *                       to limitPoint, 1 by length, 2 by fraction, 3 given.
 * @param[in]  limitPoint  the point that fixes ul in mode 0.
 * @param[in]  degree    DisplacementDegree: 1 gives q = 2, 5 gives q = 3,
 *                       any other value q = p; q is never above p.
 * @param[out] out       the moved curve: the input record itself, an empty
 *                       record or one large enough; not null.
 * @param[in,out] e      the stack that owns the input's arrays.
 * @param[in,out] f      the stack that receives a separate out.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1, 3, 4 "N_CURMEP": invalid curve record, degree or knots;
 *   - 14 "N_CURMEP": mode outside 0..3; mode 1 or 2 with a value that is
 *     not finite, a fraction of 1 or more, or a limit length at most MTOL
 *     and at most PTOL (so also 0 and below);
 *   - 6 "N_CURMEP": mode 3 with ul outside [U[0], U[m]] or not a number;
 *   - 11 "N_CURMEP": mode 0 with no nearest point found; modes 1 and 2 when
 *     the relative length test cannot divide;
 *   - 12 "N_CURMEP": modes 1 and 2 when the arc-length search narrows its
 *     bracket to rounding with the length still not within 5 %;
 *   - 9 "N_CURMEP": a pre-allocated separate out is too small;
 *   - 15: out of memory;
 *   - errors of the arc length, degree raising, knot refinement and
 *     insertion pass through.
 */
KW_API short N_curmep(Curve *curve, short end, Point newPoint, double value, short mode,
                      Point limitPoint, short degree, Curve *out, AllocationStack *e,
                      AllocationStack *f);

/**
 * @brief Move a curve in place so that its Frenet frame at u becomes the
 * given frame.
 *
 * C(u) goes to origin, the unit tangent to xAxis, the principal normal to
 * yAxis and the binormal to zAxis: a point Q goes to origin +
 * ((Q - C(u)).T) x + ((Q - C(u)).N) y + ((Q - C(u)).B) z. With an
 * orthonormal right-handed frame this is a rigid motion; the axes are taken
 * as given (not normalised). Weights are kept.
 * @param[in,out] curve  the curve, changed in place; a 2-D curve is made
 *                       3-D (z = 0) first, also when the call then fails;
 *                       not null.
 * @param[in]  u      the parameter of the frame, inside the knot range.
 * @param[in]  origin the target point of C(u).
 * @param[in]  xAxis  the target of the unit tangent.
 * @param[in]  yAxis  the target of the unit principal normal.
 * @param[in]  zAxis  the target of the unit binormal.
 * @return 0 on success; 1 on failure with NERR set (control points then
 * unchanged):
 *   - 3 "N_CURFRE": degree below 2;
 *   - 17 "G_VECNOR": zero first derivative at u;
 *   - 17 "G_VECNIP": first and second derivative parallel (a straight piece);
 *   - 6: u outside the knot range (from the evaluation);
 *   - 15: out of memory for the transformation matrix.
 */
KW_API short N_curali(Curve *curve, double u, Point origin, Point xAxis, Point yAxis,
                      Point zAxis);

/**
 * @brief Extend a surface across one boundary so that its new boundary is a
 * target curve.
 *
 * The target and a copy of the surface are made compatible along the
 * boundary (a 2-D partner of a 3-D one gets z = 0 first). The parameter
 * length of the extension is the mean of the lengths N_curxcp takes to
 * extend five isocurves (at the quarter points of the boundary's range, the
 * last at its end) to the target's points; an isocurve whose extension or
 * target point fails is left out. The target's control points become the
 * new boundary row (column); the rows between are a quadratic tangent strip
 * raised to the degree (kind 2; for a rational surface its middle row is
 * corrected by the largest weight rate) or the boundary Bezier strip's
 * polynomial continued (kind 4, derivatives 1..g-1; a simple inner knot of
 * the boundary span is inserted for the construction and removed again
 * within 100 x MTOL). Finally the joint knot is removed within MTOL in
 * place, once for kind 2 and up to g - 1 times for kind 4 (g the degree of
 * the extension direction); a knot that does not pass simply stays.
 * @param[in]  in        the surface; a valid record; not null.
 * @param[in]  curve     the target boundary, along v for direction 1, along
 *                       u otherwise, mapped onto the surface's range there;
 *                       a valid record; not null; only read.
 * @param[in]  direction 1 extends in u (across row 0 or row n), any other
 *                       value in v (across column 0 or column m).
 * @param[in]  side      1 the start boundary, any other value the end.
 * @param[in]  kind      ExtensionKind 2 or 4 when g >= 2; not read for g = 1
 *                       (the new strip is then straight).
 * @param[out] out       the result: the input record itself, an empty record
 *                       or one large enough; not null.
 * @param[in,out] e      the stack that owns the input's arrays.
 * @param[in,out] f      the stack that receives a separate out.
 * @return 0 on success (NERR as it was on entry, also after a failed
 * isocurve extension); 1 on failure with NERR set, an in-place input as it
 * was:
 *   - 2 "N_SURXSC", 1 "N_SURXSC": an invalid surface or curve record;
 *   - 13 "N_SURXSC": g >= 2 and a kind other than 2 and 4;
 *   - 11 "N_SURXSC": none of the five isocurve extensions succeeds;
 *   - 5 "N_SURXSC": kind 4 on a rational surface with a new weight outside
 *     [WMIN, WMAX];
 *   - 9 "N_SURXSC": a pre-allocated separate out is too small;
 *   - 15: out of memory;
 *   - errors of the compatibility step, isocurve extraction, knot insertion
 *     and removal pass through.
 */
KW_API short N_surxsc(Surface *in, Curve *curve, short direction, short side, short kind,
                      Surface *out, AllocationStack *e, AllocationStack *f);

/**
 * @brief Move one boundary of a surface onto a target curve, the change
 * confined to a band between the boundary and a limit parameter.
 *
 * The target and a copy of the surface are made compatible along the
 * boundary; a displacement surface whose only non-zero row (column) is the
 * difference of the target's and the boundary's control points, with t as
 * its single interior knot in the moving direction and degree r there
 * (option 1 gives 2, 5 gives 3, any other value the surface's degree; never
 * above it), is made compatible with the surface and added to it. The
 * boundary becomes the target curve (mapped onto the surface's range), the
 * surface is unchanged beyond t and C^(r-1) across it. t is snapped onto a
 * knot closer than 1e-6 x range and kept that far inside the end knots.
 * The rows the displacement reaches become 3-D unless surface and target
 * are both 2-D; weights of a rational result are not tested.
 * @param[in]  in        the surface; a valid record; not null.
 * @param[in]  curve     the target boundary, running along v for direction
 *                       1 and along u otherwise; a valid record; not null;
 *                       only read.
 * @param[in]  direction 1 moves row 0 or row n (the limit in u), any other
 *                       value column 0 or column m (the limit in v).
 * @param[in]  side      1 the start boundary, any other value the end.
 * @param[in]  limit     t, inside the knot range of the moving direction.
 * @param[in]  option    DisplacementDegree (see above).
 * @param[out] out       the result: the input record itself, an empty
 *                       record or one large enough; not null.
 * @param[in,out] e      the stack that owns the input's arrays.
 * @param[in,out] f      the stack that receives a separate out.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURMBC", 1 "N_SURMBC": an invalid surface or curve record;
 *   - 6 "N_SURMBC": the limit outside the knot range or not a number;
 *   - 9 "N_SURMBC": a pre-allocated separate out is too small;
 *   - 15: out of memory;
 *   - errors of the compatibility steps pass through.
 * In place the input changes only after every step that can fail.
 */
KW_API short N_surmbc(Surface *in, Curve *curve, short direction, short side, double limit,
                      short option, Surface *out, AllocationStack *e, AllocationStack *f);

/**
 * @brief Extend a surface across one boundary until the first or last knot
 * of that direction is u.
 *
 * SurfaceExtensionKind: 6 a tangent strip (the new boundary on the boundary
 * tangents, new end knot u; joint removed once); 4 the boundary Bezier
 * strip's polynomial continued (joint removed up to g times); 2 the strip
 * mirrored through the planes normal to the boundary tangents (joint
 * removed once); 3 mirrored with the second new row adjusted for a
 * continuous second derivative (joint removed up to twice); any other
 * value mirrored (joint removed up to g times). No kind is refused; curve
 * kinds handed on by an evaluator read 2 as mirrored here. A rational
 * mirrored strip gets its first new row on the lines through the boundary
 * and its inward neighbours, by the largest weight rate. The mirror
 * parameter 2 U[0] - u (2 U[m] - u) is snapped onto an interior knot closer
 * than 1e-6 x range (the new end knot is then that knot's mirror image,
 * except for kind 6); at the far end knot the whole net is mirrored. Kinds
 * 2 and 3 with side 1 or 2 and a reach above 0.9313 x range, and the other
 * mirrored kinds with side 1 or 2 and a reach above the range, extend in
 * steps of 0.4671 x range: the part left over beyond the whole steps, one
 * step, then each further piece the mirror image (line of control points
 * by line) of the whole piece before it, built once, so that the result
 * grows linearly with the reach; the joints of those mirror images keep
 * their multiplicity. Knots inserted for the construction are removed
 * within 100 x MTOL, the joint within MTOL; a knot that does not pass
 * stays. A 2-D surface stays 2-D. The tangent strip (kind 6) joins the
 * surface with a continuous first derivative across the boundary only for
 * a non-rational surface; on a rational one the strip is tangent but its
 * first derivative across the joint jumps with the weights (by a few
 * tenths of a percent for weights 1 +- 0.15).
 * @param[in]  in        the surface; a valid record; not null.
 * @param[in]  u         the new end knot, finite, strictly beyond the chosen
 *                       end of the direction.
 * @param[in]  direction 1 extends in u, any other value in v.
 * @param[in]  side      1 the start boundary, any other value the end.
 * @param[in]  kind      SurfaceExtensionKind (see above).
 * @param[out] out       the result: the input record itself, an empty record
 *                       or one large enough; not null.
 * @param[in,out] e      the stack that owns the input's arrays.
 * @param[in,out] f      the stack that receives a separate out.
 * @return 0 on success (NERR as it was on entry, also where a knot removal
 * on the way tolerated a failed search); 1 on failure with NERR set, an
 * in-place input as it was:
 *   - 2, 3, 4 "N_SURXSR": invalid net sizes, degree or knots;
 *   - 14 "N_SURXSR": u not finite;
 *   - 6 "N_SURXSR": u not strictly beyond the chosen end (the span search
 *     also gives 6 when the mirror parameter leaves the range, possible only
 *     for a side code other than 1 and 2);
 *   - 17 "N_SURXSR": a mirrored kind with a boundary point on its inward
 *     neighbour;
 *   - 5 "N_SURXSR": kind 4 on a rational surface with a new weight outside
 *     [WMIN, WMAX];
 *   - 11 "N_SURXSR": kind 4 with continued points the overflow guard
 *     refuses (u too far out);
 *   - 9 "N_SURXSR": a pre-allocated separate out is too small;
 *   - 15: out of memory;
 *   - errors of the knot insertion, least-squares solve and removal pass
 *     through.
 */
KW_API short N_surxsr(Surface *in, double u, short direction, short side, short kind,
                      Surface *out, AllocationStack *e, AllocationStack *f);

/**
 * @brief Extend a surface across one boundary by a distance measured along
 * its isocurves.
 *
 * Five isocurves across the boundary (at 0.07, 0.19, 0.45, 0.73 and 0.92 of
 * the other range) are extended by the arc length d with N_curxcd (kind 4
 * for kind 4, 2 for kind 6, 3 otherwise); the mean of their new end knots
 * is the surface's new end knot, and the strip is built as by N_surxsr
 * (its mirror parameter snapped likewise). A failed isocurve extension only
 * drops out of the mean (its error is not kept: a success leaves NERR as
 * it was on entry). Kind 3 adjusts the second
 * new row, which lengthens the strip beyond the mirror image the
 * isocurves measure: its strip as built is measured along the same five
 * isocurves and its reach corrected (false position on a bracket of
 * reaches, to 3 %) until their mean length is within 5 % of d; where no
 * reach meets it (the length jumps where the mirrored portion crosses a
 * knot, or the whole net mirrored is too short) the longest strip short of
 * d is built and the rest of d added on it as a plain mirror. Mirrored
 * kinds whose measured reach would be split by N_surxsr (kinds 2 and 3
 * beyond 0.9313 x range, the others beyond the range, side 1 or 2) are
 * extended as N_surxsr extends them, their reach searched in the same way
 * until the strip as built has the length d: the result grows linearly
 * with d.
 * The tangent strip (kind 6) is C1 across the joint only for a non-rational
 * surface (see N_surxsr).
 * @param[in]  in        the surface; a valid record; not null.
 * @param[in]  d         the distance, finite and > 0.
 * @param[in]  direction 1 extends in u, any other value in v.
 * @param[in]  side      1 the start boundary, any other value the end.
 * @param[in]  kind      SurfaceExtensionKind (as N_surxsr).
 * @param[out] out       the result: the input record itself, an empty record
 *                       or one large enough; not null.
 * @param[in,out] e      the stack that owns the input's arrays.
 * @param[in,out] f      the stack that receives a separate out.
 * @return 0 on success (NERR as it was on entry); 1 on failure with NERR
 * set, an in-place input as it was:
 *   - 2, 3, 4 "N_SURXSD": invalid net sizes, degree or knots;
 *   - 14 "N_SURXSD": d not finite or not > 0;
 *   - 11 "N_SURXSD": none of the five isocurve extensions succeeds;
 *   - 12 "N_SURXSD": a mirrored strip whose length cannot be brought within
 *     5 % of d;
 *   - 17, 5, 11, 9 "N_SURXSD" and the passed-through errors as for
 *     N_surxsr;
 *   - 15: out of memory.
 */
KW_API short N_surxsd(Surface *in, double d, short direction, short side, short kind,
                      Surface *out, AllocationStack *e, AllocationStack *f);

/* ==== Evaluation beyond the domain ==== */
/* The caller keeps a working copy (empty, U_inicur / U_inisur, before the
 * first call) and a closure flag between calls, both for one object only.
 * Inside the range the object itself is evaluated (or the copy once it
 * exists). On the first call outside, the object is copied onto stack and
 * tested for closure (distance MTOL, tangent angle 0.1 degree); a failed
 * test releases the copy and empties it again. A closed direction is
 * evaluated periodically (the parameter wrapped with fmod: from below into
 * [a, b), from above into (a, b]); otherwise the point is the end point of
 * the extension to that parameter (N_curxcr; for surfaces N_surxsr in u,
 * then in v on its result), with its derivatives on the domain's side. It
 * is evaluated from the pieces that hold it, built on a scratch stack of
 * the routine's own and released before it returns: a long mirrored reach
 * builds only its first pieces (the part left over, one step and one
 * mirror image), every later pair of pieces being the image of that pair
 * under one rigid motion per line of control points (the product of the
 * reflections at the two joints), which is applied to them as many times
 * as u lies pairs of pieces on. Time and memory do not grow with the
 * distance; a parameter beyond 2^53 pieces has lost the resolution to tell
 * the pieces apart, and the point is then one of the mirror images. The
 * copy keeps the object only: it is never extended. A mirror parameter
 * snapped onto a knot ends the extension short of u by less than
 * 1e-6 x range; the point is then its end point. */

/**
 * @brief Evaluate a curve, or its derivatives, at any parameter.
 * @param[in]  curve  the curve; a valid record; not null.
 * @param[in]  u      the parameter, finite.
 * @param[in]  order  0 the point; k = 1..5 the derivatives of orders 0..k.
 * @param[in]  kind   ExtensionKind of the extension (N_curxcr). Kind 2 is
 *                    the tangent line at the curve's own end speed (the
 *                    weights' ratio included on a rational curve), so that
 *                    C(u) = C(end) + C'(end)(u - end) beyond either end,
 *                    however far, its derivatives C'(end) and 0 above.
 * @param[in,out] copy  the working copy; empty before the first call.
 * @param[in,out] flag  the closure flag (1 closed with tangent continuity,
 *                      0 not), written on the first call outside the range.
 * @param[out] out    one Point (order 0) or order + 1 Points.
 * @param[in,out] stack  owns the copy and its extensions.
 * @return 0 on success (NERR as it was on entry); 1 on failure with NERR
 * set: 6 "N_CUREVE" for u not
 * finite; 11 "N_CUREVE" for a point or derivative that overflows;
 * otherwise the error of the copy, closure test, extension or evaluation
 * (20 for an order above 5; 17 "N_CURXCR" for a kind 2 end leg of zero
 * length; 11 "N_CURXCR" for kind 4 continued points the overflow guard
 * refuses; 13 "N_CURXCR" for a kind other than 2, 3 and 4; 15 when the
 * scratch cannot be allocated).
 */
KW_API short N_cureve(Curve *curve, double u, long order, short kind, Curve *copy, short *flag,
                      Point *out, AllocationStack *stack);

/**
 * @brief Evaluate a surface, or its partial derivatives, at any (u, v).
 *
 * u is reached first (wrapped when the flag says closed in u, else by
 * N_surxsr steps in direction 1), then v (direction 2). kind is handed on to
 * N_surxsr unchanged and read there as a SurfaceExtensionKind (2 mirrored).
 * @param[in]  surface  the surface; a valid record; not null.
 * @param[in]  u        the u parameter, finite.
 * @param[in]  v        the v parameter, finite.
 * @param[in]  order    0 the point; k >= 1 the partial derivatives S_kl with
 *                      k + l <= order (table shape 1, as N_surder).
 * @param[in]  kind     SurfaceExtensionKind of the extension steps.
 * @param[in,out] copy  the working copy; empty before the first call.
 * @param[in,out] flag  the closure code (0 none, 1 u, 2 v, 3 both), written
 *                      on the first call outside the domain.
 * @param[out] point        the point (order 0); not read otherwise.
 * @param[out] derivatives  the derivative table (order >= 1); not read
 *                          for order 0.
 * @param[in,out] stack  owns the copy and its extensions.
 * @return 0 on success (NERR as it was on entry, also where the knot
 * removals of an extension step tolerated a failed search); 1 on failure
 * with NERR set: 6 "N_SUREVE" for u or v
 * not finite; 11 "N_SUREVE" for a point or derivative that overflows;
 * otherwise the error of the copy, closure test, extension or evaluation
 * (11 "N_SURXSR" for kind 4 continued points the overflow guard refuses;
 * 15 when the scratch cannot be allocated).
 */
KW_API short N_sureve(Surface *surface, double u, double v, long order, short kind,
                      Surface *copy, short *flag, Point *point, Point **derivatives,
                      AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_EXTENSION_H */
