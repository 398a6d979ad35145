/*
 * knotwork core: records and their lifecycle, the allocation stack, the
 * error state and argument checks, result preparation, matrix records, the
 * overflow guard, point and control-point arithmetic, vector primitives and
 * the small geometric records.
 */
#ifndef KNOTWORK_CORE_H
#define KNOTWORK_CORE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Records and their lifecycle ===================================== */

/* Set a record empty (null parts, degrees -1). */
KW_API void U_inicur(Curve *curve);
KW_API void U_inisur(Surface *surface);
KW_API void U_inicfn(CurveFunction *function);
KW_API void U_inisfn(SurfaceFunction *function);
/* Set a closest-point cache empty (counts -1, pointers null). */
KW_API void U_inigcp(ClosestPointCache *cache);

/* Join parts into a record; nothing is allocated or copied. */
KW_API void U_makknt(KnotVector *knots, double *U, long m);
KW_API void U_makpl1(ControlPolygon *polygon, ControlPoint *Pw, long n);
KW_API void U_maknt1(ControlNet *net, ControlPoint **Pw, long n, long m);
KW_API void U_makcvl(CoefficientVector *vector, double *f, long n);
KW_API void U_maksvl(CoefficientNet *net, double **f, long n, long m);
KW_API void U_makcu1(Curve *curve, ControlPolygon *polygon, short p, KnotVector *knots);
KW_API void U_maksu1(Surface *surface, ControlNet *net, short p, short q, KnotVector *uknots,
                     KnotVector *vknots);
KW_API void U_makcf1(CurveFunction *function, CoefficientVector *vector, short p,
                     KnotVector *knots);
KW_API void U_maksf1(SurfaceFunction *function, CoefficientNet *net, short p, short q,
                     KnotVector *uknots, KnotVector *vknots);

/* Build a record over the caller's arrays (part records on the stack);
 * 0, or 1 after an allocation failure (error 15). */
KW_API short U_makcu2(Curve *curve, ControlPoint *Pw, long n, short p, double *U, long m,
                      AllocationStack *stack);
KW_API short U_maksu2(Surface *surface, ControlPoint **Pw, long n, long m, short p, short q,
                      double *U, double *V, long mu, long mv, AllocationStack *stack);
KW_API short U_makcf2(CurveFunction *function, double *f, long n, short p, double *U, long m,
                      AllocationStack *stack);
KW_API short U_maksf2(SurfaceFunction *function, double **f, long n, long m, short p, short q,
                      double *U, double *V, long mu, long mv, AllocationStack *stack);
/* Build polygons, nets and records whose control points are made on the
 * stack from coordinate arrays (stored as given, already weighted). */
KW_API short U_makpl2(ControlPolygon *polygon, double *wx, double *wy, double *wz, double *w,
                      long n, AllocationStack *stack);
KW_API short U_maknt2(ControlNet *net, double **wx, double **wy, double **wz, double **w, long n,
                      long m, AllocationStack *stack);
KW_API short U_makcu3(Curve *curve, double *wx, double *wy, double *wz, double *w, long n,
                      short p, double *U, long m, AllocationStack *stack);
KW_API short U_maksu3(Surface *surface, double **wx, double **wy, double **wz, double **w,
                      long n, long m, short p, short q, double *U, double *V, long mu, long mv,
                      AllocationStack *stack);
/* Power forms over the caller's coefficients on [a, b] (and [c, d]). */
KW_API short U_makcpl(Curve *curve, ControlPoint *Pw, long n, double a, double b,
                      AllocationStack *stack);
KW_API short U_makspl(Surface *surface, ControlPoint **Pw, long n, long m, double a, double b,
                      double c, double d, AllocationStack *stack);

/* Allocate the storage of a caller's record on the stack; 0 or 1. */
KW_API short U_getcur(Curve *curve, long n, short p, long m, AllocationStack *stack);
KW_API short U_getsur(Surface *surface, long n, long m, short p, short q, long mu, long mv,
                      AllocationStack *stack);
KW_API short U_getcfn(CurveFunction *function, long n, short p, long m, AllocationStack *stack);
KW_API short U_getsfn(SurfaceFunction *function, long n, long m, short p, short q, long mu,
                      long mv, AllocationStack *stack);

/* Set the logical sizes of a record; storage and contents stay. */
KW_API void U_defcur(Curve *curve, long n, short p, long m);
KW_API void U_defsur(Surface *surface, long n, long m, short p, short q, long mu, long mv);
KW_API void U_defcfn(CurveFunction *function, long n, short p, long m);
KW_API void U_defsfn(SurfaceFunction *function, long n, long m, short p, short q, long mu,
                     long mv);
KW_API void U_defknt(KnotVector *knots, long m);

/* ==== Allocation stack and allocators ================================= */

/* Clear a stack (forgets, does not free). */
KW_API void N_inurbs(AllocationStack *stack);
/* Release every block recorded on a stack, lists in order. */
KW_API void N_enurbs(AllocationStack *stack);
/* Print the number of blocks per list on standard output. */
KW_API void U_shwstk(AllocationStack *stack);

/* Blocks of n+1 elements; null after error 15. */
KW_API short *S_getf1d(long n, AllocationStack *stack);
KW_API long *S_geti1d(long n, AllocationStack *stack);
KW_API double *S_getr1d(long n, AllocationStack *stack);
KW_API Point *S_getp1d(long n, AllocationStack *stack);
KW_API ControlPoint *S_getc1d(long n, AllocationStack *stack);
/* Arrays of n+1 pointers (entries unset). */
KW_API short **S_getf1p(long n, AllocationStack *stack);
KW_API long **S_geti1p(long n, AllocationStack *stack);
KW_API double **S_getr1p(long n, AllocationStack *stack);
KW_API Point **S_getp1p(long n, AllocationStack *stack);
KW_API ControlPoint **S_getc1p(long n, AllocationStack *stack);
KW_API double ***S_getr12(long n, AllocationStack *stack);
KW_API Curve **S_getcua(long n, AllocationStack *stack);
KW_API Curve ***S_getcub(long n, AllocationStack *stack);
KW_API Curve ****S_getcuc(long n, AllocationStack *stack);
KW_API Surface **S_getsua(long n, AllocationStack *stack);
KW_API KnotVector **S_getkpa(long n, AllocationStack *stack);
/* 2-D arrays [0..n][0..m]: a row array over one element block. */
KW_API short **S_getf2d(long n, long m, AllocationStack *stack);
KW_API long **S_geti2d(long n, long m, AllocationStack *stack);
KW_API double **S_getr2d(long n, long m, AllocationStack *stack);
KW_API Point **S_getp2d(long n, long m, AllocationStack *stack);
KW_API ControlPoint **S_getc2d(long n, long m, AllocationStack *stack);
/* 2-D arrays of pointers (entries unset). */
KW_API long ***S_geti2p(long n, long m, AllocationStack *stack);
KW_API double ***S_getr2p(long n, long m, AllocationStack *stack);
KW_API Point ***S_getp2p(long n, long m, AllocationStack *stack);
KW_API ControlPoint ***S_getc2p(long n, long m, AllocationStack *stack);
KW_API Curve ***S_getcs3(long n, long m, AllocationStack *stack);
KW_API Surface ***S_getss3(long n, long m, AllocationStack *stack);
/* Ragged 2-D array of Points: row i holds lengths[i]+1 points. */
KW_API Point **S_getp2v(long n, long *lengths, AllocationStack *stack);
/* 3-D and 4-D arrays of doubles. */
KW_API double ***S_getr3d(long n, long m, long l, AllocationStack *stack);
KW_API double ****S_getr4d(long n, long m, long l, long r, AllocationStack *stack);
/* Arrays filled from coordinate arrays. */
KW_API ControlPoint *S_getcpa(double *wx, double *wy, double *wz, double *w, long n,
                              AllocationStack *stack);
