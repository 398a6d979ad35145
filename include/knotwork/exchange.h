/**
 * @file exchange.h
 * @brief File exchange. Built so far: the join of curve pieces into one composite curve.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure with NERR set (code
 * and reporting name).
 */
#ifndef KNOTWORK_EXCHANGE_H
#define KNOTWORK_EXCHANGE_H

#include <stdio.h>

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: composite curves) ==== */

/**
 * @brief Join curve pieces into one composite curve (continuous at every joint).
 *
 * out = the pieces 0..n joined in order into one curve, continuous at every joint (mode 6: each
 * piece keeps its parameter length; otherwise the range [0, 1] shared by arc length, pieces not
 * longer than tol dropped; mode 2 keeps the outer ends of dropped end pieces). The pieces are
 * re-ranged, raised to the highest degree (new arrays on pieceStack) and given weights and z in
 * place; error 14 when no piece is left.
 * @param[in]      n           the highest piece index, n >= 0.
 * @param[in,out]  pieces      n + 1 curves, re-ranged, raised and re-weighted in place (new
 *                             arrays on pieceStack); not null.
 * @param[in]      mode        6 keeps each piece's parameter length; other values share [0, 1]
 *                             by arc length and drop pieces not longer than tol (mode 2 keeps
 *                             the outer ends of dropped end pieces).
 * @param[in]      tol         the length below which a piece is dropped (model units).
 * @param[out]     out         the composite curve: an empty record (U_inicur) or one large
 *                             enough (error 9).
 * @param[in,out]  pieceStack  the stack that owns the pieces' arrays; not null.
 * @param[in,out]  outStack    the stack on which the result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_IGS102": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_IGS102": a degree outside the range the routine accepts;
 *   - 4 "N_IGS102": a knot vector unfit for the degree;
 *   - 9 "N_IGS102": a pre-allocated result too small;
 *   - 11 "N_IGS102": a numerical failure;
 *   - 14 "N_IGS102": an invalid argument;
 *   - 15 "S_GETF1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_gprcle, N_kntsca, N_toocde, passed on unchanged.
 */
KW_API short N_igs102(long n, Curve **pieces, short mode, double tol, Curve *out,
                      AllocationStack *pieceStack, AllocationStack *outStack);

/* ==== (section: plain-text files) ==== */
/*
 * Text layouts: every real is written in the shortest form that reads
 * back as the same double ("1.5", "1e-17", "-0", "1.7976931348623157e+308":
 * fixed or exponent notation, whichever is shorter), counts and degrees
 * and flags as decimal integers; every number is written and read in the
 * C locale's form (a decimal point) whatever numeric locale the host has
 * set, and the host's locale is left alone. Rational points in homogeneous form, the
 * weight last. A curve file holds n, p, the rational flag (1/0), the
 * dimension (3/2), n+1 point lines (x y | x y z | wx wy w | wx wy wz w)
 * and the knots 0..m; a surface file n m, p q, the rational flag, the
 * (n+1)(m+1) points row by row (x y z or wx wy wz w) and the u, then the v
 * knots. The readers take white-space separated tokens in order and ignore
 * the line structure; a token is converted whole (decimal, exponent or
 * hexadecimal form with an optional sign, inf and nan in any case; a value
 * that underflows reads as 0 of its sign) and a
 * token of more than 400 characters, one that does not convert completely,
 * a value outside its type's range or the end of the file is refused with
 * error 14 under the reader's name. Before anything is allocated a reader
 * checks every size it read: degree 1..min(DMAX, 28) (else 3), n >= p per
 * direction and countable knot and point totals (else 14), and counts that
 * the rest of the file can hold: every number takes at least a character
 * and a separator, so a count asking for more numbers than half the bytes
 * left is refused with 14 at once. On a stream that cannot be positioned
 * (a pipe, a FIFO) the size is unknown: there a reader reads a record's
 * numbers ahead into storage that grows geometrically from a small start
 * as they arrive, and allocates the record only once the stream has
 * delivered them all, so memory follows what the stream holds, not the
 * counts it announces (a stream that ends early gives 14). With
 * check 1 a coordinate, weight or knot that is not a finite number (nan,
 * inf) is refused with 14 under the reader's name, and what the reader
 * prepared for it is released again. The curve array and point readers
 * leave nothing allocated when they fail; the curve and surface readers
 * otherwise leave the prepared record, filled as far as they read.
 * The writers test their stream after writing: a write that failed (the
 * stream's error indicator; for the file-level writers also the close)
 * gives error 18 under the writer's name. A file-level writer then leaves
 * the file as far as it was written (possibly truncated); it removes
 * nothing.
 */

/**
 * @brief Write one curve in the curve text layout on an open stream.
 *
 * The stream is neither flushed nor closed and stands after the last knot.
 * @param[in] curve   the curve; a valid, non-empty record; not null.
 * @param[in] stream  a text stream open for writing; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTCUP": the stream's error indicator is set after writing (a
 *     write failed, or the stream came with the indicator set). Data still
 *     in the stream's buffer can fail only when the caller flushes or
 *     closes it, which the caller then sees.
 */
KW_API short U_outcup(Curve *curve, FILE *stream);

/**
 * @brief Write one curve into a new text file (mode "w").
 * @param[in] curve  the curve; a valid, non-empty record; not null.
 * @param[in] path   the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTCUR": the file cannot be opened (nothing is written), or
 *     a write or the close failed (the file is left as written).
 */
KW_API short U_outcur(Curve *curve, const char *path);

/**
 * @brief Write an array of curves into a new text file: N on the first
 *        line, then curves 0..N one after the other in the curve layout.
 * @param[in] curves  N+1 valid curves; not null unless N = -1.
 * @param[in] N       highest index of the array, -1 for none (the file
 *                    then holds the single line "-1").
 * @param[in] path    the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTCUA": the file cannot be opened, or a write or the close
 *     failed (the file is left as written).
 */
KW_API short U_outcua(Curve **curves, long N, const char *path);

/**
 * @brief Write one surface in the surface text layout on an open stream.
 *
 * z is always written; a 2-D surface writes its z marker (DBL_MAX) as
 * 1.7976931348623157e+308, which reads back as the same value.
 * @param[in] surface  the surface; a valid, non-empty record; not null.
 * @param[in] stream   a text stream open for writing; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTSUP": the stream's error indicator is set after writing,
 *     as for U_outcup.
 */
KW_API short U_outsup(Surface *surface, FILE *stream);

