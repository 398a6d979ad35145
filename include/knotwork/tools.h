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
 * removed. out may be in (its arrays are reused; stack unused). */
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
 * deviation stays below tol (a separate out receives a copy first). */
KW_API short N_toocda(Curve *in, double tol, Curve *out, AllocationStack *inputStack,
                      AllocationStack *outputStack);
/* The surface twin of N_toocdr in direction 1 (u) or 2 (v; else error 13);
 * the bounds are kept per span and per line of the net. */
KW_API short N_toosdr(Surface *in, double tol, short direction, short *reduced, Surface *out,
                      double *maxError, AllocationStack *inputStack,
                      AllocationStack *outputStack);
/* out = the surface reduced in u and v in turn while the accumulated
 * deviation stays within tol. */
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

/* ==== (section: arranging patches into a grid) ==== */

/** How the parameters of an input patch map onto those of its turned copy:
 *  the copy evaluated at u' = row[0][0] u + row[0][1] v + row[0][2],
 *  v' = row[1][0] u + row[1][1] v + row[1][2] gives the input's point at
 *  (u, v). The caller provides both rows of three doubles. */
typedef struct PatchParameterMap {
    double *row[2]; /**< rows (a, b, c) of u' and (a', b', c') of v', three doubles each */
} PatchParameterMap;

/**
 * @brief Arrange patches that tile a four-sided region into a rectangular grid.
 *
 * Corners within MTOL of each other are one corner; patches sharing both
 * corners of a side are neighbours. Walks across the sides of the start
 * patch give the grid's shape (columns across its u-end side, rows across
 * its v-end side; a ring closed across its v sides puts the start in row 0),
 * then a copy of every patch is placed in its cell and, unless start < 0,
 * exchanged and reversed so that every copy runs like the start patch:
 * corner 0 of a copy lies on corner 1 of its left neighbour and on corner 3
 * of the copy below. The input patches are not changed.
 * @param[in]  patches    N + 1 valid surfaces; not null.
 * @param[in]  N          the last patch index, N >= 0.
 * @param[out] grid       receives the (rows + 1) x (columns + 1) grid of
 *                        pointers to the copies, on stack; not null.
 * @param[out] rows       receives R, the highest row index; not null.
 * @param[out] columns    receives K, the highest column index; not null.
 * @param[out] indices    receives the grid of input indices, on stack; not null.
 * @param[out] row_of     N + 1 longs: each patch's row (-10 while not placed); not null.
 * @param[out] column_of  N + 1 longs: each patch's column (-10 while not placed); not null.
 * @param[in]  start      index of the start patch, at most N; a negative value
 *                        takes patch 0 and leaves the copies unturned and the
 *                        maps unwritten.
 * @param[out] maps       null, or N + 1 pointers to caller-provided maps, each
 *                        filled when the copies are turned (the start's is the
 *                        identity); a null entry is skipped.
 * @param[in,out] stack   receives the grids, the copies and their arrays.
 * @return 0 on success; 1 on failure with NERR set (after the shape is known,
 *         the outputs written so far stay):
 *   - 14 "N_TOOSNT": start > N, N < 0, or a null required argument;
 *   - 7 "N_TOOSNT": the patches do not form a rectangle (a walk enters a
 *     patch that does not border the previous one, a walk circles for more
 *     than N + 1 steps, the cell count differs from N + 1, a cell left empty
 *     or a patch not placed);
 *   - a corner that cannot be evaluated: as N_surevn sets it;
 *   - 15 or as the callee sets it: an allocation, copy, exchange or reversal fails.
 */
KW_API short N_toosnt(Surface **patches, long N, Surface ****grid, long *rows, long *columns,
                      long ***indices, long *row_of, long *column_of, long start,
                      PatchParameterMap **maps, AllocationStack *stack);

/* ==== Knot removal within a tolerance ==== */
/* (section: greedy knot removal) */
/* The remove-all routines take the curve first, the result and the
 * caller's stack last. out may be in itself: the removals then work on the
 * input's arrays, and stack must be the stack that owns them. Otherwise out
 * is prepared with the input's sizes (an empty record, or one pre-allocated
 * at least that large). Knots go one copy at a time, the smallest removal
 * bound first (the lowest index on a tie); a knot is removed only while the
 * accumulated deviation bound of every span it changes stays within tol
 * (tol < 0 or not a number removes nothing) and, for a rational curve, its
 * new weights stay in [WMIN, WMAX]; a refused knot stays for the rest of
 * the call. A rational curve scales tol by wmin / (1 + dmax) (smallest
 * weight, largest distance of a control point from the origin) first. When
 * something was removed the result gets new, exactly sized arrays on
 * stack. A failure before the first removal leaves the input unchanged; a
 * failure of the final compaction leaves out a valid, reduced curve whose
 * arrays are not compacted. A failed search of basis-function maxima is
 * answered with the neutral values 0 and 1 and leaves NERR set. */

