/* knotwork basis routines. */
#ifndef KNOTWORK_BASIS_H
#define KNOTWORK_BASIS_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Knot spans, basis functions, curve, surface and scalar-function evaluation ==== */
/* (section: evaluation) */
/* Spans: U[0..m] with degree p has spans p..m-p-1. side is an
 * EvaluationSide: 1 takes U[s] <= u < U[s+1], 2 takes U[s] < u <= U[s+1].
 * A parameter outside [U[p], U[m-p]] that passes the range test gets the
 * nearest end span. Degrees above 28 give error 3, whatever DMAX holds. */

/* *span = the knot span of u by the side's rule (u = U[m-p] with side 1 and
 * u = U[p] with side 2 give the end span); 6 or 13 on failure. */
KW_API short N_kntfsp(KnotVector *knots, short p, double u, short side, long *span);
/* The span of u and the number of knots equal to u (p+1 at the domain
 * ends). */
KW_API short N_kntfsm(KnotVector *knots, short p, double u, short side, long *span,
                      long *multiplicity);
/* *count = the number of non-empty spans between U[p] and U[m-p]. */
KW_API void N_kntnsp(KnotVector *knots, short p, long *count);
/* The lengths of the shortest and the longest non-empty span. */
KW_API void N_kntsls(KnotVector *knots, short p, double *shortest, double *longest);
/* The distinct knots and their multiplicities, allocated on the stack;
 * *last = their highest index. */
KW_API short N_kntdkm(KnotVector *knots, double **values, long **multiplicities, long *last,
                      AllocationStack *stack);
/* *node = the Greville node of control point i (end knots at both ends). */
KW_API short N_kntcnd(KnotVector *knots, short p, long i, double *node);
/* The two consecutive nodes low <= u <= high and the index of the lower. */
KW_API short N_kntnds(KnotVector *knots, short p, double u, double *low, double *high, long *i);
/* *t = the knot whose insertion makes u a node (u strictly inside). */
KW_API short N_kntikn(KnotVector *knots, short p, double u, double *t);

/* *value = N(i,p)(u); the domain ends give 1 for the end function whatever
 * the side; allocates nothing. */
KW_API short N_kntbas(KnotVector *knots, long i, short p, double u, short side, double *value);
/* ders[0..n_d] = the value and derivatives of N(i,p) at u (orders above p
 * are 0); scratch on a stack of its own. */
KW_API short N_kntbad(KnotVector *knots, long i, short p, double u, short side, long n_d,
                      double *ders);
/* The same with the caller's scratch: table (p+1) x (p+1), work p+1
 * entries; allocates nothing; reports as "N_KNTBAD". */
KW_API short N_kntbad_fast(KnotVector *knots, long i, short p, double u, short side, long n_d,
                           double *ders, double **table, double *work);
/* The largest value of N(i,p) and where it lies (Newton on N' within tol). */
KW_API short N_kntmax(KnotVector *knots, long i, short p, double tol, double *maximum,
                      double *at);
/* The smallest and largest value of N(i,p) on each of its p+1 spans, and
 * where its peak lies. */
KW_API short N_kntmma(KnotVector *knots, long i, short p, double tol, double *mins,
                      double *maxs, double *at);

/* N[0..p] = the non-zero basis functions at u (functions span-p..span),
 * *span their span; allocates nothing. */
KW_API short N_kntalb(KnotVector *knots, short p, double u, short side, double *N, long *span);
/* Rows N[i][0..p] and spans for the ascending parameters u[0..n]. */
KW_API short N_kntabu(KnotVector *knots, short p, double *u, long n, short side, double **N,
                      long *span);
/* D[r][0..p], r = 0..k: the r-th derivatives of the non-zero basis
 * functions at u (rows above p are 0), and their span. */
KW_API short N_kntadb(KnotVector *knots, short p, double u, short side, long k, double **D,
                      long *span);
/* D[r][j][i]: the same for the ascending parameters u[0..n], spans span[i]. */
KW_API short N_kntadu(KnotVector *knots, short p, double *u, long n, short side, long k,
                      double ***D, long *span);
/* R[r][0..p], r = 0..k: derivatives of the rational basis functions of a
 * rational curve at u, and their span. */
KW_API short N_kntacd(Curve *curve, double u, short side, long k, double **R, long *span);
/* g[0..m-p-1] = the Greville abscissae (end knots at both ends). */
KW_API void N_kntand(KnotVector *knots, short p, double *g);
/* Inserts k midpoints, each into the first longest span, in place; the
 * knot array must have room for k more knots. */
KW_API void N_kntadd(KnotVector *knots, short p, long k);

/* *out = the curve point at u; allocates nothing. */
KW_API short N_curevn(Curve *curve, double u, short side, Point *out);
/* D[0..k] = the point and its derivatives at u (k at most 5; orders above
 * the degree of a non-rational curve are 0); allocates nothing. */
