/**
 * @file fitting.h
 * @brief Curve and surface interpolation and approximation.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_FITTING_H
#define KNOTWORK_FITTING_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Parameters and tangent estimates ==== */

/**
 * @brief Give each datum a parameter in [0, 1] (uniform, chord length or centripetal).
 *
 * u_0 = 0 and u_n = 1 are written first (for n = 0 the single value is 1). The
 * uniform method reads no data; the others sum the distances (chord) or their
 * square roots (centripetal) of consecutive data: Euclidean for Points, in
 * homogeneous four-space for ControlPoints (a z or w marker on either point
 * leaves that term out). When the total is not above PTOL (coincident data)
 * the inner parameters are the uniform ones, i/n, and the call succeeds.
 * @param[in]  data    the data Q_0..Q_n, Points (type 1) or ControlPoints
 *                     (type 2); not null unless method is 1.
 * @param[in]  n       highest data index, n >= 0.
 * @param[in]  type    DataKind of the data (read only when method is not 1).
 * @param[in]  method  ParameterMethod: 1 uniform, 2 chord length, 3 centripetal.
 * @param[out] u       the n+1 parameters, non-decreasing; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCPA": n < 0 (nothing written);
 *   - 13 "N_FITCPA": method other than 1..3, or type other than 1, 2 when
 *     the method is not 1 (only u_0 and u_n are then written);
 *   - 15 "S_GETR1D": out of memory for the increments.
 */
KW_API short N_fitcpa(void *data, long n, short type, short method, double *u);

/**
 * @brief Give each of a sequence of scalar values a parameter in [0, 1].
 *
 * As N_fitcpa, with the increments |v_i - v_{i-1}| (chord) or their square
 * roots (centripetal); equal values throughout give the uniform parameters.
 * @param[in]  v       the n+1 values; not null unless method is 1.
 * @param[in]  n       highest index, n >= 0.
 * @param[in]  method  ParameterMethod: 1 uniform, 2 chord length, 3 centripetal.
 * @param[out] u       the n+1 parameters; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITFPA": n < 0 (nothing written);
 *   - 13 "N_FITFPA": method other than 1..3;
 *   - 15 "S_GETR1D": out of memory for the increments.
 */
KW_API short N_fitfpa(double *v, long n, short method, double *u);

/**
 * @brief Estimate the tangent at one point of a five-point window (Akima rule).
 *
 * With the chords q_j = P_j - P_{j-1} (extended linearly beyond the window
 * when k < 2 or k > 2), A = |q_{k-1} x q_k|, B = |q_{k+1} x q_{k+2}| and
 * a = A / (A + B) (0.5 when A + B is not above LTOL), the tangent is
 * (1 - a) q_k + a q_{k+1}; it is not scaled to any parameter range.
 * Allocates nothing.
 * @param[in]  window     the five points P_0..P_4; not null.
 * @param[in]  k          the point whose tangent is wanted, 0..4.
 * @param[in]  normalise  1: make the tangent unit length; any other value: leave it.
 * @param[out] tangent    the tangent; not null; not written on error 7.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_TANAKI": k outside 0..4 (nothing written);
 *   - 17 "G_VECNIP": normalise = 1 and the tangent has no usable length.
 */
KW_API short M_tanaki(Point *window, long k, short normalise, Point *tangent);

/**
 * @brief Estimate the first derivative at the first, middle or last of three points (parabola
 *        rule).
 *
 * The derivative of the parabola through the points at their parameters
 * (chord-length parameters on [0, 1] when none are given): the middle one is
 * ((1 - a)/d0) c0 + (a/d1) c1 with c0 = P_1 - P_0, c1 = P_2 - P_1,
 * d0 = t_1 - t_0, d1 = t_2 - t_1, a = d0 / (d0 + d1); the first is
 * (2/d0) c0 - T_1 and the last (2/d1) c1 - T_1. Every division is first
 * offered to the overflow guard. Allocates nothing but the parametrisation's
 * scratch.
 * @param[in]  points     the three points; not null.
 * @param[in]  k          0 first, 1 middle, 2 last point.
 * @param[in]  params     the three parameters, increasing; or null.
 * @param[in]  normalise  1: make the result unit length; any other value: leave it.
 * @param[out] tangent    the derivative; not null; not written on errors 7 and 11.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "M_TANBES": k outside 0..2 (nothing written);
 *   - 11 "M_TANBES": a division refused (coincident parameters);
 *   - 15 "S_GETR1D": out of memory in the parametrisation;
 *   - 17 "G_VECNIP": normalise = 1 and the result has no usable length.
 */
KW_API short M_tanbes(Point *points, long k, double *params, short normalise, Point *tangent);

/* ==== Knot placement ==== */
/* Every rule writes a clamped knot vector (p+1 copies of the first and of
 * the last parameter), its inner knots, and sets the highest index
 * m = N + p + 1 for N+1 control points. The knot array must have room for
 * m+1 knots: no capacity is tested. The parameters are non-decreasing. */

/**
 * @brief Knots for plain interpolation: averages of p consecutive parameters.
 *
 * N = n; inner knot U_{j+p} = (u_j + ... + u_{j+p-1}) / p for j = 1..n-p.
 * @param[in]     u      parameters u_0..u_n; not null.
 * @param[in]     n      highest parameter index, n >= p.
 * @param[in]     p      degree, 1..DMAX (not tested).
 * @param[in,out] knots  receives m = n + p + 1 and the knots; not null.
 */
KW_API void N_fitkni(double *u, long n, short p, KnotVector *knots);

/**
 * @brief Knots for interpolation with a derivative at one end.
 *
 * N = n + 1. Degree 1: the inner parameters with the midpoint of the first
 * (end 1) or last (end 2) parameter interval. Degree p > 1, n >= p: the
 * plain averages and the mean of the first (or last) p parameters; n = p - 1
 * gives no inner knot.
 * @param[in]     u      parameters u_0..u_n; not null.
 * @param[in]     n      highest parameter index, n >= p - 1 (n >= 1 for p = 1).
 * @param[in]     p      degree, 1..DMAX.
 * @param[in]     end    1 start, 2 end: where the derivative is given.
 * @param[in,out] knots  receives m = n + p + 2 and the knots; not null.
 * @return 0 on success; 1 on failure with NERR set, nothing written:
 *   - 14 "N_FITKNT": p > n + 1, end other than 1 or 2, or p = 1 with n < 1;
 *   - 3 "N_FITKNT": degree outside 1..DMAX.
 */
KW_API short N_fitknt(double *u, long n, short p, short end, KnotVector *knots);

/**
 * @brief Knots for interpolation with first derivatives at both ends.
 *
 * N = n + 2. Degree p > 1: U_{p+1+j} = mean(u_j..u_{j+p-1}) for j = 0..n-p+1.
 * Degree 1: the inner parameters and the midpoints of the first and last
 * parameter intervals; two points give 0.75 u_0 + 0.25 u_1 and
 * 0.25 u_0 + 0.75 u_1; one point gives the inner knot u_0.
 * @param[in]     u      parameters u_0..u_n; not null.
 * @param[in]     n      highest parameter index, n + 2 >= p.
 * @param[in]     p      degree, 1..DMAX (not tested).
 * @param[in,out] knots  receives m = n + p + 3 and the knots; not null.
 */
KW_API void N_fitknd(double *u, long n, short p, KnotVector *knots);

/**
 * @brief Knots for interpolation with derivatives of orders 1..ks at the start and 1..ke at the
 *        end.
 *
 * N = n + ks + ke; for j = 1 - ks .. n + ke - p the next inner knot is the
 * mean of u_a..u_b, a = max(0, j), b = min(n, j + p - 1) (windows clipped at
 * the ends). ks = ke = 0 gives N_fitkni's knots, ks = ke = 1 N_fitknd's.
 * @param[in]     u      parameters u_0..u_n; not null.
 * @param[in]     n      highest parameter index.
 * @param[in]     p      degree, 1..DMAX (not tested).
 * @param[in]     ks     number of start derivatives, 0 <= ks < p (not tested).
 * @param[in]     ke     number of end derivatives, 0 <= ke < p (not tested).
 * @param[in,out] knots  receives m = n + ks + ke + p + 1 and the knots; not null.
 */
KW_API void N_fitknh(double *u, long n, short p, long ks, long ke, KnotVector *knots);

/**
 * @brief Knots for a least-squares fit with n+1 control points.
 *
 * The parameters are condensed into n+1 group means G_0..G_n (group sizes
 * differ by at most one, the last group ends at u_r); inner knot
 * U_{j+p} = (G_j + ... + G_{j+p-1}) / p for j = 1..n-p.
 * @param[in]     u      parameters u_0..u_r; not null.
 * @param[in]     r      highest parameter index, r >= n.
 * @param[in]     n      highest control-point index, n >= p.
 * @param[in]     p      degree, 1..DMAX.
 * @param[in,out] knots  receives m = n + p + 1 and the knots; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITKNA": r < n (nothing written);
 *   - 3 "N_FITKNA": degree outside 1..DMAX (nothing written);
 *   - 15 "S_GETR1D": out of memory for the means (the end knots are written).
 */
KW_API short N_fitkna(double *u, long r, long n, short p, KnotVector *knots);

/**
 * @brief Knots for a least-squares fit with ks start and ke end derivatives held.
 *
 * e + 1 = n + 1 - ks - ke group means G_0..G_e; for j = 1 - ks .. n - ks - p
 * the next inner knot is the mean of G_a..G_b, a = max(0, j),
 * b = min(e, j + p - 1). ks = ke = 0 gives N_fitkna's knots.
 * @param[in]     u      parameters u_0..u_r; not null.
 * @param[in]     r      highest parameter index, r >= n.
 * @param[in]     n      highest control-point index, n > ks + ke.
 * @param[in]     p      degree, 1..DMAX.
 * @param[in]     ks     number of start derivatives, 0 <= ks < p (not tested).
 * @param[in]     ke     number of end derivatives, 0 <= ke < p (not tested).
 * @param[in,out] knots  receives m = n + p + 1 and the knots; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITKAH": n > r, or n <= ks + ke (nothing written);
 *   - 3 "N_FITKAH": degree outside 1..DMAX (nothing written);
 *   - 15 "S_GETR1D": out of memory for the means (the end knots are written).
 */
KW_API short N_fitkah(double *u, long r, long n, short p, long ks, long ke, KnotVector *knots);

/* ==== Global interpolation ==== */
/* The interpolators solve the banded collocation system A P = Q without
 * pivoting: rows 0 and n are unit rows (the end control points are the end
 * data), row k the p+1 basis values at u_k. The result is prepared by the
 * output protocol on the caller's stack (an empty record is allocated; a
 * pre-allocated one must be large enough); on failure after preparation its
 * sizes and knots are set and its control points undefined. Scratch lives
 * on a stack of the routine's own, released on every exit. */

/**
 * @brief Interpolate points by a curve of degree p (global interpolation).
 *
 * Parameters by N_fitcpa with the caller's method, knots by N_fitkni, band
 * width 2p - 1. Degree 1 returns the data as control points.
 * @param[in]  Q       data points, n + 1 of them (2-D points keep their z marker); not null.
 * @param[in]  n       highest data index, n >= p.
 * @param[in]  p       degree, 1..DMAX.
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the non-rational interpolant (n, p, n+p+1); an empty
 *                     record (U_inicur) or one large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGCI": n < p, or a collocation row outside the band (p
 *     consecutive equal inner parameters);
 *   - 3 "N_FITGCI": degree outside 1..DMAX;
 *   - 9 "N_FITGCI": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "M_LUDCMP": singular collocation matrix (repeated end parameters);
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgci(Point *Q, long n, short p, short method, Curve *C, AllocationStack *stack);

/**
 * @brief Interpolate points or control points at given parameters on a given knot vector.
 *
 * The knots are copied into the result. Band width 2p - 1 when n < 2p,
 * 2p + 1 otherwise. ControlPoint data are solved in all four homogeneous
 * components, so rational data interpolate the weights too; degree 1
 * returns the data (ControlPoints unchanged, Points made non-rational).
 * @param[in]  Q      data, n + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  n      highest data index, n >= p.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  u      parameters u_0..u_n inside the knot range; not null.
 * @param[in]  knots  knot vector of highest index n + p + 1, clamped; not null.
 * @param[in]  p      degree, 1..DMAX.
 * @param[out] C      the interpolant (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCIU": knots->m other than n + p + 1, n < p, or a row outside the band;
 *   - 3 "N_FITCIU": degree outside 1..DMAX;
 *   - 9 "N_FITCIU": pre-allocated C too small;
 *   - 13 "N_FITCIU": p = 1 and type other than 1 or 2;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": singular collocation matrix;
 *   - 13 "M_FORBAC": p >= 2 and type other than 1 or 2 (after factoring);
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitciu(void *Q, long n, short type, double *u, KnotVector *knots, short p,
                      Curve *C, AllocationStack *stack);

/**
 * @brief Interpolate scalar values by a curve function of degree p.
 *
 * Parameters by N_fitfpa, knots by N_fitkni, band width 2p - 1; degree 1
 * copies the values.
 * @param[in]  v       the n + 1 values; not null.
 * @param[in]  n       highest index, n >= p.
 * @param[in]  p       degree, 1..DMAX.
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] f       the interpolant (n, p, n+p+1); empty (U_inicfn) or large enough; not null.
 * @param[in,out] stack  the caller's stack; f's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGFI": n < p, or a row outside the band;
 *   - 3 "N_FITGFI": degree outside 1..DMAX;
 *   - 9 "N_FITGFI": pre-allocated f too small;
 *   - 13 "N_FITFPA": bad method;
 *   - 11 "M_LUDCMP" or "M_RAFOBA": singular matrix or refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgfi(double *v, long n, short p, short method, CurveFunction *f,
                      AllocationStack *stack);

/**
 * @brief Interpolate scalar values at given parameters by a curve function of degree p.
 *
 * As N_fitgfi with the caller's parameters; knots by N_fitkni from them.
 * @param[in]  v      the n + 1 values; not null.
 * @param[in]  n      highest index, n >= p.
 * @param[in]  p      degree, 1..DMAX.
 * @param[in]  u      parameters u_0..u_n, non-decreasing; not null.
 * @param[out] f      the interpolant (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; f's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGFU": n < p, or a row outside the band;
 *   - 3 "N_FITGFU": degree outside 1..DMAX;
 *   - 9 "N_FITGFU": pre-allocated f too small;
 *   - 11 "M_LUDCMP" or "M_RAFOBA": singular matrix or refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgfu(double *v, long n, short p, double *u, CurveFunction *f,
                      AllocationStack *stack);

/* ==== Interpolation with end derivatives ==== */
/* A first derivative D at the start is the row P_1 - P_0 = a D, at the end
 * P_N - P_{N-1} = b D, with a = (U_{p+1} - U_1)/p and b = (U_{N+p} - U_N)/p;
 * higher orders are rows of basis-function derivatives. Derivatives are
 * with respect to the curve parameter. Results and scratch as for the
 * global interpolators. Every routine here needs p >= 2 and n >= 1. */

