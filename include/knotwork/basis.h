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
/* *value = w_i N(i,p)(u) / W(u) for the weight function W; error 11 when
 * the overflow guard refuses the division (W(u) = 0), nothing written. */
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
/* *value = w[i][j] N(i,p)(u) N(j,q)(v) / w(u, v) for the weight function w;
 * error 11 when the overflow guard refuses the division (w(u, v) = 0),
 * nothing written. */
KW_API short N_sfnrbf(SurfaceFunction *w, long i, long j, double u, double v, short sideU,
                      short sideV, double *value);

/* *out = the surface point at (u, v); allocates nothing. */
KW_API short N_surevn(Surface *surface, double u, double v, short sideU, short sideV,
                      Point *out);
/* D[k][l] = the Euclidean partial derivatives in the given shape (orders at
 * most 5). Its scratch table lives in the call's frame for du, dv <= 2 and
 * degrees up to 7; a larger one comes from the heap and is freed again
 * (error 15 "N_SURDER" when the heap is exhausted). */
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
/* *length = the arc length of the Bezier curve P within the tolerance.
 * Pieces are halved until polygon and chord differ by at most their share
 * of the tolerance, or by no more than the rounding of those lengths (a few
 * ulps of the polygon length, and the noise of control points a few ulps
 * of the piece's largest coordinate), so that a tolerance of 0 or below
 * what doubles resolve ends at that rounding. Error 14 "B_ARCLEN" for a
 * negative or NaN tolerance or p < 0; error 12 "B_ARCLEN" when a piece is
 * still not flat after 56 halvings (no length written). */
KW_API short B_arclen(ControlPoint *P, short p, double tolerance, double *length);
/* One halving step of the arc length: adds polygon + chord of every
 * accepted piece to *sum and leaves the accepted total difference in
 * *allowance (never more than on entry). Flatness and the depth bound as
 * for B_arclen; errors 14 and 12 under "B_RECLEN". */
KW_API short B_reclen(ControlPoint *P, short p, double *allowance, double *sum);

/* ==== Elementary transforms, power forms, knot derivatives, simple curves, unclamping ==== */
/* (section: elementary tools) */

/* -- Power-form curves and surfaces -- */
/* A power-form piece holds homogeneous power-basis coefficients in the raw
 * parameter (p+1 of them, or (p+1) x (q+1) for a patch: rows for the
 * powers of u) and its interval [a, b] (and [c, d]) as the two knots of
 * each knot vector. A record of another shape gives error 14. */

/* *out = the point of the power-form curve at u in [a, b]; allocates nothing. */
KW_API short N_cplevn(Curve *piece, double u, Point *out);
/* D[0..k] = the point and its derivatives at u (k at most 5; error 14 for
 * u outside [a, b] or a bad k); allocates nothing. */
KW_API short N_cplder(Curve *piece, double u, long k, Point *D);
/* The same curve re-expressed on [c, d]: into out, prepared on outStack, or
 * (out = piece) into a new coefficient array on inStack that replaces the
 * piece's, whose old array is released from inStack. */
KW_API short N_cplrep(Curve *piece, double c, double d, Curve *out, AllocationStack *inStack,
                      AllocationStack *outStack);
/* *out = the point of the power-form surface at (u, v). */
KW_API short N_splevn(Surface *surface, double u, double v, Point *out);
/* table[k][l], k = 0..du, l = 0..dv (each at most 5) = the partial
 * derivatives in the DerivativeTableShape (entries outside it are 0);
 * one heap work block, freed again. */
KW_API short N_splder(Surface *surface, double u, double v, short shape, long du, long dv,
                      Point **table);
/* The same patch re-expressed on [a, b] x [c, d]: into out (prepared on
 * outStack) or in place on inStack as for N_cplrep. */
KW_API short N_splrep(Surface *in, double a, double b, double c, double d, Surface *out,
                      AllocationStack *inStack, AllocationStack *outStack);

