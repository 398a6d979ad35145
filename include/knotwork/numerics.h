/* knotwork numerics routines. */
#ifndef KNOTWORK_NUMERICS_H
#define KNOTWORK_NUMERICS_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Polynomials, binomials, random numbers, sorting, searching, bucket tables, clustering, LU solves, matrix products ==== */
/* (section: numerics-basic) */

/* -- Polynomials and binomial tables -- */
/* d[j] = j-th derivative at x of sum a[i] x^i (i = 0..n), j = 0..k. */
KW_API void M_polder(double *a, long n, double x, long k, double *d);
/* Newton root of sum a[i] x^i from x0, clamped to [lo, hi]; 0, or 1 with
 * error 11 (refused step) or 12 (no convergence within ITLIM). */
KW_API short M_polnew(double *a, long n, double x0, double lo, double hi, double tol,
                      double *root);
/* Real roots of a x^2 + b x + c (ascending) and their count 0..2; 0, or 1
 * with error 11 when a division is refused. */
KW_API short M_quades(double a, double b, double c, double *x1, double *x2, long *count);
/* Turn row n-1 of the binomial coefficients (in row) into row n. */
KW_API void M_pascal(long *row, long n);
/* Fill rows 0..n of the binomial triangle: T[i][j] = C(i, j). */
KW_API void M_pastri(long **T, long n);
/* Point of the homogeneous power-form curve sum c[i] u^i. */
KW_API void M_cplevn(ControlPoint *c, long n, double u, Point *out);
/* Point of the homogeneous power-form surface sum c[i][j] u^i v^j. */
KW_API void M_splevn(ControlPoint **c, long n, long m, double u, double v, Point *out);

/* -- Random numbers and array utilities -- */
/* Next pseudo-random number, 0..2147483646 (state 7 at load, never reseeded). */
KW_API long M_inrand(void);
/* Coin flip from the next random number: 2 when odd, 1 when even. */
KW_API long M_fliflo(void);
/* Largest (selector 2) or smallest (1) of a[0..n]; a[0] for other selectors. */
KW_API long M_i1mima(long *a, long n, short selector);
KW_API double M_r1mima(double *a, long n, short selector);
/* Largest (2) or smallest (1) of a[0..n][0..m]; a[0][0] for other selectors. */
KW_API long M_i2mima(long **a, long n, long m, short selector);
KW_API double M_r2mima(double **a, long n, long m, short selector);
/* Exchange two values (markers included). */
KW_API void M_inswap(long *a, long *b);
KW_API void M_reswap(double *a, double *b);
KW_API void M_poswap(Point *a, Point *b);
KW_API void M_cpswap(ControlPoint *a, ControlPoint *b);

/* -- Sorting and searching -- */
/* Shell sorts of a[0..n] into ascending order (not stable). */
KW_API void M_ishell(long *a, long n);
KW_API void M_rshell(double *a, long n);
/* The same, with perm[k] = position before sorting of the key now at k. */
KW_API void M_ishel2(long *a, long n, long *perm);
KW_API void M_rshel2(double *a, long n, long *perm);
/* The same, reordering a companion array with the keys. */
KW_API void M_rishel(double *a, long *companion, long n);
KW_API void M_rrshel(double *a, double *companion, long n);
/* *out = index of an entry of the ascending a[0..n] equal to x, or -1. */
KW_API void M_intfel(long *a, long n, long x, long *out);
/* *out = index of an entry of the increasing a[0..n] within PTOL of x, or -1. */
KW_API void M_rinsch(double *a, long n, double x, long *out);
/* *out = left index of the interval of the ascending a[0..n] holding x under
 * rule 1 [a_i, a_i+1), 2 (a_i, a_i+1] or 12 (a_i, a_i+1), or -1; 0, or 1
 * with error 13 for another rule. */
KW_API short M_intfsp(long *a, long n, long x, short rule, long *out);
KW_API short M_reafsp(double *a, long n, double x, short rule, long *out);