/**
 * @brief Interpolate with first derivatives at both ends, at given parameters and knots.
 *
 * N = n + 2 control points less one; rows: P_0 = Q_0, start derivative,
 * collocation at u_1..u_{n-1}, end derivative, P_N = Q_n. Band width 2p - 1
 * when N < 2p, else 2p + 1. ControlPoint derivatives are scaled in all four
 * components (markers kept).
 * @param[in]  Q      data, n + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  n      highest data index, n >= 1.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  u      parameters u_0..u_n; not null.
 * @param[in]  knots  knot vector of highest index n + p + 3; not null.
 * @param[in]  p      degree, 2..DMAX.
 * @param[in]  D0     start derivative, one item of the data's kind; not null.
 * @param[in]  Dn     end derivative, one item of the data's kind; not null.
 * @param[out] C      the interpolant (n+2, p, n+p+3); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCDU": p < 2, n + 2 < p, knots->m other than n + p + 3, n < 1,
 *     or a collocation row outside the band;
 *   - 3 "N_FITCDU": degree above DMAX;
 *   - 9 "N_FITCDU": pre-allocated C too small;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": singular matrix;
 *   - 13 "N_FITCDU": type other than 1 or 2 (found after factoring);
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcdu(void *Q, long n, short type, double *u, KnotVector *knots, short p,
                      void *D0, void *Dn, Curve *C, AllocationStack *stack);

/**
 * @brief Interpolate points with first derivatives at both ends, with own parameters and knots.
 *
 * Parameters by N_fitcpa, knots by N_fitknd, band width 2p - 1, rows as
 * N_fitcdu. Two points and p = 3 give the cubic Bezier curve with
 * P_1 = Q_0 + D0/3 and P_2 = Q_1 - Dn/3.
 * @param[in]  Q       data points, n + 1; not null.
 * @param[in]  n       highest data index, n >= 1.
 * @param[in]  D0      start derivative.
 * @param[in]  Dn      end derivative.
 * @param[in]  p       degree, 2..DMAX.
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the non-rational interpolant (n+2, p, n+p+3); empty or large enough; not
 *                     null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGCD": p < 2, n + 2 < p, n < 1, or a row outside the band;
 *   - 3 "N_FITGCD": degree above DMAX;
 *   - 9 "N_FITGCD": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular matrix or refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgcd(Point *Q, long n, Point D0, Point Dn, short p, short method, Curve *C,
                      AllocationStack *stack);

/**
 * @brief Interpolate with a first derivative at the start or at the end, at given parameters and
 *        knots.
 *
 * N = n + 1; rows: P_0 = Q_0, the derivative row next to the chosen end,
 * collocation at u_1..u_{n-1}, P_N = Q_n; band width 2p - 1. Every
 * collocation row is placed by its span and tested against the band.
 * @param[in]  Q      data, n + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  n      highest data index, n >= 1.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  u      parameters u_0..u_n; not null.
 * @param[in]  knots  knot vector of highest index n + p + 2 (N_fitknt's); not null.
 * @param[in]  p      degree, 2..DMAX.
 * @param[in]  D      the derivative, one item of the data's kind; not null.
 * @param[in]  end    1 start, 2 end.
 * @param[out] C      the interpolant (n+1, p, n+p+2); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCTU", in this order: p < 2 or n + 1 < p; knots->m other than
 *     n + p + 2; type other than 1 or 2; end other than 1 or 2; n < 1; and a
 *     collocation row outside the band;
 *   - 3 "N_FITCTU": degree above DMAX;
 *   - 9 "N_FITCTU": pre-allocated C too small;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular matrix or refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitctu(void *Q, long n, short type, double *u, KnotVector *knots, short p,
                      void *D, short end, Curve *C, AllocationStack *stack);

/**
 * @brief Interpolate points with derivatives of orders 1..ks at the start and 1..ke at the end.
 *
 * N = n + ks + ke; parameters by N_fitcpa, knots by N_fitknh; rows: P_0 = Q_0,
 * the start derivatives of orders 1..ks (k-th derivatives of the first k+1
 * basis functions at u_0), collocation at u_1..u_{n-1}, the end derivatives
 * of orders ke..1, P_N = Q_n; band width 2p - 1.
 * @param[in]  Q       data points, n + 1; not null.
 * @param[in]  n       highest data index, n >= 1.
 * @param[in]  p       degree, 2..DMAX.
 * @param[in]  Ds      start derivatives, entries 1..ks read; may be null when ks = 0.
 * @param[in]  ks      number of start derivatives, 0 <= ks < p.
 * @param[in]  De      end derivatives, entries 1..ke read; may be null when ke = 0.
 * @param[in]  ke      number of end derivatives, 0 <= ke < p.
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the non-rational interpolant (n+ks+ke, p, n+ks+ke+p+1); not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGCH", in this order: p < 2 or N < p; ks >= p or ke >= p;
 *     ks < 0 or ke < 0; n < 1; and a row outside the band;
 *   - 3 "N_FITGCH": degree above DMAX;
 *   - 9 "N_FITGCH": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular matrix or refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgch(Point *Q, long n, short p, Point *Ds, long ks, Point *De, long ke,
                      short method, Curve *C, AllocationStack *stack);

/**
 * @brief Interpolate a closed sequence of points with derivatives 1..k equal at both ends.
 *
 * With D null the seam derivatives are estimated from an interpolant of
 * degree p through the points around the seam (Q_o..Q_n, Q_1..Q_l with
 * o = max(n - p - 1, n/2), l = min(n/2, p + 1)), then N_fitgch is called with
 * the same derivatives at both ends. Has no checks of its own.
 * @param[in]  Q       data points, n + 1, Q_n repeating Q_0 (not tested); not null.
 * @param[in]  n       highest data index.
 * @param[in]  p       degree, 2..DMAX.
 * @param[in]  D       seam derivatives, entries 1..k read; or null to estimate them.
 * @param[in]  k       number of derivative orders, 0 <= k < p (k <= 5 when estimated).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the interpolant, as N_fitgch gives it; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set by a callee:
 *   - 14 "N_FITCIU": too few points for the seam window;
 *   - 20 "N_CURDER": k above 5 in the estimate;
 *   - the errors of N_fitgch under "N_FITGCH" and of its callees;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgcc(Point *Q, long n, short p, Point *D, long k, short method, Curve *C,
                      AllocationStack *stack);

/* ==== Pre-factored collocation ==== */
/* A collocation matrix for many data sequences at the same parameters on
 * the same knots: built and factored once (N_fitrma, LU without pivoting
 * in banded storage), then solved per sequence. The solvers write N+1
 * control points into the caller's array (Points give non-rational ones,
 * ControlPoints are solved in all four components); their right-hand side
 * lives on a stack of their own. Each solver first compares the matrix's
 * size (and the knots') with the data, so that a matrix factored for other
 * data is refused rather than read or written past its end. */

/**
 * @brief Build and factor the banded collocation matrix, with no, start, end or both
 *        end-derivative rows.
 *
 * N = n, n + 1 (EndSelector 1, 2) or n + 2 (3); band width 2p - 1 when N < 2p,
 * else 2p + 1. Rows: unit row 0, the derivative row P_1 - P_0 (start), the
 * collocation rows at u_1..u_{n-1}, the derivative row P_N - P_{N-1} (end),
 * unit row N. The derivative scales belong to the right-hand sides
 * (N_fitctm, N_fitcdm).
 * @param[in]  knots  the knot vector of the fit (N + p + 1 highest index); not null.
 * @param[in]  p      degree, 1..DMAX.
 * @param[in]  u      parameters u_0..u_n inside the knot range; not null.
 * @param[in]  n      highest data index.
 * @param[in]  ends   EndSelector: 0 none, 1 start, 2 end, 3 both.
 * @param[out] A      an empty RealMatrix record; receives the factors (N, N,
 *                    banded) on `stack`, kept there also when a later step fails; not null.
 * @param[in,out] stack  the stack the matrix rows are allocated on.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITRMA": ends outside 0..3, or a derivative row with a band of
 *     width 1 (p = 1, n = 0); nothing allocated;
 *   - 3 "N_FITRMA": degree outside 1..DMAX; nothing allocated;
 *   - 16 "N_FITRMA": a collocation row outside the band;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": a pivot below LUDT;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitrma(KnotVector *knots, short p, double *u, long n, short ends, RealMatrix *A,
                      AllocationStack *stack);

/**
 * @brief Solve one data sequence with a factored collocation matrix without derivative rows.
 *
 * With linear = 1 the data are copied (ControlPoints unchanged, Points made
 * non-rational) and the matrix is not read.
 * @param[in]  Q       data, n + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  n       highest data index.
 * @param[in]  type    DataKind, 1 or 2.
 * @param[in]  linear  1 when the degree is 1; any other value solves.
 * @param[in]  A       the factors of N_fitrma (EndSelector 0) for these
 *                     parameters, highest index n; may be null when linear = 1.
 * @param[out] out     n + 1 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_FITCIM": linear = 1 and type other than 1 or 2;
 *   - 14 "N_FITCIM": the matrix's highest index is not n (out untouched);
 *   - 13 "M_FORBAC": type other than 1 or 2; 11 "M_FORBAC": a refused reciprocal.
 *
 * No heap block is taken: the solve runs in out itself.
 */
KW_API short N_fitcim(void *Q, long n, short type, short linear, RealMatrix *A,
                      ControlPoint *out);

/**
 * @brief Solve one data sequence with a factored matrix holding one end-derivative row.
 *
 * N = n + 1. The derivative is scaled by a = (U_{p+1} - U_1)/p at the start,
 * b = (U_{N+p} - U_N)/p at the end (ControlPoints in all four components).
 * @param[in]  Q      data, n + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  n      highest data index.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  p      degree of the fit, 1..DMAX.
 * @param[in]  knots  the fit's knots, highest index n + p + 2; not null.
 * @param[in]  D      the derivative, one item of the data's kind; not null.
 * @param[in]  end    1 start, 2 end (as the matrix was built).
 * @param[in]  A      the factors of N_fitrma (EndSelector = end), highest index n + 1; not null.
 * @param[out] out    n + 2 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCTM": matrix highest index other than n + 1 or knots->m other
 *     than n + p + 2 (before any allocation);
 *   - 13 "N_FITCTM": type other than 1 or 2, or end other than 1 or 2;
 *   - 11 "M_FORBAC": a refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitctm(void *Q, long n, short type, short p, KnotVector *knots, void *D,
                      short end, RealMatrix *A, ControlPoint *out);

/**
 * @brief Solve one data sequence with a factored matrix holding both end-derivative rows.
 *
 * N = n + 2; derivatives scaled as in N_fitctm.
 * @param[in]  Q      data, n + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  n      highest data index.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  p      degree of the fit, 1..DMAX.
 * @param[in]  knots  the fit's knots, highest index n + p + 3; not null.
 * @param[in]  D0     start derivative, one item of the data's kind; not null.
 * @param[in]  Dn     end derivative, one item of the data's kind; not null.
 * @param[in]  A      the factors of N_fitrma (EndSelector 3), highest index n + 2; not null.
 * @param[out] out    n + 3 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCDM": matrix highest index other than n + 2 or knots->m other
 *     than n + p + 3 (before any allocation);
 *   - 13 "N_FITCDM": type other than 1 or 2;
 *   - 11 "M_FORBAC": a refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcdm(void *Q, long n, short type, short p, KnotVector *knots, void *D0,
                      void *Dn, RealMatrix *A, ControlPoint *out);

/**
 * @brief Solve one row or one column of a grid with a factored collocation matrix.
 *
 * Direction 1 takes column `index`, the n + 1 items grid[0..n][index];
 * direction 2 takes row `index`, the m + 1 items grid[index][0..m].
 * @param[in]  grid   n + 1 row pointers to m + 1 Points (type 1) or
 *                    ControlPoints (type 2) each; not null.
 * @param[in]  n      highest row index.
 * @param[in]  m      highest column index.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  index  the column (direction 1, 0..m) or row (direction 2, 0..n).
 * @param[in]  dir    DirectionFlag: 1 a column, 2 a row.
 * @param[in]  A      factors whose highest index is n (direction 1) or m (direction 2); not null.
 * @param[out] out    n + 1 or m + 1 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_FITCFS": type other than 1 or 2, or dir other than 1 or 2;
 *   - 7 "N_FITCFS": index outside the grid;
 *   - 14 "N_FITCFS": matrix size other than the sequence's;
 *   - 11 "M_FORBAC": a refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcfs(void *grid, long n, long m, short type, long index, short dir,
                      RealMatrix *A, ControlPoint *out);

/* ==== Cubic spline and Hermite segment ==== */

/**
 * @brief Interpolate points by a cubic spline whose inner knots are the data parameters, with end
 *        derivatives.
 *
 * Knots 0,0,0,0, u_1..u_{n-1}, 1,1,1,1; P_1 = Q_0 + (u_1/3) D0,
 * P_{N-1} = Q_n - ((1 - u_{n-1})/3) Dn; the inner control points solve a
 * tridiagonal system by elimination without pivoting, each pivot's
 * reciprocal offered to the overflow guard first.
 * @param[in]  Q       data points, n + 1; not null.
 * @param[in]  n       highest data index, n >= 1.
 * @param[in]  D0      start derivative (parameter on [0, 1]).
 * @param[in]  Dn      end derivative.
 * @param[in]  method  ParameterMethod, 1..3; the parameters must increase strictly.
 * @param[out] C       the non-rational cubic (n+2, 3, n+6); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCSP": n < 1;
 *   - 9 "N_FITCSP": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "N_FITCSP": two equal parameters (coincident points), or a pivot
 *     whose reciprocal the guard refuses;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcsp(Point *Q, long n, Point D0, Point Dn, short method, Curve *C,
                      AllocationStack *stack);

/**
 * @brief The cubic Bezier segment on [0, 1] with given end points and end tangents.
 *
 * P_0 = A, P_1 = A + TA/3, P_2 = B - TB/3, P_3 = B (1/3 as the nearest double),
 * non-rational; knots 0,0,0,0,1,1,1,1.
 * @param[in]  A      start point.
 * @param[in]  B      end point.
 * @param[in]  TA     start tangent (derivative on [0, 1]).
 * @param[in]  TB     end tangent.
 * @param[out] C      the segment (3, 3, 7); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "N_FITHER": pre-allocated C too small;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fither(Point A, Point B, Point TA, Point TB, Curve *C, AllocationStack *stack);

/* ==== Interpolation with a derivative at every point ==== */
/* r+1 points with a first derivative at each, interpolated by a quadratic
 * or cubic with N + 1 = 2r + 2 control points: rows P_0 = Q_0,
 * P_1 - P_0 = a D_0, the value and derivative rows at each inner u_k,
 * P_N - P_{N-1} = b D_r, P_N = Q_r; band width 2p - 1. */

/**
 * @brief Knots for interpolation with a derivative at every point.
 *
 * N = 2r + 1, clamped. Degree 2: (u_0 + u_1)/2, then u_k and (u_k + u_{k+1})/2
 * for k = 1..r-1. Degree 3 (r > 1): (u_0 + u_1)/2, the points at one and two
 * thirds between inner neighbours, (u_{r-1} + u_r)/2; none for r = 1. Another
 * degree, or r = 0, writes only the end knots and the highest index; r < 0
 * writes nothing. No capacity is tested.
 * @param[in]     u      parameters u_0..u_r, strictly increasing; not null.
 * @param[in]     r      highest parameter index.
 * @param[in]     p      degree, 2 or 3.
 * @param[in,out] knots  receives m = 2r + p + 2 and the knots (room for m + 1); not null.
 */
KW_API void N_fitkad(double *u, long r, short p, KnotVector *knots);

/**
 * @brief Interpolate points and a first derivative at each, with own parameters and knots.
 *
 * Parameters by N_fitcpa, knots by N_fitkad. With scale = 1 each derivative
 * is rescaled in place to the length of the data polygon (its direction
 * kept), after the factorisation; a failure part way leaves the earlier
 * ones rescaled.
 * @param[in]     Q       data points, r + 1; not null.
 * @param[in,out] D       derivatives, r + 1 (rescaled in place when scale = 1); not null.
 * @param[in]     r       highest data index, r >= 1.
 * @param[in]     p       degree, 2 or 3.
 * @param[in]     scale   1: rescale the derivatives; any other value: use them as given.
 * @param[in]     method  ParameterMethod, 1..3.
 * @param[out]    C       the non-rational interpolant (2r+1, p, 2r+p+2); not null.
 * @param[in,out] stack   the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_FITCFD": degree other than 2 or 3 (nothing prepared);
 *   - 14 "N_FITCFD": r < 1, or an inner parameter outside the span 2k + 2
 *     (equal parameters of coincident points);
 *   - 9 "N_FITCFD": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular matrix or refused reciprocal;
 *   - 17 "G_VECNIP": scale = 1 and a zero derivative;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcfd(Point *Q, Point *D, long r, short p, short scale, short method, Curve *C,
                      AllocationStack *stack);

/**
 * @brief Interpolate points or control points and a first derivative at each, at given parameters
 *        and knots.
 *
 * The knots are copied into the result; each inner u_k must lie in the span
 * 2k + 2 (as on N_fitkad's knots). ControlPoint data and derivatives are
 * solved in all four homogeneous components.
 * @param[in]  Q      data, r + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  D      derivatives, r + 1 items of the data's kind; not null.
 * @param[in]  r      highest data index, r >= 1.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  u      parameters u_0..u_r, strictly increasing; not null.
 * @param[in]  knots  knot vector of highest index 2r + p + 2; not null.
 * @param[in]  p      degree, 2 or 3.
 * @param[out] C      the interpolant (2r+1, p, 2r+p+2); not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_FITCFU": degree other than 2 or 3;
 *   - 14 "N_FITCFU": knots->m other than 2r + p + 2, r < 1, or an inner
 *     parameter outside the span 2k + 2;
 *   - 9 "N_FITCFU": pre-allocated C too small;
 *   - 6 "N_KNTFSP": a parameter outside the knot range;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular matrix or refused reciprocal;
 *   - 13 "N_FITCFU": type other than 1 or 2 (after factoring);
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcfu(void *Q, void *D, long r, short type, double *u, KnotVector *knots,
                      short p, Curve *C, AllocationStack *stack);
/* ==== Plane and sphere patches of point clouds ========================= */
/* Not re-entrant: each routine keeps its status, search arrays and turn in
 * module variables that its area function reads while the call runs. On
 * every exit the state is reset (count -1, arrays null), so an area
 * function called outside a run returns -1.0 and reads nothing. */

/**
 * @brief Plane or sphere patch fitted to a point cloud, turned about the x axis.
 *
 * The plane is taken when its deviation (mean for selector 3, largest for
 * 2) is below tol, or when the sphere fit finds no sphere or one whose
 * mean distance is above the plane's; the plane result is N_fitpln's
 * rectangle. A sphere result is the whole sphere (patch 0) or the
 * spherical rectangle (polar by azimuth range) that encloses the points'
 * radial projections, its seam in the largest empty azimuth gap, after the
 * cloud's mean direction was moved onto the x axis and the cloud turned
 * about it to the smallest rectangle (samples every 10 degrees over the
 * full turn, the smallest one bracketed by its larger neighbours across 0
 * degrees where it lies at an end of the samples, then refined by the
 * minimiser to accuracy times the smallest sampled area).
 * @param[in]  points          the points 0..n; not null.
 * @param[in]  n               highest point index, n >= 2.
 * @param[in]  tol             tolerance of the shape test (also the sphere fit's).
 * @param[in]  selector        DeviationSelector: 3 mean, 2 largest distance.
 * @param[in]  patch           0 the whole sphere, other values the covering patch.
 * @param[in]  accuracy        relative tolerance of the rectangle and turn searches.
 * @param[in]  meridianType    CircleType of the meridian: 2, 4 or 5.
 * @param[in]  revolutionType  CircleType of the revolution: 2 or 5.
 * @param[out] surface         the plane or sphere patch; empty or large enough.
 * @param[out] shape           SurfaceShapeType 3 plane or 4 sphere; only on success.
 * @param[out] mean            mean distance from the shape (the plane branch
 *                             writes it as N_fitpln does; the sphere
 *                             branches only on success); not null.
 * @param[out] max             largest distance, written alike; not null.
 * @param[in,out] stack        the caller's stack; the surface's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSPG": n < 2; equal polar angles of all radial projections;
 *   - 13 "N_FITSPG": selector other than 2 or 3 (after the plane fit);
 *   - 17: a point at the sphere's centre; 14 "N_CMSREV": all projections
 *     on one azimuth;
 *   - the errors of the plane and sphere fits, the transforms, the area,
 *     the arc and the revolution; 15: out of memory.
 */
KW_API short N_fitspg(Point *points, long n, double tol, short selector, short patch,
                      double accuracy, short meridianType, short revolutionType,
                      Surface *surface, short *shape, double *mean, double *max,
                      AllocationStack *stack);