/**
 * @brief Remove every interior knot that can go while the curve moves by
 *        at most tol (refined bound).
 *
 * The deviation of each span is bounded by the removal bound times the
 * largest value, on that span, of the basis function (or combination of
 * two) through which the removal changes the curve.
 * @param[in,out] in   the curve; not null; changed when out is in.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack: a separate out and the
 *                     compacted arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCRA": n + p + 1 differs from the knots' highest index, or
 *     control points of mixed kinds;
 *   - 3 "N_TOOCRA": degree outside 1..28 (or above DMAX);
 *   - 4 "N_TOOCRA": end knots not of multiplicity p + 1, decreasing knots
 *     or an interior run longer than p;
 *   - 9 "N_TOOCRA": a pre-allocated out too small;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toocra(Curve *in, double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Remove every removable interior knot within tol with the simple
 *        bound: each removal adds its bound, unscaled, to every span it
 *        changes.
 *
 * More pessimistic and cheaper than N_toocra (no basis-function maxima).
 * @param[in,out] in   the curve; not null; changed when out is in.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack (as for N_toocra).
 * @return 0 on success; 1 on failure with NERR set: errors 1, 3, 4, 9 as
 *   for N_toocra under "N_TOOCRR"; 15 (allocator's name): out of memory.
 */
KW_API short N_toocrr(Curve *in, double tol, Curve *out, AllocationStack *stack);

/**
 * @brief N_toocra with protected end zones: knot indices next to the start,
 *        the end or both are never removed.
 *
 * With r the last index of a run, the current highest control-point index n
 * and the degree p, a knot stays when type is 1 or 3 and r <= p + count, or
 * type is 2 or 3 and r >= n - count + 1. A run that starts inside the start
 * zone and ends beyond it may lose copies until its last copy is inside.
 * @param[in,out] in   the curve; not null; changed when out is in.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  type    1 start, 2 end, 3 both; any other value protects
 *                     nothing (no error).
 * @param[in]  count   the number of protected knot indices at each
 *                     protected end; 0 or less protects nothing.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack (as for N_toocra).
 * @return 0 on success; 1 on failure with NERR set: errors 1, 3, 4, 9 as
 *   for N_toocra under "N_TOOCRD"; 15 (allocator's name): out of memory.
 */
KW_API short N_toocrd(Curve *in, double tol, short type, long count, Curve *out,
                      AllocationStack *stack);

/**
 * @brief N_toocrr that never removes a knot whose removal would change the
 *        curve around one of the given parameters.
 *
 * For a knot with last index r and multiplicity s (degree p, highest
 * control-point index n) the narrow window is the open interval
 * (U[max(p, r-p)], U[min(n+1, r+p-s+1)]), where removing one copy can
 * change the curve; the wide one reaches one knot further on each side. A
 * knot stays when some t[j] lies strictly inside its window of flags[j].
 * Values outside the knot range hold nothing.
 * @param[in,out] in   the curve; not null; changed when out is in.
 * @param[in]  t       the parameters t[0..k], any order; not null when
 *                     k >= 0.
 * @param[in]  k       the highest index of t and flags; negative: no
 *                     constraint.
 * @param[in]  flags   flags[0..k]: 1 or 3 the wide window, 2 the narrow
 *                     one; not null when k >= 0.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack (as for N_toocra).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_TOOCRC": a flag that is not 1, 2 or 3 (checked first, nothing
 *     else done);
 *   - errors 1, 3, 4, 9 as for N_toocra under "N_TOOCRC";
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toocrc(Curve *in, double *t, long k, short *flags, double tol, Curve *out,
                      AllocationStack *stack);

/**
 * @brief N_toocra kept clear of given parameters as N_toocrc is, with a ten
 *        times coarser accuracy of the basis-function maxima.
 *
 * @param[in,out] in   the curve; not null; changed when out is in.
 * @param[in]  t       the parameters t[0..k]; not null when k >= 0.
 * @param[in]  k       the highest index of t and flags; negative: no
 *                     constraint.
 * @param[in]  flags   flags[0..k]: 1 or 3 the wide window, 2 the narrow
 *                     one; not null when k >= 0.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack (as for N_toocra).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_TOOCAC": a flag that is not 1, 2 or 3 (checked first);
 *   - errors 1, 3, 4, 9 as for N_toocra under "N_TOOCAC";
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toocac(Curve *in, double *t, long k, short *flags, double tol, Curve *out,
                      AllocationStack *stack);
/* (end of section: greedy knot removal) */

