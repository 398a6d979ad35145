/**
 * @file numerics.h
 * @brief Numerical methods and geometric algorithms: polynomials, random numbers, sorting and
 *        searching, bucket tables, clustering, LU and least-squares solves, matrix products and
 *        inverses, singular value and eigen decompositions, least-squares lines, planes,
 *        circles and spheres, intersections, inside tests, projections, transformation
 *        matrices, the minimiser, equal-chord sampling, point sets, areas and polyline offsets.
 *
 * Every routine that returns a short status gives 0 on success and 1 on failure with NERR set
 * (code and reporting name), unless its comment says otherwise. Angles are in degrees unless
 * stated; distances in model units.
 */
#ifndef KNOTWORK_NUMERICS_H
#define KNOTWORK_NUMERICS_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Polynomials, binomials, random numbers, sorting, searching, bucket tables, clustering, LU solves, matrix products ==== */
/* (section: numerics-basic) */

/* -- Polynomials and binomial tables -- */
/**
 * @brief Derivatives of a polynomial (power form) at x.
 *
 * d[j] = j-th derivative at x of sum a[i] x^i (i = 0..n), j = 0..k.
 * @param[in]      a  the n + 1 coefficients a[i] of x^i; not null.
 * @param[in]      n  the highest index: n + 1 elements, n >= 0.
 * @param[in]      x  the abscissa.
 * @param[in]      k  the highest derivative order, >= 0.
 * @param[out]     d  receives d[0..k]; not null.
 */
KW_API void M_polder(double *a, long n, double x, long k, double *d);
/**
 * @brief Root of a polynomial by Newton iteration, clamped to an interval.
 *
 * Newton root of sum a[i] x^i from x0, clamped to [lo, hi]; 0, or 1 with error 11 (refused
 * step) or 12 (no convergence within ITLIM).
 * @param[in]      a     the n + 1 coefficients a[i] of x^i; not null.
 * @param[in]      n     the highest index: n + 1 elements, n >= 0.
 * @param[in]      x0    the start abscissa.
 * @param[in]      lo    the lower clamp.
 * @param[in]      hi    the upper clamp, hi >= lo.
 * @param[in]      tol   the tolerance on the root, > 0.
 * @param[out]     root  receives the root; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "M_POLNEW": refused Newton step;
 *   - 12 "M_POLNEW": no convergence within the iteration limit.
 */
KW_API short M_polnew(double *a, long n, double x0, double lo, double hi, double tol,
                      double *root);
/**
 * @brief Real roots of a quadratic equation a x^2 + b x + c = 0.
 *
 * Real roots of a x^2 + b x + c (ascending) and their count 0..2; 0, or 1 with error 11 when a
 * division is refused.
 * @param[in]      a      the coefficient of x^2.
 * @param[in]      b      the coefficient of x.
 * @param[in]      c      the constant term.
 * @param[out]     x1     receives the smaller root (when count >= 1); not null.
 * @param[out]     x2     receives the larger root (when count = 2); not null.
 * @param[out]     count  receives the number of real roots, 0..2; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "M_QUADES": a numerical failure.
 */
KW_API short M_quades(double a, double b, double c, double *x1, double *x2, long *count);
/**
 * @brief Next row of Pascal's triangle (binomial coefficients), in place.
 *
 * Turn row n-1 of the binomial coefficients (in row) into row n.
 * @param[in,out]  row  row n - 1 on entry, row n on return; n + 1 entries; not null.
 * @param[in]      n    the row wanted, n >= 1.
 */
KW_API void M_pascal(long *row, long n);
/**
 * @brief Binomial triangle T[i][j] = C(i, j), rows 0..n.
 *
 * Fill rows 0..n of the binomial triangle: T[i][j] = C(i, j).
 * @param[out]     T  receives rows 0..n, row i of i + 1 entries; not null.
 * @param[in]      n  the highest row, n >= 0.
 */
KW_API void M_pastri(long **T, long n);
/**
 * @brief Point of a homogeneous power-form curve at u.
 *
 * Point of the homogeneous power-form curve sum c[i] u^i.
 * @param[in]      c    the n + 1 homogeneous coefficients; not null.
 * @param[in]      n    the highest index: n + 1 elements, n >= 0.
 * @param[in]      u    the parameter.
 * @param[out]     out  receives the result described above; not null.
 */
KW_API void M_cplevn(ControlPoint *c, long n, double u, Point *out);
/**
 * @brief Point of a homogeneous power-form surface at (u, v).
 *
 * Point of the homogeneous power-form surface sum c[i][j] u^i v^j.
 * @param[in]      c    the (n + 1) x (m + 1) homogeneous coefficients; not null.
 * @param[in]      n    the highest index: n + 1 elements, n >= 0.
 * @param[in]      m    the highest second index (or knot index): m + 1 elements.
 * @param[in]      u    the u parameter.
 * @param[in]      v    the v parameter.
 * @param[out]     out  receives the result described above; not null.
 */
KW_API void M_splevn(ControlPoint **c, long n, long m, double u, double v, Point *out);

/* -- Random numbers and array utilities -- */
/**
 * @brief Next pseudo-random number (random number generator).
 *
 * Next pseudo-random number, 0..2147483646 (state 7 at load, never reseeded).
 * @return the next number, 0..2147483646.
 */
KW_API long M_inrand(void);
/**
 * @brief Random coin flip.
 *
 * Coin flip from the next random number: 2 when odd, 1 when even.
 * @return 2 when the next random number is odd, 1 when it is even.
 */
KW_API long M_fliflo(void);
/* Largest (selector 2) or smallest (1) of a[0..n]; a[0] for other selectors. */
/**
 * @brief Smallest or largest entry of an array of longs.
 *
 * Largest (selector 2) or smallest (1) of a[0..n]; a[0] for other selectors.
 * @param[in]      a         the n + 1 values; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      selector  1 the smallest, 2 the largest (see above for other values).
 * @return the smallest (selector 1) or largest (2) value; a[0] for other selectors.
 */
KW_API long M_i1mima(long *a, long n, short selector);
/**
 * @brief Smallest or largest entry of an array of doubles.
 *
 * Largest (selector 2) or smallest (1) of a[0..n]; a[0] for other selectors.
 * @param[in]      a         the n + 1 values; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      selector  1 the smallest, 2 the largest (see above for other values).
 * @return the smallest (selector 1) or largest (2) value; a[0] for other selectors.
 */
KW_API double M_r1mima(double *a, long n, short selector);
/* Largest (2) or smallest (1) of a[0..n][0..m]; a[0][0] for other selectors. */
/**
 * @brief Smallest or largest entry of a 2-D array of longs.
 *
 * Largest (2) or smallest (1) of a[0..n][0..m]; a[0][0] for other selectors.
 * @param[in]      a         the (n + 1) x (m + 1) values; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      selector  1 the smallest, 2 the largest (see above for other values).
 * @return the smallest (selector 1) or largest (2) value; a[0][0] for other selectors.
 */
KW_API long M_i2mima(long **a, long n, long m, short selector);
/**
 * @brief Smallest or largest entry of a 2-D array of doubles.
 *
 * Largest (2) or smallest (1) of a[0..n][0..m]; a[0][0] for other selectors.
 * @param[in]      a         the (n + 1) x (m + 1) values; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      selector  1 the smallest, 2 the largest (see above for other values).
 * @return the smallest (selector 1) or largest (2) value; a[0][0] for other selectors.
 */
KW_API double M_r2mima(double **a, long n, long m, short selector);
/* Exchange two values (markers included). */
/**
 * @brief Exchange two longs.
 *
 * Exchange two values (markers included).
 * @param[in,out]  a  the first value; not null.
 * @param[in,out]  b  the second value; not null.
 */
KW_API void M_inswap(long *a, long *b);
/**
 * @brief Exchange two doubles.
 *
 * Exchange two values (markers included).
 * @param[in,out]  a  the first value; not null.
 * @param[in,out]  b  the second value; not null.
 */
KW_API void M_reswap(double *a, double *b);
/**
 * @brief Exchange two points.
 *
 * Exchange two values (markers included).
 * @param[in,out]  a  the first point; not null.
 * @param[in,out]  b  the second point; not null.
 */
KW_API void M_poswap(Point *a, Point *b);
/**
 * @brief Exchange two control points.
 *
 * Exchange two values (markers included).
 * @param[in,out]  a  the first control point; not null.
 * @param[in,out]  b  the second control point; not null.
 */
KW_API void M_cpswap(ControlPoint *a, ControlPoint *b);

/* -- Sorting and searching -- */
/* Shell sorts of a[0..n] into ascending order (not stable). */
/**
 * @brief Sort an array of longs ascending (Shell sort).
 *
 * Shell sorts of a[0..n] into ascending order (not stable).
 * @param[in,out]  a  the n + 1 values, sorted in place; not null.
 * @param[in]      n  the highest index: n + 1 elements, n >= 0.
 */
KW_API void M_ishell(long *a, long n);
/**
 * @brief Sort an array of doubles ascending (Shell sort).
 *
 * Shell sorts of a[0..n] into ascending order (not stable).
 * @param[in,out]  a  the n + 1 values, sorted in place; not null.
 * @param[in]      n  the highest index: n + 1 elements, n >= 0.
 */
KW_API void M_rshell(double *a, long n);
/* The same, with perm[k] = position before sorting of the key now at k. */
/**
 * @brief Sort an array of longs ascending and return the permutation.
 *
 * The same, with perm[k] = position before sorting of the key now at k.
 * @param[in,out]  a     the n + 1 values, sorted in place; not null.
 * @param[in]      n     the highest index: n + 1 elements, n >= 0.
 * @param[out]     perm  receives n + 1 original positions; not null.
 */
KW_API void M_ishel2(long *a, long n, long *perm);
/**
 * @brief Sort an array of doubles ascending and return the permutation.
 *
 * The same, with perm[k] = position before sorting of the key now at k.
 * @param[in,out]  a     the n + 1 values, sorted in place; not null.
 * @param[in]      n     the highest index: n + 1 elements, n >= 0.
 * @param[out]     perm  receives n + 1 original positions; not null.
 */
KW_API void M_rshel2(double *a, long n, long *perm);
/* The same, reordering a companion array with the keys. */
/**
 * @brief Sort doubles ascending, reordering a companion array of longs with them.
 *
 * The same, reordering a companion array with the keys.
 * @param[in,out]  a          the n + 1 keys, sorted in place; not null.
 * @param[in,out]  companion  n + 1 longs reordered with the keys; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 */
KW_API void M_rishel(double *a, long *companion, long n);
/**
 * @brief Sort doubles ascending, reordering a companion array of doubles with them.
 *
 * The same, reordering a companion array with the keys.
 * @param[in,out]  a          the n + 1 keys, sorted in place; not null.
 * @param[in,out]  companion  n + 1 doubles reordered with the keys; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 */
