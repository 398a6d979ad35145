/**
 * @file basis.h
 * @brief Knots, basis functions and evaluation: knot spans, B-spline and rational basis
 *        functions and their derivatives (also with respect to knots), curve, surface and
 *        scalar-function points and derivatives, Bernstein and Bezier algorithms, power forms,
 *        elementary transforms, unclamping and knot lists.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure with NERR set (code
 * and reporting name). Counts are highest indices. Parameters lie in the knot range [U[0],
 * U[m]] unless stated.
 */
#ifndef KNOTWORK_BASIS_H
#define KNOTWORK_BASIS_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Knot spans, basis functions, curve, surface and scalar-function evaluation ==== */
/* (section: evaluation) */
/* Spans: U[0..m] with degree p has spans p..m-p-1. side is an
 * EvaluationSide: 1 takes U[s] <= u < U[s+1], 2 takes U[s] < u <= U[s+1].
 * A parameter outside [U[p], U[m-p]] that passes the range test gets the
 * nearest end span. At the domain ends the evaluators give the values
 * from inside the domain, whatever the side: from the right at U[p] and
 * from the left at U[m-p] (on knots clamped there, the end basis function
 * alone, 1). Degrees above 28 give error 3, whatever DMAX holds. */

/**
 * @brief Find the knot span that contains a parameter (span search).
 *
 * *span = the knot span of u by the side's rule (u = U[m-p] with side 1 takes the span on its
 * left and u = U[p] with side 2 the span on its right: the end spans, unless knots repeated at
 * a domain end leave them empty); 6 or 13 on failure.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     span   receives the span index s with U[s] <= u < U[s+1] (side 1) or U[s] < u
 *                        <= U[s+1] (side 2), p <= s <= m - p - 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTFSP": a degree outside the range the routine accepts;
 *   - 4 "N_KNTFSP": a knot vector too short for the degree (m < 2p + 1);
 *   - 6 "N_KNTFSP": u outside [U[0], U[m]];
 *   - 13 "N_KNTFSP": a side other than 1 or 2.
 */
KW_API short N_kntfsp(KnotVector *knots, short p, double u, short side, long *span);
/**
 * @brief Find the knot span of a parameter and the multiplicity of the parameter as a knot.
 *
 * The span of u and the number of knots equal to u (p+1 at the domain ends).
 * @param[in]      knots         the KnotVector record; not null.
 * @param[in]      p             the degree, 1..DMAX.
 * @param[in]      u             the parameter u, within the knot range.
 * @param[in]      side          EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                               (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     span          receives the span index s, p <= s <= m - p - 1; not null.
 * @param[out]     multiplicity  receives the number of knots equal to u (0 when u is no knot, p
 *                               + 1 at the domain ends); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_kntfsp, passed on unchanged.
 */
KW_API short N_kntfsm(KnotVector *knots, short p, double u, short side, long *span,
                      long *multiplicity);
/**
 * @brief Count the non-empty knot spans of the domain.
 *
 * *count = the number of non-empty spans between U[p] and U[m-p].
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[out]     count  receives the number of spans [U[i], U[i+1]) of positive length, p <= i
 *                        <= m - p - 1; not null.
 */
KW_API void N_kntnsp(KnotVector *knots, short p, long *count);
/**
 * @brief Shortest and longest non-empty knot span.
 *
 * The lengths of the shortest and the longest non-empty span.
 * @param[in]      knots     the KnotVector record; not null.
 * @param[in]      p         the degree, 1..DMAX.
 * @param[out]     shortest  receives the length of the shortest non-empty span; not null.
 * @param[out]     longest   receives the length of the longest span; not null.
 */
KW_API void N_kntsls(KnotVector *knots, short p, double *shortest, double *longest);
/**
 * @brief Distinct knots and their multiplicities.
 *
 * The distinct knots and their multiplicities, allocated on the stack; *last = their highest
 * index.
 * @param[in]      knots           the KnotVector record; not null.
 * @param[out]     values          receives the distinct knot values, ascending, on the stack;
 *                                 not null.
 * @param[out]     multiplicities  receives the multiplicity of each distinct value, on the
 *                                 stack; not null.
 * @param[out]     last            receives the highest index of the two lists; not null.
 * @param[in,out]  stack           the caller's stack (cleared with N_inurbs); results are
 *                                 allocated on it and stay until the caller releases it; not
 *                                 null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETI1D", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short N_kntdkm(KnotVector *knots, double **values, long **multiplicities, long *last,
                      AllocationStack *stack);
/**
 * @brief Greville node (average of p knots) of one control point.
 *
 * *node = the Greville node of control point i (end knots at both ends).
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      i      the control-point index, 0..m - p - 1 (error 7 otherwise).
 * @param[out]     node   receives (U[i+1] + ... + U[i+p]) / p; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTCND": a degree outside the range the routine accepts;
 *   - 7 "N_KNTCND": node index outside 0..m-p-1.
 */
KW_API short N_kntcnd(KnotVector *knots, short p, long i, double *node);
/**
 * @brief Find the two Greville nodes that enclose a parameter.
 *
 * The two consecutive nodes low <= u <= high and the index of the lower.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[out]     low    receives the node at or below u; not null.
 * @param[out]     high   receives the next node, at or above u; not null.
 * @param[out]     i      receives the control-point index of the lower node; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTNDS": a degree outside the range the routine accepts;
 *   - 6 "N_KNTNDS": a parameter outside its range;
 *   - the errors of N_kntcnd, N_kntfsp, passed on unchanged.
 */
KW_API short N_kntnds(KnotVector *knots, short p, double u, double *low, double *high, long *i);
/**
 * @brief Knot whose insertion makes a parameter a Greville node.
 *
 * *t = the knot whose insertion makes u a node (u strictly inside).
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter, strictly inside the knot range.
 * @param[out]     t      receives the knot to insert; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTIKN": u not strictly inside (U[0], U[m]);
 *   - the errors of N_kntnds, passed on unchanged.
 */
KW_API short N_kntikn(KnotVector *knots, short p, double u, double *t);

/**
 * @brief Value of one B-spline basis function N(i,p) at a parameter.
 *
 * *value = N(i,p)(u); the domain ends are taken from inside the domain whatever the side (from
 * the right at U[p], from the left at U[m-p]; on knots clamped there 1 for the end function and
 * 0 for the others); allocates nothing.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     value  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTBAS": a degree outside the range the routine accepts;
 *   - 6 "N_KNTBAS": u outside [U[0], U[m]];
 *   - 7 "N_KNTBAS": i outside 0..n;
 *   - 13 "N_KNTBAS": side not 1 or 2 (u not an end of the domain);
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator).
 */
KW_API short N_kntbas(KnotVector *knots, long i, short p, double u, short side, double *value);
/**
 * @brief Value and derivatives of one B-spline basis function at a parameter.
 *
 * ders[0..n_d] = the value and derivatives of N(i,p) at u (orders above p are 0); scratch on a
 * stack of its own.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      n_d    the highest derivative order, >= 0.
 * @param[out]     ders   receives n_d + 1 entries: the value and derivatives 1..n_d; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTBAD": a degree outside the range the routine accepts;
 *   - 6 "N_KNTBAD": a parameter outside its range;
 *   - 7 "N_KNTBAD": an index or count out of range;
 *   - 13 "N_KNTBAD": an invalid option code;
 *   - 14 "N_KNTBAD": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator).
 */
KW_API short N_kntbad(KnotVector *knots, long i, short p, double u, short side, long n_d,
                      double *ders);
/**
 * @brief Value and derivatives of one basis function with caller-supplied scratch (no
 *        allocation).
 *
 * The same with the caller's scratch: table (p+1) x (p+1), work p+1 entries; allocates nothing;
 * reports as "N_KNTBAD".
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      n_d    the highest derivative order, >= 0.
 * @param[out]     ders   receives n_d + 1 entries: the value and derivatives 1..n_d; not null.
 * @param[in,out]  table  scratch, (p + 1) x (p + 1) rows; not null.
 * @param[in,out]  work   scratch, p + 1 entries; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTBAD": a degree outside the range the routine accepts;
 *   - 6 "N_KNTBAD": a parameter outside its range;
 *   - 7 "N_KNTBAD": an index or count out of range;
 *   - 13 "N_KNTBAD": an invalid option code;
 *   - 14 "N_KNTBAD": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator).
 */
KW_API short N_kntbad_fast(KnotVector *knots, long i, short p, double u, short side, long n_d,
                           double *ders, double **table, double *work);
/**
 * @brief Maximum of one basis function and where it is reached.
 *
 * The largest value of N(i,p) and where it lies (Newton on N'). The search stops where the
 * Newton step is below tol; the step is never required to be finer than a few roundings of the
 * knots nor allowed coarser than 1e-6 of the support, so the result does not depend on where
 * the knots sit or on their scale.
 * @param[in]      knots    the KnotVector record; not null.
 * @param[in]      i        the index of the basis function (control point), 0..n.
 * @param[in]      p        the degree, 1..DMAX.
 * @param[in]      tol      the parameter tolerance of the Newton search, > 0.
 * @param[out]     maximum  receives the largest value of N(i,p); not null.
 * @param[out]     at       receives the parameter where it lies; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTMAX": a degree outside the range the routine accepts;
 *   - 7 "N_KNTMAX": i outside 0..n;
 *   - 11 "N_KNTMAX": N'/N'' refused by the division guard;
 *   - 12 "N_KNTMAX": no acceptance after itl brackets;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntbad_fast, passed on unchanged.
 */
KW_API short N_kntmax(KnotVector *knots, long i, short p, double tol, double *maximum,
                      double *at);
/**
 * @brief Smallest and largest value of one basis function on each of its spans.
 *
 * The smallest and largest value of N(i,p) on each of its p+1 spans, and where its peak lies.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      tol    the parameter tolerance of the peak search, > 0.
 * @param[out]     mins   receives p + 1 smallest values, one per span of the support; not null.
 * @param[out]     maxs   receives p + 1 largest values, one per span of the support; not null.
 * @param[out]     at     receives the parameter of the peak; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTMMA": a degree outside the range the routine accepts;
 *   - 7 "N_KNTMMA": i outside 0..n;
 *   - the errors of N_kntbas, N_kntmax, passed on unchanged.
 */
KW_API short N_kntmma(KnotVector *knots, long i, short p, double tol, double *mins,
                      double *maxs, double *at);

/**
 * @brief Values of the p + 1 non-zero B-spline basis functions at a parameter (no allocation).
 *
 * N[0..p] = the non-zero basis functions at u (functions span-p..span), *span their span;
 * allocates nothing.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     N      receives N[0..p], the values of basis functions span - p .. span; not
 *                        null.
 * @param[out]     span   receives the span index s, p <= s <= m - p - 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTALB": a degree outside the range the routine accepts;
 *   - 4 "N_KNTALB": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": u outside [U[0], U[m]].
 */
KW_API short N_kntalb(KnotVector *knots, short p, double u, short side, double *N, long *span);
/**
 * @brief Non-zero basis functions at many ascending parameters.
 *
 * Rows N[i][0..p] and spans for the ascending parameters u[0..n].
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      n + 1 ascending parameters within [U[0], U[m]]; not null.
 * @param[in]      n      the highest parameter index, n >= 0 (error 7 otherwise).
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     N      receives rows N[i][0..p], one per parameter; not null.
 * @param[out]     span   receives the span of each parameter, n + 1 entries; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTABU": a degree outside the range the routine accepts;
 *   - 4 "N_KNTABU": a knot vector unfit for the degree;
 *   - 7 "N_KNTABU": n < 0;
 *   - 14 "N_KNTABU": u[0] < U[0] or u[n] > U[m];
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntfsp, passed on unchanged.
 */
KW_API short N_kntabu(KnotVector *knots, short p, double *u, long n, short side, double **N,
                      long *span);
/**
 * @brief Derivatives of the non-zero B-spline basis functions at a parameter.
 *
 * D[r][0..p], r = 0..k: the r-th derivatives of the non-zero basis functions at u (rows above p
 * are 0), and their span.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k      the highest derivative order, >= 0; rows above p are zero.
 * @param[out]     D      receives rows D[r][0..p], r = 0..k; not null.
 * @param[out]     span   receives the span index s, p <= s <= m - p - 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "N_KNTADB": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_kntfsp, N_kntmma, passed on unchanged.
 */
KW_API short N_kntadb(KnotVector *knots, short p, double u, short side, long k, double **D,
                      long *span);
/**
 * @brief Derivatives of the non-zero basis functions at many ascending parameters.
 *
 * D[r][j][i]: the same for the ascending parameters u[0..n], spans span[i].
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      n + 1 ascending parameters within [U[0], U[m]]; not null.
 * @param[in]      n      the highest parameter index, n >= 0.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k      the highest derivative order, >= 0.
 * @param[out]     D      receives D[r][j][i] for order r = 0..k, position j = 0..p, parameter i
 *                        = 0..n; not null.
 * @param[out]     span   receives the span of each parameter, n + 1 entries; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 7 "N_KNTADU": an index or count out of range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "N_KNTADU": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_kntfsp, N_kntmma, passed on unchanged.
 */
KW_API short N_kntadu(KnotVector *knots, short p, double *u, long n, short side, long k,
                      double ***D, long *span);
/**
 * @brief Derivatives of the rational basis functions of a rational curve at a parameter.
 *
 * R[r][0..p], r = 0..k: derivatives of the rational basis functions of a rational curve at u,
 * and their span.
 * @param[in]      curve  the curve; a rational, valid non-empty record; not null.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k      the highest derivative order, >= 0.
 * @param[out]     R      receives rows R[r][0..p], r = 0..k; not null.
 * @param[out]     span   receives the span index s, p <= s <= m - p - 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_KNTACD": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_KNTACD": a degree outside the range the routine accepts;
 *   - 6 "N_KNTACD": u outside [U[0], U[m]];
 *   - 14 "N_KNTACD": an invalid argument;
 *   - 15 "S_GETI2D", "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntadb, passed on unchanged.
 */
KW_API short N_kntacd(Curve *curve, double u, short side, long k, double **R, long *span);
/**
 * @brief Greville abscissae (node parameters) of a knot vector.
 *
 * g[0..m-p-1] = the Greville abscissae (end knots at both ends).
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[out]     g      receives m - p entries g[0..m-p-1]; not null.
 */