/* ==== Surface knot removal within a tolerance ==== */
/* (section: greedy surface knot removal) */

/**
 * @brief The removal bound of one copy of an interior u or v knot, over a
 *        range of columns or rows, merged into a running maximum.
 *
 * On each measured column (u knot) or row (v knot) the two chains of one
 * removal step are built with factors computed once from the knots, and the
 * homogeneous distance of their two values of the new point (p + s odd) or
 * of the old point from the blend of its neighbours (p + s even) is taken.
 * The slot ends as the largest distance found and its entry value; a slot
 * holding DBL_MAX is set to -1 first, so it receives the largest distance
 * (-1 when nothing is measured).
 * @param[in]  surface  the surface; not null, read only.
 * @param[in]  r        the last index of the knot's run in the direction's
 *                      knot array, d + 1..n (d the direction's degree, n the
 *                      highest row (u) or column (v) index).
 * @param[in]  s        the run's multiplicity, 1..d.
 * @param[in]  first_c  the first column (u) or row (v) measured.
 * @param[in]  last_c   the last one; first_c > last_c measures nothing,
 *                      otherwise both lie in 0..m (columns) or 0..n (rows).
 * @param[in]  direction  1 a u knot, 2 a v knot.
 * @param[in,out] bound  the caller's slot (see above); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_TOOSRB": direction not 1 or 2 (a DBL_MAX slot is already -1);
 *   - 7 "N_TOOSRB": r outside d+1..n, or a range outside the net;
 *   - 14 "N_TOOSRB": s outside 1..d;
 *   - 15 (allocator's name): out of memory (slot unchanged).
 */
KW_API short N_toosrb(Surface *surface, long r, long s, long first_c, long last_c,
                      short direction, double *bound);

/**
 * @brief N_toosrb with the caller's work arrays; allocates nothing.
 *
 * Errors are those of N_toosrb except 15, under "N_TOOSRB".
 * @param[in]  surface  the surface; not null, read only.
 * @param[in]  r        the last index of the knot's run, d + 1..n.
 * @param[in]  s        the run's multiplicity, 1..d.
 * @param[in]  first_c  the first column (u) or row (v) measured.
 * @param[in]  last_c   the last one (first_c > last_c: none).
 * @param[in]  direction  1 a u knot, 2 a v knot.
 * @param[in,out] bound  the caller's slot, as for N_toosrb.
 * @param[out] L    left factors, at least d - s + 1 entries.
 * @param[out] Lc   their complements, as many.
 * @param[out] R    right factors, as many.
 * @param[out] Rc   their complements, as many.
 * @param[out] T    the candidate chain, at least d - s + 3 control points
 *                  (2 max(p, q) + 1 always serve).
 * @return 0 on success; 1 on failure with NERR set (13, 7, 14 as for
 *   N_toosrb).
 */
KW_API short N_toosrb_fast(Surface *surface, long r, long s, long first_c, long last_c,
                           short direction, double *bound, double *L, double *Lc, double *R,
                           double *Rc, ControlPoint *T);

/* The surface remove-all routines follow the conventions of the curve ones
 * above, per cell of a non-empty u span and a non-empty v span: a removal
 * is tried on every column (u knot) or row (v knot) at once, every chain is
 * built and its weights tested before any point is stored, and the bounds
 * of the knots beside a removal are refreshed as running maxima. With
 * direction 3 each pass takes the direction whose least bound is smaller
 * (equal bounds: v); a direction with no candidate left is never taken
 * while the other has one. */