/**
 * @brief Plane or sphere patch fitted to a point cloud, turned about its mean direction.
 *
 * As N_fitspg, except that the cloud is turned about its own mean
 * direction (through the sphere's centre) instead of being moved onto the
 * x axis first; its scratch lives on a module stack released on every exit.
 * @param[in]  points          the points 0..n; not null.
 * @param[in]  n               highest point index, n >= 2.
 * @param[in]  tol             tolerance of the shape test (also the sphere fit's).
 * @param[in]  selector        DeviationSelector: 3 mean, 2 largest distance.
 * @param[in]  patch           0 the whole sphere, other values the covering patch.
 * @param[in]  accuracy        relative tolerance of the rectangle and turn searches.
 * @param[in]  meridianType    CircleType of the meridian: 2, 4 or 5.
 * @param[in]  revolutionType  CircleType of the revolution: 2 or 5.
 * @param[out] surface         the plane or sphere patch; empty or large enough.
 * @param[out] shape           3 plane or 4 sphere; only on success; not null.
 * @param[out] mean            mean distance from the shape; not null.
 * @param[out] max             largest distance; not null.
 * @param[in,out] stack        the caller's stack; the surface's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set: as N_fitspg, under
 *   "N_FITSPL".
 */
KW_API short N_fitspl(Point *points, long n, double tol, short selector, short patch,
                      double accuracy, short meridianType, short revolutionType,
                      Surface *surface, short *shape, double *mean, double *max,
                      AllocationStack *stack);

/**
 * @brief Area of N_fitspg's spherical rectangle of the cloud turned by angle about x.
 * @param[in] angle  the turn in degrees.
 * @return the area (steradians times DEG) on the unit sphere; -1.0 on a
 *   failure (status left in the routine's module state) and outside a run
 *   of N_fitspg.
 */
KW_API double L_mmxspg(double angle);

/**
 * @brief Area of N_fitspl's spherical rectangle of the cloud turned by angle about its mean direction.
 * @param[in] angle  the turn in degrees.
 * @return the area; -1.0 on a failure and outside a run of N_fitspl.
 */
KW_API double L_mmxspl(double angle);

/* ==== Least squares ==== */
/* Least-squares curves whose first and last control points are the first
 * and last data; with end derivatives the next ks (and the last ke)
 * control points hold the derivatives at the first (last) knot. The other
 * control points minimise the squared distances between the curve at the
 * inner parameters u_1..u_{r-1} and the inner data, through the banded
 * normal equations (half band p) factored without pivoting. Results on the
 * caller's stack; scratch on the routine's own, released on every exit.
 * Point data are fitted as 3-D points (use ControlPoints for 2-D data:
 * their markers are kept). */

/**
 * @brief Least-squares curve of degree p with n+1 control points through given parameters and
 *        knots.
 *
 * The knots are copied into the result; the data kind is examined only
 * after the normal equations are factored.
 * @param[in]  Q      data, r + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  r      highest data index, r >= n.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  u      parameters; u_1..u_{r-1} are read and must not decrease; not null.
 * @param[in]  knots  knot vector of highest index n + p + 1; not null.
 * @param[in]  n      highest control-point index, n >= 2.
 * @param[in]  p      degree, 1..min(n, DMAX).
 * @param[out] C      the curve (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCAU": knots->m other than n + p + 1 (tested first); n < 2,
 *     p > n or r < n; decreasing inner parameters; no inner parameter
 *     reaching U[n-1], or the first one at or beyond U[p+2];
 *   - 3 "N_FITCAU": degree outside 1..DMAX;
 *   - 9 "N_FITCAU": pre-allocated C too small;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular normal equations (an inner
 *     control point's function vanishing at every parameter) or a refused reciprocal;
 *   - 13 "N_FITCAU": type other than 1 or 2 (after factoring);
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcau(void *Q, long r, short type, double *u, KnotVector *knots, long n, short p,
                      Curve *C, AllocationStack *stack);

/**
 * @brief Least-squares curve of degree p with n+1 control points through points, with own
 *        parameters and knots.
 *
 * Parameters by N_fitcpa, knots by N_fitkna; then as N_fitcau.
 * @param[in]  Q       data points, r + 1; not null.
 * @param[in]  r       highest data index, r >= n.
 * @param[in]  n       highest control-point index, n >= 2.
 * @param[in]  p       degree, 1..min(n, DMAX).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the non-rational curve (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGCA": n < 2, p > n or r < n; the parameter coverage errors of N_fitcau;
 *   - 3 "N_FITGCA": degree outside 1..DMAX;
 *   - 9 "N_FITGCA": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular normal equations or a refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgca(Point *Q, long r, long n, short p, short method, Curve *C,
                      AllocationStack *stack);

/**
 * @brief Least-squares curve holding derivatives of orders 1..ks at the start and 1..ke at the
 *        end, at given parameters and knots.
 *
 * P_0 = Q_0, P_n = Q_r; P_1..P_ks from Ds and P_{n-1}..P_{n-ke} from De by the
 * basis derivatives at the first knot U[p] and the last knot U[m-p] (so
 * that the derivatives are met at the curve's ends also when u_0 or u_r lie
 * inside the knot range); the others by least squares.
 * @param[in]  Q      data, r + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  r      highest data index, r >= n.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  Ds     start derivatives of the data's kind, entries 1..ks read; may be null when ks
 *                    = 0.
 * @param[in]  ks     number of start derivatives, 0 <= ks < p.
 * @param[in]  De     end derivatives of the data's kind, entries 1..ke read; may be null when ke =
 *                    0.
 * @param[in]  ke     number of end derivatives, 0 <= ke < p, ks + ke < n.
 * @param[in]  u      parameters; u_1..u_{r-1} are read and must not decrease; not null.
 * @param[in]  knots  knot vector of highest index n + p + 1; not null.
 * @param[in]  n      highest control-point index.
 * @param[in]  p      degree, 1..min(n, DMAX).
 * @param[out] C      the curve (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGHU": knots->m other than n + p + 1 (first); p > n; ks or ke
 *     not in 0..p-1; r < n or ks + ke >= n; decreasing inner parameters; no
 *     inner parameter reaching U[n-ke-1];
 *   - 3 "N_FITGHU": degree outside 1..DMAX;
 *   - 9 "N_FITGHU": pre-allocated C too small;
 *   - 13 "N_FITGHU": type other than 1 or 2;
 *   - 11 "N_FITGHU": a derivative row's pivot whose reciprocal is refused;
 *   - 6 (the basis routine's name): a parameter outside the knot range;
 *   - 11 "M_LUDCMP" or "M_FORBAC": singular normal equations or a refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitghu(void *Q, long r, short type, void *Ds, long ks, void *De, long ke,
                      double *u, KnotVector *knots, long n, short p, Curve *C,
                      AllocationStack *stack);

/**
 * @brief Least-squares curve through points holding end derivatives, with own parameters and knots.
 *
 * Parameters by N_fitcpa, knots by N_fitkah; then as N_fitghu.
 * @param[in]  Q       data points, r + 1; not null.
 * @param[in]  r       highest data index, r >= n.
 * @param[in]  Ds      start derivatives, entries 1..ks read; may be null when ks = 0.
 * @param[in]  ks      number of start derivatives, 0 <= ks < p.
 * @param[in]  De      end derivatives, entries 1..ke read; may be null when ke = 0.
 * @param[in]  ke      number of end derivatives, 0 <= ke < p, ks + ke < n.
 * @param[in]  n       highest control-point index.
 * @param[in]  p       degree, 1..min(n, DMAX).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the non-rational curve (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGAH": p > n; ks or ke not in 0..p-1; r < n or ks + ke >= n;
 *     no inner parameter reaching U[n-ke-1];
 *   - 3 "N_FITGAH": degree outside 1..DMAX;
 *   - 9 "N_FITGAH": pre-allocated C too small;
 *   - 13 "N_FITCPA": bad method;
 *   - 11 "N_FITGAH": a refused pivot reciprocal (derivative rows or solve);
 *   - 11 "M_LUDCMP": singular normal equations;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgah(Point *Q, long r, Point *Ds, long ks, Point *De, long ke, long n, short p,
                      short method, Curve *C, AllocationStack *stack);

/**
 * @brief Least-squares curve through a closed sequence of points with derivatives 1..k equal at
 *        both ends.
 *
 * The seam derivatives are D's, or (D null) those at the seam of an
 * auxiliary least-squares fit of the sequence re-ordered to start near its
 * middle, on the whole sequence's parameters; the final fit is N_fitgah
 * with the same derivatives at both ends. Without D the final fit's sizes
 * are tested first, under its name, before the auxiliary sizes are formed.
 * @param[in]  Q       data points, r + 1, Q_r repeating Q_0 (not tested); not null.
 * @param[in]  r       highest data index, r >= n.
 * @param[in]  D       seam derivatives, entries 1..k read; or null to estimate them.
 * @param[in]  k       number of derivative orders, 0 <= k < p, 2k < n (k <= 5 when estimated).
 * @param[in]  n       highest control-point index, n >= 1.
 * @param[in]  p       degree, 1..min(n, DMAX).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the curve, as N_fitgah gives it; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (no name of its own):
 *   - 14 "N_FITGAH", 3 "N_FITGAH": the final fit's sizes and degree (also
 *     tested first without D, and then n >= 1, r >= 1, nothing allocated);
 *   - 14 "N_FITKNA" or "N_FITCAU": the auxiliary fit's sizes;
 *   - 20 "N_CURDER": k above 5 in the estimate;
 *   - the errors of N_fitgah and N_fitcau;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgac(Point *Q, long r, Point *D, long k, long n, short p, short method,
                      Curve *C, AllocationStack *stack);

/**
 * @brief Least-squares curve through a closed sequence at given parameters and knots, derivatives
 *        1..k equal at both ends.
 *
 * As N_fitgac with N_fitghu as the final fit. The auxiliary fit uses
 * chord-length parameters of the data on [0, 1]; its seam derivative of
 * order i is divided by (u_r - u_0)^i so that it holds on the caller's range.
 * @param[in]  Q      data, r + 1 Points (type 1) or ControlPoints (type 2), Q_r repeating Q_0; not
 *                    null.
 * @param[in]  r      highest data index, r >= n.
 * @param[in]  type   DataKind, 1 or 2.
 * @param[in]  D      seam derivatives of the data's kind, entries 1..k read; or null to estimate
 *                    them.
 * @param[in]  k      number of derivative orders, 0 <= k < p, 2k < n.
 * @param[in]  u      parameters of the final fit, u_0 < u_r; not null.
 * @param[in]  knots  knot vector of the final fit, highest index n + p + 1; not null.
 * @param[in]  n      highest control-point index, n >= 1.
 * @param[in]  p      degree, 1..min(n, DMAX).
 * @param[out] C      the curve, as N_fitghu gives it; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGHU", 3 "N_FITGHU": the final fit's sizes and degree (also
 *     tested first without D, and then n >= 1, r >= 1, nothing allocated);
 *   - 14 "N_FITGCU": u_r not above u_0 (without D);
 *   - 13 "N_FITGCU": type other than 1 or 2;
 *   - 14 "N_FITKNA" or "N_FITCAU": the auxiliary fit's sizes;
 *   - 20 "N_CURDER": k above 5 in the estimate (Points);
 *   - the errors of N_fitghu and N_fitcau;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgcu(void *Q, long r, short type, void *D, long k, double *u, KnotVector *knots,
                      long n, short p, Curve *C, AllocationStack *stack);

/* ==== Weighted and constrained least squares ==== */
/* Rows: for each data index i the point row of Q[i] (the p+1 basis values
 * at u[i]), followed, when i is the next derivative index I[k], by the
 * derivative row of D[k] (their first derivatives). A row of weight above
 * 0 is fitted with that weight; a row of weight 0 or below is held
 * exactly by Lagrange multipliers. The normal matrix A = N^T W N is full
 * ((n+1) x (n+1)); with held rows the explicit inverses of A and of
 * M A^-1 M^T are formed, so the cost is cubic in n. A held end datum is
 * copied into the end control point only where the curve starts (ends) at
 * its parameter (u_0 = U[0] = U[p], u_r = U[m] = U[m-p]); elsewhere the
 * multipliers alone hold it. */

/**
 * @brief Weighted least-squares curve with held points and derivatives, at given parameters and
 *        knots.
 *
 * @param[in]  Q      data, r + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  wq     data weights, r + 1 (above 0 fitted, else held); not null.
 * @param[in]  r      highest data index.
 * @param[in]  D      first derivatives of the data's kind, s + 1 (derivative
 *                    with respect to the curve parameter); may be null when s = -1.
 * @param[in]  wd     derivative weights, s + 1; may be null when s = -1.
 * @param[in]  I      data index of each derivative, strictly increasing in 0..r; may be null when
 *                    s = -1.
 * @param[in]  s      highest derivative index, -1 for none.
 * @param[in]  kind   DataKind, 1 or 2.
 * @param[in]  u      parameters u_0..u_r, non-decreasing, inside the knot range; not null.
 * @param[in]  knots  knot vector of highest index n + p + 1; not null.
 * @param[in]  n      highest control-point index, n >= 1.
 * @param[in]  p      degree, 1..min(n, DMAX).
 * @param[out] C      the curve (n, p, n+p+1), knots copied; empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCWU", in this order: more than n held rows; fewer than n + H
 *     fitted rows; n < 1; p > n; knots->m other than n + p + 1; then
 *     decreasing parameters or derivative indices not strictly increasing in
 *     0..r; no fitted row in the first span or none in the last;
 *   - 3 "N_FITCWU": degree outside 1..DMAX;
 *   - 9 "N_FITCWU": pre-allocated C too small;
 *   - 6 "N_KNTFSP": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": a pivot of A or of M A^-1 M^T below LUDT;
 *   - 11 "M_FORBAC" or "M_RAFOBA": a refused reciprocal;
 *   - 13 "N_FITCWU": kind other than 1 or 2 (after factoring);
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcwu(void *Q, double *wq, long r, void *D, double *wd, long *I, long s,
                      short kind, double *u, KnotVector *knots, long n, short p, Curve *C,
                      AllocationStack *stack);

/**
 * @brief Least-squares curve through points on a given knot vector, holding both end points and
 *        optional end tangents.
 *
 * Chord-length parameters mapped onto the knot range; every inner point
 * fitted with weight 1; then N_fitcwu with n = m - p - 1. Reports no error
 * of its own.
 * @param[in]     Q      data points, r + 1; not null.
 * @param[in]     r      highest data index.
 * @param[in,out] T0     start tangent, or null for none; rescaled in place when scale = 1.
 * @param[in,out] T1     end tangent, or null for none; rescaled in place when scale = 1.
 * @param[in]     scale  1: give each tangent its direction and the length of
 *                       the data polygon times the parameter range; any other value: use them as
 *                       given.
 * @param[in]     knots  the knot vector of the fit; not null.
 * @param[in]     p      degree.
 * @param[out]    C      the curve, as N_fitcwu gives it; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNIP": a zero tangent to be rescaled (T0 stays rescaled when T1 fails);
 *   - the errors of N_fitcwu under "N_FITCWU";
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitpte(Point *Q, long r, Point *T0, Point *T1, short scale, KnotVector *knots,
                      short p, Curve *C, AllocationStack *stack);

/**
 * @brief Weighted least-squares curve through points with held data, with own parameters and knots.
 *
 * Parameters by N_fitcpa, knots by N_fitkna into the result; then as
 * N_fitcwu for Points.
 * @param[in]  Q       data points, r + 1; not null.
 * @param[in]  wq      data weights, r + 1; not null.
 * @param[in]  r       highest data index, r >= n.
 * @param[in]  D       first derivatives, s + 1; may be null when s = -1.
 * @param[in]  wd      derivative weights, s + 1; may be null when s = -1.
 * @param[in]  I       data index of each derivative, strictly increasing in 0..r; may be null when
 *                     s = -1.
 * @param[in]  s       highest derivative index, -1 for none.
 * @param[in]  n       highest control-point index, n >= 1.
 * @param[in]  p       degree, 1..min(n, DMAX).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] C       the non-rational curve (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCWL": the size, order and coverage tests of N_fitcwu (no knot test);
 *   - 3 "N_FITCWL": degree outside 1..DMAX;
 *   - 14 "N_FITKNA": r < n;
 *   - 13 "N_FITCPA": bad method;
 *   - 9 "N_FITCWL": pre-allocated C too small;
 *   - 11 "M_LUDCMP", "M_FORBAC" or "M_RAFOBA": as N_fitcwu;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcwl(Point *Q, double *wq, long r, Point *D, double *wd, long *I, long s,
                      long n, short p, short method, Curve *C, AllocationStack *stack);

/**
 * @brief Weighted least-squares curve whose value and derivatives 1..p-1 agree at the first and
 *        last parameter.
 *
 * As N_fitcwu with p more held rows C^(k)(u_0) - C^(k)(u_r) = 0 (right and
 * left limits; for ControlPoints in all four components, weights too); the
 * multiplier system is inverted with partial pivoting. With u_0, u_r at the
 * ends of the knot range the result is closed with continuity p-1.
 * @param[in]  Q        data, r + 1 Points (type 1) or ControlPoints (type 2); not null.
 * @param[in]  wq       data weights, r + 1; not null.
 * @param[in]  r        highest data index.
 * @param[in]  D        first derivatives of the data's kind, s + 1; may be null when s = -1.
 * @param[in]  wd       derivative weights, s + 1; may be null when s = -1.
 * @param[in]  I        data index of each derivative, strictly increasing in 0..r; may be null
 *                      when s = -1.
 * @param[in]  s        highest derivative index, -1 for none.
 * @param[in]  kind     DataKind, 1 or 2.
 * @param[in]  u        parameters u_0..u_r, non-decreasing, inside the knot range; not null.
 * @param[in]  knots    knot vector of highest index n + p + 1; not null.
 * @param[in]  n        highest control-point index.
 * @param[in]  p        degree, 2..min(n, DMAX).
 * @param[in]  clamped  0: convert the result in place into its unclamped form; any other value:
 *                      leave it clamped.
 * @param[out] C        the curve (n, p, n+p+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; C's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCWP", in this order: H + p > n; fewer than n + H + p fitted
 *     rows; n < 1; p > n; knots->m other than n + p + 1 or p < 2; then the
 *     order and coverage tests of N_fitcwu;
 *   - 3 "N_FITCWP": degree above DMAX;
 *   - 9 "N_FITCWP": pre-allocated C too small;
 *   - 6 "N_KNTFSP": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": a pivot of A below LUDT; 11 "M_LUDPIV": M A^-1 M^T singular;
 *   - 13 "N_FITCWP": kind other than 1 or 2 (after factoring);
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcwp(void *Q, double *wq, long r, void *D, double *wd, long *I, long s,
                      short kind, double *u, KnotVector *knots, long n, short p, short clamped,
                      Curve *C, AllocationStack *stack);
/* ==== Grid parameters ==== */
/* A grid of data is a pointer to n+1 row pointers, each to m+1 entries: the
 * first index i (0..n) belongs to the u parameter, the second j (0..m) to
 * v. A grid column (0..n, j) is a u line, a grid row (i, 0..m) a v line.
 * The routines only read the grid. */