KW_API void N_kntand(KnotVector *knots, short p, double *g);
/**
 * @brief Refine a knot vector by halving its longest spans, in place.
 *
 * Inserts k midpoints, each into the first longest span, in place; the knot array must have
 * room for k more knots.
 * @param[in,out]  knots  the knot vector; its array must have room for k more knots; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      k      the number of midpoints to insert, >= 0.
 */
KW_API void N_kntadd(KnotVector *knots, short p, long k);

/**
 * @brief Evaluate a curve point at a parameter (no allocation).
 *
 * *out = the curve point at u; allocates nothing.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     out    receives the Euclidean point C(u); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CUREVN": inconsistent sizes or mixed rational and non-rational control points;
 *   - 3 "N_CUREVN": a degree outside 1..28;
 *   - 4 "N_CUREVN": too few knots for the degree;
 *   - 6 "N_CUREVN": u outside [U[0], U[m]];
 *   - 13 "N_KNTFSP": a side other than 1 or 2 at an interior knot.
 */
KW_API short N_curevn(Curve *curve, double u, short side, Point *out);
/**
 * @brief Curve point and derivatives up to order 5 at a parameter (no allocation).
 *
 * D[0..k] = the point and its derivatives at u (k at most 5; orders above the degree of a
 * non-rational curve are 0); allocates nothing.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k      the highest derivative order, 0..5.
 * @param[out]     D      receives k + 1 points: C(u) and its derivatives 1..k; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURDER": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURDER": a degree outside the range the routine accepts;
 *   - 4 "N_CURDER": a knot vector unfit for the degree;
 *   - 6 "N_CURDER": u outside [U[0], U[m]];
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "N_CURDER": k < 0;
 *   - 20 "N_CURDER": k above 5.
 */
KW_API short N_curder(Curve *curve, double u, short side, long k, Point *D);
/**
 * @brief Evaluate the homogeneous (weighted) curve point at a parameter.
 *
 * *out = the homogeneous curve point at u (markers of the control points).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     out    receives the homogeneous point (wx, wy, wz, w); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CUREVR": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CUREVR": a degree outside the range the routine accepts;
 *   - 4 "N_CUREVR": a knot vector unfit for the degree;
 *   - 6 "N_CUREVR": a parameter outside its range;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntalb, passed on unchanged.
 */
KW_API short N_curevr(Curve *curve, double u, short side, ControlPoint *out);
/**
 * @brief Homogeneous curve point and derivatives of any order at a parameter.
 *
 * D[0..k] = the homogeneous point and its derivatives at u (any k).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k      the highest derivative order, >= 0.
 * @param[out]     D      receives k + 1 homogeneous points: the point and its derivatives 1..k;
 *                        not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CURRDR": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CURRDR": a degree outside the range the routine accepts;
 *   - 4 "N_CURRDR": a knot vector unfit for the degree;
 *   - 6 "N_CURRDR": a parameter outside its range;
 *   - 14 "N_CURRDR": an invalid argument;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntadb, passed on unchanged.
 */
KW_API short N_currdr(Curve *curve, double u, short side, long k, ControlPoint *D);

/**
 * @brief Evaluate a scalar spline function at a parameter.
 *
 * *value = f(u).
 * @param[in]      f      the curve function; a valid non-empty record; not null.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     value  receives f(u); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CFNEVN": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CFNEVN": a degree outside the range the routine accepts;
 *   - 4 "N_CFNEVN": a knot vector unfit for the degree;
 *   - 6 "N_CFNEVN": a parameter outside its range;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntalb, passed on unchanged.
 */
KW_API short N_cfnevn(CurveFunction *f, double u, short side, double *value);
/**
 * @brief Value and derivatives of a scalar spline function at a parameter.
 *
 * d[0..k] = f(u) and its derivatives (orders above the degree are 0).
 * @param[in]      f     the curve function; a valid non-empty record; not null.
 * @param[in]      u     the parameter, U[0] <= u <= U[m].
 * @param[in]      side  EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                       (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k     the highest derivative order, >= 0.
 * @param[out]     d     receives k + 1 entries: f(u) and its derivatives 1..k; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CFNDER": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CFNDER": a degree outside the range the routine accepts;
 *   - 4 "N_CFNDER": a knot vector unfit for the degree;
 *   - 6 "N_CFNDER": a parameter outside its range;
 *   - 14 "N_CFNDER": an invalid argument;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntadb, passed on unchanged.
 */
KW_API short N_cfnder(CurveFunction *f, double u, short side, long k, double *d);
/**
 * @brief One rational basis function of a weight function at a parameter.
 *
 * *value = w_i N(i,p)(u) / W(u) for the weight function W; the division is offered to the
 * overflow guard first, so a vanishing weight sum is refused and nothing is written.
 * @param[in]      W      the weight function; a valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     value  receives w_i N(i,p)(u) / W(u); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_CFNRBF": the overflow guard refuses the division (W(u) = 0);
 *   - the errors of N_cfnevn, N_kntbas, passed on unchanged.
 */
KW_API short N_cfnrbf(CurveFunction *W, long i, double u, short side, double *value);

/* DerivativeTableShape: 1 with du = dv selects the triangle k + l <= du,
 * anything else the rectangle k <= du, l <= dv. Tables out[k][l][i][j]
 * hold the (k, l) derivative of the basis function (su-p+i, sv-q+j). */

/**
 * @brief Tensor-product basis-function derivative table of a surface at (u, v) (no allocation).
 *
 * The tensor-product basis-derivative table at (u, v) (orders at most 5) and the two spans;
 * allocates nothing.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      u        the u parameter, within the u knot range.
 * @param[in]      v        the v parameter, within the v knot range.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      shape    the DerivativeTableShape: 1 (KW_TABLE_TRIANGLE) only k + l <= du
 *                          when du = dv, any other value the full rectangle.
 * @param[in]      du       the highest derivative order in u, 0..5.
 * @param[in]      dv       the highest derivative order in v, 0..5.
 * @param[out]     out      receives out[k][l][i][j], the (k, l)-th partial derivative of basis
 *                          product i, j of the spans; not null.
 * @param[out]     su       receives the u span index; not null.
 * @param[out]     sv       receives the v span index; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_KNTABD": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_KNTABD": a degree outside the range the routine accepts;
 *   - 4 "N_KNTABD": a knot vector unfit for the degree;
 *   - 6 "N_KNTABD": a parameter outside its range;
 *   - 14 "N_KNTABD": an invalid argument;
 *   - 20 "N_KNTABD": a derivative order above 5.
 */
KW_API short N_kntabd(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, double ****out, long *su, long *sv);
/**
 * @brief Rational basis-function derivative table of a rational surface at (u, v).
 *
 * The same for the rational basis of a rational surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      u        the u parameter, within the u knot range.
 * @param[in]      v        the v parameter, within the v knot range.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      shape    the DerivativeTableShape: 1 (KW_TABLE_TRIANGLE) only k + l <= du
 *                          when du = dv, any other value the full rectangle.
 * @param[in]      du       the highest derivative order in u, 0..5.
 * @param[in]      dv       the highest derivative order in v, 0..5.
 * @param[out]     out      receives out[k][l][i][j], as N_kntabd for the rational basis; not
 *                          null.
 * @param[out]     su       receives the u span index; not null.
 * @param[out]     sv       receives the v span index; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_KNTASD": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_KNTASD": a degree outside the range the routine accepts;
 *   - 4 "N_KNTASD": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": u or v outside its knot range;
 *   - 6 "N_KNTASD": a parameter outside its range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "N_KNTASD": an invalid argument;
 *   - 20 "N_KNTASD": a derivative order above 5.
 */
KW_API short N_kntasd(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, double ****out, long *su, long *sv);

/**
 * @brief Evaluate a scalar surface function at (u, v).
 *
 * *value = f(u, v) of a scalar surface function.
 * @param[in]      f      the surface function; a valid non-empty record; not null.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     value  receives f(u, v); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SFNEVN": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SFNEVN": a degree outside the range the routine accepts;
 *   - 4 "N_SFNEVN": a knot vector unfit for the degree;
 *   - 6 "N_SFNEVN": u or v outside its knot range;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntalb, passed on unchanged.
 */
KW_API short N_sfnevn(SurfaceFunction *f, double u, double v, short sideU, short sideV,
                      double *value);
/**
 * @brief Evaluate a scalar surface function on a grid of parameters.
 *
 * values[a][b] = f(us[a], vs[b]) on the grid of ascending parameters.
 * @param[in]      f       the surface function; a valid non-empty record; not null.
 * @param[in]      us      nu + 1 ascending u parameters within the u knot range; not null.
 * @param[in]      vs      nv + 1 ascending v parameters within the v knot range; not null.
 * @param[in]      nu      the highest index of us: nu + 1 parameters.
 * @param[in]      nv      the highest index of vs: nv + 1 parameters.
 * @param[in]      sideU   EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV   EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     values  receives values[a][b] = f(us[a], vs[b]), (nu + 1) x (nv + 1); not
 *                         null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SFNEVG": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SFNEVG": a degree outside the range the routine accepts;
 *   - 4 "N_SFNEVG": a knot vector unfit for the degree;
 *   - 6 "N_SFNEVG": first or last parameter outside its knot range;
 *   - 7 "N_SFNEVG": nu < 0 or nv < 0;
 *   - 15 "S_GETI1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntabu, passed on unchanged.
 */
KW_API short N_sfnevg(SurfaceFunction *f, double *us, double *vs, long nu, long nv, short sideU,
                      short sideV, double **values);
/**
 * @brief Partial derivatives of a scalar surface function at (u, v).
 *
 * ders[k][l], k = 0..ku, l = 0..kv: the partial derivatives at (u, v).
 * @param[in]      f      the surface function; a valid non-empty record; not null.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      ku     the highest derivative order in u, >= 0.
 * @param[in]      kv     the highest derivative order in v, >= 0.
 * @param[out]     ders   receives ders[k][l], k = 0..ku, l = 0..kv; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SFNDER": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SFNDER": a degree outside the range the routine accepts;
 *   - 4 "N_SFNDER": a knot vector unfit for the degree;
 *   - 6 "N_SFNDER": u or v outside its knot range;
 *   - 14 "N_SFNDER": an invalid argument;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntadb, passed on unchanged.
 */
KW_API short N_sfnder(SurfaceFunction *f, double u, double v, short sideU, short sideV, long ku,
                      long kv, double **ders);
/**
 * @brief One rational basis function of a weight surface function at (u, v).
 *
 * *value = w[i][j] N(i,p)(u) N(j,q)(v) / w(u, v) for the weight function w; the division is
 * offered to the overflow guard first, so a vanishing weight sum is refused and nothing is
 * written.
 * @param[in]      w      the weight function; a valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      j      the v index of the basis function, 0..m.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     value  receives w[i][j] N(i,p)(u) N(j,q)(v) / w(u, v); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "N_SFNRBF": the overflow guard refuses the division (w(u, v) = 0);
 *   - the errors of N_kntbas, N_sfnevn, passed on unchanged.
 */
KW_API short N_sfnrbf(SurfaceFunction *w, long i, long j, double u, double v, short sideU,
                      short sideV, double *value);

/**
 * @brief Evaluate a surface point at (u, v) (no allocation).
 *
 * *out = the surface point at (u, v); allocates nothing.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      u        the u parameter, within the u knot range.
 * @param[in]      v        the v parameter, within the v knot range.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     out      receives the Euclidean point S(u, v); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SUREVN": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SUREVN": a degree outside the range the routine accepts;
 *   - 4 "N_SUREVN": a knot vector unfit for the degree;
 *   - 6 "N_KNTALB": u or v outside its knot range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2.
 */
KW_API short N_surevn(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *out);
/**
 * @brief Surface point and partial derivatives at (u, v) (orders up to 5).
 *
 * D[k][l] = the Euclidean partial derivatives in the given shape (orders at most 5). Its
 * scratch table lives in the call's frame for du, dv <= 2 and degrees up to 7; a larger one
 * comes from the heap and is freed again.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      u        the u parameter, within the u knot range.
 * @param[in]      v        the v parameter, within the v knot range.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      shape    the DerivativeTableShape: 1 (KW_TABLE_TRIANGLE) only k + l <= du
 *                          when du = dv, any other value the full rectangle.
 * @param[in]      du       the highest derivative order in u, 0..5.
 * @param[in]      dv       the highest derivative order in v, 0..5.
 * @param[out]     D        receives D[k][l], the Euclidean partial derivative k times in u and
 *                          l times in v; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_KNTASD": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_KNTASD": a degree outside the range the routine accepts;
 *   - 4 "N_KNTASD": a knot vector unfit for the degree;
 *   - 6 "N_KNTASD": a parameter outside its range;
 *   - 14 "N_KNTASD": an invalid argument;
 *   - 14 "N_SURDER": an invalid argument;
 *   - 15 "N_SURDER": a heap block of N_surder not obtained (tables beyond du, dv <= 2 and
 *     degrees up to 7 only);
 *   - 20 "N_KNTASD": a derivative order above 5;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntasd, passed on unchanged.
 */
KW_API short N_surder(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, Point **D);
/**
 * @brief Homogeneous surface point and partial derivatives at (u, v).
 *
 * D[k][l] = the homogeneous partial derivatives of the weighted surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      u        the u parameter, within the u knot range.
 * @param[in]      v        the v parameter, within the v knot range.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      shape    the DerivativeTableShape: 1 (KW_TABLE_TRIANGLE) only k + l <= du
 *                          when du = dv, any other value the full rectangle.
 * @param[in]      du       the highest derivative order in u, 0..5.
 * @param[in]      dv       the highest derivative order in v, 0..5.
 * @param[out]     D        receives D[k][l], the homogeneous partial derivatives; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURRDR": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURRDR": a degree outside the range the routine accepts;
 *   - 4 "N_SURRDR": a knot vector unfit for the degree;
 *   - 6 "N_SURRDR": parameter outside its knot range;
 *   - 14 "N_SURRDR": an invalid argument;
 *   - 15 "S_GETR4D": out of memory (reported by the allocator);
 *   - the errors of N_kntabd, passed on unchanged.
 */