/**
 * @brief Write one surface into a new text file (mode "w").
 * @param[in] surface  the surface; a valid, non-empty record; not null.
 * @param[in] path     the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTSUR": the file cannot be opened, or a write or the close
 *     failed (the file is left as written).
 */
KW_API short U_outsur(Surface *surface, const char *path);

/**
 * @brief Write a point list into a new text file: n, then one "x y z"
 *        line per point.
 * @param[in] points  the n+1 points; not null unless n = -1.
 * @param[in] n       highest point index, -1 for an empty list.
 * @param[in] path    the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTP1D": the file cannot be opened, or a write or the close
 *     failed (the file is left as written).
 */
KW_API short U_outp1d(Point *points, long n, const char *path);

/**
 * @brief Write a point array into a new text file: "n m", then the
 *        (n+1)(m+1) points row by row as "x y z" lines.
 * @param[in] rows  n+1 row pointers, each to m+1 points; not null unless
 *                  the array is empty.
 * @param[in] n     highest row index, >= -1.
 * @param[in] m     highest column index, >= -1.
 * @param[in] path  the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_OUTP2D": the file cannot be opened, or a write or the close
 *     failed (the file is left as written).
 */
KW_API short U_outp2d(Point **rows, long n, long m, const char *path);

/**
 * @brief Read one curve in the curve text layout from an open stream.
 *
 * A rational flag other than 0 reads as rational, a dimension other than
 * 2 as 3-D; the values a kind omits get the z and weight markers. With
 * check 1 the curve is then checked (definition, weights, knots) and
 * normalised: weights all within WTOL of each other are dropped (points
 * divided by them), and a curve whose z are all 0 becomes 2-D. The stream
 * is left open, right after the last value read.
 * @param[out] curve   the result: an empty record (U_inicur) or one with
 *                     room for n+1 points and n+p+2 knots; not null.
 * @param[in]  stream  a text stream open for reading; not null.
 * @param[in]  check   1 checks and normalises; any other value reads the
 *                     curve as it stands.
 * @param[in,out] stack  the caller's stack; an empty curve's arrays are
 *                       allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "U_INPCUP": a degree below 1 or above DMAX (at most 28);
 *   - 14 "U_INPCUP": a value that cannot be read, n < p, n + p + 2
 *     beyond a long, more points and knots than the rest of the stream
 *     can hold, or (check 1) a value that is not finite (an empty curve
 *     is then released and left empty);
 *   - 9 "U_INPCUP": the pre-allocated curve is too small;
 *   - 15 (the allocator's name): out of memory;
 *   - 1, 4, 5 "U_INPCUP" (check 1): invalid definition, knots or weights.
 */
KW_API short U_inpcup(Curve *curve, FILE *stream, short check, AllocationStack *stack);

/**
 * @brief Read one curve from a text file (mode "r"), as U_inpcup does.
 * @param[out] curve  the result, as for U_inpcup; not null.
 * @param[in]  path   the file name, zero-terminated; not null.
 * @param[in]  check  1 checks and normalises; any other value does not.
 * @param[in,out] stack  the caller's stack for the curve's arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_INPCUR": the file cannot be opened;
 *   - the errors of U_inpcup, under "U_INPCUP".
 */
KW_API short U_inpcur(Curve *curve, const char *path, short check, AllocationStack *stack);

/**
 * @brief Read an array of curves from a text file (mode "r").
 *
 * The pointer array and every curve are new storage on the stack; the
 * outputs are written only when all N+1 curves were read (and, with
 * check 1, checked and normalised as in U_inpcup). On failure everything
 * the call allocated is released again.
 * @param[out] curves  receives the array of N+1 curve pointers; not null.
 * @param[out] N       receives the highest index (-1 for an empty array);
 *                     not null.
 * @param[in]  path    the file name, zero-terminated; not null.
 * @param[in]  check   1 checks and normalises each curve; other values do not.
 * @param[in,out] stack  the caller's stack; everything read is allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_INPCUA": the file cannot be opened;
 *   - 3 "U_INPCUA": a degree below 1 or above DMAX (at most 28);
 *   - 14 "U_INPCUA": a value that cannot be read, N < -1, n < p,
 *     n + p + 2 beyond a long, more curves (four numbers each at least) or
 *     a curve with more points and knots than the rest of the file can
 *     hold, or (check 1) a value that is not finite;
 *   - 15 "U_INPCUA": out of memory (after the allocator's own 15);
 *   - 1, 4, 5 "U_INPCUA" (check 1): invalid definition, knots or weights.
 */
KW_API short U_inpcua(Curve ***curves, long *N, const char *path, short check,
                      AllocationStack *stack);

/**
 * @brief Read one surface in the surface text layout from an open stream.
 *
 * The z marker is never set (a 2-D surface's written marker reads back as
 * DBL_MAX). With check 1 the surface is checked (definition, weights, both
 * knot vectors) and weights all within WTOL of each other are dropped.
 * @param[out] surface  the result: an empty record (U_inisur) or one with
 *                      room for the sizes read; not null.
 * @param[in]  stream   a text stream open for reading; not null.
 * @param[in]  check    1 checks and normalises; other values do not.
 * @param[in,out] stack  the caller's stack for an empty surface's arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "U_INPSUP": a degree below 1 or above DMAX (at most 28);
 *   - 14 "U_INPSUP": a value that cannot be read, n < p or m < q, a
 *     knot or point count beyond a long, more points and knots than the
 *     rest of the stream can hold, or (check 1) a value that is not finite
 *     (an empty surface is then released and left empty);
 *   - 9 "U_INPSUP": the pre-allocated surface is too small;
 *   - 15 (the allocator's name): out of memory;
 *   - 13 "U_INPSUP": a rational flag other than 0 and 1;
 *   - 2, 4, 5 "U_INPSUP" (check 1): invalid definition, knots or weights.
 */
KW_API short U_inpsup(Surface *surface, FILE *stream, short check, AllocationStack *stack);

/**
 * @brief Read one surface from a text file (mode "r"), as U_inpsup does.
 * @param[out] surface  the result, as for U_inpsup; not null.
 * @param[in]  path     the file name, zero-terminated; not null.
 * @param[in]  check    1 checks and normalises; other values do not.
 * @param[in,out] stack  the caller's stack for the surface's arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_INPSUR": the file cannot be opened;
 *   - the errors of U_inpsup, under "U_INPSUP".
 */
KW_API short U_inpsur(Surface *surface, const char *path, short check, AllocationStack *stack);