/**
 * @brief Remove every removable interior u knot (direction 1), v knot (2)
 *        or both (3) while the surface moves by at most tol (refined bound).
 *
 * @param[in,out] in   the surface; not null; changed when out is in.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  direction  1, 2 or 3.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack: a separate out and the
 *                     compacted arrays are allocated on it (in place, the
 *                     stack that owns the input's arrays).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_TOOSRA": direction not 1, 2 or 3 (checked first);
 *   - 2 "N_TOOSRA": net and knots disagree, or points of mixed kinds;
 *   - 3 "N_TOOSRA": a degree outside 1..28 (or above DMAX);
 *   - 4 "N_TOOSRA": an invalid knot vector;
 *   - 9 "N_TOOSRA": a pre-allocated out too small;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toosra(Surface *in, double tol, short direction, Surface *out,
                      AllocationStack *stack);

/**
 * @brief N_toosra with the simple bound: every cell of a removal's window
 *        takes the knot's removal bound itself.
 *
 * @param[in,out] in   the surface; not null; changed when out is in.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  direction  1, 2 or 3.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack (as for N_toosra).
 * @return 0 on success; 1 on failure with NERR set: errors 13, 2, 3, 4, 9
 *   as for N_toosra under "N_TOOSRR"; 15 (allocator's name).
 */
KW_API short N_toosrr(Surface *in, double tol, short direction, Surface *out,
                      AllocationStack *stack);

/**
 * @brief N_toosra that never removes an interior knot whose value stands in
 *        the keep list of its direction.
 *
 * A list is read in one forward pass beside the runs of its direction, by
 * exact equality: leading entries equal to the first knot are passed over
 * (never past the list's end), a block of equal entries counts as one, and
 * an entry that matches no knot holds the pass (no later entry matches). A
 * full knot vector therefore keeps every interior knot.
 * @param[in,out] in   the surface; not null; changed when out is in.
 * @param[in]  ulist   ascending u values ulist[0..nu], or null (keeps none);
 *                     read only for direction 1 or 3.
 * @param[in]  nu      highest index of ulist.
 * @param[in]  vlist   ascending v values vlist[0..nv], or null; read only
 *                     for direction 2 or 3.
 * @param[in]  nv      highest index of vlist.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  direction  1, 2 or 3.
 * @param[out] out     the result: in itself, or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack (as for N_toosra).
 * @return 0 on success; 1 on failure with NERR set: errors 13, 2, 3, 4, 9
 *   as for N_toosra under "N_TOOSRK"; 15 (allocator's name).
 */
KW_API short N_toosrk(Surface *in, double *ulist, long nu, double *vlist, long nv, double tol,
                      short direction, Surface *out, AllocationStack *stack);
