/**
 * @file tools.h
 * @brief Knot insertion, subdivision and degree change: knot insertion and refinement,
 *        splitting, segments and Bezier decomposition of curves, surfaces and scalar functions,
 *        degree elevation and reduction, compatible curve and surface sets, coincidence tests
 *        and the removal of one knot.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure with NERR set (code
 * and reporting name). None of them changes the shape of its input.
 */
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

/**
 * @brief Refine a curve: insert many knots at once (knot refinement).
 *
 * out = the curve refined by the ascending knots X (strictly inside the range, error 6; an
 * empty list gives error 14).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result when out is in: its control points and knots get new
 *                            arrays on in_stack and the old ones are released after success,
 *                            while its polygon and knot-vector records stay; otherwise
 *                            unchanged.
 * @param[in]      X          the KnotVector record; not null.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCRF": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCRF": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCRF": a knot vector unfit for the degree;
 *   - 6 "N_TOOCRF": X[0] not strictly inside (U[0], U[m]); then X[r] likewise;
 *   - 9 "N_TOOCRF": pre-allocated separate result too small;
 *   - 14 "N_TOOCRF": r < 0 (empty list);
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR1D": out of
 *     memory (reported by the allocator);
 *   - the errors of N_kntfsp, passed on unchanged.
 */