KW_API short N_surrdr(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, ControlPoint **D);
/**
 * @brief Evaluate a surface on a grid of parameters.
 *
 * grid[a][b] = the points on the grid of ascending parameters.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      us       nu + 1 ascending u parameters within the u knot range; not null.
 * @param[in]      vs       nv + 1 ascending v parameters within the v knot range; not null.
 * @param[in]      nu       the highest index of us: nu + 1 parameters.
 * @param[in]      nv       the highest index of vs: nv + 1 parameters.
 * @param[in]      sideU    EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV    EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     grid     receives grid[a][b] = S(us[a], vs[b]), (nu + 1) x (nv + 1); not
 *                          null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SUREVG": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SUREVG": a degree outside the range the routine accepts;
 *   - 4 "N_SUREVG": a knot vector unfit for the degree;
 *   - 6 "N_SUREVG": first or last grid parameter outside its knot range;
 *   - 7 "N_SUREVG": nu < 0 or nv < 0;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntabu, passed on unchanged.
 */
KW_API short N_surevg(Surface *surface, double *us, double *vs, long nu, long nv, short sideU,
                      short sideV, Point **grid);
/**
 * @brief Surface point at the parameters given by a curve in the parameter plane.
 *
 * *out = the surface point at the (x, y) of the curve point at t, clamped into the parameter
 * rectangle.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      curve    the parameter-plane curve; its x and y are read as (u, v); not null.
 * @param[in]      t        the parameter of the curve, within its knot range.
 * @param[out]     out      receives the surface point; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_curevn, N_surevn, passed on unchanged.
 */
KW_API short N_suresc(Surface *surface, Curve *curve, double t, Point *out);

/* Single rational basis functions (weights of a non-rational object count
 * as 1) and dispatchers that pick the rational or the plain routine. */

/**
 * @brief One basis function of a curve at a parameter: rational when the curve is, else plain.
 *
 * *value = R(i)(u) of a rational curve, N(i,p)(u) otherwise.
 * @param[in]      c      the curve; a valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     value  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_kntbas, N_kntrcb, passed on unchanged.
 */
KW_API short N_kntcbf(Curve *c, long i, double u, short side, double *value);
/**
 * @brief One rational basis function R(i) of a rational curve at a parameter.
 *
 * *value = R(i)(u) = w_i N(i,p)(u) / W(u).
 * @param[in]      c      the curve; a rational, valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      u      the parameter, U[0] <= u <= U[m].
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     value  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_KNTRCB": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_KNTRCB": a degree outside the range the routine accepts;
 *   - 4 "N_KNTRCB": a knot vector unfit for the degree;
 *   - 6 "N_KNTRCB": a parameter outside its range;
 *   - 7 "N_KNTRCB": an index or count out of range;
 *   - 13 "N_KNTRCB": an invalid option code;
 *   - the errors of N_cfnevn, N_kntbas, U_excden, passed on unchanged.
 */
KW_API short N_kntrcb(Curve *c, long i, double u, short side, double *value);
/**
 * @brief Derivatives of one rational basis function of a curve.
 *
 * d[0..k] = the derivatives of R(i) at u.
 * @param[in]      c     the curve; a rational, valid non-empty record; not null.
 * @param[in]      i     the index of the basis function (control point), 0..n.
 * @param[in]      u     the parameter, U[0] <= u <= U[m].
 * @param[in]      side  EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                       (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k     the highest derivative order, >= 0.
 * @param[out]     d     receives k + 1 entries: R(i)(u) and its derivatives 1..k; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_KNTRCD": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_KNTRCD": a degree outside the range the routine accepts;
 *   - 4 "N_KNTRCD": a knot vector unfit for the degree;
 *   - 6 "N_KNTRCD": a parameter outside its range;
 *   - 7 "N_KNTRCD": an index or count out of range;
 *   - 14 "N_KNTRCD": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_cfnder, N_kntbad, U_excden, passed on unchanged.
 */
KW_API short N_kntrcd(Curve *c, long i, double u, short side, long k, double *d);
/**
 * @brief All non-zero basis functions of a curve (rational or plain) and their derivatives.
 *
 * All non-zero rational (or plain) basis functions of a curve and their derivatives at u, and
 * their span.
 * @param[in]      c     the curve; a valid non-empty record; not null.
 * @param[in]      u     the parameter, U[0] <= u <= U[m].
 * @param[in]      side  EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                       (KW_SIDE_LEFT) the left-hand limit.
 * @param[in]      k     the highest derivative order, >= 0.
 * @param[out]     ders  receives rows ders[r][0..p], r = 0..k; not null.
 * @param[out]     span  receives the span index s, p <= s <= m - p - 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_kntacd, N_kntadb, passed on unchanged.
 */
KW_API short N_kntcad(Curve *c, double u, short side, long k, double **ders, long *span);
/**
 * @brief One basis function of a surface at (u, v): rational when the surface is, else plain.
 *
 * *value = R(i,j)(u, v) of a rational surface, N(i,p)(u) N(j,q)(v) otherwise.
 * @param[in]      s      the surface; a valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      j      the v index of the basis function, 0..m.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     value  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_kntbas, N_kntrsb, passed on unchanged.
 */
KW_API short N_kntsbf(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                      double *value);
/**
 * @brief One rational basis function R(i,j) of a rational surface at (u, v).
 *
 * *value = R(i,j)(u, v) = w_ij N(i,p)(u) N(j,q)(v) / W(u, v).
 * @param[in]      s      the surface; a rational, valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      j      the v index of the basis function, 0..m.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     value  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_KNTRSB": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_KNTRSB": a degree outside the range the routine accepts;
 *   - 4 "N_KNTRSB": a knot vector unfit for the degree;
 *   - 6 "N_KNTRSB": a parameter outside its range;
 *   - 7 "N_KNTRSB": an index or count out of range;
 *   - the errors of N_kntbas, N_sfnevn, U_exsden, passed on unchanged.
 */
KW_API short N_kntrsb(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                      double *value);
/**
 * @brief Mixed partial derivatives of one rational surface basis function.
 *
 * d[k][l], k = 0..ku, l = 0..kv: the mixed derivatives of R(i,j).
 * @param[in]      s      the surface; a rational, valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      j      the v index of the basis function, 0..m.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      ku     the highest derivative order in u, >= 0.
 * @param[in]      kv     the highest derivative order in v, >= 0.
 * @param[out]     d      receives d[k][l], k = 0..ku, l = 0..kv; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_KNTRSD": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_KNTRSD": a degree outside the range the routine accepts;
 *   - 4 "N_KNTRSD": a knot vector unfit for the degree;
 *   - 6 "N_KNTRSD": a parameter outside its range;
 *   - 7 "N_KNTRSD": an index or count out of range;
 *   - 14 "N_KNTRSD": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntbad, N_sfnder, U_exsden, passed on unchanged.
 */
KW_API short N_kntrsd(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                      long ku, long kv, double **d);
/**
 * @brief Basis-function derivative table of a surface, rational or plain.
 *
 * The rational (or tensor-product) basis-derivative table of a surface.
 * @param[in]      s      the surface; a valid non-empty record; not null.
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      shape  the DerivativeTableShape: 1 (KW_TABLE_TRIANGLE) only k + l <= du when
 *                        du = dv, any other value the full rectangle.
 * @param[in]      ku     the highest derivative order in u, >= 0.
 * @param[in]      kv     the highest derivative order in v, >= 0.
 * @param[out]     table  receives the table described above; not null.
 * @param[out]     spanU  receives the u span index; not null.
 * @param[out]     spanV  receives the v span index; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_kntabd, N_kntasd, passed on unchanged.
 */
KW_API short N_kntsad(Surface *s, double u, double v, short sideU, short sideV, short shape,
                      long ku, long kv, double ****table, long *spanU, long *spanV);


/* ==== Bernstein and Bezier algorithms ==== */
/* (section: bezier) */
/* A Bezier piece is its bare coefficient array on [0, 1]: p+1 control
 * points (or doubles), or p+1 row pointers to q+1 entries for a patch.
 * Coefficient matrices are RealMatrix records built once per degree by the
 * caller; an empty record makes the routine build the matrix for the call
 * in a record of its own (the caller's record stays empty). All routines
 * return 0, or 1 with NERR set, unless noted. */

/**
 * @brief All Bernstein polynomials of degree p at t (no allocation).
 *
 * N[0..p] = the Bernstein values B(i,p)(t), t in [0, 1]; allocates nothing.
 * @param[in]      p  the degree, 0..DMAX.
 * @param[in]      t  the parameter t, within the knot range.
 * @param[out]     N  receives N[0..p] = B(i,p)(t); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "B_ALLBER": a parameter outside its range.
 */
KW_API short B_allber(short p, double t, double *N);
/**
 * @brief One Bernstein polynomial B(i,p) at t.
 *
 * *value = B(i,p)(t) for 0 <= i <= p and t in [0, 1].
 * @param[in]      p      the degree, 0..DMAX.
 * @param[in]      i      the index, 0 <= i <= p.
 * @param[in]      t      the parameter t, within the knot range.
 * @param[out]     value  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "B_BERNST": a parameter outside its range;
 *   - 7 "B_BERNST": an index or count out of range;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short B_bernst(short p, long i, double t, double *value);
/**
 * @brief Point of a Bezier curve at t (de Casteljau).
 *
 * *out = the point at t of the Bezier curve P[0..p].
 * @param[in]      P    the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                      a patch); not null.
 * @param[in]      p    the degree, 1..DMAX.
 * @param[in]      t    the parameter t, within the knot range.
 * @param[out]     out  receives the Euclidean point; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_allber, passed on unchanged.
 */
KW_API short B_curevn(ControlPoint *P, short p, double t, Point *out);
/**
 * @brief Value of a Bezier scalar function at t.
 *
 * *out = the value at t of the Bezier function c[0..p].
 * @param[in]      c    the p + 1 coefficients; not null.
 * @param[in]      p    the degree, 1..DMAX.
 * @param[in]      t    the parameter t, within the knot range.
 * @param[out]     out  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_allber, passed on unchanged.
 */
KW_API short B_cfnevn(double *c, short p, double t, double *out);
/**
 * @brief Point of a Bezier patch at (u, v).
 *
 * *out = the point at (u, v) of the Bezier patch P[0..p][0..q].
 * @param[in]      P    the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                      a patch); not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      q    the degree in v, 1..DMAX.
 * @param[in]      u    the parameter u in [0, 1].
 * @param[in]      v    the parameter v in [0, 1].
 * @param[out]     out  receives the Euclidean point; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_allber, passed on unchanged.
 */
KW_API short B_surevn(ControlPoint **P, short p, short q, double u, double v, Point *out);
/**
 * @brief Value of a Bezier surface function at (u, v).
 *
 * *out = the value at (u, v) of the Bezier surface function c[0..p][0..q].
 * @param[in]      c    the (p + 1) x (q + 1) coefficients; not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      q    the degree in v, 1..DMAX.
 * @param[in]      u    the parameter u in [0, 1].
 * @param[in]      v    the parameter v in [0, 1].
 * @param[out]     out  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_allber, passed on unchanged.
 */
KW_API short B_sfnevn(double **c, short p, short q, double u, double v, double *out);

/**
 * @brief Degree-elevation matrix of a Bezier piece.
 *
 * The (p+t+1) x (p+1) matrix raising a Bezier piece of degree p by t, prepared on the given
 * stack.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      t      the number of degrees to add, >= 0.
 * @param[out]     M      receives the (p + t + 1) x (p + 1) matrix; an empty record (M_inirma)
 *                        or one large enough; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "B_CDEMAT": an invalid option code;
 *   - 14 "B_CDEMAT": an invalid argument.
 */
KW_API short B_cdemat(short p, long t, RealMatrix *M, AllocationStack *stack);
/**
 * @brief Raise the degree of a Bezier curve piece by t.
 *
 * Q[lo..hi] = the control points of the curve P raised from degree p to p+t.
 * @param[in]      P   the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                     a patch); not null.
 * @param[in]      p   the degree, 1..DMAX.
 * @param[in]      t   the number of degrees to add, >= 0.
 * @param[in]      M   the matrix of B_cdemat for p and t; not null.
 * @param[in]      lo  the first index of the result to write.
 * @param[in]      hi  the last index of the result to write.
 * @param[out]     Q   the result control points, in the index range named above; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short B_cdegel(ControlPoint *P, short p, long t, RealMatrix *M, long lo, long hi,
                      ControlPoint *Q);
/**
 * @brief Raise the degree of a Bezier scalar function by t.
 *
 * g[lo..hi] = the coefficients of the function f raised from degree p to p+t.
 * @param[in]      f   the coefficients of the Bezier function, p + 1 of them (rows of q + 1 for
 *                     a surface function); not null.
 * @param[in]      p   the degree, 1..DMAX.
 * @param[in]      t   the number of degrees to add, >= 0.
 * @param[in]      M   the matrix of B_cdemat for p and t; not null.
 * @param[in]      lo  the first index of the result to write.
 * @param[in]      hi  the last index of the result to write.
 * @param[out]     g   receives the coefficients g[lo..hi] of degree p + t; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_FDEGEL": a degree outside the range the routine accepts;
 *   - 14 "B_FDEGEL": lo < 0, hi < lo, t < 0 or hi > p + t;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short B_fdegel(double *f, short p, long t, RealMatrix *M, long lo, long hi, double *g);
/**
 * @brief Raise the degree of one row or column of a Bezier patch.
 *
 * One column (direction 1) or row (direction 2) of a patch raised by t: entries lo..hi of line
 * index of Q.
 * @param[in]      P          the control points of the Bezier piece, p + 1 of them (rows of q +
 *                            1 for a patch); not null.
 * @param[in]      p          the degree in the chosen direction, 1..DMAX.
 * @param[in]      t          the number of degrees to add, >= 0.
 * @param[in]      M          the matrix of B_cdemat for p and t; not null.
 * @param[in]      direction  1 (KW_DIR_U) for u, 2 (KW_DIR_V) for v.
 * @param[in]      lo         the first index of the result to write.
 * @param[in]      hi         the last index of the result to write.
 * @param[in]      index      the row or column of the patch to work on.
 * @param[out]     Q          the result control points, in the index range named above; not
 *                            null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "B_SDEGEL": an invalid option code;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short B_sdegel(ControlPoint **P, short p, long t, RealMatrix *M, short direction, long lo,
                      long hi, long index, ControlPoint **Q);
/**
 * @brief Raise the degree of one row or column of a Bezier surface function.
 *
 * The same for a Bezier surface function.
 * @param[in]      f          the coefficients of the Bezier function, p + 1 of them (rows of q
 *                            + 1 for a surface function); not null.
 * @param[in]      p          the degree in the chosen direction, 1..DMAX.
 * @param[in]      t          the number of degrees to add, >= 0.
 * @param[in]      M          the matrix of B_cdemat for p and t; not null.
 * @param[in]      direction  1 (KW_DIR_U) for u, 2 (KW_DIR_V) for v.
 * @param[in]      lo         the first index of the result to write.
 * @param[in]      hi         the last index of the result to write.
 * @param[in]      index      the row or column of the patch to work on.
 * @param[out]     g          receives the raised coefficients; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "B_SFNDEL": another direction;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short B_sfndel(double **f, short p, long t, RealMatrix *M, short direction, long lo,
                      long hi, long index, double **g);
/**
 * @brief Coefficients of the one-degree reduction of a Bezier piece.
 *
 * The coefficients of the degree reduction from p (p >= 2) into a, b, c, d.
 * @param[in]      p  the degree to reduce from, >= 2.
 * @param[out]     a  receives the first coefficient array, at least p entries (index 0 unused);
 *                    not null.
 * @param[out]     b  receives the second coefficient array, at least p entries (index 0
 *                    unused); not null.
 * @param[out]     c  receives the third coefficient array, at least p entries (index 0 unused);
 *                    not null.
 * @param[out]     d  receives the fourth coefficient array, at least p entries (index 0
 *                    unused); not null.
 */