/**
 * @brief Remove one interior u or v knot of a surface up to num times while
 *        every column (u) or row (v) stays within tol.
 *
 * Each pass removes one copy from every line at once and is accepted only
 * when every line passes the bound test (the removal distance times the
 * largest value of the basis function or pair through which it spreads,
 * written "not within tol") and, for a rational surface, keeps its new
 * weights in [WMIN, WMAX]; the first pass that fails ends the passes and
 * changes nothing. A rational surface scales tol by wmin / (1 + dmax)
 * first. A failed basis-maximum search takes the maximum as 1 and leaves
 * its error in NERR.
 * @param[in,out] in   the surface; not null; changed when out is in.
 * @param[in]  u       the knot value, strictly inside the range of the
 *                     direction; a value that is no knot removes nothing.
 * @param[in]  num     copies wanted; above the multiplicity it is clipped,
 *                     0 or less removes nothing.
 * @param[in]  tol     the allowed deviation (not a number: no pass).
 * @param[in]  dir     1 a u knot (columns), 2 a v knot (rows).
 * @param[out] removed the number of copies removed (not written on
 *                     failure).
 * @param[out] out     the result: in itself (its arrays keep their length,
 *                     only the sizes shrink), or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack, receives a separate out.
 * @return 0 on success; 1 on failure with NERR set, the input unchanged:
 *   - 2, 3, 4 "N_TOOSRM": net and knots disagree, a degree the fixed arrays
 *     do not serve, no span in a direction;
 *   - 13 "N_TOOSRM": dir not 1 or 2;
 *   - 6 "N_TOOSRM": u not strictly inside the range (or not a number);
 *   - 4 "N_TOOSRM": u of a multiplicity above the degree;
 *   - 9 "N_TOOSRM": a pre-allocated out too small;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toosrm(Surface *in, double u, long num, double tol, short dir, long *removed,
                      Surface *out, AllocationStack *stack);
/**
 * @brief Join two surfaces along a boundary and remove the join knot as far
 *        as tol allows.
 *
 * Along u (direction 1) the last row of a and the first row of b are
 * averaged into one row (homogeneous, 0.5 each); along v (any other value)
 * the last and first columns. The knots of the join direction are a's but
 * its last, then b's after its first p + 1 shifted by a's end minus b's
 * start, so the join value has multiplicity p; the knots across are a's
 * (b's are not compared). A surface of lower degree along the join is
 * raised first (a copy; the input is not changed). When exactly one input
 * is rational, the other's points take weight 1 before the net is built,
 * so the result is rational and the joined row has weight (w + 1) / 2.
 * N_toosrm then removes the join knot up to p times in place; its result
 * is not reported (the status stays 0, NERR keeps what it set).
 * @param[in]  a       the first surface; not null.
 * @param[in]  b       the second surface; not null.
 * @param[in]  direction  1 join along u; any other value along v.
 * @param[in]  tol     the tolerance of the removal of the join knot.
 * @param[out] out     the result: a or b itself (new storage on stack, the
 *                     old released from it), or an empty or large enough
 *                     record.
 * @param[in,out] stack  the caller's stack.
 * @return 0 once the joined net is built; 1 on failure with NERR set, the
 *   inputs and out unchanged:
 *   - 2, 3, 4 "N_TOOJTS": a net that disagrees with its knots, a degree the
 *     fixed arrays do not serve, no span in a direction;
 *   - 14 "N_TOOJTS": different numbers of lines or degrees across the join;
 *   - failures of the degree elevation (N_toosde);
 *   - 9 "N_TOOJTS": a pre-allocated out too small;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toojts(Surface *a, Surface *b, short direction, double tol, Surface *out,
                      AllocationStack *stack);
/**
 * @brief Remove the degenerate segments of a curve: stretches whose spans
 *        collapse in space within tol.
 *
 * The stretches come from N_curgds; touching intervals form one run. Each
 * run's ends are raised to multiplicity p; a run longer than eps = 5e-5
 * times the knot range is squeezed to 0.998 eps about its midpoint (eps at
 * an end) by affine maps of the knots, which keep the shape. Then an
 * interior run becomes one joint of multiplicity p at its midpoint, through
 * the curve's point there, and a run at an end is cut away (the range and
 * the end points are kept). Runs covering the whole range go to N_toocra
 * with tol instead. The degree and the knot range stay.
 * @param[in,out] in   the curve; not null; changed when out is in.
 * @param[in]  tol     the model-space tolerance of degeneracy.
 * @param[out] count   the number of degenerate intervals found; 0 when
 *                     nothing was done or on failure. Not null.
 * @param[out] out     the result: in itself, an empty record (filled on
 *                     stack_f), or a pre-allocated one (prepared at the end
 *                     on stack_f). Not written when nothing is degenerate,
 *                     n = p, or the one interval is the whole range.
 * @param[in,out] stack_e  the stack that owns the input's storage (used in
 *                     place: the result is built on it and the old storage
 *                     released from it).
 * @param[in,out] stack_f  the stack that receives a separate out.
 * @return 0 on success; 1 on failure with NERR set (in place, the input is
 *   given back its former storage):
 *   - 1, 3, 4 "N_TOORDS": sizes, degree or knots invalid;
 *   - 9 "N_TOORDS": a pre-allocated out too small;
 *   - failures of N_curgds, N_toocki, N_toocra and the copies; 15.
 */
KW_API short N_toords(Curve *in, double tol, long *count, Curve *out, AllocationStack *stack_e,
                      AllocationStack *stack_f);

/**
 * @brief Remove the degenerate strips of a surface: u (direction 1), v (2)
 *        or both (3, u first) intervals over which every iso-curve
 *        collapses within tol.
 *
 * The surface twin of N_toords on the rows (u) or columns (v) of the net:
 * strips from N_surgdp, runs squeezed by knot maps, an interior strip
 * collapsed to the iso-curve at its midpoint, a boundary strip cut away; a
 * direction made only of touching strips goes to N_toosra with tol. A
 * direction whose one interval is its whole range is left alone. The
 * result is compacted at the end (a failed compaction is not reported).
 * @param[in,out] in   the surface; not null; changed when out is in.
 * @param[in]  tol     the model-space tolerance of degeneracy.
 * @param[in]  direction  1, 2 or 3; any other value does nothing (status 0).
 * @param[out] count_u number of u intervals found (written when the u part
 *                     is done; 0 on entry). Not null.
 * @param[out] count_v number of v intervals found, likewise. Not null.
 * @param[out] out     the result, as for N_toords.
 * @param[in,out] stack_e  the stack that owns the input's storage.
 * @param[in,out] stack_f  the stack that receives a separate out.
 * @return 0 on success; 1 on failure with NERR set (in place, the input is
 *   given back its former storage):
 *   - 2, 3, 4 "N_TOORDP": net, degrees or knots invalid;
 *   - 9 "N_TOORDP": a pre-allocated out too small;
 *   - failures of N_surgdp, N_tooski, N_toosra and the copies; 15.
 */
