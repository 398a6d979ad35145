/**
 * @file construct.h
 * @brief Conics, standard surfaces and geometric curve fitting.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_CONSTRUCT_H
#define KNOTWORK_CONSTRUCT_H

#include "types.h"

KW_BEGIN_DECLS

/** Room a caller gives for the weights of N_conciw: 9 for type 2, 13 for
 *  type 4, 6 for type 5; the largest of them. */
#define KW_CONCIW_MAX_WEIGHTS 13
/** Room a caller gives for the control points of B_makcir. */
#define KW_MAKCIR_MAX_POINTS 9

/* ==== Rational circles and arcs ======================================== */
/* The circle Q + r cos t X + r sin t Y, t in degrees, runs from a to b in
 * the sense from X toward Y. Sweep rule shared by the builders: with
 * D = b - a, whole turns are added while D <= 0 and removed while
 * D >= 360.1, and a D still above 360 becomes 360; equal angles give the
 * full circle (D = 360), and a full circle ends exactly on its first
 * control point. X and Y are normalised on the routine's copies (they need
 * not be orthogonal); r may be zero or negative. Results are 3-D rational
 * curves prepared on the caller's stack: an empty record (U_inicur) is
 * allocated there, a record with storage must hold the sizes (error 9). */

/**
 * @brief Build a circle or circular arc in the representation `type`.
 *
 * Type 2 calls N_conci2, 4 N_conci4, 5 N_conci5 with the same arguments and
 * returns their status; keeps no stack of its own.
 * @param[in]  r      radius.
 * @param[in]  a      start angle in degrees, finite.
 * @param[in]  b      end angle in degrees, finite (normalised by the sweep rule).
 * @param[in]  type   CircleType: 2 quadratic, 4 quartic, 5 quintic.
 * @param[out] out    the arc; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      in-plane axis at angle 0, non-zero.
 * @param[in]  Y      in-plane axis at angle 90, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CONCIR": type other than 2, 4, 5;
 *   - the errors of the builder called.
 */
KW_API short N_concir(double r, double a, double b, short type, Curve *out,
                      AllocationStack *stack, Point Q, Point X, Point Y);

/**
 * @brief Build a circle or arc as a piecewise rational quadratic.
 *
 * k = 1, 2, 3 or 4 segments for a sweep up to 90, 180, 270 or above
 * (a bound takes the lower count): n = 2k, degree 2, knots 0 three times,
 * each i/k twice, 1 three times; weights 1 at segment ends and cos(phi/2)
 * at the middles, phi = sweep/k.
 * @param[in]  r      radius.
 * @param[in]  a      start angle in degrees, finite.
 * @param[in]  b      end angle in degrees, finite.
 * @param[out] out    the arc; an empty record or one with room for 9 control
 *                    points and 12 knots; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      in-plane axis at angle 0, non-zero.
 * @param[in]  Y      in-plane axis at angle 90, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONCI2": an angle not finite; the tangent lines at a segment's
 *     ends parallel (a sweep below about 5.7e-5 degrees);
 *   - 9 "N_CONCI2": out's storage too small; 15: out of memory;
 *   - 17: X or Y of zero length (the prepared result is then invalid).
 */
KW_API short N_conci2(double r, double a, double b, Curve *out, AllocationStack *stack, Point Q,
                      Point X, Point Y);

/**
 * @brief Build a circle or arc as a piecewise rational quartic that follows the angle closely.
 *
 * k = 1, 2 or 3 segments for a sweep up to 120, 240 or above: n = 4k,
 * degree 4, knots 0 five times, each i/k four times, 1 five times. Each
 * segment is the quadratic arc reparametrised so that its local parameters
 * 1/4, 1/2 and 3/4 lie at those fractions of the segment angle.
 * @param[in]  r      radius.
 * @param[in]  a      start angle in degrees, finite.
 * @param[in]  b      end angle in degrees, finite.
 * @param[out] out    the arc; an empty record or one with room for 13
 *                    control points and 18 knots; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      in-plane axis at angle 0, non-zero.
 * @param[in]  Y      in-plane axis at angle 90, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONCI4": an angle not finite; parallel end tangents of a segment;
 *   - 11 "N_CONCI4": the reparametrisation has no root in [0, 1] (a
 *     vanishing segment angle);
 *   - 9 "N_CONCI4": out's storage too small; 15: out of memory;
 *   - 17: X or Y of zero length.
 */
KW_API short N_conci4(double r, double a, double b, Curve *out, AllocationStack *stack, Point Q,
                      Point X, Point Y);

/**
 * @brief Build a circle or arc as one rational quintic segment with positive weights.
 *
 * The full circle (weights 5, 1, 1, 1, 1, 5, seam at a) is built with its
 * seam opposite the middle of the arc; a partial arc is cut out of it
 * between the inverted end points and mapped onto UNITSPAN, so its ends lie
 * within MTOL of the points at a and b. The cut replaces out's arrays by
 * new ones on `stack` and releases the prepared ones from it: a
 * pre-allocated out must live on the stack passed.
 * @param[in]  r      radius.
 * @param[in]  a      start angle in degrees, finite.
 * @param[in]  b      end angle in degrees, finite.
 * @param[out] out    the arc (n = 5, degree 5, 12 knots); an empty record or
 *                    one large enough on `stack`; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      in-plane axis at angle 0, non-zero.
 * @param[in]  Y      in-plane axis at angle 90, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONCI5": an angle not finite;
 *   - 9 "N_CONCI5": out's storage too small; 15: out of memory;
 *   - 17: X, Y, the seam tangent or normal of zero length;
 *   - 12 and others from the end-point inversion, 4 or 14 from the cut.
 */
KW_API short N_conci5(double r, double a, double b, Curve *out, AllocationStack *stack, Point Q,
                      Point X, Point Y);

/**
 * @brief Weights of the unit arc from a to b in the representation `type`.
 *
 * The arc about ZERO with axes UNITX and UNITY (as they stand) is built by
 * N_concir on a local stack; its weights depend only on the sweep.
 * @param[in]  a        start angle in degrees, finite.
 * @param[in]  b        end angle in degrees, finite.
 * @param[in]  type     CircleType: 2, 4 or 5.
 * @param[out] weights  weights[0..*n]; room for KW_CONCIW_MAX_WEIGHTS (9
 *                      for type 2, 13 for type 4, 6 for type 5); not null.
 * @param[out] n        the highest weight index; not null.
 * @return 0 on success; 1 on failure with NERR set and nothing written:
 *   - 13 "N_CONCIR": type other than 2, 4, 5;
 *   - the builder's errors; 15: out of memory.
 */
KW_API short N_conciw(double a, double b, short type, double *weights, long *n);

/* ==== Conic arcs from points and tangents ============================== */

/**
 * @brief Middle control point and weight of the rational quadratic from P0 to P2 through P.
 *
 * The segment has end weights 1, starts at P0 along T0, ends at P2 along
 * T2 and passes P. For parallel tangent lines the middle point lies at
 * infinity: *w = 0 and *P1 is a direction vector.
 * @param[out] P1  the middle control point (a vector when *w = 0); not null.
 * @param[out] w   the middle weight; not null.
 * @param[in]  P0  start point.
 * @param[in]  T0  tangent at the start (direction of travel), non-zero.
 * @param[in]  P2  end point.
 * @param[in]  T2  tangent at the end, non-zero.
 * @param[in]  P   the point the segment passes.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "B_MAKCON": the line from the tangent intersection through P (for
 *     parallel tangents the line through P along T0) misses the chord
 *     segment, or the chord ratio cannot be formed;
 *   - 11 "B_MAKCON": the weight or the infinite point cannot be divided out;
 *   - 17, 11: a zero tangent, an overflowing line intersection.
 */
KW_API short B_makcon(Point *P1, double *w, Point P0, Point T0, Point P2, Point T2, Point P);

/**
 * @brief Split a rational quadratic segment at its parameter middle.
 *
 * (S; 1, w, 1) becomes the left half (L; 1, *wl, 1) and the right half
 * (R; 1, *wr, 1); w = 0 reads S[1] as a direction vector. No status.
 * @param[in]  S   start, middle and end point; not null.
 * @param[in]  w   middle weight, above -1.
 * @param[out] L   the left half's three points; not null.
 * @param[out] wl  the left half's middle weight; not null.
 * @param[out] R   the right half's three points; not null.
 * @param[out] wr  the right half's middle weight; not null.
 */
KW_API void B_splcon(Point S[3], double w, Point L[3], double *wl, Point R[3], double *wr);

/**
 * @brief Conic arc through P between two points with given tangents, all weights positive.
 *
 * One, two or four rational quadratic segments by the middle weight w of
 * B_makcon and the apex cosine c = -(T0.T2)/(|T0||T2|): w >= 1, or
 * 0 <= w < 1 with c <= 0.5: one; 0 <= w < 1 with c > 0.5, or -1 < w < 0
 * with c >= 0: two; -1 < w < 0 with c < 0: four. Knots 0,0,0, the joins
 * twice (0.5, or 0.25, 0.5, 0.75), 1,1,1.
 * @param[out] out    the arc; an empty record or one with room for 9 control
 *                    points and 12 knots; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  P0     start point.
 * @param[in]  T0     start tangent, non-zero.
 * @param[in]  P2     end point.
 * @param[in]  T2     end tangent, non-zero.
 * @param[in]  P      a point of the arc.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of B_makcon;
 *   - 5 "N_CONARC": middle weight -1 or less;
 *   - 14 "N_CONARC": parallel tangents pointing the same way (no arc);
 *   - 9 "N_CONARC": out's storage too small; 15: out of memory.
 */
KW_API short N_conarc(Curve *out, AllocationStack *stack, Point P0, Point T0, Point P2, Point T2,
                      Point P);

/**
 * @brief One circular arc of at most 180 degrees as a single cubic or quartic rational segment.
 *
 * b <= a is raised by 360 once. Type 3: the quadratic arc raised to degree
 * 3 (n = 3, inner weights (2 cos(D/2) + 1)/3); any other type: the quartic
 * reparametrisation of N_conci4 (n = 4). Knots 0 and 1, each p + 1 times.
 * @param[in]  r      radius.
 * @param[in]  a      start angle in degrees, finite.
 * @param[in]  b      end angle in degrees, finite.
 * @param[in]  type   3 cubic, anything else quartic.
 * @param[out] out    the arc; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      in-plane axis at angle 0, non-zero.
 * @param[in]  Y      in-plane axis at angle 90, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONBCA": sweep above 180 (also a = b, a sweep of 360); an angle
 *     not finite;
 *   - 11 "N_CONBCA": the quartic reparametrisation has no root in [0, 1];
 *   - 17: X or Y of zero length;
 *   - 9 "N_CONBCA": out's storage too small; 15: out of memory.
 */
KW_API short N_conbca(double r, double a, double b, short type, Curve *out,
                      AllocationStack *stack, Point Q, Point X, Point Y);

/* ==== Ellipses and conic analysis ====================================== */

/**
 * @brief Ellipse or elliptic arc between two eccentric angles.
 *
 * The point at eccentric angle t is Q + A cos t X + B sin t Y. The sweep of
 * (a, b) follows the circle rule; the start angle is reduced into
 * [0, 360), the circle of radius A is built from it over that sweep and
 * pressed onto the major axis by B/A, so that either semi-axis may be
 * negative. A full sweep closes exactly.
 * @param[in]  A      semi-axis along X, non-zero, of either sign.
 * @param[in]  B      semi-axis along Y, of either sign.
 * @param[in]  a      start eccentric angle in degrees, finite.
 * @param[in]  b      end eccentric angle in degrees, finite.
 * @param[in]  type   CircleType: 2, 4 or 5.
 * @param[out] out    the arc; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      major axis direction, non-zero.
 * @param[in]  Y      minor axis direction, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONELL": an angle not finite; A = 0 or B / A refused by the
 *     overflow guard; a point that cannot be projected onto the major axis;
 *   - 13 "N_CONCIR": bad type; the circle builders' errors under their names
 *     ("N_CONCI2", "N_CONCI4", "N_CONCI5");
 *   - 17: X or Y of zero length.
 */
KW_API short N_conell(double A, double B, double a, double b, short type, Curve *out,
                      AllocationStack *stack, Point Q, Point X, Point Y);

/**
 * @brief Half circle from angle a to a + 180 as one rational cubic.
 *
 * Control points P0, P0 + 2r T, P3 + 2r T, P3 (P3 = 2Q - P0, T the unit
 * tangent at a) with weights 1, 1/3, 1/3, 1; knots 0 four times, 1 four
 * times.
 * @param[in]  r      radius.
 * @param[in]  a      start angle in degrees.
 * @param[out] out    the half circle; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      in-plane axis at angle 0, non-zero.
 * @param[in]  Y      in-plane axis at angle 90, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17: X, Y or the tangent of zero length;
 *   - 9 "N_CONCSC": out's storage too small; 15: out of memory.
 */
KW_API short N_concsc(double r, double a, Curve *out, AllocationStack *stack, Point Q, Point X,
                      Point Y);

/**
 * @brief Shape factor k = w0 w2 / w1^2 of a conic segment.
 *
 * Only the first three control points are read; k = 1 for a non-rational
 * curve.
 * @param[in]  c  the curve; at least three control points; not null.
 * @param[out] k  the shape factor; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONSHA": fewer than three control points;
 *   - 5 "N_CONSHA": a weight of a rational curve outside [WMIN, WMAX].
 */
KW_API short N_consha(Curve *c, double *k);

/**
 * @brief Kind of a conic segment from its shape factor.
 *
 * ConicType: 1 ellipse (k > 1 + PTOL), 2 hyperbola (k < 1 - PTOL), 3
 * parabola.
 * @param[in]  c     the curve; at least three control points; not null.
 * @param[out] type  the ConicType; not null.
 * @return 0 on success; 1 with the errors of N_consha.
 */
KW_API short N_contyp(Curve *c, short *type);

/**
 * @brief Geometry of a conic segment: centre or vertex, axes, semi-axes, focus.
 *
 * Parabola: *centre the vertex, *axis1 the unit axis pointing into the
 * parabola, *axis2 the focus (a point); p and q are not written. Ellipse or
 * hyperbola: *centre the centre, *axis1 and *axis2 unit axes, *p the
 * semi-axis along axis1 (major, or transverse), *q along axis2 (minor, or
 * conjugate). A circle (|p - q| < MTOL) gives UNITX and UNITY as axes.
 * @param[in]  c       the curve; at least three control points; not null.
 * @param[out] centre  centre or vertex; not null.
 * @param[out] axis1   first axis direction; not null.
 * @param[out] axis2   second axis direction, or the focus; not null.
 * @param[out] p       first semi-axis; not null.
 * @param[out] q       second semi-axis; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_consha;
 *   - 11 "N_CONGEO": a semi-axis quotient that cannot be formed or is
 *     negative, a collinear control polygon;
 *   - 17: a degenerate axis.
 */
KW_API short N_congeo(Curve *c, Point *centre, Point *axis1, Point *axis2, double *p, double *q);

/**
 * @brief Implicit equation of a conic segment in the xy plane.
 *
 * The segment satisfies C[0] x^2 + C[1] y^2 + C[2] x y + C[3] x + C[4] y +
 * C[5] = 0: C[2] is the whole xy coefficient.
 * @param[in]  c             the curve; at least three control points, the
 *                           first three with z = 0 or 2-D; not null.
 * @param[out] coefficients  C[0..5]; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_consha;
 *   - 14 "N_CONIMP": a control point off the xy plane.
 */
KW_API short N_conimp(Curve *c, double coefficients[6]);

/* ==== Bezier circle pieces ============================================= */

/**
 * @brief Rational quadratic control points on three points.
 *
 * out = P0 (weight 1), P1 (weight |P0 - P2| / (|P0 - P1| + |P1 - P2|)), P2
 * (weight 1): the exact arc for an isosceles control triangle. Three
 * coincident points get the middle weight 1. No status.
 * @param[out] out  three homogeneous control points; not null.
 * @param[in]  P0   start point.
 * @param[in]  P1   middle control point.
 * @param[in]  P2   end point.
 */
KW_API void B_circpt(ControlPoint out[3], Point P0, Point P1, Point P2);

/**
 * @brief Circle of a rational quadratic arc in the xy plane.
 *
 * A straight piece (middle point within MTOL of the chord) gives centre
 * (G, G, G), radius G and both angles -G, G = DBL_MAX, with status 0.
 * Angles are directed from the x axis about +z, in [0, 360).
 * @param[out] centre  the centre; not null.
 * @param[out] radius  the radius; not null.
 * @param[out] angle0  the angle of the start point; not null.
 * @param[out] angle2  the angle of the end point; not null.
 * @param[out] E0      the Euclidean start point; not null.
 * @param[out] E2      the Euclidean end point; not null.
 * @param[in]  C0      start control point.
 * @param[in]  C1      middle control point.
 * @param[in]  C2      end control point.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_CIRCRA": the radius quotient refused by the division guard;
 *   - 17: a degenerate perpendicular; 11: a refused distance division.
 */