KW_API void B_degrco(short p, double *a, double *b, double *c, double *d);
/**
 * @brief Reduce the degree of a Bezier curve piece by one, with the deviation bound.
 *
 * Q[0..p-1] = the curve P reduced from degree p by one; *bound = the largest deviation between
 * the two.
 * @param[in]      P      the control points of the Bezier piece, p + 1 of them (rows of q + 1
 *                        for a patch); not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      a      the coefficient arrays of B_degrco for p; not null.
 * @param[in]      b      the coefficient arrays of B_degrco for p; not null.
 * @param[in]      c      the coefficient arrays of B_degrco for p; not null.
 * @param[in]      d      the coefficient arrays of B_degrco for p; not null.
 * @param[out]     Q      receives the p control points of degree p - 1; not null.
 * @param[out]     bound  receives the largest deviation between the two pieces (model units);
 *                        not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_CDEGRE": a degree outside the range the routine accepts;
 *   - the errors of B_bernst, passed on unchanged.
 */
KW_API short B_cdegre(ControlPoint *P, short p, double *a, double *b, double *c, double *d,
                      ControlPoint *Q, double *bound);
/**
 * @brief Reduce the degree of one row or column of a Bezier patch by one.
 *
 * One column (direction 1, degree p) or row (direction 2, degree q) of a patch reduced by one
 * degree, with that line's deviation bound.
 * @param[in]      P          the control points of the Bezier piece, p + 1 of them (rows of q +
 *                            1 for a patch); not null.
 * @param[in]      p          the degree in u, 1..DMAX.
 * @param[in]      q          the degree in v, 1..DMAX.
 * @param[in]      direction  1 (KW_DIR_U) for u, 2 (KW_DIR_V) for v.
 * @param[in]      index      the row or column of the patch to work on.
 * @param[in]      a          the coefficient arrays of B_degrco for the degree reduced; not
 *                            null.
 * @param[in]      b          the coefficient arrays of B_degrco for the degree reduced; not
 *                            null.
 * @param[in]      c          the coefficient arrays of B_degrco for the degree reduced; not
 *                            null.
 * @param[in]      d          the coefficient arrays of B_degrco for the degree reduced; not
 *                            null.
 * @param[out]     Q          the result control points, in the index range named above; not
 *                            null.
 * @param[out]     bound      receives the deviation bound of that line (model units); not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_SDEGRE": a degree outside the range the routine accepts;
 *   - 13 "B_SDEGRE": an invalid option code;
 *   - the errors of B_bernst, passed on unchanged.
 */
KW_API short B_sdegre(ControlPoint **P, short p, short q, short direction, long index, double *a,
                      double *b, double *c, double *d, ControlPoint **Q, double *bound);

/**
 * @brief Bezier-to-power-basis conversion matrix.
 *
 * The lower-left matrix taking Bezier coefficients of degree p to power coefficients in t,
 * prepared on the given stack.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[out]     M      receives the (p + 1) x (p + 1) lower-left matrix; an empty record
 *                        (M_inirma) or one large enough; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_POWMAT": a degree outside the range the routine accepts;
 *   - 9 "B_POWMAT": a pre-allocated result too small;
 *   - 13 "B_POWMAT": an invalid option code;
 *   - 15 "S_GETI2D": out of memory (reported by the allocator);
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short B_powmat(short p, RealMatrix *M, AllocationStack *stack);
/**
 * @brief Power-basis-to-Bezier conversion matrix.
 *
 * Its inverse: power coefficients to Bezier coefficients.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[out]     M      receives the (p + 1) x (p + 1) matrix; an empty record (M_inirma) or
 *                        one large enough; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_IPOMAT": a degree outside the range the routine accepts;
 *   - 9 "B_IPOMAT": a pre-allocated result too small;
 *   - 13 "B_IPOMAT": an invalid option code;
 *   - the errors of B_powmat, M_rmachk, passed on unchanged.
 */
KW_API short B_ipomat(short p, RealMatrix *M, AllocationStack *stack);
/**
 * @brief Matrix that re-expresses a polynomial from [c, d] onto [a, b].
 *
 * The upper-right matrix re-expressing a polynomial in a variable over [c, d] as one in a
 * variable over [a, b].
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      a      the start of the interval [a, b].
 * @param[in]      b      the end of the interval [a, b].
 * @param[in]      c      the start of the interval [c, d].
 * @param[in]      d      the end of the interval [c, d].
 * @param[out]     M      receives the (p + 1) x (p + 1) upper-right matrix; an empty record
 *                        (M_inirma) or one large enough; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_REPMAT": a degree outside the range the routine accepts;
 *   - 9 "B_REPMAT": a pre-allocated result too small;
 *   - 13 "B_REPMAT": an invalid option code;
 *   - 14 "B_REPMAT": an invalid argument;
 *   - 15 "S_GETI2D": out of memory (reported by the allocator);
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short B_repmat(short p, double a, double b, double c, double d, RealMatrix *M,
                      AllocationStack *stack);
/**
 * @brief Matrix that re-expresses a polynomial from [a, b] onto [c, d].
 *
 * The upper-right matrix re-expressing a polynomial in a variable over [a, b] as one in a
 * variable over [c, d].
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      a      the start of the interval [a, b].
 * @param[in]      b      the end of the interval [a, b].
 * @param[in]      c      the start of the interval [c, d].
 * @param[in]      d      the end of the interval [c, d].
 * @param[out]     M      receives the (p + 1) x (p + 1) upper-right matrix; an empty record
 *                        (M_inirma) or one large enough; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_IREMAT": a degree outside the range the routine accepts;
 *   - 9 "B_IREMAT": a pre-allocated result too small;
 *   - 13 "B_IREMAT": an invalid option code;
 *   - 14 "B_IREMAT": an invalid argument;
 *   - 15 "S_GETI2D": out of memory (reported by the allocator);
 *   - the errors of M_rmachk, passed on unchanged.
 */
KW_API short B_iremat(short p, double a, double b, double c, double d, RealMatrix *M,
                      AllocationStack *stack);
/**
 * @brief Convert a Bezier curve piece to power-basis coefficients on [a, b].
 *
 * Q[0..p] = the power coefficients in u on [a, b] of the Bezier curve P.
 * @param[in]      P      the control points of the Bezier piece, p + 1 of them (rows of q + 1
 *                        for a patch); not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      M      the matrix of B_powmat for p; not null.
 * @param[in]      a      the start of the interval [a, b].
 * @param[in]      b      the end of the interval [a, b].
 * @param[out]     Q      receives the p + 1 power coefficients; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of B_ipomat, B_iremat, B_powmat, B_repmat, M_rmamul, passed on unchanged.
 */
KW_API short B_cbepow(ControlPoint *P, short p, RealMatrix *M, double a, double b,
                      ControlPoint *Q, AllocationStack *stack);
/**
 * @brief Convert a power-form curve piece on [a, b] to Bezier control points.
 *
 * Q[0..p] = the Bezier control points of the power-form piece A on [a, b].
 * @param[in]      A      the p + 1 power coefficients; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      M      the matrix of B_ipomat for p; not null.
 * @param[in]      a      the start of the interval [a, b].
 * @param[in]      b      the end of the interval [a, b].
 * @param[out]     Q      receives the p + 1 Bezier control points; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of B_ipomat, B_iremat, B_powmat, B_repmat, M_rmamul, passed on unchanged.
 */
KW_API short B_cpobez(ControlPoint *A, short p, RealMatrix *M, double a, double b,
                      ControlPoint *Q, AllocationStack *stack);
/**
 * @brief Convert a Bezier patch to power-basis coefficients on a rectangle.
 *
 * Q = the power coefficients in u, v of the Bezier patch P on the given rectangle.
 * @param[in]      P      the control points of the Bezier piece, p + 1 of them (rows of q + 1
 *                        for a patch); not null.
 * @param[in]      p      the degree in u, 1..DMAX.
 * @param[in]      q      the degree in v, 1..DMAX.
 * @param[in]      Mu     the matrix of B_powmat for p; not null.
 * @param[in]      Mv     the matrix of B_powmat for q; not null.
 * @param[in]      umin   the start of the u range.
 * @param[in]      umax   the end of the u range.
 * @param[in]      vmin   the start of the v range.
 * @param[in]      vmax   the end of the v range.
 * @param[out]     Q      receives the (p + 1) x (q + 1) power coefficients; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of B_ipomat, B_iremat, B_powmat, B_repmat, M_rmamul, M_rmcprm, passed on
 *     unchanged.
 */
KW_API short B_sbepow(ControlPoint **P, short p, short q, RealMatrix *Mu, RealMatrix *Mv,
                      double umin, double umax, double vmin, double vmax, ControlPoint **Q,
                      AllocationStack *stack);
/**
 * @brief Convert a power-form patch on a rectangle to Bezier control points.
 *
 * Q = the Bezier control points of the power-form patch A on the given rectangle.
 * @param[in]      A      the (p + 1) x (q + 1) power coefficients; not null.
 * @param[in]      p      the degree in u, 1..DMAX.
 * @param[in]      q      the degree in v, 1..DMAX.
 * @param[in]      Mu     the matrix of B_ipomat for p; not null.
 * @param[in]      Mv     the matrix of B_ipomat for q; not null.
 * @param[in]      umin   the start of the u range.
 * @param[in]      umax   the end of the u range.
 * @param[in]      vmin   the start of the v range.
 * @param[in]      vmax   the end of the v range.
 * @param[out]     Q      receives the (p + 1) x (q + 1) Bezier control points; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of B_ipomat, B_iremat, B_powmat, B_repmat, M_rmamul, M_rmcprm, passed on
 *     unchanged.
 */
KW_API short B_spobez(ControlPoint **A, short p, short q, RealMatrix *Mu, RealMatrix *Mv,
                      double umin, double umax, double vmin, double vmax, ControlPoint **Q,
                      AllocationStack *stack);

/**
 * @brief Product matrix of two Bezier pieces of degrees p and q.
 *
 * The (p+q+1) x (p+1) matrix of the product of Bezier pieces of degrees p and q, prepared on
 * the given stack.
 * @param[in]      p      the degree in u, 1..DMAX.
 * @param[in]      q      the degree of the second factor, 0..DMAX.
 * @param[out]     M      receives the (p + q + 1) x (p + 1) matrix; an empty record (M_inirma)
 *                        or one large enough; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "B_CPRMAT": an invalid option code;
 *   - 14 "B_CPRMAT": an invalid argument.
 */