/**
 * @brief Parameters of a grid in both directions: one per grid row (u) and one per grid column (v).
 *
 * Each direction's value is the average, over the lines of that direction
 * whose total chord is above MTOL, of the normalised cumulative chords
 * (method 2) or of their square roots (method 3, the roots summed before
 * the MTOL test); method 1 gives i * (1/n) and j * (1/m) and reads no
 * data. Chords are Euclidean for Points and homogeneous (G_discpo) for
 * ControlPoints. Every array starts at exactly 0, ends at exactly 1 and
 * does not decrease. The u direction is computed before the v direction.
 * @param[in]  grid    the grid, Points (kind 1) or ControlPoints (kind 2);
 *                     not null unless method is 1.
 * @param[in]  n       highest u index, n >= 1.
 * @param[in]  m       highest v index, m >= 1.
 * @param[in]  kind    DataKind, 1 or 2.
 * @param[in]  method  ParameterMethod: 1 uniform, 2 chord length, 3 centripetal.
 * @param[out] uk      n + 1 u parameters; not null.
 * @param[out] vl      m + 1 v parameters; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_FITSPA": method or kind unknown (nothing written);
 *   - 14 "N_FITSPA": n < 1 or m < 1 (nothing written); every grid column
 *     with total chord not above MTOL (ends written, inner u values 0,
 *     inner v values untouched); every grid row so (u complete, inner v 0);
 *   - 15 "S_GETR1D": out of memory (ends written).
 */
KW_API short N_fitspa(void *grid, long n, long m, short kind, short method, double *uk,
                      double *vl);

/**
 * @brief Parameters of a grid in one direction.
 *
 * As N_fitspa for the one direction: direction 1 gives the n + 1 u values,
 * averaged over the m + 1 grid columns; direction 2 the m + 1 v values,
 * averaged over the n + 1 grid rows.
 * @param[in]  grid       the grid, Points (kind 1) or ControlPoints (kind 2);
 *                        not null unless method is 1.
 * @param[in]  n          highest u index (n >= 1 for direction 1).
 * @param[in]  m          highest v index (m >= 1 for direction 2).
 * @param[in]  kind       DataKind, 1 or 2.
 * @param[in]  method     ParameterMethod: 1 uniform, 2 chord length, 3 centripetal.
 * @param[in]  direction  DirectionFlag: 1 u, 2 v (3 is refused).
 * @param[out] params     n + 1 (direction 1) or m + 1 (direction 2) values; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_FITSPR": method, kind or direction unknown (nothing written);
 *   - 14 "N_FITSPR": the direction's highest index below 1 (nothing
 *     written); every line of the direction with total chord not above
 *     MTOL (ends written, inner values 0);
 *   - 15 "S_GETR1D": out of memory (ends written).
 */
KW_API short N_fitspr(void *grid, long n, long m, short kind, short method, short direction,
                      double *params);

/* ==== Global grid interpolation ==== */
/* The grid interpolators solve every grid column along u first, then every
 * row of the intermediate net along v. Each direction's collocation matrix
 * (band width 2p - 1: unit rows 0 and n, row i the basis values at uk[i])
 * is built and factored once without pivoting and reused for all its
 * lines; a degree-1 direction builds no matrix. The result is prepared by
 * the output protocol on the caller's stack; after a failure past that
 * point it keeps its sizes and whatever was written. Scratch lives on a
 * stack of the routine's own, released on every exit. */

/**
 * @brief Interpolate a grid of points by a surface of degrees p, q (parameters by a method, averaged knots).
 *
 * Parameters by N_fitspa, knots by N_fitkni in each direction.
 * @param[in]  grid    the grid of Points, (n+1) x (m+1); not null.
 * @param[in]  n       highest u index, n >= p.
 * @param[in]  m       highest v index, m >= q.
 * @param[in]  p       u degree, 1..min(DMAX, 28).
 * @param[in]  q       v degree, 1..min(DMAX, 28).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] out     the non-rational interpolant (n, m, p, q, n+p+1, m+q+1);
 *                     an empty record (U_inisur) or one large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_FITGSI": a degree outside 1..min(DMAX, 28);
 *   - 14 "N_FITGSI": n < p or m < q; a collocation row outside the band;
 *   - 9 "N_FITGSI": pre-allocated out too small;
 *   - 13, 14 "N_FITSPA": bad method, or every line of a direction degenerate;
 *   - 11 "M_LUDCMP": singular collocation matrix (coinciding grid lines);
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgsi(Point **grid, long n, long m, short p, short q, short method, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Interpolate a grid of points or control points at given parameters on given knot vectors.
 *
 * The knots are copied into the result. ControlPoint data are solved in
 * all four homogeneous components (rational data give a rational result);
 * a degree-1 u direction copies the data (ControlPoints unchanged, Points
 * made non-rational).
 * @param[in]  grid   the grid, Points (kind 1) or ControlPoints (kind 2), (n+1) x (m+1); not null.
 * @param[in]  n      highest u index, n >= p.
 * @param[in]  m      highest v index, m >= q.
 * @param[in]  kind   DataKind, 1 or 2.
 * @param[in]  uk     u parameters uk[0..n] inside U's range; not null.
 * @param[in]  vl     v parameters vl[0..m] inside V's range; not null.
 * @param[in]  U      clamped u knots of highest index n + p + 1; read only,
 *                    may be out's own knot vector; not null.
 * @param[in]  V      clamped v knots of highest index m + q + 1; as U.
 * @param[in]  p      u degree, 1..min(DMAX, 28).
 * @param[in]  q      v degree, 1..min(DMAX, 28).
 * @param[out] out    the interpolant (n, m, p, q, n+p+1, m+q+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_FITSIU": a degree outside 1..min(DMAX, 28);
 *   - 14 "N_FITSIU": U->m other than n + p + 1, V->m other than m + q + 1,
 *     n < p or m < q (out untouched); a collocation row outside the band;
 *   - 9 "N_FITSIU": pre-allocated out too small;
 *   - 13 "N_FITSIU": p = 1 and kind other than 1 or 2;
 *   - 13 "N_FITCFS": p >= 2 and kind other than 1 or 2 (after factoring);
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": singular collocation matrix;
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsiu(void *grid, long n, long m, short kind, double *uk, double *vl,
                      KnotVector *U, KnotVector *V, short p, short q, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Interpolate a grid of scalar values at given parameters by a surface function (averaged knots).
 *
 * Knots by N_fitkni in each direction; the lines are solved with M_rafoba;
 * a degree-1 u direction copies the values.
 * @param[in]  values  the grid of values, (n+1) x (m+1); not null.
 * @param[in]  n       highest u index, n >= p.
 * @param[in]  m       highest v index, m >= q.
 * @param[in]  p       u degree, 1..min(DMAX, 28).
 * @param[in]  q       v degree, 1..min(DMAX, 28).
 * @param[in]  uk      u parameters uk[0..n], non-decreasing; not null.
 * @param[in]  vl      v parameters vl[0..m], non-decreasing; not null.
 * @param[out] out     the interpolant (n, m, p, q, n+p+1, m+q+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_FITSFI": a degree outside 1..min(DMAX, 28);
 *   - 14 "N_FITSFI": n < p or m < q; a collocation row outside the band;
 *   - 9 "N_FITSFI": pre-allocated out too small;
 *   - 11 "M_LUDCMP": singular collocation matrix;
 *   - 11 "M_RAFOBA": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsfi(double **values, long n, long m, short p, short q, double *uk, double *vl,
                      SurfaceFunction *out, AllocationStack *stack);

/* ==== Local bicubic grid interpolation ==== */

/**
 * @brief Interpolate a grid of points by a tangent-continuous bicubic surface, patch by patch.
 *
 * Each grid cell becomes a bicubic Bezier patch with the data at its
 * corners, corner tangents estimated from the neighbouring data (mode 1:
 * three-point rule weighted by the parameter steps; mode 2: differences
 * weighted by cross products, 0.5 each when their sum is not above LTOL)
 * and inner points from estimated twists. Parameters are total chord
 * lengths over the whole grid; a direction whose first and last lines
 * coincide within MTOL (G_isntlc) wraps its differences around. The
 * result has double inner knots at the parameters. No system is solved.
 * @param[in]  Q     the grid of Points, (n+1) x (m+1); not null.
 * @param[in]  n     highest u index, n >= 2.
 * @param[in]  m     highest v index, m >= 2.
 * @param[in]  mode  1 parameter-weighted or 2 cross-product-weighted tangents.
 * @param[out] out   the non-rational bicubic (2n+1, 2m+1, 3, 3, 2n+5, 2m+5);
 *                   empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSLB": n < 2 or m < 2 (out untouched);
 *   - 9 "N_FITSLB": pre-allocated out too small;
 *   - 11 "N_FITSLB": a direction of total chord length 0, a parameter step
 *     of 0 (coinciding grid lines) or a weight division the guard refuses;
 *   - 13 "N_FITSLB": mode other than 1 or 2 (out sized, knots written);
 *   - 17 "G_VECNIP": a tangent that cannot be normalised at a border even
 *     after its replacement by the end chord, or (mode 1) at an inner
 *     point; mode 2 keeps an inner zero tangent;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitslb(Point **Q, long n, long m, short mode, Surface *out, AllocationStack *stack);

/* ==== Grid least squares ==== */
/* The least-squares grid fits approximate every grid column along u, then
 * every row of the intermediate net along v. The end control points of a
 * line are its end data (so the corner control points are the corner data
 * and each boundary curve depends on its boundary line alone); the inner
 * ones minimise the squared distances of the interior data k = 1..r-1 from
 * the curve points at their parameters. Each direction's normal band
 * (width 2p + 1) is assembled once from the data windows of the free
 * points, factored without pivoting and reused for all lines. Only the
 * interior parameters are read: the end parameters are expected at the
 * ends of the knot range. */

/**
 * @brief Approximate a grid of points or control points in the least-squares sense on given knots.
 *
 * ControlPoint data are fitted in all homogeneous components as given
 * (rational data give a rational result). n = m = 1 gives the bilinear
 * patch of the corner data, reading nothing else.
 * @param[in]  grid   the grid, Points (kind 1) or ControlPoints (kind 2), (r+1) x (s+1); not null.
 * @param[in]  r      highest u data index, r >= n.
 * @param[in]  s      highest v data index, s >= m.
 * @param[in]  kind   DataKind, 1 or 2.
 * @param[in]  uk     u parameters uk[0..r], interior values non-decreasing; not null.
 * @param[in]  vl     v parameters vl[0..s], interior values non-decreasing; not null.
 * @param[in]  U      clamped u knots of highest index n + p + 1; read only,
 *                    may be out's own knot vector; not null.
 * @param[in]  V      clamped v knots of highest index m + q + 1; as U.
 * @param[in]  n      highest u control index, p <= n <= r, n >= 1.
 * @param[in]  m      highest v control index, q <= m <= s, m >= 1.
 * @param[in]  p      u degree, 1..min(DMAX, 28).
 * @param[in]  q      v degree, 1..min(DMAX, 28).
 * @param[out] out    the approximation (n, m, p, q, n+p+1, m+q+1); empty or
 *                    large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSAU": U->m or V->m wrong; n > r, n < 1, p > n, m > s, m < 1
 *     or q > m; decreasing interior parameters (out untouched); the first
 *     or last inner control point of a direction without data;
 *   - 3 "N_FITSAU": a degree outside 1..min(DMAX, 28);
 *   - 9 "N_FITSAU": pre-allocated out too small;
 *   - 13 "N_FITSAU": kind other than 1 or 2 (out prepared, knots copied);
 *   - 6 "N_KNTALB" or "N_KNTBAS": a parameter outside the knot range;
 *   - 11 "M_LUDCMP": singular normal band (inner control points without data);
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsau(void *grid, long r, long s, short kind, double *uk, double *vl,
                      KnotVector *U, KnotVector *V, long n, long m, short p, short q,
                      Surface *out, AllocationStack *stack);

/**
 * @brief Approximate a grid of points in the least-squares sense (parameters by a method, least-squares knots).
 *
 * Parameters by N_fitspa, knots by N_fitkna in each direction, then the
 * passes of N_fitsau.
 * @param[in]  grid    the grid of Points, (r+1) x (s+1); not null.
 * @param[in]  r       highest u data index, r >= n.
 * @param[in]  s       highest v data index, s >= m.
 * @param[in]  n       highest u control index, p <= n <= r, n >= 1.
 * @param[in]  m       highest v control index, q <= m <= s, m >= 1.
 * @param[in]  p       u degree, 1..min(DMAX, 28).
 * @param[in]  q       v degree, 1..min(DMAX, 28).
 * @param[in]  method  ParameterMethod, 1..3.
 * @param[out] out     the non-rational approximation (n, m, p, q, n+p+1,
 *                     m+q+1); empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITGSA": n > r, n < 1, p > n, m > s, m < 1 or q > m (out
 *     untouched); the first or last inner control point of a direction
 *     without data;
 *   - 3 "N_FITGSA": a degree outside 1..min(DMAX, 28);
 *   - 9 "N_FITGSA": pre-allocated out too small;
 *   - 13, 14 "N_FITSPA": bad method, or every line of a direction degenerate;
 *   - 11 "M_LUDCMP": singular normal band;
 *   - 11 "M_FORBAC": a pivot reciprocal refused;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitgsa(Point **grid, long r, long s, long n, long m, short p, short q,
                      short method, Surface *out, AllocationStack *stack);

/* ==== Grid interpolation with end derivatives ==== */

/**
 * @brief Interpolate a grid of points by a surface with given first derivatives across its boundaries.
 *
 * The result is the Boolean sum u net + v net - tensor net of three
 * interpolants on one pair of knot vectors: the u net honours the u
 * derivatives of the columns, the v net the v derivatives of the rows, the
 * tensor net neither. A direction's end state (0 none, 1 start, 2 end,
 * 3 both, over all its lines) adds 0, 1, 1 or 2 control points. Each
 * direction builds and factors at most four matrices (plain, start, end,
 * both, band width 2p - 1) once; a line that lacks a derivative is solved
 * with the smaller system and lifted to the common knots by single knot
 * insertions (L_toocki). Without derivatives for a direction of at least
 * three grid lines whose first and last lines coincide within MTOL, both
 * derivatives of line l are made up as Q_1 - Q_{n-1} of that line. With no
 * derivative in either direction the result is N_fitsiu's. The caller's
 * vectors are copied before any change.
 * @param[in]  grid          the grid of Points, (n+1) x (m+1); not null.
 * @param[in]  n             highest u index, n >= 1.
 * @param[in]  m             highest v index, m >= 1.
 * @param[in]  uk            u parameters uk[0..n], or null for chord-length ones.
 * @param[in]  vl            v parameters vl[0..m], or null for chord-length ones.
 * @param[in]  U             the final u knots (highest index n'+p+1), or null for
 *                           computed ones; only together with uk.
 * @param[in]  V             the final v knots (highest index m'+q+1), or null;
 *                           only together with vl.
 * @param[in]  p             u degree, 1..min(DMAX, 28); at least 2 when the u
 *                           direction carries derivatives.
 * @param[in]  q             v degree, likewise for v.
 * @param[in]  uDerivatives  u derivatives at (u_0, v_j) and (u_n, v_j), entries
 *                           may be null; null for none (closure rule).
 * @param[in]  vDerivatives  n+1 non-null pairs of v derivatives at (u_i, v_0)
 *                           and (u_i, v_m); null for none (closure rule).
 * @param[in]  scaling       1: each derivative is a direction, given the length
 *                           of its line's polyline over the knot range; 2: used
 *                           as given, both parameter arrays required; other
 *                           values: used as given.
 * @param[out] out           the non-rational interpolant (n', m', p, q,
 *                           n'+p+1, m'+q+1); empty or large enough; not null.
 * @param[in,out] stack      the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSIT": U without uk, V without vl, scaling 2 without both
 *     parameter arrays, a null entry in vDerivatives, n' < p or m' < q, a
 *     given knot vector of the wrong highest index, a data row outside the
 *     band of its matrix;
 *   - 3 "N_FITSIT": a degree outside 1..min(DMAX, 28), or degree 1 in a
 *     direction that carries derivatives;
 *   - 4 "N_FITSIT": a given knot vector that is not a knot vector;
 *   - 9 "N_FITSIT": pre-allocated out too small;
 *   - 17 "G_VECNIP": scaling 1 and a derivative of zero length;
 *   - 14 "N_FITSPR": every grid line of a direction degenerate;
 *   - 6 "N_KNTALB": a parameter outside the knot range;
 *   - 11 "M_LUDCMP" or "M_FORBAC": a singular matrix or refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsit(Point **grid, long n, long m, double *uk, double *vl, KnotVector *U,
                      KnotVector *V, short p, short q, EndDerivativeArrays *uDerivatives,
                      EndDerivativePair **vDerivatives, short scaling, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Solve one line with a factored collocation matrix.
 * @param[in]  Q     the line's data, A->n + 1 Points (kind 1) or ControlPoints (kind 2); not null.
 * @param[in]  kind  DataKind, 1 or 2.
 * @param[in]  A     the factored matrix (M_ludcmp); not null.
 * @param[out] out   A->n + 1 control points; may be Q for ControlPoint data; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "M_FORBAC": kind other than 1 or 2;
 *   - 11 "M_FORBAC": a refused reciprocal;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short L_fitciu(const void *Q, short kind, RealMatrix *A, ControlPoint *out);

/**
 * @brief Solve one line with derivatives at both ends with a factored both-ends matrix.
 *
 * Right-hand side Q_0, a Ds, Q_1..Q_{n-1}, b De, Q_n with
 * a = (U[p+1] - U[1]) / p and b = (U[n+2+p] - U[n+2]) / p; ControlPoint
 * derivatives are scaled in all four components.
 * @param[in]  Q      the n + 1 data, Points (kind 1) or ControlPoints (kind 2); not null.
 * @param[in]  n      highest data index.
 * @param[in]  kind   DataKind, 1 or 2.
 * @param[in]  p      degree of the line.
 * @param[in]  Ds     start derivative of the data's type; not null.
 * @param[in]  De     end derivative of the data's type; not null.
 * @param[in]  knots  the line's knots (highest index n + p + 3); not null.
 * @param[in]  A      the factored matrix of highest index n + 2; not null.
 * @param[out] out    n + 3 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSIT": A's highest row or column index other than n + 2;
 *   - 13 "N_FITSIT": kind other than 1 or 2;
 *   - 11 "M_FORBAC": a refused reciprocal; 15: out of memory.
 */