/* -- Bucket table of reals -- */
/* n+1 buckets, each null or an ascending array of distinct doubles ended by
 * +DBL_MAX; x in [lo, hi] belongs to bucket trunc((x - lo) / (hi - lo) n). */
typedef double **RealBucketTable;
/* *table = new table of n+1 empty buckets on the stack; 0, or 1 with error
 * 14 (n < 0) or 15. */
KW_API short M_inrhas(RealBucketTable *table, long n, AllocationStack *stack);
/* Insert x unless a value within PTOL is in its bucket (+1 on *counter per
 * insertion); 0, or 1 with error 14 (x outside [lo, hi], hi = lo, n < 0, a
 * value not a number) or 15. */
KW_API short M_uprhas(RealBucketTable table, long n, double lo, double x, double hi,
                      long *counter, AllocationStack *stack);
/* Write every stored value, buckets 0..n in order, to out (ascending). */
KW_API void M_rerhas(RealBucketTable table, long n, double *out);

/* -- Clustering of reals -- */
/* Split values[0..n] into runs whose members lie within tol of their mean;
 * *r = last run index, means (selector 2, 3), member lists and highest
 * member indices (selector 1, 3) on the stack; 0, or 1 with error 14 (n < 0,
 * tol negative or not a number) or 15. */
KW_API short M_reaclu(double *values, long n, double tol, short selector, double **means,
                      long *r, double ***members, long **counts, AllocationStack *stack);

/* -- LU factorisation and solves -- */
/* Factor a full or banded square matrix in place, A = L U without pivoting;
 * 0, or 1 with error 7 (not square), 14 (kind) or 11 (pivot below LUDT). */
KW_API short M_ludcmp(RealMatrix *A);
/* Solve L U x = b with the factors of M_ludcmp (b may be x); 0, or 1 with
 * error 7, 14, 11 (refused division) or 15. */
KW_API short M_rafoba(RealMatrix *A, double *b, double *x);
/* Solve for n+1 Points (kind 1) or ControlPoints (kind 2) into ControlPoints
 * x; scratch on the stack; 0, or 1 with error 7, 14, 13 (kind), 11 or 15. */
KW_API short M_forbac(RealMatrix *A, void *data, short kind, ControlPoint *x,
                      AllocationStack *stack);
/* Factor a full square matrix in place with scaled partial pivoting, row
 * exchanges in perm (n+1 longs); 0, or 1 with error 7, 14, 11 or 15. */
KW_API short M_ludpiv(RealMatrix *A, long *perm);
/* Solve in place over b with the factors and exchanges of M_ludpiv; 0, or 1
 * with error 7 (also an exchange out of range), 14 or 11. */
KW_API short M_rafbpv(RealMatrix *A, long *perm, double *b);
/* Solve for n+1 Points into non-rational ControlPoints x (a 2-D right side
 * keeps its z marker); 0, or 1 with error 7, 14, 11 or 15. */
KW_API short M_pofbpv(RealMatrix *A, long *perm, Point *data, ControlPoint *x);

/* -- Matrix products, transposes and printing -- */
/* R = A B (neither banded); 0, or 1 with error 7 (sizes), 14, 9 or 15. */
KW_API short M_rmamul(RealMatrix *A, RealMatrix *B, RealMatrix *R, AllocationStack *stack);
/* R = A B^T (neither banded); 0, or 1 with error 7, 14, 9 or 15. */
KW_API short M_rmamtr(RealMatrix *A, RealMatrix *B, RealMatrix *R, AllocationStack *stack);
/* R = A A^T, full (A not banded); 0, or 1 with error 14, 9 or 15. */
KW_API short M_rmamtm(RealMatrix *A, RealMatrix *R, AllocationStack *stack);
/* T = A^T (T may be A); T's storage on stack_t, A's owned by stack_a; 0, or
 * 1 with error 9, 14 or 15. */