KW_API short B_cprmat(short p, short q, RealMatrix *M, AllocationStack *stack);
/**
 * @brief Product of two Bezier scalar functions.
 *
 * h[lo..hi] = the coefficients of the product f g of two Bezier functions.
 * @param[in]      f   the coefficients of the Bezier function, p + 1 of them (rows of q + 1 for
 *                     a surface function); not null.
 * @param[in]      p   the degree in u, 1..DMAX.
 * @param[in]      g   the coefficients of the second Bezier function, q + 1 of them (rows of s
 *                     + 1); not null.
 * @param[in]      q   the degree of g, 0..DMAX.
 * @param[in]      M   the matrix of B_cprmat for p and q; not null.
 * @param[in]      lo  the first index of the result to write.
 * @param[in]      hi  the last index of the result to write.
 * @param[out]     h   receives the product coefficients h[lo..hi] of degree p + q; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_CFNPRT": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_cfnprt(double *f, short p, double *g, short q, RealMatrix *M, long lo, long hi,
                      double *h);
/**
 * @brief Product of a Bezier scalar function and a rational Bezier curve (weights raised).
 *
 * Q[lo..hi] = the curve f times the rational curve P (weights raised, not multiplied).
 * @param[in]      f   the coefficients of the Bezier function, p + 1 of them (rows of q + 1 for
 *                     a surface function); not null.
 * @param[in]      p   the degree in u, 1..DMAX.
 * @param[in]      P   the q + 1 control points of the curve; not null.
 * @param[in]      q   the degree of the curve, 0..DMAX.
 * @param[in]      M   the matrix of B_cprmat for p and q; not null.
 * @param[in]      lo  the first index of the result to write.
 * @param[in]      hi  the last index of the result to write.
 * @param[out]     Q   the result control points, in the index range named above; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_CFNCUR": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_cfncur(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo,
                      long hi, ControlPoint *Q);
/**
 * @brief Product of a Bezier scalar function and a homogeneous Bezier curve (weights
 *        multiplied).
 *
 * Q[lo..hi] = f times the homogeneous polynomial of P (weights multiplied).
 * @param[in]      f   the coefficients of the Bezier function, p + 1 of them (rows of q + 1 for
 *                     a surface function); not null.
 * @param[in]      p   the degree in u, 1..DMAX.
 * @param[in]      P   the q + 1 control points of the curve; not null.
 * @param[in]      q   the degree of the curve, 0..DMAX.
 * @param[in]      M   the matrix of B_cprmat for p and q; not null.
 * @param[in]      lo  the first index of the result to write.
 * @param[in]      hi  the last index of the result to write.
 * @param[out]     Q   the result control points, in the index range named above; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_CFNCU4": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_cfncu4(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo,
                      long hi, ControlPoint *Q);
/**
 * @brief Cross product of two Bezier curves.
 *
 * Q[lo..hi] = the cross product P x R of two Bezier curves.
 * @param[in]      P   the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                     a patch); not null.
 * @param[in]      p   the degree in u, 1..DMAX.
 * @param[in]      R   the second Bezier piece, q + 1 control points (rows of s + 1 for a
 *                     patch); not null.
 * @param[in]      q   the degree of R, 0..DMAX.
 * @param[in]      M   the matrix of B_cprmat for p and q; not null.
 * @param[in]      lo  the first index of the result to write.
 * @param[in]      hi  the last index of the result to write.
 * @param[out]     Q   the result control points, in the index range named above; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_CURCRO": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_curcro(ControlPoint *P, short p, ControlPoint *R, short q, RealMatrix *M, long lo,
                      long hi, ControlPoint *Q);
/**
 * @brief Dot product of two Bezier curves as a scalar function.
 *
 * num[lo..hi] (and den[lo..hi] when rational) = the dot product P . R of two Bezier curves as
 * numerator and denominator functions.
 * @param[in]      P    the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                      a patch); not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      R    the second Bezier piece, q + 1 control points (rows of s + 1 for a
 *                      patch); not null.
 * @param[in]      q    the degree of R, 0..DMAX.
 * @param[in]      M    the matrix of B_cprmat for p and q; not null.
 * @param[in]      lo   the first index of the result to write.
 * @param[in]      hi   the last index of the result to write.
 * @param[out]     num  receives the numerator coefficients num[lo..hi]; not null.
 * @param[out]     den  receives the denominator coefficients when a curve is rational; not
 *                      null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_CURPRT": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_curprt(ControlPoint *P, short p, ControlPoint *R, short q, RealMatrix *M, long lo,
                      long hi, double *num, double *den);
/**
 * @brief Product of two Bezier surface functions.
 *
 * h[ulo..uhi][vlo..vhi] = the product of two Bezier surface functions.
 * @param[in]      f    the coefficients of the Bezier function, p + 1 of them (rows of q + 1
 *                      for a surface function); not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      q    the degree of f in v, 0..DMAX.
 * @param[in]      g    the coefficients of the second Bezier function, q + 1 of them (rows of s
 *                      + 1); not null.
 * @param[in]      r    the degree in u of the second factor, 1..DMAX.
 * @param[in]      s    the degree in v of the second factor, 1..DMAX.
 * @param[in]      Mu   the matrix of B_cprmat for p and r; not null.
 * @param[in]      Mv   the matrix of B_cprmat for q and s; not null.
 * @param[in]      ulo  the first u index of the result to write.
 * @param[in]      uhi  the last u index of the result to write.
 * @param[in]      vlo  the first v index of the result to write.
 * @param[in]      vhi  the last v index of the result to write.
 * @param[out]     h    receives the product coefficients h[ulo..uhi][vlo..vhi]; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_SFNPRT": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_sfnprt(double **f, short p, short q, double **g, short r, short s, RealMatrix *Mu,
                      RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi, double **h);
/**
 * @brief Product of a Bezier surface function and a rational Bezier patch.
 *
 * Q[ulo..uhi][vlo..vhi] = the surface function f times the rational patch S.
 * @param[in]      f    the coefficients of the Bezier function, p + 1 of them (rows of q + 1
 *                      for a surface function); not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      q    the degree in v, 1..DMAX.
 * @param[in]      S    the (r + 1) x (s + 1) control points of the patch; not null.
 * @param[in]      r    the degree in u of the second factor, 1..DMAX.
 * @param[in]      s    the degree in v of the second factor, 1..DMAX.
 * @param[in]      Mu   the matrix of B_cprmat for p and r; not null.
 * @param[in]      Mv   the matrix of B_cprmat for q and s; not null.
 * @param[in]      ulo  the first u index of the result to write.
 * @param[in]      uhi  the last u index of the result to write.
 * @param[in]      vlo  the first v index of the result to write.
 * @param[in]      vhi  the last v index of the result to write.
 * @param[out]     Q    the result control points, in the index range named above; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_SFNSUR": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_sfnsur(double **f, short p, short q, ControlPoint **S, short r, short s,
                      RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
                      ControlPoint **Q);
/**
 * @brief Cross product of two Bezier patches.
 *
 * Q[ulo..uhi][vlo..vhi] = the cross product P x R of two Bezier patches.
 * @param[in]      P    the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                      a patch); not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      q    the degree in v, 1..DMAX.
 * @param[in]      R    the second Bezier piece, q + 1 control points (rows of s + 1 for a
 *                      patch); not null.
 * @param[in]      r    the degree in u of the second factor, 1..DMAX.
 * @param[in]      s    the degree in v of the second factor, 1..DMAX.
 * @param[in]      Mu   the matrix of B_cprmat for p and r; not null.
 * @param[in]      Mv   the matrix of B_cprmat for q and s; not null.
 * @param[in]      ulo  the first u index of the result to write.
 * @param[in]      uhi  the last u index of the result to write.
 * @param[in]      vlo  the first v index of the result to write.
 * @param[in]      vhi  the last v index of the result to write.
 * @param[out]     Q    the result control points, in the index range named above; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_SURCRO": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_surcro(ControlPoint **P, short p, short q, ControlPoint **R, short r, short s,
                      RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
                      ControlPoint **Q);
/**
 * @brief Dot product of two Bezier patches as a surface function.
 *
 * The dot product P . R of two Bezier patches as numerator (and, when rational, denominator)
 * surface functions.
 * @param[in]      P    the control points of the Bezier piece, p + 1 of them (rows of q + 1 for
 *                      a patch); not null.
 * @param[in]      p    the degree in u, 1..DMAX.
 * @param[in]      q    the degree in v, 1..DMAX.
 * @param[in]      R    the second Bezier piece, q + 1 control points (rows of s + 1 for a
 *                      patch); not null.
 * @param[in]      r    the degree in u of the second factor, 1..DMAX.
 * @param[in]      s    the degree in v of the second factor, 1..DMAX.
 * @param[in]      Mu   the matrix of B_cprmat for p and r; not null.
 * @param[in]      Mv   the matrix of B_cprmat for q and s; not null.
 * @param[in]      ulo  the first u index of the result to write.
 * @param[in]      uhi  the last u index of the result to write.
 * @param[in]      vlo  the first v index of the result to write.
 * @param[in]      vhi  the last v index of the result to write.
 * @param[out]     num  receives the numerator coefficients; not null.
 * @param[out]     den  receives the denominator coefficients when a patch is rational; not
 *                      null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_SURPRT": an invalid argument;
 *   - 15 "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of B_cprmat, passed on unchanged.
 */
KW_API short B_surprt(ControlPoint **P, short p, short q, ControlPoint **R, short r, short s,
                      RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
                      double **num, double **den);

/**
 * @brief Split a Bezier curve at t (de Casteljau subdivision).
 *
 * L, R = the pieces of the Bezier curve P on [0, t] and [t, 1], each on [0, 1].
 * @param[in]      P  the control points of the Bezier piece, p + 1 of them (rows of q + 1 for a
 *                    patch); not null.
 * @param[in]      p  the degree, 1..DMAX.
 * @param[in]      t  the split parameter, 0 <= t <= 1.
 * @param[out]     L  receives the p + 1 control points of the piece on [0, t]; not null.
 * @param[out]     R  receives the p + 1 control points of the piece on [t, 1]; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "B_CSPLIT": a parameter outside its range;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator).
 */
KW_API short B_csplit(ControlPoint *P, short p, double t, ControlPoint *L, ControlPoint *R);
/**
 * @brief Adjacent Bezier segment beyond the start or the end of a Bezier curve.
 *
 * Q = the segment beyond the start (side 1) or end (side 2) of P: the continuation of its
 * polynomial (flag 0) or its point reflection (flag 1); T holds binomial rows 0..p, or is null.
 * @param[in]      P     the control points of the Bezier piece, p + 1 of them (rows of q + 1
 *                       for a patch); not null.
 * @param[in]      p     the degree, 1..DMAX.
 * @param[in]      side  1 beyond the start, 2 beyond the end.
 * @param[in]      flag  0 continues the polynomial, 1 takes the point reflection.
 * @param[in]      T     the binomial table of rows 0..p (M_pastri), or null to have it
 *                       computed.
 * @param[out]     Q     receives the p + 1 control points of the adjacent segment; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_CEXTSD": a degree outside the range the routine accepts;
 *   - 13 "B_CEXTSD": an invalid option code;
 *   - 15 "S_GETI2D": out of memory (reported by the allocator).
 */
KW_API short B_cextsd(ControlPoint *P, short p, short side, short flag, long **T,
                      ControlPoint *Q);
/**
 * @brief Adjacent Bezier patch across a boundary of a Bezier patch.
 *
 * out = the patch adjacent to the single Bezier patch S across a boundary in direction 1 (u) or
 * 2 (v); out may be S.
 * @param[in]      S          the single Bezier patch; a valid non-empty record; not null.
 * @param[in]      direction  1 (KW_DIR_U) for u, 2 (KW_DIR_V) for v.
 * @param[in]      side       1 across the start, 2 across the end of the direction.
 * @param[in]      flag       0 continues the polynomial, 1 takes the point reflection.
 * @param[in]      T          the binomial table of rows 0..p (M_pastri), or null to have it
 *                            computed.
 * @param[out]     out        the adjacent patch: an empty record (U_inisur) gets storage on the
 *                            stack, a filled one must be large enough (error 9); may be S.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_SEXTSD": a degree outside the range the routine accepts;
 *   - 9 "B_SEXTSD": a pre-allocated result too small;
 *   - 13 "B_CEXTSD": an invalid option code;
 *   - 13 "B_SEXTSD": an invalid option code;
 *   - 14 "B_SEXTSD": an invalid argument;
 *   - 15 "S_GETC1D", "S_GETI2D": out of memory (reported by the allocator);
 *   - the errors of U_getsur, passed on unchanged.
 */
KW_API short B_sextsd(Surface *S, short direction, short side, short flag, long **T,
                      Surface *out, AllocationStack *stack);
/**
 * @brief Compose a Bezier curve with a Bezier reparametrisation function.
 *
 * Q[0..p k] = the curve P composed with the Bezier function f of degree k.
 * @param[in]      P  the control points of the Bezier piece, p + 1 of them (rows of q + 1 for a
 *                    patch); not null.
 * @param[in]      p  the degree, 1..DMAX.
 * @param[in]      f  the k + 1 coefficients of the function, values in [0, 1]; not null.
 * @param[in]      k  the degree of f, >= 1; p k at most DMAX.
 * @param[in]      T  the binomial table of rows 0..p (M_pastri), or null to have it computed.
 * @param[out]     Q  receives the p k + 1 control points of the composition; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "B_CREPAR": a degree outside the range the routine accepts;
 *   - 14 "B_CREPAR": an invalid argument;
 *   - 15 "S_GETI2D": out of memory (reported by the allocator).
 */
KW_API short B_crepar(ControlPoint *P, short p, double *f, short k, long **T, ControlPoint *Q);

/**
 * @brief Cubic Bezier curve through four points (chord-length parameters).
 *
 * P[0..3] = the cubic Bezier curve through Q[0..3] at chord-length parameters.
 * @param[in]      Q  the four points; not null.
 * @param[out]     P  receives the four control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of B_allber, M_forbac, M_getrma, M_ludcmp, passed on unchanged.
 */
KW_API short B_gcubin(Point *Q, ControlPoint *P);
/**
 * @brief Bezier curve of degree n through n + 1 points (chord-length parameters).
 *
 * P[0..n] = the Bezier curve of degree n through Q[0..n] at chord-length parameters.
 * @param[in]      Q  the n + 1 points; not null.
 * @param[in]      n  the highest index: n + 1 elements, n >= 0.
 * @param[out]     P  receives the n + 1 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "B_GCURIN": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of B_allber, M_forbac, M_getrma, M_ludcmp, passed on unchanged.
 */
KW_API short B_gcurin(Point *Q, long n, ControlPoint *P);
/**
 * @brief Arc length of a Bezier curve within a tolerance.
 *
 * *length = the arc length of the Bezier curve P within the tolerance. Pieces are halved until
 * polygon and chord differ by at most their share of the tolerance, or by no more than the
 * rounding of those lengths (a few ulps of the polygon length, and the noise of control points a
 * few ulps of the segment's largest coordinate), so that a tolerance of 0 or below what doubles
 * resolve ends at that rounding; at most 56 halvings.
 * @param[in]      P          the control points of the Bezier piece, p + 1 of them (rows of q +
 *                            1 for a patch); not null.
 * @param[in]      p          the degree, 1..DMAX.
 * @param[in]      tolerance  the allowed error of the length (model units), >= 0.
 * @param[out]     length     receives the length; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 12 "B_ARCLEN": a piece still not flat after 56 halvings (no length written);
 *   - 14 "B_ARCLEN": a negative or NaN tolerance, or p < 0;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_kntmma, passed on unchanged.
 */
KW_API short B_arclen(ControlPoint *P, short p, double tolerance, double *length);
/**
 * @brief One halving step of the Bezier arc length (building block of B_arclen).
 *
 * One halving step of the arc length: adds polygon + chord of every accepted piece to *sum and
 * leaves the accepted total difference in *allowance (never more than on entry). Flatness and
 * the depth bound as for B_arclen.
 * @param[in]      P          the control points of the Bezier piece, p + 1 of them (rows of q +
 *                            1 for a patch); not null.
 * @param[in]      p          the degree, 1..DMAX.
 * @param[in,out]  allowance  the remaining error allowance; not null.
 * @param[in,out]  sum        the running length sum; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 12 "B_RECLEN": a piece still not flat after 56 halvings;
 *   - 14 "B_RECLEN": a negative or NaN allowance, or p < 0;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator);
 *   - the errors of B_cdegre, N_kntmma, passed on unchanged.
 */