KW_API short B_circra(Point *centre, double *radius, double *angle0, double *angle2, Point *E0,
                      Point *E2, ControlPoint C0, ControlPoint C1, ControlPoint C2);

/**
 * @brief Inner control points of a cubic Bezier through a middle point with a given tangent.
 *
 * P1 = P0 + a T0 and P2 = P3 + b T3, with (a, b) the least-squares solution
 * of the position and tangent-direction conditions at the chord-length
 * parameter of Pm.
 * @param[out] P1  second control point; not null.
 * @param[out] P2  third control point; not null.
 * @param[in]  P0  start point.
 * @param[in]  T0  start tangent.
 * @param[in]  Pm  the middle point.
 * @param[in]  Tm  tangent direction at Pm.
 * @param[in]  P3  end point.
 * @param[in]  T3  end tangent (direction of arrival).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "B_CUBAPT": singular normal equations (determinant within LTOL of
 *     the product of the diagonal), a refused division;
 *   - 14 "B_CUBAPT": a < 0 or b > 0 (an inner point behind its end).
 */
KW_API short B_cubapt(Point *P1, Point *P2, Point P0, Point T0, Point Pm, Point Tm, Point P3,
                      Point T3);

/**
 * @brief Arc, straight piece, semicircle or S of two semicircles between two points.
 *
 * Consecutive triples of out are rational quadratic segments sharing their
 * end points (the caller supplies knots, double at every join).
 * @param[out] out  out[0..*n]; room for KW_MAKCIR_MAX_POINTS; not null.
 * @param[out] n    2, 4 or 8; written also on failure (the count reached); not null.
 * @param[in]  P0   start point.
 * @param[in]  T0   unit start tangent.
 * @param[in]  P2   end point.
 * @param[in]  T2   unit end tangent.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17: coincident end points, a zero tangent;
 *   - 14 "B_MAKCIR": tangent parameters of the same sign or one below PTOL;
 *     a negative root for the split;
 *   - 13 "B_MAKCIR": parallel tangents neither both along nor both across
 *     the chord.
 */
KW_API short B_makcir(ControlPoint *out, long *n, Point P0, Point T0, Point P2, Point T2);

/* ==== Surfaces of revolution and quadrics ============================== */
/* Results are prepared on the caller's stack: an empty record (U_inisur) is
 * allocated there, a record with storage must hold the sizes (error 9).
 * The u direction runs along the circles, v along the generating curve;
 * revolution types are 2 (nu = 2, 4, 6, 8 for angles up to 90, 180, 270,
 * 360) and 5 (nu = 5). */

/**
 * @brief Revolve a curve about an axis by an angle.
 *
 * Each control point turns about the line (A, D) by the right-hand rule in
 * the frame (F, R, D x R), F its foot on the axis, R = E - F; a control
 * point within MTOL of the axis stays at F with the circle weights times
 * its own. One arc of the unit circle of the type is built and mapped onto
 * the circle of every control point, so all columns share its weights and
 * its parametrisation (also for a type-5 arc cut from the full circle). An
 * angle above 360 is taken as 360.
 * @param[in,out] c      the generating curve; made rational (weights 1) and
 *                       3-D (z = 0) in place, also on failure after the
 *                       type and angle checks; not null.
 * @param[in]  angle     angle in degrees, above 0.
 * @param[in]  type      revolution CircleType: 2 or 5.
 * @param[out] out       the surface (u degree 2 or 5, v the curve's).
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  A         a point of the axis.
 * @param[in]  D         the axis direction, any non-zero length.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CMSREV": type other than 2 or 5; every control point on the axis;
 *   - 14 "N_CMSREV": angle not above 0 (NaN included); a point that cannot
 *     be projected onto the axis;
 *   - 17: a zero axis; 9 "N_CMSREV": out too small; 15: out of memory.
 */
KW_API short N_cmsrev(Curve *c, double angle, short type, Surface *out, AllocationStack *stack,
                      Point A, Point D);

/**
 * @brief Sphere zone between two polar angles.
 *
 * The meridian Q + r cos t Z + r sin t Y (t the polar angle from +Z toward
 * +Y) is revolved about the z axis through Q; the zone starts in the half
 * plane of +Y and turns toward -X. Polar angles 0 and 180 collapse a column
 * to the pole.
 * @param[in]  r      radius.
 * @param[in]  a      first polar angle in degrees, 0 <= a < b.
 * @param[in]  b      second polar angle in degrees, b <= 180.
 * @param[in]  angle  revolution angle in degrees, above 0.
 * @param[in]  mtype  meridian CircleType: 2, 4 or 5.
 * @param[in]  rtype  revolution CircleType: 2 or 5.
 * @param[out] out    the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CMSSPH": polar angles not 0 <= a < b <= 180;
 *   - the errors of the circle builders and of N_cmsrev.
 */
KW_API short N_cmssph(double r, double a, double b, double angle, short mtype, short rtype,
                      Surface *out, AllocationStack *stack, Point Q);

/**
 * @brief Ellipsoid zone with semi-axes sx, sy, sz about the origin.
 *
 * The unit sphere zone of N_cmssph about ZERO, scaled by (sx, sy, sz).
 * @param[in]  sx     semi-axis along x, at least MTOL.
 * @param[in]  sy     semi-axis along y, at least MTOL.
 * @param[in]  sz     semi-axis along z, at least MTOL.
 * @param[in]  a      first polar angle in degrees, 0 <= a < b.
 * @param[in]  b      second polar angle in degrees, b <= 180.
 * @param[in]  angle  revolution angle in degrees, above 0.
 * @param[in]  mtype  meridian CircleType: 2, 4 or 5.
 * @param[in]  rtype  revolution CircleType: 2 or 5.
 * @param[out] out    the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CMSELL": a semi-axis below MTOL;
 *   - the errors of N_cmssph.
 */
KW_API short N_cmsell(double sx, double sy, double sz, double a, double b, double angle,
                      short mtype, short rtype, Surface *out, AllocationStack *stack);

/**
 * @brief Torus patch about an axis.
 *
 * The tube circle of radius r about Q in the frame (R, D), R from the axis
 * to Q (tube angle 0 the outer equator, 90 the side toward D), between the
 * tube angles a and b, revolved about (A, D) by angle.
 * @param[in]  r      tube radius.
 * @param[in]  a      first tube angle in degrees.
 * @param[in]  b      second tube angle in degrees.
 * @param[in]  angle  revolution angle in degrees, above 0.
 * @param[in]  mtype  tube CircleType: 2, 4 or 5.
 * @param[in]  rtype  revolution CircleType: 2 or 5.
 * @param[out] out    the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  A      a point of the axis.
 * @param[in]  D      the axis direction, non-zero.
 * @param[in]  Q      the tube centre, off the axis.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CMSTOR": Q cannot be projected onto the axis;
 *   - 13 "N_CMSTOR": tube centre within MTOL of the axis;
 *   - the errors of the circle builders and of N_cmsrev.
 */
KW_API short N_cmstor(double r, double a, double b, double angle, short mtype, short rtype,
                      Surface *out, AllocationStack *stack, Point A, Point D, Point Q);

/**
 * @brief Hyperboloid of one sheet x^2/a^2 + y^2/b^2 - z^2/c^2 = 1 for |z| <= |h|.
 *
 * The meridian hyperbola in the xz plane as one rational quadratic is
 * revolved about the z axis (from +x toward +y) and scaled by b/a in y. A
 * negative h gives the same surface (the weights use h^2).
 * @param[in]  a      semi-axis along x, at least MTOL.
 * @param[in]  b      semi-axis along y, at least MTOL.
 * @param[in]  c      semi-axis along z, at least MTOL.
 * @param[in]  h      half height, |h| at least MTOL.
 * @param[in]  angle  revolution angle in degrees, above 0.
 * @param[in]  type   revolution CircleType: 2 or 5.
 * @param[out] out    the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CMSHYP": a, b or c below MTOL; |h| below MTOL;
 *   - the errors of N_cmsrev.
 */
KW_API short N_cmshyp(double a, double b, double c, double h, double angle, short type,
                      Surface *out, AllocationStack *stack);

/**
 * @brief Paraboloid z = x^2/(2a^2) + y^2/(2b^2) for z from 0 to h.
 *
 * The meridian parabola in the xz plane is revolved about the z axis and
 * scaled by b/a in y; the vertex column collapses on the axis.
 * @param[in]  a      parameter along x, at least MTOL.
 * @param[in]  b      parameter along y, at least MTOL.
 * @param[in]  h      height, h >= 0 (h = 0 puts every point on the axis).
 * @param[in]  angle  revolution angle in degrees, above 0.
 * @param[in]  type   revolution CircleType: 2 or 5.
 * @param[out] out    the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CMSPAR": a or b below MTOL; h < 0;
 *   - 13 "N_CMSREV": h = 0; the other errors of N_cmsrev.
 */