KW_API short L_fitcdu(const void *Q, long n, short kind, short p, const void *Ds, const void *De,
                      KnotVector *knots, RealMatrix *A, ControlPoint *out);

/**
 * @brief Solve one line with a derivative at one end with a factored start- or end-matrix.
 *
 * End 1: right-hand side Q_0, a D, Q_1..Q_n with a = (U[p+1] - U[1]) / p;
 * end 2: Q_0..Q_{n-1}, b D, Q_n with b = (U[n+1+p] - U[n+1]) / p.
 * @param[in]  Q      the n + 1 data, Points (kind 1) or ControlPoints (kind 2); not null.
 * @param[in]  n      highest data index.
 * @param[in]  kind   DataKind, 1 or 2.
 * @param[in]  p      degree of the line.
 * @param[in]  D      the derivative, of the data's type; not null.
 * @param[in]  end    1 start, 2 end.
 * @param[in]  knots  the line's knots (highest index n + p + 2); not null.
 * @param[in]  A      the factored matrix of highest index n + 1; not null.
 * @param[out] out    n + 2 control points; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSIT": A's highest row or column index other than n + 1;
 *   - 13 "N_FITSIT": end other than 1 or 2, or kind other than 1 or 2;
 *   - 11 "M_FORBAC": a refused reciprocal; 15: out of memory.
 */
KW_API short L_fitctu(const void *Q, long n, short kind, short p, const void *D, short end,
                      KnotVector *knots, RealMatrix *A, ControlPoint *out);

/**
 * @brief Insert a knot once into a curve's control points, in place.
 *
 * The knot vector record is read only (the vector before the insertion);
 * the caller keeps track of the vector after it. Allocates nothing.
 * @param[in,out] cp     control points cp[0..n]; cp[0..n+1] afterwards; room for n + 2.
 * @param[in]     n      highest control-point index.
 * @param[in]     p      degree, 1..min(DMAX, 28).
 * @param[in]     knots  the knot vector before insertion (highest index n + p + 1); not null.
 * @param[in]     t      the knot to insert, inside the knot range.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITSIT": t already occurs p or more times;
 *   - 3 "N_FITSIT": degree outside 1..min(DMAX, 28);
 *   - the span search's errors (6 "N_KNTFSM" ...) for t outside the range.
 */
KW_API short L_toocki(ControlPoint *cp, long n, short p, KnotVector *knots, double t);

/* ==== Grid fit to four boundary curves ==== */

/**
 * @brief Fit a grid of points by least squares inside four given boundary curves.
 *
 * Parameters, when not given, come from inverting the border data on the
 * boundary curves (N_gprpin from three start values, the mean of the two
 * curves' parameters). Each direction's least-squares knots (N_fitkna)
 * are snapped to the nearest boundary knot inside a window between the
 * knots of degrees p and p-1; the grid is fitted by N_fitsau; the surface
 * is refined by the boundary knots it lacks and the curves (copies) by the
 * surface knots they lack; the net's first and last rows and columns then
 * become the curves' control points (Euclidean, non-rational), the corners
 * those of the v curves.
 * @param[in]  grid     the grid of Points, (r+1) x (s+1); not null.
 * @param[in]  r        highest u data index, r > p.
 * @param[in]  s        highest v data index, s > q.
 * @param[in]  uk       u parameters uk[0..r] on the u curves' range, or null
 *                      (then vl is null too and both are computed).
 * @param[in]  vl       v parameters vl[0..s] on the v curves' range, or null.
 * @param[in]  uCurves  the u boundary curves through data column 0 (entry 0)
 *                      and column s (entry 1): one degree p >= 2, one control
 *                      count, one knot vector (read from entry 1); not null.
 * @param[in]  vCurves  the v boundary curves through data row 0 and row r,
 *                      degree q >= 2, likewise; not null.
 * @param[in]  mode     1: the counts n, m are the caller's; 2: the curves'
 *                      counts, then boundary knots added in spans dense with
 *                      data; other values: the curves' counts.
 * @param[in]  n        highest u control index in mode 1, p <= n < r.
 * @param[in]  m        highest v control index in mode 1, q <= m < s.
 * @param[out] out      the surface (degrees p, q); empty or large enough; not null.
 * @param[in,out] stack the caller's stack; out's arrays are allocated on it.
 * @return 0 on success (a failed inversion followed by a successful one
 *   leaves its code in NERR); 1 on failure with NERR set:
 *   - 14 "N_FITSAB": one of uk, vl null without the other; mode 1 with
 *     n >= r, m >= s, n < p or m < q; the curves of a pair differing in
 *     count, degree, end knots or an interior knot (by more than PTOL); a
 *     pair of degree 1 or of degree not below r (u) or s (v);
 *   - 11 "N_FITSAB": a border datum that inverts on neither curve of its pair;
 *   - the errors of N_fitkna, N_fitsau, N_toosrf and N_toocrf;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsab(Point **grid, long r, long s, double *uk, double *vl, Curve **uCurves,
                      Curve **vCurves, long mode, long n, long m, Surface *out,
                      AllocationStack *stack);

/* ---- knot removal within data tolerances, approximation within a tolerance, smoothing ---- */

/**
 * @brief Remove interior knots of a fitted curve while every datum's error bound stays within a
 *        tolerance.
 *
 * Each inner datum j carries an accumulated bound e[j]; the knot of least removal bound is
 * tried first (the lower index on a tie), its bound times the basis values carrying the changed
 * control points is added to the affected e[j], and the removal is accepted when none exceeds
 * tol (equal passes). A rejected knot is not tried again in the call. The curve is changed in
 * place (its arrays keep their storage; rational curves are reduced in homogeneous form).
 * @param[in,out] curve  the curve of the fit; a valid non-empty record; not null.
 * @param[in]     u      the data parameters u[0..N] of that fit, increasing, u[0] = U[0] and
 *                       u[N] = U[m]; not null.
 * @param[in,out] e      the error bounds e[0..N] (zeros for a fresh fit); only e[1..N-1]
 *                       change; not null.
 * @param[in]     N      highest data index.
 * @param[in]     tol    the tolerance on each e[j] (model units), >= 0.
 * @return 0 on success; 1 on failure with NERR set (no argument is tested):
 *   - the errors of N_toocrb and N_kntbas, passed on (removals accepted before stay);
 *   - 15 (the allocator's name): out of memory; the curve and e unchanged.
 */
KW_API short N_fitcra(Curve *curve, double *u, double *e, long N, double tol);

/**
 * @brief N_fitcra with protected ends: the first k and/or the last k interior knot positions
 *        are never removed.
 *
 * A knot whose last copy has index r is protected when type is 1 or 3 and r <= p + k, or when
 * type is 2 or 3 and r >= n - k + 1 (n the current highest control-point index).
 * @param[in,out] curve  as for N_fitcra.
 * @param[in]     u      as for N_fitcra.
 * @param[in,out] e      as for N_fitcra.
 * @param[in]     N      as for N_fitcra.
 * @param[in]     tol    as for N_fitcra.
 * @param[in]     type   EndSelector of the protected ends: 1 start, 2 end, 3 both; any other
 *                       value protects nothing (N_fitcra).
 * @param[in]     k      the number of protected knot positions at each protected end, >= 0.
 * @return as for N_fitcra.
 */
KW_API short N_fitcrd(Curve *curve, double *u, double *e, long N, double tol, short type, long k);

/**
 * @brief N_fitcrd with knot classes: knots are removed class by class (1, 2, ...), class 0 (or
 *        below) never.
 *
 * A knot of class c + 1 is tried only once no knot of class c can go; the choice never goes
 * back to a lower class. The classes are shifted with the knots.
 * @param[in,out] curve    as for N_fitcra.
 * @param[in,out] classes  the class of each knot index, [0..m] (the last copy of a run counts);
 *                         on return it describes the reduced knot vector; not null.
 * @param[in]     u        as for N_fitcra.
 * @param[in,out] e        as for N_fitcra.
 * @param[in]     N        as for N_fitcra.
 * @param[in]     tol      as for N_fitcra.
 * @param[in]     type     as for N_fitcrd.
 * @param[in]     k        as for N_fitcrd.
 * @return as for N_fitcra.
 */
KW_API short N_fitcrp(Curve *curve, long *classes, double *u, double *e, long N, double tol,
                      short type, long k);

/**
 * @brief Approximate points within a tolerance by a curve of a given degree with few knots.
 *
 * From each start degree d = ds..dmax in turn: interpolate at degree d (chord-length
 * parameters), remove knots within tol (N_fitcra), then raise the degree one step (knots of
 * option raise), refit by least squares with the end points kept and check every inner datum
 * by point inversion; a missed check (an inversion that fails, a parameter found below its
 * predecessor's, a distance above tol) restarts at d + 1. The start degree dmax always ends
 * with a curve. Closed data (closed = 1 and the ends within MTOL) are fitted with both end
 * derivatives held at the seam derivative of an auxiliary fit across the seam, each refit's
 * control points next to the seam placed from that derivative before the check, and every
 * removal keeps the first and the last interior knot (N_fitcrd, both ends, k = 1), so the
 * result's two end derivatives stay equal; otherwise the data are handled as open. A success
 * may leave an earlier error in NERR.
 * @param[in]  points  data Q[0..n]; not null; unchanged.
 * @param[in]  n       highest data index, n >= dmax.
 * @param[in]  closed  1 asks for the closed treatment; any other value: open.
 * @param[in]  ds      start degree, 1..dmax (2..dmax for closed data).
 * @param[in]  dmax    degree of the result, ds..min(n, DMAX).
 * @param[in]  tol     tolerance on the distance of each inner datum (model units), >= 0.
 * @param[in]  raise   1 raises only the end multiplicities when the degree rises; any other
 *                     value raises every distinct knot value once.
 * @param[out] curve   the result of degree dmax; empty (then compacted to its sizes) or with
 *                     room for n + 3 control points and n + dmax + 4 knots; not null.
 * @param[in,out] stack  the caller's stack; the curve's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCAE": n < dmax, then dmax < ds; closed data with ds = 1;
 *   - 9 "N_FITCAE": a pre-allocated curve too small;
 *   - the errors of the parameters, the closed preparation, an interpolation, a knot removal
 *     or the compaction, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcae(Point *points, long n, short closed, short ds, short dmax, double tol,
                      short raise, Curve *curve, AllocationStack *stack);

/**
 * @brief N_fitcae with held end points and end tangents in every refit.
 *
 * As N_fitcae (open data), with these differences: the interpolations take the given end
 * tangents; the refits are weighted least squares holding the tangents and the selected end
 * points exactly (an end not held is fitted), the control point next to an end with a tangent
 * placed from the held derivative before the check; every removal keeps the first interior
 * knot at a start with a tangent and the last at an end with one, and with dmax <= 2 also at
 * a held start or end (N_fitcrd, k = 1), so the result's end derivatives are the given ones; the
 * control point next to an end with a tangent is finally moved by at most four units in the
 * last place of each coordinate, to the position whose end derivative reads most nearly
 * along the tangent in plain double arithmetic (a.b / sqrt(|a|^2 |b|^2) and a.b / (|a| |b|)
 * read 1 wherever such a position is found); the inversion tolerances scale with the length
 * of the data polygon; the result is always compacted.
 * @param[in]  points  data Q[0..n]; not null; unchanged.
 * @param[in]  n       highest data index, n >= dmax.
 * @param[in]  held    EndSelector of the held end points: 1 start, 2 end, 3 both; other values
 *                     none.
 * @param[in]  T0      start tangent, or null for none; unchanged (a copy is used).
 * @param[in]  T1      end tangent, or null for none; unchanged (a copy is used).
 * @param[in]  flag    0: each tangent copy gets its direction and the polygon's length; any
 *                     other value: the tangents are used as given.
 * @param[in]  ds      start degree, 1..dmax.
 * @param[in]  dmax    degree of the result, ds..min(n, DMAX).
 * @param[in]  tol     tolerance on the distance of each inner datum (model units), >= 0.
 * @param[in]  raise   as for N_fitcae.
 * @param[out] curve   the result of degree dmax, compacted; empty or with room for n + 3
 *                     control points and n + dmax + 4 knots; not null.
 * @param[in,out] stack  the caller's stack; the curve's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCET": n < dmax, then dmax < ds;
 *   - 17 "G_VECNIP": a zero tangent with flag 0;
 *   - 9 "N_FITCET": a pre-allocated curve too small;
 *   - the errors of the parameters, an interpolation, a knot removal or the compaction,
 *     passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcet(Point *points, long n, short held, Point *T0, Point *T1, short flag,
                      short ds, short dmax, double tol, short raise, Curve *curve,
                      AllocationStack *stack);

/**
 * @brief Smooth a sequence of points by local least-squares window fits.
 *
 * A window of d + 1 consecutive points slides along the data; each window is fitted by a curve
 * of degree p with n + 1 control points on a uniform clamped knot vector, every point of
 * 3..r-3 is projected onto each window fit that holds it and the projections are averaged (a
 * point no projection reached keeps its value); the first and last three points get end fits.
 * Mode 1 keeps out[0] = Q[0] and out[r] = Q[r]. The projections use the distance tolerance
 * MTOL read at entry and the cosine tolerance 1e-5; a failed projection leaves its error in
 * NERR and the call goes on.
 * @param[in]  Q     data Q[0..r]; not null.
 * @param[in]  r     highest data index (see the size errors).
 * @param[in]  p     degree of the window fits, 2..n.
 * @param[in]  n     highest control-point index of each window fit, p <= n < d.
 * @param[in]  d     highest index within a window (d + 1 points per window), d > n.
 * @param[in]  mode  1 holds the end points; 0 lets them move.
 * @param[out] out   the smoothed points out[0..r]; may be Q itself; unchanged on failure; not
 *                   null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_FITSCP": mode other than 0 or 1;
 *   - 14 "N_FITSCP", in this order: p < 2; n < p; d <= n; mode 1 and r < d + 2; mode 0 and
 *     r < d;
 *   - the errors of a window fit (N_fitcwu, e.g. 14 "N_FITCWU", 11 "M_LUDCMP") or an end fit
 *     (N_fitgca), passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitscp(Point *Q, long r, short p, long n, long d, short mode, Point *out);

/* ---- automatic interpolation, held-tangent least squares, shared knot vectors ---- */