KW_API void M_rrshel(double *a, double *companion, long n);
/**
 * @brief Find a value in an ascending array of longs (binary search).
 *
 * *out = index of an entry of the ascending a[0..n] equal to x, or -1.
 * @param[in]      a    the n + 1 ascending values; not null.
 * @param[in]      n    the highest index: n + 1 elements, n >= 0.
 * @param[in]      x    the value sought.
 * @param[out]     out  receives its index, or -1 when absent; not null.
 */
KW_API void M_intfel(long *a, long n, long x, long *out);
/**
 * @brief Find a value within PTOL in an increasing array of doubles.
 *
 * *out = index of an entry of the increasing a[0..n] within PTOL of x, or -1.
 * @param[in]      a    the n + 1 increasing values; not null.
 * @param[in]      n    the highest index: n + 1 elements, n >= 0.
 * @param[in]      x    the value sought.
 * @param[out]     out  receives its index, or -1 when absent; not null.
 */
KW_API void M_rinsch(double *a, long n, double x, long *out);
/* *out = left index of the interval of the ascending a[0..n] holding x under
 * rule 1 [a_i, a_i+1), 2 (a_i, a_i+1] or 12 (a_i, a_i+1), or -1; 0, or 1
 * with error 13 for another rule. */
/**
 * @brief Find the interval of an ascending array of longs that holds a value.
 *
 * *out = left index of the interval of the ascending a[0..n] holding x under rule 1 [a_i,
 * a_i+1), 2 (a_i, a_i+1] or 12 (a_i, a_i+1), or -1; 0, or 1 with error 13 for another rule.
 * @param[in]      a     the n + 1 ascending values; not null.
 * @param[in]      n     the highest index: n + 1 elements, n >= 0.
 * @param[in]      x     the value.
 * @param[in]      rule  1 [a_i, a_i+1), 2 (a_i, a_i+1] or 12 (a_i, a_i+1); other values give
 *                       error 13.
 * @param[out]     out   receives the left index of the interval, or -1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "M_INTFSP": an invalid option code.
 */
KW_API short M_intfsp(long *a, long n, long x, short rule, long *out);
/**
 * @brief Find the interval of an ascending array of doubles that holds a value.
 *
 * *out = left index of the interval of the ascending a[0..n] holding x under rule 1 [a_i,
 * a_i+1), 2 (a_i, a_i+1] or 12 (a_i, a_i+1), or -1; 0, or 1 with error 13 for another rule.
 * @param[in]      a     the n + 1 ascending values; not null.
 * @param[in]      n     the highest index: n + 1 elements, n >= 0.
 * @param[in]      x     the value.
 * @param[in]      rule  1 [a_i, a_i+1), 2 (a_i, a_i+1] or 12 (a_i, a_i+1); other values give
 *                       error 13.
 * @param[out]     out   receives the left index of the interval, or -1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "M_REAFSP": an invalid option code.
 */
KW_API short M_reafsp(double *a, long n, double x, short rule, long *out);

/* -- Bucket table of reals -- */
/** A bucket table of reals: n+1 buckets, each null or an ascending array
 * of distinct doubles ended by
 * +DBL_MAX; x in [lo, hi] belongs to bucket trunc((x - lo) / (hi - lo) n). */
typedef double **RealBucketTable;
/**
 * @brief New bucket table of reals (hash of distinct values).
 *
 * *table = new table of n+1 empty buckets on the stack; 0, or 1 with error 14 (n < 0) or 15.
 * @param[out]     table  receives the table of n + 1 empty buckets on the stack; not null.
 * @param[in]      n      the highest bucket index, n >= 0.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "M_INRHAS": an invalid argument;
 *   - 15 "S_GETR1P": out of memory (reported by the allocator).
 */
KW_API short M_inrhas(RealBucketTable *table, long n, AllocationStack *stack);
/**
 * @brief Insert a value into a bucket table unless an equal one (within PTOL) is there.
 *
 * Insert x unless a value within PTOL is in its bucket (+1 on *counter per insertion); 0, or 1
 * with error 14 (x outside [lo, hi], hi = lo, n < 0, a value not a number) or 15.
 * @param[in,out]  table    the table of M_inrhas; not null.
 * @param[in]      n        its highest bucket index.
 * @param[in]      lo       the lowest value the table holds.
 * @param[in]      x        the value, lo <= x <= hi.
 * @param[in]      hi       the highest value the table holds, hi > lo.
 * @param[in,out]  counter  incremented by one per insertion; not null.
 * @param[in,out]  stack    the stack of the table; new bucket storage is allocated on it; not
 *                          null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "M_UPRHAS": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_uprhas(RealBucketTable table, long n, double lo, double x, double hi,
                      long *counter, AllocationStack *stack);
/**
 * @brief All values of a bucket table in ascending order.
 *
 * Write every stored value, buckets 0..n in order, to out (ascending).
 * @param[in]      table  the table; not null.
 * @param[in]      n      its highest bucket index.
 * @param[out]     out    receives every stored value; room for all of them; not null.
 */
KW_API void M_rerhas(RealBucketTable table, long n, double *out);

/* -- Clustering of reals -- */
/**
 * @brief Cluster reals into runs within a tolerance of their means.
 *
 * Split values[0..n] into runs whose members lie within tol of their mean; *r = last run index,
 * means (selector 2, 3), member lists and highest member indices (selector 1, 3) on the stack;
 * 0, or 1 with error 14 (n < 0, tol negative or not a number) or 15.
 * @param[in]      values    the n + 1 values; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol       the cluster tolerance, >= 0.
 * @param[in]      selector  1 member lists, 2 means, 3 both.
 * @param[out]     means     receives the run means on the stack (selectors 2, 3); not null.
 * @param[out]     r         receives the highest run index; not null.
 * @param[out]     members   receives the member lists on the stack (selectors 1, 3); not null.
 * @param[out]     counts    receives the highest member index of each run on the stack
 *                           (selectors 1, 3); not null.
 * @param[in,out]  stack     the caller's stack (cleared with N_inurbs); results are allocated
 *                           on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "M_REACLU": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETR1D", "S_GETR1P": out of memory (reported by the allocator).
 */
KW_API short M_reaclu(double *values, long n, double tol, short selector, double **means,
                      long *r, double ***members, long **counts, AllocationStack *stack);

/* -- LU factorisation and solves -- */
/**
 * @brief LU factorisation of a square full or banded matrix without pivoting, in place.
 *
 * Factor a full or banded square matrix in place, A = L U without pivoting; 0, or 1 with error
 * 7 (not square), 14 (kind) or 11 (pivot below LUDT).
 * @param[in,out]  A  the square matrix (full or banded); replaced by its factors; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_LUDCMP": not square;
 *   - 11 "M_LUDCMP": a numerical failure;
 *   - 14 "M_LUDCMP": kind other than 0 or 3.
 */
KW_API short M_ludcmp(RealMatrix *A);
/**
 * @brief Solve a linear system with the LU factors of M_ludcmp (forward and back substitution).
 *
 * Solve L U x = b with the factors of M_ludcmp (b may be x); 0, or 1 with error 7, 14, 11
 * (refused division) or 15.
 * @param[in]      A  the factors of M_ludcmp; not null.
 * @param[in]      b  the n + 1 right-hand values; not null; may be x.
 * @param[out]     x  receives the n + 1 solution values; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RAFOBA": an index or count out of range;
 *   - 11 "M_RAFOBA": a numerical failure;
 *   - 14 "M_RAFOBA": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_rafoba(RealMatrix *A, double *b, double *x);
/**
 * @brief Solve a linear system for many point coordinates with the LU factors of M_ludcmp.
 *
 * Solve for n+1 Points (kind 1) or ControlPoints (kind 2) into ControlPoints x; both sweeps run
 * in x itself, so no scratch is taken; 0, or 1 with error 7, 14, 13 (kind) or 11.
 * @param[in]      A      the factors of M_ludcmp; not null.
 * @param[in]      data   the n + 1 right-hand Points (kind 1) or ControlPoints (kind 2); not
 *                        null; ControlPoints may be x itself.
 * @param[in]      kind   1 Points, 2 ControlPoints; other values give error 13.
 * @param[out]     x      receives the n + 1 solutions as ControlPoints; not null; after a
 *                        failure its contents are undefined.
 * @param[in,out]  stack  the caller's stack; not used (no allocation is made); may be null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_FORBAC": an index or count out of range;
 *   - 11 "M_FORBAC": a numerical failure;
 *   - 11 "M_SVDSBF": a numerical failure;
 *   - 13 "M_FORBAC": an invalid option code;
 *   - 14 "M_FORBAC": an invalid argument.
 */
KW_API short M_forbac(RealMatrix *A, void *data, short kind, ControlPoint *x,
                      AllocationStack *stack);
/**
 * @brief LU factorisation of a square full matrix with partial pivoting, in place.
 *
 * Factor a full square matrix in place with scaled partial pivoting, row exchanges in perm (n+1
 * longs); 0, or 1 with error 7, 14, 11 or 15.
 * @param[in,out]  A     the square full matrix; replaced by its factors; not null.
 * @param[out]     perm  receives the n + 1 row exchanges; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_LUDPIV": not square;
 *   - 11 "M_LUDPIV": a numerical failure;
 *   - 14 "M_LUDPIV": kind other than 0;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_ludpiv(RealMatrix *A, long *perm);
/**
 * @brief Solve a linear system with the pivoted LU factors of M_ludpiv, in place.
 *
 * Solve in place over b with the factors and exchanges of M_ludpiv; 0, or 1 with error 7 (also
 * an exchange out of range), 14 or 11.
 * @param[in]      A     the factors of M_ludpiv; not null.
 * @param[in]      perm  the n + 1 row exchanges of M_ludpiv; not null.
 * @param[in,out]  b     the n + 1 right-hand values, replaced by the solution; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RAFBPV": an index or count out of range;
 *   - 11 "M_RAFBPV": a numerical failure;
 *   - 14 "M_RAFBPV": an invalid argument.
 */
