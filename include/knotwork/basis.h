/* knotwork basis routines. */
#ifndef KNOTWORK_BASIS_H
#define KNOTWORK_BASIS_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Knot spans, basis functions, curve, surface and scalar-function evaluation ==== */
/* (section: evaluation) */

/* ==== Bernstein and Bezier algorithms ==== */
/* (section: bezier) */
/* A Bezier piece is its bare coefficient array on [0, 1]: p+1 control
 * points (or doubles), or p+1 row pointers to q+1 entries for a patch.
 * Coefficient matrices are RealMatrix records built once per degree by the
 * caller; an empty record makes the routine build the matrix for the call
 * in a record of its own (the caller's record stays empty). All routines
 * return 0, or 1 with NERR set, unless noted. */

/* N[0..p] = the Bernstein values B(i,p)(t), t in [0, 1]; allocates nothing. */
KW_API short B_allber(short p, double t, double *N);
/* *value = B(i,p)(t) for 0 <= i <= p and t in [0, 1]. */
KW_API short B_bernst(short p, long i, double t, double *value);
/* *out = the point at t of the Bezier curve P[0..p]. */
KW_API short B_curevn(ControlPoint *P, short p, double t, Point *out);
/* *out = the value at t of the Bezier function c[0..p]. */
KW_API short B_cfnevn(double *c, short p, double t, double *out);
/* *out = the point at (u, v) of the Bezier patch P[0..p][0..q]. */
KW_API short B_surevn(ControlPoint **P, short p, short q, double u, double v, Point *out);
/* *out = the value at (u, v) of the Bezier surface function c[0..p][0..q]. */
KW_API short B_sfnevn(double **c, short p, short q, double u, double v, double *out);

/* The (p+t+1) x (p+1) matrix raising a Bezier piece of degree p by t,
 * prepared on the given stack. */
KW_API short B_cdemat(short p, long t, RealMatrix *M, AllocationStack *stack);
/* Q[lo..hi] = the control points of the curve P raised from degree p to p+t. */
KW_API short B_cdegel(ControlPoint *P, short p, long t, RealMatrix *M, long lo, long hi,
                      ControlPoint *Q);
/* g[lo..hi] = the coefficients of the function f raised from degree p to p+t. */
KW_API short B_fdegel(double *f, short p, long t, RealMatrix *M, long lo, long hi, double *g);
/* One column (direction 1) or row (direction 2) of a patch raised by t:
 * entries lo..hi of line index of Q. */
KW_API short B_sdegel(ControlPoint **P, short p, long t, RealMatrix *M, short direction, long lo,
                      long hi, long index, ControlPoint **Q);
/* The same for a Bezier surface function. */
KW_API short B_sfndel(double **f, short p, long t, RealMatrix *M, short direction, long lo,
                      long hi, long index, double **g);
/* The coefficients of the degree reduction from p (p >= 2) into a, b, c, d. */
KW_API void B_degrco(short p, double *a, double *b, double *c, double *d);
/* Q[0..p-1] = the curve P reduced from degree p by one; *bound = the largest
 * deviation between the two. */
KW_API short B_cdegre(ControlPoint *P, short p, double *a, double *b, double *c, double *d,
                      ControlPoint *Q, double *bound);
/* One column (direction 1, degree p) or row (direction 2, degree q) of a
 * patch reduced by one degree, with that line's deviation bound. */
KW_API short B_sdegre(ControlPoint **P, short p, short q, short direction, long index, double *a,
                      double *b, double *c, double *d, ControlPoint **Q, double *bound);

/* The lower-left matrix taking Bezier coefficients of degree p to power
 * coefficients in t, prepared on the given stack. */
KW_API short B_powmat(short p, RealMatrix *M, AllocationStack *stack);
/* Its inverse: power coefficients to Bezier coefficients. */
KW_API short B_ipomat(short p, RealMatrix *M, AllocationStack *stack);
/* The upper-right matrix re-expressing a polynomial in a variable over
 * [c, d] as one in a variable over [a, b]. */
KW_API short B_repmat(short p, double a, double b, double c, double d, RealMatrix *M,
                      AllocationStack *stack);
/* The upper-right matrix re-expressing a polynomial in a variable over
 * [a, b] as one in a variable over [c, d]. */
KW_API short B_iremat(short p, double a, double b, double c, double d, RealMatrix *M,
                      AllocationStack *stack);
/* Q[0..p] = the power coefficients in u on [a, b] of the Bezier curve P. */
KW_API short B_cbepow(ControlPoint *P, short p, RealMatrix *M, double a, double b,
                      ControlPoint *Q, AllocationStack *stack);
/* Q[0..p] = the Bezier control points of the power-form piece A on [a, b]. */
KW_API short B_cpobez(ControlPoint *A, short p, RealMatrix *M, double a, double b,
                      ControlPoint *Q, AllocationStack *stack);
/* Q = the power coefficients in u, v of the Bezier patch P on the given
 * rectangle. */
