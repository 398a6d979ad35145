/* knotwork tools routines. */
#ifndef KNOTWORK_TOOLS_H
#define KNOTWORK_TOOLS_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Knot insertion, subdivision and removal of one knot ==== */
/* (section: knot insertion and subdivision) */
/* None of these routines changes the shape of its input. Two-stack tools
 * (in_stack, out_stack): when out is the input record the result replaces
 * its parts on in_stack (the old ones are released from it after success,
 * and a failure leaves the input as it was); otherwise out is prepared on
 * out_stack (error 9 when a pre-allocated out is too small). All return 0,
 * or 1 with NERR set. */

/* out = the curve refined by the ascending knots X (strictly inside the
 * range, error 6; an empty list gives error 14). */
KW_API short N_toocrf(Curve *in, KnotVector *X, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/* out = the curve with u (strictly inside) inserted r times; error 6 when
 * the multiplicity would pass the degree or r < 0. */
KW_API short N_toocki(Curve *in, double u, long r, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/* Q[0..n+r+1] = the control points of the curve refined by X[0..r]; no
 * knots returned, nothing written on failure (error 14 for a bad list). */
KW_API short N_toocrp(Curve *in, double *X, long r, ControlPoint *Q);
/* out = the curve with one knot inserted so that a new control point lies
 * at the foot of P on the nearest leg of the control polygon (error 14
 * when no leg holds the foot). */
KW_API short N_toocik(Curve *in, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack, Point P);

/* left and right = the two halves of the curve at u (strictly inside), on
 * the stack; they must be records other than the input. */
KW_API short N_toocsp(Curve *in, double u, Curve *left, Curve *right, AllocationStack *stack);
/* out = the segment [a, b] of the curve (a < b, else error 14). */
KW_API short N_toocsg(Curve *in, double a, double b, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/* *out = the Bezier pieces of the curve, one per non-empty span, on the
 * stack; *last = their highest index. */
KW_API short N_toocdc(Curve *in, Curve ***out, long *last, AllocationStack *stack);
/* *out = the pieces between the interior knots of multiplicity p or more,
 * on the stack; *last = their highest index. */
KW_API short N_tooccp(Curve *in, Curve ***out, long *last, AllocationStack *stack);
/* out = the piece of a closed curve from the point at a to the point at b
 * that runs through its start and end point (a < b: backwards through the
 * start; a > b: forwards through the end), on [0, 1]; *seam = the
 * parameter of the start point on it; the seam knot is removed within tol.
 * out may be in (new arrays on out_stack, the old ones released from
 * in_stack). Error 14 when a and b are within PTOL or either is an end. */
KW_API short N_tooccc(Curve *in, double a, double b, double tol, Curve *out, double *seam,
                      AllocationStack *in_stack, AllocationStack *out_stack);

/* out = the surface with u inserted r times in direction dir (1 u, 2 v;
 * else error 13); error 6 for u not strictly inside, a multiplicity that
 * would pass the degree, or r < 0. */
KW_API short N_tooski(Surface *in, double u, long r, short dir, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* out = the surface refined in direction dir by the ascending knots X. */
KW_API short N_toosrf(Surface *in, KnotVector *X, short dir, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* out = the surface with one knot inserted so that a new row (u leg) or
 * column (v leg) passes through the foot of P on the nearest leg of the
 * net (error 14 when no leg holds the foot). */
KW_API short N_toosik(Surface *in, Surface *out, AllocationStack *in_stack,
                      AllocationStack *out_stack, Point P);

/* first and second = the two parts of the surface split at u in direction
 * dir, on the stack; they must be records other than the input. */
KW_API short N_toossp(Surface *in, double u, short dir, Surface *first, Surface *second,
                      AllocationStack *stack);
/* out = the sub-patch over [ua, ub] x [va, vb] (error 14 unless ua < ub and
 * va < vb). */
KW_API short N_toossg(Surface *in, double ua, double ub, double va, double vb, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* *out[i][j] = the Bezier patch of the i-th non-empty u span and the j-th
 * non-empty v span, on the stack; *last_u, *last_v = the highest indices. */
KW_API short N_toosdc(Surface *in, Surface ****out, long *last_u, long *last_v,
                      AllocationStack *stack);
/* out = the iso-parameter curve: dir 1 the curve along u at v = t, dir 2
 * the curve along v at u = t. */
KW_API short N_tooscx(Surface *in, double t, short dir, Curve *out, AllocationStack *stack);
/* The four boundary curves, in the order u-start (row 0), u-end (last row),
 * v-start (column 0), v-end (last column). */
KW_API short N_toosbc(Surface *in, Curve *ustart, Curve *uend, Curve *vstart, Curve *vend,
                      AllocationStack *stack);

/* *bound = the distance the curve moves when one copy of the knot U[r]
 * (r its last copy, s its multiplicity, 1 <= s <= p) is removed; nothing
 * changes (error 14 for s, error 7 for r). */
KW_API short N_toocrb(Curve *curve, long r, long s, double *bound);
/* out = the curve with u removed up to num times, each copy only while the
 * error test against tol and the weight test pass; *removed = the copies
 * removed. out may be in (its arrays are reused; stack unused). Error 4
 * "N_TOOCRM", nothing written, when u's multiplicity exceeds the degree. */
KW_API short N_toocrm(Curve *in, double u, long num, double tol, long *removed, Curve *out,
                      AllocationStack *stack);
/* out = the surface with u removed exactly num times in direction dir, no
 * error test (error 4 when num exceeds the multiplicity). out may be in. */
KW_API short N_toosrp(Surface *in, double u, long num, short dir, Surface *out,
                      AllocationStack *stack);

/* ==== Degree change, compatible sets, coincidence, scalar-function tools ==== */
/* (section: degree change and compatibility) */
/* Two-stack tools as above: out may be the input record (new parts on
 * in_stack, the old ones released after success; a failure leaves the
 * input as it was) or another record prepared on out_stack. t, the number
 * of degrees added, is a long. */

/* out = the curve raised from degree p to p + t (t >= 0; error 3 when
 * p + t > DMAX, error 4 for a knot vector unfit for p); every distinct
 * knot gains t in multiplicity. */
KW_API short N_toocde(Curve *in, long t, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/* out = the surface raised by t in direction 1 (u) or 2 (v; else error 13). */
KW_API short N_toosde(Surface *in, long t, short direction, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* out = the curve function raised by t (t = 0 runs the same pass). */
KW_API short N_toocfe(CurveFunction *in, long t, CurveFunction *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/* out = the surface function raised by t in direction dir (1 u, 2 v). */
KW_API short N_toosfe(SurfaceFunction *in, long t, short dir, SurfaceFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);

/* out = the curve function with u (strictly inside) inserted r times;
 * error 6 when the multiplicity would pass the degree or r < 0. */
KW_API short N_toocfi(CurveFunction *in, double u, long r, CurveFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* out = the curve function refined by the ascending knots X (an empty list
 * gives error 14, a knot not strictly inside error 6). */
KW_API short N_toocfr(CurveFunction *in, KnotVector *X, CurveFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* *out = the Bezier pieces of the curve function, one per non-empty span,
 * on the stack; *last = their highest index. */
KW_API short N_toocfd(CurveFunction *in, CurveFunction ***out, long *last,
                      AllocationStack *stack);
/* out = the surface function with u inserted r times in direction dir. */
KW_API short N_toosfi(SurfaceFunction *in, double u, long r, short dir, SurfaceFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* out = the surface function refined in direction dir by the knots X. */
KW_API short N_toosfr(SurfaceFunction *in, KnotVector *X, short dir, SurfaceFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/* out = the surface function with u removed exactly num times in
 * direction dir, no test (error 4 when num exceeds the multiplicity); out
 * may be in (its arrays shrink in place). */
KW_API short N_toosfm(SurfaceFunction *in, double u, long num, short dir, SurfaceFunction *out,
                      AllocationStack *stack);
/* *patches[i][j] = the Bezier patch of the i-th non-empty u span and the
 * j-th non-empty v span, on the stack; *lastU, *lastV = highest indices. */
KW_API short N_toosfd(SurfaceFunction *in, SurfaceFunction ****patches, long *lastU, long *lastV,
                      AllocationStack *stack);

/* Lowers the degree of the curve by one when the deviation stays within
 * tol: *reduced = 1 and out the reduced curve, or *reduced = 0 (status 0)
 * with an in-place input unchanged and a separate out as it was passed;
 * *maxError = the largest accumulated span bound met (not written for
 * degree 1 or less). */
KW_API short N_toocdr(Curve *in, double tol, short *reduced, Curve *out, double *maxError,
                      AllocationStack *inputStack, AllocationStack *outputStack);
/* out = the curve reduced by one degree at a time while the accumulated
 * deviation stays below tol (a separate out receives a copy first). A
 * failure (status 1) part-way leaves the working curve (in when in place,
 * else out) holding the last completed reduction: a valid curve within
 * tol of the input, not necessarily the input as it was. */
KW_API short N_toocda(Curve *in, double tol, Curve *out, AllocationStack *inputStack,
                      AllocationStack *outputStack);
/* The surface twin of N_toocdr in direction 1 (u) or 2 (v; else error 13);
 * the bounds are kept per span and per line of the net. */
KW_API short N_toosdr(Surface *in, double tol, short direction, short *reduced, Surface *out,
                      double *maxError, AllocationStack *inputStack,
                      AllocationStack *outputStack);
/* out = the surface reduced in u and v in turn while the accumulated
 * deviation stays within tol. A failure (status 1) part-way leaves the
 * working surface (in when in place, else out) holding the last completed
 * reduction: a valid surface within tol of the input, not necessarily the
 * input as it was. */
KW_API short N_toosda(Surface *in, double tol, Surface *out, AllocationStack *inputStack,
                      AllocationStack *outputStack);

/* Makes the curves 0..n compatible in place (one kind, range, degree and
 * knot vector; the stack owns all their arrays): ranges that differ by
 * more than 1e-12 are mapped onto [0, 1], lower degrees raised, knots
 * merged exactly (tol <= 1e-8, values within 1e-8 snapped) or averaged
 * within tol, and every curve refined. A failing step returns 1 at once. */
KW_API short N_toocco1(Curve **curves, long n, double tol, AllocationStack *stack);
/* N_toocco1 with tol = 1e-8. */
KW_API short N_toocco(Curve **curves, long n, AllocationStack *stack);
/* Compatible curves with a knot tolerance: ends within tol are common, a
 * last interior knot within tol of the common end is removed first (error
 * 14 when a curve has none), knots within tol are averaged. */
KW_API short N_toocct(Curve **curves, long n, double tol, AllocationStack *stack);
/* Makes the curve compatible with the u (direction 1) or v (any other
 * value) direction of the surface on [a, b]; both change in place. */
KW_API short N_toocsc(Curve *curve, Surface *surface, short direction, double a, double b,
                      AllocationStack *stack);
/* Makes the surfaces 0..n compatible in place: one rational kind, a
 * direction whose ranges differ at all mapped onto [0, 1], the largest
 * degrees, exactly merged knot vectors. */
KW_API short N_toosco(Surface **surfaces, long n, AllocationStack *stack);

/* 1 when the two curves, made compatible in place, have all corresponding
 * control points closer than tol, else 0 (also when a step fails, with
 * NERR set by it). The pointer pair stays on the stack. */
KW_API long U_arecuc(Curve *a, Curve *b, double tol, AllocationStack *stack);
/* The same for two surfaces; a missing z counts as 0. */
KW_API long U_aresuc(Surface *a, Surface *b, double tol, AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_TOOLS_H */