KW_API short M_rafbpv(RealMatrix *A, long *perm, double *b);
/**
 * @brief Solve a linear system for point coordinates with the pivoted LU factors of M_ludpiv.
 *
 * Solve for n+1 Points into non-rational ControlPoints x (a 2-D right side keeps its z marker);
 * 0, or 1 with error 7, 14, 11 or 15.
 * @param[in]      A     the factors of M_ludpiv; not null.
 * @param[in]      perm  the n + 1 row exchanges of M_ludpiv; not null.
 * @param[in]      data  the n + 1 right-hand points; not null.
 * @param[out]     x     receives the n + 1 solutions as non-rational ControlPoints; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_POFBPV": an index or count out of range;
 *   - 11 "M_POFBPV": a numerical failure;
 *   - 14 "M_POFBPV": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_pofbpv(RealMatrix *A, long *perm, Point *data, ControlPoint *x);

/* -- Matrix products, transposes and printing -- */
/**
 * @brief Matrix product R = A B.
 *
 * R = A B (neither banded); 0, or 1 with error 7 (sizes), 14, 9 or 15.
 * @param[in]      A      the left factor (not banded); not null.
 * @param[in]      B      the right factor (not banded); not null.
 * @param[out]     R      the product: an empty record (M_inirma) or one large enough (error 9);
 *                        not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMAMUL": an index or count out of range;
 *   - 9 "M_RMAMUL": a pre-allocated result too small;
 *   - 14 "M_RMAMUL": an invalid argument;
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short M_rmamul(RealMatrix *A, RealMatrix *B, RealMatrix *R, AllocationStack *stack);
/**
 * @brief Matrix product with a transpose, R = A B^T.
 *
 * R = A B^T (neither banded); 0, or 1 with error 7, 14, 9 or 15.
 * @param[in]      A      the left factor (not banded); not null.
 * @param[in]      B      the factor transposed (not banded); not null.
 * @param[out]     R      the product: an empty record (M_inirma) or one large enough (error 9);
 *                        not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMAMTR": an index or count out of range;
 *   - 9 "M_RMAMTR": a pre-allocated result too small;
 *   - 14 "M_RMAMTR": an invalid argument;
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short M_rmamtr(RealMatrix *A, RealMatrix *B, RealMatrix *R, AllocationStack *stack);
/**
 * @brief Matrix times its own transpose, R = A A^T.
 *
 * R = A A^T, full (A not banded); 0, or 1 with error 14, 9 or 15.
 * @param[in]      A      the matrix (not banded); not null.
 * @param[out]     R      the product: an empty record (M_inirma) or one large enough (error 9);
 *                        not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "M_RMAMTM": a pre-allocated result too small;
 *   - 14 "M_RMAMTM": an invalid argument;
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short M_rmamtm(RealMatrix *A, RealMatrix *R, AllocationStack *stack);
/**
 * @brief Transpose of a matrix (may be in place).
 *
 * T = A^T (T may be A); T's storage on stack_t, A's owned by stack_a; 0, or 1 with error 9, 14
 * or 15.
 * @param[in,out]  A        the matrix; not null.
 * @param[out]     T        the transpose: an empty record, one large enough (error 9), or A
 *                          itself.
 * @param[in,out]  stack_a  the stack that owns A's storage; not null.
 * @param[in,out]  stack_t  the stack on which T's storage is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "M_RMATRP": a pre-allocated result too small;
 *   - 14 "M_RMATRP": an invalid argument;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of M_makrma, M_rmachk, passed on unchanged.
 */
KW_API short M_rmatrp(RealMatrix *A, RealMatrix *T, AllocationStack *stack_a,
                      AllocationStack *stack_t);
/**
 * @brief Matrix times a vector of points.
 *
 * out[i] = sum over the stored columns j of row i of A[i][j] in[j]; 0.
 * @param[in]      A    the RealMatrix record; not null.
 * @param[in]      in   the m + 1 points; not null.
 * @param[out]     out  receives the n + 1 points; not null.
 * @return 0 always.
 */
KW_API short M_rmapoi(RealMatrix *A, Point *in, Point *out);
/**
 * @brief Matrix times a vector of control points.
 *
 * The same with ControlPoints (markers carried by the terms); 0.
 * @param[in]      A    the RealMatrix record; not null.
 * @param[in]      in   the m + 1 control points; not null.
 * @param[out]     out  receives the n + 1 control points; not null.
 * @return 0 always.
 */
KW_API short M_rmacpt(RealMatrix *A, ControlPoint *in, ControlPoint *out);
/**
 * @brief Two-sided matrix product of a control-point grid, Q = A P B^T.
 *
 * Q = A P B^T for square A, B (not banded) and a grid P of ControlPoints; 0, or 1 with error 7
 * or 14.
 * @param[in]      A  the square left matrix (not banded); not null.
 * @param[in]      P  the grid of control points; not null.
 * @param[in]      B  the square right matrix (not banded); not null.
 * @param[out]     Q  receives the grid of control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMCPRM": an index or count out of range;
 *   - 14 "M_RMCPRM": an invalid argument.
 */
KW_API short M_rmcprm(RealMatrix *A, ControlPoint **P, RealMatrix *B, ControlPoint **Q);
/**
 * @brief Print a real matrix on standard output.
 *
 * Print A on standard output (sizes, kind, band width, stored entries; the
 * entries as "%f" in the C locale's form, whatever the host's locale).
 * @param[in]      A  the matrix; not null.
 */
KW_API void M_prtrma(RealMatrix *A);

/* ==== Decompositions, least squares and fits of lines, planes, circles and spheres ==== */
/* (section: decompositions and fits) */

/* -- Singular value decomposition -- */
/**
 * @brief Singular value decomposition A = U W V^T.
 *
 * A = U W V^T of rows 0..m, columns 0..n (m >= n): U over A, the n+1 singular values (unsorted)
 * in W, V in V; 0, or 1 with error 14 (m < n), 12 (no convergence within 30 passes) or 15.
 * @param[in,out]  A  rows 0..m of columns 0..n; replaced by U; not null.
 * @param[out]     W  receives the n + 1 singular values (unsorted); not null.
 * @param[out]     V  receives the (n + 1) x (n + 1) matrix V; not null.
 * @param[in]      m  the highest row index, m >= n.
 * @param[in]      n  the highest column index.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 12 "M_SVDCPF": no convergence within the iteration limit;
 *   - 14 "M_SVDCPF": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_svdcpf(double **A, double *W, double **V, long m, long n);
/**
 * @brief Solve a linear least-squares system from a singular value decomposition.
 *
 * x = V W^-1 U^T b from a decomposition, b of Points (kind 1), ControlPoints (2) or doubles
 * (3), x of ControlPoints (kinds 1, 2) or doubles (3); edit 1 first zeroes every W[j] <= max W
 * m 6e-8 in place; 0, or 1 with error 14, 11 (all negligible, or a refused division), 13 (kind)
 * or 15.
 * @param[in]      U     U of M_svdcpf; not null.
 * @param[in,out]  W     the singular values; negligible ones are zeroed in place when edit is
 *                       1; not null.
 * @param[in]      V     V of M_svdcpf; not null.
 * @param[in]      m     the highest row index.
 * @param[in]      n     the highest column index.
 * @param[in]      b     the right-hand side: Points (kind 1), ControlPoints (2) or doubles (3);
 *                       not null.
 * @param[in]      kind  1, 2 or 3 as above; other values give error 13.
 * @param[in]      edit  1 zeroes negligible singular values first, 0 uses them as they are.
 * @param[out]     x     receives the solution: ControlPoints (kinds 1, 2) or doubles (3); not
 *                       null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "M_SVDSBF": a numerical failure;
 *   - 13 "M_SVDSBF": an invalid option code;
 *   - 14 "M_SVDSBF": an invalid argument;
 *   - 15 "S_GETC1D", "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_svdsbf(double **U, double *W, double **V, long m, long n, void *b, short kind,
                      short edit, void *x);

/* -- Symmetric eigen decomposition -- */
/**
 * @brief Eigenvalues and eigenvectors of a symmetric matrix.
 *
 * Eigenvalues (unsorted) of the symmetric A (lower triangle read) into values, unit
 * eigenvectors as the columns of the full V prepared on the stack; 0, or 1 with error 7 (not
 * square), 14 (banded), 9, 11, 12 or 15.
 * @param[in]      A       the symmetric matrix, lower triangle read; not null.
 * @param[out]     values  receives the n + 1 eigenvalues (unsorted); not null.
 * @param[out]     V       receives the unit eigenvectors as columns: an empty record (M_inirma)
 *                         or one large enough; not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMAEVV": an index or count out of range;
 *   - 9 "M_RMAEVV": a pre-allocated result too small;
 *   - 11 "M_RMAEVV": a numerical failure;
 *   - 14 "M_RMAEVV": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short M_rmaevv(RealMatrix *A, double *values, RealMatrix *V, AllocationStack *stack);
/**
 * @brief Sqrt(a^2 + b^2) without overflow or underflow.
 *
 * sqrt(a^2 + b^2) without overflow or underflow; 0 only when both are 0.
 * @param[in]      a  the first value.
 * @param[in]      b  the second value.
 * @return the hypotenuse, >= 0.
 */
KW_API double L_pythag(double a, double b);

/* -- Least squares and inverses -- */
/**
 * @brief Linear least-squares solution of an overdetermined system (normal equations).
 *
 * x (m+1) minimising |A x - b| for A of n+1 > m+1 rows (full storage), by the normal equations;
 * 0, or 1 with error 7 (not more rows than columns), 14 (banded) or the errors of the product
 * and pivoted solves.
 * @param[in]      A  the full matrix of n + 1 > m + 1 rows; not null.
 * @param[in]      b  the n + 1 right-hand values; not null.
 * @param[out]     x  receives the m + 1 unknowns; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_LSSLSY": an index or count out of range;
 *   - 14 "M_LSSLSY": an invalid argument;
 *   - 15 "S_GETI1D": out of memory (reported by the allocator);
 *   - the errors of M_ludpiv, M_rafbpv, M_rmamul, M_rmatrp, passed on unchanged.
 */
KW_API short M_lsslsy(RealMatrix *A, double *b, double *x);
/**
 * @brief Inverse of a square matrix by LU factorisation without pivoting.
 *
 * Full inverse of the square full or banded A by unpivoted LU (factored 0: A is factored in
 * place first; else A holds those factors); 0, or 1 with error 7, 14, 9, 11 or 15.
 * @param[in,out]  A         the square full or banded matrix (factored in place when factored
 *                           is 0); not null.
 * @param[in]      factored  0 when A is still to be factored, else A holds the factors of
 *                           M_ludcmp.
 * @param[out]     result    the inverse: an empty record (M_inirma) or one large enough (error
 *                           9); not null.
 * @param[in,out]  stack     the caller's stack (cleared with N_inurbs); results are allocated
 *                           on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMAINV": not square;
 *   - 9 "M_RMAINV": a pre-allocated result too small;
 *   - 14 "M_RMAINV": kind other than 0 or 3;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of M_ludcmp, M_rafoba, M_rmachk, passed on unchanged.
 */
KW_API short M_rmainv(RealMatrix *A, short factored, RealMatrix *result, AllocationStack *stack);
/**
 * @brief Inverse of a square full matrix by pivoted LU factorisation.
 *
 * Full inverse of the square full A by pivoted LU (A overwritten); 0, or 1 with error 7, 14, 9,
 * 11 or 15.
 * @param[in,out]  A       the square full matrix; overwritten; not null.
 * @param[out]     result  the inverse: an empty record (M_inirma) or one large enough (error
 *                         9); not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMAIVP": not square;
 *   - 9 "M_RMAIVP": a pre-allocated result too small;
 *   - 14 "M_RMAIVP": kind other than 0;
 *   - 15 "S_GETI1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of M_ludpiv, M_rafbpv, M_rmachk, passed on unchanged.
 */