KW_API short M_rmatrp(RealMatrix *A, RealMatrix *T, AllocationStack *stack_a,
                      AllocationStack *stack_t);
/* out[i] = sum over the stored columns j of row i of A[i][j] in[j]; 0. */
KW_API short M_rmapoi(RealMatrix *A, Point *in, Point *out);
/* The same with ControlPoints (markers carried by the terms); 0. */
KW_API short M_rmacpt(RealMatrix *A, ControlPoint *in, ControlPoint *out);
/* Q = A P B^T for square A, B (not banded) and a grid P of ControlPoints;
 * 0, or 1 with error 7 or 14. */
KW_API short M_rmcprm(RealMatrix *A, ControlPoint **P, RealMatrix *B, ControlPoint **Q);
/* Print A on standard output (sizes, kind, band width, stored entries). */
KW_API void M_prtrma(RealMatrix *A);

/* ==== Decompositions, least squares and fits of lines, planes, circles and spheres ==== */
/* (section: decompositions and fits) */

/* -- Singular value decomposition -- */
/* A = U W V^T of rows 0..m, columns 0..n (m >= n): U over A, the n+1
 * singular values (unsorted) in W, V in V; 0, or 1 with error 14 (m < n),
 * 12 (no convergence within 30 passes) or 15. */
KW_API short M_svdcpf(double **A, double *W, double **V, long m, long n);
/* x = V W^-1 U^T b from a decomposition, b of Points (kind 1), ControlPoints
 * (2) or doubles (3), x of ControlPoints (kinds 1, 2) or doubles (3); edit 1
 * first zeroes every W[j] <= max W m 6e-8 in place; 0, or 1 with error 14,
 * 11 (all negligible, or a refused division), 13 (kind) or 15. */
KW_API short M_svdsbf(double **U, double *W, double **V, long m, long n, void *b, short kind,
                      short edit, void *x);

/* -- Symmetric eigen decomposition -- */
/* Eigenvalues (unsorted) of the symmetric A (lower triangle read) into
 * values, unit eigenvectors as the columns of the full V prepared on the
 * stack; 0, or 1 with error 7 (not square), 14 (banded), 9, 11, 12 or 15. */
KW_API short M_rmaevv(RealMatrix *A, double *values, RealMatrix *V, AllocationStack *stack);
/* sqrt(a^2 + b^2) without overflow or underflow; 0 only when both are 0. */
KW_API double L_pythag(double a, double b);

/* -- Least squares and inverses -- */
/* x (m+1) minimising |A x - b| for A of n+1 > m+1 rows (full storage), by
 * the normal equations; 0, or 1 with error 7 (not more rows than columns),
 * 14 (banded) or the errors of the product and pivoted solves. */
KW_API short M_lsslsy(RealMatrix *A, double *b, double *x);
/* Full inverse of the square full or banded A by unpivoted LU (factored 0:
 * A is factored in place first; else A holds those factors); 0, or 1 with
 * error 7, 14, 9, 11 or 15. */
KW_API short M_rmainv(RealMatrix *A, short factored, RealMatrix *result, AllocationStack *stack);
/* Full inverse of the square full A by pivoted LU (A overwritten); 0, or 1
 * with error 7, 14, 9, 11 or 15. */
KW_API short M_rmaivp(RealMatrix *A, RealMatrix *result, AllocationStack *stack);
/* Inverse of the square full A through its singular values, negligible ones
 * dropped (the pseudo-inverse); A unchanged; 0, or 1 with error 7, 14, 9,
 * 11, 12 or 15. */
KW_API short M_rmaivs(RealMatrix *A, RealMatrix *result, AllocationStack *stack);
/* result = pseudo-inverse of the (n+1) x (n+1) row array A (both allocated
 * by the caller); 0, or 1 with the errors of the decomposition and solve. */
KW_API short M_svdinv(double **A, long n, double **result);