KW_API short B_sbepow(ControlPoint **P, short p, short q, RealMatrix *Mu, RealMatrix *Mv,
                      double umin, double umax, double vmin, double vmax, ControlPoint **Q,
                      AllocationStack *stack);
/* Q = the Bezier control points of the power-form patch A on the given
 * rectangle. */
KW_API short B_spobez(ControlPoint **A, short p, short q, RealMatrix *Mu, RealMatrix *Mv,
                      double umin, double umax, double vmin, double vmax, ControlPoint **Q,
                      AllocationStack *stack);

/* The (p+q+1) x (p+1) matrix of the product of Bezier pieces of degrees p
 * and q, prepared on the given stack. */
KW_API short B_cprmat(short p, short q, RealMatrix *M, AllocationStack *stack);
/* h[lo..hi] = the coefficients of the product f g of two Bezier functions. */
KW_API short B_cfnprt(double *f, short p, double *g, short q, RealMatrix *M, long lo, long hi,
                      double *h);
/* Q[lo..hi] = the curve f times the rational curve P (weights raised, not
 * multiplied). */
KW_API short B_cfncur(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo,
                      long hi, ControlPoint *Q);
/* Q[lo..hi] = f times the homogeneous polynomial of P (weights multiplied). */
KW_API short B_cfncu4(double *f, short p, ControlPoint *P, short q, RealMatrix *M, long lo,
                      long hi, ControlPoint *Q);
/* Q[lo..hi] = the cross product P x R of two Bezier curves. */
KW_API short B_curcro(ControlPoint *P, short p, ControlPoint *R, short q, RealMatrix *M, long lo,
                      long hi, ControlPoint *Q);
/* num[lo..hi] (and den[lo..hi] when rational) = the dot product P . R of
 * two Bezier curves as numerator and denominator functions. */
KW_API short B_curprt(ControlPoint *P, short p, ControlPoint *R, short q, RealMatrix *M, long lo,
                      long hi, double *num, double *den);
/* h[ulo..uhi][vlo..vhi] = the product of two Bezier surface functions. */
KW_API short B_sfnprt(double **f, short p, short q, double **g, short r, short s, RealMatrix *Mu,
                      RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi, double **h);
/* Q[ulo..uhi][vlo..vhi] = the surface function f times the rational patch S. */
KW_API short B_sfnsur(double **f, short p, short q, ControlPoint **S, short r, short s,
                      RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
                      ControlPoint **Q);
/* Q[ulo..uhi][vlo..vhi] = the cross product P x R of two Bezier patches. */
KW_API short B_surcro(ControlPoint **P, short p, short q, ControlPoint **R, short r, short s,
                      RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
                      ControlPoint **Q);
/* The dot product P . R of two Bezier patches as numerator (and, when
 * rational, denominator) surface functions. */
KW_API short B_surprt(ControlPoint **P, short p, short q, ControlPoint **R, short r, short s,
                      RealMatrix *Mu, RealMatrix *Mv, long ulo, long uhi, long vlo, long vhi,
                      double **num, double **den);

/* L, R = the pieces of the Bezier curve P on [0, t] and [t, 1], each on [0, 1]. */
KW_API short B_csplit(ControlPoint *P, short p, double t, ControlPoint *L, ControlPoint *R);
/* Q = the segment beyond the start (side 1) or end (side 2) of P: the
 * continuation of its polynomial (flag 0) or its point reflection (flag 1);
 * T holds binomial rows 0..p, or is null. */
KW_API short B_cextsd(ControlPoint *P, short p, short side, short flag, long **T,
                      ControlPoint *Q);
/* out = the patch adjacent to the single Bezier patch S across a boundary
 * in direction 1 (u) or 2 (v); out may be S. */
KW_API short B_sextsd(Surface *S, short direction, short side, short flag, long **T,
                      Surface *out, AllocationStack *stack);
/* Q[0..p k] = the curve P composed with the Bezier function f of degree k. */
KW_API short B_crepar(ControlPoint *P, short p, double *f, short k, long **T, ControlPoint *Q);

/* P[0..3] = the cubic Bezier curve through Q[0..3] at chord-length
 * parameters. */
KW_API short B_gcubin(Point *Q, ControlPoint *P);
/* P[0..n] = the Bezier curve of degree n through Q[0..n] at chord-length
 * parameters. */
KW_API short B_gcurin(Point *Q, long n, ControlPoint *P);
/* *length = the arc length of the Bezier curve P within the tolerance. */
KW_API short B_arclen(ControlPoint *P, short p, double tolerance, double *length);
/* One halving step of the arc length: adds polygon + chord of every
 * accepted piece to *sum and leaves the accepted total difference in
 * *allowance. */
KW_API short B_reclen(ControlPoint *P, short p, double *allowance, double *sum);

/* ==== Elementary transforms, power forms, knot derivatives, simple curves, unclamping ==== */
/* (section: elementary tools) */


KW_END_DECLS

#endif /* KNOTWORK_BASIS_H */