KW_API short N_toocrf(Curve *in, KnotVector *X, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/**
 * @brief Insert a knot into a curve r times (knot insertion).
 *
 * out = the curve with u (strictly inside) inserted r times; error 6 when the multiplicity
 * would pass the degree or r < 0.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      u          the knot, strictly inside (U[0], U[m]).
 * @param[in]      r          how many times to insert, r >= 0.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCKI": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCKI": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCKI": a knot vector unfit for the degree;
 *   - 6 "N_TOOCKI": s + r > p, or r < 0, or u not strictly inside (U[0], U[m]);
 *   - 9 "N_TOOCKI": pre-allocated separate result too small;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by the
 *     allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toocki(Curve *in, double u, long r, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/**
 * @brief Control points of a curve refined by given knots (knot refinement, points only).
 *
 * Q[0..n+r+1] = the control points of the curve refined by X[0..r]; no knots returned, nothing
 * written on failure (error 14 for a bad list).
 * @param[in]      in  the curve; a valid non-empty record; not null.
 * @param[in]      X   r + 1 ascending knots, strictly inside the knot range; not null.
 * @param[in]      r   the highest index of X, r >= 0.
 * @param[out]     Q   receives the n + r + 2 new control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCRP": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCRP": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCRP": a knot vector unfit for the degree;
 *   - 14 "N_TOOCRP": r < 0; X[0] <= U[0]; X[r] >= U[m];
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntfsp, passed on unchanged.
 */
KW_API short N_toocrp(Curve *in, double *X, long r, ControlPoint *Q);
/**
 * @brief Insert a knot into a curve so that a new control point lies at the foot of a point on
 *        the control polygon.
 *
 * out = the curve with one knot inserted so that a new control point lies at the foot of P on
 * the nearest leg of the control polygon (error 14 when no leg holds the foot).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @param[in]      P          the point whose foot on the nearest polygon leg becomes a control
 *                            point.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCIK": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCIK": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCIK": a knot vector unfit for the degree;
 *   - 14 "N_TOOCIK": no leg has the perpendicular foot of P on it;
 *   - the errors of G_polleg, N_toocki, U_mapcpl, passed on unchanged.
 */
KW_API short N_toocik(Curve *in, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack, Point P);

/**
 * @brief Split a curve at a parameter into two curves (subdivision).
 *
 * left and right = the two halves of the curve at u (strictly inside), on the stack; they must
 * be records other than the input.
 * @param[in]      in     the curve; a valid non-empty record; not null; unchanged.
 * @param[in]      u      the split parameter, strictly inside (U[0], U[m]).
 * @param[out]     left   the part on [U[0], u]: an empty record (U_inicur) or one large enough;
 *                        not in.
 * @param[out]     right  the part on [u, U[m]]: an empty record (U_inicur) or one large enough;
 *                        not in.
 * @param[in,out]  stack  the stack on which the two parts are allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCSP": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCSP": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCSP": a knot vector unfit for the degree;
 *   - 6 "N_TOOCSP": u not strictly inside (U[0], U[m]);
 *   - 9 "N_TOOCSP": a pre-allocated result too small;
 *   - 14 "N_TOOCSP": an invalid argument;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toocsp(Curve *in, double u, Curve *left, Curve *right, AllocationStack *stack);
/**
 * @brief Extract the segment of a curve between two parameters.
 *
 * out = the segment [a, b] of the curve (a < b, else error 14).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      a          the start of the segment, within the knot range.
 * @param[in]      b          the end of the segment, a < b <= U[m].
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCSG": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCSG": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCSG": a knot vector unfit for the degree;
 *   - 9 "N_TOOCSG": a pre-allocated result too small;
 *   - 14 "N_TOOCSG": a >= b;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by the
 *     allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toocsg(Curve *in, double a, double b, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/**
 * @brief Decompose a curve into Bezier pieces.
 *
 * *out = the Bezier pieces of the curve, one per non-empty span, on the stack; *last = their
 * highest index.
 * @param[in]      in     the curve; a valid non-empty record; not null; unchanged.
 * @param[out]     out    receives an array of Bezier curves, one per non-empty span, on the
 *                        stack; not null.
 * @param[out]     last   receives the highest index of the pieces; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCDC": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCDC": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCDC": a knot vector unfit for the degree;
 *   - 15 "S_GETCU2", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short N_toocdc(Curve *in, Curve ***out, long *last, AllocationStack *stack);
/**
 * @brief Split a curve into its pieces at knots of full multiplicity (C0 breaks).
 *
 * *out = the pieces between the interior knots of multiplicity p or more, on the stack; *last =
 * their highest index.
 * @param[in]      in     the curve; a valid non-empty record; not null; unchanged.
 * @param[out]     out    receives an array of curves, one per piece, on the stack; not null.
 * @param[out]     last   receives the highest index of the pieces; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCCP": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCCP": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCCP": a knot vector unfit for the degree;
 *   - 15 "S_GETCUA", "S_GETCUR", "S_GETI1D": out of memory (reported by the allocator).
 */
KW_API short N_tooccp(Curve *in, Curve ***out, long *last, AllocationStack *stack);
/**
 * @brief Wrap-around piece of a closed curve through its seam.
 *
 * out = the piece of a closed curve from the point at a to the point at b that runs through its
 * start and end point (a < b: backwards through the start; a > b: forwards through the end), on
 * [0, 1]; *seam = the parameter of the start point on it; the seam knot is removed within tol.
 * out may be in (new arrays on out_stack, the old ones released from in_stack). Error 14 when a
 * and b are within PTOL or either is an end.
 * @param[in,out]  in         the closed curve; a valid non-empty record; not null; when out is
 *                            in, its new arrays come from out_stack and the old ones are
 *                            released from in_stack.
 * @param[in]      a          the parameter where the piece starts, inside the knot range.
 * @param[in]      b          the parameter where it ends, inside the knot range, not within
 *                            PTOL of a.
 * @param[in]      tol        the distance tolerance of the seam-knot removal (model units).
 * @param[out]     out        the piece on [0, 1]: in itself, an empty record (U_inicur) that
 *                            gets storage on out_stack, or a filled record large enough (error
 *                            9).
 * @param[out]     seam       receives the parameter of the old start point on the piece; not
 *                            null.
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_TOOCCC": an invalid argument;
 *   - 15 "S_GETCU1": out of memory (reported by the allocator);
 *   - the errors of N_currev, N_igs102, N_toocrm, N_toocsg, passed on unchanged.
 */
KW_API short N_tooccc(Curve *in, double a, double b, double tol, Curve *out, double *seam,
                      AllocationStack *in_stack, AllocationStack *out_stack);

/**
 * @brief Insert a knot into a surface r times in u or in v.
 *
 * out = the surface with u inserted r times in direction dir (1 u, 2 v; else error 13); error 6
 * for u not strictly inside, a multiplicity that would pass the degree, or r < 0.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      u          the knot, strictly inside the knot range of the direction.
 * @param[in]      r          how many times to insert, r >= 0.
 * @param[in]      dir        the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                            error 13.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSKI": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSKI": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSKI": a knot vector unfit for the degree;
 *   - 6 "N_TOOSKI": s + r > d, or r < 0, or u not strictly inside the direction's knot range;
 *   - 9 "N_TOOSKI": pre-allocated separate result too small;
 *   - 13 "N_TOOSKI": direction not 1 or 2;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETR2D": out of memory
 *     (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_tooski(Surface *in, double u, long r, short dir, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Refine a surface in u or in v by many knots at once.
 *
 * out = the surface refined in direction dir by the ascending knots X.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result when out is in: its net's points and the knots of
 *                            direction dir get new arrays on in_stack and the old ones are
 *                            released after success, while its net and knot-vector records
 *                            and the other direction's knots stay; otherwise unchanged.
 * @param[in]      X          the KnotVector record; not null.
 * @param[in]      dir        the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                            error 13.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSRF": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSRF": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSRF": a knot vector unfit for the degree;
 *   - 6 "N_TOOSRF": X[0], then X[r], not strictly inside the range;
 *   - 9 "N_TOOSRF": pre-allocated separate result too small;
 *   - 13 "N_TOOSRF": direction not 1 or 2;
 *   - 14 "N_TOOSRF": r < 0 (empty list);
 *   - 15 "S_GETC2D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETR1D": out of
 *     memory (reported by the allocator);
 *   - the errors of N_kntfsp, passed on unchanged.
 */
KW_API short N_toosrf(Surface *in, KnotVector *X, short dir, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Insert a knot into a surface so that a new row or column of the net passes through the
 *        foot of a point.
 *
 * out = the surface with one knot inserted so that a new row (u leg) or column (v leg) passes
 * through the foot of P on the nearest leg of the net (error 14 when no leg holds the foot).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @param[in]      P          the point whose foot on the nearest net leg is used.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSIK": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSIK": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSIK": a knot vector unfit for the degree;
 *   - 14 "N_TOOSIK": no leg has the perpendicular foot of P on it;
 *   - the errors of G_netleg, N_tooski, U_mapcnt, passed on unchanged.
 */
KW_API short N_toosik(Surface *in, Surface *out, AllocationStack *in_stack,
                      AllocationStack *out_stack, Point P);

/**
 * @brief Split a surface at a parameter in u or in v.
 *
 * first and second = the two parts of the surface split at u in direction dir, on the stack;
 * they must be records other than the input.
 * @param[in]      in      the surface; a valid non-empty record; not null; unchanged.
 * @param[in]      u       the split parameter, strictly inside the knot range of the direction.
 * @param[in]      dir     the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                         error 13.
 * @param[out]     first   the part before u: an empty record (U_inisur) or one large enough;
 *                         not in.
 * @param[out]     second  the part after u: an empty record (U_inisur) or one large enough; not
 *                         in.
 * @param[in,out]  stack   the stack on which the two parts are allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSSP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSSP": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSSP": a knot vector unfit for the degree;
 *   - 6 "N_TOOSSP": u not strictly inside the range;
 *   - 9 "N_TOOSSP": pre-allocated result too small;
 *   - 13 "N_TOOSSP": direction not 1 or 2;
 *   - 14 "N_TOOSSP": an invalid argument;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdemat, N_kntfsm, passed on unchanged.
 */
KW_API short N_toossp(Surface *in, double u, short dir, Surface *first, Surface *second,
                      AllocationStack *stack);
/**
 * @brief Extract the sub-patch of a surface over a parameter rectangle.
 *
 * out = the sub-patch over [ua, ub] x [va, vb] (error 14 unless ua < ub and va < vb).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      ua         the start of the u range.
 * @param[in]      ub         the end of the u range, ua < ub.
 * @param[in]      va         the start of the v range.
 * @param[in]      vb         the end of the v range, va < vb.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSSG": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSSG": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSSG": a knot vector unfit for the degree;
 *   - 9 "N_TOOSSG": pre-allocated result too small;
 *   - 14 "N_TOOSSG": ub <= ua or vb <= va;
 *   - 15 "S_GETC2D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET": out of memory (reported by
 *     the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toossg(Surface *in, double ua, double ub, double va, double vb, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Decompose a surface into Bezier patches.
 *
 * *out[i][j] = the Bezier patch of the i-th non-empty u span and the j-th non-empty v span, on
 * the stack; *last_u, *last_v = the highest indices.
 * @param[in]      in      the surface; a valid non-empty record; not null; unchanged.
 * @param[out]     out     receives a 2-D array of Bezier patches on the stack; not null.
 * @param[out]     last_u  receives the highest u index of the patches; not null.
 * @param[out]     last_v  receives the highest v index of the patches; not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSDC": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSDC": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSDC": a knot vector unfit for the degree;
 *   - 15 "S_GETC2D", "S_GETR1D", "S_GETSU3": out of memory (reported by the allocator).
 */
KW_API short N_toosdc(Surface *in, Surface ****out, long *last_u, long *last_v,
                      AllocationStack *stack);
/**
 * @brief Iso-parameter curve of a surface (constant u or constant v).
 *
 * out = the iso-parameter curve: dir 1 the curve along u at v = t, dir 2 the curve along v at u
 * = t.
 * @param[in]      in     the surface; a valid non-empty record; not null; unchanged.
 * @param[in]      t      the fixed parameter, within the knot range of the other direction.
 * @param[in]      dir    1 the curve along u at v = t, 2 the curve along v at u = t.
 * @param[out]     out    the curve: an empty record (U_inicur) or one large enough (error 9).
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSCX": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSCX": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSCX": a knot vector unfit for the degree;
 *   - 9 "N_TOOSCX": pre-allocated result too small;
 *   - 13 "N_TOOSCX": direction not 1 or 2;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, N_kntfsm, passed on unchanged.
 */
KW_API short N_tooscx(Surface *in, double t, short dir, Curve *out, AllocationStack *stack);
/**
 * @brief The four boundary curves of a surface.
 *
 * The four boundary curves, in the order u-start (row 0), u-end (last row), v-start (column 0),
 * v-end (last column).
 * @param[in]      in      the surface; a valid non-empty record; not null; unchanged.
 * @param[out]     ustart  the curve of row 0: an empty record (U_inicur) or one large enough.
 * @param[out]     uend    the curve of the last row: an empty record or one large enough.
 * @param[out]     vstart  the curve of column 0: an empty record or one large enough.
 * @param[out]     vend    the curve of the last column: an empty record or one large enough.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_tooscx, passed on unchanged.
 */
KW_API short N_toosbc(Surface *in, Curve *ustart, Curve *uend, Curve *vstart, Curve *vend,
                      AllocationStack *stack);

/**
 * @brief Bound on how far a curve moves when one copy of a knot is removed.
 *
 * *bound = the distance the curve moves when one copy of the knot U[r] (r its last copy, s its
 * multiplicity, 1 <= s <= p) is removed; nothing changes (error 14 for s, error 7 for r).
 * @param[in]      curve  the curve; a valid non-empty record; not null; unchanged.
 * @param[in]      r      the index of the last copy of the knot, p + 1 <= r <= m - p - 1 (error
 *                        7).
 * @param[in]      s      the multiplicity of the knot, 1 <= s <= p (error 14).
 * @param[out]     bound  receives the distance bound (model units); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCRB": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCRB": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCRB": a knot vector unfit for the degree;
 *   - 7 "N_TOOCRB": an index or count out of range;
 *   - 14 "N_TOOCRB": an invalid argument;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator).
 */
KW_API short N_toocrb(Curve *curve, long r, long s, double *bound);
/**
 * @brief Remove a knot from a curve within a tolerance (knot removal).
 *
 * out = the curve with u removed up to num times, each copy only while the error test against tol
 * and the weight test pass; *removed = the copies removed. out may be in (its arrays are reused;
 * stack unused). Error 4 "N_TOOCRM", nothing written, when u's multiplicity exceeds the degree.
 * @param[in,out]  in       the curve; not null; its arrays are reused when out is in.
 * @param[in]      u        the knot to remove.
 * @param[in]      num      the largest number of copies to remove, >= 0.
 * @param[in]      tol      the allowed deviation (model units), >= 0.
 * @param[out]     removed  receives the number of copies removed; not null.
 * @param[out]     out      the result: in itself, or an empty record (U_inicur) or one large
 *                          enough, on the stack.
 * @param[in,out]  stack    the stack on which a separate result is prepared (unused when out is
 *                          in); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCRM": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCRM": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCRM": a knot vector unfit for the degree, or a multiplicity of u above the degree
 *     (nothing written);
 *   - 6 "N_TOOCRM": a parameter outside its range;
 *   - 9 "N_TOOCRM": a pre-allocated result too small;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator);
 *   - the errors of N_kntfsm, N_kntmax, passed on unchanged.
 */
KW_API short N_toocrm(Curve *in, double u, long num, double tol, long *removed, Curve *out,
                      AllocationStack *stack);
/**
 * @brief Remove a knot from a surface a given number of times (no tolerance test).
 *
 * out = the surface with u removed exactly num times in direction dir, no error test (error 4
 * when num exceeds the multiplicity). out may be in.
 * @param[in,out]  in     the surface; not null; its arrays are reused when out is in.
 * @param[in]      u      the knot to remove.
 * @param[in]      num    how many copies of the knot to remove, >= 0.
 * @param[in]      dir    the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give error
 *                        13.
 * @param[out]     out    the result: in itself, or an empty record (U_inisur) or one large
 *                        enough, on the stack.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSRP": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSRP": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSRP": a knot vector unfit for the degree;
 *   - 6 "N_TOOSRP": a parameter outside its range;
 *   - 9 "N_TOOSRP": a pre-allocated result too small;
 *   - 13 "N_TOOSRP": an invalid option code;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETR1D": out of memory
 *     (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toosrp(Surface *in, double u, long num, short dir, Surface *out,
                      AllocationStack *stack);

/* ==== Degree change, compatible sets, coincidence, scalar-function tools ==== */
/* (section: degree change and compatibility) */
/* Two-stack tools as above: out may be the input record (new parts on
 * in_stack, the old ones released after success; a failure leaves the
 * input as it was) or another record prepared on out_stack. t, the number
 * of degrees added, is a long. */

/**
 * @brief Raise the degree of a curve (degree elevation).
 *
 * out = the curve raised from degree p to p + t (t >= 0; error 3 when p + t > DMAX, error 4 for
 * a knot vector unfit for p); every distinct knot gains t in multiplicity.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result when out is in (for t > 0 new point and knot arrays on
 *                            in_stack, the old ones released after success, the polygon and
 *                            knot-vector records kept; for t = 0 new parts), otherwise
 *                            unchanged.
 * @param[in]      t          the number of degrees to add, t >= 0.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCDE": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCDE": t < 0 or p + t above DMAX;
 *   - 4 "N_TOOCDE": knot vector rejected for degree p;
 *   - 9 "N_TOOCDE": A pre-allocated separate result with too little storage;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdegel, B_cdemat, B_fdegel, passed on unchanged.
 */
KW_API short N_toocde(Curve *in, long t, Curve *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/**
 * @brief Raise the degree of a surface in u or in v (degree elevation).
 *
 * out = the surface raised by t in direction 1 (u) or 2 (v; else error 13).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result when out is in (for t > 0 new point and raised-direction
 *                            knot arrays on in_stack, the old ones released after success, the
 *                            net and knot-vector records and the other direction's knots kept;
 *                            for t = 0 new parts), otherwise unchanged.
 * @param[in]      t          the number of degrees to add, t >= 0.
 * @param[in]      direction  the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                            error 13.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSDE": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSDE": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSDE": a knot vector unfit for the degree;
 *   - 9 "N_TOOSDE": a pre-allocated result too small;
 *   - 13 "N_TOOSDE": an invalid option code;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdegel, B_cdemat, B_fdegel, passed on unchanged.
 */
KW_API short N_toosde(Surface *in, long t, short direction, Surface *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Raise the degree of a scalar curve function (degree elevation).
 *
 * out = the curve function raised by t (t = 0 runs the same pass).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      t          the number of degrees to add, t >= 0.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCFE": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCFE": t < 0 or p + t > DMAX;
 *   - 4 "N_TOOCFE": knot vector rejected for degree p;
 *   - 9 "N_TOOCFE": a pre-allocated result too small;
 *   - 15 "S_GETC1D", "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdegel, B_cdemat, B_fdegel, passed on unchanged.
 */
KW_API short N_toocfe(CurveFunction *in, long t, CurveFunction *out, AllocationStack *in_stack,
                      AllocationStack *out_stack);
/**
 * @brief Raise the degree of a scalar surface function in u or in v.
 *
 * out = the surface function raised by t in direction dir (1 u, 2 v).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      t          the number of degrees to add, t >= 0.
 * @param[in]      dir        the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                            error 13.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSFE": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSFE": t < 0 or degree + t > DMAX;
 *   - 4 "N_TOOSFE": knot vector of dir rejected for its degree;
 *   - 9 "N_TOOSFE": pre-allocated separate result too small;
 *   - 13 "N_TOOSFE": dir other than 1 or 2;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D", "S_GETR2D", "S_GETSVS":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdegel, B_cdemat, B_fdegel, passed on unchanged.
 */
KW_API short N_toosfe(SurfaceFunction *in, long t, short dir, SurfaceFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);

/**
 * @brief Insert a knot into a scalar curve function r times.
 *
 * out = the curve function with u (strictly inside) inserted r times; error 6 when the
 * multiplicity would pass the degree or r < 0.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      u          the knot, strictly inside the knot range.
 * @param[in]      r          how many times to insert, r >= 0.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCFI": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCFI": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCFI": a knot vector unfit for the degree;
 *   - 6 "N_TOOCFI": s + r > p, or r < 0, or u not strictly inside (U[0], U[m]);
 *   - 9 "N_TOOCFI": a pre-allocated result too small;
 *   - 15 "S_GETC1D", "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toocfi(CurveFunction *in, double u, long r, CurveFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Refine a scalar curve function by many knots at once.
 *
 * out = the curve function refined by the ascending knots X (an empty list gives error 14, a
 * knot not strictly inside error 6).
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      X          the KnotVector record; not null.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCFR": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCFR": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCFR": a knot vector unfit for the degree;
 *   - 6 "N_TOOCFR": X[0], then X[r], not strictly inside (U[0], U[m]);
 *   - 9 "N_TOOCFR": a pre-allocated result too small;
 *   - 11 "N_TOOCFR": a numerical failure;
 *   - 14 "N_TOOCFR": r < 0 (empty list);
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D": out of memory (reported by
 *     the allocator);
 *   - the errors of M_getrma, M_lsslsy, N_kntfsp, passed on unchanged.
 */
KW_API short N_toocfr(CurveFunction *in, KnotVector *X, CurveFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Decompose a scalar curve function into Bezier pieces.
 *
 * *out = the Bezier pieces of the curve function, one per non-empty span, on the stack; *last =
 * their highest index.
 * @param[in]      in     the curve function; a valid non-empty record; not null; unchanged.
 * @param[out]     out    receives an array of Bezier functions, one per non-empty span, on the
 *                        stack; not null.
 * @param[out]     last   receives the highest index of the pieces; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCFD": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCFD": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCFD": a knot vector unfit for the degree;
 *   - 15 "S_GETCF2", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short N_toocfd(CurveFunction *in, CurveFunction ***out, long *last,
                      AllocationStack *stack);
/**
 * @brief Insert a knot into a scalar surface function r times in u or in v.
 *
 * out = the surface function with u inserted r times in direction dir.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      u          the knot, strictly inside the knot range of the direction.
 * @param[in]      r          how many times to insert, r >= 0.
 * @param[in]      dir        the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                            error 13.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSFI": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSFI": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSFI": a knot vector unfit for the degree;
 *   - 6 "N_TOOSFI": s + r > degree, or r < 0, or u not strictly inside the knot range of dir;
 *   - 9 "N_TOOSFI": a pre-allocated result too small;
 *   - 13 "N_TOOSFI": an invalid option code;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D", "S_GETR2D", "S_GETSVS":
 *     out of memory (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toosfi(SurfaceFunction *in, double u, long r, short dir, SurfaceFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Refine a scalar surface function in u or in v by many knots.
 *
 * out = the surface function refined in direction dir by the knots X.
 * @param[in,out]  in         the input; a valid non-empty record; not null; replaced by the
 *                            result (new parts on in_stack, the old ones released after
 *                            success) when out is in, otherwise unchanged.
 * @param[in]      X          the KnotVector record; not null.
 * @param[in]      dir        the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                            error 13.
 * @param[out]     out        the result: the input record itself, an empty record (U_inicur,
 *                            U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack, or
 *                            a filled record large enough for the result (error 9).
 * @param[in,out]  in_stack   the stack that owns the input's arrays; when the result replaces
 *                            the input, the new arrays are allocated on it and the old ones
 *                            released from it; not null.
 * @param[in,out]  out_stack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSFR": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSFR": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSFR": a knot vector unfit for the degree;
 *   - 6 "N_TOOSFR": X[0], then X[r], not strictly inside that range;
 *   - 9 "N_TOOSFR": a pre-allocated result too small;
 *   - 11 "N_TOOSFR": a numerical failure;
 *   - 13 "N_TOOSFR": an invalid option code;
 *   - 14 "N_TOOSFR": r < 0 (empty list);
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D", "S_GETSVS": out of memory (reported by
 *     the allocator);
 *   - the errors of M_getrma, M_lsslsy, N_kntfsp, passed on unchanged.
 */
KW_API short N_toosfr(SurfaceFunction *in, KnotVector *X, short dir, SurfaceFunction *out,
                      AllocationStack *in_stack, AllocationStack *out_stack);
/**
 * @brief Remove a knot from a scalar surface function a given number of times.
 *
 * out = the surface function with u removed exactly num times in direction dir, no test (error
 * 4 when num exceeds the multiplicity); out may be in (its arrays shrink in place).
 * @param[in,out]  in     the surface function; not null; its arrays shrink in place when out is
 *                        in.
 * @param[in]      u      the knot to remove.
 * @param[in]      num    how many copies of the knot to remove, >= 0.
 * @param[in]      dir    the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give error
 *                        13.
 * @param[out]     out    the result: in itself, or an empty record (U_inisfn) or one large
 *                        enough, on the stack.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSFM": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSFM": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSFM": num > multiplicity of u;
 *   - 6 "N_TOOSFM": u not strictly inside the knot range of dir;
 *   - 9 "N_TOOSFM": a pre-allocated result too small;
 *   - 13 "N_TOOSFM": an invalid option code;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETR1D", "S_GETSVS": out of memory
 *     (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_toosfm(SurfaceFunction *in, double u, long num, short dir, SurfaceFunction *out,
                      AllocationStack *stack);
/**
 * @brief Decompose a scalar surface function into Bezier patches.
 *
 * *patches[i][j] = the Bezier patch of the i-th non-empty u span and the j-th non-empty v span,
 * on the stack; *lastU, *lastV = highest indices.
 * @param[in]      in       the surface function; a valid non-empty record; not null; unchanged.
 * @param[out]     patches  receives a 2-D array of Bezier functions on the stack; not null.
 * @param[out]     lastU    receives the highest u index; not null.
 * @param[out]     lastV    receives the highest v index; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSFD": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSFD": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSFD": a knot vector unfit for the degree;
 *   - 15 "S_GETR1D", "S_GETR2D", "S_GETSF3": out of memory (reported by the allocator).
 */
KW_API short N_toosfd(SurfaceFunction *in, SurfaceFunction ****patches, long *lastU, long *lastV,
                      AllocationStack *stack);

/**
 * @brief Lower the degree of a curve by one within a tolerance (degree reduction).
 *
 * Lowers the degree of the curve by one when the deviation stays within tol: *reduced = 1 and
 * out the reduced curve, or *reduced = 0 (status 0) with an in-place input unchanged and a
 * separate out as it was passed; *maxError = the largest accumulated span bound met (not
 * written for degree 1 or less).
 * @param[in,out]  in           the input; a valid non-empty record; not null; replaced by the
 *                              result (new parts on in_stack, the old ones released after
 *                              success) when out is in, otherwise unchanged.
 * @param[in]      tol          the allowed deviation (model units), >= 0.
 * @param[out]     reduced      receives 1 when the degree was lowered, 0 when the tolerance
 *                              forbade it; not null.
 * @param[out]     out          the result: the input record itself, an empty record (U_inicur,
 *                              U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack,
 *                              or a filled record large enough for the result (error 9).
 * @param[out]     maxError     receives the largest accumulated deviation bound met (model
 *                              units); not null.
 * @param[in,out]  inputStack   the stack that owns the input's arrays; used when out is in; not
 *                              null.
 * @param[in,out]  outputStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCDR": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCDR": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCDR": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 9 "N_TOOCDR": a pre-allocated result too small;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdegre, B_cdemat, N_kntmma, passed on unchanged.
 */
KW_API short N_toocdr(Curve *in, double tol, short *reduced, Curve *out, double *maxError,
                      AllocationStack *inputStack, AllocationStack *outputStack);
/**
 * @brief Lower the degree of a curve as far as a tolerance allows (degree reduction).
 *
 * out = the curve reduced by one degree at a time while the accumulated deviation stays below
 * tol (a separate out receives a copy first). A failure (status 1) part-way leaves the working
 * curve (in when in place, else out) holding the last completed reduction: a valid curve within
 * tol of the input, not necessarily the input as it was.
 * @param[in,out]  in           the input; a valid non-empty record; not null; replaced by the
 *                              result (new parts on in_stack, the old ones released after
 *                              success) when out is in, otherwise unchanged.
 * @param[in]      tol          the allowed deviation (model units), >= 0.
 * @param[out]     out          the result: the input record itself, an empty record (U_inicur,
 *                              U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack,
 *                              or a filled record large enough for the result (error 9).
 * @param[in,out]  inputStack   the stack that owns the input's arrays; used when out is in; not
 *                              null.
 * @param[in,out]  outputStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_toocdr, U_curcop, passed on unchanged.
 */
KW_API short N_toocda(Curve *in, double tol, Curve *out, AllocationStack *inputStack,
                      AllocationStack *outputStack);
/**
 * @brief Lower the degree of a surface by one in u or in v within a tolerance.
 *
 * The surface twin of N_toocdr in direction 1 (u) or 2 (v; else error 13); the bounds are kept
 * per span and per line of the net.
 * @param[in,out]  in           the input; a valid non-empty record; not null; replaced by the
 *                              result (new parts on in_stack, the old ones released after
 *                              success) when out is in, otherwise unchanged.
 * @param[in]      tol          the allowed deviation (model units), >= 0.
 * @param[in]      direction    the direction: 1 (KW_DIR_U) u, 2 (KW_DIR_V) v; other values give
 *                              error 13.
 * @param[out]     reduced      receives 1 when the degree was lowered, 0 when the tolerance
 *                              forbade it; not null.
 * @param[out]     out          the result: the input record itself, an empty record (U_inicur,
 *                              U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack,
 *                              or a filled record large enough for the result (error 9).
 * @param[out]     maxError     receives the largest accumulated deviation bound met (model
 *                              units); not null.
 * @param[in,out]  inputStack   the stack that owns the input's arrays; used when out is in; not
 *                              null.
 * @param[in,out]  outputStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSDR": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSDR": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSDR": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": u or v outside its knot range;
 *   - 9 "N_TOOSDR": a pre-allocated result too small;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 13 "N_TOOSDR": direction other than 1 or 2;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETR1D", "S_GETR2D":
 *     out of memory (reported by the allocator);
 *   - the errors of B_cdegre, B_cdemat, N_kntmma, passed on unchanged.
 */
KW_API short N_toosdr(Surface *in, double tol, short direction, short *reduced, Surface *out,
                      double *maxError, AllocationStack *inputStack,
                      AllocationStack *outputStack);
/**
 * @brief Lower the degrees of a surface as far as a tolerance allows.
 *
 * out = the surface reduced in u and v in turn while the accumulated deviation stays within
 * tol. A failure (status 1) part-way leaves the working surface (in when in place, else out)
 * holding the last completed reduction: a valid surface within tol of the input, not
 * necessarily the input as it was.
 * @param[in,out]  in           the input; a valid non-empty record; not null; replaced by the
 *                              result (new parts on in_stack, the old ones released after
 *                              success) when out is in, otherwise unchanged.
 * @param[in]      tol          the allowed deviation (model units), >= 0.
 * @param[out]     out          the result: the input record itself, an empty record (U_inicur,
 *                              U_inisur, U_inicfn or U_inisfn) that gets storage on out_stack,
 *                              or a filled record large enough for the result (error 9).
 * @param[in,out]  inputStack   the stack that owns the input's arrays; used when out is in; not
 *                              null.
 * @param[in,out]  outputStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_toosdr, U_surcop, passed on unchanged.
 */
KW_API short N_toosda(Surface *in, double tol, Surface *out, AllocationStack *inputStack,
                      AllocationStack *outputStack);

/**
 * @brief Make a set of curves compatible (same degree and knots), merging knots within a
 *        tolerance.
 *
 * Makes the curves 0..n compatible in place (one kind, range, degree and knot vector; the stack
 * owns all their arrays): ranges that differ by more than 1e-12 are mapped onto [0, 1], lower
 * degrees raised, knots merged exactly (tol <= 1e-8, values within 1e-8 snapped) or averaged
 * within tol, and every curve refined. A failing step returns 1 at once.
 * @param[in,out]  curves  n + 1 curves, all on stack; changed in place; not null.
 * @param[in]      n       the highest curve index, n >= 0.
 * @param[in]      tol     the knot tolerance (parameter units).
 * @param[in,out]  stack   the stack that owns all the curves' arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCCO1": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCCO1": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCCO1": a knot vector unfit for the degree;
 *   - 14 "N_TOOCCO1": an invalid argument;
 *   - 15 "S_GETKPA": out of memory (reported by the allocator);
 *   - the errors of N_kntmer, N_kntmrt, N_toocde, N_toocrf, passed on unchanged.
 */
KW_API short N_toocco1(Curve **curves, long n, double tol, AllocationStack *stack);
/**
 * @brief Make a set of curves compatible (same degree and knots).
 *
 * N_toocco1 with tol = 1e-8.
 * @param[in,out]  curves  n + 1 curves, all on stack; changed in place; not null.
 * @param[in]      n       the highest curve index, n >= 0.
 * @param[in,out]  stack   the stack that owns all the curves' arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_toocco1, passed on unchanged.
 */
KW_API short N_toocco(Curve **curves, long n, AllocationStack *stack);
/**
 * @brief Make a set of curves compatible with a knot tolerance at their ends and inside.
 *
 * Compatible curves with a knot tolerance: ends within tol are common, a last interior knot
 * within tol of the common end is removed first (error 14 when a curve has none), knots within
 * tol are averaged.
 * @param[in,out]  curves  n + 1 curves, all on stack; changed in place; not null.
 * @param[in]      n       the highest curve index, n >= 0.
 * @param[in]      tol     the knot tolerance (parameter units).
 * @param[in,out]  stack   the stack that owns all the curves' arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCCT": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_TOOCCT": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCCT": a knot vector unfit for the degree;
 *   - 14 "N_TOOCCT": an invalid argument;
 *   - 15 "S_GETKPA": out of memory (reported by the allocator);
 *   - the errors of N_kntmer, N_kntmrt, N_toocde, N_toocrf, N_toocrm, passed on unchanged.
 */
KW_API short N_toocct(Curve **curves, long n, double tol, AllocationStack *stack);
/**
 * @brief Make a curve compatible with one direction of a surface.
 *
 * Makes the curve compatible with the u (direction 1) or v (any other value) direction of the
 * surface on [a, b]; both change in place.
 * @param[in,out]  curve      the curve; changed in place; not null.
 * @param[in,out]  surface    the surface; changed in place; not null.
 * @param[in]      direction  1 (KW_DIR_U) the u direction, any other value the v direction.
 * @param[in]      a          the start of the common range.
 * @param[in]      b          the end of the common range, a < b.
 * @param[in,out]  stack      the stack that owns the arrays of the curve and the surface; not
 *                            null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_TOOCSC": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 2 "N_TOOCSC": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOCSC": a degree outside the range the routine accepts;
 *   - 4 "N_TOOCSC": a knot vector unfit for the degree;
 *   - the errors of N_kntmer, N_kntsca, N_toocde, N_toocrf, N_toosde, N_toosrf, passed on
 *     unchanged.
 */
KW_API short N_toocsc(Curve *curve, Surface *surface, short direction, double a, double b,
                      AllocationStack *stack);
/**
 * @brief Make a set of surfaces compatible (same degrees and knots).
 *
 * Makes the surfaces 0..n compatible in place: one rational kind, a direction whose ranges
 * differ at all mapped onto [0, 1], the largest degrees, exactly merged knot vectors.
 * @param[in,out]  surfaces  n + 1 surfaces, all on stack; changed in place; not null.
 * @param[in]      n         the highest surface index, n >= 0.
 * @param[in,out]  stack     the stack that owns all the surfaces' arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_TOOSCO": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_TOOSCO": a degree outside the range the routine accepts;
 *   - 4 "N_TOOSCO": a knot vector unfit for the degree;
 *   - 14 "N_TOOSCO": an invalid argument;
 *   - 15 "S_GETKPA": out of memory (reported by the allocator);
 *   - the errors of N_kntmer, N_toosde, N_toosrf, passed on unchanged.
 */
KW_API short N_toosco(Surface **surfaces, long n, AllocationStack *stack);

/**
 * @brief Test whether two curves coincide within a tolerance.
 *
 * 1 when the two curves, made compatible in place, have all corresponding control points closer
 * than tol, else 0 (also when a step fails, with NERR set by it). The pointer pair stays on the
 * stack.
 * @param[in,out]  a      the first curve; made compatible in place; not null.
 * @param[in,out]  b      the second curve; made compatible in place; not null.
 * @param[in]      tol    the distance tolerance (model units).
 * @param[in,out]  stack  the stack that owns the arrays of both curves; not null.
 * @return 1 when every pair of corresponding control points is closer than tol, else 0 (also
 *   after a failed step, with NERR set by it).
 *   - 15 "S_GETCUA": out of memory (reported by the allocator);
 *   - the errors of N_toocco, N_toosco, passed on unchanged.
 */
KW_API long U_arecuc(Curve *a, Curve *b, double tol, AllocationStack *stack);
/**
 * @brief Test whether two surfaces coincide within a tolerance.
 *
 * The same for two surfaces; a missing z counts as 0.
 * @param[in,out]  a      the first surface; made compatible in place; not null.
 * @param[in,out]  b      the second surface; made compatible in place; not null.
 * @param[in]      tol    the distance tolerance (model units).
 * @param[in,out]  stack  the stack that owns the arrays of both surfaces; not null.
 * @return 1 when every pair of corresponding control points is closer than tol, else 0 (also
 *   after a failed step, with NERR set by it).
 *   - 15 "S_GETCUA", "S_GETSUA": out of memory (reported by the allocator);
 *   - the errors of N_toocco, N_toosco, passed on unchanged.
 */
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
 * of the copy below, for a neighbour in any of its eight orientations
 * (u and v exchanged or not, each reversed or not). Each copy is first
 * turned to face the patch before it on its line with the right side, and
 * the reversal along that side is then read from its corners as they are
 * after that turn. The input patches are not changed.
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

/* ==== (section: boundary-limited surface knot removal) ==== */
/*
 * A knot is addressed by the index r of its last copy in the knots of its
 * direction and its multiplicity s. EndSelector flags: 1 or 3 select the
 * start boundary of a direction, 2 or 3 its end; other values none.
 * BoundarySide: 1 u-start (row 0), 2 u-end (row n), 3 v-start (column 0),
 * 4 v-end (column m).
 */

/**
 * @brief Trial removal of one copy of a surface knot, computed only where
 *        the cross-boundary derivatives read it.
 *
 * A u knot (direction 1): the columns next to the v boundaries that vflags
 * selects (0 and 1, m - 1 and m) are reduced in full, and when r = p + 1
 * (r = n) and uflags selects u-start (u-end) the two rows next to that
 * boundary (new rows 0, 1, or n - 2, n - 1) are written in every other
 * column; both knot arrays are copied from in and the knot r deleted, and
 * the trial's sizes become in's less one in that direction. Direction 2 is
 * the same with rows and columns exchanged. Other parts of the trial keep
 * what they held. Each line is the library's single removal (the same
 * chains and blend as N_toosra), no tolerance or weight is tested.
 * Another direction only copies the knot arrays and returns 0.
 * @param[in]  in         the surface; a valid record; not null; read only.
 * @param[in]  r          the last index of the knot's run: p+1..n (u), q+1..m (v).
 * @param[in]  s          its multiplicity: 1..p (u), 1..q (v).
 * @param[in]  direction  1 a u knot, 2 a v knot.
 * @param[in]  uflags     EndSelector of the u boundaries.
 * @param[in]  vflags     EndSelector of the v boundaries.
 * @param[out] trial      a surface record with at least in's net and knot
 *                        capacity (the caller's contract, not checked); not null.
 * @return 0 on success; 1 on failure with NERR set, the trial untouched:
 *   - 7 "N_TOOSRD": r outside its range (direction 1 or 2);
 *   - 14 "N_TOOSRD": s outside its range;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_toosrd(Surface *in, long r, long s, short direction, short uflags, short vflags,
                      Surface *trial);

/**
 * @brief Boundary test of a trial removal: how far each selected
 *        cross-boundary derivative curve moves.
 *
 * Runs N_toosrd, then for each boundary tested bounds the distance of the
 * first-derivative curves across it (N_symcbr of in and of the trial,
 * N_symbcd). Direction 1 tests v-start, v-end (vflags), then u-start when
 * r = p + 1 and u-end when r = n (uflags); direction 2 the mirror. All
 * eight results are set to 0 first; a boundary not tested keeps 0.
 * @param[in]  in       the surface; a valid record; not null.
 * @param[out] trial    the trial record, as for N_toosrd; not null.
 * @param[in]  r        the last index of the knot's run.
 * @param[in]  s        its multiplicity.
 * @param[in]  direction  1 a u knot, 2 a v knot; other values test nothing.
 * @param[in]  uflags   EndSelector of the u boundaries.
 * @param[in]  vflags   EndSelector of the v boundaries.
 * @param[out] du0      deviation bound at u-start; not null.
 * @param[out] du1      deviation bound at u-end; not null.
 * @param[out] dv0      deviation bound at v-start; not null.
 * @param[out] dv1      deviation bound at v-end; not null.
 * @param[in]  minima   1 also writes the minima; other values leave them 0.
 * @param[out] mu0      smallest control-point magnitude of in's u-start derivative curve; not null.
 * @param[out] mu1      the same at u-end; not null.
 * @param[out] mv0      the same at v-start; not null.
 * @param[out] mv1      the same at v-end; not null.
 * @return 0 on success; 1 on failure (the results of boundaries already
 *   tested stay written) with NERR set by N_toosrd, N_symcbr or N_symbcd.
 */
KW_API short N_tooste(Surface *in, Surface *trial, long r, long s, short direction,
                      short uflags, short vflags, double *du0, double *du1, double *dv0,
                      double *dv1, short minima, double *mu0, double *mu1, double *mv0,
                      double *mv1);

/**
 * @brief N_toosra with limits on the boundary curves and on the change of
 *        the selected cross-boundary derivatives.
 *
 * The greedy removal of N_toosra; in addition a removal must keep the
 * accumulated error of the boundary curves it moves within tolU (u knots
 * move the curves along u, columns 0 and m) or tolV (v knots, rows 0 and
 * n), and, on the boundaries uEnds and vEnds select, the accumulated
 * deviation of the cross-boundary derivative (N_tooste on a trial
 * removal) within limitU (u boundaries) or limitV (v boundaries): distances,
 * or with angle 1 angles in degrees, the limit then being the sine of the
 * angle times the smallest control-point magnitude of the current
 * derivative curve. A knot that breaks any limit is not tried again.
 * Rational surfaces: tol, tolU and tolV are scaled by wmin / (1 + dmax),
 * the limits are not.
 * @param[in,out] in   the surface; not null; changed when out is in.
 * @param[in]  uEnds   EndSelector of the limited u boundaries.
 * @param[in]  vEnds   EndSelector of the limited v boundaries.
 * @param[in]  angle   1: limitU and limitV are angles in degrees; else distances.
 * @param[in]  tol     the allowed deviation of the surface, model-space units.
 * @param[in]  tolU    the allowed deviation of the boundary curves along u.
 * @param[in]  tolV    the allowed deviation of the boundary curves along v.
 * @param[in]  limitU  the limit of the derivative change at the u boundaries.
 * @param[in]  limitV  the limit of the derivative change at the v boundaries.
 * @param[in]  direction  1 u knots, 2 v knots, 3 both.
 * @param[out] out     the result: in itself, or an empty or large enough record.
 * @param[in,out] stack  the caller's stack (as for N_toosra).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_TOOSRT": direction not 1, 2 or 3 (checked first, nothing changed);
 *   - 2, 3, 4 "N_TOOSRT": an invalid net, degree or knot vector (nothing changed);
 *   - 9 "N_TOOSRT": a pre-allocated out too small;
 *   - the errors of N_tooste (out then holds the knots removed so far,
 *     uncompacted); 15 (allocator's name): out of memory.
 */
KW_API short N_toosrt(Surface *in, short uEnds, short vEnds, short angle, double tol,
                      double tolU, double tolV, double limitU, double limitV, short direction,
                      Surface *out, AllocationStack *stack);

/* ==== (section: knot removal after arc-length reparametrisation) ==== */
/*
 * Each driver gives the record an arc-length parametrisation into out
 * (N_gprcap / N_gprsap with relative accuracy 1e-3: control points kept,
 * knots from 0 to the approximate length) and then removes knots from out
 * in place. out may be in (then in's knots are replaced) or an empty or
 * large enough record on stack; a failure of the removal leaves out
 * reparametrised and possibly partly reduced. Argument errors come from the
 * routines called, under their names.
 */

/**
 * @brief Arc-length reparametrisation, then N_toocra.
 * @param[in,out] in   the curve; a valid record; not null.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[out] out     the result: in, or an empty or large enough record; not null.
 * @param[in,out] stack  the caller's stack: out and the compacted arrays go on it.
 * @return 0 on success; 1 with the errors of N_gprcap or N_toocra.
 */
KW_API short N_tooccl(Curve *in, double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Arc-length reparametrisation, then N_toocrd with one protected knot
 *        index at each selected end.
 * @param[in,out] in   the curve; a valid record; not null.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  type    EndSelector: 1 start, 2 end, 3 both; others protect nothing.
 * @param[out] out     the result: in, or an empty or large enough record; not null.
 * @param[in,out] stack  the caller's stack: out and the compacted arrays go on it.
 * @return 0 on success; 1 with the errors of N_gprcap or N_toocrd.
 */
KW_API short N_tooclt(Curve *in, double tol, short type, Curve *out, AllocationStack *stack);

/**
 * @brief Arc-length reparametrisation, then N_toosra.
 * @param[in,out] in   the surface; a valid record; not null.
 * @param[in]  tol     the allowed deviation in model-space units.
 * @param[in]  direction  1 u, 2 v, 3 both.
 * @param[out] out     the result: in, or an empty or large enough record; not null.
 * @param[in,out] stack  the caller's stack: out and the compacted arrays go on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_TOOSCL": direction not 1, 2 or 3 (before anything is changed);
 *   - the errors of N_gprsap and N_toosra.
 */
KW_API short N_tooscl(Surface *in, double tol, short direction, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Arc-length reparametrisation, then N_toosrt in angle mode.
 * @param[in,out] in   the surface; a valid record; not null.
 * @param[in]  uEnds   EndSelector of the limited u boundaries.
 * @param[in]  vEnds   EndSelector of the limited v boundaries.
 * @param[in]  tol     the allowed deviation of the surface.
 * @param[in]  tolU    the allowed deviation of the boundary curves along u.
 * @param[in]  tolV    the allowed deviation of the boundary curves along v.
 * @param[in]  limitU  the angle limit in degrees at the u boundaries.
 * @param[in]  limitV  the angle limit in degrees at the v boundaries.
 * @param[in]  direction  1 u, 2 v, 3 both.
 * @param[out] out     the result: in, or an empty or large enough record; not null.
 * @param[in,out] stack  the caller's stack: out and the compacted arrays go on it.
 * @return 0 on success; 1 with the errors of N_gprsap or N_toosrt.
 */
KW_API short N_toosct(Surface *in, short uEnds, short vEnds, double tol, double tolU,
                      double tolV, double limitU, double limitV, short direction, Surface *out,
                      AllocationStack *stack);


KW_END_DECLS

#endif /* KNOTWORK_TOOLS_H */