KW_API short N_curder(Curve *curve, double u, short side, long k, Point *D);
/* *out = the homogeneous curve point at u (markers of the control points). */
KW_API short N_curevr(Curve *curve, double u, short side, ControlPoint *out);
/* D[0..k] = the homogeneous point and its derivatives at u (any k). */
KW_API short N_currdr(Curve *curve, double u, short side, long k, ControlPoint *D);

/* *value = f(u). */
KW_API short N_cfnevn(CurveFunction *f, double u, short side, double *value);
/* d[0..k] = f(u) and its derivatives (orders above the degree are 0). */
KW_API short N_cfnder(CurveFunction *f, double u, short side, long k, double *d);
/* *value = w_i N(i,p)(u) / W(u) for the weight function W. */
KW_API short N_cfnrbf(CurveFunction *W, long i, double u, short side, double *value);

/* DerivativeTableShape: 1 with du = dv selects the triangle k + l <= du,
 * anything else the rectangle k <= du, l <= dv. Tables out[k][l][i][j]
 * hold the (k, l) derivative of the basis function (su-p+i, sv-q+j). */

/* The tensor-product basis-derivative table at (u, v) (orders at most 5)
 * and the two spans; allocates nothing. */
KW_API short N_kntabd(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, double ****out, long *su, long *sv);
/* The same for the rational basis of a rational surface. */
KW_API short N_kntasd(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, double ****out, long *su, long *sv);

/* *value = f(u, v) of a scalar surface function. */
KW_API short N_sfnevn(SurfaceFunction *f, double u, double v, short sideU, short sideV,
                      double *value);
/* values[a][b] = f(us[a], vs[b]) on the grid of ascending parameters. */
KW_API short N_sfnevg(SurfaceFunction *f, double *us, double *vs, long nu, long nv, short sideU,
                      short sideV, double **values);
/* ders[k][l], k = 0..ku, l = 0..kv: the partial derivatives at (u, v). */
KW_API short N_sfnder(SurfaceFunction *f, double u, double v, short sideU, short sideV, long ku,
                      long kv, double **ders);
/* *value = w[i][j] N(i,p)(u) N(j,q)(v) / w(u, v) for the weight function w. */
KW_API short N_sfnrbf(SurfaceFunction *w, long i, long j, double u, double v, short sideU,
                      short sideV, double *value);

/* *out = the surface point at (u, v); allocates nothing. */
KW_API short N_surevn(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *out);
/* D[k][l] = the Euclidean partial derivatives in the given shape (orders at
 * most 5); its scratch table comes from the heap and is freed again. */
KW_API short N_surder(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, Point **D);
/* D[k][l] = the homogeneous partial derivatives of the weighted surface. */
KW_API short N_surrdr(Surface *surface, double u, double v, short sideU, short sideV,
                      short shape, long du, long dv, ControlPoint **D);
/* grid[a][b] = the points on the grid of ascending parameters. */
KW_API short N_surevg(Surface *surface, double *us, double *vs, long nu, long nv, short sideU,
                      short sideV, Point **grid);
/* *out = the surface point at the (x, y) of the curve point at t, clamped
 * into the parameter rectangle. */
KW_API short N_suresc(Surface *surface, Curve *curve, double t, Point *out);

/* Single rational basis functions (weights of a non-rational object count
 * as 1) and dispatchers that pick the rational or the plain routine. */

/* *value = R(i)(u) of a rational curve, N(i,p)(u) otherwise. */
KW_API short N_kntcbf(Curve *c, long i, double u, short side, double *value);
/* *value = R(i)(u) = w_i N(i,p)(u) / W(u). */
KW_API short N_kntrcb(Curve *c, long i, double u, short side, double *value);
/* d[0..k] = the derivatives of R(i) at u. */
KW_API short N_kntrcd(Curve *c, long i, double u, short side, long k, double *d);
/* All non-zero rational (or plain) basis functions of a curve and their
 * derivatives at u, and their span. */
KW_API short N_kntcad(Curve *c, double u, short side, long k, double **ders, long *span);
/* *value = R(i,j)(u, v) of a rational surface, N(i,p)(u) N(j,q)(v)
 * otherwise. */
KW_API short N_kntsbf(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                      double *value);
/* *value = R(i,j)(u, v) = w_ij N(i,p)(u) N(j,q)(v) / W(u, v). */
KW_API short N_kntrsb(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                      double *value);
/* d[k][l], k = 0..ku, l = 0..kv: the mixed derivatives of R(i,j). */
KW_API short N_kntrsd(Surface *s, long i, long j, double u, double v, short sideU, short sideV,
                      long ku, long kv, double **d);
/* The rational (or tensor-product) basis-derivative table of a surface. */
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