/**
 * @brief Read a point list from a text file (mode "r").
 *
 * The outputs are written only on success; on failure the array is
 * released again.
 * @param[out] points  receives the new array of n+1 points; not null.
 * @param[out] n       receives the highest index (-1: empty); not null.
 * @param[in]  path    the file name, zero-terminated; not null.
 * @param[in,out] stack  the caller's stack; the array is allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_INPP1D": the file cannot be opened;
 *   - 14 "U_INPP1D": a value that cannot be read, n < -1, or more points
 *     than the rest of the file can hold;
 *   - 15 "S_GETP1D": out of memory.
 */
KW_API short U_inpp1d(Point **points, long *n, const char *path, AllocationStack *stack);

/**
 * @brief Read a point array from a text file (mode "r").
 *
 * The outputs are written only on success; on failure the array is
 * released again. Rows without points take nothing in the file, so their
 * number could not be bounded by it: m = -1 is read only with n = -1 or
 * n = 0 (at most one empty row), and refused with 14 for n > 0.
 * @param[out] rows  receives the new array of n+1 rows of m+1 points; not null.
 * @param[out] n     receives the highest row index; not null.
 * @param[out] m     receives the highest column index; not null.
 * @param[in]  path  the file name, zero-terminated; not null.
 * @param[in,out] stack  the caller's stack; the array is allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 18 "U_INPP2D": the file cannot be opened;
 *   - 14 "U_INPP2D": a value that cannot be read, n or m < -1, m = -1
 *     with n > 0, (n+1)(m+1) beyond a long, or more points than the rest
 *     of the file can hold;
 *   - 15 "S_GETP2D": out of memory.
 */
KW_API short U_inpp2d(Point ***rows, long *n, long *m, const char *path,
                      AllocationStack *stack);


/* ==== (section: printing) ==== */
/*
 * Listings on the standard output in the text files' layouts, but with
 * every real as "%18.16f" (fixed point, 16 decimals, in at least 18
 * columns) in the C locale's form whatever the host's locale (rational
 * points homogeneous with the weight last). A pause prints
 * "Hit any key to continue...\n" and reads two characters with getchar
 * (on a terminal: a key and Enter; Enter alone leaves the pause waiting
 * for one more character); a closed standard input makes it return at
 * once. The printers allocate and open nothing and report no error.
 */

/**
 * @brief Print a curve: n, p, the rational flag, the dimension, a pause,
 *        the control points, a pause, the knots 0..m.
 *
 * A point line holds x y, x y z, wx wy w or wx wy wz w with two blanks
 * between the values, as the curve's kind gives.
 * @param[in] curve  the curve; a valid, non-empty record; not null.
 * @return 0 (there is no failure).
 */
KW_API short U_prtcur(Curve *curve);

/**
 * @brief Print a surface: "n m", "p q", the rational flag, a pause, each
 *        row's m+1 points followed by a pause, one more pause, the u knots,
 *        a pause, the v knots.
 *
 * A point line holds x y z or wx wy wz w with one blank between the values.
 * @param[in] surface  the surface; a valid, non-empty record; not null.
 * @return 0 (there is no failure).
 */
KW_API short U_prtsur(Surface *surface);

/**
 * @brief Print a curve function: n, p, a pause, the n+1 coefficients, a
 *        pause, the knots 0..m (their highest index is not printed).
 * @param[in] function  the function; a valid, non-empty record; not null.
 */
KW_API void U_prtcfn(CurveFunction *function);

/**
 * @brief Print a surface function: "n m", "p q", a pause, each row's m+1
 *        coefficients one per line followed by a pause, one more pause, the
 *        u knots, a pause, the v knots.
 * @param[in] function  the function; a valid, non-empty record; not null.
 */
KW_API void U_prtsfn(SurfaceFunction *function);

/**
 * @brief Print a knot vector: m, a pause, the m+1 knots, a pause.
 * @param[in] knots  the knot vector; m >= 0; not null.
 */
KW_API void U_prtknt(KnotVector *knots);


/* ==== (section: IGES output files) ==== */
/*
 * Complete IGES files (Start, Global, Directory Entry, Parameter Data and
 * Terminate sections) of lines (entity 110), rational B-spline curves
 * (126) and surfaces (128), unit inches. Every record is exactly 80
 * columns of printable ASCII. Every real (knots, weights, coordinates,
 * ranges, normals, the resolution and the largest coordinate of the Global
 * section) is written in the shortest form that reads back as the same
 * double, with a decimal point and, where shorter, an exponent E ("1.0",
 * "0.001", "1.0E-15", "-0.0"), in the C locale's form whatever the host's
 * locale. An entity's parameters are packed into the 64 data columns of
 * its Parameter Data records, each parameter with its delimiter on one
 * record (never split across two); the header, each knot list, each
 * column of weights, each control point, each range and the normal begin
 * a new record. The parameter line count of the Directory Entry is the
 * number of records so written. The path is written in global parameter 4
 * right-aligned in 30 columns (a longer path as its last 30 characters),
 * each byte outside printable ASCII (a newline, a byte of a UTF-8
 * character) as '_'; the file itself is written at the path as given.
 * Before the file is created the writers refuse (error 14) a resolution
 * tol that is not positive and finite, values that are not finite
 * (coordinates, knots, weights) and data whose Directory Entry or
 * Parameter Data section would pass 9,999,999 records; they then compute
 * the boxes of the curves and surfaces for the largest-coordinate
 * parameter, and a box failure returns 1 with its error. The writers only
 * read their inputs. A write or close that fails gives error 18; the file
 * is then left as far as it was written (possibly truncated), not removed.
 * Curve flags: planar when 2-D and not straight within tol, closed when
 * the curve's end points (at the ends of its domain) lie within tol of
 * each other, polynomial when non-rational or all weights exactly 1
 * (weights then written as 1.0). The parameter range of an entity is its
 * domain, [U[p], U[m-p]] per direction (the first and last knot of a
 * clamped record). The two dates of the Global section (parameters 18 and
 * 25) are the time the file is written, in UTC, as 15HYYYYMMDD.HHNNSS.
 */

/**
 * @brief Write curves 0..n as IGES rational B-spline curve entities.
 *
 * Entity i gets the colour (i + 2) mod 8; the product identification is
 * "Vuvi 7.0".
 * @param[in] curves  n+1 valid curves; not null.
 * @param[in] n       highest curve index, >= 0.
 * @param[in] tol     minimum resolution written in the file, the
 *                    straightness tolerance of the planar flag and the
 *                    distance of the end points of a closed curve;
 *                    positive and finite.
 * @param[in] path    the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "U_CUTIGS": n < 0, tol not positive or not finite, a value that
 *     is not finite, or more than 9,999,999 records in a section (no file
 *     is created);
 *   - 18 "U_CUTIGS": the file cannot be opened, or a write or the close
 *     failed (the file is left as written);
 *   - 15 (the allocator's name): out of memory in a box computation (no file).
 */