KW_API short B_reclen(ControlPoint *P, short p, double *allowance, double *sum);

/* ==== Elementary transforms, power forms, knot derivatives, simple curves, unclamping ==== */
/* (section: elementary tools) */

/* -- Power-form curves and surfaces -- */
/* A power-form piece holds homogeneous power-basis coefficients in the raw
 * parameter (p+1 of them, or (p+1) x (q+1) for a patch: rows for the
 * powers of u) and its interval [a, b] (and [c, d]) as the two knots of
 * each knot vector. A record of another shape gives error 14. */

/**
 * @brief Evaluate a power-form curve piece at a parameter (no allocation).
 *
 * *out = the point of the power-form curve at u in [a, b]; allocates nothing.
 * @param[in]      piece  the power-form curve (knots [a, b], power coefficients); not null.
 * @param[in]      u      the parameter in [a, b].
 * @param[out]     out    receives the result; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_CPLEVN": a parameter outside its range;
 *   - 14 "N_CPLEVN": an invalid argument.
 */
KW_API short N_cplevn(Curve *piece, double u, Point *out);
/**
 * @brief Point and derivatives up to order 5 of a power-form curve piece.
 *
 * D[0..k] = the point and its derivatives at u (k at most 5; error 14 for u outside [a, b] or a
 * bad k); allocates nothing.
 * @param[in]      piece  the power-form curve (knots [a, b], power coefficients); not null.
 * @param[in]      u      the parameter in [a, b].
 * @param[in]      k      the highest derivative order, 0..5.
 * @param[out]     D      receives k + 1 points: the point and its derivatives; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_CPLDER": a degree outside the range the routine accepts;
 *   - 14 "N_CPLDER": an invalid argument.
 */
KW_API short N_cplder(Curve *piece, double u, long k, Point *D);
/**
 * @brief Re-express a power-form curve piece on another interval [c, d].
 *
 * The same curve re-expressed on [c, d]: into out, prepared on outStack, or (out = piece) into
 * a new coefficient array on inStack that replaces the piece's, whose old array is released
 * from inStack.
 * @param[in,out]  piece     the power-form curve; replaced in place when out is piece; not
 *                           null.
 * @param[in]      c         the start of the interval [c, d].
 * @param[in]      d         the end of the interval [c, d].
 * @param[out]     out       the result (an empty record or one large enough), or piece itself.
 * @param[in,out]  inStack   the stack that owns the input's arrays; when the result replaces
 *                           the input, the new arrays are allocated on it and the old ones
 *                           released from it; not null.
 * @param[in,out]  outStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CPLREP": a pre-allocated result too small;
 *   - 14 "N_CPLREP": an invalid argument;
 *   - 15 "S_GETC1D": out of memory (reported by the allocator);
 *   - the errors of B_iremat, passed on unchanged.
 */
KW_API short N_cplrep(Curve *piece, double c, double d, Curve *out, AllocationStack *inStack,
                      AllocationStack *outStack);
/**
 * @brief Evaluate a power-form surface patch at (u, v).
 *
 * *out = the point of the power-form surface at (u, v).
 * @param[in]      surface  the power-form surface (knots [a, b] and [c, d]); not null.
 * @param[in]      u        the parameter u in [a, b].
 * @param[in]      v        the parameter v in [c, d].
 * @param[out]     out      receives the result; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_SPLEVN": a parameter outside its range;
 *   - 14 "N_SPLEVN": an invalid argument.
 */
KW_API short N_splevn(Surface *surface, double u, double v, Point *out);
/**
 * @brief Partial derivatives of a power-form surface patch at (u, v).
 *
 * table[k][l], k = 0..du, l = 0..dv (each at most 5) = the partial derivatives in the
 * DerivativeTableShape (entries outside it are 0); one heap work block, freed again.
 * @param[in]      surface  the power-form surface (knots [a, b] and [c, d]); not null.
 * @param[in]      u        the parameter u in [a, b].
 * @param[in]      v        the parameter v in [c, d].
 * @param[in]      shape    the DerivativeTableShape: 1 (KW_TABLE_TRIANGLE) only k + l <= du
 *                          when du = dv, any other value the full rectangle.
 * @param[in]      du       the highest derivative order in u, 0..5.
 * @param[in]      dv       the highest derivative order in v, 0..5.
 * @param[out]     table    receives table[k][l], k = 0..du, l = 0..dv; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_SPLDER": a degree outside the range the routine accepts;
 *   - 14 "N_SPLDER": an invalid argument;
 *   - 15 "N_SPLDER": out of memory.
 */
KW_API short N_splder(Surface *surface, double u, double v, short shape, long du, long dv,
                      Point **table);
/**
 * @brief Re-express a power-form surface patch on another rectangle.
 *
 * The same patch re-expressed on [a, b] x [c, d]: into out (prepared on outStack) or in place
 * on inStack as for N_cplrep.
 * @param[in,out]  in        the power-form surface; replaced in place when out is in; not null.
 * @param[in]      a         the start of the interval [a, b].
 * @param[in]      b         the end of the interval [a, b].
 * @param[in]      c         the start of the interval [c, d].
 * @param[in]      d         the end of the interval [c, d].
 * @param[out]     out       the result (an empty record or one large enough), or in itself.
 * @param[in,out]  inStack   the stack that owns the input's arrays; when the result replaces
 *                           the input, the new arrays are allocated on it and the old ones
 *                           released from it; not null.
 * @param[in,out]  outStack  the stack on which a separate result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_SPLREP": a pre-allocated result too small;
 *   - 14 "N_SPLREP": an invalid argument;
 *   - 15 "S_GETC2D": out of memory (reported by the allocator);
 *   - the errors of B_iremat, M_rmcprm, passed on unchanged.
 */
KW_API short N_splrep(Surface *in, double a, double b, double c, double d, Surface *out,
                      AllocationStack *inStack, AllocationStack *outStack);

/* -- Elementary curve transforms -- */
/* All maps act on the homogeneous control points (weights unchanged). The
 * matrix, translation, rotation and scaling routines make a 2-D curve 3-D
 * (z = 0) first. */

/**
 * @brief Transform a curve by a 4x4 homogeneous matrix, in place.
 *
 * Maps every control point by the homogeneous transform T.
 * @param[in,out]  curve  the curve; its control points are changed; not null.
 * @param[in]      T      the full 4x4 transform (translation in column 3); not null.
 */
KW_API void N_curtra(Curve *curve, RealMatrix *T);
/**
 * @brief Translate a curve in place.
 *
 * Translates every control point by v.
 * @param[in,out]  curve  the curve; its control points are changed; not null.
 * @param[in]      v      the translation vector.
 */
KW_API void N_curtrl(Curve *curve, Point v);
/**
 * @brief Rotate a curve about an axis, in place (angle in degrees).
 *
 * Rotates the curve by angle degrees about the axis through axisPoint along axisDirection; 0,
 * or 1 (error 17 for a zero direction, or 15).
 * @param[in,out]  curve          the curve; its control points are changed; not null.
 * @param[in]      angle          the rotation angle in degrees.
 * @param[in]      axisPoint      the point, by value.
 * @param[in]      axisDirection  the point, by value.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_tragnr, passed on unchanged.
 */
KW_API short N_currot(Curve *curve, double angle, Point axisPoint, Point axisDirection);
/**
 * @brief Scale a curve about a centre by per-axis factors, in place.
 *
 * Scales every control point about centre by the per-axis factors.
 * @param[in,out]  curve    the curve; its control points are changed; not null.
 * @param[in]      centre   the point, by value.
 * @param[in]      factors  the point, by value.
 */
KW_API void N_cursca(Curve *curve, Point centre, Point factors);
/**
 * @brief Scale all four homogeneous coordinates of a curve's control points (the shape stays).
 *
 * Multiplies all four coordinates of every control point by s.
 * @param[in,out]  curve  the curve; its control points are changed; not null.
 * @param[in]      s      the factor, not 0.
 */
KW_API void N_curswe(Curve *curve, double s);
/**
 * @brief Translated copy of a curve (or translate in place).
 *
 * out (or the curve itself) = the curve translated by v, same degree and knots.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      v      the translation vector.
 * @param[out]     out    the result: an empty record (U_inicur), one large enough (error 9), or
 *                        curve itself.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CURTRN": a pre-allocated result too small.
 */
KW_API short N_curtrn(Curve *curve, Point v, Curve *out, AllocationStack *stack);
/**
 * @brief Reverse the direction of a curve.
 *
 * out (or the curve itself) = the curve run backwards, C'(u) = C(U[0] + U[m] - u).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     out    the result: an empty record (U_inicur), one large enough (error 9), or
 *                        curve itself.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CURREV": a pre-allocated result too small.
 */
KW_API short N_currev(Curve *curve, Curve *out, AllocationStack *stack);
/**
 * @brief Project a curve onto a plane (parallel or central projection).
 *
 * out (or the curve itself) = the curve projected onto the plane, mode a ProjectionMode;
 * central projection makes the result rational. 0, or 1 with error 9, 15, 13, 17, 14 (direction
 * parallel to the plane) or 11 (a control point on or behind the eye); nothing is written on
 * error 11.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      proj   the projection, by value.
 * @param[in]      mode   the ProjectionMode: 1 (KW_PROJECT_PARALLEL) parallel, 2
 *                        (KW_PROJECT_CENTRAL) central.
 * @param[out]     out    the result: an empty record (U_inicur), one large enough (error 9), or
 *                        curve itself.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CURPRJ": a pre-allocated result too small;
 *   - 11 "N_CURPRJ": a numerical failure;
 *   - 13 "N_CURPRJ": an invalid option code;
 *   - 14 "N_CURPRJ": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by the
 *     allocator);
 *   - the errors of G_vecnor, passed on unchanged.
 */
KW_API short N_curprj(Curve *curve, PlaneProjection proj, short mode, Curve *out,
                      AllocationStack *stack);
/**
 * @brief Re-range a curve's knots affinely onto [a, b], in place.
 *
 * Maps the knots affinely onto [a, b] (unchanged when the ends already are a and b).
 * @param[in,out]  curve  the curve; its knots are changed; not null.
 * @param[in]      a      the new first knot.
 * @param[in]      b      the new last knot, b > a.
 */
KW_API void N_curkts(Curve *curve, double a, double b);

/* -- Elementary surface transforms and control-net queries -- */
/* Maps of the control points keep a 2-D net 2-D. */

/**
 * @brief Reverse a surface in u or in v.
 *
 * out (or in itself) = the surface with direction 1 (u) or 2 (v) reversed; 0, or 1 with error
 * 13, 9 or 15.
 * @param[in]      in         the surface; a valid non-empty record; not null.
 * @param[in]      direction  1 (KW_DIR_U) for u, 2 (KW_DIR_V) for v.
 * @param[out]     out        the result: an empty record (U_inisur), one large enough (error
 *                            9), or in itself.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_SURREV": a pre-allocated result too small;
 *   - 13 "N_SURREV": reversal direction other than 1 or 2;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET": out of memory (reported by the
 *     allocator).
 */
KW_API short N_surrev(Surface *in, short direction, Surface *out, AllocationStack *stack);
/**
 * @brief Rotate a surface about an axis, in place (angle in degrees).
 *
 * Rotates the surface by angle degrees about the axis through axisPoint along axisDirection; 0,
 * or 1 (error 17, or 15).
 * @param[in,out]  surface        the surface; its control points are changed; not null.
 * @param[in]      angle          the rotation angle in degrees.
 * @param[in]      axisPoint      the point, by value.
 * @param[in]      axisDirection  the point, by value.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_tragnr, passed on unchanged.
 */
KW_API short N_surrot(Surface *surface, double angle, Point axisPoint, Point axisDirection);
/**
 * @brief Scale a surface about a centre by per-axis factors, in place.
 *
 * Scales every control point about centre by the per-axis factors.
 * @param[in,out]  surface  the surface; its control points are changed; not null.
 * @param[in]      centre   the point, by value.
 * @param[in]      factors  the point, by value.
 */
KW_API void N_sursca(Surface *surface, Point centre, Point factors);
/**
 * @brief Scale all four homogeneous coordinates of a surface's control points (the shape
 *        stays).
 *
 * Multiplies all four coordinates of every control point by s.
 * @param[in,out]  surface  the surface; its control points are changed; not null.
 * @param[in]      s        the factor, not 0.
 */
KW_API void N_surswe(Surface *surface, double s);
/**
 * @brief Transform a surface by a 4x4 homogeneous matrix, in place.
 *
 * Maps every control point by the homogeneous transform T.
 * @param[in,out]  surface  the surface; its control points are changed; not null.
 * @param[in]      T        the full 4x4 transform (translation in column 3); not null.
 */
KW_API void N_surtra(Surface *surface, RealMatrix *T);
/**
 * @brief Translate a surface in place.
 *
 * Translates every control point by v.
 * @param[in,out]  surface  the surface; its control points are changed; not null.
 * @param[in]      v        the translation vector.
 */
KW_API void N_surtrl(Surface *surface, Point v);
/**
 * @brief Re-range a surface's knots affinely onto a parameter rectangle, in place.
 *
 * Maps the knots affinely onto [umin, umax] x [vmin, vmax]; a direction whose range already
 * matches is not touched.
 * @param[in,out]  surface  the surface; its knots are changed; not null.
 * @param[in]      umin     the start of the u range.
 * @param[in]      umax     the end of the u range.
 * @param[in]      vmin     the start of the v range.
 * @param[in]      vmax     the end of the v range.
 */