/**
 * @brief Interpolate points by a curve of degree p, settling parameters, knots and end case
 *        itself, optionally on a knot vector shared by a family of curves.
 *
 * No, one or two end tangents choose the interpolation (N_fitciu, N_fitctu, N_fitcdu) and its
 * knot rule. With a shared vector each interior knot takes the nearest shared knot strictly
 * inside its window between the degree-p knot and the degree-(p-1) neighbours (blend w), and
 * the knots that found none are merged into a new shared vector after the fit (a value already
 * there gains a copy); with no new knot the shared vector stays the same record. The first fit
 * of a family (*shared null) makes the shared vector a copy of its knots.
 * @param[in]  points  data Q[0..n]; not null.
 * @param[in]  n       highest data index.
 * @param[in]  u       parameters u[0..n], or null for chord-length ones (mapped onto the shared
 *                     vector's range when one exists); given ones must start and end exactly at
 *                     the shared vector's ends.
 * @param[in,out] Ts   start tangent (the derivative C'(u[0])), or null; rescaled in place when
 *                     flag is 1.
 * @param[in,out] Te   end tangent (the derivative C'(u[n])), or null; rescaled in place when
 *                     flag is 1.
 * @param[in]  flag    1: each given tangent gets its direction and the length of the data
 *                     polygon times u[n] - u[0]; any other value: used as given.
 * @param[in,out] shared  the family's shared vector pointer (*shared null before the first
 *                     fit); not null; unchanged on failure.
 * @param[in]  w       KnotSnapBlend, 0..1 (0: nothing snaps).
 * @param[in]  p       degree, 2..DMAX.
 * @param[out] curve   the interpolant; empty or large enough; not null.
 * @param[in,out] curve_stack   the stack of the curve's arrays.
 * @param[in,out] shared_stack  the stack owning the shared vector and its replacements.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCIK": a shared vector whose knots are all equal; p < 2; w outside [0, 1];
 *     given parameters whose ends differ from the shared range;
 *   - 4 "N_FITCIK": a shared vector invalid for its degree;
 *   - 17 "G_VECNIP": a zero tangent with flag 1;
 *   - the errors of the parameters, the knot rule or the interpolation, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcik(Point *points, long n, double *u, Point *Ts, Point *Te, short flag,
                      KnotVector **shared, double w, short p, Curve *curve,
                      AllocationStack *curve_stack, AllocationStack *shared_stack);

/**
 * @brief Least squares with both end points held and optional end tangents held, at given
 *        parameters and knots.
 *
 * Sets the weights (ends held) and derivative constraints and calls N_fitcwu.
 * @param[in]  data   data, r + 1 Points (kind 1) or ControlPoints (kind 2); not null.
 * @param[in]  r      highest data index.
 * @param[in]  n      highest control-point index: n <= r - 3, r - 4 with one tangent, r - 5
 *                    with two.
 * @param[in]  p      degree, 1..min(n, DMAX).
 * @param[in,out] T0  start tangent, one item of the data's kind, or null; rescaled in place
 *                    when scale is 1.
 * @param[in,out] T1  end tangent, one item of the data's kind, or null; rescaled in place when
 *                    scale is 1.
 * @param[in]  kind   DataKind, 1 or 2.
 * @param[in]  scale  1: each given tangent gets its direction and the length of the data
 *                    polygon (homogeneous for kind 2) times u[r] - u[0]; other values: as given.
 * @param[in]  u      parameters u[0..r], non-decreasing; not null.
 * @param[in]  knots  knot vector of highest index n + p + 1; not null.
 * @param[out] curve  the fit; empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; the curve's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITTAU": n > r - 3; a zero tangent or a refused rescaling quotient (scale 1);
 *     n > r - 4 with one tangent, n > r - 5 with two;
 *   - 13 "N_FITTAU": kind other than 1 or 2;
 *   - the errors of N_fitcwu, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fittau(void *data, long r, long n, short p, void *T0, void *T1, short kind,
                      short scale, double *u, KnotVector *knots, Curve *curve,
                      AllocationStack *stack);

/**
 * @brief Least squares of points with a given control count, both end points and optional end
 *        tangents held, parameters by a method and knots by grouped parameter means.
 *
 * @param[in]  Q       data Q[0..r]; not null.
 * @param[in]  r       highest data index.
 * @param[in]  n       highest control-point index: n <= r - 2, r - 3 with one tangent, r - 4
 *                     with two.
 * @param[in]  p       degree, 1..min(n, DMAX).
 * @param[in,out] T0   start tangent or null; rescaled in place when scale is 1.
 * @param[in,out] T1   end tangent or null; rescaled in place when scale is 1.
 * @param[in]  scale   1: each given tangent gets its direction and the length of the data
 *                     polygon times the parameter range; other values: as given.
 * @param[in]  method  ParameterMethod of the parameters.
 * @param[out] curve   the fit; empty or large enough; not null.
 * @param[in,out] stack  the caller's stack; the curve's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCAT": n > r - 2; n > r - 3 with one tangent, n > r - 4 with two;
 *   - 17 "G_VECNIP": a zero tangent with scale 1;
 *   - 13 "N_FITCPA": a bad method;
 *   - the errors of N_fitkna and N_fitcwu, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcat(Point *Q, long r, long n, short p, Point *T0, Point *T1, short scale,
                      short method, Curve *curve, AllocationStack *stack);

/**
 * @brief N_fitcat with chord-length or given parameters on a knot vector shared by a family of
 *        curves.
 *
 * The knots of grouped parameter means snap to the shared vector as in N_fitcik (windows from
 * the degree-p and degree-(p-1) knots, blend w); the fit is N_fittau with kind 1; the new knots
 * are merged into a new shared vector after success.
 * @param[in]  Q       data Q[0..r]; not null.
 * @param[in]  r       highest data index.
 * @param[in]  u       parameters u[0..r] (never changed), or null for chord-length ones mapped
 *                     onto the shared range; given ones must start and end at the shared ends.
 * @param[in,out] T0   start tangent or null; rescaled in place when scale is 1.
 * @param[in,out] T1   end tangent or null; rescaled in place when scale is 1.
 * @param[in]  scale   1: rescale the given tangents as N_fittau does; other values: as given.
 * @param[in,out] shared  the family's shared vector pointer (*shared null before the first
 *                     fit); not null; unchanged on failure.
 * @param[in]  w       KnotSnapBlend, 0..1.
 * @param[in]  n       highest control-point index (sizes as for N_fittau).
 * @param[in]  p       degree, 2..min(n, DMAX).
 * @param[out] curve   the fit; empty or large enough; not null.
 * @param[in,out] curve_stack   the stack of the curve's arrays.
 * @param[in,out] shared_stack  the stack owning the shared vector and its replacements.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCAK": a shared vector whose knots are all equal; p < 2; w outside [0, 1]; given
 *     parameters whose ends differ from the shared range;
 *   - 4 "N_FITCAK": a shared vector invalid for its degree;
 *   - the errors of N_fitcpa, N_fitkna and N_fittau, passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcak(Point *Q, long r, double *u, Point *T0, Point *T1, short scale,
                      KnotVector **shared, double w, long n, short p, Curve *curve,
                      AllocationStack *curve_stack, AllocationStack *shared_stack);

/* ==== (section: knot placement for scattered data) ==== */
/*
 * Strips are intervals [x1, x2] of a sorted parameter array a[lo..hi]; a
 * value equal to a strip or sub-strip boundary counts on both sides. These
 * helpers set no error state.
 */

/**
 * @brief Binary search in the sorted a[lo..hi].
 * @param[in] a     the sorted values; not null.
 * @param[in] lo    first index searched.
 * @param[in] hi    last index searched, >= lo.
 * @param[in] x     the value sought.
 * @param[in] kind  1: the first i with a[i] >= x (hi + 1 when x > a[hi]);
 *                  2: the last i with a[i] <= x (lo - 1 when a[lo] > x);
 *                  any other value: (lo + hi) / 2.
 * @return the index.
 */
KW_API long L_binars(double *a, long lo, long hi, double x, short kind);

/**
 * @brief Number of values of the sorted a[lo..hi] in [x1, x2].
 * @param[in]  a      the sorted values; not null.
 * @param[in]  lo     first index, <= hi.
 * @param[in]  hi     last index.
 * @param[in]  x1     lower end of the strip.
 * @param[in]  x2     upper end of the strip.
 * @param[out] first  min(first index with a >= x1, hi); not null.
 * @param[out] last   max(last index with a <= x2, lo); not null.
 * @return the count, 0 when no value lies in the strip.
 */
KW_API long L_numstp(double *a, long lo, long hi, double x1, double x2, long *first, long *last);

/**
 * @brief Number of data points in the closed box [x1, x2] x [y1, y2].
 * @param[in] su    the sorted u values su[lo..hi]; not null.
 * @param[in] perm  perm[k]: the data index of su[k]; not null.
 * @param[in] lo    first sorted index.
 * @param[in] hi    last sorted index, >= lo.
 * @param[in] v     the v parameters by data index; not null.
 * @param[in] x1    lowest u of the box.
 * @param[in] x2    highest u of the box.
 * @param[in] y1    lowest v of the box.
 * @param[in] y2    highest v of the box.
 * @return the count.
 */
KW_API long L_numbox(double *su, long *perm, long lo, long hi, double *v, double x1, double x2,
                     double y1, double y2);

/**
 * @brief Place k knots in the strip [x1, x2] of the sorted a[lo..hi] by one
 *        rule and count the values of the k + 1 sub-strips.
 *
 * Rules (StripRule): 1 interpolated quantiles, 2 midpoints of the means of
 * k + 1 groups, 3 windowed means of d + k - 1 equal-width bins, 4
 * gap-weighted windowed means of k + d - 1 groups; other values leave the
 * knots and only count. An empty strip gets uniform knots, all counts 0 and
 * smallest = largest = 0. Every sorted index read is clamped to the strip;
 * a rule that would average an empty group (rules 2 and 4 on strips with
 * few values) and k < 0 give smallest = largest = -1 (not to be chosen).
 * @param[in]  a         the sorted values; not null.
 * @param[in]  lo        first index of the data window.
 * @param[in]  hi        last index of the data window, >= lo.
 * @param[in]  x1        lower end of the strip.
 * @param[in]  x2        upper end of the strip, > x1.
 * @param[in]  k         the number of knots.
 * @param[in]  rule      the StripRule, 1..4.
 * @param[in]  d         the degree of the direction, >= 1.
 * @param[out] knots     k + 1 places: the knots, then x2; not null.
 * @param[out] counts    k + 1 sub-strip counts; not null.
 * @param[out] smallest  the smallest count (-1: rule not usable); not null.
 * @param[out] largest   the largest count; not null.
 * @param[out] first     the strip's first sorted index (clamped to hi); not null.
 * @param[out] last      the strip's last sorted index (clamped to lo); not null.
 * @param[out] scratch   k + d - 1 doubles for rule 4; not null when rule is 4.
 */
KW_API void L_dstrip(double *a, long lo, long hi, double x1, double x2, long k, long rule,
                     short d, double *knots, long *counts, long *smallest, long *largest,
                     long *first, long *last, double *scratch);

/**
 * @brief Choose among rule results 0..lastRule by their sub-strip counts.
 *
 * The largest smallest count wins, then the fewest sub-strips holding it,
 * then the smallest largest count; the first rule wins remaining ties and
 * a rule with smallest < 0 is skipped (0 when every one is).
 * @param[in] lastRule   highest rule index.
 * @param[in] counts     counts[r][0..lastCount] per rule; not null.
 * @param[in] lastCount  highest count index.
 * @param[in] smallest   smallest count per rule; not null.
 * @param[in] largest    largest count per rule; not null.
 * @return the chosen rule index.
 */
KW_API long L_bestsp(long lastRule, long **counts, long lastCount, long *smallest,
                     long *largest);

/**
 * @brief Knot vectors of a scattered-data surface fit by jittered grouping.
 *
 * Per direction, the parameters (copies) are shaken by less than 1% of the
 * group width with the library's random numbers (4 draws per point), sorted,
 * reduced to representatives by splitting the fullest group at its mean,
 * and averaged by N_fitkna. With snap knots, interior knot i moves to the
 * snap knot nearest to it strictly inside the window between
 * (1 - blend) K_p[i] + blend K_(p-1)[i-1] and (1 - blend) K_p[i] + blend K_(p-1)[i].
 * Group counts: gv = trunc(sqrt(n / (nu / nv))), gu = trunc(gv nu / nv).
 * @param[in]  u           the u parameters 0..n; not null.
 * @param[in]  v           the v parameters 0..n; not null.
 * @param[in]  n           highest point index; n + 1 >= (nu + 1)(nv + 1).
 * @param[in]  p           degree in u, 1..DMAX.
 * @param[in]  q           degree in v, 1..DMAX.
 * @param[in]  nu          highest control-point index in u, >= p.
 * @param[in]  nv          highest control-point index in v, >= q.
 * @param[in]  umin        lowest u (read when rangeGiven is not 0).
 * @param[in]  umax        highest u (read when rangeGiven is not 0).
 * @param[in]  vmin        lowest v (read when rangeGiven is not 0).
 * @param[in]  vmax        highest v (read when rangeGiven is not 0).
 * @param[in]  rangeGiven  0 takes the ranges from the data.
 * @param[in]  uSnap       the increasing u snap knots 0..mu, or null.
 * @param[in]  vSnap       the increasing v snap knots 0..mv, or null.
 * @param[in]  mu          highest index of uSnap.
 * @param[in]  mv          highest index of vSnap.
 * @param[in]  blend       the KnotSnapBlend factor of the window.
 * @param[out] uKnots      room for nu + p + 2 knots; m set to nu + p + 1; not null.
 * @param[out] vKnots      room for nv + q + 2 knots; m set to nv + q + 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 3 "N_FITKNF": a degree outside 1..DMAX, or snap knots with degree 1
 *     in that direction (before any draw);
 *   - 14 "N_FITKNF": nu < p, nv < q, too few points, a group count 0 or an
 *     empty range (before any draw); a group that cannot be split or stays
 *     empty;
 *   - 14 "N_FITKNA": too few representatives for the control points;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_fitknf(double *u, double *v, long n, short p, short q, long nu, long nv,
                      double umin, double umax, double vmin, double vmax, short rangeGiven,
                      double *uSnap, double *vSnap, long mu, long mv, double blend,
                      KnotVector *uKnots, KnotVector *vKnots);


/**
 * @brief Knot vectors of both directions for a scattered-data surface fit
 *        by strip splitting.
 *
 * Knots are placed in strips of the sorted parameters by the four strip
 * rules of L_dstrip. When one direction needs interior knots the rule is
 * chosen per strip by L_bestsp; when both do, every rule's candidate of
 * each direction is scored in pairs by the cells of the u x v grid (largest
 * smallest cell count, then fewest cells holding it, then smallest largest
 * count). A given vector is kept: copied when it has the output's size, or
 * completed strip by strip (fullest strips first) when shorter; a given
 * vector may be the output itself (that direction is then left as it is).
 * The two-direction merge with a given vector writes exactly the output's
 * interior Uo[p+1..mu-p-1]; a shortfall is filled with copies of the last
 * value while its multiplicity stays at most the degree.
 * @param[in]  u          the u parameters 0..N; not null.
 * @param[in]  v          the v parameters 0..N; not null.
 * @param[in]  N          highest data index, >= 0.
 * @param[in]  p          degree in u, >= 1.
 * @param[in]  q          degree in v, >= 1.
 * @param[in]  rangeFlag  1: a direction without a given vector uses the range passed.
 * @param[in]  umin       lowest u (rangeFlag 1).
 * @param[in]  umax       highest u (rangeFlag 1).
 * @param[in]  vmin       lowest v (rangeFlag 1).
 * @param[in]  vmax       highest v (rangeFlag 1).
 * @param[in]  Ug         a given u vector (clamped, highest index 2p+1..mu), or null.
 * @param[in]  Vg         a given v vector (clamped, highest index 2q+1..mv), or null.
 * @param[in,out] Uo      the u output: its highest index mu >= 2p+1 is kept, its knots written.
 * @param[in,out] Vo      the v output: its highest index mv >= 2q+1 is kept, its knots written.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITKNR": Uo is Ug and Vo is Vg; an output missing, without a
 *     knot array or too short; a given vector too long, too short or not
 *     clamped; N < 0 or a degree below 1; fewer than two parameters in the
 *     range of a direction that needs interior knots; more interior knots
 *     to place in a direction than p (q) times the number of distinct
 *     parameters strictly inside its range (more control points than the
 *     data can place with multiplicity at most the degree); placed knots
 *     that would lie on an end of the range or repeat more often than the
 *     degree; a merge that cannot fill the interior exactly;
 *   - 15 (allocator's name): out of memory (the knots of a direction
 *     handled before may be written).
 */
KW_API short N_fitknr(double *u, double *v, long N, short p, short q, short rangeFlag,
                      double umin, double umax, double vmin, double vmax, KnotVector *Ug,
                      KnotVector *Vg, KnotVector *Uo, KnotVector *Vo);


/* ==== (section: parametrisation of scattered points by a plane) ==== */

/**
 * @brief Parameters (u, v) for an unordered point cloud from a plane.
 *
 * Mode 1: the plane through origin with the given normal, which must point
 * like xaxis x yaxis within 0.5 degrees; the coordinates are the oblique
 * ones along the unit xaxis and yaxis. Other modes: the plane of least
 * orthogonal distances through the centroid of the points (G_lsqdpl), its
 * first axis built on the coordinate axis most nearly perpendicular to the
 * normal and then turned into the orientation of the smallest enclosing
 * rectangle: L_frp1_1 is sampled over [0, 98] degrees, a side without a
 * larger sample is searched outward in 10-degree steps (the area repeats
 * every 90 degrees) and the bracketed minimum is refined, so a rectangle
 * in any orientation gets its corners onto the corners of the target
 * rectangle. The coordinates are mapped linearly
 * onto [umin, umax] x [vmin, vmax] (the smallest onto the lower end; values
 * above the upper end are clamped to it).
 * @param[in]  points  the points 0..n; not null.
 * @param[in]  n       highest point index, >= 0 (>= 2 for the fitted plane).
 * @param[in]  mode    1 the frame given by the last four arguments; other values fit it.
 * @param[in]  umin    lower end of the u range.
 * @param[in]  umax    upper end of the u range.
 * @param[in]  vmin    lower end of the v range.
 * @param[in]  vmax    upper end of the v range.
 * @param[out] u       n+1 u parameters; not null.
 * @param[out] v       n+1 v parameters; not null.
 * @param[in]  origin  a point of the plane (mode 1).
 * @param[in]  xaxis   the u direction, any length (mode 1).
 * @param[in]  yaxis   the v direction, any length, not parallel to xaxis (mode 1).
 * @param[in]  normal  the plane normal (mode 1).
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITRP1": n < 0, or n < 2 with a fitted plane; mode 1 with the
 *     normal more than 0.5 degrees
 *     from xaxis x yaxis or the angle not measurable (nothing written); a
 *     zero coordinate range along an axis (u and v then hold the unscaled
 *     coordinates);
 *   - the errors of G_lsqdpl, G_prjppl, G_traort, G_vecnor and M_ludcmp;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_fitrp1(Point *points, long n, short mode, double umin, double umax, double vmin,
                      double vmax, double *u, double *v, Point origin, Point xaxis, Point yaxis,
                      Point normal);

/**
 * @brief Area of the axis-aligned bounding rectangle of the frame
 *        coordinates of the running N_fitrp1 turned by angle degrees.
 * @param[in] angle  the angle in degrees.
 * @return the area; -1.0 when no fitted-frame N_fitrp1 is running (the
 *         search state is cleared when it returns).
 */