KW_API short U_cutigs(Curve **curves, long n, double tol, const char *path);

/**
 * @brief Write surfaces 0..n as IGES rational B-spline surface entities.
 *
 * Entity i gets the colour (i + 2) mod 8; the resolution written is MTOL
 * (which must then be positive and finite, else error 14) and the product
 * identification "Vuvi 7.0".
 * @param[in] surfaces  n+1 valid surfaces; not null.
 * @param[in] n         highest surface index, >= 0.
 * @param[in] path      the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "U_SUTIGS": n < 0, MTOL not positive or not finite, a value that
 *     is not finite, or more than 9,999,999 records in a section (no file
 *     is created);
 *   - 18 "U_SUTIGS": the file cannot be opened, or a write or the close
 *     failed (the file is left as written);
 *   - 15 (the allocator's name): out of memory in a box computation (no file).
 */
KW_API short U_sutigs(Surface **surfaces, long n, const char *path);

/**
 * @brief Write lines, curves and surfaces with the caller's colours into
 *        one IGES file: all lines (110), then all curves (126), then all
 *        surfaces (128); product identification "Vuvi 8.0".
 *
 * A kind whose count is negative is absent and its arrays are not read
 * (they may be null).
 * @param[in] lines           nl+1 pointers, each to two consecutive points
 *                            (start, end).
 * @param[in] nl              highest line index, < 0 for none.
 * @param[in] lineColours     nl+1 colour numbers, each in
 *                            -9,999,999..99,999,999.
 * @param[in] curves          nc+1 valid curves.
 * @param[in] nc              highest curve index, < 0 for none.
 * @param[in] curveColours    nc+1 colour numbers, in the same range.
 * @param[in] surfaces        ns+1 valid surfaces.
 * @param[in] ns              highest surface index, < 0 for none.
 * @param[in] surfaceColours  ns+1 colour numbers, in the same range.
 * @param[in] tol             minimum resolution, straightness tolerance
 *                            and the closed curves' end-point distance;
 *                            positive and finite.
 * @param[in] path            the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set (the name as written,
 *         in lower case after "U_"):
 *   - 14 "U_lcsigs": nl, nc and ns all negative, tol not positive or not
 *     finite, a colour outside its range, a value that is not finite, or
 *     more than 9,999,999 records in a section (no file is created);
 *   - 18 "U_lcsigs": the file cannot be opened, or a write or the close
 *     failed (the file is left as written);
 *   - 15 (the allocator's name): out of memory in a box computation (no file).
 */
KW_API short U_lcsigs(Point **lines, long nl, long *lineColours, Curve **curves, long nc,
                      long *curveColours, Surface **surfaces, long ns, long *surfaceColours,
                      double tol, const char *path);


/* ==== (section: IGES point markers, control polygons and nets) ==== */
/*
 * Points as small crosses or cubes and the control polygons and nets of
 * curves and surfaces, as IGES line entities written by U_lcsigs (its
 * layout, checks and errors, which pass through unchanged). The segments
 * (Euclidean points) are built on the routine's own stack, which is
 * released on every exit; an allocation failure writes no file.
 */

/**
 * @brief Write every point as a cross (marker 1: three segments of
 *        length 2 size along x, y, z) or a cube (marker 2: the twelve
 *        edges of the cube of half edge size) of line entities.
 * @param[in] points  the n+1 points; not null unless n = -1.
 * @param[in] n       highest point index, >= -1 (n = -1 writes nothing:
 *                    error 14 from U_lcsigs).
 * @param[in] tol     resolution written in the file; positive and finite.
 * @param[in] colour  the colour of every segment, -9,999,999..99,999,999.
 * @param[in] marker  1 cross, 2 cube.
 * @param[in] size    half the arm length of a cross or the edge of a cube.
 * @param[in] path    the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "U_P1DIGS": a marker other than 1 and 2, n < -1, or a segment
 *     count 3(n+1) or 12(n+1) beyond a long (checked before allocating);
 *   - 15 "S_GETP2D" or "S_GETI1D": out of memory (no file);
 *   - the errors of U_lcsigs, under "U_lcsigs" (14 for n = -1 or a tol
 *     that is not positive and finite, 18).
 */
KW_API short U_p1digs(Point *points, long n, double tol, long colour, long marker, double size,
                      const char *path);

/**
 * @brief Write the control polygons of curves 0..nc as line entities,
 *        optionally with the curves themselves.
 * @param[in] curves         nc+1 valid curves; not null unless nc < 0.
 * @param[in] nc             highest curve index.
 * @param[in] tol            resolution and straightness tolerance; positive and finite.
 * @param[in] writeCurves    1 writes the curves too; any other value does not.
 * @param[in] curveColours   nc+1 colour numbers of the curves (read only
 *                           when the curves are written).
 * @param[in] writePolygons  not 0: write the polygons (segment i-1 to i of
 *                           every curve); 0: none.
 * @param[in] polygonColour  the colour of every polygon segment.
 * @param[in] path           the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETP2D" or "S_GETI1D": out of memory (no file);
 *   - the errors of U_lcsigs (14 "U_lcsigs" when nothing is left to write
 *     or tol is not positive and finite, 18 "U_lcsigs" for a failed write).
 */
KW_API short U_cpligs(Curve **curves, long nc, double tol, short writeCurves, long *curveColours,
                      short writePolygons, long polygonColour, const char *path);

/**
 * @brief Write the control nets of surfaces 0..ns as line entities,
 *        optionally with the surfaces themselves.
 *
 * Segments run along u column by column, then along v row by row; a net
 * closed in v (u) within MTOL draws its coinciding last column (row) once.
 * @param[in] surfaces        ns+1 valid surfaces; not null unless ns < 0.
 * @param[in] ns              highest surface index.
 * @param[in] tol             resolution written in the file; positive and finite.
 * @param[in] writeSurfaces   1 writes the surfaces too; other values do not.
 * @param[in] surfaceColours  ns+1 colour numbers of the surfaces (read
 *                            only when the surfaces are written).
 * @param[in] writeNets       not 0: write the nets; 0: none.
 * @param[in] netColour       the colour of every net segment.
 * @param[in] path            the file name, zero-terminated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETP2D" or "S_GETI1D": out of memory (no file);
 *   - the errors of U_lcsigs (14 "U_lcsigs" when nothing is left to write
 *     or tol is not positive and finite, 18 "U_lcsigs" for a failed write).
 */