KW_API short M_rmaivp(RealMatrix *A, RealMatrix *result, AllocationStack *stack);
/**
 * @brief Pseudo-inverse of a square full matrix through its singular values.
 *
 * Inverse of the square full A through its singular values, negligible ones dropped (the
 * pseudo-inverse); A unchanged; 0, or 1 with error 7, 14, 9, 11, 12 or 15.
 * @param[in]      A       the square full matrix; unchanged; not null.
 * @param[out]     result  the inverse: an empty record (M_inirma) or one large enough (error
 *                         9); not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_RMAIVS": not square;
 *   - 9 "M_RMAIVS": a pre-allocated result too small;
 *   - 14 "M_RMAIVS": kind other than 0;
 *   - the errors of M_rmachk, M_svdinv, passed on unchanged.
 */
KW_API short M_rmaivs(RealMatrix *A, RealMatrix *result, AllocationStack *stack);
/**
 * @brief Pseudo-inverse of a square row array through its singular values.
 *
 * result = pseudo-inverse of the (n+1) x (n+1) row array A (both allocated by the caller); 0,
 * or 1 with the errors of the decomposition and solve.
 * @param[in]      A       the (n + 1) x (n + 1) row array; not null.
 * @param[in]      n       the highest index.
 * @param[out]     result  receives the (n + 1) x (n + 1) pseudo-inverse, allocated by the
 *                         caller; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "M_SVDCPF": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of M_svdcpf, M_svdsbf, passed on unchanged.
 */
KW_API short M_svdinv(double **A, long n, double **result);

/* -- Least-squares lines and planes -- */
/**
 * @brief Line through a point set along its mean direction, with its distances.
 *
 * Line through the centroid of points[0..n] along the mean of the centroid differences turned
 * to one side, with the mean and largest point distance; 0, or 1 with error 11 (no points), 17
 * (no direction) or a callee's.
 * @param[in]      points     the n + 1 points; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 * @param[out]     base       receives a point of the line; not null.
 * @param[out]     direction  receives the unit direction; not null.
 * @param[out]     mean       receives the mean distance of the points from the result; not
 *                            null.
 * @param[out]     largest    receives the largest distance of the points from the result; not
 *                            null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_LSQDLN": a numerical failure;
 *   - 14 "G_LSQDLN": an invalid argument;
 *   - the errors of G_vecnip, passed on unchanged.
 */
KW_API short G_lsqdln(Point *points, long n, Point *base, Point *direction, double *mean,
                      double *largest);
/**
 * @brief Plane of least scatter of a point set (best-fit plane), with its distances.
 *
 * Plane through the centroid of points[0..n] normal to the least scatter, with the mean and
 * largest point distance; 0, or 1 with error 11 (no points) or a callee's.
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[out]     centroid  receives the centroid of the points; not null.
 * @param[out]     normal    receives the unit normal; not null.
 * @param[out]     mean      receives the mean distance of the points from the result; not null.
 * @param[out]     largest   receives the largest distance of the points from the result; not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_LSQDPL": a numerical failure;
 *   - 14 "G_LSQDPL": an invalid argument;
 *   - the errors of M_getrma, M_rmaevv, M_rmamul, M_rmatrp, passed on unchanged.
 */
KW_API short G_lsqdpl(Point *points, long n, Point *centroid, Point *normal, double *mean,
                      double *largest);
/**
 * @brief Regression line a x + b y + c = 0 of the xy of a point set.
 *
 * Regression line a x + b y + c = 0 (a^2 + b^2 = 1) of the x, y of points[0..n]; 0, or 1 with
 * error 14 (n < 0), 11 or a callee's.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[out]     a       receives a, with a^2 + b^2 = 1; not null.
 * @param[out]     b       receives b; not null.
 * @param[out]     c       receives c; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_LSQLN2": a numerical failure;
 *   - 14 "G_LSQLN2": an invalid argument;
 *   - the errors of M_getrma, M_rmainv, M_rmamul, M_rmatrp, passed on unchanged.
 */
KW_API short G_lsqln2(Point *points, long n, double *a, double *b, double *c);
/**
 * @brief Least-squares 3-D line of a point set.
 *
 * 3-D line of points[0..n] as the meet of two planar regressions (base and direction); 0, or 1
 * with error 14 (n < 0), 11 or a callee's.
 * @param[in]      points     the n + 1 points; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 * @param[out]     base       receives a point of the line; not null.
 * @param[out]     direction  receives the unit direction; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_LSQLN3": a numerical failure;
 *   - 14 "G_LSQLN3": an invalid argument;
 *   - 15 "S_GETP1D": out of memory (reported by the allocator);
 *   - the errors of G_impln2, G_intplp, G_lsqln2, passed on unchanged.
 */
KW_API short G_lsqln3(Point *points, long n, Point *base, Point *direction);
/**
 * @brief Regression plane a x + b y + c z + d = 0 of a point set.
 *
 * Regression plane a x + b y + c z + d = 0 (unit normal) of points[0..n]; 0, or 1 with error 14
 * (n < 0), 11 or a callee's.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[out]     a       receives a (unit normal (a, b, c)); not null.
 * @param[out]     b       receives b; not null.
 * @param[out]     c       receives c; not null.
 * @param[out]     d       receives d; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_LSQPLN": a numerical failure;
 *   - 14 "G_LSQPLN": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of M_svdcpf, M_svdsbf, passed on unchanged.
 */
KW_API short G_lsqpln(Point *points, long n, double *a, double *b, double *c, double *d);
/**
 * @brief Dominant normal of a point grid by power iteration.
 *
 * Unit dominant normal of the grid rows grid[0..n][0..m] by power iteration until the change is
 * below tol degrees; 0, or 1 with error 12 (no convergence in 20 steps), 14 (no cell), 17 or a
 * callee's.
 * @param[in]      grid    the grid of points, rows 0..n of m + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[in]      m       the highest second index (or knot index): m + 1 elements.
 * @param[in]      tol     the angle change in degrees below which the iteration stops, > 0.
 * @param[out]     normal  receives the unit normal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 12 "G_MXAPLN": no convergence within the iteration limit;
 *   - 14 "G_MXAPLN": an invalid argument;
 *   - the errors of G_vecang, G_vecnip, M_getrma, M_rmamul, M_rmatrp, passed on unchanged.
 */
KW_API short G_mxapln(Point **grid, long n, long m, double tol, Point *normal);

/* -- Circles and spheres -- */
/**
 * @brief Least-squares circle through the xy of a point set (best-fit circle).
 *
 * Least-squares circle of the x, y of points[0..n]; found 0 when they lie on a line within tol
 * (selector 3 mean, 2 largest distance); 0, or 1 with error 13, 11 or a callee's.
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol       the straightness tolerance (model units).
 * @param[in]      selector  3 the mean distance, 2 the largest distance decides; other values
 *                           give error 13.
 * @param[out]     cx        receives the x of the centre; not null.
 * @param[out]     cy        receives the y of the centre; not null.
 * @param[out]     radius    receives the radius; not null.
 * @param[out]     mean      receives the mean distance of the points from the result; not null.
 * @param[out]     largest   receives the largest distance of the points from the result; not
 *                           null.
 * @param[out]     found     receives 1 when the result exists, 0 otherwise (see above); not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "G_LSQCIR": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "G_LSQCIR": a degree outside the range the routine accepts;
 *   - 4 "G_LSQCIR": a knot vector unfit for the degree;
 *   - 6 "G_LSQCIR": a parameter outside its range;
 *   - 9 "G_LSQCIR": a pre-allocated result too small;
 *   - 11 "G_LSQCIR": a numerical failure;
 *   - 13 "G_LSQCIR": an invalid option code;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR1D": out of memory
 *     (reported by the allocator);
 *   - the errors of G_circer, G_lsqdln, M_getrma, M_lsslsy, M_ludpiv, M_rafbpv, N_kntfsp,
 *     passed on unchanged.
 */
KW_API short G_lsqcir(Point *points, long n, double tol, short selector, double *cx, double *cy,
                      double *radius, double *mean, double *largest, short *found);
/**
 * @brief Least-squares sphere through a point set (best-fit sphere).
 *
 * Least-squares sphere of points[0..n]; found 0 when they lie on a plane within tol; 0, or 1
 * with error 13, 11 or a callee's.
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol       the flatness tolerance (model units).
 * @param[in]      selector  3 the mean distance, 2 the largest distance decides; other values
 *                           give error 13.
 * @param[out]     cx        receives the x of the centre; not null.
 * @param[out]     cy        receives the y of the centre; not null.
 * @param[out]     cz        receives the z of the centre; not null.
 * @param[out]     radius    receives the radius; not null.
 * @param[out]     mean      receives the mean distance of the points from the result; not null.
 * @param[out]     largest   receives the largest distance of the points from the result; not
 *                           null.
 * @param[out]     found     receives 1 when the result exists, 0 otherwise (see above); not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "G_LSQSPH": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "G_LSQSPH": a degree outside the range the routine accepts;
 *   - 4 "G_LSQSPH": a knot vector unfit for the degree;
 *   - 6 "G_LSQSPH": a parameter outside its range;
 *   - 9 "G_LSQSPH": a pre-allocated result too small;
 *   - 11 "G_LSQSPH": a numerical failure;
 *   - 13 "G_LSQSPH": an invalid option code;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR1D": out of memory
 *     (reported by the allocator);
 *   - the errors of G_lsqdpl, G_sphcer, M_getrma, M_lsslsy, M_ludpiv, M_rafbpv, N_kntfsp,
 *     passed on unchanged.
 */
KW_API short G_lsqsph(Point *points, long n, double tol, short selector, double *cx, double *cy,
                      double *cz, double *radius, double *mean, double *largest, short *found);
/**
 * @brief Circle through three points.
 *
 * Circle through three points; found 0 for a degenerate triangle; 0, or 1 after a callee's
 * failure.
 * @param[in]      P0      the first point.
 * @param[in]      P1      the second point.
 * @param[in]      P2      the third point.
 * @param[out]     centre  receives the centre; not null.
 * @param[out]     radius  receives the radius; not null.
 * @param[out]     found   receives 1 when the result exists, 0 otherwise (see above); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_aretrl, G_intlnl, G_intplp, passed on unchanged.
 */
KW_API short G_circer(Point P0, Point P1, Point P2, Point *centre, double *radius, short *found);
/**
 * @brief Sphere through four points.
 *
 * Sphere through four points; found 0 for a flat tetrahedron; 0, or 1 with error 17 or a
 * callee's.
 * @param[in]      P0      the first point.
 * @param[in]      P1      the second point.
 * @param[in]      P2      the third point.
 * @param[in]      P3      the fourth point.
 * @param[out]     centre  receives the centre; not null.
 * @param[out]     radius  receives the radius; not null.
 * @param[out]     found   receives 1 when the result exists, 0 otherwise (see above); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_circer, G_disppl, G_intlnl, G_vecnip, passed on unchanged.
 */