KW_API ControlPoint **S_getcpm(double **wx, double **wy, double **wz, double **w, long n,
                               long m, AllocationStack *stack);
KW_API Point *S_getpoa(double *x, double *y, double *z, long n, AllocationStack *stack);
KW_API Point **S_getpom(double **x, double **y, double **z, long n, long m,
                        AllocationStack *stack);
/* One record shell with its fields unset. */
KW_API Curve *S_getcus(AllocationStack *stack);
KW_API Surface *S_getsus(AllocationStack *stack);
KW_API ControlPolygon *S_getpos(AllocationStack *stack);
KW_API ControlNet *S_getnes(AllocationStack *stack);
KW_API KnotVector *S_getkns(AllocationStack *stack);
KW_API CoefficientVector *S_getcvl(AllocationStack *stack);
KW_API CoefficientNet *S_getsvl(AllocationStack *stack);
KW_API CurveFunction *S_getcfs(AllocationStack *stack);
KW_API SurfaceFunction *S_getsfs(AllocationStack *stack);
/* Records with their arrays, sizes set, contents unset. */
KW_API KnotVector *S_getknt(long m, AllocationStack *stack);
KW_API ControlPolygon *S_getpol(long n, AllocationStack *stack);
KW_API ControlNet *S_getnet(long n, long m, AllocationStack *stack);
KW_API CoefficientVector *S_getcvs(long n, AllocationStack *stack);
KW_API CoefficientNet *S_getsvs(long n, long m, AllocationStack *stack);
KW_API Curve *S_getcur(long n, short p, long m, AllocationStack *stack);
KW_API Surface *S_getsur(long n, long m, short p, short q, long mu, long mv,
                         AllocationStack *stack);
KW_API CurveFunction *S_getcfn(long n, short p, long m, AllocationStack *stack);
KW_API SurfaceFunction *S_getsfn(long n, long m, short p, short q, long mu, long mv,
                                 AllocationStack *stack);
/* Arrays of records. */
KW_API Curve **S_getcu1(long k, short init, AllocationStack *stack);
KW_API Surface **S_getsu1(long k, short init, AllocationStack *stack);
KW_API Curve **S_getcu2(long n, short p, long m, long k, AllocationStack *stack);
KW_API KnotVector **S_getkn2(long m, long k, AllocationStack *stack);
KW_API CurveFunction **S_getcf2(long n, short p, long m, long k, AllocationStack *stack);
KW_API Surface ***S_getsu3(long n, long m, short p, short q, long mu, long mv, long k1, long k2,
                           AllocationStack *stack);
KW_API SurfaceFunction ***S_getsf3(long n, long m, short p, short q, long mu, long mv, long k1,
                                   long k2, AllocationStack *stack);

/* Release one block recorded on the stack (nothing when not recorded). */
KW_API void U_kilf1d(short *block, AllocationStack *stack);
KW_API void U_kili1d(long *block, AllocationStack *stack);
KW_API void U_kilr1d(double *block, AllocationStack *stack);
KW_API void U_kilp1d(Point *block, AllocationStack *stack);
KW_API void U_kilc1d(ControlPoint *block, AllocationStack *stack);
KW_API void U_kili1p(long **block, AllocationStack *stack);
KW_API void U_kilknt(KnotVector *knots, AllocationStack *stack);
KW_API void U_kilpol(ControlPolygon *polygon, AllocationStack *stack);
KW_API void U_kilnet(ControlNet *net, AllocationStack *stack);
KW_API void U_kilcvl(CoefficientVector *vector, AllocationStack *stack);
KW_API void U_kilsvl(CoefficientNet *net, AllocationStack *stack);
/* Release a 2-D array: its row array, then its element block. */
KW_API void U_kilf2d(short **rows, AllocationStack *stack);
KW_API void U_kili2d(long **rows, AllocationStack *stack);
KW_API void U_kilr2d(double **rows, AllocationStack *stack);
KW_API void U_kilp2d(Point **rows, AllocationStack *stack);
KW_API void U_kilc2d(ControlPoint **rows, AllocationStack *stack);
KW_API void U_kili2p(long ***rows, AllocationStack *stack);
KW_API void U_kilr3d(double ***top, AllocationStack *stack);
/* Release the parts of a record (the record itself stays). */
KW_API void U_kilcur(Curve *curve, AllocationStack *stack);
KW_API void U_kilsur(Surface *surface, AllocationStack *stack);
KW_API void U_kilcfn(CurveFunction *function, AllocationStack *stack);
KW_API void U_kilsfn(SurfaceFunction *function, AllocationStack *stack);