KW_API short U_spligs(Surface **surfaces, long ns, double tol, short writeSurfaces,
                      long *surfaceColours, short writeNets, long netColour, const char *path);


/* ==== (section: IGES rational B-spline entities) ==== */
/*
 * Entities 126 and 128 as the host hands them over: 0-based arrays, the
 * knot at array index i of an entity of degree M being the IGES knot
 * T(i - M), control points in Euclidean coordinates, two-dimensional
 * weights and points with rows along the first IGES index (u). The result
 * is a clamped record on the caller's stack whose knot range is exactly
 * the entity's parameter range, end knots of multiplicity p+1 and interior
 * knots of multiplicity at most p. Rationality is decided from the weights
 * (exact comparison with the first), not from the entity's flags.
 */

/**
 * @brief Check a knot array and a parameter range for an entity of
 *        degree p: knots[p] <= range[0] < range[1] <= knots[m-p] and the
 *        knots non-decreasing, tested in that order.
 * @param[in] knots  the m+1 knots; not null.
 * @param[in] m      highest knot index.
 * @param[in] p      the degree.
 * @param[in] range  the two ends of the parameter range; not null.
 * @return 0 when the knots and range fit; 1 with NERR set:
 *   - 4 "N_IGSVKB": p < 0 or m < p (nothing is read), a range outside
 *     the knots or empty (a range end that is not a number included), or
 *     a decreasing knot.
 */
KW_API short N_igsvkb(double *knots, long m, short p, double *range);

/**
 * @brief Clip a curve in place to [range[0], range[1]] and clamp it there.
 *
 * The range is first checked as N_igsvkb does. A loose first or last knot
 * (one copy short of a clamped end at the range end) is set to the range
 * end in the curve's knot array; a curve already clamped at both ends is
 * left as it is. Otherwise the kept control points are clamped at both
 * ends by knot insertion into new arrays on stack, and the old arrays are
 * released from it (parts not on that stack stay where they are).
 * @param[in,out] curve  a valid curve; not null.
 * @param[in]     range  the two ends of the new range; not null.
 * @param[in,out] stack  the stack of the new arrays.
 * @return 0 on success; 1 on failure with NERR set (the curve keeps its
 *         old parts):
 *   - 4 "N_IGSVKB": the range does not fit the knots;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igsccp(Curve *curve, double *range, AllocationStack *stack);

/**
 * @brief Remove surplus knot multiplicity from a curve in place.
 *
 * Interior runs above p keep p copies and one control point, the
 * homogeneous midpoint of the curve's left and right limits at that knot
 * (the points between them have no influence); end runs above p+1 keep
 * p+1 copies and drop the control points whose basis functions vanish, so
 * the curve keeps its shape. When points were removed the curve is
 * compacted onto stack (U_curcmp).
 * @param[in,out] curve  a valid curve with non-decreasing knots; not null.
 * @param[in,out] stack  the stack of the compacted arrays.
 * @return 0 on success; 1 with error 15 (out of memory while compacting).
 */
KW_API short N_igscsk(Curve *curve, AllocationStack *stack);

/**
 * @brief Clip a surface in place to urange x vrange, as N_igsccp does for
 *        a curve: first along u (every column), then along v (every row).
 * @param[in,out] surface  a valid surface; not null.
 * @param[in]     urange   the two ends of the u range; not null.
 * @param[in]     vrange   the two ends of the v range; not null.
 * @param[in,out] stack    the stack of the new arrays.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 4 "N_IGSVKB": a range does not fit its knots (checked for both
 *     directions before anything changes);
 *   - 15 (the allocator's name): out of memory (the surface keeps the
 *     parts of the last direction completed).
 */
KW_API short N_igsscp(Surface *surface, double *urange, double *vrange, AllocationStack *stack);

/**
 * @brief Remove surplus knot multiplicity from a surface in place, as
 *        N_igscsk does for a curve: first in u (whole rows of the net),
 *        then in v (whole columns); compacted onto stack (U_surcmp).
 * @param[in,out] surface  a valid surface with non-decreasing knots; not null.
 * @param[in,out] stack    the stack of the compacted arrays.
 * @return 0 on success; 1 with error 15 (out of memory while compacting).
 */
KW_API short N_igsssk(Surface *surface, AllocationStack *stack);

/**
 * @brief Build the curve of a rational B-spline curve entity (126).
 *
 * Rational when some weight differs from W[0] (then (w x, w y, w z, w)),
 * else the points unweighted. A stored coordinate above 1e100 in magnitude
 * becomes 0; when every weighted z is exactly 0 (tested before that) the
 * curve is 2-D. The curve is then clipped to V (N_igsccp) and cleared of
 * surplus multiplicity (N_igscsk).
 * @param[in]  K      highest control-point index, >= 0.
 * @param[in]  M      the degree, 1..DMAX (at most 28).
 * @param[in]  T      the K+M+2 knots; not null.
 * @param[in]  W      the K+1 weights, each in [WMIN, WMAX]; not null.
 * @param[in]  P      the K+1 Euclidean control points; not null.
 * @param[in]  V      the parameter range V(0), V(1); not null.
 * @param[out] out    the result: an empty curve or one large enough; not null.
 * @param[in,out] stack  the caller's stack; the curve's arrays go on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_IGS126": M outside 1..DMAX;
 *   - 14 "N_IGS126": K < 0 or K + M + 2 beyond a long (nothing is read);
 *   - 5 "N_IGS126": a weight outside [WMIN, WMAX] or not a number;
 *   - 4 "N_IGSVKB": knots or range invalid;
 *   - 9 "N_IGS126": the pre-allocated curve is too small;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igs126(long K, short M, double *T, double *W, Point *P, double *V, Curve *out,
                      AllocationStack *stack);

/**
 * @brief Build the surface of a rational B-spline surface entity (128).
 *
 * Rational when some W[i][j] differs from W[0][0]; coordinates are stored
 * unchanged (weighted when rational) and the surface is always 3-D. It is
 * clipped to U x V (N_igsscp) and cleared of surplus multiplicity
 * (N_igsssk).
 * @param[in]  K1     highest control-point index in u, >= 0.
 * @param[in]  K2     highest control-point index in v, >= 0.
 * @param[in]  M1     the degree in u, 1..DMAX (at most 28).
 * @param[in]  M2     the degree in v, 1..DMAX (at most 28).
 * @param[in]  S      the K1+M1+2 u knots; not null.
 * @param[in]  T      the K2+M2+2 v knots; not null.
 * @param[in]  W      K1+1 rows of K2+1 weights, each in [WMIN, WMAX]; not null.
 * @param[in]  P      K1+1 rows of K2+1 Euclidean points; not null.
 * @param[in]  U      the u range U(0), U(1); not null.
 * @param[in]  V      the v range V(0), V(1); not null.
 * @param[out] out    the result: an empty surface or one large enough; not null.
 * @param[in,out] stack  the caller's stack; the surface's arrays go on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_IGS128": a degree outside 1..DMAX;
 *   - 14 "N_IGS128": K1 or K2 < 0, or a knot or point count beyond a long;
 *   - 5 "N_IGS128": a weight outside [WMIN, WMAX] or not a number;
 *   - 4 "N_IGSVKB": knots or range invalid in u or v;
 *   - 9 "N_IGS128": the pre-allocated surface is too small;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igs128(long K1, long K2, short M1, short M2, double *S, double *T, double **W,
                      Point **P, double *U, double *V, Surface *out, AllocationStack *stack);

/* ==== (section: IGES periodic entities) ==== */
/*
 * A periodic direction of degree p and highest index K has the run of s
 * equal knots ending at array index p+K (counted downward, stopped at 0).
 * Unwrapping extends the knots periodically (p in front, p-s+1 behind) and
 * the control points by wrap-around copies to K' = K + p - s; when s < p
 * the entity's point 0 is not used. The outputs have the layout of the
 * entity data of N_igs126 / N_igs128.
 */