KW_API short N_toordp(Surface *in, double tol, short direction, long *count_u, long *count_v,
                      Surface *out, AllocationStack *stack_e, AllocationStack *stack_f);
/* (end of section: greedy surface knot removal) */

/* ==== Knot removal from compatible curve sets ==== */
/* (section: curve-set knot removal) */
/* The curves 0..n are made compatible in place first (N_toocco on stack,
 * which should own their arrays), then interior knots leave all curves
 * together, one copy at a time, the knot with the smallest sum of removal
 * bounds over the curves first (the lowest index on a tie). A knot goes only
 * when every curve stays within tol and, for a rational set, keeps its
 * weights in [WMIN, WMAX]; otherwise it stays in every curve, and no control
 * point of any curve changes for it. tol below PTOL (or not a number) makes
 * the curves compatible and removes nothing. A rational set scales tol by
 * the smallest wmin / (1 + dmax) over its curves. When something was
 * removed every curve is compacted on stack. A failing scratch allocation
 * leaves the curves compatible and unreduced. */

/**
 * @brief Remove knots from a compatible curve set within tol (refined
 *        bound).
 *
 * @param[in,out] curves  curves[0..n]; not null, no null entry; changed in
 *                        place.
 * @param[in]  n       the highest index of the array, >= 0.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in,out] stack  the caller's stack, owning the curves' arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_TOOACC": n < 0, or a null curve pointer;
 *   - 1, 3, 4 "N_TOOACC": a malformed curve (sizes, degree outside 1..28,
 *     knots), checked for every curve before any is changed;
 *   - failures of N_toocco (the curves may be partly changed);
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_tooacc(Curve **curves, long n, double tol, AllocationStack *stack);

/**
 * @brief N_tooacc with the simple bound: each removal adds each curve's
 *        bound, unscaled, to that curve's spans.
 *
 * @param[in,out] curves  curves[0..n]; not null, no null entry.
 * @param[in]  n       the highest index of the array, >= 0.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in,out] stack  the caller's stack, owning the curves' arrays.
 * @return 0 on success; 1 on failure with NERR set: errors 14, 1, 3, 4 as
 *   for N_tooacc under "N_TOOACR"; failures of N_toocco; 15.
 */
KW_API short N_tooacr(Curve **curves, long n, double tol, AllocationStack *stack);

/**
 * @brief N_tooacc with protected end zones.
 *
 * With r the last index of a selected knot's run, the current highest
 * control-point index nc and the common degree p, a knot stays in every
 * curve when count >= 1 and type is 1 or 3 with r <= p + count, or type is
 * 2 or 3 with r >= nc - count + 1.
 * @param[in,out] curves  curves[0..n]; not null, no null entry.
 * @param[in]  n       the highest index of the array, >= 0.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  type    0 no end, 1 start, 2 end, 3 both.
 * @param[in]  mode    1: count is 1 when the common degree is at most 2,
 *                     else 0 (the argument is ignored); 2: count as given.
 * @param[in]  count   protected knot indices at each protected end; 0 or
 *                     less protects nothing.
 * @param[in,out] stack  the caller's stack, owning the curves' arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_TOOATC": type outside 0..3, then mode not 1 or 2 (checked
 *     first; the curves untouched);
 *   - errors 14, 1, 3, 4 as for N_tooacc under "N_TOOATC";
 *   - failures of N_toocco; 15 (allocator's name).
 */
KW_API short N_tooatc(Curve **curves, long n, double tol, short type, short mode, long count,
                      AllocationStack *stack);

/**
 * @brief N_tooacr with protected end zones, as N_tooatc.
 *
 * @param[in,out] curves  curves[0..n]; not null, no null entry.
 * @param[in]  n       the highest index of the array, >= 0.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  type    0 no end, 1 start, 2 end, 3 both.
 * @param[in]  mode    1 count from the degree, 2 count as given.
 * @param[in]  count   protected knot indices at each protected end.
 * @param[in,out] stack  the caller's stack, owning the curves' arrays.
 * @return 0 on success; 1 on failure with NERR set: errors as for N_tooatc
 *   under "N_TOOATR".
 */
KW_API short N_tooatr(Curve **curves, long n, double tol, short type, short mode, long count,
                      AllocationStack *stack);
/* (end of section: curve-set knot removal) */

KW_END_DECLS

#endif /* KNOTWORK_TOOLS_H */