/* Re-allocate an array keeping what fits; 0, or 1 with the array kept. */
KW_API short U_ralf1d(short **array, long old_n, long new_n, AllocationStack *stack);
KW_API short U_rali1d(long **array, long old_n, long new_n, AllocationStack *stack);
KW_API short U_rali1p(long ***array, long old_n, long new_n, AllocationStack *stack);
KW_API short U_ralr1d(double **array, long old_n, long new_n, AllocationStack *stack);
KW_API short U_ralp1d(Point **array, long old_n, long new_n, AllocationStack *stack);
KW_API short U_ralc1d(ControlPoint **array, long old_n, long new_n, AllocationStack *stack);
KW_API short U_ralf2d(short ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
KW_API short U_rali2d(long ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
KW_API short U_rali2p(long ****array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
KW_API short U_ralr2d(double ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
KW_API short U_ralp2d(Point ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
KW_API short U_ralc2d(ControlPoint ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);

/* ==== Error state and argument checks ================================= */

/* Record an error: the code and the reporting name (kept, not copied). */
KW_API void E_seterr(long code, const char *name);
/* Clear the error state (code 0, name " "). */
KW_API void E_clrerr(void);
/* The code of the last error. */
KW_API long E_errtyp(void);

/* Argument checks: 0 passes, 1 after recording the fault under name. */
KW_API short E_curdef(Curve *curve, const char *name);
KW_API short E_surdef(Surface *surface, const char *name);
KW_API short E_curwei(Curve *curve, const char *name);
KW_API short E_surwei(Surface *surface, const char *name);
KW_API short E_kntdef(KnotVector *knots, short p, const char *name);
KW_API short E_curinp(Curve *curve, const char *name);
KW_API short E_surinp(Surface *surface, const char *name);
KW_API short E_parval(KnotVector *knots, double u, const char *name);
KW_API short E_endpar(KnotVector *knots, double u, const char *name);
KW_API short E_cursto(Curve *curve, long n, long m, const char *name);
KW_API short E_sursto(Surface *surface, long n, long m, long mu, long mv, const char *name);
KW_API short E_cfnsto(CurveFunction *function, long n, long m, const char *name);
KW_API short E_sfnsto(SurfaceFunction *function, long n, long m, long mu, long mv,
                      const char *name);
KW_API short E_rmasto(RealMatrix *matrix, long n, long m, const char *name);
KW_API short E_imasto(IntegerMatrix *matrix, long n, long m, const char *name);
KW_API short E_pmasto(PointMatrix *matrix, long n, long m, const char *name);
KW_API short E_cmasto(ControlPointMatrix *matrix, long n, long m, const char *name);

/* ==== Result preparation ============================================= */
/* (section: result preparation) */

/* Prepare a result record: allocate it on the stack when it is empty,
 * otherwise check that its storage holds the sizes (error 9 under name)
 * and set them. 0 prepared, 1 failed. */
KW_API short U_curchk(Curve *curve, long n, short p, long m, const char *name,
                      AllocationStack *stack);
KW_API short U_surchk(Surface *surface, long n, long m, short p, short q, long mu, long mv,
                      const char *name, AllocationStack *stack);
KW_API short U_cfnchk(CurveFunction *function, long n, short p, long m, const char *name,
                      AllocationStack *stack);
KW_API short U_sfnchk(SurfaceFunction *function, long n, long m, short p, short q, long mu,
                      long mv, const char *name, AllocationStack *stack);
/* The same for matrices; a reused matrix must also have rows long enough
 * for the new kind and band width (else error 9 under name). */
KW_API short M_rmachk(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      const char *name, AllocationStack *stack);
KW_API short M_imachk(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      const char *name, AllocationStack *stack);
KW_API short M_pmachk(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      const char *name, AllocationStack *stack);
KW_API short M_cmachk(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind,
                      long bw, const char *name, AllocationStack *stack);

/* ==== Matrix records ================================================== */
/* (section: matrix records) */

/* Join rows and sizes into a matrix record; nothing is allocated. */
KW_API void M_makrma(RealMatrix *matrix, long n, long m, double **rows, MatrixStorageKind kind,
                     long bw);
KW_API void M_makima(IntegerMatrix *matrix, long n, long m, long **rows, MatrixStorageKind kind,
                     long bw);
KW_API void M_makpma(PointMatrix *matrix, long n, long m, Point **rows, MatrixStorageKind kind,
                     long bw);
KW_API void M_makcma(ControlPointMatrix *matrix, long n, long m, ControlPoint **rows,
                     MatrixStorageKind kind, long bw);
/* Allocate the rows of a caller's matrix on the stack (a banded matrix
 * gets rows of bw entries, two for bw 1); 0, or 1 after error 15. */
KW_API short M_getrma(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      AllocationStack *stack);
KW_API short M_getima(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      AllocationStack *stack);
KW_API short M_getpma(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      AllocationStack *stack);
KW_API short M_getcma(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind,
                      long bw, AllocationStack *stack);
/* Allocate a matrix record and its rows on the stack (banded rows of bw
 * entries); the record, or null after error 15. */
KW_API RealMatrix *S_getrma(long n, long m, MatrixStorageKind kind, long bw,
                           AllocationStack *stack);
KW_API IntegerMatrix *S_getima(long n, long m, MatrixStorageKind kind, long bw,
                              AllocationStack *stack);
KW_API PointMatrix *S_getpma(long n, long m, MatrixStorageKind kind, long bw,
                            AllocationStack *stack);
KW_API ControlPointMatrix *S_getcma(long n, long m, MatrixStorageKind kind, long bw,
                                   AllocationStack *stack);
/* Set a matrix empty (n = m = -1, no rows, band width 0; kind kept). */
KW_API void M_inirma(RealMatrix *matrix);
KW_API void M_iniima(IntegerMatrix *matrix);
KW_API void M_inipma(PointMatrix *matrix);
KW_API void M_inicma(ControlPointMatrix *matrix);
/* Set the sizes, kind and band width of a matrix; the rows stay. */
KW_API void M_rmadef(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
KW_API void M_imadef(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
KW_API void M_pmadef(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
KW_API void M_cmadef(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
/* Read the five fields of a matrix. */
KW_API void M_rmabre(RealMatrix *matrix, long *n, long *m, double ***rows,
                     MatrixStorageKind *kind, long *bw);
KW_API void M_imabre(IntegerMatrix *matrix, long *n, long *m, long ***rows,
                     MatrixStorageKind *kind, long *bw);
KW_API void M_pmabre(PointMatrix *matrix, long *n, long *m, Point ***rows,
                     MatrixStorageKind *kind, long *bw);
KW_API void M_cmabre(ControlPointMatrix *matrix, long *n, long *m, ControlPoint ***rows,
                     MatrixStorageKind *kind, long *bw);
/* Read the highest row and column indices of a matrix. */
KW_API void M_rmaind(RealMatrix *matrix, long *n, long *m);
KW_API void M_imaind(IntegerMatrix *matrix, long *n, long *m);
KW_API void M_pmaind(PointMatrix *matrix, long *n, long *m);
KW_API void M_cmaind(ControlPointMatrix *matrix, long *n, long *m);
/* Read the row pointers of a matrix. */
KW_API void M_rmarmp(RealMatrix *matrix, double ***rows);
KW_API void M_imaimp(IntegerMatrix *matrix, long ***rows);
KW_API void M_pmapmp(PointMatrix *matrix, Point ***rows);
KW_API void M_cmacmp(ControlPointMatrix *matrix, ControlPoint ***rows);
/* 1 when a matrix is empty (n or m below 0, no rows, or band width not
 * above 0), else 0; records no error. */
KW_API long M_isrman(RealMatrix *matrix);
KW_API long M_isiman(IntegerMatrix *matrix);
KW_API long M_ispman(PointMatrix *matrix);
KW_API long M_iscman(ControlPointMatrix *matrix);

/* ==== Floating-point overflow guard =================================== */
/* (section: overflow guard) */

/* 1 when a op b (operation 1 +, 2 -, 3 *, 4 /, b the divisor) would divide
 * by zero or leave the normal range, or the code is not 1..4; 0 when safe
 * or while the guard is off. Records no error. */
KW_API long M_chkfop(double a, double b, short operation);
/* Switch the overflow guard off (value > 0) or on again (value <= 0). */
KW_API void M_NoErrChk(long value);

/* ==== Point and control-point arithmetic ============================== */
/* (section: point arithmetic) */
/* Points and homogeneous control points. z = KW_ABSENT_Z marks a 2-D point,
 * w = KW_ABSENT_W a non-rational control point (weight counts as 1). All
 * routines return nothing; results may overwrite an operand. */

/* out = (x, y, z). */
KW_API void A_getpoi(double x, double y, double z, Point *out);
/* out = (wx, wy, wz, w) as given, no weighting. */
KW_API void A_getcpt(double wx, double wy, double wz, double w, ControlPoint *out);
/* out = (Px, Py, Pz) non-rational; a 2-D P stays 2-D. */
KW_API void A_poicpt(Point P, ControlPoint *out);
/* out = copy of P. */
KW_API void A_initpo(Point P, Point *out);
/* out = copy of P. */
KW_API void A_initcp(ControlPoint P, ControlPoint *out);
/* Set one component of *P to v, without marker logic. */
KW_API void A_setcpx(double v, ControlPoint *P);
KW_API void A_setcpy(double v, ControlPoint *P);
KW_API void A_setcpz(double v, ControlPoint *P);
KW_API void A_setcpw(double v, ControlPoint *P);
/* The three stored coordinates of P. */
KW_API void A_extpoc(Point P, double *x, double *y, double *z);
/* The four stored components of P, markers included. */
KW_API void A_extcpc(ControlPoint P, double *wx, double *wy, double *wz, double *w);
/* The stored z of P (may be the marker). */
KW_API void A_extzco(ControlPoint P, double *z);
/* The stored weight of P (may be the marker). */
KW_API void A_extwei(ControlPoint P, double *w);
/* The Euclidean coordinates of P (divided by w when rational; z 0 when 2-D). */
KW_API void A_exteco(ControlPoint P, double *x, double *y, double *z);

/* out = Euclidean point of P (divided by w when rational; z 0 when 2-D). */
KW_API void A_euclid(ControlPoint P, Point *out);
/* out = Euclidean P as a non-rational control point (z marker kept). */
KW_API void A_euccpt(ControlPoint P, ControlPoint *out);
/* out = A_euclid of P, *w = the stored weight of P. */
KW_API void A_mapcpt(ControlPoint P, Point *out, double *w);
/* out = (wx, wy, wz) without division; a z marker becomes 0. */
KW_API void A_cptpoi(ControlPoint P, Point *out);
/* out = (w P, w), or P non-rational when w is the weight marker. */
KW_API void A_weight(double w, Point P, ControlPoint *out);
/* out = A_weight(w, A_euclid(P)): P re-weighted. */
KW_API void A_rewecp(double w, ControlPoint P, ControlPoint *out);
/* out = homogeneous first derivative of rational P with Euclidean
 * derivative D and weight derivative wd. */
KW_API void A_ratder(ControlPoint P, Point D, double wd, ControlPoint *out);

/* out = P + Q (2-D only when both are; non-rational when either is). */
KW_API void A_sumcpt(ControlPoint P, ControlPoint Q, ControlPoint *out);
/* out = P - Q (2-D only when both are; non-rational when either is). */
KW_API void A_difcpt(ControlPoint P, ControlPoint Q, ControlPoint *out);
/* out = a P + b Q (2-D only when both are; non-rational when either is). */
KW_API void A_comcpt(double a, ControlPoint P, double b, ControlPoint Q, ControlPoint *out);
/* out = componentwise a P + b Q; the weight is P's (marker when either is
 * non-rational). */
KW_API void A_vcocpt(Point a, ControlPoint P, Point b, ControlPoint Q, ControlPoint *out);
/* out = a P + b Q + c R + d S (2-D or non-rational when any term is). */
KW_API void A_bilcpt(double a, ControlPoint P, double b, ControlPoint Q, double c,
                     ControlPoint R, double d, ControlPoint S, ControlPoint *out);
/* out = O + a X + b Y (2-D or non-rational when any term is). */
KW_API void A_circpt(ControlPoint O, double a, ControlPoint X, double b, ControlPoint Y,
                     ControlPoint *out);
/* *P += s Q; Q alone decides whether *P is 2-D and non-rational. */
KW_API void A_updcpt(double s, ControlPoint Q, ControlPoint *P);
/* out = P + Q on the coordinates; P's z marker and weight are kept. */
KW_API void A_sumpcp(ControlPoint P, Point Q, ControlPoint *out);
/* out = P - Q on the coordinates; P's z marker and weight are kept. */
KW_API void A_difpcp(ControlPoint P, Point Q, ControlPoint *out);
/* Points, no markers: out = P + Q. */
KW_API void A_sumpoi(Point P, Point Q, Point *out);
/* out = P - Q. */
KW_API void A_difpoi(Point P, Point Q, Point *out);
/* out = a P + b Q. */
KW_API void A_compoi(double a, Point P, double b, Point Q, Point *out);
/* out = a P + b Q + c R + d S. */
KW_API void A_bilpoi(double a, Point P, double b, Point Q, double c, Point R, double d,
                     Point S, Point *out);
/* out = O + a X + b Y. */
KW_API void A_cirpoi(Point O, double a, Point X, double b, Point Y, Point *out);
/* *P += s Q. */
KW_API void A_updpoi(double s, Point Q, Point *P);
/* out = componentwise a P + b Q. */
KW_API void A_vcopoi(Point a, Point P, Point b, Point Q, Point *out);

/* out = s P, weight included; markers kept. */
KW_API void A_scacpt(double s, ControlPoint P, ControlPoint *out);
/* out = s P on the coordinates; z marker kept, weight copied. */
KW_API void A_scacpo(double s, ControlPoint P, ControlPoint *out);
/* out = s P. */
KW_API void A_scapoi(double s, Point P, Point *out);

/* *d = P . Q as four-vectors (z left out when either is 2-D, a missing
 * weight counted as 1 when the other has one). */
KW_API void A_dotcpt(ControlPoint P, ControlPoint Q, double *d);
/* *d = P . Q without the weight term, *w = the weight product (marker
 * when neither is rational). */
KW_API void A_dotcpo(ControlPoint P, ControlPoint Q, double *d, double *w);
/* *d = P . Q. */
KW_API void A_dotpoi(Point P, Point Q, double *d);
/* out = cross product of (wx, wy, wz) of P and Q (z markers read as 0),
 * weight Pw Qw. */
KW_API void A_crocpo(ControlPoint P, ControlPoint Q, ControlPoint *out);
/* *m = sqrt(A_dotcpt(P, P)). */
KW_API void A_magcpt(ControlPoint P, double *m);
/* *m = length of P. */
KW_API void A_magpoi(Point P, double *m);

/* out = P mapped by the 4x4 homogeneous transform T (weight kept). */
KW_API void A_tracpt(RealMatrix *T, ControlPoint P, ControlPoint *out);
/* out = P mapped by the 4x4 homogeneous transform T. */
KW_API void A_trapoi(RealMatrix *T, Point P, Point *out);
/* out = P translated by D in Euclidean space (weight kept). */
KW_API void A_trlcpt(ControlPoint P, Point D, ControlPoint *out);
/* out = P scaled about O by the per-axis factors S (weight kept). */
KW_API void A_sclcpt(ControlPoint P, Point O, Point S, ControlPoint *out);

/* ==== Vector primitives =============================================== */
/* (section: vector primitives) */
/* 3-D vectors on Points; markers are not interpreted. */

/* out = (x, y, z). */
KW_API void G_vecmak(double x, double y, double z, Point *out);
/* out = copy of v. */
KW_API void G_veccop(Point v, Point *out);
/* out = u + v. */
KW_API void G_vecsum(Point u, Point v, Point *out);
/* out = u - v. */
KW_API void G_vecdif(Point u, Point v, Point *out);
/* out = v - u, the direction from u to v. */
KW_API void G_vecdir(Point u, Point v, Point *out);
/* out = A_euclid(P) - A_euclid(Q). */
KW_API void G_vecdcp(ControlPoint P, ControlPoint Q, Point *out);
/* out = a u + b v. */
KW_API void G_veccmb(double a, Point u, double b, Point v, Point *out);
/* out = P + s V. */
KW_API void G_vecpfv(Point P, double s, Point V, Point *out);
/* out = s v. */
KW_API void G_vecsca(Point v, double s, Point *out);
/* *out = s (*v); out may be v. */
KW_API void G_vecscp(Point *v, double s, Point *out);
/* out = -v. */
KW_API void G_vecrev(Point v, Point *out);
/* *v = -(*v). */
KW_API void G_vecrvp(Point *v);
/* out = (-vy, vx, 0). */
KW_API void G_vecper(Point v, Point *out);
/* *d = u . v. */
KW_API void G_vecdot(Point u, Point v, double *d);
/* *d = (*u) . (*v). */
KW_API void G_vecdop(Point *u, Point *v, double *d);
/* out = u x v. */
KW_API void G_veccro(Point u, Point v, Point *out);
/* *out = (*u) x (*v); out may be u or v. */
KW_API void G_veccrp(Point *u, Point *v, Point *out);
/* *d = (u x v) . w. */
KW_API void G_vecmix(Point u, Point v, Point w, double *d);
/* *m = |v|. */
KW_API void G_vecmag(Point v, double *m);
/* *m = |*v|. */
KW_API void G_vecmap(Point *v, double *m);
/* out = v / |v|, *m = |v|; 0, or 1 with error 17 for a zero vector. */
KW_API short G_vecnor(Point v, Point *out, double *m);
/* *v = *v / |*v|; 0, or 1 with error 17 for a zero vector. */
KW_API short G_vecnip(Point *v);
/* *c = cosine of the angle between u and v; 0, or 1 with error 17. */
KW_API short G_veccos(Point u, Point v, double *c);
/* *a = angle between u and v in degrees, 0..180; 0, or 1 with error 17. */
KW_API short G_vecang(Point u, Point v, double *a);
/* *a = angle from u to v in degrees, [0, 360) counter-clockwise about +z;
 * 0, or 1 with error 17. */
KW_API short G_vecdan(Point u, Point v, double *a);
/* out = v when r . v >= 0, else -v. */
KW_API void G_vecrwv(Point r, Point v, Point *out);
/* Negate *v when r . (*v) < 0. */
KW_API void G_vecrwp(Point r, Point *v);
/* 1 when P and Q are equal coordinate by coordinate, else 0. */
KW_API long G_arepos(Point P, Point Q);
/* 1 when u . v >= 0, else 0. */
KW_API long G_arevps(Point u, Point v);

/* ==== Small geometric records ========================================= */
/* (section: geometric records) */

/* Fill a line from base and direction; flag 1 makes it the segment
 * base .. base + direction. */
KW_API void G_makln2(Line *line, Point base, Point dir, short bounded);
/* Fill a line from P towards Q (direction Q - P). */
KW_API void G_makln1(Line *line, Point P, Point Q, short bounded);
/* Read base, direction and bounded flag of a line. */
KW_API void G_linbre(Line *line, Point *base, Point *dir, short *bounded);
/* Read the direction of a line. */
KW_API void G_lindir(Line *line, Point *dir);
/* Set the bounded flag of a line. */
KW_API void G_linsfl(Line *line, short bounded);
/* Fill a plane from a point and a normal. */
KW_API void G_makpln(Plane *plane, Point P, Point N);
/* Read point and normal of a plane. */
KW_API void G_plnbre(Plane *plane, Point *P, Point *N);
/* Read the normal of a plane. */
KW_API void G_plnnor(Plane *plane, Point *N);
/* Fill a box from its six limits. */
KW_API void G_boxdef(Box *box, double xmin, double xmax, double ymin, double ymax, double zmin,
                     double zmax);
/* Read the six limits of a box. */
KW_API void G_boxbre(Box *box, double *xmin, double *xmax, double *ymin, double *ymax,
                     double *zmin, double *zmax);
/* Centre of a box. */
KW_API void G_boxcen(Box *box, Point *centre);
/* Length of the diagonal from the low corner to the high corner. */
KW_API void G_boxdia(Box *box, double *d);
/* Absolute extents of a box along x, y and z. */
KW_API void G_boxdim(Box *box, double *dx, double *dy, double *dz);
/* Fill and read an interval. */
KW_API void G_makitv(Interval *interval, double low, double high);
KW_API void G_itvbre(Interval *interval, double *low, double *high);
/* Fill and read a parameter rectangle. */
KW_API void G_makrct(ParameterRectangle *rect, double umin, double umax, double vmin, double vmax);
KW_API void G_rctbre(ParameterRectangle *rect, double *umin, double *umax, double *vmin,
                     double *vmax);
/* The u and v intervals of a parameter rectangle. */
KW_API void G_rctitv(ParameterRectangle *rect, Interval *u, Interval *v);
/* Join a point array into a polyline of highest index n (not copied). */
KW_API void G_makppl(PointPolyline *polyline, long n, Point *points);
/* Set the highest index of a polyline only. */
KW_API void G_defppl(PointPolyline *polyline, long n);
/* Read the highest index and the points of a polyline. */
KW_API void G_pplbre(PointPolyline *polyline, long *n, Point **points);
/* Join n+1 row pointers of m+1 points into a net (not copied). */
KW_API void G_makntl(PointNet *net, long n, long m, Point **rows);
/* Read the highest indices and the rows of a net. */
KW_API void G_ntlbre(PointNet *net, long *n, long *m, Point ***rows);
/* Axis-parallel box of the points of a polyline (nothing written when it has
 * no point). */
KW_API void G_polbox(PointPolyline *polyline, Box *box);
/* Box of the points 0..n of an array (nothing written for n < 0). */
KW_API void G_po1box(Point *points, long n, Box *box);
/* Diagonal of the box of the points 0..n of an array. */
KW_API void G_po1ext(Point *points, long n, double *d);
/* Box of all points of a net (nothing written when it has no point). */
KW_API void G_netbox(PointNet *net, Box *box);
/* Box of the points [0..n][0..m] of a 2-D array. */
KW_API void G_po2box(Point **rows, long n, long m, Box *box);
/* Diagonal of the box of a 2-D array of points. */
KW_API void G_po2ext(Point **rows, long n, long m, double *d);
/* Box of two points enlarged by tol on every side. */
KW_API void G_linbox(Point A, Point B, double tol, Box *box);
/* Overlap of two xy rectangles: -1 apart, 0 touching within tol, else the
 * area of the overlap. */
KW_API void G_bx2ovl(double x1min, double x1max, double y1min, double y1max, double x2min,
                     double x2max, double y2min, double y2max, double tol, double *r);

/* ==== Distances, line-plane intersection and projections ============== */
/* (section: distances) */

/* Euclidean distance of two points. */
KW_API void G_dispop(Point P, Point Q, double *d);
/* Squared distance of two points. */
KW_API void G_disqpp(Point P, Point Q, double *d);
/* Distance of the x, y parts of two points. */
KW_API void G_dispp2(Point P, Point Q, double *d);
/* Squared distance of the x, y parts of two points. */
KW_API void G_disqp2(Point P, Point Q, double *d);
/* Distance of the Euclidean points of two control points. */
KW_API void G_discpp(ControlPoint P, ControlPoint Q, double *d);
/* Homogeneous distance of two control points (z only when both are 3-D,
 * the weight only when both are rational). */
KW_API void G_discpo(ControlPoint P, ControlPoint Q, double *d);
/* Length of the polyline through points 0..n (0 for n < 1). */
KW_API void G_dispol(Point *points, long n, double *d);
/* Length of the Euclidean polygon of control points 0..n. */
KW_API void G_discpl(ControlPoint *points, long n, double *d);
/* Length of the polygon of control points 0..n in homogeneous space. */
KW_API void G_discpw(ControlPoint *points, long n, double *d);
/* Value a Px + b Py + c of an implicit 2-D line at P. */
KW_API void G_dispnl(double a, double b, double c, Point P, double *v);
/* Value a Px + b Py + c Pz + d of an implicit plane at P. */
KW_API void G_dispnp(double a, double b, double c, double d, Point P, double *v);
/* Distance from P to the segment AB; 0, or 1 on a refused division
 * (error 11). */
KW_API short G_dispab(Point P, Point A, Point B, double *d);
/* Distance from P to the carrier of AB when the foot lies on the segment,
 * else -1; 0, or 1 on a refused division (error 11). */
KW_API short G_disqab(Point P, Point A, Point B, double *d);
/* Distance from P to the unbounded line through L; 0 or 1. */
KW_API short G_displn(Line L, Point P, double *d);
/* Distance from P to a plane; 0 or 1. */
KW_API short G_disppl(Plane S, Point P, double *d);
/* Intersection of a line with a plane: point, line parameter, found flag
 * (0 when parallel or off a segment); 0 or 1. */
KW_API short G_intlnp(Line L, Plane S, Point *X, double *t, short *found);
/* Foot of the perpendicular from P on a line, its parameter and found flag
 * (0 when off a segment); 0 or 1. */
KW_API short G_prjpln(Line L, Point P, Point *X, double *t, short *found);
/* Orthogonal projection of P onto a plane; 0 or 1. */
KW_API short G_prjppl(Plane S, Point P, Point *X);

/* ==== Record access, copy, comparisons, representation changes ======== */
/* (section: record access) */
/* ---- Record access: pure field reads and writes, no checks ------------ */
/* Breakers and accessors hand out the record's own arrays (not copies);
 * counts are highest indices. */

/* n, control points, p, m, knots of a curve. */
KW_API void U_curbre(Curve *curve, long *n, ControlPoint **Pw, short *p, long *m, double **U);
/* The degree of a curve. */
KW_API void U_curdeg(Curve *curve, short *p);
/* The highest control-point and knot indices of a curve. */
KW_API void U_curind(Curve *curve, long *n, long *m);
/* The knot-vector record of a curve. */
KW_API void U_curknp(Curve *curve, KnotVector **knots);
/* The highest knot index and the knots of a curve. */
KW_API void U_curknt(Curve *curve, long *m, double **U);
/* The highest control-point index and the control points of a curve. */
KW_API void U_curpol(Curve *curve, long *n, ControlPoint **Pw);
/* The control-point and knot arrays of a curve. */
KW_API void U_curpwu(Curve *curve, ControlPoint **Pw, double **U);
/* The control points, the knot-vector record and the knots of a curve. */
KW_API void U_curpku(Curve *curve, ControlPoint **Pw, KnotVector **knots, double **U);
/* The polygon record, the degree and the knot-vector record of a curve. */
KW_API void U_curppk(Curve *curve, ControlPolygon **polygon, short *p, KnotVector **knots);
/* The first and the last knot of a curve. */
KW_API void U_curpar(Curve *curve, double *a, double *b);
/* Replace the control-point and knot arrays of a curve (sizes kept). */
KW_API void U_curspu(Curve *curve, ControlPoint *Pw, double *U);
/* Clamp *u into [U[0], U[m]] of the curve. */
KW_API void U_curpcl(Curve *curve, double *u);

/* n, m, rows, p, q, mu, mv, u knots, v knots of a surface. */
KW_API void U_surbre(Surface *surface, long *n, long *m, ControlPoint ***Pw, short *p, short *q,
                     long *mu, long *mv, double **U, double **V);
/* The degrees of a surface. */
KW_API void U_surdeg(Surface *surface, short *p, short *q);
/* The highest row, column and knot indices of a surface. */
KW_API void U_surind(Surface *surface, long *n, long *m, long *mu, long *mv);
/* The u and v knot-vector records of a surface. */
KW_API void U_surknp(Surface *surface, KnotVector **uknots, KnotVector **vknots);
/* The highest knot indices and the knots of a surface. */
KW_API void U_surknt(Surface *surface, long *mu, long *mv, double **U, double **V);
/* The highest row and column indices and the rows of a surface. */
KW_API void U_surnet(Surface *surface, long *n, long *m, ControlPoint ***Pw);
/* The rows and the two knot arrays of a surface. */
KW_API void U_surpwu(Surface *surface, ControlPoint ***Pw, double **U, double **V);
/* The rows, both knot-vector records and both knot arrays of a surface. */
KW_API void U_surpku(Surface *surface, ControlPoint ***Pw, KnotVector **uknots,
                     KnotVector **vknots, double **U, double **V);
/* The net record, the degrees and the knot-vector records of a surface. */
KW_API void U_surnpk(Surface *surface, ControlNet **net, short *p, short *q,
                     KnotVector **uknots, KnotVector **vknots);
/* The end knots U[0], U[mu], V[0], V[mv] of a surface. */
KW_API void U_surpar(Surface *surface, double *u0, double *u1, double *v0, double *v1);
/* Replace the rows and the two knot arrays of a surface (sizes kept). */
KW_API void U_surspu(Surface *surface, ControlPoint **Pw, double *U, double *V);
/* Clamp *u and *v into the end knots of the surface. */
KW_API void U_surpcl(Surface *surface, double *u, double *v);

/* n, coefficients, p, m, knots of a curve function. */
KW_API void U_cfnbre(CurveFunction *function, long *n, double **f, short *p, long *m,
                     double **U);
/* The degree of a curve function. */
KW_API void U_cfndeg(CurveFunction *function, short *p);
/* The highest coefficient and knot indices of a curve function. */
KW_API void U_cfnind(CurveFunction *function, long *n, long *m);
/* The knot-vector record of a curve function. */
KW_API void U_cfnknp(CurveFunction *function, KnotVector **knots);
/* The highest knot index and the knots of a curve function. */
KW_API void U_cfnknt(CurveFunction *function, long *m, double **U);
/* The highest coefficient index and the coefficients of a curve function. */
KW_API void U_cfncvl(CurveFunction *function, long *n, double **f);
/* The coefficient and knot arrays of a curve function. */
KW_API void U_cfnfuu(CurveFunction *function, double **f, double **U);
/* The coefficients, the knot-vector record and the knots of a curve function. */
KW_API void U_cfnfku(CurveFunction *function, double **f, KnotVector **knots, double **U);
/* The coefficient record, the degree and the knot record of a curve function. */
KW_API void U_cfncpk(CurveFunction *function, CoefficientVector **vector, short *p,
                     KnotVector **knots);
/* Replace the coefficient and knot arrays of a curve function (sizes kept). */
KW_API void U_cfnsfu(CurveFunction *function, double *f, double *U);

/* n, m, coefficient rows, p, q, mu, mv, u knots, v knots of a surface function. */
KW_API void U_sfnbre(SurfaceFunction *function, long *n, long *m, double ***f, short *p,
                     short *q, long *mu, long *mv, double **U, double **V);
/* The degrees of a surface function. */
KW_API void U_sfndeg(SurfaceFunction *function, short *p, short *q);
/* The highest row, column and knot indices of a surface function. */
KW_API void U_sfnind(SurfaceFunction *function, long *n, long *m, long *mu, long *mv);
/* The u and v knot-vector records of a surface function. */
KW_API void U_sfnknp(SurfaceFunction *function, KnotVector **uknots, KnotVector **vknots);
/* The highest knot indices and the knots of a surface function. */
KW_API void U_sfnknt(SurfaceFunction *function, long *mu, long *mv, double **U, double **V);
/* The highest row and column indices and the coefficient rows. */
KW_API void U_sfnsvl(SurfaceFunction *function, long *n, long *m, double ***f);
/* The coefficient rows and the two knot arrays of a surface function. */
KW_API void U_sfnfuv(SurfaceFunction *function, double ***f, double **U, double **V);
/* The coefficient record, the degrees and the knot records of a surface function. */
KW_API void U_sfnspk(SurfaceFunction *function, CoefficientNet **net, short *p, short *q,
                     KnotVector **uknots, KnotVector **vknots);
/* Replace the coefficient rows and the knot arrays (sizes kept). */
KW_API void U_sfnsfu(SurfaceFunction *function, double **f, double *U, double *V);

/* The highest index and the knots of a knot vector. */
KW_API void U_kntbre(KnotVector *knots, long *m, double **U);
/* The highest index and the control points of a polygon. */
KW_API void U_polbre(ControlPolygon *polygon, long *n, ControlPoint **Pw);
/* The highest row and column indices and the rows of a net. */
KW_API void U_netbre(ControlNet *net, long *n, long *m, ControlPoint ***Pw);

/* ---- Copy and compaction --------------------------------------------- */
/* 0, or 1 with error 9 (target too small, under the copying routine's
 * name) or 15. An empty target is allocated on the stack. */

/* Copy a curve into target. */
KW_API short U_curcop(Curve *source, Curve *target, AllocationStack *stack);
/* Copy a surface into target. */
KW_API short U_surcop(Surface *source, Surface *target, AllocationStack *stack);
/* Copy a curve function into target. */
KW_API short U_cfncop(CurveFunction *source, CurveFunction *target, AllocationStack *stack);
/* Copy a surface function into target. */
KW_API short U_sfncop(SurfaceFunction *source, SurfaceFunction *target,
                      AllocationStack *stack);
/* Copy a knot vector into *target (a null *target gets a new one). */
KW_API short U_kntcop(KnotVector *source, KnotVector **target, AllocationStack *stack);
/* Prepare *knots for highest index m: allocate when null, else test the
 * capacity (9) and resize; 0, or 1 with error 9 or 15 under name. */
KW_API short U_kntchk(KnotVector **knots, long m, const char *name, AllocationStack *stack);
/* Give a record new arrays of exactly its current sizes on the stack and
 * release the old ones from it; 0, or 1 with error 15 (record unchanged). */
KW_API short U_curcmp(Curve *curve, AllocationStack *stack);
KW_API short U_surcmp(Surface *surface, AllocationStack *stack);
KW_API short U_cfncmp(CurveFunction *function, AllocationStack *stack);
KW_API short U_sfncmp(SurfaceFunction *function, AllocationStack *stack);

/* ---- Record predicates ------------------------------------------------ */
/* 1 (true) or 0; no error of their own. Non-empty records only. */

/* 1 when the curve is rational (read from control point 0). */
KW_API long U_iscurr(Curve *curve);
/* 1 when the surface is rational (read from control point [0][0]). */
KW_API long U_issurr(Surface *surface);
/* 1 when the curve is 3-D (read from control point 0). */
KW_API long U_iscur3(Curve *curve);
/* 1 when every stored z of the curve is exactly 0 or the z marker. */
KW_API long U_iscuz0(Curve *curve);
/* 1 when the first and last control points are closer than MTOL (strictly). */
KW_API long U_iscurc(Curve *curve);
/* 1 when the net closes within MTOL in direction 1 (rows 0 and n) or 2
 * (columns 0 and m); 0 for any other direction. */
KW_API long U_issurc(Surface *surface, short direction);
/* 1 when every control point lies within MTOL of their centroid. */
KW_API long U_iscurp(Curve *curve);
/* 1 when every control point of the net lies within MTOL of their centroid. */
KW_API long U_issurp(Surface *surface);
/* 1 when every control point lies within MTOL of their homogeneous mean. */
KW_API long U_iscup4(Curve *curve);
/* 1 when the control points of side 1..4 (row 0, row n, column 0, column m)
 * collapse to one point within MTOL; 0 for any other side. */
KW_API long U_dssupl(Surface *surface, short side);
/* 1 when the control polygon is straight within tol; 0, possibly with
 * error 11 left by the segment distance. */
KW_API long U_iscurl(Curve *curve, double tol);
/* 1 when elements 0 and n of an array of Points (kind 1) or ControlPoints
 * (kind 2) lie within tol; 0 for any other kind. */
KW_API long U_isp1dc(void *points, long n, short kind, double tol);
/* 1 when a 2-D array of Points (kind 1) or ControlPoints (kind 2) closes
 * within tol in direction 1 (rows 0, n), 2 (columns 0, m) or 3 (both);
 * 0 for any other kind or direction. */
KW_API long U_isp2dc(void **rows, long n, long m, short kind, short direction, double tol);

/* ---- Record comparisons ----------------------------------------------- */

/* 1 when curves 0..N agree in rationality, dimension and sizes and their
 * knots agree within PTOL. */
KW_API long U_arecco(Curve **curves, long N);
/* 1 when the homogeneous distance of P and Q is below MTOL (strictly). */
KW_API long U_arecpe(ControlPoint P, ControlPoint Q);
/* 1 when the weights of the curve spread by less than WTOL. */
KW_API long U_arecwe(Curve *curve);
/* 1 when the weights of the surface spread by less than WTOL. */
KW_API long U_areswe(Surface *surface);

/* ---- Coincident control points ---------------------------------------- */
/* No error is recorded; the index outputs are written only on a find. */

/* 1 with *i when control points i-1 and i lie closer than tol, else 0. */
KW_API short E_curcpd(Curve *curve, double tol, long *i);
/* 1 (pair [i][j-1], [i][j] in a row) or 2 (pair [i-1][j], [i][j] in a
 * column) when two neighbours lie closer than tol, rows searched first; else 0. */
KW_API short E_surcpd(Surface *surface, double tol, long *i, long *j);
/* The first index i whose control point coincides with point i-1 within
 * MTOL, or 0 when none does. */
KW_API short E_curcpe(Curve *curve);

/* ---- In-place representation changes ---------------------------------- */

/* Set z of every control point to 0 (coordinates otherwise untouched). */
KW_API void U_cur2t3(Curve *curve);
/* Set z of every control point to the z marker. */
KW_API void U_cur3t2(Curve *curve);
/* Set the weight of every control point to 1 (coordinates untouched). */
KW_API void U_curnrr(Curve *curve);
KW_API void U_surnrr(Surface *surface);
/* Set the weight of every control point to the weight marker. */
KW_API void U_currnr(Curve *curve);
KW_API void U_surrnr(Surface *surface);
/* Replace every control point by its Euclidean, non-rational form. */
KW_API void U_cureuc(Curve *curve);
KW_API void U_sureuc(Surface *surface);
/* Drop weights that are all equal within WTOL; with flag 1 also store a
 * curve lying in z = 0 as 2-D. */
KW_API void U_currpr(Curve *curve, short flag);
/* Drop weights that are all equal within WTOL. */
KW_API void U_surrpr(Surface *surface);
/* Map the knot vector onto [low, high]; end runs set exactly. */
KW_API void U_curkts(Curve *curve, Interval range);
KW_API void U_cfnkts(CurveFunction *function, Interval range);
/* Map the u (direction 1), v (2) or both (3) knot vectors onto the
 * rectangle's ranges; any other direction changes nothing. */
KW_API void U_surkts(Surface *surface, short direction, ParameterRectangle range);
KW_API void U_sfnkts(SurfaceFunction *function, short direction, ParameterRectangle range);
/* Exchange the u and v directions of a surface; 0, or 1 with error 15
 * (surface unchanged). */
KW_API short U_swapuv(Surface *surface, AllocationStack *stack);
/* Make curves 0..k alike: all rational when one is, then all 3-D when one is. */
KW_API void U_makcco(Curve **curves, long k);
/* Make surfaces 0..k all rational when one is. */
KW_API void U_maksco(Surface **surfaces, long k);

/* ---- Component split and join ----------------------------------------- */
/* 0, or 1 with error 14 (sizes differ), 9 (result too small), 7 (index
 * range) or 15. Results follow the empty/allocated output rules. */

/* Split into the non-rational numerator and, when rational, the weight
 * function (left untouched otherwise). */
KW_API short U_curnad(Curve *curve, Curve *numerator, CurveFunction *denominator,
                      AllocationStack *stack);
KW_API short U_surnad(Surface *surface, Surface *numerator, SurfaceFunction *denominator,
                      AllocationStack *stack);
/* Join a numerator and a weight function (or null: non-rational). */
KW_API short U_nadcur(Curve *numerator, CurveFunction *denominator, Curve *result,
                      AllocationStack *stack);
KW_API short U_nadsur(Surface *numerator, SurfaceFunction *denominator, Surface *result,
                      AllocationStack *stack);
/* The weight function of a curve or surface. */
KW_API short U_excden(Curve *curve, CurveFunction *result, AllocationStack *stack);
KW_API short U_exsden(Surface *surface, SurfaceFunction *result, AllocationStack *stack);
/* Split into coordinate functions: x, y always, z when 3-D, w when rational. */
KW_API short U_curcor(Curve *curve, CurveFunction *x, CurveFunction *y, CurveFunction *z,
                      CurveFunction *w, AllocationStack *stack);
/* Split into coordinate functions: x, y, z always, w when rational. */
KW_API short U_surcor(Surface *surface, SurfaceFunction *x, SurfaceFunction *y,
                      SurfaceFunction *z, SurfaceFunction *w, AllocationStack *stack);
/* Join coordinate functions; z and w may be null (2-D, non-rational). */
KW_API short U_corcur(CurveFunction *x, CurveFunction *y, CurveFunction *z, CurveFunction *w,
                      Curve *result, AllocationStack *stack);
/* Join coordinate functions; w may be null (non-rational), z is required. */
KW_API short U_corsur(SurfaceFunction *x, SurfaceFunction *y, SurfaceFunction *z,
                      SurfaceFunction *w, Surface *result, AllocationStack *stack);
/* Euclidean points of control points i0..i1 as a new polyline on the stack. */
KW_API short U_mapcpl(Curve *curve, long i0, long i1, PointPolyline *result,
                      AllocationStack *stack);
/* Euclidean points [i0..i1][j0..j1] of the net as a new point net on the stack. */
KW_API short U_mapcnt(Surface *surface, long i0, long i1, long j0, long j1, PointNet *result,
                      AllocationStack *stack);

/* ==== Record predicates =============================================== */

/* 1 when the record is empty (a null part or a degree of -1), else 0. */
KW_API long U_iscurn(Curve *curve);
KW_API long U_issurn(Surface *surface);
KW_API long U_iscfnn(CurveFunction *function);
KW_API long U_issfnn(SurfaceFunction *function);

KW_END_DECLS

#endif /* KNOTWORK_CORE_H */