/* -- Least-squares lines and planes -- */
/* Line through the centroid of points[0..n] along the mean of the centroid
 * differences turned to one side, with the mean and largest point distance;
 * 0, or 1 with error 11 (no points), 17 (no direction) or a callee's. */
KW_API short G_lsqdln(Point *points, long n, Point *base, Point *direction, double *mean,
                      double *largest);
/* Plane through the centroid of points[0..n] normal to the least scatter,
 * with the mean and largest point distance; 0, or 1 with error 11 (no
 * points) or a callee's. */
KW_API short G_lsqdpl(Point *points, long n, Point *centroid, Point *normal, double *mean,
                      double *largest);
/* Regression line a x + b y + c = 0 (a^2 + b^2 = 1) of the x, y of
 * points[0..n]; 0, or 1 with error 14 (n < 0), 11 or a callee's. */
KW_API short G_lsqln2(Point *points, long n, double *a, double *b, double *c);
/* 3-D line of points[0..n] as the meet of two planar regressions (base and
 * direction); 0, or 1 with error 14 (n < 0), 11 or a callee's. */
KW_API short G_lsqln3(Point *points, long n, Point *base, Point *direction);
/* Regression plane a x + b y + c z + d = 0 (unit normal) of points[0..n];
 * 0, or 1 with error 14 (n < 0), 11 or a callee's. */
KW_API short G_lsqpln(Point *points, long n, double *a, double *b, double *c, double *d);
/* Unit dominant normal of the grid rows grid[0..n][0..m] by power iteration
 * until the change is below tol degrees; 0, or 1 with error 12 (no
 * convergence in 20 steps), 14 (no cell), 17 or a callee's. */
KW_API short G_mxapln(Point **grid, long n, long m, double tol, Point *normal);

/* -- Circles and spheres -- */
/* Least-squares circle of the x, y of points[0..n]; found 0 when they lie on
 * a line within tol (selector 3 mean, 2 largest distance); 0, or 1 with
 * error 13, 11 or a callee's. */
KW_API short G_lsqcir(Point *points, long n, double tol, short selector, double *cx, double *cy,
                      double *radius, double *mean, double *largest, short *found);
/* Least-squares sphere of points[0..n]; found 0 when they lie on a plane
 * within tol; 0, or 1 with error 13, 11 or a callee's. */
KW_API short G_lsqsph(Point *points, long n, double tol, short selector, double *cx, double *cy,
                      double *cz, double *radius, double *mean, double *largest, short *found);
/* Circle through three points; found 0 for a degenerate triangle; 0, or 1
 * after a callee's failure. */
KW_API short G_circer(Point P0, Point P1, Point P2, Point *centre, double *radius, short *found);
/* Sphere through four points; found 0 for a flat tetrahedron; 0, or 1 with
 * error 17 or a callee's. */
KW_API short G_sphcer(Point P0, Point P1, Point P2, Point P3, Point *centre, double *radius,
                      short *found);
/* 1 when the three points form no proper triangle within tol, else 0. */
KW_API long G_aretrl(double tol, Point P0, Point P1, Point P2);
/* out[0] = the circle point at angle t (degrees), out[1..k] its derivatives
 * with respect to the angle in radians. */
KW_API void G_cirder(double r, double t, long k, Point centre, Point X, Point Y, Point *out);

/* ==== Intersections, inside tests, implicit forms, projections, arc deviation, collinearity, transformation matrices ==== */
/* (section: geometric primitives) */

/* -- Implicit forms of lines and planes -- */
/* A point of the line a x + b y + c = 0 and its unit direction
 * (b, -a, 0) / |(a, b)|; 0, or 1 with error 17 (a = b = 0) or 11. */
KW_API short G_impln2(double a, double b, double c, Point *point, Point *direction);
/* A point of the plane a x + b y + c z + d = 0 and its unit normal; 0, or 1
 * with error 17 (zero normal) or 11. */
KW_API short G_imppln(double a, double b, double c, double d, Point *point, Point *normal);
/* Implicit form a x + b y + c = 0, (a, b) of unit length, of the xy line
 * through point along direction; 0, or 1 with error 17. */
