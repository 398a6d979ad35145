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
 * (a, b) follows the circle rule; the start angle is reduced onto the
 * major axis, the circle of radius A is built from it over that sweep and
 * pressed onto the major axis by B/A. A full sweep closes exactly.
 * @param[in]  A      semi-axis along X, non-zero.
 * @param[in]  B      semi-axis along Y.
 * @param[in]  a      start eccentric angle in degrees, finite.
 * @param[in]  b      end eccentric angle in degrees, finite.
 * @param[in]  type   CircleType: 2, 4 or 5.
 * @param[out] out    the arc; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  Q      centre.
 * @param[in]  X      major axis direction, non-zero.
 * @param[in]  Y      minor axis direction, non-zero.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_CONELL": an angle not finite; A = 0; a point that cannot be
 *     projected onto the major axis;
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
 * its own. An angle above 360 is taken as 360.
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
 * point before it, angles measured in the xy plane about the centre.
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
 * ties); knots 0, 0, 1, 1, non-rational.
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
 * [0, 1] for angle 0..2 pi turns) with the spiral's end derivatives. With
 * no count given it starts with 8 spans per turn and doubles the count
 * until the largest radial error at the span middles is below *tol, up to
 * CCPLIM - 6 spans (reaching that limit is no error).
 * @param[in]  h        the height, at least MTOL.
 * @param[in]  r0       the start radius, at least -MTOL (below MTOL taken as 0).
 * @param[in]  r1       the end radius, at least -MTOL (below MTOL taken as 0).
 * @param[in]  turns    the number of turns, at least MTOL.
 * @param[in]  sense    1 counter-clockwise seen from +z, any other value clockwise.
 * @param[in,out] nPoints  in: the number of interpolated points (spans + 1),
 *                      accepted whatever its error, or 1 or less to choose;
 *                      out: the count used; not null.
 * @param[in,out] tol   in: the radial tolerance, raised to 10 MTOL and
 *                      written back; out: the largest radial error; not null.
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
 *   - 14 "N_APPPCP": tol below 0 or not a number;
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
 * @param[in]  curve      the reference curve; only its degree and knots are read; at least
 *                        one non-empty span; not null.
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
 *   - 14 "N_APPNCP": tol below 0 or not a number; a reference curve with no non-empty span;
 *   - the evaluator's error, or N_fitcpa's (mode 3), passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_appncp(Curve *curve, CurveEvaluator evaluator, short degree, short mode, double tol,
                      double eps, Point **points, long *n, double **parameters, double **fitting,
                      AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_CONSTRUCT_H */