KW_API short G_sphcer(Point P0, Point P1, Point P2, Point P3, Point *centre, double *radius,
                      short *found);
/**
 * @brief Test whether three points fail to form a proper triangle.
 *
 * 1 when the three points form no proper triangle within tol, else 0.
 * @param[in]      tol  the distance tolerance (model units).
 * @param[in]      P0   the first point.
 * @param[in]      P1   the second point.
 * @param[in]      P2   the third point.
 * @return 1 when the points form no proper triangle within tol, else 0.
 *   - the errors of G_disqab, passed on unchanged.
 */
KW_API long G_aretrl(double tol, Point P0, Point P1, Point P2);
/**
 * @brief Point and derivatives of a circle at an angle.
 *
 * out[0] = the circle point at angle t (degrees), out[1..k] its derivatives with respect to the
 * angle in radians.
 * @param[in]      r       the radius.
 * @param[in]      t       the angle in degrees.
 * @param[in]      k       the highest derivative order, >= 0.
 * @param[in]      centre  the centre.
 * @param[in]      X       the unit axis of angle 0.
 * @param[in]      Y       the unit axis of angle 90.
 * @param[out]     out     receives out[0..k]: the point and its derivatives with respect to the
 *                         angle in radians; not null.
 */
KW_API void G_cirder(double r, double t, long k, Point centre, Point X, Point Y, Point *out);

/* ==== Intersections, inside tests, implicit forms, projections, arc deviation, collinearity, transformation matrices ==== */
/* (section: geometric primitives) */

/* -- Implicit forms of lines and planes -- */
/**
 * @brief Point and direction of a line given implicitly, a x + b y + c = 0.
 *
 * A point of the line a x + b y + c = 0 and its unit direction (b, -a, 0) / |(a, b)|; 0, or 1
 * with error 17 (a = b = 0) or 11.
 * @param[in]      a          the x coefficient.
 * @param[in]      b          the y coefficient.
 * @param[in]      c          the constant term.
 * @param[out]     point      receives a point of the line; not null.
 * @param[out]     direction  receives the unit direction; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_IMPLN2": a numerical failure;
 *   - the errors of G_vecnip, passed on unchanged.
 */
KW_API short G_impln2(double a, double b, double c, Point *point, Point *direction);
/**
 * @brief Point and normal of a plane given implicitly, a x + b y + c z + d = 0.
 *
 * A point of the plane a x + b y + c z + d = 0 and its unit normal; 0, or 1 with error 17 (zero
 * normal) or 11.
 * @param[in]      a       the x coefficient.
 * @param[in]      b       the y coefficient.
 * @param[in]      c       the z coefficient.
 * @param[in]      d       the constant term.
 * @param[out]     point   receives a point of the plane; not null.
 * @param[out]     normal  receives the unit normal; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_IMPPLN": a numerical failure;
 *   - the errors of G_vecnip, passed on unchanged.
 */
KW_API short G_imppln(double a, double b, double c, double d, Point *point, Point *normal);
/**
 * @brief Implicit form a x + b y + c = 0 of a line in the xy plane.
 *
 * Implicit form a x + b y + c = 0, (a, b) of unit length, of the xy line through point along
 * direction; 0, or 1 with error 17.
 * @param[in]      point      a point of the line.
 * @param[in]      direction  its direction, not zero in xy.
 * @param[out]     a          receives a ((a, b) of unit length); not null.
 * @param[out]     b          receives b; not null.
 * @param[out]     c          receives c; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_vecnip, passed on unchanged.
 */
KW_API short G_ln2imp(Point point, Point direction, double *a, double *b, double *c);
/**
 * @brief Implicit form a x + b y + c z + d = 0 of a plane.
 *
 * Implicit form a x + b y + c z + d = 0 with a unit normal of a plane; 0, or 1 with error 17.
 * @param[in]      plane  the plane.
 * @param[out]     a      receives a (unit normal (a, b, c)); not null.
 * @param[out]     b      receives b; not null.
 * @param[out]     c      receives c; not null.
 * @param[out]     d      receives d; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_vecnip, passed on unchanged.
 */
KW_API short G_plnimp(Plane plane, double *a, double *b, double *c, double *d);

/* -- Intersections of lines, segments and planes -- */
/**
 * @brief Intersection (closest approach) of two lines.
 *
 * Closest approach of two lines: the midpoint of the closest points and the two line
 * parameters; found 0 (nothing else written) when parallel or off a bounded line; 0, or 1 with
 * error 17 or 11.
 * @param[in]      L1     the first line.
 * @param[in]      L2     the second line.
 * @param[out]     out    receives the midpoint of the closest points; not null.
 * @param[out]     t1     receives the parameter on L1; not null.
 * @param[out]     t2     receives the parameter on L2; not null.
 * @param[out]     found  receives 1 when the result exists, 0 otherwise (see above); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_INTLNL": a numerical failure;
 *   - the errors of G_vecnor, passed on unchanged.
 */
KW_API short G_intlnl(Line L1, Line L2, Point *out, double *t1, double *t2, short *found);
/**
 * @brief Intersection of two segments in the xy plane.
 *
 * Crossing of the xy segments AB and CD (z: mean of the two heights); found 0 when they do not
 * cross or are parallel; 0, or 1 with error 11.
 * @param[in]      A      the start of the first segment.
 * @param[in]      B      the end of the first segment.
 * @param[in]      C      the start of the second segment.
 * @param[in]      D      the end of the second segment.
 * @param[out]     out    receives the crossing point; not null.
 * @param[out]     found  receives 1 when the result exists, 0 otherwise (see above); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_INTLSG": a numerical failure.
 */
KW_API short G_intlsg(Point A, Point B, Point C, Point D, Point *out, short *found);
/**
 * @brief First leg of a closed xy polyline crossed by a segment.
 *
 * First leg of a closed xy polyline crossed by segment AB, tried from leg k and its neighbours
 * on; 0, or 1 with error 14 (k outside 0..N, fewer than three points) or 11.
 * @param[in]      polyline  the PointPolyline record; not null.
 * @param[in]      A         the start of the segment.
 * @param[in]      B         the end of the segment.
 * @param[in]      k         the leg to start from, 0..N.
 * @param[out]     out       receives the crossing point; not null.
 * @param[out]     leg       receives the index of the leg crossed; not null.
 * @param[out]     found     receives 1 when the result exists, 0 otherwise (see above); not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_INTCPL": an invalid argument;
 *   - the errors of G_intlsg, passed on unchanged.
 */
KW_API short G_intcpl(PointPolyline *polyline, Point A, Point B, long k, Point *out, long *leg,
                      short *found);
/**
 * @brief Test whether two xy segments meet within a tolerance.
 *
 * 1 when the xy segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4) meet within tol, else 0 (parallel
 * segments never meet).
 * @param[in]      x1   x of the start of the first segment.
 * @param[in]      y1   y of the start of the first segment.
 * @param[in]      x2   x of the end of the first segment.
 * @param[in]      y2   y of the end of the first segment.
 * @param[in]      x3   x of the start of the second segment.
 * @param[in]      y3   y of the start of the second segment.
 * @param[in]      x4   x of the end of the second segment.
 * @param[in]      y4   y of the end of the second segment.
 * @param[in]      tol  the distance tolerance (model units).
 * @return 1 when the segments meet within tol, else 0 (parallel segments never meet).
 */
KW_API long G_dolsin(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4, double tol);
/**
 * @brief Line of intersection of two planes.
 *
 * Line of intersection of two planes: its point nearest to the origin and the cross product of
 * the unit normals; found 0 when parallel; 0, or 1 with error 17.
 * @param[in]      P1         the first plane.
 * @param[in]      P2         the second plane.
 * @param[out]     point      receives the point of the line nearest to the origin; not null.
 * @param[out]     direction  receives the cross product of the unit normals; not null.
 * @param[out]     found      receives 1 when the result exists, 0 otherwise (see above); not
 *                            null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_plnimp, passed on unchanged.
 */
KW_API short G_intplp(Plane P1, Plane P2, Point *point, Point *direction, short *found);

/* -- Inside tests, sides and closure tests -- */
/**
 * @brief Test whether a point lies inside a closed xy polygon.
 *
 * 1 when P lies inside the closed xy polygon (ray crossing count towards +x), else 0 (also for
 * fewer than three points).
 * @param[in]      polygon  the PointPolyline record; not null.
 * @param[in]      P        the point.
 * @return 1 inside, else 0 (also for fewer than three points).
 */
KW_API long G_ispppl(PointPolyline *polygon, Point P);
/**
 * @brief Inside test of a grid of points against a closed xy polygon.
 *
 * flags[i][j] = 1 when grid[i][j] lies inside the closed xy polygon, else 0; 0, or 1 with error
 * 14 (no polygon) or 15.
 * @param[in]      polygon  the PointPolyline record; not null.
 * @param[in]      grid     the grid of points, rows 0..n of m + 1 points; not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      m        the highest second index (or knot index): m + 1 elements.
 * @param[out]     flags    receives flags[i][j] = 1 inside, 0 outside; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_ISPGPL": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short G_ispgpl(PointPolyline *polygon, Point **grid, long n, long m, long **flags);
/**
 * @brief Distances of grid points from a polyline, within a tolerance.
 *
 * distances[i][j] = distance of grid[i][j] to the nearest leg of the polyline within tol, else
 * -1; 0, or 1 with error 14 (no polyline, a grid without extent in x or y) or 11.
 * @param[in]      polyline   the PointPolyline record; not null.
 * @param[in]      grid       the grid of points, rows 0..n of m + 1 points; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 * @param[in]      m          the highest second index (or knot index): m + 1 elements.
 * @param[in]      tol        the tolerance, a model-space distance (> 0).
 * @param[out]     distances  receives distances[i][j], or -1 beyond tol; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_ISPGPG": an invalid argument;
 *   - the errors of G_dispab, passed on unchanged.
 */
KW_API short G_ispgpg(PointPolyline *polyline, Point **grid, long n, long m, double tol,
                      double **distances);
/**
 * @brief Test whether a polyline is closed (last point within MTOL of the first).
 *
 * 1 when the last point of the polyline lies within MTOL of the first.
 * @param[in]      polyline  the PointPolyline record; not null.
 * @return 1 when closed, else 0.
 */
KW_API long G_ispplc(PointPolyline *polyline);
/**
 * @brief Test whether a point net is closed in a direction.
 *
 * 1 when the net is closed in direction 1 (first and last rows) or 2 (first and last columns)
 * within MTOL, else 0.
 * @param[in]      net        the point net; not null.
 * @param[in]      direction  1 first and last rows, 2 first and last columns.
 * @return 1 when closed within MTOL, else 0.
 */