KW_API short G_ln2imp(Point point, Point direction, double *a, double *b, double *c);
/* Implicit form a x + b y + c z + d = 0 with a unit normal of a plane; 0,
 * or 1 with error 17. */
KW_API short G_plnimp(Plane plane, double *a, double *b, double *c, double *d);

/* -- Intersections of lines, segments and planes -- */
/* Closest approach of two lines: the midpoint of the closest points and
 * the two line parameters; found 0 (nothing else written) when parallel or
 * off a bounded line; 0, or 1 with error 17 or 11. */
KW_API short G_intlnl(Line L1, Line L2, Point *out, double *t1, double *t2, short *found);
/* Crossing of the xy segments AB and CD (z: mean of the two heights);
 * found 0 when they do not cross or are parallel; 0, or 1 with error 11. */
KW_API short G_intlsg(Point A, Point B, Point C, Point D, Point *out, short *found);
/* First leg of a closed xy polyline crossed by segment AB, tried from leg
 * k and its neighbours on; 0, or 1 with error 14 (k outside 0..N, fewer
 * than three points) or 11. */
KW_API short G_intcpl(PointPolyline *polyline, Point A, Point B, long k, Point *out, long *leg,
                      short *found);
/* 1 when the xy segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4) meet within
 * tol, else 0 (parallel segments never meet). */
KW_API long G_dolsin(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4, double tol);
/* Line of intersection of two planes: its point nearest to the origin and
 * the cross product of the unit normals; found 0 when parallel; 0, or 1 with
 * error 17. */
KW_API short G_intplp(Plane P1, Plane P2, Point *point, Point *direction, short *found);

/* -- Inside tests, sides and closure tests -- */
/* 1 when P lies inside the closed xy polygon (ray crossing count towards
 * +x), else 0 (also for fewer than three points). */
KW_API long G_ispppl(PointPolyline *polygon, Point P);
/* flags[i][j] = 1 when grid[i][j] lies inside the closed xy polygon, else
 * 0; 0, or 1 with error 14 (no polygon) or 15. */
KW_API short G_ispgpl(PointPolyline *polygon, Point **grid, long n, long m, long **flags);
/* distances[i][j] = distance of grid[i][j] to the nearest leg of the
 * polyline within tol, else -1; 0, or 1 with error 14 (no polyline, a grid
 * without extent in x or y) or 11. */
KW_API short G_ispgpg(PointPolyline *polyline, Point **grid, long n, long m, double tol,
                      double **distances);
/* 1 when the last point of the polyline lies within MTOL of the first. */
KW_API long G_ispplc(PointPolyline *polyline);
/* 1 when the net is closed in direction 1 (first and last rows) or 2
 * (first and last columns) within MTOL, else 0. */
KW_API long G_isntlc(PointNet *net, short direction);
/* 1 when P lies left of or on the line (in xy), 2 when right. */
KW_API short G_lipost(Line *line, Point P);
/* 2 when P lies on the normal's side of the plane or on it, 1 behind. */
KW_API short G_plpost(Plane *plane, Point P);

/* -- Projection onto a four-sided grid cell -- */
/* Foot, parameters (u, v) and distance of P over the cell Q00 (umin, vmin),
 * Q10 (umax, vmin), Q01 (umin, vmax), Q11 (umax, vmax); a parameter whose
 * construction is parallel to its edge is DBL_MAX; found 0 when none can be
 * formed; 0, or 1 with error 14 (empty ranges), 17 or 11. The distance is
 * written on every exit. */
KW_API short G_prjphp(double tol, double umin, double umax, double vmin, double vmax, Point Q00,
                      Point Q10, Point Q01, Point Q11, Point P, Point *foot, double *u, double *v,
                      double *distance, short *found);