KW_API short N_cmspar(double a, double b, double h, double angle, short type, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Cylinder, cone or frustum patch between two coaxial arcs.
 *
 * The arc of radius r1 about Q and the arc of radius r2 about Q + h N
 * (N = X x Y normalised), both from a to b in the frame (X, Y); a radius
 * of at most MTOL gives an apex at its centre carrying the other arc's
 * weights.
 * @param[in]  r1     bottom radius.
 * @param[in]  r2     top radius.
 * @param[in]  a      start angle in degrees.
 * @param[in]  b      end angle in degrees.
 * @param[in]  h      distance of the top centre along N.
 * @param[in]  ctype  CircleType of the arcs: 2, 4 or 5.
 * @param[in]  flag   1 puts the arcs along u (v linear), 2 along v (u linear).
 * @param[out] out    the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      bottom centre.
 * @param[in]  X      in-plane axis at angle 0.
 * @param[in]  Y      in-plane axis at angle 90, not parallel to X.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CMSCCP": both radii at most MTOL; flag other than 1 or 2;
 *   - 17: X x Y of zero length; the errors of the circle builders;
 *   - 9 "N_CMSCCP": out too small; 15: out of memory.
 */
KW_API short N_cmsccp(double r1, double r2, double a, double b, double h, short ctype,
                      short flag, Surface *out, AllocationStack *stack, Point Q, Point X,
                      Point Y);

/* ==== Bilinear, ruled and cylindrical surfaces ========================= */
/* The linear direction has degree 1 and knots 0,0,1,1. flag 1 makes u
 * linear (row 0 the first curve, row 1 the second; the curves run along
 * v), flag 2 makes v linear (columns 0 and 1). */

/**
 * @brief Bilinear patch on four corners.
 * @param[out] out    the degree 1 x 1 patch, non-rational.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  P00    corner at u low, v low.
 * @param[in]  P10    corner at u high, v low.
 * @param[in]  P01    corner at u low, v high.
 * @param[in]  P11    corner at u high, v high.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CMSBIL": out too small; 15: out of memory.
 */
KW_API short N_cmsbil(Surface *out, AllocationStack *stack, Point P00, Point P10, Point P01,
                      Point P11);

/**
 * @brief Ruled surface between two curves made compatible in place.
 *
 * a and b are made compatible with N_toocco on curvestack (one kind,
 * range, degree and knot vector; their new arrays live there).
 * @param[in,out] a      the first curve; changed in place; not null.
 * @param[in,out] b      the second curve; changed in place; not null.
 * @param[in]  flag      1 or 2 (see above).
 * @param[out] out       the surface.
 * @param[in,out] curvestack  the stack that owns (or receives) the curves' arrays.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_toocco (3, 4, 6, 14, 15);
 *   - 13 "N_CMSRLS": flag other than 1 or 2 (after the curves were changed);
 *   - 9 "N_CMSRLS": out too small; 15: out of memory.
 */
KW_API short N_cmsrls(Curve *a, Curve *b, short flag, Surface *out, AllocationStack *curvestack,
                      AllocationStack *stack);

/**
 * @brief Ruled surface between two curves, leaving the caller's curves in their form.
 *
 * Rational inputs are brought onto the common weight function wa wb (the
 * curve direction then has degree pa + pb); non-rational copies are raised
 * to one degree and refined by the knots each lacks. A failure while the
 * rational case works leaves a non-rational input rational with unit
 * weights (the same curve).
 * @param[in,out] a      the first curve; not null.
 * @param[in,out] b      the second curve; not null.
 * @param[in]  flag      1 or 2 (see above).
 * @param[out] out       the surface.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of the product, degree and refinement routines;
 *   - 14 "N_CMSRUL": flag other than 1 or 2;
 *   - 9 "N_CMSRUL": out too small; 15: out of memory.
 */
KW_API short N_cmsrul(Curve *a, Curve *b, short flag, Surface *out, AllocationStack *stack);

/**
 * @brief General cylinder: a curve and its copy translated by d along the unit vector of D.
 * @param[in,out] c      the curve; made 3-D (z = 0) in place when 2-D; not null.
 * @param[in]  d         translation distance.
 * @param[in]  flag      1 or 2 (see above).
 * @param[out] out       the surface; the translated row carries c's weights
 *                       (non-rational when c is).
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  D         the direction, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_CMSGCL": flag other than 1 or 2;
 *   - 17: D of zero length;
 *   - 9 "N_CMSGCL": out too small; 15: out of memory.
 */
KW_API short N_cmsgcl(Curve *c, double d, short flag, Surface *out, AllocationStack *stack,
                      Point D);

/**
 * @brief General cone between a curve and an apex.
 *
 * The ruled surface (N_cmsrls) between c and a copy of c whose every
 * control point is the apex with c's weight.
 * @param[in,out] c      the curve; made compatible in place; not null.
 * @param[in]  flag      1 or 2 (see above).
 * @param[out] out       the surface.
 * @param[in,out] curvestack  the stack for the apex copy and the curve's new arrays.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  A         the apex.
 * @return 0 on success; 1 on failure with NERR set: the errors of the
 *   copy and of N_cmsrls (13 "N_CMSRLS" for a bad flag).
 */
KW_API short N_cmsgco(Curve *c, short flag, Surface *out, AllocationStack *curvestack,
                      AllocationStack *stack, Point A);

/* ==== Fits of lines, circles and planes ================================ */

/**
 * @brief The better of a line and a circle through points in the plane.
 *
 * The fitted line is taken when its deviation (mean for mode 3, largest for
 * mode 2) is below tol; otherwise the least-squares circle of the points'
 * x, y (centre at z = 0) when it exists and its mean distance is not above
 * the line's. The line result is the degree-1 segment between the feet of
 * the points with the smallest and largest line parameter (along the
 * fitted direction). The circle result is the full circle (span 0) or the
 * arc from the point after the largest empty angular gap round to the
 * point before it, angles measured in the xy plane about the centre. A
 * point with z = KW_ABSENT_Z (a 2-D point) is read with z = 0; when every
 * point is 2-D the result is made 2-D.
 * @param[in]  Q      the points 0..n; not null.
 * @param[in]  n      highest point index, n >= 1.
 * @param[in]  tol    deviation below which the points count as straight.
 * @param[in]  mode   DeviationSelector: 3 mean, 2 largest distance.
 * @param[in]  span   0 the full circle, any other value the covering arc.
 * @param[in]  type   CircleType of a circle result: 2, 4 or 5.
 * @param[out] out    the line or circle; empty or large enough; not null.
 * @param[out] kind   1 line, 2 circle; written only on success; not null.
 * @param[out] mean   mean distance of the points from the result; only on success.
 * @param[out] max    largest distance; only on success; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITBCA": n < 1;
 *   - 13 "N_FITBCA": mode other than 2 or 3 (after the line fit);
 *   - the errors of the line and circle fits, the projections (11), the
 *     angle of a point at the centre (17), the curve builders (13
 *     "N_CONCIR" for a bad type, 9), 15: out of memory.
 */
KW_API short N_fitbca(Point *Q, long n, double tol, short mode, short span, short type,
                      Curve *out, short *kind, double *mean, double *max, AllocationStack *stack);

/**
 * @brief Least-squares line of points, as the segment spanning their projections.
 *
 * The segment runs along the fitted direction, from the foot of the point
 * with the smallest line parameter to that of the largest (lowest index on
 * ties); knots 0, 0, 1, 1, non-rational. A point with z = KW_ABSENT_Z (a
 * 2-D point) is read with z = 0; when every point is 2-D the segment is
 * made 2-D.
 * @param[in]  points  the points 0..n; not null.
 * @param[in]  n       highest point index, n >= 1.
 * @param[out] curve   the segment; empty or large enough; not null.
 * @param[out] mean    mean distance from the unbounded line, written by the
 *                     line fit before later steps; not null.
 * @param[out] max     largest distance, written alike; not null.
 * @param[in,out] stack  the caller's stack; the curve's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITLIN": n < 1 (nothing written);
 *   - 17: all points coincide; 11: a refused division;
 *   - 9: curve too small; 15: out of memory.
 */
KW_API short N_fitlin(Point *points, long n, Curve *curve, double *mean, double *max,
                      AllocationStack *stack);

/**
 * @brief Least-squares plane of points, as the smallest rectangle enclosing their projections.
 *
 * The rectangle is sought in the plane frame (centroid; X, Y, N), X = N x
 * the coordinate axis most nearly perpendicular to N, Y = N x X. The
 * bilinear patch runs in u along the rectangle's first side and in v
 * along its second, so its normal points along the fitted normal.
 * @param[in]  points    the points 0..n; not null.
 * @param[in]  n         highest point index, n >= 2.
 * @param[in]  accuracy  relative tolerance factor of the rectangle search.
 * @param[out] surface   the patch; empty or large enough; not null.
 * @param[out] mean      mean distance from the plane, written by the plane
 *                       fit before later steps; not null.
 * @param[out] max       largest distance, written alike; not null.
 * @param[in,out] stack  the caller's stack; the patch's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITPLN": n < 2 (nothing written);
 *   - the errors of the plane fit, the projections, the frame (17), the
 *     transforms, the rectangle search (11) and the inversion;
 *   - 9 "N_CMSBIL": surface too small; 15: out of memory.
 */
KW_API short N_fitpln(Point *points, long n, double accuracy, Surface *surface, double *mean,
                      double *max, AllocationStack *stack);

/* ==== (section: conical spirals) ==== */
/* Not re-entrant: the spiral of the current call is kept in module
 * variables that the local evaluators read while it runs. */

/**
 * @brief Conical spiral about the z axis as a cubic B-spline within a radial tolerance.
 *
 * The spiral starts at (r0, 0, 0); its radius changes linearly from r0 to r1
 * while its height rises linearly to h over the turns. The cubic
 * interpolates spiral points at equal angle steps (uniform parameters, u in
 * [0, 1] for angle 0..2 pi turns) with the spiral's end derivatives with
 * respect to u (2 pi turns times those with respect to the angle). The
 * error of a fit is the largest of the radial errors at the span middles
 * and the distances from the spiral at nine parameters per span, the worst
 * refined between its neighbours. With no count given it starts with 8
 * spans per turn and doubles the count until that error is below *tol, up
 * to CCPLIM - 6 spans (reaching that limit is no error).
 * @param[in]  h        the height, at least MTOL.
 * @param[in]  r0       the start radius, at least -MTOL (below MTOL taken as 0).
 * @param[in]  r1       the end radius, at least -MTOL (below MTOL taken as 0).
 * @param[in]  turns    the number of turns, at least MTOL.
 * @param[in]  sense    1 counter-clockwise seen from +z, any other value clockwise.
 * @param[in,out] nPoints  in: the number of interpolated points (spans + 1),
 *                      accepted whatever its error, or 1 or less to choose;
 *                      out: the count used; not null.
 * @param[in,out] tol   in: the radial tolerance, raised to 10 MTOL and
 *                      written back; out: the error of the returned fit (see
 *                      above); not null.
 * @param[out] out      the cubic with spans + 3 control points, prepared on
 *                      stack (an empty record, or one large enough).
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_appcSpiral": h below MTOL, a radius below -MTOL, both radii 0,
 *     turns below MTOL, or a given count beyond 2^31;
 *   - the report of the cubic fit (9 for a pre-allocated out too small);
 *   - 15: out of memory.
 */
KW_API short N_appcSpiral(double h, double r0, double r1, double turns, long sense, long *nPoints,
                          double *tol, Curve *out, AllocationStack *stack);

/**
 * @brief Sweep a profile along conical spirals into a surface.
 *
 * Every profile control point gets a spiral whose radii are r0 and r1 plus
 * its x coordinate, shifted by its y and z coordinates; the spirals are the
 * net's rows (u along the profile with its degree and knots, v along the
 * spirals, cubic) and a rational profile's weights carry over. The span
 * count is chosen for the first profile control point and kept for the
 * others.
 * @param[in]  profile  a valid curve; its Euclidean control points give the offsets.
 * @param[in]  h        the height, as for N_appcSpiral.
 * @param[in]  r0       the start radius of a profile point with x = 0.
 * @param[in]  r1       the end radius of a profile point with x = 0.
 * @param[in]  turns    the number of turns.
 * @param[in]  sense    as for N_appcSpiral.
 * @param[in,out] nPoints  as for N_appcSpiral (fixed after the first spiral).
 * @param[in,out] tol   in: the radial tolerance; out: the error of the last spiral.
 * @param[out] out      the surface, prepared on stack (empty, or large enough).
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_appsSpiral": a profile point whose offset radius is negative;
 *   - 9 "N_appsSpiral": a pre-allocated out too small;
 *   - the reports of N_appcSpiral; 15: out of memory.
 */
KW_API short N_appsSpiral(Curve *profile, double h, double r0, double r1, double turns, long sense,
                          long *nPoints, double *tol, Surface *out, AllocationStack *stack);

/* ==== Local interpolation of point sequences ========================== */

/**
 * @brief Interpolate points locally by a chain of conic segments.
 *
 * A unit tangent is estimated at every point (three-point or five-point
 * rule); every span becomes one conic, two conics, a half-circle pair or a
 * straight segment, or its end point is dropped inside a straight run. The
 * result is a rational quadratic with double interior knots (the parameters
 * of the segment ends by the method); every data point kept lies on it at
 * its knot. A point whose z is the AbsentZMarker counts as z = 0; when
 * every point is 2-D the result is 2-D. The data are closed when
 * |Q_0 - Q_n| < MTOL.
 * @param[in]  Q       the points Q_0..Q_n; not null; not changed.
 * @param[in]  n       highest point index, n >= 2.
 * @param[in]  method  ParameterMethod of the knots (and of rule 1's parameters), 1..3.
 * @param[in]  rule    1 three-point tangent rule, 2 five-point rule.
 * @param[in]  corner  1 keeps the corners of polylines sharp; any other value smooths them.
 * @param[out] out     the curve: an empty record (U_inicur), prepared for highest index 4n
 *                     and compacted to its final size, or one with room for 4n + 1
 *                     control points and 4n + 4 knots, which keeps its arrays.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCON": n < 2 (nothing prepared);
 *   - 13 "N_FITCON": rule other than 1, 2;
 *   - 11 "N_FITCON": a division of the three-point rule refused by the guard;
 *   - 9 "N_FITCON": a pre-allocated out too small;
 *   - 17 "G_VECNOR": two equal consecutive points; 17 "G_VECNIP": a zero tangent;
 *   - the errors of N_fitcpa (13 for a bad method) and G_intlnl, passed on unchanged;
 *   - 15: out of memory.
 */
KW_API short N_fitcon(Point *Q, long n, short method, short rule, short corner, Curve *out,
                      AllocationStack *stack);

/**
 * @brief Estimate the middle weight of a conic segment from its control triangle.
 *
 * With h half of |P0 - P2|, d1 = |P0 - P1| and d2 = |P2 - P1|:
 * s = (h / (h + d1) + h / (h + d2)) / 2 and w = s / (1 - s). A symmetric
 * triangle gives the middle weight of the circular arc tangent to both legs.
 * @param[out] w   receives the weight; 1 when the three points coincide; not null.
 * @param[in]  P0  the start of the segment.
 * @param[in]  P1  the apex of the control triangle.
 * @param[in]  P2  the end of the segment.
 */
KW_API void B_getciw(double *w, Point P0, Point P1, Point P2);

/**
 * @brief Interpolate points locally by a chain of parabolic segments.
 *
 * As N_fitcon with non-rational control points; an S-shaped span is split
 * with its own leg rule. knots = 2 gives double interior knots (one
 * quadratic Bezier piece per segment, highest index 2j for j segments);
 * knots = 1 drops the join points and spaces single knots in the ratio of
 * the legs at each join, so that the curve is C1 (highest index j + 1).
 * @param[in]  Q       the points Q_0..Q_n; not null; not changed.
 * @param[in]  n       highest point index, n >= 2.
 * @param[in]  method  ParameterMethod of the double knots and of rule 1, 1..3.
 * @param[in]  rule    1 three-point tangent rule, 2 five-point rule.
 * @param[in]  knots   1 single interior knots, 2 double interior knots; read as 2 when
 *                     corner is 1.
 * @param[in]  corner  1 keeps the corners of polylines sharp; any other value smooths them.
 * @param[out] out     the curve: an empty record (U_inicur), compacted at the end, or one
 *                     with room for 4n + 1 control points and 4n + 4 knots.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITPAR": n < 2;
 *   - 13 "N_FITPAR": rule other than 1, 2; knots other than 1, 2 (after the segments);
 *   - 11 "N_FITPAR": a refused division of the three-point rule, of the split of a span
 *     whose tangents are both perpendicular to its chord, or of a leg ratio;
 *   - 9 "N_FITPAR": a pre-allocated out too small;
 *   - 17 "G_VECNOR", "G_VECNIP": equal consecutive points, a zero tangent;
 *   - the errors of N_fitcpa and G_intlnl, passed on unchanged; 15: out of memory.
 */
KW_API short N_fitpar(Point *Q, long n, short method, short rule, short knots, short corner,
                      Curve *out, AllocationStack *stack);

/**
 * @brief Interpolate points locally by a C1 cubic with equal segment speeds.
 *
 * Each interval is one cubic Bezier segment with inner control points on
 * the end tangents at a third of its speed L, L chosen so that the speed is
 * L at the segment's start, middle and end. Control points Q_0, the two
 * inner points of each interval, Q_n (highest index 2n + 1); knots 0 four
 * times, the normalised sums of the speeds twice each, 1 four times. The
 * join points are not control points; the curve passes through them. 2-D
 * data as for N_fitcon.
 * @param[in]  Q       the points Q_0..Q_n; not null; not changed.
 * @param[in]  n       highest point index, n >= 2.
 * @param[in]  option  1 three-point tangent rule on chord-length parameters, 2 five-point
 *                     rule.
 * @param[out] out     the curve: an empty record (U_inicur) or one with room for 2n + 2
 *                     control points and 2n + 6 knots.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCLC": n < 2;
 *   - 13 "N_FITCLC": option other than 1, 2;
 *   - 11 "N_FITCLC": a division refused by the guard (tangent rule or speed);
 *   - 9 "N_FITCLC": a pre-allocated out too small;
 *   - 17 "G_VECNIP": a zero tangent (equal consecutive points);
 *   - the errors of N_fitcpa, passed on unchanged; 15: out of memory.
 */
KW_API short N_fitclc(Point *Q, long n, short option, Curve *out, AllocationStack *stack);

/**
 * @brief Local C1 cubic interpolation with optional end tangents.
 *
 * As N_fitclc (errors under "N_FITCLT"); a given Ts replaces the estimated
 * tangent at Q_0 and a given Te the one at Q_n, before normalisation.
 * @param[in]  Q       the points Q_0..Q_n; not null; not changed.
 * @param[in]  n       highest point index, n >= 2.
 * @param[in]  Ts      the start tangent direction, any non-zero length; null to estimate it.
 * @param[in]  Te      the end tangent direction, any non-zero length; null to estimate it.
 * @param[in]  option  1 three-point tangent rule on chord-length parameters, 2 five-point
 *                     rule.
 * @param[out] out     the curve: an empty record (U_inicur) or one with room for 2n + 2
 *                     control points and 2n + 6 knots.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: as N_fitclc under "N_FITCLT"; a zero
 *   Ts or Te gives 17 "G_VECNIP".
 */
KW_API short N_fitclt(Point *Q, long n, Point *Ts, Point *Te, short option, Curve *out,
                      AllocationStack *stack);

/** Room a caller gives N_fitbia: highest index 12, 13 control points. */
#define KW_BIARC_MAX_LAST 12

/**
 * @brief Join two points with tangent directions by a chain of circular arcs (xy plane).
 *
 * The ordinary result is a biarc (two arcs with a common tangent at their
 * junction); tangents along the chord give a straight result or a split,
 * opposite parallel tangents a U-turn of two arcs, equal parallel tangents
 * a double turn of four arcs, symmetric tangents a split at the chord
 * midpoint. Arc j has control points 2j, 2j + 1, 2j + 2; ends have weight
 * 1, middles the cosine of half the arc's angle. The parallelism tests use
 * the z components of cross products: points and tangents belong in the
 * xy plane. Planar input needs at most two nested splits and ends at
 * index 12.
 * @param[out] out   the control points out[0..*last]; room for KW_BIARC_MAX_LAST + 1 = 13;
 *                   not null. Written partly on failure.
 * @param[out] last  receives the highest index, 2, 4, 8 or a sum of them up to 12; written
 *                   only on success; not null.
 * @param[in]  P0    the start point.
 * @param[in]  T0    the start tangent direction, non-zero (any length).
 * @param[in]  P1    the end point.
 * @param[in]  T1    the end tangent direction, non-zero (any length).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNOR": P0 = P1 (nothing written); 17 "G_VECNIP": a zero tangent;
 *   - 14 "N_FITBIA": a third nested split or a write past index 12 (input off the
 *     xy plane);
 *   - 11 "G_DISPAB": a refused division in the straightness test.
 */
KW_API short N_fitbia(ControlPoint *out, long *last, Point P0, Point T0, Point P1, Point T1);

/**
 * @brief The three control points of a circular arc from its isosceles control triangle.
 *
 * out[0] = (A, 1), out[1] = B weighted by |A - E| / (|A - B| + |B - E|),
 * out[2] = (E, 1). No guard: A, B, E must not all coincide.
 * @param[out] out  the three homogeneous control points; not null.
 * @param[in]  A    the start of the arc.
 * @param[in]  B    the apex of the control triangle.
 * @param[in]  E    the end of the arc.
 */
KW_API void L_circpt(ControlPoint out[3], Point A, Point B, Point E);

/**
 * @brief Interpolate points locally by a tangent-continuous chain of circular arcs (xy plane).
 *
 * A unit tangent is estimated at every point; inner points of straight
 * runs (chords and tangents along one line) are dropped; every remaining
 * interval gets the chain of N_fitbia. The result is a rational quadratic;
 * its arc ends get parameters by the method, interior ones as double knots.
 * The data are closed when |Q_0 - Q_n| < MTOL. 2-D data as for N_fitcon.
 * @param[in]  Q       the points Q_0..Q_n, in the xy plane; not null; not changed.
 * @param[in]  n       highest point index, n >= 2.
 * @param[in]  method  ParameterMethod of the knots and of option 1, 1..3.
 * @param[in]  option  1 three-point tangent rule, 2 five-point rule.
 * @param[out] out     the curve: an empty record (U_inicur), compacted to its final size,
 *                     or one with room for 16n + 1 control points and 16n + 4 knots.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCIR": n < 2;
 *   - 13 "N_FITCIR": option other than 1, 2 (after the chord check);
 *   - 11 "N_FITCIR": a division of the three-point rule refused by the guard;
 *   - 9 "N_FITCIR": a pre-allocated out too small;
 *   - 17 "G_VECNOR", "G_VECNIP": equal consecutive points, a zero tangent;
 *   - the errors of N_fitbia and N_fitcpa, passed on unchanged; 15: out of memory.
 */
KW_API short N_fitcir(Point *Q, long n, short method, short option, Curve *out,
                      AllocationStack *stack);

/* ==== Biarc approximation of planar curves ============================ */

/**
 * @brief Approximate a planar curve within a tolerance by arcs and straight segments.
 *
 * The curve is cut at its interior knots of multiplicity p or more
 * (N_tooccp); each tangent-continuous piece is approximated by N_appbcw and
 * the pieces are joined into one rational quadratic, tangent-continuous
 * wherever the input is, with double knots at arc junctions; its knot
 * range is mapped onto the input's. The deviation test of a segment is a
 * measure, not a strict bound.
 * @param[in]  in     the curve in the xy plane (2-D, or z exactly 0); valid; not null;
 *                    unchanged.
 * @param[in]  tol    the distance tolerance, > 0 (half of it for the polylines, half for
 *                    the arcs).
 * @param[out] out    the result: an empty record (U_inicur) or one large enough for the
 *                    joined chain.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_APPBCA": a pre-allocated out too small;
 *   - the errors of N_tooccp and N_appbcw (14 "N_APPBCW" off the plane z = 0, for a
 *     coordinate that is not finite or a piece that is one point; 5 "N_APPBCW" for a
 *     weight outside [WMIN, WMAX]; 14 "N_GPRCLA" for tol <= 0), passed on unchanged;
 *     15: out of memory.
 */
KW_API short N_appbca(Curve *in, double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Approximate a tangent-continuous planar curve piece by a chain of biarcs.
 *
 * The piece is replaced by a polyline within tol / 2 (N_gprcla); runs of
 * polyline spans are covered by one biarc each (N_fitbia between the
 * points with the curve's derivatives there), the longest reach tried first
 * and bisected on failure, a biarc accepted when N_appbpe finds its
 * polyline within tol / 2; a single span that fails is split by parameter
 * until its pieces pass. A degree-1 input gives its polyline as straight
 * quadratic pieces. Knots: chord-length parameters of the arc ends in
 * [0, 1], triple at the ends, double at junctions. The split-stack size is
 * module state that only grows: not re-entrant.
 * @param[in]  in     the piece in the xy plane (2-D, or every z exactly 0); valid; not
 *                    null; unchanged.
 * @param[in]  tol    the distance tolerance, > 0.
 * @param[out] out    the result: an empty record (U_inicur), grown on stack as needed and
 *                    compacted at the end, or a pre-allocated one with room for at least
 *                    8np + 1 control points (np the polyline's highest index) and whatever
 *                    the chain needs.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPBCW": a control point with z neither the AbsentZMarker nor exactly 0, or
 *     with an x or y that is not finite, or a piece whose polyline is a single point;
 *   - 5 "N_APPBCW": a weight outside [WMIN, WMAX] (zero or negative among them);
 *   - 9 "N_APPBCW": a pre-allocated out too small for 8np + 1 control points, or full
 *     before a biarc is copied (nothing written past its arrays);
 *   - 12 "N_APPBCW": a span split down to an interval whose midpoint rounds onto an end;
 *   - the errors of N_gprcla (14 for tol <= 0), N_curder, N_fitbia, N_appbpe, N_fitcpa,
 *     passed on unchanged; 15: out of memory.
 */
KW_API short N_appbcw(Curve *in, double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Test a polyline against an arc chain: its points and its segments within tol.
 *
 * Every point Q_0..Q_k must have a nearest arc (one whose angular range
 * holds its foot) within tol; every segment Q_j Q_j+1 must have a
 * segment-to-arc deviation measure (G_dislci) over the nearest arcs of its
 * two ends, the largest of them at most tol. A straight piece (radius
 * DBL_MAX from B_circra) is measured as a segment.
 * @param[in]  arcs  the chain, control points 0..nb (arc i on 2i, 2i + 1, 2i + 2); not null.
 * @param[in]  nb    the highest control-point index, even, >= 2.
 * @param[in]  Q     the polyline Q_0..Q_k in the xy plane; not null.
 * @param[in]  k     the highest point index, >= 1.
 * @param[in]  tol   the distance tolerance.
 * @param[out] pass  receives 1 when the polyline lies within tol, else 0; not null.
 * @return 0 on success (whatever pass); 1 on failure with NERR set:
 *   - the errors of B_circra, G_dispca and G_dislci, passed on unchanged;
 *   - 15: out of memory (chains of more than 16 arcs, and the nearest-arc list).
 */
KW_API short N_appbpe(ControlPoint *arcs, long nb, Point *Q, long k, double tol, short *pass);

/**
 * @brief Test the interior points of a sequence against an arc chain.
 *
 * Every interior point Q_1..Q_k-1 must lie within tol of some arc whose
 * angular range holds its foot; the end points and the segments are not
 * tested (k = 1 passes).
 * @param[in]  arcs  the chain, control points 0..nb (arc i on 2i, 2i + 1, 2i + 2); not null.
 * @param[in]  nb    the highest control-point index, even, >= 2.
 * @param[in]  Q     the points Q_0..Q_k in the xy plane; not null.
 * @param[in]  k     the highest point index, >= 1.
 * @param[in]  tol   the distance tolerance.
 * @param[out] pass  receives 1 when every interior point lies within tol, else 0; not null.
 * @return 0 on success (whatever pass); 1 on failure with NERR set:
 *   - the errors of B_circra and G_dispca, passed on unchanged;
 *   - 15: out of memory (chains of more than 16 arcs only).
 */
KW_API short N_appber(ControlPoint *arcs, long nb, Point *Q, long k, double tol, short *pass);

/* ==== Local approximation within a tolerance ========================== */

/**
 * @brief Approximate points within a tolerance by a chain of conic segments.
 *
 * From the first point on, each piece is made as long as allowed (at most
 * maxstep spans) by bisection on its end index, each trial built and tested
 * by N_fitlqa; the result is a rational quadratic with double interior knots
 * at the chord-length parameters of the piece ends and split points, through
 * the first and last point of every piece. Closed data (|Q_0 - Q_n| < MTOL,
 * always tested) with maxstep >= n end the first piece at n/2. A failed
 * trial inversion is no error, so the call may succeed with NERR set. 2-D
 * data as for N_fitcon.
 * @param[in]  Q        the points Q_0..Q_n; not null; not changed.
 * @param[in]  n        highest point index, n >= 1 (n >= 2 with estimated tangents or
 *                      closed data).
 * @param[in]  T        unit tangent directions T_0..T_n, used unchanged when tangents is not
 *                      1 (then not null); not read when tangents is 1 (may be null).
 * @param[in]  tangents 1 estimates the tangents (five-point rule); any other value uses T.
 * @param[in]  maxstep  the largest number of spans of one piece, >= 1.
 * @param[in]  tol      the largest distance of an inner point from its piece.
 * @param[out] out      the curve: an empty record (U_inicur), compacted at the end, or one
 *                      with room for 4n + 1 control points and 4n + 4 knots.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCQA": n < 1; n < 2 with estimated tangents or closed data; maxstep < 1;
 *     T null with given tangents; a start from which no piece fits;
 *   - 9 "N_FITCQA": a pre-allocated out too small;
 *   - 17 "G_VECNIP", "G_VECNOR": a zero estimated tangent, two equal consecutive points;
 *   - the errors of N_fitlqa and N_fitcpa, passed on unchanged; 15: out of memory.
 */
KW_API short N_fitcqa(Point *Q, long n, Point *T, short tangents, long maxstep, double tol,
                      Curve *out, AllocationStack *stack);

/**
 * @brief Build and test one conic piece of the approximation within a tolerance.
 *
 * A single span becomes one conic, two conics, a half-circle pair or a
 * straight segment (no corner option); several spans with parallel tangent
 * lines a straight segment when every inner point lies within tol of the
 * chord; otherwise one conic with apex at the tangent-line intersection and
 * a weight estimated from the inner points, accepted when every inner point
 * inverts onto it within tol.
 * @param[in]  Q      the points; Q_s..Q_e are read; not null.
 * @param[in]  s      the start index.
 * @param[in]  e      the end index, e > s.
 * @param[in]  tol    the largest distance of an inner point from the piece.
 * @param[in]  top    the relative distance tolerance of the inversions (times the extent
 *                    of Q_s..Q_e).
 * @param[in]  toc    the cosine tolerance of the inversions.
 * @param[out] out    receives out[0..*count] on acceptance (out[0] = (Q_s, 1)); room for 5;
 *                    out[1..] unchanged when the piece does not fit; not null.
 * @param[out] count  receives 2 or 4 on acceptance, 0 when the piece does not fit; not null.
 * @param[in]  Ts     the unit tangent at Q_s.
 * @param[in]  Te     the unit tangent at Q_e.
 * @return 0 on success (fit or not; a failed inversion leaves its error in NERR); 1 on
 *   failure with NERR set:
 *   - 14 "N_FITLQA": s >= e;
 *   - 17 "G_VECNOR": Q_s = Q_e;
 *   - the errors of G_intlnl, G_prjpln, U_makcu2, passed on unchanged; 15: out of memory.
 */
KW_API short N_fitlqa(Point *Q, long s, long e, double tol, double top, double toc,
                      ControlPoint *out, long *count, Point Ts, Point Te);

/**
 * @brief Approximate points within a tolerance by a chain of cubic Bezier pieces.
 *
 * The walk of N_fitcqa with pieces by N_fitlca: each piece runs from Q_s to
 * Q_e with inner control points Q_s + alpha T_s and Q_e + gamma T_e. The
 * result is a non-rational cubic with triple interior knots at the
 * chord-length parameters of the piece ends; smooth = 1 with two or more
 * pieces drops the join points and spaces double knots in the ratio of the
 * legs at each join (C1 where the legs are collinear), knots on [0, 1].
 * 2-D data as for N_fitcon.
 * @param[in]  Q        the points Q_0..Q_n; not null; not changed.
 * @param[in]  n        highest point index, n >= 1 (n >= 2 with estimated tangents or
 *                      closed data).
 * @param[in]  T        unit tangents T_0..T_n when tangents is not 1 (then not null); not
 *                      read when tangents is 1.
 * @param[in]  tangents 1 estimates the tangents (five-point rule); any other value uses T.
 * @param[in]  smooth   1 gives the double-knot C1 form when there are two pieces or more.
 * @param[in]  maxstep  the largest number of spans of one piece, >= 1.
 * @param[in]  tol      the largest distance of an inner point from its piece.
 * @param[out] out      the curve: an empty record (U_inicur), compacted at the end, or one
 *                      with room for 3n + 1 control points and 3n + 5 knots.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCCA": as for N_fitcqa, and a span shorter than MTOL (it never fits);
 *   - 11 "N_FITCCA": a leg ratio of the double-knot form refused by the guard;
 *   - 9 "N_FITCCA": a pre-allocated out too small;
 *   - the errors of N_fitlca and N_fitcpa, passed on unchanged; 15: out of memory.
 */
KW_API short N_fitcca(Point *Q, long n, Point *T, short tangents, short smooth, long maxstep,
                      double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Build and test one cubic piece of the approximation within a tolerance.
 *
 * A single span gets legs of a third of its length along the polyline; a
 * straight piece inner points at the thirds of the chord; a planar piece
 * legs by least squares on position and tangent at every inner point; a
 * twisted piece legs from the decomposition of every inner point along the
 * end tangents and the inverse blend 1 - 3t^2 + 2t^3 (table start, Newton).
 * The mean legs are accepted when every point's own legs lie within tol
 * of them (more than one inner point), otherwise when every inner point
 * inverts onto the piece within tol. A leg pointing backwards is refused.
 * Writes a module coefficient array: not re-entrant.
 * @param[in]  Q      the points Q_0..Q_n; not null.
 * @param[in]  n      highest point index (the polyline length is that of Q_0..Q_n).
 * @param[in]  T      unit tangents T_0..T_n; not null.
 * @param[in]  s      the start index.
 * @param[in]  e      the end index, e > s.
 * @param[in]  v      chord-length parameters of Q_0..Q_n in [0, 1]; not null.
 * @param[in]  tol    the largest distance of an inner point from the piece.
 * @param[in]  top    the relative distance tolerance of the inversions.
 * @param[in]  toc    the cosine tolerance of the inversions.
 * @param[out] out    receives Q_s, Q_s + alpha T_s, Q_e + gamma T_e, Q_e (non-rational) on
 *                    acceptance, unchanged otherwise; room for 4; not null.
 * @param[out] count  receives 3 on acceptance, 0 when the piece does not fit; not null.
 * @return 0 on success (fit or not; a failed Newton solve or inversion leaves its error in
 *   NERR); 1 on failure with NERR set:
 *   - 14 "N_FITLCA": s >= e;
 *   - 17 "G_VECNOR": Q_s = Q_e;
 *   - the errors of G_intlnl, G_intlnp, G_prjpln, G_prjppl, U_makcu2, passed on unchanged;
 *     15: out of memory.
 */
KW_API short N_fitlca(Point *Q, long n, Point *T, long s, long e, double *v, double tol,
                      double top, double toc, ControlPoint *out, long *count);

/* ==== Biarc approximation of point sequences ========================== */

/**
 * @brief Approximate a planar point sequence within a tolerance by a chain of biarcs.
 *
 * Windows of at most k data intervals, each bridged by the biarc
 * (N_fitbia) between its end points with the tangents there and accepted
 * when every data point strictly inside lies within tol of an arc
 * (N_appber); windows as long as allowed, shortened by bisection; the first
 * window of closed data (|Q_0 - Q_n| < MTOL) ends at n/2. The result is
 * a rational quadratic, tangent-continuous, with double knots at the
 * chord-length parameters of the arc ends. ITLIM is 10 during the call and
 * restored on every exit after the argument checks. 2-D data as for
 * N_fitcon. Option 3 fits a cubic by least squares (closed data with
 * equal first and second derivatives at the seam), its control-point count
 * raised from an estimate by the box and length of the data until every
 * residual is within tol (at most n: interpolation), inverts the data onto
 * it and takes the window ends and tangents from it at the parameters found.
 * @param[in]  Q       the points Q_0..Q_n in the xy plane; not null; not changed.
 * @param[in]  n       highest point index, n >= 1 (n >= 2 with option 2 or closed data).
 * @param[in]  T       tangent vectors T_0..T_n (any non-zero length) for option 1, not null
 *                     then; not read otherwise (may be null).
 * @param[in]  option  1 the caller's T; 2 tangents by the five-point rule; 3 window ends and
 *                     tangents from the pre-fitted cubic.
 * @param[in]  k       the largest number of data intervals of one window, >= 1.
 * @param[in]  tol     the largest distance of a data point from the arcs, >= 0.
 * @param[out] out     the curve: an empty record (U_inicur), prepared for highest index 12n
 *                     and compacted to its final size, or one with room for at least 8n + 1
 *                     control points and 8n + 4 knots, which keeps its arrays.
 * @param[in,out] stack  the caller's stack; an empty out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCBA": n < 1, k < 1, T null with option 1, n < 2 with option 2 or closed
 *     data, tol below 0 or NaN;
 *   - 13 "N_FITCBA": option outside 1..3;
 *   - 9 "N_FITCBA": a pre-allocated out with room below 8n, or a biarc that would pass the
 *     room its arrays have (nothing written past them);
 *   - the errors of N_fitbia, N_appber, N_fitcpa, and for option 3 of N_fitkah, N_fitghu,
 *     N_fitgcu, N_curevn, N_curder and N_gprpin (except its error 12, which is accepted),
 *     passed on unchanged; 15: out of memory.
 */
KW_API short N_fitcba(Point *Q, long n, Point *T, short option, long k, double tol, Curve *out,
                      AllocationStack *stack);

/* ---- evaluator-driven curve approximation: adaptive sampling ---- */

/**
 * @brief Sample a curve given by an evaluator over [a, b] densely enough for a fit within tol.
 *
 * A uniform coarse pass of max(40, 2(p + 1)) intervals measures the polygon's length, its
 * smallest cosine between chords, its speed jumps and straight runs; they set the number of
 * fine samples per interval. A fine sample within eps of the last kept one is dropped; a coarse
 * polygon not longer than eps gives three samples (first, middle, last). With mode 2 or 3 the
 * fitting parameters (chord length, centripetal) on [0, 1] are made as well.
 * @param[in]  evaluator  the curve point at a parameter (0, or 1 with NERR set); called with
 *                        increasing parameters within each pass; not null.
 * @param[in]  a          start of the parameter range.
 * @param[in]  b          end of the parameter range, b >= a (not tested).
 * @param[in]  p          degree of the fit to come; only raises the coarse count.
 * @param[in]  mode       FittingParameterMode: 2 chord length, 3 centripetal; other values
 *                        write no fitting parameters.
 * @param[in]  tol        approximation tolerance (model units), >= 0.
 * @param[in]  eps        coincidence distance (model units), >= 0.
 * @param[out] points     receives the samples Q[0..*n] on stack; written only on success.
 * @param[out] n          receives the highest sample index.
 * @param[out] parameters receives the curve parameters t[0..*n], t[0] = a, t[*n] = b.
 * @param[out] fitting    receives the fitting parameters s[0..*n] (modes 2 and 3); untouched
 *                        otherwise.
 * @param[in,out] stack   the caller's stack; the result arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPPCP": tol or eps below 0 or not a number; coarse samples whose polygon length
 *     is not finite (evaluated points that are not numbers);
 *   - the evaluator's error, or N_fitcpa's (mode 3), passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_apppcp(CurveEvaluator evaluator, double a, double b, short p, short mode,
                      double tol, double eps, Point **points, long *n, double **parameters,
                      double **fitting, AllocationStack *stack);

/**
 * @brief Sample a curve given by an evaluator span by span of a reference B-spline.
 *
 * As N_apppcp, with a coarse pass over the non-empty knot spans of the reference curve between
 * U[p] and U[m-p] (interior samples per span: 59, 29, 19, 15, 11, 9, 7, 7, 5 for 1 to 9 spans,
 * 3 for 10 to 24, 1 from 25), speed jumps judged by chord length over parameter step, and the
 * fine count scaled to the coarse count.
 * @param[in]  curve      the reference curve; only its degree (at least 0) and knots are read;
 *                        at least one non-empty span; not null.
 * @param[in]  evaluator  the curve point at a parameter (0, or 1 with NERR set); not null.
 * @param[in]  degree     degree of the fit to come (not read).
 * @param[in]  mode       as for N_apppcp.
 * @param[in]  tol        as for N_apppcp.
 * @param[in]  eps        as for N_apppcp.
 * @param[out] points     as for N_apppcp.
 * @param[out] n          as for N_apppcp.
 * @param[out] parameters as for N_apppcp; t[0] = U[p], t[*n] = U[m-p].
 * @param[out] fitting    as for N_apppcp.
 * @param[in,out] stack   the caller's stack; the result arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPNCP": tol or eps below 0 or not a number; a reference curve with no non-empty
 *     span; coarse samples whose polygon length is not finite;
 *   - 3 "N_APPNCP": a reference curve of negative degree;
 *   - the evaluator's error, or N_fitcpa's (mode 3), passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appncp(Curve *curve, CurveEvaluator evaluator, short degree, short mode, double tol,
                      double eps, Point **points, long *n, double **parameters, double **fitting,
                      AllocationStack *stack);

/* ---- evaluator-driven curve approximation: error-bounded fit ---- */

/**
 * @brief Fit a non-rational curve of degree p to dense samples of an evaluated curve, within a
 *        distance and a parameter tolerance.
 *
 * A degree-1 interpolant reduced within 60 min(tolDistance, tolParameter) finds the feature
 * points; stretches between them with fewer than three samples get three new ones from the
 * evaluator beside the samples they have; a degree-2 interpolant with a double knot at each feature point is reduced, refitted
 * by least squares at degree p, measured sample by sample (curve point at the fitting parameter,
 * and nearest point by inversion), smoothed at its corners within max(tolDistance,
 * tolParameter), reduced again and raised to degree p. End derivatives are imposed with given
 * tangents, or when the samples close smoothly (|Q[0] - Q[n]| <= eps, n > 2, end directions
 * within cosine 0.9986). ITLIM is 4 during the call and gets its entry value back on every
 * exit. The least-squares refit holds the end samples (and end derivatives) through the end
 * control points and solves the banded normal equations of the inner ones. The errors are
 * measured again after the refit, after the corner smoothing and at the end: a refit that
 * leaves a sample outside its tolerances gives way to the degree-2 curve, a smoothing that does
 * is tried again with the rounding confined closer to the corners (four tries, then the
 * corners stay), and the final reduction is undone when the end tangents move a sample out.
 * The curve between the samples is then checked at the midpoint of every pair of consecutive
 * samples against tolDistance; where it strays the midpoints join the samples and the fit runs
 * again. The samples may grow to 8 (n + 1), at least 4096 and at most 65536, and the rounds to
 * 4 plus one for each doubling of that bound above 4096. Every given sample stays among the
 * measured ones, and in modes 2 and 3 it keeps its fitting parameter F[i] (a new sample takes
 * the value linear in curve parameter between its neighbours), so tolParameter holds at the
 * caller's F. Tolerances below 2^-42 (about 2.3e-13) times the largest sample coordinate work
 * as that rounding floor. A success leaves NERR as the call found it.
 * @param[in]  points            the samples Q[0..n] in curve order; not null.
 * @param[in]  n                 highest sample index, n >= 2.
 * @param[in]  evaluator         the curve point at a parameter (0, or 1 with NERR set); called
 *                               for new samples between the given ones; not null.
 * @param[in]  startTangent      start tangent direction (any non-zero length); null allowed.
 * @param[in]  endTangent        end tangent direction; null allowed. Both non-null impose the
 *                               directions, otherwise both are ignored.
 * @param[in]  parameters        the curve parameters T[0..n] of the samples, increasing; not
 *                               null.
 * @param[in]  mode              FittingParameterMode: 2 chord length and 3 centripetal (result
 *                               on [0, 1]), 4 the curve parameter (result on [T[0], T[n]]), 5
 *                               parameterFunction of the curve parameter.
 * @param[in]  fitting           fitting parameters F[0..n] with modes 2 and 3 (F[0], F[n] taken
 *                               as 0 and 1); not read otherwise, null allowed then.
 * @param[in]  parameterFunction the fitting parameter of a curve parameter, read with mode 5
 *                               only (null allowed otherwise); its values must not decrease.
 * @param[in]  p                 degree of the result, 2..DMAX.
 * @param[in]  tolDistance       bound on each sample's distance to the result (model units),
 *                               >= 0.
 * @param[in]  tolParameter      bound on each sample's distance to the result's point at its
 *                               fitting parameter (model units), >= 0.
 * @param[in]  eps               coincidence distance (model units): closure, smallest corner
 *                               worth smoothing, convergence of the inversions; >= 0.
 * @param[out] out               the result; an empty record (U_inicur) or one large enough.
 * @param[in,out] stack          the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPPCF": p < 2, n < 2, mode outside 2..5; points, parameters or evaluator null,
 *     fitting null with mode 2 or 3, parameterFunction null with mode 5; node values (fitting
 *     parameters of the samples) that decrease, are not numbers, or whose first and last are
 *     equal; tolDistance, tolParameter or eps below 0 or not a number; a sample coordinate
 *     that is infinite;
 *   - 12 "N_APPPCF": the tolerances unmet: a sample outside them even on the degree-2 curve,
 *     or the curve still straying between the samples after the last refinement round or at
 *     the bound on samples;
 *   - 17 "G_VECNIP": a given tangent of zero length;
 *   - 3 "N_TOOCDE": p above DMAX; 9 (the copy's or elevation's name): out too small;
 *   - the errors of the evaluator, parameterFunction, N_toocrr, N_fitcpa, N_fitciu, N_fitcdu,
 *     N_fitcra, N_curevn and N_toocki, passed on unchanged;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_apppcf(Point *points, long n, CurveEvaluator evaluator, Point *startTangent,
                      Point *endTangent, double *parameters, short mode, double *fitting,
                      FittingParameterFunction parameterFunction, short p, double tolDistance,
                      double tolParameter, double eps, Curve *out, AllocationStack *stack);

/* ---- evaluator-driven curve approximation: evaluated and NURBS curves ---- */

/**
 * @brief Approximate a curve given by an evaluator over [a, b] by a non-rational curve of degree
 *        p within a distance and a parameter tolerance.
 *
 * Samples the curve uniformly in parameter and adaptively (N_apppcp, within tolDistance) and
 * fits the samples (N_apppcf). Keeps no state of its own.
 * @param[in]  evaluator         the curve point at a parameter (0, or 1 with NERR set); not
 *                               null.
 * @param[in]  a                 start of the parameter range.
 * @param[in]  b                 end of the parameter range, a < b.
 * @param[in]  startTangent      start tangent direction; null allowed.
 * @param[in]  endTangent        end tangent direction; null allowed (both non-null to take
 *                               effect).
 * @param[in]  p                 degree of the result, 2..DMAX.
 * @param[in]  mode              FittingParameterMode 2..5, as for N_apppcf.
 * @param[in]  parameterFunction the fitting parameter function (mode 5); null allowed
 *                               otherwise.
 * @param[in]  tolDistance       distance tolerance (model units), >= 0.
 * @param[in]  tolParameter      parameter tolerance (model units), as for N_apppcf.
 * @param[in]  eps               coincidence distance (model units), > 0.
 * @param[out] out               the result; must be an empty record (U_inicur).
 * @param[in,out] stack          the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPPCA", in this order: p < 2; out not empty; a >= b (or not numbers);
 *   - 14 "N_APPPCP": tolDistance below 0 or not a number;
 *   - 12 "N_APPPCF": the tolerances unmet at their rounding floor or bounds (see N_apppcf);
 *   - the errors of the evaluator, N_apppcp and N_apppcf, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_apppca(CurveEvaluator evaluator, double a, double b, Point *startTangent,
                      Point *endTangent, short p, short mode,
                      FittingParameterFunction parameterFunction, double tolDistance,
                      double tolParameter, double eps, Curve *out, AllocationStack *stack);

/**
 * @brief Approximate a curve (rational or not, any degree) by a non-rational curve of degree p
 *        within a distance and a parameter tolerance.
 *
 * Samples the curve span by span (N_appncp, within tolDistance) through fun_appnca and fits the
 * samples (N_apppcf); with endTangents the curve's first derivatives at its ends give the end
 * directions. The curve is held in a module variable for fun_appnca: not re-entrant, and no
 * callback passed in may call it again.
 * @param[in]  curve             the curve to approximate; a valid non-empty record; not null.
 * @param[in]  p                 degree of the result, 2..DMAX.
 * @param[in]  endTangents       nonzero keeps the directions of the curve's end derivatives;
 *                               0 leaves the ends free.
 * @param[in]  mode              FittingParameterMode 2..5, as for N_apppcf (4: the curve's
 *                               own range).
 * @param[in]  parameterFunction the fitting parameter function (mode 5); null allowed
 *                               otherwise.
 * @param[in]  tolDistance       distance tolerance (model units), >= 0.
 * @param[in]  tolParameter      parameter tolerance (model units).
 * @param[in]  eps               coincidence distance (model units), > 0.
 * @param[out] out               the result; must be an empty record (U_inicur).
 * @param[in,out] stack          the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPNCA", in this order: p < 2; out not empty;
 *   - 14 "N_APPNCP": tolDistance below 0 or not a number, or a curve with no non-empty span;
 *   - 12 "N_APPPCF": the tolerances unmet at their rounding floor or bounds (see N_apppcf);
 *   - the errors of N_curevn, N_curder, N_appncp and N_apppcf, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appnca(Curve *curve, short p, short endTangents, short mode,
                      FittingParameterFunction parameterFunction, double tolDistance,
                      double tolParameter, double eps, Curve *out, AllocationStack *stack);

/**
 * @brief The point at t of the curve of the latest N_appnca call (the evaluator of N_appnca).
 *
 * Allocates nothing. Call it only during or after an N_appnca call.
 * @param[in]  t    the parameter, within the curve's range.
 * @param[out] out  receives the point (right-hand side); not null.
 * @return 0 on success; 1 on failure with NERR set: the errors of N_curevn (6 "N_CUREVN" outside
 *   the range), passed on.
 */
KW_API short fun_appnca(double t, Point *out);

/* ---- evaluator-driven curve approximation: planar offsets ---- */

/**
 * @brief Approximate the offset of a planar curve by a non-rational curve of degree p within a
 *        distance and a parameter tolerance.
 *
 * The offset point is O(t) = B(t) + d w(t), w = N x B'(t) normalised: the tangent turned a
 * quarter turn about N, to the left of the travel seen from the tip of N. The offset is
 * sampled span by span of the base curve (N_appncp, within 0.9 tolDistance) through
 * fun_appoca and fitted (N_apppcf within tolDistance); with endTangents the base curve's end
 * derivatives give the end directions. The base curve, normal and distance are held in module
 * variables for fun_appoca: not re-entrant, and no callback passed in may call it (or
 * N_appocp) again.
 * @param[in]  curve             the base curve, lying in a plane normal to normal; a valid
 *                               non-empty record; not null.
 * @param[in]  d                 the signed offset distance (model units).
 * @param[in]  p                 degree of the result, 2..DMAX.
 * @param[in]  endTangents       nonzero gives the fit the base curve's end tangent directions.
 * @param[in]  mode              FittingParameterMode 2..5, as for N_apppcf.
 * @param[in]  parameterFunction the fitting parameter function (mode 5); null allowed
 *                               otherwise.
 * @param[in]  tolDistance       distance tolerance (model units), >= 0.
 * @param[in]  tolParameter      parameter tolerance (model units).
 * @param[in]  eps               coincidence distance (model units), > 0.
 * @param[out] out               the result; must be an empty record (U_inicur).
 * @param[in]  normal            the plane normal N, any non-zero length.
 * @param[in,out] stack          the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPOCA", in this order: p < 2; out not empty;
 *   - 14 "N_APPNCP": tolDistance below 0 or not a number;
 *   - 17 "G_VECNIP": the base tangent parallel to the normal, or zero, at a sample;
 *   - 12 "N_APPPCF": the tolerances unmet at their rounding floor or bounds (see N_apppcf);
 *   - the errors of N_curder, N_appncp and N_apppcf, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appoca(Curve *curve, double d, short p, short endTangents, short mode,
                      FittingParameterFunction parameterFunction, double tolDistance,
                      double tolParameter, double eps, Curve *out, Point normal,
                      AllocationStack *stack);

/**
 * @brief Offset a planar curve: exactly when it is a line or a circular arc, else by
 *        N_appoca.
 *
 * The curve is classified within eps (N_curtyp). A line from P with chord V gives the
 * degree-1 line from P + d w along V, w = normal x V normalised. A circle or arc of radius r
 * gives the exact circle or arc about the same centre on the side of normal x B', where
 * N_appoca puts the offset: radius r - d when the base runs counter-clockwise seen from the
 * tip of the normal, r + d when it runs clockwise (a radius below 0 puts it on the far side of
 * the centre, the axes turned round), from angle 0 on its first in-plane axis over the base
 * sweep, quartic for a degree-4 base, quintic for degree 5, quadratic otherwise; a normal in
 * the arc's plane sends the arc to N_appoca. Any other curve goes to N_appoca with the same
 * arguments. Reports nothing under its own name.
 * @param[in]  curve             as for N_appoca.
 * @param[in]  d                 as for N_appoca.
 * @param[in]  p                 as for N_appoca (not checked for a line or an arc).
 * @param[in]  endTangents       as for N_appoca.
 * @param[in]  mode              as for N_appoca.
 * @param[in]  parameterFunction as for N_appoca.
 * @param[in]  tolDistance       as for N_appoca.
 * @param[in]  tolParameter      as for N_appoca.
 * @param[in]  eps               the classification tolerance and coincidence distance (model
 *                               units); not a number: error 14.
 * @param[out] out               the result; a line or an arc: an empty record or one large
 *                               enough; otherwise as for N_appoca.
 * @param[in]  normal            as for N_appoca.
 * @param[in,out] stack          the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPOCP": eps not a number (it would pass every shape test);
 *   - 17 "G_VECNIP": a line whose chord is parallel to the normal; a zero normal with an arc;
 *   - the errors of N_curtyp, N_curlin, N_concir and N_appoca, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appocp(Curve *curve, double d, short p, short endTangents, short mode,
                      FittingParameterFunction parameterFunction, double tolDistance,
                      double tolParameter, double eps, Curve *out, Point normal,
                      AllocationStack *stack);

/**
 * @brief The offset point at t of the latest N_appoca call: B(t) + d (N x B'(t)) / |N x B'(t)|
 *        (the evaluator of N_appoca).
 *
 * Allocates nothing. Call it only during or after an N_appoca call.
 * @param[in]  t    the parameter, within the base curve's range.
 * @param[out] out  receives the offset point; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNIP": the tangent parallel to the normal, or zero;
 *   - the errors of N_curder (6 "N_CURDER" outside the range), passed on.
 */
KW_API short fun_appoca(double t, Point *out);

/* ---- evaluator-driven curve approximation: curves on surfaces ---- */

/**
 * @brief Approximate a curve on a surface, given by a domain curve in the surface's parameters,
 *        by a non-rational curve of degree p within a distance and a parameter tolerance.
 *
 * The curve is S(D_x(t), D_y(t)) over the domain curve's first to last knot [a, b] (the z of
 * D is ignored), approximated by N_apppca through fun_appcos with coincidence distance MTOL.
 * A domain value outside the surface's parameter rectangle by at most PTOL is set to the
 * boundary (u low, v low, u high, v high), by more it is error 6. With endTangents the end
 * directions are u' S_u + v' S_v at the ends (the domain derivative right-hand at a, left-hand
 * at b). The domain curve and surface are held in module variables for fun_appcos: not
 * re-entrant, and no callback passed in may call it again.
 * @param[in]  curve             the domain curve; a valid non-empty record; not null.
 * @param[in]  surface           the surface; a valid non-empty record; not null.
 * @param[in]  p                 degree of the result, 2..DMAX.
 * @param[in]  endTangents       nonzero imposes the composed curve's end tangent directions;
 *                               0 leaves the ends free.
 * @param[in]  mode              FittingParameterMode 2..5, as for N_apppcf (4: the range
 *                               [a, b]).
 * @param[in]  parameterFunction the fitting parameter function (mode 5); null allowed
 *                               otherwise.
 * @param[in]  tolDistance       distance tolerance (model units), >= 0.
 * @param[in]  tolParameter      parameter tolerance (model units).
 * @param[out] out               the result; must be an empty record (U_inicur).
 * @param[in,out] stack          the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPCOS", in this order: p < 2; out not empty;
 *   - 6 "N_APPCOS": a domain point outside the surface's rectangle by more than PTOL, at an
 *     end or at a sample;
 *   - 12 "N_APPPCF": the tolerances unmet at their rounding floor or bounds (see N_apppcf);
 *   - the errors of N_curevn, N_curder, N_surevn, N_surder and N_apppca, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appcos(Curve *curve, Surface *surface, short p, short endTangents, short mode,
                      FittingParameterFunction parameterFunction, double tolDistance,
                      double tolParameter, Curve *out, AllocationStack *stack);

/**
 * @brief The point at t of the curve on a surface of the latest N_appcos call (the evaluator
 *        of N_appcos).
 *
 * Allocates nothing. Call it only during or after an N_appcos call.
 * @param[in]  t    the domain curve's parameter, within its range.
 * @param[out] out  receives S(D_x(t), D_y(t)), the domain values clamped by PTOL; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_APPCOS": a domain point outside the rectangle by more than PTOL;
 *   - the errors of N_curevn and N_surevn, passed on.
 */
KW_API short fun_appcos(double t, Point *out);

/**
 * @brief Interpolate points by a smooth cubic: a start curve deformed through the inner points.
 *
 * The start curve keeps Q_0, Q_n and the end tangents: method 1 a cubic Hermite segment whose
 * tangent lengths are fitted to the inner points, refined at the averaged chord-length
 * parameters; method 2 a least-squares cubic with 2n + 1 control points (N_fitcak, tangents
 * held with the scale flag 1) through a polyline of N_fitclt's interpolant. N_shacin then
 * deforms it through Q_1..Q_{n-1}, control points 0, 1 and the last two held. A missing end
 * tangent by rule 3 is the tangent of the circle through the three end points, turned by their
 * travel sense (the mean of the two chords from the end point when they are collinear).
 * n = 1 gives the segment Q_0 Q_1, or with both tangents the cubic Bezier segment with
 * control points Q_0, Q_0 + a0 Ts / 3, Q_1 - a1 Te / 3, Q_1 (Ts, Te scaled to lengths a0, a1
 * fitted to the chord).
 * @param[in]  Q       the points Q_0..Q_n; not null; not changed.
 * @param[in]  n       highest point index, n >= 1.
 * @param[in]  Ts      the start tangent, any non-zero length; null to estimate it (n >= 2).
 * @param[in]  Te      the end tangent, any non-zero length; null to estimate it (n >= 2).
 * @param[in]  steps   deformation passes handed to N_shacin, 1 or more (n >= 2).
 * @param[in]  knots   method 1: 0 refine at the averaged parameters v_1..v_{n-1}; 1 also at
 *                     the midpoints between consecutive ones. Not read by method 2.
 * @param[in]  rule    for a missing end tangent (n >= 2): 1 three-point rule on chord-length
 *                     parameters, 2 five-point rule, 3 circle through the three end points.
 * @param[in]  method  start curve (n >= 2): 1 Hermite segment, 2 least squares through a
 *                     polyline of the local cubic interpolant.
 * @param[out] out     the curve: an empty record (U_inicur) or one large enough (n = 1: 2 or
 *                     4 control points; n >= 2: the output rules of N_shacin).
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCIS": n < 1;
 *   - 13 "N_FITCIS": rule outside 1..3 with an end tangent missing, method outside 1..2,
 *     knots outside 0..1 with method 1 (n >= 2);
 *   - 11 "N_FITCIS": a tangent-length or ratio division refused by the guard, or a
 *     tangent-length denominator within LTOL of 0 (end tangents perpendicular to the chord
 *     Q_0 Q_n, as method 1 meets at a half-turn arc with rule 3), or a zero parameter step
 *     in the three-point rule;
 *   - 9 "N_FITCIS": n = 1 and a pre-allocated out too small;
 *   - 17 "G_VECCOS", "G_VECNIP": a zero tangent or chord;
 *   - the errors of G_circer, N_fitcpa, N_fitclt, N_gprcla, N_fitcak, N_toocrf and N_shacin
 *     (14 "N_SHACIN" for steps < 1), passed on unchanged; 15: out of memory.
 */
KW_API short N_fitcis(Point *Q, long n, Point *Ts, Point *Te, long steps, short knots,
                      short rule, short method, Curve *out, AllocationStack *stack);

/* ---- approximation by derivative bounds and planar offset curves ---- */

/**
 * @brief Approximate a curve within tol by a non-rational curve of degree p, sampled by the
 *        second-derivative bounds of its Bezier segments.
 *
 * Each segment gets ceil(F max(p, sqrt(M / 8))) sample intervals, M the bound of |C''| on the
 * segment mapped onto [0, 1] and F = (1/tol)^e, e = 0.5 for p = 1, else 0.34; the samples are
 * interpolated (with end derivatives when asked) and every knot that can go within tol is
 * removed. Methods 1 to 3 fit on [0, 1] and the result is mapped back onto [U[0], U[m]];
 * method 4 keeps the curve's own parameters. A 2-D curve gives a 2-D result. A segment that
 * asks for more than 4096 sample intervals (a tolerance near the rounding of the model) ends
 * the approximation with error 12 before anything is sampled.
 * @param[in]  curve  the curve (rational or not, 2-D or 3-D); a valid record; not null; only
 *                    read.
 * @param[in]  tol    the distance tolerance (model units), > 0.
 * @param[in]  p      the degree of the result, 1..DMAX.
 * @param[in]  method ParameterMethod 1 (uniform), 2 (chord), 3 (centripetal), or 4 to fit at
 *                    the sample parameters themselves.
 * @param[in]  endDerivatives  1: the result takes the curve's end derivatives at U[0] and
 *                    U[m] (with methods 1 to 3 as unit vectors times the curve length); a
 *                    quadratic then keeps its first interior knot at each end; other values:
 *                    plain interpolation.
 * @param[out] out    the result; set empty and allocated anew on stack; not null.
 * @param[in,out] stack  the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPGCA": tol below 0 or not a number; a sample count or their sum that does not
 *     fit a long (e.g. tol = 1e-300), or a count below 1;
 *   - 11 "N_APPGCA": tol zero or infinite (also with the overflow guard off), or 1/tol refused
 *     by the guard;
 *   - 12 "N_APPGCA": a segment count above 4096;
 *   - 3 "N_APPGCA": p outside 1..DMAX (tested after tol);
 *   - 4 "N_APPGCA": segments that do not match the non-empty knot spans;
 *   - 17 "G_VECNIP": a zero end derivative (endDerivatives 1, methods 1 to 3);
 *   - 13 "N_FITCPA": a method outside 1..4; 14 "N_FITCIU" / "N_FITCDU": too few samples for p;
 *   - the errors of N_toocdc, N_curbsd, N_curevn, N_curder, N_gprcle, N_fitcdu, N_fitciu,
 *     N_toocrd and U_curcmp, passed on; 15: out of memory.
 */
KW_API short N_appgca(Curve *curve, double tol, short p, short method, short endDerivatives,
                      Curve *out, AllocationStack *stack);

/**
 * @brief Approximate a curve within tol on a knot vector shared by a family of curves, from
 *        samples placed by derivative bounds.
 *
 * The samples are taken as for N_appgca and handed to N_fitcek (tangents used as passed), so
 * that curves approximated one after another stay knot-compatible. The result lies on [0, 1]
 * or on the shared vector's range. A 2-D curve gives a 2-D result. ITLIM is restored.
 * @param[in]  curve        the curve; a valid record; not null; only read.
 * @param[in]  tol          the distance tolerance (model units), > 0.
 * @param[in]  p            the degree of the result, 2..DMAX.
 * @param[in]  endTangents  1: the curve's first derivatives at U[0] and U[m] become the end
 *                          tangents; other values: none.
 * @param[in]  unitTangents with endTangents 1: 1 normalises both and scales them to the curve
 *                          length; other values pass the raw derivatives.
 * @param[in]  refine       the refit switch of N_fitcek (nonzero: least-squares refit).
 * @param[in,out] shared    the family's shared knot vector: *shared null receives the result's
 *                          vector, otherwise it is replaced by the merged vector; not null.
 * @param[out] out          the result; set empty and allocated anew on curveStack; not null.
 * @param[in,out] curveStack the stack of the result.
 * @param[in,out] knotStack  the stack of the shared knot vector.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPGCK", 11 "N_APPGCK", 12 "N_APPGCK", 4 "N_APPGCK": as for N_appgca (p is left to
 *     N_fitcek);
 *   - 14 "N_FITCEK": p < 2 or fewer samples than p;
 *   - 17 "G_VECNIP": a zero end derivative with unitTangents 1;
 *   - the errors of N_toocdc, N_curbsd, N_curevn, N_curder, N_gprcle, N_fitcek and U_curcmp,
 *     passed on; 15: out of memory.
 */
KW_API short N_appgck(Curve *curve, double tol, short p, short endTangents, short unitTangents,
                      short refine, KnotVector **shared, Curve *out, AllocationStack *curveStack,
                      AllocationStack *knotStack);

/**
 * @brief Approximate a surface within tol by a non-rational surface of degrees (p, q), sampled
 *        by the second-derivative bounds of its Bezier patches.
 *
 * Each patch gets c = ceil(F max(max(p, q), sqrt((Muu + Mvv)/8 + Muv/4))) intervals (F as for
 * N_appgca; e = 0.5 when p or q is 1); a count of 1000 or more becomes ceil(sqrt(A / tol))
 * when that is smaller (A the patch's net measure). Span counts are the largest over each row
 * and column of patches; the grid is interpolated and knots are removed in both directions.
 * With method 4 a surface linear in u or v (two rows or columns, degree 1 there) becomes the
 * ruled surface between fits of its two boundary curves, raised to p (q) in the linear
 * direction; no grid is sampled. The result has the input's parameter rectangle.
 * @param[in]  surface  the surface (rational or not); a valid record; not null; only read.
 * @param[in]  tol      the distance tolerance (model units), > 0.
 * @param[in]  p        the u degree of the result, 1..DMAX.
 * @param[in]  q        the v degree of the result, 1..DMAX.
 * @param[in]  method   ParameterMethod 1 to 3 applied to the grid, or 4 to fit at the sample
 *                      parameters themselves.
 * @param[out] out      the result; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPGSA", 11 "N_APPGSA", 4 "N_APPGSA": as for N_appgca (counts of patches and
 *     spans);
 *   - 3 "N_APPGSA": p or q outside 1..DMAX (tested after tol);
 *   - 13 "N_FITSPA": a method outside 1..4;
 *   - the errors of N_toosdc, N_surbsd, N_surevg, N_fitspa, N_fitsiu, N_tooscx, N_toocdc,
 *     N_curbsd, N_curevn, N_fitciu, N_cmsrls, N_toosde, N_toosra and U_surcmp, passed on;
 *     15: out of memory.
 */
KW_API short N_appgsa(Surface *surface, double tol, short p, short q, short method, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Planar offset of a curve at a signed distance d: exact for lines and arcs, otherwise
 *        approximated within tol.
 *
 * Lines and circular arcs are recognised within MTOL. A line gives the degree-1 segment moved
 * by d along normal x chord (unit), on [0, 1]. An arc gives the exact arc about the same
 * centre on the side of normal x T, where the sampled offset lies (quartic for p = 4, quintic
 * for p = 5, else rational quadratic): radius r - d when the arc runs counter-clockwise seen
 * from the tip of the normal, r + d when it runs clockwise (a radius below 0 puts the arc on
 * the far side of the centre); a normal in the arc's plane sends the arc to the sampled path.
 * Any other curve is sampled at
 * C + d (n x T) (n the unit normal, T the unit tangent) with ceil(F max(2p, sqrt(M / 8)))
 * intervals per segment, M the bound of the offset's second derivative, interpolated with
 * degree p and thinned within tol as N_appgca does. With method 4, no end derivatives and
 * p >= 3 those counts are the most a segment gets: the segments are cut into equal parts, at
 * least 8 (p + 1) in all, and sampling starts at about 8 (p + 1) intervals, one interval
 * running across several parts where the input is at least C2 at their ends; the interpolant
 * is measured against the offset at the middle of every sample step (with a bound of the
 * difference's second derivative in between, plus the jumps of the offset's second derivative
 * at the knots an interval runs across), intervals whose error passes tol / 4 get more samples
 * (an interval across parts is split at part ends first), and the knot removal keeps within
 * tol less the measured error; the derivative-bound counts are formed only when the intervals
 * of a segment pass ceil(F 2p). A segment that would need more than its count or more than
 * 4096, or a failure on the way, leaves the counts above. A 2-D input gives a 2-D result.
 * @param[in]  curve  the curve; a valid record; not null; only read.
 * @param[in]  d      the signed offset distance (model units), finite.
 * @param[in]  p      the degree of a sampled result, 1..DMAX; 4 or 5 choose the quartic or
 *                    quintic arc.
 * @param[in]  endDerivatives  1: a sampled result takes the input's end derivatives (with
 *                    methods 1 to 3 as unit vectors times the sample polyline's length).
 * @param[in]  method ParameterMethod 1 to 3, or 4 to fit at the sample parameters.
 * @param[in]  tol    the distance tolerance of a sampled result (model units), > 0; lines and
 *                    arcs do not read it.
 * @param[out] out    the result; set empty and allocated anew on stack; not null.
 * @param[in]  normal the normal of the curve's plane, any non-zero length.
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPOCS": d not a finite number (tested first); a normal with a coordinate that is
 *     not a finite number;
 *   - 14 "N_APPOCS", 11 "N_APPOCS", 12 "N_APPOCS", 3 "N_APPOCS", 4 "N_APPOCS" (sampled path
 *     only): as for N_appgca (a segment count above 4096 where the counts above are
 *     sampled: 12);
 *   - 17 "G_VECNIP": a zero normal, or a chord parallel to the normal;
 *   - the errors of N_curtyp, N_curlin, N_concir, N_toocdc, N_curbod, N_curtan, N_curder,
 *     N_fitcpa, N_fitcdu, N_fitciu, N_toocrd and U_curcmp, passed on; 15: out of memory.
 */
KW_API short N_appocs(Curve *curve, double d, short p, short endDerivatives, short method,
                      double tol, Curve *out, Point normal, AllocationStack *stack);

/* ---- displaced curves and surfaces, offset surfaces, unit normal fields ---- */

/**
 * @brief Approximate the displaced curve K + f D within tol by a non-rational curve of
 *        degree p.
 *
 * K, f and D are matched within PTOL times the shortest of their ranges: a knot vector whose
 * ends lie off the common range [smallest start, largest end] is mapped onto it in place, and
 * local copies are refined with the interior knots the others have. Each common Bezier piece
 * gets ceil(F max(2p, sqrt(M / 8))) intervals, M the largest |(K + f D)''| at 10 P + 1
 * parameters of the piece on [0, 1] (P the largest degree), F = (1/tol)^e, e = 0.5 for p = 1
 * else 0.34. The samples are interpolated and every removable knot within tol is removed; the
 * result lies on the common range. A 2-D K gives a 2-D result.
 * @param[in,out] curve     the curve K; a valid record; not null; its knots may be re-ranged.
 * @param[in,out] f         the scalar function; a valid record; not null; its knots may be
 *                          re-ranged.
 * @param[in,out] direction the direction field D (a curve read as vectors); a valid record;
 *                          not null; its knots may be re-ranged.
 * @param[in]  p      the degree of the result, 1..DMAX.
 * @param[in]  method ParameterMethod 1 to 3, or 4 to fit at the sample parameters.
 * @param[in]  tol    the distance tolerance (model units), > 0.
 * @param[out] out    the result; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPFOC": tol below 0 or not a number; a count or sum that does not fit a long
 *     (e.g. tol = 1e-300);
 *   - 11 "N_APPFOC": tol zero or infinite (also with the overflow guard off), or 1/tol refused
 *     by the guard;
 *   - 12 "N_APPFOC": a piece count above 4096 (a tolerance near the rounding of the model);
 *   - 3 "N_APPFOC": p outside 1..DMAX (tested after tol);
 *   - 4 "N_APPFOC": the refined copies have different numbers of Bezier pieces;
 *   - the errors of N_kntmik, the copies, N_toocrf, N_toocfr, N_toocdc, N_toocfd, N_curfod,
 *     N_curevn, N_cfnevn, N_fitcpa, N_fitciu, N_toocra and U_curcmp, passed on; 15: out of
 *     memory.
 */
KW_API short N_appfoc(Curve *curve, CurveFunction *f, Curve *direction, short p, short method,
                      double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Approximate the displaced surface S + f D within tol by a non-rational surface of
 *        degrees (p, q).
 *
 * As N_appfoc, per direction: the u and the v knot vectors of S, f and D
 * are matched and refined; each common patch gets ceil(F max(2 max(p, q), sqrt((Muu + Mvv)/8 +
 * Muv/4))) intervals, the bounds taken on a (2 Pu + 1) x (2 Pv + 1) grid of the patch on the
 * unit square, F = (1/tol)^e with e = 0.5 when p or q is 1, else 0.3; no area cap. The grid is
 * interpolated and knots are removed in both directions; the result has the common rectangle.
 * @param[in,out] surface   the surface S; a valid record; not null; its knots may be
 *                          re-ranged.
 * @param[in,out] f         the scalar surface function; a valid record; not null; its knots
 *                          may be re-ranged.
 * @param[in,out] direction the direction field D; a valid record; not null; its knots may be
 *                          re-ranged.
 * @param[in]  p      the u degree of the result, 1..DMAX.
 * @param[in]  q      the v degree of the result, 1..DMAX.
 * @param[in]  method ParameterMethod 1 to 3 applied to the grid, or 4 (own parameters).
 * @param[in]  tol    the distance tolerance (model units), > 0.
 * @param[out] out    the result; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPFOS", 11 "N_APPFOS": as for N_appfoc;
 *   - 3 "N_APPFOS": p or q outside 1..DMAX (tested after tol);
 *   - 4 "N_APPFOS": the refined copies have different numbers of patches in u or in v;
 *   - the errors of N_kntmik, the copies, N_toosrf, N_toosfr, N_toosdc, N_toosfd, N_surfod,
 *     N_surevg, N_sfnevg, N_fitspa, N_fitsiu, N_toosra and U_surcmp, passed on; 15: out of
 *     memory.
 */
KW_API short N_appfos(Surface *surface, SurfaceFunction *f, Surface *direction, short p,
                      short q, short method, double tol, Surface *out, AllocationStack *stack);

/**
 * @brief Offset of a surface at a signed distance d along its unit normal S_u x S_v.
 *
 * The shape is recognised within shapeTol (N_surtyp). A plane gives the bilinear patch on the
 * unit square of its corners moved by d along (Pn0 - P00) x (P0m - P00) normalised. A surface
 * of revolution with a generatrix plane normal f revolves the offset of its generatrix
 * (N_appocs with f turned so that f x C' points along S_u x S_v, C' the generatrix derivative,
 * both read at seven points along the generatrix, the most decisive one settling the sign; so
 * the offset lies at S + d N, lines and arcs exact) with quadratic
 * rational circles, u and v exchanged back when the generatrix runs along u. Any other surface is sampled at S + d N: each patch gets
 * ceil(F max(2 max(p, q), sqrt((Muu + Mvv)/8 + Muv/4))) intervals from the offset's bounds (one
 * interval when the patch is at most 5e-5 of the range wide; a count of 1000 or more becomes
 * 1000, or ceil(sqrt(A / tol)) when smaller, A the measure of the net moved along its
 * normals); a grid above 1,000,000 points is scaled down, never below the surface's degrees.
 * With methods 1 to 3 the grid is interpolated at the method's parameters and knots are
 * removed in both directions within tol; that fit is measured and kept when it is within
 * 0.8 tol of S + d N both ways at the samples and at the midpoints between them (the fit's
 * parameters of a midpoint taken halfway between those of its samples; where that pair
 * misses, the distance of S + d N to the fit and of the fit's point to S + d N, each from a
 * few Gauss-Newton steps, count instead). Else the rounds of method 4 below run with the
 * method's parameters of each round's grid (N_fitspa), the joints at the parameters of the
 * joint samples, measured the same way, the result's knots mapped onto the input's range.
 *
 * Method 4 fits at the sample parameters and is measured: the result R(u, v) lies within tol
 * of S(u, v) + d N(u, v), and so within tol of the offset both ways. It starts from these
 * counts halved three times (not below 2 max(p, q) or the count itself) and grows them
 * between rounds, twice or by the rate the last two measures show (1.25 to 4 times), at most
 * nine rounds. A u knot line where the input is at most C^c, c = max(1, p - 1) (an inner knot
 * of multiplicity at least its degree minus c; in v with q), where the offset is at most
 * C^(c - 1), is a sample line and a knot of multiplicity p (q) of the fit, each block between
 * such lines interpolated on its own averaged knots. Knots are removed within tol / 2 (halved
 * again each round past the counts above), and a round is taken when R is within 0.8 tol of
 * S + d N at the samples and at the midpoints between them; a round that would sample more
 * than 1,000,000 points, or no round within: 12. A success leaves NERR as the call found it.
 * @param[in]  surface  the surface; a valid record; not null; only read.
 * @param[in]  d        the signed offset distance (model units), finite.
 * @param[in]  p        the u degree of a sampled result (the generatrix degree when it runs
 *                      along u), 1..DMAX.
 * @param[in]  q        the v degree of a sampled result (the generatrix degree when it runs
 *                      along v), 1..DMAX.
 * @param[in]  method   ParameterMethod 1 to 3, or 4 (own parameters).
 * @param[in]  shapeTol the tolerance of the shape recognition (model units).
 * @param[in]  tol      the distance tolerance of the approximation (model units), > 0 on the
 *                      sampled and generatrix paths; a plane does not read it.
 * @param[out] out      the result; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPOSS": d not a finite number (tested first); shapeTol not a number; tol below 0
 *     or not a number
 *     (sampled path); a patch count below 1 (a net collapsed to a point);
 *   - 11 "N_APPOSS": tol zero or infinite (also with the overflow guard off), or 1/tol refused
 *     by the guard (sampled path);
 *   - 3 "N_APPOSS": p or q outside 1..DMAX (sampled path, tested after tol);
 *   - 12 "N_APPOSS": on the sampled path, the fit still farther than 0.8 tol from S + d N
 *     after the last round, or a round over the grid limit;
 *   - 17 "G_VECNIP": a plane whose corner vectors are parallel;
 *   - the errors of N_surtyp, N_appocs (the generatrix offset), N_cmsbil, N_cmsrev, U_swapuv,
 *     N_toosdc, N_surbod, N_surnor and N_surnrp (both failing), N_surngp, N_fitspa, N_fitsiu,
 *     N_toosra, U_surcmp, N_surevg and U_surcop, passed on; 15: out of memory.
 */
KW_API short N_apposs(Surface *surface, double d, short p, short q, short method,
                      double shapeTol, double tol, Surface *out, AllocationStack *stack);

/**
 * @brief Approximate the unit normal field of a surface within tol by a non-rational surface
 *        of degrees (p, q).
 *
 * Each patch gets ceil(F max(2 max(p, q), sqrt((Muu + Mvv)/8 + Muv/4))) intervals from bounds
 * of the unit normal's second derivatives (F = (1/tol)^e, e = 0.5 when p or q is 1, else 0.34);
 * the unit normals on the grid (collapse-safe where S_u x S_v vanishes) are interpolated and
 * knots are removed in both directions. A knot line where the input is at most C1 (an inner
 * knot of multiplicity at least its degree minus 1), across which the unit normal has a kink,
 * is a sample line and a knot of multiplicity p (q) of the result, each block between such
 * lines interpolated on its own averaged knots. The result is then measured against the unit
 * normal at the samples and at the midpoints between them; a deviation above tol repeats the
 * fit with twice the samples and half the removal tolerance, at most four attempts and a grid
 * of 10^6 points. Every method fits at the sample parameters, so the result evaluated at
 * (u, v) gives the normal at (u, v) (parameters from the chords between the normals would
 * give the normal of another point). The result has the input's parameter rectangle; its
 * control points are vectors. A success leaves NERR as the call found it.
 * @param[in]  surface  the surface; a valid record; not null; only read.
 * @param[in]  tol      the largest deviation of the approximating vectors, > 0.
 * @param[in]  p        the u degree of the result, 1..DMAX.
 * @param[in]  q        the v degree of the result, 1..DMAX.
 * @param[in]  method   ParameterMethod 1 to 3, or 4 (own parameters): all four fit at the
 *                      sample parameters.
 * @param[out] out      the result; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPSUN", 11 "N_APPSUN": as for N_appfoc;
 *   - 3 "N_APPSUN": p or q outside 1..DMAX (tested after tol);
 *   - 12 "N_APPSUN": the field still farther than tol from the unit normal after the last
 *     attempt (a normal that jumps across a crease of the input, or a grid over the limit);
 *   - 13 "N_FITSPA": a method outside 1..4;
 *   - the errors of N_toosdc, N_surbnd, N_surngp, N_fitspa, N_fitsiu, N_toosra, N_surevg and
 *     U_surcop, passed on; 15: out of memory.
 */
KW_API short N_appsun(Surface *surface, double tol, short p, short q, short method, Surface *out,
                      AllocationStack *stack);

/* ---- polynomial arcs and circles ---- */

/**
 * @brief Size of a polynomial arc: the highest control-point index that keeps a non-rational
 *        arc of degree p within tol percent of its radius.
 *
 * Read from a built-in table of counts by sweep angle (0, 45, ..., 360 degrees) and tolerance
 * (1e-6, 1e-5, ..., 1 percent) per degree, interpolated bilinearly (linear in the tolerance,
 * not in its logarithm) by a degree-1 table function, and rounded up (a value within 1e-9
 * above a whole count is that count). The tolerance is clamped into [1e-6, 1] first, and
 * into [1e-5, 1] for degree 2.
 * @param[in]  tol     the tolerance in percent of the radius (clamped as above).
 * @param[in]  angle   the sweep angle in degrees, in (0, 360].
 * @param[in]  p       the degree, 2, 3 or 4.
 * @param[in]  keep    1 builds an empty table on stack and leaves it in table; any other value
 *                     builds it on the routine's own stack and sets table empty again.
 * @param[out] n       receives the highest control-point index; written only on success; not
 *                     null.
 * @param[in,out] table  the table function: an empty record (U_inisfn) is built for degree p;
 *                     a non-empty one is evaluated as it is, whatever degree it was built for;
 *                     not null.
 * @param[in,out] stack  the caller's stack; used only when keep is 1 and table is empty.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPCU1": p outside 2..4; angle not above 0, above 360 or not a number; a kept
 *     table whose value is not a finite count;
 *   - 6 "N_SFNEVN": tol not a number;
 *   - the errors of N_fitsfi, passed on unchanged; 15 (allocator's name): out of memory.
 */
KW_API short N_appcu1(double tol, double angle, short p, short keep, long *n,
                      SurfaceFunction *table, AllocationStack *stack);

/**
 * @brief Non-rational polynomial arc of degree p with n + 1 control points on [0, 1], its end
 *        points and end tangents held.
 *
 * The arc runs from angle a to b about centre in the frame (X, Y); a >= b adds 360 to b, and a
 * sweep above 359.9999 degrees is a full circle (end tangent equal to the start tangent).
 * Degree 2: n = 2 gives start, the meeting point of the end tangents and end; n >= 3 a least
 * squares fit of trunc(4.4 n) + 1 uniform samples whose second and last but one control points
 * are then moved onto the end tangent lines. Degrees 3 and 4: n = p interpolates start, end
 * (and for degree 4 the arc's middle point) with the end derivatives; n > p fits 4n + 1
 * uniform samples on clamped uniform knots, end points and end derivatives held exactly.
 * @param[in]  r      the radius, above 0 and finite.
 * @param[in]  a      the start angle in degrees, finite.
 * @param[in]  b      the end angle in degrees, finite.
 * @param[in]  p      the degree, 2, 3 or 4.
 * @param[in]  n      the highest control-point index, p <= n <= 2^40.
 * @param[out] out    the arc; set empty and allocated anew on stack; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  centre the centre.
 * @param[in]  X      the in-plane axis of angle 0, non-zero (normalised here).
 * @param[in]  Y      the in-plane axis of angle 90, non-zero (normalised here).
 * @param[in]  start  the first control point, as given (not checked against the circle).
 * @param[in]  end    the last control point, as given (not checked against the circle).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPCU2": p outside 2..4, n below p or above 2^40, r not above 0 or not finite, an
 *     angle not finite, a zero axis; p = 2 and n = 2 with parallel end tangents (a half or full circle);
 *   - the errors of G_intlnl, G_prjpln, N_fitgca, N_fitgcd and N_fitcwu, passed on
 *     unchanged; 15 (allocator's name): out of memory. out may hold partial storage then.
 */
KW_API short N_appcu2(double r, double a, double b, short p, long n, Curve *out,
                      AllocationStack *stack, Point centre, Point X, Point Y, Point start,
                      Point end);

/**
 * @brief Circle or circular arc as a non-rational polynomial curve of degree p within a
 *        tolerance: sized by N_appcu1, built by N_appcu2.
 *
 * a > b adds 360 to b; the sweep b - a is then sized from the table (outside (0, 360]: error
 * 14 "N_APPCU1"). A missing end point is the circle point at its angle; for a sweep of exactly
 * 360 the end point is the start point. The table's count is only a first guess (it is read
 * between its nodes and clamped to its range): the built curve's radial deviation is measured
 * (24 samples per span, the worst of each refined) and pieces are added, about as many as a
 * deviation falling with the (p + 1)-th power of the piece length asks, until it is within
 * the tolerance (floored at 1e-9 percent); given end points off the circle keep their own
 * distance from it on top of the tolerance.
 * @param[in]  r        the radius, above 0 and finite.
 * @param[in]  a        the start angle in degrees.
 * @param[in]  b        the end angle in degrees, other than a.
 * @param[in]  start    the exact first point of the result; null for the circle point at a.
 * @param[in]  end      the exact last point of the result; null for the circle point at b.
 * @param[in]  p        the polynomial degree, 2, 3 or 4.
 * @param[in]  tol      the tolerance: a distance when tolKind is 1, else percent of r.
 * @param[in]  tolKind  1 tol is a distance (model units); any other value: percent.
 * @param[out] out      the curve on [0, 1]; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack; out's arrays are allocated on it.
 * @param[in]  centre   the centre.
 * @param[in]  X        the in-plane axis of angle 0, non-zero (normalised here).
 * @param[in]  Y        the in-plane axis of angle 90, non-zero (normalised here).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPCIR": p outside 2..4, r not above 0 or not finite, a equal to b, a zero axis;
 *   - 12 "N_APPCIR": the tolerance still unmet after 40 rounds of added pieces or at 2^20
 *     control points;
 *   - the errors of N_appcu1 (14 "N_APPCU1" for a sweep outside (0, 360]), N_appcu2, N_curevn
 *     and U_curcop, passed on unchanged; 15 (allocator's name): out of memory.
 */
KW_API short N_appcir(double r, double a, double b, Point *start, Point *end, short p,
                      double tol, short tolKind, Curve *out, AllocationStack *stack,
                      Point centre, Point X, Point Y);

/* ---- circular arcs within a distance tolerance ---- */

/**
 * @brief Circle or circular arc as a non-rational B-spline of degree p within a tolerance,
 *        with k derivatives continuous at every joint.
 *
 * The angles are normalised: whole turns are added to b until b > a, removed while the sweep
 * is at least 360.1, and a sweep still above 360 becomes 360 (a = b is a full circle). The arc
 * is cut into i = 1, 2, ... equal pieces; each piece interpolates ns + 1 circle points with the
 * derivatives of orders 1..k of the exact rational arc at both ends (chord-length parameters,
 * N_fitgch), and is kept when its error (L_chkerr) is within 0.9 t. The pieces share their end
 * points and end derivatives (a full circle closes on its start point and start derivatives);
 * the joined curve, each piece one unit of its knots, is mapped onto [0, 1] and loses every
 * knot N_toocra can remove within 0.1 t.
 * @param[in]  r        the radius, finite (not checked further; the exact arcs and the fits
 *                      refuse what they cannot build).
 * @param[in]  a        the start angle in degrees, finite.
 * @param[in]  b        the end angle in degrees, finite.
 * @param[in]  p        the degree of the result, 2 <= p <= ns + 2k.
 * @param[in]  k        the number of matched derivatives, 0 <= k < p (at most 5, the limit of
 *                      N_curder).
 * @param[in]  ns       the highest sample index of a piece, 1 <= ns <= 2^40.
 * @param[in]  tol      the tolerance: percent of r when tolKind is 2, else a distance.
 * @param[in]  tolKind  2 tol in percent of r (t = 0.01 r tol); any other value: t = tol.
 * @param[out] out      the curve on [0, 1]; set empty and allocated anew on stack; not null.
 * @param[in,out] stack the caller's stack; out's arrays are allocated on it.
 * @param[in]  centre   the centre.
 * @param[in]  X        the in-plane axis of angle 0, non-zero (normalised here).
 * @param[in]  Y        the in-plane axis of angle 90, non-zero, perpendicular to X (normalised
 *                      here).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPCRA": an angle or r not finite; p < 2, p > ns + 2k, k < 0, k >= p, ns < 1 or
 *     ns > 2^40; a tolerance t not above 0 or not a number;
 *   - 12 "N_APPCRA": no piece count up to 10,000 meets the tolerance;
 *   - 11 "N_APPCRA": a Newton step of the error measure refused by the overflow guard, or a
 *     deviation that is not a number;
 *   - 17 "G_VECNIP": a zero axis;
 *   - the errors of N_conci4, N_curder, N_fitgch, N_curevn and N_toocra, passed on
 *     unchanged; 15 (allocator's name): out of memory. The knot removal answers a refused
 *     scratch block of its basis-maximum search with neutral bounds, so a success may leave
 *     error 15 in NERR.
 */
KW_API short N_appcra(double r, double a, double b, short p, long k, long ns, double tol,
                      short tolKind, Curve *out, AllocationStack *stack, Point centre, Point X,
                      Point Y);

/**
 * @brief Radial deviation of a curve from a circular arc: the largest sample, refined by Newton
 *        steps (the error measure of N_appcra).
 *
 * Samples the curve at N - 1 inner parameters spaced evenly over its knot range, N = max(100,
 * trunc(100 L)) (at most 2e9), L = (b - a) pi r / 180 the arc length, and takes the parameter
 * of the largest | r - |C(u) - centre| | (the first of equal ones; U[0] when every sample
 * lies on the circle). From there Newton steps on (C(u) - centre) . C'(u) = 0, clamped to the
 * knot range, run until the cosine between C'(u) and C(u) - centre is at most cmax; err is
 * then the deviation at the last point, which is a local extremum near the largest sample,
 * not always the largest one. A point at the centre with a non-zero derivative ends the steps
 * with err = |r|. After 50 steps err is the larger of the largest sample and the deviation at
 * the last point.
 * @param[in]  c       the curve; a valid non-empty record; not null.
 * @param[in]  r       the radius.
 * @param[in]  a       the arc's start angle in degrees (only b - a is read).
 * @param[in]  b       the arc's end angle in degrees.
 * @param[in]  cmax    the cosine at which the refinement stops.
 * @param[out] err     receives the deviation; written only on success; not null.
 * @param[in]  centre  the circle's centre.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_APPCRA": the cosine or the Newton step refused by the overflow guard (a zero
 *     derivative, or a zero second-order term); a deviation that is not a number;
 *   - the errors of N_curevn and N_curder, passed on unchanged.
 */
KW_API short L_chkerr(Curve *c, double r, double a, double b, double cmax, double *err,
                      Point centre);

/* ---- polynomial surfaces of revolution ---- */

/**
 * @brief Non-rational surface of revolution of a non-rational profile, the circular direction
 *        within a distance tolerance.
 *
 * Each profile control point P_i has its foot F_i on the axis, radial vector V_i = P_i - F_i
 * and radius R_i. The circle of the first point of largest radius above MTOL (the reference)
 * is approximated by N_appcra(R_j, 0, angle, p, k, max(2, p - 1), tol, 1, ...) in the frame
 * (F_j; V_j, axisDir x V_j); column i holds that arc mapped onto P_i's circle by the
 * similarity taking (F_j; V_j, W_j, a) to (F_i; V_i, W_i, a) (unit radial, tangential and
 * axial directions, W = a x V) scaled by R_i / R_j, so that it starts at P_i whatever side of
 * the axis P_i lies on. Row 0 holds the profile points, and so does the last row when angle is
 * exactly 360; a control point within MTOL of the axis fills its column. The reference circle
 * keeps within tol, the others within tol R_i / R_j. u runs around the axis (right-handed about
 * axisDir) with the arc's degree and knots, v along the profile with its own.
 * @param[in,out] profile  the profile; a valid non-rational curve; not null. A 2-D profile is
 *                     made 3-D in place (z = 0).
 * @param[in]  angle   the angle of revolution in degrees, in (0, 360].
 * @param[in]  p       the degree of the circular direction (as for N_appcra).
 * @param[in]  k       the matched derivatives of the circular direction (as for N_appcra).
 * @param[in]  tol     the distance tolerance of the reference circle.
 * @param[out] out     the surface: an empty record (U_inisur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  axisPoint  a point of the axis.
 * @param[in]  axisDir    the axis direction, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1, 3 "N_APPREV": an invalid profile record;
 *   - 14 "N_APPREV": a rational profile; angle not above 0, above 360 or not a number; every
 *     control point within MTOL of the axis;
 *   - 9 "N_APPREV": a pre-allocated out too small;
 *   - 17 "G_VECNIP": a zero axis direction;
 *   - the errors of G_prjpab and N_appcra (14 "N_APPCRA" for k < 0, k >= p or
 *     p > max(2, p - 1) + 2k, as with p = 3 and k = 0), passed on unchanged; 15 (allocator's
 *     name): out of memory.
 */
KW_API short N_apprev(Curve *profile, double angle, short p, long k, double tol, Surface *out,
                      AllocationStack *stack, Point axisPoint, Point axisDir);

/**
 * @brief Non-rational sphere zone within a distance tolerance: a meridian arc by N_appcra,
 *        revolved by N_apprev.
 *
 * The meridian of radius r about centre runs from the polar angle a to b, measured from +Z
 * towards +Y, with degree pMer, kMer matched derivatives and max(2, pRev - 1) samples per
 * piece (the count follows pRev), within f tol, f = (b - a) / ((b - a) + angle); it is then
 * revolved about the Z axis through centre by angle degrees within (1 - f) tol. Poles on the
 * axis are repeated in every row.
 * @param[in]  r       the radius.
 * @param[in]  a       the first polar angle in degrees, 0 <= a < b.
 * @param[in]  b       the second polar angle in degrees, b <= 180.
 * @param[in]  angle   the angle of revolution in degrees, in (0, 360] (checked by N_apprev).
 * @param[in]  pRev    the degree of the circular direction.
 * @param[in]  pMer    the degree of the meridian, at most max(2, pRev - 1) + 2 kMer.
 * @param[in]  kRev    the matched derivatives of the circular direction.
 * @param[in]  kMer    the matched derivatives of the meridian.
 * @param[in]  tol     the distance tolerance of the whole surface.
 * @param[out] out     the surface: an empty record (U_inisur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  centre  the centre.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_APPSPH": a not below b, a below 0, b above 180, or an angle not a number;
 *   - the errors of N_appcra (14 "N_APPCRA" also for an angle below a - b, whose tolerance
 *     share is negative) and of N_apprev (14 "N_APPREV" for angle outside (0, 360]; 9
 *     "N_APPREV"), passed on unchanged; 15 (allocator's name): out of memory.
 */
KW_API short N_appsph(double r, double a, double b, double angle, short pRev, short pMer,
                      long kRev, long kMer, double tol, Surface *out, AllocationStack *stack,
                      Point centre);

/**
 * @brief Non-rational torus patch within a distance tolerance: a tube arc by N_appcra,
 *        revolved by N_apprev.
 *
 * The tube circle of radius r about tubeCentre lies in the plane through the axis; its angles
 * run from the outward radial direction V = tubeCentre - F (F the foot on the axis) towards
 * axisDir. It is approximated from a to b with degree pTube, kTube matched derivatives and
 * max(2, pRev - 1) samples per piece within tol / 2, then revolved by angle degrees within
 * tol / 2. A tube larger than its distance from the axis (a spindle torus) is allowed.
 * @param[in]  r       the tube radius.
 * @param[in]  a       the first tube angle in degrees, 0 <= a < b.
 * @param[in]  b       the second tube angle in degrees, b <= 360.
 * @param[in]  angle   the angle of revolution in degrees, in (0, 360].
 * @param[in]  pRev    the degree of the circular direction.
 * @param[in]  pTube   the degree of the tube arc, at most max(2, pRev - 1) + 2 kTube.
 * @param[in]  kRev    the matched derivatives of the circular direction.
 * @param[in]  kTube   the matched derivatives of the tube arc.
 * @param[in]  tol     the distance tolerance of the whole surface.
 * @param[out] out     the surface: an empty record (U_inisur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  axisPoint   a point of the axis.
 * @param[in]  axisDir     the axis direction, non-zero.
 * @param[in]  tubeCentre  the centre of the tube circle, off the axis.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_APPTOR": a not below b, a below 0, b above 360, angle not above 0 or above 360
 *     (also an angle not a number);
 *   - 14 "N_APPTOR": tubeCentre within MTOL of the axis;
 *   - the errors of G_prjpab (11 "G_PRJPAB" for a zero axis direction), N_appcra and
 *     N_apprev (9 "N_APPREV"), passed on unchanged; 15 (allocator's name): out of memory.
 */
KW_API short N_apptor(double r, double a, double b, double angle, short pRev, short pTube,
                      long kRev, long kTube, double tol, Surface *out, AllocationStack *stack,
                      Point axisPoint, Point axisDir, Point tubeCentre);

/**
 * @brief Non-rational cylinder or cone patch between two parallel circular arcs, within a
 *        distance tolerance.
 *
 * The base arc of radius r0 lies in the frame (base, X, Y), the top arc of radius r1 about
 * base + h N, N = X x Y normalised, both from a to b degrees (normalised as in N_appcra). The
 * larger arc (the top one for equal radii) is approximated by N_appcra(..., p, k,
 * max(2, p - 1), tol, 1, ...); the other column is its copy scaled about its own centre by
 * the ratio of the radii, or its centre in every row (an apex) for a radius below MTOL. u
 * runs along the arcs, v from the base (column 0) to the top (column 1), degree 1, knots
 * 0, 0, 1, 1.
 * @param[in]  a       the start angle in degrees.
 * @param[in]  b       the end angle in degrees.
 * @param[in]  r0      the base radius.
 * @param[in]  r1      the top radius; r0 or r1 above MTOL.
 * @param[in]  h       the height of the top circle along N.
 * @param[in]  p       the degree of the circular direction (as for N_appcra).
 * @param[in]  k       the matched derivatives (as for N_appcra).
 * @param[in]  tol     the distance tolerance of the larger arc.
 * @param[out] out     the surface: an empty record (U_inisur) or one large enough.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  base    the centre of the base circle.
 * @param[in]  X       the in-plane axis of angle 0, non-zero.
 * @param[in]  Y       the in-plane axis of angle 90, non-zero, not parallel to X.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPCCP": r0 and r1 both at or below MTOL (or not numbers); r0, r1 or h not a
 *     finite number;
 *   - 9 "N_APPCCP": a pre-allocated out too small;
 *   - 17 "G_VECNIP": X x Y of zero length;
 *   - the errors of N_appcra, passed on unchanged; 15 (allocator's name): out of memory.
 */
KW_API short N_appccp(double a, double b, double r0, double r1, double h, short p, long k,
                      double tol, Surface *out, AllocationStack *stack, Point base, Point X,
                      Point Y);

/* ==== Surface region re-approximation from four curves ==== */
/* N_appsbs keeps its context for L_fun1 and L_fun2 in module state: the three
 * routines must not run in two threads at once nor be re-entered. */

/**
 * @brief Rebuild a four-sided surface region, bounded by four curves on it, over the unit square.
 *
 * Each boundary is given as a model curve and as its domain curve (x, y the surface's u, v;
 * z not read). Working copies of the eight curves are re-ranged to [0, 1] and read as
 * non-rational; a degree-1 pair has its first curve raised to degree 2. Each boundary gets a
 * degree-2 function from its model parameter to its domain parameter: the model curve is
 * sampled at i / N (N = 8, 17 or 28 by the pair's larger control-point index, at least the
 * degree + 4), each inner sample bracketed by steps of 0.02 and matched by M_minfun on L_fun1
 * (tolerance 6e-8, target MTOL), and N_fitgfu interpolates; a boundary whose sample polygon is
 * at most MTOL long (a point) copies the other's function. Inner samples are the surface at
 * the Coons blend of the domain curves (L_fun2). A least-squares fit inside the boundary
 * curves (N_fitsab mode 1) is resampled at the Greville abscissae of the pairs' common knots
 * and their midpoints, inner nodes moved onto the surface by N_gprsin, and fitted again
 * (N_fitsab mode 2) into out. With the maps, the surface parameters of the resampled nodes
 * (boundary ones inverted onto their domain curves by N_gprpin) are interpolated with
 * degrees 2 and 2 by N_fitsfi (a grid above index 70 in a direction keeps every second node).
 * Domain points are clamped to the surface's parameter rectangle.
 * @param[in]  uCurves  the model curves B_u0 (boundary t = 0) and B_u1 (t = 1), running in s;
 *                      valid non-empty records; not null; not changed.
 * @param[in]  vCurves  the model curves B_v0 (s = 0) and B_v1 (s = 1), running in t; likewise.
 * @param[in]  uDomain  the domain curves D_u0, D_u1 of the u pair; likewise.
 * @param[in]  vDomain  the domain curves D_v0, D_v1 of the v pair; likewise.
 * @param[in]  surface  the surface S; a valid non-empty record with a knot range of positive
 *                      length in u and v; not null.
 * @param[out] out      the new surface over [0, 1] x [0, 1] (OutputObjectProtocol); not null.
 * @param[out] uMap     null, or with vMap the degree-(2, 2) function on the unit square giving
 *                      the u of S; empty or large enough.
 * @param[out] vMap     null with uMap, else the function giving the v of S, so that
 *                      S(uMap(s, t), vMap(s, t)) is close to out(s, t).
 * @param[in,out] stack  the caller's stack; out's and the maps' arrays are allocated on it;
 *                       not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_APPSBS": one of uMap, vMap null and the other not; a null or empty argument, a
 *     curve with a knot range of no length, or a surface with one (nothing built);
 *   - 11 "N_APPSBS": a boundary sample with no bracket in its walks;
 *   - the error of an evaluation that failed inside the search (for example 3 "N_SUREVN" for
 *     a surface degree above 28), never taken as a match;
 *   - the errors of N_curevn, N_surevn, N_cfnevn, N_toocde, N_toocco, N_fitgfu, U_cfncop,
 *     N_fitsab, N_gprsin, N_gprpin and N_fitsfi, passed on unchanged;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appsbs(Curve **uCurves, Curve **vCurves, Curve **uDomain, Curve **vDomain,
                      Surface *surface, Surface *out, SurfaceFunction *uMap, SurfaceFunction *vMap,
                      AllocationStack *stack);

/**
 * @brief Distance from the point being matched to the surface at a domain curve's point.
 *
 * The function N_appsbs hands to M_minfun: (u, v) = x, y of the domain curve being searched
 * at t (right-hand side), clamped to the surface's parameter rectangle, then |S(u, v) - P|
 * with P the model point being matched. Reads the state of the current N_appsbs call;
 * allocates nothing.
 * @param[in]  t  the domain curve's parameter, within its knot range.
 * @return the distance; -1 when an evaluation fails (N_appsbs records that failure and ends
 *         with its error), or, with 14 "N_APPSBS" set, when no N_appsbs call has set the state.
 */
KW_API double L_fun1(double t);

/**
 * @brief Coons blend of the four domain curves at (s, t), as a domain point of the surface.
 *
 * a0 = f_u0(s), a1 = f_u1(s), b0 = f_v0(t), b1 = f_v1(t); with x = (a0 + a1) / 2,
 * y = (b0 + b1) / 2 and the domain corners c00, c01, c10, c11 of the current N_appsbs call,
 * each coordinate is (1 - x) D_v0(b0) + x D_v1(b1) + (1 - y) D_u0(a0) + y D_u1(a1)
 * - (1 - x)(1 - y) c00 - x (1 - y) c10 - (1 - x) y c01 - x y c11, clamped to the surface's
 * parameter rectangle. A function value outside its domain curve's knot range is read at the
 * nearest end. Allocates nothing.
 * @param[in]  uDomain     the domain curves D_u0, D_u1; not null.
 * @param[in]  vDomain     the domain curves D_v0, D_v1; not null.
 * @param[in]  uFunctions  the reparametrisations f_u0, f_u1 (model to domain parameter); not
 *                         null.
 * @param[in]  vFunctions  the reparametrisations f_v0, f_v1; not null.
 * @param[in]  s           the first parameter, within the u functions' range.
 * @param[in]  t           the second parameter, within the v functions' range.
 * @param[out] out         receives (u, v, 0); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_cfnevn and N_curevn, passed on unchanged.
 */
KW_API short L_fun2(Curve **uDomain, Curve **vDomain, CurveFunction **uFunctions,
                    CurveFunction **vFunctions, double s, double t, Point *out);

KW_END_DECLS

#endif /* KNOTWORK_CONSTRUCT_H */