/**
 * @brief Build the periodic knot array X[0..K+2p-s+1] from the knots
 *        T(0)..T(K).
 * @param[in]  K     highest index of the knots given, >= 1.
 * @param[in]  p     the degree, >= 2.
 * @param[in]  T0    the K+1 knots T(0)..T(K) (the entity array from
 *                   index p); not null.
 * @param[in]  s     the end run length, 1..p.
 * @param[out] out   room for K+2p-s+2 knots; not null.
 * @param[out] mout  receives the highest index K+2p-s+1; not null.
 * @return 0 on success; 1 with error 14 "N_IGSPNK" when p <= 1, s <= 0,
 *         s > p or K < 1 (nothing is written).
 */
KW_API short N_igspnk(long K, short p, double *T0, long s, double *out, long *mout);

/**
 * @brief Wrap the points in[0..a] into out[0..a+p-s+1]: c = (p-s+1)/2
 *        copies of the last points in front, p-s+1-c of the first behind.
 * @param[in]  a     highest input index, >= max(0, c-1).
 * @param[in]  p     the degree, >= 2.
 * @param[in]  in    a+1 Points (kind 1) or ControlPoints (other kinds);
 *                   may be out itself (it then has room for a+p-s+2).
 * @param[in]  kind  1 Points, otherwise ControlPoints.
 * @param[in]  s     the end run length, 1..p.
 * @param[out] nout  receives a+p-s+1; not null.
 * @param[out] out   room for a+p-s+2 elements of the kind; not null.
 * @return 0 on success; 1 with error 14 "N_IGSPNC" when p <= 1, s <= 0,
 *         s > p or a < max(0, c-1) (nothing is written).
 */
KW_API short N_igspnc(long a, short p, void *in, short kind, long s, long *nout, void *out);

/**
 * @brief Unwrap a periodic curve entity into open entity data.
 *
 * Weights W[1..K] all equal give that weight to every output point (W[0]
 * is not used); otherwise the points are wrapped in homogeneous form. The
 * outputs are written only on success; the arrays are on stack.
 * @param[in]  K         highest control-point index, >= M.
 * @param[in]  M         the degree, >= 2.
 * @param[in]  T         the K+M+2 knots; not null.
 * @param[in]  W         the K+1 weights; not null.
 * @param[in]  P         the K+1 points; not null.
 * @param[in]  periodic  must be 1.
 * @param[out] Kout      receives K'; not null.
 * @param[out] Tout      receives the K'+M+2 knots; not null.
 * @param[out] Wout      receives the K'+1 weights; not null.
 * @param[out] Pout      receives the K'+1 points; not null.
 * @param[in,out] stack  the caller's stack for the outputs.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGSPCN": periodic not 1, M <= 1, K < M or sizes beyond a long
 *     (before any allocation);
 *   - 14 "N_IGSPNK": an end run longer than the degree;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igspcn(long K, short M, double *T, double *W, Point *P, short periodic,
                      long *Kout, double **Tout, double **Wout, Point **Pout,
                      AllocationStack *stack);

/**
 * @brief Unwrap a periodic surface entity into open entity data, in u
 *        (direction 1), v (2) or both (3).
 *
 * A direction that is not periodic keeps its index and gets no knot array
 * (its output pointer is not written). Each output pointer is written as
 * soon as its array is allocated (u knots, v knots, weights, points), so
 * after a failure some may already refer to arrays on stack. With
 * direction 3 the u-unwrapped net is kept as control points on stack.
 * Non-rational nets (all weights W[0][0]) give every output weight W[0][0].
 * @param[in]  K1         highest index in u (>= M1 when periodic in u).
 * @param[in]  K2         highest index in v (>= M2 when periodic in v).
 * @param[in]  M1         the degree in u (>= 2 when periodic in u).
 * @param[in]  M2         the degree in v (>= 2 when periodic in v).
 * @param[in]  S          the K1+M1+2 u knots; not null.
 * @param[in]  T          the K2+M2+2 v knots; not null.
 * @param[in]  W          K1+1 rows of K2+1 weights; not null.
 * @param[in]  P          K1+1 rows of K2+1 points; not null.
 * @param[in]  direction  1 u, 2 v, 3 both.
 * @param[in]  periodic   must be 1.
 * @param[out] K1out      receives K1'; not null.
 * @param[out] K2out      receives K2'; not null.
 * @param[out] Sout       receives the u knots when periodic in u; not null.
 * @param[out] Tout       receives the v knots when periodic in v; not null.
 * @param[out] Wout       receives K1'+1 rows of K2'+1 weights; not null.
 * @param[out] Pout       receives K1'+1 rows of K2'+1 points; not null.
 * @param[in,out] stack   the caller's stack for the outputs.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGSPSN": periodic not 1, a periodic direction with M <= 1 or
 *     K < M, a negative index, or sizes beyond a long (before allocating);
 *   - 13 "N_IGSPSN": direction outside 1..3 (before allocating);
 *   - 14 "N_IGSPNK": an end run longer than the degree;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igspsn(long K1, long K2, short M1, short M2, double *S, double *T, double **W,
                      Point **P, short direction, short periodic, long *K1out, long *K2out,
                      double **Sout, double **Tout, double ***Wout, Point ***Pout,
                      AllocationStack *stack);


/* ==== (section: IGES arc, conic, copious-data and line entities) ==== */
/*
 * The entity's parameter data as the host read them, in the entity's order;
 * the entity's transformation matrix is not applied. Results are curves
 * prepared on the caller's stack: an empty record (U_inicur) is allocated
 * there, a record with storage must hold the sizes (error 9).
 */