KW_API long G_isntlc(PointNet *net, short direction);
/**
 * @brief Side of a line on which a point lies (xy).
 *
 * 1 when P lies left of or on the line (in xy), 2 when right.
 * @param[in]      line  the line; not null.
 * @param[in]      P     the point.
 * @return 1 left of or on the line, 2 right.
 */
KW_API short G_lipost(Line *line, Point P);
/**
 * @brief Side of a plane on which a point lies.
 *
 * 2 when P lies on the normal's side of the plane or on it, 1 behind.
 * @param[in]      plane  the plane; not null.
 * @param[in]      P      the point.
 * @return 2 on the normal's side or on the plane, 1 behind it.
 */
KW_API short G_plpost(Plane *plane, Point P);

/* -- Projection onto a four-sided grid cell -- */
/**
 * @brief Project a point onto a four-sided grid cell (bilinear patch).
 *
 * Foot, parameters (u, v) and distance of P over the cell Q00 (umin, vmin), Q10 (umax, vmin),
 * Q01 (umin, vmax), Q11 (umax, vmax); a parameter whose construction is parallel to its edge is
 * DBL_MAX; found 0 when none can be formed; 0, or 1 with error 14 (empty ranges), 17 or 11. The
 * distance is written on every exit.
 * @param[in]      tol       the distance tolerance (model units).
 * @param[in]      umin      the u of Q00 and Q01.
 * @param[in]      umax      the u of Q10 and Q11, umax > umin.
 * @param[in]      vmin      the v of Q00 and Q10.
 * @param[in]      vmax      the v of Q01 and Q11, vmax > vmin.
 * @param[in]      Q00       the corner at (umin, vmin).
 * @param[in]      Q10       the corner at (umax, vmin).
 * @param[in]      Q01       the corner at (umin, vmax).
 * @param[in]      Q11       the corner at (umax, vmax).
 * @param[in]      P         the point to project.
 * @param[out]     foot      receives the foot point; not null.
 * @param[out]     u         receives the u of the foot (DBL_MAX when it cannot be formed); not
 *                           null.
 * @param[out]     v         receives the v of the foot (DBL_MAX when it cannot be formed); not
 *                           null.
 * @param[out]     distance  receives the distance of P from the foot; not null.
 * @param[out]     found     receives 1 when the result exists, 0 otherwise (see above); not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_PRJPHP": an invalid argument;
 *   - the errors of G_intlnl, G_prjpln, G_prjppl, passed on unchanged.
 */
KW_API short G_prjphp(double tol, double umin, double umax, double vmin, double vmax, Point Q00,
                      Point Q10, Point Q01, Point Q11, Point P, Point *foot, double *u, double *v,
                      double *distance, short *found);

/* -- Projections onto segments, polylines and point nets -- */
/**
 * @brief Foot of a point on the line through two points.
 *
 * Foot of P on the line through A and B, foot = A + t (B - A), snapped to an end within MTOL;
 * 0, or 1 with error 11.
 * @param[in]      P     the point.
 * @param[in]      A     the first point of the line.
 * @param[in]      B     the second point of the line.
 * @param[out]     foot  receives the foot point; not null.
 * @param[out]     t     receives t with foot = A + t (B - A); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_PRJPAB": a numerical failure.
 */
KW_API short G_prjpab(Point P, Point A, Point B, Point *foot, double *t);
/**
 * @brief Nearest point on a parametrised polyline to a point.
 *
 * Nearest foot of P on the polyline V[0..n] whose vertices carry the parameters par, its
 * interpolated parameter and its distance; 0, or 1 with error 14 (no points) or 11.
 * @param[in]      V         the n + 1 vertices; not null.
 * @param[in]      par       the parameters of the vertices; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      P         the point.
 * @param[out]     foot      receives the foot point; not null.
 * @param[out]     u         receives the interpolated parameter of the foot; not null.
 * @param[out]     distance  receives the distance; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_POLPPR": an invalid argument;
 *   - the errors of G_prjpab, passed on unchanged.
 */
KW_API short G_polppr(Point *V, double *par, long n, Point P, Point *foot, double *u,
                      double *distance);
/**
 * @brief Nearest perpendicular foot of a point on a leg of a polyline.
 *
 * Nearest perpendicular foot of P on a leg of the polyline: the leg, its parameter t in [0, 1],
 * found 0 when no foot lies on a leg; 0, or 1 with error 14 (no polyline) or 17.
 * @param[in]      polyline  the PointPolyline record; not null.
 * @param[in]      P         the point.
 * @param[out]     foot      receives the foot point; not null.
 * @param[out]     leg       receives the index of the leg; not null.
 * @param[out]     t         receives the parameter on the leg, 0..1; not null.
 * @param[out]     found     receives 1 when the result exists, 0 otherwise (see above); not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_POLLEG": an invalid argument;
 *   - the errors of G_prjpln, passed on unchanged.
 */
KW_API short G_polleg(PointPolyline *polyline, Point P, Point *foot, long *leg, double *t,
                      short *found);
/**
 * @brief Nearest perpendicular foot of a point on a leg of a point net.
 *
 * Nearest perpendicular foot of P on a leg of the net: kind 1 joins [i][j] and [i+1][j], kind 2
 * [i][j] and [i][j+1]; found 0 when none; 0, or 1 with error 14 (no net) or 17.
 * @param[in]      net    the point net; not null.
 * @param[in]      P      the point.
 * @param[out]     foot   receives the foot point; not null.
 * @param[out]     i      receives the row of the leg's first point; not null.
 * @param[out]     j      receives the column of the leg's first point; not null.
 * @param[out]     kind   receives 1 for a leg along the rows, 2 along the columns; not null.
 * @param[out]     t      receives the parameter on the leg, 0..1; not null.
 * @param[out]     found  receives 1 when the result exists, 0 otherwise (see above); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_NETLEG": an invalid argument;
 *   - the errors of G_prjpln, passed on unchanged.
 */
KW_API short G_netleg(PointNet *net, Point P, Point *foot, long *i, long *j, short *kind,
                      double *t, short *found);

/* -- Deviation of points and segments from circular arcs -- */
/**
 * @brief Radial deviation of a point from a circular arc in the xy plane.
 *
 * Radial deviation of P from the xy arc about C of radius r from angle a0 to a1 (degrees; r =
 * DBL_MAX: the straight piece SE), -DBL_MAX when P lies outside its range; 0, or 1 when a
 * callee fails.
 * @param[in]      r    the radius (DBL_MAX for the straight piece S E).
 * @param[in]      a0   the start angle in degrees.
 * @param[in]      a1   the end angle in degrees.
 * @param[in]      P    the point.
 * @param[in]      C    the centre.
 * @param[in]      S    the start point.
 * @param[in]      E    the end point.
 * @param[out]     out  receives the deviation, or -DBL_MAX outside the arc's range; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_disqab, G_vecdan, passed on unchanged.
 */
KW_API short G_dispca(double r, double a0, double a1, Point P, Point C, Point S, Point E,
                      double *out);
/**
 * @brief Largest radial deviation of a segment from a circular arc in the xy plane.
 *
 * Largest radial deviation of the segment AB, clipped to the arc's sector, from that arc,
 * -DBL_MAX when it lies outside; 0, or 1 when a callee fails.
 * @param[in]      r    the radius (DBL_MAX for the straight piece S E).
 * @param[in]      a0   the start angle in degrees.
 * @param[in]      a1   the end angle in degrees.
 * @param[in]      C    the centre.
 * @param[in]      S    the start point.
 * @param[in]      E    the end point.
 * @param[in]      A    the start of the segment.
 * @param[in]      B    the end of the segment.
 * @param[out]     out  receives the deviation, or -DBL_MAX outside; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_dispca, G_disqab, G_intlnl, G_prjpab, passed on unchanged.
 */
KW_API short G_dislci(double r, double a0, double a1, Point C, Point S, Point E, Point A, Point B,
                      double *out);

/* -- Collinearity of control points and the collinearity weight -- */
/**
 * @brief Test whether three control points are collinear.
 *
 * 1 when the Euclidean (kind 3) or weighted (kind 4) points are collinear, else 0 (also for
 * other kinds).
 * @param[in]      P0    the first control point.
 * @param[in]      P1    the second control point.
 * @param[in]      P2    the third control point.
 * @param[in]      kind  3 tests the Euclidean points, 4 the weighted points.
 * @return 1 when collinear, else 0 (also for other kinds).
 *   - the errors of G_dispab, G_vecnip, passed on unchanged.
 */
KW_API long G_arecpl(ControlPoint P0, ControlPoint P1, ControlPoint P2, short kind);
/**
 * @brief Weight that makes three weighted control points collinear (collinearity weight).
 *
 * Weight for P0 that makes the weighted points collinear with their collinear Euclidean points;
 * 0, or 1 with error 14, 11, 5 or 17.
 * @param[in]      P0      the control point whose weight is sought.
 * @param[in]      P1      the second control point.
 * @param[in]      P2      the third control point.
 * @param[out]     weight  receives the weight; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 5 "G_GWEABC": a weight outside [WMIN, WMAX];
 *   - 11 "G_GWEABC": a numerical failure;
 *   - 14 "G_GWEABC": the Euclidean points are not collinear or the two lines of step 3 are
 *     parallel;
 *   - the errors of G_arecpl, G_vecnor, passed on unchanged.
 */
KW_API short G_gweabc(ControlPoint P0, ControlPoint P1, ControlPoint P2, double *weight);

/* -- Transformation matrices and point-array transforms -- */
/**
 * @brief Translation matrix taking point A to point B.
 *
 * T = translation by B - A, prepared on stack; 0, or 1 with error 9 or 15.
 * @param[in]      A      the start point.
 * @param[in]      B      the target point.
 * @param[out]     T      the 4x4 transform: an empty record (M_inirma) or one large enough
 *                        (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "G_TRATRL": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short G_tratrl(Point A, Point B, RealMatrix *T, AllocationStack *stack);
/**
 * @brief Rotation matrix about an arbitrary axis (angle in degrees).
 *
 * T = rotation by angle degrees about the axis through Q along D; 0, or 1 with error 9, 15 or
 * 17.
 * @param[in]      Q      a point of the axis.
 * @param[in]      D      the direction of the axis, not zero.
 * @param[in]      angle  the angle in degrees.
 * @param[out]     T      the 4x4 transform: an empty record (M_inirma) or one large enough
 *                        (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "G_TRAGNR": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator);
 *   - the errors of G_vecnip, passed on unchanged.
 */