/* -- Projections onto segments, polylines and point nets -- */
/* Foot of P on the line through A and B, foot = A + t (B - A), snapped to
 * an end within MTOL; 0, or 1 with error 11. */
KW_API short G_prjpab(Point P, Point A, Point B, Point *foot, double *t);
/* Nearest foot of P on the polyline V[0..n] whose vertices carry the
 * parameters par, its interpolated parameter and its distance; 0, or 1 with
 * error 14 (no points) or 11. */
KW_API short G_polppr(Point *V, double *par, long n, Point P, Point *foot, double *u,
                      double *distance);
/* Nearest perpendicular foot of P on a leg of the polyline: the leg, its
 * parameter t in [0, 1], found 0 when no foot lies on a leg; 0, or 1 with
 * error 14 (no polyline) or 17. */
KW_API short G_polleg(PointPolyline *polyline, Point P, Point *foot, long *leg, double *t,
                      short *found);
/* Nearest perpendicular foot of P on a leg of the net: kind 1 joins [i][j]
 * and [i+1][j], kind 2 [i][j] and [i][j+1]; found 0 when none; 0, or 1 with
 * error 14 (no net) or 17. */
KW_API short G_netleg(PointNet *net, Point P, Point *foot, long *i, long *j, short *kind,
                      double *t, short *found);

/* -- Deviation of points and segments from circular arcs -- */
/* Radial deviation of P from the xy arc about C of radius r from angle a0
 * to a1 (degrees; r = DBL_MAX: the straight piece SE), -DBL_MAX when P lies
 * outside its range; 0, or 1 when a callee fails. */
KW_API short G_dispca(double r, double a0, double a1, Point P, Point C, Point S, Point E,
                      double *out);
/* Largest radial deviation of the segment AB, clipped to the arc's sector,
 * from that arc, -DBL_MAX when it lies outside; 0, or 1 when a callee
 * fails. */
KW_API short G_dislci(double r, double a0, double a1, Point C, Point S, Point E, Point A, Point B,
                      double *out);

/* -- Collinearity of control points and the collinearity weight -- */
/* 1 when the Euclidean (kind 3) or weighted (kind 4) points are collinear,
 * else 0 (also for other kinds). */
KW_API long G_arecpl(ControlPoint P0, ControlPoint P1, ControlPoint P2, short kind);
/* Weight for P0 that makes the weighted points collinear with their
 * collinear Euclidean points; 0, or 1 with error 14, 11, 5 or 17. */
KW_API short G_gweabc(ControlPoint P0, ControlPoint P1, ControlPoint P2, double *weight);

/* -- Transformation matrices and point-array transforms -- */
/* T = translation by B - A, prepared on stack; 0, or 1 with error 9 or 15. */
KW_API short G_tratrl(Point A, Point B, RealMatrix *T, AllocationStack *stack);
/* T = rotation by angle degrees about the axis through Q along D; 0, or 1
 * with error 9, 15 or 17. */
KW_API short G_tragnr(Point Q, Point D, double angle, RealMatrix *T, AllocationStack *stack);
/* T = rotation turning V onto the positive x (axis 1), y (2) or z (3)
 * axis; 0, or 1 with error 9, 15, 17 or 13. */
KW_API short G_traxyz(Point V, short axis, RealMatrix *T, AllocationStack *stack);
/* T = map of frame (O1; X1, Y1, Z1) onto frame (O2; X2, Y2, Z2); 0, or 1
 * with error 9 or 15. */
KW_API short G_traort(Point O1, Point X1, Point Y1, Point Z1, Point O2, Point X2, Point Y2,
                      Point Z2, RealMatrix *T, AllocationStack *stack);
/* T = the affine map with T Pk = Qk, k = 0..3; 0, or 1 with error 9, 15 or
 * 11 (coplanar Pk). */
KW_API short G_tra3da(Point P0, Point P1, Point P2, Point P3, Point Q0, Point Q1, Point Q2,
                      Point Q3, RealMatrix *T, AllocationStack *stack);