KW_API void N_surkts(Surface *surface, double umin, double umax, double vmin, double vmax);
/**
 * @brief Project a surface onto a plane (parallel or central projection).
 *
 * out (or in itself) = the surface projected onto the plane (errors as for N_curprj).
 * @param[in]      in     the surface; a valid non-empty record; not null.
 * @param[in]      mode   the ProjectionMode: 1 (KW_PROJECT_PARALLEL) parallel, 2
 *                        (KW_PROJECT_CENTRAL) central.
 * @param[in]      proj   the projection, by value.
 * @param[out]     out    the result: an empty record (U_inisur), one large enough (error 9), or
 *                        in itself.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_SURPRJ": a pre-allocated result too small;
 *   - 11 "N_SURPRJ": a control point on the plane through the eye parallel to the target plane
 *     (mode 2, division refused);
 *   - 13 "N_SURPRJ": projection mode other than 1 or 2;
 *   - 14 "N_SURPRJ": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET": out of memory (reported by the
 *     allocator);
 *   - the errors of G_vecnor, passed on unchanged.
 */
KW_API short N_surprj(Surface *in, short mode, PlaneProjection proj, Surface *out,
                      AllocationStack *stack);
/**
 * @brief Weight range and distance range of a surface's control points.
 *
 * The smallest and largest weight (the weight marker when non-rational) and the smallest and
 * largest distance of the control points from the origin.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     wmin     receives the smallest weight (KW_ABSENT_W when non-rational); not
 *                          null.
 * @param[out]     wmax     receives the largest weight (KW_ABSENT_W when non-rational); not
 *                          null.
 * @param[out]     dmin     receives the smallest distance of a control point from the origin;
 *                          not null.
 * @param[out]     dmax     receives the largest distance of a control point from the origin;
 *                          not null.
 */
KW_API void N_surmwp(Surface *surface, double *wmin, double *wmax, double *dmin, double *dmax);

/* -- Derivatives with respect to a knot -- */
/* The knot t_j = U[j] must be interior (p < j <= m-p-1) with multiplicity
 * below p; flag is a KnotRunEnd (1 first of its run of equal knots, 2
 * last), side an EvaluationSide; dir (1 u knots, 2 v knots) a
 * DirectionFlag, another value error 13. Non-rational objects give the
 * rates of the plain basis. */

/**
 * @brief Derivative of one basis function with respect to a knot.
 *
 * *d = dN(i,p)(u)/dt_j; 0, or 1 with error 6, 3, 7, 14, 13, 21 or 15.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      j      the index of the interior knot, p < j <= m - p - 1, its multiplicity
 *                        below p.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     d      receives dN(i,p)(u)/dt_j; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTBDK": a degree outside the range the routine accepts;
 *   - 6 "N_KNTBDK": u outside [U[0], U[m]];
 *   - 7 "N_KNTBDK": i outside 0..m-p-1, or j not in p+1 .. m-p-1;
 *   - 13 "N_KNTBDK": flag not 1 or 2;
 *   - 14 "N_KNTBDK": flag 1 and U[j-1] = U[j], or flag 2 and U[j+1] = U[j];
 *   - 21 "N_KNTBDK": multiplicity of U[j] not below p;
 *   - 15 "S_GETKNT": out of memory (reported by the allocator);
 *   - the errors of N_kntbas, passed on unchanged.
 */
KW_API short N_kntbdk(KnotVector *knots, long i, long j, short p, double u, short flag,
                      short side, double *d);
/**
 * @brief Derivative of one rational curve basis function with respect to a knot.
 *
 * *d = dR(i)(u)/dt_j of the curve's rational basis.
 * @param[in]      c     the curve; a valid non-empty record; not null.
 * @param[in]      i     the index of the basis function (control point), 0..n.
 * @param[in]      j     the index of the interior knot, p < j <= m - p - 1, its multiplicity
 *                       below p.
 * @param[in]      u     the parameter u, within the knot range.
 * @param[in]      flag  the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                       run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                       13.
 * @param[in]      side  EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                       (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     d     receives dR(i)(u)/dt_j; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of N_cfndrk, N_cfnevn, N_kntbdk, N_kntrcb, U_excden, passed on unchanged.
 */
KW_API short N_kntrck(Curve *c, long i, long j, double u, short flag, short side, double *d);
/**
 * @brief Derivatives with respect to a knot of all basis functions it affects.
 *
 * d[0..p+1] = the rates of N(j-p-1+l,p)(u), l = 0..p+1.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      j      the index of the interior knot, p < j <= m - p - 1, its multiplicity
 *                        below p.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     d      receives p + 2 rates; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTADK": a degree outside the range the routine accepts;
 *   - the errors of N_kntbdk, passed on unchanged.
 */
KW_API short N_kntadk(KnotVector *knots, long j, short p, double u, short flag, short side,
                      double *d);
/**
 * @brief Derivatives with respect to a knot of all rational basis functions it affects.
 *
 * d[0..p+1] = the rates of the rational R(c-p-1+l)(u), c = j moved to the end of the knot's run
 * that faces u.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      j      the index of the interior knot, p < j <= m - p - 1, its multiplicity
 *                        below p.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     d      receives p + 2 rates; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTAKR": a degree outside the range the routine accepts;
 *   - the errors of N_kntrck, passed on unchanged.
 */
KW_API short N_kntakr(Curve *curve, long j, double u, short flag, short side, double *d);
/**
 * @brief Rate at which a curve point moves when a knot moves.
 *
 * *out = dC(u)/dt_j, the rate at which the curve point moves.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      j      the index of the interior knot, p < j <= m - p - 1, its multiplicity
 *                        below p.
 * @param[in]      u      the parameter u, within the knot range.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      side   EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                        (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     out    receives dC(u)/dt_j; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_CURDRK": a degree outside the range the routine accepts;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntadk, N_kntakr, N_kntfsp, N_kntrck, U_mapcpl, passed on unchanged.
 */
KW_API short N_curdrk(Curve *curve, long j, double u, short flag, short side, Point *out);
/**
 * @brief Derivative of a scalar spline function with respect to a knot.
 *
 * *out = df(u)/dt_j of a scalar function.
 * @param[in]      f     the curve function; a valid non-empty record; not null.
 * @param[in]      j     the index of the interior knot, p < j <= m - p - 1, its multiplicity
 *                       below p.
 * @param[in]      u     the parameter u, within the knot range.
 * @param[in]      flag  the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                       run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                       13.
 * @param[in]      side  EvaluationSide at a knot: 1 (KW_SIDE_RIGHT) the right-hand, 2
 *                       (KW_SIDE_LEFT) the left-hand limit.
 * @param[out]     out   receives df(u)/dt_j; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_CFNDRK": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_CFNDRK": a degree outside the range the routine accepts;
 *   - 4 "N_CFNDRK": a knot vector unfit for the degree;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntadk, passed on unchanged.
 */
KW_API short N_cfndrk(CurveFunction *f, long j, double u, short flag, short side, double *out);
/**
 * @brief Derivative of one rational surface basis function with respect to a knot.
 *
 * *d = dR(i,j)(u,v)/dt_k for knot k of the u (dir 1) or v (dir 2) knots.
 * @param[in]      s      the surface; a valid non-empty record; not null.
 * @param[in]      i      the index of the basis function (control point), 0..n.
 * @param[in]      j      the v index of the basis function, 0..m.
 * @param[in]      k      the index of the interior knot in the chosen knot vector (multiplicity
 *                        below the degree).
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      dir    1 (KW_DIR_U) for a knot of the u vector, 2 (KW_DIR_V) for one of the v
 *                        vector.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     d      receives dR(i,j)(u,v)/dt_k; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_KNTRSK": an invalid option code;
 *   - the errors of N_kntbas, N_kntbdk, N_kntrsb, N_sfndrk, N_sfnevn, U_exsden, passed on
 *     unchanged.
 */
KW_API short N_kntrsk(Surface *s, long i, long j, long k, double u, double v, short dir,
                      short flag, short sideU, short sideV, double *d);
/**
 * @brief Knot derivatives of the affected tensor-product basis products of a surface.
 *
 * values[a][b] = d(N(a)(u) N(b)(v))/dt_k for the affected products (p+2 x q+1 for a u knot, p+1
 * x q+2 for a v knot) and *span = the span in the other direction.
 * @param[in]      U       the u knot vector; not null.
 * @param[in]      V       the v knot vector; not null.
 * @param[in]      p       the degree in u, 1..DMAX.
 * @param[in]      q       the degree in v, 1..DMAX.
 * @param[in]      k       the index of the interior knot in the chosen knot vector
 *                         (multiplicity below the degree).
 * @param[in]      u       the u parameter, within the u knot range.
 * @param[in]      v       the v parameter, within the v knot range.
 * @param[in]      dir     1 (KW_DIR_U) for a knot of the u vector, 2 (KW_DIR_V) for one of the
 *                         v vector.
 * @param[in]      flag    the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                         run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                         13.
 * @param[in]      sideU   EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV   EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     values  receives the table described above; not null.
 * @param[out]     span    receives the span in the other direction; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTASK": a degree outside the range the routine accepts;
 *   - 13 "N_KNTASK": an invalid option code;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntadk, N_kntalb, passed on unchanged.
 */
KW_API short N_kntask(KnotVector *U, KnotVector *V, short p, short q, long k, double u,
                      double v, short dir, short flag, short sideU, short sideV, double **values,
                      long *span);
/**
 * @brief Knot derivatives of the affected rational basis functions of a surface.
 *
 * The same table for the rational basis of the surface.
 * @param[in]      s       the surface; a valid non-empty record; not null.
 * @param[in]      k       the index of the interior knot in the chosen knot vector
 *                         (multiplicity below the degree).
 * @param[in]      u       the u parameter, within the u knot range.
 * @param[in]      v       the v parameter, within the v knot range.
 * @param[in]      dir     1 (KW_DIR_U) for a knot of the u vector, 2 (KW_DIR_V) for one of the
 *                         v vector.
 * @param[in]      flag    the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                         run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                         13.
 * @param[in]      sideU   EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV   EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     values  receives the table described above; not null.
 * @param[out]     span    receives the span in the other direction; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_KNTASR": an invalid option code;
 *   - the errors of N_kntfsp, N_kntrsk, passed on unchanged.
 */
KW_API short N_kntasr(Surface *s, long k, double u, double v, short dir, short flag, short sideU,
                      short sideV, double **values, long *span);
/**
 * @brief Derivative of a scalar surface function with respect to a knot.
 *
 * *d = df(u,v)/dt_k of a scalar surface function.
 * @param[in]      f      the surface function; a valid non-empty record; not null.
 * @param[in]      k      the index of the interior knot in the chosen knot vector (multiplicity
 *                        below the degree).
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      dir    1 (KW_DIR_U) for a knot of the u vector, 2 (KW_DIR_V) for one of the v
 *                        vector.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     d      receives df(u,v)/dt_k; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SFNDRK": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SFNDRK": a degree outside the range the routine accepts;
 *   - 4 "N_SFNDRK": a knot vector unfit for the degree;
 *   - 13 "N_SFNDRK": an invalid option code;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntask, passed on unchanged.
 */
KW_API short N_sfndrk(SurfaceFunction *f, long k, double u, double v, short dir, short flag,
                      short sideU, short sideV, double *d);
/**
 * @brief Rate at which a surface point moves when a knot moves.
 *
 * *out = dS(u,v)/dt_k, the rate at which the surface point moves.
 * @param[in]      s      the surface; a valid non-empty record; not null.
 * @param[in]      k      the index of the interior knot in the chosen knot vector (multiplicity
 *                        below the degree).
 * @param[in]      u      the u parameter, within the u knot range.
 * @param[in]      v      the v parameter, within the v knot range.
 * @param[in]      dir    1 (KW_DIR_U) for a knot of the u vector, 2 (KW_DIR_V) for one of the v
 *                        vector.
 * @param[in]      flag   the KnotRunEnd of the knot: 1 (KW_RUN_FIRST) U[j] is the first of its
 *                        run of equal knots, 2 (KW_RUN_LAST) the last; other values give error
 *                        13.
 * @param[in]      sideU  EvaluationSide in u: 1 right-hand, 2 left-hand limit at a knot.
 * @param[in]      sideV  EvaluationSide in v: 1 right-hand, 2 left-hand limit at a knot.
 * @param[out]     out    receives dS(u,v)/dt_k; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 "N_SURDRK": an invalid surface record (sizes that do not match the degrees and knots,
 *     or rational and non-rational control points mixed);
 *   - 3 "N_SURDRK": a degree outside the range the routine accepts;
 *   - 4 "N_SURDRK": a knot vector unfit for the degree;
 *   - 13 "N_SURDRK": an invalid option code;
 *   - 15 "S_GETR2D": out of memory (reported by the allocator);
 *   - the errors of N_kntask, N_kntasr, N_kntfsp, N_kntrsk, U_mapcnt, passed on unchanged.
 */
KW_API short N_surdrk(Surface *s, long k, double u, double v, short dir, short flag, short sideU,
                      short sideV, Point *out);

/* -- Simple curves, extremes and unclamping -- */

/**
 * @brief Straight line segment as a degree-1 curve from a point and a direction.
 *
 * out = the degree-1 segment from start to start + direction on knots 0, 0, 1, 1; 0, or 1 with
 * error 9 or 15.
 * @param[in]      start      the start point.
 * @param[in]      direction  the vector from the start to the end point.
 * @param[out]     out        the result: an empty record (U_inicur) gets storage on the stack,
 *                            a filled one must be large enough (error 9); not null.
 * @param[in,out]  stack      the caller's stack (cleared with N_inurbs); results are allocated
 *                            on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CURLIN": a pre-allocated result too small.
 */
KW_API short N_curlin(Point start, Point direction, Curve *out, AllocationStack *stack);
/**
 * @brief Straight line segment as a degree-1 curve between two points.
 *
 * out = the degree-1 segment from first to second.
 * @param[in]      first   the start point.
 * @param[in]      second  the end point.
 * @param[out]     out     the result: an empty record (U_inicur) gets storage on the stack, a
 *                         filled one must be large enough (error 9); not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CURLN2": a pre-allocated result too small.
 */
KW_API short N_curln2(Point first, Point second, Curve *out, AllocationStack *stack);
/**
 * @brief Degenerate curve with all control points at one point.
 *
 * out = a curve of degree p with n+1 control points all at the point, on uniform clamped knots
 * over [0, 1]; error 14 for p < 0, n < p or p > DMAX.
 * @param[in]      point  the point.
 * @param[in]      n      the highest control-point index, n >= p.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[out]     out    the result: an empty record (U_inicur) gets storage on the stack, a
 *                        filled one must be large enough (error 9); not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_CURPOI": a pre-allocated result too small;
 *   - 14 "N_CURPOI": an invalid argument.
 */