KW_API double L_frp1_1(double angle);

/* ==== Surface knot removal against data ==== */

/**
 * @brief Removal distances of one surface knot in a range of net columns or rows, into a table and a bound.
 *
 * For the u knot (direction 1) or v knot (direction 2) whose last index is
 * r and multiplicity s, the distance d_k of removing one copy from net
 * column k (u) or net row k (v), k = first..last, by the removal
 * recurrences (homogeneous distances, G_discpo) is added to table[r][k]
 * (u) or table[k][r] (v), and *bound is raised to d_k when d_k is larger.
 * A *bound of DBL_MAX on entry is first set to -1, so the maximum starts
 * afresh. first > last computes nothing.
 * @param[in]     surface    the surface; not null; not changed.
 * @param[in]     r          last index of the knot, p+1..n (u) or q+1..m (v).
 * @param[in]     s          its multiplicity, 1..p+1 (u) or 1..q+1 (v).
 * @param[in]     first      first net column (u) or row (v) index.
 * @param[in]     last       last net column (u) or row (v) index, at most m (u) or n (v).
 * @param[in]     direction  DirectionFlag: 1 u knot, 2 v knot.
 * @param[in,out] table      distance table with the entries [r][first..last]
 *                           (u) or [first..last][r] (v); not null.
 * @param[in,out] bound      the running maximum; not null.
 * @return 0 on success; 1 on failure with NERR set (a DBL_MAX bound is
 *   already -1 then):
 *   - 13 "N_FITSRB": direction other than 1 or 2;
 *   - 14 "N_FITSRB": r or s outside its range, or (first <= last) first < 0
 *     or last beyond the net;
 *   - 15 (the allocator's name): out of memory (nothing else changed).
 */
KW_API short N_fitsrb(Surface *surface, long r, long s, long first, long last, short direction,
                      double **table, double *bound);

/**
 * @brief Remove surface knots in place while every data point stays within tol of its error budget.
 *
 * Greedy: each pass tries one copy of the interior knot with the least
 * removal bound (N_fitsrb distances; ties go to the lowest index, and with
 * direction 3 to v when the least bounds are equal). The trial adds to the
 * error estimate of every data point the removal can move (b with uk[b]
 * inside the supports concerned, rows 0 and n never) its basis value times
 * the knot's error function, the spline over the other direction whose
 * coefficients are the knot's table distances, evaluated at the point's
 * other parameter; a sum above tol (equality passes) marks the knot not
 * removable for the rest of the call. An accepted removal commits the
 * estimates to errors, takes one copy out of every line (the two values of
 * a crossed chain blended) and refreshes the bounds within reach: a bound
 * never decreases, table distances add up. With direction 3 the other
 * direction's table entries follow the net's lines and its knots are
 * measured again on the changed lines. The surface keeps its arrays; only
 * its sizes and knot vectors shrink (U_surcmp compacts it). Removals made
 * before a failure stay, with their estimates.
 * @param[in,out] surface    the surface; reduced in place; not null.
 * @param[in]     uk         u parameters of the data, uk[0..n], increasing,
 *                           inside the u knot range; not null.
 * @param[in]     vl         v parameters vl[0..m], likewise; not null.
 * @param[in,out] errors     the error grid, n + 1 rows of m + 1 estimates;
 *                           grows by the estimates of every accepted removal;
 *                           not null.
 * @param[in]     n          highest u data index.
 * @param[in]     m          highest v data index.
 * @param[in]     tol        the tolerance of every data point; one that is not a
 *                           number passes no trial (nothing is removed).
 * @param[in]     direction  DirectionFlag: 1 u knots, 2 v knots, 3 both.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 13 "N_FITSRA": direction outside 1..3 (nothing changed);
 *   - 6 "N_KNTBAS" or "N_KNTALB": a data parameter outside the knot range;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsra(Surface *surface, double *uk, double *vl, double **errors, long n, long m,
                      double tol, short direction);

/**
 * @brief Remove surface knots in both directions within tol, with further tolerances on the boundary data.
 *
 * N_fitsra with direction 3 on an error grid of its own that starts at
 * zero; a trial also fails when a point of the first or last data column
 * (c = 0, m) would exceed tolV or one of the first or last data row
 * (b = 0, n) tolU. With tolV and tolU at least tol this is N_fitsra on a
 * zero grid.
 * @param[in,out] surface  the surface; reduced in place; not null.
 * @param[in]     uk       u parameters uk[0..n] as for N_fitsra; not null.
 * @param[in]     vl       v parameters vl[0..m]; not null.
 * @param[in]     n        highest u data index.
 * @param[in]     m        highest v data index.
 * @param[in]     tolV     tolerance of the data columns 0 and m.
 * @param[in]     tolU     tolerance of the data rows 0 and n.
 * @param[in]     tol      tolerance of every data point. A tolerance that is not a
 *                         number passes no trial it applies to.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 "N_KNTBAS" or "N_KNTALB": a data parameter outside the knot range;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsrc(Surface *surface, double *uk, double *vl, long n, long m, double tolV,
                      double tolU, double tol);

/**
 * @brief Test that one trial knot removal keeps the directions of given boundary derivatives.
 *
 * N_toosrd writes the removal of one copy of the knot into trial; then, for
 * each boundary the removal moves (a u knot: the v boundaries selected by
 * vEnds, and a u boundary selected by uEnds only when r is p + 1 or the
 * highest row index; a v knot the other way round), the cross-boundary
 * derivative curve of the trial (N_symcbr) is evaluated at the parameter of
 * every given vector, and a cosine below cosU (u boundaries) or cosV (v
 * boundaries) ends the test with *ok = 0. A zero-length vector on either
 * side also gives *ok = 0; its error 17 "G_VECCOS" stays in NERR although
 * the call succeeds. Null vectors are skipped.
 * @param[in]  surface       the surface; not changed; not null.
 * @param[out] trial         a surface with room for surface's sizes; overwritten; not null.
 * @param[in]  r             last index of the knot's run.
 * @param[in]  s             its multiplicity.
 * @param[in]  direction     1 a u knot, 2 a v knot.
 * @param[in]  uEnds         EndSelector of the u boundaries carrying derivatives, 0..3.
 * @param[in]  vEnds         EndSelector of the v boundaries, 0..3.
 * @param[in]  uDerivatives  u derivatives at (uk[0], vl[d]) (start) and (uk[n], vl[d])
 *                           (end), d = 0..m; its start array is required by uEnds 1
 *                           or 3, its end array by 2 or 3; may be null otherwise.
 * @param[in]  vDerivatives  n + 1 pairs of v derivatives at (uk[d], vl[0]) and
 *                           (uk[d], vl[m]), every entry non-null when vEnds is not 0;
 *                           may be null otherwise.
 * @param[in]  uk            u parameters uk[0..n]; not null.
 * @param[in]  vl            v parameters vl[0..m]; not null.
 * @param[in]  n             highest u data index.
 * @param[in]  m             highest v data index.
 * @param[in]  cosU          least cosine at the u boundaries.
 * @param[in]  cosV          least cosine at the v boundaries (one that is not a number
 *                           fails every test it applies to).
 * @param[out] ok            1 when every tested direction holds, else 0; not null.
 * @return 0 on success (also when the test fails); 1 on failure with NERR set:
 *   - 13 "N_FITSTE": direction other than 1 or 2;
 *   - 14 "N_FITSTE": uEnds or vEnds outside 0..3, or a derivative record
 *     they require missing;
 *   - 7, 14 "N_TOOSRD": r or s outside its range;
 *   - the errors of N_symcbr and N_curevn;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitste(Surface *surface, Surface *trial, long r, long s, short direction,
                      short uEnds, short vEnds, EndDerivativeArrays *uDerivatives,
                      EndDerivativePair **vDerivatives, double *uk, double *vl, long n, long m,
                      double cosU, double cosV, short *ok);

/**
 * @brief Remove surface knots in both directions within tolerances on the data and boundary derivative angles.
 *
 * The greedy loop of N_fitsra with direction 3 on bounds alone (N_toosrb):
 * the estimate of a removal at a data point is the knot's bound times its
 * basis value, the same across the removal direction, added to an error
 * grid of the routine's own. A removal is accepted when every estimate
 * stays within tol, those of the data columns 0 and m within tolV and of
 * the data rows 0 and n within tolU, and N_fitste finds every given
 * boundary derivative kept within angleU (u boundaries) or angleV (v
 * boundaries) degrees. The surface keeps its arrays; only its sizes and
 * knot vectors shrink.
 * @param[in,out] surface       the surface; reduced in place; not null.
 * @param[in]     uk            u parameters uk[0..n] as for N_fitsra; not null.
 * @param[in]     vl            v parameters vl[0..m]; not null.
 * @param[in]     uDerivatives  u boundary derivatives, as for N_fitste.
 * @param[in]     vDerivatives  v boundary derivatives, as for N_fitste.
 * @param[in]     n             highest u data index.
 * @param[in]     m             highest v data index.
 * @param[in]     uEnds         EndSelector of the u boundaries carrying derivatives, 0..3.
 * @param[in]     vEnds         EndSelector of the v boundaries, 0..3.
 * @param[in]     tol           tolerance of every data point.
 * @param[in]     tolV          tolerance of the data columns 0 and m.
 * @param[in]     tolU          tolerance of the data rows 0 and n.
 * @param[in]     angleU        angle limit at the u boundaries, degrees (180 never rejects).
 *                              A tolerance or angle that is not a number passes no
 *                              trial it applies to.
 * @param[in]     angleV        angle limit at the v boundaries, degrees.
 * @return 0 on success (NERR may hold a 17 of N_fitste); 1 on failure with NERR set:
 *   - 14 "N_FITSRT": uEnds or vEnds outside 0..3, uEnds 1 or 3 without the
 *     start array, 2 or 3 without the end array, a nonzero vEnds without
 *     the pair array or with a null entry (nothing changed);
 *   - 14 "N_TOOSRB": an interior knot of multiplicity above the degree;
 *   - 6 "N_KNTBAS" or "N_KNTALB": a data parameter outside the knot range;
 *   - the errors of N_fitste;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsrt(Surface *surface, double *uk, double *vl, EndDerivativeArrays *uDerivatives,
                      EndDerivativePair **vDerivatives, long n, long m, short uEnds, short vEnds,
                      double tol, double tolV, double tolU, double angleU, double angleV);

/* ==== Grid fits within a tolerance ==== */

/**
 * @brief Fit a grid of points within a tolerance by a surface of given degrees with few knots.
 *
 * From chord-length parameters, the grid is interpolated at the start
 * degrees (N_fitsiu on N_fitkni knots) and its knots are removed within tol
 * (N_fitsra, direction 3, against an error grid of the routine's own).
 * Then, while a degree is below its maximum, both degrees that can rise go
 * up by one: the knots come from the reduced ones (source 1: style 1 adds
 * one copy of each end knot, any other style one copy of every distinct
 * knot) or from the current parameters (N_fitkna, one control point more
 * per direction); the grid is refitted by least squares (N_fitsau), every
 * interior data point is inverted onto the result (N_gprsin, distance
 * 1e-4 of the grid's extent, cosine 1e-6) from its current parameters,
 * which take the ones found, and knots are removed again. A raise beyond
 * the data count, a failed refit or inversion, or an interior point beyond
 * tol starts over with both start degrees one higher (each capped), the
 * parameters and error grid reset. The result always has degrees pmax,
 * qmax; at those start degrees it is the interpolant with its knots
 * removed. A success may leave in NERR the error of a refit or inversion
 * that caused a restart.
 * @param[in]  grid    the grid of Points, (r+1) x (s+1); not null.
 * @param[in]  r       highest u data index, r >= pmax.
 * @param[in]  s       highest v data index, s >= qmax.
 * @param[in]  ps      start u degree, 1..pmax.
 * @param[in]  pmax    u degree of the result, 1..min(DMAX, 28).
 * @param[in]  qs      start v degree, 1..qmax.
 * @param[in]  qmax    v degree of the result, 1..min(DMAX, 28).
 * @param[in]  tol     the largest distance of a data point from the surface, >= 0.
 * @param[in]  style   read when source is 1: 1 keeps the interior knots, any
 *                     other value gives the knots of an exact degree elevation.
 * @param[in]  source  1: knots of a raised degree from the reduced ones; any
 *                     other value: from the parameters.
 * @param[out] out     the non-rational result; empty (compacted at the end) or
 *                     with room for (r, s, pmax, qmax, r+pmax+1, s+qmax+1) (keeps
 *                     its arrays); not null.
 * @param[in,out] stack  the caller's stack; out's arrays are allocated on it.
 * @return 0 on success; 1 on failure with NERR set (out keeps whatever
 *   sizes and values it had reached):
 *   - 14 "N_FITSAE": pmax > r or qmax > s; pmax < ps or qmax < qs; ps or
 *     qs below 1; tol below 0 or NaN (out untouched);
 *   - 9 "N_FITSAE": pre-allocated out too small;
 *   - the errors of N_fitspa, N_fitsiu, N_fitsra, N_fitkna and U_surcmp;
 *   - 15 (the allocator's name): out of memory, also inside a refit or an
 *     inversion.
 */