/* T = planar motion taking A to B and direction U to direction V (z
 * flattened to 0); 0, or 1 with error 9 or 15. */
KW_API short G_travec(Point A, Point U, Point B, Point V, RealMatrix *T, AllocationStack *stack);
/* out[0..n] = points rotated by angle degrees about O in the xy plane,
 * z 0. */
KW_API void G_traro2(Point *points, long n, double angle, Point O, Point *out);
/* out[0..n] = points scaled about O by (Sx, Sy) in the xy plane, z 0. */
KW_API void G_trasc2(Point *points, long n, Point O, Point S, Point *out);
/* out[0..n] = points sheared: x' = x + Sx y, y' = Sy x + y, z 0. */
KW_API void G_trash2(Point *points, long n, Point S, Point *out);
/* out[0..n] = points translated by (Dx, Dy), z 0. */
KW_API void G_tratr2(Point *points, long n, Point D, Point *out);
/* Mirror image of a control point in a plane (weight kept); 0, or 1 with
 * error 17 or 11. */
KW_API short G_reflcp(ControlPoint P, Plane S, ControlPoint *out);

/* ==== Minimiser, equal-chord sampling, point sets, areas, polyline offset, shape tests ==== */
/* (section: geometric algorithms) */

/* -- One-dimensional minimiser -- */
/* Minimum of f inside the bracket ax, bx, cx (f(bx) = fb below f(ax) and
 * f(cx)) by golden-section and parabolic steps, to tol |x| + 1e-14, at most
 * 100 iterations, stopping early at a value <= target; writes the best
 * abscissa and its value; reports no error. */
KW_API void M_minfun(double ax, double bx, double cx, double fb, ScalarFunction f, double tol,
                     double target, double *xmin, double *fmin);

/* -- Equal-chord parameter sampling -- */
/* n+1 parameters from t0 to t1 (and their points, either output may be null)
 * whose n chords are equal within the relative tol; 0, or 1 with error 14
 * (n < 2), 11, 12 (still unequal after ITLIM rounds, outputs written), 15
 * or the evaluator's error. */
KW_API short M_espcur(CurveEvaluator f, double t0, double t1, long n, double tol, Point *points,
                      double *params);
/* Averaged equal-chord parameters of a surface in u (nu chords) and v (nv
 * chords), and optionally the grid of their points (rows 0..nu); not
 * re-entrant; 0, or 1 with error 14 (nu or nv < 2, exactly one parameter
 * output null) or the error of a line search or of the evaluator. */
KW_API short M_espsur(SurfaceEvaluator f, double u_lo, double u_hi, double v_lo, double v_hi,
                      long nu, long nv, double tol, Point **grid, double *u_params,
                      double *v_params);
/* The current iso-parameter line of M_espsur at t; the surface evaluator's
 * status. */
KW_API short EvalIso(double t, Point *out);

/* -- Point-set ordering, neighbours and enclosing rectangles -- */
/* For each query point queries[0..m], its k nearest stored points in xy
 * (nearest first; points within margin of a point stored before them in
 * their grid cell are not stored): *indices and *distances become tables
 * [0..m][0..k-1] on the stack, unfilled entries -1 and sqrt(DBL_MAX); 0, or
 * 1 with error 14 (k outside 1..n, m < 0, a query outside 0..n, margin or
 * factor not positive, grid too large) or 15. */
KW_API short G_poicln(Point *points, long n, long *queries, long m, long k, double margin,
                      double factor, long ***indices, double ***distances,
                      AllocationStack *stack);
/* The points ordered along their fitted line, runs closer than tol merged
 * into their member nearest the neighbouring run: *ordered on the stack,
 * *last its highest index; 0, or 1 with error 17, 15 or a callee's. */
KW_API short G_poiord(Point *points, long n, double tol, Point **ordered, long *last,
                      AllocationStack *stack);