/**
 * @brief Build the circular arc of a circular arc entity (100).
 *
 * The arc runs counter-clockwise from the start to the end point about the
 * centre in the plane z = ZT, radius the mean of the two end distances. Its
 * first and last control points are the exact end points (times their
 * weights) and its parameter is the polar angle in radians: the knots run
 * from the start angle as in [0, 2 pi) to the end angle, above as and at
 * most as + 2 pi. End points closer than tol give the full circle
 * [as, as + 2 pi]; an end point off the start point in the start's
 * direction also closes the turn.
 * @param[in]  ZT     z of the arc's plane.
 * @param[in]  X1     x of the centre.
 * @param[in]  Y1     y of the centre.
 * @param[in]  X2     x of the start point.
 * @param[in]  Y2     y of the start point.
 * @param[in]  X3     x of the end point.
 * @param[in]  Y3     y of the end point.
 * @param[in]  type   CircleType of the arc: 2, 4 or 5.
 * @param[in]  tol    model-space tolerance of the radius and the closing test, >= 0.
 * @param[out] out    the arc, rational and 3-D; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGS100": mean radius below tol (or not a number);
 *   - 17 "G_VECCOS": the start point, or the end point of an arc that is not
 *     a full circle, at the centre;
 *   - the errors of N_concir (13 for a bad type, 9, 15).
 */
KW_API short N_igs100(double ZT, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                      short type, double tol, Curve *out, AllocationStack *stack);

/**
 * @brief Build the conic arc of a conic arc entity (104) in standard position.
 *
 * The conic A x^2 + B xy + C y^2 + D x + E y + F = 0 is classified from
 * its coefficients (a coefficient is negligible below 1e-7 times the
 * largest magnitude): a parabola y = k x^2 or x = k y^2 with its vertex at
 * the origin, an ellipse or a hyperbola centred at the origin, axes along
 * x and y. Ellipses are built by N_conell about (0, 0, ZT) between the
 * eccentric angles of the end points in degrees (start in (0, 360], end
 * above it); parabolas and hyperbolas by N_conarc from the end points, their
 * tangents and a middle point of the arc.
 * @param[in]  A      coefficient of x^2.
 * @param[in]  B      coefficient of xy; must be negligible.
 * @param[in]  C      coefficient of y^2.
 * @param[in]  D      coefficient of x.
 * @param[in]  E      coefficient of y.
 * @param[in]  F      constant term.
 * @param[in]  ZT     z of the conic's plane.
 * @param[in]  X1     x of the start point.
 * @param[in]  Y1     y of the start point.
 * @param[in]  X2     x of the end point.
 * @param[in]  Y2     y of the end point.
 * @param[in]  type   CircleType of an ellipse (2, 4 or 5); unused otherwise.
 * @param[out] out    the arc; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGS104": largest coefficient below ZCTL (or not finite); no
 *     quadratic term; an xy term; a parabola whose vertex is not at the
 *     origin or whose axis is not x or y; a central conic whose centre is
 *     not the origin or whose F is negligible; an ellipse without real points;
 *   - 11 "N_IGS104": F/A, F/C or a hyperbola tangent slope cannot be formed
 *     safely (an end point on the axis y = 0 or x = 0 of its branch);
 *   - the errors of N_conell and N_conarc.
 */
KW_API short N_igs104(double A, double B, double C, double D, double E, double F, double ZT,
                      double X1, double Y1, double X2, double Y2, short type, Curve *out,
                      AllocationStack *stack);

/**
 * @brief Build the polyline of a copious data entity (106).
 *
 * A degree-1 curve through the points, end knots double, 2-D when every z
 * is exactly 0, non-rational. Mode 6 takes the point indices 0..n as
 * parameters and keeps every point; other modes drop each point exactly
 * equal to the one before it when two distinct points remain (so that no
 * interior knot is doubled) and take chord-length parameters in [0, 1]
 * (N_fitcpa; coincident points get uniform ones).
 * @param[in]  n      highest point index, n >= 1.
 * @param[in]  P      the n+1 points; not null.
 * @param[in]  mode   6 index parameters; anything else chord length.
 * @param[out] out    the polyline; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGS106": n < 1 (nothing is read);
 *   - 9 "N_IGS106": the pre-allocated curve is too small;
 *   - 15 (the allocator's name): out of memory; the errors of N_fitcpa.
 */
KW_API short N_igs106(long n, Point *P, short mode, Curve *out, AllocationStack *stack);

/**
 * @brief Build the segment of a line entity (110): degree 1, knots 0, 0, 1, 1,
 *        control points the start and end point, non-rational and 3-D.
 * @param[in]  X1     x of the start point.
 * @param[in]  Y1     y of the start point.
 * @param[in]  Z1     z of the start point.
 * @param[in]  X2     x of the end point.
 * @param[in]  Y2     y of the end point.
 * @param[in]  Z2     z of the end point.
 * @param[out] out    the segment; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 with the errors of N_curlin (9 "N_CURLIN", 15).
 */
KW_API short N_igs110(double X1, double Y1, double Z1, double X2, double Y2, double Z2,
                      Curve *out, AllocationStack *stack);

/* ==== (section: IGES parametric spline entities) ==== */
/*
 * One polynomial per segment (patch) in power form in the local parameter
 * t - T(s). The result has the lowest degree (3, 2 or else 1) at which some
 * coefficient is not exactly 0, the Bezier form of each piece, break points
 * of multiplicity equal to the degree and end knots of one more; it is
 * non-rational.
 */