KW_API short N_fitsae(Point **grid, long r, long s, short ps, short pmax, short qs, short qmax,
                      double tol, short style, short source, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Interpolate a grid with optional boundary derivatives, then remove knots within tolerances and angles.
 *
 * A direction's end state (0 none, 1 start, 2 end, 3 both) marks the ends
 * where at least one derivative is given and adds 0, 1, 1 or 2 control
 * points. Chord-length parameters, knots by N_fitkni, N_fitknt or N_fitknd
 * by the end state, interpolation by N_fitsit (each derivative taken as a
 * direction and given the length of its line), then N_fitsrt with the five
 * tolerances. A result whose sizes shrank is compacted. A grid closed in a
 * direction without derivatives fails in N_fitsit (9 or 14 "N_FITSIT"):
 * its closure rule needs two more control points than are prepared.
 * @param[in]  grid          the grid of Points, (r+1) x (s+1); not null.
 * @param[in]  r             highest u data index.
 * @param[in]  s             highest v data index.
 * @param[in]  p             u degree, 1..min(DMAX, 28); at least 2 with u derivatives.
 * @param[in]  q             v degree, likewise for v.
 * @param[in]  uDerivatives  u derivatives at (u_0, v_j) and (u_r, v_j), entries may be
 *                           null; null for none.
 * @param[in]  vDerivatives  r + 1 non-null pairs of v derivatives at (u_i, v_0) and
 *                           (u_i, v_s); null for none.
 * @param[in]  tol           tolerance of every data point.
 * @param[in]  tolV          tolerance of the data columns 0 and s.
 * @param[in]  tolU          tolerance of the data rows 0 and r.
 * @param[in]  angleU        angle limit at the u boundaries, degrees.
 * @param[in]  angleV        angle limit at the v boundaries, degrees.
 * @param[out] out           the non-rational result; empty or large enough for the
 *                           interpolant; not null.
 * @param[in,out] stack      the caller's stack; out's arrays are allocated on it.
 * @return 0 on success (NERR may hold a 17 of N_fitste); 1 on failure with NERR set:
 *   - 3 "N_FITSAT": p or q below 1 (out untouched);
 *   - 9 "N_FITSAT": pre-allocated out too small;
 *   - the errors of N_fitspa, N_fitsit, N_fitsrt and U_surcmp;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsat(Point **grid, long r, long s, short p, short q,
                      EndDerivativeArrays *uDerivatives, EndDerivativePair **vDerivatives,
                      double tol, double tolV, double tolU, double angleU, double angleV,
                      Surface *out, AllocationStack *stack);

/**
 * @brief Approximate points within a tolerance on a knot vector shared by a family of curves.
 *
 * Interpolates with knots snapped to the shared vector (N_fitcik, blend 1), removes knots within
 * tol class by class, the fit's own new knots before the shared ones (N_fitcrp; with a tangent
 * the knot next to that end is kept), optionally refits by least squares with a growing
 * control count until every inner datum lies within tol (inversions with distance tolerance
 * 0.01 tol and ITLIM lowered to 10; an inversion stopped at the limit uses its best point and
 * its error 12 is cleared), removes knots again, and replaces the shared vector by a new record
 * holding each knot value as often as the larger of its multiplicities in the old vector and
 * in the result (a copy of the result's knots for the first member). ITLIM is restored on every
 * exit. A success may leave an earlier error in NERR.
 * @param[in]  points  data Q[0..n]; not null.
 * @param[in]  n       highest data index, n >= p.
 * @param[in]  p       degree, 2..DMAX; the shared vector must be of degree p.
 * @param[in,out] Ts   start tangent or null; rescaled in place when flag is 1 (as N_fitcik).
 * @param[in,out] Te   end tangent or null; rescaled in place when flag is 1.
 * @param[in]  flag    tangent flag passed to the fits (1 rescales).
 * @param[in]  tol     tolerance on the distance of each inner datum (model units), > 0.
 * @param[in,out] shared  the family's shared vector pointer (*shared null before the first
 *                     member); not null; unchanged on failure.
 * @param[in]  refit   0: no least-squares refit; any other value: refit.
 * @param[out] curve   the result; empty or with room for n + 3 control points and n + p + 4
 *                     knots; not null.
 * @param[in,out] curve_stack   the stack of the curve's arrays.
 * @param[in,out] shared_stack  the stack owning the shared vector and its replacement.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 14 "N_FITCEK": p < 2 or n < p;
 *   - 9 "N_FITCEK": a pre-allocated curve too small;
 *   - 4 "N_FITCEK": a shared vector invalid for degree p;
 *   - the errors of the fits, the removals, the compaction and of an inversion other than 12,
 *     passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitcek(Point *points, long n, short p, Point *Ts, Point *Te, short flag, double tol,
                      KnotVector **shared, short refit, Curve *curve,
                      AllocationStack *curve_stack, AllocationStack *shared_stack);

/* ==== Surface through rows of points within a tolerance ==== */

/**
 * @brief Approximate rows of points of differing counts by a surface within a tolerance.
 *
 * Every row is approximated by a curve in v of degree pv on one knot vector
 * shared by all rows (N_fitcek within f2 tol), the rows' curves are made
 * compatible, and their control points are approximated column by column by
 * curves in u of degree pu on another shared vector (within f1 tol); these
 * give the net. Given boundary curves replace the first and last row or
 * column curve (their data rows are then not read). With f3 > 0 knots are
 * then removed in both directions within f3 tol, except interior knots
 * whose values are knots of the boundary curves of that direction.
 * @param[in]  rows     n + 1 rows of points, row i along v with points 0..c[i]; not null.
 * @param[in]  n        highest row index, at least pu.
 * @param[in]  c        highest point index of each row, each at least pv; not null.
 * @param[in]  p        degree in u, 2..DMAX (raised to that of a given u curve).
 * @param[in]  q        degree in v, 2..DMAX (raised to that of a given v curve).
 * @param[in]  tol      the tolerance (model units).
 * @param[in]  f1       fraction of tol for the column curves.
 * @param[in]  f2       fraction of tol for the row curves.
 * @param[in]  f3       fraction of tol for the knot removal (0 or less: none);
 *                      f1 + f2 + f3 <= 1.
 * @param[in,out] uCurves  null, or two curves along u (either may be null): entry
 *                      0 the boundary at the v start, 1 at the v end; non-rational;
 *                      raised and made compatible in place on curveStack.
 * @param[in,out] vCurves  null, or two curves along v: entry 0 the first row
 *                      curve (u start), 1 the last; as uCurves.
 * @param[out] out      the surface of degrees (pu, pv), prepared on stack (empty,
 *                      or large enough).
 * @param[in,out] curveStack  the stack owning the boundary curves.
 * @param[in,out] stack  the caller's stack; receives the result.
 * @return 0 on success; 1 on failure with NERR set (boundary curves keep the
 *         changes already made):
 *   - 14 "N_FITSAP": f1 + f2 + f3 > 1, or a rational boundary curve;
 *   - 3 "N_TOOCDE": a degree raised beyond DMAX;
 *   - 14 "N_FITCEK": a row with fewer than pv + 1 points, fewer than pu + 1
 *     rows, or a degree below 2;
 *   - 9 "N_FITSAP": a pre-allocated result too small;
 *   - the compatibility, approximation and knot-removal errors passed on;
 *   - 15 (the allocator's name): out of memory.
 */
KW_API short N_fitsap(Point **rows, long n, long *c, short p, short q, double tol, double f1,
                      double f2, double f3, Curve **uCurves, Curve **vCurves, Surface *out,
                      AllocationStack *curveStack, AllocationStack *stack);

/* ==== (section: scattered-data least-squares surface fits) ==== */

/**
 * @brief Weighted least-squares surface fit to scattered points with (u, v)
 *        parameters, optionally inside boundary curves and cross-boundary
 *        derivative curves.
 *
 * A non-rational surface of (n+1) x (m+1) control points and degrees (p, q)
 * minimises the weighted squared distances to the points inside its knot
 * ranges. A point of weight 0 or less adds no row; a weight w other than 1
 * scales its row and datum by sqrt(w). Boundary curves fix the net's border
 * columns 0 and m and rows n and 0 (written in this order, so a corner
 * comes from a curve along v); a derivative curve fixes the column or row
 * next to its boundary: P = boundary point +- (knot span / degree) x
 * derivative point. Curves of lower degree are raised, curves with fewer
 * control points refined to the surface's knots (the caller's curves stay
 * unchanged). Knots: U and V copied when given, else those of a boundary
 * curve of that direction completed from the data, else placed from the
 * data by N_fitknr (over the range of the points of non-zero weight when W
 * is given). The fixed control points move to the right-hand side; the
 * free ones solve the system by singular value decomposition (assembled
 * storage), by the normal equations, or by the caller's solver. With
 * implicit storage the matrix is read through L_fetcha while the fit runs.
 * @param[in]  Q        the points 0..N; not null.
 * @param[in]  W        N+1 weights, or null for weight 1 everywhere.
 * @param[in]  u        N+1 u parameters; not null.
 * @param[in]  v        N+1 v parameters; not null.
 * @param[in]  N        highest point index; N+1 >= (n+1)(m+1).
 * @param[in]  BC       the boundary curves (non-rational; entries may be
 *                      null), or null for none.
 * @param[in]  DC       the cross-boundary derivative curves (an entry needs
 *                      the boundary curve of the same entry and the knots of
 *                      the cross direction given), or null; null when BC is.
 * @param[in]  n        highest control-point index in u, >= max(1, p).
 * @param[in]  m        highest control-point index in v, >= max(1, q).
 * @param[in]  p        degree in u, 1..DMAX.
 * @param[in]  q        degree in v, 1..DMAX.
 * @param[in]  U        n+p+2 clamped u knots, or null.
 * @param[in]  V        m+q+2 clamped v knots, or null.
 * @param[in]  storage  ObservationStorage: 1 assembled, 2 implicit.
 * @param[in]  method   LeastSquaresMethod with the built-in solver: 1 SVD
 *                      (assembled only; singular values at or below the
 *                      largest times the column count K+1 times 6e-8 are
 *                      dropped, so the cut does not grow with the number of
 *                      points), 2 normal equations.
 * @param[in]  choice   1 (KW_SOLVER_BUILT_IN) the built-in method, other
 *                      values the caller's solver.
 * @param[in]  solver   the caller's LeastSquaresSolver (read when choice is
 *                      not 1; not null then): called with (A, null, R, K, B,
 *                      X) in assembled and (null, L_fetcha, R, K, B, X) in
 *                      implicit storage.
 * @param[out] out      the surface, prepared on stack (empty, or large enough).
 * @param[in,out] stack the caller's stack; receives the result.
 * @return 0 on success; 1 on failure with NERR set (the result keeps sizes
 *         and knots once they are set; the module state read by L_fetcha is
 *         cleared on every return):
 *   - 11 "M_SVDSBF": method 1 with a largest singular value at or below
 *     6e-8;
 *   - 14 "N_FITSR1": n < 1, m < 1, N+1 < (n+1)(m+1), n < p, m < q, DC without
 *     BC, implicit storage with the built-in SVD, a null Q, u, v, out, stack
 *     or needed solver; a derivative curve without its boundary curve or
 *     without the cross-direction knots; an empty or inconsistent curve
 *     record, a rational curve, a curve degree above the surface degree;
 *     curves of one direction with different counts or knots, more control
 *     points than the surface, or knots that disagree with U (V); curves
 *     that fix every control point; no more accepted rows than free points;
 *   - 3 "N_FITSR1": p or q outside 1..DMAX (after the checks above);
 *   - 13 "N_FITSR1": a storage code other than 1 or 2, a method other than
 *     1 or 2 with the built-in solver; the caller's solver returned 1 (any
 *     error it set is replaced);
 *   - the errors of N_fitknr, N_toocde, N_toocrf, U_surchk, N_kntalb,
 *     M_svdcpf, M_svdsbf, M_ludpiv and M_pofbpv (11 for a singular system);
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_fitsr1(Point *Q, double *W, double *u, double *v, long N, SurfaceBoundaryCurves *BC,
                      SurfaceBoundaryCurves *DC, long n, long m, short p, short q, double *U,
                      double *V, short storage, short method, short choice,
                      LeastSquaresSolver solver, Surface *out, AllocationStack *stack);

/**
 * @brief Entries of the implicit observation matrix of the running N_fitsr1.
 *
 * Row r and column c (both >= 0): the product of row r's u and v basis
 * values belonging to column c's control point, 0 outside the row's
 * support, into out[0]. Row r >= 0 with column < 0: the whole row,
 * out[0..K]; row < 0 with column c >= 0: the whole column, out[0..R]. Only
 * meaningful while N_fitsr1 runs with implicit storage (in its solve step).
 * @param[in]  row     row number 0..R, or negative for a whole column.
 * @param[in]  column  column number 0..K, or negative for a whole row.
 * @param[out] out     room for the entries asked for; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "N_FITSR1": both indices negative, row above R or column above K,
 *     or no implicit matrix (no fit running, assembled storage);
 *   - 14 "N_FITSR1": out null.
 */
KW_API short L_fetcha(long row, long column, double *out);

/**
 * @brief Weighted least-squares surface fit to scattered points with (u, v)
 *        parameters and to first partial derivatives at some of them.
 *
 * As N_fitsr1 without curves, with implicit storage and the normal
 * equations (read through L_fetcha2), and with a row for every
 * u-derivative Du[k] at the parameters of point iu[k] (the first
 * derivatives of the u basis in place of its values) and every
 * v-derivative Dv[k] at point iv[k]. Derivative data inside the knot
 * ranges with weight above 0 add rows; a weight w other than 1 scales the
 * row and the datum by sqrt(w).
 * @param[in]  Q    the points 0..N; not null.
 * @param[in]  W    N+1 weights, or null.
 * @param[in]  u    N+1 u parameters; not null.
 * @param[in]  v    N+1 v parameters; not null.
 * @param[in]  N    highest point index; N+1 >= (n+1)(m+1).
 * @param[in]  Du   u-derivative vectors 0..nu, or null for none.
 * @param[in]  Wu   nu+1 weights of the u-derivatives, or null.
 * @param[in]  nu   highest u-derivative index; negative for none.
 * @param[in]  iu   nu+1 point indices in 0..N; not null with u-derivatives.
 * @param[in]  Dv   v-derivative vectors 0..nv, or null for none.
 * @param[in]  Wv   nv+1 weights of the v-derivatives, or null.
 * @param[in]  nv   highest v-derivative index; negative for none.
 * @param[in]  iv   nv+1 point indices in 0..N; not null with v-derivatives.
 * @param[in]  n    highest control-point index in u, >= max(1, p).
 * @param[in]  m    highest control-point index in v, >= max(1, q).
 * @param[in]  p    degree in u, 1..DMAX.
 * @param[in]  q    degree in v, 1..DMAX.
 * @param[in]  U    n+p+2 clamped u knots, or null to place them from the data.
 * @param[in]  V    m+q+2 clamped v knots, or null.
 * @param[out] out  the surface, prepared on stack (empty, or large enough).
 * @param[in,out] stack the caller's stack; receives the result.
 * @return 0 on success; 1 on failure with NERR set (the module state read by
 *         L_fetcha2 is cleared on every return):
 *   - 14 "N_FITSR2": n < 1, m < 1, N+1 < (n+1)(m+1), n < p, m < q, a null Q,
 *     u, v, out or stack, a null index array with derivative data, an index
 *     outside 0..N; no more rows than control points;
 *   - 3 "N_FITSR2": p or q outside 1..DMAX;
 *   - 4 "N_FITSR2": a given knot vector with ends not p+1-fold (q+1),
 *     decreasing knots or an interior knot repeated more than p (q) times;
 *   - the errors of N_fitknr, U_surchk, N_kntalb, N_kntadb, M_ludpiv and
 *     M_pofbpv;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_fitsr2(Point *Q, double *W, double *u, double *v, long N, Point *Du, double *Wu,
                      long nu, long *iu, Point *Dv, double *Wv, long nv, long *iv, long n, long m,
                      short p, short q, double *U, double *V, Surface *out,
                      AllocationStack *stack);

/**
 * @brief Entries of the implicit observation matrix of the running N_fitsr2.
 *
 * As L_fetcha, over the rows (point rows, then u- and v-derivative rows)
 * and columns of N_fitsr2; only meaningful while N_fitsr2 runs.
 * @param[in]  row     row number 0..R, or negative for a whole column.
 * @param[in]  column  column number 0..K, or negative for a whole row.
 * @param[out] out     room for the entries asked for; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "N_FITSR2": both indices negative, row above R or column above K,
 *     or no fit running;
 *   - 14 "N_FITSR2": out null.
 */
KW_API short L_fetcha2(long row, long column, double *out);

/* ==== (section: parametrisation of scattered points on boundary-curve surfaces) ==== */

/**
 * @brief Parameters (u, v) for an unordered point cloud by inversion on the
 *        bilinear Coons surface of four boundary curves.
 *
 * The Coons surface of copies of the curves runs over [ua, ub] (the range
 * of the v-min curve) by [va, vb] (that of the u-max curve). It is sampled
 * on a grid of 40 x 40 intervals (60 along a direction whose mean boundary
 * length is more than 20 times the other's), and each point is inverted by
 * N_gprsin (distance tolerance 2 MTOL, cosine 1e-5, ITLIM lowered to 20)
 * from its nearest and second-nearest grid node; the nearer foot of a
 * successful inversion gives its parameters. A point whose parameters lie
 * within 1e-6 of a range from an edge of the domain is reported with code
 * 1; a point whose two inversions both fail gets (ua, va) and code 2 (the
 * failure's code stays in NERR; the routine goes on).
 * @param[in]  points   the points 0..n; not null.
 * @param[in]  n        highest point index, >= 0.
 * @param[in]  curves   the four boundary curves in the order v-min, u-max,
 *                      v-max, u-min; all given, non-rational, opposite
 *                      curves with identical knot vectors; not changed.
 * @param[out] u        n+1 u parameters, all written; not null.
 * @param[out] v        n+1 v parameters, all written; not null.
 * @param[out] last     the highest index of the report lists, -1 when no
 *                      point is reported; not null.
 * @param[out] indices  the reported point numbers, ascending, last+1 longs on
 *                      stack, or null when none; not null.
 * @param[out] codes    their codes (1 on or beyond the border, 2 not
 *                      inverted), or null when none; not null.
 * @param[in,out] stack the caller's stack; receives the two lists.
 * @return 0 on success; 1 on failure with NERR set (u and v may be partly
 *         written; ITLIM has its value at entry after every return):
 *   - 14 "N_FITRP2": a null argument, n < 0, a missing, empty or rational
 *     curve, or opposite curves whose knot vectors differ (before anything
 *     is allocated);
 *   - the errors of U_curcop, N_ascblc, N_gprcle and N_surevg;
 *   - 15 (allocator's name): out of memory (also inside an inversion).
 */
KW_API short N_fitrp2(Point *points, long n, SurfaceBoundaryCurves *curves, double *u, double *v,
                      long *last, long **indices, long **codes, AllocationStack *stack);

/**
 * @brief Parameters (u, v) for an unordered point cloud by projection onto
 *        a base surface spanning four boundary curves, or onto the caller's
 *        surface.
 *
 * With a base surface only the projection by N_gprpsp runs (no curve is
 * read, no random number drawn). Otherwise the bilinear Coons surface of
 * copies of the curves is built; kind 6 projects onto it at once. Other
 * kinds draw a random sample of trunc(n fraction)+1 distinct points among
 * points 0..n-1 (M_inrand) and, for kinds 7 and 8, project it onto that
 * surface. Kind 7 replaces the base surface by the biquadratic
 * least-squares surface (N_fitsr1, (nu+1) x (nv+1) control points, knots
 * from the data) through the projected sample and equal-chord samples of
 * the four curves; kind 8 by the bicubic Coons surface (check 0) whose
 * cross-boundary derivative curves are fitted to the projected sample by
 * N_asccd3 and scaled to the mean magnitudes Lv^2/(Lu+Lv) (along pair A)
 * and Lu^2/(Lu+Lv) (along pair B), Lu and Lv the mean lengths of the pairs
 * (a curve of mean magnitude 0 stays unscaled). Any other kind projects
 * onto the bilinear surface after the draw. The points are then projected
 * by N_gprpsp with the border band dropped.
 * @param[in]  points    the points 0..n; not null.
 * @param[in]  n         highest point index, >= 0 (>= 1 when a sample is drawn).
 * @param[in]  pairA     the v-min and v-max curves (along u); not read with a
 *                       base surface, else not null, both curves given.
 * @param[in]  pairB     the u-min and u-max curves (along v); as pairA.
 * @param[in]  nearest   1 projects only the points nearest to a grid point of
 *                       the surface, other values all points.
 * @param[in]  kind      BaseSurfaceKind: 6 bilinear Coons, 7 least squares,
 *                       8 bicubic Coons; others as 6 after the draw.
 * @param[in]  tol       the sampling tolerance of the final projection, > 0.
 * @param[in]  fraction  the sample fraction, 0 <= fraction < 1 with
 *                       trunc(n fraction) < n (read when a sample is drawn).
 * @param[in]  nu        highest control-point index of the kind-7 surface in
 *                       u, or of the kind-8 derivative curves along pair A;
 *                       negative: the larger one of pair A's curves.
 * @param[in]  nv        the same in v, along pair B.
 * @param[in]  base      the surface to project onto, or null to build one.
 * @param[out] found     copies of the points that found a foot, on stack; not null.
 * @param[out] u         their u parameters, on stack; not null.
 * @param[out] v         their v parameters, on stack; not null.
 * @param[out] count     the highest index of the three arrays (-1: none); not null.
 * @param[in,out] stack  the caller's stack; receives the result arrays.
 * @return 0 on success; 1 on failure with NERR set (the results are written
 *         only by a successful final projection):
 *   - 14 "N_FITRP3": a null argument, n < 0; without a base surface a
 *     missing pair or curve, or (for a kind other than 6) a fraction outside
 *     [0, 1) or with trunc(n fraction) >= n (before anything is built or
 *     drawn); kind 8 with n <= 2 (nu + nv) (after the sampling);
 *   - the errors of U_curcop, N_ascblc, N_gprpsp, N_curesp, N_fitsr1,
 *     N_asccd3, N_gprcle, N_curadm and N_ascbbc;
 *   - 15 (allocator's name): out of memory.
 */
KW_API short N_fitrp3(Point *points, long n, OppositeCurvePair *pairA, OppositeCurvePair *pairB,
                      short nearest, short kind, double tol, double fraction, long nu, long nv,
                      Surface *base, Point **found, double **u, double **v, long *count,
                      AllocationStack *stack);

KW_END_DECLS

#endif /* KNOTWORK_FITTING_H */