/* -- Elementary curve transforms -- */
/* All maps act on the homogeneous control points (weights unchanged). The
 * matrix, translation, rotation and scaling routines make a 2-D curve 3-D
 * (z = 0) first. */

/* Maps every control point by the homogeneous transform T. */
KW_API void N_curtra(Curve *curve, RealMatrix *T);
/* Translates every control point by v. */
KW_API void N_curtrl(Curve *curve, Point v);
/* Rotates the curve by angle degrees about the axis through axisPoint
 * along axisDirection; 0, or 1 (error 17 for a zero direction, or 15). */
KW_API short N_currot(Curve *curve, double angle, Point axisPoint, Point axisDirection);
/* Scales every control point about centre by the per-axis factors. */
KW_API void N_cursca(Curve *curve, Point centre, Point factors);
/* Multiplies all four coordinates of every control point by s. */
KW_API void N_curswe(Curve *curve, double s);
/* out (or the curve itself) = the curve translated by v, same degree and
 * knots. */
KW_API short N_curtrn(Curve *curve, Point v, Curve *out, AllocationStack *stack);
/* out (or the curve itself) = the curve run backwards,
 * C'(u) = C(U[0] + U[m] - u). */
KW_API short N_currev(Curve *curve, Curve *out, AllocationStack *stack);
/* out (or the curve itself) = the curve projected onto the plane, mode a
 * ProjectionMode; central projection makes the result rational. 0, or 1
 * with error 9, 15, 13, 17, 14 (direction parallel to the plane) or 11 (a
 * control point on or behind the eye); nothing is written on error 11. */
KW_API short N_curprj(Curve *curve, PlaneProjection proj, short mode, Curve *out,
                      AllocationStack *stack);
/* Maps the knots affinely onto [a, b] (unchanged when the ends already
 * are a and b). */
KW_API void N_curkts(Curve *curve, double a, double b);

/* -- Elementary surface transforms and control-net queries -- */
/* Maps of the control points keep a 2-D net 2-D. */

/* out (or in itself) = the surface with direction 1 (u) or 2 (v)
 * reversed; 0, or 1 with error 13, 9 or 15. */
KW_API short N_surrev(Surface *in, short direction, Surface *out, AllocationStack *stack);
/* Rotates the surface by angle degrees about the axis through axisPoint
 * along axisDirection; 0, or 1 (error 17, or 15). */
KW_API short N_surrot(Surface *surface, double angle, Point axisPoint, Point axisDirection);
/* Scales every control point about centre by the per-axis factors. */
KW_API void N_sursca(Surface *surface, Point centre, Point factors);
/* Multiplies all four coordinates of every control point by s. */
KW_API void N_surswe(Surface *surface, double s);
/* Maps every control point by the homogeneous transform T. */
KW_API void N_surtra(Surface *surface, RealMatrix *T);
/* Translates every control point by v. */
KW_API void N_surtrl(Surface *surface, Point v);
/* Maps the knots affinely onto [umin, umax] x [vmin, vmax]; a direction
 * whose range already matches is not touched. */
KW_API void N_surkts(Surface *surface, double umin, double umax, double vmin, double vmax);
/* out (or in itself) = the surface projected onto the plane (errors as for
 * N_curprj). */
KW_API short N_surprj(Surface *in, short mode, PlaneProjection proj, Surface *out,
                      AllocationStack *stack);
/* The smallest and largest weight (the weight marker when non-rational)
 * and the smallest and largest distance of the control points from the
 * origin. */
KW_API void N_surmwp(Surface *surface, double *wmin, double *wmax, double *dmin, double *dmax);

/* -- Derivatives with respect to a knot -- */
/* The knot t_j = U[j] must be interior (p < j <= m-p-1) with multiplicity
 * below p; flag is a KnotRunEnd (1 first of its run of equal knots, 2
 * last), side an EvaluationSide; dir (1 u knots, 2 v knots) a
 * DirectionFlag, another value error 13. Non-rational objects give the
 * rates of the plain basis. */