KW_API short G_tragnr(Point Q, Point D, double angle, RealMatrix *T, AllocationStack *stack);
/**
 * @brief Rotation matrix turning a vector onto a coordinate axis.
 *
 * T = rotation turning V onto the positive x (axis 1), y (2) or z (3) axis; 0, or 1 with error
 * 9, 15, 17 or 13.
 * @param[in]      V      the vector, not zero.
 * @param[in]      axis   1 x, 2 y, 3 z; other values give error 13.
 * @param[out]     T      the 4x4 transform: an empty record (M_inirma) or one large enough
 *                        (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "G_TRAXYZ": a pre-allocated result too small;
 *   - 13 "G_TRAXYZ": an invalid option code;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator);
 *   - the errors of G_vecang, M_getrma, M_rmamul, passed on unchanged.
 */
KW_API short G_traxyz(Point V, short axis, RealMatrix *T, AllocationStack *stack);
/**
 * @brief Transformation matrix mapping one frame onto another.
 *
 * T = map of frame (O1; X1, Y1, Z1) onto frame (O2; X2, Y2, Z2); 0, or 1 with error 9 or 15.
 * @param[in]      O1     the origin of the first frame.
 * @param[in]      X1     the x axis of the first frame.
 * @param[in]      Y1     the y axis of the first frame.
 * @param[in]      Z1     the z axis of the first frame.
 * @param[in]      O2     the origin of the second frame.
 * @param[in]      X2     the x axis of the second frame.
 * @param[in]      Y2     the y axis of the second frame.
 * @param[in]      Z2     the z axis of the second frame.
 * @param[out]     T      the 4x4 transform: an empty record (M_inirma) or one large enough
 *                        (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "G_TRAORT": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator);
 *   - the errors of M_getrma, M_rmamul, passed on unchanged.
 */
KW_API short G_traort(Point O1, Point X1, Point Y1, Point Z1, Point O2, Point X2, Point Y2,
                      Point Z2, RealMatrix *T, AllocationStack *stack);
/**
 * @brief Affine transformation matrix mapping four points onto four points.
 *
 * T = the affine map with T Pk = Qk, k = 0..3; 0, or 1 with error 9, 15 or 11 (coplanar Pk).
 * @param[in]      P0     the first source point.
 * @param[in]      P1     the second source point.
 * @param[in]      P2     the third source point.
 * @param[in]      P3     the fourth source point (not coplanar with the others).
 * @param[in]      Q0     the image of P0.
 * @param[in]      Q1     the image of P1.
 * @param[in]      Q2     the image of P2.
 * @param[in]      Q3     the image of P3.
 * @param[out]     T      the 4x4 transform: an empty record (M_inirma) or one large enough
 *                        (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "G_TRA3DA": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR1D": out of memory
 *     (reported by the allocator);
 *   - the errors of M_getrma, M_ludpiv, M_rafbpv, passed on unchanged.
 */
KW_API short G_tra3da(Point P0, Point P1, Point P2, Point P3, Point Q0, Point Q1, Point Q2,
                      Point Q3, RealMatrix *T, AllocationStack *stack);
/**
 * @brief Planar motion matrix taking a point and direction onto another.
 *
 * T = planar motion taking A to B and direction U to direction V (z flattened to 0); 0, or 1
 * with error 9 or 15.
 * @param[in]      A      the source point.
 * @param[in]      U      the source direction.
 * @param[in]      B      the target point.
 * @param[in]      V      the target direction.
 * @param[out]     T      the 4x4 transform: an empty record (M_inirma) or one large enough
 *                        (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "G_TRAVEC": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short G_travec(Point A, Point U, Point B, Point V, RealMatrix *T, AllocationStack *stack);
/**
 * @brief Rotate points in the xy plane about a centre.
 *
 * out[0..n] = points rotated by angle degrees about O in the xy plane, z 0.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[in]      angle   the angle in degrees.
 * @param[in]      O       the centre.
 * @param[out]     out     receives the n + 1 rotated points (z 0); may be points; not null.
 */
KW_API void G_traro2(Point *points, long n, double angle, Point O, Point *out);
/**
 * @brief Scale points in the xy plane about a centre.
 *
 * out[0..n] = points scaled about O by (Sx, Sy) in the xy plane, z 0.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[in]      O       the centre.
 * @param[in]      S       the factors (Sx, Sy).
 * @param[out]     out     receives the n + 1 scaled points (z 0); may be points; not null.
 */
KW_API void G_trasc2(Point *points, long n, Point O, Point S, Point *out);
/**
 * @brief Shear points in the xy plane.
 *
 * out[0..n] = points sheared: x' = x + Sx y, y' = Sy x + y, z 0.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[in]      S       the shear factors (Sx, Sy).
 * @param[out]     out     receives the n + 1 sheared points (z 0); may be points; not null.
 */
KW_API void G_trash2(Point *points, long n, Point S, Point *out);
/**
 * @brief Translate points in the xy plane.
 *
 * out[0..n] = points translated by (Dx, Dy), z 0.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[in]      D       the translation (Dx, Dy).
 * @param[out]     out     receives the n + 1 translated points (z 0); may be points; not null.
 */
KW_API void G_tratr2(Point *points, long n, Point D, Point *out);
/**
 * @brief Mirror a control point in a plane.
 *
 * Mirror image of a control point in a plane (weight kept); 0, or 1 with error 17 or 11.
 * @param[in]      P    the control point.
 * @param[in]      S    the plane.
 * @param[out]     out  receives the mirror image (weight kept); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_prjppl, G_vecnor, passed on unchanged.
 */
KW_API short G_reflcp(ControlPoint P, Plane S, ControlPoint *out);

/* ==== Minimiser, equal-chord sampling, point sets, areas, polyline offset, shape tests ==== */
/* (section: geometric algorithms) */

/* -- One-dimensional minimiser -- */
/**
 * @brief Minimise a function of one variable in a bracket (golden section and parabolic steps).
 *
 * Minimum of f inside the bracket ax, bx, cx (f(bx) = fb below f(ax) and f(cx)) by
 * golden-section and parabolic steps, to tol |x| + 1e-14, at most 100 iterations, stopping
 * early at a value <= target; writes the best abscissa and its value; reports no error.
 * @param[in]      ax      one end of the bracket.
 * @param[in]      bx      the inner abscissa, with f(bx) below f(ax) and f(cx).
 * @param[in]      cx      the other end of the bracket.
 * @param[in]      fb      f(bx).
 * @param[in]      f       the function; not null.
 * @param[in]      tol     the relative tolerance of the abscissa, > 0.
 * @param[in]      target  a value at or below which the search stops early.
 * @param[out]     xmin    receives the best abscissa; not null.
 * @param[out]     fmin    receives its function value; not null.
 */
KW_API void M_minfun(double ax, double bx, double cx, double fb, ScalarFunction f, double tol,
                     double target, double *xmin, double *fmin);

/* -- Equal-chord parameter sampling -- */
/**
 * @brief Equal-chord parameters of a curve given by an evaluator.
 *
 * n+1 parameters from t0 to t1 (and their points, either output may be null) whose n chords are
 * equal within the relative tol; 0, or 1 with error 14 (n < 2), 11, 12 (still unequal after
 * ITLIM rounds, outputs written), 15 or the evaluator's error.
 * @param[in]      f       the curve evaluator; not null.
 * @param[in]      t0      the start parameter.
 * @param[in]      t1      the end parameter.
 * @param[in]      n       the number of chords, n >= 2.
 * @param[in]      tol     the relative tolerance of the chords, > 0.
 * @param[out]     points  receives the n + 1 points, or null for none.
 * @param[out]     params  receives the n + 1 parameters, or null for none.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "M_ESPCUR": a numerical failure;
 *   - 12 "M_ESPCUR": no convergence within the iteration limit;
 *   - 14 "M_ESPCUR": an invalid argument;
 *   - 15 "M_ESPCUR": out of memory;
 *   - 15 "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short M_espcur(CurveEvaluator f, double t0, double t1, long n, double tol, Point *points,
                      double *params);
/**
 * @brief Equal-chord parameters of a surface given by an evaluator.
 *
 * Averaged equal-chord parameters of a surface in u (nu chords) and v (nv chords), and
 * optionally the grid of their points (rows 0..nu); not re-entrant; 0, or 1 with error 14 (nu
 * or nv < 2, exactly one parameter output null) or the error of a line search or of the
 * evaluator.
 * @param[in]      f         the surface evaluator; not null.
 * @param[in]      u_lo      the start of the u range.
 * @param[in]      u_hi      the end of the u range.
 * @param[in]      v_lo      the start of the v range.
 * @param[in]      v_hi      the end of the v range.
 * @param[in]      nu        the number of u chords, nu >= 2.
 * @param[in]      nv        the number of v chords, nv >= 2.
 * @param[in]      tol       the relative tolerance of the chords, > 0.
 * @param[out]     grid      receives the grid of points [0..nu][0..nv], or null for none.
 * @param[out]     u_params  receives the nu + 1 u parameters (null only together with
 *                           v_params).
 * @param[out]     v_params  receives the nv + 1 v parameters (null only together with
 *                           u_params).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "M_ESPSUR": nu < 2;
 *   - 15 "M_ESPSUR": out of memory;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of M_espcur, passed on unchanged.
 */
KW_API short M_espsur(SurfaceEvaluator f, double u_lo, double u_hi, double v_lo, double v_hi,
                      long nu, long nv, double tol, Point **grid, double *u_params,
                      double *v_params);
/**
 * @brief Point of the current iso-parameter line of M_espsur (its curve evaluator).
 *
 * The current iso-parameter line of M_espsur at t; the surface evaluator's status.
 * @param[in]      t    the parameter along the line.
 * @param[out]     out  receives the point; not null.
 * @return the status of the surface evaluator.
 *   - 14 "EVALISO": an invalid argument.
 */
KW_API short EvalIso(double t, Point *out);

/* -- Point-set ordering, neighbours and enclosing rectangles -- */
/**
 * @brief k nearest neighbours of query points among a point set (xy).
 *
 * For each query point queries[0..m], its k nearest stored points in xy (nearest first; points
 * within margin of a point stored before them in their grid cell are not stored): *indices
 * and *distances become tables [0..m][0..k-1] on the stack, unfilled entries -1 and sqrt(DBL_MAX);
 * 0, or 1 with error 14 (k outside 1..n, m < 0, a query outside 0..n, margin or factor not
 * positive, grid too large) or 15.
 * @param[in]      points     the n + 1 points; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 * @param[in]      queries    the m + 1 indices of the query points; not null.
 * @param[in]      m          the highest query index.
 * @param[in]      k          the number of neighbours, >= 1.
 * @param[in]      margin     points within this distance of an earlier point in their grid cell
 *                            are not stored.
 * @param[in]      factor     the cell factor: grid cells of size factor sqrt(W H / (n + 1)) for
 *                            the xy extents W and H.
 * @param[out]     indices    receives the table [0..m][0..k-1] of neighbour indices on the
 *                            stack (-1 unfilled); not null.
 * @param[out]     distances  receives the table of their distances on the stack; not null.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "G_POICLN": k > n;
 *   - 15 "S_GETF1D", "S_GETI1D", "S_GETI2D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdegre, N_kntmma, passed on unchanged.
 */