KW_API short N_curpoi(Point point, long n, short p, Curve *out, AllocationStack *stack);
/**
 * @brief Weight range and distance range of a curve's control points.
 *
 * The smallest and largest weight (the weight marker when non-rational) and the smallest and
 * largest distance of the control points from the origin.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     wmin   receives the smallest weight (KW_ABSENT_W when non-rational); not
 *                        null.
 * @param[out]     wmax   receives the largest weight (KW_ABSENT_W when non-rational); not null.
 * @param[out]     dmin   receives the smallest distance of a control point from the origin; not
 *                        null.
 * @param[out]     dmax   receives the largest distance of a control point from the origin; not
 *                        null.
 */
KW_API void N_curmwp(Curve *curve, double *wmin, double *wmax, double *dmin, double *dmax);
/**
 * @brief Unclamp a curve at both ends, in place (shape kept on the domain).
 *
 * Unclamps both ends in place, continuing the knot spacing of the opposite end; the curve is
 * unchanged on its domain. A degree below 1 or inconsistent sizes: error 14, nothing changed.
 * @param[in,out]  curve  the curve; its knots and control points are changed; not null.
 * Errors (recorded in NERR only):
 *   - 14 "N_CURUNC": an invalid argument.
 */
KW_API void N_curunc(Curve *curve);
/**
 * @brief Unclamp a curve onto given knots, in place.
 *
 * Unclamps in place onto the caller's knots, then copies them into the curve; knots of another
 * highest index: error 14, nothing changed.
 * @param[in,out]  curve  the curve; its knots and control points are changed; not null.
 * @param[in]      knots  the unclamped knots, m + 1 of them as in the curve; not null.
 * Errors (recorded in NERR only):
 *   - 14 "N_CURUNU": an invalid argument.
 */
KW_API void N_curunu(Curve *curve, KnotVector *knots);
/**
 * @brief Unclamp a surface in u, v or both, in place.
 *
 * Unclamps direction 1 (u), 2 (v) or 3 (both) in place (another value changes nothing); sizes
 * it cannot work on: error 14, nothing changed.
 * @param[in,out]  surface    the surface; its knots and control points are changed; not null.
 * @param[in]      direction  1 (u), 2 (v) or 3 (both); other values change nothing.
 * Errors (recorded in NERR only):
 *   - 14 "N_SURUNC": an invalid argument.
 */
KW_API void N_surunc(Surface *surface, short direction);
/**
 * @brief Unclamp a surface onto given knots, in place.
 *
 * The same onto the caller's knots of each processed direction, which are then copied in; knots
 * of another highest index: error 14, nothing changed.
 * @param[in,out]  surface    the surface; its knots and control points are changed; not null.
 * @param[in]      uknots     the unclamped u knots (used when u is processed); not null.
 * @param[in]      vknots     the unclamped v knots (used when v is processed); not null.
 * @param[in]      direction  1 (u), 2 (v) or 3 (both); other values change nothing.
 * Errors (recorded in NERR only):
 *   - 14 "N_SURUUV": an invalid argument.
 */
KW_API void N_suruuv(Surface *surface, KnotVector *uknots, KnotVector *vknots, short direction);


/* ==== Knot lists, merging and re-ranging ==== */
/* (section: knot lists) */
/* Output KnotVectors supplied by the caller hold knots 0..m of their
 * incoming highest index m: a list that would not fit gives error 9 and
 * nothing is written. */

/**
 * @brief Knots that raise every interior knot's multiplicity by r.
 *
 * out = r copies of every distinct interior knot, ascending; error 4 when a knot's multiplicity
 * plus r would exceed p.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      r      the number of copies, >= 0.
 * @param[out]     out    receives the knot list; an empty record or one large enough; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTIML": a degree outside the range the routine accepts;
 *   - 4 "N_KNTIML": a run of interior knots would exceed multiplicity p;
 *   - 9 "N_KNTIML": a pre-allocated result too small;
 *   - 14 "N_KNTIML": an invalid argument.
 */
KW_API short N_kntiml(KnotVector *knots, short p, long r, KnotVector *out);
/**
 * @brief Merge a knot vector with new knots (the refined knot vector).
 *
 * out = the knots merged with the ascending new knots X (a new knot goes before an equal old
 * one); error 4 unless X lies strictly inside (U[p], U[m-p]).
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      X      the ascending new knots, strictly inside (U[p], U[m-p]); not null.
 * @param[out]     out    receives the merged knots; an empty record or one large enough; not
 *                        null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_KNTREF": a degree outside the range the routine accepts;
 *   - 4 "N_KNTREF": first new knot not above U[p], or last not below U[m-p];
 *   - 9 "N_KNTREF": a pre-allocated result too small.
 */
KW_API short N_kntref(KnotVector *knots, short p, KnotVector *X, KnotVector *out);
/**
 * @brief Knots to insert so that a change stays inside [a, b] (local modification).
 *
 * out = the sorted knots to insert so that a change stays inside [a, b]: a up to multiplicity
 * ra, b up to rb, and k midpoints of the longest intervals between a, the knots strictly
 * between and b.
 * @param[in]      knots  the KnotVector record; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      a      the start of the region.
 * @param[in]      b      the end of the region, b > a.
 * @param[in]      k      the number of midpoints to add.
 * @param[in]      ra     the multiplicity wanted at a.
 * @param[in]      rb     the multiplicity wanted at b.
 * @param[out]     out    receives the knot list; an empty record or one large enough; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTRKI": a or b outside [U[0], U[m]];
 *   - 9 "N_KNTRKI": a pre-allocated result too small;
 *   - 14 "N_KNTRKI": ra or rb outside 1..p;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_kntfsm, passed on unchanged.
 */
KW_API short N_kntrki(KnotVector *knots, short p, double a, double b, long k, long ra, long rb,
                      KnotVector *out);
/**
 * @brief New knots that halve the longest spans, on the stack.
 *
 * *out = k new knots on the stack, ascending: each the midpoint of the then longest non-empty
 * span (the first on ties).
 * @param[in]      U      the m + 1 knots; not null.
 * @param[in]      m      the highest knot index.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      k      the number of knots to make, >= 0.
 * @param[out]     out    receives the k new knots on the stack; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "U_KNTADD": a degree outside the range the routine accepts;
 *   - 4 "U_KNTADD": a knot vector unfit for the degree;
 *   - 14 "U_KNTADD": an invalid argument;
 *   - 15 "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short U_kntadd(double *U, long m, short p, long k, double **out, AllocationStack *stack);
/**
 * @brief Knots to insert so that the node averages separate given values.
 *
 * *out = the knots to insert (ascending, on the stack; *last their highest index, -1 for none)
 * so that the averages of p-1 consecutive knots separate the values X[0..nx], with a and b
 * extra averages before the first and after the last value; p at least 2.
 * @param[in]      U      the m + 1 knots; not null.
 * @param[in]      m      the highest knot index.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      X      the nx + 1 ascending values to separate; not null.
 * @param[in]      nx     the highest index of X.
 * @param[in]      a      the number of extra averages before the first value.
 * @param[in]      b      the number of extra averages after the last value.
 * @param[out]     out    receives the knots to insert, on the stack; not null.
 * @param[out]     last   receives their highest index, -1 for none; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "U_KNTREF": a degree outside the range the routine accepts;
 *   - 4 "U_KNTREF": a knot vector unfit for the degree;
 *   - 12 "U_KNTREF": no convergence within the iteration limit;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short U_kntref(double *U, long m, short p, double *X, long nx, long a, long b,
                      double **out, long *last, AllocationStack *stack);
/**
 * @brief Re-range a knot vector onto an interval, in place.
 *
 * Maps the knot vector in place onto the range: end runs of p+1 knots set exactly, interior
 * knots affinely; nothing changes when the ends already are the range's.
 * @param[in,out]  knots  the knot vector; changed in place; not null.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      range  the new range [low, high], high > low.
 * Errors (recorded in NERR only):
 *   - 4 "N_KNTSCA": a knot vector unfit for the degree.
 */
KW_API void N_kntsca(KnotVector *knots, short p, Interval range);

/**
 * @brief Knots two knot vectors lack to become compatible.
 *
 * add1 = the interior knots K1 lacks, add2 = those K2 lacks (values within PTOL count as one,
 * missing copies listed). When the ends differ by more than PTOL the vector of shorter range is
 * first re-ranged in place onto the other's. No status: a refusal (error 9 for a list without
 * room) is left in NERR and writes nothing.
 * @param[in,out]  K1    the first knot vector; re-ranged in place when its range is the
 *                       shorter; not null.
 * @param[in,out]  K2    the second knot vector; re-ranged in place when its range is the
 *                       shorter; not null.
 * @param[in]      p     the degree, 1..DMAX.
 * @param[out]     add1  receives the knots K1 lacks; room for them; not null.
 * @param[out]     add2  receives the knots K2 lacks; room for them; not null.
 * Errors (recorded in NERR only):
 *   - 3 "N_KNTKVM": a degree outside the range the routine accepts;
 *   - 4 "N_KNTKVM": a knot vector unfit for the degree;
 *   - 9 "N_KNTKVM": a pre-allocated result too small;
 *   - the errors of N_kntsca, passed on unchanged.
 */
KW_API void N_kntkvm(KnotVector *K1, KnotVector *K2, short p, KnotVector *add1,
                     KnotVector *add2);
/**
 * @brief Knots each vector of a set needs for the union of all (merge knot vectors).
 *
 * *out = n+1 lists on the stack: the knots each vector needs for the union of all vectors,
 * values within 1e-8 snapped to one value in place.
 * @param[in,out]  vectors  n + 1 knot vectors; close values are snapped in place; not null.
 * @param[in]      n        the highest vector index, n >= 0.
 * @param[out]     out      receives n + 1 knot lists on the stack; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 9 "N_KNTMER": a pre-allocated result too small;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "N_KNTMER": an invalid argument;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR2D": out of memory
 *     (reported by the allocator);
 *   - the errors of B_cdegre, N_kntmma, passed on unchanged.
 */
KW_API short N_kntmer(KnotVector **vectors, long n, KnotVector ***out, AllocationStack *stack);
/**
 * @brief Interior knots each vector of a set lacks, within a tolerance.
 *
 * *out = n+1 lists: every distinct interior value (within tol) a vector lacks, once; vectors
 * off the common range are re-ranged in place.
 * @param[in,out]  vectors  n + 1 knot vectors; re-ranged in place when off the common range;
 *                          not null.
 * @param[in]      n        the highest vector index, n >= 0.
 * @param[in]      tol      the tolerance within which knots count as equal (parameter units).
 * @param[out]     out      receives n + 1 knot lists on the stack; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 4 "N_KNTMIK": a knot vector unfit for the degree;
 *   - 9 "N_KNTMIK": a pre-allocated result too small;
 *   - 14 "N_KNTMIK": an invalid argument;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR2D": out of memory
 *     (reported by the allocator);
 *   - the errors of N_kntsca, passed on unchanged.
 */
KW_API short N_kntmik(KnotVector **vectors, long n, double tol, KnotVector ***out,
                      AllocationStack *stack);
/**
 * @brief Knots each vector of a set needs for the largest common multiplicities, within a
 *        tolerance.
 *
 * *out = n+1 lists for the largest multiplicities of values within tol; matched runs are
 * replaced in place by their average.
 * @param[in,out]  vectors  n + 1 knot vectors; matched runs are averaged in place; not null.
 * @param[in]      n        the highest vector index, n >= 0.
 * @param[in]      tol      the tolerance within which knots count as equal (parameter units).
 * @param[out]     out      receives n + 1 knot lists on the stack; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 9 "N_KNTMRT": a pre-allocated result too small;
 *   - 13 "N_KNTFSP": a side other than 1 or 2;
 *   - 14 "N_KNTMRT": a vector is exhausted while another still has knots to scan;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL", "S_GETR2D": out of memory
 *     (reported by the allocator);
 *   - the errors of B_cdegre, N_kntmma, passed on unchanged.
 */
KW_API short N_kntmrt(KnotVector **vectors, long n, double tol, KnotVector ***out,
                      AllocationStack *stack);
/* 1 while some vector k still has positions[k] below its highest index,
 * else 0: the scan tests of N_kntmer, N_kntmik and N_kntmrt. */
/**
 * @brief Scan test of the knot merges: some vector not yet finished (N_kntmer).
 *
 * 1 while some vector k still has positions[k] below its highest index, else 0: the scan tests
 * of N_kntmer, N_kntmik and N_kntmrt.
 * @param[in]      positions  the current position in each of the n + 1 vectors; not null.
 * @param[in]      vectors    the KnotVector record; not null.
 * @param[in]      n          the highest vector index.
 * @return 1 while some vector k has positions[k] below its highest index, else 0.
 */
KW_API short L_notdon(long *positions, KnotVector **vectors, long n);
/**
 * @brief Scan test of the knot merges: some vector not yet finished (N_kntmik).
 *
 * 1 while some vector k still has positions[k] below its highest index, else 0: the scan tests
 * of N_kntmer, N_kntmik and N_kntmrt.
 * @param[in]      positions  the current position in each of the n + 1 vectors; not null.
 * @param[in]      vectors    the KnotVector record; not null.
 * @param[in]      n          the highest vector index.
 * @return 1 while some vector k has positions[k] below its highest index, else 0.
 */
KW_API short L_notfi1(long *positions, KnotVector **vectors, long n);
/**
 * @brief Scan test of the knot merges: some vector not yet finished (N_kntmrt).
 *
 * 1 while some vector k still has positions[k] below its highest index, else 0: the scan tests
 * of N_kntmer, N_kntmik and N_kntmrt.
 * @param[in]      positions  the current position in each of the n + 1 vectors; not null.
 * @param[in]      vectors    the KnotVector record; not null.
 * @param[in]      n          the highest vector index.
 * @return 1 while some vector k has positions[k] below its highest index, else 0.
 */
KW_API short L_notfi2(long *positions, KnotVector **vectors, long n);

KW_END_DECLS

#endif /* KNOTWORK_BASIS_H */