/* *d = dN(i,p)(u)/dt_j; 0, or 1 with error 6, 3, 7, 14, 13, 21 or 15. */
KW_API short N_kntbdk(KnotVector *knots, long i, long j, short p, double u, short flag,
                      short side, double *d);
/* *d = dR(i)(u)/dt_j of the curve's rational basis. */
KW_API short N_kntrck(Curve *c, long i, long j, double u, short flag, short side, double *d);
/* d[0..p+1] = the rates of N(j-p-1+l,p)(u), l = 0..p+1. */
KW_API short N_kntadk(KnotVector *knots, long j, short p, double u, short flag, short side,
                      double *d);
/* d[0..p+1] = the rates of the rational R(c-p-1+l)(u), c = j moved to the
 * end of the knot's run that faces u. */
KW_API short N_kntakr(Curve *curve, long j, double u, short flag, short side, double *d);
/* *out = dC(u)/dt_j, the rate at which the curve point moves. */
KW_API short N_curdrk(Curve *curve, long j, double u, short flag, short side, Point *out);
/* *out = df(u)/dt_j of a scalar function. */
KW_API short N_cfndrk(CurveFunction *f, long j, double u, short flag, short side, double *out);
/* *d = dR(i,j)(u,v)/dt_k for knot k of the u (dir 1) or v (dir 2) knots. */
KW_API short N_kntrsk(Surface *s, long i, long j, long k, double u, double v, short dir,
                      short flag, short sideU, short sideV, double *d);
/* values[a][b] = d(N(a)(u) N(b)(v))/dt_k for the affected products (p+2 x
 * q+1 for a u knot, p+1 x q+2 for a v knot) and *span = the span in the
 * other direction. */
KW_API short N_kntask(KnotVector *U, KnotVector *V, short p, short q, long k, double u,
                      double v, short dir, short flag, short sideU, short sideV, double **values,
                      long *span);
/* The same table for the rational basis of the surface. */
KW_API short N_kntasr(Surface *s, long k, double u, double v, short dir, short flag, short sideU,
                      short sideV, double **values, long *span);
/* *d = df(u,v)/dt_k of a scalar surface function. */
KW_API short N_sfndrk(SurfaceFunction *f, long k, double u, double v, short dir, short flag,
                      short sideU, short sideV, double *d);
/* *out = dS(u,v)/dt_k, the rate at which the surface point moves. */
KW_API short N_surdrk(Surface *s, long k, double u, double v, short dir, short flag, short sideU,
                      short sideV, Point *out);

/* -- Simple curves, extremes and unclamping -- */

/* out = the degree-1 segment from start to start + direction on knots
 * 0, 0, 1, 1; 0, or 1 with error 9 or 15. */
KW_API short N_curlin(Point start, Point direction, Curve *out, AllocationStack *stack);
/* out = the degree-1 segment from first to second. */
KW_API short N_curln2(Point first, Point second, Curve *out, AllocationStack *stack);
/* out = a curve of degree p with n+1 control points all at the point, on
 * uniform clamped knots over [0, 1]; error 14 for p < 0, n < p or p > DMAX. */
KW_API short N_curpoi(Point point, long n, short p, Curve *out, AllocationStack *stack);
/* The smallest and largest weight (the weight marker when non-rational)
 * and the smallest and largest distance of the control points from the
 * origin. */
KW_API void N_curmwp(Curve *curve, double *wmin, double *wmax, double *dmin, double *dmax);
/* Unclamps both ends in place, continuing the knot spacing of the opposite
 * end; the curve is unchanged on its domain. A degree below 1 or
 * inconsistent sizes: error 14, nothing changed. */
KW_API void N_curunc(Curve *curve);
/* Unclamps in place onto the caller's knots, then copies them into the
 * curve; knots of another highest index: error 14, nothing changed. */
KW_API void N_curunu(Curve *curve, KnotVector *knots);
/* Unclamps direction 1 (u), 2 (v) or 3 (both) in place (another value
 * changes nothing); sizes it cannot work on: error 14, nothing changed. */