KW_API short G_poicln(Point *points, long n, long *queries, long m, long k, double margin,
                      double factor, long ***indices, double ***distances,
                      AllocationStack *stack);
/**
 * @brief Order points along their fitted line, merging close runs.
 *
 * The points ordered along their fitted line, runs closer than tol merged into their member
 * nearest the neighbouring run: *ordered on the stack, *last its highest index; 0, or 1 with
 * error 17, 15 or a callee's.
 * @param[in]      points   the n + 1 points; not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol      the merge distance (model units).
 * @param[out]     ordered  receives the ordered points on the stack; not null.
 * @param[out]     last     receives their highest index; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETI1D", "S_GETP1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of G_lsqln3, G_prjpln, G_vecnip, passed on unchanged.
 */
KW_API short G_poiord(Point *points, long n, double tol, Point **ordered, long *last,
                      AllocationStack *stack);
/**
 * @brief Minimum-area rectangle enclosing points in the xy plane.
 *
 * Minimum-area rectangle enclosing the xy of points[0..n] (raw 0: rotated about their centroid,
 * else about the origin), corners c1..c4 counter- clockwise from (umin, vmin) with z = 0, and
 * its angle in degrees; not re-entrant; 0, or 1 with error 11, 14 (n < -1) or 15.
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      raw       0 rotates about the centroid, else about the origin.
 * @param[in]      accuracy  the relative accuracy of the angle search (the minimiser tolerance
 *                           is accuracy times the best area), > 0.
 * @param[out]     c1        receives the corner at (umin, vmin); not null.
 * @param[out]     c2        receives the next corner counter-clockwise; not null.
 * @param[out]     c3        receives the next corner; not null.
 * @param[out]     c4        receives the last corner; not null.
 * @param[out]     angle     receives the rectangle's angle in degrees; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_POIRCT": the overflow guard refuses 1/(n+1);
 *   - 14 "G_POIRCT": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short G_poirct(Point *points, long n, short raw, double accuracy, Point *c1, Point *c2,
                      Point *c3, Point *c4, double *angle);
/**
 * @brief Area of the xy box of the rotated points of the running G_poirct (its target
 *        function).
 *
 * Area of the xy box of the points of the running G_poirct rotated by angle degrees; -1 outside
 * such a call.
 * @param[in]      angle  the angle in degrees.
 * @return the area, or -1 outside a G_poirct call.
 */
KW_API double L_mmxaps(double angle);

/* -- Areas -- */
/**
 * @brief Area of a spherical polygon.
 *
 * Area (steradians times DEG) of the spherical polygon of polar angles and longitudes [0..n] in
 * degrees; 0, or 1 with error 15.
 * @param[in]      polar      the n + 1 polar angles in degrees; not null.
 * @param[in]      longitude  the n + 1 longitudes in degrees; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 * @param[out]     area       receives the area in steradians times DEG; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short G_araspl(double *polar, double *longitude, long n, double *area);
/**
 * @brief Haversine (1 - cos x) / 2.
 *
 * The haversine (1 - cos x) / 2 of x in radians.
 * @param[in]      x  the angle in radians.
 * @return the haversine.
 */
KW_API double L_havers(double x);
/**
 * @brief Area of a rectangle of polar angles by longitudes on the unit sphere.
 *
 * Area (steradians times DEG) of the polar-angle by longitude rectangle in degrees; 0, or 1
 * with error 14 (an empty range, polar angles outside 0..180, a longitude span above 360) or
 * 15.
 * @param[in]      polar_lo      the lower polar angle, 0..180 degrees.
 * @param[in]      polar_hi      the upper polar angle, 0..180 degrees.
 * @param[in]      longitude_lo  the lower longitude in degrees.
 * @param[in]      longitude_hi  the upper longitude, at most 360 degrees above longitude_lo.
 * @param[out]     area          receives the area in steradians times DEG; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_ARASPT": low >= high in either range, when the polar range leaves 0..180, or when
 *     the longitude span exceeds 360;
 *   - the errors of G_araspl, passed on unchanged.
 */
KW_API short G_araspt(double polar_lo, double polar_hi, double longitude_lo,
                      double longitude_hi, double *area);
/**
 * @brief Signed area of a closed polygon in the xy plane.
 *
 * Signed xy area of the closed polygon: positive when counter-clockwise.
 * @param[in]      polygon  the PointPolyline record; not null.
 * @return the area, positive when counter-clockwise.
 */
KW_API double G_pyarea(PointPolyline *polygon);

/* -- Polyline offset and polyline plane -- */
/**
 * @brief Offset a polyline in the xy plane.
 *
 * out = the polyline offset in xy by distance (positive to the left of the direction of
 * travel), closed polylines staying closed; 0, or 1 with error 14 (fewer than two points, out
 * too small, a leg reversing its predecessor), 17 (a leg without xy extent) or 11.
 * @param[in]      in        the polyline, at least two points; not null.
 * @param[in]      distance  the offset distance, positive to the left of the direction of
 *                           travel.
 * @param[out]     out       receives the offset polyline; room for as many points as in; not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_POLOFF": out's highest index is below in's;
 *   - the errors of G_intlnl, G_vecnip, passed on unchanged.
 */
KW_API short G_poloff(PointPolyline *in, double distance, PointPolyline *out);
/**
 * @brief Mean point and mean turning normal of a polyline (its plane).
 *
 * Mean point and mean turning normal (turned to one side, not unit) of points[0..n]; 0, or 1
 * with error 14 (n < 2, no turning vertex) or 17 (the normals cancel).
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 * @param[out]     mean    receives the mean point; not null.
 * @param[out]     normal  receives the mean turning normal (not unit); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "G_POLPLN": n < 2 or when no inner vertex gives a normal;
 *   - 17 "G_POLPLN": a zero-length or degenerate direction;
 *   - the errors of G_vecang, G_vecnor, passed on unchanged.
 */
KW_API short G_polpln(Point *points, long n, Point *mean, Point *normal);

/* -- Shape tests of point lists, curves and surfaces -- */
/**
 * @brief Test whether points lie on a line within a tolerance.
 *
 * Selector 3 (mean) or 2 (largest): *answer = 1 when the distances of points[0..n] from their
 * centroid line are below tol, else 0 (also for other selectors); base and unit direction
 * written when the fit succeeds; 0, or 1 with the fit's error.
 * @param[in]      points     the n + 1 points; not null.
 * @param[in]      n          the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol        the distance tolerance (model units).
 * @param[in]      selector   3 the mean, 2 the largest distance decides.
 * @param[out]     base       receives a point of the line; not null.
 * @param[out]     direction  receives the unit direction; not null.
 * @param[out]     answer     receives 1 when the test holds, else 0; not null.
 * @return 0 always.
 */
KW_API short U_isp1li(Point *points, long n, double tol, short selector, Point *base,
                      Point *direction, short *answer);
/**
 * @brief Test whether points lie in a plane within a tolerance.
 *
 * The same for the plane of least scatter (centroid and unit normal).
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol       the distance tolerance (model units).
 * @param[in]      selector  3 the mean, 2 the largest distance decides.
 * @param[out]     centroid  receives the centroid of the points; not null.
 * @param[out]     normal    receives the unit normal; not null.
 * @param[out]     answer    receives 1 when the test holds, else 0; not null.
 * @return 0 always.
 */
KW_API short U_isp1pl(Point *points, long n, double tol, short selector, Point *centroid,
                      Point *normal, short *answer);
/**
 * @brief Test whether points lie on a circle in the xy plane within a tolerance.
 *
 * The same for the least-squares circle in xy (centre with z = 0 written only when a circle is
 * found); points on a line within MTOL answer 0.
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol       the distance tolerance (model units).
 * @param[in]      selector  3 the mean, 2 the largest distance decides.
 * @param[out]     centre    receives the centre; not null.
 * @param[out]     radius    receives the radius; not null.
 * @param[out]     answer    receives 1 when the test holds, else 0; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_lsqcir, passed on unchanged.
 */
KW_API short U_isp1ci(Point *points, long n, double tol, short selector, Point *centre,
                      double *radius, short *answer);
/**
 * @brief Test whether points lie on a sphere within a tolerance.
 *
 * The same for the least-squares sphere; points on a plane within MTOL answer 0.
 * @param[in]      points    the n + 1 points; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      tol       the distance tolerance (model units).
 * @param[in]      selector  3 the mean, 2 the largest distance decides.
 * @param[out]     centre    receives the centre; not null.
 * @param[out]     radius    receives the radius; not null.
 * @param[out]     answer    receives 1 when the test holds, else 0; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_lsqsph, passed on unchanged.
 */
KW_API short U_isp1sp(Point *points, long n, double tol, short selector, Point *centre,
                      double *radius, short *answer);
/**
 * @brief Test whether a curve is planar (flat) within a tolerance.
 *
 * *answer = 1 when every control point lies within tol of the plane through their centroid
 * normal to the mean turning normal (centroid and unit normal written), 0 for straight or
 * point-like curves; 0, or 1 with error 15, 17 or 14 (no curve).
 * @param[in]      curve     the curve; a valid non-empty record; not null.
 * @param[in]      tol       the distance tolerance (model units); not a number: error 14.
 * @param[out]     centroid  receives the centroid of the points; not null.
 * @param[out]     normal    receives the unit normal; not null.
 * @param[out]     answer    receives 1 when the test holds, else 0; not null.
 * @param[in,out]  stack     the caller's stack (cleared with N_inurbs); results are allocated
 *                           on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "U_ISCURF": an invalid argument (also tol not a number);
 *   - 15 "S_GETP1D": out of memory (reported by the allocator);
 *   - the errors of G_plnimp, G_vecang, G_vecnip, G_vecnor, U_iscurl, passed on unchanged.
 */
KW_API short U_iscurf(Curve *curve, double tol, Point *centroid, Point *normal, short *answer,
                      AllocationStack *stack);
/**
 * @brief Test whether a surface is flat within a tolerance.
 *
 * *answer = 1 when every control point lies within tol of the plane of the corner
 * quadrilateral, 0 when closed or degenerate; *direction 2 when the corners span longer in u
 * than in v (closed in u), else 1; 0, or 1 with error 17 or 14 (no surface).
 * @param[in]      surface    the surface; a valid non-empty record; not null.
 * @param[in]      tol        the distance tolerance (model units); not a number: error 14.
 * @param[out]     answer     receives 1 when the test holds, else 0; not null.
 * @param[out]     direction  receives 2 when the corners span longer in u than in v, else 1;
 *                            not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "U_ISSFLT": an invalid argument (also tol not a number);
 *   - the errors of G_plnimp, passed on unchanged.
 */
KW_API short U_issflt(Surface *surface, double tol, short *answer, short *direction);


KW_END_DECLS

#endif /* KNOTWORK_NUMERICS_H */