/**
 * @brief Build the curve of a parametric spline curve entity (112).
 *
 * 2-D when every z coefficient is exactly 0, else 3-D.
 * @param[in]  N      the number of segments, >= 1.
 * @param[in]  T      the N+1 break points, strictly increasing; not null.
 * @param[in]  coef   N segments of 3 rows (x, y, z) of 4 coefficients:
 *                    coef[s][c][k] multiplies (t - T(s))^k; not null.
 * @param[out] out    the curve (n = N p, knot highest index (N+1) p + 1);
 *                    an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGS112": N < 1 or the sizes beyond a long (nothing is read);
 *   - 1 "N_IGS112": a break point not below the next one;
 *   - 9 "N_IGS112": the pre-allocated curve is too small;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igs112(long N, double *T, double (*coef)[3][4], Curve *out,
                      AllocationStack *stack);

/**
 * @brief Build the surface of a parametric spline surface entity (114).
 *
 * Always 3-D. The break points are not checked (equal ones give a patch of
 * zero width). Patches later in the order overwrite the shared boundary
 * rows and columns of the net.
 * @param[in]  M      the number of patches in u, >= 1.
 * @param[in]  N      the number of patches in v, >= 1.
 * @param[in]  TU     the M+1 break points in u; not null.
 * @param[in]  TV     the N+1 break points in v; not null.
 * @param[in]  coef   M rows of N patches of 48 coefficients: for coordinate
 *                    c (0 x, 1 y, 2 z) the coefficient of
 *                    (u - TU(i))^k (v - TV(j))^l at index 16c + 4l + k; not null.
 * @param[out] out    the surface (net M p x N q); an empty record or one
 *                    large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGS114": M or N < 1, or the sizes beyond a long (nothing is read);
 *   - 9 "N_IGS114": the pre-allocated surface is too small;
 *   - the errors of B_ipomat and M_rmcprm; 15 (the allocator's name).
 */
KW_API short N_igs114(long M, long N, double *TU, double *TV, double (**coef)[48], Surface *out,
                      AllocationStack *stack);

/* ==== (section: IGES surface entities and the transformation matrix) ==== */

/**
 * @brief Build a square patch of a plane entity (108) covering a box.
 *
 * The eight box corners are projected onto A x + B y + C z = D; c is their
 * mean and f the first projection farthest from c. With U = 1.02 (f - c)
 * and V = 1.02 N x (f - c) (N the unit normal) the degree 1 x 1 patch on
 * knots 0, 0, 1, 1 has the control points c -U -V, c +U -V (row 1),
 * c -U +V (column 1) and c +U +V, non-rational and 3-D.
 * @param[in]  A      x coefficient of the plane.
 * @param[in]  B      y coefficient of the plane.
 * @param[in]  C      z coefficient of the plane.
 * @param[in]  D      right-hand side of the plane.
 * @param[in]  box    the box to cover, by value.
 * @param[out] out    the patch; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_IGS108": a projection cannot be divided safely (A = B = C = 0
 *     among others), before the output is prepared;
 *   - 9 "N_IGS108": the pre-allocated surface is too small; 15 (the allocator's name).
 */
KW_API short N_igs108(double A, double B, double C, double D, Box box, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Build the ruled surface of a ruled surface entity (118): N_cmsrls
 *        with flag 2 (u along the rails, v linear on 0, 0, 1, 1).
 * @param[in,out] a           the first rail; made compatible with b in place; not null.
 * @param[in,out] b           the second rail; made compatible with a in place; not null.
 * @param[out]    out         the surface; an empty record or one large enough; not null.
 * @param[in,out] curveStack  the stack that owns (or receives) the rails' arrays.
 * @param[in,out] outStack    the caller's stack; out's arrays are allocated on it.
 * @return the status of N_cmsrls, with its errors.
 */
KW_API short N_igs118(Curve *a, Curve *b, Surface *out, AllocationStack *curveStack,
                      AllocationStack *outStack);

/**
 * @brief Build the surface of revolution of a revolution entity (120).
 *
 * The generatrix (turned by SA degrees about the axis on a copy when SA is
 * not 0) is revolved by min(TA - SA, 360) degrees in quadratic rational
 * circles; u runs along the generatrix with its knots, v around the axis
 * with the knots re-ranged to [SA, TA], so v is the angle in degrees (a
 * sweep above 360 still spans [SA, TA]).
 * @param[in,out] generatrix  the curve revolved; made rational and 3-D in
 *                            place when SA is 0, unchanged otherwise; not null.
 * @param[in]  SA         start angle in degrees.
 * @param[in]  TA         terminate angle in degrees, above SA.
 * @param[out] out        the surface; an empty record or one large enough; not null.
 * @param[in,out] stack   the caller's stack; out's arrays are allocated on it.
 * @param[in]  axisStart  first point of the axis.
 * @param[in]  axisEnd    second point of the axis, not axisStart.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_IGS120": TA - SA not above 0 (or not a number);
 *   - the errors of U_curcop, G_tragnr, N_cmsrev (17 for a zero axis) and U_swapuv.
 */
KW_API short N_igs120(Curve *generatrix, double SA, double TA, Surface *out,
                      AllocationStack *stack, Point axisStart, Point axisEnd);

/**
 * @brief Build the surface of a tabulated cylinder entity (122): the
 *        directrix swept to the terminate point L of the generatrix.
 *
 * The sweep vector is L minus the directrix point at its first knot (N_cmsgcl
 * with flag 2: u along the directrix, v linear on 0, 0, 1, 1).
 * @param[in,out] directrix  the directrix; a valid curve, made 3-D in place when 2-D; not null.
 * @param[out] out    the surface; an empty record or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @param[in]  L      terminate point of the generatrix.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17: L at the directrix start (zero direction);
 *   - the errors of N_curevn and N_cmsgcl.
 */
KW_API short N_igs122(Curve *directrix, Surface *out, AllocationStack *stack, Point L);

/**
 * @brief Build the 4 x 4 homogeneous matrix of a transformation matrix entity (124).
 *
 * Rows 0..2 are (R[3i], R[3i+1], R[3i+2], T_i), row 3 is (0, 0, 0, 1); a
 * full matrix with band-width field 4.
 * @param[in]  R      the rotation part R11..R33 row by row, nine doubles; not null.
 * @param[out] out    the matrix; an empty record (M_inirma) or one with room for 4 x 4; not null.
 * @param[in,out] stack  the caller's stack; out's rows are allocated on it.
 * @param[in]  T      the translation.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_IGS124": the pre-allocated matrix is too small;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_igs124(double *R, RealMatrix *out, AllocationStack *stack, Point T);


KW_END_DECLS

#endif /* KNOTWORK_EXCHANGE_H */