KW_API void N_surunc(Surface *surface, short direction);
/* The same onto the caller's knots of each processed direction, which are
 * then copied in; knots of another highest index: error 14, nothing changed. */
KW_API void N_suruuv(Surface *surface, KnotVector *uknots, KnotVector *vknots, short direction);


/* ==== Knot lists, merging and re-ranging ==== */
/* (section: knot lists) */
/* Output KnotVectors supplied by the caller hold knots 0..m of their
 * incoming highest index m: a list that would not fit gives error 9 and
 * nothing is written. */

/* out = r copies of every distinct interior knot, ascending; error 4 when a
 * knot's multiplicity plus r would exceed p. */
KW_API short N_kntiml(KnotVector *knots, short p, long r, KnotVector *out);
/* out = the knots merged with the ascending new knots X (a new knot goes
 * before an equal old one); error 4 unless X lies strictly inside
 * (U[p], U[m-p]). */
KW_API short N_kntref(KnotVector *knots, short p, KnotVector *X, KnotVector *out);
/* out = the sorted knots to insert so that a change stays inside [a, b]: a
 * up to multiplicity ra, b up to rb, and k midpoints of the longest
 * intervals between a, the knots strictly between and b. */
KW_API short N_kntrki(KnotVector *knots, short p, double a, double b, long k, long ra, long rb,
                      KnotVector *out);
/* *out = k new knots on the stack, ascending: each the midpoint of the
 * then longest non-empty span (the first on ties). */
KW_API short U_kntadd(double *U, long m, short p, long k, double **out, AllocationStack *stack);
/* *out = the knots to insert (ascending, on the stack; *last their highest
 * index, -1 for none) so that the averages of p-1 consecutive knots
 * separate the values X[0..nx], with a and b extra averages before the
 * first and after the last value; p at least 2. */
KW_API short U_kntref(double *U, long m, short p, double *X, long nx, long a, long b,
                      double **out, long *last, AllocationStack *stack);
/* Maps the knot vector in place onto the range: end runs of p+1 knots set
 * exactly, interior knots affinely; nothing changes when the ends already
 * are the range's. */
KW_API void N_kntsca(KnotVector *knots, short p, Interval range);

/* add1 = the interior knots K1 lacks, add2 = those K2 lacks (values within
 * PTOL count as one, missing copies listed). When the ends differ by more
 * than PTOL the vector of shorter range is first re-ranged in place onto
 * the other's. No status: a refusal (error 9 for a list without room) is
 * left in NERR and writes nothing. */
KW_API void N_kntkvm(KnotVector *K1, KnotVector *K2, short p, KnotVector *add1,
                     KnotVector *add2);
/* *out = n+1 lists on the stack: the knots each vector needs for the union
 * of all vectors, values within 1e-8 snapped to one value in place. */
KW_API short N_kntmer(KnotVector **vectors, long n, KnotVector ***out, AllocationStack *stack);
/* *out = n+1 lists: every distinct interior value (within tol) a vector
 * lacks, once; vectors off the common range are re-ranged in place. */
KW_API short N_kntmik(KnotVector **vectors, long n, double tol, KnotVector ***out,
                      AllocationStack *stack);
/* *out = n+1 lists for the largest multiplicities of values within tol;
 * matched runs are replaced in place by their average. */
KW_API short N_kntmrt(KnotVector **vectors, long n, double tol, KnotVector ***out,
                      AllocationStack *stack);
/* 1 while some vector k still has positions[k] below its highest index,
 * else 0: the scan tests of N_kntmer, N_kntmik and N_kntmrt. */
KW_API short L_notdon(long *positions, KnotVector **vectors, long n);
KW_API short L_notfi1(long *positions, KnotVector **vectors, long n);
KW_API short L_notfi2(long *positions, KnotVector **vectors, long n);

KW_END_DECLS

#endif /* KNOTWORK_BASIS_H */