/* Minimum-area rectangle enclosing the xy of points[0..n] (raw 0: rotated
 * about their centroid, else about the origin), corners c1..c4 counter-
 * clockwise from (umin, vmin) with z = 0, and its angle in degrees; not
 * re-entrant; 0, or 1 with error 11, 14 (n < -1) or 15. */
KW_API short G_poirct(Point *points, long n, short raw, double accuracy, Point *c1, Point *c2,
                      Point *c3, Point *c4, double *angle);
/* Area of the xy box of the points of the running G_poirct rotated by angle
 * degrees; -1 outside such a call. */
KW_API double L_mmxaps(double angle);

/* -- Areas -- */
/* Area (steradians times DEG) of the spherical polygon of polar angles and
 * longitudes [0..n] in degrees; 0, or 1 with error 15. */
KW_API short G_araspl(double *polar, double *longitude, long n, double *area);
/* The haversine (1 - cos x) / 2 of x in radians. */
KW_API double L_havers(double x);
/* Area (steradians times DEG) of the polar-angle by longitude rectangle in
 * degrees; 0, or 1 with error 14 (an empty range, polar angles outside
 * 0..180, a longitude span above 360) or 15. */
KW_API short G_araspt(double polar_lo, double polar_hi, double longitude_lo,
                      double longitude_hi, double *area);
/* Signed xy area of the closed polygon: positive when counter-clockwise. */
KW_API double G_pyarea(PointPolyline *polygon);

/* -- Polyline offset and polyline plane -- */
/* out = the polyline offset in xy by distance (positive to the left of the
 * direction of travel), closed polylines staying closed; 0, or 1 with error
 * 14 (fewer than two points, out too small, a leg reversing its
 * predecessor), 17 (a leg without xy extent) or 11. */
KW_API short G_poloff(PointPolyline *in, double distance, PointPolyline *out);
/* Mean point and mean turning normal (turned to one side, not unit) of
 * points[0..n]; 0, or 1 with error 14 (n < 2, no turning vertex) or 17
 * (the normals cancel). */
KW_API short G_polpln(Point *points, long n, Point *mean, Point *normal);

/* -- Shape tests of point lists, curves and surfaces -- */
/* Selector 3 (mean) or 2 (largest): *answer = 1 when the distances of
 * points[0..n] from their centroid line are below tol, else 0 (also for
 * other selectors); base and unit direction written when the fit succeeds;
 * 0, or 1 with the fit's error. */
KW_API short U_isp1li(Point *points, long n, double tol, short selector, Point *base,
                      Point *direction, short *answer);
/* The same for the plane of least scatter (centroid and unit normal). */
KW_API short U_isp1pl(Point *points, long n, double tol, short selector, Point *centroid,
                      Point *normal, short *answer);
/* The same for the least-squares circle in xy (centre with z = 0 written
 * only when a circle is found); points on a line within MTOL answer 0. */
KW_API short U_isp1ci(Point *points, long n, double tol, short selector, Point *centre,
                      double *radius, short *answer);
/* The same for the least-squares sphere; points on a plane within MTOL
 * answer 0. */
KW_API short U_isp1sp(Point *points, long n, double tol, short selector, Point *centre,
                      double *radius, short *answer);
/* *answer = 1 when every control point lies within tol of the plane through
 * their centroid normal to the mean turning normal (centroid and unit
 * normal written), 0 for straight or point-like curves; 0, or 1 with error
 * 15, 17 or 14 (no curve). */
KW_API short U_iscurf(Curve *curve, double tol, Point *centroid, Point *normal, short *answer,
                      AllocationStack *stack);
/* *answer = 1 when every control point lies within tol of the plane of the
 * corner quadrilateral, 0 when closed or degenerate; *direction 2 when the
 * corners span longer in u than in v (closed in u), else 1; 0, or 1 with
 * error 17 or 14 (no surface). */
KW_API short U_issflt(Surface *surface, double tol, short *answer, short *direction);


KW_END_DECLS

#endif /* KNOTWORK_NUMERICS_H */
